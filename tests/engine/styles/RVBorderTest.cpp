/*
 * Checks borders, background rectangles, side offsets and tab stops, first by value and then by
 * pixels. The value tests compare, copy, score and store objects; their ini round trips save
 * through a key pattern, load into another object and compare the two. The painting tests draw
 * onto a small white bitmap and read back which rows, columns or pixels carry ink, so the expected
 * geometry is written as plain coordinates. The last test repeats the side-wise operations once
 * per side with distinct values, so a swapped side flag shows up as a wrong sum.
 */
#include "engine/styles/RVBorder.h"

#include "StyleTestUtil.h"

namespace {
// Returns the positions in index order, so one comparison checks both the values and the order the
// collection keeps.
std::vector<int> Positions(const TRVTabInfos& tabs) {
  std::vector<int> r;
  for (int i = 0; i < tabs.Count(); ++i) r.push_back(tabs.Items(i)->GetPosition());
  return r;
}
// The position goes last: setting it can move the tab to another index, and by then alignment and
// leader are already in place.
void AddBorderTab(TRVTabInfos& tabs, int pos, TRVTabAlign align = rvtaLeft, const char16_t* leader = u"") {
  TRVTabInfo* t = tabs.Add();
  t->Align = align;
  t->Leader = leader;
  t->SetPosition(pos);
}
}  // namespace

TEST(RVBorder, TotalWidth) {
  struct Case { TRVBorderStyle style; int expected; };
  // With lines of 2 and gaps of 3, double is 2 + 3 + 2 = 7 and triple is 3 * 2 + 2 * 3 = 12. Both
  // thick styles give 9: a line of 2, a gap of 3 and a line of twice the width, 4.
  const Case cases[] = {{rvbNone, 0}, {rvbSingle, 2}, {rvbDouble, 7}, {rvbTriple, 12},
                        {rvbThickInside, 9}, {rvbThickOutside, 9}};
  TRVBorder b;
  b.Width = 2;
  b.InternalWidth = 3;
  for (const Case& c : cases) {
    b.Style = c.style;
    EXPECT_EQ(b.GetTotalWidth(), c.expected) << int(c.style);
  }
}

TEST(RVBorder, EqualityWithIgnoreListsAndSelectedCopy) {
  TRVBorder a, b;
  b.VisibleBorders()->Top = false;
  EXPECT_FALSE(a.IsEqual(&b));
  // The list names the properties left out of the comparison. Ignoring the top side hides the only
  // difference so far; ignoring the left side does not, so the next check stays false.
  EXPECT_TRUE(a.IsEqual_Para(&b, {rvpiBorder_Vis_Top}));
  EXPECT_FALSE(a.IsEqual_Para(&b, {rvpiBorder_Vis_Left}));
  b.BorderOffsets()->Right = 4;
  b.Color = clRed;
  EXPECT_TRUE(a.IsEqual_Para(&b, BorderParaProperties));
  // Here the list works the other way round and names what is copied. The right offset and the top
  // visibility arrive, while the unlisted colour keeps its default although b is red.
  a.AssignValidProperties(&b, {rvpiBorder_BO_Right, rvpiBorder_Vis_Top});
  EXPECT_EQ(a.BorderOffsets()->Right, 4);
  EXPECT_FALSE(a.VisibleBorders()->Top);
  EXPECT_EQ(a.Color, clWindowText);
  a.Assign(&b);
  EXPECT_TRUE(a.IsEqual(&b));
  // Reset has to undo what Assign brought in, the nested side objects included, so the result is
  // compared with a new border and then side by side.
  a.Reset();
  TRVBorder fresh;
  EXPECT_TRUE(a.IsEqual(&fresh));
  EXPECT_TRUE(a.VisibleBorders()->IsAllEqual(true));
  EXPECT_TRUE(a.BorderOffsets()->IsAllEqual(0));
}

TEST(RVBorder, Similarity) {
  TRVBorder a, b;
  // No border drawn: every side is "drawn by neither".
  EXPECT_EQ(a.SimilarityValue(&b, 1), 4 * 20000);
  a.Style = rvbSingle;
  // Only one of the two borders is drawn now, so each of the four sides costs 20000 instead of
  // earning it.
  EXPECT_EQ(a.SimilarityValue(&b, 1), -4 * 20000);
  b.Style = rvbSingle;
  const int perSide = 3000 + 1000 + 1000 + 1000;  // equal colours, widths and styles
  // Each side earns 6000 and another 100 on top, 24400 in all.
  EXPECT_EQ(a.SimilarityValue(&b, 1), 4 * perSide + 4 * 100);
  b.VisibleBorders()->Left = false;
  // Three sides still match and earn 3 * 6100 = 18300; the left side, drawn by one border only,
  // takes off 20000, which leaves -1700.
  EXPECT_EQ(a.SimilarityValue(&b, 1), 3 * perSide + 3 * 100 - 20000);
}

TEST(RVBorder, IniKeysAndRoundTrip) {
  TRVBorder a;
  a.Style = rvbDouble;
  a.Width = 3;
  a.BorderOffsets()->Left = 5;
  a.VisibleBorders()->Bottom = false;
  auto ini = NewIni();
  // The %s of the pattern is replaced by the property name, so the nested left offset lands under
  // BorderOffsetsLeft. The colour still has its default and gets no key, so loading must arrive at
  // that same default for the final comparison to hold.
  a.SaveToINI(ini.get(), u"S", u"Border%s", BorderParaProperties);
  EXPECT_EQ(ini->ReadInteger(u"S", u"BorderWidth", 0), 3);
  EXPECT_EQ(ini->ReadInteger(u"S", u"BorderOffsetsLeft", 0), 5);
  EXPECT_EQ(ini->ReadString(u"S", u"BorderVisibleBottom", u""), u"No");
  EXPECT_FALSE(ini->ValueExists(u"S", u"BorderColor"));
  TRVBorder b;
  b.LoadFromINI(ini.get(), u"S", u"Border%s");
  EXPECT_TRUE(a.IsEqual(&b));
}

TEST(RVBackgroundRect, EqualitySimilarityAndIni) {
  TRVBackgroundRect a, b;
  EXPECT_FALSE(a.IsSemitransparent());
  a.Color = clRed;
  a.Opacity = 50000;
  EXPECT_TRUE(a.IsSemitransparent());
  EXPECT_FALSE(a.IsEqual(&b));
  EXPECT_TRUE(a.IsEqual_Para(&b, BackgroundParaProperties));
  // Only the colour is listed, so b turns red but keeps its full opacity of 100000 instead of
  // taking the 50000 of a.
  b.AssignValidProperties(&a, {rvpiBackground_Color});
  EXPECT_EQ(b.Color, clRed);
  EXPECT_EQ(b.Opacity, 100000);
  TRVBackgroundRect c, d;
  // Two default backgrounds score 80000 + 1000 + 400 = 81400.
  EXPECT_EQ(c.SimilarityValue(&d, 1), (3 * 10000 + 50000) + 1000 + 4 * 100);
  a.BorderOffsets()->Top = -2;
  auto ini = NewIni();
  a.SaveToINI(ini.get(), u"S", u"Background%s", BackgroundParaProperties);
  EXPECT_EQ(ini->ReadInteger(u"S", u"BackgroundOffsetsTop", 0), -2);
  TRVBackgroundRect e;
  e.LoadFromINI(ini.get(), u"S", u"Background%s");
  EXPECT_TRUE(a.IsEqual(&e));
  TRect r(10, 10, 20, 20);
  e.PrepareDraw(r, nullptr);
  EXPECT_EQ(r, TRect(10, 12, 20, 20));  // a negative offset moves inside
}

TEST(RVRect, InflateInTwipsAndNegativeOffsets) {
  TEmptyRVStyle sheet;
  sheet.Units = rvstuTwips;
  TRVRect r;
  r.Left = 150;  // 10 pixels
  r.Top = -150;
  TRect rect(100, 100, 200, 200);
  // At 96 pixels per inch a pixel is 15 twips, so 150 twips become 10 pixels. The last argument
  // decides whether negative offsets count: with false the top stays at 100, with true it moves
  // inwards to 110.
  r.InflateRect(rect, &sheet, false);
  EXPECT_EQ(rect, TRect(90, 100, 200, 200));
  rect = TRect(100, 100, 200, 200);
  r.InflateRect(rect, &sheet, true);
  EXPECT_EQ(rect, TRect(90, 110, 200, 200));
}

TEST(RVTabInfos, FindSortAndPositionChange) {
  TRVTabInfos tabs;
  EXPECT_EQ(tabs.Find(100), -1);
  // The positions come in out of order, and the collection must sort them. Find is then asked for
  // the first, middle and last tab, for a value in a gap and for values beyond both ends.
  for (int p : {300, 100, 200}) AddBorderTab(tabs, p);
  EXPECT_EQ(Positions(tabs), (std::vector<int>{100, 200, 300}));
  struct Case { int pos, index; };
  for (const Case c : {Case{100, 0}, Case{200, 1}, Case{300, 2}, Case{250, -1}, Case{50, -1}, Case{400, -1}})
    EXPECT_EQ(tabs.Find(c.pos), c.index) << c.pos;
  // Moving the last tab to 50 sorts the collection again at once, so an index taken before a
  // position change may name another tab afterwards.
  tabs.Items(2)->SetPosition(50);
  EXPECT_EQ(Positions(tabs), (std::vector<int>{50, 100, 200}));
}

TEST(RVTabInfos, AddFromAtPositionZeroKeepsItsIndex) {
  TRVTabInfos tabs, src;
  AddBorderTab(tabs, 100);
  AddBorderTab(src, 0, rvtaRight);
  tabs.AddFrom(&src);
  // The tab copied at position 0 stays behind the one at 100, so ascending order is not guaranteed
  // after AddFrom.
  EXPECT_EQ(Positions(tabs), (std::vector<int>{100, 0}));
  AddBorderTab(src, 100, rvtaCenter);
  tabs.AddFrom(&src);
  // The source now has a centred tab at 100, and the tab already at that position takes over its
  // alignment.
  EXPECT_EQ(tabs.Items(0)->Align, rvtaCenter);
}

TEST(RVTabInfos, IntersectDeleteListAndSimilarity) {
  TRVTabInfos a, b, none;
  AddBorderTab(a, 100);
  AddBorderTab(a, 200, rvtaRight);
  AddBorderTab(b, 200, rvtaRight);
  AddBorderTab(b, 300);
  EXPECT_EQ(none.SimilarityValue(&none, 1), 0);
  TRVTabInfos one;
  AddBorderTab(one, 10);
  // A tab without a partner costs 400, while two empty collections score 0.
  EXPECT_EQ(one.SimilarityValue(&none, 1), -400);
  // Only the right-aligned tab at 200 is in both collections, so it alone survives. DeleteList
  // then drops 300 from b and passes over 999, which matches no tab, leaving both collections
  // equal.
  a.Intersect(&b);
  EXPECT_EQ(Positions(a), (std::vector<int>{200}));
  EXPECT_EQ(a.Items(0)->Align, rvtaRight);
  b.DeleteList(L({300, 999}));
  EXPECT_EQ(Positions(b), (std::vector<int>{200}));
  EXPECT_TRUE(a.IsEqual(&b));
}

TEST(RVTabInfos, DisplayNameAndIni) {
  TRVTabInfos tabs;
  AddBorderTab(tabs, 720, rvtaRight, u".");
  AddBorderTab(tabs, 360, rvtaCenter, u"\u2014");
  // The tab at 360 was added second but sorts first, so the one at 720 is item 1. The leader is
  // shown six times in the brackets.
  EXPECT_EQ(tabs.Items(1)->GetDisplayName(), u"right at 720 (......)");
  EXPECT_EQ(tabs.Items(0)->GetDisplayName(), u"center at 360 (\u2014\u2014\u2014\u2014\u2014\u2014)");
  auto ini = NewIni();
  tabs.SaveToINI(ini.get(), u"S", u"Tab%s");
  EXPECT_EQ(ini->ReadInteger(u"S", u"TabTabCount", 0), 2);
  EXPECT_EQ(ini->ReadInteger(u"S", u"TabTabPos0", 0), 360);
  TRVTabInfos back;
  // This tab must be gone after loading: the stored tabs replace the old ones and do not join
  // them.
  AddBorderTab(back, 5);
  back.LoadFromINI(ini.get(), u"S", u"Tab%s");
  EXPECT_TRUE(back.IsEqual(&tabs));
  ini->WriteInteger(u"S", u"TabTabCount", 2000000000);  // damaged: bounded, no endless loop
  back.LoadFromINI(ini.get(), u"S", u"Tab%s");
  EXPECT_LE(back.Count(), 10000);
}

TEST(RVTabInfos, ConvertToTwipsKeepsOrder) {
  TRVTabInfos tabs;
  // One pixel becomes 15 twips. These positions would expose a loop that sorts after each change:
  // 10 turns into 150, moves behind 96, and a step to the next index would then skip 48.
  for (int p : {10, 48, 96}) AddBorderTab(tabs, p);
  tabs.ConvertToDifferentUnits(nullptr, rvstuTwips);
  EXPECT_EQ(Positions(tabs), (std::vector<int>{150, 720, 1440}));
}

// ---- painting ------------------------------------------------------------------------------------

#include "engine/foundation/RVWinGrIn.h"
#include "platform/graphics/Pictures.h"

namespace {
// A white 40 x 40 bitmap with a graphics interface to draw through. The ink functions scan one
// column or one row and mask off the top byte of each pixel, so only the colour bits are compared
// with white.
struct Surface {
  TBitmap bmp{40, 40};
  TRVWinGraphicInterface gi;
  Surface() {
    TCanvas* c = bmp.GetCanvas();
    c->Brush().SetColor(clWhite);
    c->Brush().SetStyle(bsSolid);
    c->FillRect(TRect(0, 0, 40, 40));
  }
  TCanvas* Canvas() { return bmp.GetCanvas(); }
  // The rows of column x that are not white.
  std::vector<int> InkRows(int x) {
    std::vector<int> r;
    for (int y = 0; y < 40; ++y)
      if ((bmp.GetPixel(x, y) & 0xFFFFFF) != clWhite) r.push_back(y);
    return r;
  }
  std::vector<int> InkColumns(int y) {
    std::vector<int> r;
    for (int x = 0; x < 40; ++x)
      if ((bmp.GetPixel(x, y) & 0xFFFFFF) != clWhite) r.push_back(x);
    return r;
  }
};
}  // namespace

TEST(RVBorderDraw, LinesOfEachStyle) {
  struct Case { TRVBorderStyle style; std::vector<int> rowsAbove; };
  // The rectangle starts at row 10, so the innermost line ends at row 9. A gap of 2 puts the next
  // line of the double style at row 6. A thick line takes two rows: 8 and 9 when it lies inside, 5
  // and 6 when it lies outside.
  const Case cases[] = {{rvbSingle, {9}},
                        {rvbDouble, {6, 9}},
                        {rvbTriple, {3, 6, 9}},
                        {rvbThickInside, {5, 8, 9}},
                        {rvbThickOutside, {5, 6, 9}}};
  for (const Case& c : cases) {
    Surface s;
    TRVBorder b;
    b.Style = c.style;
    b.Color = clRed;
    b.InternalWidth = 2;
    b.Draw(TRect(10, 10, 20, 20), s.Canvas(), nullptr, &s.gi, rvcmColor);
    std::vector<int> expected = c.rowsAbove;
    std::sort(expected.begin(), expected.end());
    std::vector<int> above;
    // Column 15 crosses the lines below the rectangle too, so rows from 10 on are left out.
    for (int y : s.InkRows(15))
      if (y < 10) above.push_back(y);
    EXPECT_EQ(above, expected) << int(c.style);
    EXPECT_EQ(s.bmp.GetPixel(15, 9) & 0xFFFFFF, clRed);
    EXPECT_EQ(s.bmp.GetPixel(15, 15) & 0xFFFFFF, clWhite);
  }
}

TEST(RVBorderDraw, HiddenSidesOffsetsAndNone) {
  Surface s;
  TRVBorder b;
  b.Style = rvbSingle;
  b.Color = clBlue;
  b.VisibleBorders()->Top = false;
  b.BorderOffsets()->SetAll(2);
  b.Draw(TRect(10, 10, 20, 20), s.Canvas(), nullptr, &s.gi, rvcmColor);
  // The far sides start one pixel beyond the grown rectangle's exclusive edge.
  EXPECT_EQ(s.InkRows(15), (std::vector<int>{23}));
  // Offsets of 2 grow the rectangle to 8..22. The left line lies just outside it at 7 and the
  // right line at 23.
  EXPECT_EQ(s.InkColumns(15), (std::vector<int>{7, 23}));
  Surface t;
  b.Style = rvbNone;
  b.Draw(TRect(10, 10, 20, 20), t.Canvas(), nullptr, &t.gi, rvcmColor);
  EXPECT_TRUE(t.InkRows(15).empty());
  Surface u;  // black and white printing draws black
  b.Style = rvbSingle;
  b.BorderOffsets()->SetAll(0);
  b.Draw(TRect(10, 10, 20, 20), u.Canvas(), nullptr, &u.gi, rvcmBlackAndWhite);
  // The top side is still hidden, so the bottom line is read; without offsets it lies at row 21.
  EXPECT_EQ(u.bmp.GetPixel(15, 21) & 0xFFFFFF, clBlack);
}

TEST(RVBackgroundDraw, FillsUnlessTransparentOrBlackAndWhite) {
  TRVBackgroundRect bg;
  bg.Color = clLime;
  Surface s;
  bg.Draw(TRect(10, 10, 20, 20), s.Canvas(), false, rvcmColor, &s.gi, true);
  EXPECT_EQ(s.bmp.GetPixel(20, 20) & 0xFFFFFF, clLime);  // one pixel more to the right and bottom
  EXPECT_EQ(s.bmp.GetPixel(21, 21) & 0xFFFFFF, clWhite);
  // Each variant has one reason to paint nothing: no colour, zero opacity, or black and white
  // mode.
  for (int variant = 0; variant < 3; ++variant) {
    Surface t;
    TRVBackgroundRect b2;
    b2.Color = variant == 0 ? clNone : clLime;
    b2.Opacity = variant == 1 ? 0 : 100000;
    b2.Draw(TRect(10, 10, 20, 20), t.Canvas(), true, variant == 2 ? rvcmBlackAndWhite : rvcmColor, &t.gi, true);
    EXPECT_TRUE(t.InkRows(15).empty()) << variant;
  }
}

TEST(RVRect, InflateInDevicePixels) {
  TEmptyRVStyle sheet;
  TRVScreenAndDevice sad;
  sad.ppixScreen = sad.ppiyScreen = 96;
  sad.ppixDevice = 600;
  sad.ppiyDevice = 300;
  TRVRect r;
  r.SetAll(96);
  TRect rect(1000, 1000, 2000, 2000);
  // An offset of 96 screen pixels is one inch, which is 600 device pixels across and 300 down. The
  // left edge therefore moves from 1000 to 400 and the top edge from 1000 to 700.
  r.InflateRectSaD(rect, &sheet, sad, true);
  EXPECT_EQ(rect, TRect(400, 700, 2600, 2300));
}

// Each side flag of the side-wise operations reaches its own side and no other.
TEST(RVRectSides, EachFlagSelectsItsOwnSide) {
  struct Case { bool l, t, r, b; const char16_t* key; };
  const Case cases[] = {{true, false, false, false, u"XLeft"}, {false, true, false, false, u"XTop"},
                        {false, false, true, false, u"XRight"}, {false, false, false, true, u"XBottom"}};
  TRVRect src;
  // Distinct values let a plain sum tell which side was copied: a sum of 3, for instance, can only
  // be the right side when one flag is set.
  src.Left = 1, src.Top = 2, src.Right = 3, src.Bottom = 4;
  TRVBooleanRect off(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key, c.key + std::char_traits<char16_t>::length(c.key)));
    TRVRect d;
    d.AssignValidProperties(&src, c.l, c.t, c.r, c.b);
    EXPECT_EQ(d.Left + d.Top + d.Right + d.Bottom, c.l * 1 + c.t * 2 + c.r * 3 + c.b * 4);
    EXPECT_TRUE(d.IsEqualExcept(&src, !c.l, !c.t, !c.r, !c.b));
    // Leaving out just the copied side compares the other three, which are still 0 in d, so the
    // result must be false.
    EXPECT_FALSE(d.IsEqualExcept(&src, c.l, c.t, c.r, c.b));
    // Starts all true and copies from all false, so exactly the selected side must turn false.
    TRVBooleanRect bd(true);
    bd.AssignValidProperties(&off, c.l, c.t, c.r, c.b);
    EXPECT_TRUE(bd.IsEqual2(!c.l, !c.t, !c.r, !c.b));
    EXPECT_TRUE(bd.IsEqualExcept(&off, !c.l, !c.t, !c.r, !c.b));

    auto ini = NewIni();
    src.SaveToINI(ini.get(), u"S", u"X%s", c.l, c.t, c.r, c.b);
    off.SaveToINI(ini.get(), u"B", u"X%s", c.l, c.t, c.r, c.b);
    TRVRect back;
    // Only the selected side has a key; the others must stay 0 here, and true in the boolean
    // rectangle below.
    back.LoadFromINI(ini.get(), u"S", u"X%s");
    EXPECT_TRUE(back.IsEqualExcept(&src, !c.l, !c.t, !c.r, !c.b));
    EXPECT_EQ(back.Left + back.Top + back.Right + back.Bottom, c.l * 1 + c.t * 2 + c.r * 3 + c.b * 4);
    EXPECT_TRUE(ini->ValueExists(u"B", c.key));
    TRVBooleanRect bback(true);
    bback.LoadFromINI(ini.get(), u"B", u"X%s");
    EXPECT_TRUE(bback.IsEqual2(!c.l, !c.t, !c.r, !c.b));
  }
}
