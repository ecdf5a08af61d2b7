#!/usr/bin/env bash
# Spectral analysis on a 10-minute 44.1 kHz 16-bit stereo file: the
# spectrogram of the whole take at each accuracy, end to end with
# tamsora-cli against sox's raw spectrogram of the same range and size, and
# the computation alone (load excluded, bench/spectral_bench.cpp); and one
# 1024-point Fft against a direct DFT of the same points.
set -euo pipefail
source "$(dirname "$0")/common.sh"
bench_setup

BUILD_DIR=$(cd "$(dirname "$CLI")/../.." && pwd)
SPECTRAL_BENCH=${SPECTRAL_BENCH:-$BUILD_DIR/src/spectral/spectral_bench}
if [ ! -x "$SPECTRAL_BENCH" ]; then
  echo "bench: building spectral_bench" >&2
  cmake --build "$BUILD_DIR" --target spectral_bench >&2
fi

in=$(bench_wave 10)
ours=$BENCH_WORK/spectrogram.pgm
theirs=$BENCH_WORK/spectrogram.png

"$SPECTRAL_BENCH" "$in" >"$BENCH_WORK/spectral.txt"
value() { awk -v name="$1" '$1 == name { print $2 }' "$BENCH_WORK/spectral.txt"; }

fft=$(value fft1024)
dft=$(value dft1024)
bench_row "Fft 1024 points / direct DFT (us per call)" "$(awk -v s="$fft" 'BEGIN { printf "%.1f", s * 1e6 }')" \
  "$(awk -v s="$dft" 'BEGIN { printf "%.0f", s * 1e6 }')"
awk -v f="$fft" -v d="$dft" 'BEGIN { printf "bench: one 1024-point Fft is %.0f times faster than the direct DFT\n", d / f }' >&2

for accuracy in 0 1 2; do
  width=$((640 >> accuracy))
  bands=$(((512 >> accuracy) / 2)) # per channel of a stereo take
  t=$(bench_time "$ours" "$CLI" spectrogram "$in" "$ours" --accuracy "$accuracy")
  p=$(bench_time "$theirs" sox "$in" -n spectrogram -r -x "$width" -y $((bands + 1)) -o "$theirs")
  bench_row "spectrogram accuracy $accuracy, ${width}x$((2 * bands)) / sox" "$t" "$p"
  bench_row "  computation alone (no load) / sox" "$(value "spectrogram$accuracy")" "$p"
done
rm -f "$ours" "$theirs"

bench_done
