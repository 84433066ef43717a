// The engine's way into the page-layout editor: the interface documents ask their root for. The
// control holds one reference from creation to destruction; destruction cuts the link, so that a
// document still holding the bridge afterwards gets plain answers.
#pragma once

#include "engine/document/RVScaleViroZere.h"

class TSViroZereEdit;

class TRVSRVInterface : public IRVScaleViroZereInterface {
 public:
  explicit TRVSRVInterface(TSViroZereEdit* AOwner) : FOwner(AOwner) {}
  TSViroZereEdit* Owner() const { return FOwner; }
  // The control is going: answer plainly from now on.
  void Detach() { FOwner = nullptr; }

  void DoAfterReadNote(TCustomRVData*, int) override {}
  void DoBeforeSaving(TObject*) override {}
  TRVColorMode GetColorMode() override { return rvcmColor; }
  void NoteDocChanged(TCustomRVItemInfo*) override {}
  std::unique_ptr<TObject> CreateNoteSRVData(int) override { return nullptr; }
  TCanvas* GetFormatCanvas() override;
  void DoOnBiDiModeChange(TObject*) override {}
  TObject* GetSViroZereEdit() override;
  void DoOnSetHint(TObject*) override {}
  void DoOnRepaint(TObject*, TRVRepaintOperation, bool) override {}
  void DoOnClear(TCustomRVData*) override {}
  TObject* GetSmartPopupProperties() override { return nullptr; }
  void ConvertRVToSRV(TPoint&) override {}
  int GetCurrentPageZoomPercent() override { return 100; }
  double GetDrawnPageZoomPercent() override { return 1.0; }
  bool IsOnReadHyperlinkAssigned() override;
  bool IsOnWriteHyperlinkAssigned() override;
  bool IsOnReadMergeFieldAssigned() override;
  bool IsOnCopyAssigned() override;
  std::unique_ptr<TObject> CreateRTFReadProperties(TObject* Owner) override;  // SRVRTFDefaults.cpp
  void UpdateHFEditors(bool) override {}

 private:
  TSViroZereEdit* FOwner;  // not owned
};
