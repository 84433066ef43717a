/*
 * Changes paragraph formatting, special-character display and the document colour from commands.
 * Paragraph commands share one path: the editor is asked to convert the styles in use, a temporary
 * handler copies each style, the action alters the copy, and the paragraph is moved to a matching
 * or newly added style. Toggles also work in the other direction, reading the styles at the caret
 * or in a selection to set their check mark. Indent commands add list levels and an undo group
 * around the same path, while the last two actions work on editors as a whole.
 */
#include "ui/actions/RVAParaActions.h"

#include <algorithm>

#include "engine/document/CustomRVData.h"
#include "engine/editor/RVEdit.h"
#include "engine/foundation/RVError.h"
#include "engine/layout/RVFormattedData.h"
#include "engine/styles/RVStyle.h"
#include "engine/viewer/RVIntProperty.h"
#include "ui/actions/RVAFuncs.h"

TAVRELO_CLASS_INFO(TrvActionParaStyles, TrvAction)
TAVRELO_CLASS_INFO(TrvActionParaStyleToggle, TrvActionParaStyles)
TAVRELO_CLASS_INFO(TrvActionWordWrap, TrvActionParaStyleToggle)
TAVRELO_CLASS_INFO(TrvActionAlignment, TrvActionParaStyleToggle)
TAVRELO_CLASS_INFO(TrvActionAlignLeft, TrvActionAlignment)
TAVRELO_CLASS_INFO(TrvActionAlignRight, TrvActionAlignment)
TAVRELO_CLASS_INFO(TrvActionAlignCenter, TrvActionAlignment)
TAVRELO_CLASS_INFO(TrvActionAlignCustomJustify, TrvActionAlignment)
TAVRELO_CLASS_INFO(TrvActionAlignJustify, TrvActionAlignCustomJustify)
TAVRELO_CLASS_INFO(TrvActionAlignDistribute, TrvActionAlignCustomJustify)
TAVRELO_CLASS_INFO(TrvActionParaBiDi, TrvActionParaStyleToggle)
TAVRELO_CLASS_INFO(TrvActionParaLTR, TrvActionParaBiDi)
TAVRELO_CLASS_INFO(TrvActionParaRTL, TrvActionParaBiDi)
TAVRELO_CLASS_INFO(TrvActionIndent, TrvActionParaStyles)
TAVRELO_CLASS_INFO(TrvActionIndentInc, TrvActionIndent)
TAVRELO_CLASS_INFO(TrvActionIndentDec, TrvActionIndent)
TAVRELO_CLASS_INFO(TrvActionLineSpacing, TrvActionParaStyleToggle)
TAVRELO_CLASS_INFO(TrvActionLineSpacing100, TrvActionLineSpacing)
TAVRELO_CLASS_INFO(TrvActionLineSpacing150, TrvActionLineSpacing)
TAVRELO_CLASS_INFO(TrvActionLineSpacing200, TrvActionLineSpacing)
TAVRELO_CLASS_INFO(TrvActionParaCustomColor, TrvActionCustomColor)
TAVRELO_CLASS_INFO(TrvActionParaColor, TrvActionParaCustomColor)
TAVRELO_CLASS_INFO(TrvActionParaColorAndPadding, TrvActionParaColor)
TAVRELO_CLASS_INFO(TrvActionShowSpecialCharacters, TrvAction)
TAVRELO_CLASS_INFO(TrvActionColor, TrvActionCustomColor)

// ---- the conversion --------------------------------------------------------------------------------

namespace {
// Paragraphs refer to styles by number and may share one, so the change is made on a copy and only
// the number is replaced. A protected style returns early and leaves NewStyleNo as the caller set
// it. Otherwise the panel's handler may name the style to use; a negative answer leads to a search
// for an equal style, and only when that fails too is a new one added. This order keeps the style
// list from growing with duplicates.
void ConvertOneParaStyle(TBasicAction* Sender, TRVAControlPanel* Panel, TCustomViroZereEdit* Ed, int StyleNo,
                         int& NewStyleNo, const TRVAParaStyleChange& Change) {
  TRVStyle* Sheet = Ed->GetStyle();
  TParaInfos* Styles = Sheet->ParaStyles();
  TParaInfo* S = Styles->Items(StyleNo);
  if (S->Options.Contains(rvpaoStyleProtect)) return;
  std::unique_ptr<TParaInfo> C(static_cast<TParaInfo*>(Sheet->GetParaStyleClass()(nullptr)));
  C->Assign(S);
  Change(Ed, C.get(), StyleNo);
  int n = Panel->DoOnStyleNeeded(Sender, Sheet, C.get());
  if (n < 0) n = Styles->FindSuchStyle(StyleNo, C.get(), AllParaStyleProperties);
  if (n < 0) {
    TParaInfo* Added = Styles->Add();
    Added->Assign(C.get());
    // Set after Assign, so the added style is non-standard whatever the source style was.
    Added->Standard = false;
    n = Styles->Count() - 1;
    Panel->DoOnAddStyle(Sender, Added);
  }
  NewStyleNo = n;
}

// Raises a length to a minimum and never lowers it: 3 with a minimum of 8 becomes 8, while 20
// stays 20.
void RaiseTo(TRVStyleLength& Value, TRVStyleLength Min) { Value = std::max(Value, Min); }
}  // namespace

// Borrows the editor's conversion event for one run. The handler holds references to this call's
// arguments, so it must not outlive the call; that is why the old handler is put back both after a
// normal end and before an exception is passed on. The handler ignores the user data the editor
// hands it, so a Change that needs the value must capture it itself.
void RVAConvertParaStyles(TBasicAction* Sender, TRVAControlPanel* Panel, TCustomViroZereEdit* Editor, int UserData,
                          const TRVAParaStyleChange& Change) {
  if (!Editor) return;
  const TRVStyleConversionEvent Old = Editor->OnParaStyleConversion;
  SetParaStyleConversionHandler(Editor, [&](TCustomViroZereEdit* Ed, int StyleNo, int, bool, int& NewStyleNo) {
    ConvertOneParaStyle(Sender, Panel, Ed, StyleNo, NewStyleNo, Change);
  });
  try {
    Editor->ApplyParaStyleConversion(UserData, /*Recursive=*/true);
  } catch (...) {
    SetParaStyleConversionHandler(Editor, Old);
    throw;
  }
  SetParaStyleConversionHandler(Editor, Old);
}

// Makes room for the border on all four sides. With a total width of 2 and a left offset of 5, a
// left indent of 4 becomes 7 and one of 10 stays. Without a border style nothing changes, even if
// offsets are set.
void RVAKeepIndentsOutsideBorder(TParaInfo* P) {
  TRVBorder* B = P->Border();
  if (B->Style == rvbNone) return;
  const TRVStyleLength w = B->GetTotalWidth();
  TRVRect* o = B->BorderOffsets();
  RaiseTo(P->LeftIndent, w + o->Left);
  RaiseTo(P->RightIndent, w + o->Right);
  if (P->GetSpaceBefore() < w + o->Top) P->SetSpaceBefore(w + o->Top);
  if (P->GetSpaceAfter() < w + o->Bottom) P->SetSpaceAfter(w + o->Bottom);
}

TrvActionParaStyles::TrvActionParaStyles(TComponent* AOwner) : TrvAction(AOwner) { FMessageID = rvam_act_Paragraph; }

void TrvActionParaStyles::ExecuteTarget(TObject* Target) { ConvertStyles(GetControl(Target), 0); }

// Hands every style met in the run to this action's ApplyConversion, which is all that a derived
// command has to supply.
void TrvActionParaStyles::ConvertStyles(TCustomViroZereEdit* Editor, int UserData) {
  RVAConvertParaStyles(this, GetControlPanel(), Editor, UserData,
                       [this, UserData](TCustomViroZereEdit* Ed, TParaInfo* C, int StyleNo) {
                         ApplyConversion(Ed, C, StyleNo, UserData);
                       });
}

// Converts a single style by the same rules as ConvertStyles, but installs no handler and starts
// no run, so it fits where the caller already goes through the styles.
void TrvActionParaStyles::DoParaStyleConversion(TCustomViroZereEdit* Sender, int StyleNo, int UserData, bool,
                                                int& NewStyleNo) {
  ConvertOneParaStyle(
      this, GetControlPanel(), Sender, StyleNo, NewStyleNo,
      [this, UserData](TCustomViroZereEdit* Ed, TParaInfo* C, int No) { ApplyConversion(Ed, C, No, UserData); });
}

// ---- toggles -----------------------------------------------------------------------------------------

TrvActionParaStyleToggle::TrvActionParaStyleToggle(TComponent* AOwner) : TrvActionParaStyles(AOwner) {
  SetCheckable(true);
}

// Computes the check mark in one of two ways. With a partially selected item, the items are walked
// and all their paragraphs must match; otherwise only the current paragraph's style counts.
// FInverted then flips the result, so an inverted toggle is checked in the walk as soon as one
// paragraph fails to match.
void TrvActionParaStyleToggle::UpdateTarget(TObject* Target) {
  try {
    TCustomViroZereEdit* Editor = GetControl(Target);
    if (Editor) Editor = Editor->GetTopLevelEditor();
    if (!IsAvailable() || !Editor || !Editor->GetStyle()) {
      SetChecked(false);
      SetEnabled(false);
      return;
    }
    SetEnabled(true);
    auto* Data = dynamic_cast<TCustomRVFormattedData*>(Editor->GetRVData());
    if (Data && Data->FPartialSelectedItem) {
      bool Flag = true;
      // Flag starts true and the walk can only clear it. If the walk reports false, the command is
      // unchecked, inverted or not, because Flag then says nothing.
      const bool Walked = IterateRVData(Data, Editor, -1, -1, &Flag);
      SetChecked(Walked && (FInverted ? !Flag : Flag));
    } else {
      const bool m = StyleMatches(Editor->GetStyle()->ParaStyles()->Items(Editor->GetCurParaStyleNo()));
      SetChecked(FInverted ? !m : m);
    }
  } catch (...) {
    // A document that cannot be read now disables the command; any other failure is a fault.
    RVRethrowUnlessDataError();
    SetChecked(false);
    SetEnabled(false);
  }
}

// Called for the items of the walk begun in UpdateTarget; Data is that method's Flag. A match
// leaves it alone, so the order of items does not matter, and items with a negative paragraph
// number are skipped.
void TrvActionParaStyleToggle::ApplyToItem(TCustomRVData* RVData, int ItemNo, TCustomViroZereEdit* Editor, void* Data) {
  const int p = RVData->GetItemPara(ItemNo);
  if (p < 0) return;
  if (!StyleMatches(Editor->GetStyle()->ParaStyles()->Items(p))) *static_cast<bool*>(Data) = false;
}

TrvActionWordWrap::TrvActionWordWrap(TComponent* AOwner) : TrvActionParaStyleToggle(AOwner) {
  FMessageID = rvam_act_WordWrap;
  FInverted = true;
}

// The check mark is read again for each converted style, so it must stay unchanged during the run
// for a mixed selection to end up uniform.
void TrvActionWordWrap::ApplyConversion(TCustomViroZereEdit*, TParaInfo* P, int, int) {
  // Checked means the paragraphs wrap: running turns wrapping off.
  if (GetChecked())
    P->Options.Include(rvpaoNoWrap);
  else
    P->Options.Exclude(rvpaoNoWrap);
}

TrvActionAlignment::TrvActionAlignment(TComponent* AOwner, TRVAlignment Alignment, TRVAMessageID Msg)
    : TrvActionParaStyleToggle(AOwner), FAlignment(Alignment) {
  FMessageID = Msg;
}

void TrvActionAlignment::ApplyConversion(TCustomViroZereEdit*, TParaInfo* P, int, int) { P->Alignment = FAlignment; }

TrvActionAlignCustomJustify::TrvActionAlignCustomJustify(TComponent* AOwner, TRVAlignment Alignment, TRVAMessageID Msg,
                                                         TRVLastLineAlignment LastLine)
    : TrvActionAlignment(AOwner, Alignment, Msg), FLastLineAlignment(LastLine) {}

void TrvActionAlignCustomJustify::ApplyConversion(TCustomViroZereEdit*, TParaInfo* P, int, int) {
  P->Alignment = FAlignment;
  // Without the flag, the paragraph keeps the last-line alignment it already has.
  if (FUseLastLineAlignment) P->LastLineAlignment = FLastLineAlignment;
}

TrvActionParaBiDi::TrvActionParaBiDi(TComponent* AOwner, TRVBiDiMode Mode, TRVAMessageID Msg)
    : TrvActionParaStyleToggle(AOwner), FBiDiMode(Mode) {
  FMessageID = Msg;
}

// Mirrors left and right alignment along with the direction; centred and justified text keeps its
// setting. The early return makes the command repeatable: a left-aligned left-to-right paragraph
// becomes right-aligned when switched to right-to-left, and running the command again must not
// flip it back.
void TrvActionParaBiDi::ApplyConversion(TCustomViroZereEdit*, TParaInfo* P, int, int) {
  if (P->BiDiMode == FBiDiMode) return;
  P->BiDiMode = FBiDiMode;
  if (P->Alignment == rvaLeft)
    P->Alignment = rvaRight;
  else if (P->Alignment == rvaRight)
    P->Alignment = rvaLeft;
  if (P->LastLineAlignment == rvllaLeft)
    P->LastLineAlignment = rvllaRight;
  else if (P->LastLineAlignment == rvllaRight)
    P->LastLineAlignment = rvllaLeft;
}

TrvActionLineSpacing::TrvActionLineSpacing(TComponent* AOwner, int Percent, TRVAMessageID Msg)
    : TrvActionParaStyleToggle(AOwner), FLineSpacing(Percent) {
  FMessageID = Msg;
}

// Value and type are set together, since the number means a percentage only with rvlsPercent; a
// style may have had another type before.
void TrvActionLineSpacing::ApplyConversion(TCustomViroZereEdit*, TParaInfo* P, int, int) {
  P->LineSpacing = FLineSpacing;
  P->LineSpacingType = rvlsPercent;
}

// ---- indents -------------------------------------------------------------------------------------------

void TrvActionIndent::ConvertToPixels() {
  // The step is taken to be in the panel's current UnitsProgram, so the conversion must run before
  // the panel changes to the new unit.
  FIndentStep = TRVStyle::GetAsPixelsEx(FIndentStep, GetControlPanel()->UnitsProgram);
}
void TrvActionIndent::ConvertToTwips() {
  FIndentStep = TRVStyle::GetAsTwipsEx(FIndentStep, GetControlPanel()->UnitsProgram);
}
void TrvActionIndentInc::ConvertToPixels() {
  // The maximum and the step are converted together because RunIndent reads both in the same unit.
  FIndentMax = TRVStyle::GetAsPixelsEx(FIndentMax, GetControlPanel()->UnitsProgram);
  TrvActionIndent::ConvertToPixels();
}
void TrvActionIndentInc::ConvertToTwips() {
  FIndentMax = TRVStyle::GetAsTwipsEx(FIndentMax, GetControlPanel()->UnitsProgram);
  TrvActionIndent::ConvertToTwips();
}

// Runs the indent change and the list-level change as one undo group, so a single undo reverts
// both. The group is closed on failure as well, otherwise later edits would join it. A derived
// command passes the list-level change as LevelDelta.
void TrvActionIndent::RunIndent(TObject* Target, int LevelDelta) {
  TCustomViroZereEdit* Editor = GetControl(Target);
  if (!Editor) return;
  TCustomViroZereEdit* Top = Editor->GetTopLevelEditor();
  TRVStyle* Sheet = Editor->GetStyle();
  const TRVStyleUnits Units = GetControlPanel()->UnitsProgram;
  Top->BeginUndoGroup(rvutPara);
  Top->SetUndoGroupMode(/*GroupUndo=*/true);
  try {
    // The working copies in the style sheet's units must be ready before ConvertStyles, because
    // ApplyConversion reads them and not the stored values.
    if (auto* Inc = dynamic_cast<TrvActionIndentInc*>(this))
      Inc->FIndentMaxTmp = Sheet->DifferentUnitsToUnits(Inc->FIndentMax, Units);
    FIndentStepTmp = Sheet->DifferentUnitsToUnits(FIndentStep, Units);
    ConvertStyles(Editor, 0);
    Editor->ChangeListLevels(LevelDelta);
  } catch (...) {
    Top->SetUndoGroupMode(/*GroupUndo=*/false);
    throw;
  }
  Top->SetUndoGroupMode(/*GroupUndo=*/false);
}

// Tells which side is the leading one. A paragraph without its own direction takes the editor's;
// if that is unspecified too, the left side is used.
bool TrvActionIndent::IndentsRight(TParaInfo* P, TCustomViroZereEdit* Editor) {
  TRVBiDiMode m = P->BiDiMode;
  if (m == rvbdUnspecified) m = Editor->GetBiDiMode();
  return m == rvbdRightToLeft;
}

TrvActionIndentInc::TrvActionIndentInc(TComponent* AOwner) : TrvActionIndent(AOwner) {
  FMessageID = rvam_act_IndentInc;
}

void TrvActionIndentInc::ApplyConversion(TCustomViroZereEdit* Editor, TParaInfo* P, int, int) {
  TRVStyleLength& Indent = IndentsRight(P, Editor) ? P->RightIndent : P->LeftIndent;
  // The sum is capped: with a step of 24 and a maximum of 240, an indent of 230 becomes 240, not
  // 254.
  Indent = std::min(Indent + FIndentStepTmp, FIndentMaxTmp);
}

TrvActionIndentDec::TrvActionIndentDec(TComponent* AOwner) : TrvActionIndent(AOwner) {
  FMessageID = rvam_act_IndentDec;
}

void TrvActionIndentDec::ApplyConversion(TCustomViroZereEdit* Editor, TParaInfo* P, int, int) {
  const bool Right = IndentsRight(P, Editor->GetTopLevelEditor());
  TRVStyleLength& Indent = Right ? P->RightIndent : P->LeftIndent;
  // Stops at zero, then limits a hanging first line so that it does not start before the margin.
  // With an indent of 40, a first-line indent of -30 and a step of 24, the indent becomes 16 and
  // the first line -16.
  Indent = std::max<TRVStyleLength>(Indent - FIndentStepTmp, 0);
  if (Indent + P->FirstIndent < 0) P->FirstIndent = -Indent;
  // Comes last so that room for the border wins over the decrease. Indent is a reference into the
  // style, so raising it here changes the paragraph itself.
  if (P->Border()->Style != rvbNone) {
    TRVRect* o = P->Border()->BorderOffsets();
    RaiseTo(Indent, P->Border()->GetTotalWidth() + (Right ? o->Right : o->Left));
  }
}

// ---- paragraph colour ------------------------------------------------------------------------------------

void TrvActionParaCustomColor::ApplyColor(TCustomViroZereEdit* Editor, int UserData) {
  // Calls the shared conversion directly, as this class descends from the colour actions and has
  // no ConvertStyles of its own.
  RVAConvertParaStyles(this, GetControlPanel(), Editor, UserData,
                       [this, UserData](TCustomViroZereEdit* Ed, TParaInfo* C, int StyleNo) {
                         SetColorInStyle(Ed, C, StyleNo, UserData);
                       });
}

TrvActionParaColor::TrvActionParaColor(TComponent* AOwner) : TrvActionParaCustomColor(AOwner) {
  FMessageID = rvam_act_ParaColor;
  FOpacity = 100000;
}

bool TrvActionParaColor::AllowOpacityInUI() {
  const TRVAUserInterface ui = GetControlPanel()->UserInterface;
  return ui == rvauiFull || ui == rvauiHTML;
}

void TrvActionParaColor::SetColorInStyle(TCustomViroZereEdit*, TParaInfo* P, int, int) {
  P->Background()->Color = FColor;
  // Where the user interface offers no opacity, the style keeps the value it had.
  if (AllowOpacityInUI()) P->Background()->Opacity = FOpacity;
}

// Reports the style of the current paragraph alone, even when a selection covers paragraphs of
// other colours.
void TrvActionParaColor::GetCurrentColor(TCustomViroZereEdit* Editor, TColor& Color, TRVOpacity& Opacity) {
  TCustomViroZereEdit* Top = Editor->GetTopLevelEditor();
  TParaInfo* P = Top->GetStyle()->ParaStyles()->Items(Top->GetCurParaStyleNo());
  Color = P->Background()->Color;
  Opacity = P->Background()->Opacity;
}

TrvActionParaColorAndPadding::TrvActionParaColorAndPadding(TComponent* AOwner)
    : TrvActionParaColor(AOwner),
      FPadding(std::make_unique<TRVRect>()),
      FUsePadding(std::make_unique<TRVBooleanRect>(true)) {}

TrvActionParaColorAndPadding::~TrvActionParaColorAndPadding() = default;

// Changes only the sides marked in FUsePadding, and a negative FOpacity leaves the opacity alone.
// Each padding also acts as a minimum for the indent or spacing on its side: a left padding of 8
// lifts a left indent of 3 to 8 but leaves 20. Larger indents are kept, so reducing the padding
// later does not shrink them.
void TrvActionParaColorAndPadding::SetColorInStyle(TCustomViroZereEdit*, TParaInfo* P, int, int) {
  TRVBackgroundRect* B = P->Background();
  B->Color = FColor;
  if (FOpacity >= 0) B->Opacity = FOpacity;
  TRVRect* o = B->BorderOffsets();
  if (FUsePadding->Left) {
    o->Left = FPadding->Left;
    RaiseTo(P->LeftIndent, FPadding->Left);
  }
  if (FUsePadding->Right) {
    o->Right = FPadding->Right;
    RaiseTo(P->RightIndent, FPadding->Right);
  }
  if (FUsePadding->Top) {
    o->Top = FPadding->Top;
    if (P->GetSpaceBefore() < FPadding->Top) P->SetSpaceBefore(FPadding->Top);
  }
  if (FUsePadding->Bottom) {
    o->Bottom = FPadding->Bottom;
    if (P->GetSpaceAfter() < FPadding->Bottom) P->SetSpaceAfter(FPadding->Bottom);
  }
}

// ---- document-level ----------------------------------------------------------------------------------------

TrvActionShowSpecialCharacters::TrvActionShowSpecialCharacters(TComponent* AOwner) : TrvAction(AOwner) {
  FMessageID = rvam_act_ShowSpecialCharacters;
  SetCheckable(true);
}

void TrvActionShowSpecialCharacters::ExecuteTarget(TObject* Target) {
  TCustomViroZereEdit* Editor = GetControl(Target);
  if (!Editor) return;
  // Read once before the loop, which changes this same option. Every nested in-place editor then
  // gets the outer editor's new state, even if its own differed.
  const bool Shown = Editor->GetOptions().Contains(rvoShowSpecialCharacters);
  for (TCustomViroZereEdit* Ed = Editor; Ed; Ed = dynamic_cast<TCustomViroZereEdit*>(Ed->GetInplaceEditor())) {
    TRVOptions o = Ed->GetOptions();
    if (Shown) {
      o.Exclude(rvoShowSpecialCharacters);
      o.Exclude(rvoShowHiddenText);
      if (FShowCheckpoints) o.Exclude(rvoShowCheckpoints);
    } else {
      o.Include(rvoShowSpecialCharacters);
      o.Include(rvoShowHiddenText);
      if (FShowCheckpoints) o.Include(rvoShowCheckpoints);
    }
    Ed->SetOptions(o);
  }
  // One reformat of the outer editor after the loop, when the nested editors have their options as
  // well; showing or hiding hidden text alters the layout.
  Editor->Reformat();
}

void TrvActionShowSpecialCharacters::UpdateTarget(TObject* Target) {
  TCustomViroZereEdit* Editor = IsAvailable() ? GetControl(Target) : nullptr;
  SetEnabled(IsAvailable());
  SetChecked(Editor && Editor->GetOptions().Contains(rvoShowSpecialCharacters));
}

TrvActionColor::TrvActionColor(TComponent* AOwner) : TrvActionCustomColor(AOwner) {
  FMessageID = rvam_act_Color;
  FColor = clWindow;
  FDefaultColor = clWindow;
}

void TrvActionColor::UpdateTarget(TObject* /*Target*/) {
  TRVAControlPanel* Panel = GetControlPanel();
  // Depends on the panel and this action only, not on the target, so the command can be enabled
  // with no editor present.
  SetEnabled(Panel->ActionsEnabled && !GetDisabled() && Panel->UserInterface != rvauiText &&
             Panel->UserInterface != rvauiRTF);
}

// An equal colour ends here, without a change or an event. Without rvfoSaveBack the colour is set
// directly as an editor property; with it, the change goes through the editing call and needs
// CanChange.
void TrvActionColor::ApplyColor(TCustomViroZereEdit* Editor, int) {
  if (Editor->GetColor() == FColor) return;
  if (!Editor->GetRVFOptions().Contains(rvfoSaveBack))
    Editor->SetColor(FColor);
  else if (Editor->CanChange())
    Editor->SetIntPropertyEd(rvipColor, static_cast<int>(FColor), /*AutoReformat=*/true);
  GetControlPanel()->DoOnBackgroundChange(this, Editor);
}

void TrvActionColor::GetCurrentColor(TCustomViroZereEdit* Editor, TColor& Color, TRVOpacity& Opacity) {
  Color = Editor->GetColor();
  // An editor with no colour of its own shows the style sheet's, so that one is reported as
  // current.
  if (Color == clNone && Editor->GetStyle()) Color = Editor->GetStyle()->Color;
  Opacity = 100000;
}
