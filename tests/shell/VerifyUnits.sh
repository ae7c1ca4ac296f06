#!/usr/bin/env bash
# The timer and its service as the package ships them pass systemd's own check. The check wants
# the service's program to exist, so a copy of the service starts the program as built instead.
# Usage: VerifyUnits.sh SOURCE_FOLDER PROGRAM
set -euo pipefail
units="$1/resources/systemd"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$units/zelvano-tavolin-lauf.timer" "$work/"
sed "s#^ExecStart=/usr/bin/zelvano-tavolin #ExecStart=$2 #" "$units/zelvano-tavolin-lauf.service" \
    >"$work/zelvano-tavolin-lauf.service"
grep -qx "ExecStart=$2 --lauf --melden" "$work/zelvano-tavolin-lauf.service" ||
    { echo "VerifyUnits: the service does not start /usr/bin/zelvano-tavolin --lauf --melden" >&2; exit 1; }
said=$(systemd-analyze verify "$work/zelvano-tavolin-lauf.timer" "$work/zelvano-tavolin-lauf.service" 2>&1) ||
    { echo "$said" >&2; exit 1; }
# A setting systemd ignores is only a warning; it counts as a fault here.
[ -z "$said" ] || { echo "$said" >&2; exit 1; }
echo "VerifyUnits: both units pass systemd-analyze verify"
