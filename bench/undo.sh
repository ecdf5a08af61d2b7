#!/usr/bin/env bash
# Undo and redo on a 10-minute and a 1-hour 44.1 kHz 16-bit stereo take,
# timed step by step inside one `tamsora-cli script` run (loading and saving
# the take are not part of the steps): deleting the middle second, pasting
# a second from a file into the middle, an echo over the whole take, and
# muting the middle second (a change that keeps the length). Each undo and
# redo is set beside the change it takes back, as the "peer" column: a
# ratio below 1 means the way back costs less than the change did. The
# notes give the disk space the history held at the end of each sequence.
set -euo pipefail
source "$(dirname "$0")/common.sh"
bench_setup

second=$BENCH_WORK/second.wav
sox -n -r 44100 -b 16 -c 2 "$second" synth 1 sine 550 sine 770
ours=$BENCH_WORK/tamsora.wav

# The fastest time of each step over BENCH_REPEAT runs: "step seconds" lines.
# Also sets history to the script's history report of the last run.
run_steps() {
  local in=$1 steps=$2 i
  printf '%s\n' "$steps" >"$BENCH_WORK/steps"
  : >"$BENCH_WORK/step-times"
  for ((i = 0; i < BENCH_REPEAT; i++)); do
    rm -f "$ours"
    if ! "$CLI" script "$in" "$ours" "$BENCH_WORK/steps" --times --history >"$BENCH_WORK/script-out" \
      2>"$BENCH_WORK/log"; then
      echo "bench: failed: script on $in" >&2
      tail -n 5 "$BENCH_WORK/log" >&2
      return 1
    fi
    awk -F'\t' '/^line / { sub(/ ms$/, "", $3); print $1 "\t" $3 }' "$BENCH_WORK/script-out" >>"$BENCH_WORK/step-times"
  done
  history=$(awk -F'\t' '/^history/ { split($2, w, " "); printf "%d bytes (%.1f MB) in %s files", w[1], w[1] / 1048576, w[4] }' \
    "$BENCH_WORK/script-out")
  # Keyed by line number: the step "line N" and its fastest time in seconds.
  awk -F'\t' '{ if (!($1 in best) || $2 < best[$1]) best[$1] = $2 }
              END { for (k in best) printf "%s\t%.4f\n", k, best[k] / 1000 }' "$BENCH_WORK/step-times" \
    >"$BENCH_WORK/best"
}

step() { awk -F'\t' -v k="line $1" '$1 == k { print $2 }' "$BENCH_WORK/best"; }

for minutes in 10 60; do
  in=$(bench_wave "$minutes")
  frames=$((minutes * 60 * 44100))
  middle=$((frames / 2))
  label="$minutes min"
  [ "$minutes" = 60 ] && label="1 h"

  # label | the change (line 1), then undo (line 2) and redo (line 3)
  sequences=(
    "delete 1 s|edit delete --from $middle --to $((middle + 44100))"
    "paste 1 s|edit paste-file $second --from $middle --to $middle"
    "echo all|apply echo --delay 8820 --feedback 50"
    "mute 1 s|edit mute --from $middle --to $((middle + 44100))"
  )
  all=""
  for sequence in "${sequences[@]}"; do
    name=${sequence%%|*}
    change=${sequence#*|}
    all+="$change"$'\n'
    run_steps "$in" "$change"$'\n'"undo"$'\n'"redo"
    bench_row "undo $name, $label / the change" "$(step 2)" "$(step 1)"
    bench_row "redo $name, $label / the change" "$(step 3)" "$(step 1)"
    bench_note "history after $name, its undo and redo ($label): $history"
  done
  # The four changes on one take: the history holds their records, then,
  # after four undos, what the undos replaced.
  BENCH_REPEAT=1 run_steps "$in" "${all%$'\n'}"
  bench_note "history after all four changes ($label): $history"
  BENCH_REPEAT=1 run_steps "$in" "$all"$'undo\nundo\nundo\nundo'
  bench_note "history after all four changes and four undos ($label): $history"
  rm -f "$ours"
  [ "$minutes" = 60 ] && rm -f "$in"
done

bench_done
