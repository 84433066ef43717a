/*
 * Keeps one heap-allocated record per editor, found by a linear search on the editor pointer.
 * Lookups give -1 or null for an editor without a record, and removing such an editor does
 * nothing.
 */
#include "ui/actions/RVADocumentInfo.h"

namespace {
std::unique_ptr<TrvaDocumentInfo> NewBaseDocumentInfo() { return std::make_unique<TrvaDocumentInfo>(); }
}  // namespace

TrvaDocumentInfoClass DocumentInfoClass = &NewBaseDocumentInfo;

// A null DocumentInfoClass falls back to the base record.
std::unique_ptr<TrvaDocumentInfo> NewDocumentInfo() {
  if (DocumentInfoClass) return DocumentInfoClass();
  return std::make_unique<TrvaDocumentInfo>();
}

int TrvaDocumentList::FindDoc(const TCustomViroZereEdit* Editor) const {
  for (std::size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i]->rve == Editor) return static_cast<int>(i);
  return -1;
}

TrvaDocumentInfo* TrvaDocumentList::GetDoc(const TCustomViroZereEdit* Editor) const {
  const int i = FindDoc(Editor);
  return i < 0 ? nullptr : FItems[static_cast<std::size_t>(i)].get();
}

// Growing the vector moves only the owning pointers, so a returned record stays valid until
// RemoveDoc erases it.
TrvaDocumentInfo* TrvaDocumentList::AddDoc(TCustomViroZereEdit* Editor) {
  if (TrvaDocumentInfo* d = GetDoc(Editor)) return d;
  FItems.push_back(NewDocumentInfo());
  FItems.back()->rve = Editor;
  return FItems.back().get();
}

void TrvaDocumentList::RemoveDoc(const TCustomViroZereEdit* Editor) {
  const int i = FindDoc(Editor);
  if (i >= 0) FItems.erase(FItems.begin() + i);
}
