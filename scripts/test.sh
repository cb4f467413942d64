#!/usr/bin/env bash
# The one test command (CI runs it too). Its stages, in order:
#   install-deps     whatever the build and the tests need and this machine lacks
#   build            build/ configured (g++, warnings as errors, no debug
#                    information: the tests need none) and the soak built,
#                    with the program and the virtual sensor it drives
#   sanitizer-setup  build-asan/ configured: clang with AddressSanitizer and
#                    UndefinedBehaviorSanitizer, the same tests and the
#                    libFuzzer targets
#   test             one CTest run over both builds, headless. The 10,000-poll
#                    soak (8.5 minutes, mostly waiting for the next poll)
#                    starts first; beside it CTest builds the rest of build/
#                    (the test gcc_build) and the sanitizer build (asan_build)
#                    at a lower priority, and runs each build's tests once it
#                    is built: build/'s, then the sanitized ones and the
#                    fuzzers, 30 s each
#   package          the Debian package, built and checked without
#                    installing it
# Each stage's output goes to build/test-logs/STAGE.log, and is printed when
# the stage fails; the tests' and the package check's are printed anyway.
# The run ends with each stage's wall-clock and processor time.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
logs="$root/build/test-logs"
mkdir -p "$logs"

began=$(date +%s)
began_load=$(cut -d' ' -f1-3 /proc/loadavg)
timings=()

print_timings() {
  echo "== stage timings ($(($(date +%s) - began)) s in all; load average $began_load at the start," \
    "$(cut -d' ' -f1-3 /proc/loadavg) at the end)"
  printf '%s\n' "${timings[@]}"
}

# Processor time is recorded beside the wall-clock time: on a machine shared
# with other work, it tells what the stage itself needs.
stage() {  # NAME COMMAND...
  local name=$1 status=0 start wall user system
  shift
  start=$(date +%s)
  echo "== $name ($((start - began)) s so far)"
  local TIMEFORMAT='%R %U %S'
  { time "$@" >"$logs/$name.log" 2>&1; } 2>"$logs/$name.time" || status=$?
  read -r wall user system <"$logs/$name.time"
  timings+=("$(awk -v name="$name" -v start=$((start - began)) -v wall="$wall" -v user="$user" -v sys="$system" \
    -v status="$([ $status = 0 ] || echo ': FAILED')" 'BEGIN {
      printf "%-16s starts at %4d s, takes %4.0f s (%4.0f s of processor time)%s", name, start, wall, user + sys, status }')")
  if [ $status != 0 ]; then
    echo "== FAILED: $name; its output ($logs/$name.log):" >&2
    cat "$logs/$name.log" >&2
    print_timings >&2
    exit 1
  fi
}

stage install-deps "$root/scripts/install-deps.sh"
# Debug information would cost a third of the compiler's time, and no test
# reads it; the optimisation and NDEBUG stay as the program ships.
stage build env TV4182E_TARGETS=tst_soak "$root/scripts/build.sh" "$root/build" -DBUILD_TESTING=ON -DTV4182E_BENCH=ON \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG"
# Configured only: CTest builds it (asan_build), beside the soak.
stage sanitizer-setup env TV4182E_TARGETS= "$root/scripts/build-sanitized.sh" "$root/build-asan"

# Both builds' tests in one CTest run (the sanitizer build's are named
# asan_…), so that the soak runs beside everything else. Most tests wait on
# their virtual sensors and windows, hence more at once than processors.
tests="$root/build/all-tests"
mkdir -p "$tests"
printf 'subdirs("%s")\n' "$root/build" "$root/build-asan" >"$tests/CTestTestfile.cmake"
stage test ctest --test-dir "$tests" -j4 --output-on-failure
cat "$logs/test.log"
# The builds ran as tests: their times, as they printed them.
for build_test in 'g++ build' 'sanitizer build'; do
  timings+=("  $(grep -h "^$build_test:" "$tests/Testing/Temporary/LastTest.log" || echo "$build_test: no times")")
done

stage package "$root/scripts/check-package.sh" "$root/build"
cat "$logs/package.log"

print_timings
echo "== all passed"
