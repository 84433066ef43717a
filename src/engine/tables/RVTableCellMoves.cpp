#include <climits>
#include <memory>

#include "engine/styles/ParaInfo.h"
#include "engine/tables/RVTableCellEditor.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Focus.h"

namespace rvtablecellmoves_detail {

TRVEditRVData* EditDataOf(TCustomRVData* RVData) { return dynamic_cast<TRVEditRVData*>(RVData); }

// The window of a control, made when needed; nil for none.
HWND WindowOf(TWinControl* Control) { return Control ? Control->GetHandle() : nullptr; }

bool ShiftDown() { return GetKeyState(VK_SHIFT) < 0; }
bool CtrlDown() { return GetKeyState(VK_CONTROL) < 0; }

// Adds a row at the end of the table copying the last row's attributes, as one undo step of the
// table's document; false when the table's paragraph is protected or the owner refuses changes.
bool AddRowAtEnd(TRVTableItemInfo* Table) {
  TCustomRVData* Doc = Table->GetRows()->FMainRVData;
  TRVEditRVData* EditDoc = EditDataOf(Doc);
  if (!EditDoc || !Table->FState.Contains(rvtsInserted)) return false;
  const int ItemNo = Doc->GetItemNo(Table);
  if (ItemNo < 0) return false;
  if (EditDoc->IsParaProtected(Table->ParaNo, rvpaoReadOnly)) return false;
  TCustomViroZereEdit* Owner = EditDoc->GetEditor();
  if (!Owner || !Owner->BeforeChange(true)) return false;
  int ModifyData = 0;
  EditDoc->BeginUndoSequence(rvutTableInsertRows, true);
  EditDoc->BeginItemModify(ItemNo, ModifyData);
  Table->GetRows()->InsertRows(Table->RowCount(), 1, false, Table->RowCount() - 1);
  Table->Changed();
  EditDoc->EndItemModify(ItemNo, ModifyData);
  EditDoc->EndUndoSequence();
  EditDoc->Change();
  return true;
}

}  // namespace rvtablecellmoves_detail

using namespace rvtablecellmoves_detail;

// ---- which cell a direction leads to ------------------------------------------------------------

bool TRVTableItemInfo::GetCellTo(int Row, int Col, TRVCellDirection Dir, int& NewRow, int& NewCol, bool Quiet,
                                 bool CanAddRow) {
  NewRow = NewCol = -1;
  if (Row < 0 || Col < 0 || Row >= RowCount() || Col >= ColCount()) return false;
  auto MainOf = [this, &NewRow, &NewCol](int r, int c) { return FRows->GetMainCell(r, c, NewRow, NewCol) != nullptr; };
  TRVTableCellData* Cell = GetCells(Row, Col);
  const int ColSpan = Cell ? Cell->FColSpan : 1, RowSpan = Cell ? Cell->FRowSpan : 1;
  switch (Dir) {
    case rvcdLeft:
      if (Row == 0 && Col == 0) return false;
      if (Col == 0) return GetCellTo(Row, Col, rvcdPrev, NewRow, NewCol, true, false);
      return MainOf(Row, Col - 1);
    case rvcdUp:
      if (Row == 0) return false;
      return MainOf(Row - 1, Col);
    case rvcdRight:
      if (Col + ColSpan >= ColCount() && Row + RowSpan >= RowCount()) return false;
      if (Col + ColSpan >= ColCount()) return GetCellTo(Row, Col, rvcdNext, NewRow, NewCol, true, false);
      return MainOf(Row, Col + ColSpan);
    case rvcdDown:
      if (Row + RowSpan >= RowCount()) return false;
      return MainOf(Row + RowSpan, Col);
    case rvcdDocTop:
    case rvcdDocBottom: return false;
    case rvcdNext: {
      for (int c = Col + 1; c < ColCount(); ++c)
        if (GetCells(Row, c)) {
          NewRow = Row;
          NewCol = c;
          return true;
        }
      for (int r = Row + 1; r < RowCount(); ++r)
        for (int c = 0; c < ColCount(); ++c)
          if (GetCells(r, c)) {
            NewRow = r;
            NewCol = c;
            return true;
          }
      if (CanAddRow && AddRowAtEnd(this)) return GetCellTo(Row, Col, Dir, NewRow, NewCol, Quiet, false);
      break;
    }
    case rvcdPrev: {
      for (int c = Col - 1; c >= 0; --c)
        if (GetCells(Row, c)) {
          NewRow = Row;
          NewCol = c;
          return true;
        }
      for (int r = Row - 1; r >= 0; --r)
        for (int c = ColCount() - 1; c >= 0; --c)
          if (GetCells(r, c)) {
            NewRow = r;
            NewCol = c;
            return true;
          }
      break;
    }
  }
  NewRow = NewCol = -1;
  if (!Quiet) MessageBeep(0);
  return false;
}

// ---- the caret at the edge of the cell editor ---------------------------------------------------

void TRVTableItemInfo::InplaceCaretGetOut(TCustomViroZereEdit* Sender, int Direction) {
  auto* Editor = AsInplaceEdit(Sender);
  if (!Editor || !Editor->GetParent()) return;
  if (ShiftDown()) {
    static constexpr int Keys[] = {VK_LEFT, VK_UP, VK_RIGHT, VK_DOWN};
    if (Direction >= rvdLeft && Direction <= rvdDown)
      PostMessage(Editor->GetHandle(), WM_RVKEYBOARDCELLSELECT, static_cast<WPARAM>(Keys[Direction]), 0);
    return;
  }
  PostMessage(Editor->GetHandle(), WM_RVMOVEEDITOR, static_cast<WPARAM>(Direction), 0);
}

// ---- the posted messages of the cell editor -----------------------------------------------------

void TRVTableInplaceEdit::MoveEditorMessage(TRVCellDirection Dir) {
  // The editor is freed below: what the handler needs is copied first.
  TWinControl* Parent = GetParent();
  TRVTableItemInfo* Table = FTable;
  TCustomRVFormattedData* Doc = FRVData;
  if (!Table || !Doc) return;
  const int ItemNo = Doc->GetItemNo(Table);
  auto* Owner = dynamic_cast<TRVScroller*>(Parent);
  auto FocusParent = [Owner] {
    if (Owner && Owner->CanFocus()) Owner->SetFocusSilent();
  };
  if (Dir == TRVTableItemInfo::rvcdDocTop || Dir == TRVTableItemInfo::rvcdDocBottom) {
    TCustomRVData* Root = Doc->GetAbsoluteRootData();
    TCustomRVFormattedData* RootF = Root ? Root->AsFormattedData() : nullptr;
    // The caret goes to the root document, whose control takes the focus: in a table nested in a
    // cell, the parent window is the outer cell's editor, which the root's selection frees too.
    auto* RootControl = RootF ? dynamic_cast<TRVScroller*>(RootF->GetParentControl()) : nullptr;
    if (RootF && RootF->ItemCount() > 0) {
      if (Dir == TRVTableItemInfo::rvcdDocTop)
        RootF->SetSelectionBounds(0, RootF->GetOffsBeforeItem(0), 0, RootF->GetOffsBeforeItem(0));
      else {
        const int Last = RootF->ItemCount() - 1;
        RootF->SetSelectionBounds(Last, RootF->GetOffsAfterItem(Last), Last, RootF->GetOffsAfterItem(Last));
      }
    }
    if (RootControl && RootControl->CanFocus()) RootControl->SetFocusSilent();
    return;
  }
  const int Row = FRow, Col = FCol;
  int NewRow = -1, NewCol = -1;
  if (Table->GetCellTo(Row, Col, Dir, NewRow, NewCol, false, RVTableAutoAddRow)) {
    int X = INT_MAX;
    if (Dir == TRVTableItemInfo::rvcdUp || Dir == TRVTableItemInfo::rvcdDown) {
      TRVEditRVData* Data = GetEditRVData();
      X = Data->GetUpDownMovingX();
      if (X == INT_MAX && Data->CaretOffs >= 0 && Data->CaretOffs < Data->CharEnds.Count())
        X = Data->CharEnds.GetItem(Data->CaretOffs)->X;
    }
    const bool AtStart =
        Dir == TRVTableItemInfo::rvcdRight || Dir == TRVTableItemInfo::rvcdDown || Dir == TRVTableItemInfo::rvcdNext;
    // The keyboard goes on in the new cell. The new editor asks whether the document's window has
    // the focus, which a window not activated again after a dialog has nowhere, though its keys
    // come here: asked of this editor, before it goes.
    const bool HadKeyboard = FocusedInWindow(this);
    // This editor is freed here.
    Table->CreateInplace(ItemNo, NewRow, NewCol, false, AtStart, !AtStart, false, false);
    TRVTableInplaceEdit* NewEditor = Table->GetInplaceEdit();
    if (HadKeyboard && NewEditor && !NewEditor->Focused()) NewEditor->SetFocusSilent();
    if (NewEditor && NewEditor->FRow == NewRow && NewEditor->FCol == NewCol && X != INT_MAX) {
      TRVEditRVData* Data = NewEditor->GetEditRVData();
      int DNo = -1, DOffs = 0, ItemNo2 = -1, Offs = 0;
      Data->FindDrawItemForSel(X, Dir == TRVTableItemInfo::rvcdUp ? Data->DocumentHeight : 0, DNo, DOffs, false);
      if (DNo >= 0) {
        Data->DrawItem2Item(DNo, DOffs, ItemNo2, Offs);
        Data->SetSelectionBounds(ItemNo2, Offs, ItemNo2, Offs);
        Data->ChangeCaret({rvccDontChangeStyle});
        Data->SetUpDownMovingX(X);
      }
    }
    return;
  }
  // No cell there: out of the table before or after it.
  TRVTableCellData* Cell = Table->GetCells(Row, Col);
  const int ColSpan = Cell ? Cell->FColSpan : 1, RowSpan = Cell ? Cell->FRowSpan : 1;
  int Offs = -1;
  if ((Dir == TRVTableItemInfo::rvcdLeft && Col == 0) || (Dir == TRVTableItemInfo::rvcdUp && Row == 0))
    Offs = 0;
  else if ((Dir == TRVTableItemInfo::rvcdRight && Col + ColSpan >= Table->ColCount()) ||
           (Dir == TRVTableItemInfo::rvcdDown && Row + RowSpan >= Table->RowCount()))
    Offs = 1;
  if (Offs < 0 || ItemNo < 0) return;
  // Setting the selection of the table's document frees this editor.
  Doc->SetSelectionBounds(ItemNo, Offs, ItemNo, Offs);
  FocusParent();
}

void TRVTableInplaceEdit::KeyboardCellSelectMessage(WORD Key) {
  TWinControl* Parent = GetParent();
  TRVTableItemInfo* Table = FTable;
  const int Row = FRow, Col = FCol;
  if (!Table || (Key != VK_LEFT && Key != VK_RIGHT && Key != VK_UP && Key != VK_DOWN)) return;
  Table->StartSelecting(Row, Col, true);
  // This editor is freed here.
  Table->CloseInplace(true);
  if (auto* Owner = dynamic_cast<TRVScroller*>(Parent); Owner && Owner->CanFocus()) Owner->SetFocusSilent();
  // The keyboard selection grows by one cell in the key's direction.
  Table->KeyDown(Key, TShiftState{ssShift});
}

void TRVTableInplaceEdit::CloseInplaceMessage() {
  TWinControl* Parent = GetParent();
  TRVTableItemInfo* Table = FTable;
  if (!Table) return;
  Table->UpdateStoredInplaceSelection();
  // This editor is freed here.
  Table->CloseInplace(true);
  if (Parent && Parent->GetVisible())
    if (auto* Owner = dynamic_cast<TRVScroller*>(Parent); Owner && Owner->CanFocus()) Owner->SetFocusSilent();
}

// ---- keys and mouse of the cell editor ----------------------------------------------------------

void TRVTableInplaceEdit::KeyDown(WORD& Key, TShiftState Shift) {
  if (Key == VK_TAB) {
    if (OnKeyDown) OnKeyDown(this, Key, Shift);
    if (Key == 0) return;
    if (Key == VK_TAB) {
      if (Shift.Contains(ssCtrl)) {
        TViroZereEdit::KeyDown(Key, Shift);
        return;
      }
      // The move happens now, not through a posted message: keys the window system already holds
      // behind this Tab are meant for the next cell, and would reach this editor before a posted
      // move. This editor is freed here; nothing of it is touched after (the window layer is ready
      // for a control that goes inside its own key handler).
      Key = 0;
      // A word typed here is left as by a caret move: live spelling checks it in this cell.
      GetEditRVData()->LiveSpellingCheckCurrent();
      MoveEditorMessage(Shift.Contains(ssShift) ? TRVTableItemInfo::rvcdPrev : TRVTableItemInfo::rvcdNext);
      return;
    }
  }
  TViroZereEdit::KeyDown(Key, Shift);
}

void TRVTableInplaceEdit::KeyPress(WideChar& Key) {
  // Tab alone moves to another cell; Ctrl+Tab types a tab character.
  if (Key == VK_TAB && !CtrlDown()) {
    Key = 0;
    return;
  }
  TViroZereEdit::KeyPress(Key);
}

void TRVTableInplaceEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TRVEditRVData* Data = GetEditRVData();
  if (Button == mbLeft && Data->State.Contains(rvstMakingSelection)) MouseUp(mbLeft, Shift, X, Y);
  TViroZereEdit::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !FTable) return;
  TCustomRVData* Root = Data->GetAbsoluteRootData();
  if (Root && Root->State.Contains(rvstStartingDragDrop)) return;
  // A drag from here may go on into other cells: the table starts a cell selection.
  if (FTable->StartSelecting(FRow, FCol, false))
    if (auto* Viewer = dynamic_cast<TCustomViroZere*>(GetParent())) Viewer->ActivateScrollTimer(false);
}

void TRVTableInplaceEdit::MouseMove(TShiftState Shift, int X, int Y) {
  TRVEditRVData* Data = GetEditRVData();
  if (!Shift.Contains(ssLeft) && Data->State.Contains(rvstMakingSelection)) {
    MouseUp(mbLeft, Shift, X, Y);
  } else if (Shift.Contains(ssLeft) && Data->State.Contains(rvstMakingSelection) && FTable &&
             FTable->FMakingSelection) {
    if (auto* Viewer = dynamic_cast<TCustomViroZere*>(GetParent()))
      if (TViroZereRVData* ViewerData = Viewer->GetRVData()) ViewerData->MouseMove(Shift, X + GetLeft(), Y + GetTop());
  }
  TViroZereEdit::MouseMove(Shift, X, Y);
}

void TRVTableInplaceEdit::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TViroZereEdit::MouseUp(Button, Shift, X, Y);
  if (Button != mbLeft || !FTable || !FTable->FMakingSelection) return;
  auto* Viewer = dynamic_cast<TCustomViroZere*>(GetParent());
  if (!Viewer || !Viewer->GetRVData()) return;
  {
    auto Saved = Viewer->OnRVMouseUp;
    Viewer->OnRVMouseUp = nullptr;
    struct TRestore {
      TCustomViroZere* V;
      decltype(Saved)& S;
      ~TRestore() { V->OnRVMouseUp = S; }
    } Restore{Viewer, Saved};
    Viewer->GetRVData()->MouseUp(Button, Shift, X + GetLeft(), Y + GetTop());
  }
  if (GetEditRVData()->State.Contains(rvstCompletelySelected))
    PostMessage(GetHandle(), WM_RVCLOSEINPLACE, 0, 0);
  else
    SelectCompletely(false);
}

// ---- events relayed to the root viewer ----------------------------------------------------------

void TRVTableItemInfo::RelayInplaceMouse(bool Down, int Button, TShiftState Shift, int X, int Y) {
  TRVTableInplaceEdit* Editor = GetInplaceEdit();
  TCustomRVData* Doc = FRows->FMainRVData;
  if (!Editor || !Doc || !Doc->AsFormattedData()) return;
  TCustomRVData* Root = Doc->GetAbsoluteRootData();
  auto* RootWindow = Root ? dynamic_cast<TWinControl*>(Root->GetParentControl()) : nullptr;
  if (!RootWindow) return;
  // The editor's client point through the screen to the root control's client point.
  TPoint P(X, Y);
  if (Editor->HandleAllocated() && RootWindow->HandleAllocated()) {
    ClientToScreen(Editor->GetHandle(), &P);
    ScreenToClient(RootWindow->GetHandle(), &P);
  }
  // The topmost item that contains the table.
  int ItemNo = Doc->GetItemNo(this);
  for (TCustomRVData* D = Doc; D;) {
    int ParentItemNo = -1;
    TRVStoreSubRVData* Location = nullptr;
    D->GetParentInfo(ParentItemNo, Location);
    if (ParentItemNo < 0) break;
    ItemNo = ParentItemNo;
    TCustomRVData* Parent = D->GetAbsoluteParentData();
    if (!Parent || Parent == D) break;
    D = Parent;
  }
  auto Data = std::make_unique<TRVMouseUpDownMessageData>();
  Data->Event = Down ? rvetRVMouseDown : rvetRVMouseUp;
  Data->X = P.X;
  Data->Y = P.Y;
  Data->ItemNo = ItemNo;
  Data->Shift = Shift;
  Data->Button = static_cast<TMouseButton>(Button);
  PostMessageWithData(RootWindow->GetHandle(), WM_RVEVENT, 0, std::move(Data));
}
