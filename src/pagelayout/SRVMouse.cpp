// Mouse input of the page-layout editor: which inner editor a press, move or release goes to, the
// point carried from the pages into that editor's client coordinates, line selection in the left
// margin, the cursor shape, the preview click and the page-click event.
#include <algorithm>

#include "engine/document/RVControlItem.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/layout/DrawLines.h"
#include "engine/layout/RVSelectionLook.h"
#include "engine/viewer/RVRootData.h"
#include "pagelayout/SRVHeadingRows.h"
#include "pagelayout/SclRView.h"
#include "platform/ui/Input.h"

namespace srvmouse_detail {

constexpr int LeftAreaCursor = 106, DefaultCursor = 0, ZoomInCursorId = 102, ZoomOutCursorId = 103;
enum TMouseKind { mkDown, mkMove, mkUp };

}  // namespace srvmouse_detail

using namespace srvmouse_detail;

void TSViroZereEdit::ChooseEditorAt(int X, int Y, TShiftState Shift) {
  // The editor under the point: a note's text opens that note, a click that leaves a note of the
  // main text closes it (its text kept), a double click in a header or footer band opens it.
  const bool dbl = Shift.Contains(ssDouble);
  TCustomViroZereEdit* e = GetEditorAt(X, Y, /*Activate=*/true, dbl);
  if (!e) e = FViroZereEdit;
  if (!e || e == FActiveEditor) return;
  // One click moves between the bands and the notes and from the main text into a note; entering
  // a band from the main text, or the main text from a band or a band's note, takes a double click.
  if (!dbl && e != FRVNote && (FActiveEditor == FViroZereEdit || e == FViroZereEdit)) return;
  SwitchActiveEditor(e);
}

void TSViroZereEdit::SwitchActiveEditor(TCustomViroZereEdit* Editor) {
  if (!Editor || Editor == FActiveEditor) return;
  const auto bandEdited = [this] { return IsHeaderEditing() ? 1 : IsFooterEditing() ? 2 : 0; };
  const int bandBefore = bandEdited();
  const bool noteLeft = Editor != FRVNote && FCurrentNote;
  if (Editor != FRVNote && FCurrentNote && FRVNote) {
    // The note's text goes into its document first, so a header or footer holding it is stored
    // with it while it still counts as the one edited.
    SaveEditorToNote(FRVNote, FCurrentNote, /*Undoable=*/true);
    StoreEditedHeaderFooter();
  }
  if (FActiveEditor) FActiveEditor->Deselect();
  FActiveEditor = Editor;
  FocusActiveEditor();
  // Told while the note editor still exists; a note left behind goes back into its document as
  // Return to Note puts it.
  ChangeActiveEditor(/*Notify=*/true, Editor);
  if (Editor != FRVNote && FCurrentNote) {
    ReleaseNoteEditor();
    if (FActiveEditor) FActiveEditor->CurTextStyleChange();
  }
  // Another band edited, or none: the main text is faded or plain again over the whole view, and
  // the bands' titles change; a note left takes its caret and the highlight of its mark with it.
  // The switch is painted whole once it is done (the press that made it may hold painting off
  // meanwhile, and the editor then repaints only what it changed itself).
  if (bandEdited() != bandBefore || noteLeft) InvalidateDeferred();
}

void TSViroZereEdit::PassMouseToEditor(int Kind, TMouseButton Button, TShiftState Shift, TPoint P) {
  TCustomViroZereEdit* e = FActiveEditor;
  if (!e) return;
  switch (Kind) {
    case mkDown:
      e->InputMouseDown(Button, Shift, P.X, P.Y);
      // The control scrolls while the button is held outside it; the hidden editor must not.
      e->DeactivateScrollTimer();
      break;
    case mkMove: e->InputMouseMove(Shift, P.X, P.Y); break;
    default: e->InputMouseUp(Button, Shift, P.X, P.Y); break;
  }
}

void TSViroZereEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (!IsReady()) return;
  TCustomRVData* absRoot = FActiveEditor->GetRVData()->GetAbsoluteRootData();
  Shift.Contains(ssTouch) ? absRoot->State.Include(rvstTouchMouseDown) : absRoot->State.Exclude(rvstTouchMouseDown);
  FState.Exclude(srvs_MouseDownSize);
  if (FControlMouseDown && !Shift.Contains(ssLeft) && !Shift.Contains(ssRight) && !Shift.Contains(ssMiddle)) {
    FControlMouseDown = false;
    FRVDataMouseDown = nullptr;
    FState.Exclude(srvs_isSelectCell);
  }
  FState.Exclude(srvs_IsInLeft);
  SyncPagesView();
  const bool onPage = Pages.GetPageAt(X, Y, FPageNoMouseDown);
  if (onPage && FViewProperty->ViewMode == srvvmPreviewMode) {
    SetCursor(CursorZOOM);
    return;
  }
  // The editor under the point; the flags around the choice are put back on every path. A press
  // on the border or a marker of a box of the document edited moves or resizes the box: it opens
  // no editor, neither the box's text nor the table cell holding the box.
  TSRVMouseSideNote boxHandle;
  if (Button != mbLeft || Shift.Contains(ssDouble) || !FindSideNoteHandle(X, Y, boxHandle)) {
    FState.Include(srvs_BusyScroll).Exclude(srvs_IsMouseDown).Exclude(srvs_CanUpdate);
    struct Restore {
      TSRVStates& S;
      ~Restore() { S.Include(srvs_IsMouseDown).Include(srvs_CanUpdate).Exclude(srvs_BusyScroll); }
    } restore{FState};
    ChooseEditorAt(X, Y, Shift);
  }
  SyncPagesView();
  bool inPage = false, inLeft = false, inText = false;
  TPoint p = InHeadingBand(X, Y, Pages.ConvertSRVtoRVEx(X, Y, /*ClampToText=*/false, 0, inPage, inLeft, inText));
  if (!FViroZereEdit->GetOptions().Contains(rvoAllowSelection)) inLeft = false;
  int cursor = inText ? FViroZereEdit->GetCursor() : inLeft ? LeftAreaCursor : DefaultCursor;
  if (inPage && inLeft) --p.X;
  FPosMouseDown = FActiveEditor->ClientToDocument(p);
  // The item under the press.
  TCustomRVFormattedData* data = nullptr;
  int itemNo = -1, offs = -1;
  if (!FActiveEditor->GetItemAt(p.X, p.Y, data, itemNo, offs, inText)) {
    data = nullptr;
    itemNo = -1;
  }
  FRVDataMouseDown = data;
  FMouseDownItemNo = itemNo;
  // A press on a control gives the control the focus (the control takes it below), not the editor
  // first: a focused control pressed again keeps it.
  const bool onControl = data && itemNo >= 0 && !inLeft && dynamic_cast<TRVControlItemInfo*>(data->GetItem(itemNo));
  if (!onControl && FActiveEditor && !FActiveEditor->Focused() && FActiveEditor->CanFocus()) FActiveEditor->SetFocus();
  MouseDownTypeObj = 0;
  if (Button == mbLeft && data && itemNo >= 0 && !inLeft) {
    MouseDownTypeObj = data->GetItem(itemNo)->StyleNo;
  }
  // A selected object's edge, a table's rule or frame, or a hosted control takes the press.
  FPressOnControl = false;
  if (TakesPressItself(Button, Shift, X, Y, data, itemNo, inLeft, inText)) {
    FState.Exclude(srvs_BusyCaret).Include(srvs_CanUpdate);
    // A press on a control item (a double click's too) ends with the control.
    if (FPressOnControl) return;
    TCustomRVControl::MouseDown(Button, Shift, X, Y);
    return;
  }
  // Painting waits while the editor takes the press; the lines whose highlight the press changed
  // (a selection it dropped) are painted once it is done.
  TCustomRVFormattedData* pressed = FActiveEditor->GetRVData();
  const TRVSelectionPlace before = SelectionPlaceOf(*pressed);
  FState.Exclude(srvs_CanUpdate);
  PassMouseToEditor(mkDown, Button, Shift, p);
  SetCursor(cursor);
  if (Button == mbLeft && inLeft && data && itemNo >= 0) {
    FState.Include(srvs_IsInLeft);
    CoordInLeft = TPoint(X, Y);
    rvdInLeft = data;
    InLeftItemNoB = itemNo;
    InLeftOffsB = offs;
    SelectLinesInLeft(Y);
    MouseDownTypeObj = 0;
  }
  FState.Exclude(srvs_BusyCaret).Include(srvs_CanUpdate);
  RefreshSelectionLook(*pressed, before);
  FMouseDownRecorded = true;
  if (Button == mbLeft && !FActiveEditor->GetRVData()->State.Contains(rvstStartingDragDrop)) SetAutoScroll(true);
  TCustomRVControl::MouseDown(Button, Shift, X, Y);
}

void TSViroZereEdit::SelectLinesInLeft(int Y) {
  TCustomRVFormattedData* d = rvdInLeft;
  if (!d || InLeftItemNoB < 0 || InLeftItemNoB >= d->ItemCount()) return;
  // The line pressed: from the position under the press to the end of its visual line.
  int drawNo = -1, drawOffs = 0;
  d->Item2DrawItem(InLeftItemNoB, InLeftOffsB, drawNo, drawOffs);
  if (drawNo < 0) return;
  const TRVDrawLines& lines = *d->DrawItems;
  int lineStart = drawNo;
  while (lineStart > 0 && !lines[lineStart]->FromNewLine) --lineStart;
  int last = lineStart;
  while (last + 1 < lines.Count() && !lines[last + 1]->FromNewLine) ++last;
  TRVDrawLineInfo* s = lines[lineStart];
  TRVDrawLineInfo* e = lines[last];
  InLeftItemNoB = s->ItemNo;
  InLeftOffsB = d->GetItem(s->ItemNo)->StyleNo >= 0 ? s->Offs : 0;
  InLeftItemNoE = e->ItemNo;
  InLeftOffsE = d->GetItem(e->ItemNo)->StyleNo >= 0 ? e->Offs + e->TextLength : 1;
  int bItem = InLeftItemNoB, bOffs = InLeftOffsB, eItem = InLeftItemNoE, eOffs = InLeftOffsE;
  // Dragging above the pressed line selects from the current position to its end, below it from
  // its start to the end of the current line.
  if (Y != CoordInLeft.Y) {
    bool inPage = false, inLeft = false, inText = false;
    const TPoint p = Pages.ConvertSRVtoRVEx(CoordInLeft.X, Y, true, 0, inPage, inLeft, inText);
    TCustomRVFormattedData* cd = nullptr;
    int ci = -1, co = -1;
    if (FActiveEditor->GetItemAt(p.X, p.Y, cd, ci, co, false) && cd == d && ci >= 0) {
      int cdn = -1, cdo = 0;
      d->Item2DrawItem(ci, co, cdn, cdo);
      if (cdn >= 0) {
        int cs = cdn, ce = cdn;
        while (cs > 0 && !lines[cs]->FromNewLine) --cs;
        while (ce + 1 < lines.Count() && !lines[ce + 1]->FromNewLine) ++ce;
        if (Y < CoordInLeft.Y) {
          bItem = InLeftItemNoE, bOffs = InLeftOffsE;
          eItem = lines[cs]->ItemNo;
          eOffs = d->GetItem(eItem)->StyleNo >= 0 ? lines[cs]->Offs : 0;
        } else {
          eItem = lines[ce]->ItemNo;
          eOffs = d->GetItem(eItem)->StyleNo >= 0 ? lines[ce]->Offs + lines[ce]->TextLength : 1;
        }
      }
    }
  }
  d->SetSelectionBounds(bItem, bOffs, eItem, eOffs);
  UpdateBuffer();
}

void TSViroZereEdit::PreviewClick(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (OnClickPage) OnClickPage(this, Button, Shift, X, Y, FPageNoMouseMove);
  TSRVViewProperty* v = FViewProperty.get();
  if (v->ZoomModeIN == v->ZoomModeOUT && v->ZoomPercentIN == v->ZoomPercentOUT) {
    CursorZOOM = 0;
    return;
  }
  const TRVZoomMode mode = v->GetZoomMode();
  const bool zoomIn = mode != v->ZoomModeIN || (mode == rvzmCustom && v->ZoomPercentIN != v->GetZoomPercent());
  // The clicked point of the page at 100 %, to be under the pointer again after the zoom.
  const int page = FPageNoMouseMove;
  const TRect c = GetSRVClientRect();
  TRect r = Pages.GetPageClientRect(page);
  double k = Pages.GetZoomPercent(page) / 100.0;
  const double px = (X - c.Left - r.Left) / k, py = (Y - c.Top - r.Top) / k;
  const TRVZoomMode newMode = zoomIn ? v->ZoomModeIN : v->ZoomModeOUT;
  const float newPercent = zoomIn ? v->ZoomPercentIN : v->ZoomPercentOUT;
  v->SetZoomMode(newMode);
  if (newMode == rvzmCustom)
    v->SetZoomPercent(newPercent);
  else
    ApplyZoomMode();
  UpdateScrollRanges();
  r = Pages.GetPageClientRect(page);
  k = Pages.GetZoomPercent(page) / 100.0;
  const int dx = SRVRound(c.Left + r.Left + px * k) - X, dy = SRVRound(c.Top + r.Top + py * k) - Y;
  if (dx) SetHScrollPosInternal(FHScrollPos + dx);
  if (dy) SetVScrollPosInternal(FVScrollPos + SRVRound(static_cast<double>(dy) / GetVSmallStep()));
  CalculateCaretPos();
  UpdateBuffer();
  // The cursor says what the next click does.
  const float zin = CalcZoomPercent(v->ZoomModeIN, v->ZoomPercentIN);
  const float zout = CalcZoomPercent(v->ZoomModeOUT, v->ZoomPercentOUT);
  const float now = v->GetZoomPercent();
  if (zin == zout && zin == now)
    CursorZOOM = 0;
  else
    CursorZOOM = now < std::max(zin, zout) ? ZoomInCursorId : ZoomOutCursorId;
  SetCursor(CursorZOOM);
}

void TSViroZereEdit::MouseMove(TShiftState Shift, int X, int Y) {
  if (!IsReady()) return;
  const bool anyButton = Shift.Contains(ssLeft) || Shift.Contains(ssRight) || Shift.Contains(ssMiddle);
  if (FControlMouseDown && !anyButton) {
    FControlMouseDown = false;
    FRVDataMouseDown = nullptr;
    FState.Exclude(srvs_isSelectCell);
  }
  SyncPagesView();
  const bool resizing = FState.Contains(srvs_MouseDownSize);
  if (resizing) {
    FPageNoMouseMove = FPageNoMouseDown;
  } else {
    const bool onPage = Pages.GetPageAt(X, Y, FPageNoMouseMove);
    if (onPage && FViewProperty->ViewMode == srvvmPreviewMode) {
      SetCursor(CursorZOOM);
      return;
    }
  }
  if (FState.Contains(srvs_IsScrollTimer)) {
    const TRect r = GetSRVClientRect();
    if (X < r.Left || X >= r.Right || Y < r.Top || Y >= r.Bottom) return;
  }
  bool inPage = false, inLeft = false, inText = false;
  // While the button is held the point is on the page under it (the closest one in a gap).
  const TPoint p = InHeadingBand(X, Y, Pages.ConvertSRVtoRVEx(X, Y, !resizing, 0, inPage, inLeft, inText));
  if (MoveTakenItself(Shift, X, Y, p, inText)) {
    TCustomRVControl::MouseMove(Shift, X, Y);
    return;
  }
  if (!FViroZereEdit->GetOptions().Contains(rvoAllowSelection)) inLeft = false;
  int cursor = inLeft ? LeftAreaCursor : inText ? FActiveEditor->GetCursor() : DefaultCursor;
  if (FState.Contains(srvs_IsInLeft) && Shift.Contains(ssLeft)) {
    SelectLinesInLeft(Y);
  } else if (inText || Shift.Contains(ssLeft)) {
    PassMouseToEditor(mkMove, mbLeft, Shift, p);
    // The shape the editor chose for what is under the pointer now (a hyperlink's hand while Ctrl
    // is held), not its plain text cursor.
    if (inText && !inLeft && FActiveEditor) cursor = FActiveEditor->TControl::GetCursor();
    // The selection grows: the editor repainted the lines of a selection of its own lines; others
    // (cells chosen across a table) are painted whole.
    if (Shift.Contains(ssLeft) && FState.Contains(srvs_IsMouseDown) &&
        !SelectionPlaceOf(*FActiveEditor->GetRVData()).Plain)
      UpdateBuffer();
  }
  if (cursor != GetCursor()) SetCursor(cursor);
  TCustomRVControl::MouseMove(Shift, X, Y);
}

void TSViroZereEdit::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  if (!IsReady()) return;
  FMouseUpPoint = TPoint(X, Y);
  SyncPagesView();
  if (FState.Contains(srvs_MouseDownSize)) {
    FPageNoMouseMove = FPageNoMouseDown;
  } else {
    const bool onPage = Pages.GetPageAt(X, Y, FPageNoMouseMove);
    if (onPage && FViewProperty->ViewMode == srvvmPreviewMode) {
      PreviewClick(Button, Shift, X, Y);
      return;
    }
  }
  bool inPage = false, inLeft = false, inText = false;
  const TPoint p = InHeadingBand(
      X, Y, Pages.ConvertSRVtoRVEx(X, Y, !FState.Contains(srvs_MouseDownSize), 0, inPage, inLeft, inText));
  FControlReleaseInText = inText;
  if (ReleaseTakenItself(Button, Shift, p)) {
    FRVDataMouseDown = nullptr;
    FState.Exclude(srvs_IsMouseDown);
    FMouseDownRecorded = false;
    if (Button == mbLeft) SetAutoScroll(false);
    TCustomRVControl::MouseUp(Button, Shift, X, Y);
    return;
  }
  SetCursor(inText ? FActiveEditor->GetCursor() : inLeft ? LeftAreaCursor : DefaultCursor);
  FRVDataMouseDown = nullptr;
  FState.Exclude(srvs_isSelectCell);
  if (!FState.Contains(srvs_IsInLeft)) PassMouseToEditor(mkUp, Button, Shift, p);
  FState.Exclude(srvs_IsInLeft);
  if (FMouseDownRecorded) {
    // The editor repainted the lines whose highlight the press, the drag and the release changed
    // in its own lines; a selected picture's frame and handles may reach past its line, and other
    // selections (cells chosen across a table) are painted whole.
    if (FActiveEditor->SelectionExists()) {
      if (FActiveEditor->GetSelectedImage() || FViroZereEdit->GetSelectedImage() ||
          !SelectionPlaceOf(*FActiveEditor->GetRVData()).Plain)
        UpdateBuffer();
    } else if (!FViroZereEdit->GetSelectedImage()) {
      UpdateCaretAndScroll(true);
    }
  }
  if (OnClickPage) OnClickPage(this, Button, Shift, X, Y, FPageNoMouseDown);
  if (Button == mbLeft && FMouseDownRecorded && !FActiveEditor->GetRVData()->State.Contains(rvstStartingDragDrop))
    SetAutoScroll(false);
  FMouseDownRecorded = false;
  FState.Exclude(srvs_IsMouseDown);
  TCustomRVControl::MouseUp(Button, Shift, X, Y);
}

TPoint TSViroZereEdit::InHeadingBand(int X, int Y, TPoint P) {
  int page = 0;
  if (FActiveEditor != FViroZereEdit || !Pages.GetPageAt(X, Y, page)) return P;
  TCustomRVFormattedData* data = FViroZereEdit->GetRVData();
  int td = -1, tableTop = 0;
  if (!SRVRepeatedHeadingRows(Pages, data, page, td, tableTop)) return P;
  bool inPage = false, inLeft = false, inText = false;
  const TPoint at = Pages.ConvertSRVtoRVEx(X, Y, /*ClampToText=*/false, page, inPage, inLeft, inText);
  const TSRVPageRecord& rec = Pages.Records[static_cast<std::size_t>(page - 1)];
  const int bandTop = rec.Band.Top - Pages.MainVPosPix;
  if (at.Y < bandTop || at.Y >= bandTop + rec.TableHeaderHeight) return P;
  // The band shows the table from its top, drawn at tableTop of the page.
  const int shift = tableTop - Pages.GetHeaderOffs(page);
  return TPoint(P.X, at.Y - bandTop - shift + (*data->DrawItems)[td]->Top - Pages.MainVPosPix);
}

// ---- presses the control takes itself ---------------------------------------------------------------

TPoint TSViroZereEdit::PointInDocument(TCustomRVFormattedData* Data, TPoint RootDocPoint) const {
  TCustomRVFormattedData* root = FActiveEditor ? FActiveEditor->GetRVData() : nullptr;
  if (!Data || Data == root) return RootDocPoint;
  int dx = 0, dy = 0, rx = 0, ry = 0;
  Data->GetOriginEx(dx, dy);
  if (root) root->GetOriginEx(rx, ry);
  return TPoint(RootDocPoint.X - (dx - rx), RootDocPoint.Y - (dy - ry));
}

bool TSViroZereEdit::TakesPressItself(TMouseButton Button, TShiftState Shift, int X, int Y,
                                      TCustomRVFormattedData* Data, int ItemNo, bool InLeft, bool InText) {
  if (Button == mbLeft && SideNoteMouseDown(X, Y)) return true;
  if (Button == mbLeft && !InLeft) {
    if (DetectObjectResize(FPosMouseDown, TPoint(X, Y), true)) return true;
    if (Data && ItemNo >= 0 && Data->GetItem(ItemNo)->StyleNo == ItemKindTable &&
        DetectTableBorder(Data, ItemNo, PointInDocument(Data, FPosMouseDown), true))
      return true;
  }
  // The left area keeps selecting the line even beside a control.
  if (Data && ItemNo >= 0 && !InLeft && dynamic_cast<TRVControlItemInfo*>(Data->GetItem(ItemNo))) {
    FPressOnControl = true;
    ControlItemMouseDown(Data, ItemNo, Button, Shift, PointInDocument(Data, FPosMouseDown), Shift.Contains(ssDouble),
                         InText);
    return true;
  }
  return false;
}

bool TSViroZereEdit::MoveTakenItself(TShiftState Shift, int X, int Y, TPoint ClientPoint, bool InText) {
  if (!FActiveEditor) return false;
  const TPoint doc = FActiveEditor->ClientToDocument(ClientPoint);
  if (MouseSideNote.Held()) return SideNoteMouseMove(X, Y);
  if (FState.Contains(srvs_MouseDownSize)) {
    if (MouseDownTypeObj == ItemKindTable)
      TrackTableBorder(FPosMouseDown, PointInDocument(FRVDataMouseDown, doc));
    else
      TrackObjectResize(FPosMouseDown, doc);
    return true;
  }
  if (FControlMouseDown) {
    if (FCurControlRVData && FCurControlItemNo >= 0)
      ControlItemMouseMove(FCurControlRVData, FCurControlItemNo, Shift,
                           PointInDocument(dynamic_cast<TCustomRVFormattedData*>(FCurControlRVData), doc));
    return true;
  }
  const bool buttons = Shift.Contains(ssLeft) || Shift.Contains(ssRight) || Shift.Contains(ssMiddle);
  if (buttons) return false;
  // Without a button: the cursor of an edge or a box, and the control under the mouse.
  if (DetectObjectResize(doc, TPoint(X, Y), false)) return true;
  if (SideNoteMouseMove(X, Y)) return true;
  TCustomRVFormattedData* data = nullptr;
  int itemNo = -1, offs = -1;
  if (InText && FActiveEditor->GetItemAt(ClientPoint.X, ClientPoint.Y, data, itemNo, offs, true) && data &&
      itemNo >= 0 && dynamic_cast<TRVControlItemInfo*>(data->GetItem(itemNo))) {
    ControlItemMouseMove(data, itemNo, Shift, PointInDocument(data, doc));
    return true;
  }
  LeaveControl(false);
  return false;
}

bool TSViroZereEdit::ReleaseTakenItself(TMouseButton Button, TShiftState Shift, TPoint ClientPoint) {
  if (SideNoteMouseUp()) return true;
  if (FState.Contains(srvs_MouseDownSize)) {
    if (MouseDownTypeObj == ItemKindTable)
      FinishTableBorder(Shift);
    else
      FinishObjectResize();
    return true;
  }
  // A release after a press on a control item belongs to the control; after a double click's
  // press (which the control had already) nothing more is done with it.
  const bool afterControlPress = FPressOnControl;
  FPressOnControl = false;
  if (FControlMouseDown && FActiveEditor && FCurControlRVData && FCurControlItemNo >= 0) {
    const TPoint doc = FActiveEditor->ClientToDocument(ClientPoint);
    ControlItemMouseUp(FCurControlRVData, FCurControlItemNo, Button, Shift,
                       PointInDocument(dynamic_cast<TCustomRVFormattedData*>(FCurControlRVData), doc), false);
    return true;
  }
  return afterControlPress;
}
