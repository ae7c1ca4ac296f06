#!/usr/bin/env bash
# Fails when a file of src/ includes a folder it may not. The arrows run one way:
#   system <- model <- fetch <- run <- history <- settings <- shell
#   system <- model <- results (the result page reader) <- run
#   system <- model <- widgets <- history (the history window) <- settings <- shell
# system/ is our layer over the system: it includes no other folder of src/ and no header of
# Qt Widgets or Qt Gui, so it builds with Qt Core alone. widgets/ holds the parts of the
# windows: it includes only system/ and model/.
# An argument names another src folder to check (the test that plants a wrong include uses it).
set -euo pipefail
src=${1:-"$(dirname "$0")/../src"}
cd "$src"
declare -A may=(
    [system]="system"
    [model]="system model"
    [widgets]="system model widgets"
    [fetch]="system model fetch"
    [results]="system model results"
    [run]="system model fetch results run"
    [history]="system model widgets fetch results run history"
    [settings]="system model widgets fetch results run history settings"
    [shell]="system model widgets fetch results run history settings shell"
)
bad=0
for folder in */; do
    folder=${folder%/}
    if [ -z "${may[$folder]+set}" ]; then
        echo "check-layers: src/$folder is no known layer; add it to scripts/check-layers.sh" >&2
        bad=1
        continue
    fi
    while IFS=: read -r file line target; do
        [ -n "$file" ] || continue
        other=${target%%/*}
        case " ${may[$folder]} " in
            *" $other "*) ;;
            *)
                echo "check-layers: $file:$line includes $target, which $folder/ may not" >&2
                bad=1
                ;;
        esac
    done < <(grep -nHoP '^\s*#\s*include\s*"\K[A-Za-z_]+/[^"]+' "$folder"/* 2>/dev/null || true)
done

# Qt's own widget and GUI headers, by the names Qt installs them under.
qt_headers=$(qmake6 -query QT_INSTALL_HEADERS 2>/dev/null || echo /usr/include/x86_64-linux-gnu/qt6)
while IFS=: read -r file line target; do
    [ -n "$file" ] || continue
    name=${target#QtWidgets/}
    name=${name#QtGui/}
    if [[ $target == QtWidgets* || $target == QtGui* ]] || [ -e "$qt_headers/QtWidgets/$name" ] || [ -e "$qt_headers/QtGui/$name" ]; then
        echo "check-layers: $file:$line includes <$target>, a header of Qt Widgets or Qt Gui" >&2
        bad=1
    fi
done < <(grep -nHoP '^\s*#\s*include\s*<\K[A-Za-z0-9/._]+(?=>)' system/* 2>/dev/null || true)

[ "$bad" -eq 0 ] && echo "check-layers: every include points down or sideways"
exit "$bad"
