#!/usr/bin/env bash
# Builds the Debian packages and installs them on this machine with apt-get,
# for whoever wants the installed programs (the test command checks the
# packages without installing them). `sudo apt-get remove tv4182e
# tv4182e-tools tv4182e-bridge` removes them.
# Needs root (or sudo).
#   scripts/install-package.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

mapfile -t debs < <("$root/scripts/package.sh" "${1:-$root/build}")
as_root=()
if [ "$(id -u)" -ne 0 ]; then
  as_root=(sudo)
fi
# --reinstall: the same version may be installed already.
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --reinstall "${debs[@]}"
echo "installed ${debs[*]}"
