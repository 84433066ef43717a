/*
 * Looks up page-layout texts by using the message identifier as an index into a table of strings.
 * A lookup first asks for the table of the holder's language and falls back to the first generated
 * language. The component and unit variants all end in that one lookup or in the shared unit
 * names.
 */
#include "ui/texts/SRVALocalize.h"

#include "platform/base/Persistent.h"
#include "platform/base/SysUtils.h"
#include "ui/texts/RVAGeneratedTables.h"

// The table's length is not checked here: it must hold SRVAMessageCount texts in enum order,
// because GetSRVAMessage indexes it directly.
void RegisterSRVALanguage(const UnicodeString& Name, PSRVAMessages Table) {
  if (!AttachRVAExtraTable(Name, Table))
    throw Exception(u"Cannot register ScaleViroZere language \"" + Name +
                    u"\": this language was not registered for ViroZereActions");
}

PSRVAMessages GetSRVAEnglishTable() {
  // The first generated language is English, and its page-layout table is always complete.
  return RVAGeneratedLanguages[0].SRVMessages;
}

UnicodeString GetSRVAMessage(TSRVAMessageID Msg, const TRVALanguageHolder* Holder) {
  // The identifier type is unsigned, so this one comparison covers both ends: 60 is the last index
  // accepted and 61 throws.
  if (Msg >= SRVAMessageCount) throw EListError(u"Message identifier out of range (" + IntToStr(Msg) + u")");
  PSRVAMessages table = GetRVAExtraTable(Holder);
  if (!table) table = GetSRVAEnglishTable();
  return UnicodeString(table[Msg]);
}

UnicodeString GetSRVAMessageForComponent(TSRVAMessageID Msg, TComponent* Component) {
  // The cast yields nullptr both for a null component and for one that is no holder.
  return GetSRVAMessage(Msg, dynamic_cast<const TRVALanguageHolder*>(Component));
}

UnicodeString FormatTextWithUnits(const UnicodeString& Text, TRVUnits Units, const TRVALanguageHolder* Holder) {
  return u" " + Text + GetRVAListComma(Holder) + u" " + GetRVAUnitsName(Units, /*Short=*/false, Holder) + u" ";
}

UnicodeString GetSRVAMessageWithUnits(TSRVAMessageID Msg, TRVUnits Units, const TRVALanguageHolder* Holder) {
  return FormatTextWithUnits(GetSRVAMessage(Msg, Holder), Units, Holder);
}

UnicodeString GetSRVAUnitsName(TRVUnits Units, const TRVALanguageHolder* Holder) {
  return GetRVAUnitsName(Units, /*Short=*/false, Holder);
}
