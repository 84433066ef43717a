/*
 * Stores tables in RVF and reads them back: as a record in a document, as a stand-alone body of a
 * whole table or a rectangle, and as a separate stream of computed layout. Saving runs from
 * WriteRecord or SaveRectangleToStream through WriteBody to WriteCells, where a small wrapper
 * component presents one cell after another to the writer. Loading mirrors it from ReadRVFLine or
 * LoadFromStreamEx through ReadBody to ReadCells. The property callbacks receive just a reader or
 * writer, so rectangle, options and result travel in a TRVTableStreamSaveInfo attached to the
 * table meanwhile. Cells come before the row lists, which rely on the counts ReadCells stores.
 */
#include "engine/tables/RVTableRVF.h"

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/document/CustomRVData.h"
#include "engine/document/RVDataRootTypes.h"
#include "engine/document/RVLayoutInfo.h"
#include "engine/document/RVTextItems.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/foundation/RVError.h"
#include "engine/foundation/RVFMisc.h"
#include "engine/foundation/RVGrHandler.h"
#include "engine/foundation/RVGraphicHolder.h"
#include "engine/layout/RVBack.h"
#include "engine/layout/RVFormattedData.h"
#include "engine/styles/RVStyle.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTablePrint.h"
#include "platform/base/NLS.h"
#include "platform/graphics/Pictures.h"

namespace rvtablervf_detail {

const UnicodeString WrongEndOfCells = u"Wrong end of cells list";

// A grid of up to this many positions is accepted from any stream; beyond it every position must
// be matched by a byte still unread. A merged cell covers many positions with one record, so the
// bound cannot be tighter without refusing real tables; it keeps a damaged count from making
// millions of cell documents.
constexpr std::int64_t FreePositions = 4096;

// The upper limit for counts and lengths taken from a stream, checked before memory is allocated
// for them.
std::int64_t BytesLeft(TStream& s) { return s.GetSize() - s.GetPosition(); }

// Puts Info on the table for the time of one operation and restores the previous one.
class TSaveInfoScope {
 public:
  TSaveInfoScope(TRVTableItemInfo* Table, TRVTableStreamSaveInfo* Info) : FTable(Table), FPrev(Table->FStreamSaveInfo) {
    Table->FStreamSaveInfo = Info;
  }
  // Runs on exceptions too. Without it a failed operation would leave a pointer to a dead local,
  // and the stand-alone save and load functions would refuse to work from then on.
  ~TSaveInfoScope() { FTable->FStreamSaveInfo = FPrev; }
  TSaveInfoScope(const TSaveInfoScope&) = delete;
  TSaveInfoScope& operator=(const TSaveInfoScope&) = delete;

 private:
  TRVTableItemInfo* FTable;
  TRVTableStreamSaveInfo* FPrev;
};

// Pairs StartExport with EndExport even when writing a cell throws.
class TExportScope {
 public:
  explicit TExportScope(TRVTableItemInfo* Table) : FTable(Table) { Table->StartExport(); }
  ~TExportScope() { FTable->EndExport(); }
  TExportScope(const TExportScope&) = delete;
  TExportScope& operator=(const TExportScope&) = delete;

 private:
  TRVTableItemInfo* FTable;
};

TRVFOptions OptionsOf(TCustomRVData* RVData) {
  TRVDataRootProperties* rp = RVData ? RVData->GetRootProperties() : nullptr;
  // Without root properties the fallback is a binary body with pictures.
  return rp ? rp->RVFOptions : TRVFOptions{rvfoSavePicturesBody, rvfoSaveBinary};
}

// "BackgroundImg": a 32-bit length, the picture's class name, the picture with its size.
void WriteBackgroundImg(TStream& s, TGraphic* Graphic, TRVGraphicHolder* Holder) {
  std::string cls;
  // One byte is kept per character, so the name survives only if it has no characters above 0xFF;
  // the reader widens it again before looking the class up.
  for (char16_t c : Graphic->ClassName()) cls += static_cast<char>(c & 0xFF);
  const auto n = static_cast<std::int32_t>(cls.size());
  s.WriteBuffer(&n, 4);
  if (n > 0) s.WriteBuffer(cls.data(), n);
  Holder->SaveToStream(s, true);
}

// Nil when the block is empty or holds no readable picture. The class name's length is checked
// against the bytes left before anything is allocated for it.
std::unique_ptr<TGraphic> ReadBackgroundImg(TStream& s, bool IgnoreClasses, bool& Present) {
  // Present separates two null results. An empty block leaves the table's or cell's picture alone,
  // while a block whose picture can't be read makes the caller remove the old one.
  Present = BytesLeft(s) > 0;
  if (!Present) return nullptr;
  std::int32_t n = 0;
  s.ReadBuffer(&n, 4);
  if (n < 0 || n > BytesLeft(s)) throw EReadError(u"Invalid picture class name");
  std::string cls(static_cast<std::size_t>(n), '\0');
  if (n > 0) s.ReadBuffer(cls.data(), n);
  TGraphicClass gc = nullptr;
  // The name has been read by now even if classes are to be ignored, so the stream stands at the
  // picture in both cases.
  if (!IgnoreClasses && GraphicHandler) gc = GraphicHandler->GetGraphicClass(AnsiStringToUnicode(cls));
  if (gc && GraphicHandler) {
    std::unique_ptr<TGraphic> g = GraphicHandler->CreateGraphic(gc);
    if (g && LoadGraphicFromSizedStream(&s, g.get())) return g;
    // A known class that fails to load gives no picture; working the format out from the data is
    // left for names without a class.
    return nullptr;
  }
  return CreateGraphicFromSizedStream(&s);
}

bool IgnoreGraphicClasses(TRVTableItemInfo* Table) {
  TCustomRVData* data = Table->GetRows() ? Table->GetRows()->FMainRVData : nullptr;
  return OptionsOf(data).Contains(rvfoIgnoreGraphicClasses);
}

// The rows a write covers: heading rows first (print parts), then the rectangle's rows.
std::vector<int> WrittenRows(TRVTableItemInfo* Table, const TRVTableStreamSaveInfo& Info, int& HeadingCount) {
  std::vector<int> rows;
  HeadingCount = 0;
  if (Info.SaveHeadingRows)
    HeadingCount = std::clamp(Table->GetHeadingRowCount(), 0, std::min(Info.TopRow, Table->RowCount()));
  for (int r = 0; r < HeadingCount; ++r) rows.push_back(r);
  // With two heading rows, TopRow 5 and RowCount 3 the list is 0, 1, 5, 6, 7. The cells and the
  // row lists all use this order, which is what keeps them matched.
  for (int r = Info.TopRow; r < Info.TopRow + Info.RowCount && r < Table->RowCount(); ++r) rows.push_back(r);
  return rows;
}

// Merges the rectangle at (Row, Col) of a grid being read: the cells it covers are freed and their
// positions become nil. Unlike an editing merge it moves no content (the covered cells are new or
// are overwritten by the stream) and refuses, as damaged data, a rectangle that reaches into
// another merged cell.
void MergeForReading(TRVTableRows* Rows, int Row, int Col, int ColSpan, int RowSpan) {
  if (ColSpan < 1 || RowSpan < 1) throw EReadError(u"Invalid cell span");
  const int rowCount = Rows->Count();
  const int colCount = Rows->GetRow(Row)->Count();
  // A span that runs over the grid is cut, not refused: five rows starting at row 8 of ten become
  // two.
  RowSpan = std::min(RowSpan, rowCount - Row);
  ColSpan = std::min(ColSpan, colCount - Col);
  TRVTableCellData* main = Rows->GetRow(Row)->GetCell(Col);
  // The usual exit for a plain cell of 1 by 1, and for a cell already merged to the same size in a
  // grid that is being overwritten.
  if (RowSpan == main->FRowSpan && ColSpan == main->FColSpan) return;
  for (int r = Row; r < Row + RowSpan; ++r)
    for (int c = Col; c < Col + ColSpan; ++c) {
      if (r == Row && c == Col) continue;
      // A null position inside the cell's present rectangle is its own; a null position elsewhere
      // belongs to another merged cell, and taking it would give it two owners.
      const bool inOwn = r < Row + main->FRowSpan && c < Col + main->FColSpan;
      if (!inOwn && !Rows->GetRow(r)->GetCell(c)) throw EReadError(u"Overlapping merged cells");
    }
  // Shrinking is refused because the positions given up would stay null with no cell covering
  // them.
  if (RowSpan < main->FRowSpan || ColSpan < main->FColSpan) throw EReadError(u"Overlapping merged cells");
  // Deleting starts only after the whole rectangle has passed the checks, so a refused merge
  // leaves the grid as it was.
  for (int r = Row; r < Row + RowSpan; ++r)
    for (int c = Col; c < Col + ColSpan; ++c) {
      if (r == Row && c == Col) continue;
      TRVTableCellData* cell = Rows->GetRow(r)->GetCell(c);
      if (!cell) continue;
      Rows->GetRow(r)->PutCell(c, nullptr);
      delete cell;
    }
  main->FRowSpan = RowSpan;
  main->FColSpan = ColSpan;
}

}  // namespace rvtablervf_detail

using namespace rvtablervf_detail;

// ---- the wrappers ---------------------------------------------------------------------------------

const TClassInfo& TD::StaticClassInfo() {
  // The property reads the wrapper's current cell, so one TD object serves the whole grid once
  // FCell is pointed at the next cell.
  static const TClassInfo info =
      TClassInfoBuilder<TD>(u"TD", &inherited::StaticClassInfo()).Object(u"c", &TD::GetCell).Build();
  return info;
}

const TClassInfo& TRVTableSW::StaticClassInfo() {
  // Publishes the table itself as a property of the root component, so its own published
  // properties are stored next to the cell list.
  static const TClassInfo info = TClassInfoBuilder<TRVTableSW>(u"TRVTableSW", &inherited::StaticClassInfo())
                                     .Object(u"T", &TRVTableSW::GetT)
                                     .Build();
  return info;
}

// Declares the same names for reading and writing. The cell list is written unconditionally and
// first, because the row lists after it are applied to the row count that ReadCells found.
void TRVTableSW::DefineProperties(TFiler& Filer) {
  TRVTableItemInfo* t = FTable;
  Filer.DefineProperty(
      u"C", [this, t](TReader& r) { t->ReadCells(r, FTD); }, [this, t](TWriter& w) { t->WriteCells(w, FTD); }, true);
  // The tests for row data look at the rows about to be written, so they are evaluated only for a
  // writer; while loading, the stream decides which lists there are.
  const bool writing = dynamic_cast<TWriter*>(&Filer) != nullptr;
  Filer.DefineProperty(
      u"RowVAlign", [t](TReader& r) { t->ReadRowVAlign(r); }, [t](TWriter& w) { t->WriteRowVAlign(w); },
      writing && t->HasRowVAlign());
  Filer.DefineProperty(
      u"RowPageBreakBefore", [t](TReader& r) { t->ReadRowFlags(r, true); },
      [t](TWriter& w) { t->WriteRowFlags(w, true); }, writing && t->HasRowFlag(true));
  Filer.DefineProperty(
      u"RowKeepTogether", [t](TReader& r) { t->ReadRowFlags(r, false); },
      [t](TWriter& w) { t->WriteRowFlags(w, false); }, writing && t->HasRowFlag(false));
}

// ---- the body stream ------------------------------------------------------------------------------

void TRVTableItemInfo::WriteBody(TStream* Stream, TRVTableStreamSaveInfo& Info) {
  TRVEditedCellContent edited(this);
  TSaveInfoScope scope(this, &Info);
  TRVTableSW sw;
  sw.FTable = this;
  // Declared last and so destroyed first, while the wrapper and the save information it may still
  // use are alive.
  TRVWriter writer(*Stream);
  writer.WriteRootComponent(&sw);
}

bool TRVTableItemInfo::ReadBody(TStream* Stream, TRVTableStreamSaveInfo& Info) {
  TSaveInfoScope scope(this, &Info);
  TRVTableSW sw;
  sw.FTable = this;
  try {
    TReader reader(*Stream);
    reader.ReadRootComponent(&sw);
  } catch (...) {
    // Has to be called inside the handler, since it passes on the exception in progress. Errors it
    // lets through here become a failed load, with the table possibly filled in part.
    RVRethrowUnlessDataError();
    Info.LoadResult = false;
  }
  // Set after a failure as well, because the grid may have changed before the error.
  FState.Include(rvtsModified);
  return Info.LoadResult;
}

// Writes the row count, the column count and a list with one entry per cell: column span, row
// span, then the cell as a component. Covered positions have no entry, as the reader works them
// out from the spans. FStreamSaveInfo must be set, which WriteBody does.
void TRVTableItemInfo::WriteCells(TWriter& Writer, TD& td) {
  TRVTableStreamSaveInfo& info = *FStreamSaveInfo;
  TExportScope exportScope(this);
  int h = 0;
  const std::vector<int> rows = WrittenRows(this, info, h);
  Writer.WriteInteger(static_cast<std::int32_t>(rows.size()));
  // With no rows just the zero goes out, without column count or list; ReadCells stops at the same
  // point.
  if (rows.empty()) return;
  const int left = info.LeftCol;
  const int right = std::min(info.LeftCol + info.ColCount, ColCount());
  Writer.WriteInteger(static_cast<std::int32_t>(right - left));
  Writer.WriteListBegin();
  // The normalized cell selection, for selection saves.
  int selTop = 0, selLeft = 0, selBottom = -1, selRight = -1;
  if (info.SelectionOnly && FSelStartRow >= 0) {
    // The offsets are negative when the selection was made upwards or to the left: start 4 with
    // offset -2 covers rows 2 to 4. With no selection the initial bounds match no cell.
    selTop = std::min(FSelStartRow, FSelStartRow + FSelRowOffs);
    selBottom = std::max(FSelStartRow, FSelStartRow + FSelRowOffs);
    selLeft = std::min(FSelStartCol, FSelStartCol + FSelColOffs);
    selRight = std::max(FSelStartCol, FSelStartCol + FSelColOffs);
  }
  const bool printPart = info.Part != nullptr;
  // A merged cell reaching into the rectangle from outside can be met at several positions; the
  // set makes sure it is written at the first of them only.
  std::set<const TRVTableCellData*> written;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int r = rows[i];
    const bool heading = static_cast<int>(i) < h;
    const bool firstRectRow = static_cast<int>(i) == h;
    // Rows left in the block the row belongs to: merged cells are cut at its edge.
    const int blockEnd = heading ? h : info.TopRow + info.RowCount;
    for (int c = left; c < right; ++c) {
      // Reset for each cell, or the page and the printable copy of the previous cell would be used
      // for this one's document.
      info.CellPage = 1;
      info.CellPtblRVData = nullptr;
      TRVTableCellData* cell = GetCells(r, c);
      int mr = r, mc = c;
      if (!cell && !heading) {
        TRVTableCellData* main = FRows->GetMainCell(r, c, mr, mc);
        if (printPart) {
          // A merged cell continued from an earlier page is written again at the top of this one,
          // once, at its leftmost column.
          if (firstRectRow && mc == c) cell = main;
        } else if ((firstRectRow || c == left) && main && !(mr >= info.TopRow && mc >= left) && !written.count(main)) {
          cell = main;
        }
      }
      if (!cell) continue;
      written.insert(cell);
      if (printPart && !heading) {
        // The page of the cell's printable copy that this part shows.
        auto* part = static_cast<TRVTablePrintPart*>(info.Part);
        // Only the first row of a part can continue cells from the page before, and the cut line
        // holds the page number for each column.
        if (firstRectRow && part->FTableTopCutLine && c < part->FTableTopCutLine->Count())
          info.CellPage = part->FTableTopCutLine->Get(c);
        if (auto* owner = dynamic_cast<TRVTablePrintInfo*>(part->GetOwner()))
          info.CellPtblRVData = owner->GetCellCopy(mr, mc);
      }
      // The span still ahead of this position, cut at the rectangle: a cell of 3 columns starting
      // at column 1 is saved with 2 when the right limit is 3.
      const int colSpan = std::min(right - c, mc + cell->FColSpan - c);
      const int rowSpan = std::min(blockEnd - r, mr + cell->FRowSpan - r);
      Writer.WriteInteger(static_cast<std::int32_t>(colSpan));
      Writer.WriteInteger(static_cast<std::int32_t>(rowSpan));
      const bool selected = mr >= selTop && mr <= selBottom && mc >= selLeft && mc <= selRight;
      // Unselected cells in a saved selection keep their place and properties but lose document
      // and picture. A merged cell that starts outside the selection counts as unselected.
      info.NoContentCell = info.SelectionOnly && !selected ? cell : nullptr;
      td.FCell = cell;
      Writer.WriteComponent(&td);
      info.NoContentCell = nullptr;
    }
  }
  Writer.WriteListEnd();
}

void TRVTableItemInfo::ReadCells(TReader& Reader, TD& td) {
  TRVTableStreamSaveInfo& info = *FStreamSaveInfo;
  // The computed widths and positions belong to the previous grid and would not match the new one.
  Fmt->Clear();
  FState.Include(rvtsModified);
  const std::int32_t n = Reader.ReadInteger();
  if (n < 0) throw EReadError(WrongEndOfCells);
  // A load at a position, or one that must not reset, fills cells of the existing grid; otherwise
  // the grid is rebuilt to the stored size.
  const bool positioned = info.TopRow != 0 || info.LeftCol != 0 || info.NoReset;
  if (n == 0) {
    if (!positioned) FRows->Reset(0, 0);
    // Zero counts make the row lists that may follow be read without being applied to a row.
    info.RowCount = info.ColCount = 0;
    return;
  }
  const std::int32_t m = Reader.ReadInteger();
  const std::int64_t left = BytesLeft(Reader.Stream());
  // The product is taken in 64 bits, since two 32-bit counts can overflow. A claim of 1000 by 1000
  // is accepted only with at least 995904 bytes left.
  if (m < 0 || n > left || m > left || static_cast<std::int64_t>(n) * m > left + FreePositions)
    throw EReadError(u"Invalid table size");
  if (positioned) {
    // The existing grid is not enlarged: a block that doesn't fit entirely ends the load.
    if (RowCount() < info.TopRow + n || ColCount() < info.LeftCol + m) throw EReadError(WrongEndOfCells);
  } else {
    FRows->Reset(n, m);
  }
  Reader.ReadListBegin();
  // ReadRowVAlign and ReadRowFlags take these counts as the range of rows they may change.
  info.RowCount = n;
  info.ColCount = m;
  for (int r = info.TopRow; r < info.TopRow + n; ++r)
    for (int c = info.LeftCol; c < info.LeftCol + m; ++c) {
      TRVTableCellData* cell = GetCells(r, c);
      // Positions covered by a merged cell read earlier are null by now and have no entry in the
      // stream, so this walk stays in step with WriteCells.
      if (!cell) continue;
      if (Reader.EndOfList()) throw EReadError(WrongEndOfCells);
      const std::int32_t colSpan = Reader.ReadInteger();
      const std::int32_t rowSpan = Reader.ReadInteger();
      // Done before the cell's content is read, so the covered cells are gone when the loop gets
      // to them.
      MergeForReading(FRows.get(), r, c, colSpan, rowSpan);
      // A damaged cell ends the whole read: ReadBody turns the error into a failed load.
      cell->ResetProperties();
      td.FCell = cell;
      Reader.ReadComponent(&td);
    }
  // Entries left over mean that spans and grid disagree, which counts as an error just like a list
  // that is too short.
  if (!Reader.EndOfList()) throw EReadError(WrongEndOfCells);
  Reader.ReadListEnd();
}

bool TRVTableItemInfo::HasRowVAlign() {
  if (!FStreamSaveInfo) return false;
  int h = 0;
  // The list is stored only if some written row is not top aligned; without it, loading leaves the
  // rows' alignment as it is.
  for (int r : WrittenRows(this, *FStreamSaveInfo, h))
    if (FRows->GetRow(r)->FVAlign != rvcTop) return true;
  return false;
}

bool TRVTableItemInfo::HasRowFlag(bool PageBreak) {
  if (!FStreamSaveInfo) return false;
  int h = 0;
  for (int r : WrittenRows(this, *FStreamSaveInfo, h)) {
    TRVTableRow* row = FRows->GetRow(r);
    // One function serves both flags: true asks for the page break before a row, false for keeping
    // a row together.
    if (PageBreak ? row->FPageBreakBefore : row->FKeepTogether) return true;
  }
  return false;
}

void TRVTableItemInfo::WriteRowVAlign(TWriter& Writer) {
  int h = 0;
  Writer.WriteListBegin();
  // One number per written row, heading rows included, so the first entry fits the first row of
  // the loaded grid.
  for (int r : WrittenRows(this, *FStreamSaveInfo, h))
    Writer.WriteInteger(static_cast<std::int32_t>(FRows->GetRow(r)->FVAlign));
  Writer.WriteListEnd();
}

void TRVTableItemInfo::WriteRowFlags(TWriter& Writer, bool PageBreak) {
  int h = 0;
  Writer.WriteListBegin();
  for (int r : WrittenRows(this, *FStreamSaveInfo, h)) {
    TRVTableRow* row = FRows->GetRow(r);
    Writer.WriteBoolean(PageBreak ? row->FPageBreakBefore : row->FKeepTogether);
  }
  Writer.WriteListEnd();
}

void TRVTableItemInfo::ReadRowVAlign(TReader& Reader) {
  const TRVTableStreamSaveInfo& info = *FStreamSaveInfo;
  Reader.ReadListBegin();
  // Runs to the end of the list even past the last row, because ReadListEnd expects the end marker
  // next. Surplus entries are read and dropped.
  for (int r = info.TopRow; !Reader.EndOfList(); ++r) {
    const std::int32_t v = Reader.ReadInteger();
    // The range test relies on rvcTop being the lowest and rvcVDefault the highest alignment
    // value. It comes before the cast, so an unknown number can't get into a row.
    if (v < rvcTop || v > rvcVDefault) throw EReadError(u"Invalid row alignment");
    if (r < info.TopRow + info.RowCount && r < RowCount()) FRows->GetRow(r)->FVAlign = static_cast<TRVCellVAlign>(v);
  }
  Reader.ReadListEnd();
}

void TRVTableItemInfo::ReadRowFlags(TReader& Reader, bool PageBreak) {
  const TRVTableStreamSaveInfo& info = *FStreamSaveInfo;
  Reader.ReadListBegin();
  for (int r = info.TopRow; !Reader.EndOfList(); ++r) {
    const bool v = Reader.ReadBoolean();
    // The value has been read already, so skipping a surplus row keeps the list in step.
    if (r >= info.TopRow + info.RowCount || r >= RowCount()) continue;
    (PageBreak ? FRows->GetRow(r)->FPageBreakBefore : FRows->GetRow(r)->FKeepTogether) = v;
  }
  Reader.ReadListEnd();
}

void TRVTableItemInfo::DefineProperties(TFiler& Filer) {
  TRVFullLineItemInfo::DefineProperties(Filer);
  // False while no stream operation is running, so the picture is written only as part of a body
  // that asked for pictures.
  const bool pictures = FStreamSaveInfo && FStreamSaveInfo->SavePictures;
  Filer.DefineBinaryProperty(
      u"BackgroundImg",
      [this](TStream& s) {
        bool present = false;
        std::unique_ptr<TGraphic> g = ReadBackgroundImg(s, IgnoreGraphicClasses(this), present);
        if (!present) return;
        // The old picture goes first, so a stored picture that can't be read leaves none and not a
        // leftover.
        SetBackgroundImage(nullptr);
        if (g) SetBackgroundImage(g.get());
      },
      [this](TStream& s) { WriteBackgroundImg(s, GetBackgroundImage(), GetBackgroundImageGraphicHolder()); },
      pictures && HasBackgroundImage() && GetBackgroundImage());
}

void TRVTableCellData::DefineProperties(TFiler& Filer) {
  TRVItemFormattedData::DefineProperties(Filer);
  TRVTableItemInfo* table = GetTable();
  TRVTableStreamSaveInfo* info = table ? table->FStreamSaveInfo : nullptr;
  // The cell marked by WriteCells keeps its published properties but leaves out document and
  // picture.
  const bool content = !(info && info->NoContentCell == this);
  Filer.DefineBinaryProperty(
      u"Data",
      [this, info](TStream& s) {
        // The stored document replaces the cell's own, so nothing may remain in front of it.
        Clear();
        TColor color = clNone;
        if (!InsertRVFFromStream(&s, 0, color, nullptr, nullptr, false)) {
          // The flag records the failure in the shared result, and the exception stops the reading
          // of the remaining cells.
          if (info) info->LoadResult = false;
          throw EReadError(u"Cell document could not be read");
        }
      },
      [this, info](TStream& s) {
        // A printed part saves the page of the cell's printable copy it shows (none when the cell
        // finished on an earlier page).
        auto* copy = info ? dynamic_cast<TCustomMultiPagePtblRVData*>(info->CellPtblRVData) : nullptr;
        if (copy && copy->Pages && copy->Pages->Count() > 0) {
          // A page number of 0 or less leaves the block empty. A number above the page count falls
          // back to the last page: 3 with two pages saves page 2.
          if (info->CellPage > 0 &&
              !copy->SavePageAsRVF(&s, std::min(info->CellPage, copy->Pages->Count()), clNone, nullptr, nullptr))
            throw EWriteError(u"Stream write error");
          // Leaves here even when nothing was written, or the whole document would be saved in
          // place of one page.
          return;
        }
        if (!SaveRVFToStreamEx(&s, rvfss_Full, clNone, nullptr, nullptr, false))
          throw EWriteError(u"Stream write error");
      },
      content && HasData(true));
  Filer.DefineBinaryProperty(
      u"BackgroundImg",
      [this, table](TStream& s) {
        bool present = false;
        std::unique_ptr<TGraphic> g = ReadBackgroundImg(s, table && IgnoreGraphicClasses(table), present);
        if (!present) return;
        SetBackgroundImage(nullptr);
        if (g) SetBackgroundImage(g.get());
      },
      [this](TStream& s) { WriteBackgroundImg(s, GetBackgroundImage(), GetBackgroundImageGraphicHolder()); },
      content && info && info->SavePictures && HasBackgroundImage() && GetBackgroundImage());
}

// ---- the RVF record -------------------------------------------------------------------------------

int TRVTableItemInfo::GetRVFExtraPropertyCount() {
  // Must equal the number of lines SaveRVFExtraProperties writes. The record's header carries the
  // total, and ReadRVFLine finds the last two lines by counting from it.
  return TRVFullLineItemInfo::GetRVFExtraPropertyCount() + (FBackgroundImageFileName.empty() ? 0 : 1);
}

void TRVTableItemInfo::SaveRVFExtraProperties(TStream* Stream) {
  TRVFullLineItemInfo::SaveRVFExtraProperties(Stream);
  if (!FBackgroundImageFileName.empty()) WriteRVFExtraCustomStrProperty(Stream, "filename", FBackgroundImageFileName);
}

bool TRVTableItemInfo::SetExtraCustomProperty(const TRVRawByteString& PropName, const TRVUnicodeString& Value) {
  if (PropName == "filename") {
    FBackgroundImageFileName = Value;
    return true;
  }
  // Names other than these two are reported as not handled.
  if (PropName != "colwidths") return false;
  auto w = std::make_unique<TRVTableStoredColWidths>();
  const std::string text = UnicodeToAnsiString(Value);
  const char* p = text.c_str();
  int v = 0;
  // The value is the device resolution, the table width and then one width per column: "96 400 100
  // 300" gives 96, 400 and the widths 100 and 300. Reading stops at the first thing that is not a
  // number; ReadRVFLine checks the count against the grid later.
  if (ReadRVFInteger(p, w->ppxDevice) && ReadRVFInteger(p, w->TableWidth))
    while (*p && ReadRVFInteger(p, v)) w->ColWidths.Add(v);
  FStoredColWidths = std::move(w);
  return true;
}

// Puts together the record: a header, the name, the extra properties, the column widths if wanted,
// a line on pictures and the body. Part limits it to a printed page, Selection to the selected
// cells.
void TRVTableItemInfo::WriteRecord(TStream* Stream, TCustomRVData* ARVData, int AParaNo, TRVMultiDrawItemPart* Part,
                                   bool /*ForceSameAsPrev*/, const TRVScreenAndDevice* PSaD, bool Selection) {
  const TRVFOptions opts = OptionsOf(ARVData);
  const bool binary = opts.Contains(rvfoSaveBinary);
  const bool pictures = opts.Contains(rvfoSavePicturesBody);
  const bool pchars = ARVData && ARVData->GetOptions().Contains(rvoTagsArePChars);
  TRVTableStreamSaveInfo info(RowCount(), ColCount());
  info.SavePictures = pictures;
  if (auto* part = dynamic_cast<TRVTablePrintPart*>(Part); part && part->FRowIndices.Count() > 1) {
    // A printed page of a split table: the heading rows, then the page's rows. A part that stops
    // on a row boundary repeats its last row in its last entries, so the rows run to the last
    // one printed rather than over the entry count.
    info.SaveHeadingRows = true;
    info.Part = part;
    info.TopRow = part->FRowIndices.Get(0);
    int lastRow = info.TopRow;
    // The last entry is not counted, and the maximum absorbs repeated rows: 3, 4, 5, 6 ends at row
    // 5, and 3, 4, 4, 4 ends at row 4, which makes two rows.
    for (int k = 0; k + 1 < part->FRowIndices.Count(); ++k) lastRow = std::max(lastRow, part->FRowIndices.Get(k));
    info.RowCount = std::min(lastRow, RowCount() - 1) - info.TopRow + 1;
  }
  if (Selection && FSelStartRow >= 0) {
    info.SelectionOnly = true;
    // For start row 4 and offset -2 the rectangle begins at row 2 and has three rows.
    info.TopRow = std::max(0, std::min(FSelStartRow, FSelStartRow + FSelRowOffs));
    info.LeftCol = std::max(0, std::min(FSelStartCol, FSelStartCol + FSelColOffs));
    info.RowCount = std::abs(FSelRowOffs) + 1;
    info.ColCount = std::abs(FSelColOffs) + 1;
  }
  // The body first, so that a failure writes nothing of the record.
  TMemoryStream body;
  WriteBody(&body, info);
  // Widths are stored only for a part laid out for a device. They are in that device's pixels, so
  // the resolution is written with them.
  const bool colWidths = Part && PSaD && !Selection;
  // The three fixed lines are the name, the picture mode and the body. The header line itself is
  // not counted.
  const int lineCount = GetRVFExtraPropertyCount() + 3 + (colWidths ? 1 : 0);
  WriteRVFLine(Stream, std::to_string(StyleNo) + " " + std::to_string(lineCount) + " " +
                           RVFItemParaRef(ARVData, AParaNo, false) + " " +
                           std::to_string(ItemOptionsForRVF(ItemOptions, false)) + " " + (binary ? "2" : "0") + " " +
                           EncodeRVFStringField(pchars, Tag) + " ");
  WriteRVFLine(Stream, EncodeRVFString(FRVFName));
  SaveRVFExtraProperties(Stream);
  if (colWidths) {
    std::string line = "colwidths=" + std::to_string(PSaD->ppixDevice) + " " + std::to_string(Fmt->FWidth);
    for (int i = 0; i < Fmt->ColWidths.Count(); ++i) line += " " + std::to_string(Fmt->ColWidths.Get(i));
    WriteRVFLine(Stream, line);
  }
  // "2" says that the pictures were left out, which makes the loader ask the application for them.
  WriteRVFLine(Stream, pictures ? "1" : "2");
  // The binary body is preceded by its size, as it may contain line breaks; the text form is a
  // single line of hexadecimal digits.
  if (binary)
    WriteStreamWithSize(&body, Stream);
  else
    WriteRVFLine(Stream, StreamToHex(&body));
}

void TRVTableItemInfo::SaveRVF(TStream* Stream, TCustomRVData* ARVData, int /*ItemNo*/, int AParaNo,
                               const TRVUnicodeString& Name, TRVMultiDrawItemPart* Part, bool ForceSameAsPrev,
                               const TRVScreenAndDevice* PSaD) {
  // WriteRecord takes the name from this field, so it has to be set before the call.
  FRVFName = Name;
  WriteRecord(Stream, ARVData, AParaNo, Part, ForceSameAsPrev, PSaD, false);
}

void TRVTableItemInfo::SaveRVFSelection(TStream* Stream, TCustomRVData* ARVData, int ItemNo, int AParaNo) {
  FRVFName =
      ARVData && ItemNo >= 0 && ItemNo < ARVData->ItemCount() ? ARVData->GetItemText(ItemNo) : TRVUnicodeString();
  WriteRecord(Stream, ARVData, AParaNo, nullptr, false, nullptr, true);
}

bool TRVTableItemInfo::ReadRVFLine(const TRVRawByteString& s, TCustomRVData* ARVData, int ReadType, int LineNo,
                                   int LineCount, TRVUnicodeString& Name, TRVFReadMode& ReadMode,
                                   TRVFReadState& ReadState, bool UTF8Strings, bool& AssStyleNameUsed) {
  TRVStyle* st = ARVData ? ARVData->GetRVStyle() : nullptr;
  if (LineCount < 3) return false;
  if (LineNo == 0) {
    Name = DecodeRVFString(s, UTF8Strings, st ? st->DefCodePage : 0);
    FReadSaveType = ReadType;
    return true;
  }
  if (LineNo == LineCount - 2) {
    // Switched one line ahead, because the body that follows is a sized block and not text.
    if (ReadType == 2) ReadMode = rmBeforeBinary;
    FReadSaveType = ReadType;
    // Types 4 and 5 are the hexadecimal and binary forms without pictures: read type 2 with the
    // line "2" becomes 5.
    if (s == "2") FReadSaveType = ReadType == 0 ? 4 : ReadType == 2 ? 5 : ReadType;
    return true;
  }
  if (LineNo < LineCount - 1)
    return TRVFullLineItemInfo::ReadRVFLine(s, ARVData, ReadType, LineNo, LineCount, Name, ReadMode, ReadState,
                                            UTF8Strings, AssStyleNameUsed);
  TMemoryStream ms;
  if (FReadSaveType == 0 || FReadSaveType == 4) {
    if (!HexToStream(s, &ms)) return false;
  } else if (FReadSaveType == 2 || FReadSaveType == 5) {
    if (!s.empty()) ms.WriteBuffer(s.data(), static_cast<std::int64_t>(s.size()));
    // Writing left the position at the end, and ReadBody starts from the current position.
    ms.SetPosition(0);
  } else {
    return false;
  }
  // Set before the body is read, since the option to ignore picture classes is looked up in this
  // document.
  if (ARVData && FRows->FMainRVData != ARVData) FRows->FMainRVData = ARVData;
  TRVTableStreamSaveInfo info(RowCount(), ColCount());
  const bool ok = ReadBody(&ms, info);
  // Set on failure too, as the body was the record's last line.
  ReadState = rstSkip;
  // A stored width list serves only the grid it was made for.
  if (FStoredColWidths && (FStoredColWidths->ppxDevice <= 0 || FStoredColWidths->ColWidths.Count() != ColCount()))
    FStoredColWidths.reset();
  TRVDataRootEvents* events = ARVData ? ARVData->GetRootEvents() : nullptr;
  if (ok && (FReadSaveType == 4 || FReadSaveType == 5) && events) {
    // Pictures were not saved: the application supplies them.
    if (std::unique_ptr<TGraphic> g = events->RVFPictureNeeded(Name, this, -1, -1)) SetBackgroundImage(g.get());
    for (int r = 0; r < RowCount(); ++r)
      for (int c = 0; c < ColCount(); ++c)
        if (TRVTableCellData* cell = GetCells(r, c))
          if (std::unique_ptr<TGraphic> g = events->RVFPictureNeeded(TRVUnicodeString(), this, r, c))
            cell->SetBackgroundImage(g.get());
  }
  return ok;
}

// ---- stand-alone body streams ---------------------------------------------------------------------

void TRVTableItemInfo::SaveRowsToStream(TStream* Stream, int Index, int Count, bool Fragment) {
  SaveRectangleToStream(Stream, Index, 0, Count, ColCount(), false, Fragment);
}

void TRVTableItemInfo::SaveRectangleToStream(TStream* Stream, int TopRow, int LeftCol, int ARowCount, int AColCount,
                                             bool SelectionOnly, bool Fragment) {
  // The table has room for one operation's information at a time, so a stand-alone save can't
  // start inside another save or load.
  if (FStreamSaveInfo) throw EViroZereError(u"ViroZere Error");
  TRVTableStreamSaveInfo info(ARowCount, AColCount);
  info.TopRow = TopRow;
  info.LeftCol = LeftCol;
  info.SelectionOnly = SelectionOnly;
  info.SavePictures = OptionsOf(FRows->FMainRVData).Contains(rvfoSavePicturesBody);
  // The earlier state is kept so that the flag is cleared, on success and on failure alike, only
  // if it was not set before the call.
  const bool hadFragment = FState.Contains(rvtsSavingFragment);
  if (Fragment) FState.Include(rvtsSavingFragment);
  try {
    WriteBody(Stream, info);
  } catch (...) {
    if (!hadFragment) FState.Exclude(rvtsSavingFragment);
    throw;
  }
  if (!hadFragment) FState.Exclude(rvtsSavingFragment);
}

bool TRVTableItemInfo::LoadFromStream(TStream* Stream) { return LoadFromStreamEx(Stream, 0, 0, true); }

// Loads a block at the given position. A start other than (0, 0) keeps the existing grid even when
// Reset is true, as ReadCells then counts the load as positioned.
bool TRVTableItemInfo::LoadFromStreamEx(TStream* Stream, int StartRow, int StartCol, bool Reset) {
  if (FStreamSaveInfo) throw EViroZereError(u"ViroZere Error");
  TRVTableStreamSaveInfo info(RowCount(), ColCount());
  info.TopRow = StartRow;
  info.LeftCol = StartCol;
  info.NoReset = !Reset;
  return ReadBody(Stream, info);
}

// ---- the formatting stream ------------------------------------------------------------------------

void TRVTableItemInfo::SaveFormattingToStream(TStream* Stream) {
  const std::int32_t tag = -1;
  Stream->WriteBuffer(&tag, 4);
  // LoadFormattingFromStream reads these four lists, the size and the cells in exactly this order,
  // with no names in the stream to go by.
  Fmt->ColWidths.SaveToStream(*Stream);
  Fmt->RowHeights.SaveToStream(*Stream);
  Fmt->ColStarts.SaveToStream(*Stream);
  Fmt->RowStarts.SaveToStream(*Stream);
  const std::int32_t size[2] = {Fmt->FWidth, Fmt->FHeight};
  Stream->WriteBuffer(size, 8);
  for (int r = 0; r < RowCount(); ++r)
    for (int c = 0; c < ColCount(); ++c)
      if (TRVTableCellData* cell = GetCells(r, c)) {
        const std::int32_t rect[4] = {cell->FLeft, cell->FTop, cell->FWidth, cell->FHeight};
        Stream->WriteBuffer(rect, 16);
        if (!cell->SaveFormattingToStream(Stream)) throw EWriteError(u"Stream write error");
      }
}

void TRVTableItemInfo::LoadFormattingFromStream(TStream* Stream) {
  Fmt->ColWidths.LoadFromStream(*Stream);
  Fmt->RowHeights.LoadFromStream(*Stream);
  Fmt->ColStarts.LoadFromStream(*Stream);
  Fmt->RowStarts.LoadFromStream(*Stream);
  // The grid must be loaded before its formatting. Only the width and height counts are compared
  // with it, and a mismatch ends the load before a cell is touched.
  if (Fmt->ColWidths.Count() != ColCount() || Fmt->RowHeights.Count() != RowCount())
    throw EReadError(u"Formatting of another grid");
  std::int32_t size[2] = {};
  Stream->ReadBuffer(size, 8);
  Fmt->FWidth = size[0];
  Fmt->FHeight = size[1];
  for (int r = 0; r < RowCount(); ++r)
    for (int c = 0; c < ColCount(); ++c)
      if (TRVTableCellData* cell = GetCells(r, c)) {
        std::int32_t rect[4] = {};
        Stream->ReadBuffer(rect, 16);
        cell->FLeft = rect[0];
        cell->FTop = rect[1];
        cell->FWidth = rect[2];
        cell->FHeight = rect[3];
        if (!cell->LoadFormattingFromStream(Stream)) throw EReadError(u"Invalid cell formatting");
      }
}

// ---- loading and insertion hooks ------------------------------------------------------------------

void TRVTableItemInfo::BeforeLoading(TRVLoadFormat FileFormat) {
  // Content that comes from a file is not a newly made table, so Inserted later returns before
  // running its steps for the items.
  if (FileFormat == rvlfRTF || FileFormat == rvlfRVF || FileFormat == rvlfOther) FState.Exclude(rvtsJustCreated);
}

void TRVTableItemInfo::AfterLoading(TRVLoadFormat FileFormat) {
  // The lengths as read, in the document's units by now: figures at an Integer's limits made a
  // table hundreds of millions of pixels wide.
  BoundLengths();
  AfterLoadingEx(FileFormat, 0, RowCount());
}

void TRVTableItemInfo::AfterLoadingEx(TRVLoadFormat FileFormat, int Row, int ARowCount) {
  // The rows are cut to the grid on both ends: start -1 with a count of 3 handles rows 0 and 1.
  for (int r = std::max(Row, 0); r < Row + ARowCount && r < RowCount(); ++r)
    for (int c = 0; c < ColCount(); ++c)
      if (TRVTableCellData* cell = GetCells(r, c))
        for (int i = 0; i < cell->ItemCount(); ++i) {
          // A note or list marker read into the cell before the table had its place in the
          // document was listed where no note or marker before it could be found, first: now it
          // is listed after that one.
          cell->DeleteSeqFromList(cell->GetItem(i), /*Clearing=*/false);
          cell->DeleteMarkerFromList(cell->GetItem(i), /*Clearing=*/false);
          cell->DoOnAddSpecialItem(i);
          cell->GetItem(i)->AfterLoading(FileFormat);
        }
}

// Prepares the table for its new document. A null ARVData is allowed and clears both the inserted
// and the edit mode flags.
void TRVTableItemInfo::Inserting(TCustomRVData* ARVData, TRVUnicodeString& AText, bool Safe) {
  FRows->FMainRVData = ARVData;
  if (ARVData)
    FState.Include(rvtsInserted);
  else
    FState.Exclude(rvtsInserted);
  // Edit mode follows the outermost document, so a table nested in a cell of an editor gets it as
  // well.
  if (ARVData && dynamic_cast<TRVEditRVData*>(ARVData->GetRootData()))
    FState.Include(rvtsEditMode);
  else
    FState.Exclude(rvtsEditMode);
  for (int r = 0; r < RowCount(); ++r)
    for (int c = 0; c < ColCount(); ++c)
      if (TRVTableCellData* cell = GetCells(r, c)) {
        // A cell's document must not be without items, so an empty one receives an empty text
        // item.
        if (cell->ItemCount() == 0) cell->AddNL(TRVUnicodeString(), 0, 0);
        cell->FList = FRows->GetRow(r);
      }
  TRVFullLineItemInfo::Inserting(ARVData, AText, Safe);
}

void TRVTableItemInfo::Inserted(TCustomRVData* ARVData, int ItemNo) {
  TRVCustomTableItemInfo::Inserted(ARVData, ItemNo);
  // Placed in a document (or back from an undo record): property changes are now recorded.
  FState.Include(rvtsInserted);
  // Tables that were loaded or have been through this once stop here, so the steps below run only
  // once for a new table.
  if (!FState.Contains(rvtsJustCreated)) return;
  const bool root = ARVData && ARVData->GetFlags().Contains(rvflRoot);
  const bool nested = ARVData && ARVData->GetParentData() != nullptr;
  // If the destination is neither a root document nor inside one with a parent, the flag stays set
  // and the items' steps wait for a later insertion.
  if (!root && !nested) return;
  for (int r = 0; r < RowCount(); ++r)
    for (int c = 0; c < ColCount(); ++c)
      if (TRVTableCellData* cell = GetCells(r, c))
        for (int i = 0; i < cell->ItemCount(); ++i) {
          cell->DoOnAddSpecialItem(i);
          cell->GetItem(i)->Inserted(cell, i);
        }
  FState.Exclude(rvtsJustCreated);
}
