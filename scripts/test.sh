#!/usr/bin/env bash
# Sets up a fresh machine, builds Tamsora and runs every test, beside a
# private PulseAudio server with a null sink for the sound-device tests; the
# X clipboard tests each run on a private virtual X server (scripts/with-xvfb.sh).
# Usage: scripts/test.sh [--sanitize|--clang|--tsan]
#   --sanitize  every test under AddressSanitizer and UndefinedBehaviorSanitizer
#   --clang     every test, built with Clang
#   --tsan      the suites that run threads (label "threads"), under ThreadSanitizer
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-}
dir=build
targets=()
select=()
case "$mode" in
  --sanitize)
    dir=build-sanitize
    # PortAudio's ALSA plug-ins keep start-up allocations; the suppressions
    # only match with full stack unwinding.
    export LSAN_OPTIONS="suppressions=$PWD/tests/audio/lsan.supp:fast_unwind_on_malloc=0"
    ;;
  --clang) dir=build-clang ;;
  --tsan)
    dir=build-tsan
    targets=(thread_tests)
    select=(-L threads)
    # handle_segv=0: the modules and plug-ins that crash on purpose die of
    # their signal, as they do without the sanitizer.
    export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:handle_segv=0:suppressions=$PWD/tests/tsan.supp"
    ;;
  "") ;;
  *) echo "usage: scripts/test.sh [--sanitize|--clang|--tsan]" >&2; exit 2 ;;
esac

scripts/setup.sh
scripts/build.sh ${mode:+"$mode"} "${targets[@]}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
# Every prerequisite is installed now: a test that finds one missing fails.
export TAMSORA_TEST_COMMAND=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
scripts/pulse-null-sink.sh ctest --test-dir "$dir" "${select[@]}" --output-on-failure --parallel "$(nproc)"
