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
