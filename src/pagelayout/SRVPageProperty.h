// The page, view and background settings of the page-layout editor and the settings of its two
// button bars. Shells for now: the engineer building these settings fills this file (and its
// source) in; the members already here are those the control itself reads.
#pragma once

#include "platform/base/Persistent.h"

class TSViroZereEdit;
class TSRVToolBar;

class TSRVPageProperty : public TPersistent {
 public:
  explicit TSRVPageProperty(TSViroZereEdit* AOwner) : SRV(AOwner) {}
  void Assign(TPersistent* Source) override {
    if (!dynamic_cast<TSRVPageProperty*>(Source)) TPersistent::Assign(Source);
  }

 private:
  TSViroZereEdit* SRV;  // the owner
};

class TSRVViewProperty : public TPersistent {
 public:
  explicit TSRVViewProperty(TSViroZereEdit* AOwner) : SRV(AOwner) {}
  void Assign(TPersistent* Source) override {
    if (!dynamic_cast<TSRVViewProperty*>(Source)) TPersistent::Assign(Source);
  }
  int GetWheelStep() const { return FWheelStep; }
  void SetWheelStep(int Value) { FWheelStep = Value; }
  bool GetUseVCLThemes() const { return FUseVCLThemes; }
  void SetUseVCLThemes(bool Value) { FUseVCLThemes = Value; }

 private:
  TSViroZereEdit* SRV;  // the owner
  int FWheelStep = 3;
  bool FUseVCLThemes = false;
};

class TSRVBackgroundProperty : public TPersistent {
 public:
  explicit TSRVBackgroundProperty(TSViroZereEdit* AOwner) : SRV(AOwner) {}
  void Assign(TPersistent* Source) override {
    if (!dynamic_cast<TSRVBackgroundProperty*>(Source)) TPersistent::Assign(Source);
  }

 private:
  TSViroZereEdit* SRV;  // the owner
};

// Settings of a button bar; creating them copies their button sizes into the bar.
class TSRVCustomPropertyTB : public TPersistent {
 public:
  explicit TSRVCustomPropertyTB(TSRVToolBar* ASRVToolBar) : FToolBar(ASRVToolBar) {}
  TSRVToolBar* ToolBar() const { return FToolBar; }

 private:
  TSRVToolBar* FToolBar;  // not owned
};

class TSRVPropertyTBH : public TSRVCustomPropertyTB {
 public:
  explicit TSRVPropertyTBH(TSRVToolBar* ASRVToolBar) : TSRVCustomPropertyTB(ASRVToolBar) {}
  void Assign(TPersistent* Source) override {
    if (!dynamic_cast<TSRVPropertyTBH*>(Source)) TPersistent::Assign(Source);
  }
  bool GetVisible() const { return FVisible; }
  void SetVisible(bool Value) { FVisible = Value; }

 private:
  bool FVisible = false;
};

class TSRVPropertyTBV : public TSRVCustomPropertyTB {
 public:
  explicit TSRVPropertyTBV(TSRVToolBar* ASRVToolBar) : TSRVCustomPropertyTB(ASRVToolBar) {}
  void Assign(TPersistent* Source) override {
    if (!dynamic_cast<TSRVPropertyTBV*>(Source)) TPersistent::Assign(Source);
  }
  bool GetVisible() const { return FVisible; }
  void SetVisible(bool Value) { FVisible = Value; }

 private:
  bool FVisible = false;
};
