#!/usr/bin/env bash
# Sound files of other types against sox on a 10-minute 44.1 kHz 16-bit
# stereo file: `info` from the header against soxi (on the FLAC file and on
# a sparse 3.9 GB 24-bit WAVE file), `info --loudness` (every sample
# decoded and measured) against sox decoding the file, opening a FLAC file
# (decoded into a temporary take, as the program does; `edit none` also
# saves it as WAVE), exporting to FLAC and to MP3, and the high-quality rate
# conversion.
set -euo pipefail
source "$(dirname "$0")/common.sh"
bench_setup

in=$(bench_wave 10)
flac=$BENCH_WORK/sine-10min.flac
[ -f "$flac" ] || sox "$in" "$flac"
cat "$flac" >/dev/null
ours=$BENCH_WORK/tamsora
theirs=$BENCH_WORK/peer

# A header is read in milliseconds: 50 runs in a row each, so that the
# timer's and the machine's noise do not decide the ratio.
times50() {
  local i
  for ((i = 0; i < 50; i++)); do "$@" >/dev/null || return 1; done
}
read -r t p <<<"$(bench_pair "$BENCH_WORK/none" "$BENCH_WORK/none" times50 "$CLI" info "$flac" -- times50 soxi "$flac")"
bench_row "info 10-min FLAC x50 / soxi x50" "$t" "$p"
read -r t p <<<"$(bench_pair "$BENCH_WORK/none" "$BENCH_WORK/none" "$CLI" info --loudness "$flac" -- sox "$flac" -n)"
bench_row "info --loudness 10-min FLAC / sox decode" "$t" "$p"

# A 24-bit stereo WAVE header (which libsndfile reads) before 3.9 GB of holes.
le() { local i; for ((i = 0; i < $2; i++)); do printf '\\x%02x' $((($1 >> (8 * i)) & 255)); done; }
big=$BENCH_WORK/sparse-3.9GB.wav
data=3900000000
printf '%b' "RIFF$(le $((data + 36)) 4)WAVEfmt $(le 16 4)$(le 1 2)$(le 2 2)$(le 44100 4)$(le 264600 4)$(le 6 2)$(le 24 2)data$(le $data 4)" >"$big"
truncate -s $((data + 44)) "$big"
read -r t p <<<"$(bench_pair "$BENCH_WORK/none" "$BENCH_WORK/none" times50 "$CLI" info "$big" -- times50 soxi "$big")"
bench_row "info sparse 3.9 GB 24-bit WAVE x50 / soxi x50" "$t" "$p"
rm -f "$big"

p=$(bench_time "$theirs.wav" sox "$flac" "$theirs.wav")
t=$(bench_time "$ours.wav" "$CLI" edit "$flac" "$ours.wav" none)
bench_check_length "FLAC to WAVE" "$ours.wav" "$theirs.wav" 0
bench_row "FLAC to WAVE (edit none) / sox" "$t" "$p"

t=$(bench_time "$ours.flac" "$CLI" export "$in" "$ours.flac" --rate 44100 --bits 16 --channels 2)
p=$(bench_time "$theirs.flac" sox "$in" "$theirs.flac")
bench_check_length "export FLAC" "$ours.flac" "$theirs.flac" 0
bench_row "export to FLAC / sox" "$t" "$p"

t=$(bench_time "$ours.mp3" "$CLI" export "$in" "$ours.mp3" --rate 44100 --bits 16 --channels 2)
p=$(bench_time "$theirs.mp3" sox "$in" "$theirs.mp3")
bench_check_length "export MP3" "$ours.mp3" "$theirs.mp3" 4096
bench_row "export to MP3 / sox" "$t" "$p"

t=$(bench_time "$ours.wav" "$CLI" export "$in" "$ours.wav" --rate 48000 --bits 16 --channels 2 --quality high)
p=$(bench_time "$theirs.wav" sox "$in" -r 48000 "$theirs.wav")
bench_check_length "export 48000 Hz" "$ours.wav" "$theirs.wav" 64
bench_row "export 48000 Hz --quality high / sox rate" "$t" "$p"
rm -f "$ours".* "$theirs".*

bench_done
