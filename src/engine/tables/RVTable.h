// The table item (kind -60): a full-line item holding a rectangular grid of cells, each a
// document of its own, where cells can be merged into rectangles. The grid (TRVTableRows of
// TRVTableRow), the representation of merged cells and its invariants, the published properties
// with their defaults, and the queries that walk the grid.
//
// Grid invariants: every row has ColCount positions; a position holds a cell or nil; a cell at
// (r, c) with spans (rs, cs) covers rows r..r+rs-1 and columns c..c+cs-1, every other position of
// that rectangle is nil; every nil lies in exactly one such rectangle; rectangles do not overlap
// and stay inside the grid. A cell's owner list is the row that holds it.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "engine/document/RVNonTextItems.h"
#include "engine/foundation/RVClasses.h"
#include "engine/tables/RVTableCellData.h"
#include "engine/tables/RVTableStorageTypes.h"

class TRVUndoModifyItemProps;
using TRVUndoModifyItemPropsClass = TRVUndoModifyItemProps* (*)();

class TRVTableItemInfo;
class TRVWordEnumThread;
class TRVTableRows;
struct TRVTablePrintedCells;
class TCustomRVFormattedData;
struct TRVXorDrawingHandler;
enum TRVUndoType : std::uint8_t;

// ---- enums and sets ---------------------------------------------------------------------------

enum TRVTableState : std::uint8_t {
  rvtsInserted, rvtsEditMode, rvtsModified, rvtsFormatInplace, rvtsVerticalDraggedRule, rvtsDRChangeTableWidth,
  rvtsJustCreated, rvtsInplaceIsReformatting, rvtsSelExists, rvtsSavingFragment
};
using TRVTableStates = TSet<TRVTableState, 16>;

enum TRVTableColorProperty : std::uint8_t {
  rvtcColor, rvtcBorderColor, rvtcBorderLightColor, rvtcCellBorderColor, rvtcCellBorderLightColor,
  rvtcHeadingRowColor, rvtcLastRowColor, rvtcOddRowsColor, rvtcEvenRowsColor, rvtcFirstColumnColor,
  rvtcLastColumnColor, rvtcOddColumnsColor, rvtcEvenColumnsColor, rvtcVRuleColor, rvtcHRuleColor,
  rvtcCellOverrideColor
};
constexpr int RVTableColorPropertyCount = 16;

// The screen cursors a table registers: selecting a column from the top border, a row from the
// left border.
constexpr int crRVSelectCol = 105;
constexpr int crRVSelectRow = 104;

// Indexes of the integer properties.
constexpr int RVTableRowBandSizeIndex = 0;
constexpr int RVTableColBandSizeIndex = 1;
constexpr int RVTableHeadingRowCountIndex = 2;

enum TRVTableBorderStyle : std::uint8_t { rvtbRaised, rvtbLowered, rvtbColor, rvtbRaisedColor, rvtbLoweredColor };

const std::vector<UnicodeString>& RVTableBorderStyleNames();

enum TRVTableOption : std::uint8_t {
  rvtoEditing, rvtoRowSizing, rvtoColSizing, rvtoRowSelect, rvtoColSelect, rvtoNoCellSelect,
  rvtoRTFSaveCellPixelBestWidth, rvtoRTFAllowAutofit, rvtoHideGridLines, rvtoOverlappingCorners,
  rvtoCellBelowBorders, rvtoIgnoreContentWidth, rvtoIgnoreContentHeight
};
using TRVTableOptions = TSet<TRVTableOption, 16>;
inline const TRVTableOptions RVTableDefaultOptions{rvtoEditing, rvtoRowSizing, rvtoColSizing, rvtoRowSelect,
                                                   rvtoColSelect};

enum TRVTablePrintOption : std::uint8_t { rvtoHalftoneBorders, rvtoRowsSplit, rvtoWhiteBackground, rvtoContinue };
using TRVTablePrintOptions = TSet<TRVTablePrintOption, 8>;
inline const TRVTablePrintOptions RVTableDefaultPrintOptions{rvtoHalftoneBorders, rvtoRowsSplit};

// Where the cell editor was, kept across reformatting.
struct TRVTableInplaceParamStorage {
  bool Stored = false;
  int StartNo = 0, EndNo = 0, StartOffs = 0, EndOffs = 0;
  int Row = -1, Col = -1;
  TCustomRVItemInfo* PartialSelected = nullptr;
};

// The stored position of a cell sub-document.
class TRVTableStoreSubRVData : public TRVStoreSubRVData {
 public:
  TRVTableStoreSubRVData(int ARow, int ACol) : Row(ARow), Col(ACol) {}
  std::unique_ptr<TRVStoreSubRVData> Duplicate() const override;
  // By row, then column.
  int Compare(const TRVStoreSubRVData* StoreSub) const override;
  int Row, Col;
};

// ---- events -------------------------------------------------------------------------------------

using TRVTableDrawBorderEvent = std::function<void(
    TRVTableItemInfo* Sender, TCanvas* Canvas, int Left, int Top, int Right, int Bottom, TRVStyleLength Width,
    TColor LightColor, TColor Color, TColor BackgroundColor, TRVTableBorderStyle Style, bool Printing,
    TRVBooleanRect* VisibleBorders, int Row, int Col, bool& DoDefault)>;
using TRVTableDrawBackEvent =
    std::function<void(TRVTableItemInfo* Sender, TCanvas* Canvas, int Left, int Top, int Right, int Bottom,
                       bool TableSelected, bool CellSelected, bool Printing, int Row, int Col, bool& DoDefault)>;
using TRVCellEditingEvent =
    std::function<void(TRVTableItemInfo* Sender, int Row, int Col, bool Automatic, bool& AllowEdit)>;
using TRVCellEndEditEvent = std::function<void(TRVTableItemInfo* Sender, int Row, int Col, bool Clearing)>;

// ---- the result of a layout ------------------------------------------------------------------

class TRVTableItemFormattingInfo : public TObject {
 public:
  // ==== model (RVTable.cpp) ====
  explicit TRVTableItemFormattingInfo(bool CreateRows);
  ~TRVTableItemFormattingInfo() override;
  // Empties the four lists.
  virtual void Clear();
  // Sets their counts to 0 and keeps their memory.
  void QuickClear();

  // Device pixels: inner column widths, x of each column's cell area relative to the table, and
  // the same for rows.
  TRVIntegerList ColWidths, RowHeights, ColStarts, RowStarts;
  int FWidth = 0, FHeight = 0;
  // Only for printing copies.
  std::unique_ptr<TRVList> Rows;

  // ==== layout (RVTableLayout.cpp) ====

  // ==== painting (RVTablePaint.cpp) ====

  // ==== storage (RVTableRVF.cpp) ====

  // ==== printing (RVTablePrint.cpp) ====

  // ==== editing (RVTableEditing.cpp) ====
};
// Class references: the constructors of the formatting-info and cell classes a table makes.
using TRVTableItemFormattingInfoClass = std::unique_ptr<TRVTableItemFormattingInfo> (*)(bool CreateRows);
using TRVTableCellDataClass = TRVTableCellData* (*)(TRVTableRow* ARow);

// ---- the grid -----------------------------------------------------------------------------------

// One row of the grid: owns its cells (nil at positions covered by a merged cell).
class TRVTableRow : public TRVDataList {
 public:
  // ==== model (RVTable.cpp) ====
  TRVTableRow(int nCols, TRVTableRows* ARows, TCustomRVData* MainRVData);
  ~TRVTableRow() override;

  TCustomRVData* GetParentRVData() const override;
  TRVTableCellData* GetCell(int Index) const { return static_cast<TRVTableCellData*>(Get(Index)); }
  TRVTableCellData* operator[](int Index) const { return GetCell(Index); }
  // A new cell of the table's cell class, appended or inserted.
  TRVTableCellData* Add();
  TRVTableCellData* Insert(int Index);
  // A covered position (nil) inserted at Index.
  void InsertPointer(int Index);
  // An existing cell inserted at Index; its owner becomes this row.
  void InsertCell(int Index, TRVTableCellData* Cell);
  // Stores a cell or nil; a cell's owner becomes this row. The old object is not freed.
  void PutCell(int Index, TRVTableCellData* Cell);
  // The largest best height of the row's cells that span one row (style units).
  TRVStyleLength GetBestHeight() const;
  // The largest content height of the row's cells that span one row; 10 when that is 0.
  int GetHeight(TRVStyle* RVStyle) const;
  TRVTableRows* GetRows() const { return FRows; }

  TRVCellVAlign FVAlign = rvcTop;
  bool FPageBreakBefore = false;
  bool FKeepTogether = false;
  TRVTableRows* FRows;

  // ==== layout (RVTableLayout.cpp) ====

  // ==== painting (RVTablePaint.cpp) ====

  // ==== storage (RVTableRVF.cpp) ====

  // ==== printing (RVTablePrint.cpp) ====

  // ==== editing (RVTableEditing.cpp) ====
};

// The grid: owns its rows.
class TRVTableRows : public TRVList {
 public:
  // ==== model (RVTable.cpp) ====
  TRVTableRows(int nRows, int nCols, TCustomRVData* AMainRVData, TRVTableItemInfo* ATable);
  ~TRVTableRows() override;

  TRVTableRow* GetRow(int Index) const { return static_cast<TRVTableRow*>(Get(Index)); }
  TRVTableRow* operator[](int Index) const { return GetRow(Index); }
  // Frees every row, then appends nRows rows of nCols new cells.
  void Reset(int nRows, int nCols);
  // RVTableForgetListedItems for every cell of the grid.
  void ForgetAllListedItems();
  // The same without numbering the rest again, and without allocating (DropListedItem).
  void DropAllListedItems();
  // Appends a row of nCols new cells.
  TRVTableRow* Add(int nCols);
  // An existing row inserted at Index; its back-reference becomes this grid.
  void InsertRow(int Index, TRVTableRow* Row);
  // No rows, or a first row without positions.
  bool Empty() const;
  // The cell covering (ARow, ACol) and its own position.
  TRVTableCellData* GetMainCell(int ARow, int ACol, int& MRow, int& MCol) const;
  // Clips the spans to the grid; False when nothing is left to merge; raises on an empty
  // rectangle; True when (TopRow, LeftCol) holds a cell that does not already cover it.
  bool NormalizeMergeRect(int TopRow, int LeftCol, int& ColSpan, int& RowSpan) const;
  bool CanMergeCells(int TopRow, int LeftCol, int ColSpan, int RowSpan, bool AllowMergeRC) const;
  TRVTableItemInfo* GetTable() const { return FTable; }

  TCustomRVData* FMainRVData;
  TRVTableItemInfo* FTable;

  // ==== layout (RVTableLayout.cpp) ====

  // ==== painting (RVTablePaint.cpp) ====

  // ==== storage (RVTableRVF.cpp) ====

  // ==== printing (RVTablePrint.cpp) ====

  // ==== editing (RVTableEditing.cpp) ====
  // Merges the rectangle into the cell at (TopRow, LeftCol): the other cells' documents are
  // appended to it; the emptied cells go to the undo record (or are freed). With ChangeBestWidth
  // the merged cell's best width becomes the combined one.
  void MergeCells(int TopRow, int LeftCol, int ColSpan, int RowSpan, bool AllowMergeRC, bool ChangeBestWidth);

  // ==== cell editor (RVTableCellEditor.cpp) ====

  // ==== cell moves and relays (RVTableCellMoves.cpp) ====

  // ==== mouse and cell selection (RVTableMouse.cpp) ====

  // ==== structure commands (RVTableCommands.cpp) ====

  // ==== property setters (RVTableSetters.cpp) ====

  // ==== focus and chosen cell (RVTableFocus.cpp) ====

  // ==== grid editing (RVTableGrid.cpp) ====
  // Structure operations. Each keeps the grid invariants and, while undo is recorded for the
  // table, adds one record per elementary step to the editor's undo list. A bad index raises
  // "Invalid row or column index" before anything changes.
  void InsertCols(int Index, int Count, bool DivideBestWidth, int CopyIndex);
  void InsertRows(int Index, int Count, bool DivideBestHeight, int CopyIndex);
  void DeleteRows(int Index, int Count, bool DecreaseBestHeight);
  void DeleteCols(int Index, int Count, bool DecreaseBestWidth);
  void UnmergeCell(int Row, int Col, bool UnmergeCols, bool UnmergeRows);
  void UnmergeCells(int TopRow, int LeftCol, int RowCount, int ColCount, bool UnmergeCols, bool UnmergeRows);
  // Each returns the number of grid columns (rows) added.
  int SplitCellVertically(int Row, int Col, int Count);
  int SplitCellHorizontally(int Row, int Col, int Count);
  int SplitCellsVertically(int TopRow, int LeftCol, int RowCount, int ColCount, int Count);
  int SplitCellsHorizontally(int TopRow, int LeftCol, int RowCount, int ColCount, int Count);
  // Replaces the i-th listed cell (Rows[i], Cols[i]) by an empty cell with its attributes, spans
  // and first text and paragraph styles. With Removed the old cells are appended to it and told
  // they move to UndoRecord; without, their documents are only cleared.
  void ClearCells(std::vector<TRVTableCellData*>* Removed, const TRVIntegerList& Rows, const TRVIntegerList& Cols,
                  TRVUndoInfo* UndoRecord);

  // The table's item number while undo is recorded for it, else -1.
  int GetUndoItemNo() const;
  // A record of the class Make makes, added to the current undo list; nil when none records.
  TRVUndoModifyItemProps* AddUndo(TRVUndoModifyItemPropsClass Make, bool AffectWidth, bool AffectSize);

  // Elementary steps: each makes its change and records the record that takes it back (the
  // undo records call them for the opposite change).
  // Held: rows (a cell) an undone insertion kept, inserted again instead of new ones.
  void Do_InsertRows(int Row, int Count, std::vector<TRVTableRow*>* Held = nullptr);
  void Do_UninsertRows(int Row, int Count);
  void Do_InsertCell(int Row, int Col, TRVTableCellData** Held = nullptr);
  void Do_UninsertCell(int Row, int Col);
  void Do_SpreadOverEmptyCells(int Row, int Col, int ColSpan);
  void Do_UnspreadOverEmptyCells(int Row, int Col, int ColSpan);
  void Do_SetSpan(int Row, int Col, bool IsColSpan, int Span);
  void Do_ChangeEmptyCellStyles(int Row, int Col, int StyleNo, int ParaNo);
  void Do_FreeEmptyCells(int Row, int Col, int RowCount, int ColCount);
  void Do_UnfreeEmptyCells(int Row, int Col, int RowCount, int ColCount);
  void Do_InsertEmptyCells(int Row, int Col, int RowCount, int ColCount);
  void Do_UninsertEmptyCells(int Row, int Col, int RowCount, int ColCount);
  void Do_SplitCellHorz(int Row, int Col, int Row2, bool DecreaseHeight);
  void Do_JoinCellHorz(int Row, int Col, int Row2, TRVStyleLength OldBestHeight, bool DecreaseHeight);
  void Do_SplitCellVert(int Row, int Col, int Col2, bool DecreaseWidth);
  void Do_JoinCellVert(int Row, int Col, int Col2, TRVHTMLLength OldBestWidth, bool DecreaseWidth);
  void Do_DeleteRows(int Row, int Count);
  void Do_RestoreRows(int Row, std::vector<TRVTableRow*>& Rows);
  void Do_DeleteCols(int Col, int Count);
  void Do_RestoreCols(int Col, int Count, std::vector<TRVTableCellData*>& Cells);
  void Do_Merge(int Row, int Col, int ColSpan, int RowSpan, bool ChangeBestWidth);
  void Do_Unmerge(int Row, int Col, bool UnmergeCols, bool UnmergeRows);
  void Do_Remerge(int Row, int Col, int ColSpan, int RowSpan, bool UnmergeCols, bool UnmergeRows,
                  TRVHTMLLength BestWidth, TRVStyleLength BestHeight);
  // Clears the listed cells, the old cells going to the record while undo is recorded.
  void Do_ClearCells(const TRVIntegerList& Rows, const TRVIntegerList& Cols);
  void Do_RestoreClearedCells(const TRVIntegerList& Rows, const TRVIntegerList& Cols,
                              std::vector<TRVTableCellData*>& Cells);
  void Do_SetCellBestWidth(int Row, int Col, TRVHTMLLength Value);
  void Do_SetCellBestHeight(int Row, int Col, TRVStyleLength Value);
  // The visible sides of the table's (Row < 0) or the cell's border.
  void Do_SetVisibleBorders(int Row, int Col, bool Left, bool Right, bool Top, bool Bottom);
  void Do_SetRowVAlign(int Row, TRVCellVAlign Value);
  void Do_SetRowKeepTogether(int Row, bool Value);
  void Do_SetRowPageBreakBefore(int Row, bool Value);
};

// While a cell is edited its items are in the cell editor's document and the cell is empty. A
// writer of the table holds one of these for the time it writes: the edited cell gets its items
// back (the two documents trade item lists) and the table is taken as not edited, so that every
// writer, reading the cell, writes what the cell shows; the end of the scope undoes both.
class TRVEditedCellContent {
 public:
  explicit TRVEditedCellContent(TRVTableItemInfo* Table);
  ~TRVEditedCellContent();
  TRVEditedCellContent(const TRVEditedCellContent&) = delete;
  TRVEditedCellContent& operator=(const TRVEditedCellContent&) = delete;

 private:
  TRVTableItemInfo* FTable = nullptr;
  TObject* FEditor = nullptr;
  TCustomRVData* FCell = nullptr;
  TCustomRVData* FEditorData = nullptr;
  TRVWordEnumThread* FSpelling = nullptr;
};

// Before cells are freed rather than moved to an undo record: their notes, sequences, list markers
// and print fields, and those of the tables nested in them, leave the numbering lists of Host (the
// document the table lies in), and what stays there is numbered again unless Host's root is being
// cleared. Nothing is asked of Host when no item of the cells is in a list (cells of an undo
// record, cells already emptied).
void RVTableForgetListedItems(TCustomRVData* Host, const std::vector<TRVTableCellData*>& Cells);
// Items moved from one cell into another past the cells between them (cells merged, or the merge
// undone): the notes, sequences and list markers of Doc from item From on, and those of the tables
// among them, take the places of their new positions in the numbering lists, and the lists number
// them there.
void RVTableRelistMovedItems(TCustomRVData* Doc, int From);

// ---- the table item -------------------------------------------------------------------------

class TRVTableItemInfo : public TRVCustomTableItemInfo {
  TAVRELO_ITEM_CLASS(TRVTableItemInfo)
  TAVRELO_PERSISTENT(TRVTableItemInfo, TRVCustomTableItemInfo)
 public:
  // ==== model (RVTable.cpp) ====
  // One row and one column.
  explicit TRVTableItemInfo(TCustomRVData* RVData);
  TRVTableItemInfo(int nRows, int nCols, TCustomRVData* AMainRVData);
  static std::unique_ptr<TRVTableItemInfo> CreateEx(int nRows, int nCols, TCustomRVData* AMainRVData);
  ~TRVTableItemInfo() override;

  // ---- grid queries ----
  TRVTableCellData* GetCells(int Row, int Col) const { return FRows->GetRow(Row)->GetCell(Col); }
  TRVTableCellData* Cells(int Row, int Col) const { return GetCells(Row, Col); }
  int RowCount() const { return FRows->Count(); }
  int ColCount() const { return FRows->Count() == 0 ? 0 : FRows->GetRow(0)->Count(); }
  TRVTableRows* GetRows() const { return FRows.get(); }
  // The row and column of a cell (the cached place first), -1, -1 when it is not in the grid.
  bool GetCellPosition(const TRVTableCellData* Cell, int& Row, int& Col) const;

  // ---- size and place ----
  int GetWidth(TRVStyle* /*ARVStyle*/) override { return Fmt->FWidth; }
  int GetHeight(TRVStyle* /*ARVStyle*/) override { return Fmt->FHeight; }
  int GetTableWidth() const { return Fmt->FWidth; }
  int GetTableHeight() const { return Fmt->FHeight; }
  TRVStyle* GetRVStyle() const;
  int GetMyItemNo() override;
  TRVTableItemFormattingInfo* GetFormattingInfo() const { return Fmt.get(); }
  // The table's cell paddings converted through cursad when set, else to screen pixels.
  int GetDevHPadding() const;
  int GetDevVPadding() const;
  // The padding below a cell's text: what twice the padding rounded once leaves of it.
  int GetDevVPaddingBelow() const;

  // ---- virtual operations the table introduces ----
  virtual void AfterFormatting() {}
  virtual void AfterPagination() {}
  virtual void AfterDrawCellBackground(TCanvas* /*Canvas*/, int /*Row*/, int /*Col*/, const TRect& /*R*/) {}
  virtual TRVTableCellDataClass GetCellDataClass() const;
  virtual void BeforePaint() {}
  virtual void AfterPaint() {}
  virtual void AfterDrawCell(TCanvas* /*Canvas*/, int /*Row*/, int /*Col*/, const TRect& /*R*/) {}
  virtual TRVTableItemFormattingInfoClass GetFormattingInfoClass() const;

  // ---- published properties ----
  TColor GetColor(TRVTableColorProperty ColorType) const { return FColors[ColorType]; }
  void SetColor(TRVTableColorProperty ColorType, TColor Value);
  static TColor GetDefaultColorValue(TRVTableColorProperty ColorType);
  int GetIntegerProperty(int Index) const { return FIntegerProperties[static_cast<std::size_t>(Index)]; }
  void SetIntegerProperty(int Index, int Value);
  int GetHeadingRowCount() const { return FIntegerProperties[RVTableHeadingRowCountIndex]; }
  void SetHeadingRowCount(int Value) { SetIntegerProperty(RVTableHeadingRowCountIndex, Value); }
  int GetRowBandSize() const { return FIntegerProperties[RVTableRowBandSizeIndex]; }
  void SetRowBandSize(int Value) { SetIntegerProperty(RVTableRowBandSizeIndex, Value); }
  int GetColBandSize() const { return FIntegerProperties[RVTableColBandSizeIndex]; }
  void SetColBandSize(int Value) { SetIntegerProperty(RVTableColBandSizeIndex, Value); }
  TRVOpacity GetOpacity() const { return FOpacity; }
  void SetOpacity(TRVOpacity Value) {
    if (!SetIntPropertyRouted(u"Opacity", static_cast<int>(Value), false, false)) FOpacity = Value;
  }
  TGraphic* GetBackgroundImage() const;
  void SetBackgroundImage(TGraphic* Value);
  TRVItemBackgroundStyle GetBackgroundStyle() const;
  void SetBackgroundStyle(TRVItemBackgroundStyle Value);
  TRVGraphicHolder* GetBackgroundImageGraphicHolder() const;
  TRVBackground* GetBackground() const { return FBackground.get(); }
  bool HasBackgroundImage() const;
  const TRVUnicodeString& GetBackgroundImageFileName() const { return FBackgroundImageFileName; }
  void SetBackgroundImageFileName(const TRVUnicodeString& Value) { FBackgroundImageFileName = Value; }
  TRVTableOptions GetOptions() const { return FOptions; }
  void SetOptions(const TRVTableOptions& Value) { FOptions = Value; }
  TRVTablePrintOptions GetPrintOptions() const { return FPrintOptions; }
  void SetPrintOptions(const TRVTablePrintOptions& Value) { FPrintOptions = Value; }
  TRVHTMLLength GetBestWidth() const { return FBestWidth; }
  void SetBestWidth(TRVHTMLLength Value) {
    if (!SetIntPropertyRouted(u"BestWidth", static_cast<int>(Value), true, true)) FBestWidth = Value;
  }
  const TRVUnicodeString& GetTextRowSeparator() const { return FTextRowSeparator; }
  void SetTextRowSeparator(const TRVUnicodeString& Value) { FTextRowSeparator = Value; }
  const TRVUnicodeString& GetTextColSeparator() const { return FTextColSeparator; }
  void SetTextColSeparator(const TRVUnicodeString& Value) { FTextColSeparator = Value; }
  TRVStyleLength GetBorderWidth() const override { return FBorderWidth; }
  void SetBorderWidth(TRVStyleLength Value) {
    if (!SetIntPropertyRouted(u"BorderWidth", static_cast<int>(Value), true, true)) FBorderWidth = Value;
  }
  TRVTableBorderStyle GetBorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TRVTableBorderStyle Value) {
    if (!SetIntPropertyRouted(u"BorderStyle", static_cast<int>(Value), false, false)) FBorderStyle = Value;
  }
  TRVStyleLength GetBorderVSpacing() const { return FBorderVSpacing; }
  void SetBorderVSpacing(TRVStyleLength Value) {
    if (!SetIntPropertyRouted(u"BorderVSpacing", static_cast<int>(Value), true, false)) FBorderVSpacing = Value;
  }
  TRVStyleLength GetBorderHSpacing() const { return FBorderHSpacing; }
  void SetBorderHSpacing(TRVStyleLength Value) {
    if (!SetIntPropertyRouted(u"BorderHSpacing", static_cast<int>(Value), true, true)) FBorderHSpacing = Value;
  }
  TRVBooleanRect* GetVisibleBorders() const { return FVisibleBorders.get(); }
  void SetVisibleBorders(TRVBooleanRect* Value);
  TRVStyleLength GetCellHPadding() const { return FCellHPadding; }
  void SetCellHPadding(TRVStyleLength Value) {
    if (!SetIntPropertyRouted(u"CellHPadding", Value, true, true)) FCellHPadding = Value;
  }
  TRVStyleLength GetCellVPadding() const { return FCellVPadding; }
  void SetCellVPadding(TRVStyleLength Value) {
    if (!SetIntPropertyRouted(u"CellVPadding", Value, true, true)) FCellVPadding = Value;
  }
  // The rounded mean (halves to even) of the two paddings; writing sets both.
  TRVStyleLength GetCellPadding() const;
  void SetCellPadding(TRVStyleLength Value);
  TRVTableBorderStyle GetCellBorderStyle() const { return FCellBorderStyle; }
  void SetCellBorderStyle(TRVTableBorderStyle Value) {
    if (!SetIntPropertyRouted(u"CellBorderStyle", static_cast<int>(Value), false, false)) FCellBorderStyle = Value;
  }
  TRVStyleLength GetCellBorderWidth() const { return FCellBorderWidth; }
  void SetCellBorderWidth(TRVStyleLength Value) {
    if (!SetIntPropertyRouted(u"CellBorderWidth", static_cast<int>(Value), true, true)) FCellBorderWidth = Value;
  }
  TRVStyleLength GetCellVSpacing() const { return FCellVSpacing; }
  void SetCellVSpacing(TRVStyleLength Value) {
    if (!SetIntPropertyRouted(u"CellVSpacing", static_cast<int>(Value), true, false)) FCellVSpacing = Value;
  }
  TRVStyleLength GetCellHSpacing() const { return FCellHSpacing; }
  void SetCellHSpacing(TRVStyleLength Value) {
    if (!SetIntPropertyRouted(u"CellHSpacing", static_cast<int>(Value), true, true)) FCellHSpacing = Value;
  }
  TRVStyleLength GetVRuleWidth() const { return FVRuleWidth; }
  void SetVRuleWidth(TRVStyleLength Value) {
    if (!SetIntPropertyRouted(u"VRuleWidth", static_cast<int>(Value), false, false)) FVRuleWidth = Value;
  }
  TRVStyleLength GetHRuleWidth() const { return FHRuleWidth; }
  void SetHRuleWidth(TRVStyleLength Value) {
    if (!SetIntPropertyRouted(u"HRuleWidth", static_cast<int>(Value), false, false)) FHRuleWidth = Value;
  }
  bool GetVOutermostRule() const { return FVOutermostRule; }
  void SetVOutermostRule(bool Value) {
    if (!SetIntPropertyRouted(u"VOutermostRule", static_cast<int>(Value), false, false)) FVOutermostRule = Value;
  }
  bool GetHOutermostRule() const { return FHOutermostRule; }
  void SetHOutermostRule(bool Value) {
    if (!SetIntPropertyRouted(u"HOutermostRule", static_cast<int>(Value), false, false)) FHOutermostRule = Value;
  }
  // Stored rules of the component stream.
  bool IsCellHPaddingStored() const { return FCellHPadding != FCellVPadding && FCellHPadding != 1; }
  bool IsCellVPaddingStored() const { return FCellHPadding != FCellVPadding && FCellVPadding != 1; }
  bool IsCellPaddingStored() const { return FCellHPadding == FCellVPadding && FCellHPadding != 1; }

  // ---- the item's answers ----
  void GetSelectionBounds(int& StartRow, int& StartCol, int& RowOffs, int& ColOffs) override;
  void Select(int StartRow, int StartCol, int RowOffs, int ColOffs) override;
  // Forgets the cell as the one under the mouse (it is being destroyed or moved to undo).
  void ForgetLastCellMovedAbove(const TRVTableCellData* Cell) {
    if (FLastCellMovedAbove == Cell) FLastCellMovedAbove = nullptr;
  }

  // ---- fields (declared order) ----
  std::unique_ptr<TRVTableRows> FRows;
  TRVTableCellData* FLastCellMovedAbove = nullptr;
  TRVTableStates FState;
  int CachedItemNo = -1;
  int MyTop = 0, MyLeft = 0, MyClientTop = 0, MyClientLeft = 0;
  int MouseRow = -1, MouseCol = -1;
  int DRMin = 0, DRMax = 0, DRNo = 0, DRCoord = 0, DRDelta = 0;
  int FSelStartCol = -1, FSelStartRow = -1, FSelColOffs = 0, FSelRowOffs = 0;
  int BusyCount = 0;
  int FocusedCellRow = -1, FocusedCellCol = -1, ChosenCellRow = -1, ChosenCellCol = -1;
  int FMinWidthPlus = 0, FInplaceMinWidthPlus = 0;
  TRVStyleLength FCellVSpacing = 2, FCellHSpacing = 2, FCellHPadding = 1, FCellVPadding = 1, FBorderWidth = 0;
  TRVHTMLLength FBestWidth = 0;
  std::array<TColor, RVTableColorPropertyCount> FColors{};
  std::array<int, 3> FIntegerProperties{1, 1, 0};
  TRVStyleLength FCellBorderWidth = 0, FHRuleWidth = 0, FVRuleWidth = 0, FBorderHSpacing = 2, FBorderVSpacing = 2;
  TRVTableBorderStyle FBorderStyle = rvtbRaised, FCellBorderStyle = rvtbLowered;
  bool FHOutermostRule = false, FVOutermostRule = false;
  TRVTableOptions FOptions = RVTableDefaultOptions;
  TRVTablePrintOptions FPrintOptions = RVTableDefaultPrintOptions;
  TRVTableInplaceParamStorage FStoredInplace;
  TRVUnicodeString FTextRowSeparator, FTextColSeparator, FBackgroundImageFileName;
  std::unique_ptr<TRVBackground> FBackground;
  std::unique_ptr<TRVBooleanRect> FVisibleBorders;
  TRVOpacity FOpacity = 100000;
  TRVTableDrawBorderEvent FOnDrawBorder;
  TRVTableDrawBackEvent FOnDrawBackground;
  TRVCellEditingEvent FOnCellEditing;
  TRVCellEndEditEvent FOnCellEndEdit;
  std::unique_ptr<TRVTableItemFormattingInfo> Fmt;
  // The screen-and-device record of the layout or printing pass in progress; nil outside one.
  const TRVScreenAndDevice* cursad = nullptr;
  bool FMakingSelection = false;
  // The cell editor while a cell is edited (editing's).
  TObject* FInplaceEditor = nullptr;

 private:
  void InitTable(int nRows, int nCols, TCustomRVData* AMainRVData);

 public:
  // ==== layout (RVTableLayout.cpp) ====
  // The table's minimal width in device pixels for a screen-and-device record (cursad for the
  // call).
  int GetMinWidth(const TRVScreenAndDevice* sad, TCanvas* Canvas, TCustomRVData* RVData) override;
  // The formatter's call: lays the table out in DocWidth (a printing pass lays out the printing
  // draw item's own copy through LayoutPass).
  void OnDocWidthChange(int DocWidth, TRVDrawLineInfo* dli, TCanvas* Canvas, TCustomRVData* RVData,
                        const TRVScreenAndDevice* sad, int& HShift, int& Desc,
                        const TRVDocWidthChangeStates& State) override;
  // One layout pass on Info (the table's own or a printing copy) with cursad as set by the
  // caller: column widths, cell formatting, row heights and cell places.
  // For writers of a table that was never laid out (a document built in code and never shown):
  // a layout for the document's width, or 600 pixels; nothing when a layout is there.
  void EnsureLayoutForExport(TCustomRVData* ARVData);
  void LayoutPass(int DocWidth, TRVTableItemFormattingInfo* Info, TCanvas* Canvas,
                  const TRVDocWidthChangeStates& State);
  // The cell editor's cell changed its height and not its minimal width: while this is set
  // (InplaceChanged's reformatting), the layout keeps the column widths and the other cells'
  // formatting and only places the rows again (RowsPass).
  bool FOnlyEditedCellGrew = false;
  // The document width of the last full pass on Fmt (the rows-only pass needs the same).
  int FLayoutDocWidth = -1;
  // The rows-only pass on Fmt: the row heights, the table's height and the cells' vertical
  // places from the cells' present heights, with the columns and the cells' formatting of the
  // last pass. False (nothing done) when that pass cannot stand for a full one.
  bool RowsPass(int DocWidth);
  // A renumbering changed the number of a note, sequence or list marker in a cell (a nested
  // table's too): the table is marked changed, so that the next formatting of its paragraph lays
  // the cells out again.
  bool NumbersChangedInside() override;
  // Which column (row) boundary lies at a coordinate relative to the table (screen pixels): 0
  // the leading outer edge, ColCount (RowCount) the trailing one, i the one before column i; -1
  // for none.
  int GetVerticalRuleNo(int X, int& MinX, int& ZeroChangeX, bool IsStrict);
  int GetHorizontalRuleNo(int Y, int& MinY, int& ZeroChangeY, bool IsStrict);
  // The column (row) whose cell area holds the coordinate; -1 in a gap or outside.
  int GetColNoAt(int X) const;
  int GetRowNoAt(int Y) const;
  // Device pixels of a horizontal (vertical) length through cursad.
  int DevX(TRVStyleLength Value) const;
  int DevY(TRVStyleLength Value) const;
  // Column widths fixed by storage or by a printed part and the horizontal resolution they were
  // stored at. Layout takes them only when there is one per column and the resolution is above 0.
  std::vector<int> FFixedColWidths;
  int FFixedColWidthsPPI = 0;

  // ==== painting (RVTablePaint.cpp) ====
  // The colour a cell shows: CellOverrideColor, the cell's own, heading, last row, first and last
  // column, column bands, row bands, then (by the flags) the table's and the parent's colours.
  TColor GetCellColor(int Row, int Col, bool UseTableColor, bool UseParentBackground);
  bool IsCellTransparent(int Row, int Col);
  void PaintFullWidth(int Left, int Right, int Top, TCanvas* Canvas, const TRVItemDrawStates& State, TRVStyle* AStyle,
                      const TRect& ClipRect, TCustomRVData* ARVData, TRVDrawLineInfo* dli, int ExtraX, int ExtraY,
                      TRVPaintItemPart* PaintPart, bool ForMetafile) override;
  // The drawing routine shared by the screen and printing: background, rules, outer border and
  // every visible cell of the layout in Info, with the table's top-left corner at (X, Y) and an
  // empty Clip meaning everything. Rows FirstRow..LastRow (-1: from the clip, and to the end).
  void DrawTable(TCanvas* Canvas, int X, int Y, const TRect& Clip, const TRVItemDrawStates& State,
                 TRVTableItemFormattingInfo* Info, TRVColorMode ColorMode, TCustomRVData* RVData, bool Printing,
                 int FirstRow = -1, int LastRow = -1, const TRVTablePrintedCells* PrintedCells = nullptr);
  // One border rectangle: grid lines for the invisible sides, then the border in its style.
  void DrawBorder(TCanvas* Canvas, int Left, int Top, int Right, int Bottom, TRVStyleLength Width,
                  TRVTableBorderStyle Style, TColor Color, TColor LightColor, TColor BackgroundColor,
                  TRVBooleanRect* VisibleBorders, int Row, int Col, const TRect& Clip, bool Printing,
                  TRVColorMode ColorMode, TCustomRVData* RVData, int LineEnd);
  // What the table shows under a cell, painted into Rect (the cell editor's coordinates).
  void DrawBackgroundUnderCell(TCanvas* Canvas, TRVTableCellData* Cell, const TRect& Rect,
                               TRVGraphicInterface* GraphicInterface, bool AllowThumbnails);
  bool HasThumbnail() override;
  void FreeThumbnail() override;
  // Print-simulation drawing of a semi-transparent background: what lies under the table, the
  // table's picture or colour, and (for a cell) the cell's, composed in a bitmap of Area and
  // copied to the canvas.
  void ComposeBackground(TCanvas* Canvas, const TRect& Area, const TRect& TableRect, TRVTableCellData* Cell,
                         const TRect& CellRect, TRVColorMode ColorMode, TCustomRVData* RVData,
                         const TRVItemDrawStates& State);
  // The canvas x of the left edge of the document holding the table, negated (set by
  // PaintFullWidth for the page-break sign).
  int FPageBreakXShift = 0;

  // ==== storage (RVTableRVF.cpp) ====
  // The RVF record: header, name, extra properties, "colwidths", pictures flag, body stream.
  void SaveRVF(TStream* Stream, TCustomRVData* ARVData, int ItemNo, int AParaNo, const TRVUnicodeString& Name,
               TRVMultiDrawItemPart* Part, bool ForceSameAsPrev, const TRVScreenAndDevice* PSaD) override;
  // The same record for the cell selection only.
  void SaveRVFSelection(TStream* Stream, TCustomRVData* ARVData, int ItemNo, int AParaNo) override;
  bool ReadRVFLine(const TRVRawByteString& s, TCustomRVData* ARVData, int ReadType, int LineNo, int LineCount,
                   TRVUnicodeString& Name, TRVFReadMode& ReadMode, TRVFReadState& ReadState, bool UTF8Strings,
                   bool& AssStyleNameUsed) override;
  // Takes "colwidths"; false for any other name.
  bool SetExtraCustomProperty(const TRVRawByteString& PropName, const TRVUnicodeString& Value) override;
  int GetRVFExtraPropertyCount() override;
  void SaveRVFExtraProperties(TStream* Stream) override;
  void BeforeLoading(TRVLoadFormat FileFormat) override;
  void AfterLoading(TRVLoadFormat FileFormat) override;
  void AfterLoadingEx(TRVLoadFormat FileFormat, int Row, int ARowCount);
  // Stand-alone body streams (signature first, no length, no RVF lines around them).
  void SaveRowsToStream(TStream* Stream, int Index, int Count, bool Fragment);
  void SaveRectangleToStream(TStream* Stream, int TopRow, int LeftCol, int ARowCount, int AColCount,
                             bool SelectionOnly, bool Fragment);
  bool LoadFromStream(TStream* Stream);
  // False when the stream is damaged or a cell failed to load; the cells read stay.
  bool LoadFromStreamEx(TStream* Stream, int StartRow, int StartCol, bool Reset);
  // The table's block of the formatting stream.
  void SaveFormattingToStream(TStream* Stream) override;
  void LoadFormattingFromStream(TStream* Stream) override;
  void StartExport() override { ++BusyCount; }
  void EndExport() override { --BusyCount; }
  void Inserting(TCustomRVData* ARVData, TRVUnicodeString& AText, bool Safe) override;
  void Inserted(TCustomRVData* ARVData, int ItemNo) override;
  // "BackgroundImg" of the table ("T.BackgroundImg" in the body stream).
  void DefineProperties(TFiler& Filer) override;
  // The defined properties of the body stream's root: "C" and the row properties.
  // Carrier is the root's cell carrier: the reader calls Loaded on it when the whole body is read.
  void WriteCells(TWriter& Writer, TD& Carrier);
  void ReadCells(TReader& Reader, TD& Carrier);
  bool HasRowVAlign();
  bool HasRowFlag(bool PageBreak);
  void WriteRowVAlign(TWriter& Writer);
  void WriteRowFlags(TWriter& Writer, bool PageBreak);
  void ReadRowVAlign(TReader& Reader);
  void ReadRowFlags(TReader& Reader, bool PageBreak);

  // Set while a write or read of the body runs (the operation owns it); nil otherwise.
  TRVTableStreamSaveInfo* FStreamSaveInfo = nullptr;
  std::unique_ptr<TRVTableStoredColWidths> FStoredColWidths;

 private:
  // Writes the body stream with Info attached (signature and root record).
  void WriteBody(TStream* Stream, TRVTableStreamSaveInfo& Info);
  bool ReadBody(TStream* Stream, TRVTableStreamSaveInfo& Info);
  void WriteRecord(TStream* Stream, TCustomRVData* ARVData, int AParaNo, TRVMultiDrawItemPart* Part,
                   bool ForceSameAsPrev, const TRVScreenAndDevice* PSaD, bool Selection);
  // 0, 2, 4 or 5 while a record is read: the body's save type.
  int FReadSaveType = 0;
  // The item's name written on the record's name line.
  TRVUnicodeString FRVFName;

 public:

  // ==== printing (RVTablePrint.cpp) ====
  // The printing draw item of the table in the printed document RVData, with a printable copy of
  // every cell document.
  std::unique_ptr<TRVDrawLineInfo> CreatePrintingDrawItem(TCustomRVData* RVData, TParaInfo* ParaStyle,
                                                           const TRVScreenAndDevice& sad) override;
  // Prints the part of the page (nil: the whole table) with its top-left corner at (X, Y).
  void Print(TCanvas* Canvas, int X, int Y, int x2, bool Printing, bool Preview, bool Correction,
             const TRVScreenAndDevice& sad, TRVMultiDrawItemPart* Part, TRVColorMode ColorMode, TCustomRVData* ARVData,
             TRVDrawLineInfo* dli, int PageNo, bool ForMetafile) override;
  // The table's background, or the background of the cell FPrintData names, for printing.
  void DrawBackgroundForPrinting(TCanvas* Canvas, const TRect& Rect, const TRect& FullRect, TRVColorMode ColorMode,
                                 int ItemBackgroundLayer, class TRVGraphicInterface* GraphicInterface, bool AllowBitmaps);
  // The table's own background (colour at its opacity, or its picture) in Rect of the table's
  // rectangle FullRect, and one cell's background (colour from the cell and band rules, or its
  // picture) in the cell's rectangle Rect, as printing draws them through cursad.
  void PrintTableBackground(TCanvas* Canvas, const TRect& Rect, const TRect& FullRect, TRVColorMode ColorMode,
                            class TRVGraphicInterface* GraphicInterface);
  void PrintCellBackground(TCanvas* Canvas, const TRect& Rect, int Row, int Col, TRVColorMode ColorMode,
                           class TRVGraphicInterface* GraphicInterface);
  // Data: a row index; answers the y of that row (the table's height past the last row).
  TObject* GetSoftPageBreakDY(TObject* Data) override;
  void ClearSoftPageBreaks() override;
  // The last row of the band that merged cells tie to Row.
  int GetSplitRowBelow(int Row);
  // Whether the heading rows can repeat (no merged cell crosses the boundary below them).
  bool CanUseHeadingRowCount();
  int GetRealHeadingRowCount();
  // Whether a row from FromRow on (default: below the first row after the heading rows) starts a
  // new page.
  bool HasPageBreakInRows(int FromRow = -1);
  // Whether no main cell of row Row reaches below it.
  bool IsRowBoundaryFree(int Row);
  // Set while the table prints (made and freed by Print).
  class TRVTablePrintData* FPrintData = nullptr;

  // ==== editing (RVTableEditing.cpp) ====
  // Chosen and focused cell, cell sub-documents.
  virtual TRVUnicodeString GetCellBackgroundImageHTML(int /*Row*/, int /*Col*/) { return {}; }

  // ==== cell editor (RVTableCellEditor.cpp) ====
  // The cell editor (RVTableCellEditor.h) while a cell is edited, else nil.
  class TRVTableInplaceEdit* GetInplaceEdit() const;
  // The cell editor's document and the edited cell; nil when no cell is edited.
  TCustomRVFormattedData* GetInplaceEditorRVData() const;
  TRVTableCellData* GetEditedCell() const;
  // The cell editor and the edited position; nil, -1, -1 when no cell is edited.
  class TCustomViroZereEdit* GetEditedCell(int& Row, int& Col) const;
  // Opens the cell editor on the main cell at (Row, Col) of a table inserted in an editor's
  // document (ItemNo: the table's index there, or -1 to look it up). Nothing happens when the
  // cell may not be edited (OnCellEditing refuses, unless Unquestioning).
  void CreateInplace(int ItemNo, int Row, int Col, bool ABuildJumps, bool CaretAtStart, bool CaretAtEnd, bool SetTime,
                     bool Unquestioning);
  // Starts editing a cell (a table nested in a cell has its outer cell edited first); outside
  // edit mode the cell only becomes the chosen sub-document. Answers the cell's document.
  TCustomRVData* EditCell(int Row, int Col);
  void EditCellEx(int Row, int Col, bool Unquestioning);
  // OnCellEditing's answer (True without a handler).
  bool CanEditCell(int Row, int Col, bool Automatic);
  // Frees the cell editor (its items go back to the cell). Without Unchoose the editor closes in
  // the clearing state: the cell is not laid out again.
  void CloseInplace(bool Unchoose);
  // Places the cell editor over the rectangle of the table's document (at most 10000 pixels high
  // outside a page-layout editor: a taller cell scrolls in the editor).
  void SetInplaceBounds(int Left, int Top, int Width, int Height);
  // The table was placed at client point (X, Y) of its document: the cell editor follows its
  // cell's place and size (formatting its document again when the width changed).
  void AdjustInplacePlace(int X, int Y);
  // Closes the editor remembering the cell and the selection in it; RestoreInplace opens it
  // again there.
  void SaveInplace();
  void RestoreInplace();
  void UpdateStoredInplaceSelection();
  // The cell editor is being destroyed: its undo goes to the owner, its items back to the cell.
  void InplaceDeleted(bool Clearing);
  // Moves the cell editor's undo and redo steps into the owner's lists, one modify-item step
  // for each (DestroyLists: the editor is closing).
  void MergeInplaceUndo(bool DestroyLists);
  void FinalizeUndoGroup() override { MergeInplaceUndo(false); }
  // The cell editor's document changed.
  void InplaceChanged(class TCustomViroZereEdit* Sender, bool ClearRedo);
  // Refresh the cell editor after a change of paddings, rotation or alignment, colours.
  void UpdateInplacePaddings();
  void UpdateInplaceVAlign();
  void UpdateInplaceColor();
  // Whether the cell editor must be transparent (shows what lies below the cell).
  bool IsInplaceTransparent(int Row, int Col);

  // ==== cell moves and relays (RVTableCellMoves.cpp) ====
  // Directions of moves between cells; the first six equal TRVGetOutDirection.
  enum TRVCellDirection : std::uint8_t {
    rvcdLeft, rvcdUp, rvcdRight, rvcdDown, rvcdDocTop, rvcdDocBottom, rvcdNext, rvcdPrev
  };
  // The neighbouring main cell of (Row, Col) in direction Dir; False when there is none. Next
  // from the last cell adds a row copying the last one when CanAddRow and the table may change;
  // without a cell the computer beeps unless Quiet.
  bool GetCellTo(int Row, int Col, TRVCellDirection Dir, int& NewRow, int& NewCol, bool Quiet, bool CanAddRow);
  // The cell editor's caret tried to leave its document (Direction: a TRVGetOutDirection).
  void InplaceCaretGetOut(class TCustomViroZereEdit* Sender, int Direction);
  // A mouse button went down (Down) or up in the cell editor: posted to the root viewer as its
  // OnRVMouseDown (OnRVMouseUp) event (Button: a TMouseButton; X, Y: the editor's client
  // coordinates).
  void RelayInplaceMouse(bool Down, int Button, TShiftState Shift, int X, int Y);

  // ==== mouse and cell selection (RVTableMouse.cpp) ====
  // Mouse events of the table's document, in coordinates relative to the table's top-left
  // corner; True when the table handled the event.
  bool MouseMove(const TShiftState& Shift, int X, int Y, int ItemNo, TCustomRVData* RVData) override;
  bool MouseDown(int Button, const TShiftState& Shift, int X, int Y, int ItemNo, TCustomRVData* RVData) override;
  bool MouseUp(int Button, const TShiftState& Shift, int X, int Y, int ItemNo, TCustomRVData* RVData) override;
  void MouseLeave() override;
  // The main cell at a point of the table; with IgnoreBorders the nearest one (none only for an
  // empty grid).
  bool GetCellAt(int X, int Y, int& Row, int& Col, bool IgnoreBorders = false);
  bool IsCellSelected(int Row, int Col);
  // Anchors a cell selection at (Row, Col); False when the document or the table forbids it.
  bool StartSelecting(int Row, int Col, bool FromKeyboard);
  void SelectRows(int StartRow, int Count);
  void SelectCols(int StartCol, int Count);
  void Deselect();
  void DeselectPartial() override { Deselect(); }
  bool PartiallySelected() override { return FState.Contains(rvtsSelExists); }
  // The selection as a rectangle of grid positions (merged cells reaching into it included);
  // with IncludeEditedCell the edited cell counts as a one-cell selection.
  bool GetNormalizedSelectionBounds(bool IncludeEditedCell, int& TopRow, int& LeftCol, int& ColSpan, int& RowSpan);
  // Shift+arrow extension of a keyboard cell selection.
  void KeyDown(WORD Key, const TShiftState& Shift) override;
  // Pixel sizes measured from the row's (column's) start; one undo step each. With Shift the
  // table widens instead of the next column giving way.
  void ResizeRow(int Index, int Height);
  void ResizeCol(int Index, int Width, bool Shift);
  void AdjustInserted(int X, int Y, bool adjusty, TCustomRVData* RVData) override;

 private:
  // Sets rvstCompletelySelected on the selected cells (all cells, or only those in the union of
  // the old and the current selection when Old is given).
  void UpdateCellSel(const int* OldStartRow = nullptr, const int* OldStartCol = nullptr, const int* OldRowOffs = nullptr,
                     const int* OldColOffs = nullptr);
  void SelectionRect(int StartRow, int StartCol, int RowOffs, int ColOffs, int& TopRow, int& LeftCol, int& BottomRow,
                     int& RightCol) const;
  bool InCellContent(const TRVTableCellData* Cell, int X, int Y) const;
  TRVXorDrawingHandler RuleDrawingHandler();
  void DrawRule(TCustomRVFormattedData* RVData, TCanvas* Canvas, int X, int Y);
  void InvalidateDocument();
  void FinishSelectionDrag(const TShiftState& Shift, int X, int Y, int ItemNo, TCustomRVData* RVData);
  bool ColumnUsesPercent(int Col) const;
  void ResizeColAbsolute(int Col, int Width, bool NextColumn);
  void ResizeColPercent(int Col, int Width);

 public:
  // ==== structure commands (RVTableCommands.cpp) ====
  // Commands that change the structure or the content of several cells. Inside an editor each
  // is one undo step; a bad index raises "Invalid row or column index" before anything changes.
  void InsertCols(int Index, int Count, int CopyIndex, bool Select = true);
  void InsertRows(int Index, int Count, int CopyIndex, bool Select = true);
  // Next to the selection (or the edited cell); a beep without one.
  void InsertColsLeft(int Count);
  void InsertColsRight(int Count);
  void InsertRowsAbove(int Count);
  void InsertRowsBelow(int Count);
  // Deleting every row (column) would leave a table without a grid: refused with a beep.
  void DeleteRows(int Index, int Count, bool DecreaseHeight, bool EditCellAfter = true);
  void DeleteCols(int Index, int Count, bool DecreaseWidth, bool EditCellAfter = true);
  void DeleteSelectedRows();
  void DeleteSelectedCols();
  // Rows (columns) where no cell begins; one undo step per deleted row (column).
  void DeleteEmptyRows();
  void DeleteEmptyCols();
  void MergeCells(int TopRow, int LeftCol, int ColSpan, int RowSpan, bool AllowMergeRC);
  void MergeSelectedCells(bool AllowMergeRC);
  bool CanMergeSelectedCells(bool AllowMergeRC);
  void UnmergeCells(int TopRow, int LeftCol, int ColSpan, int RowSpan, bool UnmergeRows, bool UnmergeCols);
  void UnmergeSelectedCells(bool UnmergeRows, bool UnmergeCols);
  void SplitSelectedCellsVertically(int ColCount);
  void SplitSelectedCellsHorizontally(int RowCount);
  bool CanDeletePartiallySelected() override;
  void DeletePartiallySelected() override;
  // A style (ConvType: a TRVEStyleConversionType) applied to the content of the selected or all
  // cells through a hidden editor; one multi-cell record holds every cell's steps.
  void ApplyStyleConversionToSubRVDatas(int UserData, bool SelectedOnly, int ConvType) override;

  // The frame of a command; each does nothing unless the table lies in an editor's document.
  void BeginUndoBracket(TRVUndoType UndoType);
  void EndUndoBracket();
  int BeginModify(int ItemNo);
  void EndModify(int ItemNo, int ModifyData);
  void NotifyChange() { NotifyChangeEx(true); }
  void NotifyChangeEx(bool ClearRedo);
  void RecheckSpelling();
  bool OwnerAllowsChange();
  // The editor's document data holding the inserted table; nil otherwise.
  class TRVEditRVData* GetEditRVData() const;

 private:
  // The stand-in for opening the cell editor after a command (the cell editor's own entry point
  // replaces it).
  void EditCellAfterCommand(int Row, int Col);

 public:
  // ==== property setters (RVTableSetters.cpp) ====
  // Table properties while the table lies in a document: through the editor's item-property
  // undo in an editor's document, else stored by name.
  void SetPropertyWithUndo(const TRVUnicodeString& PropName, int Value, bool AffectSize, bool AffectWidth);
  void SetCellPropertyWithUndo(int ItemNo, const TRVUnicodeString& PropName, bool AffectSize, bool AffectWidth,
                               int Row, int Col, int Value);
  void SetCellStrPropertyWithUndo(int ItemNo, const TRVUnicodeString& PropName, int Row, int Col,
                                  const TRVUnicodeString& Value);
  // Routes a write accessor: True when the value went through the property path above (the
  // accessor then stores nothing itself).
  bool SetIntPropertyRouted(const char16_t* PropName, int Value, bool AffectSize, bool AffectWidth);
  void SetCellBestHeight(TRVStyleLength Value, int Row, int Col);
  void SetCellBestWidth(TRVHTMLLength Value, int Row, int Col);
  void SetCellRotation(TRVDocRotation Value, int Row, int Col);
  void SetCellOptions(const TRVTableCellOptions& Value, int Row, int Col);
  void SetCellColor(TColor Value, int Row, int Col);
  void SetCellOpacity(TRVOpacity Value, int Row, int Col);
  void SetCellBackgroundStyle(TRVItemBackgroundStyle Value, int Row, int Col);
  void SetCellBorderColor(TColor Value, int Row, int Col);
  void SetCellBorderLightColor(TColor Value, int Row, int Col);
  void SetCellVAlign(TRVCellVAlign Value, int Row, int Col);
  void SetCellVisibleBorders(bool Left, bool Top, bool Right, bool Bottom, int Row, int Col);
  void SetCellBackgroundImage(TGraphic* Value, int Row, int Col);
  void SetCellBackgroundImageFileName(const TRVUnicodeString& Value, int Row, int Col);
  void SetRowVAlign(TRVCellVAlign Value, int Row);
  void SetRowPageBreakBefore(bool Value, int Row);
  void SetRowKeepTogether(bool Value, int Row);
  void SetTableVisibleBorders(bool Left, bool Top, bool Right, bool Bottom);
  // The table's background picture (a copy of Value; null removes it) with its undo step.
  void SetTableBackgroundImage(TGraphic* Value);
  void AssignBackgroundImage(TGraphic* Graphic, bool Copy);
  virtual void AssignCellAttributesWithUndo(int Row, int Col, TRVTableCellData* SourceCell, bool IncludeSize,
                                            int DivColSpan, int DivRowSpan);
  virtual void AssignProperties(TRVTableItemInfo* Source);
  void ConvertToDifferentUnits(TRVStyleUnits NewUnits, TRVStyle* ARVStyle, bool Recursive) override;
  // Bounds every length of the table and of its cells as a document holds them
  // (TRVStyle::BoundedLength in the sheet's units), without undo.
  void BoundLengths();
  void BeforeUndoChangeProperty() override { FState.Exclude(rvtsInserted); }
  void AfterUndoChangeProperty() override {
    FState.Include(rvtsInserted);
    Changed();
  }

 private:
  // Runs Change with rvtsInserted taken away, putting it back on every way out.
  void WithoutInserted(const std::function<void()>& Change);
  void AfterCellPropertyChange(int Row, int Col, bool Paddings, bool VAlign);

 public:
  // ==== focus and chosen cell (RVTableFocus.cpp) ====
  bool EnterItem(TRVEnterDirection From, int Coord) override;
  void BuildJumps(int& StartJumpNo) override;
  bool MoveFocus(bool GoForward, TCustomRVData*& TopLevelRVData, int& TopLevelItemNo) override;
  void ClearFocus() override;
  bool AdjustFocusToControl(TObject* Control, TCustomRVData*& TopLevelRVData, int& TopLevelItemNo) override;
  bool OwnsControl(TObject* AControl) override;
  bool OwnsInplaceEditor(TObject* AEditor) override;
  void LaidOutAfterModify(TCustomRVData* ARVData, int ItemNo) override;
  bool GetCellWhichOwnsControl(TObject* AControl, int& ARow, int& ACol, int& AItemNo);
  TCustomRVData* GetSubRVData(std::unique_ptr<TRVStoreSubRVData>& StoreState, TRVSubRVDataPos Position,
                              TCustomRVData* CurRVData = nullptr) override;
  void ChooseSubRVData(TRVStoreSubRVData* StoreState) override;
  TCustomRVData* GetSubRVDataAt(int X, int Y, bool ReturnClosest) override;
  void CleanUpChosen() override;
  void ResetSubCoords() override;
  void ChooseCell(int Row, int Col);
  void UnchooseCell();
  bool ChosenCellHasSelection();
  // The chosen cell made valid: -1, -1 outside the grid, else the main cell of its position.
  void CheckChosenCell();
  void SetChosenCell(TRVTableCellData* Cell);
  // A cell whose focus moved to one of its items.
  void SetFocusedCell(TRVTableCellData* Cell);
  void SetFocusedCellEx(int Row, int Col, TCustomRVData* TopLevelRVData, int TopLevelItemNo);
  bool IsWhollySelected();
  void MarkStylesInUse(TRVDeleteUnusedStylesData* Data) override;
  void UpdateStyles(TRVDeleteUnusedStylesData* Data) override;
  void ChangeParagraphStyles(const TRVIntegerList* ParaMapList, const TRVIntegerList* NewIndices,
                             TRVIntegerList* OldIndices, int& Index) override;
  void ChangeTextStyles(const TRVIntegerList* TextMapList, const TRVIntegerList* NewIndices,
                        TRVIntegerList* OldIndices, int& Index) override;
  void MovingFromUndoList(int ItemNo, TCustomRVData* ARVData) override;
  void Hiding() override;
  bool GetBoolValue(TRVItemBoolProperty Prop) const override;
  bool GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* ARVStyle) override;
  bool GetExtraStrProperty(TRVExtraItemStrProperty Prop, TRVUnicodeString& Value) override;
  bool SetExtraStrProperty(TRVExtraItemStrProperty Prop, const TRVUnicodeString& Value) override;

 private:
  void ValidateFocusedCell();

 public:
  // ==== RTF export (RVTableRTF.cpp) ====
  // The table's colours and those of its cells, then what the cells' documents need.
  void FillRTFTables(TCustomRVRTFTables* RTFTables, TRVIntegerList* ListOverrideCountList,
                     TCustomRVData* ARVData) override;
  // Row by row: the row definition, a group per cell (cells' documents at Level + 1), the end of
  // the row; nested tables in the nesting destinations. Leaves no paragraph open behind it.
  void SaveRTF(TStream* Stream, TCustomRVData* ARVData, int ItemNo, int ALevel, TRVRTFSavingData* SavingData,
               TRVRTFDocType DocType, bool HiddenParent) override;

  // ==== HTML and text export (RVTableHTML.cpp) ====
  // One table element; each cell's document is written by the document's HTML writer (with CSS
  // when UseCSS).
  void SaveToHTML(TStream* Stream, TCustomRVData* ARVData, int ItemNo, const TRVUnicodeString& AText,
                  const TRVUnicodeString& Path, const TRVUnicodeString& imgSavePrefix, int& imgSaveNo,
                  TColor CurrentFileColor, const TRVSaveOptions& SaveOptions, bool UseCSS, TRVList* Bullets,
                  TRVHTMLListCSSList* ListBullets) override;
  // The cells' text, TextColSeparator after every grid position but a row's last, TextRowSeparator
  // after every row but the last (SavingData: a TRVTextSavingData or nil).
  TRVUnicodeString AsText(TCustomRVData* ARVData, int ItemNo, const TRVUnicodeString& AText,
                          TObject* SavingData) override;
  // The text of the selected cells, as UTF-16.
  void SaveTextSelectionW(TStream* Stream, TCustomRVData* ARVData, TObject* SavingData) override;

  // ==== DOCX export (RVTableDocX.cpp) ====
  // One w:tbl: the table properties, the grid, and a w:tr per row with a w:tc per cell start (the
  // cells' documents written by the body writer; a position covered from above gets "<w:p/>").
  void SaveOOXML(TStream* Stream, TCustomRVData* ARVData, int ItemNo, TRVDocXSavingData* SavingData,
                 bool HiddenParent) override;
  // (A table is a block of the body, never part of a run: GetBoolValue answers rvbpDocXInRun false.)

  // ==== grid editing (RVTableGrid.cpp) ====
  // A table placed in a document (or coming back from an undo record) is marked inserted by
  // Inserted (storage section); undo is recorded only for such a table. Moving to an undo record
  // takes the mark away.
  void MovingToUndoList(int ItemNo, TCustomRVData* ARVData, TObject* AContainerUndoItem) override;
  // The table changed (its state gets rvtsModified).
  void Changed() { FState.Include(rvtsModified); }
};
