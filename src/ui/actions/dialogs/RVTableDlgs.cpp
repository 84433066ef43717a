/*
 * Three table dialogs: border type, colours and width; which sides are visible; and the background
 * picture with its position. In each one the constructor builds the controls, a setter (SetData,
 * SetSides or Init) loads the table's values, and a getter (GetData, GetSides or GetResult)
 * answers the result. The first two can hold a value that is not determined, as an indeterminate
 * colour or a grayed box, and their getters leave the matching argument untouched. Callers should
 * therefore pass variables that already hold the present values.
 */
#include "ui/actions/dialogs/RVTableDlgs.h"

#include "engine/foundation/RVGrHandler.h"
#include "engine/styles/RVStyle.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Pictures.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/DlgPages.h"
#include "platform/ui/StdDialogs.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/RVAPictureFilter.h"
#include "ui/actions/RVAWidthCombo.h"
#include "ui/actions/dialogs/RVColorCombo.h"
#include "ui/actions/dialogs/RVItemPropPages.h"
#include "ui/texts/RVALocalize.h"

TAVRELO_CLASS_INFO(TfrmRVTableBrdr, TfrmRVBase)
TAVRELO_CLASS_INFO(TfrmRVVisibleSides, TfrmRVBase)
TAVRELO_CLASS_INFO(TfrmRVTableBack, TfrmRVBase)

// ---- border --------------------------------------------------------------------------------------

TfrmRVTableBrdr::TfrmRVTableBrdr(TComponent* AOwner, TRVAControlPanel* AControlPanel, bool UseVCLThemeColors)
    : TfrmRVBase(AOwner, AControlPanel, UseVCLThemeColors) {
  gbTableBorder = new TDlgGroupBox(this);
  lblTableBorderColor = new TDlgLabel(this);
  cmbBorderColor = new TRVColorCombo(this);
  cmbBorderColor->SetAutoColor(clWindowText);
  // Colours start undetermined. If SetData is never called and the user picks none, GetData keeps
  // the colours it was given.
  cmbBorderColor->SetIndeterminate(true);
  lblTableBorderColor->SetFocusControl(cmbBorderColor);
  lblTableBorderLightColor = new TDlgLabel(this);
  cmbBorderLightColor = new TRVColorCombo(this);
  cmbBorderLightColor->SetAutoColor(clBtnFace);
  cmbBorderLightColor->SetIndeterminate(true);
  lblTableBorderLightColor->SetFocusControl(cmbBorderLightColor);
  lblTableBorderWidth = new TDlgLabel(this);
  cmbBorderWidth = new TDlgOwnerDrawComboBox(this);
  lblTableBorderWidth->SetFocusControl(cmbBorderWidth);
  FillBorderWidthCombo(cmbBorderWidth, /*HasNone=*/false, GetRVAControlPanel(AControlPanel));
  // Entries are drawn with the colours and type now chosen, so whatever changes one of these must
  // invalidate the combo. The handler reads rgBorderType, which is created further down, so no
  // entry may be painted before that.
  cmbBorderWidth->OnDrawItem = [this](TObject*, TCanvas& C, int Index, const TRect& R, bool Selected, bool) {
    const TColor dark =
        cmbBorderColor->GetIndeterminate() ? cmbBorderColor->GetAutoColor() : cmbBorderColor->GetChosenColor();
    const TColor light = cmbBorderLightColor->GetIndeterminate() ? cmbBorderLightColor->GetAutoColor()
                                                                 : cmbBorderLightColor->GetChosenColor();
    // The pair as the border is painted: sunken dark over light, raised the other way round.
    switch (rgBorderType->GetItemIndex()) {
      case btSunken:
        DrawBorderWidthItem(&C, R, Index, GetControlPanel(), Selected, dark, light, /*HasNone=*/false);
        break;
      case btRaised:
        DrawBorderWidthItem(&C, R, Index, GetControlPanel(), Selected, light, dark, /*HasNone=*/false);
        break;
      default: DrawBorderWidthItem(&C, R, Index, GetControlPanel(), Selected, dark, dark, /*HasNone=*/false); break;
    }
  };
  gbTableBorder->Place(lblTableBorderColor, 0, 0);
  gbTableBorder->Place(cmbBorderColor, 0, 1);
  gbTableBorder->Place(lblTableBorderLightColor, 1, 0);
  gbTableBorder->Place(cmbBorderLightColor, 1, 1);
  gbTableBorder->Place(lblTableBorderWidth, 2, 0);
  gbTableBorder->Place(cmbBorderWidth, 2, 1);
  rgBorderType = new TRVOfficeRadioGroup(this);
  rgBorderType->SetColumns(4);
  rgBorderType->TextAreaHeight = 30;
  // Localize sets the captions by index, so the four entries have to exist before it runs.
  for (int i = 0; i < 4; ++i) rgBorderType->Items().Add();
  rgBorderType->Items().Changed();
  rgBorderType->SetPreferredSize(360, 70);
  Place(rgBorderType, 0, 0);
  Place(gbTableBorder, 1, 0);
  AddOkCancelButtons(btnOk, btnCancel);
  rgBorderType->OnClick = [this](TObject*) { rgBorderTypeClick(); };
  // Choosing a colour while the type is None implies that a border is wanted, so the type becomes
  // Sunken. FUpdating holds this back while SetData fills the controls; otherwise loading a table
  // without a border could end up giving it one.
  auto colorChanged = [this](TObject*) {
    if (!FShown) return;
    cmbBorderWidth->Invalidate();
    if (!FUpdating && rgBorderType->GetItemIndex() == btNone) rgBorderType->SetItemIndex(btSunken);
  };
  cmbBorderColor->OnColorChange = colorChanged;
  cmbBorderLightColor->OnColorChange = colorChanged;
  cmbBorderWidth->OnChange = [this](TObject*) {
    if (FUpdating) return;
    // A width the user picks is no longer a guess, so GetData will write it even if it is the
    // entry that stood in for the table's own width.
    FGuessedWidth = -1;
    if (FShown && rgBorderType->GetItemIndex() == btNone) rgBorderType->SetItemIndex(btSunken);
  };
  FormCreate();
}

void TfrmRVTableBrdr::Localize() {
  TfrmRVBase::Localize();
  TRVAControlPanel* P = GetControlPanel();
  SetFormCaption(GetRVAMessage(rvam_tb_Title, P));
  LocalizeOkCancelButtons(btnOk, btnCancel);
  gbTableBorder->SetCaption(GetRVAMessagePadded(rvam_tb_Settings, P));
  lblTableBorderLightColor->SetCaption(GetRVAMessage(rvam_tb_LightColor, P));
  lblTableBorderWidth->SetCaption(GetRVAMessage(rvam_tb_Width, P));
  rgBorderType->SetCaption(GetRVAMessagePadded(rvam_tb_BorderType, P));
  // The captions go in by index, so this order has to agree with btNone, btSunken, btRaised and
  // btFlat, which are compared with the same index.
  const TRVAMessageID types[] = {rvam_tb_BTNone, rvam_tb_BTSunken, rvam_tb_BTRaised, rvam_tb_BTFlat};
  for (int i = 0; i < 4; ++i) rgBorderType->Items().Items(i).Caption = GetRVAMessage(types[i], P);
  rgBorderType->Items().Changed();
  // The first label's text depends on the type, so it is worked out again here; a change of
  // language would otherwise lose the wording for Flat.
  const bool flat = rgBorderType->GetItemIndex() == btFlat;
  lblTableBorderColor->SetCaption(GetRVAMessage(flat ? rvam_tb_Color : rvam_tb_ShadowColor, P));
}

void TfrmRVTableBrdr::DoShow() {
  TfrmRVBase::DoShow();
  FShown = true;
  // Brings the labels, the light colour's visibility and a default width into line with the type,
  // also when SetData was not called.
  rgBorderTypeClick();
}

// Loads a border into the controls. FUpdating is set throughout, so the handlers neither switch
// the type nor drop the guessed width on half-loaded values; one call of rgBorderTypeClick at the
// end does the refresh.
void TfrmRVTableBrdr::SetData(TRVTableBorderStyle BorderStyle, TColor LightColor, TColor Color,
                              TRVStyleLength BorderWidth, TRVStyle* RVStyle) {
  FRVStyle = RVStyle;
  FUpdating = true;
  if (BorderStyle == rvtbColor || BorderStyle == rvtbRaisedColor || BorderStyle == rvtbLoweredColor) {
    cmbBorderColor->SetChosenColor(Color);
    cmbBorderLightColor->SetChosenColor(LightColor);
  } else {
    // The plain styles do not use the table's colours, so the automatic ones are shown. GetData
    // takes two automatic colours as plain, so a raised border left unchanged comes back as
    // rvtbRaised and not as rvtbRaisedColor.
    cmbBorderColor->SetChosenColor(cmbBorderColor->GetAutoColor());
    cmbBorderLightColor->SetChosenColor(cmbBorderLightColor->GetAutoColor());
  }
  cmbBorderColor->SetIndeterminate(false);
  cmbBorderLightColor->SetIndeterminate(false);
  FHadNoBorder = BorderWidth <= 0;
  FGuessedWidth = -1;
  if (FRVStyle) {
    const int count = cmbBorderWidth->Count();
    int w =
        FHadNoBorder ? -1 : FindBorderWidthIndex(BorderWidth, /*HasNone=*/false, FRVStyle, GetControlPanel(), count);
    // No entry matches the width exactly, or there is no border, so the nearest entry is shown and
    // its index kept in FGuessedWidth. For a table without a border the nearest to one pixel is
    // offered.
    if (w < 0)
      w = FGuessedWidth = FindNearestBorderWidthIndex(FHadNoBorder ? FRVStyle->PixelsToUnits(1) : BorderWidth,
                                                      /*HasNone=*/false, FRVStyle, GetControlPanel(), count);
    cmbBorderWidth->SetItemIndex(w);
  }
  // The width decides whether there is a border at all: with a width of 0 the type is None
  // whatever BorderStyle says.
  if (BorderWidth > 0) {
    switch (BorderStyle) {
      case rvtbRaised:
      case rvtbRaisedColor: rgBorderType->SetItemIndex(btRaised); break;
      case rvtbColor: rgBorderType->SetItemIndex(btFlat); break;
      default: rgBorderType->SetItemIndex(btSunken); break;
    }
  } else {
    rgBorderType->SetItemIndex(btNone);
  }
  FUpdating = false;
  rgBorderTypeClick();
}

// Writes the choice into the arguments, changing only what the dialog determines. With None just
// BorderWidth is set, to 0, so the style and the colours survive for a border given later.
void TfrmRVTableBrdr::GetData(TRVTableBorderStyle& BorderStyle, TColor& LightColor, TColor& Color,
                              TRVStyleLength& BorderWidth) {
  const int type = rgBorderType->GetItemIndex();
  if (type == btNone) {
    BorderWidth = 0;
    return;
  }
  const int w = cmbBorderWidth->GetItemIndex();
  // A guessed entry left as it was must not replace the table's real width. If entry 2 was only
  // the nearest one and is still selected, BorderWidth keeps the caller's value. When the table
  // had no border there is no width to keep, so the entry shown is written even if it was a guess.
  if (w >= 0 && !(w == FGuessedWidth && !FHadNoBorder))
    BorderWidth = FRVStyle ? BorderWidthIndexToStyleUnits(w, /*HasNone=*/false, FRVStyle, GetControlPanel())
                           : GetBorderWidthValue(w, /*HasNone=*/false, GetControlPanel());
  // A type other than None must give a visible border, so a width that is still 0 becomes one
  // unit.
  if (BorderWidth == 0) BorderWidth = 1;
  auto isAuto = [](const TRVColorCombo* c) {
    return c->GetIndeterminate() || c->GetChosenColor() == c->GetAutoColor();
  };
  auto chosen = [](const TRVColorCombo* c, TColor Old) { return c->GetIndeterminate() ? Old : c->GetChosenColor(); };
  // A flat border has one colour and the light combo is hidden, so LightColor stays as the caller
  // passed it.
  if (type == btFlat) {
    BorderStyle = rvtbColor;
    Color = chosen(cmbBorderColor, Color);
    return;
  }
  const bool plain = isAuto(cmbBorderColor) && isAuto(cmbBorderLightColor);
  if (plain) {
    BorderStyle = type == btSunken ? rvtbLowered : rvtbRaised;
  } else {
    // One colour that is not automatic is enough for the coloured style, and then both are
    // written. Sunken with a red shadow and an automatic light colour gives rvtbLoweredColor,
    // Color red and LightColor clBtnFace.
    BorderStyle = type == btSunken ? rvtbLoweredColor : rvtbRaisedColor;
    Color = chosen(cmbBorderColor, Color);
    LightColor = chosen(cmbBorderLightColor, LightColor);
  }
}

// Adapts the other controls to the border type. It does nothing while FUpdating is set, so SetData
// has to clear the flag before calling it.
void TfrmRVTableBrdr::rgBorderTypeClick() {
  if (FUpdating) return;
  const int type = rgBorderType->GetItemIndex();
  // Set around the change of width below so that the width's OnChange cannot take it for the
  // user's choice.
  FUpdating = true;
  // The width shown stays with the type None: it is the one a border given again takes.
  if (type != btNone && cmbBorderWidth->GetItemIndex() < 0) {
    // One pixel in the style sheet's units (the first entry before a sheet is given).
    const int i = FRVStyle ? FindBorderWidthIndex(FRVStyle->PixelsToUnits(1), /*HasNone=*/false, FRVStyle,
                                                  GetControlPanel(), cmbBorderWidth->Count())
                           : 0;
    // When no entry is one pixel wide the search answers a negative index, and the first entry is
    // taken instead.
    cmbBorderWidth->SetItemIndex(i >= 0 ? i : 0);
  }
  FUpdating = false;
  TRVAControlPanel* P = GetControlPanel();
  const bool flat = type == btFlat;
  lblTableBorderColor->SetCaption(GetRVAMessage(flat ? rvam_tb_Color : rvam_tb_ShadowColor, P));
  lblTableBorderLightColor->SetVisible(!flat);
  cmbBorderLightColor->SetVisible(!flat);
  // The sample lines in the combo are drawn for the current type, so they need a repaint.
  cmbBorderWidth->Invalidate();
}

// ---- visible sides ---------------------------------------------------------------------------------

TfrmRVVisibleSides::TfrmRVVisibleSides(TComponent* AOwner, TRVAControlPanel* AControlPanel, bool UseVCLThemeColors)
    : TfrmRVBase(AOwner, AControlPanel, UseVCLThemeColors) {
  gb = new TDlgGroupBox(this);
  cbTop = new TDlgCheckBox(this);
  cbLeft = new TDlgCheckBox(this);
  cbRight = new TDlgCheckBox(this);
  cbBottom = new TDlgCheckBox(this);
  // Top above, left and right beside each other, bottom below: the sides where they are.
  gb->Place(cbTop, 0, 0, 1, 2);
  gb->Place(cbLeft, 1, 0);
  gb->Place(cbRight, 1, 1);
  gb->Place(cbBottom, 2, 0, 1, 2);
  // Grayed stands for "not the same everywhere" or not known. SetSides changes only the sides it
  // has a value for, so the others stay in this state.
  for (TDlgCheckBox* cb : {cbTop, cbLeft, cbRight, cbBottom}) cb->SetState(dcsGrayed);
  Place(gb, 0, 0);
  AddOkCancelButtons(btnOk, btnCancel);
  FormCreate();
}

void TfrmRVVisibleSides::Localize() {
  TfrmRVBase::Localize();
  TRVAControlPanel* P = GetControlPanel();
  SetFormCaption(GetRVAMessage(rvam_vs_Title, P));
  LocalizeOkCancelButtons(btnOk, btnCancel);
  gb->SetCaption(GetRVAMessagePadded(rvam_vs_GB, P));
  cbLeft->SetCaption(GetRVAMessage(rvam_vs_Left, P));
  cbTop->SetCaption(GetRVAMessage(rvam_vs_Top, P));
  cbRight->SetCaption(GetRVAMessage(rvam_vs_Right, P));
  cbBottom->SetCaption(GetRVAMessage(rvam_vs_Bottom, P));
}

// Each side has a value and a Def flag telling whether the value means anything. With DefTop false
// the Top argument is ignored and the box keeps its present state, which is grayed in a new
// dialog.
void TfrmRVVisibleSides::SetSides(bool Left, bool Top, bool Right, bool Bottom, bool DefLeft, bool DefTop,
                                  bool DefRight, bool DefBottom) {
  auto set = [](TDlgCheckBox* cb, bool v, bool def) {
    if (def) cb->SetState(v ? dcsChecked : dcsUnchecked);
  };
  set(cbLeft, Left, DefLeft);
  set(cbTop, Top, DefTop);
  set(cbRight, Right, DefRight);
  set(cbBottom, Bottom, DefBottom);
}

// The reverse of SetSides. A box still grayed answers its Def flag as false and leaves the value
// alone, so the caller can skip that side; a checked Top gives DefTop true and Top true.
void TfrmRVVisibleSides::GetSides(bool& Left, bool& Top, bool& Right, bool& Bottom, bool& DefLeft, bool& DefTop,
                                  bool& DefRight, bool& DefBottom) const {
  auto get = [](const TDlgCheckBox* cb, bool& v, bool& def) {
    const TDlgCheckState s = cb->GetState();
    def = s != dcsGrayed;
    if (def) v = s == dcsChecked;
  };
  get(cbLeft, Left, DefLeft);
  get(cbTop, Top, DefTop);
  get(cbRight, Right, DefRight);
  get(cbBottom, Bottom, DefBottom);
}

// ---- background picture ----------------------------------------------------------------------------

TfrmRVTableBack::TfrmRVTableBack(TComponent* AOwner, TRVAControlPanel* AControlPanel, bool UseVCLThemeColors)
    : TfrmRVBase(AOwner, AControlPanel, UseVCLThemeColors) {
  rg = new TRVOfficeRadioGroup(this);
  rg->SetColumns(2);
  for (int i = 0; i < 4; ++i) rg->Items().Add();
  rg->Items().Changed();
  rg->SetPreferredSize(200, 200);
  gbBack = new TDlgGroupBox(this);
  img = new TRVImagePreview(this);
  img->Stretch = true;
  btnOpen = new TDlgButton(this);
  btnSave = new TDlgButton(this);
  btnClear = new TDlgButton(this);
  gbBack->Place(img, 0, 0, 1, 3);
  gbBack->Place(btnOpen, 1, 0);
  gbBack->Place(btnSave, 1, 1);
  gbBack->Place(btnClear, 1, 2);
  Place(rg, 0, 0);
  Place(gbBack, 0, 1);
  AddOkCancelButtons(btnOk, btnCancel);
  rg->OnClick = [this](TObject*) { UpdateButtons(); };
  btnOpen->OnClick = [this](TObject*) { btnOpenClick(); };
  btnSave->OnClick = [this](TObject*) { btnSaveClick(); };
  btnClear->OnClick = [this](TObject*) { btnClearClick(); };
  img->OnDblClick = [this](TObject*) { btnOpenClick(); };
  FormCreate();
  // Without a picture, Save and Clear start disabled.
  UpdateButtons();
}

TfrmRVTableBack::~TfrmRVTableBack() = default;

void TfrmRVTableBack::Localize() {
  TfrmRVBase::Localize();
  TRVAControlPanel* P = GetControlPanel();
  SetFormCaption(GetRVAMessage(rvam_back_Title, P));
  LocalizeOkCancelButtons(btnOk, btnCancel);
  btnOpen->SetCaption(GetRVAMessage(rvam_btn_Open, P));
  btnSave->SetCaption(GetRVAMessage(rvam_btn_Save, P));
  btnClear->SetCaption(GetRVAMessage(rvam_btn_Clear, P));
  rg->SetCaption(GetRVAMessagePadded(rvam_back_Position, P));
  gbBack->SetCaption(GetRVAMessagePadded(rvam_back_Background, P));
  // This order has to agree with the bp constants, since Init, GetResult and the line that
  // disables bpStretched use them as indices into the same group.
  const TRVAMessageID items[] = {rvam_back_None, rvam_back_Tiles, rvam_back_Center, rvam_back_FullWindow};
  for (int i = 0; i < 4; ++i) rg->Items().Items(i).Caption = GetRVAMessage(items[i], P);
  // A stretched background cannot be written to a web page.
  rg->Items().Items(bpStretched).Enabled = P->UserInterface != rvauiHTML;
  rg->Items().Changed();
}

// A graphic object that holds no image counts as no picture, so both cases are treated alike by
// the buttons and by GetResult.
bool TfrmRVTableBack::HasPicture() const { return img->GetGraphic() && !img->GetGraphic()->GetEmpty(); }

void TfrmRVTableBack::Init(TColor Color, TRVItemBackgroundStyle BackgroundStyle, const TGraphic* Graphic) {
  (void)Color;  // the preview keeps the window colour: the picture is what is chosen here
  int pos = bpNone;
  // Styles other than these three need no picture and are shown as None; GetResult then answers
  // rvbsColor for them.
  switch (BackgroundStyle) {
    case rvbsStretched: pos = bpStretched; break;
    case rvbsTiled: pos = bpTiles; break;
    case rvbsCentered: pos = bpCenter; break;
    default: break;
  }
  // The preview gets a copy, so opening or clearing a picture here does not touch the caller's
  // graphic.
  img->SetGraphic(RVCopyGraphic(Graphic));
  rg->SetItemIndex(pos);
  UpdateButtons();
}

void TfrmRVTableBack::UpdateButtons() {
  const bool pic = HasPicture();
  btnSave->SetEnabled(pic);
  btnClear->SetEnabled(pic);
  // A position such as Tiles means nothing without a picture, so OK is available only for None or
  // when a picture is loaded.
  btnOk->SetEnabled(rg->GetItemIndex() == bpNone || pic);
}

// Replaces the picture with one from a file. If the file dialog is cancelled or the file cannot be
// loaded, the old picture, its file name and the position all stay.
void TfrmRVTableBack::btnOpenClick() {
  TFileDialogRequest request;
  request.Kind = fdkOpen;
  request.Filter = Filter.empty() ? RVAGraphicFilter(GetControlPanel()) : Filter;
  // The extension is set only if the filter offers bitmaps, because a custom Filter may leave them
  // out.
  if (request.Filter.find(u"*.bmp") != UnicodeString::npos) request.DefaultExt = u"bmp";
  if (ExecuteFileDialog(request)) {
    if (std::unique_ptr<TGraphic> loaded = RVALoadPictureFile(request.FileName, GetControlPanel())) {
      img->SetGraphic(std::move(loaded));
      FFileName = request.FileName;
      // With None the new picture would not be used, so the position moves to Tiles; a position
      // already chosen is kept.
      if (rg->GetItemIndex() == bpNone) rg->SetItemIndex(bpTiles);
    }
  }
  UpdateButtons();
}

void TfrmRVTableBack::btnSaveClick() { RVASavePictureAsBitmap(HasPicture() ? img->GetGraphic() : nullptr); }

void TfrmRVTableBack::btnClearClick() {
  img->SetGraphic(nullptr);
  // The position has to go back to None along with the picture, or UpdateButtons would disable OK.
  // The file name is cleared too, so GetResult does not name a file whose picture is gone.
  rg->SetItemIndex(bpNone);
  FFileName.clear();
  UpdateButtons();
}

// Answers a copy of the picture, so the result outlives the dialog. The picture and the position
// are independent: choosing None without pressing Clear gives rvbsColor together with the picture
// still in the preview, so callers should look at the style as well as at Graphic.
void TfrmRVTableBack::GetResult(TRVItemBackgroundStyle& BackgroundStyle, std::unique_ptr<TGraphic>& Graphic,
                                UnicodeString& FileName) const {
  Graphic = HasPicture() ? RVCopyGraphic(img->GetGraphic()) : nullptr;
  switch (rg->GetItemIndex()) {
    case bpTiles: BackgroundStyle = rvbsTiled; break;
    case bpStretched: BackgroundStyle = rvbsStretched; break;
    case bpCenter: BackgroundStyle = rvbsCentered; break;
    default: BackgroundStyle = rvbsColor; break;
  }
  FileName = FFileName;
}
