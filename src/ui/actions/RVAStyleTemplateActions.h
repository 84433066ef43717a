// The commands that open the styles dialog: the style-sheet manager itself, and "add style",
// which opens it with a new template already made from the formatting at the caret (its text
// and paragraph properties, those changed on top of the caret's templates marked as its own,
// based on the paragraph's template). On OK the edited templates replace the document's as one
// undo step and the document is formatted again; Cancel leaves the document and its undo list
// as they were.
#pragma once

#include <memory>

#include "ui/actions/RVActions.h"

class TCustomImageList;
class TRVStyleTemplateCollection;
class TfrmRVStyles;

class TrvActionStyleTemplates : public TrvAction {
  TAVRELO_PERSISTENT(TrvActionStyleTemplates, TrvAction)
 public:
  explicit TrvActionStyleTemplates(TComponent* AOwner);
  ~TrvActionStyleTemplates() override;
  bool AllowedInTextUI() const override { return false; }
  void UpdateTarget(TObject* Target) override;
  void ExecuteTarget(TObject* Target) override;
  void ConvertToPixels() override;
  void ConvertToTwips() override;

  // The templates "Add standard style" takes before the built-in ones; the write copies.
  TRVStyleTemplateCollection* GetStandardStyleTemplates() const { return FStandardStyleTemplates.get(); }
  void SetStandardStyleTemplates(TRVStyleTemplateCollection* Value);
  // Rebuilds the links of the standard templates (after they were read).
  void Loaded();
  // Pictures of the tree and the description's headings; the list must outlive the action.
  TCustomImageList* GetImages() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  int TextStyleImageIndex = -1;
  int ParaStyleImageIndex = -1;
  int ParaTextStyleImageIndex = -1;

  // The dialog for Editor, with this action's pictures (the caller frees it).
  std::unique_ptr<TfrmRVStyles> CreateStylesDialog(TCustomViroZereEdit* Editor);
  // Whether the styles commands may work on the editor: its main document uses style templates
  // and it is not the editor of an item inside the main document (a note, a text box).
  static bool StylesAvailableFor(TCustomViroZereEdit* Editor);

 private:
  std::unique_ptr<TRVStyleTemplateCollection> FStandardStyleTemplates;
  TCustomImageList* FImages = nullptr;
};

class TrvActionAddStyleTemplate : public TrvAction {
  TAVRELO_PERSISTENT(TrvActionAddStyleTemplate, TrvAction)
 public:
  explicit TrvActionAddStyleTemplate(TComponent* AOwner);
  ~TrvActionAddStyleTemplate() override;
  bool AllowedInTextUI() const override { return false; }
  void UpdateTarget(TObject* Target) override;
  void ExecuteTarget(TObject* Target) override;
  // The manager action whose dialog and standard templates are used; null: the first one among
  // the components of this action's owner.
  TrvActionStyleTemplates* GetActionStyleTemplates() const { return FActionStyleTemplates; }
  void SetActionStyleTemplates(TrvActionStyleTemplates* Value);

 private:
  TrvActionStyleTemplates* FActionStyleTemplates = nullptr;
};

// Registers the two commands' classes (and the dialogs') by name; part of RegisterActions.
void RegisterStyleTemplateActions();
