// The page-layout ruler: the editor-bound ruler attached to a page-layout editor. It always binds
// its inner editor to the page-layout editor's active one (main text, header, footer or note),
// takes the margins and page size from the page properties (exchanged on even pages when the
// margins mirror), follows the current page as the view scrolls and zooms, writes margin drags
// back as one undoable page-property change, and shows its guide line over the editor's view.
#pragma once

#include "ui/companions/RVRuler.h"

class TSViroZereEdit;

class TSclRVRuler : public TRVRuler {
 public:
  explicit TSclRVRuler(TComponent* AOwner);
  ~TSclRVRuler() override;

  TSViroZereEdit* GetSViroZereEdit() const { return FSViroZereEdit; }
  void SetSViroZereEdit(TSViroZereEdit* Value);
  bool GetCanUpdate() const { return FCanUpdate; }
  void SetCanUpdate(bool Value);
  int CurrentPageNo() const { return FCurrentPageNo; }

  // Copies the current page's margins and size into the ruler.
  void CheckMargin();
  // Reads the current page and the ruler's place again after the view moved.
  void Scrolled();
  void AdjustHorizontalInset();
  // Writes the ruler's margins into the page properties (one undo step).
  void ApplyPageMargins();
  void SetRulerType(TRulerType Value) override;
  void UpdateFromCurrentParagraph() override;

  TNotifyEvent OnAfterMarginChanged;

  void DoMarginChanged() override;
  void DoRulerItemSelect(TDragItem DragItem, int X) override;
  void DoRulerItemMove(TDragItem DragItem, int X, bool Removing) override;
  void DoRulerItemRelease(TDragItem DragItem) override;
  void DoTableRowChanged() override;

 protected:
  void Resize() override;
  // The page's margins and place are the page-layout editor's: the inner editor's size says
  // nothing about them.
  void EditorResized() override {}
  // The guide line stands over the pages (ShowGuideLine), not over the inner editor.
  bool DrawsEditorGuideLine() const override { return false; }

 private:
  void HookPageEditor();
  void UnhookPageEditor();
  bool Following() const;
  void PageEditorCaretMoved();
  void PageEditorTableResized();
  // Follows the editor's scroll and table with the editor's updates held (when it allowed them),
  // given back afterwards, thrown or not.
  void ScrolledWithEditorHeld();
  void PageEditorActiveEditorChanged(TObject* Sender);
  // Ruler units per page unit.
  Extended PageFactor() const;
  // The ruler's coordinate as the editor's client coordinate.
  void ShowGuideLine(int X);

  bool FBusy = false;
  TSViroZereEdit* FSViroZereEdit = nullptr;  // not owned
  bool FCanUpdate = true;
  int FCurrentPageNo = -1;
  int FOldRulerItemOff = -1;
};
