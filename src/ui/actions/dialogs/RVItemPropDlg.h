// The object properties dialog: one dialog for every non-text object of a document (a picture, a
// horizontal line, a table, a sidenote or text box, a numbered-sequence field, a page-number or
// page-count field). It is a page control; each kind of object brings its own pages, and only the
// pages of the object at the caret are shown. SetItem fills them from the object, GetItem writes
// them back inside one undo group of the editor; for lines and tables the "Default" box copies the
// values into the insert actions as well.
//
// Kinds of pages plug in through RegisterItemPropPages: a maker of a TRVItemPropPages descendant
// under an order number (the position of its tabs and the order in which the kinds are asked
// whether they take an object). The dialog makes one object of every registered kind when it is
// created; each builds its sheets on the dialog's page control (AddSheet) and answers for the
// objects it edits. A command that needs one kind's own operations finds it with FindPages<T>().
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/document/RVBreakItem.h"
#include "engine/editor/RVUndo.h"
#include "engine/foundation/RVTypes.h"
#include "platform/ui/DlgPages.h"
#include "ui/actions/dialogs/RVDlgBase.h"

class TCustomRVItemInfo;
class TCustomViroZereEdit;
class TRVStyle;
class TfrmRVItemProp;

// The pages of one kind of object.
class TRVItemPropPages {
 public:
  explicit TRVItemPropPages(TfrmRVItemProp& AForm) : Form(AForm) {}
  virtual ~TRVItemPropPages() = default;
  TRVItemPropPages(const TRVItemPropPages&) = delete;
  TRVItemPropPages& operator=(const TRVItemPropPages&) = delete;

  // Whether these pages edit Item, the current item of the editor's innermost cell editor.
  virtual bool Accepts(TCustomViroZereEdit* rve, TCustomRVItemInfo* Item) const = 0;
  // Fills the pages from Item; the dialog has hidden every other kind's sheets and made this
  // kind's first sheet active before. Runs once, before the dialog is shown.
  virtual void SetItem(TCustomViroZereEdit* rve, TCustomRVItemInfo* Item) = 0;
  // Writes the pages back into the current item of rve (the top-level editor), inside the
  // dialog's undo group.
  virtual void GetItem(TCustomViroZereEdit* rve) = 0;
  // The kind of that undo group.
  virtual TRVUndoType GetUndoType() const { return rvutModifyItem; }
  // After GetItem, when "Default" is checked: copies the values into the insert actions.
  virtual void FillDefaults() {}
  // Whether "Default" is offered while Page (one of this kind's sheets) is active.
  virtual bool ShowsDefault(const TDlgTabSheet* /*Page*/) const { return false; }
  // The texts of the pages in the panel's language (and the panel's interface restrictions).
  virtual void Localize() {}
  // The help context of the kind (0: none).
  virtual int GetHelpContext() const { return 0; }

  const std::vector<TDlgTabSheet*>& Sheets() const { return FSheets; }
  bool OwnsSheet(const TDlgTabSheet* Page) const;

 protected:
  // Appends a sheet to the dialog's page control, as one of this kind's.
  TDlgTabSheet* AddSheet();
  TfrmRVItemProp& Form;

 private:
  std::vector<TDlgTabSheet*> FSheets;
};

using TRVItemPropPagesMaker = std::function<std::unique_ptr<TRVItemPropPages>(TfrmRVItemProp& Form)>;
// Registers a kind of pages under Order (a second registration under the same order replaces the
// first). The built-in kinds: picture 100, line 200, box 400, number 500, page number 600; the
// table pages take 300.
void RegisterItemPropPages(int Order, TRVItemPropPagesMaker Maker);
// Registers the built-in kinds (called by RegisterActions).
void RegisterItemPropDialogPages();

// What an insert action that takes the horizontal-line defaults offers (the horizontal-line
// insert action implements it).
class IRVAInsertHLineDefaults {
 public:
  virtual ~IRVAInsertHLineDefaults() = default;
  // Width in the panel's UnitsProgram.
  virtual void SetLineDefaults(TRVBreakStyle Style, TColor Color, TRVStyleLength Width) = 0;
};

class TfrmRVItemProp : public TfrmRVBase {
  TAVRELO_PERSISTENT(TfrmRVItemProp, TfrmRVBase)
 public:
  TfrmRVItemProp(TComponent* AOwner, TRVAControlPanel* AControlPanel, bool UseVCLThemeColors = false);
  ~TfrmRVItemProp() override;

  // Fills the dialog from the editor's current object; false when the object has no pages here
  // (the dialog is then not shown).
  bool SetItem(TCustomViroZereEdit* rve);
  // Writes the dialog back into the editor's current object, inside one undo group.
  void GetItem(TCustomViroZereEdit* rve);
  bool IsDefaultChecked() const;

  // The kind of pages of class T, null when not registered.
  template <class T>
  T* FindPages() const {
    for (const auto& p : FPages)
      if (auto* t = dynamic_cast<T*>(p.get())) return t;
    return nullptr;
  }
  // The kind that SetItem chose, null before.
  TRVItemPropPages* GetCurrentPages() const { return FCurrent; }
  // Hides every sheet except Kind's and makes Kind's first sheet active.
  void ShowOnlyPagesOf(TRVItemPropPages* Kind);

  void Localize() override;
  bool GetMyClientSize(int& AWidth, int& AHeight) override;
  // Shows "Default" only while the active sheet offers it.
  void pcChange();

  // Set by the caller.
  UnicodeString Filter, BackgroundFilter;
  // Receives the line defaults (an IRVAInsertHLineDefaults; another component raises
  // EInvalidCast); null: none.
  TComponent* ActionInsertHLine = nullptr;
  // Receive the table defaults.
  std::vector<TComponent*> ActionsInsertTable;
  // The style sheet of the object's document; every length conversion of the pages uses it.
  TRVStyle* FRVStyle = nullptr;
  // Re-entrancy guard of handlers that write into other controls.
  bool FUpdatingCombos = false;
  int HelpContext = 0;

  TDlgPageControl* pc;
  TDlgCheckBox* cbDefault;
  TDlgButton* btnOk;
  TDlgButton* btnCancel;

 private:
  std::vector<std::unique_ptr<TRVItemPropPages>> FPages;
  TRVItemPropPages* FCurrent = nullptr;
};

// Copies the line defaults into Action (an IRVAInsertHLineDefaults, else EInvalidCast); Width in
// the style sheet's units, converted into the panel's UnitsProgram.
void FillBreakAction(TComponent* Action, TRVBreakStyle Style, TColor Color, TRVStyleLength Width, TRVStyle* Style_,
                     TRVAControlPanel* Panel);
