#!/usr/bin/env python3
"""The unity name check on small sources of its own: each kind of file-local name that two sources
of one library share fails it, above all two helpers of one name with different parameters (which
a unit would take as overloads without a word); names a unit keeps apart (members, locals, names
of another library's sources, public names) pass.
Usage: unity_names_selftest.py"""
import os
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "unity_names.py")

# (what, first source, second source, whether the second belongs to another library,
#  expected exit status, name the output must report or None)
CASES = [
    ("helpers of one name with different parameters in anonymous namespaces",
     "namespace {\nint Width(int a) { return a; }\n}\n",
     "namespace {\nint Width(double a) { return int(a); }\n}\n", False, 1, "'Width'"),
    ("static functions of one name",
     "static bool Inside(int x) { return x > 0; }\n",
     "static bool Inside(long x, long y) { return x < y; }\n", False, 1, "'Inside'"),
    ("a static function and an anonymous-namespace one",
     "static int Pick() { return 1; }\n",
     "namespace {\nint Pick(int k) { return k; }\n}\n", False, 1, "'Pick'"),
    ("constants",
     "namespace {\nconstexpr int Depth = 64;\n}\n",
     "namespace {\nconstexpr int Depth = 32;\n}\n", False, 1, "'Depth'"),
    ("types",
     "namespace {\nstruct TRun { int a; };\n}\n",
     "namespace {\nclass TRun { int b; };\n}\n", False, 1, "'TRun'"),
    ("macros",
     "#define LIMIT 4\nint A() { return LIMIT; }\n",
     "#define LIMIT 5\nint B() { return LIMIT; }\n", False, 1, "'LIMIT'"),
    ("an anonymous namespace inside a named one",
     "namespace rv {\nnamespace {\nint Scale(int a) { return a; }\n}\n}\n",
     "namespace rv {\nnamespace {\nint Scale(int a, int b) { return a * b; }\n}\n}\n", False, 1, "'Scale'"),
    ("members of file-local types of one name",
     "namespace {\nstruct TA { int Count() const { return 1; } };\n}\nint A() { return TA().Count(); }\n",
     "namespace {\nstruct TB { int Count() const { return 2; } };\n}\nint B() { return TB().Count(); }\n",
     False, 0, None),
    ("local variables and lambdas of one name",
     "int A() { int total = 1; auto add = [&](int k) { total += k; }; add(2); return total; }\n",
     "int B() { int total = 3; auto add = [&](int k) { total -= k; }; add(1); return total; }\n",
     False, 0, None),
    ("the same helper name in sources of two libraries",
     "namespace {\nint Width(int a) { return a; }\n}\n",
     "namespace {\nint Width(double a) { return int(a); }\n}\n", True, 0, None),
]


def main():
    failed = 0
    with tempfile.TemporaryDirectory(prefix="unity-names-") as tmp:
        for what, first, second, apart, expected_status, expected_name in CASES:
            a, b = os.path.join(tmp, "A.cpp"), os.path.join(tmp, "B.cpp")
            for path, text in ((a, first), (b, second)):
                with open(path, "w") as f:
                    f.write(text)
            manifest = os.path.join(tmp, "unity-manifest.txt")
            with open(manifest, "w") as f:
                f.write(f"lib\t{a}\n" + f"other\t{b}\n" if apart else f"lib\t{a}\t{b}\n")
            r = subprocess.run([sys.executable, CHECK, manifest], capture_output=True, text=True)
            ok = r.returncode == expected_status and (expected_name is None or expected_name in r.stdout)
            print(f"{'ok' if ok else 'FAIL'}: {what}")
            if not ok:
                failed += 1
                print(f"  exit status {r.returncode}, expected {expected_status}\n{r.stdout}{r.stderr}")
    print(f"{len(CASES) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
