#!/usr/bin/env bash
# Opens the RTF our writer produces in two independent readers and compares what they read with
# what the document holds: LibreOffice (text, and the bold, italic, size and colour of runs, the
# table grid with its row-spanning cell and the list numbering from its flat ODF) and pandoc (the
# paragraphs, the table and the footnote from its JSON). The sample document is written by the
# test TableRTF.SampleDocumentWithEveryPart of test_engine_tables.
#
#   tests/rtf_readers.sh [build directory, default build/nopch]
#
# Without the readers it says so and exits 0 (scripts/setup.sh --corpus installs them).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/nopch}
have_soffice=0
have_pandoc=0
command -v soffice >/dev/null 2>&1 && have_soffice=1
command -v pandoc >/dev/null 2>&1 && have_pandoc=1
if [ $have_soffice = 0 ] && [ $have_pandoc = 0 ]; then
  echo "rtf_readers: neither LibreOffice (soffice) nor pandoc is installed; nothing checked"
  echo "rtf_readers: scripts/setup.sh --corpus installs both"
  exit 0
fi
program=$build/test_engine_tables
if [ ! -x "$program" ]; then
  echo "rtf_readers: $program is missing; build the target test_engine_tables first" >&2
  exit 2
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
TAVRELO_RTF_SAMPLE_DIR=$work QT_QPA_PLATFORM=offscreen "$program" \
  --gtest_filter=TableRTF.SampleDocumentWithEveryPart >"$work/test.log" 2>&1 ||
  { cat "$work/test.log"; echo "rtf_readers: the sample test failed" >&2; exit 1; }
[ -s "$work/sample.rtf" ] || { echo "rtf_readers: no sample written" >&2; exit 1; }

if [ $have_soffice = 1 ]; then
  # A profile of its own, so that a running office or a user's settings play no part.
  profile="file://$work/profile"
  # The profile's first settings (tests/data/office/registrymodifications.xcu): no graphics
  # self-tests of the suite at each start.
  mkdir -p "$work/profile/user"
  cp "$root/tests/data/office/registrymodifications.xcu" "$work/profile/user/"
  for format in txt:Text fodt; do
    timeout 180 soffice -env:UserInstallation="$profile" --headless --convert-to "$format" \
      --outdir "$work" "$work/sample.rtf" >"$work/soffice.log" 2>&1 || true
  done
else
  echo "rtf_readers: LibreOffice (soffice) is not installed; its checks are skipped"
fi
if [ $have_pandoc = 1 ]; then
  pandoc -f rtf -t json "$work/sample.rtf" >"$work/sample.json" 2>"$work/pandoc.log" || true
else
  echo "rtf_readers: pandoc is not installed; its checks are skipped"
fi

python3 - "$work" "$have_soffice" "$have_pandoc" <<'PYTHON'
import json, os, sys
import xml.etree.ElementTree as ET

work, have_soffice, have_pandoc = sys.argv[1], sys.argv[2] == "1", sys.argv[3] == "1"
passed = failed = 0

def check(name, ok, detail=""):
    global passed, failed
    if ok:
        passed += 1
        print(f"ok    {name}")
    else:
        failed += 1
        print(f"FAIL  {name} {detail}")

paragraphs = ["Sample heading", "Plain text, bold text and red serif.", "First item", "Second item",
              "Nested item", "Third item", "A picture:", "Text with a note", "Last paragraph."]

if have_soffice:
    txt_path = os.path.join(work, "sample.txt")
    check("LibreOffice converts to text", os.path.exists(txt_path))
    if os.path.exists(txt_path):
        lines = [l.strip() for l in open(txt_path, encoding="utf-8-sig").read().splitlines()]
        for p in paragraphs:
            check(f"LibreOffice text has '{p}'", any(l == p or l.endswith(" " + p) or l.startswith(p) for l in lines))
        numbered = [l for l in lines if l.endswith("item")]
        check("LibreOffice list numbering 1. 2. a) 3.",
              numbered == ["1. First item", "2. Second item", "a) Nested item", "3. Third item"], numbered)
        check("LibreOffice text has the cells", all(c in lines for c in ["Tall cell", "Top right", "Bottom right"]))
    fodt = os.path.join(work, "sample.fodt")
    check("LibreOffice converts to flat ODF", os.path.exists(fodt))
    if os.path.exists(fodt):
        ns = {"office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
              "style": "urn:oasis:names:tc:opendocument:xmlns:style:1.0",
              "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
              "table": "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
              "fo": "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"}
        q = lambda p, n: "{%s}%s" % (ns[p], n)
        tree = ET.parse(fodt)
        props = {}
        for st in tree.iter(q("style", "style")):
            tp = st.find(q("style", "text-properties"))
            if tp is not None:
                props[st.get(q("style", "name"))] = {k.split("}")[1]: v for k, v in tp.attrib.items()}
        runs = {}
        for span in tree.iter(q("text", "span")):
            if span.text:
                runs[span.text] = props.get(span.get(q("text", "style-name")), {})
        def run_is(text, **want):
            got = runs.get(text, {})
            check(f"LibreOffice run '{text}' {want}", all(got.get(k.replace("_", "-")) == v for k, v in want.items()), got)
        run_is("Sample heading", font_style="italic", font_size="14pt")
        run_is("bold text", font_weight="bold", font_size="10pt")
        run_is("red serif", color="#ff0000", font_size="12pt", font_name="Times New Roman")
        run_is("Plain text, ", font_size="10pt")
        tables = list(tree.iter(q("table", "table")))
        check("LibreOffice reads one table", len(tables) == 1, len(tables))
        if tables:
            t = tables[0]
            cols = t.findall(q("table", "table-column"))
            rows = t.findall(q("table", "table-row"))
            check("LibreOffice table grid 2 x 2", len(cols) == 2 and len(rows) == 2, (len(cols), len(rows)))
            first = rows[0].find(q("table", "table-cell")) if rows else None
            check("LibreOffice first cell spans two rows",
                  first is not None and first.get(q("table", "number-rows-spanned")) == "2")
            check("LibreOffice second row starts with the covered cell",
                  len(rows) > 1 and rows[1][0].tag == q("table", "covered-table-cell"))
        lists = [l for l in tree.iter(q("text", "list"))]
        check("LibreOffice reads the list with a nested level", len(lists) >= 2, len(lists))
        notes = list(tree.iter(q("text", "note")))
        check("LibreOffice reads one footnote", len(notes) == 1 and notes[0].get(q("text", "note-class")) == "footnote")

if have_pandoc:
    path = os.path.join(work, "sample.json")
    ok = os.path.exists(path) and os.path.getsize(path) > 0
    check("pandoc reads the file", ok)
    if ok:
        doc = json.load(open(path))
        def plain(inlines):
            out = []
            for i in inlines:
                t = i.get("t")
                if t == "Str": out.append(i["c"])
                elif t in ("Space", "SoftBreak"): out.append(" ")
                elif t in ("Emph", "Strong", "Underline", "Strikeout", "SmallCaps"): out.append(plain(i["c"]))
                elif t == "Span": out.append(plain(i["c"][1]))
            return "".join(out)
        blocks = doc["blocks"]
        texts = [plain(b["c"]).strip() for b in blocks if b["t"] in ("Para", "Plain")]
        for p in paragraphs:
            check(f"pandoc paragraph '{p}'", p in texts, texts)
        tables = [b for b in blocks if b["t"] == "Table"]
        check("pandoc reads one table", len(tables) == 1, [b["t"] for b in blocks])
        def strings(x):
            if isinstance(x, dict):
                if x.get("t") == "Str": yield x["c"]
                for v in x.values(): yield from strings(v)
            elif isinstance(x, list):
                for v in x: yield from strings(v)
        if tables:
            words = " ".join(strings(tables[0]))
            check("pandoc table holds the cells", all(w in words for w in ["Tall", "Top", "Bottom"]), words)
        notes = []
        def find_notes(x):
            if isinstance(x, dict):
                if x.get("t") == "Note": notes.append(x)
                for v in x.values(): find_notes(v)
            elif isinstance(x, list):
                for v in x: find_notes(v)
        find_notes(blocks)
        check("pandoc reads one footnote", len(notes) == 1 and "footnote" in " ".join(strings(notes[0])), notes)

print(f"rtf_readers: {passed} passed, {failed} failed")
sys.exit(1 if failed else 0)
PYTHON
