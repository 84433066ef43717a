// Live spelling on every road a document arrives by, in the main window under a real X server with
// the system's dictionaries and the English interface: a German letter named on the command line
// at start, handed over by a second start, chosen in the Open dialog (its entry for all documents,
// its text entry, an office document through the installed converter), a large text read in
// pieces, handed over with another and then its tab clicked, inserted by Insert File, dropped on
// the page, and typed into a new tab. Each time the
// two misspelt words are underlined, without an edit, within a generous wait; and only they.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/MainForm.h"
#include "app/MainFormProbe.h"
#include "app/MainWindowSession.h"
#include "app/uSettings.h"
#include "engine/document/RVItem.h"
#include "engine/document/RVNoteItems.h"
#include "engine/editor/RVEdit.h"
#include "engine/editor/RVEditDragDrop.h"
#include "engine/foundation/RVWordPainter.h"
#include "engine/tables/RVTable.h"
#include "pagelayout/SclRView.h"
#include "platform/base/Classes.h"
#include "platform/ui/MenuLetters.h"
#include "platform/ui/Menus.h"
#include "platform/ui/StdDialogs.h"
#include "support/ScopedEnv.h"
#include "support/X11TestUtil.h"
#include "ui/actions/RVAFileActions.h"
#include "ui/actions/RVAFindActions.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/dialogs/RVFindReplaceDlg.h"
#include "ui/companions/SRVTabSet.h"

namespace live_spelling_roads_x11_test {

namespace fs = std::filesystem;
using x11_test_util::IdleUntil;

const char* const Letter = "Ein Tippfehlr steht hier und noch ein Fehlerr.";
// The sentence that fills the large text.
const char* const Filler = "Hier steht noch ein Satz und noch ein Satz.";

UnicodeString U(const fs::path& P) { return Utf8ToUnicode(P.string()); }

// The words of the letter and the filler that live spelling marks in Edit's document, in order
// (the line the converter's file starts with is its own).
std::vector<std::string> Marked(TCustomViroZereEdit* Edit) {
  const std::string known = std::string(" ") + Letter + " " + Filler + " ";
  std::vector<std::string> words;
  for (int i = 0; i < Edit->GetItemCount(); ++i) {
    const TCustomRVItemInfo* item = Edit->GetRVData()->GetItem(i);
    if (Edit->GetItemStyle(i) < 0 || !item->WordPaintList) continue;
    const UnicodeString text = Edit->GetItemText(i);
    for (int k = 0; k < item->WordPaintList->Count(); ++k) {
      const TRVWordPainter* p = item->WordPaintList->Get(k);
      const std::string word =
          UnicodeToUtf8(text.substr(static_cast<std::size_t>(p->StartOffs - 1), static_cast<std::size_t>(p->Length)));
      if (known.find(" " + word + " ") != std::string::npos || known.find(" " + word + ".") != std::string::npos)
        words.push_back(word);
    }
  }
  return words;
}

// The marked words of D and of the documents its items hold, in order.
void MarkedIn(TCustomRVData* D, std::vector<std::string>& Out) {
  D = D->GetRVData();
  for (int i = 0; i < D->ItemCount(); ++i) {
    TCustomRVItemInfo* item = D->GetItem(i);
    std::unique_ptr<TRVStoreSubRVData> state;
    for (TCustomRVData* sub = item->GetSubRVData(state, rvdFirst); sub; sub = item->GetSubRVData(state, rvdNext, sub))
      MarkedIn(sub, Out);
    if (!item->WordPaintList) continue;
    const TRVUnicodeString text = D->GetItemTextW(i);
    for (int k = 0; k < item->WordPaintList->Count(); ++k) {
      const TRVWordPainter* p = item->WordPaintList->Get(k);
      Out.push_back(
          UnicodeToUtf8(text.substr(static_cast<std::size_t>(p->StartOffs - 1), static_cast<std::size_t>(p->Length))));
    }
  }
}

bool Holds(TCustomViroZereEdit* Edit, const char* Text) {
  for (int i = 0; i < Edit->GetItemCount(); ++i)
    if (Edit->GetItemStyle(i) >= 0 && UnicodeToUtf8(Edit->GetItemText(i)).find(Text) != std::string::npos) return true;
  return false;
}

// The 1-based entry of a file command's dialog that reads Format.
int OpenEntry(const TrvFileImportFilterSet& Formats, const UnicodeString& Custom, TRVAControlPanel* Panel,
              TrvFileImportFilter Format) {
  std::vector<int> mapping;
  GetOpenFilter(Formats, mapping, Custom, Panel, nullptr);
  const auto at = std::find(mapping.begin(), mapping.end(), static_cast<int>(Format));
  return at == mapping.end() ? 0 : static_cast<int>(at - mapping.begin()) + 1;
}

struct LiveSpellingRoadsX11 : MainWindowSession {
  LiveSpellingRoadsX11() : MainWindowSession("live-spelling-roads") {}
  // The file dialog's answers: a file and the 1-based entry chosen.
  std::deque<std::pair<fs::path, int>> Answers;
  std::unique_ptr<TScopedEnv> Language, ConfigDirs;

  void SetUp() override {
    MainWindowSession::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ShotPrefix = "live-spelling-roads";
    Language = std::make_unique<TScopedEnv>("LANGUAGE", "en");
    // The converters are the test's alone.
    ConfigDirs = std::make_unique<TScopedEnv>("XDG_CONFIG_DIRS", (Dir / "none").c_str());
    FileDialogHook = [this](TFileDialogRequest& R) {
      if (Answers.empty()) return false;
      R.FileName = U(Answers.front().first);
      R.FilterIndex = Answers.front().second;
      Answers.pop_front();
      return true;
    };
    RecordBoxes();
  }
  void TearDown() override {
    FileDialogHook = nullptr;
    SetToolkitLanguage("");
    ConfigDirs.reset();
    Language.reset();
    MainWindowSession::TearDown();
  }
  // The window with live spelling on, once its dictionaries have loaded; none without the English
  // dictionary.
  static std::unique_ptr<TMainForm> ShowSpelling() {
    ProgramSettings().Spell.fOnline = true;
    std::unique_ptr<TMainForm> form = ShowMain();
    EXPECT_TRUE(IdleUntil([&] { return form->DictionariesLoaded(); })) << "the dictionaries did not load";
    if (!Probe(form).RVHunSpell1()->Spell(u"world")) form.reset();
    return form;
  }
  // Chooses Action from the menu Menu once no menu is open any more.
  void Choose(TMainForm& Form, const UnicodeString& Menu, TBasicAction* Action) {
    for (const char16_t* m : {u"mitFile", u"mitInsert"})
      if (TMenuEntry* e = Probe(Form).MainMenu1()->Items().Find(m)) {
        ASSERT_TRUE(IdleUntil([&] { return !e->IsMenuOpen(); }));
      }
    ChooseFromMenu(Form, Menu, Action);
  }
};

TEST_F(LiveSpellingRoadsX11, X11_EveryRoadADocumentArrivesByEndsInTheLiveCheck) {
  if (!fs::exists("/usr/share/hunspell/de_DE.dic")) GTEST_SKIP() << "the de_DE dictionary (hunspell-de-de)";
  const fs::path rtf = Dir / "brief.rtf", txt = Dir / "brief.txt", doc = Dir / "brief.doc", large = Dir / "large.txt";
  std::ofstream(rtf, std::ios::binary) << "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 " << Letter << "\\par}";
  // Text files in UTF-8 with its mark: no code page is asked.
  const std::string mark = "\xEF\xBB\xBF";
  std::ofstream(txt, std::ios::binary) << mark << Letter << "\n";
  // The test converter reads the lines after the file's first one.
  std::ofstream(doc, std::ios::binary) << std::string("\xD0\xCF\x11\xE0", 4) << "\n" << Letter << "\n";
  {
    std::ofstream out(large, std::ios::binary);
    out << mark << Letter << "\n";
    for (int i = 0; i < 200; ++i) out << Filler << "\n";
  }
  fs::create_directories(Dir / "config" / "tavrelopad");
  std::ofstream(Dir / "config" / "tavrelopad" / "text-converters.ini")
      << "[Import\\PlainDoc]\nName=Plain DOC\nPath=" << TAVRELO_TEST_CONVERTERS
      << "/test_converter_normal.so\nExtensions=doc\n";
  ProgramSettings().Spell.fOnline = true;

  // The command line at start: read before the dictionaries load, checked once they have.
  auto form = std::make_unique<TMainForm>(nullptr);
  form->SetProgramArguments({u"prog", U(rtf)});
  form->Show();
  ASSERT_TRUE(IdleUntil([&] { return form->HasBeenPainted() && form->DictionariesLoaded(); }));
  TRVAControlPanel* panel = form->ControlPanel();
  auto* insert = form->Command<TrvActionInsertFile>();
  ASSERT_NE(insert, nullptr);
  const int textEntry =
      OpenEntry(Probe(form).rvActionOpen1()->Filter, Probe(form).rvActionOpen1()->CustomFilter, panel, ffiTextAuto);
  const int rtfEntry = OpenEntry(insert->Filter, insert->CustomFilter, panel, ffiRTF);
  // The entry for all documents, preselected until another is chosen.
  const int allEntry = Probe(form).rvActionOpen1()->LastFilterIndex;
  ASSERT_TRUE(textEntry > 0 && rtfEntry > 0 && allEntry > 0);
  const auto newTab = [&] { Choose(*form, u"mitFile", Probe(form).rvActionNew1()); };
  const auto open = [&](const fs::path& File, int Entry) {
    Answers.push_back({File, Entry});
    Choose(*form, u"mitFile", Probe(form).rvActionOpen1());
  };

  const struct {
    const char* Road;
    std::function<void()> Take;
    const char* Arrived;  // what the document holds once it is there
  } roads[] = {
      {"the command line at start", [] {}, "Fehlerr."},
      {"a second start's hand-over",
       [&] {
         form->WMCopyData({u"prog", U(rtf)});
       },
       "Fehlerr."},
      {"Open, the entry for all documents", [&] { open(rtf, allEntry); }, "Fehlerr."},
      {"Open, the text entry", [&] { open(txt, textEntry); }, "Fehlerr."},
      {"Open, through the office converter", [&] { open(doc, allEntry); }, "Fehlerr."},
      {"a large text read in pieces",
       [&] {
         Probe(form).LargeTextBytes() = 1024;
         Probe(form).TextPieceChars() = 512;
         form->WMCopyData({u"prog", U(large)});
       },
       "noch ein Satz."},
      {"a tab switched to by a click",
       [&] {
         // Two files handed over at once; the first of them, left behind, is clicked.
         const int before = form->TabCount();
         form->WMCopyData({u"prog", U(txt), U(rtf)});
         ASSERT_TRUE(IdleUntil([&] {
           return form->TabCount() == before + 2 && Holds(form->ActiveInnerEditor(), "Fehlerr.") &&
                  !Probe(form).SRVTabSet1()->GetTabRect(before).IsEmpty();
         }));
         TRect tab = Probe(form).SRVTabSet1()->GetTabRect(before);
         TPoint at(tab.Left, tab.Top), end(tab.Right, tab.Bottom);
         ClientToScreen(Probe(form).SRVTabSet1()->GetHandle(), &at);
         ClientToScreen(Probe(form).SRVTabSet1()->GetHandle(), &end);
         ASSERT_TRUE(Click(TRect(at.X, at.Y, end.X, end.Y)));
         ASSERT_TRUE(IdleUntil([&] { return form->ActiveTabIndex() == before; })) << "the click chose no tab";
       },
       "Fehlerr."},
      {"Insert File",
       [&] {
         newTab();
         Answers.push_back({rtf, rtfEntry});
         Choose(*form, u"mitInsert", insert);
       },
       "Fehlerr."},
      {"a drop on the page",
       [&] {
         newTab();
         ASSERT_TRUE(IdleUntil([&] { return form->TabCount() == static_cast<int>(Probe(form).Editors().size()); }));
         TCustomViroZereEdit* root = form->ActiveInnerEditor();
         TStringList files;
         files.Add(U(rtf));
         TRVDropFileAction action = rvdfNone;
         bool doDefault = true;
         // As the editor's drop hands the files to its root editor.
         ASSERT_TRUE(root->OnDropFiles);
         root->OnDropFiles(root, &files, action, doDefault);
       },
       "Fehlerr."},
      {"typed into a new tab",
       [&] {
         newTab();
         ASSERT_TRUE(IdleUntil([&] { return !form->ActiveInnerEditor()->GetModified(); }));
         ASSERT_TRUE(FocusEditor(*form));
         // The last word is checked once the caret leaves it.
         ASSERT_TRUE(Type(Letter));
         ASSERT_TRUE(Keys("Return"));
       },
       "Fehlerr."},
  };
  for (const auto& r : roads) {
    SCOPED_TRACE(r.Road);
    const int tabs = form->TabCount();
    r.Take();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(IdleUntil([&] {
      return (form->TabCount() > tabs || tabs == 1) && Holds(form->ActiveInnerEditor(), r.Arrived);
    })) << "the document did not arrive; boxes: "
        << Boxes.size();
    TCustomViroZereEdit* edit = form->ActiveInnerEditor();
    const bool underlined = IdleUntil([&] { return Marked(edit) == std::vector<std::string>{"Tippfehlr", "Fehlerr"}; });
    if (!underlined) Screenshot(r.Road);
    std::string marked;
    for (const std::string& w : Marked(edit)) marked += " " + w;
    EXPECT_TRUE(underlined) << "underlined:" << marked;
    Probe(form).LargeTextBytes() = std::size_t{4} << 20;
    Probe(form).TextPieceChars() = std::size_t{1} << 20;
  }
  EXPECT_TRUE(Boxes.empty()) << Boxes.front();
  // The workers end before the window's check goes.
  form.reset();
}

// A misspelt word typed and the right button clicked on it at once, the keys and the click reaching
// the window together: the menu, built before live spelling's pause after the keys has passed,
// offers the word's suggestions.
TEST_F(LiveSpellingRoadsX11, X11_TheMenuOfAWordClickedRightAfterItWasTypedOffersItsSuggestions) {
  std::unique_ptr<TMainForm> form = ShowSpelling();
  if (!form) GTEST_SKIP() << "the English dictionary (hunspell-en-us)";
  TSViroZereEdit* srv = form->ActiveTabEditor();
  TCustomViroZereEdit* edit = form->ActiveInnerEditor();
  ASSERT_TRUE(Type("Hello dear "));
  ASSERT_TRUE(IdleUntil([&] { return ItemWith(edit, u"dear ") >= 0; }));
  // The new word's first letters stand right of the caret.
  TPoint at(srv->GetCaretRect().Right + 4, (srv->GetCaretRect().Top + srv->GetCaretRect().Bottom) / 2);
  ::ClientToScreen(srv->GetHandle(), &at);
  std::vector<UnicodeString> offered;
  TPopupMenu::ShowHook = [&](TPopupMenu& Menu, TPoint) {
    for (int i = 0; i < Menu.Count(); ++i) offered.push_back(RemoveAccelChar(Menu.Items(i).Caption));
    offered.push_back(u"");  // a menu without entries is seen too
    return -1;
  };
  // One command: the window takes the keys and the click only once both have been sent.
  ASSERT_TRUE(x11_test_util::RunCommand("LC_ALL=C.UTF-8 xdotool type --delay 30 wrold && xdotool mousemove " +
                                        std::to_string(at.X) + " " + std::to_string(at.Y) + " click 3"));
  const bool shown = IdleUntil([&] { return !offered.empty(); });
  TPopupMenu::ShowHook = nullptr;
  ASSERT_TRUE(shown) << "the right button showed no menu";
  Screenshot("fast-right-click");
  std::string list;
  for (const UnicodeString& s : offered) list += UnicodeToUtf8(s) + "|";
  EXPECT_TRUE(std::find(offered.begin(), offered.end(), u"world") != offered.end()) << list;
  EXPECT_TRUE(IdleUntil([&] {
    UnicodeString word;
    int styleNo = -1;
    return edit->GetCurrentMisspelling(false, word, styleNo) && word == u"wrold";
  })) << "the word is not marked";
  edit->SetModified(/*Value=*/false);
  form.reset();
}

// Words typed into the cells of a 2x2 table, each left with Tab (the second from the first row's
// last cell to the next row): every one is underlined without a further move of the caret.
TEST_F(LiveSpellingRoadsX11, X11_WordsLeftWithTabInATableAreUnderlined) {
  std::unique_ptr<TMainForm> form = ShowSpelling();
  if (!form) GTEST_SKIP() << "the English dictionary (hunspell-en-us)";
  TCustomViroZereEdit* edit = form->ActiveInnerEditor();
  ASSERT_TRUE(Type("A table:"));
  ASSERT_TRUE(Keys("Return"));
  ASSERT_TRUE(IdleUntil([&] { return edit->GetItemCount() == 2; }));
  const struct {
    int Col;  // the first row's cell typed into first
    const char* Keys;
    std::vector<std::string> Marked;
  } cases[] = {
      {0, "brwn Tab wrold Tab ovr Tab", {"brwn", "wrold", "ovr"}},
      {1, "wrold Tab", {"wrold"}},
      {1, "wrold Tab ovr", {"wrold"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Keys);
    ASSERT_TRUE(Keys("ctrl+End"));
    ASSERT_TRUE(IdleUntil([&] { return edit->GetTopLevelEditor() == edit; }));
    edit->InsertItem(u"", TRVTableItemInfo::CreateEx(2, 2, edit->GetRVData()).release());
    TRVTableItemInfo* table = nullptr;
    for (int i = edit->GetItemCount() - 1; i >= 0 && !table; --i)
      table = dynamic_cast<TRVTableItemInfo*>(edit->GetRVData()->GetItem(i));
    ASSERT_NE(table, nullptr);
    table->EditCell(0, c.Col);
    ASSERT_TRUE(IdleUntil([&] { return table->GetInplaceEdit() != nullptr; }));
    // The keys reach the window at once, as from a fast typist.
    std::string command = "export LC_ALL=C.UTF-8";
    for (std::size_t from = 0; from < std::string(c.Keys).size();) {
      const std::string keys(c.Keys);
      const std::size_t end = std::min(keys.find(' ', from), keys.size());
      const std::string k = keys.substr(from, end - from);
      command += k == "Tab" ? " && xdotool key Tab" : " && xdotool type --delay 30 " + k;
      from = end + 1;
    }
    ASSERT_TRUE(x11_test_util::RunCommand(command));
    std::vector<std::string> marked;
    const bool underlined = IdleUntil(
        [&] {
          marked.clear();
          MarkedIn(table->GetCells(0, 0)->GetRVData(), marked);
          MarkedIn(table->GetCells(0, 1)->GetRVData(), marked);
          MarkedIn(table->GetCells(1, 0)->GetRVData(), marked);
          MarkedIn(table->GetCells(1, 1)->GetRVData(), marked);
          return marked == c.Marked;
        },
        10);
    if (!underlined) Screenshot("tab-in-table");
    std::string list;
    for (const std::string& w : marked) list += " " + w;
    EXPECT_TRUE(underlined) << "underlined:" << list;
  }
  edit->SetModified(/*Value=*/false);
  form.reset();
}

// A German letter whose runs are marked German (\\lang1031), named on the command line in the
// German interface: its misspelt words are underlined, and only they.
TEST_F(LiveSpellingRoadsX11, X11_AGermanRtfNamedOnTheCommandLineInTheGermanInterfaceIsUnderlined) {
  if (!fs::exists("/usr/share/hunspell/de_DE.dic")) GTEST_SKIP() << "the de_DE dictionary (hunspell-de-de)";
  const TScopedEnv german("LANGUAGE", "de");
  const TScopedEnv lang("LANG", "de_DE.UTF-8");
  // The language on the runs alone, and as an office suite writes it (with the language of East
  // Asian text and the paragraph's own, after a \\plain).
  const fs::path rtf = Dir / "brief-de.rtf", office = Dir / "brief-de-office.rtf";
  std::ofstream(rtf, std::ios::binary) << "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\lang1031 " << Letter
                                       << "\\par\\lang1031 " << Filler << "\\par}";
  std::ofstream(office, std::ios::binary)
      << "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1031\\deflangfe1031{\\fonttbl{\\f0\\fswiss Arial;}}"
      << "\\pard\\plain\\ltrpar\\ql\\rtlch\\fcs1\\af0\\ltrch\\fcs0\\f0\\lang1031\\langfe1031\\langnp1031\\langfenp1031 "
      << Letter << "\\par\\pard\\plain\\f0\\lang1031\\langfe1031\\langnp1031 " << Filler << "\\par}";
  ProgramSettings().Spell.fOnline = true;
  auto form = std::make_unique<TMainForm>(nullptr);
  form->SetProgramArguments({u"prog", U(rtf), U(office)});
  form->Show();
  ASSERT_TRUE(IdleUntil([&] { return form->HasBeenPainted() && form->DictionariesLoaded(); }));
  std::vector<TCustomViroZereEdit*> letters;
  ASSERT_TRUE(IdleUntil([&] {
    letters.clear();
    for (TSViroZereEdit* srv : Probe(form).Editors())
      if (Holds(srv->GetViroZereEdit(), "Fehlerr.")) letters.push_back(srv->GetViroZereEdit());
    return letters.size() == 2;
  })) << "the letters did not open";
  for (TCustomViroZereEdit* edit : letters) {
    const bool underlined = IdleUntil([&] { return Marked(edit) == std::vector<std::string>{"Tippfehlr", "Fehlerr"}; });
    std::string marked;
    for (const std::string& w : Marked(edit)) marked += " " + w;
    EXPECT_TRUE(underlined) << "underlined:" << marked;
  }
  Screenshot("german-rtf");
  form.reset();
}

// Replace All through a text with a footnote and an endnote whose texts hold the word replaced and
// a misspelt one, then Edit > Undo and Edit > Redo: the main text's misspelt words are underlined
// once each after every step (the replacement had them marked over again), and the notes keep
// their marks.
TEST_F(LiveSpellingRoadsX11, X11_NotesKeepTheirUnderlinesThroughReplaceAllUndoAndRedo) {
  std::unique_ptr<TMainForm> form = ShowSpelling();
  if (!form) GTEST_SKIP() << "the English dictionary (hunspell-en-us)";
  TSViroZereEdit* srv = form->ActiveTabEditor();
  TCustomViroZereEdit* edit = form->ActiveInnerEditor();
  edit->Clear();
  edit->AddNL(u"The alpha wrold here", 0, 0);
  std::vector<TCustomRVNoteItemInfo*> notes;
  for (const bool endnote : {false, true}) {
    std::unique_ptr<TCustomRVNoteItemInfo> note;
    if (endnote)
      note = std::make_unique<TRVEndnoteItemInfo>(edit->GetRVData(), 0, 1, false);
    else
      note = std::make_unique<TRVFootnoteItemInfo>(edit->GetRVData(), 0, 1, false);
    note->GetDocument()->AddNL(u"A note on alpha and brwn", 0, 0);
    note->SetSameAsPrev(true);
    notes.push_back(note.get());
    edit->GetRVData()->AddItem(u"", note.release());
  }
  for (int i = 0; i < 3; ++i) edit->AddNL(u"More alpha and ovr text", 0, 0);
  edit->Format();
  edit->ClearUndo();
  srv->Format();
  edit->StartLiveSpelling();
  // The main text's marks, then those of the notes as they stood before the replacement.
  const auto marked = [&] {
    std::vector<std::string> words;
    MarkedIn(edit->GetRVData(), words);
    return words;
  };
  const auto notesMarked = [&] {
    std::vector<std::string> words;
    for (TCustomRVNoteItemInfo* n : notes) MarkedIn(n->GetDocument(), words);
    return words;
  };
  const std::vector<std::string> expected{"wrold", "ovr", "ovr", "ovr"};
  std::vector<std::string> got, notesBefore;
  const auto underlined = [&](const char* When) {
    const bool all = IdleUntil([&] { return (got = marked()) == expected; }, 10);
    std::string list;
    for (const std::string& w : got) list += " " + w;
    EXPECT_TRUE(all) << When << ", underlined:" << list;
    EXPECT_EQ(notesMarked(), notesBefore) << When;
    if (!all) Screenshot(std::string("notes-") + When);
  };
  ASSERT_TRUE(IdleUntil([&] { return marked() == expected; })) << "the text was not checked";
  notesBefore = notesMarked();
  underlined("before");

  auto* replace = dynamic_cast<TrvActionReplace*>(form->FindCommand(u"TrvActionReplace"));
  ASSERT_NE(replace, nullptr);
  const auto keptBox = RVAMessageBoxProc;
  RVAMessageBoxProc = [](const UnicodeString&, const UnicodeString&, int Flags) {
    return (Flags & MB_YESNO) == MB_YESNO ? IDYES : IDOK;
  };
  edit->SetSelectionBounds(0, 1, 0, 1);
  replace->Execute();
  ASSERT_TRUE(IdleUntil([&] { return replace->GetReplaceDialog() && replace->GetReplaceDialog()->IsShown(); }));
  TrvaFindReplaceForm* dialog = replace->GetReplaceDialog()->GetForm();
  dialog->txtFind->SetText(u"alpha");
  dialog->txtReplace->SetText(u"beta");
  replace->GetReplaceDialog()->PressReplaceAll();
  replace->GetReplaceDialog()->CloseDialog();
  RVAMessageBoxProc = keptBox;
  ASSERT_TRUE(IdleUntil([&] { return ItemWith(edit, u"The beta wrold") >= 0; })) << "nothing was replaced";
  underlined("replaced");
  ASSERT_TRUE(FocusEditor(*form));
  ChooseFromMenu(*form, u"mitEdit", form->FindCommand(u"TrvActionUndo"));
  ASSERT_TRUE(IdleUntil([&] { return ItemWith(edit, u"The alpha wrold") >= 0; })) << "Undo did not undo";
  underlined("undone");
  ChooseFromMenu(*form, u"mitEdit", form->FindCommand(u"TrvActionRedo"));
  ASSERT_TRUE(IdleUntil([&] { return ItemWith(edit, u"The beta wrold") >= 0; })) << "Redo did not redo";
  underlined("redone");
  edit->SetModified(/*Value=*/false);
  form.reset();
}

}  // namespace live_spelling_roads_x11_test
