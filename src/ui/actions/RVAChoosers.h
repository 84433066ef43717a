// The small modal choosers built on the list dialog (code page, a list, visual style, interface
// language) and the two routines that walk every action of a form (localize, convert lengths to
// twips).
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/ui/StdDialogs.h"
#include "ui/actions/RVAControlPanel.h"
#include "ui/actions/dialogs/RVDlgBase.h"
#include "ui/texts/RVAMessageIDs.h"

// A code page of the text-file chooser: the catalogue text and a fixed suffix.
struct TRVACodePageEntry {
  int CodePage;
  TRVAMessageID MessageID;
  const char16_t* Suffix;
};
// The seventeen code pages, in the order they are added.
extern const std::vector<TRVACodePageEntry> RVACodePages;
// The entry text of a code page in the panel's language.
UnicodeString GetCodePageEntryText(const TRVACodePageEntry& Entry, TRVAControlPanel* Panel);

// The one-byte code page of the chooser that most likely decodes Bytes (the text of a file that is
// neither UTF-8 nor UTF-16): the one whose reading gives the most letters in words of one script,
// free of undefined characters. The system's code page wins a tie; it is the answer for text of
// ASCII alone.
TRVCodePage GuessTextCodePage(std::string_view Bytes);
// The same for the beginning of a file (the system's code page when it cannot be read).
TRVCodePage GuessFileCodePage(const UnicodeString& FileName);

// Chooses the code page of a text file; true (and CodePage replaced) when the user confirmed.
bool ChooseCodePage(int& CodePage, TRVAControlPanel* Panel, TComponent* Owner);
// The index of the chosen entry, -1 when cancelled.
int ChooseFromList(const std::vector<UnicodeString>& Entries, TRVAMessageID TitleID, TRVAMessageID LabelID,
                   TComponent* Owner, TRVAControlPanel* Panel);
// Chooses among the toolkit's visual styles and applies the chosen one; true when applied.
bool ChooseVisualStyle(TRVAControlPanel* Panel);
// Chooses among the registered languages and switches the panel to it; true when switched.
bool ChooseRVALanguage(TRVAControlPanel* Panel);

// Localize (and ConvertToTwips) of every action Form owns, in their order.
void LocalizeFormActions(TComponent* Form);
void ConvertFormActionsToTwips(TComponent* Form);
