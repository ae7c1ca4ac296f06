#!/usr/bin/env bash
# Runs the normal build's whole suite five times, so that a test whose outcome depends on which
# thread or process is faster shows itself before it keeps a good change from landing:
#   three times with one job per core while stress-ng keeps every core busy,
#   once on the idle machine with one job per core,
#   once one test at a time.
# A race shows in either direction, so every run counts. Exits non-zero when any run failed and
# names the tests that failed in each. Arguments go to every ctest run (e.g. -R HistoryRun).
# Builds (or reuses) build/ as scripts/test.sh does; each run's whole output stays in
# build/test-under-load/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

stress_pid=
squid_dir=$(mktemp -d)
logs=build/test-under-load
stop_stress() {
    if [ -n "$stress_pid" ]; then
        kill "$stress_pid" 2>/dev/null || true
        wait "$stress_pid" 2>/dev/null || true
        stress_pid=
    fi
}
cleanup() {
    stop_stress
    bash scripts/squid.sh stop "$squid_dir" || true
    rm -rf "$squid_dir"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# The tests that need a real proxy find it as scripts/test.sh starts it.
ZLV_SQUID_PORT=$(bash scripts/squid.sh start "$squid_dir")
export ZLV_SQUID_PORT

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZLV_WERROR=ON -DZLV_BUILD_TESTS=ON
cmake --build build -j "$jobs"
rm -rf "$logs"
mkdir -p "$logs"

failed_runs=0
summary=()
# run NAME LABEL CTEST-JOBS [CTEST-ARGS]: one whole ctest run; records which tests failed.
run() {
    local name=$1 label=$2 parallel=$3
    local log=$logs/$name.log failed_list=build/Testing/Temporary/LastTestsFailed.log
    rm -f "$failed_list"
    echo "== $label: ctest -j $parallel"
    local rc=0
    ctest --test-dir build --output-on-failure -j "$parallel" "${@:4}" > "$log" 2>&1 || rc=$?
    grep -E '^[0-9]+% tests passed' "$log" || true
    if [ "$rc" -eq 0 ]; then
        summary+=("$label: passed")
        return
    fi
    failed_runs=$((failed_runs + 1))
    local names=()
    if [ -f "$failed_list" ]; then
        # Lines read "number:name", a parameter's value after " # ".
        mapfile -t names < <(cut -d: -f2- "$failed_list" | sed 's/ *#.*//')
    fi
    [ ${#names[@]} -gt 0 ] || names=("(ctest ended with $rc before naming a test)")
    # What each failed test said: its block of the log, up to the next test's line.
    awk '/\*\*\*(Failed|Timeout|Exception)|\((SEGFAULT|Child aborted|Subprocess aborted)\)/ { show = 1; print; next }
         /^ *(Start +[0-9]+:|[0-9]+\/[0-9]+ Test +#)/ { show = 0 }
         show' "$log" | head -n 300
    summary+=("$label: FAILED ${names[*]} (output in $log)")
}

for round in 1 2 3; do
    # Bounded by itself too, should this script be killed where no trap runs.
    stress-ng --cpu "$jobs" --timeout 3600s --quiet &
    stress_pid=$!
    run "load-$round" "under load, round $round" "$jobs" "$@"
    stop_stress
done
run idle "idle" "$jobs" "$@"
run one-at-a-time "one test at a time" 1 "$@"

echo
echo "== test-under-load"
for line in "${summary[@]}"; do
    echo "  $line"
done
[ "$failed_runs" -eq 0 ]
