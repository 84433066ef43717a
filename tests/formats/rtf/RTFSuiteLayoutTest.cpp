// Documents an office suite writes from its own templates (tests/data/rtf/suite, trimmed to what
// matters): a letter whose logo stands in a text box beside a right-aligned sender's address and
// whose texts are macro-button fields, and a fax, read from its DOCX through the suite, whose
// address table follows a date in sections of their own and whose label stands in a borderless
// box. Read through the builder and laid out, they keep the suite's boxes, texts in order and the
// thin table rules, and no body collapses into a narrow column.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "RTFBuildTestUtil.h"
#include "engine/document/RVNoteItems.h"
#include "engine/layout/DrawLines.h"

namespace {

std::string SuiteFile(const std::string& Name) {
  std::ifstream f(std::string(TAVRELO_TEST_DATA) + "/rtf/suite/" + Name, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

TRVTextBoxItemInfo* OnlyBox(TCustomRVData& D) {
  TRVTextBoxItemInfo* found = nullptr;
  for (int i = 0; i < D.ItemCount(); ++i)
    if (auto* b = dynamic_cast<TRVTextBoxItemInfo*>(D.GetItem(i))) {
      EXPECT_EQ(found, nullptr) << "a second box at item " << i;
      found = b;
    }
  return found;
}

// The widest line of the paragraph that holds item ItemNo, and the smallest left edge of its lines.
struct TParaSpan {
  int Left = 1 << 30, Widest = 0, Lines = 0;
};
TParaSpan SpanOf(TRVDrawLines& D, int ItemNo) {
  TParaSpan s;
  int lineLeft = 0, lineRight = 0;
  bool open = false;
  auto close = [&]() {
    if (!open) return;
    s.Left = std::min(s.Left, lineLeft);
    s.Widest = std::max(s.Widest, lineRight - lineLeft);
    ++s.Lines;
  };
  for (int i = 0; i < D.Count(); ++i) {
    const TRVDrawLineInfo* d = D[i];
    if (d->ItemNo != ItemNo) continue;
    if (d->FromNewLine || !open) {
      close();
      lineLeft = d->Left;
      open = true;
    }
    lineRight = d->Left + d->Width;
  }
  close();
  return s;
}

}  // namespace

// The letter: the logo's box keeps its size and stands where the suite puts it (its offset counted
// from the text column, not from the right-aligned character it is anchored at), with its line and
// the spacing around its text; the shape of the first page's header, a gradient bar without text,
// is left out; the macro buttons show their texts; the body is laid out across the whole width.
TEST(RTFSuiteLayout, LetterKeepsTheLogoBoxAndTheTextsAtFullWidth) {
  TRTFBuildDoc d;
  ASSERT_EQ(d.Read(SuiteFile("letter_shapes.rtf")), rtf_ec_OK);
  EXPECT_EQ(RTFBuildText(d.Doc),
            "<-207>Sender's name|Company Name|address city|December 15, 2026|Recipient's name|address street|"
            "Dear Recipient's name,|Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor "
            "incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam, quis nostrud exercitation ullamco "
            "laboris nisi ut aliquip ex ea commodo consequat.");
  TRVTextBoxItemInfo* box = OnlyBox(d.Doc);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(RTFBuildText(*box->GetDocument()), "Put your LOGO here");
  const TRVBoxProperties& b = box->BoxProperties;
  EXPECT_EQ(b.WidthType, rvbwtAbsolute);
  EXPECT_EQ(b.Width, d.Sheet.TwipsToUnits(-511 + 1929));
  EXPECT_EQ(b.HeightType, rvbhtAbsolute);
  EXPECT_EQ(b.Height, d.Sheet.TwipsToUnits(1407 - 8));
  EXPECT_EQ(b.Border.Style, rvbSingle);  // no "fLine 0": the box has its line
  EXPECT_EQ(ColorToRGB(b.Border.Color), 0);
  TRVBoxProperties& mb = box->BoxProperties;
  EXPECT_EQ(mb.Border.BorderOffsets()->Left, d.Sheet.TwipsToUnits(90000 / 635));
  EXPECT_EQ(mb.Border.BorderOffsets()->Top, d.Sheet.TwipsToUnits(45000 / 635));
  const TRVBoxPosition& p = box->BoxPosition;
  EXPECT_EQ(p.HorizontalAnchor, rvhanMainTextArea);
  EXPECT_EQ(p.HorizontalPositionKind, rvfpkAbsPosition);
  EXPECT_EQ(p.HorizontalOffset, d.Sheet.TwipsToUnits(-1929));
  EXPECT_EQ(p.VerticalAnchor, rvvanParagraph);
  EXPECT_EQ(p.VerticalPositionKind, rvfpkAbsPosition);
  EXPECT_EQ(p.VerticalOffset, d.Sheet.TwipsToUnits(8));

  d.Doc.Format(false);
  TRVDrawLines& D = *d.Doc.DrawItems;
  // The body paragraph wraps over the whole width (600 pixels of fixed 10-pixel characters), from
  // the left edge; the sender's lines end at the right edge.
  int lorem = -1, sender = -1;
  for (int i = 0; i < d.Doc.ItemCount(); ++i) {
    const TRVUnicodeString t = d.Doc.GetItemText(i);
    if (t.starts_with(u"Lorem")) lorem = i;
    if (t == u"Sender's name") sender = i;
  }
  ASSERT_GE(lorem, 0);
  ASSERT_GE(sender, 0);
  const TParaSpan body = SpanOf(D, lorem);
  EXPECT_EQ(body.Left, 0);
  EXPECT_GE(body.Widest, 500);
  EXPECT_GE(body.Lines, 3);
  for (int i = 0; i < D.Count(); ++i) {
    EXPECT_LE(D[i]->Left + D[i]->Width, 600) << "draw item " << i;
    if (D[i]->ItemNo == sender) EXPECT_GE(D[i]->Left + D[i]->Width, 590);
  }
}

// The fax: the label's box has no line ("fLine 0") and no spacing around its text, and stands
// where its bounds say below its paragraph; the sections' ends right after paragraph marks add no
// empty paragraphs, so the address table follows the date at once; its rules stay hairlines; the
// first section's title page leaves page 1 without the running header.
TEST(RTFSuiteLayout, FaxTableFollowsTheDateWithThinRules) {
  TRTFBuildDoc d;
  d.Props.SetReadDocParameters(/*Value=*/true);
  ASSERT_EQ(d.Read(SuiteFile("fax_table.rtf")), rtf_ec_OK);
  EXPECT_EQ(RTFBuildText(d.Doc), "<-207>|December 15, 2026|<table>|Subject");
  TRVTextBoxItemInfo* box = OnlyBox(d.Doc);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(RTFBuildText(*box->GetDocument()), "Important!");
  TRVBoxProperties& b = box->BoxProperties;
  EXPECT_EQ(b.Border.Style, rvbNone);
  EXPECT_EQ(ColorToRGB(b.Background.Color), 0xFFFFFF);
  EXPECT_EQ(b.Border.BorderOffsets()->Left, 0);
  EXPECT_EQ(b.Border.BorderOffsets()->Bottom, 0);
  EXPECT_EQ(b.Width, d.Sheet.TwipsToUnits(8428 - 3903));
  const TRVBoxPosition& p = box->BoxPosition;
  EXPECT_EQ(p.HorizontalAnchor, rvhanMainTextArea);
  EXPECT_EQ(p.HorizontalOffset, d.Sheet.TwipsToUnits(3903));
  EXPECT_EQ(p.VerticalAnchor, rvvanParagraph);
  EXPECT_EQ(p.VerticalOffset, d.Sheet.TwipsToUnits(3305));
  if (TRVDocParameters* dp = d.Doc.GetAbsoluteRootData()->GetDocParameters(false)) {
    EXPECT_TRUE(dp->TitlePage);
  }

  TRVTableItemInfo* t = d.Table();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(RTFBuildGrid(*t), "1x1'#to#' 1x1'#from#' / 1x1'<FirstName> <LastName>' 1x1'#faxconst#'");
  // Five-twip rules: at most one pixel.
  EXPECT_LE(t->GetCellBorderWidth(), 1);
  EXPECT_LE(t->GetBorderWidth(), 1);

  d.Doc.Format(false);
  TRVDrawLines& D = *d.Doc.DrawItems;
  int dateBottom = -1, tableTop = -1, tableLeft = -1, tableWidth = 0;
  for (int i = 0; i < D.Count(); ++i) {
    TCustomRVItemInfo* item = d.Doc.GetItem(D[i]->ItemNo);
    if (item->StyleNo >= 0 && d.Doc.GetItemText(D[i]->ItemNo) == u"December 15, 2026")
      dateBottom = D[i]->Top + D[i]->Height;
    if (item == t) tableTop = D[i]->Top, tableLeft = D[i]->Left, tableWidth = D[i]->Width;
  }
  ASSERT_GE(dateBottom, 0);
  ASSERT_GE(tableTop, 0);
  // Below the date by its paragraph's spacing after (357 twips) and no empty line more.
  EXPECT_GE(tableTop, dateBottom);
  EXPECT_LE(tableTop - dateBottom, d.Sheet.TwipsToUnits(357) + 2);
  EXPECT_EQ(tableLeft, 0);
  EXPECT_NEAR(tableWidth, d.Sheet.TwipsToUnits(9360), 4);
}
