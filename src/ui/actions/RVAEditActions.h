// The clipboard, undo and selection commands: undo, redo, cut, copy, paste, paste as text, paste
// special, select all and change case. Undo, cut, copy, paste and paste as text also serve a plain
// edit box or an editable combo box with the keyboard focus (through EditControlCommandProc), so
// the same menu items and shortcuts work in the text fields of the main window and the dialogs;
// the others work on the target editor only.
#pragma once

#include <functional>

#include "ui/actions/RVActions.h"

class TfrmRVPasteSpecial;

// The base of the commands that also serve a focused plain edit box.
class TrvCustomEditAction : public TrvAction {
  TAVRELO_PERSISTENT(TrvCustomEditAction, TrvAction)
 public:
  explicit TrvCustomEditAction(TComponent* AOwner) : TrvAction(AOwner) {}
  // A focused plain edit box (or editable combo box), or an editor target.
  bool HandlesTarget(TObject* Target) override;
  // Cut and copy: text selected in the box, else a selection in the editor.
  void UpdateTarget(TObject* Target) override;

 protected:
  // Whether Target is a plain edit box the hook serves (the focused control is asked first, so a
  // focused box wins over the panel's default editor).
  static bool IsPlainEdit(TObject* Target);
};

class TrvActionUndo : public TrvCustomEditAction {
  TAVRELO_PERSISTENT(TrvActionUndo, TrvCustomEditAction)
 public:
  explicit TrvActionUndo(TComponent* AOwner);
  void UpdateTarget(TObject* Target) override;
  void ExecuteTarget(TObject* Target) override;
};

// No plain-edit branch.
class TrvActionRedo : public TrvAction {
  TAVRELO_PERSISTENT(TrvActionRedo, TrvAction)
 public:
  explicit TrvActionRedo(TComponent* AOwner);
  void UpdateTarget(TObject* Target) override;
  void ExecuteTarget(TObject* Target) override;
};

class TrvActionCut : public TrvCustomEditAction {
  TAVRELO_PERSISTENT(TrvActionCut, TrvCustomEditAction)
 public:
  explicit TrvActionCut(TComponent* AOwner);
  void ExecuteTarget(TObject* Target) override;
};

class TrvActionCopy : public TrvCustomEditAction {
  TAVRELO_PERSISTENT(TrvActionCopy, TrvCustomEditAction)
 public:
  explicit TrvActionCopy(TComponent* AOwner);
  void ExecuteTarget(TObject* Target) override;
};

class TrvActionPaste : public TrvCustomEditAction {
  TAVRELO_PERSISTENT(TrvActionPaste, TrvCustomEditAction)
 public:
  explicit TrvActionPaste(TComponent* AOwner);
  void UpdateTarget(TObject* Target) override;
  void ExecuteTarget(TObject* Target) override;
};

class TrvActionPasteAsText : public TrvCustomEditAction {
  TAVRELO_PERSISTENT(TrvActionPasteAsText, TrvCustomEditAction)
 public:
  explicit TrvActionPasteAsText(TComponent* AOwner);
  void UpdateTarget(TObject* Target) override;
  void ExecuteTarget(TObject* Target) override;
};

// Pastes in a format the user picks among those the clipboard offers and the editor accepts.
class TrvActionPasteSpecial : public TrvActionPaste {
  TAVRELO_PERSISTENT(TrvActionPasteSpecial, TrvActionPaste)
 public:
  explicit TrvActionPasteSpecial(TComponent* AOwner);
  // Editors only, never a plain edit box.
  bool HandlesTarget(TObject* Target) override;
  void UpdateTarget(TObject* Target) override;
  void ExecuteTarget(TObject* Target) override;

  bool StoreFileNameInItemName = false;
  // Fires with the dialog filled, before it is shown (GetListForm reaches it).
  std::function<void(TObject* Sender)> OnShowing;
  std::function<void(TObject* Sender, bool& CanPaste)> OnCanPaste;
  // An entry whose value is the negated id of a clipboard format pastes through this.
  std::function<void(TObject* Sender, TCustomViroZereEdit* Editor, WORD Format)> OnCustomPaste;
  // The open dialog (null while none is open).
  TfrmRVPasteSpecial* GetListForm() const { return FListForm; }

 private:
  TfrmRVPasteSpecial* FListForm = nullptr;
};

class TrvActionSelectAll : public TrvAction {
  TAVRELO_PERSISTENT(TrvActionSelectAll, TrvAction)
 public:
  explicit TrvActionSelectAll(TComponent* AOwner);
  void ExecuteTarget(TObject* Target) override;
};

// Cycles the case of the selection: lower -> upper -> title -> lower.
class TrvActionCharCase : public TrvAction {
  TAVRELO_PERSISTENT(TrvActionCharCase, TrvAction)
 public:
  explicit TrvActionCharCase(TComponent* AOwner);
  void UpdateTarget(TObject* Target) override;
  void ExecuteTarget(TObject* Target) override;
};

// Whether a plain paste takes the clipboard's HTML: "HTML Format" is there, the native format is
// not, and "Rich Text Format" is absent or empty.
bool ClipboardPrefersHTML();
// Runs Paste inside a picture-import scope of the panel: the editor's picture handler goes to the
// panel, which downloads pictures with web addresses; the editor's handler is back on every path.
void RunWithPictureImport(TrvAction* Sender, TCustomViroZereEdit* Editor, const std::function<void()>& Paste);
