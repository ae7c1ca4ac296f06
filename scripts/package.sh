#!/usr/bin/env bash
# Builds the Debian package in a configured build folder and checks it: the files it holds, the
# desktop entry and the AppStream file by their validators, the dependencies, and a start of the
# program unpacked from it into a folder its user cannot write (scripts/package-run.sh).
# Usage: scripts/package.sh [BUILD_FOLDER]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(readlink -f "${1:-build}")
deb="$build/zelvano-tavolin_0.7.2_amd64.deb"

fail() {
    echo "package: FAILED: $*" >&2
    exit 1
}

rm -f "$deb"
(cd "$build" && cpack -G DEB >/dev/null)
[ -f "$deb" ] || fail "cpack made no $deb"
echo "package: $(basename "$deb"), $(stat -c %s "$deb") bytes"

[ "$(dpkg-deb -f "$deb" Package)" = zelvano-tavolin ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = 0.7.2 ] || fail "package version"
depends=$(dpkg-deb -f "$deb" Depends)
echo "package: Depends: $depends"
for library in libqt6core6 libqt6gui6 libqt6widgets6 libqt6charts6 libqt6sql6 libqt6sql6-sqlite libssl3 libxml2 libpsl5 libidn2-0 libc6 ca-certificates; do
    grep -q "\b$library\b" <<<"$depends" || fail "no dependency on $library from the linked libraries"
done

listing=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for file in ./usr/bin/zelvano-tavolin \
    ./usr/share/applications/zelvano-tavolin.desktop \
    ./usr/share/icons/hicolor/16x16/apps/zelvano-tavolin.png \
    ./usr/share/icons/hicolor/32x32/apps/zelvano-tavolin.png \
    ./usr/share/icons/hicolor/128x128/apps/zelvano-tavolin.png \
    ./usr/share/metainfo/de.zelvano.tavolin.metainfo.xml \
    ./usr/share/doc/zelvano-tavolin/suchmaschinen-beispiel.ini; do
    grep -qx -- "$file" <<<"$listing" || fail "$file is not in the package"
done
echo "package: holds the program, the desktop entry, icons 16, 32 and 128, the AppStream file and the engines example"

work=$(mktemp -d)
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
chmod 755 "$work"
dpkg-deb -x "$deb" "$work/root"
# A user who is not root cannot write the folder once its write bits are gone.
chmod -R a-w "$work/root"

desktop-file-validate "$work/root/usr/share/applications/zelvano-tavolin.desktop" ||
    fail "desktop-file-validate"
echo "package: desktop-file-validate passed"
# --no-net: nothing is fetched, the screenshot address is only checked for its form.
appstreamcli validate --no-net "$work/root/usr/share/metainfo/de.zelvano.tavolin.metainfo.xml" ||
    fail "appstreamcli validate"

# The menu entry starts the program by a name that must be the one the package installs.
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$work/root/usr/share/applications/zelvano-tavolin.desktop")
[ -x "$work/root/usr/bin/$exec_name" ] || fail "the desktop entry starts \"$exec_name\", which is not in /usr/bin"

bash scripts/package-run.sh "$work/root/usr/bin/zelvano-tavolin"
echo "package: all checks passed"
