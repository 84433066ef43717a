// The small dialogs of the table pages: a table or cell border (type, width and colours), the
// visible sides of a border (each side possibly mixed), and a background picture with its
// placement for a table or a cell.
#pragma once

#include <memory>

#include "engine/layout/RVBack.h"
#include "engine/tables/RVTable.h"
#include "platform/ui/OfficeRadio.h"
#include "ui/actions/dialogs/RVDlgBase.h"

class TDlgOwnerDrawComboBox;
class TGraphic;
class TRVColorCombo;
class TRVImagePreview;
class TRVStyle;

// A table border or the default border of the cells. The type group's entries: None, Sunken,
// Raised, Flat.
class TfrmRVTableBrdr : public TfrmRVBase {
  TAVRELO_PERSISTENT(TfrmRVTableBrdr, TfrmRVBase)
 public:
  enum { btNone, btSunken, btRaised, btFlat };
  TfrmRVTableBrdr(TComponent* AOwner, TRVAControlPanel* AControlPanel, bool UseVCLThemeColors = false);
  void Localize() override;

  // Width in the units of RVStyle; a width of 0 or less shows the type None. The width box always
  // shows an entry: a width the list lacks shows the nearest, no border the one pixel wide.
  void SetData(TRVTableBorderStyle BorderStyle, TColor LightColor, TColor Color, TRVStyleLength BorderWidth,
               TRVStyle* RVStyle);
  // Type None gives BorderWidth 0 and leaves the rest; the colours are read only for a type that
  // shows them. A width the box only stood in for is left as it was (a border given to a table
  // without one takes it).
  void GetData(TRVTableBorderStyle& BorderStyle, TColor& LightColor, TColor& Color, TRVStyleLength& BorderWidth);

  void rgBorderTypeClick();

  TDlgGroupBox* gbTableBorder;
  TDlgLabel *lblTableBorderColor, *lblTableBorderLightColor, *lblTableBorderWidth;
  TRVColorCombo *cmbBorderColor, *cmbBorderLightColor;
  TDlgOwnerDrawComboBox* cmbBorderWidth;
  TRVOfficeRadioGroup* rgBorderType;
  TDlgButton *btnOk, *btnCancel;
  int HelpContext = 92200;

 protected:
  void DoShow() override;

 private:
  TRVStyle* FRVStyle = nullptr;
  bool FUpdating = false;
  bool FShown = false;
  // The entry the width box shows for a width it lacks (-1: none, or the person chose one), and
  // whether the border had no type.
  int FGuessedWidth = -1;
  bool FHadNoBorder = false;
};

// Which of the four sides of a border are visible. A grayed box is a mixed side; a click makes it
// checked, and no click makes it grayed again.
class TfrmRVVisibleSides : public TfrmRVBase {
  TAVRELO_PERSISTENT(TfrmRVVisibleSides, TfrmRVBase)
 public:
  TfrmRVVisibleSides(TComponent* AOwner, TRVAControlPanel* AControlPanel, bool UseVCLThemeColors = false);
  void Localize() override;
  // A side whose Def flag is clear stays grayed.
  void SetSides(bool Left, bool Top, bool Right, bool Bottom, bool DefLeft, bool DefTop, bool DefRight, bool DefBottom);
  // A grayed side answers Def false and keeps its value.
  void GetSides(bool& Left, bool& Top, bool& Right, bool& Bottom, bool& DefLeft, bool& DefTop, bool& DefRight,
                bool& DefBottom) const;

  TDlgGroupBox* gb;
  TDlgCheckBox *cbTop, *cbLeft, *cbRight, *cbBottom;
  TDlgButton *btnOk, *btnCancel;
};

// A background picture and its placement (none, tiles, centred, stretched) for a table or cell.
class TfrmRVTableBack : public TfrmRVBase {
  TAVRELO_PERSISTENT(TfrmRVTableBack, TfrmRVBase)
 public:
  enum { bpNone, bpTiles, bpCenter, bpStretched };
  TfrmRVTableBack(TComponent* AOwner, TRVAControlPanel* AControlPanel, bool UseVCLThemeColors = false);
  ~TfrmRVTableBack() override;
  void Localize() override;

  // Color: behind the preview (clNone: the default); Graphic may be null.
  void Init(TColor Color, TRVItemBackgroundStyle BackgroundStyle, const TGraphic* Graphic);
  // Graphic receives a copy of the picture (null without one); the one passed in is released.
  void GetResult(TRVItemBackgroundStyle& BackgroundStyle, std::unique_ptr<TGraphic>& Graphic,
                 UnicodeString& FileName) const;

  void btnOpenClick();
  void btnSaveClick();
  void btnClearClick();
  // Enables Save and Clear with a picture, OK when the position is None or there is a picture.
  void UpdateButtons();
  bool HasPicture() const;

  // The open dialog's filter (the caller's); empty: the pictures the program reads.
  UnicodeString Filter;

  TRVOfficeRadioGroup* rg;
  TDlgGroupBox* gbBack;
  TDlgButton *btnOpen, *btnSave, *btnClear;
  TRVImagePreview* img;
  TDlgButton *btnOk, *btnCancel;
  int HelpContext = 92100;

 private:
  UnicodeString FFileName;
};
