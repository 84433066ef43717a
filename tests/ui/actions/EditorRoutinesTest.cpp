// The shared routines that work on an editor: the page-break questions of a table row, the
// numbered-sequence names of a document, HTML pasted through a scratch viewer, the editor behind
// a control, and the window a dialog opened for a control belongs to.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/document/RVSeqItem.h"
#include "engine/foundation/RVFixedGrIn.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/RVStyle.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellEditor.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Forms.h"
#include "support/EditorOnPanel.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/RVAPlugins.h"
#include "ui/actions/RVAStartUp.h"
#include "ui/actions/RVActions.h"

namespace {

struct EditorRoutines : EditorOnPanel {
  std::u16string Text() {
    std::u16string s;
    TCustomRVData* D = Editor.GetRVData();
    for (int i = 0; i < D->ItemCount(); ++i)
      if (D->GetItemStyle(i) >= 0) s += (s.empty() ? u"" : u"/") + D->GetItemTextW(i);
    return s;
  }
};

// A table of five rows, the first two of them headings, with a page break before row 4 and a
// table nested in cell (2, 0).
struct TableRows : EditorRoutines {
  TRVTableItemInfo* Table = nullptr;
  TRVTableItemInfo* Nested = nullptr;
  void SetUp() override {
    EditorRoutines::SetUp();
    Editor.AddNL(u"before", 0, 0);
    auto T = TRVTableItemInfo::CreateEx(5, 2, Editor.GetRVData());
    Table = T.get();
    Table->SetHeadingRowCount(2);
    Table->GetRows()->GetRow(4)->FPageBreakBefore = true;
    auto N = TRVTableItemInfo::CreateEx(2, 1, Table->GetCells(2, 0));
    Nested = N.get();
    Nested->GetRows()->GetRow(1)->FPageBreakBefore = true;
    Table->GetCells(2, 0)->Clear();
    Table->GetCells(2, 0)->AddItem(u"", std::move(N));
    Editor.GetRVData()->AddItem(u"", std::move(T));
    Editor.Format();
  }
};

TEST_F(TableRows, PageBreakQuestionsOfTheEditedRow) {
  // Nothing is edited: no row to ask about.
  EXPECT_FALSE(CanInsertTableRowPageBreak(&Editor));
  EXPECT_FALSE(TableRowHasPageBreak(&Editor));
  EXPECT_FALSE(CanInsertTableRowPageBreak(nullptr));
  struct Case {
    int Row;
    bool CanInsert, HasBreak;
  } cases[] = {
      {0, false, false},  // a heading row
      {1, false, false},  // a heading row
      {2, false, false},  // the first row below the headings
      {3, true, false},   // a row below it
      {4, false, true},   // a page break is there already
  };
  for (const Case& c : cases) {
    Table->EditCell(c.Row, 1);
    ASSERT_NE(Table->GetInplaceEdit(), nullptr) << c.Row;
    EXPECT_EQ(CanInsertTableRowPageBreak(&Editor), c.CanInsert) << c.Row;
    EXPECT_EQ(TableRowHasPageBreak(&Editor), c.HasBreak) << c.Row;
  }
}

TEST_F(TableRows, InANestedTableTheInnermostRowAnswers) {
  Table->EditCell(2, 0);
  auto* Outer = dynamic_cast<TCustomViroZereEdit*>(Table->GetInplaceEdit());
  ASSERT_NE(Outer, nullptr);
  Nested->EditCell(1, 0);
  ASSERT_NE(Outer->GetInplaceEditor(), nullptr);
  // No page break goes before a row of the outer table from inside a nested one; the nested
  // row's own break is the one that counts.
  EXPECT_FALSE(CanInsertTableRowPageBreak(&Editor));
  EXPECT_TRUE(TableRowHasPageBreak(&Editor));
  Nested->EditCell(0, 0);
  EXPECT_FALSE(TableRowHasPageBreak(&Editor));
}

TEST_F(EditorRoutines, SequenceNamesAreDistinctSortedAndKeepTheirNumbering) {
  EXPECT_TRUE(GetSeqNameList(&Editor).empty());
  TCustomRVData* D = Editor.GetRVData();
  D->AddNL(u"text", 0, 0);
  EXPECT_TRUE(GetSeqNameList(&Editor).empty());
  D->AddItem(u"", new TRVSeqItemInfo(D, u"Table", rvseqUpperRoman, 0, 0, /*AReset=*/false));
  D->AddItem(u"", new TRVSeqItemInfo(D, u"figure", rvseqLowerAlpha, 0, 0, /*AReset=*/false));
  D->AddItem(u"", new TRVSeqItemInfo(D, u"Figure", rvseqDecimal, 0, 0, /*AReset=*/false));
  D->AddItem(u"", new TRVSeqItemInfo(D, u"Equation", rvseqDecimal, 0, 0, /*AReset=*/false));
  D->AddItem(u"", new TRVSeqItemInfo(D, u"TABLE", rvseqDecimal, 0, 0, /*AReset=*/false));
  EXPECT_EQ(GetSeqNameList(&Editor),
            (std::vector<TRVSeqNameInfo>{
                {u"Equation", rvseqDecimal}, {u"figure", rvseqLowerAlpha}, {u"Table", rvseqUpperRoman}}));
  struct Case {
    std::u16string Name;
    bool Valid;
  } names[] = {{u"Figure", true}, {u"", false}, {u"@Figure", false}, {u"a@", true}};
  for (const Case& c : names) EXPECT_EQ(IsValidSeqName(c.Name), c.Valid) << UnicodeToUtf8(c.Name);
}

// An HTML component whose clipboard reading the test writes.
class TScriptedHTMLComponent : public TRVHTMLComponent {
 public:
  using TRVHTMLComponent::TRVHTMLComponent;
  bool LoadFromClipboard(TCustomViroZere* Viewer, bool& UseSelection) override { return Load(Viewer, UseSelection); }
  std::function<bool(TCustomViroZere* Viewer, bool& UseSelection)> Load;
};

struct PasteHTML : EditorRoutines {
  TRVAControlPanel Panel{nullptr};
  TScriptedHTMLComponent HTML{nullptr};
  void SetUp() override {
    EditorRoutines::SetUp();
    Sheet.TextStyles()->Add();  // 0 and 1, neither bold
    Editor.AddNL(u"one", 0, 0);
    Editor.Format();
    Editor.SetSelectionBounds(0, 4, 0, 4);
    Panel.SetHTMLComponent(&HTML);
  }
  // Reads "kept", in a bold style of the viewer's own, and " dropped" in style 0.
  bool LoadBoldAndPlain(TCustomViroZere* Viewer, bool Select) {
    TRVStyle* S = Viewer->GetStyle();
    StylesSeen = S->TextStyles()->Count();
    TFontInfo* Bold = S->TextStyles()->Add();
    Bold->Style.Include(fsBold);
    Viewer->AddNL(u"kept", S->TextStyles()->Count() - 1, 0);
    Viewer->AddNL(u" dropped", 0, -1);
    Viewer->Format();
    if (Select) Viewer->SetSelectionBounds(0, 1, 0, 5);
    return true;
  }
  int StylesSeen = -1;
};

TEST_F(PasteHTML, TheViewersDocumentOrSelectionIsInsertedWithItsStylesAsOneStep) {
  struct Case {
    bool UseSelection;
    std::u16string Text;
  } cases[] = {{false, u"one/kept/ dropped"}, {true, u"one/kept"}};
  for (const Case& c : cases) {
    const int StylesBefore = Sheet.TextStyles()->Count();
    HTML.Load = [&](TCustomViroZere* Viewer, bool& UseSelection) {
      UseSelection = c.UseSelection;
      EXPECT_FALSE(Viewer->OnGetScaleViroZereInterface);
      return LoadBoldAndPlain(Viewer, c.UseSelection);
    };
    PasteHTMLThroughScratchViewer(&Editor, &Panel);
    // The viewer started with the editor's styles.
    EXPECT_EQ(StylesSeen, StylesBefore);
    EXPECT_EQ(Text(), c.Text) << c.UseSelection;
    // The bold style came along, although the editor's own data options save no styles.
    TCustomRVData* D = Editor.GetRVData();
    ASSERT_GE(D->ItemCount(), 2);
    EXPECT_TRUE(Sheet.TextStyles()->Items(D->GetItemStyle(1))->Style.Contains(fsBold)) << c.UseSelection;
    Editor.Undo();
    EXPECT_EQ(Text(), u"one") << c.UseSelection;
  }
}

TEST_F(PasteHTML, NothingHappensWithoutAComponentAndAFailureChangesNothing) {
  int calls = 0;
  HTML.Load = [&](TCustomViroZere* Viewer, bool& UseSelection) {
    ++calls;
    UseSelection = false;
    return LoadBoldAndPlain(Viewer, /*Select=*/false) && false;
  };
  PasteHTMLThroughScratchViewer(&Editor, &Panel);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(Text(), u"one");
  // Data the component cannot read, or its giving up, pastes nothing; a fault of the program
  // is not hidden.
  HTML.Load = [&](TCustomViroZere*, bool&) -> bool { throw EConvertError(u"unreadable clipboard"); };
  EXPECT_NO_THROW(PasteHTMLThroughScratchViewer(&Editor, &Panel));
  HTML.Load = [&](TCustomViroZere*, bool&) -> bool { throw EAbort(u""); };
  EXPECT_NO_THROW(PasteHTMLThroughScratchViewer(&Editor, &Panel));
  EXPECT_EQ(Text(), u"one");
  HTML.Load = [&](TCustomViroZere*, bool&) -> bool { throw std::logic_error("index out of range"); };
  EXPECT_THROW(PasteHTMLThroughScratchViewer(&Editor, &Panel), std::logic_error);
  EXPECT_EQ(Text(), u"one");
  Panel.SetHTMLComponent(nullptr);
  HTML.Load = [&](TCustomViroZere*, bool&) {
    ++calls;
    return false;
  };
  PasteHTMLThroughScratchViewer(&Editor, &Panel);
  EXPECT_EQ(calls, 1);
}

TEST_F(EditorRoutines, TheEditorBehindAControlAndTheWindowOfItsDialogs) {
  TComponent Plain{nullptr};
  EXPECT_EQ(GetViroZereEditOf(&Editor), &Editor);
  EXPECT_EQ(GetViroZereEditOf(&Plain), nullptr);
  EXPECT_EQ(GetViroZereEditOf(&Host), nullptr);
  EXPECT_EQ(GetViroZereEditOf(nullptr), nullptr);

  TForm Form{nullptr};
  Form.SetBounds(0, 0, 300, 200);
  TPanel Inner{nullptr};
  Inner.SetParent(&Form);
  TPanel Deeper{nullptr};
  Deeper.SetParent(&Inner);
  ASSERT_NE(Form.GetHandle(), nullptr);
  EXPECT_EQ(TrvAction::GetDialogParentHandle(&Deeper), Form.GetHandle());
  EXPECT_EQ(TrvAction::GetDialogParentHandle(&Form), Form.GetHandle());
  // Outside a form, and for what is no control, the active form's window.
  EXPECT_EQ(TrvAction::GetDialogParentHandle(&Editor), GetActiveFormHandle());
  EXPECT_EQ(TrvAction::GetDialogParentHandle(&Plain), GetActiveFormHandle());
  EXPECT_EQ(TrvAction::GetDialogParentHandle(nullptr), GetActiveFormHandle());
  // While the form is the active window (shown modally), that is its window.
  HWND Seen = nullptr, Shown = nullptr;
  Form.OnActivate = [&](TObject*) {
    Seen = TrvAction::GetDialogParentHandle(&Plain);
    Shown = Form.GetHandle();
    Form.SetModalResult(mrOk);
  };
  EXPECT_EQ(Form.ShowModal(), mrOk);
  EXPECT_NE(Shown, nullptr);
  EXPECT_EQ(Seen, Shown);
}

}  // namespace
