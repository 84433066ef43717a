#include "ui/actions/RVAStartUp.h"

#include "ui/actions/RVAControlPanel.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/texts/RVALocalize.h"

void RegisterActions() {
  RegisterRVALanguages();
  if (!EditControlCommandProc) EditControlCommandProc = EditControlCommand;
  if (!RVAMessageBoxProc) RVAMessageBoxProc = RVAMessageBox;
  rva_panel_detail::CreateFallbackPanel();
}

void ShutdownActions() { rva_panel_detail::DestroyFallbackPanel(); }
