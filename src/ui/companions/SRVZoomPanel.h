// The zoom panel of the page-layout editor's bottom strip: a text field with the zoom in per cent
// (it opens the editor's zoom menu), a minus button, a slider with a thumb and a plus button, in
// the colours of the editor's page background. The left half of the slider covers ZoomMin..100,
// the right half 100..ZoomMax. Held buttons repeat every 50 milliseconds (timers 1 and 2). The
// buttons and the thumb are drawn from vector shapes, so they are crisp at any scale.
#pragma once

#include "pagelayout/SRVControls.h"
#include "ui/companions/SRVControl.h"

class TSRVZoomPanel : public TSRVCustomZoomPanel {
 public:
  explicit TSRVZoomPanel(TSViroZereEdit* AOwner);

  static constexpr std::uintptr_t MinusTimer = 1, PlusTimer = 2;
  static constexpr int ZoomStep = 10;

  void SetOwner(TSViroZereEdit* Editor) { FEditor = Editor; }
  TSViroZereEdit* SViroZereEdit() const { return FEditor; }
  // Takes the editor's colours, icon style and limits again, and paints.
  void UpdateButtons() override;
  TColor GetHighlightColor() const { return FHighlightColor; }
  void SetHighlightColor(TColor Value);
  TColor GetTextHighlightColor() const { return FTextHighlightColor; }
  void SetTextHighlightColor(TColor Value);
  TColor GetLineColor() const { return FLineColor; }
  void SetLineColor(TColor Value);

  // Paints the whole panel onto a canvas.
  void DrawTo(TCanvas* Canvas);

  // Geometry (client coordinates).
  TRect TextRect() const;
  TRect MinusRect() const;  // where the minus button is hit
  TRect PlusRect() const;
  int TrackLeft() const;
  int TrackRight() const;
  int TrackMiddle() const { return (TrackLeft() + TrackRight()) / 2; }
  // The thumb's centre for a zoom, and the zoom for a point of the track.
  int ThumbX(int Zoom) const;
  int ZoomAtX(int X) const;

  bool InText = false, InLeftButton = false, InRightButton = false, InThumb = false;
  bool IsThumbPressed = false, IsButtonPressed = false;

  void Dispatch(TMessage& Message) override;

 protected:
  void Paint() override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;

 private:
  int Zoom() const;
  int ZoomMin() const;
  int ZoomMax() const;
  void ChangeZoom(int Delta);
  void SetZoom(int Value);
  TColor BackColor() const;
  TColor Shade(double F) const;
  void DrawBackground(TCanvas* C, const TRect& R);
  void DrawButton(TCanvas* C, int X, bool Plus, bool Hot, bool Pressed);
  void DrawThumb(TCanvas* C, int CX, bool Hot);
  int ThumbWidth() const { return 9; }
  int Ppi96() const { return 1; }

  TSViroZereEdit* FEditor = nullptr;
  bool IsBusy = false;
  TColor FHighlightColor = clHighlight, FTextHighlightColor = 0, FLineColor = clNone;
};
