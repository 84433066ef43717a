// The tool bar's list of style templates. Bound to an editor control, it lists a short choice of
// the editor's templates (the quick-access ones, the ones in use, the first heading levels), each
// drawn in its own formatting, with "Clear Format" first and "All Styles (+N)" last; it shows the
// template at the caret and applies the chosen one to the selection as one undo step. It follows
// the editor: refilled when the templates change, re-selected when the caret's styles change, and
// bound anew when a page-layout editor starts editing another of its documents.
#pragma once

#include <vector>

#include "engine/styles/StyleTemplate.h"
#include "platform/ui/Widgets.h"

class TCustomImageList;
class TCustomRVControl;
class TCustomViroZereEdit;
class TRVAControlPanel;
class TStrings;

class TRVStyleTemplateComboBox : public TWidgetComboBox {
  TAVRELO_PERSISTENT(TRVStyleTemplateComboBox, TWidgetComboBox)
 public:
  explicit TRVStyleTemplateComboBox(TComponent* AOwner);
  ~TRVStyleTemplateComboBox() override;

  TCustomRVControl* GetEditor() const { return FEditor; }
  // A control that yields no editor raises EViroZereError "This control type is not supported by
  // ViroZereActions" and the old one stays. Cleared when the control is destroyed.
  void SetEditor(TCustomRVControl* Value);
  TRVAControlPanel* GetControlPanel() const { return FControlPanel; }
  void SetControlPanel(TRVAControlPanel* Value);
  TCustomImageList* GetImages() const { return FImages; }
  void SetImages(TCustomImageList* Value);
  // The editor whose caret is followed: the bound control's active editor.
  TCustomViroZereEdit* GetViroZereEdit() const { return FViroZereEdit; }

  // Lists the templates anew (short or full list) and selects the caret's template.
  void Fill();
  void UpdateSelection();
  // After a change of the panel's language.
  void Localize();
  // What a person's choice of entry Index does (the list's own click runs it).
  void ChooseItem(int Index);

  bool ShowClearFormat = true;
  bool ShowAllStyles = false;
  bool SmartHeadings = true;
  int TextStyleImageIndex = -1;
  int ParaStyleImageIndex = -1;
  int ParaTextStyleImageIndex = -1;
  int ClearFormatImageIndex = -1;
  int AllStylesImageIndex = -1;
  // The height of the opened list's entries.
  int ItemHeight = 40;
  // Replaces the built-in "All Styles" behaviour (the full list dropped down once).
  TNotifyEvent OnClickAllStyles;
  // Called after a choice was applied.
  TNotifyEvent OnChosen;

  // The object of the "All Styles" entry.
  static TObject* AllStylesMarker();

 private:
  void AttachViroZereEdit(TCustomViroZereEdit* Edit);
  void ActiveEditorChanged();
  void DropDown();
  void MeasureItem(int Index, int& Height);
  void DrawItem(TCanvas& Canvas, int Index, const TRect& Rect, TOwnerDrawState State);
  TRVStyleTemplateCollection* Templates() const;
  // The template of entry Index while it is still one of the editor's (null otherwise, and for the
  // clear-format and all-styles entries).
  TRVStyleTemplate* TemplateOfItem(int Index) const;
  void ApplyChoice(int Index);

  TCustomRVControl* FEditor = nullptr;
  TCustomViroZereEdit* FViroZereEdit = nullptr;
  TRVAControlPanel* FControlPanel = nullptr;
  TCustomImageList* FImages = nullptr;
  bool FUpdating = false;
  bool FDestroying = false;
  // 0: the short list; 1: the full list just filled for one opening; 2: the full list showing.
  int FTemporaryShowAllState = 0;
};

// Fills Items with the entries of the combo box for Edit's templates: "Clear Format" (with
// ShowClearFormat), the listed templates sorted by name (all, or the short choice), and "All
// Styles (+N)" when some are not listed.
void FillStyleTemplateComboItems(TStrings* Items, TCustomViroZereEdit* Edit, bool ShowAllStyles,
                                 TRVAControlPanel* Panel, bool SmartHeadings, bool ShowClearFormat);
// The short choice of templates: Chosen[i] for template i of the collection. The quick-access
// ones (headings by level up to MaxHeadingLevel with SmartHeadings), then those used by text
// styles, then those used by paragraph styles (the next heading level offered as well). Answers
// how many are chosen.
int SelectStyleTemplatesForCombo(TCustomViroZereEdit* Edit, bool SmartHeadings, std::vector<bool>& Chosen);
