#!/usr/bin/env bash
# Builds tolvik and tolvik_sim in Release and measures the keeper's peak resident
# memory through one epoch, normal and against 8 MiB hostile answers, pinned to
# 1 core, to 2 and on all cores; fails above the limit (160 MiB).
#
#   bench/hostile_memory.sh [--limit-mib N]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TOLVIK_BENCH_BUILD:-build/bench-memory}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVIK_TESTS=OFF >/dev/null
cmake --build "$build" -j "${TOLVIK_BENCH_JOBS:-3}" --target tolvik tolvik_sim >/dev/null
python3 bench/hostile_memory.py "$build" "$@"
