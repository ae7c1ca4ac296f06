#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, plus any named on the command line.
set -euo pipefail
packages=(cmake ninja-build g++ qt6-base-dev qt6-translations-l10n libssl-dev libxml2-dev pkg-config libgtest-dev libgmock-dev
          fonts-dejavu-core fonts-liberation2 xdg-utils clang-format "$@")
# Building and checking the Debian package: shlibdeps, both validators, a virtual display.
packages+=(dpkg-dev desktop-file-utils appstream xvfb xdotool)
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
