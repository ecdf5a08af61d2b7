#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build and test Tamsora.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev googletest
  clang libclang-rt-14-dev
  sox libsox-fmt-all opus-tools parallel
  flac vorbis-tools mpg123 id3v2 sndfile-programs
  libsndfile1-dev libsoxr-dev
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev
  xvfb xauth xdotool xclip imagemagick x11-utils
  portaudio19-dev pulseaudio pulseaudio-utils libasound2-plugins
  liblilv-dev lv2-dev lilv-utils ladspa-sdk swh-plugins swh-lv2 caps x42-plugins
  libebur128-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get -o DPkg::Lock::Timeout=600 update -q
  $sudo apt-get -o DPkg::Lock::Timeout=600 install -y -q --no-install-recommends "${missing[@]}"
fi
