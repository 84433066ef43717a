// The engine's way into the page-layout editor: the interface documents ask their root for. Every
// operation is a thin dispatch into the control; the decisions live in what it reaches. The
// control holds one reference from creation to destruction; destruction cuts the link, so that a
// document still holding the bridge afterwards gets plain answers.
#pragma once

#include "engine/document/CustomRVData.h"
#include "engine/document/RVScaleViroZere.h"
#include "engine/editor/RVUndo.h"
#include "platform/base/Types.h"

class TSViroZereEdit;
class TCustomViroZereEdit;
class TCustomRVControl;

class TRVSRVInterface : public IRVScaleViroZereInterface {
 public:
  explicit TRVSRVInterface(TSViroZereEdit* AOwner) : FOwner(AOwner) {}
  TSViroZereEdit* Owner() const { return FOwner; }
  // The control is going: answer plainly from now on.
  void Detach() { FOwner = nullptr; }

  // ---- what the engine asks ----
  TCanvas* GetFormatCanvas() override;
  void DoOnBiDiModeChange(TObject* ViroZere) override;
  // The formatting record of the note at ItemNo is stale.
  void DoAfterReadNote(TCustomRVData* RVData, int ItemNo) override;
  void NoteDocChanged(TCustomRVItemInfo* Note) override;
  // Kind 1 footnote, 2 endnote, 3 sidenote; nil for any other kind.
  std::unique_ptr<TObject> CreateNoteSRVData(int Kind) override;
  TObject* GetSViroZereEdit() override;
  void DoBeforeSaving(TObject* ViroZere) override;
  void DoOnSetHint(TObject* ViroZere) override;
  void DoOnRepaint(TObject* ViroZere, TRVRepaintOperation Operation, bool Flag) override;
  // Only that rectangle of the pages (where it shows) is painted again.
  void DoOnRepaintRect(TObject* ViroZere, const TRect& R) override;
  // The same, and the companions hear of no changed page.
  void DoOnRepaintLook(TObject* ViroZere, const TRect* R) override;
  void DoBeforeFormat(TCustomRVData* RVData) override;
  void DoOnFormat(TCustomRVData* RVData) override;
  void DoOnClear(TCustomRVData* RVData) override;
  TObject* GetSmartPopupProperties() override;
  // A client point of the active editor becomes a point of the control.
  void ConvertRVToSRV(TPoint& ClientPt) override;
  bool GetKeyboardMenuPoint(TPoint& Screen) override;
  bool GetMouseMenuPoint(TPoint& Screen) override;
  int GetCurrentPageZoomPercent() override;
  double GetDrawnPageZoomPercent() override;
  bool IsOnReadHyperlinkAssigned() override;
  bool IsOnWriteHyperlinkAssigned() override;
  bool IsOnReadMergeFieldAssigned() override;
  bool IsOnCopyAssigned() override;
  std::unique_ptr<TObject> CreateRTFReadProperties(TObject* Owner) override;
  void UpdateHFEditors(bool AFormat) override;
  void Paginate() override;
  void DoOnAddUndo(TObject* ViroZere) override;
  void DoOnDeleteLastUndo(TObject* ViroZere) override;
  void DoOnChange(TObject* ViroZere, bool ClearRedo) override;
  // Page-number and page-count fields of the header or footer being edited show the values of
  // the page it is edited on.
  void DoBeforeCaretPositioning(TCustomRVData* RVData, int FirstDNo, int LastDNo) override;
  TRVColorMode GetColorMode() override;
  void FloatingBoxChanged(TCustomRVData* RVData, int ItemNo, bool OnlyRedrawing) override;

  // ---- the rest of the bridge, for the page-layout units and the items ----
  // The cursor in the active editor's client coordinates (the page found by closeness).
  void GetMouseClientCoords(TObject* ViroZere, int& X, int& Y);
  // A note was inserted at ItemNo of RVData (a formatted document).
  void DoAfterInsertNote(TCustomRVData* RVData, int ItemNo);
  // A page-number field was inserted: the main document paginates again.
  void DoAfterInsertPageField(TCustomRVData* RVData, int ItemNo);
  // Whether an animated rectangle of ViroZere (its client coordinates; control coordinates
  // afterwards) is on a page inside the client area; then ZoomPercent is that page's zoom.
  bool IsAniRectVisible(TObject* ViroZere, TRect& ClientR, double& ZoomPercent);
  TRect GetClientRect();
  // MainEditor: the main inner editor; else the active one.
  TCustomViroZereEdit* GetActiveEditor(bool MainEditor);
  void Format();
  // Commits the pending header or footer edit, then starts tracking the active editor.
  void StoreSubDocChanges();
  void UpdateSRVBuffer();
  void ChangeOptions(const TRVOptions& Options);
  bool DrawControl(int Left, int Top, int DrawItemNo, TCustomRVData* RVData, TCanvas* Canvas) override;

 private:
  TSViroZereEdit* FOwner;  // not owned
};

