#!/usr/bin/env bash
# The effects of `tamsora-cli apply` against the nearest sox effect on a
# 10-minute 44.1 kHz 16-bit stereo file. Tamsora's times include loading the
# file into a temporary take, storing the undo data and saving, as the
# program does; sox reads and writes the file once.
set -euo pipefail
source "$(dirname "$0")/common.sh"
bench_setup

in=$(bench_wave 10)
ours=$BENCH_WORK/tamsora.wav
theirs=$BENCH_WORK/peer.wav

# Six bands of +3, −3, +6, −6, +3, −3 dB, one octave wide (slider positions
# are negated half decibels).
eq=$BENCH_WORK/six.EQ
{
  echo "[Tamsora]"
  i=0
  for band in "100 -6" "300 6" "1000 -12" "2000 12" "5000 -6" "10000 6"; do
    set -- $band
    echo "Volume$i=$2"
    echo "CenterFreq$i=$1"
    echo "BandWidth$i=1000"
    i=$((i + 1))
  done
} >"$eq"
sox_eq="equalizer 100 1o +3 equalizer 300 1o -3 equalizer 1000 1o +6 equalizer 2000 1o -6"
sox_eq="$sox_eq equalizer 5000 1o +3 equalizer 10000 1o -3"

# label | tamsora apply arguments | sox effect | length slack in frames (sox echo
# and chorus append their tails; Tamsora keeps the length)
cases=(
  "volume / sox vol|volume --percent 50|vol 0.5|0"
  "reverse / sox reverse|reverse|reverse|0"
  "fade out (exponential) / sox fade|fade --out|fade q 0 600 600|0"
  "DC removal / sox highpass 10|dc|highpass 10|0"
  "compressor / sox compand|compress --threshold 0.316 --ratio 0.5|compand 0.01,0.1 -10,-10,0,-5|0"
  "echo 200 ms / sox echo|echo --delay 8820 --feedback 50|echo 0.8 0.9 200 0.5|10000"
  "flanger / sox flanger|flanger --frequency 1 --delay 44|flanger|0"
  "chorus / sox chorus|chorus --frequency 5 --delay 22 --volume 100|chorus 0.7 0.9 55 0.4 0.25 2 -t|10000"
  "reverb (Concert hall 1) / sox reverb|reverb --algorithm $REPO_DIR/resources/reverb/concert_hall_1.rev --time 1.5 --level 0.3|reverb|0"
  "six-band EQ / six sox equalizer|eq --file $eq|$sox_eq|0"
  "low-pass 2000 Hz / sox lowpass 2000|lowpass --cutoff 2000|lowpass 2000|0"
  "stereo enhancement / sox remix cross-feed|stereo --left-ms 30 --right-ms 50 --gain 0.3|remix -m 1,2v0.3 2,1v0.3|0"
  "pitch up a fifth / sox pitch 700|transpose --ratio 1.4983 --keep-duration --lowpass|pitch 700|1600"
  "time stretch 150 % / sox tempo 0.6667|stretch --factor 1.5|tempo 0.6667|1600"
)

for case in "${cases[@]}"; do
  IFS='|' read -r label args effect slack <<<"$case"
  # shellcheck disable=SC2086
  read -r t p < <(bench_pair "$ours" "$theirs" "$CLI" apply "$in" "$ours" $args -- sox "$in" "$theirs" $effect)
  bench_check_length "$label" "$ours" "$theirs" "$slack"
  bench_row "$label" "$t" "$p"
done
rm -f "$ours" "$theirs"

bench_done
