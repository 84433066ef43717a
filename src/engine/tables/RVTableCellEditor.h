// The in-place cell editor: an editor control that the table places exactly over a cell of a
// table lying in an editor's document, holding the cell's items in its own document while the
// cell is edited. Its document data behaves as the cell in every question the engine asks about
// the document's surroundings (origin, parents, root, rotation, background), its read-only state
// and change gate are its owner editor's, and its undo steps go into the owner's undo list as one
// modify-item step per run of edits when the editor closes or the owner records a step.
//
// The messages the cell editor posts to itself (move to another cell, Shift+arrow at an edge,
// close after a selection across cells) free it in their handlers, so they are always posted,
// never sent; messages still queued for an editor that is gone are dropped with its window.
#pragma once

#include <cstdint>

#include "engine/editor/RVEdit.h"
#include "engine/tables/RVTable.h"

class TRVTableInplaceEdit;

// Private messages between the cell editor, its table and the viewer.
// Move to another cell (WParam's low byte: a TRVCellDirection).
constexpr Cardinal WM_RVMOVEEDITOR = WM_USER + 10;
// Undo (redo) the step that the owner's undo of a cell step put into the cell editor.
constexpr Cardinal WM_RVINPLACEUNDO = WM_USER + 11;
constexpr Cardinal WM_RVINPLACEREDO = WM_USER + 12;
// Shift+arrow out of the cell (WParam: VK_LEFT, VK_UP, VK_RIGHT or VK_DOWN).
constexpr Cardinal WM_RVKEYBOARDCELLSELECT = WM_USER + 18;
// Close the cell editor after a mouse selection across cells.
constexpr Cardinal WM_RVCLOSEINPLACE = 0xB021;

using TRVCellDirection = TRVTableItemInfo::TRVCellDirection;

// Whether Tab in the last cell of a table adds a row (a process-wide switch, on by default).
extern bool RVTableAutoAddRow;

// The cell editor's document data.
class TRVTableInplaceRVData : public TRVEditRVData {
 public:
  explicit TRVTableInplaceRVData(TRVRootDataViewer* AViroZere);

  TRVTableInplaceEdit* GetInplaceEdit() const;
  // The edited cell (nil before the editor is placed on a cell).
  TRVTableCellData* GetCell() const;

  TCustomRVData* GetSourceRVData() override;
  void GetParentInfo(int& ParentItemNo, TRVStoreSubRVData*& Location) const override;
  TCustomRVData* GetAbsoluteParentData() const override;
  TCustomRVData* GetAbsoluteRootData() override;
  TRVDocRotation GetRotation() const override;
  bool CanLoadLayout() override { return false; }
  void GetOriginEx(int& ALeft, int& ATop) override;
  void SetDocumentAreaSize(int Width, int Height, bool UpdateH, bool AllowEvents) override;
  void ShowRectangle(int Left, int Top, int Width, int Height) override;
  int GetVerticalAlign() override { return VAlignment; }
  // A cell's editor lies over its cell unturned: its strips are the cell's lines, placed by the
  // editor's place (a turned cell's lines are not where its editor's coordinates put them).
  bool HandsStripsToHost() const override { return GetRotation() == rvrotNone; }
  // What the cell shows behind its text: under a transparent cell what the table paints there
  // and the cell's colour at its opacity, else the cell's picture or the editor's colour.
  void DrawBackground(TCanvas* Canvas, const TRect& R, bool AllowThumbnails,
                      TRVGraphicInterface* GraphicInterface) override;

  // Set whenever the document area size is set; read and cleared by the editor's Resized.
  bool resized = false;
  bool DrawOnParentMode = false;
  // rvcTop, rvcMiddle or rvcBottom: the alignment of the content inside the editor (a rotated
  // cell's own; an unrotated cell is aligned by placing the editor).
  int VAlignment = 0;
};

// The change notification of the cell editor: after every change of its document.
using TRVTableInplaceChangeEvent = std::function<void(TCustomViroZereEdit* Sender, bool ClearRedo)>;

class TRVTableInplaceEdit : public TViroZereEdit {
  TAVRELO_PERSISTENT(TRVTableInplaceEdit, TViroZereEdit)
 public:
  explicit TRVTableInplaceEdit(TComponent* AOwner);
  ~TRVTableInplaceEdit() override;

  TRVTableInplaceRVData* GetInplaceRVData() const { return static_cast<TRVTableInplaceRVData*>(GetRVData()); }

  // The table's document (not owned): options, style sheet and vertical step follow it.
  void SetParentRVData(TCustomRVFormattedData* ARVData);
  // The edited cell, the table, the paddings (pixels) and the vertical alignment; the undo lists
  // of the document refer to the absolute root document from then on.
  void SetCell(int Row, int Col, TRVTableItemInfo* Table, int CellHPadding, int CellVPadding, int CellVPaddingBelow);
  void SetCellPaddings(int CellHPadding, int CellVPadding, int CellVPaddingBelow);
  void UpdateVerticalAlignment();
  void SetClearingState() { FClearing = true; }
  // Whether the document area size changed since the last question (the flag is cleared).
  bool Resized();
  // Shows (hides) the look of a cell selected completely.
  void SelectCompletely(bool Select);

  // The owner's read-only state and change gate.
  bool GetReadOnly() const override;
  void SetReadOnly(bool Value) override;
  bool BeforeChange(bool FromOutside) override;
  bool RequiresFullRedraw() override { return FTransparent; }
  void UpdateAfterScroll(bool Refresh) override;
  void SetVPos(int Pos, bool Redraw) override;
  void SetHScrollPos(int Pos) override;
  TObject* GetRTFReadProperties() override;
  bool DocParametersAssigned() override;
  void DoUndo(bool AllowMessages) override;
  void DoRedo(bool AllowMessages) override;
  void RemoveUndoMessagesFromQueue() override;
  void DoChange(bool AClearRedo) override;
  void Dispatch(TMessage& Message) override;

  // ---- fields ----
  TCustomRVFormattedData* FRVData = nullptr;  // the table's document
  TRVTableItemInfo* FTable = nullptr;
  bool FClearing = false;
  TColor FColor = clNone;
  TRVTableInplaceChangeEvent FOnChangeEx;
  bool FTransparent = false;
  DWORD FClickTime = 0;
  int FTableItemNo = -1;
  TRVTableCellData* FCell = nullptr;
  int FRow = -1, FCol = -1;
  bool NormalScrolling = false;
  // Set by the owner's undo of a cell step until the posted undo (redo) runs: the editor refuses
  // changes meanwhile, so that the posted step is the one undone.
  bool FUndoPending = false;

 protected:
  void KeyDown(WORD& Key, TShiftState Shift) override;
  void KeyPress(WideChar& Key) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void WndProc(TMessage& Message) override;
  // The document, then grid lines around the editor when the table shows no cell borders and
  // the root editor shows grid lines.
  void Paint() override;

 private:
  // The handlers of the posted messages (each frees the editor).
  void MoveEditorMessage(TRVCellDirection Dir);
  void KeyboardCellSelectMessage(WORD Key);
  void CloseInplaceMessage();
  // Posts an event to the root viewer instead of raising it here.
  void RelayEvent(std::unique_ptr<TRVMessageData> Data);
  bool FDestroying = false;
  friend class TRVTableItemInfo;
};

// Whether the object is a cell editor.
inline TRVTableInplaceEdit* AsInplaceEdit(TObject* Obj) { return dynamic_cast<TRVTableInplaceEdit*>(Obj); }
