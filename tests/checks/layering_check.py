#!/usr/bin/env python3
"""The build's layering, tried with the compiler itself.

For every library (and the test program of each), probe sources are run through the preprocessor
with that target's own compile command from compile_commands.json, as if they were the target's
files (what a target may see is decided by its include paths and the stubs that stop a hidden
header with an #error, all of which the preprocessor settles):
  - a header of every library the target does not stand on must not be found;
  - above the platform, third-party headers (Qt, ICU, HarfBuzz, FreeType, fontconfig, libjpeg)
    and the platform's internal headers must not be found;
  - the target's own headers and those of the libraries below it must be found with everything
    they include (so that a failure above is the include's fault, not the probe's).
A target's probes share a few compiles (see run below); a header is probed alone where that
settles it or names what failed: an include must fail, naming the header (not found, or its stub).
Usage: layering_check.py <build dir> <source dir>
"""
import concurrent.futures
import itertools
import os
import subprocess
import sys
import tempfile

import compile_command

FOREIGN = ["QImage", "QtGui/QImage", "QWidget", "unicode/ucnv.h", "unicode/ubidi.h", "hb.h", "hb-ft.h",
           "ft2build.h", "freetype/freetype.h", "fontconfig/fontconfig.h", "jpeglib.h"]


def main():
    build, source = (os.path.abspath(a) for a in sys.argv[1:3])
    libs = []  # (name, folder, names below)
    with open(os.path.join(build, "layering-manifest.txt")) as f:
        for line in f:
            parts = line.split()
            if parts:
                below = parts[2].split(",") if len(parts) > 2 and not parts[2].endswith("NOTFOUND") else []
                libs.append((parts[0], parts[1], [b for b in below if b]))
    command_of = compile_command.command_finder(build)

    def headers_of(folder):
        root = os.path.join(source, "src", folder)
        found = []
        for d, _, files in os.walk(root):
            found += [os.path.relpath(os.path.join(d, n), os.path.join(source, "src"))
                      for n in files if n.endswith(".h")]
        return sorted(found)

    internal = set()
    for name, folder, _ in libs:
        public_root = os.path.join(build, "include", "public", name)
        for h in headers_of(folder):
            if not os.path.exists(os.path.join(public_root, h)):
                internal.add(h)
    if not internal:
        print("FAIL: no internal platform header found; the probe for them would test nothing")
        return 1

    probes = []  # (target, include, should compile)
    for name, folder, below in libs:
        targets = [name]
        test_name = "test_" + folder.replace("/", "_")
        if command_of(test_name):
            targets.append(test_name)
        for target in targets:
            own = headers_of(folder)
            if own:
                probes.append((target, own[0], True))
            for other, ofolder, _ in libs:
                hs = headers_of(ofolder)
                if other == name or not hs:
                    continue
                if other in below:
                    public = [h for h in hs if h not in internal]
                    if public:
                        probes.append((target, public[0], True))
                else:
                    probes.append((target, hs[0], False))
            if not folder.startswith("platform/") or target != name:
                probes += [(target, h, False) for h in FOREIGN]
                probes += [(target, h, False) for h in sorted(internal)]

    tmp = tempfile.mkdtemp(prefix="layering-")
    counter = itertools.count()

    def spelt(header):
        return f"<{header}>" if header in FOREIGN else f'"{header}"'

    def preprocess(target, text, output=False):
        """(return code, output if asked for, errors) of the target's command run over a probe file."""
        entry = command_of(target)
        src = os.path.join(tmp, f"probe{next(counter)}.cpp")
        with open(src, "w") as f:
            f.write(text)
        args = compile_command.compile_args(entry) + ["-E", "-P", src]
        if not output:
            args += ["-o", os.devnull]
        r = subprocess.run(args, cwd=entry["directory"], capture_output=True, text=True)
        return r.returncode, r.stdout, r.stderr

    def alone(target, header, ok):
        """The probe of one header: included alone, it is found, or the compile fails naming it."""
        rc, _, err = preprocess(target, f"#include {spelt(header)}\n")
        if ok and rc != 0:
            return f"FAIL: {target} cannot include {header}, which it may:\n{err[:2000]}"
        if not ok:
            if rc == 0:
                return f"FAIL: {target} reaches {header}, which it must not see"
            if header not in err and os.path.basename(header) not in err:
                return f"FAIL: {target} with {header} fails for another reason:\n{err[:2000]}"
        return None

    def run(target):
        """A target's probes, a few compiles for all of them (each compile starts the compiler,
        which costs more than what it reads): the headers it may include, all in one file, and one
        file asking of every header it must not see whether the include path finds it. What that
        finds (a stub of a third-party header, or a header the target must not see) and any file
        that fails is probed header by header, as the failures are named."""
        mine = [(h, ok) for t, h, ok in probes if t == target]
        if command_of(target) is None:
            return [f"FAIL: no compile command for {target}"]
        allowed = [h for h, ok in mine if ok]
        hidden = [h for h, ok in mine if not ok]
        single = []
        if allowed:
            rc, _, _ = preprocess(target, "".join(f"#include {spelt(h)}\n" for h in allowed))
            if rc != 0:
                single += [(h, True) for h in allowed]
        if hidden:
            marks = "".join(f"#if __has_include({spelt(h)})\nlayering_probe_reached {i}\n#endif\n"
                            for i, h in enumerate(hidden))
            rc, out, _ = preprocess(target, marks, output=True)
            if rc != 0:
                single += [(h, False) for h in hidden]
            else:
                reached = {int(line.split()[1]) for line in out.splitlines()
                           if line.startswith("layering_probe_reached ")}
                single += [(hidden[i], False) for i in sorted(reached)]
        return [f for f in (alone(target, h, ok) for h, ok in single) if f]

    targets = list(dict.fromkeys(t for t, _, _ in probes))
    workers = max(1, min(len(os.sched_getaffinity(0)), 8))
    with concurrent.futures.ThreadPoolExecutor(max_workers=workers) as pool:
        failures = [f for found in pool.map(run, targets) for f in found]
    for f in failures:
        print(f)
    print(f"{len(probes)} probes of {len(targets)} targets, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
