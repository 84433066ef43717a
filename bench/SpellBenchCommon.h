// Shared by the spelling benchmark programs: the words of a document as the live spelling cuts
// them, one live-spelling pass run to its end, and the word counters.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

#include "engine/document/CustomRVData.h"
#include "engine/foundation/RVUni.h"
#include "engine/viewer/RVViroZere.h"
#include "engine/viewer/RVWordEnumThread.h"
#include "platform/base/Threads.h"
#include "support/GeneratedDocument.h"
#include "support/RTFSample.h"

namespace {

// Calls Word(Text, StyleNo) on every word of the text items of Data, cut as the live spelling's
// worker cuts them: at delimiters, "&" and apostrophes at a word's edges. The document's delimiter
// test is asked once for every code unit beforehand, so that cutting costs no more than the
// worker's own table of them; each word is copied into one string kept from word to word.
template <class TWord>
void ForEachSpellingWord(TCustomRVData& Data, TWord&& Word) {
  std::vector<bool> delimiter(65536);
  for (std::size_t c = 0; c < delimiter.size(); ++c) delimiter[c] = Data.IsDelimiterW(static_cast<TRVUnicodeChar>(c));
  auto isDelimiter = [&delimiter](TRVUnicodeChar c) { return delimiter[c]; };
  TRVUnicodeString word;
  for (int i = 0; i < Data.ItemCount(); ++i) {
    const int styleNo = Data.GetItem(i)->StyleNo;
    if (styleNo < 0) continue;
    const TRVUnicodeString& text = Data.GetItemTextW(i);
    const std::size_t n = text.size();
    std::size_t p = 0;
    while (p < n) {
      while (p < n && (text[p] == u'&' || isDelimiter(text[p]) || IsApostrophe(text[p]))) ++p;
      if (p >= n) break;
      const std::size_t start = p;
      while (p < n && text[p] != u'&' && !isDelimiter(text[p]) &&
             !(IsApostrophe(text[p]) && (p + 1 >= n || isDelimiter(text[p + 1]))))
        ++p;
      word.assign(text, start, p - start);
      Word(static_cast<const TRVUnicodeString&>(word), styleNo);
    }
  }
}

// clang-format off
inline const char16_t* const kRussian[] = {
    u"и", u"в", u"не", u"на", u"что", u"с", u"по", u"это", u"как", u"он", u"документ", u"страница",
    u"абзац", u"река", u"камень", u"книга", u"счёт", u"столбец", u"квартал", u"между", u"соглашение",
    u"обстоятельства", u"ответственность", u"приблизительно", u"значительный", u"развитие",
    u"правительство", u"информация", u"опыт", u"окружающая", u"различный", u"важный", u"следующий",
    u"без", u"через", u"потому", u"однако", u"пример", u"вопрос", u"дети", u"утро", u"вечер", u"окно",
    u"гавань", u"библиотека", u"фонарь", u"сад", u"луг", u"деревня", u"путешествие", u"кухня",
    u"погода", u"письмо", u"число", u"люди", u"маленький", u"должен", u"вокруг", u"после", u"под",
    u"годы", u"государство", u"мир", u"дом", u"вода", u"свет", u"большой", u"великий", u"ранний",
    u"часто", u"никогда", u"снова", u"ещё", u"довольно", u"Москва", u"Новосибирск", u"Тавреллопад",
    u"превет", u"малако", u"харошый", u"сабака"};
// clang-format on
constexpr int kRussianSize = sizeof kRussian / sizeof *kRussian;

// The generated document of Pages pages and Russian paragraphs of 40 to 120 words, a quarter as
// many; with Filler, the corpus-like document: paragraphs of Latin filler and made-up words too,
// an eighth as many (tests/support/RTFSample.h).
inline void BuildSpellingDocument(TCustomRVData& Doc, int Pages, bool Filler = false) {
  const TGeneratedDocumentInfo info = GenerateDocument(Doc, {.Seed = 7, .Pages = Pages, .Pictures = false});
  TGenRandom r(11);
  for (int p = 0; p < info.Paragraphs / 4; ++p) {
    std::u16string s;
    for (int w = r.Range(40, 120); w > 0; --w) {
      if (!s.empty()) s += r.Chance(8) ? u", " : u" ";
      s += kRussian[r.Range(0, kRussianSize - 1)];
    }
    Doc.AddNL(s + u".", gtsBody, gpsBody);
  }
  for (int p = 0; Filler && p < info.Paragraphs / 8; ++p)
    Doc.AddNL(rtf_sample_detail::FillerText(r, r.Range(30, 90)) + u".", gtsBody, gpsBody);
}

// Starts the viewer's live spelling and serves the worker until it has parked after its pass.
inline void RunLiveSpellingPass(TCustomViroZere& V) {
  V.StartLiveSpelling();
  TRVWordEnumThread* t = V.GetRootWordEnumThread();
  while (!(t->GetSuspended() && t->GetWorkingStatus() == 0)) CheckSynchronize(10);
}

// The words checked an iteration and the words a second.
inline void ReportWords(benchmark::State& state, double words) {
  state.counters["words"] = words;
  state.counters["words/s"] = benchmark::Counter(words, benchmark::Counter::kIsIterationInvariantRate);
}

// The same with the words found misspelled.
inline void ReportWords(benchmark::State& state, double words, double misspelled) {
  ReportWords(state, words);
  state.counters["misspelled"] = misspelled;
}

}  // namespace
