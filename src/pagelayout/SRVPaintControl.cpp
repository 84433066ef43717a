// Pictures of windowed controls on any canvas.
#include "pagelayout/SRVPaintControl.h"

#include "engine/foundation/RVGrIn.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/Messages.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UserDraw.h"

namespace srvpaintcontrol_detail {

// The old dialog face and the face drawn in its place.
constexpr const char16_t* OldDialogFace = u"MS Sans Serif";
// The match in TakeControlFont is on the exact name, so any other face is drawn as the control has
// it.
constexpr const char16_t* NewDialogFace = u"Microsoft Sans Serif";

// Top alignment for the time of a painter (the baseline and bottom bits cleared), then back.
struct TTopAligned {
  // The caller keeps ownership of DC, which must outlive this object because the destructor writes
  // to it.
  HDC DC;
  // GDI_ERROR here means the alignment could not be read; then neither constructor nor destructor
  // changes it.
  UINT Saved;
  explicit TTopAligned(HDC ADC) : DC(ADC), Saved(GetTextAlign(ADC)) {
    // Only the vertical bits go, so horizontal alignment stays: TA_CENTER | TA_BASELINE (6 | 24 =
    // 30) becomes 6. DrawTextW places text from the top of its rectangle and would be shifted
    // under another vertical alignment.
    if (Saved != GDI_ERROR) SetTextAlign(DC, Saved & ~static_cast<UINT>(TA_BASELINE | TA_BOTTOM));
  }
  ~TTopAligned() {
    if (Saved != GDI_ERROR) SetTextAlign(DC, Saved);
  }
};

// The canvas takes the control's font, with the old dialog face replaced on the canvas only.
void TakeControlFont(TCanvas* Canvas, TWinControl* Control) {
  // Assign has to come first, as it would overwrite a face name set before it.
  Canvas->Font().Assign(Control->Font());
  if (Canvas->Font().GetName() == OldDialogFace) Canvas->Font().SetName(NewDialogFace);
}

void DrawCaption(TCanvas* Canvas, const UnicodeString& Text, TRect R, UINT Format) {
  // DrawTextW takes a writable RECT, hence the copy. The length -1 makes it read up to the
  // terminating null.
  RECT r = R;
  DrawTextW(Canvas->GetHandle(), Text.c_str(), -1, &r, Format);
}

// A check box or radio button: the control's colour, the box as high as the control, the caption
// with one blank in front after it.
void PaintButtonControl(TButtonControl* Control, TCanvas* Canvas, int Left, int Top, UINT Kind) {
  const TRect r(Left, Top, Left + Control->GetWidth(), Top + Control->GetHeight());
  TTopAligned aligned(Canvas->GetHandle());
  TakeControlFont(Canvas, Control);
  Canvas->Brush().SetColor(Control->GetColor());
  Canvas->Brush().SetStyle(bsSolid);
  Canvas->FillRect(r);
  // A square box at the left edge: a control 100 by 17 at (10, 20) gives the box (10, 20, 27, 37)
  // and leaves (27, 20, 110, 37) for the caption.
  RECT box(r.Left, r.Top, r.Left + r.Height(), r.Bottom);
  DrawFrameControl(Canvas->GetHandle(), &box, DFC_BUTTON, Kind | (Control->GetChecked() ? DFCS_CHECKED : 0));
  Canvas->Brush().SetStyle(bsClear);
  DrawCaption(Canvas, u" " + Control->GetCaption(), TRect(r.Left + r.Height(), r.Top, r.Right, r.Bottom),
              DT_SINGLELINE | DT_VCENTER);
}

}  // namespace srvpaintcontrol_detail

using namespace srvpaintcontrol_detail;

void PaintPushButton(TButton* Control, TCanvas* Canvas, int Left, int Top) {
  RECT r(Left, Top, Left + Control->GetWidth(), Top + Control->GetHeight());
  TTopAligned aligned(Canvas->GetHandle());
  TakeControlFont(Canvas, Control);
  // The push-button frame includes the face, so no FillRect with the control's colour comes before
  // it.
  DrawFrameControl(Canvas->GetHandle(), &r, DFC_BUTTON, DFCS_BUTTONPUSH);
  Canvas->Brush().SetStyle(bsClear);
  DrawCaption(Canvas, Control->GetCaption(), r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
}

void PaintCheckBox(TCheckBox* Control, TCanvas* Canvas, int Left, int Top) {
  PaintButtonControl(Control, Canvas, Left, Top, DFCS_BUTTONCHECK);
}

void PaintRadioButton(TRadioButton* Control, TCanvas* Canvas, int Left, int Top) {
  PaintButtonControl(Control, Canvas, Left, Top, DFCS_BUTTONRADIO);
}

// Rect is both input and result. From (0, 0, 100, 20), a flat border gives (1, 1, 99, 19) and the
// final inset (2, 2, 98, 18); without a border only the inset applies, giving (1, 1, 99, 19).
void PaintEditFrame(TCanvas* Canvas, TRect& Rect, TColor Color, bool Bordered, bool Ctl3D) {
  Canvas->Brush().SetColor(Color);
  Canvas->Brush().SetStyle(bsSolid);
  Canvas->FillRect(Rect);
  if (Bordered) {
    if (Ctl3D) {
      RECT r = Rect;
      // BF_ADJUST shrinks r by the thickness of the edge, so the inner area follows from what was
      // drawn.
      DrawEdge(Canvas->GetHandle(), &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
      Rect = r;
    } else {
      // With a clear brush Rectangle draws just the outline and keeps the fill made above.
      Canvas->Brush().SetStyle(bsClear);
      Canvas->Rectangle(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom);
      Rect = TRect(Rect.Left + 1, Rect.Top + 1, Rect.Right - 1, Rect.Bottom - 1);
    }
  }
  Rect = TRect(Rect.Left + 1, Rect.Top + 1, Rect.Right - 1, Rect.Bottom - 1);
}

void PaintEdit(TEdit* Control, TCanvas* Canvas, int Left, int Top) {
  TRect r(Left, Top, Left + Control->GetWidth(), Top + Control->GetHeight());
  TTopAligned aligned(Canvas->GetHandle());
  TakeControlFont(Canvas, Control);
  // PaintEditFrame shrinks r, so the text below starts inside the border.
  PaintEditFrame(Canvas, r, Control->GetColor(), Control->GetBorderStyle() == bsSingle, Control->GetCtl3D());
  Canvas->Brush().SetStyle(bsClear);
  DrawCaption(Canvas, Control->GetText(), r, DT_SINGLELINE | DT_EDITCONTROL);
}

void AllocateHandles(TWinControl* Control) {
  Control->HandleNeeded();
  // Hidden children get windows too, though PaintWinControl later skips them; children without a
  // window are passed over.
  for (int i = 0; i < Control->ControlCount(); ++i)
    if (auto* child = dynamic_cast<TWinControl*>(Control->GetControl(i))) AllocateHandles(child);
}

void PaintWinControl(TWinControl* Control, TCanvas* Canvas, int DX, int DY, TRVGraphicInterface* GraphicInterface) {
  // The flag stays set while the control handles the messages below, so its painting code can tell
  // this from ordinary screen painting.
  Control->SetControlState(Control->GetControlState().Include(csPaintCopy));
  const int state = GraphicInterface->SaveCanvasState(Canvas);
  // Runs on exceptions as well. Nothing else here undoes the alignment, origin moves and clipping,
  // which would otherwise displace whatever is drawn next.
  TFinally restore([&] {
    GraphicInterface->RestoreCanvasState(Canvas, state);
    Control->SetControlState(Control->GetControlState().Exclude(csPaintCopy));
  });
  HDC dc = Canvas->GetHandle();
  SetTextAlign(dc, GetTextAlign(dc) & ~static_cast<UINT>(TA_BASELINE | TA_BOTTOM));
  // From here (0, 0) is the control's corner, and nested moves add up: a child at (8, 6) in a
  // borderless parent at (50, 40) lands at (58, 46).
  MoveWindowOrg(dc, DX, DY);
  GraphicInterface->IntersectClipRect(Canvas, 0, 0, Control->GetWidth(), Control->GetHeight());
  if (Control->GetBorderStyle() == bsSingle) {
    RECT r(0, 0, Control->GetWidth(), Control->GetHeight());
    if (Control->GetCtl3D())
      DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    else
      DrawEdge(dc, &r, BDR_RAISEDOUTER | BDR_SUNKENOUTER, BF_RECT | BF_ADJUST | BF_MONO);
    // Moves the origin inside the border, where the control's own painting and its children's
    // positions begin. With a two-pixel edge on a 100 by 50 control, r is (2, 2, 98, 48) and the
    // new clip 96 by 46.
    MoveWindowOrg(dc, r.Left, r.Top);
    GraphicInterface->IntersectClipRect(Canvas, 0, 0, r.Right - r.Left, r.Bottom - r.Top);
  }
  // The background must precede WM_PAINT, or it would cover the picture. Both messages carry the
  // canvas's context in wParam.
  Control->Perform(WM_ERASEBKGND, DCToWParam(dc), 0);
  Control->Perform(WM_PAINT, DCToWParam(dc), 0);
  // Children come after the parent's painting, later ones over earlier ones. Going back through
  // PaintControl gives a nested button or edit box its own painter.
  for (int i = 0; i < Control->ControlCount(); ++i) {
    TControl* child = Control->GetControl(i);
    if (child->GetVisible() && dynamic_cast<TWinControl*>(child))
      PaintControl(child, Canvas, child->GetLeft(), child->GetTop(), GraphicInterface);
  }
}

// The general TWinControl test must stay last, since the four kinds before it are windowed
// controls too and would be caught by it. A null Control matches no branch and draws nothing.
void PaintControl(TControl* Control, TCanvas* Canvas, int Left, int Top, TRVGraphicInterface* GraphicInterface) {
  if (auto* b = dynamic_cast<TButton*>(Control)) {
    PaintPushButton(b, Canvas, Left, Top);
  } else if (auto* c = dynamic_cast<TCheckBox*>(Control)) {
    PaintCheckBox(c, Canvas, Left, Top);
  } else if (auto* r = dynamic_cast<TRadioButton*>(Control)) {
    PaintRadioButton(r, Canvas, Left, Top);
  } else if (auto* e = dynamic_cast<TEdit*>(Control)) {
    PaintEdit(e, Canvas, Left, Top);
  } else if (auto* w = dynamic_cast<TWinControl*>(Control)) {
    AllocateHandles(w);
    // A nested control reaching this branch locks the same canvas while its parent still holds it,
    // so the lock has to allow nesting.
    Canvas->Lock();
    TFinally unlock([Canvas] { Canvas->Unlock(); });
    PaintWinControl(w, Canvas, Left, Top, GraphicInterface);
  }
}
