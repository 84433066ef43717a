#include "spelling/RVHunSpellHelper.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "engine/document/CustomRVData.h"
#include "engine/editor/RVEdit.h"
#include "engine/foundation/RVStrFuncs.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/RVStyle.h"
#include "engine/viewer/RVViroZere.h"
#include "platform/base/Classes.h"
#include "platform/graphics/DeviceContext.h"

namespace rvhunspellhelper_detail {

// Modal results of the spelling dialog's buttons.
constexpr int ResultAdd = 1, ResultChange = 6, ResultIgnore = 7, ResultIgnoreAll = 13, ResultChangeAll = 14;

bool OnList(TRVHunSpell* S, TStringList& List, const TRVUnicodeString& Word) {
  std::lock_guard<std::recursive_mutex> l(S->Lock());
  return List.IndexOf(Word) >= 0;
}

// The words looked at on each side of a misspelled word, and the items looked through for them.
constexpr std::size_t kNeighbourWords = 12;
constexpr int kItemsLooked = 200;

struct TPlacedWord {
  int Pos;  // 1-based
  TRVUnicodeString Word;
};

// The words of the text item ItemNo of D, in order; none for another item or text in the symbol
// character set.
std::vector<TPlacedWord> WordsOfItem(TCustomRVData* D, int ItemNo) {
  std::vector<TPlacedWord> words;
  TRVStyle* st = D->GetRVStyle();
  const int style = D->GetItemStyle(ItemNo);
  if (!st || style < 0 || style >= st->TextStyles()->Count() ||
      st->TextStyles()->Items(style)->Charset == SYMBOL_CHARSET)
    return words;
  const TRVUnicodeString& text = D->GetItemTextW(ItemNo);
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && TRVWordEnumerator::IsWordDelimiter(D, text, i)) ++i;
    const std::size_t start = i;
    while (i < text.size() && !TRVWordEnumerator::IsWordDelimiter(D, text, i)) ++i;
    if (i > start) words.push_back({static_cast<int>(start) + 1, text.substr(start, i - start)});
  }
  return words;
}

// Whether the text between two words ends a sentence: a full stop, a question or an exclamation
// mark with white space after it ("z.B." and "3.5" end none), or an ideographic one.
bool EndsSentence(const TRVUnicodeString& Gap) {
  bool mark = false;
  for (const char16_t c : Gap) {
    if (c == u'\u3002' || c == u'\uFF01' || c == u'\uFF1F') return true;
    if (c == u'.' || c == u'!' || c == u'?' || c == u'\u2026')
      mark = true;
    else if (mark && (c == u' ' || c == u'\t' || c == u'\u00A0' || c == u'\r' || c == u'\n'))
      return true;
  }
  return false;
}

// The text of item ItemNo of D when it is a text item, else nothing.
TRVUnicodeString TextOfItem(TCustomRVData* D, int ItemNo) {
  return D->GetItemStyle(ItemNo) >= 0 ? D->GetItemTextW(ItemNo) : TRVUnicodeString();
}

// The words beside the word at Offs of item ItemNo, the nearest first on each side. Sentence:
// only those of the word's own sentence (within its paragraph); otherwise any, across
// paragraphs.
void NeighboursAt(TCustomRVData* D, int ItemNo, int Offs, bool Sentence, std::vector<TRVUnicodeString>& Before,
                  std::vector<TRVUnicodeString>& After) {
  const TRVUnicodeString ownText = TextOfItem(D, ItemNo);
  const std::vector<TPlacedWord> own = WordsOfItem(D, ItemNo);
  // Before: Gap is the text between the word looked at and the nearest word taken (or the
  // misspelled one), growing over item boundaries.
  bool stop = false;
  int right = std::max(Offs - 1, 0);
  TRVUnicodeString gap;
  auto takeBefore = [&](const TRVUnicodeString& Text, const TPlacedWord& W) {
    const int end = W.Pos - 1 + static_cast<int>(W.Word.size());
    if (Sentence &&
        EndsSentence(Text.substr(static_cast<std::size_t>(end), static_cast<std::size_t>(right - end)) + gap))
      return false;
    Before.push_back(W.Word);
    right = W.Pos - 1;
    gap.clear();
    return true;
  };
  for (auto w = own.rbegin(); w != own.rend() && !stop; ++w)
    if (w->Pos + static_cast<int>(w->Word.size()) < Offs) stop = !takeBefore(ownText, *w);
  if (!stop) gap = ownText.substr(0, static_cast<std::size_t>(std::min<int>(right, static_cast<int>(ownText.size()))));
  for (int i = ItemNo - 1; !stop && i >= 0 && i >= ItemNo - kItemsLooked && Before.size() < kNeighbourWords; --i) {
    if (Sentence && D->IsParaStart(i + 1)) break;
    const TRVUnicodeString text = TextOfItem(D, i);
    const std::vector<TPlacedWord> words = WordsOfItem(D, i);
    right = static_cast<int>(text.size());
    for (auto w = words.rbegin(); w != words.rend() && !stop; ++w) stop = !takeBefore(text, *w);
    if (!stop) gap = text.substr(0, static_cast<std::size_t>(right)) + gap;
  }
  // After: from the end of the misspelled word on.
  stop = false;
  int left = std::max(Offs - 1, 0);
  for (const TPlacedWord& w : own)
    if (w.Pos <= Offs && w.Pos + static_cast<int>(w.Word.size()) > Offs)
      left = w.Pos - 1 + static_cast<int>(w.Word.size());
  gap.clear();
  auto takeAfter = [&](const TRVUnicodeString& Text, const TPlacedWord& W) {
    if (Sentence &&
        EndsSentence(gap + Text.substr(static_cast<std::size_t>(left), static_cast<std::size_t>(W.Pos - 1 - left))))
      return false;
    After.push_back(W.Word);
    left = W.Pos - 1 + static_cast<int>(W.Word.size());
    gap.clear();
    return true;
  };
  for (const TPlacedWord& w : own)
    if (w.Pos > Offs && !stop) stop = !takeAfter(ownText, w);
  if (!stop && left < static_cast<int>(ownText.size())) gap = ownText.substr(static_cast<std::size_t>(left));
  for (int i = ItemNo + 1; !stop && i < D->ItemCount() && i <= ItemNo + kItemsLooked && After.size() < kNeighbourWords;
       ++i) {
    if (Sentence && D->IsParaStart(i)) break;
    const TRVUnicodeString text = TextOfItem(D, i);
    left = 0;
    for (const TPlacedWord& w : WordsOfItem(D, i))
      if (!stop) stop = !takeAfter(text, w);
    if (!stop) gap += text.substr(static_cast<std::size_t>(std::min<int>(left, static_cast<int>(text.size()))));
  }
  Before.resize(std::min(Before.size(), kNeighbourWords));
  After.resize(std::min(After.size(), kNeighbourWords));
}

}  // namespace rvhunspellhelper_detail

TRVSpellContext RVSpellContextAt(TCustomRVData* RVData, int ItemNo, int Offs) {
  using namespace rvhunspellhelper_detail;
  TRVSpellContext context;
  if (!RVData || ItemNo < 0 || ItemNo >= RVData->ItemCount()) return context;
  // A paragraph may hold sentences of several languages: the word's own sentence tells its
  // language; a sentence of that word alone leaves it to the text around.
  std::vector<TRVUnicodeString> before, after;
  NeighboursAt(RVData, ItemNo, Offs, /*Sentence=*/true, before, after);
  if (before.empty() && after.empty()) NeighboursAt(RVData, ItemNo, Offs, /*Sentence=*/false, before, after);
  context.Neighbours = std::move(before);
  context.Neighbours.insert(context.Neighbours.end(), after.begin(), after.end());
  return context;
}

TRVSpellContext RVSpellContextAtCaret(TCustomViroZereEdit* Editor) {
  TCustomViroZereEdit* top = Editor ? Editor->GetTopLevelEditor() : nullptr;
  if (!top) return {};
  return RVSpellContextAt(top->GetRVData(), top->GetCurItemNo(), top->GetOffsetInCurItem());
}

TRVSpellDialogFactory& RVSpellDialogFactory() {
  static TRVSpellDialogFactory factory;
  return factory;
}

TRVHunSpellHelper::TRVHunSpellHelper(TRVHunSpell* AHunSpell) : FRVHunSpell(AHunSpell) {}
TRVHunSpellHelper::~TRVHunSpellHelper() = default;

void TRVHunSpellHelper::CreateDialog() {
  if (frm) return;
  if (const TRVSpellDialogFactory& make = RVSpellDialogFactory()) frm = make(FRVHunSpell->GetSpellFormStyle());
  if (!frm) return;
  if (FRVHunSpell->OnSpellFormLocalize) FRVHunSpell->OnSpellFormLocalize(FRVHunSpell, frm->GetForm());
  if (FRVHunSpell->OnSpellForm) FRVHunSpell->OnSpellForm(FRVHunSpell, frm->GetForm());
}

bool TRVHunSpellHelper::ProcessWord() {
  if (!FRVHunSpell) return true;
  if (rvhunspellhelper_detail::OnList(FRVHunSpell, FRVHunSpell->IgnoreList(), FWord) ||
      rvhunspellhelper_detail::OnList(FRVHunSpell, FRVHunSpell->CustomDic(), FWord))
    return true;
  // An abbreviation is known with its period, and a correction replaces the word alone, before
  // the text's period.
  const bool period = RVPeriodFollows(FText, static_cast<std::size_t>(FEndOffs - 1));
  const auto beforePeriod = [period](const TRVUnicodeString& Correction) {
    return period ? RVCorrectionBeforePeriod(Correction) : Correction;
  };
  TRVUnicodeString replaceTo;
  if (FRVHunSpell->FindReplacement(FWord, replaceTo)) {
    FWord = beforePeriod(replaceTo);
    FWordChanged = true;
    return true;
  }
  if (FRVHunSpell->Spell(FWord) || (period && FRVHunSpell->Spell(FWord + u"."))) return true;

  SelectCurrentWord();
  CreateDialog();
  if (!frm) return false;  // no dialog to ask: the check cannot go on
  if (TStrings* list = frm->GetStringsForSuggestions())
    frm->SetOwnLanguageSuggestions(
        FRVHunSpell->Suggest(FWord, *list, RVSpellContextAt(FRVData->GetRVData(), FItemNo, FStartOffs)));
  frm->Fill(FWord, FText, FStartOffs, FEndOffs, FFontStyle);
  FDialogShown = true;
  frm->StandClearOf(FEditor);
  const int answer = frm->ShowModal();
  const TRVUnicodeString corrected = frm->GetCorrectedText();

  TRVHunSpellFormAction action;
  switch (answer) {
    case rvhunspellhelper_detail::ResultAdd: action = rvhsAdd; break;
    case rvhunspellhelper_detail::ResultChange: action = rvhsChange; break;
    case rvhunspellhelper_detail::ResultIgnore: action = rvhsIgnore; break;
    case rvhunspellhelper_detail::ResultIgnoreAll: action = rvhsIgnoreAll; break;
    case rvhunspellhelper_detail::ResultChangeAll: action = rvhsChangeAll; break;
    default: return false;  // cancelled: the walk ends, the changes made stay
  }
  if (FRVHunSpell->OnSpellFormAction) FRVHunSpell->OnSpellFormAction(FRVHunSpell, FWord, corrected, action);
  switch (action) {
    case rvhsAdd: FRVHunSpell->AddToDictionary(FWord); break;
    case rvhsIgnoreAll: FRVHunSpell->AddToIgnoreList(FWord); break;
    case rvhsChangeAll: FRVHunSpell->AddReplacement(FWord, corrected); [[fallthrough]];
    case rvhsChange:
      if (frm->IsReplacingItemText()) {
        FText = corrected;
        FTextChanged = true;
      } else {
        FWord = beforePeriod(corrected);
        FWordChanged = true;
      }
      break;
    case rvhsIgnore: break;
  }
  return true;
}

void RVConnectLiveSpelling(TCustomViroZere* Viewer, TRVHunSpell* Speller) {
  // The viewer's worker may be calling the handler being replaced.
  const TRVLiveSpellingPause pause{Viewer};
  if (!Speller) {
    Viewer->OnSpellingCheck = nullptr;
    return;
  }
  Viewer->OnSpellingCheck = [Speller](TObject*, const TRVUnicodeString& AWord, int, bool& Misspelled) {
    Misspelled = !Speller->Spell(AWord);
  };
}
