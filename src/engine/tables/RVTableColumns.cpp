// The column widths of a table pass: minimal widths, widening of merged spans, fixed and per-cent
// columns, shrinking and the distribution of what is left. Every division rounds as the layout's
// pixel positions depend on it: MulDiv to the nearest, the even widening's average half to even.
#include "engine/tables/RVTableColumns.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "platform/base/SysUtils.h"

namespace rvtablecolumns {

namespace {

// MulDiv that never divides by zero (the platform's answers -1 then).
int SafeMulDiv(int a, int b, int c) { return c == 0 ? 0 : MulDiv(a, b, c); }

// Percent per cent of Width, cut toward zero as the plain quotient is, without overflowing for a
// percentage far beyond the whole.
int PercentOf(int Width, std::int64_t Percent) {
  // The product is formed in 64 bits and clamped before the cast, so 33 per cent of 250 gives 82
  // (82.5 cut) and a huge percentage stops at the int limits.
  return static_cast<int>(std::clamp<std::int64_t>(std::int64_t{Width} * Percent / 100, INT_MIN, INT_MAX));
}

// A tie goes to the even neighbour: 5 over 2 gives 2, 7 over 2 gives 4. Den must not be zero,
// which the callers ensure by testing their count first.
int RoundHalfEven(int Num, int Den) { return static_cast<int>(Round(static_cast<long double>(Num) / Den)); }

}  // namespace

void TGrid::Build() {
  // Positions that no cell covers stay at -1. Spans are clipped to the grid here, and where cells
  // overlap the one later in the list wins.
  Main.assign(static_cast<size_t>(RowCount) * ColCount, -1);
  for (int i = 0; i < static_cast<int>(Cells.size()); ++i) {
    const TGridCell& c = Cells[i];
    for (int r = c.Row; r < c.Row + c.RowSpan && r < RowCount; ++r)
      for (int k = c.Col; k < c.Col + c.ColSpan && k < ColCount; ++k) Main[r * ColCount + k] = i;
  }
}

// The grid is held by reference and the answers about it are cached, so it must outlive the solver
// and stay unchanged once the first width has been asked for.
TColumnSolver::TColumnSolver(const TGrid& Grid, const TTableLengths& ALengths, int ATableBest, bool IgnoreContentWidth)
    : G(Grid), L(ALengths), TableBest(ATableBest), IgnoreContent(IgnoreContentWidth), CC(Grid.ColCount) {
  CellMin.assign(G.Cells.size(), -1);
}

// Spacing counts between columns only, hence CC - 1. With BW 1, BHS 2, HSp 2, CBW 1 and 3 columns
// this is 2 + 4 + 4 + 6 = 16. Cell padding is not included, so callers add CC times twice the
// padding themselves.
int TColumnSolver::FixedPart() const { return 2 * L.BW + 2 * L.BHS + L.HSp * (CC - 1) + 2 * L.CBW * CC; }

int TColumnSolver::CellMinW(int i) {
  // The callback's answer is raised to at least 0, as a negative one would look like the mark for
  // "not asked yet" and be requested again.
  if (CellMin[i] < 0) CellMin[i] = G.CellMinWidth ? std::max(0, G.CellMinWidth(i)) : 0;
  return CellMin[i];
}

const std::vector<int>& TColumnSolver::ColMin() {
  if (!ColMinReady) {
    ColMinCache.assign(CC, 0);
    if (!IgnoreContent)
      for (int i = 0; i < static_cast<int>(G.Cells.size()); ++i)
        if (G.Cells[i].ColSpan == 1) {
          // Merged cells are left out here; their needs are met later by widening the span. Col is
          // used as an index unchecked, so it must lie below ColCount.
          int& m = ColMinCache[G.Cells[i].Col];
          m = std::max(m, CellMinW(i));
        }
    ColMinReady = true;
  }
  return ColMinCache;
}

const std::vector<int>& TColumnSolver::Fixed() {
  if (!FixedReady) {
    FixedCache.assign(CC, 0);
    std::vector<bool> pct(CC, false);
    for (const TGridCell& c : G.Cells) {
      if (c.ColSpan != 1) continue;
      if (c.Best < 0)
        pct[c.Col] = true;
      else
        FixedCache[c.Col] = std::max(FixedCache[c.Col], c.Best);
    }
    // A per-cent cell cancels the pixel widths of its whole column wherever it stands in the list,
    // so this can run only after all cells have been seen.
    for (int c = 0; c < CC; ++c)
      if (pct[c]) FixedCache[c] = 0;
    FixedReady = true;
  }
  return FixedCache;
}

// The largest per-cent width among the column's unmerged cells, 0 without any. The result still
// contains the cell padding, which Solve takes off.
int TColumnSolver::Pct(int Col, int R) const {
  int v = 0;
  for (const TGridCell& c : G.Cells)
    if (c.ColSpan == 1 && c.Col == Col && c.Best < 0) v = std::max(v, PercentOf(R, -std::int64_t{c.Best}));
  return v;
}

// Merged cells count as well, through their last column, so this can be true for a column for
// which Pct answers 0.
bool TColumnSolver::PctEnds(int Col) const {
  for (const TGridCell& c : G.Cells)
    if (c.Best < 0 && c.Col + c.ColSpan - 1 == Col) return true;
  return false;
}

// True for an automatic table without per-cent cells in which each column has a cell beginning in
// it and a cell with a pixel width ending in it. Solve then lets the columns determine the total
// instead of fitting them into a target.
bool TColumnSolver::AllFixed() {
  if (AllFixedCache < 0) {
    bool all = TableBest == 0 && !G.Empty();
    for (const TGridCell& c : G.Cells)
      if (c.Best < 0) all = false;
    for (int col = 0; all && col < CC; ++col) {
      bool hasCell = false, hasFixedEnd = false;
      for (int r = 0; r < G.RowCount; ++r)
        if (G.Origin(r, col)) hasCell = true;
      for (const TGridCell& c : G.Cells)
        if (c.Best > 0 && c.Col + c.ColSpan - 1 == col) hasFixedEnd = true;
      all = hasCell && hasFixedEnd;
    }
    AllFixedCache = all ? 1 : 0;
  }
  return AllFixedCache == 1;
}

// Width of a run with its paddings and the gaps between its columns, but not the gap after the
// last. Columns of 10 and 20 with Pad 1, HSp 2 and CBW 1 give 16 + 26 - 4 = 38.
int TColumnSolver::SpanWidth(const std::vector<int>& A, int c0, int s) const {
  int v = 0;
  for (int c = c0; c < c0 + s; ++c) v += A[c] + 2 * L.Pad + L.HSp + 2 * L.CBW;
  return v - L.HSp - 2 * L.CBW;
}

// Even widening of a span to a need (minimal width with best widths and an automatic table).
void TColumnSolver::WidenEvenly(std::vector<int>& M, int c0, int s, int m, int Depth) {
  if (m <= 0) return;
  const int pad2 = 2 * L.Pad;
  // Columns already at the average keep their width and drop out, and the others are raised to the
  // average of the rest. For widths 10 and 50 without padding or gaps and a need of 80, the
  // average is 40; the 50 drops out and the 10 becomes 30. Rounds repeat because a column dropping
  // out changes the average for those tested before it.
  for (;; ++Depth) {
    const int req = m + pad2, avail = SpanWidth(M, c0, s);
    int total = 0;
    for (int c = c0; c < c0 + s; ++c) total += M[c] + pad2;
    int count = s;
    if (avail >= req || count == 0) return;
    // What the padded columns must add up to: the need less the gaps between them.
    int R = req - avail + total;
    // Bounds the number of rounds: past this depth the need is shared out in one last pass that
    // returns.
    if (Depth > 30) {
      // Proportional to the widths, an empty column counted as 1.
      int T = 0;
      for (int c = c0; c < c0 + s; ++c) T += std::max(M[c] + pad2, 1);
      for (int c = c0; c < c0 + s; ++c) {
        const int n = std::max(M[c] + pad2, 1);
        const int v = SafeMulDiv(n, R, T);
        M[c] = std::max(v - pad2, M[c]);
        R -= v;
        T -= n;
      }
      return;
    }
    std::vector<bool> left(s, false);
    for (int c = c0; c < c0 + s && count > 0 && R > 0; ++c)
      if (M[c] + pad2 >= RoundHalfEven(R, count)) {
        left[c - c0] = true;
        R -= M[c] + pad2;
        --count;
      }
    bool changed = false;
    for (int c = c0; c < c0 + s && count > 0 && R > 0; ++c) {
      if (left[c - c0]) continue;
      const int avg = RoundHalfEven(R, count);
      if (M[c] + pad2 < avg) {
        M[c] = avg - pad2;
        changed = true;
      }
      R -= avg;
      --count;
    }
    // A further round would start from the same widths and come to the same result.
    if (!changed) return;
  }
}

// Widening of a merged cell's span through its fixed columns first, then evenly over the others.
void TColumnSolver::WidenFixedThenEvenly(std::vector<int>& M, int c0, int s, int m) {
  if (m <= 0) return;
  const int pad2 = 2 * L.Pad, gap = L.HSp + 2 * L.CBW;
  const int req = m + pad2;
  if (SpanWidth(M, c0, s) >= req) return;
  const std::vector<int>& fx = Fixed();
  std::vector<int> fixedCols, otherCols;
  // A column with a per-cent cell has a fixed width of 0 and so belongs to the others.
  for (int c = c0; c < c0 + s; ++c) (fx[c] > 0 ? fixedCols : otherCols).push_back(c);
  if (!fixedCols.empty()) {
    int availF = 0;
    for (int c : fixedCols) availF += fx[c] + pad2 + gap;
    availF -= gap;
    // True when the fixed columns must meet the need alone, because there are no others or because
    // their fixed widths already cover it. The cap at the fixed width then does not apply.
    const bool whole = otherCols.empty() || availF >= req;
    // What is left for the padded fixed columns once the gaps and the other columns at their
    // present widths are taken off the need.
    int T0 = req - (static_cast<int>(fixedCols.size()) - 1) * gap;
    for (int c : otherCols) T0 -= M[c] + pad2 + gap;
    int S0 = 0;
    for (int c : fixedCols) S0 += fx[c] + pad2;
    // Columns whose share stays below their minimum leave the sharing.
    std::vector<int> in = fixedCols;
    int T = T0, S = S0;
    for (bool again = true; again && !in.empty();) {
      again = false;
      // The divisor is kept for the whole round while T falls at once, so a column dropping out
      // already lowers the shares tested after it.
      const int roundS = S;
      std::vector<int> keep;
      for (int c : in) {
        const int share = SafeMulDiv(fx[c] + pad2, T, roundS);
        if (share < M[c] + pad2) {
          T -= M[c] + pad2;
          S -= fx[c] + pad2;
          again = true;
        } else {
          keep.push_back(c);
        }
      }
      in.swap(keep);
    }
    // If every column dropped out, all return with the original sums; the test against M below
    // still keeps them from getting narrower.
    if (in.empty()) {
      in = fixedCols;
      T = T0;
      S = S0;
    }
    for (size_t k = 0; k < in.size(); ++k) {
      const int c = in[k];
      // The last column takes all that is left, so rounding loses nothing. Fixed widths 30 and 50
      // sharing 50, without padding, get 19 and 31.
      int share = k + 1 == in.size() ? T : SafeMulDiv(fx[c] + pad2, T, S);
      // Beside other columns a fixed one stops at its fixed width, and the remaining need passes
      // to the even sharing below.
      if (!whole) share = std::min(share, fx[c] + pad2);
      if (share > M[c] + pad2) {
        M[c] = share - pad2;
        S -= fx[c] + pad2;
        T -= share;
      }
    }
    if (whole) return;
  }
  if (otherCols.empty()) return;
  // Even sharing among the columns without a fixed width.
  int T0 = req - (s - 1) * gap;
  for (int c : fixedCols) T0 -= M[c] + pad2;
  std::vector<int> in = otherCols;
  int T = T0;
  int avg = T / static_cast<int>(in.size());
  for (bool again = true; again && !in.empty();) {
    again = false;
    std::vector<int> keep;
    for (int c : in) {
      // A column wider than the average keeps its width and takes it out of T, which lowers the
      // average for the next round.
      if (M[c] + pad2 > avg) {
        T -= M[c] + pad2;
        again = true;
      } else {
        keep.push_back(c);
      }
    }
    in.swap(keep);
    if (!in.empty()) avg = T / static_cast<int>(in.size());
  }
  if (in.empty()) {
    in = otherCols;
    T = T0;
    avg = T / static_cast<int>(in.size());
  }
  for (size_t k = 0; k < in.size(); ++k) {
    const int c = in[k];
    if (M[c] + pad2 < avg) {
      M[c] = avg - pad2;
      T -= avg;
      const int rest = static_cast<int>(in.size() - k - 1);
      // Dividing anew after each raised column moves the remainder to the right: 10 over three
      // empty columns gives 3, 3 and 4.
      if (rest > 0) avg = T / rest;
    }
  }
}

int TColumnSolver::MinWidth(bool IncludeBest) {
  if (G.Empty()) return 2 * L.BW + 2 * L.BHS;
  // This is a copy, as the widening below must not reach the cached minimal widths.
  std::vector<int> M = ColMin();
  const bool autoTable = TableBest == 0;
  if (IncludeBest && autoTable) {
    const std::vector<int>& fx = Fixed();
    for (int c = 0; c < CC; ++c) M[c] = std::max(M[c], fx[c]);
  }
  for (int i = 0; i < static_cast<int>(G.Cells.size()); ++i) {
    const TGridCell& cell = G.Cells[i];
    if (cell.ColSpan <= 1) continue;
    int m = IgnoreContent ? 0 : CellMinW(i);
    if (IncludeBest && autoTable) {
      if (cell.Best > 0) m = std::max(m, cell.Best);
      // M carries over from cell to cell, so a merged cell is measured against the widths that
      // earlier ones have already raised; the order of Cells affects the result.
      WidenEvenly(M, cell.Col, cell.ColSpan, m, 0);
    } else {
      WidenFixedThenEvenly(M, cell.Col, cell.ColSpan, m);
    }
  }
  int v = FixedPart() + CC * 2 * L.Pad;
  for (int x : M) v += x;
  // A pixel width of the table acts as a lower bound. A per-cent one plays no part here, since the
  // document width is not known.
  if (IncludeBest && TableBest > 0 && v < TableBest) v = TableBest;
  return v;
}

// Widens the run c0..c0+s-1 to a need m; the eligible columns are those of the lowest settle
// kind level (0..K) that has any.
void TColumnSolver::WidenProportionally(int c0, int s, int m, int K, bool UpdateMin) {
  const int pad2 = 2 * L.Pad;
  std::vector<int> el;
  for (int level = 0; level <= K && el.empty(); ++level)
    for (int c = c0; c < c0 + s; ++c)
      if (Kind[c] <= level) el.push_back(c);
  const int span = SpanWidth(W, c0, s);
  if (span >= m + pad2 || el.empty()) return;
  const int deficit = m + pad2 - span;
  if (!IsAllFixed) {
    Free -= deficit;
    // A column of padded width 0 is weighed as 1 below, so the shares add up to one pixel more
    // than the deficit for each such column, and Free has to pay for it.
    for (int c : el)
      if (W[c] + pad2 == 0) --Free;
  }
  int D = 0;
  for (int c : el) D += std::max(W[c] + pad2, 1);
  // The columns are given their old sum plus the deficit in proportion to their widths. Widths 10
  // and 30 without padding or gaps and a need of 60 share 60 over 40 and become 15 and 45.
  int T = deficit + D;
  for (int c : el) {
    const int n = std::max(W[c] + pad2, 1);
    const int v = SafeMulDiv(n, T, D);
    W[c] = v - pad2;
    T -= v;
    D -= n;
    // A raised minimum keeps a later Shrink from taking back what a merged cell's content needs.
    if (UpdateMin && W[c] > MinP[c]) {
      SumMin += W[c] - MinP[c];
      MinP[c] = W[c];
    }
  }
}

// Takes the overdraft, a negative Free, from the columns above their minimum in proportion to
// their widths. Widths 60 and 40 with minima 0 and 35 and Free -20 become 48 and 35; the 3 still
// missing come off the first in the next round, leaving 45 and 35. It ends when Free reaches 0 or
// no width changes.
void TColumnSolver::Shrink() {
  for (bool changed = true; Free < 0 && changed;) {
    changed = false;
    int D = 0;
    for (int c = 0; c < CC; ++c)
      if (W[c] > MinP[c]) D += W[c];
    for (int c = 0; c < CC && Free < 0; ++c) {
      if (W[c] <= MinP[c]) continue;
      const int old = W[c];
      const int nw = std::max(old + SafeMulDiv(old, Free, D), MinP[c]);
      if (nw != old) changed = true;
      W[c] = nw;
      Free += old - nw;
      D -= old;
    }
  }
}

template <class F>
void TColumnSolver::ForMergedEndingIn(int c, F Fn) const {
  for (int r = 0; r < G.RowCount; ++r) {
    const int i = G.MainAt(r, c);
    if (i < 0) continue;
    const TGridCell& cell = G.Cells[i];
    // The row test visits a cell of several rows once. A cell whose span runs past the last column
    // ends in no column and is not found.
    if (cell.Row != r || cell.Col >= c || cell.Col + cell.ColSpan - 1 != c) continue;
    Fn(cell);
  }
}

bool TColumnSolver::Solve(int DocWidth, int PrevTotal, bool NoCaching, std::vector<int>& Widths, int& Total) {
  const int pad2 = 2 * L.Pad;
  IsAllFixed = AllFixed();
  const int H0 = FixedPart();
  // Target width.
  int Wt;
  if (TableBest > 0)
    Wt = TableBest;
  else if (TableBest < 0)
    Wt = PercentOf(DocWidth, -std::int64_t{TableBest});
  else
    Wt = IsAllFixed ? 0 : std::max(MinWidth(true), DocWidth);
  // An all-fixed table has a target of 0 and so never ends early, as its total is known only after
  // the widths.
  if (Wt != 0 && Wt == PrevTotal && !NoCaching) return false;
  Total = Wt;
  int cellRoom = 0, contentRoom = 0;
  auto rooms = [&] {
    // cellRoom contains the cells' padding, contentRoom does not. Both follow from Total, so this
    // has to run again when Total changes.
    if (!IsAllFixed) {
      cellRoom = Total - H0;
      contentRoom = cellRoom - CC * pad2;
    }
  };
  rooms();
  W = ColMin();
  SumMin = 0;
  for (int x : W) SumMin += x;
  const int minNoBest = IsAllFixed ? 0 : MinWidth(false);
  // A target below the minimal width is raised to it, so that in a grid with rows and columns Free
  // does not start out negative.
  if (!IsAllFixed && minNoBest >= Total) {
    Total = minNoBest;
    rooms();
  }
  // How firmly a column is settled: 0 not at all, 1 under a fixed merged cell, 2 fixed width, 3
  // under a per-cent merged cell, 4 per cent. WidenProportionally takes the lowest level present
  // first, so the less settled columns give way.
  Kind.assign(CC, 0);
  MinP = W;
  Free = 0;
  const std::vector<int>& fx = Fixed();
  if (!IsAllFixed) {
    // Free is the content room not yet handed out; from here on each change of a width must be
    // booked against it.
    Free = contentRoom - SumMin;
    // Per-cent columns.
    std::vector<int> t(CC);
    bool any = false;
    for (int c = 0; c < CC; ++c) {
      t[c] = std::max(Pct(c, cellRoom) - pad2, 0);
      if (t[c] > W[c]) {
        // The minimal width is handed back here and the full target taken below, so Free pays just
        // for the growth.
        Free += W[c];
        any = true;
      }
    }
    // If no per-cent width exceeds its column's minimum, none of these columns is raised to level
    // 4 here.
    if (any)
      for (int c = 0; c < CC; ++c) {
        if (t[c] <= 0) continue;
        Kind[c] = 4;
        if (W[c] < t[c]) {
          W[c] = t[c];
          Free -= W[c];
        }
      }
    // Per-cent merged cells.
    for (int c = 0; c < CC; ++c) {
      std::vector<int> best(CC + 1, 0);
      int largest = 0;
      ForMergedEndingIn(c, [&](const TGridCell& cell) {
        // A cell across all columns is passed over, as its percentage says nothing about how they
        // divide the room.
        if (cell.Best >= 0 || cell.ColSpan >= CC) return;
        // This rounds to the nearest where Pct cuts: 33 per cent of 205 is 68 here and 67 there,
        // before the padding is taken off.
        const int v = SafeMulDiv(-cell.Best, cellRoom, 100) - pad2;
        if (v > best[cell.ColSpan]) best[cell.ColSpan] = v;
        if (v > 0) largest = std::max(largest, cell.ColSpan);
      });
      if (largest == 0) continue;
      // Narrow spans come first, so a wider one ending in the same column asks only for what is
      // still missing.
      for (int s = 2; s <= largest; ++s)
        if (best[s] > 0) WidenProportionally(c - s + 1, s, best[s], 4, false);
      for (int k = c - largest + 1; k <= c; ++k)
        if (Kind[k] == 0) Kind[k] = 3;
    }
    if (Free < 0) Shrink();
  }
  // Fixed columns.
  if (IsAllFixed) {
    for (int c = 0; c < CC; ++c)
      if (Kind[c] == 0 && fx[c] > 0) {
        Kind[c] = 2;
        W[c] = std::max(W[c], fx[c]);
      }
  } else if (Free > 0) {
    std::vector<int> asking;
    int D = 0;
    for (int c = 0; c < CC; ++c) {
      if (Kind[c] != 0 || fx[c] <= 0) continue;
      Kind[c] = 2;
      if (fx[c] > W[c]) {
        Free += W[c];
        D += fx[c];
        asking.push_back(c);
      }
    }
    // With enough room N equals D and each column gets its fixed width. Otherwise they share in
    // proportion: 120 and 80 with Free 100 get 60 and 40. Minimal widths can push the sum beyond
    // Free, which Shrink then corrects.
    int N = std::min(Free, D);
    for (int c : asking) {
      const int v = std::max(std::min(SafeMulDiv(fx[c], N, D), Free), W[c]);
      W[c] = v;
      Free -= v;
      D -= fx[c];
      N -= v;
    }
    if (Free < 0) Shrink();
  }
  // Minimal widths of merged cells.
  if (!IgnoreContent)
    for (int i = 0; i < static_cast<int>(G.Cells.size()); ++i) {
      const TGridCell& cell = G.Cells[i];
      // Level 5 admits columns of every kind, because content must fit even under per-cent widths.
      if (cell.ColSpan > 1) WidenProportionally(cell.Col, cell.ColSpan, CellMinW(i), 5, true);
    }
  // Fixed merged cells.
  if (IsAllFixed || Free > 0) {
    for (int c = 0; c < CC; ++c) {
      std::vector<int> best(CC + 1, 0);
      int largest = 0;
      ForMergedEndingIn(c, [&](const TGridCell& cell) {
        if (cell.Best <= 0) return;
        best[cell.ColSpan] = std::max(best[cell.ColSpan], cell.Best);
        largest = std::max(largest, cell.ColSpan);
      });
      if (largest == 0) continue;
      for (int s = 2; s <= largest; ++s)
        if (best[s] > 0) WidenProportionally(c - s + 1, s, best[s], 2, false);
      for (int k = c - largest + 1; k <= c; ++k)
        if (Kind[k] == 0) Kind[k] = 1;
    }
    if (Free < 0) Shrink();
  }
  // What is left.
  if (IsAllFixed) {
    // The total follows from the widths here, since no target was set.
    Total = H0 + CC * pad2;
    for (int x : W) Total += x;
  } else if (Free > 0) {
    int unsettled = 0, fixedCount = 0;
    for (int c = 0; c < CC; ++c) {
      if (Kind[c] == 0) ++unsettled;
      if (Kind[c] == 1 || Kind[c] == 2) ++fixedCount;
    }
    if (unsettled > 0) {
      for (int c = 0; c < CC && Free > 0; ++c) {
        if (Kind[c] != 0) continue;
        // The truncated share is recomputed for each column, so 10 over three columns gives 3, 3
        // and 4.
        const int share = Free / unsettled--;
        W[c] += share;
        Free -= share;
      }
    } else if (fixedCount > 0) {
      int rest = 0;
      for (int c = 0; c < CC; ++c)
        if (!PctEnds(c)) rest += std::max(fx[c], 1);
      for (int c = 0; c < CC && Free > 0; ++c) {
        // Columns in which a per-cent cell ends keep their width; the others grow by their fixed
        // widths, an absent one weighing 1. Free 90 over 100 and 200 gives 30 and 60.
        if (PctEnds(c)) continue;
        const int wt = std::max(fx[c], 1);
        const int share = SafeMulDiv(Free, wt, rest);
        W[c] += share;
        Free -= share;
        rest -= wt;
      }
    } else {
      std::vector<int> wt(CC, 0);
      int rest = 0;
      for (int c = 0; c < CC; ++c)
        if (PctEnds(c)) rest += wt[c] = std::max(Pct(c, cellRoom) - pad2, 1);
      for (int c = 0; c < CC && Free >= 1; ++c) {
        if (!wt[c]) continue;
        const int share = std::min(SafeMulDiv(Free, wt[c], rest), Free);
        W[c] += share;
        Free -= share;
        rest -= wt[c];
      }
    }
  }
  Widths = W;
  return true;
}

}  // namespace rvtablecolumns

namespace rvtablecolumns {

std::vector<int> SpreadStarts(const std::vector<int>& Sizes, int First, int G) {
  const int n = static_cast<int>(Sizes.size());
  std::vector<int> s(n);
  int x = First, left = G;
  for (int c = 0; c < n; ++c) {
    s[c] = x;
    // The last column gets all that is left, so the gaps add up to exactly G. Sizes 10, 20 and 30
    // with First 5 and G 10 start at 5, 18 and 41.
    const int share = left / (n - c);
    x += Sizes[c] + share;
    left -= share;
  }
  return s;
}

int SpanSize(const std::vector<int>& Sizes, int Col, int Span, int Pad2, int G) {
  int v = Pad2;
  for (int c = Col; c < Col + Span && c < static_cast<int>(Sizes.size()); ++c) v += Sizes[c];
  const int n = static_cast<int>(Sizes.size());
  // A span contains Span - 1 of the n equal parts of G. Sizes 10 and 20 out of three columns, with
  // Pad2 4 and G 12, give 4 + 30 + 4 = 38.
  return v + (n > 0 ? MulDiv(G, Span - 1, n) : 0);
}

int GrowMergedRows(const TGrid& Grid, std::vector<int>& H, const TTableLengths& L,
                   const std::function<int(int)>& NeedOf) {
  int grown = 0;
  const int step = L.VSp + L.PadV2 + 2 * L.CBWV;
  for (int i = 0; i < static_cast<int>(Grid.Cells.size()); ++i) {
    const TGridCell& cell = Grid.Cells[i];
    if (cell.RowSpan <= 1) continue;
    const int r0 = cell.Row, r1 = std::min(cell.Row + cell.RowSpan, Grid.RowCount) - 1;
    const int need = NeedOf(i) + L.PadV2;
    int have = 0;
    for (int r = r0; r <= r1; ++r) have += H[r] + step;
    // The gap after the last row is not part of the cell, but that row's padding is.
    have -= L.VSp + 2 * L.CBWV;
    if (have >= need) continue;
    int diff = need - have;
    grown += diff;
    // Free rows: no other cell begins in them whose span ends inside this cell's rows.
    std::vector<int> rows;
    // The first row is left out because the cell itself begins there. A cell that reaches below r1
    // does not bar its row.
    for (int r = r0 + 1; r <= r1; ++r) {
      bool free = true;
      for (int c = 0; c < Grid.ColCount && free; ++c) {
        if (!Grid.Origin(r, c)) continue;
        const TGridCell& o = Grid.Cells[Grid.MainAt(r, c)];
        if (o.Row + o.RowSpan - 1 <= r1) free = false;
      }
      if (free) rows.push_back(r);
    }
    if (rows.empty())
      for (int r = r0; r <= r1; ++r) rows.push_back(r);
    int sum = 0;
    for (int r : rows) sum += H[r];
    for (size_t k = 0; k < rows.size(); ++k) {
      const int r = rows[k];
      // With no height to weigh by, the rows share evenly.
      const int add = sum > 0 ? MulDiv(H[r], diff, sum) : diff / static_cast<int>(rows.size() - k);
      // Weight and difference fall together, so rounding evens out by the last weighted row:
      // heights 10 and 30 with 8 to add get 2 and 6. Later cells in the list are measured against
      // the raised heights.
      sum -= H[r];
      H[r] += add;
      diff -= add;
    }
    if (diff > 0) H[rows.back()] += diff;
  }
  return grown;
}

int IndexBefore(const std::vector<int>& Starts, int Coord) {
  const int n = static_cast<int>(Starts.size());
  if (n < 2) return 0;
  // The last start belongs to its own index, while any other start counts to the one before: with
  // 0, 50 and 100, 50 gives 0, 51 gives 1 and 100 gives 2.
  if (Coord >= Starts[n - 1]) return n - 1;
  // Largest index whose entry is less than Coord.
  const auto it = std::lower_bound(Starts.begin(), Starts.end(), Coord);
  const int i = static_cast<int>(it - Starts.begin()) - 1;
  return std::max(i, 0);
}

int IndexAt(const std::vector<int>& Starts, const std::vector<int>& Sizes, int Coord) {
  for (size_t c = 0; c < Starts.size() && c < Sizes.size(); ++c) {
    // Stopping here relies on ascending starts. Both ends of the inner area count as inside.
    if (Coord < Starts[c]) return -1;
    if (Coord <= Starts[c] + Sizes[c]) return static_cast<int>(c);
  }
  return -1;
}

int RuleAt(int X, int Total, const std::vector<int>& Starts, int B, int Gap, bool IsStrict, int& MinX,
           int& ZeroChangeX) {
  if (IsStrict) {
    if (X < 0 || X > Total) return -1;
  } else {
    X = std::clamp(X, 0, std::max(Total, 0));
  }
  // The reach is half the line's thickness to either side, but at least 2 pixels, so that thin
  // rules can still be hit.
  auto near = [&](int Line, int t) { return std::abs(X - Line) <= std::max(t / 2, 2); };
  const int n = static_cast<int>(Starts.size());
  const int f = B / 2;
  // The outer edges are tested before the inner boundaries and win where the reaches overlap. MinX
  // and ZeroChangeX are written only on a hit.
  if (near(f, B)) {
    MinX = -1;
    ZeroChangeX = f;
    return 0;
  }
  if (n > 0 && near(Total - f, B)) {
    MinX = Starts[n - 1];
    ZeroChangeX = Total - f;
    return n;
  }
  for (int i = 1; i < n; ++i)
    if (near(Starts[i] - Gap / 2, Gap)) {
      MinX = Starts[i - 1];
      // Half the gap is rounded up here but down in the test above: with Gap 5 the test is centred
      // 2 before the start, and this lies 3 before it.
      ZeroChangeX = Starts[i] - (Gap + 1) / 2;
      return i;
    }
  return -1;
}

}  // namespace rvtablecolumns
