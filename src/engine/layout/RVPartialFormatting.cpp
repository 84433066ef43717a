// Partial reformatting: after an edit only the paragraphs around the change are formatted again,
// their draw items replaced in place, and the draw items below moved by the change in height.
// Formatting continues into the following paragraphs while floating boxes still reach them.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/document/RVMarkerItem.h"
#include "engine/document/RVTextItems.h"
#include "engine/layout/RVFormattedData.h"
#include "engine/layout/RVFormattingUtils.h"
#include "engine/styles/ParaInfo.h"
#include "platform/base/SysUtils.h"

void TCustomRVFormattedData::GetParaBoundsEx(int DINo1, int DINo2, int& ParaStart, int& ParaEnd, bool IncludeAdjacent) {
  const int n = DrawItems->Count();
  if (n == 0) {
    ParaStart = 0;
    ParaEnd = -1;
    return;
  }
  int s = std::clamp(DINo1, 0, n - 1);
  while (s > 0 && !(*DrawItems)[s]->FromNewPara) --s;
  if (IncludeAdjacent && s > 0) {
    --s;
    while (s > 0 && !(*DrawItems)[s]->FromNewPara) --s;
  }
  int e = std::clamp(DINo2, 0, n - 1);
  while (e + 1 < n && !(*DrawItems)[e + 1]->FromNewPara) ++e;
  if (IncludeAdjacent && e + 1 < n) {
    ++e;
    while (e + 1 < n && !(*DrawItems)[e + 1]->FromNewPara) ++e;
  }
  ParaStart = s;
  ParaEnd = std::max(e, s - 1);
}

void TCustomRVFormattedData::AdjustDrawItemsForFormatParas(int& StartDrawItemNo, int& EndDrawItemNo,
                                                           int /*ItemsInserted*/) {
  GetParaBoundsEx(StartDrawItemNo, EndDrawItemNo, StartDrawItemNo, EndDrawItemNo, false);
}

void TCustomRVFormattedData::FormatParas(int StartDrawItemNo, int EndDrawItemNo, int ItemsInserted,
                                         bool ThisLevelOnly) {
  EnsureWholeLayout();
  AdjustDrawItemsForFormatParas(StartDrawItemNo, EndDrawItemNo, ItemsInserted);
  FormatParasExact(StartDrawItemNo, EndDrawItemNo, ItemsInserted, false, ThisLevelOnly);
}

namespace {

// The top of the line that starts at draw item Index, where formatting started it: the smallest
// Top - ExtraSpaceAbove. Floating boxes on a line were stretched over the line when it was
// finished (at least FloatLineMinHeight high, upwards), so they count only on a line of floating
// boxes alone, and there by the bottom of their one-pixel place.
int LineTopAt(const TRVDrawLines& D, int Index) {
  bool any = false, anyFloat = false;
  int top = 0, floatTop = 0;
  for (int i = Index; i < D.Count() && (i == Index || !D[i]->FromNewLine); ++i) {
    const TRVDrawLineInfo* d = D[i];
    if (AsFloatingDrawItem(d)) {
      const int t = d->Top + d->Height - 1;
      floatTop = anyFloat ? std::min(floatTop, t) : t;
      anyFloat = true;
      continue;
    }
    const int t = d->Top - d->GetExtraSpaceAbove();
    top = any ? std::min(top, t) : t;
    any = true;
  }
  return any ? top : floatTop;
}

}  // namespace

// The draw items and the items a partial formatting lays out again, as its runs move on.
struct TCustomRVFormattedData::TPartialRange {
  int Start = 0, End = -1;   // the draw items (the old ones until they are replaced)
  int First = 0, Last = -1;  // the items
  int DrawCount = 0;         // the document's draw item count
  int ItemCount = 0;         // the document's item count
  // How many places further on the draw items after the range show their items (until they
  // are numbered again).
  int ItemsInserted = 0;
};

// What a run over the range keeps: where the line after it stood, the draw item count before
// it replaced the range's draw items, whether the document shares its item list, and the lowest
// floating box's bottom once it ended.
struct TCustomRVFormattedData::TPartialRun {
  int OldNextTop = -1;  // -1: no line after the range
  int CountBefore = 0;
  bool Shared = false;
  int FloatBottom = 0;
};

// What the range's end hands on to the lines below: the spacing to the next paragraph (whole
// pixels), how much further the carried fraction moves them, where the next line now starts,
// and that line (nil at the document's end).
struct TCustomRVFormattedData::TNextLine {
  int Gap = 0;
  int CarryShift = 0;
  int NewTop = 0;
  TRVDrawLineInfo* Line = nullptr;
};

void TCustomRVFormattedData::FormatParasExact(int StartDrawItemNo, int EndDrawItemNo, int ItemsInserted, bool NoCaching,
                                              bool ThisLevelOnly) {
  TRVStyle* st = GetRVStyle();
  if (!st) return;
  EnsureWholeLayout();
  StartPartialFormatting();
  NotifyBeforeFormat();
  TCustomRVData* absRoot = GetAbsoluteRootData();
  const bool hadPart = absRoot->State.Contains(rvstFormattingPart);
  absRoot->State.Include(rvstFormattingPart);
  // The strip to repaint (to the document's end when the lines below moved) and the items
  // formatted.
  TRect inval{0, 0, 0, 0};
  bool movedBelow = false;
  int firstFormatted = 0, lastFormatted = -1;
  try {
    TPartialRange R = FindPartialRange(StartDrawItemNo, EndDrawItemNo, ItemsInserted);
    firstFormatted = R.First;
    TRVFormattingState S;
    InitFormattingState(S, GetFormatCanvas(), NoCaching, /*Reformatting=*/false, ThisLevelOnly);
    const TFinally done([this, &S] { DoneFormattingState(S); });
    TPartialRun run = StartPartialRun(R, S, inval);
    lastFormatted = FormatPartialRuns(R, run, S);
    FinishPartialRun(R, run, S);
    const TNextLine next = TakeGapToNextPara(R, S);
    inval.Bottom = next.NewTop - GetVOffs() + 10;
    // The draw items below are renumbered when the range's draw items or its items changed, and
    // moved when its height did. Only lines that moved (or a new height) change the picture below
    // the strip: an item added on a line that keeps its place (a key after a picture) leaves it.
    if (R.ItemsInserted != 0 || R.DrawCount != run.CountBefore || next.NewTop != run.OldNextTop ||
        next.CarryShift != 0) {
      bool moved = false;
      const int bottom = ShiftDrawItemsBelow(R, run, next, S, moved);
      if (moved || GetDevBottomMargin(&S.SaD) + bottom != DocumentHeight) {
        SetHeightAfterPartialFormat(inval, S, bottom);
        movedBelow = true;
      }
    }
    AdjustChildrenCoords();
    LastItemFormatted = R.ItemCount - 1;
  } catch (...) {
    AlreadyFormatted = false;
    // The old draw items' entries not yet taken by new ones go: no empty entry stays in the list
    // for what reads the layout until it is made again.
    DrawItems->DeleteMarked();
    if (!hadPart) absRoot->State.Exclude(rvstFormattingPart);
    throw;
  }
  if (!hadPart) absRoot->State.Exclude(rvstFormattingPart);
  InvalidateFormattedStrip(inval, movedBelow);
  EnsureEmptyParagraph(firstFormatted, lastFormatted, true);
}

// Finds the draw items and the items to format again: whole paragraphs around the given draw
// items, with the lines below laid out under floating boxes; lowers the change mark over them.
TCustomRVFormattedData::TPartialRange TCustomRVFormattedData::FindPartialRange(int StartDrawItemNo, int EndDrawItemNo,
                                                                               int ItemsInserted) {
  int Start = StartDrawItemNo, End = EndDrawItemNo;
  int n = DrawItems->Count();
  Start = std::clamp(Start, 0, n);
  End = std::clamp(End, Start - 1, n - 1);
  // The range holds whole paragraphs. A line break starts a line but no paragraph: the lines
  // after it take their indents from the paragraph's first item (a list item's from its
  // marker), and an item that continues a line must be laid out after what stands before it on
  // that line. Draw items before the range show items that have not changed; those after it
  // show items ItemsInserted places further on.
  {
    const int first = Start == 0 ? 0 : (*DrawItems)[Start - 1]->ItemNo + 1;
    int v = first;
    while (v < ItemCount() && IsInvisibleItem(v)) ++v;
    if (first > 0 && v < ItemCount() && !IsDisplayedParaStart(v)) {
      const int paraFirst = GetParaFirstItemNo(v);
      while (Start > 0 && (*DrawItems)[Start - 1]->ItemNo >= paraFirst) --Start;
    }
  }
  auto toParaEnd = [this, n, ItemsInserted](int From, int& To) {
    while (To + 1 < n) {
      const TRVDrawLineInfo* next = (*DrawItems)[To + 1];
      const int item = next->ItemNo + ItemsInserted;
      if (item < 0 || item >= ItemCount()) break;
      const bool itemStart = To < 0 || (*DrawItems)[To]->ItemNo != next->ItemNo;
      if (itemStart && IsDisplayedParaStart(item)) break;
      ++To;
    }
    To = std::max(To, From - 1);
  };
  toParaEnd(Start, End);
  // Lines below laid out under floating boxes join the range. The mark is kept by a line's
  // first draw item, so the rest of such a line joins with it.
  int wEnd = End;
  while (wEnd + 1 < n && (!(*DrawItems)[wEnd + 1]->FromNewLine || (*DrawItems)[wEnd + 1]->FloatingAboveUsed)) ++wEnd;
  if (wEnd != End) {
    int s2 = Start;
    AdjustDrawItemsForFormatParas(s2, wEnd, ItemsInserted);
    toParaEnd(Start, wEnd);
  }
  // The items of the range.
  const int itemCount = ItemCount();
  int First = Start == 0 ? 0 : (*DrawItems)[Start - 1]->ItemNo + 1;
  int Last = End >= n - 1 ? itemCount - 1 : (*DrawItems)[End + 1]->ItemNo + ItemsInserted - 1;
  if (wEnd != End) {
    const int lastW = wEnd >= n - 1 ? itemCount - 1 : (*DrawItems)[wEnd + 1]->ItemNo + ItemsInserted - 1;
    if (lastW > Last) {
      Last = lastW;
      End = wEnd;
    }
  }
  // Past the last item (the range's items were all removed from the document's end) there is
  // nothing to format: the draw items before the range already show every item.
  if (First < itemCount) AdjustInItemsRange(First);
  Last = std::max(Last, -1);
  // Everything from the line before the range on may move or change (the lines below shift).
  {
    int mark = std::max(0, Start - 1);
    while (mark > 0 && mark < n && !(*DrawItems)[mark]->FromNewLine) --mark;
    DrawItems->LowerChangeMark(mark);
  }
  return {Start, End, First, Last, n, itemCount, ItemsInserted};
}

// Sets S to start the run at the range's top, sets the top of the strip to repaint, and marks the
// range's old draw items to go.
TCustomRVFormattedData::TPartialRun TCustomRVFormattedData::StartPartialRun(const TPartialRange& R,
                                                                            TRVFormattingState& S, TRect& Inval) {
  const int n = R.DrawCount, Start = R.Start, End = R.End;
  // Where the range starts and where the next line stood.
  int topY = GetDevTopMargin(&S.SaD);
  if (Start > 0) {
    int ls = Start - 1;
    while (ls > 0 && !(*DrawItems)[ls]->FromNewLine) --ls;
    for (int i = ls; i < Start; ++i) {
      TRVDrawLineInfo* d = (*DrawItems)[i];
      topY = std::max(topY, d->Top + d->Height + d->GetExtraSpaceBelow());
    }
  }
  TPartialRun run;
  run.OldNextTop = End + 1 < n ? LineTopAt(*DrawItems, End + 1) : -1;
  Inval = TRect(0, topY - GetVOffs() - 10, GetWidth(), 0);
  // The state of a run that starts at the line below topY, with the fraction of a pixel the
  // lines above left there (kept by the range's first line).
  S.BaseLineY = topY;
  if (Start > 0 && Start < n) S.Carry = S.TopCarry = (*DrawItems)[Start]->TopCarry;
  S.DrawItemCount = Start;
  if (Start < n && (*DrawItems)[Start]->FloatingAboveUsed) {
    S.Floats = std::make_unique<TRVFloatingDrawItems>();
    S.Floats->FillFloatingCrossingY(topY, Start, *DrawItems);
  }
  // The old draw items of the range go (their entries stay as a gap for the new ones).
  DrawItems->MarkForDelete(Start, End);
  run.CountBefore = n;
  run.Shared = SharesItemList();
  return run;
}

// Formats the range's items into new draw items, continuing paragraph by paragraph while
// floating boxes reach further (the range and the run move on to each next paragraph); returns
// the last item formatted.
int TCustomRVFormattedData::FormatPartialRuns(TPartialRange& R, TPartialRun& Run, TRVFormattingState& S) {
  const int itemCount = R.ItemCount;
  while (true) {
    FormatItemRun(R.First, R.Last, S.FormatCanvas, S);
    if (R.Last >= itemCount - 1) break;
    if (!(S.Floats && S.Floats->Count() > 0) && !S.LineHasFloat) break;
    DrawItems->DeleteMarked();
    const int n = R.DrawCount = DrawItems->Count();
    if (R.ItemsInserted != 0) {
      const int inserted = R.ItemsInserted;
      for (int i = S.DrawItemCount; i < n; ++i) (*DrawItems)[i]->ItemNo += inserted;
      R.ItemsInserted = 0;
    }
    if (n != Run.CountBefore && !Run.Shared) {
      const int delta = n - Run.CountBefore;
      for (int i = R.Last + 1; i < itemCount; ++i) {
        TCustomRVItemInfo* it = GetItem(i);
        if (it->DrawItemNo >= 0) it->DrawItemNo += delta;
      }
    }
    Run.CountBefore = n;
    R.First = R.Last + 1;
    int f2, l2;
    ExpandToParaSection(R.First, R.First, f2, l2);
    R.Last = l2;
    R.Start = S.DrawItemCount;
    R.End = R.Start - 1;
    while (R.End + 1 < n && (*DrawItems)[R.End + 1]->ItemNo <= R.Last) ++R.End;
    Run.OldNextTop = R.End + 1 < n ? LineTopAt(*DrawItems, R.End + 1) : -1;
    DrawItems->MarkForDelete(R.Start, R.End);
  }
  return R.Last;
}

// Finishes the run's last line, ends the run and drops the old draw items left marked.
void TCustomRVFormattedData::FinishPartialRun(TPartialRange& R, TPartialRun& Run, TRVFormattingState& S) {
  FinishTabSection(S);
  int extraBelow = 0;
  FinishLine(&S.SaD, /*LastLineOfParagraph=*/true, extraBelow, S);
  S.BaseLineY += extraBelow;
  Run.FloatBottom = TRVFloatingDrawItems::GetFloatBottom(S.Floats.get());
  DoneFormattingState(S);
  DrawItems->DeleteMarked();
  R.DrawCount = DrawItems->Count();
}

// Finds the spacing to the next paragraph, where the next line now starts and how the fraction of
// a pixel carried below the range changed.
TCustomRVFormattedData::TNextLine TCustomRVFormattedData::TakeGapToNextPara(const TPartialRange& R,
                                                                            TRVFormattingState& S) {
  TRVStyle* st = GetRVStyle();
  const int itemCount = R.ItemCount, Last = R.Last, n = R.DrawCount;
  int gap = 0, gapFrac = 0;
  int next = Last + 1;
  while (next < itemCount && IsInvisibleItem(next)) ++next;
  const bool nextExists = next < itemCount;
  const bool nextParaStart = nextExists && IsDisplayedParaStart(next);
  if (Last >= 0 && (!nextExists || nextParaStart)) {
    int lv = Last;
    while (lv >= 0 && IsInvisibleItem(lv)) --lv;
    if (lv >= 0) {
      const TRVStyleLength after = st->ParaStyles()->Items(GetDisplayedParaNo(lv))->GetSpaceAfter();
      const int whole = st->GetAsPixels(after);
      gap += whole;
      gapFrac += RVSubUnitsLeftY(st, after, &S.SaD, whole);
    }
  }
  if (nextParaStart) {
    TCustomRVItemInfo* ni = GetItem(next);
    const int p = ni->GetBoolValue(rvbpIgnorePara) ? 0 : GetDisplayedParaNo(next);
    const TRVStyleLength before = st->ParaStyles()->Items(p)->GetSpaceBefore();
    const int whole = st->GetAsPixels(before);
    gap += whole;
    gapFrac += RVSubUnitsLeftY(st, before, &S.SaD, whole);
  }
  // The next line takes the whole pixels of what the range's lines leave below their last
  // bottom, with its spacing and the part of its own height above the text that is not whole
  // pixels, as a whole run would; it keeps the new fraction for a reformatting from it.
  // carryShift: how much more the carry holds below the next line than it did, which moves the
  // lines further down by the whole pixels it makes them take (a full-line item takes none: its
  // line passes the change on; its spacing's fraction is taken to be the same as before).
  int carry = S.Carry + gapFrac;
  int carryShift = 0;
  bool takes = true;
  int oldRest = 0;
  TRVDrawLineInfo* nextLine = S.DrawItemCount < n ? (*DrawItems)[S.DrawItemCount] : nullptr;
  if (nextLine) {
    takes = nextLine->AboveSub != RVNoTake;
    if (takes)
      carry += nextLine->AboveSub;
    else
      carryShift = S.Carry - nextLine->TopCarry;
    oldRest = nextLine->TakenRest - RVTakenRestBias;
    nextLine->TopCarry = static_cast<std::int16_t>(std::clamp(S.Carry, -32767, 32767));
  }
  const int newNextTop = S.BaseLineY + S.PendingGap + gap + (takes ? RVTakeWholePixels(carry) : 0);
  if (nextLine && takes) {
    carryShift = carry - oldRest;
    nextLine->TakenRest = static_cast<std::uint8_t>(carry + RVTakenRestBias);
  }
  return {gap, carryShift, newNextTop, nextLine};
}

// Moves the draw items below the range by the change in height, gives them their items' new
// numbers and their items their new draw item numbers; returns the bottom of the content.
// (The values the loop reads are locals: stores through the draw items could otherwise alias
// them and make the loop read them again.)
int TCustomRVFormattedData::ShiftDrawItemsBelow(const TPartialRange& R, const TPartialRun& Run, const TNextLine& Next,
                                                TRVFormattingState& S, bool& Moved) {
  TRVStyle* st = GetRVStyle();
  const int n = R.DrawCount, itemCount = R.ItemCount, ItemsInserted = R.ItemsInserted, newNextTop = Next.NewTop;
  const bool shared = Run.Shared;
  int carryShift = Next.CarryShift;
  int delta = Run.OldNextTop >= 0 ? newNextTop - Run.OldNextTop : 0;
  // Without a line below, the range's last line ends the document: its bottom with the whole
  // pixels of the carry left below it, and the spacing after it in whole pixels, as a full
  // formatting gives the height (not the next line's top, which would take the spacing's
  // fraction too). With lines below, the carry at the end changes by what the last of them
  // passed on.
  int bottom = newNextTop;
  if (!Next.Line) {
    EndCarry = S.Carry;
    int c = S.Carry;
    bottom = S.BaseLineY + S.PendingGap + RVTakeWholePixels(c) + Next.Gap;
  }
  bool any = false;
  // The draw items and the item records lie apart in memory: the draw item kAhead places on is
  // asked for, and the record of the one half as far on, whose draw item is at hand by then.
  constexpr int kAhead = 16;
  void* const* items = shared ? nullptr : GetItems()->Data();
  for (int i = S.DrawItemCount; i < n; ++i) {
    if (i + kAhead < n) __builtin_prefetch((*DrawItems)[i + kAhead], 1);
    if (!shared && i + kAhead / 2 < n) {
      const int ahead = (*DrawItems)[i + kAhead / 2]->ItemNo + ItemsInserted;
      if (ahead >= 0 && ahead < itemCount)
        __builtin_prefetch(&static_cast<TCustomRVItemInfo*>(items[ahead])->DrawItemNo, 1);
    }
    TRVDrawLineInfo* d = (*DrawItems)[i];
    if (carryShift != 0 && d->FromNewLine && i > S.DrawItemCount) {
      d->TopCarry = static_cast<std::int16_t>(std::clamp(d->TopCarry + carryShift, -32767, 32767));
      if (d->AboveSub != RVNoTake) {
        const int rest = d->TakenRest - RVTakenRestBias;
        int c = rest + carryShift;
        delta += RVTakeWholePixels(c);
        d->TakenRest = static_cast<std::uint8_t>(c + RVTakenRestBias);
        carryShift = c - rest;
      }
    }
    Moved = Moved || delta != 0;
    d->Top += delta;
    d->BaseLine += delta;
    d->ItemNo += ItemsInserted;
    if (TRVFloatingDrawLineInfo* f = AsFloatingDrawItem(d)) {
      f->FloatTop += delta;
      bottom = std::max(bottom, f->GetFloatBottom());
    }
    if (!shared && (i == 0 || (*DrawItems)[i - 1]->ItemNo != d->ItemNo))
      static_cast<TCustomRVItemInfo*>(items[d->ItemNo])->DrawItemNo = i;
    bottom = std::max(bottom, d->Top + d->Height + d->GetExtraSpaceBelow());
    any = true;
  }
  if (any) {
    EndCarry += carryShift;
    int c = EndCarry;
    bottom += RVTakeWholePixels(c);
    int lv = itemCount - 1;
    while (lv >= 0 && IsInvisibleItem(lv)) --lv;
    if (lv >= 0) bottom += st->GetAsPixels(st->ParaStyles()->Items(GetDisplayedParaNo(lv))->GetSpaceAfter());
  }
  return std::max(bottom, Run.FloatBottom);
}

// Gives the document the height of content ending at Bottom (the area and scroll units follow)
// and widens the strip to repaint to what changed below.
void TCustomRVFormattedData::SetHeightAfterPartialFormat(TRect& Inval, TRVFormattingState& S, int Bottom) {
  const int bm = GetDevBottomMargin(&S.SaD);
  TRect& inval = Inval;
  inval.Bottom = std::max(Bottom - GetVOffs() + 10, DocumentHeight - bm + 10);
  inval.Bottom = std::min(inval.Bottom, GetHeight());
  if (bm + Bottom != DocumentHeight) {
    DocumentHeight = bm + Bottom;
    AdjustVScrollUnits();
    const int v = GetVOffs();
    AlreadyFormatted = true;
    if (IsVerticalText())
      SetDocumentAreaSize(DocumentHeight, GetAreaHeight(), /*UpdateH=*/true, /*AllowEvents=*/true);
    else
      SetDocumentAreaSize(GetAreaWidth(), DocumentHeight, /*UpdateH=*/true, /*AllowEvents=*/true);
    AlreadyFormatted = false;
    if (GetVOffs() != v) inval = TRect(0, 0, GetWidth(), GetHeight());
  }
}

namespace {

// Above this many paragraphs to format again, they are formatted in one run from the first to
// the last (each run moves the draw items below it once).
constexpr std::size_t kMaxSeparateRuns = 32;

// The justifiable draw item behind d (the kinds 1 to 4 derive from it), or nil: told by the kind
// code rather than a cast through the class tree, as it is asked of every renumbered marker.
TRVJustifyDrawLineInfo* AsJustifyDrawItem(TRVDrawLineInfo* d) {
  if (!d) return nullptr;
  const int kind = d->GetKindCode();
  return kind >= 1 && kind <= 4 ? static_cast<TRVJustifyDrawLineInfo*>(d) : nullptr;
}

// The texts that the markers around the one looked at were last measured with, by level: after
// an Enter or a deletion a renumbered marker mostly shows the text that a marker of its level a
// few places after or before it showed (each number moves on by one), so they are looked at
// before the table of measured texts, whose slots lie all over memory. The texts are copied in,
// short ones only.
class TNearMarkerTexts {
 public:
  void Add(const void* Level, std::u16string_view Text, const TSize& Size) {
    if (Text.empty() || Text.size() > kMaxLength) return;
    TEntry& e = FEntries[FNext];
    FNext = (FNext + 1) % kEntries;
    e.Level = Level;
    e.Length = static_cast<std::uint8_t>(Text.size());
    std::copy(Text.begin(), Text.end(), e.Chars);
    e.Size = Size;
  }
  const TSize* Find(const void* Level, std::u16string_view Text) const {
    if (Text.empty() || Text.size() > kMaxLength) return nullptr;
    for (const TEntry& e : FEntries)
      if (e.Length == Text.size() && e.Level == Level && std::equal(Text.begin(), Text.end(), e.Chars)) return &e.Size;
    return nullptr;
  }

 private:
  static constexpr std::size_t kEntries = 24, kMaxLength = 15;
  struct TEntry {
    const void* Level = nullptr;
    std::uint8_t Length = 0;
    char16_t Chars[kMaxLength] = {};
    TSize Size{0, 0};
  };
  TEntry FEntries[kEntries];
  std::size_t FNext = 0;
};

}  // namespace

std::size_t TCustomRVFormattedData::TMarkerTextSizes::HashOf(const void* Level, std::u16string_view Text) {
  return std::hash<std::u16string_view>()(Text) ^ (std::hash<const void*>()(Level) << 1);
}

std::size_t TCustomRVFormattedData::TMarkerTextSizes::SlotOf(const void* Level, std::u16string_view Text,
                                                             std::size_t Hash) const {
  const std::size_t mask = FSlots.size() - 1;
  std::size_t k = Hash & mask;
  while (FSlots[k].Used && (FSlots[k].Hash != Hash || FSlots[k].Level != Level || FSlots[k].Text != Text))
    k = (k + 1) & mask;
  return k;
}

const TSize* TCustomRVFormattedData::TMarkerTextSizes::Find(const void* Level, std::u16string_view Text) const {
  if (FCount == 0) return nullptr;
  const TSlot& slot = FSlots[SlotOf(Level, Text, HashOf(Level, Text))];
  return slot.Used ? &slot.Size : nullptr;
}

void TCustomRVFormattedData::TMarkerTextSizes::Prefetch(const void* Level, std::u16string_view Text) const {
  if (FCount == 0) return;
  __builtin_prefetch(&FSlots[HashOf(Level, Text) & (FSlots.size() - 1)]);
}

void TCustomRVFormattedData::TMarkerTextSizes::Add(const void* Level, std::u16string_view Text, const TSize& Size) {
  if (2 * (FCount + 1) > FSlots.size()) {
    std::vector<TSlot> old = std::move(FSlots);
    FSlots.assign(std::max<std::size_t>(64, 2 * old.size()), TSlot{});
    for (TSlot& o : old)
      if (o.Used) FSlots[SlotOf(o.Level, o.Text, o.Hash)] = std::move(o);
  }
  const std::size_t hash = HashOf(Level, Text);
  TSlot& slot = FSlots[SlotOf(Level, Text, hash)];
  if (slot.Used) return;
  slot = TSlot{Level, hash, std::u16string(Text), Size, true};
  ++FCount;
}

void TCustomRVFormattedData::TMarkerTextSizes::Clear() {
  FSlots.clear();
  FCount = 0;
}

std::vector<int> TCustomRVFormattedData::MarkItemsWithNumbersChangedInside(int FirstItemNo, int LastItemNo) {
  std::vector<int> r;
  FirstItemNo = std::max(FirstItemNo, 0);
  LastItemNo = std::min(LastItemNo, ItemCount() - 1);
  for (int i = FirstItemNo; i <= LastItemNo; ++i) {
    TCustomRVItemInfo* item = GetItem(i);
    if (item->StyleNo == ItemKindTable && item->NumbersChangedInside()) r.push_back(i);
  }
  return r;
}

namespace {

// The draw item an item record names, nil when it names none.
TRVDrawLineInfo* DrawItemOfRecord(TRVDrawLines& D, const TCustomRVItemInfo* Item) {
  const int dNo = Item->DrawItemNo;
  return dNo >= 0 && dNo < D.Count() ? D.Get(dNo) : nullptr;
}

// The level record of a marker and whether its text is measured, found once for each list and
// level met (a marker is asked for them several times).
class TMarkerLevels {
 public:
  struct TLevelOf {
    int ListNo = -1, Level = -1;
    TRVListLevel* Record = nullptr;
    bool Measures = false;
  };
  explicit TMarkerLevels(TRVStyle* St) : FStyle(St) {}
  const TLevelOf& Of(const TRVMarkerItemInfo* m) {
    TLevelOf& l = FLevels[static_cast<unsigned>(m->Level) % std::size(FLevels)];
    if (l.ListNo != m->ListNo || l.Level != m->Level || l.ListNo < 0) {
      l.ListNo = m->ListNo;
      l.Level = m->Level;
      l.Record = m->GetLevelInfo(FStyle);
      l.Measures = m->MeasuresDisplayString(FStyle);
    }
    return l;
  }

 private:
  TRVStyle* FStyle;
  TLevelOf FLevels[8];
};

}  // namespace

// The markers of a renumbered range that have draw items, with their present texts, and what
// becomes of each: its paragraph formatted again, or its draw item only painted again.
struct TCustomRVFormattedData::TRenumberedMarkers {
  struct TText {
    std::uint32_t Start, Length;
    int Index;
  };
  TRVMarkerList* List = nullptr;
  std::vector<int> Markers;
  // The markers' present texts, one after the other (Markers[k]'s from Texts[k]): the texts the
  // numbering left to make are made here only to look up their sizes and stay left to make, so
  // that only those read later (painted, saved) are made for good.
  // Each marker's place in the marker list is kept too (-1: not known).
  std::u16string TextChars;
  std::vector<TText> Texts;
  // Whether markers of the documents inside this one were met (all may have been renumbered
  // when the range's own markers are not in the list).
  bool Nested = false;
  std::vector<int> Reformat, Repaint;

  void KeepText(std::u16string_view Text, int Index) {
    Texts.push_back({static_cast<std::uint32_t>(TextChars.size()), static_cast<std::uint32_t>(Text.size()), Index});
    TextChars += Text;
  }
  std::u16string_view TextOf(std::size_t k) const {
    return std::u16string_view(TextChars).substr(Texts[k].Start, Texts[k].Length);
  }
};

void TCustomRVFormattedData::FormatRenumberedParas(int FirstItemNo, int LastItemNo) {
  TRVStyle* st = GetRVStyle();
  const int itemCount = ItemCount();
  FirstItemNo = std::max(FirstItemNo, 0);
  LastItemNo = std::min(LastItemNo, itemCount - 1);
  if (!st || FirstItemNo > LastItemNo || DrawItems->Count() == 0) return;
  // A printing layout keeps no marker sizes of its own: everything is formatted again.
  if (GetFlags().Contains(rvflPrinting)) {
    FormatItemsAgain(FirstItemNo, LastItemNo);
    return;
  }
  TRenumberedMarkers R;
  CollectRenumberedMarkers(R, FirstItemNo, LastItemNo);
  MeasureRenumberedMarkers(R, st);
  // The items holding documents whose markers now show other numbers (a list continued in a
  // table's cells) are laid out again with their paragraphs.
  if (R.Nested) {
    const std::vector<int> holders = MarkItemsWithNumbersChangedInside(FirstItemNo, LastItemNo);
    if (!holders.empty()) {
      std::vector<int> all;
      all.reserve(R.Reformat.size() + holders.size());
      std::merge(R.Reformat.begin(), R.Reformat.end(), holders.begin(), holders.end(), std::back_inserter(all));
      all.erase(std::unique(all.begin(), all.end()), all.end());
      R.Reformat = std::move(all);
    }
  }
  FormatParasOfResizedMarkers(R);
  RepaintRenumberedMarkers(R);
}

// Formats again the paragraphs' draw items of items First..Last (this document's level only).
void TCustomRVFormattedData::FormatItemsAgain(int First, int Last) {
  int firstD = -1, lastD = -1;
  for (int i = First; i <= Last && firstD < 0; ++i) firstD = Item2FirstDrawItem(i);
  for (int i = Last; i >= First && lastD < 0; --i) lastD = Item2LastDrawItem(i);
  if (firstD >= 0 && lastD >= firstD) FormatParasExact(firstD, lastD, 0, /*NoCaching=*/false, /*ThisLevelOnly=*/true);
}

// Finds the markers of items FirstItemNo..LastItemNo that have draw items, in document order,
// with their present texts.
void TCustomRVFormattedData::CollectRenumberedMarkers(TRenumberedMarkers& R, int FirstItemNo, int LastItemNo) {
  const int itemCount = ItemCount();
  // The markers of the range with draw items: from the first marker of the range on, the marker
  // list holds them in document order, among the markers of the documents inside this one, which
  // are told apart by their draw items (a marker of this document is the item its draw item
  // names); the text items between them are not visited.
  std::vector<int>& markers = R.Markers;
  TRVMarkerList* list = R.List = GetMarkers(/*AllowCreate=*/false);
  int firstMarker = FirstItemNo;
  // A table before the first marker of this document holds markers listed before that one, which
  // the walk below does not reach.
  bool tableBefore = false;
  for (; firstMarker <= LastItemNo && GetItem(firstMarker)->StyleNo != ItemKindListMarker; ++firstMarker)
    tableBefore = tableBefore || GetItem(firstMarker)->StyleNo == ItemKindTable;
  // The first marker's place, looked for beside the place it last held: asking the list for it
  // would give every marker after an insertion or a deletion its place again, a pass over the
  // rest of the document that the markers' numbering did not need.
  int from = -1;
  if (list && firstMarker <= LastItemNo) {
    auto* first = static_cast<TRVMarkerItemInfo*>(GetItem(firstMarker));
    const int held = first->FCachedIndexInList;
    for (int k = std::max(held - 4, 0); held >= 0 && k <= held + 4 && k < list->Count() && from < 0; ++k)
      if (list->Items(k) == first) from = k;
  }
  R.Nested = from < 0 || tableBefore;
  if (from >= 0) {
    const int drawCount = DrawItems->Count();
    // A marker of this document mostly stands a few items after the one before it: it is looked
    // for there in the item table (no item record read), and only when not found there through
    // its draw item.
    void* const* items = GetItems()->Data();
    constexpr int kNear = 8, kAhead = 8;
    int after = firstMarker;  // the first item the next marker of this document may be
    const int listCount = list->Count();
    for (int k = from; k < std::min(from + kAhead, listCount); ++k) __builtin_prefetch(list->Items(k));
    // The texts are read on the way.
    TRVMarkerList::TTextWalk walk(list, from, /*Keep=*/false);
    for (int k = from; k < listCount; ++k) {
      if (k + kAhead < listCount) __builtin_prefetch(list->Items(k + kAhead));
      TRVMarkerItemInfo* m = list->Items(k);
      walk.Visit(k);
      int itemNo = -1;
      for (int i = after; i < std::min(after + kNear, itemCount) && itemNo < 0; ++i)
        if (items[i] == m) itemNo = i;
      if (itemNo < 0) {
        const int dNo = m->DrawItemNo;
        // Not a marker of this document: one of a document inside it (a cell).
        if (dNo < 0 || dNo >= drawCount || DrawItems->Get(dNo)->ItemNo < 0 ||
            DrawItems->Get(dNo)->ItemNo >= itemCount || GetItem(DrawItems->Get(dNo)->ItemNo) != m) {
          R.Nested = true;
          continue;
        }
        itemNo = DrawItems->Get(dNo)->ItemNo;
      } else if (m->DrawItemNo < 0 || m->DrawItemNo >= drawCount) {
        after = itemNo + 1;
        continue;
      }
      if (itemNo > LastItemNo) break;
      after = itemNo + 1;
      if (itemNo >= FirstItemNo) {
        markers.push_back(itemNo);
        R.KeepText(walk.Text(), k);
      }
    }
  } else {
    for (int i = firstMarker; i <= LastItemNo; ++i) {
      TCustomRVItemInfo* item = GetItem(i);
      if (item->StyleNo == ItemKindListMarker && item->DrawItemNo >= 0) {
        markers.push_back(i);
        R.KeepText(static_cast<TRVMarkerItemInfo*>(item)->DisplayString(), -1);
      }
    }
  }
}

// Measures each collected marker with its present text, against the size its draw item was laid
// out with: one of another size goes to R.Reformat, one of the same size to R.Repaint.
void TCustomRVFormattedData::MeasureRenumberedMarkers(TRenumberedMarkers& R, TRVStyle* st) {
  const std::vector<int>& markers = R.Markers;
  std::vector<int>& reformat = R.Reformat;
  TRVMarkerList* list = R.List;
  auto markerAt = [this](int ItemNo) { return static_cast<TRVMarkerItemInfo*>(GetItem(ItemNo)); };
  TMarkerLevels levels(st);
  // 1. The texts measured so far, by level (kept since the last full formatting), joined at the
  // first text not found there by those the renumbered markers were measured with: a renumbered
  // marker mostly shows a text that another marker of its level near it showed before (each
  // number moves on by one).
  bool seeded = false;
  auto seedKnown = [this, &markers, &markerAt, &levels, &seeded] {
    if (seeded) return;
    seeded = true;
    for (int i : markers) {
      TRVMarkerItemInfo* m = markerAt(i);
      if (!m->MeasuredText.empty()) FMarkerTextSizes.Add(levels.Of(m).Record, m->MeasuredText, m->MeasuredTextSize);
    }
  };
  // 2. Each marker's size with its present text, against the size its draw item was laid out
  // with.
  TCanvas* canvas = GetFormatCanvas();
  TRVScreenAndDevice sad;
  InitScreenAndDevice(canvas, sad);
  // The markers to repaint. Their draw items are read only for the strip to repaint, at the end:
  // the markers of this document stand on lines of their own, one below the other in the order
  // of their items, so the strip runs from the first one's top to the last one's bottom.
  auto noteRepaint = [&R](int ItemNo) { R.Repaint.push_back(ItemNo); };
  // The texts the markers were measured with, kNearAhead markers ahead of the one looked at and
  // as many again behind it.
  TNearMarkerTexts near;
  constexpr std::size_t kNearAhead = 8;
  auto addNear = [&](std::size_t k) {
    const TRVMarkerItemInfo* m = markerAt(markers[k]);
    if (!m->MeasuredText.empty()) near.Add(levels.Of(m).Record, m->MeasuredText, m->MeasuredTextSize);
  };
  for (std::size_t k = 0; k < std::min(kNearAhead, markers.size()); ++k) addNear(k);
  for (std::size_t k = 0; k < markers.size(); ++k) {
    const int i = markers[k];
    TRVMarkerItemInfo* m = markerAt(i);
    if (k + kNearAhead < markers.size()) addNear(k + kNearAhead);
    // The marker's texts lie apart from its record, and the slot of its new text in the table
    // anywhere in it: the texts of the marker kTextsAhead on are asked for now, and the slot of
    // the one kSlotAhead on, whose texts are at hand by then (when it is to be looked up there).
    constexpr std::size_t kTextsAhead = 4, kSlotAhead = 2;
    if (k + kTextsAhead < markers.size()) __builtin_prefetch(markerAt(markers[k + kTextsAhead])->MeasuredText.data());
    if (k + kSlotAhead < markers.size()) {
      TRVMarkerItemInfo* ahead = markerAt(markers[k + kSlotAhead]);
      if (R.TextOf(k + kSlotAhead) != ahead->MeasuredText)
        FMarkerTextSizes.Prefetch(levels.Of(ahead).Record, R.TextOf(k + kSlotAhead));
    }
    const std::u16string_view text = R.TextOf(k);
    const TMarkerLevels::TLevelOf& levelInfo = levels.Of(m);
    TRVListLevel* level = levelInfo.Record;
    if (!levelInfo.Measures) {
      noteRepaint(i);  // a bullet or a picture: the number changes no size
      continue;
    }
    if (m->MeasuredText.empty()) {
      reformat.push_back(i);
      continue;
    }
    if (text == m->MeasuredText) {
      noteRepaint(i);
      continue;
    }
    const TSize* known = near.Find(level, text);
    if (!known) known = FMarkerTextSizes.Find(level, text);
    if (!known && !seeded) {
      seedKnown();
      known = FMarkerTextSizes.Find(level, text);
    }
    // A text of the same size as the one its draw item was laid out with gives the marker the
    // sizes it has: it is only painted again. It keeps the text it was measured with, with that
    // text's size (a true pair for the table), and its own text stays left to make.
    if (known && *known == m->MeasuredTextSize && !text.empty()) {
      noteRepaint(i);
      continue;
    }
    // Measured or formatted again, the marker shows its own text: that one is made now.
    if (R.Texts[k].Index >= 0) list->MakeText(R.Texts[k].Index);
    int w = 0, h = 0, d = 0, o = 0, offset = 0, minW = 0;
    TSize textSize(0, 0);
    m->MeasureMarker(canvas, this, &sad, /*ForMinWidth=*/false, w, h, d, o, offset, minW, known, &textSize);
    if (!known) FMarkerTextSizes.Add(level, text, textSize);
    TRVDrawLineInfo* item = DrawItemOfRecord(*DrawItems, m);
    TRVJustifyDrawLineInfo* j = AsJustifyDrawItem(item);
    // The marker's minimal width follows from these with the level's indents, so it stands too.
    if (!j || w != m->FWidth || h != m->FHeight || d != m->FDescent || o != m->FOverhang ||
        offset != j->GetMarkerOffset()) {
      reformat.push_back(i);
      continue;
    }
    m->MeasuredText = m->DisplayString();
    m->MeasuredTextSize = textSize;
    noteRepaint(i);
  }
}

// Formats again the paragraphs of R.Reformat.
void TCustomRVFormattedData::FormatParasOfResizedMarkers(const TRenumberedMarkers& R) {
  const std::vector<int>& reformat = R.Reformat;
  // 3. The paragraphs whose markers changed size, the last first (the draw items before a
  // formatted paragraph keep their numbers).
  if (reformat.size() > kMaxSeparateRuns) {
    int first = 0, last = -1;
    ExpandToPara(reformat.front(), reformat.back(), first, last);
    FormatItemsAgain(first, last);
  } else {
    for (auto r = reformat.rbegin(); r != reformat.rend(); ++r) {
      int first = *r, last = *r;
      ExpandToPara(first, first, first, last);
      FormatItemsAgain(first, last);
    }
  }
}

// Paints again the strip from the first to the last marker of R.Repaint.
void TCustomRVFormattedData::RepaintRenumberedMarkers(const TRenumberedMarkers& R) {
  const std::vector<int>& repaint = R.Repaint;
  // 4. The markers that kept their size show their new texts (their draw items read after the
  // paragraphs were formatted, which may have moved them).
  int top = INT_MAX, bottom = INT_MIN;
  auto noteStrip = [&](int ItemNo) {
    const TRVDrawLineInfo* d = DrawItemOfRecord(*DrawItems, GetItem(ItemNo));
    if (!d) return false;
    top = std::min(top, d->Top);
    bottom = std::max(bottom, d->Top + d->Height);
    return true;
  };
  for (auto r = repaint.begin(); r != repaint.end() && !noteStrip(*r); ++r) {
  }
  for (auto r = repaint.rbegin(); r != repaint.rend() && !noteStrip(*r); ++r) {
  }
  if (top <= bottom) InvalidateRect(TRect(0, top - GetVOffs() - 10, GetWidth(), bottom - GetVOffs() + 10), false);
}
