/*
 * Turns the character and paragraph formatting held by the RTF reader's state into style numbers
 * of the document's style sheet, and puts runs of text into the document with them. A run enters
 * through DoNewText or DoNewUnicodeText and reaches AddTextItem, which asks for the paragraph
 * number first, because the text style depends on it, then for the text style, and last joins the
 * run to the text before it or inserts an item. By the style mode, a style is a fixed one, the
 * best scored one, or an equal one that is added when the sheet has none. Digests narrow the
 * search for equal styles, and byte keys of the formatting remember earlier answers. Both lean on
 * the sheet's style counts, so code that adds a style has to keep those counts in step, and
 * whatever influences the style found has to be part of the key.
 */
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <utility>

#include "engine/document/CustomRVData.h"
#include "engine/document/RVItem.h"
#include "engine/document/RVTextItems.h"
#include "engine/styles/CustomRVInfo.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVStyle.h"
#include "engine/styles/StyleTemplate.h"
#include "formats/rtf/RVRTFDocTables.h"
#include "formats/rtf/RVRTFProps.h"
#include "formats/rtf/RVRTFTableProps.h"

namespace rvrtfreadstyles_detail {

// Nearest integer, halves to the even neighbour.
inline int RoundEven(double x) { return static_cast<int>(std::nearbyint(x)); }
// The division is done in floating point so that the quotient is rounded, not cut: 50 by 3 gives
// 17. A half goes to the even neighbour, so 45 by 2 gives 22 and 47 by 2 gives 24. The divisor
// must not be zero; the callers pass 2 or 3.
inline int DivRound(int a, int b) { return RoundEven(static_cast<double>(a) / b); }

// The whole protected set that protected RTF text gets.
const TRVProtectOptions ProtectedSet{rvprStyleProtect, rvprModifyProtect, rvprDeleteProtect, rvprDoNotAutoSwitch,
                                     rvprSticking};

bool IsSymbolFontName(const TRVUnicodeString& Name) {
  // Asked for every formatting read: a name of another length is no symbol font's, without a copy
  // of the names compared.
  for (std::u16string_view s : {u"Symbol", u"Wingdings", u"Wingdings 2", u"Wingdings 3", u"Webdings"})
    if (Name.size() == s.size() && RVStyleSameText(Name, TRVUnicodeString(s))) return true;
  return false;
}

// Folds only the ASCII letters. SameFormattingDigest folds exactly the same range, and the two
// must stay alike: if this one folded more letters, names equal here could have different digests
// and the equal style would never be among the candidates compared.
TRVUnicodeString Lower(const TRVUnicodeString& s) {
  TRVUnicodeString r = s;
  for (auto& c : r)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return r;
}

// Gives -1, 0 or 1. FindClosestTextStyle uses it to tell text raised, lowered or left on the line
// apart before it compares the amounts of the shift.
int Sign(int v) { return (v > 0) - (v < 0); }

// A side the RTF never mentioned is a null pointer and counts as having no border, just like a
// side set to none.
bool SideHasBorder(const TRVRTFBorderSide* s) { return s && s->FBorderType != rtf_brdr_None; }

// The whole thickness of a border, lines and gaps together, in the units of W and I. In the two
// thick styles one line counts as 2 * W, which with the thin line makes 3 * W. With W = 2 and I =
// 1 a double border takes 5, a triple one 8 and a thick one 7. A style without lines takes 0.
TRVStyleLength TotalBorderWidth(TRVBorderStyle Style, TRVStyleLength W, TRVStyleLength I) {
  switch (Style) {
    case rvbSingle: return W;
    case rvbDouble: return 2 * W + I;
    case rvbTriple: return 3 * W + 2 * I;
    case rvbThickInside:
    case rvbThickOutside: return 3 * W + I;
    default: return 0;
  }
}

}  // namespace rvrtfreadstyles_detail

using namespace rvrtfreadstyles_detail;

// ---- the paragraph border of the RTF paragraph ----------------------------------------------------------

void TRVRTFReaderProperties::ConvertRTFBorderType(TRVRTFBorderType RTFType, int W, bool RightOrBottom,
                                                  TRVBorderStyle& Style, TRVStyleLength& Width,
                                                  TRVStyleLength& InternalWidth) const {
  // W comes in twips while Width and InternalWidth leave in the sheet's units, so the arithmetic
  // on W is done first and each result converted once.
  auto T = [this](int Tw) { return RVStyle->TwipsToUnits(Tw); };
  const TRVStyleLength onePixel = RVStyle->PixelsToUnits(1);
  // The gap stays one pixel for the types that set no gap of their own, such as none, hairline and
  // the single lines of the default case, so InternalWidth has a value for every type.
  InternalWidth = onePixel;
  // The RTF names read from left to right and from top to bottom, while the style names tell
  // inside from outside. On the left and top side the first line is the outer one, on the right
  // and bottom side the inner one, hence the exchange.
  const TRVBorderStyle thickThin = RightOrBottom ? rvbThickInside : rvbThickOutside;
  const TRVBorderStyle thinThick = RightOrBottom ? rvbThickOutside : rvbThickInside;
  switch (RTFType) {
    case rtf_brdr_None: Style = rvbNone, Width = 0; break;
    case rtf_brdr_DoubleThickness: Style = rvbSingle, Width = T(2 * W); break;
    case rtf_brdr_Double:
    case rtf_brdr_DoubleWavy: Style = rvbDouble, Width = T(W), InternalWidth = T(W); break;
    case rtf_brdr_Hairline: Style = rvbSingle, Width = 1; break;
    case rtf_brdr_Triple: Style = rvbTriple, Width = T(W), InternalWidth = T(W); break;
    // A border style holds the width of its thin line, the thick one being twice that, so the RTF
    // width is shared out over three parts. For W = 30 the thin line is (30 + 15) / 3 = 15 twips
    // and the gap 15, which makes 3 * 15 + 15 = 60 twips in all.
    case rtf_brdr_ThickThinSmall: Style = thickThin, Width = T(DivRound(W + 15, 3)), InternalWidth = T(15); break;
    case rtf_brdr_ThinThickSmall: Style = thinThick, Width = T(DivRound(W + 15, 3)), InternalWidth = T(15); break;
    case rtf_brdr_ThinThickThinSmall: Style = rvbTriple, Width = T(DivRound(W + 30, 3)), InternalWidth = T(15); break;
    case rtf_brdr_ThickThinMed: Style = thickThin, Width = T(DivRound(W, 2)), InternalWidth = T(DivRound(W, 2)); break;
    case rtf_brdr_ThinThickMed: Style = thinThick, Width = T(DivRound(W, 2)), InternalWidth = T(DivRound(W, 2)); break;
    case rtf_brdr_ThinThickThinMed: Style = rvbTriple, Width = T(DivRound(2 * W, 3)), InternalWidth = T(W); break;
    case rtf_brdr_ThickThinLarge: Style = thickThin, Width = T(15), InternalWidth = T(W); break;
    case rtf_brdr_ThinThickLarge: Style = thinThick, Width = T(15), InternalWidth = T(W); break;
    case rtf_brdr_ThinThickThinLarge: Style = rvbTriple, Width = T(15), InternalWidth = T(W); break;
    default: Style = rvbSingle, Width = T(W); break;
  }
}

// A paragraph style has one line style, width and color for its whole border, while RTF sets them
// per side, so one side is chosen to speak for all; visibility and offsets stay per side. Both
// arrays are indexed left, top, right, bottom. Sides points into the RTF paragraph's own border,
// so the result must not outlive pp. Without a visible side, Present stays false and the rest is
// not to be used.
TRVRTFReaderProperties::TParaBorderData TRVRTFReaderProperties::GetParaBorder(const TRVRTFParaProperties* pp) const {
  TParaBorderData b;
  if (!pp->HasBorder()) return b;
  const TRVRTFParaBorder* pb = pp->FBorder;
  TRVRTFBorderSide* sides[4] = {pb->FindSide(rtf_side_Left), pb->FindSide(rtf_side_Top), pb->FindSide(rtf_side_Right),
                                pb->FindSide(rtf_side_Bottom)};
  // The first visible side in the order top, left, bottom, right becomes the reference. The index
  // is kept, not just the side, because 2 and 3 (right and bottom) mirror the thick and thin lines
  // in ConvertRTFBorderType.
  int ref = -1;
  for (int s : {1, 0, 3, 2})
    if (SideHasBorder(sides[s])) {
      ref = s;
      break;
    }
  if (ref < 0) return b;
  b.Present = true;
  for (int s = 0; s < 4; ++s) {
    b.Visible[s] = SideHasBorder(sides[s]);
    // The spacing of a side without a line is dropped, so it neither widens the indents nor the
    // background later.
    b.Offsets[s] = sides[s] && b.Visible[s] ? RVStyle->TwipsToUnits(sides[s]->FSpaceTw) : 0;
    b.Sides[s] = b.Visible[s] ? sides[s] : nullptr;
  }
  b.Color = sides[ref]->FColor;
  ConvertRTFBorderType(sides[ref]->FBorderType, sides[ref]->FWidthTw, ref == 2 || ref == 3, b.Style, b.Width,
                       b.InternalWidth);
  return b;
}

// ---- filling styles from RTF properties ------------------------------------------------------------------

void TRVRTFReaderProperties::AssignTextStyleFromRTF(TRVRTFCharProperties* cp, TCustomRVFontInfo* ts, int ParaNo) {
  // Writes every property that RTF formatting decides, so the same call serves a style being added
  // and the temporary one that searches compare with. Whatever is read here from the character
  // properties, the paragraph or the document has to appear in TextStyleKey as well, or runs that
  // differ in it would be given the same kept style.
  TRVRTFFontList* fonts = RTFReader->FontTable();
  ts->Style = cp->FStyle;
  // A size of zero becomes 1, as the shift below is divided by the size.
  ts->SizeDouble = cp->FSizeDouble == 0 ? 1 : cp->FSizeDouble;
  ts->Color = cp->FColor;
  ts->BackColor = cp->FBackColor;
  const bool fontInTable = cp->FFontIndex >= 0 && cp->FFontIndex < fonts->Count();
  TFontInfo* first = RVStyle->TextStyles()->Count() > 0 ? RVStyle->TextStyles()->Items(0) : nullptr;
  // An explicit name goes before the font table's entry, and the sheet's first text style is the
  // last resort. With an index outside the table and an empty sheet, the name already in ts stays.
  if (!cp->FFontName.empty())
    ts->FontName = cp->FFontName;
  else if (fontInTable)
    ts->FontName = fonts->Get(cp->FFontIndex)->Name;
  else if (first)
    ts->FontName = first->FontName;
  // The charset follows the font index even when the name above came from FFontName, since the
  // character properties carry no charset of their own.
  if (fontInTable)
    ts->Charset = fonts->Get(cp->FFontIndex)->Charset;
  else if (first)
    ts->Charset = first->Charset;
  // A symbol font is always given the symbol charset, whatever the font table says, and is kept
  // out of the FUseCharsetForUnicode override; with another charset its codes would be taken for
  // ordinary letters.
  if (IsSymbolFontName(ts->FontName)) {
    ts->Charset = SYMBOL_CHARSET;
  } else {
    if (ts->Charset == 254 || ts->Charset == 77) ts->Charset = 0;
    if (FUseCharsetForUnicode) ts->Charset = FCharsetForUnicode;
  }
  ts->CharScale = cp->FCharScaleX;
  // In a sheet that is not measured in twips, a spacing of up to 6 twips either way is dropped: 6
  // gives 0, while 7 or -7 is converted. A sheet in twips keeps even the smallest one.
  ts->CharSpacing = (std::abs(cp->FCharSpacingTw) > 6 || RVStyle->Units == rvstuTwips)
                        ? RVStyle->TwipsToUnits(cp->FCharSpacingTw)
                        : 0;
  ts->SubSuperScriptType = static_cast<TRVSubSuperScriptType>(cp->FSScriptType);
  // The style holds the shift as a percentage of the font size. A shift of 6 at a SizeDouble of 24
  // gives 6 * 100 / 24 = 25.
  ts->VShift = RoundEven(cp->FVShiftPt * 100.0 / ts->SizeDouble);
  ts->StyleEx = {};
  if (cp->FStyleEx.Contains(rtf_fs_AllCaps)) ts->StyleEx.Include(rvfsAllCaps);
  ts->UnderlineType = static_cast<TRVUnderlineType>(cp->FUnderlineType);
  ts->UnderlineColor = cp->FUnderlineColor;
  ts->Options = {};
  if (cp->FHidden) ts->Options.Include(rvteoHidden);
  ts->BiDiMode = TextDirection(cp, ParaNo);
  ts->Protection = cp->FIsProtected ? ProtectedSet : TRVProtectOptions{};
  // The comparer comes last, so it sees the style filled in and may change what was set above. It
  // works on TFontInfo only; any other kind of font info is left as it is.
  if (FStyleComparer)
    if (auto* fi = dynamic_cast<TFontInfo*>(ts)) FStyleComparer->AssignFromRTF(fi, cp);
}

// A text style names a direction only where it differs from its paragraph's: right-to-left text in
// a right-to-left paragraph gets rvbdUnspecified. The result therefore depends on the paragraph
// style, which is why the key of a kept text style includes the paragraph's direction. With a
// ParaNo outside the sheet the text keeps its own direction.
TRVBiDiMode TRVRTFReaderProperties::TextDirection(TRVRTFCharProperties* cp, int ParaNo) {
  if (CurrentRVData->GetBiDiMode() == rvbdUnspecified) return rvbdUnspecified;
  const auto dir = static_cast<TRVBiDiMode>(cp->FBiDiMode);
  if (ParaNo >= 0 && ParaNo < RVStyle->ParaStyles()->Count() && RVStyle->ParaStyles()->Items(ParaNo)->BiDiMode == dir)
    return rvbdUnspecified;
  return dir;
}

void TRVRTFReaderProperties::FillTextStyle(TFontInfo* TextStyle, bool Jump, int ParaNo, bool DoNotAutoSwitch) {
  TextStyle->Standard = false;
  TextStyle->Jump = Jump;
  AssignTextStyleFromRTF(RTFReader->RTFState()->CharProps(), TextStyle, ParaNo);
  // This replaces the protection set by AssignTextStyleFromRTF as a whole and is not added to it.
  // It has to come after that call, which writes Protection itself.
  if (DoNotAutoSwitch) TextStyle->Protection = {rvprDoNotAutoSwitch};
  LinkTextStyleToTemplate(TextStyle, ParaNo);
}

void TRVRTFReaderProperties::AssignParaStyleFromRTF(const TRVRTFParaProperties* pp, TCustomRVParaInfo* ps) {
  auto T = [this](int Tw) { return RVStyle->TwipsToUnits(Tw); };
  ps->Alignment = static_cast<TRVAlignment>(pp->FAlignment);
  // Distributed text is told from justified text by its last line, which is stretched too.
  // FindSameParaStyle and FindClosestParaStyle check the same pairing of alignment and last line.
  ps->LastLineAlignment = pp->FAlignment == rtf_al_Distribute ? rvllaJustify : rvllaDefault;
  // The marker's indent is already a length in the sheet's units and must not be converted again.
  // It also makes the style depend on the pending list marker, so ParaStyleKey includes it.
  ps->FirstIndent = (LastMarkerIndex >= 0 && IsLastMarkerWord97) ? LastMarkerFirstIndent : T(pp->FFirstIndentTw);
  ps->LeftIndent = T(pp->FLeftIndentTw);
  ps->RightIndent = T(pp->FRightIndentTw);
  const TParaBorderData b = GetParaBorder(pp);
  // The gap between border and text is added to the spacing while both are still twips, so the sum
  // is rounded only once by the conversion. FindClosestParaStyle builds the same sums for its
  // scores.
  int before = pp->FSpaceBeforeTw, after = pp->FSpaceAfterTw;
  if (b.Present) {
    if (b.Sides[1]) before += b.Sides[1]->FSpaceTw;
    if (b.Sides[3]) after += b.Sides[3]->FSpaceTw;
  }
  ps->SetSpaceBefore(T(before));
  ps->SetSpaceAfter(T(after));
  if (b.Present) {
    // Makes room for the border: indents and spacings are at least the side's offset plus the
    // border's thickness less one unit. A double border with Width 2 and InternalWidth 1 is 5
    // thick, so B is 4, and with an offset of 3 a left indent of 0 becomes 7 while one of 20
    // stays. This must follow the conversion to units above, as B and the offsets are in units
    // already.
    const TRVStyleLength B = TotalBorderWidth(b.Style, b.Width, b.InternalWidth) - 1;
    ps->LeftIndent = std::max(ps->LeftIndent, b.Offsets[0] + B);
    ps->SetSpaceBefore(std::max(ps->GetSpaceBefore(), b.Offsets[1] + B));
    ps->RightIndent = std::max(ps->RightIndent, b.Offsets[2] + B);
    ps->SetSpaceAfter(std::max(ps->GetSpaceAfter(), b.Offsets[3] + B));
  }
  ps->OutlineLevel = pp->FOutlineLevel;
  ps->BiDiMode = CurrentRVData->GetBiDiMode() != rvbdUnspecified ? static_cast<TRVBiDiMode>(pp->FBiDiMode)
                                                                   : rvbdUnspecified;
  if (pp->FLineSpacingMulti) {
    // A multiple is counted in 240ths of a line: 240 gives 100 percent and 360 gives 150.
    ps->LineSpacing = RoundEven(pp->FLineSpacing * 100.0 / 240);
    ps->LineSpacingType = rvlsPercent;
  } else if (pp->FLineSpacing <= 0) {
    // A negative value asks for an exact height, so its sign is turned: -240 means exactly 240
    // twips. Zero takes this way too and, like any height of 3 pixels or less, ends as 100
    // percent, because lines that low would be unreadable.
    const TRVStyleLength h = T(-pp->FLineSpacing);
    if (RVStyle->GetAsPixels(h) > 3) {
      ps->LineSpacing = h;
      ps->LineSpacingType = rvlsLineHeightExact;
    } else {
      ps->LineSpacing = 100;
      ps->LineSpacingType = rvlsPercent;
    }
  } else {
    ps->LineSpacing = T(pp->FLineSpacing);
    ps->LineSpacingType = rvlsLineHeightAtLeast;
  }
  ps->Background()->Color = pp->FColor;
  // Only these three options are rewritten. Others that the style already holds stay, so a style
  // being reused for filling should not carry options that the paragraph must not have.
  ps->Options.Exclude(rvpaoKeepLinesTogether);
  ps->Options.Exclude(rvpaoKeepWithNext);
  ps->Options.Exclude(rvpaoWidowOrphanControl);
  if (pp->FKeepLinesTogether) ps->Options.Include(rvpaoKeepLinesTogether);
  if (pp->FKeepWithNext) ps->Options.Include(rvpaoKeepWithNext);
  if (RTFReader->GetWidowOrphanControl(*pp)) ps->Options.Include(rvpaoWidowOrphanControl);
  ps->Tabs()->Clear();
  if (pp->HasTabs()) {
    const TRVRTFTabList* tabs = pp->FTabs;
    for (int i = 0; i < tabs->Count(); ++i) {
      const TRVRTFTab* t = tabs->Get(i);
      TRVTabInfo* ti = ps->Tabs()->Add();
      ti->SetPosition(T(t->PositionTW));
      // A decimal tab has no counterpart in the tab alignments used here and becomes a right one.
      // FindClosestParaStyle maps it the same way.
      ti->Align = (t->Align == rtf_tab_Right || t->Align == rtf_tab_Decimal) ? rvtaRight
                  : t->Align == rtf_tab_Center                               ? rvtaCenter
                                                                             : rvtaLeft;
      switch (t->Leader) {
        case rtf_tl_Dot: ti->Leader = u"."; break;
        case rtf_tl_MiddleDot: ti->Leader = u"\u00B7"; break;
        case rtf_tl_Hyphen: ti->Leader = u"-"; break;
        case rtf_tl_Underline: ti->Leader = u"_"; break;
        case rtf_tl_EqualSign: ti->Leader = u"="; break;
        default: ti->Leader.clear(); break;
      }
    }
  }
  TRVBorder* br = ps->Border();
  if (b.Present) {
    br->Style = b.Style;
    br->Width = b.Width;
    br->InternalWidth = b.InternalWidth;
    br->Color = b.Color;
    br->VisibleBorders()->SetValues(b.Visible[0], b.Visible[1], b.Visible[2], b.Visible[3]);
    // The background gets the border's offsets as well, so that the fill reaches as far as the
    // border. FindSameParaStyle relies on it: for a colored paragraph it accepts only a style
    // whose two sets of offsets agree.
    for (TRVRect* r : {br->BorderOffsets(), ps->Background()->BorderOffsets()}) {
      r->Left = b.Offsets[0];
      r->Top = b.Offsets[1];
      r->Right = b.Offsets[2];
      r->Bottom = b.Offsets[3];
    }
  } else {
    br->Style = rvbNone;
  }
}

// The spacing must be filled in before the paragraph above takes its part of it. FindSameParaStyle
// repeats the first two steps on its temporary style, so a step added here that changes a compared
// property has to be added there too; otherwise an added style is not found again and each
// paragraph adds another.
void TRVRTFReaderProperties::FillParaStyle(TParaInfo* ParaStyle) {
  ParaStyle->Standard = false;
  AssignParaStyleFromRTF(&RTFReader->RTFState()->Para(), ParaStyle);
  TakeSpacingBetweenParagraphs(ParaStyle);
  LinkParaStyleToTemplate(ParaStyle);
}

// Where the larger of two paragraphs' spacings stands between them, the lower one keeps of its
// spacing before only what exceeds the upper one's spacing after (a table's edge keeps both).
void TRVRTFReaderProperties::TakeSpacingBetweenParagraphs(TParaInfo* ParaStyle) {
  // With 10 after the upper paragraph and 12 before this one, 2 are left here, and the two
  // together give 12, the larger of both.
  ParaStyle->SetSpaceBefore(ParaStyle->GetSpaceBefore() - SpacingTakenByParagraphAbove());
}

TRVStyleLength TRVRTFReaderProperties::SpacingTakenByParagraphAbove() const {
  // FParaFollowsItem is the index of the item that the new paragraph comes after, negative when
  // there is none. Nothing is taken either when the document does not ask for the larger spacing
  // or when the index is outside the current document, as it may be one of another document.
  const int prev = FParaFollowsItem;
  if (!RTFReader->DocProps()->FLargerSpacingBetweenParagraphs || prev < 0 || prev >= CurrentRVData->ItemCount())
    return 0;
  const TCustomRVItemInfo* item = CurrentRVData->GetItem(prev);
  if (item->StyleNo == ItemKindTable) return 0;
  return RVStyle->ParaStyles()->Items(item->ParaNo)->GetSpaceAfter();
}

// ---- text styles -------------------------------------------------------------------------------------------

bool TRVRTFReaderProperties::PassesJumpRule(TFontInfo* fi, bool Jump) const {
  // A link accepts hypertext styles only, as another style would not make it work as a link. Plain
  // text may use a hypertext style only when FUseHypertextStyles allows it.
  if (Jump) return fi->Jump;
  return !fi->Jump || FUseHypertextStyles;
}

bool TRVRTFReaderProperties::PassesProtectionRule(TFontInfo* fi, bool DoNotAutoSwitch,
                                                  TRVRTFCharProperties* cp) const {
  // For protected text the style has to hold the full protected set and may hold more. For other
  // text the match is exact, so that imported text never picks up a protection it did not have.
  if (cp->FIsProtected) return (fi->Protection * ProtectedSet) == ProtectedSet;
  return DoNotAutoSwitch ? fi->Protection == TRVProtectOptions{rvprDoNotAutoSwitch} : fi->Protection.Empty();
}

namespace {

// The values, mixed into one number.
std::uint64_t Digest(std::initializer_list<std::int64_t> Values, std::uint64_t h = 0xcbf29ce484222325ULL) {
  // Each value is mixed into the running number, so their order counts, and h lets a caller
  // continue from an earlier digest. Different values may still meet in one digest: an equal
  // digest only names a candidate, and the callers compare the styles themselves.
  for (std::int64_t v : Values) h = (h ^ static_cast<std::uint64_t>(v)) * 0x100000001b3ULL;
  return h;
}

std::int64_t FontStyleBits(const TFontInfo& s) {
  return s.Style.Contains(fsBold) | s.Style.Contains(fsItalic) << 1 | s.Style.Contains(fsUnderline) << 2 |
         s.Style.Contains(fsStrikeOut) << 3;
}

// What equal text styles share (the sheet's search compares every property of a text style): the
// numbers, flags and links compared exactly. The font name, compared without case, is left out.
std::uint64_t StyleDigest(const TFontInfo& s) {
  // Only properties on which equal styles must agree exactly may stand here. One that the sheet's
  // comparison treats loosely would give equal styles different digests, and FindOrAddDigested
  // would add a duplicate. Leaving a property out costs only a few more comparisons.
  return Digest({s.SizeDouble, s.Color, s.BackColor, FontStyleBits(s), s.VShift, s.SubSuperScriptType, s.Jump,
                 s.NextStyleNo, s.BaseStyleNo, s.StyleTemplateId, s.ParaStyleTemplateId});
}

// What equal paragraph styles share: the indents, spacing, alignment and links, all compared
// exactly by the sheet's search.
std::uint64_t StyleDigest(const TParaInfo& s) {
  // The same rule holds as for text styles. Tabs, borders and options are not digested, so styles
  // that differ only in them share a list and are told apart by IsEqual.
  return Digest({s.FirstIndent, s.LeftIndent, s.RightIndent, s.GetSpaceBefore(), s.GetSpaceAfter(), s.Alignment,
                 s.LineSpacing, s.LineSpacingType, s.OutlineLevel, s.NextParaNo, s.DefStyleNo, s.StyleTemplateId});
}

// What the reader's own comparison of a formatting with the text styles (FindSameTextStyle) asks to
// be equal: the same numbers, and the font names equal but for the case of ASCII letters.
std::uint64_t SameFormattingDigest(const TFontInfo& s) {
  // Each number here is also compared in FindSameTextStyle, and must be: a property digested but
  // not compared there would hide styles that the comparison accepts. The jump and protection
  // rules are left out because they are no plain equality.
  std::uint64_t h = Digest({s.SizeDouble, s.Color, s.BackColor, FontStyleBits(s), s.BiDiMode, s.Charset, s.CharScale,
                            s.CharSpacing, s.SubSuperScriptType, s.VShift, s.UnderlineType, s.UnderlineColor});
  for (char16_t c : s.FontName) h = Digest({c >= u'A' && c <= u'Z' ? c + 32 : c}, h);
  return h;
}

// The styles of Styles whose digest (by DigestOf) is Digest, in the sheet's order; nullptr for none.
// Digests takes in the styles added since it was last asked.
template <typename TInfos, typename TDigests, typename TDigestOf>
const std::vector<int>* StylesOfDigest(TRVStyle* Sheet, TInfos* Styles, TDigests& Digests, TDigestOf DigestOf,
                                       std::uint64_t Digest) {
  const int count = Styles->Count();
  // A different sheet, or fewer styles than were digested, means that the kept indexes no longer
  // fit, so everything is digested afresh. Otherwise only the styles from Digested onwards are
  // read.
  if (Digests.Sheet != Sheet || Digests.Digested > count) {
    Digests.Clear();
    Digests.Sheet = Sheet;
  }
  // Each style is digested once, at the first search after it was added. A new style has to be
  // filled in completely before the next search, or its digest would be that of an unfinished
  // style and it would not be found again.
  for (; Digests.Digested < count; ++Digests.Digested)
    Digests.Lists[DigestOf(*Styles->Items(Digests.Digested))].push_back(Digests.Digested);
  const auto it = Digests.Lists.find(Digest);
  return it == Digests.Lists.end() ? nullptr : &it->second;
}

// The first style of Styles equal to Style (as the sheet's search, which compares with each in
// turn), looked for among those of its digest; a copy of Style added at the end when there is none.
template <typename TInfos, typename TInfo, typename TDigests>
int FindOrAddDigested(TRVStyle* Sheet, TInfos* Styles, TInfo* Style, TDigests& Digests) {
  // Taken before anything is added, so it is at the same time the index of a style appended below.
  const int count = Styles->Count();
  auto digestOf = [](const TInfo& s) { return StyleDigest(s); };
  // Each list holds its styles in the sheet's order, so the first equal one is the sheet's first.
  if (const std::vector<int>* same = StylesOfDigest(Sheet, Styles, Digests, digestOf, StyleDigest(*Style)))
    for (int i : *same)
      if (Style->IsEqual(Styles->Items(i), {})) return i;
  TInfo* added = Styles->Add();
  added->Assign(Style);
  added->Standard = false;
  // Added at the end (the item's own index would be a search of the whole collection).
  return count;
}

}  // namespace

int TRVRTFReaderProperties::FindSameTextStyle(bool Jump, bool DoNotAutoSwitch, int ParaNo) {
  TRVRTFCharProperties* cp = RTFReader->RTFState()->CharProps();
  // A style outside every collection: it can be filled and compared without the sheet growing.
  TFontInfo want(nullptr);
  AssignTextStyleFromRTF(cp, &want, ParaNo);
  const TRVUnicodeString name = Lower(want.FontName);
  TFontInfos* styles = RVStyle->TextStyles();
  // Only the styles whose digest is the formatting's can be the same (the first of the sheet's order
  // is the first of theirs): a long document's thousands of styles are not each compared.
  const std::vector<int>* candidates =
      StylesOfDigest(RVStyle, styles, FSameFormattingDigests, SameFormattingDigest, SameFormattingDigest(want));
  // No style shares the digest, so none can be equal and the caller has to add one.
  if (!candidates) return -1;
  for (int i : *candidates) {
    TFontInfo* fi = styles->Items(i);
    // The digest alone does not prove equality, so the properties are compared again, along with
    // those it leaves out: all caps and hidden. A style with an overline is refused because the
    // formatting wanted never has one.
    if (fi->SizeDouble != want.SizeDouble || fi->Color != want.Color || fi->BackColor != want.BackColor ||
        fi->Style != want.Style || fi->BiDiMode != want.BiDiMode || fi->Charset != want.Charset ||
        fi->CharScale != want.CharScale || fi->CharSpacing != want.CharSpacing ||
        fi->StyleEx.Contains(rvfsAllCaps) != want.StyleEx.Contains(rvfsAllCaps) ||
        fi->SubSuperScriptType != want.SubSuperScriptType || fi->VShift != want.VShift ||
        fi->UnderlineType != want.UnderlineType || fi->UnderlineColor != want.UnderlineColor ||
        fi->Options.Contains(rvteoHidden) != want.Options.Contains(rvteoHidden) ||
        fi->StyleEx.Contains(rvfsOverline))
      continue;
    if (Lower(fi->FontName) != name) continue;
    // These depend on the run (link or not, protected or not) and not on the style alone, so they
    // are asked here for each candidate. With two styles of the same look, one for links and one
    // for plain text, each run finds its own.
    if (!PassesJumpRule(fi, Jump) || !PassesProtectionRule(fi, DoNotAutoSwitch, cp)) continue;
    if (FStyleComparer && !FStyleComparer->AreMatched(fi, cp)) continue;
    return i;
  }
  return -1;
}

int TRVRTFReaderProperties::FindClosestTextStyle(bool Jump, bool DoNotAutoSwitch, int ParaNo) {
  TRVRTFCharProperties* cp = RTFReader->RTFState()->CharProps();
  TFontInfo want(nullptr);
  AssignTextStyleFromRTF(cp, &want, ParaNo);
  const TRVUnicodeString name = Lower(want.FontName);
  const bool bidi = CurrentRVData->GetBiDiMode() != rvbdUnspecified;
  const int rtfSize = want.SizeDouble;
  const int rtfVShift = want.VShift;
  TFontInfos* styles = RVStyle->TextStyles();
  // Scores only count above zero, and only a higher score replaces the best one. Among equals the
  // first style of the sheet wins, and style 0 is the answer when none scores.
  int best = 0, bestScore = 0;
  for (int i = 0; i < styles->Count(); ++i) {
    if (OnAllowUseStyle) {
      bool allow = true;
      OnAllowUseStyle(this, i, true, allow);
      if (!allow) continue;
    }
    TFontInfo* fi = styles->Items(i);
    if (!PassesJumpRule(fi, Jump)) continue;
    int w = 0;
    // The weights rank the properties: the charset (50000) outweighs the font name (10000), as a
    // wrong charset may show other characters while a wrong font only looks different. A default
    // charset on either side is a half match worth 12500.
    if (Lower(fi->FontName) == name) w += 10000;
    if (fi->Charset == want.Charset)
      w += 50000;
    else if (fi->Charset == DEFAULT_CHARSET || want.Charset == DEFAULT_CHARSET)
      w += 12500;
    if (bidi && fi->BiDiMode == want.BiDiMode) w += 1000;
    if (fi->Protection.Contains(rvprModifyProtect) == cp->FIsProtected) w += 90000;
    w += IntSimilarity(rtfSize, fi->SizeDouble, 5000);
    w += ColorSimilarity(fi->Color, cp->FColor, 3333, 3000);
    w += ColorSimilarity(fi->BackColor, cp->FBackColor, 10000, 50000);
    w += ColorSimilarity(fi->UnderlineColor, cp->FUnderlineColor, 10000, 50000);
    if (fi->StyleEx.Contains(rvfsAllCaps) == cp->FStyleEx.Contains(rtf_fs_AllCaps)) w += 50000;
    for (TFontStyle s : {fsBold, fsItalic, fsUnderline, fsStrikeOut})
      if (fi->Style.Contains(s) == cp->FStyle.Contains(s)) w += 50000;
    // Both are underlined and earned 50000 for that in the loop above; a different kind of line
    // takes half of it back, so such a style still beats one with no underline.
    if (fi->Style.Contains(fsUnderline) && cp->FStyle.Contains(fsUnderline) &&
        fi->UnderlineType != static_cast<TRVUnderlineType>(cp->FUnderlineType))
      w -= 25000;
    if (fi->Style.Empty() == cp->FStyle.Empty()) w += 50000;
    // Each percent of difference in the character scale costs 3 points: 100 against 90 gives 270
    // of 300, and a difference above 100 turns the value negative.
    w += RoundEven((1 - std::abs(fi->CharScale - cp->FCharScaleX) / 100.0) * 300);
    w += IntSimilarity(cp->FCharSpacingTw, RVStyle->GetAsTwips(fi->CharSpacing), 10000);
    if (fi->Options.Contains(rvteoHidden) == cp->FHidden) w += 5000;
    if (fi->SubSuperScriptType == static_cast<TRVSubSuperScriptType>(cp->FSScriptType)) w += 50000;
    // The amounts are compared only when both shifts go the same way. Raised against lowered, or
    // shifted against unshifted, costs 50000 however small the shift is.
    if (Sign(fi->VShift) == Sign(rtfVShift))
      w += IntSimilarity(fi->VShift, rtfVShift, 50000);
    else
      w -= 50000;
    // A style with any extended effect keeps a quarter of what it has so far. The bonus for
    // matching protection is added after that and counts in full: 400000 becomes 100000 and then
    // 200000. Changing the order would change which style wins.
    if (!fi->StyleEx.Empty()) w /= 4;
    if (fi->Protection == (DoNotAutoSwitch ? TRVProtectOptions{rvprDoNotAutoSwitch} : TRVProtectOptions{}))
      w += 100000;
    if (FStyleComparer) w += FStyleComparer->SimilarityValue(fi, cp);
    if (w > bestScore) {
      bestScore = w;
      best = i;
    }
  }
  return best;
}

int TRVRTFReaderProperties::GetTextStyleNo(bool DoNotAutoSwitch, int ParaNo) {
  if (FTextStyleMode == rvrsUseSpecified) return FTextStyleNo;
  const bool jump = IsInHyperlink();
  TFontInfos* styles = RVStyle->TextStyles();
  if (FTextStyleMode == rvrsUseClosest) {
    // The closest style depends on the formatting alone while the styles stay as they are; a
    // handler that may refuse styles, or a comparer of its own, is asked every time.
    if (OnAllowUseStyle || FStyleComparer) return FindClosestTextStyle(jump, DoNotAutoSwitch, ParaNo);
    // The kept answers hold only for this sheet with this number of text styles. A style added
    // elsewhere might be a closer match, so everything is then searched anew.
    if (FTextStyleCacheSheet != RVStyle || FTextStyleCacheCount != styles->Count()) {
      DropKeptTextStyles();
      FTextStyleCacheSheet = RVStyle;
      FTextStyleCacheCount = styles->Count();
      // The different searches share one cache of kept styles, but their keys and answers do not
      // mean the same. Blanking the state of the other search makes it drop these answers when it
      // is next used, should the mode change between runs.
      FTemplatedStyleCacheState = {};
    }
    TextStyleKey(FStyleKey, jump, DoNotAutoSwitch, ParaNo);
    if (const int kept = KeptTextStyle(FStyleKey); kept >= 0) return kept;
    const int r = FindClosestTextStyle(jump, DoNotAutoSwitch, ParaNo);
    KeepTextStyle(FStyleKey, r);
    return r;
  }
  if (UsesStyleTemplates()) {
    // The style found for a formatting stays the one found while no text style or template is
    // added and the templates' map stays: each run of a long document would search the whole
    // sheet again otherwise. What links the style to its templates (the paragraph's templates
    // met in an insertion) is part of the key, and so is what a run takes of its paragraph's
    // style (its template and direction): a paragraph style added changes nothing found.
    const bool cached = !FStyleComparer;
    if (cached) {
      const TTemplatedStyleCacheState state{RVStyle, styles->Count(), 0, RVStyle->StyleTemplates()->Count(),
                                            FStyleTemplateMap.get()};
      if (!(state == FTemplatedStyleCacheState)) {
        DropKeptTextStyles();
        FTemplatedStyleCacheState = state;
        FTextStyleCacheSheet = nullptr;
      }
      TextStyleKey(FStyleKey, jump, DoNotAutoSwitch, ParaNo, /*ByParaTemplate=*/true);
      const TRVStyleTemplate* context[] = {FParaStyleTemplate, FRTFParaStyleTemplate};
      // The templates enter the key as addresses: the same template counts as the same only as one
      // object. This has to follow TextStyleKey, which starts the key anew. The two pointers have
      // a fixed size, so the font name before them still has a definite end.
      FStyleKey.append(reinterpret_cast<const char*>(context), sizeof context);
      if (const int kept = KeptTextStyle(FStyleKey); kept >= 0) return kept;
    }
    TFontInfo tmp(nullptr);
    FillTextStyle(&tmp, jump, ParaNo, DoNotAutoSwitch);
    // The number of styles before and after tells whether the search added one. The document is
    // told only of a style that is new, not of one found.
    const int before = styles->Count();
    const int r = cached ? FindOrAddTextStyle(&tmp) : RVStyle->FindTextStyle(&tmp);
    if (styles->Count() > before) CurrentRVData->AfterAddStyle(styles->Items(r));
    if (cached) {
      KeepTextStyle(FStyleKey, r);
      // The style may just have been added here. Without taking over the new count, the next run
      // would see a changed sheet and drop all the kept styles, this one included.
      FTemplatedStyleCacheState.TextStyles = styles->Count();
    }
    return r;
  }
  // Without templates the reader compares the styles itself. A comparer may answer differently
  // each time, so with one nothing is kept.
  const bool cached = !FStyleComparer;
  if (cached) {
    if (FTextStyleCacheSheet != RVStyle || FTextStyleCacheCount != styles->Count()) {
      DropKeptTextStyles();
      FTextStyleCacheSheet = RVStyle;
      FTemplatedStyleCacheState = {};
    }
    TextStyleKey(FStyleKey, jump, DoNotAutoSwitch, ParaNo);
    if (const int kept = KeptTextStyle(FStyleKey); kept >= 0) return kept;
  }
  int r = FindSameTextStyle(jump, DoNotAutoSwitch, ParaNo);
  if (r < 0) {
    TFontInfo* fi = styles->Add();
    r = styles->Count() - 1;  // added at the end: no search of the collection for its index
    // The style is filled while already in the sheet, and before any further search reads it for
    // its digest.
    FillTextStyle(fi, jump, ParaNo, DoNotAutoSwitch);
    CurrentRVData->AfterAddStyle(fi);
  }
  if (cached) {
    KeepTextStyle(FStyleKey, r);
    // Records the count together with the style just added, so that the addition does not make the
    // cache look outdated at the next run.
    FTextStyleCacheCount = styles->Count();
  }
  return r;
}

int TRVRTFReaderProperties::FindOrAddTextStyle(TFontInfo* Style) {
  return FindOrAddDigested(RVStyle, RVStyle->TextStyles(), Style, FTextStyleDigests);
}

int TRVRTFReaderProperties::FindOrAddParaStyle(TParaInfo* Style) {
  return FindOrAddDigested(RVStyle, RVStyle->ParaStyles(), Style, FParaStyleDigests);
}

// Takes the key eight bytes at a time and the rest singly; memcpy is used because the bytes need
// not be aligned for a 64-bit read. The length goes into the start value. The result depends on
// the machine's byte order, so it serves only within the running program and is not to be stored.
std::uint64_t TRVRTFReaderProperties::TKeptTextStyles::HashOf(const std::string& Key) {
  std::uint64_t h = 0x9E3779B97F4A7C15ULL ^ Key.size();
  std::size_t i = 0;
  for (; i + 8 <= Key.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, Key.data() + i, 8);
    h = (h ^ w) * 0xFF51AFD7ED558CCDULL;
    h ^= h >> 32;
  }
  for (; i < Key.size(); ++i) h = (h ^ static_cast<unsigned char>(Key[i])) * 0x100000001B3ULL;
  return h ^ (h >> 29);
}

// All keys stand one after another in Keys, each as a 32-bit length followed by its bytes, and a
// slot holds the offset of the length. The length is compared first, so memcmp does not read
// beyond the kept key.
bool TRVRTFReaderProperties::TKeptTextStyles::SameKey(const TSlot& Slot, const std::string& Key) const {
  std::uint32_t length;
  std::memcpy(&length, Keys.data() + Slot.KeyAt, sizeof length);
  return length == Key.size() && std::memcmp(Keys.data() + Slot.KeyAt + sizeof length, Key.data(), length) == 0;
}

// Looks from the slot given by the hash onwards, going round at the end. An empty slot, marked by
// a negative StyleNo, ends the search. That needs a free slot in the table, which Add keeps, and a
// power of two as its size, so that the mask works. The test of Count also covers a table with no
// slots yet, for which the mask would be meaningless.
int TRVRTFReaderProperties::TKeptTextStyles::Find(const std::string& Key) const {
  if (Count == 0) return -1;
  const std::uint64_t hash = HashOf(Key);
  const std::size_t mask = Slots.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const TSlot& slot = Slots[i];
    if (slot.StyleNo < 0) return -1;
    if (slot.Hash == hash && SameKey(slot, Key)) return slot.StyleNo;
  }
}

void TRVRTFReaderProperties::TKeptTextStyles::Add(const std::string& Key, int StyleNo) {
  // A negative number marks a free slot and so cannot be kept. A key already present keeps its
  // first answer.
  if (StyleNo < 0 || Find(Key) >= 0) return;
  // The first key makes 64 slots; the 33rd finds 2 * 33 = 66 > 64 and makes 128. Starting at 64
  // and doubling keeps the size a power of two.
  if (2 * (Count + 1) > static_cast<int>(Slots.size())) {
    // Grown to twice the room: at most half the slots are taken, so that the probes stay short.
    std::vector<TSlot> old(std::max<std::size_t>(64, 2 * Slots.size()));
    old.swap(Slots);
    const std::size_t mask = Slots.size() - 1;
    for (const TSlot& slot : old) {
      if (slot.StyleNo < 0) continue;
      // The position is found from the stored hash with the new mask, without reading the key. The
      // keys themselves stay where they are in Keys, so their offsets remain right.
      std::size_t i = slot.Hash & mask;
      while (Slots[i].StyleNo >= 0) i = (i + 1) & mask;
      Slots[i] = slot;
    }
  }
  // Computed only now because the table may have grown above, and the slot has to be found with
  // the mask of its present size.
  const std::uint64_t hash = HashOf(Key);
  const std::size_t mask = Slots.size() - 1;
  std::size_t i = hash & mask;
  while (Slots[i].StyleNo >= 0) i = (i + 1) & mask;
  const auto length = static_cast<std::uint32_t>(Key.size());
  // The key's offset is the present end of Keys, so the slot must be written before the key is
  // appended.
  Slots[i] = {hash, StyleNo, static_cast<std::uint32_t>(Keys.size())};
  Keys.append(reinterpret_cast<const char*>(&length), sizeof length);
  Keys.append(Key);
  ++Count;
}

// Empties the slots but keeps their number, so a cache dropped and filled again does not have to
// grow again. With Count at zero nothing was added, and there is nothing to blank.
void TRVRTFReaderProperties::TKeptTextStyles::Clear() {
  if (Count == 0) return;
  std::fill(Slots.begin(), Slots.end(), TSlot{});
  Keys.clear();
  Count = 0;
}

// Unlike Clear, this gives the memory back: swapping with empty temporaries frees the buffers,
// which clearing alone would not do.
void TRVRTFReaderProperties::TKeptTextStyles::Release() {
  std::vector<TSlot>().swap(Slots);
  std::string().swap(Keys);
  Count = 0;
}

// Neighbouring runs often have the same formatting, so the last answer is tried first, with one
// comparison and no hashing. A hit in the table becomes the last answer in turn.
int TRVRTFReaderProperties::KeptTextStyle(const std::string& Key) {
  if (FLastStyleNo >= 0 && Key == FLastStyleKey) return FLastStyleNo;
  const int kept = FTextStyleCache.Find(Key);
  if (kept < 0) return -1;
  FLastStyleKey = Key;
  FLastStyleNo = kept;
  return kept;
}

void TRVRTFReaderProperties::KeepTextStyle(const std::string& Key, int StyleNo) {
  FTextStyleCache.Add(Key, StyleNo);
  FLastStyleKey = Key;
  FLastStyleNo = StyleNo;
}

// The last answer has to go together with the table; otherwise KeptTextStyle would still return a
// style number from before the change. The old key may stay, as a negative number keeps it from
// being used.
void TRVRTFReaderProperties::DropKeptTextStyles() {
  FTextStyleCache.Clear();
  FLastStyleNo = -1;
}

void TRVRTFReaderProperties::TextStyleKey(std::string& Key, bool Jump, bool DoNotAutoSwitch, int ParaNo,
                                          bool ByParaTemplate) const {
  const TRVRTFCharProperties& c = *RTFReader->RTFState()->CharProps();
  // With templates, a text style takes of its paragraph's style only the template (the paragraph's
  // template link) and, in a document of a direction, the direction (TextDirection); the style
  // found is the first of the sheet equal to what these give, so the same formatting in
  // paragraphs of other styles that share them is the same style. Without templates the reader's
  // own comparison may miss a style it added, and each paragraph style keeps its own key.
  int paraTemplate = ParaNo, paraDirection = 0;
  if (ByParaTemplate) {
    TParaInfos* paras = RVStyle->ParaStyles();
    const TParaInfo* para = ParaNo >= 0 && ParaNo < paras->Count() ? paras->Items(ParaNo) : nullptr;
    // Values that no paragraph gives are needed for a missing one: -1 stands for no template, and
    // -2 for no paragraph in a document with a direction. Where the document has no direction the
    // paragraph's does not matter, and 0 keeps equal formatting under one key.
    paraTemplate = para ? para->StyleTemplateId : -1;
    paraDirection = CurrentRVData->GetBiDiMode() == rvbdUnspecified ? 0 : para ? static_cast<int>(para->BiDiMode) : -2;
  }
  // Plain ints in a fixed order, so the bytes hold no padding and equal formatting gives equal
  // bytes.
  const int values[] = {c.FHidden,
                        c.FIsProtected,
                        c.FBiDiMode,
                        static_cast<int>(c.FColor),
                        static_cast<int>(c.FBackColor),
                        static_cast<int>(c.FUnderlineColor),
                        c.FSizeDouble,
                        c.FFontIndex,
                        c.FCharScaleX,
                        c.FVShiftPt,
                        c.FCharSpacingTw,
                        c.FStyle.Contains(fsBold),
                        c.FStyle.Contains(fsItalic),
                        c.FStyle.Contains(fsUnderline),
                        c.FStyle.Contains(fsStrikeOut),
                        c.FStyleEx.Contains(rtf_fs_AllCaps),
                        c.FSScriptType,
                        c.FUnderlineType,
                        c.FStyleSheetIndex,
                        Jump,
                        DoNotAutoSwitch,
                        paraTemplate,
                        paraDirection};
  // Starts the key anew, so callers add their own parts afterwards. The parts of fixed size come
  // first and the font name, the only one of varying length, after them, so two different
  // formattings cannot run together into the same bytes.
  Key.assign(reinterpret_cast<const char*>(values), sizeof values);
  // The text's direction follows the document the text goes into (a cell, a note) as well.
  Key.push_back(static_cast<char>(CurrentRVData->GetBiDiMode()));
  Key.append(reinterpret_cast<const char*>(c.FFontName.data()), c.FFontName.size() * sizeof(char16_t));
}

bool TRVRTFReaderProperties::UsesStyleTemplates() const {
  TRVDataRootProperties* root = RVData ? RVData->GetRootProperties() : nullptr;
  return root && root->UseStyleTemplates;
}

// ---- paragraph styles ----------------------------------------------------------------------------------------

void TRVRTFReaderProperties::ParaStyleKey(std::string& Key) const {
  // Gathers what AssignParaStyleFromRTF, the spacing taken by the paragraph above and the style
  // sheet link read from the paragraph. A paragraph property newly used in a style has to be added
  // here, or paragraphs differing only in it would share a kept style.
  const TRVRTFParaProperties& p = RTFReader->RTFState()->Para();
  const bool markerIndent = LastMarkerIndex >= 0 && IsLastMarkerWord97;
  const int values[] = {p.FAlignment,
                        p.FFirstIndentTw,
                        p.FLeftIndentTw,
                        p.FRightIndentTw,
                        p.FSpaceBeforeTw,
                        p.FSpaceAfterTw,
                        p.FOutlineLevel,
                        p.FBiDiMode,
                        p.FLineSpacingMulti,
                        p.FLineSpacing,
                        static_cast<int>(p.FColor),
                        p.FKeepLinesTogether,
                        p.FKeepWithNext,
                        RTFReader->GetWidowOrphanControl(p),
                        p.FStyleSheetIndex,
                        markerIndent,
                        markerIndent ? LastMarkerFirstIndent : 0,
                        CurrentRVData->GetBiDiMode() != rvbdUnspecified,
                        SpacingTakenByParagraphAbove()};
  Key.assign(reinterpret_cast<const char*>(values), sizeof values);
  auto add = [&Key](std::initializer_list<int> More) {
    for (int v : More) Key.append(reinterpret_cast<const char*>(&v), sizeof v);
  };
  // Each part announces its form: -1 for no border at all, 0 for a missing side, 1 for a side
  // followed by its four values. With the count before the tabs, every key can be read in one way
  // only, so a border value is never mistaken for part of a tab.
  if (p.HasBorder())
    for (TRVRTFSide side : {rtf_side_Left, rtf_side_Top, rtf_side_Right, rtf_side_Bottom}) {
      if (const TRVRTFBorderSide* s = p.FBorder->FindSide(side))
        add({1, s->FBorderType, s->FWidthTw, static_cast<int>(s->FColor), s->FSpaceTw});
      else
        add({0});
    }
  else
    add({-1});
  if (p.HasTabs()) {
    add({p.FTabs->Count()});
    for (int i = 0; i < p.FTabs->Count(); ++i) {
      const TRVRTFTab* t = p.FTabs->Get(i);
      add({t->PositionTW, t->Align, t->Leader});
    }
  } else {
    add({-1});
  }
}

void TRVRTFReaderProperties::DropKeptParaStyles() {
  // FParaStyleCache holds indexes into FKeptParaStyles, so the two are emptied together.
  FParaStyleCache.Clear();
  FKeptParaStyles.clear();
  FParaStyleCacheState = {};
}

int TRVRTFReaderProperties::FindSameParaStyle() {
  // Compares with every style of the sheet in order and returns the first equal one. It is used
  // only without style templates and does not look at template links.
  TParaInfo want(nullptr);
  AssignParaStyleFromRTF(&RTFReader->RTFState()->Para(), &want);
  TakeSpacingBetweenParagraphs(&want);
  const bool hasBorder = want.Border()->Style != rvbNone;
  TParaInfos* styles = RVStyle->ParaStyles();
  for (int i = 0; i < styles->Count(); ++i) {
    TParaInfo* ps = styles->Items(i);
    if (ps->Alignment != want.Alignment || ps->LeftIndent != want.LeftIndent ||
        ps->RightIndent != want.RightIndent || ps->FirstIndent != want.FirstIndent ||
        ps->GetSpaceBefore() != want.GetSpaceBefore() || ps->GetSpaceAfter() != want.GetSpaceAfter() ||
        ps->OutlineLevel != want.OutlineLevel)
      continue;
    if (ps->Background()->Color != want.Background()->Color || ps->Background()->Opacity != 100000 ||
        ps->BiDiMode != want.BiDiMode)
      continue;
    // An RTF paragraph asks for none of these options, so a style that has one is no match even if
    // it looks the same: the text would become read-only or protected, or would stop wrapping.
    if (ps->Options.Contains(rvpaoNoWrap) || ps->Options.Contains(rvpaoReadOnly) ||
        ps->Options.Contains(rvpaoStyleProtect) || ps->Options.Contains(rvpaoDoNotWantReturns))
      continue;
    bool optionsDiffer = false;
    for (TRVParaOption o : {rvpaoKeepLinesTogether, rvpaoKeepWithNext, rvpaoWidowOrphanControl})
      if (ps->Options.Contains(o) != want.Options.Contains(o)) optionsDiffer = true;
    if (optionsDiffer) continue;
    if (ps->LineSpacingType != want.LineSpacingType || ps->LineSpacing != want.LineSpacing) continue;
    // The last line's alignment is compared only for justified and distributed text, where it is
    // what tells the two apart.
    if ((want.Alignment == rvaJustify && ps->LastLineAlignment != rvllaDefault) ||
        (want.Alignment == rvaDistribute && ps->LastLineAlignment != rvllaJustify))
      continue;
    // Tabs matter only while SpacesInTab is zero or less. Otherwise styles differing just in their
    // tabs count as the same.
    if (RVStyle->SpacesInTab <= 0) {
      TRVTabInfos* a = ps->Tabs();
      TRVTabInfos* b = want.Tabs();
      if (a->Count() != b->Count()) continue;
      bool tabsDiffer = false;
      for (int t = 0; t < a->Count() && !tabsDiffer; ++t)
        tabsDiffer = a->Items(t)->GetPosition() != b->Items(t)->GetPosition() ||
                     a->Items(t)->Align != b->Items(t)->Align || a->Items(t)->Leader != b->Items(t)->Leader;
      if (tabsDiffer) continue;
    }
    TRVBorder* pb = ps->Border();
    if (!hasBorder) {
      if (pb->Style != rvbNone) continue;
    } else {
      TRVBorder* wb = want.Border();
      if (pb->Style != wb->Style || pb->Width != wb->Width || pb->Color != wb->Color) continue;
      // A single line has no gap, so a different InternalWidth does not make it another border.
      if (pb->Style != rvbSingle && pb->InternalWidth != wb->InternalWidth) continue;
      if (!pb->VisibleBorders()->IsEqual(wb->VisibleBorders())) continue;
      TRVRect* o = pb->BorderOffsets();
      TRVRect* wo = wb->BorderOffsets();
      if (o->Left != wo->Left || o->Top != wo->Top || o->Right != wo->Right || o->Bottom != wo->Bottom) continue;
      // The background's offsets can be seen only when it has a color; without one they are not
      // compared.
      if (ps->Background()->Color != clNone) {
        TRVRect* bo = ps->Background()->BorderOffsets();
        if (o->Left != bo->Left || o->Top != bo->Top || o->Right != bo->Right || o->Bottom != bo->Bottom) continue;
      }
    }
    return i;
  }
  return -1;
}

int TRVRTFReaderProperties::FindClosestParaStyle() {
  const TRVRTFParaProperties* pp = &RTFReader->RTFState()->Para();
  const TParaBorderData b = GetParaBorder(pp);
  // The paragraph is in twips, so the style's lengths are brought to twips for the comparison, not
  // the other way round.
  auto Tw = [this](TRVStyleLength v) { return RVStyle->GetAsTwips(v); };
  int before = pp->FSpaceBeforeTw, after = pp->FSpaceAfterTw;
  if (b.Present) {
    if (b.Sides[1]) before += b.Sides[1]->FSpaceTw;
    if (b.Sides[3]) after += b.Sides[3]->FSpaceTw;
  }
  const bool bidi = CurrentRVData->GetBiDiMode() != rvbdUnspecified;
  const auto align = static_cast<TRVAlignment>(pp->FAlignment);
  const bool woc = RTFReader->GetWidowOrphanControl(*pp);
  TParaInfos* styles = RVStyle->ParaStyles();
  int best = 0, bestScore = 0;
  for (int i = 0; i < styles->Count(); ++i) {
    if (OnAllowUseStyle) {
      bool allow = true;
      OnAllowUseStyle(this, i, false, allow);
      if (!allow) continue;
    }
    TParaInfo* ps = styles->Items(i);
    int w = 0;
    if (ps->Alignment == align) {
      w += 50000;
      if ((align == rvaJustify && ps->LastLineAlignment == rvllaDefault) ||
          (align == rvaDistribute && ps->LastLineAlignment == rvllaJustify))
        w += 16666;
    }
    if (bidi && ps->BiDiMode == static_cast<TRVBiDiMode>(pp->FBiDiMode)) w += 10000;
    // The penalty outweighs the best score any single property gives here, so a read-only,
    // protected or non-wrapping style is chosen only when the others fit much worse.
    if (ps->Options.Contains(rvpaoNoWrap) || ps->Options.Contains(rvpaoReadOnly) ||
        ps->Options.Contains(rvpaoStyleProtect) || ps->Options.Contains(rvpaoDoNotWantReturns))
      w -= 100000;
    w += IntSimilarity(pp->FLeftIndentTw, Tw(ps->LeftIndent), 66);
    w += IntSimilarity(pp->FRightIndentTw, Tw(ps->RightIndent), 66);
    w += IntSimilarity(pp->FFirstIndentTw, Tw(ps->FirstIndent), 66);
    w += IntSimilarity(before, Tw(ps->GetSpaceBefore()), 66);
    w += IntSimilarity(after, Tw(ps->GetSpaceAfter()), 66);
    w += ColorSimilarity(ps->Background()->Color, pp->FColor, 10000, 50000);
    if (ps->OutlineLevel == pp->FOutlineLevel) w += 50000;
    if (ps->Options.Contains(rvpaoKeepLinesTogether) == pp->FKeepLinesTogether) w += 500;
    if (ps->Options.Contains(rvpaoKeepWithNext) == pp->FKeepWithNext) w += 500;
    if (ps->Options.Contains(rvpaoWidowOrphanControl) == woc) w += 500;
    // The kinds of line spacing are scored by how far they are from the one wanted. A multiple
    // against a fixed height costs 20000, a minimum height against an exact one 15000, and only
    // within the same kind are the amounts compared: a multiple of 360 is compared as 150 percent.
    switch (ps->LineSpacingType) {
      case rvlsPercent:
        if (pp->FLineSpacingMulti)
          w += IntSimilarity(RoundEven(pp->FLineSpacing * 100.0 / 240), ps->LineSpacing, 5000);
        else
          w -= 20000;
        break;
      case rvlsLineHeightAtLeast:
        if (pp->FLineSpacingMulti)
          w -= 20000;
        else if (pp->FLineSpacing < 0)
          w -= 15000;
        else
          w += IntSimilarity(pp->FLineSpacing, Tw(ps->LineSpacing), 333);
        break;
      case rvlsLineHeightExact:
        if (pp->FLineSpacingMulti)
          w -= 20000;
        else if (pp->FLineSpacing > 0)
          w -= 15000;
        else
          w += IntSimilarity(-pp->FLineSpacing, Tw(ps->LineSpacing), 333);
        break;
      default: w -= 20000; break;
    }
    TRVBorder* pb = ps->Border();
    if (!b.Present) {
      if (pb->Style == rvbNone) w += 20000;
    } else {
      TRVRect* bo = pb->BorderOffsets();
      TRVRect* go = ps->Background()->BorderOffsets();
      const TRVStyleLength o[4] = {bo->Left, bo->Top, bo->Right, bo->Bottom};
      const TRVStyleLength g[4] = {go->Left, go->Top, go->Right, go->Bottom};
      bool vis[4];
      pb->VisibleBorders()->GetValues(vis[0], vis[1], vis[2], vis[3]);
      // Here each side is judged by its own RTF border, not by the reference side, so a style
      // gains for every side that fits. A side missing from the RTF gains only when the style
      // shows no line there.
      for (int s = 0; s < 4; ++s) {
        const int offTw = b.Sides[s] ? b.Sides[s]->FSpaceTw : 0;
        w += IntSimilarity(offTw, Tw(o[s]), 66);
        w += IntSimilarity(offTw, Tw(g[s]), 66);
        const bool shows = pb->Style != rvbNone && vis[s];
        if (!b.Sides[s]) {
          if (!shows) w += 20000;
        } else if (shows) {
          TRVBorderStyle st;
          TRVStyleLength wd, iw;
          ConvertRTFBorderType(b.Sides[s]->FBorderType, b.Sides[s]->FWidthTw, s == 2 || s == 3, st, wd, iw);
          // Both widths are in the sheet's units, as ConvertRTFBorderType has converted them. A
          // line of another style still earns 5000 against 6000, since having a line there at all
          // matters more than its kind.
          w += IntSimilarity(wd, pb->Width, 66) + IntSimilarity(iw, pb->InternalWidth, 1000) +
               ColorSimilarity(pb->Color, b.Sides[s]->FColor, 3333, 3000) + (st == pb->Style ? 6000 : 5000);
        }
      }
      if (RVStyle->SpacesInTab <= 0) {
        const int rtfTabs = pp->HasTabs() ? pp->FTabs->Count() : 0;
        const int styleTabs = ps->Tabs()->Count();
        const int n = std::min(rtfTabs, styleTabs);
        for (int t = 0; t < n; ++t) {
          const TRVRTFTab* rt = pp->FTabs->Get(t);
          TRVTabInfo* st = ps->Tabs()->Items(t);
          w += IntSimilarity(rt->PositionTW, Tw(st->GetPosition()), 13);
          const TRVTabAlign ra = (rt->Align == rtf_tab_Right || rt->Align == rtf_tab_Decimal) ? rvtaRight
                                 : rt->Align == rtf_tab_Center                                 ? rvtaCenter
                                                                                               : rvtaLeft;
          if (ra == st->Align) w += 100;
          // The table is indexed by the number of the RTF leader, so its order must follow that
          // enumeration. A number past its end is taken as no leader.
          static const char16_t* leaders[] = {u"", u".", u"\u00B7", u"-", u"_", u"="};
          if (st->Leader == leaders[rt->Leader < 6 ? rt->Leader : 0]) w += 50;
        }
        // Comes to zero when both have the same number of tabs, and to minus 400 for each tab only
        // one of them has: 1 against 3 gives 800 - 400 - 1200 = -800.
        w += 800 * n - 400 * styleTabs - 400 * rtfTabs;
      }
    }
    if (w > bestScore) {
      bestScore = w;
      best = i;
    }
  }
  return best;
}

// Besides giving the number, this settles FRTFParaStyleTemplate and FParaStyleTemplate, which
// GetTextStyleNo puts into its key when templates are used. The paragraph therefore has to be
// asked for before the text inside it.
int TRVRTFReaderProperties::GetParaNo() {
  switch (FParaStyleMode) {
    case rvrsUseSpecified: return FParaStyleNo;
    case rvrsUseClosest: return FindClosestParaStyle();
    default: break;
  }
  TParaInfos* styles = RVStyle->ParaStyles();
  if (UsesStyleTemplates()) {
    const bool cached = !FStyleComparer;
    if (cached) {
      // The count of text styles is left at 0, since adding one changes nothing about the
      // paragraph style found; counting it would drop the kept styles again and again.
      const TTemplatedStyleCacheState state{RVStyle, 0, styles->Count(), RVStyle->StyleTemplates()->Count(),
                                            FStyleTemplateMap.get()};
      if (!(state == FParaStyleCacheState)) {
        DropKeptParaStyles();
        FParaStyleCacheState = state;
      }
      ParaStyleKey(FParaStyleKey);
      if (const int kept = FParaStyleCache.Find(FParaStyleKey); kept >= 0) {
        // FillParaStyle is skipped on a hit, so the templates it left when the style was first
        // found are put back. Otherwise the text that follows would be linked to the templates of
        // an earlier paragraph.
        const TKeptParaStyle& k = FKeptParaStyles[kept];
        FRTFParaStyleTemplate = k.RTFTemplate;
        FParaStyleTemplate = k.Template;
        return k.ParaNo;
      }
    }
    TParaInfo tmp(nullptr);
    FillParaStyle(&tmp);
    const int before = styles->Count();
    const int r = FindOrAddParaStyle(&tmp);
    if (styles->Count() > before) CurrentRVData->AfterAddStyle(styles->Items(r));
    if (cached) {
      // The key leads to the position of the record pushed next, so the size has to be read before
      // push_back.
      FParaStyleCache.Add(FParaStyleKey, static_cast<int>(FKeptParaStyles.size()));
      FKeptParaStyles.push_back({r, FRTFParaStyleTemplate, FParaStyleTemplate});
      // As with text styles, the count must include a style just added, or the next paragraph
      // would drop the cache.
      FParaStyleCacheState.ParaStyles = styles->Count();
    }
    return r;
  }
  int r = FindSameParaStyle();
  if (r >= 0) {
    // The text of this paragraph still links to the paragraph's templates.
    return r;
  }
  TParaInfo* ps = styles->Add();
  FillParaStyle(ps);
  CurrentRVData->AfterAddStyle(ps);
  return ps->GetIndex();
}

int TRVRTFReaderProperties::GetTableParaNo(TRVAlignment Alignment, int LeftTw) {
  // The case of a left-aligned table without an indent is kept in FEmptyPara after the first time.
  // Any other combination of alignment and indent is worked out at each call.
  const bool plain = Alignment == rvaLeft && LeftTw == 0;
  if (plain && FEmptyPara >= 0) return FEmptyPara;
  int r = 0;
  switch (FParaStyleMode) {
    case rvrsUseSpecified: r = FParaStyleNo; break;
    case rvrsUseClosest: r = 0; break;
    default: {
      TParaInfos* styles = RVStyle->ParaStyles();
      TParaInfo* p0 = styles->Items(0);
      // The sheet's first paragraph style is used as it stands when its indents and alignment
      // already fit. The indent is compared in twips, the unit of LeftTw.
      if (RVStyle->GetAsTwips(p0->LeftIndent) == LeftTw && p0->RightIndent == 0 && p0->FirstIndent == 0 &&
          p0->Alignment == Alignment) {
        r = 0;
        break;
      }
      // Starting from a copy of the first style, only the indents and the alignment change, so the
      // table's paragraph keeps that style's spacing and other properties. An equal style is
      // searched for before this one is added.
      TParaInfo tmp(nullptr);
      tmp.Assign(p0);
      tmp.LeftIndent = RVStyle->TwipsToUnits(LeftTw);
      tmp.RightIndent = 0;
      tmp.FirstIndent = 0;
      tmp.Alignment = Alignment;
      if (UsesStyleTemplates())
        if (TRVStyleTemplate* normal = RVStyle->StyleTemplates()->NormalStyleTemplate())
          tmp.StyleTemplateId = normal->GetId();
      r = styles->FindSuchStyle(0, &tmp, AllParaStyleProperties);
      if (r < 0) {
        TParaInfo* added = styles->Add();
        added->Assign(&tmp);
        added->Standard = false;
        CurrentRVData->AfterAddStyle(added);
        r = added->GetIndex();
      }
      break;
    }
  }
  if (plain) FEmptyPara = r;
  return r;
}

int TRVRTFReaderProperties::GetOwnTableParaNo() {
  // As a paragraph's, with no list marker pending and no paragraph above taking of its spacing;
  // the templates it links to are not those of the text that follows.
  const int marker = std::exchange(LastMarkerIndex, -1);
  // Both values are part of ParaStyleKey, so they have to be set aside before GetParaNo is called
  // and not merely ignored afterwards. With -1 the first indent comes from the paragraph itself
  // and no spacing is taken.
  const int follows = std::exchange(FParaFollowsItem, -1);
  TRVStyleTemplate* const rtfTemplate = FRTFParaStyleTemplate;
  TRVStyleTemplate* const paraTemplate = FParaStyleTemplate;
  const int r = GetParaNo();
  // Everything is put back, as the marker and the paragraph above still apply to the text that
  // comes next, and GetParaNo has replaced the templates by the table's.
  LastMarkerIndex = marker;
  FParaFollowsItem = follows;
  FRTFParaStyleTemplate = rtfTemplate;
  FParaStyleTemplate = paraTemplate;
  return r;
}

// ---- text events -------------------------------------------------------------------------------------------

void TRVRTFReaderProperties::DoNewText(TObject*, const TRVAnsiString& Text, TRVRTFPosition Position) {
  TRVRTFReaderState* st = RTFReader->RTFState();
  if (FSkipHiddenText && st->CharProps()->FHidden) return;
  // Empty text normally still makes an item, as it is how an empty paragraph arrives. Two cases
  // make none: a paragraph that only carries a page break, and the end of a cell whose last item
  // already takes the full width, where an empty line would be left below it.
  if (Text.empty()) {
    if (Position == rtf_ts_NewPara && st->Para().FPageBreakPara) return;
    if (CurrentRVData != RVData && RTFReader->EndingCell()) {
      const int n = CurrentRVData->ItemCount();
      if (n > 0 && CurrentRVData->GetItem(n - 1)->GetBoolValue(rvbpFullWidth)) return;
    }
  }
  AddTextItem(RTFReader->AnsiToUnicode(Text, RTFReader->GetCurrentCodePage()), Position);
}

void TRVRTFReaderProperties::DoNewUnicodeText(TObject*, const TRVUnicodeString& Text, TRVRTFPosition Position) {
  if (FSkipHiddenText && RTFReader->RTFState()->CharProps()->FHidden) return;
  // Holds the offsets at which the parts after the first begin. For "abcdef" with offsets 2 and 4,
  // "ab" goes first and "cdef" is then tried as one piece; if that cannot be joined, "cd" and "ef"
  // follow singly.
  const std::vector<std::size_t>& parts = RTFReader->RunParts();
  if (parts.empty()) {
    AddTextItem(Text, Position);
    return;
  }
  // A run of mixed 8-bit and Unicode parts: the first part goes as its own run would, and the rest
  // is joined to it at once where each part, a run of its own, would be joined in turn; else each
  // part goes as the run it stands for.
  AddTextItem(Text.substr(0, parts[0]), Position);
  // Text with a tab is not tried as one piece, since a part that is just a tab may have to become
  // an item of its own. A refused attempt inserts nothing, so the loop below can start from the
  // second part without doubling text.
  if (Text.find(u'\t', parts[0]) == TRVUnicodeString::npos &&
      AddTextItem(Text.substr(parts[0]), rtf_ts_ContinuePara, /*JoinOnly=*/true))
    return;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::size_t end = i + 1 < parts.size() ? parts[i + 1] : Text.size();
    AddTextItem(Text.substr(parts[i], end - parts[i]), rtf_ts_ContinuePara);
  }
}

// With JoinOnly the text is either joined to the item before it or left alone, and false tells the
// caller that nothing was inserted. Without it the text always finds a place and the result is
// true. Each way that would create an item therefore has to test JoinOnly first.
bool TRVRTFReaderProperties::AddTextItem(TRVUnicodeString Text, TRVRTFPosition Position, bool JoinOnly) {
  if (FLineBreaksAsParagraphs && Position == rtf_ts_NewLine) Position = rtf_ts_NewPara;
  if (IsSidenoteReference()) {
    if (JoinOnly) return false;
    // The side note's number in its own text: its reference mark, once for the field's runs.
    const int last = LastPlacedIndex();
    // A field's result may come in several runs. A run that continues the paragraph right after a
    // note reference belongs to the mark already placed; one that starts a paragraph or follows
    // another item places a mark.
    if (Position != rtf_ts_ContinuePara || last < 0 || CurrentRVData->GetItem(last)->StyleNo != ItemKindNoteReference)
      PlaceNoteReference(Position);
    return true;
  }
  // The paragraph comes first because the text style takes its direction and its template link
  // from it.
  const int ParaNo = GetItemParaNo(Position);
  int StyleNo = GetTextStyleNo(false, ParaNo);
  if (RVStyle->SpacesInTab == 0 && Text == u"\t") {
    if (JoinOnly) return false;
    auto* tab = new TRVTabItemInfo(CurrentRVData);
    tab->SetTextStyleNo(StyleNo);
    tab->ParaNo = ParaNo;
    tab->BeforeLoading(rvlfRTF);
    TRVUnicodeString empty;
    InsertItem(empty, tab, Position);
    return true;
  }
  // Most runs hold no tab: they keep their text as read, without a copy.
  if (Text.find(u'\t') != TRVUnicodeString::npos) Text = CurrentRVData->ReplaceTabs(Text);
  TRVUnicodeString tag, hint;
  TRVUnicodeString target, extras;
  const bool link = GetHyperlinkTarget(target, hint, extras);
  TRVUnicodeString field;
  // Most runs are in no field: that is asked first, the handler (a look through the viewer) then.
  const bool mergeField = !link && GetMergeFieldName(field) && RVData->GetRootEvents()->IsOnReadMergeFieldAssigned();
  // Links and merge fields are never joined, because each needs an item with its own tag. Text is
  // joined only within a paragraph, so a run that starts a new line or paragraph always gets an
  // item.
  if (!link && !mergeField && Position == rtf_ts_ContinuePara && JoinRunToTextBefore(Text, StyleNo, ParaNo))
    return true;
  if (JoinOnly) return false;
  std::unique_ptr<TCustomRVItemInfo> item = TextItemClass->Create(CurrentRVData);
  if (link) {
    TRVUnicodeString name = Text;
    int sn = StyleNo;
    RVData->GetRootEvents()->ReadHyperlink(CurrentRVData, target, extras, rvlfRTF, name, sn, tag);
    // The handler may choose another text style; a negative number leaves the one found above. The
    // item's style is set only after this, from the final number.
    if (sn >= 0) StyleNo = sn;
    item->Hint = hint;
  } else if (mergeField) {
    TRVUnicodeString name = Text;
    int sn = StyleNo;
    RVData->GetRootEvents()->ReadMergeField(CurrentRVData, field, {}, rvlfRTF, sn, tag, name);
    if (sn >= 0) StyleNo = sn;
  }
  item->StyleNo = StyleNo;
  item->ParaNo = ParaNo;
  item->Tag = tag;
  item->BeforeLoading(rvlfRTF);
  // Kept because release() hands the item over to InsertItem. From here on the pointer only serves
  // to recognise the item and must not be used to reach into it before the check below.
  TCustomRVItemInfo* placed = item.get();
  InsertItem(Text, item.release(), Position);
  // What InsertItem placed at the end of the document receiving it may take the runs after it.
  if (FJoinRuns) {
    // The item is remembered only if the document really holds it at that place. Otherwise later
    // runs would be joined to an item that was put elsewhere or is no longer there.
    const int at = PrevItemIndex();
    if (at >= 0 && at < CurrentRVData->ItemCount() && CurrentRVData->GetItem(at) == placed)
      FLastRun = {placed, CurrentRVData, at};
  }
  return true;
}
