// Pages of a dialog: a page control (the toolkit's tab widget) whose tab sheets are containers
// like a group box (controls are placed in the cells of a sheet's grid). A sheet may be taken out
// of the tabs (TabVisible false) without losing its controls, so one dialog can show only the
// pages that concern what it edits.
#pragma once

#include <functional>
#include <vector>

#include "platform/ui/DlgForms.h"

class TDlgPageControl;

class TDlgTabSheet : public TDlgControl, public TDlgContainer {
  TAVRELO_PERSISTENT(TDlgTabSheet, TDlgControl)
 public:
  // Made by TDlgPageControl::AddPage.
  TDlgTabSheet(TDlgForm* Form, TDlgPageControl* PageControl);
  TDlgPageControl* GetPageControl() const { return FPageControl; }
  // The tab's text.
  UnicodeString GetCaption() const override;
  void SetCaption(const UnicodeString& v) override;
  bool GetTabVisible() const;
  void SetTabVisible(bool v);
  // Position among the page control's sheets.
  int GetPageIndex() const;

 protected:
  TDlgControlData* ContainerData() const override { return Data(); }

 private:
  TDlgPageControl* FPageControl;
};

class TDlgPageControl : public TDlgControl {
  TAVRELO_PERSISTENT(TDlgPageControl, TDlgControl)
 public:
  explicit TDlgPageControl(TDlgForm* Form);
  // Appends a sheet (a component of the form) with this tab text.
  TDlgTabSheet* AddPage(const UnicodeString& Caption = {});
  int PageCount() const { return static_cast<int>(FPages.size()); }
  TDlgTabSheet* Pages(int Index) const { return FPages.at(static_cast<std::size_t>(Index)); }
  // The sheet shown; null when no tab is visible. Making a hidden sheet active shows its tab.
  TDlgTabSheet* GetActivePage() const;
  void SetActivePage(TDlgTabSheet* Page);
  // Fired when the user (or SetActivePage) changes the sheet shown.
  std::function<void(TObject*)> OnChange;

 private:
  friend class TDlgTabSheet;
  std::vector<TDlgTabSheet*> FPages;
};
