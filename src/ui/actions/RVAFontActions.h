// The character commands: bold, italic, underline, strikeout, all capitals, overline, subscript,
// superscript, text direction, font (the desktop's font dialog), grow and shrink, text colour and
// text background colour.
//
// No command edits text items. For every text style in use in the selection the command derives
// a changed copy, finds an equal style (or adds one) and answers its number to the editor, which
// splits the runs at the selection bounds, replaces the numbers and records one undo step, in a
// table's cells and in a header or note being edited alike (TrvActionTextStyles::ConvertStyles).
//
// A toggle's checked state is the one its last update computed (the action framework updates an
// action right before running it): Bold with a bold caret style removes bold from the whole
// selection, otherwise it makes all of it bold.
#pragma once

#include <memory>

#include "engine/styles/FontInfo.h"
#include "ui/actions/RVAColorActions.h"

class TCustomRVData;
class TFont;

// The text style an item shows: its own, or for a non-text item the one it carries (labels,
// numbered sequences), adjusted to its paragraph's style template; -1 when it has none.
int RVAGetEffectiveTextStyle(TCustomRVData* RVData, int ItemNo);

// The conversion shared by the character commands and the font dialog: for each style the editor
// asks about, Change alters a private copy, and the equal style found (the panel's OnStyleNeeded
// first, then the style sheet) or added (OnAddStyle told) replaces it. Protected styles are kept.
// The handler sits on the editor and its chain of cell editors only during the call, and the
// previous ones come back also when an error passes.
using TRVATextStyleChange = std::function<void(TCustomViroZereEdit* Editor, TFontInfo* FontInfo, int StyleNo)>;
void RVAConvertTextStyles(TBasicAction* Sender, TRVAControlPanel* Panel, TCustomViroZereEdit* Editor, int UserData,
                          bool Recursive, const TRVATextStyleChange& Change);

class TrvActionTextStyles : public TrvAction {
  TAVRELO_PERSISTENT(TrvActionTextStyles, TrvAction)
 public:
  using TrvAction::TrvAction;
  // Changes FontInfo, a private copy of text style StyleNo of the editor's sheet.
  virtual void ApplyConversion(TCustomViroZereEdit* Editor, TFontInfo* FontInfo, int StyleNo, int UserData) = 0;
  // The Recursive argument of the editor's conversion (tables pass it to their cells).
  virtual bool RecursiveConversion() const { return true; }
  void ExecuteTarget(TObject* Target) override;
  bool AllowedInTextUI() const override { return false; }
  // One conversion of the editor's selection (and the typing style), one undo step.
  void ConvertStyles(TCustomViroZereEdit* Editor, int UserData);
  // The handler in the shape of the editor's OnStyleConversion event.
  void DoStyleConversion(TCustomViroZereEdit* Sender, int StyleNo, int UserData, bool AppliedToText, int& NewStyleNo);
};

// The families whose checked state follows the selection: the caret style decides, or, with a
// block of table cells selected, every text style in the chosen cells.
class TrvActionTextStyleToggle : public TrvActionTextStyles {
  TAVRELO_PERSISTENT(TrvActionTextStyleToggle, TrvActionTextStyles)
 public:
  using TrvActionTextStyles::TrvActionTextStyles;
  virtual bool StyleMatches(TFontInfo* FontInfo) = 0;
  void UpdateTarget(TObject* Target) override;
  void ApplyToItem(TCustomRVData* RVData, int ItemNo, TCustomViroZereEdit* Editor, void* Data) override;
  bool ContinueIteration(void* Data) override { return *static_cast<bool*>(Data); }

 protected:
  // Whether an error while updating also unchecks (the style-set family only disables).
  bool FUncheckOnError = true;
};

class TrvActionFontStyle : public TrvActionTextStyleToggle {
  TAVRELO_PERSISTENT(TrvActionFontStyle, TrvActionTextStyleToggle)
 public:
  TrvActionFontStyle(TComponent* AOwner, TFontStyle Style, TRVAMessageID Msg);
  // Asked for a style that carries the font style: whether it counts as carrying it.
  virtual bool IsStyleOn(TFontInfo* /*FontInfo*/) { return true; }
  bool StyleMatches(TFontInfo* FontInfo) override;
  void ApplyConversion(TCustomViroZereEdit* Editor, TFontInfo* FontInfo, int StyleNo, int UserData) override;
  TFontStyle GetFontStyle() const { return FFontStyle; }

 protected:
  TFontStyle FFontStyle;
};

class TrvActionFontBold : public TrvActionFontStyle {
  TAVRELO_PERSISTENT(TrvActionFontBold, TrvActionFontStyle)
 public:
  explicit TrvActionFontBold(TComponent* AOwner) : TrvActionFontStyle(AOwner, fsBold, rvam_act_Bold) {}
};
class TrvActionFontItalic : public TrvActionFontStyle {
  TAVRELO_PERSISTENT(TrvActionFontItalic, TrvActionFontStyle)
 public:
  explicit TrvActionFontItalic(TComponent* AOwner) : TrvActionFontStyle(AOwner, fsItalic, rvam_act_Italic) {}
};
// Counts only a normal single underline as underlined; adding it makes the underline normal.
class TrvActionFontUnderline : public TrvActionFontStyle {
  TAVRELO_PERSISTENT(TrvActionFontUnderline, TrvActionFontStyle)
 public:
  explicit TrvActionFontUnderline(TComponent* AOwner) : TrvActionFontStyle(AOwner, fsUnderline, rvam_act_Underline) {}
  bool IsStyleOn(TFontInfo* FontInfo) override { return FontInfo->UnderlineType == rvutNormal; }
};
class TrvActionFontStrikeout : public TrvActionFontStyle {
  TAVRELO_PERSISTENT(TrvActionFontStrikeout, TrvActionFontStyle)
 public:
  explicit TrvActionFontStrikeout(TComponent* AOwner) : TrvActionFontStyle(AOwner, fsStrikeOut, rvam_act_StrikeOut) {}
};

class TrvActionFontStyleEx : public TrvActionTextStyleToggle {
  TAVRELO_PERSISTENT(TrvActionFontStyleEx, TrvActionTextStyleToggle)
 public:
  TrvActionFontStyleEx(TComponent* AOwner, TRVFontStyle Style, TRVAMessageID Msg);
  bool StyleMatches(TFontInfo* FontInfo) override { return FontInfo->StyleEx.Contains(FFontStyleEx); }
  void ApplyConversion(TCustomViroZereEdit* Editor, TFontInfo* FontInfo, int StyleNo, int UserData) override;

 protected:
  TRVFontStyle FFontStyleEx;
};
class TrvActionFontAllCaps : public TrvActionFontStyleEx {
  TAVRELO_PERSISTENT(TrvActionFontAllCaps, TrvActionFontStyleEx)
 public:
  explicit TrvActionFontAllCaps(TComponent* AOwner) : TrvActionFontStyleEx(AOwner, rvfsAllCaps, rvam_act_AllCaps) {}
};
class TrvActionFontOverline : public TrvActionFontStyleEx {
  TAVRELO_PERSISTENT(TrvActionFontOverline, TrvActionFontStyleEx)
 public:
  explicit TrvActionFontOverline(TComponent* AOwner) : TrvActionFontStyleEx(AOwner, rvfsOverline, rvam_act_Overline) {}
};

class TrvActionSSScript : public TrvActionTextStyleToggle {
  TAVRELO_PERSISTENT(TrvActionSSScript, TrvActionTextStyleToggle)
 public:
  TrvActionSSScript(TComponent* AOwner, TRVSubSuperScriptType Type, TRVAMessageID Msg);
  bool StyleMatches(TFontInfo* FontInfo) override { return FontInfo->SubSuperScriptType == FType; }
  void ApplyConversion(TCustomViroZereEdit* Editor, TFontInfo* FontInfo, int StyleNo, int UserData) override;

 protected:
  TRVSubSuperScriptType FType;
};
class TrvActionSubscript : public TrvActionSSScript {
  TAVRELO_PERSISTENT(TrvActionSubscript, TrvActionSSScript)
 public:
  explicit TrvActionSubscript(TComponent* AOwner) : TrvActionSSScript(AOwner, rvsssSubscript, rvam_act_Subscript) {}
};
class TrvActionSuperscript : public TrvActionSSScript {
  TAVRELO_PERSISTENT(TrvActionSuperscript, TrvActionSSScript)
 public:
  explicit TrvActionSuperscript(TComponent* AOwner)
      : TrvActionSSScript(AOwner, rvsssSuperScript, rvam_act_Superscript) {}
};

class TrvActionTextBiDi : public TrvActionTextStyleToggle {
  TAVRELO_PERSISTENT(TrvActionTextBiDi, TrvActionTextStyleToggle)
 public:
  TrvActionTextBiDi(TComponent* AOwner, TRVBiDiMode Mode, TRVAMessageID Msg);
  bool StyleMatches(TFontInfo* FontInfo) override { return FontInfo->BiDiMode == FBiDiMode; }
  void ApplyConversion(TCustomViroZereEdit*, TFontInfo* FontInfo, int, int) override { FontInfo->BiDiMode = FBiDiMode; }

 protected:
  TRVBiDiMode FBiDiMode;
};
class TrvActionTextLTR : public TrvActionTextBiDi {
  TAVRELO_PERSISTENT(TrvActionTextLTR, TrvActionTextBiDi)
 public:
  explicit TrvActionTextLTR(TComponent* AOwner) : TrvActionTextBiDi(AOwner, rvbdLeftToRight, rvam_act_TextLTR) {}
};
class TrvActionTextRTL : public TrvActionTextBiDi {
  TAVRELO_PERSISTENT(TrvActionTextRTL, TrvActionTextBiDi)
 public:
  explicit TrvActionTextRTL(TComponent* AOwner) : TrvActionTextBiDi(AOwner, rvbdRightToLeft, rvam_act_TextRTL) {}
};

// ---- sizes ------------------------------------------------------------------------------------------

// The new size in whole points of each rule (halves round to the even neighbour).
int RVAGrowFontSize(int Size, int Percent, int MaxSize);
int RVAShrinkFontSize(int Size, int Percent, int MinSize);
int RVAGrowFontSizeOnePoint(int Size, int MaxSize);
int RVAShrinkFontSizeOnePoint(int Size, int MinSize);

class TrvActionFontShrinkGrow : public TrvActionTextStyles {
  TAVRELO_PERSISTENT(TrvActionFontShrinkGrow, TrvActionTextStyles)
 public:
  using TrvActionTextStyles::TrvActionTextStyles;
  int GetPercent() const { return FPercent; }
  void SetPercent(int v) { FPercent = v; }

 protected:
  int FPercent = 10;
};
class TrvActionFontGrow : public TrvActionFontShrinkGrow {
  TAVRELO_PERSISTENT(TrvActionFontGrow, TrvActionFontShrinkGrow)
 public:
  explicit TrvActionFontGrow(TComponent* AOwner);
  void ApplyConversion(TCustomViroZereEdit* Editor, TFontInfo* FontInfo, int StyleNo, int UserData) override;
  int GetMaxSize() const { return FMaxSize; }
  void SetMaxSize(int v) { FMaxSize = v; }

 private:
  int FMaxSize = 100;
};
class TrvActionFontShrink : public TrvActionFontShrinkGrow {
  TAVRELO_PERSISTENT(TrvActionFontShrink, TrvActionFontShrinkGrow)
 public:
  explicit TrvActionFontShrink(TComponent* AOwner);
  void ApplyConversion(TCustomViroZereEdit* Editor, TFontInfo* FontInfo, int StyleNo, int UserData) override;
  int GetMinSize() const { return FMinSize; }
  void SetMinSize(int v) { FMinSize = v; }

 private:
  int FMinSize = 1;
};
class TrvActionFontGrowOnePoint : public TrvActionTextStyles {
  TAVRELO_PERSISTENT(TrvActionFontGrowOnePoint, TrvActionTextStyles)
 public:
  explicit TrvActionFontGrowOnePoint(TComponent* AOwner);
  void ApplyConversion(TCustomViroZereEdit* Editor, TFontInfo* FontInfo, int StyleNo, int UserData) override;
  int GetMaxSize() const { return FMaxSize; }
  void SetMaxSize(int v) { FMaxSize = v; }

 private:
  int FMaxSize = 100;
};
class TrvActionFontShrinkOnePoint : public TrvActionTextStyles {
  TAVRELO_PERSISTENT(TrvActionFontShrinkOnePoint, TrvActionTextStyles)
 public:
  explicit TrvActionFontShrinkOnePoint(TComponent* AOwner);
  void ApplyConversion(TCustomViroZereEdit* Editor, TFontInfo* FontInfo, int StyleNo, int UserData) override;
  int GetMinSize() const { return FMinSize; }
  void SetMinSize(int v) { FMinSize = v; }

 private:
  int FMinSize = 1;
};

// ---- the font with the desktop's font dialog --------------------------------------------------------

class TrvActionFonts : public TrvActionTextStyles {
  TAVRELO_PERSISTENT(TrvActionFonts, TrvActionTextStyles)
 public:
  explicit TrvActionFonts(TComponent* AOwner);
  ~TrvActionFonts() override;
  // Name, size in whole points, colour, style and character set.
  TFont* GetFont() const { return FFont.get(); }
  void SetFont(const TFont& Value);
  // True: the desktop's font dialog asks first; false: Font is applied as it stands.
  bool GetUserInterface() const { return FUserInterface; }
  void SetUserInterface(bool v) { FUserInterface = v; }
  void ExecuteTarget(TObject* Target) override;
  void ApplyConversion(TCustomViroZereEdit* Editor, TFontInfo* FontInfo, int StyleNo, int UserData) override;

 protected:
  std::unique_ptr<TFont> FFont;
  bool FUserInterface = true;
};

// ---- colours ----------------------------------------------------------------------------------------

class TrvActionFontCustomColor : public TrvActionCustomColor {
  TAVRELO_PERSISTENT(TrvActionFontCustomColor, TrvActionCustomColor)
 public:
  using TrvActionCustomColor::TrvActionCustomColor;
  // Writes the action's colour into the style copy.
  virtual void SetColorInStyle(TCustomViroZereEdit* Editor, TFontInfo* FontInfo, int StyleNo, int UserData) = 0;
  void ApplyColor(TCustomViroZereEdit* Editor, int UserData) override;
};

class TrvActionFontColor : public TrvActionFontCustomColor {
  TAVRELO_PERSISTENT(TrvActionFontColor, TrvActionFontCustomColor)
 public:
  explicit TrvActionFontColor(TComponent* AOwner);
  void SetColorInStyle(TCustomViroZereEdit* Editor, TFontInfo* FontInfo, int StyleNo, int UserData) override;
  void GetCurrentColor(TCustomViroZereEdit* Editor, TColor& Color, TRVOpacity& Opacity) override;
};

// A hyperlink whose hover background equals its background keeps them equal.
class TrvActionFontBackColor : public TrvActionFontCustomColor {
  TAVRELO_PERSISTENT(TrvActionFontBackColor, TrvActionFontCustomColor)
 public:
  explicit TrvActionFontBackColor(TComponent* AOwner);
  void SetColorInStyle(TCustomViroZereEdit* Editor, TFontInfo* FontInfo, int StyleNo, int UserData) override;
  void GetCurrentColor(TCustomViroZereEdit* Editor, TColor& Color, TRVOpacity& Opacity) override;
};
