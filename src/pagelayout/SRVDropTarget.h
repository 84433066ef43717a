// The drop target of the page-layout editor's window. Drags over the pages go to the control's
// main inner editor in that editor's own coordinates (whichever page the pointer is over); while a
// header, footer or note is being edited a drag is refused for its whole course. The auto-scroll
// timer runs while an accepted-format drag is over the control, and the drop caret is repainted
// on the pages after every drag event.
#pragma once

#include "engine/editor/RVEditDragDrop.h"

class TSViroZereEdit;

class TSRVDropTarget : public TRVDropTarget {
 public:
  explicit TSRVDropTarget(TSViroZereEdit* ASViroZereEdit);
  ~TSRVDropTarget() override;

  // The control's main editor changed: later drags go to the new one.
  void UpdateOwner();
  HRESULT DragEnter(const TDragDataObject* DataObj, DWORD KeyState, TPoint Pt, DWORD& Effect) override;
  bool RegisterDragDropWindow() override;
  void UnRegisterDragDropWindow() override;

  bool OleDragEnter(int X, int Y) override;
  void OleDragLeave() override;
  DWORD OleDrop(const TDragDataObject* DataObj, int KeyState, TPoint Pt, DWORD& Effect) override;
  // The control forgets the target before letting it go.
  void Detach() { FSViroZereEdit = nullptr; }

 protected:
  TPoint ScreenToClientPoint(TPoint Pt) override;
  void AfterDragEvent() override;

 private:
  TSViroZereEdit* FSViroZereEdit;  // not owned
};
