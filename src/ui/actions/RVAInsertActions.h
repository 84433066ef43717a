// Insert commands: a horizontal line, a symbol chosen in the insert symbol dialog, and the page
// number and page count fields, each at the caret of the target editor (inside the cell being
// edited), as one undo step.
#pragma once

#include <cstdint>

#include "engine/document/RVBreakItem.h"
#include "engine/document/RVFieldItems.h"
#include "engine/styles/FontInfo.h"
#include "ui/actions/RVActions.h"

class TFontInfo;

// Enabled unless the innermost editor has several table cells selected.
class TrvInsertAction : public TrvAction {
  TAVRELO_PERSISTENT(TrvInsertAction, TrvAction)
 public:
  explicit TrvInsertAction(TComponent* AOwner) : TrvAction(AOwner) {}
  void UpdateTarget(TObject* Target) override;
  // The panel's OnStyleNeeded (when AskPanel), an equal style (the current one first), else a
  // copy appended (not standard; the panel's OnAddStyle hears of it). Sender: the command asking,
  // in whose panel.
  static int FindOrAddStyle(TrvAction* Sender, TCustomViroZereEdit* Editor, TFontInfo* Info, int BaseStyle,
                            bool AskPanel);
};

class TrvActionInsertHLine : public TrvInsertAction {
  TAVRELO_PERSISTENT(TrvActionInsertHLine, TrvInsertAction)
 public:
  explicit TrvActionInsertHLine(TComponent* AOwner);
  bool AllowedInTextUI() const override { return false; }
  void ExecuteTarget(TObject* Target) override;
  void ConvertToPixels() override;
  void ConvertToTwips() override;
  TColor Color = clWindowText;
  // In the panel's program units.
  TRVStyleLength Width = 1;
  TRVBreakStyle Style = rvbsLine;
};

class TrvActionInsertSymbol : public TrvInsertAction {
  TAVRELO_PERSISTENT(TrvActionInsertSymbol, TrvInsertAction)
 public:
  explicit TrvActionInsertSymbol(TComponent* AOwner);
  void ExecuteTarget(TObject* Target) override;
  bool UseCurrentFont = false;
  TRVProtectOptions Protection{rvprDoNotAutoSwitch};
  // Remembered from the last confirmed dialog; until then (an empty FontName) the dialog opens on
  // the font of the text at the caret, as it always does with UseCurrentFont.
  UnicodeString FontName;
  std::uint32_t CharCode = 0;
  // Inserts Code in the font at the caret (the style found or made); what a confirmed dialog does.
  void InsertSymbol(TCustomViroZereEdit* Editor, std::uint32_t Code, const UnicodeString& Font);
};

class TrvActionInsertCustomPageNumber : public TrvInsertAction {
  TAVRELO_PERSISTENT(TrvActionInsertCustomPageNumber, TrvInsertAction)
 public:
  explicit TrvActionInsertCustomPageNumber(TComponent* AOwner) : TrvInsertAction(AOwner) {}
  bool AllowedInTextUI() const override { return false; }
  void ExecuteTarget(TObject* Target) override;
  TRVPageNumberType PageNumberType = rvpntDecimal;
  // The text style of a new field: the current one, shaped by the "page number" template in a
  // document with style templates that has one.
  int FieldStyleNo(TCustomViroZereEdit* Editor);

 protected:
  virtual TCustomRVItemInfo* CreateField(TCustomRVData* Data, int StyleNo) = 0;
};

class TrvActionInsertPageNumber : public TrvActionInsertCustomPageNumber {
  TAVRELO_PERSISTENT(TrvActionInsertPageNumber, TrvActionInsertCustomPageNumber)
 public:
  explicit TrvActionInsertPageNumber(TComponent* AOwner);

 protected:
  TCustomRVItemInfo* CreateField(TCustomRVData* Data, int StyleNo) override;
};

class TrvActionInsertPageCount : public TrvActionInsertCustomPageNumber {
  TAVRELO_PERSISTENT(TrvActionInsertPageCount, TrvActionInsertCustomPageNumber)
 public:
  explicit TrvActionInsertPageCount(TComponent* AOwner);

 protected:
  TCustomRVItemInfo* CreateField(TCustomRVData* Data, int StyleNo) override;
};

// Hides the selected fragment, or shows it again when it is hidden (the checked state): the
// text styles of the selection get or lose the hidden option, objects their hidden property, as
// one undo step.
class TrvActionHide : public TrvInsertAction {
  TAVRELO_PERSISTENT(TrvActionHide, TrvInsertAction)
 public:
  explicit TrvActionHide(TComponent* AOwner);
  bool AllowedInTextUI() const override { return false; }
  void UpdateTarget(TObject* Target) override;
  void ExecuteTarget(TObject* Target) override;
};
