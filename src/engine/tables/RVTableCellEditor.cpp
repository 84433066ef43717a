/*
 * Runs the window that edits one table cell in place, and the table's half of that work.
 * CreateInplace moves the cell's items into the editor's own document and lays the window over the
 * cell; destroying the editor calls InplaceDeleted, which moves the items back. In between,
 * changes arrive through FOnChangeEx at InplaceChanged, which lays the table out again when the
 * cell's size or minimal width changed and makes the window follow the cell. The editor gathers
 * undo steps of its own, and MergeInplaceUndo hands them to the owner's document when the editor
 * closes. FInplaceEditor and the table's state flags tie the two halves together, so the order of
 * steps on opening and closing matters.
 */
#include "engine/tables/RVTableCellEditor.h"

#include <algorithm>
#include <climits>

#include "engine/editor/RVUndo.h"
#include "engine/foundation/RVError.h"
#include "engine/foundation/RVFuncs.h"
#include "engine/foundation/RVGrIn.h"
#include "engine/tables/RVTableUndo.h"
#include "engine/viewer/RVViroZere.h"
#include "platform/base/Ownership.h"
#include "platform/ui/Dialogs.h"

namespace rvtablecelleditor_detail {

// The constructor of TRVTableInplaceEdit passes this function to its base class, which makes the
// editor's document a TRVTableInplaceRVData instead of the base kind.
std::unique_ptr<TViroZereRVData> MakeInplaceData(TCustomViroZere* Viewer) {
  return std::make_unique<TRVTableInplaceRVData>(Viewer);
}

// The editor document data of a document, nil for any other kind.
TRVEditRVData* EditDataOf(TCustomRVData* RVData) { return dynamic_cast<TRVEditRVData*>(RVData); }

// The editor control that shows a document (nil for none or a viewer).
TCustomViroZereEdit* EditorOf(TCustomRVData* RVData) {
  TRVEditRVData* Data = EditDataOf(RVData);
  return Data ? Data->GetEditor() : nullptr;
}

// Sets (and afterwards restores, also on failure) one state flag of a document.
struct TStateFlag {
  TStateFlag(TCustomRVData* AData, TRVState AFlag) : Data(AData), Flag(AFlag) {
    // Had is also true for a nil document, so neither the constructor nor the destructor touches
    // it then. With nested guards for the same flag, the inner one finds the flag set and leaves
    // the clearing to the outer one.
    Had = !Data || Data->State.Contains(Flag);
    if (!Had) Data->State.Include(Flag);
  }
  ~TStateFlag() {
    if (!Had) Data->State.Exclude(Flag);
  }
  // A copy would clear the flag a second time, possibly while the first guard's scope is still
  // running.
  TStateFlag(const TStateFlag&) = delete;
  TStateFlag& operator=(const TStateFlag&) = delete;
  TCustomRVData* Data;
  TRVState Flag;
  bool Had;
};

// The viewer whose live-spelling worker walks Doc (nil for none). The worker reads a cell's items
// where they are (in the cell, or in its editor while it is edited): it is paused while they move.
TCustomViroZere* SpellingViewerOf(TCustomRVData* Doc) {
  // Goes through the absolute root, so a table nested in a cell, whose own document is a cell or a
  // cell editor, leads to the outermost viewer too.
  TCustomRVData* Root = Doc ? Doc->GetAbsoluteRootData() : nullptr;
  return Root ? dynamic_cast<TCustomViroZere*>(Root->GetParentControl()) : nullptr;
}

// The edited cell's minimal width as the columns are laid out from it (an empty cell asks only
// for its indents).
int EditedCellMinWidth(TRVTableInplaceEdit* Editor) {
  // CreateInplace keeps this value in FInplaceMinWidthPlus and InplaceChanged compares a fresh one
  // with it, so both must be measured in the same way. Without an editor the answer is 0.
  if (!Editor || !Editor->FCell) return 0;
  return Editor->FCell->GetMinWidth(nullptr, Editor->GetEditRVData()->GetFormatCanvas());
}

}  // namespace rvtablecelleditor_detail

using namespace rvtablecelleditor_detail;

// ---- the cell editor's document data --------------------------------------------------------------

TRVTableInplaceRVData::TRVTableInplaceRVData(TRVRootDataViewer* AViroZere) : TRVEditRVData(AViroZere) {}

// Nil when the scroller is of another kind; the methods below then fall back to plain document
// behaviour or do nothing.
TRVTableInplaceEdit* TRVTableInplaceRVData::GetInplaceEdit() const {
  return dynamic_cast<TRVTableInplaceEdit*>(GetScroller());
}

// The link between the editor's document and the table. Questions about parent, root and rotation
// are passed on to this cell, so items answer in the editor much as they would in the cell itself.
TRVTableCellData* TRVTableInplaceRVData::GetCell() const {
  TRVTableInplaceEdit* Editor = GetInplaceEdit();
  return Editor ? Editor->FCell : nullptr;
}

TCustomRVData* TRVTableInplaceRVData::GetSourceRVData() {
  TRVTableCellData* Cell = GetCell();
  return Cell ? static_cast<TCustomRVData*>(Cell) : this;
}

void TRVTableInplaceRVData::GetParentInfo(int& ParentItemNo, TRVStoreSubRVData*& Location) const {
  if (TRVTableCellData* Cell = GetCell())
    Cell->GetParentInfo(ParentItemNo, Location);
  else
    TRVEditRVData::GetParentInfo(ParentItemNo, Location);
}

// Without a cell there is no parent, while GetAbsoluteRootData answers the document itself;
// callers can therefore rely on a root but must expect a nil parent.
TCustomRVData* TRVTableInplaceRVData::GetAbsoluteParentData() const {
  TRVTableCellData* Cell = GetCell();
  return Cell ? Cell->GetAbsoluteParentData() : nullptr;
}

TCustomRVData* TRVTableInplaceRVData::GetAbsoluteRootData() {
  TRVTableCellData* Cell = GetCell();
  return Cell ? Cell->GetAbsoluteRootData() : this;
}

TRVDocRotation TRVTableInplaceRVData::GetRotation() const {
  TRVTableCellData* Cell = GetCell();
  return Cell ? Cell->GetRotation() : rvrotNone;
}

void TRVTableInplaceRVData::GetOriginEx(int& ALeft, int& ATop) {
  TRVTableCellData* Cell = GetCell();
  TRVTableInplaceEdit* Editor = GetInplaceEdit();
  if (!Cell || !Editor || !Editor->FTable) {
    ALeft = ATop = 0;
    return;
  }
  Cell->GetOriginEx(ALeft, ATop);
  // The editor carries the cell's padding as its own margins (see SetCellPaddings), so the padding
  // is taken off the cell's origin here. With an origin of 105 and a padding of 5 the editor's
  // document starts at 100.
  ALeft -= Editor->FTable->GetDevHPadding();
  ATop -= Editor->FTable->GetDevVPadding();
}

void TRVTableInplaceRVData::SetDocumentAreaSize(int Width, int Height, bool UpdateH, bool AllowEvents) {
  TRVEditRVData::SetDocumentAreaSize(Width, Height, UpdateH, AllowEvents);
  // Leaves a mark that TRVTableInplaceEdit::Resized reads and clears; InplaceChanged uses it to
  // see that the document's area was set since the last look.
  resized = true;
}

// An editor that scrolls by itself handles the request in its own window. Otherwise the rectangle
// is turned to the root's orientation and passed to the root document, which does the scrolling.
void TRVTableInplaceRVData::ShowRectangle(int Left, int Top, int Width, int Height) {
  TRVTableInplaceEdit* Editor = GetInplaceEdit();
  if (!Editor || Editor->NormalScrolling) {
    TRVEditRVData::ShowRectangle(Left, Top, Width, Height);
    return;
  }
  // The editor is as tall as its content: the owner scrolls to the rectangle.
  TCustomRVData* Root = GetAbsoluteRootData();
  // The comparison with this matters when there is no cell: GetAbsoluteRootData then answers this
  // document, and calling its ShowRectangle again would recurse without end.
  TCustomRVFormattedData* Formatted = Root && Root != this ? Root->AsFormattedData() : nullptr;
  if (!Formatted) return;
  TRect R(Left, Top, Left + Width, Top + Height);
  RotateRectFromDocToScreen(R, rvtrbAbsRoot);
  Formatted->ShowRectangle(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top);
}

// Three ways to paint: a transparent cell is built up in layers from what lies beneath it, an
// opaque cell with a picture draws that picture over GetColor(), and the remaining cells use the
// inherited background. The inherited way also serves when the cell, the table or the graphic
// interface is missing.
void TRVTableInplaceRVData::DrawBackground(TCanvas* Canvas, const TRect& R, bool AllowThumbnails,
                                           TRVGraphicInterface* GraphicInterface) {
  TRVTableInplaceEdit* Editor = GetInplaceEdit();
  TRVTableCellData* Cell = GetCell();
  TRVTableItemInfo* Table = Editor ? Editor->FTable : nullptr;
  if (!Cell || !Table || !GraphicInterface) {
    TRVEditRVData::DrawBackground(Canvas, R, AllowThumbnails, GraphicInterface);
    return;
  }
  // The cell's own rectangle in the editor's coordinates: the editor may start below its top.
  const int Offset = Editor->GetTop() - (Table->MyTop + Cell->FTop);
  TRVBackground* Picture = Cell->GetBackground();
  const bool HasPicture = Picture && !Picture->Empty();
  // The layers go from bottom to top: the colour of the table's document if the editor itself is
  // transparent, then what the table draws under the cell, then the cell's picture or its colour
  // with the cell's opacity. Changing the order would cover a lower layer or lose the blending.
  if (Table->IsCellTransparent(Editor->FRow, Editor->FCol)) {
    if (Editor->FTransparent)
      if (TColor Under = Editor->FRVData ? Editor->FRVData->GetColor() : clNone; Under != clNone)
        GraphicInterface->FillRectAlpha(Canvas, R, RVColorToRGB(Under), 255);
    Table->DrawBackgroundUnderCell(Canvas, Cell, R, GraphicInterface, AllowThumbnails);
    const TColor Color = Table->GetCellColor(Editor->FRow, Editor->FCol, false, false);
    // The picture is given the size of the whole cell, not of the editor's window, and Offset
    // accounts for a window that starts lower. With MyTop 100, FTop 10 and an editor at 130,
    // Offset is 130 - 110 = 20.
    if (HasPicture)
      Picture->Draw(Canvas, R, 0, 0, R.Left, R.Top + Offset, Cell->FWidth, Cell->FHeight, Color, Cell->GetOpacity(),
                    false, false, GraphicInterface, Cell, nullptr, AllowThumbnails);
    else if (Color != clNone)
      GraphicInterface->FillRectAlpha(Canvas, R, RVColorToRGB(Color), OpacityToAlpha(Cell->GetOpacity()));
    return;
  }
  if (HasPicture) {
    Picture->Draw(Canvas, R, 0, 0, R.Left, R.Top + Offset, Cell->FWidth, Cell->FHeight, GetColor(), Cell->GetOpacity(),
                  false, false, GraphicInterface, Cell, nullptr, AllowThumbnails);
    return;
  }
  TRVEditRVData::DrawBackground(Canvas, R, AllowThumbnails, GraphicInterface);
}

// ---- the cell editor --------------------------------------------------------------------------

bool RVTableAutoAddRow = true;

TRVTableInplaceEdit::TRVTableInplaceEdit(TComponent* AOwner) : TViroZereEdit(AOwner, &MakeInplaceData) {
  SetBorderStyle(bsNone);
  // Stays hidden until CreateInplace has moved the items in, placed the window and formatted the
  // text, so no half-built state is shown.
  SetVisible(false);
  TRVFlags F = GetViewerFlags();
  // The editor's document lives below another document, so the flags that mark a root are taken
  // away.
  F.Exclude(rvflRootEditor);
  F.Exclude(rvflRoot);
  F.Include(rvflProcessedWidthHeight);
  SetViewerFlags(F);
  // With step 0 the wheel does not scroll the cell editor. CreateInplace takes over the owner's
  // step when the cell's text turns out taller than the window.
  SetWheelStep(0);
  // The editor is as large as its cell: bars would only take width from the cell's text (a cell
  // taller than the editor may be scrolls, and shows its vertical bar then).
  SetHScrollVisible(/*Value=*/false);
  SetVScrollVisible(/*Value=*/false);
}

// Tears down in a fixed order: the inner editor first, then the choice in the owner's document,
// then the table, which takes the items back. All of it happens in the destructor's body, while
// this editor's document still exists.
TRVTableInplaceEdit::~TRVTableInplaceEdit() {
  TWinControl* Parent = GetParent();
  auto* ParentViewer = dynamic_cast<TRVScroller*>(Parent);
  // The focus is examined before anything is taken apart, because later the window may no longer
  // hold it. When clearing, the focus is not given back.
  const bool Refocus = !FClearing && ParentViewer && (FocusedEx() || ParentViewer->Focused());
  // CloseInplace returns at once when it sees this flag. Without it, unassigning the chosen cell
  // below could lead back there and delete the editor a second time.
  FDestroying = true;
  // An editor nested in this one must learn of the clearing before it is destroyed, since its own
  // destructor passes that state on to its table.
  if (FClearing)
    if (auto* Inner = AsInplaceEdit(GetInplaceEditor())) Inner->SetClearingState();
  // Inner editing has to end before InplaceDeleted runs: the inner cell's items must be back in
  // this document's table before this document is drained into its own cell.
  DestroyInplace();
  if (FRVData && FCell) FRVData->UnassignChosenRVData(FCell);
  if (FTable) FTable->InplaceDeleted(FClearing);
  if (Refocus && ParentViewer) ParentViewer->SetFocusSilent();
}

// Must come before SetCell, which looks up the table's item number through FRVData and otherwise
// stores -1. The read-only state and the change gate also find the owner through this pointer.
void TRVTableInplaceEdit::SetParentRVData(TCustomRVFormattedData* ARVData) {
  FRVData = ARVData;
  TRVOptions Options = ARVData->GetOptions();
  Options.Exclude(rvoClientTextWidth);
  SetOptions(Options);
  SetStyle(ARVData->GetRVStyle());
  SetVSmallStep(1);
}

void TRVTableInplaceEdit::SetCell(int Row, int Col, TRVTableItemInfo* Table, int CellHPadding, int CellVPadding,
                                  int CellVPaddingBelow) {
  FRow = Row;
  FCol = Col;
  FTable = Table;
  // FCell is set before the root is asked for below: the document reaches its root through the
  // cell and would answer itself without one.
  FCell = Table->GetCells(Row, Col);
  FTableItemNo = FRVData ? FRVData->GetItemNo(Table) : -1;
  SetCellPaddings(CellHPadding, CellVPadding, CellVPaddingBelow);
  UpdateVerticalAlignment();
  TRVEditRVData* Data = GetEditRVData();
  TCustomRVFormattedData* Root = Data->GetAbsoluteRootData()->AsFormattedData();
  // The lists record for the root document rather than for the editor's own, which lives only as
  // long as the editing.
  Data->UndoList->FRVData = Root;
  Data->RedoList->FRVData = Root;
  if (FCell->State.Contains(rvstNoSpecialCharacters)) Data->State.Include(rvstNoSpecialCharacters);
}

void TRVTableInplaceEdit::SetCellPaddings(int CellHPadding, int CellVPadding, int CellVPaddingBelow) {
  // Vertical text exchanges the two directions. With horizontal 10 and vertical 4 the left and
  // right margins become 4, and the top and bottom margins both become 10.
  if (GetRVData()->IsVerticalText()) {
    std::swap(CellHPadding, CellVPadding);
    CellVPaddingBelow = CellVPadding;
  }
  SetLeftMargin(CellHPadding);
  SetRightMargin(CellHPadding);
  SetTopMargin(CellVPadding);
  SetBottomMargin(CellVPaddingBelow);
}

void TRVTableInplaceEdit::UpdateVerticalAlignment() {
  // Unrotated text stays at the top, because the window itself is already placed lower by
  // GetExtraVOffs when the cell is aligned to the middle or bottom. A rotated cell aligns its text
  // inside the window.
  GetInplaceRVData()->VAlignment =
      FCell && FCell->GetRotation() != rvrotNone ? static_cast<int>(FCell->GetRealVAlign()) : static_cast<int>(rvcTop);
}

// Reading clears the mark, so a second call straight after the first answers false. InplaceChanged
// uses this on purpose to discard marks left by its own layout.
bool TRVTableInplaceEdit::Resized() {
  TRVTableInplaceRVData* Data = GetInplaceRVData();
  const bool Result = Data->resized;
  Data->resized = false;
  return Result;
}

void TRVTableInplaceEdit::SelectCompletely(bool Select) {
  TRVEditRVData* Data = GetEditRVData();
  // Besides saving work, this protects FColor: a second selection in a row would otherwise store
  // the selection colour as the one to restore.
  if (Data->State.Contains(rvstCompletelySelected) == Select) return;
  if (Select) {
    Data->State.Include(rvstCompletelySelected);
    FColor = GetColor();
    if (TRVStyle* Style = GetStyle()) SetColor(Style->SelColor);
  } else {
    Data->State.Exclude(rvstCompletelySelected);
    SetColor(FColor);
  }
  Data->ChangeCaret({rvccForceCreate, rvccDontChangeStyle, rvccRefreshBefore});
}

bool TRVTableInplaceEdit::GetReadOnly() const {
  // The state belongs to the owner, for reading and for setting. In nested tables the owner is
  // itself a cell editor, so the question moves outwards; without an owner the answer is false.
  if (TCustomViroZereEdit* Owner = EditorOf(FRVData)) return Owner->GetReadOnly();
  return false;
}

void TRVTableInplaceEdit::SetReadOnly(bool Value) {
  if (TCustomViroZereEdit* Owner = EditorOf(FRVData)) Owner->SetReadOnly(Value);
}

// A change has to pass the owner first and this editor's own conditions after that. The
// preparation steps at the end run once nothing can refuse any more.
bool TRVTableInplaceEdit::BeforeChange(bool FromOutside) {
  TCustomViroZereEdit* Owner = EditorOf(FRVData);
  // FUndoPending means that an undo or redo message is still on its way to this window. An edit
  // made in between would alter the document that the waiting step expects to find.
  if (!Owner || FUndoPending) {
    GetEditRVData()->Beep();
    return false;
  }
  // The owner's gate is the answer (its read-only state, its OnChanging); this editor's own
  // document then gets ready for the change.
  if (!Owner->BeforeChange(true)) return false;
  TRVEditRVData* Data = GetEditRVData();
  // While an item holds the mouse, changes that start in this editor are refused; those marked as
  // coming from outside go through.
  if (!FromOutside && Data->FCaptureMouseItem) {
    Data->Beep();
    return false;
  }
  LiveSpellingBeforeChange();
  Data->PrepareForEdit();
  HideSmartPopup();
  return true;
}

void TRVTableInplaceEdit::UpdateAfterScroll(bool Refresh) {
  // What shows through a transparent editor depends on its place over the table, so scrolling
  // matters for its picture; an opaque one has no such dependence.
  if (FTransparent) TViroZereEdit::UpdateAfterScroll(Refresh);
}

void TRVTableInplaceEdit::SetVPos(int Pos, bool Redraw) {
  // Without scrolling of its own the editor is as tall as its text, and moving the text inside the
  // window would push part of it out of sight.
  if (NormalScrolling) TViroZereEdit::SetVPos(Pos, Redraw);
}

void TRVTableInplaceEdit::SetHScrollPos(int /*Pos*/) {}

TObject* TRVTableInplaceEdit::GetRTFReadProperties() {
  // The owner's settings win, so reading RTF in a cell follows the same properties as in the
  // document around it; the editor's own serve when no owner is found.
  if (auto* Owner = dynamic_cast<TCustomViroZere*>(FRVData ? FRVData->GetParentControl() : nullptr))
    return Owner->GetRTFReadProperties();
  return TViroZereEdit::GetRTFReadProperties();
}

bool TRVTableInplaceEdit::DocParametersAssigned() {
  if (auto* Owner = dynamic_cast<TCustomViroZere*>(FRVData ? FRVData->GetParentControl() : nullptr))
    return Owner->DocParametersAssigned();
  return false;
}

// The cell's own steps are undone first. The inherited way also runs when there is no owner, even
// if the cell's list is empty.
void TRVTableInplaceEdit::DoUndo(bool AllowMessages) {
  if (TViroZereEdit::UndoAction() != rvutNone || !EditorOf(FRVData)) {
    TViroZereEdit::DoUndo(AllowMessages);
    return;
  }
  // Nothing left in the cell: the owner closes the editor and undoes its own step.
  EditorOf(FRVData)->Undo();
}

void TRVTableInplaceEdit::DoRedo(bool AllowMessages) {
  if (TViroZereEdit::RedoAction() != rvutNone || !EditorOf(FRVData)) {
    TViroZereEdit::DoRedo(AllowMessages);
    return;
  }
  // As with undo, the owner may close this editor while doing its step, so nothing that touches
  // the editor may follow this call.
  EditorOf(FRVData)->Redo();
}

void TRVTableInplaceEdit::RemoveUndoMessagesFromQueue() {
  TViroZereEdit::RemoveUndoMessagesFromQueue();
  // The table's own undo and redo messages are removed besides the inherited ones. FUndoPending
  // must fall with them, or BeforeChange would go on refusing edits for a message that never
  // arrives.
  if (HandleAllocated()) RemovePostedMessages(GetHandle(), WM_RVINPLACEUNDO, WM_RVINPLACEREDO);
  FUndoPending = false;
}

void TRVTableInplaceEdit::DoChange(bool AClearRedo) {
  TViroZereEdit::DoChange(AClearRedo);
  // CreateInplace connects this to the table's InplaceChanged. The inherited part runs first, so
  // the table sees the document after the change.
  if (FOnChangeEx) FOnChangeEx(this, AClearRedo);
}

void TRVTableInplaceEdit::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    // FClickTime holds the time of the click that opened the editor. If that was 1000 and the
    // double-click time is 500, a press at 1300 becomes a double click, while a press at 1600
    // resets the time and remains a plain click.
    case WM_LBUTTONDOWN:
      // The clicks after the one that opened the editor make double and triple clicks.
      if (FClickTime != 0 && GetMessageTime() - FClickTime < GetDoubleClickTime())
        Message.Msg = WM_LBUTTONDBLCLK;
      else
        FClickTime = 0;
      break;
    case WM_LBUTTONDBLCLK:
      // A time still set here means that the opening click was the first of a quick series, so
      // this is the third click. It is relayed to the root as a triple click and does not reach
      // the inherited handler.
      if (FClickTime != 0) {
        FClickTime = 0;
        auto Data = std::make_unique<TRVTripleClickMessageData>();
        Data->Event = rvetTripleClick;
        RelayEvent(std::move(Data));
        if (auto* Root = dynamic_cast<TCustomViroZere*>(GetRootEditor())) Root->FDblClickTime = 0;
        return;
      }
      break;
    default: break;
  }
  TViroZereEdit::WndProc(Message);
}

// Draws the grid line of a cell without a border over the finished content, because the editor's
// window covers the line that belongs to the table. The root editor's options decide whether lines
// are shown, and the read-only state picks their style and colour.
void TRVTableInplaceEdit::Paint() {
  TViroZereEdit::Paint();
  TRVStyle* Style = GetStyle();
  if (!FTable || !FCell || !Style || FTable->GetCellBorderWidth() >= 1) return;
  TCustomViroZereEdit* Root = GetRootEditor();
  if (!Root || !Root->GetOptions().Contains(rvoShowGridLines)) return;
  const bool ReadOnly = GetReadOnly();
  const TPenStyle PenStyle = ReadOnly ? Style->GridReadOnlyStyle : Style->GridStyle;
  const TColor Color = ReadOnly ? Style->GridReadOnlyColor : Style->GridColor;
  if (PenStyle == psClear || Color == clNone) return;
  TCanvas* Canvas = GetCanvas();
  Canvas->Pen().SetWidth(1);
  Canvas->Pen().SetStyle(PenStyle);
  Canvas->Pen().SetColor(Color);
  Canvas->Brush().SetStyle(bsClear);
  const TRect R = GetClientRect();
  if (GetHeight() == FCell->FHeight) {
    Canvas->Rectangle(R);
  } else {
    // A shifted editor's top edge is not the cell's.
    Canvas->MoveTo(R.Left, R.Top);
    // LineTo leaves out its end point. For a client area of 100 by 40 the line runs down to 39,
    // along to 99 and up to -1, so the pixel in row 0 is still drawn.
    Canvas->LineTo(R.Left, R.Bottom - 1);
    Canvas->LineTo(R.Right - 1, R.Bottom - 1);
    Canvas->LineTo(R.Right - 1, R.Top - 1);
  }
}

void TRVTableInplaceEdit::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    // The direction travels in the low byte of WParam. These private messages are finished here
    // and do not reach the inherited dispatch.
    case WM_RVMOVEEDITOR: MoveEditorMessage(static_cast<TRVCellDirection>(Message.WParam & 0xFF)); return;
    case WM_RVKEYBOARDCELLSELECT: KeyboardCellSelectMessage(static_cast<WORD>(LoWord(Message.WParam))); return;
    case WM_RVCLOSEINPLACE: CloseInplaceMessage(); return;
    case WM_RVINPLACEUNDO:
    case WM_RVINPLACEREDO:
      // Cleared before anything else, since BeforeChange refuses edits while it is set, and a step
      // turned down for a read-only owner must not leave it behind.
      FUndoPending = false;
      // The owner's undo posted this; an owner made read-only since then stays read-only and
      // the step waits in the cell editor's list.
      if (GetReadOnly()) {
        MessageBeep(0);
        return;
      }
      if (Message.Msg == WM_RVINPLACEUNDO)
        Undo();
      else
        Redo();
      return;
    case EM_UNDO:
    case WM_UNDO:
    case EM_CANUNDO:
    case EM_REDO:
    case EM_CANREDO:
      // Undo and redo commands sent to the window go to the parent, whose answer is copied back,
      // so the whole document's history replies and not just the cell's. Without a parent they are
      // handled here.
      if (TWinControl* Parent = GetParent()) {
        Message.Result = Parent->Perform(Message.Msg, Message.WParam, Message.LParam);
        return;
      }
      break;
    default: break;
  }
  TViroZereEdit::Dispatch(Message);
}

void TRVTableInplaceEdit::RelayEvent(std::unique_ptr<TRVMessageData> Data) {
  TCustomRVData* Root = GetEditRVData()->GetAbsoluteRootData();
  auto* Viewer = Root ? dynamic_cast<TWinControl*>(Root->GetParentControl()) : nullptr;
  // With no window at the root the event is dropped and Data is freed on return. Otherwise
  // ownership moves into the posted message.
  if (!Viewer) return;
  PostMessageWithData(Viewer->GetHandle(), WM_RVEVENT, 0, std::move(Data));
}

// ---- the table's side ---------------------------------------------------------------------------

TRVTableInplaceEdit* TRVTableItemInfo::GetInplaceEdit() const { return AsInplaceEdit(FInplaceEditor); }

TCustomRVFormattedData* TRVTableItemInfo::GetInplaceEditorRVData() const {
  TRVTableInplaceEdit* Editor = GetInplaceEdit();
  return Editor ? Editor->GetRVData() : nullptr;
}

TRVTableCellData* TRVTableItemInfo::GetEditedCell() const {
  TRVTableInplaceEdit* Editor = GetInplaceEdit();
  return Editor ? Editor->FCell : nullptr;
}

// With no editor both indices become -1, so a caller that ignores the nil result still gets no
// valid position.
TCustomViroZereEdit* TRVTableItemInfo::GetEditedCell(int& Row, int& Col) const {
  TRVTableInplaceEdit* Editor = GetInplaceEdit();
  if (!Editor) {
    Row = Col = -1;
    return nullptr;
  }
  Row = Editor->FRow;
  Col = Editor->FCol;
  return Editor;
}

// Editing is allowed unless a handler clears AllowEdit. CreateInplace skips this question when it
// is called as unquestioning, as RestoreInplace does.
bool TRVTableItemInfo::CanEditCell(int Row, int Col, bool Automatic) {
  bool AllowEdit = true;
  if (FOnCellEditing) FOnCellEditing(this, Row, Col, Automatic, AllowEdit);
  return AllowEdit;
}

// Looks for a solid colour from the cell outwards: the cell, the table, then the paragraph that
// holds the table. A colour counts from an opacity of 100000 up; a cell coloured at 50000 does
// not, and the search goes on. Finding none makes the editor transparent.
bool TRVTableItemInfo::IsInplaceTransparent(int Row, int Col) {
  TRVTableCellData* Cell = GetCells(Row, Col);
  if (Cell && Cell->GetCellColorProp() != clNone && Cell->GetOpacity() >= 100000) return false;
  if (GetColor(rvtcColor) != clNone && FOpacity >= 100000) return false;
  TCustomRVData* RVData = FRows->FMainRVData;
  if (RVData && RVData->AsFormattedData() && RVData->GetRVStyle()) {
    const int ItemNo = RVData->GetItemNo(this);
    // The paragraph's background counts only while the table really is an item of this document.
    if (ItemNo >= 0) {
      TParaInfo* Para = RVData->GetRVStyle()->ParaStyles()->Items(ParaNo);
      if (Para && Para->Background()->Color != clNone && Para->Background()->Opacity >= 100000) return false;
    }
  }
  return true;
}

void TRVTableItemInfo::UpdateInplaceColor() {
  TRVTableInplaceEdit* Editor = GetInplaceEdit();
  if (!Editor) return;
  // Colour and transparency are worked out together, as in CreateInplace, because DrawBackground
  // depends on both. The owner's window is repainted since the change may show around the editor
  // as well.
  Editor->SetColor(GetCellColor(Editor->FRow, Editor->FCol, true, true));
  Editor->FTransparent = IsInplaceTransparent(Editor->FRow, Editor->FCol);
  if (auto* Window = dynamic_cast<TWinControl*>(FRows->FMainRVData->GetParentControl())) Window->Invalidate();
}

void TRVTableItemInfo::UpdateInplacePaddings() {
  TRVTableInplaceEdit* Editor = GetInplaceEdit();
  if (!Editor) return;
  Editor->SetCellPaddings(GetDevHPadding(), GetDevVPadding(), GetDevVPaddingBelow());
  // New margins change the room for the text, but the layout is put off: this flag makes the next
  // SetInplaceBounds or AdjustInplacePlace format the editor and then drops.
  FState.Include(rvtsFormatInplace);
}

void TRVTableItemInfo::UpdateInplaceVAlign() {
  TRVTableInplaceEdit* Editor = GetInplaceEdit();
  if (!Editor) return;
  Editor->UpdateVerticalAlignment();
  FState.Include(rvtsFormatInplace);
}

// Opens the editor on one cell. The table must be inserted in an editable document and the
// position must lie in the grid, else nothing happens. Any earlier editor is closed first, and the
// steps after that depend on each other: links to cell and table, events, parent, items, bounds,
// formatting, and last the caret and focus.
void TRVTableItemInfo::CreateInplace(int ItemNo, int Row, int Col, bool ABuildJumps, bool CaretAtStart, bool CaretAtEnd,
                                     bool SetTime, bool Unquestioning) {
  TCustomRVData* Doc = FRows->FMainRVData;
  TRVEditRVData* EditDoc = EditDataOf(Doc);
  if (!FState.Contains(rvtsInserted) || !EditDoc) return;
  if (Row < 0 || Col < 0 || Row >= RowCount() || Col >= ColCount()) return;
  // Always the main cell of the position.
  int MRow = Row, MCol = Col;
  // A position covered by a merged cell is turned into that cell's own: if the cell at 0,0 spans
  // two columns, a request for 0,1 edits 0,0.
  if (!FRows->GetMainCell(Row, Col, MRow, MCol)) return;
  Row = MRow;
  Col = MCol;
  if (!Unquestioning && !CanEditCell(Row, Col, false)) return;
  // Both guards hold until the function returns, on the early returns as well: the root is marked
  // as creating an editor, and the spelling worker rests while items change documents.
  TStateFlag Creating(Doc->GetAbsoluteRootData(), rvstCreatingInplace);
  const TRVLiveSpellingPause Pause{SpellingViewerOf(Doc)};
  if (ItemNo < 0) ItemNo = GetMyItemNo();
  if (ItemNo < 0) return;
  // The earlier editor has to return its items to its cell before a new one takes its place in
  // FInplaceEditor.
  CloseInplace(true);
  DeselectPartial();

  // The table's document: the caret after the table, nothing chosen inside.
  EditDoc->SetPartialSelectedItem(nullptr);
  EditDoc->RestoreSelBounds(ItemNo, ItemNo, 1, 1, false);
  EditDoc->DoOnSelection(false);

  TRVTableCellData* Cell = GetCells(Row, Col);
  // The empty space above the text in a cell aligned lower. The window starts below it and is
  // shorter by as much: a cell 60 high with an offset of 20 gets a window 40 high.
  const int Offset = Cell->GetExtraVOffs();
  TCustomViroZereEdit* Owner = EditDoc->GetEditor();
  if (Owner && Owner->GetReadOnly()) ABuildJumps = true;
  // Kept as the starting value that InplaceChanged compares with to decide whether the whole
  // document must be formatted.
  FMinWidthPlus = EditDoc->CalculateMinItemWidthPlusEx(ItemNo);

  // Created without an owner component: CloseInplace deletes it, and the editor's destructor
  // reports back through InplaceDeleted.
  auto* Editor = new TRVTableInplaceEdit(nullptr);
  FInplaceEditor = Editor;
  // Set early, ahead of SetCell, because the document finds its root, parent and rotation through
  // FCell during the steps that follow.
  Editor->FCell = Cell;
  Editor->FTable = this;
  Editor->FRow = Row;
  Editor->FCol = Col;
  {
    TRVOptions Options = Doc->GetOptions();
    Options.Exclude(rvoClientTextWidth);
    Editor->SetOptions(Options);
  }
  // The handlers capture the table itself, so the editor must be gone before the table is
  // destroyed.
  Editor->FOnChangeEx = [this](TCustomViroZereEdit* Sender, bool ClearRedo) { InplaceChanged(Sender, ClearRedo); };
  if (Owner) {
    Editor->SetCursor(Owner->GetCursor());
    Editor->AssignEvents(Owner);
    Editor->SetRVFTextStylesReadMode(Owner->GetRVFTextStylesReadMode());
    Editor->SetRVFParaStylesReadMode(Owner->GetRVFParaStylesReadMode());
    // The owner's handlers see the cell editor's events through the relays.
    Editor->OnRVMouseDown = [this](TObject*, TMouseButton Button, TShiftState Shift, int, int X, int Y) {
      RelayInplaceMouse(true, Button, Shift, X, Y);
    };
    Editor->OnRVMouseUp = [this](TObject*, TMouseButton Button, TShiftState Shift, int, int X, int Y) {
      RelayInplaceMouse(false, Button, Shift, X, Y);
    };
  }
  Editor->OnCaretGetOut = [this](TCustomViroZereEdit* Sender, TRVGetOutDirection Direction) {
    InplaceCaretGetOut(Sender, static_cast<int>(Direction));
  };
  if (Owner) {
    TRVEditorOptions EditorOptions = Owner->GetEditorOptions();
    EditorOptions.Include(rvoWantTabs);
    Editor->SetEditorOptions(EditorOptions);
    // An owner limit of 0 turns the editor's undo off too. Other limits give -1 here, for instance
    // 50, since the cell's steps later count as one step of the owner.
    Editor->SetUndoLimit(Owner->GetUndoLimit() != 0 ? -1 : 0);
  }
  Editor->SetColor(GetCellColor(Row, Col, true, true));
  Editor->FTransparent = IsInplaceTransparent(Row, Col);
  Editor->SetParentRVData(EditDoc);
  Editor->FCell = Cell;
  if (auto* ParentWindow = dynamic_cast<TWinControl*>(Doc->GetParentControl())) Editor->SetParent(ParentWindow);
  // The cell's items move into the editor: the cell is empty while it is edited.
  TRVEditRVData* EditorData = Editor->GetEditRVData();
  // Until InplaceDeleted drains them back, code that reads the cell's content has to ask the
  // cell's GetRVData, which answers the editor's document in the meantime.
  EditorData->DrainFrom(Cell);
  Editor->SetCell(Row, Col, this, GetDevHPadding(), GetDevVPadding(), GetDevVPaddingBelow());
  Doc->AsFormattedData()->GetItemClientCoords(ItemNo, MyLeft, MyTop);
  SetInplaceBounds(MyLeft + Cell->FLeft, MyTop + Cell->FTop + Offset, Cell->FWidth, Cell->FHeight - Offset);
  // Formatting follows the placing, because the text is broken at the width the window has just
  // received.
  Editor->Format();
  // Whether the text fits is known only after formatting. If it does not, the editor scrolls by
  // itself with its own bar and the owner's wheel step; rotated cells are left out of this.
  if (Editor->GetClientHeight() < EditorData->DocumentHeight && Cell->GetRotation() == rvrotNone) {
    Editor->NormalScrolling = true;
    Editor->SetVScrollVisible(/*Value=*/true);
    if (Owner) Editor->SetWheelStep(Owner->GetWheelStep());
  }
  // Starts the click series that WndProc follows, so a press soon after the opening click can
  // count as a double click.
  if (SetTime) Editor->FClickTime = GetMessageTime();
  if (ABuildJumps) EditorData->BuildJumpsInfo(true);
  Editor->SetVisible(true);
  EditDoc->AssignChosenRVData(Cell, this);
  ChosenCellRow = Row;
  ChosenCellCol = Col;
  // Measured once the items are in place; the first change that alters the minimal width then
  // makes the columns follow.
  FInplaceMinWidthPlus = EditedCellMinWidth(GetInplaceEdit());
  if (CaretAtEnd) {
    const int Last = EditorData->ItemCount() - 1;
    if (Last >= 0)
      EditorData->SetSelectionBounds(Last, EditorData->GetOffsAfterItem(Last), Last,
                                     EditorData->GetOffsAfterItem(Last));
  } else if (CaretAtStart && EditorData->ItemCount() > 0) {
    EditorData->SetSelectionBounds(0, EditorData->GetOffsBeforeItem(0), 0, EditorData->GetOffsBeforeItem(0));
  }
  if (CaretAtStart || CaretAtEnd) {
    EditorData->ChangeCaret({rvccDontChangeStyle});
    Editor->CurTextStyleChange();
    Editor->CurParaStyleChange();
  }
  // The focus moves into the cell only if the owner had it, so opening a cell from code does not
  // take it from another control.
  if (Owner && Owner->FocusedEx()) Editor->SetFocusSilent();
  if (TCustomRVData* Root = Doc->GetAbsoluteRootData(); Root && Root->GetFlags().Contains(rvflUseJumps))
    if (TRVEditRVData* RootEdit = EditDataOf(Root)) RootEdit->BuildJumpsInfo(false);
}

// Places the window over a rectangle given in the document's coordinates, formats the text if that
// is due, and decides whether the editor scrolls by itself.
void TRVTableItemInfo::SetInplaceBounds(int Left, int Top, int Width, int Height) {
  TRVTableInplaceEdit* Editor = GetInplaceEdit();
  if (!Editor) return;
  TCustomRVData* Doc = FRows->FMainRVData;
  TCustomRVFormattedData* Formatted = Doc ? Doc->AsFormattedData() : nullptr;
  if (!Formatted) return;
  const bool Rotated = Editor->GetRVData()->GetRotation() != rvrotNone;
  if (!Doc->GetScaleViroZereInterface() && !Rotated) {
    // The window's height is capped at 10000 when neither scaling nor rotation is involved. A cell
    // 12000 high gets a window of 10000 that scrolls; one of 8000 gets its full height and
    // scrolling is switched off.
    Editor->NormalScrolling = Height > 10000;
    Editor->SetFullRedraw(Height > 10000);
    Height = std::min(Height, 10000);
  }
  TRect R(Left, Top, Left + Width, Top + Height);
  Formatted->RotateRectFromDocToScreen(R, rvtrbRoot);
  Editor->SetBounds(R.Left, R.Top, R.Right - R.Left, R.Bottom - R.Top);
  TRVEditRVData* EditorData = Editor->GetEditRVData();
  // Serves the request left by UpdateInplacePaddings or UpdateInplaceVAlign, after the window has
  // its new size.
  if (FState.Contains(rvtsFormatInplace)) {
    EditorData->TextWidth = -1;
    EditorData->DocumentWidth = -1;
    EditorData->Format_(true, false, true, 0, EditorData->GetFormatCanvas(), false, false, false, false, false);
  }
  // Checked against the capped height and after the formatting above, which may have made the text
  // taller.
  if (EditorData->DocumentHeight > 0 && EditorData->DocumentHeight > Height && !Rotated) Editor->NormalScrolling = true;
  if (Editor->GetVScrollVisible() != Editor->NormalScrolling) Editor->SetVScrollVisible(Editor->NormalScrolling);
  FState.Exclude(rvtsFormatInplace);
}

// Moves the editor to its cell after a layout; X and Y are the table's place in the owner's
// window. It also carries editors of inner tables along.
void TRVTableItemInfo::AdjustInplacePlace(int X, int Y) {
  TRVTableInplaceEdit* Editor = GetInplaceEdit();
  TRVTableCellData* Cell = Editor ? Editor->FCell : nullptr;
  if (!Cell) return;
  TRVEditRVData* EditorData = Editor->GetEditRVData();
  const int Offset = Cell->GetExtraVOffs();
  // Must be taken before the bounds are set, because afterwards the widths agree and the need to
  // format again would be missed.
  const bool WidthChanged = Editor->GetWidth() != Cell->FWidth || FState.Contains(rvtsFormatInplace);
  MyLeft = X;
  MyTop = Y;
  // Keeps the window's position within 10000 either way. A table at -15000 with a cell at 200 and
  // no offset gives -14800, which becomes -10000.
  const int Top = std::clamp(Y + Cell->FTop + Offset, -10000, 10000);
  // Dropped before SetInplaceBounds so that it does not format as well; WidthChanged has already
  // taken the request in, and the text is formatted once below.
  FState.Exclude(rvtsFormatInplace);
  SetInplaceBounds(X + Cell->FLeft, Top, Cell->FWidth, Cell->FHeight - Offset);
  Editor->SetTag(Top);
  if (WidthChanged) {
    EditorData->Format_(true, false, true, 0, EditorData->GetFormatCanvas(), false, false, false, false, false);
    if (Editor->GetOptions().Contains(rvoFormatInvalidate)) Editor->Invalidate();
  }
  // A table in the cell whose own cell is being edited: its editor follows the cell's new layout.
  for (int i = 0; i < EditorData->ItemCount(); ++i)
    if (auto* Inner = dynamic_cast<TRVTableItemInfo*>(EditorData->GetItem(i)); Inner && Inner->GetInplaceEdit())
      Inner->LaidOutAfterModify(EditorData, i);
}

void TRVTableItemInfo::LaidOutAfterModify(TCustomRVData* ARVData, int ItemNo) {
  // Delete Rows and Delete Columns open the cell again from the grid before its new layout. The
  // editor follows its cell; when the new width lays the cell's text out to another height, the
  // rows are placed again from it, the columns staying, as after an edit in the cell.
  TRVEditRVData* EditDoc = EditDataOf(ARVData);
  // Three passes at most, so a text whose height keeps changing from one layout to the next cannot
  // hold the loop forever.
  for (int Pass = 0; EditDoc && Pass < 3; ++Pass) {
    TRVTableInplaceEdit* E = GetInplaceEdit();
    int X = 0, Y = 0;
    if (!E || !EditDoc->GetItemClientCoords(ItemNo, X, Y)) return;
    const int PlacedFrom = E->GetEditRVData()->DocumentHeight;
    AdjustInplacePlace(X, Y);
    // Asked again because placing the editor lays out text and inner tables. An unchanged height
    // ends the loop: if 40 became 55, the rows are placed again and the next pass finds 55 twice.
    E = GetInplaceEdit();
    if (!E || E->GetEditRVData()->DocumentHeight == PlacedFrom) return;
    FOnlyEditedCellGrew = true;
    EditDoc->Reformat(/*FullFormat=*/false, /*ForceFormat=*/false, /*NoScroll=*/true, ItemNo, /*AUpdateView=*/false,
                      /*ThisLevelOnly=*/false);
  }
}

// Ends the editing. With Unchoose the cell is also released in the owner's document; without it
// the editor is marked as clearing, which spares formatting, redrawing and the return of the
// focus.
void TRVTableItemInfo::CloseInplace(bool Unchoose) {
  TRVTableInplaceEdit* Editor = GetInplaceEdit();
  if (!Editor || Editor->FDestroying) return;
  TCustomRVData* Doc = FRows->FMainRVData;
  TRVEditRVData* EditDoc = EditDataOf(Doc);
  // The column that the caret keeps while moving up and down is carried over the closing, so
  // movement through a table holds its line. INT_MAX means that none is set.
  const int UpDownX = EditDoc ? EditDoc->GetUpDownMovingX() : INT_MAX;
  if (Unchoose) {
    if (TCustomRVFormattedData* Formatted = Doc ? Doc->AsFormattedData() : nullptr)
      Formatted->UnassignChosenRVData(Editor->FCell);
  } else {
    Editor->SetClearingState();
  }
  // Unassigning may already have destroyed the editor, and InplaceDeleted then set FInplaceEditor
  // to nil. Comparing the pointers prevents a second delete.
  if (GetInplaceEdit() == Editor) delete Editor;
  FInplaceEditor = nullptr;
  if (EditDoc && UpDownX != INT_MAX) EditDoc->SetUpDownMovingX(UpDownX);
}

// Called from the editor's destructor while its document is still whole. It saves the undo steps
// and the selection, returns the items to the cell and, unless clearing, formats and repaints. The
// end event is raised in both cases with the final value of Clearing.
void TRVTableItemInfo::InplaceDeleted(bool Clearing) {
  TRVTableInplaceEdit* Editor = GetInplaceEdit();
  if (!Editor) return;
  TCustomRVData* Doc = FRows->FMainRVData;
  TCustomRVData* AbsRoot = Doc ? Doc->GetAbsoluteRootData() : nullptr;
  auto* OwnerWindow = Doc ? dynamic_cast<TWinControl*>(Doc->GetParentControl()) : nullptr;
  // A root that is being cleared, or a document without a window, counts as clearing even if the
  // caller said otherwise, since layout and repainting would be pointless.
  if ((AbsRoot && AbsRoot->State.Contains(rvstClearing)) || !OwnerWindow) Clearing = true;
  const TRVLiveSpellingPause Pause{SpellingViewerOf(Doc)};
  // Comes before the items leave, because the undo record takes its caret position from the
  // editor's document.
  MergeInplaceUndo(true);
  TRVTableCellData* Cell = Editor->FCell;
  const int Row = Editor->FRow, Col = Editor->FCol;
  TRVEditRVData* EditorData = Editor->GetEditRVData();
  int StartNo = -1, StartOffs = 0, EndNo = -1, EndOffs = 0;
  // Read while the items are still in the editor; afterwards its document has nothing left to
  // which the bounds could refer.
  EditorData->GetSelectionBounds(StartNo, StartOffs, EndNo, EndOffs, false);
  {
    std::unique_ptr<TStateFlag> ClearingFlag;
    if (Clearing && Cell) ClearingFlag = std::make_unique<TStateFlag>(Cell, rvstClearing);
    if (Cell) Cell->DrainFrom(EditorData);
  }
  if (!Clearing && Cell && Doc && Doc->AsFormattedData()) {
    const int ItemNo = Doc->GetItemNo(this);
    if (ItemNo >= 0) Doc->AsFormattedData()->GetItemClientCoords(ItemNo, MyClientLeft, MyClientTop);
    TObject* Saved = FInplaceEditor;
    // The cell is formatted as one that nobody edits, so the pointer is hidden for that time. It
    // is put back for the steps that still need the editor and cleared for good below.
    FInplaceEditor = nullptr;
    {
      TStateFlag Part(AbsRoot, rvstFormattingPart);
      Cell->Format(false);
    }
    FInplaceEditor = Saved;
    // Formatting may change the number of items, so a selection that no longer lies within the
    // cell is dropped.
    if (StartNo >= 0 && StartNo < Cell->ItemCount() && EndNo >= 0 && EndNo < Cell->ItemCount())
      Cell->SetSelectionBounds(StartNo, StartOffs, EndNo, EndOffs);
  }
  // From here on the table counts as not being edited, which is what the caret update and the
  // handlers of the end event will see.
  FInplaceEditor = nullptr;
  if (!Clearing) {
    if (OwnerWindow) OwnerWindow->Invalidate();
    if (TCustomViroZereEdit* Root = EditorOf(AbsRoot)) {
      Root->AfterCaretMove();
      if (Root->GetReadOnly()) EditDataOf(AbsRoot)->BuildJumpsInfo(true);
    }
  }
  if (FOnCellEndEdit) FOnCellEndEdit(this, Row, Col, Clearing);
}

// Moves the editor's undo and redo lists into the owner, each non-empty one as a single step. Five
// undo steps and no redo in the cell become one owner step that holds all five, and the redo side
// is passed over.
void TRVTableItemInfo::MergeInplaceUndo(bool DestroyLists) {
  TRVTableInplaceEdit* Editor = GetInplaceEdit();
  if (!Editor) return;
  TRVEditRVData* Owner = EditDataOf(FRows->FMainRVData);
  TRVEditRVData* EditorData = Editor->GetEditRVData();
  if (!Owner) return;
  // Starting an undo or redo sequence may change where the owner records, so the setting is put
  // back at the end.
  const TRVUndoDest SavedDest = Owner->UndoDest;
  for (bool IsRedo : {false, true}) {
    TRVUndoList* OwnerList = IsRedo ? static_cast<TRVUndoList*>(Owner->RedoList.get()) : Owner->UndoList.get();
    std::unique_ptr<TRVUndoList>& Nested = EditorData->UndoList;
    const bool Empty = IsRedo ? EditorData->RedoList->Count() == 0 : Nested->Count() == 0;
    if (Empty) {
      // With nothing to hand over, an empty step waiting at the top of the owner's list is taken
      // away, so the user never undoes a step that does nothing.
      OwnerList->PopIfEmpty();
      continue;
    }
    if (IsRedo)
      Owner->BeginRedoSequence(rvutModifyItem, {});
    else
      Owner->BeginUndoSequence(rvutModifyItem, false);
    TRVUndoList* Dest = Owner->GetUndoList();
    // The cell editor's list object itself goes to the record; a new empty one takes its place.
    std::unique_ptr<TRVUndoList> Moved;
    const int Limit = IsRedo ? EditorData->RedoList->Limit : Nested->Limit;
    if (IsRedo) {
      // The redo list has a type of its own, so its pointer is released and wrapped again as the
      // common base; the undo list can simply be moved.
      Moved.reset(EditorData->RedoList.release());
      EditorData->RedoList = std::make_unique<TRVRedoList>(Moved->FRVData);
      EditorData->RedoList->Limit = Limit;
    } else {
      Moved = std::move(Nested);
      EditorData->UndoList = std::make_unique<TRVUndoList>(Moved->FRVData);
      EditorData->UndoList->Limit = Limit;
    }
    if (!Dest) continue;  // undo is off in the owner: the steps are dropped
    auto Record = std::make_unique<TRVUndoCellModify>();
    Record->Row = Editor->FRow;
    Record->Col = Editor->FCol;
    Record->CaretItemNo = EditorData->GetCurItemNo();
    Record->CaretOffs = EditorData->GetOffsetInCurItem();
    Record->ItemNo = FRows->GetUndoItemNo();
    Record->IsRedo = IsRedo;
    // Read before the list moves into the record. The owner's step then shows the caret of the
    // cell's latest step, or -1 if there was none, while the record keeps the caret's present
    // place in the cell.
    const TRVUndoInfos* LastMoved = Moved->LastStep();
    const int CaretItemNo = LastMoved ? LastMoved->CaretItemNo : -1, CaretOffs = LastMoved ? LastMoved->CaretOffs : -1;
    Record->UndoList = std::move(Moved);
    HandOver(std::move(Record), [&](TRVUndoCellModify* r) { Dest->AddInfo(r, Owner->GetEditor()); });
    if (TRVUndoInfos* Step = Dest->LastStep()) {
      Step->CaretItemNo = CaretItemNo;
      Step->CaretOffs = CaretOffs;
    }
  }
  // A closing editor (DestroyLists) keeps the fresh empty lists too: nothing in the editor's
  // destruction then meets a list that is gone.
  (void)DestroyLists;
  Owner->UndoDest = SavedDest;
}

// Answers a change in the cell: lays the table out again if needed, then reports the change to the
// owner's document, which happens whether or not there was a layout.
void TRVTableItemInfo::InplaceChanged(TCustomViroZereEdit* /*Sender*/, bool ClearRedo) {
  TRVTableInplaceEdit* Editor = GetInplaceEdit();
  TCustomRVData* Doc = FRows->FMainRVData;
  TRVEditRVData* EditDoc = EditDataOf(Doc);
  // The table is laid out again when the cell's document changed its size, or its minimal width
  // (a longer word, a wider indent, a second paragraph in an empty cell): the columns follow the
  // cells' minimal widths.
  const bool Relayout = !FState.Contains(rvtsInplaceIsReformatting) && Editor && EditDoc &&
                        (Editor->Resized() || EditedCellMinWidth(GetInplaceEdit()) != FInplaceMinWidthPlus);
  if (Relayout) {
    // Layout can itself bring a change back to this method; the flag keeps that second call from
    // starting another layout.
    FState.Include(rvtsInplaceIsReformatting);
    const TRect OldBounds = Editor->GetBoundsRect();
    struct TAfter {
      TRVTableItemInfo* Table;
      // Runs on every way out, a failure included. It also clears the mark that this layout left
      // in Resized, so the next change does not take it for a new one.
      ~TAfter() {
        if (TRVTableInplaceEdit* E = Table->GetInplaceEdit()) E->Resized();
        Table->FState.Exclude(rvtsInplaceIsReformatting);
        Table->FOnlyEditedCellGrew = false;
      }
    } After{this};
    const int MinWidth = EditedCellMinWidth(GetInplaceEdit());
    bool FullFormat = false;
    const int ItemNo = Doc->GetItemNo(this);
    // The column widths follow the cells' minimal widths alone: while the edited cell's stays,
    // only the rows are placed again, from the cells' present heights.
    FOnlyEditedCellGrew = MinWidth == FInplaceMinWidthPlus;
    // The stored width is dropped when the minimal width changed, so that the columns are worked
    // out afresh.
    if (!FOnlyEditedCellGrew) Fmt->FWidth = 0;
    if (MinWidth != FInplaceMinWidthPlus && ItemNo >= 0) {
      FInplaceMinWidthPlus = MinWidth;
      const int c = EditDoc->CalculateMinItemWidthPlusEx(ItemNo);
      // The rest of the document can stay while the table's need lies within the document's width.
      // At width 600, a need rising from 300 to 400 keeps it, rising to 700 formats everything,
      // and falling from 700 to 500 does too, as the old need had been the wider one.
      FullFormat = !(c == FMinWidthPlus || (EditDoc->DocumentWidth >= c && FMinWidthPlus < EditDoc->DocumentWidth));
      FMinWidthPlus = c;
    }
    // The rows are placed from the cell text's height at the editor's width. A new column width
    // lays the text out again when the editor follows its cell, and may change that height (a
    // picture that no longer fits beside a word goes to a line of its own, or comes back): the
    // rows are placed again from the new height, the columns staying as they are.
    for (int Pass = 0; ItemNo >= 0 && Pass < 3; ++Pass) {
      TRVTableInplaceEdit* E = GetInplaceEdit();
      const int PlacedFrom = E ? E->GetEditRVData()->DocumentHeight : 0;
      EditDoc->Reformat(FullFormat, /*ForceFormat=*/false, /*NoScroll=*/true, ItemNo, /*AUpdateView=*/false,
                        /*ThisLevelOnly=*/false);
      // The cell may have changed its size or place: the editor follows it.
      int X = 0, Y = 0;
      if (EditDoc->GetItemClientCoords(ItemNo, X, Y)) AdjustInplacePlace(X, Y);
      E = GetInplaceEdit();
      // Stops as soon as following the cell leaves the text's height unchanged; otherwise the next
      // pass places just the rows again.
      if (!E || E->GetEditRVData()->DocumentHeight == PlacedFrom) break;
      FullFormat = false;
      FOnlyEditedCellGrew = true;
    }
    // The owner's window is repainted only when the editor moved or changed size, as the cells
    // around it then have moved too.
    if (TRVTableInplaceEdit* E = GetInplaceEdit(); E && E->GetBoundsRect() != OldBounds)
      if (auto* Window = dynamic_cast<TWinControl*>(Doc->GetParentControl())) Window->Invalidate();
  }
  if (FState.Contains(rvtsInserted) && EditDoc) EditDoc->ChangeEx(ClearRedo);
}

// Starts editing a cell at any depth of nested tables. Outside edit mode the cell is merely made
// the chosen one. Unquestioning passes over both the table's editing option and the CanEditCell
// handler.
void TRVTableItemInfo::EditCellEx(int Row, int Col, bool Unquestioning) {
  if (!FState.Contains(rvtsInserted)) return;
  TCustomRVData* Doc = FRows->FMainRVData;
  if (!FState.Contains(rvtsEditMode)) {
    if (TCustomRVFormattedData* Formatted = Doc ? Doc->AsFormattedData() : nullptr) {
      int MRow = Row, MCol = Col;
      if (TRVTableCellData* Cell = FRows->GetMainCell(Row, Col, MRow, MCol)) Formatted->AssignChosenRVData(Cell, this);
    }
    return;
  }
  if (!Unquestioning && !FOptions.Contains(rvtoEditing)) return;
  // A table in a cell of another table: the outer cell is edited first, which moves this table
  // into the outer cell editor's document.
  if (auto* OuterCell = dynamic_cast<TRVTableCellData*>(Doc)) {
    TRVTableItemInfo* Outer = OuterCell->GetTable();
    int OuterRow = -1, OuterCol = -1;
    if (!Outer || !Outer->GetCellPosition(OuterCell, OuterRow, OuterCol)) throw EViroZereError("Internal error");
    Outer->EditCellEx(OuterRow, OuterCol, Unquestioning);
    // Read again, because opening the outer cell moved this table into another document, the outer
    // editor's.
    Doc = FRows->FMainRVData;
  }
  // If the document is still a cell, the outer table did not open it, for instance because its
  // handler refused, and this cell cannot be edited either.
  if (!dynamic_cast<TRVTableCellData*>(Doc)) CreateInplace(-1, Row, Col, false, true, false, false, Unquestioning);
}

// Returns the editor's document when the cell was opened, and the cell itself when editing was
// refused, so the caller must not take a result as proof that an editor exists. Nil means there is
// no cell at the position.
TCustomRVData* TRVTableItemInfo::EditCell(int Row, int Col) {
  EditCellEx(Row, Col, false);
  int MRow = Row, MCol = Col;
  TRVTableCellData* Cell = FRows->GetMainCell(Row, Col, MRow, MCol);
  return Cell ? Cell->GetRVData() : nullptr;
}

// Notes the position and selection and closes the editor, so the table can be changed with the
// items back in their cell; RestoreInplace is the counterpart.
void TRVTableItemInfo::SaveInplace() {
  TRVTableInplaceEdit* Editor = GetInplaceEdit();
  if (!Editor) return;
  FStoredInplace.Row = Editor->FRow;
  FStoredInplace.Col = Editor->FCol;
  TRVEditRVData* Data = Editor->GetEditRVData();
  Data->GetSelectionBounds(FStoredInplace.StartNo, FStoredInplace.StartOffs, FStoredInplace.EndNo,
                           FStoredInplace.EndOffs, false);
  FStoredInplace.PartialSelected = Data->FPartialSelectedItem;
  FStoredInplace.Stored = true;
  CloseInplace(true);
}

void TRVTableItemInfo::RestoreInplace() {
  if (!FStoredInplace.Stored) return;
  // Works from a copy and clears the mark first, so one save is restored at most once, even if the
  // cell cannot be opened.
  const TRVTableInplaceParamStorage Stored = FStoredInplace;
  FStoredInplace.Stored = false;
  // The grid may have become smaller since the save; a position outside it means that editing is
  // not resumed.
  if (Stored.Row < 0 || Stored.Col < 0 || Stored.Row >= RowCount() || Stored.Col >= ColCount()) return;
  // Opens without asking the handler, as the user was already editing here. The caret goes to the
  // start, which is where it stays if the stored selection no longer fits.
  CreateInplace(-1, Stored.Row, Stored.Col, false, true, false, false, true);
  TRVTableInplaceEdit* Editor = GetInplaceEdit();
  if (!Editor) return;
  TRVEditRVData* Data = Editor->GetEditRVData();
  const int Count = Data->ItemCount();
  // A selection that no longer fits the document is left alone.
  if (Stored.StartNo >= 0 && Stored.StartNo < Count && Stored.EndNo >= 0 && Stored.EndNo < Count)
    Data->SetSelectionBounds(Stored.StartNo, Stored.StartOffs, Stored.EndNo, Stored.EndOffs);
  // The stored pointer is used only after it was found among the document's items, since the item
  // may have gone in the meantime.
  if (Stored.PartialSelected && Data->GetItemNo(Stored.PartialSelected) >= 0)
    Data->SetPartialSelectedItem(Stored.PartialSelected);
  Editor->Invalidate();
}

void TRVTableItemInfo::UpdateStoredInplaceSelection() {
  TRVTableInplaceEdit* Editor = GetInplaceEdit();
  if (!FStoredInplace.Stored || !Editor || Editor->FRow != FStoredInplace.Row || Editor->FCol != FStoredInplace.Col)
    return;
  // Replaces just the stored bounds with those of the open editor; position and partially selected
  // item stay as saved.
  Editor->GetEditRVData()->GetSelectionBounds(FStoredInplace.StartNo, FStoredInplace.StartOffs, FStoredInplace.EndNo,
                                              FStoredInplace.EndOffs, false);
}

TAVRELO_CLASS_INFO(TRVTableInplaceEdit, TViroZereEdit)
