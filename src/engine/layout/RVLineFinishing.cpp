// Finishing a line: pending tab sections, absolutely aligned objects, line spacing, alignment,
// justification and distribution, right-to-left visual order, floating boxes and placeholders on
// the line, and re-aligning a line when one draw item changes width.
#include <algorithm>
#include <vector>

#include "engine/document/RVNonTextItems.h"
#include "engine/document/RVTextItems.h"
#include "engine/layout/RVFormattedData.h"
#include "engine/layout/RVFormattingUtils.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ParaInfo.h"
#include "platform/base/NLS.h"

namespace {

// Free is negative when a line overflows its width, and the clamp then leaves the line at its left
// edge. Justify and distribute fall into the default branch and get the whole free space, which
// JustifyLine later spreads: with 25 free, centre gives 12 and justify gives 25.
int AlignShift(TRVAlignment A, int Free) {
  switch (A) {
    case rvaLeft: return 0;
    case rvaCenter: return std::max(0, Free / 2);
    default: return std::max(0, Free);
  }
}

// The alignment of a justified paragraph's line that is not justified.
TRVAlignment LastLineAlign(const TParaInfo* Para, bool RTL) {
  // The rvllaJustify case hands back the paragraph's own alignment, so the result can still be
  // justify or distribute and callers have to deal with that.
  switch (Para->LastLineAlignment) {
    case rvllaLeft: return rvaLeft;
    case rvllaRight: return rvaRight;
    case rvllaCenter: return rvaCenter;
    case rvllaJustify: return Para->Alignment;
    default: return RTL ? rvaRight : rvaLeft;
  }
}

}  // namespace

// Closes the open tab section by widening the tab's own draw item and pushing everything after it
// to the right. S.TabSection is the index of that tab, or negative when no section is open.
void TCustomRVFormattedData::FinishTabSection(TRVFormattingState& S) {
  if (S.TabSection < 0) return;
  // A tab position beyond the right edge of the line is pulled back to that edge, so the text
  // after the tab is not pushed out of the line.
  const int tabPos = std::min(S.TabPos, S.LineLeft + S.LineWidth);
  TRVDrawLineInfo* T = DrawItems->Get(S.TabSection);
  TRVDrawLineInfo* L = DrawItems->Get(S.DrawItemCount - 1);
  int D;
  // For a right tab at 300 and text ending at 260, D is 40 and the text then ends at 300.
  // Otherwise the text is centred on the tab: spanning 200 to 260, it gets (600 - 200 - 260) / 2 =
  // 70 and ends up at 270 to 330.
  if (S.TabAlign == rvtaRight)
    D = tabPos - (L->Left + L->Width);
  else
    D = (2 * tabPos - T->Left - T->Width - L->Left - L->Width) / 2;
  // Text that already reaches past its target stays where it is; a negative D would shrink the tab
  // and pull the text back.
  if (D < 0) D = 0;
  T->Width += D;
  for (int i = S.TabSection + 1; i < S.DrawItemCount; ++i) DrawItems->Get(i)->Left += D;
  // The running position moves with the text so that whatever is added next starts after it, and
  // the reset makes a second call do nothing.
  S.X += D;
  S.TabSection = -1;
}

// The steps build on each other: vertical placement and spacing come first, then the horizontal
// shift or stretch, then visual order, and floats last. Tab sections have to be spread before this
// runs, because the free space is measured from the end of the last draw item.
void TCustomRVFormattedData::FinishLine(const TRVScreenAndDevice* PSaD, bool LastLineOfParagraph, int& ExtraBelow,
                                        TRVFormattingState& S) {
  ExtraBelow = 0;
  // The line's descent ends below its whole pixels by this much.
  S.Carry += S.LineDescentFrac;
  // Cleared at once, so the same fraction cannot enter the carry again on the next call.
  S.LineDescentFrac = 0;
  // A one-time skip: the carry above is still updated, but the draw items are left alone and
  // ExtraBelow stays 0.
  if (S.SkipFirstFinish) {
    S.SkipFirstFinish = false;
    return;
  }
  if (S.DrawItemCount == 0) return;
  const int last = S.DrawItemCount - 1;
  // Keeps the range at one draw item or more, even if the recorded start of the line already
  // points past the last one.
  const int first = std::min(S.FirstDrawItemOfLine, last);
  TRVDrawLineInfo* L = DrawItems->Get(last);
  // With BreakLineJustification set, a line counts as the paragraph's last only if the next
  // visible item starts a displayed paragraph or there is none. A line that ends at a break inside
  // the paragraph is therefore still justified.
  if (BreakLineJustification && LastLineOfParagraph) {
    int next = L->ItemNo + 1;
    while (next < ItemCount() && IsInvisibleItem(next)) ++next;
    LastLineOfParagraph = next >= ItemCount() || IsDisplayedParaStart(next);
  }
  // An item with the full-width flag as the last on its line ends the work here, with no extra
  // spacing, shift or reordering.
  if (GetItem(L->ItemNo)->GetBoolValue(rvbpFullWidth)) return;
  TRVStyle* st = GetRVStyle();
  const int paraNo = GetDisplayedParaNo(L->ItemNo);
  TParaInfo* para = st->ParaStyles()->Items(paraNo);
  const bool rtl = GetParaBiDiMode(paraNo) == rvbdRightToLeft;
  // A is the alignment the line really gets; F is the fallback for a justified line in which
  // nothing can be stretched.
  TRVAlignment A = para->Alignment, F = A;
  if (A == rvaJustify || A == rvaDistribute) {
    F = LastLineAlign(para, rtl);
    if (LastLineOfParagraph) A = F;
    // F must name a plain side, since it is turned into a shift. A was set from F before this
    // step, so a last line that asks for justification keeps it.
    if (F == rvaJustify || F == rvaDistribute) F = rtl ? rvaRight : rvaLeft;
  }
  // Where the line actually ends (right-aligned tab sections already spread).
  const int free = S.LineLeft + S.LineWidth - (L->Left + L->Width);
  // On a distributed line with 40 free and a centred fallback, shiftA is 40, the space to spread,
  // and shiftF is 20, the shift used if there is nothing to spread it over.
  const int shiftA = AlignShift(A, free), shiftF = AlignShift(F, free);
  // Has to run before the line spacing, which measures the line from the tops and the baseline
  // that this call may move.
  if (S.LineHasAbsVAlign) ExtraBelow += PlaceAbsVAlignedItems(first, last, S);
  ExtraBelow += ApplyLineSpacing(first, last, paraNo, PSaD, S);
  // With a set line height, the draw items keep the extra space stored by ApplyLineSpacing, but
  // the caller is told of none, and what absolutely aligned objects stick out below is dropped
  // too.
  if (para->LineSpacingType == rvlsLineHeightAtLeast || para->LineSpacingType == rvlsLineHeightExact) ExtraBelow = 0;
  if (A == rvaJustify || A == rvaDistribute) {
    JustifyLine(first, last, shiftA, shiftF, A == rvaDistribute, paraNo, S);
  } else if (shiftA != 0) {
    for (int i = first; i <= last; ++i) DrawItems->Get(i)->Left += shiftA;
  }
  // Runs after the stretch because it lays the draw items out again from their final widths. The
  // null argument asks for them to be moved, not just for the order.
  ReorderLineRTL(first, last, paraNo, PSaD, nullptr);
  if (S.LineHasFloat || S.LineHasPlaceholder) PlaceFloatsOnFinishedLine(first, last, ExtraBelow, PSaD, S);
}

// Aligns these objects to the box formed by the rest of the line. What sticks out above moves the
// whole line down, unless the line height is exact; what sticks out below is returned.
int TCustomRVFormattedData::PlaceAbsVAlignedItems(int FirstDItem, int LastDItem, TRVFormattingState& S) {
  // The line's own paragraph (the state may already hold the next one's).
  const TRVLineSpacingType ls =
      GetRVStyle()->ParaStyles()->Items(GetDisplayedParaNo(DrawItems->Get(LastDItem)->ItemNo))->LineSpacingType;
  // Floating objects are left out, as PlaceFloatsOnFinishedLine gives them their vertical extent
  // later.
  auto isAbs = [this](TRVDrawLineInfo* d) {
    auto* r = dynamic_cast<TRVRectItemInfo*>(GetItem(d->ItemNo));
    return r && (r->VAlign == rvvaAbsTop || r->VAlign == rvvaAbsBottom || r->VAlign == rvvaAbsMiddle) &&
           !r->GetBoolValue(rvbpFloating);
  };
  int top, bottom;
  bool grow = true;
  // A set line height defines the box around the baseline. An exact height keeps it whatever the
  // line holds, while an "at least" height lets taller draw items enlarge it.
  if (ls == rvlsLineHeightExact || ls == rvlsLineHeightAtLeast) {
    top = S.BaseLineY - S.FixedAscent;
    bottom = S.BaseLineY + S.FixedDescent;
    grow = ls == rvlsLineHeightAtLeast;
  } else {
    // Starts as an empty box at the first draw item's top, which the loop below enlarges with the
    // draw items that are not absolutely aligned.
    top = DrawItems->Get(FirstDItem)->Top;
    bottom = top;
  }
  if (grow)
    for (int i = FirstDItem; i <= LastDItem; ++i) {
      TRVDrawLineInfo* d = DrawItems->Get(i);
      if (isAbs(d)) continue;
      top = std::min(top, d->Top);
      bottom = std::max(bottom, d->Top + d->Height);
    }
  int above = 0, below = 0;
  for (int i = FirstDItem; i <= LastDItem; ++i) {
    TRVDrawLineInfo* d = DrawItems->Get(i);
    if (!isAbs(d)) continue;
    const TRVVAlign va = static_cast<TRVRectItemInfo*>(GetItem(d->ItemNo))->VAlign;
    // In a box from 100 to 120, a middle-aligned object 30 high gets top (220 - 30) / 2 = 95. That
    // is 5 above the box, so the line moves down by 5; the object then ends at 130 against a
    // bottom of 125, and 5 is returned.
    int t = va == rvvaAbsTop ? top : va == rvvaAbsBottom ? bottom - d->Height : (top + bottom - d->Height) / 2;
    // The baseline moves by the same amount as the top, which keeps the distance between them.
    d->BaseLine += t - d->Top;
    d->Top = t;
    above = std::max(above, top - t);
  }
  // With an exact line height the line does not give way, and the object may reach over its top.
  if (above > 0 && ls != rvlsLineHeightExact) {
    for (int i = FirstDItem; i <= LastDItem; ++i) {
      DrawItems->Get(i)->Top += above;
      DrawItems->Get(i)->BaseLine += above;
    }
    // ApplyLineSpacing measures ascent and descent from this baseline, so it has to follow the
    // draw items.
    S.BaseLineY += above;
    top += above;
    bottom += above;
  }
  for (int i = FirstDItem; i <= LastDItem; ++i) {
    TRVDrawLineInfo* d = DrawItems->Get(i);
    if (isAbs(d)) below = std::max(below, d->Top + d->Height - bottom);
  }
  return below;
}

// Turns the paragraph's spacing rule into extra pixels, stores them in each draw item of the line
// and returns the part below.
int TCustomRVFormattedData::ApplyLineSpacing(int FirstDItem, int LastDItem, int ParaNo, const TRVScreenAndDevice* PSaD,
                                             TRVFormattingState& S) {
  TRVStyle* st = GetRVStyle();
  TParaInfo* para = st->ParaStyles()->Items(ParaNo);
  int extraBelow = 0, extraAbove = 0;
  switch (para->LineSpacingType) {
    case rvlsPercent: {
      // Percentages under 50 are treated like 100 and add nothing.
      if (para->LineSpacing == 100 || para->LineSpacing < 50) return 0;
      int top = 0, bottom = 0;
      bool any = false;
      for (int i = FirstDItem; i <= LastDItem; ++i) {
        TRVDrawLineInfo* d = DrawItems->Get(i);
        // Text alone sets the height that is scaled, so a tall picture does not blow up
        // proportional spacing. A line without text gets none.
        if (GetItem(d->ItemNo)->StyleNo < 0) continue;
        top = any ? std::min(top, d->Top) : d->Top;
        bottom = any ? std::max(bottom, d->Top + d->Height) : d->Top + d->Height;
        any = true;
      }
      if (!any) return 0;
      // A proportion of the line's own height with what its fonts' whole pixels leave out (the
      // line gap, the fractions of ascent and descent); the fraction of a pixel goes on in the carry.
      const long long h = static_cast<long long>(bottom - top) * RVSubUnits + S.LineFracSub;
      // Text 18 pixels high at 125 percent, with no font fraction, needs 4.5 more: 4 go below the
      // line and the half goes to the carry. Under 100 percent both parts are negative, as the
      // division rounds towards zero.
      const long long extra = h * (para->LineSpacing - 100) / 100;
      extraBelow = static_cast<int>(extra / RVSubUnits);
      S.Carry += static_cast<int>(extra - static_cast<long long>(extraBelow) * RVSubUnits);
      break;
    }
    case rvlsSpaceBetween:
      if (para->LineSpacing < 0) return 0;
      extraBelow = st->GetAsDevicePixelsY(para->LineSpacing, PSaD);
      break;
    case rvlsLineHeightAtLeast:
    case rvlsLineHeightExact: {
      // Starting from the baseline keeps it inside the measured box even when every draw item lies
      // above it.
      int top = S.BaseLineY, bottom = S.BaseLineY;
      for (int i = FirstDItem; i <= LastDItem; ++i) {
        TRVDrawLineInfo* d = DrawItems->Get(i);
        top = std::min(top, d->Top);
        bottom = std::max(bottom, d->Top + d->Height);
      }
      // Either value may be negative with an exact height: a fixed ascent of 16 against content
      // reaching 20 above the baseline gives -4. With "at least" this becomes 0, so the line never
      // gets tighter than its content.
      extraAbove = S.FixedAscent - (S.BaseLineY - top);
      extraBelow = S.FixedDescent - (bottom - S.BaseLineY);
      if (para->LineSpacingType == rvlsLineHeightAtLeast) {
        extraAbove = std::max(0, extraAbove);
        extraBelow = std::max(0, extraBelow);
      }
      break;
    }
  }
  if (extraAbove != 0)
    for (int i = FirstDItem; i <= LastDItem; ++i) DrawItems->Get(i)->SetExtraSpaceAbove(extraAbove);
  if (extraBelow != 0)
    for (int i = FirstDItem; i <= LastDItem; ++i) DrawItems->Get(i)->SetExtraSpaceBelow(extraBelow);
  return extraBelow;
}

// Spreads Space over the draw items after the last tab, each by its number of expandable places
// times its height, so larger text takes a larger share. If there is no such place, the draw items
// are moved by ShiftIfNone instead.
void TCustomRVFormattedData::JustifyLine(int FirstDItem, int LastDItem, int Space, int ShiftIfNone, bool Distribute,
                                         int ParaNo, TRVFormattingState& S) {
  (void)ParaNo;
  // Text up to the last tab has to keep its tab positions, so the stretch starts behind that tab.
  int partFirst = FirstDItem;
  for (int i = LastDItem; i >= FirstDItem; --i)
    if (GetItem(DrawItems->Get(i)->ItemNo)->StyleNo == ItemKindTab) {
      partFirst = i + 1;
      break;
    }
  // A line that ends in a tab has nothing to stretch and is not shifted either.
  if (partFirst > LastDItem) return;
  if (!Distribute) {
    // Spaces, counted twice rather than kept: justified lines are the common case.
    auto spacesOf = [this](TRVDrawLineInfo* d) {
      TCustomRVItemInfo* item = GetItem(d->ItemNo);
      if (item->StyleNo < 0) return 0;
      // Offs counts from 1.
      const WideChar* text = item->ItemText.data() + d->Offs - 1;
      int c = 0;
      for (int i = 0; i < d->TextLength; ++i) c += text[i] == u' ';
      return c;
    };
    long long total = 0;
    for (int i = partFirst; i <= LastDItem; ++i) total += static_cast<long long>(spacesOf((*DrawItems)[i])) * (*DrawItems)[i]->Height;
    if (total < 1) {
      if (ShiftIfNone != 0)
        for (int i = partFirst; i <= LastDItem; ++i) (*DrawItems)[i]->Left += ShiftIfNone;
      return;
    }
    // Both the space left and the weight left shrink as shares are handed out, so rounding loses
    // nothing. With 10 pixels over three equal draw items the shares are 3, then 7 / 2 = 3, then
    // 4.
    long long rest = Space;
    for (int i = partFirst; i <= LastDItem; ++i) {
      TRVDrawLineInfo* d = (*DrawItems)[i];
      const int c = spacesOf(d);
      if (c <= 0) continue;
      d->SetSpaceCount(c);
      // The unstretched width must be saved before Width grows; ChangeDItemWidth takes the
      // difference of the two as the stretch it may use up.
      d->SetTextWidth(d->Width);
      const long long w = static_cast<long long>(c) * d->Height;
      const long long extra = rest * w / total;
      d->Width += static_cast<int>(extra);
      total -= w;
      rest -= extra;
    }
    // Chains each draw item to the end of the one before it. The line's first draw item has no
    // predecessor on the line and keeps its place.
    for (int i = std::max(partFirst, FirstDItem + 1); i <= LastDItem; ++i) {
      TRVDrawLineInfo* prev = (*DrawItems)[i - 1];
      (*DrawItems)[i]->Left = prev->Left + prev->Width;
    }
    return;
  }
  // From here on the line is distributed: the space goes between characters, so the places to
  // expand come from the graphic interface instead of a count of spaces.
  const int n = LastDItem - partFirst + 1;
  std::vector<int> counts(static_cast<std::size_t>(n), 0);
  std::vector<int> leftNoExp(static_cast<std::size_t>(n), 0), rightNoExp(static_cast<std::size_t>(n), 0);
  long long sum = 0;
  TRVGraphicInterface* gi = GetRVStyle()->GetGraphicInterface();
  const bool bidi = GetParaBiDiMode(ParaNo) != rvbdUnspecified;
  // Counting needs each text's style on the measuring canvas, which changes the current style. It
  // is restored below so that formatting goes on with the style it had.
  const int savedStyle = S.CurTextStyle;
  // The characters at the two edges of the line take no space, and in a bidirectional paragraph
  // those edges are found in visual order. Passing a vector makes ReorderLineRTL report the order
  // without moving anything.
  int visFirst = FirstDItem, visLast = LastDItem;
  if (Distribute && bidi) {
    std::vector<int> order;
    ReorderLineRTL(FirstDItem, LastDItem, ParaNo, &S.SaD, &order);
    if (!order.empty()) {
      visFirst = order.front();
      visLast = order.back();
    }
  }
  for (int k = 0; k < n; ++k) {
    TRVDrawLineInfo* d = DrawItems->Get(partFirst + k);
    TCustomRVItemInfo* item = GetItem(d->ItemNo);
    if (item->StyleNo < 0 || d->TextLength == 0) continue;
    const WideChar* text = item->ItemText.data() + d->Offs - 1;
    int c = 0;
    if (!Distribute) {
      for (int i = 0; i < d->TextLength; ++i)
        if (text[i] == u' ') ++c;
    } else {
      const int style = GetActualStyle(item);
      if (style != S.CurTextStyle) ApplyTextStyle(style, S);
      // Places are counted in the text as displayed, whose length is taken from the converted
      // string and not from TextLength.
      TRVUnicodeString disp;
      TransformTextForDisplaySimple(TRVUnicodeString(text, static_cast<std::size_t>(d->TextLength)),
                                    GetRVStyle()->TextStyles()->Items(style)->StyleEx.Contains(rvfsAllCaps),
                                    partFirst + k == LastDItem, disp, false, false, S.ShowSpecial);
      const int len = static_cast<int>(disp.size());
      c = gi->GetExpandableCharCount(S.MeasureCanvas, disp.data(), len, bidi, S.ShowSpecial);
      const int idx = partFirst + k;
      if (idx == visFirst || idx == visLast) {
        // Indexes from 0, with -1 for none. They are stored plus 1, so a 0 in the vectors means
        // that there is no such character.
        int li = -1, ri = -1;
        gi->GetOutermostNonExpandableCharacters(S.MeasureCanvas, disp.data(), len, bidi, S.ShowSpecial,
                                                idx == visFirst, idx == visLast, li, ri);
        if (idx == visFirst && li >= 0) {
          --c;
          leftNoExp[static_cast<std::size_t>(k)] = li + 1;
        }
        if (idx == visLast && ri >= 0) {
          --c;
          rightNoExp[static_cast<std::size_t>(k)] = ri + 1;
        }
      }
      // A single draw item can lose a place at both edges: 10 places become 8, but 1 would become
      // -1.
      if (c < 0) c = 0;
    }
    counts[static_cast<std::size_t>(k)] = c;
    sum += static_cast<long long>(c) * d->Height;
  }
  if (Distribute && savedStyle >= 0 && S.CurTextStyle != savedStyle) ApplyTextStyle(savedStyle, S);
  if (sum < 1) {
    if (ShiftIfNone != 0)
      for (int i = partFirst; i <= LastDItem; ++i) DrawItems->Get(i)->Left += ShiftIfNone;
    return;
  }
  long long R = Space;
  for (int k = 0; k < n; ++k) {
    const int c = counts[static_cast<std::size_t>(k)];
    if (c <= 0) continue;
    TRVDrawLineInfo* d = DrawItems->Get(partFirst + k);
    // The marker takes the place of a count, so the stretch can be told from one made at spaces.
    d->SetSpaceCount(Distribute ? RV_DISTRIBUTE_SPACING : c);
    d->SetTextWidth(d->Width);
    if (Distribute) {
      d->SetLeftNoExpandIndex(leftNoExp[static_cast<std::size_t>(k)]);
      d->SetRightNoExpandIndex(rightNoExp[static_cast<std::size_t>(k)]);
    }
    const long long w = static_cast<long long>(c) * d->Height;
    const long long extra = R * w / sum;
    d->Width += static_cast<int>(extra);
    sum -= w;
    R -= extra;
  }
  for (int i = std::max(partFirst, FirstDItem + 1); i <= LastDItem; ++i) {
    TRVDrawLineInfo* prev = DrawItems->Get(i - 1);
    DrawItems->Get(i)->Left = prev->Left + prev->Width;
  }
}

namespace {

// The first and last strong direction of a text: 1 left to right, 2 right to left, 0 none.
void TextDirections(const WideChar* Text, int Length, LCID Locale, int& Leading, int& Trailing) {
  // Zeros are also the answer for empty text, for a failed call and for text made only of digits,
  // spaces or punctuation; the caller then falls back to the paragraph's direction.
  Leading = Trailing = 0;
  if (Length <= 0) return;
  std::vector<WORD> types(static_cast<std::size_t>(Length));
  if (!GetStringTypeExW(Locale, CT_CTYPE2, Text, Length, types.data())) return;
  for (int i = 0; i < Length; ++i)
    if (types[static_cast<std::size_t>(i)] == C2_LEFTTORIGHT || types[static_cast<std::size_t>(i)] == C2_RIGHTTOLEFT) {
      Leading = types[static_cast<std::size_t>(i)] == C2_RIGHTTOLEFT ? 2 : 1;
      break;
    }
  for (int i = Length - 1; i >= 0; --i)
    if (types[static_cast<std::size_t>(i)] == C2_LEFTTORIGHT || types[static_cast<std::size_t>(i)] == C2_RIGHTTOLEFT) {
      Trailing = types[static_cast<std::size_t>(i)] == C2_RIGHTTOLEFT ? 2 : 1;
      break;
    }
}

}  // namespace

// Works in two ways: with a vector it only reports the visual order, without one it moves the draw
// items. In a paragraph with no set direction it returns at once and leaves the vector as it was.
void TCustomRVFormattedData::ReorderLineRTL(int FirstDItem, int LastDItem, int ParaNo, const TRVScreenAndDevice* PSaD,
                                            std::vector<int>* VisualOrder) {
  const TRVBiDiMode paraMode = GetParaBiDiMode(ParaNo);
  if (paraMode == rvbdUnspecified) return;
  const bool rtl = paraMode == rvbdRightToLeft;
  TRVStyle* st = GetRVStyle();
  // The first-line indent was applied at the left while formatting; in a right-to-left paragraph
  // it belongs on the right.
  TRVDrawLineInfo* firstDI = DrawItems->Get(FirstDItem);
  // Skipped when only the order is wanted: JustifyLine asks for it before FinishLine does the real
  // reordering, and the indent would otherwise be moved twice.
  if (!VisualOrder && rtl && firstDI->FromNewPara) {
    TCustomRVItemInfo* item = GetItem(firstDI->ItemNo);
    if (item->CanBeBorderStart()) {
      int dx = 0;
      if (item->StyleNo == ItemKindListMarker)
        dx = PSaD ? ScreenToDeviceX(static_cast<TRVNonTextItemInfo*>(item)->GetLeftOverhang(), *PSaD)
                  : static_cast<TRVNonTextItemInfo*>(item)->GetLeftOverhang();
      else
        dx = -st->GetAsDevicePixelsX(st->ParaStyles()->Items(ParaNo)->FirstIndent, PSaD);
      if (dx != 0)
        for (int i = FirstDItem; i <= LastDItem; ++i) DrawItems->Get(i)->Left += dx;
    }
  }
  const int n = LastDItem - FirstDItem + 1;
  // One draw item needs no ordering, but the indent correction above has already been applied to
  // it.
  if (n <= 1) {
    if (VisualOrder) VisualOrder->assign(1, FirstDItem);
    return;
  }
  const int paraDir = rtl ? 2 : 1;
  std::vector<int> lead(static_cast<std::size_t>(n)), trail(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) {
    TRVDrawLineInfo* d = DrawItems->Get(FirstDItem + k);
    TCustomRVItemInfo* item = GetItem(d->ItemNo);
    // Objects, and texts without a strong direction, follow the paragraph.
    int l = paraDir, t = paraDir;
    if (item->StyleNo >= 0) {
      const int style = GetActualStyle(item);
      TFontInfo* fi = st->TextStyles()->Items(style);
      // A direction set in the text style overrides what the characters say. Otherwise the two
      // ends may differ: Latin text ending in Hebrew leads with 1 and trails with 2.
      if (fi->BiDiMode != rvbdUnspecified) {
        l = t = fi->BiDiMode == rvbdRightToLeft ? 2 : 1;
      } else {
        int a = 0, b = 0;
        TextDirections(item->ItemText.data() + d->Offs - 1, d->TextLength, GetStyleLocale(style), a, b);
        if (a) l = a;
        if (b) t = b;
      }
    }
    lead[static_cast<std::size_t>(k)] = l;
    trail[static_cast<std::size_t>(k)] = t;
  }
  // Visual order by insertion. A draw item that does not continue the previous one's run starts
  // a new run where the paragraph's direction puts it; the insertion point then stays at the run's
  // start, so a run against the paragraph's direction comes out reversed.
  std::vector<int> order;
  order.reserve(static_cast<std::size_t>(n));
  // In a left-to-right paragraph, directions 1, 2, 2, 1 build [0], [0, 1], [0, 2, 1] and [0, 2, 1,
  // 3]. In a right-to-left one, 2, 1, 1, 2 build [0], [1, 0], [1, 2, 0] and [3, 1, 2, 0].
  int insertAt = 0;
  for (int k = 0; k < n; ++k) {
    const int own = lead[static_cast<std::size_t>(k)];
    const bool continues = k > 0 && trail[static_cast<std::size_t>(k - 1)] == own;
    const int dir = k == 0 || continues ? own : paraDir;
    if (!rtl) {
      if (dir == 1) {
        order.push_back(k);
        // A right-to-left draw item that started its run here: the rest of the run goes before it.
        insertAt = static_cast<int>(order.size()) - (own == 2 ? 1 : 0);
      } else {
        order.insert(order.begin() + insertAt, k);
      }
    } else {
      if (dir == 2) {
        // Right-to-left content grows towards the left, so it goes to the front; position 1 is
        // just right of it, where a left-to-right run continues.
        order.insert(order.begin(), k);
        insertAt = 1;
      } else {
        order.insert(order.begin() + insertAt, k);
        ++insertAt;
      }
    }
  }
  if (VisualOrder) {
    VisualOrder->clear();
    for (int k : order) VisualOrder->push_back(FirstDItem + k);
    return;
  }
  bool identity = true;
  for (int k = 0; k < n; ++k)
    if (order[static_cast<std::size_t>(k)] != k) identity = false;
  if (identity) return;
  // Any space before a draw item travels with it, so the line keeps its total width. The gaps have
  // to be read before the first Left changes.
  std::vector<int> gap(static_cast<std::size_t>(n), 0);
  for (int k = 1; k < n; ++k) {
    TRVDrawLineInfo* p = DrawItems->Get(FirstDItem + k - 1);
    gap[static_cast<std::size_t>(k)] = DrawItems->Get(FirstDItem + k)->Left - (p->Left + p->Width);
  }
  // Before reordering, the first draw item marks the left edge of the line; this is read now
  // because the loop may move that item.
  int x = firstDI->Left;
  for (int k : order) {
    TRVDrawLineInfo* d = DrawItems->Get(FirstDItem + k);
    x += gap[static_cast<std::size_t>(k)];
    d->Left = x;
    x += d->Width;
  }
}

// Stretches floating objects and placeholders to the full height of the line, then places the
// floats that follow other content on the line.
void TCustomRVFormattedData::PlaceFloatsOnFinishedLine(int FirstDItem, int LastDItem, int ExtraBelow,
                                                       const TRVScreenAndDevice* PSaD, TRVFormattingState& S) {
  int top = DrawItems->Get(FirstDItem)->Top, bottom = top, below = top;
  for (int i = FirstDItem; i <= LastDItem; ++i) {
    TRVDrawLineInfo* d = DrawItems->Get(i);
    top = std::min(top, d->Top);
    bottom = std::max(bottom, d->Top + d->Height);
    below = std::max(below, d->Top + d->Height + d->GetExtraSpaceBelow());
  }
  // A line that is too low is extended upwards, so its bottom stays in place.
  if (bottom - top < FloatLineMinHeight) top = bottom - FloatLineMinHeight;
  below += ExtraBelow;
  bool seenNonFloat = false;
  for (int i = FirstDItem; i <= LastDItem; ++i) {
    TRVDrawLineInfo* d = DrawItems->Get(i);
    TCustomRVItemInfo* item = GetItem(d->ItemNo);
    const bool floating = item->GetBoolValue(rvbpFloating);
    if (floating || item->GetBoolValue(rvbpPlaceholder)) {
      d->BaseLine += top - d->Top;
      d->Top = top;
      d->Height = bottom - top;
    }
    if (floating && seenNonFloat) {
      // A fresh copy gives each float of the line the same starting height, whatever the call does
      // with the variable.
      int y = below;
      PlaceFloatingItem(S, PSaD, i, y);
    }
    if (!floating) seenNonFloat = true;
  }
}

// Re-aligns the line around one draw item whose width has changed, without breaking lines again.
// Stretched space gives way first on a justified line, tabs on others, and what is left over
// follows the alignment.
void TCustomRVFormattedData::ChangeDItemWidth(int DItemNo, int NewWidth) {
  TRVDrawLineInfo* di = DrawItems->Get(DItemNo);
  const int D = NewWidth - di->Width;
  if (D == 0) return;
  int first = DItemNo, last = DItemNo;
  while (first > 0 && !DrawItems->Get(first)->FromNewLine) --first;
  while (last + 1 < DrawItems->Count() && !DrawItems->Get(last + 1)->FromNewLine) ++last;
  // The mark is set to the start of the line and not to DItemNo, since draw items before the
  // changed one may move as well.
  DrawItems->LowerChangeMark(first);
  TRVStyle* st = GetRVStyle();
  const int paraNo = GetDisplayedParaNo(di->ItemNo);
  TParaInfo* para = st->ParaStyles()->Items(paraNo);
  const bool rtl = GetParaBiDiMode(paraNo) == rvbdRightToLeft;
  TRVAlignment A = para->Alignment;
  // A nonzero space count is what JustifyLine leaves on a stretched draw item. Without one the
  // line has no stretch to take back and is handled as aligned to one side.
  bool anyJustified = false;
  for (int i = first; i <= last; ++i)
    if (DrawItems->Get(i)->GetSpaceCount() != 0) anyJustified = true;
  if (A == rvaJustify || A == rvaDistribute) {
    const bool paraEnd = last + 1 >= DrawItems->Count() || DrawItems->Get(last + 1)->FromNewPara;
    if (paraEnd) A = LastLineAlign(para, rtl);
    if ((A == rvaJustify || A == rvaDistribute) && !anyJustified) A = rtl ? rvaRight : rvaLeft;
  }
  // Line sorted by Left.
  std::vector<int> line;
  for (int i = first; i <= last; ++i) line.push_back(i);
  // After right-to-left reordering the index order is not the order on screen, and the steps below
  // move everything to the left or right of a place.
  std::sort(line.begin(), line.end(), [this](int a, int b) { return DrawItems->Get(a)->Left < DrawItems->Get(b)->Left; });
  if (A == rvaJustify || A == rvaDistribute) {
    long long E = 0;
    for (int i : line) {
      TRVDrawLineInfo* d = DrawItems->Get(i);
      if (d->GetSpaceCount() != 0) E += d->Width - d->GetTextWidth();
    }
    di->Width = NewWidth;
    int x = DrawItems->Get(line.front())->Left;
    for (int i : line) {
      TRVDrawLineInfo* d = DrawItems->Get(i);
      if (E > 0 && d->GetSpaceCount() != 0 && D > 0) {
        const int exp = d->Width - d->GetTextWidth();
        // Each stretched draw item gives in proportion to its stretch: with stretches of 10 and 20
        // and a growth of 15, they give 5 and 10. None gives more than it has, so a larger growth
        // makes the line longer.
        const int give = static_cast<int>(std::min<long long>(exp, exp * static_cast<long long>(D) / E));
        d->Width -= give;
      }
      d->Left = x;
      x += d->Width;
    }
    return;
  }
  // Tabs around the draw item absorb the growth first.
  int T1 = -1, T2 = -1;
  // This and the two tab positions found below index the sorted line, not DrawItems.
  const auto pos = std::find(line.begin(), line.end(), DItemNo) - line.begin();
  for (auto k = pos - 1; k >= 0; --k)
    if (GetItem(DrawItems->Get(line[static_cast<std::size_t>(k)])->ItemNo)->StyleNo == ItemKindTab) {
      T1 = static_cast<int>(k);
      break;
    }
  for (auto k = pos + 1; k < static_cast<long>(line.size()); ++k)
    if (GetItem(DrawItems->Get(line[static_cast<std::size_t>(k)])->ItemNo)->StyleNo == ItemKindTab) {
      T2 = static_cast<int>(k);
      break;
    }
  int rest = D;
  // An empty range, with b below a, moves nothing, so neighbours need no special case.
  auto moveRange = [&](long a, long b, int dx) {
    for (long k = a; k <= b; ++k) DrawItems->Get(line[static_cast<std::size_t>(k)])->Left += dx;
  };
  if (T1 >= 0) {
    auto* tab = static_cast<TRVTabItemInfo*>(GetItem(DrawItems->Get(line[static_cast<std::size_t>(T1)])->ItemNo));
    TRVDrawLineInfo* t1 = DrawItems->Get(line[static_cast<std::size_t>(T1)]);
    if (tab->Align == rvtaLeft && T2 >= 0) {
      TRVDrawLineInfo* t2 = DrawItems->Get(line[static_cast<std::size_t>(T2)]);
      // The following tab shrinks from its left side, and everything behind it stays put: growing
      // by 12 turns a tab 30 wide into one of 18. When the draw item shrinks, rest is negative and
      // the tab widens instead.
      const int take = std::min(rest, t2->Width);
      moveRange(pos + 1, T2 - 1, take);
      t2->Left += take;
      t2->Width -= take;
      rest -= take;
    } else if (tab->Align == rvtaRight) {
      // Text at a right tab has to keep its right end, so the tab before it gives the space and
      // the text moves left.
      const int take = std::min(rest, t1->Width);
      t1->Width -= take;
      moveRange(T1 + 1, pos, -take);
      rest -= take;
    } else if (tab->Align == rvtaCenter) {
      // Growth is shared between the tabs on both sides: of 9 pixels, 4 come from the tab before
      // and up to 5 from the one after.
      const int half = rest / 2;
      const int take1 = std::min(half, t1->Width);
      t1->Width -= take1;
      moveRange(T1 + 1, pos, -take1);
      rest -= take1;
      if (T2 >= 0) {
        TRVDrawLineInfo* t2 = DrawItems->Get(line[static_cast<std::size_t>(T2)]);
        const int take2 = std::min(rest, t2->Width);
        moveRange(pos + 1, T2 - 1, take2);
        t2->Left += take2;
        t2->Width -= take2;
        rest -= take2;
      }
    }
  }
  // Whatever the tabs could not absorb moves the line as its alignment demands: a right-aligned
  // line keeps its right end, a left-aligned one its left end.
  if (rest != 0) {
    const long n = static_cast<long>(line.size());
    if (A == rvaRight) {
      moveRange(0, pos, -rest);
    } else if (A == rvaCenter) {
      // Of 9 pixels, 4 go to the left, for the changed draw item as well, and 5 push what follows
      // to the right.
      moveRange(0, pos - 1, -(rest / 2));
      di->Left -= rest / 2;
      moveRange(pos + 1, n - 1, rest - rest / 2);
    } else {
      moveRange(pos + 1, n - 1, rest);
    }
  }
  di->Width = NewWidth;
}
