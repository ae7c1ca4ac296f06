#!/usr/bin/env bash
# Builds the benchmarks and prints their table; the programs under measurement show their
# windows on a virtual X server of their own. Extra arguments go to the benchmark (--quick).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh curl strace xvfb xauth
jobs=$(nproc)
[ "$jobs" -gt 6 ] && jobs=6
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DZLV_BUILD_BENCH=ON
cmake --build build-bench --target zlv-bench -j "$jobs"
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" ./build-bench/bench/zlv-bench "$@"
