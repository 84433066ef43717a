// The colour grid of the fill-colour and border dialogs: a full-width first row for a special
// colour ("Default" unless captioned otherwise) above the control panel's 40 colours in 5 rows of
// 8, chosen in place.
#pragma once

#include "platform/ui/DlgGrids.h"
#include "ui/actions/dialogs/RVDlgBase.h"

class TRVColorGrid : public TRVCustomGrid, public TRVAPanelControl {
  TAVRELO_PERSISTENT(TRVColorGrid, TRVCustomGrid)
 public:
  explicit TRVColorGrid(TDlgForm* Form);
  ~TRVColorGrid() override;

  const UnicodeString& GetFirstCaption() const { return FFirstCaption; }
  void SetFirstCaption(const UnicodeString& v);
  TColor GetFirstColor() const { return FFirstColor; }
  void SetFirstColor(TColor v);
  bool GetFlat() const { return FFlat; }
  void SetFlat(bool v);
  void SetUseXPThemes(bool Value) override { SetFlat(Value); }
  bool GetIndeterminate() const { return FIndeterminate; }
  void SetIndeterminate(bool v);
  // FirstColor when indeterminate or row 0 is chosen, else the chosen entry's colour.
  TColor GetChosenColor() const;
  // FirstColor selects row 0; a colour of the table its cell; any other colour makes the grid
  // indeterminate (the selection stays).
  void SetChosenColor(TColor v);
  UnicodeString GetColorName() const;
  TRVAControlPanel* GetControlPanel() const { return FControlPanel; }
  void SetControlPanel(TRVAControlPanel* Panel) override;
  void SetUseVCLThemeColors(bool v) override { FUseVCLThemeColors = v; }

  int GetRowBegin(int r) const override;
  bool SelectCell(int c, int r) override;
  // The user chose a colour.
  std::function<void(TObject*)> OnColorChange;

 protected:
  void DrawCell(TCanvas& Canvas, int c, int r, const TRect& Rect, bool Selected) override;
  void UpdateSize() override;

 private:
  TRVAControlPanel* Panel() const;
  UnicodeString FFirstCaption = u"Default";
  TColor FFirstColor = clNone;
  bool FFlat = false, FIndeterminate = false, FSelectingCell = false, FUseVCLThemeColors = false;
  int FFirstRowHeight = 24;
  TRVAControlPanel* FControlPanel = nullptr;
};
