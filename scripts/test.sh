#!/usr/bin/env bash
# Builds everything and runs every test: once in a normal build, once more under
# AddressSanitizer and UndefinedBehaviorSanitizer, warnings counting as errors in both; first each
# fuzz target runs for a short while.
# The normal build is also packaged for Debian, and the package is checked, and its windows are
# read through the AT-SPI bus as a screen reader reads them. Before all that, every C++ file must
# follow .clang-format.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

# A misformatted file fails here, before the long builds.
bash scripts/format.sh --check

bash scripts/fuzz.sh "${ZLV_FUZZ_SECONDS:-15}"

# A squid on a loopback port for the run through a real proxy; it ends with this script.
squid_dir=$(mktemp -d)
trap 'bash scripts/squid.sh stop "$squid_dir"; rm -rf "$squid_dir"' EXIT
ZLV_SQUID_PORT=$(bash scripts/squid.sh start "$squid_dir")
export ZLV_SQUID_PORT

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZLV_WERROR=ON -DZLV_BUILD_TESTS=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"
bash scripts/package.sh build
bash scripts/atspi-check.sh build

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZLV_SANITIZE=ON -DZLV_WERROR=ON -DZLV_BUILD_TESTS=ON
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ctest --test-dir build-asan --output-on-failure -j "$jobs"

