#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, ASan, UBSan) in build-fuzz/, makes a
# seed corpus of small valid files and runs every target for a set time.
# Usage: scripts/fuzz.sh [--parallel] [--keep-going] [seconds per target, default 60] [target ...]
# With --parallel the targets run at the same time; with --keep-going a
# target goes on after a failing input (libFuzzer's fork mode) and the table
# counts the failures. Inputs that crash, hang, leak or trip a sanitizer are
# kept in build-fuzz/fuzz-artifacts/; the grown corpus is thrown away with
# the temporary directory unless FUZZ_KEEP=1.
set -euo pipefail
cd "$(dirname "$0")/.."

parallel=0
keep_going=0
while [ $# -gt 0 ]; do
  case $1 in
    --parallel) parallel=1 ;;
    --keep-going) keep_going=1 ;;
    *) break ;;
  esac
  shift
done
seconds=${1:-60}
shift || true
all_targets=(fuzz_wave_header fuzz_take_load fuzz_sound_import fuzz_playlist fuzz_profile fuzz_reverb_algorithm
  fuzz_equalizer_file fuzz_noise_profile)
all_targets+=(fuzz_take_state fuzz_plugin_list fuzz_plugin_cache fuzz_host_wire fuzz_script)
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all_targets[@]}")

build=build-fuzz
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DTAMSORA_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target "${all_targets[@]}" fuzz_make_playlists fuzz_make_seeds

work=$(mktemp -d "${TMPDIR:-/tmp}/tamsora-fuzz-run-XXXXXX")
# The targets' own files go to memory where there is /dev/shm (the profile
# writer syncs every file it saves), into a directory of this run: a target
# that stops on a failing input leaves its files behind.
shm=${TMPDIR:-/tmp}
[ -d /dev/shm ] && [ -w /dev/shm ] && shm=/dev/shm
fuzz_tmp=$(mktemp -d "$shm/tamsora-fuzz-files-XXXXXX")
if [ "${FUZZ_KEEP:-0}" = 1 ]; then
  echo "corpora kept in $work"
  trap 'rm -rf "$fuzz_tmp"' EXIT
else
  trap 'rm -rf "$fuzz_tmp" "$work"' EXIT
fi
artifacts=$build/fuzz-artifacts
mkdir -p "$artifacts"

# ---- seeds ----
seeds=$work/seeds
mkdir -p "$seeds"/{wave,sound,playlist,profile,reverb,equalizer,noise}

# Little-endian bytes of a number, for the hand-made files.
le16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $((($1 >> 8) & 255)))"; }
le32() { le16 $(($1 & 65535)); le16 $((($1 >> 16) & 65535)); }
# fmt body: tag channels rate bits
fmt_body() {
  local align=$(($2 * (($4 + 7) / 8)))
  le16 "$1"; le16 "$2"; le32 "$3"; le32 $(($3 * align)); le16 $align; le16 "$4"
}
# n bytes of sound data (a fixed pattern, so that the seeds are the same every run)
data_bytes() {
  local text
  text=$(printf 'Tamsora sound %.0s' $(seq 0 $(($1 / 14))))
  printf '%s' "${text:0:$1}"
}

w=$seeds/wave
sox -q -n -r 8000 -b 8 -c 1 "$w/mono8.wav" synth 0.005 sine 440
sox -q -n -r 11025 -b 8 -c 2 "$w/stereo8.wav" synth 0.004 sine 440
sox -q -n -r 22050 -b 16 -c 1 "$w/mono16.wav" synth 0.004 sine 440
sox -q -n -r 44100 -b 16 -c 2 "$w/stereo16.wav" synth 0.004 sine 440
sox -q -n -r 8000 -b 8 -c 1 "$w/odd8.wav" synth 33s sine 440            # odd data length, pad byte
sox -q -n -r 48000 -b 24 -c 2 "$w/stereo24.wav" synth 0.002 sine 440   # extensible, refused by a take
{ # canonical 44-byte header, mono 16 bits, 8 frames
  printf RIFF; le32 52; printf 'WAVEfmt '; le32 16; fmt_body 1 1 44100 16
  printf data; le32 16; data_bytes 16
} >"$w/canonical.wav"
{ # a LIST chunk and an odd-sized chunk before the data
  printf RIFF; le32 $((4 + 24 + 26 + 10 + 8 + 32)); printf 'WAVEfmt '; le32 16; fmt_body 1 2 22050 16
  printf LIST; le32 18; printf INFOINAM; le32 6; printf 'tamso\0'
  printf 'junk'; le32 1; printf 'x\0'
  printf data; le32 32; data_bytes 32
} >"$w/list.wav"
{ # extensible format, PCM sub-format, 16-bit stereo
  printf RIFF; le32 $((4 + 48 + 8 + 16)); printf 'WAVEfmt '; le32 40; fmt_body 65534 2 44100 16
  le16 22; le16 16; le32 3
  printf '\x01\x00\x00\x00\x00\x00\x10\x00\x80\x00\x00\xaa\x00\x38\x9b\x71'
  printf data; le32 16; data_bytes 16
} >"$w/extensible.wav"
{ # the data chunk claims more than the file holds
  printf RIFF; le32 1036; printf 'WAVEfmt '; le32 16; fmt_body 1 1 8000 8
  printf data; le32 1000; data_bytes 20
} >"$w/truncated.wav"

# Short files of every type libsndfile reads, and a cut-short FLAC and MP3.
s=$seeds/sound
cp "$w"/*.wav "$s/"
sox -q -n -r 8000 -b 16 -c 1 "$s/mono16.flac" synth 0.01 sine 440
sox -q -n -r 48000 -b 24 -c 2 "$s/stereo24.flac" synth 0.004 sine 440
sox -q -n -r 8000 -c 1 "$s/mono.ogg" synth 0.02 sine 440
sox -q -n -r 8000 -c 1 "$s/mono.mp3" synth 0.02 sine 440
sox -q -n -r 8000 -b 8 -c 1 "$s/mono8.aiff" synth 0.005 sine 440
sox -q -n -r 8000 -b 16 -c 2 "$s/stereo16.w64" synth 0.004 sine 440
sox -q -n -r 8000 -b 16 -c 1 "$s/mono16.caf" synth 0.005 sine 440
sox -q -n -r 8000 -e floating-point -b 32 -c 1 "$s/float.wav" synth 0.004 sine 440
sox -q -n -r 8000 -b 16 -c 6 "$s/six.wav" synth 0.002 sine 100 sine 200 sine 300 sine 400 sine 500 sine 600
sox -q -n -r 48000 -b 16 -c 1 -t wav - synth 0.02 sine 440 | opusenc --quiet - "$s/mono.opus"
head -c 300 "$s/mono16.flac" >"$s/cut.flac"
head -c 200 "$s/mono.mp3" >"$s/cut.mp3"

"$build/fuzz/fuzz_make_playlists" "$seeds/playlist"
# Take state files, plug-in lists and caches, host message streams.
"$build/fuzz/fuzz_make_seeds" "$seeds"

mkdir -p "$seeds/script"
cat >"$seeds/script/steps.txt" <<'EOF'
# a comment, then a blank line

edit delete --from 0.5 --to 1.25
edit paste-file "piece with blanks.wav" --channels 2
apply volume --percent 80 --then-undo
apply echo --delay 4410 --feedback 30 --channels 1
undo
redo
edit mix-clip "out\tpart.wav" --take-volume 0.5 --clip-volume 0.25
EOF
printf 'apply reverb\t--algorithm "Small room.rev" --level 0.3\r\nedit "" \nedit "unclosed\n' >"$seeds/script/odd.txt"

p=$seeds/profile
cat >"$p/tamso.ini" <<'EOF'
; settings
[TAMSO]
SamplingRate=44100
DefSoundDir=/home/user/sound
FramesPerSecond = 25
Undo=1

[Equalizer]
EQVolume0=-12
EQCenterFreq0=100
EQBandWidth0=1000
EOF
printf '\xef\xbb\xbf[TAMSO]\r\nStereo=1\r\nResolution=8\r\n\r\n[Other]\r\nkey=value = more\r\n' >"$p/bom-crlf.ini"
printf 'loose=line\n[ Tamsora ]\nVolume0=+5\nCenterFreq0=99999999999\n[unclosed\nk=v' >"$p/odd.ini"

for rev in resources/reverb/*.rev; do
  [ -e "$rev" ] && cp "$rev" "$seeds/reverb/"
done
cat >"$seeds/reverb/small.rev" <<'EOF'
[REV_Algorithm]
Name=Small room
CombFilters=2
AllPassFilters=1
Darkness=4
PreDelay=0.002
CF1_Cycle=0.030
CF1_Times=RVT
CF2_Cycle=0.037
CF2_Times=0.8
APF1_Cycle=0.005
APF1_Time=1e-1
EOF

e=$seeds/equalizer
{
  echo "[Tamsora]"
  for i in 0 1 2 3 4 5; do
    echo "Volume$i=$((i * 12 - 30))"
    echo "CenterFreq$i=$((100 * (i + 1) * (i + 1)))"
    echo "BandWidth$i=$((300 + i * 500))"
  done
} >"$e/bands.EQ"
printf '[Tamsora]\r\nVolume0=-30\r\nCenterFreq0=20000\r\nBandWidth0=3000\r\nVolume5=30\r\n' >"$e/edges.EQ"

n=$seeds/noise
{
  printf 'Tamsora noise profile 1\nrate 44100\nsize 256\nchannels 2\n'
  for c in 0 1; do
    printf '%s' "$c"
    for b in $(seq 0 128); do printf ' %s' "$((b * 1000 + c))e3"; done
    printf '\n'
  done
} >"$n/two.txt"

# ---- runs ----
seed_dir() {
  case $1 in
    fuzz_wave_header | fuzz_take_load) echo wave ;;
    fuzz_sound_import) echo sound ;;
    fuzz_playlist) echo playlist ;;
    fuzz_profile) echo profile ;;
    fuzz_reverb_algorithm) echo reverb ;;
    fuzz_equalizer_file) echo equalizer ;;
    fuzz_noise_profile) echo noise ;;
    fuzz_take_state) echo state ;;
    fuzz_plugin_list) echo plugins ;;
    fuzz_plugin_cache) echo cache ;;
    fuzz_host_wire) echo wire ;;
    fuzz_script) echo script ;;
  esac
}
max_len() {
  case $1 in
    fuzz_playlist) echo 1024 ;;
    fuzz_equalizer_file) echo 2048 ;;
    fuzz_sound_import) echo 8192 ;;
    *) echo 4096 ;;
  esac
}

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/fuzz/lsan.supp
run_target() {
  local t=$1 corpus=$work/corpus/$1
  mkdir -p "$corpus"
  local options=()
  [ -f "fuzz/${t#fuzz_}.dict" ] && options+=(-dict="fuzz/${t#fuzz_}.dict")
  [ $keep_going = 1 ] && options+=(-fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
  TMPDIR=$fuzz_tmp "$build/fuzz/$t" -max_total_time="$seconds" -max_len="$(max_len "$t")" -timeout=10 -rss_limit_mb=2048 \
    "${options[@]}" -print_final_stats=1 -artifact_prefix="$artifacts/$t-" "$corpus" "$seeds/$(seed_dir "$t")" \
    >"$work/$t.log" 2>&1
}

failed=0
declare -A status
if [ $parallel = 1 ]; then
  declare -A pids
  for t in "${targets[@]}"; do
    run_target "$t" &
    pids[$t]=$!
  done
  for t in "${targets[@]}"; do
    if wait "${pids[$t]}"; then status[$t]=ok; else status[$t]="exit $?"; fi
  done
else
  for t in "${targets[@]}"; do
    echo "running $t for $seconds s" >&2
    if run_target "$t"; then status[$t]=ok; else status[$t]="exit $?"; fi
  done
fi

# libFuzzer ends with "Done <runs> runs in <seconds> second(s)" and, with
# -print_final_stats, "stat::number_of_executed_units: <runs>"; in fork mode
# its last status line reads "#<runs>: ... exec/s <rate> oom/timeout/crash:
# <o>/<t>/<c> time: <seconds>s ...".
printf '%-24s %12s %9s %10s %8s  %s\n' target executions seconds "exec/s" corpus result
for t in "${targets[@]}"; do
  log=$work/$t.log
  if [ $keep_going = 1 ]; then
    last=$(grep -E '^#[0-9]+: cov:' "$log" | tail -1 || true)
    runs=$(sed -n 's/^#\([0-9]*\):.*/\1/p' <<<"$last")
    secs=$(sed -n 's/.* time: \([0-9]*\)s.*/\1/p' <<<"$last")
    rate=$(sed -n 's/.* exec\/s \([0-9]*\) .*/\1/p' <<<"$last")
    failures=$(sed -n 's/.*oom\/timeout\/crash: \([0-9]*\)\/\([0-9]*\)\/\([0-9]*\).*/\1 \2 \3/p' <<<"$last")
    read -r ooms timeouts crashes <<<"${failures:-0 0 0}"
    if [ $((ooms + timeouts + crashes)) -gt 0 ]; then
      status[$t]="$ooms ooms, $timeouts timeouts, $crashes crashes"
    fi
  else
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    secs=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -1)
    rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  fi
  units=$(find "$work/corpus/$t" -type f | wc -l)
  result=${status[$t]}
  if [ "$result" != ok ]; then
    failed=1
    cp "$log" "$artifacts/$t.log"
    reports=$(grep -E '^==[0-9]+== ?ERROR|runtime error|ALARM' "$log" | sed 's/^==[0-9]*== *//' | sort | uniq -c |
      sed 's/^ *//' | paste -sd ';' - || true)
    result="FAILED ($result): ${reports:-see log}; log in $artifacts/$t.log"
  fi
  printf '%-24s %12s %9s %10s %8s  %s\n' "$t" "${runs:--}" "${secs:--}" "${rate:--}" "$units" "$result"
done
exit $failed
