#!/usr/bin/env bash
# Runs a command on a private virtual X server of the given screen size, as
# an X program (the xcb platform), and ends the server afterwards. Listing a
# test program's tests (ctest runs the clipboard tests through this script)
# needs no display and runs the command directly.
# Usage: scripts/with-xvfb.sh WIDTHxHEIGHT command [arguments...]
set -euo pipefail
size=$1
shift
for arg in "$@"; do
  [ "$arg" = "--gtest_list_tests" ] && exec "$@"
done
command -v Xvfb >/dev/null || { echo "needs Xvfb (scripts/setup.sh installs it)" >&2; exit 1; }
work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
# The server picks a free display and names it on the pipe once it is ready.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
read -r display <"$work/display" || { echo "Xvfb did not start" >&2; exit 1; }
status=0
DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$@" || status=$?
exit "$status"
