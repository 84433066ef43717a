// The table properties command: the object properties dialog on the table pages for the table at
// the caret; OK writes the pages back as one undo step and, with "Default" ticked, copies the
// table's settings into the insert-table commands as the defaults of new tables.
#pragma once

#include <vector>

#include "ui/actions/RVATableActions.h"

class TrvActionTableProperties : public TrvActionTableCell {
  TAVRELO_PERSISTENT(TrvActionTableProperties, TrvActionTableCell)
 public:
  explicit TrvActionTableProperties(TComponent* AOwner);
  ~TrvActionTableProperties() override;
  bool ExecuteOnTable(TCustomViroZereEdit* Editor, TRVTableItemInfo* Table, int ItemNo) override;
  bool CanExecuteOnTable(TCustomViroZereEdit*, TRVTableItemInfo*, int) override { return true; }

  // The insert-table command given, else every insert-table command of this command's owner.
  void CollectInsertTableActions(std::vector<TComponent*>& List) const;
  TComponent* GetActionInsertTable() const { return FActionInsertTable; }
  // Followed: the link is dropped when that command is destroyed.
  void SetActionInsertTable(TComponent* v);

  // The file filter of background pictures handed to the dialog.
  UnicodeString BackgroundGraphicFilter;

 private:
  TComponent* FActionInsertTable = nullptr;
};
