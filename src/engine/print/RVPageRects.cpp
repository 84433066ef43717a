/*
 * Prints the items of a source document inside another printed page, either in a fixed rectangle
 * or as an endnote below the main text. The items are shared with the source, so the destructors
 * detach the list instead of freeing it. Canvas, colour mode and device metrics come from the
 * viewer's main data, while style and rotation of a rectangle come from its source. Page-start
 * methods turn stored page positions into offsets on the parent page, and background requests
 * climb the parent chain, with coordinates shifted at each step.
 */
#include "engine/print/RVPageRects.h"

#include "engine/document/RVNoteItems.h"
#include "engine/print/RVPrintableViewer.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVStyle.h"
#include "platform/graphics/Pictures.h"

// ---- TRectPtblRVData ----------------------------------------------------------------------------

TRectPtblRVData::TRectPtblRVData(TCustomPrintableRV* ViroZere, TCustomPrintableRVData* ParentPrintData,
                                 TCustomRVData* SourceDataForPrinting)
    : TCustomMultiPagePtblRVData(ViroZere),
      FSourceDataForPrinting(SourceDataForPrinting),
      FParentPrintData(ParentPrintData),
      FPrintableRV(ViroZere) {
  // Without a source nothing is shared, and the style and rotation getters below use their
  // fallbacks.
  if (SourceDataForPrinting) ShareItemsFrom(SourceDataForPrinting);
}

// The items belong to the source document: this document lets go of them before the base
// classes clear (which would no longer see that the list is shared).
TRectPtblRVData::~TRectPtblRVData() {
  // An exception leaving a destructor would end the program, so one thrown by the clearing stops
  // here.
  try {
    // The draw items alone, passing over the viewer data's clearing: the shared list stays whole.
    TCustomRVFormattedData::Clear();  // NOLINT(bugprone-parent-virtual-call)
  } catch (...) {
  }
  // Placed after the try block, so the list is let go of even when the clearing throws.
  FItems = nullptr;
  FOwnsItems = false;
}

// The cast gives null when the viewer's data is of another type, which is why callers test the
// result. FPrintableRV itself is dereferenced unchecked and must not be null.
TCustomMainPtblRVData* TRectPtblRVData::GetMainData() const {
  return dynamic_cast<TCustomMainPtblRVData*>(FPrintableRV->GetRVData());
}

// Starts from the negated printable top and adds the start of the page, counted from 1. With Top
// 100, DY 20 and a StartY of 500 the result is 380. A page number out of range, or no page list,
// leaves just the -120.
int TRectPtblRVData::GetPageStartY(int PageNo, int /*GlobalPageNo*/) {
  int r = -Top - DY;
  if (Pages && PageNo >= 1 && PageNo <= Pages->Count()) r += Pages->GetItem(PageNo - 1)->StartY;
  return r;
}

// Same sum as GetPageStartY, taken from StartY2.
int TRectPtblRVData::GetPageStartY2(int PageNo, int /*GlobalPageNo*/) {
  int r = -Top - DY;
  if (Pages && PageNo >= 1 && PageNo <= Pages->Count()) r += Pages->GetItem(PageNo - 1)->StartY2;
  return r;
}

void TRectPtblRVData::SetPageRect(int ALeft, int ATop, int AWidth, int AHeight) {
  Left = ALeft;
  Top = ATop;
  Width = AWidth;
  Height = AHeight;
}

// Copies the metrics the main data already holds, so the canvas is not consulted. Without main
// data SaD keeps what the caller put in it.
void TRectPtblRVData::InitScreenAndDevice(TCanvas* /*Canvas*/, TRVScreenAndDevice& SaD) {
  if (TCustomMainPtblRVData* m = GetMainData()) SaD = m->PrnSad;
}

TCanvas* TRectPtblRVData::GetCanvas() {
  TCustomMainPtblRVData* m = GetMainData();
  return m ? m->PrinterCanvas : nullptr;
}

// No preparation happens here: the rectangle draws on the canvas the main data already uses, which
// may be null.
TCanvas* TRectPtblRVData::InitPrinterCanvas() { return GetCanvas(); }

TRVColorMode TRectPtblRVData::GetColorMode() {
  TCustomMainPtblRVData* m = GetMainData();
  return m ? m->ColorMode : rvcmPrinterColor;
}

// The shared items carry paragraph numbers that index the source's style tables, so the style has
// to come from the same document.
TRVStyle* TRectPtblRVData::GetRVStyle() const {
  return FSourceDataForPrinting ? FSourceDataForPrinting->GetRVStyle() : TCustomMultiPagePtblRVData::GetRVStyle();
}

TRVDocRotation TRectPtblRVData::GetRotation() const {
  return FSourceDataForPrinting ? FSourceDataForPrinting->GetRotation() : rvrotNone;
}

// A source that is not formatted data counts as having no vertical fonts.
bool TRectPtblRVData::UseVerticalFonts() {
  if (!FSourceDataForPrinting || !FSourceDataForPrinting->AsFormattedData()) return false;
  return FSourceDataForPrinting->UseVerticalFonts();
}

TCustomRVData* TRectPtblRVData::GetParentData() const { return FParentPrintData; }
TCustomRVData* TRectPtblRVData::GetAbsoluteParentData() const { return FParentPrintData; }

// Climbs parent by parent; a rectangle without a parent is its own root.
TCustomRVData* TRectPtblRVData::GetRootData() {
  return FParentPrintData ? FParentPrintData->GetRootData() : this;
}

TCustomRVData* TRectPtblRVData::GetAbsoluteRootData() {
  return FParentPrintData ? FParentPrintData->GetAbsoluteRootData() : this;
}

// Passed up with item and rectangle unchanged; without a parent the notification is dropped.
void TRectPtblRVData::DoDrawHyperlink(TCustomRVData* RVData, int ItemNo, const TRect& R) {
  if (FParentPrintData) FParentPrintData->DoDrawHyperlink(RVData, ItemNo, R);
}

void TRectPtblRVData::DoDrawCheckpoint(TCustomRVData* RVData, int ItemNo, int X, int Y) {
  if (FParentPrintData) FParentPrintData->DoDrawCheckpoint(RVData, ItemNo, X, Y);
}

// A plain rectangle is a sub-document only if its parent is; headers, footnotes and sidenotes
// override this with a fixed true.
bool TRectPtblRVData::IsPageSubDocument() { return FParentPrintData && FParentPrintData->IsPageSubDocument(); }

bool TRectPtblRVData::AllowTransparentDrawing() {
  return FParentPrintData && FParentPrintData->AllowTransparentDrawing();
}

// The test against this matters: a document without a parent is its own root, and asking it again
// would recurse without end.
bool TRectPtblRVData::NoMetafiles() {
  auto* root = dynamic_cast<TCustomPrintableRVData*>(GetAbsoluteRootData());
  return root && root != this && root->NoMetafiles();
}

// Guarded against self-recursion like NoMetafiles, with 0 as the answer when there is no other
// root to ask.
int TRectPtblRVData::MetafilePixelsPerInch() {
  auto* root = dynamic_cast<TCustomPrintableRVData*>(GetAbsoluteRootData());
  return root && root != this ? root->MetafilePixelsPerInch() : 0;
}

// What lies behind a rectangle of this document: its paragraph's opaque background, else what the
// parent shows there (for a transparent rectangle) with the paragraph's background over it.
void TRectPtblRVData::DrawBackToBitmapEx(int ALeft, int ATop, TBitmap* bmp, const TRVScreenAndDevice& sad,
                                         int ItemBackgroundLayer, bool RelativeToItem, bool AllowBitmaps,
                                         bool ParentAllowBitmaps, int PageNo) {
  if (!bmp) return;
  // Moves the origin from the item to the document. Draw item positions are in device units and
  // the bitmap's in screen units, hence the conversion.
  if (RelativeToItem && FDrawItem) {
    ALeft += DeviceToScreenX(FDrawItem->Left, sad);
    ATop += DeviceToScreenY(FItemTop - GetPrintableAreaTop(PageNo), sad);
  }
  TRVStyle* style = GetRVStyle();
  TParaInfo* para = FParaStyle;
  // The paragraph of the item being drawn takes precedence; FParaStyle serves when there is no
  // draw item or no style.
  if (FDrawItem && style) para = style->ParaStyles()->Items(GetItemPara(FDrawItem->ItemNo));
  TRVBackgroundRect* back = para ? para->Background() : nullptr;
  const TRect whole(0, 0, bmp->GetWidth(), bmp->GetHeight());
  // Only a full opacity value with a real colour hides everything behind it, so the parent need
  // not be asked. At 50000, for example, the next branch is tried.
  if (back && back->Color != clNone && back->Opacity == 100000) {
    bmp->GetCanvas()->Brush().SetColor(ApplyBackColorMode(back->Color, GetColorMode()));
    bmp->GetCanvas()->Brush().SetStyle(bsSolid);
    bmp->GetCanvas()->FillRect(whole);
  } else if ((ComplexBackground || Transparent) && FParentPrintData) {
    // A ban from the caller is folded into AllowBitmaps, so it also holds for the parent's
    // drawing.
    if (!ParentAllowBitmaps) AllowBitmaps = false;
    // Shifts the origin by the distance between the two printable areas: with lefts of 300 and
    // 100, 200 device units are converted and added. RelativeToItem is false because the item
    // offset was applied above. Rotation here is passed on as a ban on bitmaps for levels beyond
    // the parent.
    FParentPrintData->DrawBackToBitmapEx(
        ALeft + DeviceToScreenX(GetPrintableAreaLeft(PageNo) - FParentPrintData->GetPrintableAreaLeft(PageNo), sad),
        ATop + DeviceToScreenY(GetPrintableAreaTop(PageNo) + VOffsInRotatedCell -
                                   FParentPrintData->GetPrintableAreaTop(PageNo),
                               sad),
        bmp, sad, ItemBackgroundLayer - 1, false, AllowBitmaps, GetRotation() == rvrotNone, PageNo);
    // Must follow the parent's drawing, which would otherwise paint over the paragraph background.
    if (back && style) back->Draw(whole, bmp->GetCanvas(), false, GetColorMode(), style->GetGraphicInterface(), true);
  } else {
    TCustomMultiPagePtblRVData::DrawBackToBitmapEx(ALeft, ATop, bmp, sad, ItemBackgroundLayer, RelativeToItem,
                                                   AllowBitmaps, ParentAllowBitmaps, PageNo);
    return;
  }
  // Items have no background of their own to print into the bitmap yet: the item layer is left
  // to them when they get one.
  (void)ItemBackgroundLayer;
}

// ---- TRVHeaderFooterRVData ----------------------------------------------------------------------

TRVHeaderFooterRVData::~TRVHeaderFooterRVData() = default;

// A header or footer has a single page, so other numbers give null. The list stays owned by this
// object.
TRVSidenoteList* TRVHeaderFooterRVData::GetSidenoteList(int PageNo) {
  return PageNo == 1 ? Sidenotes.get() : nullptr;
}

// The parent page shows what lies behind the header: only the vertical position differs.
void TRVHeaderFooterRVData::DrawBackToBitmapEx(int ALeft, int ATop, TBitmap* bmp, const TRVScreenAndDevice& sad,
                                               int ItemBackgroundLayer, bool RelativeToItem, bool AllowBitmaps,
                                               bool ParentAllowBitmaps, int PageNo) {
  if (!FParentPrintData) return;
  // With Top 50 and a parent area starting at 200, the shift is -150 device units before
  // conversion, since a header lies above the text area.
  FParentPrintData->DrawBackToBitmapEx(ALeft,
                                       ATop + DeviceToScreenY(Top - FParentPrintData->GetPrintableAreaTop(PageNo), sad),
                                       bmp, sad, ItemBackgroundLayer, RelativeToItem, AllowBitmaps, ParentAllowBitmaps,
                                       PageNo);
}

// ---- TRVEndnotePtblRVData -----------------------------------------------------------------------

TRVEndnotePtblRVData::TRVEndnotePtblRVData(TCustomPrintableRV* ViroZere)
    : TCustomMultiPagePtblRVData(ViroZere), FPrintableRV(ViroZere) {
  // An endnote is paginated on its own, so it needs its own page list; the page-start methods
  // return 0 without one.
  Pages = std::make_unique<TRVPageCollection>();
  ParentDrawsBack = true;
}

TRVEndnotePtblRVData::~TRVEndnotePtblRVData() {
  try {
    TCustomRVFormattedData::Clear();  // NOLINT(bugprone-parent-virtual-call): the shared list stays whole
  } catch (...) {
  }
  // Same release as in TRectPtblRVData: after the draw items are cleared, and even if that threw.
  FItems = nullptr;
  FOwnsItems = false;
}

TCustomMainPtblRVData* TRVEndnotePtblRVData::GetMainData() const {
  return dynamic_cast<TCustomMainPtblRVData*>(FPrintableRV->GetRVData());
}

// Parent and root are both the main document, since endnotes hang directly below it. Unlike a
// rectangle, an endnote never names itself as root, so the result can be null.
TCustomRVData* TRVEndnotePtblRVData::GetParentData() const { return GetMainData(); }
TCustomRVData* TRVEndnotePtblRVData::GetRootData() { return GetMainData(); }
TCustomRVData* TRVEndnotePtblRVData::GetAbsoluteParentData() const { return GetMainData(); }
TCustomRVData* TRVEndnotePtblRVData::GetAbsoluteRootData() { return GetMainData(); }

// Endnote is not a constructor argument; until it is assigned there is no source.
TCustomRVData* TRVEndnotePtblRVData::GetSourceRVDataForPrinting() {
  return Endnote ? static_cast<TCustomRVData*>(Endnote->GetDocument()) : nullptr;
}

// Lets the main data do the setup with the given canvas, where a rectangle copies the finished
// metrics.
void TRVEndnotePtblRVData::InitScreenAndDevice(TCanvas* Canvas, TRVScreenAndDevice& SaD) {
  if (TCustomMainPtblRVData* m = GetMainData()) m->InitScreenAndDevice(Canvas, SaD);
}

TCanvas* TRVEndnotePtblRVData::GetCanvas() {
  TCustomMainPtblRVData* m = GetMainData();
  return m ? m->PrinterCanvas : nullptr;
}

TRVStyle* TRVEndnotePtblRVData::GetRVStyle() const {
  TCustomMainPtblRVData* m = GetMainData();
  return m ? m->GetRVStyle() : nullptr;
}

TRVColorMode TRVEndnotePtblRVData::GetColorMode() {
  TCustomMainPtblRVData* m = GetMainData();
  return m ? m->ColorMode : rvcmPrinterColor;
}

int TRVEndnotePtblRVData::GetPrintableAreaLeft(int PageNo) {
  TCustomMainPtblRVData* m = GetMainData();
  return m ? m->GetPrintableAreaLeft(PageNo) : 0;
}

int TRVEndnotePtblRVData::GetPrintableAreaTop(int PageNo) {
  TCustomMainPtblRVData* m = GetMainData();
  return m ? m->GetPrintableAreaTop(PageNo) : 0;
}

// PageNo counts the endnote's own pages from 1, while GlobalPageNo picks the margins of the
// printed page. With StartY 1000, margin top 100, TmpTMPix 50 and StartAt 400, page 1 gives 450.
// Later pages subtract NextStartAt instead, because the note then no longer begins below the main
// text's end.
int TRVEndnotePtblRVData::GetPageStartY(int PageNo, int GlobalPageNo) {
  TCustomMainPtblRVData* m = GetMainData();
  if (!m || !Pages || PageNo < 1 || PageNo > Pages->Count()) return 0;
  return Pages->GetItem(PageNo - 1)->StartY - (m->GetTmpMForPage(GlobalPageNo).Top + m->TmpTMPix) -
         (PageNo == 1 ? StartAt : NextStartAt);
}

// Follows GetPageStartY with StartY2; both must subtract the same offsets to stay aligned.
int TRVEndnotePtblRVData::GetPageStartY2(int PageNo, int GlobalPageNo) {
  TCustomMainPtblRVData* m = GetMainData();
  if (!m || !Pages || PageNo < 1 || PageNo > Pages->Count()) return 0;
  return Pages->GetItem(PageNo - 1)->StartY2 - (m->GetTmpMForPage(GlobalPageNo).Top + m->TmpTMPix) -
         (PageNo == 1 ? StartAt : NextStartAt);
}
