#!/usr/bin/env bash
# Writes a dark colour scheme into the KDE settings file of a config
# directory, as a desktop with a dark theme has it; Qt programs read it with
# QT_QPA_PLATFORMTHEME=kde and KDE_SESSION_VERSION=5.
# Usage: scripts/dark-theme.sh CONFIG-DIRECTORY
set -euo pipefail
mkdir -p "$1"
cat >"$1/kdeglobals" <<'SCHEME'
[General]
ColorScheme=Dark

[Colors:Button]
BackgroundNormal=49,54,59
ForegroundNormal=239,240,241
ForegroundInactive=161,169,177

[Colors:View]
BackgroundNormal=35,38,41
BackgroundAlternate=49,54,59
ForegroundNormal=239,240,241
ForegroundInactive=161,169,177
ForegroundLink=41,128,185

[Colors:Window]
BackgroundNormal=49,54,59
ForegroundNormal=239,240,241
ForegroundInactive=161,169,177

[Colors:Selection]
BackgroundNormal=61,174,233
ForegroundNormal=252,252,252

[Colors:Tooltip]
BackgroundNormal=49,54,59
ForegroundNormal=239,240,241
SCHEME
