#!/usr/bin/env bash
# Builds Tamsora and starts it; arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh
scripts/build.sh >/dev/null
exec build/src/app/tamsora "$@"
