// The layers a page is painted in, and the record that tells, while what lies behind a
// semi-transparent box is drawn, which layers and boxes may still be drawn.
#pragma once

#include "engine/document/RVFloatingBox.h"
#include "pagelayout/SRVNotes.h"

class TSViroZereEdit;
class TCustomRVItemInfo;

// The layers of a page in painting order.
enum TRVBackgroundDrawState : std::uint8_t {
  srvbdsHeaderSidenotes1, srvbdsFooterSidenotes1, srvbdsHeaderAndFooter, srvbdsHeaderSidenotes2,
  srvbdsFooterSidenotes2, srvbdsSidenotes1, srvbdsMainDocument, srvbdsSidenotes2
};

class TSRVBackgroundDrawState {
 public:
  explicit TSRVBackgroundDrawState(TSViroZereEdit* AOwner) : FOwner(AOwner) {}
  // Called on the limit: whether the layer being painted (the owner's current state) is drawn.
  bool IsDrawingAllowed() const;
  // Called on the limit: whether the box being painted is drawn (never the limit's own box).
  bool ShouldDrawSidenote() const;

  TSViroZereEdit* FOwner;
  TRVBackgroundDrawState DrawState = srvbdsHeaderSidenotes1;
  TCustomRVItemInfo* SideNote = nullptr;
};

// Whether a layer is one of the six sidenote layers.
bool SRVIsSidenoteLayer(TRVBackgroundDrawState State);

// When boxes reaching past the page edge are cut there.
enum TSRVClipFloatingObjects : std::uint8_t { srvcfoDefault, srvcfoAlways, srvcfoNever, srvcfoOtherPages };
