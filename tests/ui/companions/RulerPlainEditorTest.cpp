// The editor-bound ruler on a plain editor (not a page-layout one): margin drags written into the
// editor (one undo step when the editor keeps its layout in the document), the text width the
// margins leave, the scale following the editor's scrolling, and the drag's guide line over the
// editor's own view.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "platform/graphics/Pictures.h"
#include "support/EditorOnPanel.h"
#include "support/TableActionsTestUtil.h"
#include "ui/companions/RVRuler.h"

namespace {

struct PlainRuler : EditorOnPanel {
  std::unique_ptr<TRVRuler> Ruler;
  TBitmap Bmp;
  void SetUp() override {
    EditorOnPanel::SetUp();
    Editor.SetBounds(0, 25, 600, 400);
    Editor.SetLeftMargin(20);
    Editor.SetRightMargin(30);
    for (int i = 0; i < 60; ++i) Editor.AddNL(u"A line of the document to fill the view.", 0, 0);
    Host.HandleNeeded();
    Editor.HandleNeeded();
    Editor.Format();
    Ruler = std::make_unique<TRVRuler>(nullptr);
    Ruler->SetParent(&Host);
    Ruler->SetBounds(0, 0, 600, 25);
    Ruler->SetPixelsPerInch(96);
    Ruler->SetScreenRes(96);
    Ruler->SetViroZereEdit(&Editor);
    Ruler->UpdateRulerMargins();
    Ruler->AdjustPosition();
    Paint();
  }
  void TearDown() override { Ruler.reset(); }
  void Paint() {
    Bmp.SetSize(Ruler->GetWidth(), Ruler->GetHeight());
    Ruler->PaintOn(*Bmp.GetCanvas());
  }
  void Drag(int X0, int Y0, int X1, int Y1) {
    Ruler->MouseDown(mbLeft, {}, X0, Y0);
    Paint();
    Ruler->MouseMove({}, X1, Y1);
    Paint();
    Ruler->MouseUp(mbLeft, {}, X1, Y1);
    Paint();
  }
};

TEST_F(PlainRuler, TheRulerShowsTheEditorsMargins) {
  const Extended px = Ruler->GetMultiPixels();
  EXPECT_NEAR(static_cast<double>(Ruler->GetLeftMargin() * px), 20, 1e-9);
  EXPECT_NEAR(static_cast<double>(Ruler->GetRightMargin() * px), 30, 1e-9);
  EXPECT_NEAR(static_cast<double>(Ruler->GetPageWidth() * px), Editor.GetEditRVData()->TextWidth + 50, 1e-9);
}

// A left-margin grip dragged 19 pixels right: the editor's margin and text width follow; with the
// layout saved in the document the change is one undo step, else a plain setting.
TEST_F(PlainRuler, AMarginDragWritesTheEditorsMarginAndTextWidth) {
  for (const bool saveLayout : {false, true}) {
    SCOPED_TRACE(saveLayout ? "layout saved" : "layout not saved");
    TRVFOptions o = Editor.GetRVFOptions();
    if (saveLayout)
      o.Include(rvfoSaveLayout);
    else
      o.Exclude(rvfoSaveLayout);
    Editor.SetRVFOptions(o);
    Editor.ClearUndo();
    Editor.SetLeftMargin(20);
    Editor.Format();
    Ruler->UpdateRulerMargins();
    Paint();
    const int pageWidth = RulerRound(Ruler->UnitsToPixs(Ruler->GetPageWidth()));
    const int grip = Ruler->MarginGrip(mtLeft);
    Drag(grip, 10, grip + 19, 10);
    EXPECT_EQ(Editor.GetLeftMargin(), 39);
    EXPECT_EQ(Editor.GetRightMargin(), 30);
    EXPECT_EQ(Editor.GetMinTextWidth(), pageWidth - 39 - 30);
    EXPECT_EQ(Editor.GetMaxTextWidth(), pageWidth - 39 - 30);
    EXPECT_EQ(Editor.GetEditRVData()->TextWidth, pageWidth - 39 - 30);
    if (saveLayout) {
      EXPECT_EQ(Editor.UndoAction(), rvutLayout);
      Editor.Undo();
      EXPECT_EQ(Editor.GetLeftMargin(), 20);
      EXPECT_EQ(Editor.UndoAction(), rvutNone);
    } else {
      EXPECT_EQ(Editor.UndoAction(), rvutNone);
    }
  }
}

TEST_F(PlainRuler, AReadOnlyEditorThatSavesItsLayoutKeepsItsMargins) {
  TRVFOptions o = Editor.GetRVFOptions();
  o.Include(rvfoSaveLayout);
  Editor.SetRVFOptions(o);
  Editor.SetReadOnly(true);
  const int grip = Ruler->MarginGrip(mtLeft);
  Drag(grip, 10, grip + 19, 10);
  EXPECT_EQ(Editor.GetLeftMargin(), 20);
  // The ruler reads the editor again.
  EXPECT_NEAR(static_cast<double>(Ruler->GetLeftMargin() * Ruler->GetMultiPixels()), 20, 1e-9);
}

// A change of the ruler's units is no change of the page: the editor's text width stays.
TEST_F(PlainRuler, SwitchingUnitsLeavesTheEditorsTextWidth) {
  const int width = Editor.GetEditRVData()->TextWidth;
  Editor.SetMinTextWidth(width);
  Editor.SetMaxTextWidth(width);
  for (TRulerUnits u : {ruInches, ruMillimeters, ruPoints, ruCentimeters}) {
    Ruler->SetUnitsProgram(u);
    EXPECT_EQ(Editor.GetMinTextWidth(), width);
    EXPECT_EQ(Editor.GetMaxTextWidth(), width);
  }
  // A new page width from the program is written.
  Ruler->SetPageWidth(Ruler->GetPageWidth() + Ruler->PixsToUnits(40));
  EXPECT_EQ(Editor.GetMinTextWidth(), width + 40);
}

TEST_F(PlainRuler, TheScaleFollowsTheEditorsHorizontalScrolling) {
  Editor.SetMinTextWidth(2000);
  Editor.SetMaxTextWidth(2000);
  Editor.Format();
  Ruler->AdjustPosition();
  const int inset = Ruler->GetInset();
  Editor.SetHScrollPos(100);
  ASSERT_EQ(Editor.GetHScrollPos(), 100);
  EXPECT_EQ(Ruler->GetInset(), inset - 100);
  EXPECT_EQ(Ruler->RulerInset(), inset - 100);
  // Without the option the ruler stays where it is.
  Ruler->SetRVRulerOptions({rvroAutoAdjustMargins, rvroAutoAdjustPageSize});
  Editor.SetHScrollPos(0);
  EXPECT_EQ(Ruler->GetInset(), inset - 100);
}

TEST_F(PlainRuler, AVerticalRulerScrollsWithTheDocumentAndKeepsTheTextInView) {
  Ruler->SetRulerType(rtVertical);
  Ruler->SetViroZereEdit(nullptr);
  Ruler->SetBounds(0, 25, 25, 400);
  Ruler->SetViroZereEdit(&Editor);
  Editor.SetTopMargin(100);
  Editor.Format();
  Ruler->UpdateRulerMargins();
  Ruler->AdjustPosition();
  const int inset = Ruler->GetInset();
  const int step = Editor.GetVSmallStep();
  Editor.SetVScrollPos(std::max(1, 40 / step));
  const int c = Editor.GetVScrollPos() * step;
  ASSERT_GE(c, 20);
  ASSERT_LT(c, 90);
  EXPECT_EQ(Ruler->GetInset(), inset - c);
  // The top margin grows by 19 pixels: the view moves up by as much.
  Paint();
  const int grip = Ruler->MarginGrip(mtTop);
  ASSERT_EQ(grip, inset - c + 100);
  Drag(10, grip, 10, grip + 19);
  EXPECT_EQ(Editor.GetTopMargin(), 119);
  EXPECT_EQ(Editor.GetVScrollPos() * step, (c - 19) / step * step);
}

TEST_F(PlainRuler, TheGuideLineStandsOverTheEditorWhileADragRuns) {
  Editor.SetMinTextWidth(2000);
  Editor.SetMaxTextWidth(2000);
  Editor.Format();
  Editor.SetHScrollPos(10);
  ASSERT_EQ(Editor.GetHScrollPos(), 10);
  Ruler->UpdateRulerMargins();
  Paint();
  const int first = Ruler->Indent(itFirst).Left + Ruler->S(4);
  EXPECT_FALSE(Editor.HasGuideLine());
  Ruler->MouseDown(mbLeft, {}, first, 2);
  ASSERT_TRUE(Editor.HasGuideLine());
  EXPECT_TRUE(Editor.GuideLineVertical());
  // The ruler's coordinate in the document, shown where the document is scrolled to.
  EXPECT_EQ(Editor.GuideLinePos(), first - Ruler->RulerInset() - Editor.GetHScrollPos());
  // Drawn over the view: the column under the line differs from the one beside it.
  TBitmap shot;
  shot.SetSize(Editor.GetWidth(), Editor.GetHeight());
  Editor.PaintTo(shot.GetCanvas(), 0, 0);
  const int x = Editor.GuideLinePos(), y = Editor.GetHeight() - 20;
  TBitmap clean;
  clean.SetSize(Editor.GetWidth(), Editor.GetHeight());
  Paint();
  const int pos = Editor.GuideLinePos();
  Ruler->MouseMove({}, first + 40, 2);
  EXPECT_EQ(Editor.GuideLinePos(), pos + 40);
  Ruler->MouseUp(mbLeft, {}, first + 40, 2);
  EXPECT_FALSE(Editor.HasGuideLine());
  Editor.PaintTo(clean.GetCanvas(), 0, 0);
  int differing = 0;
  for (int yy = 0; yy < y; ++yy) differing += shot.GetPixel(x, yy) != clean.GetPixel(x, yy);
  EXPECT_GT(differing, y / 4);
  // Escape ends a drag without a trace either.
  Paint();
  const int again = Ruler->Indent(itFirst).Left + Ruler->S(4);
  Ruler->MouseDown(mbLeft, {}, again, 2);
  Ruler->MouseMove({}, again + 20, 2);
  Ruler->CancelDrag();
  EXPECT_FALSE(Editor.HasGuideLine());
}

// Two rows of three columns, merged so that no single cell covers the middle column: its drag
// boundary comes from the merged cell over it, less the column before it inside that cell.
TEST_F(TableEditorFixture, AColumnMergedInEveryRowTakesItsDragBoundaryFromTheMergedCell) {
  TRVTableItemInfo* table = AddTable(2, 3);
  table->MergeCells(0, 0, 2, 1, false);
  table->MergeCells(1, 1, 2, 1, false);
  Editor.Format();
  TRVRuler ruler(nullptr);
  ruler.SetParent(&Host);
  ruler.SetBounds(0, 0, 620, 25);
  ruler.SetPixelsPerInch(96);
  ruler.SetScreenRes(96);
  ruler.SetViroZereEdit(&Editor);
  table->EditCell(1, 0);
  ruler.UpdateTableEditor();
  TRulerTableEditor& te = *ruler.TableEditor();
  ASSERT_TRUE(te.GetActive());
  ASSERT_TRUE(te.UseDragBoundaries);
  ASSERT_EQ(te.Cells()->Count(), 3);
  const Extended p = 1 / ruler.GetMultiPixels();
  const Extended between = 2 * te.GetCellBorderWidth() + te.GetCellHSpacing();
  const Extended b0 = te.Cells()->Items(0)->DragBoundary, b1 = te.Cells()->Items(1)->DragBoundary;
  EXPECT_NEAR(static_cast<double>(b0), static_cast<double>(table->GetCells(1, 0)->GetWidth() * p), 1e-9);
  EXPECT_GT(b1, 0);
  EXPECT_NEAR(static_cast<double>(b0 + between + b1), static_cast<double>(table->GetCells(0, 0)->GetWidth() * p), 1e-9);
  EXPECT_NEAR(static_cast<double>(te.Cells()->Items(2)->DragBoundary),
              static_cast<double>(table->GetCells(0, 2)->GetWidth() * p), 1e-9);
  ruler.SetViroZereEdit(nullptr);
}

}  // namespace
