#!/usr/bin/env bash
# Configures and builds into build/ (or the folder given as $1), with
# warnings as errors. Extra arguments go to CMake.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
shift || true
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTV4182E_WERROR=ON "$@" >/dev/null
cmake --build "$build"
