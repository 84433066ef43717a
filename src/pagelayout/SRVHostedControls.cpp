// Controls that documents hold, on pages: where each one is drawn and how (its picture at its page
// position and zoom), which one is current (the one under the mouse or with the focus), the
// registry of subclassed controls, and the routing of their messages and of the mouse to them.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include <cmath>
#include "engine/document/RVControlItem.h"
#include "engine/document/RVItem.h"
#include "engine/document/RVNoteItems.h"
#include "engine/foundation/RVGrIn.h"
#include "engine/layout/DrawLines.h"
#include "engine/layout/RVFormattedData.h"
#include "engine/styles/RVStyle.h"
#include "pagelayout/SRVNotes.h"
#include "pagelayout/SRVPaintControl.h"
#include "pagelayout/SRVPaintRects.h"

#include "pagelayout/SclRView.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Messages.h"
#include "platform/ui/StdCtrls.h"

namespace srvhostedcontrols_detail {

// One subclassed control: its page-layout editor and the handler it had before.
struct TSRVCtrlEntry {
  TSViroZereEdit* Owner;
  TWinControl* Control;
  std::function<void(TMessage&)> Previous;
};

// The process-wide registry (main thread only).
std::vector<std::unique_ptr<TSRVCtrlEntry>>& Registry() {
  static std::vector<std::unique_ptr<TSRVCtrlEntry>> registry;
  return registry;
}

TSRVCtrlEntry* FindEntry(const TControl* Control) {
  for (auto& e : Registry())
    if (e->Control == Control) return e.get();
  return nullptr;
}

TCustomRVFormattedData* Formatted(TCustomRVData* RVData) { return dynamic_cast<TCustomRVFormattedData*>(RVData); }

// A document whose layout can be read: formatted and not in the middle of formatting or of making
// an in-place editor.
bool LayoutReadable(TCustomRVData* RVData) {
  if (!RVData) return false;
  if (RVData->State.Contains(rvstEditorUnformatted) || RVData->State.Contains(rvstFormatting) ||
      RVData->State.Contains(rvstFormattingPart))
    return false;
  TCustomRVData* root = RVData->GetAbsoluteRootData();
  return !(root && root->State.Contains(rvstCreatingInplace));
}

bool FindControlIn(TCustomRVData* RVData, TControl* Control, TCustomRVData*& Found, int& ItemNo) {
  if (!RVData) return false;
  for (int i = 0; i < RVData->ItemCount(); ++i) {
    TCustomRVItemInfo* item = RVData->GetItem(i);
    if (auto* c = dynamic_cast<TRVControlItemInfo*>(item); c && c->Control == Control) {
      Found = RVData;
      ItemNo = i;
      return true;
    }
    std::unique_ptr<TRVStoreSubRVData> state;
    for (TCustomRVData* d = item->GetSubRVData(state, rvdFirst); d; d = item->GetSubRVData(state, rvdNext, d))
      if (FindControlIn(d, Control, Found, ItemNo)) return true;
  }
  return false;
}

// Every control held by a control item of RVData (tables too).
void CollectControls(TCustomRVData* RVData, std::vector<TControl*>& Controls) {
  if (!RVData) return;
  for (int i = 0; i < RVData->ItemCount(); ++i) {
    TCustomRVItemInfo* item = RVData->GetItem(i);
    if (auto* c = dynamic_cast<TRVControlItemInfo*>(item); c && c->Control) Controls.push_back(c->Control);
    std::unique_ptr<TRVStoreSubRVData> state;
    for (TCustomRVData* d = item->GetSubRVData(state, rvdFirst); d; d = item->GetSubRVData(state, rvdNext, d))
      CollectControls(d, Controls);
  }
}

// The object rectangle of the item's first draw item less the item's border (document space).
TRect ItemObjectRect(TCustomRVFormattedData* Data, int ItemNo, bool Transformed) {
  const int d = Data->Item2FirstDrawItem(ItemNo);
  if (d < 0 || d >= Data->DrawItems->Count()) return TRect(0, 0, 0, 0);
  const TRVDrawLineInfo* dli = Data->DrawItems->Get(d);
  const int top = Transformed ? Data->GetTransformedDItemObjectTop(d) : dli->GetObjectTop();
  TRect r(dli->GetObjectLeft(), top, dli->GetObjectLeft() + dli->GetObjectWidth(), top + dli->GetObjectHeight());
  TCustomRVItemInfo* item = Data->GetItem(ItemNo);
  if (TRVStyle* st = Data->GetRVStyle()) {
    const int bw = st->GetAsPixels(item->GetBorderWidth(), 0), bh = st->GetAsPixels(item->GetBorderHeight(), 0);
    r = TRect(r.Left + bw, r.Top + bh, r.Right - bw, r.Bottom - bh);
  }
  return r;
}

LPARAM PointToLParam(TPoint P) {
  return static_cast<LPARAM>((static_cast<std::uint32_t>(P.Y) << 16) | (static_cast<std::uint32_t>(P.X) & 0xFFFF));
}

WPARAM KeyFlags(TShiftState Shift, int ButtonFlag) {
  WPARAM f = static_cast<WPARAM>(ButtonFlag);
  if (Shift.Contains(ssShift)) f |= MK_SHIFT;
  if (Shift.Contains(ssCtrl)) f |= MK_CONTROL;
  if (Shift.Contains(ssLeft)) f |= MK_LBUTTON;
  if (Shift.Contains(ssRight)) f |= MK_RBUTTON;
  if (Shift.Contains(ssMiddle)) f |= MK_MBUTTON;
  return f;
}

// The innermost enabled control at a point of Parent (its own coordinates), or nil.
TControl* ControlAtPoint(TWinControl* Parent, TPoint P) {
  for (int i = Parent->ControlCount() - 1; i >= 0; --i) {
    TControl* c = Parent->GetControl(i);
    if (!c->GetVisible() || !c->GetEnabled()) continue;
    if (P.X < c->GetLeft() || P.Y < c->GetTop() || P.X >= c->GetLeft() + c->GetWidth() ||
        P.Y >= c->GetTop() + c->GetHeight())
      continue;
    if (auto* w = dynamic_cast<TWinControl*>(c))
      if (TControl* inner = ControlAtPoint(w, TPoint(P.X - c->GetLeft(), P.Y - c->GetTop()))) return inner;
    return c;
  }
  return nullptr;
}

// Whether Control or a windowed control inside it has the keyboard focus.
bool HasFocusWithin(TWinControl* Control) {
  if (Control->Focused()) return true;
  for (int i = 0; i < Control->ControlCount(); ++i)
    if (auto* w = dynamic_cast<TWinControl*>(Control->GetControl(i)); w && HasFocusWithin(w)) return true;
  return false;
}

// The windowed child of Editor that has the focus or holds it, depth-first; the children of an
// in-place cell editor (and of its own, inwards) come first, the cell editor itself is none.
TWinControl* FocusedChildOf(TCustomViroZereEdit* Editor) {
  auto* inplace = dynamic_cast<TCustomViroZereEdit*>(Editor->GetInplaceEditor());
  if (inplace)
    if (TWinControl* c = FocusedChildOf(inplace)) return c;
  for (int i = 0; i < Editor->ControlCount(); ++i) {
    auto* w = dynamic_cast<TWinControl*>(Editor->GetControl(i));
    if (w && w != inplace && HasFocusWithin(w)) return w;
  }
  return nullptr;
}

// Whether a press may give Target (Hosted or inside it) the focus. The layout keeps a hosted
// control's own window hidden (its picture is what shows), so only its editor's chain has to be
// showing; the controls between Target and it must be enabled and shown.
bool CanFocusOnPage(TControl* Target, TControl* Hosted) {
  for (TControl* c = Target; c; c = c->GetParent()) {
    if (!c->GetEnabled()) return false;
    if (c == Hosted) {
      TWinControl* parent = c->GetParent();
      return !parent || parent->CanFocus();
    }
    if (!c->GetVisible()) return false;
  }
  return false;
}

constexpr TCursor IBeamCursor = -4, LyingIBeamCursor = 107;

bool IsRepaintingMessage(Cardinal Msg) {
  switch (Msg) {
    case WM_SIZE: case WM_PAINT: case WM_KEYDOWN: case WM_KEYUP: case WM_CHAR: case WM_TIMER: case WM_HSCROLL:
    case WM_VSCROLL: case WM_USER + 1: case SRV_CONTROLREPAINT: case CM_DIALOGKEY: case CM_FOCUSCHANGED:
    case CM_PARENTCOLORCHANGED: case CM_TEXTCHANGED: case CM_MOUSEENTER: case CM_MOUSELEAVE: case WM_CONTEXTMENU:
      return true;
    default:
      return Msg >= WM_MOUSEMOVE && Msg <= WM_RBUTTONDBLCLK;
  }
}

}  // namespace srvhostedcontrols_detail

using namespace srvhostedcontrols_detail;

// ---- geometry ---------------------------------------------------------------------------------------

TRect TSViroZereEdit::GetControlItemRect(TCustomRVData* RVData, int ItemNo) {
  TCustomRVFormattedData* data = Formatted(RVData);
  if (!data || AnyEditorFormatting() || !LayoutReadable(RVData) || ItemNo < 0 || ItemNo >= RVData->ItemCount())
    return TRect(0, 0, 0, 0);
  return ItemObjectRect(data, ItemNo, true);
}

TRect TSViroZereEdit::GetControlItemClientRect(TCustomRVData* RVData, int ItemNo) {
  const TRect doc = GetControlItemRect(RVData, ItemNo);
  if (doc.IsEmpty()) return doc;
  // To the root editor's client coordinates, then to the page.
  const TRect client = Formatted(RVData)->AnimatedRectToClient(doc);
  TCustomRVData* root = RVData->GetAbsoluteRootData();
  if (FViroZereEdit && root == FViroZereEdit->GetRVData()) {
    int pageNo = 0;
    return Pages.ConvertRVRectToSRV(client, false, pageNo);
  }
  // The header, footer and note editors lie on the page where they are drawn.
  for (TCustomViroZereEdit* e : {FRVHeader, FRVFooter, FRVNote})
    if (e && root == e->GetRVData()) return SubEditorRectToClient(e, client);
  return TRect(0, 0, 0, 0);
}

TRect TSViroZereEdit::SubEditorRectToClient(TCustomViroZereEdit* E, const TRect& Client, int PageNo) {
  TCustomRVFormattedData* data = E->GetRVData();
  TRect r100 = Client;
  int pageNo = 0;
  if (E == FRVHeader || E == FRVFooter) {
    // The band edited is drawn on the page being edited (else on the current page), its text
    // from the page's own left margin; the footer band ends at the footer's distance.
    pageNo = PageNo > 0 ? PageNo : FPageNoEditor > 0 ? FPageNoEditor : FCurrentPage;
    if (pageNo < 1 || pageNo > Pages.PageCount()) return TRect(0, 0, 0, 0);
    const int dx = Pages.GetLeftMargin100Pix(pageNo) - E->GetLeftMargin();
    int top;
    if (E == FRVHeader) {
      top = GetHeaderY100Pix();
    } else {
      const int room = GetFooterOffs(pageNo);
      top = FPageHeight100Pix -
            std::min(room, E->GetDocumentHeight() + GetFooterY100Pix() - E->GetTopMargin() - E->GetBottomMargin());
    }
    SRVShiftRect(r100, data->GetHOffs() + dx, data->GetVOffs() + top - E->GetTopMargin());
  } else {
    // The note being edited, at its place on its page: a side note in its box, a footnote or
    // endnote in its band, shifted as the band is on even pages with mirrored margins.
    TRect note;
    // A note going on over several pages: the page that shows the rectangle's top.
    const bool placed = FCurrentNote && NoteLinePlace(FCurrentNote, Client.Top + data->GetVOffs(), pageNo, note);
    if (!placed) return TRect(0, 0, 0, 0);
    if (pageNo < 1 || pageNo > Pages.PageCount()) return TRect(0, 0, 0, 0);
    SRVShiftRect(r100, data->GetHOffs(), data->GetVOffs());
    if (auto* side = dynamic_cast<TSRVSideNoteInfo*>(GetNoteRecord(FCurrentNote, false))) {
      SRVShiftRect(r100, note.Left, note.Top + side->VOffs);
    } else {
      const int mirror = Pages.MirrorMargins && pageNo % 2 == 0
                             ? Pages.GetRightMargin100Pix(pageNo) - Pages.GetLeftMargin100Pix(pageNo)
                             : 0;
      SRVShiftRect(r100, mirror, note.Top);
    }
  }
  TRect r = TSRVPages::ZoomRectIn(r100, Pages.GetZoomPercent(pageNo) / 100);
  const TRect page = Pages.GetPageClientRect(pageNo);
  SRVShiftRect(r, page.Left + Pages.ClientRect.Left, page.Top + Pages.ClientRect.Top);
  return r;
}

TPoint TSViroZereEdit::PointToControlItem(TCustomRVData* RVData, int ItemNo, TPoint P) {
  TCustomRVFormattedData* data = Formatted(RVData);
  if (!data || ItemNo < 0 || ItemNo >= RVData->ItemCount()) return P;
  const TRect r = ItemObjectRect(data, ItemNo, false);
  // The point as the document lays it out (a rotated cell's point turned back), then on the control.
  int x = P.X, y = P.Y;
  data->RotateCoordsFromScreenToDoc(x, y, false, false);
  return TPoint(x - r.Left, y - r.Top);
}

bool TSViroZereEdit::FindControlInAllEditors(TControl* Control, TCustomRVData*& RVData, int& ItemNo) {
  for (TCustomViroZereEdit* e : {FViroZereEdit, FRVHeader, FRVFooter, FRVNote})
    if (e && e->GetRVData() && FindControlIn(e->GetRVData(), Control, RVData, ItemNo)) return true;
  RVData = nullptr;
  ItemNo = -1;
  return false;
}

bool TSViroZereEdit::ValidateCurControl() {
  if (!FCurControl) {
    FCurControlRVData = nullptr;
    FCurControlItemNo = -1;
    return false;
  }
  if (FCurControlRVData && FCurControlItemNo >= 0 && FCurControlItemNo < FCurControlRVData->ItemCount() &&
      !AnyEditorFormatting() && LayoutReadable(FCurControlRVData))
    if (auto* c = dynamic_cast<TRVControlItemInfo*>(FCurControlRVData->GetItem(FCurControlItemNo));
        c && c->Control == FCurControl)
      return true;
  return FindControlInAllEditors(FCurControl, FCurControlRVData, FCurControlItemNo);
}

TRect TSViroZereEdit::GetControlRect(TControl* Control) {
  TCustomRVData* data = nullptr;
  int itemNo = -1;
  if (Control == FCurControl) {
    if (!ValidateCurControl()) return TRect(0, 0, 0, 0);
    data = FCurControlRVData;
    itemNo = FCurControlItemNo;
  } else if (!FindControlInAllEditors(Control, data, itemNo)) {
    return TRect(0, 0, 0, 0);
  }
  return GetControlItemClientRect(data, itemNo);
}

// ---- the current control ------------------------------------------------------------------------------

void TSViroZereEdit::SetCurrentControl(TControl* AControl) {
  if (!AControl) {
    FMouseMoveControl = nullptr;
    FCurControlRVData = nullptr;
    FCurControlItemNo = -1;
  }
  if (AControl == FCurControl) return;
  if (FCurControl) FCurControl->WindowProc = std::move(StoredControlWindowProc);
  FCurControl = AControl;
  StoredControlWindowProc = nullptr;
  if (AControl) {
    StoredControlWindowProc = AControl->WindowProc;
    AControl->WindowProc = [this](TMessage& Message) { ControlWindowProc(Message); };
    ValidateCurControl();
  }
  if (OnChangeCurrentControl) OnChangeCurrentControl(this, AControl);
}

void TSViroZereEdit::ControlWindowProc(TMessage& Message) {
  if (!FCurControl) return;
  TControl* control = FCurControl;
  if (Message.Msg != WM_CONTEXTMENU) {
    // A copy: the message may make another control current, which gives this one its own back.
    if (const std::function<void(TMessage&)> stored = StoredControlWindowProc)
      stored(Message);
    else
      control->WndProc(Message);
  }
  WPARAM w = Message.WParam;
  LPARAM l = Message.LParam;
  DoCtrlWndProc(control, Message.Msg, w, l);
}

void TSViroZereEdit::InvalidateControlItem(TCustomRVData* RVData, int ItemNo) {
  if (!RVData || ItemNo < 0) return;
  InvalidateControlItemArea(RVData, ItemNo);
}

void TSViroZereEdit::InvalidateControl(TControl* Control) {
  if (!Control || AnyEditorFormatting()) return;
  CalculateCaretPos();
  if (!FState.Contains(srvs_CanUpdate)) return;
  TCustomRVData* data = nullptr;
  int itemNo = -1;
  if (Control == FCurControl) {
    if (!ValidateCurControl()) return;
    data = FCurControlRVData;
    itemNo = FCurControlItemNo;
  } else if (!FindControlInAllEditors(Control, data, itemNo)) {
    return;
  }
  InvalidateControlItemArea(data, itemNo);
}

void TSViroZereEdit::InvalidateControlItemArea(TCustomRVData* RVData, int ItemNo) {
  auto inflated = [](TRect r) { return TRect(r.Left - 1, r.Top - 1, r.Right + 1, r.Bottom + 1); };
  InvalidateControlArea(inflated(GetControlItemClientRect(RVData, ItemNo)));
  // A band's control is drawn on every page showing the variant loaded in the band's editor:
  // those in view are drawn again too.
  TCustomRVData* root = RVData->GetAbsoluteRootData();
  const bool header = FRVHeader && root == FRVHeader->GetRVData();
  const bool footer = !header && FRVFooter && root == FRVFooter->GetRVData();
  if (!header && !footer) return;
  const TRect doc = GetControlItemRect(RVData, ItemNo);
  if (doc.IsEmpty()) return;
  const TRect client = Formatted(RVData)->AnimatedRectToClient(doc);
  TSRVSubDocumentRVData* loaded = header ? GetCurHeader() : GetCurFooter();
  const int edited = FPageNoEditor > 0 ? FPageNoEditor : FCurrentPage;
  const TRect view(0, 0, Pages.ClientRect.Width(), Pages.ClientRect.Height());
  for (int p = 1; p <= Pages.PageCount(); ++p) {
    if (p == edited) continue;
    const TRect page = Pages.GetPageClientRect(p);
    if (page.Bottom < view.Top || page.Top > view.Bottom || page.Right < view.Left || page.Left > view.Right) continue;
    if ((header ? GetHeaderSubDoc(p) : GetFooterSubDoc(p)) != loaded) continue;
    InvalidateControlArea(inflated(SubEditorRectToClient(header ? FRVHeader : FRVFooter, client, p)));
  }
}

void TSViroZereEdit::InvalidateControlArea(const TRect& R) {
  // The control's picture lives in the page buffer: the area is drawn again there, not only
  // shown again from it.
  if (R.Width() <= 2 || R.Height() <= 2) return;
  InvalidateRectDeferred(R);
}

void TSViroZereEdit::BeginComponentsUpdate() { ++FLockUpdateComponentCounter; }

void TSViroZereEdit::EndComponentsUpdate() {
  if (FLockUpdateComponentCounter > 0) --FLockUpdateComponentCounter;
}

// ---- drawing ------------------------------------------------------------------------------------------

void TSViroZereEdit::DoDrawControl(int ALeft, int ATop, TCanvas* ACanvas, TCustomRVData* RVData, int DrawItemNo) {
  TCustomRVFormattedData* data = Formatted(RVData);
  if (!data || DrawItemNo < 0 || DrawItemNo >= data->DrawItems->Count()) return;
  const TRVDrawLineInfo* dli = data->DrawItems->Get(DrawItemNo);
  auto* item = dynamic_cast<TRVControlItemInfo*>(RVData->GetItem(dli->ItemNo));
  if (!item || !item->Control) return;
  TRect r(ALeft, ATop, ALeft + dli->GetObjectWidth(), ATop + dli->GetObjectHeight());
  if (TRVStyle* st = RVData->GetRVStyle()) {
    const int bw = st->GetAsPixels(item->GetBorderWidth(), 0), bh = st->GetAsPixels(item->GetBorderHeight(), 0);
    r = TRect(r.Left + bw, r.Top + bh, r.Right - bw, r.Bottom - bh);
  }
  const bool printing = FState.Contains(srvs_Printing);
  auto* hosted = dynamic_cast<ISRVPageHosted*>(item->Control);
  // A control that knows pages is printed only when it says so.
  if (printing && hosted && !hosted->DrawsOnPrint()) return;
  auto* render = printing ? nullptr : dynamic_cast<ISRVRenderHosted*>(item->Control);
  if (hosted || render) {
    // Its corners through the canvas's mapping give its place and size in device pixels; on the
    // window's buffer those are the client area's (in FBufferScale units).
    POINT pts[2] = {{r.Left, r.Top}, {r.Right, r.Bottom}};
    LPtoDP(ACanvas->GetHandle(), pts, 2);
    const double unit = FBufferScale > 0 ? FBufferScale : 1;
    TSRVPageHosting h;
    h.Printing = printing;
    h.ScreenOffX = static_cast<int>(std::lround(pts[0].X / unit));
    h.ScreenOffY = static_cast<int>(std::lround(pts[0].Y / unit));
    h.CanvasOffX = r.Left;
    h.CanvasOffY = r.Top;
    h.SRVWidth = static_cast<int>(std::lround((pts[1].X - pts[0].X) / unit));
    h.SRVHeight = static_cast<int>(std::lround((pts[1].Y - pts[0].Y) / unit));
    h.ScaleX = r.Width() > 0 ? static_cast<float>(h.SRVWidth) / static_cast<float>(r.Width()) : 1.0f;
    h.ScaleY = r.Height() > 0 ? static_cast<float>(h.SRVHeight) / static_cast<float>(r.Height()) : 1.0f;
    if (hosted) hosted->SetPageHosting(h);
    if (render) {
      TSRVRenderedControl entry;
      entry.Control = item->Control;
      entry.Render = render;
      entry.PageNo = FDrawnPageNo;
      entry.DeviceRect = TRect(pts[0].X, pts[0].Y, pts[1].X, pts[1].Y);
      // Only the window's own paint tells the control what the window shows of it; a page drawn
      // elsewhere (a thumbnail) only takes its picture.
      if (bClientRect && ACanvas == bClientRect->GetCanvas()) {
        const TRect screen(h.ScreenOffX, h.ScreenOffY, h.ScreenOffX + h.SRVWidth, h.ScreenOffY + h.SRVHeight);
        const TRect client = Pages.ClientRect;
        const TRect view(0, 0, client.Width(), client.Height());
        if (SRVIntersectRect(entry.Visible, screen, view)) {
          auto toControl = [](int V, float Scale) { return static_cast<int>(std::lround(V / double(Scale))); };
          entry.Source = TRect(toControl(entry.Visible.Left - screen.Left, h.ScaleX),
                               toControl(entry.Visible.Top - screen.Top, h.ScaleY),
                               toControl(entry.Visible.Right - screen.Left, h.ScaleX),
                               toControl(entry.Visible.Bottom - screen.Top, h.ScaleY));
          render->PrepareRender(/*Shown=*/true, SRVMovedRect(entry.Visible, client.Left, client.Top), entry.Source);
        } else {
          entry.Visible = TRect();
          render->PrepareRender(/*Shown=*/false, TRect(), TRect());
        }
      }
      AddRenderControl(entry);
    }
  }
  if (OnPaintComponent) {
    bool painted = false;
    OnPaintComponent(this, item->Control, ACanvas, r, painted);
    if (painted) return;
  }
  TRVStyle* st = RVData->GetRVStyle();
  if (TRVGraphicInterface* gi = st ? st->GetGraphicInterface() : nullptr)
    PaintControl(item->Control, ACanvas, r.Left, r.Top, gi);
}

void TSViroZereEdit::AddRenderControl(const TSRVRenderedControl& Entry) {
  if (static_cast<std::size_t>(CountRCtrs) >= RControls.size())
    RControls.resize(std::max<std::size_t>(30, RControls.size() * 2));
  RControls[static_cast<std::size_t>(CountRCtrs++)] = Entry;
}

bool TSViroZereEdit::RemoveRenderControl(TControl* Control) {
  if (!Control) return false;
  const auto first = RControls.begin(), last = first + CountRCtrs;
  const auto kept =
      std::remove_if(first, last, [Control](const TSRVRenderedControl& E) { return E.Control == Control; });
  const int removed = static_cast<int>(last - kept);
  std::fill(kept, last, TSRVRenderedControl{});
  CountRCtrs -= removed;
  return removed > 0;
}

// ---- the registry and the messages of hosted controls ----------------------------------------------------

void TSViroZereEdit::RegisterCtrl(TComponent* AComponent) {
  // Nothing more is hooked once this editor is going: the hook would call into it after it is gone.
  if (FHostedControlsReleased || !AComponent || AComponent->ComponentState().Contains(csDestroying)) return;
  auto* control = dynamic_cast<TWinControl*>(AComponent);
  if (!control || dynamic_cast<TSRVCustomScrollBar*>(control) || FindEntry(control)) return;
  auto entry = std::make_unique<TSRVCtrlEntry>(TSRVCtrlEntry{this, control, control->WindowProc});
  control->WindowProc = [control](TMessage& Message) {
    TSRVCtrlEntry* e = FindEntry(control);
    if (!e) {
      Message.Result = 0;
      return;
    }
    WPARAM w = Message.WParam;
    LPARAM l = Message.LParam;
    e->Owner->DoCtrlWndProc(control, Message.Msg, w, l);
    Message.WParam = w;
    Message.LParam = l;
    if (e->Previous)
      e->Previous(Message);
    else
      control->WndProc(Message);
  };
  Registry().push_back(std::move(entry));
}

void TSViroZereEdit::UnregisterCtrl(TComponent* AComponent) {
  auto* control = dynamic_cast<TWinControl*>(AComponent);
  if (!control) return;
  auto& reg = Registry();
  auto it = std::find_if(reg.begin(), reg.end(), [control](const auto& e) { return e->Control == control; });
  if (it == reg.end()) return;
  // The current control's hook sits above the registry's: put the registry's previous one under it.
  if (control == FCurControl)
    StoredControlWindowProc = (*it)->Previous;
  else
    control->WindowProc = (*it)->Previous;
  reg.erase(it);
}

bool TSViroZereEdit::IsCtrlRegistered(TControl* Control) { return FindEntry(Control) != nullptr; }

void TSViroZereEdit::ControlRepaintRequest(LPARAM LParam) {
  // Anyone may post this message: the value is only compared with the controls this editor
  // subclassed, never followed.
  for (const auto& e : Registry())
    if (e->Owner == this && reinterpret_cast<LPARAM>(static_cast<TControl*>(e->Control)) == LParam) {
      InvalidateControl(e->Control);
      return;
    }
}

void TSViroZereEdit::InnerEditorEntered() {
  if (!FActiveEditor || FEnteringInnerEditor) return;
  FEnteringInnerEditor = true;
  struct Done {
    bool& B;
    ~Done() { B = false; }
  } done{FEnteringInnerEditor};
  // The control found holds the focus already (a hidden one too): it keeps it. Without one the
  // active editor takes the focus when it can.
  TWinControl* focused = FocusedChildOf(FActiveEditor);
  if (!focused && !FActiveEditor->Focused() && FActiveEditor->CanFocus()) FActiveEditor->SetFocus();
  SetCurrentControl(focused);
}

void TSViroZereEdit::DoCtrlWndProc(TControl* Control, Cardinal Msg, WPARAM& WParam, LPARAM& LParam) {
  if (!Control) return;
  TMessage message{Msg, WParam, LParam, 0};
  if (OnMessageControl) OnMessageControl(this, Control, message);
  WParam = message.WParam;
  LParam = message.LParam;
  if (FLockUpdateComponentCounter > 0) return;
  // The messages of a picture being taken (the control drawn on a page) change nothing.
  if (Control->GetControlState().Contains(csPaintCopy)) return;
  // A right release counts as a left one here; the control still gets its own code.
  const Cardinal msg = Msg == WM_RBUTTONUP ? static_cast<Cardinal>(WM_LBUTTONUP) : Msg;
  if (msg == CM_FOCUSCHANGED || msg == WM_KILLFOCUS) {
    InvalidateControl(Control);
    // The control with the focus inside the active editor is current; the editor itself having
    // it, none is.
    if (FActiveEditor) {
      if (TWinControl* focused = FocusedChildOf(FActiveEditor))
        SetCurrentControl(focused);
      else if (FActiveEditor->Focused())
        SetCurrentControl(nullptr);
    }
  }
  if (msg == WM_MOUSEMOVE || msg == WM_LBUTTONDOWN || msg == WM_LBUTTONUP || msg == WM_RBUTTONDOWN)
    SetCursor(Control->GetCursor());
  if (msg == WM_CONTEXTMENU && message.Result == 0) ControlContextPopup(Control);
  if (!IsRepaintingMessage(msg)) return;
  // A control holding the mouse gets moves and its release wherever the pointer is: the point
  // becomes the pointer's place on the control's picture.
  if ((msg == WM_MOUSEMOVE || msg == WM_LBUTTONUP) && Control->GetMouseCapture()) {
    TPoint p;
    if (CursorOnControl(Control, p)) LParam = PointToLParam(p);
  }
  // The repaint request of a control drawn on pages names no other control: its own area goes.
  if (msg == SRV_CONTROLREPAINT) {
    InvalidateControl(Control);
    return;
  }
  if (AnyEditorFormatting()) return;
  CalculateCaretPos();
  if (msg != WM_KEYDOWN || IsCaretVisibleOnPage(FCurrentPage, false, true))
    InvalidateControl(Control);
  else
    UpdateCaretAndScroll(true);  // a key typed with the caret out of view brings it back
}

void TSViroZereEdit::ControlContextPopup(TControl* Control) {
  TPoint p;
  if (!GetCursorPos(&p)) p = TPoint(0, 0);
  bool handled = false;
  Control->DoContextPopup(p, handled);
  TPopupMenu* menu = Control->GetPopupMenu();
  if (handled || !menu || !menu->GetAutoPopup()) return;
  menu->SetPopupComponent(Control);
  menu->Popup(p.X, p.Y);
}

bool TSViroZereEdit::CursorOnControl(TControl* Control, TPoint& P) {
  TPoint screen;
  if (!FActiveEditor || !HandleAllocated() || !GetCursorPos(&screen)) return false;
  TCustomRVData* data = nullptr;
  int itemNo = -1;
  if (!FindControlInAllEditors(Control, data, itemNo)) return false;
  ScreenToClient(GetHandle(), &screen);
  SyncPagesView();
  bool inPage = false, inLeft = false, inText = false;
  const TPoint client = Pages.ConvertSRVtoRVEx(screen.X, screen.Y, false, 0, inPage, inLeft, inText);
  const TPoint doc = FActiveEditor->ClientToDocument(client);
  P = PointToControlItem(data, itemNo, PointInDocument(Formatted(data), doc));
  return true;
}

// ---- the mouse on control items -----------------------------------------------------------------------

void TSViroZereEdit::ControlItemMouseDown(TCustomRVData* RVData, int ItemNo, TMouseButton Button, TShiftState Shift,
                                          TPoint DocPoint, bool DoubleClick, bool InText) {
  if (DoubleClick || !RVData || ItemNo < 0 || ItemNo >= RVData->ItemCount()) return;
  auto* item = dynamic_cast<TRVControlItemInfo*>(RVData->GetItem(ItemNo));
  if (!item || !item->Control) return;
  TControl* control = item->Control;
  // Beside the text the press only shows the control's cursor.
  if (!InText && dynamic_cast<TWinControl*>(control)) {
    SetCursor(control->GetCursor());
    return;
  }
  const TPoint p = PointToControlItem(RVData, ItemNo, DocPoint);
  FState.Include(srvs_CanUpdate);
  SetCurrentControl(control);
  FCurControlRVData = RVData;
  FCurControlItemNo = ItemNo;
  const Cardinal msg = Button == mbRight ? WM_RBUTTONDOWN : Button == mbMiddle ? WM_MBUTTONDOWN : WM_LBUTTONDOWN;
  const int flag = Button == mbRight ? MK_RBUTTON : Button == mbMiddle ? MK_MBUTTON : MK_LBUTTON;
  FControlMouseDown = true;
  TControl* target = control;
  TPoint at = p;
  if (auto* w = dynamic_cast<TWinControl*>(control)) {
    TControl* inner = ControlAtPoint(w, p);
    // The nearest windowed control at the point takes the press, in its own coordinates.
    while (inner && inner != control && !dynamic_cast<TWinControl*>(inner)) inner = inner->GetParent();
    if (inner && inner != control) {
      for (TControl* c = inner; c && c != control; c = c->GetParent()) at = TPoint(at.X - c->GetLeft(), at.Y - c->GetTop());
      target = inner;
    }
    if (auto* tw = dynamic_cast<TWinControl*>(target); tw && CanFocusOnPage(tw, control)) {
      // A button taking the focus is not clicked by it: the press and release click it.
      auto* button = dynamic_cast<TButtonControl*>(tw);
      const bool disabled = button && button->GetClicksDisabled();
      if (button) button->SetClicksDisabled(true);
      struct Restore {
        TButtonControl* B;
        bool Was;
        ~Restore() {
          if (B) B->SetClicksDisabled(Was);
        }
      } restore{button, disabled};
      tw->SetFocus();
    }
  }
  FControlMouseTarget = target;
  FControlMouseOrigin = TPoint(p.X - at.X, p.Y - at.Y);
  if (target->GetEnabled()) target->Perform(msg, KeyFlags(Shift, flag), PointToLParam(at));
  // The press belongs to the document around the control's.
  if (FRVDataMouseDown && FRVDataMouseDown == RVData) {
    TCustomRVData* parent = RVData->GetParentData();
    FRVDataMouseDown = parent ? parent->AsFormattedData() : nullptr;
  }
  InvalidateControlItem(RVData, ItemNo);
  if (FMouseMoveControl && FMouseMoveControl != control) InvalidateControl(FMouseMoveControl);
  SetCursor(control->GetCursor());
}

void TSViroZereEdit::ControlItemMouseUp(TCustomRVData* RVData, int ItemNo, TMouseButton Button, TShiftState Shift,
                                        TPoint DocPoint, bool DoubleClick) {
  if (DoubleClick || !FControlMouseDown || !RVData || ItemNo < 0 || ItemNo >= RVData->ItemCount()) return;
  auto* item = dynamic_cast<TRVControlItemInfo*>(RVData->GetItem(ItemNo));
  FControlMouseDown = false;
  TControl* target = FControlMouseTarget;
  FControlMouseTarget = nullptr;
  if (!item || !item->Control) return;
  if (!target) target = item->Control;
  const TPoint p = PointToControlItem(RVData, ItemNo, DocPoint);
  const TPoint at(p.X - FControlMouseOrigin.X, p.Y - FControlMouseOrigin.Y);
  FState.Include(srvs_CanUpdate);
  TControl* control = item->Control;
  SetCursor(control->GetCursor());
  const Cardinal msg = Button == mbRight ? WM_RBUTTONUP : Button == mbMiddle ? WM_MBUTTONUP : WM_LBUTTONUP;
  const int flag = Button == mbRight ? MK_RBUTTON : Button == mbMiddle ? MK_MBUTTON : MK_LBUTTON;
  TPopupMenu* menu = control->GetPopupMenu();
  if (Button == mbRight && menu && menu->GetAutoPopup()) {
    // The control's menu instead of the release: once, and only over the text area.
    if (control->GetEnabled() && FControlReleaseInText && !FControlContextMenuBusy) {
      TPoint screen;
      if (!GetCursorPos(&screen)) screen = TPoint(0, 0);
      auto* w = dynamic_cast<TWinControl*>(control);
      const WPARAM wnd = w && w->HandleAllocated() ? reinterpret_cast<WPARAM>(w->GetHandle()) : 0;
      FControlContextMenuBusy = true;
      struct Done {
        bool& Busy;
        ~Done() { Busy = false; }
      } done{FControlContextMenuBusy};
      control->Perform(WM_CONTEXTMENU, wnd, PointToLParam(screen));
    }
  } else if (target->GetEnabled()) {
    target->Perform(msg, KeyFlags(Shift, flag), PointToLParam(at));
  }
  FControlReleaseInText = true;
  InvalidateControlItem(RVData, ItemNo);
}

void TSViroZereEdit::ControlItemMouseMove(TCustomRVData* RVData, int ItemNo, TShiftState Shift, TPoint DocPoint) {
  if (!RVData || ItemNo < 0 || ItemNo >= RVData->ItemCount()) return;
  auto* item = dynamic_cast<TRVControlItemInfo*>(RVData->GetItem(ItemNo));
  if (!item || !item->Control) return;
  TControl* control = item->Control;
  const TPoint p = PointToControlItem(RVData, ItemNo, DocPoint);
  if (control != FMouseMoveControl) {
    LeaveControl(false);
    // A control that knows pages hears of the pointer by the editor's own notice.
    if (auto* hosted = dynamic_cast<ISRVPageHosted*>(control))
      hosted->PointerEntered();
    else
      control->Perform(CM_MOUSEENTER, 0, 0);
    FMouseMoveControl = control;
  }
  control->Perform(WM_MOUSEMOVE, KeyFlags(Shift, 0), PointToLParam(p));
  if (control != FCurControl) InvalidateControlItem(RVData, ItemNo);
  // Text lying on its side gets the lying text cursor.
  TCursor cursor = control->GetCursor();
  const TRVDocRotation rotation = RVData->GetRealRotation(true);
  if (cursor == IBeamCursor && (rotation == rvrot90 || rotation == rvrot270)) cursor = LyingIBeamCursor;
  SetCursor(cursor);
  // The hint is the control's while the mouse is over it.
  if (control->GetHint() != GetHint()) SetHint(control->GetHint());
}

bool TSViroZereEdit::ControlItemDblClick(TPoint ClientPoint, const TMessage& Message) {
  if (!FActiveEditor) return false;
  TCustomRVFormattedData* data = nullptr;
  int itemNo = -1, offs = -1;
  if (!FActiveEditor->GetItemAt(ClientPoint.X, ClientPoint.Y, data, itemNo, offs, true) || !data || itemNo < 0)
    return false;
  auto* item = dynamic_cast<TRVControlItemInfo*>(data->GetItem(itemNo));
  if (!item || !item->Control) return false;
  TControl* control = item->Control;
  const TPoint p =
      PointToControlItem(data, itemNo, PointInDocument(data, FActiveEditor->ClientToDocument(ClientPoint)));
  TMessage copy{Message.Msg, Message.WParam, PointToLParam(p), 0};
  SetCurrentControl(control);
  if (OnMessageControl) OnMessageControl(this, control, copy);
  if (control->GetEnabled()) control->Perform(copy.Msg, copy.WParam, copy.LParam);
  InvalidateControlItem(data, itemNo);
  return true;
}

void TSViroZereEdit::LeaveControl(bool Repaint) {
  if (!FMouseMoveControl) return;
  TControl* c = FMouseMoveControl;
  if (auto* hosted = dynamic_cast<ISRVPageHosted*>(c))
    hosted->PointerLeft();
  else
    c->Perform(CM_MOUSELEAVE, 0, 0);
  InvalidateControl(c);
  FMouseMoveControl = nullptr;
  if (Repaint) Invalidate();
}

void TSViroZereEdit::HookControlItemActions(TCustomViroZereEdit* E) {
  if (!E) return;
  E->OnItemAction = [this, forward = E->OnItemAction](TObject* Sender, TRVItemAction Action, TCustomRVItemInfo* Item,
                                                      TRVUnicodeString& Text, TCustomRVData* RVData) {
    ControlItemAction(Action, Item, RVData);
    if (forward) forward(Sender, Action, Item, Text, RVData);
  };
}

void TSViroZereEdit::HookNoteEditorControls(TCustomViroZereEdit* E) {
  // The internal note editor was hooked when it was made; the painting one never is.
  if (E == FInternalRVN || E == RVNPaint) E = nullptr;
  if (E == FHookedNoteEditor) return;
  UnhookNoteEditorControls();
  if (!E) return;
  FHookedNoteEditor = E;
  FHookedNoteEditorAction = E->OnItemAction;
  HookControlItemActions(E);
  // Controls it holds already are used on the pages from now on.
  std::vector<TControl*> held;
  CollectControls(E->GetRVData(), held);
  for (TControl* c : held) RegisterCtrl(c);
}

void TSViroZereEdit::UnhookNoteEditorControls() {
  TCustomViroZereEdit* e = FHookedNoteEditor;
  if (!e) return;
  FHookedNoteEditor = nullptr;
  e->OnItemAction = std::move(FHookedNoteEditorAction);
  FHookedNoteEditorAction = nullptr;
  std::vector<TControl*> held;
  CollectControls(e->GetRVData(), held);
  for (TControl* c : held) {
    if (c == FCurControl) SetCurrentControl(nullptr);
    if (c == FMouseMoveControl) FMouseMoveControl = nullptr;
    if (const TSRVCtrlEntry* entry = FindEntry(c); entry && entry->Owner == this) UnregisterCtrl(c);
  }
}

void TSViroZereEdit::UnhookNoteEditor(TCustomViroZereEdit* E) {
  if (E && E == FHookedNoteEditor) UnhookNoteEditorControls();
}

void TSViroZereEdit::ForgetHookedNoteEditor(TObject* E) {
  if (!E || E != FHookedNoteEditor) return;
  FHookedNoteEditor = nullptr;
  FHookedNoteEditorAction = nullptr;
}

void TSViroZereEdit::ReleaseHostedControls() {
  FHostedControlsReleased = true;
  // The program's note editor outlives the control: its own handler comes back.
  UnhookNoteEditorControls();
  // No event: the control is going.
  if (FCurControl) FCurControl->WindowProc = std::move(StoredControlWindowProc);
  FCurControl = nullptr;
  StoredControlWindowProc = nullptr;
  FMouseMoveControl = nullptr;
  FCurControlRVData = nullptr;
  FCurControlItemNo = -1;
  std::vector<TControl*> own;
  for (const auto& e : Registry())
    if (e->Owner == this) own.push_back(e->Control);
  for (TControl* c : own) UnregisterCtrl(c);
}

void TSViroZereEdit::ControlItemAction(TRVItemAction ItemAction, TCustomRVItemInfo* Item, TCustomRVData* RVData) {
  // Only a control item holds a control, and it carries the control items' style number; a read
  // inserts thousands of text items, markers, labels and tables, none of which needs the cast.
  if (!Item || Item->StyleNo != ItemKindControl) return;
  auto* c = dynamic_cast<TRVControlItemInfo*>(Item);
  if (!c || !c->Control) return;
  switch (ItemAction) {
    case rviaInserted:
      if (!RVData || !RVData->State.Contains(rvstClearing)) RegisterCtrl(c->Control);
      if (c->Control == FCurControl) ValidateCurControl();
      break;
    case rviaDestroying:
    case rviaMovingToUndoList:
      if (c->Control == FCurControl) SetCurrentControl(nullptr);
      if (c->Control == FMouseMoveControl) FMouseMoveControl = nullptr;
      RemoveRenderControl(c->Control);
      UnregisterCtrl(c->Control);
      break;
    default:
      break;
  }
}
