// The style sheet as the "style" element: selection colours, units, and the text ("font"),
// paragraph ("para") and list ("list") styles in index order; its reader takes them into a target
// sheet in one of four modes and makes the maps from the file's style numbers to the target's.
#include "engine/foundation/RVGrHandler.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ListInfo.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVStyle.h"
#include "engine/styles/StyleTemplate.h"
#include "formats/xml/RVXMLDoc.h"
#include "platform/base/ColorIdents.h"
#include "platform/graphics/ImageList.h"
#include "platform/graphics/Pictures.h"

namespace rvxmlstyles_detail {

// Indexed by TRVUnderlineType. WriteFont takes the name at the value and ReadFont casts the
// position back, so the order must stay that of the enumeration. The bound of 11 in ReadFont's
// loop has to grow with the table.
const char* const UnderlineNames[] = {"normal",          "thick",      "double",         "dotted",
                                      "thickdotted",     "dashed",     "thickdashed",    "longdashed",
                                      "thicklongdashed", "dashdotted", "thickdashdotted"};
// Indexed by TRVBorderStyle, for paragraph borders here and for other users of
// RVXMLWriteBorderAttrs. The reader's loop runs over exactly these six names.
const char* const BorderStyleNames[] = {"none", "single", "double", "triple", "thickinside", "thickoutside"};
// Indexed by TRVListType. ReadListLevel lowers the value before comparing, so the names have to be
// lower case, and its bound of 10 must match the table.
const char* const ListTypeNames[] = {"bullet",     "picture",    "imglist",    "decimal",        "loweralpha",
                                     "upperalpha", "lowerroman", "upperroman", "imglistcounter", "unibullet"};

// Ties an attribute to one protection option; WriteFont and ReadFont both run through the table.
struct TProtectAttr {
  const char* Name;
  TRVProtectOption Option;
};
// A set option is written as "1" and a cleared one isn't written. Unlike the other tables, the
// whole group hangs on a single mask property, rvfiProtection.
const TProtectAttr ProtectAttrs[] = {
    {"stylechangeprotect", rvprStyleProtect},
    {"texteditingprotect", rvprModifyProtect},
    {"textdeleteprotect", rvprDeleteProtect},
    {"textconcateprotect", rvprConcateProtect},
    {"styleautoswitchprotect", rvprDoNotAutoSwitch},
    {"parastartprotect", rvprParaStartProtect},
    {"stylesplitprotect", rvprStyleSplitProtect},
    {"sticking", rvprSticking},
    {"sticking2", rvprSticking2},
    {"sticking3", rvprSticking3},
    {"sticktotop", rvprStickToTop},
    {"sticktobottom", rvprStickToBottom},
};

// Prop is the mask property that governs the option, since in a template each paragraph option can
// be valid or not by itself.
struct TParaOptionAttr {
  const char* Name;
  TRVParaOption Option;
  TRVParaInfoProperty Prop;
};
// The no-wrap option isn't listed, because its attribute "wrap" has the opposite sense and is
// handled apart in WritePara and ReadPara.
const TParaOptionAttr ParaOptionAttrs[] = {
    {"readonly", rvpaoReadOnly, rvpiReadOnly},
    {"styleprotect", rvpaoStyleProtect, rvpiStyleProtect},
    {"ignoreenter", rvpaoDoNotWantReturns, rvpiDoNotWantReturns},
    {"keeplinestogether", rvpaoKeepLinesTogether, rvpiKeepLinesTogether},
    {"keepwithnext", rvpaoKeepWithNext, rvpiKeepWithNext},
    {"widoworphancontrol", rvpaoWidowOrphanControl, rvpiWidowOrphanControl},
};

// There is no mask property in the row; WriteFont works it out, as two of the options share one.
struct TTextOptionAttr {
  const char* Name;
  TRVTextOption Option;
};
// These names are reached in ReadFont only after its named branches, so a new name must not repeat
// one that is handled there.
const TTextOptionAttr TextOptionAttrs[] = {
    {"rtfcode", rvteoRTFCode},   {"docxcode", rvteoDocXCode}, {"docxinruncode", rvteoDocXInRunCode},
    {"htmlcode", rvteoHTMLCode}, {"hidden", rvteoHidden},
};

// "1" sets, "0" clears, and other text leaves the member as it was. Since the writers leave out
// most flags that hold their default, an absent attribute means that the new style's own default
// stands.
template <typename S, typename E>
void ReadSetFlag(const TRVUnicodeString& Value, S& Set, E Member) {
  if (Value == u"1") Set.Include(Member);
  if (Value == u"0") Set.Exclude(Member);
}

// Reading state: the file's units.
struct TStyleReader {
  // The units in which lengths are stored once read. ReadStyleSheetFromXML chooses them so that
  // the new styles agree with the units the sheet will have when they are merged.
  TRVStyleUnits TargetUnits;
  TRVStyleUnits FileUnits;
  // Passed on to the picture loader for markers whose pictures are stored in files.
  bool AllowAnyFile;
  // Lengths go through here so that the file's units are turned into the target's in one place.
  // Percentages and counts must not: charscale, for example, is read as a plain integer.
  TRVStyleLength Length(const TRVUnicodeString& V) const {
    return RVXMLConvertUnits(RVXMLReadStrictInt(V), FileUnits, TargetUnits);
  }
};

// A text style: a sheet's (Sheet set: every property, its name and sheet-only attributes) or a
// template's (Mask: the template's valid properties).
void WriteFont(TXMLTag* n, TCustomRVFontInfo* f, const TRVFontInfoProperties& Mask, TFontInfo* Sheet, bool SaveNames,
               TRVStyleTemplateCollection* Templates) {
  // A property is written if the mask holds it and its value differs from the default spelled out
  // in the condition. The reader gets an omitted value from the newly added style, so these
  // defaults have to agree with those of the style classes.
  auto has = [&](TRVFontInfoProperty p) { return Mask.Contains(p); };
  if (Sheet) {
    if (!Sheet->Standard) RVXMLAddAttr(n, "standard", u"0");
    if (SaveNames && Sheet->StyleName != u"Font Style") RVXMLAddAttr(n, "name", Sheet->StyleName);
    // Templates are referred to by name, because ids are handed out by a collection and would mean
    // something else in the sheet that reads the file.
    if (Templates)
      if (TRVStyleTemplate* t = Templates->FindItemById(Sheet->StyleTemplateId))
        RVXMLAddAttr(n, "styletemplate", t->GetName());
  }
  if (has(rvfiBackColor) && f->BackColor != clNone) RVXMLAddColorAttr(n, "backcolor", f->BackColor);
  if (has(rvfiCharScale) && f->CharScale != 100) RVXMLAddIntAttr(n, "charscale", f->CharScale);
  if (has(rvfiCharSpacing) && f->CharSpacing != 0) RVXMLAddIntAttr(n, "charspacing", f->CharSpacing);
  UnicodeString cs;
  // The charset is stored as an identifier. If CharsetToIdent finds none, the attribute is left
  // out and the reader's style keeps its own charset.
  if (has(rvfiCharset) && f->Charset != DEFAULT_CHARSET && CharsetToIdent(f->Charset, cs))
    RVXMLAddAttr(n, "charset", cs);
  if (has(rvfiColor) && f->Color != clWindowText) RVXMLAddColorAttr(n, "color", f->Color);
  if (has(rvfiUnderlineColor) && f->UnderlineColor != clNone) RVXMLAddColorAttr(n, "underlinecolor", f->UnderlineColor);
  if (has(rvfiFontName) && f->FontName != u"Arial") RVXMLAddAttr(n, "fontname", f->FontName);
  // A value beyond the table is written as "normal", which keeps the index within bounds.
  if (has(rvfiUnderlineType) && f->UnderlineType != rvutNormal)
    RVXMLAddAttr(n, "underlinetype",
                 RVXMLStr(f->UnderlineType <= rvutThickDashDotted ? UnderlineNames[f->UnderlineType] : "normal"));
  if (has(rvfiHoverBackColor) && f->HoverBackColor != clNone) RVXMLAddColorAttr(n, "hoverbackcolor", f->HoverBackColor);
  if (has(rvfiHoverColor) && f->HoverColor != clNone) RVXMLAddColorAttr(n, "hovercolor", f->HoverColor);
  if (has(rvfiHoverUnderline) && f->HoverEffects.Contains(rvheUnderline)) RVXMLAddAttr(n, "hoverunderline", u"1");
  if (has(rvfiHoverUnderlineColor) && f->HoverUnderlineColor != clNone)
    RVXMLAddColorAttr(n, "hoverunderlinecolor", f->HoverUnderlineColor);
  if (has(rvfiProtection))
    for (const TProtectAttr& p : ProtectAttrs)
      if (f->Protection.Contains(p.Option)) RVXMLAddAttr(n, p.Name, u"1");
  // The size is held in half points, with 20 (10 points) as the omitted default. An even value is
  // written in points, so 24 gives size="12"; an odd one can't be halved, so 21 gives
  // sizedouble="21".
  if (has(rvfiSize) && f->SizeDouble != 20) {
    if (f->SizeDouble % 2 != 0)
      RVXMLAddIntAttr(n, "sizedouble", f->SizeDouble);
    else
      RVXMLAddIntAttr(n, "size", f->SizeDouble / 2);
  }
  if (has(rvfiBold) && f->Style.Contains(fsBold)) RVXMLAddAttr(n, "bold", u"1");
  if (has(rvfiItalic) && f->Style.Contains(fsItalic)) RVXMLAddAttr(n, "italic", u"1");
  if (has(rvfiUnderline) && f->Style.Contains(fsUnderline)) RVXMLAddAttr(n, "underline", u"1");
  if (has(rvfiStrikeout) && f->Style.Contains(fsStrikeOut)) RVXMLAddAttr(n, "strikeout", u"1");
  if (has(rvfiOverline) && f->StyleEx.Contains(rvfsOverline)) RVXMLAddAttr(n, "overline", u"1");
  if (has(rvfiAllCaps) && f->StyleEx.Contains(rvfsAllCaps)) RVXMLAddAttr(n, "allcaps", u"1");
  if (has(rvfiVShift) && f->VShift != 0) RVXMLAddIntAttr(n, "vshift", f->VShift);
  if (has(rvfiSubSuperScriptType) && f->SubSuperScriptType == rvsssSubscript)
    RVXMLAddAttr(n, "subsuperscripttype", u"sub");
  if (has(rvfiSubSuperScriptType) && f->SubSuperScriptType == rvsssSuperScript)
    RVXMLAddAttr(n, "subsuperscripttype", u"super");
  if (has(rvfiBiDiMode) && f->BiDiMode == rvbdLeftToRight) RVXMLAddAttr(n, "bidimode", u"ltr");
  if (has(rvfiBiDiMode) && f->BiDiMode == rvbdRightToLeft) RVXMLAddAttr(n, "bidimode", u"rtl");
  for (const TTextOptionAttr& o : TextOptionAttrs) {
    // Finds the mask property for the option. The two DocX options have a single property between
    // them, so a template makes both valid or neither.
    const TRVFontInfoProperty prop = o.Option == rvteoRTFCode    ? rvfiRTFCode
                                     : o.Option == rvteoHTMLCode ? rvfiHTMLCode
                                     : o.Option == rvteoHidden   ? rvfiHidden
                                                                 : rvfiDocXCode;
    if (has(prop) && f->Options.Contains(o.Option)) RVXMLAddAttr(n, o.Name, u"1");
  }
  // This applies to the paragraph template a text style was made under, kept apart from its own
  // template. It is written for sheets only, since templates don't refer to others this way.
  if (Sheet && Templates)
    if (TRVStyleTemplate* t = Templates->FindItemById(f->ParaStyleTemplateId))
      RVXMLAddAttr(n, "parastyletemplate", t->GetName());
  if (Sheet) {
    if (Sheet->Jump) RVXMLAddAttr(n, "jump", u"1");
    // Written in both cases, so the result doesn't depend on the default of a new style. The next
    // style number is left out at -1.
    RVXMLAddAttr(n, "unicode", Sheet->Unicode ? u"1" : u"0");
    if (Sheet->NextStyleNo != -1) RVXMLAddIntAttr(n, "nextstyleno", Sheet->NextStyleNo);
  }
}

// Sheet: the sheet's style (sheet-only attributes read); Templates: the templates being read from
// the same file, for "styletemplate" and "parastyletemplate" (nil inside templates).
void ReadFont(TXMLTag* n, TCustomRVFontInfo* f, TFontInfo* Sheet, const TStyleReader& R,
              TRVStyleTemplateCollection* Templates) {
  // Attributes are applied one by one to a style that starts with its defaults. With a null Sheet,
  // "jump", "unicode" and "nextstyleno" fall through to the tables at the end, match nothing and
  // are ignored.
  for (int i = 0; i < n->Attr.Count(); ++i) {
    const TRVAnsiString name = RVXMLLowerName(n->Attr.Get(i)->Name);
    const TRVUnicodeString& v = n->Attr.Get(i)->Value;
    if (name == "styletemplate" || name == "parastyletemplate") {
      // The name is looked up at once, so the template must have been read already; the writer
      // puts templates before styles for this. A name not found leaves the id as it was. The id
      // stored is that of the file's template and is translated later in ReadStyleSheetFromXML.
      if (Templates)
        if (TRVStyleTemplate* t = Templates->FindItemByName(v))
          (name == "styletemplate" ? f->StyleTemplateId : f->ParaStyleTemplateId) = t->GetId();
    } else if (name == "standard")
      f->Standard = v != u"0";
    else if (name == "name")
      f->StyleName = v;
    else if (name == "backcolor")
      f->BackColor = RVXMLReadColor(v);
    else if (name == "charscale")
      f->CharScale = RVXMLReadInt(v, f->CharScale);
    else if (name == "charspacing")
      f->CharSpacing = R.Length(v);
    else if (name == "charset") {
      int cs = 0;
      // An unknown charset identifier is ignored, and the style keeps the charset it has.
      if (IdentToCharset(v, cs)) f->Charset = static_cast<TFontCharset>(cs);
    } else if (name == "color")
      f->Color = RVXMLReadColor(v);
    else if (name == "underlinecolor")
      f->UnderlineColor = RVXMLReadColor(v);
    else if (name == "fontname")
      f->FontName = v;
    else if (name == "underlinetype") {
      // An unknown name gives the normal underline, unlike most keywords here, which leave the old
      // value. Entry 0 is that default, so the loop starts at 1.
      f->UnderlineType = rvutNormal;
      for (int k = 1; k < 11; ++k)
        if (v == RVXMLStr(UnderlineNames[k])) f->UnderlineType = static_cast<TRVUnderlineType>(k);
    } else if (name == "hoverbackcolor")
      f->HoverBackColor = RVXMLReadColor(v);
    else if (name == "hovercolor")
      f->HoverColor = RVXMLReadColor(v);
    else if (name == "hoverunderline")
      ReadSetFlag(v, f->HoverEffects, rvheUnderline);
    else if (name == "hoverunderlinecolor")
      f->HoverUnderlineColor = RVXMLReadColor(v);
    else if (name == "size")
      f->SetSize(RVXMLReadInt(v, f->GetSize()));
    else if (name == "sizedouble")
      f->SizeDouble = RVXMLReadInt(v, f->SizeDouble);
    else if (name == "bold")
      ReadSetFlag(v, f->Style, fsBold);
    else if (name == "italic")
      ReadSetFlag(v, f->Style, fsItalic);
    else if (name == "underline")
      ReadSetFlag(v, f->Style, fsUnderline);
    else if (name == "strikeout")
      ReadSetFlag(v, f->Style, fsStrikeOut);
    else if (name == "overline")
      ReadSetFlag(v, f->StyleEx, rvfsOverline);
    else if (name == "allcaps")
      ReadSetFlag(v, f->StyleEx, rvfsAllCaps);
    else if (name == "vshift")
      f->VShift = RVXMLReadInt(v, f->VShift);
    else if (name == "subsuperscripttype") {
      if (v == u"sub") f->SubSuperScriptType = rvsssSubscript;
      if (v == u"super") f->SubSuperScriptType = rvsssSuperScript;
      // The writer doesn't produce "normal", but it is accepted, as "none" is for the reading
      // direction, so a file can state the default.
      if (v == u"normal") f->SubSuperScriptType = rvsssNormal;
    } else if (name == "bidimode") {
      if (v == u"ltr") f->BiDiMode = rvbdLeftToRight;
      if (v == u"rtl") f->BiDiMode = rvbdRightToLeft;
      if (v == u"none") f->BiDiMode = rvbdUnspecified;
    } else if (Sheet && name == "jump")
      Sheet->Jump = v != u"0";
    else if (Sheet && name == "unicode")
      Sheet->Unicode = v != u"0";
    else if (Sheet && name == "nextstyleno")
      Sheet->NextStyleNo = RVXMLReadInt(v, Sheet->NextStyleNo);
    else {
      // Both tables are searched for a name not handled above. An attribute found in neither is
      // passed over without an error, so a file with additional attributes can still be read.
      for (const TProtectAttr& p : ProtectAttrs)
        if (name == p.Name) ReadSetFlag(v, f->Protection, p.Option);
      for (const TTextOptionAttr& o : TextOptionAttrs)
        if (name == o.Name) ReadSetFlag(v, f->Options, o.Option);
    }
  }
}

// A paragraph style: a sheet's (Sheet set) or a template's (Mask: its valid properties).
void WritePara(TXMLTag* n, TCustomRVParaInfo* p, const TRVParaInfoProperties& Mask, TParaInfo* Sheet, bool SaveNames,
               TRVStyleTemplateCollection* Templates) {
  // Works as in WriteFont: the mask decides whether a property counts, the comparison with the
  // default whether it needs writing. A sheet's style is written with the full mask, a template
  // with its valid properties only.
  auto has = [&](TRVParaInfoProperty x) { return Mask.Contains(x); };
  if (Sheet) {
    if (!Sheet->Standard) RVXMLAddAttr(n, "standard", u"0");
    if (SaveNames && Sheet->StyleName != u"Paragraph Style") RVXMLAddAttr(n, "name", Sheet->StyleName);
    if (Templates)
      if (TRVStyleTemplate* t = Templates->FindItemById(Sheet->StyleTemplateId))
        RVXMLAddAttr(n, "styletemplate", t->GetName());
  }
  static const char* const AlignNames[] = {"left", "right", "center", "justify", "distribute"};
  // The alignment and the two enumerations below index their local name tables directly, so the
  // tables must follow the order of the enumerations. ReadPara compares with literals of its own
  // that have to be kept equal.
  if (has(rvpiAlignment) && p->Alignment != rvaLeft) RVXMLAddAttr(n, "align", RVXMLStr(AlignNames[p->Alignment]));
  static const char* const LastNames[] = {"default", "left", "right", "center", "both"};
  if (has(rvpiLastLineAlignment) && p->LastLineAlignment != rvllaDefault)
    RVXMLAddAttr(n, "lastlinealign", RVXMLStr(LastNames[p->LastLineAlignment]));
  if (has(rvpiBiDiMode) && p->BiDiMode == rvbdLeftToRight) RVXMLAddAttr(n, "bidimode", u"ltr");
  if (has(rvpiBiDiMode) && p->BiDiMode == rvbdRightToLeft) RVXMLAddAttr(n, "bidimode", u"rtl");
  if (has(rvpiFirstIndent) && p->FirstIndent != 0) RVXMLAddIntAttr(n, "firstindent", p->FirstIndent);
  // The number is a percentage or a length depending on the spacing type, which is written next to
  // it. The reader needs both to know whether the number has units.
  if (has(rvpiLineSpacing) && p->LineSpacing != 100) RVXMLAddIntAttr(n, "linespacing", p->LineSpacing);
  static const char* const LSNames[] = {"%", "spacebetween", "atleast", "exact"};
  if (has(rvpiLineSpacingType) && p->LineSpacingType != rvlsPercent)
    RVXMLAddAttr(n, "linespacingtype", RVXMLStr(LSNames[p->LineSpacingType]));
  if (has(rvpiLeftIndent) && p->LeftIndent != 0) RVXMLAddIntAttr(n, "leftindent", p->LeftIndent);
  // Sense reversed: the option forbids wrapping, so it is written as wrap="0". Wrapping is the
  // default and isn't written.
  if (has(rvpiNoWrap) && p->Options.Contains(rvpaoNoWrap)) RVXMLAddAttr(n, "wrap", u"0");
  for (const TParaOptionAttr& o : ParaOptionAttrs)
    if (has(o.Prop) && p->Options.Contains(o.Option)) RVXMLAddAttr(n, o.Name, u"1");
  if (has(rvpiRightIndent) && p->RightIndent != 0) RVXMLAddIntAttr(n, "rightindent", p->RightIndent);
  if (has(rvpiSpaceAfter) && p->GetSpaceAfter() != 0) RVXMLAddIntAttr(n, "spaceafter", p->GetSpaceAfter());
  if (has(rvpiSpaceBefore) && p->GetSpaceBefore() != 0) RVXMLAddIntAttr(n, "spacebefore", p->GetSpaceBefore());
  if (has(rvpiOutlineLevel) && p->OutlineLevel != 0) RVXMLAddIntAttr(n, "outlinelevel", p->OutlineLevel);
  // Paragraphs use offsets of 0, no border and no back colour as the omitted defaults. The shared
  // writers take them as parameters because other callers have different ones.
  RVXMLWriteBorderAttrs(n, *p->Border(), 0, 0, rvbNone, &Mask);
  RVXMLWriteBackgroundAttrs(n, *p->Background(), 0, 0, clNone, &Mask);
  if (Sheet && Sheet->NextParaNo != -1) RVXMLAddIntAttr(n, "nextparano", Sheet->NextParaNo);
  // The mask is tested in the loop condition, so a template in which tabs aren't valid writes no
  // "tab" children at all. Left alignment and an empty leader are left out.
  for (int i = 0; has(rvpiTabs) && i < p->Tabs()->Count(); ++i) {
    TRVTabInfo* t = p->Tabs()->Items(i);
    TXMLTag* tn = RVXMLAddChild(n, "tab");
    RVXMLAddIntAttr(tn, "position", t->GetPosition());
    if (t->Align == rvtaRight) RVXMLAddAttr(tn, "align", u"right");
    if (t->Align == rvtaCenter) RVXMLAddAttr(tn, "align", u"center");
    if (!t->Leader.empty()) RVXMLAddAttr(tn, "leader", t->Leader);
  }
}

// Reads attributes first, then the line spacing correction, then the tabs. Sheet is null for a
// template's paragraph, and "nextparano" is then ignored. Keyword values are compared exactly
// here, except the tab alignment, which is lowered first.
void ReadPara(TXMLTag* n, TCustomRVParaInfo* p, TParaInfo* Sheet, const TStyleReader& R,
              TRVStyleTemplateCollection* Templates) {
  // Remembers that the file gave a spacing, so that the default of the new style isn't converted
  // as if it came from the file.
  bool lineSpacingRead = false;
  for (int i = 0; i < n->Attr.Count(); ++i) {
    const TRVAnsiString name = RVXMLLowerName(n->Attr.Get(i)->Name);
    const TRVUnicodeString& v = n->Attr.Get(i)->Value;
    // The border and background readers get the first look and report whether the name was theirs.
    // For a paragraph "backcolor" therefore sets the background rectangle, not a text property.
    if (RVXMLReadBorderAttr(name, v, *p->Border(), R.TargetUnits, R.FileUnits)) continue;
    if (RVXMLReadBackgroundAttr(name, v, *p->Background(), R.TargetUnits, R.FileUnits)) continue;
    if (name == "styletemplate") {
      if (Templates)
        if (TRVStyleTemplate* t = Templates->FindItemByName(v)) p->StyleTemplateId = t->GetId();
    } else if (name == "standard")
      p->Standard = v != u"0";
    else if (name == "name")
      p->StyleName = v;
    else if (name == "align") {
      if (v == u"left") p->Alignment = rvaLeft;
      if (v == u"right") p->Alignment = rvaRight;
      if (v == u"center") p->Alignment = rvaCenter;
      if (v == u"justify") p->Alignment = rvaJustify;
      if (v == u"distribute") p->Alignment = rvaDistribute;
    } else if (name == "lastlinealign") {
      if (v == u"default") p->LastLineAlignment = rvllaDefault;
      if (v == u"left") p->LastLineAlignment = rvllaLeft;
      if (v == u"right") p->LastLineAlignment = rvllaRight;
      if (v == u"center") p->LastLineAlignment = rvllaCenter;
      if (v == u"both") p->LastLineAlignment = rvllaJustify;
    } else if (name == "bidimode") {
      if (v == u"ltr") p->BiDiMode = rvbdLeftToRight;
      if (v == u"rtl") p->BiDiMode = rvbdRightToLeft;
      if (v == u"none") p->BiDiMode = rvbdUnspecified;
    } else if (name == "firstindent")
      p->FirstIndent = R.Length(v);
    else if (name == "linespacing") {
      // Stored without conversion, because "linespacingtype" may come later in the element and
      // decides whether this is a length.
      p->LineSpacing = RVXMLReadInt(v, p->LineSpacing);
      lineSpacingRead = true;
    } else if (name == "linespacingtype") {
      if (v == u"%") p->LineSpacingType = rvlsPercent;
      if (v == u"spacebetween") p->LineSpacingType = rvlsSpaceBetween;
      if (v == u"atleast") p->LineSpacingType = rvlsLineHeightAtLeast;
      if (v == u"exact") p->LineSpacingType = rvlsLineHeightExact;
    } else if (name == "leftindent")
      p->LeftIndent = R.Length(v);
    else if (name == "wrap") {
      if (v == u"1") p->Options.Exclude(rvpaoNoWrap);
      if (v == u"0") p->Options.Include(rvpaoNoWrap);
    } else if (name == "rightindent")
      p->RightIndent = R.Length(v);
    else if (name == "spaceafter")
      p->SetSpaceAfter(R.Length(v));
    else if (name == "spacebefore")
      p->SetSpaceBefore(R.Length(v));
    else if (name == "outlinelevel")
      p->OutlineLevel = RVXMLReadInt(v, p->OutlineLevel);
    else if (Sheet && name == "nextparano")
      Sheet->NextParaNo = RVXMLReadInt(v, Sheet->NextParaNo);
    else
      for (const TParaOptionAttr& o : ParaOptionAttrs)
        if (name == o.Name) ReadSetFlag(v, p->Options, o.Option);
  }
  // Now the type is known. For a percentage the number stands: 150 stays 150 in any units. For the
  // other types it is a length, so 240 from a file in twips is converted when the target counts in
  // pixels.
  if (lineSpacingRead && p->LineSpacingType != rvlsPercent)
    p->LineSpacing = RVXMLConvertUnits(p->LineSpacing, R.FileUnits, R.TargetUnits);
  for (int i = 0; i < n->Items.Count(); ++i) {
    TXMLTag* tn = n->Items.Get(i);
    // Other children are skipped. Each "tab" adds to the tabs already in the paragraph; they
    // aren't cleared first.
    if (RVXMLLowerName(tn->Name) != "tab") continue;
    TRVTabInfo* t = p->Tabs()->Add();
    for (int k = 0; k < tn->Attr.Count(); ++k) {
      const TRVAnsiString name = RVXMLLowerName(tn->Attr.Get(k)->Name);
      const TRVUnicodeString& v = tn->Attr.Get(k)->Value;
      if (name == "position") t->SetPosition(R.Length(v));
      if (name == "align") {
        const TRVUnicodeString l = RVXMLLowerValue(v);
        if (l == u"left") t->Align = rvtaLeft;
        if (l == u"right") t->Align = rvtaRight;
        if (l == u"center") t->Align = rvtaCenter;
      }
      if (name == "leader") t->Leader = v;
    }
  }
}

// Stores each UTF-16 unit as two bytes, low byte first, whatever the machine's byte order: 0x2022
// gives 22 and then 20. HexToFormatStringW must read them in the same order.
TRVUnicodeString FormatStringWToHex(const UnicodeString& S) {
  TRVRawByteString bytes;
  for (char16_t c : S) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  return RVXMLBytesToHex(bytes);
}

UnicodeString HexToFormatStringW(const TRVUnicodeString& Hex) {
  const TRVRawByteString bytes = RVXMLHexToBytes(Hex);
  UnicodeString r;
  // Takes the bytes in pairs. A last odd byte is dropped, so five bytes give two characters. The
  // casts to unsigned char matter: a byte such as 0xE9 could otherwise be negative and fill the
  // upper half of the character with ones.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    r.push_back(
        static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  return r;
}

// Writes one "marker" child per level, in level order, as ReadList gives them back by adding
// levels one after another. What follows the common attributes depends on the type: a picture, a
// run of pictures, or the marker's font.
void WriteList(TXMLTag* n, TRVListInfo* l, bool SaveNames, bool SaveImgToFiles) {
  if (!l->Standard) RVXMLAddAttr(n, "standard", u"0");
  if (SaveNames && l->StyleName != u"List Style") RVXMLAddAttr(n, "name", l->StyleName);
  for (int i = 0; i < l->Levels()->Count(); ++i) {
    TRVListLevel* lv = l->Levels()->Items(i);
    TXMLTag* m = RVXMLAddChild(n, "marker");
    RVXMLAddAttr(m, "type", RVXMLStr(ListTypeNames[lv->ListType]));
    if (!lv->FormatString.empty()) RVXMLAddAttr(m, "formatstr", lv->FormatString);
    // The wide format string goes out as hexadecimal, so characters that XML text can't carry
    // survive. The plain one above is written as text.
    if (!lv->FormatStringW.empty()) RVXMLAddAttr(m, "formatstrw", FormatStringWToHex(lv->FormatStringW));
    if (lv->LeftIndent != 0) RVXMLAddIntAttr(m, "leftindent", lv->LeftIndent);
    // The omitted first indent is 10, not 0, so an indent of 0 is written explicitly.
    if (lv->FirstIndent != 10) RVXMLAddIntAttr(m, "firstindent", lv->FirstIndent);
    if (lv->MarkerIndent != 0) RVXMLAddIntAttr(m, "markerindent", lv->MarkerIndent);
    if (lv->MarkerAlignment == rvmaRight) RVXMLAddAttr(m, "markeralign", u"right");
    if (lv->MarkerAlignment == rvmaCenter) RVXMLAddAttr(m, "markeralign", u"center");
    // These two options are on by default, so their absence is what gets written; legal numbering
    // is off by default and is written when set.
    if (!lv->Options.Contains(rvloContinuous)) RVXMLAddAttr(m, "continuous", u"0");
    if (!lv->Options.Contains(rvloLevelReset)) RVXMLAddAttr(m, "levelreset", u"0");
    if (lv->Options.Contains(rvloLegalStyleNumbering)) RVXMLAddAttr(m, "legalstylenumbering", u"1");
    // The level's first number: part of the level in the engine, so it travels with it.
    if (lv->StartFrom != 1) RVXMLAddIntAttr(m, "startfrom", lv->StartFrom);
    if (lv->ListType == rvlstPicture) {
      if (lv->HasPicture()) {
        TGraphic* g = lv->GetPicture()->GetGraphic();
        if (SaveImgToFiles) {
          RVXMLAddAttr(
              m, "imgsource",
              RVXMLSaveGraphicToNewFile(g, n->Root->BaseFilePath, u"marker", GraphicHandler->GetGraphicExt(g)));
        } else {
          // Embedded pictures need their class name, since the hexadecimal data is turned back
          // into a graphic of that class. In a separate file the extension from GetGraphicExt
          // plays that part.
          RVXMLAddAttr(m, "class", g->ClassName());
          RVXMLAddGraphicAttr(m, "img", g);
        }
      }
    } else if (lv->ListType == rvlstImageList || lv->ListType == rvlstImageListCounter) {
      if (lv->ImageList)
        for (int k = std::max(0, lv->ImageIndex); k < lv->ImageList->Count(); ++k) {
          TBitmap bmp;
          lv->ImageList->GetBitmap(k, &bmp);
          TXMLTag* im = RVXMLAddChild(m, "img");
          if (SaveImgToFiles)
            RVXMLAddAttr(im, "source", RVXMLSaveGraphicToNewFile(&bmp, n->Root->BaseFilePath, u"markeril", u"bmp"));
          else
            im->Value = RVXMLGraphicToHex(&bmp);
        }
    } else if (lv->HasFont()) {
      // Reached only for types that show text, not pictures. As with text styles, values equal to
      // the defaults in the conditions are left out; the omitted size here is 8 points.
      TRVMarkerFont* f = lv->GetFont();
      UnicodeString cs;
      if (f->Charset != DEFAULT_CHARSET && CharsetToIdent(f->Charset, cs)) RVXMLAddAttr(m, "fontcharset", cs);
      if (f->Color != clWindowText) RVXMLAddColorAttr(m, "fontcolor", f->Color);
      if (f->Name != u"Arial") RVXMLAddAttr(m, "fontname", f->Name);
      if (f->GetSize() != 8) RVXMLAddIntAttr(m, "fontsize", f->GetSize());
      if (f->Style.Contains(fsBold)) RVXMLAddAttr(m, "fontbold", u"1");
      if (f->Style.Contains(fsItalic)) RVXMLAddAttr(m, "fontitalic", u"1");
      if (f->Style.Contains(fsUnderline)) RVXMLAddAttr(m, "fontunderline", u"1");
      if (f->Style.Contains(fsStrikeOut)) RVXMLAddAttr(m, "fontstrikeout", u"1");
    }
  }
}

// Reads a level in two steps: the attributes in any order, then the parts that need several of
// them together, namely the embedded picture and the image list.
void ReadListLevel(TXMLTag* m, TRVListLevel* lv, const TStyleReader& R) {
  TRVUnicodeString cls, hex;
  // The flags tell an attribute that is present but empty from one that is absent; the strings
  // alone couldn't.
  bool hasClass = false, hasHex = false;
  for (int i = 0; i < m->Attr.Count(); ++i) {
    const TRVAnsiString name = RVXMLLowerName(m->Attr.Get(i)->Name);
    const TRVUnicodeString& v = m->Attr.Get(i)->Value;
    if (name == "type") {
      const TRVUnicodeString l = RVXMLLowerValue(v);
      // An unknown type name leaves the type the new level has.
      for (int k = 0; k < 10; ++k)
        if (l == RVXMLStr(ListTypeNames[k])) lv->ListType = static_cast<TRVListType>(k);
    } else if (name == "formatstr")
      lv->FormatString = v;
    else if (name == "formatstrw")
      lv->FormatStringW = HexToFormatStringW(v);
    else if (name == "leftindent")
      lv->LeftIndent = R.Length(v);
    else if (name == "firstindent")
      lv->FirstIndent = R.Length(v);
    else if (name == "markerindent")
      lv->MarkerIndent = R.Length(v);
    else if (name == "markeralign") {
      const TRVUnicodeString l = RVXMLLowerValue(v);
      if (l == u"left") lv->MarkerAlignment = rvmaLeft;
      if (l == u"right") lv->MarkerAlignment = rvmaRight;
      if (l == u"center") lv->MarkerAlignment = rvmaCenter;
    } else if (name == "continuous")
      ReadSetFlag(v, lv->Options, rvloContinuous);
    else if (name == "levelreset")
      ReadSetFlag(v, lv->Options, rvloLevelReset);
    else if (name == "legalstylenumbering")
      ReadSetFlag(v, lv->Options, rvloLegalStyleNumbering);
    else if (name == "startfrom")
      lv->StartFrom = TRVListLevel::BoundedStart(RVXMLReadInt(v, lv->StartFrom));
    else if (name == "fontcharset") {
      int cs = 0;
      // The font is asked for only when a font attribute is met, so a level without one isn't
      // given a font by the reader.
      if (IdentToCharset(v, cs)) lv->GetFont()->Charset = static_cast<TFontCharset>(cs);
    } else if (name == "fontcolor")
      lv->GetFont()->Color = RVXMLReadColor(v);
    else if (name == "fontname")
      lv->GetFont()->Name = v;
    else if (name == "fontsize")
      lv->GetFont()->SetSize(RVXMLReadInt(v, lv->GetFont()->GetSize()));
    else if (name == "fontbold")
      ReadSetFlag(v, lv->GetFont()->Style, fsBold);
    else if (name == "fontitalic")
      ReadSetFlag(v, lv->GetFont()->Style, fsItalic);
    else if (name == "fontunderline")
      ReadSetFlag(v, lv->GetFont()->Style, fsUnderline);
    else if (name == "fontstrikeout")
      ReadSetFlag(v, lv->GetFont()->Style, fsStrikeOut);
    else if (name == "imgsource") {
      // If no picture can be loaded, the level keeps its type but gets no picture, and reading
      // goes on.
      if (std::unique_ptr<TGraphic> g = RVXMLLoadPictureFileOrNone(m->Root->BaseFilePath, v, R.AllowAnyFile))
        lv->GetPicture()->TakeGraphic(std::move(g));
    } else if (name == "class") {
      cls = v;
      hasClass = true;
    } else if (name == "img") {
      hex = v;
      hasHex = true;
    }
  }
  // Class and data can come in either order, so decoding waits for the end of the loop. If one of
  // them is absent, the other is ignored.
  if (hasClass && hasHex)
    if (std::unique_ptr<TGraphic> g = RVXMLGraphicFromHexOrNone(cls, hex)) lv->GetPicture()->TakeGraphic(std::move(g));
  // The type is final only after all attributes are read, which is why this isn't done inside the
  // loop.
  if (lv->ListType == rvlstImageList || lv->ListType == rvlstImageListCounter) {
    lv->ImageIndex = 0;
    std::unique_ptr<TCustomImageList> list;
    for (int i = 0; i < m->Items.Count(); ++i) {
      TXMLTag* im = m->Items.Get(i);
      if (RVXMLLowerName(im->Name) != "img") continue;
      std::unique_ptr<TGraphic> g;
      // Embedded data has priority; the "source" attribute is looked at only when the element is
      // empty.
      if (!im->Value.empty())
        g = RVXMLGraphicFromHexOrNone(u"TBitmap", im->Value);
      else if (TXMLAttr* a = im->Attr.FindAttrOfName("source"))
        g = RVXMLLoadPictureFileOrNone(m->Root->BaseFilePath, a->Value, R.AllowAnyFile);
      std::unique_ptr<TBitmap> bmp = g ? GraphicHandler->ToBitmap(g.get()) : nullptr;
      // A picture that can't be used is left out, not replaced by a blank, so those after it move
      // up by one. This differs from the bullet lists, where each element keeps its position.
      if (!bmp || bmp->GetWidth() <= 0 || bmp->GetHeight() <= 0) continue;
      // The first usable picture fixes the size of the list. Without a usable picture there is no
      // list, and the level's ImageList isn't touched.
      if (!list) list = std::make_unique<TCustomImageList>(bmp->GetWidth(), bmp->GetHeight());
      list->Add(bmp.get(), nullptr);
    }
    // The level holds a plain pointer, so the list must go to the keeper, which never frees it.
    // The pointer to use is the one returned, which may be an earlier list with the same pictures.
    if (list) lv->ImageList = RVXMLKeepImageList(std::move(list));
  }
}

// Adds a level for each "marker" child to those already in l, so the list style should be a new
// one without levels. "standard" goes through RVXMLReadFlag here, while fonts and paragraphs take
// any text but "0" as true.
void ReadList(TXMLTag* n, TRVListInfo* l, const TStyleReader& R) {
  for (int i = 0; i < n->Attr.Count(); ++i) {
    const TRVAnsiString name = RVXMLLowerName(n->Attr.Get(i)->Name);
    const TRVUnicodeString& v = n->Attr.Get(i)->Value;
    if (name == "standard") RVXMLReadFlag(v, l->Standard);
    if (name == "name") l->StyleName = v;
  }
  for (int i = 0; i < n->Items.Count(); ++i) {
    TXMLTag* m = n->Items.Get(i);
    if (RVXMLLowerName(m->Name) != "marker") continue;
    ReadListLevel(m, l->Levels()->Add(), R);
  }
}

// Position i is the name of the property with the value i, so the table must keep the order of
// TRVFontInfoProperty. A name put in the middle would shift those after it, and both the masks
// written and the masks read from existing files would change meaning. New names belong where the
// enumeration has them.
const char* const TextPropNames[] = {"fontname",
                                     "size",
                                     "charset",
                                     "unicode",
                                     "bold",
                                     "italic",
                                     "underline",
                                     "strikeout",
                                     "overline",
                                     "allcaps",
                                     "subsuperscripttype",
                                     "vshift",
                                     "color",
                                     "backcolor",
                                     "jump",
                                     "hoverbackcolor",
                                     "hovercolor",
                                     "hoverunderline",
                                     "jumpcursor",
                                     "nextstyleno",
                                     "protection",
                                     "charscale",
                                     "basestyleno",
                                     "bidimode",
                                     "charspacing",
                                     "htmlcode",
                                     "rtfcode",
                                     "docxcode",
                                     "hidden",
                                     "underlinetype",
                                     "underlinecolor",
                                     "hoverunderlinecolor",
                                     "emptywidth"};
// The same rule for TRVParaInfoProperty. These names belong to the "para_props" element and
// needn't equal the attributes of "para": the alignment is "alignment" here but "align" there.
const char* const ParaPropNames[] = {"firstindent",
                                     "leftindent",
                                     "rightindent",
                                     "spacebefore",
                                     "spaceafter",
                                     "alignment",
                                     "lastlinealignment",
                                     "nextparano",
                                     "defstyleno",
                                     "linespacing",
                                     "linespacingtype",
                                     "background_color",
                                     "background_opacity",
                                     "background_bo_left",
                                     "background_bo_top",
                                     "background_bo_right",
                                     "background_bo_bottom",
                                     "border_color",
                                     "border_style",
                                     "border_width",
                                     "border_internalwidth",
                                     "border_bo_left",
                                     "border_bo_top",
                                     "border_bo_right",
                                     "border_bo_bottom",
                                     "border_vis_left",
                                     "border_vis_top",
                                     "border_vis_right",
                                     "border_vis_bottom",
                                     "nowrap",
                                     "readonly",
                                     "styleprotect",
                                     "ignoreenter",
                                     "keeplinestogether",
                                     "keepwithnext",
                                     "widoworphancontrol",
                                     "tabs",
                                     "bidimode",
                                     "outlinelevel"};

// Writes a property set as one attribute per member. N is taken from the name table, so properties
// beyond its end aren't written.
template <typename E, std::size_t M, std::size_t N>
void WriteMask(TXMLTag* n, const TSet<E, M>& Mask, const char* const (&Names)[N]) {
  for (std::size_t i = 0; i < N; ++i)
    if (Mask.Contains(static_cast<E>(i))) RVXMLAddAttr(n, Names[i], u"1");
}

// Builds a new set from the attributes equal to "1". The result replaces the old mask, so a
// property not mentioned is not valid. Names outside the table are ignored. E and M can't be
// deduced from the arguments and have to be given by the caller.
template <typename E, std::size_t M, std::size_t N>
TSet<E, M> ReadMask(TXMLTag* n, const char* const (&Names)[N]) {
  TSet<E, M> r;
  for (int k = 0; k < n->Attr.Count(); ++k) {
    if (n->Attr.Get(k)->Value != u"1") continue;
    const TRVAnsiString name = RVXMLLowerName(n->Attr.Get(k)->Name);
    for (std::size_t i = 0; i < N; ++i)
      if (name == Names[i]) r.Include(static_cast<E>(i));
  }
  return r;
}

// Writes a template as its attributes, then a mask and a style for the text, and the same pair for
// the paragraph unless it is a text template. Links to other templates are stored by name.
void WriteTemplate(TXMLTag* n, TRVStyleTemplate* t) {
  if (t->GetKind() != rvstkText && t->GetNext()) RVXMLAddAttr(n, "next", t->GetNext()->GetName());
  RVXMLAddAttr(n, "name", t->GetName());
  if (t->GetParent()) RVXMLAddAttr(n, "parent", t->GetParent()->GetName());
  RVXMLAddAttr(n, "kind", t->GetKind() == rvstkParaText ? u"paratext" : t->GetKind() == rvstkPara ? u"para" : u"text");
  if (t->QuickAccess) RVXMLAddAttr(n, "quickaccess", u"1");
  // The mask needs an element of its own because the style below leaves out values equal to the
  // defaults. A valid bold that is off shows as bold="1" here and has no attribute in "font";
  // without the mask it couldn't be told from a property the template doesn't set.
  WriteMask(RVXMLAddChild(n, "font_props"), t->ValidTextProperties, TextPropNames);
  WriteFont(RVXMLAddChild(n, "font"), t->TextStyle(), t->ValidTextProperties, nullptr, false, nullptr);
  if (t->GetKind() != rvstkText) {
    WriteMask(RVXMLAddChild(n, "para_props"), t->ValidParaProperties, ParaPropNames);
    WritePara(RVXMLAddChild(n, "para"), t->ParaStyle(), t->ValidParaProperties, nullptr, false, nullptr);
  }
}

// Reads a template; its "next" and "parent" names are kept for linking once all are read.
void ReadTemplate(TXMLTag* n, TRVStyleTemplate* t, const TStyleReader& R, TRVUnicodeString& Next,
                  TRVUnicodeString& Parent) {
  // The writer leaves "quickaccess" out when it is off, so the flag has to be cleared first for
  // absence to mean off.
  t->QuickAccess = false;
  for (int i = 0; i < n->Attr.Count(); ++i) {
    const TRVAnsiString name = RVXMLLowerName(n->Attr.Get(i)->Name);
    const TRVUnicodeString& v = n->Attr.Get(i)->Value;
    if (name == "name")
      t->SetName(v);
    else if (name == "quickaccess")
      t->QuickAccess = v != u"0";
    else if (name == "kind") {
      if (v == u"paratext") t->SetKind(rvstkParaText);
      if (v == u"para") t->SetKind(rvstkPara);
      if (v == u"text") t->SetKind(rvstkText);
    } else if (name == "next")
      Next = v;
    else if (name == "parent")
      Parent = v;
  }
  // The masks and styles may come in any order, since ReadFont and ReadPara don't consult the
  // mask. Sheet and templates are null, so references to templates and sheet-only attributes
  // inside a template are ignored.
  for (int i = 0; i < n->Items.Count(); ++i) {
    TXMLTag* c = n->Items.Get(i);
    const TRVAnsiString name = RVXMLLowerName(c->Name);
    if (name == "font_props")
      t->ValidTextProperties = ReadMask<TRVFontInfoProperty, RVFontInfoPropertyCount>(c, TextPropNames);
    else if (name == "para_props")
      t->ValidParaProperties = ReadMask<TRVParaInfoProperty, RVParaInfoPropertyCount>(c, ParaPropNames);
    else if (name == "font")
      ReadFont(c, t->TextStyle(), nullptr, R, nullptr);
    else if (name == "para")
      ReadPara(c, t->ParaStyle(), nullptr, R, nullptr);
  }
}

// Makes a map in which each style number stands for itself, for modes where the file's numbers can
// be used unchanged.
void Identity(TRVIntegerList& Map, int Count) {
  Map.Clear();
  for (int i = 0; i < Count; ++i) Map.Add(i);
}

}  // namespace rvxmlstyles_detail

using namespace rvxmlstyles_detail;

// Shared by styles and other owners of borders, which is why the defaults are parameters. A null
// Mask means that all properties count. Color and widths have fixed defaults: window text colour
// and 1.
void RVXMLWriteBorderAttrs(TXMLTag* Node, const TRVBorder& Border, TRVStyleLength DefOffsLR, TRVStyleLength DefOffsTB,
                           TRVBorderStyle DefStyle, const TRVParaInfoProperties* Mask) {
  auto has = [&](TRVParaInfoProperty p) { return !Mask || Mask->Contains(p); };
  // The accessor isn't const, so the cast is needed to call it on a const border; the offsets are
  // only read through the pointer.
  TRVRect* o = const_cast<TRVBorder&>(Border).BorderOffsets();
  if (has(rvpiBorder_BO_Left) && o->Left != DefOffsLR) RVXMLAddIntAttr(Node, "borderleftoffset", o->Left);
  if (has(rvpiBorder_BO_Top) && o->Top != DefOffsTB) RVXMLAddIntAttr(Node, "bordertopoffset", o->Top);
  if (has(rvpiBorder_BO_Right) && o->Right != DefOffsLR) RVXMLAddIntAttr(Node, "borderrightoffset", o->Right);
  if (has(rvpiBorder_BO_Bottom) && o->Bottom != DefOffsTB) RVXMLAddIntAttr(Node, "borderbottomoffset", o->Bottom);
  if (has(rvpiBorder_Color) && Border.Color != clWindowText) RVXMLAddColorAttr(Node, "bordercolor", Border.Color);
  if (has(rvpiBorder_InternalWidth) && Border.InternalWidth != 1)
    RVXMLAddIntAttr(Node, "borderintwidth", Border.InternalWidth);
  if (has(rvpiBorder_Style) && Border.Style != DefStyle)
    RVXMLAddAttr(Node, "borderstyle", RVXMLStr(BorderStyleNames[Border.Style]));
  // Sides are visible by default, so only hidden ones are written, each with its own mask
  // property.
  const TRVBooleanRect& v = *Border.VisibleBorders();
  if (has(rvpiBorder_Vis_Left) && !v.Left) RVXMLAddAttr(Node, "borderleftvisible", u"0");
  if (has(rvpiBorder_Vis_Top) && !v.Top) RVXMLAddAttr(Node, "bordertopvisible", u"0");
  if (has(rvpiBorder_Vis_Right) && !v.Right) RVXMLAddAttr(Node, "borderrightvisible", u"0");
  if (has(rvpiBorder_Vis_Bottom) && !v.Bottom) RVXMLAddAttr(Node, "borderbottomvisible", u"0");
  if (has(rvpiBorder_Width) && Border.Width != 1) RVXMLAddIntAttr(Node, "borderwidth", Border.Width);
}

// Follows RVXMLWriteBorderAttrs, with the default colour as a parameter. Full opacity is 100000,
// so half opacity is written as 50000 and full opacity not at all.
void RVXMLWriteBackgroundAttrs(TXMLTag* Node, const TRVBackgroundRect& Back, TRVStyleLength DefOffsLR,
                               TRVStyleLength DefOffsTB, TColor DefColor, const TRVParaInfoProperties* Mask) {
  auto has = [&](TRVParaInfoProperty p) { return !Mask || Mask->Contains(p); };
  TRVRect* o = const_cast<TRVBackgroundRect&>(Back).BorderOffsets();
  if (has(rvpiBackground_BO_Left) && o->Left != DefOffsLR) RVXMLAddIntAttr(Node, "backleftoffset", o->Left);
  if (has(rvpiBackground_BO_Top) && o->Top != DefOffsTB) RVXMLAddIntAttr(Node, "backtopoffset", o->Top);
  if (has(rvpiBackground_BO_Right) && o->Right != DefOffsLR) RVXMLAddIntAttr(Node, "backrightoffset", o->Right);
  if (has(rvpiBackground_BO_Bottom) && o->Bottom != DefOffsTB) RVXMLAddIntAttr(Node, "backbottomoffset", o->Bottom);
  if (has(rvpiBackground_Color) && Back.Color != DefColor) RVXMLAddColorAttr(Node, "backcolor", Back.Color);
  if (has(rvpiBackground_Opacity) && Back.Opacity != 100000) RVXMLAddIntAttr(Node, "backopacity", Back.Opacity);
}

// Equal units return the value untouched, which avoids rounding. Otherwise only FromUnits is
// tested for twips, and anything else is taken as pixels.
TRVStyleLength RVXMLConvertUnits(TRVStyleLength Value, TRVStyleUnits FromUnits, TRVStyleUnits ToUnits) {
  if (FromUnits == ToUnits) return Value;
  return FromUnits == rvstuTwips ? TRVStyle::TwipsToUnitsEx(Value, ToUnits) : TRVStyle::PixelsToUnitsEx(Value, ToUnits);
}

// Returns true if the name was a border attribute, so that the caller can go on to its next group
// of names. Name must already be lower case. A known name counts as handled even when its value
// isn't understood.
bool RVXMLReadBorderAttr(const TRVAnsiString& Name, const TRVUnicodeString& Value, TRVBorder& Border,
                         TRVStyleUnits TargetUnits, TRVStyleUnits FileUnits) {
  // Reading and converting are wrapped in a lambda so that the number is parsed only for names
  // that hold a length; a colour or a style name would not parse as an integer.
  auto len = [&] { return RVXMLConvertUnits(RVXMLReadStrictInt(Value), FileUnits, TargetUnits); };
  if (Name == "borderleftoffset")
    Border.BorderOffsets()->Left = len();
  else if (Name == "bordertopoffset")
    Border.BorderOffsets()->Top = len();
  else if (Name == "borderrightoffset")
    Border.BorderOffsets()->Right = len();
  else if (Name == "borderbottomoffset")
    Border.BorderOffsets()->Bottom = len();
  else if (Name == "bordercolor")
    Border.Color = RVXMLReadColor(Value);
  else if (Name == "borderintwidth")
    Border.InternalWidth = len();
  else if (Name == "borderwidth")
    Border.Width = len();
  else if (Name == "borderstyle") {
    const TRVUnicodeString l = RVXMLLowerValue(Value);
    // An unknown style name leaves the border's style unchanged, and the function still returns
    // true.
    for (int k = 0; k < 6; ++k)
      if (l == RVXMLStr(BorderStyleNames[k])) Border.Style = static_cast<TRVBorderStyle>(k);
  } else
    return RVXMLReadVisibleBorderAttr(Name, Value, *Border.VisibleBorders());
  return true;
}

// Same contract as RVXMLReadBorderAttr. The offsets are converted between units, but the opacity
// is a ratio and is taken as it stands.
bool RVXMLReadBackgroundAttr(const TRVAnsiString& Name, const TRVUnicodeString& Value, TRVBackgroundRect& Back,
                             TRVStyleUnits TargetUnits, TRVStyleUnits FileUnits) {
  auto len = [&] { return RVXMLConvertUnits(RVXMLReadStrictInt(Value), FileUnits, TargetUnits); };
  if (Name == "backleftoffset")
    Back.BorderOffsets()->Left = len();
  else if (Name == "backtopoffset")
    Back.BorderOffsets()->Top = len();
  else if (Name == "backrightoffset")
    Back.BorderOffsets()->Right = len();
  else if (Name == "backbottomoffset")
    Back.BorderOffsets()->Bottom = len();
  else if (Name == "backcolor")
    Back.Color = RVXMLReadColor(Value);
  else if (Name == "backopacity")
    Back.Opacity = RVXMLReadStrictInt(Value);
  else
    return false;
  return true;
}

// Styles are written without their numbers: the position among the elements of the same name is
// the number, and the content of the document refers to it. None may therefore be skipped or
// reordered.
void WriteStyleSheetToXML(TXMLTag* Element, TRVStyle* Style, bool SaveStyleNames, bool SaveStyleTemplates,
                          bool SaveImgToFiles) {
  RVXMLAddColorAttr(Element, "inactiveselcolor", Style->InactiveSelColor);
  RVXMLAddColorAttr(Element, "inactiveseltextcolor", Style->InactiveSelTextColor);
  RVXMLAddColorAttr(Element, "selcolor", Style->SelColor);
  RVXMLAddColorAttr(Element, "seltextcolor", Style->SelTextColor);
  // Lengths below are written in the sheet's own units. The attribute marks twips, and its absence
  // means pixels.
  if (Style->Units == rvstuTwips) RVXMLAddAttr(Element, "units", u"twips");
  TRVStyleTemplateCollection* templates = SaveStyleTemplates ? Style->StyleTemplates() : nullptr;
  // Templates come before the styles because the reader looks their names up while it reads each
  // style. A sheet that has a main sheet doesn't write them, though its styles still name them.
  if (templates && !Style->GetMainRVStyle())
    for (int i = 0; i < templates->Count(); ++i)
      WriteTemplate(RVXMLAddChild(Element, "styletemplate"), templates->Items(i));
  for (int i = 0; i < Style->TextStyles()->Count(); ++i) {
    TFontInfo* f = Style->TextStyles()->Items(i);
    // The style is passed twice: as the base class for the common properties and as the sheet's
    // own type, which switches on the name and the other attributes that templates don't have.
    WriteFont(RVXMLAddChild(Element, "font"), f, AllTextStyleProperties, f, SaveStyleNames, templates);
  }
  for (int i = 0; i < Style->ParaStyles()->Count(); ++i) {
    TParaInfo* p = Style->ParaStyles()->Items(i);
    WritePara(RVXMLAddChild(Element, "para"), p, AllParaStyleProperties, p, SaveStyleNames, templates);
  }
  for (int i = 0; i < Style->ListStyles()->Count(); ++i)
    WriteList(RVXMLAddChild(Element, "list"), Style->ListStyles()->Items(i), SaveStyleNames, SaveImgToFiles);
}

// Works in stages: read into temporary collections, set colours and units, link and merge
// templates, translate the template ids of the new styles, then replace or merge the styles. The
// order matters, because each stage uses the result of the one before. The three maps return, for
// each style number in the file, the number in the target sheet.
void ReadStyleSheetFromXML(TXMLTag* Element, TRVStyle* Style, TStyleLoadingMode Mode, TRVIntegerList& TextMap,
                           TRVIntegerList& ParaMap, TRVIntegerList& ListMap, bool ConvertUnits, bool& FileInTwips,
                           bool UseStyleTemplates, TRVStyleTemplateInsertMode InsertMode,
                           TRVStyleTemplateCollection* StyleTemplates, bool AllowAnyFile) {
  TextMap.Clear();
  ParaMap.Clear();
  ListMap.Clear();
  // Has a defined value even when nothing is read: in slmIgnore the "units" attribute isn't looked
  // at and the result stays false.
  FileInTwips = false;
  // Nothing from the file is used, so its style numbers are taken as the sheet's own. The maps
  // cover just the styles the sheet has.
  if (Mode == slmIgnore || !Element) {
    Identity(TextMap, Style->TextStyles()->Count());
    Identity(ParaMap, Style->ParaStyles()->Count());
    Identity(ListMap, Style->ListStyles()->Count());
    return;
  }
  // Everything is read into temporary collections first, so that a failing attribute leaves the
  // sheet's styles as they were.
  TColor sel = Style->SelColor, selText = Style->SelTextColor, inSel = Style->InactiveSelColor,
         inSelText = Style->InactiveSelTextColor;
  for (int i = 0; i < Element->Attr.Count(); ++i) {
    const TRVAnsiString name = RVXMLLowerName(Element->Attr.Get(i)->Name);
    const TRVUnicodeString& v = Element->Attr.Get(i)->Value;
    if (name == "inactiveselcolor")
      inSel = RVXMLReadColor(v);
    else if (name == "inactiveseltextcolor")
      inSelText = RVXMLReadColor(v);
    else if (name == "selcolor")
      sel = RVXMLReadColor(v);
    else if (name == "seltextcolor")
      selText = RVXMLReadColor(v);
    else if (name == "units")
      FileInTwips = v == u"twips";
  }
  const TRVStyleUnits fileUnits = FileInTwips ? rvstuTwips : rvstuPixels;
  // The collections use the item classes of the target sheet, so that derived style classes are
  // read and merged with their own type.
  auto texts = std::make_unique<TFontInfos>(Style->TextStyles()->ItemClass(), Style);
  auto paras = std::make_unique<TParaInfos>(Style->ParaStyles()->ItemClass(), Style);
  auto lists = std::make_unique<TRVListInfos>(Style->ListStyles()->ItemClass(), Style);
  // Converting the sheet to the file's units first means no length needs converting.
  const TRVStyleUnits targetUnits = ConvertUnits ? fileUnits : Style->Units;
  // If the file is in twips and the sheet in pixels, ConvertUnits makes both units of the reader
  // twips and lengths pass unchanged. Without it the target is pixels and each length is converted
  // as it is read.
  TStyleReader r{targetUnits, fileUnits, AllowAnyFile};
  // A sheet with a main sheet doesn't take in templates, in line with WriteStyleSheetToXML, which
  // doesn't write them for such a sheet.
  const bool templatesUsed = UseStyleTemplates && !Style->GetMainRVStyle() && StyleTemplates;
  const bool readTemplates = templatesUsed && InsertMode != rvstimIgnoreSourceStyleTemplates;
  // Entry i belongs to the i-th template read. Names are collected because a template may name one
  // that comes later in the file.
  std::vector<std::pair<TRVUnicodeString, TRVUnicodeString>> links;  // next, parent of each template read
  for (int i = 0; i < Element->Items.Count(); ++i) {
    TXMLTag* child = Element->Items.Get(i);
    const TRVAnsiString name = RVXMLLowerName(child->Name);
    if (name == "font") {
      TFontInfo* f = texts->Add();
      ReadFont(child, f, f, r, readTemplates ? StyleTemplates : nullptr);
    } else if (name == "para") {
      TParaInfo* p = paras->Add();
      ReadPara(child, p, p, r, readTemplates ? StyleTemplates : nullptr);
    } else if (name == "list") {
      ReadList(child, lists->Add(), r);
    } else if (name == "styletemplate" && readTemplates) {
      links.emplace_back();
      // Unlike the styles, templates go straight into the caller's collection, while the target's
      // own templates stay untouched until the whole element has been read.
      ReadTemplate(child, StyleTemplates->Add(), r, links.back().first, links.back().second);
    }
  }
  // From here on the sheet itself changes. The colours are taken over in each mode but slmIgnore;
  // those the file doesn't give were loaded from the sheet and stay the same.
  Style->SelColor = sel;
  Style->SelTextColor = selText;
  Style->InactiveSelColor = inSel;
  Style->InactiveSelTextColor = inSelText;
  // Must come before the styles are merged: the new ones are already in the file's units, and old
  // and new lengths have to be comparable.
  if (ConvertUnits && Style->Units != fileUnits) Style->ConvertToDifferentUnits(fileUnits);
  TRVStyleTemplateCollection* target = Style->StyleTemplates();
  if (templatesUsed) {
    // Links between the templates read, by name; a name that is not there (or a link the
    // templates refuse) leaves the link unset.
    for (std::size_t i = 0; i < links.size(); ++i) {
      // Position i in links is used as the index in StyleTemplates, so the collection has to be
      // empty when the function is called. Templates already in it would receive the links of
      // others.
      TRVStyleTemplate* t = StyleTemplates->Items(static_cast<int>(i));
      if (TRVStyleTemplate* n = StyleTemplates->FindItemByName(links[i].first)) t->SetNextId(n->GetId());
      if (TRVStyleTemplate* p = StyleTemplates->FindItemByName(links[i].second)) {
        // A link that SetParentId refuses with this exception is dropped and the next template is
        // handled, so one bad parent doesn't stop the load.
        try {
          t->SetParentId(p->GetId());
        } catch (const EViroZereError&) {
        }
      }
    }
    // The target's templates are brought up to date before the ids are translated below, since the
    // lookup by name must be able to find templates that have just come in. In slmMap the target's
    // templates don't change.
    if (Mode == slmReplace)
      target->AssignStyleTemplates(StyleTemplates, true);
    else if (Mode == slmMerge)
      target->MergeWith(StyleTemplates, nullptr);
  }
  // The template references of the new styles become references to the target's templates.
  const bool ignoreSource = Mode == slmMerge && InsertMode == rvstimIgnoreSourceStyleTemplates;
  const bool useTarget = Mode == slmMerge && InsertMode == rvstimUseTargetFormatting;
  // Ids in the new styles still belong to the file's templates at this point. A negative id, or no
  // collection, gives null.
  auto fileTemplate = [&](TRVStyleTemplateId Id) -> TRVStyleTemplate* {
    return StyleTemplates && Id >= 0 ? StyleTemplates->FindItemById(Id) : nullptr;
  };
  // Translates by name: a file template with id 3 called "Body" becomes whatever id "Body" has in
  // the target. If the name isn't there, "Normal" stands in when RVFUseNormalStyleTemplate allows
  // it. When the source is ignored, "Normal" is taken for all. The result can be null, and callers
  // then store -1.
  auto paraTarget = [&](TRVStyleTemplateId Id) -> TRVStyleTemplate* {
    if (ignoreSource) return target->FindItemByName(u"Normal");
    TRVStyleTemplate* t = nullptr;
    if (TRVStyleTemplate* f = fileTemplate(Id)) t = target->FindItemByName(f->GetName());
    if (!t && RVFUseNormalStyleTemplate) t = target->FindItemByName(u"Normal");
    return t;
  };
  if (!UseStyleTemplates) {
    // Without templates the ids are cleared, so that none points into a collection that isn't
    // used. In slmMap with templates, neither branch runs and the ids stay as read.
    for (int i = 0; i < paras->Count(); ++i) paras->Items(i)->StyleTemplateId = -1;
    for (int i = 0; i < texts->Count(); ++i) {
      texts->Items(i)->StyleTemplateId = -1;
      texts->Items(i)->ParaStyleTemplateId = -1;
    }
  } else if (Mode != slmMap) {
    for (int i = 0; i < paras->Count(); ++i) {
      TParaInfo* p = paras->Items(i);
      TRVStyleTemplate* t = paraTarget(p->StyleTemplateId);
      if (t && useTarget) {
        // Compares the style with its source template, so it must run while the style still holds
        // the file's values and the file's id. ApplyToParaStyle then changes the values, and the
        // id is overwritten after that.
        TRVStyleTemplate::UpdateModifiedParaStyleProperties(fileTemplate(p->StyleTemplateId), p);
        t->ApplyToParaStyle(p);
      }
      p->StyleTemplateId = t ? t->GetId() : -1;
    }
    // A text style has two references, to its own template and to its paragraph's. Both are
    // resolved before anything is changed, because they are applied together.
    for (int i = 0; i < texts->Count(); ++i) {
      TFontInfo* f = texts->Items(i);
      TRVStyleTemplate* paraT = paraTarget(f->ParaStyleTemplateId);
      TRVStyleTemplate* ownT = nullptr;
      // With the source ignored, a link style gets the target's "Hyperlink" template and other
      // text gets none of its own.
      if (ignoreSource)
        ownT = f->Jump ? target->FindItemByName(u"Hyperlink") : nullptr;
      else if (TRVStyleTemplate* ft = fileTemplate(f->StyleTemplateId))
        ownT = target->FindItemByName(ft->GetName());
      // A text style whose own template is also its paragraph's keeps only the paragraph
      // reference, so the same template isn't applied twice.
      if (ownT == paraT) ownT = nullptr;
      if (useTarget && (ownT || paraT)) {
        // Both lookups need the ids from the file, so the two ids may be replaced only after this
        // call. Either ownT or paraT may be null here, but not both.
        TRVStyleTemplate::UpdateModifiedTextStyleProperties(fileTemplate(f->StyleTemplateId), f,
                                                            fileTemplate(f->ParaStyleTemplateId));
        TRVStyleTemplate::ApplyToTextStyle(ownT, f, paraT);
      }
      f->StyleTemplateId = ownT ? ownT->GetId() : -1;
      f->ParaStyleTemplateId = paraT ? paraT->GetId() : -1;
    }
  }
  if (Mode == slmReplace) {
    // A sheet needs one text and one paragraph style at least; a file without them keeps the first.
    if (texts->Count() > 0) Style->TextStyles()->Assign(texts.get());
    if (paras->Count() > 0) Style->ParaStyles()->Assign(paras.get());
    Style->ListStyles()->Assign(lists.get());
    // The styles now come from the file in the file's order, so each number maps to itself. The
    // counts are taken after Assign, which also covers a sheet that kept its old styles. Lists may
    // end up empty, as a sheet doesn't need one.
    Identity(TextMap, Style->TextStyles()->Count());
    Identity(ParaMap, Style->ParaStyles()->Count());
    Identity(ListMap, Style->ListStyles()->Count());
    return;
  }
  const TRVStyleMergeMode mm = Mode == slmMap ? rvs_merge_Map : rvs_merge_SmartMerge;
  // Text styles go first because this call fills TextMap, and the two calls after it use the map
  // for the text style numbers that paragraph and list styles contain. In another order they would
  // work with an empty map.
  Style->TextStyles()->MergeWith(texts.get(), mm, TextMap, nullptr);
  Style->ParaStyles()->MergeWith(paras.get(), mm, ParaMap, &TextMap);
  Style->ListStyles()->MergeWith(lists.get(), mm, ListMap, &TextMap);
}
