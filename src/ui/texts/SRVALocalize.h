// The page-layout editor's interface texts: fetched by TSRVAMessageID from the page-layout table
// attached to the holder's language (RVALocalize.h). A language without such a table, and the
// state with no language in force, get the English page-layout table, so every lookup yields a
// text. RegisterRVALanguages() attaches the tables the languages have (English and Russian).
#pragma once

#include "engine/foundation/RVFuncs.h"
#include "platform/base/Types.h"
#include "ui/texts/RVALocalize.h"
#include "ui/texts/SRVAMessageIDs.h"

class TComponent;

// Attaches Table to the first registered language whose English name, or else native name,
// equals Name. Raises Exception when no language has that name.
void RegisterSRVALanguage(const UnicodeString& Name, PSRVAMessages Table);

// The text of Msg in the holder's language (nullptr: the default holder), English when that
// language has no page-layout table.
UnicodeString GetSRVAMessage(TSRVAMessageID Msg, const TRVALanguageHolder* Holder = nullptr);
// The same for any component: a component that is no language holder counts as nullptr. (A name
// of its own: a control panel is both a component and a holder.)
UnicodeString GetSRVAMessageForComponent(TSRVAMessageID Msg, TComponent* Component);
// The English page-layout table, the fallback of every language without one.
PSRVAMessages GetSRVAEnglishTable();

// " " + Text + list separator + " " + long unit name + " ".
UnicodeString FormatTextWithUnits(const UnicodeString& Text, TRVUnits Units,
                                  const TRVALanguageHolder* Holder = nullptr);
UnicodeString GetSRVAMessageWithUnits(TSRVAMessageID Msg, TRVUnits Units, const TRVALanguageHolder* Holder = nullptr);
// The long name of the unit in the holder's language.
UnicodeString GetSRVAUnitsName(TRVUnits Units, const TRVALanguageHolder* Holder = nullptr);
