// The place of a document's list markers, as the tests of lists in notes, cells and pastes check it.
#pragma once

#include <string>

#include "engine/document/CustomRVData.h"
#include "engine/document/RVItem.h"

// What is wrong with the list markers of D: a marker after text of its paragraph, or one whose
// text starts a paragraph of its own; empty when nothing is.
inline std::string MarkersOutOfPlace(TCustomRVData* D) {
  for (int i = 0; i < D->ItemCount(); ++i) {
    if (D->GetItem(i)->StyleNo != ItemKindListMarker) continue;
    if (!D->IsParaStart(i)) return "marker " + std::to_string(i) + " stands inside a paragraph";
    if (i + 1 < D->ItemCount() && D->IsParaStart(i + 1)) return "marker " + std::to_string(i) + " stands alone";
  }
  return "";
}
