#!/usr/bin/env bash
# Builds the fuzzers in the sanitizer build (build-asan/, or
# TV4182E_FUZZ_BUILD) and runs each for a bounded time (fuzz/run_fuzzer.sh).
# scripts/test.sh runs them through CTest instead (`ctest -L fuzz`).
#   fuzz/run_fuzzers.sh [SECONDS_EACH] [TARGET...]   (default 30, all targets)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TV4182E_FUZZ_BUILD:-$root/build-asan}
seconds=${1:-30}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_number_text fuzz_settings_file fuzz_reply_handler)

TV4182E_TARGETS="${targets[*]}" "$root/scripts/build-sanitized.sh" "$build" >"$build.fuzz-build.log" 2>&1 ||
  { cat "$build.fuzz-build.log" >&2; exit 1; }

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0}

status=0
for target in "${targets[@]}"; do
  "$root/fuzz/run_fuzzer.sh" "$build/bin/$target" "$seconds" "$root/fuzz/corpus/$target" "$build/fuzz/$target" ||
    status=1
done
exit $status
