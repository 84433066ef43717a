// The built-in item kinds and the registration of the kinds this library builds.
#include "engine/document/RVBreakItem.h"
#include "engine/document/RVBulletItem.h"
#include "engine/document/RVControlItem.h"
#include "engine/document/RVFieldItems.h"
#include "engine/document/RVGraphicItem.h"
#include "engine/document/RVItem.h"
#include "engine/document/RVItemStartUp.h"
#include "engine/document/RVLabelItem.h"
#include "engine/document/RVMarkerItem.h"
#include "engine/document/RVNoteItems.h"
#include "engine/document/RVSeqItem.h"
#include "engine/document/RVTextItems.h"

// Two routes lead from a kind number to the class that handles it. BuiltInItemClass answers
// directly from a fixed switch, while RegisterBuiltInItemTypes hands a second set of kinds to
// RegisterItemType. The two sets do not overlap, so a kind from the second set gets null from the
// switch and has to be found through its registration.
TCustomRVItemInfoClass TextItemClass = TRVTextItemInfo::StaticItemClass();

TCustomRVItemInfoClass BuiltInItemClass(int StyleNo) {
  switch (StyleNo) {
    case ItemKindHorizontalLine: return TRVBreakItemInfo::StaticItemClass();
    case ItemKindTab: return TRVTabItemInfo::StaticItemClass();
    case ItemKindListMarker: return TRVMarkerItemInfo::StaticItemClass();
    case ItemKindPicture: return TRVGraphicItemInfo::StaticItemClass();
    case ItemKindHotPicture: return TRVHotGraphicItemInfo::StaticItemClass();
    case ItemKindBullet: return TRVBulletItemInfo::StaticItemClass();
    case ItemKindHotspot: return TRVHotspotItemInfo::StaticItemClass();
    case ItemKindControl: return TRVControlItemInfo::StaticItemClass();
    // Null means only that the kind is not in this switch. ItemKindLabel and ItemKindFootnote, for
    // example, end here although they have classes, because those are registered below.
    default: return nullptr;
  }
}

void RegisterBuiltInItemTypes() {
  // The initialiser of a local static runs once, on the first call, so later calls register
  // nothing again. The value itself carries no information.
  static const bool done = [] {
    RegisterItemType(ItemKindLabel, TRVLabelItemInfo::StaticItemClass());
    RegisterItemType(ItemKindSequence, TRVSeqItemInfo::StaticItemClass());
    RegisterItemType(ItemKindPageNumber, TRVPageNumberItemInfo::StaticItemClass());
    RegisterItemType(ItemKindPageCount, TRVPageCountItemInfo::StaticItemClass());
    RegisterItemType(ItemKindFootnote, TRVFootnoteItemInfo::StaticItemClass());
    RegisterItemType(ItemKindEndnote, TRVEndnoteItemInfo::StaticItemClass());
    RegisterItemType(ItemKindNoteReference, TRVNoteReferenceItemInfo::StaticItemClass());
    RegisterItemType(ItemKindSidenote, TRVSidenoteItemInfo::StaticItemClass());
    RegisterItemType(ItemKindTextBox, TRVTextBoxItemInfo::StaticItemClass());
    return true;
  }();
  (void)done;
}
