/*
 * Sorts table rows by the contents of one column and swaps the result in for the original table.
 * The command picks a row range, refuses it if cells span rows, and asks for the column, order and
 * data type. SortTableRows then works out the range again from the selection and heading rows, and
 * has MakeSortedTable build the replacement. That step sorts a list of row numbers and keys first,
 * and rearranges the rows of a streamed copy afterwards, so the original stays as it was until the
 * copy is inserted over it.
 */
#include "ui/actions/RVATableSort.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "engine/editor/RVEdit.h"
#include "engine/foundation/RVClasses.h"
#include "platform/base/Collation.h"
#include "platform/base/SysUtils.h"
#include "platform/ui/Dialogs.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/RVATextFuncs.h"
#include "ui/actions/dialogs/RVTableSortDlg.h"

void GetSortRowRange(TRVTableItemInfo* Table, bool ExcludeHeading, bool IgnoreHeadingRows, int& FirstRow,
                     int& LastRow) {
  int Top = 0, Left = 0, ColSpan = 0, RowSpan = 0;
  // The edited cell alone does not count: a selection over several rows does.
  if (Table->GetNormalizedSelectionBounds(/*IncludeEditedCell=*/false, Top, Left, ColSpan, RowSpan) && RowSpan > 1) {
    FirstRow = Top;
    LastRow = Top + RowSpan - 1;
  } else {
    FirstRow = 0;
    LastRow = Table->RowCount() - 1;
  }
  if (ExcludeHeading) ++FirstRow;
  // The heading rows set a lower bound and are not added to the row skipped above. With two
  // heading rows and no selection, ExcludeHeading takes FirstRow from 0 to 1 and this raises it to
  // 2; a selection starting at row 3 gives 4, which stays.
  if (!IgnoreHeadingRows && Table->GetHeadingRowCount() > FirstRow) FirstRow = Table->GetHeadingRowCount();
}

bool CanSortTableRows(TRVTableItemInfo* Table, int FirstRow, int LastRow) {
  if (LastRow < 0) LastRow = Table->RowCount() - 1;
  FirstRow = std::max(FirstRow, 0);
  LastRow = std::min(LastRow, Table->RowCount() - 1);
  for (int r = FirstRow; r <= LastRow; ++r) {
    TRVTableRow* Row = Table->GetRows()->GetRow(r);
    for (int c = 0; c < Row->Count(); ++c)
      if (Row->GetCell(c) && Row->GetCell(c)->GetRowSpan() > 1) return false;
  }
  // The loop above finds spans that start inside the range. One that starts higher and reaches in
  // must cover FirstRow, so checking that row alone is enough. An empty slot whose main cell is in
  // FirstRow itself is merged across columns only and does no harm.
  if (FirstRow > 0 && FirstRow <= LastRow) {
    TRVTableRow* Row = Table->GetRows()->GetRow(FirstRow);
    for (int c = 0; c < Row->Count(); ++c) {
      int MRow = 0, MCol = 0;
      if (!Row->GetCell(c) && Table->GetRows()->GetMainCell(FirstRow, c, MRow, MCol) && MRow < FirstRow) return false;
    }
  }
  return true;
}

// Rewrites the key as plain ASCII with a point as separator, then converts it without regard to
// the process locale. With a comma as Separator, "-1,5e2" becomes "-1.5e2" and gives -150.
// Grouping marks are not accepted: "1,234.5" with a point stops at the comma and fails. Value is
// left untouched on failure.
bool ParseSortNumber(std::u16string_view Key, char16_t Separator, long double& Value) {
  std::size_t i = 0, n = Key.size();
  while (i < n && (Key[i] == u' ' || Key[i] == u'\t' || Key[i] == 0xA0 || Key[i] == u'\r' || Key[i] == u'\n')) ++i;
  while (n > i && (Key[n - 1] == u' ' || Key[n - 1] == u'\t' || Key[n - 1] == 0xA0 || Key[n - 1] == u'\r' ||
                   Key[n - 1] == u'\n'))
    --n;
  std::string Buf;
  if (i < n && (Key[i] == u'-' || Key[i] == u'+')) {
    // A leading plus is dropped because std::from_chars does not accept one; in the exponent it
    // does.
    if (Key[i] == u'-') Buf.push_back('-');
    ++i;
  }
  bool Digits = false;
  auto TakeDigits = [&] {
    while (i < n && Key[i] >= u'0' && Key[i] <= u'9') {
      Buf.push_back(static_cast<char>(Key[i++]));
      Digits = true;
    }
  };
  TakeDigits();
  if (i < n && Key[i] == Separator) {
    Buf.push_back('.');
    ++i;
    TakeDigits();
  }
  // Refuses an empty key, a lone sign and a lone separator, while ".5" and "5." pass.
  if (!Digits) return false;
  if (i < n && (Key[i] == u'e' || Key[i] == u'E')) {
    Buf.push_back('e');
    ++i;
    if (i < n && (Key[i] == u'-' || Key[i] == u'+')) Buf.push_back(static_cast<char>(Key[i++]));
    const std::size_t Before = Buf.size();
    while (i < n && Key[i] >= u'0' && Key[i] <= u'9') Buf.push_back(static_cast<char>(Key[i++]));
    if (Buf.size() == Before) return false;
  }
  if (i != n) return false;
  long double v = 0;
  const auto Res = std::from_chars(Buf.data(), Buf.data() + Buf.size(), v);
  // A number out of range, such as "1e99999", is refused here. Only finite values get out, which
  // the comparisons in the sort need for a consistent order.
  if (Res.ec != std::errc() || Res.ptr != Buf.data() + Buf.size() || !std::isfinite(v)) return false;
  Value = v;
  return true;
}

namespace {

// Restores the editor's RVF options on every way out.
class TRVFOptionsScope {
 public:
  explicit TRVFOptionsScope(TCustomViroZereEdit* Editor) : FEditor(Editor), FSaved(Editor->GetRVFOptions()) {
    TRVFOptions o = FSaved;
    // Both tables share the style sheet: the cells travel without style tables.
    o.Exclude(rvfoSaveTextStyles);
    o.Exclude(rvfoSaveParaStyles);
    FEditor->SetRVFOptions(o);
  }
  ~TRVFOptionsScope() { FEditor->SetRVFOptions(FSaved); }
  // A copy would put the saved options back a second time, at the end of its own life.
  TRVFOptionsScope(const TRVFOptionsScope&) = delete;
  TRVFOptionsScope& operator=(const TRVFOptionsScope&) = delete;

 private:
  TCustomViroZereEdit* FEditor;
  TRVFOptions FSaved;
};

}  // namespace

std::unique_ptr<TRVTableItemInfo> MakeSortedTable(TCustomViroZereEdit* Editor, TRVTableItemInfo* Table, int Col,
                                                  bool Ascending, bool CaseInsensitive, int DataType, int FirstRow,
                                                  int LastRow, const std::string& Locale) {
  if (LastRow < 0) LastRow = Table->RowCount() - 1;
  // FirstRow equal to LastRow is refused as well, since a single row has no order to change.
  if (Col < 0 || Col >= Table->ColCount() || FirstRow < 0 || FirstRow >= LastRow || LastRow >= Table->RowCount())
    return nullptr;
  if (!CanSortTableRows(Table, 0, -1)) return nullptr;

  std::vector<TCellSortInfo> List;
  List.reserve(static_cast<std::size_t>(LastRow) - static_cast<std::size_t>(FirstRow) + 1);
  for (int r = FirstRow; r <= LastRow; ++r) {
    TCellSortInfo Info;
    Info.Row = r;
    if (TRVTableCellData* Cell = Table->GetCells(r, Col))
      Info.Key = GetRVDataPlainText(Cell->GetRVData(), /*ForANSI=*/false);
    List.push_back(std::move(Info));
  }
  // Rows whose keys compare equal keep their order.
  if (DataType == rvtsdText) {
    const TTextCollator Collator(CaseInsensitive, Locale);
    // Descending order tests for c > 0 and does not reverse an ascending result, so equal rows
    // keep their order in both directions.
    std::stable_sort(List.begin(), List.end(), [&](const TCellSortInfo& a, const TCellSortInfo& b) {
      const int c = Collator.Compare(a.Key, b.Key);
      return Ascending ? c < 0 : c > 0;
    });
  } else if (DataType == rvtsdNumber) {
    const char16_t Separator = LocaleDecimalSeparator(Locale);
    std::vector<std::pair<long double, int>> Numbers;
    Numbers.reserve(List.size());
    for (std::size_t k = 0; k < List.size(); ++k) {
      long double v = 0;
      // Keys that are no number sort as 0, between the negative and positive ones: "5", "abc",
      // "-2" ascending gives "-2", "abc", "5".
      if (!ParseSortNumber(List[k].Key, Separator, v)) v = 0;
      Numbers.emplace_back(v, static_cast<int>(k));
    }
    std::stable_sort(Numbers.begin(), Numbers.end(),
                     [&](const auto& a, const auto& b) { return Ascending ? a.first < b.first : a.first > b.first; });
    std::vector<TCellSortInfo> Sorted;
    Sorted.reserve(List.size());
    // Each index occurs once in Numbers, so moving the entries out of List is sound.
    for (const auto& n : Numbers) Sorted.push_back(std::move(List[static_cast<std::size_t>(n.second)]));
    List = std::move(Sorted);
  }

  // A copy of the whole table for the document that holds it, then its rows put in the new
  // order: rows hold no cells spanning rows, so each row moves with its cells and properties.
  TCustomRVData* Host = Table->GetRows()->FMainRVData ? Table->GetRows()->FMainRVData : Editor->GetRVData();
  auto Sorted = TRVTableItemInfo::CreateEx(1, 1, Host);
  {
    TRVFOptionsScope Options(Editor);
    TRVMemoryStream Stream;
    Table->SaveRowsToStream(&Stream, 0, Table->RowCount(), /*Fragment=*/false);
    // Saving leaves the position at the end of the data; loading has to start from the beginning.
    Stream.SetPosition(0);
    if (!Sorted->LoadFromStream(&Stream)) return nullptr;
  }
  Sorted->AssignProperties(Table);
  // The code below addresses rows of the copy by the row numbers of the original, so both must
  // have the same count.
  if (Sorted->RowCount() != Table->RowCount()) return nullptr;
  TRVTableRows* Rows = Sorted->GetRows();
  // Put overwrites slots that are still to be read, so the row pointers are all taken first. With
  // FirstRow 2 and sorted rows 4, 2, 3, slots 2, 3 and 4 receive Old[2], Old[0] and Old[1].
  std::vector<TObject*> Old;
  Old.reserve(List.size());
  for (int r = FirstRow; r <= LastRow; ++r) Old.push_back(Rows->Get(r));
  for (std::size_t k = 0; k < List.size(); ++k)
    Rows->Put(FirstRow + static_cast<int>(k), Old[static_cast<std::size_t>(List[k].Row - FirstRow)]);
  Sorted->Changed();
  return Sorted;
}

bool SortTableRows(TCustomViroZereEdit* Editor, TRVTableItemInfo* Table, int ItemNo, int Col, bool Ascending,
                   bool CaseInsensitive, bool ExcludeHeading, int DataType, const std::string& Locale) {
  int FirstRow = 0, LastRow = 0;
  GetSortRowRange(Table, ExcludeHeading, /*IgnoreHeadingRows=*/false, FirstRow, LastRow);
  // Built before the undo group is opened, so a refusal returns without touching the document or
  // its undo list.
  std::unique_ptr<TRVTableItemInfo> Sorted =
      MakeSortedTable(Editor, Table, Col, Ascending, CaseInsensitive, DataType, FirstRow, LastRow, Locale);
  if (!Sorted) return false;
  // The table may sit in an editor nested in another one; the scroll position to keep is that of
  // the outermost.
  TCustomViroZereEdit* Root = Editor->GetRootEditor() ? Editor->GetRootEditor() : Editor;
  const int VPos = Root->GetVScrollPos();
  bool Inserted = false;
  Editor->BeginUndoGroup(rvutModifyItem);
  Editor->SetUndoGroupMode(/*GroupUndo=*/true);
  Editor->BeginUpdate();
  try {
    // Selects exactly the table item, from before it to after it, so that the insertion takes its
    // place. The item's name is read while the old table is still there.
    Editor->SetSelectionBounds(ItemNo, 0, ItemNo, 1);
    const TRVUnicodeString Name = Editor->GetItemTextW(ItemNo);
    Inserted = Editor->InsertItem(Name, Sorted.release());
  } catch (...) {
    // The same closing steps as on the normal path, in the same order, so an exception leaves
    // neither the update lock nor the group mode on.
    Root->SetVScrollPos(VPos);
    Editor->EndUpdate();
    Editor->SetUndoGroupMode(/*GroupUndo=*/false);
    throw;
  }
  Root->SetVScrollPos(VPos);
  Editor->EndUpdate();
  Editor->SetUndoGroupMode(/*GroupUndo=*/false);
  return Inserted;
}

// ---- the command -------------------------------------------------------------------------------------------

TAVRELO_CLASS_INFO(TrvActionTableSort, TrvActionTableCell)

TrvActionTableSort::TrvActionTableSort(TComponent* AOwner) : TrvActionTableCell(AOwner) {
  FMessageID = rvam_act_TableSort;
}

bool TrvActionTableSort::CanExecuteOnTable(TCustomViroZereEdit*, TRVTableItemInfo* Table, int) {
  return !Table->GetRows()->Empty();
}

bool TrvActionTableSort::ExecuteOnTable(TCustomViroZereEdit* Editor, TRVTableItemInfo* Table, int ItemNo) {
  TRVAControlPanel* Panel = GetControlPanel();
  int FirstRow = 0, LastRow = 0;
  // Heading rows are ignored here so that FirstRow can still fall among them, which is what the
  // test further down looks for.
  GetSortRowRange(Table, /*ExcludeHeading=*/false, /*IgnoreHeadingRows=*/true, FirstRow, LastRow);
  if (!CanSortTableRows(Table, FirstRow, LastRow)) {
    RVAMessageBoxProc(GetRVAMessage(rvam_ts_Error, Panel), GetRVAMessage(rvam_err_Title, Panel), MB_OK | MB_ICONERROR);
    return false;
  }
  TfrmRVTableSort frm(GetDialogOwner(Editor), Panel);
  for (int c = 0; c < Table->ColCount(); ++c) {
    UnicodeString Entry = IntToStr(c + 1);
    if (TRVTableCellData* Cell = Table->GetCells(0, c)) {
      TRVUnicodeString Text = GetRVDataPlainText(Cell->GetRVData(), /*ForANSI=*/false);
      const std::size_t Break = Text.find(u"\r\n");
      // Only the first line of the top cell labels the column: a first cell holding "Name" and
      // "Old" on two lines gives "1: Name...". A column with no text there shows its number alone.
      if (Break != TRVUnicodeString::npos) Text = Text.substr(0, Break) + u"...";
      if (!Text.empty()) Entry += u": " + Text;
    }
    frm.cmbCol->AddItem(Entry);
  }
  int EditRow = -1, EditCol = -1;
  Table->GetEditedCell(EditRow, EditCol);
  frm.cmbCol->SetItemIndex(EditCol >= 0 ? EditCol : 0);
  // A range that starts among the heading rows cannot include them, so the box is ticked and
  // locked.
  if (FirstRow < Table->GetHeadingRowCount()) {
    frm.cbHeading->SetChecked(true);
    frm.cbHeading->SetEnabled(false);
    // One row above the first that will be sorted, as the ticked box takes off one more. With two
    // heading rows this is 1, and sorting starts at row 2, as GetSortRowRange also works out.
    frm.FirstRow = Table->GetHeadingRowCount() - 1;
  } else {
    frm.FirstRow = FirstRow;
  }
  frm.LastRow = LastRow;
  frm.UpdateRowsLabel();
  if (frm.ShowModal() != mrOk) return false;
  // The box asks for case sensitivity while the parameter means the opposite, hence the negation.
  // Order index 0 is ascending.
  SortTableRows(Editor, Table, ItemNo, frm.cmbCol->GetItemIndex(), frm.GetOrderIndex() == 0,
                !frm.cbCaseSensitive->GetChecked(), frm.cbHeading->GetChecked(), frm.GetDataTypeIndex());
  return false;
}
