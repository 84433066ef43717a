// The block the fill-colour and paragraph-border dialogs share: a colour grid, the chosen
// colour's name under it beside a "more colours" button, and the opacity in percent. It holds the
// chosen colour; none is chosen while Indeterminate.
#pragma once

#include <functional>

#include "ui/actions/dialogs/RVDlgBase.h"

class TRVColorGrid;

class TRVFillColorBlock {
 public:
  // Makes the controls (Form owns them) and places them in Box: the grid on row Row, the colour's
  // name and the button on the next. The opacity comes with AddOpacity: the controls each dialog
  // puts between them come first in the Tab order.
  TRVFillColorBlock(TfrmRVBase& Form, TDlgGroupBox* Box, int Row);
  void AddOpacity(TDlgGroupBox* Box, int Row);
  // The button's and the opacity's captions; the opacity is hidden in the kinds of interface
  // without it.
  void Localize(TRVAMessageID MoreColors, TRVAMessageID Opacity);
  TColor GetChosenColor() const { return FChosenColor; }
  // Shows the colour (RGB, system colours resolved) and tells OnChange; while Indeterminate the
  // grid shows none and the name is empty.
  void SetChosenColor(TColor Value);
  // More colours: the colour dialog (through the panel's colour dialog plug-in when it has one).
  void btnColorClick();

  bool Indeterminate = true;
  // The grid answers the person only once this is set (when the dialog is shown).
  bool Shown = false;
  // A colour was chosen (in the grid, the colour dialog or by SetChosenColor).
  std::function<void()> OnChange;
  TRVColorGrid* rvcg;
  TDlgLabel* lblColor;
  TDlgButton* btnColor;
  TDlgLabel *lblOpacity = nullptr, *lblPercent = nullptr;
  TRVSpinEdit* seOpacity = nullptr;

 private:
  TfrmRVBase& FForm;
  TColor FChosenColor = clNone;
  bool FUpdating = false;
};
