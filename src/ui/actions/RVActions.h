// The base of every command of the word processor: an action of the platform's action framework
// (a real toolkit action: caption with its accelerator, hints, shortcut, checked state, icon) that
// knows its control panel, fetches its caption and hint from the catalogue in the panel's
// language, and finds the editor it works on.
//
// Target resolution (GetControl): the action's own Control, else the panel's DefaultControl, else
// the focused control; that control's active editor (a page-layout editor answers its header,
// footer or note editor being edited, or its main editor for actions that RequiresMainDoc; a cell
// editor answers the editor holding its table). ExecuteTarget of a command works on that editor
// (TopLevelEditor reaches the cell editor being edited). A focused control that yields no editor
// (a plain edit box, a read-only viewer) is not handled: the action is disabled for it.
#pragma once

#include <cstdint>

#include <functional>

#include "platform/graphics/DeviceContext.h"
#include "platform/ui/ActnList.h"
#include "ui/actions/RVAControlPanel.h"
#include "ui/texts/RVAMessageIDs.h"

class TCustomRVControl;
class TCustomRVData;
class TCustomViroZereEdit;

class TrvCustomAction : public TAction {
  TAVRELO_PERSISTENT(TrvCustomAction, TAction)
 public:
  explicit TrvCustomAction(TComponent* AOwner);

  // The panel whose settings and language the action uses; null: the default panel. The action
  // keeps no free notification on it: a panel lives as long as the actions that name it.
  TRVAControlPanel* GetControlPanelProperty() const { return FControlPanel; }
  void SetControlPanel(TRVAControlPanel* v) { FControlPanel = v; }
  // The panel in force.
  TRVAControlPanel* GetControlPanel() const;
  bool GetDisabled() const { return FDisabled; }
  void SetDisabled(bool v) { FDisabled = v; }
  // The caption row of the action; the hint is the next row. 0: not localized.
  TRVAMessageID GetMessageID() const { return FMessageID; }

  // Caption and hint from the catalogue in the panel's language (nothing for message id 0).
  virtual void Localize();
  // Lengths the action stores (published properties), converted between twips and pixels; the
  // base stores none.
  virtual void ConvertToPixels() {}
  virtual void ConvertToTwips() {}

 protected:
  TRVAControlPanel* FControlPanel = nullptr;
  TRVAMessageID FMessageID = rvam_Empty;
  bool FDisabled = false;
};

class TrvAction : public TrvCustomAction {
  TAVRELO_PERSISTENT(TrvAction, TrvCustomAction)
 public:
  explicit TrvAction(TComponent* AOwner);
  ~TrvAction() override;

  // A fixed control the action works on whatever has the focus (null: the panel's default control
  // or the focus). A control that yields no editor raises EViroZereError "This control type is
  // not supported by ViroZereActions" and the previous one stays. Cleared when the control goes.
  TCustomRVControl* GetControlProperty() const { return FControl; }
  virtual void SetControl(TCustomRVControl* Value);

  // True: the action works on the main document even while a header, footer or note is edited.
  virtual bool RequiresMainDoc() const { return false; }
  // Per-item callback of IterateRVData; Data is the caller's.
  virtual void ApplyToItem(TCustomRVData* /*RVData*/, int /*ItemNo*/, TCustomViroZereEdit* /*Editor*/, void* /*Data*/) {
  }
  virtual bool ContinueIteration(void* /*Data*/) { return true; }
  // Whether the action is available while the panel's UserInterface is rvauiText.
  virtual bool AllowedInTextUI() const { return true; }
  // The editor the action works on for Target, or null.
  virtual TCustomViroZereEdit* GetControl(TObject* Target);

  bool HandlesTarget(TObject* Target) override;
  void UpdateTarget(TObject* Target) override;
  // The update reads the editor's state with a layout in parts left pending
  // (IRVLayoutInParts); running the command finishes the layout.
  bool UpdateFor(TObject* Target) override;
  // The enable rule: the panel's ActionsEnabled, not Disabled, and allowed in the panel's
  // interface kind.
  bool IsAvailable() const;

  // Visits the items FirstItemNo..LastItemNo of RVData with their sub-documents (before their
  // item), or, when RVData has a table selected as a block of cells, only the completely
  // selected cells. False only for a partly selected item without chosen cells.
  bool IterateRVData(TCustomRVData* RVData, TCustomViroZereEdit* Editor, int FirstItemNo, int LastItemNo, void* Data);

  // The owner for a dialog opened for Control: the top-level form holding it, else null (the
  // application).
  static TComponent* GetDialogOwner(TComponent* Control);
  // The window that file dialogs and message boxes opened for Control are modal to: the window
  // of the form holding it, else (a control outside a form, or no control) the active form's;
  // null when no form of the program is active.
  static HWND GetDialogParentHandle(TComponent* Control);

 protected:
  TCustomRVControl* FControl = nullptr;
};

// The editor a control works through, asked with MainDoc: an editor's root editor, or the
// answer of the page-layout editor it belongs to; null for controls without one.
TCustomViroZereEdit* RVAGetActiveEditor(TCustomRVControl* Control, bool MainDoc);
// A stamp of the editor state the commands read (their part of the stamp of the commands' inputs,
// ActnList.h): for the focused control's editor and the main control panel's default control, the
// editor and its innermost cell editor, their undo and redo, selection, caret, current styles,
// modified and read-only states, and the panel's switches. Registered by RegisterActions().
std::uint64_t RVAActionInputStamp();
