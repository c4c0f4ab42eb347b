#!/usr/bin/env python3
"""Log volume of the keeper against an Orvane node that fails every epoch read.

    bench/log_volume.py BUILD_DIR rate [--answer KIND] [--seconds 10]
    bench/log_volume.py BUILD_DIR loop [--seconds 120]    (as root, with rotatelogs)

BUILD_DIR holds src/tolvik and testing/sim/tolvik_sim. A proxy on 127.0.0.1 stands
between the keeper and tolvik_sim's Orvane node. It passes every request through
but the epoch reads of a flood, which it answers with KIND: a JSON-RPC error whose
message is 8,233 U+2028 (u2028, 24.7 KB) or 9,363 U+061C (u061c, 18.7 KB), each
written escaped and so longer in the log; or an empty HTTP 500 (http500). A run's
first epoch read (none for 3 s before it) passes, so that the run goes on reading.

rate: the keeper alone, its output in a file; prints its MB and WARN lines a second.
loop: the shell loop of README.md, taken from it as it stands, runs in tolvik_sim's
directory with BUILD_DIR's tolvik as /usr/local/bin/tolvik (in a mount namespace of
its own). It samples the disk use of tolvik.log* every second through a u2028 flood
of the given seconds, then lets the reads through (a hand-off), then fails every
read (an early end), then removes .env (a configuration error, which ends the loop);
prints the largest use and the loop's status lines.
"""

import argparse
import http.client
import json
import os
import re
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def error_answer(char, count):
    message = json.dumps({"code": -32000, "message": char * count}, ensure_ascii=False)
    return b'{"jsonrpc":"2.0","error":' + message.encode() + b',"id":%s}'


ANSWERS = {"u2028": error_answer("\u2028", 8233), "u061c": error_answer("\u061c", 9363),
           "http500": None}


class Proxy:
    """Fails the epoch reads of a flood with `answer`; passes everything else on."""

    def __init__(self, upstream, answer):
        self.upstream = urllib.parse.urlsplit(upstream)
        self.answer = answer
        self.flood = True          # epoch reads fail, but for a run's first
        self.first_fails = False   # the first fails as well
        self.hits = 0
        self.first_hit = None
        self.last = 0.0
        self.server = socket.create_server(("127.0.0.1", 0))
        threading.Thread(target=self.accept, daemon=True).start()

    def url(self):
        return f"http://127.0.0.1:{self.server.getsockname()[1]}{self.upstream.path or '/'}"

    def accept(self):
        while True:
            conn, _ = self.server.accept()
            threading.Thread(target=self.serve, args=(conn,), daemon=True).start()

    def reply(self, status, body):
        if body is None:
            return b"HTTP/1.1 %d Internal Server Error\r\nContent-Length: 0\r\n\r\n" % status
        head = b"HTTP/1.1 %d OK\r\nContent-Type: application/json\r\nContent-Length: %d\r\n\r\n"
        return head % (status, len(body)) + body

    def serve(self, conn):
        reader = conn.makefile("rb")
        upstream = None
        with conn:
            try:
                while True:
                    head = reader.readline()
                    length = 0
                    while head not in (b"\r\n", b"\n", b""):
                        if head.lower().startswith(b"content-length:"):
                            length = int(head.split(b":")[1])
                        head = reader.readline()
                    if head == b"":
                        return
                    body = reader.read(length)
                    now = time.monotonic()
                    first, self.last = now - self.last > 3, now
                    fail = self.first_fails or (self.flood and not first)
                    if fail and b'"getEpochInfo"' in body:
                        self.hits += 1
                        self.first_hit = self.first_hit or now
                        if self.answer is None:
                            conn.sendall(self.reply(500, None))
                        else:
                            request_id = re.search(rb'"id":(\d+)', body).group(1)
                            conn.sendall(self.reply(200, self.answer % request_id))
                        continue
                    if upstream is None:
                        upstream = http.client.HTTPConnection(self.upstream.hostname,
                                                              self.upstream.port, timeout=30)
                    upstream.request("POST", self.upstream.path or "/", body,
                                     {"Content-Type": "application/json"})
                    answer = upstream.getresponse()
                    conn.sendall(self.reply(answer.status, answer.read()))
            except OSError:
                pass  # the keeper drops its connections when it ends


def start_sim(build, sim_dir):
    sim = subprocess.Popen([os.path.join(build, "testing/sim/tolvik_sim"), "--dir", sim_dir],
                           stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                           stderr=subprocess.STDOUT, text=True)
    for line in sim.stdout:
        if line.startswith("tolvik_sim: ready"):
            threading.Thread(target=sim.stdout.read, daemon=True).start()
            break
    else:
        raise RuntimeError("tolvik_sim did not start")
    env = open(os.path.join(sim_dir, ".env"), encoding="utf-8").read()
    return sim, re.search(r"^ORVANE_RPC_URL='(.*)'$", env, re.M).group(1)


def rate(build, work, args):
    sim, orvane = start_sim(build, os.path.join(work, "sim"))
    proxy = Proxy(orvane, ANSWERS[args.answer])
    env = dict(os.environ, TOLVIK_LOG="info", NO_COLOR="1", ORVANE_RPC_URL=proxy.url())
    log_path = os.path.join(work, "tolvik.log")
    with open(log_path, "wb") as log:
        keeper = subprocess.Popen([os.path.join(build, "src/tolvik")],
                                  cwd=os.path.join(work, "sim"), env=env, stdout=log,
                                  stderr=subprocess.STDOUT)
        time.sleep(args.seconds)
        keeper.terminate()
        keeper.wait()
    seconds = time.monotonic() - proxy.first_hit
    warn = longest = 0
    with open(log_path, "rb") as log:
        for line in log:
            warn += b" WARN " in line[:40]
            longest = max(longest, len(line) - 1)
    size = os.path.getsize(log_path)
    print(f"{args.answer}: {size / 1e6 / seconds:.1f} MB/s, {warn / seconds:.0f} WARN lines/s, "
          f"longest line {longest} bytes ({size} bytes, {warn} WARN lines in {seconds:.1f} s)")
    sim.stdin.close()
    sim.wait()


def loop(build, work, args):
    readme = open(os.path.join(REPO, "README.md"), encoding="utf-8").read()
    script = re.search(r"### The shell loop\n.*?```sh\n(#!/bin/bash\n.*?)```", readme,
                       re.S).group(1)
    sim_dir = os.path.join(work, "sim")
    sim, orvane = start_sim(build, sim_dir)
    proxy = Proxy(orvane, ANSWERS["u2028"])
    open(os.path.join(work, "tolvik-loop"), "w").write(script)
    env = dict(os.environ, EPOCH_PAUSE="20", ORVANE_RPC_URL=proxy.url())
    runner = subprocess.Popen(
        ["unshare", "--mount", "--propagation", "private", "sh", "-c",
         'mount -t tmpfs tolvik /usr/local/bin && cp "$0" /usr/local/bin/tolvik && exec bash "$1"',
         os.path.join(build, "src/tolvik"), os.path.join(work, "tolvik-loop")],
        cwd=sim_dir, env=env)
    start = time.monotonic()
    most = {"disk": 0, "file": 0}
    shown = [start]

    def statuses():
        logs = sorted(f for f in os.listdir(sim_dir) if f.startswith("tolvik.log"))
        found = subprocess.run(["grep", "-ah", "tolvik exited with status"] + logs, cwd=sim_dir,
                               capture_output=True, text=True).stdout if logs else ""
        return logs, sorted(found.splitlines())

    def sample():
        time.sleep(1)
        logs, lines = statuses()
        disk = int(subprocess.run(["du", "-c", "-B1"] + logs, cwd=sim_dir, capture_output=True,
                                  text=True).stdout.split()[-2]) if logs else 0
        most["disk"] = max(most["disk"], disk)
        sizes = [os.path.getsize(os.path.join(sim_dir, f)) for f in logs]
        most["file"] = max([most["file"]] + sizes)
        if time.monotonic() - shown[0] >= 10:
            shown[0] = time.monotonic()
            print(f"{shown[0] - start:4.0f} s  {disk / 2**20:6.2f} MiB on disk in {len(logs)} "
                  f"files, at most {most['disk'] / 2**20:.2f} MiB; {proxy.hits} failed reads",
                  flush=True)
        return lines

    def until_status(count, limit):
        end = time.monotonic() + limit
        while len(sample()) < count and time.monotonic() < end and runner.poll() is None:
            pass

    while time.monotonic() < start + args.seconds and runner.poll() is None:
        sample()
    proxy.flood = False
    flood = time.monotonic() - proxy.first_hit
    print(f"{time.monotonic() - start:4.0f} s  flood over: {proxy.hits} lines of 64 KiB in "
          f"{flood:.0f} s, {proxy.hits / flood:.0f} a second "
          f"({proxy.hits * 65517 / flood / 1e6:.1f} MB); epoch reads pass", flush=True)
    until_status(1, 60)
    print(f"{time.monotonic() - start:4.0f} s  every epoch read fails", flush=True)
    proxy.first_fails = True
    until_status(2, 60)
    print(f"{time.monotonic() - start:4.0f} s  .env removed", flush=True)
    os.rename(os.path.join(sim_dir, ".env"), os.path.join(work, "env"))
    status = runner.wait(timeout=60)
    lines = sample()
    print(f"loop ended with status {status}; at most {most['disk']} bytes on disk "
          f"({most['disk'] / 2**20:.2f} MiB), largest file {most['file']} bytes; status lines:")
    print("\n".join(lines))
    sim.stdin.close()
    sim.wait()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build")
    parser.add_argument("mode", choices=["rate", "loop"])
    parser.add_argument("--answer", choices=sorted(ANSWERS), default="u2028")
    parser.add_argument("--seconds", type=float)
    args = parser.parse_args()
    args.build = os.path.abspath(args.build)
    args.seconds = args.seconds or (10 if args.mode == "rate" else 120)
    with tempfile.TemporaryDirectory(dir=os.environ.get("TMPDIR")) as work:
        (rate if args.mode == "rate" else loop)(args.build, work, args)


if __name__ == "__main__":
    sys.exit(main())
