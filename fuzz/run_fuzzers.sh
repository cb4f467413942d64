#!/usr/bin/env bash
# Builds the fuzzers with clang into build-fuzz/ and runs each for a bounded
# time on a copy of its seed corpus, so the repository is never written.
# A crash, a sanitizer report, a broken invariant or a hang fails the run and
# leaves the input in build-fuzz/artifacts/<target>/.
#   fuzz/run_fuzzers.sh [SECONDS_EACH] [TARGET...]   (default 30, all targets)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TV4182E_FUZZ_BUILD:-$root/build-fuzz}
seconds=${1:-30}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_number_text fuzz_settings_file fuzz_reply_handler)

cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
if ! cmake --build "$build" --target "${targets[@]}" >"$build/build.log" 2>&1; then
  cat "$build/build.log" >&2
  exit 1
fi

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
if [ -f "$root/tests/lsan.supp" ]; then
  export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$root/tests/lsan.supp:print_suppressions=0}
fi

status=0
for target in "${targets[@]}"; do
  # Inputs found by earlier runs stay in the copy; the seeds are refreshed.
  corpus="$build/corpus/$target"
  artifacts="$build/artifacts/$target/"
  log="$build/$target.log"
  mkdir -p "$corpus" "$artifacts"
  cp "$root/fuzz/corpus/$target/"* "$corpus/"

  # The leak check after every input would cost most of the time, so the
  # search runs without it and the corpus it leaves is then replayed with it.
  if "$build/$target" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -detect_leaks=0 \
      -artifact_prefix="$artifacts" -print_final_stats=1 "$corpus" >"$log" 2>&1 &&
    "$build/$target" -runs=0 -rss_limit_mb=2048 -timeout=10 -detect_leaks=1 \
      -artifact_prefix="$artifacts" "$corpus" >>"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "$target: ok, ${runs:-?} inputs in ${seconds}s, corpus of $(ls "$corpus" | wc -l) replayed with the leak check"
  else
    echo "$target: FAILED, log $log, input in $artifacts"
    grep -E 'ERROR|invariant broken|runtime error|SUMMARY|Test unit written' "$log" || tail -n 30 "$log"
    status=1
  fi
done
exit $status
