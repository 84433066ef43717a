#include "spelling/RVHunSpellHelper.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "engine/document/CustomRVData.h"
#include "engine/editor/RVEdit.h"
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

}  // namespace rvhunspellhelper_detail

TRVSpellContext RVSpellContextAt(TCustomRVData* RVData, int ItemNo, int Offs) {
  using namespace rvhunspellhelper_detail;
  TRVSpellContext context;
  if (!RVData || ItemNo < 0 || ItemNo >= RVData->ItemCount()) return context;
  std::vector<TRVUnicodeString> before, after;  // the nearest first
  const std::vector<TPlacedWord> own = WordsOfItem(RVData, ItemNo);
  for (auto w = own.rbegin(); w != own.rend(); ++w)
    if (w->Pos + static_cast<int>(w->Word.size()) < Offs) before.push_back(w->Word);
  for (const TPlacedWord& w : own)
    if (w.Pos > Offs) after.push_back(w.Word);
  for (int i = ItemNo - 1; i >= 0 && i >= ItemNo - kItemsLooked && before.size() < kNeighbourWords; --i) {
    const std::vector<TPlacedWord> words = WordsOfItem(RVData, i);
    for (auto w = words.rbegin(); w != words.rend(); ++w) before.push_back(w->Word);
  }
  for (int i = ItemNo + 1; i < RVData->ItemCount() && i <= ItemNo + kItemsLooked && after.size() < kNeighbourWords; ++i)
    for (TPlacedWord& w : WordsOfItem(RVData, i)) after.push_back(std::move(w.Word));
  before.resize(std::min(before.size(), kNeighbourWords));
  after.resize(std::min(after.size(), kNeighbourWords));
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
  TRVUnicodeString replaceTo;
  if (FRVHunSpell->FindReplacement(FWord, replaceTo)) {
    FWord = replaceTo;
    FWordChanged = true;
    return true;
  }
  if (FRVHunSpell->Spell(FWord)) return true;

  SelectCurrentWord();
  CreateDialog();
  if (!frm) return false;  // no dialog to ask: the check cannot go on
  if (TStrings* list = frm->GetStringsForSuggestions())
    frm->SetOwnLanguageSuggestions(
        FRVHunSpell->Suggest(FWord, *list, RVSpellContextAt(FRVData->GetRVData(), FItemNo, FStartOffs)));
  frm->Fill(FWord, FText, FStartOffs, FEndOffs, FFontStyle);
  FDialogShown = true;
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
        FWord = corrected;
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
