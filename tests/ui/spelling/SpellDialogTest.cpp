// The spelling dialogs on the dialog base: their controls, captions and modal results; the
// classic dialog's correction field over its suggestions; the word-in-context dialog's hosted
// editor (the word highlighted, edits that replace the whole text, Undo Edit, Enter and Escape
// for the dialog, one-line pastes); under a real X server, both dialogs answering the window
// system's own typing and clicks.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/editor/RVEdit.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/RVStyle.h"
#include "platform/base/Classes.h"
#include "platform/ui/Clipbrd.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DlgHost.h"
#include "platform/ui/GuiSession.h"
#include "platform/ui/Messages.h"
#include "spelling/RVHunSpellHelper.h"
#include "spelling/SpellEditorFixture.h"
#include "support/Patience.h"
#include "support/X11TestUtil.h"
#include "ui/spelling/RVSpellFormUtils.h"
#include "ui/spelling/RVSpellFrm.h"
#include "ui/spelling/RVSpellWordFrm.h"
#include "ui/texts/RVALocalize.h"

namespace {

using x11_test_util::RunCommand;
using x11_test_util::WaitUntil;

// The text, text style and paragraph start of each item of the context editor, "|" before a new
// paragraph: "0:I saw a |1:mispeled|0: word".
std::u16string Context(TfrmRVSpellWord& F) {
  std::u16string s;
  for (int i = 0; i < F.rve->GetItemCount(); ++i) {
    if (i) s += F.rve->GetRVData()->IsParaStart(i) ? u"|" : u"";
    s += static_cast<char16_t>(u'0' + F.rve->GetItemStyle(i));
    s += u':';
    s += F.rve->GetItemTextW(i);
  }
  return s;
}

struct SpellDialogs : ::testing::Test {
  TfrmRVCustomSpell* Form = nullptr;
  TFontInfo Style{nullptr};
  void TearDown() override {
    TDlgForm::ShowModalHook = nullptr;
    delete Form;
  }
  TfrmRVSpellWord& Word() { return *dynamic_cast<TfrmRVSpellWord*>(Form); }
  TfrmRVSpell& Classic() { return *dynamic_cast<TfrmRVSpell*>(Form); }
  // Shows the dialog modally and presses Button (null: none) in the showing.
  TModalResult Press(TDlgButton* Button) {
    TDlgForm::ShowModalHook = [Button](TDlgForm&) {
      if (Button) Button->Click();
    };
    return Form->ShowModal();
  }
  // Shows the form (not modally) so that keys reach its buttons.
  void ShowForm() {
    Form->SetModalResult(mrNone);
    Form->Show();
    ASSERT_TRUE(WaitUntil([&] { return Form->IsShowing(); }));
  }
};

TEST_F(SpellDialogs, BothDialogsHaveTheButtonsCaptionsAndModalResults) {
  for (TRVHunSpellFormStyle style : {rvhfClassic, rvhfMSWord}) {
    delete Form;
    Form = nullptr;
    CreateSpellForm(style, Form);
    ASSERT_NE(Form, nullptr);
    TfrmRVCustomSpell* made = Form;
    CreateSpellForm(style == rvhfClassic ? rvhfMSWord : rvhfClassic, Form);  // a form already there stays
    EXPECT_EQ(Form, made);
    EXPECT_NE(dynamic_cast<TfrmRVBase*>(Form), nullptr) << "on the dialog base";
    EXPECT_EQ(Form->GetCaption(), u"Spelling");
    EXPECT_EQ(Form->lblTxt->GetCaption(), u"Not in dictionary:");
    EXPECT_EQ(Form->lblCmb->GetCaption(), u"Change &to:");
    Form->EnsureLayout();
    EXPECT_GE(Form->GetClientSize().cx, style == rvhfClassic ? 364 : 517);
    struct Case {
      TDlgButton* Button;
      const char16_t* Caption;
      TModalResult Result;
    };
    for (const Case& c :
         {Case{Form->btnIgnore, u"&Ignore", mrNo}, Case{Form->btnIgnoreAll, u"I&gnore All", mrNoToAll},
          Case{Form->btnChange, u"&Change", mrYes}, Case{Form->btnChangeAll, u"C&hange All", mrYesToAll},
          Case{Form->btnAdd, u"&Add", mrOk}, Case{Form->btnCancel, u"Cancel", mrCancel}}) {
      EXPECT_EQ(c.Button->GetCaption(), c.Caption);
      EXPECT_EQ(c.Button->GetModalResult(), c.Result);
      EXPECT_EQ(Press(c.Button), c.Result) << std::string(c.Caption, c.Caption + 3);
    }
    EXPECT_TRUE(Form->btnIgnore->GetDefault());
    EXPECT_TRUE(Form->btnCancel->GetCancel());
    // Nothing pressed (the window closed): Cancel.
    EXPECT_EQ(Press(nullptr), mrCancel);
  }
}

TEST_F(SpellDialogs, BothDialogsSpeakTheControlPanelsLanguage) {
  TRVAControlPanel panel(nullptr);
  panel.SetLanguage(u"Russian");
  TfrmRVSpell classic(nullptr, &panel);
  TfrmRVSpellWord word(nullptr, &panel);
  for (TfrmRVCustomSpell* f : {static_cast<TfrmRVCustomSpell*>(&classic), static_cast<TfrmRVCustomSpell*>(&word)}) {
    EXPECT_EQ(f->GetCaption(), u"Орфография");
    EXPECT_EQ(f->lblTxt->GetCaption(), u"Нет в словаре:");
    EXPECT_EQ(f->lblCmb->GetCaption(), u"&Заменить на:");
    EXPECT_EQ(f->btnIgnore->GetCaption(), u"&Пропустить");
    EXPECT_EQ(f->btnIgnoreAll->GetCaption(), u"П&ропустить все");
    EXPECT_EQ(f->btnChange->GetCaption(), u"З&аменить");
    EXPECT_EQ(f->btnChangeAll->GetCaption(), u"Заменить &все");
    EXPECT_EQ(f->btnAdd->GetCaption(), u"&Добавить");
    EXPECT_EQ(f->btnCancel->GetCaption(), GetRVAMessage(rvam_btn_Cancel, &panel));
  }
  EXPECT_EQ(DlgAccessibleName(classic.cmb), u"Варианты");
  EXPECT_EQ(DlgAccessibleName(word.rveHost), u"Нет в словаре:");
}

TEST_F(SpellDialogs, TheBaseDialogCorrectsNothing) {
  TfrmRVCustomSpell f(nullptr);
  EXPECT_EQ(f.GetCorrectedText(), u"");
  EXPECT_EQ(f.GetStringsForSuggestions(), nullptr);
  EXPECT_FALSE(f.IsReplacingItemText());
}

TEST_F(SpellDialogs, TheClassicDialogOffersTheSuggestionsUnderItsCorrection) {
  CreateSpellForm(rvhfClassic, Form);
  TfrmRVSpell& f = Classic();
  EXPECT_TRUE(f.txtWrongWord->GetReadOnly());
  EXPECT_EQ(f.lblCmb->GetFocusControl(), f.edtCmb);
  EXPECT_EQ(f.txtWrongWord->GetText(), u"");

  TStrings* suggestions = f.GetStringsForSuggestions();
  ASSERT_NE(suggestions, nullptr);
  suggestions->Add(u"misspelled");
  suggestions->Add(u"dispelled");
  Style.Charset = 204;
  FillSpellForm(u"mispeled", u"a mispeled word", 3, 11, &Style, Form);
  EXPECT_EQ(f.txtWrongWord->GetText(), u"mispeled");
  EXPECT_EQ(f.txtWrongWord->GetFontCharset(), 204);
  ASSERT_EQ(f.cmb->Count(), 2);
  EXPECT_EQ(f.cmb->GetItemIndex(), 0);
  // Shown: the first suggestion is the correction unless the user types another.
  f.edtCmb->SetText(u"");
  EXPECT_EQ(Press(f.btnChange), mrYes);
  EXPECT_EQ(f.GetCorrectedText(), u"misspelled");
  EXPECT_FALSE(f.IsReplacingItemText());
  TDlgForm::ShowModalHook = [&](TDlgForm&) {
    f.cmb->SetItemIndex(1);  // a line chosen becomes the correction, which can be typed on
    f.edtCmb->SetText(f.edtCmb->GetText() + u"!");
    f.btnChange->Click();
  };
  EXPECT_EQ(f.ShowModal(), mrYes);
  EXPECT_EQ(f.GetCorrectedText(), u"dispelled!");
  // A double click on a line answers Change.
  TDlgForm::ShowModalHook = [&](TDlgForm&) {
    f.cmb->SetItemIndex(0);
    f.cmb->OnDblClick(f.cmb);
  };
  EXPECT_EQ(f.ShowModal(), mrYes);
  // Without suggestions the field is empty, and Change replaces the word with the empty text.
  suggestions->Clear();
  FillSpellForm(u"wrod", u"a wrod", 3, 7, &Style, Form);
  EXPECT_EQ(f.cmb->Count(), 0);
  EXPECT_EQ(Press(f.btnChange), mrYes);
  EXPECT_EQ(f.GetCorrectedText(), u"");
}

TEST_F(SpellDialogs, ASuggestionOfAnotherLanguageIsOfferedButNeverTheDefaultChange) {
  // Two suggestions, neither of the word's language: shown, none chosen; the classic dialog's
  // correction is the word itself.
  for (const TRVHunSpellFormStyle style : {rvhfClassic, rvhfMSWord}) {
    SCOPED_TRACE(style);
    delete Form;
    Form = nullptr;
    CreateSpellForm(style, Form);
    TStrings* suggestions = Form->GetStringsForSuggestions();
    suggestions->Add(u"Hisst");
    suggestions->Add(u"Schiss");
    FillSpellForm(u"Thiss", u"Thiss is", 1, 6, &Style, Form, /*OwnLanguageSuggestions=*/0);
    TDlgListBox* list = style == rvhfClassic ? Classic().cmb : Word().lst;
    EXPECT_EQ(list->Count(), 2);
    EXPECT_EQ(list->GetItemIndex(), -1);
    if (style == rvhfClassic) {
      EXPECT_EQ(Press(Form->btnChange), mrYes);
      EXPECT_EQ(Form->GetCorrectedText(), u"Thiss");
    }
    // One of the word's language among them: the first is the default change.
    suggestions->Clear();
    suggestions->Add(u"This");
    suggestions->Add(u"Hisst");
    FillSpellForm(u"Thiss", u"Thiss is", 1, 6, &Style, Form, /*OwnLanguageSuggestions=*/1);
    EXPECT_EQ(list->GetItemIndex(), 0);
    EXPECT_EQ(Press(Form->btnChange), mrYes);
    EXPECT_EQ(Form->GetCorrectedText(), u"This");
  }
}

// The interactive check over English text with the English, German, French and Russian
// dictionaries, Change pressed on each word at once: the default change is an English word.
struct SpellCheckLanguages : SpellEditorFixture {};

TEST_F(SpellCheckLanguages, ChangeTakesASuggestionOfTheTextsLanguage) {
  for (const char* d : {"en_US", "de_DE", "fr", "ru_RU"})
    if (!std::filesystem::exists(std::filesystem::path("/usr/share/hunspell") / (std::string(d) + ".dic")))
      GTEST_SKIP() << "the dictionary " << d << " is not installed (scripts/setup.sh installs it)";
  const std::string dic = std::string(TAVRELO_TEST_OUTPUT) + "/spellcheck_languages_customdic.txt";
  std::remove(dic.c_str());
  TRVHunSpell speller(nullptr);
  speller.SetCustomDictionaryFileName(TRVUnicodeString(dic.begin(), dic.end()));
  speller.SetDictDir(u"/usr/share/hunspell");
  speller.LoadAllDictionaries();
  for (const TRVHunSpellFormStyle style : {rvhfClassic, rvhfMSWord}) {
    SCOPED_TRACE(style);
    Editor->Clear();
    Add(u"Thiss is a sentense about spelling.");
    Format();
    speller.SetSpellFormStyle(style);
    TDlgForm::ShowModalHook = [](TDlgForm& F) { dynamic_cast<TfrmRVCustomSpell&>(F).btnChange->Click(); };
    speller.Check(Editor.get(), rvesFromStart);
    TDlgForm::ShowModalHook = nullptr;
    const TRVUnicodeString text = Data->GetItemTextW(0);
    const TRVUnicodeString first = text.substr(0, text.find(u' '));
    TStringList english;
    speller.Suggest(u"Thiss", english, u"en_US");
    EXPECT_TRUE(english.IndexOf(first) >= 0 || speller.Spell(first, u"en_US")) << ToUtf8(first);
    EXPECT_NE(first, u"Hisst");
    EXPECT_NE(text.find(u" is a sentence about spelling."), TRVUnicodeString::npos) << ToUtf8(text);
  }
  // A paragraph of a German sentence and an English one: the English word's own sentence tells
  // its language, whichever the paragraph holds more of; from the caret round to it again.
  for (const int caret : {1, 40, 57}) {
    SCOPED_TRACE(caret);
    Editor->Clear();
    Add(u"Wir freuen uns auf Ihre Antwort. This sentense is wrong.");
    Format();
    Editor->SetSelectionBounds(0, caret, 0, caret);
    TDlgForm::ShowModalHook = [](TDlgForm& F) { dynamic_cast<TfrmRVCustomSpell&>(F).btnChange->Click(); };
    speller.Check(Editor.get(), rvesFromCursorAround);
    TDlgForm::ShowModalHook = nullptr;
    EXPECT_EQ(ToUtf8(Data->GetItemTextW(0)), "Wir freuen uns auf Ihre Antwort. This sentence is wrong.");
  }
}

TEST_F(SpellDialogs, TheWordInContextDialogHighlightsTheWordInItsHostedEditor) {
  CreateSpellForm(rvhfMSWord, Form);
  TfrmRVSpellWord& f = Word();
  EXPECT_EQ(f.rveHost->GetControl(), f.rve) << "the engine's editor stands in the dialog";
  EXPECT_EQ(f.btnUndoEdit->GetCaption(), u"&Undo Edit");
  EXPECT_FALSE(f.btnUndoEdit->GetVisible());
  EXPECT_TRUE(f.rve->GetEditorOptions().Contains(rvoDoNotWantReturns));
  EXPECT_TRUE(f.rve->GetEditorOptions().Contains(rvoDoNotWantShiftReturns));
  EXPECT_EQ(f.rve->GetAcceptDragDropFormats(), (TRVDragDropFormats{rvddText, rvddUnicodeText}));

  Style.FontName = u"Courier New";
  Style.SetSize(14);
  Style.Color = clBlue;
  Style.Charset = 204;
  f.GetStringsForSuggestions()->Add(u"misspelled");
  FillSpellForm(u"mispeled", u"I saw a mispeled word", 9, 17, &Style, Form);
  EXPECT_EQ(Context(f), u"0:I saw a 1:mispeled0: word");
  EXPECT_EQ(f.rve->GetCurItemNo(), 1);
  EXPECT_EQ(f.rve->GetOffsetInCurItem(), 9);
  EXPECT_EQ(f.lst->GetItemIndex(), 0);
  EXPECT_EQ(f.lst->GetFontCharset(), 204);
  TFontInfos* fonts = f.GetRVStyle1()->TextStyles();
  EXPECT_EQ(fonts->Count(), 2);
  EXPECT_EQ(fonts->Items(0)->FontName, u"Courier New");
  EXPECT_EQ(fonts->Items(0)->Color, clWindowText);
  EXPECT_FALSE(fonts->Items(0)->Style.Contains(fsBold));
  EXPECT_EQ(fonts->Items(1)->GetSize(), 14);
  EXPECT_EQ(fonts->Items(1)->Color, clRed);
  EXPECT_TRUE(fonts->Items(1)->Style.Contains(fsBold));
  EXPECT_EQ(f.GetCorrectedText(), u"misspelled");
  EXPECT_FALSE(f.IsReplacingItemText());
  f.lst->SetItemIndex(-1);
  EXPECT_EQ(f.GetCorrectedText(), u"");

  // A word at the start of its text makes no leading item; the caret goes after the word. A
  // word reaching past the text is cut at its end.
  f.Init(u"Teh end", 1, 3, &Style);
  EXPECT_EQ(Context(f), u"1:Teh0: end");
  EXPECT_EQ(f.rve->GetCurItemNo(), 0);
  EXPECT_EQ(f.rve->GetOffsetInCurItem(), 4);
  f.Init(u"the ned", 5, 10, &Style);
  EXPECT_EQ(Context(f), u"0:the 1:ned");
}

TEST_F(SpellDialogs, EditingTheContextReplacesTheWholeTextUntilUndoEdit) {
  CreateSpellForm(rvhfMSWord, Form);
  TfrmRVSpellWord& f = Word();
  f.GetStringsForSuggestions()->Add(u"misspelled");
  f.GetStringsForSuggestions()->Add(u"dispelled");
  FillSpellForm(u"mispeled", u"I saw a mispeled word", 9, 17, &Style, Form);
  EXPECT_TRUE(f.btnIgnore->GetDefault());
  // Choosing a suggestion makes Change the default; a double click answers it.
  f.lst->SetItemIndex(1);
  EXPECT_TRUE(f.btnChange->GetDefault());
  EXPECT_FALSE(f.btnIgnore->GetDefault());
  TDlgForm::ShowModalHook = [&](TDlgForm&) { f.lst->OnDblClick(f.lst); };
  EXPECT_EQ(f.ShowModal(), mrYes);

  FillSpellForm(u"mispeled", u"I saw a mispeled word", 9, 17, &Style, Form);
  ShowForm();
  f.rve->Perform(WM_CHAR, u's', 0);  // the caret is after the word
  EXPECT_TRUE(f.IsReplacingItemText());
  EXPECT_EQ(Context(f), u"0:I saw a mispeleds word");
  EXPECT_EQ(f.GetCorrectedText(), u"I saw a mispeleds word");
  EXPECT_EQ(f.rve->GetOffsetInCurItem(), 18);  // the caret stays where the typing left it
  for (TDlgControl* c : {static_cast<TDlgControl*>(f.btnChangeAll), static_cast<TDlgControl*>(f.btnAdd),
                         static_cast<TDlgControl*>(f.lblCmb), static_cast<TDlgControl*>(f.lst)})
    EXPECT_FALSE(c->GetEnabled());
  EXPECT_TRUE(f.btnUndoEdit->GetVisible());
  EXPECT_TRUE(f.btnUndoEdit->GetDefault());
  EXPECT_FALSE(f.btnIgnore->GetDefault());
  // Further typing keeps the plain text.
  f.rve->Perform(WM_CHAR, u'!', 0);
  EXPECT_EQ(Context(f), u"0:I saw a mispeleds! word");
  // Enter in the context is the dialog's: Undo Edit, the default now, brings the context back.
  f.rve->Perform(WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(f.GetModalResult(), mrNone);
  EXPECT_FALSE(f.IsReplacingItemText());
  EXPECT_EQ(Context(f), u"0:I saw a 1:mispeled0: word");
  EXPECT_FALSE(f.btnUndoEdit->GetVisible());
  EXPECT_TRUE(f.btnIgnore->GetDefault());
  EXPECT_TRUE(f.btnChangeAll->GetEnabled() && f.btnAdd->GetEnabled() && f.lst->GetEnabled());
  // Unedited, Enter answers Ignore and Escape Cancel.
  f.rve->Perform(WM_KEYDOWN, VK_RETURN, 0);
  EXPECT_EQ(f.GetModalResult(), mrNo);
  f.SetModalResult(mrNone);
  f.rve->Perform(WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_EQ(f.GetModalResult(), mrCancel);
  f.Hide();
}

// Pixels of the hosted context editor, as the screen shows it, that are clearly red.
int RedPixelsOfContext(TfrmRVSpellWord& F) {
  ProcessMessages(20);
  const TPixelImage image = DlgGrabControl(F.rveHost);
  int red = 0;
  for (int y = 0; y < image.Height; ++y)
    for (int x = 0; x < image.Width; ++x) {
      const std::uint32_t c = image.At(x, y);
      if (((c >> 16) & 0xFF) > 180 && ((c >> 8) & 0xFF) < 90 && (c & 0xFF) < 90) ++red;
    }
  return red;
}

TEST_F(SpellDialogs, TheDialogShowsTheWordInRedUntilTheTextIsEdited) {
  CreateSpellForm(rvhfMSWord, Form);
  TfrmRVSpellWord& f = Word();
  FillSpellForm(u"mispeled", u"I saw a mispeled word", 9, 17, &Style, Form);
  ShowForm();
  EXPECT_GT(RedPixelsOfContext(f), 20);
  f.rve->Perform(WM_CHAR, u's', 0);
  EXPECT_EQ(RedPixelsOfContext(f), 0);
  f.Hide();
}

TEST_F(SpellDialogs, OnlyOneLineOfTextIsPastedIntoTheContext) {
  CreateSpellForm(rvhfMSWord, Form);
  TfrmRVSpellWord& f = Word();
  FillSpellForm(u"mispeled", u"a mispeled word", 3, 11, &Style, Form);
  for (const char16_t* text : {u"two\r\nlines", u"line\n", u"\r"}) {
    Clipboard()->SetAsText(text);
    f.rve->Paste();
    EXPECT_EQ(Context(f), u"0:a 1:mispeled0: word");
    EXPECT_FALSE(f.IsReplacingItemText());
  }
  Clipboard()->SetAsText(u"ly");
  f.rve->Paste();
  EXPECT_TRUE(f.IsReplacingItemText());
  EXPECT_EQ(f.GetCorrectedText(), u"a mispeledly word");
}

// ---- under a real X server ----------------------------------------------------------------------

// A window whose timer acts once for each showing of a dialog, when the dialog has the keyboard:
// Act runs with the form; a showing nobody ends in time is ended with mrIgnore.
class TShowingDriver : public TWinControl {
 public:
  TShowingDriver() : TWinControl(nullptr) {
    SetBounds(0, 0, 10, 10);
    HandleNeeded();
    SetTimer(GetHandle(), 1, 50);
  }
  TDlgForm* Form = nullptr;
  TDlgControl* Focused = nullptr;
  std::function<void()> Act;
  void Arm(TDlgForm* AForm, TDlgControl* AFocused, std::function<void()> AAct) {
    Form = AForm;
    Focused = AFocused;
    Act = std::move(AAct);
    FActed = false;
    FDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(patience::Seconds);
  }
  void Dispatch(TMessage& Message) override {
    if (Message.Msg == WM_TIMER && Form && Form->IsShowing() && Form->GetModalResult() == mrNone) {
      if (std::chrono::steady_clock::now() > FDeadline) {
        Form->SetModalResult(mrIgnore);
      } else if (!FActed && Focused->Focused()) {
        FActed = true;
        Act();
      }
      return;
    }
    TWinControl::Dispatch(Message);
  }

 private:
  bool FActed = false;
  std::chrono::steady_clock::time_point FDeadline;
};

struct SpellDialogsX11 : SpellDialogs {
  void SetUp() override {
    if (WindowSystemName() != "xcb") GTEST_SKIP() << "needs an X server (CTest entry test_ui_spelling_x11)";
    ASSERT_TRUE(RunCommand("command -v xdotool")) << "xdotool is missing: scripts/setup.sh installs it";
  }
  TShowingDriver Driver;
  // The window system's own events from another process once the dialog shows and Focused has
  // the keyboard.
  // Actions is asked for the command then (the dialog is placed only when shown).
  void SendWhenShown(std::function<std::string()> Actions, TDlgControl* Focused) {
    Driver.Arm(Form, Focused, [Actions] { std::system(("(xdotool " + Actions() + ") > /dev/null 2>&1 &").c_str()); });
  }
  static std::string Centre(TDlgControl* Control) {
    const TRect r = DlgFormScreenRect(Control->GetForm());
    const TRect b = DlgControlBounds(Control);
    return std::to_string(r.Left + (b.Left + b.Right) / 2) + " " + std::to_string(r.Top + (b.Top + b.Bottom) / 2);
  }
};

TEST_F(SpellDialogsX11, TheDialogsAnswerRealTypingAndClicks) {
  CreateSpellForm(rvhfMSWord, Form);
  TfrmRVSpellWord& f = Word();
  FillSpellForm(u"mispeled", u"a mispeled word", 3, 11, &Style, Form);
  // Typing into the context (focused when the dialog shows), then a click on Change.
  SendWhenShown([&] { return "type --delay 30 ly; sleep 0.3; xdotool mousemove " + Centre(f.btnChange) + " click 1"; },
                f.rveHost);
  EXPECT_EQ(f.ShowModal(), mrYes);
  EXPECT_TRUE(f.IsReplacingItemText());
  EXPECT_EQ(f.GetCorrectedText(), u"a mispeledly word");
  // Shown again for the next word: Enter answers Ignore.
  FillSpellForm(u"wrod", u"wrod", 1, 5, &Style, Form);
  SendWhenShown([] { return std::string("key Return"); }, f.rveHost);
  EXPECT_EQ(f.ShowModal(), mrNo);
  delete Form;
  Form = nullptr;

  CreateSpellForm(rvhfClassic, Form);
  TfrmRVSpell& c = Classic();
  c.GetStringsForSuggestions()->Add(u"word");
  FillSpellForm(u"wrod", u"a wrod", 3, 7, &Style, Form);
  // The field starts with the first suggestion, selected as the dialog shows (typing replaces it):
  // End, then typing extends it.
  SendWhenShown(
      [&] { return "key End; xdotool type s; sleep 0.3; xdotool mousemove " + Centre(c.btnChangeAll) + " click 1"; },
      c.edtCmb);
  EXPECT_EQ(c.ShowModal(), mrYesToAll);
  EXPECT_EQ(c.GetCorrectedText(), u"words");
}

}  // namespace
