// The bullets and numbering gallery: seven bulleted and seven numbered list styles shown as small
// previews drawn by the report renderer (cached for the dialog's life, at the screen's pixels),
// next to "None"; the lists of the paragraphs around the selection take the slots their names
// give, so that they can be continued, restarted or edited; an entry can be customized (and the
// customization stays in the paragraph-list command for later openings) or reset. The
// paragraph-list command (RVAListActions.h) opens it.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/styles/RVStyle.h"
#include "platform/ui/DlgPages.h"
#include "platform/ui/OfficeRadio.h"
#include "ui/actions/RVAListActions.h"
#include "ui/actions/dialogs/RVDlgBase.h"

class TBitmap;
class TrvActionParaList;

class TfrmRVListGallery : public TfrmRVBase {
  TAVRELO_PERSISTENT(TfrmRVListGallery, TfrmRVBase)
 public:
  TfrmRVListGallery(TComponent* AOwner, TrvActionParaList* AAction, bool UseVCLThemeColors = false);
  ~TfrmRVListGallery() override;

  // Fills the gallery for an editor: the lists around its selection, the entry at the caret.
  void InitStyles(TCustomViroZereEdit* rve);
  // The choice: ListStyle null for "None"; ListNo a document list style to apply, or -1.
  void GetListStyle(TRVListInfo*& ListStyle, int& ListNo, int& StartFrom, bool& UseStartFrom);
  void Localize() override;

  // The built-in entries of a page (0 bulleted, 1 numbered) at the step, in UnitsProgram.
  static void MakeTemplates(TRVStyle& Sheet, int Page, TRVStyleLength Step);
  // The preview of an entry (1..7) of a page, made on first use and kept.
  TBitmap* Preview(int Page, int Entry);
  int ActivePage() const;
  TRVOfficeRadioGroup* Group(int Page) const { return Page == 0 ? rg1 : rg2; }
  void Customize(int Page);
  void Reset();
  void GroupClick(int Page);

  TDlgPageControl* pc;
  TDlgTabSheet *ts1, *ts2;
  TRVOfficeRadioGroup *rg1, *rg2;
  TDlgButton *btnEdit1, *btnEdit2, *btnReset, *btnOk, *btnCancel;
  TDlgComboBox* cmbNumbering;
  TRVSpinEdit* seStartFrom;

  // The entries shown (list styles 0..6 of each) and the built-in ones.
  std::array<std::unique_ptr<TRVStyle>, 2> Shown, Templates;
  // -1 a gallery entry; >= 0 the document's list style; -2 a customized document list.
  std::array<std::array<int, 7>, 2> StyleIndices;
  std::array<int, 7> StartFromList;

 private:
  void AddListToGallery(int ListNo, int StartFrom, int& Page, int& Slot);
  void NumberingChange();
  TrvActionParaList* FAction;
  TRVStyle* SourceRVStyle = nullptr;
  std::array<std::array<std::unique_ptr<TBitmap>, 8>, 2> FPreviews;
  double FPreviewScale = 1;
};
