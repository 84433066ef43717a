// The picture pages of the object properties dialog: the picture with its transparency, vertical
// alignment and size, the box around the picture, alternate text and tooltip.
#include <chrono>
#include <cmath>

#include "engine/document/RVGraphicItem.h"
#include "engine/editor/RVEdit.h"
#include "engine/foundation/RVGrHandler.h"
#include "engine/styles/RVStyle.h"
#include "platform/base/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Input.h"
#include "platform/ui/StdDialogs.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/RVAPictureFilter.h"
#include "ui/actions/dialogs/RVColorCombo.h"
#include "ui/actions/dialogs/RVItemPropPages.h"
#include "ui/texts/RVALocalize.h"

// ---- the preview -------------------------------------------------------------------------------------

TRVImagePreview::TRVImagePreview(TDlgForm* Form) : TDlgCustomControl(Form) { SetPreferredSize(200, 160); }

TRVImagePreview::~TRVImagePreview() = default;

// Takes ownership of the picture, so callers hand over a copy or a freshly loaded one. Null is
// accepted: Paint then leaves just the window-coloured background.
void TRVImagePreview::SetGraphic(std::unique_ptr<TGraphic> G) {
  FGraphic = std::move(G);
  Invalidate();
}

// The background is filled before the early returns, so a null, empty or zero-sized picture leaves
// a blank area instead of the previous drawing.
void TRVImagePreview::Paint(TCanvas& Canvas) {
  const int w = GetWidth(), h = GetHeight();
  Canvas.Brush().SetColor(clWindow);
  Canvas.FillRect(TRect(0, 0, w, h));
  if (!FGraphic || FGraphic->GetEmpty()) return;
  int gw = FGraphic->GetWidth(), gh = FGraphic->GetHeight();
  if (gw <= 0 || gh <= 0) return;
  // A picture that fits is drawn at its own size, never enlarged. Taking the smaller ratio makes
  // both sides fit: 400 x 160 in a 200 x 160 control gives k = min(0.5, 1) = 0.5, so it is drawn
  // 200 x 80.
  if (Stretch && (gw > w || gh > h)) {
    // Shrunk into the control, keeping the proportions.
    const double k = std::min(static_cast<double>(w) / gw, static_cast<double>(h) / gh);
    // The cast cuts fractions off, so a very thin picture could lose a side: 4000 x 3 in a width
    // of 200 has k = 0.05 and a height of 0.15, which would become 0. At least one pixel is kept.
    gw = std::max(1, static_cast<int>(gw * k));
    gh = std::max(1, static_cast<int>(gh * k));
  }
  // Centres the picture. With Stretch off, a picture larger than the control gives negative
  // offsets, so its middle part is what shows.
  const int x = (w - gw) / 2, y = (h - gh) / 2;
  Canvas.StretchDraw(TRect(x, y, x + gw, y + gh), FGraphic.get());
}

// Makes a double click out of two releases of the left button that are no further apart than the
// system's double-click time. FLastUp holds the time of the first release, and 0 means that none
// is pending.
void TRVImagePreview::MouseUp(TMouseButton Button, TShiftState, int, int) {
  if (Button != mbLeft) return;
  // The steady clock doesn't jump when the system time is changed, so the interval between two
  // releases stays right.
  const auto now = static_cast<unsigned>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
          .count());
  if (FLastUp && now - FLastUp <= GetDoubleClickTime()) {
    // Forgetting the first release makes a third quick one start a new pair instead of counting as
    // a second double click.
    FLastUp = 0;
    if (OnDblClick) OnDblClick(this);
  } else {
    FLastUp = now;
  }
}

// ---- the pages ---------------------------------------------------------------------------------------

namespace {

// True for TIcon and its descendants, false for null. SetItem uses it to take the size group away
// from icons.
bool IsIcon(const TGraphic* G) { return G && G->ClassType()->InheritsFrom(&TIcon::StaticClassInfo()); }
}  // namespace

// False for null, so callers can pass the preview's picture without testing it first. Descendants
// of TBitmap count as bitmaps too, which is what makes the static_cast to TBitmap in SetItem and
// GetItem valid.
bool TRVPicturePages::IsBitmap(const TGraphic* G) const {
  return G && G->ClassType()->InheritsFrom(&TBitmap::StaticClassInfo());
}

// Asked of the control panel at each call and not kept here, so there is no second copy to hold in
// step.
TRVUnits TRVPicturePages::DisplayUnits() const { return Form.GetControlPanel()->UnitsDisplay; }

// Builds the four sheets with blank captions and connects the handlers. Localize must follow to
// give the texts and the combo entries, and SetItem after that, because it selects among those
// entries.
TRVPicturePages::TRVPicturePages(TfrmRVItemProp& AForm) : TRVItemPropPages(AForm) {
  TDlgForm* f = &Form;
  // The picture.
  tsImage = AddSheet();
  lblPreview = new TDlgLabel(f);
  img = new TRVImagePreview(f);
  img->Stretch = true;
  btnChangeImage = new TDlgButton(f);
  btnSaveImage = new TDlgButton(f);
  // The numbers given to Place are row, column, row span and column span. The preview covers rows
  // 1 to 3 beside two buttons in rows 1 and 2, and the stretch on row 3 gives the spare height to
  // the part below the buttons.
  tsImage->Place(lblPreview, 0, 0, 1, 2);
  tsImage->Place(img, 1, 0, 3, 1);
  tsImage->Place(btnChangeImage, 1, 1);
  tsImage->Place(btnSaveImage, 2, 1);
  tsImage->SetColumnStretch(0, 1);
  tsImage->SetRowStretch(3, 1);
  gbTransp = new TDlgGroupBox(f);
  cbTransp = new TDlgCheckBox(f);
  lblTrColor = new TDlgLabel(f);
  cmbColor = new TRVColorCombo(f);
  lblTrColor->SetFocusControl(cmbColor);
  gbTransp->Place(cbTransp, 0, 0, 1, 2);
  gbTransp->Place(lblTrColor, 1, 0);
  gbTransp->Place(cmbColor, 1, 1);
  tsImage->Place(gbTransp, 4, 0, 1, 2);
  // A double click on the preview does the same as the Change button.
  img->OnDblClick = [this](TObject*) { btnChangeImageClick(); };
  btnChangeImage->OnClick = [this](TObject*) { btnChangeImageClick(); };
  btnSaveImage->OnClick = [this](TObject*) { btnSaveImageClick(); };
  // Choosing a transparent colour implies that transparency is wanted, so the box gets ticked. The
  // IsShowing test keeps a colour that is set while the pages are filled from overriding the
  // item's own state.
  cmbColor->OnColorChange = [this](TObject*) {
    if (Form.IsShowing()) cbTransp->SetChecked(true);
  };

  // Position and size.
  tsImgLayout = AddSheet();
  gbVAlign = new TDlgGroupBox(f);
  lblAlignTo = new TDlgLabel(f);
  cmbAlignTo = new TDlgComboBox(f);
  lblAlignTo->SetFocusControl(cmbAlignTo);
  lblVShift = new TDlgLabel(f);
  seVShift = new TRVSpinEdit(f);
  lblVShift->SetFocusControl(seVShift);
  cmbVShiftType = new TDlgComboBox(f);
  gbVAlign->Place(lblAlignTo, 0, 0);
  gbVAlign->Place(cmbAlignTo, 0, 1, 1, 2);
  gbVAlign->Place(lblVShift, 1, 0);
  gbVAlign->Place(seVShift, 1, 1);
  gbVAlign->Place(cmbVShiftType, 1, 2);
  tsImgLayout->Place(gbVAlign, 0, 0);
  gbSize = new TDlgGroupBox(f);
  lblWidth = new TDlgLabel(f);
  seWidth = new TRVSpinEdit(f);
  lblWidth->SetFocusControl(seWidth);
  seWidthPrc = new TRVSpinEdit(f);
  lblWidthPrc = new TDlgLabel(f, u"%");
  lblHeight = new TDlgLabel(f);
  seHeight = new TRVSpinEdit(f);
  lblHeight->SetFocusControl(seHeight);
  seHeightPrc = new TRVSpinEdit(f);
  lblHeightPrc = new TDlgLabel(f, u"%");
  cmbImgSizeUnits = new TDlgComboBox(f);
  cbImgScaleProportionally = new TDlgCheckBox(f);
  btnImgSizeReset = new TDlgButton(f);
  lblDefSize = new TDlgLabel(f);
  gbSize->Place(lblWidth, 0, 0);
  gbSize->Place(seWidth, 0, 1);
  // One units list spans the width and the height row, because both sizes are in the same units.
  gbSize->Place(cmbImgSizeUnits, 0, 2, 2, 1);
  gbSize->Place(seWidthPrc, 0, 3);
  gbSize->Place(lblWidthPrc, 0, 4);
  gbSize->Place(lblHeight, 1, 0);
  gbSize->Place(seHeight, 1, 1);
  gbSize->Place(seHeightPrc, 1, 3);
  gbSize->Place(lblHeightPrc, 1, 4);
  gbSize->Place(cbImgScaleProportionally, 2, 0, 1, 3);
  gbSize->Place(btnImgSizeReset, 2, 3, 1, 2);
  gbSize->Place(lblDefSize, 3, 0, 1, 5);
  tsImgLayout->Place(gbSize, 1, 0);
  tsImgLayout->SetRowStretch(2, 1);
  seWidthPrc->SetIntegerValue(true);
  seHeightPrc->SetIntegerValue(true);
  cmbAlignTo->OnChange = [this](TObject*) { cmbAlignToChange(); };
  cmbVShiftType->OnChange = [this](TObject*) { cmbVShiftTypeClick(); };
  cmbImgSizeUnits->OnChange = [this](TObject*) { cmbImgSizeUnitsClick(); };
  // These four edits drive one another. A size updates its percent and a percent its size under
  // Form.FUpdatingCombos, while ImgProps.MakingProportional stops the width and the height from
  // chasing each other. A new handler here has to respect both flags.
  seWidth->OnChange = [this](TObject*) { seWidthChange(); };
  seHeight->OnChange = [this](TObject*) { seHeightChange(); };
  seWidthPrc->OnChange = [this](TObject*) { seWidthPrcChange(); };
  seHeightPrc->OnChange = [this](TObject*) { seHeightPrcChange(); };
  // Ticking the box adjusts the sizes at once. Unticking changes nothing, because MakeProportional
  // returns when the box is clear.
  cbImgScaleProportionally->OnClick = [this](TObject*) {
    if (Form.IsShowing()) MakeProportional();
  };
  btnImgSizeReset->OnClick = [this](TObject*) { btnImgSizeResetClick(); };

  // Appearance.
  tsImgAppearance = AddSheet();
  gbImgInsideBorder = new TDlgGroupBox(f);
  lblImgColor = new TDlgLabel(f);
  cmbImgFillColor = new TRVColorCombo(f);
  lblImgColor->SetFocusControl(cmbImgFillColor);
  lblImgSpacing = new TDlgLabel(f);
  seImgSpacing = new TRVSpinEdit(f);
  lblImgSpacing->SetFocusControl(seImgSpacing);
  lblImgSpacingMU = new TDlgLabel(f);
  gbImgInsideBorder->Place(lblImgColor, 0, 0);
  gbImgInsideBorder->Place(cmbImgFillColor, 0, 1, 1, 2);
  gbImgInsideBorder->Place(lblImgSpacing, 1, 0);
  gbImgInsideBorder->Place(seImgSpacing, 1, 1);
  gbImgInsideBorder->Place(lblImgSpacingMU, 1, 2);
  tsImgAppearance->Place(gbImgInsideBorder, 0, 0);
  gbImgBorder = new TDlgGroupBox(f);
  lblImgBorderColor = new TDlgLabel(f);
  cmbImgBorderColor = new TRVColorCombo(f);
  cmbImgBorderColor->SetAutoColor(clWindowText);
  lblImgBorderColor->SetFocusControl(cmbImgBorderColor);
  lblImgBorderWidth = new TDlgLabel(f);
  cmbImgBorderWidth = new TDlgComboBox(f);
  lblImgBorderWidth->SetFocusControl(cmbImgBorderWidth);
  gbImgBorder->Place(lblImgBorderColor, 0, 0);
  gbImgBorder->Place(cmbImgBorderColor, 0, 1);
  gbImgBorder->Place(lblImgBorderWidth, 1, 0);
  gbImgBorder->Place(cmbImgBorderWidth, 1, 1);
  tsImgAppearance->Place(gbImgBorder, 1, 0);
  gbImgOutsideBorder = new TDlgGroupBox(f);
  lblImgOuterHSpacing = new TDlgLabel(f);
  seImgOuterHSpacing = new TRVSpinEdit(f);
  lblImgOuterHSpacing->SetFocusControl(seImgOuterHSpacing);
  lblImgOuterHSpacingMU = new TDlgLabel(f);
  lblImgOuterVSpacing = new TDlgLabel(f);
  seImgOuterVSpacing = new TRVSpinEdit(f);
  lblImgOuterVSpacing->SetFocusControl(seImgOuterVSpacing);
  lblImgOuterVSpacingMU = new TDlgLabel(f);
  gbImgOutsideBorder->Place(lblImgOuterHSpacing, 0, 0);
  gbImgOutsideBorder->Place(seImgOuterHSpacing, 0, 1);
  gbImgOutsideBorder->Place(lblImgOuterHSpacingMU, 0, 2);
  gbImgOutsideBorder->Place(lblImgOuterVSpacing, 1, 0);
  gbImgOutsideBorder->Place(seImgOuterVSpacing, 1, 1);
  gbImgOutsideBorder->Place(lblImgOuterVSpacingMU, 1, 2);
  tsImgAppearance->Place(gbImgOutsideBorder, 2, 0);
  tsImgAppearance->SetRowStretch(3, 1);

  // Miscellaneous.
  tsImgMisc = AddSheet();
  gbWeb = new TDlgGroupBox(f);
  lblAlt = new TDlgLabel(f);
  txtAlt = new TDlgEdit(f);
  lblAlt->SetFocusControl(txtAlt);
  gbWeb->Place(lblAlt, 0, 0);
  gbWeb->Place(txtAlt, 1, 0);
  tsImgMisc->Place(gbWeb, 0, 0);
  gbImgMisc = new TDlgGroupBox(f);
  lblImgHint = new TDlgLabel(f);
  txtImgHint = new TDlgEdit(f);
  lblImgHint->SetFocusControl(txtImgHint);
  gbImgMisc->Place(lblImgHint, 0, 0);
  gbImgMisc->Place(txtImgHint, 1, 0);
  tsImgMisc->Place(gbImgMisc, 1, 0);
  tsImgMisc->SetRowStretch(2, 1);
}

// Besides the texts, this fills the combo lists and sets ImgProps.SizeInPixels, both of which
// SetItem relies on. Calling it again clears the lists and so loses their selections.
void TRVPicturePages::Localize() {
  TRVAControlPanel* panel = Form.GetControlPanel();
  auto msg = [panel](TRVAMessageID id) { return GetRVAMessage(id, panel); };
  auto padded = [panel](TRVAMessageID id) { return GetRVAMessagePadded(id, panel); };
  tsImage->SetCaption(padded(rvam_ip_ImageTab));
  tsImgLayout->SetCaption(padded(rvam_ip_LayoutTab));
  tsImgAppearance->SetCaption(padded(rvam_ip_ImgAppTab));
  tsImgMisc->SetCaption(padded(rvam_ip_ImgMiscTab));
  lblPreview->SetCaption(msg(rvam_ip_Preview));
  btnChangeImage->SetCaption(msg(rvam_ip_Change));
  btnSaveImage->SetCaption(msg(rvam_ip_ImgSave));
  gbTransp->SetCaption(padded(rvam_ip_Transparency));
  cbTransp->SetCaption(msg(rvam_ip_Transparent));
  lblTrColor->SetCaption(msg(rvam_ip_TrColor));
  cmbColor->SetDefaultCaption(msg(rvam_ip_TrAutoColor));
  gbVAlign->SetCaption(padded(rvam_ip_VAlign));
  lblAlignTo->SetCaption(msg(rvam_ip_VAlignValue));
  cmbAlignTo->Clear();
  // The RTF interface offers just the first alignment, the others all seven. The captions are
  // found by counting up from rvam_ip_VAlign1, so those message identifiers have to stay
  // consecutive and in the order of the TRVVAlign values, to which GetItem casts the index.
  const int alignCount = panel->UserInterface == rvauiRTF ? 1 : 7;
  for (int i = 0; i < alignCount; ++i) cmbAlignTo->AddItem(msg(static_cast<TRVAMessageID>(rvam_ip_VAlign1 + i)));
  lblVShift->SetCaption(msg(rvam_ip_ShiftBy));
  cmbVShiftType->Clear();
  // Percent must be entry 0 and the length unit entry 1: SetItem, cmbVShiftTypeClick and GetItem
  // all go by these indexes.
  cmbVShiftType->AddItem(msg(rvam_Percents));
  cmbVShiftType->AddItem(GetRVAUnitsName(GetSmallLengthUnits(panel), /*Short=*/true, panel));
  cmbVShiftType->SetItemIndex(0);
  gbSize->SetCaption(padded(rvam_ip_Stretch));
  lblWidth->SetCaption(msg(rvam_ip_Width));
  lblHeight->SetCaption(msg(rvam_ip_Height));
  {
    // The old value is saved and put back rather than cleared, so that this also works inside a
    // caller that has already raised the flag. While it is up, cmbImgSizeUnitsClick doesn't try to
    // convert the sizes.
    const bool quiet = Form.FUpdatingCombos;
    Form.FUpdatingCombos = true;
    cmbImgSizeUnits->Clear();
    cmbImgSizeUnits->AddItem(GetRVAUnitsName(rvuPixels, /*Short=*/true, panel));
    if (panel->UnitsDisplay != rvuPixels)
      cmbImgSizeUnits->AddItem(GetRVAUnitsName(panel->UnitsDisplay, /*Short=*/true, panel));
    // Picks the last entry: the display unit if it was added, otherwise pixels. SizeInPixels has
    // to mirror the choice. With two entries the index is 1 and the flag false; with pixels alone
    // the index is 0 and the flag true.
    cmbImgSizeUnits->SetItemIndex(cmbImgSizeUnits->Count() - 1);
    ImgProps.SizeInPixels = cmbImgSizeUnits->GetItemIndex() == 0;
    Form.FUpdatingCombos = quiet;
  }
  cbImgScaleProportionally->SetCaption(msg(rvam_ip_ImgScaleProportionally));
  btnImgSizeReset->SetCaption(msg(rvam_ip_ImgSizeReset));
  gbImgInsideBorder->SetCaption(padded(rvam_ip_ImgInsideBorderGB));
  lblImgColor->SetCaption(msg(rvam_ip_ImgFillColor));
  lblImgSpacing->SetCaption(msg(rvam_ip_ImgPadding));
  gbImgBorder->SetCaption(padded(rvam_ip_ImgBorderGB));
  lblImgBorderColor->SetCaption(msg(rvam_ip_ImgBorderColor));
  lblImgBorderWidth->SetCaption(msg(rvam_ip_ImgBorderWidth));
  gbImgOutsideBorder->SetCaption(padded(rvam_ip_ImgOutsideBorderGB));
  lblImgOuterHSpacing->SetCaption(msg(rvam_ip_ImgHSpacing));
  lblImgOuterVSpacing->SetCaption(msg(rvam_ip_ImgVSpacing));
  const UnicodeString small = GetRVAUnitsName(GetSmallLengthUnits(panel), /*Short=*/true, panel);
  lblImgSpacingMU->SetCaption(small);
  lblImgOuterHSpacingMU->SetCaption(small);
  lblImgOuterVSpacingMU->SetCaption(small);
  gbWeb->SetCaption(padded(rvam_ip_Web));
  lblAlt->SetCaption(msg(rvam_ip_Alt));
  gbImgMisc->SetCaption(padded(rvam_ip_ImgMisc));
  lblImgHint->SetCaption(msg(rvam_ip_ImgHint));
  // What the interface kind offers.
  gbTransp->SetVisible(panel->UserInterface == rvauiFull);
  gbWeb->SetVisible(panel->UserInterface == rvauiFull || panel->UserInterface == rvauiHTML);
}

// The static_cast in SetItem depends on this test, so SetItem may be called just for items
// accepted here.
bool TRVPicturePages::Accepts(TCustomViroZereEdit*, TCustomRVItemInfo* Item) const {
  return dynamic_cast<TRVGraphicItemInfo*>(Item) != nullptr;
}

// Takes the size from the picture in the preview, in pixels. A missing or empty picture gives 0 x
// 0, and the percent and proportion code tests for that 0 before dividing by it.
void TRVPicturePages::UpdateImageSize() {
  const TGraphic* g = img->GetGraphic();
  ImgProps.ImageWidth = g && !g->GetEmpty() ? g->GetWidth() : 0;
  ImgProps.ImageHeight = g && !g->GetEmpty() ? g->GetHeight() : 0;
}

// The minimum is one pixel expressed in the display units. Zero can't be entered, because a stored
// size of 0 means "no size of its own" and is entered by leaving the field empty.
void TRVPicturePages::SetSizeRangesInDisplayUnits() {
  for (TRVSpinEdit* se : {seWidth, seHeight}) {
    Form.UpdateLengthSpinEdit2(se, DisplayUnits(), /*OnlyPositive=*/true);
    se->SetMinValue(TRVStyle::PixelsToRVUnits(1, DisplayUnits()));
  }
}

// Fills the pages from an item that Accepts has approved. The picture comes first, because the
// percents, the default size label and the visibility of the size group are derived from its
// dimensions.
void TRVPicturePages::SetItem(TCustomViroZereEdit*, TCustomRVItemInfo* Item) {
  auto* item = static_cast<TRVGraphicItemInfo*>(Item);
  TRVAControlPanel* panel = Form.GetControlPanel();
  TRVStyle* style = Form.FRVStyle;
  const TRVUnits small = GetSmallLengthUnits(panel);
  // Width list with the "0" entry.
  cmbImgBorderWidth->Clear();
  // One more than the number of widths, for the "0" entry in front. FindBorderWidthIndex below
  // gets the same count and the same HasNone, so that its index fits this list.
  const int widthCount = GetBorderWidthCount(panel) + 1;
  for (int i = 0; i < widthCount; ++i) cmbImgBorderWidth->AddItem(GetBorderWidthText(i, /*HasNone=*/true, panel));
  for (TRVSpinEdit* se : {seImgSpacing, seImgOuterHSpacing, seImgOuterVSpacing})
    Form.UpdateLengthSpinEdit(se, /*FineUnits=*/true, /*OnlyPositive=*/true);
  // The picture.
  TGraphic* own = item->GetImage();
  // A plain pointer to the item's picture, not owned here. While it is set, GetItem keeps using
  // that picture; btnChangeImageClick sets it to null to say that the one in the preview replaces
  // it. The preview gets a copy of its own.
  ImgProps.OriginalImage = own;
  img->SetGraphic(RVCopyGraphic(own));
  UpdateImageSize();
  // Only a bitmap has the transparent colour settings. A fixed colour is shown as such, and any
  // other mode as the automatic entry, which GetItem turns back into tmAuto.
  if (own && IsBitmap(own)) {
    auto* bmp = static_cast<TBitmap*>(own);
    cbTransp->SetChecked(bmp->GetTransparent());
    cmbColor->SetChosenColor(bmp->GetTransparentMode() == tmFixed ? bmp->GetTransparentColor()
                                                                  : cmbColor->GetAutoColor());
  } else {
    gbTransp->SetVisible(false);
  }
  // Alignment and shift.
  cmbAlignTo->SetItemIndex(item->VAlign < cmbAlignTo->Count() ? item->VAlign : -1);
  // VShiftAbs tells how VShift is to be read: as a length in style units, or as a whole percentage
  // from -500 to 500. The index is also remembered in ImgProps, so that cmbVShiftTypeClick can
  // tell a real change of units from a repeated choice.
  if (item->VShiftAbs) {
    cmbVShiftType->SetItemIndex(1);
    ImgProps.cmbVShiftItemIndex = 1;
    Form.UpdateLengthSpinEdit(seVShift, /*FineUnits=*/true, /*OnlyPositive=*/false);
    seVShift->SetValue(style->GetAsRVUnits(item->VShift, small));
  } else {
    cmbVShiftType->SetItemIndex(0);
    ImgProps.cmbVShiftItemIndex = 0;
    TfrmRVBase::UpdateSpinEditEx(seVShift, -500, 500, 0);
    seVShift->SetIntegerValue(true);
    seVShift->SetIncrement(1);
    seVShift->SetValue(item->VShift);
  }
  // Size.
  SetSizeRangesInDisplayUnits();
  for (TRVSpinEdit* se : {seWidthPrc, seHeightPrc}) {
    TfrmRVBase::UpdateSpinEditEx(se, 1, 3000, 0);
    se->SetIntegerValue(true);
  }
  // Converts a stored length to the units in which the two size edits currently work. sizeOf in
  // GetItem is its counterpart.
  auto toSizeEdit = [&](TRVStyleLength v) -> long double {
    return UnitsIsPixels() ? style->GetAsPixels(v) : style->GetAsRVUnits(v, DisplayUnits());
  };
  if (UnitsIsPixels())
    for (TRVSpinEdit* se : {seWidth, seHeight}) {
      // Replaces the display unit limits set just above with whole pixels from 1 to 2100.
      TfrmRVBase::UpdateSpinEditEx(se, 1, 2100, 0);
      se->SetIntegerValue(true);
    }
  // An empty field stands for a stored size of 0, meaning that the picture has its own size. The
  // assignments below fill in just the sizes that differ from 0.
  seWidth->SetText({});
  seHeight->SetText({});
  {
    // The percents follow the sizes; proportions are not forced while the item's own values come in.
    const bool making = ImgProps.MakingProportional;
    ImgProps.MakingProportional = true;
    if (item->ImageWidth != 0) seWidth->SetValue(toSizeEdit(item->ImageWidth));
    if (item->ImageHeight != 0) seHeight->SetValue(toSizeEdit(item->ImageHeight));
    ImgProps.MakingProportional = making;
  }
  // Done explicitly, because a size left empty still needs its percent shown as 100.
  UpdatePercentFromSize(seWidth, seWidthPrc, ImgProps.ImageWidth);
  UpdatePercentFromSize(seHeight, seHeightPrc, ImgProps.ImageHeight);
  // Works out whether the item looks proportional, since that isn't read from it. With a 200 x 100
  // picture, 100 x 50 gives 50 and 50 percent and ticks the box, while 100 x 60 gives 50 and 60
  // and leaves it clear. No sizes at all count as proportional.
  const bool bothEmpty = seWidth->GetText().empty() && seHeight->GetText().empty();
  const bool samePercent = !seWidthPrc->GetText().empty() && !seHeightPrc->GetText().empty() &&
                           std::lround(static_cast<double>(seWidthPrc->GetValue())) ==
                               std::lround(static_cast<double>(seHeightPrc->GetValue()));
  {
    const bool making = ImgProps.MakingProportional;
    // Ticking the box from code must not make MakeProportional rewrite the sizes that have just
    // been read.
    ImgProps.MakingProportional = true;
    cbImgScaleProportionally->SetChecked(bothEmpty || samePercent);
    ImgProps.MakingProportional = making;
  }
  UpdateDefaultSizeLabel();
  // Icons get no size settings.
  gbSize->SetVisible(!IsIcon(img->GetGraphic()));
  // Spacing.
  seImgSpacing->SetValue(style->GetAsRVUnits(item->Spacing, small));
  seImgOuterHSpacing->SetValue(style->GetAsRVUnits(item->OuterHSpacing, small));
  seImgOuterVSpacing->SetValue(style->GetAsRVUnits(item->OuterVSpacing, small));
  txtAlt->SetText(item->Alt);
  txtImgHint->SetText(item->Hint);
  // The shift controls depend on the alignment, so their state is set here directly instead of
  // relying on a change event.
  cmbAlignToChange();
  cmbImgFillColor->SetChosenColor(item->BackgroundColor);
  cmbImgBorderColor->SetChosenColor(item->BorderColor);
  // Kept beside the list so that GetItem can write the same width back when no entry is selected.
  ImgProps.BorderWidth = item->BorderWidth;
  cmbImgBorderWidth->SetItemIndex(FindBorderWidthIndex(item->BorderWidth, /*HasNone=*/true, style, panel, widthCount));
  // Filling in the height may have set this through seHeightChange. The dialog starts with the
  // width as the leading side.
  ImgProps.LastChangedIsHeight = false;
}

// The last two of the seven alignments, indexes 5 and 6, take no shift. No selection gives -1,
// which keeps the shift controls enabled.
void TRVPicturePages::cmbAlignToChange() {
  const int i = cmbAlignTo->GetItemIndex();
  const bool enabled = i < 5;
  seVShift->SetEnabled(enabled);
  cmbVShiftType->SetEnabled(enabled);
}

// Converts the shift when its units change, so that the picture stays where it was. Percentages
// are of the picture's height, which is why nothing is converted when that is 0. Choosing the same
// entry again is ignored, as a second conversion would distort the number.
void TRVPicturePages::cmbVShiftTypeClick() {
  const int sel = cmbVShiftType->GetItemIndex();
  if (!Form.IsShowing() || ImgProps.ImageHeight == 0 || sel == ImgProps.cmbVShiftItemIndex || sel < 0) return;
  const TRVUnits small = GetSmallLengthUnits(Form.GetControlPanel());
  const bool empty = seVShift->GetText().empty();
  if (sel == 1) {
    Form.UpdateLengthSpinEdit(seVShift, /*FineUnits=*/true, /*OnlyPositive=*/false);
    // Undoes the whole-number mode of the percentage, because a length may have a fraction.
    seVShift->SetIntegerValue(false);
    if (!empty) {
      const long double p = seVShift->GetValue();
      // A shift of 50 percent on a picture 120 pixels high becomes 60 pixels, which is then
      // expressed in the small units.
      const int px = static_cast<int>(std::lround(static_cast<double>(p * ImgProps.ImageHeight / 100)));
      seVShift->SetValue(TRVStyle::PixelsToRVUnits(px, small));
    }
  } else {
    // Read before the edit gets the percentage range, since the new limits and the whole-number
    // mode could change the value.
    const long double v = seVShift->GetValue();
    TfrmRVBase::UpdateSpinEditEx(seVShift, -500, 500, 0);
    seVShift->SetIntegerValue(true);
    seVShift->SetIncrement(1);
    if (!empty) {
      // The height is brought to the units of the shift first, so the division gives a plain
      // ratio: a shift of 15 with a height of 60 in the same units gives 25 percent. The result is
      // rounded to a whole number.
      const long double h = ImgProps.ImageHeight > 0 ? TRVStyle::PixelsToRVUnits(ImgProps.ImageHeight, small) : 0;
      seVShift->SetValue(h != 0 ? std::lround(static_cast<double>(v * 100 / h)) : 0);
    }
  }
  ImgProps.cmbVShiftItemIndex = sel;
}

// S is the picture's own width or height in pixels. With S = 200 a size of 150 pixels gives 75
// percent, an empty size gives 100, and S = 0 leaves the percent empty as there is nothing to
// compare with.
void TRVPicturePages::UpdatePercentFromSize(TRVSpinEdit* Size, TRVSpinEdit* Percent, int S) {
  const bool quiet = Form.FUpdatingCombos;
  // Without the flag the percent's change handler would compute the size back from the rounded
  // percent and so alter what the user typed.
  Form.FUpdatingCombos = true;
  if (S == 0) {
    Percent->SetText({});
  } else if (Size->GetText().empty()) {
    Percent->SetValue(100);
  } else {
    const long double px =
        UnitsIsPixels() ? Size->GetValue() : TRVStyle::RVUnitsToPixels(Size->GetValue(), DisplayUnits());
    Percent->SetValue(px * 100 / S);
  }
  Form.FUpdatingCombos = quiet;
}

// The reverse of UpdatePercentFromSize: 33 percent of S = 200 gives 66 pixels, converted to the
// display units if need be. An empty percent counts as 100, and with S = 0 the size stays as it
// is. The flag keeps the size's handler from answering with a new percent.
void TRVPicturePages::UpdateSizeFromPercent(TRVSpinEdit* Size, TRVSpinEdit* Percent, int S) {
  if (S == 0) return;
  const bool quiet = Form.FUpdatingCombos;
  Form.FUpdatingCombos = true;
  const long double p = Percent->GetText().empty() ? 100 : Percent->GetValue();
  const int n = static_cast<int>(std::lround(static_cast<double>(p * S / 100)));
  if (UnitsIsPixels())
    Size->SetValue(n);
  else
    Size->SetValue(TRVStyle::PixelsToRVUnits(n, DisplayUnits()));
  Form.FUpdatingCombos = quiet;
}

// The percent is brought up to date even while MakingProportional is set, because MakeProportional
// changes the other size through this same route. Just the step back to the first size is cut off,
// inside MakeProportional.
void TRVPicturePages::seWidthChange() {
  if (Form.FUpdatingCombos) return;
  UpdatePercentFromSize(seWidth, seWidthPrc, ImgProps.ImageWidth);
  ImgProps.LastChangedIsHeight = false;
  MakeProportional();
}

void TRVPicturePages::seHeightChange() {
  if (Form.FUpdatingCombos) return;
  UpdatePercentFromSize(seHeight, seHeightPrc, ImgProps.ImageHeight);
  ImgProps.LastChangedIsHeight = true;
  MakeProportional();
}

// Copying the percent to the other edit runs seHeightPrcChange, which computes the height and then
// stops at MakingProportional. With a 200 x 100 picture, typing 50 gives a width of 100, a height
// percent of 50 and a height of 50.
void TRVPicturePages::seWidthPrcChange() {
  if (Form.FUpdatingCombos) return;
  UpdateSizeFromPercent(seWidth, seWidthPrc, ImgProps.ImageWidth);
  ImgProps.LastChangedIsHeight = false;
  if (ImgProps.MakingProportional || !cbImgScaleProportionally->GetChecked()) return;
  ImgProps.MakingProportional = true;
  if (seWidthPrc->GetText().empty())
    seHeightPrc->SetText({});
  else
    seHeightPrc->SetValue(seWidthPrc->GetValue());
  ImgProps.MakingProportional = false;
}

// The mirror image of seWidthPrcChange. A change in one is normally needed in the other as well.
void TRVPicturePages::seHeightPrcChange() {
  if (Form.FUpdatingCombos) return;
  UpdateSizeFromPercent(seHeight, seHeightPrc, ImgProps.ImageHeight);
  ImgProps.LastChangedIsHeight = true;
  if (ImgProps.MakingProportional || !cbImgScaleProportionally->GetChecked()) return;
  ImgProps.MakingProportional = true;
  if (seHeightPrc->GetText().empty())
    seWidthPrc->SetText({});
  else
    seWidthPrc->SetValue(seHeightPrc->GetValue());
  ImgProps.MakingProportional = false;
}

// Computes one size from the other by the proportions of the picture, starting from the side
// marked by LastChangedIsHeight. The ratio has no units, so this works for pixels and display
// units alike: with a 200 x 100 picture a height of 40 gives a width of 80.
void TRVPicturePages::MakeProportional() {
  if (ImgProps.MakingProportional || !cbImgScaleProportionally->GetChecked()) return;
  const bool wEmpty = seWidth->GetText().empty(), hEmpty = seHeight->GetText().empty();
  // Both fields empty means the picture's own size, which is proportional already.
  if (wEmpty && hEmpty) return;
  // When just one field has a value, that one has to lead, whichever was edited last. So clearing
  // one size while the other is filled computes it again.
  if (wEmpty != hEmpty) ImgProps.LastChangedIsHeight = wEmpty;
  ImgProps.MakingProportional = true;
  if (ImgProps.LastChangedIsHeight) {
    if (ImgProps.ImageHeight > 0) seWidth->SetValue(seHeight->GetValue() * ImgProps.ImageWidth / ImgProps.ImageHeight);
  } else if (ImgProps.ImageWidth > 0) {
    seHeight->SetValue(seWidth->GetValue() * ImgProps.ImageHeight / ImgProps.ImageWidth);
  }
  ImgProps.MakingProportional = false;
}

// Empties both sizes, and the change handlers then show 100 percent if the picture's size is
// known.
void TRVPicturePages::btnImgSizeResetClick() {
  // Without the flag, clearing the width while the height still has a value would make
  // MakeProportional fill the width in again.
  ImgProps.MakingProportional = true;
  seWidth->SetText({});
  seHeight->SetText({});
  ImgProps.MakingProportional = false;
}

// Converts both sizes when the user switches between pixels and the display units. SizeInPixels
// says which units the fields are in now, so choosing the current entry again converts nothing. A
// list with a single entry offers no switch.
void TRVPicturePages::cmbImgSizeUnitsClick() {
  if (Form.FUpdatingCombos || !Form.IsShowing() || cmbImgSizeUnits->Count() != 2) return;
  const int sel = cmbImgSizeUnits->GetItemIndex();
  const bool quiet = Form.FUpdatingCombos;
  Form.FUpdatingCombos = true;
  if (sel == 1 && ImgProps.SizeInPixels) {
    // Both the values and whether they are empty are read before the ranges and the number format
    // change, since either could alter the fields. An empty field stays empty after the switch.
    const bool wEmpty = seWidth->GetText().empty(), hEmpty = seHeight->GetText().empty();
    const long double w = seWidth->GetValue(), h = seHeight->GetValue();
    SetSizeRangesInDisplayUnits();
    seWidth->SetIntegerValue(false);
    seHeight->SetIntegerValue(false);
    if (!wEmpty && ImgProps.ImageWidth != 0)
      seWidth->SetValue(
          TRVStyle::PixelsToRVUnits(static_cast<int>(std::lround(static_cast<double>(w))), DisplayUnits()));
    if (!hEmpty && ImgProps.ImageHeight != 0)
      seHeight->SetValue(
          TRVStyle::PixelsToRVUnits(static_cast<int>(std::lround(static_cast<double>(h))), DisplayUnits()));
    ImgProps.SizeInPixels = false;
  } else if (sel == 0 && !ImgProps.SizeInPixels) {
    const bool wEmpty = seWidth->GetText().empty(), hEmpty = seHeight->GetText().empty();
    const long double w = seWidth->GetValue(), h = seHeight->GetValue();
    for (TRVSpinEdit* se : {seWidth, seHeight}) {
      TfrmRVBase::UpdateSpinEditEx(se, 1, 2100, 0);
      se->SetIntegerValue(true);
      se->SetIncrement(1);
    }
    if (!wEmpty) seWidth->SetValue(TRVStyle::RVUnitsToPixels(w, DisplayUnits()));
    if (!hEmpty) seHeight->SetValue(TRVStyle::RVUnitsToPixels(h, DisplayUnits()));
    ImgProps.SizeInPixels = true;
  }
  Form.FUpdatingCombos = quiet;
  // Comes after SizeInPixels is updated, so that the fields are read in their new units. The flag
  // is back to its old value by then, and UpdatePercentFromSize raises it for itself.
  UpdatePercentFromSize(seWidth, seWidthPrc, ImgProps.ImageWidth);
  UpdatePercentFromSize(seHeight, seHeightPrc, ImgProps.ImageHeight);
}

// Gives the picture's own size in pixels, and again in brackets in the display units if those are
// different. It uses ImgProps.ImageWidth and ImageHeight, so UpdateImageSize has to be called
// first.
void TRVPicturePages::UpdateDefaultSizeLabel() {
  TRVAControlPanel* panel = Form.GetControlPanel();
  UnicodeString s = Format(GetRVAMessage(rvam_ip_DefaultSize, panel), {ImgProps.ImageWidth, ImgProps.ImageHeight}) +
                    u" " + GetRVAUnitsName(rvuPixels, /*Short=*/true, panel);
  if (panel->UnitsDisplay != rvuPixels)
    s += u"  (" + seWidth->GetValueStringNoCheck(TRVStyle::PixelsToRVUnits(ImgProps.ImageWidth, panel->UnitsDisplay)) +
         u" x " +
         seHeight->GetValueStringNoCheck(TRVStyle::PixelsToRVUnits(ImgProps.ImageHeight, panel->UnitsDisplay)) + u" " +
         GetRVAUnitsName(panel->UnitsDisplay, /*Short=*/true, panel) + u")";
  lblDefSize->SetCaption(s);
}

void TRVPicturePages::btnChangeImageClick() {
  TFileDialogRequest request;
  request.Kind = fdkOpen;
  // A filter set on the form takes precedence over the general list of picture formats.
  request.Filter = Form.Filter.empty() ? RVAGraphicFilter(Form.GetControlPanel()) : Form.Filter;
  if (ExecuteFileDialog(request)) {
    // An unreadable file changes nothing: the previous picture stays, and the user is told.
    if (std::unique_ptr<TGraphic> loaded = RVALoadPictureFile(request.FileName, Form.GetControlPanel())) {
      // A bitmap is left alone here, because its transparency comes from the check box when
      // GetItem runs.
      if (!IsBitmap(loaded.get())) loaded->SetTransparent(/*value=*/true);
      // Tells GetItem to use the preview's picture from now on instead of the item's.
      ImgProps.OriginalImage = nullptr;
      img->SetGraphic(std::move(loaded));
      ImgProps.ImageFileName = request.FileName;
      ImgProps.ImageFileNameChanged = true;
    }
  }
  UpdateImageSize();
  UpdateDefaultSizeLabel();
  // A new picture may be of another kind than the old one, so the group can appear as well as
  // vanish. It still needs the full interface.
  gbTransp->SetVisible(IsBitmap(img->GetGraphic()) && Form.GetControlPanel()->UserInterface == rvauiFull);
}

// Saves in the picture's own format. The extension registered for its class makes the filter:
// "png" gives "PNG (*.png)|*.png". If the class has no extension, the dialog gets neither a filter
// nor a default extension.
void TRVPicturePages::btnSaveImageClick() {
  TGraphic* g = img->GetGraphic();
  if (!g || g->GetEmpty()) return;
  TFileDialogRequest request;
  request.Kind = fdkSave;
  const UnicodeString ext = TPicture::GraphicExtension(g->ClassType());
  if (!ext.empty()) {
    request.Filter = UpperCaseAscii(ext) + u" (*." + ext + u")|*." + ext;
    request.DefaultExt = ext;
  }
  if (!ExecuteFileDialog(request)) return;
  TPicture picture;
  picture.SetGraphic(g);
  picture.SaveToFile(request.FileName);
}

// Writes the pages to the current item: first the picture with its alignment, then the other
// properties by item number. Fields that are empty or have no selection mostly leave the item's
// value alone; an empty width or height is different and is stored as 0.
void TRVPicturePages::GetItem(TCustomViroZereEdit* rve) {
  TRVStyle* style = Form.FRVStyle;
  TRVAControlPanel* panel = Form.GetControlPanel();
  const TRVUnits small = GetSmallLengthUnits(panel);
  TGraphic* P = ImgProps.OriginalImage;
  std::unique_ptr<TGraphic> fresh;
  // A picture was loaded, or the item had none. The item gets a separate object of the same class,
  // because the preview goes on owning the one it shows.
  if (!P) {
    TGraphic* g = img->GetGraphic();
    fresh = g && GraphicHandler ? GraphicHandler->CreateGraphic(g->ClassType()) : RVCopyGraphic(g);
    if (fresh && g) {
      fresh->Assign(g);
      fresh->SetTransparent(g->GetTransparent());
    }
    P = fresh.get();
  }
  // The automatic colour becomes tmAuto, and any other a fixed transparent colour, which is how
  // SetItem reads them.
  if (P && IsBitmap(P)) {
    auto* bmp = static_cast<TBitmap*>(P);
    bmp->SetTransparent(cbTransp->GetChecked());
    if (cmbColor->GetChosenColor() == cmbColor->GetAutoColor()) {
      bmp->SetTransparentMode(tmAuto);
    } else {
      bmp->SetTransparentMode(tmFixed);
      bmp->SetTransparentColor(cmbColor->GetChosenColor());
    }
  }
  TRVVAlign A = rve->GetCurrentItemVAlign();
  // With nothing selected, the alignment just read from the editor is kept.
  if (cmbAlignTo->GetItemIndex() >= 0) A = static_cast<TRVVAlign>(cmbAlignTo->GetItemIndex());
  // By the item's number from here: replacing the picture reformats it, and the caret may leave it.
  const int n = rve->GetCurItemNo();
  // release() gives up ownership of a new picture with this call. Otherwise P is the picture the
  // item already had, which was never owned here.
  if (P) rve->SetCurrentPictureInfo(rve->GetCurrentItemTextW(), fresh ? fresh.release() : P, A, rve->GetCurrentTag());
  int modify = 0;
  rve->BeginItemModify(n, modify);
  // An empty field gives 0, the stored form of "the picture's own size". Anything else is
  // converted from the units the fields are in to style units.
  auto sizeOf = [&](TRVSpinEdit* se) -> int {
    if (se->GetText().empty()) return 0;
    if (UnitsIsPixels()) return style->PixelsToUnits(static_cast<int>(se->AsInteger()));
    return style->RVUnitsToUnits(se->GetValue(), DisplayUnits());
  };
  // Reformatting is switched off for each property set from here on, so the item isn't laid out
  // anew after every step between BeginItemModify and EndItemModify.
  rve->SetItemExtraIntPropertyEd(n, rvepImageWidth, sizeOf(seWidth), /*AutoReformat=*/false);
  rve->SetItemExtraIntPropertyEd(n, rvepImageHeight, sizeOf(seHeight), /*AutoReformat=*/false);
  if (!seVShift->GetText().empty()) {
    // VShiftAbs and VShift are written as a pair, because the number means nothing without knowing
    // whether it is a length or a percentage. An empty field leaves both as they were.
    if (cmbVShiftType->GetItemIndex() == 1) {
      rve->SetItemExtraIntPropertyEd(n, rvepVShiftAbs, 1, /*AutoReformat=*/false);
      rve->SetItemExtraIntPropertyEd(n, rvepVShift, style->RVUnitsToUnits(seVShift->GetValue(), small),
                                     /*AutoReformat=*/false);
    } else {
      rve->SetItemExtraIntPropertyEd(n, rvepVShiftAbs, 0, /*AutoReformat=*/false);
      rve->SetItemExtraIntPropertyEd(n, rvepVShift, static_cast<int>(seVShift->AsInteger()), /*AutoReformat=*/false);
    }
  }
  const std::pair<TRVSpinEdit*, TRVExtraItemProperty> spacings[] = {
      {seImgSpacing, rvepSpacing}, {seImgOuterHSpacing, rvepOuterHSpacing}, {seImgOuterVSpacing, rvepOuterVSpacing}};
  // An empty spacing field leaves that property of the item unchanged.
  for (const auto& [se, prop] : spacings)
    if (!se->GetText().empty())
      rve->SetItemExtraIntPropertyEd(n, prop, style->RVUnitsToUnits(se->GetValue(), small), /*AutoReformat=*/false);
  rve->SetItemExtraStrPropertyEd(n, rvespAlt, txtAlt->GetText(), /*AutoReformat=*/false);
  rve->SetItemExtraStrPropertyEd(n, rvespHint, txtImgHint->GetText(), /*AutoReformat=*/false);
  // The name is stored if the editor is set to keep file names and a file was really loaded in
  // this dialog. It goes through GetImageFileName first, so the stored name may differ from the
  // path that was picked.
  if (rve->GetOptions().Contains(rvoAssignImageFileNames) && ImgProps.ImageFileNameChanged)
    rve->SetItemExtraStrPropertyEd(
        n, rvespImageFileName,
        rve->GetRVData()->GetAbsoluteRootData()->GetRootEvents()->GetImageFileName(ImgProps.ImageFileName),
        /*AutoReformat=*/false);
  rve->SetItemExtraIntPropertyEd(n, rvepColor, cmbImgFillColor->GetChosenColor(), /*AutoReformat=*/false);
  rve->SetItemExtraIntPropertyEd(n, rvepBorderColor, cmbImgBorderColor->GetChosenColor(), /*AutoReformat=*/false);
  // Starts from the width the item came with, so a width without an entry in the list is written
  // back unchanged.
  TRVStyleLength bw = ImgProps.BorderWidth;
  if (cmbImgBorderWidth->GetItemIndex() >= 0)
    bw = BorderWidthIndexToStyleUnits(cmbImgBorderWidth->GetItemIndex(), /*HasNone=*/true, style, panel);
  rve->SetItemExtraIntPropertyEd(n, rvepBorderWidth, bw, /*AutoReformat=*/false);
  rve->EndItemModify(n, modify);
  rve->Change();
}
