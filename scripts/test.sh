#!/usr/bin/env bash
# Sets up a fresh machine, builds Tamsora and runs every test, beside a
# private PulseAudio server with a null sink for the sound-device tests; the
# X clipboard tests each run on a private virtual X server (scripts/with-xvfb.sh).
# Usage: scripts/test.sh [--sanitize]
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/build.sh "$@"

dir=build
if [ "${1:-}" = "--sanitize" ]; then
  dir=build-sanitize
  # PortAudio's ALSA plug-ins keep start-up allocations; the suppressions
  # only match with full stack unwinding.
  export LSAN_OPTIONS="suppressions=$PWD/tests/audio/lsan.supp:fast_unwind_on_malloc=0"
fi
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
# Every prerequisite is installed now: a test that finds one missing fails.
export TAMSORA_TEST_COMMAND=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
scripts/pulse-null-sink.sh ctest --test-dir "$dir" --output-on-failure --parallel "$(nproc)"
