// The style sheet as the "style" element: selection colours, units, and the text ("font"),
// paragraph ("para") and list ("list") styles in index order; its reader takes them into a target
// sheet in one of four modes and makes the maps from the file's style numbers to the target's.
#include "engine/foundation/RVGrHandler.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ListInfo.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVStyle.h"
#include "formats/xml/RVXMLDoc.h"
#include "platform/base/ColorIdents.h"
#include "platform/graphics/ImageList.h"
#include "platform/graphics/Pictures.h"

namespace rvxmlstyles_detail {

const char* const UnderlineNames[] = {"normal",          "thick",      "double",         "dotted",
                                      "thickdotted",     "dashed",     "thickdashed",    "longdashed",
                                      "thicklongdashed", "dashdotted", "thickdashdotted"};
const char* const BorderStyleNames[] = {"none", "single", "double", "triple", "thickinside", "thickoutside"};
const char* const ListTypeNames[] = {"bullet",     "picture",    "imglist",    "decimal",        "loweralpha",
                                     "upperalpha", "lowerroman", "upperroman", "imglistcounter", "unibullet"};

struct TProtectAttr {
  const char* Name;
  TRVProtectOption Option;
};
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

struct TParaOptionAttr {
  const char* Name;
  TRVParaOption Option;
};
const TParaOptionAttr ParaOptionAttrs[] = {
    {"readonly", rvpaoReadOnly},
    {"styleprotect", rvpaoStyleProtect},
    {"ignoreenter", rvpaoDoNotWantReturns},
    {"keeplinestogether", rvpaoKeepLinesTogether},
    {"keepwithnext", rvpaoKeepWithNext},
    {"widoworphancontrol", rvpaoWidowOrphanControl},
};

struct TTextOptionAttr {
  const char* Name;
  TRVTextOption Option;
};
const TTextOptionAttr TextOptionAttrs[] = {
    {"rtfcode", rvteoRTFCode},   {"docxcode", rvteoDocXCode}, {"docxinruncode", rvteoDocXInRunCode},
    {"htmlcode", rvteoHTMLCode}, {"hidden", rvteoHidden},
};

template <typename S, typename E>
void ReadSetFlag(const TRVUnicodeString& Value, S& Set, E Member) {
  if (Value == u"1") Set.Include(Member);
  if (Value == u"0") Set.Exclude(Member);
}

// Reading state: the file's units.
struct TStyleReader {
  TRVStyleUnits TargetUnits;
  TRVStyleUnits FileUnits;
  bool AllowAnyFile;
  TRVStyleLength Length(const TRVUnicodeString& V) const {
    return RVXMLConvertUnits(RVXMLReadStrictInt(V), FileUnits, TargetUnits);
  }
};

void WriteFont(TXMLTag* n, TFontInfo* f, bool SaveNames) {
  if (!f->Standard) RVXMLAddAttr(n, "standard", u"0");
  if (SaveNames && f->StyleName != u"Font Style") RVXMLAddAttr(n, "name", f->StyleName);
  if (f->BackColor != clNone) RVXMLAddColorAttr(n, "backcolor", f->BackColor);
  if (f->CharScale != 100) RVXMLAddIntAttr(n, "charscale", f->CharScale);
  if (f->CharSpacing != 0) RVXMLAddIntAttr(n, "charspacing", f->CharSpacing);
  UnicodeString cs;
  if (f->Charset != DEFAULT_CHARSET && CharsetToIdent(f->Charset, cs)) RVXMLAddAttr(n, "charset", cs);
  if (f->Color != clWindowText) RVXMLAddColorAttr(n, "color", f->Color);
  if (f->UnderlineColor != clNone) RVXMLAddColorAttr(n, "underlinecolor", f->UnderlineColor);
  if (f->FontName != u"Arial") RVXMLAddAttr(n, "fontname", f->FontName);
  if (f->UnderlineType != rvutNormal)
    RVXMLAddAttr(n, "underlinetype",
                 RVXMLStr(f->UnderlineType <= rvutThickDashDotted ? UnderlineNames[f->UnderlineType] : "normal"));
  if (f->HoverBackColor != clNone) RVXMLAddColorAttr(n, "hoverbackcolor", f->HoverBackColor);
  if (f->HoverColor != clNone) RVXMLAddColorAttr(n, "hovercolor", f->HoverColor);
  if (f->HoverEffects.Contains(rvheUnderline)) RVXMLAddAttr(n, "hoverunderline", u"1");
  if (f->HoverUnderlineColor != clNone) RVXMLAddColorAttr(n, "hoverunderlinecolor", f->HoverUnderlineColor);
  for (const TProtectAttr& p : ProtectAttrs)
    if (f->Protection.Contains(p.Option)) RVXMLAddAttr(n, p.Name, u"1");
  if (f->SizeDouble != 20) {
    if (f->SizeDouble % 2 != 0)
      RVXMLAddIntAttr(n, "sizedouble", f->SizeDouble);
    else
      RVXMLAddIntAttr(n, "size", f->SizeDouble / 2);
  }
  if (f->Style.Contains(fsBold)) RVXMLAddAttr(n, "bold", u"1");
  if (f->Style.Contains(fsItalic)) RVXMLAddAttr(n, "italic", u"1");
  if (f->Style.Contains(fsUnderline)) RVXMLAddAttr(n, "underline", u"1");
  if (f->Style.Contains(fsStrikeOut)) RVXMLAddAttr(n, "strikeout", u"1");
  if (f->StyleEx.Contains(rvfsOverline)) RVXMLAddAttr(n, "overline", u"1");
  if (f->StyleEx.Contains(rvfsAllCaps)) RVXMLAddAttr(n, "allcaps", u"1");
  if (f->VShift != 0) RVXMLAddIntAttr(n, "vshift", f->VShift);
  if (f->SubSuperScriptType == rvsssSubscript) RVXMLAddAttr(n, "subsuperscripttype", u"sub");
  if (f->SubSuperScriptType == rvsssSuperScript) RVXMLAddAttr(n, "subsuperscripttype", u"super");
  if (f->BiDiMode == rvbdLeftToRight) RVXMLAddAttr(n, "bidimode", u"ltr");
  if (f->BiDiMode == rvbdRightToLeft) RVXMLAddAttr(n, "bidimode", u"rtl");
  for (const TTextOptionAttr& o : TextOptionAttrs)
    if (f->Options.Contains(o.Option)) RVXMLAddAttr(n, o.Name, u"1");
  if (f->Jump) RVXMLAddAttr(n, "jump", u"1");
  RVXMLAddAttr(n, "unicode", f->Unicode ? u"1" : u"0");
  if (f->NextStyleNo != -1) RVXMLAddIntAttr(n, "nextstyleno", f->NextStyleNo);
}

void ReadFont(TXMLTag* n, TFontInfo* f, const TStyleReader& R) {
  for (int i = 0; i < n->Attr.Count(); ++i) {
    const TRVAnsiString name = RVXMLLowerName(n->Attr.Get(i)->Name);
    const TRVUnicodeString& v = n->Attr.Get(i)->Value;
    if (name == "standard")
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
      if (IdentToCharset(v, cs)) f->Charset = static_cast<TFontCharset>(cs);
    } else if (name == "color")
      f->Color = RVXMLReadColor(v);
    else if (name == "underlinecolor")
      f->UnderlineColor = RVXMLReadColor(v);
    else if (name == "fontname")
      f->FontName = v;
    else if (name == "underlinetype") {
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
      if (v == u"normal") f->SubSuperScriptType = rvsssNormal;
    } else if (name == "bidimode") {
      if (v == u"ltr") f->BiDiMode = rvbdLeftToRight;
      if (v == u"rtl") f->BiDiMode = rvbdRightToLeft;
      if (v == u"none") f->BiDiMode = rvbdUnspecified;
    } else if (name == "jump")
      f->Jump = v != u"0";
    else if (name == "unicode")
      f->Unicode = v != u"0";
    else if (name == "nextstyleno")
      f->NextStyleNo = RVXMLReadInt(v, f->NextStyleNo);
    else {
      for (const TProtectAttr& p : ProtectAttrs)
        if (name == p.Name) ReadSetFlag(v, f->Protection, p.Option);
      for (const TTextOptionAttr& o : TextOptionAttrs)
        if (name == o.Name) ReadSetFlag(v, f->Options, o.Option);
    }
  }
}

void WritePara(TXMLTag* n, TParaInfo* p, bool SaveNames) {
  if (!p->Standard) RVXMLAddAttr(n, "standard", u"0");
  if (SaveNames && p->StyleName != u"Paragraph Style") RVXMLAddAttr(n, "name", p->StyleName);
  static const char* const AlignNames[] = {"left", "right", "center", "justify", "distribute"};
  if (p->Alignment != rvaLeft) RVXMLAddAttr(n, "align", RVXMLStr(AlignNames[p->Alignment]));
  static const char* const LastNames[] = {"default", "left", "right", "center", "both"};
  if (p->LastLineAlignment != rvllaDefault) RVXMLAddAttr(n, "lastlinealign", RVXMLStr(LastNames[p->LastLineAlignment]));
  if (p->BiDiMode == rvbdLeftToRight) RVXMLAddAttr(n, "bidimode", u"ltr");
  if (p->BiDiMode == rvbdRightToLeft) RVXMLAddAttr(n, "bidimode", u"rtl");
  if (p->FirstIndent != 0) RVXMLAddIntAttr(n, "firstindent", p->FirstIndent);
  if (p->LineSpacing != 100) RVXMLAddIntAttr(n, "linespacing", p->LineSpacing);
  static const char* const LSNames[] = {"%", "spacebetween", "atleast", "exact"};
  if (p->LineSpacingType != rvlsPercent) RVXMLAddAttr(n, "linespacingtype", RVXMLStr(LSNames[p->LineSpacingType]));
  if (p->LeftIndent != 0) RVXMLAddIntAttr(n, "leftindent", p->LeftIndent);
  if (p->Options.Contains(rvpaoNoWrap)) RVXMLAddAttr(n, "wrap", u"0");
  for (const TParaOptionAttr& o : ParaOptionAttrs)
    if (p->Options.Contains(o.Option)) RVXMLAddAttr(n, o.Name, u"1");
  if (p->RightIndent != 0) RVXMLAddIntAttr(n, "rightindent", p->RightIndent);
  if (p->GetSpaceAfter() != 0) RVXMLAddIntAttr(n, "spaceafter", p->GetSpaceAfter());
  if (p->GetSpaceBefore() != 0) RVXMLAddIntAttr(n, "spacebefore", p->GetSpaceBefore());
  if (p->OutlineLevel != 0) RVXMLAddIntAttr(n, "outlinelevel", p->OutlineLevel);
  RVXMLWriteBorderAttrs(n, *p->Border(), 0, 0, rvbNone, false);
  RVXMLWriteBackgroundAttrs(n, *p->Background(), 0, 0, clNone, false);
  if (p->NextParaNo != -1) RVXMLAddIntAttr(n, "nextparano", p->NextParaNo);
  for (int i = 0; i < p->Tabs()->Count(); ++i) {
    TRVTabInfo* t = p->Tabs()->Items(i);
    TXMLTag* tn = RVXMLAddChild(n, "tab");
    RVXMLAddIntAttr(tn, "position", t->GetPosition());
    if (t->Align == rvtaRight) RVXMLAddAttr(tn, "align", u"right");
    if (t->Align == rvtaCenter) RVXMLAddAttr(tn, "align", u"center");
    if (!t->Leader.empty()) RVXMLAddAttr(tn, "leader", t->Leader);
  }
}

void ReadPara(TXMLTag* n, TParaInfo* p, const TStyleReader& R) {
  bool lineSpacingRead = false;
  for (int i = 0; i < n->Attr.Count(); ++i) {
    const TRVAnsiString name = RVXMLLowerName(n->Attr.Get(i)->Name);
    const TRVUnicodeString& v = n->Attr.Get(i)->Value;
    if (RVXMLReadBorderAttr(name, v, *p->Border(), R.TargetUnits, R.FileUnits)) continue;
    if (RVXMLReadBackgroundAttr(name, v, *p->Background(), R.TargetUnits, R.FileUnits)) continue;
    if (name == "standard")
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
    else if (name == "nextparano")
      p->NextParaNo = RVXMLReadInt(v, p->NextParaNo);
    else
      for (const TParaOptionAttr& o : ParaOptionAttrs)
        if (name == o.Name) ReadSetFlag(v, p->Options, o.Option);
  }
  if (lineSpacingRead && p->LineSpacingType != rvlsPercent)
    p->LineSpacing = RVXMLConvertUnits(p->LineSpacing, R.FileUnits, R.TargetUnits);
  for (int i = 0; i < n->Items.Count(); ++i) {
    TXMLTag* tn = n->Items.Get(i);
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
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    r.push_back(
        static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  return r;
}

void WriteList(TXMLTag* n, TRVListInfo* l, bool SaveNames, bool SaveImgToFiles) {
  if (!l->Standard) RVXMLAddAttr(n, "standard", u"0");
  if (SaveNames && l->StyleName != u"List Style") RVXMLAddAttr(n, "name", l->StyleName);
  for (int i = 0; i < l->Levels()->Count(); ++i) {
    TRVListLevel* lv = l->Levels()->Items(i);
    TXMLTag* m = RVXMLAddChild(n, "marker");
    RVXMLAddAttr(m, "type", RVXMLStr(ListTypeNames[lv->ListType]));
    if (!lv->FormatString.empty()) RVXMLAddAttr(m, "formatstr", lv->FormatString);
    if (!lv->FormatStringW.empty()) RVXMLAddAttr(m, "formatstrw", FormatStringWToHex(lv->FormatStringW));
    if (lv->LeftIndent != 0) RVXMLAddIntAttr(m, "leftindent", lv->LeftIndent);
    if (lv->FirstIndent != 10) RVXMLAddIntAttr(m, "firstindent", lv->FirstIndent);
    if (lv->MarkerIndent != 0) RVXMLAddIntAttr(m, "markerindent", lv->MarkerIndent);
    if (lv->MarkerAlignment == rvmaRight) RVXMLAddAttr(m, "markeralign", u"right");
    if (lv->MarkerAlignment == rvmaCenter) RVXMLAddAttr(m, "markeralign", u"center");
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
          RVXMLAddAttr(m, "class", g->ClassName());
          RVXMLAddAttr(m, "img", RVXMLGraphicToHex(g));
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

void ReadListLevel(TXMLTag* m, TRVListLevel* lv, const TStyleReader& R) {
  TRVUnicodeString cls, hex;
  bool hasClass = false, hasHex = false;
  for (int i = 0; i < m->Attr.Count(); ++i) {
    const TRVAnsiString name = RVXMLLowerName(m->Attr.Get(i)->Name);
    const TRVUnicodeString& v = m->Attr.Get(i)->Value;
    if (name == "type") {
      const TRVUnicodeString l = RVXMLLowerValue(v);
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
      lv->StartFrom = RVXMLReadInt(v, lv->StartFrom);
    else if (name == "fontcharset") {
      int cs = 0;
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
      std::unique_ptr<TGraphic> g = RVXMLLoadPictureFile(m->Root->BaseFilePath, v, R.AllowAnyFile);
      lv->GetPicture()->TakeGraphic(std::move(g));
    } else if (name == "class") {
      cls = v;
      hasClass = true;
    } else if (name == "img") {
      hex = v;
      hasHex = true;
    }
  }
  if (hasClass && hasHex)
    if (std::unique_ptr<TGraphic> g = RVXMLGraphicFromHex(cls, hex)) lv->GetPicture()->TakeGraphic(std::move(g));
  if (lv->ListType == rvlstImageList || lv->ListType == rvlstImageListCounter) {
    lv->ImageIndex = 0;
    TCustomImageList* list = nullptr;
    for (int i = 0; i < m->Items.Count(); ++i) {
      TXMLTag* im = m->Items.Get(i);
      if (RVXMLLowerName(im->Name) != "img") continue;
      std::unique_ptr<TGraphic> g;
      if (!im->Value.empty())
        g = RVXMLGraphicFromHex(u"TBitmap", im->Value);
      else if (TXMLAttr* a = im->Attr.FindAttrOfName("source"))
        g = RVXMLLoadPictureFile(m->Root->BaseFilePath, a->Value, R.AllowAnyFile);
      std::unique_ptr<TBitmap> bmp = g ? GraphicHandler->ToBitmap(g.get()) : nullptr;
      if (!bmp || bmp->GetWidth() <= 0 || bmp->GetHeight() <= 0) continue;
      if (!list) list = RVXMLKeepImageList(std::make_unique<TCustomImageList>(bmp->GetWidth(), bmp->GetHeight()));
      list->Add(bmp.get(), nullptr);
    }
    if (list) lv->ImageList = list;
  }
}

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

void Identity(TRVIntegerList& Map, int Count) {
  Map.Clear();
  for (int i = 0; i < Count; ++i) Map.Add(i);
}

}  // namespace rvxmlstyles_detail

using namespace rvxmlstyles_detail;

void RVXMLWriteBorderAttrs(TXMLTag* Node, const TRVBorder& Border, TRVStyleLength DefOffsLR, TRVStyleLength DefOffsTB,
                           TRVBorderStyle DefStyle, bool All) {
  TRVRect* o = const_cast<TRVBorder&>(Border).BorderOffsets();
  if (All || o->Left != DefOffsLR) RVXMLAddIntAttr(Node, "borderleftoffset", o->Left);
  if (All || o->Top != DefOffsTB) RVXMLAddIntAttr(Node, "bordertopoffset", o->Top);
  if (All || o->Right != DefOffsLR) RVXMLAddIntAttr(Node, "borderrightoffset", o->Right);
  if (All || o->Bottom != DefOffsTB) RVXMLAddIntAttr(Node, "borderbottomoffset", o->Bottom);
  if (All || Border.Color != clWindowText) RVXMLAddColorAttr(Node, "bordercolor", Border.Color);
  if (All || Border.InternalWidth != 1) RVXMLAddIntAttr(Node, "borderintwidth", Border.InternalWidth);
  if (All || Border.Style != DefStyle) RVXMLAddAttr(Node, "borderstyle", RVXMLStr(BorderStyleNames[Border.Style]));
  RVXMLWriteVisibleBorderAttrs(Node, *Border.VisibleBorders(), false);
  if (All || Border.Width != 1) RVXMLAddIntAttr(Node, "borderwidth", Border.Width);
}

void RVXMLWriteBackgroundAttrs(TXMLTag* Node, const TRVBackgroundRect& Back, TRVStyleLength DefOffsLR,
                               TRVStyleLength DefOffsTB, TColor DefColor, bool All) {
  TRVRect* o = const_cast<TRVBackgroundRect&>(Back).BorderOffsets();
  if (All || o->Left != DefOffsLR) RVXMLAddIntAttr(Node, "backleftoffset", o->Left);
  if (All || o->Top != DefOffsTB) RVXMLAddIntAttr(Node, "backtopoffset", o->Top);
  if (All || o->Right != DefOffsLR) RVXMLAddIntAttr(Node, "backrightoffset", o->Right);
  if (All || o->Bottom != DefOffsTB) RVXMLAddIntAttr(Node, "backbottomoffset", o->Bottom);
  if (All || Back.Color != DefColor) RVXMLAddColorAttr(Node, "backcolor", Back.Color);
  if (All || Back.Opacity != 100000) RVXMLAddIntAttr(Node, "backopacity", Back.Opacity);
}

TRVStyleLength RVXMLConvertUnits(TRVStyleLength Value, TRVStyleUnits FromUnits, TRVStyleUnits ToUnits) {
  if (FromUnits == ToUnits) return Value;
  return FromUnits == rvstuTwips ? TRVStyle::TwipsToUnitsEx(Value, ToUnits) : TRVStyle::PixelsToUnitsEx(Value, ToUnits);
}

bool RVXMLReadBorderAttr(const TRVAnsiString& Name, const TRVUnicodeString& Value, TRVBorder& Border,
                         TRVStyleUnits TargetUnits, TRVStyleUnits FileUnits) {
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
    for (int k = 0; k < 6; ++k)
      if (l == RVXMLStr(BorderStyleNames[k])) Border.Style = static_cast<TRVBorderStyle>(k);
  } else
    return RVXMLReadVisibleBorderAttr(Name, Value, *Border.VisibleBorders());
  return true;
}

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

void WriteStyleSheetToXML(TXMLTag* Element, TRVStyle* Style, bool SaveStyleNames, bool /*SaveStyleTemplates*/,
                          bool SaveImgToFiles) {
  RVXMLAddColorAttr(Element, "inactiveselcolor", Style->InactiveSelColor);
  RVXMLAddColorAttr(Element, "inactiveseltextcolor", Style->InactiveSelTextColor);
  RVXMLAddColorAttr(Element, "selcolor", Style->SelColor);
  RVXMLAddColorAttr(Element, "seltextcolor", Style->SelTextColor);
  if (Style->Units == rvstuTwips) RVXMLAddAttr(Element, "units", u"twips");
  for (int i = 0; i < Style->TextStyles()->Count(); ++i)
    WriteFont(RVXMLAddChild(Element, "font"), Style->TextStyles()->Items(i), SaveStyleNames);
  for (int i = 0; i < Style->ParaStyles()->Count(); ++i)
    WritePara(RVXMLAddChild(Element, "para"), Style->ParaStyles()->Items(i), SaveStyleNames);
  for (int i = 0; i < Style->ListStyles()->Count(); ++i)
    WriteList(RVXMLAddChild(Element, "list"), Style->ListStyles()->Items(i), SaveStyleNames, SaveImgToFiles);
}

void ReadStyleSheetFromXML(TXMLTag* Element, TRVStyle* Style, TStyleLoadingMode Mode, TRVIntegerList& TextMap,
                           TRVIntegerList& ParaMap, TRVIntegerList& ListMap, bool ConvertUnits, bool& FileInTwips,
                           bool /*UseStyleTemplates*/, TRVStyleTemplateInsertMode /*InsertMode*/,
                           TRVStyleTemplateCollection* /*StyleTemplates*/, bool AllowAnyFile) {
  TextMap.Clear();
  ParaMap.Clear();
  ListMap.Clear();
  FileInTwips = false;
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
  auto texts = std::make_unique<TFontInfos>(Style->TextStyles()->ItemClass(), Style);
  auto paras = std::make_unique<TParaInfos>(Style->ParaStyles()->ItemClass(), Style);
  auto lists = std::make_unique<TRVListInfos>(Style->ListStyles()->ItemClass(), Style);
  // Converting the sheet to the file's units first means no length needs converting.
  const TRVStyleUnits targetUnits = ConvertUnits ? fileUnits : Style->Units;
  TStyleReader r{targetUnits, fileUnits, AllowAnyFile};
  for (int i = 0; i < Element->Items.Count(); ++i) {
    TXMLTag* child = Element->Items.Get(i);
    const TRVAnsiString name = RVXMLLowerName(child->Name);
    if (name == "font")
      ReadFont(child, texts->Add(), r);
    else if (name == "para")
      ReadPara(child, paras->Add(), r);
    else if (name == "list")
      ReadList(child, lists->Add(), r);
  }
  Style->SelColor = sel;
  Style->SelTextColor = selText;
  Style->InactiveSelColor = inSel;
  Style->InactiveSelTextColor = inSelText;
  if (ConvertUnits && Style->Units != fileUnits) Style->ConvertToDifferentUnits(fileUnits);
  if (Mode == slmReplace) {
    // A sheet needs one text and one paragraph style at least; a file without them keeps the first.
    if (texts->Count() > 0) Style->TextStyles()->Assign(texts.get());
    if (paras->Count() > 0) Style->ParaStyles()->Assign(paras.get());
    Style->ListStyles()->Assign(lists.get());
    Identity(TextMap, texts->Count() > 0 ? texts->Count() : Style->TextStyles()->Count());
    Identity(ParaMap, paras->Count() > 0 ? paras->Count() : Style->ParaStyles()->Count());
    Identity(ListMap, Style->ListStyles()->Count());
    return;
  }
  const TRVStyleMergeMode mm = Mode == slmMap ? rvs_merge_Map : rvs_merge_SmartMerge;
  Style->TextStyles()->MergeWith(texts.get(), mm, TextMap, nullptr);
  Style->ParaStyles()->MergeWith(paras.get(), mm, ParaMap, &TextMap);
  Style->ListStyles()->MergeWith(lists.get(), mm, ListMap, &TextMap);
}
