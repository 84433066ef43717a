#include "ui/texts/RVAProgramTexts.h"

#include "platform/base/Classes.h"

UnicodeString GetRVAProgramMessage(TRVAProgramMessageID Msg, const TRVALanguageHolder* Holder) {
  if (Msg >= RVAProgramMessageCount) throw EListError(u"Program text index out of bounds");
  int Index = GetRVALanguageIndex(Holder);
  // A language the program registered at run time has no table: English.
  if (Index < 0 || Index >= RVAProgramTableCount) Index = 0;
  return RVAProgramTables[Index][Msg];
}
