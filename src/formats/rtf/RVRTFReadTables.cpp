// Tables of the RTF builder. RTF has no table object: paragraphs end cells and rows, and each row
// lists its cells' right boundaries. Every row is read into a one-row scratch table; at the row's
// end it is merged into the real table on a common grid of column boundaries (HRules), merging
// cells where rows disagree. At the table's end the border, spacing and padding figures of all
// rows become the table's properties and the table is placed as one item.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "engine/document/CustomRVData.h"
#include "engine/document/RVTextItems.h"
#include "engine/foundation/RVError.h"
#include "engine/styles/RVStyle.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellData.h"
#include "formats/rtf/RVRTFProps.h"
#include "formats/rtf/RVRTFReader.h"
#include "formats/rtf/RVRTFReaderState.h"
#include "formats/rtf/RVRTFTableProps.h"

namespace rvrtfreadtables_detail {

// Sides of the outermost-border accumulators, in the order of TRVRTFSide.
constexpr int SideLeft = rtf_side_Left, SideTop = rtf_side_Top, SideRight = rtf_side_Right,
              SideBottom = rtf_side_Bottom;

// A table grid grows one column per distinct boundary (word processors stop at 63 columns); a file
// whose rows all disagree could ask for a grid of rows x boundaries cells, each new column costing
// a pass over all rows. Past these limits boundaries snap to the nearest existing one and further
// rows join the last one, so that no file costs more than a bounded grid.
constexpr int MaxTableColumns = 128;
constexpr long long MaxTableCells = 1 << 20;

int RoundEven(double Value) {
  const double r = std::nearbyint(Value);
  if (r > 2147483647.0) return 2147483647;
  if (r < -2147483647.0) return -2147483647;
  return static_cast<int>(r);
}

bool HasBorder(const TRVRTFParaBorder* Border, int Side) {
  if (!Border) return false;
  const TRVRTFBorderSide* s = Border->FindSide(static_cast<TRVRTFSide>(Side));
  return s && s->FBorderType != rtf_brdr_None;
}

const TRVRTFBorderSide* SideOf(const TRVRTFParaBorder* Border, int Side) {
  if (!HasBorder(Border, Side)) return nullptr;
  return Border->FindSide(static_cast<TRVRTFSide>(Side));
}

// Frees the content of every cell of a table that is not placed, so that its notes, sequences and
// markers leave the document's numbering lists first: a cell's destructor frees its items without
// that.
void ClearTableCells(TRVTableItemInfo* Table) {
  if (!Table) return;
  for (int r = 0; r < Table->RowCount(); ++r)
    for (int c = 0; c < Table->ColCount(); ++c)
      if (TRVTableCellData* cell = Table->GetCells(r, c)) cell->Clear();
}

// The cell that covered a column when last looked for, with its own row and column.
struct TCoveringCell {
  TRVTableCellData* Cell = nullptr;
  int Row = -1, Col = -1;
};

// The cell covering (Row, Col), as the grid's GetMainCell finds it, but through the cell that
// covered the column last when it still does: a cell merged down over thousands of rows would
// otherwise be looked for by walking up all of them at every row.
TRVTableCellData* CoveringCell(TRVTableItemInfo* T, std::vector<TCoveringCell>& Known, int Row, int Col, int& MRow,
                               int& MCol) {
  TRVTableRows* rows = T->GetRows();
  const auto at = static_cast<std::size_t>(Col);
  if (at < Known.size()) {
    const TCoveringCell& k = Known[at];
    if (k.Cell && k.Row <= Row && k.Col <= Col && k.Row < rows->Count() && k.Col < rows->GetRow(k.Row)->Count() &&
        rows->GetRow(k.Row)->GetCell(k.Col) == k.Cell && Row - k.Row < k.Cell->GetRowSpan() &&
        Col - k.Col < k.Cell->GetColSpan()) {
      MRow = k.Row;
      MCol = k.Col;
      return k.Cell;
    }
  }
  TRVTableCellData* cell = rows->GetMainCell(Row, Col, MRow, MCol);
  if (cell) {
    if (Known.size() <= at) Known.resize(at + 1);
    Known[at] = {cell, MRow, MCol};
  }
  return cell;
}

struct TClearCellsOnExit {
  std::unique_ptr<TRVTableItemInfo>& Table;
  ~TClearCellsOnExit() { ClearTableCells(Table.get()); }
};

}  // namespace rvrtfreadtables_detail

// One open table: what to restore when it ends and the figures collected from its rows.
struct TTableSubDataInfo : TSubDataInfo {
  TTableSubDataInfo() = default;
  TTableSubDataInfo(const TTableSubDataInfo&) = delete;
  TTableSubDataInfo& operator=(const TTableSubDataInfo&) = delete;
  ~TTableSubDataInfo() override {
    rvrtfreadtables_detail::ClearTableCells(lastrow.get());
    rvrtfreadtables_detail::ClearTableCells(table.get());
  }
  TRVUnicodeString BookmarkName;
  std::vector<int> HRules;  // sorted column boundaries in twips
  std::unique_ptr<TRVTableItemInfo> table;
  std::unique_ptr<TRVTableItemInfo> lastrow;
  // The scratch row's cells beyond its first, emptied and taken out of it at a row's end and put
  // back at the next row's cell ends, instead of being freed and made anew for every row. They
  // still name the scratch row as theirs, and go before it (declared after it).
  std::vector<std::unique_ptr<TRVTableCellData>> SpareCells;
  TRVRTFAlignment Alignment = rtf_al_Left;
  bool AlignmentDefined = false, AlignmentEqual = true;
  long long VSpacingTw = 0;
  int VBorderSpacing1Tw = 0, VBorderSpacing2Tw = 0;
  long long HSpacingTw = 0;
  long long CellHPaddingTw = 0, CellVPaddingTw = 0;
  int CellHPaddingCount = 0, CellVPaddingCount = 0;
  int BestWidth = 0;
  long long BorderWidthTw = 0;
  int BorderCount = 0;
  long long CellBorderWidthTw = 0;
  int CellBorderCount = 0, CellCount = 0;
  long long OutermostCellBorderWidthTw[4] = {0, 0, 0, 0};
  int OutermostCellBorderCount[4] = {0, 0, 0, 0};
  bool UseHSpacing = false, UseCellVSpacing = false, UseBorderVSpacing = false, UsePrevBottomSpacing = false;
  int PrevBottomSpacingTw = 0;
  bool HasPrevBottomSpacing = false;
  bool Word2000 = false;
  bool CellFlatBorder = true;
  bool ViroZereSpecial = false;
  int OwnParaNo = -1;  // the table's paragraph style as the file gave it (-1: none given)
  bool RowFinished = false;
  bool IsLastRow = false;
  bool Hidden = true;
  bool PageBreakBefore = false;
  int LastRowWidth = 0;  // the latest row's width, for Finalize
  // Per column, the cell a vertically merged cell of the next row continues.
  std::vector<rvrtfreadtables_detail::TCoveringCell> VMergeMains;

  // Bottom outermost cell borders of the rows so far become inner ones (a further row comes).
  void BottomBordersInner() {
    CellBorderWidthTw += OutermostCellBorderWidthTw[rvrtfreadtables_detail::SideBottom];
    CellBorderCount += OutermostCellBorderCount[rvrtfreadtables_detail::SideBottom];
    OutermostCellBorderWidthTw[rvrtfreadtables_detail::SideBottom] = 0;
    OutermostCellBorderCount[rvrtfreadtables_detail::SideBottom] = 0;
  }
  void SideBordersInner(int Side) {
    CellBorderWidthTw += OutermostCellBorderWidthTw[Side];
    CellBorderCount += OutermostCellBorderCount[Side];
    OutermostCellBorderWidthTw[Side] = 0;
    OutermostCellBorderCount[Side] = 0;
  }
  void Finalize(TRVStyle* RVStyle, int DefStyleNo, int DefParaNo, bool ExplicitTableWidth, bool AutoHideGridLines,
                bool UseSingleCellPadding);
};

void TTableSubDataInfo::Finalize(TRVStyle* RVStyle, int DefStyleNo, int DefParaNo, bool ExplicitTableWidth,
                                 bool AutoHideGridLines, bool UseSingleCellPadding) {
  TRVTableItemInfo* T = table.get();
  auto Tw = [RVStyle](long long x) {
    const long long c = std::clamp<long long>(x, -2000000000LL, 2000000000LL);
    return RVStyle->TwipsToUnits(static_cast<TRVStyleLength>(c));
  };
  auto Avg = [](long long Sum, int Count) {
    return Count > 0 ? rvrtfreadtables_detail::RoundEven(static_cast<double>(Sum) / Count) : 0;
  };
  if (CellFlatBorder) T->SetCellBorderStyle(rvtbColor);
  if (T->GetColor(rvtcBorderColor) == T->GetColor(rvtcBorderLightColor)) T->SetBorderStyle(rvtbColor);
  // Padding.
  if (UseSingleCellPadding) {
    const int n = CellHPaddingCount + CellVPaddingCount;
    T->SetCellPadding(n > 0 ? Tw(Avg(CellHPaddingTw + CellVPaddingTw, n)) : 0);
  } else {
    T->SetCellHPadding(CellHPaddingCount > 0 ? Tw(Avg(CellHPaddingTw, CellHPaddingCount)) : 0);
    T->SetCellVPadding(CellVPaddingCount > 0 ? Tw(Avg(CellVPaddingTw, CellVPaddingCount)) : 0);
  }
  // Width.
  if (ViroZereSpecial) {
    T->SetBestWidth(BestWidth > 0 ? Tw(BestWidth) : BestWidth);
  } else if (BestWidth > 0) {
    T->SetBestWidth(Tw(BestWidth));
  } else if (BestWidth < 0) {
    T->SetBestWidth(BestWidth / 50);
  } else if (ExplicitTableWidth && HRules.size() >= 2) {
    T->SetBestWidth(Tw(static_cast<long long>(HRules.back()) - HRules.front()));
  }
  // Border widths; in a pixel sheet a width that rounds to nothing but was visible stays 1.
  auto WidthOf = [&](long long Sum, int Count) {
    const int avgTw = Avg(Sum, Count);
    int w = Tw(avgTw);
    if (w == 0 && avgTw > 4 && RVStyle->Units == rvstuPixels) w = 1;
    return w;
  };
  if (CellBorderCount > 0) T->SetCellBorderWidth(WidthOf(CellBorderWidthTw, CellBorderCount));
  if (BorderCount > 0) T->SetBorderWidth(WidthOf(BorderWidthTw, BorderCount));
  if (UsePrevBottomSpacing) UseBorderVSpacing = true;
  const int rows = T->RowCount();
  if (UseCellVSpacing && rows >= 2)
    T->SetCellVSpacing(Tw(rvrtfreadtables_detail::RoundEven(static_cast<double>(VSpacingTw) / (rows - 1))));
  else
    T->SetCellVSpacing(-T->GetCellBorderWidth());
  bool outermostCounted = false;
  if (UseBorderVSpacing) {
    T->SetBorderVSpacing(Tw(static_cast<long long>(VBorderSpacing1Tw) + VBorderSpacing2Tw));
  } else {
    T->SetBorderWidth(0);
    T->SetBorderVSpacing(0);
    const int n = OutermostCellBorderCount[rvrtfreadtables_detail::SideTop] +
                  OutermostCellBorderCount[rvrtfreadtables_detail::SideBottom];
    if (n > 0) {
      T->SetBorderWidth(std::max(0, WidthOf(OutermostCellBorderWidthTw[rvrtfreadtables_detail::SideTop] +
                                                OutermostCellBorderWidthTw[rvrtfreadtables_detail::SideBottom],
                                            n) -
                                        T->GetCellBorderWidth()));
      outermostCounted = true;
    }
  }
  if (UseHSpacing) {
    T->SetCellHSpacing(Tw(rvrtfreadtables_detail::RoundEven(static_cast<double>(HSpacingTw) / std::max(1, rows))));
    T->SetBorderHSpacing(T->GetCellHSpacing());
  } else {
    T->SetCellHSpacing(-T->GetCellBorderWidth());
    T->SetBorderHSpacing(0);
    T->SetBorderVSpacing(0);
    long long sum = OutermostCellBorderWidthTw[rvrtfreadtables_detail::SideLeft] +
                    OutermostCellBorderWidthTw[rvrtfreadtables_detail::SideRight];
    int n = OutermostCellBorderCount[rvrtfreadtables_detail::SideLeft] +
            OutermostCellBorderCount[rvrtfreadtables_detail::SideRight];
    if (!UseBorderVSpacing) {
      sum += OutermostCellBorderWidthTw[rvrtfreadtables_detail::SideTop] +
             OutermostCellBorderWidthTw[rvrtfreadtables_detail::SideBottom];
      n += OutermostCellBorderCount[rvrtfreadtables_detail::SideTop] +
           OutermostCellBorderCount[rvrtfreadtables_detail::SideBottom];
    }
    if (n > 0) {
      T->SetBorderWidth(std::max(0, WidthOf(sum, n) - T->GetCellBorderWidth()));
      outermostCounted = true;
    }
  }
  if (outermostCounted) {
    bool vis[4];
    T->GetVisibleBorders()->GetValues(vis[rvrtfreadtables_detail::SideLeft], vis[rvrtfreadtables_detail::SideTop],
                                      vis[rvrtfreadtables_detail::SideRight], vis[rvrtfreadtables_detail::SideBottom]);
    for (int side = 0; side < 4; ++side)
      if (OutermostCellBorderCount[side] > 0)
        vis[side] = WidthOf(OutermostCellBorderWidthTw[side], OutermostCellBorderCount[side]) > T->GetCellBorderWidth();
    T->GetVisibleBorders()->SetValues(vis[rvrtfreadtables_detail::SideLeft], vis[rvrtfreadtables_detail::SideTop],
                                      vis[rvrtfreadtables_detail::SideRight], vis[rvrtfreadtables_detail::SideBottom]);
  }
  // Cell widths lose their share of padding and borders.
  const int cols = T->ColCount();
  const int hs = T->GetCellHSpacing();
  if (!ViroZereSpecial) {
    int P = 2 * (T->GetCellHPadding() + T->GetCellBorderWidth());
    if (hs < 0) P -= T->GetCellBorderWidth();
    const bool addSpacing = hs > 0 && !Word2000;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < cols; ++c) {
        TRVTableCellData* cell = T->GetCells(r, c);
        if (!cell || cell->GetBestWidth() <= 0) continue;
        int share = P;
        if (addSpacing) {
          const bool edge = c == 0 || c + cell->GetColSpan() >= cols;
          share += edge ? (cols == 1 ? hs : hs / 2) : hs;
        }
        cell->SetBestWidth(std::max(1, cell->GetBestWidth() - share));
      }
  }
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      TRVTableCellData* cell = T->GetCells(r, c);
      if (cell && cell->ItemCount() == 0) cell->AddNL(TRVUnicodeString(), DefStyleNo, DefParaNo);
    }
  if (!ViroZereSpecial && T->GetBestWidth() > 0 && LastRowWidth > 0) {
    int w = T->GetBestWidth() + 2 * T->GetCellBorderWidth();
    if (hs < 0) w += static_cast<int>(HRules.size()) * hs;
    T->SetBestWidth(std::max(1, w));
  }
  if (AutoHideGridLines) {
    TRVTableOptions o = T->GetOptions();
    o.Include(rvtoHideGridLines);
    T->SetOptions(o);
  }
}

// ---- the builder's table routines -------------------------------------------------------------

TTableSubDataInfo* TRVRTFReaderProperties::CurrentTableInfo() const {
  if (SubDataList.empty()) return nullptr;
  return dynamic_cast<TTableSubDataInfo*>(SubDataList.back().get());
}

int TRVRTFReaderProperties::FindBoundary(const std::vector<int>& HRules, int X) {
  const int n = static_cast<int>(HRules.size());
  for (int i = 0; i < n; ++i) {
    const int h = HRules[static_cast<std::size_t>(i)];
    if (std::abs(static_cast<long long>(h) - X) <= 1) {
      if (i + 1 < n && HRules[static_cast<std::size_t>(i + 1)] == X) return i + 1;
      return i;
    }
    if (h > X) return i;
  }
  return n;
}

namespace rvrtfreadtables_detail {

// Merges the rectangle into one cell when the grid allows it; the main cell keeps the content of
// every cell merged into it.
void MergeBlock(TRVTableItemInfo* T, int Row, int Col, int ColSpan, int RowSpan) {
  TRVTableRows* rows = T->GetRows();
  if (Row < 0 || Col < 0 || Row >= rows->Count() || Col >= T->ColCount()) return;
  if (!rows->GetRow(Row)->GetCell(Col)) return;
  int cs = ColSpan, rs = RowSpan;
  if (!rows->NormalizeMergeRect(Row, Col, cs, rs)) return;
  if (!rows->CanMergeCells(Row, Col, cs, rs, true)) return;
  rows->Do_Merge(Row, Col, cs, rs, false);
}

}  // namespace rvrtfreadtables_detail

void TRVRTFReaderProperties::MergeColumnWithNext(TRVTableItemInfo* T, int Col) {
  const int cols = T->ColCount();
  if (Col < 0 || Col >= cols - 1) return;
  const int rows = T->RowCount();
  for (int r = 0; r < rows - 1; ++r) {
    TRVTableCellData* cell = T->GetCells(r, Col);
    TRVTableCellData* next = T->GetCells(r, Col + 1);
    if (!cell || !next) continue;
    cell->Clear();
    cell->AssignAttributesFrom(next, true, 1, 1);
    rvrtfreadtables_detail::MergeBlock(T, r, Col, next->GetColSpan() + 1, next->GetRowSpan());
  }
}

void TRVRTFReaderProperties::ClearFillerCell(TRVTableItemInfo* T, int Row, int Col) {
  if (Row < 0 || Col < 0 || Row >= T->RowCount() || Col >= T->ColCount()) return;
  TRVTableCellData* cell = T->GetCells(Row, Col);
  if (!cell) return;
  cell->GetVisibleBorders()->SetAll(false);
  cell->Clear();
  cell->AddNL(TRVUnicodeString(), GetDefaultTextStyleNo(), GetTableParaNo(rvaLeft, 0));
}

void TRVRTFReaderProperties::ApplyCellProperties(TTableSubDataInfo& Info, TRVTableCellData* Cell,
                                                 const TRVRTFCellProperties& CP, int Col1, int Col2, int Row) {
  const TRVRTFRowProperties& RP = *RTFReader->RTFState()->RowProps();
  ++Info.CellCount;
  Cell->SetColor(CP.FColor);
  if (RP.ViroZereSpecial)
    Cell->SetBestHeight(RVStyle->TwipsToUnits(CP.BestHeightTw));
  else if (RP.FHeightTw > 0)
    Cell->SetBestHeight(RVStyle->TwipsToUnits(RP.FHeightTw));
  const TRVRTFParaBorder* b = CP.Border();
  const int lastBoundary = static_cast<int>(Info.HRules.size()) - 1;
  for (int side = 0; side < 4; ++side) {
    const TRVRTFBorderSide* s = rvrtfreadtables_detail::SideOf(b, side);
    if (!s) continue;
    const bool outer = (side == rvrtfreadtables_detail::SideLeft && Col1 == 0) ||
                       (side == rvrtfreadtables_detail::SideTop && Row == 0) ||
                       (side == rvrtfreadtables_detail::SideRight && Col2 >= lastBoundary) ||
                       side == rvrtfreadtables_detail::SideBottom;
    if (outer) {
      Info.OutermostCellBorderWidthTw[side] += s->FWidthTw;
      ++Info.OutermostCellBorderCount[side];
    } else {
      Info.CellBorderWidthTw += s->FWidthTw;
      ++Info.CellBorderCount;
    }
  }
  Cell->GetVisibleBorders()->SetValues(rvrtfreadtables_detail::HasBorder(b, rvrtfreadtables_detail::SideLeft),
                                       rvrtfreadtables_detail::HasBorder(b, rvrtfreadtables_detail::SideTop),
                                       rvrtfreadtables_detail::HasBorder(b, rvrtfreadtables_detail::SideRight),
                                       rvrtfreadtables_detail::HasBorder(b, rvrtfreadtables_detail::SideBottom));
  const TRVRTFBorderSide* dark = rvrtfreadtables_detail::SideOf(b, rvrtfreadtables_detail::SideLeft)
                                     ? rvrtfreadtables_detail::SideOf(b, rvrtfreadtables_detail::SideLeft)
                                     : rvrtfreadtables_detail::SideOf(b, rvrtfreadtables_detail::SideTop);
  const TRVRTFBorderSide* light = rvrtfreadtables_detail::SideOf(b, rvrtfreadtables_detail::SideRight)
                                      ? rvrtfreadtables_detail::SideOf(b, rvrtfreadtables_detail::SideRight)
                                      : rvrtfreadtables_detail::SideOf(b, rvrtfreadtables_detail::SideBottom);
  Cell->SetBorderColor(dark ? dark->FColor : clNone);
  Cell->SetBorderLightColor(light ? light->FColor : clNone);
  if (dark && light && dark->FColor != light->FColor) Info.CellFlatBorder = false;
  if (CP.FBestWidth != 0 && !RP.ViroZereSpecial) Info.Word2000 = true;
  if (RP.ViroZereSpecial) {
    Cell->SetBestWidth(CP.FBestWidth > 0 ? RVStyle->TwipsToUnits(CP.FBestWidth) : CP.FBestWidth);
  } else if (Info.Word2000) {
    Cell->SetBestWidth(CP.FBestWidth > 0 ? RVStyle->TwipsToUnits(CP.FBestWidth) : CP.FBestWidth / 50);
  } else if (Col1 >= 0 && Col2 <= lastBoundary && Col2 > Col1) {
    Cell->SetBestWidth(RVStyle->TwipsToUnits(Info.HRules[static_cast<std::size_t>(Col2)] -
                                             Info.HRules[static_cast<std::size_t>(Col1)]));
  }
  if (CP.FTextFlow == rtf_ctf_TopDown)
    Cell->SetRotation(rvrot90);
  else if (CP.FTextFlow == rtf_ctf_BottomUp)
    Cell->SetRotation(rvrot270);
  switch (CP.FVAlign) {
    case rtf_val_Top: Cell->SetVAlign(rvcTop); break;
    case rtf_val_Bottom: Cell->SetVAlign(rvcBottom); break;
    case rtf_val_Center: Cell->SetVAlign(rvcMiddle); break;
  }
}

namespace rvrtfreadtables_detail {

// The scratch cell's content replaces the table cell's.
void TakeScratchContent(TRVTableCellData* Cell, TRVTableItemInfo* Scratch, int Index) {
  if (!Scratch || Scratch->RowCount() == 0 || Index < 0 || Index >= Scratch->ColCount()) return;
  TRVTableCellData* from = Scratch->GetCells(0, Index);
  if (!from) return;
  Cell->Clear();
  Cell->DrainFrom(from);
}

// Inserts Count columns at Index of every row (no undo is recorded for a table being built).
void InsertColumns(TRVTableItemInfo* T, int Index, int Count) {
  if (Count <= 0) return;
  T->GetRows()->InsertCols(std::clamp(Index, 0, T->ColCount()), Count, false, -1);
}

}  // namespace rvrtfreadtables_detail

void TRVRTFReaderProperties::FinishTableRow() {
  TTableSubDataInfo* info = CurrentTableInfo();
  if (!info || !info->table || !info->lastrow) return;
  TTableSubDataInfo& I = *info;
  TRVTableItemInfo* T = I.table.get();
  TRVTableItemInfo* L = I.lastrow.get();
  std::vector<int>& H = I.HRules;
  const TRVRTFRowProperties& RP = *RTFReader->RTFState()->RowProps();
  const TRVRTFCellPropsList& cells = *RP.CellProps();
  const int nCells = cells.Count();
  const int R = T->RowCount();
  const int lCells = L->RowCount() > 0 ? L->ColCount() : 0;
  // Cells read beyond the row's definitions (a table written into a cell without being nested in
  // it ends cells of the row it stands in) keep their text: it joins the last defined cell.
  if (nCells > 0 && lCells > nCells)
    if (TRVTableCellData* last = L->GetCells(0, nCells - 1))
      for (int i = nCells; i < lCells; ++i)
        if (TRVTableCellData* from = L->GetCells(0, i))
          if (from->ItemCount() > 1 || (from->ItemCount() == 1 && !from->GetItemText(0).empty())) last->DrainFrom(from);
  // A grid this large takes no further rows: their text joins the last row's first cell.
  if (R > 0 &&
      static_cast<long long>(R + 1) * std::max(T->ColCount(), lCells + 1) > rvrtfreadtables_detail::MaxTableCells) {
    TRVTableCellData* last = nullptr;
    for (int c = 0; c < T->ColCount() && !last; ++c) {
      int mr = 0, mc = 0;
      last = T->GetRows()->GetMainCell(R - 1, c, mr, mc);
    }
    if (last)
      for (int i = 0; i < lCells; ++i)
        if (TRVTableCellData* from = L->GetCells(0, i)) last->DrainFrom(from);
    return;
  }
  // 1. A new row, and columns for every scratch cell.
  T->GetRows()->Add(T->ColCount());
  if (lCells > T->ColCount()) {
    const int old = T->ColCount();
    rvrtfreadtables_detail::InsertColumns(T, old, lCells + 1 - old);
    if (R > 1) {
      rvrtfreadtables_detail::MergeBlock(T, 0, old, T->ColCount() - old, R);
      ClearFillerCell(T, 0, old);
    }
  }
  // 2. Heading rows.
  if (RP.FHeading) T->SetHeadingRowCount(T->RowCount());
  // 3. Alignment.
  if (R == 0) {
    I.Alignment = RP.FAlignment;
    I.AlignmentDefined = RP.FAlignmentDefined;
  } else if (!RP.FAlignmentDefined || !I.AlignmentDefined || RP.FAlignment != I.Alignment) {
    I.AlignmentEqual = false;
  }
  // 4. Spacing, padding and row borders.
  if (R > 0) I.BottomBordersInner();
  auto given = [&RP](int side) { return RP.FUseSpacing[side] && RP.FSpacingTw[side] >= 0; };
  const TRVRTFParaBorder* rb = RP.Border();
  if (given(rvrtfreadtables_detail::SideTop) && R == 0) {
    I.VBorderSpacing1Tw = RP.FSpacingTw[rvrtfreadtables_detail::SideTop];
    I.UseBorderVSpacing = true;
    TRVBooleanRect* vb = T->GetVisibleBorders();
    vb->Top = rvrtfreadtables_detail::HasBorder(rb, rvrtfreadtables_detail::SideTop);
    vb->Left = rvrtfreadtables_detail::HasBorder(rb, rvrtfreadtables_detail::SideLeft);
    vb->Right = rvrtfreadtables_detail::HasBorder(rb, rvrtfreadtables_detail::SideRight);
  }
  T->GetVisibleBorders()->Bottom = rvrtfreadtables_detail::HasBorder(rb, rvrtfreadtables_detail::SideBottom);
  if (R > 0) {
    if (given(rvrtfreadtables_detail::SideTop)) I.VSpacingTw += RP.FSpacingTw[rvrtfreadtables_detail::SideTop];
    if (I.HasPrevBottomSpacing) I.VSpacingTw += I.PrevBottomSpacingTw;
    if (given(rvrtfreadtables_detail::SideTop) || I.HasPrevBottomSpacing) I.UseCellVSpacing = true;
  }
  if (given(rvrtfreadtables_detail::SideLeft) || given(rvrtfreadtables_detail::SideRight)) I.UseHSpacing = true;
  I.UsePrevBottomSpacing = given(rvrtfreadtables_detail::SideBottom);
  I.HasPrevBottomSpacing = given(rvrtfreadtables_detail::SideBottom);
  I.PrevBottomSpacingTw =
      given(rvrtfreadtables_detail::SideBottom) ? RP.FSpacingTw[rvrtfreadtables_detail::SideBottom] : 0;
  if (given(rvrtfreadtables_detail::SideBottom))
    I.VBorderSpacing2Tw = RP.FSpacingTw[rvrtfreadtables_detail::SideBottom];
  for (int side : {rvrtfreadtables_detail::SideLeft, rvrtfreadtables_detail::SideRight}) {
    if (given(side))
      I.HSpacingTw += RP.FSpacingTw[side];
    else if (RP.FUsePadding[side])
      I.HSpacingTw += static_cast<long long>(RP.FGapHTw) - RP.FPaddingTw[side];
  }
  for (int side = 0; side < 4; ++side)
    if (const TRVRTFBorderSide* s = rvrtfreadtables_detail::SideOf(rb, side)) {
      I.BorderWidthTw += s->FWidthTw;
      ++I.BorderCount;
    }
  I.CellHPaddingTw += static_cast<long long>(RP.FPaddingTw[rvrtfreadtables_detail::SideLeft]) +
                      RP.FPaddingTw[rvrtfreadtables_detail::SideRight];
  I.CellVPaddingTw += static_cast<long long>(RP.FPaddingTw[rvrtfreadtables_detail::SideTop]) +
                      RP.FPaddingTw[rvrtfreadtables_detail::SideBottom];
  I.CellHPaddingCount += 2;
  I.CellVPaddingCount += 2;
  // 5. Width.
  if (RP.ViroZereSpecial) {
    I.BestWidth = RP.FBestWidth;
    I.ViroZereSpecial = true;
  } else if ((I.BestWidth >= 0 && RP.FBestWidth >= 0 && RP.FBestWidth > I.BestWidth) ||
             (I.BestWidth < 1 && RP.FBestWidth < I.BestWidth)) {
    I.BestWidth = RP.FBestWidth;
  }
  I.LastRowWidth = RP.FBestWidth;
  // 6. Row border colours.
  if (const TRVRTFBorderSide* s = rvrtfreadtables_detail::SideOf(rb, rvrtfreadtables_detail::SideLeft)
                                      ? rvrtfreadtables_detail::SideOf(rb, rvrtfreadtables_detail::SideLeft)
                                      : rvrtfreadtables_detail::SideOf(rb, rvrtfreadtables_detail::SideTop))
    T->SetColor(rvtcBorderLightColor, s->FColor);
  if (const TRVRTFBorderSide* s = rvrtfreadtables_detail::SideOf(rb, rvrtfreadtables_detail::SideRight)
                                      ? rvrtfreadtables_detail::SideOf(rb, rvrtfreadtables_detail::SideRight)
                                      : rvrtfreadtables_detail::SideOf(rb, rvrtfreadtables_detail::SideBottom))
    T->SetColor(rvtcBorderColor, s->FColor);
  if (nCells == 0) {
    // A row without cell definitions: its cells stay as they are, fillers beyond the first.
    for (int c = 0; c < T->ColCount(); ++c)
      if (c < lCells && T->GetCells(R, c)) rvrtfreadtables_detail::TakeScratchContent(T->GetCells(R, c), L, c);
    T->GetRows()->GetRow(R)->FKeepTogether = RP.FKeepTogether;
    T->GetRows()->GetRow(R)->FPageBreakBefore = I.PageBreakBefore;
    return;
  }
  // 7. A left edge right of the first boundary.
  int left = RP.FLeftTw;
  const int firstRight = cells.Get(0)->FRightBoundaryTw;
  if (static_cast<long long>(left) > static_cast<long long>(firstRight) + 1) left = firstRight - 10;
  const long long rowGap = RP.FGapHTw;
  // 9. Row flags.
  T->GetRows()->GetRow(R)->FKeepTogether = RP.FKeepTogether;
  T->GetRows()->GetRow(R)->FPageBreakBefore = I.PageBreakBefore;
  if (R == 0 || H.empty()) {
    // 8. The first row gives the boundaries.
    H.clear();
    H.push_back(left);
    for (int i = 0; i < nCells; ++i) H.push_back(std::max(H.back(), cells.Get(i)->FRightBoundaryTw));
    // Columns for every boundary.
    if (T->ColCount() < nCells + 1) rvrtfreadtables_detail::InsertColumns(T, T->ColCount(), nCells + 1 - T->ColCount());
    // 10. Cells, horizontal merging.
    for (int i = 0; i < nCells; ++i) {
      const TRVRTFCellProperties& cp = *cells.Get(i);
      if (cp.FHMerge == rtf_cm_Merged && i > 0) {
        int mr = R, mc = i - 1;
        TRVTableCellData* main = T->GetRows()->GetMainCell(R, i - 1, mr, mc);
        if (main && mr == R) rvrtfreadtables_detail::MergeBlock(T, R, mc, i + 1 - mc, 1);
        continue;
      }
      if (TRVTableCellData* cell = T->GetCells(R, i)) {
        ApplyCellProperties(I, cell, cp, i, i + 1, R);
        rvrtfreadtables_detail::TakeScratchContent(cell, L, i);
      }
    }
    for (int c = nCells; c < T->ColCount(); ++c) ClearFillerCell(T, R, c);
    return;
  }
  // 11. Later rows: the left edge.
  int C = FindBoundary(H, left);
  const int hCount = static_cast<int>(H.size());
  // A grid at its column limit takes no new edge: the row starts at the nearest boundary.
  if (hCount >= rvrtfreadtables_detail::MaxTableColumns) C = std::min(C, hCount - 2);
  if (C >= hCount) {
    // Beyond all boundaries.
    I.SideBordersInner(rvrtfreadtables_detail::SideRight);
    H.push_back(left);
    rvrtfreadtables_detail::InsertColumns(T, hCount - 1, 2);
    const int edgeCol = hCount - 1;
    if (R > 0) {
      rvrtfreadtables_detail::MergeBlock(T, 0, edgeCol, 1, R);
      ClearFillerCell(T, 0, edgeCol);
    }
    MergeColumnWithNext(T, edgeCol - 1);
    rvrtfreadtables_detail::MergeBlock(T, R, 0, edgeCol + 1, 1);
    ClearFillerCell(T, R, 0);
    if (TRVTableCellData* c0 = T->GetCells(R, 0))
      c0->SetBestWidth(RVStyle->TwipsToUnits(
          static_cast<TRVStyleLength>(std::clamp<long long>(left - H[0] - 2 * rowGap, -2000000000LL, 2000000000LL))));
    C = static_cast<int>(H.size()) - 1;
  } else if (static_cast<long long>(left) < static_cast<long long>(H[0]) - 1 && C == 0 &&
             hCount < rvrtfreadtables_detail::MaxTableColumns) {
    // Left of the first boundary.
    I.SideBordersInner(rvrtfreadtables_detail::SideLeft);
    H.insert(H.begin(), left);
    rvrtfreadtables_detail::InsertColumns(T, 0, 1);
    if (TRVTableCellData* c0 = T->GetCells(R, 0))
      if (TRVTableCellData* c1 = T->GetCells(R, 1)) c0->AssignAttributesFrom(c1, true, 1, 1);
    if (R > 0) {
      rvrtfreadtables_detail::MergeBlock(T, 0, 0, 1, R);
      ClearFillerCell(T, 0, 0);
    }
    C = 0;
  } else {
    if (std::abs(static_cast<long long>(H[static_cast<std::size_t>(C)]) - left) > 1 &&
        static_cast<int>(H.size()) < rvrtfreadtables_detail::MaxTableColumns) {
      // A new boundary inside.
      H.insert(H.begin() + C, left);
      rvrtfreadtables_detail::InsertColumns(T, C - 1 >= 0 ? C - 1 : 0, 1);
      ClearFillerCell(T, R, C - 1 >= 0 ? C - 1 : 0);
      MergeColumnWithNext(T, C - 1 >= 0 ? C - 1 : 0);
    }
    if (C > 0) {
      rvrtfreadtables_detail::MergeBlock(T, R, 0, C, 1);
      if (TRVTableCellData* c0 = T->GetCells(R, 0)) {
        ClearFillerCell(T, R, 0);
        c0->SetBestWidth(RVStyle->TwipsToUnits(static_cast<TRVStyleLength>(std::clamp<long long>(
            static_cast<long long>(H[static_cast<std::size_t>(C)]) - H[0], -2000000000LL, 2000000000LL))));
      }
    }
  }
  // The row's cells, from the edge's column on.
  for (int i = 0; i < nCells; ++i) {
    const TRVRTFCellProperties& cp = *cells.Get(i);
    int B = cp.FRightBoundaryTw;
    const int nH = static_cast<int>(H.size());
    if (cp.FHMerge == rtf_cm_First && C + 1 < nH) {
      B = H[static_cast<std::size_t>(C + 1)];
      if (i + 1 < nCells && cells.Get(i + 1)->FRightBoundaryTw < B) B = cells.Get(i + 1)->FRightBoundaryTw;
    } else if (cp.FHMerge == rtf_cm_First && i + 1 < nCells) {
      B = cells.Get(i + 1)->FRightBoundaryTw;
    }
    int BCol = FindBoundary(H, B);
    if (BCol >= nH) {
      if (nH < rvrtfreadtables_detail::MaxTableColumns) {
        const int K = nH;
        rvrtfreadtables_detail::InsertColumns(T, K - 1, 1);
        H.push_back(B);
        if (R > 0) {
          rvrtfreadtables_detail::MergeBlock(T, 0, K - 1, 1, R);
          if (TRVTableCellData* c = T->GetCells(0, K - 1))
            c->SetBestWidth(RVStyle->TwipsToUnits(static_cast<TRVStyleLength>(std::clamp<long long>(
                static_cast<long long>(B) - H[static_cast<std::size_t>(K - 1)], -2000000000LL, 2000000000LL))));
          ClearFillerCell(T, 0, K - 1);
        }
        BCol = K;
      } else {
        BCol = nH - 1;
      }
    } else if (std::abs(static_cast<long long>(H[static_cast<std::size_t>(BCol)]) - B) > 1 &&
               nH < rvrtfreadtables_detail::MaxTableColumns) {
      H.insert(H.begin() + BCol, B);
      rvrtfreadtables_detail::InsertColumns(T, BCol - 1, 1);
      MergeColumnWithNext(T, BCol - 1);
    } else if (std::abs(static_cast<long long>(H[static_cast<std::size_t>(std::min(BCol, nH - 1))]) - B) > 1 &&
               BCol == 0) {
      BCol = 1;
    }
    if (BCol <= C) BCol = C + 1;
    if (BCol >= static_cast<int>(H.size())) BCol = static_cast<int>(H.size()) - 1;
    if (BCol <= C) break;  // no room left on this row's grid
    rvrtfreadtables_detail::MergeBlock(T, R, C, BCol - C, 1);
    if (cp.FHMerge == rtf_cm_Merged && C > 0) {
      int mr = R, mc = C - 1;
      TRVTableCellData* main = T->GetRows()->GetMainCell(R, C - 1, mr, mc);
      if (main && mr == R) rvrtfreadtables_detail::MergeBlock(T, R, mc, BCol - mc, 1);
    } else if (cp.FVMerge == rtf_cm_Merged && R > 0) {
      int mr = R - 1, mc = C;
      TRVTableCellData* main = rvrtfreadtables_detail::CoveringCell(T, I.VMergeMains, R - 1, C, mr, mc);
      if (main && mc == C) {
        const int span = std::max(main->GetColSpan(), BCol - mc);
        rvrtfreadtables_detail::MergeBlock(T, mr, mc, span, R - mr + 1);
        if (!RP.ViroZereSpecial && RP.FHeightTw > 0)
          main->SetBestHeight(main->GetBestHeight() + RVStyle->TwipsToUnits(RP.FHeightTw));
        if (const TRVRTFBorderSide* s =
                rvrtfreadtables_detail::SideOf(cp.Border(), rvrtfreadtables_detail::SideBottom)) {
          main->GetVisibleBorders()->Bottom = true;
          I.OutermostCellBorderWidthTw[rvrtfreadtables_detail::SideBottom] += s->FWidthTw;
          ++I.OutermostCellBorderCount[rvrtfreadtables_detail::SideBottom];
        } else {
          main->GetVisibleBorders()->Bottom = false;
        }
        // What the merged cell read joins the main cell.
        if (L->RowCount() > 0 && i < L->ColCount())
          if (TRVTableCellData* from = L->GetCells(0, i))
            if (from->ItemCount() > 1 || (from->ItemCount() == 1 && !from->GetItemText(0).empty()))
              main->DrainFrom(from);
      }
    } else if (TRVTableCellData* cell = T->GetCells(R, C)) {
      ApplyCellProperties(I, cell, cp, C, BCol, R);
      rvrtfreadtables_detail::TakeScratchContent(cell, L, i);
    }
    C = BCol;
  }
  // 12. Fillers right of the last cell.
  for (int c = C; c < T->ColCount(); ++c) {
    int mr = R, mc = c;
    if (T->GetCells(R, c) && T->GetRows()->GetMainCell(R, c, mr, mc) && mr == R) ClearFillerCell(T, R, c);
  }
}

void TRVRTFReaderProperties::StartTable() {
  auto info = std::make_unique<TTableSubDataInfo>();
  // Until it is placed (which gives it its document), a table hangs on a document that outlives
  // every open table: a scratch cell may be freed first when a read ends with tables open.
  TCustomRVData* owner = HFType == rtf_hf_MainText ? RVData : GetHFRVData(HFType);
  if (!owner) owner = RVData;
  info->table = TRVTableItemInfo::CreateEx(0, 0, owner);
  TRVTableItemInfo* T = info->table.get();
  if (PageBreak && PageBreakRVData == CurrentRVData) {
    T->SetPageBreakBefore(true);
    PageBreak = false;
    PageBreakRVData = nullptr;
  }
  info->BookmarkName = FBookmarkName;
  FBookmarkName.clear();
  if (!FTableParaNos.empty()) {
    info->OwnParaNo = FTableParaNos.front();
    FTableParaNos.pop_front();
  }
  T->BeforeLoading(rvlfRTF);
  T->SetColor(rvtcColor, clNone);
  T->SetBorderStyle(rvtbRaisedColor);
  T->SetCellBorderStyle(rvtbLoweredColor);
  T->SetColor(rvtcCellBorderColor, clWindowText);
  T->SetColor(rvtcBorderColor, clWindowText);
  T->SetColor(rvtcBorderLightColor, clWindowText);
  T->SetColor(rvtcCellBorderLightColor, clWindowText);
  bool fresh = false;
  if (LastRowForNewTable) {
    info->lastrow = std::move(LastRowForNewTable);
  } else {
    info->lastrow = TRVTableItemInfo::CreateEx(1, 1, owner);
    info->lastrow->BeforeLoading(rvlfRTF);
    fresh = true;
  }
  info->PrevRVData = CurrentRVData;
  info->RTFParaStyleTemplate = FRTFParaStyleTemplate;
  info->ParaStyleTemplate = FParaStyleTemplate;
  info->ParentRow = CurrentRow;
  info->ParentCol = CurrentCol;
  info->LastMarkerIndex = LastMarkerIndex;
  CurrentRow = 0;
  CurrentCol = 0;
  CurrentRVData = info->lastrow->GetCells(0, 0);
  if (fresh) CurrentRVData->Clear();
  // A scratch row kept from a last-row end continues at its last cell.
  if (!fresh) {
    CurrentCol = std::max(0, info->lastrow->ColCount() - 1);
    CurrentRVData = info->lastrow->GetCells(0, CurrentCol);
  }
  LastMarkerIndex = -1;
  SubDataList.push_back(std::move(info));
}

void TRVRTFReaderProperties::TableCellEnd() {
  TTableSubDataInfo* info = CurrentTableInfo();
  if (!info) return;
  if (!RTFReader->RTFState()->CharProps()->FHidden) info->Hidden = false;
  if (info->IsLastRow) {
    info->IsLastRow = false;
    bool processed = true;
    EndTable(rvf_tbl_TableLastRowEnd, processed);
    if (!processed) return;
    StartTable();
    info = CurrentTableInfo();
    if (!info) return;
  }
  if (CurrentRVData->ItemCount() == 0) DoNewText(RTFReader.get(), TRVAnsiString(), rtf_ts_NewPara);
  UpdateMarker(RTFReader.get());
  TRVTableItemInfo* L = info->lastrow.get();
  // The parser keeps at most MaxCellCount cell definitions; text beyond them joins the last cell.
  if (CurrentCol + 1 < TRVRTFReader::MaxCellCount) {
    ++CurrentCol;
    if (L->ColCount() <= CurrentCol) {
      TRVTableRow* row = L->GetRows()->GetRow(0);
      if (info->SpareCells.empty()) {
        row->Add();
      } else {
        row->InsertCell(row->Count(), info->SpareCells.back().release());
        info->SpareCells.pop_back();
      }
    }
    CurrentRVData = L->GetCells(0, CurrentCol);
    CurrentRVData->Clear();
  }
  LastMarkerIndex = -1;
}

void TRVRTFReaderProperties::TableRowEnd() {
  TTableSubDataInfo* info = CurrentTableInfo();
  if (!info) return;
  FinishTableRow();
  if (!RTFReader->RTFState()->CharProps()->FHidden) info->Hidden = false;
  info->RowFinished = true;
  ++CurrentRow;
  CurrentCol = 0;
  TRVTableItemInfo* L = info->lastrow.get();
  rvrtfreadtables_detail::ClearTableCells(L);
  TRVTableRows* rows = L->GetRows();
  if (rows->Count() == 1 && rows->GetRow(0)->Count() > 0 && rows->GetRow(0)->GetCell(0)) {
    // The first cell stays; the others, empty now, wait for the next row's cells.
    TRVTableRow* row = rows->GetRow(0);
    while (row->Count() > 1) {
      const int last = row->Count() - 1;
      std::unique_ptr<TRVTableCellData> cell(row->GetCell(last));
      row->TList::Delete(last);
      if (cell) info->SpareCells.push_back(std::move(cell));
    }
  } else {
    info->SpareCells.clear();
    rows->Reset(1, 1);
  }
  info->IsLastRow = RTFReader->RTFState()->RowProps()->FLastRow;
  info->PageBreakBefore = false;
  CurrentRVData = info->lastrow->GetCells(0, 0);
  CurrentRVData->Clear();
  LastMarkerIndex = -1;
}

void TRVRTFReaderProperties::EndTable(TRVRTFTableEventKind Kind, bool& Processed) {
  TTableSubDataInfo* info = CurrentTableInfo();
  if (!info) {
    Processed = false;
    return;
  }
  if (Kind == rvf_tbl_TableEnd && !info->RowFinished) {
    Processed = false;
    return;
  }
  // Until the table is placed, the parent document is the current one.
  info->Finalize(RVStyle, GetDefaultTextStyleNo(), GetTableParaNo(rvaLeft, 0), ExplicitTableWidth,
                 FAutoHideTableGridLines, FUseSingleCellPadding);
  bool heldPageBreak = false;
  if (PageBreak && PageBreakRVData == CurrentRVData) heldPageBreak = true;
  PageBreak = false;
  PageBreakRVData = nullptr;
  CurrentRVData = info->PrevRVData;
  FRTFParaStyleTemplate = info->RTFParaStyleTemplate;
  FParaStyleTemplate = info->ParaStyleTemplate;
  CurrentRow = info->ParentRow;
  CurrentCol = info->ParentCol;
  RVStyle = CurrentRVData->GetRVStyle();
  TRVTableItemInfo* T = info->table.get();
  const int boundaries = static_cast<int>(info->HRules.size());
  if (boundaries >= 1 && T->ColCount() > boundaries - 1 && T->RowCount() > 0) {
    // Deleting a column frees its cells as they are: their items leave the lists first.
    for (int r = 0; r < T->RowCount(); ++r)
      for (int c = boundaries - 1; c < T->ColCount(); ++c)
        if (TRVTableCellData* cell = T->GetCells(r, c)) cell->Clear();
    T->GetRows()->DeleteCols(boundaries - 1, T->ColCount() - (boundaries - 1), false);
  }
  TRVAlignment align = rvaLeft;
  if (info->AlignmentDefined) {
    switch (info->Alignment) {
      case rtf_al_Right: align = rvaRight; break;
      case rtf_al_Center: align = rvaCenter; break;
      default: break;
    }
  }
  const TRVUnicodeString heldBookmark = FBookmarkName;
  FBookmarkName = info->BookmarkName;
  // The spare cells go while the scratch row they name is still held.
  info->SpareCells.clear();
  // The scratch row's first cell, for a forced end of an unfinished row.
  std::unique_ptr<TRVTableItemInfo> scratch = std::move(info->lastrow);
  const int prevMarker = info->LastMarkerIndex;
  std::unique_ptr<TRVTableItemInfo> table = std::move(info->table);
  // What is left of the scratch row, or a table that is not placed, goes on every path.
  rvrtfreadtables_detail::TClearCellsOnExit clearScratch{scratch}, clearTable{table};
  const bool hidden = info->Hidden;
  const int paraNo =
      info->OwnParaNo >= 0 ? info->OwnParaNo : GetTableParaNo(align, boundaries > 0 ? info->HRules[0] : 0);
  SubDataList.pop_back();
  LastMarkerIndex = prevMarker;
  if (table->RowCount() > 0 && table->ColCount() > 0) {
    DeleteEmptyRows(table.get());
    table->ParaNo = paraNo;
    if (hidden) table->SetExtraIntProperty(rvepHidden, 1);
    if (table->RowCount() > 0 && table->ColCount() > 0) {
      // Read in a note's text, the table hung on a document that numbers apart from the note:
      // its cells' markers and sequences leave that document's lists, and the note's text lists
      // them as the table takes its place there.
      TCustomRVData* hung = table->GetRows()->FMainRVData;
      if (hung && (hung->GetMarkers(/*AllowCreate=*/false) != CurrentRVData->GetMarkers(/*AllowCreate=*/false) ||
                   hung->GetSeqList(/*AllowCreate=*/false) != CurrentRVData->GetSeqList(/*AllowCreate=*/false)))
        table->GetRows()->ForgetAllListedItems();
      TRVUnicodeString text;
      InsertItem(text, table.release(), rtf_ts_NewPara);
    }
  }
  if (Kind == rvf_tbl_TableLastRowEnd) {
    LastRowForNewTable = std::move(scratch);
  } else if (Kind == rvf_tbl_TableForcedEnd && scratch && scratch->RowCount() > 0 && scratch->ColCount() > 0) {
    // The unfinished row comes after the table as ordinary paragraphs, cell by cell, so that
    // nothing read into it is lost.
    IgnoreLists = true;
    try {
      for (int c = 0; c < scratch->ColCount(); ++c) {
        TRVTableCellData* cell = scratch->GetCells(0, c);
        if (!cell) continue;
        bool firstOfCell = true;
        while (cell->ItemCount() > 0) {
          TCustomRVItemInfo* item = cell->GetItem(0);
          TRVUnicodeString text = cell->GetItemText(0);
          const bool newPara = firstOfCell || !item->GetSameAsPrev();
          const bool br = !firstOfCell && item->GetBR();
          firstOfCell = false;
          if (item->Checkpoint) {
            if (FBookmarkName.empty()) FBookmarkName = item->Checkpoint->Name;
            cell->FreeCheckpoint(item->Checkpoint, true, true);
          }
          cell->GetItems()->Put(0, nullptr);
          cell->GetItems()->Delete(0);
          item->SetSameAsPrev(false);
          item->SetBR(false);
          InsertItem(text, item, newPara ? (br ? rtf_ts_NewLine : rtf_ts_NewPara) : rtf_ts_ContinuePara);
        }
      }
    } catch (...) {
      IgnoreLists = false;
      throw;
    }
    IgnoreLists = false;
    LastMarkerIndex = -1;
    LastNoteRefIndex = -1;
  }
  if (heldPageBreak) {
    PageBreak = true;
    PageBreakRVData = CurrentRVData;
  }
  if (!heldBookmark.empty()) FBookmarkName = heldBookmark;
}

void TRVRTFReaderProperties::DeleteEmptyRows(TRVTableItemInfo* T) {
  // Rows whose every position is covered by a cell from a row above them add nothing.
  for (int r = T->RowCount() - 1; r >= 0; --r) {
    bool hasCell = false;
    for (int c = 0; c < T->ColCount() && !hasCell; ++c)
      if (T->GetCells(r, c)) hasCell = true;
    if (!hasCell && T->RowCount() > 1) T->GetRows()->DeleteRows(r, 1, true);
  }
}

void TRVRTFReaderProperties::SubDataItemAdding(TCustomRVData* Data, TCustomRVItemInfo* /*Item*/) {
  TTableSubDataInfo* info = CurrentTableInfo();
  if (!info || Data != CurrentRVData) return;
  // The first item of a row's first cell carries the page break its paragraph asks for.
  if (CurrentCol == 0 && Data->ItemCount() == 0 && RTFReader && RTFReader->RTFState()->Para().FPageBreakBefore)
    info->PageBreakBefore = true;
}

void TRVRTFReaderProperties::SubDataItemAdded(TCustomRVData* Data, int /*ItemNo*/) {
  TTableSubDataInfo* info = CurrentTableInfo();
  if (info && Data == CurrentRVData) info->RowFinished = false;
}

void TRVRTFReaderProperties::DoTable(TObject* /*Sender*/, TRVRTFTableEventKind WhatHappens, bool& Processed) {
  switch (WhatHappens) {
    case rvf_tbl_TableStart: StartTable(); break;
    case rvf_tbl_CellEnd: TableCellEnd(); break;
    case rvf_tbl_TableParagraph: FTableParaNos.push_back(GetOwnTableParaNo()); break;
    case rvf_tbl_RowEnd: TableRowEnd(); break;
    case rvf_tbl_TableEnd:
    case rvf_tbl_TableForcedEnd:
    case rvf_tbl_TableLastRowEnd: EndTable(WhatHappens, Processed); break;
  }
}
