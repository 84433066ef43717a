// The style sheet: defaults, units, tab stops, events, templates of a main sheet, text engine,
// CSS, INI and component-stream forms, and the typed style references of the document format.
#include "engine/styles/RVStyle.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "StyleTestUtil.h"
#include "engine/foundation/RVUniscribeGrIn.h"
#include "engine/foundation/RVWinGrIn.h"
#include "engine/styles/ListInfo.h"
#include "engine/styles/StyleTemplate.h"
#include "platform/base/ComponentStream.h"
#include "platform/graphics/Pictures.h"
#include "platform/ui/Cursors.h"
#include "support/FileSums.h"

namespace {

// Builds the text from the buffer's start and size, so the stream position doesn't matter and zero
// bytes inside the data are kept. It can be called right after writing, without the rewind that a
// reader needs.
std::string StyleStreamText(TMemoryStream& ms) {
  return std::string(static_cast<const char*>(ms.Memory()), static_cast<std::size_t>(ms.GetSize()));
}

// A sheet with a length of every kind that the unit conversion touches.
void FillLengths(TRVStyle& s) {
  // Expects a sheet that still has its default styles, because it writes to item 1 of the text and
  // paragraph collections. The list style and the template are added, so on a fresh sheet they
  // become item 0, where the conversion and INI tests look for them.
  s.DefTabWidth = 40;
  TFontInfo* f = s.TextStyles()->Items(1);
  f->CharSpacing = 2;
  f->EmptyWidth = 7;
  TParaInfo* p = s.ParaStyles()->Items(1);
  p->LeftIndent = 30;
  // Negative, as is the list level's first indent below, so a conversion that mishandles the sign
  // shows up: -12 pixels must become -180 twips and come back as -12.
  p->FirstIndent = -12;
  p->RightIndent = 5;
  p->SetSpaceAfter(9);
  p->Border()->Style = rvbSingle;
  p->Border()->Width = 2;
  p->Tabs()->Add()->SetPosition(100);
  TRVListLevel* lvl = s.ListStyles()->Add()->Levels()->Add();
  lvl->LeftIndent = 24;
  lvl->FirstIndent = -8;
  lvl->MarkerIndent = 3;
  TRVStyleTemplate* t = s.StyleTemplates()->Add();
  t->SetName(u"Quote");
  t->ValidParaProperties = {rvpiLeftIndent};
  t->ParaStyle()->LeftIndent = 45;
}

// Turns a sheet into a list of INI lines that can be compared with ==, in the order they were
// written. Two sheets count as equal when their lists match, so a property that SaveToINI does not
// write goes unnoticed by tests that rely on this helper alone.
std::vector<UnicodeString> IniLines(TRVStyle& s) {
  auto ini = NewIni();
  s.SaveToINI(ini.get(), u"Sheet");
  TStringList values;
  ini->ReadSectionValues(u"Sheet", values);
  std::vector<UnicodeString> r;
  for (int i = 0; i < values.Count(); ++i) r.push_back(values[i]);
  return r;
}

}  // namespace

TEST(RVStyleDefaults, TextAndParagraphStyles) {
  TRVStyle sheet(nullptr);
  struct Case {
    const char16_t* name;
    TFontStyles style;
    TColor color;
    bool jump;
  };
  const Case cases[] = {
      {u"Normal text", {}, clWindowText, false}, {u"Heading", {fsBold}, clBlue, false},
      {u"Subheading", {fsBold}, clNavy, false},   {u"Keywords", {fsItalic}, clMaroon, false},
      {u"Jump 1", {fsUnderline}, clGreen, true},  {u"Jump 2", {fsUnderline}, clGreen, true},
  };
  // An ASSERT rather than an EXPECT: with fewer styles the loop below would index past the end of
  // the collection, so the test has to stop here.
  ASSERT_EQ(sheet.TextStyles()->Count(), 6);
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    TFontInfo* f = sheet.TextStyles()->Items(i);
    EXPECT_EQ(f->StyleName, cases[i].name);
    EXPECT_EQ(f->Style, cases[i].style);
    EXPECT_EQ(f->Color, cases[i].color);
    EXPECT_EQ(f->Jump, cases[i].jump);
    // The jump cursor is expected on all six styles, including the four that are not jumps.
    EXPECT_EQ(f->JumpCursor, crJump);
    EXPECT_EQ(f->FontName, u"Arial");
    EXPECT_EQ(f->SizeDouble, 20);
  }
  ASSERT_EQ(sheet.ParaStyles()->Count(), 2);
  EXPECT_EQ(sheet.ParaStyles()->Items(0)->StyleName, u"Paragraph Style");
  EXPECT_EQ(sheet.ParaStyles()->Items(0)->Alignment, rvaLeft);
  EXPECT_EQ(sheet.ParaStyles()->Items(1)->StyleName, u"Centered");
  EXPECT_EQ(sheet.ParaStyles()->Items(1)->Alignment, rvaCenter);
  EXPECT_EQ(sheet.ListStyles()->Count(), 0);
  EXPECT_EQ(sheet.Units, rvstuPixels);
  EXPECT_EQ(sheet.DefTabWidth, 48);
  EXPECT_EQ(sheet.EndnoteNumbering, rvseqLowerRoman);
  EXPECT_EQ(sheet.Color, clWindow);
  EXPECT_EQ(sheet.GetTextEngine(), rvteUniscribe);
}

// A seventh text style and a changed indent are put in first, so counts of 6 and 2 and an indent
// of 0 prove that a reset replaces the collection instead of topping it up. The sheet's cursor 55
// reaches style 4, which is a jump, while the plain style 0 keeps crJump.
TEST(RVStyleDefaults, ResetUsesTheSheetsJumpCursorAndReplacesEverything) {
  TRVStyle sheet(nullptr);
  sheet.TextStyles()->Add();
  sheet.JumpCursor = 55;
  sheet.ResetTextStyles();
  sheet.ParaStyles()->Items(0)->LeftIndent = 9;
  sheet.ResetParaStyles();
  ASSERT_EQ(sheet.TextStyles()->Count(), 6);
  EXPECT_EQ(sheet.TextStyles()->Items(4)->JumpCursor, 55);
  EXPECT_EQ(sheet.TextStyles()->Items(0)->JumpCursor, crJump);
  ASSERT_EQ(sheet.ParaStyles()->Count(), 2);
  EXPECT_EQ(sheet.ParaStyles()->Items(0)->LeftIndent, 0);
}

TEST(RVStyleDefaults, CursorsAndInvalidPictureAreOurOwn) {
  TRVStyle sheet(nullptr);
  ASSERT_NE(GetScreenCursor(crJump), nullptr);
  EXPECT_EQ(GetScreenCursor(crJump)->Shape, csHand);
  for (TCursor id : {crRVFlipArrow, crRVLayingIBeam}) {
    HCURSOR c = GetScreenCursor(id);
    ASSERT_NE(c, nullptr) << id;
    EXPECT_EQ(c->Shape, csCustom);
    ASSERT_FALSE(c->Image.Empty());
    // The hot spot lies on a drawn pixel.
    EXPECT_NE(c->Image.At(c->HotX, c->HotY) >> 24, 0u) << id;
  }
  HCURSOR jump = LoadCursorResource(u"RV_JUMP_CURSOR");
  ASSERT_NE(jump, nullptr);
  // The shift leaves the top byte of the pixel, which is nonzero where the cursor is drawn, so a
  // hot spot on an empty pixel fails.
  EXPECT_NE(jump->Image.At(jump->HotX, jump->HotY) >> 24, 0u);
  // An unknown resource name gives a null handle, not an exception, so callers can test the
  // result.
  EXPECT_EQ(LoadCursorResource(u"NO_SUCH_CURSOR"), nullptr);

  TPicture* bad = sheet.GetInvalidPicture();
  ASSERT_NE(bad->GetGraphic(), nullptr);
  EXPECT_EQ(bad->GetWidth(), 20);
  TPicture other;
  other.TakeGraphic(std::make_unique<TBitmap>(3, 4));
  sheet.SetInvalidPicture(&other);
  EXPECT_EQ(sheet.GetInvalidPicture()->GetHeight(), 4);
  // Different graphic pointers show that the sheet took a copy. That matters here because the
  // local picture is destroyed before the sheet, which would otherwise hold a dangling graphic.
  EXPECT_NE(sheet.GetInvalidPicture()->GetGraphic(), other.GetGraphic());
  sheet.SetInvalidPicture(nullptr);
  EXPECT_EQ(sheet.GetInvalidPicture()->GetWidth(), 20);  // made anew from the built-in one
}

TEST(RVStyleUnits, Conversions) {
  TRVStyle px(nullptr);
  TRVStyle tw(nullptr);
  tw.Units = rvstuTwips;
  // The figures follow from 96 pixels, 1440 twips and 914400 EMU to the inch: a pixel is 15 twips
  // and a twip is 635 EMU. So 48 pixels are 48 * 15 = 720 twips, and 720 * 635 = 457200 EMU.
  EXPECT_EQ(px.GetAsTwips(48), 720);
  EXPECT_EQ(px.GetAsEMU(48), 457200);
  EXPECT_EQ(tw.GetAsEMU(1440), 914400);
  // Past 3,381,983 twips the product no longer fits 32 bits.
  EXPECT_EQ(tw.GetAsEMU(3381984), 3381984LL * 635);
  // The LL suffix makes the expected product 64 bits wide. Computed in int it would overflow in
  // the test itself, whatever the method returned.
  EXPECT_EQ(tw.GetAsEMU(-3381984), -3381984LL * 635);
  EXPECT_EQ(px.GetAsEMU(300000), 4500000LL * 635);  // 300,000 pixels are 4,500,000 twips
  EXPECT_EQ(tw.GetAsPixels(1, 1), 1);   // 0.0667 rounds to 0: the minimum instead
  // The minimum works on the magnitude and keeps the sign: -1 twip is -0.07 pixel, which would
  // round to 0, and a minimum of 2 turns it into -2. A zero length stays zero, as the next line
  // shows, so the minimum cannot make something out of nothing.
  EXPECT_EQ(tw.GetAsPixels(-1, 2), -2);
  EXPECT_EQ(tw.GetAsPixels(0, 1), 0);
  EXPECT_EQ(tw.TwipsToUnits(0), 0);
  EXPECT_EQ(px.TwipsToUnits(0), 0);
  // One twip is a fifteenth of a pixel, yet the result is 1 and not 0. A nonzero length must not
  // vanish when it is stored in a pixel sheet, and the same holds for -1.
  EXPECT_EQ(px.TwipsToUnits(1), 1);
  EXPECT_EQ(px.TwipsToUnits(-1), -1);
  EXPECT_EQ(px.PixelsToUnits(7), 7);
  EXPECT_EQ(tw.PixelsToUnits(7), 105);
  // A point is 20 twips, so 30 twips are 1.5 points. In the pixel sheet 4 pixels are 4 * 72 / 96 =
  // 3 points.
  EXPECT_DOUBLE_EQ(static_cast<double>(tw.GetAsPoints(30)), 1.5);
  EXPECT_DOUBLE_EQ(static_cast<double>(px.GetAsPoints(4)), 3.0);
  // The sheet's unit decides the CSS unit: a twips sheet writes points, a pixel sheet writes its
  // pixels unchanged.
  EXPECT_EQ(tw.GetCSSSize(30), "1.5pt");
  EXPECT_EQ(px.GetCSSSize(30), "30px");
  EXPECT_EQ(px.GetCSSSizeW(30), u"30px");
  EXPECT_EQ(px.GetAsDifferentUnits(2, rvstuTwips), 30);
  EXPECT_EQ(tw.GetAsDifferentUnits(30, rvstuPixels), 2);
  EXPECT_EQ(px.DifferentUnitsToUnits(30, rvstuTwips), 2);
  EXPECT_EQ(tw.DifferentUnitsToUnits(2, rvstuPixels), 30);
  EXPECT_DOUBLE_EQ(static_cast<double>(px.GetAsRVUnits(96, rvuInches)), 1.0);
  EXPECT_DOUBLE_EQ(static_cast<double>(px.GetAsRVUnits(13, rvuPixels)), 13.0);
  EXPECT_EQ(px.RVUnitsToUnits(1.0, rvuInches), 96);
  EXPECT_EQ(tw.RVUnitsToUnits(1.0, rvuInches), 1440);
  EXPECT_EQ(px.RVUnitsToUnits(2.5, rvuPixels), 2);  // halves to even
  EXPECT_EQ(TRVStyle::RVUnitsToPixels(72.0, rvuPoints), 96);
  EXPECT_DOUBLE_EQ(static_cast<double>(TRVStyle::PixelsToRVUnits(96, rvuPoints)), 72.0);
  // The first pair is the screen resolution and the second the device resolution, horizontal
  // before vertical. 96 pixels at 96 per inch are one inch, hence 600 device pixels across and 300
  // down. The two resolutions differ so that mixing up the axes fails.
  TRVScreenAndDevice sad{96, 96, 600, 300, 0, 0};
  EXPECT_EQ(px.GetAsDevicePixelsX(96, &sad), 600);
  EXPECT_EQ(px.GetAsDevicePixelsY(96, &sad), 300);
  // One twip at 600 per inch is 600 / 1440 = 0.42 device pixel, which rounds to 0; the third
  // argument lifts it to 1.
  EXPECT_EQ(tw.GetAsDevicePixelsX(1, &sad, 1), 1);
  // With no device given the pixel length is returned as it is.
  EXPECT_EQ(px.GetAsDevicePixelsX(5, nullptr), 5);
}

TEST(RVStyleUnits, LengthsInAUnitAreTheShortestThatConvertBack) {
  // Typed in a unit, stored in whole pixels or twips, given back as typed.
  struct Case {
    TRVStyleUnits Sheet;
    TRVUnits Units;
    long double Typed;
  } cases[] = {{rvstuPixels, rvuCentimeters, 5},    {rvstuTwips, rvuCentimeters, 5},
               {rvstuPixels, rvuCentimeters, 0.4L}, {rvstuPixels, rvuMillimeters, 25},
               {rvstuTwips, rvuMillimeters, 12.7L}, {rvstuPixels, rvuInches, 1.3L},
               {rvstuTwips, rvuPoints, 10.5L},      {rvstuPixels, rvuPicas, 3}};
  for (const Case& c : cases) {
    // Storing rounds to a whole unit and loses the typed value: 5 cm are 188.98 pixels, stored as
    // 189, and 189 pixels are exactly 5.000625 cm. The way back must pick the shortest number that
    // still converts to 189, which is 5 again.
    const TRVStyleLength stored = TRVStyle::RVUnitsToUnitsEx(c.Typed, c.Units, c.Sheet);
    // Both sides are narrowed from long double to double, the type this macro compares, so
    // differences beyond double precision don't count.
    EXPECT_DOUBLE_EQ(static_cast<double>(TRVStyle::GetAsRVUnitsEx(stored, c.Sheet, c.Units)),
                     static_cast<double>(c.Typed))
        << static_cast<double>(c.Typed) << " in units " << c.Units << ", sheet " << c.Sheet;
  }
  // Every stored length comes back unchanged through its value in every unit.
  for (const TRVStyleUnits sheet : {rvstuPixels, rvstuTwips})
    for (const TRVUnits units : {rvuInches, rvuCentimeters, rvuMillimeters, rvuPicas, rvuPixels, rvuPoints})
      for (TRVStyleLength v = -200; v <= 3000; ++v)
        ASSERT_EQ(TRVStyle::RVUnitsToUnitsEx(TRVStyle::GetAsRVUnitsEx(v, sheet, units), units, sheet), v)
            << "units " << units << ", sheet " << sheet;
}

TEST(RVStyleUnits, PointsAsCSSText) {
  struct Case {
    long double value;
    const char* text;
  };
  // The text has at most two decimals and no trailing zeros: 12.05 keeps its inner zero, 12.5 is
  // not padded, and 12.999 rounds up to 13 and loses the decimal point altogether.
  for (const Case c : {Case{12, "12pt"}, {12.5L, "12.5pt"}, {12.05L, "12.05pt"}, {12.25L, "12.25pt"},
                       {-18.5L, "-18.5pt"}, {0, "0pt"}, {12.999L, "13pt"}})
    EXPECT_EQ(PointsToCSSText(c.value), c.text) << c.text;
}

TEST(RVStyleUnits, PixelsToTwipsAndBackKeepsEveryLength) {
  TRVStyle sheet(nullptr);
  FillLengths(sheet);
  // The saved lines serve as a snapshot of the whole sheet, so the comparisons below also cover
  // lengths that have no check of their own, such as the marker indent and the border width.
  const auto before = IniLines(sheet);
  sheet.ConvertToPixels();  // own units: nothing happens
  EXPECT_EQ(IniLines(sheet), before);
  sheet.ConvertToTwips();
  EXPECT_EQ(sheet.Units, rvstuTwips);
  // Every figure here is the pixel value times 15: 40 gives 600, 30 gives 450, 100 gives 1500, 24
  // gives 360 and 45 gives 675. Together they show that the conversion reaches tab stops, list
  // levels and template paragraphs, not just the styles themselves.
  EXPECT_EQ(sheet.DefTabWidth, 600);
  EXPECT_EQ(sheet.ParaStyles()->Items(1)->LeftIndent, 450);
  EXPECT_EQ(sheet.ParaStyles()->Items(1)->Tabs()->Items(0)->GetPosition(), 1500);
  EXPECT_EQ(sheet.ListStyles()->Items(0)->Levels()->Items(0)->LeftIndent, 360);
  EXPECT_EQ(sheet.StyleTemplates()->Items(0)->ParaStyle()->LeftIndent, 675);
  // Guards the last check: if the lines did not depend on the lengths, the final equality would
  // pass without proving anything.
  EXPECT_NE(IniLines(sheet), before);
  sheet.ConvertToPixels();
  // The way back is exact because each twips value is a multiple of 15. A sheet that starts in
  // twips has no such promise: 20 twips are no whole number of pixels.
  EXPECT_EQ(IniLines(sheet), before);
}

TEST(RVStyleTabs, NextTabStop) {
  struct Case {
    const char* what;
    int x, leftIndent, rightIndent;
    std::vector<int> tabs;  // pixels
    // The direction handed in by the caller. When it is unspecified the paragraph's own direction
    // decides, which the last case uses.
    TRVBiDiMode bidi;
    int leftMargin;
    int position;
    TRVTabAlign align;
  };
  const Case cases[] = {
      {"default stops from 0", 0, 0, 0, {}, rvbdUnspecified, 0, 48, rvtaLeft},
      {"strictly beyond x", 48, 0, 0, {}, rvbdUnspecified, 0, 96, rvtaLeft},
      {"hanging indent first", 10, 40, 0, {100}, rvbdUnspecified, 0, 40, rvtaLeft},
      {"then the tab stop", 40, 40, 0, {100}, rvbdUnspecified, 0, 100, rvtaRight},
      {"past every stop", 120, 0, 0, {100}, rvbdUnspecified, 0, 144, rvtaLeft},
      {"indent without stops", 5, 30, 0, {}, rvbdUnspecified, 0, 30, rvtaLeft},
      {"measured from the margin", 110, 0, 0, {}, rvbdUnspecified, 100, 148, rvtaLeft},
      // Right to left: x counts from the right indent; 10 + 20 goes to 48, back by 20.
      {"right to left", 10, 0, 20, {}, rvbdRightToLeft, 0, 28, rvtaLeft},
      {"right to left before the indent", 0, 30, 20, {}, rvbdRightToLeft, 0, 30, rvtaLeft},
      {"paragraph direction", 10, 0, 20, {}, rvbdUnspecified, 0, 28, rvtaLeft},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TRVStyle sheet(nullptr);
    TParaInfo* p = sheet.ParaStyles()->Items(0);
    // Without a document direction the paragraph's own counts.
    if (std::string(c.what) == "paragraph direction") p->BiDiMode = rvbdRightToLeft;
    for (int t : c.tabs) {
      TRVTabInfo* tab = p->Tabs()->Add();
      tab->SetPosition(t);
      // Explicit stops are right-aligned with a dot leader, unlike the default stops and the
      // indent, so the alignment and leader that come back tell which kind of stop was chosen.
      tab->Align = rvtaRight;
      tab->Leader = u".";
    }
    TRVScreenAndDevice sad{96, 96, 96, 96, c.leftMargin, 0};
    // The outputs start with values no case expects, so a result that was left unwritten fails.
    // The old leader text in particular must be cleared when the chosen stop has none.
    int pos = -999;
    TRVUnicodeString leader = u"old";
    TRVTabAlign align = rvtaCenter;
    // Explicit stops win over the default ones, and default stops are multiples of the 48-pixel
    // tab width, measured from the left margin. From x = 120 with a stop at 100, no explicit stop
    // is left and the next multiple is 144. With a margin of 100, x = 110 is 10 into the line, so
    // the stop is 100 + 48 = 148.
    sheet.GetNextTab(0, c.x, sad, pos, leader, align, c.bidi, c.leftIndent, c.rightIndent);
    EXPECT_EQ(pos, c.position);
    EXPECT_EQ(align, c.align);
    EXPECT_EQ(leader, c.align == rvtaRight ? u"." : u"");
  }
}

TEST(RVStyleEvents, TextBackFillUnlessTheHandlerTakesOver) {
  struct Case {
    TRVTextBackgroundKind kind;
    bool handlerDraws;
    bool filled;
  };
  // With the simple kind the background is filled even though the handler turns the default off;
  // for items and lines the handler's answer is obeyed. The handler is called once in every case.
  for (const Case c : {Case{rvtbkSimple, true, true}, {rvtbkItems, true, false}, {rvtbkLines, true, false},
                       {rvtbkItems, false, true}}) {
    TRVStyle sheet(nullptr);
    sheet.TextStyles()->Items(0)->BackColor = clBlue;
    sheet.TextBackgroundKind = c.kind;
    int calls = 0;
    sheet.OnDrawTextBack = [&](TRVStyle*, TCanvas*, int StyleNo, int, int, int, int, const TRVTextDrawStates&,
                               bool& DoDefault) {
      ++calls;
      EXPECT_EQ(StyleNo, 0);
      DoDefault = !c.handlerDraws;
    };
    TBitmap bmp(20, 20);
    // Pixel 5,5 lies inside the block that is drawn and 15,15 outside it, so the checks cover both
    // the fill and its limits. The item number 3 is passed along and can be read from the sheet's
    // ItemNo.
    sheet.DrawTextBack(bmp.GetCanvas(), 3, 0, nullptr, 2, 2, 10, 10, {}, false, rvcmColor);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(sheet.ItemNo, 3);
    EXPECT_EQ(bmp.GetCanvas()->GetPixel(5, 5) == clBlue, c.filled) << c.kind;
    EXPECT_EQ(bmp.GetCanvas()->GetPixel(15, 15), clWhite);
  }
}

TEST(RVStyleEvents, ApplyStyleColorSaysWhatIsApplied) {
  TRVStyle sheet(nullptr);
  std::vector<TRVColoredParts> seen;
  // The handler records the set it was given and turns the default off. The three calls below must
  // report back and text together, then back alone, then text alone, in that order.
  sheet.OnApplyStyleColor = [&](TRVStyle*, TCanvas*, int, const TRVTextDrawStates&, const TRVColoredParts& ApplyTo,
                                bool& DoDefault) {
    seen.push_back(ApplyTo);
    DoDefault = false;
  };
  TBitmap bmp(4, 4);
  sheet.ApplyStyleColor(bmp.GetCanvas(), 0, {}, false, rvcmColor);
  sheet.ApplyStyleBackColor(bmp.GetCanvas(), 0, {}, false, rvcmColor);
  sheet.ApplyStyleTextColor(bmp.GetCanvas(), 0, {}, false, rvcmColor);
  EXPECT_EQ(seen, (std::vector<TRVColoredParts>{{rvcpBack, rvcpText}, {rvcpBack}, {rvcpText}}));
}

TEST(RVStyleEvents, ApplyStyleByHandlerScalesForTheFormatCanvas) {
  TRVStyle sheet(nullptr);
  bool after = false;
  sheet.OnApplyStyle = [](TRVStyle*, TCanvas* c, int, const TRVScreenAndDevice*, bool& DoDefault) {
    c->Font().SetHeight(-12);
    DoDefault = false;
  };
  sheet.OnAfterApplyStyle = [&](TRVStyle*, TCanvas*, int) { after = true; };
  TBitmap bmp(4, 4);
  // The eighth argument marks a format canvas. The handler sets the font height to -12 and knows
  // nothing of the scale, so ApplyStyle has to multiply the height afterwards; otherwise text
  // would be measured at the wrong size.
  sheet.ApplyStyle(bmp.GetCanvas(), 0, rvbdUnspecified, false, false, nullptr, false, true, false, nullptr);
  EXPECT_EQ(bmp.GetCanvas()->Font().GetHeight(), -12 * RefCanvasScaleFactor);
  // The after-event stays silent in this first call, where the handler turned the default off. It
  // fires in the second call, which has no OnApplyStyle handler and uses style 1, the bold
  // heading.
  EXPECT_FALSE(after);
  sheet.OnApplyStyle = nullptr;
  sheet.ApplyStyle(bmp.GetCanvas(), 1, rvbdUnspecified, false, false, nullptr, false, false, false, nullptr);
  EXPECT_TRUE(after);
  EXPECT_TRUE(bmp.GetCanvas()->Font().GetStyle().Contains(fsBold));
}

TEST(RVStyleEvents, MarksLeaveTheCanvasClean) {
  // The drawing methods take the document as a TPersistent and get its width through the second
  // base, IRVStyleDocument. Both bases are needed: without the interface the width of 60 would not
  // be found.
  struct Doc : TPersistent, IRVStyleDocument {
    int GetWidth() const override { return 60; }
  } doc;
  TRVStyle sheet(nullptr);
  TBitmap bmp(80, 40);
  TCanvas* c = bmp.GetCanvas();
  sheet.DrawPageBreak(c, 10, 0, rvpbPageBreak, nullptr, &doc, 4);
  // The marks need their own pen and brush, so each call must leave a solid pen and a clear brush
  // behind; otherwise whatever is drawn next on the same canvas would inherit the settings of the
  // mark.
  EXPECT_EQ(c->Pen().GetStyle(), psSolid);
  EXPECT_EQ(c->Brush().GetStyle(), bsClear);
  EXPECT_EQ(sheet.ItemNo, -1);  // no handler: nothing stored
  EXPECT_NE(c->GetPixel(20, 10), clWhite);  // the line
  EXPECT_EQ(c->GetPixel(20, 20), clWhite);
  sheet.CheckpointColor = clRed;
  sheet.DrawCheckpoint(c, 30, 30, 0, 80, &doc, 2, 0, false, nullptr);
  EXPECT_EQ(c->Pen().GetStyle(), psSolid);
  EXPECT_EQ(c->Brush().GetStyle(), bsClear);
  EXPECT_EQ(c->GetPixel(28, 30), clRed);  // the circle's left side
}

TEST(RVStyleEvents, PageBreakWithoutADocument) {
  // A page break drawn for no document, or for data that is not one, has no width to reach:
  // the mark is drawn from the left edge and nothing is dereferenced.
  TRVStyle sheet(nullptr);
  TBitmap bmp(80, 40);
  TCanvas* c = bmp.GetCanvas();
  TPersistent notADocument;
  // The cast gives the first element the type TPersistent*. A bare nullptr has a type of its own,
  // and the element type of the braced list could then not be deduced.
  for (TPersistent* data : {static_cast<TPersistent*>(nullptr), &notADocument}) {
    sheet.DrawPageBreak(c, 10, -40, rvpbSoftPageBreak, nullptr, data, 3);
    EXPECT_EQ(c->Pen().GetStyle(), psSolid);
    EXPECT_EQ(c->Brush().GetStyle(), bsClear);
    EXPECT_NE(c->GetPixel(35, 10), clWhite);  // the line from x=40 to the mark at x=32
  }
  // Starts as a non-null pointer, so the null found afterwards proves that the handler ran and
  // that RVData held the data passed to the call, not something left over.
  TPersistent* seen = &notADocument;
  sheet.OnDrawPageBreak = [&](TRVStyle* s, TCanvas*, int, int, TRVPageBreakType, TObject*, bool&) {
    seen = s->RVData;
  };
  sheet.DrawPageBreak(c, 20, 0, rvpbPageBreak, nullptr, nullptr, 5);
  EXPECT_EQ(seen, nullptr);
  // Once a handler is assigned the item number is stored. In the previous test, without one, it
  // stays at -1.
  EXPECT_EQ(sheet.ItemNo, 5);
}

TEST(RVStyleHover, SensitiveStyles) {
  struct Case {
    const char* what;
    TColor sheetHover, hover, hoverBack, back, hoverUnderline;
    bool underlineEffect;
    bool sensitive;
  };
  const Case cases[] = {
      {"plain", clNone, clNone, clNone, clNone, clNone, false, false},
      {"sheet hover colour", clRed, clNone, clNone, clNone, clNone, false, true},
      {"own hover colour", clNone, clRed, clNone, clNone, clNone, false, true},
      {"hover back differs", clNone, clNone, clYellow, clNone, clNone, false, true},
      {"hover back same", clNone, clNone, clYellow, clYellow, clNone, false, false},
      {"hover underline colour", clNone, clNone, clNone, clNone, clBlue, false, true},
      {"underline effect", clNone, clNone, clNone, clNone, clNone, true, true},
  };
  for (const Case& c : cases) {
    TRVStyle sheet(nullptr);
    sheet.HoverColor = c.sheetHover;
    TFontInfo* f = sheet.TextStyles()->Items(0);
    f->HoverColor = c.hover;
    f->HoverBackColor = c.hoverBack;
    f->BackColor = c.back;
    f->HoverUnderlineColor = c.hoverUnderline;
    if (c.underlineEffect) f->HoverEffects = {rvheUnderline};
    // A style counts as sensitive when hovering would change its look. A hover background equal to
    // the normal one changes nothing and gives false; the sheet's hover colour is enough for a
    // style that sets none.
    EXPECT_EQ(sheet.StyleHoverSensitive(0), c.sensitive) << c.what;
    // The handler receives the computed answer by reference and has the last word. Negating it
    // proves both that the computed value was passed in and that the changed one is returned.
    sheet.OnStyleHoverSensitive = [](TRVStyle*, int, bool& s) { s = !s; };
    EXPECT_EQ(sheet.StyleHoverSensitive(0), !c.sensitive) << c.what;
  }
  TRVStyle sheet(nullptr);
  sheet.HoverColor = clRed;
  sheet.TextStyles()->Items(1)->HoverColor = clBlue;
  // A style's own hover colour goes first; clNone in the style falls back to the sheet's colour.
  EXPECT_EQ(sheet.GetHoverColor(0), clRed);
  EXPECT_EQ(sheet.GetHoverColor(1), clBlue);
  // Four different values, so any mix-up shows. In the calls below the first flag chooses between
  // the normal and the inactive pair, and the second between background and text.
  sheet.SelColor = 1, sheet.SelTextColor = 2, sheet.InactiveSelColor = 3, sheet.InactiveSelTextColor = 4;
  EXPECT_EQ(sheet.GetSelectionColor(true, true), 1);
  EXPECT_EQ(sheet.GetSelectionColor(true, false), 2);
  EXPECT_EQ(sheet.GetSelectionColor(false, true), 3);
  EXPECT_EQ(sheet.GetSelectionColor(false, false), 4);
}

TEST(RVStyleMain, TemplatesOfTheMainSheet) {
  auto main = std::make_unique<TRVStyle>(nullptr);
  TRVStyle sheet(nullptr);
  // A sheet cannot be its own main sheet; the request is ignored and the main sheet stays null.
  sheet.SetMainRVStyle(&sheet);
  EXPECT_EQ(sheet.GetMainRVStyle(), nullptr);
  main->StyleTemplates()->Add()->SetName(u"Normal");
  sheet.StyleTemplates()->Add()->SetName(u"Own");
  sheet.SetMainRVStyle(main.get());
  // The same pointer, not a copy: while a main sheet is set, StyleTemplates() gives the main
  // sheet's collection. The sheet's own one is kept aside and stays reachable through
  // OwnStyleTemplates(), as the check after the exception shows.
  EXPECT_EQ(sheet.StyleTemplates(), main->StyleTemplates());
  TRVStyleTemplateCollection other(nullptr);
  other.Add()->SetName(u"Other");
  try {
    sheet.SetStyleTemplates(&other);
    // Reached when the assignment is accepted, which must fail the test. The exception is caught
    // by hand because its message is compared too.
    ADD_FAILURE() << "no error";
  } catch (const EViroZereError& e) {
    EXPECT_EQ(e.Message(), u"Cannot assign StyleTemplate property because MainRVStyle is assigned");
  }
  EXPECT_EQ(sheet.OwnStyleTemplates()->Items(0)->GetName(), u"Own");
  main.reset();  // the sheet forgets a main sheet that goes
  EXPECT_EQ(sheet.GetMainRVStyle(), nullptr);
  EXPECT_EQ(sheet.StyleTemplates(), sheet.OwnStyleTemplates());
  sheet.SetStyleTemplates(&other);
  EXPECT_EQ(sheet.StyleTemplates()->Items(0)->GetName(), u"Other");
  // A sheet that goes first leaves nothing behind in its main sheet; a loop of main sheets ends.
  auto main2 = std::make_unique<TRVStyle>(nullptr);
  {
    TRVStyle dependent(nullptr);
    dependent.SetMainRVStyle(main2.get());
  }
  // The dependent sheet is already gone here. Had it not withdrawn from the main sheet in its
  // destructor, this would notify a destroyed object.
  main2.reset();
  TRVStyle a(nullptr), b(nullptr);
  a.SetMainRVStyle(&b);
  // Now a points to b and b to a, so following main sheets without a stop would not end. Once b
  // lets go, a sees b's own templates.
  b.SetMainRVStyle(&a);
  EXPECT_NE(a.StyleTemplates(), nullptr);
  b.SetMainRVStyle(nullptr);
  EXPECT_EQ(a.StyleTemplates(), b.OwnStyleTemplates());
}

TEST(RVStyleEngine, ChangingTheEngineMakesANewInterface) {
  TRVStyle sheet(nullptr);
  ASSERT_NE(sheet.GetGraphicInterface(), nullptr);
  // Compares two truth values instead of demanding Uniscribe, so the test also passes where that
  // library cannot be loaded.
  EXPECT_EQ(dynamic_cast<TRVUniscribeGraphicInterface*>(sheet.GetGraphicInterface()) != nullptr,
            IsUniscribeLoaded());
  // The interface object is replaced when the engine changes. Code should ask the sheet for it
  // again after such a change and not keep the pointer from before.
  sheet.SetTextEngine(rvteWindows);
  EXPECT_EQ(dynamic_cast<TRVUniscribeGraphicInterface*>(sheet.GetGraphicInterface()), nullptr);
  EXPECT_NE(dynamic_cast<TRVWinGraphicInterface*>(sheet.GetGraphicInterface()), nullptr);
  EXPECT_EQ(dynamic_cast<TRVUniscribeGraphicInterface*>(TRVStyle::CreateSystemGraphicInterface().get()), nullptr);
  EXPECT_NE(CreateDefaultGraphicInterface(), nullptr);
}

TEST(RVStyleCSS, SelectorsAndComments) {
  TRVStyle sheet(nullptr);
  // A style that is not standard gets no name comment, so its selector below is a bare
  // "span.rvts2" followed directly by the line end, while the other styles carry their names.
  sheet.TextStyles()->Items(2)->Standard = false;
  TMemoryStream ms;
  sheet.SaveCSSToStream(&ms, {});
  const std::string css = StyleStreamText(ms);
  // The pieces include the CR LF pairs and the opening brace, so the layout is checked along with
  // the selectors. Text style 0 also covers body and table, paragraph style 0 covers p, ul and ol,
  // and a jump is written both as a link and as a span.
  for (const char* piece :
       {"/* ========== Text Styles ========== */\r\nhr { color: #000000}\r\nbody, table, span.rvts0 /* Normal text */\r\n{\r\n",
        "span.rvts1 /* Heading */\r\n{\r\n", "span.rvts2\r\n{\r\n", "a.rvts4, span.rvts4 /* Jump 1 */\r\n{\r\n",
        "/* ========== Para Styles ========== */\r\np,ul,ol /* Paragraph Style */\r\n{\r\n",
        ".rvps1 /* Centered */\r\n{\r\n"})
    EXPECT_NE(css.find(piece), std::string::npos) << piece << "\n" << css;
  EXPECT_EQ(css.find("hover"), std::string::npos);
  sheet.HoverColor = clRed;
  TMemoryStream ms2;
  // With these options text style 0 is left out completely, and paragraph style 0 gets a class of
  // its own in place of the general p, ul and ol rule.
  sheet.SaveCSSToStream(&ms2, {rvcssNoDefCSSStyle, rvcssDefault0Style});
  const std::string css2 = StyleStreamText(ms2);
  EXPECT_EQ(css2.find("rvts0"), std::string::npos);
  EXPECT_NE(css2.find(".rvps0 /* Paragraph Style */"), std::string::npos);
  // The sheet's hover colour reaches jump style 5, which has none of its own. A TColor keeps red
  // in its lowest byte, so the bytes have to be swapped to give #ff0000 for clRed.
  EXPECT_NE(css2.find("a.rvts5:hover { color: #ff0000; }\r\n"), std::string::npos) << css2;
}

TEST(RVStyleIni, WholeSheetRoundTripsAndLoadingNeverWrites) {
  const std::string path = TAVRELO_TEST_OUTPUT "/sheet-roundtrip.rvst";
  // A run that stopped at the ASSERT below leaves the file read-only, and saving over it could
  // then fail.
  std::remove(path.c_str());
  TRVStyle sheet(nullptr);
  FillLengths(sheet);
  sheet.SelColor = clYellow;
  sheet.UseSound = false;
  sheet.LineWrapMode = rvWrapAnywhere;
  sheet.TextStyles()->Add()->StyleName = u"Seventh";
  sheet.SetTextEngine(rvteWindows);
  sheet.SaveINI(Utf8ToUnicode(path), u"Style");
  // Made read-only so that loading has to work without write access. The byte comparison after the
  // load catches a write even where the user is privileged and the file mode is not enforced.
  chmod(path.c_str(), 0444);
  const std::string bytes = ReadWholeFile(path);
  TRVStyle back(nullptr);
  ASSERT_TRUE(back.LoadINI(Utf8ToUnicode(path), u"Style"));
  EXPECT_EQ(ReadWholeFile(path), bytes);
  // Both sheets are written again under the helper's own section name, so the section chosen for
  // the file plays no part in the comparison.
  EXPECT_EQ(IniLines(back), IniLines(sheet));
  EXPECT_EQ(back.TextStyles()->Count(), 7);
  EXPECT_EQ(back.SelColor, clYellow);
  EXPECT_FALSE(back.UseSound);
  EXPECT_EQ(back.LineWrapMode, rvWrapAnywhere);
  EXPECT_EQ(back.GetTextEngine(), rvteWindows);
  EXPECT_EQ(back.StyleTemplates()->Items(0)->GetName(), u"Quote");
  chmod(path.c_str(), 0644);
  // The file's bytes kept in memory load the same sheet.
  TMemIniFile mem(u"");
  mem.LoadFromBytes(bytes);
  TRVStyle fromMemory(nullptr);
  ASSERT_TRUE(fromMemory.LoadINI(&mem, u"Style"));
  EXPECT_EQ(IniLines(fromMemory), IniLines(sheet));
}

TEST(RVStyleIni, DamagedOrMissingFilesLeaveTheSheetAsItWas) {
  struct Case {
    const char* what;
    const char* text;
  };
  const Case cases[] = {
      {"huge count", "[S]\nTextStyleCount=2000000000\n"},
      // A few bytes naming more styles than any real sheet holds would cost seconds to read.
      {"text styles just above the cap", "[S]\nTextStyleCount=5001\n"},
      {"paragraph styles just above the cap", "[S]\nParaStyleCount=5001\n"},
      {"list styles just above the cap", "[S]\nListStyleCount=5001\n"},
      {"units out of range", "[S]\nUnits=7\n"},
      {"negative enumeration", "[S]\nSelectionMode=-1\n"},
      // Found only when the templates are taken over, after the styles were read.
      {"text template under a paragraph one",
       "[S]\nTextStyleCount=1\nSTItemCount=2\nSTId0=5\nSTKind0=1\nSTId1=6\nSTKind1=2\nSTParentId1=5\n"},
  };
  for (const Case& c : cases) {
    const std::string path = TAVRELO_TEST_OUTPUT "/sheet-damaged.rvst";
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before LoadINI opens the file.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.text;
    TRVStyle sheet(nullptr);
    // A colour that is not the default, so the check below notices a refused load that resets the
    // sheet as well as one that applies half of the file.
    sheet.SelColor = clRed;
    EXPECT_FALSE(sheet.LoadINI(Utf8ToUnicode(path), u"S")) << c.what;
    TMemIniFile mem(u"");
    mem.LoadFromBytes(c.text);
    // The same text is loaded from memory into the same sheet, right after the file was refused.
    // Both routes must reject it, and the first failure must leave nothing behind that changes the
    // second.
    EXPECT_FALSE(sheet.LoadINI(&mem, u"S")) << c.what;
    EXPECT_EQ(sheet.SelColor, clRed);
    EXPECT_EQ(sheet.TextStyles()->Count(), 6);
    EXPECT_EQ(sheet.Units, rvstuPixels);
  }
  TRVStyle sheet(nullptr);
  EXPECT_FALSE(sheet.LoadINI(u"/nonexistent-dir-for-tests/none.rvst", u"S"));
}

// The limits on what a file may name can be set lower for the whole process: a count past the
// style limit refuses the file, templates, list levels and tabs are read up to theirs.
TEST(RVStyleIni, CountsAreHeldToTheLimitsSet) {
  // Keeps the limits in force so that they can be put back at the end; the lowered ones would
  // otherwise apply to later tests in the same process.
  const TRVIniCountLimits was = RVIniCountLimits();
  TRVIniCountLimits limits;
  limits.Styles = 3;
  limits.Templates = 2;
  limits.ListLevels = 1;
  limits.Tabs = 2;
  SetRVIniCountLimits(limits);
  TMemIniFile tooMany(u"");
  // Four styles against a limit of three: the whole file is refused and the sheet keeps its six
  // default styles, rather than ending up with three.
  tooMany.LoadFromBytes("[S]\nTextStyleCount=4\n");
  TRVStyle refused(nullptr);
  EXPECT_FALSE(refused.LoadINI(&tooMany, u"S"));
  EXPECT_EQ(refused.TextStyles()->Count(), 6);
  TMemIniFile held(u"");
  // Exactly three text styles are still allowed. The other counts ask for too much and are cut:
  // five tabs become 2, four list levels become 1 and five templates become 2, while the load
  // itself succeeds.
  held.LoadFromBytes(
      "[S]\nTextStyleCount=3\nParaStyleCount=1\nPSTabTabCount0=5\nListStyleCount=1\nLSLevelsCount0=4\n"
      "STItemCount=5\n");
  TRVStyle sheet(nullptr);
  ASSERT_TRUE(sheet.LoadINI(&held, u"S"));
  EXPECT_EQ(sheet.TextStyles()->Count(), 3);
  EXPECT_EQ(sheet.StyleTemplates()->Count(), 2);
  ASSERT_EQ(sheet.ListStyles()->Count(), 1);
  EXPECT_EQ(sheet.ListStyles()->Items(0)->Levels()->Count(), 1);
  EXPECT_EQ(sheet.ParaStyles()->Items(0)->Tabs()->Count(), 2);
  SetRVIniCountLimits(was);
  EXPECT_EQ(RVIniCountLimits().Styles, 5000);
}

TEST(RVStyleStream, OptionsAndCollectionsRoundTrip) {
  TRVStyle sheet(nullptr);
  sheet.SpacesInTab = 4;
  sheet.GridStyle = psDash;
  sheet.FootnotePageReset = false;
  sheet.DefUnicodeStyle = 2;
  sheet.SetTextEngine(rvteWindows);
  sheet.TextStyles()->Items(3)->StyleName = u"Changed";
  TMemoryStream ms;
  {
    TWriter w(ms);
    w.WriteRootComponent(&sheet);
  }
  // Writing leaves the position at the end, so the stream must be rewound before the reader
  // starts.
  ms.SetPosition(0);
  TRVStyle back(nullptr);
  TReader r(ms);
  r.ReadRootComponent(&back);
  EXPECT_EQ(back.SpacesInTab, 4);
  EXPECT_EQ(back.GridStyle, psDash);
  EXPECT_FALSE(back.FootnotePageReset);
  EXPECT_EQ(back.DefUnicodeStyle, 2);
  EXPECT_EQ(back.GetTextEngine(), rvteWindows);
  // This option was not changed before writing, so its default must still be in place after the
  // round trip.
  EXPECT_EQ(back.SelColor, clHighlight);
  ASSERT_EQ(back.TextStyles()->Count(), 6);
  EXPECT_EQ(back.TextStyles()->Items(3)->StyleName, u"Changed");
  EXPECT_EQ(IniLines(back), IniLines(sheet));
}

TEST(RVStyleRefs, TypedStyleReferences) {
  TRVStyle sheet(nullptr);
  sheet.TextStyles()->Items(2)->StyleName = u"Say \"hi\"";
  struct Case {
    const char* text;
    int no;
    bool nameUsed;
  };
  // A reference is either a number or a name in quotes, with a quote inside the name doubled. A
  // name the sheet doesn't know still reads successfully and gives style 0, so text with a lost
  // style remains loadable.
  for (const Case c : {Case{"3 rest", 3, false}, {"\"Say \"\"hi\"\"\" rest", 2, true}, {"\"Nobody\" x", 0, true}}) {
    const char* p = c.text;
    int no = -5;
    // Starts as the opposite of the expected flag, and the number starts at -5, so a reader that
    // returns true without setting its outputs fails.
    bool used = !c.nameUsed;
    EXPECT_TRUE(ReadRVFTextStyleRef(&sheet, p, no, used, true)) << c.text;
    EXPECT_EQ(no, c.no) << c.text;
    EXPECT_EQ(used, c.nameUsed) << c.text;
  }
  const char* p = "\"Centered\"";
  int no = 0;
  bool used = false;
  EXPECT_TRUE(ReadRVFParaStyleRef(&sheet, p, no, used, true));
  EXPECT_EQ(no, 1);
  // Without a style sheet: numbers as they stand, names as style 0.
  for (const Case c : {Case{"4 x", 4, false}, {"\"Centered\" x", 0, true}}) {
    // The text and paragraph readers have the same signature, so one loop can check that both
    // behave alike when the sheet is null.
    for (auto read : {&ReadRVFTextStyleRef, &ReadRVFParaStyleRef}) {
      p = c.text;
      no = -5;
      EXPECT_TRUE(read(nullptr, p, no, used, true)) << c.text;
      EXPECT_EQ(no, c.no) << c.text;
      EXPECT_EQ(used, c.nameUsed) << c.text;
    }
  }
  // Writing reverses the reading above: with names wanted, the name is put in quotes and its inner
  // quotes are doubled.
  EXPECT_EQ(EncodeRVFTextStyleRef(&sheet, true, 2), "\"Say \"\"hi\"\"\"");
  EXPECT_EQ(EncodeRVFTextStyleRef(&sheet, false, 2), "2");
  // -1 is no style and has no name, so it is written as a number even when names are asked for.
  EXPECT_EQ(EncodeRVFTextStyleRef(&sheet, true, -1), "-1");
  EXPECT_EQ(EncodeRVFParaStyleRef(&sheet, true, 1), "\"Centered\"");
  // The last argument replaces the style with -1, although style 1 has a name and names are
  // wanted. Without it the name is written, as the next line shows.
  EXPECT_EQ(EncodeRVFItemParaRef(&sheet, true, 1, true), "-1");
  EXPECT_EQ(EncodeRVFItemParaRef(&sheet, true, 0, false), "\"Paragraph Style\"");
}

TEST(RVStyleStream, InvalidPictureOnlyWhenGiven) {
  // Writes a sheet and hands back the stream, held by a unique_ptr so that it outlives the lambda.
  // The position is still at the end, which is why the reading part below rewinds first.
  auto written = [](TRVStyle& s) {
    auto ms = std::make_unique<TMemoryStream>();
    TWriter w(*ms);
    w.WriteRootComponent(&s);
    return ms;
  };
  TRVStyle plain(nullptr);
  // Asking for the picture brings in the built-in one. That must not count as a picture given by
  // the user, or each sheet that was merely drawn with would store it.
  plain.GetInvalidPicture();
  EXPECT_EQ(StyleStreamText(*written(plain)).find("InvalidPicture"), std::string::npos);

  TRVStyle sheet(nullptr);
  TPicture pic;
  pic.TakeGraphic(std::make_unique<TBitmap>(7, 5));
  sheet.SetInvalidPicture(&pic);
  auto ms = written(sheet);
  ms->SetPosition(0);
  TRVStyle back(nullptr);
  TReader r(*ms);
  r.ReadRootComponent(&back);
  // The odd size of 7 by 5 differs from the built-in picture's width of 20, so a sheet that fell
  // back to its default would be noticed.
  EXPECT_EQ(back.GetInvalidPicture()->GetWidth(), 7);
  EXPECT_EQ(back.GetInvalidPicture()->GetHeight(), 5);
}

TEST(RVStyleStream, TemplatesOfASheetWithAMainSheetAreNotStored) {
  TRVStyle main(nullptr);
  TRVStyle sheet(nullptr);
  sheet.OwnStyleTemplates()->Add()->SetName(u"Mine");
  // Despite its name this returns whether the template's name occurs in the written stream, not a
  // length.
  auto size = [&] {
    TMemoryStream ms;
    TWriter w(ms);
    w.WriteRootComponent(&sheet);
    return StyleStreamText(ms).find("Mine") != std::string::npos;
  };
  EXPECT_TRUE(size());
  sheet.SetMainRVStyle(&main);
  // The sheet's own template still exists at this point, but the main sheet's templates are the
  // ones in use, so it is not written.
  EXPECT_FALSE(size());
}

TEST(RVStyleCollections, FindStylesAndForgetImageLists) {
  TRVStyle sheet(nullptr);
  TFontInfo probe(nullptr);
  probe.Assign(sheet.TextStyles()->Items(3));
  // The search compares contents: the probe is a separate object assigned from style 3, and index
  // 3 comes back without anything being added.
  EXPECT_EQ(sheet.FindTextStyle(&probe), 3);
  probe.SizeDouble = 99;  // none equal: a copy is appended, not standard
  EXPECT_EQ(sheet.FindTextStyle(&probe), 6);
  EXPECT_FALSE(sheet.TextStyles()->Items(6)->Standard);
  EXPECT_EQ(sheet.TextStyles()->Items(6)->SizeDouble, 99);
  TParaInfo para(nullptr);
  para.Assign(sheet.ParaStyles()->Items(1));
  EXPECT_EQ(sheet.FindParaStyle(&para), 1);

  TCustomImageList images;
  TRVListLevel* lvl = sheet.ListStyles()->Add()->Levels()->Add();
  lvl->ImageList = &images;
  // The list level refers to an image list that belongs to someone else. Only its removal may
  // clear the pointer; an insert notice for the same object must leave it alone.
  sheet.Notification(&images, opInsert);
  EXPECT_EQ(lvl->ImageList, &images);
  sheet.Notification(&images, opRemove);
  EXPECT_EQ(lvl->ImageList, nullptr);

  // Setting a collection copies it; its own collection is left alone.
  TRVStyle other(nullptr);
  other.TextStyles()->Items(0)->StyleName = u"Copied";
  sheet.SetTextStyles(other.TextStyles());
  EXPECT_EQ(sheet.TextStyles()->Items(0)->StyleName, u"Copied");
  // Passing the sheet's own collection must do nothing. Clearing the target before copying would
  // empty the source as well, since both are the same object.
  sheet.SetTextStyles(sheet.TextStyles());
  EXPECT_EQ(sheet.TextStyles()->Count(), 6);
  EXPECT_EQ(sheet.TextStyles()->Items(0)->StyleName, u"Copied");
}

TEST(RVStyleCollections, ModifiedPropertiesFollowTheTemplates) {
  TRVStyle sheet(nullptr);
  TRVStyleTemplate* t = sheet.StyleTemplates()->Add();
  t->SetName(u"Big");
  t->ValidTextProperties = {rvfiSize};
  t->TextStyle()->SizeDouble = 40;
  TFontInfo* f = sheet.TextStyles()->Items(0);
  // The link to the template goes by id, not by position, so the id is read from the template
  // after it was added.
  f->StyleTemplateId = t->GetId();
  f->SizeDouble = 30;
  f->ModifiedProperties = {};
  // The template sets the size to 40 and the style has 30, so the size is marked as modified. Once
  // the style also has 40 the mark must be taken away again, so the update has to clear marks as
  // well as set them.
  sheet.UpdateModifiedProperties();
  EXPECT_TRUE(f->ModifiedProperties.Contains(rvfiSize));
  f->SizeDouble = 40;
  sheet.UpdateModifiedProperties();
  EXPECT_FALSE(f->ModifiedProperties.Contains(rvfiSize));
}

TEST(RVStyleText, SelectedCharactersAreRedrawnInTheirRangeOnly) {
  TRVStyle sheet(nullptr);
  TBitmap bmp(120, 30);
  TCanvas* c = bmp.GetCanvas();
  c->Brush().SetColor(clWhite);
  c->FillRect(TRect(0, 0, 120, 30));
  const TRVUnicodeString s = u"HHHHHHHH";
  // The style has to be on the canvas before anything is measured; otherwise the widths and the
  // text metrics would belong to another font and the range computed below would be off.
  sheet.ApplyStyle(c, 0, rvbdUnspecified, false, false, nullptr, false, false, false, nullptr);
  const int w = sheet.GetGraphicInterface()->TextWidth(c, s, false, false);
  TEXTMETRICW tm{};
  sheet.GetGraphicInterface()->GetTextMetrics(c, tm);
  // The range 3 to 4 counts characters from 1, so the third and fourth H are redrawn. The text
  // starts at x = 10 and y = 5, with its baseline at 5 plus the ascent.
  sheet.DrawSelectedStyleText(s, c, 0, 1, 0, nullptr, 0, 10, 5, w, tm.tmHeight, 5 + tm.tmAscent, w, 0, {}, false,
                              false, false, rvcmColor, rvbdUnspecified, nullptr, 3, 4, -1, -1);
  bmp.SaveToFile(Utf8ToUnicode(TAVRELO_TEST_OUTPUT "/sheet-selected-range.bmp"));
  // The selected part starts after two letters and ends after four, so the widths of "HH" and
  // "HHHH" give its edges. Pixels from x1 up to but not including x2 count as inside.
  const int x1 = 10 + sheet.GetGraphicInterface()->TextWidth(c, u"HH", false, false);
  const int x2 = 10 + sheet.GetGraphicInterface()->TextWidth(c, u"HHHH", false, false);
  int inside = 0, outside = 0;
  for (int x = 0; x < 120; ++x)
    for (int y = 0; y < 30; ++y)
      if (c->GetPixel(x, y) != clWhite) (x >= x1 && x < x2 ? inside : outside)++;
  // Without this check a call that drew nothing at all would pass, since nothing would lie outside
  // either.
  EXPECT_GT(inside, 0);
  EXPECT_EQ(outside, 0);
  // The clip region is given back: the whole canvas can be painted again.
  c->Brush().SetColor(clBlue);
  c->FillRect(TRect(0, 0, 120, 30));
  EXPECT_EQ(c->GetPixel(1, 1), clBlue);
  EXPECT_EQ(c->GetPixel(118, 28), clBlue);
}

TEST(RVStyleCSS, HoverRules) {
  struct Case {
    const char* what;
    TColor sheetHover, hover, hoverBack, baseHover;
    bool underlineEffect, jumpBase;
    const char* rule;  // nullptr: no hover rule at all
  };
  const Case cases[] = {
      {"nothing on hover", clNone, clNone, clNone, clNone, false, false, nullptr},
      {"sheet colour", clRed, clNone, clNone, clNone, false, false, "a.rvts4:hover { color: #ff0000; }\r\n"},
      {"own colour wins", clRed, clBlue, clNone, clNone, false, false, "a.rvts4:hover { color: #0000ff; }\r\n"},
      {"back colour", clNone, clNone, clYellow, clNone, false, false,
       "a.rvts4:hover { background-color: #ffff00; }\r\n"},
      {"underline", clNone, clNone, clNone, clNone, true, false, "a.rvts4:hover { text-decoration: underline; }\r\n"},
      {"same as the jump base", clNone, clBlue, clNone, clBlue, false, true, "a.rvts4:hover { }\r\n"},
      {"differs from the jump base", clNone, clBlue, clNone, clRed, false, true,
       "a.rvts4:hover { color: #0000ff; }\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TRVStyle sheet(nullptr);
    // The default jump styles are underlined already. The underline is removed so that the hover
    // underline is a real change from the normal look.
    for (int i = 4; i <= 5; ++i) sheet.TextStyles()->Items(i)->Style = {};
    sheet.HoverColor = c.sheetHover;
    TFontInfo* f = sheet.TextStyles()->Items(4);
    f->HoverColor = c.hover;
    f->HoverBackColor = c.hoverBack;
    if (c.underlineEffect) f->HoverEffects = {rvheUnderline};
    // With the difference option a style is written relative to its base. Against a jump base the
    // hover colour is left out when both have the same one, which gives the empty rule "{ }";
    // against the plain style 0 it is written out.
    TFontInfo* base = sheet.TextStyles()->Items(c.jumpBase ? 5 : 0);
    base->HoverColor = c.baseHover;
    f->BaseStyleNo = base->GetIndex();
    TMemoryStream ms;
    sheet.SaveCSSToStream(&ms, {rvcssOnlyDifference});
    const std::string css = StyleStreamText(ms);
    const auto at = css.find("a.rvts4:hover");
    if (!c.rule) {
      EXPECT_EQ(at, std::string::npos) << css;
      continue;
    }
    ASSERT_NE(at, std::string::npos) << css;
    // Compares just as many characters as the expected rule has, because other styles follow it in
    // the sheet. The closing brace is part of the rule, so an extra property inside it still
    // fails.
    EXPECT_EQ(css.substr(at, std::string(c.rule).size()), c.rule);
  }
}

TEST(RVStyleCSS, CommentsInTheChosenEncoding) {
  TRVStyle sheet(nullptr);
  // The Cyrillic letter in the style name is the single byte C6 in code page 1251 and the two
  // bytes D0 96 in UTF-8. The UTF-8 option must override this code page, and without the option
  // the code page must be used.
  sheet.DefCodePage = 1251;
  sheet.TextStyles()->Items(1)->StyleName = u"\u0416";
  TMemoryStream utf8, cp;
  sheet.SaveCSSToStream(&utf8, {rvcssUTF8});
  sheet.SaveCSSToStream(&cp, {});
  EXPECT_NE(StyleStreamText(utf8).find("span.rvts1 /* \xD0\x96 */\r\n"), std::string::npos);
  EXPECT_NE(StyleStreamText(cp).find("span.rvts1 /* \xC6 */\r\n"), std::string::npos);
}
