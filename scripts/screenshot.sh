#!/usr/bin/env bash
# Saves pictures of the main window and the dialogs (offscreen) in docs/.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target tests_shell
ZLV_SCREENSHOT_DIR="$PWD/docs" QT_QPA_PLATFORM=offscreen \
    ./build/tests/tests_shell --gtest_filter='MainWindowTest.Screenshot'
