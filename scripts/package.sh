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
for library in libqt6core6 libqt6gui6 libqt6widgets6 libqt6charts6 libqt6sql6 libqt6sql6-sqlite libqt6dbus6 libssl3 libpsl5 libidn2-0 libc6 ca-certificates; do
    grep -q "\b$library\b" <<<"$depends" || fail "no dependency on $library from the linked libraries"
done
# The result links are read by the program's own HTML reader.
! grep -q "\blibxml2\b" <<<"$depends" || fail "the package depends on libxml2, which the program does not link"

listing=$(dpkg-deb -c "$deb" | awk '{print $NF}')
for file in ./usr/bin/zelvano-tavolin \
    ./usr/lib/zelvano-tavolin/zelvano-chart.so \
    ./usr/lib/zelvano-tavolin/zelvano-tls.so \
    ./usr/share/applications/zelvano-tavolin.desktop \
    ./usr/share/icons/hicolor/16x16/apps/zelvano-tavolin.png \
    ./usr/share/icons/hicolor/32x32/apps/zelvano-tavolin.png \
    ./usr/share/icons/hicolor/128x128/apps/zelvano-tavolin.png \
    ./usr/share/metainfo/de.zelvano.tavolin.metainfo.xml \
    ./usr/share/doc/zelvano-tavolin/suchmaschinen-beispiel.ini \
    ./usr/share/doc/zelvano-tavolin/beispiele/zelvano-tavolin-lauf.service \
    ./usr/share/doc/zelvano-tavolin/beispiele/zelvano-tavolin-lauf.timer; do
    grep -qx -- "$file" <<<"$listing" || fail "$file is not in the package"
done
echo "package: holds the program, the chart and TLS modules, the desktop entry, icons 16, 32 and 128, the AppStream file, the engines example and the daily timer with its service"

work=$(mktemp -d)
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
chmod 755 "$work"
dpkg-deb -x "$deb" "$work/root"
# A user who is not root cannot write the folder once its write bits are gone.
chmod -R a-w "$work/root"

# Qt Charts comes with the history window's chart module, never with the program's start.
needed() { objdump -p "$1" | awk '$1 == "NEEDED" {print $2}'; }
! needed "$work/root/usr/bin/zelvano-tavolin" | grep -qi charts || fail "the program itself links Qt Charts"
needed "$work/root/usr/lib/zelvano-tavolin/zelvano-chart.so" | grep -qi charts ||
    fail "the chart module does not link Qt Charts"
echo "package: Qt Charts is linked by the chart module alone"
# OpenSSL comes with the TLS module and the first https:// job; libssl3 stays a dependency through it.
! needed "$work/root/usr/bin/zelvano-tavolin" | grep -Eq '^lib(ssl|crypto)\.' ||
    fail "the program itself links libssl or libcrypto"
needed "$work/root/usr/lib/zelvano-tavolin/zelvano-tls.so" | grep -q '^libssl\.' ||
    fail "the TLS module does not link libssl"
echo "package: OpenSSL is linked by the TLS module alone"

desktop-file-validate "$work/root/usr/share/applications/zelvano-tavolin.desktop" ||
    fail "desktop-file-validate"
echo "package: desktop-file-validate passed"
# --no-net: nothing is fetched, the screenshot address is only checked for its form.
appstreamcli validate --no-net "$work/root/usr/share/metainfo/de.zelvano.tavolin.metainfo.xml" ||
    fail "appstreamcli validate"

# The timer and service as shipped pass systemd's check; it wants the service's program to exist,
# so the copy checked starts the program unpacked from the package.
examples="$work/root/usr/share/doc/zelvano-tavolin/beispiele"
mkdir "$work/units"
cp "$examples/zelvano-tavolin-lauf.timer" "$work/units/"
sed "s#^ExecStart=/usr/bin/zelvano-tavolin #ExecStart=$work/root/usr/bin/zelvano-tavolin #" \
    "$examples/zelvano-tavolin-lauf.service" >"$work/units/zelvano-tavolin-lauf.service"
verified=$(systemd-analyze verify "$work/units/zelvano-tavolin-lauf.timer" "$work/units/zelvano-tavolin-lauf.service" 2>&1) &&
    [ -z "$verified" ] || fail "systemd-analyze verify: $verified"
echo "package: the timer and its service pass systemd-analyze verify"

# The menu entry starts the program by a name that must be the one the package installs.
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$work/root/usr/share/applications/zelvano-tavolin.desktop")
[ -x "$work/root/usr/bin/$exec_name" ] || fail "the desktop entry starts \"$exec_name\", which is not in /usr/bin"

bash scripts/package-run.sh "$work/root/usr/bin/zelvano-tavolin"
echo "package: all checks passed"
