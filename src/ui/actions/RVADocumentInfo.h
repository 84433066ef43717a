// The record the file commands keep for each editor's document (its file, its format, whether
// the name is real), made through a replaceable class so that the page-layout companions keep
// more per document; and the list of records, one per editor.
#pragma once

#include <memory>
#include <vector>

#include "platform/base/Classes.h"
#include "platform/base/SysUtils.h"

class TCustomViroZereEdit;

class TrvaDocumentInfo : public TObject {
 public:
  TrvaDocumentInfo() = default;
  ~TrvaDocumentInfo() override = default;
  TCustomViroZereEdit* rve = nullptr;  // the editor (not owned)
  UnicodeString FileName;
  int FileFormat = 0;
  int CustomFilterIndex = 0;
  bool Defined = false;
  // Called by New and Open after they reset or load the editor's document; the base keeps
  // nothing that follows the editor.
  virtual void RefreshFromEditor() {}
};

// The class of every record made from now on (a factory); initially TrvaDocumentInfo.
using TrvaDocumentInfoClass = std::unique_ptr<TrvaDocumentInfo> (*)();
extern TrvaDocumentInfoClass DocumentInfoClass;
std::unique_ptr<TrvaDocumentInfo> NewDocumentInfo();

// The owning list of records, one per editor.
class TrvaDocumentList {
 public:
  int FindDoc(const TCustomViroZereEdit* Editor) const;
  TrvaDocumentInfo* GetDoc(const TCustomViroZereEdit* Editor) const;
  // The editor's record, made through DocumentInfoClass when it has none.
  TrvaDocumentInfo* AddDoc(TCustomViroZereEdit* Editor);
  void RemoveDoc(const TCustomViroZereEdit* Editor);
  int Count() const { return static_cast<int>(FItems.size()); }

 private:
  std::vector<std::unique_ptr<TrvaDocumentInfo>> FItems;
};
