/*
 * Measures, lays out, draws and drives a group of picture tiles of which at most one is chosen,
 * and shares a row's width among picture buttons. A change to the items comes back through Changed
 * to ItemsChanged, which brings the index, the accelerators and the preferred size up to date.
 * Painting, hit testing and the fit check all take their tile geometry from ButtonRects, so they
 * agree on where a tile is. Mouse, arrow keys and accelerators all end in SetItemIndex, which
 * repaints and fires OnClick.
 */
#include "platform/ui/OfficeRadio.h"

#include <algorithm>
#include <numeric>

#include "platform/ui/Input.h"
#include "platform/ui/UserDraw.h"

// ---- items ----------------------------------------------------------------------------------------

TOfficeGroupItem& TOfficeGroupItems::Add() {
  // The reference points into a vector, so a later Add may move the items and leave it dangling.
  // The group is told before the caller has filled the item in, so it sees the default caption
  // until Changed() is called again.
  TOfficeGroupItem& item = FItems.emplace_back();
  Changed();
  return item;
}

void TOfficeGroupItems::Clear() {
  FItems.clear();
  Changed();
}

void TOfficeGroupItems::Changed() {
  if (FGroup) FGroup->ItemsChanged();
}

// ---- the group --------------------------------------------------------------------------------------

TAVRELO_CLASS_INFO(TRVOfficeRadioGroup, TDlgCustomControl)

TRVOfficeRadioGroup::TRVOfficeRadioGroup(TDlgForm* Form) : TDlgCustomControl(Form, darRadioGroup), FItems(this) {
  SetPreferredSize(200, 200);
}

void TRVOfficeRadioGroup::SetCaption(const UnicodeString& v) {
  FCaption = v;
  SetAccessibleName(v);
  UpdatePreferredSize();
  Invalidate();
}

void TRVOfficeRadioGroup::ItemsChanged() {
  // With no items both bounds are -1, so the choice is cleared. Index 4 with three items left
  // becomes 2. The field is set directly, so this correction does not fire OnClick.
  FItemIndex = std::clamp(FItemIndex, -1, FItems.Count() - 1);
  std::vector<UnicodeString> captions;
  for (int i = 0; i < FItems.Count(); ++i) captions.push_back(FItems.Items(i).Caption);
  // The captions go in item order, since AcceleratorPressed takes its Index as an item index.
  SetAccelerators(captions);
  UpdatePreferredSize();
  Invalidate();
}

// ---- room for the captions --------------------------------------------------------------------------

namespace {

// A caption as drawn: "&" marks the accelerator, "&&" shows one ampersand.
UnicodeString ShownCaption(const UnicodeString& Caption) {
  UnicodeString s;
  for (std::size_t i = 0; i < Caption.size(); ++i) {
    // Skips the marker and takes the next character as it is: "&Open" gives "Open", "A&&B" gives
    // "A&B". A "&" at the very end has nothing to mark and is kept.
    if (Caption[i] == u'&' && i + 1 < Caption.size()) ++i;
    s += Caption[i];
  }
  return s;
}

// Splits at spaces only. Runs of spaces yield no empty words, and an empty caption yields no
// words, which CaptionLines counts as 0 lines.
std::vector<UnicodeString> CaptionWords(const UnicodeString& Caption) {
  std::vector<UnicodeString> words;
  UnicodeString word;
  for (char16_t c : ShownCaption(Caption)) {
    if (c == u' ') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else
      word += c;
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// Room around a tile's caption: the strip starts 2 pixels below the picture, and the text keeps
// a pixel off each side.
constexpr int CaptionGap = 2, CaptionSidePad = 3;

}  // namespace

int TRVOfficeRadioGroup::TitleHeight() const { return std::max(17, TextExtent(u"Wg").cy + 2); }

// Fills lines greedily, word by word. With Width 66 the room is 60; words 30, 25 and 20 wide with
// a space of 4 give 30 + 4 + 25 = 59 on the first line, and 20 more would make 83, so the answer
// is 2.
int TRVOfficeRadioGroup::CaptionLines(const UnicodeString& Caption, int Width) const {
  const int room = Width - 2 * CaptionSidePad;
  const int space = TextExtent(u" ").cx;
  int lines = 0, used = 0;
  for (const UnicodeString& w : CaptionWords(Caption)) {
    const int ww = TextExtent(w).cx;
    // A word is not broken, so no number of lines would do. CaptionsFit takes -1 as a failure,
    // while TextArea's minimum of one line absorbs it.
    if (ww > room) return -1;
    if (lines == 0 || used + space + ww > room) {
      ++lines;
      used = ww;
    } else
      used += space + ww;
  }
  return lines;
}

// All tiles of one width get the same strip, sized by the caption with the most lines, so that the
// pictures line up. With text 16 high, one line needs 20 and the default 30 stays; three lines
// need 3 * 16 + 2 + 2 = 52.
int TRVOfficeRadioGroup::TextArea(int Width) const {
  if (TextAreaHeight <= 0) return 0;
  int lines = 1;
  for (int i = 0; i < FItems.Count(); ++i) lines = std::max(lines, CaptionLines(FItems.Items(i).Caption, Width));
  return std::max(TextAreaHeight, lines * TextExtent(u"Wg").cy + CaptionGap + 2);
}

TSize TRVOfficeRadioGroup::NeededSize() const {
  const int lineHeight = TextExtent(u"Wg").cy;
  int tile = 2 * lineHeight;
  if (TextAreaHeight > 0)
    for (int i = 0; i < FItems.Count(); ++i)
      for (const UnicodeString& w : CaptionWords(FItems.Items(i).Caption))
        tile = std::max(tile, TextExtent(w).cx + 2 * CaptionSidePad);
  // The reverse of the division in ButtonRects. Two columns of 60 with a margin of 10 need 2 * 70
  // + 20 = 160; there (160 - 20) / 2 = 70, less the margin, gives 60 again. A change to one
  // formula needs the same in the other.
  const int width = std::max(FColumns * (tile + Margin) + 2 * Margin, TextExtent(FCaption).cx + 20);
  // The picture at least two lines high, above its caption strip.
  const int row = 2 * lineHeight + TextArea(tile) + 1;
  // The extra pixel in each row is the one ButtonRects takes off every tile's height. Rows() is at
  // least 1, so an empty group still asks for one row.
  return TSize(width, TitleHeight() + 2 * Margin + Rows() * row);
}

// Measures the tiles as they are now, not the size asked for; a group without tiles fits.
bool TRVOfficeRadioGroup::CaptionsFit() const {
  const std::vector<TRect> rects = ButtonRects();
  const int lineHeight = TextExtent(u"Wg").cy;
  for (int i = 0; i < static_cast<int>(rects.size()); ++i) {
    const TRect& r = rects[static_cast<std::size_t>(i)];
    if (TextAreaHeight <= 0) {
      if (r.Height() < lineHeight) return false;
      continue;
    }
    const int lines = CaptionLines(FItems.Items(i).Caption, r.Width());
    const int area = TextArea(r.Width());
    // One line's height of picture is enough here, while NeededSize plans for two.
    if (lines < 0 || lines * lineHeight + CaptionGap > area || r.Height() - area < lineHeight) return false;
  }
  return true;
}

// The requested size is kept apart from the effective one, so the group can shrink back to it when
// the captions become shorter.
void TRVOfficeRadioGroup::SetPreferredSize(int Width, int Height, bool FixedHeight) {
  FRequestedWidth = Width;
  FRequestedHeight = Height;
  FFixedHeight = FixedHeight;
  UpdatePreferredSize();
}

void TRVOfficeRadioGroup::UpdatePreferredSize() {
  const TSize need = NeededSize();
  // The base class must be named: the group's own SetPreferredSize calls this method, and an
  // unqualified call would recurse without end.
  TDlgCustomControl::SetPreferredSize(std::max(FRequestedWidth, need.cx), std::max(FRequestedHeight, need.cy),
                                      FFixedHeight);
}

void TRVOfficeRadioGroup::AcceleratorPressed(int Index) {
  // The range is tested first because Items throws for an index outside the list. A disabled group
  // or tile takes neither the focus nor the choice.
  if (Index < 0 || Index >= FItems.Count() || !GetEnabled() || !FItems.Items(Index).Enabled) return;
  SetFocus();
  SetItemIndex(Index);
}

void TRVOfficeRadioGroup::SetItemIndex(int v) {
  v = std::clamp(v, -1, FItems.Count() - 1);
  // Choosing the chosen tile again reports nothing. This also stops a recursion when an OnClick
  // handler sets the index it has just been told of.
  if (v == FItemIndex) return;
  // Stored before OnClick runs, so that the handler reads the new index.
  FItemIndex = v;
  Invalidate();
  // A tile that becomes checked reports a click, from code as from the user.
  if (OnClick) OnClick(this);
}

void TRVOfficeRadioGroup::SetColumns(int v) {
  // The lower bound of 1 keeps the divisions by FColumns in Rows and ButtonRects defined.
  v = std::clamp(v, 1, 16);
  if (v == FColumns) return;
  FColumns = v;
  Invalidate();
}

// Rounds up: 7 items in 3 columns take (7 + 2) / 3 = 3 rows.
int TRVOfficeRadioGroup::Rows() const { return std::max(1, (FItems.Count() + FColumns - 1) / FColumns); }

std::vector<TRect> TRVOfficeRadioGroup::ButtonRects() const {
  std::vector<TRect> rects;
  const int count = FItems.Count();
  if (count == 0) return rects;
  // The caption line of the group box, then the tiles in a grid within the margins.
  const int captionHeight = TitleHeight();
  const int rows = Rows();
  // The width of a grid column including the gap to the next one. Pixels left over by the division
  // stay unused at the edge.
  const int w = (GetWidth() - 2 * Margin) / FColumns;
  const int h = (GetHeight() - captionHeight - 2 * Margin) / rows - 1;
  const bool rtl = DlgControlRightToLeft(this);
  for (int i = 0; i < count; ++i) {
    // Items run down a column first: with 5 items in 2 columns there are 3 rows, so item 4 stands
    // in column 1, row 1.
    const int col = i / rows, row = i % rows;
    int x = col * w + Margin + Margin / 2;
    // Mirrors the tile about the control's middle. At width 220, margin 10 and two columns, w is
    // 100 and the first tile spans 15 to 105; mirrored it starts at 220 - 15 - 100 + 10 = 115 and
    // ends at 205.
    if (rtl) x = GetWidth() - x - w + Margin;
    const int y = row * h + captionHeight + Margin;
    rects.emplace_back(x, y, x + w - Margin, y + h);
  }
  return rects;
}

int TRVOfficeRadioGroup::ButtonAt(int X, int Y) const {
  const std::vector<TRect> rects = ButtonRects();
  for (int i = 0; i < static_cast<int>(rects.size()); ++i) {
    const TRect& r = rects[static_cast<std::size_t>(i)];
    // Right and bottom edges are outside, and the gaps between tiles belong to none. A tile
    // squeezed to no height or less is never hit.
    if (X >= r.Left && X < r.Right && Y >= r.Top && Y < r.Bottom) return i;
  }
  return -1;
}

// Positions are numbered down the columns, so up and down are steps of 1 that run on into the
// neighbouring column, and left and right are steps of R. Enabled may be shorter than the grid;
// the positions beyond its end are blank.
int TRVOfficeRadioGroup::GetNextButtonIndex(int Pos, WORD Key, int C, int R, const std::vector<bool>& Enabled) {
  const int total = C * R;
  const int count = static_cast<int>(Enabled.size());
  if (total <= 0 || std::none_of(Enabled.begin(), Enabled.end(), [](bool e) { return e; })) return -1;
  const auto step = [&](int p) {
    switch (Key) {
      case VK_UP: p -= 1; break;
      case VK_DOWN: p += 1; break;
      case VK_LEFT:
        if (p == 0)
          p = total - 1;
        else {
          // Leaving the first column to the left enters the last column one row higher. With C = 3
          // and R = 2, position 1 goes to 1 - 2 - 1 = -2, which wraps to 4.
          const bool firstColumn = p < R;
          p -= R;
          if (firstColumn) p -= 1;
        }
        break;
      case VK_RIGHT:
        if (p == total - 1)
          p = 0;
        else {
          // The counterpart of the step to the left: position 4 goes to 4 + 2 + 1 = 7, which wraps
          // to 1.
          const bool lastColumn = p >= total - R;
          p += R;
          if (lastColumn) p += 1;
        }
        break;
      default: break;
    }
    if (p < 0) p += total;
    return p % total;
  };
  int p = Pos < 0 ? 0 : Pos;
  // Steps before it tests, so the starting position is answered only after the others have been
  // passed over. The bound ends the walk for a key that is no arrow, where step stands still.
  for (int guard = 0; guard < 4 * total + 4; ++guard) {
    p = step(p);
    if (p < count && Enabled[static_cast<std::size_t>(p)]) return p;
  }
  return -1;
}

void TRVOfficeRadioGroup::Paint(TCanvas& Canvas) {
  const int w = GetWidth(), h = GetHeight();
  Canvas.Brush().SetColor(clBtnFace);
  Canvas.FillRect(TRect(0, 0, w, h));
  const bool rtl = DlgControlRightToLeft(this);
  // The group box: an etched frame from half the caption's height, the caption over it.
  const int th = Canvas.TextHeight(u"Wg");
  TRect frame(0, th / 2, w, h);
  DrawEdge(Canvas.GetHandle(), &frame, EDGE_ETCHED, BF_RECT);
  if (!FCaption.empty()) {
    const int tw = Canvas.TextWidth(FCaption);
    const int x = rtl ? w - 8 - tw : 8;
    Canvas.Brush().SetColor(clBtnFace);
    // Clears the frame line behind the title, with two pixels to spare on each side.
    Canvas.FillRect(TRect(x - 2, 0, x + tw + 2, th));
    SetBkMode(Canvas.GetHandle(), TRANSPARENT);
    Canvas.Font().SetColor(GetEnabled() ? clBtnText : clGrayText);
    Canvas.TextOut(x, 0, FCaption);
  }
  const std::vector<TRect> rects = ButtonRects();
  for (int i = 0; i < static_cast<int>(rects.size()); ++i) {
    const TOfficeGroupItem& item = FItems.Items(i);
    const bool enabled = GetEnabled() && item.Enabled;
    const TRect r = rects[static_cast<std::size_t>(i)];
    TRect image = r;
    // The strip is cut off the tile here and the rest is the picture area; the text below uses the
    // same height.
    const int ta = TextArea(r.Width());
    if (TextPosition == orbtpBottom)
      image.Bottom -= ta;
    else
      image.Top += ta;
    if (Square) {
      const int iw = image.Right - image.Left, ih = image.Bottom - image.Top;
      // Centres the largest square: an area 100 by 60 moves in by 20 on the left and becomes 60
      // wide.
      if (iw > ih) {
        image.Left += (iw - ih) / 2;
        image.Right = image.Left + ih;
      } else {
        image.Top += (ih - iw) / 2;
        image.Bottom = image.Top + iw;
      }
    }
    Canvas.Brush().SetColor(enabled ? item.FillColor : clBtnFace);
    Canvas.FillRect(image);
    // The handler paints after the fill and before the edge and the selection, which therefore lie
    // on top of its preview.
    bool doDefault = true;
    if (OnCustomDraw) {
      const int d = SelWidth + 4;
      OnCustomDraw(this, i, Canvas, TRect(image.Left + d, image.Top + d, image.Right - d, image.Bottom - d), doDefault);
    }
    if (doDefault && Images && item.ImageIndex >= 0 && item.ImageIndex < Images->Count())
      Images->Draw(Canvas, (image.Left + image.Right - Images->GetWidth()) / 2,
                   (image.Top + image.Bottom - Images->GetHeight()) / 2, item.ImageIndex, enabled);
    TRect edge = image;
    DrawEdge(Canvas.GetHandle(), &edge, EDGE_SUNKEN, BF_RECT);
    TRect sel = LargeSelection ? image : TRect(image.Left + 4, image.Top + 4, image.Right - 4, image.Bottom - 4);
    // The focus rectangle takes the place just outside the small selection frame, which moves in
    // by one pixel to make room.
    if (!LargeSelection && Focused() && i == FItemIndex) {
      Canvas.Brush().SetColor(item.FillColor);
      Canvas.Font().SetColor(clBlack);
      Canvas.DrawFocusRect(TRect(image.Left + 3, image.Top + 3, image.Right - 3, image.Bottom - 3));
      sel = TRect(sel.Left + 1, sel.Top + 1, sel.Right - 1, sel.Bottom - 1);
    }
    // The frame's thickness comes from SelWidth nested one-pixel frames.
    if (i == FItemIndex)
      for (int k = 0; k < SelWidth; ++k) {
        Canvas.Brush().SetColor(SelColor);
        Canvas.FrameRect(TRect(sel.Left + k, sel.Top + k, sel.Right - k, sel.Bottom - k));
      }
    if (ta > 0) {
      TRect text = TextPosition == orbtpBottom ? TRect(r.Left, r.Bottom - ta + CaptionGap, r.Right, r.Bottom)
                                               : TRect(r.Left, r.Top, r.Right, r.Top + ta - CaptionGap);
      SetBkMode(Canvas.GetHandle(), TRANSPARENT);
      // Without DT_NOPREFIX, DrawTextW reads "&" as the accelerator mark, which matches how
      // ShownCaption measures the text.
      const UINT flags = DT_CENTER | DT_WORDBREAK | (rtl ? DT_RTLREADING : 0);
      if (enabled) {
        Canvas.Font().SetColor(clBtnText);
        DrawTextW(Canvas.GetHandle(), item.Caption.c_str(), static_cast<int>(item.Caption.size()), &text, flags);
      } else {
        // Embossed: highlight shifted by one pixel, shadow in place.
        TRect shifted(text.Left + 1, text.Top + 1, text.Right + 1, text.Bottom + 1);
        Canvas.Font().SetColor(clBtnHighlight);
        DrawTextW(Canvas.GetHandle(), item.Caption.c_str(), static_cast<int>(item.Caption.size()), &shifted, flags);
        Canvas.Font().SetColor(clBtnShadow);
        DrawTextW(Canvas.GetHandle(), item.Caption.c_str(), static_cast<int>(item.Caption.size()), &text, flags);
      }
    }
  }
}

void TRVOfficeRadioGroup::MouseUp(TMouseButton Button, TShiftState, int X, int Y) {
  if (Button != mbLeft) return;
  // The tile under the release point counts, wherever the button went down.
  const int i = ButtonAt(X, Y);
  if (i >= 0 && FItems.Items(i).Enabled) SetItemIndex(i);
}

bool TRVOfficeRadioGroup::KeyDown(WORD& Key, TShiftState) {
  if (Key != VK_UP && Key != VK_DOWN && Key != VK_LEFT && Key != VK_RIGHT) return false;
  std::vector<bool> enabled;
  // One entry for each item, not for each grid position. A disabled group makes them all false, so
  // no move is found.
  for (int i = 0; i < FItems.Count(); ++i) enabled.push_back(GetEnabled() && FItems.Items(i).Enabled);
  const int next = GetNextButtonIndex(FItemIndex, Key, FColumns, Rows(), enabled);
  if (next >= 0) SetItemIndex(next);
  // An arrow key answers true even when no tile can be chosen.
  return true;
}

UnicodeString TRVOfficeRadioGroup::HintAt(int X, int Y) {
  const int i = ButtonAt(X, Y);
  return i >= 0 ? FItems.Items(i).Hint : UnicodeString();
}

// ---- widths of a row of picture buttons -----------------------------------------------------------------

std::vector<int> ArrangeOfficeRadioWidths(const std::vector<int>& Optimal, int W) {
  const int n = static_cast<int>(Optimal.size());
  std::vector<int> widths(static_cast<std::size_t>(n), 0);
  if (n == 0) return widths;
  const int M = *std::max_element(Optimal.begin(), Optimal.end());
  const long long S = std::accumulate(Optimal.begin(), Optimal.end(), 0LL);
  const auto equal = [&] {
    // Dividing what is left by the buttons still to come spends W to the last pixel: 10 among
    // three gives 3, 3, 4.
    int rest = W;
    for (int i = 0; i < n; ++i) {
      widths[static_cast<std::size_t>(i)] = rest / (n - i);
      rest -= widths[static_cast<std::size_t>(i)];
    }
  };
  // Multiplied as long long, since the product could overflow an int.
  if (static_cast<long long>(M) * n <= W) {
    equal();
  } else if (W >= S) {
    equal();
    std::vector<bool> widened(static_cast<std::size_t>(n), false);
    // Taking width from the others can push an earlier button below its optimum, so the passes
    // repeat until one changes nothing. A button is widened at most once, which ends the loop.
    for (bool changed = true; changed;) {
      changed = false;
      for (int i = 0; i < n; ++i) {
        const std::size_t si = static_cast<std::size_t>(i);
        int e = Optimal[si] - widths[si];
        if (widened[si] || e < 1) continue;
        widths[si] = Optimal[si];
        widened[si] = true;
        changed = true;
        int k = static_cast<int>(std::count(widened.begin(), widened.end(), false));
        // Spreads the gain over the buttons not yet widened, so the sum stays W. Optimal 60, 20,
        // 10 in W = 100 starts as 33, 33, 34; the first gains 27, the others lose 13 and 14, and
        // the result is 60, 20, 20.
        for (int j = 0; j < n && k > 0; ++j) {
          if (widened[static_cast<std::size_t>(j)]) continue;
          const int loss = e / k;
          widths[static_cast<std::size_t>(j)] -= loss;
          e -= loss;
          --k;
        }
      }
    }
  } else {
    long long rest = W, srest = S;
    for (int i = 0; i < n; ++i) {
      const std::size_t si = static_cast<std::size_t>(i);
      // Scaling by what remains carries the rounding along: three optimal widths of 3 in W = 7
      // give 2, 2, 3, which add up to 7. Once srest is 0, only buttons of optimal width 0 are
      // left.
      widths[si] = srest > 0 ? static_cast<int>(rest * Optimal[si] / srest) : 0;
      rest -= widths[si];
      srest -= Optimal[si];
    }
  }
  return widths;
}
