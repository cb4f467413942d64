# Sourced by the screenshot scripts. start_virtual_sensor BUILD_DIR
# [SENSOR OPTIONS...] starts the virtual sensor on COM4 of a ports folder of
# its own, at 9600 baud, beside a comm.set that names it, and stops it and
# removes the folder when the script ends. It leaves $work (the folder:
# comm.set, ports/) and $sensor (the sensor's process id).
work=
sensor=
cleanup() {
    [ -z "$sensor" ] || kill "$sensor" 2>/dev/null || true
    [ -z "$work" ] || rm -rf "$work"
}
trap cleanup EXIT INT TERM

start_virtual_sensor() {
    sensor_build=$1
    shift
    work=$(mktemp -d)
    printf '4,9600\r\n' >"$work/comm.set"
    mkdir "$work/ports"
    "$sensor_build/bin/tv4182e-sim" --dir "$work/ports" --port 4 "$@" >"$work/sensor.out" &
    sensor=$!
    tries=0
    until grep -q '^ready' "$work/sensor.out"; do
        tries=$((tries + 1))
        [ "$tries" -lt 100 ] || { echo "the virtual sensor did not start" >&2; exit 1; }
        sleep 0.1
    done
}
