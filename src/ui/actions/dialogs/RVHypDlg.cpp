/*
 * Asks for the text and target of a link and for the way links look. A caller builds TfrmRVHyp,
 * sets its public fields and calls Init, which fills the style and target boxes; after that
 * UpdateOk runs on each edit and decides whether OK works and what it says. CustomizeLinks copies
 * the appearance fields into a TfrmRVHypProp and copies them back only on mrOk, so a cancelled
 * dialog changes nothing. The attributes dialogs are built in layers: the hover part creates its
 * controls, the derived part adds its own, and the outermost constructor calls FormCreate last.
 */
#include "ui/actions/dialogs/RVHypDlg.h"

#include <functional>

#include "engine/editor/RVEdit.h"
#include "engine/styles/RVStyle.h"
#include "engine/styles/StyleTemplate.h"
#include "engine/tables/RVTable.h"
#include "platform/base/Classes.h"
#include "platform/base/SysUtils.h"
#include "ui/actions/RVStandardStyles.h"

TAVRELO_CLASS_INFO(TfrmRVHyp, TfrmRVBase)
TAVRELO_CLASS_INFO(TfrmRVHypHoverProp, TfrmRVBase)
TAVRELO_CLASS_INFO(TfrmRVHypProp, TfrmRVHypHoverProp)

TfrmRVHyp::TfrmRVHyp(TComponent* AOwner, TRVAControlPanel* Panel, bool UseVCLThemeColors)
    : TfrmRVBase(AOwner, Panel, UseVCLThemeColors) {
  gb = new TDlgGroupBox(this);
  lblText = new TDlgLabel(this);
  txtText = new TDlgEdit(this);
  lblTarget = new TDlgLabel(this);
  cmbTarget = new TDlgComboBox(this, dcbDropDown);
  lblStyle = new TDlgLabel(this);
  cmbStyle = new TDlgComboBox(this, dcbDropDownList);
  btnHypProp = new TDlgButton(this);
  lblText->SetFocusControl(txtText);
  lblTarget->SetFocusControl(cmbTarget);
  lblStyle->SetFocusControl(cmbStyle);
  gb->Place(lblText, 0, 0);
  gb->Place(txtText, 0, 1);
  gb->Place(lblTarget, 1, 0);
  gb->Place(cmbTarget, 1, 1);
  gb->Place(lblStyle, 2, 0);
  gb->Place(cmbStyle, 2, 1);
  gb->Place(btnHypProp, 3, 1);
  gb->SetColumnStretch(1, 1);
  txtText->SetMinimumWidth(300);
  Place(gb, 0, 0);
  AddOkCancelButtons(btnOk, btnCancel);
  txtText->OnChange = [this](TObject*) { UpdateOk(); };
  cmbTarget->OnChange = [this](TObject*) { UpdateOk(); };
  btnHypProp->OnClick = [this](TObject*) { CustomizeLinks(); };
  SetActiveControl(txtText);
  FormCreate();
  // The target is still empty and SelectionIsLink still false here, so both branches of UpdateOk
  // start with the button disabled.
  UpdateOk();
}

void TfrmRVHyp::Localize() {
  TfrmRVBase::Localize();
  TRVAControlPanel* P = GetControlPanel();
  SetCaption(GetRVAMessage(rvam_hl_Title, P));
  gb->SetCaption(GetRVAMessage(rvam_hl_GBTitle, P));
  lblText->SetCaption(GetRVAMessage(rvam_hl_Text, P));
  lblTarget->SetCaption(GetRVAMessage(rvam_hl_Target, P));
  btnHypProp->SetCaption(GetRVAMessage(rvam_hl_HypProperties, P));
  lblStyle->SetCaption(GetRVAMessage(rvam_hl_HypStyle, P));
  LocalizeOkCancelButtons(btnOk, btnCancel);
}

namespace {

// Every bookmark of a document in order, descending into the cells of its tables.
void CollectBookmarks(TCustomRVData* Data, const std::function<void(const UnicodeString&)>& Add) {
  // An item's own bookmark comes before those inside it, and cells are visited row by row. The
  // recursion runs on each cell's own document, so tables nested in cells are covered at any
  // depth. GetCells may give null for a position, which is skipped.
  for (int i = 0; i < Data->ItemCount(); ++i) {
    if (TRVCPInfo* CP = Data->GetItemCheckpoint(i)) Add(CP->Name);
    if (auto* Table = dynamic_cast<TRVTableItemInfo*>(Data->GetItem(i)))
      for (int r = 0; r < Table->RowCount(); ++r)
        for (int c = 0; c < Table->ColCount(); ++c)
          if (TRVTableCellData* Cell = Table->GetCells(r, c)) CollectBookmarks(Cell->GetRVData(), Add);
  }
}

}  // namespace

// Can be called again, because both lists are emptied first. A null Editor gives no templates and
// no bookmarks. The closing UpdateOk reads SelectionIsLink and the enabled state of txtText, so
// set both before this call; a later change to either needs its own UpdateOk.
void TfrmRVHyp::Init(TCustomViroZereEdit* Editor, TRVStyleTemplate* Template) {
  FEdit = Editor;
  cmbStyle->Clear();
  const bool Templates = Editor && Editor->GetUseStyleTemplates() && Editor->GetStyle();
  btnHypProp->SetVisible(!Templates);
  lblStyle->SetVisible(Templates);
  cmbStyle->SetVisible(Templates);
  if (Templates) {
    TStringList Names;
    // Each name carries its template as the attached object, and the loop below stores that
    // pointer as the item's value. The box sorts itself, so a position in Names says nothing about
    // a position in cmbStyle.
    FillStyleTemplateList(Editor->GetStyle()->StyleTemplates(), &Names, /*WithObjects=*/true, GetControlPanel(),
                          nullptr, {rvstkText});
    cmbStyle->SetSorted(true);
    for (int i = 0; i < Names.Count(); ++i)
      cmbStyle->AddItem(Names[i], reinterpret_cast<std::intptr_t>(Names.GetObject(i)));
    // Searches by value because sorting has moved the items. The cast to TObject* matters: the
    // stored integers came from TObject pointers, and only the same base pointer compares equal. A
    // null Template ends the loop at once, and one that is not in the list selects nothing.
    for (int i = 0; Template && i < cmbStyle->Count(); ++i)
      if (cmbStyle->ItemValue(i) == reinterpret_cast<std::intptr_t>(static_cast<TObject*>(Template)))
        cmbStyle->SetItemIndex(i);
  }
  cmbTarget->Clear();
  if (Editor)
    CollectBookmarks(Editor->GetRVData(), [this](const UnicodeString& Name) {
      // A checkpoint without a name cannot be addressed as a target, so it is left out; one named
      // "intro" is listed as "#intro".
      if (!Name.empty()) cmbTarget->AddItem(u"#" + Name);
    });
  UpdateOk();
}

TRVStyleTemplate* TfrmRVHyp::ChosenStyleTemplate() const {
  // A hidden style box counts as no choice, which covers editors without style templates.
  const int i = cmbStyle->GetVisible() ? cmbStyle->GetItemIndex() : -1;
  // Goes back through TObject*, the type the value was stored from, before the downcast; a direct
  // cast from the integer would skip any base pointer adjustment.
  return i < 0 ? nullptr : static_cast<TRVStyleTemplate*>(reinterpret_cast<TObject*>(cmbStyle->ItemValue(i)));
}

void TfrmRVHyp::UpdateOk() {
  // Only the target is trimmed: a target of blanks counts as empty, while a text of blanks counts
  // as text.
  const UnicodeString Target = Trim(cmbTarget->GetCaption());
  // The button texts follow the default panel's language.
  if (txtText->GetEnabled()) {
    // An enabled text field marks the insert mode, so a caller editing a selection whose text
    // cannot be typed has to disable txtText before this runs.
    btnOk->SetEnabled(!Target.empty() && !txtText->GetText().empty());
    btnOk->SetCaption(GetRVAMessage(rvam_btn_Insert, nullptr));
  } else {
    // A blank target removes a link the selection holds; a selection without one waits for one.
    btnOk->SetEnabled(!Target.empty() || SelectionIsLink);
    // With SelectionIsLink true, clearing the target "#a" turns "OK" into "Remove" and keeps the
    // button enabled; with it false, the caption stays "OK" and the button goes gray.
    btnOk->SetCaption(GetRVAMessage(Target.empty() && SelectionIsLink ? rvam_btn_Remove : rvam_btn_OK, nullptr));
  }
}

bool TfrmRVHyp::CustomizeLinks() {
  TfrmRVHypProp F(this, GetControlPanel(), GetUseVCLThemeColors());
  F.cmbText->SetChosenColor(TextColor);
  F.cmbTextBack->SetChosenColor(BackColor);
  F.cmbUnderlineColor->SetChosenColor(UnderlineColor);
  F.cmbHoverText->SetChosenColor(HoverColor);
  F.cmbHoverTextBack->SetChosenColor(HoverBackColor);
  F.cmbHoverUnderlineColor->SetChosenColor(HoverUnderlineColor);
  // Folds two settings into one index: 0 always, 1 never, 2 only under the mouse. Underline wins,
  // so when it is set rvheUnderline is not looked at. The order must match the entries added in
  // TfrmRVHypProp::Localize and the switch below.
  F.cmbUnderline->SetItemIndex(Underline ? 0 : Effects.Contains(rvheUnderline) ? 2 : 1);
  if (F.ShowModal() != mrOk) return false;
  TextColor = F.cmbText->GetChosenColor();
  BackColor = F.cmbTextBack->GetChosenColor();
  UnderlineColor = F.cmbUnderlineColor->GetChosenColor();
  HoverColor = F.cmbHoverText->GetChosenColor();
  HoverBackColor = F.cmbHoverTextBack->GetChosenColor();
  HoverUnderlineColor = F.cmbHoverUnderlineColor->GetChosenColor();
  // Unfolds the index so that Underline and rvheUnderline are never both set by a choice made
  // here. Without a chosen entry both keep their former values.
  switch (F.cmbUnderline->GetItemIndex()) {
    case 0:
      Underline = true;
      Effects.Exclude(rvheUnderline);
      break;
    case 1:
      Underline = false;
      Effects.Exclude(rvheUnderline);
      break;
    case 2:
      Underline = false;
      Effects.Include(rvheUnderline);
      break;
    default: break;
  }
  return true;
}

namespace {

// A label and its colour combo (starting mixed) in row R of G.
void AddColorRow(TfrmRVBase* Form, TDlgGroupBox* G, int R, TDlgLabel*& L, TRVColorCombo*& C) {
  // L and C are references to the caller's member pointers, which are first set here, so a row
  // must be added before anything else uses its label or combo.
  L = new TDlgLabel(Form);
  C = new TRVColorCombo(Form);
  C->SetIndeterminate(true);
  L->SetFocusControl(C);
  G->Place(L, R, 0);
  G->Place(C, R, 1);
}

}  // namespace

TfrmRVHypHoverProp::TfrmRVHypHoverProp(TComponent* AOwner, TRVAControlPanel* Panel, bool UseVCLThemeColors)
    : TfrmRVHypHoverProp(TDerived{}, AOwner, Panel, UseVCLThemeColors) {
  // Safe to call only at the end of the outermost constructor. During a base constructor virtual
  // calls stop at the base's own overrides, so a call in the shared constructor below would not
  // reach TfrmRVHypProp::Localize.
  FormCreate();
}

TfrmRVHypHoverProp::TfrmRVHypHoverProp(TDerived, TComponent* AOwner, TRVAControlPanel* Panel, bool UseVCLThemeColors)
    : TfrmRVBase(AOwner, Panel, UseVCLThemeColors) {
  gbHover = new TDlgGroupBox(this);
  AddColorRow(this, gbHover, 0, lblHoverText, cmbHoverText);
  AddColorRow(this, gbHover, 1, lblHoverTextBack, cmbHoverTextBack);
  AddColorRow(this, gbHover, 2, lblHoverUnderlineColor, cmbHoverUnderlineColor);
  cbAsNormal = new TDlgCheckBox(this);
  gbHover->Place(cbAsNormal, 3, 0, 1, 2);
  gbEffects = new TDlgGroupBox(this);
  cbHoverUnderline = new TDlgCheckBox(this);
  cbHoverUnderline->SetAllowGrayed(true);
  cbHoverUnderline->SetState(dcsGrayed);
  gbEffects->Place(cbHoverUnderline, 1, 0, 1, 2);
  // Row 0 of the form and of the effects group are the derived dialog's.
  Place(gbHover, 1, 0);
  Place(gbEffects, 2, 0);
  AddOkCancelButtons(btnOk, btnCancel);
  // The lambda makes a virtual call, so a click in the derived dialog runs
  // TfrmRVHypProp::AsNormalClick although the handler is set here.
  cbAsNormal->OnClick = [this](TObject*) { AsNormalClick(); };
}

void TfrmRVHypHoverProp::Localize() {
  TfrmRVBase::Localize();
  TRVAControlPanel* P = GetControlPanel();
  SetCaption(GetRVAMessage(rvam_hp_Title, P));
  gbHover->SetCaption(GetRVAMessage(rvam_hp_GBActive, P));
  gbEffects->SetCaption(GetRVAMessage(rvam_hp_GBAttributes, P));
  lblHoverText->SetCaption(GetRVAMessage(rvam_hp_HoverText, P));
  lblHoverTextBack->SetCaption(GetRVAMessage(rvam_hp_HoverTextBack, P));
  lblHoverUnderlineColor->SetCaption(GetRVAMessage(rvam_hp_HoverUnderlineColor, P));
  cbAsNormal->SetCaption(GetRVAMessage(rvam_hp_AsNormal, P));
  cbHoverUnderline->SetCaption(GetRVAMessage(rvam_hp_UnderlineActiveLinks, P));
  for (TRVColorCombo* C : {cmbHoverText, cmbHoverUnderlineColor})
    C->SetAutoCaption(GetRVAMessage(rvam_ip_TrAutoColor, P));
  LocalizeOkCancelButtons(btnOk, btnCancel);
}

void TfrmRVHypHoverProp::AsNormalClick() {
  const bool On = cbAsNormal->GetChecked();
  for (TRVColorCombo* C : {cmbHoverText, cmbHoverTextBack, cmbHoverUnderlineColor}) {
    // Clearing the box enables the combos again but does not bring back the earlier colours; they
    // stay mixed until the user picks new ones.
    if (On) C->SetIndeterminate(true);
    C->SetEnabled(!On);
  }
}

TfrmRVHypProp::TfrmRVHypProp(TComponent* AOwner, TRVAControlPanel* Panel, bool UseVCLThemeColors)
    : TfrmRVHypHoverProp(TDerived{}, AOwner, Panel, UseVCLThemeColors) {
  gbNormal = new TDlgGroupBox(this);
  AddColorRow(this, gbNormal, 0, lblText, cmbText);
  AddColorRow(this, gbNormal, 1, lblTextBack, cmbTextBack);
  AddColorRow(this, gbNormal, 2, lblUnderlineColor, cmbUnderlineColor);
  cmbText->SetAutoColor(clWindowText);
  lblUnderline = new TDlgLabel(this);
  cmbUnderline = new TDlgComboBox(this, dcbDropDownList);
  lblUnderline->SetFocusControl(cmbUnderline);
  gbEffects->Place(lblUnderline, 0, 0);
  gbEffects->Place(cmbUnderline, 0, 1);
  // Blank entries hold positions 0 to 2 until Localize replaces them with captions.
  for (int i = 0; i < 3; ++i) cmbUnderline->AddItem(UnicodeString());
  // The underline entry says when links are underlined, the mouse-over case included.
  cbHoverUnderline->SetVisible(false);
  Place(gbNormal, 0, 0);
  // Keeps the copy made by AsNormalClick current: while the box is checked, a new normal
  // background goes to the hover background too. The other two hover colours are clNone then and
  // need no copying.
  cmbTextBack->OnColorChange = [this](TObject*) {
    if (cbAsNormal->GetChecked()) cmbHoverTextBack->SetChosenColor(cmbTextBack->GetChosenColor());
  };
  FormCreate();
}

void TfrmRVHypProp::Localize() {
  TfrmRVHypHoverProp::Localize();
  TRVAControlPanel* P = GetControlPanel();
  gbNormal->SetCaption(GetRVAMessage(rvam_hp_GBNormal, P));
  lblText->SetCaption(GetRVAMessage(rvam_hp_Text, P));
  lblTextBack->SetCaption(GetRVAMessage(rvam_hp_TextBack, P));
  lblUnderlineColor->SetCaption(GetRVAMessage(rvam_hp_UnderlineColor, P));
  lblUnderline->SetCaption(GetRVAMessage(rvam_hp_UnderlineType, P));
  // Clear loses the selection, so the index is saved and put back after the refill. This works
  // because the entries keep their order in every language.
  const int Index = cmbUnderline->GetItemIndex();
  cmbUnderline->Clear();
  for (TRVAMessageID Id : {rvam_hp_UAlways, rvam_hp_UNever, rvam_hp_UActive})
    cmbUnderline->AddItem(GetRVAMessage(Id, P));
  cmbUnderline->SetItemIndex(Index);
  for (TRVColorCombo* C : {cmbText, cmbUnderlineColor}) C->SetAutoCaption(GetRVAMessage(rvam_ip_TrAutoColor, P));
}

// Replaces the base method without calling it, since that would make the hover colours mixed,
// while this dialog has to return definite ones. With a yellow normal background the hover
// background becomes yellow as well. Clearing the box only enables the combos and leaves these
// values in place.
void TfrmRVHypProp::AsNormalClick() {
  const bool On = cbAsNormal->GetChecked();
  if (On) {
    cmbHoverText->SetChosenColor(clNone);
    cmbHoverUnderlineColor->SetChosenColor(clNone);
    cmbHoverTextBack->SetChosenColor(cmbTextBack->GetChosenColor());
  }
  for (TRVColorCombo* C : {cmbHoverText, cmbHoverTextBack, cmbHoverUnderlineColor}) C->SetEnabled(!On);
}
