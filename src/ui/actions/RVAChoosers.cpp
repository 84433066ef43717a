#include "ui/actions/RVAChoosers.h"

#include <algorithm>

#include "platform/base/Classes.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/RVActions.h"

TAVRELO_CLASS_INFO(TfrmRVList, TfrmRVBase)

TfrmRVList::TfrmRVList(TComponent* Owner, TRVAControlPanel* Panel) : TfrmRVBase(Owner, Panel) {
  lbl = new TDlgLabel(this);
  lst = new TDlgListBox(this);
  lbl->SetFocusControl(lst);
  Place(lbl, 0, 0);
  Place(lst, 1, 0);
  SetRowStretch(1, 1);
  lst->SetMinimumWidth(260);
  btnOK = new TDlgButton(this);
  btnOK->SetModalResult(mrOk);
  btnOK->SetDefault(true);
  btnCancel = new TDlgButton(this);
  btnCancel->SetModalResult(mrCancel);
  btnCancel->SetCancel(true);
  AddButton(btnOK);
  AddButton(btnCancel);
  lst->OnChange = [this](TObject*) { UpdateOk(); };
  lst->OnDblClick = [this](TObject*) { PressOk(); };
  SetActiveControl(lst);
  UpdateOk();
  FormCreate();
}

void TfrmRVList::Localize() {
  TfrmRVBase::Localize();
  if (FCustomButtonCaptions) return;
  btnOK->SetCaption(GetRVAMessage(rvam_btn_OK, GetControlPanel()));
  btnCancel->SetCaption(GetRVAMessage(rvam_btn_Cancel, GetControlPanel()));
}

void TfrmRVList::SetButtonCaptions(const UnicodeString& Ok, const UnicodeString& Cancel) {
  FCustomButtonCaptions = true;
  btnOK->SetCaption(Ok);
  btnCancel->SetCaption(Cancel);
}

void TfrmRVList::SetItemIndex(int Index) {
  lst->SetItemIndex(Index);
  UpdateOk();
}

void TfrmRVList::UpdateOk() { btnOK->SetEnabled(lst->GetItemIndex() >= 0); }

void TfrmRVList::PressOk() {
  if (IsOkEnabled()) btnOK->Click();
}

const std::vector<TRVACodePageEntry> RVACodePages = {
    {874, rvam_ccp_Thai, u""},
    {932, rvam_ccp_Japanese, u""},
    {936, rvam_ccp_ChineseSimplified, u""},
    {949, rvam_ccp_Korean, u" (Hangul)"},
    {1361, rvam_ccp_Korean, u" (Johab)"},
    {950, rvam_ccp_ChineseTraditional, u""},
    {1250, rvam_ccp_CentralEuropean, u""},
    {1251, rvam_ccp_Cyrillic, u""},
    {1252, rvam_ccp_WestEuropean, u""},
    {1253, rvam_ccp_Greek, u""},
    {1254, rvam_ccp_Turkish, u""},
    {1255, rvam_ccp_Hebrew, u""},
    {1256, rvam_ccp_Arabic, u""},
    {1257, rvam_ccp_Baltic, u""},
    {1258, rvam_ccp_Vietnamese, u""},
    {65001, rvam_ccp_UTF8, u""},
    {1200, rvam_ccp_UTF16, u""},
};

UnicodeString GetCodePageEntryText(const TRVACodePageEntry& Entry, TRVAControlPanel* Panel) {
  return GetRVAMessage(Entry.MessageID, GetRVAControlPanel(Panel)) + Entry.Suffix;
}

bool ChooseCodePage(int& CodePage, TRVAControlPanel* Panel, TComponent* Owner) {
  TfrmRVList frm(Owner, Panel);
  TfrmRVList& d = frm;
  Panel = frm.GetControlPanel();
  d.SetCaption(GetRVAMessage(rvam_ccp_Title, Panel));
  d.SetLabel(GetRVAMessage(rvam_ccp_Label, Panel));
  d.SetHelpContext(0);
  d.SetSorted(true);
  for (const TRVACodePageEntry& e : RVACodePages) d.AddItem(GetCodePageEntryText(e, Panel), e.CodePage);
  int chosen = -1;
  for (int i = 0; i < d.Count() && chosen < 0; ++i)
    if (d.ItemValue(i) == CodePage) chosen = i;
  d.SetItemIndex(chosen);
  if (d.ShowModal() != mrOk || d.GetItemIndex() < 0) return false;
  CodePage = static_cast<int>(d.ItemValue(d.GetItemIndex()));
  return true;
}

int ChooseFromList(const std::vector<UnicodeString>& Entries, TRVAMessageID TitleID, TRVAMessageID LabelID,
                   TComponent* Owner, TRVAControlPanel* Panel) {
  TfrmRVList frm(Owner, Panel);
  TfrmRVList& d = frm;
  Panel = frm.GetControlPanel();
  d.SetCaption(GetRVAMessage(TitleID, Panel));
  d.SetLabel(GetRVAMessage(LabelID, Panel));
  for (const UnicodeString& s : Entries) d.AddItem(s);
  d.SetItemIndex(Entries.empty() ? -1 : 0);
  if (d.ShowModal() != mrOk) return -1;
  return d.GetItemIndex();
}

bool ChooseVisualStyle(TRVAControlPanel* /*Panel*/) {
  // The texts follow the default panel, whatever panel the caller names.
  TRVAControlPanel* Default = MainRVAControlPanel();
  TfrmRVList frm(nullptr, Default);
  TfrmRVList& d = frm;
  d.SetCaption(GetRVAMessage(rvam_cvs_Title, Default));
  d.SetLabel(GetRVAMessage(rvam_cvs_Label, Default));
  d.SetSorted(true);
  d.SetHelpContext(0);
  for (const UnicodeString& s : ToolkitStyleNames()) d.AddItem(s);
  const UnicodeString active = ActiveToolkitStyleName();
  int chosen = -1;
  for (int i = 0; i < d.Count() && chosen < 0; ++i)
    if (d.ItemText(i) == active) chosen = i;
  d.SetItemIndex(chosen);
  if (d.ShowModal() != mrOk || d.GetItemIndex() < 0) return false;
  if (!SetToolkitStyle(d.ItemText(d.GetItemIndex())))
    RVAMessageBoxProc(u"The style \"" + d.ItemText(d.GetItemIndex()) + u"\" cannot be set.", u"", MB_OK | MB_ICONERROR);
  return true;
}

bool ChooseRVALanguage(TRVAControlPanel* Panel) {
  Panel = GetRVAControlPanel(Panel);
  TfrmRVList frm(nullptr, Panel);
  TfrmRVList& d = frm;
  d.SetCaption(u"Choose Language");
  d.SetLabel(u"&Language:");
  d.SetButtonCaptions(u"OK", u"Cancel");
  d.SetSorted(true);
  d.SetHelpContext(91301);
  // Both lists are sorted by the English name first, so they correspond line by line.
  TStringList Shown, English;
  FillRVALanguageList(&Shown, /*UseEnglish=*/true, /*UseNative=*/true);
  FillRVALanguageList(&English, /*UseEnglish=*/true, /*UseNative=*/false);
  std::vector<UnicodeString> shown, english;
  for (int i = 0; i < Shown.Count(); ++i) shown.push_back(Shown.Get(i));
  for (int i = 0; i < English.Count(); ++i) english.push_back(English.Get(i));
  std::sort(shown.begin(), shown.end());
  std::sort(english.begin(), english.end());
  for (const UnicodeString& s : shown) d.AddItem(s);
  const UnicodeString current = GetRVALanguageName(Panel);
  const auto at = std::find(english.begin(), english.end(), current);
  d.SetItemIndex(at == english.end() ? -1 : static_cast<int>(at - english.begin()));
  if (d.ShowModal() != mrOk || d.GetItemIndex() < 0) return false;
  SwitchRVALanguage(english[static_cast<std::size_t>(d.GetItemIndex())], Panel);
  return true;
}

void LocalizeFormActions(TComponent* Form) {
  for (int i = 0; i < Form->ComponentCount(); ++i)
    if (auto* a = dynamic_cast<TrvCustomAction*>(Form->GetComponent(i))) a->Localize();
}

void ConvertFormActionsToTwips(TComponent* Form) {
  for (int i = 0; i < Form->ComponentCount(); ++i)
    if (auto* a = dynamic_cast<TrvCustomAction*>(Form->GetComponent(i))) a->ConvertToTwips();
}
