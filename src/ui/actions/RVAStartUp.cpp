#include "ui/actions/RVAStartUp.h"

#include "platform/ui/ActnList.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/DlgForms.h"

#include "ui/actions/RVAControlPanel.h"
#include "ui/actions/RVAFileActions.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/RVAStyleTemplateActions.h"
#include "ui/actions/RVATableProps.h"
#include "ui/actions/SRVActions.h"
#include "ui/actions/dialogs/RVItemPropDlg.h"
#include "ui/actions/dialogs/RVItemPropTable.h"
#include "ui/texts/RVALocalize.h"

void RegisterActions() {
  RegisterRVALanguages();
  if (!EditControlCommandProc) EditControlCommandProc = EditControlCommand;
  if (!RVAMessageBoxProc) RVAMessageBoxProc = RVAMessageBox;
  // An error a dialog's handler raises is told in the library's message box.
  if (!DlgHandlerErrorProc)
    DlgHandlerErrorProc = [](const UnicodeString& Text) {
      if (RVAMessageBoxProc)
        RVAMessageBoxProc(Text.empty() ? GetRVAMessage(rvam_err_Title) : Text, UnicodeString(), MB_OK | MB_ICONERROR);
    };
  rva_panel_detail::CreateFallbackPanel();
  // The editor's part of the stamp that spares the commands' updates after a key's release or a
  // worker's call that changed nothing they show.
  AddActionInputStamp(reinterpret_cast<const void*>(&RVAActionInputStamp), RVAActionInputStamp);
  RegisterItemPropDialogPages();
  RegisterItemPropTablePages();
  RegisterClass(TrvActionTableProperties::StaticClassInfo());
  RegisterStyleTemplateActions();
  RegisterPageLayoutActions();
  RegisterFileCommandFormats();
}

void ShutdownActions() {
  RemoveActionInputStamp(reinterpret_cast<const void*>(&RVAActionInputStamp));
  rva_panel_detail::DestroyFallbackPanel();
}
