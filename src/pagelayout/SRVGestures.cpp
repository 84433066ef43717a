// Touch gestures of the page-layout editor: a pinch zooms the pages around the fingers, a pan
// scrolls, and a pan that starts on a resize handle of the active editor's selected object or on a
// selection handle resizes the object or moves that end of the selection instead.
#include <cmath>

#include "engine/editor/RVEditRVData.h"
#include "engine/editor/RVItemResizer.h"
#include "pagelayout/SclRView.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/Messages.h"

namespace srvgestures_detail {

// Reads the keys as they are at this moment; the high bit, which makes the result negative, means
// the key is down.
TShiftState KeyboardShift() {
  TShiftState shift;
  if (GetAsyncKeyState(VK_SHIFT) < 0) shift.Include(ssShift);
  if (GetAsyncKeyState(VK_CONTROL) < 0) shift.Include(ssCtrl);
  if (GetAsyncKeyState(VK_MENU) < 0) shift.Include(ssAlt);
  return shift;
}

// Clears CanUpdate for a scope and sets it again at the end, also when an exception passes.
struct TNoUpdate {
  // A reference, so the states must outlive the guard. The flag is on after the scope even if it
  // was off before it.
  TSRVStates& S;
  explicit TNoUpdate(TSRVStates& States) : S(States) { S.Exclude(srvs_CanUpdate); }
  ~TNoUpdate() { S.Include(srvs_CanUpdate); }
};

}  // namespace srvgestures_detail

using namespace srvgestures_detail;

void TSViroZereEdit::InitGestures() {
  TouchInteractiveGestures() = TInteractiveGestures{igZoom, igPan, igPressAndTap};
  TouchInteractiveGestureOptions() = TInteractiveGestureOptions{
      igoPanSingleFingerHorizontal, igoPanSingleFingerVertical, igoPanInertia, igoParentPassthrough};
}

void TSViroZereEdit::DoGetGestureOptions(TInteractiveGestures& Gestures, TInteractiveGestureOptions& Options) {
  TCustomRVControl::DoGetGestureOptions(Gestures, Options);
  // Excluded after the base class has answered, so its answer cannot bring the pinch back. There
  // is no zooming when the limits are equal, nor in free placement, where each page has its own
  // zoom.
  if (FViewProperty->FreePosPage || FViewProperty->ZoomMin == FViewProperty->ZoomMax) Gestures.Exclude(igZoom);
}

void TSViroZereEdit::DoGesture(const TGestureEventInfo& EventInfo, bool& Handled) {
  if (EventInfo.GestureID == igiZoom) {
    ZoomGesture(EventInfo, Handled);
  } else if (EventInfo.GestureID == igiPan) {
    // The order matters: each of the first two returns false when the pan is not its own, and only
    // a pan neither has claimed scrolls the view.
    if (!ResizeGesture(EventInfo, Handled) && !SelectionHandleGesture(EventInfo, Handled)) PanGesture(EventInfo, Handled);
  }
}

// The start of the pan stores the finger and both scroll positions, and each later event is
// measured from there. Rounding to whole steps therefore does not add up over a long pan.
void TSViroZereEdit::PanGesture(const TGestureEventInfo& EventInfo, bool& Handled) {
  Handled = true;
  if (EventInfo.Flags.Contains(gfBegin)) {
    FPanPoint = EventInfo.Location;
    FPanHScrollPos = GetHScrollPos();
    FPanVScrollPos = GetVScrollPos();
    return;
  }
  const int s = FViroZereEdit ? std::max(1, FViroZereEdit->GetVSmallStep()) : 1;
  TNoUpdate guard(FState);
  SetHScrollPos(FPanHScrollPos + FPanPoint.X - EventInfo.Location.X);
  // The vertical position counts steps: a finger 45 pixels further down with a step of 10 moves
  // the view back by 4.
  SetVScrollPos(FPanVScrollPos - (EventInfo.Location.Y - FPanPoint.Y) / s);
}

void TSViroZereEdit::ZoomGesture(const TGestureEventInfo& EventInfo, bool& Handled) {
  Handled = true;
  if (EventInfo.Flags.Contains(gfBegin)) {
    int pageNo = 0;
    if (!Pages.GetPageAt(EventInfo.Location.X, EventInfo.Location.Y, pageNo)) {
      Handled = false;
      // A distance of 0 marks a pinch that began outside the pages, and its later events are
      // refused below.
      FPanDistance = 0;
      return;
    }
    FPanPoint = EventInfo.Location;
    // At least 1, so that 0 remains the mark of a refused pinch and the division below is
    // possible.
    FPanDistance = std::max(EventInfo.Distance, 1);
    FPanZoomPercent = FViewProperty->GetZoomPercent();
    FPanZoomMode = FViewProperty->GetZoomMode();
    const TRect r = Pages.GetPageClientRect(pageNo);
    FPanPageRectOrigin = TPoint(r.Left, r.Top);
    FPanHScrollPos = GetHScrollPos();
    FPanVScrollPos = GetVScrollPos();
    return;
  }
  if (FPanDistance == 0) {
    Handled = false;
    return;
  }
  // Fingers 200 apart at the start and 300 now turn 100 percent into 150. The zoom at the start is
  // scaled each time, rounded to a whole percentage.
  const float zoom = static_cast<float>(
      std::lround(FPanZoomPercent * std::max(EventInfo.Distance, 1) / static_cast<double>(FPanDistance)));
  // Page 0 has the page looked up at the point again. Only the left and top of the rectangle are
  // used there, so an empty one at the page's old corner will do.
  ZoomAtPointEx(FPanPoint.X, FPanPoint.Y, 0, TRect(FPanPageRectOrigin.X, FPanPageRectOrigin.Y, FPanPageRectOrigin.X,
                                                   FPanPageRectOrigin.Y),
                FPanVScrollPos, FPanHScrollPos, FPanZoomMode, FPanZoomPercent, rvzmCustom, zoom);
}

bool TSViroZereEdit::ResizeGesture(const TGestureEventInfo& EventInfo, bool& Handled) {
  TCustomViroZereEdit* active = FActiveEditor;
  TCustomViroZereEdit* top = active ? active->GetTopLevelEditor() : nullptr;
  TRVEditRVData* data = top ? top->GetEditRVData() : nullptr;
  TRVItemResizer* resizer = data ? data->GetResizer() : nullptr;
  if (!resizer) return false;
  bool inText = false, inLeft = false, inPage = false;
  // The finger is taken from the control to the editor and from there to the document, where the
  // handles are compared.
  const TPoint client = Pages.ConvertSRVtoRV(EventInfo.Location, inText, inLeft, inPage);
  const TPoint doc = top->ClientToDocument(client);
  const int x = doc.X, y = doc.Y;
  const TInteractiveGestureFlags& f = EventInfo.Flags;
  TRVResizeHandleIndex index;
  // Claims the pan only when it begins on a handle or a drag is already going on.
  if (!(f.Contains(gfBegin) && resizer->GetResizeHandleAt(x, y, true, index)) && !resizer->IsDragging()) return false;
  Handled = true;
  if (f.Contains(gfBegin)) {
    resizer->MouseDown(x, y, true);
    // A negative left edge means that no frame has been drawn yet.
    FOldObjectRect = TRect(-1, -1, -1, -1);
  } else if (!f.Contains(gfInertia) && !f.Contains(gfEnd) && resizer->IsDragging()) {
    // Events that come from inertia no longer follow a finger, so they do not change the size.
    resizer->DragTo(KeyboardShift(), x, y);
    DrawGestureResizeFrame(top, resizer, true);
  }
  if (f.Contains(gfEnd)) {
    DrawGestureResizeFrame(top, resizer, false);
    // Asked before MouseUp, which may end the drag; the new size goes to the item only if there
    // was one.
    const bool dragging = resizer->IsDragging();
    resizer->MouseUp(x, y);
    if (dragging) data->ResizeItem(resizer->GetItemNo(), resizer->GetWidth(), resizer->GetHeight());
  }
  return true;
}

// The pen inverts what is under it, so drawing the same rectangle a second time removes it.
// FOldObjectRect and srvs_RepaintOldRect carry the frame on the screen from one call to the next.
void TSViroZereEdit::DrawGestureResizeFrame(TCustomViroZereEdit* Editor, TRVItemResizer* Resizer, bool Dragging) {
  if (!HandleAllocated()) return;
  TCanvas* canvas = GetCanvas();
  canvas->Pen().SetStyle(psDot);
  canvas->Pen().SetWidth(1);
  canvas->Pen().SetMode(pmNot);
  canvas->Brush().SetStyle(bsClear);
  // Puts the pen back to copying on every way out, or later drawing on this canvas would invert
  // too.
  struct RestorePen {
    TCanvas* C;
    ~RestorePen() { C->Pen().SetMode(pmCopy); }
  } restore{canvas};
  if (FState.Contains(srvs_RepaintOldRect) && FOldObjectRect.Left >= 0)
    canvas->Rectangle(FOldObjectRect.Left, FOldObjectRect.Top, FOldObjectRect.Right, FOldObjectRect.Bottom);
  if (Dragging && Resizer->IsDragging()) {
    // The dragged frame at the object's place in the document, then on the control.
    const TRect d = Resizer->GetDragRect();
    const int left = Resizer->GetObjectLeft(), top = Resizer->GetObjectTop();
    // Kept in control coordinates, exactly as drawn, because the next call must hit the same
    // pixels to remove it.
    FOldObjectRect = DocRectToControl(Editor, TRect(left + d.Left, top + d.Top, left + d.Right, top + d.Bottom));
    canvas->Rectangle(FOldObjectRect.Left, FOldObjectRect.Top, FOldObjectRect.Right, FOldObjectRect.Bottom);
    FState.Include(srvs_RepaintOldRect);
  } else {
    FOldObjectRect = TRect(-1, -1, -1, -1);
    FState.Exclude(srvs_RepaintOldRect);
  }
}

bool TSViroZereEdit::SelectionHandleGesture(const TGestureEventInfo& EventInfo, bool& Handled) {
  if (EventInfo.GestureID != igiPan || !FActiveEditor || !FActiveEditor->GetRVData()) return false;
  auto* handles = dynamic_cast<TRVSelectionHandles*>(FActiveEditor->GetRVData()->GetSelectionHandles());
  if (!handles) return false;
  const TInteractiveGestureFlags& f = EventInfo.Flags;
  // A later event counts only while a handle is being dragged.
  if (!f.Contains(gfBegin) && !handles->IsDragging()) return false;
  // Inertia events are still claimed, so the view does not scroll after the drag, but they do not
  // move the handle.
  if (!f.Contains(gfInertia)) {
    bool inText = false, inLeft = false, inPage = false;
    const TPoint client = Pages.ConvertSRVtoRV(EventInfo.Location, inText, inLeft, inPage);
    const TPoint doc = FActiveEditor->ClientToDocument(client);
    if (f.Contains(gfBegin)) {
      bool upper = false;
      // Handled is left untouched here, and the pan goes on to scroll the view.
      if (!handles->GetHandleAt(doc.X, doc.Y, upper)) return false;
      handles->StartDrag(doc.X, doc.Y, upper);
      Invalidate();
    } else if (handles->MoveTo(doc.X, doc.Y)) {
      Invalidate();
    }
  }
  if (f.Contains(gfEnd)) {
    handles->EndDrag();
    // The selection is reported once, at the end of the drag, and not for every move.
    FActiveEditor->GetRVData()->DoSelect();
    Invalidate();
  }
  Handled = true;
  return true;
}

// ---- zooming at a point -----------------------------------------------------------------------------

void TSViroZereEdit::ZoomAtPoint(int X, int Y, TRVZoomMode Mode, float Percent) {
  const TRVZoomMode mode = FViewProperty->GetZoomMode();
  const float percent = FViewProperty->GetZoomPercent();
  // The percentage matters only in custom mode; in the other modes it follows from the mode.
  if (Mode == mode && (Mode != rvzmCustom || std::fabs(Percent - percent) < 1e-20)) return;
  int pageNo = 0;
  if (!Pages.GetPageAt(X, Y, pageNo)) return;
  // The page's rectangle is taken before the zoom changes, as the place of the point within the
  // page is measured from it.
  ZoomAtPointEx(X, Y, pageNo, Pages.GetPageClientRect(pageNo), GetVScrollPos(), GetHScrollPos(), mode, percent, Mode,
                Percent);
}

void TSViroZereEdit::ZoomAtPointEx(int X, int Y, int PageNo, const TRect& PageRect, int /*VScrollPos*/,
                                   int /*HScrollPos*/, TRVZoomMode OldMode, float OldPercent, TRVZoomMode Mode,
                                   float Percent) {
  // Tested here as well because ZoomGesture calls this method directly.
  if (Mode == OldMode && (Mode != rvzmCustom || std::fabs(Percent - OldPercent) < 1e-20)) return;
  if (PageNo <= 0 && !Pages.GetPageAt(X, Y, PageNo)) return;
  const int s = FViroZereEdit ? std::max(1, FViroZereEdit->GetVSmallStep()) : 1;
  TNoUpdate guard(FState);
  FViewProperty->SetZoomMode(Mode);
  // The other modes work out their own percentage, so the one passed in is ignored for them.
  if (Mode == rvzmCustom) FViewProperty->SetZoomPercent(Percent);
  ZoomChanged(true);
  UpdateScrollRanges();
  // Taken from the zoom really reached, which may differ from the one asked for.
  const double ratio = FViewProperty->GetZoomPercent() / static_cast<double>(OldPercent > 0 ? OldPercent : 1);
  const TRect r1 = Pages.GetPageClientRect(PageNo);
  // The page's corner with the scrolling added back, so it does not depend on where the view
  // stands now.
  const double x1 = r1.Left + GetHScrollPos(), y1 = r1.Top + static_cast<double>(s) * GetVScrollPos();
  // Keeps the same spot of the page under X. With X 300, an old left edge of 100, a ratio of 1.5
  // and x1 of 120, the position is 120 - 300 + 300 = 120; the page then starts at 0 and the spot,
  // now 300 into it, is at 300 again.
  SetHScrollPos(static_cast<int>(std::lround(x1 - X + (X - PageRect.Left) * ratio)));
  // Divided by the step, so vertically the spot is kept only to the nearest step.
  SetVScrollPos(static_cast<int>(std::lround((y1 - Y + (Y - PageRect.Top) * ratio) / s)));
}
