#!/usr/bin/env bash
# Formats every C++ file of the project with its .clang-format, in place.
# Usage: scripts/format.sh [--check]
#   --check changes nothing: it lists the files that differ from their formatted form and fails.
# The configure template src/config-zelvano.h.cmake stays out: its @NAME@ placeholders are no C++.
set -euo pipefail
cd "$(dirname "$0")/.."

check=false
case "${1:-}" in
    "") ;;
    --check) check=true ;;
    *) echo "usage: scripts/format.sh [--check]" >&2; exit 2 ;;
esac

# Pinned to clang-format 14, Debian 12's: other versions lay out the same options differently,
# so the check would fail on one machine what the formatter wrote on another.
if command -v clang-format-14 >/dev/null; then
    tool=clang-format-14
elif command -v clang-format >/dev/null; then
    tool=clang-format
else
    echo "format: clang-format is missing; bash scripts/install-deps.sh installs it" >&2
    exit 1
fi
version=$("$tool" --version)
if [[ "$version" != *"version 14."* ]]; then
    echo "format: $tool is not version 14 ($version); its layout would differ" >&2
    exit 1
fi

# Tracked files and new ones not yet added; build folders are ignored by git.
files=()
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    while IFS= read -r -d '' f; do
        [ -f "$f" ] && files+=("$f")
    done < <(git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h')
else
    while IFS= read -r -d '' f; do
        files+=("$f")
    done < <(find src tests bench resources \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
fi

if ! $check; then
    "$tool" -i --style=file "${files[@]}"
    echo "format: ${#files[@]} files formatted with $tool"
    exit 0
fi

differ=()
for f in "${files[@]}"; do
    "$tool" --style=file "$f" | cmp -s - "$f" || differ+=("$f")
done
if [ ${#differ[@]} -gt 0 ]; then
    printf '%s\n' "${differ[@]}"
    echo "format: ${#differ[@]} of ${#files[@]} files differ from $tool's layout; bash scripts/format.sh formats them" >&2
    exit 1
fi
echo "format: all ${#files[@]} files follow .clang-format"
