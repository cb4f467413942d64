#!/usr/bin/env bash
# Configures and builds the sanitizer build into build-asan/ (or the folder
# given as $1): clang, AddressSanitizer and UndefinedBehaviorSanitizer, the
# tests and the libFuzzer targets, warnings as errors. -O1, as the sanitizers
# advise: with them it compiles faster than -O0 and fuzzes faster too. Debug
# information as line tables only: all a report's stack needs, and a seventh
# less of the compiler's time than full debug information.
# Debug keeps Qt's assertions on. TV4182E_TARGETS works as for build.sh.
#   scripts/build-sanitized.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-asan}
exec "$root/scripts/build.sh" "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
  "-DCMAKE_CXX_FLAGS_DEBUG=-gline-tables-only -O1" -DTV4182E_SANITIZE=ON -DTV4182E_FUZZ=ON -DBUILD_TESTING=ON -DTV4182E_BENCH=ON
