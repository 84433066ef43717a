/*
 * Turns text, hyperlink, paragraph and border formatting into phrases in the panel's language, and
 * lays them out in a viewer as a style inspector or a template description. The four describers
 * work alike: each gathers phrases in a TWords, takes a property only if it is in the given set,
 * and leaves the final wording and the "was anything said" answer to TWords::Result. OnlyChanges
 * selects between two readings: differences from built-in defaults, or everything in the set,
 * negatives included. The viewer functions choose the set and the reading, then add the text under
 * fixed style numbers, so the viewer's style sheet must hold those styles.
 */
#include "ui/actions/RVStyleDescriptions.h"

#include <cmath>
#include <vector>

#include "engine/editor/RVEdit.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVBorder.h"
#include "engine/styles/RVStyle.h"
#include "engine/styles/StyleTemplate.h"
#include "engine/viewer/RVViroZere.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/ImageList.h"
#include "ui/actions/RVAControlPanel.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/RVATextFuncs.h"
#include "ui/actions/RVStandardStyles.h"
#include "ui/texts/RVALocalize.h"

// Read by DescribeParagraphProperties: when false, widow and orphan control is left out of the
// text even if the property is in the set. It is global, so a change affects the descriptions for
// every panel.
bool RVAShowWidowOrphanControl = true;

namespace {

// Windows charset numbers of the two right-to-left scripts; DescribeColor compares the language's
// charset with them.
constexpr std::uint8_t ArabicCharset = 178;
constexpr std::uint8_t HebrewCharset = 177;
constexpr char16_t NoBreakSpace = u'\u00A0';
constexpr char16_t LeftToRightMark = u'\u200E';

// The words of one description, joined by the language's list separator.
class TWords {
 public:
  // A null Panel is resolved here once, so code that has a TWords passes W.Panel() on instead of
  // the raw argument. The panel is only pointed to, and must outlive the object.
  explicit TWords(TRVAControlPanel* Panel) : FPanel(GetRVAControlPanel(Panel)) {}
  UnicodeString Msg(TRVAMessageID Id) const { return GetRVAMessage(Id, FPanel); }
  void Add(const UnicodeString& Item) { FItems.push_back(Item); }
  // "Word: value".
  void Add(TRVAMessageID Id, const UnicodeString& Value) { Add(Msg(Id) + u": " + Value); }
  // An on/off property: the negative word only when every property is said.
  void Toggle(bool On, TRVAMessageID OnWord, TRVAMessageID OffWord, bool OnlyChanges) {
    // An "on" state is said in both readings, because off is the default from which changes are
    // counted.
    if (On)
      Add(Msg(OnWord));
    else if (!OnlyChanges)
      Add(Msg(OffWord));
  }
  // Lets a caller drop a whole group, such as "Background (...)", when none of its parts had
  // anything to say.
  bool Empty() const { return FItems.empty(); }
  // The separator goes before each item but the first, so one item comes out bare and an empty
  // list gives an empty string. With a comma as separator, the items A, B and C become "A, B, C".
  UnicodeString Joined() const {
    const UnicodeString Sep = GetRVAListComma(FPanel) + u" ";
    UnicodeString r;
    for (std::size_t i = 0; i < FItems.size(); ++i) r += (i ? Sep : UnicodeString()) + FItems[i];
    return r;
  }
  // The result of a describer: "+ list" or "inherited"; with OnlyChanges "base + list" or the base.
  bool Result(UnicodeString& Text, TRVAMessageID Base, bool OnlyChanges) const {
    // Text is replaced in every case, so a caller may reuse one string for several describers.
    // With items A and B the outcome is "base + A, B" when only changes are wanted and "+ A, B"
    // otherwise; with no items it is the base word or the "inherited" word.
    if (OnlyChanges)
      Text = Empty() ? Msg(Base) : Msg(Base) + u" + " + Joined();
    else
      Text = Empty() ? Msg(rvam_sd_Inherited) : u"+ " + Joined();
    // False means that Text holds only the base or "inherited" word. Callers use this to leave out
    // a section or a Reset link.
    return !Empty();
  }
  TRVAControlPanel* Panel() const { return FPanel; }

 private:
  TRVAControlPanel* FPanel;
  std::vector<UnicodeString> FItems;
};

// Serves sizes, percentages and lengths that may have a fraction: 10.5 appears as "10,5" in a
// language with a decimal comma, and 12.0 as "12".
UnicodeString GeneralNumber(long double Value, TRVAControlPanel* Panel) {
  // Up to 15 significant digits in the decimal separator of the panel's language, no trailing zeros.
  return GetRVADecimalText(FloatToStrF(Value, ffGeneral, 15, 0), GetRVAControlPanel(Panel));
}

// Any mode other than the two explicit directions gets the "undefined" word, so an unspecified
// mode still yields text.
UnicodeString BiDiWord(TRVBiDiMode Mode, const TWords& W) {
  switch (Mode) {
    case rvbdLeftToRight: return W.Msg(rvam_sd_bidi_LTR);
    case rvbdRightToLeft: return W.Msg(rvam_sd_RTL);
    default: return W.Msg(rvam_sd_bidi_Undefined);
  }
}

// " left:1 pt top:2 pt" for the sides of a rectangle of offsets whose members are in Set.
UnicodeString Sides(TRVRect* Offsets, const TRVParaInfoProperties& Set, TRVParaInfoProperty L, TRVParaInfoProperty T,
                    TRVParaInfoProperty R, TRVParaInfoProperty B, const TRVStyle* Sheet, const TWords& W) {
  // Offsets use the panel's small length unit, the same one DescribeParagraphProperties uses for
  // the space before and after a paragraph.
  const TRVUnits Units = GetSmallLengthUnits(W.Panel());
  UnicodeString r;
  // Each side brings its own leading blank, so the result can directly follow a caption and its
  // colon. A side in Set is written even when it is zero; a side outside Set is skipped. No side
  // in Set gives an empty string.
  auto Side = [&](TRVParaInfoProperty P, TRVAMessageID Word, TRVStyleLength V) {
    if (Set.Contains(P)) r += u" " + W.Msg(Word) + u":" + DescribeLength(V, Sheet, Units, W.Panel());
  };
  // The order left, top, right, bottom is also the order of the visible sides in
  // DescribeBorderAndBackground.
  Side(L, rvam_sd_Left, Offsets->Left);
  Side(T, rvam_sd_Top, Offsets->Top);
  Side(R, rvam_sd_Right, Offsets->Right);
  Side(B, rvam_sd_Bottom, Offsets->Bottom);
  return r;
}

// Decides whether a group is worth opening at all; an empty Set gives false.
bool AnyOf(const TRVParaInfoProperties& Set, std::initializer_list<TRVParaInfoProperty> Props) {
  for (TRVParaInfoProperty P : Props)
    if (Set.Contains(P)) return true;
  return false;
}

}  // namespace

// The tests run from special to general: system window colours, "no colour", the panel's named
// colours, and last the plain RGB numbers. NoneWord comes from the caller because clNone means
// different things: transparent for a background, same as the text for an underline.
UnicodeString DescribeColor(TColor Color, const UnicodeString& NoneWord, TRVAControlPanel* Panel) {
  TRVAControlPanel* P = GetRVAControlPanel(Panel);
  if (Color == clWindow) return GetRVAMessage(rvam_sd_DefBackColor, P);
  if (Color == clWindowText) return GetRVAMessage(rvam_sd_DefTextColor, P);
  // Has to come before the RGB conversion below, since clNone stands for the absence of a colour
  // and has no components to print.
  if (Color == clNone) return NoneWord;
  // The match is exact; a shade one step away from a named colour falls through to RGB. The first
  // entry with the colour wins, and its name is put in lower case to fit inside a sentence.
  for (const TRVAColorName& Named : P->GetColorNames())
    if (Named.Color == Color) return ChangeCaseOfText(u"", Named.Name, rvacmLower);
  // ColorToRGB turns any remaining system colour into its actual value. Red is the lowest byte:
  // 0x00102030 is written as RGB(48,32,16).
  const COLORREF c = ColorToRGB(Color);
  UnicodeString r =
      u"RGB(" + IntToStr(GetRValue(c)) + u"," + IntToStr(GetGValue(c)) + u"," + IntToStr(GetBValue(c)) + u")";
  // In right-to-left text the closing bracket is a neutral character and could be displayed on the
  // wrong side of the numbers. An invisible left-to-right mark after it keeps "RGB(...)" in one
  // piece.
  const std::uint8_t Charset = GetRVALanguageCharset(P);
  if (Charset == ArabicCharset || Charset == HebrewCharset) r += LeftToRightMark;
  return r;
}

UnicodeString DescribeLength(TRVStyleLength Value, const TRVStyle* StyleSheet, TRVUnits Units,
                             TRVAControlPanel* Panel) {
  // Without a style sheet the value is taken to be in pixels; with one, it is in the sheet's own
  // units.
  const TRVLength V =
      StyleSheet ? StyleSheet->GetAsRVUnits(Value, Units) : TRVStyle::GetAsRVUnitsEx(Value, rvstuPixels, Units);
  // Pixels are shown whole, with halves rounded away from zero: 2.5 gives 3 and -2.5 gives -3.
  // Other units keep their fraction.
  const UnicodeString Number = Units == rvuPixels
                                   ? IntToStr(static_cast<std::int64_t>(std::llround(static_cast<double>(V))))
                                   : GeneralNumber(V, Panel);
  // The no-break space keeps the number and its unit on the same line when the viewer wraps the
  // description.
  return Number + NoBreakSpace + GetRVAUnitsName(Units, /*Short=*/true, GetRVAControlPanel(Panel));
}

// Goes through the properties in a fixed order, which is the order of the words in the result.
// Membership in Set decides whether a property is considered, and OnlyChanges then drops those
// still at their default. F is read without regard to Set only for details of a property that is
// itself in Set.
bool DescribeTextProperties(const TCustomRVFontInfo* F, const TRVFontInfoProperties& Set, const TRVStyle* StyleSheet,
                            TRVAControlPanel* Panel, UnicodeString& Text, bool OnlyChanges) {
  TWords W(Panel);
  // Changed is the caller's test against the built-in default. On/off properties bypass this
  // helper, since Toggle applies OnlyChanges itself.
  auto Says = [&](TRVFontInfoProperty P, bool Changed) { return Set.Contains(P) && (!OnlyChanges || Changed); };
  if (Says(rvfiFontName, CompareTextAscii(F->FontName, u"Arial") != 0)) W.Add(F->FontName);
  // SizeDouble counts half points, so the default of 20 is 10 pt and a value of 21 is written as
  // 10.5.
  if (Says(rvfiSize, F->SizeDouble != 20))
    W.Add(GeneralNumber(F->SizeDouble / 2.0L, W.Panel()) + NoBreakSpace +
          GetRVAUnitsName(rvuPoints, /*Short=*/true, W.Panel()));
  if (Says(rvfiCharset, F->Charset != DEFAULT_CHARSET)) W.Add(W.Msg(rvam_sd_Charset) + u":" + IntToStr(F->Charset));
  if (Set.Contains(rvfiBold)) W.Toggle(F->Style.Contains(fsBold), rvam_sd_Bold, rvam_sd_NotBold, OnlyChanges);
  if (Set.Contains(rvfiItalic)) W.Toggle(F->Style.Contains(fsItalic), rvam_sd_Italic, rvam_sd_NotItalic, OnlyChanges);
  if (Set.Contains(rvfiUnderline)) {
    // The line type and colour are mentioned only inside the brackets after the "underlined" word.
    // If the text is not underlined they are left out, even when Set contains them.
    if (F->Style.Contains(fsUnderline)) {
      UnicodeString Item = W.Msg(rvam_sd_Underlined);
      UnicodeString Details;
      // The type is added to the first message id, so the rvam_sd_ut_ messages must stay
      // consecutive and in the order of the underline type enumeration. Inserting a value in one
      // list alone would shift the words.
      if (Set.Contains(rvfiUnderlineType))
        Details =
            W.Msg(static_cast<TRVAMessageID>(static_cast<int>(rvam_sd_ut_Single) + static_cast<int>(F->UnderlineType)));
      // The separator is needed only if the line type was written first; otherwise the colour
      // opens the brackets. An underline without its own colour is described as having the text's
      // colour.
      if (Set.Contains(rvfiUnderlineColor))
        Details += (Details.empty() ? UnicodeString() : GetRVAListComma(W.Panel()) + u" ") + W.Msg(rvam_sd_Color) +
                   u": " + DescribeColor(F->UnderlineColor, W.Msg(rvam_sd_ColorSameAsText), W.Panel());
      // With neither detail in Set the item stays the bare word, without empty brackets.
      if (!Details.empty()) Item += u" (" + Details + u")";
      W.Add(Item);
    } else if (!OnlyChanges) {
      W.Add(W.Msg(rvam_sd_NotUnderlined));
    }
  }
  if (Set.Contains(rvfiStrikeout))
    W.Toggle(F->Style.Contains(fsStrikeOut), rvam_sd_StruckOut, rvam_sd_NotStruckOut, OnlyChanges);
  if (Set.Contains(rvfiOverline))
    W.Toggle(F->StyleEx.Contains(rvfsOverline), rvam_sd_Overlined, rvam_sd_NotOverlined, OnlyChanges);
  if (Set.Contains(rvfiAllCaps))
    W.Toggle(F->StyleEx.Contains(rvfsAllCaps), rvam_sd_AllCapitals, rvam_sd_AllCapitalsOff, OnlyChanges);
  if (Says(rvfiSubSuperScriptType, F->SubSuperScriptType != rvsssNormal))
    W.Add(W.Msg(F->SubSuperScriptType == rvsssSubscript     ? rvam_sd_sss_Sub
                : F->SubSuperScriptType == rvsssSuperScript ? rvam_sd_sss_Super
                                                            : rvam_sd_sss_None));
  // Zero gets here only when every property is said, and then has its own phrase. Otherwise the
  // sign picks the "down" or "up" phrase and the number goes in without it: -20 becomes the "down"
  // phrase with 20.
  if (Says(rvfiVShift, F->VShift != 0)) {
    if (F->VShift == 0)
      W.Add(W.Msg(rvam_sd_VShiftNone));
    else
      W.Add(RVAFormat(W.Msg(F->VShift < 0 ? rvam_sd_VShiftDown : rvam_sd_VShiftUp), {std::abs(F->VShift)}));
  }
  if (Says(rvfiCharScale, F->CharScale != 100))
    W.Add(W.Msg(rvam_sd_CharScaleX) + u": " + IntToStr(F->CharScale) + u"%");
  // Works like the vertical shift: the sign selects condensed or expanded, and the absolute value
  // is written as a length in the small unit.
  if (Says(rvfiCharSpacing, F->CharSpacing != 0)) {
    if (F->CharSpacing == 0)
      W.Add(W.Msg(rvam_sd_CharSpacingNone));
    else
      W.Add(
          RVAFormat(W.Msg(F->CharSpacing < 0 ? rvam_sd_CharSpacingCond : rvam_sd_CharSpacingExp),
                    {DescribeLength(std::abs(F->CharSpacing), StyleSheet, GetSmallLengthUnits(W.Panel()), W.Panel())}));
  }
  // Text colour has no "none" word of its own, so clNone would be shown as a question mark.
  if (Says(rvfiColor, F->Color != clWindowText)) W.Add(rvam_sd_Color, DescribeColor(F->Color, u"?", W.Panel()));
  if (Says(rvfiBackColor, F->BackColor != clNone))
    W.Add(rvam_sd_BackColor, DescribeColor(F->BackColor, W.Msg(rvam_sd_Transparent), W.Panel()));
  if (Says(rvfiBiDiMode, F->BiDiMode != rvbdUnspecified)) W.Add(rvam_sd_BiDi, BiDiWord(F->BiDiMode, W));
  return W.Result(Text, rvam_sd_DefFont, OnlyChanges);
}

// Covers only the look of a link under the mouse. Parts collects the single properties and W
// receives at most one item, the bracketed group, so their separators stay inside the brackets. If
// Parts stays empty, W does too, and the function returns false.
bool DescribeHyperlinkProperties(const TCustomRVFontInfo* F, const TRVFontInfoProperties& Set, TRVAControlPanel* Panel,
                                 UnicodeString& Text, bool OnlyChanges) {
  TWords W(Panel);
  TWords Parts(Panel);
  auto Says = [&](TRVFontInfoProperty P, bool Changed) { return Set.Contains(P) && (!OnlyChanges || Changed); };
  if (Says(rvfiHoverColor, F->HoverColor != clNone))
    Parts.Add(rvam_sd_Color, DescribeColor(F->HoverColor, W.Msg(rvam_sd_DefColor), W.Panel()));
  if (Says(rvfiHoverBackColor, F->HoverBackColor != clNone))
    Parts.Add(rvam_sd_BackColor, DescribeColor(F->HoverBackColor, W.Msg(rvam_sd_Transparent), W.Panel()));
  if (Says(rvfiHoverUnderlineColor, F->HoverUnderlineColor != clNone))
    Parts.Add(rvam_sd_UnderlineColor, DescribeColor(F->HoverUnderlineColor, W.Msg(rvam_sd_DefColor), W.Panel()));
  // With every property said, a missing hover underline is worded as the default underline, not as
  // "not underlined", because the effect only adds to the normal look.
  if (Set.Contains(rvfiHoverUnderline))
    Parts.Toggle(F->HoverEffects.Contains(rvheUnderline), rvam_sd_Underlined, rvam_sd_DefUnderline, OnlyChanges);
  if (!Parts.Empty()) W.Add(W.Msg(rvam_sd_Highlight) + u" (" + Parts.Joined() + u")");
  return W.Result(Text, rvam_sd_DefHyperlink, OnlyChanges);
}

// Uses two length units: indents and tab positions are in the panel's display unit, while spacing
// before, after and between lines is in its small unit. Borders and background of the same
// paragraph are left to DescribeBorderAndBackground.
bool DescribeParagraphProperties(const TCustomRVParaInfo* P, const TRVParaInfoProperties& Set,
                                 const TRVStyle* StyleSheet, TRVAControlPanel* Panel, UnicodeString& Text,
                                 bool OnlyChanges) {
  TWords W(Panel);
  auto Says = [&](TRVParaInfoProperty Prop, bool Changed) { return Set.Contains(Prop) && (!OnlyChanges || Changed); };
  const TRVUnits Display = GetRVAControlPanel(Panel)->UnitsDisplay;
  const TRVUnits Small = GetSmallLengthUnits(W.Panel());
  auto Length = [&](TRVStyleLength V, TRVUnits U) { return DescribeLength(V, StyleSheet, U, W.Panel()); };
  // A level above zero is a heading level and goes into the phrase; zero and below are worded as
  // body text.
  if (Says(rvpiOutlineLevel, P->OutlineLevel != 0))
    W.Add(P->OutlineLevel > 0 ? RVAFormat(W.Msg(rvam_sd_HeadingLevel), {P->OutlineLevel}) : W.Msg(rvam_sd_BodyText));
  // Alignment is used as an offset from the message for "left", as is the last line's alignment
  // from its "auto" message below. Both message groups must keep the order of their enumerations.
  if (Says(rvpiAlignment, P->Alignment != rvaLeft))
    W.Add(W.Msg(static_cast<TRVAMessageID>(static_cast<int>(rvam_sd_al_Left) + static_cast<int>(P->Alignment))));
  if (Says(rvpiLastLineAlignment, P->LastLineAlignment != rvllaDefault))
    W.Add(W.Msg(
        static_cast<TRVAMessageID>(static_cast<int>(rvam_sd_llal_Auto) + static_cast<int>(P->LastLineAlignment))));
  if (Says(rvpiFirstIndent, P->FirstIndent != 0)) W.Add(rvam_sd_FirstLineIndent, Length(P->FirstIndent, Display));
  if (Says(rvpiLeftIndent, P->LeftIndent != 0)) W.Add(rvam_sd_LeftIndent, Length(P->LeftIndent, Display));
  if (Says(rvpiRightIndent, P->RightIndent != 0)) W.Add(rvam_sd_RightIndent, Length(P->RightIndent, Display));
  if (Says(rvpiSpaceBefore, P->GetSpaceBefore() != 0)) W.Add(rvam_sd_SpaceBefore, Length(P->GetSpaceBefore(), Small));
  if (Says(rvpiSpaceAfter, P->GetSpaceAfter() != 0)) W.Add(rvam_sd_SpaceAfter, Length(P->GetSpaceAfter(), Small));
  // LineSpacing means different things by type: a percentage for rvlsPercent, a length for the
  // others. Only 100 percent counts as the default, so a spacing of another type is always a
  // change. A value of 150 with rvlsPercent is put in as the number 150, while with
  // rvlsLineHeightAtLeast it is converted from the sheet's units first.
  if (Says(rvpiLineSpacing, P->LineSpacingType != rvlsPercent || P->LineSpacing != 100)) {
    if (P->LineSpacingType == rvlsPercent)
      W.Add(RVAFormat(W.Msg(rvam_sd_ls_Percent), {static_cast<int>(P->LineSpacing)}));
    else
      W.Add(RVAFormat(W.Msg(P->LineSpacingType == rvlsSpaceBetween        ? rvam_sd_ls_Spacing
                            : P->LineSpacingType == rvlsLineHeightAtLeast ? rvam_sd_ls_AtLeast
                                                                          : rvam_sd_ls_Exactly),
                      {Length(static_cast<TRVStyleLength>(P->LineSpacing), Small)}));
  }
  if (Set.Contains(rvpiNoWrap)) W.Toggle(P->Options.Contains(rvpaoNoWrap), rvam_sd_NoWrap, rvam_sd_Wrap, OnlyChanges);
  if (Set.Contains(rvpiKeepLinesTogether))
    W.Toggle(P->Options.Contains(rvpaoKeepLinesTogether), rvam_sd_KeepLinesTogether, rvam_sd_DoNotKeepLinesTogether,
             OnlyChanges);
  if (Set.Contains(rvpiKeepWithNext))
    W.Toggle(P->Options.Contains(rvpaoKeepWithNext), rvam_sd_KeepWithNext, rvam_sd_DoNotKeepWithNext, OnlyChanges);
  // The global switch is tested along with Set, so turning it off suppresses both the "on" and the
  // "off" words.
  if (RVAShowWidowOrphanControl && Set.Contains(rvpiWidowOrphanControl))
    W.Toggle(P->Options.Contains(rvpaoWidowOrphanControl), rvam_sd_WidowOrphanControlOn, rvam_sd_WidowOrphanControlOff,
             OnlyChanges);
  if (Set.Contains(rvpiReadOnly))
    W.Toggle(P->Options.Contains(rvpaoReadOnly), rvam_sd_ReadOnly, rvam_sd_NotReadOnly, OnlyChanges);
  if (Says(rvpiBiDiMode, P->BiDiMode != rvbdUnspecified)) W.Add(rvam_sd_BiDi, BiDiWord(P->BiDiMode, W));
  TRVTabInfos* Tabs = P->Tabs();
  // An empty tab list is said only when OnlyChanges is false, and then as the "no tabs" word
  // inside the brackets. This tells "set to no tabs" from "tabs not mentioned".
  if (Says(rvpiTabs, Tabs->Count() > 0)) {
    UnicodeString List;
    const UnicodeString Sep = GetRVAListComma(W.Panel()) + u" ";
    for (int i = 0; i < Tabs->Count(); ++i) {
      TRVTabInfo* Tab = Tabs->Items(i);
      UnicodeString Item = Length(Tab->GetPosition(), Display) + u" " + W.Msg(rvam_sd_TabAlign) + u": " +
                           W.Msg(Tab->Align == rvtaRight    ? rvam_sd_TabRight
                                 : Tab->Align == rvtaCenter ? rvam_sd_TabCenter
                                                            : rvam_sd_TabLeft);
      // A tab without a leader gets no leader text; otherwise the leader characters are quoted so
      // that a dot or a blank can be seen.
      if (!Tab->Leader.empty()) Item += u" " + W.Msg(rvam_sd_Leader) + u": \"" + Tab->Leader + u"\"";
      List += (i ? Sep : UnicodeString()) + Item;
    }
    W.Add(W.Msg(rvam_sd_Tabs) + u" (" + (List.empty() ? W.Msg(rvam_sd_NoTabs) : List) + u")");
  }
  return W.Result(Text, rvam_sd_DefPara, OnlyChanges);
}

// Builds at most two items, one for the background and one for the border, each a bracketed group
// with a list of its own. A group whose parts are all at their defaults adds nothing, so the
// return value tells whether either has something to show.
bool DescribeBorderAndBackground(const TCustomRVParaInfo* P, const TRVParaInfoProperties& Set,
                                 const TRVStyle* StyleSheet, TRVAControlPanel* Panel, UnicodeString& Text,
                                 bool OnlyChanges) {
  TWords W(Panel);
  auto Says = [&](TRVParaInfoProperty Prop, bool Changed) { return Set.Contains(Prop) && (!OnlyChanges || Changed); };
  TRVBackgroundRect* Back = P->Background();
  if (AnyOf(Set, {rvpiBackground_Color, rvpiBackground_Opacity, rvpiBackground_BO_Left, rvpiBackground_BO_Top,
                  rvpiBackground_BO_Right, rvpiBackground_BO_Bottom})) {
    TWords Parts(Panel);
    if (Says(rvpiBackground_Color, Back->Color != clNone))
      Parts.Add(rvam_sd_Color, DescribeColor(Back->Color, W.Msg(rvam_sd_Transparent), W.Panel()));
    // Opacity is stored in thousandths of a percent: 100000 is fully opaque and the default, and
    // 75500 is written as 75.5%.
    if (Says(rvpiBackground_Opacity, Back->Opacity != 100000))
      Parts.Add(rvam_sd_Opacity, GeneralNumber(Back->Opacity / 1000.0L, W.Panel()) + u"%");
    TRVRect* O = Back->BorderOffsets();
    // The default is judged for the rectangle as a whole. If only the left offset is 5 and all
    // four are in Set, the three zero sides are listed as well.
    if (AnyOf(Set,
              {rvpiBackground_BO_Left, rvpiBackground_BO_Top, rvpiBackground_BO_Right, rvpiBackground_BO_Bottom}) &&
        (!OnlyChanges || O->Left != 0 || O->Top != 0 || O->Right != 0 || O->Bottom != 0))
      Parts.Add(W.Msg(rvam_sd_Padding) + u":" +
                Sides(O, Set, rvpiBackground_BO_Left, rvpiBackground_BO_Top, rvpiBackground_BO_Right,
                      rvpiBackground_BO_Bottom, StyleSheet, W));
    if (!Parts.Empty()) W.Add(W.Msg(rvam_sd_Background) + u" (" + Parts.Joined() + u")");
  }
  TRVBorder* Border = P->Border();
  if (AnyOf(Set, {rvpiBorder_Color, rvpiBorder_Style, rvpiBorder_Width, rvpiBorder_InternalWidth, rvpiBorder_BO_Left,
                  rvpiBorder_BO_Top, rvpiBorder_BO_Right, rvpiBorder_BO_Bottom, rvpiBorder_Vis_Left, rvpiBorder_Vis_Top,
                  rvpiBorder_Vis_Right, rvpiBorder_Vis_Bottom})) {
    TWords Parts(Panel);
    const TRVUnits WidthUnits = GetBorderWidthUnits(W.Panel());
    // The default border widths are one pixel, but the stored widths are in the sheet's units. The
    // pixel has to be converted before the comparisons below, or a default border would be
    // reported as changed in a sheet with other units.
    const TRVStyleLength OnePixel = StyleSheet ? StyleSheet->PixelsToUnits(1) : 1;
    if (Says(rvpiBorder_Color, Border->Color != clWindowText))
      Parts.Add(rvam_sd_Color, DescribeColor(Border->Color, W.Msg(rvam_sd_Transparent), W.Panel()));
    // Style is an offset from the "none" message, so the rvam_sd_brdr_ messages must follow the
    // order of the border style enumeration.
    if (Says(rvpiBorder_Style, Border->Style != rvbNone))
      Parts.Add(rvam_sd_BorderStyle, W.Msg(static_cast<TRVAMessageID>(static_cast<int>(rvam_sd_brdr_None) +
                                                                      static_cast<int>(Border->Style))));
    if (Says(rvpiBorder_Width, Border->Width != OnePixel))
      Parts.Add(rvam_sd_BorderWidth, DescribeLength(Border->Width, StyleSheet, WidthUnits, W.Panel()));
    if (Says(rvpiBorder_InternalWidth, Border->InternalWidth != OnePixel))
      Parts.Add(rvam_sd_BorderIWidth, DescribeLength(Border->InternalWidth, StyleSheet, WidthUnits, W.Panel()));
    TRVRect* O = Border->BorderOffsets();
    if (AnyOf(Set, {rvpiBorder_BO_Left, rvpiBorder_BO_Top, rvpiBorder_BO_Right, rvpiBorder_BO_Bottom}) &&
        (!OnlyChanges || O->Left != 0 || O->Top != 0 || O->Right != 0 || O->Bottom != 0))
      Parts.Add(W.Msg(rvam_sd_Spacing) + u":" +
                Sides(O, Set, rvpiBorder_BO_Left, rvpiBorder_BO_Top, rvpiBorder_BO_Right, rvpiBorder_BO_Bottom,
                      StyleSheet, W));
    TRVBooleanRect* V = Border->VisibleBorders();
    // All four sides visible is the default. As soon as one is hidden, every side in Set is listed
    // with yes or no, so that the reader sees which ones remain.
    if (AnyOf(Set, {rvpiBorder_Vis_Left, rvpiBorder_Vis_Top, rvpiBorder_Vis_Right, rvpiBorder_Vis_Bottom}) &&
        (!OnlyChanges || !V->IsAllEqual(true))) {
      UnicodeString Item = W.Msg(rvam_sd_VisibleSides) + u":";
      auto Side = [&](TRVParaInfoProperty Prop, TRVAMessageID Word, bool Visible) {
        if (Set.Contains(Prop)) Item += u" " + W.Msg(Word) + u":" + W.Msg(Visible ? rvam_sd_Yes : rvam_sd_No);
      };
      Side(rvpiBorder_Vis_Left, rvam_sd_Left, V->Left);
      Side(rvpiBorder_Vis_Top, rvam_sd_Top, V->Top);
      Side(rvpiBorder_Vis_Right, rvam_sd_Right, V->Right);
      Side(rvpiBorder_Vis_Bottom, rvam_sd_Bottom, V->Bottom);
      Parts.Add(Item);
    }
    if (!Parts.Empty()) W.Add(W.Msg(rvam_sd_Border) + u" (" + Parts.Joined() + u")");
  }
  return W.Result(Text, rvam_sd_DefPara, OnlyChanges);
}

// ---- the viewers ---------------------------------------------------------------------------------

namespace {

// A heading line: a new paragraph in ParaNo with the picture and the heading, or the heading.
void AddHeading(TCustomViroZere* Viewer, const UnicodeString& Heading, TCustomImageList* Images, int ImageIndex,
                int ParaNo, int StyleNo, bool TrailingBlank) {
  // The picture is optional: a null list or an index outside it, such as -1, gives a heading of
  // text alone.
  if (Images && ImageIndex >= 0 && ImageIndex < Images->Count()) {
    // The bullet opens the paragraph, and the heading then joins it with paragraph number -1. In
    // the other branch the text itself has to open the paragraph, so it gets ParaNo.
    Viewer->AddBullet(ImageIndex, Images, ParaNo);
    // Applies to the last item, so it must come straight after AddBullet and before the heading is
    // added.
    Viewer->GetRVData()->SetItemVAlign(Viewer->GetItemCount() - 1, rvvaAbsMiddle);
    Viewer->AddNL(u" " + Heading + (TrailingBlank ? u" " : u""), StyleNo, -1);
  } else {
    Viewer->AddNL(Heading + (TrailingBlank ? u" " : u""), StyleNo, ParaNo);
  }
}

UnicodeString TemplateName(const TRVStyleTemplate* T, TRVAControlPanel* Panel) {
  return GetStyleTemplateDisplayName(T->GetName(), /*AddStandardSuffix=*/false, Panel);
}

}  // namespace

// Builds the styles FillStyleInspectorInfo refers to by number. Text: 0 values, 1 headings, 2
// captions, 3 style names. Paragraphs: 0 plain, 1 the shaded heading bar. The order of creation is
// the numbering, so a new style belongs at the end. Existing styles in Sheet are dropped.
void InitStyleInspectorStyles(TRVStyle* Sheet, TRVAControlPanel* Panel) {
  TRVAControlPanel* P = GetRVAControlPanel(Panel);
  const std::uint8_t Charset = GetRVALanguageCharset(P);
  TFontInfos* Text = Sheet->TextStyles();
  Text->Clear();
  for (int i = 0; i < 4; ++i) {
    TFontInfo* F = Text->Add();
    F->FontName = P->DialogFontName;
    F->Charset = Charset;
    F->SetSize(P->DialogFontSize);
    // Pairs with the clInfoBk background the inspector gives its viewer; headings change to
    // clBtnText because their paragraph is filled with clBtnFace.
    F->Color = clInfoText;
  }
  Text->Items(1)->Style.Include(fsBold);
  Text->Items(1)->Color = clBtnText;
  Text->Items(1)->SetSize(P->DialogFontSize + 2);
  Text->Items(2)->Style.Include(fsBold);
  Text->Items(3)->Style.Include(fsBold).Include(fsItalic);
  TParaInfos* Paras = Sheet->ParaStyles();
  Paras->Clear();
  Paras->Add();
  TParaInfo* Head = Paras->Add();
  Head->Background()->Color = clBtnFace;
  // Distances are given in pixels and converted, so the bar looks the same whatever units Sheet
  // uses.
  Head->Background()->BorderOffsets()->SetAll(Sheet->PixelsToUnits(2));
  Head->SetSpaceBefore(Sheet->PixelsToUnits(4));
  Head->SetSpaceAfter(Sheet->PixelsToUnits(4));
  Head->LeftIndent = Sheet->PixelsToUnits(4);
  Head->RightIndent = Sheet->PixelsToUnits(4);
}

// Shows the formatting at the editor's current position, first the paragraph and then the font.
// The viewer's previous styles and content are replaced. Property values and lengths are read with
// the editor's sheet, not the viewer's, as the two may use different units.
void FillStyleInspectorInfo(TCustomViroZereEdit* Editor, TCustomViroZere* Viewer, TCustomImageList* Images,
                            TRVAControlPanel* Panel, int ParaImageIndex, int FontImageIndex) {
  Viewer->SetColor(clInfoBk);
  InitStyleInspectorStyles(Viewer->GetStyle(), Panel);
  Viewer->Clear();
  TWords W(Panel);
  TRVStyle* Sheet = Editor->GetStyle();
  // With style templates off, both template pointers stay null and the style lines are left out,
  // so that all formatting is described against the defaults.
  const bool Templates = Editor->GetUseStyleTemplates();
  TRVStyleTemplateCollection* All = Sheet->StyleTemplates();

  AddHeading(Viewer, W.Msg(rvam_si_Para), Images, ParaImageIndex, 1, 1, false);
  TParaInfo* Para = Sheet->ParaStyles()->Items(Editor->GetCurParaStyleNo());
  TRVStyleTemplate* ParaTemplate = Templates ? All->FindItemById(Para->StyleTemplateId) : nullptr;
  // Writes the caption as a new paragraph and continues it with the template's name, or with the
  // "no style" word in the plain value style.
  auto StyleLine = [&](TRVStyleTemplate* T) {
    Viewer->AddNL(W.Msg(rvam_si_Style) + u": ", 2, 0);
    if (T)
      Viewer->AddNL(TemplateName(T, W.Panel()), 3, -1);
    else
      Viewer->AddNL(W.Msg(rvam_si_NoStyle), 0, -1);
  };
  if (Templates) StyleLine(ParaTemplate);
  // Brings ModifiedProperties up to date for this template; it must run before the describers
  // below read that set.
  TRVStyleTemplate::UpdateModifiedParaStyleProperties(ParaTemplate, Para);
  // A paragraph or mixed template supplies a base, so the text reads "+ changes" or "inherited".
  // With no template, or one for text only, nothing supplies paragraph formatting and the text
  // starts from the default paragraph instead.
  const bool ParaOnlyChanges = !ParaTemplate || ParaTemplate->GetKind() == rvstkText;
  UnicodeString Value;
  DescribeParagraphProperties(Para, Para->ModifiedProperties, Sheet, W.Panel(), Value, ParaOnlyChanges);
  Viewer->AddNL(W.Msg(rvam_si_Attributes) + u": ", 2, 0);
  Viewer->AddNL(Value, 0, -1);
  // Borders get a line only if there is something to say, whereas the attributes line above always
  // appears.
  if (DescribeBorderAndBackground(Para, Para->ModifiedProperties, Sheet, W.Panel(), Value, ParaOnlyChanges)) {
    Viewer->AddNL(W.Msg(rvam_si_BB) + u": ", 2, 0);
    Viewer->AddNL(Value, 0, -1);
  }

  AddHeading(Viewer, W.Msg(rvam_si_Font), Images, FontImageIndex, 1, 1, false);
  TFontInfo* Font = Sheet->TextStyles()->Items(Editor->GetCurTextStyleNo());
  TRVStyleTemplate* TextTemplate = Templates ? All->FindItemById(Font->StyleTemplateId) : nullptr;
  if (Templates) StyleLine(TextTemplate);
  // The paragraph's template is passed too, since it can also supply the font; therefore
  // ParaTemplate has to be found first.
  TRVStyleTemplate::UpdateModifiedTextStyleProperties(TextTemplate, Font, ParaTemplate);
  // The font has a base if the text template is not a pure paragraph one, or the paragraph
  // template is not a pure text one. Only when both fail is the font described from the default
  // font.
  const bool TextOnlyChanges = !((TextTemplate && TextTemplate->GetKind() != rvstkPara) ||
                                 (ParaTemplate && ParaTemplate->GetKind() != rvstkText));
  DescribeTextProperties(Font, Font->ModifiedProperties, Sheet, W.Panel(), Value, TextOnlyChanges);
  Viewer->AddNL(W.Msg(rvam_si_Attributes) + u": ", 2, 0);
  Viewer->AddNL(Value, 0, -1);
  if (DescribeHyperlinkProperties(Font, Font->ModifiedProperties, W.Panel(), Value, TextOnlyChanges)) {
    Viewer->AddNL(W.Msg(rvam_si_Hyperlink) + u": ", 2, 0);
    Viewer->AddNL(Value, 0, -1);
  }
  // Comes last, when every item has been added, so the viewer lays out the finished content once.
  Viewer->Format();
}

// Appends to the viewer without clearing or formatting it. The viewer's sheet needs text styles 0
// to 4 and paragraph styles 0 to 2, one more of each than InitStyleInspectorStyles creates; the
// last of each is overwritten for the preview.
void DescribeStyleTemplate(TRVStyleTemplate* Template, TRVStyle* StyleSheet, TCustomViroZere* Viewer,
                           TRVAControlPanel* Panel, bool ShowLinks, int BorderImageIndex, int ParaImageIndex,
                           int HyperlinkImageIndex, int FontImageIndex, TCustomImageList* Images) {
  TWords W(Panel);
  // Writes one section and, when asked, its links. The link number travels as the tag of the item,
  // so the code that handles clicks can tell the sections apart: font 1 and 2, paragraph 3 and 4,
  // border 5 and 6, hyperlink 7 and 8, the first to edit and the second to reset.
  auto Part = [&](TRVAMessageID Heading, const UnicodeString& Colon, int ImageIndex, const UnicodeString& Value,
                  bool Said, int EditLink, int ResetLink) {
    AddHeading(Viewer, W.Msg(Heading) + Colon, Images, ImageIndex, 0, 1, true);
    Viewer->AddNL(Value, 0, -1);
    if (!ShowLinks) return;
    Viewer->AddNL(u" [", 0, -1);
    Viewer->AddNL(W.Msg(rvam_st_Edit), 2, -1, IntToStr(EditLink));
    // Without any property of its own the section has nothing to reset, so only the Edit link
    // appears.
    if (Said) {
      Viewer->AddNL(u" | ", 0, -1);
      Viewer->AddNL(W.Msg(rvam_st_Reset), 2, -1, IntToStr(ResetLink));
    }
    Viewer->AddNL(u"]", 0, -1);
  };
  const bool NoParent = Template->GetParent() == nullptr;
  const TRVStyleTemplateKind Kind = Template->GetKind();
  UnicodeString Value;
  // A template with a parent is described as additions to it. One without a parent is described
  // from the defaults, except a text template, which still reads "+ list" or "inherited".
  const bool TextOnlyChanges = NoParent && Kind != rvstkText;
  bool Said = DescribeTextProperties(Template->TextStyle(), Template->ValidTextProperties, StyleSheet, W.Panel(), Value,
                                     TextOnlyChanges);
  Part(rvam_si_Font, u":", FontImageIndex, Value, Said, 1, 2);
  Said = DescribeHyperlinkProperties(Template->TextStyle(), Template->ValidTextProperties, W.Panel(), Value,
                                     TextOnlyChanges);
  Part(rvam_si_Hyperlink, u":", HyperlinkImageIndex, Value, Said, 7, 8);
  // A text template has no paragraph part, so these two sections and their links are left out.
  if (Kind != rvstkText) {
    Said = DescribeParagraphProperties(Template->ParaStyle(), Template->ValidParaProperties, StyleSheet, W.Panel(),
                                       Value, NoParent);
    Part(rvam_si_Para, u":", ParaImageIndex, Value, Said, 3, 4);
    Said = DescribeBorderAndBackground(Template->ParaStyle(), Template->ValidParaProperties, StyleSheet, W.Panel(),
                                       Value, NoParent);
    Part(rvam_si_BB, u": ", BorderImageIndex, Value, Said, 5, 6);
  }
  Viewer->AddBreak(1, 0, clNone);

  // The preview: the viewer's sample styles take the template's formatting.
  TRVStyle* ViewerSheet = Viewer->GetStyle();
  // The sample styles are reused by each call, so they are reset and their ModifiedProperties
  // emptied before the template is applied. Otherwise formatting from a template shown earlier
  // could remain in the preview.
  TFontInfo* Sample = ViewerSheet->TextStyles()->Items(4);
  Sample->Reset();
  Sample->ModifiedProperties = {};
  Template->ApplyToTextStyle(Sample, nullptr);
  TParaInfo* SamplePara = ViewerSheet->ParaStyles()->Items(2);
  SamplePara->Reset();
  SamplePara->ModifiedProperties = {};
  // A text template is shown on a sample between two markers on one line, where it can be compared
  // with plain text.
  if (Kind == rvstkText) {
    Viewer->AddNL(u">>>   ", 3, 1);
    Viewer->AddNL(W.Msg(rvam_font_SampleText), 4, -1);
    Viewer->AddNL(u"   <<<", 3, -1);
  } else {
    // Other kinds are shown as a whole paragraph between two plain ones, which makes indents,
    // spacing and borders visible. The items refer to their styles by number, so applying the
    // paragraph formatting after adding them still reaches the sample.
    const UnicodeString Preview = W.Msg(rvam_par_Preview);
    Viewer->AddNL(Preview, 3, 0);
    Viewer->AddNL(Preview, 4, 2);
    Viewer->AddNL(Preview, 3, 0);
    Template->ApplyToParaStyle(SamplePara);
  }
}

// Appends a short summary: the name as a heading, then the parent and the next style where they
// exist. It uses text styles 0 and 5 and paragraph styles 0 and 1 of the viewer's sheet, and does
// not clear or format the viewer.
void ShowStyleTemplateDescription(TRVStyleTemplate* Template, TCustomViroZere* Viewer, TCustomImageList* Images,
                                  TRVAControlPanel* Panel, const int ImageIndices[3]) {
  TWords W(Panel);
  // The array is indexed by the template's kind, so its three entries must follow that
  // enumeration. A null array gives -1, which AddHeading treats as "no picture".
  const int ImageIndex = ImageIndices ? ImageIndices[Template->GetKind()] : -1;
  AddHeading(Viewer, TemplateName(Template, W.Panel()), Images, ImageIndex, 1, 5, false);
  if (const TRVStyleTemplate* Parent = Template->GetParent())
    Viewer->AddNL(W.Msg(rvam_st_Parent2) + u" " + TemplateName(Parent, W.Panel()), 0, 0);
  // A template followed by itself is the plain case and is not mentioned.
  if (const TRVStyleTemplate* Next = Template->GetNext(); Next && Next != Template)
    Viewer->AddNL(W.Msg(rvam_st_Next2) + u" " + TemplateName(Next, W.Panel()), 0, 0);
}
