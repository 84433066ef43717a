/*
 * Changes the formatting of text by swapping style numbers: a shared style is copied, the copy is
 * changed, and the text gets the number of a style equal to the copy, added to the sheet if there
 * is none. The actions supply the change through ApplyConversion or SetColorInStyle, and
 * RVAConvertTextStyles runs it with a temporary handler installed in the editor. Toggles first
 * read the document in UpdateTarget, and the checked state found there decides whether the
 * conversion switches the attribute on or off. The size functions do the arithmetic for growing
 * and shrinking.
 */
#include "ui/actions/RVAFontActions.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "engine/document/CustomRVData.h"
#include "engine/editor/RVEdit.h"
#include "engine/foundation/RVError.h"
#include "engine/layout/RVFormattedData.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVStyle.h"
#include "platform/ui/FontDialog.h"
#include "ui/actions/RVAFuncs.h"

TAVRELO_CLASS_INFO(TrvActionTextStyles, TrvAction)
TAVRELO_CLASS_INFO(TrvActionTextStyleToggle, TrvActionTextStyles)
TAVRELO_CLASS_INFO(TrvActionFontStyle, TrvActionTextStyleToggle)
TAVRELO_CLASS_INFO(TrvActionFontBold, TrvActionFontStyle)
TAVRELO_CLASS_INFO(TrvActionFontItalic, TrvActionFontStyle)
TAVRELO_CLASS_INFO(TrvActionFontUnderline, TrvActionFontStyle)
TAVRELO_CLASS_INFO(TrvActionFontStrikeout, TrvActionFontStyle)
TAVRELO_CLASS_INFO(TrvActionFontStyleEx, TrvActionTextStyleToggle)
TAVRELO_CLASS_INFO(TrvActionFontAllCaps, TrvActionFontStyleEx)
TAVRELO_CLASS_INFO(TrvActionFontOverline, TrvActionFontStyleEx)
TAVRELO_CLASS_INFO(TrvActionSSScript, TrvActionTextStyleToggle)
TAVRELO_CLASS_INFO(TrvActionSubscript, TrvActionSSScript)
TAVRELO_CLASS_INFO(TrvActionSuperscript, TrvActionSSScript)
TAVRELO_CLASS_INFO(TrvActionTextBiDi, TrvActionTextStyleToggle)
TAVRELO_CLASS_INFO(TrvActionTextLTR, TrvActionTextBiDi)
TAVRELO_CLASS_INFO(TrvActionTextRTL, TrvActionTextBiDi)
TAVRELO_CLASS_INFO(TrvActionFontShrinkGrow, TrvActionTextStyles)
TAVRELO_CLASS_INFO(TrvActionFontGrow, TrvActionFontShrinkGrow)
TAVRELO_CLASS_INFO(TrvActionFontShrink, TrvActionFontShrinkGrow)
TAVRELO_CLASS_INFO(TrvActionFontGrowOnePoint, TrvActionTextStyles)
TAVRELO_CLASS_INFO(TrvActionFontShrinkOnePoint, TrvActionTextStyles)
TAVRELO_CLASS_INFO(TrvActionFonts, TrvActionTextStyles)
TAVRELO_CLASS_INFO(TrvActionFontCustomColor, TrvActionCustomColor)
TAVRELO_CLASS_INFO(TrvActionFontColor, TrvActionFontCustomColor)
TAVRELO_CLASS_INFO(TrvActionFontBackColor, TrvActionFontCustomColor)

// ---- shared ---------------------------------------------------------------------------------------

int RVAGetEffectiveTextStyle(TCustomRVData* RVData, int ItemNo) {
  TCustomRVItemInfo* Item = RVData->GetItem(ItemNo);
  int s = Item->StyleNo;
  // An item with a negative style number may still have an associated text style. If that is
  // negative too, the result is -1 and callers skip the item.
  if (s < 0) s = Item->GetAssociatedTextStyleNo();
  // The largest int stands for the default style of the paragraph. If the paragraph style has
  // DefStyleNo 5 the result starts from 5; with -1, no sheet or a ParaNo out of range it starts
  // from 0.
  const bool Default = s == std::numeric_limits<int>::max();
  if (Default) {
    TRVStyle* Sheet = RVData->GetRVStyle();
    const int d = Sheet && Item->ParaNo >= 0 && Item->ParaNo < Sheet->ParaStyles()->Count()
                      ? Sheet->ParaStyles()->Items(Item->ParaNo)->DefStyleNo
                      : -1;
    s = d >= 0 ? d : 0;
  }
  if (s < 0) return -1;
  const int t = RVData->GetStyleFromStyleTemplate(s, Item->ParaNo);
  // This query can write to the document: an item whose style template leads to another style is
  // moved to it. An item on the default style is left alone, so it goes on following its
  // paragraph.
  if (t != s && !Default) RVData->ModifyStyleNoByTemplate(Item, t);
  return t;
}

namespace {
// One answer of the conversion: the style replacing StyleNo (unchanged for a protected style).
void ConvertOneTextStyle(TBasicAction* Sender, TRVAControlPanel* Panel, TCustomViroZereEdit* Ed, int StyleNo,
                         bool AppliedToText, int& NewStyleNo, const TRVATextStyleChange& Change) {
  TRVStyle* Sheet = Ed->GetStyle();
  TFontInfos* Styles = Sheet->TextStyles();
  TFontInfo* S = Styles->Items(StyleNo);
  if (S->Protection.Contains(rvprStyleProtect)) return;
  // This protection counts just when the conversion is not applied to text; selected text in such
  // a style is still converted.
  if (!AppliedToText && S->Protection.Contains(rvprDoNotAutoSwitch)) return;
  // The change is made on a copy, because other text may use the same style and must not change
  // with it.
  std::unique_ptr<TFontInfo> C(static_cast<TFontInfo*>(Sheet->GetTextStyleClass()(nullptr)));
  C->Assign(S);
  Change(Ed, C.get(), StyleNo);
  // Three sources are tried in order: the panel's event, an existing style with equal properties,
  // and a new style. Searching before adding keeps repeated commands from filling the sheet with
  // duplicates.
  int n = Panel->DoOnStyleNeeded(Sender, Sheet, C.get());
  if (n < 0) n = Styles->FindSuchStyle(StyleNo, C.get(), AllTextStyleProperties);
  if (n < 0) {
    TFontInfo* Added = Styles->Add();
    Added->Assign(C.get());
    // Cleared after Assign, so that a value copied from the source style cannot stand. The event
    // follows when the new style is complete.
    Added->Standard = false;
    n = Styles->Count() - 1;
    Panel->DoOnAddStyle(Sender, Added);
  }
  NewStyleNo = n;
}
}  // namespace

void RVAConvertTextStyles(TBasicAction* Sender, TRVAControlPanel* Panel, TCustomViroZereEdit* Editor, int UserData,
                          bool Recursive, const TRVATextStyleChange& Change) {
  if (!Editor) return;
  // The temporary handler captures the arguments by reference and must not outlive this call. The
  // former handler is therefore put back on both paths, and an exception passes on to the caller
  // afterwards.
  const TRVStyleConversionEvent Old = Editor->OnStyleConversion;
  SetStyleConversionHandler(Editor,
                            [&](TCustomViroZereEdit* Ed, int StyleNo, int, bool AppliedToText, int& NewStyleNo) {
                              ConvertOneTextStyle(Sender, Panel, Ed, StyleNo, AppliedToText, NewStyleNo, Change);
                            });
  try {
    Editor->ApplyStyleConversion(UserData, Recursive);
  } catch (...) {
    SetStyleConversionHandler(Editor, Old);
    throw;
  }
  SetStyleConversionHandler(Editor, Old);
}

// ---- TrvActionTextStyles ------------------------------------------------------------------------------

void TrvActionTextStyles::ExecuteTarget(TObject* Target) { ConvertStyles(GetControl(Target), 0); }

void TrvActionTextStyles::ConvertStyles(TCustomViroZereEdit* Editor, int UserData) {
  // UserData goes to the editor and is also captured for ApplyConversion, since the shared
  // conversion does not hand it to the change function.
  RVAConvertTextStyles(this, GetControlPanel(), Editor, UserData, RecursiveConversion(),
                       [this, UserData](TCustomViroZereEdit* Ed, TFontInfo* C, int StyleNo) {
                         ApplyConversion(Ed, C, StyleNo, UserData);
                       });
}

void TrvActionTextStyles::DoStyleConversion(TCustomViroZereEdit* Sender, int StyleNo, int UserData, bool AppliedToText,
                                            int& NewStyleNo) {
  // Converts a single style by the same rules, without installing a handler or running over the
  // editor's text.
  ConvertOneTextStyle(
      this, GetControlPanel(), Sender, StyleNo, AppliedToText, NewStyleNo,
      [this, UserData](TCustomViroZereEdit* Ed, TFontInfo* C, int No) { ApplyConversion(Ed, C, No, UserData); });
}

// ---- toggles --------------------------------------------------------------------------------------------

void TrvActionTextStyleToggle::UpdateTarget(TObject* Target) {
  try {
    TCustomViroZereEdit* Editor = GetControl(Target);
    if (!IsAvailable() || !Editor || !Editor->GetStyle()) {
      SetChecked(false);
      SetEnabled(false);
      return;
    }
    SetEnabled(true);
    // From here on the innermost open editor is read, so inside a table cell the button shows the
    // state of the cell's text.
    Editor = Editor->GetTopLevelEditor();
    auto* Data = dynamic_cast<TCustomRVFormattedData*>(Editor->GetRVData());
    if (Data && Data->FPartialSelectedItem) {
      // ApplyToItem receives this flag as its Data and clears it at a mismatch. Two bold items and
      // a plain one give unchecked, so the next click makes all three bold. A walk that returns
      // false also counts as unchecked.
      bool Flag = true;
      const bool Walked = IterateRVData(Data, Editor, -1, -1, &Flag);
      SetChecked(Walked && Flag);
    } else {
      SetChecked(StyleMatches(Editor->GetStyle()->TextStyles()->Items(Editor->GetCurTextStyleNo())));
    }
  } catch (...) {
    // A document that cannot be read now disables the command; any other failure is a fault.
    RVRethrowUnlessDataError();
    // Subclasses can choose to keep the last check mark on an unreadable document; the command is
    // disabled either way.
    if (FUncheckOnError) SetChecked(false);
    SetEnabled(false);
  }
}

void TrvActionTextStyleToggle::ApplyToItem(TCustomRVData* RVData, int ItemNo, TCustomViroZereEdit* Editor, void* Data) {
  const int s = RVAGetEffectiveTextStyle(RVData, ItemNo);
  // Items without a text style have no say in the result.
  if (s < 0) return;
  if (!StyleMatches(Editor->GetStyle()->TextStyles()->Items(s))) *static_cast<bool*>(Data) = false;
}

TrvActionFontStyle::TrvActionFontStyle(TComponent* AOwner, TFontStyle Style, TRVAMessageID Msg)
    : TrvActionTextStyleToggle(AOwner), FFontStyle(Style) {
  FMessageID = Msg;
  SetCheckable(true);
}

bool TrvActionFontStyle::StyleMatches(TFontInfo* FontInfo) {
  return FontInfo->Style.Contains(FFontStyle) && IsStyleOn(FontInfo);
}

void TrvActionFontStyle::ApplyConversion(TCustomViroZereEdit*, TFontInfo* FontInfo, int, int) {
  // The checked state is the same for every style of one conversion, so a mixed selection comes
  // out uniform instead of each part being inverted.
  if (GetChecked()) {
    FontInfo->Style.Exclude(FFontStyle);
  } else {
    FontInfo->Style.Include(FFontStyle);
    // The underline kind is reset along with switching it on, so a kind left in the style from
    // before does not come back.
    if (FFontStyle == fsUnderline) FontInfo->UnderlineType = rvutNormal;
  }
}

TrvActionFontStyleEx::TrvActionFontStyleEx(TComponent* AOwner, TRVFontStyle Style, TRVAMessageID Msg)
    : TrvActionTextStyleToggle(AOwner), FFontStyleEx(Style) {
  FMessageID = Msg;
  // Unlike the other toggles here, these keep their check mark when the document cannot be read.
  FUncheckOnError = false;
  SetCheckable(true);
}

void TrvActionFontStyleEx::ApplyConversion(TCustomViroZereEdit*, TFontInfo* FontInfo, int, int) {
  if (GetChecked())
    FontInfo->StyleEx.Exclude(FFontStyleEx);
  else
    FontInfo->StyleEx.Include(FFontStyleEx);
}

TrvActionSSScript::TrvActionSSScript(TComponent* AOwner, TRVSubSuperScriptType Type, TRVAMessageID Msg)
    : TrvActionTextStyleToggle(AOwner), FType(Type) {
  FMessageID = Msg;
  SetCheckable(true);
}

void TrvActionSSScript::ApplyConversion(TCustomViroZereEdit*, TFontInfo* FontInfo, int, int) {
  // One field holds the position, so choosing superscript on subscript text replaces it. Switching
  // off gives normal text whichever of the two was set.
  FontInfo->SubSuperScriptType = GetChecked() ? rvsssNormal : FType;
}

TrvActionTextBiDi::TrvActionTextBiDi(TComponent* AOwner, TRVBiDiMode Mode, TRVAMessageID Msg)
    : TrvActionTextStyleToggle(AOwner), FBiDiMode(Mode) {
  FMessageID = Msg;
  SetCheckable(true);
}

// ---- sizes ------------------------------------------------------------------------------------------------

namespace {
// Nearest integer, halves to the even neighbour (the product is an integer, the division exact).
int RoundEven(long long Numerator, int Denominator) {
  // Relies on the default rounding mode, in which 1250 / 100 gives 12 and 1350 / 100 gives 14.
  return static_cast<int>(std::nearbyint(static_cast<long double>(Numerator) / Denominator));
}
}  // namespace

int RVAGrowFontSize(int Size, int Percent, int MaxSize) {
  int a = RoundEven(static_cast<long long>(Size) * (100 + Percent), 100);
  // Guarantees a visible step when rounding swallows the change: 4 grown by 10 percent is 4.4,
  // rounds back to 4 and becomes 5. A size of -4 becomes -5, as negative sizes grow away from
  // zero.
  if (a == Size) a = a > 0 ? a + 1 : a - 1;
  if (a > MaxSize) a = MaxSize;
  return a;
}

int RVAShrinkFontSize(int Size, int Percent, int MinSize) {
  int a = RoundEven(static_cast<long long>(100 - Percent) * Size, 100);
  // The same guarantee downwards: 4 less 10 percent is 3.6, rounds to 4 and becomes 3.
  if (a == Size) a = a > 0 ? a - 1 : a + 1;
  if (a > 0 && a < MinSize) a = MinSize;
  // Zero is not a usable result and slips past the minimum test above. Size 1 less 10 percent
  // rounds back to 1, steps to 0 and ends as 1.
  if (a == 0) a = 1;
  return a;
}

int RVAGrowFontSizeOnePoint(int Size, int MaxSize) {
  // The limit is compared by magnitude and the sign of the size is kept. With a maximum of 100, 12
  // becomes 13, -12 becomes -13, and -100 stays -100.
  const int m = std::abs(MaxSize);
  if (Size > 0) return Size + 1 > m ? m : Size + 1;
  const int a = Size - 1;
  return std::abs(a) > m ? -m : a;
}

int RVAShrinkFontSizeOnePoint(int Size, int MinSize) {
  // Mirrors the growing version: with a minimum of 1, 12 becomes 11, -12 becomes -11, and -1 would
  // reach 0 but stays -1.
  const int m = std::abs(MinSize);
  if (Size > 0) return Size - 1 < m ? m : Size - 1;
  const int a = Size + 1;
  return std::abs(a) < m ? -m : a;
}

TrvActionFontGrow::TrvActionFontGrow(TComponent* AOwner) : TrvActionFontShrinkGrow(AOwner) {
  FMessageID = rvam_act_FontGrow;
}
void TrvActionFontGrow::ApplyConversion(TCustomViroZereEdit*, TFontInfo* FontInfo, int, int) {
  // Each style is scaled from its own size, so text of different sizes keeps its differences apart
  // from rounding and the limit.
  FontInfo->SetSize(RVAGrowFontSize(FontInfo->GetSize(), FPercent, FMaxSize));
}

TrvActionFontShrink::TrvActionFontShrink(TComponent* AOwner) : TrvActionFontShrinkGrow(AOwner) {
  FMessageID = rvam_act_FontShrink;
}
void TrvActionFontShrink::ApplyConversion(TCustomViroZereEdit*, TFontInfo* FontInfo, int, int) {
  // Not an exact inverse of growing. At 10 percent, 15 grows to 16 (16.5 rounded to even), and 16
  // shrinks to 14.
  FontInfo->SetSize(RVAShrinkFontSize(FontInfo->GetSize(), FPercent, FMinSize));
}

TrvActionFontGrowOnePoint::TrvActionFontGrowOnePoint(TComponent* AOwner) : TrvActionTextStyles(AOwner) {
  FMessageID = rvam_act_FontGrow1Pt;
}
void TrvActionFontGrowOnePoint::ApplyConversion(TCustomViroZereEdit*, TFontInfo* FontInfo, int, int) {
  FontInfo->SetSize(RVAGrowFontSizeOnePoint(FontInfo->GetSize(), FMaxSize));
}

TrvActionFontShrinkOnePoint::TrvActionFontShrinkOnePoint(TComponent* AOwner) : TrvActionTextStyles(AOwner) {
  FMessageID = rvam_act_FontShrink1Pt;
}
void TrvActionFontShrinkOnePoint::ApplyConversion(TCustomViroZereEdit*, TFontInfo* FontInfo, int, int) {
  FontInfo->SetSize(RVAShrinkFontSizeOnePoint(FontInfo->GetSize(), FMinSize));
}

// ---- font -------------------------------------------------------------------------------------------------

TrvActionFonts::TrvActionFonts(TComponent* AOwner) : TrvActionTextStyles(AOwner), FFont(std::make_unique<TFont>()) {
  FMessageID = rvam_act_Font;
}

TrvActionFonts::~TrvActionFonts() = default;

void TrvActionFonts::SetFont(const TFont& Value) {
  // Copies these five attributes into the existing font object; other properties of Value are not
  // taken over.
  FFont->SetName(Value.GetName());
  FFont->SetSize(Value.GetSize());
  FFont->SetColor(Value.GetColor());
  FFont->SetStyle(Value.GetStyle());
  FFont->SetCharset(Value.GetCharset());
}

void TrvActionFonts::ExecuteTarget(TObject* Target) {
  TCustomViroZereEdit* Editor = GetControl(Target);
  if (!Editor) return;
  if (FUserInterface) {
    TCustomViroZereEdit* Top = Editor->GetTopLevelEditor();
    // The dialog opens with the font at the caret, which overwrites whatever FFont held. Without
    // the user interface this block is skipped and the font set beforehand is applied.
    Top->GetStyle()->TextStyles()->Items(Top->GetCurTextStyleNo())->AssignTo(*FFont);
    TFont Chosen;
    SetFont(*FFont);
    Chosen.SetName(FFont->GetName());
    Chosen.SetSize(FFont->GetSize());
    Chosen.SetColor(FFont->GetColor());
    Chosen.SetStyle(FFont->GetStyle());
    Chosen.SetCharset(FFont->GetCharset());
    // Cancelling leaves the document unchanged, but FFont then holds the font read from the caret.
    if (!ExecuteFontDialog(Chosen, GetDialogParentHandle(Editor))) return;
    SetFont(Chosen);
  }
  ConvertStyles(Editor, 0);
}

// The same font goes to every converted style, so differences in the attributes it carries
// disappear across the selection.
void TrvActionFonts::ApplyConversion(TCustomViroZereEdit*, TFontInfo* FontInfo, int, int) { FontInfo->Assign(*FFont); }

// ---- colours ----------------------------------------------------------------------------------------------

void TrvActionFontCustomColor::ApplyColor(TCustomViroZereEdit* Editor, int UserData) {
  // The colour actions do not descend from TrvActionTextStyles, so they call the shared conversion
  // themselves and supply SetColorInStyle as the change.
  RVAConvertTextStyles(this, GetControlPanel(), Editor, UserData, /*Recursive=*/true,
                       [this, UserData](TCustomViroZereEdit* Ed, TFontInfo* C, int StyleNo) {
                         SetColorInStyle(Ed, C, StyleNo, UserData);
                       });
}

TrvActionFontColor::TrvActionFontColor(TComponent* AOwner) : TrvActionFontCustomColor(AOwner) {
  FMessageID = rvam_act_TextColor;
  FColor = clWindowText;
  FDefaultColor = clWindowText;
}

void TrvActionFontColor::SetColorInStyle(TCustomViroZereEdit*, TFontInfo* FontInfo, int, int) {
  FontInfo->Color = FColor;
}

void TrvActionFontColor::GetCurrentColor(TCustomViroZereEdit* Editor, TColor& Color, TRVOpacity& Opacity) {
  // The colour comes from the current style of the innermost editor, not from a walk over the
  // selection, so mixed colours are not detected. The style gives no opacity here, hence the
  // constant.
  TCustomViroZereEdit* Top = Editor->GetTopLevelEditor();
  Color = Top->GetStyle()->TextStyles()->Items(Top->GetCurTextStyleNo())->Color;
  Opacity = 100000;
}

TrvActionFontBackColor::TrvActionFontBackColor(TComponent* AOwner) : TrvActionFontCustomColor(AOwner) {
  FMessageID = rvam_act_TextBackColor;
}

void TrvActionFontBackColor::SetColorInStyle(TCustomViroZereEdit*, TFontInfo* FontInfo, int, int) {
  // Has to run before BackColor changes, as it compares the old values. A link whose hover
  // background equals its normal one keeps them equal; a hover colour of its own is preserved.
  if (FontInfo->Jump && FontInfo->HoverBackColor == FontInfo->BackColor) FontInfo->HoverBackColor = FColor;
  FontInfo->BackColor = FColor;
}

void TrvActionFontBackColor::GetCurrentColor(TCustomViroZereEdit* Editor, TColor& Color, TRVOpacity& Opacity) {
  TCustomViroZereEdit* Top = Editor->GetTopLevelEditor();
  Color = Top->GetStyle()->TextStyles()->Items(Top->GetCurTextStyleNo())->BackColor;
  Opacity = 100000;
}
