/*
 * Lays out, paints and drives a strip of tabs that runs across or down, with close buttons, scroll
 * buttons, dragging and optional skins. UpdateLayout gives the visible tabs unscrolled bounds in
 * BoundsRect, and GetTabRect adds FScrollOffs to them, so painting and hit testing share one
 * geometry. Mouse, key and timer handlers record what is hot, pressed or dragged as flags and tab
 * indexes, then ask for a repaint; DrawStrip turns that state into pixels. Rectangles hold good
 * after UpdateLayout has run, which is why DrawStrip calls it before anything is drawn, except
 * during a drag.
 */
#include "ui/companions/SRVTabSet.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/foundation/RVFuncs.h"
#include "pagelayout/SclRView.h"

namespace {

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int RoundEven(double v) { return static_cast<int>(std::nearbyint(v)); }

// Cuts spaces and tabs, no other white space. The second loop stops at b, so a text of blanks
// gives an empty string and e - b cannot go below zero.
UnicodeString Trimmed(const UnicodeString& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && (s[b] == u' ' || s[b] == u'\t')) ++b;
  while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t')) --e;
  return s.substr(b, e - b);
}

}  // namespace

// ---- items and settings ------------------------------------------------------------------------------

TSRVTabItem::TSRVTabItem(TCollection* Collection) : TCollectionItem(Collection) {
  // The number is the collection's count at this moment, or 1 without a collection. It is no
  // unique key: once a tab has been deleted, a later one can get a text that is already in use.
  FText = u"TabItem" + Utf8ToUnicode(std::to_string(Collection ? Collection->Count() : 1));
}

// Writes the fields directly, so there is one repaint at the end instead of one per field.
// BoundsRect is not copied; a copy has no usable place until UpdateLayout has run, as DragTo does
// after its Assign.
void TSRVTabItem::Assign(TPersistent* Source) {
  auto* src = dynamic_cast<TSRVTabItem*>(Source);
  if (!src) {
    TCollectionItem::Assign(Source);
    return;
  }
  FImageIndex = src->FImageIndex;
  FSkinSchemeIndex = src->FSkinSchemeIndex;
  FSkinFontIndex = src->FSkinFontIndex;
  FText = src->FText;
  FEnabled = src->FEnabled;
  FVisible = src->FVisible;
  FTag = src->FTag;
  RepaintStrip();
}

void TSRVTabItem::RepaintStrip() {
  auto* c = dynamic_cast<TSRVTabCollection*>(GetCollection());
  if (c && c->Strip()) c->Strip()->Invalidate();
}

// The factory handed to the base makes each new item a TSRVTabItem; the static_cast in DragTo on
// the result of Insert relies on it.
TSRVTabCollection::TSRVTabCollection(TSRVTabSet* Owner) : TCollection(&NewCollectionItem<TSRVTabItem>), FOwner(Owner) {}

TPersistent* TSRVTabCollection::GetOwner() const { return FOwner; }

// The changed item does not matter: a new width moves every tab behind it, so the whole strip is
// laid out again.
void TSRVTabCollection::Update(TCollectionItem*) {
  if (!FOwner) return;
  FOwner->UpdateLayout();
  FOwner->Invalidate();
}

// Hidden tabs are included, so positions in the result match tab indexes.
std::vector<UnicodeString> TSRVTabCollection::Texts() const {
  std::vector<UnicodeString> r;
  for (int i = 0; i < Count(); ++i) r.push_back(GetTab(i)->GetText());
  return r;
}

void TSRVMargins::Assign(TPersistent* Source) {
  if (auto* m = dynamic_cast<TSRVMargins*>(Source)) {
    SetMargins(m->Left, m->Top, m->Right, m->Bottom);
    return;
  }
  TPersistent::Assign(Source);
}

// Asks for a repaint but not for a layout. That is enough because DrawStrip lays out first, and
// automatic tab lengths pick up the new margins there.
void TSRVMargins::SetMargins(int ALeft, int ATop, int ARight, int ABottom) {
  Left = ALeft;
  Top = ATop;
  Right = ARight;
  Bottom = ABottom;
  if (FOwner) FOwner->Invalidate();
}

// The fields are set without notice and Changed is called once at the end, so the strip is not
// repainted with half of the new settings.
void TSRVCloseButton::Assign(TPersistent* Source) {
  auto* c = dynamic_cast<TSRVCloseButton*>(Source);
  if (!c) {
    TPersistent::Assign(Source);
    return;
  }
  HorizontalAlign = c->HorizontalAlign;
  VerticalAlign = c->VerticalAlign;
  Visible = c->Visible;
  IndentX = c->IndentX;
  IndentY = c->IndentY;
  Width = c->Width;
  Height = c->Height;
  Visibility = c->Visibility;
  AllowCloseLastTab = c->AllowCloseLastTab;
  Changed();
}

// The button's size is part of an automatic tab length; the repaint brings the new layout with it.
void TSRVCloseButton::Changed() {
  if (FOwner) FOwner->Invalidate();
}

// The four getters give sizes in the strip's units. Without an owner the plain setting is
// answered.
int TSRVCloseButton::GetActualWidth() const { return FOwner ? FOwner->Scaled(Width) : Width; }
int TSRVCloseButton::GetActualHeight() const { return FOwner ? FOwner->Scaled(Height) : Height; }
int TSRVCloseButton::GetActualIndentX() const { return FOwner ? FOwner->Scaled(IndentX) : IndentX; }
int TSRVCloseButton::GetActualIndentY() const { return FOwner ? FOwner->Scaled(IndentY) : IndentY; }

// ---- the strip ---------------------------------------------------------------------------------------

TSRVTabSet::TSRVTabSet(TComponent* AOwner)
    : TCustomControl(AOwner),
      FTabs(std::make_unique<TSRVTabCollection>(this)),
      FMargins(std::make_unique<TSRVMargins>(this)),
      FCloseButton(std::make_unique<TSRVCloseButton>(this)) {
  // The strip paints its whole area itself; this goes together with WM_ERASEBKGND being answered
  // in Dispatch.
  TControlStyle cs = GetControlStyle();
  cs.Include(csOpaque);
  SetControlStyle(cs);
  SetBounds(GetLeft(), GetTop(), 100, 50);
  SetTabStop(true);
}

TSRVTabSet::~TSRVTabSet() {
  // Done while the strip is still whole: items that go away later must not ask a half destroyed
  // strip for a layout or a repaint.
  FTabs->Detach();
  if (HandleAllocated()) {
    SRVStopTimer(this, MouseTimer);
    SRVStopTimer(this, KeyTimer);
  }
  // The pointer is dropped, not deleted: the manager is borrowed and can outlive the strip.
  FSkinManager = nullptr;
  FImageList = nullptr;
}

// A manager must be reported here before it dies, or the next paint would use a dangling pointer.
// A manager other than the current one is ignored.
void TSRVTabSet::SkinManagerGone(TSRVSkinManager* Manager) {
  if (FSkinManager == Manager) SetSkinManager(nullptr);
}

int TSRVTabSet::Scaled(int Value) const { return Value; /* the program's units are 96 per inch */ }

// The strip keeps its own collection object and takes the content over through Assign, so the
// caller goes on owning Value. SetMargins and SetCloseButton work in the same way, and null is
// ignored in all three.
void TSRVTabSet::SetTabs(TSRVTabCollection* Value) {
  if (!Value) return;
  FTabs->Assign(Value);
  Invalidate();
}

void TSRVTabSet::SetMargins(TSRVMargins* Value) {
  if (!Value) return;
  FMargins->Assign(Value);
}

void TSRVTabSet::SetCloseButton(TSRVCloseButton* Value) {
  if (!Value) return;
  FCloseButton->Assign(Value);
}

// Values outside 0 to 9999 are ignored and the old one stays; the maximum and the tab height start
// at 1 instead. Minimum and maximum are not checked against each other here, see the end of
// TabLength.
void TSRVTabSet::SetMinTabSize(int Value) {
  if (Value < 0 || Value > 9999) return;
  SetLayoutField(FMinTabSize, Value);
}

void TSRVTabSet::SetMaxTabSize(int Value) {
  if (Value < 1 || Value > 9999) return;
  SetLayoutField(FMaxTabSize, Value);
}

void TSRVTabSet::SetTabHeight(int Value) {
  if (Value < 1 || Value > 9999) return;
  SetLayoutField(FTabHeight, Value);
}

void TSRVTabSet::SetAutoTabWidth(bool Value) {
  if (Value == FAutoTabWidth) return;
  // The offset is in pixels of the old tab widths and means nothing for the new ones.
  FScrollOffs = 0;
  SetLayoutField(FAutoTabWidth, Value);
}

void TSRVTabSet::SetIndent(int Value) {
  if (Value < 0) return;
  SetLayoutField(FIndent, Value);
}

void TSRVTabSet::SetSkinManager(TSRVSkinManager* Value) {
  if (Value == FSkinManager) return;
  FSkinManager = Value;
  Invalidate();
}

void TSRVTabSet::SetSkinSchemeIndex(int Value) {
  if (Value == FSkinSchemeIndex) return;
  FSkinSchemeIndex = Value;
  Invalidate();
}

// Setting true again builds a fresh buffer. The size is held to at least 1 by 1 for a strip
// without extent, and DrawStrip adapts it when the strip changes size later.
void TSRVTabSet::SetDoubleBuffered(bool Value) {
  FDoubleBuffered = Value;
  if (Value) {
    Buffer = std::make_unique<TBitmap>();
    Buffer->SetPixelFormat(pf24bit);
    Buffer->SetSize(std::max(GetWidth(), 1), std::max(GetHeight(), 1));
  } else {
    Buffer.reset();
  }
  Invalidate();
}

// Updates can be nested: with LockUpdate at 2 the first call leaves 1 and paints nothing, the
// second reaches 0 and repaints. A surplus call at 0 has no effect, so the counter cannot go
// negative and block DrawStrip.
void TSRVTabSet::EndUpdate() {
  if (LockUpdate > 0 && --LockUpdate == 0) Invalidate();
}

// Tells the strip where and how large its page shows it. MouseMove uses the screen offsets and
// scales to turn captured mouse positions into the strip's own units, and MouseDown captures the
// mouse only when Rotation is rvrotNone.
void TSRVTabSet::SetPageHosting(const TSRVPageHosting& h) {
  Printing = h.Printing;
  ParentSRV = true;
  ScreenOffX = h.ScreenOffX;
  ScreenOffY = h.ScreenOffY;
  CanvasOffX = h.CanvasOffX;
  CanvasOffY = h.CanvasOffY;
  ScaleX = h.ScaleX;
  ScaleY = h.ScaleY;
  Rotation = h.Rotation;
}

void TSRVTabSet::Resize() {
  TCustomControl::Resize();
  // The scroll buttons may sit at the far end and fixed tab widths share the strip's length, so
  // both depend on the new size.
  UpdateLayout();
}

// ---- geometry ----------------------------------------------------------------------------------------

TRect TSRVTabSet::MoveAlong(const TRect& R, int D) const {
  // Shifts along the strip's run and leaves the cross direction and the size alone: D = 10 moves a
  // horizontal tab right and a vertical one down.
  return Horizontal() ? TRect(R.Left + D, R.Top, R.Right + D, R.Bottom)
                      : TRect(R.Left, R.Top + D, R.Right, R.Bottom + D);
}

bool TSRVTabSet::CloseButtonsShown() const { return FCloseButton->Visible; }

// Starts from the strip's font and lets a skin font replace it. A state font is used only if the
// skin font has one, tried in the order down, selected, hot: a pressed, selected tab without a
// down font still gets the focused one. Measuring uses the normal font, so tabs do not change
// width when the mouse passes over them. TabIndex must be valid.
void TSRVTabSet::CaptionFont(TFont& Out, int TabIndex, bool Hot, bool Down, bool Selected, bool ForMeasure) {
  Out.Assign(Font());
  TSRVTabItem* item = FTabs->GetTab(TabIndex);
  if (FSkinManager) {
    TSRVTabSetSkinScheme* scheme = FSkinManager->GetTab(item->GetSkinSchemeIndex(), Horizontal(), FSkinSchemeIndex);
    // The tab's own font index goes first and the scheme's second, -1 when there is no scheme. A
    // null answer keeps the strip's font.
    TSRVSkinFont* sf =
        FSkinManager->GetFont(item->GetSkinFontIndex(), scheme ? scheme->GetIndex(TSRVTabSetSkinScheme::FntTab) : -1);
    if (sf) {
      Out.Assign(*sf->GetFont(srvesNormal));
      if (!ForMeasure) {
        if (Down && sf->IsDown())
          Out.Assign(*sf->GetFont(srvesDown));
        else if (Selected && sf->IsFocused())
          Out.Assign(*sf->GetFont(srvesFocused));
        else if (Hot && sf->IsHot())
          Out.Assign(*sf->GetFont(srvesHot));
      }
    }
  }
  // Font orientation counts tenths of a degree: 900 turns vertical captions to run upwards, and
  // mirroring adds half a turn, which makes 2700 for them.
  int orientation = Horizontal() ? 0 : 900;
  if (FMirrorText && !ForMeasure) orientation += 1800;
  Out.SetOrientation(orientation % 3600);
}

int TSRVTabSet::CaptionExtent(TCanvas* C, const UnicodeString& Text) { return C->TextWidth(Text); }

// Gives a tab's length along the strip, or -1 for a bad index. Automatic lengths add up caption,
// indent, margins, close button and image: caption 40, indent 10, margins 5 and 5, button 16 with
// indent 3 give 79 before the limits apply. Fixed lengths share the strip.
int TSRVTabSet::TabLength(int TabIndex) {
  if (TabIndex < 0 || TabIndex >= FTabs->Count()) return -1;
  TSRVTabItem* item = FTabs->GetTab(TabIndex);
  int a;
  if (FAutoTabWidth) {
    if (!FMeasure) {
      // One tiny bitmap, made on first use and kept, supplies a canvas to measure with, so lengths
      // can be found outside of painting.
      FMeasure = std::make_unique<TBitmap>();
      FMeasure->SetSize(1, 1);
    }
    TCanvas* c = FMeasure->GetCanvas();
    TFont f;
    CaptionFont(f, TabIndex, /*Hot=*/false, /*Down=*/false, /*Selected=*/false, /*ForMeasure=*/true);
    c->SetFont(f);
    a = CaptionExtent(c, item->GetText()) + Scaled(FIndent);
    if (Horizontal()) {
      a += Scaled(FMargins->Left) + Scaled(FMargins->Right);
      // A centred close button lies over the caption and gets no room of its own; GetTabTextRect
      // likewise leaves the caption's room uncut for it.
      if (CloseButtonsShown() && FCloseButton->HorizontalAlign != srvthaCenter)
        a += FCloseButton->GetActualWidth() + FCloseButton->GetActualIndentX();
      if (FImageList && item->GetImageIndex() >= 0) a += FImageList->GetWidth();
    } else {
      a += Scaled(FMargins->Top) + Scaled(FMargins->Bottom);
      if (CloseButtonsShown() && FCloseButton->VerticalAlign != srvtvaCenter)
        a += FCloseButton->GetActualHeight() + FCloseButton->GetActualIndentY();
      if (FImageList && item->GetImageIndex() >= 0) a += FImageList->GetHeight();
    }
  } else {
    const int count = FTabs->Count();
    // RScroller must be settled before this is read: UpdateLayout empties it when the buttons are
    // not needed, and the tabs then share the full length. 300 pixels, 3 tabs and a spacing of 2
    // give (300 - 4) / 3 = 98; the remainder stays free at the end.
    const int len = Horizontal() ? GetWidth() - RScroller.Width() : GetHeight() - RScroller.Height();
    a = (len - Scaled(FSpacings) * std::max(count - 1, 0)) / std::max(count, 1);
  }
  // The maximum is applied last, so it wins over a larger minimum: minimum 80 and maximum 50 give
  // 50.
  return std::min(std::max(a, Scaled(FMinTabSize)), Scaled(FMaxTabSize));
}

// Works in a fixed order: reserve the place for the two scroll buttons, drop it again if fixed
// widths fit without it, line up the visible tabs from 0, then decide whether the buttons show.
// TabLength reads RScroller, so the reservation has to be final before the loop. The scroll offset
// is left out of the bounds.
void TSRVTabSet::UpdateLayout() {
  const int sbw = Scaled(FScrollButtonWidth);
  const int L = Horizontal() ? GetWidth() : GetHeight();
  if (Horizontal())
    RScroller = FScrollerPosition == srvpsBegin ? TRect(0, 0, 2 * sbw, GetHeight())
                                                : TRect(GetWidth() - 2 * sbw, 0, GetWidth(), GetHeight());
  else
    RScroller = FScrollerPosition == srvpsBegin ? TRect(0, 0, GetWidth(), 2 * sbw)
                                                : TRect(0, GetHeight() - 2 * sbw, GetWidth(), GetHeight());
  // Estimates a tab's width as if there were no buttons. With L = 300, four visible tabs and a
  // minimum of 50 each gets 75, 4 * 75 fits, and the reservation is dropped. A minimum of 100
  // needs 400, so it stays.
  if (!FAutoTabWidth) {
    int n = 0;
    for (int i = 0; i < FTabs->Count(); ++i) n += FTabs->GetTab(i)->GetVisible() ? 1 : 0;
    n = std::max(n, 1);
    int c = std::min(L / n, Scaled(FMaxTabSize));
    c = std::max(c, Scaled(FMinTabSize));
    if (!(L < c * n)) RScroller = TRect();
  }
  int p = 0;
  for (int i = 0; i < FTabs->Count(); ++i) {
    TSRVTabItem* item = FTabs->GetTab(i);
    // A hidden tab keeps its old bounds, so GetVisible has to be asked before BoundsRect is used.
    if (!item->GetVisible()) continue;
    const int s = TabLength(i);
    item->BoundsRect = Horizontal() ? TRect(p, 0, p + s, Scaled(FTabHeight)) : TRect(0, p, Scaled(FTabHeight), p + s);
    // The spacing is added behind the last tab too: three tabs of 50 with spacing 2 start at 0, 52
    // and 104, and p ends at 156. Negative spacing makes neighbours overlap.
    p += s + Scaled(FSpacings);
  }
  // Shown when the tabs reach the end, unless the first estimate found no need for the buttons
  // (their rectangle is empty then: tabs that exactly fill the strip keep all of it).
  IsScrollShow = p >= L && !RScroller.IsEmpty();
}

// The part of the strip left to the tabs: all of it, or what the scroll buttons leave at the other
// end.
TRect TSRVTabSet::GetTabsRect() const {
  TRect r(0, 0, GetWidth(), GetHeight());
  if (!IsScrollShow) return r;
  if (Horizontal()) {
    if (FScrollerPosition == srvpsEnd)
      r.Right = RScroller.Left;
    else
      r.Left = RScroller.Right;
  } else {
    if (FScrollerPosition == srvpsEnd)
      r.Bottom = RScroller.Top;
    else
      r.Top = RScroller.Bottom;
  }
  return r;
}

// Turns the stored bounds into the place on the strip. FScrollOffs goes negative as the strip
// scrolls towards its end: a tab stored at 120 shows at 20 with an offset of -100. Bad indexes and
// hidden tabs give a rectangle without extent outside the strip.
TRect TSRVTabSet::GetTabRect(int TabIndex) const {
  if (TabIndex < 0 || TabIndex >= FTabs->Count() || !FTabs->GetTab(TabIndex)->GetVisible())
    return TRect(-1, -1, -1, -1);
  return MoveAlong(FTabs->GetTab(TabIndex)->BoundsRect, FScrollOffs);
}

// Fully visible means inside the tab area on all four sides, so a tab higher than a horizontal
// strip does not count. Partly visible needs a real overlap: a tab from 100 to 150 only touches an
// area that ends at 100 and is not visible.
bool TSRVTabSet::IsTabVisible(int TabIndex, bool IsFullVisible) const {
  if (TabIndex < 0 || TabIndex >= FTabs->Count() || !FTabs->GetTab(TabIndex)->GetVisible()) return false;
  const TRect t = GetTabRect(TabIndex), a = GetTabsRect();
  if (IsFullVisible) return t.Left >= a.Left && t.Top >= a.Top && t.Right <= a.Right && t.Bottom <= a.Bottom;
  return t.Left < a.Right && a.Left < t.Right && t.Top < a.Bottom && a.Top < t.Bottom;
}

// Where tabs overlap, the lowest index is answered. Scroll buttons are not considered, so
// MouseDown and UpdateHot test RScroller first.
int TSRVTabSet::GetTabIndexAtPos(int X, int Y) const {
  for (int i = 0; i < FTabs->Count(); ++i)
    if (FTabs->GetTab(i)->GetVisible() && SRVPtInRect(GetTabRect(i), X, Y)) return i;
  return -1;
}

// Answers -1 when no tab shows. Callers step one further with FirstTabIndex() - 1 or
// LastTabIndex() + 1 and leave it to ScrollToTab to bring the result back into range.
int TSRVTabSet::FirstTabIndex() const {
  for (int i = 0; i < FTabs->Count(); ++i)
    if (IsTabVisible(i, /*IsFullVisible=*/false)) return i;
  return -1;
}

int TSRVTabSet::LastTabIndex() const {
  for (int i = FTabs->Count() - 1; i >= 0; --i)
    if (IsTabVisible(i, /*IsFullVisible=*/false)) return i;
  return -1;
}

// Moves the strip just far enough to show the tab whole. Indexes out of range are clamped, so
// stepping beyond either end lands on the first or last tab. A hidden or fully visible tab leaves
// the offset as it is.
void TSRVTabSet::ScrollToTab(int TabIndex) {
  if (FTabs->Count() == 0) return;
  TabIndex = std::clamp(TabIndex, 0, FTabs->Count() - 1);
  TSRVTabItem* item = FTabs->GetTab(TabIndex);
  if (item->GetVisible() && !IsTabVisible(TabIndex, /*IsFullVisible=*/true)) {
    const TRect a = GetTabsRect(), t = item->BoundsRect;
    if (Along(t) + FScrollOffs < 0)
      FScrollOffs = Along(a) - Along(t);
    else
      FScrollOffs = std::max(Along(a) - Along(t), AlongEnd(a) - AlongEnd(t));
  }
  Invalidate();
}

// Places the button by its alignment, then makes it fit along the strip. Indents count inwards
// from an edge but shift a centred button right or down: in a tab from 0 to 100 a button of 16
// with indent 4 begins at 4, 46 or 80. Painting and hit testing both use this rectangle, and an
// empty one means there is no button.
TRect TSRVTabSet::GetCloseAtTabIndex(int TabIndex) const {
  if (TabIndex < 0 || TabIndex >= FTabs->Count()) return TRect();
  const TRect T = GetTabRect(TabIndex);
  const int W = FCloseButton->GetActualWidth(), H = FCloseButton->GetActualHeight();
  const int IX = FCloseButton->GetActualIndentX(), IY = FCloseButton->GetActualIndentY();
  int x = 0, y = 0;
  switch (FCloseButton->HorizontalAlign) {
    case srvthaLeft: x = T.Left + IX; break;
    case srvthaCenter: x = (T.Left + T.Right - W) / 2 + IX; break;
    case srvthaRight: x = T.Right - IX - W; break;
  }
  switch (FCloseButton->VerticalAlign) {
    case srvtvaTop: y = T.Top + IY; break;
    case srvtvaCenter: y = (T.Top + T.Bottom - H) / 2 + IY; break;
    case srvtvaBottom: y = T.Bottom - IY - H; break;
  }
  // With negative spacing the next tab covers this one's end, so that stretch is not usable:
  // spacing -10 leaves 0 to 90 of a tab from 0 to 100.
  const int g = FSpacings < 0 ? Scaled(FSpacings) : 0;
  if (Horizontal()) {
    // A button that sticks out of the usable stretch but is shorter than it moves to its middle.
    // In the case above a right-aligned button of 16 without indent would span 84 to 100, so it
    // goes to (0 + 100 - 10 - 16) / 2 = 37.
    if ((x < T.Left || x + W > T.Right + g) && W < T.Width() + g) {
      x = (T.Left + T.Right + g - W) / 2;
      return TRect(x, y, x + W, y + H);
    }
    if (W >= T.Width() + g) return TRect();
  } else {
    if ((y < T.Top || y + H > T.Bottom + g) && H < T.Height() + g) {
      y = (T.Top + T.Bottom + g - H) / 2;
      return TRect(x, y, x + W, y + H);
    }
    if (H >= T.Height() + g) return TRect();
  }
  return SRVIntersect(T, TRect(x, y, x + W, y + H));
}

// Cuts away from the tab all that the caption must not cover: margins, scroll buttons, close
// button, indent, image. A tab from 0 to 100 with margins of 5, a right-hand button starting at
// 75, indent 4 and a left-hand image of 16 leaves 25 to 75. DrawTab finds the image's place by
// counting back from this result, so the two must change together.
TRect TSRVTabSet::GetTabTextRect(int TabIndex) {
  if (TabIndex < 0 || TabIndex >= FTabs->Count() || !IsTabVisible(TabIndex, /*IsFullVisible=*/false)) return TRect();
  TRect r = GetTabRect(TabIndex);
  r = TRect(r.Left + Scaled(FMargins->Left), r.Top + Scaled(FMargins->Top), r.Right - Scaled(FMargins->Right),
            r.Bottom - Scaled(FMargins->Bottom));
  if (IsScrollShow) {
    if (Horizontal()) {
      if (FScrollerPosition == srvpsBegin)
        r.Left = std::max<LONG>(r.Left, RScroller.Right);
      else
        r.Right = std::min<LONG>(r.Right, RScroller.Left);
    } else {
      if (FScrollerPosition == srvpsBegin)
        r.Top = std::max<LONG>(r.Top, RScroller.Bottom);
      else
        r.Bottom = std::min<LONG>(r.Bottom, RScroller.Top);
    }
  }
  if (CloseButtonsShown()) {
    const TRect c = GetCloseAtTabIndex(TabIndex);
    if (!c.IsEmpty()) {
      if (Horizontal()) {
        if (FCloseButton->HorizontalAlign == srvthaLeft) r.Left = std::max(r.Left, c.Right);
        if (FCloseButton->HorizontalAlign == srvthaRight) r.Right = std::min(r.Right, c.Left);
      } else {
        if (FCloseButton->VerticalAlign == srvtvaTop) r.Top = std::max(r.Top, c.Bottom);
        if (FCloseButton->VerticalAlign == srvtvaBottom) r.Bottom = std::min(r.Bottom, c.Top);
      }
    }
  }
  const int ind = Scaled(FIndent);
  const bool hasImage = FImageList && FTabs->GetTab(TabIndex)->GetImageIndex() >= 0;
  if (Horizontal()) {
    if (FTextAlignH == srvthaLeft) r.Left += ind;
    if (FTextAlignH == srvthaRight) r.Right -= ind;
    // The image stands before a caption aligned to the beginning and behind one with another
    // alignment.
    if (hasImage) {
      if (FTextAlignH == srvthaLeft)
        r.Left += FImageList->GetWidth();
      else
        r.Right -= FImageList->GetWidth();
    }
  } else {
    if (FTextAlignV == srvtvaTop) r.Top += ind;
    if (FTextAlignV == srvtvaBottom) r.Bottom -= ind;
    if (hasImage) {
      if (FTextAlignV == srvtvaTop)
        r.Top += FImageList->GetHeight();
      else
        r.Bottom -= FImageList->GetHeight();
    }
  }
  if (r.Right < r.Left || r.Bottom < r.Top) return TRect();
  return r;
}

// ---- painting ----------------------------------------------------------------------------------------

void TSRVTabSet::Paint() { DrawStrip(GetCanvas()); }

// Paints from back to front: background, tabs, scroll buttons, border. Each drawing event gets
// doDefault as true and can clear it to replace the built-in drawing of that part. Nothing is
// painted while LockUpdate is set; the last EndUpdate asks for the missed paint.
void TSRVTabSet::DrawStrip(TCanvas* Target) {
  if (LockUpdate != 0) return;
  // During a drag DragTo has put the moving tab's bounds under the mouse; a layout here would snap
  // the tab back into its row.
  if (!(IsMouseDown && FCanMoveTabs && FMovingTabIndex != -1)) UpdateLayout();
  TCanvas* C = Target;
  // With a buffer all parts are drawn off screen and copied in one go at the end, so the steps in
  // between do not flicker.
  if (FDoubleBuffered && Buffer) {
    if (Buffer->GetWidth() != GetWidth() || Buffer->GetHeight() != GetHeight())
      Buffer->SetSize(std::max(GetWidth(), 1), std::max(GetHeight(), 1));
    C = Buffer->GetCanvas();
  }
  const TRect client(0, 0, GetWidth(), GetHeight());
  const bool enabled = GetEnabled();
  // The background.
  bool doDefault = true;
  if (OnDrawBackground)
    OnDrawBackground(this, C, client, client, MakeSRVDrawStates(/*Hot=*/false, IsMouseDown, /*Focused=*/false, enabled),
                     doDefault);
  TSRVTabSetSkinScheme* scheme =
      FSkinManager ? FSkinManager->GetTab(FSkinSchemeIndex, Horizontal(), FSkinSchemeIndex) : nullptr;
  auto elem = [this](TSRVTabSetSkinScheme* s, int slot) {
    return s ? FSkinManager->GetSkinElement(s->GetIndex(slot), -1) : nullptr;
  };
  using TS = TSRVTabSetSkinScheme;
  if (doDefault) {
    bool centre = false;
    if (scheme)
      centre =
          DrawSkinBand(C, client, Horizontal(), elem(scheme, TS::BackgroundBegin), elem(scheme, TS::BackgroundEnd),
                       elem(scheme, TS::BackgroundCenter), /*Hot=*/false, IsMouseDown, /*FocusShown=*/false, enabled)
              .Middle;
    // The plain colour stands in when the skin drew no middle part; clNone means no fill.
    if (!centre && GetColor() != clNone) {
      C->Brush().SetStyle(bsSolid);
      C->Brush().SetColor(GetColor());
      C->FillRect(client);
    }
  }
  // The tabs, the selected one last so that it lies on top.
  const int first = FirstTabIndex(), last = LastTabIndex();
  if (first >= 0) {
    for (int i = first; i <= last; ++i)
      if (i != FTabIndex && FTabs->GetTab(i)->GetVisible()) DrawTab(C, i, client);
    if (FTabIndex >= 0 && FTabIndex < FTabs->Count() && FTabs->GetTab(FTabIndex)->GetVisible() &&
        IsTabVisible(FTabIndex, /*IsFullVisible=*/false))
      DrawTab(C, FTabIndex, client);
  }
  // Comes after the tabs because a partly visible tab is drawn in full and reaches under the
  // buttons.
  if (IsScrollShow) DrawScrollButtons(C, client);
  // The border.
  doDefault = true;
  if (OnDrawBorder)
    OnDrawBorder(this, C, client, client, MakeSRVDrawStates(/*Hot=*/false, IsMouseDown, /*Focused=*/false, enabled),
                 doDefault);
  if (doDefault && scheme)
    DrawSkinBand(C, client, Horizontal(), elem(scheme, TS::BorderBegin), elem(scheme, TS::BorderEnd),
                 elem(scheme, TS::BorderBackground), /*Hot=*/false, IsMouseDown, /*FocusShown=*/false, enabled);
  if (C != Target) Target->Draw(0, 0, Buffer.get());
}

// Draws a raised box from overlapping layers: the second frame starts one pixel further in, so the
// first colour remains at the left and top and the second at the right and bottom; the fill then
// covers the inside. Swapping the two colours makes the box look sunken.
void TSRVTabSet::DrawFrame(TCanvas* C, const TRect& R, bool Pressed) {
  C->Brush().SetStyle(bsSolid);
  C->Brush().SetColor(Pressed ? clBtnShadow : clBtnHighlight);
  C->FrameRect(R);
  C->Brush().SetColor(Pressed ? clBtnHighlight : clBtnShadow);
  C->FrameRect(TRect(R.Left + 1, R.Top + 1, R.Right, R.Bottom));
  C->Brush().SetColor(Pressed ? clScrollBar : clBtnFace);
  C->FillRect(TRect(R.Left + 1, R.Top + 1, R.Right - 1, R.Bottom - 1));
}

// Draws one tab: event, skin or plain box, caption, image, close button. A handler that clears
// doDefault takes over all of these, the close button included.
void TSRVTabSet::DrawTab(TCanvas* C, int TabIndex, const TRect& PaintRect) {
  TSRVTabItem* item = FTabs->GetTab(TabIndex);
  const TRect R = GetTabRect(TabIndex);
  const bool held = IsMouseDown;
  // While the mouse button is held no tab looks hot, so the pressed one stands out alone.
  const bool hot = !held && IsTabMouseHot == TabIndex;
  const bool selected = TabIndex == FTabIndex, pressed = IsTabMouseDown == TabIndex;
  const bool down = selected || pressed;
  const bool enabled = GetEnabled() && item->GetEnabled();
  bool doDefault = true;
  if (OnDrawTab)
    OnDrawTab(this, C, R, PaintRect, TabIndex, MakeSRVDrawStates(hot, down, /*Focused=*/false, enabled), doDefault);
  if (!doDefault) return;
  TSRVTabSetSkinScheme* scheme =
      FSkinManager ? FSkinManager->GetTab(item->GetSkinSchemeIndex(), Horizontal(), FSkinSchemeIndex) : nullptr;
  bool drew = false;
  if (scheme) {
    using TS = TSRVTabSetSkinScheme;
    auto elem = [&](int slot) { return FSkinManager->GetSkinElement(scheme->GetIndex(slot), -1); };
    drew = DrawSkinBand(C, R, Horizontal(), elem(TS::TabBegin), elem(TS::TabEnd), elem(TS::TabBackground), hot, down,
                        /*FocusShown=*/false, enabled)
               .Any();
  }
  // Plain look, for a strip without a skin or a skin that drew no part of the tab.
  if (!drew) {
    const TColor fill = pressed ? clScrollBar : selected ? clBtnHighlight : hot ? clScrollBar : clBtnFace;
    C->Brush().SetStyle(bsSolid);
    C->Brush().SetColor(fill);
    C->FillRect(R);
    C->Pen().SetColor(clBtnShadow);
    if (selected && !pressed) {
      C->Brush().SetStyle(bsClear);
      C->Rectangle(R.Left + 3, R.Top + 2, R.Right - 3, R.Bottom - 2);
      C->Brush().SetStyle(bsSolid);
    } else {
      // The line at a tab's beginning separates it from the one before, so the first tab has none.
      // The last tab adds a closing line, moved by half the spacing.
      if (TabIndex != 0) {
        if (Horizontal()) {
          C->MoveTo(R.Left, R.Top);
          C->LineTo(R.Left, R.Bottom);
        } else {
          C->MoveTo(R.Left, R.Top);
          C->LineTo(R.Right, R.Top);
        }
      }
      if (TabIndex == FTabs->Count() - 1) {
        if (Horizontal()) {
          const int x = R.Right - 1 + Scaled(FSpacings) / 2;
          C->MoveTo(x, R.Top);
          C->LineTo(x, R.Bottom);
        } else {
          const int y = R.Bottom - 1 + Scaled(FSpacings) / 2;
          C->MoveTo(R.Left, y);
          C->LineTo(R.Right, y);
        }
      }
    }
  }
  // The caption, shortened with "..." until it fits.
  TFont f;
  // Takes pressed and selected apart, while the skin band got both as down; a selected tab that is
  // not pressed can so use the focused font.
  CaptionFont(f, TabIndex, hot, pressed, selected, /*ForMeasure=*/false);
  C->SetFont(f);
  const TRect tr = GetTabTextRect(TabIndex);
  UnicodeString text = item->GetText();
  // Captions run along the strip, so the room is the width in a horizontal strip and the height in
  // a vertical one.
  const int room = (Horizontal() && !tr.IsEmpty()) ? tr.Width() : tr.Height();
  if (C->TextWidth(text) > room) {
    UnicodeString prefix = text;
    // Each pass takes one more character off the end: "Settings" becomes "Setting...", then
    // "Settin...". The loop ends at the latest when no character is left; the bare "..." is then
    // not drawn.
    for (;;) {
      if (prefix.empty()) {
        text = u"...";
        break;
      }
      prefix.pop_back();
      text = prefix + u"...";
      if (C->TextWidth(text) <= room) break;
    }
  }
  text = Trimmed(text);
  if (text != u"..." && !tr.IsEmpty()) {
    const int tw = C->TextWidth(text), th = C->TextHeight(text);
    // A clear brush keeps the tab's background visible around the letters.
    C->Brush().SetStyle(bsClear);
    int x = tr.Left, y = tr.Top;
    if (Horizontal()) {
      switch (FTextAlignH) {
        // Mirrored text is turned by half a turn and runs back from its origin, so the origin is
        // the opposite corner. Centred in 0 to 100, a text of 40 starts at 30, or mirrored at 70
        // and runs back to 30.
        case srvthaLeft: x = FMirrorText ? tr.Right : tr.Left; break;
        case srvthaCenter: x = FMirrorText ? (tr.Left + tr.Right + tw) / 2 : (tr.Left + tr.Right - tw) / 2; break;
        case srvthaRight: x = FMirrorText ? tr.Left + tw : tr.Right - tw; break;
      }
      switch (FTextAlignV) {
        case srvtvaTop: y = FMirrorText ? tr.Bottom : tr.Top; break;
        case srvtvaCenter: y = FMirrorText ? (tr.Top + tr.Bottom + th) / 2 : (tr.Top + tr.Bottom - th) / 2; break;
        case srvtvaBottom: y = FMirrorText ? tr.Top + th : tr.Bottom - th; break;
      }
    } else {
      // Turned by 90 degrees: the text runs upwards, its height across the strip.
      switch (FTextAlignH) {
        case srvthaLeft: x = FMirrorText ? tr.Left + th : tr.Left; break;
        case srvthaCenter: x = FMirrorText ? (tr.Left + tr.Right + th) / 2 : (tr.Left + tr.Right - th) / 2; break;
        case srvthaRight: x = FMirrorText ? tr.Right : tr.Right - th; break;
      }
      switch (FTextAlignV) {
        // The origin is the lower end of the text, so a caption of length 40 aligned to the top
        // starts 40 below it. Mirrored text runs down and starts at the top itself.
        case srvtvaTop: y = FMirrorText ? tr.Top : tr.Top + tw; break;
        case srvtvaCenter: y = FMirrorText ? (tr.Top + tr.Bottom - tw) / 2 : (tr.Top + tr.Bottom + tw) / 2; break;
        case srvtvaBottom: y = FMirrorText ? tr.Bottom - tw : tr.Bottom; break;
      }
    }
    C->TextOut(x, y, text);
    C->Brush().SetStyle(bsSolid);
  }
  // The image.
  if (FImageList && item->GetImageIndex() >= 0 && !tr.IsEmpty()) {
    const int iw = FImageList->GetWidth(), ih = FImageList->GetHeight(), ind = Scaled(FIndent);
    if (Horizontal()) {
      const int y = (tr.Top + tr.Bottom - ih) / 2;
      // Undoes the cuts of GetTabTextRect: with the caption's room starting at 25, indent 4 and an
      // image of 16, the image lands at 5, right behind the margin.
      const int x = FTextAlignH == srvthaLeft ? tr.Left - ind - iw : tr.Right + ind;
      FImageList->Draw(*C, x, y, item->GetImageIndex(), /*enabled=*/true);
    } else {
      const int x = (tr.Left + tr.Right - iw) / 2;
      const int y = FTextAlignV == srvtvaTop ? tr.Top - ind - ih : tr.Bottom + ind;
      FImageList->Draw(*C, x, y, item->GetImageIndex(), /*enabled=*/true);
    }
  }
  DrawCloseButton(C, TabIndex, PaintRect);
}

// In the hot mode the button also stays while it is held down, even if the mouse has moved off the
// tab; otherwise it would vanish in the middle of a click.
bool TSRVTabSet::CloseButtonDrawn(int TabIndex) const {
  if (!CloseButtonsShown()) return false;
  switch (FCloseButton->Visibility) {
    case srvcbvHot:
      if (IsTabMouseHot != TabIndex && IsCloseMouseHot != TabIndex && IsCloseMouseDown != TabIndex) return false;
      break;
    case srvcbvActive:
      if (TabIndex != FTabIndex) return false;
      break;
    default: break;
  }
  if (!FCloseButton->AllowCloseLastTab && FTabs->Count() == 1) return false;
  return !GetCloseAtTabIndex(TabIndex).IsEmpty();
}

void TSRVTabSet::DrawCloseButton(TCanvas* C, int TabIndex, const TRect& PaintRect) {
  if (!CloseButtonDrawn(TabIndex)) return;
  const TRect r = GetCloseAtTabIndex(TabIndex);
  const bool hot = !IsMouseDown && IsCloseMouseHot == TabIndex;
  // Looks pressed only while the mouse is over it. Moving off shows it released, in step with
  // ButtonUpSteps, which does not close the tab then.
  const bool down = IsCloseMouseDown == TabIndex && IsCloseMouseHot == TabIndex;
  const bool enabled = GetEnabled() && FTabs->GetTab(TabIndex)->GetEnabled();
  bool doDefault = true;
  if (OnDrawCloseButton)
    OnDrawCloseButton(this, C, r, PaintRect, TabIndex, MakeSRVDrawStates(hot, down, /*Focused=*/false, enabled),
                      doDefault);
  if (!doDefault) return;
  TSRVTabSetSkinScheme* scheme = FSkinManager ? FSkinManager->GetTab(FSkinSchemeIndex, Horizontal(), -1) : nullptr;
  if (scheme &&
      DrawSkinElement(C, r, FSkinManager->GetSkinElement(scheme->GetIndex(TSRVTabSetSkinScheme::CloseButton), -1), hot,
                      down, /*FocusShown=*/false, enabled))
    return;
  DrawFrame(C, r, down);
  C->Pen().SetColor(clBlack);
  C->Pen().SetWidth(2);
  C->MoveTo(r.Left + 2, r.Top + 2);
  C->LineTo(r.Right - 4, r.Bottom - 4);
  C->MoveTo(r.Right - 4, r.Top + 2);
  C->LineTo(r.Left + 2, r.Bottom - 4);
  // Back to one pixel, since the lines of the next tabs use the same pen.
  C->Pen().SetWidth(1);
}

// Splits RScroller in the middle: the first half scrolls back, the second forward, and an odd
// width of 33 gives 16 and 17. MouseDown and UpdateHot use the same middle, so a change here has
// to be made there too.
void TSRVTabSet::DrawScrollButtons(TCanvas* C, const TRect& PaintRect) {
  TRect dec = RScroller, inc = RScroller;
  if (Horizontal()) {
    dec.Right = inc.Left = RScroller.Left + RScroller.Width() / 2;
  } else {
    dec.Bottom = inc.Top = RScroller.Top + RScroller.Height() / 2;
  }
  TSRVTabSetSkinScheme* scheme = FSkinManager ? FSkinManager->GetTab(FSkinSchemeIndex, Horizontal(), -1) : nullptr;
  const int count = FTabs->Count();
  for (int isDec = 1; isDec >= 0; --isDec) {
    const TRect r = isDec ? dec : inc;
    const bool hot = isDec ? IsDecMouseHot : IsIncMouseHot;
    const bool down = isDec ? IsDecMouseDown : IsIncMouseDown;
    // A button is greyed once the tab at its end shows in full. This affects the look alone: a
    // press is still taken, but ScrollToTab then finds nothing to move.
    const bool canScroll = count > 0 && (isDec ? !IsTabVisible(0, /*IsFullVisible=*/true)
                                               : !IsTabVisible(count - 1, /*IsFullVisible=*/true));
    const bool enabled = GetEnabled() && canScroll;
    bool doDefault = true;
    const TSRVDrawTabSetEvent& ev = isDec ? OnDrawDecButton : OnDrawIncButton;
    if (ev) ev(this, C, r, PaintRect, MakeSRVDrawStates(hot, down, /*Focused=*/false, enabled), doDefault);
    if (!doDefault) continue;
    if (scheme &&
        DrawSkinElement(
            C, r,
            FSkinManager->GetSkinElement(
                scheme->GetIndex(isDec ? TSRVTabSetSkinScheme::DecButton : TSRVTabSetSkinScheme::IncButton), -1),
            hot, down, /*FocusShown=*/false, enabled))
      continue;
    DrawFrame(C, r, down);
    const int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
    std::vector<TPoint> p;
    if (isDec)
      p = Horizontal() ? std::vector<TPoint>{{cx + 3, cy + 3}, {cx + 3, cy - 3}, {cx - 3, cy}}
                       : std::vector<TPoint>{{cx - 3, cy + 3}, {cx + 3, cy + 3}, {cx, cy - 3}};
    else
      p = Horizontal() ? std::vector<TPoint>{{cx - 3, cy + 3}, {cx - 3, cy - 3}, {cx + 3, cy}}
                       : std::vector<TPoint>{{cx - 3, cy - 3}, {cx + 3, cy - 3}, {cx, cy + 3}};
    C->Pen().SetColor(clBlack);
    C->Brush().SetStyle(bsSolid);
    C->Brush().SetColor(clBlack);
    C->Polygon(p);
  }
}

// ---- input -------------------------------------------------------------------------------------------

void TSRVTabSet::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  if (GetTabStop() && GetVisible() && !Focused() && CanFocus()) SetFocus();
  // Clears what an earlier press may have left, so that just one part ends up pressed.
  IsDecMouseDown = IsIncMouseDown = false;
  IsCloseMouseDown = IsTabMouseDown = -1;
  FMovingTabIndex = -1;
  IsMouseDown = true;
  // Tested before the tabs, because a partly visible tab can lie under the buttons. The press is
  // only noted here; TimerTick does the scrolling.
  if (IsScrollShow && SRVPtInRect(RScroller, X, Y)) {
    const bool dec =
        Horizontal() ? X < RScroller.Left + RScroller.Width() / 2 : Y < RScroller.Top + RScroller.Height() / 2;
    IsDecMouseDown = IsDecMouseHot = dec;
    IsIncMouseDown = IsIncMouseHot = !dec;
  } else {
    const int tab = GetTabIndexAtPos(X, Y);
    if (tab >= 0) {
      if (CloseButtonsShown() && SRVPtInRect(GetCloseAtTabIndex(tab), X, Y) &&
          (FCloseButton->Visibility != srvcbvActive || tab == FTabIndex) &&
          (FCloseButton->AllowCloseLastTab || FTabs->Count() > 1)) {
        IsCloseMouseDown = IsCloseMouseHot = tab;
      } else {
        if (FCanMoveTabs) {
          FMovingTabIndex = tab;
          // The distance from the tab's shown beginning to the mouse, which DragTo keeps constant.
          // Stored at 120 with offset -100 the tab shows at 20; a press at 35 gives 35 - 120 + 100
          // = 15.
          dPosTabMoving =
              (Horizontal() ? X - FTabs->GetTab(tab)->BoundsRect.Left : Y - FTabs->GetTab(tab)->BoundsRect.Top) -
              FScrollOffs;
        }
        // A press on the tab that is already selected gives no OnClick. For another tab OnChange
        // comes first, out of SetTabIndex, and OnClick after it.
        if (tab != FTabIndex) {
          IsTabMouseDown = tab;
          SetTabIndex(tab);
          if (OnClick) OnClick(this);
        }
      }
    }
  }
  // Capture keeps moves and the release coming when the mouse leaves the strip with the button
  // down.
  if (Rotation == rvrotNone && HandleAllocated()) SetCapture(GetHandle());
  Invalidate();
  if (FScrollingDelay != 0 && GetVisible()) SRVStartTimer(this, MouseTimer, static_cast<unsigned>(FScrollingDelay));
}

// Sets the hot state afresh from one position. Scroll buttons exclude tabs, while a hot close
// button leaves its tab hot as well, which the hot visibility mode needs.
void TSRVTabSet::UpdateHot(int X, int Y) {
  IsDecMouseHot = IsIncMouseHot = false;
  IsTabMouseHot = IsCloseMouseHot = -1;
  if (IsScrollShow && SRVPtInRect(RScroller, X, Y)) {
    const bool dec =
        Horizontal() ? X < RScroller.Left + RScroller.Width() / 2 : Y < RScroller.Top + RScroller.Height() / 2;
    IsDecMouseHot = dec;
    IsIncMouseHot = !dec;
    return;
  }
  IsTabMouseHot = GetTabIndexAtPos(X, Y);
  if (IsTabMouseHot >= 0 && SRVPtInRect(GetCloseAtTabIndex(IsTabMouseHot), X, Y)) IsCloseMouseHot = IsTabMouseHot;
}

// Puts the held tab under the mouse and, once it has passed the middle of another visible tab,
// gives it that tab's index. The caller makes sure that FMovingTabIndex is valid.
void TSRVTabSet::DragTo(int X, int Y) {
  const int moving = FMovingTabIndex;
  TSRVTabItem* item = FTabs->GetTab(moving);
  const TRect old = GetTabRect(moving);
  const int len = Horizontal() ? old.Width() : old.Height();
  int lead = (Horizontal() ? X : Y) - dPosTabMoving;
  if (FRestrictMove) {
    const TRect a = GetTabsRect();
    lead = std::max(lead, Along(a));
    // With restricted moves the tab stays inside the area; for one longer than the area this
    // second limit wins and lines up the ends.
    if (lead + len > AlongEnd(a)) lead = AlongEnd(a) - len;
  }
  TRect moved = MoveAlong(old, lead - Along(old));
  int target = -1;
  const int first = FirstTabIndex(), last = LastTabIndex();
  auto mid = [this](int i) {
    const TRect r = GetTabRect(i);
    return Horizontal() ? (r.Left + r.Right) / 2 : (r.Top + r.Bottom) / 2;
  };
  if (lead < Along(old)) {
    // Towards the beginning the tab's front edge counts: with tabs of 100 and the third dragged to
    // 140, the middle 50 is passed over, 150 is not below 140, and the target is 1.
    for (int i = std::max(first, 0); i <= std::min(moving - 1, last); ++i)
      if (i != moving && IsTabVisible(i, /*IsFullVisible=*/false) && mid(i) >= lead) {
        target = i;
        break;
      }
  } else if (lead > Along(old)) {
    // Towards the end the tab's rear edge counts: the first tab dragged to 60 ends at 160, beyond
    // the middle 150 of the second, and the target is 1.
    for (int i = std::max(moving + 1, first); i <= last; ++i)
      if (i != moving && IsTabVisible(i, /*IsFullVisible=*/false) && mid(i) <= lead + len) {
        target = i;
        break;
      }
  }
  if (target >= 0) {
    // A copy of the tab goes to its new place; the old item goes.
    const int insertAt = target < moving ? target : target + 1;
    auto* copy = static_cast<TSRVTabItem*>(FTabs->Insert(insertAt));
    copy->Assign(item);
    // The item object changes with each move, so pointers to it kept elsewhere become invalid; the
    // local one is read again below.
    delete item;
    UpdateLayout();
    if (OnTabMove) OnTabMove(this, target, moving);
    FMovingTabIndex = target;
    // The dragged tab was selected when it was pressed. The selection follows it by plain
    // assignment, without OnChange.
    FTabIndex = target;
    item = FTabs->GetTab(target);
  }
  // The layout has put the tab into its row; this lays it back under the mouse. The offset is
  // taken off because BoundsRect is stored unscrolled.
  item->BoundsRect = MoveAlong(moved, -FScrollOffs);
  Invalidate();
}

void TSRVTabSet::MouseMove(TShiftState Shift, int X, int Y) {
  TCustomControl::MouseMove(Shift, X, Y);
  // While a hosted strip holds the capture, positions count from the window and in screen pixels.
  // They are scaled and made relative to the strip: window at 0, strip at 100, scale 2 and X = 150
  // give 75 - 50 = 25. A scale of 0 is taken as 1.
  if (ParentSRV && HandleAllocated() && GetCapture() == GetHandle()) {
    TPoint origin(0, 0);
    ClientToScreen(GetHandle(), &origin);
    const double sx = ScaleX != 0 ? ScaleX : 1, sy = ScaleY != 0 ? ScaleY : 1;
    const int ax = RoundEven((ScreenOffX - origin.X) / sx), ay = RoundEven((ScreenOffY - origin.Y) / sy);
    X = RoundEven(X / sx) - ax;
    Y = RoundEven(Y / sy) - ay;
  }
  if (IsMouseDown && FCanMoveTabs && FMovingTabIndex >= 0 && FMovingTabIndex < FTabs->Count()) {
    DragTo(X, Y);
    return;
  }
  UpdateHot(X, Y);
  Invalidate();
}

// Asks OnCloseTab, removes the tab, closes a gap left at the end and keeps the selection right.
// Index must not be negative.
void TSRVTabSet::CloseTab(int Index) {
  bool canClose = true;
  if (OnCloseTab) OnCloseTab(this, Index, canClose);
  // The handler can refuse, and it may also have changed the list, hence the new check against the
  // count.
  if (!canClose || Index >= FTabs->Count()) return;
  const int selected = FTabIndex;
  FTabs->Delete(Index);
  UpdateLayout();
  const int count = FTabs->Count();
  const int first = FirstTabIndex();
  if (count > 0 && LastTabIndex() == count - 1 && (first != 0 || !IsTabVisible(0, /*IsFullVisible=*/true))) {
    const TRect a = GetTabsRect(), lastR = GetTabRect(count - 1);
    const int before = first > 0 ? TabLength(first - 1) : -1;
    // True when the free space behind the last tab could hold the tab cut off in front: area end
    // 300, last tab ending at 220 and a tab of 70 give 300 >= 290. The strip is then scrolled
    // afresh so that the last tab is shown again.
    if (AlongEnd(a) >= AlongEnd(lastR) + before) {
      FScrollOffs = 0;
      ScrollToTab(count - 1);
    }
  }
  if (Index == selected) {
    // Closing the last of three tabs while it is selected leaves a count of 2, and the selection
    // goes to 1. If no tab remains it becomes -1.
    if (selected >= count) {
      SetTabIndex(selected - 1);
    } else {
      // The neighbour took the index.
      Invalidate();
      // The index stays the same but stands for another tab now; SetTabIndex would return early,
      // so the event is raised here.
      if (OnChange) OnChange(this);
    }
  } else if (Index < selected) {
    // The selected tab moved one place down: with 3 selected and 1 closed it is now 2. OnChange is
    // raised for the new number although the tab is the same.
    SetTabIndex(std::min(selected - 1, count - 1));
  }
}

// Ends a press, whether by release or by the mouse leaving. IsMouseUp guards against re-entry:
// IsMouseDown stays set while the capture is released and OnCloseTab runs, and a mouse-leave
// message arriving then would start these steps a second time.
void TSRVTabSet::ButtonUpSteps(int X, int Y) {
  if (IsMouseUp) return;
  IsMouseUp = true;
  try {
    SRVStopTimer(this, MouseTimer);
    if (HandleAllocated() && GetCapture() == GetHandle()) ReleaseCapture();
    const int closing = IsCloseMouseDown;
    if (closing >= 0 && closing < FTabs->Count()) {
      const int tab = GetTabIndexAtPos(X, Y);
      // The tab closes only if the release falls on the button that was pressed; Dispatch passes
      // -1, -1 to end a press without closing.
      if (tab == closing && SRVPtInRect(GetCloseAtTabIndex(tab), X, Y) && CloseButtonsShown() &&
          (FCloseButton->AllowCloseLastTab || FTabs->Count() > 1))
        CloseTab(closing);
    }
  } catch (...) {
    IsMouseUp = false;
    throw;
  }
  IsMouseDown = false;
  IsDecMouseDown = IsIncMouseDown = false;
  IsCloseMouseDown = IsTabMouseDown = -1;
  // From here on DrawStrip lays out again, and a dragged tab drops into its row.
  FMovingTabIndex = -1;
  IsMouseUp = false;
  Invalidate();
}

void TSRVTabSet::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TCustomControl::MouseUp(Button, Shift, X, Y);
  if (Button != mbLeft) return;
  ButtonUpSteps(X, Y);
}

// Only notes the key and starts the timer; TimerTick scrolls for as long as the key is held. The
// keys move the view, not the selection.
void TSRVTabSet::KeyDown(WORD& Key, TShiftState Shift) {
  TCustomControl::KeyDown(Key, Shift);
  kdCharCode = Key;
  IsKeyDown = true;
  if (FScrollingDelay != 0 && GetVisible()) SRVStartTimer(this, KeyTimer, static_cast<unsigned>(FScrollingDelay));
}

void TSRVTabSet::KeyUp(WORD& Key, TShiftState Shift) {
  TCustomControl::KeyUp(Key, Shift);
  kdCharCode = 0;
  IsKeyDown = false;
  SRVStopTimer(this, KeyTimer);
  if (GetTabStop() && GetVisible() && !Focused() && CanFocus()) SetFocus();
}

// One tab per message, whatever the size of WheelDelta; at the ends ScrollToTab clamps the index.
bool TSRVTabSet::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) {
  const bool result = TCustomControl::DoMouseWheel(Shift, WheelDelta, MousePos);
  if (WheelDelta > 0)
    ScrollToTab(FirstTabIndex() - 1);
  else if (WheelDelta < 0)
    ScrollToTab(LastTabIndex() + 1);
  return result;
}

// A tick that arrives while an earlier one is still at work is dropped. Each tick moves one tab
// further, and the state flags are tested so that a late tick after the release does nothing.
void TSRVTabSet::TimerTick(std::uintptr_t Id) {
  if (IsByse) return;
  TSRVBusyScope busy(IsByse);
  if (Id == MouseTimer && IsMouseDown) {
    if (IsDecMouseDown) ScrollToTab(FirstTabIndex() - 1);
    if (IsIncMouseDown) ScrollToTab(LastTabIndex() + 1);
  } else if (Id == KeyTimer && IsKeyDown) {
    switch (kdCharCode) {
      case VK_LEFT:
      case VK_UP: ScrollToTab(FirstTabIndex() - 1); break;
      case VK_RIGHT:
      case VK_DOWN: ScrollToTab(LastTabIndex() + 1); break;
      case VK_END: ScrollToTab(FTabs->Count() - 1); break;
      // Any other key, VK_HOME among them, goes to the first tab.
      default: ScrollToTab(0); break;
    }
  }
}

void TSRVTabSet::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_TIMER: TimerTick(static_cast<std::uintptr_t>(Message.WParam)); return;
    // Reports the background as erased, so the system does not clear it before DrawStrip paints
    // over it, which would flicker.
    case WM_ERASEBKGND: Message.Result = 1; return;
    case CM_MOUSELEAVE: {
      // Leaving with the button down counts as a release on no tab: it ends scrolling and dragging
      // but closes nothing.
      if (IsMouseDown) ButtonUpSteps(-1, -1);
      IsDecMouseHot = IsIncMouseHot = false;
      IsTabMouseHot = IsCloseMouseHot = -1;
      Invalidate();
      TCustomControl::Dispatch(Message);
      return;
    }
    default: TCustomControl::Dispatch(Message);
  }
}

// -1 means no selection and takes the strip back to its start. Other values are kept without a
// range check; DrawStrip tests the range before it draws the selected tab. The field is set before
// OnChange, so a handler reads the new index, and setting the same value again raises no event.
void TSRVTabSet::SetTabIndex(int Value) {
  if (Value == FTabIndex) return;
  FTabIndex = Value;
  if (Value == -1)
    FScrollOffs = 0;
  else if (Value >= 0 && Value < FTabs->Count())
    ScrollToTab(Value);
  Invalidate();
  if (OnChange) OnChange(this);
}
