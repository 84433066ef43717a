// The paragraph commands with dialogs: the paragraph dialog (indents, spacing, line spacing,
// alignment, outline level, pagination, tab stops), paragraph border and background, and the fill
// colour of text, paragraphs, cells or a table. Each reads the selection into values with a mask
// of what every selected paragraph agrees on, lets the dialog show the rest as mixed, and applies
// only what stayed determined, as one undo step.
//
// The transfer between values and dialogs (RVAParaValuesToForm and the others) is kept apart
// from the commands so that the style templates' dialogs use it too.
#pragma once

#include <memory>

#include "engine/foundation/RVClasses.h"
#include "engine/styles/ParaInfo.h"
#include "ui/actions/RVAParaActions.h"

class TfrmRVPara;
class TfrmRVParaBrdr;

// ---- the paragraph dialog ----------------------------------------------------------------------------

enum TRVParaInfoMainProperty {
  rvpimFirstIndent,
  rvpimLeftIndent,
  rvpimRightIndent,
  rvpimSpaceBefore,
  rvpimSpaceAfter,
  rvpimAlignment,
  rvpimLastLineAlignment,
  rvpimOutlineLevel,
  rvpimLineSpacing,
  rvpimKeepLinesTogether,
  rvpimKeepWithNext,
  rvpimWidowOrphanControl,
  rvpimTabs
};
using TRVParaInfoMainProperties = TSet<TRVParaInfoMainProperty, 13>;
inline constexpr TRVParaInfoMainProperties RVAllParaInfoMainProperties =
    TRVParaInfoMainProperties::Range(rvpimFirstIndent, rvpimTabs);

// Lengths in the units of the style sheet they were read from.
struct TRVAParaValues {
  TRVAParaValues();
  TRVAParaValues(const TRVAParaValues& Source);
  TRVAParaValues& operator=(const TRVAParaValues& Source);
  ~TRVAParaValues();

  TRVParaInfoMainProperties ValidProperties;
  TRVAlignment Alignment = rvaLeft;
  TRVLastLineAlignment LastLineAlignment = rvllaDefault;
  bool LastLineAlignmentInitiated = false;
  TRVLineSpacingValue LineSpacing = 100;
  TRVLineSpacingType LineSpacingType = rvlsPercent;
  TRVStyleLength SpaceBefore = 0, LeftIndent = 0, FirstIndent = 0, RightIndent = 0, SpaceAfter = 0;
  bool KeepWithNext = false, KeepLinesTogether = false, WidowOrphanControl = false;
  int OutlineLevel = 0;
  bool DeleteAllTabs = false;
  TRVIntegerList TabsToDelete;
  std::unique_ptr<TRVTabInfos> Tabs;

  // Starts a read: the mask (without tabs when tabs are typed as spaces) and empty tab lists.
  void Start(bool WithTabs);
  // The first paragraph's values.
  void ReadFrom(TCustomRVParaInfo* P);
  // Removes each property a later paragraph disagrees on.
  void Intersect(TCustomRVParaInfo* P);
  // Writes the valid values into the style, keeps a bordered paragraph's indents outside its
  // border, then replaces the tab stops.
  void ApplyTo(TCustomRVParaInfo* P) const;
};

// Fills the dialog; Sheet gives the units, EditorLeftMargin and EditorRightMargin the sample's.
void RVAParaValuesToForm(TfrmRVPara* Form, const TRVAParaValues& Values, TRVStyle* Sheet);
// Reads the determined controls back (the mask starts empty).
void RVAParaValuesFromForm(TfrmRVPara* Form, TRVAParaValues& Values, TRVStyle* Sheet);

class TrvActionParagraph : public TrvActionParaStyles {
  TAVRELO_PERSISTENT(TrvActionParagraph, TrvActionParaStyles)
 public:
  explicit TrvActionParagraph(TComponent* AOwner);
  void ExecuteTarget(TObject* Target) override;
  void ApplyConversion(TCustomViroZereEdit* Editor, TParaInfo* ParaInfo, int StyleNo, int UserData) override;
  void ApplyToItem(TCustomRVData* RVData, int ItemNo, TCustomViroZereEdit* Editor, void* Data) override;
  bool ContinueIteration(void*) override { return !FValues.ValidProperties.Empty(); }
  void GetFromEditor(TCustomViroZereEdit* Editor);
  TRVAParaValues& Values() { return FValues; }
  bool GetUserInterface() const { return FUserInterface; }
  void SetUserInterface(bool v) { FUserInterface = v; }

 private:
  TRVAParaValues FValues;
  int FLastPara = -1;
  bool FUserInterface = true;
};

// ---- border and background ---------------------------------------------------------------------------

enum TRVParaInfoBorderProperty {
  rvpibBackground_Color,
  rvpibBackground_Opacity,
  rvpibBackground_BO_Left,
  rvpibBackground_BO_Top,
  rvpibBackground_BO_Right,
  rvpibBackground_BO_Bottom,
  rvpibBorder_Color,
  rvpibBorder_Style,
  rvpibBorder_Width,
  rvpibBorder_InternalWidth,
  rvpibBorder_BO_Left,
  rvpibBorder_BO_Top,
  rvpibBorder_BO_Right,
  rvpibBorder_BO_Bottom,
  rvpibBorder_Vis_Left,
  rvpibBorder_Vis_Top,
  rvpibBorder_Vis_Right,
  rvpibBorder_Vis_Bottom
};
using TRVParaInfoBorderProperties = TSet<TRVParaInfoBorderProperty, 18>;
inline constexpr TRVParaInfoBorderProperties RVAllParaInfoBorderProperties =
    TRVParaInfoBorderProperties::Range(rvpibBackground_Color, rvpibBorder_Vis_Bottom);

// Removes from Valid each property on which the two border/background pairs differ.
void RVAIntersectBorderProperties(TRVParaInfoBorderProperties& Valid, TRVBorder* Border, TRVBackgroundRect* Background,
                                  TRVBorder* OtherBorder, TRVBackgroundRect* OtherBackground);
// Copies the valid properties into a paragraph style; then keeps its indents and spacing
// outside the border and at least at the background's padding.
void RVAApplyBorderProperties(const TRVParaInfoBorderProperties& Valid, TRVBorder* Border,
                              TRVBackgroundRect* Background, TCustomRVParaInfo* P);

class TrvActionParaBorder : public TrvActionParaStyles {
  TAVRELO_PERSISTENT(TrvActionParaBorder, TrvActionParaStyles)
 public:
  explicit TrvActionParaBorder(TComponent* AOwner);
  ~TrvActionParaBorder() override;
  void ExecuteTarget(TObject* Target) override;
  void ApplyConversion(TCustomViroZereEdit* Editor, TParaInfo* ParaInfo, int StyleNo, int UserData) override;
  void ApplyToItem(TCustomRVData* RVData, int ItemNo, TCustomViroZereEdit* Editor, void* Data) override;
  bool ContinueIteration(void*) override { return !FValidProperties.Empty(); }
  void GetFromEditor(TCustomViroZereEdit* Editor);
  TRVBorder* GetBorder() const { return FBorder.get(); }
  TRVBackgroundRect* GetBackground() const { return FBackground.get(); }
  TRVParaInfoBorderProperties GetValidProperties() const { return FValidProperties; }
  void SetValidProperties(TRVParaInfoBorderProperties v) { FValidProperties = v; }
  bool GetUserInterface() const { return FUserInterface; }
  void SetUserInterface(bool v) { FUserInterface = v; }

 private:
  std::unique_ptr<TRVBorder> FBorder;
  std::unique_ptr<TRVBackgroundRect> FBackground;
  TRVParaInfoBorderProperties FValidProperties;
  int FLastPara = -1;
  bool FUserInterface = true;
};

// ---- fill colour ---------------------------------------------------------------------------------------

enum TRVAFillColorApplyToElement { rvafcaText, rvafcaParagraph, rvafcaCell, rvafcaTable };
using TRVAFillColorApplyToSet = TSet<TRVAFillColorApplyToElement, 4>;

class TrvActionFillColor : public TrvAction {
  TAVRELO_PERSISTENT(TrvActionFillColor, TrvAction)
 public:
  explicit TrvActionFillColor(TComponent* AOwner);
  bool AllowedInTextUI() const override { return false; }
  void ExecuteTarget(TObject* Target) override;
  void ApplyToItem(TCustomRVData* RVData, int ItemNo, TCustomViroZereEdit* Editor, void* Data) override;
  TRVAFillColorApplyToSet AllowApplyingTo{rvafcaText, rvafcaParagraph, rvafcaCell, rvafcaTable};

 private:
  void Walk(TCustomViroZereEdit* Editor);
  TColor FTextColor = clNone, FParaColor = clNone;
  TRVOpacity FParaOpacity = 100000;
  TRVRect FPadding;
  TRVBooleanRect FUsePadding{false};
  bool FTextColorSet = false, FParaColorSet = false;
  bool FTextColorMultiple = false, FParaColorMultiple = false, FParaOpacityMultiple = false;
};
