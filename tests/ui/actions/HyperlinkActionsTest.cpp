// Hyperlinks: addresses detected while typing (punctuation around them left out), typing on after
// a link, inserting, editing and removing links, and following them: only web, mail and ftp
// addresses reach the desktop, a local file is asked about and never run, bookmarks are found
// also in table cells (and a followed one is brought to the middle of the pages shown by a
// page-layout editor), anything else is refused with the message.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellEditor.h"
#include "platform/ui/DesktopOpen.h"
#include "platform/ui/Forms.h"
#include "support/EditorTestFixture.h"
#include "support/PagedControl.h"
#include "ui/actions/RVAHyperlinkActions.h"
#include "ui/actions/dialogs/RVHypDlg.h"

namespace {

struct Hyperlinks : EditorCommandFixture {
  TrvActionInsertHyperlink* Link = nullptr;
  std::vector<std::u16string> Boxes;
  std::vector<std::string> Opened;
  int Answer = IDYES;
  std::function<int(const UnicodeString&, const UnicodeString&, int)> SavedBox;

  void SetUp() override {
    EditorCommandFixture::SetUp();
    Link = Add<TrvActionInsertHyperlink>();
    SavedBox = RVAMessageBoxProc;
    RVAMessageBoxProc = [this](const UnicodeString& Text, const UnicodeString&, int Flags) {
      Boxes.push_back(Text);
      return (Flags & MB_YESNO) == MB_YESNO ? Answer : IDOK;
    };
    DesktopOpenHook = [this](const std::string& Url) {
      Opened.push_back(Url);
      return true;
    };
  }
  void TearDown() override {
    RVAMessageBoxProc = SavedBox;
    DesktopOpenHook = nullptr;
    EditorCommandFixture::TearDown();
  }
  // The items of the document: text, "=target" for a link.
  std::vector<std::u16string> Items() {
    std::vector<std::u16string> r;
    TCustomRVData* D = Editor.GetRVData();
    for (int i = 0; i < D->ItemCount(); ++i) {
      const int s = D->GetItemStyle(i);
      if (s < 0) continue;
      std::u16string t = D->GetItemTextW(i);
      if (Sheet.TextStyles()->Items(s)->Jump) t += u"=" + D->GetItemTag(i);
      r.push_back(t);
    }
    return r;
  }
  void CaretAtEnd() {
    const int Last = Editor.GetItemCount() - 1;
    Editor.SetSelectionBounds(Last, Editor.GetOffsAfterItem(Last), Last, Editor.GetOffsAfterItem(Last));
  }
};

TEST_F(Hyperlinks, AddressesTypedBeforeASpaceBecomeLinksWithoutTheirPunctuation) {
  struct Case {
    std::u16string Typed;
    std::vector<std::u16string> After;
  } Cases[] = {
      {u"(www.example.org)", {u"(", u"www.example.org=www.example.org", u") "}},
      {u"see www.example.org.", {u"see ", u"www.example.org=www.example.org", u". "}},
      {u"write me@example.com", {u"write ", u"me@example.com=mailto:me@example.com", u" "}},
      {u"mailto:me@example.com", {u"mailto:me@example.com=mailto:me@example.com", u" "}},
      {u"\u00ABhttp://a.b/c\u00BB", {u"\u00AB", u"http://a.b/c=http://a.b/c", u"\u00BB "}},
      {u"http://a.b/(x)", {u"http://a.b/(x)=http://a.b/(x)", u" "}},
      {u"http://", {u"http:// "}},
      {u"plain", {u"plain "}},
  };
  for (const Case& c : Cases) {
    SetText(c.Typed);
    CaretAtEnd();
    // What the main window does on Space: detect, end the link, then the key types the blank.
    Link->DetectURL(&Editor);
    Link->TerminateHyperlink(&Editor);
    Editor.InsertTextW(u" ");
    EXPECT_EQ(Items(), c.After) << std::string(c.Typed.begin(), c.Typed.end());
  }
}

TEST_F(Hyperlinks, FollowingOpensOnlyAddressesAndAsksBeforeAFileWhichIsNeverRun) {
  const auto Dir = std::filesystem::temp_directory_path() / ("links_" + std::to_string(getpid()));
  std::filesystem::create_directories(Dir);
  const auto Text = Dir / "readme.txt";
  const auto Script = Dir / "run.sh";
  std::ofstream(Text) << "hello\n";
  std::ofstream(Script) << "#!/bin/sh\ntouch " << (Dir / "ran").string() << "\n";
  std::filesystem::permissions(Script, std::filesystem::perms::owner_all);
  const auto Plain = Dir / "script.txt";  // a script by its content, whatever its name says
  std::ofstream(Plain) << "#!/bin/sh\necho\n";
  const UnicodeString TextPath = Utf8ToUnicode(Text.string()), ScriptPath = Utf8ToUnicode(Script.string());
  struct Case {
    UnicodeString Target;
    int Answer;
    std::vector<std::string> Opened;
    size_t Boxes;  // questions and errors shown
  } Cases[] = {
      {u"http://example.org/a", IDYES, {"http://example.org/a"}, 0},
      {u"https://example.org", IDYES, {"https://example.org"}, 0},
      {u"mailto:me@example.org", IDYES, {"mailto:me@example.org"}, 0},
      {u"ftp://files.example.org/x", IDYES, {"ftp://files.example.org/x"}, 0},
      {u"www.example.org", IDYES, {"http://www.example.org"}, 0},
      {u"javascript:alert(1)", IDYES, {}, 1},
      {u"smb://server/share", IDYES, {}, 1},
      {u"news:comp.text", IDYES, {}, 1},
      {u"relative/file.txt", IDYES, {}, 1},
      {TextPath, IDYES, {"file://" + Text.string()}, 1},
      {u"file://" + TextPath, IDYES, {"file://" + Text.string()}, 1},
      {TextPath, IDNO, {}, 1},
      {ScriptPath, IDYES, {}, 2},
      {u"file://" + ScriptPath, IDYES, {}, 2},
      {Utf8ToUnicode(Plain.string()), IDYES, {}, 2},
      {Utf8ToUnicode((Dir / "missing.txt").string()), IDYES, {}, 2},
      {u"", IDYES, {}, 0},
  };
  for (const Case& c : Cases) {
    Opened.clear();
    Boxes.clear();
    Answer = c.Answer;
    Link->GoToLink(&Editor, c.Target);
    const std::string Name = UnicodeToUtf8(c.Target);
    EXPECT_EQ(Opened, c.Opened) << Name;
    EXPECT_EQ(Boxes.size(), c.Boxes) << Name;
  }
  EXPECT_FALSE(std::filesystem::exists(Dir / "ran"));
  EXPECT_TRUE(IsRunnableFile(ScriptPath));
  EXPECT_FALSE(IsRunnableFile(TextPath));
  std::filesystem::remove_all(Dir);
}

TEST_F(Hyperlinks, BookmarksAreFoundInCellsAndAMissingOneIsReportedWithItsHash) {
  Editor.AddNL(u"top", 0, 0);
  auto T = TRVTableItemInfo::CreateEx(2, 2, Editor.GetRVData());
  TRVTableItemInfo* Table = T.get();
  TCustomRVData* Cell = Table->GetCells(1, 1)->GetRVData();
  Cell->Clear();
  Cell->AddCheckpoint(u"Deep", /*RaiseEvent=*/false);
  Cell->AddNL(u"in cell", 0, 0);
  Editor.GetRVData()->AddItem(u"", std::move(T));
  Editor.Format();
  Link->GoToLink(&Editor, u"#deep");
  EXPECT_TRUE(Boxes.empty());
  EXPECT_NE(Table->GetInplaceEdit(), nullptr);
  Link->GoToLink(&Editor, u"#nowhere");
  ASSERT_EQ(Boxes.size(), 1u);
  EXPECT_NE(Boxes[0].find(u"#nowhere"), std::u16string::npos);
  // The dialog lists the same bookmark as a ready target.
  TfrmRVHyp D(nullptr, nullptr);
  D.Init(&Editor);
  ASSERT_EQ(D.cmbTarget->Count(), 1);
  EXPECT_EQ(D.cmbTarget->ItemText(0), u"#Deep");
}

// In a page-layout editor the pages are what the window shows: the bookmark comes to the middle of
// the view, not to the middle of the hidden inner editor, with the caret there; a bookmark in a
// table cell too, with the cell open for editing.
TEST_F(Hyperlinks, AFollowedBookmarkComesToTheMiddleOfThePagesShown) {
  for (const bool inCell : {false, true}) {
    SCOPED_TRACE(inCell ? "in a table cell" : "in the text");
    TForm Form(nullptr);
    Form.SetBounds(0, 0, 900, 700);
    auto* SRV = new TSViroZereEdit(&Form);
    SRV->SetParent(&Form);
    SRV->SetBounds(0, 0, Form.GetClientWidth(), Form.GetClientHeight());
    TCustomViroZereEdit* E = SRV->GetViroZereEdit();
    TRVTableItemInfo* Table = nullptr;
    for (int i = 0; i < 200; ++i) {
      if (i == 150 && inCell) {
        auto T = TRVTableItemInfo::CreateEx(2, 2, E->GetRVData());
        Table = T.get();
        TCustomRVData* Cell = Table->GetCells(1, 1)->GetRVData();
        Cell->Clear();
        Cell->AddCheckpoint(u"Far", /*RaiseEvent=*/false);
        Cell->AddNL(u"A line of the document, number 150", 0, 0);
        E->GetRVData()->AddItem(u"", std::move(T));
        continue;
      }
      if (i == 150) E->GetRVData()->AddCheckpoint(u"Far", /*RaiseEvent=*/false);
      E->AddNL(u"A line of the document, number " + IntToStr(i), 0, 0);
    }
    Form.HandleNeeded();
    ASSERT_GT(LayOutControlPages(*SRV), 3);
    Form.SetVisible(true);
    ShowWindow(Form.GetHandle(), SW_SHOW);
    ProcessMessages(20);
    const TRect client = SRV->GetSRVClientRect();
    Link->GoToLink(E, u"#far");
    ProcessMessages(20);
    EXPECT_TRUE(Boxes.empty());
    // The editor the caret is in: the cell's when the bookmark is in one.
    TCustomViroZereEdit* At = E;
    if (Table) {
      At = dynamic_cast<TCustomViroZereEdit*>(Table->GetInplaceEdit());
      ASSERT_NE(At, nullptr) << "the cell is not open for editing";
    }
    const int item = At->GetCurItemNo();
    EXPECT_EQ(At->GetRVData()->GetItemTextW(item), u"A line of the document, number 150");
    auto* D = static_cast<TCustomRVFormattedData*>(At->GetRVData());
    const TRVDrawLineInfo* di = D->DrawItems->Get(D->Item2FirstDrawItem(item));
    int page = 0;
    const TPoint at =
        SRV->ConvertRVToSRVOnPage(At->DocumentToClient(TPoint(di->Left, di->Top)), At, /*PageGiven=*/false, page);
    EXPECT_GT(at.Y, client.Top + client.Height() / 3) << "page " << page;
    EXPECT_LT(at.Y, client.Bottom - client.Height() / 3) << "page " << page;
  }
}

TEST_F(Hyperlinks, InsertEditAndRemoveThroughTheCommand) {
  UnicodeString FormTarget, FormText;
  bool NewLink = false;
  Link->OnHyperlinkForm = [&](TObject*, bool InsertNew, UnicodeString& Text, UnicodeString& Target, bool& Proceed) {
    NewLink = InsertNew;
    Text = FormText.empty() ? Text : FormText;
    Target = FormTarget;
    Proceed = true;
  };
  SetText(u"start ");
  CaretAtEnd();
  FormText = u"site";
  FormTarget = u"http://a.b/x y\r\n";
  Run(Link);
  EXPECT_TRUE(NewLink);
  EXPECT_EQ(Items(), (std::vector<std::u16string>{u"start ", u"site=http://a.b/x y"}));
  // Line breaks go; a filler without blanks replaces them; a target with neither stays as it is.
  const struct {
    const char16_t *Filler, *Target, *Encoded;
  } encodings[] = {{u"%20", u"a b\rc", u"a%20bc"},
                   {u"", u"a b", u"ab"},
                   {u"%20", u"a\r\nb", u"ab"},
                   {u"%20", u"http://a.b/c", u"http://a.b/c"},
                   {u" ", u"a b\n", u"a b"},
                   {u" ", u"a b", u"a b"},
                   {u"%20", u"", u""}};
  for (const auto& e : encodings) {
    Link->SpaceFiller = e.Filler;
    EXPECT_EQ(Link->EncodeTarget(e.Target), e.Encoded) << "case " << &e - encodings;
  }
  Link->SpaceFiller = u" ";
  // The caret inside the link: the command edits it (the link is selected whole).
  Editor.SetSelectionBounds(1, 2, 1, 2);
  FormText.clear();
  FormTarget = u"http://c.d";
  Run(Link);
  EXPECT_FALSE(NewLink);
  EXPECT_EQ(Items(), (std::vector<std::u16string>{u"start ", u"site=http://c.d"}));
  // A link whose text is its target follows it with its text.
  SetText(u"x ");
  CaretAtEnd();
  FormText = u"http://e.f";
  FormTarget = u"http://e.f";
  Run(Link);
  Editor.SetSelectionBounds(1, 2, 1, 2);
  FormText.clear();
  FormTarget = u"http://g.h";
  Run(Link);
  EXPECT_EQ(Items(), (std::vector<std::u16string>{u"x ", u"http://g.h=http://g.h"}));
  // An empty target removes the link, as the remove command does; both are single undo steps.
  auto* Remove = Add<TrvActionRemoveHyperlinks>();
  Editor.SetSelectionBounds(1, 2, 1, 2);
  EXPECT_TRUE(Enabled(Remove));
  Run(Remove);
  EXPECT_EQ(Items(), (std::vector<std::u16string>{u"x ", u"http://g.h"}));
  Editor.Undo();
  EXPECT_EQ(Items(), (std::vector<std::u16string>{u"x ", u"http://g.h=http://g.h"}));
}

TEST_F(Hyperlinks, TypingOnAfterALinkLeavesIt) {
  SetText(u"go www.example.org");
  CaretAtEnd();
  Link->DetectURL(&Editor);
  CaretAtEnd();
  Editor.SetCurTextStyleNo(Editor.GetItemStyle(Editor.GetItemCount() - 1));
  ASSERT_TRUE(Sheet.TextStyles()->Items(Editor.GetCurTextStyleNo())->Jump);
  Link->TerminateHyperlink(&Editor);
  EXPECT_FALSE(Sheet.TextStyles()->Items(Editor.GetCurTextStyleNo())->Jump);
  // The plain style remembered by the link is the one it was made from: no new style each time.
  const int Count = Sheet.TextStyles()->Count();
  EXPECT_EQ(Link->GetHyperlinkStyleNo(&Editor, 0), Link->GetHyperlinkStyleNo(&Editor, 0));
  EXPECT_EQ(Sheet.TextStyles()->Count(), Count);
}

TEST_F(Hyperlinks, DialogConfirmsOnlyWhatMakesALink) {
  TfrmRVHyp D(nullptr, nullptr);
  D.txtText->SetText(u"text");
  D.cmbTarget->SetCaption(u"   ");
  D.UpdateOk();
  EXPECT_FALSE(D.btnOk->GetEnabled());
  EXPECT_EQ(D.btnOk->GetCaption(), u"Insert");
  D.cmbTarget->SetCaption(u"http://a.b");
  D.UpdateOk();
  EXPECT_TRUE(D.btnOk->GetEnabled());
  // For a selection: "OK", and "Remove" with a blank target when the selection is a link; a
  // selection that is none waits for a target with "OK" disabled.
  D.txtText->SetEnabled(false);
  for (const bool link : {false, true}) {
    D.SelectionIsLink = link;
    D.cmbTarget->SetCaption(u"http://a.b");
    D.UpdateOk();
    EXPECT_TRUE(D.btnOk->GetEnabled()) << link;
    EXPECT_EQ(D.btnOk->GetCaption(), u"OK") << link;
    D.cmbTarget->SetCaption(u"");
    D.UpdateOk();
    EXPECT_EQ(D.btnOk->GetEnabled(), link);
    EXPECT_EQ(D.btnOk->GetCaption(), link ? u"Remove" : u"OK");
  }
  // "active" underlining in the attributes dialog: underlined only under the mouse.
  TDlgForm::ShowModalHook = [](TDlgForm& F) {
    auto& P = dynamic_cast<TfrmRVHypProp&>(F);
    P.cmbUnderline->SetItemIndex(2);
    P.btnOk->Click();
  };
  ASSERT_TRUE(D.CustomizeLinks());
  EXPECT_FALSE(D.Underline);
  EXPECT_TRUE(D.Effects.Contains(rvheUnderline));
}

}  // namespace
