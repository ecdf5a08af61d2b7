#!/usr/bin/env bash
# Pictures of the effect dialogs, the spectral windows (spectrogram,
# spectrum, analyzer), the playlist window with its segment dialog and the
# sample window's waveform (clicks in View All, a recording in progress) and
# its level meters while recording and monitoring, taken by their picture
# programs under a virtual X server, into docs/screenshots/: all in the
# default look with a light desktop theme, and a few again with a dark theme
# (dark-*.png) and in the classic look (classic-*.png).
# Usage: scripts/screenshots-windows.sh [build directory]   (default build)
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build}
programs=(ui/spectral/spectral_ui_screens ui/playlist/playlist_ui_screens app/app_screens)
for program in "${programs[@]}" ui/effects/effects_ui_screenshots; do
  cmake --build "$build" --target "$(basename "$program")" >/dev/null
done
out=$(realpath docs/screenshots)
mkdir -p "$out"
# The pictures shown again in the dark theme and the classic look.
again=(spectrum-analyzer spectrogram-stereo playlist-window dialog-effect-equalizer dialog-effect-echo
  frame-start-page frame-opened-take dialog-recovery dialog-effect-plugins)
# The pictures taken again at scale 2, light and dark (scale2-*.png, dark-scale2-*.png).
scaled=(frame-start-page frame-opened-take dialog-recovery dialog-effect-echo dialog-effect-plugins)

work=$(mktemp -d)
export XDG_RUNTIME_DIR=$work/run TMPDIR=$work QT_QPA_PLATFORM=xcb
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# start_screen SIZE: a virtual X server of that size on a free display, as DISPLAY.
servers=()
cleanup() {
  [ ${#servers[@]} -gt 0 ] && kill "${servers[@]}" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
start_screen() {
  local display=80
  while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
  export DISPLAY=:$display
  Xvfb "$DISPLAY" -screen 0 "$1x24" -nolisten tcp >/dev/null 2>&1 &
  servers+=($!)
  until xdpyinfo >/dev/null 2>&1; do sleep 0.1; done
}
start_screen 1024x768

# pictures LOOK DIRECTORY: every picture program in one look (light, dark or classic).
pictures() {
  local look=$1 dir=$2
  mkdir -p "$dir" "$work/config-$look"
  (
    export XDG_CONFIG_HOME=$work/config-$look TAMSORA_LOOK=$look
    if [ "$look" = dark ]; then
      # A dark desktop theme, as the KDE platform theme reads it.
      scripts/dark-theme.sh "$XDG_CONFIG_HOME"
      export QT_QPA_PLATFORMTHEME=kde KDE_SESSION_VERSION=5
    fi
    for program in "${programs[@]}"; do
      takes=$work/takes-$look-$(basename "$program")
      mkdir -p "$takes"
      "$(realpath "$build/tests/$program")" "$takes" "$dir"
    done
    "$(realpath "$build/tests/ui/effects/effects_ui_screenshots")" "$dir"
  )
}

pictures light "$out"
for look in dark classic; do
  pictures "$look" "$work/$look"
  for name in "${again[@]}"; do cp "$work/$look/$name.png" "$out/$look-$name.png"; done
done
# Twice the screen at scale 2: the same logical size.
start_screen 2048x1536
for look in light dark; do
  (
    export QT_SCALE_FACTOR=2
    pictures "$look" "$work/scale2-$look"
  )
  prefix=scale2-
  [ "$look" = dark ] && prefix=dark-scale2-
  for name in "${scaled[@]}"; do cp "$work/scale2-$look/$name.png" "$out/$prefix$name.png"; done
done
ls "$out"/dialog-effect-*.png "$out"/spectrogram-*.png "$out"/spectrum-*.png "$out"/playlist-*.png "$out"/dark-*.png \
  "$out"/classic-*.png "$out"/sample-recording-with-meters.png "$out"/sample-monitor-input.png \
  "$out"/sample-clicks-view-all.png "$out"/sample-recording.png
