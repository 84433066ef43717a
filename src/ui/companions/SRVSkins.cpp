/*
 * Builds a light and a dark skin whose pictures are painted by code. FillStandardSkin adds
 * elements, a font and schemes in a fixed order, and the schemes refer to the elements by their
 * position in that order. A picture is at first only a painter, a closure over one of the two
 * looks, which Set hands to the element and which runs when that state is first read.
 * InstallStandardSkins adds both skins, fills the one the desktop prefers, leaves the other
 * waiting as a whole, and then selects.
 */
#include "ui/companions/SRVSkins.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/Desktop.h"

namespace {

// kLight and kDark list their values in the order of these fields, so a field added in the middle
// shifts the meaning of every value after it.
struct TLook {
  TColor Face, FaceHot, FaceDown;        // buttons and thumbs
  TColor Edge, EdgeHot;                  // their outlines
  TColor Track, TrackDown;               // the track
  TColor Glyph;                          // arrows and crosses
  TColor Tab, TabHot, TabDown, TabEdge;  // tabs (down: selected)
  TColor StripBack;                      // the tab strip's background
  TColor Text;                           // captions
};

// The painters keep a reference to a look and may run long after the skin is filled, so both looks
// must live as long as the program.
const TLook kLight{0xF4E3D6, 0xF9D6B9, 0xE8B896, 0xB48A6A, 0xC9742E, 0xF7EFE9, 0xE7D2C2,
                   0x5B4534, 0xEEDCCB, 0xF8E6D4, 0xFFFFFF, 0xB99A80, 0xE1C7B2, 0x000000};
const TLook kDark{0x505050, 0x6A6A6A, 0x8A7A6A, 0x2A2A2A, 0xD79A5A, 0x383838, 0x454545,
                  0xE6E6E6, 0x404040, 0x505050, 0x2B2B2B, 0x1E1E1E, 0x333333, 0xEEEEEE};

using TPainter = std::function<void(TCanvas* C, int W, int H)>;

std::unique_ptr<TPicture> Draw(int W, int H, const TPainter& Paint) {
  auto bmp = std::make_unique<TBitmap>();
  // A full 24 bits per pixel keep the key colours exact, which the transparent drawing of the
  // elements depends on. There is no alpha, so a pixel is either fully drawn or absent.
  bmp->SetPixelFormat(pf24bit);
  bmp->SetSize(W, H);
  Paint(bmp->GetCanvas(), W, H);
  auto pic = std::make_unique<TPicture>();
  pic->TakeGraphic(std::move(bmp));
  return pic;
}

void Fill(TCanvas* C, const TRect& R, TColor Color) {
  C->Brush().SetStyle(bsSolid);
  C->Brush().SetColor(Color);
  C->FillRect(R);
}

// Moves each channel Num/Den of the way from A to B in whole numbers, rounding the step towards
// zero: from 56 to 42 by 1/3 the step is -4 and the result 52. A Den below 1 counts as 1.
TColor Mix(TColor A, TColor B, int Num, int Den) {
  auto ch = [&](int shift) {
    const int a = (A >> shift) & 0xFF, b = (B >> shift) & 0xFF;
    return (a + (b - a) * Num / std::max(Den, 1)) & 0xFF;
  };
  return static_cast<TColor>(ch(0) | (ch(8) << 8) | (ch(16) << 16));
}

// A face lit from the top: a vertical (or horizontal) ramp from a lighter tone to the colour.
void Shade(TCanvas* C, const TRect& R, TColor Color, bool Horizontal) {
  const TColor light = Mix(Color, 0xFFFFFF, 2, 5);
  // Horizontal names the direction of the bar, and the ramp runs across it: a horizontal bar is
  // shaded row by row from the top, a vertical one column by column from the left. Colours are
  // thus constant along the bar, and pieces can be stretched or joined without a seam.
  const int n = Horizontal ? R.Height() : R.Width();
  for (int i = 0; i < n; ++i) {
    // Dividing by n - 1 makes the last line exactly Color; the max covers a face one pixel thick,
    // which gets the light tone.
    const TColor c = Mix(light, Color, i, std::max(n - 1, 1));
    Fill(C,
         Horizontal ? TRect(R.Left, R.Top + i, R.Right, R.Top + i + 1)
                    : TRect(R.Left + i, R.Top, R.Left + i + 1, R.Bottom),
         c);
  }
}

void Outline(TCanvas* C, const TRect& R, TColor Color) {
  // FrameRect draws with the brush, not the pen. The style is not set here, so a Fill or Shade
  // must have left the brush solid, as it has in the painters that call this.
  C->Brush().SetColor(Color);
  C->FrameRect(R);
}

void Triangle(TCanvas* C, int CX, int CY, int Half, int Dir, TColor Color) {
  // Dir: 0 left, 1 right, 2 up, 3 down.
  std::vector<TPoint> p;
  // The base is 2 * Half long and the tip lies about Half away from it. For Dir 0 at (14, 13) with
  // Half 4 the base runs from (16, 9) to (16, 17) and the tip is at (11, 13).
  switch (Dir) {
    case 0: p = {{CX + Half / 2, CY - Half}, {CX + Half / 2, CY + Half}, {CX - Half / 2 - 1, CY}}; break;
    case 1: p = {{CX - Half / 2, CY - Half}, {CX - Half / 2, CY + Half}, {CX + Half / 2 + 1, CY}}; break;
    case 2: p = {{CX - Half, CY + Half / 2}, {CX + Half, CY + Half / 2}, {CX, CY - Half / 2 - 1}}; break;
    default: p = {{CX - Half, CY - Half / 2}, {CX + Half, CY - Half / 2}, {CX, CY + Half / 2 + 1}}; break;
  }
  // Polygon outlines with the pen and fills with the brush, so both take the same colour.
  C->Pen().SetColor(Color);
  C->Brush().SetStyle(bsSolid);
  C->Brush().SetColor(Color);
  C->Polygon(p);
}

enum TState { stNormal, stHot, stDown, stDisabled };

TColor FaceOf(const TLook& L, TState S) {
  switch (S) {
    case stHot: return L.FaceHot;
    case stDown: return L.FaceDown;
    // A disabled face takes the track's colour, so just the shading and the outline set it off
    // from the track.
    case stDisabled: return L.Track;
    default: return L.Face;
  }
}

TColor EdgeOf(const TLook& L, TState S) { return S == stHot || S == stDown ? L.EdgeHot : L.Edge; }

// An arrow button: a shaded face in an outline with an arrow.
TPainter ArrowButton(const TLook& L, TState S, int Dir, bool Horizontal) {
  return [&L, S, Dir, Horizontal](TCanvas* C, int W, int H) {
    Fill(C, TRect(0, 0, W, H), L.Track);
    const TRect face(1, 1, W - 1, H - 1);
    Shade(C, face, FaceOf(L, S), Horizontal);
    Outline(C, face, EdgeOf(L, S));
    // A pressed arrow sits one pixel lower and further right, as if pushed in.
    const int shift = S == stDown ? 1 : 0;
    // In a 17 x 15 button Half is 15 / 4 = 3. The lower limit of 2 keeps the arrow visible in
    // pictures less than 8 pixels across.
    Triangle(C, W / 2 + shift, H / 2 + shift, std::max(2, std::min(W, H) / 4), Dir,
             S == stDisabled ? Mix(L.Glyph, L.Track, 1, 2) : L.Glyph);
  };
}

TPainter Track(const TLook& L, bool Down, bool Horizontal) {
  return [&L, Down, Horizontal](TCanvas* C, int W, int H) {
    // Only the surface changes when pressed; the edge lines keep one colour, so the track's border
    // does not flicker.
    Fill(C, TRect(0, 0, W, H), Down ? L.TrackDown : L.Track);
    // A faint line along both long edges.
    const TColor line = Mix(L.Track, L.Edge, 1, 3);
    if (Horizontal) {
      Fill(C, TRect(0, 0, W, 1), line);
      Fill(C, TRect(0, H - 1, W, H), line);
    } else {
      Fill(C, TRect(0, 0, 1, H), line);
      Fill(C, TRect(W - 1, 0, W, H), line);
    }
  };
}

// Pieces of the thumb: Part 0 begin (rounded start), 1 end, 2 middle, 3 grip.
TPainter Thumb(const TLook& L, TState S, int Part, bool Horizontal) {
  return [&L, S, Part, Horizontal](TCanvas* C, int W, int H) {
    Fill(C, TRect(0, 0, W, H), L.Track);
    const TColor face = FaceOf(L, S), edge = EdgeOf(L, S);
    if (Part == 3) {  // the grip: three short lines
      Fill(C, TRect(0, 0, W, H), face);
      for (int i = 0; i < 3; ++i) {
        // The lines fall at 1, 4 and 7, which just fits the length of 8 that FillStandardSkin
        // gives the grip.
        const int at = 1 + i * 3;
        if (Horizontal)
          Fill(C, TRect(at, 1, at + 1, H - 1), edge);
        else
          Fill(C, TRect(1, at, W - 1, at + 1), edge);
      }
      return;
    }
    // Two pixels on each long side are left in the track's colour, so the thumb looks narrower
    // than the bar. The inset is the same for the begin, end and middle pieces, so their edges
    // meet.
    TRect r(0, 2, W, H - 2);
    if (!Horizontal) r = TRect(2, 0, W - 2, H);
    Shade(C, r, face, Horizontal);
    // Edges along the bar; the begin and the end piece close the thumb.
    if (Horizontal) {
      Fill(C, TRect(0, r.Top, W, r.Top + 1), edge);
      Fill(C, TRect(0, r.Bottom - 1, W, r.Bottom), edge);
      if (Part == 0) Fill(C, TRect(0, r.Top, 1, r.Bottom), edge);
      if (Part == 1) Fill(C, TRect(W - 1, r.Top, W, r.Bottom), edge);
    } else {
      Fill(C, TRect(r.Left, 0, r.Left + 1, H), edge);
      Fill(C, TRect(r.Right - 1, 0, r.Right, H), edge);
      if (Part == 0) Fill(C, TRect(r.Left, 0, r.Right, 1), edge);
      if (Part == 1) Fill(C, TRect(r.Left, H - 1, r.Right, H), edge);
    }
  };
}

// A tab piece over the transparent key colour: Part 0 begin (slanted left side), 1 end, 2 middle.
constexpr TColor kTabKey = 0xEF9D58;
TPainter TabPiece(const TLook& L, TState S, int Part) {
  return [&L, S, Part](TCanvas* C, int W, int H) {
    // What is not painted over keeps the key colour, which the begin and end elements declare as
    // transparent; this is how their corners are cut.
    Fill(C, TRect(0, 0, W, H), kTabKey);
    const TColor face = S == stDown ? L.TabDown : S == stHot ? L.TabHot : L.Tab;
    for (int y = 2; y < H; ++y) {
      // The sides lean outwards towards the bottom.
      const int lean = (H - y) * 3 / H;
      int l = 0, r = W;
      if (Part == 0) l = lean + 1;
      if (Part == 1) r = W - lean - 1;
      const TColor c = Mix(Mix(face, 0xFFFFFF, 1, 3), face, y, H);
      Fill(C, TRect(l, y, r, y + 1), c);
      if (Part == 0) Fill(C, TRect(l - 1, y, l, y + 1), L.TabEdge);
      if (Part == 1) Fill(C, TRect(r, y, r + 1, y + 1), L.TabEdge);
    }
    // The top line starts and stops 3 pixels in, where the face of a 25-pixel-high tab begins and
    // ends in its first row.
    Fill(C, TRect(Part == 0 ? 3 : 0, 1, Part == 1 ? W - 3 : W, 2), L.TabEdge);
  };
}

// The close cross on the transparent black.
TPainter CloseCross(const TLook& L, TState S) {
  return [&L, S](TCanvas* C, int W, int H) {
    Fill(C, TRect(0, 0, W, H), 0x000000);
    // A normal button has no face, just the cross on the key colour, so the tab shows through. Hot
    // and pressed ones cover the key colour entirely.
    if (S != stNormal) {
      Fill(C, TRect(0, 0, W, H), S == stDown ? L.FaceDown : L.FaceHot);
      Outline(C, TRect(0, 0, W, H), L.EdgeHot);
    }
    const TColor c = S == stNormal ? Mix(L.Glyph, 0x808080, 1, 3) : L.Glyph;
    // Two diagonals two pixels thick; black must stay transparent, so a pure black glyph is lifted.
    const TColor glyph = c == 0x000000 ? static_cast<TColor>(0x010101) : c;
    // At 12 x 12 the loop runs from 3 to 8, leaving a margin of 3 on the left and right. Each step
    // paints a dot two rows high on both diagonals.
    for (int i = 3; i < W - 3; ++i) {
      Fill(C, TRect(i, i, i + 1, i + 2), glyph);
      Fill(C, TRect(W - 1 - i, i, W - i, i + 2), glyph);
    }
  };
}

// A scroll button of the tab strip over the transparent red.
TPainter StripButton(const TLook& L, TState S, int Dir) {
  return [&L, S, Dir](TCanvas* C, int W, int H) {
    // TColor keeps red in its low byte, so this is clRed, the transparent colour the scroll button
    // elements are given.
    Fill(C, TRect(0, 0, W, H), 0x0000FF);
    const TRect face(3, 4, W - 3, H - 4);
    // A button at rest or disabled is an arrow alone; the face appears under the mouse or when
    // pressed.
    if (S != stNormal && S != stDisabled) {
      Shade(C, face, FaceOf(L, S), /*Horizontal=*/true);
      Outline(C, face, EdgeOf(L, S));
    }
    Triangle(C, W / 2, H / 2, 4, Dir, S == stDisabled ? Mix(L.Glyph, L.StripBack, 2, 3) : L.Glyph);
  };
}

TPainter StripBack(const TLook& L) {
  return [&L](TCanvas* C, int W, int H) {
    Fill(C, TRect(0, 0, W, H), L.StripBack);
    Fill(C, TRect(0, H - 1, W, H), L.TabEdge);
  };
}

// Drawn when the control first shows the element in that state.
void Set(TSRVSkinElement* E, TSRVElementState S, int W, int H, const TPainter& P) {
  // The size and the painter are copied into the closure because it outlives this call. Draw's
  // picture is temporary, so its content is copied into the element's own picture.
  E->SetPictureOnDemand(S, [W, H, P](TPicture& Picture) { Picture.Assign(Draw(W, H, P).get()); });
}

// The skin's elements, font and schemes in the look.
void FillStandardSkin(TSRVSkin* skin, TSRVSkinLook Look) {
  // L must stay a reference to the constant itself: the painters made below refer to it after this
  // function has returned.
  const TLook& L = Look == srvslDark ? kDark : kLight;
  // An element's index is its place in the order of these calls. Moving or inserting one means
  // changing the numbers in the schemes at the end.
  auto add = [&](const char16_t* name) { return skin->AddElement(name); };
  // Scroll-bar elements of both kinds: 0..6 horizontal, 7..13 vertical.
  for (int vertical = 0; vertical <= 1; ++vertical) {
    const bool h = vertical == 0;
    // Sizes are given as length along the bar and thickness across it: 17 by 15 becomes 17 x 15
    // for the horizontal bar and 15 x 17 for the vertical one.
    auto sz = [h](int along, int across, int& w, int& hh) {
      w = h ? along : across;
      hh = h ? across : along;
    };
    int w = 0, hh = 0;
    TSRVSkinElement* dec = add(h ? u"Dec button Horizontal" : u"Dec button Vertical");
    TSRVSkinElement* inc = add(h ? u"Inc button Horizontal" : u"Inc button Vertical");
    sz(17, 15, w, hh);
    for (TState s : {stNormal, stHot, stDown}) {
      const TSRVElementState es = s == stNormal ? srvesNormal : s == stHot ? srvesHot : srvesDown;
      Set(dec, es, w, hh, ArrowButton(L, s, h ? 0 : 2, h));
      Set(inc, es, w, hh, ArrowButton(L, s, h ? 1 : 3, h));
    }
    TSRVSkinElement* back = add(h ? u"Background Horizontal" : u"Background Vertical");
    sz(7, 15, w, hh);
    // The track has no hot picture, so under the mouse SkinPictureForState stays with the normal
    // one.
    Set(back, srvesNormal, w, hh, Track(L, /*Down=*/false, h));
    Set(back, srvesDown, w, hh, Track(L, /*Down=*/true, h));
    const char16_t* names[2][4] = {
        {u"Trumb begin Horizontal", u"Trumb end Horizontal", u"Trumb background Horizontal",
         u"Trumb center Horizontal"},
        {u"Trumb begin Vertical", u"Trumb end Vertical", u"Trumb background Vertical", u"Trumb center Vertical"}};
    for (int part = 0; part < 4; ++part) {
      TSRVSkinElement* e = add(names[vertical][part]);
      sz(7, 15, w, hh);
      // A disabled grip is painted as a plain middle piece, so a disabled thumb shows no grip
      // lines.
      Set(e, srvesDisabled, w, hh, Thumb(L, stDisabled, part == 3 ? 2 : part, h));
      const int along = part == 3 ? 8 : part == 2 ? 4 : 5;
      sz(along, part == 3 ? 8 : 15, w, hh);
      for (TState s : {stNormal, stHot, stDown}) {
        const TSRVElementState es = s == stNormal ? srvesNormal : s == stHot ? srvesHot : srvesDown;
        Set(e, es, w, hh, Thumb(L, s, part, h));
      }
    }
  }
  // 14: the close button.
  TSRVSkinElement* close = add(u"Close button");
  // Must match the background CloseCross paints, or a square would show around the cross.
  close->SetTranparentColor(clBlack);
  for (TState s : {stNormal, stHot, stDown})
    Set(close, s == stNormal ? srvesNormal : s == stHot ? srvesHot : srvesDown, 12, 12, CloseCross(L, s));
  // 15..17: the tab's begin, end and middle.
  const char16_t* tabNames[3] = {u"Tab begin", u"Tab end", u"Tab background"};
  for (int part = 0; part < 3; ++part) {
    TSRVSkinElement* e = add(tabNames[part]);
    if (part < 2) e->SetTranparentColor(kTabKey);
    for (TState s : {stNormal, stHot, stDown})
      Set(e,
          s == stNormal ? srvesNormal
          : s == stHot  ? srvesHot
                        : srvesDown,
          part == 2 ? 49 : 15, 25,
          TabPiece(L, s,
                   part == 0   ? 0
                   : part == 1 ? 1
                               : 2));
  }
  // 18, 19: the strip's scroll buttons; 20: the strip's background.
  for (int dir = 0; dir <= 1; ++dir) {
    TSRVSkinElement* e = add(dir == 0 ? u"Dec button" : u"Inc button");
    e->SetTranparentColor(clRed);
    // These buttons have a disabled picture of their own; the scroll bar buttons above have none
    // and keep their normal look when disabled.
    for (TState s : {stDisabled, stNormal, stHot, stDown}) {
      const TSRVElementState es = s == stDisabled ? srvesDisabled
                                  : s == stNormal ? srvesNormal
                                  : s == stHot    ? srvesHot
                                                  : srvesDown;
      Set(e, es, 28, 27, StripButton(L, s, dir));
    }
  }
  Set(add(u"TabSet background"), srvesNormal, 10, 25, StripBack(L));

  TSRVSkinFont* font = skin->AddFont(u"TabSet");
  // All five states get a font, so Has is true for each of them and no lookup meets the Tahoma
  // default.
  for (TSRVElementState s : {srvesDisabled, srvesNormal, srvesHot, srvesDown, srvesFocused}) {
    TFont* f = font->GetFont(s);
    f->SetName(u"Arial");
    // Disabled captions lie halfway between the text and the tab colour, so they fade in both
    // looks.
    f->SetColor(s == srvesDisabled ? Mix(L.Text, L.Tab, 1, 2) : L.Text);
  }

  using SB = TSRVScrollBarSkinScheme;
  auto* hs = static_cast<SB*>(skin->HorizontalScrollBarSchemes()->Add());
  hs->SetName(u"ScrollBar1");
  auto* vs = static_cast<SB*>(skin->VerticalScrollBarSchemes()->Add());
  vs->SetName(u"ScrollBar2");
  for (int i = 0; i < 2; ++i) {
    SB* s = i == 0 ? hs : vs;
    // The vertical elements repeat the horizontal ones 7 places later: the vertical ThumbCenter is
    // 7 + 6 = 13. The border slots are not set and stay at -1.
    const int base = i * 7;
    s->SetIndex(SB::DecButton, base + 0);
    s->SetIndex(SB::IncButton, base + 1);
    s->SetIndex(SB::Background, base + 2);
    s->SetIndex(SB::ThumbBegin, base + 3);
    s->SetIndex(SB::ThumbEnd, base + 4);
    s->SetIndex(SB::ThumbBackground, base + 5);
    s->SetIndex(SB::ThumbCenter, base + 6);
  }
  using TS = TSRVTabSetSkinScheme;
  auto* ts = static_cast<TS*>(skin->HorizontalTabSetSchemes()->Add());
  ts->SetName(u"TabSet");
  // The numbers are the element positions noted above. Slots left out, such as AddTabButton, stay
  // at -1, and since no vertical tab scheme is added, GetTab finds none for a vertical strip.
  ts->SetIndex(TS::DecButton, 18);
  ts->SetIndex(TS::IncButton, 19);
  ts->SetIndex(TS::TabBegin, 15);
  ts->SetIndex(TS::TabEnd, 16);
  ts->SetIndex(TS::TabBackground, 17);
  ts->SetIndex(TS::BackgroundCenter, 20);
  ts->SetIndex(TS::CloseButton, 14);
  // This 0 is the position of the TabSet font in Fonts(); among the elements 0 is a scroll bar
  // button.
  ts->SetIndex(TS::FntTab, 0);
}

TSRVSkin* AddStandardSkinNamed(TSRVSkinManager* Manager, TSRVSkinLook Look) {
  return Manager->AddSkin(Look == srvslDark ? u"Skin SRV Dark" : u"Skin SRV");
}

}  // namespace

TSRVSkin* AddStandardSkin(TSRVSkinManager* Manager, TSRVSkinLook Look) {
  // The skin is filled at once but not selected; that is left to the caller.
  TSRVSkin* skin = AddStandardSkinNamed(Manager, Look);
  FillStandardSkin(skin, Look);
  return skin;
}

// The result is used both as a look and as a position in the manager's list, so the light skin
// must be added first.
int StandardSkinIndexForDesktop() { return DesktopPrefersDark() ? 1 : 0; }

void InstallStandardSkins(TSRVSkinManager* Manager) {
  // Only the skin the desktop asks for is drawn now; the other when it is first chosen.
  const int current = StandardSkinIndexForDesktop();
  for (TSRVSkinLook look : {srvslLight, srvslDark}) {
    // The positions 0 and 1 hold when the manager's list is empty on entry; with skins already
    // there, the index set at the end would name one of those.
    TSRVSkin* skin = AddStandardSkinNamed(Manager, look);
    if (static_cast<int>(look) == current)
      FillStandardSkin(skin, look);
    else
      skin->FillWhenNeeded([look](TSRVSkin* S) { FillStandardSkin(S, look); });
  }
  // Selected last, when both skins are in the list, so the index names a finished skin and the
  // clients repaint with it.
  Manager->SetSkinIndex(current);
}
