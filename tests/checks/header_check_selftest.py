#!/usr/bin/env python3
"""The header check on a small tree of its own: a source that the build compiles alone (its own
compile command, no forced include) is left to the build tool, every other source is compiled by
the check, and a source that does not compile alone fails the check whichever way it is proven.
Usage: header_check_selftest.py"""
import json
import os
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "header_check.py")

FILES = {
    "src/lib/Lib.h": '#pragma once\n#include <string>\ninline std::string Name() { return "x"; }\n',
    "src/lib/Good.cpp": '#include "lib/Lib.h"\nint Good() { return int(Name().size()); }\n',
    # Compiles only where something else brought in <vector> (a unity neighbour, a forced include).
    "src/lib/Forgot.cpp": "int Forgot() { std::vector<int> v{1}; return int(v.size()); }\n",
}

# (what, generator, build tool's exit status, Forgot.cpp's entry: (target, forced include),
#  expected exit status of the check, text its output must hold)
CASES = [
    ("a source built with a forced include is compiled by the check",
     "Ninja", 0, ("lib", True), 1, "src/lib/Forgot.cpp does not compile on its own"),
    ("sources the build compiles alone are left to it",
     "Ninja", 0, ("lib", False), 0, "2 sources (2 of them by the build itself)"),
    ("where the build of those fails, the check compiles each and names the one at fault",
     "Ninja", 1, ("lib", False), 1, "src/lib/Forgot.cpp does not compile on its own"),
    ("another target's compile of a source proves nothing for its library",
     "Ninja", 0, ("prog", False), 1, "src/lib/Forgot.cpp does not compile on its own"),
    ("a build tool that cannot be asked for single objects leaves every source to the check",
     "Unix Makefiles", 0, ("lib", False), 1, "src/lib/Forgot.cpp does not compile on its own"),
]


def run_case(tmp, generator, status, forgot, expected_status, expected_text):
    src, build = os.path.join(tmp, "tree"), os.path.join(tmp, "build")
    for d in (src, build):
        subprocess.run(["rm", "-rf", d], check=True)
    for name, text in FILES.items():
        os.makedirs(os.path.dirname(os.path.join(src, name)), exist_ok=True)
        with open(os.path.join(src, name), "w") as f:
            f.write(text)
    os.makedirs(build)
    tool, called = os.path.join(tmp, "tool.sh"), os.path.join(tmp, "called")
    with open(tool, "w") as f:
        f.write(f'#!/bin/sh\necho "$@" > "{called}"\nexit {status}\n')
    os.chmod(tool, 0o755)
    with open(os.path.join(build, "CMakeCache.txt"), "w") as f:
        f.write(f"CMAKE_GENERATOR:INTERNAL={generator}\nCMAKE_MAKE_PROGRAM:FILEPATH={tool}\n")
    with open(os.path.join(build, "layering-manifest.txt"), "w") as f:
        f.write("lib lib \n")

    def entry(target, name, forced):
        path = os.path.join(src, "src/lib", name)
        command = f"c++ -I{src}/src -std=c++20 " + ("-include vector " if forced else "")
        command += f"-o CMakeFiles/{target}.dir/src/lib/{name}.o -c {path}"
        return {"directory": build, "command": command, "file": path}

    with open(os.path.join(build, "compile_commands.json"), "w") as f:
        json.dump([entry("lib", "Good.cpp", False), entry(forgot[0], "Forgot.cpp", forgot[1])], f)
    if os.path.exists(called):
        os.remove(called)
    r = subprocess.run([sys.executable, CHECK, build, src], capture_output=True, text=True)
    problems = []
    if r.returncode != expected_status:
        problems.append(f"exit status {r.returncode}, expected {expected_status}")
    if expected_text not in r.stdout:
        problems.append(f"no '{expected_text}' in its output")
    # The build tool, where asked, is asked for the objects of the sources it compiles alone.
    if generator == "Ninja":
        asked = open(called).read() if os.path.exists(called) else ""
        if "CMakeFiles/lib.dir/src/lib/Good.cpp.o" not in asked:
            problems.append("the build tool was not asked for Good.cpp's object "
                            f"(asked: '{asked.strip()}')")
    return problems, r.stdout + r.stderr


def main():
    failed = 0
    with tempfile.TemporaryDirectory(prefix="header-check-") as tmp:
        for what, generator, status, forgot, expected_status, expected_text in CASES:
            problems, output = run_case(tmp, generator, status, forgot, expected_status,
                                        expected_text)
            if problems:
                failed += 1
                print(f"FAIL: {what}: {'; '.join(problems)}\n{output}")
    print(f"{len(CASES) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
