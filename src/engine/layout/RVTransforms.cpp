// Canvas transforms of rotated documents, the soft page breaks pagination leaves in a document,
// and scrolling a rectangle into view.
#include "engine/layout/RVFormattedData.h"
#include "engine/foundation/RVFuncs.h"
#include "platform/base/Ownership.h"
#include "platform/graphics/DeviceContext.h"
#include "platform/graphics/Graphics.h"

// ---- transforms --------------------------------------------------------------------------------

void TCustomRVFormattedData::PrepareTransform(TCanvas* Canvas, TRVStoreDocTransform& OldState, int ExtraX,
                                              int ExtraY, TRVTransformBase Base, int DocHeight) {
  // The record is cleared once here and not at each level, because the levels of a recursive call
  // share it.
  OldState = TRVStoreDocTransform{};
  PrepareTransformLevel(Canvas, OldState, ExtraX, ExtraY, Base, DocHeight, 0);
}

void TCustomRVFormattedData::PrepareTransformLevel(TCanvas* Canvas, TRVStoreDocTransform& OldState, int ExtraX,
                                                   int ExtraY, TRVTransformBase Base, int DocHeight, int Depth) {
  // A negative height asks for the document's own. The recursive call passes -1, so each parent is
  // turned by its own height and not by its child's.
  if (DocHeight < 0) DocHeight = DocumentHeight;
  int hoffs = GetHOffs(), voffs = GetVOffs(), valign = GetVerticalAlign();
  // The background of an in-place editor ignores vertical alignment, and it keeps the scroll
  // offsets only when the absolute parent is flagged as root.
  if (Base == rvtrbInplaceBackground) {
    valign = 0;
    TCustomRVData* absParent = GetAbsoluteParentData();
    if (!absParent || !absParent->GetFlags().Contains(rvflRoot)) hoffs = voffs = 0;
  }
  DoPrepareTransformLevel(Canvas, OldState, ExtraX, ExtraY, hoffs, voffs, GetWidth(), GetHeight(), DocHeight, valign,
                          Base, Depth);
}

void TCustomRVFormattedData::DoPrepareTransform(TCanvas* Canvas, TRVStoreDocTransform& OldState, int ExtraX,
                                                int ExtraY, int HOffs, int VOffs, int Width, int Height,
                                                int DocHeight, int VAlign, TRVTransformBase Base) {
  OldState = TRVStoreDocTransform{};
  DoPrepareTransformLevel(Canvas, OldState, ExtraX, ExtraY, HOffs, VOffs, Width, Height, DocHeight, VAlign, Base, 0);
}

void TCustomRVFormattedData::DoPrepareTransformLevel(TCanvas* Canvas, TRVStoreDocTransform& OldState, int ExtraX,
                                                     int ExtraY, int HOffs, int VOffs, int Width, int Height,
                                                     int DocHeight, int VAlign, TRVTransformBase Base, int Depth) {
  if (!Canvas || !Canvas->HandleAllocated()) return;
  TCustomRVData* parent = GetParentData();
  // A level below one whose parents already turned the canvas keeps the state they saved.
  bool record = true;
  // Parents are applied first, so this level's rotation works inside theirs. MaxNestingDepth and
  // the test against this end the climb if the parent chain loops.
  if (Base == rvtrbRecursive && parent && Depth < MaxNestingDepth) {
    if (TCustomRVFormattedData* p = RVFormattedOf(parent); p && p != this) {
      p->PrepareTransformLevel(Canvas, OldState, ExtraX, ExtraY, rvtrbRecursive, -1, Depth + 1);
      // The extra offsets went to the parent's level; adding them here too would shift the drawing
      // twice.
      ExtraX = ExtraY = 0;
      record = !OldState.Used;
    }
  }
  TRVDocRotation rotation = rvrotNone;
  switch (Base) {
    case rvtrbRoot:
    case rvtrbRecursive: rotation = GetRealRotation(false); break;
    case rvtrbAbsRoot: rotation = GetRealRotation(true); break;
    case rvtrbInplaceBackground:
      if (TCustomRVData* a = GetAbsoluteParentData()) rotation = a->GetRealRotation(false);
      break;
    case rvtrbLocal: rotation = GetRotation(); break;
  }
  const bool apply = rotation != rvrotNone || (!parent && GetRotation() != rvrotNone);
  // Used tells RestoreTransform whether there is anything to undo.
  if (record) OldState.Used = apply;
  if (!apply) return;

  HDC dc = Canvas->GetHandle();
  const bool wasAdvanced = ::GetGraphicsMode(dc) == GM_ADVANCED;
  // GDI accepts world transforms only in the advanced graphics mode.
  if (!wasAdvanced) ::SetGraphicsMode(dc, GM_ADVANCED);
  if (record) {
    // The matrix is saved only when the canvas was already in advanced mode. Otherwise the state
    // to return to is the identity in compatible mode, which needs no record.
    OldState.AdvancedMode = wasAdvanced;
    if (wasAdvanced) ::GetWorldTransform(dc, &OldState.XForm);
  }
  XFORM xf;
  MakeRotationTransform(xf, rotation, HOffs + ExtraX, VOffs + ExtraY, Width, Height, DocHeight, VAlign);
  // Left multiplication applies the new rotation before the existing transform, so a nested
  // document turns within its parent. A canvas that was in compatible mode has no transform to
  // combine with.
  if (wasAdvanced)
    ::ModifyWorldTransform(dc, &xf, MWT_LEFTMULTIPLY);
  else
    ::SetWorldTransform(dc, &xf);
}

void TCustomRVFormattedData::RestoreTransform(TCanvas* Canvas, const TRVStoreDocTransform& OldState) {
  if (!OldState.Used || !Canvas || !Canvas->HandleAllocated()) return;
  HDC dc = Canvas->GetHandle();
  // The order of the two calls in the other branch matters: GDI refuses to go back to compatible
  // mode while the world transform is not the identity.
  if (OldState.AdvancedMode) {
    ::SetWorldTransform(dc, &OldState.XForm);
  } else {
    ::ModifyWorldTransform(dc, nullptr, MWT_IDENTITY);
    ::SetGraphicsMode(dc, GM_COMPATIBLE);
  }
}

// ---- soft page breaks --------------------------------------------------------------------------

void TCustomRVFormattedData::AssignSoftPageBreak(IRVSoftPageBreakSource* Source, int PageNo) {
  if (!Source) return;
  if (!FSoftPageBreaks) FSoftPageBreaks = std::make_unique<TRVSoftPageBreakList>();
  // For a complex break the source stores the position in the item itself, and no entry is added
  // to the list here.
  if (Source->IsComplexSoftPageBreak(PageNo)) {
    Source->AssignComplexSoftPageBreakToItem(PageNo, this);
    return;
  }
  auto info = std::make_unique<TRVSoftPageBreakInfo>();
  Source->GetFirstItemOnPageEx(PageNo, info->ItemNo, info->Offset, info->ExtraData);
  HandOver(std::move(info), [this](TRVSoftPageBreakInfo* i) { FSoftPageBreaks->Add(i); });
}

// Gives null when no break was ever assigned or the index is out of range, so callers can probe
// without checking the count.
TRVSoftPageBreakInfo* TCustomRVFormattedData::GetSoftPageBreak(int Index) {
  if (!FSoftPageBreaks || Index < 0 || Index >= FSoftPageBreaks->Count()) return nullptr;
  return FSoftPageBreaks->Items(Index);
}

// ---- scrolling a rectangle into view -----------------------------------------------------------

void TCustomRVFormattedData::ShowRectangle(int Left, int Top, int Width, int Height) {
  const int hoffs = GetHOffs(), width = GetWidth();
  // Scrolls sideways only if part of the rectangle is outside, and then leaves a quarter of the
  // view to its left. With a view 400 wide and Left 500, the offset becomes 400 and the rectangle
  // starts 100 inside.
  if (Left < hoffs || Left + Width > hoffs + width) HScrollTo(Left - width / 4);
  const int bottom = Top + Height, v = GetVOffs(), h = GetHeight(), step = GetVSmallStep();
  // Taller than the view with its top already near the view's top: leave it.
  if (bottom > v + h - 2 * step && Top < v + step) return;
  // Scrolling down leaves one small step below the rectangle: with bottom 350, view height 100 and
  // step 10 the offset is 260, so the view ends at 360. Scrolling up puts the top exactly at the
  // view's top.
  if (bottom > v + h)
    ScrollTo(bottom + step - h, true);
  else if (Top < v)
    ScrollTo(Top, true);
}
