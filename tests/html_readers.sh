#!/usr/bin/env bash
# Opens the HTML our two writers produce in independent readers: LibreOffice (the table grid with
# its row-spanning cell, from the flat ODF it converts the page to) and pandoc (the text). The
# sample is written by the test TableHTML.SampleForReaders of test_engine_tables.
#
#   tests/html_readers.sh [build directory, default build/nopch]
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
  echo "html_readers: neither LibreOffice (soffice) nor pandoc is installed; nothing checked"
  exit 0
fi
program=$build/test_engine_tables
[ -x "$program" ] || { echo "html_readers: build the target test_engine_tables first" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
TAVRELO_HTML_SAMPLE_DIR=$work QT_QPA_PLATFORM=offscreen "$program" \
  --gtest_filter=TableHTML.SampleForReaders >"$work/test.log" 2>&1 ||
  { cat "$work/test.log"; echo "html_readers: the sample test failed" >&2; exit 1; }

if [ $have_soffice = 1 ]; then
  profile="file://$work/profile"
  # The profile's first settings (tests/data/office/registrymodifications.xcu): no graphics
  # self-tests of the suite at each start.
  mkdir -p "$work/profile/user"
  cp "$root/tests/data/office/registrymodifications.xcu" "$work/profile/user/"
  for page in attr css; do
    timeout 180 soffice -env:UserInstallation="$profile" --headless --infilter="HTML (StarWriter)" \
      --convert-to fodt --outdir "$work" "$work/$page.html" >"$work/soffice-$page.log" 2>&1 || true
  done
else
  echo "html_readers: LibreOffice (soffice) is not installed; its checks are skipped"
fi
if [ $have_pandoc = 1 ]; then
  for page in attr css; do
    pandoc -f html -t plain --wrap=none "$work/$page.html" >"$work/$page.txt" 2>/dev/null || true
  done
else
  echo "html_readers: pandoc is not installed; its checks are skipped"
fi

python3 - "$work" "$have_soffice" "$have_pandoc" <<'PYTHON'
import os, sys
import xml.etree.ElementTree as ET

work, have_soffice, have_pandoc = sys.argv[1], sys.argv[2] == "1", sys.argv[3] == "1"
passed = failed = 0

def check(name, ok, detail=""):
    global passed, failed
    if ok:
        passed += 1
        print("ok   " + name)
    else:
        failed += 1
        print("FAIL " + name + (": " + detail if detail else ""))

T = "{urn:oasis:names:tc:opendocument:xmlns:table:1.0}"
for page in ("attr", "css"):
    if have_soffice:
        path = os.path.join(work, page + ".fodt")
        if not os.path.exists(path):
            check(page + ": LibreOffice converts the page", False, "no " + page + ".fodt")
        else:
            tables = ET.parse(path).getroot().findall(".//" + T + "table")
            check(page + ": LibreOffice reads one table", len(tables) == 1, str(len(tables)))
            if tables:
                rows = tables[0].findall(".//" + T + "table-row")
                cells = [[c for c in r if c.tag in (T + "table-cell", T + "covered-table-cell")] for r in rows]
                grid = [[("covered" if c.tag == T + "covered-table-cell" else c.get(T + "number-rows-spanned", "1"))
                         for c in r] for r in cells]
                check(page + ": grid of 2 x 2 with a row-spanning first cell",
                      grid == [["2", "1"], ["covered", "1"]], str(grid))
    if have_pandoc:
        text = " ".join(open(os.path.join(work, page + ".txt"), encoding="utf-8").read().split())
        check(page + ": pandoc reads the text in order",
              all(w in text for w in ("before", "a1", "a2", "b1", "b2", "after")) and
              text.find("before") < text.find("b1") < text.find("after"), text)
print("%d passed, %d failed" % (passed, failed))
sys.exit(1 if failed else 0)
PYTHON
