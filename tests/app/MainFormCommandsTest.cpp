// The main window's commands: every command of the menu and tool-bar tables placed (or known to be
// missing from this build), the separators where the tables put them, the saved band layout, the
// zoom box, the status bar's texts and hint line, the smart popup's choice and browsing by kind.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>

#include "app/MainForm.h"
#include "app/MainFormCommandTables.h"
#include "app/MainFormProbe.h"
#include "app/uSettings.h"
#include "engine/document/RVGraphicItem.h"
#include "engine/document/RVItem.h"
#include "engine/document/RVNoteItems.h"
#include "engine/editor/RVEdit.h"
#include "engine/foundation/RVClasses.h"
#include "engine/styles/RVStyle.h"
#include "engine/styles/StyleTemplate.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellEditor.h"
#include "pagelayout/SRVPageProperty.h"
#include "pagelayout/SRVSubDocuments.h"
#include "pagelayout/SclRView.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DlgForms.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdDialogs.h"
#include "platform/ui/Widgets.h"
#include "support/DialogFit.h"
#include "support/ListMarkers.h"
#include "support/Patience.h"
#include "ui/actions/RVAControlPanel.h"
#include "ui/actions/RVAFileActions.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/RVAPopupMenu.h"
#include "ui/actions/dialogs/RVInsTableDlg.h"
#include "ui/actions/dialogs/RVStyleTemplateCombo.h"
#include "ui/companions/SRVBrowse.h"
#include "ui/companions/SRVToolWindow.h"
#include "ui/texts/RVALocalize.h"
#include "ui/texts/RVAProgramTexts.h"

namespace {

// Adds a small picture to Edit's document, starting a paragraph.
void AddPicture(TCustomViroZereEdit* Edit) {
  auto bmp = std::make_unique<TBitmap>();
  bmp->SetSize(8, 8);
  auto* picture = new TRVGraphicItemInfo(Edit->GetRVData(), std::move(bmp), rvvaBaseline);
  picture->ParaNo = 0;
  Edit->GetRVData()->AddItem(u"", picture);
}

struct MainCommands : ::testing::Test {
  std::filesystem::path Store;
  void SetUp() override {
    // In a folder of its own: the settings store takes no file straight in a folder open to all.
    std::string templ = (std::filesystem::temp_directory_path() / "tavrelo-mwcmd-XXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    Store = std::filesystem::path(templ) /
            (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".conf");
    ProgramSettings().Load(UnicodeString(Store.u16string()));
  }
  void TearDown() override {
    if (!Store.empty()) std::filesystem::remove_all(Store.parent_path());
  }
  // Runs the window's command as its menu entry would, when it is there and enabled.
  static bool RunIfEnabled(TMainForm& Form, const char16_t* Command) {
    TCustomAction* a = Form.FindCommand(Command);
    if (!a) return false;
    a->Update();
    return a->GetEnabled() && a->Execute();
  }
  // Types Text into the editor worked in, as the keyboard does ("\r" is Enter).
  static void Type(TMainForm& Form, const std::u16string& Text) {
    for (const char16_t c : Text) {
      TCustomViroZereEdit* e = Form.ActiveTabEditor()->GetActiveEditor()->GetTopLevelEditor();
      if (c == u'\r') {
        e->Perform(WM_KEYDOWN, VK_RETURN, 0);
        e->Perform(WM_KEYUP, VK_RETURN, 0);
      } else {
        e->Perform(WM_CHAR, c, 0);
      }
    }
    ProcessMessages(0);
  }
  // Presses the key Vk with Shift held in the editor worked in, as the keyboard does.
  static void Key(TMainForm& Form, WORD Vk, TShiftState Shift = {}) {
    TCustomViroZereEdit* e = Form.ActiveTabEditor()->GetActiveEditor()->GetTopLevelEditor();
    BYTE state[256] = {};
    if (Shift.Contains(ssShift)) state[VK_SHIFT] = 0x80;
    if (Shift.Contains(ssCtrl)) state[VK_CONTROL] = 0x80;
    state[Vk] = 0x80;
    SetKeyboardState(state);
    e->Perform(WM_KEYDOWN, Vk, 0);
    const BYTE none[256] = {};
    SetKeyboardState(none);
    e->Perform(WM_KEYUP, Vk, 0);
    ProcessMessages(0);
  }
  // Chooses the style named Name in the style box.
  static bool ChooseStyle(TMainForm& Form, const char16_t* Name) {
    TRVStyleTemplateComboBox* box = Probe(Form).cmbStyles();
    box->Fill();
    for (int i = 0; i < box->ItemCount(); ++i)
      if (auto* t = dynamic_cast<TRVStyleTemplate*>(box->ItemObject(i)); t && t->GetName() == Name) {
        box->ChooseItem(i);
        return true;
      }
    return false;
  }
  // Insert > Table, a table of Rows rows chosen in its dialog.
  static bool InsertTable(TMainForm& Form, int Rows) {
    TDlgForm::ShowModalHook = [Rows](TDlgForm& F) {
      if (auto* dialog = dynamic_cast<TfrmRVInsTable*>(&F)) {
        dialog->SetRows(Rows);
        dialog->btnOk->Click();
      }
    };
    const bool inserted = RunIfEnabled(Form, u"TrvActionInsertTable");
    TDlgForm::ShowModalHook = nullptr;
    return inserted;
  }
  // The editor's document in the native format (without its style sheet: the styles a step added
  // stay when it is undone).
  static std::string RVF(TCustomViroZereEdit* E, bool WithStyles = true) {
    TRVMemoryStream stream;
    const TRVFOptions options = E->GetRVFOptions();
    if (!WithStyles) E->SetRVFOptions(TRVFOptions(options).Exclude(rvfoSaveTextStyles).Exclude(rvfoSaveParaStyles));
    E->SaveRVFToStream(&stream, /*SelectionOnly=*/false);
    E->SetRVFOptions(options);
    return std::string(static_cast<const char*>(stream.Memory()), static_cast<std::size_t>(stream.GetSize()));
  }
};

TEST_F(MainCommands, EveryCommandOfTheTablesIsPlacedWithItsSeparators) {
  TMainForm form(nullptr);
  // Every class the bars and menus place has its record, and the window made its command.
  for (const TClassInfo* cls : TableActionClasses()) {
    EXPECT_NE(CommandRecordOf(*cls), nullptr) << "no record of " << UnicodeToUtf8(cls->ClassName);
    EXPECT_NE(form.FindCommand(*cls), nullptr) << "no command " << UnicodeToUtf8(cls->ClassName);
  }
  // Each bar holds its table's items in order, nothing else.
  TToolBar* bars[] = {Probe(form).ToolBar1(), Probe(form).ToolBar2(), Probe(form).ToolBar3(), Probe(form).ToolBar4(),
                      Probe(form).ToolBar5(), Probe(form).ToolBar6(), Probe(form).ToolBar7()};
  const auto& tables = MainToolBarTables();
  ASSERT_EQ(tables.size(), 7u);
  for (std::size_t b = 0; b < 7; ++b) {
    TToolBar* bar = bars[b];
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetName(), tables[b].Name);
    EXPECT_EQ(bar->GetTag(), static_cast<int>(b));
    int item = 0;
    for (const TCmdEntry& e : tables[b].Items) {
      ASSERT_LT(item, bar->ItemCount()) << "bar " << b;
      switch (e.Kind) {
        case ckSeparator: EXPECT_EQ(bar->ItemKind(item), tikSeparator) << "bar " << b << " item " << item; break;
        case ckAction:
          ASSERT_NE(bar->ItemButton(item), nullptr);
          EXPECT_EQ(bar->ItemButton(item)->GetAction(), form.FindCommand(e.Class()));
          break;
        default: EXPECT_NE(bar->ItemKind(item), tikSeparator); break;
      }
      ++item;
    }
    EXPECT_EQ(item, bar->ItemCount());
  }
  // Alignment is four check buttons, Insert Table has its drop-down.
  EXPECT_EQ(Probe(form).ToolBar2()->FindButton(form.FindCommand(u"TrvActionAlignLeft"))->GetStyle(), tbsCheck);
  EXPECT_EQ(Probe(form).ToolBar1()->FindButton(form.FindCommand(u"TrvActionInsertTable"))->GetStyle(), tbsDropDown);

  // The menu: nine menus, the program's own entries of Tools and Help in the window's language,
  // the separators of the table.
  TMenuEntry& root = Probe(form).MainMenu1()->Items();
  ASSERT_EQ(root.Count(), 9);
  TMenuEntry* tools = root.Find(u"mitTools");
  ASSERT_NE(tools, nullptr);
  ASSERT_EQ(tools->Count(), 3);
  TRVAControlPanel* panel = form.ControlPanel();
  EXPECT_EQ(tools->Items(0).GetCaption(), GetRVAMessage(rvam_act_Spell, panel));
  EXPECT_TRUE(tools->Items(1).IsSeparator());
  EXPECT_EQ(tools->Items(2).GetCaption(), GetRVAProgramMessage(rvpm_menu_Options, panel));
  TMenuEntry& help = root.Items(8);
  EXPECT_EQ(help.GetCaption(), GetRVAMessage(rvam_menu_Help, panel));
  ASSERT_EQ(help.Count(), 3);
  EXPECT_EQ(help.Items(0).GetCaption(), GetRVAProgramMessage(rvpm_menu_HelpContents, panel));
  EXPECT_EQ(help.Items(1).GetCaption(), GetRVAProgramMessage(rvpm_menu_CheckUpdates, panel));
  EXPECT_EQ(help.Items(2).GetCaption(), GetRVAProgramMessage(rvpm_menu_About, panel));
  TMenuEntry* file = root.Find(u"mitFile");
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(file->Count(), 10);
  EXPECT_TRUE(file->Items(5).IsSeparator());
  EXPECT_TRUE(file->Items(8).IsSeparator());
  EXPECT_EQ(file->Items(9).Name, u"mitExit");
  // Submenus are nested where the table puts them.
  ASSERT_NE(root.Find(u"mitTextFlow"), nullptr);
  EXPECT_EQ(root.Find(u"mitTextFlow")->GetParent(), root.Find(u"mitPara"));
  EXPECT_EQ(root.Find(u"mitTableCellRotation")->Count(), 7);
  // The menus' captions come from the catalogue in the window's language.
  EXPECT_NE(file->GetCaption(), u"&File");
}

TEST_F(MainCommands, BandLayoutDefaultsAndRoundTripThroughTheSettings) {
  {
    TMainForm form(nullptr);
    Probe(form).RestoreBandLayout();
    for (int n = 0; n < 7; ++n) {
      EXPECT_EQ(Probe(form).CoolBar1()->BandToolBar(n)->GetName(), u"ToolBar" + IntToStr(n + 1));
      EXPECT_EQ(Probe(form).CoolBar1()->BandWidth(n), 1000);
      EXPECT_EQ(Probe(form).CoolBar1()->BandStyle(n), 161);
    }
    // The layout restored as the bars stand (every start's) does not lay the window out again.
    const int placed = Probe(form).CoolBar1()->Placements();
    Probe(form).RestoreBandLayout();
    EXPECT_EQ(Probe(form).CoolBar1()->Placements(), placed);
    // A person moves the third bar to the front, beside the next one.
    Probe(form).CoolBar1()->MoveBand(2, 0, /*NewRow=*/true);
    EXPECT_GT(Probe(form).CoolBar1()->Placements(), placed);
    Probe(form).CoolBar1()->SetBandStyle(1, 161 & ~RBBS_BREAK);
    Probe(form).CoolBar1MouseUp(Probe(form).CoolBar1());
    EXPECT_EQ(ProgramSettings().ReadToolBarOrder(0), 2);
    EXPECT_EQ(ProgramSettings().ReadToolBarOrder(2), 1);
    EXPECT_EQ(ProgramSettings().ReadToolBarFlag(1), 160);
  }
  TMainForm again(nullptr);
  Probe(again).RestoreBandLayout();
  const int expected[] = {2, 0, 1, 3, 4, 5, 6};
  for (int n = 0; n < 7; ++n) EXPECT_EQ(Probe(again).CoolBar1()->BandToolBar(n)->GetTag(), expected[n]) << n;
  EXPECT_EQ(Probe(again).CoolBar1()->BandStyle(1), 160);
  const int placed = Probe(again).CoolBar1()->Placements();
  Probe(again).RestoreBandLayout();
  EXPECT_EQ(Probe(again).CoolBar1()->Placements(), placed);
  for (int n = 0; n < 7; ++n) EXPECT_EQ(Probe(again).CoolBar1()->BandToolBar(n)->GetTag(), expected[n]) << n;
}

// Orders in the settings that name no tool bar (the largest number once overflowed when the bar's
// name was made from it) leave those bands with their own bars.
TEST_F(MainCommands, BandOrdersThatNameNoToolBarKeepTheDefaultLayout) {
  std::ofstream(Store)
      << "[HKEY_CURRENT_USER\\Software\\Tavrelopad]\nToolBar0_Order=dword:7fffffff\n"
         "ToolBar1_Order=dword:80000000\nToolBar2_Order=dword:ffffffff\nToolBar3_Order=dword:00000007\n";
  ProgramSettings().Load(UnicodeString(Store.u16string()));
  TMainForm form(nullptr);
  Probe(form).RestoreBandLayout();
  for (int n = 0; n < 7; ++n) EXPECT_EQ(Probe(form).CoolBar1()->BandToolBar(n)->GetTag(), n) << n;
}

TEST(MainCommandRules, ZoomBoxEntries) {
  const std::vector<UnicodeString> items = {u"25", u"50", u"75", u"100", u"150", u"200", u"500", u"W", u"F"};
  struct Case {
    TRVZoomMode Mode;
    float Percent;
    int Index;
  };
  for (const Case& c : {Case{rvzmCustom, 99, -1}, Case{rvzmCustom, 150, 4}, Case{rvzmCustom, 149.6f, 4},
                        Case{rvzmCustom, 25, 0}, Case{rvzmPageWidth, 99, 7}, Case{rvzmFullPage, 150, 8}})
    EXPECT_EQ(ZoomBoxIndexFor(c.Mode, c.Percent, items), c.Index) << c.Percent;
  TRVZoomMode mode = rvzmFullPage;
  float percent = 0;
  ASSERT_TRUE(ZoomBoxChoice(4, 9, u"150", mode, percent));
  EXPECT_EQ(mode, rvzmCustom);
  EXPECT_EQ(percent, 150);
  ASSERT_TRUE(ZoomBoxChoice(7, 9, u"W", mode, percent));
  EXPECT_EQ(mode, rvzmPageWidth);
  ASSERT_TRUE(ZoomBoxChoice(8, 9, u"F", mode, percent));
  EXPECT_EQ(mode, rvzmFullPage);
  EXPECT_FALSE(ZoomBoxChoice(-1, 9, u"", mode, percent));
  EXPECT_FALSE(ZoomBoxChoice(2, 9, u"abc", mode, percent));
  EXPECT_FALSE(ZoomBoxChoice(2, 9, u"0", mode, percent));
}

TEST(MainCommandRules, SmartPopupAndBrowseKinds) {
  struct Case {
    int StyleNo;
    const char16_t* Class;
  };
  for (const Case& c :
       {Case{ItemKindNoteReference, u"TsrvActionReturnToNote"}, Case{ItemKindFootnote, u"TsrvActionEditNote"},
        Case{ItemKindEndnote, u"TsrvActionEditNote"}, Case{ItemKindHorizontalLine, u"TrvActionItemProperties"},
        Case{ItemKindPicture, u"TrvActionItemProperties"}, Case{ItemKindHotPicture, u"TrvActionItemProperties"},
        Case{0, nullptr}, Case{ItemKindTable, nullptr}, Case{ItemKindHotspot, nullptr}}) {
    const TClassInfo* got = SmartPopupCommandClass(c.StyleNo);
    if (!c.Class)
      EXPECT_EQ(got, nullptr) << c.StyleNo;
    else
      EXPECT_EQ(got ? got->ClassName : u"", c.Class) << c.StyleNo;
  }
  EXPECT_EQ(BrowseKindFor(-1), srvbkPages);
  EXPECT_EQ(BrowseKindFor(0), srvbkPages);
  EXPECT_EQ(BrowseKindFor(1), srvbkTables);
  EXPECT_EQ(BrowseKindFor(4), srvbkHyperlinks);
  EXPECT_EQ(BrowseKindFor(5), -1);
  EXPECT_EQ(BrowseKindFor(6), -1);
  EXPECT_EQ(BrowseKindFor(7), -1);
}

// The dialogs (Page Setup among them) show lengths in the units of the interface language's
// country, inches in US English, until the person chooses units in the units box.
TEST_F(MainCommands, DialogsShowLengthsInTheLanguagesUnitsUntilUnitsAreChosen) {
  TMainForm form(nullptr);
  const struct {
    const char16_t* Language;
    TRVUnits Units;
  } cases[] = {{u"English (US)", rvuInches}, {u"German", rvuCentimeters}, {u"English (US)", rvuInches}};
  for (const auto& c : cases) {
    ASSERT_TRUE(form.SwitchLanguage(c.Language));
    EXPECT_EQ(form.ControlPanel()->UnitsDisplay, c.Units) << UnicodeToUtf8(c.Language);
  }
  Probe(form).cmbUnits()->SetItemIndex(static_cast<int>(rvuMillimeters));
  Probe(form).cmbUnits()->OnClick(nullptr);
  ASSERT_TRUE(form.SwitchLanguage(u"German"));
  EXPECT_EQ(form.ControlPanel()->UnitsDisplay, rvuMillimeters);
}

TEST_F(MainCommands, ZoomBoxFollowsTheEditorAndSetsIt) {
  TMainForm form(nullptr);
  TSRVViewProperty* view = form.ActiveTabEditor()->GetViewProperty();
  // At start the boxes show the editor's zoom and units.
  EXPECT_EQ(Probe(form).cmbZoom()->GetItemIndex(),
            ZoomBoxIndexFor(view->GetZoomMode(), view->GetZoomPercent(),
                            {u"25", u"50", u"75", u"100", u"150", u"200", u"500", u"", u""}));
  EXPECT_GE(Probe(form).cmbZoom()->GetItemIndex(), 0);
  EXPECT_EQ(Probe(form).cmbUnits()->GetItemIndex(), static_cast<int>(form.ActiveTabEditor()->GetUnitsProgram()));
  view->SetZoomPercent(99);
  view->SetZoomMode(rvzmCustom);
  Probe(form).SViroZereEdit1ZoomChanged(form.ActiveTabEditor());
  // A zoom the list does not hold: no entry, the number shown in the closed box.
  EXPECT_EQ(Probe(form).cmbZoom()->GetItemIndex(), -1);
  EXPECT_EQ(Probe(form).cmbZoom()->GetPlaceholderText(), u"99");
  Probe(form).cmbZoom()->SetItemIndex(4);
  Probe(form).cmbZoomChange(Probe(form).cmbZoom());
  EXPECT_EQ(view->GetZoomMode(), rvzmCustom);
  EXPECT_EQ(view->GetZoomPercent(), 150);
  Probe(form).SViroZereEdit1ZoomChanged(form.ActiveTabEditor());
  EXPECT_EQ(Probe(form).cmbZoom()->GetItemIndex(), 4);
  EXPECT_EQ(Probe(form).cmbZoom()->GetPlaceholderText(), u"");
  Probe(form).cmbZoom()->SetItemIndex(Probe(form).cmbZoom()->ItemCount() - 2);
  Probe(form).cmbZoomChange(Probe(form).cmbZoom());
  EXPECT_EQ(view->GetZoomMode(), rvzmPageWidth);
  // While the box is being filled from the editor its changes are not taken back.
  Probe(form).UpdatingCombos() = true;
  Probe(form).cmbZoom()->SetItemIndex(0);
  Probe(form).cmbZoomChange(Probe(form).cmbZoom());
  EXPECT_EQ(view->GetZoomMode(), rvzmPageWidth);
  Probe(form).UpdatingCombos() = false;
}

TEST_F(MainCommands, StatusTextsAndTheHintLine) {
  TMainForm form(nullptr);
  ASSERT_EQ(Probe(form).stat1()->PanelCount(), 7);
  const int widths[] = {100, 80, 64, 64, 64, 96, 96};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(Probe(form).stat1()->PanelWidth(i), widths[i]);
  Probe(form).SViroZereEdit1CaretMove(form.ActiveTabEditor());
  Probe(form).SViroZereEdit1CurrentPageChange(form.ActiveTabEditor());
  EXPECT_FALSE(Probe(form).stat1()->PanelText(1).empty());
  EXPECT_NE(Probe(form).stat1()->PanelText(2).find(u"1"), UnicodeString::npos);
  EXPECT_TRUE(Probe(form).stat1()->PanelText(4).empty());
  // Another editor's events leave the bar alone.
  Probe(form).stat1()->SetPanelText(3, u"kept");
  Probe(form).SViroZereEdit1CaretMove(&form);
  EXPECT_EQ(Probe(form).stat1()->PanelText(3), u"kept");
  Probe(form).SetApplicationHint(u"Bold|Makes the selection bold");
  EXPECT_TRUE(Probe(form).stat1()->GetSimplePanel());
  EXPECT_EQ(Probe(form).stat1()->GetSimpleText(), u"Makes the selection bold");
  Probe(form).SetApplicationHint(u"");
  EXPECT_FALSE(Probe(form).stat1()->GetSimplePanel());
  // Shown and laid out, the document's pages give the caret's line and column without a key.
  form.Show();
  ASSERT_TRUE(patience::Until([&] { return form.ActiveTabEditor()->GetPageCount() >= 1; }, [] { RunEventLoopFor(50); }))
      << "the document was not laid out in pages";
  Probe(form).SViroZereEdit1CurrentPageChange(form.ActiveTabEditor());
  EXPECT_EQ(Probe(form).stat1()->PanelText(2).find(u"-1"), UnicodeString::npos)
      << UnicodeToUtf8(Probe(form).stat1()->PanelText(2));
  EXPECT_EQ(Probe(form).stat1()->PanelText(3).find(u"-1"), UnicodeString::npos)
      << UnicodeToUtf8(Probe(form).stat1()->PanelText(3));
}

// The line and column follow the caret as it moves in the main text and in a note being edited
// (the control tells of the inner editor whose caret moved).
TEST_F(MainCommands, LineAndColumnFollowTheCaretInTheTextAndInANote) {
  TMainForm form(nullptr);
  form.Show();
  ASSERT_TRUE(
      patience::Until([&] { return form.ActiveTabEditor()->GetPageCount() >= 1; }, [] { RunEventLoopFor(50); }));
  // What the bar shows once the change's messages are handled (the line and column follow a move
  // of the caret just after it is painted).
  auto shown = [&](int Panel) {
    ProcessMessages(0);
    return UnicodeToUtf8(Probe(form).stat1()->PanelText(Panel));
  };
  auto number = [&](int Panel) {
    const std::string s = shown(Panel);
    const std::size_t at = s.find_first_of("-0123456789");
    return at == std::string::npos ? -100 : std::stoi(s.substr(at));
  };
  TCustomViroZereEdit* edit = form.ActiveTabEditor()->GetViroZereEdit();
  edit->InsertText(u"Hello world");
  EXPECT_EQ(number(2), 1) << shown(2);
  EXPECT_EQ(number(3), 12) << shown(3);
  TCustomAction* footnote = form.FindCommand(u"TsrvActionInsertFootnote");
  ASSERT_NE(footnote, nullptr);
  footnote->Update();
  ASSERT_TRUE(footnote->Execute());
  TCustomViroZereEdit* note = form.ActiveTabEditor()->GetRVNote();
  ASSERT_NE(note, nullptr);
  ASSERT_EQ(form.ActiveTabEditor()->GetActiveEditor(), note);
  EXPECT_EQ(number(2), 1) << shown(2);
  const int start = number(3);
  EXPECT_GT(start, 0) << shown(3);
  note->InsertText(u"abc");
  EXPECT_EQ(number(2), 1) << shown(2);
  EXPECT_EQ(number(3), start + 3) << shown(3);
  note->InsertText(u"\r");
  EXPECT_EQ(number(2), 2) << shown(2);
  EXPECT_EQ(number(3), 1) << shown(3);
  edit->SetModified(/*Value=*/false);
}

// The font boxes follow the caret as it moves in a table cell, from text in one font to text in
// another and on to the cell below, of the same shape (the control tells of a cell's caret moves,
// though the main text's caret rectangle it compares stands still).
TEST_F(MainCommands, TheFontBoxesFollowTheCaretInTableCells) {
  TMainForm form(nullptr);
  form.Show();
  ASSERT_TRUE(
      patience::Until([&] { return form.ActiveTabEditor()->GetPageCount() >= 1; }, [] { RunEventLoopFor(50); }));
  TCustomViroZereEdit* edit = form.ActiveTabEditor()->GetViroZereEdit();
  TRVStyle* st = edit->GetStyle();
  const UnicodeString plain = st->TextStyles()->Items(0)->FontName;
  TFontInfo* other = st->TextStyles()->Add();
  other->Assign(st->TextStyles()->Items(0));
  other->FontName = plain == u"Liberation Mono" ? u"Liberation Serif" : u"Liberation Mono";
  const int otherNo = st->TextStyles()->Count() - 1;
  edit->InsertText(u"Before the table");
  auto table = TRVTableItemInfo::CreateEx(2, 2, edit->GetRVData());
  TRVTableItemInfo* t = table.get();
  for (const int row : {0, 1}) {
    t->Cells(row, 0)->Clear();
    t->Cells(row, 0)->AddNL(u"plain", 0, 0);
    t->Cells(row, 0)->AddNL(u"other", otherNo, -1);
  }
  ASSERT_TRUE(edit->InsertItem(u"", table.release()));
  auto fontShown = [&] {
    ProcessMessages(0);
    return UnicodeToUtf8(Probe(form).cmbFont()->GetText());
  };
  for (const int row : {0, 1}) {
    SCOPED_TRACE("row " + std::to_string(row));
    t->EditCell(row, 0);
    auto* cell = dynamic_cast<TCustomViroZereEdit*>(t->GetInplaceEdit());
    ASSERT_NE(cell, nullptr);
    cell->SetSelectionBounds(0, 3, 0, 3);
    EXPECT_EQ(fontShown(), UnicodeToUtf8(plain));
    cell->SetSelectionBounds(1, 3, 1, 3);
    EXPECT_EQ(fontShown(), UnicodeToUtf8(other->FontName));
  }
  edit->SetModified(/*Value=*/false);
}

// Edit Note, from the Insert menu and from the smart popup button the caret on a note's mark shows,
// opens each kind of note with the caret where its text goes on: after the note's number and the
// space that follows it, not before the number; a text box, which has no number, at its start.
TEST_F(MainCommands, EditNotePutsTheCaretWhereTheNotesTextGoesOn) {
  TMainForm form(nullptr);
  form.Show();
  ASSERT_TRUE(
      patience::Until([&] { return form.ActiveTabEditor()->GetPageCount() >= 1; }, [] { RunEventLoopFor(50); }));
  TSViroZereEdit* srv = form.ActiveTabEditor();
  TCustomViroZereEdit* edit = srv->GetViroZereEdit();
  auto run = [&](const char16_t* Command) { return RunIfEnabled(form, Command); };
  // The note's text as its editor holds it, its number shown as "#".
  auto noteText = [](TCustomViroZereEdit* E) {
    std::string r;
    for (int i = 0; i < E->GetItemCount(); ++i)
      r += E->GetItemStyle(i) == ItemKindNoteReference ? "#" : UnicodeToUtf8(E->GetItemText(i));
    return r;
  };
  const struct {
    const char* Kind;
    const char16_t* Insert;
    const char* Typed;  // the note's text once "X" is typed where Edit Note put the caret
    bool SmartPopup;    // the button shows on its mark
  } kinds[] = {
      {"footnote", u"TsrvActionInsertFootnote", "# Xbody", true},
      {"endnote", u"TsrvActionInsertEndnote", "# Xbody", true},
      {"sidenote", u"TsrvActionInsertSidenote", "# Xbody", false},
      {"text box", u"TsrvActionInsertTextBox", "Xbody", false},
  };
  const struct {
    const char* Name;
    bool SmartPopup;
    std::function<void()> EditNote;
  } roads[] = {
      {"Insert > Edit Note", false, [&] { EXPECT_TRUE(run(u"TsrvActionEditNote")); }},
      {"the smart popup button", true,
       [&] {
         ProcessMessages(0);
         ASSERT_TRUE(srv->OnSmartPopupClick);
         srv->OnSmartPopupClick(srv, nullptr);
       }},
  };
  for (const auto& road : roads) {
    for (const auto& kind : kinds) {
      if (road.SmartPopup && !kind.SmartPopup) continue;
      SCOPED_TRACE(std::string(road.Name) + ", " + kind.Kind);
      edit->InsertText(u"Words");
      ASSERT_TRUE(run(kind.Insert));
      ASSERT_EQ(srv->GetActiveEditor(), srv->GetRVNote());
      srv->GetRVNote()->InsertText(u"body");
      ASSERT_TRUE(run(u"TsrvActionReturnToNote"));
      ASSERT_EQ(srv->GetActiveEditor(), edit);
      road.EditNote();
      TCustomViroZereEdit* note = srv->GetRVNote();
      ASSERT_TRUE(note && srv->GetActiveEditor() == note) << "the note did not open";
      note->InsertText(u"X");
      EXPECT_EQ(noteText(note), kind.Typed);
      ASSERT_TRUE(run(u"TsrvActionReturnToNote"));
      edit->InsertText(u"\r");
    }
  }
  edit->SetModified(/*Value=*/false);
}

// Text typed into a note or a band just made, its letters undone one by one from the Edit menu and
// on past the note's insertion into the main text, comes back whole when every step is redone from
// the Edit menu (not an empty note with Redo greyed): the letters undone in the note's or the
// band's editor are redone after the step of the main text that left it.
TEST_F(MainCommands, RedoFromTheEditMenuBringsBackWhatWasTypedInANoteOrABand) {
  TMainForm form(nullptr);
  form.Show();
  ASSERT_TRUE(
      patience::Until([&] { return form.ActiveTabEditor()->GetPageCount() >= 1; }, [] { RunEventLoopFor(50); }));
  TSViroZereEdit* srv = form.ActiveTabEditor();
  TCustomViroZereEdit* edit = srv->GetViroZereEdit();
  auto run = [&](const char16_t* Command) { return RunIfEnabled(form, Command); };
  auto type = [&](const std::u16string& Text) {
    for (const char16_t c : Text) srv->GetActiveEditor()->GetTopLevelEditor()->Perform(WM_CHAR, c, 0);
    ProcessMessages(0);
  };
  auto textOf = [](TCustomRVData* D) {
    std::u16string r;
    for (int i = 0; D && i < D->ItemCount(); ++i) r += D->GetItemTextW(i);
    return UnicodeToUtf8(r);
  };
  // The main text's words, and the text of its note.
  auto noteText = [&] {
    for (int i = 0; i < edit->GetItemCount(); ++i)
      if (auto* note = dynamic_cast<TCustomRVNoteItemInfo*>(edit->GetRVData()->GetItem(i)))
        return textOf(note->GetDocument());
    return std::string("(no note)");
  };
  const struct {
    const char* Name;
    const char16_t* Command;
    int Band;  // 0 for a note, else srvrveHeader or srvrveFooter
  } roads[] = {
      {"Insert > Footnote", u"TsrvActionInsertFootnote", 0}, {"Insert > Endnote", u"TsrvActionInsertEndnote", 0},
      {"Insert > Sidenote", u"TsrvActionInsertSidenote", 0}, {"Insert > Text Box", u"TsrvActionInsertTextBox", 0},
      {"the header", u"TsrvActionEditHeader", srvrveHeader}, {"the footer", u"TsrvActionEditFooter", srvrveFooter},
  };
  for (const auto& road : roads) {
    SCOPED_TRACE(road.Name);
    ASSERT_TRUE(run(u"TsrvActionEditMain") || srv->GetActiveEditor() == edit);
    edit->Clear();
    edit->Format();
    edit->ClearUndo();
    type(u"Main text here");
    ASSERT_TRUE(run(road.Command));
    ASSERT_NE(srv->GetActiveEditor(), edit);
    type(u"note");
    const std::string main = textOf(edit->GetRVData());
    const auto band = [&] {
      return textOf(road.Band == srvrveHeader ? static_cast<TCustomRVData*>(srv->GetCurHeader()) : srv->GetCurFooter());
    };
    // The letters one by one, then what the main text did last: the note, or the last letter of
    // its words before the band was made.
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(run(u"TrvActionUndo")) << "undo " << i;
    ASSERT_EQ(srv->GetActiveEditor(), edit);
    EXPECT_EQ(textOf(edit->GetRVData()), road.Band ? "Main tex" : "Main text");
    EXPECT_EQ(noteText(), "(no note)");
    for (int i = 0; i < 10 && run(u"TrvActionRedo"); ++i) ProcessMessages(0);
    EXPECT_EQ(textOf(edit->GetRVData()), main);
    if (road.Band) {
      EXPECT_EQ(band(), "note");
    } else {
      EXPECT_NE(noteText().find("note"), std::string::npos) << noteText();
    }
    // All of it undone and redone again from the main text gives the same.
    for (int i = 0; i < 100 && run(u"TrvActionUndo"); ++i) ProcessMessages(0);
    EXPECT_EQ(textOf(edit->GetRVData()), "");
    for (int i = 0; i < 100 && run(u"TrvActionRedo"); ++i) ProcessMessages(0);
    EXPECT_EQ(textOf(edit->GetRVData()), main);
    if (road.Band) {
      EXPECT_EQ(band(), "note");
    } else {
      EXPECT_NE(noteText().find("note"), std::string::npos) << noteText();
    }
  }
  edit->SetModified(/*Value=*/false);
}

// A paragraph style chosen in the style box for a header, a footer or the main text that holds a
// table inserted through Insert > Table stays through Save As in the native format and in RTF and
// Open: the paragraphs keep their styles (the table its own paragraph's, which the table took from
// the empty paragraph it went into), the band its height and the pages their breaks (the style was
// lost in the first save).
TEST_F(MainCommands, ABandsParagraphStyleBesideATableIsKeptBySaveAndOpen) {
  TMainForm form(nullptr);
  form.Show();
  ASSERT_TRUE(
      patience::Until([&] { return form.ActiveTabEditor()->GetPageCount() >= 1; }, [] { RunEventLoopFor(50); }));
  const std::filesystem::path dir = Store.parent_path();
  auto run = [&](const char16_t* Command) { return RunIfEnabled(form, Command); };
  // A question the save may ask is answered Yes.
  struct TKeptBox {
    decltype(RVAMessageBoxProc) Kept = RVAMessageBoxProc;
    ~TKeptBox() { RVAMessageBoxProc = Kept; }
  } keptBox;
  RVAMessageBoxProc = [](const UnicodeString&, const UnicodeString&, int) { return IDYES; };
  // The edited part's paragraphs, each as its style's name (the cells' paragraphs within their
  // table's brackets), the band's height on the first page and the item and offset each page
  // starts with.
  auto shapeOf = [](TSViroZereEdit* Srv, int Band) {
    TCustomRVData* d = Srv->GetViroZereEdit()->GetRVData();
    if (Band) d = Band == srvrveHeader ? Srv->GetHeaderSubDoc(1) : Srv->GetFooterSubDoc(1);
    std::function<std::string(TCustomRVData*)> paragraphs = [&](TCustomRVData* D) {
      std::string r;
      for (int i = 0; D && i < D->ItemCount(); ++i) {
        if (!D->IsParaStart(i)) continue;
        TRVStyle* st = D->GetRVStyle();
        const TRVStyleTemplate* style =
            st->StyleTemplates()->FindItemById(st->ParaStyles()->Items(D->GetItem(i)->ParaNo)->StyleTemplateId);
        r += "(" + (style ? UnicodeToUtf8(style->GetName()) : std::string("none")) + ")";
        if (auto* t = dynamic_cast<TRVTableItemInfo*>(D->GetItem(i))) {
          r += "[";
          for (int row = 0; row < t->RowCount(); ++row)
            if (TRVTableCellData* cell = t->GetCells(row, 0)) r += paragraphs(cell->GetRVData());
          r += "]";
        }
      }
      return r;
    };
    std::string r = paragraphs(d);
    if (Band)
      r += " " + std::to_string(Band == srvrveHeader ? Srv->GetHeaderOffs100Pix(1) : Srv->GetFooterOffs100Pix(1));
    r += "; pages";
    for (int page = 1; page <= Srv->GetPageCount(); ++page) {
      int item = -1, offs = -1;
      Srv->GetPageStartItemNo(page, item, offs);
      r += " " + std::to_string(item) + ":" + std::to_string(offs);
    }
    return r;
  };
  const struct {
    const char* Name;
    int Band;  // 0 for the main text
    std::function<void()> Edit;
  } roads[] = {
      {"the header: a style, then a table of three rows", srvrveHeader,
       [&] {
         ASSERT_TRUE(run(u"TsrvActionEditHeader"));
         ASSERT_TRUE(ChooseStyle(form, u"heading 1"));
         ASSERT_TRUE(InsertTable(form, 3));
       }},
      {"the footer: a table, a letter after it, then a style", srvrveFooter,
       [&] {
         ASSERT_TRUE(run(u"TsrvActionEditFooter"));
         ASSERT_TRUE(InsertTable(form, 2));
         // The caret after the table, as a click there puts it.
         TCustomViroZereEdit* band = form.ActiveTabEditor()->GetActiveEditor();
         band->SetSelectionBounds(0, 1, 0, 1);
         Type(form, u"F");
         ASSERT_TRUE(ChooseStyle(form, u"heading 2"));
       }},
      {"the main text: a new first paragraph, a style, then a table of three rows", 0,
       [&] {
         TCustomViroZereEdit* edit = form.ActiveTabEditor()->GetViroZereEdit();
         edit->SetSelectionBounds(0, 0, 0, 0);
         Type(form, u"\r");
         edit->SetSelectionBounds(0, 0, 0, 0);
         ASSERT_TRUE(ChooseStyle(form, u"heading 1"));
         ASSERT_TRUE(InsertTable(form, 3));
       }},
  };
  const struct {
    const char* Name;
    TrvFileSaveFilter Format;
  } formats[] = {{"rvf", ffeRVF}, {"rtf", ffeRTF}};
  int n = 0;
  for (const auto& format : formats)
    for (const auto& road : roads) {
      SCOPED_TRACE(std::string(road.Name) + ", saved as " + format.Name);
      ASSERT_TRUE(run(u"TrvActionNew"));
      TSViroZereEdit* srv = form.ActiveTabEditor();
      ASSERT_TRUE(patience::Until([&] { return srv->GetPageCount() >= 1; }, [] { RunEventLoopFor(20); }));
      // Two pages and more of text, whose page breaks follow what stands above them.
      std::u16string text;
      for (int i = 0; i < 70; ++i) text += u"Main text " + IntToStr(i) + (i < 69 ? u"\r" : u"");
      srv->GetViroZereEdit()->InsertText(text);
      road.Edit();
      const std::filesystem::path file = dir / ("band" + std::to_string(++n) + "." + format.Name);
      std::vector<int> mapping;
      GetSaveFilter(Probe(form).rvActionSaveAs1()->Filter, mapping, Probe(form).rvActionSaveAs1()->CustomFilter,
                    form.ControlPanel(), nullptr);
      FileDialogHook = [&](TFileDialogRequest& r) {
        r.FileName = UnicodeString(file.u16string());
        r.FilterIndex = GetFilterIndexOfSaveFormat(mapping, format.Format, 0);
        return true;
      };
      const bool saved = Probe(form).rvActionSaveAs1()->SaveAs(srv->GetViroZereEdit());
      FileDialogHook = nullptr;
      ASSERT_TRUE(saved);
      ASSERT_TRUE(run(u"TsrvActionEditMain") || srv->GetActiveEditor() == srv->GetViroZereEdit());
      ASSERT_GE(srv->GetPageCount(), 2);
      const std::string edited = shapeOf(srv, road.Band);
      ASSERT_TRUE(form.OpenPaths({UnicodeString(file.u16string())}, /*FirstIntoCurrentTab=*/false));
      TSViroZereEdit* opened = form.ActiveTabEditor();
      ASSERT_NE(opened, srv);
      ASSERT_TRUE(patience::Until([&] { return opened->GetPageCount() >= 1; }, [] { RunEventLoopFor(20); }));
      EXPECT_EQ(shapeOf(opened, road.Band), edited);
    }
}

// Numbered paragraphs copied with Edit > Copy (the native format on the clipboard) and pasted with
// Edit > Paste into a footnote's text just made: each item stays a paragraph of its own, its marker
// first, in the note's editor and in the note once left, and the document saved in the native
// format reads back as it was (an empty paragraph came before two markers).
TEST_F(MainCommands, NumberedParagraphsPastedIntoANoteStayParagraphsOfTheirOwn) {
  TMainForm form(nullptr);
  form.Show();
  ASSERT_TRUE(
      patience::Until([&] { return form.ActiveTabEditor()->GetPageCount() >= 1; }, [] { RunEventLoopFor(50); }));
  TSViroZereEdit* srv = form.ActiveTabEditor();
  TCustomViroZereEdit* edit = srv->GetViroZereEdit();
  auto run = [&](const char16_t* Command) { return RunIfEnabled(form, Command); };
  const struct {
    const char* Name;
    int From;              // where the copy starts in the paragraph before the list (-1: at the list's start)
    const char* NoteText;  // typed in the note before the paste
  } cases[] = {
      {"the list, after the note's words", -1, "note "},
      {"the list, into the note's empty text", -1, ""},
      {"words and the list, after the note's words", 7, "note "},
      {"the paragraph's end and the list, after the note's words", 11, "note "},
      {"the paragraph's end and the list, into the note's empty text", 11, ""},
      {"the paragraph's end and the list, into a new paragraph of the note", 11, "note\r"},
      {"the list, into a new paragraph of the note", -1, "note\r"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_TRUE(run(u"TsrvActionEditMain") || srv->GetActiveEditor() == edit);
    edit->Clear();
    edit->Format();
    edit->ClearUndo();
    Type(form, u"Intro words\rfirst item\rsecond item");
    ASSERT_EQ(edit->GetItemCount(), 3);
    edit->SetSelectionBounds(1, 0, 2, 3);
    ASSERT_TRUE(run(u"TrvActionParaNumbering"));
    const int last = edit->GetItemCount() - 1;
    int first = -1;
    for (int i = 0; i < edit->GetItemCount() && first < 0; ++i)
      if (edit->GetItemStyle(i) == ItemKindListMarker) first = i;
    ASSERT_GE(first, 1) << "no numbering";
    if (c.From >= 0)
      edit->SetSelectionBounds(0, c.From, last, edit->GetRVData()->GetOffsAfterItem(last));
    else
      edit->SetSelectionBounds(first, 0, last, edit->GetRVData()->GetOffsAfterItem(last));
    ASSERT_TRUE(run(u"TrvActionCopy"));
    edit->SetSelectionBounds(0, 6, 0, 6);
    ASSERT_TRUE(run(u"TsrvActionInsertFootnote"));
    TCustomViroZereEdit* note = srv->GetRVNote();
    ASSERT_TRUE(note && srv->GetActiveEditor() == note);
    Type(form, UnicodeString(Utf8ToUnicode(c.NoteText)));
    ASSERT_TRUE(run(u"TrvActionPaste"));
    EXPECT_EQ(MarkersOutOfPlace(note->GetRVData()), "") << "in the note's editor";
    ASSERT_TRUE(run(u"TsrvActionReturnToNote"));
    TCustomRVNoteItemInfo* pasted = nullptr;
    for (int i = 0; i < edit->GetItemCount() && !pasted; ++i)
      pasted = dynamic_cast<TCustomRVNoteItemInfo*>(edit->GetRVData()->GetItem(i));
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(MarkersOutOfPlace(pasted->GetDocument()), "") << "in the note";
    // Saved and read back, it is saved the same.
    const std::string saved = RVF(edit);
    TRVMemoryStream stream;
    stream.WriteBuffer(saved.data(), static_cast<int>(saved.size()));
    stream.SetPosition(0);
    ASSERT_TRUE(edit->LoadRVFFromStream(&stream));
    edit->Format();
    EXPECT_EQ(RVF(edit), saved);
  }
  edit->SetModified(/*Value=*/false);
}

// Every step undone from the Edit menu gives the document the steps started from (its style sheet
// aside), every step redone the document as it was before the last Ctrl+Z (the paste Ctrl+Z took
// back is redone with the others), and one more Undo the document Ctrl+Z left: over a cut to the
// end, a paste as plain text, a table inserted and a style chosen in its cell, and a paste in the
// native format. Shift+Enter over a selection that spans list items and a table is undone and
// redone in steps.
TEST_F(MainCommands, UndoingAndRedoingEveryStepGivesTheDocumentBack) {
  TMainForm form(nullptr);
  form.Show();
  ASSERT_TRUE(
      patience::Until([&] { return form.ActiveTabEditor()->GetPageCount() >= 1; }, [] { RunEventLoopFor(50); }));
  TSViroZereEdit* srv = form.ActiveTabEditor();
  TCustomViroZereEdit* edit = srv->GetViroZereEdit();
  // A command, then the messages it posted (an undo in a cell posts the step of the main text).
  auto run = [&](const char16_t* Command) {
    const bool done = RunIfEnabled(form, Command);
    ProcessMessages(0);
    return done;
  };
  auto build = [&] {
    edit->Clear();
    edit->Format();
    Type(form, u"Title line\rfirst item\rsecond item\rthird item\rClosing words here\rLast paragraph");
    edit->SetSelectionBounds(1, 0, 3, 3);
    ASSERT_TRUE(run(u"TrvActionParaNumbering"));
    edit->SetSelectionBounds(edit->GetItemCount() - 1, 0, edit->GetItemCount() - 1, 0);
    ASSERT_TRUE(InsertTable(form, 2));
    Type(form, u"in a cell");
    edit->ClearUndo();
  };
  auto tableOf = [&]() -> TRVTableItemInfo* {
    for (int i = 0; i < edit->GetItemCount(); ++i)
      if (auto* t = dynamic_cast<TRVTableItemInfo*>(edit->GetRVData()->GetItem(i))) return t;
    return nullptr;
  };
  {
    SCOPED_TRACE("a cut, pastes, a table and a style, the last paste undone");
    build();
    const std::string initial = RVF(edit, /*WithStyles=*/false);
    // From the second list item: Ctrl+Shift+End, Cut, then Paste as Plain Text.
    edit->SetSelectionBounds(2, 0, 2, 0);
    Key(form, VK_END, TShiftState{ssCtrl, ssShift});
    ASSERT_TRUE(edit->SelectionExists());
    ASSERT_TRUE(run(u"TrvActionCut"));
    ASSERT_TRUE(run(u"TrvActionPasteAsText"));
    ASSERT_TRUE(InsertTable(form, 3));
    TRVTableItemInfo* t = tableOf();
    ASSERT_NE(t, nullptr);
    t->EditCell(1, 0);
    ASSERT_TRUE(ChooseStyle(form, u"heading 2"));
    Key(form, VK_END, TShiftState{ssCtrl});
    ASSERT_TRUE(run(u"TrvActionPaste"));
    const std::string pasted = RVF(edit, /*WithStyles=*/false);
    Key(form, 'Z', TShiftState{ssCtrl});
    const std::string undone = RVF(edit, /*WithStyles=*/false);
    ASSERT_NE(undone, pasted);
    int steps = 0;
    while (steps < 200 && run(u"TrvActionUndo")) ++steps;
    EXPECT_EQ(RVF(edit, /*WithStyles=*/false), initial) << steps << " steps undone";
    for (int i = 0; i <= steps && run(u"TrvActionRedo"); ++i) {
    }
    EXPECT_EQ(RVF(edit, /*WithStyles=*/false), pasted);
    ASSERT_TRUE(run(u"TrvActionUndo"));
    EXPECT_EQ(RVF(edit, /*WithStyles=*/false), undone);
  }
  {
    SCOPED_TRACE("Shift+Enter over list items and a table");
    build();
    const std::string initial = RVF(edit, /*WithStyles=*/false);
    const int items = edit->GetItemCount();
    edit->SetSelectionBounds(0, 3, items - 1, edit->GetRVData()->GetOffsAfterItem(items - 1));
    Key(form, VK_RETURN, TShiftState{ssShift});
    ASSERT_NE(RVF(edit, /*WithStyles=*/false), initial);
    const std::string broken = RVF(edit, /*WithStyles=*/false);
    // The line break, then the selection's deletion, each a step.
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(run(u"TrvActionUndo")) << "no step " << i + 1 << " to undo";
    EXPECT_EQ(RVF(edit, /*WithStyles=*/false), initial);
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(run(u"TrvActionRedo")) << "no step " << i + 1 << " to redo";
    EXPECT_EQ(RVF(edit, /*WithStyles=*/false), broken);
  }
  edit->SetModified(/*Value=*/false);
}

// Columns count from 1 wherever the caret stands: before a picture that starts the line too
// (it read 0), and an object counts as one character for what follows it.
TEST_F(MainCommands, ColumnsCountFromOneBeforeAndAfterAPicture) {
  TMainForm form(nullptr);
  form.Show();
  ASSERT_TRUE(
      patience::Until([&] { return form.ActiveTabEditor()->GetPageCount() >= 1; }, [] { RunEventLoopFor(50); }));
  TCustomViroZereEdit* edit = form.ActiveInnerEditor();
  edit->Clear();
  AddPicture(edit);
  edit->AddNL(u"ab", 0, -1);
  edit->AddNL(u"next", 0, 0);
  edit->Format();
  ASSERT_TRUE(
      patience::Until([&] { return form.ActiveTabEditor()->GetPageCount() >= 1; }, [] { RunEventLoopFor(50); }));
  const struct {
    int Item, Offs, Column;
  } cases[] = {{0, 0, 1}, {0, 1, 2}, {1, 1, 2}, {1, 2, 3}, {1, 3, 4}, {2, 1, 1}, {2, 5, 5}};
  for (const auto& c : cases) {
    edit->SetSelectionBounds(c.Item, c.Offs, c.Item, c.Offs);
    int line = 0, column = 0;
    form.ActiveTabEditor()->GetCurrentLineCol(line, column);
    EXPECT_EQ(column, c.Column) << "item " << c.Item << " offset " << c.Offs;
    EXPECT_EQ(line, c.Item == 2 ? 2 : 1) << "item " << c.Item << " offset " << c.Offs;
  }
  edit->SetModified(/*Value=*/false);
}

// In every language: the status bar's page, line and column read as different words (Russian
// wrote "Стр" for both the page and the line), and the zoom box is as wide as its longest entry
// needs (Russian's page-width entry was cut).
TEST_F(MainCommands, TheStatusBarAndTheZoomBoxReadWholeInEveryLanguage) {
  TMainForm form(nullptr);
  form.Show();
  ASSERT_TRUE(
      patience::Until([&] { return form.ActiveTabEditor()->GetPageCount() >= 1; }, [] { RunEventLoopFor(50); }));
  auto words = [&](int Panel) {
    UnicodeString w;
    for (char16_t c : Probe(form).stat1()->PanelText(Panel))
      if (!(c >= u'0' && c <= u'9') && c != u' ' && c != u'/' && c != u'.' && c != u':') w += c;
    return UnicodeToUtf8(w);
  };
  for (int i = 0; i < GetRVALanguageCount(); ++i) {
    const std::string language = GetRVALanguageCode(i);
    ASSERT_TRUE(Probe(form).UseLanguage(GetRVALanguageInfo(i).LanguageNameEnglish));
    form.Localize();
    ProcessMessages(0);
    const std::string page = words(1), line = words(2), column = words(3);
    EXPECT_NE(page, line) << language;
    EXPECT_NE(line, column) << language;
    EXPECT_NE(page, column) << language;
    for (int e = 0; e < Probe(form).cmbZoom()->ItemCount(); ++e)
      EXPECT_GE(Probe(form).cmbZoom()->GetWidth(),
                Probe(form).cmbZoom()->WidthToShow(Probe(form).cmbZoom()->ItemText(e)))
          << language << ": \"" << UnicodeToUtf8(Probe(form).cmbZoom()->ItemText(e)) << "\" is cut";
  }
}

// A typed key is painted without waiting for the status bar: the bar's column is painted just
// after the key's paint, and then shows the caret's column, key after key.
TEST_F(MainCommands, AKeysColumnReachesTheStatusBarJustAfterTheKeysPaint) {
  TMainForm form(nullptr);
  form.Show();
  ASSERT_TRUE(
      patience::Until([&] { return form.ActiveTabEditor()->GetPageCount() >= 1; }, [] { RunEventLoopFor(50); }));
  auto column = [&] {
    const std::string s = UnicodeToUtf8(Probe(form).stat1()->PanelText(3));
    const std::size_t at = s.find_first_of("-0123456789");
    return at == std::string::npos ? -100 : std::stoi(s.substr(at));
  };
  TCustomViroZereEdit* edit = form.ActiveTabEditor()->GetViroZereEdit();
  edit->InsertText(u"Hello");
  ProcessMessages(0);
  ASSERT_EQ(column(), 6);
  for (int k = 1; k <= 4; ++k) {
    SCOPED_TRACE("key " + std::to_string(k));
    RunEventLoopFor(20);
    const int paints = Probe(form).stat1()->PanelPaintCount(3);
    edit->Perform(WM_CHAR, k == 3 ? u' ' : u'x', 0);
    EXPECT_EQ(Probe(form).stat1()->PanelPaintCount(3), paints) << "the key's paint waited for the status bar";
    ProcessMessages(0);
    EXPECT_EQ(column(), 6 + k);
    EXPECT_TRUE(
        patience::Until([&] { return Probe(form).stat1()->PanelPaintCount(3) > paints; }, [] { RunEventLoopFor(10); }))
        << "the new column was not painted";
  }
  edit->SetModified(/*Value=*/false);
}

TEST_F(MainCommands, SearchPaletteChoosesWhatTheBrowseButtonsStepThrough) {
  TMainForm form(nullptr);
  TCustomViroZereEdit* edit = form.ActiveTabEditor()->GetViroZereEdit();
  edit->InsertText(u"one two three");
  Probe(form).srvtwSearchClickButton(Probe(form).srvtwSearch(), nullptr);
  EXPECT_EQ(Probe(form).VToolButtonIndex(), -1);
  // Footnotes: the browse buttons do nothing.
  TSRVToolButton* footnotes = Probe(form).srvtwSearch()->GetButtons()->Count() > srvbkFootnotes
                                  ? Probe(form).srvtwSearch()->GetButtons()->GetButton(srvbkFootnotes)
                                  : nullptr;
  if (footnotes) {
    Probe(form).srvtwSearchClickButton(Probe(form).srvtwSearch(), footnotes);
    EXPECT_EQ(Probe(form).VToolButtonIndex(), srvbkFootnotes);
    int item = edit->GetCurItemNo(), offs = edit->GetOffsetInCurItem();
    Probe(form).BrowseStep(/*Forward=*/true);
    Probe(form).BrowseStep(/*Forward=*/false);
    EXPECT_EQ(edit->GetCurItemNo(), item);
    EXPECT_EQ(edit->GetOffsetInCurItem(), offs);
  }
}

TEST_F(MainCommands, LiveSpellingFollowsTheOnlineSwitch) {
  TMainForm form(nullptr);
  // A dictionary that knows no word.
  const std::filesystem::path dict = std::filesystem::path(Store).replace_extension(".dict");
  std::filesystem::create_directories(dict);
  std::ofstream(dict / "xx_XX.aff") << "SET UTF-8\n";
  std::ofstream(dict / "xx_XX.dic") << "1\nword\n";
  form.LoadDictionaries(UnicodeString(dict.u16string()));
  std::filesystem::remove_all(dict);
  bool misspelled = true;
  ProgramSettings().SetSpellerFlag(1, /*Value=*/false);
  Probe(form).SViroZereEdit1SpellingCheck(form.ActiveTabEditor(), u"qwxzv", 0, misspelled);
  EXPECT_FALSE(misspelled);
  ProgramSettings().SetSpellerFlag(1, /*Value=*/true);
  Probe(form).SViroZereEdit1SpellingCheck(form.ActiveTabEditor(), u"qwxzv", 0, misspelled);
  EXPECT_TRUE(misspelled);
}

TEST_F(MainCommands, ToolsAndHelpRunWhatTheProgramGaveAndNothingWithout) {
  TMainForm form(nullptr);
  Probe(form).Config1Click(nullptr);
  Probe(form).HelpContentsClick(nullptr);
  Probe(form).CheckUpdatesClick(nullptr);
  Probe(form).AboutClick(nullptr);
  int config = 0, about = 0;
  Probe(form).Services().ShowConfigForm = [&] { return ++config < 3 ? 3 /* abort: shown again */ : 1; };
  Probe(form).Services().ShowAboutForm = [&] { ++about; };
  Probe(form).MainMenu1()->Items().Find(u"Config1")->Click();
  Probe(form).MainMenu1()->Items().Find(u"mitAbout")->Click();
  EXPECT_EQ(config, 3);
  EXPECT_EQ(about, 1);
}

// The main menu's submenus and the window's own entries read in the language chosen, every
// language: their captions come from the catalogue and the program's texts, none typed in the code.
TEST_F(MainCommands, TheMenusOwnEntriesReadInEveryLanguage) {
  TMainForm form(nullptr);
  const struct {
    const char16_t* Name;
    int Msg;         // a catalogue text, or
    int ProgramMsg;  // a program text
  } entries[] = {
      {u"mitFile", rvam_menu_File, -1},
      {u"mitExit", rvam_menu_Exit, -1},
      {u"mitTableCellRotation", rvam_menu_TableCellRotation, -1},
      {u"mitTools", rvam_menu_Tools, -1},
      {u"SpellCheck1", rvam_act_Spell, -1},
      {u"Config1", -1, rvpm_menu_Options},
      {u"mitHelp", rvam_menu_Help, -1},
      {u"mitHelpContents", -1, rvpm_menu_HelpContents},
      {u"mitCheckUpdates", -1, rvpm_menu_CheckUpdates},
      {u"mitAbout", -1, rvpm_menu_About},
  };
  for (int i = 0; i < GetRVALanguageCount(); ++i) {
    const UnicodeString language = GetRVALanguageInfo(i).LanguageNameEnglish;
    ASSERT_TRUE(Probe(form).UseLanguage(language));
    form.Localize();
    for (const auto& e : entries) {
      TMenuEntry* entry = Probe(form).MainMenu1()->Items().Find(e.Name);
      ASSERT_NE(entry, nullptr) << UnicodeToUtf8(e.Name);
      const UnicodeString want =
          e.Msg >= 0 ? GetRVAMessage(static_cast<TRVAMessageID>(e.Msg), form.ControlPanel())
                     : GetRVAProgramMessage(static_cast<TRVAProgramMessageID>(e.ProgramMsg), form.ControlPanel());
      EXPECT_EQ(entry->GetCaption(), want) << UnicodeToUtf8(language) << ": " << UnicodeToUtf8(e.Name);
    }
  }
  // The table names no caption of its own: every submenu and own entry has a text to fetch.
  for (const TCmdEntry& e : MainMenuTable()) {
    if (e.Kind == ckSubmenu || e.Kind == ckFixed) {
      EXPECT_FALSE(CmdEntryCaption(e, form.ControlPanel()).empty()) << UnicodeToUtf8(e.Name);
    }
  }
}

// The menu the window opens on a right click on a tool bar names each of the seven bars in the
// language chosen, every language, and a bar hidden from it is still listed there to be shown again.
TEST_F(MainCommands, TheBarsMenuNamesEveryBarInEveryLanguage) {
  TMainForm form(nullptr);
  ASSERT_EQ(MainToolBarTables().size(), 7u);
  for (int i = 0; i < GetRVALanguageCount(); ++i) {
    const UnicodeString language = GetRVALanguageInfo(i).LanguageNameEnglish;
    ASSERT_TRUE(Probe(form).UseLanguage(language));
    form.Localize();
    std::vector<UnicodeString> want;
    for (const TToolBarTable& t : MainToolBarTables())
      want.push_back(GetRVAProgramMessage(t.Caption, form.ControlPanel()));
    std::vector<UnicodeString> shown = Probe(form).CoolBar1()->BarsMenuCaptions();
    std::sort(want.begin(), want.end());
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, want) << UnicodeToUtf8(language);
  }
  // The bars keep the names a saved layout knows them by.
  for (const TToolBarTable& t : MainToolBarTables()) EXPECT_NE(Probe(form).CoolBar1()->FindToolBar(t.Name), nullptr);
  Probe(form).CoolBar1()->SetBandStyle(2, Probe(form).CoolBar1()->BandStyle(2) | RBBS_HIDDEN);
  EXPECT_EQ(Probe(form).CoolBar1()->BarsMenuCaptions().size(), 7u);
}

// Every menu the window shows, in every interface language: the menu bar with its menus and
// submenus, and each context menu as the window builds it where a person right-clicks (plain
// text, a misspelled word, a link, a picture, a table cell, a misspelled word in a cell, cells
// selected, a header, a footer, a footnote, an endnote, a sidenote, a text box, the table icon,
// the page-size button's menu, the tool bars). The rulers' tab menu is not among them: the
// window's rulers do not offer it (no advanced tabs), and the tab strip has no menu. Within one
// menu every entry shown has an accelerator and no two share one: with a letter shared the key only moves the
// highlight, and the next letters typed reach the menu. (The zoom menu's entries are numbers.)
TEST_F(MainCommands, EveryEntryOfEveryMenuHasAnAcceleratorOfItsOwnInEveryLanguage) {
  TMainForm form(nullptr);
  TSViroZereEdit* pages = form.ActiveTabEditor();
  TCustomViroZereEdit* edit = form.ActiveInnerEditor();
  ASSERT_NE(edit, nullptr);
  // The document: a misspelled word, a link, a picture and a 2 x 2 table.
  TRVStyle* sheet = edit->GetStyle();
  const int linkStyle = sheet->TextStyles()->Count();
  sheet->TextStyles()->Add()->Jump = true;
  edit->Clear();
  edit->AddNL(u"Plain wrongg text ", 0, 0);
  edit->AddNL(u"link", linkStyle, -1);
  AddPicture(edit);
  edit->AddNL(u" after", 0, -1);
  // A footnote, an endnote, a sidenote and a text box, each holding a paragraph.
  std::vector<TCustomRVNoteItemInfo*> notes = {new TRVFootnoteItemInfo(edit->GetRVData(), 0, 1, /*AReset=*/false),
                                               new TRVEndnoteItemInfo(edit->GetRVData(), 0, 1, /*AReset=*/false),
                                               new TRVSidenoteItemInfo(edit->GetRVData(), 0, 1, /*AReset=*/false),
                                               new TRVTextBoxItemInfo(edit->GetRVData(), 0, 1, /*AReset=*/false)};
  for (TCustomRVNoteItemInfo* note : notes) {
    note->GetDocument()->AddNL(u"A note", 0, 0);
    edit->GetRVData()->AddItem(u"", note);
  }
  auto owned = TRVTableItemInfo::CreateEx(2, 2, edit->GetRVData());
  TRVTableItemInfo* table = owned.get();
  edit->GetRVData()->AddItem(u"", std::move(owned));
  edit->AddNL(u"end", 0, 0);
  edit->Format();
  const int tableNo = edit->GetItemCount() - 2;
  ASSERT_EQ(edit->GetItem(tableNo), table);
  // The notes' item numbers, in the order added.
  const int firstNoteNo = tableNo - static_cast<int>(notes.size());
  ASSERT_EQ(edit->GetItem(firstNoteNo), notes.front());

  // The context menu's entries as the window shows them, through the menu's showing hook.
  std::vector<UnicodeString> shown;
  auto keepHook = TPopupMenu::ShowHook;
  TPopupMenu::ShowHook = [&](TPopupMenu& Menu, TPoint) {
    shown.clear();
    for (int i = 0; i < Menu.Count(); ++i) shown.push_back(Menu.Items(i).Caption);
    return -1;
  };
  auto popup = [&](TPopupMenu* Menu, TComponent* At) {
    shown.clear();
    Menu->SetPopupComponent(At);
    Menu->Popup(0, 0);
    return shown;
  };
  TRVAPopupMenu* context = Probe(form).RVAPopupMenu1();
  // The header's or the footer's editor, being edited.
  auto pageEditor = [&](TSRVViroZereEditType Kind) -> TComponent* {
    edit->SetSelectionBounds(0, 0, 0, 0);
    EXPECT_TRUE(pages->StartEditing(Kind));
    return Kind == srvrveHeader ? pages->GetRVHeader() : pages->GetRVFooter();
  };
  // The editor of the note of that number (in the order added), being edited.
  auto noteEditor = [&](int Index) -> TComponent* {
    edit->SetSelectionBounds(0, 0, 0, 0);
    TCustomViroZereEdit* n = pages->StartEditNote(edit->GetRVData(), firstNoteNo + Index, /*ScrollToNote=*/false);
    if (n) n->SetSelectionBounds(0, 1, 0, 1);
    return n;
  };
  const struct Place {
    const char* Name;
    std::function<TComponent*()> Arrange;
    TPopupMenu* Menu;
  } places[] = {
      {"plain text",
       [&]() -> TComponent* {
         edit->SetSelectionBounds(0, 2, 0, 2);
         return edit;
       },
       context},
      {"a misspelled word",
       [&]() -> TComponent* {
         edit->GetItem(0)->ClearLiveSpellingResult();
         edit->GetItem(0)->AddMisspelling(7, 6);
         edit->SetSelectionBounds(0, 9, 0, 9);
         return edit;
       },
       context},
      {"a link",
       [&]() -> TComponent* {
         edit->SetSelectionBounds(1, 2, 1, 2);
         return edit;
       },
       context},
      {"a picture",
       [&]() -> TComponent* {
         edit->SetSelectionBounds(2, 0, 2, 0);
         return edit;
       },
       context},
      {"a table cell",
       [&]() -> TComponent* {
         table->EditCell(0, 0);
         return table->GetInplaceEdit();
       },
       context},
      {"a misspelled word in a cell",
       [&]() -> TComponent* {
         table->EditCell(1, 1);
         auto* cell = static_cast<TCustomViroZereEdit*>(table->GetInplaceEdit());
         cell->InsertText(u"wrongg");
         cell->GetItem(0)->AddMisspelling(1, 6);
         cell->SetSelectionBounds(0, 3, 0, 3);
         return cell;
       },
       context},
      {"cells selected",
       [&]() -> TComponent* {
         edit->SetSelectionBounds(tableNo, 1, tableNo, 1);
         table->Select(0, 0, 1, 1);
         return edit;
       },
       context},
      {"a header", [&] { return pageEditor(srvrveHeader); }, context},
      {"a footer", [&] { return pageEditor(srvrveFooter); }, context},
      {"a footnote", [&] { return noteEditor(0); }, context},
      {"an endnote", [&] { return noteEditor(1); }, context},
      {"a sidenote", [&] { return noteEditor(2); }, context},
      {"a text box", [&] { return noteEditor(3); }, context},
      {"the table icon", [&]() -> TComponent* { return pages; }, Probe(form).HintTableMenu()},
      {"the page size", [&]() -> TComponent* { return pages; }, Probe(form).pmPageFormat()},
  };

  std::vector<std::string> faults;
  std::string language, menus;
  // Within one menu: every entry shown has an accelerator, no two the same.
  auto check = [&](const std::vector<UnicodeString>& Captions, const std::string& Menu) {
    std::map<char32_t, std::string> taken;
    for (const UnicodeString& c : Captions) {
      if (c == u"-") continue;
      const std::string caption = UnicodeToUtf8(c);
      menus += language + "\t" + Menu + "\t" + caption + "\n";
      const char32_t a = dialog_fit::Accelerator(c);
      if (!a)
        faults.push_back(language + ": " + Menu + ": \"" + caption + "\" has no accelerator");
      else if (const auto [at, added] = taken.emplace(a, caption); !added)
        faults.push_back(language + ": " + Menu + ": \"" + caption + "\" and \"" + at->second + "\" share the letter " +
                         UnicodeToUtf8(UnicodeString(1, static_cast<char16_t>(a))));
    }
  };
  std::function<void(TMenuEntry&, const std::string&)> walk = [&](TMenuEntry& Menu, const std::string& Path) {
    std::vector<UnicodeString> captions;
    for (int i = 0; i < Menu.Count(); ++i) {
      TMenuEntry& e = Menu.Items(i);
      if (e.IsSeparator() || !e.GetVisible()) continue;
      captions.push_back(e.GetCaption());
      if (e.IsSubmenu()) walk(e, Path + (Path.empty() ? "" : " > ") + UnicodeToUtf8(e.GetCaption()));
    }
    check(captions, Path.empty() ? "the menu bar" : Path);
  };
  ASSERT_EQ(GetRVALanguageCode(0), "en_US");
  for (int i = 0; i < GetRVALanguageCount(); ++i) {
    language = GetRVALanguageCode(i);
    ASSERT_TRUE(Probe(form).UseLanguage(GetRVALanguageInfo(i).LanguageNameEnglish));
    form.Localize();
    walk(Probe(form).MainMenu1()->Items(), "");
    const std::vector<UnicodeString> bars = Probe(form).CoolBar1()->BarsMenuCaptions();
    EXPECT_FALSE(bars.empty()) << language << ": no menu on the tool bars";
    check(bars, "the menu on the tool bars");
    for (const Place& p : places) {
      TComponent* at = p.Arrange();
      ASSERT_NE(at, nullptr) << p.Name;
      const std::vector<UnicodeString> captions = popup(p.Menu, at);
      EXPECT_FALSE(captions.empty()) << language << ": no menu on " << p.Name;
      check(captions, std::string("the context menu on ") + p.Name);
      if (pages->GetActiveEditor() != edit) pages->StartEditing(srvrveMain);
    }
  }
  TPopupMenu::ShowHook = keepHook;
  edit->SetModified(/*Value=*/false);
  // With TAVRELO_MENU_FAULTS set, the faults and every menu's entries (language code, menu, caption
  // on a line) are written to that file and the next, for a translator's tool.
  if (const char* dump = std::getenv("TAVRELO_MENU_FAULTS")) {
    std::ofstream out(dump);
    for (const std::string& f : faults) out << f << "\n";
    std::ofstream(std::string(dump) + ".menus") << menus;
  }
  EXPECT_TRUE(faults.empty()) << faults.size() << " faults, the first: "
                              << ::testing::PrintToString(std::vector<std::string>(
                                     faults.begin(), faults.begin() + std::min<std::size_t>(faults.size(), 20)));
}

// The context menu at every place it knows, in every interface language: every set of the places
// the builder tells apart (a misspelled word with or without its spelling commands, an object, a
// cell of a table of any shape, a row or a column selected, cells that merge or split) gives the
// entries the builder shows there, so an entry added to the menu is checked with all the others it
// can meet. Within each menu every command has a letter no other entry has; the suggestions take
// the letters left free.
TEST_F(MainCommands, TheContextMenuGivesEachCommandALetterOfItsOwnAtEveryPlaceInEveryLanguage) {
  TMainForm form(nullptr);
  TRVAPopupMenu* context = Probe(form).RVAPopupMenu1();
  const std::vector<UnicodeString> suggestions = {u"wrong", u"wring", u"wrung"};
  // One set of places for each menu the builder makes.
  std::vector<TRVAPopupPlaces> places;
  std::set<std::vector<std::pair<int, std::u16string>>> seen;
  for (unsigned long bits = 0; bits < (1ul << rvppCount); ++bits) {
    std::vector<std::pair<int, std::u16string>> key;
    for (const TRVAPopupEntry& e : RVAPopupEntries(TRVAPopupPlaces(bits), static_cast<int>(suggestions.size())))
      key.emplace_back(static_cast<int>(e.Kind) * 100 + e.Index, e.ClassName ? e.ClassName : u"");
    if (seen.insert(key).second) places.emplace_back(bits);
  }
  ASSERT_GT(places.size(), 100u);
  // Each fault once, with the first menu it was seen in.
  std::map<std::string, std::string> faults;
  for (int i = 0; i < GetRVALanguageCount(); ++i) {
    const std::string language = GetRVALanguageCode(i);
    ASSERT_TRUE(Probe(form).UseLanguage(GetRVALanguageInfo(i).LanguageNameEnglish));
    form.Localize();
    for (const TRVAPopupPlaces& at : places) {
      context->PrepareFor(at, suggestions);
      std::map<char32_t, std::string> taken;
      std::string menu;
      for (int n = 0; n < context->Count(); ++n) menu += UnicodeToUtf8(context->Items(n).Caption) + "|";
      for (int n = 0; n < context->Count(); ++n) {
        const UnicodeString& c = context->Items(n).Caption;
        if (c == u"-") continue;
        // The suggestions come first.
        const bool suggestion = at[rvppMisspelling] && n < static_cast<int>(suggestions.size());
        const char32_t a = dialog_fit::Accelerator(c);
        if (!a && !suggestion)
          faults.emplace(language + ": \"" + UnicodeToUtf8(c) + "\" has no letter", menu);
        else if (a && !taken.emplace(a, UnicodeToUtf8(c)).second)
          faults.emplace(language + ": \"" + UnicodeToUtf8(c) + "\" and \"" + taken[a] + "\" share a letter", menu);
      }
    }
  }
  for (const auto& [fault, menu] : faults) ADD_FAILURE() << fault << " in " << menu;
}

}  // namespace
