#!/usr/bin/env bash
# Builds the benchmark and runs the whole set (about 3.5 minutes), printing
# one table. Extra arguments go to the suite, e.g. --polls 2000 or --peer none;
# see bench/README.md. The build goes to build-bench/ unless BENCH_BUILD_DIR
# names another folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BENCH_BUILD_DIR:-$root/build-bench}

# The peer comes from Debian's packages. Only the benchmark needs it, so it
# is installed here and nowhere else; without it the peer column stays empty.
if ! command -v mbpoll >/dev/null; then
  as_root=()
  if [ "$(id -u)" -ne 0 ]; then
    as_root=(sudo)
  fi
  export DEBIAN_FRONTEND=noninteractive
  if ! { "${as_root[@]}" apt-get update -q >/dev/null &&
         "${as_root[@]}" apt-get install -y -q --no-install-recommends mbpoll >/dev/null; }; then
    echo "run.sh: mbpoll could not be installed; running without the peer" >&2
  fi
fi

# Optimised as the program ships, with its debug information for profiling.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTV4182E_WERROR=ON >/dev/null
cmake --build "$build" -j2 --target tv4182e-bench tv4182e-sim tv4182e-cli >/dev/null

QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$build/bin/tv4182e-bench" suite "$@"
