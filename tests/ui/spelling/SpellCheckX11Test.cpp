// The interactive spell check with the real word-in-context dialog on a real window system (run
// under a virtual X server by test_ui_spelling_x11; skipped elsewhere): the dialog is shown
// modally for each rejected word with the word's paragraph and the word highlighted in its
// hosted editor, and the window system's own keys (the buttons' accelerators, typing into the
// context) give the document and the lists their answers.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "engine/editor/RVEdit.h"
#include "platform/base/Classes.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DlgHost.h"
#include "platform/ui/GuiSession.h"
#include "platform/ui/Messages.h"
#include "spelling/RVHunSpellHelper.h"
#include "spelling/SpellEditorFixture.h"
#include "support/X11TestUtil.h"
#include "ui/spelling/RVSpellWordFrm.h"

namespace {

using x11_test_util::RunCommand;

// A window whose timer answers the spelling dialog while the dialog runs its modal loop: once
// for each showing, when the context editor has the keyboard, Act is called with the dialog.
class TCheckDriver : public TWinControl {
 public:
  using TWinControl::TWinControl;
  TfrmRVSpellWord* Form = nullptr;
  std::function<void(TfrmRVSpellWord&)> Act;
  std::chrono::steady_clock::time_point Deadline;
  int Acted = 0;
  int Showings = 0;  // counted by the form's OnShow

  void Dispatch(TMessage& Message) override {
    if (Message.Msg == WM_TIMER && Form && Form->IsShowing() && Form->GetModalResult() == mrNone) {
      if (std::chrono::steady_clock::now() > Deadline) {
        Form->btnCancel->Click();
      } else if (Acted < Showings && Form->rve->Focused()) {
        Acted = Showings;
        Act(*Form);
      }
      return;
    }
    TWinControl::Dispatch(Message);
  }
};

struct SpellCheckX11Test : SpellEditorFixture {
  std::unique_ptr<TRVHunSpell> Speller;

  void SetUp() override {
    if (WindowSystemName() != "xcb") GTEST_SKIP() << "needs the X window system (test_ui_spelling_x11)";
    ASSERT_TRUE(RunCommand("command -v xdotool")) << "xdotool is missing: scripts/setup.sh installs it";
    SpellEditorFixture::SetUp();
    Speller = std::make_unique<TRVHunSpell>(nullptr);
    const std::string dic = std::string(TAVRELO_TEST_OUTPUT) + "/spellcheck_ui_x11_customdic.txt";
    std::remove(dic.c_str());  // nothing left from an earlier run
    Speller->SetCustomDictionaryFileName(TRVUnicodeString(dic.begin(), dic.end()));
    Speller->SetDictDir(u"/usr/share/hunspell");
    ASSERT_TRUE(Speller->GetDictionaries()->Add()->Load(u"en_US"));
    Speller->SetSpellFormStyle(rvhfMSWord);
  }
  void TearDown() override {
    if (Speller) {
      Speller->CustomDic().Clear();
      Speller.reset();
    }
    SpellEditorFixture::TearDown();
  }

  // Driver answers the word dialogs the checker shows (through its Act), for 60 seconds at most.
  void Attach(TCheckDriver& Driver) {
    Driver.SetBounds(0, 0, 10, 10);
    Driver.HandleNeeded();
    Driver.Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    Speller->OnSpellForm = [&Driver](TObject*, TfrmRVCustomSpell* Form) {
      Driver.Form = dynamic_cast<TfrmRVSpellWord*>(Form);
      if (Driver.Form) Driver.Form->OnShow = [&Driver](TObject*) { ++Driver.Showings; };
    };
    SetTimer(Driver.GetHandle(), 1, 50);
  }
  // Keys from another process, sent while the dialog waits in its modal loop.
  static void Keys(const std::string& Keys) { std::system(("(xdotool " + Keys + ") > /dev/null 2>&1 &").c_str()); }
};

TEST_F(SpellCheckX11Test, RealKeysChangeIgnoreAllAndAddEachWordShownInContext) {
  Add(u"Teh quick brwn fox");
  Add(u"jumps ovr the brwn dog");
  Format();

  TCheckDriver driver(nullptr);
  Attach(driver);
  struct TSeen {
    std::string Context, Highlighted;
  };
  std::vector<TSeen> seen;
  driver.Act = [&seen](TfrmRVSpellWord& F) {
    TSeen s;
    TCustomRVData* d = F.rve->GetRVData();
    for (int i = 0; i < d->ItemCount(); ++i) {
      s.Context += ToUtf8(d->GetItemTextW(i));
      if (d->GetItem(i)->StyleNo == 1) s.Highlighted = ToUtf8(d->GetItemTextW(i));
    }
    seen.push_back(s);
    switch (seen.size()) {
      case 1: {  // "Teh": the suggestion "The", then Change (Alt+C)
        int k = -1;
        for (int i = 0; i < F.lst->Count(); ++i)
          if (F.lst->ItemText(i) == u"The") k = i;
        if (k < 0) {
          F.btnCancel->Click();
          return;
        }
        F.lst->SetItemIndex(k);
        Keys("key alt+c");
        return;
      }
      case 2: Keys("key alt+g"); return;  // "brwn": Ignore All
      case 3: Keys("key alt+a"); return;  // "ovr": Add
      default: Keys("key Escape");
    }
  };
  Speller->Check(Editor.get(), rvesFromStart);

  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].Highlighted, "Teh");
  EXPECT_EQ(seen[0].Context, "Teh quick brwn fox");
  EXPECT_EQ(seen[1].Highlighted, "brwn");
  EXPECT_EQ(seen[1].Context, "The quick brwn fox");
  EXPECT_EQ(seen[2].Highlighted, "ovr");
  EXPECT_EQ(seen[2].Context, "jumps ovr the brwn dog");
  EXPECT_TRUE(Speller->GetDialogShown());
  EXPECT_EQ(Texts(), "The quick brwn fox|jumps ovr the brwn dog");
  EXPECT_GE(Speller->IgnoreList().IndexOf(u"brwn"), 0);
  EXPECT_GE(Speller->CustomDic().IndexOf(u"ovr"), 0);
}

// Typing into the dialog's context and pressing Enter on Change replaces the whole item with the
// edited text, which is checked again from its first change.
TEST_F(SpellCheckX11Test, TextTypedIntoTheContextReplacesTheItemText) {
  Add(u"the wrold is round");
  Add(u"second line");
  Format();
  TCheckDriver driver(nullptr);
  Attach(driver);
  driver.Act = [&driver](TfrmRVSpellWord&) {
    if (driver.Acted > 1) {
      Keys("key Escape");
      return;
    }
    // The caret stands behind the word: "wrold" becomes "wrolds"; then Change.
    Keys("type --delay 30 s; sleep 0.3; xdotool key alt+c");
  };
  Speller->Check(Editor.get(), rvesFromStart);
  // "wrolds" is wrong too: asked again (and cancelled).
  EXPECT_EQ(driver.Acted, 2);
  EXPECT_EQ(Texts(), "the wrolds is round|second line");
}

}  // namespace
