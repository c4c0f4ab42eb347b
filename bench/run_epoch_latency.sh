#!/usr/bin/env bash
# Builds tolvik and the epoch latency benchmark in Release and runs it with
# 100 and 1000 signers; extra arguments go to the benchmark
# (--signers 100,1000 --runs 3 --tolvik PATH).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TOLVIK_BENCH_BUILD:-build/epoch-latency}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVIK_BENCH=ON -DTOLVIK_TESTS=OFF >/dev/null
cmake --build "$build" -j "${TOLVIK_BENCH_JOBS:-3}" --target tolvik epoch_latency
"$build/bench/epoch_latency/epoch_latency" "$@"
