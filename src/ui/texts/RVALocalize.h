// The interface languages and the fetch of interface texts.
//
// A process-wide, ordered registry of languages; each carries one complete table of
// RVAMessageCount texts (static data generated from po/<language>.po, never copied or freed) and
// may carry one page-layout table (SRVAMessageIDs.h). The position of a language in the registry
// is its language index. RegisterRVALanguages() registers the 32 built-in languages, English (US)
// first, and makes English the process default.
//
// Who asks: a "language holder", in practice a control panel of the actions library, which
// keeps its own language index. Every operation that takes a holder accepts nullptr for "the
// default holder" (SetRVADefaultLanguageHolder); when no holder exists at all the process-wide
// default language index is in force (-1 until the first language registers).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "engine/document/RVLayoutInfo.h"
#include "engine/foundation/RVFuncs.h"
#include "platform/base/Classes.h"
#include "platform/base/SysUtils.h"
#include "platform/base/Types.h"
#include "ui/texts/RVAMessageIDs.h"
#include "ui/texts/SRVAMessageIDs.h"

class TComponent;

// A message table: RVAMessageCount zero-terminated UTF-16 texts indexed by TRVAMessageID.
using PRVAMessages = const char16_t* const*;
// A page-layout table: SRVAMessageCount texts indexed by TSRVAMessageID.
using PSRVAMessages = const char16_t* const*;

// One registered language. The registry owns the records; the tables are static.
struct TRVALanguageInfo {
  UnicodeString LanguageNameEnglish;  // the key by which it is switched ("Russian")
  UnicodeString LanguageNameNative;   // its own name, also accepted as a key
  std::uint8_t Charset = 1;           // the font charset of its texts (dialogs set their font from it)
  PRVAMessages Messages = nullptr;
  UnicodeString HelpFile;               // relative to the program's folder; empty for the built-in ones
  PSRVAMessages SRVMessages = nullptr;  // the page-layout table, nullptr until attached
  const void* RWMessages = nullptr;     // a second extra table; nothing sets it
};

// What the catalogue asks of whoever chooses a language (the control panel implements it).
class TRVALanguageHolder {
 public:
  virtual ~TRVALanguageHolder() = default;
  // The holder's language index (-1: none).
  virtual int GetRVALanguageIndexOfHolder() const = 0;
  // Sets the holder's language index; the holder refreshes whatever it keeps in that language.
  virtual void SetRVALanguageIndexOfHolder(int Index) = 0;
  // The native format's name in progress texts: the catalogue's rvam_RVF when localizable,
  // otherwise the holder's own title unchanged.
  virtual bool GetRVFLocalizable() const { return true; }
  virtual UnicodeString GetRVFormatTitle() const { return UnicodeString(); }
};

// The default holder that a nullptr argument stands for; nullptr when none exists (before the
// actions library makes its panel and after it is gone). The holder that registers itself
// unregisters before it dies.
void SetRVADefaultLanguageHolder(TRVALanguageHolder* Holder);
TRVALanguageHolder* GetRVADefaultLanguageHolder();

// ---- the registry -----------------------------------------------------------------------------

// Registers the 32 built-in languages with their tables, switches the process default to
// English (US) and attaches the page-layout tables. Called once at start-up; later calls do
// nothing.
void RegisterRVALanguages();

// Appends a language; the first one registered becomes the process default.
void RegisterRVALanguage(const UnicodeString& EnglishName, const UnicodeString& NativeName, std::uint8_t Charset,
                         PRVAMessages Messages, const UnicodeString& HelpFile);
int GetRVALanguageCount();
// The record of a registered language; raises EListError for an index out of range.
const TRVALanguageInfo& GetRVALanguageInfo(int Index);
// The index of the first language whose English name, or else native name, equals Name
// (exact, case-sensitive); -1 when none does.
int FindRVALanguage(const UnicodeString& Name);

// The built-in language a locale name stands for, as the environment gives it ("de_AT.UTF-8",
// "pt_BR", "zh_HK", "nn_NO"): its index, or -1 when the locale is none of the built-in languages'
// ("C", "POSIX", "he_IL", ""). A language with its country among the languages ("pt_BR",
// "zh_TW") is that one; a language alone is its built-in form (English: English (US), Chinese:
// Simplified but in Taiwan, Hong Kong and Macau, Portuguese: Portugal's but in Brazil, both
// Norwegian written standards: Norwegian).
int FindRVALanguageOfLocale(std::string_view Locale);
// The locale code of a built-in language ("de", "pt_BR", "en_US"); empty for a language
// registered at run time or an index out of range.
std::string GetRVALanguageCode(int Index);

// Whether a language is written right to left (its texts' charset is Hebrew's or Arabic's, as
// Farsi's); false for an index out of range.
bool IsRVALanguageRightToLeft(int Index);

// The language index in force for a holder (nullptr: the default holder, else the process
// default).
int GetRVALanguageIndex(const TRVALanguageHolder* Holder = nullptr);
// The charset byte of that language; 1 (the default charset) when there is none.
std::uint8_t GetRVALanguageCharset(const TRVALanguageHolder* Holder = nullptr);
// Selects the language whose English or native name equals Name for the holder (or, with no
// holder at all, as the process default). Raises Exception "Invalid language: <name>" and changes
// nothing when no language has that name.
void SwitchRVALanguage(const UnicodeString& Name, TRVALanguageHolder* Holder = nullptr);
// English name / help file of the holder's language; empty when there is none.
UnicodeString GetRVALanguageName(const TRVALanguageHolder* Holder = nullptr);
UnicodeString GetRVAHelpFile(const TRVALanguageHolder* Holder = nullptr);
// Clears List and adds one line per language in registry order: the English name, followed by
// " - " and the native name when both flags are set and the names differ; the native name alone
// with only UseNative; the English name when both are clear.
void FillRVALanguageList(TStrings* List, bool UseEnglish, bool UseNative);

// ---- texts ------------------------------------------------------------------------------------

// The text of Msg in the holder's language. A fetch with no language in force, or of an
// identifier past the last one, raises EListError.
UnicodeString GetRVAMessage(TRVAMessageID Msg, const TRVALanguageHolder* Holder = nullptr);
// The address of the text inside the static table (no copy); stable for the program's life.
const char16_t* GetRVAMessagePtr(TRVAMessageID Msg, const TRVALanguageHolder* Holder = nullptr);
// GetRVAMessage as a dialog string.
UnicodeString GetRVAMessageText(TRVAMessageID Msg, const TRVALanguageHolder* Holder = nullptr);
// " " + text + " ", for group-box and panel captions.
UnicodeString GetRVAMessagePadded(TRVAMessageID Msg, const TRVALanguageHolder* Holder = nullptr);
// The list separator of the holder's language: U+060C for Arabic script, the full-width comma
// for both Chinese languages, U+055D for Armenian, else ",".
UnicodeString GetRVAListComma(const TRVALanguageHolder* Holder = nullptr);
// The decimal separator of the holder's language, as its locale writes numbers ("," for German,
// "." for English (US)), for the numbers its dialogs show; the process locale's for a language
// without a locale code, "." where the locale's is more than one character.
char16_t GetRVADecimalSeparator(const TRVALanguageHolder* Holder = nullptr);
// A number written in the process locale's separator (or with "."), in the holder language's.
UnicodeString GetRVADecimalText(UnicodeString Number, const TRVALanguageHolder* Holder = nullptr);
// " " + text + list separator + " " + long unit name + " ", for captions that name their unit.
UnicodeString GetRVAMessageWithUnits(TRVAMessageID Msg, TRVUnits Units, const TRVALanguageHolder* Holder = nullptr);
// The unit's long name (rvam_unit_...) or short symbol (rvam_unitN_...). Only the low seven bits
// of Units count; a value that names no unit raises EArgumentException.
UnicodeString GetRVAUnitsName(TRVUnits Units, bool Short, const TRVALanguageHolder* Holder = nullptr);
// Replaces line i of List by the long name of unit i, for the lines that name a unit.
void LocalizeRVAUnitsList(TStrings* List, const TRVALanguageHolder* Holder = nullptr);
// Printing progress: step 0 "preparing", step 1 "printing the page N", any other step "".
UnicodeString GetRVAPrintProgressText(int PageNo, int Step, const TRVALanguageHolder* Holder = nullptr);
// The progress text of an engine long operation ("Reading RTF..."), empty for one without a text.
UnicodeString GetRVALongOperationText(TRVLongOperation Operation, const TRVALanguageHolder* Holder = nullptr);
// The run-time Format.
UnicodeString RVAFormat(std::u16string_view Fmt, std::initializer_list<TVarRec> Args);

// The page-layout table of the holder's language; nullptr when there is none (SRVALocalize.h's
// fetch falls back to English).
PSRVAMessages GetRVAExtraTable(const TRVALanguageHolder* Holder = nullptr);
// Stores Table as the page-layout table of the first language whose English or native name
// equals Name; false when no language has that name.
bool AttachRVAExtraTable(const UnicodeString& Name, PSRVAMessages Table);

// ---- the kinds of strings -----------------------------------------------------------------------
// Every string here is UTF-16: these copies only say which kind of text crosses which boundary.

inline UnicodeString RVAMessageToUIString(const UnicodeString& S, const TRVALanguageHolder* = nullptr) { return S; }
inline UnicodeString RVAToUIString(const UnicodeString& S) { return S; }
inline UnicodeString RVAUIToEditorString(const UnicodeString& S) { return S; }
inline UnicodeString RVAEditorToUIString(const UnicodeString& S) { return S; }
inline UnicodeString RVAUIStringToUnicode(const UnicodeString& S) { return S; }
inline UnicodeString RVAUnicodeToUIString(const UnicodeString& S) { return S; }
// The run-time library's lower-casing.
UnicodeString RVALowerCase(const UnicodeString& S);
