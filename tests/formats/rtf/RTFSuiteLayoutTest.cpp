// Documents an office suite writes from its own templates (tests/data/rtf/suite, trimmed to what
// matters): a letter whose logo stands in a text box beside a right-aligned sender's address and
// whose texts are macro-button fields, and a fax, read from its DOCX through the suite, whose
// address table follows a date in sections of their own and whose label stands in a borderless
// box, and a business card from its DOCX, whose card and empty label frames are boxes set in their
// lines. Read through the builder and laid out, they keep the suite's boxes, texts in order and the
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

  d.Doc.Format(/*NoCaching=*/false);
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
    if (D[i]->ItemNo == sender) {
      EXPECT_GE(D[i]->Left + D[i]->Width, 590);
    }
  }
}

// The fax: the label's box has no line ("fLine 0") and no spacing around its text, and stands
// where its bounds say below its paragraph; the sections' ends right after paragraph marks add no
// empty paragraphs, so the address table follows the date at once; its rules stay hairlines; the
// first section's title page leaves page 1 without the running header.
TEST(RTFSuiteLayout, FaxTableFollowsTheDateWithThinRules) {
  TRTFBuildDoc d;
  d.Doc.SetFlags(d.Doc.GetFlags() + rvflRoot);  // a document with page settings of its own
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
  TRVDocParameters* dp = d.Doc.GetDocParameters(/*AllowCreate=*/false);
  ASSERT_NE(dp, nullptr);
  EXPECT_TRUE(dp->TitlePage);

  TRVTableItemInfo* t = d.Table();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(RTFBuildGrid(*t), "1x1'#to#' 1x1'#from#' / 1x1'<FirstName> <LastName>' 1x1'#faxconst#'");
  // Five-twip rules: at most one pixel.
  EXPECT_LE(t->GetCellBorderWidth(), 1);
  EXPECT_LE(t->GetBorderWidth(), 1);

  d.Doc.Format(/*NoCaching=*/false);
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

// Where a shape's box stands: the "posrelh"/"posrelv" properties, else the bounds' reference words,
// else the column and the paragraph; an alignment ("posh"/"posv") or else the bounds' offset.
TEST(RTFSuiteLayout, ShapeReferencesAndOffsets) {
  struct TCase {
    const char* Name;
    const char* Words;  // after "\shpinst"
    const char* Props;  // "\sp" groups
    TRVHorizontalAnchor H;
    TRVFloatPositionKind HKind;
    int HOffsetTw;  // for an absolute position
    TRVVerticalAnchor V;
    TRVFloatPositionKind VKind;
    int VOffsetTw;
  };
  const TCase cases[] = {
      {"nothing said: the column and the paragraph", "\\shpleft300\\shptop200\\shpright2300\\shpbottom900", "",
       rvhanMainTextArea, rvfpkAbsPosition, 300, rvvanParagraph, rvfpkAbsPosition, 200},
      {"reference words", "\\shpbxpage\\shpbymargin\\shpleft-300\\shptop200\\shpright2300\\shpbottom900", "", rvhanPage,
       rvfpkAbsPosition, -300, rvvanMainTextArea, rvfpkAbsPosition, 200},
      {"ignored words: the properties", "\\shpbxpage\\shpbxignore\\shpbypage\\shpbyignore\\shpleft10\\shptop20",
       "{\\sp{\\sn posrelh}{\\sv 1}}{\\sp{\\sn posrelv}{\\sv 3}}", rvhanPage, rvfpkAbsPosition, 10, rvvanLine,
       rvfpkAbsPosition, 20},
      {"the properties win over the words", "\\shpbxcolumn\\shpbypara\\shpleft10\\shptop20",
       "{\\sp{\\sn posrelh}{\\sv 1}}{\\sp{\\sn posrelv}{\\sv 1}}", rvhanPage, rvfpkAbsPosition, 10, rvvanPage,
       rvfpkAbsPosition, 20},
      {"an offset from the character: from the column", "\\shpbxignore\\shpbyignore\\shpleft-1929\\shptop8",
       "{\\sp{\\sn posrelh}{\\sv 3}}", rvhanMainTextArea, rvfpkAbsPosition, -1929, rvvanParagraph, rvfpkAbsPosition, 8},
      {"an alignment at the character", "\\shpleft50\\shptop60",
       "{\\sp{\\sn posrelh}{\\sv 3}}{\\sp{\\sn posh}{\\sv 2}}{\\sp{\\sn posrelv}{\\sv 1}}{\\sp{\\sn posv}{\\sv 3}}",
       rvhanCharacter, rvfpkAlignment, 0, rvvanPage, rvfpkAlignment, 0},
      {"an absolute position said", "\\shpleft50\\shptop60",
       "{\\sp{\\sn posrelh}{\\sv 0}}{\\sp{\\sn posh}{\\sv 0}}{\\sp{\\sn posrelv}{\\sv 0}}{\\sp{\\sn posv}{\\sv 0}}",
       rvhanMainTextArea, rvfpkAbsPosition, 50, rvvanMainTextArea, rvfpkAbsPosition, 60},
      {"an offset out of reach is held at 22 inches", "\\shpleft-999999\\shptop999999", "", rvhanMainTextArea,
       rvfpkAbsPosition, -31680, rvvanParagraph, rvfpkAbsPosition, 31680},
      {"wholly above its character: set in its line",
       "\\shpbxignore\\shpbyignore\\shpleft0\\shptop-2949\\shpright5101\\shpbottom-2", "{\\sp{\\sn posrelh}{\\sv 3}}",
       rvhanCharacter, rvfpkAbsPosition, 0, rvvanLine, rvfpkAbsPosition, 0},
      {"above its character with a reference down: where it says",
       "\\shpbxignore\\shpbypage\\shpleft0\\shptop-2949\\shpright5101\\shpbottom-2", "{\\sp{\\sn posrelh}{\\sv 3}}",
       rvhanMainTextArea, rvfpkAbsPosition, 0, rvvanPage, rvfpkAbsPosition, -2949},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRTFBuildDoc d;
    ASSERT_EQ(
        d.Read(std::string("{\\rtf1 A{\\shp{\\*\\shpinst") + c.Words + c.Props + "{\\shptxt\\pard box\\par}}}B\\par}"),
        rtf_ec_OK);
    EXPECT_EQ(RTFBuildText(d.Doc), "A<-207>B");
    TRVTextBoxItemInfo* box = OnlyBox(d.Doc);
    ASSERT_NE(box, nullptr);
    const TRVBoxPosition& p = box->BoxPosition;
    EXPECT_EQ(p.HorizontalAnchor, c.H);
    EXPECT_EQ(p.HorizontalPositionKind, c.HKind);
    if (c.HKind == rvfpkAbsPosition) {
      EXPECT_EQ(p.HorizontalOffset, d.Sheet.TwipsToUnits(c.HOffsetTw));
    } else {
      EXPECT_EQ(p.HorizontalAlignment, rvfphalCenter);
    }
    EXPECT_EQ(p.VerticalAnchor, c.V);
    EXPECT_EQ(p.VerticalPositionKind, c.VKind);
    if (c.VKind == rvfpkAbsPosition) {
      EXPECT_EQ(p.VerticalOffset, d.Sheet.TwipsToUnits(c.VOffsetTw));
    } else {
      EXPECT_EQ(p.VerticalAlignment, rvfpvalBottom);
    }
  }
}

// A section's end closes the paragraph it stands in, and adds none right after a paragraph mark;
// a macro button shows the text of its instruction; the first section says whether page 1 is a
// title page.
TEST(RTFSuiteLayout, SectionEndsMacroButtonsAndTitlePage) {
  struct TCase {
    const char* Name;
    const char* Body;
    const char* Text;
    bool TitlePage;
  };
  const TCase cases[] = {
      {"a section end after a paragraph mark", "A\\par \\sect\\sectd B\\par", "A|B", false},
      {"a section end closing its paragraph", "A\\sect\\sectd B\\par", "A|B", false},
      {"an empty paragraph before a section end stays", "A\\par\\par \\sect\\sectd B\\par", "A||B", false},
      {"a section end inside a text box keeps its paragraph",
       "A{\\shp{\\*\\shpinst{\\shptxt\\pard x\\par \\sect y\\par}}}\\par", "A<-207>", false},
      {"a macro button", "Dear {\\field{\\*\\fldinst MACROBUTTON  None Recipient's name}}{,}\\par",
       "Dear Recipient's name,", false},
      {"a macro button with nothing to show", "A{\\field{\\*\\fldinst MACROBUTTON NoName}}B\\par", "AB", false},
      {"a macro button's result is not repeated",
       "{\\field{\\*\\fldinst MACROBUTTON Go Click here}{\\fldrslt Click here}}\\par", "Click here", false},
      {"a title page in the first section", "\\titlepg A\\par \\sect\\sectd B\\par", "A|B", true},
      {"a title page in a later section only", "A\\par \\sect\\sectd\\titlepg B\\par", "A|B", false},
      {"one section with a title page", "\\titlepg A\\par", "A", true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRTFBuildDoc d;
    d.Doc.SetFlags(d.Doc.GetFlags() + rvflRoot);
    d.Props.SetReadDocParameters(/*Value=*/true);
    ASSERT_EQ(d.Read(std::string("{\\rtf1\\sectd ") + c.Body + "}"), rtf_ec_OK);
    EXPECT_EQ(RTFBuildText(d.Doc), c.Text);
    TRVDocParameters* dp = d.Doc.GetDocParameters(/*AllowCreate=*/false);
    ASSERT_NE(dp, nullptr);
    EXPECT_EQ(dp->TitlePage, c.TitlePage);
  }
}

// A positioned frame ("\pos..", "\absw", "\phpg"...), which the document model has no place for, is
// read as its paragraphs in order, laid out across the whole width as any paragraph: never in a
// column as narrow as the frame.
TEST(RTFSuiteLayout, FramedParagraphsAreReadInPlaceAtFullWidth) {
  TRTFBuildDoc d;
  ASSERT_EQ(d.Read("{\\rtf1\\pard\\plain\\pvpg\\phpg\\posx8000\\posy600\\absw300\\absh-800\\dxfrtext180"
                   "\\dfrmtxtx180\\dfrmtxty0\\wrapdefault\\faauto Sender street and the town of the sender\\par"
                   "\\pard\\plain\\posxr\\posyt\\absw200 Second framed line\\par"
                   "\\pard\\plain Body text\\par}"),
            rtf_ec_OK);
  EXPECT_EQ(RTFBuildText(d.Doc), "Sender street and the town of the sender|Second framed line|Body text");
  d.Doc.Format(/*NoCaching=*/false);
  const TParaSpan framed = SpanOf(*d.Doc.DrawItems, 0);
  EXPECT_EQ(framed.Left, 0);
  EXPECT_EQ(framed.Lines, 1);
  EXPECT_EQ(framed.Widest, 400);  // 40 characters of 10 pixels, on one line
}

// Page 1 takes the first section's margins and paper size where it gives them ("\marglsxn"...),
// over the document's; a later section's do not change it.
TEST(RTFSuiteLayout, FirstSectionGivesPageOnesMargins) {
  struct TCase {
    const char* Name;
    const char* Rtf;
    int Left, Right, Top, Bottom, Width, Height;  // twips
  };
  const TCase cases[] = {
      {"the document's only", "\\paperw12240\\paperh15840\\margl1134\\margr1134\\margt1134\\margb1134\\sectd A\\par",
       1134, 1134, 1134, 1134, 12240, 15840},
      {"the first section's over the document's",
       "\\paperw12240\\paperh15840\\margl1134\\margr1134\\margt1134\\margb1134\\sectd\\marglsxn2551\\margtsxn3062"
       "\\pgwsxn11906\\pghsxn16838 A\\par \\sect\\sectd\\marglsxn500\\margtsxn500\\margbsxn500 B\\par",
       2551, 1134, 3062, 1134, 11906, 16838},
      {"lengths out of reach are not taken",
       "\\paperw12240\\paperh15840\\margl1134\\margr1134\\margt1134\\margb1134\\sectd\\marglsxn-5\\pgwsxn0"
       "\\margtsxn99999 A\\par",
       1134, 1134, 1134, 1134, 12240, 15840},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRTFBuildDoc d;
    d.Doc.SetFlags(d.Doc.GetFlags() + rvflRoot);
    d.Props.SetReadDocParameters(/*Value=*/true);
    ASSERT_EQ(d.Read(std::string("{\\rtf1") + c.Rtf + "}"), rtf_ec_OK);
    TRVDocParameters* dp = d.Doc.GetDocParameters(/*AllowCreate=*/false);
    ASSERT_NE(dp, nullptr);
    EXPECT_DOUBLE_EQ(dp->LeftMargin, dp->FromTwips(c.Left));
    EXPECT_DOUBLE_EQ(dp->RightMargin, dp->FromTwips(c.Right));
    EXPECT_DOUBLE_EQ(dp->TopMargin, dp->FromTwips(c.Top));
    EXPECT_DOUBLE_EQ(dp->BottomMargin, dp->FromTwips(c.Bottom));
    EXPECT_DOUBLE_EQ(dp->PageWidth, dp->FromTwips(c.Width));
    EXPECT_DOUBLE_EQ(dp->PageHeight, dp->FromTwips(c.Height));
  }
}

// A box's text does not take the indents and alignment of the paragraph its shape is anchored in
// (a right-aligned date style indented by half the page would leave the box's text a sliver).
TEST(RTFSuiteLayout, BoxTextStartsWithPlainParagraphs) {
  TRTFBuildDoc d;
  ASSERT_EQ(
      d.Read("{\\rtf1\\pard\\qr\\li4819\\sa720 {\\shp{\\*\\shpinst\\shpleft0\\shpright4580\\shptop0\\shpbottom1424"
             "{\\shptxt\\s0 First line\\par Second line\\par}}}\\par}"),
      rtf_ec_OK);
  TRVTextBoxItemInfo* box = OnlyBox(d.Doc);
  ASSERT_NE(box, nullptr);
  TRVNoteData* text = box->GetDocument();
  ASSERT_EQ(RTFBuildText(*text), "First line|Second line");
  for (int i = 0; i < text->ItemCount(); ++i) {
    const TParaInfo* para = d.Sheet.ParaStyles()->Items(text->GetItem(i)->ParaNo);
    EXPECT_EQ(para->Alignment, rvaLeft);
    EXPECT_EQ(para->LeftIndent, 0);
  }
  // The anchor's own paragraph keeps its look.
  const TParaInfo* anchor = d.Sheet.ParaStyles()->Items(box->ParaNo);
  EXPECT_EQ(anchor->Alignment, rvaRight);
  EXPECT_GT(anchor->LeftIndent, 0);
}

// A business card from its DOCX through the suite: the card and the empty label frames are boxes
// set in their lines (above their characters, no reference down). Each stands at its character from
// the top of its line, one beside the other in a line, and its paragraph's lines are at least as
// high as the box; the designer's note, which reaches below its anchor, stays where it says.
TEST(RTFSuiteLayout, BusinessCardBoxesStandInTheirLines) {
  TRTFBuildDoc d;
  ASSERT_EQ(d.Read(SuiteFile("card_boxes.rtf")), rtf_ec_OK);
  std::vector<TRVTextBoxItemInfo*> boxes;
  for (int i = 0; i < d.Doc.ItemCount(); ++i)
    if (auto* b = dynamic_cast<TRVTextBoxItemInfo*>(d.Doc.GetItem(i))) boxes.push_back(b);
  ASSERT_EQ(boxes.size(), 5U);
  EXPECT_EQ(RTFBuildText(*boxes[0]->GetDocument()), "Designed by the designer");
  EXPECT_EQ(RTFBuildText(*boxes[1]->GetDocument()), "<-12>|<-12>profession||Work:|GSM:|phone:|e-mail:");
  const TRVBoxPosition& note = boxes[0]->BoxPosition;
  EXPECT_EQ(note.HorizontalAnchor, rvhanMainTextArea);
  EXPECT_EQ(note.HorizontalOffset, d.Sheet.TwipsToUnits(4876));
  EXPECT_EQ(note.VerticalAnchor, rvvanParagraph);
  const int cardWidth = d.Sheet.TwipsToUnits(5101);
  const int across[] = {0, cardWidth, 0, cardWidth};  // the card and the frame beside it, then a line of two
  for (std::size_t i = 1; i < boxes.size(); ++i) {
    SCOPED_TRACE("box " + std::to_string(i));
    const TRVBoxPosition& p = boxes[i]->BoxPosition;
    EXPECT_EQ(p.HorizontalAnchor, rvhanCharacter);
    EXPECT_EQ(p.HorizontalOffset, across[i - 1]);
    EXPECT_EQ(p.VerticalAnchor, rvvanLine);
    EXPECT_EQ(p.VerticalPositionKind, rvfpkAbsPosition);
    EXPECT_EQ(p.VerticalOffset, 0);
    EXPECT_EQ(boxes[i]->BoxProperties.Width, cardWidth);
    EXPECT_EQ(boxes[i]->BoxProperties.Height, d.Sheet.TwipsToUnits(2947));
    const TParaInfo* para = d.Sheet.ParaStyles()->Items(boxes[i]->ParaNo);
    EXPECT_EQ(para->LineSpacingType, rvlsLineHeightAtLeast);
    EXPECT_EQ(para->LineSpacing, d.Sheet.TwipsToUnits(2947));
  }
  // The note shares the card's paragraph and its lines.
  EXPECT_EQ(boxes[0]->ParaNo, boxes[1]->ParaNo);
}

// The paragraph of a box set in its line gets lines at least as high as the box, in the main text
// and in a table's cell; a line of an exact height, or one already high enough, keeps its own.
TEST(RTFSuiteLayout, ALineHoldsTheBoxSetInIt) {
  const std::string box =
      "{\\shp{\\*\\shpinst\\shpbxignore\\shpbyignore\\shpleft0\\shptop-1001\\shpright2000\\shpbottom-1"
      "{\\sp{\\sn posrelh}{\\sv 3}}{\\shptxt x\\par}}}";
  struct TCase {
    const char* Name;
    std::string Rtf;
    TRVLineSpacingType Type;
    int HeightTw;
  };
  const TCase cases[] = {
      {"in the text", "\\pard A" + box + "B\\par", rvlsLineHeightAtLeast, 1000},
      {"in a cell", "\\trowd\\cellx3000\\pard\\intbl A" + box + "B\\cell\\row\\pard\\par", rvlsLineHeightAtLeast, 1000},
      {"an exact line", "\\pard\\sl-300 A" + box + "B\\par", rvlsLineHeightExact, 300},
      {"a line high enough", "\\pard\\sl1500 A" + box + "B\\par", rvlsLineHeightAtLeast, 1500},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRTFBuildDoc d;
    ASSERT_EQ(d.Read("{\\rtf1 " + c.Rtf + "}"), rtf_ec_OK);
    TCustomRVData* data = &d.Doc;
    if (TRVTableItemInfo* t = d.Table()) data = t->GetCells(0, 0);
    int a = -1;
    for (int i = 0; i < data->ItemCount(); ++i)
      if (data->GetItem(i)->StyleNo >= 0 && data->GetItemText(i) == u"A") a = i;
    ASSERT_GE(a, 0);
    for (int i = a; i < a + 3; ++i) {
      const TParaInfo* para = d.Sheet.ParaStyles()->Items(data->GetItem(i)->ParaNo);
      EXPECT_EQ(para->LineSpacingType, c.Type);
      EXPECT_EQ(para->LineSpacing, d.Sheet.TwipsToUnits(c.HeightTw));
    }
  }
}

// "\htmautsp": between two paragraphs stands the larger of the upper one's spacing after and the
// lower one's spacing before; without it both, and a table's edge keeps both.
TEST(RTFSuiteLayout, LargerSpacingBetweenParagraphs) {
  struct TCase {
    const char* Name;
    const char* Rtf;
    int BeforeTw;  // the spacing before "B" that is left
  };
  const TCase cases[] = {
      {"the upper spacing is larger", "\\htmautsp\\pard\\sa1000 A\\par\\pard\\sb600 B\\par", 0},
      {"the lower spacing is larger", "\\htmautsp\\pard\\sa600 A\\par\\pard\\sb1000 B\\par", 400},
      {"without the word both", "\\pard\\sa1000 A\\par\\pard\\sb600 B\\par", 600},
      {"after a table both", "\\htmautsp\\trowd\\cellx2000\\pard\\intbl\\sa600 A\\cell\\row\\pard\\sb1000 B\\par",
       1000},
      {"the first paragraph keeps its own", "\\htmautsp\\pard\\sb700 B\\par", 700},
      {"a list item", "\\htmautsp\\pard\\sa300 A\\par\\pard\\sb500{\\pntext 1.\\tab}{\\*\\pn\\pnlvlbody\\pndec}B\\par",
       200},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TRTFBuildDoc d;
    ASSERT_EQ(d.Read(std::string("{\\rtf1 ") + c.Rtf + "}"), rtf_ec_OK);
    int b = -1;
    for (int i = 0; i < d.Doc.ItemCount(); ++i)
      if (d.Doc.GetItem(i)->StyleNo >= 0 && d.Doc.GetItemText(i) == u"B") b = i;
    ASSERT_GE(b, 0);
    EXPECT_EQ(d.Sheet.ParaStyles()->Items(d.Doc.GetItem(b)->ParaNo)->GetSpaceBefore(),
              d.Sheet.TwipsToUnits(c.BeforeTw));
  }
}
