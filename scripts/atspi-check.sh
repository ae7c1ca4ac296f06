#!/usr/bin/env bash
# Reads the program's windows through the AT-SPI bus, as a screen reader does, on a virtual
# display and a session bus of its own: the first start of the program itself, then the
# pictured main window of zlv-screenshots (a finished run) for the cells.
# Usage: bash scripts/atspi-check.sh BUILD_FOLDER
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(realpath "$1")
if [ -z "${ZLV_ATSPI_SESSION:-}" ]; then
    ZLV_ATSPI_SESSION=1 exec timeout 180 dbus-run-session -- bash "$0" "$@"
fi

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || { echo "atspi-check: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(cat "$work/display")"
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/bus.log" 2>&1 &
pids+=($!)
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 NO_AT_BRIDGE=0

# From a folder of its own, where no options file is yet: a first start.
cp "$build/zelvano-tavolin" "$work/"
"$work/zelvano-tavolin" >"$work/program.log" 2>&1 &
program=$!
pids+=("$program")
python=/usr/bin/python3
if ! "$python" scripts/atspi-check.py first-start; then cat "$work/program.log" >&2; exit 1; fi
kill "$program"

"$build/tests/zlv-screenshots" --stay "$work/pictures" >"$work/pictures.log" 2>&1 &
pids+=($!)
if ! "$python" scripts/atspi-check.py filled; then cat "$work/pictures.log" >&2; exit 1; fi
