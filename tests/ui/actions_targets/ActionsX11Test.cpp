// Actions in real windows under an X server: the window system's own keys reach the actions'
// shortcuts, and the action works on the control that really has the focus (a header being
// edited in the page-layout editor, a table cell's editor, a real edit box). CTest runs these
// through xvfb-run as test_ui_actions_targets_x11; elsewhere they are skipped.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/document/RVNoteItems.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/foundation/RVFixedGrIn.h"
#include "engine/styles/RVStyle.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellEditor.h"
#include "pagelayout/NotesTestUtil.h"
#include "pagelayout/SRVSubDocuments.h"
#include "pagelayout/SclRView.h"
#include "platform/base/SysUtils.h"
#include "platform/ui/Clipbrd.h"
#include "platform/ui/Forms.h"
#include "platform/ui/GuiSession.h"
#include "platform/ui/Widgets.h"
#include "support/ActionsTestUtil.h"
#include "support/X11TestUtil.h"
#include "ui/actions/RVAEditActions.h"
#include "ui/actions/RVAInsertTable.h"
#include "ui/actions/RVAStartUp.h"
#include "ui/texts/RVALocalize.h"

namespace actions_x11_test {

using x11_test_util::RunCommand;
using x11_test_util::WaitUntil;

struct ActionsX11 : ::testing::Test {
  std::unique_ptr<TForm> Form;
  TComponent Owner{nullptr};
  TActionList* List = nullptr;
  TTestFormatAction* Format = nullptr;
  TTestMainDocAction* Save = nullptr;
  TTestCopyAction* Copy = nullptr;

  void SetUp() override {
    if (WindowSystemName() != "xcb") GTEST_SKIP() << "needs an X server (CTest entry test_ui_actions_targets_x11)";
    ASSERT_TRUE(RunCommand("command -v xdotool")) << "xdotool is missing: scripts/setup.sh installs it";
    RegisterActions();
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(20, 20, 800, 600);
    List = new TActionList(&Owner);
    Format = new TTestFormatAction(&Owner);
    Save = new TTestMainDocAction(&Owner);
    Copy = new TTestCopyAction(&Owner);
    for (TContainedAction* a : {static_cast<TContainedAction*>(Format), static_cast<TContainedAction*>(Save),
                                static_cast<TContainedAction*>(Copy)})
      a->SetActionList(List);
  }
  // Shows the form with the actions' shortcuts on it and gives Focus the keyboard, which ends in
  // Receiver (the page-layout editor hands it on to its active inner editor).
  void Show(TWinControl* Focus, TWinControl* Receiver = nullptr) {
    if (!Receiver) Receiver = Focus;
    Form->HandleNeeded();
    List->SetShortCutWindow(Form.get());
    ASSERT_TRUE(x11_test_util::ShowInFront(*Form));
    ProcessMessages(100);
    if (Focus) {
      Focus->SetFocus();
      ASSERT_TRUE(WaitUntil([&] { return Receiver->Focused(); })) << "the control did not get the keyboard";
    }
  }
  void TearDown() override {
    MainRVAControlPanel()->ActionsEnabled = true;
    if (List) List->SetShortCutWindow(nullptr);
    if (Form && Form->HandleAllocated()) ShowWindow(Form->GetHandle(), SW_HIDE);
  }
  void Key(const std::string& Keys) {
    ASSERT_TRUE(RunCommand("xdotool key --clearmodifiers " + Keys)) << Keys;
    ProcessMessages(100);
  }
};

TEST_F(ActionsX11, KeysInAHeaderFormatTheHeaderAndSaveTheMainDocument) {
  auto* SRV = new TSViroZereEdit(Form.get());
  SRV->SetParent(Form.get());
  SRV->SetBounds(0, 0, 780, 560);
  SRV->HandleNeeded();
  SRV->GetViroZereEdit()->AddNL(u"Body", 0, 0);
  SRV->GetViroZereEdit()->Format();
  ASSERT_TRUE(SRV->StartEditing(srvrveHeader));
  // The keyboard is in the header's own editor, an inner editor of the page-layout editor.
  Show(SRV, SRV->GetRVHeader());
  Key("ctrl+b");
  ASSERT_TRUE(WaitUntil([&] { return Format->Runs == 1; }));
  EXPECT_EQ(Format->Worked, SRV->GetRVHeader());
  Key("ctrl+s");
  ASSERT_TRUE(WaitUntil([&] { return Save->Runs == 1; }));
  EXPECT_EQ(Save->Worked, SRV->GetViroZereEdit());
  // With the panel's actions switched off the keys do nothing.
  MainRVAControlPanel()->ActionsEnabled = false;
  Key("ctrl+b");
  ProcessMessages(200);
  EXPECT_EQ(Format->Runs, 1);
  EXPECT_FALSE(Format->NativeEnabled());
}

TEST_F(ActionsX11, KeysInATableCellWorkOnTheCellsEditor) {
  TRVStyle Sheet{nullptr};
  Sheet.SetGraphicInterface(std::make_unique<TRVFixedGraphicInterface>(10, 8, 2));
  Sheet.UseSound = false;
  auto* Editor = new TViroZereEdit(Form.get());
  Editor->SetParent(Form.get());
  Editor->SetBounds(0, 0, 780, 560);
  Editor->SetStyle(&Sheet);
  Editor->AddNL(u"before", 0, 0);
  auto T = TRVTableItemInfo::CreateEx(2, 2, Editor->GetRVData());
  TRVTableItemInfo* Table = T.get();
  Editor->GetRVData()->AddItem(u"", std::move(T));
  Editor->HandleNeeded();
  Editor->Format();
  Table->EditCell(0, 1);
  auto* Cell = dynamic_cast<TCustomViroZereEdit*>(Table->GetInplaceEdit());
  ASSERT_NE(Cell, nullptr);
  Show(Cell);
  Key("ctrl+b");
  ASSERT_TRUE(WaitUntil([&] { return Format->Runs == 1; }));
  EXPECT_EQ(Format->Worked, Editor);
  EXPECT_EQ(Format->Innermost, Cell);
  // The editor goes before its style sheet.
  List->SetShortCutWindow(nullptr);
  Form.reset();
}

// Insert Table run as from the menu in the page-layout editor, its dialog shown and closed with
// Enter (the window is not activated again after it): the keys go to the first cell, Tab moves to
// the next cell and Shift+Tab back, and Tab in the last cell adds a row and goes on in its first
// cell.
TEST_F(ActionsX11, TabMovesBetweenTheCellsOfATableInsertedFromTheMenu) {
  auto* SRV = new TSViroZereEdit(Form.get());
  SRV->SetParent(Form.get());
  SRV->SetBounds(0, 0, 780, 560);
  SRV->HandleNeeded();
  TCustomViroZereEdit* Main = SRV->GetViroZereEdit();
  Main->AddNL(u"Before", 0, 0);
  Main->Format();
  Main->SetSelectionBounds(0, 7, 0, 7);
  Show(SRV, Main);
  TrvActionInsertTable Insert(nullptr);
  Insert.SetRowCount(2);
  Insert.SetColCount(2);
  // The dialog shown for real; Enter, once it has the keyboard, closes it with OK.
  const std::string Title = UnicodeToUtf8(GetRVAMessage(rvam_it_Title));
  ASSERT_TRUE(x11_test_util::AnswerDialogInBackground(Title, "Return"));
  Insert.ExecuteTarget(Main);
  TRVTableItemInfo* Table = nullptr;
  for (int i = 0; i < Main->GetItemCount() && !Table; ++i)
    Table = dynamic_cast<TRVTableItemInfo*>(Main->GetRVData()->GetItem(i));
  ASSERT_NE(Table, nullptr) << "no table was inserted";
  const auto Edited = [&] {
    int r = -1, c = -1;
    return Table->GetEditedCell(r, c) ? std::to_string(r) + "," + std::to_string(c) : std::string("-");
  };
  const auto Text = [&](int Row, int Col) {
    TCustomRVData* Data = Table->GetCells(Row, Col)->GetRVData();
    std::string s;
    for (int i = 0; i < Data->ItemCount(); ++i)
      for (char16_t ch : Data->GetItemTextW(i)) s += static_cast<char>(ch);
    return s;
  };
  ASSERT_EQ(Edited(), "0,0");
  ProcessMessages(100);
  ASSERT_TRUE(RunCommand("xdotool type --delay 30 first"));
  EXPECT_TRUE(WaitUntil([&] { return Text(0, 0) == "first"; })) << Text(0, 0);
  Key("Tab");
  EXPECT_TRUE(WaitUntil([&] { return Edited() == "0,1"; })) << Edited();
  ASSERT_TRUE(RunCommand("xdotool type --delay 30 second"));
  EXPECT_TRUE(WaitUntil([&] { return Text(0, 1) == "second"; })) << Text(0, 1);
  Key("shift+Tab");
  EXPECT_TRUE(WaitUntil([&] { return Edited() == "0,0"; })) << Edited();
  Key("Tab");
  Key("Tab");
  Key("Tab");
  ASSERT_TRUE(WaitUntil([&] { return Edited() == "1,1"; })) << Edited();
  // The last cell: a new row.
  Key("Tab");
  EXPECT_TRUE(WaitUntil([&] { return Edited() == "2,0"; })) << Edited();
  EXPECT_EQ(Table->RowCount(), 3);
  ASSERT_TRUE(RunCommand("xdotool type --delay 30 third"));
  EXPECT_TRUE(WaitUntil([&] { return Text(2, 0) == "third"; })) << Text(2, 0);
  // Nothing went into the text around the table.
  EXPECT_EQ(Main->GetItemTextW(0), u"Before");
  Main->SetModified(/*Value=*/false);
}

TEST_F(ActionsX11, CopyWithTheFocusInAnEditBoxCopiesTheBox) {
  auto* SRV = new TSViroZereEdit(Form.get());
  SRV->SetParent(Form.get());
  SRV->SetBounds(0, 0, 780, 400);
  SRV->HandleNeeded();
  TCustomViroZereEdit* Main = SRV->GetViroZereEdit();
  Main->AddNL(u"Body", 0, 0);
  Main->Format();
  Main->SelectAll();
  TWidgetEdit Box{nullptr};
  Show(nullptr);
  Box.SetParentWindow(Form.get());
  Box.SetBounds(10, 420, 300, 30);
  Box.SetFocus();
  ASSERT_TRUE(WaitUntil([&] { return Box.Focused(); }));
  ASSERT_TRUE(RunCommand("xdotool type --delay 20 'from the box'"));
  ASSERT_TRUE(WaitUntil([&] { return Box.GetText() == u"from the box"; }));
  Box.SetSelection(0, 12);
  const int steps = Main->GetEditRVData()->UndoList->Count();
  // As from the menu: the action asks the window system which control has the focus.
  Copy->Trigger();
  EXPECT_EQ(Copy->Runs, 1);
  EXPECT_TRUE(Copy->CopiedFromBox);
  EXPECT_TRUE(WaitUntil([&] { return Clipboard()->GetAsText() == u"from the box"; }));
  EXPECT_EQ(Main->GetItemTextW(0), u"Body");
  EXPECT_EQ(Main->GetEditRVData()->UndoList->Count(), steps);
  // The formatting command has nothing to work on in the box.
  UpdateAllActionLists();
  EXPECT_FALSE(Format->NativeEnabled());
  Box.SetParentWindow(nullptr);
}

std::u16string TextOf(TCustomRVData* D) {
  std::u16string r;
  for (int i = 0; i < D->ItemCount(); ++i) {
    if (i > 0 && D->IsParaStart(i)) r += u"|";
    if (D->GetItemStyle(i) >= 0) r += D->GetItemTextW(i);
  }
  return r;
}

// Lines typed into a note or a band, left for the main text (the text goes back as one step of
// the editor holding it) and opened again: its editor has no step of its own. Undo there, by
// Ctrl+Z or from the Edit menu, takes the holder's step back, and Redo, by Ctrl+Y, Ctrl+Shift+Z
// or from the menu, brings it again (after it was undone in the main text); the main text then
// goes on being edited and its pages are those a new layout makes.
TEST_F(ActionsX11, UndoAndRedoInANoteOrBandWithoutStepsOfItsOwnTakeTheHoldersStep) {
  auto* Undo = new TrvActionUndo(&Owner);
  auto* Redo = new TrvActionRedo(&Owner);
  Undo->SetShortCut(ShortCut('Z', TShiftState{ssCtrl}));
  Redo->SetShortCut(ShortCut('Y', TShiftState{ssCtrl}));
  Undo->SetActionList(List);
  Redo->SetActionList(List);
  enum TPlace { Footnote, Endnote, Sidenote, TextBox, Header, Footer };
  const struct {
    const char* Name;
    TPlace Place;
  } places[] = {{"a footnote", Footnote}, {"an endnote", Endnote}, {"a sidenote", Sidenote},
                {"a text box", TextBox},  {"the header", Header},  {"the footer", Footer}};
  enum TWay { CtrlZ, MenuUndo, CtrlY, CtrlShiftZ, MenuRedo };
  const struct {
    const char* Name;
    TWay Way;
    bool Redo;
  } ways[] = {{"Ctrl+Z", CtrlZ, false},
              {"Edit, Undo", MenuUndo, false},
              {"Ctrl+Y", CtrlY, true},
              {"Ctrl+Shift+Z", CtrlShiftZ, true},
              {"Edit, Redo", MenuRedo, true}};
  for (const auto& place : places) {
    for (const auto& way : ways) {
      SCOPED_TRACE(std::string(place.Name) + ", " + way.Name);
      TNotesDoc t;
      t.Host.SetParent(Form.get());
      TCustomRVNoteItemInfo* note = nullptr;
      for (int i = 0; i < 22; ++i) {
        t.Para(u"a line of the main text");
        // Endnotes after it, moved on to another page when it grows (a note is never cut).
        if (i == 20 && place.Place == Endnote)
          for (int k = 0; k < 12; ++k) t.Note<TRVEndnoteItemInfo>(1, u"another endnote");
        if (i != 2) continue;
        switch (place.Place) {
          case Footnote: note = t.Note<TRVFootnoteItemInfo>(1, u"one"); break;
          case Endnote: note = t.Note<TRVEndnoteItemInfo>(1, u"one"); break;
          case Sidenote: note = t.Note<TRVSidenoteItemInfo>(1, u"one"); break;
          case TextBox: note = t.Note<TRVTextBoxItemInfo>(1, u"one"); break;
          default: break;
        }
      }
      t.Paginate();
      const std::string pagesBefore = t.PagesMade();
      const TSRVViroZereEditType band = place.Place == Header ? srvrveHeader : srvrveFooter;
      const auto open = [&]() -> TCustomViroZereEdit* {
        if (note) return t.SRV->StartEditNote(t.Doc(), t.Doc()->GetItemNo(note), /*ScrollToNote=*/false);
        return t.SRV->StartEditing(band) ? t.SRV->GetActiveEditor() : nullptr;
      };
      const auto text = [&] {
        if (note) return TextOf(note->GetDocument());
        return TextOf(place.Place == Header ? t.SRV->GetCurHeader() : t.SRV->GetCurFooter());
      };
      const std::u16string textBefore = text();
      TCustomViroZereEdit* e = open();
      ASSERT_NE(e, nullptr);
      const int last = e->GetItemCount() - 1;
      e->SetSelectionBounds(last, e->GetOffsAfterItem(last), last, e->GetOffsAfterItem(last));
      for (int i = 0; i < 12; ++i) e->InsertText(u"\r\nanother line");
      ASSERT_TRUE(t.SRV->StartEditing(srvrveMain));
      const std::u16string textTyped = text();
      ASSERT_NE(textTyped, textBefore);
      t.Paginate();
      const std::string pagesTyped = t.PagesMade();
      if (place.Place != Sidenote && place.Place != TextBox) {
        ASSERT_NE(pagesTyped, pagesBefore) << "the pages stay";
      }
      if (way.Redo) {
        t.Main->Undo();
        ASSERT_EQ(text(), textBefore);
      }
      e = open();
      ASSERT_NE(e, nullptr);
      Show(t.SRV.get(), e);
      if (HasFatalFailure()) return;
      // The commands updated, as in the idle moment before a menu opens.
      UpdateAllActionLists();
      switch (way.Way) {
        case CtrlZ: Key("ctrl+z"); break;
        case CtrlY: Key("ctrl+y"); break;
        case CtrlShiftZ: Key("ctrl+shift+z"); break;
        case MenuUndo: Undo->Trigger(); break;
        case MenuRedo: Redo->Trigger(); break;
      }
      const std::u16string expected = way.Redo ? textTyped : textBefore;
      EXPECT_TRUE(WaitUntil([&] { return text() == expected; })) << UnicodeToUtf8(text());
      EXPECT_EQ(t.SRV->GetActiveEditor(), t.Main);
      EXPECT_EQ(t.PagesUnlikeANewLayout(), "");
      EXPECT_EQ(t.PagesMade(), way.Redo ? pagesTyped : pagesBefore);
      // The window goes before the document it showed.
      t.Main->SetModified(/*Value=*/false);
      t.Host.SetParent(nullptr);
    }
  }
}

}  // namespace actions_x11_test
