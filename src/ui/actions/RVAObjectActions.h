// Commands on one object or one paragraph: inserting and removing a page break (in the text or
// before a table row), how a paragraph flows around floating pictures and boxes, the object
// properties dialog for the object at the caret, the position of an inline object on its line,
// and the document's background and padding.
#pragma once

#include <functional>
#include <vector>

#include "ui/actions/RVActions.h"

class TCustomRVItemInfo;

class TrvActionInsertPageBreak : public TrvAction {
  TAVRELO_PERSISTENT(TrvActionInsertPageBreak, TrvAction)
 public:
  explicit TrvActionInsertPageBreak(TComponent* AOwner);
  void UpdateTarget(TObject* Target) override;
  void ExecuteTarget(TObject* Target) override;
};

class TrvActionRemovePageBreak : public TrvAction {
  TAVRELO_PERSISTENT(TrvActionRemovePageBreak, TrvAction)
 public:
  explicit TrvActionRemovePageBreak(TComponent* AOwner);
  bool RequiresMainDoc() const override { return true; }
  void UpdateTarget(TObject* Target) override;
  void ExecuteTarget(TObject* Target) override;
};

// The text-flow family: checked when the paragraph at the caret clears the sides the action
// clears.
class TrvActionClearTextFlow : public TrvAction {
  TAVRELO_PERSISTENT(TrvActionClearTextFlow, TrvAction)
 public:
  explicit TrvActionClearTextFlow(TComponent* AOwner);
  virtual bool ClearsLeft() const { return false; }
  virtual bool ClearsRight() const { return false; }
  void UpdateTarget(TObject* Target) override;
  void ExecuteTarget(TObject* Target) override;
};

class TrvActionClearLeft : public TrvActionClearTextFlow {
  TAVRELO_PERSISTENT(TrvActionClearLeft, TrvActionClearTextFlow)
 public:
  explicit TrvActionClearLeft(TComponent* AOwner);
  bool ClearsLeft() const override { return true; }
};

class TrvActionClearRight : public TrvActionClearTextFlow {
  TAVRELO_PERSISTENT(TrvActionClearRight, TrvActionClearTextFlow)
 public:
  explicit TrvActionClearRight(TComponent* AOwner);
  bool ClearsRight() const override { return true; }
};

class TrvActionClearBoth : public TrvActionClearTextFlow {
  TAVRELO_PERSISTENT(TrvActionClearBoth, TrvActionClearTextFlow)
 public:
  explicit TrvActionClearBoth(TComponent* AOwner);
  bool ClearsLeft() const override { return true; }
  bool ClearsRight() const override { return true; }
};

class TrvActionClearNone : public TrvActionClearTextFlow {
  TAVRELO_PERSISTENT(TrvActionClearNone, TrvActionClearTextFlow)
 public:
  explicit TrvActionClearNone(TComponent* AOwner);
};

class TrvActionItemProperties : public TrvAction {
  TAVRELO_PERSISTENT(TrvActionItemProperties, TrvAction)
 public:
  explicit TrvActionItemProperties(TComponent* AOwner);
  ~TrvActionItemProperties() override;
  // Whether the object at the caret of Edit has properties to edit.
  bool CanApply(TCustomViroZereEdit* Edit);
  void UpdateTarget(TObject* Target) override;
  void ExecuteTarget(TObject* Target) override;

  // The action given, else the first component of this action's owner that takes the line
  // defaults (the horizontal-line insert action); null when none.
  TComponent* FindInsertHLineAction() const;
  // The insert-table actions that receive the table defaults: the one given, else every
  // insert-table action of this action's owner, in component order.
  void CollectInsertTableActions(std::vector<TComponent*>& List) const;
  TComponent* GetActionInsertHLine() const { return FActionInsertHLine; }
  void SetActionInsertHLine(TComponent* v);
  TComponent* GetActionInsertTable() const { return FActionInsertTable; }
  void SetActionInsertTable(TComponent* v);

  UnicodeString GraphicFilter, BackgroundGraphicFilter;
  bool UpdateAllInsertTableActions = true;
  std::function<void(TObject* Sender, TCustomViroZereEdit* Editor, bool& DoDefault)> OnCustomItemPropertiesDialog;
  std::function<void(TObject* Sender, TCustomViroZereEdit* Editor, TCustomRVItemInfo* Item, bool& CanApply)> OnCanApply;

 private:
  TComponent* FActionInsertHLine = nullptr;
  TComponent* FActionInsertTable = nullptr;
};

class TrvActionVAlign : public TrvAction {
  TAVRELO_PERSISTENT(TrvActionVAlign, TrvAction)
 public:
  explicit TrvActionVAlign(TComponent* AOwner);
  void UpdateTarget(TObject* Target) override;
  void ExecuteTarget(TObject* Target) override;
  // The object the action works on in Editor (the top-level editor): the single selected item,
  // else the caret's item; -1 when none or when a selection is not exactly one item.
  static int GetObjectNo(TCustomViroZereEdit* Editor);
};

class TrvActionBackground : public TrvAction {
  TAVRELO_PERSISTENT(TrvActionBackground, TrvAction)
 public:
  explicit TrvActionBackground(TComponent* AOwner);
  bool RequiresMainDoc() const override { return true; }
  void UpdateTarget(TObject* Target) override;
  void ExecuteTarget(TObject* Target) override;
  bool CanChangeMargins = true;
  // The file of the last background picture chosen.
  UnicodeString FImageFileName;
  std::function<void(TObject* Sender, TCustomViroZereEdit* Edit)> OnChange;
};
