// The program's entry: everything is in ProgramMain; what this build adds to the start is given
// here: install mode's desktop integration and the forms of the File, Tools and Help menus.
#include <cstdio>
#include <memory>
#include <utility>

#include "app/MainForm.h"
#include "app/ProgramMain.h"
#include "app/frmAbout.h"
#include "app/frmConfig.h"
#include "app/frmPDF.h"
#include "app/uFileAssoc.h"
#include "app/uSettings.h"
#include "app/uUpdateCheck.h"

namespace {

void ConnectShellForms(TMainForm& Form) {
  // One export form for the window's life, so its page size and margins stay as last chosen;
  // made at the first export rather than before the window first shows.
  auto pdf = std::make_shared<std::unique_ptr<TfPDF>>();
  TMainForm::TProgramServices services;
  services.ExportToPdf = [pdf](TStream* Document, const UnicodeString& FileName) {
    if (!*pdf) *pdf = std::make_unique<TfPDF>(nullptr);
    return (*pdf)->ShowModalEx(Document, FileName) == mrOk;
  };
  services.ShowConfigForm = [&Form]() -> int {
    TFormConfig config(nullptr, ProgramSettings());
    config.OnChangeImages = [&Form](int IconSet) { Form.ApplyIconSet(IconSet); };
    config.OnGetDictionaryLanguages = [&Form] { return Form.DictionaryLanguages(); };
    config.OnMetafileCompatibility = [&Form](bool On) {
      if (TRVAControlPanel* panel = Form.ControlPanel()) panel->MetafileCompatibility = On;
    };
    config.OnChangeLanguage = [&Form](const UnicodeString& Name) { Form.SwitchLanguage(Name); };
    config.LanguageHolder = Form.ControlPanel();
    return config.ShowModal();
  };
  services.ShowAboutForm = [] {
    TFormAbout about(nullptr);
    about.ShowModal();
  };
  services.OpenHelpPage = [] { OpenHelpPage(); };
  services.StartManualUpdateCheck = [] { StartManualUpdateCheck(); };
  Form.SetProgramServices(std::move(services));
}

}  // namespace

int main(int argc, char** argv) {
  TProgramSetup setup;
  setup.Install = [](const std::vector<UnicodeString>&) {
    const bool ok = RegisterFileAssociations(
        {}, [](const UnicodeString& Text) { std::fprintf(stderr, "tavrelopad: %s\n", UnicodeToUtf8(Text).c_str()); });
    return ok ? 0 : 1;
  };
  setup.MainWindowCreated = ConnectShellForms;
  setup.Started = [](const std::vector<UnicodeString>& Args) { StartAutomaticUpdateCheck(Args); };
  setup.Finishing = [] { WaitForUpdateCheck(); };
  return ProgramMain(argc, argv, setup);
}
