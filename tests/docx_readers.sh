#!/usr/bin/env bash
# Opens the DOCX package our writer produces with independent readers and compares what they read
# with what the document holds: the archive checkers (unzip, python's zipfile), the XML checker
# (xmllint) on every part, the entry order, the content type and relationship of every part,
# LibreOffice (the text, and the table grid with its row- and column-spanning cells from its flat
# ODF), pandoc (headings, list levels, table grid, footnotes, link targets) and python-docx (style
# names, header text). The sample is written by the test TableDocX.SampleDocumentForReaders of
# test_engine_tables.
#
#   tests/docx_readers.sh [build directory, default build/nopch]
#
# Each reader that is not installed is skipped with a message (scripts/setup.sh installs unzip,
# xmllint and python-docx; scripts/setup.sh --corpus LibreOffice and pandoc).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/nopch}
program=$build/test_engine_tables
if [ ! -x "$program" ]; then
  echo "docx_readers: $program is missing; build the target test_engine_tables first" >&2
  exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/out"
TAVRELO_DOCX_SAMPLE_DIR=$work QT_QPA_PLATFORM=offscreen "$program" \
  --gtest_filter=TableDocX.SampleDocumentForReaders >"$work/test.log" 2>&1 ||
  { cat "$work/test.log"; echo "docx_readers: the sample test failed" >&2; exit 1; }
[ -s "$work/sample.docx" ] || { echo "docx_readers: no sample written" >&2; exit 1; }

have() { command -v "$1" >/dev/null 2>&1; }
status() { "$@" >/dev/null 2>&1 && echo 1 || echo 0; }

unzip_ok=-
if have unzip; then unzip_ok=$(status unzip -t "$work/sample.docx"); else echo "docx_readers: unzip is not installed; skipped"; fi
xmllint_ok=-
if have xmllint; then
  xmllint_ok=1
  python3 - "$work/sample.docx" "$work/parts" <<'PYTHON'
import os, sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
for i, n in enumerate(z.namelist()):
    if n.endswith(".xml") or n.endswith(".rels"):
        os.makedirs(sys.argv[2], exist_ok=True)
        with open(os.path.join(sys.argv[2], "%02d" % i), "wb") as f:
            f.write(z.read(n))
PYTHON
  for part in "$work"/parts/*; do
    xmllint --noout "$part" 2>>"$work/xmllint.log" || xmllint_ok=0
  done
else
  echo "docx_readers: xmllint is not installed; skipped"
fi
have_soffice=0
if have soffice; then
  have_soffice=1
  # A profile of its own, so that a running office or a user's settings play no part.
  # The profile's first settings (tests/data/office/registrymodifications.xcu): no graphics
  # self-tests of the suite at each start.
  mkdir -p "$work/profile/user"
  cp "$root/tests/data/office/registrymodifications.xcu" "$work/profile/user/"
  for format in txt:Text fodt; do
    timeout 180 soffice -env:UserInstallation="file://$work/profile" --headless --convert-to "$format" \
      --outdir "$work/out" "$work/sample.docx" >>"$work/soffice.log" 2>&1 || true
  done
else
  echo "docx_readers: LibreOffice (soffice) is not installed; its checks are skipped"
fi
have_pandoc=0
if have pandoc; then
  have_pandoc=1
  pandoc -f docx -t json "$work/sample.docx" >"$work/sample.json" 2>"$work/pandoc.log" || true
else
  echo "docx_readers: pandoc is not installed; its checks are skipped"
fi
# python-docx may belong to the system's interpreter only.
pydocx=
for p in python3 /usr/bin/python3; do
  if have "$p" && "$p" -c 'import docx' >/dev/null 2>&1; then pydocx=$p; break; fi
done
if [ -n "$pydocx" ]; then
  "$pydocx" - "$work/sample.docx" >"$work/pydocx.txt" 2>&1 <<'PYTHON' || true
import sys, docx
d = docx.Document(sys.argv[1])
print("STYLES", "|".join(sorted(s.name for s in d.styles)))
print("HEADER", "|".join(p.text for p in d.sections[0].header.paragraphs))
print("FIRST", d.paragraphs[0].style.name, "|", d.paragraphs[0].text)
PYTHON
else
  echo "docx_readers: python-docx (python3-docx) is not installed; its checks are skipped"
fi

python3 - "$work" "$unzip_ok" "$xmllint_ok" "$have_soffice" "$have_pandoc" "$pydocx" <<'PYTHON'
import json, os, posixpath, re, subprocess, sys, zipfile
import xml.etree.ElementTree as ET

work, unzip_ok, xmllint_ok, have_soffice, have_pandoc, pydocx = sys.argv[1:7]
passed = failed = 0

def check(name, ok, detail=""):
    global passed, failed
    if ok:
        passed += 1
        print(f"ok    {name}")
    else:
        failed += 1
        print(f"FAIL  {name} {detail}")

docx = os.path.join(work, "sample.docx")
if unzip_ok != "-":
    check("unzip -t accepts the archive", unzip_ok == "1")
r = subprocess.run([sys.executable, "-m", "zipfile", "-t", docx], capture_output=True)
check("python3 -m zipfile -t accepts the archive", r.returncode == 0, r.stderr[-300:])
if xmllint_ok != "-":
    check("xmllint: every part is well-formed", xmllint_ok == "1", open(os.path.join(work, "xmllint.log")).read()[-500:])

z = zipfile.ZipFile(docx)
names = z.namelist()
order = ["word/settings.xml", "word/numbering.xml", "word/header.xml", "word/media/img1.png", "word/document.xml",
         "word/fontTable.xml", "word/styles.xml", "word/_rels/document.xml.rels", "word/footnotes.xml",
         "_rels/.rels", "[Content_Types].xml"]
check("entries in the package writer's order", names == order, names)

types = ET.fromstring(z.read("[Content_Types].xml"))
CT = "{http://schemas.openxmlformats.org/package/2006/content-types}"
defaults = {d.get("Extension").lower(): d.get("ContentType") for d in types.iter(CT + "Default")}
overrides = {o.get("PartName"): o.get("ContentType") for o in types.iter(CT + "Override")}
targets = set()
RS = "{http://schemas.openxmlformats.org/package/2006/relationships}"
for n in names:
    if not n.endswith(".rels"):
        continue
    source_dir = posixpath.dirname(posixpath.dirname(n))  # word/_rels/x.rels -> word
    for rel in ET.fromstring(z.read(n)).iter(RS + "Relationship"):
        if rel.get("TargetMode") == "External":
            continue
        targets.add(posixpath.normpath(posixpath.join(source_dir, rel.get("Target"))))
for n in names:
    if n.endswith(".rels") or n == "[Content_Types].xml":
        continue
    has_type = "/" + n in overrides or n.rsplit(".", 1)[-1].lower() in defaults
    check(f"'{n}' has a content type", has_type)
    check(f"'{n}' has a relationship", n in targets, sorted(targets))

doc_text = [l.strip() for l in open(os.path.join(work, "sample.txt"), encoding="utf-8").read().splitlines() if l.strip()]

if have_soffice == "1":
    txt = os.path.join(work, "out", "sample.txt")
    check("LibreOffice converts to text", os.path.exists(txt))
    if os.path.exists(txt):
        lines = [l.strip() for l in open(txt, encoding="utf-8-sig").read().splitlines() if l.strip()]
        check("LibreOffice text equals the document's text", lines == doc_text, (lines, doc_text))
    fodt = os.path.join(work, "out", "sample.fodt")
    check("LibreOffice converts to flat ODF", os.path.exists(fodt))
    if os.path.exists(fodt):
        T = "{urn:oasis:names:tc:opendocument:xmlns:table:1.0}"
        tables = list(ET.parse(fodt).iter(T + "table"))
        check("LibreOffice reads one table", len(tables) == 1, len(tables))
        if tables:
            t = tables[0]
            cols = sum(int(c.get(T + "number-columns-repeated", "1")) for c in t.iter(T + "table-column"))
            rows = list(t.iter(T + "table-row"))
            check("LibreOffice table grid 2 x 3", cols == 2 and len(rows) == 3, (cols, len(rows)))
            cells = [list(r) for r in rows]
            check("LibreOffice first cell spans two rows (vMerge)",
                  cells and cells[0][0].get(T + "number-rows-spanned") == "2")
            check("LibreOffice second row starts with the covered cell",
                  len(cells) > 1 and cells[1][0].tag == T + "covered-table-cell")
            check("LibreOffice last row is one cell spanning two columns (gridSpan)",
                  len(cells) > 2 and cells[2][0].get(T + "number-columns-spanned") == "2")

if have_pandoc == "1":
    path = os.path.join(work, "sample.json")
    ok = os.path.exists(path) and os.path.getsize(path) > 0
    check("pandoc reads the package", ok, open(os.path.join(work, "pandoc.log")).read()[-300:])
    if ok:
        blocks = json.load(open(path))["blocks"]
        def strings(x):
            if isinstance(x, dict):
                if x.get("t") == "Str": yield x["c"]
                for v in x.values(): yield from strings(v)
            elif isinstance(x, list):
                for v in x: yield from strings(v)
        def find(x, kind):
            if isinstance(x, dict):
                if x.get("t") == kind: yield x
                for v in x.values(): yield from find(v, kind)
            elif isinstance(x, list):
                for v in x: yield from find(v, kind)
        heads = [(h["c"][0], " ".join(strings(h["c"][2]))) for h in find(blocks, "Header")]
        check("pandoc heading 'Sample heading' at level 1", heads == [(1, "Sample heading")], heads)
        lists = [b for b in blocks if b["t"] == "OrderedList"]
        check("pandoc reads one numbered list", len(lists) == 1, [b["t"] for b in blocks])
        if lists:
            outer = lists[0]["c"]
            nested = list(find(outer[1], "OrderedList"))
            check("pandoc list: three decimal items and a nested lower-alpha one",
                  outer[0][1]["t"] == "Decimal" and len(outer[1]) == 3 and len(nested) == 1 and
                  nested[0]["c"][0][1]["t"] == "LowerAlpha" and " ".join(strings(nested[0])) == "Nested item",
                  outer)
        tables = [b for b in blocks if b["t"] == "Table"]
        check("pandoc reads one table", len(tables) == 1)
        if tables:
            t = tables[0]["c"]
            cols = len(t[2])
            rows = []
            for body in t[4]:
                for row in body[3]:
                    rows.append([(" ".join(strings(c[4])), c[2], c[3]) for c in row[1]])
            check("pandoc table grid of two columns", cols == 2, cols)
            check("pandoc first cell spans two rows (vMerge)", rows and rows[0][0] == ("Tall cell", 2, 1), rows)
            check("pandoc last row is one cell over both columns (gridSpan)",
                  len(rows) == 3 and rows[2] == [("Wide cell", 1, 2)], rows)
        notes = list(find(blocks, "Note"))
        check("pandoc reads one footnote", len(notes) == 1 and " ".join(strings(notes)) == "The footnote text.",
              notes)
        links = [l["c"][2][0] for l in find(blocks, "Link")]
        check("pandoc link target", links == ["https://example.com/target?a=1&b=2"], links)
        images = [i["c"][2][0] for i in find(blocks, "Image")]
        check("pandoc reads the picture", images == ["media/img1.png"], images)

if pydocx:
    out = dict(l.split(" ", 1) for l in open(os.path.join(work, "pydocx.txt")).read().splitlines() if " " in l)
    styles = out.get("STYLES", "").split("|")
    check("python-docx lists the style names", all(s in styles for s in ["Normal", "Heading 1", "Default Paragraph Font"]),
          styles)
    check("python-docx reads the header text", out.get("HEADER") == "Header text", out)
    check("python-docx reads the heading's style", out.get("FIRST") == "Heading 1 | Sample heading", out)

print(f"docx_readers: {passed} passed, {failed} failed")
sys.exit(1 if failed else 0)
PYTHON
