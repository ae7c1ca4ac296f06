#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a while.
# Usage: scripts/fuzz.sh [seconds per target, default 15]
# Targets (tests/fuzz/CMakeLists.txt): AddressMatchFuzz, EncodeQueryFuzz, EnginesFileFuzz, HtmlTokenizerFuzz, HttpStatusFuzz,
# OptionsFileFuzz, ResultLinksFuzz, UpdateReplyFuzz, UrlSplitFuzz; each starts from tests/fuzz/seeds/<target>.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-15}
bash scripts/install-deps.sh clang-14 libclang-rt-14-dev
# ZLV_BUILD_FUZZ brings the sanitizers and libFuzzer's coverage hooks itself.
CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DZLV_BUILD_TESTS=OFF -DZLV_BUILD_FUZZ=ON
cmake --build build-fuzz -j "$(nproc)"
ran=0
for target in build-fuzz/tests/fuzz/fuzz_*; do
    [ -f "$target" ] && [ -x "$target" ] || continue
    name=$(basename "$target")
    corpus="build-fuzz/corpus/$name"
    mkdir -p "$corpus"
    echo "== $name: ${seconds}s"
    log="build-fuzz/$name.log"
    QT_QPA_PLATFORM=offscreen "$target" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix="build-fuzz/$name-" "$corpus" tests/fuzz/seeds/"${name#fuzz_}" >"$log" 2>&1 || {
        tail -n 40 "$log"; echo "$name found a crash (input saved as build-fuzz/$name-*)"; exit 1; }
    grep -E 'stat::number_of_executed_units' "$log" | sed "s/^/   /" || true
    ran=$((ran + 1))
done
echo "fuzzing: $ran targets, no crash"
