#!/usr/bin/env bash
# Builds the program and starts it: installs only what building and running need (with sudo
# when not run as root), builds in build-app/ without the tests, and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh --run
echo "start.sh: building Zelvano Tavolin in build-app/ (a few minutes the first time)"
mkdir -p build-app
log=build-app/build.log
if ! { cmake -S . -B build-app -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZLV_BUILD_TESTS=OFF \
        && cmake --build build-app --target zelvano-tavolin; } >"$log" 2>&1; then
    cat "$log" >&2
    echo "start.sh: the build failed (the whole output is in $log)" >&2
    exit 1
fi
echo "start.sh: starting Zelvano Tavolin"
exec ./build-app/zelvano-tavolin
