#!/usr/bin/env bash
# The sound data core against cp and sox on a 10-minute 44.1 kHz 16-bit stereo
# file: load and save, export to 22050 Hz 8-bit mono, deleting the middle
# second; and the peak memory of load and save for 10 and 60 minutes, which
# must not grow with the length (takes live in files, not in memory).
set -euo pipefail
source "$(dirname "$0")/common.sh"
bench_setup

in=$(bench_wave 10)
ours=$BENCH_WORK/tamsora.wav
theirs=$BENCH_WORK/peer.wav

read -r t p < <(bench_pair "$ours" "$theirs" "$CLI" edit "$in" "$ours" none -- cp "$in" "$theirs")
bench_check_length "load+save" "$ours" "$theirs" 0
bench_row "load+save (edit none) / cp" "$t" "$p"

t=$(bench_time "$ours" "$CLI" export "$in" "$ours" --rate 22050 --bits 8 --channels 1)
p=$(bench_time "$theirs" sox "$in" -r 22050 -b 8 -c 1 "$theirs")
bench_check_length "export" "$ours" "$theirs" 4
bench_row "export 22050 Hz 8-bit mono / sox" "$t" "$p"
p=$(bench_time "$theirs" sox "$in" -r 22050 -b 8 -c 1 "$theirs" rate -q)
bench_check_length "export" "$ours" "$theirs" 4
bench_row "export 22050 Hz 8-bit mono / sox rate -q" "$t" "$p"

# Second 300 of 600: frames 13230000 … 13274099.
read -r t p < <(bench_pair "$ours" "$theirs" "$CLI" edit "$in" "$ours" delete --from 13230000 --to 13274100 -- \
  sox "$in" "$theirs" trim 0 =13230000s =13274100s)
bench_check_length "delete" "$ours" "$theirs" 1
bench_row "delete middle second / sox trim" "$t" "$p"
rm -f "$ours" "$theirs"

short=$(bench_peak_kb "$CLI" edit "$in" "$ours" none)
rm -f "$ours"
long_in=$(bench_wave 60)
long=$(bench_peak_kb "$CLI" edit "$long_in" "$ours" none)
rm -f "$ours" "$long_in"
bench_memory_row "load+save (edit none)" "10 min" "$short" "60 min" "$long"

bench_done
