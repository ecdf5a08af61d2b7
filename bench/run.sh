#!/usr/bin/env bash
# Runs every benchmark (bench/core.sh first, then any other bench/<name>.sh)
# in one run on shared test files and prints one table: the wall time of
# Tamsora, that of a peer (cp, sox) on the same file, and their ratio (above 1:
# Tamsora is slower). Times are informative and never fail anything.
# Usage: bench/run.sh [name...]   e.g. bench/run.sh core
set -euo pipefail
source "$(dirname "$0")/common.sh"
bench_setup

names=("$@")
if ((${#names[@]} == 0)); then
  names=(core)
  for script in "$BENCH_DIR"/*.sh; do
    name=$(basename "$script" .sh)
    case $name in common | run | core) ;; *) names+=("$name") ;; esac
  done
fi

for name in "${names[@]}"; do
  echo "bench: $name" >&2
  bash "$BENCH_DIR/$name.sh"
done
bench_report
