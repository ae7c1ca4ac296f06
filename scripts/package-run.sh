#!/usr/bin/env bash
# Starts an installed or unpacked program the way a user would, from a folder that user cannot
# write, and checks that its files land in the per-user folder:
#   1. offscreen: it starts and creates $XDG_DATA_HOME/zelvano-tavolin (mode 700) at once;
#   2. on a virtual X display, first start: the message box is answered, the options file holds
#      the defaults, the settings dialog stores new settings, "Datei > Beenden" ends the program;
#   3. second start: no message box, the settings dialog shows what the file holds and stores it again.
# Usage: scripts/package-run.sh PROGRAM
# As root the program runs as "nobody", for whom the program's folder is really read-only.
set -euo pipefail
program=$(readlink -f "$1")
program_dir=$(dirname "$program")
header='# ZLV Tavolin - Optionen - bitte nicht von Hand bearbeiten!'

work=$(mktemp -d)
chmod 755 "$work"
app_pid=
xvfb_pid=
cleanup() {
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "package-run: FAILED: $*" >&2
    [ -f "$work/program.log" ] && sed 's/^/  program: /' "$work/program.log" >&2
    exit 1
}

# Waits up to 30 seconds for a command to succeed.
wait_for() {
    local what=$1
    shift
    for _ in $(seq 150); do
        "$@" && return 0
        [ -z "$app_pid" ] || [ "$what" = "program ends" ] || kill -0 "$app_pid" 2>/dev/null ||
            fail "program ended while waiting for: $what"
        sleep 0.2
    done
    fail "gave up waiting: $what"
}

runner=()
if [ "$(id -u)" -eq 0 ]; then
    runner=(setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups)
    mkdir "$work/home" "$work/data" "$work/runtime"
    chown nobody:"$(id -gn nobody)" "$work/home" "$work/data" "$work/runtime"
else
    mkdir "$work/home" "$work/data" "$work/runtime"
fi
chmod 700 "$work/runtime"
if "${runner[@]}" sh -c 'touch "$1/.probe" 2>/dev/null && rm -f "$1/.probe"' sh "$program_dir"; then
    fail "$program_dir is writable for the user the check runs as; it must not be"
fi
before=$(ls -A "$program_dir")

# Starts the program in the background with a clean environment plus the given variables.
start_program() {
    (cd / && exec "${runner[@]}" env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" \
        LANG=C.UTF-8 "$@" "$program" >"$work/program.log" 2>&1) &
    app_pid=$!
}

stop_program() {
    kill "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
    app_pid=
}

# Waits for the program to end by itself and checks that it ended well.
wait_for_exit() {
    wait_for "program ends" sh -c '! kill -0 "$1" 2>/dev/null' sh "$app_pid"
    local rc=0
    wait "$app_pid" || rc=$?
    app_pid=
    [ "$rc" -eq 0 ] || fail "program ended with exit code $rc"
}

# 1. Offscreen, with XDG_DATA_HOME set.
start_program QT_QPA_PLATFORM=offscreen XDG_DATA_HOME="$work/data"
wait_for "per-user folder under XDG_DATA_HOME" test -d "$work/data/zelvano-tavolin"
[ "$(stat -c %a "$work/data/zelvano-tavolin")" = 700 ] || fail "per-user folder is not mode 700"
sleep 1
kill -0 "$app_pid" 2>/dev/null || fail "program did not keep running offscreen"
stop_program
echo "package-run: offscreen start made $work/data/zelvano-tavolin (mode 700)"

# 2. and 3. On a virtual display; XDG_DATA_HOME unset, so the folder is ~/.local/share/zelvano-tavolin.
exec 5>"$work/display"
Xvfb -displayfd 5 -nolisten tcp -ac -screen 0 1024x768x24 >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 5>&-
wait_for "Xvfb" test -s "$work/display"
export DISPLAY=":$(cat "$work/display")"
options="$work/home/.local/share/zelvano-tavolin/optionen.ini"

visible_windows() {
    xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null || true
}
window_named() {
    xdotool search --onlyvisible --pid "$app_pid" --name "^$1\$" 2>/dev/null | head -1
}
has_window() {
    [ -n "$(visible_windows)" ]
}
has_settings_dialog() {
    [ -n "$(window_named 'Tavolin Einstellungen')" ]
}
file_is() {
    [ -f "$options" ] && [ "$(od -An -c "$options")" = "$(printf '%s' "$1" | od -An -c)" ]
}
main_window=
# Opens "Datei" with a click on the menu bar and picks an entry by keys.
datei_menu() {
    local before_count
    before_count=$(visible_windows | wc -l)
    xdotool mousemove --window "$main_window" 20 10 click 1
    wait_for "menu opens" sh -c '[ "$(xdotool search --onlyvisible --pid "$1" 2>/dev/null | wc -l)" -gt "$2" ]' \
        sh "$app_pid" "$before_count"
    xdotool key --delay 100 "$@"
}
# In the settings dialog: focus starts in the proxy field; Tab leads to port, timeout list,
# address comparison list and OK.
settings_dialog() {
    datei_menu Down Return
    wait_for "settings dialog" has_settings_dialog
    sleep 0.5
}

start_program DISPLAY="$DISPLAY"
wait_for "first-start message box" has_window
box=$(visible_windows | head -1)
box_size=$(xdotool getwindowgeometry "$box" | sed -n 's/.*Geometry: //p')
sleep 0.5
xdotool key Return
wait_for "options file with the defaults" file_is "$header"$'\r\n6000000\r\n\r\n\r\n'
wait_for "main window" has_window
main_window=$(visible_windows | head -1)
main_size=$(xdotool getwindowgeometry "$main_window" | sed -n 's/.*Geometry: //p')
[ "$main_size" != "$box_size" ] || fail "the window after the message box looks like the box again"
echo "package-run: first start answered the message box ($box_size) and wrote the defaults"

settings_dialog
xdotool type --delay 50 '127.0.0.1'
xdotool key --delay 100 Tab
xdotool type --delay 50 '8080'
xdotool key --delay 100 Tab Up Tab Tab space
wait_for "options file with new settings" file_is "$header"$'\r\n4000000\r\n127.0.0.1\r\n8080\r\n'
sleep 0.5
datei_menu Up Return
wait_for_exit
echo "package-run: the settings dialog stored 4000000, 127.0.0.1, 8080; Datei > Beenden ended the program"

# The same values without the header read the same; the dialog's OK writes the header back.
printf '4000000\r\n127.0.0.1\r\n8080\r\n' >"$options"
start_program DISPLAY="$DISPLAY"
wait_for "main window at the second start" has_window
main_window=$(visible_windows | head -1)
[ "$(xdotool getwindowgeometry "$main_window" | sed -n 's/.*Geometry: //p')" = "$main_size" ] ||
    fail "the second start showed something other than the main window first"
settings_dialog
xdotool key --delay 100 Tab Tab Tab Tab space
wait_for "options file read back and stored again" file_is "$header"$'\r\n4000000\r\n127.0.0.1\r\n8080\r\n'
sleep 0.5
datei_menu Up Return
wait_for_exit
echo "package-run: the second start read the settings back (no message box) and stored them unchanged"

[ "$(ls -A "$program_dir")" = "$before" ] || fail "something was written beside the program"
[ -z "$(ls -A "$work/home/.local/share/zelvano-tavolin" | grep -v '^optionen.ini$')" ] ||
    fail "unexpected files in the per-user folder"
echo "package-run: nothing was written beside the program in $program_dir"
