#include "ui/actions/RVActions.h"

#include "engine/document/RVScaleViroZere.h"
#include "engine/editor/RVEdit.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/editor/RVUndo.h"
#include "engine/foundation/RVError.h"
#include "engine/layout/RVFormattedData.h"
#include "engine/viewer/RVLayoutInParts.h"
#include "platform/base/FreeNotify.h"
#include "platform/ui/Forms.h"

namespace {

// Set while an action's state is updated (TrvAction::UpdateFor): the editors are then asked
// without finishing a pending layout, since the update reads only what the laid-out part holds.
thread_local int GReadingStateOnly = 0;

// The editor found for a control in the current update pass of the commands, one for each answer
// to RequiresMainDoc: every command of the pass asks for the same focused control (or the same
// default control), and finding its editor takes several casts across the control classes.
struct TEditorOfPass {
  unsigned Pass = 0;
  TObject* Control = nullptr;
  TCustomViroZereEdit* Editor = nullptr;
};
thread_local TEditorOfPass GEditorOfPass[2];

TCustomRVControl* AskActiveEditor(TCustomRVControl* Control, bool MainDoc) {
  if (GReadingStateOnly > 0)
    if (auto* InParts = dynamic_cast<IRVLayoutInParts*>(Control)) return InParts->SRVGetActiveEditorAsLaidOut(MainDoc);
  return Control->SRVGetActiveEditor(MainDoc);
}

}  // namespace

TCustomViroZereEdit* RVAGetActiveEditor(TCustomRVControl* Control, bool MainDoc) {
  if (!Control) return nullptr;
  TCustomRVControl* Active = AskActiveEditor(Control, MainDoc);
  // An inner editor of a page-layout editor (the main window names the active one as the
  // panel's default control) answers as its page-layout editor does.
  if (auto* Edit = dynamic_cast<TCustomViroZereEdit*>(Control))
    if (TCustomRVData* Data = Edit->GetRVData())
      if (std::shared_ptr<IRVScaleViroZereInterface> Scale = Data->GetScaleViroZereInterface())
        if (auto* Owner = dynamic_cast<TCustomRVControl*>(Scale->GetSViroZereEdit()))
          if (Owner != Control) Active = AskActiveEditor(Owner, MainDoc);
  return dynamic_cast<TCustomViroZereEdit*>(Active);
}

namespace {

std::uint64_t MixEditor(std::uint64_t S, TCustomViroZereEdit* E) {
  S = MixActionInputStamp(S, reinterpret_cast<std::uintptr_t>(E));
  if (!E) return S;
  TCustomViroZereEdit* Top = E->GetTopLevelEditor();
  for (TCustomViroZereEdit* Ed : {E, Top}) {
    TRVEditRVData* D = Ed->GetEditRVData();
    S = MixActionInputStamp(S, reinterpret_cast<std::uintptr_t>(Ed));
    if (!D) continue;
    int StartNo = 0, StartOffs = 0, EndNo = 0, EndOffs = 0;
    D->GetSelectionBounds(StartNo, StartOffs, EndNo, EndOffs, false);
    for (const int v : {D->ItemCount(), StartNo, StartOffs, EndNo, EndOffs, D->CaretDrawItemNo, D->CaretOffs,
                        D->FCurTextStyleNo, D->FCurParaStyleNo, static_cast<int>(Ed->UndoAction()),
                        static_cast<int>(Ed->RedoAction()), D->UndoList ? D->UndoList->Count() : -1,
                        D->RedoList ? D->RedoList->Count() : -1, Ed->GetModified() ? 1 : 0, Ed->GetReadOnly() ? 1 : 0})
      S = MixActionInputStamp(S, static_cast<std::uint64_t>(static_cast<std::int64_t>(v)));
    if (Top == E) break;
  }
  return S;
}

std::uint64_t MixControl(std::uint64_t S, TObject* Object) {
  auto* Control = dynamic_cast<TCustomRVControl*>(Object);
  S = MixActionInputStamp(S, reinterpret_cast<std::uintptr_t>(Control));
  if (!Control) return S;
  // Inside an update pass its commands found the editors already.
  const auto editor = [&](bool MainDoc) {
    const unsigned Pass = ActionUpdatePass();
    const TEditorOfPass& Kept = GEditorOfPass[MainDoc ? 1 : 0];
    if (Pass && Kept.Pass == Pass && Kept.Control == Object) return Kept.Editor;
    return RVAGetActiveEditor(Control, MainDoc);
  };
  S = MixEditor(S, editor(false));
  return MixEditor(S, editor(true));
}

}  // namespace

std::uint64_t RVAActionInputStamp() {
  // Read as the commands' updates read: nothing laid out on the way.
  struct ReadingState {
    ReadingState() { ++GReadingStateOnly; }
    ~ReadingState() { --GReadingStateOnly; }
  } Scope;
  std::uint64_t S = MixControl(0, FindActionTarget());
  if (TRVAControlPanel* Panel = MainRVAControlPanel()) {
    S = MixActionInputStamp(S, Panel->ActionsEnabled ? 1 : 0);
    S = MixActionInputStamp(S, static_cast<std::uint64_t>(Panel->UserInterface));
    S = MixControl(S, Panel->GetDefaultControl());
  }
  return S;
}

// ---- TrvCustomAction ------------------------------------------------------------------------------

const TClassInfo& TrvCustomAction::StaticClassInfo() {
  static const TClassInfo info =
      TClassInfoBuilder<TrvCustomAction>(u"TrvCustomAction", &TAction::StaticClassInfo())
          .Boolean(u"Disabled", &TrvCustomAction::GetDisabled, &TrvCustomAction::SetDisabled, false)
          .Build();
  return info;
}

TrvCustomAction::TrvCustomAction(TComponent* AOwner) : TAction(AOwner) {}

TRVAControlPanel* TrvCustomAction::GetControlPanel() const { return GetRVAControlPanel(FControlPanel); }

void TrvCustomAction::Localize() {
  if (FMessageID == rvam_Empty) return;
  const TRVAControlPanel* Panel = GetControlPanel();
  SetCaption(GetRVAMessage(FMessageID, Panel));
  SetHint(GetRVAMessage(static_cast<TRVAMessageID>(FMessageID + 1), Panel));
}

// ---- TrvAction ------------------------------------------------------------------------------------

TAVRELO_CLASS_INFO(TrvAction, TrvCustomAction)

TrvAction::TrvAction(TComponent* AOwner) : TrvCustomAction(AOwner) {}

TrvAction::~TrvAction() { SetControl(nullptr); }

void TrvAction::SetControl(TCustomRVControl* Value) {
  if (Value && !RVAGetActiveEditor(Value, RequiresMainDoc()))
    throw EViroZereError(u"This control type is not supported by ViroZereActions");
  if (Value == FControl) return;
  if (FControl) RemoveFreeNotifyHandler(FControl, this);
  FControl = nullptr;
  if (!Value) return;
  // Told of the control's end before the command holds it (the memory may run out on the way).
  AddFreeNotifyHandler(Value, this, [this](TComponent* Gone) {
    if (static_cast<TComponent*>(FControl) == Gone) FControl = nullptr;
  });
  FControl = Value;
}

namespace {

// The object the action works for: its own control, the panel's default control, or Target.
TObject* ChooseTarget(TCustomRVControl* Own, TRVAControlPanel* Panel, TObject* Target) {
  if (Own) return Own;
  if (Panel && Panel->GetDefaultControl()) return Panel->GetDefaultControl();
  return Target;
}

}  // namespace

TCustomViroZereEdit* TrvAction::GetControl(TObject* Target) {
  TObject* Chosen = ChooseTarget(FControl, GetControlPanel(), Target);
  const bool MainDoc = RequiresMainDoc();
  const unsigned Pass = GReadingStateOnly > 0 ? ActionUpdatePass() : 0;
  TEditorOfPass& Kept = GEditorOfPass[MainDoc ? 1 : 0];
  if (Pass && Kept.Pass == Pass && Kept.Control == Chosen) return Kept.Editor;
  auto* Control = dynamic_cast<TCustomRVControl*>(Chosen);
  TCustomViroZereEdit* Editor = Control ? RVAGetActiveEditor(Control, MainDoc) : nullptr;
  if (Pass) Kept = {Pass, Chosen, Editor};
  return Editor;
}

bool TrvAction::HandlesTarget(TObject* Target) {
  // The object chosen is chosen again by GetControl, and one that is no editor's control
  // yields none.
  TObject* Chosen = ChooseTarget(FControl, GetControlPanel(), Target);
  return Chosen && GetControl(Chosen);
}

bool TrvAction::IsAvailable() const {
  const TRVAControlPanel* Panel = GetControlPanel();
  if (!Panel) return !FDisabled;
  return Panel->ActionsEnabled && !FDisabled && (AllowedInTextUI() || Panel->UserInterface != rvauiText);
}

void TrvAction::UpdateTarget(TObject* /*Target*/) { SetEnabled(IsAvailable()); }

bool TrvAction::UpdateFor(TObject* Target) {
  struct ReadingState {
    ReadingState() { ++GReadingStateOnly; }
    ~ReadingState() { --GReadingStateOnly; }
  } Scope;
  return TrvCustomAction::UpdateFor(Target);
}

bool TrvAction::IterateRVData(TCustomRVData* RVData, TCustomViroZereEdit* Editor, int FirstItemNo, int LastItemNo,
                              void* Data) {
  if (!RVData) return true;
  auto* Formatted = dynamic_cast<TCustomRVFormattedData*>(RVData);
  if (Formatted && Formatted->FPartialSelectedItem) {
    std::unique_ptr<TRVStoreSubRVData> State;
    bool Any = false;
    // Every cell, keeping the completely selected ones (the chosen-cell start gives no position
    // to step on from).
    TCustomRVData* Sub = Formatted->FPartialSelectedItem->GetSubRVData(State, rvdFirst);
    while (Sub) {
      Any = true;
      if (Sub->State.Contains(rvstCompletelySelected)) {
        TCustomRVData* Doc = Sub->GetRVData();
        IterateRVData(Doc, Editor, 0, Doc->ItemCount() - 1, Data);
        if (!ContinueIteration(Data)) break;
      }
      Sub = Formatted->FPartialSelectedItem->GetSubRVData(State, rvdNext, Sub);
    }
    return Any;
  }
  if (LastItemNo < FirstItemNo) return true;
  for (int i = FirstItemNo; i <= LastItemNo; ++i) {
    if (!ContinueIteration(Data)) break;
    TCustomRVItemInfo* Item = RVData->GetItem(i);
    std::unique_ptr<TRVStoreSubRVData> State;
    TCustomRVData* Sub = Item->GetSubRVData(State, rvdFirst);
    while (Sub) {
      TCustomRVData* Doc = Sub->GetRVData();
      IterateRVData(Doc, Editor, 0, Doc->ItemCount() - 1, Data);
      if (!ContinueIteration(Data)) break;
      Sub = Item->GetSubRVData(State, rvdNext, Sub);
    }
    ApplyToItem(RVData, i, Editor, Data);
  }
  return true;
}

TComponent* TrvAction::GetDialogOwner(TComponent* Control) {
  auto* c = dynamic_cast<TControl*>(Control);
  if (!c) return nullptr;
  while (c->GetParent()) c = c->GetParent();
  return dynamic_cast<TCustomForm*>(c);
}

HWND TrvAction::GetDialogParentHandle(TComponent* Control) {
  // A windowed control outside a form has no parent window of its own here.
  if (TCustomForm* Form = GetParentForm(dynamic_cast<TControl*>(Control)))
    if (HWND h = Form->GetHandle()) return h;
  return GetActiveFormHandle();
}
