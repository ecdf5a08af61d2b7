#!/usr/bin/env bash
# The sample window on long takes: File Open of a one-hour 44.1 kHz stereo
# file (edited in place and as a temporary copy, which builds the summary of
# extremes on the way) to the first complete waveform, a repaint from the
# display cache, View All on a four-hour take (opened as a temporary copy,
# and edited in place, where the first View All builds the summary), the
# program's memory with the four-hour take open against an empty frame, and
# tamsora-cli waveform of the hour against sox reading every sample for its
# statistics. Offscreen; prints its figures, never fails on a time.
# Environment: APP_TESTS (default build/tests/app/app_tests), TAMSORA
# (default build/src/app/tamsora), TAMSORA_CLI (default
# build/src/cli/tamsora-cli), BENCH_TMPDIR (default $TMPDIR or /tmp).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
app_tests=${APP_TESTS:-$repo/build/tests/app/app_tests}
program=${TAMSORA:-$repo/build/src/app/tamsora}
cli=${TAMSORA_CLI:-$repo/build/src/cli/tamsora-cli}
[ -x "$app_tests" ] && [ -x "$program" ] && [ -x "$cli" ] || { echo "gui: build app_tests, tamsora and tamsora-cli first" >&2; exit 1; }
command -v sox >/dev/null || { echo "gui: needs sox" >&2; exit 1; }

work=$(mktemp -d "${BENCH_TMPDIR:-${TMPDIR:-/tmp}}/tamsora-gui-bench-XXXXXX")
pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/config" "$work/run" "$work/tmp"
chmod 700 "$work/run"
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run TMPDIR=$work/tmp QT_QPA_PLATFORM=offscreen

sox -n -r 44100 -c 2 -b 16 "$work/hour.wav" synth 3600 sine 200 sine 300 tremolo 0.01 90
sox -n -r 44100 -c 2 -b 16 "$work/four.wav" synth 14400 sine 200 sine 300 tremolo 0.002 90

TAMSORA_BENCH_HOUR=$work/hour.wav TAMSORA_BENCH_FOUR_HOURS=$work/four.wav \
  "$app_tests" --gtest_also_run_disabled_tests --gtest_filter='SampleWindowBench.*' | grep '^gui:'

# seconds COMMAND...: wall seconds of one run.
seconds() {
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" 'BEGIN { printf "%.3f", e - s }'
}
ours=$(seconds "$cli" waveform "$work/hour.wav" "$work/hour.pgm" --width 1920 --height 200)
theirs=$(seconds sox "$work/hour.wav" -n stat)
echo "gui: thumbnail of 1 h (tamsora-cli waveform, 1920 x 200) ${ours} s, sox stat ${theirs} s, ratio" \
  "$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.2f", a / b }')"

# rss [file]: resident memory of the program a few seconds after its start.
rss() {
  "$program" "$@" >/dev/null 2>&1 &
  pid=$!
  sleep "${RSS_WAIT:-6}"
  awk '/^VmRSS/ {print $2}' "/proc/$pid/status"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  pid=
}
empty=$(rss)
# The take edited in place, as above: its data stay in the file.
mkdir -p "$XDG_CONFIG_HOME/tamsora"
printf '[TAMSO]\nDirectEdit=1\n' >"$XDG_CONFIG_HOME/tamsora/tamso.ini"
open=$(rss "$work/four.wav")
echo "gui: memory: empty frame ${empty} kB, with the 4 h take open ${open} kB (+$((open - empty)) kB)"
