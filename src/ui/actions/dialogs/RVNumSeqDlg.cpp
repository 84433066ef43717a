/*
 * Asks for a numbering sequence, by name and number type, in a shared base dialog that two dialogs
 * extend: one adds a start number, the other a caption text and its position. The base constructor
 * makes only the common controls; each derived constructor adds its own and then calls Finish.
 * After Init has filled the name list, picking a known name sets its type, and each change of the
 * name decides whether OK is enabled. GetSeqProperties reads the result back.
 */
#include "ui/actions/dialogs/RVNumSeqDlg.h"

#include "platform/base/SysUtils.h"
#include "ui/texts/RVALocalize.h"

TAVRELO_CLASS_INFO(TfrmRVCustomNumSeq, TfrmRVBase)
TAVRELO_CLASS_INFO(TfrmRVNumSeq, TfrmRVCustomNumSeq)
TAVRELO_CLASS_INFO(TfrmRVItemCaption, TfrmRVCustomNumSeq)

TfrmRVCustomNumSeq::TfrmRVCustomNumSeq(TComponent* AOwner, TRVAControlPanel* AControlPanel, bool UseVCLThemeColors)
    : TfrmRVBase(AOwner, AControlPanel, UseVCLThemeColors) {
  gbSeq = new TDlgGroupBox(this);
  lblSeqName = new TDlgLabel(this);
  // The drop-down style lets the user type a new name as well as pick a listed one.
  cmbSeqName = new TDlgComboBox(this, dcbDropDown);
  lblSeqName->SetFocusControl(cmbSeqName);
  lblSeqType = new TDlgLabel(this);
  cmbSeqType = new TDlgComboBox(this);
  lblSeqType->SetFocusControl(cmbSeqType);
  // The position in this list is the number type itself: Init selects by it and GetSeqProperties
  // returns it, so the order must not change.
  for (const char16_t* s : {u"1, 2, 3, ...", u"a, b, c, ...", u"A, B, C, ...", u"i, ii, iii, ...", u"I, II, III, ..."})
    cmbSeqType->AddItem(s);
  cmbSeqType->SetItemIndex(0);
  gbSeq->Place(lblSeqName, 0, 0);
  gbSeq->Place(cmbSeqName, 1, 0);
  gbSeq->Place(lblSeqType, 2, 0);
  gbSeq->Place(cmbSeqType, 3, 0);
  Place(gbSeq, 0, 0);
  AddOkCancelButtons(btnOk, btnCancel);
  cmbSeqName->OnChange = [this](TObject*) { SeqNameChange(); };
}

// Kept out of the base constructor because the derived controls do not exist there, and a virtual
// call made there would not reach the derived Localize. Derived constructors call it after
// creating their controls.
void TfrmRVCustomNumSeq::Finish() {
  FormCreate();
  SeqNameChange();
}

// Runs on each change of the name box and is also called directly by Finish and Init, so that the
// OK button fits the name from the start.
void TfrmRVCustomNumSeq::SeqNameChange() {
  const UnicodeString text = cmbSeqName->GetCaption();
  const int i = cmbSeqName->GetItemIndex();
  // The text is compared too, in case the item index no longer matches what has been typed. If a
  // listed name has type 2, picking it selects "A, B, C, ..."; a new name leaves the chosen type
  // as it was.
  if (i >= 0 && cmbSeqName->ItemText(i) == text) cmbSeqType->SetItemIndex(static_cast<int>(cmbSeqName->ItemValue(i)));
  // Trimmed as in GetSeqProperties, so the name checked is the name returned. Spaces around a
  // valid name do not disable OK.
  btnOk->SetEnabled(IsValidSeqName(Trim(text)));
}

// The name box is emptied first, so a repeated call does not double the names. SeqType is set
// before SeqNameChange, which replaces it with the stored type if the name box has SeqName as its
// current item.
void TfrmRVCustomNumSeq::Init(const std::vector<TRVSeqNameInfo>& SeqPropList, const UnicodeString& SeqName,
                              int SeqType) {
  cmbSeqName->Clear();
  // Each item carries its number type as its value, which is where SeqNameChange finds it.
  for (const TRVSeqNameInfo& n : SeqPropList) cmbSeqName->AddItem(n.Name, n.NumberType);
  cmbSeqName->SetCaption(SeqName);
  cmbSeqType->SetItemIndex(SeqType);
  SeqNameChange();
}

void TfrmRVCustomNumSeq::GetSeqProperties(UnicodeString& SeqName, int& SeqType) const {
  SeqType = cmbSeqType->GetItemIndex();
  SeqName = Trim(cmbSeqName->GetCaption());
}

void TfrmRVCustomNumSeq::Localize() {
  TfrmRVBase::Localize();
  TRVAControlPanel* panel = GetControlPanel();
  btnOk->SetCaption(GetRVAMessage(rvam_btn_Insert, panel));
  btnCancel->SetCaption(GetRVAMessage(rvam_btn_Cancel, panel));
  SetFormCaption(GetRVAMessage(rvam_in_Title, panel));
  gbSeq->SetCaption(GetRVAMessagePadded(rvam_in_PropGB, panel));
  lblSeqName->SetCaption(GetRVAMessage(rvam_in_CounterName, panel));
  lblSeqType->SetCaption(GetRVAMessage(rvam_in_NumType, panel));
}

TfrmRVNumSeq::TfrmRVNumSeq(TComponent* AOwner, TRVAControlPanel* AControlPanel, bool UseVCLThemeColors)
    : TfrmRVCustomNumSeq(AOwner, AControlPanel, UseVCLThemeColors) {
  gbNumbering = new TDlgGroupBox(this);
  rbContinue = new TDlgRadioButton(this);
  rbContinue->SetChecked(true);
  rbReset = new TDlgRadioButton(this);
  seStartFrom = new TRVSpinEdit(this);
  seStartFrom->SetIntegerValue(true);
  seStartFrom->SetMinValue(-10000);
  seStartFrom->SetMaxValue(10000);
  seStartFrom->SetValue(1);
  gbNumbering->Place(rbContinue, 0, 0, 1, 2);
  gbNumbering->Place(rbReset, 1, 0);
  gbNumbering->Place(seStartFrom, 1, 1);
  Place(gbNumbering, 1, 0);
  // Clearing the number goes back to "continue", and entering one, such as 5, selects "start
  // from". It reacts to changes made in code too, which is why the constructor sets "continue"
  // again after Finish.
  seStartFrom->OnChange = [this](TObject*) {
    if (seStartFrom->GetText().empty())
      rbContinue->SetChecked(true);
    else
      rbReset->SetChecked(true);
  };
  Finish();
  // The layout's value is not a choice of the user.
  rbContinue->SetChecked(true);
}

// Hides the base Init of the same name, so the base version is called with its class name.
void TfrmRVNumSeq::Init(TRVStyle* RVStyle, const std::vector<TRVSeqNameInfo>& SeqPropList, const UnicodeString& SeqName,
                        int SeqType) {
  FRVStyle = RVStyle;
  TfrmRVCustomNumSeq::Init(SeqPropList, SeqName, SeqType);
}

// StartFrom is written whenever the box has text, even if Reset is false, and keeps the caller's
// value when the box is empty. Callers should therefore initialise it and look at Reset before
// using it.
void TfrmRVNumSeq::GetSeqProperties(UnicodeString& SeqName, int& SeqType, int& StartFrom, bool& Reset) const {
  TfrmRVCustomNumSeq::GetSeqProperties(SeqName, SeqType);
  Reset = rbReset->GetChecked();
  if (!seStartFrom->GetText().empty()) StartFrom = static_cast<int>(seStartFrom->AsInteger());
}

void TfrmRVNumSeq::Localize() {
  TfrmRVCustomNumSeq::Localize();
  TRVAControlPanel* panel = GetControlPanel();
  gbNumbering->SetCaption(GetRVAMessagePadded(rvam_in_NumberingRG, panel));
  rbContinue->SetCaption(GetRVAMessagePadded(rvam_in_Continue, panel));
  rbReset->SetCaption(GetRVAMessagePadded(rvam_in_StartFrom, panel));
}

TfrmRVItemCaption::TfrmRVItemCaption(TComponent* AOwner, TRVAControlPanel* AControlPanel, bool UseVCLThemeColors)
    : TfrmRVCustomNumSeq(AOwner, AControlPanel, UseVCLThemeColors) {
  lblCaption = new TDlgLabel(this);
  txtCaption = new TDlgEdit(this);
  lblCaption->SetFocusControl(txtCaption);
  cbExcludeLabel = new TDlgCheckBox(this);
  rgPosition = new TDlgGroupBox(this);
  rbAbove = new TDlgRadioButton(this);
  rbBelow = new TDlgRadioButton(this);
  rbBelow->SetChecked(true);
  rgPosition->Place(rbAbove, 0, 0);
  rgPosition->Place(rbBelow, 1, 0);
  Place(lblCaption, 1, 0);
  Place(txtCaption, 2, 0);
  Place(cbExcludeLabel, 3, 0);
  Place(rgPosition, 4, 0);
  SetActiveControl(txtCaption);
  // Comes after the caption controls are made, since Localize sets the text of all of them.
  Finish();
}

void TfrmRVItemCaption::Localize() {
  // The base version has to run first: it sets the form caption and the name label, and both are
  // replaced below with the wording for captions. In the opposite order the general texts would
  // win.
  TfrmRVCustomNumSeq::Localize();
  TRVAControlPanel* panel = GetControlPanel();
  SetFormCaption(GetRVAMessage(rvam_ic_Title, panel));
  lblSeqName->SetCaption(GetRVAMessage(rvam_in_Label, panel));
  lblCaption->SetCaption(GetRVAMessage(rvam_in_CaptionText, panel));
  cbExcludeLabel->SetCaption(GetRVAMessage(rvam_in_ExcludeLabel, panel));
  rgPosition->SetCaption(GetRVAMessagePadded(rvam_in_Position, panel));
  rbAbove->SetCaption(GetRVAMessage(rvam_in_Above, panel));
  rbBelow->SetCaption(GetRVAMessage(rvam_in_Below, panel));
}
