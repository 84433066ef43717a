// The ruler bound to one rich-text editor: the caret's paragraph gives the indents and stops, a
// list paragraph its level's indents, the caret's table the columns (rows on a vertical ruler).
// Every drag the user finishes is written back as one undoable editing operation: indents and
// stops as a paragraph-style change of the selected paragraphs, list indents as a list-style
// change, columns and rows as a table resize. Filling the ruler from the editor never edits the
// document (FUpdating).
#pragma once

#include <vector>

#include "ui/companions/RVRulerBase.h"

class TCustomViroZereEdit;
class TRVStyle;
class TRVAControlPanel;
class TRVTableItemInfo;

enum TRVRulerOption { rvroAutoAdjustInset, rvroAutoAdjustMargins, rvroAutoAdjustPageSize };
using TRVRulerOptions = TSet<TRVRulerOption, 8>;

class TRVRuler : public TRuler {
 public:
  explicit TRVRuler(TComponent* AOwner);
  ~TRVRuler() override;

  TCustomViroZereEdit* GetViroZereEdit() const { return FViroZereEdit; }
  // Unhooks the editor bound before, hooks the new one; it is read again at its next event.
  void SetViroZereEdit(TCustomViroZereEdit* Value);
  TRVRulerOptions GetRVRulerOptions() const { return FRVRulerOptions; }
  void SetRVRulerOptions(TRVRulerOptions Value);
  TPenStyle GetLineStyle() const { return FLineStyle; }
  void SetLineStyle(TPenStyle Value) { FLineStyle = Value; }

  // Document units per ruler unit for the bound editor's style sheet (twips or pixels).
  Extended DocUnitsPerRulerUnit() const;
  // Fill the ruler from the editor.
  virtual void UpdateFromCurrentParagraph();
  void UpdateRulerIndents();
  void UpdateRulerMargins();
  void UpdateTableEditor();
  void UpdateListEditor();
  // The caret moved: the list now, the table once the editor has finished (posted).
  void EditorCaretMoved();
  bool Updating() const { return FUpdating; }
  // With rvroAutoAdjustInset: the scale's zero follows the editor's document origin as it
  // scrolls (the vertical ruler scrolls with the document).
  void AdjustPosition();
  // The editor's document origin from its left (top) edge, in pixels, as AdjustPosition found it.
  int RulerInset() const { return FRulerInset; }
  // Writes the ruler's margins (and the text width they leave) into the editor: one layout undo
  // step when the editor saves its layout with the document, else plain settings.
  virtual void ApplyMarginsToEditor();

  void DoMarginChanged() override;
  void DoPageWidthChanged() override;
  void DoRulerItemSelect(TDragItem DragItem, int X) override;
  void DoRulerItemMove(TDragItem DragItem, int X, bool Removing) override;
  void DoRulerItemRelease(TDragItem DragItem) override;

  void DoIndentChanged() override;
  void DoTabChanged() override;
  void DoListLevelChange(int Direction) override;
  void DoTableColumnChanged() override;
  void DoTableRowChanged() override;
  void DoBiDiModeChanged() override;

 protected:
  void Dispatch(TMessage& Message) override;
  virtual void HookEditor();
  virtual void UnhookEditor();
  // The editor's size changed: its place, margins and table again.
  virtual void EditorResized();
  // Whether drags show their guide line over the bound editor's own view (the page-layout ruler
  // draws it on its pages instead).
  virtual bool DrawsEditorGuideLine() const { return true; }
  // The guide line at FSaveX (document coordinates) on the editor's view; none for FSaveX < 0.
  void DrawGuideLine();
  bool GetListIndents(Extended& First, Extended& Left);
  // The paragraph style the write-back makes of OldStyle (the conversion of one paragraph).
  int ConvertParaStyle(int OldStyle);
  TRVTableItemInfo* CurrentTable(TCustomViroZereEdit*& Holder) const;
  // What the ruler's table editor was last filled from (empty: nothing).
  std::vector<long long> TableKey(TRVTableItemInfo* Table, TCustomViroZereEdit* Holder, int Row, int Col) const;
  std::vector<long long> FTableKey;

  TCustomViroZereEdit* FViroZereEdit = nullptr;  // not owned
  int FFirstIndentDoc = 0, FLeftIndentDoc = 0, FRightIndentDoc = 0;
  TPenStyle FLineStyle = psDot;
  bool FUpdatingTabs = false;
  bool FUpdating = false;
  TRVRulerOptions FRVRulerOptions = {rvroAutoAdjustInset, rvroAutoAdjustMargins, rvroAutoAdjustPageSize};
  bool FTablePosted = false;
  int FRulerInset = 0;
  int FSaveX = -1;
};

// The ruler's texts in a control panel's language (nil: the default panel's).
void LocalizeRVRuler(TCustomRuler* Ruler, TRVAControlPanel* ControlPanel);
