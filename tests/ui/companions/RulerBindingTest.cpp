// The page-layout ruler bound to a page-layout editor: it shows the page's margins and the caret
// paragraph's indents and stops, follows the caret into a table cell, and writes each drag back
// as one undo step of the document the caret is in; its guide line stands over the editor's view
// only while a drag runs.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "engine/editor/RVEditRVData.h"
#include "engine/foundation/RVFuncs.h"
#include "engine/layout/DrawLines.h"
#include "engine/styles/ListInfo.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVStyle.h"
#include "engine/tables/RVTable.h"
#include "pagelayout/SRVPageProperty.h"
#include "pagelayout/SclRView.h"
#include "platform/base/Classes.h"
#include "platform/graphics/Pictures.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Messages.h"
#include "support/TableOnPage.h"
#include "ui/companions/SclRVRuler.h"

namespace {

// The comma expression sets the global during static initialisation, before a test runs, and the
// constant merely takes the value true. The pixel figures below, such as 96 / UnitsPerInchH and 96
// * K(), count on 96 pixels to the inch whatever the real screen has.
const bool RulerScreenFixed = (ScreenPixelsPerInchOverride = 96, true);

// Item 0 is the first paragraph's text, which most tests drag indents for. The table is one row
// with cell edges at 3000 and 6000 twips, which is 200 and 400 pixels at 96 per inch (3000 / 1440
// * 96).
const std::string RulerRTF =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs24"
    "\\pard Some text of the first paragraph.\\par"
    "\\trowd\\trgaph108\\cellx3000\\cellx6000\\pard\\intbl first cell\\cell second cell\\cell\\row"
    "\\pard Text after the table.\\par}";

// The ruler and the editor are siblings on one host panel, both starting at x 0 and 900 wide, so
// an x on the ruler is the same x in the editor. Tests send mouse calls straight to the ruler,
// then read the result from the document's styles, the page properties or the table, and undo
// through the editor.
struct RulerBinding : ::testing::Test {
  TPanel Host{nullptr};
  std::unique_ptr<TSViroZereEdit> SRV;
  std::unique_ptr<TSclRVRuler> Ruler;
  TBitmap Bmp;
  TRVTableItemInfo* Table = nullptr;
  int TableNo = -1;

  // The order matters: both controls get their parent and bounds, then the host makes its window,
  // then the document is loaded, and only then is the ruler bound. The caret is put in item 0
  // before the ruler reads the current paragraph, and the paint comes last so that it shows those
  // values.
  void SetUp() override {
    Host.SetBounds(0, 0, 1000, 800);
    SRV = std::make_unique<TSViroZereEdit>(nullptr);
    SRV->SetParent(&Host);
    SRV->SetBounds(0, 25, 900, 700);
    Ruler = std::make_unique<TSclRVRuler>(nullptr);
    Ruler->SetParent(&Host);
    Ruler->SetBounds(0, 0, 900, 25);
    Host.HandleNeeded();
    // A fatal assertion inside the helper returns only from the helper, so this macro is needed to
    // stop SetUp as well. Without it the tests would go on with Table still null.
    ASSERT_NO_FATAL_FAILURE(LoadTableOnPage(SRV.get(), RulerRTF, 100, Table, TableNo));
    Ruler->SetSViroZereEdit(SRV.get());
    Main()->SetSelectionBounds(0, 1, 0, 1);
    Ruler->UpdateFromCurrentParagraph();
    Paint();
  }
  // The ruler is unbound while the editor still exists, and both are destroyed before Host, their
  // parent. The check covers a SetUp that ended before the ruler was made, since TearDown runs
  // after a fatal failure too.
  void TearDown() override {
    if (Ruler) Ruler->SetSViroZereEdit(nullptr);
    Ruler.reset();
    SRV.reset();
  }
  TCustomViroZereEdit* Main() const { return SRV->GetViroZereEdit(); }
  // Draws into a bitmap sized to the ruler each time, because the vertical test changes the
  // ruler's bounds midway.
  void Paint() {
    Bmp.SetSize(Ruler->GetWidth(), Ruler->GetHeight());
    Ruler->PaintOn(*Bmp.GetCanvas());
  }
  // Looks the style up afresh through the item's paragraph number. Call it again after each edit
  // or undo instead of keeping the pointer, since the item may by then use another style.
  TParaInfo* Para(TCustomViroZereEdit* Editor, int ItemNo) const {
    TCustomRVData* d = Editor->GetRVData();
    return Editor->GetStyle()->ParaStyles()->Items(d->GetItemPara(ItemNo));
  }
  // Left is the marker's edge, so the scaled 4 pixels bring the grab point inside it. Read it
  // again after a drag, because the marker has moved.
  int Centre(TIndentType T) const { return Ruler->Indent(T).Left + Ruler->S(4); }
  // Moves in two steps, as a real drag would: from 100 to 148 it passes 124 first. The release is
  // at the last move's point, so it adds no distance of its own.
  void Drag(int X0, int Y0, int X1, int Y1) {
    Ruler->MouseDown(mbLeft, {}, X0, Y0);
    Paint();
    Ruler->MouseMove({}, (X0 + X1) / 2, (Y0 + Y1) / 2);
    Ruler->MouseMove({}, X1, Y1);
    Paint();
    Ruler->MouseUp(mbLeft, {}, X1, Y1);
    Paint();
  }
  // The ruler's pixels per document unit of the style sheet.
  Extended K() const { return Ruler->DocUnitsPerRulerUnit(); }
};

TEST_F(RulerBinding, TheRulerShowsThePageAndFollowsItsZoom) {
  TSRVPageProperty* pp = SRV->GetPageProperty();
  // Pixels per program unit. With 2.54 units to the inch it would be about 37.8, so a margin of 2
  // would stand at about 75.6 on the ruler.
  const Extended f = 96 / TSViroZereEdit::UnitsPerInchH(SRV->GetUnitsProgram());
  EXPECT_NEAR(static_cast<double>(Ruler->GetLeftMargin()), static_cast<double>(pp->GetLeftMargin() * f), 1e-6);
  EXPECT_NEAR(static_cast<double>(Ruler->GetPageWidth()), static_cast<double>(SRV->GetViewProperty()->PageWidth * f),
              1e-6);
  EXPECT_EQ(Ruler->GetZoom(), 100);
  // The scale's zero stands on the page's left edge in the view.
  SRV->SyncPagesView();
  EXPECT_EQ(Ruler->GetInset(), SRV->Pages.GetPageClientRect(1).Left + SRV->GetSRVClientRect().Left);
  // Nothing is called on the ruler after this, so it has to pick up the new zoom by itself.
  SRV->GetViewProperty()->SetZoomPercent(150);
  EXPECT_EQ(Ruler->GetZoom(), 150);
}

TEST_F(RulerBinding, AFirstLineDragChangesTheParagraphAndOneUndoPutsItBack) {
  const TRVStyleLength oldFirst = Para(Main(), 0)->FirstIndent, oldLeft = Para(Main(), 0)->LeftIndent;
  const int from = Centre(itFirst);
  // Checked first, so that a grab which misses the marker fails here and not as a puzzling indent
  // further down.
  ASSERT_TRUE(Ruler->GetHitTestInfoAt(from, 2).HitItems.Contains(hiOnFirstIndent));
  Drag(from, 2, from + 48, 2);
  EXPECT_NEAR(Para(Main(), 0)->FirstIndent, 48 * K(), 1.01 * K());
  EXPECT_EQ(Para(Main(), 0)->LeftIndent, oldLeft);
  EXPECT_FALSE(SRV->HasGuideLine());
  Main()->Undo();
  EXPECT_EQ(Para(Main(), 0)->FirstIndent, oldFirst);
  EXPECT_EQ(Para(Main(), 0)->LeftIndent, oldLeft);
}

// The left indent of a bulleted paragraph dragged: the bullet goes with the text (it stayed at the
// margin), and a drag of the hanging indent alone leaves it where it is.
TEST_F(RulerBinding, ALeftIndentDragOfABulletedParagraphTakesTheBulletAlong) {
  TRVListLevel* level = Main()->GetStyle()->ListStyles()->Add()->Levels()->Add();
  level->ListType = rvlstBullet;
  level->FormatString = u"\u2022";
  // With the other two indents at 0, the bullet starts at the margin and the text 24 pixels to its
  // right.
  level->LeftIndent = Main()->GetStyle()->PixelsToUnits(24);
  level->FirstIndent = 0;
  level->MarkerIndent = 0;
  Main()->ApplyListStyle(Main()->GetStyle()->ListStyles()->Count() - 1, 0, 1, /*AUseStartFrom=*/false,
                         /*ARecursive=*/false);
  // The marker is inserted as an item of its own in front of the text, so the text moves from item
  // 0 to item 1. The caret and the measurements below rely on that.
  ASSERT_EQ(Main()->GetItemStyle(0), ItemKindListMarker);
  Main()->SetSelectionBounds(1, 1, 1, 1);
  Ruler->UpdateFromCurrentParagraph();
  Paint();
  // Where the bullet and the first line's text are drawn.
  const auto lefts = [&] {
    // Only the first drawn piece of each item counts, since a wrapped text has further pieces on
    // later lines with other left edges. The value -1000 means not found yet.
    TCustomRVFormattedData* d = Main()->GetRVData()->AsFormattedData();
    int marker = -1000, text = -1000;
    for (int i = 0; i < d->DrawItems->Count(); ++i) {
      const int item = d->DrawItems->Get(i)->ItemNo;
      if (item == 0 && marker == -1000) marker = d->DrawItems->Get(i)->Left;
      if (item == 1 && text == -1000) text = d->DrawItems->Get(i)->Left;
    }
    return std::make_pair(marker, text);
  };
  const auto [marker0, text0] = lefts();
  // Kept to show that the indent moves the text within the page's width and doesn't push the
  // document wider.
  const int width0 = Main()->GetRVData()->AsFormattedData()->DocumentWidth;
  const int from = Centre(itBoth);
  ASSERT_TRUE(Ruler->GetHitTestInfoAt(from, Ruler->Indent(itBoth).Top + 3).HitItems.Contains(hiOnBothIndent));
  Drag(from, Ruler->Indent(itBoth).Top + 3, from + 48, Ruler->Indent(itBoth).Top + 3);
  const auto [marker1, text1] = lefts();
  // The distance may be off by 2 pixels from rounding between pixels and units, but the bullet
  // must move by exactly as much as the text did.
  EXPECT_NEAR(text1 - text0, 48, 2);
  EXPECT_EQ(marker1 - marker0, text1 - text0) << "the bullet stayed behind";
  EXPECT_EQ(Main()->GetRVData()->AsFormattedData()->DocumentWidth, width0) << "the text grew wider";
  // The hanging indent alone: the first line and its bullet stay.
  Ruler->UpdateFromCurrentParagraph();
  Paint();
  // Read anew, because the previous drag carried this marker 48 pixels along.
  const int hanging = Centre(itLeft);
  Drag(hanging, Ruler->Indent(itLeft).Top + 3, hanging + 24, Ruler->Indent(itLeft).Top + 3);
  const auto [marker2, text2] = lefts();
  EXPECT_EQ(marker2, marker1);
  EXPECT_EQ(text2, text1);
}

TEST_F(RulerBinding, TheGuideLineStandsOverTheViewWhileADragRunsAndEscapeLeavesNothing) {
  const int from = Centre(itLeft);
  Ruler->MouseDown(mbLeft, {}, from, Ruler->Indent(itLeft).Top + 3);
  ASSERT_TRUE(SRV->HasGuideLine());
  EXPECT_TRUE(SRV->GuideLineVertical());
  EXPECT_EQ(SRV->GuideLinePos(), from);  // the ruler and the view share their left edge
  Ruler->MouseMove({}, from + 30, 20);
  // Compared with the marker's present centre and not with from + 30, so the test holds even if
  // the ruler rounds the position.
  EXPECT_EQ(SRV->GuideLinePos(), Centre(itLeft));
  const TRVUndoType undo = Main()->UndoAction();
  Ruler->Perform(WM_KEYDOWN, VK_ESCAPE, 0);
  EXPECT_FALSE(SRV->HasGuideLine());
  EXPECT_FALSE(Ruler->Dragging());
  // The button still comes up after Escape, and this late release must not write the cancelled
  // drag.
  Ruler->MouseUp(mbLeft, {}, from + 30, 20);
  EXPECT_EQ(Para(Main(), 0)->LeftIndent, 0);
  EXPECT_EQ(Main()->UndoAction(), undo);  // nothing was written
}

TEST_F(RulerBinding, ANewStopBecomesAParagraphTab) {
  // One inch right of the margin grip, on an empty part of the scale. Pressing and releasing at
  // the same point is enough to make a stop, and its position counts from the margin, hence 96 *
  // K().
  const int x = Ruler->MarginGrip(mtLeft) + 96;
  Ruler->MouseDown(mbLeft, {}, x, 20);
  Ruler->MouseUp(mbLeft, {}, x, 20);
  TRVTabInfos* tabs = Para(Main(), 0)->Tabs();
  ASSERT_EQ(tabs->Count(), 1);
  EXPECT_NEAR(tabs->Items(0)->GetPosition(), 96 * K(), 1.01 * K());
  Main()->Undo();
  EXPECT_EQ(Para(Main(), 0)->Tabs()->Count(), 0);
}

TEST_F(RulerBinding, AMarginDragChangesThePageAndOneUndoPutsItBack) {
  TSRVPageProperty* pp = SRV->GetPageProperty();
  const TRVLength old = pp->GetLeftMargin();
  int after = 0;
  Ruler->OnAfterMarginChanged = [&](TObject*) { ++after; };
  const int grip = Ruler->MarginGrip(mtLeft);
  Drag(grip, 10, grip + 24, 10);
  EXPECT_EQ(after, 1);
  EXPECT_GT(pp->GetLeftMargin(), old);
  // The page margin is undone through the main editor, so the drag has to leave its step in that
  // editor's undo list.
  Main()->Undo();
  EXPECT_NEAR(static_cast<double>(pp->GetLeftMargin()), static_cast<double>(old), 1e-9);
}

// While one of the page-layout editor's editors is being formatted, a margin drag is refused:
// the page keeps its margins and nothing is announced.
TEST_F(RulerBinding, AMarginDragWhileAnEditorFormatsChangesNothing) {
  TSRVPageProperty* pp = SRV->GetPageProperty();
  const TRVLength old = pp->GetLeftMargin();
  int after = 0;
  Ruler->OnAfterMarginChanged = [&](TObject*) { ++after; };
  TCustomRVData* data = Main()->GetRVData();
  // Set by hand to stand in for a running format, and cleared straight after the drag, before the
  // checks, so that the second drag meets an idle editor.
  data->State.Include(rvstFormatting);
  const int grip = Ruler->MarginGrip(mtLeft);
  Drag(grip, 10, grip + 24, 10);
  data->State.Exclude(rvstFormatting);
  EXPECT_EQ(after, 0);
  EXPECT_EQ(pp->GetLeftMargin(), old);
  // Once the formatting is over the same drag goes through.
  Ruler->CheckMargin();
  Paint();
  Drag(Ruler->MarginGrip(mtLeft), 10, Ruler->MarginGrip(mtLeft) + 24, 10);
  EXPECT_EQ(after, 1);
  EXPECT_GT(pp->GetLeftMargin(), old);
}

TEST_F(RulerBinding, InATableCellTheColumnsShowAndAColumnDragResizesTheTable) {
  int row = -1, col = -1;
  Table->EditCell(0, 0);
  ASSERT_NE(Table->GetEditedCell(row, col), nullptr);
  // Opening a cell moves the caret into another editor, so the ruler's columns and then its
  // indents are refreshed before the paint and the reading of marker positions.
  Ruler->UpdateTableEditor();
  Ruler->UpdateRulerIndents();
  Paint();
  TRulerTableEditor& te = *Ruler->TableEditor();
  ASSERT_TRUE(te.GetActive());
  ASSERT_EQ(te.Cells()->Count(), 2);
  const int before0 = Table->GetCells(0, 0)->GetWidth();
  const int marker = te.Cells()->Items(0)->FLeft + Ruler->S(4);
  ASSERT_TRUE(Ruler->GetHitTestInfoAt(marker, 5).HitItems.Contains(hiOnColumn));
  Drag(marker, 5, marker + 40, 5);
  // The widths are compared only after a new layout, here and again after the undo. The undo goes
  // through the main document, which holds the table, and not through the cell's editor.
  SRV->Format();
  EXPECT_NEAR(Table->GetCells(0, 0)->GetWidth(), before0 + 40, 3);
  Main()->Undo();
  SRV->Format();
  EXPECT_NEAR(Table->GetCells(0, 0)->GetWidth(), before0, 1);
}

TEST_F(RulerBinding, ADragWhileTheHeaderIsEditedChangesTheHeader) {
  ASSERT_TRUE(SRV->StartEditing(srvrveHeader));
  TCustomViroZereEdit* header = SRV->GetActiveEditor();
  ASSERT_NE(header, Main());
  // The ruler was bound once in SetUp, so it must have switched editors by itself when header
  // editing began.
  EXPECT_EQ(Ruler->GetViroZereEdit(), header);  // it follows the active editor
  header->SetSelectionBounds(0, 0, 0, 0);
  Ruler->UpdateFromCurrentParagraph();
  Paint();
  // Both documents have an item 0, so the main one's indent is kept to prove that the drag reached
  // the header alone.
  const TRVStyleLength mainFirst = Para(Main(), 0)->FirstIndent;
  const int from = Centre(itFirst);
  Drag(from, 2, from + 24, 2);
  EXPECT_NEAR(Para(header, 0)->FirstIndent, 24 * K(), 1.01 * K());
  EXPECT_EQ(Para(Main(), 0)->FirstIndent, mainFirst);
}

TEST_F(RulerBinding, AVerticalRulerWritesTheTopMarginAndEndsWithoutAdjustingMargins) {
  Ruler->SetRulerType(rtVertical);
  // Now 25 wide and 700 tall, starting at the editor's top, so a y on the ruler matches a y in the
  // editor.
  Ruler->SetBounds(0, 25, 25, 700);
  Ruler->SetRVRulerOptions({rvroAutoAdjustMargins});
  Ruler->Scrolled();
  Paint();
  TSRVPageProperty* pp = SRV->GetPageProperty();
  const Extended f = 96 / TSViroZereEdit::UnitsPerInchH(SRV->GetUnitsProgram());
  EXPECT_NEAR(static_cast<double>(Ruler->GetTopMargin()), static_cast<double>(pp->GetTopMargin() * f), 1e-6);
  const TRVLength old = pp->GetTopMargin();
  const int grip = Ruler->MarginGrip(mtTop);
  ASSERT_TRUE(Ruler->GetHitTestInfoAt(10, grip).HitItems.Contains(hiOnTopMarginGrip));
  Drag(10, grip, 10, grip + 20);
  // Dividing by f turns the 20 pixels back into program units, and the tolerance of 1 / f is one
  // pixel. At f of 37.8 that is about 0.53, give or take 0.03.
  EXPECT_NEAR(static_cast<double>(pp->GetTopMargin()), static_cast<double>(old + 20 / f), 1.0 / static_cast<double>(f));
  EXPECT_FALSE(Ruler->GetRVRulerOptions().Contains(rvroAutoAdjustMargins));
  Main()->Undo();
  EXPECT_NEAR(static_cast<double>(pp->GetTopMargin()), static_cast<double>(old), 1e-9);
}

}  // namespace
