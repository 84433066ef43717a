// Actions: commands with a caption, hints, a shortcut, a checked state and an icon, each a real
// toolkit action underneath, so menus, tool bars and shortcuts show and invoke them as every other
// program's. An action belongs to an action list; the lists are updated when the application goes
// idle and each action is updated again just before it runs, so what it shows is never stale.
//
// Target dispatch: an action without its own OnExecute (OnUpdate) handler asks the focused control
// (the target) whether it handles it (HandlesTarget) and then runs ExecuteTarget (UpdateTarget)
// for it. The target is the control whose window holds the keyboard focus: an editor, the
// page-layout editor, a table cell's editor, or a real edit box or editable combo box
// (Widgets.h); null when nothing of this program has the focus.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/base/Classes.h"
#include "platform/base/Persistent.h"
#include "platform/ui/Controls.h"

// A shortcut: a virtual-key code in the low byte with the modifier bits; 0 is none.
using TShortCut = WORD;
constexpr TShortCut scShift = 0x2000, scCtrl = 0x4000, scAlt = 0x8000, scNone = 0;
TShortCut ShortCut(WORD Key, TShiftState Shift);

// The short hint is the part before the first "|" (the whole hint without one); the long hint
// the part after it (the whole hint without one).
UnicodeString GetShortHint(const UnicodeString& Hint);
UnicodeString GetLongHint(const UnicodeString& Hint);

class TCustomActionList;
struct TNativeAction;

class TBasicAction : public TComponent {
  TAVRELO_PERSISTENT(TBasicAction, TComponent)
 public:
  explicit TBasicAction(TComponent* AOwner);
  ~TBasicAction() override;

  // Whether the action works on Target (null when nothing has the focus); false here.
  virtual bool HandlesTarget(TObject* Target);
  virtual void UpdateTarget(TObject* Target);
  virtual void ExecuteTarget(TObject* Target);

  // Runs the action: its list's OnExecute, its own OnExecute, else ExecuteTarget for the focused
  // control when it handles it. True when something ran.
  virtual bool Execute();
  // The same for the update, with the target found once by the caller (UpdateActions).
  virtual bool UpdateFor(TObject* Target);
  bool Update();

  TNotifyEvent OnExecute, OnUpdate;
};

class TContainedAction : public TBasicAction {
  TAVRELO_PERSISTENT(TContainedAction, TBasicAction)
 public:
  explicit TContainedAction(TComponent* AOwner);
  ~TContainedAction() override;

  TCustomActionList* GetActionList() const { return FActionList; }
  // Moves the action into List (null: into none).
  void SetActionList(TCustomActionList* List);
  const UnicodeString& GetCategory() const { return FCategory; }
  void SetCategory(const UnicodeString& v) { FCategory = v; }
  bool Execute() override;
  bool UpdateFor(TObject* Target) override;
  // UpdateFor as the event loop runs it (idle updates, a trigger): an error the update rule
  // raises is reported through the handlers' reporter (DlgForms.h), once until the rule works
  // again, since the rule runs again at every idle moment, and goes no further: no error may
  // leave the toolkit's handlers, and the other rules still run.
  void UpdateForInLoop(TObject* Target);

 protected:
  TCustomActionList* FActionList = nullptr;

 private:
  friend class TCustomActionList;
  UnicodeString FCategory;
  bool FUpdateFailed = false;  // the last update in the loop raised an error
};

class TCustomAction : public TContainedAction {
  TAVRELO_PERSISTENT(TCustomAction, TContainedAction)
 public:
  explicit TCustomAction(TComponent* AOwner);
  ~TCustomAction() override;

  // The caption, with "&" before the accelerator letter ("&&" is one ampersand).
  const UnicodeString& GetCaption() const { return FCaption; }
  void SetCaption(const UnicodeString& v);
  // "short|long": the short part is the tooltip, the long part the status bar's text.
  const UnicodeString& GetHint() const { return FHint; }
  void SetHint(const UnicodeString& v);
  bool GetEnabled() const { return FEnabled; }
  void SetEnabled(bool v);
  bool GetChecked() const { return FChecked; }
  void SetChecked(bool v);
  bool GetVisible() const { return FVisible; }
  void SetVisible(bool v);
  TShortCut GetShortCut() const { return FShortCut; }
  void SetShortCut(TShortCut v);
  // Whether the action shows a checked state (a toggle); set by a checked state too.
  bool GetCheckable() const { return FCheckable; }
  void SetCheckable(bool v);
  // Invoking the action flips Checked before it runs.
  bool GetAutoCheck() const { return FAutoCheck; }
  void SetAutoCheck(bool v) { FAutoCheck = v; }
  int GetImageIndex() const { return FImageIndex; }
  void SetImageIndex(int v) { FImageIndex = v; }
  // The icon: a picture file the toolkit reads (PNG, SVG...), empty for none; false when it
  // cannot be read (the icon is then none).
  bool SetIconFile(const UnicodeString& FileName);
  // The icon from pixels (an image list's picture); Disabled, when given, is shown while the
  // action is disabled. An empty picture is no icon.
  void SetIconImage(const struct TPixelImage& Normal, const struct TPixelImage* Disabled = nullptr);
  // The icon of a command: the theme's picture or the program's drawing in the palette's colours
  // (CommandIcon.h); an empty one is no icon.
  void SetCommandIcon(const struct TCommandIcon& Icon);
  bool HasIcon() const;
  // The icon as it is drawn now, Size pixels square; empty without an icon.
  struct TPixelImage IconPixels(int Size, bool Disabled = false) const;
  int GetHelpContext() const { return FHelpContext; }
  void SetHelpContext(int v) { FHelpContext = v; }
  // An action that no target handles and that has no OnExecute is disabled by the update.
  bool GetDisableIfNoHandler() const { return FDisableIfNoHandler; }
  void SetDisableIfNoHandler(bool v) { FDisableIfNoHandler = v; }

  bool UpdateFor(TObject* Target) override;

  // What the toolkit action shows (for tests and benchmarks): text, tooltip, status tip,
  // shortcut in the toolkit's portable text ("Ctrl+B"), enabled, checkable, checked.
  UnicodeString NativeText() const;
  UnicodeString NativeToolTip() const;
  UnicodeString NativeStatusTip() const;
  UnicodeString NativeShortCut() const;
  bool NativeEnabled() const;
  bool NativeCheckable() const;
  bool NativeChecked() const;
  // Invokes the toolkit action as a menu entry or a tool button does.
  void Trigger();
  // While the action runs from a trigger: the screen rectangle of the button that triggered it
  // (a tool button under the pointer showing the action); empty for a menu entry, a shortcut or
  // a call from code. A popup the command opens drops down below it.
  TRect GetTriggerRect() const { return FTriggerRect; }
  // Sets it for the next trigger from code (tests: a click on a button at R).
  void SetTriggerRect(const TRect& R) {
    FTriggerRect = R;
    FTriggerRectFixed = true;
  }
  // Writes the toolkit action's texts directly, bypassing the action (the peer of the
  // benchmarks that measure what the action adds).
  void SetNativeTexts(const UnicodeString& Text, const UnicodeString& ToolTip, const UnicodeString& StatusTip);

 private:
  friend struct TNativeAction;
  friend class TCustomActionList;
  // The toolkit action was triggered: updated, run when enabled, updated again.
  void Triggered();
  std::unique_ptr<TNativeAction> FNative;
  UnicodeString FCaption, FHint;
  bool FEnabled = true, FChecked = false, FVisible = true, FCheckable = false, FAutoCheck = false;
  bool FDisableIfNoHandler = true;
  TShortCut FShortCut = 0;
  int FImageIndex = -1;
  int FHelpContext = 0;
  TRect FTriggerRect{};
  bool FTriggerRectFixed = false;
};

class TAction : public TCustomAction {
  TAVRELO_PERSISTENT(TAction, TCustomAction)
 public:
  explicit TAction(TComponent* AOwner);
};

enum TActionListState { asNormal, asSuspended, asSuspendedEnabled };

class TCustomActionList : public TComponent {
  TAVRELO_PERSISTENT(TCustomActionList, TComponent)
 public:
  explicit TCustomActionList(TComponent* AOwner);
  ~TCustomActionList() override;

  int ActionCount() const { return static_cast<int>(FActions.size()); }
  TContainedAction* GetAction(int Index) const { return FActions.at(static_cast<std::size_t>(Index)); }
  TActionListState GetState() const { return FState; }
  // asSuspended: no updates and no execution; asSuspendedEnabled: the same, every action enabled.
  void SetState(TActionListState v);

  // Shortcuts of the list's actions work while the keyboard is in Window's top-level window
  // (null: nowhere). The actions' toolkit objects join that window.
  void SetShortCutWindow(TWinControl* Window);
  TWinControl* GetShortCutWindow() const { return FShortCutWindow; }

  // Updates every action for the focused control (found once), each through UpdateForInLoop.
  void UpdateActions();

  // Raised before an action of the list runs or updates; setting Handled stops the action's
  // own handling.
  std::function<void(TBasicAction*Action, bool&Handled)> OnExecute, OnUpdate;

 private:
  friend class TContainedAction;
  void AddAction(TContainedAction* Action);
  void RemoveAction(TContainedAction* Action);
  std::vector<TContainedAction*> FActions;  // not owned
  TActionListState FState = asNormal;
  TWinControl* FShortCutWindow = nullptr;
};

class TActionList : public TCustomActionList {
  TAVRELO_PERSISTENT(TActionList, TCustomActionList)
 public:
  explicit TActionList(TComponent* AOwner);
};

// The control with the keyboard focus: a windowed control of this program (the page-layout
// editor or a cell editor are such controls), a real edit box or combo box (Widgets.h), or
// null when none has it. Actions are dispatched to it.
TObject* FindActionTarget();
// Replaces the search for the target (tests without a window system's focus); empty: the focus.
extern std::function<TObject*()> ActionTargetHook;

// Updates every action list of the process, as going idle does. Idle updates start with the
// first action list made while a window-system session runs; the event loop runs one when it
// goes idle after an event that may change what the commands show (a key, a click, the focus, a
// window activated, the clipboard's content, a posted call, a timer of the program's work), not
// after painting, the pointer's moves without a button or a quiet timer's tick (a caret's blink):
// an idle program does nothing.
void UpdateAllActionLists();
// Makes the next idle moment update the commands, for a change no event tells of.
void ActionUpdatesDue();
// The number of idle update passes run so far (tests).
int IdleActionUpdateCount();
// A key's release and a posted call (a worker's call handed to the main thread, a deferred call)
// seldom change what the commands show: the idle moment after them updates the commands only when
// the stamp of their inputs differs from the one taken after the last pass. The stamp joins the
// focused control, the active and modal windows and every part added here (a library's summary of
// the state its rules read: the editor's undo and redo, selection, caret, styles, modified state).
// Key (any address) names the part for RemoveActionInputStamp.
void AddActionInputStamp(const void* Key, std::function<std::uint64_t()> Stamp);
// Joins Value into a stamp; the parts added above make theirs with it.
std::uint64_t MixActionInputStamp(std::uint64_t Stamp, std::uint64_t Value);
void RemoveActionInputStamp(const void* Key);
// The stamp as an idle moment takes it (tests).
std::uint64_t ActionInputStamp();
// The number of idle moments after a key's release or a posted call alone whose stamp was
// unchanged, so that no update ran (tests).
int SkippedActionUpdateCount();
// While action lists are updated (UpdateAllActionLists, or one list's UpdateActions), a number
// of that pass, new for each; 0 outside one. The updates only read the state of the program, so
// what an update works out from the focused control alone (the editor it stands for) holds for
// the rest of the pass and may be kept under this number.
unsigned ActionUpdatePass();
// Runs the event loop for about Milliseconds, waiting for events as the program's own loop does
// (so it goes idle); ProcessMessages only takes what is pending and never waits.
void RunEventLoopFor(int Milliseconds);
