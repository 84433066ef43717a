/*
 * Fills a list dialog with the formats that can be pasted and keeps a box of style choices in step
 * with the selected entry. InitPasteAs must run before the dialog is shown: it sets the texts,
 * decides whether the options group applies and builds the entries. From then on each change in
 * the list reaches lstClick, which turns the styles box on or off and remembers its choice in
 * LastStyleOption.
 */
#include "ui/actions/dialogs/RVPasteSpecialDlg.h"

#include "engine/editor/RVEdit.h"
#include "engine/foundation/RVClipboard.h"
#include "platform/ui/Clipbrd.h"
#include "ui/actions/RVAPlugins.h"

TAVRELO_CLASS_INFO(TfrmRVPasteSpecial, TfrmRVList)

TfrmRVPasteSpecial::TfrmRVPasteSpecial(TComponent* AOwner, TRVAControlPanel* Panel, bool /*UseVCLThemeColors*/)
    : TfrmRVList(AOwner, Panel) {
  gb = new TDlgGroupBox(this);
  lblStyles = new TDlgLabel(this);
  cmbStyles = new TDlgComboBox(this, dcbDropDownList);
  lblStyles->SetFocusControl(cmbStyles);
  gb->Place(lblStyles, 0, 0);
  gb->Place(cmbStyles, 0, 1);
  gb->SetColumnStretch(1, 1);
  Place(gb, 2, 0);
  for (int i = 0; i < 3; ++i) cmbStyles->AddItem(UnicodeString());
  cmbStyles->SetItemIndex(0);
  // The handler already on the list is kept and runs first; replacing it outright would drop what
  // it does.
  lst->OnChange = [this, Previous = lst->OnChange](TObject* S) {
    if (Previous) Previous(S);
    lstClick();
  };
  HelpContext = 91300;
  // The list dialog localized itself before these controls existed.
  Localize();
}

void TfrmRVPasteSpecial::Localize() {
  TfrmRVList::Localize();
  if (!gb) return;
  TRVAControlPanel* P = GetControlPanel();
  SetFormCaption(GetRVAMessage(rvam_ps_Title, P));
  SetLabel(GetRVAMessage(rvam_ps_Label, P));
  gb->SetCaption(GetRVAMessage(rvam_ps_Options, P));
  lblStyles->SetCaption(GetRVAMessage(rvam_ps_Styles, P));
  // Refilling the box loses its selection, so index and enabled state are carried across,
  // including the -1 of a disabled box.
  const int Index = cmbStyles->GetItemIndex();
  const bool Enabled = cmbStyles->GetEnabled();
  cmbStyles->Clear();
  for (TRVAMessageID Id : {rvam_ps_Styles1, rvam_ps_Styles2, rvam_ps_Styles3}) cmbStyles->AddItem(GetRVAMessage(Id, P));
  cmbStyles->SetItemIndex(Index);
  cmbStyles->SetEnabled(Enabled);
}

void TfrmRVPasteSpecial::InitPasteAs(const UnicodeString& RVFCaption, TCustomViroZereEdit* Editor) {
  Localize();
  FOptions = Editor->GetUseStyleTemplates();
  gb->SetVisible(FOptions);
  TClipboard* C = Clipboard();
  const TRVDragDropFormats Accept = Editor->GetAcceptPasteFormats();
  TRVAControlPanel* P = GetControlPanel();
  TRVHTMLComponent* Html = P ? P->GetHTMLComponent() : nullptr;
  const bool HtmlOk = Html && Html->IsValid() && Html->GetOperations().count(rvffoInsert) > 0;
  struct TEntry {
    UINT Format;
    TRVDragDropFormat Flag;
    TRVAMessageID Text;
    int Value;
    bool Extra;
  };
  // Row order is list order, while Value is what the chosen entry reports: HTML stands third but
  // carries 7. rvam_Empty marks the row captioned with RVFCaption.
  const TEntry Entries[] = {
      {RVFClipboardFormat, rvddRVF, rvam_Empty, 1, true},
      {RTFClipboardFormat, rvddRTF, rvam_ps_RTF, 2, true},
      {HTMLClipboardFormat, rvddHTML, rvam_ps_HTML, 7, HtmlOk},
      {CF_TEXT, rvddText, rvam_ps_Text, 3, true},
      {CF_UNICODETEXT, rvddUnicodeText, rvam_ps_UnicodeText, 4, true},
      {CF_BITMAP, rvddBitmap, rvam_ps_BMP, 5, true},
      {CF_METAFILEPICT, rvddMetafile, rvam_ps_WMF, 6, true},
      {CF_HDROP, rvddFiles, rvam_ps_GraphicFiles, 8, true},
      {URLClipboardFormat, rvddURL, rvam_ps_URL, 9, true},
  };
  lst->Clear();
  for (const TEntry& e : Entries)
    if (e.Format && e.Extra && Accept.Contains(e.Flag) && C->HasFormat(e.Format))
      AddItem(e.Text == rvam_Empty ? RVFCaption : GetRVAMessage(e.Text, P), e.Value);
  if (Count() > 0) SetItemIndex(0);
  HelpContext = 91300;
  // Called directly so that an empty list is handled too: its value counts as 0, which disables
  // the styles box.
  lstClick();
}

void TfrmRVPasteSpecial::lstClick() {
  if (!FOptions) return;
  const int Index = GetItemIndex();
  const std::intptr_t Value = Index >= 0 ? ItemValue(Index) : 0;
  const bool Applies = Value == 1 || Value == 2;
  // While the dialog shows, moving between values 1 and 2 leaves the box alone, so a choice just
  // made survives. Picking index 2, then a text entry, stores 2 and shows -1; going back restores
  // 2.
  if (IsShowing() && cmbStyles->GetEnabled() == Applies) return;
  if (Applies) {
    cmbStyles->SetItemIndex(LastStyleOption);
    cmbStyles->SetEnabled(true);
  } else {
    if (cmbStyles->GetEnabled() && cmbStyles->GetItemIndex() >= 0) LastStyleOption = cmbStyles->GetItemIndex();
    cmbStyles->SetItemIndex(-1);
    cmbStyles->SetEnabled(false);
  }
}
