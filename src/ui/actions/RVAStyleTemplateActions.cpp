/*
 * Opens the styles dialog on an editor's templates and hands the edited set back to the editor
 * when the dialog ends with OK. The manager action keeps a private collection of standard
 * templates and builds the dialog with its pictures. The adding action borrows that manager,
 * either the one assigned to it or one found among its owner's components, and puts a new template
 * made from the caret's styles into the dialog before showing it. Both are enabled by the same
 * test, StylesAvailableFor.
 */
#include "ui/actions/RVAStyleTemplateActions.h"

#include "engine/editor/RVEdit.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVStyle.h"
#include "engine/styles/StyleTemplate.h"
#include "platform/base/FreeNotify.h"
#include "platform/graphics/ImageList.h"
#include "platform/ui/Dialogs.h"
#include "ui/actions/RVAFontDlgAction.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/RVAHyperlinkActions.h"
#include "ui/actions/RVAParaDlgActions.h"
#include "ui/actions/dialogs/RVStylesDlg.h"
#include "ui/texts/RVALocalize.h"

TAVRELO_CLASS_INFO(TrvActionStyleTemplates, TrvAction)
TAVRELO_CLASS_INFO(TrvActionAddStyleTemplate, TrvAction)

// ---- the manager ---------------------------------------------------------------------------------------

TrvActionStyleTemplates::TrvActionStyleTemplates(TComponent* AOwner)
    : TrvAction(AOwner), FStandardStyleTemplates(std::make_unique<TRVStyleTemplateCollection>(nullptr)) {
  FMessageID = rvam_act_Styles;
}

TrvActionStyleTemplates::~TrvActionStyleTemplates() = default;

// Ids are copied along with the templates, since links between templates are held as ids;
// UpdateReferences then rebuilds the links within the copy. Null empties the collection but never
// removes it, so GetStandardStyleTemplates keeps returning a valid object.
void TrvActionStyleTemplates::SetStandardStyleTemplates(TRVStyleTemplateCollection* Value) {
  if (Value)
    FStandardStyleTemplates->AssignStyleTemplates(Value, /*CopyIds=*/true);
  else
    FStandardStyleTemplates->Clear();
  FStandardStyleTemplates->UpdateReferences();
}

void TrvActionStyleTemplates::Loaded() { FStandardStyleTemplates->UpdateReferences(); }

void TrvActionStyleTemplates::ConvertToPixels() { FStandardStyleTemplates->ConvertToDifferentUnits(rvstuPixels); }

void TrvActionStyleTemplates::ConvertToTwips() { FStandardStyleTemplates->ConvertToDifferentUnits(rvstuTwips); }

void TrvActionStyleTemplates::SetImages(TCustomImageList* Value) { FImages = Value; }

bool TrvActionStyleTemplates::StylesAvailableFor(TCustomViroZereEdit* Editor) {
  if (!Editor) return false;
  // The use of templates is read from the main document's editor, while the test for an owner item
  // is made on the editor asked about. When no main editor is found, the editor answers for
  // itself.
  TCustomViroZereEdit* main = RVAGetActiveEditor(Editor, /*MainDoc=*/true);
  if (!main) main = Editor;
  return main->GetUseStyleTemplates() && !Editor->HasOwnerItemInMainDoc();
}

void TrvActionStyleTemplates::UpdateTarget(TObject* Target) {
  SetEnabled(IsAvailable() && StylesAvailableFor(GetControl(Target)));
}

std::unique_ptr<TfrmRVStyles> TrvActionStyleTemplates::CreateStylesDialog(TCustomViroZereEdit* Editor) {
  auto dlg = std::make_unique<TfrmRVStyles>(GetDialogOwner(Editor), GetControlPanel(),
                                            Editor ? Editor->GetUseVCLThemes() : false);
  // Without a picture list or an owner the dialog keeps its own pictures, and the index fields of
  // this action have no effect.
  if (FImages && GetOwner()) {
    dlg->Images = FImages;
    // One index set is enough to switch to custom pictures; the others are then passed on as they
    // are, so an unset one arrives as -1.
    if (TextStyleImageIndex >= 0 || ParaStyleImageIndex >= 0 || ParaTextStyleImageIndex >= 0) {
      dlg->UseCustomImages = true;
      dlg->RootImageIndex = GetImageIndex();
      dlg->ImageIndices[rvstkParaText] = ParaTextStyleImageIndex;
      dlg->ImageIndices[rvstkPara] = ParaStyleImageIndex;
      dlg->ImageIndices[rvstkText] = TextStyleImageIndex;
    }
    auto* owner = dynamic_cast<TComponent*>(GetOwner());
    // The dialog's headings reuse the pictures of the matching commands on the same owner; -1
    // stands for a command that is not there.
    auto IndexOf = [owner](const TClassInfo& Class) {
      auto* a = dynamic_cast<TCustomAction*>(FindComponentOfClass(owner, Class));
      return a ? a->GetImageIndex() : -1;
    };
    dlg->FontImageIndex = IndexOf(TrvActionFontEx::StaticClassInfo());
    dlg->ParaImageIndex = IndexOf(TrvActionParagraph::StaticClassInfo());
    dlg->ParaBorderImageIndex = IndexOf(TrvActionParaBorder::StaticClassInfo());
    dlg->HyperlinkImageIndex = IndexOf(TrvActionInsertHyperlink::StaticClassInfo());
  }
  return dlg;
}

void TrvActionStyleTemplates::ExecuteTarget(TObject* Target) {
  TCustomViroZereEdit* Editor = GetControl(Target);
  if (!Editor) return;
  std::unique_ptr<TfrmRVStyles> dlg = CreateStylesDialog(Editor);
  dlg->Init(Editor, FStandardStyleTemplates.get());
  // The dialog edits its own collection, so the document is touched only here, and only after OK.
  if (dlg->ShowModal() == mrOk) Editor->ChangeStyleTemplates(dlg->StyleTemplates());
}

// ---- a template from the caret ----------------------------------------------------------------------------

TrvActionAddStyleTemplate::TrvActionAddStyleTemplate(TComponent* AOwner) : TrvAction(AOwner) {
  FMessageID = rvam_act_AddStyle;
}

// The notification captures this, so it has to go before the action does.
TrvActionAddStyleTemplate::~TrvActionAddStyleTemplate() { RemoveFreeNotifyHandlers(&FActionStyleTemplates); }

void TrvActionAddStyleTemplate::SetActionStyleTemplates(TrvActionStyleTemplates* Value) {
  if (FActionStyleTemplates == Value) return;
  // The address of the field is the key of the registration. The old manager's entry is dropped
  // first, or its later destruction would clear the pointer to the new one.
  if (FActionStyleTemplates) RemoveFreeNotifyHandler(FActionStyleTemplates, &FActionStyleTemplates);
  FActionStyleTemplates = Value;
  if (FActionStyleTemplates)
    AddFreeNotifyHandler(FActionStyleTemplates, &FActionStyleTemplates,
                         [this](TComponent*) { FActionStyleTemplates = nullptr; });
}

void TrvActionAddStyleTemplate::UpdateTarget(TObject* Target) {
  SetEnabled(IsAvailable() && TrvActionStyleTemplates::StylesAvailableFor(GetControl(Target)));
}

void TrvActionAddStyleTemplate::ExecuteTarget(TObject* Target) {
  TrvActionStyleTemplates* manager = FActionStyleTemplates;
  // The manager found here is used for this run only and is not stored, so a manager added or
  // removed later is taken into account.
  if (!manager)
    if (auto* owner = dynamic_cast<TComponent*>(GetOwner()))
      manager = dynamic_cast<TrvActionStyleTemplates*>(
          FindComponentOfClass(owner, TrvActionStyleTemplates::StaticClassInfo()));
  if (!manager) {
    MessageBeep(0);
    return;
  }
  TCustomViroZereEdit* Editor = GetControl(Target);
  if (!Editor || !Editor->GetStyle()) return;
  TRVStyle* sheet = Editor->GetStyle();
  TFontInfo* text = sheet->TextStyles()->Items(Editor->GetCurTextStyleNo());
  TParaInfo* para = sheet->ParaStyles()->Items(Editor->GetCurParaStyleNo());
  TRVStyleTemplateCollection* templates = sheet->StyleTemplates();
  // Either lookup may find nothing, for a style based on no template; the null is passed on and is
  // tested before the parent is set.
  TRVStyleTemplate* paraTemplate = templates->FindItemById(para->StyleTemplateId);
  TRVStyleTemplate* textTemplate = templates->FindItemById(text->StyleTemplateId);
  // These calls bring ModifiedProperties of both styles up to date, and the new template reads
  // them below. The text style is measured against the paragraph's template as well as its own.
  TRVStyleTemplate::UpdateModifiedParaStyleProperties(paraTemplate, para);
  TRVStyleTemplate::UpdateModifiedTextStyleProperties(textTemplate, text, paraTemplate);

  std::unique_ptr<TfrmRVStyles> dlg = manager->CreateStylesDialog(Editor);
  // Init comes before Add, so that the new template joins the dialog's working collection and not
  // the document's.
  dlg->Init(Editor, manager->GetStandardStyleTemplates());
  TRVStyleTemplate* T = dlg->StyleTemplates()->Add();
  T->TextStyle()->Assign(text);
  T->ParaStyle()->Assign(para);
  // Only properties changed on top of the caret's templates are marked valid; the remaining values
  // were copied too but are left to the parent template.
  T->ValidTextProperties = text->ModifiedProperties;
  T->ValidParaProperties = para->ModifiedProperties;
  // The copy of the paragraph's template in the dialog has the same Id.
  if (paraTemplate) T->SetParentId(paraTemplate->GetId());
  // The tree is built again once the parent is known, with T passed as the template to show.
  dlg->BuildTree(T);
  if (dlg->ShowModal() == mrOk) Editor->ChangeStyleTemplates(dlg->StyleTemplates());
}

void RegisterStyleTemplateActions() {
  // Registration by name lets these classes be found from their class names, for example when
  // stored components are read.
  RegisterClass(TrvActionStyleTemplates::StaticClassInfo());
  RegisterClass(TrvActionAddStyleTemplate::StaticClassInfo());
  RegisterClass(TfrmRVStyles::StaticClassInfo());
}
