// Companions (the rulers, the page printer, the thumbnails, the zoom panel) follow one control
// without taking over its published events, which belong to the program: each registers a handler
// of its own per kind of notification.
#include "pagelayout/SclRView.h"

namespace srvcompanions_detail {

void Register(std::unique_ptr<TRVEventHandlerList>& List, TComponent* Component, TNotifyEvent Event) {
  if (!List) List = std::make_unique<TRVEventHandlerList>();
  List->RegisterHandler(Component, std::move(Event));
}

// The list stays when it becomes empty: notification sites run it without asking for it.
void Unregister(std::unique_ptr<TRVEventHandlerList>& List, TComponent* Component) {
  if (List) List->UnregisterHandler(Component);
}

void Run(const std::unique_ptr<TRVEventHandlerList>& List, TObject* Sender) {
  if (List) List->Execute(Sender);
}

}  // namespace srvcompanions_detail

using namespace srvcompanions_detail;

#define TAVRELO_SRV_HANDLER_LIST(Name, List)                                                \
  void TSViroZereEdit::Register##Name##Handler(TComponent* Component, TNotifyEvent Event) { \
    Register(List, Component, std::move(Event));                                            \
  }                                                                                         \
  void TSViroZereEdit::Unregister##Name##Handler(TComponent* Component) { Unregister(List, Component); }

TAVRELO_SRV_HANDLER_LIST(HScroll, FHScrollHandlers)
TAVRELO_SRV_HANDLER_LIST(VScroll, FVScrollHandlers)
TAVRELO_SRV_HANDLER_LIST(CaretMove, FCaretMoveHandlers)
TAVRELO_SRV_HANDLER_LIST(BiDiModeChanged, FBiDiModeChangedHandlers)
TAVRELO_SRV_HANDLER_LIST(ResizeTable, FResizeTableHandlers)
TAVRELO_SRV_HANDLER_LIST(ResizeCell, FResizeCellHandlers)
#undef TAVRELO_SRV_HANDLER_LIST

void TSViroZereEdit::DoHScrollHandlers() { Run(FHScrollHandlers, this); }
void TSViroZereEdit::DoVScrollHandlers() { Run(FVScrollHandlers, this); }
void TSViroZereEdit::DoCaretMoveHandlers(TObject* Editor) { Run(FCaretMoveHandlers, Editor); }
void TSViroZereEdit::DoBiDiModeChangedHandlers() { Run(FBiDiModeChangedHandlers, this); }
void TSViroZereEdit::DoResizeTableHandlers() { Run(FResizeTableHandlers, this); }
void TSViroZereEdit::DoResizeCellHandlers() { Run(FResizeCellHandlers, this); }

void TSViroZereEdit::SaveActiveEditor() { StoreSubDocumentsBeforeSaving(FViroZereEdit); }

// ---- the companions' guide line ----------------------------------------------------------------------

void TSViroZereEdit::InvalidateGuideLine() {
  if (!FGuideLine.Shown || !HandleAllocated()) return;
  const TRect client = GetSRVClientRect();
  const TRect area = FGuideLine.Vertical ? TRect(FGuideLine.Pos - 1, client.Top, FGuideLine.Pos + 2, client.Bottom)
                                         : TRect(client.Left, FGuideLine.Pos - 1, client.Right, FGuideLine.Pos + 2);
  const RECT rc{area.Left, area.Top, area.Right, area.Bottom};
  InvalidateRect(GetHandle(), &rc, FALSE);
}

void TSViroZereEdit::SetGuideLine(bool Vertical, int Pos, TPenStyle Style, TColor Color) {
  if (FGuideLine.Shown && FGuideLine.Vertical == Vertical && FGuideLine.Pos == Pos && FGuideLine.Style == Style &&
      FGuideLine.Color == Color)
    return;
  InvalidateGuideLine();
  FGuideLine.Shown = true;
  FGuideLine.Vertical = Vertical;
  FGuideLine.Pos = Pos;
  FGuideLine.Style = Style;
  FGuideLine.Color = Color;
  InvalidateGuideLine();
}

void TSViroZereEdit::ClearGuideLine() {
  InvalidateGuideLine();
  FGuideLine.Shown = false;
}

void TSViroZereEdit::PaintGuideLine(TCanvas* Canvas) {
  if (!FGuideLine.Shown) return;
  const TRect client = GetSRVClientRect();
  Canvas->Pen().SetColor(FGuideLine.Color);
  Canvas->Pen().SetStyle(FGuideLine.Style);
  Canvas->Pen().SetWidth(1);
  Canvas->Pen().SetMode(pmXor);
  Canvas->Brush().SetStyle(bsClear);
  if (FGuideLine.Vertical) {
    Canvas->MoveTo(FGuideLine.Pos, client.Top);
    Canvas->LineTo(FGuideLine.Pos, client.Bottom);
  } else {
    Canvas->MoveTo(client.Left, FGuideLine.Pos);
    Canvas->LineTo(client.Right, FGuideLine.Pos);
  }
  Canvas->Pen().SetMode(pmCopy);
  Canvas->Pen().SetStyle(psSolid);
}
