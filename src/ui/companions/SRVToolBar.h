// The button bar: owner-drawn image buttons in one row or in a grid, with an optional hint line
// that shows the caption of the button under the pointer (or HintCancel). Buttons act alone, as
// sticky toggles, or as radio groups (TSRVToolButton). The page-layout editor shows two of them
// beside its scroll bars; the tool window shows one as a palette.
#pragma once

#include <memory>

#include "pagelayout/SRVControls.h"
#include "platform/graphics/ImageList.h"

enum TSRVAlignText { srvatTop, srvatBottom };
enum TSRVAlignButton { srvabLeft, srvabRight, srvabCenter };

class TSRVToolBar : public TSRVCustomToolBar {
 public:
  explicit TSRVToolBar(TComponent* AOwner);
  ~TSRVToolBar() override;

  // Lengths at 96 pixels per inch (the program's units); Indent is not scaled.
  int GetSpacer() const { return FSpacer; }
  void SetSpacer(int Value);
  int GetBorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(int Value);
  int GetButtonCol() const { return FButtonCol; }
  void SetButtonCol(int Value);
  int GetHintHeight() const { return FHintHeight; }
  void SetHintHeight(int Value);
  TSRVAlignText GetAlignText() const { return FAlignText; }
  void SetAlignText(TSRVAlignText Value);
  TSRVAlignButton GetAlignButton() const { return FAlignButton; }
  void SetAlignButton(TSRVAlignButton Value) { SetLookField(FAlignButton, Value); }
  int GetIndent() const { return FIndent; }
  void SetIndent(int Value) { SetLookField(FIndent, Value); }
  const UnicodeString& GetHintCancel() const { return FHintCancel; }
  void SetHintCancel(const UnicodeString& Value) {
    FHintCancel = Value;
    Invalidate();
  }
  TFont& HintFont() { return FHintFont; }
  TColor GetPenFrameColor() const { return FPenFrameColor; }
  void SetPenFrameColor(TColor Value);
  TColor GetBarColor() const { return FColor; }
  void SetBarColor(TColor Value) { SetLookField(FColor, Value); }
  TColor GetColorSelect() const { return FColorSelect; }
  void SetColorSelect(TColor Value) { SetLookField(FColorSelect, Value); }
  TColor GetColorDown() const { return FColorDown; }
  void SetColorDown(TColor Value) { SetLookField(FColorDown, Value); }
  TColor GetColorDisable() const { return FColorDisable; }
  void SetColorDisable(TColor Value) { SetLookField(FColorDisable, Value); }
  TCustomImageList* GetImageList() const { return FImageList; }
  void SetImageList(TCustomImageList* Value) { SetLookField(FImageList, Value); }

  void SetButtonWidth(int Value) override;
  void SetButtonHeight(int Value) override;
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
  void Refresh();
  void Hook();

  std::unique_ptr<TSRVButtonCollection> FOwnButtons;
  int MouseIndexDown = -1;
  bool isMouseDown = false;
  TColor FPenFrameColor = 0xC56A31;
  int FBorderWidth = 1;
  TSRVAlignButton FAlignButton = srvabCenter;
  TSRVAlignText FAlignText = srvatBottom;
  int FIndent = 0, FHintHeight = 20;
  TFont FHintFont;
  UnicodeString FHintCancel = u"Cancel";
  int FSpacer = 0;
  TColor FColor = clWindow, FColorSelect = 0xE2B598, FColorDown = 0xEED2C1, FColorDisable = 0xC0C0C0;
  int FButtonCol = -1;
  TCustomImageList* FImageList = nullptr;
};
