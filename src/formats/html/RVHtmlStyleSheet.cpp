// The reader of the style sheet that our HTML export writes: one rule per line, "body" and the
// text classes span.rvtsN and a.rvtsN, then "p,ul,ol" and the paragraph classes .rvpsN.
#include "engine/foundation/RVGrHandler.h"
#include "engine/foundation/RVStrFuncs.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ParaInfo.h"
#include "engine/viewer/RVViroZere.h"
#include "formats/html/RVHtmlValues.h"

namespace rvhtmlstylesheet_detail {

// pos may equal the length of s, as it does after a last rule; compare then looks at an empty rest
// and the answer is false. A pos beyond the length would make compare throw.
bool StartsWith(const TRVUnicodeString& s, std::size_t pos, std::u16string_view prefix) {
  return s.compare(pos, prefix.size(), prefix) == 0;
}

// The successive values of a shorthand: each taken by cutting after the first space, so
// missing values repeat the last one.
TRVUnicodeString NextShorthandValue(TRVUnicodeString& rest) {
  std::size_t sp = rest.find(u' ');
  // With no space left the value stays in rest, so a single "5px" serves all four calls. "1px 2px
  // 3px 4px" is handed out one value per call, which is why callers ask in the order top, right,
  // bottom, left.
  if (sp == TRVUnicodeString::npos) return rest;
  TRVUnicodeString v = rest.substr(0, sp);
  rest.erase(0, sp + 1);
  return v;
}

// decl in lower case; asWritten the same declarations as the page has them, from which a font's
// name is taken as it is spelt.
void ReadTextRule(const TRVUnicodeString& decl, const TRVUnicodeString& asWritten, TFontInfo* font,
                  const TRVStyle* sheet, bool isBody, TCustomViroZere* viewer) {
  // v is reused for one property after another, and an empty v means the rule does not name the
  // property. The font then keeps what it came with, which for a class is its copy of text style
  // 0.
  TRVUnicodeString v;
  if (!(v = GetCSSValue(decl, u"font-family")).empty()) {
    // The name is searched case-sensitively, so a sheet that writes "Font-Family" gives an empty
    // spelt here. The length comparison catches that and falls back to the lower-case value.
    const TRVUnicodeString spelt = GetCSSValue(asWritten, u"font-family");
    font->FontName = spelt.size() == v.size() ? spelt : v;
  }
  if (!(v = GetCSSValue(decl, u"font-size")).empty()) {
    // "12pt" is cut to "12" and gives 12. Text that is not an integer gives 10.
    std::size_t pt = v.find(u"pt");
    font->SetSize(StrToIntDef(pt != TRVUnicodeString::npos ? v.substr(0, pt) : v, 10));
  }
  if (!(v = GetCSSValue(decl, u"color")).empty()) font->Color = HtmlColorToColor(v);
  if (!(v = GetCSSValue(decl, u"background-color")).empty()) {
    // The body's background belongs to the whole view and goes to the viewer, not to text style 0.
    // Otherwise each class, starting as a copy of that style, would carry it as a text background.
    if (isBody && viewer)
      viewer->SetColor(HtmlColorToColor(v));
    else if (!isBody)
      font->BackColor = HtmlColorToColor(v);
  }
  v = GetCSSValue(decl, u"font-style");
  // "normal" has to switch the flag off explicitly, because the font may have received italic or
  // bold from text style 0. Other words leave the flag alone.
  if (v == u"italic") font->Style.Include(fsItalic);
  if (v == u"normal") font->Style.Exclude(fsItalic);
  v = GetCSSValue(decl, u"font-weight");
  if (v == u"bold") font->Style.Include(fsBold);
  if (v == u"normal") font->Style.Exclude(fsBold);
  v = GetCSSValue(decl, u"text-decoration");
  // The value can name several decorations at once, such as "underline line-through", so each is
  // searched for instead of comparing the whole value.
  if (v.find(u"underline") != TRVUnicodeString::npos) font->Style.Include(fsUnderline);
  if (v.find(u"line-through") != TRVUnicodeString::npos) font->Style.Include(fsStrikeOut);
  if (v.find(u"overline") != TRVUnicodeString::npos) font->StyleEx.Include(rvfsOverline);
  if (GetCSSValue(decl, u"text-transform") == u"uppercase") font->StyleEx.Include(rvfsAllCaps);
  if (GetCSSValue(decl, u"display") == u"none") font->Options.Include(rvteoHidden);
  if (!(v = GetCSSValue(decl, u"letter-spacing")).empty()) font->CharSpacing = CSSLengthToUnits(v, sheet, 0);
  v = GetCSSValue(decl, u"vertical-align");
  if (v == u"sub") font->SubSuperScriptType = rvsssSubscript;
  if (v == u"super") font->SubSuperScriptType = rvsssSuperScript;
  v = GetCSSValue(decl, u"direction");
  if (v == u"ltr") font->BiDiMode = rvbdLeftToRight;
  if (v == u"rtl") font->BiDiMode = rvbdRightToLeft;
}

// Applies the part of the body rule that concerns the view itself: background picture, its
// placement and the document margins. The text properties of the same rule have already gone to
// text style 0 through ReadTextRule.
void ReadBodyRule(TRVHtmlStyleSheetImporter& importer, const TRVUnicodeString& decl, TCustomViroZere* viewer) {
  if (!viewer) return;
  TRVUnicodeString v;
  // GetCSSValue ends an unquoted value before the ")", so a picture arrives as url("pic.png" with
  // its last quote. Dropping 5 characters in front and 1 behind turns those 13 characters into the
  // 7 of pic.png. The size test keeps out "none" and an empty address.
  if (!importer.IgnorePictures && !(v = GetCSSValue(decl, u"background-image")).empty() && v.size() > 6 &&
      importer.LoadPicture) {
    if (std::unique_ptr<TGraphic> picture = importer.LoadPicture(v.substr(5, v.size() - 6))) {
      std::unique_ptr<TBitmap> bitmap = GraphicHandler->ToBitmap(picture.get());
      viewer->SetBackgroundBitmap(bitmap.get());
      importer.BackgroundRead = true;
    }
  }
  if (!(v = GetCSSValue(decl, u"background-position")).empty()) {
    // A stated position decides the style alone, and one that is not a corner means centred. The
    // attachment is consulted just when no position is given, since it tells the two tiled styles
    // apart.
    TBackgroundStyle style = bsCentered;
    if (v == u"top left")
      style = bsTopLeft;
    else if (v == u"top right")
      style = bsTopRight;
    else if (v == u"bottom left")
      style = bsBottomLeft;
    else if (v == u"bottom right")
      style = bsBottomRight;
    viewer->SetBackgroundStyle(style);
  } else {
    v = GetCSSValue(decl, u"background-attachment");
    if (v == u"scroll") viewer->SetBackgroundStyle(bsTiledAndScrolled);
    if (v == u"fixed") viewer->SetBackgroundStyle(bsTiled);
  }
  // The document's margins: the body's padding, or its margin in pages written before.
  if (!(v = GetCSSValue(decl, u"padding")).empty() || !(v = GetCSSValue(decl, u"margin")).empty()) {
    // These four statements depend on their order, because each call cuts its value off the front
    // of v. The null style makes the lengths plain pixels.
    viewer->SetTopMargin(CSSLengthToUnits(NextShorthandValue(v), nullptr, 0));
    viewer->SetRightMargin(CSSLengthToUnits(NextShorthandValue(v), nullptr, 0));
    viewer->SetBottomMargin(CSSLengthToUnits(NextShorthandValue(v), nullptr, 0));
    viewer->SetLeftMargin(CSSLengthToUnits(NextShorthandValue(v), nullptr, 0));
  }
}

// Reads a paragraph rule into para in an order that matters: padding before the border, which
// copies it, then border style before border width, and margin last, because the margin sum needs
// the finished border.
void ReadParaRule(const TRVUnicodeString& decl, TParaInfo* para, const TRVStyle* sheet) {
  TRVUnicodeString v;
  v = GetCSSValue(decl, u"text-align");
  if (v == u"left" || v == u"right" || v == u"center" || v == u"justify") para->Alignment = HtmlAlignmentOf(v, rvaLeft);
  v = GetCSSValue(decl, u"direction");
  if (v == u"ltr") para->BiDiMode = rvbdLeftToRight;
  if (v == u"rtl") para->BiDiMode = rvbdRightToLeft;
  if (!(v = GetCSSValue(decl, u"text-indent")).empty()) para->FirstIndent = CSSLengthToUnits(v, sheet, 0);
  if (!(v = GetCSSValue(decl, u"line-height")).empty()) ApplyCSSLineHeight(v, para);
  v = GetCSSValue(decl, u"white-space");
  if (v == u"nowrap") para->Options.Include(rvpaoNoWrap);
  if (v == u"normal") para->Options.Exclude(rvpaoNoWrap);
  v = GetCSSValue(decl, u"page-break-inside");
  if (v == u"avoid") para->Options.Include(rvpaoKeepLinesTogether);
  if (v == u"auto") para->Options.Exclude(rvpaoKeepLinesTogether);
  v = GetCSSValue(decl, u"page-break-after");
  if (v == u"avoid") para->Options.Include(rvpaoKeepWithNext);
  if (v == u"auto") para->Options.Exclude(rvpaoKeepWithNext);
  if (!(v = GetCSSValue(decl, u"background")).empty()) para->Background()->Color = HtmlColorToColor(v);
  if (!(v = GetCSSValue(decl, u"padding")).empty()) {
    TRVRect* o = para->Background()->BorderOffsets();
    o->Top = CSSLengthToUnits(NextShorthandValue(v), sheet, 0);
    o->Right = CSSLengthToUnits(NextShorthandValue(v), sheet, 0);
    o->Bottom = CSSLengthToUnits(NextShorthandValue(v), sheet, 0);
    o->Left = CSSLengthToUnits(NextShorthandValue(v), sheet, 0);
  }
  TRVBorder* border = para->Border();
  if (!(v = GetCSSValue(decl, u"border-color")).empty()) border->Color = HtmlColorToColor(v);
  v = GetCSSValue(decl, u"border-style");
  if (v == u"none") border->Style = rvbNone;
  if (v == u"solid") border->Style = rvbSingle;
  if (v == u"double") border->Style = rvbDouble;
  // A visible border takes over the padding just read as its distance from the text, so this has
  // to follow the padding block.
  if (border->Style != rvbNone) border->BorderOffsets()->Assign(para->Background()->BorderOffsets());
  if (!(v = GetCSSValue(decl, u"border-width")).empty()) {
    // CSS gives the whole thickness of the border while the style wants that of one line. A double
    // border of 6px becomes lines of 2 with a gap of 2, hence the equal InternalWidth. The style
    // must be known by now, as it selects the divisor.
    border->Width = BorderLineWidth(CSSLengthToUnits(v, sheet, 0), border->Style);
    border->InternalWidth = border->Width;
  }
  // A side is hidden by the word "none" alone. A rule that does not mention a side makes it
  // visible, even if paragraph style 0 had it hidden.
  border->VisibleBorders()->Bottom = GetCSSValue(decl, u"border-bottom") != u"none";
  border->VisibleBorders()->Left = GetCSSValue(decl, u"border-left") != u"none";
  border->VisibleBorders()->Right = GetCSSValue(decl, u"border-right") != u"none";
  border->VisibleBorders()->Top = GetCSSValue(decl, u"border-top") != u"none";
  if (!(v = GetCSSValue(decl, u"margin")).empty()) {
    // A CSS margin lies outside border and padding, whereas the paragraph's spacing and indents
    // include both. With a margin of 10px, a padding of 5 and a border of 3 in all, the result is
    // 18 in a sheet measured in pixels.
    const TRVStyleLength total = TotalBorderWidth(border);
    const TRVRect* o = border->BorderOffsets();
    para->SetSpaceBefore(CSSLengthToUnits(NextShorthandValue(v), sheet, 0) + o->Top + total);
    para->RightIndent = CSSLengthToUnits(NextShorthandValue(v), sheet, 0) + o->Right + total;
    para->SetSpaceAfter(CSSLengthToUnits(NextShorthandValue(v), sheet, 0) + o->Bottom + total);
    para->LeftIndent = CSSLengthToUnits(NextShorthandValue(v), sheet, 0) + o->Left + total;
  }
}

// The declarations of the rule at pos (after its first "{", up to the next "}"); pos moves past
// the "}" (to the end when there is none).
TRVUnicodeString TakeDeclarations(const TRVUnicodeString& s, std::size_t& pos) {
  // The search starts at pos, so the selector before the "{" is passed over. A rule that is never
  // closed yields all the text that remains.
  std::size_t open = s.find(u'{', pos);
  if (open == TRVUnicodeString::npos) {
    pos = s.size();
    return {};
  }
  std::size_t close = s.find(u'}', open + 1);
  TRVUnicodeString decl =
      s.substr(open + 1, close == TRVUnicodeString::npos ? TRVUnicodeString::npos : close - open - 1);
  pos = close == TRVUnicodeString::npos ? s.size() : close + 1;
  return decl;
}

}  // namespace rvhtmlstylesheet_detail

using namespace rvhtmlstylesheet_detail;

// The table lives as long as the program and keeps its entries between calls. Each entry holds the
// index of a text style in the sheet. Callers get a reference and may change the table.
std::vector<TRVFontRec>& TRVFonts() {
  static std::vector<TRVFontRec> fonts;
  return fonts;
}

// The counterpart for paragraphs, which also keeps the text-align value its rule stated, empty
// when it stated none.
std::vector<TRVParaRec>& TRVParas() {
  static std::vector<TRVParaRec> paras;
  return paras;
}

// The entries are indexes into one particular sheet, and ParseImportedStyleSheet appends to what
// it finds. Without clearing, the styles of a former import would stay in front of the new ones.
void ClearImportedStyleTables() {
  TRVFonts().clear();
  TRVParas().clear();
}

// Adds the styles of the exported sheet to the viewer's own. The body and "p,ul,ol" rules change
// style 0 in place, and each class rule adds a style copied from it, so the base rules must come
// first for the classes to inherit them. The number in a class name is not read: table entries
// follow the order of the rules.
void ParseImportedStyleSheet(TRVHtmlStyleSheetImporter& Importer, const TRVUnicodeString& CSSText,
                             TCustomViroZere* Viewer) {
  TRVStyle* sheet = Viewer ? Viewer->GetStyle() : nullptr;
  // Style 0 of both kinds is the base that is changed or copied below, so a sheet lacking either
  // cannot be used.
  if (!sheet || sheet->TextStyles()->Count() == 0 || sheet->ParaStyles()->Count() == 0) return;
  auto& fonts = TRVFonts();
  auto& paras = TRVParas();
  // Entry 0 stands for the base style, so the first class found becomes entry 1. Tables that
  // already hold entries are continued.
  if (fonts.empty()) fonts.push_back({0});
  if (paras.empty()) paras.push_back({u"left", 0});
  // Names and keywords are matched in lower case; where that keeps the text's length (so that a
  // rule stands at the same place in both), a font's name is taken as the sheet spells it.
  const TRVUnicodeString s = LowerCaseUnicode(CSSText);
  const TRVUnicodeString& asWritten = s.size() == CSSText.size() ? CSSText : s;
  std::size_t pos = 0;
  // Each pass moves pos forward, since the two loops at its end skip the rest of a word and the
  // blanks after it.
  while (pos < s.size()) {
    // Text rule; rules with a pseudo-class (a ":" before the "{") are not ours to read.
    const bool isBody = StartsWith(s, pos, u"body");
    const bool isSpan = StartsWith(s, pos, u"span.rvts");
    const bool isLink = StartsWith(s, pos, u"a.rvts");
    if (isBody || isSpan || isLink) {
      std::size_t open = s.find(u'{', pos);
      std::size_t colon = s.find(u':', pos);
      // In "a.rvts3:hover {" the colon comes before the brace, so the rule is refused and pos
      // stays put; the word loop at the end then walks over it. A colon after the brace belongs to
      // a declaration.
      if (open != TRVUnicodeString::npos && (colon == TRVUnicodeString::npos || colon > open)) {
        // A separate position is used for the original text, because both calls must start at the
        // same place and the second one moves pos.
        std::size_t at = pos;
        const TRVUnicodeString declAsWritten = TakeDeclarations(asWritten, at);
        TRVUnicodeString decl = TakeDeclarations(s, pos);
        TFontInfo* font;
        if (isBody) {
          font = sheet->TextStyles()->Items(0);
        } else {
          font = sheet->TextStyles()->Add();
          font->Assign(sheet->TextStyles()->Items(0));
          font->Standard = false;
          font->Jump = isLink;
          fonts.push_back({sheet->TextStyles()->Count() - 1});
        }
        ReadTextRule(decl, declAsWritten, font, sheet, isBody, Viewer);
        if (isBody) ReadBodyRule(Importer, decl, Viewer);
      }
    }
    // Paragraph rule.
    const bool isParaBase = StartsWith(s, pos, u"p,ul,ol");
    const bool isParaClass = StartsWith(s, pos, u".rvps");
    // Tested at the pos a text rule may just have moved. The brace is required so that an
    // unfinished rule at the end of the sheet does not add an empty style.
    if ((isParaBase || isParaClass) && s.find(u'{', pos) != TRVUnicodeString::npos) {
      TRVUnicodeString decl = TakeDeclarations(s, pos);
      TParaInfo* para;
      if (isParaBase) {
        para = sheet->ParaStyles()->Items(0);
      } else {
        para = sheet->ParaStyles()->Add();
        para->Assign(sheet->ParaStyles()->Items(0));
        para->Standard = false;
        // The alignment is kept as written in the rule, next to the index of the style just added.
        paras.push_back({GetCSSValue(decl, u"text-align"), sheet->ParaStyles()->Count() - 1});
      }
      ReadParaRule(decl, para, sheet);
    }
    // On to the next word: text that matches no rule is skipped word by word.
    while (pos < s.size() && s[pos] != u' ' && s[pos] != u'\r' && s[pos] != u'\n') ++pos;
    while (pos < s.size() && (s[pos] == u' ' || s[pos] == u'\r' || s[pos] == u'\n')) ++pos;
  }
}
