#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, plus any named on the command line.
# With --run first: only what building and running the program need (scripts/start.sh).
# Uses sudo when not run as root.
set -euo pipefail
run_only=false
if [ "${1:-}" = "--run" ]; then
    run_only=true
    shift
fi
packages=(cmake ninja-build g++ qt6-base-dev qt6-charts-dev libqt6sql6-sqlite qt6-translations-l10n libssl-dev libpsl-dev libidn2-dev pkg-config ca-certificates
          fonts-dejavu-core fonts-liberation2
          xdg-utils "$@")
if ! $run_only; then
    packages+=(libgtest-dev libgmock-dev clang-format)
    # Building and checking the Debian package: shlibdeps, both validators, a virtual display.
    packages+=(dpkg-dev desktop-file-utils appstream xvfb xdotool)
    # Reading the windows through the AT-SPI bus, as a screen reader does (scripts/atspi-check.sh).
    packages+=(python3-pyatspi at-spi2-core dbus-x11)
    # The run through a real proxy: a squid of the tests' own (scripts/squid.sh).
    packages+=(squid)
    # libxml2's HTML parser, for the benchmark's comparison row (bench/).
    packages+=(libxml2-dev)
    # The HTML5 parser the result page reader is checked against (tests_results).
    packages+=(python3-html5lib)
    # The daily timer's check (systemd-analyze verify) and the desktop notices' test bus.
    packages+=(systemd dbus-daemon)
    # Every core kept busy while the suite runs (scripts/test-under-load.sh).
    packages+=(stress-ng)
fi
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "install-deps: installing ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq "${missing[@]}"
fi
