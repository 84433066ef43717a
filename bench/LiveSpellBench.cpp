// The live-spelling pass over the generated 300-page document with a trivial checker (it accepts
// every word), beside a plain loop that cuts the same item texts into the same words and calls
// the same checker, in the same program. The pass runs in the worker thread at its lowest
// priority while the main thread waits for it to park, so the figure is the process's CPU time
// (both threads); the worker's own cost is the difference to the plain loop: its walk over the
// items, its state lock around each word, and the calls that tell the main thread the pass ended.
//
// The second pair does the same with the spelling component as the checker (the en_US and ru_RU
// dictionaries of Debian's packages): the editor's live-spelling pass against the plain loop
// asking the component about the same words, each pass a first one (the component's answers for
// the words it met forgotten before it).
//
// The corpus pair: the first pass over the corpus-like document (SpellBench's with paragraphs of
// Latin filler and made-up words) at 300 and 3,000 pages by a fresh component naming every
// installed dictionary as the program does, beside the same with the dictionaries of the
// document's own languages alone (en_US and ru_RU).
//
// The third group is the work after a key: a misspelt word typed into a paragraph in the middle
// of a 30-page and a 3,000-page document with live spelling, beside the same keys without it and
// the component asked about the paragraph's words alone (the least the check after the keys can
// cost); its counters give the words checked after the keys and the delay to the underline.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "EditorPageBench.h"
#include "engine/document/RVItem.h"
#include "engine/editor/RVEdit.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/foundation/RVUni.h"
#include "engine/styles/RVStyle.h"
#include "engine/viewer/RVViroZere.h"
#include "engine/viewer/RVWordEnumThread.h"
#include "platform/base/Threads.h"
#include "platform/ui/Input.h"
#include "platform/ui/Messages.h"
#include "spelling/RVHunSpell.h"
#include "spelling/RVHunSpellHelper.h"
#include "support/GeneratedDocument.h"

#include "SpellBenchCommon.h"

namespace {

struct TSpellDoc {
  TRVStyle Sheet{nullptr};
  std::unique_ptr<TViroZere> V;
  long long Words = 0;  // counted by the checker
  std::function<void(TObject*, const TRVUnicodeString&, int, bool&)> Checker;

  TSpellDoc() {
    SetGeneratedDocumentStyles(Sheet);
    V = std::make_unique<TViroZere>(nullptr);
    V->SetStyle(&Sheet);
    GenerateDocument(*V->GetRVData(), {.Seed = 7, .Pages = 300, .Pictures = true});
    Checker = [this](TObject*, const TRVUnicodeString& Word, int, bool& Misspelled) {
      ++Words;
      Misspelled = Word.empty();
    };
    V->OnSpellingCheck = Checker;
  }
};

// Kept until the process ends: windows cannot be destroyed after the application object.
TSpellDoc& Doc() {
  static TSpellDoc* doc = new TSpellDoc();
  return *doc;
}

void BM_LiveSpellingPass(benchmark::State& state) {
  TSpellDoc& d = Doc();
  long long words = 0;
  for (auto _ : state) {
    d.Words = 0;
    RunLiveSpellingPass(*d.V);
    words = d.Words;
  }
  ReportWords(state, static_cast<double>(words));
}

// The same words through the same checker, without a thread: every text item's text cut at
// delimiters, "&" and apostrophes as the worker cuts it.
template <class TChecker>
void CheckEveryWord(TCustomRVData* data, TObject* Sender, const TChecker& Checker) {
  ForEachSpellingWord(*data, [&](const TRVUnicodeString& Word, int StyleNo) {
    bool misspelled = false;
    Checker(Sender, Word, StyleNo, misspelled);
    benchmark::DoNotOptimize(misspelled);
  });
}

void BM_LiveSpellingPass_PlainLoop(benchmark::State& state) {
  TSpellDoc& d = Doc();
  long long words = 0;
  for (auto _ : state) {
    d.Words = 0;
    CheckEveryWord(d.V->GetRVData(), d.V.get(), d.Checker);
    words = d.Words;
  }
  ReportWords(state, static_cast<double>(words));
}

// ---- with the spelling component as the checker ----

struct THunSpellDoc {
  TRVStyle Sheet{nullptr};
  TRVHunSpell Speller{nullptr};
  std::unique_ptr<TViroZere> V;
  std::function<void(TObject*, const TRVUnicodeString&, int, bool&)> Checker;
  std::atomic<long long> Words{0}, MisspelledWords{0};
  bool Loaded = false;

  THunSpellDoc() {
    SetGeneratedDocumentStyles(Sheet);
    Speller.SetDictDir(u"/usr/share/hunspell");
    Loaded = Speller.GetDictionaries()->Add()->Load(u"en_US") && Speller.GetDictionaries()->Add()->Load(u"ru_RU");
    V = std::make_unique<TViroZere>(nullptr);
    V->SetStyle(&Sheet);
    GenerateDocument(*V->GetRVData(), {.Seed = 7, .Pages = 300, .Pictures = true});
    // The component's check, counted.
    RVConnectLiveSpelling(V.get(), &Speller);
    auto check = V->OnSpellingCheck;
    Checker = [this, check](TObject* Sender, const TRVUnicodeString& Word, int StyleNo, bool& Misspelled) {
      check(Sender, Word, StyleNo, Misspelled);
      ++Words;
      if (Misspelled) ++MisspelledWords;
    };
    V->OnSpellingCheck = Checker;
  }
};

THunSpellDoc& HunSpellDoc() {
  static THunSpellDoc* doc = new THunSpellDoc();
  return *doc;
}

void BM_LiveSpellingPass_HunSpell(benchmark::State& state) {
  THunSpellDoc& d = HunSpellDoc();
  if (!d.Loaded) {
    state.SkipWithError("the en_US and ru_RU dictionaries (hunspell-en-us, hunspell-ru) are needed");
    return;
  }
  long long words = 0, misspelled = 0;
  for (auto _ : state) {
    d.Words = 0;
    d.MisspelledWords = 0;
    // Each pass a first one: the component keeps its answers for the words it met.
    d.Speller.ForgetAnswers();
    RunLiveSpellingPass(*d.V);
    words = d.Words;
    misspelled = d.MisspelledWords;
  }
  ReportWords(state, static_cast<double>(words), static_cast<double>(misspelled));
}

// The peer: the same words asked of the component in a plain loop on this thread.
void BM_LiveSpellingPass_HunSpellPlainLoop(benchmark::State& state) {
  THunSpellDoc& d = HunSpellDoc();
  if (!d.Loaded) {
    state.SkipWithError("the en_US and ru_RU dictionaries (hunspell-en-us, hunspell-ru) are needed");
    return;
  }
  long long words = 0;
  for (auto _ : state) {
    d.Words = 0;
    d.Speller.ForgetAnswers();
    CheckEveryWord(d.V->GetRVData(), d.V.get(), d.Checker);
    words = d.Words;
  }
  ReportWords(state, static_cast<double>(words));
}

// ---- the corpus-like document with every installed dictionary ---------------------------------

// The document of SpellBench with paragraphs of Latin filler and made-up words (which the English
// and Russian dictionaries reject) at Pages pages, in a viewer.
struct TCorpusDoc {
  TRVStyle Sheet{nullptr};
  std::unique_ptr<TViroZere> V;

  explicit TCorpusDoc(int Pages) {
    SetGeneratedDocumentStyles(Sheet);
    V = std::make_unique<TViroZere>(nullptr);
    V->SetStyle(&Sheet);
    BuildSpellingDocument(*V->GetRVData(), Pages, /*Filler=*/true);
  }
};

TCorpusDoc& CorpusDoc(int Pages) {
  static std::map<int, TCorpusDoc*> docs;
  TCorpusDoc*& d = docs[Pages];
  if (!d) d = new TCorpusDoc(Pages);
  return *d;
}

// A folder of links to the machine's en_US and ru_RU dictionaries: the document's own languages.
const char16_t* OwnLanguagesFolder() {
  static const std::u16string folder = [] {
    const std::string dir = std::filesystem::temp_directory_path().string() + "/tavrelo-livespell-own-languages";
    std::filesystem::create_directories(dir);
    for (const char* file : {"en_US.aff", "en_US.dic", "ru_RU.aff", "ru_RU.dic"}) {
      std::error_code ec;
      std::filesystem::remove(dir + "/" + file, ec);
      std::filesystem::create_symlink(std::string("/usr/share/hunspell/") + file, dir + "/" + file, ec);
    }
    return Utf8ToUnicode(dir);
  }();
  return folder.c_str();
}

// The pass over the corpus-like document as the program's first pass after opening it: a fresh
// component names the dictionaries of Folder as the program does (each loading its words at the
// first word that needs it, in the worker), then the pass to its end. Counters: the words the
// dictionaries were asked about and the dictionaries loaded.
void CorpusPass(benchmark::State& state, const char16_t* Folder) {
  TCorpusDoc& d = CorpusDoc(static_cast<int>(state.range(0)));
  double asked = 0, loaded = 0;
  for (auto _ : state) {
    TRVHunSpell speller(nullptr);
    speller.SetCustomDictionaryFileName(u"/nonexistent/customdic.txt");
    speller.SetDictDir(Folder);
    speller.SetPreferredLanguages({u"en", u"en", u"ru"});
    speller.LoadDictionaries({u"en", u"ru"}, rvdlWhenNeeded);
    speller.LoadDictionaries({}, rvdlWhenNeeded);
    RVConnectLiveSpelling(d.V.get(), &speller);
    RunLiveSpellingPass(*d.V);
    RVConnectLiveSpelling(d.V.get(), nullptr);
    asked = loaded = 0;
    for (int i = 0; i < speller.GetDictionaries()->Count(); ++i) {
      asked += static_cast<double>(speller.GetDictionaries()->Items(i)->GetAsked());
      loaded += speller.GetDictionaries()->Items(i)->GetActive();
    }
  }
  state.counters["asked"] = asked;
  state.counters["loaded"] = loaded;
}

void BM_LiveSpellingPass_Corpus(benchmark::State& state) { CorpusPass(state, u"/usr/share/hunspell"); }

// The peer: the same with the dictionaries of the document's languages alone.
void BM_LiveSpellingPass_Corpus_OwnLanguages(benchmark::State& state) { CorpusPass(state, OwnLanguagesFolder()); }

// ---- the work after a key ---------------------------------------------------------------------

// A word typed at the end of a paragraph in the middle of a document of Pages pages, in an editor
// window, with live spelling by the spelling component (or none, for the peer without it). The
// keys " teh " end a misspelt word; the worker checks after the pause that follows them. The
// figure is the process's CPU time (both threads) of the keys, the worker's check after them and
// taking the keys back (Backspace, outside the timing); the counters are the words the worker
// checked after the keys, the items it stepped onto, and the wall time from the last key to the
// misspelling's mark on the item.
struct TKeyDoc {
  TRVStyle Sheet{nullptr};
  TRVHunSpell Speller{nullptr};
  std::unique_ptr<TViroZereEdit> Editor;
  std::function<void(TObject*, const TRVUnicodeString&, int, bool&)> Check;  // the component's
  std::atomic<long long> Words{0};
  bool Loaded = false;
  int ItemNo = -1;  // the paragraph typed into
  int Items = 0;

  TKeyDoc(int Pages, bool Spelling) {
    SetGeneratedDocumentStyles(Sheet);
    Speller.SetDictDir(u"/usr/share/hunspell");
    Loaded = Speller.GetDictionaries()->Add()->Load(u"en_US");
    Editor = OpenPageEditor(Sheet);
    GenerateDocument(*Editor->GetRVData(), {.Seed = 7, .Pages = Pages, .Pictures = true});
    FormatToPageWidth(*Editor);
    TRVEditRVData* data = Editor->GetEditRVData();
    Items = data->ItemCount();
    // A plain text item that ends its paragraph, from the middle on.
    for (int i = data->ItemCount() / 2; i + 1 < data->ItemCount(); ++i) {
      const int styleNo = data->GetItem(i)->StyleNo;
      if (styleNo >= 0 && !Sheet.TextStyles()->Items(styleNo)->Jump && data->GetItemTextW(i).size() > 20 &&
          data->IsParaStart(i + 1)) {
        ItemNo = i;
        break;
      }
    }
    if (!Loaded || !Spelling) return;
    RVConnectLiveSpelling(Editor.get(), &Speller);
    Check = Editor->OnSpellingCheck;
    Editor->OnSpellingCheck = [this](TObject* Sender, const TRVUnicodeString& Word, int StyleNo, bool& Misspelled) {
      ++Words;
      Check(Sender, Word, StyleNo, Misspelled);
    };
    RunLiveSpellingPass(*Editor);
  }
  TRVEditRVData* Data() const { return Editor->GetEditRVData(); }
};

TKeyDoc& KeyDoc(int Pages, bool Spelling) {
  // Kept until the process ends: windows cannot be destroyed after the application object.
  static std::map<std::pair<int, bool>, TKeyDoc*> docs;
  TKeyDoc*& d = docs[{Pages, Spelling}];
  if (!d) d = new TKeyDoc(Pages, Spelling);
  return *d;
}

const std::u16string kKeys = u" teh ";

// Types the keys at the end of the paragraph; with live spelling, serves the worker until it has
// marked the word and parked, and gives the time from the last key to the mark.
double TypeMisspeltWord(TKeyDoc& d, bool Spelling) {
  TRVEditRVData* data = d.Data();
  const int len = static_cast<int>(data->GetItemTextW(d.ItemNo).size());
  data->SetCaretAtItem(d.ItemNo, len + 1);
  data->ChangeCaret();
  for (char16_t c : kKeys) d.Editor->Perform(WM_CHAR, c, 0);
  const auto keyed = std::chrono::steady_clock::now();
  if (!Spelling) return 0;
  TCustomRVItemInfo* item = data->GetItem(d.ItemNo);
  double underline = -1;
  // A word never marked is a fault: given up after five seconds (the result is then negative).
  for (;;) {
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - keyed).count();
    if (underline < 0 && item->IsMisspelled(len + 2)) underline = ms;
    TRVWordEnumThread* t = d.Editor->GetRootWordEnumThread();
    if (t->GetSuspended() && t->GetWorkingStatus() == 0 && PendingSynchronizeCount() == 0 && underline >= 0) break;
    if (ms > 5000) return -1;
    CheckSynchronize(1);
  }
  return underline;
}

// Takes the keys back (Backspace) and waits for the worker's check after them.
void TakeKeysBack(TKeyDoc& d) {
  for (std::size_t i = 0; i < kKeys.size(); ++i) {
    d.Editor->Perform(WM_KEYDOWN, VK_BACK, 0);
    d.Editor->Perform(WM_KEYUP, VK_BACK, 0);
  }
  if (TRVWordEnumThread* t = d.Editor->GetRootWordEnumThread())
    while (!(t->GetSuspended() && t->GetWorkingStatus() == 0 && PendingSynchronizeCount() == 0)) CheckSynchronize(1);
}

void KeyBench(benchmark::State& state, bool Spelling) {
  const int pages = static_cast<int>(state.range(0));
  TKeyDoc& d = KeyDoc(pages, Spelling);
  if (!d.Loaded) {
    state.SkipWithError("the en_US dictionary (hunspell-en-us) is needed");
    return;
  }
  if (d.ItemNo < 0) {
    state.SkipWithError("no paragraph to type into");
    return;
  }
  double underline = 0, words = 0, walked = 0;
  for (auto _ : state) {
    d.Words = 0;
    TRVWordEnumThread* t = d.Editor->GetRootWordEnumThread();
    const std::size_t walkedBefore = t ? t->ItemsWalked() : 0;
    const double ms = TypeMisspeltWord(d, Spelling);
    if (ms < 0) {
      state.SkipWithError("the misspelt word was not marked");
      return;
    }
    underline += ms;
    words += static_cast<double>(d.Words.load());
    if (t) walked += static_cast<double>(t->ItemsWalked() - walkedBefore);
    state.PauseTiming();
    const std::size_t length = d.Data()->GetItemTextW(d.ItemNo).size();
    const bool typed = d.Data()->GetItemTextW(d.ItemNo).ends_with(kKeys);
    TakeKeysBack(d);
    const bool back = d.Data()->GetItemTextW(d.ItemNo).size() + kKeys.size() == length;
    state.ResumeTiming();
    if (!typed || !back) {
      state.SkipWithError("the keys did not go into the paragraph or were not taken back");
      return;
    }
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["items"] = d.Items;
  if (Spelling) {
    state.counters["underline_ms"] = underline / n;
    state.counters["words_after_key"] = words / n;
    state.counters["items_walked_after_key"] = walked / n;
  }
}

void BM_LiveSpellingAfterKey(benchmark::State& state) { KeyBench(state, true); }

// The peer: the same keys in the same document without live spelling.
void BM_LiveSpellingAfterKey_NoSpelling(benchmark::State& state) { KeyBench(state, false); }

// The floor: the component asked about the words of the paragraph as the keys leave it, in a
// plain loop on this thread.
void BM_LiveSpellingAfterKey_ParagraphWords(benchmark::State& state) {
  TKeyDoc& d = KeyDoc(static_cast<int>(state.range(0)), true);
  if (!d.Loaded || d.ItemNo < 0) {
    state.SkipWithError("the en_US dictionary (hunspell-en-us) is needed");
    return;
  }
  TRVEditRVData* data = d.Data();
  const TRVUnicodeString text = data->GetItemTextW(d.ItemNo) + kKeys;
  std::vector<TRVUnicodeString> words;
  std::size_t p = 0;
  while (p < text.size()) {
    while (p < text.size() && data->IsDelimiterW(text[p])) ++p;
    const std::size_t start = p;
    while (p < text.size() && !data->IsDelimiterW(text[p])) ++p;
    if (p > start) words.push_back(text.substr(start, p - start));
  }
  for (auto _ : state) {
    for (const TRVUnicodeString& w : words) {
      bool misspelled = false;
      d.Check(d.Editor.get(), w, 0, misspelled);
      benchmark::DoNotOptimize(misspelled);
    }
  }
  state.counters["words"] = static_cast<double>(words.size());
}

}  // namespace

BENCHMARK(BM_LiveSpellingPass)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiveSpellingPass_PlainLoop)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiveSpellingPass_HunSpell)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiveSpellingPass_HunSpellPlainLoop)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiveSpellingPass_Corpus)->Arg(300)->Arg(3000)->MeasureProcessCPUTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiveSpellingPass_Corpus_OwnLanguages)
    ->Arg(300)
    ->Arg(3000)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LiveSpellingAfterKey)->Arg(30)->Arg(3000)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LiveSpellingAfterKey_NoSpelling)
    ->Arg(30)
    ->Arg(3000)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LiveSpellingAfterKey_ParagraphWords)->Arg(30)->Arg(3000)->Unit(benchmark::kMicrosecond);
