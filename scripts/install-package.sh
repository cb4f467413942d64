#!/usr/bin/env bash
# Builds the Debian package and installs it on this machine with apt-get,
# for whoever wants the installed program (the test command checks the
# package without installing it). `sudo apt-get remove tv4182e` removes it.
# Needs root (or sudo).
#   scripts/install-package.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

deb=$("$root/scripts/package.sh" "${1:-$root/build}")
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  as_root=(sudo)
fi
# --reinstall: the same version may be installed already.
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --reinstall "$deb"
echo "installed $deb"
