// The shell's own forms (the PDF export, the update offer, the about and options forms) in every
// interface language: no text cut, the title whole, no accelerator shared by two controls that
// can be reached at once.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/frmAbout.h"
#include "app/frmConfig.h"
#include "app/frmPDF.h"
#include "app/uSettings.h"
#include "app/uUpdateCheck.h"
#include "support/DialogFit.h"
#include "ui/actions/RVAControlPanel.h"
#include "ui/texts/RVALocalize.h"
#include "ui/texts/RVAProgramTexts.h"

namespace shell_forms_test {

TEST(ShellFormsInEveryLanguage, NothingIsCutAndNoAcceleratorIsShared) {
  TRVALanguageHolder* const holderBefore = GetRVADefaultLanguageHolder();
  std::map<std::string, int> faultsOf;  // per form, to keep the report short
  const auto report = [&faultsOf](const std::string& Language, const char* Form,
                                  const std::vector<std::string>& Faults) {
    for (const std::string& f : Faults)
      if (++faultsOf[Form] <= 3) ADD_FAILURE() << Language << ", " << Form << " " << f;
  };
  for (int language = 0; language < 32; ++language) {
    TRVAControlPanel panel(nullptr);
    panel.SetLanguageIndex(language);
    // The shell's forms speak the program's language: the default holder's.
    SetRVADefaultLanguageHolder(&panel);
    const std::string name = UnicodeToUtf8(GetRVALanguageInfo(language).LanguageNameEnglish);
    {
      TfPDF pdf(nullptr);
      report(name, "PDF export", dialog_fit::FaultsOfEveryPage(pdf));
      TUpdateDialog update(nullptr, RVAFormat(GetRVAProgramMessage(rvpm_upd_Version), {u"12.3.4567"}),
                           GetRVAProgramMessage(rvpm_upd_WhatsNew));
      report(name, "update", dialog_fit::FaultsOfEveryPage(update));
      TFormAbout about(nullptr);
      report(name, "about", dialog_fit::FaultsOfEveryPage(about));
    }
    TFormConfig config(nullptr, ProgramSettings());
    config.Show();
    for (int page = 0; page < TFormConfig::pgCount; ++page) {
      config.ShowPage(page);
      ProcessMessages();
      std::vector<std::string> faults = dialog_fit::Faults(config, nullptr);
      for (std::string& f : faults) f = "page " + std::to_string(page) + ": " + f;
      report(name, "options", faults);
    }
    config.Hide();
  }
  SetRVADefaultLanguageHolder(holderBefore);
  for (const auto& [form, n] : faultsOf) ADD_FAILURE() << form << ": " << n << " faults in all";
}

}  // namespace shell_forms_test
