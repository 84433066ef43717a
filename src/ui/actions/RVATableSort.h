// Sorting the rows of a table by one column, as text (the user's locale's collation, with or
// without regard to letter case) or as numbers (the locale's decimal separator), ascending or
// descending, optionally leaving a heading row in place. The rows are never moved inside the
// table: a copy of the table with the rows in the new order replaces it, one undo step. Tables
// with cells merged across rows are refused.
#pragma once

#include <memory>
#include <string>

#include "engine/tables/RVTable.h"
#include "ui/actions/RVATableActions.h"

class TCustomViroZereEdit;

// One row to sort: its index in the table and its key (the plain text of its cell in the sort
// column; empty when no cell starts there).
struct TCellSortInfo {
  int Row = 0;
  TRVUnicodeString Key;
};

enum TRVATableSortDataType { rvtsdText = 0, rvtsdNumber = 1 };

// The rows to sort: a cell selection over several rows, else the whole table; one row less at the
// top with ExcludeHeading; below the heading rows unless IgnoreHeadingRows.
void GetSortRowRange(TRVTableItemInfo* Table, bool ExcludeHeading, bool IgnoreHeadingRows, int& FirstRow, int& LastRow);
// False when a cell starting in the range spans rows, or one merged from above reaches into it.
// LastRow below 0: the last row.
bool CanSortTableRows(TRVTableItemInfo* Table, int FirstRow, int LastRow);
// The number a key stands for: blanks around it ignored, a sign, digits with the locale's decimal
// separator (Separator) and an exponent; false for anything else (the key then counts as 0).
bool ParseSortNumber(std::u16string_view Key, char16_t Separator, long double& Value);
// A copy of the table with rows FirstRow..LastRow in sorted order; null when it refuses (a
// column outside the table, fewer than two rows, or a cell spanning rows anywhere). DataType:
// a TRVATableSortDataType; any other value keeps the order. Locale empty: the user's.
std::unique_ptr<TRVTableItemInfo> MakeSortedTable(TCustomViroZereEdit* Editor, TRVTableItemInfo* Table, int Col,
                                                  bool Ascending, bool CaseInsensitive, int DataType, int FirstRow,
                                                  int LastRow, const std::string& Locale = {});
// Replaces the table (item ItemNo of Editor's document) by its sorted copy as one undo step;
// false when nothing changed.
bool SortTableRows(TCustomViroZereEdit* Editor, TRVTableItemInfo* Table, int ItemNo, int Col, bool Ascending,
                   bool CaseInsensitive, bool ExcludeHeading, int DataType, const std::string& Locale = {});

class TrvActionTableSort : public TrvActionTableCell {
  TAVRELO_PERSISTENT(TrvActionTableSort, TrvActionTableCell)
 public:
  explicit TrvActionTableSort(TComponent* AOwner);
  bool CanExecuteOnTable(TCustomViroZereEdit* Editor, TRVTableItemInfo* Table, int ItemNo) override;
  bool ExecuteOnTable(TCustomViroZereEdit* Editor, TRVTableItemInfo* Table, int ItemNo) override;
};
