#!/usr/bin/env bash
# Builds the Debian package of the window, the virtual sensor and (when it is
# built) the command-line tool: installs what is missing, builds into build/
# (or the folder given as $1), runs CPack and prints the package's path.
#   scripts/package.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}

"$root/scripts/install-deps.sh" >&2
"$root/scripts/build.sh" "$build" >&2
if ! (cd "$build" && cpack -G DEB) >"$build/cpack.log" 2>&1; then
  cat "$build/cpack.log" >&2
  exit 1
fi
sed -n 's/^CPack: - package: \(.*\) generated\.$/\1/p' "$build/cpack.log"
