#!/usr/bin/env bash
# Runs a command on a private virtual X server with Qt's xcb platform: the
# tests that need a real X display (the clipboard shared with xclip) run
# through it, each on a server of its own. Listing a test program's tests
# needs no display and runs the command directly.
# Usage: scripts/with-xvfb.sh COMMAND [ARGUMENTS]
set -euo pipefail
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
# Xvfb picks a free display itself and names it on the pipe once it is ready.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
read -r display <"$work/display" || { echo "Xvfb did not start" >&2; exit 1; }
status=0
DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$@" || status=$?
exit "$status"
