#!/usr/bin/env python3
"""Writes the fuzz seeds of the BN254 targets from the known-answer vectors.

Run from the repository root: fuzz/bn254/make_seeds.py [vectors dir]
(default tests/vectors/bn254). Each seed is one input as raw bytes.
"""
import json
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
vectors = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "../../tests/vectors/bn254")


def cases(name):
    with open(os.path.join(vectors, name)) as f:
        return json.load(f)["cases"]


seeds = {}


def add(target, case_id, data):
    seeds.setdefault(target, []).append((case_id, data))


for c in cases("g1_codec.json"):
    if c["op"] == "alt_bn128_g1_decompress":
        add("fuzz_bn254_g1_decompress", c["id"], bytes.fromhex(c["input"]))
    if c["op"] == "alt_bn128_g1_compress":
        add("fuzz_bn254_g1_compress", c["id"], bytes.fromhex(c["input"]))
for c in cases("g2_codec.json"):
    if c["op"] == "alt_bn128_g2_decompress":
        add("fuzz_bn254_g2_decompress", c["id"], bytes.fromhex(c["input"]))
    if c["op"] == "alt_bn128_g2_compress":
        add("fuzz_bn254_g2_compress", c["id"], bytes.fromhex(c["input"]))
for c in cases("g1_add.json"):
    add("fuzz_bn254_addition", c["id"], bytes.fromhex(c["input"]))
for c in cases("g2_add.json"):
    add("fuzz_bn254_g2_checked_add", c["id"], bytes.fromhex(c["a"] + c["b"]))
for c in cases("aggregate.json"):
    if c["op"] == "BlsPubkeyExt::aggregate" and len(c["keys"]) <= 10:
        add("fuzz_bn254_aggregate_keys", c["id"], bytes.fromhex("".join(c["keys"])))
    if c["op"] == "BlsSignatureExt::aggregate" and len(c["signatures"]) <= 10:
        add("fuzz_bn254_aggregate_signatures", c["id"], bytes.fromhex("".join(c["signatures"])))

for target, items in seeds.items():
    out = os.path.join(here, "seeds", target)
    os.makedirs(out, exist_ok=True)
    for case_id, data in items:
        with open(os.path.join(out, case_id), "wb") as f:
            f.write(data)
