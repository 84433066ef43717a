// The action base on the platform's actions: which editor an action works on for the focused
// control (a page-layout editor editing its header, a table cell's editor, a plain edit box), the
// enable rule, the checked state of a toggle at the moment it runs, localizing captions and hints,
// and the default and fallback control panels. The focus is given by the target hook here; the
// X11 cases do the same with the window system's own focus and keys.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/foundation/RVError.h"
#include "engine/foundation/RVFixedGrIn.h"
#include "engine/styles/RVStyle.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellEditor.h"
#include "pagelayout/SRVHeaderFooter.h"
#include "pagelayout/SRVPageProperty.h"
#include "pagelayout/SclRView.h"
#include "platform/base/Threads.h"
#include "platform/ui/Clipbrd.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Widgets.h"
#include "support/ActionsTestUtil.h"
#include "support/Patience.h"
#include "ui/actions/RVAChoosers.h"
#include "ui/actions/RVAEditActions.h"
#include "ui/actions/RVAFileActions.h"
#include "ui/actions/RVAPageLayout.h"
#include "ui/actions/RVAStartUp.h"
#include "ui/texts/RVAProgramTexts.h"
#include "ui/texts/SRVALocalize.h"

namespace {

std::u16string DocText(TCustomRVData* D) {
  std::u16string s;
  for (int i = 0; i < D->ItemCount(); ++i)
    if (D->GetItemStyle(i) >= 0) s += D->GetItemTextW(i);
  return s;
}

struct ActionBase : ::testing::Test {
  static void SetUpTestSuite() { RegisterActions(); }
  TPanel Host{nullptr};
  TComponent Form{nullptr};
  TActionList List{&Form};
  std::unique_ptr<TSViroZereEdit> SRV;
  TCustomViroZereEdit* Main = nullptr;
  TTestFormatAction* Format = nullptr;
  TTestMainDocAction* Save = nullptr;
  TTestCopyAction* Copy = nullptr;
  TObject* Focused = nullptr;

  void SetUp() override {
    ActionTargetHook = [this] { return Focused; };
    Host.SetBounds(0, 0, 800, 600);
    SRV = std::make_unique<TSViroZereEdit>(nullptr);
    SRV->SetParent(&Host);
    SRV->RefreshMarginUnit();
    Main = SRV->GetViroZereEdit();
    Main->AddNL(u"Body", 0, 0);
    Main->Format();
    Format = new TTestFormatAction(&Form);
    Save = new TTestMainDocAction(&Form);
    Copy = new TTestCopyAction(&Form);
    for (TContainedAction* a : {static_cast<TContainedAction*>(Format), static_cast<TContainedAction*>(Save),
                                static_cast<TContainedAction*>(Copy)})
      a->SetActionList(&List);
  }
  void TearDown() override {
    ActionTargetHook = nullptr;
    TRVAControlPanel* P = MainRVAControlPanel();
    P->ActionsEnabled = true;
    P->UserInterface = rvauiFull;
    P->SetDefaultControl(nullptr);
  }
  // Runs an action as a menu entry does: the toolkit action is triggered.
  void Run(TCustomAction* A) { A->Trigger(); }
};

TEST_F(ActionBase, HeaderEditorIsTheTargetOfFormattingAndTheMainDocumentOfSaving) {
  ASSERT_TRUE(SRV->StartEditing(srvrveHeader));
  TCustomViroZereEdit* Header = SRV->GetRVHeader();
  ASSERT_NE(Header, nullptr);
  Focused = SRV.get();
  Run(Format);
  Run(Save);
  EXPECT_EQ(Format->Runs, 1);
  EXPECT_EQ(Format->Worked, Header);
  EXPECT_EQ(Save->Runs, 1);
  EXPECT_EQ(Save->Worked, Main);
  // The main window names the active inner editor as the default control: an inner editor
  // answers as its page-layout editor does, so formatting still reaches the header.
  MainRVAControlPanel()->SetDefaultControl(Main);
  Focused = nullptr;
  Run(Format);
  Run(Save);
  EXPECT_EQ(Format->Worked, Header);
  EXPECT_EQ(Save->Worked, Main);
}

// A page-layout editor that counts how often an update asks it for its active editor.
class TCountingSRV : public TSViroZereEdit {
 public:
  using TSViroZereEdit::TSViroZereEdit;
  TCustomRVControl* SRVGetActiveEditorAsLaidOut(bool MainDoc) override {
    ++Asked;
    return TSViroZereEdit::SRVGetActiveEditorAsLaidOut(MainDoc);
  }
  int Asked = 0;
};

// A command that notes the editor its update finds.
class TSeenAction : public TrvAction {
 public:
  TSeenAction(TComponent* AOwner, bool MainDoc) : TrvAction(AOwner), FMainDoc(MainDoc) {}
  bool RequiresMainDoc() const override { return FMainDoc; }
  void UpdateTarget(TObject* Target) override {
    Seen = GetControl(Target);
    TrvAction::UpdateTarget(Target);
  }
  TCustomViroZereEdit* Seen = nullptr;

 private:
  bool FMainDoc;
};

// An update pass of the commands finds the focused control's editor once for all of them (once for
// those that work on the main document), and the next pass finds it again: a header started, the
// focus moved to another editor or to nothing, each command sees what it sees without the pass.
TEST_F(ActionBase, AnUpdatePassFindsTheEditorOnceAndTheNextPassFindsItAgain) {
  TCountingSRV Counting{nullptr};
  Counting.SetParent(&Host);
  Counting.RefreshMarginUnit();
  Counting.GetViroZereEdit()->AddNL(u"Counted", 0, 0);
  Counting.GetViroZereEdit()->Format();
  std::vector<TSeenAction*> text, main;
  for (int k = 0; k < 10; ++k) {
    text.push_back(new TSeenAction(&Form, /*MainDoc=*/false));
    main.push_back(new TSeenAction(&Form, /*MainDoc=*/true));
    text.back()->SetActionList(&List);
    main.back()->SetActionList(&List);
  }
  const auto pass = [&](TCustomViroZereEdit* Text, TCustomViroZereEdit* MainDoc) {
    Counting.Asked = 0;
    for (TSeenAction* a : text) a->Seen = nullptr;
    for (TSeenAction* a : main) a->Seen = nullptr;
    UpdateAllActionLists();
    for (TSeenAction* a : text) {
      EXPECT_EQ(a->Seen, Text);
      EXPECT_EQ(a->GetEnabled(), Text != nullptr);
    }
    for (TSeenAction* a : main) EXPECT_EQ(a->Seen, MainDoc);
    EXPECT_EQ(Format->GetEnabled(), Text != nullptr);
    return Counting.Asked;
  };
  Focused = &Counting;
  EXPECT_EQ(pass(Counting.GetViroZereEdit(), Counting.GetViroZereEdit()), 2);
  ASSERT_TRUE(Counting.StartEditing(srvrveHeader));
  ASSERT_NE(Counting.GetRVHeader(), nullptr);
  EXPECT_EQ(pass(Counting.GetRVHeader(), Counting.GetViroZereEdit()), 2);
  Focused = SRV.get();
  EXPECT_EQ(pass(Main, Main), 0);
  Focused = nullptr;
  EXPECT_EQ(pass(nullptr, nullptr), 0);
  Focused = &Counting;
  EXPECT_EQ(pass(Counting.GetRVHeader(), Counting.GetViroZereEdit()), 2);
  EXPECT_EQ(ActionUpdatePass(), 0u);
  for (TSeenAction* a : text) a->SetActionList(nullptr);
  for (TSeenAction* a : main) a->SetActionList(nullptr);
}

TEST_F(ActionBase, TableCellEditorIsTheInnermostTarget) {
  TRVStyle Sheet{nullptr};
  Sheet.SetGraphicInterface(std::make_unique<TRVFixedGraphicInterface>(10, 8, 2));
  Sheet.UseSound = false;
  TViroZereEdit Editor{nullptr};
  Editor.SetBounds(0, 0, 600, 400);
  Editor.SetParent(&Host);
  Editor.SetStyle(&Sheet);
  Editor.AddNL(u"before", 0, 0);
  auto T = TRVTableItemInfo::CreateEx(2, 2, Editor.GetRVData());
  TRVTableItemInfo* Table = T.get();
  Editor.GetRVData()->AddItem(u"", std::move(T));
  Editor.Format();
  Table->EditCell(1, 1);
  auto* Cell = dynamic_cast<TCustomViroZereEdit*>(Table->GetInplaceEdit());
  ASSERT_NE(Cell, nullptr);
  Focused = Cell;
  Run(Format);
  EXPECT_EQ(Format->Worked, &Editor);
  EXPECT_EQ(Format->Innermost, Cell);
  Focused = nullptr;
}

TEST_F(ActionBase, CopyInAPlainEditBoxCopiesTheBoxAndLeavesTheDocumentAlone) {
  TWidgetEdit Box{nullptr};
  Box.SetText(u"box text");
  Box.SetSelection(0, 8);
  Main->SelectAll();
  const int UndoSteps = Main->GetEditRVData()->UndoList->Count();
  Clipboard()->Open();
  Clipboard()->Clear();
  Clipboard()->Close();
  Focused = &Box;
  UpdateAllActionLists();
  EXPECT_TRUE(Copy->GetEnabled());
  // A formatting command has nothing to work on in a plain box.
  EXPECT_FALSE(Format->GetEnabled());
  EXPECT_FALSE(Format->NativeEnabled());
  Run(Copy);
  EXPECT_TRUE(Copy->CopiedFromBox);
  EXPECT_EQ(Clipboard()->GetAsText(), u"box text");
  EXPECT_EQ(DocText(Main->GetRVData()), u"Body");
  EXPECT_EQ(Main->GetEditRVData()->UndoList->Count(), UndoSteps);
  // Nothing selected in the box: Copy is disabled there.
  Box.SetSelection(0, 0);
  UpdateAllActionLists();
  EXPECT_FALSE(Copy->GetEnabled());
  // A default control makes the formatting command work on it while the box has the focus.
  MainRVAControlPanel()->SetDefaultControl(SRV.get());
  UpdateAllActionLists();
  EXPECT_TRUE(Format->GetEnabled());
}

TEST_F(ActionBase, EnableRuleFollowsThePanel) {
  Focused = SRV.get();
  TRVAControlPanel* P = MainRVAControlPanel();
  struct Case {
    bool ActionsEnabled;
    TRVAUserInterface UI;
    bool FormatEnabled, SaveEnabled;
  } cases[] = {
      {true, rvauiFull, true, true},    {false, rvauiFull, false, false}, {true, rvauiText, false, true},
      {false, rvauiText, false, false}, {true, rvauiRTF, true, true},
  };
  for (const Case& c : cases) {
    P->ActionsEnabled = c.ActionsEnabled;
    P->UserInterface = c.UI;
    UpdateAllActionLists();
    SCOPED_TRACE(testing::Message() << c.ActionsEnabled << " " << c.UI);
    EXPECT_EQ(Format->NativeEnabled(), c.FormatEnabled);
    EXPECT_EQ(Save->NativeEnabled(), c.SaveEnabled);
    // A disabled action does not run when invoked.
    const int before = Save->Runs;
    Run(Save);
    EXPECT_EQ(Save->Runs, before + (c.SaveEnabled ? 1 : 0));
  }
  // ActionsEnabled off disables every action, whatever it is.
  P->ActionsEnabled = false;
  UpdateAllActionLists();
  for (int i = 0; i < List.ActionCount(); ++i)
    EXPECT_FALSE(dynamic_cast<TCustomAction*>(List.GetAction(i))->GetEnabled()) << i;
  // A read-only viewer yields no editor: nothing handles it.
  P->ActionsEnabled = true;
  TViroZere Viewer{nullptr};
  Focused = &Viewer;
  UpdateAllActionLists();
  EXPECT_FALSE(Format->GetEnabled());
  EXPECT_FALSE(Save->GetEnabled());
}

TEST_F(ActionBase, ToggleIsUpdatedBeforeItRuns) {
  auto* Toggle = new TTestToggleAction(&Form);
  Toggle->SetActionList(&List);
  Focused = SRV.get();
  Main->SetModified(false);
  UpdateAllActionLists();
  EXPECT_FALSE(Toggle->NativeChecked());
  // The state changes behind the action's back (no idle time passes before the next command).
  Main->SetModified(true);
  Run(Toggle);
  EXPECT_TRUE(Toggle->CheckedWhenRun);
  EXPECT_FALSE(Main->GetModified());
  EXPECT_FALSE(Toggle->NativeChecked());
  Run(Toggle);
  EXPECT_FALSE(Toggle->CheckedWhenRun);
  EXPECT_TRUE(Toggle->NativeChecked());
}

TEST_F(ActionBase, ControlMustYieldAnEditorAndIsForgottenWhenItGoes) {
  auto Viewer = std::make_unique<TViroZere>(nullptr);
  Format->SetControl(SRV.get());
  try {
    Format->SetControl(Viewer.get());
    ADD_FAILURE() << "a viewer was accepted";
  } catch (const EViroZereError& e) {
    EXPECT_EQ(e.Message(), u"This control type is not supported by ViroZereActions");
  }
  EXPECT_EQ(Format->GetControlProperty(), SRV.get());
  EXPECT_THROW(MainRVAControlPanel()->SetDefaultControl(Viewer.get()), EViroZereError);
  MainRVAControlPanel()->SetDefaultControl(SRV.get());
  SRV.reset();
  EXPECT_EQ(Format->GetControlProperty(), nullptr);
  EXPECT_EQ(MainRVAControlPanel()->GetDefaultControl(), nullptr);
}

TEST_F(ActionBase, ActionShowsCaptionHintAndShortcutOnTheToolkitAction) {
  LocalizeFormActions(&Form);
  EXPECT_EQ(Format->GetCaption(), GetRVAMessage(rvam_act_Bold));
  EXPECT_EQ(Format->NativeText(), Format->GetCaption());
  const UnicodeString hint = GetRVAMessage(rvam_act_BoldH);
  ASSERT_NE(hint.find(u'|'), UnicodeString::npos);
  EXPECT_EQ(Format->NativeToolTip(), hint.substr(0, hint.find(u'|')));
  EXPECT_EQ(Format->NativeStatusTip(), hint.substr(hint.find(u'|') + 1));
  EXPECT_EQ(Format->NativeShortCut(), u"Ctrl+B");
  EXPECT_TRUE(Format->SetIconFile(Utf8ToUnicode(TAVRELO_TEST_DATA "/pictures/rgba3x2.png")));
  EXPECT_TRUE(Format->HasIcon());
  EXPECT_FALSE(Format->SetIconFile(u"/nonexistent/icon.png"));
  EXPECT_FALSE(Format->HasIcon());
  auto* Plain = new TrvAction(&Form);
  Plain->SetCaption(u"Stored");
  LocalizeFormActions(&Form);
  EXPECT_EQ(Plain->GetCaption(), u"Stored");
}

TEST_F(ActionBase, SwitchingTheLanguageChangesEveryCaptionHintAndColourName) {
  RegisterMarkedLanguage();
  TRVAControlPanel Panel{nullptr};
  for (int i = 0; i < List.ActionCount(); ++i)
    dynamic_cast<TrvCustomAction*>(List.GetAction(i))->SetControlPanel(&Panel);
  LocalizeFormActions(&Form);
  std::vector<UnicodeString> captions, tips, statuses;
  for (int i = 0; i < List.ActionCount(); ++i) {
    auto* a = dynamic_cast<TCustomAction*>(List.GetAction(i));
    captions.push_back(a->NativeText());
    tips.push_back(a->NativeToolTip());
    statuses.push_back(a->NativeStatusTip());
  }
  std::vector<UnicodeString> colours;
  for (const TRVAColorName& c : Panel.GetColorNames()) colours.push_back(c.Name);
  // Switching by the native name; the panel answers the English one.
  Panel.SetLanguage(u"Markiert");
  EXPECT_EQ(Panel.GetLanguage(), u"Marked");
  LocalizeFormActions(&Form);
  for (int i = 0; i < List.ActionCount(); ++i) {
    auto* a = dynamic_cast<TCustomAction*>(List.GetAction(i));
    const std::size_t k = static_cast<std::size_t>(i);
    EXPECT_EQ(a->NativeText(), u"«" + captions[k] + u"»") << i;
    EXPECT_EQ(a->NativeToolTip(), u"«" + tips[k]) << i;
    EXPECT_EQ(a->NativeStatusTip(), statuses[k] + u"»") << i;
  }
  for (int i = 0; i < RVAColorCount; ++i) {
    EXPECT_EQ(UnicodeString(Panel.GetColorNames()[i].Name), u"«" + colours[static_cast<std::size_t>(i)] + u"»") << i;
    EXPECT_EQ(Panel.GetColorNames()[i].Color, RVAColorValues[i]) << i;
  }
  // Another panel keeps its language.
  EXPECT_EQ(FallbackRVAControlPanel()->GetLanguage(), u"English (US)");
  try {
    Panel.SetLanguage(u"Klingon");
    ADD_FAILURE() << "an unknown language was accepted";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), u"Invalid language: Klingon");
  }
  EXPECT_EQ(Panel.GetLanguage(), u"Marked");
  // Without a language the names are the built-in English ones.
  Panel.SetLanguageIndex(-1);
  EXPECT_EQ(UnicodeString(Panel.GetColorNames()[5].Name), u"Dark blue");
}

TEST(ControlPanels, DestroyingTheMainPanelBringsBackTheFallback) {
  RegisterActions();
  TRVAControlPanel* Fallback = FallbackRVAControlPanel();
  ASSERT_NE(Fallback, nullptr);
  ASSERT_EQ(MainRVAControlPanel(), Fallback);
  auto MainPanel = std::make_unique<TRVAControlPanel>(nullptr);
  EXPECT_EQ(MainRVAControlPanel(), MainPanel.get());
  EXPECT_EQ(GetRVADefaultLanguageHolder(), MainPanel.get());
  {
    // A second panel made while the main one is the default does not become the default.
    TRVAControlPanel Second{nullptr};
    EXPECT_EQ(MainRVAControlPanel(), MainPanel.get());
  }
  EXPECT_EQ(MainRVAControlPanel(), MainPanel.get());
  MainPanel.reset();
  EXPECT_EQ(MainRVAControlPanel(), Fallback);
  EXPECT_EQ(GetRVADefaultLanguageHolder(), Fallback);
  {
    TRVAControlPanel Later{nullptr};
    EXPECT_EQ(MainRVAControlPanel(), &Later);
  }
  EXPECT_EQ(MainRVAControlPanel(), Fallback);
}

TEST(ControlPanels, CustomFileOperationWritesBackOnlyForOpening) {
  RegisterActions();
  TRVAControlPanel Panel{nullptr};
  Panel.OnCustomFileOperation = [](TBasicAction*, TCustomViroZereEdit*, const UnicodeString&, TRVAFileOperation,
                                   TrvFileSaveFilter& Format, int& Index, TRVAFileOutcome& Outcome) {
    Format = ffeHTML;
    Index = 7;
    Outcome.Kind = TRVAFileOutcome::Done;
  };
  struct Case {
    TRVAFileOperation Op;
    TrvFileSaveFilter Format;
    int Index;
  } cases[] = {{rvafoOpen, ffeHTML, 7}, {rvafoSave, ffeRTF, 2}, {rvafoExport, ffeRTF, 2}, {rvafoInsert, ffeRTF, 2}};
  for (const Case& c : cases) {
    TrvFileSaveFilter Format = ffeRTF;
    int Index = 2;
    EXPECT_TRUE(Panel.DoOnCustomFileOperation(nullptr, nullptr, u"a.doc", c.Op, Format, Index));
    EXPECT_EQ(Format, c.Format) << c.Op;
    EXPECT_EQ(Index, c.Index) << c.Op;
  }
  Panel.OnCustomFileOperation = [](TBasicAction*, TCustomViroZereEdit*, const UnicodeString&, TRVAFileOperation,
                                   TrvFileSaveFilter&, int&, TRVAFileOutcome& Outcome) {
    Outcome.Kind = TRVAFileOutcome::Done;
    throw EInOutError(u"disk gone");
  };
  TrvFileSaveFilter Format = ffeRTF;
  int Index = 2;
  EXPECT_FALSE(Panel.DoOnCustomFileOperation(nullptr, nullptr, u"a.doc", rvafoOpen, Format, Index));
  EXPECT_EQ(Format, ffeRTF);
  // A fault of the handler is no failed open: it reaches the caller.
  Panel.OnCustomFileOperation = [](TBasicAction*, TCustomViroZereEdit*, const UnicodeString&, TRVAFileOperation,
                                   TrvFileSaveFilter&, int&,
                                   TRVAFileOutcome&) { throw EListError(u"List index out of bounds"); };
  EXPECT_THROW(Panel.DoOnCustomFileOperation(nullptr, nullptr, u"a.doc", rvafoOpen, Format, Index), EListError);
  Panel.OnCustomFileOperation = nullptr;
  EXPECT_FALSE(Panel.DoOnCustomFileOperation(nullptr, nullptr, u"a.doc", rvafoOpen, Format, Index));
}

TEST_F(ActionBase, PageLayoutEditorStandsForItsMainEditorAndTakesItsCaptionsFromThePanel) {
  EXPECT_EQ(GetViroZereEditOf(SRV.get()), Main);
  ASSERT_TRUE(SRV->StartEditing(srvrveHeader));
  EXPECT_EQ(GetViroZereEditOf(SRV.get()), Main);

  TSRVTexts* Texts = SRV->GetTexts();
  Texts->SetText(srvtiMainDocument, u"Body text");
  TRVAControlPanel Russian{nullptr}, English{nullptr};
  Russian.SetLanguage(u"Russian");
  English.SetLanguage(u"English (US)");
  struct Case {
    TSRVTextItem Item;
    TSRVAMessageID Msg;
  } cases[] = {{srvtiNormalPageHeader, srvam_Header},   {srvtiNormalPageFooter, srvam_Footer},
               {srvtiFirstPageHeader, srvam_Header1},   {srvtiFirstPageFooter, srvam_Footer1},
               {srvtiEvenPageHeader, srvam_HeaderEven}, {srvtiEvenPageFooter, srvam_FooterEven},
               {srvtiOddPageHeader, srvam_HeaderOdd},   {srvtiOddPageFooter, srvam_FooterOdd}};
  for (TRVAControlPanel* Panel : {&Russian, &English}) {
    LocalizeSViroZereEdit(SRV.get(), Panel);
    for (const Case& c : cases) EXPECT_EQ(Texts->GetText(c.Item), GetSRVAMessage(c.Msg, Panel)) << c.Item;
    EXPECT_EQ(SRV->GetViewProperty()->HintPrefixText, GetSRVAMessage(srvam_ScrollHintPrefix, Panel));
    EXPECT_EQ(Texts->GetText(srvtiMainDocument), GetRVAProgramMessage(rvpm_pl_MainDocument, Panel));
  }
  // The two languages differ, so the panel's language was followed.
  EXPECT_NE(GetSRVAMessage(srvam_ScrollHintPrefix, &Russian), GetSRVAMessage(srvam_ScrollHintPrefix, &English));
  EXPECT_EQ(SRV->GetViewProperty()->HintPrefixText, u"Page ");
}

TEST(ActionLists, IdleTimeUpdatesTheActions) {
  RegisterActions();
  TComponent Form{nullptr};
  TActionList List{&Form};
  auto* A = new TTestFormatAction(&Form);
  A->SetActionList(&List);
  ActionTargetHook = [] { return static_cast<TObject*>(nullptr); };
  A->SetEnabled(true);
  const int before = IdleActionUpdateCount();
  // The event loop goes idle while it waits for the next event.
  EXPECT_TRUE(patience::Until([&] { return IdleActionUpdateCount() > before; }, [] { RunEventLoopFor(20); }))
      << "no idle update";
  // Nothing has the focus and there is no default control: the command is disabled.
  EXPECT_FALSE(A->GetEnabled());
  ActionTargetHook = nullptr;
}

// An idle moment updates the commands only after something that may change what they show: a
// repaint or the ticks of a quiet timer (a caret's blink) leave them alone, so that an idle program
// does nothing; a timer of the program's work, a posted message or new clipboard content do not.
TEST(ActionLists, IdleMomentsUpdateOnlyAfterAChange) {
  RegisterActions();
  TPanel Window{nullptr};
  Window.SetBounds(0, 0, 200, 100);
  Window.HandleNeeded();
  TActionList List{&Window};
  auto* A = new TTestFormatAction(&Window);
  A->SetActionList(&List);
  ActionTargetHook = [] { return static_cast<TObject*>(nullptr); };
  HWND h = Window.GetHandle();
  const auto updatesOver = [](int Milliseconds) {
    const int before = IdleActionUpdateCount();
    RunEventLoopFor(Milliseconds);
    return IdleActionUpdateCount() - before;
  };
  // The new list is updated once, and then the program is idle.
  EXPECT_TRUE(patience::Until([&] { return updatesOver(20) == 0; }, [] {}, /*Limit=*/10)) << "the updates never settle";
  struct Case {
    const char* Name;
    std::function<void()> Start, Stop;
    bool Updates;
  };
  const std::vector<Case> cases = {
      {"a quiet timer ticking", [&] { SetQuietTimer(h, 1, 5); }, [&] { KillTimer(h, 1); }, false},
      {"repaints", [&] { Window.Invalidate(); }, [] {}, false},
      {"a timer of the program's work", [&] { SetTimer(h, 2, 5); }, [&] { KillTimer(h, 2); }, true},
      {"a posted message", [&] { PostMessage(h, WM_USER, 0, 0); }, [] {}, true},
      {"new clipboard content", [] { Clipboard()->SetAsText(u"idle"); }, [] {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Start();
    const int updates = updatesOver(100);
    c.Stop();
    if (c.Updates)
      EXPECT_GT(updates, 0);
    else
      EXPECT_EQ(updates, 0);
    // Whatever was set off has run its course.
    EXPECT_TRUE(patience::Until([&] { return updatesOver(20) == 0; }, [] {}, /*Limit=*/10));
  }
  ActionTargetHook = nullptr;
}

// After a key's release, a worker's call handed to the main thread (the live spelling's marks
// come so) or a quiet posted message (a deferred repaint), an idle moment updates the commands only when what their rules read changed: a call
// that changed nothing does no rule work, and each kind of change still shows in the command that
// follows it.
TEST_F(ActionBase, AWorkersCallUpdatesTheCommandsOnlyWhenWhatTheyReadChanged) {
  auto* Undo = new TrvActionUndo(&Form);
  auto* Redo = new TrvActionRedo(&Form);
  auto* CopyIt = new TrvActionCopy(&Form);
  auto* SaveIt = new TrvActionSave(&Form);
  SaveIt->DisableWhenUnmodified = true;
  for (TContainedAction* a : std::initializer_list<TContainedAction*>{Undo, Redo, CopyIt, SaveIt})
    a->SetActionList(&List);
  Focused = SRV.get();
  Host.HandleNeeded();
  Main->ClearUndo();
  Main->SetModified(/*Value=*/true);
  const auto settle = [] {
    return patience::Until(
        [] {
          const int before = IdleActionUpdateCount();
          RunEventLoopFor(20);
          return IdleActionUpdateCount() == before;
        },
        {}, /*Limit=*/10);
  };
  // Change runs on the main thread as a worker's call, then the loop goes idle: the number of
  // update passes that followed.
  const auto passesAfterWorkerCall = [](const std::function<void()>& Change) {
    const int before = IdleActionUpdateCount();
    std::atomic<bool> done{false};
    std::thread worker([&] {
      TThread::Synchronize(Change);
      done = true;
    });
    const bool ran = patience::Until([&] { return done.load(); }, [] { RunEventLoopFor(5); });
    worker.join();
    EXPECT_TRUE(ran);
    RunEventLoopFor(20);
    return IdleActionUpdateCount() - before;
  };
  ASSERT_TRUE(settle()) << "the updates never settle";
  ASSERT_FALSE(Undo->GetEnabled());
  ASSERT_FALSE(CopyIt->GetEnabled());
  ASSERT_TRUE(SaveIt->GetEnabled());

  const int skipped = SkippedActionUpdateCount();
  EXPECT_EQ(passesAfterWorkerCall([] {}), 0) << "a call that changed nothing updated the commands";
  EXPECT_GT(SkippedActionUpdateCount(), skipped);

  struct Case {
    const char* Change;
    std::function<void()> Make;
    TCustomAction* Follows;
    bool Enabled;
  };
  const std::vector<Case> cases = {
      {"text typed", [&] { Main->InsertText(u"x"); }, Undo, true},
      {"undone", [&] { Main->Undo(); }, Redo, true},
      {"redone", [&] { Main->Redo(); }, Redo, false},
      {"all selected", [&] { Main->SelectAll(); }, CopyIt, true},
      {"the selection dropped", [&] { Main->Deselect(); }, CopyIt, false},
      {"saved", [&] { Main->SetModified(/*Value=*/false); }, SaveIt, false},
      {"changed again", [&] { Main->SetModified(/*Value=*/true); }, SaveIt, true},
      {"the focus gone", [&] { Focused = nullptr; }, Undo, false},
      {"the focus back", [&] { Focused = SRV.get(); }, Undo, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Change);
    EXPECT_GT(passesAfterWorkerCall(c.Make), 0);
    EXPECT_EQ(c.Follows->GetEnabled(), c.Enabled);
    EXPECT_EQ(c.Follows->NativeEnabled(), c.Enabled);
    ASSERT_TRUE(settle());
  }
  // A quiet posted message (a deferred repaint) alike: nothing changed, no update; a change made
  // before it (no event told of it), an update.
  const auto passesAfterQuietMessage = [&](const std::function<void()>& Change) {
    const int before = IdleActionUpdateCount();
    Change();
    EXPECT_TRUE(PostQuietMessage(Host.GetHandle(), WM_USER + 1, 0, 0));
    RunEventLoopFor(20);
    return IdleActionUpdateCount() - before;
  };
  EXPECT_EQ(passesAfterQuietMessage([] {}), 0);
  EXPECT_GT(passesAfterQuietMessage([&] { Main->SetModified(/*Value=*/false); }), 0);
  EXPECT_FALSE(SaveIt->GetEnabled());
  for (TContainedAction* a : std::initializer_list<TContainedAction*>{Undo, Redo, CopyIt, SaveIt})
    a->SetActionList(nullptr);
}

}  // namespace
