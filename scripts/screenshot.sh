#!/usr/bin/env bash
# Saves pictures of the main window and the dialogs (offscreen) in docs/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target zlv-screenshots
QT_QPA_PLATFORM=offscreen ./build/tests/zlv-screenshots docs
