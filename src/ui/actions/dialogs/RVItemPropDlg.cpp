/*
 * Edits the non-text item at an editor's caret through pages that plug into one form. Page makers
 * sit in a map keyed by order number, and the form's constructor runs them, so a kind has to be
 * registered before the dialog is created. SetItem stores the style sheet, picks the first kind
 * that accepts the item, shows its sheets and fills them; GetItem later has that same kind write
 * its controls back as one undo group. The line, sequence and page-number kinds below depend on
 * list positions matching stored numeric types.
 */
#include "ui/actions/dialogs/RVItemPropDlg.h"

#include <algorithm>
#include <map>

#include "engine/document/RVBreakItem.h"
#include "engine/document/RVFieldItems.h"
#include "engine/document/RVSeqItem.h"
#include "engine/editor/RVEdit.h"
#include "engine/styles/RVStyle.h"
#include "platform/base/SysUtils.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/dialogs/RVColorCombo.h"
#include "ui/actions/dialogs/RVItemPropPages.h"
#include "ui/texts/RVALocalize.h"

TAVRELO_CLASS_INFO(TfrmRVItemProp, TfrmRVBase)

// ---- the registry of page kinds ---------------------------------------------------------------------

namespace {
// The map is a function-local static, so it is built on first use and a registration made during
// static initialization of another unit still finds it ready.
std::map<int, TRVItemPropPagesMaker>& PageMakers() {
  static std::map<int, TRVItemPropPagesMaker> makers;
  return makers;
}
}  // namespace

// Affects only dialogs created afterwards; an existing one keeps the pages it built in its
// constructor.
void RegisterItemPropPages(int Order, TRVItemPropPagesMaker Maker) { PageMakers()[Order] = std::move(Maker); }

// A null Page belongs to no kind, so pcChange can pass on the active page without testing it.
bool TRVItemPropPages::OwnsSheet(const TDlgTabSheet* Page) const {
  return Page && std::find(FSheets.begin(), FSheets.end(), Page) != FSheets.end();
}

// The order of calls matters: the first sheet added is the one ShowOnlyPagesOf activates. A sheet
// put on the page control in another way would not be in FSheets and would stay visible for other
// kinds.
TDlgTabSheet* TRVItemPropPages::AddSheet() {
  TDlgTabSheet* sheet = Form.pc->AddPage();
  FSheets.push_back(sheet);
  return sheet;
}

// ---- the frame ----------------------------------------------------------------------------------------

TfrmRVItemProp::TfrmRVItemProp(TComponent* AOwner, TRVAControlPanel* AControlPanel, bool UseVCLThemeColors)
    : TfrmRVBase(AOwner, AControlPanel, UseVCLThemeColors) {
  pc = new TDlgPageControl(this);
  Place(pc, 0, 0, 1, 2);
  SetRowStretch(0, 1);
  cbDefault = new TDlgCheckBox(this);
  Place(cbDefault, 1, 0);
  AddOkCancelButtons(btnOk, btnCancel);
  // The map iterates by ascending order number, so kind 100 adds its tabs before kind 200 and is
  // also asked first in SetItem. Makers build on pc, which therefore has to exist by now; an empty
  // maker is skipped.
  for (const auto& [order, maker] : PageMakers())
    if (maker) FPages.push_back(maker(*this));
  // Connected after the pages are built, so adding sheets cannot call pcChange on a half-filled
  // FPages.
  pc->OnChange = [this](TObject*) { pcChange(); };
  FormCreate();
  pcChange();
}

TfrmRVItemProp::~TfrmRVItemProp() {
  // The kinds refer to controls of the form: they go first.
  FPages.clear();
}

void TfrmRVItemProp::Localize() {
  TfrmRVBase::Localize();
  TRVAControlPanel* panel = GetControlPanel();
  btnOk->SetCaption(GetRVAMessage(rvam_btn_OK, panel));
  btnCancel->SetCaption(GetRVAMessage(rvam_btn_Cancel, panel));
  SetFormCaption(GetRVAMessage(rvam_ip_Title, panel));
  cbDefault->SetCaption(GetRVAMessage(rvam_ip_Default, panel));
  for (const auto& p : FPages) p->Localize();
}

bool TfrmRVItemProp::GetMyClientSize(int& AWidth, int& AHeight) {
  AWidth = 426;
  AHeight = 442;
  return true;
}

// A sheet belongs to the one kind that added it, so at most one pass of the loop sets the flag.
// With no active page the flag stays false and the box is hidden.
void TfrmRVItemProp::pcChange() {
  const TDlgTabSheet* page = pc->GetActivePage();
  bool shows = false;
  for (const auto& p : FPages)
    if (p->OwnsSheet(page)) shows = p->ShowsDefault(page);
  cbDefault->SetVisible(shows);
}

// A null Kind matches no entry, so it hides the sheets of every kind and resets the help context
// to 0.
void TfrmRVItemProp::ShowOnlyPagesOf(TRVItemPropPages* Kind) {
  for (const auto& p : FPages)
    if (p.get() != Kind)
      for (TDlgTabSheet* s : p->Sheets()) s->SetTabVisible(false);
  if (Kind && !Kind->Sheets().empty()) {
    // The sheets are made visible again because an earlier call for another kind may have hidden
    // them, and this happens before the first one is activated.
    for (TDlgTabSheet* s : Kind->Sheets()) s->SetTabVisible(true);
    pc->SetActivePage(Kind->Sheets().front());
  }
  HelpContext = Kind ? Kind->GetHelpContext() : 0;
  pcChange();
}

bool TfrmRVItemProp::SetItem(TCustomViroZereEdit* rve) {
  // Has to precede the kind's SetItem, which converts lengths with this style sheet. It is stored
  // even when the call then returns false.
  FRVStyle = rve->GetStyle();
  TCustomRVItemInfo* item = rve->GetCurrentItem();
  if (!item) return false;
  // The first kind to accept wins and later ones are not asked, so a kind with a low order number
  // must refuse items meant for the others.
  for (const auto& p : FPages)
    if (p->Accepts(rve, item)) {
      FCurrent = p.get();
      ShowOnlyPagesOf(FCurrent);
      FCurrent->SetItem(rve, item);
      // ShowOnlyPagesOf has already done this once; it is repeated because the kind has only now
      // received its item and may have changed the active sheet.
      pcChange();
      return true;
    }
  return false;
}

// Does nothing unless SetItem has chosen a kind. The kind receives the top-level editor, even when
// the caller passes an inner one.
void TfrmRVItemProp::GetItem(TCustomViroZereEdit* rve) {
  if (!FCurrent) return;
  rve = rve->GetTopLevelEditor();
  // The group is named by the kind's undo type first, then group mode is turned on so that the
  // separate property writes of one kind are undone together.
  rve->BeginUndoGroup(FCurrent->GetUndoType());
  rve->SetUndoGroupMode(/*GroupUndo=*/true);
  try {
    FCurrent->GetItem(rve);
    if (IsDefaultChecked()) FCurrent->FillDefaults();
  } catch (...) {
    // Group mode is switched off before the exception travels on; otherwise later, unrelated edits
    // would join this group.
    rve->SetUndoGroupMode(/*GroupUndo=*/false);
    throw;
  }
  rve->SetUndoGroupMode(/*GroupUndo=*/false);
}

// Reads the box even while it is hidden; for a kind that does not override FillDefaults the result
// has no effect.
bool TfrmRVItemProp::IsDefaultChecked() const { return cbDefault->GetChecked(); }

void FillBreakAction(TComponent* Action, TRVBreakStyle Style, TColor Color, TRVStyleLength Width, TRVStyle* Style_,
                     TRVAControlPanel* Panel) {
  auto* target = dynamic_cast<IRVAInsertHLineDefaults*>(Action);
  // A null Action ends here too, since dynamic_cast of null gives null; FillDefaults tests for
  // null before calling.
  if (!target) throw EInvalidCast(u"Invalid class typecast");
  TRVAControlPanel* panel = GetRVAControlPanel(Panel);
  // Without a style sheet there is nothing to convert with, so Width is passed on unchanged.
  target->SetLineDefaults(Style, Color, Style_ ? Style_->GetAsDifferentUnits(Width, panel->UnitsProgram) : Width);
}

// ---- the line page ------------------------------------------------------------------------------------

TRVLinePages::TRVLinePages(TfrmRVItemProp& AForm) : TRVItemPropPages(AForm) {
  tsBreak = AddSheet();
  gbBreak = new TDlgGroupBox(&Form);
  tsBreak->Place(gbBreak, 0, 0);
  tsBreak->SetRowStretch(1, 1);
  lblBreakColor = new TDlgLabel(&Form);
  cmbBreakColor = new TRVColorCombo(&Form);
  cmbBreakColor->SetAutoColor(clWindowText);
  lblBreakColor->SetFocusControl(cmbBreakColor);
  lblBreakWidth = new TDlgLabel(&Form);
  cmbWidth = new TDlgComboBox(&Form);
  lblBreakWidth->SetFocusControl(cmbWidth);
  lblBreakStyle = new TDlgLabel(&Form);
  cmbBreakStyle = new TDlgComboBox(&Form);
  lblBreakStyle->SetFocusControl(cmbBreakStyle);
  gbBreak->Place(lblBreakColor, 0, 0);
  gbBreak->Place(cmbBreakColor, 0, 1);
  gbBreak->Place(lblBreakWidth, 1, 0);
  gbBreak->Place(cmbWidth, 1, 1);
  gbBreak->Place(lblBreakStyle, 2, 0);
  gbBreak->Place(cmbBreakStyle, 2, 1);
  // An index of -1 means no entry is chosen and leaves Width alone. The conversion reads
  // Form.FRVStyle when the handler runs, not when it is connected.
  cmbWidth->OnChange = [this](TObject*) {
    const int i = cmbWidth->GetItemIndex();
    if (i >= 0) Width = BorderWidthIndexToStyleUnits(i, /*HasNone=*/false, Form.FRVStyle, Form.GetControlPanel());
  };
}

void TRVLinePages::Localize() {
  TRVAControlPanel* panel = Form.GetControlPanel();
  tsBreak->SetCaption(GetRVAMessagePadded(rvam_ip_LineTab, panel));
  gbBreak->SetCaption(GetRVAMessagePadded(rvam_ip_HorzLine, panel));
  lblBreakColor->SetCaption(GetRVAMessage(rvam_ip_HLColor, panel));
  lblBreakWidth->SetCaption(GetRVAMessage(rvam_ip_HLWidth, panel));
  lblBreakStyle->SetCaption(GetRVAMessage(rvam_ip_HLStyle, panel));
  // The style names are not in the catalogue: samples stand for them.
  const int sel = cmbBreakStyle->GetItemIndex();
  // Clearing the list loses the selection, so the index is saved before and set again after the
  // samples are added.
  cmbBreakStyle->Clear();
  // The position of a sample is the numeric value of its TRVBreakStyle: SetItem uses the style as
  // an index and ChosenStyle casts the index back. Reordering the samples would change the style
  // that gets written.
  for (const char16_t* s : {u"\u2500\u2500\u2500\u2500\u2500\u2500", u"\u25AD\u25AD\u25AD\u25AD\u25AD\u25AD",
                            u"\u2550\u2550\u2550\u2550\u2550\u2550", u"\u2508\u2508\u2508\u2508\u2508\u2508",
                            u"\u2504\u2504\u2504\u2504\u2504\u2504"})
    cmbBreakStyle->AddItem(s);
  cmbBreakStyle->SetItemIndex(sel);
}

bool TRVLinePages::Accepts(TCustomViroZereEdit*, TCustomRVItemInfo* Item) const {
  return dynamic_cast<TRVBreakItemInfo*>(Item) != nullptr;
}

bool TRVLinePages::ShowsDefault(const TDlgTabSheet* Page) const { return Page == tsBreak; }

// The static_cast relies on Accepts having checked the class. The style samples must already be
// there from Localize, because the style is compared with their count.
void TRVLinePages::SetItem(TCustomViroZereEdit*, TCustomRVItemInfo* Item) {
  auto* item = static_cast<TRVBreakItemInfo*>(Item);
  TRVAControlPanel* panel = Form.GetControlPanel();
  cmbWidth->Clear();
  const int count = GetBorderWidthCount(panel);
  for (int i = 0; i < count; ++i) cmbWidth->AddItem(GetBorderWidthText(i, /*HasNone=*/false, panel));
  cmbBreakColor->SetChosenColor(item->Color);
  Width = item->LineWidth;
  cmbWidth->SetItemIndex(FindBorderWidthIndex(item->LineWidth, /*HasNone=*/false, Form.FRVStyle, panel, count));
  // Selecting an entry may run the OnChange handler, which replaces Width with the value of that
  // entry. Assigning again keeps the item's exact width if the user does not touch the combo.
  Width = item->LineWidth;
  // With five samples, style 4 selects the last one, while 5 selects nothing and ChosenStyle then
  // answers rvbsLine.
  cmbBreakStyle->SetItemIndex(item->Style < cmbBreakStyle->Count() ? item->Style : -1);
}

TRVBreakStyle TRVLinePages::ChosenStyle() const {
  const int i = cmbBreakStyle->GetItemIndex();
  return i >= 0 ? static_cast<TRVBreakStyle>(i) : rvbsLine;
}

// The current tag is passed back as it is, so editing the line's look does not drop it.
void TRVLinePages::GetItem(TCustomViroZereEdit* rve) {
  rve->SetCurrentBreakInfo(Width, ChosenStyle(), cmbBreakColor->GetChosenColor(), rve->GetCurrentTag());
}

// Takes the values from the controls, not from the item, and does nothing when the caller set no
// action.
void TRVLinePages::FillDefaults() {
  if (Form.ActionInsertHLine)
    FillBreakAction(Form.ActionInsertHLine, ChosenStyle(), cmbBreakColor->GetChosenColor(), Width, Form.FRVStyle,
                    Form.GetControlPanel());
}

// ---- the number page ----------------------------------------------------------------------------------

namespace {
// The position is the number type itself: SetItem selects by it and GetItem stores it, so type 2
// is "A, B, C, ...". New texts can only go at the end without shifting stored types.
const char16_t* const SeqTypeTexts[] = {u"1, 2, 3, ...", u"a, b, c, ...", u"A, B, C, ...", u"i, ii, iii, ...",
                                        u"I, II, III, ..."};
}

TRVSeqPages::TRVSeqPages(TfrmRVItemProp& AForm) : TRVItemPropPages(AForm) {
  tsSeq = AddSheet();
  gbSeq = new TDlgGroupBox(&Form);
  tsSeq->Place(gbSeq, 0, 0);
  lblSeqName = new TDlgLabel(&Form);
  cmbSeqName = new TDlgComboBox(&Form, dcbDropDown);
  lblSeqName->SetFocusControl(cmbSeqName);
  lblSeqType = new TDlgLabel(&Form);
  cmbSeqType = new TDlgComboBox(&Form);
  lblSeqType->SetFocusControl(cmbSeqType);
  for (const char16_t* s : SeqTypeTexts) cmbSeqType->AddItem(s);
  gbSeq->Place(lblSeqName, 0, 0);
  gbSeq->Place(cmbSeqName, 0, 1);
  gbSeq->Place(lblSeqType, 1, 0);
  gbSeq->Place(cmbSeqType, 1, 1);
  gbSeqNumbering = new TDlgGroupBox(&Form);
  tsSeq->Place(gbSeqNumbering, 1, 0);
  tsSeq->SetRowStretch(2, 1);
  rbSeqContinue = new TDlgRadioButton(&Form);
  rbSeqContinue->SetChecked(true);
  rbSeqReset = new TDlgRadioButton(&Form);
  seSeqStartFrom = new TRVSpinEdit(&Form);
  seSeqStartFrom->SetIntegerValue(true);
  seSeqStartFrom->SetMinValue(-10000);
  seSeqStartFrom->SetMaxValue(10000);
  seSeqStartFrom->SetValue(1);
  gbSeqNumbering->Place(rbSeqContinue, 0, 0, 1, 2);
  gbSeqNumbering->Place(rbSeqReset, 1, 0);
  gbSeqNumbering->Place(seSeqStartFrom, 1, 1);
  // Both handlers are connected after the initial values are set; otherwise SetValue(1) could
  // check "start from" in place of the default "continue".
  cmbSeqName->OnChange = [this](TObject*) { SeqNameChange(); };
  // Typing a start number selects restarting, and emptying the box goes back to continuing, so the
  // radio buttons follow the text.
  seSeqStartFrom->OnChange = [this](TObject*) {
    if (seSeqStartFrom->GetText().empty())
      rbSeqContinue->SetChecked(true);
    else
      rbSeqReset->SetChecked(true);
  };
}

void TRVSeqPages::Localize() {
  TRVAControlPanel* panel = Form.GetControlPanel();
  tsSeq->SetCaption(GetRVAMessagePadded(rvam_ip_SeqTab, panel));
  gbSeq->SetCaption(GetRVAMessagePadded(rvam_in_PropGB, panel));
  lblSeqName->SetCaption(GetRVAMessage(rvam_in_CounterName, panel));
  lblSeqType->SetCaption(GetRVAMessage(rvam_in_NumType, panel));
  gbSeqNumbering->SetCaption(GetRVAMessagePadded(rvam_in_NumberingRG, panel));
  rbSeqContinue->SetCaption(GetRVAMessagePadded(rvam_in_Continue, panel));
  rbSeqReset->SetCaption(GetRVAMessagePadded(rvam_in_StartFrom, panel));
}

// The StyleNo test keeps out a descendant of the sequence class that is registered as another kind
// of item.
bool TRVSeqPages::Accepts(TCustomViroZereEdit*, TCustomRVItemInfo* Item) const {
  return Item->StyleNo == ItemKindSequence && dynamic_cast<TRVSeqItemInfo*>(Item) != nullptr;
}

void TRVSeqPages::SeqNameChange() {
  // A name chosen from the list brings its numbering type.
  const UnicodeString text = cmbSeqName->GetCaption();
  const int i = cmbSeqName->GetItemIndex();
  // The index can still point to an entry while the user types a different name, so the text must
  // match as well before the type is taken over.
  if (i >= 0 && cmbSeqName->ItemText(i) == text) cmbSeqType->SetItemIndex(static_cast<int>(cmbSeqName->ItemValue(i)));
  // Validates the trimmed text because GetItem stores the trimmed name; surrounding spaces do not
  // block OK.
  Form.btnOk->SetEnabled(IsValidSeqName(Trim(text)));
}

void TRVSeqPages::SetItem(TCustomViroZereEdit* rve, TCustomRVItemInfo* Item) {
  auto* item = static_cast<TRVSeqItemInfo*>(Item);
  cmbSeqName->Clear();
  for (const TRVSeqNameInfo& n : GetSeqNameList(rve)) cmbSeqName->AddItem(n.Name, n.NumberType);
  cmbSeqName->SetCaption(item->SeqName);
  // Drops bit 7 and keeps the list index: 0x83 & 0x7F gives 3, "i, ii, iii, ...".
  cmbSeqType->SetItemIndex(item->GetNumberType() & 0x7F);
  if (item->Reset) {
    // The value goes in before the radio button is checked, and the spin edit's own handler leads
    // to the same choice.
    seSeqStartFrom->SetValue(item->StartFrom);
    rbSeqReset->SetChecked(true);
  } else {
    rbSeqContinue->SetChecked(true);
  }
  // Called directly so that the OK button reflects the loaded name even if setting the caption
  // raised no change event.
  SeqNameChange();
}

void TRVSeqPages::GetItem(TCustomViroZereEdit* rve) {
  // By the item's number: reformatting a field whose name changed moves the caret off it.
  const int n = rve->GetCurItemNo();
  // String property 300 is the name, whereas integer property 300 below is the start value; the
  // two calls address different sets of properties.
  rve->SetItemExtraStrPropertyExEd(n, 300, Trim(cmbSeqName->GetCaption()), /*AutoReformat=*/true);
  // With no type chosen the index is -1, which is raised to 0, "1, 2, 3, ...".
  rve->SetItemExtraIntPropertyExEd(n, 302, std::max(cmbSeqType->GetItemIndex(), 0), /*AutoReformat=*/true);
  rve->SetItemExtraIntPropertyExEd(n, 301, rbSeqReset->GetChecked() ? 1 : 0, /*AutoReformat=*/true);
  // An empty box leaves the item's stored start value as it was.
  if (!seSeqStartFrom->GetText().empty())
    rve->SetItemExtraIntPropertyExEd(n, 300, static_cast<int>(seSeqStartFrom->AsInteger()), /*AutoReformat=*/true);
}

// ---- the page-number page -----------------------------------------------------------------------------

TRVPageNumberPages::TRVPageNumberPages(TfrmRVItemProp& AForm) : TRVItemPropPages(AForm) {
  tsPageNumber = AddSheet();
  gbPageNumber = new TDlgGroupBox(&Form);
  tsPageNumber->Place(gbPageNumber, 0, 0);
  tsPageNumber->SetRowStretch(1, 1);
  lblPageNumberType = new TDlgLabel(&Form);
  cmbPageNumberType = new TDlgComboBox(&Form);
  lblPageNumberType->SetFocusControl(cmbPageNumberType);
  // This list has "-1-, -2-, -3-" in second place, so its positions differ from SeqTypeTexts:
  // index 2 is lower-case letters here and capitals there.
  for (const char16_t* s : {u"1, 2, 3, ...", u"-1-, -2-, -3-, ...", u"a, b, c, ...", u"A, B, C, ...",
                            u"i, ii, iii, ...", u"I, II, III, ..."})
    cmbPageNumberType->AddItem(s);
  gbPageNumber->Place(lblPageNumberType, 0, 0);
  gbPageNumber->Place(cmbPageNumberType, 0, 1);
}

void TRVPageNumberPages::Localize() {
  TRVAControlPanel* panel = Form.GetControlPanel();
  tsPageNumber->SetCaption(GetRVAMessagePadded(rvam_ip_SeqTab, panel));
  gbPageNumber->SetCaption(GetRVAMessagePadded(rvam_in_PropGB, panel));
  lblPageNumberType->SetCaption(GetRVAMessage(rvam_in_NumType, panel));
}

bool TRVPageNumberPages::Accepts(TCustomViroZereEdit*, TCustomRVItemInfo* Item) const {
  return dynamic_cast<TCustomRVPageNumberItemInfo*>(Item) != nullptr;
}

void TRVPageNumberPages::SetItem(TCustomViroZereEdit*, TCustomRVItemInfo* Item) {
  auto* item = static_cast<TCustomRVPageNumberItemInfo*>(Item);
  // Types are one higher than list positions because the default type has no entry: type 3 selects
  // index 2, "a, b, c, ...", and the default selects nothing.
  cmbPageNumberType->SetItemIndex(item->NumberType != rvpntDefault ? item->NumberType - 1 : -1);
}

void TRVPageNumberPages::GetItem(TCustomViroZereEdit* rve) {
  const int i = cmbPageNumberType->GetItemIndex();
  // The reverse of SetItem: index 2 is stored as 3, and no selection is stored as rvpntDefault, so
  // an untouched default stays the default.
  rve->SetItemExtraIntPropertyExEd(rve->GetCurItemNo(), 600, i >= 0 ? i + 1 : rvpntDefault, /*AutoReformat=*/true);
}

// ---- registration ---------------------------------------------------------------------------------------

void RegisterItemPropDialogPages() {
  // Each maker constructs a new pages object for the form it is given, so two dialogs share no
  // controls or working values. Calling this function again replaces the same entries.
  RegisterItemPropPages(100, [](TfrmRVItemProp& f) { return std::make_unique<TRVPicturePages>(f); });
  RegisterItemPropPages(200, [](TfrmRVItemProp& f) { return std::make_unique<TRVLinePages>(f); });
  RegisterItemPropPages(400, [](TfrmRVItemProp& f) { return std::make_unique<TRVBoxPages>(f); });
  RegisterItemPropPages(500, [](TfrmRVItemProp& f) { return std::make_unique<TRVSeqPages>(f); });
  RegisterItemPropPages(600, [](TfrmRVItemProp& f) { return std::make_unique<TRVPageNumberPages>(f); });
}
