#!/usr/bin/env bash
# The clipboard tests against a real peer: a private virtual X server, the
# desktop suite on it (xcb), xclip reading and offering wave data.
# Usage: scripts/clipboard-peer.sh [build dir]   (default build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
tests=$build/tests/app/app_tests
[ -x "$tests" ] || { echo "no test program at $tests (build it first)" >&2; exit 1; }
command -v Xvfb >/dev/null && command -v xclip >/dev/null || { echo "needs Xvfb and xclip" >&2; exit 1; }

display=80
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true' EXIT
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
DISPLAY=:$display QT_QPA_PLATFORM=xcb "$tests" --gtest_filter='ClipboardPeerTest.*'
