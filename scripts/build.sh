#!/usr/bin/env bash
# Configures and builds into build/ (or the folder given as $1), with
# warnings as errors. Extra arguments go to CMake. TV4182E_TARGETS, when set,
# names the targets to build (space-separated) instead of all of them; set
# but empty, nothing is built (the folder is only configured).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
shift || true
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTV4182E_WERROR=ON "$@" >/dev/null
targets=()
if [ -n "${TV4182E_TARGETS:-}" ]; then
  read -r -a names <<<"$TV4182E_TARGETS"
  targets=(--target "${names[@]}")
fi
if [ -n "${TV4182E_TARGETS+set}" ] && [ ${#targets[@]} -eq 0 ]; then
  exit 0
fi
cmake --build "$build" "${targets[@]}"
