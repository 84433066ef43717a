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

# The ink of the suite's page 1 of office_page.rtf.
build="${BUILD:-$here/../../../build/ci}"
soffice "-env:UserInstallation=file://$work/profile" --headless --convert-to pdf --outdir "$work" \
  "$here/office_page.rtf" >/dev/null 2>&1
pdftoppm -r 96 -png -f 1 -l 1 -singlefile "$work/office_page.pdf" "$work/office_page"
TAVRELO_OFFICE_PAGE_PNG="$work/office_page.png" QT_QPA_PLATFORM=offscreen "$build/test_pagelayout" \
  --gtest_filter=OfficePage.PageOneHoldsWhatTheOfficeSuiteDrawsWhereItDrawsIt >/dev/null 2>&1 || true
