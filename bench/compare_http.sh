#!/usr/bin/env bash
# Compares the HTTP client's sequential round-trip rate with wrk's (-t1 -c1)
# against one local server process, in a Release build of its own. Prints both
# rates (best of alternating rounds) and their ratio; exits 1 when the client
# reaches less than 70% of wrk.
#
#   bench/compare_http.sh [seconds]      (default 5 per run; TOLVIK_BENCH_ROUNDS, default 3)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-5}
build=${TOLVIK_BENCH_BUILD:-build/bench-release}
body='{"jsonrpc":"2.0","id":10001,"method":"getEpochInfo","params":[{"commitment":"finalized"}]}'
[ "${#body}" -eq 90 ] || { echo "request body is ${#body} bytes, not 90" >&2; exit 2; }

if [ -z "${TOLVIK_BENCH_SKIP_BUILD:-}" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DTOLVIK_BENCH=ON -DTOLVIK_TESTS=OFF >/dev/null
  cmake --build "$build" -j 3 --target http_roundtrip http_bench_server >/dev/null
fi

. bench/wrk_compare.sh
start_server "$build/bench/http/http_bench_server"
write_wrk_post "$body"

# Alternating rounds, best of each: the machine's other load moves both figures.
rounds=${TOLVIK_BENCH_ROUNDS:-3}
for round in $(seq "$rounds"); do
  wrk -t1 -c1 -d"${seconds}s" -s "$work/post.lua" "$url" >"$work/wrk.$round.txt"
  TOLVIK_BENCH_URL="$url" "$build/bench/http/http_roundtrip" \
    --benchmark_filter='BM_post_roundtrip/1000/0' --benchmark_min_time="$seconds" \
    --benchmark_format=json >"$work/ours.$round.json"
done

python3 - "$work" "$rounds" <<'PY'
import json, re, sys
work, rounds = sys.argv[1], int(sys.argv[2])
wrk, ours = [], []
for r in range(1, rounds + 1):
    text = open(f"{work}/wrk.{r}.txt").read()
    wrk.append(float(re.search(r"^Requests/sec:\s*([0-9.]+)", text, re.M).group(1)))
    run = json.load(open(f"{work}/ours.{r}.json"))["benchmarks"][0]
    if run.get("error_occurred"):
        print("http_roundtrip failed:", run.get("error_message"))
        sys.exit(2)
    ours.append((run["req_per_s"], run["cpu_us_per_req"]))
best_wrk = max(wrk)
best_ours, cpu = max(ours)
ratio = best_ours / best_wrk
print("rounds (wrk, http_roundtrip req/s):", ", ".join(f"{w:.0f}/{o:.0f}" for w, (o, _) in zip(wrk, ours)))
print(f"wrk -t1 -c1:    {best_wrk:10.0f} req/s")
print(f"http_roundtrip: {best_ours:10.0f} req/s, {cpu:.1f} us CPU per request")
print(f"ratio:          {ratio:10.2f} (target >= 0.70)")
sys.exit(0 if ratio >= 0.70 else 1)
PY
