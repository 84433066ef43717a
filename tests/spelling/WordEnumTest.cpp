// The word enumerator: which words it visits and where it starts, how a replaced word or item
// text is put into the document (undoably) and where the walk goes on after it, and the
// documents that items hold.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/document/RVBreakItem.h"
#include "engine/document/RVItem.h"
#include "engine/document/RVNoteItems.h"
#include "engine/foundation/RVWordPainter.h"
#include "platform/base/Classes.h"
#include "platform/graphics/DeviceContext.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Messages.h"
#include "spelling/RVHunSpellHelper.h"
#include "spelling/RVWordEnum.h"
#include "spelling/SpellCheckFixture.h"
#include "spelling/SpellEditorFixture.h"
#include "support/LiveSpellWait.h"
#include "support/TwoBoxesItem.h"

namespace {

using namespace spell_check_fixture;
using Words = std::vector<std::u16string>;

// Records every word with its item and position; Answer may change it or stop the walk.
class TRecordingEnumerator : public TRVWordEnumerator {
 public:
  Words Seen;
  std::vector<int> Items;
  std::function<bool(TRecordingEnumerator&)> Answer;

  TRVUnicodeString& Word() { return FWord; }
  TRVUnicodeString& Text() { return FText; }
  void ChangeWord(const TRVUnicodeString& W) {
    FWord = W;
    FWordChanged = true;
  }
  void ChangeText(const TRVUnicodeString& T) {
    FText = T;
    FTextChanged = true;
  }
  void SetPauseEvery(int Words) { FCounterMax = Words; }
  int Start() const { return FStartOffs; }
  int End() const { return FEndOffs; }
  TFontInfo* FontStyle() const { return FFontStyle; }

 protected:
  bool ProcessWord() override {
    Seen.push_back(FWord);
    Items.push_back(FItemNo);
    return Answer ? Answer(*this) : true;
  }
};

struct WordEnumTest : SpellEditorFixture {
  TRecordingEnumerator Enum;

  Words RunFrom(TRVEnumScope Scope) {
    Enum.Seen.clear();
    Enum.Run(Editor.get(), Scope);
    return Enum.Seen;
  }
};

TEST_F(WordEnumTest, WordsAreCutAtDelimitersAmpersandsAndOuterApostrophes) {
  struct Case {
    const char16_t* Text;
    Words Expected;
  } const cases[] = {
      {u"don't stop", {u"don't", u"stop"}},
      {u"the dogs'", {u"the", u"dogs"}},
      {u"'quoted' word", {u"quoted", u"word"}},
      {u"it\u2019s o\u0092k", {u"it\u2019s", u"o\u0092k"}},
      {u"a&b", {u"a", u"b"}},
      {u"rock'&roll", {u"rock", u"roll"}},
      {u"tab\tsep, comma.  end", {u"tab", u"sep", u"comma", u"end"}},
      {u"double''quote", {u"double", u"quote"}},
      {u"  ", {}},
  };
  for (const Case& c : cases) {
    Data->Clear();
    Add(c.Text);
    Format();
    EXPECT_EQ(RunFrom(rvesFromStart), c.Expected) << ToUtf8(c.Text);
  }
}

TEST_F(WordEnumTest, SymbolFontsAndHiddenTextAreSkippedUnlessHiddenTextIsShown) {
  Sheet.TextStyles()->Items(1)->Charset = SYMBOL_CHARSET;
  Sheet.TextStyles()->Items(2)->Options.Include(rvteoHidden);
  Add(u"one");
  Add(u"abc", 1, true);
  Add(u"secret", 2, true);
  Add(u"two", 0, true);
  Format();
  EXPECT_EQ(RunFrom(rvesFromStart), (Words{u"one", u"two"}));
  Editor->SetOptions(Editor->GetOptions() + rvoShowHiddenText);
  EXPECT_EQ(RunFrom(rvesFromStart), (Words{u"one", u"secret", u"two"}));
}

TEST_F(WordEnumTest, FromTheCaretStartsAtTheCaretWordAndFromTheVeryEndStartsOver) {
  Add(u"alpha beta");
  Add(u"gamma delta");
  Format();
  // Inside "delta": the word is visited whole; nothing before it.
  Editor->SetSelectionBounds(1, 9, 1, 9);
  EXPECT_EQ(RunFrom(rvesFromCursor), (Words{u"delta"}));
  // Behind the end of item 0: item 1 from its start.
  Editor->SetSelectionBounds(0, 11, 0, 11);
  EXPECT_EQ(RunFrom(rvesFromCursor), (Words{u"gamma", u"delta"}));
  // The very end of the document: everything.
  Editor->SetSelectionBounds(1, 12, 1, 12);
  EXPECT_EQ(RunFrom(rvesFromCursor), (Words{u"alpha", u"beta", u"gamma", u"delta"}));
  // A selection counts from its start, whichever way it was made.
  Editor->SetSelectionBounds(1, 4, 0, 8);
  EXPECT_EQ(RunFrom(rvesFromCursor), (Words{u"beta", u"gamma", u"delta"}));
  EXPECT_FALSE(Enum.GetWorking());
}

TEST_F(WordEnumTest, AroundGoesFromTheCaretToTheEndThenFromTheStartUpToTheCaretWord) {
  struct Case {
    int Item, Pos;
    Words Expected;
  } const cases[] = {
      // Inside "delta": its word first, then round to it, not again.
      {1, 9, {u"delta", u"alpha", u"beta", u"gamma"}},
      {0, 1, {u"alpha", u"beta", u"gamma", u"delta"}},
      {0, 7, {u"beta", u"gamma", u"delta", u"alpha"}},
      // The very end: once from the start.
      {1, 12, {u"alpha", u"beta", u"gamma", u"delta"}},
  };
  Add(u"alpha beta");
  Add(u"gamma delta");
  Format();
  for (const Case& c : cases) {
    Editor->SetSelectionBounds(c.Item, c.Pos, c.Item, c.Pos);
    EXPECT_EQ(RunFrom(rvesFromCursorAround), c.Expected) << c.Item << ":" << c.Pos;
  }
  // Words replaced in the second round before the caret's word move the round's end with it.
  Editor->SetSelectionBounds(0, 7, 0, 7);
  Enum.Answer = [](TRecordingEnumerator& e) {
    if (e.Word() == u"alpha") e.ChangeWord(u"al");
    return true;
  };
  EXPECT_EQ(RunFrom(rvesFromCursorAround), (Words{u"beta", u"gamma", u"delta", u"alpha"}));
  EXPECT_EQ(Texts(), "al beta|gamma delta");
  // A walk stopped in the first round does not go round.
  Editor->SetSelectionBounds(0, 7, 0, 7);
  Enum.Answer = [](TRecordingEnumerator& e) { return e.Word() != u"gamma"; };
  EXPECT_EQ(RunFrom(rvesFromCursorAround), (Words{u"beta", u"gamma"}));
}

TEST_F(WordEnumTest, TheContextOfAWordIsItsOwnSentence) {
  struct Case {
    std::vector<const char16_t*> Paragraph;  // the items of one paragraph ("|" starts another)
    int Item;
    const char16_t* Word;
    Words Expected;  // the nearest first before the word, then those after it
  } const cases[] = {
      {{u"Wir freuen uns auf Ihre Antwort. This sentense is wrong."}, 0, u"sentense", {u"This", u"is", u"wrong"}},
      {{u"This sentense is wrong! Wir freuen uns."}, 0, u"sentense", {u"This", u"is", u"wrong"}},
      // A point inside a number ends no sentence; a sentence goes on over items.
      {{u"Das ist 3.5 mal ein", u" Fehlre mit Punkten. Next"},
       1,
       u"Fehlre",
       {u"ein", u"mal", u"5", u"3", u"ist", u"Das", u"mit", u"Punkten"}},
      {{u"Ende. ", u"Anfang Fehlre"}, 1, u"Fehlre", {u"Anfang"}},
      // Another paragraph is another sentence.
      {{u"one two", u"|drei Fehlre"}, 1, u"Fehlre", {u"drei"}},
      // A word that is a sentence alone: the text around it tells.
      {{u"Gut. Fehlre. Sehr gut."}, 0, u"Fehlre", {u"Gut", u"Sehr", u"gut"}},
  };
  for (const Case& c : cases) {
    Data->Clear();
    for (std::size_t i = 0; i < c.Paragraph.size(); ++i) {
      std::u16string t = c.Paragraph[i];
      const bool newPara = i == 0 || t[0] == u'|';
      if (t[0] == u'|') t.erase(0, 1);
      Add(t, 0, !newPara);
    }
    Format();
    const std::u16string text = Data->GetItemTextW(c.Item);
    const int offs = static_cast<int>(text.find(c.Word)) + 1;
    EXPECT_EQ(RVSpellContextAt(Data, c.Item, offs).Neighbours, c.Expected) << ToUtf8(text);
  }
}

TEST_F(WordEnumTest, ReplacedWordsGoIntoTheDocumentAsOneUndoableStepEachAndTheWalkGoesOnBehindThem) {
  Add(u"Teh cat sat on teh mat");
  Add(u"and lenghty tails");
  Format();
  Enum.Answer = [](TRecordingEnumerator& e) {
    if (e.Word() == u"teh" || e.Word() == u"Teh") e.ChangeWord(e.Word() == u"Teh" ? u"The" : u"the");
    if (e.Word() == u"lenghty") e.ChangeWord(u"long");
    return true;
  };
  EXPECT_EQ(RunFrom(rvesFromStart),
            (Words{u"Teh", u"cat", u"sat", u"on", u"teh", u"mat", u"and", u"lenghty", u"tails"}));
  EXPECT_EQ(Texts(), "The cat sat on the mat|and long tails");
  Editor->Undo();
  EXPECT_EQ(Texts(), "The cat sat on the mat|and lenghty tails");
  Editor->Undo();
  Editor->Undo();
  EXPECT_EQ(Texts(), "Teh cat sat on teh mat|and lenghty tails");
}

TEST_F(WordEnumTest, AWholeNewItemTextIsCheckedAgainFromItsFirstChangedWord) {
  Add(u"one twoo three four");
  Format();
  int rounds = 0;
  Enum.Answer = [&rounds](TRecordingEnumerator& e) {
    // The user rewrites the item at "twoo" (its start and its word).
    if (e.Word() == u"twoo" && rounds++ == 0) e.ChangeText(u"one two thre four");
    return true;
  };
  EXPECT_EQ(RunFrom(rvesFromStart), (Words{u"one", u"twoo", u"two", u"thre", u"four"}));
  EXPECT_EQ(Texts(), "one two thre four");
  // A change before the word goes back to the word it changed.
  Data->Clear();
  Add(u"alpha beta gamma");
  Format();
  rounds = 0;
  Enum.Answer = [&rounds](TRecordingEnumerator& e) {
    if (e.Word() == u"gamma" && rounds++ == 0) e.ChangeText(u"alpha bet gamma");
    return true;
  };
  EXPECT_EQ(RunFrom(rvesFromStart), (Words{u"alpha", u"beta", u"gamma", u"bet", u"gamma"}));
}

TEST_F(WordEnumTest, AnEmptyReplacementRemovesTheWordAndARefusedChangeLeavesTheDocument) {
  Add(u"keep zap keep");
  Format();
  Enum.Answer = [](TRecordingEnumerator& e) {
    if (e.Word() == u"zap") e.ChangeWord(u"");
    return true;
  };
  EXPECT_EQ(RunFrom(rvesFromStart), (Words{u"keep", u"zap", u"keep"}));
  EXPECT_EQ(Texts(), "keep  keep");
  Editor->SetReadOnly(true);
  Enum.Answer = [](TRecordingEnumerator& e) {
    e.ChangeWord(u"x");
    return true;
  };
  EXPECT_EQ(RunFrom(rvesFromStart), (Words{u"keep", u"keep"}));
  EXPECT_EQ(Texts(), "keep  keep");
}

TEST_F(WordEnumTest, ReplacingAWholeItemThatMergesWithItsNeighbourGoesOnFromTheCaret) {
  // An item of another style between two of the same style in one paragraph.
  Add(u"abc", 0);
  Add(u"def ghi", 1, true);
  Add(u"jkl", 0, true);
  Format();
  Enum.Answer = [](TRecordingEnumerator& e) {
    if (e.Word() == u"def") e.ChangeText(u"");
    return true;
  };
  // The emptied item goes and its neighbours join: the walk goes on from the caret, where the
  // item that followed begins.
  EXPECT_EQ(RunFrom(rvesFromStart), (Words{u"abc", u"def", u"jkl"}));
  EXPECT_EQ(Texts(), "abcjkl");
}

TEST_F(WordEnumTest, StoppingEndsTheWalkAndKeepsEarlierChanges) {
  Add(u"one two three");
  Format();
  Enum.Answer = [](TRecordingEnumerator& e) {
    if (e.Word() == u"one") e.ChangeWord(u"ONE");
    return e.Word() != u"two";
  };
  EXPECT_EQ(RunFrom(rvesFromStart), (Words{u"one", u"two"}));
  EXPECT_EQ(Texts(), "ONE two three");
  EXPECT_FALSE(Enum.GetWorking());
}

TEST_F(WordEnumTest, TheWordComesWithItsPositionItemTextAndStyle) {
  Add(u"say helo", 1);
  Format();
  int start = 0, end = 0;
  TRVUnicodeString text;
  TFontInfo* font = nullptr;
  Enum.Answer = [&](TRecordingEnumerator& e) {
    if (e.Word() == u"helo") {
      start = e.Start();
      end = e.End();
      text = e.Text();
      font = e.FontStyle();
    }
    return true;
  };
  RunFrom(rvesFromStart);
  EXPECT_EQ(start, 5);
  EXPECT_EQ(end, 9);
  EXPECT_EQ(text, u"say helo");
  EXPECT_EQ(font, Sheet.TextStyles()->Items(1));
}

// A window that deletes the whole document when its posted message comes, as a user's edit
// made while the walk lets pending events run.
class TDeleteAllOnMessage : public TWinControl {
 public:
  using TWinControl::TWinControl;
  TCustomViroZereEdit* Target = nullptr;
  static constexpr Cardinal Msg = WM_USER + 77;
  void Dispatch(TMessage& Message) override {
    if (Message.Msg == Msg) {
      Target->SelectAll();
      Target->DeleteSelection();
      return;
    }
    TWinControl::Dispatch(Message);
  }
};

TEST_F(WordEnumTest, AnEditMadeWhilePendingEventsRunDoesNotDerailTheWalk) {
  Add(u"alpha beta gamma delta");
  Add(u"epsilon zeta");
  Format();
  TDeleteAllOnMessage editor(nullptr);
  editor.Target = Editor.get();
  editor.HandleNeeded();
  Enum.SetPauseEvery(2);
  Enum.Answer = [&editor](TRecordingEnumerator& e) {
    if (e.Word() == u"alpha") PostMessage(editor.GetHandle(), TDeleteAllOnMessage::Msg, 0, 0);
    return true;
  };
  // After "beta" the events run, the document is emptied, and the walk ends there.
  EXPECT_EQ(RunFrom(rvesFromStart), (Words{u"alpha", u"beta"}));
  EXPECT_EQ(Texts(), "");
}

TEST_F(WordEnumTest, DocumentsHeldByItemsAreWalkedInPlaceButNotesAreNot) {
  Add(u"before");
  auto* boxes = new TTwoBoxesItem(Data);
  boxes->Boxes[0]->AddNL(u"first box", 0, 0);
  boxes->Boxes[1]->AddNL(u"second box", 0, 0);
  Data->AddItem(u"", boxes);
  auto* note = new TRVFootnoteItemInfo(Data, 0, 1, false);
  note->GetDocument()->AddNL(u"note text", 0, 0);
  Data->AddItem(u"", note);
  Add(u"after", 0, true);
  Format();
  EXPECT_EQ(RunFrom(rvesFromStart), (Words{u"before", u"first", u"box", u"second", u"box", u"after"}));
}

// ---- the interactive check ------------------------------------------------------------------------

TEST_F(HunSpellCheckTest, ThreeMisspellingsChangeIgnoreAllAndAdd) {
  Add(u"Teh quick brwn fox");
  Add(u"jumps ovr the brwn dog");
  Format();
  std::string events;
  Speller->OnSpellFormLocalize = [&events](TObject*, TfrmRVCustomSpell*) { events += "localize "; };
  Speller->OnSpellForm = [&events](TObject*, TfrmRVCustomSpell*) { events += "form "; };
  Script.Answers = {{AnsChange, u"The"}, {AnsIgnoreAll, u""}, {AnsAdd, u""}};
  Speller->Check(Editor.get(), rvesFromStart);
  EXPECT_TRUE(Speller->GetDialogShown());
  // One dialog for the whole check, announced once, translated first.
  EXPECT_EQ(Script.Made, 1);
  EXPECT_EQ(events, "localize form ");
  // Each word shown in its item's text; the second "brwn" is ignored without asking.
  ASSERT_EQ(ShownWords(), (Words{u"Teh", u"brwn", u"ovr"}));
  EXPECT_EQ(Script.Shown[0].Text, u"Teh quick brwn fox");
  EXPECT_EQ(Script.Shown[1].Text, u"The quick brwn fox");
  EXPECT_EQ(Script.Shown[1].S, 11);
  EXPECT_EQ(Script.Shown[1].E, 15);
  EXPECT_EQ(Script.Shown[2].Text, u"jumps ovr the brwn dog");
  // The suggestions are the dictionary's.
  const auto& sug = Script.Shown[1].Suggestions;
  EXPECT_NE(std::find(sug.begin(), sug.end(), u"brown"), sug.end());
  // The document and the lists.
  EXPECT_EQ(Texts(), "The quick brwn fox|jumps ovr the brwn dog");
  EXPECT_GE(Speller->IgnoreList().IndexOf(u"brwn"), 0);
  EXPECT_GE(Speller->CustomDic().IndexOf(u"ovr"), 0);
  EXPECT_LT(Speller->IgnoreList().IndexOf(u"ovr"), 0);
  ASSERT_EQ(Actions.size(), 3u);
  EXPECT_EQ(Actions[0].second, rvhsChange);
  EXPECT_EQ(Actions[1].second, rvhsIgnoreAll);
  EXPECT_EQ(Actions[2], std::make_pair(TRVUnicodeString(u"ovr"), rvhsAdd));
  // A second check finds nothing to ask.
  Script.Shown.clear();
  Speller->Check(Editor.get(), rvesFromStart);
  EXPECT_FALSE(Speller->GetDialogShown());
  EXPECT_TRUE(Script.Shown.empty());
}

// An abbreviation the dictionary keeps with its period ("zzgl.") is right where a period follows
// it, on both roads: live spelling marks none of them and the dialog asks about none; a word
// without its period is wrong, and a correction of a word that a period follows replaces the word
// alone (no second period).
TEST_F(HunSpellCheckTest, AbbreviationsAreAskedWithTheirPeriodAndCorrectedBeforeIt) {
  if (!Speller->GetDictionaries()->Add()->Load(u"de_DE")) GTEST_SKIP() << "the de_DE dictionary (hunspell-de-de)";
  const struct {
    const char16_t* Text;
    std::vector<std::string> Marked;  // by live spelling, and asked by the dialog
    const char16_t* Change;           // the dialog's answer for the first word asked
    const char* After;
  } cases[] = {
      {u"Der Preis zzgl. Versand beträgt 20 Euro.", {}, u"", "Der Preis zzgl. Versand beträgt 20 Euro."},
      {u"bzw. usw. inkl. ggf. zzgl. evtl. MwSt.", {}, u"", "bzw. usw. inkl. ggf. zzgl. evtl. MwSt."},
      {u"Der Preis zzgl Versand.", {"zzgl"}, u"zzgl.", "Der Preis zzgl. Versand."},
      {u"Der Preis zzgk. Versand.", {"zzgk"}, u"zzgl.", "Der Preis zzgl. Versand."},
      {u"Ein Tippfehlr.", {"Tippfehlr"}, u"Tippfehler", "Ein Tippfehler."},
  };
  RVConnectLiveSpelling(Editor.get(), Speller.get());
  for (const auto& c : cases) {
    SCOPED_TRACE(ToUtf8(c.Text));
    Editor->EndLiveSpellingThread();
    Editor->Clear();
    Add(c.Text);
    Format();
    Editor->StartLiveSpelling();
    ASSERT_TRUE(LiveSpellingParked(Editor.get()));
    std::vector<std::string> marked;
    const TCustomRVItemInfo* item = Data->GetItem(0);
    for (int k = 0; item->WordPaintList && k < item->WordPaintList->Count(); ++k) {
      const TRVWordPainter* p = item->WordPaintList->Get(k);
      marked.push_back(ToUtf8(Data->GetItemTextW(0).substr(static_cast<std::size_t>(p->StartOffs - 1),
                                                           static_cast<std::size_t>(p->Length))));
    }
    EXPECT_EQ(marked, c.Marked);
    Editor->EndLiveSpellingThread();
    Script.Shown.clear();
    Script.Answers = {{AnsChange, c.Change}};
    Speller->Check(Editor.get(), rvesFromStart);
    std::vector<std::string> asked;
    for (const TRVUnicodeString& w : ShownWords()) asked.push_back(ToUtf8(w));
    EXPECT_EQ(asked, c.Marked);
    EXPECT_EQ(Texts(), c.After);
  }
  // The check's changes started the worker again: it ends before the component goes.
  RVConnectLiveSpelling(Editor.get(), nullptr);
  Editor->EndLiveSpellingThread();
}

// The program names every installed dictionary and each loads at the first word that needs it.
// A word some dictionary accepts is never wrong, whichever dictionaries earlier words loaded: in a
// German and then English text, in the English and in the German interface, live spelling never
// marks (not even for a moment) and the dialog never asks about any word but the misspelt one,
// whose change is the English correction. The same with the sentences the other way round: a
// German sentence typed after an English one in the English interface.
TEST_F(HunSpellCheckTest, AWordAnyDictionaryAcceptsIsNeverWrongWhateverWasLoadedBefore) {
  // The two dictionaries of the machine that matter here, in a folder of their own: every other
  // one would only load for the misspelt word, and slowly under the sanitizers.
  const std::filesystem::path folder = std::filesystem::path(TAVRELO_TEST_OUTPUT) / "spelling" / "never_wrong";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  for (const char* language : {"en_US", "de_DE"}) {
    if (!std::filesystem::exists(std::string("/usr/share/hunspell/") + language + ".dic"))
      GTEST_SKIP() << "the " << language << " dictionary (hunspell-en-us, hunspell-de-de)";
    for (const char* ext : {".aff", ".dic"})
      std::filesystem::create_symlink(std::string("/usr/share/hunspell/") + language + ext,
                                      folder / (std::string(language) + ext));
  }
  const std::u16string german = u"Wir freuen uns auf Ihre Antwort.", english = u"This sentense is wrong.";
  for (const std::u16string& text : {german + u" " + english, english + u" " + german})
    for (const bool live : {true, false}) {
      for (const char16_t* interface : {u"en", u"de"}) {
        SCOPED_TRACE(std::string(live ? "live, " : "dialog, ") + ToUtf8(interface) + ", " + ToUtf8(text));
        Editor->EndLiveSpellingThread();
        RVConnectLiveSpelling(Editor.get(), nullptr);
        // The program's way with the English and Russian options on.
        auto speller = std::make_unique<TRVHunSpell>(nullptr);
        speller->SetCustomDictionaryFileName(Speller->GetCustomDictionaryFileName());
        speller->SetDictDir(Utf8ToUnicode(folder.string()));
        const std::vector<TRVUnicodeString> languages = {interface, u"en", u"ru"};
        speller->SetPreferredLanguages(languages);
        speller->LoadDictionaries(languages, rvdlWhenNeeded);
        speller->LoadDictionaries({}, rvdlWhenNeeded);
        Speller = std::move(speller);
        Editor->Clear();
        Add(text);
        Format();
        if (live) {
          // Every word the worker is told is wrong, at any time.
          std::mutex lock;
          std::vector<std::string> marked;
          TRVHunSpell* checker = Speller.get();
          Editor->OnSpellingCheck = [&, checker](TObject*, const TRVUnicodeString& AWord, int, bool& Misspelled) {
            Misspelled = !checker->Spell(AWord);
            const std::lock_guard<std::mutex> guard(lock);
            if (Misspelled) marked.push_back(ToUtf8(AWord));
          };
          Editor->StartLiveSpelling();
          ASSERT_TRUE(LiveSpellingParked(Editor.get()));
          Editor->EndLiveSpellingThread();
          Editor->OnSpellingCheck = nullptr;
          EXPECT_EQ(marked, std::vector<std::string>{"sentense"});
        } else {
          Script.Shown.clear();
          Script.Answers = {{AnsChange, u"sentence"}};
          Speller->Check(Editor.get(), rvesFromStart);
          ASSERT_EQ(ShownWords(), Words{u"sentense"});
          ASSERT_FALSE(Script.Shown[0].Suggestions.empty());
          EXPECT_EQ(Script.Shown[0].Suggestions.front(), u"sentence");
          std::u16string changed = text;
          changed.replace(changed.find(u"sentense"), 8, u"sentence");
          EXPECT_EQ(Texts(), ToUtf8(changed));
        }
      }
    }
  RVConnectLiveSpelling(Editor.get(), nullptr);
  Editor->EndLiveSpellingThread();
}

TEST_F(HunSpellCheckTest, ChangeAllReplacesLaterWordsInAnyLetterCaseWithoutAsking) {
  Add(u"I recieve mail");
  Add(u"Recieve it and RECIEVE that");
  Format();
  Script.Answers = {{AnsChangeAll, u"receive"}};
  Speller->Check(Editor.get(), rvesFromStart);
  EXPECT_EQ(ShownWords(), (Words{u"recieve"}));
  EXPECT_EQ(Texts(), "I receive mail|receive it and receive that");
  ASSERT_EQ(Actions.size(), 1u);
  EXPECT_EQ(Actions[0].second, rvhsChangeAll);
}

TEST_F(HunSpellCheckTest, CancelStopsTheWalkAndTheChangesMadeCanBeUndone) {
  Add(u"one wrold two brwn three ovr");
  Format();
  Script.Answers = {{AnsChange, u"world"}, {AnsCancel, u"x"}};
  Speller->Check(Editor.get(), rvesFromStart);
  EXPECT_EQ(ShownWords(), (Words{u"wrold", u"brwn"}));
  EXPECT_EQ(Texts(), "one world two brwn three ovr");
  EXPECT_EQ(Actions.size(), 1u);  // a cancelled dialog raises nothing
  Editor->Undo();
  EXPECT_EQ(Texts(), "one wrold two brwn three ovr");
}

TEST_F(HunSpellCheckTest, AnEditedContextReplacesTheItemTextAndIsCheckedFromItsFirstChange) {
  Add(u"the wrold is brwn");
  Format();
  // The user rewrites the context: "wrold" becomes "wurld", still wrong, and is asked again.
  Script.Answers = {{AnsChange, u"the wurld is brwn", true}, {AnsChange, u"world"}, {AnsIgnore, u""}};
  Speller->Check(Editor.get(), rvesFromStart);
  EXPECT_EQ(ShownWords(), (Words{u"wrold", u"wurld", u"brwn"}));
  EXPECT_EQ(Texts(), "the world is brwn");
  EXPECT_LT(Speller->IgnoreList().IndexOf(u"brwn"), 0);
}

TEST_F(HunSpellCheckTest, WithoutADialogTheCheckStopsAtTheFirstMisspelling) {
  RVSpellDialogFactory() = [](TRVHunSpellFormStyle) { return std::unique_ptr<IRVSpellDialog>(); };
  Add(u"wrold brwn");
  Format();
  Speller->Check(Editor.get(), rvesFromStart);
  EXPECT_FALSE(Speller->GetDialogShown());
  EXPECT_EQ(Texts(), "wrold brwn");
}

}  // namespace
