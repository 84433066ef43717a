// The ruler's look: its two bitmap skins tinted by its colours, the repaint on a change of the
// program's skin, the parent's background under it (also while a drag runs) and the item hints
// shown at once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/graphics/DeviceContext.h"
#include "platform/graphics/Pictures.h"
#include "platform/ui/Messages.h"
#include "ui/companions/RVRulerBase.h"
#include "ui/companions/SRVSkins.h"

namespace {

int R(TColor C) { return C & 0xFF; }
int G(TColor C) { return (C >> 8) & 0xFF; }
int B(TColor C) { return (C >> 16) & 0xFF; }
// Grey, give or take the one step a tint takes off a pixel that would turn transparent white.
bool IsGrey(TColor C) { return std::abs(R(C) - G(C)) <= 1 && std::abs(G(C) - B(C)) <= 1; }

struct RulerLook : ::testing::Test {
  TRuler Ruler{nullptr};
  TBitmap Bmp;
  void SetUp() override {
    Ruler.SetBounds(0, 0, 900, 25);
    Ruler.SetPixelsPerInch(96);
    Ruler.SetScreenRes(96);
    Bmp.SetSize(900, 25);
  }
  void Paint() { Ruler.PaintOn(*Bmp.GetCanvas()); }
  int Px(Extended Units) const { return Ruler.GetInset() + RulerRound(Ruler.ZUnitsToPixs(Units)); }
};

// The skin's colour tables follow the colours and saturations it is built from.
TEST_F(RulerLook, SkinsAreTintedByTheRulersColours) {
  struct Case {
    TRulerSkinType Skin;
    TColor Color;
    int Saturation;
    bool Reddish;  // else grey
  };
  const Case cases[] = {
      {stSkin1, 0x0000FF, 256, true}, {stSkin1, 0x0000FF, 0, false},  {stSkin2, 0x0000FF, 256, true},
      {stSkin2, 0x0000FF, 0, false},  {stSkin1, clWhite, 250, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "skin " << c.Skin << " colour " << c.Color << " saturation " << c.Saturation);
    Ruler.SetSkinType(c.Skin);
    Ruler.SetMarginColor(c.Color);
    Ruler.SetMarginSaturation(c.Saturation);
    Ruler.SetIndentColor(c.Color);
    Ruler.SetIndentSaturation(c.Saturation);
    Ruler.SetRulerColor(c.Color);
    Ruler.SetRulerSaturation(c.Saturation);
    for (TColor m : {Ruler.SkinMarginColor(7), Ruler.SkinRulerColor(5), Ruler.SkinBitmap(8)->GetPixel(4, 3)}) {
      if (c.Reddish)
        EXPECT_GT(R(m), B(m) + 30) << std::hex << m;
      else
        EXPECT_TRUE(IsGrey(m)) << std::hex << m;
    }
  }
  // On a white page the first skin keeps its greys; the second tints them with a light grey.
  Ruler.SetSkinType(stSkin1);
  EXPECT_EQ(Ruler.SkinRulerColor(0), TColor(0xC7C7C7));
  EXPECT_EQ(Ruler.SkinRulerColor(9), TColor(0xF8F8F8));
  Ruler.SetSkinType(stSkin2);
  EXPECT_EQ(Ruler.SkinRulerColor(2), TColor(0xF8F8F8));  // 0xE4 - 0xE4 / 8 + 0xC0 / 4
}

TEST_F(RulerLook, TheFramePiecesAreCutMirroredAndTurned) {
  Ruler.SetSkinType(stSkin1);
  struct Size {
    int Index, W, H;
  };
  for (const Size s : {Size{0, 9, 7},
                       {1, 9, 8},
                       {2, 9, 7},
                       {3, 9, 8},
                       {4, 7, 9},
                       {5, 8, 9},
                       {8, 9, 10},
                       {9, 9, 10},
                       {10, 9, 7},
                       {11, 9, 7},
                       {12, 9, 7}}) {
    ASSERT_NE(Ruler.SkinBitmap(s.Index), nullptr) << s.Index;
    EXPECT_EQ(Ruler.SkinBitmap(s.Index)->GetWidth(), s.W) << s.Index;
    EXPECT_EQ(Ruler.SkinBitmap(s.Index)->GetHeight(), s.H) << s.Index;
  }
  const TBitmap& top = *Ruler.SkinBitmap(0);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 9; ++x) {
      EXPECT_EQ(Ruler.SkinBitmap(2)->GetPixel(8 - x, y), top.GetPixel(x, y));
      EXPECT_EQ(Ruler.SkinBitmap(4)->GetPixel(y, x), top.GetPixel(x, y));
    }
  EXPECT_EQ(Ruler.SkinMarginColor(0), top.GetPixel(8, 0));
  EXPECT_EQ(Ruler.SkinMarginColor(8), Ruler.SkinBitmap(1)->GetPixel(8, 1));
  EXPECT_EQ(Ruler.SkinMarginBoundColor(1), Ruler.SkinBitmap(1)->GetPixel(1, 0));
  // The decrease and increase glyphs are mirrors.
  EXPECT_EQ(Ruler.SkinBitmap(12)->GetPixel(0, 3), Ruler.SkinBitmap(11)->GetPixel(8, 3));
}

TEST_F(RulerLook, ASkinnedRulerIsPaintedFromItsSkin) {
  Ruler.SetRulerColor(0x00A0FF);
  Ruler.SetSkinType(stSkin1);
  EXPECT_TRUE(Ruler.GetFlat());
  Ruler.SetColor(0x123456);
  Paint();
  const int bb = 25 - 7;
  // The page area: its top rows carry the gradient, its body the last colour (x between the
  // scale's marks).
  const int x = Px(9.62L);
  EXPECT_EQ(Bmp.GetPixel(x, 2), Ruler.SkinRulerColor(0));
  EXPECT_EQ(Bmp.GetPixel(x, 5), Ruler.SkinRulerColor(3));
  EXPECT_EQ(Bmp.GetPixel(x, bb - 3), Ruler.SkinRulerColor(9));
  // The margin: a framed panel, 15 rows deep, the frame's colours line by line.
  const int m = Px(1.2L);
  EXPECT_EQ(Bmp.GetPixel(m, 2), Ruler.SkinMarginColor(0));
  EXPECT_EQ(Bmp.GetPixel(m, 10), Ruler.SkinMarginColor(8));
  // Past the page's end the control's colour shows.
  EXPECT_EQ(Bmp.GetPixel(Px(22.62L), 10), TColor(0x123456));
  // The first-line marker is the skin's glyph.
  const TIndent& first = Ruler.Indent(itFirst);
  EXPECT_EQ(Bmp.GetPixel(first.Left - 1 + 4, first.Top + 3), Ruler.SkinBitmap(8)->GetPixel(4, 3));
  // A margin of fewer than 10 pixels is left out: the page shows there.
  Ruler.SetRightMargin(0.2L);
  Paint();
  EXPECT_EQ(Bmp.GetPixel(Px(21.49L), 5), Ruler.SkinRulerColor(3));
  // Leaving Flat leaves the skin.
  Ruler.SetFlat(false);
  EXPECT_EQ(Ruler.GetSkinType(), stNoSkin);
  Paint();
  EXPECT_EQ(Bmp.GetPixel(x, 5), TColor(0x00A0FF));
}

TEST_F(RulerLook, ChangingTheProgramsSkinOrTheColoursRepaintsTheRuler) {
  struct Counted : TRuler {
    using TRuler::TRuler;
    int Invalidated = 0;
    void Invalidate() override {
      ++Invalidated;
      TRuler::Invalidate();
    }
  } ruler(nullptr);
  auto manager = std::make_unique<TSRVSkinManager>(nullptr);
  InstallStandardSkins(manager.get());
  int before = ruler.Invalidated;
  manager->SetSkinIndex(1 - manager->GetSkinIndex());
  EXPECT_EQ(ruler.Invalidated, before + 1);
  ruler.SetSkinType(stSkin2);
  const TColor old = ruler.SkinMarginColor(7);
  before = ruler.Invalidated;
  ruler.SetMarginColor(0x00FF00);
  EXPECT_EQ(ruler.Invalidated, before + 1);
  EXPECT_NE(ruler.SkinMarginColor(7), old);
  ruler.SetMarginColor(0x00FF00);  // the same colour: nothing
  EXPECT_EQ(ruler.Invalidated, before + 1);
}

// A parent whose background has two colours: red left of x 100, blue from there.
struct StripedParent : TCustomControl {
  using TCustomControl::TCustomControl;
  int Erased = 0;
  void Dispatch(TMessage& M) override {
    if (M.Msg == WM_ERASEBKGND) {
      ++Erased;
      HDC dc = MessageDC(M);
      for (auto [r, c] : {std::pair{TRect(0, 0, 100, 100), 0x0000FF}, std::pair{TRect(100, 0, 2000, 100), 0xFF0000}}) {
        HBRUSH b = CreateSolidBrush(static_cast<COLORREF>(c));
        FillRect(dc, &r, b);
        DeleteObject(b);
      }
      M.Result = 1;
      return;
    }
    TCustomControl::Dispatch(M);
  }
};

TEST_F(RulerLook, TheParentsBackgroundShowsUnderTheRulerAlsoWhileADragRuns) {
  StripedParent parent(nullptr);
  parent.SetBounds(0, 0, 1000, 60);
  Ruler.SetParent(&parent);
  Ruler.SetBounds(90, 10, 900, 25);
  Ruler.SetInset(30);
  Ruler.SetColor(0x00FF00);
  Paint();
  EXPECT_EQ(Bmp.GetPixel(5, 1), TColor(0x00FF00));  // ParentBackground off: the ruler's colour
  Ruler.SetParentBackground(true);
  Paint();
  // The parent's picture in the ruler's place: parent x 95 is red, 105 blue.
  EXPECT_EQ(Bmp.GetPixel(5, 1), TColor(0x0000FF));
  EXPECT_EQ(Bmp.GetPixel(15, 1), TColor(0xFF0000));
  // Past the page's end the parent shows instead of the page-end colour.
  EXPECT_EQ(Bmp.GetPixel(Px(22.62L), 10), TColor(0xFF0000));
  // A drag switches the option off for its length and on again at its end; painting keeps the
  // parent's background all along.
  const int first = Ruler.Indent(itFirst).Left + Ruler.S(4);
  Ruler.MouseDown(mbLeft, {}, first, 2);
  EXPECT_FALSE(Ruler.GetParentBackground());
  const int erased = parent.Erased;
  Paint();
  EXPECT_EQ(parent.Erased, erased + 1);
  EXPECT_EQ(Bmp.GetPixel(5, 1), TColor(0x0000FF));
  Ruler.MouseUp(mbLeft, {}, first, 2);
  EXPECT_TRUE(Ruler.GetParentBackground());
  // Escape ends a drag the same way.
  Paint();
  Ruler.MouseDown(mbLeft, {}, first, 2);
  Ruler.CancelDrag();
  EXPECT_TRUE(Ruler.GetParentBackground());
  Ruler.SetParent(nullptr);
}

TEST_F(RulerLook, AnItemsHintShowsAtOnceAndTheOwnOneComesBack) {
  struct Hinted : TRuler {
    using TRuler::TRuler;
    std::vector<UnicodeString> Shown;
    void Dispatch(TMessage& M) override {
      if (M.Msg == CM_HINTSHOW) Shown.push_back(reinterpret_cast<THintInfo*>(M.LParam)->HintStr);
      TRuler::Dispatch(M);
    }
  } ruler(nullptr);
  ruler.SetBounds(0, 0, 900, 25);
  ruler.SetPixelsPerInch(96);
  ruler.SetScreenRes(96);
  ruler.SetShowHint(true);
  ruler.SetHint(u"Ruler");
  ruler.HandleNeeded();
  Bmp.SetSize(900, 25);
  ruler.PaintOn(*Bmp.GetCanvas());
  const int first = ruler.Indent(itFirst).Left + ruler.S(4);
  ruler.MouseMove({}, first, 2);
  ASSERT_EQ(ruler.Shown.size(), 1u);
  EXPECT_EQ(ruler.Shown[0], u"First Indent");
  ruler.MouseMove({}, first + 1, 2);  // still on the marker: shown already
  EXPECT_EQ(ruler.Shown.size(), 1u);
  ruler.MouseMove({}, ruler.MarginGrip(mtRight), 10);  // another item: its text, no new showing
  EXPECT_EQ(ruler.GetHint(), u"Right margin");
  EXPECT_EQ(ruler.Shown.size(), 1u);
  ruler.MouseMove({}, Px(10), 12);  // nothing: the ruler's own hint again, shown at once
  ASSERT_EQ(ruler.Shown.size(), 2u);
  EXPECT_EQ(ruler.Shown[1], u"Ruler");
  EXPECT_EQ(ruler.GetHint(), u"Ruler");
}

}  // namespace
