#!/usr/bin/env bash
# Installs, from Debian's packages, whatever the build, the tests and the
# window need and this machine lacks; with --program, only what building and
# running the program needs (scripts/run.sh); given package names, those
# instead. Safe to run again: installed packages are skipped. Needs root (or
# sudo) only when something is missing.
#   scripts/install-deps.sh [--program | PACKAGE...]
set -euo pipefail

program=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev libgl-dev
  qt6-l10n-tools qt6-tools-dev  # lrelease builds the window's English; lupdate checks it
  qt6-translations-l10n  # Qt's own dialogs in the Chinese window
  librsvg2-bin  # rsvg-convert: the icon's bitmap sizes
  libmosquitto-dev libtomlplusplus-dev libssl-dev  # the bridge: MQTT, its configuration file, TLS verdicts
  fonts-noto-cjk fonts-dejavu-core
  xvfb xauth  # the window without a display
)
testing=(
  libxcb1-dev  # the benchmark watches the virtual X server for a window to appear
  clang libclang-rt-14-dev  # the sanitizer build and the fuzzers
  llvm  # llvm-symbolizer: function names and lines in the sanitizers' reports
  dpkg-dev file desktop-file-utils appstream lintian  # the package, and its checks
  xdotool  # presses a button of the unpacked window in the package check
  mosquitto mosquitto-clients prometheus  # the bridge's tests: a real broker, and a real scraper
  openssl  # the bridge's tests: a certificate authority of their own for MQTT over TLS
)
if [ "${1:-}" = --program ]; then
  packages=("${program[@]}")
elif [ $# -gt 0 ]; then
  packages=("$@")
else
  packages=("${program[@]}" "${testing[@]}")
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
