// The commands as a new user meets them, in the main window under a real X server on a fresh
// settings folder, with the window system's own keys and clicks, in English and in German: a
// table inserted from the Table menu through its accelerators takes the typing and Tab; a row
// inserted above keeps the caret in its cell and the table commands on; a drag down across two
// cells selects those two and Merge joins them, the caret left in the merged cell; a column added
// to a full-width table keeps it in the text width; a page number field shows its number;
// "Heading 1" is chosen from the style box of a new document; a footnote shows its number, the
// status bar counts in it, an endnote shows as it is typed, and after Return to Note the keys go
// to the text again; the live-spelling menu of an English word suggests English words first
// with the German dictionary loaded too; the Symbol dialog opens on a character its font draws
// and Enter inserts it; the Header button fades the text in place. Menus and dialogs are found
// through the program's objects (entry names, actions, accelerators), never through captions.
// The dialogs run in the toolkit's own modal loop, where a timer presses their keys once they have
// the keyboard; the live-spelling menu's choice is answered through the menu hook. Screenshots of
// each step are kept in the build's test output (commands-<language>-*.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/MainForm.h"
#include "app/MainFormProbe.h"
#include "app/MainWindowSession.h"
#include "engine/document/RVFieldItems.h"
#include "engine/document/RVItem.h"
#include "engine/document/RVNoteItems.h"
#include "engine/editor/RVEdit.h"
#include "engine/layout/DrawLines.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/RVStyle.h"
#include "engine/styles/StyleTemplate.h"
#include "engine/tables/RVTable.h"
#include "pagelayout/SclRView.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/FontGlyphs.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DlgForms.h"
#include "platform/ui/GuiSession.h"
#include "platform/ui/MenuLetters.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Messages.h"
#include "platform/ui/StdDialogs.h"
#include "platform/ui/Widgets.h"
#include "support/PixelCompare.h"
#include "support/ScopedEnv.h"
#include "support/TableOnPage.h"
#include "support/X11TestUtil.h"
#include "ui/actions/RVAFindActions.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/RVAPopupMenu.h"
#include "ui/actions/dialogs/RVFindReplaceDlg.h"
#include "ui/actions/dialogs/RVInsertSymbolDlg.h"
#include "ui/actions/dialogs/RVStyleTemplateCombo.h"
#include "ui/actions/dialogs/SRVPageSetup.h"
#include "ui/spelling/RVCustomSpellFrm.h"
#include "ui/spelling/RVSpellFormUtils.h"

namespace commands_session_x11_test {

using x11_test_util::IdleUntil;
using x11_test_util::RunCommand;

// The key xdotool presses for the accelerator of Caption: the letter after "&", lower case (a
// letter outside ASCII by its code); empty when the caption has none.
std::string AcceleratorKey(const UnicodeString& Caption) {
  for (std::size_t i = 0; i + 1 < Caption.size(); ++i) {
    if (Caption[i] != u'&') continue;
    char16_t c = Caption[i + 1];
    if (c == u'&') {
      ++i;
      continue;
    }
    if ((c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x410 && c <= 0x42F)) c += 0x20;
    if (c < 0x80) return std::string(1, static_cast<char>(c));
    char name[16];
    std::snprintf(name, sizeof name, "U%04X", static_cast<unsigned>(c));
    return name;
  }
  return {};
}

// A window whose timer answers the dialog shown in its modal loop: Answer is asked at each tick
// while the dialog is up until it says it acted (it presses keys or clicks there). A dialog still
// up at the deadline is cancelled.
class TDialogDriver : public TWinControl {
 public:
  using TWinControl::TWinControl;
  TDlgForm* Form = nullptr;
  std::function<bool(TDlgForm&)> Answer;
  bool Answered = false;
  std::chrono::steady_clock::time_point Deadline;

  void Dispatch(TMessage& Message) override {
    if (Message.Msg == WM_TIMER && Form && Form->IsShowing() && Form->GetModalResult() == mrNone) {
      if (std::chrono::steady_clock::now() > Deadline)
        Form->SetModalResult(mrCancel);
      else if (!Answered && Answer)
        Answered = Answer(*Form);
      return;
    }
    TWinControl::Dispatch(Message);
  }
};

struct CommandsSessionX11 : MainWindowSession, ::testing::WithParamInterface<const char*> {
  CommandsSessionX11() : MainWindowSession(std::string("commands-") + GetParam()) {}
  std::unique_ptr<TScopedEnv> Language;
  std::unique_ptr<TDialogDriver> Driver;

  void SetUp() override {
    MainWindowSession::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ShotPrefix = std::string("commands-") + GetParam();
    // The desktop's language, as a new user's settings name none.
    Language = std::make_unique<TScopedEnv>("LANGUAGE", GetParam());
    Driver = std::make_unique<TDialogDriver>(nullptr);
    Driver->SetBounds(0, 0, 10, 10);
    Driver->HandleNeeded();
    SetTimer(Driver->GetHandle(), 1, 50);
    // Each dialog the program shows runs its own modal loop, in which the driver answers it.
    Current = Driver.get();
    TDlgForm::ShowModalHook = &ShowForReal;
  }
  static inline TDialogDriver* Current = nullptr;
  // Shows Form in the toolkit's modal loop (the hook put aside meanwhile) with the driver on it.
  static void ShowForReal(TDlgForm& Form) {
    TDialogDriver* driver = Current;
    TDlgForm::ShowModalHook = nullptr;
    driver->Form = &Form;
    driver->Answered = false;
    driver->Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(patience::Seconds);
    Form.ShowModal();
    driver->Form = nullptr;
    TDlgForm::ShowModalHook = &ShowForReal;
  }
  void TearDown() override {
    TDlgForm::ShowModalHook = nullptr;
    Current = nullptr;
    TPopupMenu::ShowHook = nullptr;
    if (Driver) KillTimer(Driver->GetHandle(), 1);
    Driver.reset();
    Language.reset();
    MainWindowSession::TearDown();
  }
  // What the driver does with the next dialog: once the dialog has the keyboard, Look at it, then
  // press the keys Press there.
  void AnswerNextDialog(const std::string& Press, std::function<void(TDlgForm&)> Look = nullptr) {
    Driver->Answer = [this, Press, Look](TDlgForm& F) {
      bool focused = false;
      for (TDlgControl* c : F.Controls()) focused = focused || c->Focused();
      if (!focused) return false;
      if (Look) Look(F);
      Screenshot("dialog-" + Press);
      return Keys(Press);
    };
  }

  // The text of cell (Row, Col), from its editor while it is edited.
  static UnicodeString CellText(TRVTableItemInfo* Table, int Row, int Col) {
    TCustomRVData* data = Table->GetCells(Row, Col);
    int r = -1, c = -1;
    if (TCustomViroZereEdit* e = Table->GetEditedCell(r, c); e && r == Row && c == Col) data = e->GetRVData();
    UnicodeString s;
    for (int i = 0; i < data->ItemCount(); ++i)
      if (data->GetItemStyle(i) >= 0) s += data->GetItemText(i);
    return s;
  }
  // The first item of Edit's document of this class, and its number.
  template <class T>
  static T* FindItem(TCustomViroZereEdit* Edit, int& No) {
    for (No = 0; No < Edit->GetItemCount(); ++No)
      if (auto* item = dynamic_cast<T*>(Edit->GetRVData()->GetItem(No))) return item;
    No = -1;
    return nullptr;
  }
  // Where the first line piece of item No of the main document is drawn in the view's picture
  // (ViewPicture).
  static TRect ItemInPicture(TSViroZereEdit* Srv, int No) {
    TCustomRVFormattedData* data = Srv->GetViroZereEdit()->GetRVData();
    for (int d = 0; d < data->DrawItems->Count(); ++d) {
      TRVDrawLineInfo* dli = (*data->DrawItems)[d];
      if (dli->ItemNo != No) continue;
      int l = 0, t = 0;
      data->GetItemCoords(No, l, t);
      const TPoint at = PagePointOf(Srv, TPoint(l, t));
      const double z = Srv->Pages.GetZoomPercent(1) / 100.0;
      const TRect client = Srv->Pages.ClientRect;
      const int x = at.X - client.Left, y = at.Y - client.Top;
      return TRect(x, y, x + static_cast<int>(std::lround(dli->Width * z)),
                   y + static_cast<int>(std::lround(dli->Height * z)));
    }
    return TRect();
  }
  static int InkIn(const TPixelImage& P, const TRect& R) {
    int n = 0;
    for (int y = std::max(0, R.Top); y < std::min(P.Height, R.Bottom); ++y)
      for (int x = std::max(0, R.Left); x < std::min(P.Width, R.Right); ++x) n += (P.At(x, y) & 0xFFFFFF) != 0xFFFFFF;
    return n;
  }
};

TEST_P(CommandsSessionX11, X11_TablesFieldsStylesNotesSpellingSymbolsAndTheHeader) {
  std::unique_ptr<TMainForm> form = ShowMain();
  TSViroZereEdit* srv = form->ActiveTabEditor();
  TCustomViroZereEdit* edit = form->ActiveInnerEditor();
  srv->SetFocus();
  ASSERT_TRUE(IdleUntil([&] { return srv->Focused() || edit->Focused(); })) << "the editor did not get the keyboard";
  auto panel = [&](int I) { return UnicodeToUtf8(Probe(form).stat1()->PanelText(I)); };
  auto number = [&](int I) {
    const std::string s = panel(I);
    const std::size_t at = s.find_first_of("-0123456789");
    return at == std::string::npos ? -100 : std::stoi(s.substr(at));
  };
  auto command = [&](const char16_t* Class) {
    TCustomAction* a = form->FindCommand(Class);
    EXPECT_NE(a, nullptr) << UnicodeToUtf8(Class);
    return a;
  };

  // Insert Table through the Table menu's accelerators, the dialog's default button by Enter: the
  // typing goes into the first cell, Tab on to the next.
  ASSERT_TRUE(Type("Before"));
  ASSERT_TRUE(Keys("Return"));
  ASSERT_TRUE(IdleUntil([&] { return ItemWith(edit, u"Before") >= 0 && edit->GetItemCount() == 2; }))
      << "the typed text did not arrive: " << edit->GetItemCount() << " items, the keyboard "
      << (srv->Focused() || edit->Focused() ? "in" : "not in") << " the document, " << form->TabCount() << " tabs";
  TMenuEntry* tableMenu = Probe(form).MainMenu1()->Items().Find(u"mitTable");
  ASSERT_NE(tableMenu, nullptr);
  TMenuEntry* insertTable = nullptr;
  for (int i = 0; i < tableMenu->Count() && !insertTable; ++i)
    if (tableMenu->Items(i).GetAction() == command(u"TrvActionInsertTable")) insertTable = &tableMenu->Items(i);
  ASSERT_NE(insertTable, nullptr);
  const std::string menuKey = AcceleratorKey(tableMenu->GetCaption()),
                    entryKey = AcceleratorKey(insertTable->GetCaption());
  ASSERT_FALSE(menuKey.empty()) << UnicodeToUtf8(tableMenu->GetCaption());
  ASSERT_FALSE(entryKey.empty()) << UnicodeToUtf8(insertTable->GetCaption());
  ASSERT_TRUE(Keys("alt+" + menuKey));
  ASSERT_TRUE(IdleUntil([&] { return tableMenu->IsMenuOpen(); })) << "alt+" << menuKey << " did not open the menu";
  Screenshot("table-menu");
  AnswerNextDialog("Return");
  ASSERT_TRUE(Keys(entryKey));
  int tableNo = -1;
  ASSERT_TRUE(IdleUntil([&] { return FindItem<TRVTableItemInfo>(edit, tableNo) != nullptr; })) << "no table came";
  auto* table = FindItem<TRVTableItemInfo>(edit, tableNo);
  EXPECT_TRUE(Driver->Answered) << "the size dialog was not shown";
  int row0 = -1, col0 = -1;
  ASSERT_TRUE(Type("CELLTEXT"));
  EXPECT_TRUE(IdleUntil([&] { return CellText(table, 0, 0) == u"CELLTEXT"; }))
      << "cell (0,0) holds \"" << UnicodeToUtf8(CellText(table, 0, 0)) << "\"";
  EXPECT_LT(ItemWith(edit, u"CELLTEXT"), 0) << "the typing went past the table";
  // Typed straight after Tab, without waiting for the window to take it.
  ASSERT_TRUE(Keys("Tab"));
  ASSERT_TRUE(Type("NEXT"));
  EXPECT_TRUE(IdleUntil([&] { return CellText(table, 0, 1) == u"NEXT"; }))
      << "cell (0,1) holds \"" << UnicodeToUtf8(CellText(table, 0, 1)) << "\"";
  EXPECT_TRUE(table->GetEditedCell(row0, col0) && row0 == 0 && col0 == 1) << "Tab did not move to the next cell";
  EXPECT_TRUE(CellText(table, 0, 0) == u"CELLTEXT") << "typing after Tab reached the cell it left";
  Screenshot("table");

  // Insert Row Above from the menu: the caret stays in its cell (now a row lower), and the row
  // and column commands stay on.
  const int rows = table->RowCount();
  ChooseFromMenu(*form, u"mitTable", command(u"TrvActionTableInsertRowsAbove"));
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(IdleUntil([&] { return table->RowCount() == rows + 1; })) << "no row was inserted";
  int row = -1, col = -1;
  EXPECT_NE(table->GetEditedCell(row, col), nullptr) << "the caret left the table";
  EXPECT_EQ(row, 1);
  EXPECT_EQ(col, 1);
  for (const char16_t* c :
       {u"TrvActionTableInsertRowsAbove", u"TrvActionTableInsertRowsBelow", u"TrvActionTableInsertColLeft",
        u"TrvActionTableInsertColRight", u"TrvActionTableDeleteRows", u"TrvActionTableDeleteCols"})
    EXPECT_TRUE(IdleUntil([&] { return command(c)->GetEnabled(); }, 5)) << UnicodeToUtf8(c) << " is off";
  Screenshot("row-above");

  // A drag from a cell down to the one below selects those two; Merge from the menu joins them.
  const TPoint from = CellOnScreen(srv, table, tableNo, 1, 0), to = CellOnScreen(srv, table, tableNo, 2, 0);
  auto xy = [](const TPoint& P) { return std::to_string(P.X) + " " + std::to_string(P.Y); };
  ASSERT_TRUE(RunCommand("xdotool mousemove " + xy(from) + " mousedown 1"));
  ASSERT_TRUE(IdleUntil([&] { return table->GetInplaceEdit() != nullptr; }));
  ASSERT_TRUE(RunCommand("xdotool mousemove " + xy(TPoint(from.X, (from.Y + to.Y) / 2)) + " mousemove " + xy(to) +
                         " mouseup 1"));
  int top = -1, left = -1, colSpan = 0, rowSpan = 0;
  EXPECT_TRUE(IdleUntil([&] {
    return table->GetNormalizedSelectionBounds(false, top, left, colSpan, rowSpan) && rowSpan == 2 && colSpan == 1;
  })) << rowSpan
      << " x " << colSpan << " cells selected";
  EXPECT_EQ(top, 1);
  EXPECT_EQ(left, 0);
  Screenshot("drag");
  TCustomAction* merge = command(u"TrvActionTableMergeCells");
  EXPECT_TRUE(IdleUntil([&] { return merge->GetEnabled(); })) << "Merge is off";
  ChooseFromMenu(*form, u"mitTable", merge);
  ASSERT_FALSE(HasFatalFailure());
  EXPECT_TRUE(IdleUntil([&] { return table->GetCells(1, 0)->GetRowSpan() == 2; })) << "Merge did not join the two";
  EXPECT_EQ(table->GetCells(1, 0)->GetColSpan(), 1);
  EXPECT_NE(table->GetEditedCell(row, col), nullptr) << "the caret left the table";
  EXPECT_TRUE(IdleUntil([&] { return command(u"TrvActionTableInsertRowsAbove")->GetEnabled(); }, 5))
      << "the table commands are off after Merge";
  Screenshot("merged");

  // Insert Column Right on the table at the full text width: it still fits.
  const int room = edit->GetRVData()->TextWidth, cols = table->ColCount();
  EXPECT_GT(table->GetTableWidth(), room - 40) << "the inserted table is not at the full width";
  const TPoint lastCell = CellOnScreen(srv, table, tableNo, 0, cols - 1);
  ASSERT_TRUE(Click(TRect(lastCell.X, lastCell.Y, lastCell.X + 1, lastCell.Y + 1)));
  ASSERT_TRUE(IdleUntil([&] { return table->GetEditedCell(row, col) && row == 0 && col == cols - 1; }));
  ChooseFromMenu(*form, u"mitTable", command(u"TrvActionTableInsertColRight"));
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(IdleUntil([&] { return table->ColCount() == cols + 1; })) << "no column was inserted";
  EXPECT_LE(table->GetTableWidth(), room);
  Screenshot("column-right");

  // Out of the table by a click into the line above it.
  {
    const TPoint cell = CellOnScreen(srv, table, tableNo, 0, 0);
    ASSERT_TRUE(Click(TRect(cell.X + 300, cell.Y - 17, cell.X + 301, cell.Y - 16)));
  }
  ASSERT_TRUE(IdleUntil([&] { return !table->GetInplaceEdit() && edit->GetCurItemNo() == 0; }))
      << "the click did not put the caret into the line before the table";
  ASSERT_TRUE(Keys("End"));

  // A new document has the standard styles: "Heading 1" chosen from the style box by a click and
  // the keys of its list.
  ASSERT_TRUE(Keys("Return"));
  ASSERT_TRUE(Type("Heading text"));
  ASSERT_TRUE(IdleUntil([&] { return ItemWith(edit, u"Heading text") >= 0; }));
  TRVStyleTemplateComboBox* styles = Probe(form).cmbStyles();
  ASSERT_NE(styles, nullptr);
  ASSERT_TRUE(IdleUntil([&] { return styles->ItemCount() > 1 && styles->ScreenRect().Right > 0; }))
      << "the style box is empty";
  int heading = -1;
  for (int i = 0; i < styles->ItemCount() && heading < 0; ++i)
    if (auto* t = dynamic_cast<TRVStyleTemplate*>(styles->ItemObject(i)); t && t->GetName() == u"heading 1")
      heading = i;
  ASSERT_GE(heading, 0) << "no Heading 1 in the style box";
  ASSERT_TRUE(Click(styles->ScreenRect()));
  ASSERT_TRUE(IdleUntil([&] { return styles->GetDroppedDown(); })) << "the style box opened no list";
  Screenshot("style-list");
  const int current = std::max(0, styles->GetItemIndex());
  std::string moves;
  for (int i = current; i < heading; ++i) moves += " Down";
  for (int i = heading; i < current; ++i) moves += " Up";
  ASSERT_TRUE(Keys(moves + " Return"));
  auto paraTemplate = [&]() -> UnicodeString {
    const TRVStyleTemplateId id = edit->GetStyle()->ParaStyles()->Items(edit->GetCurParaStyleNo())->StyleTemplateId;
    TRVStyleTemplate* t = id < 0 ? nullptr : edit->GetStyle()->StyleTemplates()->FindItemById(id);
    return t ? t->GetName() : UnicodeString();
  };
  EXPECT_TRUE(IdleUntil([&] { return paraTemplate() == u"heading 1"; }))
      << "the paragraph's style is \"" << UnicodeToUtf8(paraTemplate()) << "\"";
  Screenshot("heading");

  // Insert > Page Number in a paragraph of its own: the field shows its page's number, drawn as
  // the same digit typed after it is.
  ASSERT_TRUE(Keys("Return"));
  ASSERT_TRUE(Type("Page "));
  ChooseFromMenu(*form, u"mitInsert", command(u"TrvActionInsertPageNumber"));
  ASSERT_FALSE(HasFatalFailure());
  int fieldNo = -1;
  ASSERT_TRUE(IdleUntil([&] { return FindItem<TRVPageNumberItemInfo>(edit, fieldNo) != nullptr; }));
  ASSERT_TRUE(Type("1"));
  ASSERT_TRUE(IdleUntil([&] { return edit->GetItemCount() > fieldNo + 1 && edit->GetItemText(fieldNo + 1) == u"1"; }));
  RunEventLoopFor(100);
  {
    const TPixelImage view = ViewPicture(srv);
    const TRect field = ItemInPicture(srv, fieldNo), digit = ItemInPicture(srv, fieldNo + 1);
    EXPECT_EQ(field.Width(), digit.Width()) << "the field is not as wide as its number";
    const int fieldInk = InkIn(view, field), digitInk = InkIn(view, digit);
    EXPECT_GT(digitInk, 5);
    EXPECT_NEAR(fieldInk, digitInk, digitInk / 4.0 + 2) << "the field is not drawn as its number";
  }
  Screenshot("page-number");

  // A footnote from the Insert menu shows its number before the text typed into it, and the
  // status bar counts in the note; an endnote shows as it is typed.
  ASSERT_TRUE(Keys("Return"));
  ASSERT_TRUE(Type("Notes here"));
  ASSERT_TRUE(IdleUntil([&] { return ItemWith(edit, u"Notes here") >= 0; }));
  ChooseFromMenu(*form, u"mitInsert", command(u"TsrvActionInsertFootnote"));
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(IdleUntil([&] { return srv->GetRVNote() && srv->GetActiveEditor() == srv->GetRVNote(); }));
  ASSERT_TRUE(Type("Note text"));
  ASSERT_TRUE(IdleUntil([&] { return ItemWith(srv->GetRVNote(), u"Note text") >= 0; }));
  auto* mark = dynamic_cast<TRVNoteReferenceItemInfo*>(srv->GetRVNote()->GetRVData()->GetItem(0));
  ASSERT_NE(mark, nullptr) << "the note's text does not open with its number";
  EXPECT_EQ(mark->GetText(), u"1");
  EXPECT_TRUE(IdleUntil([&] { return number(2) == 1 && number(3) > 9; })) << panel(2) << " " << panel(3);
  Screenshot("footnote");
  ChooseFromMenu(*form, u"mitInsert", command(u"TsrvActionReturnToNote"));
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(IdleUntil([&] { return srv->GetActiveEditor() == edit; })) << "Return to Note did not go back";
  ASSERT_TRUE(Keys("End"));
  ChooseFromMenu(*form, u"mitInsert", command(u"TsrvActionInsertEndnote"));
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(IdleUntil([&] { return srv->GetRVNote() && srv->GetActiveEditor() == srv->GetRVNote(); }));
  ASSERT_TRUE(Type("Endnote text"));
  ASSERT_TRUE(IdleUntil([&] { return ItemWith(srv->GetRVNote(), u"Endnote text") >= 0; }));
  EXPECT_TRUE(IdleUntil([&] { return number(2) == 1 && number(3) > 12; })) << panel(2) << " " << panel(3);
  RunEventLoopFor(200);
  srv->bClientRect->Flush();
  const TPixelImage typed = srv->bClientRect->ToPixels();
  EXPECT_EQ(PixelsBeyondTolerance(ViewPicture(srv), typed, 0), 0)
      << "the view did not show the typed endnote as a repaint of the whole view does";
  Screenshot("endnote");
  ChooseFromMenu(*form, u"mitInsert", command(u"TsrvActionReturnToNote"));
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(IdleUntil([&] { return srv->GetActiveEditor() == edit; }));
  ASSERT_TRUE(Type(" back"));
  EXPECT_TRUE(IdleUntil([&] { return ItemWith(edit, u" back") >= 0; }))
      << "what was typed after Return to Note went nowhere";

  // The live-spelling menu of a misspelled English word, with the dictionaries a fresh settings
  // folder loads (the interface's language's and the spelling options' English and Russian):
  // English suggestions first, also under the German interface; the first one chosen replaces
  // the word.
  ASSERT_TRUE(IdleUntil([&] { return form->DictionariesLoaded(); })) << "the dictionaries did not load";
  if (!Probe(form).RVHunSpell1()->Spell(u"sentence")) {
    std::printf("the English dictionary is not installed: the spelling step was skipped\n");
  } else {
    ASSERT_TRUE(Keys("Return"));
    ASSERT_TRUE(Type("This is a sentense about spelling."));
    const bool arrived = IdleUntil([&] { return ItemWith(edit, u"spelling.") >= 0; }, 10);
    Screenshot("sentence");
    ASSERT_TRUE(arrived);
    ASSERT_TRUE(Keys("Home ctrl+Right ctrl+Right ctrl+Right Right"));
    UnicodeString word;
    int styleNo = -1;
    ASSERT_TRUE(IdleUntil([&] { return edit->GetCurrentMisspelling(false, word, styleNo); }))
        << "live spelling did not mark the word";
    EXPECT_EQ(word, u"sentense");
    std::vector<UnicodeString> offered;
    TPopupMenu::ShowHook = [&](TPopupMenu& Menu, TPoint) {
      // The words as shown, without the accelerators the menu gives them.
      for (int i = 0; i < Menu.Count(); ++i) offered.push_back(RemoveAccelChar(Menu.Items(i).Caption));
      return 0;  // the first entry, as a person takes the first suggestion
    };
    ASSERT_TRUE(Keys("Menu"));
    ASSERT_TRUE(IdleUntil([&] { return !offered.empty(); })) << "the menu key showed no menu";
    TPopupMenu::ShowHook = nullptr;
    std::string list;
    for (const UnicodeString& s : offered) list += UnicodeToUtf8(s) + "|";
    // English: every word of it (a suggestion may be two) in the English dictionary.
    auto isEnglish = [&](const UnicodeString& S) {
      std::size_t from = 0;
      for (;;) {
        const std::size_t end = S.find_first_of(u" -", from);
        if (!Probe(form).RVHunSpell1()->Spell(S.substr(from, end - from), u"en_US")) return false;
        if (end == UnicodeString::npos) return true;
        from = end + 1;
      }
    };
    ASSERT_GE(offered.size(), 3u) << list;
    EXPECT_EQ(offered[0], u"sentence") << list;
    for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(isEnglish(offered[i])) << i << ": " << list;
    EXPECT_TRUE(IdleUntil([&] { return ItemWith(edit, u"This is a sentence about") >= 0; }))
        << "the first suggestion did not replace the word";
    Screenshot("spelling");
  }

  // Shift+F10 asks for the context menu as the menu key does: it shows below the caret.
  {
    std::optional<TPoint> at;
    TPopupMenu::ShowHook = [&](TPopupMenu&, TPoint P) {
      at = P;
      return -1;  // closed without a choice
    };
    ASSERT_TRUE(Keys("shift+F10"));
    const bool shown = IdleUntil([&] { return at.has_value(); });
    TPopupMenu::ShowHook = nullptr;
    ASSERT_TRUE(shown) << "Shift+F10 showed no menu";
    TPoint caret(srv->GetCaretRect().Left, srv->GetCaretRect().Bottom);
    ::ClientToScreen(srv->GetHandle(), &caret);
    EXPECT_EQ(*at, caret) << "the menu showed away from the caret";
  }

  // Insert > Symbol: the dialog opens on a font and a block that have characters; Enter inserts
  // the chosen one, which the text's font draws.
  ASSERT_TRUE(Keys("End Return"));
  std::uint32_t code = 0;
  UnicodeString symbolFont;
  AnswerNextDialog("Return", [&](TDlgForm& F) {
    auto* dialog = dynamic_cast<TfrmRVInsertSymbol*>(&F);
    ASSERT_NE(dialog, nullptr);
    code = dialog->SelectedCode();
    symbolFont = dialog->FontName;
  });
  ChooseFromMenu(*form, u"mitInsert", command(u"TrvActionInsertSymbol"));
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(IdleUntil([&] { return Driver->Answered && !Driver->Form; })) << "the Symbol dialog did not close";
  char hex[16];
  std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(code));
  SCOPED_TRACE("font " + UnicodeToUtf8(symbolFont) + ", " + hex);
  EXPECT_GT(code, 0x20u);
  EXPECT_FALSE(code >= 0xE000 && code <= 0xF8FF) << "a private-use character";
  EXPECT_TRUE(FontFamilyHasGlyph(std::u16string(symbolFont), static_cast<char32_t>(code)));
  ASSERT_TRUE(IdleUntil([&] {
    const int i = edit->GetCurItemNo();
    return i >= 0 && edit->GetItemStyle(i) >= 0 && !edit->GetItemText(i).empty() &&
           static_cast<std::uint32_t>(edit->GetItemText(i).back()) == code;
  })) << "the character was not inserted";
  {
    const int i = edit->GetCurItemNo();
    const UnicodeString font = edit->GetStyle()->TextStyles()->Items(edit->GetItemStyle(i))->FontName;
    EXPECT_TRUE(FontFamilyHasGlyph(std::u16string(font), static_cast<char32_t>(code))) << UnicodeToUtf8(font);
  }
  Screenshot("symbol");

  // The Header button: the main text is faded in place, no glyph drawn over another (the page's
  // top wheeled into view first).
  ASSERT_TRUE(Keys("ctrl+Home"));
  ASSERT_TRUE(IdleUntil([&] { return edit->GetCurItemNo() == 0; }));
  {
    TPoint middle(srv->GetWidth() / 2, srv->GetHeight() / 2);
    ClientToScreen(srv->GetHandle(), &middle);
    ASSERT_TRUE(RunCommand("xdotool mousemove " + std::to_string(middle.X) + " " + std::to_string(middle.Y) +
                           " click --repeat 20 --delay 10 4"));
    ASSERT_TRUE(IdleUntil([&] { return srv->GetVScrollPos() == 0; })) << "the wheel did not scroll to the top";
  }
  RunEventLoopFor(100);
  const TPixelImage plain = ViewPicture(srv);
  const TRect caret = srv->FPaintedCaretRect;
  TToolButton* header = Probe(form).ToolBar6()->FindButton(command(u"TsrvActionEditHeader"));
  ASSERT_NE(header, nullptr);
  ASSERT_TRUE(Click(header->ScreenRect()));
  ASSERT_TRUE(IdleUntil([&] { return srv->GetActiveEditor() == srv->GetRVHeader(); })) << "Header did not open";
  RunEventLoopFor(200);
  const TPixelImage fadedPic = ViewPicture(srv);
  const TFadeReading fade = ReadFade(srv, plain, fadedPic, caret);
  EXPECT_GT(fade.Ink, 50) << "no text was compared";
  EXPECT_EQ(fade.Moved, 0) << "the faded text is not drawn where the text was";
  Screenshot("header");
  edit->SetModified(/*Value=*/false);
}

// A German working afternoon: "Oben", a table, a click in the empty page below the table and
// "UNTEN" typed there land after the table; the spelling dialog from the Tools menu, Change
// pressed by its accelerator, corrects the English word of a paragraph that also holds a German
// sentence with an English suggestion; a bigger window shows the page at page width larger.
TEST_P(CommandsSessionX11, X11_BelowTheTableSpellingInTwoLanguagesAndPageWidth) {
  if (std::string(GetParam()) != "de") GTEST_SKIP() << "a German session";
  std::unique_ptr<TMainForm> form = ShowMain();
  TSViroZereEdit* srv = form->ActiveTabEditor();
  TCustomViroZereEdit* edit = form->ActiveInnerEditor();
  ASSERT_TRUE(FocusEditor(*form));

  // "Oben", then a table from the Table menu (the dialog's default size by Enter).
  ASSERT_TRUE(Type("Oben"));
  ASSERT_TRUE(Keys("Return"));
  ASSERT_TRUE(IdleUntil([&] { return ItemWith(edit, u"Oben") >= 0 && edit->GetItemCount() == 2; }));
  AnswerNextDialog("Return");
  ChooseFromMenu(*form, u"mitTable", form->FindCommand(u"TrvActionInsertTable"));
  ASSERT_FALSE(HasFatalFailure());
  int tableNo = -1;
  ASSERT_TRUE(IdleUntil([&] { return FindItem<TRVTableItemInfo>(edit, tableNo) != nullptr; })) << "no table came";
  auto* table = FindItem<TRVTableItemInfo>(edit, tableNo);
  RunEventLoopFor(100);
  // Two cells of text; the keys go to the first cell, Tab on to the next.
  ASSERT_TRUE(Type("Zelle eins"));
  ASSERT_TRUE(Keys("Tab"));
  ASSERT_TRUE(Type("Zelle zwei"));
  ASSERT_TRUE(IdleUntil([&] { return CellText(table, 0, 1) == u"Zelle zwei"; }))
      << "cell (0,1) holds \"" << UnicodeToUtf8(CellText(table, 0, 1)) << "\"";
  // A click in the empty page well below the table, then the typing.
  {
    int l = 0, t = 0;
    edit->GetRVData()->GetItemClientCoords(tableNo, l, t);
    TPoint below = PagePointOf(srv, TPoint(l + 40, t + table->GetTableHeight() + 60));
    ClientToScreen(srv->GetHandle(), &below);
    ASSERT_TRUE(Click(TRect(below.X, below.Y, below.X + 1, below.Y + 1)));
  }
  ASSERT_TRUE(IdleUntil([&] { return !table->GetInplaceEdit(); })) << "the click left the caret in the table";
  ASSERT_TRUE(Type("UNTEN"));
  ASSERT_TRUE(IdleUntil([&] { return ItemWith(edit, u"UNTEN") >= 0; })) << "the typing went nowhere";
  Screenshot("below-table");
  EXPECT_EQ(ItemWith(edit, u"Oben"), 0);
  EXPECT_GT(ItemWith(edit, u"UNTEN"), tableNo) << "the text landed before the table";
  {
    // Drawn below the table.
    const TPixelImage view = ViewPicture(srv);
    int l = 0, t = 0;
    edit->GetRVData()->GetItemClientCoords(ItemWith(edit, u"UNTEN"), l, t);
    int tl = 0, tt = 0;
    edit->GetRVData()->GetItemClientCoords(tableNo, tl, tt);
    EXPECT_GT(t, tt + table->GetTableHeight() - 1);
    const TPoint at = PagePointOf(srv, TPoint(l, t));
    const TRect client = srv->Pages.ClientRect;
    EXPECT_GT(
        InkIn(view, TRect(at.X - client.Left, at.Y - client.Top, at.X - client.Left + 60, at.Y - client.Top + 20)), 20)
        << "UNTEN is not drawn below the table";
  }

  // Ctrl+H, "e" -> "E" with case matched, Replace All by its accelerator: the text and both cells
  // change, and one Ctrl+Z takes every replacement back.
  {
    auto* replace = dynamic_cast<TrvActionReplace*>(form->FindCommand(u"TrvActionReplace"));
    ASSERT_NE(replace, nullptr);
    std::vector<UnicodeString> told;
    const auto keptBox = RVAMessageBoxProc;
    RVAMessageBoxProc = [&told](const UnicodeString& Text, const UnicodeString&, int Flags) {
      told.push_back(Text);
      return (Flags & MB_YESNO) == MB_YESNO ? IDYES : IDOK;
    };
    ASSERT_TRUE(Keys("ctrl+Home"));
    ASSERT_TRUE(Keys("ctrl+h"));
    ASSERT_TRUE(IdleUntil([&] { return replace->GetReplaceDialog() && replace->GetReplaceDialog()->IsShown(); }))
        << "Ctrl+H showed no dialog";
    TrvaFindReplaceForm* dialog = replace->GetReplaceDialog()->GetForm();
    ASSERT_TRUE(RunCommand("timeout " + std::to_string(patience::Seconds) +
                           " xdotool search --sync --onlyvisible --name '^" + UnicodeToUtf8(dialog->GetCaption()) +
                           "$' windowfocus --sync"));
    dialog->txtFind->SetFocus();
    ASSERT_TRUE(IdleUntil([&] { return dialog->txtFind->Focused(); }));
    ASSERT_TRUE(Keys("ctrl+a"));
    ASSERT_TRUE(Type("e"));
    ASSERT_TRUE(Keys("Tab"));
    ASSERT_TRUE(IdleUntil([&] { return dialog->txtReplace->Focused(); }));
    ASSERT_TRUE(Type("E"));
    ASSERT_TRUE(IdleUntil([&] { return dialog->txtReplace->GetText() == u"E"; }));
    ASSERT_TRUE(Keys("alt+" + AcceleratorKey(dialog->cbMatchCase->GetCaption())));
    ASSERT_TRUE(IdleUntil([&] { return dialog->cbMatchCase->GetChecked(); })) << "match case was not chosen";
    ASSERT_TRUE(Keys("alt+" + AcceleratorKey(dialog->btnReplaceAll->GetCaption())));
    const bool replaced = IdleUntil([&] {
      return CellText(table, 0, 1) == u"ZEllE zwEi" && CellText(table, 0, 0) == u"ZEllE Eins" &&
             ItemWith(edit, u"ObEn") == 0;
    });
    Screenshot("replace-all");
    EXPECT_TRUE(replaced) << "cells: \"" << UnicodeToUtf8(CellText(table, 0, 0)) << "\", \""
                          << UnicodeToUtf8(CellText(table, 0, 1)) << "\"";
    replace->GetReplaceDialog()->CloseDialog();
    RVAMessageBoxProc = keptBox;
    ASSERT_FALSE(told.empty()) << "no count of replacements was told";
    EXPECT_NE(told.back().find(u"7"), UnicodeString::npos) << UnicodeToUtf8(told.back());
    ASSERT_TRUE(FocusEditor(*form));
    ASSERT_TRUE(Keys("ctrl+z"));
    EXPECT_TRUE(IdleUntil([&] {
      return CellText(table, 0, 0) == u"Zelle eins" && CellText(table, 0, 1) == u"Zelle zwei" &&
             ItemWith(edit, u"Oben") == 0;
    })) << "one Ctrl+Z left the cells \"" << UnicodeToUtf8(CellText(table, 0, 0)) << "\", \""
        << UnicodeToUtf8(CellText(table, 0, 1)) << "\"";
    ASSERT_TRUE(Keys("ctrl+End"));
  }

  // The spelling dialog over a German and an English sentence: Change takes an English word.
  ASSERT_TRUE(IdleUntil([&] { return form->DictionariesLoaded(); })) << "the dictionaries did not load";
  // Asked in their languages, both load: in a German text an English sentence alone does not call
  // for the English dictionary.
  if (!Probe(form).RVHunSpell1()->Spell(u"sentence", u"en_US") ||
      !Probe(form).RVHunSpell1()->Spell(u"freuen", u"de_DE")) {
    std::printf("the English or German dictionary is not installed: the spelling step was skipped\n");
  } else {
    ASSERT_TRUE(Keys("End Return"));
    ASSERT_TRUE(Type("Wir freuen uns auf Ihre Antwort. This sentense is wrong."));
    ASSERT_TRUE(IdleUntil([&] { return ItemWith(edit, u"is wrong.") >= 0; }));
    int changes = 0;
    Driver->Answer = [&](TDlgForm& F) {
      auto* spell = dynamic_cast<TfrmRVCustomSpell*>(&F);
      if (!spell) return false;
      bool focused = false;
      for (TDlgControl* c : F.Controls()) focused = focused || c->Focused();
      if (!focused) return false;
      // The dialog leaves the word in sight: its window stands clear of the word's line.
      TRect line;
      if (SpellWordLineOnScreen(srv->GetActiveEditor(), line)) {
        const TRect d = DlgFormScreenRect(&F);
        EXPECT_FALSE(d.Left < line.Right && line.Left < d.Right && d.Top < line.Bottom && line.Top < d.Bottom)
            << "the spelling dialog covers the word's line";
      } else {
        ADD_FAILURE() << "the word's line was not found on the screen";
      }
      Screenshot("spelling-dialog");
      ++changes;
      return Keys("alt+" + AcceleratorKey(spell->btnChange->GetCaption()));
    };
    // At its end the check says it is done, in a box of its own.
    std::vector<UnicodeString> said;
    const auto keptBox = RVAMessageBoxProc;
    RVAMessageBoxProc = [&said](const UnicodeString& Text, const UnicodeString&, int) {
      said.push_back(Text);
      return IDOK;
    };
    ChooseFromMenu(*form, u"mitTools", nullptr, u"SpellCheck1");
    const bool done = !HasFatalFailure() && IdleUntil([&] { return !said.empty(); });
    RVAMessageBoxProc = keptBox;
    ASSERT_TRUE(done) << "the end of the check was not said";
    EXPECT_EQ(said, std::vector<UnicodeString>{GetRVAMessage(rvam_spell_Finished, form->ControlPanel())});
    const bool corrected = IdleUntil([&] { return ItemWith(edit, u"This sentence is wrong.") >= 0; });
    Screenshot("spelling");
    EXPECT_TRUE(corrected) << "the paragraph reads \""
                           << UnicodeToUtf8(edit->GetItemText(std::max(0, ItemWith(edit, u"is wrong")))) << "\"";
    EXPECT_GE(changes, 1);
    Driver->Answer = nullptr;
    ASSERT_TRUE(IdleUntil([&] { return !Driver->Form; })) << "the spelling dialog did not close";
  }

  // Page width follows the window: a bigger window shows the page larger.
  ASSERT_TRUE(FocusEditor(*form));
  srv->GetViewProperty()->SetZoomMode(rvzmPageWidth);
  RunEventLoopFor(100);
  const float before = srv->GetViewProperty()->GetZoomPercent();
  const int pageBefore = srv->Pages.GetPageClientRect(1).Width();
  form->SetBounds(form->GetLeft(), form->GetTop(), form->GetWidth() + 200, form->GetHeight());
  EXPECT_TRUE(IdleUntil([&] { return srv->GetViewProperty()->GetZoomPercent() > before; }))
      << "the zoom stayed at " << before << " %";
  EXPECT_EQ(srv->GetViewProperty()->GetZoomMode(), rvzmPageWidth);
  EXPECT_FLOAT_EQ(srv->GetViewProperty()->GetZoomPercent(), srv->CalcZoomPercent(rvzmPageWidth, 0));
  EXPECT_GT(srv->Pages.GetPageClientRect(1).Width(), pageBefore + 100);
  Screenshot("page-width");

  // The letter scrolled down to its end, the Header button: the header comes into view, and a key
  // typed there shows on the screen at once.
  ASSERT_TRUE(FocusEditor(*form));
  ASSERT_TRUE(Keys("ctrl+End"));
  std::string returns;
  for (int i = 0; i < 40; ++i) returns += " Return";
  ASSERT_TRUE(Keys(returns));
  // The foot of page 1's header band in the view's client (where the body's text begins), at the
  // text's left.
  const auto headerAt = [&] {
    const TRect page = srv->Pages.GetPageClientRect(1);
    const double z = srv->Pages.GetZoomPercent(1) / 100.0;
    return TPoint(page.Left + static_cast<int>(srv->Pages.GetLeftMargin100Pix(1) * z),
                  page.Top + static_cast<int>(srv->Pages.GetHeaderOffs(1) * z));
  };
  const auto headerShown = [&] {
    const TRect client = srv->Pages.ClientRect;
    const int y = headerAt().Y;
    return y >= client.Top && y + 20 <= client.Bottom;
  };
  ASSERT_TRUE(IdleUntil([&] { return !headerShown(); })) << "the text did not scroll the header out of view";
  TToolButton* header = Probe(form).ToolBar6()->FindButton(form->FindCommand(u"TsrvActionEditHeader"));
  ASSERT_NE(header, nullptr);
  ASSERT_TRUE(Click(header->ScreenRect()));
  ASSERT_TRUE(IdleUntil([&] { return srv->GetActiveEditor() == srv->GetRVHeader(); })) << "Header did not open";
  EXPECT_TRUE(IdleUntil(headerShown)) << "the header stays out of view";
  RunEventLoopFor(200);
  // The ink on the screen in the header band's room at the text's left (from the band's top to
  // its foot).
  const auto screenInk = [&] {
    const TPoint foot = headerAt();
    const int top = srv->Pages.GetPageClientRect(1).Top +
                    static_cast<int>(srv->GetHeaderY100Pix() * srv->Pages.GetZoomPercent(1) / 100.0);
    TPoint at(foot.X, top);
    ClientToScreen(srv->GetHandle(), &at);
    int w = 0, h = 0;
    const std::vector<std::uint32_t> px = GrabScreenPixels(at.X, at.Y, 120, std::max(1, foot.Y - top - 2), w, h);
    int ink = 0;
    for (std::uint32_t p : px) ink += (p & 0xFFFFFF) != 0xFFFFFF;
    return ink;
  };
  const int inkBefore = screenInk();
  ASSERT_TRUE(Type("KOPF"));
  ASSERT_TRUE(IdleUntil([&] { return ItemWith(srv->GetRVHeader(), u"KOPF") >= 0; })) << "the keys did not arrive";
  EXPECT_TRUE(IdleUntil([&] { return screenInk() > inkBefore + 20; }))
      << "the header's text is not on the screen after the keys";
  Screenshot("header-typed");

  // Page Setup from the File menu, the left margin made smaller by the keys: on the screen the
  // header's text moves with the body's and starts where it does.
  const int marginBefore = srv->Pages.GetLeftMargin100Pix(1);
  AnswerNextDialog("Return", [&](TDlgForm& F) {
    auto* setup = dynamic_cast<TfrmSRVPageSetup*>(&F);
    if (!setup) return;
    const int smaller = static_cast<int>(std::lround(setup->seLeft->GetValue() * 0.6));
    ASSERT_TRUE(Keys("alt+" + AcceleratorKey(setup->lblLeft->GetCaption())));
    ASSERT_TRUE(IdleUntil([&] { return setup->seLeft->Focused(); })) << "the left margin's box has no keyboard";
    ASSERT_TRUE(Keys("ctrl+a"));
    ASSERT_TRUE(Type(std::to_string(smaller)));
    ASSERT_TRUE(IdleUntil([&] { return setup->seLeft->GetText() == IntToStr(smaller); }));
  });
  ChooseFromMenu(*form, u"mitFile", form->FindCommand(u"TsrvActionPageSetup"));
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(IdleUntil([&] { return srv->Pages.GetLeftMargin100Pix(1) < marginBefore; }))
      << "the left margin stayed " << marginBefore;
  ASSERT_TRUE(IdleUntil([&] { return !Driver->Form; }));
  RunEventLoopFor(300);
  // The leftmost dark pixel of the screen's rows Top to Bottom (client's) across the page's left
  // half, from the page's left edge.
  const auto inkStart = [&](int Top, int Bottom) {
    const TRect page = srv->Pages.GetPageClientRect(1);
    TPoint at(page.Left + 2, Top);
    ClientToScreen(srv->GetHandle(), &at);
    int w = 0, h = 0;
    const std::vector<std::uint32_t> px =
        GrabScreenPixels(at.X, at.Y, std::max(1, page.Width() / 2), std::max(1, Bottom - Top), w, h);
    int first = w;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w && x < first; ++x) {
        const std::uint32_t p = px[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)];
        if ((p & 0xFF) < 0x80 && ((p >> 8) & 0xFF) < 0x80 && ((p >> 16) & 0xFF) < 0x80) first = x;
      }
    return first;
  };
  // The header's band from the page's top to its foot (headerAt); the body's text is "UNTEN", on a
  // line of its own.
  ASSERT_GE(ItemWith(srv->GetRVHeader(), u"KOPF"), 0);
  const int bodyTop = headerAt().Y, headerTop = std::max(0, srv->Pages.GetPageClientRect(1).Top);
  int bodyX = 0, bodyY = 0;
  edit->GetRVData()->GetItemClientCoords(ItemWith(edit, u"UNTEN"), bodyX, bodyY);
  const TPoint bodyLine = PagePointOf(srv, TPoint(bodyX, bodyY));
  int headerInk = 0, bodyInk = 0;
  const bool together = IdleUntil(
      [&] {
        headerInk = inkStart(headerTop, bodyTop - 4);
        bodyInk = inkStart(bodyLine.Y + 2, bodyLine.Y + 12);
        return std::abs(headerInk - bodyInk) <= 2;
      },
      5);
  Screenshot("new-margin");
  EXPECT_TRUE(together) << "the header's text starts " << headerInk << " px into the page, the body's " << bodyInk;
  edit->SetModified(/*Value=*/false);
}

// The accelerators as a person presses them: Alt and the menu's letter, the Style submenu's letter
// and Bold's make the selected text bold (the submenu had no letter, and in English Bold and
// Subscript shared one); in a table cell the context-menu key and Insert Row Below's letter insert
// a row, the German letter before shared with another entry of that menu; the editing menu of the
// tool bar's boxes gives every entry a letter of its own.
TEST_P(CommandsSessionX11, X11_AcceleratorsOfAMenuASubmenuAndTheContextMenuRunTheirEntries) {
  std::unique_ptr<TMainForm> form = ShowMain();
  TCustomViroZereEdit* edit = form->ActiveInnerEditor();
  ASSERT_TRUE(FocusEditor(*form));
  ASSERT_TRUE(Type("Plain words"));
  ASSERT_TRUE(IdleUntil([&] { return ItemWith(edit, u"Plain words") >= 0; }));
  TMenuEntry* edits = Probe(form).MainMenu1()->Items().Find(u"mitEdit");
  TMenuEntry* font = Probe(form).MainMenu1()->Items().Find(u"mitFont");
  TMenuEntry* style = Probe(form).MainMenu1()->Items().Find(u"mitFontStyle");
  ASSERT_TRUE(edits && font && style);
  auto keyOf = [&](TMenuEntry& Menu, const char16_t* Class) {
    for (int i = 0; i < Menu.Count(); ++i)
      if (Menu.Items(i).GetAction() == form->FindCommand(Class)) return AcceleratorKey(Menu.Items(i).GetCaption());
    ADD_FAILURE() << "no " << UnicodeToUtf8(Class) << " in " << UnicodeToUtf8(Menu.GetCaption());
    return std::string();
  };
  // Edit > Select All.
  ASSERT_TRUE(Keys("alt+" + AcceleratorKey(edits->GetCaption())));
  ASSERT_TRUE(IdleUntil([&] { return edits->IsMenuOpen(); })) << "the Edit menu did not open";
  ASSERT_TRUE(Keys(keyOf(*edits, u"TrvActionSelectAll")));
  ASSERT_TRUE(IdleUntil([&] { return !edits->IsMenuOpen() && edit->SelectionExists(); })) << "nothing was selected";
  // Font > Style > Bold.
  ASSERT_TRUE(Keys("alt+" + AcceleratorKey(font->GetCaption())));
  ASSERT_TRUE(IdleUntil([&] { return font->IsMenuOpen(); })) << "the Font menu did not open";
  ASSERT_TRUE(Keys(AcceleratorKey(style->GetCaption())));
  ASSERT_TRUE(IdleUntil([&] { return style->IsMenuOpen(); })) << "the Style submenu did not open by its letter";
  Screenshot("style-submenu");
  ASSERT_TRUE(Keys(keyOf(*style, u"TrvActionFontBold")));
  const int words = ItemWith(edit, u"Plain words");
  EXPECT_TRUE(IdleUntil([&] {
    return words >= 0 && edit->GetStyle()->TextStyles()->Items(edit->GetItemStyle(words))->Style.Contains(fsBold);
  })) << "Bold's letter did not make the text bold";

  // A table below; in its first cell the context menu's Insert Row Below by its letter.
  ASSERT_TRUE(Keys("End Return"));
  ASSERT_TRUE(IdleUntil([&] { return edit->GetItemCount() == 2; }));
  edit->InsertItem(u"", TRVTableItemInfo::CreateEx(2, 2, edit->GetRVData()).release());
  int tableNo = -1;
  auto* table = FindItem<TRVTableItemInfo>(edit, tableNo);
  ASSERT_NE(table, nullptr);
  table->EditCell(0, 0);
  ASSERT_TRUE(IdleUntil(
      [&] { return table->GetInplaceEdit() && form->FindCommand(u"TrvActionTableInsertRowsBelow")->GetEnabled(); }));
  const std::string below = AcceleratorKey(form->FindCommand(u"TrvActionTableInsertRowsBelow")->GetCaption());
  ASSERT_FALSE(below.empty());
  // Both keys at once: the menu is shown in a modal loop of its own, which takes the second.
  ASSERT_TRUE(Keys("Menu " + below));
  EXPECT_TRUE(IdleUntil([&] { return table->RowCount() == 3; }))
      << "the context menu's letter " << below << " inserted no row (" << table->RowCount() << " rows)";
  Screenshot("context-row-below");

  // The editing menu of a box on the tool bar, the toolkit's own, by the right button: every entry
  // has a letter of its own (Delete and Select All had none), and Select All's letter runs it.
  const struct {
    const char* Box;
    TWidgetComboBox* Combo;
  } boxes[] = {{"the font box", Probe(form).cmbFont()}, {"the font size box", Probe(form).cmbFontSize()}};
  for (const auto& b : boxes) {
    SCOPED_TRACE(b.Box);
    ASSERT_TRUE(Click(b.Combo->ScreenRect(), 3));
    ASSERT_TRUE(IdleUntil([] { return !ShownMenuCaptions().empty(); })) << "no menu";
    Screenshot(std::string("toolkit-menu-") + b.Box);
    const std::vector<UnicodeString> captions = ShownMenuCaptions();
    std::vector<std::string> keys;
    for (const UnicodeString& c : captions) {
      const std::string key = AcceleratorKey(c);
      EXPECT_FALSE(key.empty()) << "no letter: " << UnicodeToUtf8(c);
      EXPECT_EQ(std::count(keys.begin(), keys.end(), key), 0) << "a shared letter: " << UnicodeToUtf8(c);
      if (!key.empty()) keys.push_back(key);
    }
    ASSERT_TRUE(Keys(AcceleratorKey(captions.back())));
    EXPECT_TRUE(IdleUntil([] { return ShownMenuCaptions().empty(); })) << "the letter ran no entry";
  }
  edit->SetModified(/*Value=*/false);
  // Closed as the program closes it, before it goes.
  form->Close();
  IdleUntil([&] { return !form->GetVisible(); });
}

// English, and German, whose menu captions and accelerators differ.
INSTANTIATE_TEST_SUITE_P(Languages, CommandsSessionX11, ::testing::Values("en", "de"),
                         [](const ::testing::TestParamInfo<const char*>& Info) { return std::string(Info.param); });

// A fast typist's first keys, typed as soon as the window shows, before anything is clicked: they
// go into the document, not to the window's first control (where a Space would press the tool
// bar's New, losing the text before it and sending the rest into a new tab).
struct MainWindowStartX11 : MainWindowSession {};
TEST_F(MainWindowStartX11, X11_KeysTypedAsSoonAsTheWindowShowsGoIntoTheDocument) {
  auto form = std::make_unique<TMainForm>(nullptr);
  form->Show();
  TCustomViroZereEdit* edit = form->ActiveInnerEditor();
  ASSERT_TRUE(IdleUntil([&] { return form->HasBeenPainted(); })) << "the window was not painted";
  ASSERT_TRUE(Type("Early typing"));
  const bool arrived = IdleUntil([&] { return ItemWith(edit, u"Early typing") >= 0; });
  Screenshot("early-typing");
  EXPECT_TRUE(arrived) << "the keys did not reach the document";
  EXPECT_EQ(form->TabCount(), 1);
  edit->SetModified(/*Value=*/false);
}

// The window destroyed while shown, right after the toolkit's own editing menu of a tool bar's box
// was opened by the right button (left open, closed by Escape or by an entry's letter): the box,
// losing the keyboard as the window goes, took its text as chosen and ran the window's command in
// its remains, on an editor going too.
TEST_F(MainWindowStartX11, X11_TheWindowGoesRightAfterTheEditingMenuOfAToolBarBox) {
  enum TClosed { Open, ByEscape, ByLetter };
  const struct {
    const char* Name;
    bool FontBox;  // else the font size box
    TClosed Closed;
  } cases[] = {
      {"the font box, left open", true, Open},        {"the font box, Escape", true, ByEscape},
      {"the font box, a letter", true, ByLetter},     {"the font size box, left open", false, Open},
      {"the font size box, Escape", false, ByEscape}, {"the font size box, a letter", false, ByLetter},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::unique_ptr<TMainForm> form = ShowMain();
    TWidgetComboBox* box = c.FontBox ? Probe(form).cmbFont() : Probe(form).cmbFontSize();
    // A click as the window has just shown may come before the box takes it: clicked again.
    bool shown = false;
    for (int i = 0; i < 3 && !shown; ++i) {
      ASSERT_TRUE(Click(box->ScreenRect(), 3));
      shown = IdleUntil([] { return !ShownMenuCaptions().empty(); }, 3);
    }
    ASSERT_TRUE(shown) << "no menu";
    const std::vector<UnicodeString> captions = ShownMenuCaptions();
    if (c.Closed != Open) {
      ASSERT_TRUE(Keys(c.Closed == ByEscape ? std::string("Escape") : AcceleratorKey(captions.back())));
    }
    form->ActiveInnerEditor()->SetModified(/*Value=*/false);
    form.reset();
    ProcessMessages();
  }
}

}  // namespace commands_session_x11_test
