#!/usr/bin/env bash
# Saves a picture of the main window (offscreen) as docs/main-window.png.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target tests_shell
ZLV_SCREENSHOT="$PWD/docs/main-window.png" QT_QPA_PLATFORM=offscreen \
    ./build/tests/tests_shell --gtest_filter='MainWindowTest.Screenshot'
