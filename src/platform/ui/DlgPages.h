// More controls of the dialog forms: pages (a tab widget whose pages hold controls in grids, as
// group boxes do; a page may be taken out of the tabs without losing its controls, so one dialog
// can show only the pages that concern what it edits), and owner-drawn combo and list boxes whose lines the dialog paints itself on
// the platform's canvas (border widths, underline kinds, tab stops).
#pragma once

#include "platform/ui/DlgForms.h"

class TDlgTabSheet;

class TDlgPageControl : public TDlgControl {
  TAVRELO_PERSISTENT(TDlgPageControl, TDlgControl)
 public:
  explicit TDlgPageControl(TDlgForm* Form);
  // Adds a page with the caption; the page belongs to the form.
  TDlgTabSheet* AddPage(const UnicodeString& Caption = {});
  int PageCount() const;
  TDlgTabSheet* GetPage(int Index) const;
  TDlgTabSheet* Pages(int Index) const { return GetPage(Index); }
  // The page shown; null when no tab is visible. Making a hidden page active shows its tab.
  TDlgTabSheet* GetActivePage() const;
  void SetActivePage(TDlgTabSheet* Page);
  // The shown page's index among the visible pages' order of adding; -1 when none.
  int GetActivePageIndex() const;
  void SetActivePageIndex(int Index);
  // Hides or shows a page's tab.
  void SetPageVisible(TDlgTabSheet* Page, bool Visible);
  bool GetPageVisible(TDlgTabSheet* Page) const;
  void SetPageCaption(TDlgTabSheet* Page, const UnicodeString& Caption);
  UnicodeString GetPageCaption(TDlgTabSheet* Page) const;
  // Another page was chosen.
  std::function<void(TObject*)> OnChange;

 private:
  std::vector<TDlgTabSheet*> FPages;
};

class TDlgTabSheet : public TDlgControl, public TDlgContainer {
  TAVRELO_PERSISTENT(TDlgTabSheet, TDlgControl)
 public:
  TDlgPageControl* GetPageControl() const { return FPageControl; }
  // The tab's text.
  UnicodeString GetCaption() const override { return FPageControl->GetPageCaption(const_cast<TDlgTabSheet*>(this)); }
  void SetCaption(const UnicodeString& v) override { FPageControl->SetPageCaption(this, v); }
  bool GetTabVisible() const { return FPageControl->GetPageVisible(const_cast<TDlgTabSheet*>(this)); }
  void SetTabVisible(bool v) { FPageControl->SetPageVisible(this, v); }
  // Position among the page control's pages.
  int GetPageIndex() const;

 protected:
  TDlgControlData* ContainerData() const override { return Data(); }

 private:
  friend class TDlgPageControl;
  TDlgTabSheet(TDlgForm* Form, TDlgPageControl* Owner);
  TDlgPageControl* FPageControl;
};

// How an owner-drawn line is painted: Canvas clipped to R (the line's rectangle, in pixels at 96
// ppi), whether it is the selected line, and for a combo box whether it is the closed box's own
// face rather than a line of its open list.
using TDlgDrawItemEvent =
    std::function<void(TObject* Sender, TCanvas& Canvas, int Index, const TRect& R, bool Selected, bool InEdit)>;

class TDlgOwnerDrawComboBox : public TDlgComboBox {
  TAVRELO_PERSISTENT(TDlgOwnerDrawComboBox, TDlgComboBox)
 public:
  explicit TDlgOwnerDrawComboBox(TDlgForm* Form);
  int GetItemHeight() const { return FItemHeight; }
  void SetItemHeight(int v);
  // Repaints the box and its lines (after a change the drawing depends on).
  void Invalidate();
  // Paints line Index as the screen would, for tests.
  void PaintItemTo(TCanvas& Canvas, int Index, const TRect& R, bool Selected);
  TDlgDrawItemEvent OnDrawItem;

 private:
  int FItemHeight = 16;
};

class TDlgOwnerDrawListBox : public TDlgListBox {
  TAVRELO_PERSISTENT(TDlgOwnerDrawListBox, TDlgListBox)
 public:
  explicit TDlgOwnerDrawListBox(TDlgForm* Form);
  int GetItemHeight() const { return FItemHeight; }
  void SetItemHeight(int v);
  void Invalidate();
  TDlgDrawItemEvent OnDrawItem;

 private:
  int FItemHeight = 16;
};
