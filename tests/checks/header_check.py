#!/usr/bin/env python3
"""Every source of the libraries, and every header, compiles on its own.

Each .cpp under src/ is compiled alone with the flags and include paths of the library it belongs
to, so that neither a unity build nor the precompiled header is what makes it compile (the lint
script and builds without them compile each source alone). The probes are syntax passes through
clang's front end where it is installed (parsed in this process through its library where that is
found beside it), the build's compiler otherwise. Where the build itself compiles a source as a
unit of its own with no forced include (TAVRELO_LIBRARY_SOURCES_ALONE), its object brought up to
date by the build tool is that proof, and the source is not compiled a second time. A header that
is the first thing a source includes (nothing before it but comments) is proven by that compile
(or that build) to stand on its own; every other header under src/ is compiled alone, with its
library's command, and every header of a test folder with that folder's test program's command
(the shared test support, tests/support, with the topmost test program's). The forced include of
a precompiled header is taken out of every command, since it would supply what a file forgot to
include.
Every header must also be safe to include twice: its first directive is `#pragma once` or an
include guard (an `#ifndef` with the matching `#define`).
Usage: header_check.py <build dir> <source dir>
"""
import concurrent.futures
import ctypes
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import threading

import compile_command

DIRECTIVE = re.compile(r"\s*#\s*(\w+)\s*(.*)")


# The probes are syntax passes through the second compiler's front end: it parses a source in
# about two fifths of the time the build's compiler takes for a syntax pass of its own, and a
# missing include or declaration fails it as it fails the build (both read the same standard
# library's headers). Options of the build's compiler that it does not know are left out.
FRONT_END = shutil.which("clang++")
BUILD_COMPILER_ONLY = ("-fno-ipa-icf", "-Wno-subobject-linkage", "-Winvalid-pch")


class InProcessFrontEnd:
    """The same front end's library, loaded into this process: each probe is parsed here instead of
    in a compiler started for it. A started compiler spends about a fifth of a second loading its
    libraries and takes fresh memory for every parse; here the libraries load once and each parse
    reuses the memory of the last, which costs about two fifths less CPU over the check. The parse
    is the same one (the same arguments, nothing skipped); a probe fails on any error it reports."""
    ERROR = 3  # the library's severities: ignored, note, warning, error, fatal

    class String(ctypes.Structure):
        _fields_ = [("data", ctypes.c_void_p), ("flags", ctypes.c_uint)]

    def __init__(self, path):
        lib = self.lib = ctypes.CDLL(path)
        for name, result, params in (
                ("clang_createIndex", ctypes.c_void_p, [ctypes.c_int, ctypes.c_int]),
                ("clang_parseTranslationUnit2", ctypes.c_int,
                 [ctypes.c_void_p, ctypes.c_char_p, ctypes.POINTER(ctypes.c_char_p), ctypes.c_int,
                  ctypes.c_void_p, ctypes.c_uint, ctypes.c_uint, ctypes.POINTER(ctypes.c_void_p)]),
                ("clang_disposeTranslationUnit", None, [ctypes.c_void_p]),
                ("clang_getNumDiagnostics", ctypes.c_uint, [ctypes.c_void_p]),
                ("clang_getDiagnostic", ctypes.c_void_p, [ctypes.c_void_p, ctypes.c_uint]),
                ("clang_getDiagnosticSeverity", ctypes.c_int, [ctypes.c_void_p]),
                ("clang_formatDiagnostic", self.String, [ctypes.c_void_p, ctypes.c_uint]),
                ("clang_defaultDiagnosticDisplayOptions", ctypes.c_uint, []),
                ("clang_getCString", ctypes.c_char_p, [self.String]),
                ("clang_disposeString", None, [self.String]),
                ("clang_disposeDiagnostic", None, [ctypes.c_void_p])):
            f = getattr(lib, name)
            f.restype, f.argtypes = result, params
        self.local = threading.local()  # an index for each thread: parses in threads of their own

    @staticmethod
    def find(front_end):
        """The front end's own library (beside its program, so that both read the same built-in
        headers), or None."""
        if not front_end:
            return None
        lib_dir = os.path.join(os.path.dirname(os.path.dirname(os.path.realpath(front_end))), "lib")
        for name in ("libclang.so.1", "libclang.so"):
            path = os.path.join(lib_dir, name)
            if os.path.isfile(path):
                try:
                    return InProcessFrontEnd(path)
                except (OSError, AttributeError):
                    return None
        return None

    def errors(self, args, source, directory):
        """The errors of a syntax pass of source with the compiler arguments (no compiler name),
        relative paths taken from directory; an empty string when it parses cleanly."""
        lib = self.lib
        index = getattr(self.local, "index", None)
        if index is None:
            index = self.local.index = lib.clang_createIndex(0, 0)
        argv = [a.encode() for a in [f"-working-directory={directory}"] + args]
        unit = ctypes.c_void_p()
        code = lib.clang_parseTranslationUnit2(index, source.encode(), (ctypes.c_char_p * len(argv))(*argv),
                                               len(argv), None, 0, 0, ctypes.byref(unit))
        if code != 0 or not unit:
            return f"the front end could not parse it (error {code})"
        found = []
        try:
            options = lib.clang_defaultDiagnosticDisplayOptions()
            for k in range(lib.clang_getNumDiagnostics(unit)):
                diagnostic = lib.clang_getDiagnostic(unit, k)
                if lib.clang_getDiagnosticSeverity(diagnostic) >= self.ERROR:
                    text = lib.clang_formatDiagnostic(diagnostic, options)
                    found.append(lib.clang_getCString(text).decode(errors="replace"))
                    lib.clang_disposeString(text)
                lib.clang_disposeDiagnostic(diagnostic)
        finally:
            lib.clang_disposeTranslationUnit(unit)
        return "\n".join(found)


IN_PROCESS = InProcessFrontEnd.find(FRONT_END)


def compile_args(entry):
    """The entry's command for a probe; sanitizers add nothing to a syntax check, and a
    precompiled header's language option (the first command of a library may be the one that
    builds it) does not apply to a probe."""
    args = compile_command.compile_args(entry, keep_sanitizers=False)
    if "-x" in args:
        k = args.index("-x")
        del args[k:k + 2]
    if FRONT_END:
        args = [FRONT_END] + [a for a in args[1:] if a not in BUILD_COMPILER_ONLY]
    return args


def directives(path, count):
    """The first `count` preprocessor directives of a file as (name, argument), comments skipped."""
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    text = re.sub(r"/\*.*?\*/", " ", text, flags=re.S)
    found = []
    for line in text.splitlines():
        line = line.split("//", 1)[0]
        if not line.strip():
            continue
        m = DIRECTIVE.match(line)
        if not m:
            break  # code before the directives looked for
        found.append((m.group(1), m.group(2).strip()))
        if len(found) == count:
            break
    return found


def guarded(path):
    d = directives(path, 2)
    if d and d[0] == ("pragma", "once"):
        return True
    return (len(d) == 2 and d[0][0] == "ifndef" and d[1][0] == "define" and
            d[1][1].split()[:1] == d[0][1].split()[:1])


def first_include(path):
    """The header a source includes before anything else, as spelt, or None."""
    d = directives(path, 1)
    if d and d[0][0] == "include":
        m = re.match(r'"([^"]+)"', d[0][1])
        if m:
            return m.group(1)
    return None


def objects_built_alone(build, commands):
    """(target, source path) -> object (relative to the build) for every source that the build
    compiles as a unit of its own without a forced include, and the build tool, where it is one
    that this check can ask to bring single objects up to date (Ninja)."""
    generator = program = None
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8", errors="replace") as f:
        for line in f:
            if line.startswith("CMAKE_GENERATOR:"):
                generator = line.split("=", 1)[1].strip()
            elif line.startswith("CMAKE_MAKE_PROGRAM:"):
                program = line.split("=", 1)[1].strip()
    if generator != "Ninja" or not program:
        return {}, None
    found = {}
    for c in commands:
        args = shlex.split(c["command"])
        if "-include" in args or "-o" not in args:
            continue
        obj = args[args.index("-o") + 1]
        m = re.match(r"CMakeFiles/([^/]+)\.dir/", obj)
        if m:
            source = os.path.abspath(os.path.join(c["directory"], c["file"]))
            found[(m.group(1), source)] = obj
    return found, program


def built(build_tool, build, objects, jobs):
    """Whether the build tool brings the objects up to date: a source changed since the last build
    is compiled now, with its library's command. (Where it fails, the caller compiles each source
    itself, which names the ones at fault.)"""
    r = subprocess.run([build_tool, "-C", build, f"-j{jobs}"] + objects,
                       capture_output=True, text=True)
    return r.returncode == 0


def main():
    build, source = (os.path.abspath(a) for a in sys.argv[1:3])
    libs = []  # (target, folder under src)
    with open(os.path.join(build, "layering-manifest.txt")) as f:
        for line in f:
            parts = line.split()
            if parts:
                libs.append((parts[0], parts[1]))
    command_of = compile_command.command_finder(build)
    with open(os.path.join(build, "compile_commands.json")) as f:
        built_alone, build_tool = objects_built_alone(build, json.load(f))

    def files_under(root, suffix):
        found = []
        for d, _, files in os.walk(root):
            found += [os.path.join(d, n) for n in files if n.endswith(suffix)]
        return sorted(found)

    jobs = []  # (path, include spelling or None for a source, compile entry)
    by_build = []  # (path, object, compile entry): sources the build compiles alone
    failures = []
    covered = set()  # headers (spelt from src/) that a checked source includes first
    sources = headers = 0
    for target, folder in libs:
        entry = command_of(target)
        for c in files_under(os.path.join(source, "src", folder), ".cpp"):
            if entry is None:
                failures.append(f"FAIL: no compile command for {target} ({c})")
                continue
            obj = built_alone.get((target, os.path.abspath(c)))
            if obj is not None:
                by_build.append((c, obj, entry))
            else:
                jobs.append((c, None, entry))
            sources += 1
            spelt = first_include(c)
            if spelt and os.path.isfile(os.path.join(source, "src", spelt)):
                covered.add(spelt)
    all_headers = []
    for target, folder in libs:
        entry = command_of(target)
        for h in files_under(os.path.join(source, "src", folder), ".h"):
            all_headers.append(h)
            spelt = os.path.relpath(h, os.path.join(source, "src"))
            if spelt in covered:
                continue
            if entry is None:
                failures.append(f"FAIL: no compile command for {target} ({h})")
            else:
                jobs.append((h, spelt, entry))
                headers += 1
    topmost = None
    for target, folder in libs:
        test = "test_" + folder.replace("/", "_")
        entry = command_of(test)
        if entry is None:
            continue
        topmost = topmost or entry
        if target in ("engine_print", "engine_tables", "pagelayout", "ui_actions"):
            topmost = entry
        for h in files_under(os.path.join(source, "tests", folder), ".h"):
            all_headers.append(h)
            jobs.append((h, h, entry))
            headers += 1
    if topmost is not None:
        for h in files_under(os.path.join(source, "tests", "support"), ".h"):
            all_headers.append(h)
            jobs.append((h, h, topmost))
            headers += 1
    if not sources or not all_headers:
        print("FAIL: no sources or no headers found")
        return 1
    for h in all_headers:
        if not guarded(h):
            failures.append(f"FAIL: {os.path.relpath(h, source)} has no #pragma once or include guard first")

    # As many compilers as this process may use cores (CI pins the run to two).
    workers = max(1, min(len(os.sched_getaffinity(0)), 8))
    if by_build and not built(build_tool, build, [obj for _, obj, _ in by_build], workers):
        print(f"the build of the {len(by_build)} sources it compiles alone failed; compiling each here")
        jobs += [(c, None, entry) for c, _, entry in by_build]
        by_build = []

    tmp = tempfile.mkdtemp(prefix="headers-")

    def run(i, job):
        path, spelling, entry = job
        if spelling is None:  # a source: compiled as it is
            src = path
        else:  # a header: included twice, so a guard that does not guard shows as well
            src = os.path.join(tmp, f"alone{i}.cpp")
            with open(src, "w") as f:
                f.write(f'#include "{spelling}"\n#include "{spelling}"\n')
        if IN_PROCESS:
            errors = IN_PROCESS.errors(compile_args(entry)[1:], src, entry["directory"])
        else:
            r = subprocess.run(compile_args(entry) + ["-fsyntax-only", src], cwd=entry["directory"],
                               capture_output=True, text=True)
            errors = r.stderr if r.returncode != 0 else ""
        if errors:
            return f"FAIL: {os.path.relpath(path, source)} does not compile on its own:\n{errors[:3000]}"
        return None

    with concurrent.futures.ThreadPoolExecutor(max_workers=workers) as pool:
        failures += [f for f in pool.map(run, range(len(jobs)), jobs) if f]
    for f in failures:
        print(f)
    print(f"{sources} sources ({len(by_build)} of them by the build itself) and {headers} headers "
          f"compiled alone ({len(covered)} more headers proven by the sources that include them "
          f"first), {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
