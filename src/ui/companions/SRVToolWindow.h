// The tool window: a palette of image buttons that pops up at a screen point, or just below (or
// above) a screen rectangle, and reports the button clicked. The palette is a borderless form
// above the other windows holding one button bar sized to its buttons; it closes on a click of a
// button or a click elsewhere. Each Execute makes a fresh palette from the buttons and the look
// kept here; one palette exists in the program at a time. The main window shows its search
// palette with it (SRVBrowse.h walks the document by the kind chosen).
#pragma once

#include <memory>

#include "platform/ui/Forms.h"
#include "ui/companions/SRVToolBar.h"

class TRVAControlPanel;

// The palette form.
class TFSelectData : public TForm {
 public:
  explicit TFSelectData(TComponent* AOwner);
  ~TFSelectData() override;
  TSRVToolBar* srvtlbr1 = nullptr;
  TSRVButtonCollection* Buttons = nullptr;  // the bar's own collection
  TSRVToolButton* ButtonEvent = nullptr;
  UnicodeString HintCancel;
};

class TSRVToolWindow : public TComponent {
 public:
  explicit TSRVToolWindow(TComponent* AOwner);
  ~TSRVToolWindow() override;

  TSRVButtonCollection* GetButtons() const { return FButtons.get(); }
  TSRVAlignText AlignText = srvatBottom;
  TColor PenFrameColor = 0xC56A31;
  int BorderWidth = 1;
  TColor Color = clWindow, ColorSelect = 0xE2B598, ColorDown = 0xEED2C1, ColorDisable = 0xC0C0C0;
  UnicodeString HintCancel = u"Cancel";
  int HintHeight = 20;
  TFont HintFont;
  int Spacer = 0, ButtonWidth = 26, ButtonHeight = 26, ButtonCol = -1;
  // The images of the buttons (not owned; the program clears it before freeing the list).
  TCustomImageList* GetImageList() const { return FImageList; }
  void SetImageList(TCustomImageList* Value);

  // Pops the palette up with its top-left corner at (X, Y) on the screen.
  void Execute(int X, int Y);
  // Pops it up below R, or above R (hint line on top) when it would reach the work area's bottom;
  // right-aligned with R when it would pass the work area's right edge.
  void Execute(const TRect& R);
  // The palette's size at the screen's pixels per inch.
  int getWidth() const;
  int getHeight() const;

  // The button last reported (null: none, or the palette closed without a click).
  TSRVToolButton* ButtonEvent = nullptr;
  std::function<void(TObject*Sender, TSRVToolButton*Button)> OnSelectEvent, OnClickButton, OnEnterButton;
  std::function<void(TObject*)> OnEnter, OnLeave;

  // The palette on the screen now (null when none exists).
  static TFSelectData* CurrentPalette();

 private:
  std::unique_ptr<TSRVButtonCollection> FButtons;
  TCustomImageList* FImageList = nullptr;
};

// Captions of the search palette (six buttons, or eight and more) and its cancel hint, in the
// panel's language (null: the default panel).
void LocalizeSRVToolWindow(TSRVToolWindow* ToolWindow, const TRVAControlPanel* Panel = nullptr);
