#!/usr/bin/env bash
# Prints a checksum of what each batch command writes, on small test files
# made here, one "label checksum" line each: run it before and after a change
# that must not change any result and compare the two lists (diff).
# Usage: bench/checksums.sh [> list]   (TAMSORA_CLI as in common.sh)
set -euo pipefail
source "$(dirname "$0")/common.sh"
bench_setup

dir=$BENCH_WORK/checksums
mkdir -p "$dir"
stereo=$dir/stereo.wav
mono8=$dir/mono8.wav
sox -D -n -r 44100 -b 16 -c 2 "$stereo" synth 20 sine 440 sine 660 tremolo 3 40 gain -3
sox -D -n -r 22050 -b 8 -c 1 "$mono8" synth 10 sine 300-3000 gain -1

eq=$dir/six.EQ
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
rev=$REPO_DIR/resources/reverb/concert_hall_1.rev

effects=(
  "volume --percent 150" "fade --in" "fade --out --linear" "dc" "reverse"
  "compress --threshold 0.316 --ratio 0.5" "echo --delay 8820 --feedback 50"
  "flanger --frequency 1 --delay 44" "chorus --frequency 5 --delay 22 --volume 100"
  "stereo --left-ms 30 --right-ms 50 --gain 0.3" "reverb --algorithm $rev --time 1.5 --level 0.3"
  "eq --file $eq" "eq --file $eq --overall-db -3" "lowpass --cutoff 2000"
  "transpose --ratio 1.4983 --keep-duration --lowpass" "transpose --ratio 0.8"
  "stretch --factor 1.5" "stretch --factor 0.7" "normalize --peak-db -1" "normalize --peak-db 0"
  "loudness --lufs -23" "loudness --lufs -14"
)
ranges=("" "--from 30000 --to 200000" "--from 30000 --to 200000 --channels 2")

sum() { sha256sum "$1" | cut -c1-16; }

run() {
  local label=$1 out=$2
  shift 2
  rm -f "$out"
  if "$@" >"$dir/stdout" 2>"$dir/stderr"; then
    if [ -f "$out" ]; then echo "$label $(sum "$out")"; else echo "$label stdout:$(sum "$dir/stdout")"; fi
  else
    echo "$label failed:$? $(sum "$dir/stderr")"
  fi
}

for file in "$stereo" "$mono8"; do
  name=$(basename "$file" .wav)
  for effect in "${effects[@]}"; do
    for range in "${ranges[@]}"; do
      [ "$name" = mono8 ] && [[ $range == *channels* ]] && continue
      label=${effect//$REPO_DIR\//}
      # shellcheck disable=SC2086
      run "$name apply ${label//$dir\//} $range" "$dir/out.wav" \
        "$CLI" apply "$file" "$dir/out.wav" $effect $range
    done
  done
  for op in none delete mute copy-range; do
    for range in "${ranges[@]}"; do
      [ "$name" = mono8 ] && [[ $range == *channels* ]] && continue
      # shellcheck disable=SC2086
      run "$name edit $op $range" "$dir/out.wav" "$CLI" edit "$file" "$dir/out.wav" $op $range
      # shellcheck disable=SC2086
      run "$name edit $op $range then-undo" "$dir/out.wav" \
        "$CLI" edit "$file" "$dir/out.wav" $op $range --then-undo
    done
  done
  for op in paste-file paste-clip mix-clip; do
    run "$name edit $op" "$dir/out.wav" "$CLI" edit "$file" "$dir/out.wav" $op "$file" --from 1000 --to 5000
  done
  for format in "--rate 22050 --bits 8 --channels 1" "--rate 48000 --bits 16 --channels 2" \
    "--rate 11025 --bits 16 --channels 2"; do
    # shellcheck disable=SC2086
    run "$name export $format" "$dir/out.wav" "$CLI" export "$file" "$dir/out.wav" $format
  done
  run "$name info --loudness" "$dir/none" "$CLI" info --loudness "$file"
  run "$name spectrum" "$dir/none" "$CLI" spectrum "$file" --at 5000
  for accuracy in 0 1 2; do
    run "$name spectrogram $accuracy" "$dir/out.pgm" "$CLI" spectrogram "$file" "$dir/out.pgm" --accuracy $accuracy
  done
done
bench_done
