#!/usr/bin/env bash
# Compares the epoch poller's read rate (get_epoch_info_with_commitment back to
# back) with wrk -t1 -c1 POSTing the same request to the same local node, in a
# Release build of its own. Exits 1 when the client reaches less than 70% of
# wrk's rate or spends 60 us of CPU or more per call.
#
#   bench/compare_poll_rate.sh [seconds]      (default 5)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-5}
build=${TOLVIK_BENCH_BUILD:-build/bench-release}
body='{"jsonrpc":"2.0","id":0,"method":"getEpochInfo","params":[{"commitment":"finalized"}]}'

if [ -z "${TOLVIK_BENCH_SKIP_BUILD:-}" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVIK_BENCH=ON -DTOLVIK_TESTS=OFF >/dev/null
  cmake --build "$build" -j 3 --target poll_rate >/dev/null
fi

. bench/wrk_compare.sh
start_server "$build/bench/poll_rate/poll_rate" --serve
write_wrk_post "$body"
wrk -t1 -c1 -d"${seconds}s" -s "$work/post.lua" "$url" >"$work/wrk.txt"
wrk_rate=$(awk '/^Requests\/sec:/ {print $2}' "$work/wrk.txt")

"$build/bench/poll_rate/poll_rate" "$url" "$seconds" >"$work/ours.txt"
ours=$(awk '/^calls_per_s/ {print $2}' "$work/ours.txt")
cpu=$(awk '/^cpu_us_per_call/ {print $2}' "$work/ours.txt")

python3 - "$wrk_rate" "$ours" "$cpu" <<'PY'
import sys
wrk, ours, cpu = map(float, sys.argv[1:4])
ratio = ours / wrk
print(f"wrk -t1 -c1: {wrk:10.0f} req/s")
print(f"poll_rate:   {ours:10.0f} calls/s, {cpu:.1f} us CPU per call (target < 60)")
print(f"ratio:       {ratio:10.2f} (target >= 0.70)")
sys.exit(0 if ratio >= 0.70 and cpu < 60 else 1)
PY
