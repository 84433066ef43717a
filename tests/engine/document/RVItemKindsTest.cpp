/*
 * Exercises horizontal line, tab and label items, then the renumbering of styles when unused ones
 * are removed or a map is applied. A test builds its own TTestDoc, whose Sheet supplies styles and
 * units while Doc holds the items, so no state passes between tests. Items are laid out first, by
 * OnDocWidthChange or UpdateMe, because painting uses the sizes found there; results are then
 * compared as stream text, numbers or pixels. Style removal has a fixed order: Init, marking by
 * the items, ConvertFlagsToShifts on the sheet, then UpdateStyles on the items.
 */
#include <gtest/gtest.h>

#include "engine/document/RVBreakItem.h"
#include "engine/document/RVDeleteUnusedStyles.h"
#include "engine/document/RVLabelItem.h"
#include "engine/foundation/RVGrIn.h"
#include "engine/styles/ListInfo.h"
#include "platform/graphics/Pictures.h"
#include "support/DocTestUtil.h"

namespace {

// ---- horizontal line ----

TEST(BreakItem, MeasuresAcrossTheDocument) {
  // At 15 twips to a pixel, 300 twips are 20 pixels, so the last two rows must agree. The width
  // comes out 10 less than the 600 passed in, and Desc is half the height rounded down: 11 / 2 = 5
  // and 21 / 2 = 10.
  struct Case {
    TRVStyleUnits Units;
    int LineWidth, Width, Height, Desc;
  } cases[] = {{rvstuPixels, 1, 590, 11, 5}, {rvstuPixels, 20, 590, 21, 10}, {rvstuTwips, 300, 590, 21, 10}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.LineWidth);
    TTestDoc t;
    t.Sheet.Units = c.Units;
    TRVBreakItemInfo line(&t.Doc, c.LineWidth, rvbsLine, clNone);
    TRVDrawLineInfo dli;
    // Starting at -1 makes the later check for 0 prove that the call writes hshift.
    int hshift = -1, desc = 0;
    line.OnDocWidthChange(600, &dli, nullptr, &t.Doc, nullptr, hshift, desc, {});
    EXPECT_EQ(dli.Width, c.Width);
    EXPECT_EQ(dli.Height, c.Height);
    EXPECT_EQ(desc, c.Desc);
    EXPECT_EQ(hshift, 0);
  }
}

TEST(BreakItem, TextForm) {
  TTestDoc t;
  // A width of 0 is raised to 1 on construction, which is why the text form is a single dash.
  TRVBreakItemInfo line(&t.Doc, 0, rvbsLine, clNone);
  EXPECT_EQ(line.AsText(&t.Doc, 0, {}, nullptr), u"-");
  EXPECT_EQ(line.LineWidth, 1);
  line.LineWidth = 3;
  EXPECT_EQ(line.AsText(&t.Doc, 0, {}, nullptr), u"===");
  t.Sheet.Units = rvstuTwips;
  // The character is chosen by the width in pixels but repeated by the stored width. Here 15 twips
  // are one pixel, which picks the dash, and the dash is written 15 times.
  line.LineWidth = 15;  // one pixel
  EXPECT_EQ(line.AsText(&t.Doc, 0, {}, nullptr), TRVUnicodeString(15, u'-'));
}

TEST(BreakItem, RVFHeader) {
  TTestDoc t;
  // The colour 0x0000FF appears in the record as decimal 255, followed by style and width. The
  // second number of the record counts the property lines after the header, here the one for
  // hidden.
  t.Doc.AddBreak(2, rvbsDotted, 0x0000FF, u"tg");
  auto* line = static_cast<TRVBreakItemInfo*>(t.Doc.GetItem(0));
  line->Hidden = true;
  TMemoryStream s;
  line->SaveRVF(&s, &t.Doc, 0, 0, {}, nullptr, true, nullptr);
  EXPECT_EQ(StreamText(s), "-1 1 0 8 0 \"tg\" 255 3 2\r\nhidden=1\r\n");
  // The tail holds colour, style and width. An empty tail is accepted and leaves the defaults, but
  // a partial one (two numbers) or a style number out of range (9) fails. After a failure the
  // fields are not checked, so callers should not rely on them.
  struct Case {
    const char* Tail;
    bool Ok;
    TColor Color;
    TRVBreakStyle Style;
    int Width;
  } cases[] = {{"", true, clNone, rvbsLine, 1}, {" 10 4 7", true, 10, rvbsDashed, 7}, {"10 4", false, 0, rvbsLine, 0},
               {"10 9 7", false, 0, rvbsLine, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Tail);
    TRVBreakItemInfo r(&t.Doc);
    const char* p = c.Tail;
    bool used = false;
    EXPECT_EQ(r.ReadRVFHeaderTail(p, &t.Doc, true, used), c.Ok);
    if (!c.Ok) continue;
    EXPECT_EQ(r.Color, c.Color);
    EXPECT_EQ(r.Style, c.Style);
    EXPECT_EQ(r.LineWidth, c.Width);
  }
}

TEST(BreakItem, InterchangeFragments) {
  TTestDoc t;
  // clNone has no colour value of its own to write, so the HTML and DOCX output below fall back to
  // black, #000000.
  TRVBreakItemInfo line(&t.Doc, 2, rvbsDashed, clNone);
  TMemoryStream html, docx, rtf;
  int n = 0;
  line.SaveToHTML(&html, &t.Doc, 0, {}, {}, {}, n, clNone, {}, true, nullptr, nullptr);
  EXPECT_EQ(StreamText(html),
            "<hr style=\"height: 2px; color : #000000; background-color : transparent; border-style : dashed; "
            "border-color : #000000;\">");
  TRVDocXSavingData sd;
  // The index becomes part of the shape id (hr4) and is advanced by the save, so that the next
  // line in the same document gets a different id.
  sd.BreakIndex = 4;
  line.SaveOOXML(&docx, &t.Doc, 0, &sd, false);
  EXPECT_EQ(StreamText(docx),
            "<w:pict><v:rect id=\"hr4\" style=\"width:0;height:2px\" o:hralign=\"center\" o:hrstd=\"t\" "
            "o:hrnoshade=\"t\" o:hr=\"t\" fillcolor=\"#000000\" stroked=\"f\"/></w:pict>");
  EXPECT_EQ(sd.BreakIndex, 5);
  // The nesting level 2 must appear both before and after the paragraph, as itap2. The 2-pixel
  // line is written in twips: 2 * 15 = 30, hence brdrw30.
  line.SaveRTF(&rtf, &t.Doc, 0, 2, nullptr, rvrtfdtMain, true);
  EXPECT_EQ(StreamText(rtf), "{\\v\\pard\\itap2\\plain\\fs6\\brdrb\\brdrs\\brdrw30\\brdrcf0\\par\\pard\\itap2}");
}

TEST(BreakItem, PaintsItsBand) {
  TTestDoc t;
  TRVBreakItemInfo line(&t.Doc, 3, rvbsLine, clRed);
  TRVDrawLineInfo dli;
  int h = 0, d = 0;
  // Painting takes the item's height from dli, so layout has to run first. Without it there would
  // be no 11-pixel band to centre the line in.
  line.OnDocWidthChange(100, &dli, nullptr, &t.Doc, nullptr, h, d, {});
  TBitmap bmp(100, 20);
  bmp.GetCanvas()->Brush().SetColor(clWhite);
  bmp.GetCanvas()->FillRect(TRect(0, 0, 100, 20));
  line.PaintFullWidth(5, 95, 0, bmp.GetCanvas(), {}, &t.Sheet, TRect(0, 0, 100, 20), &t.Doc, &dli, 0, 0, nullptr, false);
  std::vector<int> rows;
  // The mask drops the top byte of the pixel, leaving just the colour to compare.
  for (int y = 0; y < 20; ++y)
    if ((bmp.GetPixel(50, y) & 0xFFFFFF) == clRed) rows.push_back(y);
  EXPECT_EQ(rows, (std::vector<int>{4, 5, 6}));  // centre 5 of an 11-pixel item, 3 pixels thick
  // The left edge passed to the paint call is 5, so column 4 must still show the background.
  EXPECT_EQ(bmp.GetPixel(4, 5) & 0xFFFFFF, clWhite);
}

// ---- tab ----

TEST(TabItem, RecordsAndFragments) {
  TTestDoc t;
  TRVTabItemInfo tab(&t.Doc);
  tab.SetTextStyleNo(2);
  tab.Hidden = true;
  tab.Hint = u"h";
  TMemoryStream s, rtf, html;
  tab.SaveRVF(&s, &t.Doc, 0, 1, {}, nullptr, false, nullptr);
  // The 2 after the kind counts the hint and hidden lines that follow; the 2 at the end of the
  // header is the text style.
  EXPECT_EQ(StreamText(s), "-12 2 1 8 0 0 2\r\nhint=h\r\nhidden=1\r\n");
  tab.SaveRTF(&rtf, &t.Doc, 0, 0, nullptr, rvrtfdtMain, false);
  EXPECT_EQ(StreamText(rtf), "{\\v\\tab}");
  int n = 0;
  tab.SaveToHTML(&html, &t.Doc, 0, {}, {}, {}, n, clNone, {}, false, nullptr, nullptr);
  // Ordinary and non-breaking spaces alternate, eight in all, because HTML would collapse a run of
  // ordinary spaces into one.
  EXPECT_EQ(StreamText(html), " &nbsp; &nbsp; &nbsp; &nbsp;");
  t.Sheet.SpacesInTab = 4;
  tab.Leader = u".";
  TMemoryStream html2;
  tab.SaveToHTML(&html2, &t.Doc, 0, {}, {}, {}, n, clNone, {}, false, nullptr, nullptr);
  // With a leader set, the leader character replaces the spaces and SpacesInTab gives the number
  // of repeats, here 4.
  EXPECT_EQ(StreamText(html2), "....");
  EXPECT_EQ(tab.AsText(&t.Doc, 0, {}, nullptr), u"\t");
  TMemoryStream f;
  tab.Leader = u"-";
  tab.Align = rvtaRight;
  tab.SaveFormattingToStream(&f);
  // The explicit length 11 is required: the data holds zero bytes, and a plain literal would end
  // at the first of them. The parts add up as 4 leading bytes, 1 for the alignment, 4 for the
  // leader's length and 2 for its one UTF-16 character.
  EXPECT_EQ(StreamText(f), std::string("\xFF\xFF\xFF\xFF\x01\x01\x00\x00\x00\x2D\x00", 11));
  TRVTabItemInfo back(&t.Doc);
  // The loader expects to start at the alignment, so the four leading bytes are skipped here.
  f.Seek(4, soBeginning);
  back.LoadFormattingFromStream(&f);
  EXPECT_EQ(back.Leader, u"-");
  EXPECT_EQ(back.Align, rvtaRight);
  TMemoryStream bad;
  // A valid alignment byte is followed by the length 0x7FFFFFFF with no characters behind it. The
  // loader has to raise EReadError for a length that the stream cannot supply.
  const char junk[] = "\x00\xFF\xFF\xFF\x7F";
  bad.WriteBuffer(junk, 5);
  bad.Seek(0, soBeginning);
  EXPECT_THROW(back.LoadFormattingFromStream(&bad), EReadError);
  const char* p = " \"\"";
  bool used = false;
  // An empty tail counts as success, while a number in the tail becomes the text style.
  EXPECT_TRUE(back.ReadRVFHeaderTail(p = "", &t.Doc, true, used));
  p = "3";
  EXPECT_TRUE(back.ReadRVFHeaderTail(p, &t.Doc, true, used));
  EXPECT_EQ(back.GetTextStyleNo(), 3);
}

// ---- label ----

TEST(LabelItem, TypographicMetricsAndDrawing) {
  TTestDoc t;
  TFontInfo* f = t.Sheet.TextStyles()->Items(1);
  f->FontName = u"DejaVu Sans";
  f->SetSize(24);
  f->Color = clBlack;
  auto* label = new TRVLabelItemInfo(&t.Doc, 1, u"Hg");
  t.Doc.AddItem(u"", label);
  // Height, Descend and Width are results of UpdateMe, so they are read after it. The full-height
  // values are kept now because the second pass overwrites them.
  label->UpdateMe();
  const int fullHeight = label->Height, fullDescend = label->Descend;
  // The font's own and typographic metrics, as the sheet's text engine reports them.
  TBitmap probe(10, 10);
  // Font metrics describe the font selected in the canvas, so the style must be applied to the
  // probe before either metrics call.
  t.Sheet.ApplyStyle(probe.GetCanvas(), 1, rvbdUnspecified, false, false, nullptr, false, false, false, nullptr);
  TRVOutlineTextMetrics otm = AllocOutlineTextMetrics(probe.GetCanvas(), t.Sheet.GetGraphicInterface());
  ASSERT_TRUE(otm);
  TEXTMETRICW tm{};
  t.Sheet.GetGraphicInterface()->GetTextMetrics(probe.GetCanvas(), tm);
  EXPECT_EQ(fullHeight, tm.tmHeight);
  EXPECT_EQ(fullDescend, tm.tmDescent);

  label->RemoveInternalLeading = true;
  label->RemoveSpaceBelow = true;
  // The two flags change how the label is measured. Invalidate marks the earlier measurement as
  // stale, so that UpdateMe measures again.
  label->Invalidate();
  label->UpdateMe();
  // otmDescent is negative below the baseline, so subtracting it adds the depth: ascent 18 and
  // descent -5 give a height of 23 and a Descend of 5. YOffs is the difference of the two ascents;
  // with a tmAscent of 22 it would be -4, which lifts the text by the leading that was removed.
  EXPECT_EQ(label->Height, otm->otmAscent - otm->otmDescent);
  EXPECT_EQ(label->Descend, -otm->otmDescent);
  EXPECT_EQ(label->YOffs, otm->otmAscent - tm.tmAscent);
  ASSERT_GT(label->Width, 0);

  // Drawn at (10, 10) on a line whose baseline lies at the typographic ascent.
  TRVDrawLineInfo dli;
  dli.Left = 10;
  dli.Top = 10;
  dli.Width = label->Width;
  dli.Height = label->Height;
  // The baseline is measured down from the top of the line, and Height less Descend is the part of
  // the label above it.
  dli.BaseLine = 10 + label->Height - label->Descend;
  TBitmap bmp(label->Width + 20, label->Height + 20);
  TCanvas* c = bmp.GetCanvas();
  c->Brush().SetColor(clWhite);
  c->FillRect(TRect(0, 0, label->Width + 20, label->Height + 20));
  label->Paint(10, 10, c, {}, &dli, &t.Doc, false);
  // The start values lie outside the bitmap on the wrong side, so the first inked pixel replaces
  // both. The ink count guards against a blank bitmap.
  int top = 1000, bottom = -1, ink = 0;
  for (int y = 0; y < label->Height + 20; ++y)
    for (int x = 0; x < label->Width + 20; ++x)
      if ((bmp.GetPixel(x, y) & 0xFFFFFF) != clWhite) {
        ++ink;
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
  ASSERT_GT(ink, 20);
  // All ink must stay within the reduced height. Text drawn without the YOffs correction would sit
  // too low and could pass the bottom limit.
  EXPECT_GE(top, 10);
  EXPECT_LT(bottom, 10 + label->Height);
  // The "g" reaches below the baseline, the "H" close to the typographic ascent.
  EXPECT_GT(bottom, dli.BaseLine);
  EXPECT_LT(top, 10 + label->Height / 3);
}

TEST(LabelItem, RecordAndProperties) {
  TTestDoc t;
  TRVLabelItemInfo label(&t.Doc, 2, u"abc");
  EXPECT_EQ(label.Spacing, 0);
  EXPECT_TRUE(label.UseTypoMetric);
  label.SetMinWidth(30);
  label.SetAlignment(taCenter);
  label.RemoveSpaceBelow = true;
  label.ItemText = u"name";
  TMemoryStream s;
  label.SaveRVF(&s, &t.Doc, 0, 1, {}, nullptr, true, nullptr);
  // Six lines come in a fixed order: text, text style, minimum width, alignment, protection and
  // name. The name=value properties follow, which makes the 8 lines announced in the header.
  EXPECT_EQ(StreamText(s), "-200 8 -1 9 0 0 0\r\nabc\r\n2\r\n30\r\n2\r\nno-protect\r\nname\r\nspacing=0\r\nremovespacebelow=1\r\n");
  TRVLabelItemInfo r(nullptr);
  TRVUnicodeString name;
  TRVFReadMode mode = rmText;
  TRVFReadState st = rstData;
  bool used = false;
  const char* lines[] = {"abc", "2", "30", "2", "protect", "name", "removespacebelow=1", "cursor=5"};
  // The index decides what a line means: 0 to 5 are the fixed fields, later ones are properties.
  // The same string at another index would be read differently.
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(r.ReadRVFLine(lines[i], &t.Doc, 0, i, 8, name, mode, st, true, used));
  EXPECT_EQ(r.GetText(), u"abc");
  EXPECT_EQ(r.GetTextStyleNo(), 2);
  EXPECT_EQ(r.GetMinWidth(), 30);
  EXPECT_EQ(r.GetAlignment(), taCenter);
  EXPECT_TRUE(r.ProtectTextStyleNo);
  EXPECT_EQ(name, u"name");
  EXPECT_TRUE(r.RemoveSpaceBelow);
  EXPECT_EQ(r.Cursor, 5);
  // The label was built without a parent; reading its record attaches it to the document.
  EXPECT_EQ(r.GetParentRVData(), &t.Doc);
  // Numbers that are not numbers fail the read instead of raising.
  EXPECT_FALSE(r.ReadRVFLine("wide", &t.Doc, 0, 2, 8, name, mode, st, true, used));
  EXPECT_FALSE(r.ReadRVFLine("minwidth=x", &t.Doc, 0, 6, 8, name, mode, st, true, used));
  // Protection was switched on by the earlier "protect" line. Text that is not that exact word
  // still reads successfully, but turns protection off.
  EXPECT_TRUE(r.ReadRVFLine("no-protect?", &t.Doc, 0, 4, 8, name, mode, st, true, used));
  EXPECT_FALSE(r.ProtectTextStyleNo);
  EXPECT_FALSE(r.SetExtraIntPropertyEx(204, 7));
  EXPECT_EQ(r.GetExtraIntPropertyReformat(204), rvrfRepaint);
  EXPECT_EQ(r.GetExtraStrPropertyReformat(200), rvrfNormal);
  // String property 200 is the label's text. Changing it alters the size, so the item is no longer
  // up to date and asks for a normal reformat, where property 204 asks for a repaint.
  EXPECT_TRUE(r.SetExtraStrPropertyEx(200, u"new"));
  EXPECT_EQ(r.GetText(), u"new");
  EXPECT_FALSE(r.IsUpdated());
}

TEST(LabelItem, ParagraphDefaultStyle) {
  TTestDoc t;
  t.Sheet.ParaStyles()->Items(1)->DefStyleNo = 3;
  TRVLabelItemInfo label(&t.Doc, StyleNoFromParagraph, u"x");
  label.ParaNo = 1;
  // StyleNoFromParagraph is a marker, not an index. Resolving follows ParaNo to the paragraph
  // style and takes its DefStyleNo, or 0 when that is -1; the stored marker stays unchanged.
  EXPECT_EQ(label.ResolveTextStyle(&t.Doc), 3);
  EXPECT_EQ(label.GetTextStyleNo(), StyleNoFromParagraph);
  t.Sheet.ParaStyles()->Items(1)->DefStyleNo = -1;
  EXPECT_EQ(label.ResolveTextStyle(&t.Doc), 0);
}

// ---- style use and renumbering ----

TEST(DeleteUnusedStyles, ShiftsAndReferences) {
  TTestDoc t(5, 3);
  // Init marks standard styles as used, so the flag is cleared to let the document's items alone
  // decide what stays.
  for (int i = 0; i < 5; ++i) t.Sheet.TextStyles()->Items(i)->Standard = false;
  for (int i = 0; i < 3; ++i) t.Sheet.ParaStyles()->Items(i)->Standard = false;
  t.Sheet.TextStyles()->Items(3)->BaseStyleNo = 3;
  t.Sheet.TextStyles()->Items(3)->NextStyleNo = 1;
  t.Sheet.TextStyles()->Items(1)->BaseStyleNo = 7;  // beyond the list: the reference goes away
  t.Sheet.ParaStyles()->Items(2)->DefStyleNo = 3;
  t.Sheet.ParaStyles()->Items(2)->NextParaNo = 2;
  t.Doc.AddNL(u"a", 1, 2);
  t.Doc.AddNL(u"b", 3, 2);
  auto* tab = new TRVTabItemInfo(&t.Doc);
  tab->SetTextStyleNo(3);
  // ParaNo -1 continues the paragraph of the item before it, so this tab ends up in paragraph
  // style 2 with its neighbours.
  tab->ParaNo = -1;
  t.Doc.AddItem(u"", tab);
  auto* label = new TRVLabelItemInfo(&t.Doc, 1, u"l");
  label->ParaNo = -1;
  t.Doc.AddItem(u"", label);
  t.Doc.AddNL(u"c", -1, 2);  // paragraph default: never marked, never renumbered

  TRVDeleteUnusedStylesData data(true, true, false);
  data.Init(&t.Sheet);
  // Marking must cover all items before the conversion, since a style left unmarked is deleted
  // from the sheet.
  for (int i = 0; i < t.Doc.ItemCount(); ++i) t.Doc.GetItem(i)->MarkStylesInUse(&data);
  EXPECT_EQ(V(*data.UsedTextStyles()), (std::vector<int>{0, 1, 0, 1, 0}));
  EXPECT_EQ(V(*data.UsedParaStyles()), (std::vector<int>{0, 0, 1}));
  data.ConvertFlagsToShifts(&t.Sheet);
  // Zero still means deleted. For a kept style the value is one more than the number of deleted
  // styles before it, so new = old - (value - 1): style 1 becomes 1 - 1 = 0 and style 3 becomes 3
  // - 2 = 1. List styles were not asked for, so they hold 1 throughout and do not move.
  EXPECT_EQ(V(*data.UsedTextStyles()), (std::vector<int>{0, 2, 0, 3, 0}));
  EXPECT_EQ(V(*data.UsedListStyles()), std::vector<int>(t.Sheet.ListStyles()->Count(), 1));
  // The sheet is already renumbered while the items still hold old numbers. This pass brings them
  // back in step and must run once, because a second pass would shift them again.
  for (int i = 0; i < t.Doc.ItemCount(); ++i) t.Doc.GetItem(i)->UpdateStyles(&data);

  EXPECT_EQ(t.Sheet.TextStyles()->Count(), 2);
  EXPECT_EQ(t.Sheet.ParaStyles()->Count(), 1);
  // Old style 3 is now 1, so its base, itself, follows to 1 and its next style moves from 1 to 0.
  EXPECT_EQ(t.Sheet.TextStyles()->Items(1)->BaseStyleNo, 1);
  EXPECT_EQ(t.Sheet.TextStyles()->Items(1)->NextStyleNo, 0);
  EXPECT_EQ(t.Sheet.TextStyles()->Items(0)->BaseStyleNo, -1);
  EXPECT_EQ(t.Sheet.ParaStyles()->Items(0)->DefStyleNo, 1);
  EXPECT_EQ(t.Sheet.ParaStyles()->Items(0)->NextParaNo, 0);
  EXPECT_EQ(t.Doc.GetItem(0)->StyleNo, 0);
  EXPECT_EQ(t.Doc.GetItem(1)->StyleNo, 1);
  EXPECT_EQ(tab->GetTextStyleNo(), 1);
  EXPECT_EQ(label->GetTextStyleNo(), 0);
  EXPECT_EQ(t.Doc.GetItem(4)->StyleNo, StyleNoFromParagraph);
  for (int i = 0; i < t.Doc.ItemCount(); ++i) EXPECT_EQ(t.Doc.GetItem(i)->ParaNo, 0);
}

TEST(DeleteUnusedStyles, ReferencesToDeletedStylesAreCleared) {
  // Style 1 is used and names the unused styles 2 and 0 as its next and base styles; nothing marks
  // them, so they go, and the references with them (not onto whatever style now has the number).
  TTestDoc t(4, 1);
  for (int i = 0; i < 4; ++i) t.Sheet.TextStyles()->Items(i)->Standard = false;
  t.Sheet.TextStyles()->Items(1)->NextStyleNo = 2;
  t.Sheet.TextStyles()->Items(1)->BaseStyleNo = 0;
  t.Sheet.TextStyles()->Items(3)->BaseStyleNo = 1;
  t.Doc.AddNL(u"a", 1, 0);
  t.Doc.AddNL(u"b", 3, 0);
  TRVDeleteUnusedStylesData data(true, false, false);
  data.Init(&t.Sheet);
  for (int i = 0; i < t.Doc.ItemCount(); ++i) t.Doc.GetItem(i)->MarkStylesInUse(&data);
  data.ConvertFlagsToShifts(&t.Sheet);
  // Stops the test before the indexed checks if the wrong number of styles is left.
  ASSERT_EQ(t.Sheet.TextStyles()->Count(), 2);
  EXPECT_EQ(t.Sheet.TextStyles()->Items(0)->NextStyleNo, -1);
  // The old base number 0 now belongs to this very style, so keeping the number would have made
  // the style its own base.
  EXPECT_EQ(t.Sheet.TextStyles()->Items(0)->BaseStyleNo, -1);
  EXPECT_EQ(t.Sheet.TextStyles()->Items(1)->BaseStyleNo, 0);
}

TEST(DeleteUnusedStyles, StandardAndDefaultUnicodeStylesStay) {
  TTestDoc t(4, 2);
  t.Sheet.TextStyles()->Items(2)->Standard = false;
  t.Sheet.TextStyles()->Items(3)->Standard = false;
  t.Sheet.DefUnicodeStyle = 3;
  TRVDeleteUnusedStylesData data(true, false, false);
  data.Init(&t.Sheet);
  // No item has marked anything yet, so these flags come from Init: styles 0 and 1 are standard
  // and 3 is the default Unicode style. Paragraph styles are not being cleaned up, so they are all
  // flagged.
  EXPECT_EQ(V(*data.UsedTextStyles()), (std::vector<int>{1, 1, 0, 1}));
  EXPECT_EQ(V(*data.UsedParaStyles()), (std::vector<int>{1, 1}));
  data.ConvertFlagsToShifts(&t.Sheet);
  // Style 2 is the one deleted, which moves 3 down to 2.
  EXPECT_EQ(data.NewTextStyle(3), 2);
  EXPECT_EQ(data.NewTextStyle(StyleNoFromParagraph), StyleNoFromParagraph);
  EXPECT_EQ(data.NewParaStyle(1), 1);
  TTestDoc u(2, 1);
  u.Sheet.DefUnicodeStyle = 9;
  TRVDeleteUnusedStylesData d2(true, false, false);
  // Init itself resets a DefUnicodeStyle beyond the list, here 9 with two styles, to -1.
  d2.Init(&u.Sheet);
  EXPECT_EQ(u.Sheet.DefUnicodeStyle, -1);
}

TEST(ChangeStyles, MapThenReplayRestores) {
  TTestDoc t(4, 3);
  t.Doc.AddNL(u"a", 1, 2);
  t.Doc.AddNL(u"b", StyleNoFromParagraph, 1);
  auto* tab = new TRVTabItemInfo(&t.Doc);
  tab->SetTextStyleNo(3);
  tab->ParaNo = 0;
  t.Doc.AddItem(u"", tab);
  TRVIntegerList paraMap(3, 0), textMap(4, 0), oldPara, oldText;
  // A map is indexed by the old number and holds the new one. It is applied once per item: text
  // style 1 becomes 3 and does not go on to 2, although 3 maps to 2.
  paraMap.Put(2, 1);
  textMap.Put(3, 2);
  textMap.Put(1, 3);
  int pi = 0, ti = 0;
  // Old numbers are appended to the list in item order, and the counter advances with them.
  t.Doc.ChangeParagraphStyles(&paraMap, nullptr, &oldPara, pi);
  t.Doc.ChangeTextStyles(&textMap, nullptr, &oldText, ti);
  EXPECT_EQ(t.Structure(), "P1 P0 P0");
  EXPECT_EQ(t.Doc.GetItem(0)->StyleNo, 3);
  EXPECT_EQ(tab->GetTextStyleNo(), 2);
  EXPECT_EQ(ti, 2);  // the paragraph-default item is skipped
  // Replay walks the saved lists from the start, so both counters must return to 0. It has to skip
  // the same items as the first pass, or later items would get a neighbour's number.
  pi = ti = 0;
  t.Doc.ChangeParagraphStyles(nullptr, &oldPara, nullptr, pi);
  t.Doc.ChangeTextStyles(nullptr, &oldText, nullptr, ti);
  EXPECT_EQ(t.Structure(), "P2 P1 P0");
  EXPECT_EQ(t.Doc.GetItem(0)->StyleNo, 1);
  EXPECT_EQ(tab->GetTextStyleNo(), 3);
}

}  // namespace

namespace {

// Columns with ink in a white bitmap, within rows [Top, Bottom).
std::vector<int> InkColumns(TBitmap& bmp, int W, int Top, int Bottom) {
  // Leaving a column at its first inked pixel adds it once, so the list is ascending and front and
  // back are the outermost inked columns.
  std::vector<int> cols;
  for (int x = 0; x < W; ++x)
    for (int y = Top; y < Bottom; ++y)
      if ((bmp.GetPixel(x, y) & 0xFFFFFF) != clWhite) {
        cols.push_back(x);
        break;
      }
  return cols;
}

TEST(LabelItem, MinWidthCentresTheText) {
  TTestDoc t;
  t.Sheet.TextStyles()->Items(0)->FontName = u"DejaVu Sans";
  t.Sheet.TextStyles()->Items(0)->Color = clBlack;
  auto* label = new TRVLabelItemInfo(&t.Doc, 0, u"IIII");
  t.Doc.AddItem(u"", label);
  label->UpdateMe();
  // Taken before the minimum width applies, since Width then becomes 100 and no longer tells how
  // wide the text is.
  const int textWidth = label->Width;
  label->SetMinWidth(100);
  label->SetAlignment(taCenter);
  label->UpdateMe();
  ASSERT_EQ(label->Width, 100);
  TRVDrawLineInfo dli;
  dli.Width = 100;
  dli.Height = label->Height;
  dli.BaseLine = label->Height - label->Descend;
  TBitmap bmp(120, label->Height);
  bmp.GetCanvas()->Brush().SetColor(clWhite);
  bmp.GetCanvas()->FillRect(TRect(0, 0, 120, label->Height));
  label->Paint(0, 0, bmp.GetCanvas(), {}, &dli, &t.Doc, false);
  const std::vector<int> cols = InkColumns(bmp, 120, 0, label->Height);
  ASSERT_FALSE(cols.empty());
  // The text box starts (100 - width) / 2 from the left; its first stroke lies just inside it.
  const int box = (100 - textWidth) / 2;
  // With a text width of 20 the box starts at (100 - 20) / 2 = 40: the first stroke must fall in
  // 40 to 45 and the last by 60.
  EXPECT_GE(cols.front(), box);
  EXPECT_LE(cols.front(), box + textWidth / 4);
  EXPECT_LE(cols.back(), box + textWidth);
}

TEST(TabItem, LeaderNeedsThreeWidths) {
  TTestDoc t;
  t.Sheet.TextStyles()->Items(0)->Color = clBlack;
  TRVTabItemInfo tab(&t.Doc);
  tab.Leader = u"_";
  TRVDrawLineInfo dli;
  int h = 0, d = 0;
  TBitmap probe(10, 10);
  // Layout fills in dli.Height, which sizes the bitmaps below. The leader is then measured on the
  // same canvas.
  tab.OnDocWidthChange(0, &dli, probe.GetCanvas(), &t.Doc, nullptr, h, d, {});
  ASSERT_GT(dli.Height, 0);
  const int lw = t.Sheet.GetGraphicInterface()->TextWidth(probe.GetCanvas(), u"_", false, false);
  ASSERT_GT(lw, 0);
  // The first width is one pixel short of the three leader widths needed and must draw nothing.
  // With a leader 8 pixels wide the widths are 23 and 48, and ink in the second must lie between
  // columns 7 and 41.
  for (const int width : {3 * lw - 1, 6 * lw}) {
    SCOPED_TRACE(width);
    dli.Width = width;
    TBitmap bmp(width + 10, dli.Height);
    bmp.GetCanvas()->Brush().SetColor(clWhite);
    bmp.GetCanvas()->FillRect(TRect(0, 0, width + 10, dli.Height));
    tab.Paint(0, 0, bmp.GetCanvas(), {}, &dli, &t.Doc, false);
    const std::vector<int> cols = InkColumns(bmp, width + 10, 0, dli.Height);
    if (width < 3 * lw) {
      EXPECT_TRUE(cols.empty());
    } else {
      ASSERT_FALSE(cols.empty());
      EXPECT_GE(cols.front(), lw - 1);          // one leader width stays free at the start
      EXPECT_LE(cols.back(), width - lw + 1);   // and at the end
    }
  }
}

}  // namespace
