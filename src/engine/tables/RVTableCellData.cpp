/*
 * Implements a table cell that is a document in its own right, owned by a table row: its
 * attributes, measured size, offsets, painting, selection and the background shown behind its
 * items. While the table's in-place editor stands on the cell, the items live in the editor's
 * document, so sizing and painting go through GetRVData to reach whichever document holds them
 * now. FList leads to the row and from there to the table. When the cell moves to an undo list,
 * FList becomes null and ContainerUndoItem takes over, so options and item or control events go to
 * the owner of that list. Vertical alignment is not stored in item positions: GetExtraVOffs works
 * it out on demand, and the offset methods add it.
 */
#include "engine/tables/RVTableCellData.h"

#include "engine/document/RVControlItem.h"
#include "engine/document/RVTextItems.h"
#include "engine/editor/RVUndo.h"
#include "engine/foundation/RVGrIn.h"
#include "engine/foundation/RVGraphicHolder.h"
#include "engine/foundation/RVUni.h"
#include "engine/layout/DrawLines.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVBorder.h"
#include "engine/styles/RVStyle.h"
#include "engine/tables/RVTable.h"
#include "engine/viewer/RVViroZere.h"
#include "engine/viewer/RVWordEnumThread.h"
#include "platform/graphics/Pictures.h"

namespace rvtablecell_detail {

// The live-spelling worker of the viewer whose document holds Cell forgets the cell.
void LeaveLiveSpelling(TRVTableCellData* Cell, bool Freed) {
  // The search ends here for a cell that has no root or is its own root, as no viewer can be
  // reached through it.
  if (TCustomRVData* Root = Cell->GetAbsoluteRootData(); Root && Root != Cell)
    if (auto* Viewer = dynamic_cast<TCustomViroZere*>(Root->GetParentControl()))
      if (TRVWordEnumThread* Worker = Viewer->GetRootWordEnumThread()) Worker->RemoveRVData(Cell, Freed);
}

// The document holding the table, when it is a formatted one.
TCustomRVFormattedData* TableDocument(const TRVTableCellData* Cell) {
  TCustomRVData* Parent = Cell->GetParentData();
  return Parent ? Parent->AsFormattedData() : nullptr;
}

// A document without draw items counts as not formatted, even if it has items.
bool IsDocumentFormatted(TCustomRVFormattedData* Doc) { return Doc && Doc->DrawItems && Doc->DrawItems->Count() > 0; }

// The color the cell shows: the table's override color, else the one the table finds for its
// position; the cell's own color while it is in no table.
TColor CellColorInTable(const TRVTableCellData* Cell, TColor Own, bool UseTableColor, bool UseParentBackground) {
  TRVTableItemInfo* Table = Cell->GetTable();
  if (!Table) return Own;
  const TColor Override = Table->GetColor(rvtcCellOverrideColor);
  if (Override != clNone) return Override;
  int Row, Col;
  // A cell that leads to a table but is not found at a position in it falls back to its own colour
  // too.
  if (!Table->GetCellPosition(Cell, Row, Col)) return Own;
  return Table->GetCellColor(Row, Col, UseTableColor, UseParentBackground);
}

// Adds States to Data's state now and removes them again when the guard ends (also when an
// exception passes).
class TStateGuard {
 public:
  TStateGuard() = default;
  TStateGuard(const TStateGuard&) = delete;
  TStateGuard& operator=(const TStateGuard&) = delete;
  ~TStateGuard() {
    // The guard holds plain pointers, so each document added must outlive it.
    for (TCustomRVData* Data : FData) Data->State.Exclude(FState);
  }
  // A document that already has the state is not recorded, so an inner guard does not remove a
  // state that an outer call still relies on. FState is shared by everything added, so one guard
  // serves one state.
  void Add(TCustomRVData* Data, TRVState AState) {
    FState = AState;
    if (!Data || Data->State.Contains(AState)) return;
    Data->State.Include(AState);
    FData.push_back(Data);
  }

 private:
  TRVState FState{};
  std::vector<TCustomRVData*> FData;
};

}  // namespace rvtablecell_detail

// FVisibleBorders has to exist before ResetProperties, which writes through it. The cell starts
// with one empty text item rather than none, and HasData counts such a cell as empty.
TRVTableCellData::TRVTableCellData(TRVTableRow* ARow) : TRVItemFormattedData(ARow) {
  FVisibleBorders = std::make_unique<TRVBooleanRect>(true);
  FRowSpan = 1;
  FColSpan = 1;
  ResetProperties();
  AddNL(TRVUnicodeString(), 0, 0);
}

TRVTableCellData::~TRVTableCellData() {
  // The table may still remember this cell, so it is told to forget it while FList still leads
  // there.
  if (TRVTableItemInfo* Table = GetTable()) Table->ForgetLastCellMovedAbove(this);
  // However the cell goes (its table or row freed, the document that holds them cleared), the
  // worker may stand in it or in a table inside it: it leaves while the cell is whole. (A cell
  // of a table inside a cell that goes finds no viewer here: that cell told the worker.)
  rvtablecell_detail::LeaveLiveSpelling(this, /*Freed=*/true);
}

// Spans are not touched, so a merged cell stays merged. Fields are written directly, without the
// setters, so ColorChanged is not called. An opacity of 100000 means fully opaque. Clearing State
// also drops selection marks.
void TRVTableCellData::ResetProperties() {
  FVisibleBorders->SetAll(true);
  FColor = clNone;
  FBorderColor = clNone;
  FBorderLightColor = clNone;
  FVAlign = rvcVDefault;
  FOpacity = 100000;
  State.Clear();
  FBestWidth = 0;
  FBestHeight = 0;
  FBackground.reset();
  FBackgroundImageFileName.clear();
  FHint.clear();
  FTag.clear();
  FRotation = rvrotNone;
  FOptions = TRVTableCellOptions{};
}

// Copies the look but not the spans, and of the background only the file name: FBackground stays
// as it was. With IncludeSize the best size is shared out between the parts of a split cell: a
// width of 200 with DivColSpan 2 gives 100, and a percentage of -50 gives -25. Both divisors must
// then be nonzero.
void TRVTableCellData::AssignAttributesFrom(TRVTableCellData* Cell, bool IncludeSize, int DivColSpan, int DivRowSpan) {
  FColor = Cell->FColor;
  FBorderColor = Cell->FBorderColor;
  FBorderLightColor = Cell->FBorderLightColor;
  FOpacity = Cell->FOpacity;
  FVisibleBorders->Assign(Cell->FVisibleBorders.get());
  FVAlign = Cell->FVAlign;
  FBackgroundImageFileName = Cell->FBackgroundImageFileName;
  FRotation = Cell->FRotation;
  FOptions = Cell->FOptions;
  FHint = Cell->FHint;
  FTag = Cell->FTag;
  if (IncludeSize) {
    FBestWidth = Cell->FBestWidth / DivColSpan;
    FBestHeight = Cell->FBestHeight / DivRowSpan;
  }
}

// The cast relies on the owning list being a row, which is what the constructor passes on. The
// result is null after MovingToUndoList.
TRVTableRow* TRVTableCellData::GetRow() const { return static_cast<TRVTableRow*>(FList); }

// Null when the cell is in no row or its row belongs to no rows collection, so callers test the
// result.
TRVTableItemInfo* TRVTableCellData::GetTable() const {
  TRVTableRow* Row = GetRow();
  return Row && Row->FRows ? Row->FRows->FTable : nullptr;
}

// Answers with the document that holds the items now: the editor's while this cell is being
// edited, else the cell itself. The result is not null, so callers compare it with this to learn
// which case they have.
TCustomRVData* TRVTableCellData::GetRVData() {
  TRVTableItemInfo* Table = GetTable();
  if (Table && Table->FInplaceEditor && Table->GetEditedCell() == this)
    if (TCustomRVFormattedData* EditorData = Table->GetInplaceEditorRVData()) return EditorData;
  return this;
}

TObject* TRVTableCellData::GetEditor() {
  TRVTableItemInfo* Table = GetTable();
  if (Table && Table->FInplaceEditor && Table->GetEditedCell() == this) return Table->FInplaceEditor;
  return nullptr;
}

// If the table opens no editor, GetRVData falls back to the cell, so the caller gets a usable
// document either way.
TCustomRVData* TRVTableCellData::Edit() {
  TRVTableItemInfo* Table = GetTable();
  if (Table && !GetEditor()) {
    int Row, Col;
    if (Table->GetCellPosition(this, Row, Col)) Table->EditCell(Row, Col);
  }
  return GetRVData();
}

// Location points to an object that the cell owns and overwrites at each call: the caller must not
// free it, and must copy the row and column to keep them. Without a table the row, column and item
// number are all -1.
void TRVTableCellData::GetParentInfo(int& ParentItemNo, TRVStoreSubRVData*& Location) const {
  TRVTableItemInfo* Table = GetTable();
  int Row = -1, Col = -1;
  if (Table) Table->GetCellPosition(this, Row, Col);
  if (!FParentLocation) FParentLocation = std::make_unique<TRVTableStoreSubRVData>(Row, Col);
  auto* Kept = static_cast<TRVTableStoreSubRVData*>(FParentLocation.get());
  Kept->Row = Row;
  Kept->Col = Col;
  Location = Kept;
  ParentItemNo = Table ? Table->GetMyItemNo() : -1;
}

// The cell passes its own FHint up as the upper hint, in place of the one it received. An answer
// from the parent wins, and FHint is used only when that answer is empty.
void TRVTableCellData::GetItemHint(TCustomRVData* RVData, int ItemNo, const TRVUnicodeString& /*UpperRVDataHint*/,
                                   TRVUnicodeString& Hint) {
  if (TCustomRVData* Parent = GetAbsoluteParentData()) Parent->GetItemHint(RVData, ItemNo, FHint, Hint);
  if (Hint.empty()) Hint = FHint;
}

void TRVTableCellData::ColorChanged() {
  // The cell editor takes its colour from the table when table editing opens one; the formatted
  // document holding the table repaints its animations over the new colour.
  TCustomRVFormattedData* Doc = rvtablecell_detail::TableDocument(this);
  if (rvtablecell_detail::IsDocumentFormatted(Doc)) Doc->ResetAniBackground();
}

void TRVTableCellData::SetColor(TColor Value) {
  FColor = Value;
  ColorChanged();
}

void TRVTableCellData::SetOpacity(TRVOpacity Value) {
  FOpacity = Value;
  ColorChanged();
}
// The values are copied into the cell's own object, so the caller keeps ownership of Value.
void TRVTableCellData::SetVisibleBorders(TRVBooleanRect* Value) { FVisibleBorders->Assign(Value); }

TGraphic* TRVTableCellData::GetBackgroundImage() const {
  TRVGraphicHolder* Holder = GetBackgroundImageGraphicHolder();
  return Holder ? Holder->GetGraphic() : nullptr;
}

// A null or empty graphic removes the picture. The FBackground object goes with it only if nothing
// else is left in it.
void TRVTableCellData::SetBackgroundImage(TGraphic* Value) {
  if (!Value || Value->GetEmpty()) {
    if (FBackground) {
      FBackground->FreeImage();
      if (FBackground->Empty()) FBackground.reset();
    }
    return;
  }
  if (!FBackground) FBackground = std::make_unique<TRVBackground>(false, nullptr);
  FBackground->AssignImage(Value, this, true, nullptr);
  ColorChanged();
}

TRVItemBackgroundStyle TRVTableCellData::GetBackgroundStyle() const {
  return FBackground ? FBackground->GetItemBackStyle() : rvbsColor;
}

// A missing FBackground stands for rvbsColor, so the object is created only for another style, and
// dropped again when the style returns to rvbsColor and there is no picture. The thumbnail is
// freed first so that one made for the old style is not reused.
void TRVTableCellData::SetBackgroundStyle(TRVItemBackgroundStyle Value) {
  if (Value == GetBackgroundStyle()) return;
  if (!FBackground && Value != rvbsColor) FBackground = std::make_unique<TRVBackground>(false, nullptr);
  if (FBackground) {
    FBackground->FreeThumbnail();
    FBackground->SetItemBackStyle(Value);
    if (FBackground->EmptyImage() && Value == rvbsColor) FBackground.reset();
  }
  ColorChanged();
}

TRVGraphicHolder* TRVTableCellData::GetBackgroundImageGraphicHolder() const {
  return FBackground ? FBackground->GetGraphicHolder() : nullptr;
}

bool TRVTableCellData::HasBackgroundImage() const {
  TRVGraphicHolder* Holder = GetBackgroundImageGraphicHolder();
  return Holder && !Holder->IsEmpty();
}

void TRVTableCellData::SaveBackgroundImageToStream(TStream* Stream) {
  if (TRVGraphicHolder* Holder = GetBackgroundImageGraphicHolder()) Holder->SaveToStream(*Stream, false);
}

void TRVTableCellData::SaveBackgroundImageToFile(const TRVUnicodeString& FileName) {
  if (TRVGraphicHolder* Holder = GetBackgroundImageGraphicHolder()) Holder->SaveToFile(FileName);
}

// Copies the place and size from the last layout, not the best width and height the user asks for.
void TRVTableCellData::AssignSizeFrom(const TRVTableCellData* Cell) {
  FLeft = Cell->FLeft;
  FTop = Cell->FTop;
  FWidth = Cell->FWidth;
  FHeight = Cell->FHeight;
}

bool TRVTableCellData::HasData(bool CheckStyles) {
  const int n = ItemCount();
  if (n == 0) return false;
  if (n > 1) return true;
  const TCustomRVItemInfo* Item = GetItem(0);
  if (Item->Checkpoint) return true;
  const bool IsText = Item->StyleNo >= 0;
  if (CheckStyles) return !(IsText && Item->StyleNo == 0 && Item->ParaNo == 0 && GetItemTextW(0).empty());
  return !IsText || !GetItemTextW(0).empty();
}

// One protected item is enough to refuse. Without a style there is no text protection to look up,
// and the answer is true.
bool TRVTableCellData::CanClear() {
  TRVStyle* Style = GetRVStyle();
  if (!Style) return true;
  for (int i = 0; i < ItemCount(); ++i) {
    TCustomRVItemInfo* Item = GetItem(i);
    if (Item->StyleNo >= 0) {
      const int StyleNo = Item->GetActualTextStyleNo(Style);
      // A style number outside the collection counts as unprotected, and the range is tested
      // before the style is read.
      if (StyleNo >= 0 && StyleNo < Style->TextStyles()->Count() &&
          Style->TextStyles()->Items(StyleNo)->Protection.Contains(rvprDeleteProtect))
        return false;
    } else if (auto* NonText = dynamic_cast<TRVNonTextItemInfo*>(Item); NonText && NonText->DeleteProtect) {
      return false;
    }
  }
  return true;
}

// The cell's own value wins, then the row's, and when both are the default the content is centred.
TRVCellVAlign TRVTableCellData::GetRealVAlign() {
  if (FVAlign != rvcVDefault) return FVAlign;
  TRVTableRow* Row = GetRow();
  if (Row && Row->FVAlign != rvcVDefault) return Row->FVAlign;
  return rvcMiddle;
}

// The shift that aligns the content, beyond the top padding that callers add. With height 100,
// content 40 and paddings of 5, middle gives 30 - 5 = 25 and bottom gives 100 - 40 - 5 - 5 = 50. A
// content taller than the cell gives a negative shift.
int TRVTableCellData::GetExtraVOffs() {
  if (FRotation != rvrotNone) return 0;
  const TRVCellVAlign VAlign = GetRealVAlign();
  if (VAlign != rvcMiddle && VAlign != rvcBottom) return 0;
  TCustomRVData* Data = GetRVData();
  TCustomRVFormattedData* Formatted = Data->AsFormattedData();
  const int ContentHeight = Formatted ? Formatted->DocumentHeight : 0;
  TRVTableItemInfo* Table = GetTable();
  // The editor's document height already includes the paddings as margins, so they are not
  // subtracted again. In the same example it is 50 high, and middle gives (100 - 50) / 2 = 25 as
  // before.
  const int VPadding = Data == this && Table ? Table->GetDevVPadding() : 0;
  const int VPaddingBelow = Data == this && Table ? Table->GetDevVPaddingBelow() : 0;
  if (VAlign == rvcMiddle) return (FHeight - ContentHeight) / 2 - VPadding;
  return FHeight - ContentHeight - VPadding - VPaddingBelow;
}

// Zero or less means that no height was asked for. A set cursad selects the pixels of that device
// instead of screen pixels, and without a style the value is returned unconverted.
int TRVTableCellData::GetBestHeightPixels() const {
  if (FBestHeight <= 0) return 0;
  TRVTableItemInfo* Table = GetTable();
  TRVStyle* Style = Table ? Table->GetRVStyle() : nullptr;
  if (!Style) return FBestHeight;
  return Table->cursad ? Style->GetAsDevicePixelsY(FBestHeight, Table->cursad) : Style->GetAsPixels(FBestHeight);
}

// The larger of the content height and the best height: content 40 with best 30 gives 40, with
// best 60 gives 60. Content is left out for vertical text, and also when the table ignores it, but
// that needs a best height, as the cell would otherwise collapse to 0.
int TRVTableCellData::GetCellHeight(TRVStyle* /*RVStyle*/) {
  TRVTableItemInfo* Table = GetTable();
  const bool IgnoreContent = FBestHeight > 0 && Table && Table->GetOptions().Contains(rvtoIgnoreContentHeight);
  int Result = 0;
  if (!IsVerticalText() && !IgnoreContent) {
    TCustomRVData* Data = GetRVData();
    if (Data != this) {
      TCustomRVFormattedData* Formatted = Data->AsFormattedData();
      // The editor's margins hold the paddings, so they come off here: 50 with paddings of 5 and 5
      // gives 40, the height the cell itself would report.
      Result = (Formatted ? Formatted->DocumentHeight : 0) -
               (Table ? Table->GetDevVPadding() + Table->GetDevVPaddingBelow() : 0);
    } else {
      Result = DocumentHeight;
    }
  }
  const int Best = GetBestHeightPixels();
  return Best > Result ? Best : Result;
}

int TRVTableCellData::GetMinWidth(const TRVScreenAndDevice* sad, TCanvas* Canvas) {
  // While the cell is edited its items are in the cell editor's document.
  TCustomRVData* Data = GetRVData();
  if (Data->ItemCount() == 0 || IsVerticalText()) return 0;
  TRVStyle* Style = GetRVStyle();
  if (Data->ItemCount() == 1 && Data->GetItem(0)->StyleNo >= 0 && Data->GetItemTextW(0).empty()) {
    if (!Style) return 0;
    const int ParaNo = Data->GetItem(0)->ParaNo;
    if (ParaNo < 0 || ParaNo >= Style->ParaStyles()->Count()) return 0;
    const TParaInfo* Para = Style->ParaStyles()->Items(ParaNo);
    // A null sad means screen pixels.
    auto Dev = [&](TRVStyleLength v) { return sad ? Style->GetAsDevicePixelsX(v, sad) : Style->GetAsPixels(v); };
    return Dev(Para->LeftIndent) + Dev(Para->RightIndent) + Dev(Para->FirstIndent);
  }
  TCustomRVFormattedData* Formatted = Data->AsFormattedData();
  const int Result = Formatted ? Formatted->CalculateMinDocWidthPlus(0, sad, Canvas) : 0;
  // The same whether the items are in the cell or in its editor, so that the columns do not
  // change when the cell is left.
  return Result == 0 ? 10 : Result;
}

// Asks the table to count in its own colour and the parent background, so this is the colour seen
// in the cell. GetCellColor leaves both out.
TColor TRVTableCellData::GetColor() { return rvtablecell_detail::CellColorInTable(this, FColor, true, true); }

// Can return clNone for a cell without a colour. GetItemBackground depends on this to tell that
// what lies below the cell shows through.
TColor TRVTableCellData::GetCellColor() { return rvtablecell_detail::CellColorInTable(this, FColor, false, false); }

int TRVTableCellData::GetWidth() const {
  TRVTableItemInfo* Table = GetTable();
  return FWidth - 2 * (Table ? Table->GetDevHPadding() : 0);
}

// The paddings above and below are separate values, unlike the horizontal one, which GetWidth
// takes twice.
int TRVTableCellData::GetHeight() {
  TRVTableItemInfo* Table = GetTable();
  return FHeight - (Table ? Table->GetDevVPadding() + Table->GetDevVPaddingBelow() : 0);
}

// The cell's place comes out negated, as a scroll offset: padding 5, table client left 100 and
// FLeft 20 give -125.
int TRVTableCellData::GetHOffs() {
  TRVTableItemInfo* Table = GetTable();
  if (!Table) return -FLeft;
  return -Table->GetDevHPadding() - Table->MyClientLeft - FLeft;
}

int TRVTableCellData::GetVOffs() {
  TRVTableItemInfo* Table = GetTable();
  if (!Table) return -FTop;
  // The alignment shift belongs here as well, so that painted items move down with a middle or
  // bottom alignment.
  return -Table->GetDevVPadding() - Table->MyClientTop - GetExtraVOffs() - FTop;
}

// With the items in the editor, the cell's own document has nothing useful to paint, so the call
// is handed to the editor's document with its coordinates converted. If the cell is in no table or
// the editor is not formatted yet, the inherited painting is used.
void TRVTableCellData::PaintTo(TCanvas* Canvas, const TRect& AClipRect, bool StrictTop, bool StrictBottom,
                               bool InplaceOnMainCanvas, bool PrintMode, bool UseWordPainters, int ExtraXOffs,
                               int ExtraYOffs, int MinDItemNo, int MaxDItemNo, TRVPaintItemPart* MinItemPart,
                               TRVPaintItemPart* MaxItemPart, bool ForMetafile) {
  TRVTableItemInfo* Table = GetTable();
  TCustomRVData* Current = GetRVData();
  TCustomRVFormattedData* Lent = Current != this ? Current->AsFormattedData() : nullptr;
  if (!Table || !Lent || !Lent->DrawItems) {
    TRVItemFormattedData::PaintTo(Canvas, AClipRect, StrictTop, StrictBottom, InplaceOnMainCanvas, PrintMode,
                                  UseWordPainters, ExtraXOffs, ExtraYOffs, MinDItemNo, MaxDItemNo, MinItemPart,
                                  MaxItemPart, ForMetafile);
    return;
  }
  // The editor lays the items out inside margins of the cell's paddings, scrolled by its own
  // offsets; the cell's draw item numbers mean nothing there, so all of it is painted.
  const int DX = GetHOffs() - Lent->GetHOffs() + Table->GetDevHPadding();
  // Turns the cell's coordinates into the editor's: a cell offset of -65, an editor offset of 0
  // and a padding of 5 give -60.
  const int DY = GetVOffs() - Lent->GetVOffs() + Table->GetDevVPadding();
  // An all-zero rectangle stands for no clipping. Shifting it would make it a real, empty clip, so
  // it is passed unchanged and the shift goes into the extra offsets instead.
  const bool WholeArea = AClipRect.Left == 0 && AClipRect.Top == 0 && AClipRect.Right == 0 && AClipRect.Bottom == 0;
  const TRect Clip = WholeArea
                         ? AClipRect
                         : TRect(AClipRect.Left + DX, AClipRect.Top + DY, AClipRect.Right + DX, AClipRect.Bottom + DY);
  Lent->PaintTo(Canvas, Clip, StrictTop, StrictBottom, InplaceOnMainCanvas, PrintMode, UseWordPainters,
                ExtraXOffs + (WholeArea ? DX : 0), ExtraYOffs + (WholeArea ? DY : 0), 0, -1, nullptr, nullptr,
                ForMetafile);
}

// Adds to the values passed in and does not reset them, so callers set the starting point first. A
// table item at left 10, padding 5 and FLeft 20 add 35.
void TRVTableCellData::AddTableOffset(int& ALeft, int& ATop) {
  TRVTableItemInfo* Table = GetTable();
  if (!Table) {
    ALeft += FLeft;
    ATop += FTop + GetExtraVOffs();
    return;
  }
  if (TCustomRVFormattedData* Doc = rvtablecell_detail::TableDocument(this)) {
    int ItemLeft = 0, ItemTop = 0;
    const int ItemNo = Table->GetMyItemNo();
    // When the document cannot place the table item, the cell's place inside the table is still
    // added.
    if (ItemNo >= 0 && Doc->GetItemCoords(ItemNo, ItemLeft, ItemTop)) {
      ALeft += ItemLeft;
      ATop += ItemTop;
    }
  }
  ALeft += Table->GetDevHPadding() + FLeft;
  ATop += Table->GetDevVPadding() + FTop + GetExtraVOffs();
}

// Starts from the origin of the document that holds the table, then adds the place of the table
// and of the cell. Without such a document the count starts at 0.
void TRVTableCellData::GetOrigin(int& ALeft, int& ATop) {
  ALeft = ATop = 0;
  if (TCustomRVFormattedData* Doc = rvtablecell_detail::TableDocument(this)) Doc->GetOrigin(ALeft, ATop);
  AddTableOffset(ALeft, ATop);
}

void TRVTableCellData::GetOriginEx(int& ALeft, int& ATop) {
  ALeft = ATop = 0;
  if (TCustomRVFormattedData* Doc = rvtablecell_detail::TableDocument(this)) Doc->GetOriginEx(ALeft, ATop);
  AddTableOffset(ALeft, ATop);
}

void TRVTableCellData::ResetSubCoords() {
  TRVItemFormattedData::ResetSubCoords();
  if (TCustomRVFormattedData* Doc = rvtablecell_detail::TableDocument(this)) Doc->ResetSubCoords();
  if (TRVTableItemInfo* Table = GetTable()) Table->ResetSubCoords();
}

// Mirrors whole lines within the document but keeps the order inside a line. With height 100 and
// equal margins, a line from 10 to 30 moves to 70 to 90: its top is 100 + 10 - 30 - 10 = 70, and a
// point at 15 goes to 75.
int TRVTableCellData::GetTransformedY(int Y, int LineTopY, int LineBottomY) {
  if (!IsLineOrderReversed()) return Y;
  return DocumentHeight + Y + GetTopMargin() - GetBottomMargin() - LineBottomY - LineTopY;
}

int TRVTableCellData::GetTransformedDItemTop(int DrawItemNo) {
  if (!IsLineOrderReversed()) return TRVItemFormattedData::GetTransformedDItemTop(DrawItemNo);
  int LineTop, LineBottom, First, Last;
  // The bounds are those of the whole line, not of this item, so items of different heights keep
  // their places relative to each other.
  GetLineVerticalBoundsOrigEx(DrawItemNo, LineTop, LineBottom, First, Last);
  return GetTransformedY(DrawItems->Get(DrawItemNo)->Top, LineTop, LineBottom);
}

int TRVTableCellData::GetTransformedDItemObjectTop(int DrawItemNo) {
  TRVDrawLineInfo* DrawItem = DrawItems->Get(DrawItemNo);
  if (!IsLineOrderReversed()) return DrawItem->GetObjectTop();
  // A floating object is not tied to the height of a line, so it is mirrored by its own size: top
  // 20 and height 30 in a document 100 high, with equal margins, give 50.
  if (dynamic_cast<TRVFloatingDrawLineInfo*>(DrawItem))
    return DocumentHeight + GetTopMargin() - GetBottomMargin() - DrawItem->GetObjectTop() - DrawItem->GetObjectHeight();
  return GetTransformedDItemTop(DrawItemNo);
}

void TRVTableCellData::AssignChosenRVData(TCustomRVFormattedData* RVData, TCustomRVItemInfo* Item) {
  if (TRVTableItemInfo* Table = GetTable()) Table->SetChosenCell(this);
  TRVItemFormattedData::AssignChosenRVData(RVData, Item);
  // The old choice is released before the fields are replaced, as UnassignChosenRVData acts only
  // on the document still stored in FChosenRVData. After the assignment the old one would no
  // longer match and would keep its selection.
  if (FChosenRVData && FChosenRVData != RVData) UnassignChosenRVData(FChosenRVData);
  FChosenRVData = RVData;
  FChosenItem = Item;
}

// Deselecting the chosen document can lead back here: a cell of a nested table tells the document
// holding its table, which may be this cell. The rvstUnAssigningChosen state stops that second
// round, and it is also set on the editor's document while one is open.
void TRVTableCellData::UnassignChosenRVData(TCustomRVData* RVData) {
  TRVItemFormattedData::UnassignChosenRVData(RVData);
  if (State.Contains(rvstUnAssigningChosen)) return;
  rvtablecell_detail::TStateGuard Guard;
  Guard.Add(this, rvstUnAssigningChosen);
  TCustomRVData* Current = GetRVData();
  if (Current != this) Guard.Add(Current, rvstUnAssigningChosen);
  // Callers may name the chosen document itself or its source document, and both are accepted.
  if (FChosenRVData && (RVData == FChosenRVData || RVData == FChosenRVData->GetSourceRVData())) {
    TCustomRVFormattedData* Chosen = FChosenRVData;
    // The item is kept in a local variable because the fields are cleared before CleanUpChosen
    // runs, so a call made from there finds nothing chosen.
    TCustomRVItemInfo* Item = FChosenItem;
    Chosen->Deselect(nullptr, false);
    FChosenRVData = nullptr;
    FChosenItem = nullptr;
    if (Item) Item->CleanUpChosen();
  }
}

// After its own deselection the cell tells the document holding the table that it is no longer
// chosen. That step is left out when a partly selected item is given, as the cell then still takes
// part in a selection. A cell in an undo list has no such document and stops early. The
// rvstDeselecting state breaks the loop when the document deselects the cell in turn.
void TRVTableCellData::Deselect(TCustomRVItemInfo* NewPartiallySelected, bool MakeEvent) {
  TRVItemFormattedData::Deselect(NewPartiallySelected, MakeEvent);
  if (ContainerUndoItem || State.Contains(rvstDeselecting)) return;
  rvtablecell_detail::TStateGuard Guard;
  Guard.Add(this, rvstDeselecting);
  TCustomRVData* Current = GetRVData();
  if (Current != this) Guard.Add(Current, rvstDeselecting);
  TCustomRVFormattedData* Doc = rvtablecell_detail::TableDocument(this);
  if (!NewPartiallySelected && rvtablecell_detail::IsDocumentFormatted(Doc)) Doc->UnassignChosenRVData(this);
}

TCustomRVFormattedData* TRVTableCellData::GetUndoOwnerRVData() const {
  return ContainerUndoItem ? ContainerUndoItem->GetUndoListOwnerRVData() : nullptr;
}

// The cell lives on here, unlike in the destructor, which passes true.
void TRVTableCellData::LeavingLiveSpelling() { rvtablecell_detail::LeaveLiveSpelling(this, /*Freed=*/false); }

// The order matters: the spelling worker and the table are reached through FList, so both are told
// before it is cleared. Afterwards GetTable returns null and GetUndoOwnerRVData answers for the
// cell.
void TRVTableCellData::MovingToUndoList(TRVUndoInfo* AContainerUndoItem) {
  if (FBackground) FBackground->FreeThumbnail();
  LeavingLiveSpelling();
  if (TRVTableItemInfo* Table = GetTable()) Table->ForgetLastCellMovedAbove(this);
  for (int i = 0; i < ItemCount(); ++i) GetItem(i)->MovingToUndoList(i, this, AContainerUndoItem);
  ContainerUndoItem = AContainerUndoItem;
  FList = nullptr;
}

// FList is not restored here, so GetTable works again only once the cell has been given back to a
// row.
void TRVTableCellData::MovingFromUndoList() {
  ContainerUndoItem = nullptr;
  for (int i = 0; i < ItemCount(); ++i) GetItem(i)->MovingFromUndoList(i, this);
}

// In an undo list the options come from the owner of the list, less rvoClientTextWidth. Result is
// a copy, so the owner's own options do not change.
TRVOptions TRVTableCellData::GetOptions() {
  if (TCustomRVFormattedData* Owner = GetUndoOwnerRVData()) {
    TRVOptions Result = Owner->GetOptions();
    Result.Exclude(rvoClientTextWidth);
    return Result;
  }
  return TRVItemFormattedData::GetOptions();
}

void TRVTableCellData::ItemAction(TRVItemAction Action, TCustomRVItemInfo* Item, TRVUnicodeString& Text,
                                  TCustomRVData* RVData) {
  if (TCustomRVFormattedData* Owner = GetUndoOwnerRVData()) {
    Owner->ItemAction(Action, Item, Text, RVData);
    return;
  }
  TRVItemFormattedData::ItemAction(Action, Item, Text, RVData);
}

// In an undo list a destroyed control is reported as rvcaDestroyInUndoList with item number -1,
// since its item no longer has a place in the document. Otherwise the event goes straight to the
// root document, and a cell that is its own root drops it.
void TRVTableCellData::ControlAction2(TCustomRVData* RVData, TRVControlAction AControlAction, int ItemNo,
                                      TObject* Control) {
  if (TCustomRVFormattedData* Owner = GetUndoOwnerRVData()) {
    if (AControlAction == rvcaDestroy) {
      AControlAction = rvcaDestroyInUndoList;
      ItemNo = -1;
    }
    Owner->ControlAction2(RVData, AControlAction, ItemNo, Control);
    return;
  }
  TCustomRVData* Root = GetAbsoluteRootData();
  if (Root && Root != this) Root->ControlAction2(RVData, AControlAction, ItemNo, Control);
}

// Items that are not control items are ignored, as they have no control to report.
void TRVTableCellData::ControlAction(TCustomRVData* RVData, TRVControlAction AControlAction, int ItemNo,
                                     TCustomRVItemInfo* Item) {
  if (auto* ControlItem = dynamic_cast<TRVControlItemInfo*>(Item))
    ControlAction2(RVData, AControlAction, ItemNo, ControlItem->Control);
}

// Tells whether the cell lacks a main document for its lists: it is in an undo list, in no table,
// or in rows without FMainRVData. The list getters below then return null even with AllowCreate,
// so their callers must test the result.
bool TRVTableCellData::HasNoListHost() const {
  if (ContainerUndoItem) return true;
  TRVTableItemInfo* Table = GetTable();
  return !Table || !Table->GetRows()->FMainRVData;
}

TRVMarkerList* TRVTableCellData::GetMarkers(bool AllowCreate) {
  return HasNoListHost() ? nullptr : TRVItemFormattedData::GetMarkers(AllowCreate);
}

TRVSeqList* TRVTableCellData::GetSeqList(bool AllowCreate) {
  return HasNoListHost() ? nullptr : TRVItemFormattedData::GetSeqList(AllowCreate);
}

TList* TRVTableCellData::GetPrintFieldList(bool AllowCreate) {
  return HasNoListHost() ? nullptr : TRVItemFormattedData::GetPrintFieldList(AllowCreate);
}

void TRVTableCellData::AdjustFocus(int NewFocusedItemNo, TCustomRVData* TopLevelRVData, int TopLevelItemNo) {
  TRVItemFormattedData::AdjustFocus(NewFocusedItemNo, TopLevelRVData, TopLevelItemNo);
  if (TRVTableItemInfo* Table = GetTable()) Table->SetFocusedCell(this);
}

void TRVTableCellData::ConvertToDifferentUnits(TRVStyleUnits NewUnits, TRVStyle* RVStyle, bool ConvertItems) {
  TRVItemFormattedData::ConvertToDifferentUnits(NewUnits, RVStyle, ConvertItems);
  // The best sizes cannot be converted without a style, so they stay in the old units.
  if (!RVStyle) return;
  FBestHeight = RVStyle->GetAsDifferentUnits(FBestHeight, NewUnits);
  // A percentage stays what it is.
  if (FBestWidth > 0) FBestWidth = RVStyle->GetAsDifferentUnits(FBestWidth, NewUnits);
}

bool TRVTableCellData::KeepTogether() {
  TRVTableRow* Row = GetRow();
  return Row && Row->FKeepTogether;
}

// Only the reported value depends on the platform: FRotation keeps what was set.
TRVDocRotation TRVTableCellData::GetRotation() const { return IsWinNT ? FRotation : rvrotNone; }

bool TRVTableCellData::UseVerticalFonts() { return IsVerticalText() && FOptions.Contains(rvtcoUseVerticalFonts); }

namespace rvtablecell_detail {

// How one layer affects those below it. bmNone adds nothing, bmSolid hides them with one colour
// and needs no bitmap, bmMixed lets them show through, so they must be drawn first, and
// bmOpaquePicture hides them but still needs a bitmap.
enum TBackMode { bmNone, bmSolid, bmMixed, bmOpaquePicture };

void OffsetRect(TRect& R, int DX, int DY) {
  R.Left += DX;
  R.Right += DX;
  R.Top += DY;
  R.Bottom += DY;
}

// A reversed rectangle gives a size of 0 rather than a negative one. With clNone the pixels are
// left unfilled for the caller to draw.
std::unique_ptr<TBitmap> NewFilledBitmap(const TRect& Rect, TColor Color) {
  auto Bitmap = std::make_unique<TBitmap>();
  Bitmap->SetSize(std::max(0, Rect.Right - Rect.Left), std::max(0, Rect.Bottom - Rect.Top));
  if (Color != clNone && !Bitmap->GetEmpty()) {
    TCanvas* Canvas = Bitmap->GetCanvas();
    Canvas->Brush().SetColor(Color);
    Canvas->FillRect(TRect(0, 0, Bitmap->GetWidth(), Bitmap->GetHeight()));
  }
  return Bitmap;
}

// The item paragraph's background, or nil.
TRVBackgroundRect* ParaBackground(TCustomRVData* Data, int ItemNo) {
  TRVStyle* Style = Data->GetRVStyle();
  if (!Style) return nullptr;
  const int ParaNo = Data->GetItem(ItemNo)->ParaNo;
  if (ParaNo < 0 || ParaNo >= Style->ParaStyles()->Count()) return nullptr;
  return Style->ParaStyles()->Items(ParaNo)->Background();
}

// Whether the table item lies within its document's selection.
bool TableSelectedInDocument(TCustomRVFormattedData* Doc, int TableItemNo) {
  if (!Doc || TableItemNo < 0) return false;
  if (Doc->State.Contains(rvstCompletelySelected)) return true;
  int StartNo, StartOffs, EndNo, EndOffs;
  Doc->GetSelectionBoundsEx(StartNo, StartOffs, EndNo, EndOffs, true);
  if (StartNo < 0 || EndNo < 0) return false;
  const bool StartsBefore = StartNo < TableItemNo || (StartNo == TableItemNo && StartOffs <= 0);
  const bool EndsAfter = EndNo > TableItemNo || (EndNo == TableItemNo && EndOffs >= 1);
  return StartsBefore && EndsAfter && !(StartNo == EndNo && StartOffs == EndOffs);
}

}  // namespace rvtablecell_detail

// Works from the top layer down until one hides the rest, then draws the translucent ones back up.
// The answer is either Color alone, with UseBitmap false, or Bitmap with UseBitmap true. With
// MakeImageRect false, Rect must come in filled. It is converted to the cell's screen coordinates
// on the way, except when step 1 or 2 returns early and leaves it as passed.
void TRVTableCellData::GetItemBackground(int ItemNo, TRect& Rect, bool MakeImageRect, TColor& Color,
                                         std::unique_ptr<TBitmap>& Bitmap, bool& UseBitmap,
                                         TRVGraphicInterface* GraphicInterface, bool AllowThumbnails, bool Printing,
                                         int LocalPageNo) {
  using namespace rvtablecell_detail;
  UseBitmap = false;
  TRVStyle* Style = GetRVStyle();
  TRVBackgroundRect* ParaBack = ParaBackground(this, ItemNo);
  // 1. An opaque paragraph background hides everything below.
  if (ParaBack && ParaBack->Color != clNone && ParaBack->Opacity >= 100000) {
    Color = ParaBack->Color;
    return;
  }
  TRVTableItemInfo* Table = GetTable();
  TCustomRVFormattedData* Doc = TableDocument(this);
  // 2. The selection colour over a selected cell or table.
  if (!Printing && Style &&
      (State.Contains(rvstCompletelySelected) || (Table && TableSelectedInDocument(Doc, Table->GetMyItemNo())))) {
    Color = Style->SelColor;
    // A selection colour of clNone hides nothing, so the search goes on to the layers below.
    if (Color != clNone) return;
  }
  // 3. The cell's colour and the rectangle in the cell's screen orientation.
  Color = GetCellColor();
  if (MakeImageRect) {
    TCustomRVItemInfo* Item = GetItem(ItemNo);
    const int DrawItemNo = Item->DrawItemNo;
    // An item without a valid draw item has no position yet, so Rect stays as the caller passed
    // it.
    if (DrawItemNo >= 0 && DrawItemNo < DrawItems->Count()) {
      const int BorderW = Style ? Style->GetAsPixels(Item->GetBorderWidth()) : Item->GetBorderWidth();
      const int BorderH = Style ? Style->GetAsPixels(Item->GetBorderHeight()) : Item->GetBorderHeight();
      const int Left = DrawItems->Get(DrawItemNo)->Left + BorderW;
      const int Top = GetTransformedDItemTop(DrawItemNo) + BorderH;
      Rect = TRect(Left, Top, Left + Item->GetImageWidth(Style), Top + Item->GetImageHeight(Style));
    }
  }
  if (GetRVData() != this) OffsetRect(Rect, 0, GetExtraVOffs());
  if (FRotation != rvrotNone) {
    Rect.Left -= 1;
    Rect.Top -= 1;
    Rect.Right += 1;
    Rect.Bottom += 1;
  }
  RotateRectFromDocToScreen(Rect, rvtrbLocal);
  // Item positions in the cell start inside the paddings. In the editor the margins already
  // contain them, so nothing is added there.
  if (GetRVData() == this && Table) OffsetRect(Rect, Table->GetDevHPadding(), Table->GetDevVPadding());
  // 4. What the cell itself contributes.
  TBackMode Mode;
  // With no picture, translucent paragraph background or extra drawing, the colour alone decides:
  // opacity 100000 is solid, 50000 is mixed, and 0 or no colour is none.
  if (!HasBackgroundImage() && !(ParaBack && ParaBack->IsSemitransparent()) && !HasExtraBackground()) {
    if (Color == clNone || FOpacity <= 0)
      Mode = bmNone;
    else if (FOpacity >= 100000)
      Mode = bmSolid;
    else
      Mode = bmMixed;
  } else if (Color == clNone || FOpacity < 100000) {
    // Without an opaque colour, only a picture that is not semitransparent can hide the table. A
    // missing FBackground means that the extra drawing or the paragraph is the only layer, so the
    // table shows through.
    Mode = !FBackground || FBackground->IsSemitransparent() ? bmMixed : bmOpaquePicture;
  } else {
    Mode = bmOpaquePicture;
  }
  if (Mode == bmSolid) return;
  // Color is reused below for what lies under the cell, so the cell's own colour is kept for step
  // 7.
  const TColor CellColor = Color;
  if (Mode == bmOpaquePicture) {
    // 5.
    Bitmap = NewFilledBitmap(Rect, Color);
  } else {
    // 6. What the table shows under the cell.
    TColor TableColor = Table ? Table->GetColor(rvtcColor) : clNone;
    const TRVOpacity TableOpacity = Table ? Table->GetOpacity() : 100000;
    // The paragraph that contains the table can have a background too, and it lies beneath the
    // table.
    TRVBackgroundRect* TableParaBack =
        Table && Doc && Table->GetMyItemNo() >= 0 ? ParaBackground(Doc, Table->GetMyItemNo()) : nullptr;
    const TColor TableParaColor = TableParaBack ? TableParaBack->Color : clNone;
    const TRVOpacity TableParaOpacity = TableParaBack ? TableParaBack->Opacity : 100000;
    TBackMode TableMode;
    if (Table && Table->HasBackgroundImage()) {
      TableMode = (TableColor != clNone && TableOpacity >= 100000) ||
                          (TableParaColor != clNone && TableParaOpacity >= 100000) ||
                          !Table->GetBackground()->IsSemitransparent()
                      ? bmOpaquePicture
                      : bmMixed;
    } else if (TableColor == clNone && TableParaColor == clNone) {
      TableMode = bmNone;
    } else {
      // A colour that is not set does not count against opacity: a table colour at 100000 with no
      // paragraph colour is solid, but adding a paragraph colour at 50000 makes the result mixed.
      const bool Full =
          (TableColor == clNone || TableOpacity >= 100000) && (TableParaColor == clNone || TableParaOpacity >= 100000);
      TableMode = Full ? bmSolid : bmMixed;
    }
    // The paragraph's colour stands in only when the table has none.
    if (TableColor == clNone) TableColor = TableParaColor;
    if (TableMode == bmSolid) {
      Color = TableColor;
      // The cell adds nothing over a plain colour, so Color is the whole answer and no bitmap is
      // built.
      if (Mode == bmNone) return;
      Bitmap = NewFilledBitmap(Rect, Color);
    } else if (TableMode == bmOpaquePicture) {
      Color = TableColor;
      Bitmap = NewFilledBitmap(Rect, Color);
      // The bitmap covers just the item, so the table's picture is shifted back to line up: FLeft
      // 20 and Rect.Left 5 give -25, and the left edge of the bitmap shows the table from 25 on.
      Table->GetBackground()->Draw(Bitmap->GetCanvas(), TRect(0, 0, Bitmap->GetWidth(), Bitmap->GetHeight()), 0, 0,
                                   -FLeft - Rect.Left, -FTop - Rect.Top, Table->GetTableWidth(),
                                   Table->GetTableHeight(), Color, TableOpacity, false, false, GraphicInterface, this,
                                   nullptr, AllowThumbnails);
      if (Mode == bmNone) {
        if (ParaBack)
          ParaBack->Draw(TRect(0, 0, Bitmap->GetWidth(), Bitmap->GetHeight()), Bitmap->GetCanvas(), Printing,
                         GetPaintColorMode(), GraphicInterface, true);
        UseBitmap = true;
        return;
      }
    } else {
      // The document holding the table answers for what lies behind it: another cell asks its
      // own table in turn; a document of its own shows its colour.
      Color = Doc ? Doc->GetColor() : clNone;
      if (auto* Outer = dynamic_cast<TRVTableCellData*>(Doc); Outer && Table) {
        TRect OuterRect = Rect;
        int ItemLeft = 0, ItemTop = 0;
        Outer->GetItemCoords(Table->GetMyItemNo(), ItemLeft, ItemTop);
        // Moves the rectangle into the outer cell's coordinates: a table item at 30, FLeft 20 and
        // Rect.Left 5 give a left edge of 55.
        OffsetRect(OuterRect, ItemLeft + FLeft, ItemTop + FTop);
        std::unique_ptr<TBitmap> OuterBitmap;
        bool OuterUseBitmap = false;
        // MakeImageRect is false because the rectangle is already known. The call repeats for each
        // level of nesting and ends at a document that is not a cell, or sooner at a layer that
        // hides the rest.
        Outer->GetItemBackground(Table->GetMyItemNo(), OuterRect, false, Color, OuterBitmap, OuterUseBitmap,
                                 GraphicInterface, AllowThumbnails, Printing, LocalPageNo);
        if (OuterUseBitmap) Bitmap = std::move(OuterBitmap);
      }
      // The table's translucent layer goes over what the outer document gave: over its bitmap if
      // there is one, else over a bitmap filled with its colour.
      if (TableMode == bmMixed && Table) {
        if (!Bitmap) Bitmap = NewFilledBitmap(Rect, Color);
        const TRect Whole(0, 0, Bitmap->GetWidth(), Bitmap->GetHeight());
        if (Table->HasBackgroundImage())
          Table->GetBackground()->Draw(Bitmap->GetCanvas(), Whole, 0, 0, -FLeft - Rect.Left, -FTop - Rect.Top,
                                       Table->GetTableWidth(), Table->GetTableHeight(), TableColor, TableOpacity, false,
                                       false, GraphicInterface, this, nullptr, AllowThumbnails);
        else if (TableColor != clNone && GraphicInterface)
          GraphicInterface->FillRectAlpha(Bitmap->GetCanvas(), Whole, TableColor, TableOpacity);
      }
      // If no level needed a bitmap, Color alone is the answer.
      if (Mode == bmNone) {
        UseBitmap = Bitmap != nullptr;
        return;
      }
      if (!Bitmap) Bitmap = NewFilledBitmap(Rect, Color);
    }
  }
  // 7. The cell's own layer over what lies below.
  const TRect Whole(0, 0, Bitmap->GetWidth(), Bitmap->GetHeight());
  if (HasBackgroundImage()) {
    FBackground->Draw(Bitmap->GetCanvas(), Whole, 0, 0, -Rect.Left, -Rect.Top, FWidth, FHeight, CellColor, FOpacity,
                      false, false, GraphicInterface, this, nullptr, AllowThumbnails);
  } else if (CellColor != clNone && FOpacity > 0 && GraphicInterface) {
    GraphicInterface->FillRectAlpha(Bitmap->GetCanvas(), Whole, CellColor, FOpacity);
  }
  // The extra drawing gets the full cell in bitmap coordinates, not just the visible part: a width
  // of 200 with Rect.Left 5 runs from -5 to 195.
  TRect CellRect(0, 0, FWidth, FHeight);
  OffsetRect(CellRect, -Rect.Left, -Rect.Top);
  DrawExtraBackground(Bitmap->GetCanvas(), CellRect);
  // The paragraph background comes last because it lies directly behind the item, above all the
  // cell's layers.
  if (ParaBack) ParaBack->Draw(Whole, Bitmap->GetCanvas(), Printing, GetPaintColorMode(), GraphicInterface, true);
  UseBitmap = true;
}

const TClassInfo& TRVTableCellData::StaticClassInfo() {
  using T = TRVTableCellData;
  // Built once, at the first call, and shared by all cells. The defaults given here repeat the
  // values set in ResetProperties, so a change in one place needs the same change in the other.
  // VisibleBorders is an object without a plain default, so its StoredIf test compares it with the
  // all-true state of a new cell.
  static const TClassInfo info =
      TClassInfoBuilder<T>(u"TRVTableCellData", &inherited::StaticClassInfo())
          .Integer(u"Color", &T::GetCellColorProp, &T::SetColor, clNone)
          .Integer(u"Opacity", &T::GetOpacity, &T::SetOpacity, 100000)
          .Integer(u"BorderColor", &T::GetBorderColor, &T::SetBorderColor, clNone)
          .Integer(u"BorderLightColor", &T::GetBorderLightColor, &T::SetBorderLightColor, clNone)
          .Integer(u"BestWidth", &T::GetBestWidth, &T::SetBestWidth, 0)
          .Integer(u"BestHeight", &T::GetBestHeight, &T::SetBestHeight, 0)
          .Object(u"VisibleBorders", &T::GetVisibleBorders)
          .StoredIf([](T& c) { return !c.GetVisibleBorders()->IsAllEqual(true); })
          .Enum(u"VAlign", &T::GetVAlign, &T::SetVAlign, {u"rvcTop", u"rvcMiddle", u"rvcBottom", u"rvcVDefault"},
                rvcVDefault)
          .Enum(u"BackgroundStyle", &T::GetBackgroundStyle, &T::SetBackgroundStyle, RVItemBackgroundStyleNames(),
                rvbsColor)
          .String(u"BackgroundImageFileName", &T::GetBackgroundImageFileName, &T::SetBackgroundImageFileName)
          .String(u"Hint", &T::GetHint, &T::SetHint)
          .Enum(u"Rotation", &T::GetCellRotation, &T::SetRotation, {u"rvrotNone", u"rvrot90", u"rvrot180", u"rvrot270"},
                rvrotNone)
          .String(u"Tag", &T::GetTag, &T::SetTag)
          .Set(u"Options", &T::GetCellOptions, &T::SetCellOptions, {u"rvtcoReverseLineOrder", u"rvtcoUseVerticalFonts"},
               TRVTableCellOptions{})
          .Build();
  return info;
}
