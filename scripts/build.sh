#!/usr/bin/env bash
# Configures and builds Tamsora. Usage: scripts/build.sh [--sanitize|--clang|--tsan] [TARGET...]
# Builds into build/ with the default compiler (GCC), or:
#   --sanitize  build-sanitize/, AddressSanitizer and UndefinedBehaviorSanitizer
#   --clang     build-clang/, Clang 14
#   --tsan      build-tsan/, ThreadSanitizer
# The last two, CI's, keep only line tables as debug information (enough for
# stack traces), which takes a good part off their build time.
# TARGETs limit the build to those targets (all by default).
set -euo pipefail
cd "$(dirname "$0")/.."

dir=build
flags=()
case "${1:-}" in
  --sanitize)
    dir=build-sanitize
    flags+=(-DTAMSORA_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
    shift ;;
  --clang)
    dir=build-clang
    flags+=(-DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14
      "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -gline-tables-only -DNDEBUG"
      "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -gline-tables-only -DNDEBUG")
    shift ;;
  --tsan)
    dir=build-tsan
    flags+=(-DTAMSORA_TSAN=ON "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG"
      "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g1 -DNDEBUG")
    shift ;;
esac
targets=()
for target in "$@"; do targets+=(--target "$target"); done

cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
cmake --build "$dir" --parallel "$(nproc)" "${targets[@]}"
