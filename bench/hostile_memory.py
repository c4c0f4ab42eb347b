#!/usr/bin/env python3
"""Peak resident memory of the keeper through one epoch on the simulated chain,
with a normal answer and with hostile ones, pinned to one core, to two and on
all of them (the worker threads follow the cores).

    bench/hostile_memory.py BUILD_DIR [--limit-mib 256]

BUILD_DIR holds src/tolvik and testing/sim/tolvik_sim. For each case a fresh
tolvik_sim runs; a proxy on 127.0.0.1 stands between the keeper and one of its
nodes and answers one method with 8 MiB of nested arrays
(`[[[...[0]...]],...,0]`, 28 deep), passing every other request through. The
peak comes from /usr/bin/time -v. Exits 1 when a peak passes the limit or the
keeper does not end with status 0.
"""

import argparse
import http.client
import http.server
import json
import os
import re
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

BODY_LIMIT = 8 << 20


def nested_arrays(size):
    one = "[" * 28 + "0" + "]" * 28 + ","
    return "[" + one * ((size - 2) // len(one)) + "0]"


class Proxy:
    """Passes requests to `upstream`, but answers `method` with a bomb."""

    def __init__(self, upstream, method):
        self.upstream = urllib.parse.urlsplit(upstream)
        self.method = method
        envelope = len('{"jsonrpc":"2.0","id":4294967295,"result":}')
        self.bomb = nested_arrays(BODY_LIMIT - envelope).encode()
        self.hits = 0
        proxy = self
        local = threading.local()

        class Handler(http.server.BaseHTTPRequestHandler):
            protocol_version = "HTTP/1.1"

            def log_message(self, *args):
                pass

            def do_POST(self):
                body = self.rfile.read(int(self.headers.get("Content-Length", 0)))
                try:
                    request = json.loads(body)
                except ValueError:
                    request = {}
                if isinstance(request, dict) and request.get("method") == proxy.method:
                    proxy.hits += 1
                    head = b'{"jsonrpc":"2.0","id":%d,"result":' % int(request.get("id", 1))
                    self.answer(200, head + proxy.bomb + b"}")
                    return
                if not hasattr(local, "conn"):
                    local.conn = http.client.HTTPConnection(proxy.upstream.hostname,
                                                            proxy.upstream.port, timeout=30)
                local.conn.request("POST", proxy.upstream.path or "/", body,
                                   {"Content-Type": "application/json"})
                reply = local.conn.getresponse()
                self.answer(reply.status, reply.read())

            def answer(self, status, payload):
                self.send_response(status)
                self.send_header("Content-Type", "application/json")
                self.send_header("Content-Length", str(len(payload)))
                self.end_headers()
                self.wfile.write(payload)

        class Server(http.server.ThreadingHTTPServer):
            daemon_threads = True

            def handle_error(self, request, client_address):
                pass  # the keeper drops connections when it ends

        self.server = Server(("127.0.0.1", 0), Handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def url(self):
        path = self.upstream.path or "/"
        return f"http://127.0.0.1:{self.server.server_address[1]}{path}"

    def close(self):
        self.server.shutdown()


def read_env(path):
    values = {}
    for line in open(path, encoding="utf-8"):
        m = re.match(r"([A-Z_]+)='(.*)'$", line.rstrip("\n"))
        if m:
            values[m.group(1)] = m.group(2)
    return values


def run_case(build, work, case, cpus):
    """One epoch: returns (peak KiB, status, proxy hits, longest log line)."""
    sim_dir = tempfile.mkdtemp(dir=work)
    sim = subprocess.Popen([os.path.join(build, "testing/sim/tolvik_sim"), "--dir", sim_dir],
                           stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, text=True)
    try:
        for line in sim.stdout:
            if line.startswith("tolvik_sim: ready"):
                break
        else:
            raise RuntimeError("tolvik_sim did not start")
        env = dict(os.environ)
        for name in ("TOLVIK_LOG", "NO_COLOR"):
            env.pop(name, None)
        env.update(TOLVIK_LOG="info", NO_COLOR="1")
        proxy = None
        if case == "coin listings":
            proxy = Proxy(read_env(os.path.join(sim_dir, ".env"))["SUI_RPC_URL"], "suix_getCoins")
            env["SUI_RPC_URL"] = proxy.url()
        elif case == "signatures answer":
            proxy = Proxy(read_env(os.path.join(sim_dir, ".env"))["ORVANE_RPC_URL"],
                          "getBlsMerkleRootSignatures")
            env["ORVANE_RPC_URL"] = proxy.url()
        pin = ["taskset", "-c", cpus] if cpus else []
        log_path = os.path.join(work, "tolvik.log")
        timing = os.path.join(work, "time.txt")
        with open(log_path, "wb") as log:
            status = subprocess.call(
                pin + ["/usr/bin/time", "-v", "-o", timing, os.path.join(build, "src/tolvik")],
                cwd=sim_dir, env=env, stdout=log, stderr=subprocess.STDOUT, timeout=120)
        peak = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)",
                             open(timing).read()).group(1))
        longest = max((len(l) for l in open(log_path, "rb")), default=0)
        hits = proxy.hits if proxy else 0
        if proxy:
            proxy.close()
        return peak, status, hits, longest
    finally:
        sim.stdin.close()
        try:
            sim.wait(timeout=20)
        except subprocess.TimeoutExpired:
            sim.kill()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("--limit-mib", type=int, default=256)
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)
    ncpu = len(os.sched_getaffinity(0))
    pinnings = [("1 core", "0"), ("2 cores", "0,1"), (f"all {ncpu} cores", None)]
    cases = ["demo epoch", "coin listings", "signatures answer"]
    failed = False
    print(f"{'case':<20} {'cores':<14} {'peak RSS':>12} {'status':>7} {'bombs':>6} {'longest line':>13}")
    with tempfile.TemporaryDirectory(dir=os.environ.get("TMPDIR")) as work:
        for case in cases:
            for label, cpus in pinnings:
                peak, status, hits, longest = run_case(args.build, work, case, cpus)
                bad = peak > args.limit_mib * 1024 or status != 0
                failed |= bad
                print(f"{case:<20} {label:<14} {peak / 1024:>8.1f} MiB {status:>7} {hits:>6} "
                      f"{longest:>13}{'  FAILED' if bad else ''}", flush=True)
    print(f"limit {args.limit_mib} MiB: {'FAILED' if failed else 'every peak within it'}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
