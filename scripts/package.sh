#!/usr/bin/env bash
# Builds the Debian packages, tv4182e (the window), tv4182e-tools (the
# command-line tool and the virtual sensor) and tv4182e-bridge: installs what
# is missing, builds into build/ (or the folder given as $1), runs CPack and
# prints each package's path, one a line.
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
