// A small grid of equal cells drawn by its owner (TRVCustomGrid; TRVGrid): one selected cell,
// chosen with the keys and the mouse, rows scrolled by the keys and the wheel when there are more
// than it shows, and a cell-drawing event. The symbol and table-size choosers draw their cells
// through OnDrawCell; the colour grid of the dialogs derives from it.
#pragma once

#include <functional>

#include "platform/ui/DlgForms.h"
#include "platform/ui/Messages.h"

enum TRVGridBoundsType { bbtByCellBounds, bbtByGridBounds };

class TRVCustomGrid : public TDlgCustomControl {
  TAVRELO_PERSISTENT(TRVCustomGrid, TDlgCustomControl)
 public:
  explicit TRVCustomGrid(TDlgForm* Form);

  int GetRow() const { return FRow; }
  int GetCol() const { return FCol; }
  int GetFirstRow() const { return FFirstRow; }
  // Below 1 raises EAssertionFailed "Incorrect ColCount value %d" (RowCount, RowsVisible alike).
  int GetRowCount() const { return FRows; }
  void SetRowCount(int v);
  int GetColCount() const { return FCols; }
  void SetColCount(int v);
  int GetRowsVisible() const { return FRowsVisible; }
  void SetRowsVisible(int v);
  int GetGridLineWidth() const { return FGridLineWidth; }
  void SetGridLineWidth(int v);
  int GetDefaultColWidth() const { return FColWidth; }
  void SetDefaultColWidth(int v);
  int GetDefaultRowHeight() const { return FRowHeight; }
  void SetDefaultRowHeight(int v);
  TColor GridLineColor = clScrollBar;
  TColor Color = clWindow;
  // By cell bounds the control takes the size of its cells; by grid bounds the cells share the
  // control's size.
  TRVGridBoundsType GetBoundsType() const { return FBoundsType; }
  void SetBoundsType(TRVGridBoundsType v);

  // Geometry, in the control's pixels.
  int GetColBegin(int c) const;
  virtual int GetRowBegin(int r) const;
  TRect GetCellRect(int c, int r) const;
  int GetColAt(int x) const;
  int GetRowAt(int y) const;
  // Selects column c and row r, each only when valid; true when both were. Scrolls the row into
  // view; OnSelectCell fires in every case.
  virtual bool SelectCell(int c, int r);
  // The vertical scroll bar's requests (SB_LINEUP...); TrackPos for thumb positions.
  void Scroll(int Code, int TrackPos = 0);

  std::function<void(TObject* Sender, int ACol, int ARow, TCanvas& Canvas, const TRect& ARect, bool Selected)>
      OnDrawCell;
  std::function<void(TObject*)> OnSelectCell, OnTopLeftChanged;

  // The client size the grid asks for (by cell bounds).
  TSize CellBoundsSize() const;

  void Paint(TCanvas& Canvas) override;
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  bool KeyDown(WORD& Key, TShiftState Shift) override;
  bool MouseWheel(int Delta) override;
  void Resized() override;

 protected:
  virtual void DrawCell(TCanvas& Canvas, int c, int r, const TRect& Rect, bool Selected);
  virtual void DoSelectCell();
  void MakeRowVisible();
  void SelectCellAt(int X, int Y);
  // Asks the layout for the size of the cells (by cell bounds) and repaints.
  virtual void UpdateSize();
  int FRow = 0, FCol = 0, FFirstRow = 0;
  int FRows = 10, FCols = 10, FRowsVisible = 10;
  int FGridLineWidth = 1, FColWidth = 16, FRowHeight = 16;
  TRVGridBoundsType FBoundsType = bbtByCellBounds;
  int FWCol = 0, FHRow = 0;
};

using TRVGrid = TRVCustomGrid;
