#!/usr/bin/env bash
# Builds the benchmarks and prints their table.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh curl
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DZLV_BUILD_BENCH=ON
cmake --build build-bench --target zlv-bench -j "$(nproc)"
QT_QPA_PLATFORM=offscreen ./build-bench/bench/zlv-bench
