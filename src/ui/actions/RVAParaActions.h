// The paragraph commands: alignment, text direction, indent steps, line spacing presets, word
// wrap, paragraph background colour (with or without padding), and two document-level commands
// kept with them: non-printing characters and the document background colour.
//
// Like the character commands they never edit paragraphs themselves: for every paragraph style
// of the selected paragraphs a changed copy is made, an equal style found or added, and the
// editor replaces the numbers as one undo step (TrvActionParaStyles::ConvertStyles).
#pragma once

#include <memory>

#include "engine/styles/ParaInfo.h"
#include "ui/actions/RVAColorActions.h"

// The paragraph conversion shared by the paragraph commands and dialogs: Change alters a private
// copy of each paragraph style of the selected paragraphs; the equal style found (the panel's
// OnStyleNeeded first, then the sheet) or added (OnAddStyle told) replaces it. Styles with
// rvpaoStyleProtect are kept. The handler sits on the editor's chain only during the call.
using TRVAParaStyleChange = std::function<void(TCustomViroZereEdit* Editor, TParaInfo* ParaInfo, int StyleNo)>;
void RVAConvertParaStyles(TBasicAction* Sender, TRVAControlPanel* Panel, TCustomViroZereEdit* Editor, int UserData,
                          const TRVAParaStyleChange& Change);
// Raises the indents and spacing of a bordered paragraph style to at least the border's total
// width plus its offset on that side.
void RVAKeepIndentsOutsideBorder(TParaInfo* ParaInfo);

class TrvActionParaStyles : public TrvAction {
  TAVRELO_PERSISTENT(TrvActionParaStyles, TrvAction)
 public:
  explicit TrvActionParaStyles(TComponent* AOwner);
  virtual void ApplyConversion(TCustomViroZereEdit* Editor, TParaInfo* ParaInfo, int StyleNo, int UserData) = 0;
  void ExecuteTarget(TObject* Target) override;
  bool AllowedInTextUI() const override { return false; }
  void ConvertStyles(TCustomViroZereEdit* Editor, int UserData);
  void DoParaStyleConversion(TCustomViroZereEdit* Sender, int StyleNo, int UserData, bool AppliedToText,
                             int& NewStyleNo);
};

// The families whose checked state follows the paragraph at the caret or, with a block of table
// cells selected, every paragraph in the chosen cells.
class TrvActionParaStyleToggle : public TrvActionParaStyles {
  TAVRELO_PERSISTENT(TrvActionParaStyleToggle, TrvActionParaStyles)
 public:
  explicit TrvActionParaStyleToggle(TComponent* AOwner);
  virtual bool StyleMatches(TParaInfo* ParaInfo) = 0;
  void UpdateTarget(TObject* Target) override;
  void ApplyToItem(TCustomRVData* RVData, int ItemNo, TCustomViroZereEdit* Editor, void* Data) override;
  bool ContinueIteration(void* Data) override { return *static_cast<bool*>(Data); }

 protected:
  // Word wrap shows the opposite of a match.
  bool FInverted = false;
};

class TrvActionWordWrap : public TrvActionParaStyleToggle {
  TAVRELO_PERSISTENT(TrvActionWordWrap, TrvActionParaStyleToggle)
 public:
  explicit TrvActionWordWrap(TComponent* AOwner);
  bool StyleMatches(TParaInfo* ParaInfo) override { return ParaInfo->Options.Contains(rvpaoNoWrap); }
  void ApplyConversion(TCustomViroZereEdit* Editor, TParaInfo* ParaInfo, int StyleNo, int UserData) override;
};

class TrvActionAlignment : public TrvActionParaStyleToggle {
  TAVRELO_PERSISTENT(TrvActionAlignment, TrvActionParaStyleToggle)
 public:
  TrvActionAlignment(TComponent* AOwner, TRVAlignment Alignment, TRVAMessageID Msg);
  bool StyleMatches(TParaInfo* ParaInfo) override { return ParaInfo->Alignment == FAlignment; }
  void ApplyConversion(TCustomViroZereEdit* Editor, TParaInfo* ParaInfo, int StyleNo, int UserData) override;
  TRVAlignment GetAlignment() const { return FAlignment; }

 protected:
  TRVAlignment FAlignment;
};
class TrvActionAlignLeft : public TrvActionAlignment {
  TAVRELO_PERSISTENT(TrvActionAlignLeft, TrvActionAlignment)
 public:
  explicit TrvActionAlignLeft(TComponent* AOwner) : TrvActionAlignment(AOwner, rvaLeft, rvam_act_AlignLeft) {}
};
class TrvActionAlignRight : public TrvActionAlignment {
  TAVRELO_PERSISTENT(TrvActionAlignRight, TrvActionAlignment)
 public:
  explicit TrvActionAlignRight(TComponent* AOwner) : TrvActionAlignment(AOwner, rvaRight, rvam_act_AlignRight) {}
};
class TrvActionAlignCenter : public TrvActionAlignment {
  TAVRELO_PERSISTENT(TrvActionAlignCenter, TrvActionAlignment)
 public:
  explicit TrvActionAlignCenter(TComponent* AOwner) : TrvActionAlignment(AOwner, rvaCenter, rvam_act_AlignCenter) {}
};
class TrvActionAlignCustomJustify : public TrvActionAlignment {
  TAVRELO_PERSISTENT(TrvActionAlignCustomJustify, TrvActionAlignment)
 public:
  TrvActionAlignCustomJustify(TComponent* AOwner, TRVAlignment Alignment, TRVAMessageID Msg,
                              TRVLastLineAlignment LastLine);
  void ApplyConversion(TCustomViroZereEdit* Editor, TParaInfo* ParaInfo, int StyleNo, int UserData) override;
  TRVLastLineAlignment GetLastLineAlignment() const { return FLastLineAlignment; }
  void SetLastLineAlignment(TRVLastLineAlignment v) { FLastLineAlignment = v; }
  bool GetUseLastLineAlignment() const { return FUseLastLineAlignment; }
  void SetUseLastLineAlignment(bool v) { FUseLastLineAlignment = v; }

 protected:
  TRVLastLineAlignment FLastLineAlignment;
  bool FUseLastLineAlignment = true;
};
class TrvActionAlignJustify : public TrvActionAlignCustomJustify {
  TAVRELO_PERSISTENT(TrvActionAlignJustify, TrvActionAlignCustomJustify)
 public:
  explicit TrvActionAlignJustify(TComponent* AOwner)
      : TrvActionAlignCustomJustify(AOwner, rvaJustify, rvam_act_AlignJustify, rvllaDefault) {}
};
class TrvActionAlignDistribute : public TrvActionAlignCustomJustify {
  TAVRELO_PERSISTENT(TrvActionAlignDistribute, TrvActionAlignCustomJustify)
 public:
  explicit TrvActionAlignDistribute(TComponent* AOwner)
      : TrvActionAlignCustomJustify(AOwner, rvaDistribute, rvam_act_AlignDistribute, rvllaJustify) {}
};

class TrvActionParaBiDi : public TrvActionParaStyleToggle {
  TAVRELO_PERSISTENT(TrvActionParaBiDi, TrvActionParaStyleToggle)
 public:
  TrvActionParaBiDi(TComponent* AOwner, TRVBiDiMode Mode, TRVAMessageID Msg);
  bool StyleMatches(TParaInfo* ParaInfo) override { return ParaInfo->BiDiMode == FBiDiMode; }
  // Mirrors left and right alignment when the direction changes.
  void ApplyConversion(TCustomViroZereEdit* Editor, TParaInfo* ParaInfo, int StyleNo, int UserData) override;

 protected:
  TRVBiDiMode FBiDiMode;
};
class TrvActionParaLTR : public TrvActionParaBiDi {
  TAVRELO_PERSISTENT(TrvActionParaLTR, TrvActionParaBiDi)
 public:
  explicit TrvActionParaLTR(TComponent* AOwner) : TrvActionParaBiDi(AOwner, rvbdLeftToRight, rvam_act_ParaLTR) {}
};
class TrvActionParaRTL : public TrvActionParaBiDi {
  TAVRELO_PERSISTENT(TrvActionParaRTL, TrvActionParaBiDi)
 public:
  explicit TrvActionParaRTL(TComponent* AOwner) : TrvActionParaBiDi(AOwner, rvbdRightToLeft, rvam_act_ParaRTL) {}
};

// Indent steps: the style change and the list-level change are one undo step. IndentStep and
// IndentMax are in the panel's program units.
class TrvActionIndent : public TrvActionParaStyles {
  TAVRELO_PERSISTENT(TrvActionIndent, TrvActionParaStyles)
 public:
  using TrvActionParaStyles::TrvActionParaStyles;
  TRVStyleLength GetIndentStep() const { return FIndentStep; }
  void SetIndentStep(TRVStyleLength v) { FIndentStep = v; }
  void ConvertToPixels() override;
  void ConvertToTwips() override;

 protected:
  void RunIndent(TObject* Target, int LevelDelta);
  // The side the paragraph indents: right for right-to-left text.
  static bool IndentsRight(TParaInfo* ParaInfo, TCustomViroZereEdit* Editor);
  TRVStyleLength FIndentStep = 24;
  TRVStyleLength FIndentStepTmp = 0;
};
class TrvActionIndentInc : public TrvActionIndent {
  TAVRELO_PERSISTENT(TrvActionIndentInc, TrvActionIndent)
 public:
  explicit TrvActionIndentInc(TComponent* AOwner);
  void ExecuteTarget(TObject* Target) override { RunIndent(Target, +1); }
  void ApplyConversion(TCustomViroZereEdit* Editor, TParaInfo* ParaInfo, int StyleNo, int UserData) override;
  TRVStyleLength GetIndentMax() const { return FIndentMax; }
  void SetIndentMax(TRVStyleLength v) { FIndentMax = v; }
  void ConvertToPixels() override;
  void ConvertToTwips() override;

 private:
  friend class TrvActionIndent;
  TRVStyleLength FIndentMax = 200;
  TRVStyleLength FIndentMaxTmp = 0;
};
class TrvActionIndentDec : public TrvActionIndent {
  TAVRELO_PERSISTENT(TrvActionIndentDec, TrvActionIndent)
 public:
  explicit TrvActionIndentDec(TComponent* AOwner);
  void ExecuteTarget(TObject* Target) override { RunIndent(Target, -1); }
  void ApplyConversion(TCustomViroZereEdit* Editor, TParaInfo* ParaInfo, int StyleNo, int UserData) override;
};

class TrvActionLineSpacing : public TrvActionParaStyleToggle {
  TAVRELO_PERSISTENT(TrvActionLineSpacing, TrvActionParaStyleToggle)
 public:
  TrvActionLineSpacing(TComponent* AOwner, int Percent, TRVAMessageID Msg);
  bool StyleMatches(TParaInfo* ParaInfo) override {
    return ParaInfo->LineSpacing == FLineSpacing && ParaInfo->LineSpacingType == rvlsPercent;
  }
  void ApplyConversion(TCustomViroZereEdit* Editor, TParaInfo* ParaInfo, int StyleNo, int UserData) override;

 protected:
  int FLineSpacing;
};
class TrvActionLineSpacing100 : public TrvActionLineSpacing {
  TAVRELO_PERSISTENT(TrvActionLineSpacing100, TrvActionLineSpacing)
 public:
  explicit TrvActionLineSpacing100(TComponent* AOwner) : TrvActionLineSpacing(AOwner, 100, rvam_act_LS100) {}
};
class TrvActionLineSpacing150 : public TrvActionLineSpacing {
  TAVRELO_PERSISTENT(TrvActionLineSpacing150, TrvActionLineSpacing)
 public:
  explicit TrvActionLineSpacing150(TComponent* AOwner) : TrvActionLineSpacing(AOwner, 150, rvam_act_LS150) {}
};
class TrvActionLineSpacing200 : public TrvActionLineSpacing {
  TAVRELO_PERSISTENT(TrvActionLineSpacing200, TrvActionLineSpacing)
 public:
  explicit TrvActionLineSpacing200(TComponent* AOwner) : TrvActionLineSpacing(AOwner, 200, rvam_act_LS200) {}
};

// ---- paragraph background colour ----------------------------------------------------------------

class TrvActionParaCustomColor : public TrvActionCustomColor {
  TAVRELO_PERSISTENT(TrvActionParaCustomColor, TrvActionCustomColor)
 public:
  using TrvActionCustomColor::TrvActionCustomColor;
  virtual void SetColorInStyle(TCustomViroZereEdit* Editor, TParaInfo* ParaInfo, int StyleNo, int UserData) = 0;
  void ApplyColor(TCustomViroZereEdit* Editor, int UserData) override;
};

class TrvActionParaColor : public TrvActionParaCustomColor {
  TAVRELO_PERSISTENT(TrvActionParaColor, TrvActionParaCustomColor)
 public:
  explicit TrvActionParaColor(TComponent* AOwner);
  // Opacity is offered and applied only in the full and HTML interfaces.
  bool AllowOpacityInUI() override;
  void SetColorInStyle(TCustomViroZereEdit* Editor, TParaInfo* ParaInfo, int StyleNo, int UserData) override;
  void GetCurrentColor(TCustomViroZereEdit* Editor, TColor& Color, TRVOpacity& Opacity) override;
};

// Colour, opacity (a negative one keeps each paragraph's) and the padding of the sides whose
// UsePadding flag is set; the indent or spacing on such a side is raised to the padding.
class TrvActionParaColorAndPadding : public TrvActionParaColor {
  TAVRELO_PERSISTENT(TrvActionParaColorAndPadding, TrvActionParaColor)
 public:
  explicit TrvActionParaColorAndPadding(TComponent* AOwner);
  ~TrvActionParaColorAndPadding() override;
  void SetColorInStyle(TCustomViroZereEdit* Editor, TParaInfo* ParaInfo, int StyleNo, int UserData) override;
  TRVRect* GetPadding() const { return FPadding.get(); }
  void SetPadding(TRVRect* v) { FPadding->Assign(v); }
  TRVBooleanRect* GetUsePadding() const { return FUsePadding.get(); }
  void SetUsePadding(TRVBooleanRect* v) { FUsePadding->Assign(v); }

 private:
  std::unique_ptr<TRVRect> FPadding;
  std::unique_ptr<TRVBooleanRect> FUsePadding;
};

// ---- document-level -------------------------------------------------------------------------------

class TrvActionShowSpecialCharacters : public TrvAction {
  TAVRELO_PERSISTENT(TrvActionShowSpecialCharacters, TrvAction)
 public:
  explicit TrvActionShowSpecialCharacters(TComponent* AOwner);
  void ExecuteTarget(TObject* Target) override;
  void UpdateTarget(TObject* Target) override;
  bool GetShowCheckpoints() const { return FShowCheckpoints; }
  void SetShowCheckpoints(bool v) { FShowCheckpoints = v; }

 private:
  bool FShowCheckpoints = true;
};

class TrvActionColor : public TrvActionCustomColor {
  TAVRELO_PERSISTENT(TrvActionColor, TrvActionCustomColor)
 public:
  explicit TrvActionColor(TComponent* AOwner);
  bool RequiresMainDoc() const override { return true; }
  void UpdateTarget(TObject* Target) override;
  void ApplyColor(TCustomViroZereEdit* Editor, int UserData) override;
  void GetCurrentColor(TCustomViroZereEdit* Editor, TColor& Color, TRVOpacity& Opacity) override;
};
