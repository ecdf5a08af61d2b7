#!/usr/bin/env bash
# Runs the desktop program under a virtual X server and captures the frame,
# every menu opened and each dialog into docs/screenshots/: in the default
# look with a light desktop theme, and a few of them again with a dark theme
# (dark-*.png) and in the classic look (classic-*.png).
# Usage: scripts/screenshots.sh [program]   (default build/src/app/tamsora)
set -euo pipefail
cd "$(dirname "$0")/.."

program=${1:-build/src/app/tamsora}
[ -x "$program" ] || { echo "no program at $program (build it first: scripts/build.sh)" >&2; exit 1; }
out=docs/screenshots
mkdir -p "$out"

# One run per look: LOOK light (all pictures, into docs/screenshots), dark
# or classic (into a folder of its own, OUT).
if [ -z "${LOOK:-}" ]; then
  again=(frame-two-takes menu-2-e dialog-preferences sample-stereo-mark sample-after-echo)
  LOOK=light "$0" "$program"
  for look in dark classic; do
    pictures=$(mktemp -d)
    LOOK=$look OUT=$pictures "$0" "$program"
    for name in "${again[@]}"; do cp "$pictures/$name.png" "$out/$look-$name.png"; done
    rm -rf "$pictures"
  done
  exit 0
fi
out=${OUT:-$out}

work=$(mktemp -d)
export XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run TMPDIR=$work
mkdir -p "$XDG_CONFIG_HOME/tamsora" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
case $LOOK in
  dark)
    scripts/dark-theme.sh "$XDG_CONFIG_HOME"
    export QT_QPA_PLATFORMTHEME=kde KDE_SESSION_VERSION=5 ;;
  classic) printf '[TAMSO]\nClassicLook=1\n' >"$XDG_CONFIG_HOME/tamsora/tamso.ini" ;;
esac

# A free display number.
display=70
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
export DISPLAY=:$display
Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
app_pid=
cleanup() {
  [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
until xdpyinfo >/dev/null 2>&1; do sleep 0.1; done

# The program starts in a folder of its own with two short takes, which the
# file dialog then shows.
program=$(realpath "$program")
mkdir -p "$work/Sounds"
if command -v sox >/dev/null; then
  sox -n -r 22050 -c 2 -b 16 "$work/Sounds/Tone A.wav" synth 1 sine 440 2>/dev/null
  sox -n -r 11025 -c 1 -b 8 "$work/Sounds/Sweep.wav" synth 2 sine 200-2000 2>/dev/null
fi
(cd "$work/Sounds" && exec "$program" >"$work/program.log" 2>&1) &
app_pid=$!
frame=
for _ in $(seq 100); do
  frame=$(xdotool search --onlyvisible --name 'Tamsora$' 2>/dev/null | head -1) && [ -n "$frame" ] && break
  sleep 0.1
done
[ -n "$frame" ] || { echo "the program did not show its frame" >&2; cat "$work/program.log" >&2; exit 1; }
xdotool windowmove "$frame" 0 0
xdotool windowfocus "$frame"
sleep 0.5

# The frame's area of the screen (dialogs open above it).
eval "$(xdotool getwindowgeometry --shell "$frame")"
crop=${WIDTH}x${HEIGHT}+0+0
# shot name: that area.
shot() {
  sleep 0.4
  import -window root -crop "$crop" +repage "$out/$1.png"
}
# dialog name: as shot, with the caption bar that a window manager would
# draw above the focused dialog (the bare X server draws none).
dialog() {
  sleep 0.4
  local title X Y WIDTH HEIGHT WINDOW SCREEN
  title=$(xdotool getwindowfocus getwindowname)
  eval "$(xdotool getwindowfocus getwindowgeometry --shell)"
  import -window root -crop "$crop" +repage "$out/$1.png"
  convert "$out/$1.png" -fill '#000080' -draw "rectangle $((X - 1)),$((Y - 20)) $((X + WIDTH)),$((Y - 1))" \
    -fill white -font DejaVu-Sans-Bold -pointsize 12 -annotate "+$((X + 6))+$((Y - 6))" "$title" "$out/$1.png"
}
keys() {
  xdotool windowfocus --sync "$frame" 2>/dev/null || true
  xdotool key --delay 120 "$@"
}
# Keys to the window that has the focus now (a dialog or a menu).
more() { xdotool key --delay 120 "$@"; }

shot frame-empty

keys ctrl+n
dialog dialog-new-recording
more Return
sleep 0.5
shot frame-with-take

keys ctrl+o
dialog dialog-open
xdotool type --delay 40 "Tone A.wav"
more Return
sleep 0.8
shot frame-two-takes
# The same file a second time is refused.
keys ctrl+o
sleep 0.5
xdotool type --delay 40 "Tone A.wav"
more Return
dialog message-same-file
more Return
sleep 0.3

index=1
for m in f e v s c p o w h; do
  keys alt+$m
  shot "menu-$index-$m"
  more Escape Escape
  index=$((index + 1))
done

keys alt+o Return
dialog dialog-device-settings
more Escape
keys alt+o Down Return
dialog dialog-preferences
more Escape
keys alt+o Down Down Return
dialog dialog-directories
more Escape
keys alt+o Down Down Down Return
dialog dialog-spectrogram-options
more Escape
keys alt+h Down Down Return
dialog dialog-about
more Return
# Sample windows, one at a time, tiled over the whole client: a mono and a
# stereo take with a mark dragged in them, zoom mode, and an hour in View All.
if command -v sox >/dev/null; then
  sox -n -r 22050 -c 1 -b 16 "$work/Sounds/Voice.wav" synth 6 sine 180-900 tremolo 3 80 fade 0.3 6 1 2>/dev/null
  sox -n -r 44100 -c 2 -b 16 "$work/Sounds/Stereo.wav" synth 8 sine 220 sine 330 tremolo 1.5 90 fade 0.5 8 2 2>/dev/null
  sox -n -r 22050 -c 1 -b 16 "$work/Sounds/Hour.wav" synth 3600 sine 100 tremolo 0.005 95 2>/dev/null
fi
close_all() { keys alt+w Down Down Return; sleep 0.5; }
# open name: File Open of a file in the program's folder, the window tiled.
open_take() {
  keys ctrl+o
  sleep 0.5
  xdotool type --delay 40 "$1"
  more Return
  sleep 1
  keys alt+w Down Return
  sleep "${2:-1}"
}
# drag x1 x2 y: the left button from x1 to x2 in screen pixels.
drag() {
  xdotool mousemove "$1" "$3" mousedown 1
  for x in $(seq "$1" 25 "$2"); do xdotool mousemove "$x" "$3"; sleep 0.02; done
  xdotool mousemove "$2" "$3" mouseup 1
  sleep 0.3
}
close_all
open_take Voice.wav
drag 220 520 220
shot sample-mono-mark
close_all
open_take Stereo.wav
drag 300 600 180
shot sample-stereo-mark
keys shift+z
drag 250 450 180
shot sample-zoom
close_all
open_take Hour.wav 3
keys shift+a
sleep 4
shot sample-hour-view-all
close_all
# A marked stretch before and after Effects > Echo with the dialog's starting values.
open_take Voice.wav
drag 220 520 220
shot sample-before-echo
keys alt+c e
sleep 1
more Return
sleep 2
shot sample-after-echo
# The changed take is closed without saving.
keys alt+w Down Down Return
sleep 0.5
more n
sleep 0.5

keys F1
sleep 0.5
import -window root -crop 1024x768+0+0 +repage "$out/help-index.png"

echo "screenshots in $out:"
ls "$out"
