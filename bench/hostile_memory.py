#!/usr/bin/env python3
"""Peak resident memory of the keeper through one epoch on the simulated chain,
with a normal answer and with hostile ones, pinned to one core, to two and on
all of them (the worker threads follow the cores).

    bench/hostile_memory.py BUILD_DIR [--limit-mib 160] [--seconds 15] [--case NAME]...

BUILD_DIR holds src/tolvik and testing/sim/tolvik_sim. For each case a fresh
tolvik_sim runs; a proxy on 127.0.0.1 stands between the keeper and one of its
nodes and answers one method with a hostile body of up to 8 MiB, passing every
other request through. Epoch reads are answered so only after the first one
passes, and for --seconds; then the epoch goes on. The peak comes from
/usr/bin/time -v. Exits 1 when a peak passes the limit or the keeper does not
end with status 0.
"""

import argparse
import http.client
import http.server
import json
import os
import random
import re
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

BODY_LIMIT = 8 << 20
ROOM = 200  # the envelope around a result and the bytes the shapes leave free


def repeated(one, size, first="[", last="]", end="0"):
    """`[one,one,...,end]` of at most `size` bytes."""
    return first + one * ((size - len(first) - len(last) - len(end)) // len(one)) + end + last


def nested_arrays(size):
    return repeated("[" * 28 + "0" + "]" * 28 + ",", size)


def tiny_objects(size):
    return repeated('{"":0},', size)


def simulation_error(size):
    """A -32002 error whose data holds 174,750 empty logs and 524,289 `null`
    accounts: five bytes that become a 152-byte optional account each, in a list
    that doubles to 1,048,576 entries. Spaces pad it to `size`."""
    text = ('{"code":-32002,"message":"m","data":{"logs":[' + '""' + ',""' * 174_749 +
            '],"accounts":[' + "null" + ",null" * 524_288 + "]}}")
    return text + " " * (size - len(text))


def move_function(size):
    """279,621 `vector<vector<u8>>` parameters, three types each."""
    return '{"parameters":[' + '{"Vector":{"Vector":"U8"}},' * 279_620 + '"U8"]}'


def object_errors(size):
    """487,712 objects that could not be read, an error text each."""
    return "[" + '{"error":0},' * 487_711 + '{"error":0}]'


def proof_hashes(size):
    head = '{"context":{"slot":1,"apiVersion":"2.1.6"},"value":{"leaf_index":0,"epoch":0,"proof_hashes":'
    return head + repeated('"",', size - len(head) - 2, end='""') + "}}"


def deep_objects(size):
    one = '{"a":' * 100 + "0" + "}" * 100 + ","
    return repeated(one, size)


def empty_texts(size):
    return repeated('"",', size, end='""')


def long_message(size):
    return '{"code":-32000,"message":"' + "\\u2028" * ((size - 40) // 6) + '"}'


# Head fields, each empty: what the client keeps of a 1 MiB head.
BIG_HEAD = b"x:\r\n" * 262_100

# name -> (the answer's member, "result" or "error", its JSON, extra head fields)
SHAPES = {
    "nested arrays": lambda n: ("result", nested_arrays(n), b""),
    "tiny objects": lambda n: ("result", tiny_objects(n), b""),
    # Within the memory limit as a document: read whole, as the signatures answer is.
    "3.6 MB of tiny objects": lambda n: ("result", tiny_objects(3_600_000), b""),
    "simulation error": lambda n: ("error", simulation_error(n), b""),
    "simulation error, 1 MiB head": lambda n: ("error", simulation_error(n), BIG_HEAD),
    "deep objects": lambda n: ("result", deep_objects(n), b""),
    "empty texts": lambda n: ("result", empty_texts(n), b""),
    "long message": lambda n: ("error", long_message(n), b""),
    "1 MiB head": lambda n: ("result", "0", BIG_HEAD),
    "move function": lambda n: ("result", move_function(n), b""),
    "object errors": lambda n: ("result", object_errors(n), b""),
    "proof hashes": lambda n: ("result", proof_hashes(n), b""),
}
# The epoch reads' random mix.
MIX = ["nested arrays", "tiny objects", "simulation error", "simulation error, 1 MiB head",
       "deep objects", "empty texts", "long message", "1 MiB head"]

# name -> (node, method, shapes taken in turn or "random", whether the first call passes)
CASES = {
    "demo epoch": None,
    "coin listings": ("SUI", "suix_getCoins", ["nested arrays"], False),
    "signatures answer": ("ORVANE", "getBlsMerkleRootSignatures", ["nested arrays"], False),
    "signatures, tiny objects": ("ORVANE", "getBlsMerkleRootSignatures",
                                 ["3.6 MB of tiny objects"], False),
    "epoch reads, simulation error": ("ORVANE", "getEpochInfo",
                                      ["simulation error, 1 MiB head"], True),
    "epoch reads, turns": ("ORVANE", "getEpochInfo",
                           ["simulation error, 1 MiB head", "nested arrays"], True),
    "epoch reads, mix": ("ORVANE", "getEpochInfo", "random", True),
    "Move function": ("SUI", "sui_getNormalizedMoveFunction", ["move function"], False),
    "objects": ("SUI", "sui_multiGetObjects", ["object errors"], False),
    "proof answer": ("ORVANE", "getBlsMerkleProof", ["proof hashes"], False),
}


class Proxy:
    """Passes requests to `upstream`, but answers `method` with hostile bodies:
    `shapes` in turn, or at random from MIX when it is "random". When `first_passes`,
    the first call passes and the hostile answers last `seconds`."""

    def __init__(self, upstream, method, shapes, first_passes, seconds):
        self.upstream = urllib.parse.urlsplit(upstream)
        self.method = method
        names = MIX if shapes == "random" else shapes
        self.bodies = {name: SHAPES[name](BODY_LIMIT - ROOM) for name in names}
        self.shapes = shapes
        self.first_passes = first_passes
        self.seconds = seconds
        self.calls = 0
        self.hits = 0
        self.until = None
        self.rng = random.Random(7)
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
                    shape = proxy.next_shape()
                    if shape:
                        member, payload, head = proxy.bodies[shape]
                        answer = b'{"jsonrpc":"2.0","id":%d,"%s":%s}' % (
                            int(request.get("id", 1)), member.encode(), payload.encode())
                        self.answer(200, answer, head)
                        return
                if not hasattr(local, "conn"):
                    local.conn = http.client.HTTPConnection(proxy.upstream.hostname,
                                                            proxy.upstream.port, timeout=30)
                local.conn.request("POST", proxy.upstream.path or "/", body,
                                   {"Content-Type": "application/json"})
                reply = local.conn.getresponse()
                self.answer(reply.status, reply.read())

            def answer(self, status, payload, head=b""):
                self.wfile.write(b"HTTP/1.1 %d OK\r\nContent-Type: application/json\r\n"
                                 b"Content-Length: %d\r\n%s\r\n" % (status, len(payload), head))
                self.wfile.write(payload)

        class Server(http.server.ThreadingHTTPServer):
            daemon_threads = True

            def handle_error(self, request, client_address):
                pass  # the keeper drops connections when it ends

        self.server = Server(("127.0.0.1", 0), Handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def next_shape(self):
        """The shape of this call's answer, or None to pass it through."""
        self.calls += 1
        if self.first_passes:
            if self.calls == 1:
                return None
            if self.until is None:
                self.until = time.monotonic() + self.seconds
            if time.monotonic() > self.until:
                return None
        self.hits += 1
        if self.shapes == "random":
            return self.rng.choice(MIX)
        return self.shapes[(self.hits - 1) % len(self.shapes)]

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


def run_case(build, work, case, cpus, seconds):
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
        if CASES[case]:
            node, method, shapes, first_passes = CASES[case]
            key = f"{node}_RPC_URL"
            proxy = Proxy(read_env(os.path.join(sim_dir, ".env"))[key], method, shapes,
                          first_passes, seconds)
            env[key] = proxy.url()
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
    parser.add_argument("--limit-mib", type=int, default=160)
    parser.add_argument("--seconds", type=float, default=15,
                        help="how long epoch reads are answered with hostile bodies")
    parser.add_argument("--case", action="append", choices=list(CASES),
                        help="run only this case (repeatable)")
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)
    ncpu = len(os.sched_getaffinity(0))
    pinnings = [("1 core", "0"), ("2 cores", "0,1"), (f"all {ncpu} cores", None)]
    cases = args.case or list(CASES)
    failed = False
    print(f"{'case':<30} {'cores':<14} {'peak RSS':>12} {'status':>7} {'bombs':>6} {'longest line':>13}")
    with tempfile.TemporaryDirectory(dir=os.environ.get("TMPDIR")) as work:
        for case in cases:
            for label, cpus in pinnings:
                peak, status, hits, longest = run_case(args.build, work, case, cpus, args.seconds)
                bad = peak > args.limit_mib * 1024 or status != 0
                failed |= bad
                print(f"{case:<30} {label:<14} {peak / 1024:>8.1f} MiB {status:>7} {hits:>6} "
                      f"{longest:>13}{'  FAILED' if bad else ''}", flush=True)
    print(f"limit {args.limit_mib} MiB: {'FAILED' if failed else 'every peak within it'}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
