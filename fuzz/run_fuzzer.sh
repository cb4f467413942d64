#!/usr/bin/env bash
# Runs one fuzzer for a bounded time on a copy of its seed corpus, so that
# the repository is never written, then replays the corpus it grew with the
# leak check on. A crash, a sanitizer report, a broken invariant or a hang
# fails the run and leaves the input in WORK_DIR/artifacts/. CTest runs it
# for each fuzzer of the sanitizer build.
#   fuzz/run_fuzzer.sh FUZZER SECONDS SEED_DIR WORK_DIR
set -euo pipefail
fuzzer=$1 seconds=$2 seeds=$3 work=$4
name=$(basename "$fuzzer")

# Inputs found by earlier runs stay in the copy; the seeds are refreshed.
corpus="$work/corpus"
artifacts="$work/artifacts/"
log="$work/$name.log"
mkdir -p "$corpus" "$artifacts"
cp "$seeds"/* "$corpus/"

# The leak check after every input would cost most of the time, so the
# search runs without it and the corpus it leaves is then replayed with it.
if "$fuzzer" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -detect_leaks=0 \
    -artifact_prefix="$artifacts" -print_final_stats=1 "$corpus" >"$log" 2>&1 &&
  "$fuzzer" -runs=0 -rss_limit_mb=2048 -timeout=10 -detect_leaks=1 \
    -artifact_prefix="$artifacts" "$corpus" >>"$log" 2>&1; then
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  echo "$name: ok, ${runs:-?} inputs in ${seconds}s, corpus of $(ls "$corpus" | wc -l) replayed with the leak check"
else
  echo "$name: FAILED, log $log, input in $artifacts"
  grep -E 'ERROR|invariant broken|runtime error|SUMMARY|Test unit written' "$log" || tail -n 30 "$log"
  exit 1
fi
