/*
 * Character formatting travels here as a record of values with a set of valid properties; a
 * property missing from the set is mixed in the selection or left open by the user. The command
 * merges the styles of the selected items into the record, fills the dialog from it, reads the
 * dialog back on OK, and then the inherited conversion applies the record to a copy of each style
 * in use. Without the user interface the record is applied as it stands. Sizes in the record are
 * half points, while FFont takes whole points.
 */
#include "ui/actions/RVAFontDlgAction.h"

#include <cmath>

#include "engine/editor/RVEdit.h"
#include "engine/styles/RVStyle.h"
#include "platform/ui/DlgPages.h"
#include "platform/ui/FontCombos.h"
#include "platform/ui/FontDialog.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/dialogs/RVFontDlg.h"

// ---- values ---------------------------------------------------------------------------------------

void TRVAFontValues::ReadFrom(const TCustomRVFontInfo* S) {
  // One style is fully known, so the whole set becomes valid, replacing any earlier one; Intersect
  // then narrows it.
  ValidProperties = RVAllFontInfoMainProperties;
  FontName = S->FontName;
  FontSizeDouble = S->SizeDouble;
  Charset = S->Charset;
  Color = S->Color;
  Style = S->Style;
  StyleEx = S->StyleEx;
  VShift = S->VShift;
  CharScale = S->CharScale;
  CharSpacing = S->CharSpacing;
  SubSuperScriptType = S->SubSuperScriptType;
  UnderlineType = S->UnderlineType;
  UnderlineColor = S->UnderlineColor;
  BackColor = S->BackColor;
}

// Merges one more style: a property that differs loses its flag, while the first style's value
// stays in the field. Bold 12 pt met by bold 14 pt keeps bold valid and drops the size. Flags are
// never added back, so repeated styles do no harm.
void TRVAFontValues::Intersect(const TCustomRVFontInfo* S) {
  TRVFontInfoMainProperties& V = ValidProperties;
  auto Drop = [&V](TRVFontInfoMainProperty p, bool Differs) {
    if (Differs) V.Exclude(p);
  };
  // Names that SameFontName accepts as equal count as one font, even when their spelling differs.
  if (V.Contains(rvfimFontName) && FontName != S->FontName && !SameFontName(FontName, S->FontName))
    V.Exclude(rvfimFontName);
  Drop(rvfimSize, FontSizeDouble != S->SizeDouble);
  Drop(rvfimCharset, Charset != S->Charset);
  Drop(rvfimColor, Color != S->Color);
  Drop(rvfimBackColor, BackColor != S->BackColor);
  Drop(rvfimBold, Style.Contains(fsBold) != S->Style.Contains(fsBold));
  Drop(rvfimItalic, Style.Contains(fsItalic) != S->Style.Contains(fsItalic));
  Drop(rvfimUnderline, Style.Contains(fsUnderline) != S->Style.Contains(fsUnderline));
  Drop(rvfimStrikeout, Style.Contains(fsStrikeOut) != S->Style.Contains(fsStrikeOut));
  Drop(rvfimOverline, StyleEx.Contains(rvfsOverline) != S->StyleEx.Contains(rvfsOverline));
  Drop(rvfimAllCaps, StyleEx.Contains(rvfsAllCaps) != S->StyleEx.Contains(rvfsAllCaps));
  Drop(rvfimVShift, VShift != S->VShift);
  Drop(rvfimCharScale, CharScale != S->CharScale);
  Drop(rvfimCharSpacing, CharSpacing != S->CharSpacing);
  Drop(rvfimSubSuperScriptType, SubSuperScriptType != S->SubSuperScriptType);
  // A later style without underline shows no underline type or colour, so its stored ones must not
  // make these properties mixed.
  if (S->Style.Contains(fsUnderline)) {
    Drop(rvfimUnderlineType, UnderlineType != S->UnderlineType);
    Drop(rvfimUnderlineColor, UnderlineColor != S->UnderlineColor);
  }
}

// Writes valid properties only, so whatever was mixed keeps each style's own value. A valid flag
// can also clear: bold valid but absent from Style removes bold.
void TRVAFontValues::ApplyTo(TCustomRVFontInfo* S) const {
  const TRVFontInfoMainProperties& V = ValidProperties;
  if (V.Contains(rvfimFontName)) S->FontName = FontName;
  if (V.Contains(rvfimSize)) S->SizeDouble = FontSizeDouble;
  if (V.Contains(rvfimCharset)) S->Charset = Charset;
  if (V.Contains(rvfimColor)) S->Color = Color;
  if (V.Contains(rvfimBackColor)) S->BackColor = BackColor;
  auto SetFlag = [&](TRVFontInfoMainProperty p, TFontStyle f) {
    if (!V.Contains(p)) return;
    if (Style.Contains(f))
      S->Style.Include(f);
    else
      S->Style.Exclude(f);
  };
  SetFlag(rvfimBold, fsBold);
  SetFlag(rvfimItalic, fsItalic);
  SetFlag(rvfimUnderline, fsUnderline);
  // Tests the target after its underline flag is settled, so this must follow the call above. With
  // underline mixed, a style already underlined still takes the new type and colour, and one
  // without is left alone.
  if (S->Style.Contains(fsUnderline)) {
    if (V.Contains(rvfimUnderlineType)) S->UnderlineType = UnderlineType;
    if (V.Contains(rvfimUnderlineColor)) S->UnderlineColor = UnderlineColor;
  }
  SetFlag(rvfimStrikeout, fsStrikeOut);
  auto SetEx = [&](TRVFontInfoMainProperty p, TRVFontStyle f) {
    if (!V.Contains(p)) return;
    if (StyleEx.Contains(f))
      S->StyleEx.Include(f);
    else
      S->StyleEx.Exclude(f);
  };
  SetEx(rvfimOverline, rvfsOverline);
  SetEx(rvfimAllCaps, rvfsAllCaps);
  if (V.Contains(rvfimVShift)) S->VShift = VShift;
  if (V.Contains(rvfimCharScale)) S->CharScale = CharScale;
  if (V.Contains(rvfimCharSpacing)) S->CharSpacing = CharSpacing;
  if (V.Contains(rvfimSubSuperScriptType)) S->SubSuperScriptType = SubSuperScriptType;
}

// ---- the dialog's controls ----------------------------------------------------------------------------

void RVAFontValuesToForm(TfrmRVFont* F, const TRVAFontValues& Values, TRVStyle* Sheet) {
  const TRVFontInfoMainProperties& V = Values.ValidProperties;
  TRVAControlPanel* Panel = F->GetControlPanel();
  F->GetSampleStyle()->Units = Sheet->Units;
  // Grey stands for a mixed property. RVAFontValuesFromForm leaves grey boxes out of the valid
  // set, so an untouched one changes nothing.
  auto Check = [&](TDlgCheckBox* cb, TRVFontInfoMainProperty p, bool On) {
    cb->SetState(V.Contains(p) ? (On ? dcsChecked : dcsUnchecked) : dcsGrayed);
  };
  Check(F->cbB, rvfimBold, Values.Style.Contains(fsBold));
  Check(F->cbI, rvfimItalic, Values.Style.Contains(fsItalic));
  Check(F->cbS, rvfimStrikeout, Values.Style.Contains(fsStrikeOut));
  Check(F->cbO, rvfimOverline, Values.StyleEx.Contains(rvfsOverline));
  Check(F->cbAC, rvfimAllCaps, Values.StyleEx.Contains(rvfsAllCaps));
  // Item 0 is no underline and item n is type n - 1, hence the + 1 here and the - 1 on reading
  // back.
  if (V.Contains(rvfimUnderline)) {
    if (!Values.Style.Contains(fsUnderline)) {
      F->cmbUnderline->SetItemIndex(0);
      F->cmbUnderlineColor->SetEnabled(false);
    } else if (V.Contains(rvfimUnderlineType)) {
      F->cmbUnderline->SetItemIndex(Values.UnderlineType + 1);
    }
  }
  // Must follow the block above, which disables the colour box for text without underline; the
  // colour is then shown as undecided instead of as a choice.
  if (V.Contains(rvfimUnderlineColor)) {
    if (F->cmbUnderlineColor->GetEnabled())
      F->cmbUnderlineColor->SetChosenColor(Values.UnderlineColor);
    else
      F->cmbUnderlineColor->SetIndeterminate(true);
  }
  F->cmbFont->SetCaption(V.Contains(rvfimFontName) ? Values.FontName : UnicodeString());
  if (V.Contains(rvfimColor)) F->cmbColor->SetChosenColor(Values.Color);
  if (V.Contains(rvfimBackColor)) F->cmbBackColor->SetChosenColor(Values.BackColor);
  // The index stays -1 both for a mixed name and for a font missing from the list; only the second
  // gets its caption set again below.
  int FontIndex = -1;
  if (V.Contains(rvfimFontName))
    for (int i = 0; i < F->cmbFont->Count(); ++i)
      if (SameFontName(F->cmbFont->ItemText(i), Values.FontName)) {
        FontIndex = i;
        break;
      }
  F->cmbFont->SetItemIndex(FontIndex);
  // A font that is not installed: the box shows the name the text asks for, as the tool bar does.
  if (FontIndex < 0 && V.Contains(rvfimFontName)) F->cmbFont->SetCaption(Values.FontName);
  F->cmbFontClick();
  F->cmbSize->SetCaption(V.Contains(rvfimSize) ? TRVFontSizeComboBox::GetFontSizeText(Values.FontSizeDouble,
                                                                                      F->cmbSize->GetDecimalSeparator())
                                               : UnicodeString());
  F->cmbCharset->SetItemIndex(V.Contains(rvfimCharset) ? F->cmbCharset->IndexOfCharset(Values.Charset) : -1);
  const TRVUnits Small = GetSmallLengthUnits(Panel);
  if (V.Contains(rvfimCharSpacing)) {
    // The box holds the amount and the radio buttons the sign: -20 in sheet units shows 20
    // converted to the panel's small unit, with rbCond checked. Zero checks rbExp.
    F->seSpacing->SetValue(Sheet->GetAsRVUnits(std::abs(Values.CharSpacing), Small));
    (Values.CharSpacing < 0 ? F->rbCond : F->rbExp)->SetChecked(true);
  }
  if (V.Contains(rvfimCharScale)) F->seCharScale->SetValue(Values.CharScale);
  if (V.Contains(rvfimVShift)) {
    // A shift of 0 checks neither button here, and it reads back as 0 whichever is checked.
    if (Values.VShift < 0) F->rbDown->SetChecked(true);
    if (Values.VShift > 0) F->rbUp->SetChecked(true);
    F->seShift->SetValue(std::abs(Values.VShift));
  }
  if (V.Contains(rvfimSubSuperScriptType)) {
    switch (Values.SubSuperScriptType) {
      case rvsssNormal: F->rbNormal->SetChecked(true); break;
      case rvsssSubscript: F->rbSub->SetChecked(true); break;
      case rvsssSuperScript: F->rbSuper->SetChecked(true); break;
    }
  }
}

void RVAFontValuesFromForm(TfrmRVFont* F, TRVAFontValues& Values, TRVStyle* Sheet) {
  // The sets start empty and gain a flag only from a control that holds a decision. Other fields
  // of Values keep their earlier contents without a flag, so ApplyTo passes over them.
  TRVFontInfoMainProperties V;
  TFontStyles Style;
  TRVFontStyles StyleEx;
  auto Read = [&](TDlgCheckBox* cb, TRVFontInfoMainProperty p, auto& Set, auto Flag) {
    if (cb->GetState() == dcsGrayed) return;
    V.Include(p);
    if (cb->GetChecked()) Set.Include(Flag);
  };
  Read(F->cbB, rvfimBold, Style, fsBold);
  Read(F->cbI, rvfimItalic, Style, fsItalic);
  Read(F->cbS, rvfimStrikeout, Style, fsStrikeOut);
  if (F->cbO->GetVisible()) Read(F->cbO, rvfimOverline, StyleEx, rvfsOverline);
  Read(F->cbAC, rvfimAllCaps, StyleEx, rvfsAllCaps);
  // Item 0 makes underline valid but off, with no type; item 3 gives underline with type 2.
  if (const int u = F->cmbUnderline->GetItemIndex(); u >= 0) {
    V.Include(rvfimUnderline);
    if (u > 0) {
      Style.Include(fsUnderline);
      V.Include(rvfimUnderlineType);
      Values.UnderlineType = static_cast<TRVUnderlineType>(u - 1);
    }
  }
  if (F->cmbUnderlineColor->GetEnabled() && !F->cmbUnderlineColor->GetIndeterminate()) {
    V.Include(rvfimUnderlineColor);
    Values.UnderlineColor = F->cmbUnderlineColor->GetChosenColor();
  }
  Values.Style = Style;
  Values.StyleEx = StyleEx;
  if (const UnicodeString Name = F->cmbFont->GetCaption(); !Name.empty()) {
    V.Include(rvfimFontName);
    Values.FontName = Name;
  }
  // A size of 10.5 pt is stored as 21. An empty box, or text GetHalfPoints does not accept, leaves
  // the size out and each style keeps its own.
  if (!F->cmbSize->GetCaption().empty()) {
    int Half = 0;
    if (F->cmbSize->GetHalfPoints(Half)) {
      V.Include(rvfimSize);
      Values.FontSizeDouble = Half;
    }
  }
  if (const int c = F->cmbCharset->GetItemIndex(); c >= 0) {
    V.Include(rvfimCharset);
    Values.Charset = static_cast<TFontCharset>(F->cmbCharset->GetCharsets(c));
  }
  TRVAControlPanel* Panel = F->GetControlPanel();
  if (!F->seSpacing->GetIndeterminate()) {
    V.Include(rvfimCharSpacing);
    const TRVStyleLength Sp = Sheet->RVUnitsToUnits(F->seSpacing->GetValue(), GetSmallLengthUnits(Panel));
    Values.CharSpacing = F->rbCond->GetChecked() ? -Sp : Sp;
  }
  if (F->gbCharScale->GetVisible() && !F->seCharScale->GetIndeterminate()) {
    V.Include(rvfimCharScale);
    Values.CharScale = static_cast<int>(F->seCharScale->AsInteger());
  }
  if (F->gbVShift->GetVisible() && !F->seShift->GetIndeterminate()) {
    V.Include(rvfimVShift);
    const int s = static_cast<int>(F->seShift->AsInteger());
    Values.VShift = F->rbUp->GetChecked() ? s : -s;
  }
  if (!F->cmbColor->GetIndeterminate()) {
    V.Include(rvfimColor);
    Values.Color = F->cmbColor->GetChosenColor();
  }
  if (!F->cmbBackColor->GetIndeterminate()) {
    V.Include(rvfimBackColor);
    Values.BackColor = F->cmbBackColor->GetChosenColor();
  }
  // With none of the three checked the property stays out of the set.
  if (F->rbNormal->GetChecked()) {
    V.Include(rvfimSubSuperScriptType);
    Values.SubSuperScriptType = rvsssNormal;
  } else if (F->rbSuper->GetChecked()) {
    V.Include(rvfimSubSuperScriptType);
    Values.SubSuperScriptType = rvsssSuperScript;
  } else if (F->rbSub->GetChecked()) {
    V.Include(rvfimSubSuperScriptType);
    Values.SubSuperScriptType = rvsssSubscript;
  }
  // Comes after the shift and scale boxes were read, so it overrides whatever they gave.
  if (Panel->UserInterface == rvauiHTML) {
    // The HTML interface has no offset and no scaling: both go back to normal, and normal
    // scaling is 100 %, not 0 (which would give text no width).
    V.Include(rvfimVShift);
    Values.VShift = 0;
    V.Include(rvfimCharScale);
    Values.CharScale = 100;
  }
  Values.ValidProperties = V;
}

// ---- the command ------------------------------------------------------------------------------------------

TAVRELO_CLASS_INFO(TrvActionFontEx, TrvActionFonts)

TrvActionFontEx::TrvActionFontEx(TComponent* AOwner) : TrvActionFonts(AOwner) { FValues.ValidProperties = {}; }

// Integer division drops the half point for FFont: 21 stays 21 in the record, but FFont gets 10.
// ValidProperties is not touched, so ApplyTo writes the size only if rvfimSize is already in the
// set.
void TrvActionFontEx::SetFontSizeDouble(int v) {
  FValues.FontSizeDouble = v;
  FFont->SetSize(v / 2);
}

void TrvActionFontEx::GetFromEditor(TCustomViroZereEdit* Editor) {
  Editor = Editor->GetTopLevelEditor();
  FValues.ValidProperties = RVAllFontInfoMainProperties;
  int First = -1, Last = -1;
  GetSelectedItemRange(Editor, First, Last);
  // Without a selected range, the item at the caret is the whole range.
  if (First < 0) {
    First = Last = Editor->GetCurItemNo();
  }
  // Tells ApplyToItem that no style has been read yet. Without this reset the first style would be
  // intersected with values left from an earlier run.
  FLastStyle = -1;
  if (First >= 0) IterateRVData(Editor->GetRVData(), Editor, First, Last, nullptr);
  if (FLastStyle < 0) {
    // No text item (an empty selection of objects): the typing style.
    FValues.ReadFrom(Editor->GetStyle()->TextStyles()->Items(Editor->GetCurTextStyleNo()));
  }
  // FFont cannot express a mixed property, so it receives the first style's value even where the
  // flag was dropped.
  FFont->SetName(FValues.FontName);
  FFont->SetSize(FValues.FontSizeDouble / 2);
  FFont->SetColor(FValues.Color);
  FFont->SetStyle(FValues.Style);
  FFont->SetCharset(FValues.Charset);
}

void TrvActionFontEx::ApplyToItem(TCustomRVData* RVData, int ItemNo, TCustomViroZereEdit* Editor, void*) {
  const int s = RVAGetEffectiveTextStyle(RVData, ItemNo);
  // Items without a text style are passed over, and so is a repeat of the previous style. For
  // styles 3, 3, 5, 3 the first is read, the second skipped, and the last two intersected.
  if (s < 0 || s == FLastStyle) return;
  TFontInfo* S = Editor->GetStyle()->TextStyles()->Items(s);
  if (FLastStyle < 0)
    FValues.ReadFrom(S);
  else
    FValues.Intersect(S);
  FLastStyle = s;
}

// Acts only when the font name is agreed and the charset is still open, so a charset already
// decided wins.
void TrvActionFontEx::ApplySymbolCharset() {
  const TRVFontInfoMainProperties& V = FValues.ValidProperties;
  if (!AutoApplySymbolCharset || V.Contains(rvfimCharset) || !V.Contains(rvfimFontName) || FValues.FontName.empty())
    return;
  if (FontHasSymbolFace(FValues.FontName.substr(0, 31))) {
    // Without this flag ApplyTo would ignore the charset set below.
    FValues.ValidProperties.Include(rvfimCharset);
    FValues.Charset = SYMBOL_CHARSET;
    FFont->SetCharset(SYMBOL_CHARSET);
  }
}

void TrvActionFontEx::ExecuteTarget(TObject* Target) {
  TCustomViroZereEdit* Editor = GetControl(Target);
  if (!Editor) return;
  // The selection is not read on this path: FValues must have been filled beforehand, flags
  // included.
  if (!FUserInterface) {
    ApplySymbolCharset();
    ConvertStyles(Editor, 0);
    return;
  }
  // The charset rule needs the merged values and must run before the form is filled, because
  // reading the form back rebuilds the valid set from the controls.
  GetFromEditor(Editor);
  ApplySymbolCharset();
  TfrmRVFont Dialog(GetDialogOwner(Editor), GetControlPanel(), /*UseVCLThemeColors=*/false);
  Dialog.cmbFont->SetPreview(PreviewInList);
  TRVStyle* Sheet = Editor->GetStyle();
  RVAFontValuesToForm(&Dialog, FValues, Sheet);
  UnicodeString Preview = Editor->GetTopLevelEditor()->GetSelTextW();
  // Only the first line of the selection serves as preview; a selection that begins with a line
  // break gives an empty one.
  if (const auto cr = Preview.find_first_of(u"\r\n"); cr != UnicodeString::npos) Preview.resize(cr);
  Dialog.PreviewString = Preview;
  // Cancelling leaves the text alone, but FValues and FFont already hold what was read from the
  // selection.
  if (Dialog.ShowModal() != mrOk) return;
  RVAFontValuesFromForm(&Dialog, FValues, Sheet);
  ConvertStyles(Editor, 0);
}

// The result depends on the copy and FValues alone, so FValues must be final before ConvertStyles
// is called.
void TrvActionFontEx::ApplyConversion(TCustomViroZereEdit*, TFontInfo* FontInfo, int, int) {
  FValues.ApplyTo(FontInfo);
}
