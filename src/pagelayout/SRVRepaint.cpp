// Deferred repainting: every inner editor believes it paints itself, but its requests arrive here
// (through the bridge), are collected into one pending repaint and carried out once, after the
// current message, by a private message the control posts to itself. Also the other window
// messages the control handles itself and the placement of the input method's composition window
// at the page caret, although the inner editors are hidden.
#include <algorithm>
#include <cmath>

#include "engine/editor/RVEditRVData.h"
#include "engine/styles/FontInfo.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellEditor.h"
#include "engine/viewer/RVViroZere.h"
#include "pagelayout/SclRView.h"
#include "platform/base/NLS.h"
#include "platform/ui/Input.h"

namespace srvrepaint_detail {

constexpr int LangKorean = 1042;

bool RectsMeet(const TRect& A, const TRect& B) {
  return A.Left < B.Right && B.Left < A.Right && A.Top < B.Bottom && B.Top < A.Bottom;
}

TRect UnionOf(const TRect& A, const TRect& B) {
  return TRect(std::min(A.Left, B.Left), std::min(A.Top, B.Top), std::max(A.Right, B.Right),
               std::max(A.Bottom, B.Bottom));
}

TRect IntersectionOf(const TRect& A, const TRect& B) {
  return TRect(std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
               std::min(A.Bottom, B.Bottom));
}

TRect Moved(TRect R, int DX, int DY) { return TRect(R.Left + DX, R.Top + DY, R.Right + DX, R.Bottom + DY); }

// Whether Viewer edits a cell of a table's heading rows, which repeat on every page the table
// crosses.
bool EditsRepeatedHeadingRow(TCustomViroZereEdit* Viewer) {
  auto* cell = dynamic_cast<TRVTableInplaceEdit*>(Viewer);
  return cell && cell->FTable && cell->FRow >= 0 && cell->FRow < cell->FTable->GetRealHeadingRowCount();
}

}  // namespace srvrepaint_detail

using namespace srvrepaint_detail;

int TSViroZereEdit::HintTicks(unsigned CaretBlinkTime) {
  if (CaretBlinkTime == 0) return 1;
  return std::max(1, static_cast<int>(1500u / CaretBlinkTime));
}

// ---- collecting repaints ------------------------------------------------------------------------

void TSViroZereEdit::ResolveRefreshRect() {
  if (FRepaintType == srvrtViroZereEdit) {
    // The span of pages the rectangle of the main editor covers, in control coordinates. The
    // pages still to be made lie below the view (those it shows are made): a corner past them is
    // taken as the view's bottom, without making the rest.
    const int made = std::min<int>(Pages.MadePageCount(), static_cast<int>(Pages.Records.size()));
    if (made > 0) {
      const TRect client = GetClientRect();
      const bool beyond =
          Pages.PaginationPending() &&
          FRefreshRect.Bottom + Pages.MainVPosPix >= Pages.Records[static_cast<std::size_t>(made - 1)].Band.Bottom;
      int first = 0, last = 0;
      // Each corner on its own page (-1: the page the point is on).
      const TPoint a = Pages.ConvertRVToSRVEx(TPoint(FRefreshRect.Left, FRefreshRect.Top), -1, /*In100=*/false,
                                              /*PageGiven=*/false, first);
      const TPoint b = beyond ? TPoint(client.Right, client.Bottom)
                              : Pages.ConvertRVToSRVEx(TPoint(FRefreshRect.Right, FRefreshRect.Bottom), -1,
                                                       /*In100=*/false, /*PageGiven=*/false, last);
      if (beyond) last = made + 1;
      if (first == last)
        FRefreshRect = TRect(std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X) + 1, std::max(a.Y, b.Y) + 1);
      else if (Pages.OneColumn())
        // Pages one below another: the whole width of every page from the first corner's down to
        // the second's (what their margins show moves with the lines too).
        FRefreshRect = TRect(client.Left, std::min(a.Y, b.Y), client.Right, std::max(a.Y, b.Y) + 1);
      else
        FRefreshRect = client;
    } else {
      FRefreshRect = GetClientRect();
    }
    FRepaintType = srvrtSRV;
  } else if (FRepaintType == srvrtRVNote) {
    // The note editor's place on its page comes with the notes: all of the client area until then.
    FRefreshRect = GetClientRect();
    FRepaintType = srvrtSRV;
  }
}

void TSViroZereEdit::AddRefreshRect(const TRect& R) {
  ResolveRefreshRect();
  switch (FRepaintType) {
    case srvrtNone:
      FRefreshRect = R;
      FRepaintType = srvrtSRV;
      break;
    case srvrtSRV: FRefreshRect = UnionOf(FRefreshRect, R); break;
    default: break;
  }
}

void TSViroZereEdit::AddRepaintRequest(TSRVRepaintType Kind, const TRect& R) {
  switch (Kind) {
    case srvrtNone: return;
    case srvrtTotalRepaint: FRepaintType = srvrtTotalRepaint; return;
    case srvrtSRV: AddRefreshRect(R); return;
    case srvrtViroZereEdit:
    case srvrtRVNote:
      if (FRepaintType == srvrtNone) {
        FRepaintType = Kind;
        FRefreshRect = R;
      } else if (FRepaintType == Kind) {
        FRefreshRect = UnionOf(FRefreshRect, R);
      } else if (FRepaintType == srvrtSRV) {
        // An editor's rectangle joins the control's own in the control's coordinates (after a
        // scroll the caret's place must not make a repaint of everything).
        const TRect pending = FRefreshRect;
        FRepaintType = Kind;
        FRefreshRect = R;
        ResolveRefreshRect();
        FRefreshRect = UnionOf(pending, FRefreshRect);
      } else if (FRepaintType != srvrtTotalRepaint) {
        // Rectangles of two different editors: the whole area.
        FRepaintType = srvrtTotalRepaint;
      }
      return;
  }
}

void TSViroZereEdit::RequestFullRepaint() {
  if (FRepaintType == srvrtTotalRepaint) return;
  FRepaintType = srvrtSRV;
  FRefreshRect = GetClientRect();
}

void TSViroZereEdit::InvalidateRectDeferred(const TRect& R) {
  const bool idle = FRepaintType == srvrtNone;
  AddRefreshRect(R);
  if (idle) PostRepaint();
}

void TSViroZereEdit::InvalidateDeferred() {
  const bool idle = FRepaintType == srvrtNone;
  RequestFullRepaint();
  if (idle) PostRepaint();
}

void TSViroZereEdit::PostRepaint() {
  if (HandleAllocated()) {
    PostQuietMessage(GetHandle(), WM_SRVREPAINT, 0, 0);
    return;
  }
  // Without a window nothing is shown yet: its first paint draws everything, so nothing stays
  // pending (a pending repaint would keep every later one from being posted).
  FRepaintType = srvrtNone;
  FState.Exclude(srvs_NeedsPSPaintPage);
}

void TSViroZereEdit::DoRepaint(TObject* ViroZere, TRVRepaintOperation Operation, const TRect* Rect, bool PagesChanged) {
  auto* viewer = dynamic_cast<TCustomViroZereEdit*>(ViroZere);
  if (!viewer || !IsReady() || !FState.Contains(srvs_CanUpdate) || FState.Contains(srvs_IsBlockRepaint)) return;
  TCustomViroZereEdit* root = viewer->GetRootEditor() ? viewer->GetRootEditor() : viewer;
  if (root == RVHFPaint || root == RVNPaint) return;
  if (Operation == rvrrUpdate) {
    ProcessRepaint();
    return;
  }
  if (PagesChanged) FState.Include(srvs_NeedsPSPaintPage);
  // Headers, footers, their notes and the heading rows of tables repeat on many pages: all of the
  // area.
  const bool wholeArea = root == FRVHeader || root == FRVFooter ||
                         (root == FRVNote && FCurrentNoteParentEditor &&
                          (FCurrentNoteParentEditor == FRVHeader || FCurrentNoteParentEditor == FRVFooter)) ||
                         (root == FViroZereEdit && EditsRepeatedHeadingRow(viewer));
  const TSRVRepaintType rootKind = root == FViroZereEdit ? srvrtViroZereEdit
                                   : root == FRVNote     ? srvrtRVNote
                                                         : srvrtTotalRepaint;
  const TPoint offset = viewer == root ? TPoint(0, 0) : GetControlOffsetInAncestor(TPoint(0, 0), viewer, root);
  TRect r;
  TSRVRepaintType kind;
  if (Rect && !wholeArea) {
    r = Moved(*Rect, offset.X, offset.Y);
    kind = rootKind;
  } else if (wholeArea || viewer == FViroZereEdit) {
    r = GetClientRect();
    kind = srvrtTotalRepaint;
  } else {
    r = Moved(TRect(0, 0, viewer->GetWidth(), viewer->GetHeight()), offset.X, offset.Y);
    kind = rootKind;
  }
  // A look repainted everywhere is no full redraw of the pages: the client area as a rectangle.
  if (!PagesChanged && kind == srvrtTotalRepaint) kind = srvrtSRV;
  const bool idle = FRepaintType == srvrtNone;
  AddRepaintRequest(kind, r);
  if (idle) PostRepaint();
}

void TSViroZereEdit::ProcessRepaint() {
  const TSRVRepaintType kind = FRepaintType;
  TRect r;
  if (kind != srvrtNone) {
    ResolveRefreshRect();
    r = kind == srvrtTotalRepaint ? GetClientRect() : FRefreshRect;
  }
  // Cleared before painting: a request made while painting is a new one and gets its own message.
  // The thumbnails still hear of the pages this repaint draws (of a total repaint they hear as
  // one full redraw below).
  const bool thumbnails = FState.Contains(srvs_NeedsPSPaintPage) && kind != srvrtTotalRepaint;
  FState.Exclude(srvs_NeedsPSPaintPage);
  FRepaintType = srvrtNone;
  FRefreshRect = TRect(-1, -1, -1, -1);
  if (kind != srvrtNone && RectsMeet(r, GetClientRect())) {
    if (thumbnails) FState.Include(srvs_NeedsPSPaintPage);
    struct TOff {
      TSRVStates& S;
      ~TOff() { S.Exclude(srvs_NeedsPSPaintPage); }
    } off{FState};
    UpdateRect(r);
  }
  if (kind == srvrtTotalRepaint) {
    if (PSFullRedraw) PSFullRedraw(this);
    if (OnFullRedraw) OnFullRedraw(this);
  }
}

void TSViroZereEdit::UpdateBuffer() {
  if (ComponentState().Contains(csDestroying)) return;
  UpdateBufferAt(GetClientRect());
  FState.Exclude(srvs_NoteChange);
}

void TSViroZereEdit::UpdateBufferAt(TRect PaintRect) {
  if (ComponentState().Contains(csDestroying) || !FViroZereEdit || !GetParent() || !FState.Contains(srvs_rvCanFocus) ||
      !FState.Contains(srvs_CanUpdate))
    return;
  const TRect client = GetClientRect();
  if (!RectsMeet(PaintRect, client)) return;
  PaintRect = IntersectionOf(PaintRect, client);
  const bool idle = FRepaintType == srvrtNone;
  AddRefreshRect(PaintRect);
  if (idle) PostRepaint();
}

// ---- window messages ----------------------------------------------------------------------------

void TSViroZereEdit::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case WM_SRVREPAINT: ProcessRepaint(); return;
    case WM_SRVCHANGEPAGE: WMSRVChangePage(Message.WParam, Message.LParam); return;
    case WM_SRVCARETPAGE: WMSRVCaretPage(Message.WParam, Message.LParam); return;
    case WM_SRVIMEWINDOW: {
      TCustomViroZereEdit* top = FActiveEditor ? FActiveEditor->GetTopLevelEditor() : nullptr;
      if (!top) return;
      if (HIMC context = ImmGetContext(top->GetHandle())) {
        struct Release {
          TCustomViroZereEdit* E;
          HIMC C;
          ~Release() { ImmReleaseContext(E->GetHandle(), C); }
        } release{top, context};
        COMPOSITIONFORM form;
        GetCompositionForm(form);
        ImmSetCompositionWindow(context, &form);
      }
      return;
    }
    case WM_ERASEBKGND: Message.Result = 1; return;
    case SRV_CONTROLREPAINT: ControlRepaintRequest(Message.LParam); return;
    case SRV_STARTEDITING: {
      // Compared with the editors before it is used: a stale or foreign pointer does nothing.
      auto* editor = reinterpret_cast<TCustomViroZereEdit*>(Message.LParam);
      if (IsInnerEditor(editor)) StartEditing(GetEditorType(editor));
      return;
    }
    case WM_LBUTTONDOWN:
      if (FDblClickTime != 0 && GetMessageTime() - FDblClickTime < GetDoubleClickTime()) {
        // The third click of a triple click goes to the active editor as its triple-click event.
        FDblClickTime = 0;
        if (FActiveEditor) {
          auto data = std::make_unique<TRVTripleClickMessageData>();
          data->Event = rvetTripleClick;
          PostMessageWithData(FActiveEditor->GetHandle(), WM_RVEVENT, 0, std::move(data));
        }
        return;
      }
      break;
    case WM_LBUTTONDBLCLK: {
      FDblClickTime = GetMessageTime();
      if (FViewProperty && FViewProperty->ViewMode == srvvmPreviewMode) break;
      // The double click lands in the editor under the point (a band opens, a note opens or is
      // left); the press that follows then finds that editor active.
      const int x = LoWordSigned(Message.LParam), y = HiWordSigned(Message.LParam);
      TCustomViroZereEdit* editor = GetEditorAt(x, y, /*Activate=*/true, /*ADblClick=*/true);
      if (!editor) editor = FViroZereEdit;
      if (!editor) break;
      if (editor == FActiveEditor) {
        bool inPage = false, inLeft = false, inText = false;
        const TPoint p = Pages.ConvertSRVtoRVEx(x, y, false, 0, inPage, inLeft, inText);
        if (inPage && !ControlItemDblClick(p, Message) && FActiveEditor->GetRVData())
          FActiveEditor->GetRVData()->DblClickAt(p.X, p.Y);
      } else {
        const TSRVStateOff noPainting(FState);
        SwitchActiveEditor(editor);
      }
      if ((GetAsyncKeyState(VK_LBUTTON) & 0x8000) && FActiveEditor && FActiveEditor->GetEditRVData() &&
          !FActiveEditor->GetEditRVData()->State.Contains(rvstStartingDragDrop))
        SetAutoScroll(false);
      break;
    }
    case WM_IME_STARTCOMPOSITION: {
      TCustomRVControl::Dispatch(Message);
      Message.Result = 1;
      TCustomViroZereEdit* top = FActiveEditor ? FActiveEditor->GetTopLevelEditor() : nullptr;
      if (!top || !top->GetStyle()) return;
      if (HIMC context = ImmGetContext(top->GetHandle())) {
        struct Release {
          TCustomViroZereEdit* E;
          HIMC C;
          ~Release() { ImmReleaseContext(E->GetHandle(), C); }
        } release{top, context};
        // The composition shows in the current text style at the zoom of the caret's page.
        const int styleNo = FActiveEditor->GetCurTextStyleNo();
        TRVStyle* sheet = top->GetStyle();
        if (styleNo >= 0 && styleNo < sheet->TextStyles()->Count()) {
          LOGFONTW font{};
          sheet->TextStyles()->Items(styleNo)->AssignToLogFont(font, GetCanvas(), true, true, false, false, sheet);
          float z = FCurrentPage <= 0 || (!Pages.FreePosPage && Pages.MaxPageColCount == 1)
                        ? Pages.ZoomPercent
                        : Pages.GetZoomPercent(FCurrentPage);
          if (z < 0.5f) z = 0.5f;
          font.lfHeight = SRVRound(font.lfHeight * static_cast<double>(z) / 100.0);
          font.lfWidth = SRVRound(font.lfWidth * static_cast<double>(z) / 100.0);
          ImmSetCompositionFontW(context, &font);
        }
        COMPOSITIONFORM form;
        GetCompositionForm(form);
        ImmSetCompositionWindow(context, &form);
      }
      if (!FPaintedCaretRect.IsEmpty()) {
        constexpr int caretPenWidth = 1;
        const int d = caretPenWidth + 10;
        UpdateRect(TRect(FPaintedCaretRect.Left - d, FPaintedCaretRect.Top - d, FPaintedCaretRect.Right + d,
                         FPaintedCaretRect.Bottom + d));
      }
      return;
    }
    case WM_IME_ENDCOMPOSITION:
      if (Panel) Panel->SetBounds(-1, -1, Panel->GetWidth(), Panel->GetHeight());
      break;
    case WM_DESTROY:
      SetAutoScroll(false);
      StopCaretTimer();
      break;
    default: break;
  }
  TCustomRVControl::Dispatch(Message);
}

void TSViroZereEdit::Resize() {
  TCustomRVControl::Resize();
  if (!IsReady()) return;
  UpdatePagesInput();
  if (FPageProperty && FPageProperty->AutoWidth && Pages.ZoomPercent > 0 &&
      SRVRound(GetClientWidth() * 100.0 / Pages.ZoomPercent) - 2 * FPageProperty->BoundLeftRight != FPageWidth100Pix)
    UpdatePageWidth();
  // Page width and whole page follow the view's size: a wider window shows the page larger.
  if (FViewProperty && FViewProperty->GetZoomMode() != rvzmCustom && !(FPageProperty && FPageProperty->AutoWidth)) {
    const float now = FViewProperty->GetZoomPercent(), wanted = CalcZoomPercent(FViewProperty->GetZoomMode(), now);
    if (wanted > 0 && std::abs(wanted - now) >= 0.01f) {
      bool couldPaint = false;
      {
        const TSRVStateOff noPainting(FState);
        couldPaint = noPainting.WasOn();
        ApplyZoomMode();
      }
      if (couldPaint) ShowNewZoom();
      return;
    }
  }
  if (Pages.FreePosPage || Pages.MaxPageColCount != 1)
    Pages.PlaceAllPages();
  else
    FZoomChangedHandlers->Execute(this);
}

// ---- the input method's composition window -------------------------------------------------------

TPoint TSViroZereEdit::IMECaretPos() {
  // The caret of the active editor in its client coordinates; the main editor's maps through its
  // pages (the caret on pages replaces this with the caret it draws).
  TCustomViroZereEdit* top = FActiveEditor ? FActiveEditor->GetTopLevelEditor() : nullptr;
  if (!top || !top->GetEditRVData()) return TPoint(0, 0);
  TPoint p = top->GetEditRVData()->GetIMEWinCoord();
  if (FActiveEditor == FViroZereEdit && Pages.PageCount() > 0) {
    int pageNo = 0;
    p = Pages.ConvertRVToSRVEx(p, 0, false, false, pageNo);
  }
  return p;
}

void TSViroZereEdit::GetCompositionForm(COMPOSITIONFORM& Form) {
  const TPoint caret = IMECaretPos();
  Form.ptCurrentPos = caret;
  TCustomViroZereEdit* active = FActiveEditor;
  if (!active || !Panel) return;
  // D: where the top-level editor (a cell's editor, when one is active) lies inside the active one.
  TCustomViroZereEdit* top = active->GetTopLevelEditor();
  TPoint d(0, 0);
  for (TControl* c = top; c && c != active; c = c->GetParent()) {
    d.X -= c->GetLeft();
    d.Y -= c->GetTop();
  }
  // The active editor's window goes under the caret.
  Panel->SetBounds(caret.X + d.X - 5, caret.Y + d.Y - 5, Panel->GetWidth(), Panel->GetHeight());
  TPoint a(0, 0), b(0, 0);
  ClientToScreen(active->GetHandle(), &a);
  ClientToScreen(GetHandle(), &b);
  const int dx = b.X - a.X, dy = b.Y - a.Y;
  Form.ptCurrentPos = TPoint(Form.ptCurrentPos.X + dx, Form.ptCurrentPos.Y + dy);
  Form.dwStyle = CFS_RECT;
  Form.rcArea = GetClientRect();
  if (top != active) {
    Form.ptCurrentPos = TPoint(Form.ptCurrentPos.X + d.X, Form.ptCurrentPos.Y + d.Y);
    Form.rcArea = Moved(Form.rcArea, d.X, d.Y);
  }
  Form.rcArea = Moved(Form.rcArea, dx, dy);
  if ((GetKeyboardLayout(0) & 0xFFFF) == LangKorean) {
    Form.dwStyle = CFS_POINT;
    Form.rcArea = Moved(TRect(Form.ptCurrentPos.X, Form.ptCurrentPos.Y, Form.rcArea.Right, Form.rcArea.Bottom), 0, 1);
  }
}
