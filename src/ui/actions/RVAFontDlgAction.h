// The font command with the program's own font dialog: it reads the selection into a set of
// values and a mask of the properties every selected run agrees on, shows the others as mixed,
// and applies exactly the properties the user left determined. The font name, size and script
// combos of the main window drive it without the dialog (one valid property and its value).
//
// The transfer between the values and the dialog (RVAFontValuesToForm, RVAFontValuesFromForm) is
// kept apart from the command so that the style templates' dialogs use it too.
#pragma once

#include "engine/styles/FontInfo.h"
#include "ui/actions/RVAFontActions.h"

class TfrmRVFont;

enum TRVFontInfoMainProperty {
  rvfimFontName,
  rvfimSize,
  rvfimCharset,
  rvfimBold,
  rvfimItalic,
  rvfimUnderline,
  rvfimStrikeout,
  rvfimOverline,
  rvfimAllCaps,
  rvfimVShift,
  rvfimColor,
  rvfimBackColor,
  rvfimCharScale,
  rvfimCharSpacing,
  rvfimSubSuperScriptType,
  rvfimUnderlineType,
  rvfimUnderlineColor
};
using TRVFontInfoMainProperties = TSet<TRVFontInfoMainProperty, 17>;
inline constexpr TRVFontInfoMainProperties RVAllFontInfoMainProperties =
    TRVFontInfoMainProperties::Range(rvfimFontName, rvfimUnderlineColor);

// The values the font dialog shows and returns, with the mask of the determined ones. Lengths
// are in the units of the style sheet they were read from.
struct TRVAFontValues {
  TRVFontInfoMainProperties ValidProperties;
  UnicodeString FontName = u"Arial";
  int FontSizeDouble = 20;
  TFontCharset Charset = DEFAULT_CHARSET;
  TColor Color = clWindowText;
  TFontStyles Style;
  TRVFontStyles StyleEx;
  int VShift = 0;
  int CharScale = 100;
  TRVStyleLength CharSpacing = 0;
  TRVSubSuperScriptType SubSuperScriptType = rvsssNormal;
  TRVUnderlineType UnderlineType = rvutNormal;
  TColor UnderlineColor = clNone;
  TColor BackColor = clNone;

  // Every value from the style (all valid).
  void ReadFrom(const TCustomRVFontInfo* S);
  // Removes from the mask each property whose value differs from the style's; the underline
  // kind and colour are compared only for an underlined style.
  void Intersect(const TCustomRVFontInfo* S);
  // Writes the valid values into the style; every other property stays.
  void ApplyTo(TCustomRVFontInfo* S) const;
};

// Fills the dialog's controls; what is not valid stays mixed. Sheet gives the units of lengths.
void RVAFontValuesToForm(TfrmRVFont* Form, const TRVAFontValues& Values, TRVStyle* Sheet);
// Reads the determined controls back (the mask starts empty). A size that is no number is left
// out. In the HTML interface the offset is reset and the scaling left at 100 %.
void RVAFontValuesFromForm(TfrmRVFont* Form, TRVAFontValues& Values, TRVStyle* Sheet);

class TrvActionFontEx : public TrvActionFonts {
  TAVRELO_PERSISTENT(TrvActionFontEx, TrvActionFonts)
 public:
  explicit TrvActionFontEx(TComponent* AOwner);
  void ExecuteTarget(TObject* Target) override;
  void ApplyConversion(TCustomViroZereEdit* Editor, TFontInfo* FontInfo, int StyleNo, int UserData) override;
  void ApplyToItem(TCustomRVData* RVData, int ItemNo, TCustomViroZereEdit* Editor, void* Data) override;
  bool ContinueIteration(void*) override { return !FValues.ValidProperties.Empty(); }

  // Reads the selection of the editor (its innermost cell editor) in one pass over its items.
  void GetFromEditor(TCustomViroZereEdit* Editor);
  // With the name valid and the script not: a name that has a symbol face gets the symbol script.
  void ApplySymbolCharset();

  TRVAFontValues& Values() { return FValues; }
  TRVFontInfoMainProperties GetValidProperties() const { return FValues.ValidProperties; }
  void SetValidProperties(TRVFontInfoMainProperties v) { FValues.ValidProperties = v; }
  // FontSizeDouble also sets Font's size (whole points).
  void SetFontSizeDouble(int v);
  bool AutoApplySymbolCharset = true;
  bool PreviewInList = true;

 private:
  TRVAFontValues FValues;
  int FLastStyle = -1;
};
