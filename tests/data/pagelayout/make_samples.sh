#!/usr/bin/env bash
# Writes the page-layout samples:
# - title_facing.rtf: the RTF that LibreOffice writes for title_facing.fodt (a title page, then
#   facing pages, each with headers and footers of their own). LibreOffice 7.4 writes the title
#   page's variants (\titlepg, \headerf, \footerf) and the normal ones, but no even-page variants;
# - facing_title.rtf: written here by hand, the same four pages with \facingp and the even-page
#   variants (\headerl, \footerl) beside the odd ones (\headerr, \footerr);
# - office_page.ink: where LibreOffice's rendering of the hand-written office_page.rtf (written
#   in that suite's own style: a header, a footer with a PAGE field, a table with merged cells,
#   thin borders and cell padding, a hyperlink, a footnote and a picture) holds ink on page 1.
#   The page is converted to PDF, drawn at 96 dpi by pdftoppm, and the test
#   OfficePage.PageOneHoldsWhatTheOfficeSuiteDrawsWhereItDrawsIt of test_pagelayout (built in
#   BUILD, default build/ci) reads that picture and writes its ink beside the RTF.
# - office_body.rtf, office_plain.rtf, office_lines.rtf: the RTF the suite writes for documents of
#   its own made here (A4, 2 cm margins): 70 paragraphs of one to six lines in Liberation Serif
#   12 pt in its "Text Body" style (115 % line spacing, 0.247 cm below) and in its default
#   paragraph style, and 120 one-line paragraphs in DejaVu Sans 12 pt; beside each, the .starts
#   file: where each page starts (paragraph and line) as the suite breaks the pages of that RTF
#   (its PDF read with pdftotext).
#
# Run on a development machine with LibreOffice; commit what it writes. CI only reads the files.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d /tmp/tavrelo-pagelayout.XXXXXX)"
trap 'rm -rf "$work"' EXIT
command -v soffice >/dev/null || { echo "make_samples.sh: soffice is missing" >&2; exit 1; }
# A profile of its own, so that a run never meets a running office or another run.
soffice "-env:UserInstallation=file://$work/profile" --headless --convert-to rtf --outdir "$work" \
  "$here/title_facing.fodt" >/dev/null 2>&1
cp "$work/title_facing.rtf" "$here/title_facing.rtf"

cat > "$here/facing_title.rtf" <<'RTF'
{\rtf1\ansi\deff0{\fonttbl{\f0\froman Times New Roman;}}
\paperw11906\paperh16838\margl1417\margr1134\margt1134\margb1134\facingp\margmirror
\sectd\titlepg\headery709\footery709
{\headerf\pard\plain Title page header\par}
{\footerf\pard\plain Title page footer\par}
{\headerl\pard\plain Even page header\par}
{\footerl\pard\plain Even page footer\par}
{\headerr\pard\plain Odd page header\par}
{\footerr\pard\plain Odd page footer\par}
\pard\plain The title page.\par
\pard\plain\pagebb The second page.\par
\pard\plain\pagebb The third page.\par
\pard\plain\pagebb The fourth page.\par
}
RTF

# office_list.rtf: 100 one-line items of a numbered list in Arial 10 pt, written by hand in the
# way generated documents write lists (a list table, "\\listtext" labels). The suite sets 63 of
# them on the first page, as many as of plain one-line paragraphs in that font (its PDF read with
# pdftotext); OfficePage.ListItemsStackAsTheirText expects page 2 to start at item 64.
python3 - "$here/office_list.rtf" <<'PYTHON'
import sys
head = (r"{\rtf1\ansi\ansicpg1252\uc1\deff0\deflang1033{\fonttbl{\f0\fswiss\fcharset0 Arial;}}" "\r\n"
        r"{\stylesheet{\ql\f0\fs20\sa80 \snext0 Normal;}{\s2\ql\li720\fi-360\f0\fs20 \sbasedon0\snext2 List Paragraph;}}" "\r\n"
        r"{\*\listtable{\list\listtemplateid2{\listlevel\levelnfc0\leveljc0\levelfollow0\levelstartat1"
        r"{\leveltext\'02\'00.;}{\levelnumbers\'01;}\fi-360\li720}\listid2}}" "\r\n"
        r"{\*\listoverridetable{\listoverride\listid2\listoverridecount0\ls2}}" "\r\n"
        r"\paperw11906\paperh16838\margl1417\margr1134\margt1134\margb1134\widowctrl" "\r\n")
items = "".join(r"{\listtext\pard\plain\f0\fs20 %d.\tab}\pard\plain\s2\ls2\ilvl0\li720\fi-360\f0\fs20 "
                r"{\f0\fs20 C%03d line of text}\par" "\r\n" % (i, i) for i in range(1, 101))
open(sys.argv[1], "w", newline="").write(head + items + "}\r\n")
PYTHON

# The ink of the suite's page 1 of office_page.rtf.
build="${BUILD:-$here/../../../build/ci}"
soffice "-env:UserInstallation=file://$work/profile" --headless --convert-to pdf --outdir "$work" \
  "$here/office_page.rtf" >/dev/null 2>&1
pdftoppm -r 96 -png -f 1 -l 1 -singlefile "$work/office_page.pdf" "$work/office_page"
TAVRELO_OFFICE_PAGE_PNG="$work/office_page.png" QT_QPA_PLATFORM=offscreen "$build/test_pagelayout" \
  --gtest_filter=OfficePage.PageOneHoldsWhatTheOfficeSuiteDrawsWhereItDrawsIt >/dev/null 2>&1 || true

# generated_sample.starts: the first three words of each page's first line (a list item's
# number left out) as the suite breaks the pages of the benchmarks' generated sample (seed 7, its
# 8-page form, written by OfficePage.GeneratedSampleBreaksItsFirstPagesWhereTheSuiteDoes).
TAVRELO_GENERATED_SAMPLE_RTF="$work/generated_sample.rtf" QT_QPA_PLATFORM=offscreen "$build/test_pagelayout" \
  --gtest_filter=OfficePage.GeneratedSampleBreaksItsFirstPagesWhereTheSuiteDoes >/dev/null 2>&1 || true
soffice "-env:UserInstallation=file://$work/profile" --headless --convert-to pdf --outdir "$work" \
  "$work/generated_sample.rtf" >/dev/null 2>&1
pdftotext -bbox-layout "$work/generated_sample.pdf" "$work/generated_sample.html"
python3 - "$work/generated_sample.html" "$here/generated_sample.starts" <<'PYTHON'
import html, re, sys
pages = open(sys.argv[1]).read().split("<page ")[1:]
with open(sys.argv[2], "w") as out:
    out.write("# The first words of each page's first line as the office suite breaks the pages of the generated\n"
              "# sample (seed 7, 8 pages; make_samples.sh), a list item's number left out\n")
    for page in pages:
        words = [html.unescape(w) for w in re.findall(r">([^<]*)</word>", re.search(r"<line .*?</line>", page, re.S).group(0))]
        if re.fullmatch(r"[0-9]+\.|[a-z]\)|\u2022", words[0]):
            words = words[1:]
        out.write(" ".join(words[:3]) + "\n")
PYTHON

# The suite's own documents and where it breaks their pages.
python3 - "$work" <<'PYTHON'
import random, sys
work = sys.argv[1]
words = ("alpha bravo charlie delta echo foxtrot golf hotel india juliet kilo lima mike november oscar papa "
         "quebec romeo sierra tango uniform victor whiskey xray yankee zulu report quarterly result figure "
         "table summary page line paragraph measure").split()
def document(name, font, style, paragraphs):
    with open(f"{work}/{name}.fodt", "w") as f:
        f.write(f"""<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0" office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.text">
<office:font-face-decls><style:font-face style:name="{font}" svg:font-family="'{font}'" style:font-pitch="variable"/></office:font-face-decls>
<office:styles>
<style:default-style style:family="paragraph"><style:text-properties style:font-name="{font}" fo:font-size="12pt" fo:language="en" fo:country="US" fo:hyphenate="false"/></style:default-style>
<style:style style:name="Standard" style:family="paragraph" style:class="text"/>
<style:style style:name="Text_20_body" style:display-name="Text body" style:family="paragraph" style:parent-style-name="Standard" style:class="text"><style:paragraph-properties fo:margin-top="0cm" fo:margin-bottom="0.247cm" style:contextual-spacing="false" fo:line-height="115%"/></style:style>
</office:styles>
<office:automatic-styles><style:page-layout style:name="pm1"><style:page-layout-properties fo:page-width="21.001cm" fo:page-height="29.7cm" fo:margin-top="2cm" fo:margin-bottom="2cm" fo:margin-left="2cm" fo:margin-right="2cm"/></style:page-layout></office:automatic-styles>
<office:master-styles><style:master-page style:name="Standard" style:page-layout-name="pm1"/></office:master-styles>
<office:body><office:text>
""")
        for text in paragraphs:
            f.write(f'<text:p text:style-name="{style}">{text}</text:p>\n')
        f.write("</office:text></office:body></office:document>\n")
r = random.Random(84)
long = []
for i in range(70):
    k = r.choice([6, 12, 20, 30, 45, 60, 80])
    long.append("P%02d " % (i + 1) + " ".join(r.choice(words) for _ in range(k)) + ".")
document("office_body", "Liberation Serif", "Text_20_body", long)
document("office_plain", "Liberation Serif", "Standard", long)
document("office_lines", "DejaVu Sans", "Standard",
         ["L%03d " % (i + 1) + " ".join(r.choice(words) for _ in range(4)) for i in range(120)])
PYTHON
for name in office_body office_plain office_lines; do
  soffice "-env:UserInstallation=file://$work/profile" --headless --convert-to rtf --outdir "$work/rtf" \
    "$work/$name.fodt" >/dev/null 2>&1
  cp "$work/rtf/$name.rtf" "$here/$name.rtf"
  soffice "-env:UserInstallation=file://$work/profile" --headless --convert-to pdf --outdir "$work/pdf" \
    "$here/$name.rtf" >/dev/null 2>&1
  pdftotext -bbox-layout "$work/pdf/$name.pdf" "$work/$name.html"
  python3 - "$work/$name.html" "$here/$name.starts" "$name" <<'PYTHON'
import re, sys
pages = open(sys.argv[1]).read().split("<page ")[1:]
with open(sys.argv[2], "w") as out:
    out.write(f"# Where each page of {sys.argv[3]}.rtf starts as the office suite breaks its pages (make_samples.sh):\n"
              "# the paragraph (its first word) and the line of the paragraph, then the line's first words\n")
    para, line_no = "", 0
    for page in pages:
        for n, line in enumerate(re.findall(r"<line .*?</line>", page, re.S)):
            words = re.findall(r">([^<]*)</word>", line)
            if re.fullmatch(r"[PL][0-9]+", words[0]):
                para, line_no = words[0], 1
            else:
                line_no += 1
            if n == 0:
                out.write(f"{para} {line_no} {' '.join(words[:3])}\n")
PYTHON
done
