// The message tables that the build generates from po/<language>.po (gen_catalogue.py), in the
// order of po/LINGUAS, which is the order the languages register in.
#pragma once

#include "ui/texts/RVALocalize.h"

struct TRVAGeneratedLanguage {
  const char* Code;           // the PO file's name: "en_US", "ru", ...
  PRVAMessages Messages;      // complete: an untranslated text is the English one
  PSRVAMessages SRVMessages;  // nullptr unless every page-layout text is translated
  int UntranslatedMessages;   // how many texts of Messages are English for want of a translation
};

extern const TRVAGeneratedLanguage RVAGeneratedLanguages[];
extern const int RVAGeneratedLanguageCount;

// The identifier's name as the PO files and the headers spell it ("rvam_act_New").
const char* GetRVAMessageName(TRVAMessageID Msg);
const char* GetSRVAMessageName(TSRVAMessageID Msg);
