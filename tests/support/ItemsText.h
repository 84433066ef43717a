// The text of a document's items run together, as the tests compare it.
#pragma once

#include <string>

#include "engine/document/CustomRVData.h"

inline std::u16string TextOf(TCustomRVData* D) {
  std::u16string r;
  for (int i = 0; i < D->ItemCount(); ++i) r += D->GetItemTextW(i);
  return r;
}
