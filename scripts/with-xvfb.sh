#!/usr/bin/env bash
# Runs a command on a private virtual X server of the given screen size, as
# an X program (the xcb platform), and ends the server afterwards.
# Usage: scripts/with-xvfb.sh WIDTHxHEIGHT command [arguments...]
set -euo pipefail
size=$1
shift
command -v Xvfb >/dev/null || { echo "needs Xvfb (scripts/setup.sh installs it)" >&2; exit 1; }
work=$(mktemp -d)
# The server picks a free display and tells its number.
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
DISPLAY=:$(head -1 "$work/display") QT_QPA_PLATFORM=xcb "$@"
