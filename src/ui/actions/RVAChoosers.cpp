#include "ui/actions/RVAChoosers.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "engine/foundation/RVUni.h"
#include "platform/base/Classes.h"
#include "platform/base/NLS.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/RVActions.h"
#include "ui/actions/dialogs/RVListDlg.h"
#include "ui/texts/RVAProgramTexts.h"

const std::vector<TRVACodePageEntry> RVACodePages = {
    {874, rvam_ccp_Thai, u""},
    {932, rvam_ccp_Japanese, u""},
    {936, rvam_ccp_ChineseSimplified, u""},
    {949, rvam_ccp_Korean, u" (Hangul)"},
    {1361, rvam_ccp_Korean, u" (Johab)"},
    {950, rvam_ccp_ChineseTraditional, u""},
    {1250, rvam_ccp_CentralEuropean, u""},
    {1251, rvam_ccp_Cyrillic, u""},
    {1252, rvam_ccp_WestEuropean, u""},
    {1253, rvam_ccp_Greek, u""},
    {1254, rvam_ccp_Turkish, u""},
    {1255, rvam_ccp_Hebrew, u""},
    {1256, rvam_ccp_Arabic, u""},
    {1257, rvam_ccp_Baltic, u""},
    {1258, rvam_ccp_Vietnamese, u""},
    {65001, rvam_ccp_UTF8, u""},
    {1200, rvam_ccp_UTF16, u""},
};

UnicodeString GetCodePageEntryText(const TRVACodePageEntry& Entry, TRVAControlPanel* Panel) {
  return GetRVAMessage(Entry.MessageID, GetRVAControlPanel(Panel)) + Entry.Suffix;
}

namespace {

// The script of a letter beyond ASCII, as the one-byte code pages give them; 0 for what is no
// letter (punctuation, symbols, digits), -1 for what no text holds (controls, unassigned).
enum TScript { scNone = 0, scLatin, scGreek, scCyrillic, scHebrew, scArabic, scThai, scMark, scBad = -1 };

TScript ScriptOf(char16_t c) {
  if (c < 0x80) return scNone;
  if (c < 0xA0 || c == 0xFFFD || (c >= 0xE000 && c <= 0xF8FF)) return scBad;
  if (c >= 0xC0 && c <= 0x24F) return c == 0xD7 || c == 0xF7 ? scNone : scLatin;
  if (c >= 0x300 && c <= 0x36F) return scMark;
  if (c >= 0x386 && c <= 0x3FF) return c == 0x387 ? scNone : scGreek;
  if (c >= 0x400 && c <= 0x4FF) return scCyrillic;
  if (c >= 0x591 && c <= 0x5C7) return scMark;
  if (c >= 0x5D0 && c <= 0x5EA) return scHebrew;
  if ((c >= 0x620 && c <= 0x64A) || (c >= 0x671 && c <= 0x6D3) || c == 0x67E || c == 0x686 || c == 0x698)
    return scArabic;
  if (c >= 0x64B && c <= 0x652) return scMark;
  if (c >= 0xE01 && c <= 0xE4E) return scThai;
  if (c >= 0x1E00 && c <= 0x1EFF) return scLatin;
  return scNone;
}

bool IsAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// The case of a letter: 1 capital, -1 small, 0 without case (or not known here).
int CaseOf(char16_t c) {
  if (c < 0x80) return c >= u'A' && c <= u'Z' ? 1 : c >= u'a' && c <= u'z' ? -1 : 0;
  if (c >= 0xC0 && c <= 0xDE) return c == 0xD7 ? 0 : 1;
  if (c >= 0xDF && c <= 0xFF) return c == 0xF7 ? 0 : -1;
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) return c % 2 == 0 ? 1 : -1;
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return c % 2 == 1 ? 1 : -1;
  if (c == 0x178) return 1;
  if (c == 0x386 || (c >= 0x388 && c <= 0x3AB)) return 1;
  if (c >= 0x3AC && c <= 0x3CE) return -1;
  if (c >= 0x400 && c <= 0x42F) return 1;
  if (c >= 0x430 && c <= 0x45F) return -1;
  if (c >= 0x460 && c <= 0x4FF) return c % 2 == 0 ? 1 : -1;
  return 0;
}

// A letter that ends words only: the Greek final sigma, the Hebrew final forms.
bool EndsWordsOnly(char16_t c) {
  return c == 0x3C2 || c == 0x5DA || c == 0x5DD || c == 0x5DF || c == 0x5E3 || c == 0x5E5;
}

// How well Text reads as words. A letter beyond ASCII counts for it when its word reads as a
// word: of its script alone (Latin letters beside ASCII ones), no capital after a small letter, a
// final form only at its end; it counts against it in a word of mixed scripts, in one that breaks
// those rules, or in a word of three or more accented Latin letters and nothing else (how the
// letters of another alphabet read in a Latin code page). A final form ending a word counts once
// more; a character no text holds counts three against.
long long ReadingScore(const TRVUnicodeString& Text) {
  long long score = 0;
  int ascii = 0, other = 0, scripts = 0, finals = 0;
  bool odd = false;  // a capital after a small letter, or a final form inside the word
  int lastCase = 0;
  char16_t last = 0;
  TScript script = scNone;
  auto endWord = [&] {
    if (last && EndsWordsOnly(last)) ++finals;
    if (other > 0) {
      const bool mixed = scripts > 1 || (script != scLatin && ascii > 0);
      const bool foreign = odd || (script == scLatin && ascii == 0 && other >= 3);
      score += mixed ? -2 * other : foreign ? -other : other + finals;
    }
    ascii = other = scripts = finals = lastCase = 0;
    odd = false;
    last = 0;
    script = scNone;
  };
  auto letter = [&](char16_t c) {
    const int k = CaseOf(c);
    if (k == 1 && lastCase == -1) odd = true;
    if (k != 0) lastCase = k;
    if (last && EndsWordsOnly(last)) odd = true;
    last = c;
  };
  for (char16_t c : Text) {
    if (IsAsciiLetter(c)) {
      ++ascii;
      letter(c);
      continue;
    }
    const TScript s = ScriptOf(c);
    if (s == scMark) continue;
    if (s == scBad) {
      score -= 3;
      endWord();
    } else if (s == scNone) {
      endWord();
    } else {
      if (s != script) {
        ++scripts;
        script = s;
      }
      ++other;
      letter(c);
    }
  }
  endWord();
  return score;
}

}  // namespace

TRVCodePage GuessTextCodePage(std::string_view Bytes) {
  const TRVCodePage acp = GetACP();
  // Enough of a long file to tell.
  const std::string_view sample = Bytes.substr(0, 65536);
  if (std::all_of(sample.begin(), sample.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return acp;
  static constexpr TRVCodePage OneByte[] = {1252, 1251, 1250, 1253, 1254, 1257, 1255, 1256, 1258, 874};
  TRVCodePage best = 0;
  long long bestScore = 0;
  auto consider = [&](TRVCodePage cp) {
    const long long score = ReadingScore(AnsiToUnicodeCP(cp, sample));
    if (best == 0 || score > bestScore) {
      best = cp;
      bestScore = score;
    }
  };
  if (std::find(std::begin(OneByte), std::end(OneByte), acp) != std::end(OneByte)) consider(acp);
  for (TRVCodePage cp : OneByte)
    if (cp != acp) consider(cp);
  return best;
}

TRVCodePage GuessFileCodePage(const UnicodeString& FileName) {
  std::string bytes(65536, '\0');
  try {
    TFileStream f(FileName, fmOpenRead | fmShareDenyNone);
    bytes.resize(static_cast<std::size_t>(f.Read(bytes.data(), static_cast<std::int64_t>(bytes.size()))));
  } catch (const EStreamError&) {
    return GetACP();  // the load that follows tells what is wrong with the file
  }
  return GuessTextCodePage(bytes);
}

bool ChooseCodePage(int& CodePage, TRVAControlPanel* Panel, TComponent* Owner) {
  TfrmRVList frm(Owner, Panel);
  TfrmRVList& d = frm;
  Panel = frm.GetControlPanel();
  d.SetCaption(GetRVAMessage(rvam_ccp_Title, Panel));
  d.SetLabel(GetRVAMessage(rvam_ccp_Label, Panel));
  d.SetHelpContext(0);
  d.SetSorted(true);
  for (const TRVACodePageEntry& e : RVACodePages) d.AddItem(GetCodePageEntryText(e, Panel), e.CodePage);
  int chosen = -1;
  for (int i = 0; i < d.Count() && chosen < 0; ++i)
    if (d.ItemValue(i) == CodePage) chosen = i;
  d.SetItemIndex(chosen);
  if (d.ShowModal() != mrOk || d.GetItemIndex() < 0) return false;
  CodePage = static_cast<int>(d.ItemValue(d.GetItemIndex()));
  return true;
}

int ChooseFromList(const std::vector<UnicodeString>& Entries, TRVAMessageID TitleID, TRVAMessageID LabelID,
                   TComponent* Owner, TRVAControlPanel* Panel) {
  TfrmRVList frm(Owner, Panel);
  TfrmRVList& d = frm;
  Panel = frm.GetControlPanel();
  d.SetCaption(GetRVAMessage(TitleID, Panel));
  d.SetLabel(GetRVAMessage(LabelID, Panel));
  for (const UnicodeString& s : Entries) d.AddItem(s);
  d.SetItemIndex(Entries.empty() ? -1 : 0);
  if (d.ShowModal() != mrOk) return -1;
  return d.GetItemIndex();
}

bool ChooseVisualStyle(TRVAControlPanel* /*Panel*/) {
  // The texts follow the default panel, whatever panel the caller names.
  TRVAControlPanel* Default = MainRVAControlPanel();
  TfrmRVList frm(nullptr, Default);
  TfrmRVList& d = frm;
  d.SetCaption(GetRVAMessage(rvam_cvs_Title, Default));
  d.SetLabel(GetRVAMessage(rvam_cvs_Label, Default));
  d.SetSorted(true);
  d.SetHelpContext(0);
  for (const UnicodeString& s : ToolkitStyleNames()) d.AddItem(s);
  const UnicodeString active = ActiveToolkitStyleName();
  int chosen = -1;
  for (int i = 0; i < d.Count() && chosen < 0; ++i)
    if (d.ItemText(i) == active) chosen = i;
  d.SetItemIndex(chosen);
  if (d.ShowModal() != mrOk || d.GetItemIndex() < 0) return false;
  if (!SetToolkitStyle(d.ItemText(d.GetItemIndex())))
    RVAMessageBoxProc(RVAFormat(GetRVAProgramMessage(rvpm_cfg_SkinFailed, Default), {d.ItemText(d.GetItemIndex())}),
                      GetRVAMessage(rvam_err_Title, Default), MB_OK | MB_ICONERROR);
  return true;
}

bool ChooseRVALanguage(TRVAControlPanel* Panel) {
  Panel = GetRVAControlPanel(Panel);
  TfrmRVList frm(nullptr, Panel);
  TfrmRVList& d = frm;
  d.SetCaption(u"Choose Language");
  d.SetLabel(u"&Language:");
  d.SetButtonCaptions(u"OK", u"Cancel");
  d.SetSorted(true);
  d.SetHelpContext(91301);
  // Both lists are sorted by the English name first, so they correspond line by line.
  TStringList Shown, English;
  FillRVALanguageList(&Shown, /*UseEnglish=*/true, /*UseNative=*/true);
  FillRVALanguageList(&English, /*UseEnglish=*/true, /*UseNative=*/false);
  std::vector<UnicodeString> shown, english;
  for (int i = 0; i < Shown.Count(); ++i) shown.push_back(Shown.Get(i));
  for (int i = 0; i < English.Count(); ++i) english.push_back(English.Get(i));
  std::sort(shown.begin(), shown.end());
  std::sort(english.begin(), english.end());
  for (const UnicodeString& s : shown) d.AddItem(s);
  const UnicodeString current = GetRVALanguageName(Panel);
  const auto at = std::find(english.begin(), english.end(), current);
  d.SetItemIndex(at == english.end() ? -1 : static_cast<int>(at - english.begin()));
  if (d.ShowModal() != mrOk || d.GetItemIndex() < 0) return false;
  SwitchRVALanguage(english[static_cast<std::size_t>(d.GetItemIndex())], Panel);
  return true;
}

void LocalizeFormActions(TComponent* Form) {
  for (int i = 0; i < Form->ComponentCount(); ++i)
    if (auto* a = dynamic_cast<TrvCustomAction*>(Form->GetComponent(i))) a->Localize();
}

void ConvertFormActionsToTwips(TComponent* Form) {
  for (int i = 0; i < Form->ComponentCount(); ++i)
    if (auto* a = dynamic_cast<TrvCustomAction*>(Form->GetComponent(i))) a->ConvertToTwips();
}
