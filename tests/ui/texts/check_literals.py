#!/usr/bin/env python3
"""No message box of the interface shows a text typed into the code.

Every call of a message box in src/app and src/ui (the actions' RVAMessageBoxProc and
RVAMessageBox, the toolkit's MessageBoxW and ShowMessageBox, the forms' ShowBox, ShowError and
Fail) takes its text and caption from the catalogue: a string literal with letters among its
arguments (wrapped in a conversion or not) is a text a person reads in English whatever the
language chosen.

  check_literals.py SOURCE_DIR   exits non-zero and names file and line of every such call
"""
import pathlib
import re
import sys

CALLS = re.compile(r"\b(RVAMessageBoxProc|RVAMessageBox|MessageBoxW|ShowMessageBox|ShowBox|ShowError|Fail)\s*\(")
# A literal a person would read: two letters in a row (u"", u"-", u"%s" and the like pass).
WORDS = re.compile(r'(?:u|L|u8)?"((?:[^"\\]|\\.)*)"')


def arguments(text, start):
    """The call's argument text from just after its parenthesis to the one that closes it, nested
    calls included (a literal wrapped in a conversion is still shown); None when it does not close."""
    depth, i, in_str = 0, start, False
    while i < len(text):
        c = text[i]
        if in_str:
            if c == "\\":
                i += 2
                continue
            if c == '"':
                in_str = False
        elif c == '"':
            in_str = True
        elif c in "({":
            depth += 1
        elif c in ")}":
            if depth == 0:
                return text[start:i]
            depth -= 1
        i += 1
    return None


def strip_comments(text):
    # Comments blanked, line breaks kept so that line numbers hold; strings left alone.
    out, i, n = [], 0, len(text)
    while i < n:
        if text.startswith("//", i):
            j = text.find("\n", i)
            i = n if j < 0 else j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        elif text[i] in "\"'":
            # A string or character literal, kept whole (a slash in it is no comment).
            j = i + 1
            while j < n and text[j] != text[i]:
                j += 2 if text[j] == "\\" else 1
            out.append(text[i:j + 1])
            i = j + 1
        else:
            out.append(text[i])
            i += 1
    return "".join(out)


def faults_in(path):
    text = strip_comments(path.read_text(encoding="utf-8"))
    found = []
    for m in CALLS.finditer(text):
        args = arguments(text, m.end())
        if args is None:
            continue
        for lit in WORDS.finditer(args):
            if re.search(r"[^\W\d_]{2}", lit.group(1)):
                line = text.count("\n", 0, m.start()) + 1
                found.append(f"{path}:{line}: {m.group(1)} shows the typed text \"{lit.group(1)}\"")
    return found


def main():
    root = pathlib.Path(sys.argv[1])
    faults = []
    for folder in ("src/app", "src/ui"):
        for path in sorted((root / folder).rglob("*")):
            if path.suffix in (".cpp", ".h"):
                faults += faults_in(path)
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
