// The interactive check with a scripted spelling dialog: the dialog answers from a script and
// records what it was shown, over an editor with the en_US dictionary and an empty user dictionary.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/Classes.h"
#include "spelling/RVHunSpellHelper.h"
#include "spelling/SpellEditorFixture.h"

namespace spell_check_fixture {

// A spelling dialog that answers from a script and records what it was shown.
struct TScriptedAnswer {
  int Result;
  TRVUnicodeString Corrected;
  bool ReplacesItemText = false;
};
struct TShownWord {
  TRVUnicodeString Word, Text;
  int S = 0, E = 0;
  std::vector<TRVUnicodeString> Suggestions;
};
struct TDialogScript {
  std::deque<TScriptedAnswer> Answers;
  std::vector<TShownWord> Shown;
  int Made = 0;
};

class TScriptedDialog : public IRVSpellDialog {
 public:
  explicit TScriptedDialog(TDialogScript& Script) : FScript(Script) { ++Script.Made; }
  TStrings* GetStringsForSuggestions() override { return &FSuggestions; }
  void Fill(const TRVUnicodeString& Word, const TRVUnicodeString& Text, int S, int E, TFontInfo*) override {
    TShownWord w{Word, Text, S, E, {}};
    for (int i = 0; i < FSuggestions.Count(); ++i) w.Suggestions.push_back(FSuggestions.Get(i));
    FScript.Shown.push_back(w);
  }
  int ShowModal() override {
    if (FScript.Answers.empty()) return 2;
    FAnswer = FScript.Answers.front();
    FScript.Answers.pop_front();
    return FAnswer.Result;
  }
  TRVUnicodeString GetCorrectedText() override { return FAnswer.Corrected; }
  bool IsReplacingItemText() override { return FAnswer.ReplacesItemText; }

 private:
  TDialogScript& FScript;
  TStringList FSuggestions;
  TScriptedAnswer FAnswer{2, u""};
};

// The modal results of the dialog's buttons.
constexpr int AnsAdd = 1, AnsChange = 6, AnsIgnore = 7, AnsIgnoreAll = 13, AnsChangeAll = 14, AnsCancel = 2;

struct HunSpellCheckTest : SpellEditorFixture {
  std::unique_ptr<TRVHunSpell> Speller;
  TDialogScript Script;
  std::vector<std::pair<TRVUnicodeString, TRVHunSpellFormAction>> Actions;

  void SetUp() override {
    SpellEditorFixture::SetUp();
    Speller = std::make_unique<TRVHunSpell>(nullptr);
    const std::string dic = std::string(TAVRELO_TEST_OUTPUT) + "/wordenum_customdic.txt";
    std::remove(dic.c_str());  // nothing left from an earlier run
    Speller->SetCustomDictionaryFileName(TRVUnicodeString(dic.begin(), dic.end()));
    Speller->SetDictDir(u"/usr/share/hunspell");
    ASSERT_TRUE(Speller->GetDictionaries()->Add()->Load(u"en_US")) << "the en_US dictionary (hunspell-en-us)";
    Speller->OnSpellFormAction = [this](TObject*, const TRVUnicodeString& W, const TRVUnicodeString&,
                                        TRVHunSpellFormAction A) { Actions.emplace_back(W, A); };
    RVSpellDialogFactory() = [this](TRVHunSpellFormStyle) { return std::make_unique<TScriptedDialog>(Script); };
  }
  void TearDown() override {
    RVSpellDialogFactory() = nullptr;
    Speller->CustomDic().Clear();
    Speller.reset();
    SpellEditorFixture::TearDown();
  }
  std::vector<TRVUnicodeString> ShownWords() const {
    std::vector<TRVUnicodeString> r;
    for (const TShownWord& w : Script.Shown) r.push_back(w.Word);
    return r;
  }
};

}  // namespace spell_check_fixture
