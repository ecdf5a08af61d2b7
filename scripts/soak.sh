#!/usr/bin/env bash
# The long soak: 1000 random edits, effects and undos on a 1-hour take under
# AddressSanitizer and UndefinedBehaviorSanitizer (the test suite runs a short one).
# Usage: scripts/soak.sh [operations] [minutes]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh --sanitize >/dev/null
export TAMSORA_SOAK_OPERATIONS=${1:-1000} TAMSORA_SOAK_MINUTES=${2:-60}
export ASAN_OPTIONS=quarantine_size_mb=1:detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
/usr/bin/time -v build-sanitize/tests/soak/soak_tests 2>&1 | grep -E "soak:|OK|FAILED|Failure|Maximum resident|Elapsed"
