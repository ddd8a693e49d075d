#!/usr/bin/env python3
"""Fails when two units of one unity batch define a free function (static, in an anonymous namespace
or not) under the same name. Where the parameters are alike the batch does not compile (or link)
anyway; where they differ it compiles, and a call in the later unit may pick the earlier unit's
overload without a word. The batches come from scripts/unity-groups.py, which keeps such units apart;
this check finds what it missed.

  usage: scripts/check-unity.py [build folder, default: build]

The batches are the build's own (<target>.dir/Unity/unity_<n>_cxx.cxx); the names come from
universal-ctags.
"""
import collections
import glob
import json
import os
import re
import subprocess
import sys

# gtest's test macros look like functions to ctags.
NOT_FUNCTIONS = {"TEST", "TEST_F", "TEST_P", "TYPED_TEST", "INSTANTIATE_TEST_SUITE_P"}


def free_functions(paths):
    """{path: {name: set of parameter lists}} of the free functions each unit defines, from one
    ctags run over all units."""
    out = subprocess.run(["ctags", "--output-format=json", "--fields=+KZSfE", "--extras=-q",
                          "--language-force=C++", "-f", "-", "-L", "-"],
                         input="\n".join(paths), capture_output=True, text=True, check=True).stdout
    found = collections.defaultdict(lambda: collections.defaultdict(set))
    for line in out.splitlines():
        try:
            tag = json.loads(line)
        except ValueError:
            continue
        if tag.get("_type") != "tag" or tag.get("kind") != "function" or tag["name"] in NOT_FUNCTIONS:
            continue
        if tag.get("scopeKind") in ("class", "struct", "union", "enum"):
            continue  # a member: its class keeps it apart
        found[tag["path"]][tag["name"]].add(tag.get("signature", ""))
    return found


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    batches = sorted(glob.glob(os.path.join(build, "**", "Unity", "unity_*_cxx.cxx"), recursive=True))
    if not batches:
        print(f"check-unity: no unity batches in {build}", file=sys.stderr)
        return 2
    # a batch names its units by their path from the batch's own folder
    members = {batch: [os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(batch)), unit))
                       for unit in re.findall(r'#include "([^"]+)"', open(batch, encoding="utf-8").read())]
               for batch in batches}
    functions = free_functions(sorted({unit for units in members.values() for unit in units}))
    bad = 0
    for batch, units in members.items():
        holders = collections.defaultdict(list)
        for unit in units:
            for name, signatures in functions[unit].items():
                holders[name].append((unit, signatures))
        for name, where in sorted(holders.items()):
            if len(where) > 1:
                bad += 1
                print(f"{os.path.relpath(batch, build)}: {name} is defined in "
                      + ", ".join(f"{os.path.basename(u)} {'/'.join(sorted(s))}" for u, s in where))
    if bad:
        print(f"check-unity: {bad} name(s) defined in two units of a batch; run cmake again, or put "
              "one unit into NEMRIX_UNITY_ALONE (cmake/FastBuild.cmake)", file=sys.stderr)
        return 1
    print(f"check-unity: {len(batches)} batches, no free function twice in one")
    return 0


if __name__ == "__main__":
    sys.exit(main())
