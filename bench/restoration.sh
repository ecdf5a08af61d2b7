#!/usr/bin/env bash
# Noise reduction, click and hum removal of `tamsora-cli apply` against sox
# on a 10-minute 44.1 kHz 16-bit stereo file of two tones in pink noise at
# −30 dBFS, both learning the noise from 2 s of the noise alone. sox has no
# click or hum removal: declick is set beside a highpass + sinc chain (a
# click-free filter pass of similar reach), dehum beside sox's own six
# bandreject notches on the same frequencies (one direction only).
set -euo pipefail
source "$(dirname "$0")/common.sh"
bench_setup

tones=$(bench_wave 10)
noise=$BENCH_WORK/pink-10min.wav
noisy=$BENCH_WORK/noisy-10min.wav
if [ ! -f "$noisy" ]; then
  sox -D -n -r 44100 -b 16 -c 2 "$noise" synth 600 pinknoise gain -24
  sox -D -m -v 0.5 "$tones" -v 1 "$noise" "$noisy"
fi
profile=$BENCH_WORK/noise.txt
sox_profile=$BENCH_WORK/noise.sox
"$CLI" noise-profile "$noise" "$profile" --from 0 --to 88200
sox "$noise" -n trim 0 2 noiseprof "$sox_profile"
ours=$BENCH_WORK/tamsora.wav
theirs=$BENCH_WORK/peer.wav
notches=""
for f in 50 100 150 200 250 300; do notches="$notches bandreject $f 30q"; done

cases=(
  "denoise 24 dB / sox noisered 0.21|denoise --profile $profile --reduction 24|noisered $sox_profile 0.21"
  "declick / sox highpass 10 + sinc -20k|declick|highpass 10 sinc -20k"
  "dehum 50 Hz + 5 harmonics / sox six bandreject|dehum --frequency 50 --harmonics 5|$notches"
)
for case in "${cases[@]}"; do
  IFS='|' read -r label args effect <<<"$case"
  # shellcheck disable=SC2086
  read -r t p < <(bench_pair "$ours" "$theirs" "$CLI" apply "$noisy" "$ours" $args -- sox "$noisy" "$theirs" $effect)
  bench_row "$label" "$t" "$p"
done
rm -f "$ours" "$theirs"

bench_done
