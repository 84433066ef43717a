/*
 * Carries out two commands that clear formatting and a toggle that shows a window describing the
 * styles at the caret. The toggle binds itself to a control on its first run, builds its window
 * once and afterwards only shows or hides it. The inspector listens to the bound control for a
 * change of active editor or templates, and to the active editor for changes of the caret's
 * styles. Those reports lead to UpdateInfo, which refills the window and keeps copies of the
 * styles shown, so that a later report with nothing new can be dropped.
 */
#include "ui/actions/RVAStyleActions.h"

#include <algorithm>

#include "engine/editor/RVEdit.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVStyle.h"
#include "engine/viewer/RVViroZere.h"
#include "platform/base/FreeNotify.h"
#include "platform/ui/Controls.h"
#include "ui/actions/RVAControlPanel.h"
#include "ui/actions/RVStyleDescriptions.h"
#include "ui/actions/dialogs/RVStyleInfoForm.h"
#include "ui/texts/RVALocalize.h"

// ---- clearing formatting -------------------------------------------------------------------------

TAVRELO_CLASS_INFO(TrvActionClearFormat, TrvAction)

TrvActionClearFormat::TrvActionClearFormat(TComponent* AOwner) : TrvAction(AOwner) {
  FMessageID = rvam_act_ClearFormat;
}

// Clearing is done by applying template -1 in place of a template's id; without an editor behind
// Target nothing happens.
void TrvActionClearFormat::ExecuteTarget(TObject* Target) {
  if (TCustomViroZereEdit* Edit = GetControl(Target)) Edit->ApplyStyleTemplate(-1, /*Recursive=*/true);
}

TAVRELO_CLASS_INFO(TrvActionClearTextFormat, TrvAction)

TrvActionClearTextFormat::TrvActionClearTextFormat(TComponent* AOwner) : TrvAction(AOwner) {
  FMessageID = rvam_act_ClearTextFormat;
}

void TrvActionClearTextFormat::ExecuteTarget(TObject* Target) {
  if (TCustomViroZereEdit* Edit = GetControl(Target))
    Edit->ApplyTextStyleTemplate(-1, /*ResetAdditionalFormatting=*/true, /*Recursive=*/true);
}

// ---- information windows -------------------------------------------------------------------------

TAVRELO_CLASS_INFO(TrvActionCustomInfoWindow, TrvAction)

TrvActionCustomInfoWindow::TrvActionCustomInfoWindow(TComponent* AOwner) : TrvAction(AOwner) { SetCheckable(true); }

void TrvActionCustomInfoWindow::UpdateTarget(TObject* Target) {
  TrvAction::UpdateTarget(Target);
  // The state left by the base is replaced here: the command needs an editor but no bound control
  // yet, and the check mark follows the window itself, so it goes off however the window came to
  // be hidden.
  if (IsAvailable() && GetControl(Target)) {
    SetEnabled(true);
    SetChecked(FInfoFrm && FInfoFrm->IsShowing());
  } else {
    SetChecked(false);
    SetEnabled(false);
  }
}

void TrvActionCustomInfoWindow::ExecuteTarget(TObject* Target) {
  if (!FControl) {
    // Bound to the control it first ran for (a page-layout editor rather than its inner editor,
    // so that the window follows the editor being edited).
    auto* Control = dynamic_cast<TCustomRVControl*>(Target);
    // The target itself is bound when an active editor can be reached through it, otherwise the
    // editor GetControl gives. With neither, FControl stays null and the next run tries again.
    if (!Control || !RVAGetActiveEditor(Control, RequiresMainDoc())) Control = GetControl(Target);
    if (Control) SetControl(Control);
  }
  if (FInfoFrm && FInfoFrm->IsShowing()) {
    FInfoFrm->Hide();
    return;
  }
  if (!FInfoFrm) {
    FInfoFrm = new TfrmRVInfo(this);
    FInfoFrm->SetCaption(GetFormCaption());
    // It opens over the top right corner of the editor it tells about, inside the editor's area.
    if (auto* Editor = dynamic_cast<TWinControl*>(FControl ? FControl : GetControl(Target));
        Editor && Editor->HandleAllocated() && IsWindowVisible(Editor->GetHandle())) {
      // For an editor 800 wide and a window 300 wide the corner is 800 - 300 - 24 = 476 across and
      // 24 down, turned into screen coordinates before the window is placed. In an editor too
      // narrow for that, max() holds the window at the editor's left edge.
      constexpr int Margin = 24;
      TPoint Corner(std::max(0, Editor->GetClientWidth() - FInfoFrm->GetWidth() - Margin), Margin);
      ClientToScreen(Editor->GetHandle(), &Corner);
      FInfoFrm->SetBounds(Corner.X, Corner.Y, FInfoFrm->GetWidth(), FInfoFrm->GetHeight());
    }
    // Called once, when the window is made, and after the default placing, so that a handler can
    // still move it.
    if (OnShowing) OnShowing(this, FInfoFrm);
  }
  // The window is still hidden here; with OnlyIfVisible set the fill would be skipped and the
  // window would open empty or with old text.
  UpdateInfo(/*OnlyIfVisible=*/false);
  FInfoFrm->Show();
}

void TrvActionCustomInfoWindow::Localize() {
  TrvAction::Localize();
  if (FInfoFrm) FInfoFrm->SetCaption(GetFormCaption());
}

// ---- the style inspector ------------------------------------------------------------------------

const TClassInfo& TrvActionStyleInspector::StaticClassInfo() {
  static const TClassInfo info = TClassInfoBuilder<TrvActionStyleInspector>(
                                     u"TrvActionStyleInspector", &TrvActionCustomInfoWindow::StaticClassInfo())
                                     .Build();
  return info;
}

TrvActionStyleInspector::TrvActionStyleInspector(TComponent* AOwner) : TrvActionCustomInfoWindow(AOwner) {
  FMessageID = rvam_act_StyleInspector;
}

TrvActionStyleInspector::~TrvActionStyleInspector() {
  // Takes back the handlers that capture this, which could otherwise be called on a destroyed
  // action.
  SetControl(nullptr);
  RemoveFreeNotifyHandlers(&FViroZereEdit);
}

UnicodeString TrvActionStyleInspector::GetFormCaption() { return GetRVAMessage(rvam_si_Title, GetControlPanel()); }

void TrvActionStyleInspector::SetImages(TCustomImageList* Value) {
  FImages = Value;
  UpdateInfo(/*OnlyIfVisible=*/true);
}

void TrvActionStyleInspector::SetControl(TCustomRVControl* Value) {
  if (Value == FControl) return;
  TCustomRVControl* Old = FControl;
  TrvActionCustomInfoWindow::SetControl(Value);  // raises for a control without an editor
  // The base call comes before any handler is moved: when it raises, the old control still has its
  // registrations.
  if (Old) {
    Old->UnregisterSRVChangeActiveEditorHandler(this);
    Old->UnregisterStyleTemplatesChangeHandler(this);
    RemoveFreeNotifyHandler(Old, &FViroZereEdit);
  }
  // The old control's editor is let go first: nothing tells the command of its end any more.
  AttachViroZereEdit(nullptr);
  if (FControl) {
    // The control's editors go with it: they are not told anything afterwards.
    AddFreeNotifyHandler(FControl, &FViroZereEdit, [this](TComponent*) { FViroZereEdit = nullptr; });
    FControl->RegisterSRVChangeActiveEditorHandler(this, [this](TObject*) { ActiveEditorChanged(); });
    // A template renamed or changed changes what the window says about the same styles.
    FControl->RegisterStyleTemplatesChangeHandler(this, [this](TObject*) { UpdateInfo(/*OnlyIfVisible=*/true); });
  }
  AttachViroZereEdit(FControl ? GetControl(FControl) : nullptr);
}

void TrvActionStyleInspector::ActiveEditorChanged() {
  if (FControl) AttachViroZereEdit(GetControl(FControl));
}

void TrvActionStyleInspector::AttachViroZereEdit(TCustomViroZereEdit* Edit) {
  // Leaving early for the same editor avoids a second registration and a needless fill. A null
  // Edit only detaches, and the window keeps its last text.
  if (Edit == FViroZereEdit) return;
  if (FViroZereEdit) {
    FViroZereEdit->UnregisterCurTextStyleChangeHandler(this);
    FViroZereEdit->UnregisterCurParaStyleChangeHandler(this);
  }
  FViroZereEdit = Edit;
  if (FViroZereEdit) {
    FViroZereEdit->RegisterCurTextStyleChangeHandler(this, [this](TObject*) { CurStyleChanged(); });
    FViroZereEdit->RegisterCurParaStyleChangeHandler(this, [this](TObject*) { CurStyleChanged(); });
    UpdateInfo(/*OnlyIfVisible=*/true);
  }
}

void TrvActionStyleInspector::CurStyleChanged() {
  if (FControl && !ShowsCaretStyles()) UpdateInfo(/*OnlyIfVisible=*/true);
}

bool TrvActionStyleInspector::ShowsCaretStyles() const {
  // False means a fill is due. A hidden window gives false too, but UpdateInfo then stops by
  // itself.
  if (!FShownPara || !FShownFont || !FViroZereEdit || !FInfoFrm || !FInfoFrm->IsShowing()) return false;
  TRVStyle* Sheet = FViroZereEdit->GetStyle();
  if (!Sheet) return false;
  TParaInfo* Para = Sheet->ParaStyles()->Items(FViroZereEdit->GetCurParaStyleNo());
  TFontInfo* Font = Sheet->TextStyles()->Items(FViroZereEdit->GetCurTextStyleNo());
  // Contents are compared, not numbers: moving from style 3 to a style 7 with equal properties
  // needs no refill, while a change made to style 3 in place does.
  return Para->IsEqual(FShownPara.get(), {}) && Font->IsEqual(FShownFont.get(), {});
}

void TrvActionStyleInspector::UpdateInfo(bool OnlyIfVisible) {
  if (!FInfoFrm || !FViroZereEdit) return;
  if (OnlyIfVisible && !FInfoFrm->IsShowing()) return;
  // Counted after both early exits, so that only real fills are included.
  ++FFillCount;
  FillStyleInspectorInfo(FViroZereEdit, FInfoFrm->Viewer(), FImages, GetControlPanel(), ParaImageIndex, FontImageIndex);
  TRVStyle* Sheet = FViroZereEdit->GetStyle();
  if (!FShownPara) FShownPara = std::make_unique<TParaInfo>(nullptr);
  if (!FShownFont) FShownFont = std::make_unique<TFontInfo>(nullptr);
  // Copies are taken because the sheet's own objects may be edited later and would then always
  // compare equal to themselves.
  FShownPara->Assign(Sheet->ParaStyles()->Items(FViroZereEdit->GetCurParaStyleNo()));
  FShownFont->Assign(Sheet->TextStyles()->Items(FViroZereEdit->GetCurTextStyleNo()));
}
