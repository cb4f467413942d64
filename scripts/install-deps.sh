#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build, the tests and the
# window need and this machine lacks; or, given package names, those instead.
# Safe to run again: installed packages are skipped. Needs root (or sudo) only
# when something is missing.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev libgl-dev
  fonts-noto-cjk fonts-dejavu-core
  xvfb xauth
  libxcb1-dev  # the benchmark watches the virtual X server for a window to appear
  clang libclang-rt-14-dev
  llvm  # llvm-symbolizer: function names and lines in the fuzzers' reports
  librsvg2-bin  # rsvg-convert: the icon's bitmap sizes
  dpkg-dev file desktop-file-utils appstream  # the package, and its checks
  xdotool  # presses a button of the installed window in the package check
)
if [ $# -gt 0 ]; then
  packages=("$@")
fi

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
