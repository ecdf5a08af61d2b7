#!/usr/bin/env bash
# Runs a command beside a private PulseAudio server whose default sink is a
# null sink "ci": what is played into it can be recorded from its monitor,
# the default source. No sound card is needed and the user's own server is
# left alone. The server and its directories go when the command ends.
# Usage: scripts/pulse-null-sink.sh COMMAND [ARGUMENTS...]
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 COMMAND [ARGUMENTS...]" >&2; exit 2; }

rundir=$(mktemp -d "${TMPDIR:-/tmp}/tamsora-pulse-XXXXXX")
# The server lives in private directories; the command keeps the caller's
# and finds the server through PULSE_SERVER.
caller_home="${HOME:-}" caller_runtime="${XDG_RUNTIME_DIR:-}"
export HOME="$rundir/home" XDG_RUNTIME_DIR="$rundir/run"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
pa_pid=""
cleanup() {
  if [ -n "$pa_pid" ]; then
    kill "$pa_pid" 2>/dev/null || true
    for _ in $(seq 100); do kill -0 "$pa_pid" 2>/dev/null || break; sleep 0.05; done
  fi
  rm -rf "$rundir"
}
trap cleanup EXIT

# norewinds=1: without it the start of every new playback is missing from the monitor.
pulseaudio -D -n --log-level=error --exit-idle-time=-1 --load=module-native-protocol-unix \
  --load="module-null-sink sink_name=ci norewinds=1 sink_properties=device.description=CI-Null"
for _ in $(seq 200); do pactl info >/dev/null 2>&1 && break; sleep 0.05; done
pactl info >/dev/null 2>&1 || { echo "$0: the PulseAudio server did not start" >&2; exit 1; }
pa_pid=$(cat "$XDG_RUNTIME_DIR/pulse/pid")
pactl set-default-sink ci
export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/pulse/native"
export HOME="$caller_home"
if [ -n "$caller_runtime" ]; then export XDG_RUNTIME_DIR="$caller_runtime"; else unset XDG_RUNTIME_DIR; fi

status=0
"$@" || status=$?
exit "$status"
