#!/usr/bin/env bash
# Fails when a file of src/ includes a folder above its own. The arrows run one way:
# platform <- model <- fetch <- results <- run <- history <- settings <- shell.
set -euo pipefail
cd "$(dirname "$0")/../src"
layers=(platform model fetch results run history settings shell)
rank() {
    local i
    for i in "${!layers[@]}"; do
        [ "${layers[$i]}" = "$1" ] && { echo "$i"; return; }
    done
    echo "unknown"
}
bad=0
for layer in "${layers[@]}"; do
    own=$(rank "$layer")
    while IFS=: read -r file line target; do
        [ -n "$file" ] || continue
        folder=${target%%/*}
        other=$(rank "$folder")
        if [ "$other" = unknown ] || [ "$other" -gt "$own" ]; then
            echo "check-layers: $file:$line includes $target, above $layer" >&2
            bad=1
        fi
    done < <(grep -nHoP '^#include "\K[a-z]+/[^"]+' "$layer"/* 2>/dev/null | sed 's/^\([^:]*\):\([0-9]*\):/\1:\2:/')
done
[ "$bad" -eq 0 ] && echo "check-layers: every include points down or sideways"
exit "$bad"
