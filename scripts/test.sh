#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest,
# headless (widget tests use Qt's offscreen platform). Then runs the same
# suite again built with AddressSanitizer and UndefinedBehaviorSanitizer
# (build-asan/), and each fuzzer for a bounded time (build-fuzz/).
# Stops at the first stage that fails.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

stage() {
  echo "== $1 ($SECONDS s so far)"
}

"$root/scripts/install-deps.sh"

stage "build and tests"
"$root/scripts/build.sh" "$root/build"
(cd "$root/build" && QT_QPA_PLATFORM=offscreen ctest --output-on-failure --timeout 600)

# Debug, because unoptimised code compiles faster and the tests are light.
# Every sanitizer report aborts the test it happens in. The soak runs with
# fewer polls here: under the sanitizers it checks for faults, not for time.
stage "build and tests with the sanitizers"
"$root/scripts/build.sh" "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DTV4182E_SANITIZE=ON
(cd "$root/build-asan" &&
  QT_QPA_PLATFORM=offscreen \
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0 \
  TV4182E_SOAK_POLLS=1000 \
  ctest --output-on-failure --timeout 600)

stage "fuzzers, 30 s each"
"$root/fuzz/run_fuzzers.sh" 30

stage "all passed"
