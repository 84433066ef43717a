/*
 * Lets the user tick which style templates to take from another style sheet and choose between
 * overriding and renaming. Init copies the templates into the dialog's own sheet, rvs, and lists
 * them sorted, with a parallel NewStyles flag for each row. Selecting a row describes its template
 * in the viewer, which draws on the same sheet. After the dialog closes, GetChosen and GetMode
 * give the result, so Init has to come first and the dialog must outlive the use of the returned
 * pointers.
 */
#include "ui/actions/dialogs/RVStyleImportDlg.h"

#include "engine/styles/FontInfo.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVStyle.h"
#include "engine/viewer/RVViroZere.h"
#include "platform/ui/DlgHost.h"
#include "platform/ui/Menus.h"
#include "ui/actions/RVStandardStyles.h"
#include "ui/actions/RVStyleDescriptions.h"
#include "ui/texts/RVALocalize.h"

TAVRELO_CLASS_INFO(TfrmRVStyleImport, TfrmRVBase)

TfrmRVStyleImport::TfrmRVStyleImport(TComponent* AOwner, TRVAControlPanel* AControlPanel, bool UseVCLThemeColors)
    : TfrmRVBase(AOwner, AControlPanel, UseVCLThemeColors),
      rvs(std::make_unique<TRVStyle>(nullptr)),
      rv(new TViroZere(nullptr)) {
  rv->SetStyle(rvs.get());
  gb = new TDlgGroupBox(this);
  lblLst = new TDlgLabel(this);
  lst = new TDlgListBox(this, /*CheckList=*/true);
  lst->SetMinimumWidth(220);
  lblLst->SetFocusControl(lst);
  lblDescr = new TDlgLabel(this);
  rvHost = new TDlgWinControlHost(this, rv);
  rvHost->SetMinimumWidth(260);
  lblDescr->SetFocusControl(rvHost);
  btnSelect = new TDlgButton(this);
  btnUnselect = new TDlgButton(this);
  btnInvert = new TDlgButton(this);
  rg = new TDlgGroupBox(this);
  rbOverride = new TDlgRadioButton(this);
  rbRename = new TDlgRadioButton(this);
  rg->Place(rbOverride, 0, 0);
  rg->Place(rbRename, 1, 0);
  rbOverride->SetChecked(true);
  gb->Place(lblLst, 0, 0, 1, 3);
  gb->Place(lst, 1, 0, 2, 3);
  gb->Place(btnSelect, 3, 0);
  gb->Place(btnUnselect, 3, 1);
  gb->Place(btnInvert, 3, 2);
  gb->Place(lblDescr, 0, 3);
  gb->Place(rvHost, 1, 3);
  gb->Place(rg, 2, 3, 2, 1);
  gb->SetRowStretch(1, 1);
  gb->SetColumnStretch(3, 1);
  Place(gb, 0, 0);
  SetRowStretch(0, 1);
  AddOkCancelButtons(btnOk, btnCancel);
  SetClientSize(560, 420);

  // One menu serves both the Select and Unselect buttons. Its handlers read CheckValue at the
  // moment of the click, so PopupUnder has to set it before the menu opens. The captions are blank
  // until Localize fills them.
  pm = std::make_unique<TPopupMenu>(nullptr);
  pm->Add(UnicodeString(), [this](TObject*) { SetChecks(swAll, CheckValue); });
  pm->Add(UnicodeString(), [this](TObject*) { SetChecks(swNew, CheckValue); });
  pm->Add(UnicodeString(), [this](TObject*) { SetChecks(swOld, CheckValue); });
  btnSelect->OnClick = [this](TObject*) { PopupUnder(btnSelect, /*Checked=*/true); };
  btnUnselect->OnClick = [this](TObject*) { PopupUnder(btnUnselect, /*Checked=*/false); };
  btnInvert->OnClick = [this](TObject*) { InvertChecks(); };
  lst->OnChange = [this](TObject*) { ShowDescription(); };
  SetActiveControl(lst);
  FormCreate();
}

// The viewer uses rvs as its style, so it is released here, in the destructor body, before the
// members and rvs with them are destroyed.
TfrmRVStyleImport::~TfrmRVStyleImport() {
  rvHost->FreeControl();
  rv = nullptr;
}

void TfrmRVStyleImport::Localize() {
  TfrmRVBase::Localize();
  TRVAControlPanel* P = GetControlPanel();
  SetCaption(GetRVAMessage(rvam_sti_Title, P));
  LocalizeOkCancelButtons(btnOk, btnCancel);
  // The small triangle tells the user that the button opens a menu; Invert acts at once and has
  // none.
  btnSelect->SetCaption(GetRVAMessage(rvam_sti_Select, P) + u" \u25BE");
  btnUnselect->SetCaption(GetRVAMessage(rvam_sti_Unselect, P) + u" \u25BE");
  btnInvert->SetCaption(GetRVAMessage(rvam_sti_Invert, P));
  // Captions are assigned by position, so this order (all, new, old) must match the order in which
  // the constructor adds the items.
  pm->Items(0).Caption = GetRVAMessage(rvam_sti_SelectAll, P);
  pm->Items(1).Caption = GetRVAMessage(rvam_sti_SelectNew, P);
  pm->Items(2).Caption = GetRVAMessage(rvam_sti_SelectOld, P);
  gb->SetCaption(GetRVAMessagePadded(rvam_sti_GB, P));
  lblLst->SetCaption(GetRVAMessage(rvam_sti_List, P));
  lblDescr->SetCaption(GetRVAMessage(rvam_st_Descr, P));
  rg->SetCaption(GetRVAMessagePadded(rvam_sti_RG, P));
  rbOverride->SetCaption(GetRVAMessagePadded(rvam_sti_Override, P));
  rbRename->SetCaption(GetRVAMessagePadded(rvam_sti_Rename, P));
  const int charset = GetFontCharset();
  // 177 and 178 are the Windows Hebrew and Arabic character sets, whose text reads from right to
  // left.
  if (charset == 177 || charset == 178) rv->SetBiDiMode(rvbdRightToLeft);
}

// Works on a copy, so the import sheet itself is not changed. The rows hold pointers into that
// copy, which is why the list is cleared and rebuilt with it. ExistingTemplates may be null, and
// then every style counts as new; without a DescriptionSheet, rvs keeps the text and paragraph
// styles it has.
void TfrmRVStyleImport::Init(TRVStyle* ImportSheet, TRVStyleTemplateCollection* ExistingTemplates,
                             TRVStyle* DescriptionSheet) {
  rvs->Units = ImportSheet->Units;
  rvs->StyleTemplates()->AssignStyleTemplates(ImportSheet->StyleTemplates(), /*CopyIds=*/true);
  rvs->StyleTemplates()->UpdateReferences();
  if (DescriptionSheet) {
    rvs->TextStyles()->Assign(DescriptionSheet->TextStyles());
    rvs->ParaStyles()->Assign(DescriptionSheet->ParaStyles());
  }
  TStringList list;
  FillStyleTemplateList(rvs->StyleTemplates(), &list, /*WithObjects=*/true, GetControlPanel(), nullptr,
                        TRVStyleTemplateKinds{rvstkParaText, rvstkPara, rvstkText});
  list.Sort();
  lst->BeginUpdate();
  lst->Clear();
  NewStyles.clear();
  for (int i = 0; i < list.Count(); ++i) {
    auto* t = static_cast<TRVStyleTemplate*>(list.GetObject(i));
    const int at = lst->AddItem(list.Get(i), reinterpret_cast<std::intptr_t>(t));
    lst->SetItemChecked(at, true);
    // The flag goes in at the position the list box returned, which keeps both sequences aligned
    // wherever the row lands: with flags 1, 0, a new style added at row 1 gives 1, 1, 0.
    NewStyles.insert(NewStyles.begin() + at,
                     ExistingTemplates && ExistingTemplates->FindItemByName(t->GetName()) ? 0 : 1);
  }
  lst->EndUpdate();
  if (lst->Count() > 0) lst->SetItemIndex(0);
}

void TfrmRVStyleImport::ShowDescription() {
  rv->Clear();
  const int i = lst->GetItemIndex();
  if (i >= 0) {
    auto* t = reinterpret_cast<TRVStyleTemplate*>(lst->ItemValue(i));
    ShowStyleTemplateDescription(t, rv, Images2, GetControlPanel(), ImageIndices);
    rv->AddBreak(1, 0, clNone);
    DescribeStyleTemplate(t, rvs.get(), rv, GetControlPanel(), /*ShowLinks=*/false, ParaBorderImageIndex,
                          ParaImageIndex, HyperlinkImageIndex, FontImageIndex, Images);
  } else {
    rv->AddBreak(1, 0, clNone);
  }
  rv->Format();
}

// Adds the button's bounds to the form's screen position: a form at 100, 50 and a button with left
// 20 and bottom 30 open the menu at 120, 80. In a right-to-left layout the button's right edge is
// the anchor.
void TfrmRVStyleImport::PopupUnder(TDlgButton* Button, bool Checked) {
  CheckValue = Checked;
  const TRect r = DlgControlBounds(Button);
  const TRect f = DlgFormScreenRect(this);
  pm->Popup(f.Left + (GetRightToLeft() ? r.Right : r.Left), f.Top + r.Bottom);
}

void TfrmRVStyleImport::SetChecks(TSelectWhich Which, bool Checked) {
  // For swNew the comparison picks rows where IsNew is true, for swOld those where it is false.
  // Rows outside the chosen group keep their ticks.
  for (int i = 0; i < lst->Count(); ++i)
    if (Which == swAll || (Which == swNew) == IsNew(i)) lst->SetItemChecked(i, Checked);
}

void TfrmRVStyleImport::InvertChecks() {
  for (int i = 0; i < lst->Count(); ++i) lst->SetItemChecked(i, !lst->GetItemChecked(i));
}

// Returns the ticked templates in list order, or an empty vector if there are none. They belong to
// rvs, so the caller must not free them or keep them past the dialog or another Init.
std::vector<TRVStyleTemplate*> TfrmRVStyleImport::GetChosen() const {
  std::vector<TRVStyleTemplate*> r;
  for (int i = 0; i < lst->Count(); ++i)
    if (lst->GetItemChecked(i)) r.push_back(reinterpret_cast<TRVStyleTemplate*>(lst->ItemValue(i)));
  return r;
}

TRVStyleImportMode TfrmRVStyleImport::GetMode() const {
  return rbRename->GetChecked() ? rvsimAddRenamed : rvsimOverride;
}
