#!/bin/sh
# Records the live program's sound: starts a private PulseAudio server with a null sink, sounds "PARIS PARIS"
# RUNS times with live_run (each a fresh process, so the device opens each time), records the null sink's
# monitor meanwhile and compares the recordings with the nominal timeline. Leaves no server running.
#
# Usage: bench/live_run.sh [BUILD_DIR] [RUNS] [-- live_run sound options, e.g. --settle 2]
#        (BUILD_DIR defaults to build-livebench beside bench/)
#        WPM=n sounds at n words per minute (default 20).
#        PAUSE=1 measures Pause instead: "TTTT", Pause clicked while the second dash sounds, then Cancel.
#        KEEP=1 keeps the recordings and logs (their directory is printed).
#        KEYBOARD=1 also runs keyboard_latency on the same server (live output, then silent).
#        live_run sound's --band turns every band condition that changes samples on (noise, fading, static,
#        three other stations): the CPU figures are then the band's; its edges are not compared (the noise).
#        SIDETONE=1 also runs sidetone_latency on the same server (live output, then silent).
#        STALL_MS=n stops each sounding process for n ms, 4 s after its start (as a stalled machine would).
# Exit status 77 (skipped) when the sound server's tools are missing.

set -eu

build=${1:-$(dirname "$0")/../build-livebench}
runs=${2:-5}
shift $(( $# < 2 ? $# : 2 ))
[ "${1:-}" = "--" ] && shift
bin=$build/bench/live_run

for tool in pulseaudio pactl pacat parecord; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "live_run.sh needs $tool (Debian packages pulseaudio and pulseaudio-utils); skipped."
        exit 77
    fi
done
if [ ! -x "$bin" ]; then
    echo "$bin is missing: build the target live_run first." >&2
    exit 1
fi

work=$(mktemp -d /tmp/live_run.XXXXXX)
server=""
feeder=""
recorder=""
sounder=""
cleanup() {
    for pid in $sounder $recorder $feeder $server; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    if [ "${KEEP:-0}" = 1 ]; then
        echo "recordings and logs kept in $work"
    else
        rm -rf "$work"
    fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# A server of our own: private home and runtime directory, so that neither a user's server nor their settings
# take part, and the program's ALSA "default" device reaches this server through the pulse plugin.
export HOME="$work/home" XDG_RUNTIME_DIR="$work/run"
unset PULSE_SERVER PULSE_SINK DISPLAY
mkdir -p "$HOME/.config/pulse" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# Clients must not start servers of their own while ours comes up.
echo "autospawn = no" >"$HOME/.config/pulse/client.conf"
pulseaudio -n --daemonize=no --system=false --exit-idle-time=-1 --log-level=debug --log-target=file:"$work/pulse.log" \
    -L "module-native-protocol-unix auth-anonymous=1" \
    -L "module-null-sink sink_name=nullsink rate=48000 channels=1" &
server=$!
tries=0
until pactl info >/dev/null 2>&1; do
    tries=$((tries + 1))
    if [ $tries -gt 50 ] || ! kill -0 "$server" 2>/dev/null; then
        echo "the private sound server did not start; see its log:" >&2
        cat "$work/pulse.log" >&2 || true
        exit 1
    fi
    sleep 0.1
done
pactl set-default-sink nullsink

# An idle null sink's monitor does not record in real time: keep silence flowing into the sink.
pacat --playback --raw --device=nullsink --rate=48000 --channels=1 --format=s16le </dev/zero &
feeder=$!

wpm=${WPM:-20}
mode=""
[ "${PAUSE:-0}" = 1 ] && mode=--pause
if [ -z "$mode" ]; then
    # The analysis first meets a recording with exact timing: the text rendered to a sound file.
    "$bin" render "$work/exact.wav" "$work/exact.log" --wpm "$wpm"
    echo "the analysis on an exact recording (rendered to a file):"
    "$bin" analyse "$work/exact.log" "$work/exact.wav" | sed -n 3p
fi

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
pairs=""
i=1
while [ $i -le "$runs" ]; do
    parecord --device=nullsink.monitor --latency-msec=10 --rate=48000 --channels=1 --format=float32le \
        --file-format=wav "$work/run$i.wav" &
    recorder=$!
    sleep 0.5
    logged=$(wc -l <"$work/pulse.log")
    "$bin" sound "$work/run$i.log" --wpm "$wpm" $mode "$@" 2>"$work/run$i.err" &
    sounder=$!
    if [ -n "${STALL_MS:-}" ]; then
        sleep 4
        kill -STOP "$sounder"
        sleep "$(awk "BEGIN { print ${STALL_MS} / 1000 }")"
        kill -CONT "$sounder"
    fi
    wait "$sounder" || echo "run $i: live_run failed" >&2
    sounder=""
    sleep 0.3
    kill -INT "$recorder"
    wait "$recorder" || true
    recorder=""
    underruns=$(tail -n +"$((logged + 1))" "$work/pulse.log" | grep -c -e "Underrun on" -e "Implicit underrun" || true)
    echo "run $i: the server saw the program's stream run dry $underruns times"
    if [ -s "$work/run$i.err" ]; then
        sed "s/^/run $i: /" "$work/run$i.err"
    fi
    pairs="$pairs $work/run$i.log $work/run$i.wav"
    i=$((i + 1))
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
if [ -n "$pairs" ]; then
    # shellcheck disable=SC2086
    "$bin" analyse $pairs
fi

if [ "${KEYBOARD:-0}" = 1 ] && [ -x "$build/bench/keyboard_latency" ]; then
    "$build/bench/keyboard_latency" live
    "$build/bench/keyboard_latency" silent
fi
if [ "${SIDETONE:-0}" = 1 ] && [ -x "$build/bench/sidetone_latency" ]; then
    "$build/bench/sidetone_latency" live
    "$build/bench/sidetone_latency" silent
fi
