// The bullets and numbering gallery: "None" outside any list, a document list shown in the slot
// its name gives and continued, a customized entry kept for the next opening with Reset enabled,
// the start choices, and the fourteen previews drawn once for the dialog's life.
#include <gtest/gtest.h>

#include <memory>

#include "engine/editor/RVEdit.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/foundation/RVFixedGrIn.h"
#include "engine/styles/RVStyle.h"
#include "platform/graphics/Pictures.h"
#include "platform/ui/ExtCtrls.h"
#include "support/EditorOnPanel.h"
#include "ui/actions/RVAStartUp.h"
#include "ui/actions/dialogs/RVListGallery.h"
#include "ui/actions/dialogs/RVParaListDlg.h"

namespace {

// Runs the bullets and numbering gallery over a document of four plain paragraphs. Some tests
// execute the list command and act as the user inside TDlgForm::ShowModalHook, which receives each
// form that is about to be shown; the others build the gallery themselves, call InitStyles and
// query it. The command object keeps customized entries between two openings, so a test that needs
// them uses one command for both runs. Results are read from the list markers in the document.
struct ListGallery : EditorOnPanel {
  // Owns the commands that the tests create as locals. As a fixture member it outlives them, so
  // they leave their owner before it goes.
  TComponent Owner{nullptr};
  TRVEditRVData* Data = nullptr;

  void SetUp() override {
    EditorOnPanel::SetUp();
    Data = Editor.GetEditRVData();
    for (const char16_t* p : {u"one", u"two", u"three", u"four"}) Editor.AddNL(p, 0, 0);
    Editor.HandleNeeded();
    Editor.Format();
    Data->SetSelectionBounds(0, 0, 0, 0);
  }
  // The hooks capture locals of their test by reference, so one left installed would refer to dead
  // variables in the next test.
  void TearDown() override { TDlgForm::ShowModalHook = nullptr; }
  // Turns a paragraph number into an item index by counting paragraph starts, because a paragraph
  // can hold more than one item. Gives -1 when there are fewer paragraphs.
  int Para(int P) {
    int n = -1;
    for (int i = 0; i < Data->ItemCount(); ++i)
      if (Data->IsParaStart(i) && ++n == P) return i;
    return -1;
  }
  void Caret(int P) { Data->SetSelectionBounds(Para(P), 0, Para(P), 0); }
  // A negative result from GetListMarkerInfo means that the paragraph has no marker, which is
  // reported as -1.
  int ListOf(int P) {
    int listNo = -1, level = 0, start = 0;
    bool useStart = false;
    return Data->GetListMarkerInfo(Para(P), listNo, level, start, useStart) >= 0 ? listNo : -1;
  }
};

TEST_F(ListGallery, NoneOutsideListsThenANumberedEntryContinuedBelow) {
  TrvActionParaList action(&Owner);
  int page = -1, entry = -1;
  TDlgForm::ShowModalHook = [&](TDlgForm& f) {
    // The cast to a reference throws if the command opens any other dialog, so a wrong form cannot
    // pass unnoticed.
    auto& g = dynamic_cast<TfrmRVListGallery&>(f);
    // Page and entry are noted before the hook changes them, as they show what the gallery itself
    // selected.
    page = g.ActivePage();
    entry = g.Group(page)->GetItemIndex();
    g.pc->SetActivePage(g.ts2);
    g.rg2->SetItemIndex(2);
    g.btnOk->Click();
  };
  action.ExecuteTarget(&Editor);
  EXPECT_EQ(page, 0);
  EXPECT_EQ(entry, 0);
  const int list = ListOf(0);
  ASSERT_GE(list, 0);
  // The next paragraph: the gallery shows the list above in its slot, "continue numbering".
  Caret(1);
  UnicodeString choice;
  TDlgForm::ShowModalHook = [&](TDlgForm& f) {
    auto& g = dynamic_cast<TfrmRVListGallery&>(f);
    page = g.ActivePage();
    entry = g.Group(page)->GetItemIndex();
    g.pc->SetActivePage(g.ts2);
    g.rg2->SetItemIndex(2);
    choice = g.cmbNumbering->ItemText(g.cmbNumbering->GetItemIndex());
    // A continued list takes its number from the list above, so the start number cannot be edited.
    EXPECT_FALSE(g.seStartFrom->GetEnabled());
    g.btnOk->Click();
  };
  action.ExecuteTarget(&Editor);
  EXPECT_EQ(choice, u"continue numbering");
  // The same list number shows that the paragraph joined the existing list and did not get a
  // second, equal one.
  EXPECT_EQ(ListOf(1), list);
}

TEST_F(ListGallery, CustomizedEntryStaysForTheNextOpeningWithResetEnabled) {
  TrvActionParaList action(&Owner);
  TDlgForm::ShowModalHook = [&](TDlgForm& f) {
    // One hook serves two forms. The click on btnEdit2 below opens the list editor, which enters
    // this hook again before the click returns.
    if (auto* list = dynamic_cast<TfrmRVParaList*>(&f)) {
      list->txtNumbers->SetText(u"Step <L1>:");
      list->btnOk->Click();
      return;
    }
    auto& g = dynamic_cast<TfrmRVListGallery&>(f);
    g.pc->SetActivePage(g.ts2);
    g.rg2->SetItemIndex(4);
    EXPECT_FALSE(g.btnReset->GetEnabled());
    g.btnEdit2->Click();  // customizes, and the gallery closes with OK
  };
  action.ExecuteTarget(&Editor);
  // The editor's <L1> is the readable form of the first level's number; the style stores it as
  // %0:s.
  EXPECT_EQ(Sheet.ListStyles()->Items(ListOf(0))->Levels()->Items(0)->FormatString, u"Step %0:s:");
  Caret(3);
  bool resetEnabled = false;
  UnicodeString format;
  TDlgForm::ShowModalHook = [&](TDlgForm& f) {
    auto& g = dynamic_cast<TfrmRVListGallery&>(f);
    g.pc->SetActivePage(g.ts2);
    g.rg2->SetItemIndex(4);
    resetEnabled = g.btnReset->GetEnabled();
    // Entry 0 is "None", so entry 4 of the group is list style 3. The format is copied here
    // because Reset replaces it right after.
    format = g.Shown[1]->ListStyles()->Items(3)->Levels()->Items(0)->FormatString;
    g.btnReset->Click();
    EXPECT_FALSE(g.btnReset->GetEnabled());
    g.btnCancel->Click();
  };
  action.ExecuteTarget(&Editor);
  EXPECT_TRUE(resetEnabled);
  EXPECT_EQ(format, u"Step %0:s:");
  // Reset went into the command's entries too.
  EXPECT_EQ(action.ModifiedTemplates[1]->ListStyles()->Items(3)->Levels()->Items(0)->FormatString, u"%0:s)");
}

TEST_F(ListGallery, FourteenPreviewsAreDrawnOnceAtTheScreensPixels) {
  TrvActionParaList action(&Owner);
  TfrmRVListGallery g(nullptr, &action);
  g.InitStyles(&Editor);
  // Entries start at 1 because "None" has no preview; two pages of seven make the fourteen.
  for (int page = 0; page < 2; ++page)
    for (int entry = 1; entry <= 7; ++entry) {
      TBitmap* b = g.Preview(page, entry);
      ASSERT_NE(b, nullptr);
      // The same pointer on the second call shows that the preview is kept and not drawn again.
      EXPECT_EQ(b, g.Preview(page, entry));
      EXPECT_GE(b->GetWidth(), 67);
      const TPixelImage px = b->ToPixels();
      bool inked = false;
      // The mask drops the top byte, so only color is compared with white; the scan stops at the
      // first pixel that differs.
      for (std::size_t i = 0; i < px.Pixels.size() && !inked; ++i) inked = (px.Pixels[i] & 0xFFFFFF) != 0xFFFFFF;
      EXPECT_TRUE(inked) << page << " " << entry;
    }
}

// Every tile shows several lines of its list (a one-level entry its first level on each), as
// many as the tile holds: at least three.
TEST_F(ListGallery, EveryTileShowsSeveralLines) {
  TrvActionParaList action(&Owner);
  TfrmRVListGallery g(nullptr, &action);
  g.InitStyles(&Editor);
  for (int page = 0; page < 2; ++page)
    for (int entry = 1; entry <= 7; ++entry) {
      const TPixelImage px = g.Preview(page, entry)->ToPixels();
      // The runs of rows with ink: one per line.
      int lines = 0;
      bool inked = false;
      for (int y = 0; y < px.Height; ++y) {
        bool row = false;
        for (int x = 0; x < px.Width && !row; ++x) row = (px.At(x, y) & 0xFFFFFF) != 0xFFFFFF;
        // Counts only the step from a blank row to an inked one: rows blank, ink, ink, blank, ink
        // give 2 lines.
        lines += row && !inked;
        inked = row;
      }
      EXPECT_GE(lines, 3) << "page " << page << " entry " << entry;
    }
}

TEST_F(ListGallery, CreatingANewListStartingFromFiveRestarts) {
  TrvActionParaList action(&Owner);
  TfrmRVListGallery g(nullptr, &action);
  g.InitStyles(&Editor);
  g.pc->SetActivePage(g.ts2);
  g.rg2->SetItemIndex(1);
  g.seStartFrom->SetValue(5);
  TRVListInfo* style = nullptr;
  int listNo = 0, start = 0;
  bool useStart = false;
  g.GetListStyle(style, listNo, start, useStart);
  ASSERT_NE(style, nullptr);
  // -1 stands for a list that is not in the document yet, so the style returned has to be added.
  EXPECT_EQ(listNo, -1);
  EXPECT_EQ(start, 5);
  EXPECT_TRUE(useStart);
  g.seStartFrom->SetValue(1);
  // A start from 1 is what a new list does anyway, so the restart flag goes off again.
  g.GetListStyle(style, listNo, start, useStart);
  EXPECT_FALSE(useStart);
}

}  // namespace
