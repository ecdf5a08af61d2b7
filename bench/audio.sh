#!/usr/bin/env bash
# Playback through a real sound server: CPU time of `tamsora-cli play` for a
# 30-second stereo 44.1 kHz take into a private PulseAudio null sink, against
# sox's `play` of the same file into the same sink (a ratio of CPU seconds).
# Latency and gaplessness are measured by tests/audio/loopback_test.cpp.
set -euo pipefail
source "$(dirname "$0")/common.sh"
bench_setup
[ -x /usr/bin/pulseaudio ] || bench_install pulseaudio pulseaudio-utils libasound2-plugins

file="$BENCH_WORK/tone-30s.wav"
sox -n -r 44100 -b 16 -c 2 "$file" synth 30 sine 440 sine 660

# CPU seconds (user + system) of a command.
cpu_seconds() {
  /usr/bin/time -f '%U %S' -o "$BENCH_WORK/cpu" "$@" >/dev/null 2>"$BENCH_WORK/log" || {
    echo "bench: failed: $*" >&2
    tail -n 5 "$BENCH_WORK/log" >&2
    echo failed
    return
  }
  awk '{ printf "%.3f", $1 + $2 }' "$BENCH_WORK/cpu"
}

export -f cpu_seconds
export BENCH_WORK CLI file
"$REPO_DIR/scripts/pulse-null-sink.sh" bash -c '
  source "'"$BENCH_DIR"'/common.sh"
  ours=$(cpu_seconds "$CLI" play "$file" --device 0)
  theirs=$(cpu_seconds sox -q "$file" -t pulseaudio default)
  bench_row "play 30 s stereo to a null sink, CPU seconds" "$ours" "$theirs"
'
bench_done
