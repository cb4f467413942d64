#!/usr/bin/env bash
# Builds the benchmark and runs the whole set (about 4 minutes), printing
# one table. Extra arguments go to the suite, e.g. --polls 2000 or --peer none;
# see bench/README.md. The build goes to build-bench/ unless BENCH_BUILD_DIR
# names another folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD_DIR:-$root/build-bench}

# The peers come from Debian's packages: mbpoll polls beside our window,
# CuteCom (a Qt serial terminal) starts beside it. Only the benchmark needs
# them, so they are installed here and nowhere else; without one its column
# stays empty.
missing=()
for peer in mbpoll cutecom; do
  command -v "$peer" >/dev/null || missing+=("$peer")
done
if [ ${#missing[@]} -gt 0 ]; then
  as_root=()
  if [ "$(id -u)" -ne 0 ]; then
    as_root=(sudo)
  fi
  export DEBIAN_FRONTEND=noninteractive
  if ! { "${as_root[@]}" apt-get update -q >/dev/null &&
         "${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null; }; then
    echo "run.sh: ${missing[*]} could not be installed; running without" >&2
  fi
fi

# Optimised as the program ships, with its debug information for profiling.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTV4182E_WERROR=ON >/dev/null
cmake --build "$build" -j2 --target tv4182e-bench tv4182e-sim tv4182e-cli tv4182e >/dev/null

QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$build/bin/tv4182e-bench" suite "$@"
