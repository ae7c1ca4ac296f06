#!/usr/bin/env bash
# scripts/check-layers.sh on copies of src/ with one wrong include planted each: every copy
# must fail and name the planted line; the untouched copy must pass.
set -euo pipefail
root=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$root/src" "$work/clean"
bash "$root/scripts/check-layers.sh" "$work/clean" >/dev/null
failed=0
while IFS='|' read -r file include; do
    [ -n "$file" ] || continue
    copy="$work/case"
    rm -rf "$copy"
    cp -r "$root/src" "$copy"
    printf '#include %s\n' "$include" >>"$copy/$file"
    if out=$(bash "$root/scripts/check-layers.sh" "$copy" 2>&1); then
        echo "not caught: $file includes $include"
        failed=1
    elif ! grep -qF "$file:" <<<"$out"; then
        echo "caught, but the message does not name $file: $out"
        failed=1
    fi
done <<'CASES'
system/Sockets.cpp|"model/RunState.h"
system/Memory.h|"widgets/FlexGrid.h"
system/CodePage.cpp|<QWidget>
system/FileService.cpp|<QtGui/QColor>
system/ByteSearch.cpp|<qlabel.h>
widgets/FlexGrid.cpp|"run/GridPainter.h"
widgets/MsgBox.h|"shell/frmZLV.h"
widgets/Desktop.cpp|"history/HistoryStore.h"
model/RunState.h|"widgets/GridCells.h"
fetch/Fetcher.cpp|"widgets/MsgBox.h"
run/RunDriver.cpp|"widgets/FlexGrid.h"
results/PageLinks.cpp|"run/GridPainter.h"
results/HtmlTokenizer.h|"fetch/Fetcher.h"
CASES
exit "$failed"
