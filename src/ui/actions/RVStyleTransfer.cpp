/*
 * Turns a style template's partial formatting into dialog values and back. Each Set function reads
 * the template's text or paragraph style, translates its valid set into the dialog's own numbering
 * (through FontMap, ParaMap or BorderProp; the hover pair works on the controls directly) and
 * fills the form. Each Get function goes the other way: it writes what came back determined into
 * the same style object and gathers those properties in a set. It ends with one formula, valid set
 * = (old set - mask) + determined, so the mask functions decide what a dialog can take away from a
 * template.
 */
#include "ui/actions/RVStyleTransfer.h"

#include "engine/styles/RVStyle.h"
#include "ui/actions/RVAFontDlgAction.h"
#include "ui/actions/RVAParaDlgActions.h"
#include "ui/actions/dialogs/RVFontDlg.h"
#include "ui/actions/dialogs/RVHypDlg.h"
#include "ui/actions/dialogs/RVParaBrdrDlg.h"
#include "ui/actions/dialogs/RVParaDlg.h"

namespace {

// The font dialog's properties as the dialog numbers them and as templates do.
constexpr struct {
  // A property without a row here is neither shown as defined by SetStyleTemplateToFontForm nor
  // given back by GetStyleTemplateFromFontForm, so a new control of the dialog needs its row as
  // well as its place in RVFontDialogMask.
  TRVFontInfoMainProperty Main;
  TRVFontInfoProperty Prop;
} FontMap[] = {
    {rvfimFontName, rvfiFontName},
    {rvfimSize, rvfiSize},
    {rvfimCharset, rvfiCharset},
    {rvfimBold, rvfiBold},
    {rvfimItalic, rvfiItalic},
    {rvfimUnderline, rvfiUnderline},
    {rvfimStrikeout, rvfiStrikeout},
    {rvfimOverline, rvfiOverline},
    {rvfimAllCaps, rvfiAllCaps},
    {rvfimVShift, rvfiVShift},
    {rvfimColor, rvfiColor},
    {rvfimBackColor, rvfiBackColor},
    {rvfimCharScale, rvfiCharScale},
    {rvfimCharSpacing, rvfiCharSpacing},
    {rvfimSubSuperScriptType, rvfiSubSuperScriptType},
    {rvfimUnderlineType, rvfiUnderlineType},
    {rvfimUnderlineColor, rvfiUnderlineColor},
};

// The line spacing type has no row: it travels with rvpimLineSpacing, and
// GetStyleTemplateFromParaForm adds rvpiLineSpacingType itself. The rows for tabs and last line
// alignment serve only the way into the dialog, since the form reports those two separately on the
// way back.
constexpr struct {
  TRVParaInfoMainProperty Main;
  TRVParaInfoProperty Prop;
} ParaMap[] = {
    {rvpimFirstIndent, rvpiFirstIndent},
    {rvpimLeftIndent, rvpiLeftIndent},
    {rvpimRightIndent, rvpiRightIndent},
    {rvpimSpaceBefore, rvpiSpaceBefore},
    {rvpimSpaceAfter, rvpiSpaceAfter},
    {rvpimAlignment, rvpiAlignment},
    {rvpimLastLineAlignment, rvpiLastLineAlignment},
    {rvpimOutlineLevel, rvpiOutlineLevel},
    {rvpimLineSpacing, rvpiLineSpacing},
    {rvpimKeepLinesTogether, rvpiKeepLinesTogether},
    {rvpimKeepWithNext, rvpiKeepWithNext},
    {rvpimWidowOrphanControl, rvpiWidowOrphanControl},
    {rvpimTabs, rvpiTabs},
};

// The border dialog numbers its properties in the order of the paragraph's own, from the
// background colour on.
TRVParaInfoProperty BorderProp(TRVParaInfoBorderProperty p) {
  // An offset, not a table: rvpibBackground_Color gives rvpiBackground_Color, the member after it
  // gives the next one, and so on to rvpibBorder_Vis_Bottom. A member inserted or moved in only
  // one of the two enumerations would shift all pairs behind it.
  return static_cast<TRVParaInfoProperty>(rvpiBackground_Color + (p - rvpibBackground_Color));
}

}  // namespace

TRVFontInfoProperties RVFontDialogMask() {
  // rvfiBiDiMode has no row in FontMap, so it can be taken out of a valid set through this mask
  // but is not put back by GetStyleTemplateFromFontForm.
  return {rvfiFontName,    rvfiSize,          rvfiCharset,       rvfiBold,      rvfiItalic,
          rvfiUnderline,   rvfiStrikeout,     rvfiOverline,      rvfiAllCaps,   rvfiSubSuperScriptType,
          rvfiVShift,      rvfiColor,         rvfiBackColor,     rvfiCharScale, rvfiBiDiMode,
          rvfiCharSpacing, rvfiUnderlineType, rvfiUnderlineColor};
}

TRVFontInfoProperties RVHoverDialogMask() {
  // The same four properties that GetStyleTemplateFromHypHoverForm can add back. The ordinary font
  // properties are absent, so editing the hover colours leaves them defined as they were.
  return {rvfiHoverBackColor, rvfiHoverColor, rvfiHoverUnderline, rvfiHoverUnderlineColor};
}

TRVParaInfoProperties RVParaDialogMask() {
  // The direction, no-wrap and read-only properties have no row in ParaMap; they are here only to
  // be taken away. The border and background properties are left to the other mask, so the two
  // paragraph dialogs do not undo each other.
  return {rvpiFirstIndent,       rvpiLeftIndent,   rvpiRightIndent,        rvpiSpaceBefore, rvpiSpaceAfter,
          rvpiAlignment,         rvpiLineSpacing,  rvpiLineSpacingType,    rvpiNoWrap,      rvpiReadOnly,
          rvpiKeepLinesTogether, rvpiKeepWithNext, rvpiWidowOrphanControl, rvpiTabs,        rvpiBiDiMode,
          rvpiOutlineLevel};
}

TRVParaInfoProperties RVParaBorderDialogMask() { return BackgroundParaProperties + BorderParaProperties; }

// ---- font ------------------------------------------------------------------------------------------

void SetStyleTemplateToFontForm(TfrmRVFont* Form, TRVStyleTemplate* Template, TRVStyle* StyleSheet,
                                TRVAControlPanel* /*Panel*/) {
  TRVAFontValues Values;
  Values.ReadFrom(Template->TextStyle());
  // What ReadFrom marked as valid is dropped: here the template's own set decides what the dialog
  // shows as known, and the values of the other properties are of no interest.
  Values.ValidProperties.Clear();
  for (const auto& m : FontMap)
    if (Template->ValidTextProperties.Contains(m.Prop)) Values.ValidProperties.Include(m.Main);
  // An underlined template that does not say the kind shows a single line.
  if (Values.ValidProperties.Contains(rvfimUnderline) && Values.Style.Contains(fsUnderline) &&
      !Values.ValidProperties.Contains(rvfimUnderlineType)) {
    // Without this the dialog would show an underlined template with the kind of line mixed. If
    // the form then hands the kind back as determined, the template defines it from that moment
    // on.
    Values.ValidProperties.Include(rvfimUnderlineType);
    Values.UnderlineType = rvutNormal;
  }
  RVAFontValuesToForm(Form, Values, StyleSheet);
}

void GetStyleTemplateFromFontForm(TfrmRVFont* Form, TRVStyleTemplate* Template, TRVAControlPanel* /*Panel*/) {
  TRVAFontValues Values;
  RVAFontValuesFromForm(Form, Values, Form->GetSampleStyle());
  TRVSTFontInfo* S = Template->TextStyle();
  // The style bits are made anew: an undetermined one is cleared.
  S->Style = TFontStyles();
  // Only these two bits of StyleEx belong to the dialog, so they are cleared one by one and the
  // other bits stay. The clearing has to come before ApplyTo, which would otherwise have its bits
  // wiped.
  S->StyleEx.Exclude(rvfsOverline);
  S->StyleEx.Exclude(rvfsAllCaps);
  Values.ApplyTo(S);
  if (Values.ValidProperties.Contains(rvfimUnderline) && Values.ValidProperties.Contains(rvfimUnderlineType))
    S->UnderlineType = Values.UnderlineType;
  TRVFontInfoProperties Determined;
  for (const auto& m : FontMap)
    if (Values.ValidProperties.Contains(m.Main)) Determined.Include(m.Prop);
  // Example: the template defined bold and a hover colour, and the user left bold mixed but made
  // italic determined. Taking the mask away leaves the hover colour, and adding the determined set
  // gives hover colour and italic.
  Template->ValidTextProperties = (Template->ValidTextProperties - RVFontDialogMask()) + Determined;
}

void SetStyleTemplateToHypHoverForm(TfrmRVHypHoverProp* Form, TRVStyleTemplate* Template) {
  const TRVSTFontInfo* S = Template->TextStyle();
  const TRVFontInfoProperties& Valid = Template->ValidTextProperties;
  // An undefined property leaves its control untouched, so the form has to be a fresh one: a
  // control still holding a value from an earlier run would come back as determined.
  if (Valid.Contains(rvfiHoverColor)) Form->cmbHoverText->SetChosenColor(S->HoverColor);
  if (Valid.Contains(rvfiHoverBackColor)) Form->cmbHoverTextBack->SetChosenColor(S->HoverBackColor);
  if (Valid.Contains(rvfiHoverUnderlineColor)) Form->cmbHoverUnderlineColor->SetChosenColor(S->HoverUnderlineColor);
  if (Valid.Contains(rvfiHoverUnderline)) Form->cbHoverUnderline->SetChecked(S->HoverEffects.Contains(rvheUnderline));
}

void GetStyleTemplateFromHypHoverForm(TfrmRVHypHoverProp* Form, TRVStyleTemplate* Template) {
  TRVSTFontInfo* S = Template->TextStyle();
  TRVFontInfoProperties Determined;
  const struct {
    TRVColorCombo* Combo;
    // A pointer to a member lets one loop write the three colours: each row names the combo to
    // read, the field to fill and the property to mark.
    TColor TRVSTFontInfo::*Color;
    TRVFontInfoProperty Prop;
  } Colors[] = {{Form->cmbHoverText, &TRVSTFontInfo::HoverColor, rvfiHoverColor},
                {Form->cmbHoverTextBack, &TRVSTFontInfo::HoverBackColor, rvfiHoverBackColor},
                {Form->cmbHoverUnderlineColor, &TRVSTFontInfo::HoverUnderlineColor, rvfiHoverUnderlineColor}};
  for (const auto& c : Colors)
    if (!c.Combo->GetIndeterminate()) {
      S->*c.Color = c.Combo->GetChosenColor();
      Determined.Include(c.Prop);
    }
  switch (Form->cbHoverUnderline->GetState()) {
    case dcsChecked:
      S->HoverEffects.Include(rvheUnderline);
      Determined.Include(rvfiHoverUnderline);
      break;
    case dcsUnchecked:
      S->HoverEffects.Exclude(rvheUnderline);
      Determined.Include(rvfiHoverUnderline);
      break;
    // Grayed: the underline bit of HoverEffects keeps its old value, but the property is not
    // marked and so leaves the valid set below.
    default: break;
  }
  Template->ValidTextProperties = (Template->ValidTextProperties - RVHoverDialogMask()) + Determined;
}

// ---- paragraph -----------------------------------------------------------------------------------------

void SetStyleTemplateToParaForm(TfrmRVPara* Form, TRVStyleTemplate* Template, TRVStyle* StyleSheet,
                                TRVAControlPanel* /*Panel*/) {
  TRVAParaValues Values;
  Values.Start(/*WithTabs=*/true);
  Values.ReadFrom(Template->ParaStyle());
  TRVParaInfoMainProperties V;
  for (const auto& m : ParaMap)
    if (Template->ValidParaProperties.Contains(m.Prop)) V.Include(m.Main);
  // Spacing of this kind is kept out of the set, so the dialog shows the line spacing as mixed
  // instead of as a number of another kind.
  if (Template->ParaStyle()->LineSpacingType == rvlsSpaceBetween) V.Exclude(rvpimLineSpacing);
  // The last line of justified text is shown whatever the alignment, as the template says it.
  Values.LastLineAlignment = Template->ParaStyle()->LastLineAlignment;
  Values.ValidProperties = V;
  RVAParaValuesToForm(Form, Values, StyleSheet);
  // This comes after the general fill, so the template has the last word on this control. The
  // second argument says whether the value counts as defined.
  Form->SetLastLineAlignment(Values.LastLineAlignment, V.Contains(rvpimLastLineAlignment));
  // Cleared last, so that only changes made after the filling make GetStyleTemplateFromParaForm
  // write the tabs.
  Form->TabsModified = false;
}

void GetStyleTemplateFromParaForm(TfrmRVPara* Form, TRVStyleTemplate* Template, TRVStyle* StyleSheet,
                                  TRVAControlPanel* /*Panel*/, bool ForceTabs) {
  TRVAParaValues Values;
  Values.Start(/*WithTabs=*/true);
  // Without a style sheet the form's own sample style gives the measure for lengths.
  RVAParaValuesFromForm(Form, Values, StyleSheet ? StyleSheet : Form->GetSampleStyle());
  TRVSTParaInfo* P = Template->ParaStyle();
  const TRVParaInfoMainProperties& V = Values.ValidProperties;
  TRVParaInfoProperties Determined;
  if (V.Contains(rvpimAlignment)) P->Alignment = Values.Alignment;
  TRVLastLineAlignment Last;
  // False means the user left it mixed; then both the stored value and its mark are left alone
  // here.
  if (Form->GetLastLineAlignment(Last)) {
    P->LastLineAlignment = Last;
    Determined.Include(rvpiLastLineAlignment);
  }
  if (V.Contains(rvpimFirstIndent)) P->FirstIndent = Values.FirstIndent;
  if (V.Contains(rvpimLeftIndent)) P->LeftIndent = Values.LeftIndent;
  if (V.Contains(rvpimRightIndent)) P->RightIndent = Values.RightIndent;
  if (V.Contains(rvpimSpaceBefore)) P->SetSpaceBefore(Values.SpaceBefore);
  if (V.Contains(rvpimSpaceAfter)) P->SetSpaceAfter(Values.SpaceAfter);
  if (V.Contains(rvpimOutlineLevel)) P->OutlineLevel = Values.OutlineLevel;
  if (V.Contains(rvpimLineSpacing)) {
    // The number has a meaning only together with its type, so the two are written and marked as a
    // pair.
    P->LineSpacing = Values.LineSpacing;
    P->LineSpacingType = Values.LineSpacingType;
    Determined.Include(rvpiLineSpacingType);
  }
  auto Flag = [&](TRVParaInfoMainProperty p, TRVParaOption o, bool On) {
    // An undetermined option keeps its bit in the style; only the valid set will say that the
    // template no longer defines it.
    if (!V.Contains(p)) return;
    if (On)
      P->Options.Include(o);
    else
      P->Options.Exclude(o);
  };
  Flag(rvpimKeepLinesTogether, rvpaoKeepLinesTogether, Values.KeepLinesTogether);
  Flag(rvpimKeepWithNext, rvpaoKeepWithNext, Values.KeepWithNext);
  Flag(rvpimWidowOrphanControl, rvpaoWidowOrphanControl, Values.WidowOrphanControl);
  // The two rows passed over are marked elsewhere, by the form's own answers. Marking them from V
  // as well could declare a property defined whose value was not written.
  for (const auto& m : ParaMap)
    if (m.Main != rvpimLastLineAlignment && m.Main != rvpimTabs && V.Contains(m.Main)) Determined.Include(m.Prop);
  if (ForceTabs || Form->TabsModified) {
    // Emptied first, as the form's list is the whole new list and not an addition to the old tabs.
    P->Tabs()->Clear();
    P->Tabs()->AddFrom(Form->GetTabs());
    Determined.Include(rvpiTabs);
  }
  Template->ValidParaProperties = (Template->ValidParaProperties - RVParaDialogMask()) + Determined;
}

// ---- border and background -----------------------------------------------------------------------------

void SetStyleTemplateToParaBrdrForm(TfrmRVParaBrdr* Form, TRVStyleTemplate* Template, TRVStyle* StyleSheet,
                                    TRVAControlPanel* /*Panel*/) {
  TRVParaInfoBorderProperties V;
  // The loop counts on the border properties being numbered without gaps between these two ends.
  for (int i = rvpibBackground_Color; i <= rvpibBorder_Vis_Bottom; ++i) {
    const auto p = static_cast<TRVParaInfoBorderProperty>(i);
    if (Template->ValidParaProperties.Contains(BorderProp(p))) V.Include(p);
  }
  Form->SetToForm(StyleSheet, Template->ParaStyle()->Border(), Template->ParaStyle()->Background(), V);
}

void GetStyleTemplateFromParaBrdrForm(TfrmRVParaBrdr* Form, TRVStyleTemplate* Template, TRVAControlPanel* /*Panel*/) {
  TRVParaInfoBorderProperties V;
  // The form writes straight into the template's border and background; V only reports which of
  // their properties were determined.
  Form->GetFromForm(Template->ParaStyle()->Border(), Template->ParaStyle()->Background(), V);
  TRVParaInfoProperties Determined;
  for (int i = rvpibBackground_Color; i <= rvpibBorder_Vis_Bottom; ++i) {
    const auto p = static_cast<TRVParaInfoBorderProperty>(i);
    if (V.Contains(p)) Determined.Include(BorderProp(p));
  }
  Template->ValidParaProperties = (Template->ValidParaProperties - RVParaBorderDialogMask()) + Determined;
}
