/*
 * Runs a three-page paragraph dialog: alignment, spacing and indents with a sample, then tab
 * stops, then outline level and pagination. The private sheet rvs converts between displayed and
 * stored lengths and holds the sample's styles. Handlers that affect the look end in UpdateSample,
 * which waits until DoShow has set FShown, and those that adjust a second control raise
 * IgnoreChanges so that the handlers do not answer each other. Tab stops are edited in the private
 * list FTabs, while deletions are also recorded in FTabsToDelete or FDeleteAllTabs unless
 * SimpleTabManagement is on.
 */
#include "ui/actions/dialogs/RVParaDlg.h"

#include <algorithm>
#include <cmath>

#include "engine/styles/RVStyle.h"
#include "engine/viewer/RVViroZere.h"
#include "platform/graphics/DeviceContext.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/DlgHost.h"
#include "platform/ui/DlgPages.h"
#include "ui/actions/RVAFuncs.h"

TAVRELO_CLASS_INFO(TfrmRVPara, TfrmRVBase)

UnicodeString TfrmRVPara::LeaderText(int Index) {
  // Index 0 means no leader. The other strings serve both as button captions and as a lookup:
  // lstTabsClick and btnSetClick read the character at position 4, so LeaderText(2) yields a
  // hyphen, and no string may be shorter than five characters.
  switch (Index) {
    case 1: return UnicodeString(10, u'.');
    case 2: return UnicodeString(10, u'-');
    case 3: return UnicodeString(6, u'_');
    case 4: return UnicodeString(6, u'=');
    case 5: return UnicodeString(10, u'\u00B7');
    default: return {};
  }
}

TfrmRVPara::TfrmRVPara(TComponent* AOwner, TRVAControlPanel* AControlPanel, bool UseVCLThemeColors)
    : TfrmRVBase(AOwner, AControlPanel, UseVCLThemeColors),
      rvs(std::make_unique<TRVStyle>(nullptr)),
      FTabs(std::make_unique<TRVTabInfos>()) {
  TRVAControlPanel* Panel = GetRVAControlPanel(AControlPanel);
  pc = new TDlgPageControl(this);
  Place(pc, 0, 0);
  ts1 = pc->AddPage({});
  ts2 = pc->AddPage({});
  ts3 = pc->AddPage({});

  // Indents and spacing.
  gbAlign = new TDlgGroupBox(this);
  rbLeft = new TDlgRadioButton(this);
  rbRight = new TDlgRadioButton(this);
  rbCenter = new TDlgRadioButton(this);
  rbJustify = new TDlgRadioButton(this);
  rbDistribute = new TDlgRadioButton(this);
  int col = 0;
  for (TDlgRadioButton* rb : {rbLeft, rbRight, rbCenter, rbJustify, rbDistribute}) {
    gbAlign->Place(rb, 0, col++);
    rb->OnClick = [this](TObject*) { rbAlignClick(); };
  }
  lblLastLine = new TDlgLabel(this);
  cmbLastLineAlign = new TDlgComboBox(this);
  // The entries are empty placeholders that fix the indexes; Localize fills in the texts. The line
  // spacing and outline lists are built the same way.
  for (int i = 0; i < 5; ++i) cmbLastLineAlign->AddItem({}, i);
  lblLastLine->SetFocusControl(cmbLastLineAlign);
  gbAlign->Place(lblLastLine, 1, 0, 1, 2);
  gbAlign->Place(cmbLastLineAlign, 1, 2, 1, 3);
  // The choice is kept in FLastLineAlignment too, because rbAlignClick empties the list for left,
  // right and centre and later restores it from that field. An empty selection leaves the field
  // unchanged.
  cmbLastLineAlign->OnChange = [this](TObject*) {
    if (cmbLastLineAlign->GetItemIndex() >= 0) {
      FLastLineAlignment = static_cast<TRVLastLineAlignment>(cmbLastLineAlign->GetItemIndex());
      FLastLineAlignmentDefined = true;
    }
    UpdateSample();
  };
  ts1->Place(gbAlign, 0, 0, 1, 2);

  gbSpacing = new TDlgGroupBox(this);
  lblBefore = new TDlgLabel(this);
  seSpaceBefore = new TRVSpinEdit(this);
  lblAfter = new TDlgLabel(this);
  seSpaceAfter = new TRVSpinEdit(this);
  lblLineSpacing = new TDlgLabel(this);
  cmbLineSpacing = new TDlgComboBox(this);
  for (int i = 0; i < 6; ++i) cmbLineSpacing->AddItem({}, i);
  lblBy = new TDlgLabel(this);
  seLineSpacingValue = new TRVSpinEdit(this);
  // The edit starts as a multiplier of the line height, from 0.5 in steps of a half;
  // cmbLineSpacingClick turns it into a length for the at-least and exact choices.
  UpdateSpinEditEx(seLineSpacingValue, 0.5L, 100, 1);
  seLineSpacingValue->SetIncrement(0.5L);
  gbSpacing->Place(lblBefore, 0, 0);
  gbSpacing->Place(seSpaceBefore, 0, 1);
  gbSpacing->Place(lblLineSpacing, 0, 2);
  gbSpacing->Place(cmbLineSpacing, 0, 3);
  gbSpacing->Place(lblAfter, 1, 0);
  gbSpacing->Place(seSpaceAfter, 1, 1);
  gbSpacing->Place(lblBy, 1, 2);
  gbSpacing->Place(seLineSpacingValue, 1, 3);
  lblBefore->SetFocusControl(seSpaceBefore);
  lblAfter->SetFocusControl(seSpaceAfter);
  lblLineSpacing->SetFocusControl(cmbLineSpacing);
  lblBy->SetFocusControl(seLineSpacingValue);
  cmbLineSpacing->OnChange = [this](TObject*) { cmbLineSpacingClick(); };
  seLineSpacingValue->OnChange = [this](TObject*) {
    // Typing a number while one of the fixed choices (indexes 0 to 2) is selected moves the list
    // to multiple, index 5. IgnoreChanges is needed there, as cmbLineSpacingClick would replace
    // the typed number with 3.
    if (!FShown) return;
    if (!seLineSpacingValue->GetIndeterminate() && cmbLineSpacing->GetItemIndex() >= 0 &&
        cmbLineSpacing->GetItemIndex() <= 2) {
      IgnoreChanges = true;
      cmbLineSpacing->SetItemIndex(5);
      IgnoreChanges = false;
    }
    UpdateSample();
  };
  ts1->Place(gbSpacing, 1, 0, 1, 2);

  gbIndents = new TDlgGroupBox(this);
  lblLeft = new TDlgLabel(this);
  seLeftIndent = new TRVSpinEdit(this);
  lblRight = new TDlgLabel(this);
  seRightIndent = new TRVSpinEdit(this);
  lblFirstLine = new TDlgLabel(this);
  seFirstLineIndent = new TRVSpinEdit(this);
  rbPositive = new TDlgRadioButton(this);
  rbNegative = new TDlgRadioButton(this);
  gbIndents->Place(lblLeft, 0, 0);
  gbIndents->Place(seLeftIndent, 0, 1);
  gbIndents->Place(lblFirstLine, 0, 2);
  gbIndents->Place(seFirstLineIndent, 0, 3);
  gbIndents->Place(lblRight, 1, 0);
  gbIndents->Place(seRightIndent, 1, 1);
  gbIndents->Place(rbPositive, 1, 3);
  gbIndents->Place(rbNegative, 2, 3);
  lblLeft->SetFocusControl(seLeftIndent);
  lblRight->SetFocusControl(seRightIndent);
  lblFirstLine->SetFocusControl(seFirstLineIndent);
  seFirstLineIndent->OnChange = [this](TObject*) { seFirstLineIndentChange(); };
  seLeftIndent->OnChange = [this](TObject*) { seLeftIndentChange(); };
  // Both buttons share one handler, which reads the direction from rbNegative.
  rbPositive->OnClick = rbNegative->OnClick = [this](TObject*) { rbFLClick(); };
  for (TRVSpinEdit* se : {seRightIndent, seSpaceBefore, seSpaceAfter})
    se->OnChange = [this](TObject*) { UpdateSample(); };
  ts1->Place(gbIndents, 2, 0, 1, 2);

  gbSample = new TDlgGroupBox(this);
  // The view has no owner and is deleted in the destructor.
  rv = new TViroZere(nullptr);
  rv->SetStyle(rvs.get());
  rv->SetVScrollVisible(/*Value=*/false);
  rv->SetHScrollVisible(/*Value=*/false);
  rvHost = new TDlgWinControlHost(this, rv);
  rvHost->SetPreferredSize(320, 120);
  gbSample->Place(rvHost, 0, 0);
  ts1->Place(gbSample, 3, 0, 1, 2);
  ts1->SetRowStretch(3, 1);
  {
    // Text style 0 and paragraph style 0 for the paragraphs around, 1 and 1 for the middle one.
    TFontInfos* fonts = rvs->TextStyles();
    while (fonts->Count() < 2) fonts->Add();
    fonts->Items(0)->StyleName = u"Peripheral Text";
    fonts->Items(0)->Color = clGray;
    fonts->Items(1)->StyleName = u"Main Text";
    fonts->Items(1)->Color = clInfoText;
    TParaInfos* paras = rvs->ParaStyles();
    while (paras->Count() < 2) paras->Add();
    paras->Items(0)->StyleName = u"Peripheral";
    paras->Items(1)->StyleName = u"Main";
    paras->Items(1)->Background()->Color = clInfoBk;
  }

  // Tabs.
  lstTabs = new TDlgOwnerDrawListBox(this);
  lstTabs->OnDrawItem = [this](TObject*, TCanvas& C, int Index, const TRect& R, bool Selected, bool) {
    const TDlgPaletteColors pal = GetPaletteColors();
    C.Brush().SetColor(Selected ? pal.Highlight : pal.Window);
    // The row is painted before the index is checked, so a row without a tab stop still gets its
    // background.
    C.FillRect(R);
    if (Index < 0 || Index >= FTabs->Count()) return;
    TRVTabInfo* t = FTabs->Items(Index);
    C.Font().SetColor(Selected ? pal.HighlightText : pal.WindowText);
    SetBkMode(C.GetHandle(), TRANSPARENT);
    // Indexed by the stop's alignment: left, right, centre, the same order as the rbTabAlign
    // buttons.
    static const char16_t* Marks[] = {u"\u2514", u"\u2518", u"\u2534"};
    // Centres the text vertically: a row 20 pixels high and text of 14 give an offset of 3.
    const int y = R.Top + (R.Height() - C.TextHeight(u"Wg")) / 2;
    C.TextOut(R.Left + 2, y, Marks[t->Align]);
    C.TextOut(R.Left + 22, y, TabPosText(t->GetPosition()));
  };
  lstTabs->OnChange = [this](TObject*) { lstTabsClick(); };
  lblTabPos = new TDlgLabel(this);
  seTabPos = new TRVSpinEdit(this);
  seTabPos->SetIndeterminate(true);
  lblTabPos->SetFocusControl(seTabPos);
  lblTabPosMU = new TDlgLabel(this);
  seTabPos->OnChange = [this](TObject*) { seTabPosChange(); };
  rgTabAlign = new TDlgGroupBox(this);
  for (int i = 0; i < 3; ++i) {
    rbTabAlign[i] = new TDlgRadioButton(this);
    rgTabAlign->Place(rbTabAlign[i], 0, i);
  }
  rgLeader = new TDlgGroupBox(this);
  for (int i = 0; i < 6; ++i) {
    // A button's place in rbLeader is its index for LeaderText. Button 0 has no text of its own
    // and gets its caption in Localize.
    rbLeader[i] = new TDlgRadioButton(this, LeaderText(i));
    rgLeader->Place(rbLeader[i], i / 2, i % 2);
  }
  btnSet = new TDlgButton(this);
  btnDelete = new TDlgButton(this);
  btnDeleteAll = new TDlgButton(this);
  // Set and Delete work on the position in the edit, which is still mixed here; seTabPosChange
  // enables them once it holds a number.
  btnSet->SetEnabled(false);
  btnDelete->SetEnabled(false);
  btnDeleteAll->SetEnabled(false);
  btnSet->OnClick = [this](TObject*) { btnSetClick(); };
  btnDelete->OnClick = [this](TObject*) { btnDeleteClick(); };
  btnDeleteAll->OnClick = [this](TObject*) { btnDeleteAllClick(); };
  lblDelTabs = new TDlgLabel(this);
  lblDelTabList = new TDlgLabel(this);
  ts2->Place(lblTabPos, 0, 0, 1, 2);
  ts2->Place(seTabPos, 1, 0);
  ts2->Place(lblTabPosMU, 1, 1);
  ts2->Place(lstTabs, 2, 0, 4, 2);
  ts2->Place(rgTabAlign, 0, 2, 2, 3);
  ts2->Place(rgLeader, 2, 2, 1, 3);
  ts2->Place(btnSet, 3, 2);
  ts2->Place(btnDelete, 3, 3);
  ts2->Place(btnDeleteAll, 3, 4);
  ts2->Place(lblDelTabs, 4, 2, 1, 3);
  ts2->Place(lblDelTabList, 5, 2, 1, 3);

  // Text flow.
  lblOutlineLevel = new TDlgLabel(this);
  cmbOutline = new TDlgComboBox(this);
  for (int i = 0; i < 10; ++i) cmbOutline->AddItem({}, i);
  lblOutlineLevel->SetFocusControl(cmbOutline);
  gbPagination = new TDlgGroupBox(this);
  cbKeepLinesTogether = new TDlgCheckBox(this);
  cbKeepWithNext = new TDlgCheckBox(this);
  cbWidowOrphan = new TDlgCheckBox(this);
  int row = 0;
  for (TDlgCheckBox* cb : {cbKeepLinesTogether, cbKeepWithNext, cbWidowOrphan}) {
    // The grayed state stands for a mixed value, so it has to be allowed before it is set.
    cb->SetAllowGrayed(true);
    cb->SetState(dcsGrayed);
    gbPagination->Place(cb, row++, 0);
  }
  ts3->Place(lblOutlineLevel, 0, 0);
  ts3->Place(cmbOutline, 0, 1);
  ts3->Place(gbPagination, 1, 0, 1, 2);
  ts3->SetRowStretch(2, 1);

  AddOkCancelButtons(btnOk, btnCancel);

  for (TRVSpinEdit* se :
       {seSpaceBefore, seSpaceAfter, seLineSpacingValue, seLeftIndent, seRightIndent, seFirstLineIndent})
    se->SetIndeterminate(true);
  UpdateLengthSpinEdit(seLeftIndent, /*FineUnits=*/false, /*OnlyPositive=*/true);
  UpdateLengthSpinEdit(seRightIndent, /*FineUnits=*/false, /*OnlyPositive=*/true);
  // The first line indent is entered without a sign; rbPositive and rbNegative carry the
  // direction, and UpdateSample negates the length for a hanging indent.
  UpdateLengthSpinEdit(seFirstLineIndent, /*FineUnits=*/false, /*OnlyPositive=*/true);
  UpdateLengthSpinEdit(seTabPos, /*FineUnits=*/false, /*OnlyPositive=*/true);
  // Spacing uses the finer units, and the indents and tab positions the panel's display units.
  // UpdateSample must convert with the same units, or the sample would show other lengths than the
  // edits.
  UpdateLengthSpinEdit(seSpaceBefore, /*FineUnits=*/true, /*OnlyPositive=*/true);
  UpdateLengthSpinEdit(seSpaceAfter, /*FineUnits=*/true, /*OnlyPositive=*/true);
  // Only the page is hidden; its controls exist in this mode too, so Localize and the tab methods
  // need no special case.
  if (Panel->UserInterface == rvauiHTML) HideTabsPage();
  SetActiveControl(rbLeft);
  FormCreate();
  FillTabList(-1);

  // The sample's text in the panel's language, in a small face of the dialog's font.
  const UnicodeString Preview = GetRVAMessage(rvam_par_Preview, GetControlPanel());
  const UnicodeString Face =
      GetCurrentPPI() < 144 && IsFontInstalled(u"Small Fonts") ? UnicodeString(u"Small Fonts") : GetFontName();
  for (int i = 0; i < 2; ++i) {
    TFontInfo* f = rvs->TextStyles()->Items(i);
    f->FontName = Face;
    f->Style = {};
    f->SetSize(6);  // half of the usual size: the sample is at half scale
    f->Charset = GetRVALanguageCharset(GetControlPanel());
  }
  // The view follows the dialog's visual-style switches, as the dialog's own controls do.
  rv->SetUseVCLThemes(GetUseVCLThemeColors());
  rv->SetUseXPThemes(GetControlPanel()->UseXPThemes);
  // The middle paragraph alone uses style 1, the style that UpdateSample changes; its grey
  // neighbours in style 0 stay put and make indents and spacing visible by contrast.
  rv->AddNL(Preview, 0, 0);
  rv->AddNL(Preview, 1, 1);
  rv->AddNL(Preview, 0, 0);
  rv->Format();
}

TfrmRVPara::~TfrmRVPara() {
  // The view goes before its style sheet.
  delete rv;
  rv = nullptr;
}

// Writes the state of the controls into paragraph style 1 and formats the view again. It returns
// at once before the dialog is shown and after the view is gone.
void TfrmRVPara::UpdateSample() {
  if (!FShown || !rv) return;
  TParaInfo* Main = rvs->ParaStyles()->Items(1);
  TRVAControlPanel* P = GetControlPanel();
  const TRVUnits Display = P->UnitsDisplay, Small = GetSmallLengthUnits(P);
  // A length at half scale; a mixed value shows as none.
  auto Half = [this](const TRVSpinEdit* se, TRVUnits Units) -> TRVStyleLength {
    // The edit's value is converted to the sheet's units first and halved after that: a length of
    // 24 units is drawn as 12.
    return se->GetIndeterminate() ? 0 : rvs->RVUnitsToUnits(se->GetValue(), Units) / 2;
  };
  TRVAlignment a = rvaLeft;
  // The answer is ignored on purpose here: with no button checked GetAlignment gives left, which
  // suits the sample.
  GetAlignment(a);
  Main->Alignment = a;
  Main->LastLineAlignment = FLastLineAlignment;
  Main->SetSpaceBefore(Half(seSpaceBefore, Small));
  Main->SetSpaceAfter(Half(seSpaceAfter, Small));
  // The coloured background covers the spacing.
  Main->Background()->BorderOffsets()->Top = Main->GetSpaceBefore();
  Main->Background()->BorderOffsets()->Bottom = Main->GetSpaceAfter();
  Main->LeftIndent = Half(seLeftIndent, Display);
  Main->RightIndent = Half(seRightIndent, Display);
  Main->FirstIndent = Half(seFirstLineIndent, Display);
  // A left indent of 20 with a hanging indent of 10 gives a first indent of -10, so the first line
  // starts at 10 and the others at 20.
  if (rbNegative->GetChecked()) Main->FirstIndent = -Main->FirstIndent;
  switch (cmbLineSpacing->GetItemIndex()) {
    case 0:
    case 1:
    case 2:
      Main->LineSpacingType = rvlsPercent;
      // The index gives the percentage directly: 0 is 100, 1 is 150 and 2 is 200.
      Main->LineSpacing = 100 + 50 * cmbLineSpacing->GetItemIndex();
      break;
    case 3:
    case 4:
      // Without a number the sample falls back to single spacing, 100 percent, rather than to a
      // line height of zero.
      if (seLineSpacingValue->GetIndeterminate()) {
        Main->LineSpacingType = rvlsPercent;
        Main->LineSpacing = 100;
      } else {
        Main->LineSpacingType = cmbLineSpacing->GetItemIndex() == 3 ? rvlsLineHeightAtLeast : rvlsLineHeightExact;
        Main->LineSpacing = rvs->RVUnitsToUnits(seLineSpacingValue->GetValue(), Small);
      }
      break;
    case 5:
      Main->LineSpacingType = rvlsPercent;
      // The multiplier becomes a rounded percentage, so 1.5 gives 150. Less than 50 is raised to
      // 50, and a mixed value counts as 100.
      Main->LineSpacing =
          seLineSpacingValue->GetIndeterminate()
              ? 100
              : std::max<TRVLineSpacingValue>(
                    50, static_cast<TRVLineSpacingValue>(std::nearbyint(seLineSpacingValue->GetValue() * 100)));
      break;
    default: break;  // no choice: left as it is
  }
  rv->Format();
}

void TfrmRVPara::Localize() {
  TfrmRVBase::Localize();
  TRVAControlPanel* P = GetControlPanel();
  auto M = [P](TRVAMessageID id) { return GetRVAMessage(id, P); };
  auto Padded = [P](TRVAMessageID id) { return GetRVAMessagePadded(id, P); };
  SetFormCaption(M(rvam_par_Title));
  btnOk->SetCaption(M(rvam_btn_OK));
  btnCancel->SetCaption(M(rvam_btn_Cancel));
  gbAlign->SetCaption(Padded(rvam_par_Alignment));
  pc->SetPageCaption(ts1, Padded(rvam_par_MainTab));
  pc->SetPageCaption(ts2, Padded(rvam_par_TabsTab));
  pc->SetPageCaption(ts3, Padded(rvam_par_MiscTab));
  rgLeader->SetCaption(Padded(rvam_par_Leader));
  gbPagination->SetCaption(Padded(rvam_par_Pagination));
  rvHost->SetAccessibleName(M(rvam_par_Sample));
  rgTabAlign->SetCaption(Padded(rvam_par_TabAlign));
  gbSpacing->SetCaption(GetRVAMessageWithUnits(rvam_par_Spacing, GetSmallLengthUnits(P), P));
  gbIndents->SetCaption(GetRVAMessageWithUnits(rvam_par_Indents, P->UnitsDisplay, P));
  rbLeft->SetCaption(M(rvam_par_AlLeft));
  rbRight->SetCaption(M(rvam_par_AlRight));
  rbCenter->SetCaption(M(rvam_par_AlCenter));
  rbJustify->SetCaption(M(rvam_par_AlJustify));
  rbDistribute->SetCaption(M(rvam_par_AlDistribute));
  lblLastLine->SetCaption(M(rvam_par_LastLineAlign));
  lblOutlineLevel->SetCaption(M(rvam_par_OutlineLevel));
  lblBefore->SetCaption(M(rvam_par_Before));
  lblAfter->SetCaption(M(rvam_par_After));
  lblLineSpacing->SetCaption(M(rvam_par_LineSpacing));
  lblBy->SetCaption(M(rvam_par_By));
  lblLeft->SetCaption(M(rvam_par_Left));
  lblRight->SetCaption(M(rvam_par_Right));
  lblFirstLine->SetCaption(M(rvam_par_FirstLine));
  rbNegative->SetCaption(M(rvam_par_Hanging));
  rbPositive->SetCaption(M(rvam_par_Indented));
  lblTabPos->SetCaption(M(rvam_par_TabStopPos));
  lblTabPosMU->SetCaption(GetRVAUnitsName(P->UnitsDisplay, /*Short=*/true, P));
  lblDelTabs->SetCaption(M(rvam_par_TabsToBeDeleted));
  btnDelete->SetCaption(M(rvam_par_Delete));
  btnDeleteAll->SetCaption(M(rvam_par_DeleteAll));
  btnSet->SetCaption(M(rvam_par_btnSet));
  cbKeepLinesTogether->SetCaption(M(rvam_par_KeepLinesTogether));
  cbWidowOrphan->SetCaption(M(rvam_par_WidowOrphan));
  cbKeepWithNext->SetCaption(M(rvam_par_KeepWithNext));
  const TRVAMessageID LL[] = {rvam_par_LLAuto, rvam_par_LLLeft, rvam_par_LLRight, rvam_par_LLCenter,
                              rvam_par_LLJustify};
  // Clearing a list loses its selection, so the index is saved first and put back after the new
  // texts are in. A mixed value, -1, survives in the same way.
  const int llIndex = cmbLastLineAlign->GetItemIndex();
  cmbLastLineAlign->Clear();
  for (int i = 0; i < 5; ++i) cmbLastLineAlign->AddItem(M(LL[i]), i);
  cmbLastLineAlign->SetItemIndex(llIndex);
  // The order must match the cases in UpdateSample and the index tests in cmbLineSpacingClick.
  const TRVAMessageID LS[] = {rvam_par_LS_100,  rvam_par_150,     rvam_par_200,
                              rvam_par_AtLeast, rvam_par_Exactly, rvam_par_Multiple};
  const int lsIndex = cmbLineSpacing->GetItemIndex();
  // Refilling must not count as a choice by the user: cmbLineSpacingClick would make the spacing
  // value mixed or replace it with a default.
  IgnoreChanges = true;
  cmbLineSpacing->Clear();
  for (int i = 0; i < 6; ++i) cmbLineSpacing->AddItem(M(LS[i]), i);
  cmbLineSpacing->SetItemIndex(lsIndex);
  const int olIndex = cmbOutline->GetItemIndex();
  cmbOutline->Clear();
  cmbOutline->AddItem(M(rvam_par_OL_BodyText), 0);
  // The index is the outline level itself, 1 to 9, with 0 for body text.
  for (int i = 1; i <= 9; ++i) cmbOutline->AddItem(RVAFormat(M(rvam_par_OL_Level), {i}), i);
  cmbOutline->SetItemIndex(olIndex);
  IgnoreChanges = false;
  rbTabAlign[0]->SetCaption(M(rvam_par_TabAlignLeft));
  rbTabAlign[1]->SetCaption(M(rvam_par_TabAlignRight));
  rbTabAlign[2]->SetCaption(M(rvam_par_TabAlignCenter));
  rbLeader[0]->SetCaption(M(rvam_par_LeaderNone));
  // The label's text depends on the language when it says that no stops or all stops are to be
  // deleted, so it is built again here.
  UpdateTabsToDeleteLabel();
}

void TfrmRVPara::DoShow() {
  TfrmRVBase::DoShow();
  // Before this flag is set, the indent and line spacing handlers return at once, so values loaded
  // into the edits are not adjusted against each other.
  FShown = true;
  UpdateSample();
}

// ---- alignment ----------------------------------------------------------------------------------------

bool TfrmRVPara::GetAlignment(TRVAlignment& Alignment) const {
  // The buttons are listed in the order of the TRVAlignment values, since the index is cast to
  // that type. When none is checked the alignment is mixed: the caller gets left and the answer
  // false.
  const TDlgRadioButton* b[] = {rbLeft, rbRight, rbCenter, rbJustify, rbDistribute};
  for (int i = 0; i < 5; ++i)
    if (b[i]->GetChecked()) {
      Alignment = static_cast<TRVAlignment>(i);
      return true;
    }
  Alignment = rvaLeft;
  return false;
}

void TfrmRVPara::SetAlignment(TRVAlignment Alignment) {
  TDlgRadioButton* b[] = {rbLeft, rbRight, rbCenter, rbJustify, rbDistribute};
  // The value is used as an index without a check, so it must be one of the five alignments listed
  // above.
  b[Alignment]->SetChecked(true);
  // Called directly so that the last-line list is brought into line with the new alignment.
  rbAlignClick();
}

void TfrmRVPara::SetLastLineAlignment(TRVLastLineAlignment Alignment, bool Defined) {
  FLastLineAlignment = Alignment;
  // With Defined false the value is stored but the list shows no choice, which is how a mixed last
  // line appears.
  FLastLineAlignmentDefined = Defined;
  rbAlignClick();
}

bool TfrmRVPara::GetLastLineAlignment(TRVLastLineAlignment& Alignment) const {
  // The stored value is handed out in any case; the answer says whether the list shows a choice.
  // It is false for left, right and centre, where rbAlignClick empties the list.
  Alignment = FLastLineAlignment;
  return cmbLastLineAlign->GetItemIndex() >= 0;
}

void TfrmRVPara::rbAlignClick() {
  // The last line has its own alignment only in justified or distributed text. With no button
  // checked the list stays enabled too, as the alignment is then mixed.
  const bool Enabled = !(rbLeft->GetChecked() || rbRight->GetChecked() || rbCenter->GetChecked());
  cmbLastLineAlign->SetEnabled(Enabled);
  // The flag is put back after the selection is set, because the list's change handler can write
  // it. A last line chosen for justified text thus disappears on switching to left and returns on
  // switching back.
  const bool Was = FLastLineAlignmentDefined;
  cmbLastLineAlign->SetItemIndex(Enabled && FLastLineAlignmentDefined ? FLastLineAlignment : -1);
  FLastLineAlignmentDefined = Was;
  UpdateSample();
}

// ---- indents -------------------------------------------------------------------------------------------

void TfrmRVPara::seFirstLineIndentChange() {
  if (!FShown || IgnoreChanges) return;
  IgnoreChanges = true;
  // A zero or mixed indent has no direction, so both buttons are cleared.
  if (seFirstLineIndent->GetIndeterminate() || seFirstLineIndent->GetValue() == 0) {
    rbNegative->SetChecked(false);
    rbPositive->SetChecked(false);
  } else if (rbNegative->GetChecked() || rbPositive->GetChecked()) {
    // A hanging indent may not exceed the left indent, or the first line would begin before the
    // margin. The edit being changed wins: with left 10, entering 15 here raises left to 15.
    if (rbNegative->GetChecked() && !seLeftIndent->GetIndeterminate() &&
        seLeftIndent->GetValue() < seFirstLineIndent->GetValue())
      seLeftIndent->SetValue(seFirstLineIndent->GetValue());
  } else {
    // The indent has just become non-zero with no direction chosen, so the one last picked, kept
    // in FHanging, is used again.
    rbPositive->SetChecked(!FHanging);
    rbNegative->SetChecked(FHanging);
  }
  IgnoreChanges = false;
  UpdateSample();
}

void TfrmRVPara::seLeftIndentChange() {
  if (!FShown || IgnoreChanges) return;
  IgnoreChanges = true;
  // The counterpart of the rule in seFirstLineIndentChange, with the left indent winning: lowering
  // left to 5 under a hanging indent of 15 brings the hanging indent down to 5.
  if (rbNegative->GetChecked() && !seFirstLineIndent->GetIndeterminate() && seFirstLineIndent->GetValue() > 0 &&
      !seLeftIndent->GetIndeterminate() && seLeftIndent->GetValue() < seFirstLineIndent->GetValue())
    seFirstLineIndent->SetValue(seLeftIndent->GetValue());
  IgnoreChanges = false;
  UpdateSample();
}

void TfrmRVPara::rbFLClick() {
  if (!FShown) return;
  IgnoreChanges = true;
  // Switching to hanging can break the same rule without either number changing, so the left
  // indent is raised here as well.
  if (rbNegative->GetChecked() && !seLeftIndent->GetIndeterminate() && !seFirstLineIndent->GetIndeterminate() &&
      seLeftIndent->GetValue() < seFirstLineIndent->GetValue())
    seLeftIndent->SetValue(seFirstLineIndent->GetValue());
  IgnoreChanges = false;
  // Remembered before the next line, since setting the edit to zero can lead
  // seFirstLineIndentChange to clear both buttons.
  FHanging = rbNegative->GetChecked();
  if (seFirstLineIndent->GetIndeterminate()) seFirstLineIndent->SetValue(0);
  UpdateSample();
}

// ---- line spacing ------------------------------------------------------------------------------------------

void TfrmRVPara::cmbLineSpacingClick() {
  if (!FShown || IgnoreChanges) return;
  const int i = cmbLineSpacing->GetItemIndex();
  IgnoreChanges = true;
  // The old number is dropped first because its meaning may change from a multiplier to a length
  // or back. For the fixed choices, 0 to 2, it stays mixed.
  seLineSpacingValue->SetIndeterminate(true);
  if (i == 3 || i == 4) {
    UpdateLengthSpinEdit(seLineSpacingValue, /*FineUnits=*/true, /*OnlyPositive=*/true);
    // The starting line height is 12 points, which equals 16 pixels at 96 pixels per inch.
    seLineSpacingValue->SetValue(GetSmallLengthUnits(GetControlPanel()) == rvuPixels ? 16 : 12);
  } else {
    UpdateSpinEditEx(seLineSpacingValue, 0.5L, 100, 1);
    seLineSpacingValue->SetIncrement(0.5L);
    // Multiple starts at three lines, as the smaller common values have entries of their own.
    if (i == 5) seLineSpacingValue->SetValue(3);
  }
  IgnoreChanges = false;
  UpdateSample();
}

// ---- tab stops -----------------------------------------------------------------------------------------------

void TfrmRVPara::HideTabsPage() { pc->SetPageVisible(ts2, /*Visible=*/false); }

// Needs a number in the edit; the callers check first that it is not mixed.
TRVStyleLength TfrmRVPara::TabPosInSheetUnits() const {
  return rvs->RVUnitsToUnits(seTabPos->GetValue(), GetControlPanel()->UnitsDisplay);
}

// Formats through the position edit, so the list and the deletion label write numbers as the edit
// itself does.
UnicodeString TfrmRVPara::TabPosText(TRVStyleLength Pos) const {
  return seTabPos->GetValueStringNoCheck(rvs->GetAsRVUnits(Pos, GetControlPanel()->UnitsDisplay));
}

// Answers -1 when no button is checked, which callers treat as no choice.
int TfrmRVPara::GetRadioIndex(TDlgRadioButton* const* Buttons, int Count) const {
  for (int i = 0; i < Count; ++i)
    if (Buttons[i]->GetChecked()) return i;
  return -1;
}

void TfrmRVPara::SetTabs(const TRVTabInfos* Value) {
  // The stops are copied into the dialog's own list, so editing does not touch the caller's. The
  // cast is there because Assign takes a pointer to a non-const object.
  FTabs->Assign(const_cast<TRVTabInfos*>(Value));
  FillTabList(-1);
  lstTabsClick();
}

// Rebuilds the list from FTabs and picks the selection: Index if it is valid, otherwise the first
// stop when the edit is mixed, otherwise the stop at the edit's position, if there is one. It does
// not load the selected stop; callers use lstTabsClick for that.
void TfrmRVPara::FillTabList(int Index) {
  lstTabs->BeginUpdate();
  lstTabs->Clear();
  for (int i = 0; i < FTabs->Count(); ++i) lstTabs->AddItem(TabPosText(FTabs->Items(i)->GetPosition()), i);
  lstTabs->EndUpdate();
  // An empty list does not disable the button by itself: deleting all can still be requested until
  // FDeleteAllTabs is set.
  btnDeleteAll->SetEnabled(!(FTabs->Count() == 0 && FDeleteAllTabs));
  if (Index >= 0 && Index < FTabs->Count()) {
    lstTabs->SetItemIndex(Index);
  } else if (seTabPos->GetIndeterminate()) {
    lstTabs->SetItemIndex(FTabs->Count() > 0 ? 0 : -1);
  } else {
    lstTabs->SetItemIndex(FTabs->Find(TabPosInSheetUnits()));
  }
}

void TfrmRVPara::lstTabsClick() {
  const int i = lstTabs->GetItemIndex();
  // With nothing selected the edit and buttons keep their state, so the position of a stop just
  // deleted stays in the edit.
  if (i < 0 || i >= FTabs->Count()) return;
  TRVTabInfo* t = FTabs->Items(i);
  // Setting the position can run seTabPosChange, which would reset the leader to none; the flag
  // marks the change as coming from the list.
  DoNotResetLeader = true;
  seTabPos->SetValue(rvs->GetAsRVUnits(t->GetPosition(), GetControlPanel()->UnitsDisplay));
  DoNotResetLeader = false;
  rbTabAlign[t->Align]->SetChecked(true);
  int Leader = -1;
  if (t->Leader.empty()) {
    Leader = 0;
  } else {
    // Looks for the button whose leader character equals the first one of the stop's leader. If
    // none does, Leader stays -1 and the loop below unchecks all six buttons.
    for (int k = 1; k < 6; ++k)
      if (LeaderText(k)[4] == t->Leader[0]) {
        Leader = k;
        break;
      }
  }
  for (int k = 0; k < 6; ++k) rbLeader[k]->SetChecked(k == Leader);
  btnSet->SetEnabled(true);
  btnDelete->SetEnabled(true);
}

void TfrmRVPara::seTabPosChange() {
  const bool Has = !seTabPos->GetIndeterminate();
  btnSet->SetEnabled(Has);
  btnDelete->SetEnabled(Has);
  // A typed position needs an alignment, so left is supplied when none is checked; an existing
  // choice is kept.
  if (GetRadioIndex(rbTabAlign, 3) < 0) rbTabAlign[0]->SetChecked(true);
  // A position typed by the user starts without a leader, unlike one taken from the list.
  if (!DoNotResetLeader) rbLeader[0]->SetChecked(true);
}

void TfrmRVPara::btnSetClick() {
  if (seTabPos->GetIndeterminate()) {
    MessageBeep(0);
    return;
  }
  TabsModified = true;
  const TRVStyleLength Pos = TabPosInSheetUnits();
  // A stop already at this position is changed in place, so setting the same position twice does
  // not make a duplicate.
  const int j = FTabs->Find(Pos);
  TRVTabInfo* t = j >= 0 ? FTabs->Items(j) : FTabs->Add();
  if (const int a = GetRadioIndex(rbTabAlign, 3); a >= 0) t->Align = static_cast<TRVTabAlign>(a);
  const int l = GetRadioIndex(rbLeader, 6);
  // Only one character is stored, not the whole caption: button 1 gives a single dot. Button 0 or
  // no choice gives an empty leader.
  t->Leader = l >= 1 ? LeaderText(l).substr(4, 1) : UnicodeString();
  t->SetPosition(Pos);
  // The stop is looked up again by its position, as its index may have changed when the position
  // was set.
  FillTabList(FTabs->Find(Pos));
  lstTabsClick();
}

void TfrmRVPara::btnDeleteClick() {
  if (seTabPos->GetIndeterminate()) {
    MessageBeep(0);
    return;
  }
  TabsModified = true;
  const TRVStyleLength Pos = TabPosInSheetUnits();
  // The position is recorded even if FTabs has no stop there. It is skipped when it is already
  // noted, when deleting everything covers it, or in simple management, which keeps no record.
  if (!FDeleteAllTabs && !SimpleTabManagement && FTabsToDelete.IndexOf(Pos) < 0) {
    FTabsToDelete.Add(Pos);
    FTabsToDelete.Sort();
    UpdateTabsToDeleteLabel();
  }
  int Line = lstTabs->GetItemIndex();
  if (const int j = FTabs->Find(Pos); j >= 0) {
    Line = j;
    FTabs->Delete(j);
  }
  // After the last of three stops is deleted, index 2 becomes 1; after the only stop is deleted
  // the result is -1, no selection.
  if (Line >= FTabs->Count()) Line = FTabs->Count() - 1;
  FillTabList(Line);
  // Loads the neighbouring stop into the edit, so pressing Delete again removes that one next.
  lstTabsClick();
}

void TfrmRVPara::btnDeleteAllClick() {
  TabsModified = true;
  if (!SimpleTabManagement) {
    // Set before FillTabList runs, which then finds the list empty and the flag on and disables
    // the button. In simple management the flag stays off.
    FDeleteAllTabs = true;
    UpdateTabsToDeleteLabel();
  }
  FTabs->Clear();
  FillTabList(-1);
}

void TfrmRVPara::UpdateTabsToDeleteLabel() {
  TRVAControlPanel* P = GetControlPanel();
  // Deleting everything takes precedence over the list of single positions, which may still hold
  // entries from before.
  if (FDeleteAllTabs) {
    lblDelTabList->SetCaption(GetRVAMessage(rvam_par_TabDelAll, P));
  } else if (FTabsToDelete.Count() > 0) {
    UnicodeString s;
    for (int i = 0; i < FTabsToDelete.Count(); ++i) {
      // Joins the positions with semicolons and ends with a full stop: stops shown as 1 and 2 give
      // "1; 2.".
      if (i > 0) s += u"; ";
      s += TabPosText(FTabsToDelete.Get(i));
    }
    lblDelTabList->SetCaption(s + u".");
  } else {
    lblDelTabList->SetCaption(GetRVAMessage(rvam_par_TabDelNone, P));
  }
}
