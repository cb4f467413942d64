#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test through CTest,
# headless (widget tests use Qt's offscreen platform); then the same suite
# built with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/),
# each fuzzer for a bounded time (build-fuzz/), and the Debian package,
# installed, checked and removed again.
#
# The 10,000-poll soak spends most of its 8.5 minutes waiting for the next
# poll, so it runs in the background from the moment its program is built,
# while the processors build everything else; so do the other test runs,
# which mostly wait on their sensors and windows, each beside the next
# build. The builds run at a lower priority (nice), so that the tests keep
# their cadence.
#
# Each stage writes its output to build/test-logs/STAGE.log. A stage that
# fails, in the foreground or the background, fails the script and has its
# log printed. Stage timings are printed at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
logs="$root/build/test-logs"
mkdir -p "$logs"
rm -f "$logs"/*.log "$logs"/*.status "$logs"/*.end "$logs"/*.times "$logs/times"

export QT_QPA_PLATFORM=offscreen
sanitizer_env=(
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  LSAN_OPTIONS=suppressions=$root/tests/lsan.supp:print_suppressions=0
)

began=$(date +%s)
began_load=$(cut -d' ' -f1-3 /proc/loadavg)
timings=()
background=()  # "name pid start" of each stage left running

# Processor time is printed beside each duration: on a machine shared with
# other work, it tells what the stage itself needs.
record() {  # NAME START END CPU STATUS, times in seconds (since the epoch)
  timings+=("$(printf '%-14s starts at %4d s, takes %4d s (%4d s of processor time): %s' \
    "$1" $(($2 - began)) $(($3 - $2)) "$4" "$5")")
}

# The processor seconds of a `times` report's second line (children's user
# and system time, as "1m2.345s 0m1.000s").
processor_seconds() {  # FILE
  awk 'NR == 2 { for (i = 1; i <= 2; i++) { split($i, p, "m"); s += p[1] * 60 + p[2] } } END { printf "%d", s }' "$1"
}

print_timings() {
  echo "== stage timings ($(($(date +%s) - began)) s in all; load average $(cut -d' ' -f1-3 /proc/loadavg), $began_load at the start)"
  printf '%s\n' "${timings[@]}"
}

failed() {  # NAME
  echo "== FAILED: $1; its output ($logs/$1.log):" >&2
  cat "$logs/$1.log" >&2
  print_timings >&2
  exit 1
}

# The background stages run in sessions of their own, so that stopping one
# stops its tests and their virtual sensors too.
stop_background() {
  local entry name pid start
  for entry in "${background[@]}"; do
    read -r name pid start <<<"$entry"
    kill -- -"$pid" 2>/dev/null || true
  done
}
trap stop_background EXIT

stage() {  # NAME COMMAND...
  local name=$1 start cpu status=ok
  shift
  start=$(date +%s)
  # `times` runs in this shell: in a subshell it would count nothing.
  times >"$logs/times"
  cpu=$(processor_seconds "$logs/times")
  echo "== $name ($((start - began)) s so far)"
  "$@" >"$logs/$name.log" 2>&1 || status=FAILED
  times >"$logs/times"
  record "$name" "$start" "$(date +%s)" $(($(processor_seconds "$logs/times") - cpu)) "$status"
  [ "$status" = ok ] || failed "$name"
}

start_background() {  # NAME COMMAND...
  local name=$1 start
  shift
  start=$(date +%s)
  echo "== $name, in the background ($((start - began)) s so far)"
  setsid bash -c '"$@" >"$0.log" 2>&1; status=$?
    date +%s >"$0.end"; times >"$0.times"; echo $status >"$0.status"' \
    "$logs/$name" "$@" &
  background+=("$name $! $start")
}

# Fails at once if a background stage has failed; with "wait", waits for
# each to end first.
check_background() {
  local entry name pid start remaining=()
  for entry in "${background[@]}"; do
    read -r name pid start <<<"$entry"
    if [ "${1:-}" = wait ] && [ ! -f "$logs/$name.status" ]; then
      echo "== waiting for $name ($(($(date +%s) - began)) s so far)"
      wait "$pid" || true
    fi
    if [ -f "$logs/$name.status" ]; then
      wait "$pid" 2>/dev/null || true
      local status=ok cpu
      [ "$(cat "$logs/$name.status")" = 0 ] || status=FAILED
      cpu=$(processor_seconds "$logs/$name.times")
      record "$name" "$start" "$(cat "$logs/$name.end")" "$cpu" "$status"
      [ "$status" = ok ] || failed "$name"
      echo "== $name passed:"
      summary "$name"
    else
      remaining+=("$entry")
    fi
  done
  background=("${remaining[@]}")
}

summary() {  # NAME: the closing lines of a CTest run
  grep -E 'tests passed|tests failed|Total Test time' "$logs/$1.log" || tail -n 3 "$logs/$1.log"
}

stage install-deps "$root/scripts/install-deps.sh"

# The soak first: only its test and the virtual sensor need building.
stage build-soak env TV4182E_TARGETS="tst_soak tv4182e-sim" "$root/scripts/build.sh" "$root/build"
start_background soak bash -c "cd '$root/build' && ctest -L soak --output-on-failure"

stage build nice "$root/scripts/build.sh" "$root/build"
# The tests mostly wait on their virtual sensors and windows: they run beside
# the next build.
start_background tests bash -c "cd '$root/build' && ctest -LE soak --output-on-failure --timeout 600"

# Debug, because unoptimised code compiles faster and the tests are light.
# Every sanitizer report aborts the test it happens in. The soak runs with
# fewer polls here: under the sanitizers it checks for faults, not for time.
stage build-asan nice "$root/scripts/build.sh" "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DTV4182E_SANITIZE=ON
check_background
start_background asan-soak env "${sanitizer_env[@]}" TV4182E_SOAK_POLLS=1000 \
  bash -c "cd '$root/build-asan' && ctest -L soak --output-on-failure"
start_background asan-tests env "${sanitizer_env[@]}" \
  bash -c "cd '$root/build-asan' && ctest -LE soak --output-on-failure --timeout 600"

stage fuzzers nice "$root/fuzz/run_fuzzers.sh" 30
cat "$logs/fuzzers.log"
check_background

# The package is built from build/ once every test there has ended; it is
# installed on this machine and removed again.
check_background wait
stage package nice "$root/scripts/check-package.sh" "$root/build"
cat "$logs/package.log"

print_timings
echo "== all passed"
