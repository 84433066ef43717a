#!/usr/bin/env bash
# Writes the fixtures of the document corpus test beside the RTF files of the corpus:
# - NAME.json: pandoc's reading of NAME.rtf ("pandoc -f rtf -t json"), and NAME.pandoc: the
#   figures the test compares, taken from it: the paragraph count of the main text, each table's
#   grid and spans, each list item's level and number text, the footnote count, the link targets;
# - lo_mixed.fodt: LibreOffice's flat ODF export of lo_mixed.rtf (the file of mixed runs), and
#   lo_mixed.runs: its text runs with bold, italic, underline, size, font and colour.
# make_corpus.sh runs it after writing the RTF files; it also runs alone over the committed RTF
# files (needs pandoc, LibreOffice and python3; scripts/setup.sh --corpus). Commit what it writes.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d /tmp/tavrelo-rtfdoc.XXXXXX)"
trap 'rm -rf "$work"' EXIT
profile="-env:UserInstallation=file://$work/profile"
for tool in soffice pandoc python3; do
  command -v "$tool" >/dev/null || { echo "make_doc_fixtures.sh: $tool is missing" >&2; exit 1; }
done

for f in "$here"/*.rtf; do
  n="$(basename "${f%.rtf}")"
  pandoc -f rtf -t json "$f" >"$here/$n.json"
  python3 - "$here/$n.json" >"$here/$n.pandoc" <<'PY'
import json, sys

doc = json.load(open(sys.argv[1], encoding="utf-8"))
paragraphs = 0
tables, lists, links = [], [], []
notes = 0

def has_text(inlines):
    return any(i.get("t") in ("Str", "Code", "Math", "Image") or
               (isinstance(i.get("c"), list) and has_text([x for x in i["c"] if isinstance(x, dict)]))
               for i in inlines if isinstance(i, dict))

def roman(n):
    vals = [(1000, "m"), (900, "cm"), (500, "d"), (400, "cd"), (100, "c"), (90, "xc"), (50, "l"), (40, "xl"),
            (10, "x"), (9, "ix"), (5, "v"), (4, "iv"), (1, "i")]
    r = ""
    for v, s in vals:
        while n >= v:
            r += s
            n -= v
    return r

def number_text(n, style, delim):
    if style == "LowerAlpha":
        s = chr(ord("a") + (n - 1) % 26)
    elif style == "UpperAlpha":
        s = chr(ord("A") + (n - 1) % 26)
    elif style == "LowerRoman":
        s = roman(n)
    elif style == "UpperRoman":
        s = roman(n).upper()
    else:
        s = str(n)
    return {"OneParen": s + ")", "TwoParens": "(" + s + ")"}.get(delim, s + ".")

def inlines(xs):
    global notes
    for i in xs:
        if not isinstance(i, dict):
            continue
        t, c = i.get("t"), i.get("c")
        if t == "Note":
            notes += 1
            blocks(c, main=False, level=0)
            continue
        if t == "Link":
            links.append(c[2][0])
        if isinstance(c, list):
            for part in c:
                if isinstance(part, list):
                    inlines(part)
                elif isinstance(part, dict):
                    inlines([part])

def blocks(xs, main, level):
    global paragraphs
    for b in xs:
        t, c = b.get("t"), b.get("c")
        if t in ("Para", "Plain", "Header"):
            content = c[2] if t == "Header" else c
            if main and has_text(content):
                paragraphs += 1
            inlines(content)
        elif t in ("CodeBlock", "RawBlock"):
            if main:
                paragraphs += 1
        elif t == "LineBlock":
            for line in c:
                inlines(line)
            if main:
                paragraphs += 1
        elif t == "BlockQuote":
            blocks(c, main, level)
        elif t == "Div":
            blocks(c[1], main, level)
        elif t == "BulletList":
            for item in c:
                if main:
                    lists.append("list %d bullet" % (level + 1))
                blocks(item, main, level + 1)
        elif t == "OrderedList":
            start, style, delim = c[0][0], c[0][1]["t"], c[0][2]["t"]
            for k, item in enumerate(c[1]):
                if main:
                    lists.append("list %d %s" % (level + 1, number_text(start + k, style, delim)))
                blocks(item, main, level + 1)
        elif t == "Table":
            head, bodies, foot = c[3], c[4], c[5]
            rows = list(head[1])
            for body in bodies:
                rows += body[2] + body[3]
            rows += foot[1]
            spans = []
            for r, row in enumerate(rows):
                col = 0
                for cell in row[1]:
                    if cell[2] > 1 or cell[3] > 1:
                        spans.append("span %d %d %d %d" % (r, col, cell[2], cell[3]))
                    col += cell[3]
                    blocks(cell[4], False, 0)
            tables.append(" ".join(["table %d %d" % (len(rows), len(c[2]))] + spans))
        elif t == "DefinitionList":
            for term, defs in c:
                inlines(term)
                for d in defs:
                    blocks(d, main, level)

blocks(doc["blocks"], True, 0)
print("paragraphs %d" % paragraphs)
for t in tables:
    print(t)
for l in lists:
    print(l)
print("footnotes %d" % notes)
for l in links:
    print("link " + l)
PY
done

# The mixed runs: LibreOffice's flat ODF of lo_mixed.rtf, and its runs as
# "text<TAB>bold<TAB>italic<TAB>underline<TAB>half points<TAB>font<TAB>colour" (colour as RRGGBB,
# "auto" for none), adjacent runs of equal formatting joined.
soffice "$profile" --headless --convert-to fodt --outdir "$work" "$here/lo_mixed.rtf" >/dev/null 2>&1
cp "$work/lo_mixed.fodt" "$here/lo_mixed.fodt"
python3 - "$here/lo_mixed.fodt" >"$here/lo_mixed.runs" <<'PY'
import sys
import xml.etree.ElementTree as ET

NS = {
    "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
    "style": "urn:oasis:names:tc:opendocument:xmlns:style:1.0",
    "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
    "fo": "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0",
    "svg": "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0",
    "table": "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
}
def q(p):
    pre, name = p.split(":")
    return "{%s}%s" % (NS[pre], name)

root = ET.parse(sys.argv[1]).getroot()
faces = {f.get(q("style:name")): (f.get(q("svg:font-family")) or "").strip("'\"")
         for f in root.iter(q("style:font-face"))}
styles, defaults = {}, {}
for s in root.iter(q("style:style")):
    styles[(s.get(q("style:family")), s.get(q("style:name")))] = s
for s in root.iter(q("style:default-style")):
    defaults[s.get(q("style:family"))] = s

def own(s):
    p = {}
    tp = s.find(q("style:text-properties")) if s is not None else None
    if tp is None:
        return p
    if tp.get(q("fo:font-weight")) is not None:
        p["bold"] = tp.get(q("fo:font-weight")) == "bold"
    if tp.get(q("fo:font-style")) is not None:
        p["italic"] = tp.get(q("fo:font-style")) == "italic"
    if tp.get(q("style:text-underline-style")) is not None:
        p["underline"] = tp.get(q("style:text-underline-style")) != "none"
    size = tp.get(q("fo:font-size"))
    if size and size.endswith("pt"):
        p["size"] = round(float(size[:-2]) * 2)
    if tp.get(q("style:font-name")) is not None:
        p["font"] = faces.get(tp.get(q("style:font-name")), tp.get(q("style:font-name")))
    color = tp.get(q("fo:color"))
    if color is not None:
        p["color"] = color[1:].upper()
    if tp.get(q("style:use-window-font-color")) == "true":
        p["color"] = "auto"
    return p

def chain(family, name):
    out, seen = [], set()
    while name and (family, name) in styles and name not in seen:
        seen.add(name)
        s = styles[(family, name)]
        out.insert(0, own(s))
        name = s.get(q("style:parent-style-name"))
    return out

def props(para_style, span_styles):
    p = {"bold": False, "italic": False, "underline": False, "size": 24, "font": "", "color": "auto"}
    p.update(own(defaults.get("paragraph")))
    for d in chain("paragraph", para_style):
        p.update(d)
    for sp in span_styles:
        for d in chain("text", sp):
            p.update(d)
    if p["color"] == "000000":
        p["color"] = "auto"
    return p

runs = []
def add(text, p):
    if not text:
        return
    key = (p["bold"], p["italic"], p["underline"], p["size"], p["font"], p["color"])
    if runs and runs[-1][1] == key:
        runs[-1][0] += text
    else:
        runs.append([text, key])

def walk_para(el, para_style, spans):
    add(el.text or "", props(para_style, spans))
    for ch in el:
        tag = ch.tag
        if tag == q("text:span"):
            walk_para(ch, para_style, spans + [ch.get(q("text:style-name"))])
        elif tag == q("text:s"):
            add(" " * int(ch.get(q("text:c"), "1")), props(para_style, spans))
        elif tag == q("text:tab"):
            add("\t", props(para_style, spans))
        elif tag in (q("text:note"),):
            pass
        elif tag in (q("text:a"), q("text:bookmark-ref"), q("text:sequence"), q("text:page-count"),
                     q("text:date"), q("text:page-number")):
            walk_para(ch, para_style, spans)
        add(ch.tail or "", props(para_style, spans))

body = root.find(q("office:body")).find(q("office:text"))
for el in body.iter():
    if el.tag in (q("text:p"), q("text:h")):
        walk_para(el, el.get(q("text:style-name")), [])
for text, key in runs:
    text = text.replace("\t", " ").replace("\n", " ")
    if not text.strip():
        continue
    print("\t".join([text, str(int(key[0])), str(int(key[1])), str(int(key[2])), str(key[3]), key[4], key[5]]))
PY
