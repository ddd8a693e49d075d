#!/usr/bin/env python3
"""Puts the units of every target into unity batches in which no two units clash.

Two units clash when one translation unit cannot hold both: both define a name at namespace scope
(a static or anonymous-namespace function, variable, type or enumerator, or a free function or
namespace-level constant under the same name, which in one batch would be redefined or silently
overloaded), one defines a file-local name the other uses (the other may mean a name of its own
headers' and would see two, or the wrong one), or one defines a macro whose name the other uses. A
type alias that two units declare alike in the same scope is no clash: C++ allows the repetition.
Each unit goes into the first batch of
its target that has room and holds nothing it clashes with, in the target's own order, so adding a
unit moves few others. The names come from universal-ctags; what it cannot see is listed by hand in
NEMRIX_UNITY_ALONE.

  usage: unity-groups.py <units file> <cmake file to write> <batch size>

The units file has one "<target>\t<absolute path of a .cpp>" per line, in the targets' order; the
cmake file gets one nemrix_unity_batch(<target> b<n> <units>...) call per batch (cmake/FastBuild.cmake
writes the batch's file).
"""
import collections
import json
import re
import subprocess
import sys

SCOPE_KINDS = {"namespace", ""}
DEFINING_KINDS = {"function", "variable", "class", "struct", "typedef", "enum", "union", "alias",
                  "enumerator"}
NOT_NAMES = {"TEST", "TEST_F", "TEST_P", "TYPED_TEST", "INSTANTIATE_TEST_SUITE_P", "main"}


def anonymous(scope):
    return scope.startswith("__anon") or "::__anon" in scope


def scan(paths):
    """{path: names defined at namespace scope}, {path: those of them that are file-local},
    {path: macros defined} and {path: {alias name: (scope, type)}}, from one ctags run."""
    aliases = collections.defaultdict(dict)
    names = collections.defaultdict(set)
    local = collections.defaultdict(set)
    macros = collections.defaultdict(set)
    out = subprocess.run(["ctags", "--output-format=json", "--fields=+KZSfE", "--extras=-q",
                          "--language-force=C++", "-f", "-", "-L", "-"],
                         input="\n".join(paths), capture_output=True, text=True, check=True).stdout
    for line in out.splitlines():
        try:
            tag = json.loads(line)
        except ValueError:
            continue
        if tag.get("_type") != "tag":
            continue
        path, name, kind = tag["path"], tag["name"], tag.get("kind")
        if kind == "macro":
            macros[path].add(name)
            continue
        if kind not in DEFINING_KINDS or name in NOT_NAMES or name.startswith("operator"):
            continue
        scope, scope_kind = tag.get("scope", ""), tag.get("scopeKind", "")
        if kind == "enumerator":
            # the values of an enum without a name belong to the scope around it
            if not scope.rsplit("::", 1)[-1].startswith("__anon"):
                continue
        elif scope_kind not in SCOPE_KINDS:
            continue  # a member, or something local to a function
        names[path].add(name)
        if tag.get("file") is True or anonymous(scope):
            local[path].add(name)
        if kind in ("typedef", "alias") and "typeref" in tag:
            # every unit's anonymous namespace is the batch's one
            aliases[path][name] = (re.sub(r"__anon\w+", "__anon", scope), tag["typeref"])
    return names, local, macros, aliases


def tokens(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return set(re.findall(r"[A-Za-z_]\w*", f.read()))


def main():
    units_file, out_file, batch = sys.argv[1], sys.argv[2], int(sys.argv[3])
    targets = collections.OrderedDict()
    with open(units_file, encoding="utf-8") as f:
        for line in f:
            if "\t" in line:
                target, path = line.rstrip("\n").split("\t", 1)
                targets.setdefault(target, []).append(path)
    every = sorted({p for ps in targets.values() for p in ps})
    names, local, macros, aliases = scan(every)
    used = {p: tokens(p) for p in every}

    def clash(a, b):
        alike = {n for n, d in aliases[a].items() if aliases[b].get(n) == d}
        if (names[a] & names[b]) - alike:
            return True
        return bool(((local[a] | macros[a]) & used[b]) - alike) or \
            bool(((local[b] | macros[b]) & used[a]) - alike)

    lines = ["# Written by scripts/unity-groups.py when the build is configured.\n"]
    for target, paths in targets.items():
        batches = []
        for path in paths:
            for members in batches:
                if len(members) < batch and not any(clash(path, m) for m in members):
                    members.append(path)
                    break
            else:
                batches.append([path])
        for n, members in enumerate(batches):
            quoted = " ".join(f'"{m}"' for m in members)
            lines.append(f"nemrix_unity_batch({target} b{n} {quoted})\n")
    with open(out_file, "w", encoding="utf-8") as f:
        f.writelines(lines)
    return 0


if __name__ == "__main__":
    sys.exit(main())
