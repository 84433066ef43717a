// The button bar: owner-drawn image buttons in one row or in a grid, with an optional hint line
// that shows the caption of the button under the pointer (or HintCancel). Buttons act alone, as
// sticky toggles, or as radio groups (TSRVToolButton). The page-layout editor shows two of them
// beside its scroll bars; the tool window shows one as a palette.
#pragma once

#include <memory>

#include "pagelayout/SRVControls.h"
#include "platform/graphics/ImageList.h"

class TSRVToolBar : public TSRVCustomToolBar {
 public:
  explicit TSRVToolBar(TComponent* AOwner);
  ~TSRVToolBar() override;

  // The look (spacing, frame, colours, hint line, image list) is the base's, where the editor's
  // published settings reach it.
  void SetAutoSize(bool Value) override;
  void SetVertical(bool Value) override;
  void SetButtons(TSRVButtonCollection* Value) override;
  void AdjustSize() override;

  // Layout and hit test: the button under a point (-1: none).
  TRect ButtonRect(int Index) const;
  int ButtonAt(int X, int Y) const;
  int Columns() const;
  int Rows() const;
  int GetMouseIndexDown() const { return MouseIndexDown; }
  // The hint line's text now.
  UnicodeString HintText() const;

  std::function<void(TObject*)> OnEnter, OnLeave;

  void Dispatch(TMessage& Message) override;

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

 private:
  int Count() const { return FButtons ? FButtons->Count() : 0; }
  int OriginX() const;
  int ShiftY() const;
  int OriginY() const;
  void Hook();

  std::unique_ptr<TSRVButtonCollection> FOwnButtons;
  int MouseIndexDown = -1;
  bool isMouseDown = false;
};
