/*
 * Keeps the ordered list of interface languages and answers requests for texts, names, charsets
 * and separators by finding the language in force and reading its record. Start-up registers the
 * built-in languages from the generated tables. After that a request replaces a null holder by the
 * default one and asks it for a language index, or takes the process-wide index when no holder
 * exists. The registry, the default index and the default holder are shared and unguarded, so
 * registering or switching must not overlap lookups on another thread. With no language in force a
 * text fetch throws, while the name, charset and help-file queries return neutral values.
 */
#include "ui/texts/RVALocalize.h"

#include <memory>
#include <vector>

#include "platform/base/Collation.h"
#include "platform/base/SysUtils.h"
#include "ui/texts/RVAGeneratedTables.h"
#include "ui/texts/SRVALocalize.h"

namespace {

// The registry lives for the program's life; the tables it points to are static data.
std::vector<std::unique_ptr<TRVALanguageInfo>>& Registry() {
  // Built on the first call, so a registration made during static initialisation still finds a
  // constructed vector. The records sit behind unique_ptr: when the vector grows only the pointers
  // move, and a reference from GetRVALanguageInfo stays valid.
  static std::vector<std::unique_ptr<TRVALanguageInfo>> registry;
  return registry;
}

// GetRVALanguageIndex falls back to this only when neither the caller nor GDefaultHolder supplies
// a holder.
int GDefaultLanguageIndex = -1;
TRVALanguageHolder* GDefaultHolder = nullptr;

// The built-in languages in registration order, with the charset their texts are written for.
struct TBuiltInLanguage {
  const char* Code;
  const char16_t* EnglishName;
  const char16_t* NativeName;
  std::uint8_t Charset;
};

// The entries must agree one by one with RVAGeneratedLanguages. The English names serve as lookup
// keys and have to differ, because FindRVALanguage stops at the first match. Adding a language
// means extending both tables and the count asserted in RegisterRVALanguages.
constexpr TBuiltInLanguage kBuiltInLanguages[] = {
    {"en_US", u"English (US)", u"English (US)", 0},
    {"ru", u"Russian", u"Русский", 204},
    {"sv", u"Swedish", u"Svenska", 0},
    {"nb", u"Norwegian", u"Norsk (Bokmål)", 0},
    {"de", u"German", u"Deutsch", 0},
    {"it", u"Italian", u"Italiano", 0},
    {"fr", u"French", u"Français", 0},
    {"pt_BR", u"Portuguese (Brazilian)", u"Português (Brasileiro)", 0},
    {"pt_PT", u"Portuguese (Portuguese)", u"Portugues (Portugal)", 0},
    {"cs", u"Czech", u"Čeština", 238},
    {"nl", u"Dutch (NL)", u"Nederlands (NL)", 0},
    {"sk", u"Slovak", u"Slovenčina", 238},
    {"fa", u"Farsi", u"فارسی", 178},
    {"lt", u"Lithuanian", u"Lietuvių", 186},
    {"es", u"Spanish", u"Español", 0},
    {"uk", u"Ukrainian", u"Українська", 204},
    {"tr", u"Turkish", u"Türkçe", 162},
    {"be", u"Byelorussian", u"Беларуская", 204},
    {"zh_CN", u"Chinese (Simplified)", u"简体中文", 134},
    {"hu", u"Hungarian", u"Magyar", 238},
    {"pl", u"Polish", u"Polski", 238},
    {"zh_TW", u"Chinese (Big5)", u"中文 (Big5)", 136},
    {"ro", u"Romanian", u"Română", 238},
    {"fi", u"Finnish", u"Suomi", 0},
    {"bg", u"Bulgarian", u"Български", 204},
    {"hi", u"Hindi", u"हिन्दी", 1},
    {"ca", u"Catalan", u"Català", 0},
    {"hy", u"Armenian", u"Հայերեն", 1},
    {"ms", u"Malay", u"Bahasa Malaysia", 0},
    {"da", u"Danish", u"Dansk", 0},
    {"ko", u"Korean", u"한국어", 129},
    {"ja", u"Japanese", u"日本語", 128},
};
constexpr int kBuiltInLanguageCount = static_cast<int>(std::size(kBuiltInLanguages));

constexpr std::uint8_t kArabicCharset = 178;
constexpr std::uint8_t kGB2312Charset = 134;
constexpr std::uint8_t kBig5Charset = 136;
constexpr std::uint8_t kDefaultCharset = 1;
// Holds only while rvuPoints is the highest unit. GetRVAUnitsName relies on it to keep its offset
// inside one run of unit names.
constexpr int kUnitCount = rvuPoints + 1;

const TRVALanguageHolder* Resolve(const TRVALanguageHolder* Holder) { return Holder ? Holder : GDefaultHolder; }

// The language in force, or nullptr when there is none.
const TRVALanguageInfo* LanguageOf(const TRVALanguageHolder* Holder) {
  // A holder may report an index such as -1, so the range is checked here and callers get nullptr
  // instead of a read outside the vector.
  int index = GetRVALanguageIndex(Holder);
  if (index < 0 || index >= GetRVALanguageCount()) return nullptr;
  return Registry()[index].get();
}

}  // namespace

void SetRVADefaultLanguageHolder(TRVALanguageHolder* Holder) { GDefaultHolder = Holder; }

TRVALanguageHolder* GetRVADefaultLanguageHolder() { return GDefaultHolder; }

void RegisterRVALanguages() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  static_assert(kBuiltInLanguageCount == 32, "32 interface languages are built in");
  // The loop below reads both arrays with one index, so a shorter generated array would be read
  // past its end. Its length is defined in another translation unit, which is why this is tested
  // at run time.
  if (RVAGeneratedLanguageCount != kBuiltInLanguageCount)
    throw EInvalidOperation(u"The generated message tables do not match the built-in languages");
  for (int i = 0; i < kBuiltInLanguageCount; ++i) {
    const TBuiltInLanguage& language = kBuiltInLanguages[i];
    const TRVAGeneratedLanguage& tables = RVAGeneratedLanguages[i];
    // The string_view makes this a comparison of characters, not of addresses. Without it a
    // changed table order would pair, say, Russian's name and charset with Swedish messages.
    if (std::string_view(language.Code) != tables.Code)
      throw EInvalidOperation(u"The generated message tables are not in the languages' order: " +
                              AsciiToUnicode(tables.Code));
    RegisterRVALanguage(language.EnglishName, language.NativeName, language.Charset, tables.Messages, UnicodeString());
    // English registers first and makes itself the process default at once.
    if (i == 0) SwitchRVALanguage(language.EnglishName, nullptr);
  }
  // Languages without a complete page-layout table are skipped, and their SRVMessages keeps its
  // initial nullptr.
  for (int i = 0; i < kBuiltInLanguageCount; ++i)
    if (RVAGeneratedLanguages[i].SRVMessages)
      RegisterSRVALanguage(kBuiltInLanguages[i].EnglishName, RVAGeneratedLanguages[i].SRVMessages);
}

void RegisterRVALanguage(const UnicodeString& EnglishName, const UnicodeString& NativeName, std::uint8_t Charset,
                         PRVAMessages Messages, const UnicodeString& HelpFile) {
  auto info = std::make_unique<TRVALanguageInfo>();
  info->LanguageNameEnglish = EnglishName;
  info->LanguageNameNative = NativeName;
  info->Charset = Charset;
  info->Messages = Messages;
  info->HelpFile = HelpFile;
  Registry().push_back(std::move(info));
  // The count already includes the new record, so the first registration yields 1 - 1 = 0. Later
  // ones find the index set and leave it alone.
  if (GDefaultLanguageIndex < 0) GDefaultLanguageIndex = GetRVALanguageCount() - 1;
}

int GetRVALanguageCount() { return static_cast<int>(Registry().size()); }

const TRVALanguageInfo& GetRVALanguageInfo(int Index) {
  if (Index < 0 || Index >= GetRVALanguageCount())
    throw EListError(u"List index out of bounds (" + IntToStr(Index) + u")");
  return *Registry()[Index];
}

int FindRVALanguage(const UnicodeString& Name) {
  const auto& registry = Registry();
  // Both names of a record are tested before the next record, so an earlier language's native name
  // wins over a later language's English name.
  for (int i = 0; i < static_cast<int>(registry.size()); ++i)
    if (registry[i]->LanguageNameEnglish == Name || registry[i]->LanguageNameNative == Name) return i;
  return -1;
}

int FindRVALanguageOfLocale(std::string_view Locale) {
  // language[_territory][.charset][@modifier]
  Locale = Locale.substr(0, Locale.find_first_of(".@"));
  // For "de_AT.UTF-8" the text is now "de_AT" and splits into "de" and "AT". The territory then
  // plays no part, since only Chinese and Portuguese look at it.
  const std::size_t bar = Locale.find('_');
  std::string_view language = Locale.substr(0, bar);
  // The missing bar needs its own case: npos + 1 wraps to 0, and substr would return the language
  // again as its territory.
  const std::string_view territory = bar == std::string_view::npos ? std::string_view() : Locale.substr(bar + 1);
  std::string code(language);
  if (language == "en") {
    code = "en_US";
  } else if (language == "zh") {
    // "zh_HK" gives "zh_TW"; plain "zh" and "zh_SG" give "zh_CN".
    code = territory == "TW" || territory == "HK" || territory == "MO" ? "zh_TW" : "zh_CN";
  } else if (language == "pt") {
    code = territory == "BR" ? "pt_BR" : "pt_PT";
  } else if (language == "nn" || language == "no") {
    code = "nb";
  }
  // The code picks the built-in entry, but the index comes from a search of the registry by name.
  // It is therefore right even if other languages were registered first, and -1 before the
  // built-in ones are.
  for (const TBuiltInLanguage& builtIn : kBuiltInLanguages)
    if (!language.empty() && code == builtIn.Code) return FindRVALanguage(builtIn.EnglishName);
  return -1;
}

std::string GetRVALanguageCode(int Index) {
  if (Index < 0 || Index >= GetRVALanguageCount()) return {};
  // Matches by name because a registry index need not equal a position in kBuiltInLanguages.
  for (const TBuiltInLanguage& builtIn : kBuiltInLanguages)
    if (Registry()[Index]->LanguageNameEnglish == builtIn.EnglishName) return builtIn.Code;
  return {};
}

bool IsRVALanguageRightToLeft(int Index) {
  if (Index < 0 || Index >= GetRVALanguageCount()) return false;
  constexpr std::uint8_t HebrewCharset = 177, ArabicCharset = 178;
  const std::uint8_t charset = Registry()[Index]->Charset;
  return charset == HebrewCharset || charset == ArabicCharset;
}

int GetRVALanguageIndex(const TRVALanguageHolder* Holder) {
  const TRVALanguageHolder* holder = Resolve(Holder);
  // A holder's answer is final: if it reports -1, that is returned and the process default is not
  // tried.
  return holder ? holder->GetRVALanguageIndexOfHolder() : GDefaultLanguageIndex;
}

std::uint8_t GetRVALanguageCharset(const TRVALanguageHolder* Holder) {
  const TRVALanguageInfo* language = LanguageOf(Holder);
  return language ? language->Charset : kDefaultCharset;
}

void SwitchRVALanguage(const UnicodeString& Name, TRVALanguageHolder* Holder) {
  // With a null argument and a default holder installed, the holder's index changes and
  // GDefaultLanguageIndex keeps its value.
  TRVALanguageHolder* holder = Holder ? Holder : GDefaultHolder;
  int index = FindRVALanguage(Name);
  if (index < 0) throw Exception(u"Invalid language: " + Name);
  if (holder)
    holder->SetRVALanguageIndexOfHolder(index);
  else
    GDefaultLanguageIndex = index;
}

UnicodeString GetRVALanguageName(const TRVALanguageHolder* Holder) {
  const TRVALanguageInfo* language = LanguageOf(Holder);
  return language ? language->LanguageNameEnglish : UnicodeString();
}

UnicodeString GetRVAHelpFile(const TRVALanguageHolder* Holder) {
  const TRVALanguageInfo* language = LanguageOf(Holder);
  return language ? language->HelpFile : UnicodeString();
}

void FillRVALanguageList(TStrings* List, bool UseEnglish, bool UseNative) {
  List->BeginUpdate();
  List->Clear();
  // One line is added per record in registry order, so in an unsorted list the line number is the
  // language index. With both flags German reads "German - Deutsch", while English (US), whose two
  // names are equal, appears once.
  for (const auto& language : Registry()) {
    UnicodeString line;
    if (UseEnglish) {
      line = language->LanguageNameEnglish;
      if (UseNative && language->LanguageNameNative != language->LanguageNameEnglish)
        line += u" - " + language->LanguageNameNative;
    } else if (UseNative) {
      line = language->LanguageNameNative;
    } else {
      line = language->LanguageNameEnglish;
    }
    List->Add(line);
  }
  List->EndUpdate();
}

const char16_t* GetRVAMessagePtr(TRVAMessageID Msg, const TRVALanguageHolder* Holder) {
  // The path every caption and hint takes: one holder call, two bounds checks, two reads. An
  // identifier past the table (a cast or an offset gone wrong) is refused, never read.
  if (Msg >= RVAMessageCount) throw EListError(u"Message identifier out of range (" + IntToStr(Msg) + u")");
  const auto& registry = Registry();
  int index = GetRVALanguageIndex(Holder);
  // The cast lets one comparison catch both ends: -1 becomes the largest unsigned value and fails
  // like an index that is too high. GetRVALanguageInfo then throws with the index in its message,
  // so the read of Messages after it is not reached.
  if (static_cast<unsigned>(index) >= registry.size()) return GetRVALanguageInfo(index).Messages[Msg];
  return registry[index]->Messages[Msg];
}

UnicodeString GetRVAMessage(TRVAMessageID Msg, const TRVALanguageHolder* Holder) {
  return UnicodeString(GetRVAMessagePtr(Msg, Holder));
}

UnicodeString GetRVAMessageText(TRVAMessageID Msg, const TRVALanguageHolder* Holder) {
  return RVAMessageToUIString(GetRVAMessage(Msg, Holder), Holder);
}

UnicodeString GetRVAMessagePadded(TRVAMessageID Msg, const TRVALanguageHolder* Holder) {
  return u" " + GetRVAMessage(Msg, Holder) + u" ";
}

char16_t GetRVADecimalSeparator(const TRVALanguageHolder* Holder) {
  const std::string code = GetRVALanguageCode(GetRVALanguageIndex(Holder));
  // An empty code means no language in force or one that is not built in; the process locale then
  // decides.
  return code.empty() ? FormatSettings().DecimalSeparator : LocaleDecimalSeparator(code);
}

UnicodeString GetRVADecimalText(UnicodeString Number, const TRVALanguageHolder* Holder) {
  const char16_t processSep = FormatSettings().DecimalSeparator, sep = GetRVADecimalSeparator(Holder);
  // Each character is replaced at most once, so "1.5" becomes "1,5" for German. Every match is
  // replaced, so the number should come without grouping marks.
  for (char16_t& c : Number)
    if (c == u'.' || c == processSep) c = sep;
  return Number;
}

UnicodeString GetRVAListComma(const TRVALanguageHolder* Holder) {
  const TRVALanguageInfo* language = LanguageOf(Holder);
  std::uint8_t charset = language ? language->Charset : kDefaultCharset;
  switch (charset) {
    case kArabicCharset: return u"\u060C";
    case kGB2312Charset:
    case kBig5Charset: return u"\uFF0C";
    case kDefaultCharset:
      // Armenian and Hindi share charset 1, so the name has to tell them apart. The null test
      // matters because a missing language also arrives here with charset 1.
      if (language && language->LanguageNameEnglish == u"Armenian") return u"\u055D";
      return u",";
    default: return u",";
  }
}

UnicodeString GetRVAUnitsName(TRVUnits Units, bool Short, const TRVALanguageHolder* Holder) {
  // The mask drops bit 7 and anything above it, so 0x82 is treated as unit 2, and the result
  // cannot be negative.
  int unit = static_cast<int>(Units) & 0x7F;
  if (unit >= kUnitCount) throw EArgumentException(u"Invalid units value: " + IntToStr(static_cast<int>(Units)));
  // Unit 1 becomes message 1 + 1 = 2 for the long name and 7 + 1 = 8 for the symbol.
  int first = Short ? rvam_unitN_Inches : rvam_unit_Inches;
  return GetRVAMessage(static_cast<TRVAMessageID>(first + unit), Holder);
}

UnicodeString GetRVAMessageWithUnits(TRVAMessageID Msg, TRVUnits Units, const TRVALanguageHolder* Holder) {
  return u" " + GetRVAMessage(Msg, Holder) + GetRVAListComma(Holder) + u" " +
         GetRVAUnitsName(Units, /*Short=*/false, Holder) + u" ";
}

void LocalizeRVAUnitsList(TStrings* List, const TRVALanguageHolder* Holder) {
  List->BeginUpdate();
  // Only the lines that name a unit: a line past the last unit keeps its text.
  for (int i = 0; i < List->Count() && i < kUnitCount; ++i)
    List->Put(i, GetRVAUnitsName(static_cast<TRVUnits>(i), /*Short=*/false, Holder));
  List->EndUpdate();
}

UnicodeString GetRVAPrintProgressText(int PageNo, int Step, const TRVALanguageHolder* Holder) {
  switch (Step) {
    case 0: return GetRVAMessage(rvam_msg_PrintStart, Holder);
    case 1: return RVAFormat(GetRVAMessage(rvam_msg_Printing, Holder), {PageNo});
    default: return UnicodeString();
  }
}

UnicodeString GetRVALongOperationText(TRVLongOperation Operation, const TRVALanguageHolder* Holder) {
  const TRVALanguageHolder* holder = Resolve(Holder);
  UnicodeString formatName = u"?";
  bool reading = false;
  switch (Operation) {
    // The read cases set the flag and fall into the matching write case for the format name; the
    // flag then selects the sentence at the end.
    case rvloRTFRead: reading = true; [[fallthrough]];
    case rvloRTFWrite: formatName = GetRVAMessage(rvam_ps_RTF, Holder); break;
    case rvloRVFRead: reading = true; [[fallthrough]];
    case rvloRVFWrite:
      // Without a holder there is no title to ask for, so the catalogue's name is used.
      if (!holder || holder->GetRVFLocalizable())
        formatName = GetRVAMessage(rvam_RVF, Holder);
      else
        formatName = holder->GetRVFormatTitle();
      break;
    case rvloHTMLWrite: formatName = GetRVAMessage(rvam_ps_HTML, Holder); break;
    case rvloTextWrite: formatName = GetRVAMessage(rvam_msg_FmtText, Holder); break;
    case rvloDocXWrite: formatName = u"DocX"; break;
    case rvloConvertImport: return GetRVAMessage(rvam_msg_ConvertToRTF, Holder);
    case rvloConvertExport: return GetRVAMessage(rvam_msg_ConvertFromRTF, Holder);
    // The engine's general loading and saving name no format.
    case rvloLoading:
    case rvloSaving: return UnicodeString();
  }
  return RVAFormat(GetRVAMessage(reading ? rvam_msg_ReadingFmt : rvam_msg_WritingFmt, Holder), {formatName});
}

UnicodeString RVAFormat(std::u16string_view Fmt, std::initializer_list<TVarRec> Args) { return Format(Fmt, Args); }

PSRVAMessages GetRVAExtraTable(const TRVALanguageHolder* Holder) {
  // A nullptr result covers two cases: no language in force, or a language with no table attached.
  const TRVALanguageInfo* language = LanguageOf(Holder);
  return language ? language->SRVMessages : nullptr;
}

bool AttachRVAExtraTable(const UnicodeString& Name, PSRVAMessages Table) {
  int index = FindRVALanguage(Name);
  if (index < 0) return false;
  // Only the pointer is stored, replacing an earlier one, so the table must outlive the registry.
  Registry()[index]->SRVMessages = Table;
  return true;
}

UnicodeString RVALowerCase(const UnicodeString& S) { return LowerCaseAscii(S); }
