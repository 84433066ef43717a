// The clipboard, undo and selection commands on a real clipboard: the plain-edit branch (a focused
// editable combo box copies its own text), paste and paste as text, the HTML preference of plain
// paste, paste special listing only what the clipboard offers, undo and redo, change case.
#include <gtest/gtest.h>

#include "engine/foundation/RVClipboard.h"
#include "platform/ui/Widgets.h"
#include "support/EditorTestFixture.h"
#include "ui/actions/RVAEditActions.h"
#include "ui/actions/dialogs/RVPasteSpecialDlg.h"

namespace {

using EditActions = EditorCommandFixture;

TEST_F(EditActions, CopyInAnEditableComboCopiesItsTextAndLeavesTheDocumentAlone) {
  auto* Copy = Add<TrvActionCopy>();
  auto* Redo = Add<TrvActionRedo>();
  SetText(u"Hello world");
  Editor.SelectAll();
  // The redo check further down needs this: with a box focused, the default control is the editor
  // that redo turns to.
  MainRVAControlPanel()->SetDefaultControl(&Editor);
  TWidgetComboBox Combo{nullptr, wcsDropDown};
  Combo.SetText(u"Arial Narrow");
  // Covers "Arial" out of "Arial Narrow", so copying the selection can be told from copying the
  // whole text.
  Combo.SetSelection(0, 5);
  ClearClipboard();
  Focused = &Combo;
  EXPECT_TRUE(Enabled(Copy));
  Run(Copy);
  EXPECT_EQ(Clipboard()->GetAsText(), u"Arial");
  EXPECT_EQ(Editor.GetSelTextW(), u"Hello world");
  EXPECT_EQ(Combo.GetText(), u"Arial Narrow");
  // An empty selection in the box disables copy even though the document has one.
  Combo.SetSelection(0, 0);
  EXPECT_FALSE(Enabled(Copy));
  // Redo never serves a box: it goes to the default editor, which has nothing to redo.
  EXPECT_FALSE(Enabled(Redo));
  // A drop-down list has no edit field: the command goes to the document.
  TWidgetComboBox DropList{nullptr, wcsDropDownList};
  DropList.AddItem(u"Item");
  Focused = &DropList;
  EXPECT_TRUE(Enabled(Copy));
  // The clipboard still holds "Arial" from the first run, so finding "Hello world" there proves
  // that this run copied, and from the document.
  Run(Copy);
  EXPECT_EQ(Clipboard()->GetAsText(), u"Hello world");
}

TEST_F(EditActions, CutPasteUndoRedoThroughTheRealClipboard) {
  auto* Cut = Add<TrvActionCut>();
  auto* Paste = Add<TrvActionPaste>();
  auto* Undo = Add<TrvActionUndo>();
  auto* Redo = Add<TrvActionRedo>();
  SetText(u"one two");
  ClearClipboard();
  EXPECT_FALSE(Enabled(Cut));
  EXPECT_FALSE(Enabled(Paste));
  EXPECT_FALSE(Enabled(Undo));
  // Bounds are item and offset pairs, and an offset counts from 1 before the first character: in
  // "one two" the "t" starts at 5 and 8 is the end of the text.
  Editor.SetSelectionBounds(0, 5, 0, 8);  // "two"
  EXPECT_TRUE(Enabled(Cut));
  Run(Cut);
  EXPECT_EQ(Text(), u"one ");
  EXPECT_TRUE(Enabled(Paste));
  Editor.SetSelectionBounds(0, 1, 0, 1);
  Run(Paste);
  EXPECT_EQ(Text(), u"twoone ");
  EXPECT_TRUE(Enabled(Undo));
  // Takes back the paste alone: the earlier cut stays done, so the text is "one " and not "one
  // two".
  Run(Undo);
  EXPECT_EQ(Text(), u"one ");
  EXPECT_TRUE(Enabled(Redo));
  Run(Redo);
  EXPECT_EQ(Text(), u"twoone ");
}

TEST_F(EditActions, TextInterfacePastesOnlyTextAndDisablesPasteSpecial) {
  auto* Paste = Add<TrvActionPaste>();
  auto* Special = Add<TrvActionPasteSpecial>();
  auto* AsText = Add<TrvActionPasteAsText>();
  SetText(u"x");
  Clipboard()->SetAsText(u"plain");
  MainRVAControlPanel()->UserInterface = rvauiText;
  EXPECT_TRUE(Enabled(Paste));
  EXPECT_FALSE(Enabled(Special));
  EXPECT_TRUE(Enabled(AsText));
  // Offset 2 is behind the single character "x", hence "xplain".
  Editor.SetSelectionBounds(0, 2, 0, 2);
  Run(Paste);
  EXPECT_EQ(Text(), u"xplain");
}

TEST_F(EditActions, PlainPastePrefersHTMLOnlyWithoutNativeDataOrANonEmptyRTF) {
  // Has to come before the table below, which copies the format ids into its entries.
  RegisterClipboardFormats();
  const std::string Html = "<b>x</b>";
  struct Case {
    // Blocks with zero bytes are built with an explicit length, since a string made from the bare
    // literal would end at the first zero. The four bytes of the Unicode case are one UTF-16 "x"
    // and its terminator.
    std::vector<std::pair<UINT, std::string>> Blocks;
    bool PrefersHTML;
  } Cases[] = {
      {{{HTMLClipboardFormat, Html}}, true},
      {{{HTMLClipboardFormat, Html}, {RTFClipboardFormat, "{\\rtf1 x}"}}, false},
      {{{HTMLClipboardFormat, Html}, {RTFClipboardFormat, ""}}, true},
      {{{HTMLClipboardFormat, Html}, {RVFClipboardFormat, std::string("\0\0\0\0", 4)}}, false},
      {{{CF_UNICODETEXT, std::string("x\0\0\0", 4)}}, false},
  };
  for (const Case& c : Cases) {
    // Without this a format left by the previous case could decide the next one.
    ClearClipboard();
    PutOnClipboard(c.Blocks);
    EXPECT_EQ(ClipboardPrefersHTML(), c.PrefersHTML) << c.Blocks.size();
  }
}

struct PasteSpecial : EditActions {
  std::vector<std::u16string> Listed;
  bool StylesEnabled = true, OptionsVisible = false;
  int StylesIndex = -2;
  // Shows the dialog through the hook: records what it lists, then picks Pick (or cancels).
  void Answer(const std::u16string& Pick) {
    // Pick is captured by value because the hook runs after Answer has returned. What the dialog
    // shows is copied into the fixture's fields, so the tests can check it once the dialog is
    // closed.
    TDlgForm::ShowModalHook = [this, Pick](TDlgForm& F) {
      // A cast to a reference throws when some other dialog is shown, so the test fails instead of
      // reading the wrong form.
      auto& D = dynamic_cast<TfrmRVPasteSpecial&>(F);
      Listed.clear();
      for (int i = 0; i < D.Count(); ++i) Listed.push_back(D.ItemText(i));
      StylesEnabled = D.StylesEnabled();
      StylesIndex = D.GetStylesIndex();
      OptionsVisible = D.OptionsVisible();
      for (int i = 0; i < D.Count(); ++i)
        if (D.ItemText(i) == Pick) {
          D.SetItemIndex(i);
          // The click handler is called by hand after the index is set, as a user's click would
          // do.
          D.lstClick();
          D.PressOk();
          return;
        }
      // Reached when no listed entry equals Pick; nothing is pasted then.
      D.PressCancel();
    };
  }
};

TEST_F(PasteSpecial, OnlyTextListsTextAndUnicodeTextWithTheStylesBoxDisabled) {
  auto* Special = Add<TrvActionPasteSpecial>();
  // With style templates in use the options stay visible for plain text too, so the test sees a
  // disabled box and not a hidden one.
  Editor.SetUseStyleTemplates(/*Value=*/true);
  SetText(u"ab");
  Clipboard()->SetAsText(u"pasted");
  Editor.SetSelectionBounds(0, 3, 0, 3);
  Answer(u"Unicode text");
  ASSERT_TRUE(Enabled(Special));
  Run(Special);
  EXPECT_EQ(Listed, (std::vector<std::u16string>{u"Text", u"Unicode text"}));
  EXPECT_TRUE(OptionsVisible);
  EXPECT_FALSE(StylesEnabled);
  EXPECT_EQ(Text(), u"abpasted");
  EXPECT_EQ(Special->GetListForm(), nullptr);
}

TEST_F(PasteSpecial, NativeDataComesFirstWithTheStylesChoiceAndIsRememberedAcrossEntries) {
  // Native data and RTF on the clipboard: the editor copies its selection.
  auto* Special = Add<TrvActionPasteSpecial>();
  Editor.SetUseStyleTemplates(/*Value=*/true);
  SetText(u"word");
  Editor.SelectAll();
  ClearClipboard();
  Editor.CopyDef();
  RegisterClipboardFormats();
  // The native block is taken from a real copy, then offered again beside RTF and text chosen by
  // the test.
  const std::string Native = ReadClipboardBlock(RVFClipboardFormat);
  ASSERT_FALSE(Native.empty());
  PutOnClipboard(
      {{RVFClipboardFormat, Native}, {RTFClipboardFormat, "{\\rtf1 x}"}, {CF_TEXT, std::string("word\0", 5)}});
  // The dialog is filled without being shown, so the hook plays no part and the test can move
  // between entries freely.
  TfrmRVPasteSpecial D(nullptr, nullptr);
  D.InitPasteAs(u"Native", &Editor);
  // Native data and RTF give one entry each, and the single CF_TEXT block gives two: "Text" and
  // "Unicode text".
  ASSERT_EQ(D.Count(), 4);
  EXPECT_EQ(D.ItemText(0), u"Native");
  EXPECT_EQ(D.ItemText(1), u"Rich text format");
  EXPECT_EQ(D.ItemText(2), u"Text");
  EXPECT_EQ(D.ItemText(3), u"Unicode text");
  EXPECT_EQ(D.GetItemIndex(), 0);
  EXPECT_TRUE(D.StylesEnabled());
  EXPECT_EQ(D.GetStylesIndex(), 0);
  // Choice 2 is made on the native entry, must survive the visit to a text entry, where the box is
  // disabled, and must still be there on the RTF entry.
  D.cmbStyles->SetItemIndex(2);
  const int TextLine = D.Count() - 1;
  D.SetItemIndex(TextLine);  // text
  D.lstClick();
  EXPECT_FALSE(D.StylesEnabled());
  D.SetItemIndex(1);
  D.lstClick();
  EXPECT_TRUE(D.StylesEnabled());
  EXPECT_EQ(D.GetStylesIndex(), 2);
  (void)Special;
}

TEST_F(PasteSpecial, FormatsTheEditorRefusesAreNotListedAndEmptyClipboardShowsNoDialog) {
  auto* Special = Add<TrvActionPasteSpecial>();
  SetText(u"ab");
  RegisterClipboardFormats();
  ClearClipboard();
  PutOnClipboard({{HTMLClipboardFormat, "<p>x</p>"}, {CF_UNICODETEXT, std::string("x\0\0\0", 4)}});
  // The clipboard offers HTML and text, but the editor takes only native data and 8-bit text,
  // which leaves one entry.
  Editor.SetAcceptPasteFormats(TRVDragDropFormats{rvddRVF, rvddText});
  TfrmRVPasteSpecial D(nullptr, nullptr);
  D.InitPasteAs(u"Native", &Editor);
  // No HTML component and no Unicode text accepted: only the 8-bit text.
  ASSERT_EQ(D.Count(), 1);
  EXPECT_EQ(D.ItemText(0), u"Text");
  EXPECT_FALSE(D.OptionsVisible());
  ClearClipboard();
  bool Shown = false;
  TDlgForm::ShowModalHook = [&](TDlgForm&) { Shown = true; };
  bool Asked = false;
  // The handler answers yes although the clipboard is empty, so the command can be run with
  // nothing to list.
  Special->OnCanPaste = [&](TObject*, bool& Can) {
    Asked = true;
    Can = true;
  };
  EXPECT_TRUE(Enabled(Special));
  EXPECT_TRUE(Asked);
  Run(Special);
  EXPECT_FALSE(Shown);
}

TEST_F(EditActions, ChangeCaseCyclesLowerUpperTitleAndLeavesDigitsAlone) {
  auto* Case = Add<TrvActionCharCase>();
  // The After of each of the first three steps is the Before of the next, and the third returns to
  // the first text, closing the cycle.
  struct Step {
    std::u16string Before, After;
  } Steps[] = {{u"abc def", u"ABC DEF"}, {u"ABC DEF", u"Abc Def"}, {u"Abc Def", u"abc def"}, {u"123", u"123"}};
  for (const Step& s : Steps) {
    SetText(s.Before);
    Editor.SelectAll();
    ASSERT_TRUE(Enabled(Case));
    Run(Case);
    EXPECT_EQ(Text(), s.After) << std::string(s.Before.begin(), s.Before.end());
  }
  // Changing case needs a selection; a caret alone disables the command.
  Editor.Deselect();
  EXPECT_FALSE(Enabled(Case));
}

}  // namespace
