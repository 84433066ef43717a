#!/usr/bin/env python3
"""No two sources of a library that the build joins into unity units share a file-local name.

A unity unit is its sources included one after another into one file: what each of them keeps to
itself (a function, variable, type or enumerator in an anonymous namespace, a `static` function or
variable at namespace scope, a macro) is seen by the sources after it. Two of the same name and
kind are a redefinition, which the compiler reports; two functions of one name with different
parameters are overloads, which it does not, and a call in one source may then pick the other
source's helper. Which sources share a unit follows the order of the sources and the batch size,
so the check takes every source of a library that joins its units together, as if all were one
unit: a source added later, or a larger batch, cannot bring two of them together unseen.

The libraries and their sources are read from the manifest that the build's configuration writes
(<build>/unity-manifest.txt: each line a target and the sources its units may join, separated by
tabs); a source kept out of the units compiles alone and is not compared. The names come from the
tag generator (universal ctags).
Usage: unity_names.py <manifest>
"""
import collections
import json
import os
import shutil
import subprocess
import sys

# The kinds of tag that are names a unit shares: functions, variables, classes, structs, unions,
# typedefs, enums, enumerators, macros, namespaces (a named namespace inside an anonymous one).
KINDS = {"function", "variable", "class", "struct", "union", "typedef", "enum", "enumerator",
         "macro", "namespace", "alias"}


def unity_sources(manifest):
    """target -> the sources that its unity units may join: a line of the manifest is the target
    and its sources, separated by tabs."""
    found = {}
    with open(manifest, encoding="utf-8") as f:
        for line in f:
            parts = [p for p in line.rstrip("\n").split("\t") if p]
            if len(parts) > 1:
                found[parts[0]] = parts[1:]
    return found


def file_local(tag):
    """Whether a tag is a name its file keeps to itself at namespace scope."""
    if tag.get("kind") not in KINDS or tag["name"].startswith("__anon"):
        return False
    if tag.get("kind") == "macro":
        return True
    scope = tag.get("scope", "")
    kind = tag.get("scopeKind", "namespace")
    if kind == "enum":  # an unscoped enum's enumerators are names of the enclosing scope
        return False  # (the enum itself is compared, and two of one name clash)
    if kind != "namespace" and scope:
        return False  # a member
    last = scope.split("::")[-1] if scope else ""
    if last.startswith("__anon"):
        return True
    return "static" in tag.get("properties", "").split(",")


def local_names(ctags, sources):
    """source -> {(name, kind group)} of its file-local names."""
    r = subprocess.run([ctags, "--output-format=json", "--fields=+KsZE", "--fields-c++=+{properties}",
                        "--c++-kinds=+p-l", "--language-force=C++", "-f", "-"] + sources,
                       capture_output=True, text=True, check=True)
    names = collections.defaultdict(set)
    for line in r.stdout.splitlines():
        try:
            tag = json.loads(line)
        except ValueError:
            continue
        if tag.get("_type") != "tag" or not file_local(tag):
            continue
        names[tag["path"]].add(tag["name"])
    return names


def main():
    manifest = sys.argv[1]
    ctags = shutil.which("ctags-universal") or shutil.which("ctags")
    if ctags is None:
        print("FAIL: no universal ctags (scripts/setup.sh installs universal-ctags)")
        return 1
    libraries = unity_sources(manifest)
    if not libraries:
        print("FAIL: the manifest names no library built in unity units")
        return 1
    failures = []
    sources = 0
    for target, files in libraries.items():
        sources += len(files)
        names = local_names(ctags, files)
        owners = collections.defaultdict(list)
        for path in files:
            for n in names.get(path, ()):
                owners[n].append(path)
        for n, paths in sorted(owners.items()):
            if len(paths) > 1:
                where = ", ".join(os.path.relpath(p, os.path.commonpath(files)) for p in paths)
                failures.append(f"FAIL: {target}: '{n}' is file-local in {len(paths)} of its sources: {where}")
    for f in failures:
        print(f)
    print(f"{sources} sources of {len(libraries)} libraries in unity units, {len(failures)} names shared")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
