// The box pages of the object properties dialog (sidenotes and text boxes): the position relative
// to an anchor area, the size as a length or a percentage, the content's vertical alignment, the
// border and the background.
#include <cmath>

#include "engine/document/RVFloatingBox.h"
#include "engine/document/RVNoteItems.h"
#include "engine/editor/RVEdit.h"
#include "engine/styles/RVBorder.h"
#include "engine/styles/RVStyle.h"
#include "ui/actions/dialogs/RVItemPropPages.h"
#include "ui/texts/RVALocalize.h"

// A hook shared by all instances. btnBoxBorderClick hands it this page's copies of the border and
// background, to be edited in place; its bool result is not used.
std::function<bool(TfrmRVItemProp& Form, TRVBorder& Border, TRVBackgroundRect& Background)>
    TRVBoxPages::BorderDialogProc;

namespace {
// Percentages are stored as whole thousandths of a percent: 12.5 becomes 12500 and -0.25 becomes
// -250. SetItem undoes this by dividing by 1000.0L.
int RoundPct(long double v) { return static_cast<int>(std::lround(static_cast<double>(v * 1000))); }
}  // namespace

// The lengths in BoxProps are held in these units. SetItem converts to them and GetItem converts
// back, so the panel's units have to stay the same between the two calls.
TRVUnits TRVBoxPages::DisplayUnits() const { return Form.GetControlPanel()->UnitsDisplay; }

// Builds the three sheets without any text, then connects the handlers. The texts come from
// Localize, which also runs each click handler once, so the visibility of the controls is settled
// there and not here.
TRVBoxPages::TRVBoxPages(TfrmRVItemProp& AForm) : TRVItemPropPages(AForm) {
  TDlgForm* f = &Form;
  auto radio = [f](TDlgGroupBox* g, int row, int col) {
    auto* rb = new TDlgRadioButton(f);
    g->Place(rb, row, col);
    return rb;
  };
  // The rows are added empty so that an index can be selected before Localize has supplied the
  // texts. Code elsewhere goes by the row number, so the number and order of rows must agree with
  // the lists in Localize.
  auto combo = [f](int n) {
    auto* c = new TDlgComboBox(f);
    for (int i = 0; i < n; ++i) c->AddItem(u"");
    return c;
  };
  // Position.
  tsBoxPosition = AddSheet();
  // The selected row decides which of the three boxes beside the list is visible: 0 the horizontal
  // position, 1 the vertical position, 2 the place above or below the text.
  lstBoxPosition = new TDlgListBox(f);
  for (int i = 0; i < 3; ++i) lstBoxPosition->AddItem(u"");
  tsBoxPosition->Place(lstBoxPosition, 0, 0, 2, 1);
  gbBoxHPos = new TDlgGroupBox(f);
  // The row number is used directly as the rvfpk position kind: SetItem selects the kind as an
  // index and GetItem stores the index as the kind. Reordering the rows would change what is
  // stored.
  cmbBoxHPosition = combo(3);
  cmbBoxHAlign = combo(3);
  seBoxHOffs = new TRVSpinEdit(f);
  lblBoxHMU = new TDlgLabel(f);
  lblBoxHTxt = new TDlgLabel(f);
  gbBoxHPos->Place(cmbBoxHPosition, 0, 0, 1, 3);
  gbBoxHPos->Place(cmbBoxHAlign, 1, 0, 1, 3);
  gbBoxHPos->Place(seBoxHOffs, 2, 0);
  gbBoxHPos->Place(lblBoxHMU, 2, 1);
  gbBoxHPos->Place(lblBoxHTxt, 3, 0, 1, 3);
  rbBoxHPage = radio(gbBoxHPos, 4, 0);
  rbBoxHLeftMargin = radio(gbBoxHPos, 5, 0);
  rbBoxHMainTextArea = radio(gbBoxHPos, 6, 0);
  rbBoxHRightMargin = radio(gbBoxHPos, 7, 0);
  rbBoxHCharacter = radio(gbBoxHPos, 8, 0);
  cbBoxPosMirror = new TDlgCheckBox(f);
  gbBoxHPos->Place(cbBoxPosMirror, 9, 0, 1, 3);
  tsBoxPosition->Place(gbBoxHPos, 0, 1);
  gbBoxVPos = new TDlgGroupBox(f);
  // As for the horizontal combo, the row number is the position kind itself, and in cmbBoxVAlign
  // it is the alignment value.
  cmbBoxVPosition = combo(3);
  cmbBoxVAlign = combo(3);
  seBoxVOffs = new TRVSpinEdit(f);
  lblBoxVMU = new TDlgLabel(f);
  lblBoxVTxt = new TDlgLabel(f);
  gbBoxVPos->Place(cmbBoxVPosition, 0, 0, 1, 3);
  gbBoxVPos->Place(cmbBoxVAlign, 1, 0, 1, 3);
  gbBoxVPos->Place(seBoxVOffs, 2, 0);
  gbBoxVPos->Place(lblBoxVMU, 2, 1);
  gbBoxVPos->Place(lblBoxVTxt, 3, 0, 1, 3);
  rbBoxVPage = radio(gbBoxVPos, 4, 0);
  rbBoxVTopMargin = radio(gbBoxVPos, 5, 0);
  rbBoxVMainTextArea = radio(gbBoxVPos, 6, 0);
  rbBoxVBottomMargin = radio(gbBoxVPos, 7, 0);
  rbBoxVLine = radio(gbBoxVPos, 8, 0);
  rbBoxVPara = radio(gbBoxVPos, 9, 0);
  tsBoxPosition->Place(gbBoxVPos, 0, 2);
  // Two items, whose index is stored unchanged as the box's PositionInText.
  rgBoxZPos = new TRVOfficeRadioGroup(f);
  rgBoxZPos->Items().Add();
  rgBoxZPos->Items().Add();
  rgBoxZPos->SetColumns(2);
  rgBoxZPos->TextAreaHeight = 30;
  rgBoxZPos->SetPreferredSize(240, 80);
  tsBoxPosition->Place(rgBoxZPos, 0, 3);
  cbRelativeToCell = new TDlgCheckBox(f);
  tsBoxPosition->Place(cbRelativeToCell, 1, 1, 1, 3);
  tsBoxPosition->SetColumnStretch(1, 1);
  tsBoxPosition->SetColumnStretch(2, 1);
  tsBoxPosition->SetColumnStretch(3, 1);
  // Size.
  tsBoxSize = AddSheet();
  gbBoxHeight = new TDlgGroupBox(f);
  lblBoxHeight = new TDlgLabel(f);
  seBoxHeight = new TRVSpinEdit(f);
  lblBoxHeight->SetFocusControl(seBoxHeight);
  cmbBoxHeight = combo(3);
  lblBoxAutoHeight = new TDlgLabel(f);
  lblBoxHeightTxt = new TDlgLabel(f);
  gbBoxHeight->Place(lblBoxHeight, 0, 0);
  gbBoxHeight->Place(seBoxHeight, 0, 1);
  // Shares its grid cell with seBoxHeight; cmbBoxHeightClick shows exactly one of the two.
  gbBoxHeight->Place(lblBoxAutoHeight, 0, 1);
  gbBoxHeight->Place(cmbBoxHeight, 0, 2);
  gbBoxHeight->Place(lblBoxHeightTxt, 1, 0, 1, 3);
  rbBoxHeightPage = radio(gbBoxHeight, 2, 0);
  rbBoxHeightMainTextArea = radio(gbBoxHeight, 3, 0);
  // SetItem touches these buttons only for a height given as a percentage. The default makes sure
  // that a box of absolute or automatic height has an anchor ready when the user switches to
  // percent.
  rbBoxHeightMainTextArea->SetChecked(true);
  rbBoxHeightTopMargin = radio(gbBoxHeight, 4, 0);
  rbBoxHeightBottomMargin = radio(gbBoxHeight, 5, 0);
  tsBoxSize->Place(gbBoxHeight, 0, 0);
  gbBoxWidth = new TDlgGroupBox(f);
  lblBoxWidth = new TDlgLabel(f);
  seBoxWidth = new TRVSpinEdit(f);
  lblBoxWidth->SetFocusControl(seBoxWidth);
  cmbBoxWidth = combo(2);
  lblBoxWidthTxt = new TDlgLabel(f);
  gbBoxWidth->Place(lblBoxWidth, 0, 0);
  gbBoxWidth->Place(seBoxWidth, 0, 1);
  gbBoxWidth->Place(cmbBoxWidth, 0, 2);
  gbBoxWidth->Place(lblBoxWidthTxt, 1, 0, 1, 3);
  rbBoxWidthPage = radio(gbBoxWidth, 2, 0);
  rbBoxWidthMainTextArea = radio(gbBoxWidth, 3, 0);
  // Serves the same purpose as the default in the height group: an absolute width leaves these
  // buttons as they are.
  rbBoxWidthMainTextArea->SetChecked(true);
  rbBoxWidthLeftMargin = radio(gbBoxWidth, 4, 0);
  rbBoxWidthRightMargin = radio(gbBoxWidth, 5, 0);
  cbBoxWidthMirror = new TDlgCheckBox(f);
  gbBoxWidth->Place(cbBoxWidthMirror, 6, 0, 1, 3);
  tsBoxSize->Place(gbBoxWidth, 0, 1);
  tsBoxSize->SetRowStretch(1, 1);
  // Appearance.
  tsBoxContent = AddSheet();
  rgBoxVAlign = new TRVOfficeRadioGroup(f);
  for (int i = 0; i < 3; ++i) rgBoxVAlign->Items().Add();
  rgBoxVAlign->SetColumns(3);
  rgBoxVAlign->SetPreferredSize(300, 80);
  tsBoxContent->Place(rgBoxVAlign, 0, 0);
  btnBoxBorder = new TDlgButton(f);
  tsBoxContent->Place(btnBoxBorder, 1, 0);
  tsBoxContent->SetRowStretch(2, 1);

  lstBoxPosition->OnChange = [this](TObject*) { lstBoxPositionClick(); };
  cmbBoxHPosition->OnChange = [this](TObject*) { cmbBoxHPositionClick(); };
  cmbBoxVPosition->OnChange = [this](TObject*) { cmbBoxVPositionClick(); };
  cmbBoxHeight->OnChange = [this](TObject*) { cmbBoxHeightClick(); };
  cmbBoxWidth->OnChange = [this](TObject*) { cmbBoxWidthClick(); };
  cbBoxPosMirror->OnClick = [this](TObject*) { cbBoxPosMirrorClick(); };
  cbBoxWidthMirror->OnClick = [this](TObject*) { cbBoxWidthMirrorClick(); };
  btnBoxBorder->OnClick = [this](TObject*) { btnBoxBorderClick(); };
  // Keeps what the user types in the field of the current kind, so each kind remembers its own
  // number: 2 typed as a length is still there after a switch to percent and back. Changes made
  // under FUpdatingCombos are skipped, because the same spin edit is then being refilled for
  // another kind and its number could land in the wrong field. An empty text, as in the middle of
  // typing, leaves the last number.
  seBoxHOffs->OnChange = [this](TObject*) {
    if (Form.FUpdatingCombos || seBoxHOffs->GetText().empty()) return;
    (cmbBoxHPosition->GetItemIndex() == rvfpkAbsPosition ? BoxProps.HOffs : BoxProps.HOffsPct) = seBoxHOffs->GetValue();
  };
  seBoxVOffs->OnChange = [this](TObject*) {
    if (Form.FUpdatingCombos || seBoxVOffs->GetText().empty()) return;
    (cmbBoxVPosition->GetItemIndex() == rvfpkAbsPosition ? BoxProps.VOffs : BoxProps.VOffsPct) = seBoxVOffs->GetValue();
  };
  // Row 0 is a length; the other row that shows the spin edit is the percentage. The two numbers
  // are kept apart, as with the offsets.
  seBoxHeight->OnChange = [this](TObject*) {
    if (Form.FUpdatingCombos || seBoxHeight->GetText().empty()) return;
    (cmbBoxHeight->GetItemIndex() == 0 ? BoxProps.Height : BoxProps.HeightPct) = seBoxHeight->GetValue();
  };
  seBoxWidth->OnChange = [this](TObject*) {
    if (Form.FUpdatingCombos || seBoxWidth->GetText().empty()) return;
    (cmbBoxWidth->GetItemIndex() == 0 ? BoxProps.Width : BoxProps.WidthPct) = seBoxWidth->GetValue();
  };
  // A starting state for a page that has no item yet: horizontal position, automatic height, width
  // as a length.
  lstBoxPosition->SetItemIndex(0);
  cmbBoxHeight->SetItemIndex(2);
  cmbBoxWidth->SetItemIndex(0);
}

TRVBoxPages::~TRVBoxPages() = default;

// Sets every text for the current language, then reruns the click handlers, because some captions
// depend on the state of the controls. The spin edits are refilled from BoxProps on the way, so
// numbers already entered survive a change of language.
void TRVBoxPages::Localize() {
  TRVAControlPanel* panel = Form.GetControlPanel();
  auto msg = [panel](TRVAMessageID id) { return GetRVAMessage(id, panel); };
  auto padded = [panel](TRVAMessageID id) { return GetRVAMessagePadded(id, panel); };
  // Clearing the combo box would lose the selection, which carries the user's choice, so the index
  // is saved and put back after the new texts are in.
  auto setItems = [](TDlgComboBox* c, std::initializer_list<UnicodeString> texts) {
    const int sel = c->GetItemIndex();
    c->Clear();
    for (const UnicodeString& t : texts) c->AddItem(t);
    c->SetItemIndex(sel);
  };
  // The former value is restored at the end instead of false, so that a call made while an outer
  // routine is already updating does not end that routine's protection early.
  const bool quiet = Form.FUpdatingCombos;
  Form.FUpdatingCombos = true;
  tsBoxPosition->SetCaption(padded(rvam_ip_BoxPosTab));
  tsBoxSize->SetCaption(padded(rvam_ip_BoxSizeTab));
  tsBoxContent->SetCaption(padded(rvam_ip_BoxAppTab));
  {
    const int sel = lstBoxPosition->GetItemIndex();
    lstBoxPosition->Clear();
    lstBoxPosition->AddItem(msg(rvam_ip_BoxHPosGB));
    lstBoxPosition->AddItem(msg(rvam_ip_BoxVPosGB));
    lstBoxPosition->AddItem(msg(rvam_ip_BoxPosInTextGB));
    lstBoxPosition->SetItemIndex(sel);
  }
  gbBoxHPos->SetCaption(padded(rvam_ip_BoxHPosGB));
  gbBoxVPos->SetCaption(padded(rvam_ip_BoxVPosGB));
  // The array behind a named initializer_list lives as long as the list itself, so both position
  // combos can be filled from it. The order must follow the rvfpk kinds: alignment, absolute,
  // percent.
  const std::initializer_list<UnicodeString> kinds = {msg(rvam_ip_BoxPosAlign), msg(rvam_ip_BoxPosAbsolute),
                                                      msg(rvam_ip_BoxPosRelative)};
  setItems(cmbBoxHPosition, kinds);
  setItems(cmbBoxVPosition, kinds);
  setItems(cmbBoxHAlign, {msg(rvam_ip_BoxHPosLeft), msg(rvam_ip_BoxHPosCenter), msg(rvam_ip_BoxHPosRight)});
  setItems(cmbBoxVAlign, {msg(rvam_ip_BoxVPosTop), msg(rvam_ip_BoxVPosCenter), msg(rvam_ip_BoxVPosBottom)});
  for (TDlgRadioButton* rb : {rbBoxHPage, rbBoxVPage, rbBoxHeightPage}) rb->SetCaption(msg(rvam_ip_BoxAnchorPage));
  for (TDlgRadioButton* rb : {rbBoxHMainTextArea, rbBoxVMainTextArea, rbBoxHeightMainTextArea})
    rb->SetCaption(msg(rvam_ip_BoxAnchorMainTextArea));
  rbBoxWidthPage->SetCaption(msg(rvam_ip_BoxAnchorPage2));
  rbBoxWidthMainTextArea->SetCaption(msg(rvam_ip_BoxAnchorMainTextArea2));
  rbBoxHCharacter->SetCaption(msg(rvam_ip_BoxAnchorCharacter));
  for (TDlgRadioButton* rb : {rbBoxVTopMargin, rbBoxHeightTopMargin}) rb->SetCaption(msg(rvam_ip_BoxAnchorTopMargin));
  for (TDlgRadioButton* rb : {rbBoxVBottomMargin, rbBoxHeightBottomMargin})
    rb->SetCaption(msg(rvam_ip_BoxAnchorBottomMargin));
  rbBoxVLine->SetCaption(msg(rvam_ip_BoxAnchorLine));
  rbBoxVPara->SetCaption(msg(rvam_ip_BoxAnchorPara));
  cbBoxPosMirror->SetCaption(msg(rvam_ip_BoxMirroredMargins));
  cbBoxWidthMirror->SetCaption(msg(rvam_ip_BoxMirroredMargins));
  rgBoxZPos->SetCaption(padded(rvam_ip_BoxPosInTextGB));
  rgBoxZPos->Items().Items(0).Caption = msg(rvam_ip_BoxAboveText);
  rgBoxZPos->Items().Items(1).Caption = msg(rvam_ip_BoxBelowText);
  rgBoxZPos->Items().Changed();
  cbRelativeToCell->SetCaption(msg(rvam_ip_BoxLayoutInTableCell));
  gbBoxHeight->SetCaption(padded(rvam_ip_BoxHeightGB));
  lblBoxHeight->SetCaption(padded(rvam_ip_BoxHeight));
  const UnicodeString units = GetRVAUnitsName(panel->UnitsDisplay, /*Short=*/true, panel);
  // Row 0 shows the name of the display unit, row 1 percent, row 2 automatic; cmbBoxHeightClick
  // and GetItem test these numbers.
  setItems(cmbBoxHeight, {units, msg(rvam_Percents), msg(rvam_ip_BoxHeightAuto)});
  lblBoxAutoHeight->SetCaption(msg(rvam_ip_BoxHeightAutoLbl));
  lblBoxHeightTxt->SetCaption(msg(rvam_ip_BoxPosRelativeTo));
  lblBoxWidthTxt->SetCaption(msg(rvam_ip_BoxPosRelativeTo));
  gbBoxWidth->SetCaption(padded(rvam_ip_BoxWidthGB));
  lblBoxWidth->SetCaption(padded(rvam_ip_BoxWidth));
  setItems(cmbBoxWidth, {units, msg(rvam_Percents)});
  rgBoxVAlign->SetCaption(padded(rvam_ip_BoxVAlign));
  rgBoxVAlign->Items().Items(0).Caption = msg(rvam_ip_BoxVAlignTop);
  rgBoxVAlign->Items().Items(1).Caption = msg(rvam_ip_BoxVAlignCenter);
  rgBoxVAlign->Items().Items(2).Caption = msg(rvam_ip_BoxVAlignBottom);
  rgBoxVAlign->Items().Changed();
  btnBoxBorder->SetCaption(msg(rvam_ip_BoxBorderAndBack));
  // The hook is tested only here, so one that is installed after the page was localized brings the
  // button up at the next Localize.
  btnBoxBorder->SetVisible(static_cast<bool>(BorderDialogProc));
  Form.FUpdatingCombos = quiet;
  // Run after the captions and the combo rows are in place, since the handlers read the selected
  // rows and replace some of the captions set above, such as those of the offset labels.
  cbBoxPosMirrorClick();
  cbBoxWidthMirrorClick();
  cmbBoxHPositionClick();
  cmbBoxVPositionClick();
  cmbBoxHeightClick();
  cmbBoxWidthClick();
  lstBoxPositionClick();
}

// True for a TRVSidenoteItemInfo or a class derived from it, and false for a null item. SetItem
// casts without a check and so depends on this test having passed.
bool TRVBoxPages::Accepts(TCustomViroZereEdit*, TCustomRVItemInfo* Item) const {
  return dynamic_cast<TRVSidenoteItemInfo*>(Item) != nullptr;
}

// With no row selected (-1) everything here is hidden. The table cell check box stands for one
// flag of the whole position, so it is shown with both the horizontal and the vertical box.
void TRVBoxPages::lstBoxPositionClick() {
  const int i = lstBoxPosition->GetItemIndex();
  gbBoxHPos->SetVisible(i == 0);
  gbBoxVPos->SetVisible(i == 1);
  rgBoxZPos->SetVisible(i == 2);
  cbRelativeToCell->SetVisible(i == 0 || i == 1);
}

// Adapts the controls to the selected kind. One spin edit serves both lengths and percentages, so
// its range, its number and the unit label are all exchanged here, with the number taken from the
// BoxProps field of that kind.
void TRVBoxPages::cmbBoxHPositionClick() {
  TRVAControlPanel* panel = Form.GetControlPanel();
  const bool quiet = Form.FUpdatingCombos;
  Form.FUpdatingCombos = true;
  const int kind = cmbBoxHPosition->GetItemIndex();
  seBoxHOffs->SetVisible(kind == rvfpkAbsPosition || kind == rvfpkPercentPosition);
  lblBoxHMU->SetVisible(seBoxHOffs->GetVisible());
  cmbBoxHAlign->SetVisible(kind == rvfpkAlignment);
  lblBoxHTxt->SetVisible(kind != rvfpkAlignment);
  if (kind == rvfpkAbsPosition) {
    lblBoxHTxt->SetCaption(GetRVAMessage(rvam_ip_BoxPosToTheRightOfLeftSideOf, panel));
    // The range is set before the number, so the number is held against the limits of the new
    // kind. Negative lengths are allowed, which place the box to the left of the anchor's left
    // side.
    Form.UpdateLengthSpinEdit(seBoxHOffs, /*FineUnits=*/false, /*OnlyPositive=*/false);
    seBoxHOffs->SetValue(BoxProps.HOffs);
    lblBoxHMU->SetCaption(GetRVAUnitsName(panel->UnitsDisplay, /*Short=*/true, panel));
  } else if (kind == rvfpkPercentPosition) {
    lblBoxHTxt->SetCaption(GetRVAMessage(rvam_ip_BoxPosRelativeTo, panel));
    TfrmRVBase::UpdateSpinEditEx(seBoxHOffs, -1000, 1000, 2);
    seBoxHOffs->SetValue(BoxProps.HOffsPct);
    lblBoxHMU->SetCaption(GetRVAMessage(rvam_Percents, panel));
  }
  // In the RTF interface a percentage cannot be relative to a character. The check moves to the
  // main text area before the button is hidden; otherwise the hidden button would stay checked and
  // GetItem would store it. Going back to another kind shows the button again but does not check
  // it.
  if (panel->UserInterface == rvauiRTF) {
    if (kind == rvfpkPercentPosition && rbBoxHCharacter->GetChecked()) rbBoxHMainTextArea->SetChecked(true);
    rbBoxHCharacter->SetVisible(kind != rvfpkPercentPosition);
  }
  Form.FUpdatingCombos = quiet;
}

// The vertical twin of cmbBoxHPositionClick, with the same exchange of range, number and unit in
// the shared spin edit.
void TRVBoxPages::cmbBoxVPositionClick() {
  TRVAControlPanel* panel = Form.GetControlPanel();
  const bool quiet = Form.FUpdatingCombos;
  Form.FUpdatingCombos = true;
  const int kind = cmbBoxVPosition->GetItemIndex();
  seBoxVOffs->SetVisible(kind == rvfpkAbsPosition || kind == rvfpkPercentPosition);
  lblBoxVMU->SetVisible(seBoxVOffs->GetVisible());
  cmbBoxVAlign->SetVisible(kind == rvfpkAlignment);
  lblBoxVTxt->SetVisible(kind != rvfpkAlignment);
  if (kind == rvfpkAbsPosition) {
    lblBoxVTxt->SetCaption(GetRVAMessage(rvam_ip_BoxPosBelowTheTopSideOf, panel));
    Form.UpdateLengthSpinEdit(seBoxVOffs, /*FineUnits=*/false, /*OnlyPositive=*/false);
    seBoxVOffs->SetValue(BoxProps.VOffs);
    lblBoxVMU->SetCaption(GetRVAUnitsName(panel->UnitsDisplay, /*Short=*/true, panel));
  } else if (kind == rvfpkPercentPosition) {
    lblBoxVTxt->SetCaption(GetRVAMessage(rvam_ip_BoxPosRelativeTo, panel));
    TfrmRVBase::UpdateSpinEditEx(seBoxVOffs, -1000, 1000, 2);
    seBoxVOffs->SetValue(BoxProps.VOffsPct);
    lblBoxVMU->SetCaption(GetRVAMessage(rvam_Percents, panel));
  }
  // The RTF interface offers the line anchor for alignment and absolute offsets, and the paragraph
  // anchor for absolute offsets only. A choice about to be hidden is replaced first: with the
  // paragraph checked, switching to alignment selects the main text area, while a checked line
  // would stay.
  if (panel->UserInterface == rvauiRTF) {
    if (kind == rvfpkPercentPosition && (rbBoxVLine->GetChecked() || rbBoxVPara->GetChecked()))
      rbBoxVMainTextArea->SetChecked(true);
    if (kind == rvfpkAlignment && rbBoxVPara->GetChecked()) rbBoxVMainTextArea->SetChecked(true);
    rbBoxVLine->SetVisible(kind != rvfpkPercentPosition);
    rbBoxVPara->SetVisible(kind == rvfpkAbsPosition);
  }
  Form.FUpdatingCombos = quiet;
}

// The two margin buttons each stand for two anchors, and the check box tells which: left or inner,
// right or outer. Only the captions change here; GetItem combines the button with the check box
// when it stores the anchor.
void TRVBoxPages::cbBoxPosMirrorClick() {
  TRVAControlPanel* panel = Form.GetControlPanel();
  const bool m = cbBoxPosMirror->GetChecked();
  rbBoxHLeftMargin->SetCaption(GetRVAMessage(m ? rvam_ip_BoxAnchorInnerMargin : rvam_ip_BoxAnchorLeftMargin, panel));
  rbBoxHRightMargin->SetCaption(GetRVAMessage(m ? rvam_ip_BoxAnchorOuterMargin : rvam_ip_BoxAnchorRightMargin, panel));
}

// The same double use of the margin buttons, for the area that a percentage width refers to.
void TRVBoxPages::cbBoxWidthMirrorClick() {
  TRVAControlPanel* panel = Form.GetControlPanel();
  const bool m = cbBoxWidthMirror->GetChecked();
  rbBoxWidthLeftMargin->SetCaption(
      GetRVAMessage(m ? rvam_ip_BoxAnchorInnerMargin : rvam_ip_BoxAnchorLeftMargin, panel));
  rbBoxWidthRightMargin->SetCaption(
      GetRVAMessage(m ? rvam_ip_BoxAnchorOuterMargin : rvam_ip_BoxAnchorRightMargin, panel));
}

void TRVBoxPages::cmbBoxHeightClick() {
  const bool quiet = Form.FUpdatingCombos;
  Form.FUpdatingCombos = true;
  const int k = cmbBoxHeight->GetItemIndex();
  // Row 2 and no selection at all both count as automatic height: the spin edit gives way to the
  // label. GetItem treats them alike too.
  seBoxHeight->SetVisible(k == 0 || k == 1);
  lblBoxAutoHeight->SetVisible(!seBoxHeight->GetVisible());
  // The anchor buttons say what a percentage is taken of, so they have no use for a length or an
  // automatic height.
  const bool pct = k == 1;
  for (TDlgControl* c : std::initializer_list<TDlgControl*>{lblBoxHeightTxt, rbBoxHeightPage, rbBoxHeightMainTextArea,
                                                            rbBoxHeightTopMargin, rbBoxHeightBottomMargin})
    c->SetVisible(pct);
  if (k == 0) {
    Form.UpdateLengthSpinEdit(seBoxHeight, /*FineUnits=*/false, /*OnlyPositive=*/true);
    seBoxHeight->SetValue(BoxProps.Height);
  } else if (pct) {
    // A percentage height starts at 1, unlike the offsets, which run from -1000 to 1000.
    TfrmRVBase::UpdateSpinEditEx(seBoxHeight, 1, 1000, 2);
    seBoxHeight->SetValue(BoxProps.HeightPct);
  }
  Form.FUpdatingCombos = quiet;
}

void TRVBoxPages::cmbBoxWidthClick() {
  const bool quiet = Form.FUpdatingCombos;
  Form.FUpdatingCombos = true;
  // A width has no automatic kind. Whatever is not row 1, even no selection, counts as a length,
  // and GetItem decides in the same way.
  const bool pct = cmbBoxWidth->GetItemIndex() == 1;
  for (TDlgControl* c :
       std::initializer_list<TDlgControl*>{lblBoxWidthTxt, rbBoxWidthPage, rbBoxWidthMainTextArea, rbBoxWidthLeftMargin,
                                           rbBoxWidthRightMargin, cbBoxWidthMirror})
    c->SetVisible(pct);
  if (pct) {
    TfrmRVBase::UpdateSpinEditEx(seBoxWidth, 1, 1000, 2);
    seBoxWidth->SetValue(BoxProps.WidthPct);
  } else {
    Form.UpdateLengthSpinEdit(seBoxWidth, /*FineUnits=*/false, /*OnlyPositive=*/true);
    seBoxWidth->SetValue(BoxProps.Width);
  }
  Form.FUpdatingCombos = quiet;
}

void TRVBoxPages::btnBoxBorderClick() {
  // The copies exist only once SetItem has run. The hook changes them alone; the item in the
  // document gets the result when GetItem stores it.
  if (BorderDialogProc && BoxProps.Border && BoxProps.Background)
    BorderDialogProc(Form, *BoxProps.Border, *BoxProps.Background);
}

// Loads the item into the page. Item must have passed Accepts, and Form.FRVStyle must be set, as
// it converts the lengths. In each part BoxProps is filled before the click handler runs, because
// the handler copies the numbers from there into the spin edits.
void TRVBoxPages::SetItem(TCustomViroZereEdit*, TCustomRVItemInfo* Item) {
  auto* item = static_cast<TRVSidenoteItemInfo*>(Item);
  TRVStyle* style = Form.FRVStyle;
  const TRVUnits units = DisplayUnits();
  const TRVBoxPosition& pos = item->BoxPosition;
  const TRVBoxProperties& props = item->BoxProperties;
  lstBoxPosition->SetItemIndex(0);
  lstBoxPositionClick();
  rgBoxZPos->SetItemIndex(pos.PositionInText);
  // Maps the alignment to the order of the items: top 0, center 1, bottom 2. Any other value is
  // shown as top.
  rgBoxVAlign->SetItemIndex(props.VAlign == tlCenter ? 1 : props.VAlign == tlBottom ? 2 : 0);
  // Horizontal.
  BoxProps.HOffs = 0;
  // Both offsets are cleared first, so that the kind this item does not use starts at 0 and not
  // with a number left from an earlier item.
  BoxProps.HOffsPct = 0;
  cmbBoxHAlign->SetItemIndex(0);
  // HorizontalOffset has two meanings, told apart by the kind: a length in the style's units, or
  // thousandths of a percent, so 12500 is shown as 12.5. For an alignment it is not read.
  switch (pos.HorizontalPositionKind) {
    case rvfpkAlignment: cmbBoxHAlign->SetItemIndex(pos.HorizontalAlignment); break;
    case rvfpkAbsPosition: BoxProps.HOffs = style->GetAsRVUnits(pos.HorizontalOffset, units); break;
    case rvfpkPercentPosition: BoxProps.HOffsPct = pos.HorizontalOffset / 1000.0L; break;
  }
  switch (pos.HorizontalAnchor) {
    case rvhanCharacter: rbBoxHCharacter->SetChecked(true); break;
    case rvhanPage: rbBoxHPage->SetChecked(true); break;
    case rvhanMainTextArea: rbBoxHMainTextArea->SetChecked(true); break;
    // Outer shares the button of the right margin and inner that of the left; the mirror check box
    // set below keeps the difference.
    case rvhanRightMargin:
    case rvhanOuterMargin: rbBoxHRightMargin->SetChecked(true); break;
    case rvhanLeftMargin:
    case rvhanInnerMargin: rbBoxHLeftMargin->SetChecked(true); break;
  }
  cbBoxPosMirror->SetChecked(pos.HorizontalAnchor == rvhanInnerMargin || pos.HorizontalAnchor == rvhanOuterMargin);
  cbBoxPosMirrorClick();
  // The kind comes after the anchor because its handler may correct the anchor. In the RTF
  // interface an item with a percentage relative to a character is shown with the main text area,
  // and GetItem would then store that.
  cmbBoxHPosition->SetItemIndex(pos.HorizontalPositionKind);
  cmbBoxHPositionClick();
  // Vertical.
  BoxProps.VOffs = 0;
  BoxProps.VOffsPct = 0;
  cmbBoxVAlign->SetItemIndex(0);
  // VerticalOffset is read by its kind in the same way as the horizontal one: -5000 under the
  // percent kind is shown as -5.
  switch (pos.VerticalPositionKind) {
    case rvfpkAlignment: cmbBoxVAlign->SetItemIndex(pos.VerticalAlignment); break;
    case rvfpkAbsPosition: BoxProps.VOffs = style->GetAsRVUnits(pos.VerticalOffset, units); break;
    case rvfpkPercentPosition: BoxProps.VOffsPct = pos.VerticalOffset / 1000.0L; break;
  }
  switch (pos.VerticalAnchor) {
    case rvvanLine: rbBoxVLine->SetChecked(true); break;
    case rvvanParagraph: rbBoxVPara->SetChecked(true); break;
    case rvvanPage: rbBoxVPage->SetChecked(true); break;
    case rvvanMainTextArea: rbBoxVMainTextArea->SetChecked(true); break;
    case rvvanTopMargin: rbBoxVTopMargin->SetChecked(true); break;
    case rvvanBottomMargin: rbBoxVBottomMargin->SetChecked(true); break;
  }
  // Set after the anchor for the same reason as the horizontal kind: in the RTF interface the
  // handler may replace a line or paragraph anchor.
  cmbBoxVPosition->SetItemIndex(pos.VerticalPositionKind);
  cmbBoxVPositionClick();
  cbRelativeToCell->SetChecked(pos.RelativeToCell);
  // Size: defaults for the kinds the box does not use.
  BoxProps.Height = style->GetAsRVUnits(style->PixelsToUnits(100), units);
  BoxProps.HeightPct = 20;
  BoxProps.Width = BoxProps.Height;
  BoxProps.WidthPct = 40;
  const bool quiet = Form.FUpdatingCombos;
  Form.FUpdatingCombos = true;
  if (props.HeightType == rvbhtAbsolute) {
    cmbBoxHeight->SetItemIndex(0);
    BoxProps.Height = style->GetAsRVUnits(props.Height, units);
  } else if (props.HeightType == rvbhtAuto) {
    cmbBoxHeight->SetItemIndex(2);
  } else {
    cmbBoxHeight->SetItemIndex(1);
    // Height is thousandths of a percent for every relative type, so 20000 becomes 20; only the
    // anchor differs. A type without a case of its own falls to the main text area.
    BoxProps.HeightPct = props.Height / 1000.0L;
    switch (props.HeightType) {
      case rvbhtRelPage: rbBoxHeightPage->SetChecked(true); break;
      case rvbhtRelTopMargin: rbBoxHeightTopMargin->SetChecked(true); break;
      case rvbhtRelBottomMargin: rbBoxHeightBottomMargin->SetChecked(true); break;
      default: rbBoxHeightMainTextArea->SetChecked(true); break;
    }
  }
  // All types but the absolute one are percentages. Inner and outer margins again use the left and
  // right buttons together with the mirror check box.
  if (props.WidthType != rvbwtAbsolute) {
    cmbBoxWidth->SetItemIndex(1);
    BoxProps.WidthPct = props.Width / 1000.0L;
    switch (props.WidthType) {
      case rvbwtRelPage: rbBoxWidthPage->SetChecked(true); break;
      case rvbwtRelLeftMargin:
      case rvbwtRelInnerMargin: rbBoxWidthLeftMargin->SetChecked(true); break;
      case rvbwtRelRightMargin:
      case rvbwtRelOuterMargin: rbBoxWidthRightMargin->SetChecked(true); break;
      default: rbBoxWidthMainTextArea->SetChecked(true); break;
    }
    cbBoxWidthMirror->SetChecked(props.WidthType == rvbwtRelInnerMargin || props.WidthType == rvbwtRelOuterMargin);
  } else {
    cmbBoxWidth->SetItemIndex(0);
    BoxProps.Width = style->GetAsRVUnits(props.Width, units);
  }
  Form.FUpdatingCombos = quiet;
  cbBoxWidthMirrorClick();
  // These run last, when the rows and the numbers in BoxProps are final, and bring the spin edits
  // and the visible controls in line with them.
  cmbBoxHeightClick();
  cmbBoxWidthClick();
  // The page works on its own copies, so the border dialog can change them without touching the
  // document. Assigning the pointers frees the copies of an earlier item.
  BoxProps.Border = std::make_unique<TRVBoxBorder>();
  BoxProps.Border->Assign(const_cast<TRVBoxBorder*>(&props.Border));
  BoxProps.Background = std::make_unique<TRVBoxBackgroundRect>();
  BoxProps.Background->Assign(const_cast<TRVBoxBackgroundRect*>(&props.Background));
}

// Stores the page in the current item, one numbered property at a time. The numbers come from
// BoxProps and not from the spin edits, so a field left empty stores its last valid number.
void TRVBoxPages::GetItem(TCustomViroZereEdit* rve) {
  TRVStyle* style = Form.FRVStyle;
  const TRVUnits units = DisplayUnits();
  // By the item's number, which stays while the caret may move as the box is reformatted.
  const int n = rve->GetCurItemNo();
  // The property numbers fall into groups: 500 to 509 the position, 600 to 603 the size, 604 to
  // 615 the border, 616 to 620 and 622 the background, and 621 the vertical alignment of the
  // content.
  auto set = [rve, n](int prop, int value) { rve->SetItemExtraIntPropertyExEd(n, prop, value, /*AutoReformat=*/true); };
  // Horizontal.
  TRVHorizontalAnchor ha = rvhanRightMargin;
  // The first checked button decides, and the right margin is what remains when none of the others
  // is checked. With the mirror box on, left is stored as inner and right as outer.
  if (rbBoxHCharacter->GetChecked())
    ha = rvhanCharacter;
  else if (rbBoxHPage->GetChecked())
    ha = rvhanPage;
  else if (rbBoxHMainTextArea->GetChecked())
    ha = rvhanMainTextArea;
  else if (rbBoxHLeftMargin->GetChecked())
    ha = cbBoxPosMirror->GetChecked() ? rvhanInnerMargin : rvhanLeftMargin;
  else
    ha = cbBoxPosMirror->GetChecked() ? rvhanOuterMargin : rvhanRightMargin;
  set(500, ha);
  // No selection (-1) is stored as row 0, the alignment kind.
  const int hk = std::max(cmbBoxHPosition->GetItemIndex(), 0);
  set(501, hk);
  // Only the number that belongs to the kind is written: 503 for an alignment, else 502, which
  // holds style units or thousandths of a percent depending on property 501.
  if (hk == rvfpkAlignment)
    set(503, std::max(cmbBoxHAlign->GetItemIndex(), 0));
  else if (hk == rvfpkAbsPosition)
    set(502, style->RVUnitsToUnits(BoxProps.HOffs, units));
  else
    set(502, RoundPct(BoxProps.HOffsPct));
  // Vertical.
  TRVVerticalAnchor va = rvvanBottomMargin;
  // The bottom margin is the remaining case here, as the right margin is for the horizontal
  // anchor.
  if (rbBoxVLine->GetChecked())
    va = rvvanLine;
  else if (rbBoxVPara->GetChecked())
    va = rvvanParagraph;
  else if (rbBoxVPage->GetChecked())
    va = rvvanPage;
  else if (rbBoxVMainTextArea->GetChecked())
    va = rvvanMainTextArea;
  else if (rbBoxVTopMargin->GetChecked())
    va = rvvanTopMargin;
  set(504, va);
  const int vk = std::max(cmbBoxVPosition->GetItemIndex(), 0);
  set(505, vk);
  // Follows the horizontal rule: 507 takes the alignment, and 506 a length or a percentage. An
  // offset of -2.5 percent is stored as -2500.
  if (vk == rvfpkAlignment)
    set(507, std::max(cmbBoxVAlign->GetItemIndex(), 0));
  else if (vk == rvfpkAbsPosition)
    set(506, style->RVUnitsToUnits(BoxProps.VOffs, units));
  else
    set(506, RoundPct(BoxProps.VOffsPct));
  set(508, cbRelativeToCell->GetChecked() ? 1 : 0);
  set(509, std::max(rgBoxZPos->GetItemIndex(), 0));
  // The reverse of the mapping in SetItem, from item index to alignment.
  const int v = rgBoxVAlign->GetItemIndex();
  set(621, v == 0 ? tlTop : v == 1 ? tlCenter : tlBottom);
  // Height.
  switch (cmbBoxHeight->GetItemIndex()) {
    // Property 603 says how 601 is to be read: style units for the absolute type, thousandths of a
    // percent for the relative ones.
    case 0:
      set(603, rvbhtAbsolute);
      set(601, style->RVUnitsToUnits(BoxProps.Height, units));
      break;
    case 1:
      set(603, rbBoxHeightPage->GetChecked()           ? rvbhtRelPage
               : rbBoxHeightMainTextArea->GetChecked() ? rvbhtRelMainTextArea
               : rbBoxHeightTopMargin->GetChecked()    ? rvbhtRelTopMargin
                                                       : rvbhtRelBottomMargin);
      set(601, RoundPct(BoxProps.HeightPct));
      break;
    // An automatic height needs no number, so 601 is not written.
    default: set(603, rvbhtAuto); break;
  }
  // Width.
  if (cmbBoxWidth->GetItemIndex() == 1) {
    // Matters only when one of the margin buttons is checked; for the page and the main text area
    // the mirror box has no effect on the stored type.
    const bool m = cbBoxWidthMirror->GetChecked();
    set(602, rbBoxWidthPage->GetChecked()           ? rvbwtRelPage
             : rbBoxWidthMainTextArea->GetChecked() ? rvbwtRelMainTextArea
             : rbBoxWidthLeftMargin->GetChecked()   ? (m ? rvbwtRelInnerMargin : rvbwtRelLeftMargin)
                                                    : (m ? rvbwtRelOuterMargin : rvbwtRelRightMargin));
    set(600, RoundPct(BoxProps.WidthPct));
  } else {
    set(602, rvbwtAbsolute);
    set(600, style->RVUnitsToUnits(BoxProps.Width, units));
  }
  // Border and background.
  if (TRVBorder* b = BoxProps.Border.get()) {
    set(604, b->Color);
    set(605, b->Width);
    set(606, b->InternalWidth);
    set(607, b->Style);
    const TRVBooleanRect* vis = b->VisibleBorders();
    set(608, vis->Left);
    set(609, vis->Top);
    set(610, vis->Right);
    set(611, vis->Bottom);
    // The border's widths and offsets are written without conversion, unlike the box's own size:
    // the copy was assigned from the item and never passed through the display units.
    const TRVRect* off = b->BorderOffsets();
    set(612, off->Left);
    set(613, off->Top);
    set(614, off->Right);
    set(615, off->Bottom);
  }
  // Null until SetItem has run; nothing of the background is then written, and the item keeps what
  // it has. The same holds for the border above.
  if (TRVBackgroundRect* bg = BoxProps.Background.get()) {
    set(616, bg->Color);
    set(622, bg->Opacity);
    const TRVRect* off = bg->BorderOffsets();
    set(617, off->Left);
    set(618, off->Top);
    set(619, off->Right);
    set(620, off->Bottom);
  }
}
