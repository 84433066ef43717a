// The interface's language: the one the program starts in and the switch to another while it
// runs.
#include <cstdlib>
#include <string>
#include <string_view>

#include "app/MainForm.h"
#include "platform/base/SysUtils.h"
#include "platform/ui/GuiSession.h"
#include "spelling/RVHunSpell.h"
#include "ui/actions/RVAControlPanel.h"
#include "ui/texts/RVALocalize.h"

UnicodeString TMainForm::StartLanguage(const UnicodeString& Stored) {
  if (!Stored.empty() && FindRVALanguage(Stored) >= 0) return Stored;
  const auto name = [](int Index) { return GetRVALanguageInfo(Index).LanguageNameEnglish; };
  // LANGUAGE lists the languages a person reads, the first preferred.
  if (const char* list = std::getenv("LANGUAGE")) {
    std::string_view rest(list);
    while (!rest.empty()) {
      const std::size_t colon = rest.find(':');
      if (const int index = FindRVALanguageOfLocale(rest.substr(0, colon)); index >= 0) return name(index);
      rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
    }
  }
  // Else the locale of the messages: the first of these that is set decides.
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (!value || !*value) continue;
    if (const int index = FindRVALanguageOfLocale(value); index >= 0) return name(index);
    break;
  }
  return u"Russian";
}

bool TMainForm::UseLanguage(const UnicodeString& Name) {
  if (!RVAControlPanel1 || FindRVALanguage(Name) < 0) return false;
  RVAControlPanel1->SetLanguage(Name);
  // Where nothing in the text tells a misspelled word's language, the interface's is preferred
  // for its suggestions (and the others in use after it).
  if (RVHunSpell1) RVHunSpell1->SetPreferredLanguages(SpellingLanguages());
  // The toolkit's own windows (file dialogs, message-box buttons) in the same language.
  const int index = GetRVALanguageIndex(RVAControlPanel1);
  SetToolkitLanguage(GetRVALanguageCode(index));
  // Dialogs show lengths in the units of the language's country (inches in US English), unless
  // the person chose others in the units box.
  if (!FUnitsChosen) RVAControlPanel1->UnitsDisplay = GetRVALanguageCode(index) == "en_US" ? rvuInches : rvuCentimeters;
  // A language written right to left mirrors the window's bars and the dialogs; the page and its
  // rulers show the document as it is.
  SetToolkitRightToLeft(IsRVALanguageRightToLeft(index));
  return true;
}

bool TMainForm::SwitchLanguage(const UnicodeString& Name) {
  if (!UseLanguage(Name)) return false;
  Localize();
  // The size box's number in the new language's decimal separator.
  UpdateFontBoxes();
  // The open and save dialogs' entries.
  BuildFileFilters();
  SpellingLanguagesChanged();
  return true;
}
