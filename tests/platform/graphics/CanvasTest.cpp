#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "support/GdiFixture.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/Pictures.h"

TEST(Canvas, DrawsWithItsFontPenAndBrush) {
  TSurface s(40, 20);
  TCanvas c(s.DC);
  c.Brush().SetColor(clRed);
  c.FillRect(Rect(0, 0, 10, 10));
  EXPECT_EQ(s.At(5, 5), RGB(255, 0, 0));
  EXPECT_EQ(s.At(10, 5), 0xFFFFFFu);
  c.Pen().SetColor(clBlue);
  c.MoveTo(0, 15);
  c.LineTo(20, 15);
  EXPECT_EQ(s.At(19, 15), RGB(0, 0, 255));
  EXPECT_EQ(s.At(20, 15), 0xFFFFFFu);
  EXPECT_EQ(c.GetPenPos(), TPoint(20, 15));
  // XOR mode through the pen.
  c.Pen().SetColor(clWhite);
  c.Pen().SetMode(pmXor);
  c.MoveTo(0, 5);
  c.LineTo(10, 5);
  EXPECT_EQ(s.At(3, 5), RGB(0, 255, 255));
}

TEST(Canvas, FontsMeasureLikeTheContext) {
  TSurface s(4, 4);
  TCanvas c(s.DC);
  c.Font().SetName(u"Arial");
  c.Font().SetHeight(-16);
  EXPECT_EQ(c.Font().GetSize(), 12);
  const TSize ext = c.TextExtent(u"Hello");
  SIZE direct;
  GetTextExtentPoint32W(c.GetHandle(), u"Hello", 5, &direct);
  EXPECT_EQ(ext, direct);
  c.Font().SetStyle({fsBold});
  EXPECT_GT(c.TextWidth(u"Hello"), ext.cx);
  // A handle given to the font becomes its properties and is owned by it.
  LOGFONTW lf = MakeLogFont(u"Courier New", -20, FW_BOLD, true);
  c.Font().SetHandle(CreateFontIndirectW(&lf));
  EXPECT_EQ(c.Font().GetName(), u"Courier New");
  EXPECT_EQ(c.Font().GetHeight(), -20);
  EXPECT_TRUE(c.Font().GetStyle().Contains(fsItalic));
  EXPECT_EQ(c.TextHeight(u"x"), 23);
  // The screen-resolution size conversion follows the context's resolution.
  SetDeviceResolution(s.DC, 9600, 9600);
  TCanvas ref(s.DC);
  ref.Font().SetSize(10);
  EXPECT_EQ(ref.Font().GetHeight(), -1333);
}

// The handle comes with the canvas's current font, pen and brush selected, also when one of them
// changed after the handle was last given, and on a canvas that makes its context on demand.
TEST(Canvas, HandleCarriesTheObjectsSelectedAfterEachChange) {
  TSurface s(4, 4);
  TCanvas c(s.DC);
  TBitmap bmp;
  bmp.SetSize(2, 2);
  for (TCanvas* canvas : {&c, bmp.GetCanvas()}) {
    const auto selected = [canvas](UINT type) { return GetCurrentObject(canvas->GetHandle(), type); };
    EXPECT_EQ(selected(OBJ_FONT), canvas->Font().GetHandle());
    canvas->Font().SetHeight(-30);
    EXPECT_EQ(selected(OBJ_FONT), canvas->Font().GetHandle());
    EXPECT_EQ(selected(OBJ_FONT), canvas->Font().GetHandle());  // asked again, nothing changed
    canvas->Pen().SetColor(clRed);
    EXPECT_EQ(selected(OBJ_PEN), canvas->Pen().GetHandle());
    canvas->Brush().SetColor(clBlue);
    EXPECT_EQ(selected(OBJ_BRUSH), canvas->Brush().GetHandle());
    EXPECT_EQ(selected(OBJ_FONT), canvas->Font().GetHandle());
    canvas->Font().SetName(u"Courier New");
    canvas->Brush().SetColor(clGreen);
    EXPECT_EQ(selected(OBJ_FONT), canvas->Font().GetHandle());
    EXPECT_EQ(selected(OBJ_BRUSH), canvas->Brush().GetHandle());
  }
}

// A context's state put back (RestoreDC) may select other objects and colours than those the
// canvas last selected in it: the canvas then selects its own again before it draws, so a drawing
// with the same properties looks the same before and after the restore (a pen colour set again to
// the value it had changed nothing, and the lines took the colour of the pen the restore put back).
TEST(Canvas, DrawsWithItsOwnPropertiesAfterTheContextsStateIsRestored) {
  struct TCase {
    const char* What;
    void (*Before)(TCanvas&);  // what the saved state has
    void (*Set)(TCanvas&);     // set inside the saved state, and again after the restore
    void (*Draw)(TCanvas&, int Top);
  };
  const auto line = [](TCanvas& C, int Top) {
    C.MoveTo(2, Top + 10);
    C.LineTo(38, Top + 10);
  };
  const auto text = [](TCanvas& C, int Top) { C.TextOut(4, Top + 2, u"HW"); };
  const TCase cases[] = {
      {"pen colour", [](TCanvas&) {}, [](TCanvas& C) { C.Pen().SetColor(static_cast<TColor>(0x3E3E3E)); }, line},
      {"pen mode", [](TCanvas& C) { C.Pen().SetColor(static_cast<TColor>(0xFFFF00)); },
       [](TCanvas& C) {
         C.Pen().SetColor(static_cast<TColor>(0xFFFF00));
         C.Pen().SetMode(pmXor);
       },
       line},
      {"font colour", [](TCanvas&) {}, [](TCanvas& C) { C.Font().SetColor(clRed); }, text},
      {"brush colour behind text", [](TCanvas&) {}, [](TCanvas& C) { C.Brush().SetColor(clYellow); }, text},
  };
  for (const TCase& k : cases) {
    SCOPED_TRACE(k.What);
    TSurface s(40, 40);
    TCanvas c(s.DC);
    c.Font().SetName(u"Arial");
    c.Font().SetHeight(-14);
    k.Before(c);
    const int saved = SaveDC(c.GetHandle());
    k.Set(c);
    k.Draw(c, 0);
    ASSERT_TRUE(RestoreDC(s.DC, saved));
    k.Set(c);
    k.Draw(c, 20);
    int differ = 0, drawn = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 40; ++x) {
        differ += s.At(x, y) != s.At(x, y + 20);
        drawn += s.At(x, y) != 0xFFFFFFu;
      }
    EXPECT_GT(drawn, 0);
    EXPECT_EQ(differ, 0);
  }
}

// Styled text switches a canvas's font among a few sets of properties. Whatever handle the font
// gives, made anew or kept from an earlier use of the same properties, it is the font of the
// current properties (also after a handle was given to the font), selected in the context and
// measuring as a fresh font would; and the font frees every handle it made.
TEST(Canvas, FontSwitchedAmongStylesIsTheFontOfItsProperties) {
  struct TProps {
    const char16_t* Name;
    int Height;
    TFontStyles Style;
    TFontCharset Charset = DEFAULT_CHARSET;
    int Width = 0;
    int Orientation = 0;
    TFontQuality Quality = fqDefault;
  };
  // Ten sets, more than a font keeps handles for.
  const TProps props[] = {{u"Arial", -13, {}},
                          {u"Arial", -13, {fsBold}},
                          {u"Arial", -13, {fsUnderline}},
                          {u"Times New Roman", -16, {fsItalic}},
                          {u"Arial", -19, {fsBold}},
                          {u"Courier New", -13, {}},
                          {u"Arial", -13, {}, GREEK_CHARSET},
                          {u"Arial", -13, {}, DEFAULT_CHARSET, 5},
                          {u"Arial", -13, {}, DEFAULT_CHARSET, 0, 900},
                          {u"Arial", -13, {fsStrikeOut}, DEFAULT_CHARSET, 0, 0, fqAntialiased}};
  const auto apply = [](TFont& f, const TProps& p) {
    f.SetName(p.Name);
    f.SetHeight(p.Height);
    f.SetStyle(p.Style);
    f.SetCharset(p.Charset);
    f.SetWidth(p.Width);
    f.SetOrientation(p.Orientation);
    f.SetQuality(p.Quality);
  };
  TSurface s(4, 4), other(4, 4);
  std::vector<HGDIOBJ> made;
  {
    TCanvas c(s.DC);
    const auto check = [&](const char* what, std::size_t i) {
      const HGDIOBJ h = c.Font().GetHandle();
      made.push_back(h);
      EXPECT_EQ(GetCurrentObject(c.GetHandle(), OBJ_FONT), h) << what << i;
      LOGFONTW got;
      ASSERT_EQ(GetObjectW(h, sizeof got, &got), static_cast<int>(sizeof got)) << what << i;
      const LOGFONTW want = c.Font().GetLogFont();
      EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << what << i;
      TCanvas fresh(other.DC);
      fresh.SetFont(c.Font());
      EXPECT_EQ(c.TextExtent(u"Styled text"), fresh.TextExtent(u"Styled text")) << what << i;
    };
    // Each set in turn twice, the first ones pushed out by the later ones before they return.
    for (int pass = 0; pass < 2; ++pass)
      for (std::size_t i = 0; i < std::size(props); ++i) {
        apply(c.Font(), props[i]);
        check("in turn, set ", i);
      }
    // Back and forth between two sets: the handle of the first comes back.
    apply(c.Font(), props[3]);
    const HGDIOBJ first = c.Font().GetHandle();
    apply(c.Font(), props[1]);
    check("back and forth, set ", 1);
    apply(c.Font(), props[3]);
    check("back and forth, set ", 3);
    EXPECT_EQ(c.Font().GetHandle(), first);
    // A handle given to the font whose properties another handle would carry (a weight of 600
    // reads as bold, which is made at 700): once the properties changed and came back, the font
    // has the handle of its properties, not the given one.
    LOGFONTW lf = MakeLogFont(u"Arial", -20, 600);
    const HFONT given = CreateFontIndirectW(&lf);
    c.Font().SetHandle(given);
    made.push_back(given);
    c.Font().SetHeight(-30);
    EXPECT_EQ(GetObjectType(given), 0u);  // freed at the change, as a given handle always was
    check("after a given handle, height ", 30);
    c.Font().SetHeight(-20);
    check("after a given handle, height ", 20);
  }
  for (HGDIOBJ h : made) EXPECT_EQ(GetObjectType(h), 0u);
}

// While a metafile records, each font a canvas selects is written as made and, when the canvas's
// font changes, as deleted, also where the font kept a handle of those properties from before.
TEST(Canvas, FontsOfARecordingAreMadeAndDeletedAtEachChange) {
  TSurface s(4, 4);
  TCanvas c(s.DC);
  const auto arial = [&c](TFontStyles style) {
    c.Font().SetName(u"Arial");
    c.Font().SetHeight(-13);
    c.Font().SetStyle(style);
  };
  for (TFontStyles style : {TFontStyles{}, TFontStyles{fsBold}, TFontStyles{}}) {
    arial(style);
    c.GetHandle();
  }
  const RECT frame{0, 0, 1000, 1000};
  HDC rec = CreateEnhMetaFileW(nullptr, nullptr, &frame, nullptr);
  c.SetHandle(rec);
  for (TFontStyles style : {TFontStyles{fsBold}, TFontStyles{}, TFontStyles{fsBold}}) {
    arial(style);
    c.TextOut(0, 0, u"x");
  }
  c.SetHandle(nullptr);
  HENHMETAFILE emf = CloseEnhMetaFile(rec);
  ASSERT_NE(emf, nullptr);
  int created = 0, deleted = 0;
  EnumEnhMetaFileRecords(emf, [&](DWORD type, const BYTE*, DWORD) {
    created += type == EMR_EXTCREATEFONTINDIRECTW;
    deleted += type == EMR_DELETEOBJECT;
    return true;
  });
  EXPECT_EQ(created, 3);
  EXPECT_EQ(deleted, 2);
  DeleteEnhMetaFile(emf);
}

TEST(Canvas, DrawsGraphicsStretched) {
  TBitmap bmp;
  bmp.SetSize(2, 2);
  bmp.GetCanvas()->Brush().SetColor(clLime);
  bmp.GetCanvas()->FillRect(Rect(0, 0, 2, 2));
  TSurface s(10, 10);
  TCanvas c(s.DC);
  c.Draw(1, 1, &bmp);
  EXPECT_EQ(s.At(2, 2), RGB(0, 255, 0));
  EXPECT_EQ(s.At(3, 3), 0xFFFFFFu);
  c.StretchDraw(Rect(4, 4, 10, 10), &bmp);
  EXPECT_EQ(s.At(9, 9), RGB(0, 255, 0));
  c.Draw(0, 0, nullptr);
}
