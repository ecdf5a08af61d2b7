#!/usr/bin/env bash
# Helpers shared by the benchmarks: tools, test files, timing, peak memory and
# the result tables. Sourced by bench/run.sh and by every bench/<name>.sh;
# a benchmark script run on its own sets up and reports by itself.
#
# Environment: TAMSORA_CLI (default build/src/cli/tamsora-cli), BENCH_REPEAT
# (runs per command, the fastest counts; default 3), BENCH_TMPDIR (where the
# test files go; default $TMPDIR or /tmp).

BENCH_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
REPO_DIR=$(cd "$BENCH_DIR/.." && pwd)
CLI=${TAMSORA_CLI:-$REPO_DIR/build/src/cli/tamsora-cli}
BENCH_REPEAT=${BENCH_REPEAT:-3}
BENCH_OWNER=0

bench_install() {
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -q \
    --no-install-recommends "$@" >&2
}

# Tools, the binary and a private work directory, once per run: scripts
# called from bench/run.sh inherit the work directory and its test files.
bench_setup() {
  [ -x /usr/bin/sox ] || bench_install sox
  [ -x /usr/bin/time ] || bench_install time
  if [ ! -x "$CLI" ]; then
    echo "bench: building tamsora-cli" >&2
    "$REPO_DIR/scripts/build.sh" >&2
  fi
  if [ -n "${BENCH_WORK:-}" ] && [ -d "$BENCH_WORK" ]; then
    return
  fi
  BENCH_WORK=$(mktemp -d "${BENCH_TMPDIR:-${TMPDIR:-/tmp}}/tamsora-bench-XXXXXX")
  BENCH_OWNER=1
  trap 'rm -rf "$BENCH_WORK"' EXIT
  mkdir -p "$BENCH_WORK/tmp" "$BENCH_WORK/config"
  : >"$BENCH_WORK/times"
  : >"$BENCH_WORK/memory"
  : >"$BENCH_WORK/notes"
  # Temporary takes on the same filesystem as the test files; no user settings.
  export BENCH_WORK TMPDIR=$BENCH_WORK/tmp XDG_CONFIG_HOME=$BENCH_WORK/config
}

# The path of a 44.1 kHz 16-bit stereo test file of the given minutes
# (440 Hz left, 660 Hz right), made once per run and read into the page cache.
bench_wave() {
  local minutes=$1 file="$BENCH_WORK/sine-$1min.wav"
  if [ ! -f "$file" ]; then
    echo "bench: making a $minutes-minute test file" >&2
    if ((minutes > 10 && minutes % 10 == 0)); then
      # Whole copies of the 10-minute file: much faster than synthesising.
      local piece
      piece=$(bench_wave 10)
      sox $(for ((i = 0; i < minutes / 10; i++)); do echo "$piece"; done) "$file"
    else
      sox -n -r 44100 -b 16 -c 2 "$file" synth $((minutes * 60)) sine 440 sine 660
    fi
    # Written out before any timing, so that its writeback slows no run.
    sync
  fi
  cat "$file" >/dev/null
  echo "$file"
}

# bench_time OUT COMMAND...: wall seconds of the fastest of BENCH_REPEAT runs
# of COMMAND, removing OUT before each run; "failed" (and the command's
# messages on stderr) when a run fails. The last run's OUT is kept.
bench_time() {
  local out=$1 best="" start end i
  shift
  for ((i = 0; i < BENCH_REPEAT; i++)); do
    rm -f "$out"
    start=$(date +%s.%N)
    if ! "$@" >/dev/null 2>"$BENCH_WORK/log"; then
      echo "bench: failed: $*" >&2
      tail -n 5 "$BENCH_WORK/log" >&2
      echo failed
      return
    fi
    end=$(date +%s.%N)
    best=$(awk -v s="$start" -v e="$end" -v b="$best" 'BEGIN { t = e - s; if (b == "" || t < b) b = t; printf "%.3f", b }')
  done
  echo "$best"
}

# bench_pair OURS_OUT PEER_OUT COMMAND... -- PEER_COMMAND...: "ours peer",
# each the fastest of BENCH_REPEAT runs, taken in turn (Tamsora, the peer,
# Tamsora, ...) so that a machine whose speed drifts slows both alike;
# "failed" for a side whose run failed.
bench_pair() {
  local ours_out=$1 peer_out=$2 t="" p="" i
  shift 2
  local -a tamsora=()
  while (($#)) && [ "$1" != -- ]; do
    tamsora+=("$1")
    shift
  done
  shift
  for ((i = 0; i < BENCH_REPEAT; i++)); do
    t=$(bench_faster "$t" "$(BENCH_REPEAT=1 bench_time "$ours_out" "${tamsora[@]}")")
    p=$(bench_faster "$p" "$(BENCH_REPEAT=1 bench_time "$peer_out" "$@")")
  done
  echo "$t $p"
}

# bench_faster A B: the smaller time; "failed" once either is (A empty: B).
bench_faster() {
  if [ "$1" = failed ] || [ "$2" = failed ]; then
    echo failed
  elif [ -z "$1" ]; then
    echo "$2"
  else
    awk -v a="$1" -v b="$2" 'BEGIN { print (b + 0 < a + 0) ? b : a }'
  fi
}

# bench_peak_kb COMMAND...: the command's maximum resident set size in KB.
bench_peak_kb() {
  if ! /usr/bin/time -v -o "$BENCH_WORK/rusage" "$@" >/dev/null 2>"$BENCH_WORK/log"; then
    echo "bench: failed: $*" >&2
    tail -n 5 "$BENCH_WORK/log" >&2
    echo failed
    return
  fi
  awk -F': *' '/Maximum resident set size/ { print $2 }' "$BENCH_WORK/rusage"
}

# Warns when two sound files differ in length by more than the given frames.
bench_check_length() {
  local label=$1 ours=$2 theirs=$3 slack=$4 a b
  [ -f "$ours" ] && [ -f "$theirs" ] || return 0
  a=$(soxi -s "$ours" 2>/dev/null || echo 0)
  b=$(soxi -s "$theirs" 2>/dev/null || echo 0)
  if [ $((a > b ? a - b : b - a)) -gt "$slack" ]; then
    echo "bench: warning: $label: tamsora wrote $a frames, the peer $b" >&2
  fi
}

# bench_row OPERATION TAMSORA_S PEER_S: one line of the timing table.
bench_row() {
  printf '%s\t%s\t%s\n' "$1" "$2" "$3" >>"$BENCH_WORK/times"
}

# bench_note TEXT: a line printed below the tables.
bench_note() {
  printf '%s\n' "$1" >>"$BENCH_WORK/notes"
}

# bench_memory_row OPERATION SHORT_LABEL SHORT_KB LONG_LABEL LONG_KB
bench_memory_row() {
  printf '%s\t%s\t%s\t%s\t%s\n' "$@" >>"$BENCH_WORK/memory"
}

bench_report() {
  echo
  awk -F'\t' '
    BEGIN { printf "%-44s %10s %10s %8s\n", "operation", "tamsora s", "peer s", "ratio" }
    {
      ratio = ($2 + 0 > 0 && $3 + 0 > 0) ? sprintf("%.2f", $2 / $3) : "-"
      printf "%-44s %10s %10s %8s\n", $1, $2, $3, ratio
    }' "$BENCH_WORK/times"
  if [ -s "$BENCH_WORK/notes" ]; then
    echo
    cat "$BENCH_WORK/notes"
  fi
  [ -s "$BENCH_WORK/memory" ] || return 0
  echo
  awk -F'\t' '
    BEGIN { printf "%-44s %18s %18s %10s\n", "peak memory (max RSS)", "short", "long", "long/short" }
    {
      growth = ($3 + 0 > 0 && $5 + 0 > 0) ? sprintf("%.2f", $5 / $3) : "-"
      printf "%-44s %18s %18s %10s\n", $1, $2 ": " $3 " KB", $4 ": " $5 " KB", growth
    }' "$BENCH_WORK/memory"
}

# Ends a benchmark script: reports when it runs on its own.
bench_done() {
  if [ "$BENCH_OWNER" = 1 ]; then bench_report; fi
}
