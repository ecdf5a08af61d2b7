#!/usr/bin/env bash
# The clipboard tests against a real peer, xclip, on a private virtual X
# server (the test command runs them through ctest the same way).
# Usage: scripts/clipboard-peer.sh [build dir]   (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
tests=$build/tests/app/app_peer_tests
[ -x "$tests" ] || { echo "no test program at $tests (build it first)" >&2; exit 1; }
exec scripts/with-xvfb.sh 1024x768 "$tests"
