#!/usr/bin/env bash
# tv4182e-bridge beside the pipeline a user would build instead of it: one
# `tv4182e-cli --format jsonl watch` per bus piped into `mosquitto_pub -l`.
# Each side polls the same buses, one after the other: BUSES virtual sensors,
# each behind its Modbus TCP front end with SENSORS sensors (addresses 1 to
# SENSORS), replies paced at 9600 baud, every bus at a period of 1 s, all
# publishing to one broker (mosquitto, on a free loopback port). Printed,
# never checked:
#   CPU per 1000 readings  user + system time of every process of the side
#                          (the bridge; the 8 + 8 of the pipeline) over the
#                          measured seconds, from /proc/PID/stat, per 1000
#                          state messages the broker passed on meanwhile
#   peak RSS               the sum of the side's processes' VmHWM at the end
#   round time             at the virtual sensors (--timestamps): from a
#                          round's first request in to its last reply out,
#                          median and p99 over every bus's whole rounds,
#                          beside the wire time SENSORS × 25 characters ×
#                          11 bits / 9600
#   readings per second   state messages per second over the measured
#                          seconds, against the expected BUSES × SENSORS
#                          (one reading a sensor a period)
#   bench/bridge_bench.sh [--seconds 120] [--buses 8] [--sensors 10] [--warmup 5]
#                         [--drop-every N] [--bin DIR]
# --drop-every N: at every bus the first sensor leaves every Nth request
# unanswered (the virtual sensor's --drop-every), as a reply lost on the line.
# Without --bin it builds the three programs optimised into build-bench/ (or
# $BENCH_BUILD_DIR). Needs mosquitto and mosquitto-clients
# (scripts/install-deps.sh installs them).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=120
buses=8
sensors=10
bin=
warmup=5
drop_every=
while [ $# -gt 0 ]; do
  case $1 in
    --seconds) seconds=$2; shift 2 ;;
    --buses) buses=$2; shift 2 ;;
    --sensors) sensors=$2; shift 2 ;;
    --warmup) warmup=$2; shift 2 ;;
    --drop-every) drop_every=$2; shift 2 ;;
    --bin) bin=$2; shift 2 ;;
    *) echo "bridge_bench.sh: unknown option $1" >&2; exit 2 ;;
  esac
done
for program in mosquitto mosquitto_pub mosquitto_sub; do
  command -v "$program" >/dev/null || { echo "bridge_bench.sh: needs $program (scripts/install-deps.sh)" >&2; exit 1; }
done
if [ -z "$bin" ]; then
  build=${BENCH_BUILD_DIR:-$root/build-bench}
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTV4182E_WERROR=ON >/dev/null
  cmake --build "$build" -j2 --target tv4182e-bridge tv4182e-sim tv4182e-cli >/dev/null
  bin=$build/bin
fi

work=$(mktemp -d)
pids=()
stop_all() {
  # Only what this run started, by its process id; the last started first,
  # so that the pollers go before their sensors and broker.
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill -TERM "${pids[$i]}" 2>/dev/null || true
  done
  for pid in "${pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  pids=()
}
trap 'stop_all; [ -n "${BENCH_KEEP:-}" ] && echo "kept $work" >&2 || rm -rf "$work"' EXIT

# A loopback port nothing answers at.
free_port() {
  local port
  while :; do
    port=$((20000 + RANDOM % 40000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      echo "$port"
      return
    fi
  done
}

wait_for_line() {  # FILE PATTERN
  for _ in $(seq 1 200); do
    grep -q "$2" "$1" 2>/dev/null && return 0
    sleep 0.05
  done
  echo "bridge_bench.sh: $1 never said \"$2\":" >&2
  cat "$1" >&2
  exit 1
}

ticks=$(getconf CLK_TCK)
cpu_seconds() {  # PID...: their user + system time so far
  local total=0 pid
  for pid in "$@"; do
    total=$((total + $(sed 's/^.*) //' "/proc/$pid/stat" | awk '{ print $12 + $13 }')))
  done
  awk -v t="$total" -v hz="$ticks" 'BEGIN { printf "%.2f", t / hz }'
}
peak_kb() {  # PID...: the sum of their VmHWM
  local total=0 pid
  for pid in "$@"; do
    total=$((total + $(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")))
  done
  echo "$total"
}

port=$(free_port)
printf 'listener %s 127.0.0.1\nallow_anonymous true\npersistence false\nlog_dest stderr\n' "$port" >"$work/mosquitto.conf"
mosquitto -c "$work/mosquitto.conf" 2>"$work/mosquitto.log" &
pids+=($!)
wait_for_line "$work/mosquitto.log" ' running$'

gateways=()
start_sensors() {  # SIDE
  gateways=()
  local b a more=()
  for a in $(seq 2 "$sensors"); do more+=(--sensor "$a"); done
  if [ -n "$drop_every" ]; then more+=(--drop-every "$drop_every"); fi
  for b in $(seq 1 "$buses"); do
    "$bin/tv4182e-sim" --listen tcp://127.0.0.1:0 --paced --timestamps "$work/$1-bus$b.ts" "${more[@]}" \
      >"$work/$1-sim$b.out" 2>&1 &
    pids+=($!)
  done
  for b in $(seq 1 "$buses"); do
    wait_for_line "$work/$1-sim$b.out" '^ready '
    gateways+=("$(sed -n 's/^ready //p' "$work/$1-sim$b.out")")
  done
}

load_before=$(cut -d' ' -f1-3 /proc/loadavg)

# Measures the side's processes over `seconds`, after the warm-up.
measure() {  # SIDE STATES_FILE PID...
  local side=$1 states=$2
  shift 2
  sleep "$warmup"
  local cpu0 n0 cpu1 n1
  cpu0=$(cpu_seconds "$@")
  n0=$(wc -l <"$states")
  sleep "$seconds"
  cpu1=$(cpu_seconds "$@")
  n1=$(wc -l <"$states")
  echo "$side $((n1 - n0)) $(awk -v a="$cpu0" -v b="$cpu1" 'BEGIN { printf "%.2f", b - a }') $(peak_kb "$@") $#" \
    >>"$work/figures"
}

# The bridge, its metrics endpoint telling its failures.
start_sensors bridge
metrics_port=$(free_port)
{
  printf '[mqtt]\nurl = "mqtt://127.0.0.1:%s"\nbridge_id = "bench"\n\n' "$port"
  printf '[metrics]\nlisten = "127.0.0.1:%s"\n\n' "$metrics_port"
  for b in $(seq 1 "$buses"); do
    printf '[[bus]]\nname = "bus%s"\nport = "%s"\naddresses = [%s]\nperiod = "1s"\n\n' \
      "$b" "${gateways[$((b - 1))]}" "$(seq -s ', ' 1 "$sensors")"
  done
} >"$work/bridge.toml"
# Line-buffered, so that a count of its lines is a count of the messages so far.
stdbuf -oL mosquitto_sub -p "$port" -t 'tv4182e/bench/+/+/state' >"$work/bridge-states" &
pids+=($!)
"$bin/tv4182e-bridge" --config "$work/bridge.toml" 2>"$work/bridge.log" &
bridge=$!
pids+=($bridge)
measure bridge "$work/bridge-states" "$bridge"
exec 3<>"/dev/tcp/127.0.0.1/$metrics_port"
printf 'GET /metrics HTTP/1.0\r\n\r\n' >&3
awk '/^tv4182e_request_failures_total/ { n += $2 } END { print n + 0 }' <&3 >"$work/bridge-failures"
exec 3<&-
stop_all
mosquitto -c "$work/mosquitto.conf" 2>"$work/mosquitto.log" &
pids+=($!)
wait_for_line "$work/mosquitto.log" ' running$'

# The pipeline: a watch and a mosquitto_pub per bus, joined by a FIFO so
# that each has a process id of its own.
start_sensors pipeline
stdbuf -oL mosquitto_sub -p "$port" -t 'tv4182e/pipeline/#' >"$work/pipeline-states" &
pids+=($!)
pipeline=()
for b in $(seq 1 "$buses"); do
  mkfifo "$work/bus$b.fifo"
  "$bin/tv4182e-cli" --port "${gateways[$((b - 1))]}" --address "1-$sensors" --format jsonl watch --period 1000 \
    >"$work/bus$b.fifo" 2>>"$work/pipeline.log" &
  pids+=($!)
  pipeline+=($!)
  mosquitto_pub -p "$port" -l -t "tv4182e/pipeline/bus$b" <"$work/bus$b.fifo" &
  pids+=($!)
  pipeline+=($!)
done
measure pipeline "$work/pipeline-states" "${pipeline[@]}"
stop_all

# Whole rounds at the sensors: a round starts at a request that follows
# 300 ms of silence; its time runs to its last reply out.
round_times() {  # SIDE
  for file in "$work/$1"-bus*.ts; do
    awk -v n="$sensors" '
      function close_round() { if (rx > 0 && replies == n && round > 2) printf "%.3f\n", (last - first) / 1e6 }
      { t = $2 }
      $1 == "rx" && (first == 0 || t - last > 300e6) { close_round(); first = t; replies = 0; rx = 0; round++ }
      $1 == "rx" { rx++ }
      $1 == "tx" { replies++ }
      { last = t }
      END { close_round() }' "$file"
  done | sort -n
}
wire=$(awk -v n="$sensors" 'BEGIN { printf "%.1f", n * 25 * 11 / 9600 * 1000 }')
{
  printf 'tv4182e-bridge beside %s x (tv4182e-cli watch | mosquitto_pub -l): %s buses x %s sensors, period 1 s, %s s each%s\n' \
    "$buses" "$buses" "$sensors" "$seconds" "${drop_every:+, the first sensor of each bus dropping 1 request in $drop_every}"
  printf '%-34s %12s %12s %8s\n' '' bridge pipeline ratio
  read -r _ b_n b_cpu b_kb b_procs < <(grep '^bridge ' "$work/figures")
  read -r _ p_n p_cpu p_kb p_procs < <(grep '^pipeline ' "$work/figures")
  printf '%-34s %12s %12s\n' 'processes' "$b_procs" "$p_procs"
  printf '%-34s %12s %12s\n' 'readings published' "$b_n" "$p_n"
  awk -v bn="$b_n" -v pn="$p_n" -v s="$seconds" -v e="$((buses * sensors))" 'BEGIN {
    printf "%-34s %12.1f %12.1f\n", "readings per second (expected " e ")", bn / s, pn / s
    printf "%-34s %12.3f %12.3f\n", "  / expected", bn / s / e, pn / s / e }'
  # Every reading the pipeline lost is a line of its stderr.
  printf '%-34s %12s %12s\n' 'readings failed (whole run)' "$(cat "$work/bridge-failures")" \
    "$(grep -c 'the reading of' "$work/pipeline.log" || true)"
  awk -v bc="$b_cpu" -v bn="$b_n" -v pc="$p_cpu" -v pn="$p_n" 'BEGIN {
    b = bn ? bc / bn * 1000 : 0; p = pn ? pc / pn * 1000 : 0
    printf "%-34s %12.3f %12.3f %8.2f\n", "CPU s per 1000 readings", b, p, p ? b / p : 0 }'
  awk -v b="$b_kb" -v p="$p_kb" 'BEGIN {
    printf "%-34s %12.1f %12.1f %8.2f\n", "peak RSS, MB (sum of VmHWM)", b / 1024, p / 1024, p ? b / p : 0 }'
  for side in bridge pipeline; do
    round_times "$side" >"$work/$side.rounds"
  done
  for quantile in 50 99; do
    b=$(awk -v q=$quantile '{ v[NR] = $1 } END { i = int((NR - 1) * q / 100) + 1; print NR ? v[i] : 0 }' "$work/bridge.rounds")
    p=$(awk -v q=$quantile '{ v[NR] = $1 } END { i = int((NR - 1) * q / 100) + 1; print NR ? v[i] : 0 }' "$work/pipeline.rounds")
    printf '%-34s %12s %12s\n' "round time p$quantile, ms" "$b" "$p"
    awk -v b="$b" -v p="$p" -v w="$wire" -v q=$quantile 'BEGIN {
      printf "%-34s %12.2f %12.2f\n", "  / wire time (" w " ms)", b / w, p / w }'
  done
  printf '%-34s %12s %12s\n' 'whole rounds measured' "$(wc -l <"$work/bridge.rounds")" "$(wc -l <"$work/pipeline.rounds")"
  printf 'load average %s at the start, %s at the end\n' "$load_before" "$(cut -d' ' -f1-3 /proc/loadavg)"
} | tee "$work/table"
if grep -q . "$work/pipeline.log" 2>/dev/null; then
  echo "(the pipeline's stderr: $(sort -u "$work/pipeline.log" | head -n 3))"
fi
