// Find, find next and replace. Find and replace show a modeless find or replace dialog (written
// here: the desktop has no such dialog); every press of its buttons runs one search or
// replacement in the editor that was the target when the dialog was opened. A search that runs
// off the end (or the beginning) wraps silently, asks, or stops, as the panel's SearchScope says.
// Replace all is one undo step, and its second pass (from the start, after the question) stops
// where the first pass began, so text the first pass inserted is never replaced again.
#pragma once

#include <functional>

#include "platform/base/FindOptions.h"
#include "platform/ui/DlgForms.h"
#include "ui/actions/RVActions.h"

class TrvActionFind;
class TrvActionReplace;
class TrvaFindReplaceForm;

// The find dialog: the text to find, whole word, match case, the direction and "Find Next".
// Modeless: Execute shows it and returns; OnFind runs at each "Find Next" (with frFindNext in the
// options), OnClose when the user closes it.
class TrvaFindDialog : public TComponent {
  TAVRELO_PERSISTENT(TrvaFindDialog, TComponent)
 public:
  explicit TrvaFindDialog(TComponent* AOwner);
  ~TrvaFindDialog() override;

  UnicodeString FindText;
  TFindOptions Options{frDown};
  // The language of the labels (null: the default one).
  const TRVALanguageHolder* Language = nullptr;
  std::function<void(TObject*Sender)> OnFind, OnClose;

  // Shows the dialog (made on first use) filled from FindText and Options; true.
  bool Execute();
  // Hides a shown dialog (OnClose is not raised).
  void CloseDialog();
  bool IsShown() const;
  TrvaFindReplaceForm* GetForm() const { return FForm; }
  // The buttons as a person presses them (tests, and the form's own buttons).
  void PressFindNext();
  void PressCancel();

  // The action the dialog works for; cleared when either goes.
  TrvActionFind* FAction = nullptr;

 protected:
  virtual bool IsReplace() const { return false; }
  // Reads the form into FindText and Options.
  void ReadForm();
  TrvaFindReplaceForm* FForm = nullptr;
  friend class TrvaFindReplaceForm;
};

// The replace dialog: also the replacement, "Replace" and "Replace All"; OnReplace runs for both
// (frReplace or frReplaceAll in the options).
class TrvaReplaceDialog : public TrvaFindDialog {
  TAVRELO_PERSISTENT(TrvaReplaceDialog, TrvaFindDialog)
 public:
  explicit TrvaReplaceDialog(TComponent* AOwner);
  ~TrvaReplaceDialog() override;
  UnicodeString ReplaceText;
  std::function<void(TObject* Sender)> OnReplace;
  void PressReplace();
  void PressReplaceAll();

  TrvActionReplace* FReplaceAction = nullptr;

 protected:
  bool IsReplace() const override { return true; }
};

class TrvActionFind : public TrvAction {
  TAVRELO_PERSISTENT(TrvActionFind, TrvAction)
 public:
  explicit TrvActionFind(TComponent* AOwner);
  ~TrvActionFind() override;
  void UpdateTarget(TObject* Target) override;
  void ExecuteTarget(TObject* Target) override;

  // The partner whose dialog closes when this one opens (weak).
  TrvActionReplace* GetActionReplace() const { return FActionReplace; }
  void SetActionReplace(TrvActionReplace* Value);
  TrvaFindDialog* GetFindDialog() const { return FFindDialog; }
  TCustomViroZereEdit* GetSearchedEditor() const { return FEdit; }

  // One search in the searched editor with the dialog's text and options, the wrap question and
  // the not-found report included; true when a match is selected.
  bool Search(TrvaFindDialog* Dialog);

  TrvaFindDialog* FFindDialog = nullptr;

 private:
  void SetEdit(TCustomViroZereEdit* Edit);
  TrvActionReplace* FindReplaceAction();
  TrvActionReplace* FActionReplace = nullptr;
  TCustomViroZereEdit* FEdit = nullptr;
  bool FFindDialogVisible = false;
  friend class TrvActionReplace;
  friend class TrvActionFindNext;
};

class TrvActionFindNext : public TrvAction {
  TAVRELO_PERSISTENT(TrvActionFindNext, TrvAction)
 public:
  explicit TrvActionFindNext(TComponent* AOwner);
  ~TrvActionFindNext() override;
  void ExecuteTarget(TObject* Target) override;
  TrvActionFind* GetActionFind() const { return FActionFind; }
  void SetActionFind(TrvActionFind* Value);

 private:
  TrvActionFind* FActionFind = nullptr;
};

class TrvActionReplace : public TrvAction {
  TAVRELO_PERSISTENT(TrvActionReplace, TrvAction)
 public:
  explicit TrvActionReplace(TComponent* AOwner);
  ~TrvActionReplace() override;
  void UpdateTarget(TObject* Target) override;
  void ExecuteTarget(TObject* Target) override;

  bool ShowReplaceAllSummary = true;
  TrvActionFind* GetActionFind() const { return FActionFind; }
  void SetActionFind(TrvActionFind* Value);
  TrvaReplaceDialog* GetReplaceDialog() const { return FReplaceDialog; }
  TCustomViroZereEdit* GetSearchedEditor() const { return FEdit; }

  std::function<void(TObject* Sender, TCustomViroZereEdit* Editor, const UnicodeString& NewText)> OnReplacing;
  std::function<void(TrvAction*Sender, TCustomViroZereEdit*Edit)> OnReplaceAllStart, OnReplaceAllEnd;

  // The replace and replace-all buttons; answers the number of replacements.
  int Replace(TrvaReplaceDialog* Dialog);

  TrvaReplaceDialog* FReplaceDialog = nullptr;

 private:
  void SetEdit(TCustomViroZereEdit* Edit);
  TrvActionFind* FindFindAction();
  // One replacement of the selection; the caret before it when searching up.
  void ReplaceSelection(const UnicodeString& NewText, bool Down);
  int ReplaceAll(TrvaReplaceDialog* Dialog);
  TrvActionFind* FActionFind = nullptr;
  TCustomViroZereEdit* FEdit = nullptr;
  bool FReplaceDialogVisible = false;
  friend class TrvActionFind;
};
