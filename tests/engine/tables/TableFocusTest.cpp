// The table as an item of its document: the caret entering it, walking the cells' documents, the
// chosen cell, and its item properties.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/tables/RVTableCellEditor.h"
#include "engine/tables/TableEditTestUtil.h"

namespace {

// The edited cell as "row,col" and the caret in it as "item:offset"; "-" without an editor.
std::string EditedAt(TRVTableItemInfo* T) {
  int Row = -1, Col = -1;
  if (!T->GetEditedCell(Row, Col)) return "-";
  TRVEditRVData* Data = T->GetInplaceEdit()->GetEditRVData();
  return std::to_string(Row) + "," + std::to_string(Col) + " " + std::to_string(Data->GetCurItemNo()) + ":" +
         std::to_string(Data->GetOffsetInCurItem());
}

}  // namespace

TEST(TableFocus, TheCaretEntersTheFirstOrLastCellOrTheColumnUnderIt) {
  TTableInEditor E(2, 3);
  E.Editor->HandleNeeded();
  E.Editor->Format();
  TRVTableItemInfo* T = E.Table;
  // Each cell holds "x" and "p2": the end is item 1, after its two characters.
  ASSERT_TRUE(T->EnterItem(rvedLeft, 0));
  EXPECT_EQ("0,0 0:1", EditedAt(T));
  ASSERT_TRUE(T->EnterItem(rvedRight, 0));
  EXPECT_EQ("1,2 1:3", EditedAt(T));
  const TRVTableCellData* Middle = T->GetCells(0, 1);
  ASSERT_TRUE(T->EnterItem(rvedTop, Middle->FLeft + 5));
  EXPECT_EQ("0,1 0:1", EditedAt(T));
  ASSERT_TRUE(T->EnterItem(rvedBottom, Middle->FLeft + 5));
  EXPECT_EQ("1,1", EditedAt(T).substr(0, 3));
  // Between two columns the caret does not enter.
  const int Gap = (T->GetCells(0, 0)->FLeft + T->GetCells(0, 0)->FWidth + Middle->FLeft) / 2;
  EXPECT_FALSE(T->EnterItem(rvedTop, Gap));
  T->SetOptions(T->GetOptions() - rvtoEditing);
  EXPECT_FALSE(T->EnterItem(rvedLeft, 0));
}

TEST(TableFocus, SubDocumentsAreWalkedInRowOrderSkippingMergedPositions) {
  TTableInEditor E(2, 3);
  TRVTableItemInfo* T = E.Table;
  T->GetRows()->MergeCells(0, 1, 2, 2, true, false);
  std::unique_ptr<TRVStoreSubRVData> State;
  std::string Walk;
  for (TCustomRVData* D = T->GetSubRVData(State, rvdFirst); D; D = T->GetSubRVData(State, rvdNext)) {
    int Row, Col;
    ASSERT_TRUE(T->GetCellPosition(dynamic_cast<TRVTableCellData*>(D), Row, Col));
    Walk += std::to_string(Row) + std::to_string(Col) + " ";
  }
  EXPECT_EQ("00 01 10 ", Walk);
  // Backwards from the last position, which a merged cell covers.
  std::string Back;
  for (TCustomRVData* D = T->GetSubRVData(State, rvdLast); D; D = T->GetSubRVData(State, rvdPrev)) {
    int Row, Col;
    ASSERT_TRUE(T->GetCellPosition(dynamic_cast<TRVTableCellData*>(D), Row, Col));
    Back += std::to_string(Row) + std::to_string(Col) + " ";
  }
  EXPECT_EQ("10 01 00 ", Back);
  // The selection's corner cells, or nothing.
  EXPECT_EQ(nullptr, T->GetSubRVData(State, rvdChosenUp));
  T->Select(0, 0, 1, 0);
  EXPECT_EQ(T->GetCells(1, 0), T->GetSubRVData(State, rvdChosenUp));
  EXPECT_EQ(T->GetCells(0, 0), T->GetSubRVData(State, rvdChosenDown));
}

TEST(TableFocus, ItemPropertiesAndTheWayBackFromAnUndoList) {
  TTableInEditor E(2, 2);
  TRVTableItemInfo* T = E.Table;
  EXPECT_TRUE(T->GetBoolValue(rvbpHasSubRVData));
  EXPECT_TRUE(T->GetBoolValue(rvbpAlwaysInText));
  EXPECT_FALSE(T->GetBoolValue(rvbpDocXInRun));
  EXPECT_FALSE(T->GetBoolValueEx(rvbpPrintToBMP, &E.Sheet));
  EXPECT_TRUE(T->SetExtraStrProperty(rvespImageFileName, u"back.png"));
  TRVUnicodeString Name;
  EXPECT_TRUE(T->GetExtraStrProperty(rvespImageFileName, Name));
  EXPECT_EQ(u"back.png", Name);
  // The table taken out of its document into an undo record and put back.
  const std::string Before = E.State();
  const int ItemNo = T->GetMyItemNo();
  T->MovingToUndoList(ItemNo, &E.D(), nullptr);
  EXPECT_FALSE(T->FState.Contains(rvtsInserted));
  T->MovingFromUndoList(ItemNo, &E.D());
  EXPECT_TRUE(T->FState.Contains(rvtsJustCreated));
  EXPECT_EQ(Before, E.State());
  EXPECT_TRUE(CheckTableInvariants(*T));
}
