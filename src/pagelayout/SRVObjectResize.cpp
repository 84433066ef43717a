// Resizing with the mouse on pages: pictures and other resizable objects by their edges and
// corners, table rows and columns by their rules, whole rows or columns selected along a table's
// frame. The control sees the mouse (the inner editors never do) and makes the document changes
// through the editor and the table, so that each is one undo step.
#include <algorithm>
#include <cmath>

#include "engine/editor/RVEditRVData.h"
#include "engine/editor/RVItemResizer.h"
#include "engine/foundation/RVGrIn.h"
#include "engine/layout/DrawLines.h"
#include "engine/tables/RVTable.h"
#include "pagelayout/SRVNotes.h"
#include "pagelayout/SclRView.h"
#include "platform/ui/Dialogs.h"

namespace srvobjectresize_detail {

constexpr int HandleZone = 5;        // pixels of an edge that take the mouse
constexpr int OutsideHandles = 6;    // extra room around items whose handles are outside them
constexpr int FrameCursorLeft = 104, FrameCursorTop = 105;
constexpr TCursor crHSplit = -14, crVSplit = -15, crSizeAll = -22;  // the screen's split and move cursors
constexpr TColor OutlineColor = static_cast<TColor>(0x808080);

// Draws a rectangle or line in XOR with a dotted (or solid) grey pen and a clear brush, leaving
// the canvas's pen and brush as they were.
struct TXorPen {
  // The constructor sets up the whole pen, and the destructor goes back to copy mode and a solid
  // style, so the object's scope decides how long the canvas draws in XOR.
  TCanvas* C;
  TXorPen(TCanvas* Canvas, TPenStyle Style) : C(Canvas) {
    C->Pen().SetColor(OutlineColor);
    C->Pen().SetStyle(Style);
    C->Pen().SetWidth(1);
    C->Pen().SetMode(pmXor);
    C->Brush().SetStyle(bsClear);
  }
  ~TXorPen() {
    C->Pen().SetMode(pmCopy);
    C->Pen().SetStyle(psSolid);
  }
};

}  // namespace srvobjectresize_detail

using namespace srvobjectresize_detail;

// ---- edges -----------------------------------------------------------------------------------------

void TSViroZereEdit::DetectResizeEdges(const TRect& R, TPoint P) {
  // The extra space lengthens only the span along an edge. The bands that take the mouse are not
  // widened by it, so a caller whose handles lie outside the item has to pass a rectangle that is
  // already grown.
  const int x = FExtraSpaceAroundSizedObject;
  const bool vRange = R.Top - x <= P.Y && P.Y <= R.Bottom + x;
  const bool hRange = R.Left - x <= P.X && P.X <= R.Right + x;
  // The bands lie inside the rectangle and include both ends: with R.Left = 100 the left edge
  // takes X from 100 to 105, and with R.Right = 200 the right one takes 195 to 200. In a rectangle
  // 10 pixels wide or less a point can be on both, and callers then have to choose.
  const bool left = P.X - R.Left >= 0 && P.X - R.Left <= HandleZone && vRange;
  const bool right = R.Right - P.X >= 0 && R.Right - P.X <= HandleZone && vRange;
  const bool top = P.Y - R.Top >= 0 && P.Y - R.Top <= HandleZone && hRange;
  const bool bottom = R.Bottom - P.Y >= 0 && R.Bottom - P.Y <= HandleZone && hRange;
  const bool in = P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom;
  // Writes each flag both ways, so that no edge found for an earlier mouse position survives this
  // call.
  auto set = [this](TSRVState s, bool v) { v ? FState.Include(s) : FState.Exclude(s); };
  set(srvs_BoundObjectMouseLeft, left);
  set(srvs_BoundObjectMouseRight, right);
  set(srvs_BoundObjectMouseTop, top);
  set(srvs_BoundObjectMouseBottom, bottom);
  set(srvs_BoundObjectMouseIn, in);
  set(srvs_BoundObjectMouse, left || right || top || bottom);
}

// Gives the size for a drag of (dx, dy), where positive values mean growth whichever edge is held.
// At a corner each side is the larger of its own change and the change the other side implies. For
// 200 x 100 with dx = 20, dy = 30 the width is max(200 * 130 / 100, 220) = 260 and the height
// max(100 * 220 / 200, 130) = 130.
TSize TSViroZereEdit::TrackedObjectSize(int W, int H, int dx, int dy, bool Left, bool Right, bool Top, bool Bottom,
                                        int MaxHeight) {
  int w = W, h = H;
  if ((Left || Right) && (Top || Bottom)) {
    // A corner keeps the proportions.
    w = std::max(H != 0 ? W * (H + dy) / H : 0, W + dx);
    // Works from the original W and H, not from the new w, so the order of the two statements does
    // not matter. The test for zero avoids a division by zero for an object with no width.
    h = std::max(W != 0 ? H * (W + dx) / W : 0, H + dy);
  } else if (Left || Right) {
    w = W + dx;
  } else {
    h = H + dy;
  }
  // Dragging past the opposite edge gives 0 rather than a negative size. The inner max keeps the
  // upper bound from falling below the lower one, which std::clamp does not allow.
  return TSize(std::max(w, 0), std::clamp(h, 0, std::max(MaxHeight, 0)));
}

// ---- pictures and other resizable objects --------------------------------------------------------------

TRVItemResizer* TSViroZereEdit::ResizableSelection(TCustomViroZereEdit*& Editor) {
  // Editor is set even when the result is nil, so callers must go by the returned resizer. A
  // resizer that is not nil implies that Editor is not nil either.
  Editor = FActiveEditor ? FActiveEditor->GetTopLevelEditor() : nullptr;
  // Objects in table cells are resized by the cell's own editor, outside the pages' mouse.
  if (!Editor || Editor != FActiveEditor || GetReadOnly() || Editor->GetEditorOptions().Contains(rvoNoImageResize))
    return nullptr;
  TRVItemResizer* resizer = Editor->GetEditRVData()->GetResizer();
  if (!resizer || !resizer->GetItem() ||
      !resizer->GetItem()->GetBoolValueEx(rvbpResizable, Editor->GetStyle()))
    return nullptr;
  return resizer;
}

bool TSViroZereEdit::DetectObjectResize(TPoint DocPoint, TPoint ClientPoint, bool Press) {
  // While an object or a border is held, the edge flags from the press must stay as they are,
  // because tracking and finishing read them to know what is being dragged.
  if (FState.Contains(srvs_MouseDownSize)) return true;
  TCustomViroZereEdit* editor = nullptr;
  TRVItemResizer* resizer = ResizableSelection(editor);
  FState.Exclude(srvs_BoundObjectMouse);
  if (!resizer) return false;
  TCustomRVItemInfo* item = resizer->GetItem();
  FExtraSpaceAroundSizedObject = item->GetBoolValueEx(rvbpResizeHandlesOutside, editor->GetStyle()) ? OutsideHandles : 0;
  const int x = FExtraSpaceAroundSizedObject;
  // Grown by the extra space, so that the handle bands fall outside the object: with its left at
  // 100 and a space of 6 the rectangle starts at 94, and the left band covers 94 to 99.
  const TRect r(resizer->GetObjectLeft() - x, resizer->GetObjectTop() - x,
                resizer->GetObjectLeft() + resizer->GetWidth() + x, resizer->GetObjectTop() + resizer->GetHeight() + x);
  DetectResizeEdges(r, DocPoint);
  // A point inside the object but away from its edges ends here, and the flags for the separate
  // edges are then all clear.
  if (!FState.Contains(srvs_BoundObjectMouse)) return false;
  const bool l = FState.Contains(srvs_BoundObjectMouseLeft), rt = FState.Contains(srvs_BoundObjectMouseRight);
  const bool t = FState.Contains(srvs_BoundObjectMouseTop), b = FState.Contains(srvs_BoundObjectMouseBottom);
  int cursor = crRVSizeNS;
  // Left is tested before right, and top before bottom, so a very small object whose bands overlap
  // behaves as if held by its left or top edge. TrackObjectResize gives them the same precedence.
  if (l) cursor = t ? crRVSizeNWSE : b ? crRVSizeNESW : crRVSizeWE;
  else if (rt) cursor = t ? crRVSizeNESW : b ? crRVSizeNWSE : crRVSizeWE;
  SetCursor(cursor);
  FPosMouseDown = DocPoint;
  if (!Press) return true;
  FRVDataMouseDown = editor->GetRVData();
  FMouseDownItemNo = resizer->GetItemNo();
  // The style number tells the two kinds of drag apart later: the object methods return at once
  // for ItemKindTable, and the table border methods for any other value.
  MouseDownTypeObj = item->StyleNo;
  FMouseDownDrawItem = resizer->GetDrawItemNo();
  FObjectCoord = TPoint(resizer->GetObjectLeft(), resizer->GetObjectTop());
  const double zoom = Pages.GetZoomPercent(FPageNoMouseDown > 0 ? FPageNoMouseDown : 1) / 100.0;
  // Finds the object's corner in client pixels by going back from the mouse by the zoomed
  // distance. At 150%, with the mouse at client X 300 and document X 120 and the object at
  // document X 100, it is 300 - 1.5 * 20 = 270.
  FObjectScaledCoord = TPoint(static_cast<int>(std::lround(ClientPoint.X - zoom * (DocPoint.X - FObjectCoord.X))),
                              static_cast<int>(std::lround(ClientPoint.Y - zoom * (DocPoint.Y - FObjectCoord.Y))));
  FNewObjectSize = TSize(resizer->GetWidth(), resizer->GetHeight());
  // A left of -1 means that no outline has been placed yet. FinishObjectResize relies on it to
  // tell a plain click from a drag.
  FOldObjectRect = TRect(-1, -1, -1, -1);
  FState.Exclude(srvs_RepaintOldRect).Include(srvs_MouseDownSize);
  StopCursor();
  return true;
}

TRect TSViroZereEdit::DocRectToControl(TCustomViroZereEdit* Editor, const TRect& R) {
  const TPoint c1 = Editor->DocumentToClient(TPoint(R.Left, R.Top));
  const TPoint c2 = Editor->DocumentToClient(TPoint(R.Right, R.Bottom));
  int pageNo = FPageNoMouseDown;
  return Pages.ConvertRVRectToSRV(TRect(c1.X, c1.Y, c2.X, c2.Y), pageNo > 0, pageNo);
}

// The outline of a dragged object and the rule of a dragged table border are drawn over the
// buffer whenever the window paints (PaintResizeFeedback): the window shows only what it paints,
// so a move marks the old and the new place for painting, and the buffer never holds them.
void TSViroZereEdit::DrawResizeOutline(const TRect& R) {
  // The -1 rectangle stands for no outline, so there is nothing to mark.
  if (!HandleAllocated() || R.Left == -1) return;
  TRect area(R.Left - 1, R.Top - 1, R.Right + 2, R.Bottom + 2);
  if (MouseDownTypeObj == ItemKindTable) {
    // A rule runs across the whole view.
    const TRect client = GetSRVClientRect();
    // Relies on DetectTableBorder having left flags of one direction only. PaintResizeFeedback
    // makes the same test, so the strip marked here is the one the rule is drawn in.
    const bool vertical = FState.Contains(srvs_BoundObjectMouseRight) || FState.Contains(srvs_BoundObjectMouseLeft);
    // Five pixels across, from two before the rule to two after it, since the right and bottom of
    // an invalidated rectangle are not part of it.
    area = vertical ? TRect(R.Left - 2, client.Top, R.Left + 3, client.Bottom)
                    : TRect(client.Left, R.Top - 2, client.Right, R.Top + 3);
  }
  const RECT rc{area.Left, area.Top, area.Right, area.Bottom};
  InvalidateRect(GetHandle(), &rc, FALSE);
}

void TSViroZereEdit::PaintResizeFeedback(TCanvas* Canvas) {
  // Painting needs a held button, an outline that is in view and a place for it. Clearing any of
  // these is enough to make the next paint leave the outline out.
  if (!FState.Contains(srvs_MouseDownSize) || !FState.Contains(srvs_RepaintOldRect) || FOldObjectRect.Left == -1)
    return;
  if (MouseDownTypeObj != ItemKindTable) {
    TXorPen pen(Canvas, psDot);
    Canvas->Rectangle(FOldObjectRect);
    return;
  }
  TRVGraphicInterface* gi =
      FActiveEditor && FActiveEditor->GetStyle() ? FActiveEditor->GetStyle()->GetGraphicInterface() : nullptr;
  if (!gi) return;
  const TRect client = GetSRVClientRect();
  TXorPen pen(Canvas, psSolid);
  if (FState.Contains(srvs_BoundObjectMouseRight) || FState.Contains(srvs_BoundObjectMouseLeft))
    gi->DrawTableResizeVLine(Canvas, FOldObjectRect.Left, client.Top, client.Bottom);
  else
    gi->DrawTableResizeHLine(Canvas, client.Left, client.Right, FOldObjectRect.Top);
}

void TSViroZereEdit::TrackObjectResize(TPoint Press, TPoint Current) {
  // Runs only between a press accepted by DetectObjectResize and FinishObjectResize.
  if (!FState.Contains(srvs_MouseDownSize) || MouseDownTypeObj == ItemKindTable) return;
  TCustomViroZereEdit* editor = nullptr;
  TRVItemResizer* resizer = ResizableSelection(editor);
  if (!resizer) return;
  const bool l = FState.Contains(srvs_BoundObjectMouseLeft), r = FState.Contains(srvs_BoundObjectMouseRight);
  const bool t = FState.Contains(srvs_BoundObjectMouseTop), b = FState.Contains(srvs_BoundObjectMouseBottom);
  // Turns the mouse movement into growth. With the left edge pressed at 100 and moved to 80, dx is
  // 20 and the object gets wider; with the right edge the same movement gives -20.
  const int dx = l ? Press.X - Current.X : Current.X - Press.X;
  const int dy = t ? Press.Y - Current.Y : Current.Y - Press.Y;
  // The object is not resized until the button goes up, so this is still the size at the press.
  // Each move is measured from there in full, and rounding does not add up over a long drag.
  const int w = resizer->GetWidth(), h = resizer->GetHeight();
  FNewObjectSize = TrackedObjectSize(w, h, dx, dy, l, r, t, b, Pages.FPageHeight100Pix);
  // The opposite edge stays.
  const int left = l ? FObjectCoord.X + w - FNewObjectSize.cx : FObjectCoord.X;
  // For a top of 50, a height of 100 and a new height of 130 the top becomes 20, and the bottom is
  // at 150 before and after.
  const int top = t ? FObjectCoord.Y + h - FNewObjectSize.cy : FObjectCoord.Y;
  const int x = FExtraSpaceAroundSizedObject;
  const TRect doc(left - x, top - x, left + FNewObjectSize.cx + x, top + FNewObjectSize.cy + x);
  const TRect client = GetSRVClientRect();
  // The old place has to be marked before FOldObjectRect is overwritten, or the previous outline
  // would stay on the screen.
  if (FState.Contains(srvs_RepaintOldRect) && FOldObjectRect.Left != -1) DrawResizeOutline(FOldObjectRect);
  FOldObjectRect = DocRectToControl(editor, doc);
  const bool visible = FOldObjectRect.Right > client.Left && FOldObjectRect.Left < client.Right &&
                       FOldObjectRect.Bottom > client.Top && FOldObjectRect.Top < client.Bottom;
  if (visible) DrawResizeOutline(FOldObjectRect);
  // An outline out of view is not painted, but its rectangle is kept, so letting the button go
  // there still resizes the object.
  visible ? FState.Include(srvs_RepaintOldRect) : FState.Exclude(srvs_RepaintOldRect);
}

void TSViroZereEdit::FinishObjectResize() {
  if (!FState.Contains(srvs_MouseDownSize) || MouseDownTypeObj == ItemKindTable) return;
  // The destructor ends the drag on every way out, including the early returns for a click and for
  // a refused change.
  struct TEnd {
    TSViroZereEdit* S;
    ~TEnd() {
      S->FState.Exclude(srvs_MouseDownSize).Exclude(srvs_IsBlockRepaint).Exclude(srvs_RepaintOldRect);
      S->FOldObjectRect = TRect(-1, -1, -1, -1);
      S->StartCursor();
    }
  } end{this};
  if (FOldObjectRect.Left == -1) return;  // the mouse never moved
  // Marks the outline's area while its place is still known; the flags are cleared before this
  // method returns.
  if (FState.Contains(srvs_RepaintOldRect)) DrawResizeOutline(FOldObjectRect);
  FState.Include(srvs_IsBlockRepaint);
  StopCursor();
  TCustomViroZereEdit* editor = nullptr;
  // Checked again because the selection or the read-only state may have changed since the press.
  // The item number kept from the press is used only once this has passed.
  if (!ResizableSelection(editor) || editor->GetReadOnly()) {
    MessageBeep(0);
    return;
  }
  editor->GetEditRVData()->ResizeItem(FMouseDownItemNo, FNewObjectSize.cx, FNewObjectSize.cy);
  // Cleared here and not left to the destructor, so that the caret update and the repaint below
  // run without it.
  FState.Exclude(srvs_IsBlockRepaint);
  UpdateCaretAndScroll(true);
  Invalidate();
}

// ---- table rules and frames ------------------------------------------------------------------------------

bool TSViroZereEdit::DetectTableBorder(TCustomRVFormattedData* Data, int ItemNo, TPoint DocPoint, bool Press) {
  auto* table = Data && ItemNo >= 0 && ItemNo < Data->ItemCount() ? dynamic_cast<TRVTableItemInfo*>(Data->GetItem(ItemNo))
                                                                   : nullptr;
  FState.Exclude(srvs_BoundObjectMouse);
  // A table that is resizable as a whole is left to the object handles of DetectObjectResize,
  // which require this same property.
  if (!table || GetReadOnly() || !FViroZereEdit || table->GetBoolValueEx(rvbpResizable, Data->GetRVStyle())) return false;
  const int d = Data->Item2FirstDrawItem(ItemNo);
  if (d < 0) return false;
  const TRVDrawLineInfo* dli = Data->DrawItems->Get(d);
  FExtraSpaceAroundSizedObject =
      table->GetBoolValueEx(rvbpResizeHandlesOutside, Data->GetRVStyle()) ? OutsideHandles : 0;
  TRect r(dli->Left, Data->GetTransformedDItemObjectTop(d), dli->Left + dli->Width,
          Data->GetTransformedDItemObjectTop(d) + dli->Height);
  int minX = 0, minY = 0, zeroX = 0, zeroY = 0;
  const int rowRule = table->GetHorizontalRuleNo(DocPoint.Y - r.Top, minY, zeroY, true);
  const int colRule = table->GetVerticalRuleNo(DocPoint.X - r.Left, minX, zeroX, true);
  const int rows = table->GetRows()->Count(), cols = table->ColCount();
  bool onRule = false;
  // Either rule is enough, and a direction without one is -1, which passes the upper bounds. A
  // rule number equal to the count of rows or columns is not taken as an inner rule and falls to
  // the frame test below.
  if ((rowRule >= 0 || colRule >= 0) && rowRule < rows && colRule < cols) {
    onRule = true;
    // X holds a column and Y a row. Both can be set where two rules cross; the edge flags, not
    // this point, decide which one is resized.
    FCellBelowMouse = TPoint(colRule, rowRule);
    FState.Include(srvs_BoundObjectMouse);
    colRule >= 0 ? FState.Include(srvs_BoundObjectMouseRight) : FState.Exclude(srvs_BoundObjectMouseRight);
    rowRule >= 0 ? FState.Include(srvs_BoundObjectMouseBottom) : FState.Exclude(srvs_BoundObjectMouseBottom);
    FState.Exclude(srvs_BoundObjectMouseLeft).Exclude(srvs_BoundObjectMouseTop);
    FMinX = minX, FMinY = minY, FZeroChangeX = zeroX, FZeroChangeY = zeroY;
  } else {
    FCellBelowMouse = TPoint(-1, -1);
    // The edge test counts the right and bottom as inside, so they are moved to the table's last
    // pixels: for a table from 0 to 300 the right band is 294 to 299.
    r = TRect(r.Left, r.Top, r.Right - 1, r.Bottom - 1);
    DetectResizeEdges(r, DocPoint);
    FMinX = FMinY = 0;
  }
  // The table's corner in document coordinates. TrackTableBorder uses it to turn mouse positions
  // into positions within the table.
  FObjectCoord = TPoint(r.Left, r.Top);
  const bool colSizing = table->GetOptions().Contains(rvtoColSizing), rowSizing = table->GetOptions().Contains(rvtoRowSizing);
  if (!onRule && (FState.Contains(srvs_BoundObjectMouseRight) || FState.Contains(srvs_BoundObjectMouseBottom))) {
    // The outer right or bottom border resizes the last column or row.
    int mr = rows - 1, mc = cols - 1;
    // The corner position may belong to a merged cell that starts further up or left, so the row
    // and column come from the cell that covers it.
    table->GetRows()->GetMainCell(rows - 1, cols - 1, mr, mc);
    FCellBelowMouse = TPoint(FState.Contains(srvs_BoundObjectMouseRight) ? mc : -1,
                             FState.Contains(srvs_BoundObjectMouseBottom) ? mr : -1);
    if (FCellBelowMouse.X < 0 && FCellBelowMouse.Y < 0) FCellBelowMouse = TPoint(-1, -1);
  }
  if (!FState.Contains(srvs_BoundObjectMouse)) return false;
  // One direction only: the column one when both are found.
  int cursor = 0;
  // The order of these tests settles crossings and corners. Where a column rule meets a row rule,
  // a table that sizes columns takes the column; one that sizes only rows reaches the bottom test
  // and takes the row.
  if (FState.Contains(srvs_BoundObjectMouseRight) && colSizing) {
    cursor = crHSplit;
    FState.Exclude(srvs_BoundObjectMouseBottom).Exclude(srvs_BoundObjectMouseTop).Exclude(srvs_BoundObjectMouseLeft);
  } else if (FState.Contains(srvs_BoundObjectMouseLeft)) {
    cursor = onRule ? crHSplit : FrameCursorLeft;
    FState.Exclude(srvs_BoundObjectMouseBottom).Exclude(srvs_BoundObjectMouseTop).Exclude(srvs_BoundObjectMouseRight);
  } else if (FState.Contains(srvs_BoundObjectMouseBottom) && rowSizing) {
    cursor = crVSplit;
    FState.Exclude(srvs_BoundObjectMouseRight).Exclude(srvs_BoundObjectMouseLeft).Exclude(srvs_BoundObjectMouseTop);
  } else if (FState.Contains(srvs_BoundObjectMouseTop)) {
    cursor = onRule ? crVSplit : FrameCursorTop;
    FState.Exclude(srvs_BoundObjectMouseRight).Exclude(srvs_BoundObjectMouseLeft).Exclude(srvs_BoundObjectMouseBottom);
  } else {
    // A rule of a direction the table does not size.
    FState.Exclude(srvs_BoundObjectMouse);
    return false;
  }
  SetCursor(cursor);
  // Kept on hovering too; only a press starts the drag below.
  FPosMouseDown = DocPoint;
  if (Press) {
    FRVDataMouseDown = Data;
    FMouseDownItemNo = ItemNo;
    MouseDownTypeObj = ItemKindTable;
    FOldObjectRect = TRect(-1, -1, -1, -1);
    FState.Exclude(srvs_RepaintOldRect).Include(srvs_MouseDownSize);
    StopCursor();
  }
  return true;
}

void TSViroZereEdit::TrackTableBorder(TPoint Press, TPoint Current) {
  if (!FState.Contains(srvs_MouseDownSize) || MouseDownTypeObj != ItemKindTable || !FRVDataMouseDown) return;
  auto* table = dynamic_cast<TRVTableItemInfo*>(FRVDataMouseDown->GetItem(FMouseDownItemNo));
  if (!table) return;
  if (FCellBelowMouse.X == -1 && FCellBelowMouse.Y == -1) {
    // Along the outer frame: whole rows (left edge) or whole columns (top edge).
    FState.Include(srvs_BusyScroll);
    // The destructor takes the busy flag away again when the frame branch returns.
    struct TFree {
      TSRVStates& S;
      ~TFree() { S.Exclude(srvs_BusyScroll); }
    } free{FState};
    int r1 = -1, c1 = -1, r2 = -1, c2 = -1;
    const TPoint a(Press.X - FObjectCoord.X, Press.Y - FObjectCoord.Y), b(Current.X - FObjectCoord.X, Current.Y - FObjectCoord.Y);
    if (FState.Contains(srvs_BoundObjectMouseLeft)) {
      // Probes one pixel inside the left edge at the heights of the press and of the mouse. Both
      // must hit a cell, or the selection stays as it was. Dragging from row 4 up to row 2 selects
      // 3 rows from row 2, the same as dragging down from 2 to 4.
      if (table->GetCellAt(1, a.Y, r1, c1, true) && table->GetCellAt(1, b.Y, r2, c2, true))
        table->SelectRows(std::min(r1, r2), std::abs(r2 - r1) + 1);
    } else if (table->GetCellAt(a.X, 1, r1, c1, true) && table->GetCellAt(b.X, 1, r2, c2, true)) {
      table->SelectCols(std::min(c1, c2), std::abs(c2 - c1) + 1);
    }
    Invalidate();
    return;
  }
  TCustomViroZereEdit* editor = FActiveEditor;
  if (!editor || !HandleAllocated()) return;
  // The minimums are offsets within the table, so the corner is added before comparing. The rule
  // stops there however far the mouse goes.
  TPoint p(std::max(Current.X, FObjectCoord.X + FMinX), std::max(Current.Y, FObjectCoord.Y + FMinY));
  // With the table at 100, FMinX = 80, FZeroChangeX = 150 and a press at 250, an unmoved mouse
  // gives 250 + 150 - 250 - 80 = 70. Moving to 280 gives 100, and the leftmost position, 180,
  // gives 0.
  FNewObjectSize = TSize(p.X + FZeroChangeX - Press.X - FMinX, p.Y + FZeroChangeY - Press.Y - FMinY);
  // Comes after the size is computed, so it limits only where the rule is drawn.
  p.X = std::max(p.X, 0);
  if (!editor->GetStyle() || !editor->GetStyle()->GetGraphicInterface()) return;
  if (FState.Contains(srvs_RepaintOldRect) && FOldObjectRect.Left != -1) DrawResizeOutline(FOldObjectRect);
  // A single point is enough, because painting uses only its X for a column rule or its Y for a
  // row rule and takes the rest from the client area.
  const TRect line = DocRectToControl(editor, TRect(p.X, p.Y, p.X, p.Y));
  FOldObjectRect = line;
  DrawResizeOutline(line);
  FState.Include(srvs_RepaintOldRect);
}

void TSViroZereEdit::FinishTableBorder(TShiftState Shift) {
  if (!FState.Contains(srvs_MouseDownSize) || MouseDownTypeObj != ItemKindTable) return;
  struct TEnd {
    TSViroZereEdit* S;
    ~TEnd() {
      S->FState.Exclude(srvs_MouseDownSize).Exclude(srvs_RepaintOldRect).Exclude(srvs_BoundObjectMouse);
      S->FOldObjectRect = TRect(-1, -1, -1, -1);
      S->StartCursor();
    }
  } end{this};
  // A click and a drag along the frame end here without touching the document; the frame drag has
  // already made its selection while moving.
  if (!FActiveEditor || FOldObjectRect.Left == -1 || (FCellBelowMouse.X == -1 && FCellBelowMouse.Y == -1)) return;
  if (FState.Contains(srvs_RepaintOldRect)) DrawResizeOutline(FOldObjectRect);  // the line goes
  // The item number dates from the press, so its range and the item's type are checked again
  // before the table is changed.
  auto* table = FRVDataMouseDown && FMouseDownItemNo >= 0 && FMouseDownItemNo < FRVDataMouseDown->ItemCount()
                    ? dynamic_cast<TRVTableItemInfo*>(FRVDataMouseDown->GetItem(FMouseDownItemNo))
                    : nullptr;
  if (!table) {
    MessageBeep(0);
    return;
  }
  StopCursor();
  TCustomViroZereEdit* editor = FActiveEditor->GetTopLevelEditor();
  if (!editor || !editor->CanChange()) return;
  // Read before the change, since resizing may end the editing of a cell, and the choice of event
  // below depends on how things stood at the release.
  const bool cellEdited = table->GetEditedCell() != nullptr;
  int modifyData = 0;
  // The resize has to stand between this call and EndItemModify, which gets the same modifyData,
  // so that the editor can account for the table's new size. Change then reports the edit.
  editor->BeginItemModify(FMouseDownItemNo, modifyData);
  if (FState.Contains(srvs_BoundObjectMouseTop) || FState.Contains(srvs_BoundObjectMouseBottom))
    table->ResizeRow(FCellBelowMouse.Y, FNewObjectSize.cy);
  else
    table->ResizeCol(FCellBelowMouse.X, FNewObjectSize.cx, Shift.Contains(ssShift));
  editor->EndItemModify(FMouseDownItemNo, modifyData);
  editor->Change();
  UpdateCaretAndScroll(true);
  Invalidate();
  if (cellEdited) {
    if (FResizeCellHandlers) FResizeCellHandlers->Execute(this);
  } else if (FResizeTableHandlers) {
    FResizeTableHandlers->Execute(this);
  }
}

// ---- sidenote boxes ------------------------------------------------------------------------------------

bool TSViroZereEdit::FindSideNoteHandle(int X, int Y, TSRVMouseSideNote& Record) {
  Record = TSRVMouseSideNote();
  TSRVMouseSideNote& r = Record;
  // Markers are tested before the bounds, so a point that belongs to both resizes the box instead
  // of moving it.
  if (IsSideNoteAtMarker(X, Y, r.SideNote, r.PageNo, r.IsLeft, r.IsRight, r.IsTop, r.IsBottom, r.IsLeftTop,
                         r.IsLeftBottom, r.IsRightTop, r.IsRightBottom) &&
      r.SideNote) {
    r.IsMarker = true;
  } else if (IsSideNoteAtBounds(X, Y, r.PageNo, r.SideNote) && r.SideNote) {
    r.IsBounds = true;
  } else {
    // The failed tests may have filled in some fields, and callers must get an empty record with a
    // false result.
    Record = TSRVMouseSideNote();
    return false;
  }
  TRect item;
  // Must come before GetRectNote, which needs to know whether the box is in a repeated heading
  // row.
  r.Repeated = IsRepeatedHeadingRowBox(r.SideNote, r.PageNo, r.RowDy);
  GetRectNote(r.SideNote, r.PageNo, r.NoteCoords, item, r.Repeated);
  // Kept in control pixels; SideNoteMouseMove applies the zoom to the difference.
  r.MousePos = TPoint(X, Y);
  return true;
}

namespace srvobjectresize_detail {

TCursor SideNoteCursor(const TSViroZereEdit::TSRVMouseSideNote& R) {
  // Bounds mean a move of the whole box. The final return is left with the right top and left
  // bottom corners.
  if (R.IsBounds) return crSizeAll;
  if (R.IsLeft || R.IsRight) return crRVSizeWE;
  if (R.IsTop || R.IsBottom) return crRVSizeNS;
  if (R.IsLeftTop || R.IsRightBottom) return crRVSizeNWSE;
  return crRVSizeNESW;
}

}  // namespace srvobjectresize_detail

bool TSViroZereEdit::SideNoteMouseDown(int X, int Y) {
  // Fills the member itself, so a hit starts the drag and a miss clears what was held before.
  if (!FindSideNoteHandle(X, Y, MouseSideNote)) return false;
  SetCursor(SideNoteCursor(MouseSideNote));
  return true;
}

bool TSViroZereEdit::SideNoteMouseMove(int X, int Y) {
  TSRVMouseSideNote& m = MouseSideNote;
  if (!m.Held()) {
    // Hovering uses a scratch record, because filling MouseSideNote would start a drag without a
    // press.
    TSRVMouseSideNote scratch;
    if (!FindSideNoteHandle(X, Y, scratch)) return false;
    SetCursor(SideNoteCursor(scratch));
    return true;
  }
  const TRect old = m.NoteCoords;
  TRect item;
  // Starts again from the note's own box on each move. The distances below are measured from the
  // press, so adding them to the box of the previous move would count them twice.
  GetRectNote(m.SideNote, m.PageNo, m.NoteCoords, item, m.Repeated);
  const double k = Pages.GetZoomPercent(m.PageNo) / 100.0;
  // Screen distances become unzoomed page units: 30 pixels at 200% move the box by 15.
  const int dx = SRVRound((X - m.MousePos.X) / k), dy = SRVRound((Y - m.MousePos.Y) / k);
  TRect& c = m.NoteCoords;
  if (m.IsBounds) {
    c = TRect(c.Left + dx, c.Top + dy, c.Right + dx, c.Bottom + dy);
  } else {
    // A side flag moves one edge and a corner flag two, while the edges not named stay in place.
    if (m.IsLeft || m.IsLeftTop || m.IsLeftBottom) c.Left += dx;
    if (m.IsRight || m.IsRightTop || m.IsRightBottom) c.Right += dx;
    if (m.IsTop || m.IsLeftTop || m.IsRightTop) c.Top += dy;
    if (m.IsBottom || m.IsLeftBottom || m.IsRightBottom) c.Bottom += dy;
  }
  // The union of the old and new boxes, zoomed and placed on the page.
  const TRect page = Pages.GetPageClientRect(m.PageNo);
  // (A box of a repeated heading row stands lower or higher on this page than on its first.)
  const TRect u(std::min(old.Left, c.Left), std::min(old.Top, c.Top) + m.RowDy, std::max(old.Right, c.Right),
                std::max(old.Bottom, c.Bottom) + m.RowDy);
  const TRect z = TSRVPages::ZoomRectIn(u, static_cast<float>(k));
  // The old box is part of the area so that its frame disappears, and the extra pixel on each side
  // covers the border lines.
  InvalidateControlArea(TRect(page.Left + z.Left - 1, page.Top + z.Top - 1, page.Left + z.Right + 1, page.Top + z.Bottom + 1));
  SetCursor(SideNoteCursor(m));
  return true;
}

bool TSViroZereEdit::SideNoteMouseUp() {
  TSRVMouseSideNote m = MouseSideNote;
  // The drag is over before the note is changed, so anything that the calls below set off finds no
  // box held.
  MouseSideNote = TSRVMouseSideNote();
  if (!m.Held()) return false;
  TRect c = m.NoteCoords;
  // The record keeps the box where the page it was placed for shows it: a box held on a page that
  // shows it elsewhere (its band or heading row drawn from that page's own margin) goes back by
  // the way between the two places.
  if (auto* record = dynamic_cast<TSRVSideNoteInfo*>(GetNoteRecord(m.SideNote, /*Create=*/false))) {
    // Measures where this page shows the box without the drag, so only the difference between the
    // places is taken out. With the record's top at 50, the shown top at 80 and the box dragged to
    // 95, the result is 65: the move of 15 is kept.
    TRect shown, item;
    GetRectNote(m.SideNote, m.PageNo, shown, item, m.Repeated);
    SRVShiftRect(c, record->Coords.Left - shown.Left, record->Coords.Top - shown.Top);
  }
  // Reached for a click without movement as well, and for a note without a sidenote record, whose
  // box is passed on unshifted.
  SetSideNoteRect(m.SideNote, c);
  Invalidate();
  return true;
}
