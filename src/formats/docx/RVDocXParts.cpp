// The DOCX package's parts besides the body: numbering, font table, styles, settings and core
// properties.
#include "formats/docx/RVDocXWrite.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "engine/document/CustomRVData.h"
#include "engine/document/RVDocParams.h"
#include "engine/document/RVMarkerItem.h"
#include "engine/document/RVSavingData.h"
#include "engine/foundation/RVGrHandler.h"
#include "engine/foundation/RVListFormat.h"
#include "engine/foundation/RVOOXMLFuncs.h"
#include "engine/styles/ListInfo.h"
#include "engine/styles/RVRTFTables.h"
#include "engine/styles/RVStyle.h"
#include "engine/styles/StyleTemplate.h"
#include "platform/graphics/Graphics.h"

namespace rvdocxparts_detail {

const char* const XmlDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";

// An empty string is not passed on, so WriteBuffer isn't called with a zero length.
void Put(TStream* Stream, const std::string& s) {
  if (!s.empty()) Stream->WriteBuffer(s.data(), static_cast<std::int64_t>(s.size()));
}

std::string I(int v) { return std::to_string(v); }

// The prefixes are those of the part being written. An element or attribute with a prefix missing
// from the list would leave the XML with an undeclared namespace, so a new prefix in a part has to
// be added to its call as well.
std::string Decls(std::initializer_list<const char*> Prefixes) {
  std::string s;
  OOXMLNamespaceDecls(Prefixes, s);
  return s;
}

// The image list types differ here: rvlstImageListCounter counts, so it goes out as decimal, while
// rvlstImageList is a bullet. A type without a case is written as "none".
const char* GetOOXMLNumFmt(TRVListType t) {
  switch (t) {
    case rvlstDecimal:
    case rvlstImageListCounter: return "decimal";
    case rvlstLowerAlpha: return "lowerLetter";
    case rvlstUpperAlpha: return "upperLetter";
    case rvlstLowerRoman: return "lowerRoman";
    case rvlstUpperRoman: return "upperRoman";
    case rvlstBullet:
    case rvlstPicture:
    case rvlstImageList:
    case rvlstUnicodeBullet: return "bullet";
    default: return "none";
  }
}

// Bullets return their own text, encoded for an attribute. A numbered level returns a pattern that
// the reading program fills in, not a finished number, and picture types return an empty string.
std::string GetOOXMLLevelText(const TRVListLevel* L) {
  switch (L->ListType) {
    case rvlstBullet: return OOXMLEncodeAttrValue(L->FormatString);
    case rvlstUnicodeBullet: return OOXMLEncodeAttrValue(L->FormatStringW);
    case rvlstPicture:
    case rvlstImageList: return {};
    default:
      // This comparison depends on the declaration order of the enum: a type placed after
      // rvlstUnicodeBullet gets an empty text unless it has a case above.
      if (L->ListType > rvlstUnicodeBullet) return {};
      {
        TRVUnicodeString args[12];
        // WordprocessingML counts the levels in lvlText from 1 and the arguments here count from
        // 0, so argument 0 becomes "%1" and argument 8 becomes "%9". A format that shows the
        // counters of the first two levels with a dot between them thus gives "%1.%2". Arguments 9
        // to 11 have no placeholder to stand for and become "?".
        for (int i = 0; i < 9; ++i) args[i] = u"%" + TRVUnicodeString(1, static_cast<char16_t>(u'1' + i));
        for (int i = 9; i < 12; ++i) args[i] = u"?";
        return OOXMLEncodeAttrValue(RVExpandListFormat(L->FormatString, args, 12));
      }
  }
}

const char* GetOOXMLLevelJc(TRVMarkerAlignment a) {
  return a == rvmaRight ? "right" : a == rvmaCenter ? "center" : "left";
}

// Two or more levels count as "multilevel" when they are of one sort, all numbered or all
// unnumbered. Three levels of which two are numbered give "hybridMultilevel", and so does a list
// without levels.
std::string GetOOXMLMultiLevelType(TRVListInfo* List) {
  const int n = List->Levels()->Count();
  if (n == 0) return "hybridMultilevel";
  if (n == 1) return "singleLevel";
  int numbered = 0;
  for (int i = 0; i < n; ++i)
    if (List->Levels()->Items(i)->HasNumbering()) ++numbered;
  return numbered == 0 || numbered == n ? "multilevel" : "hybridMultilevel";
}

// This test has to accept the same levels as the loop that writes the numPicBullet elements.
// SaveOOXMLListTable numbers the bullets in one pass and refers to them by a second counter in a
// later pass, so a level accepted in just one of them would shift the pictures of the levels after
// it.
bool IsPictureBullet(TRVListLevel* L) {
  if (L->ListType == rvlstPicture) return L->HasPicture();
  return L->ListType == rvlstImageList && L->ImageList && L->ImageIndex >= 0 && L->ImageIndex < L->ImageList->Count();
}

// The id b is what a level's lvlPicBulletId refers to. Width and Height are ready CSS sizes, and
// RelId must be a relation of the numbering part, because that is the part in which this element
// is written.
std::string NumPicBullet(int b, const TRVAnsiString& Width, const TRVAnsiString& Height, const std::string& RelId) {
  return "<w:numPicBullet w:numPicBulletId=\"" + I(b) + "\"><w:pict><v:shape id=\"numpic" + I(b) +
         "\" style=\"width:" + Width + ";height:" + Height + "\" o:bullet=\"t\"><v:imagedata r:id=\"" + RelId +
         "\" o:title=\"numpic" + I(b) + "\"/></v:shape></w:pict></w:numPicBullet>";
}

// Restores the part being written when the numbering writer is done, also after an error.
struct TCurPartKeeper {
  TRVDocXSavingData* SD;
  TRVDocXPart Saved;
  ~TCurPartKeeper() { SD->CurPart = Saved; }
};

}  // namespace rvdocxparts_detail

void rvdocxwriter::SaveOOXMLListTable(TCustomRVData& Data, TStream* Stream, TRVDocXSavingData* SavingData,
                                      TCustomRVData* EvenPagesFooter, TCustomRVData* EvenPagesHeader,
                                      TCustomRVData* FirstPageFooter, TCustomRVData* FirstPageHeader,
                                      TCustomRVData* Footer, TCustomRVData* Header) {
  using namespace rvdocxparts_detail;
  TRVStyle* st = Data.GetRVStyle();
  // Without a style nothing is written, and the list counts in the saving data stay as they were.
  if (!st) return;
  TRVDocXSavingData& sd = *SavingData;
  // The current part is copied into the keeper before the next line replaces it. With the two
  // lines swapped, the destructor would restore rvdocxpNumbering.
  TCurPartKeeper keeper{SavingData, sd.CurPart};
  sd.CurPart = rvdocxpNumbering;
  TRVDataRootEvents* ev = Data.GetRootEvents();
  // Asks the application for additional XML, empty when there are no root events. I1 is the level,
  // or -1 for the list as a whole, and I2 is the index of the list.
  auto extra = [&](TObject* Obj, int I1, int I2) {
    return ev ? TRVAnsiString(ev->GetExtraDocXCode(rv_docxs_ListStyle, Obj, I1, I2)) : TRVAnsiString();
  };
  TRVDataRootProperties* rp = Data.GetRootProperties();
  const bool fullFonts = rp && rp->UseStyleTemplates;
  TRVListInfos* lists = st->ListStyles();
  std::string s =
      std::string(XmlDecl) + "<w:numbering " + Decls({"ve", "o", "r", "m", "v", "wp", "w10", "w", "wne"}) + ">";

  // Picture bullets.
  int b = 0;
  // Picture bullets are collected over the lists in order and, within a list, level by level. The
  // ids from b run from 0 through the whole part and do not start again for each list.
  for (int l = 0; l < lists->Count(); ++l) {
    TRVListLevelCollection* levels = lists->Items(l)->Levels();
    for (int i = 0; i < levels->Count(); ++i) {
      TRVListLevel* L = levels->Items(i);
      if (L->ListType == rvlstPicture && L->HasPicture()) {
        sd.HasNumPics = true;
        TGraphic* g = L->GetPicture()->GetGraphic();
        std::unique_ptr<TGraphic> converted;
        // A bitmap as the pictures of the text go (the level's own is never changed); an icon
        // through the handler's conversion.
        if (dynamic_cast<TBitmap*>(g))
          converted = TRVDocXSavingData::PackagePicture(g);
        else if (GraphicHandler->IsPngClassAssigned() && dynamic_cast<TIcon*>(g))
          converted = GraphicHandler->GraphicToPng(g);
        // The picture is either the converted copy, owned by this block, or the level's own
        // graphic when no conversion applied or it returned nothing. The extension, the data and
        // the size below all come from this one object, so they agree.
        TGraphic* pic = converted ? converted.get() : g;
        // The index is raised before it is used: with ImageIndex at 4, the next picture is named
        // "img5" plus its extension.
        ++sd.ImageIndex;
        const std::string name = "img" + I(sd.ImageIndex) + "." + UnicodeToUtf8(GraphicHandler->GetGraphicExt(pic));
        TRVStringList* images = sd.Catalogs(rvdocxpNumbering)->Images();
        // The name is added before Count is read for the relation id, so the ids are 1-based: the
        // first entry of the list is "prId1".
        images->Add(Utf8ToUnicode(name));
        sd.AddGraphic(pic, name);
        s += NumPicBullet(b, st->GetCSSSize(st->PixelsToUnits(pic->GetWidth())),
                          st->GetCSSSize(st->PixelsToUnits(pic->GetHeight())), "prId" + I(images->Count()));
        ++b;
      } else if (L->ListType == rvlstImageList) {
        TRVAnsiString relId, fileName;
        sd.AddImageListImage(L->ImageList, L->ImageIndex, relId, fileName);
        // An empty relation id means there is no picture to refer to. The level is skipped without
        // using up a value of b, which keeps the bullet ids contiguous.
        if (relId.empty()) continue;
        sd.HasNumPics = true;
        // The size is that of the image list, which its images share.
        s += NumPicBullet(b, st->GetCSSSize(st->PixelsToUnits(L->ImageList->GetWidth())),
                          st->GetCSSSize(st->PixelsToUnits(L->ImageList->GetHeight())), relId);
        ++b;
      }
    }
  }

  // Abstract numberings.
  int p = 0;
  // The index of the list serves as its abstractNumId, and the num elements further down refer to
  // it by the same index. Here p walks through the picture bullets in the order in which b
  // numbered them.
  for (int l = 0; l < lists->Count(); ++l) {
    TRVListInfo* list = lists->Items(l);
    const int n = list->Levels()->Count();
    s += "<w:abstractNum w:abstractNumId=\"" + I(l) + "\">";
    OOXMLValElement("multiLevelType", GetOOXMLMultiLevelType(list), s);
    s += extra(list, -1, l);
    // A list with two or more levels is written with nine, the last one repeated to fill up. With
    // three levels, i from 3 to 8 takes level 2 again. A list with one level keeps just that one,
    // and an empty list writes none.
    const int written = n >= 2 ? 9 : n;
    for (int i = 0; i < written; ++i) {
      TRVListLevel* L = list->Levels()->Items(std::min(i, n - 1));
      const bool real = i < n;
      if (IsPictureBullet(L)) {
        // A real level takes the next bullet id. A repeated level shows the picture of the last
        // real one, whose id p has already passed, hence p - 1. For example, if only the second of
        // two levels has a picture and p was 0, that level writes 0 and moves p to 1, and the
        // seven repeats write 0 as well.
        s += "<w:lvl w:ilvl=\"" + I(i) + "\"><w:numFmt w:val=\"bullet\"/><w:lvlPicBulletId w:val=\"" +
             I(real ? p : p - 1) + "\"/><w:lvlText w:val=\"*\"/><w:lvlJc w:val=\"" +
             GetOOXMLLevelJc(L->MarkerAlignment) + "\"/>";
        if (real) ++p;
      } else {
        s += "<w:lvl w:ilvl=\"" + I(i) + "\"><w:numFmt w:val=\"" + GetOOXMLNumFmt(L->ListType) +
             "\"/><w:lvlText w:val=\"" + GetOOXMLLevelText(L) + "\"/><w:lvlJc w:val=\"" +
             GetOOXMLLevelJc(L->MarkerAlignment) + "\"/>";
        if (L->HasNumbering()) OOXMLIntValElement("start", L->StartFrom, s);
        if (L->Options.Contains(rvloLegalStyleNumbering)) OOXMLBoolElement("isLgl", true, s);
        // A level restarts after a higher one by default in WordprocessingML, so only the
        // exception is written: 0 turns the restart off.
        if (!L->Options.Contains(rvloLevelReset)) OOXMLIntValElement("lvlRestart", 0, s);
      }
      s += extra(list, i, l);
      const int left = RVTwipsOf(st, L->LeftIndent);
      // The marker's position is written relative to the left indent. A left indent of 720 twips
      // with the marker at 360 gives -360, written as hanging 360; with the marker at 1080 it is
      // firstLine 360. The sign goes into the attribute's name, so the value is absolute.
      const int diff = RVTwipsOf(st, L->MarkerIndent) - left;
      s += "<w:pPr><w:ind w:left=\"" + I(left) + "\" w:" + (diff < 0 ? "hanging" : "firstLine") + "=\"" +
           I(std::abs(diff)) + "\"/><w:tab w:val=\"num\" w:pos=\"" + I(RVTwipsOf(st, L->FirstIndent + L->LeftIndent)) +
           "\"/></w:pPr>";
      if (L->UsesFont()) {
        TFont f;
        L->GetFont()->AssignTo(f);
        const TRVAnsiString rpr = GetOOXMLMarkerRunProps(f, fullFonts);
        if (!rpr.empty()) s += "<w:rPr>" + rpr + "</w:rPr>";
      }
      s += "</w:lvl>";
    }
    s += "</w:abstractNum>";
  }

  // Numberings: each list's base, then one per restarting marker, in the order the counts were
  // taken.
  TCustomRVData* docs[] = {Header, Footer, FirstPageHeader, FirstPageFooter, EvenPagesHeader, EvenPagesFooter, &Data};
  TRVIntegerList* counts = sd.ListOverrideOffsetsList1.get();
  // The numId values start at 1, since 0 in a paragraph means no numbering. Each list uses one for
  // its base and one more for each of its restarting markers.
  int a = 1;
  for (int l = 0; l < lists->Count(); ++l) {
    s += "<w:num w:numId=\"" + I(a++) + "\"><w:abstractNumId w:val=\"" + I(l) + "\"/></w:num>";
    // A count includes the base numbering, so 1 means that no marker restarts the list and the
    // documents need not be searched. The same holds when there are no counts for the list.
    if (!counts || l >= counts->Count() || counts->Get(l) <= 1) continue;
    for (TCustomRVData* d : docs) {
      if (!d) continue;
      int unused = 0;
      d->EnumItems(
          [&](TCustomRVData* RVData, int ItemNo, int&, const TRVUnicodeString&, bool&) {
            auto* m = dynamic_cast<TRVMarkerItemInfo*>(RVData->GetItem(ItemNo));
            // The markers accepted here must be the ones that were counted. The first ids computed
            // at the end come from the counts and not from a, so a difference would make the
            // paragraphs of later lists point to the wrong num.
            if (!m || m->ListNo != l || !m->HasOwnNumbering(st)) return;
            // The restart is a num of its own over the same abstract numbering, with the start
            // value replaced at the marker's level only.
            s += "<w:num w:numId=\"" + I(a++) + "\"><w:abstractNumId w:val=\"" + I(l) + "\"/><w:lvlOverride w:ilvl=\"" +
                 I(m->Level) + "\"><w:startOverride w:val=\"" + I(m->StartFrom) + "\"/></w:lvlOverride></w:num>";
          },
          unused, {});
    }
  }
  s += "</w:numbering>";
  Put(Stream, s);

  // The first numId of each list, and a copy that stays.
  if (counts) {
    // Turns counts into first ids in place by a running sum: counts of 1, 3 and 2 become 1, 2 and
    // 5. It has to come after the loop above, which still reads the entries as counts.
    int first = 1;
    for (int l = 0; l < counts->Count(); ++l) {
      const int c = counts->Get(l);
      counts->Put(l, first);
      first += c;
    }
    sd.ListOverrideOffsetsList2 = TRVIntegerList::CreateCopy(*counts);
  }
}

// Without a style the part is still written, with an empty fonts element. The two index maps are
// filled because MakeFontTable returns them along with the table; only the font table is used
// here.
void rvdocxwriter::SaveOOXMLFontTableToStream(TCustomRVData& Data, TStream* Stream) {
  using namespace rvdocxparts_detail;
  TRVStyle* st = Data.GetRVStyle();
  std::string s = std::string(XmlDecl) + "<w:fonts " + Decls({"r", "w"}) + ">";
  if (st) {
    TRVRTFTables tables;
    TRVIntegerList styleToFont;
    std::unique_ptr<TRVIntegerList> templateToFont;
    Data.MakeFontTable(&tables, &styleToFont, templateToFont);
    for (int i = 0; i < tables.FontTable.Count(); ++i) {
      const TRVRTFFontTableItem* f = tables.FontTable.Get(i);
      char cs[3];
      // The mask keeps the value within two hexadecimal digits, which with the closing zero fill
      // the three characters of cs exactly. A charset of 204 is written as "CC".
      std::snprintf(cs, sizeof cs, "%02X", static_cast<unsigned>(f->Charset) & 0xFFu);
      s += "<w:font w:name=\"" + OOXMLEncodeAttrValue(f->FontName) + "\"><w:charset w:val=\"" + cs + "\"/></w:font>";
    }
  }
  Put(Stream, s + "</w:fonts>");
}

// Each template becomes a paragraph style, a character style or a linked pair of both, depending
// on its kind. The ids are built from the template's index, n for the paragraph style and "c" plus
// n for the character style, so references can be written before the style they point to.
void rvdocxwriter::SaveOOXMLStylesToStream(TCustomRVData& Data, TStream* Stream) {
  using namespace rvdocxparts_detail;
  TRVStyle* st = Data.GetRVStyle();
  TRVDataRootProperties* rp = Data.GetRootProperties();
  TRVDataRootEvents* ev = Data.GetRootEvents();
  auto extra = [&](TRVDocXSaveArea Area, TObject* Obj, int I1, int I2) {
    return ev ? TRVAnsiString(ev->GetExtraDocXCode(Area, Obj, I1, I2)) : TRVAnsiString();
  };
  std::string s = std::string(XmlDecl) + "<w:styles " + Decls({"r", "w"}) + ">" +
                  "<w:docDefaults><w:pPrDefault><w:pPr><w:spacing w:after=\"0\" w:before=\"0\" w:line=\"240\" "
                  "w:lineRule=\"auto\"/><w:widowControl w:val=\"0\"/></w:pPr></w:pPrDefault><w:rPrDefault><w:rPr>";
  OOXMLRFontsElement(u"Arial", s);
  // Font sizes are in half-points, so 20 is 10 pt.
  s += "<w:sz w:val=\"20\"/></w:rPr></w:rPrDefault></w:docDefaults>";
  // Without style templates the part holds one style, the default paragraph style with the id 0.
  if (!st || !rp || !rp->UseStyleTemplates) {
    s += "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"0\"><w:name "
         "w:val=\"Normal\"/><w:qFormat/></w:style>";
    Put(Stream, s + "</w:styles>");
    return;
  }
  TRVStyleTemplateCollection* templates = st->StyleTemplates();
  // Writes the elements that both style types share; twin is true for the character half of a
  // linked pair. Take template 3 of kind rvstkParaText with parent 2, where 2 isn't the normal
  // template: the paragraph style "3" is based on "2" and linked to "c3", and the character style
  // "c3" is based on "c2" and linked to "3".
  auto header = [&](TRVStyleTemplate* t, bool twin, int n) {
    TRVStyleTemplateName name = t->GetName();
    // Both halves of a pair come from one template name, and style names must differ, so the
    // character half gets a suffix and is made unique among the templates.
    if (twin) name = templates->MakeNameUnique(name + u" Text");
    s += "<w:name w:val=\"" + OOXMLEncodeAttrValue(name) + "\"/>";
    if (t->QuickAccess) s += "<w:qFormat/>";
    TRVStyleTemplate* parent = t->GetParent();
    std::string basedOn;
    switch (t->GetKind()) {
      case rvstkPara:
        if (parent) basedOn = I(parent->GetIndex());
        break;
      case rvstkText: basedOn = parent ? "c" + I(parent->GetIndex()) : "def"; break;
      case rvstkParaText:
        // A character half whose parent is missing or is the normal template is based on the
        // default character style.
        if (twin)
          basedOn = parent && parent != templates->NormalStyleTemplate() ? "c" + I(parent->GetIndex()) : "def";
        else if (parent)
          basedOn = I(parent->GetIndex());
        break;
    }
    if (!basedOn.empty()) s += "<w:basedOn w:val=\"" + basedOn + "\"/>";
    // The next style applies to paragraphs, so a character style does not get one.
    if (t->GetNext() && (t->GetKind() == rvstkPara || (t->GetKind() == rvstkParaText && !twin)))
      s += "<w:next w:val=\"" + I(t->GetNext()->GetIndex()) + "\"/>";
    if (t->GetKind() == rvstkParaText) s += "<w:link w:val=\"" + (twin ? I(n) : "c" + I(n)) + "\"/>";
    s += extra(rv_docxs_StyleTemplate, t, -1, n);
  };
  // Both halves of a pair call this, so they carry the same text properties. The application's
  // code is appended inside rPr, and the element is left out when both sources are empty.
  auto runProps = [&](TRVStyleTemplate* t, int n) {
    const TRVAnsiString r =
        t->TextStyle()->GetOOXMLStr(st, t->ValidTextProperties) + extra(rv_docxs_StyleTemplateText, t, -1, n);
    if (!r.empty()) s += "<w:rPr>" + r + "</w:rPr>";
  };
  bool defWritten = false;
  for (int n = 0; n < templates->Count(); ++n) {
    TRVStyleTemplate* t = templates->Items(n);
    const TRVStyleTemplateKind kind = t->GetKind();
    // The default character style is written once, just before the first template that can produce
    // a character style based on "def". If all templates are of kind rvstkPara it is left out, as
    // nothing refers to it.
    if (kind != rvstkPara && !defWritten) {
      s += "<w:style w:type=\"character\" w:default=\"1\" w:styleId=\"def\"><w:name w:val=\"Default Paragraph "
           "Font\"/><w:uiPriority w:val=\"1\"/><w:semiHidden/><w:unhideWhenUsed/></w:style>";
      defWritten = true;
    }
    if (kind == rvstkParaText || kind == rvstkPara) {
      s += std::string("<w:style w:type=\"paragraph\"") +
           (t == templates->NormalStyleTemplate() ? " w:default=\"1\"" : "") + " w:styleId=\"" + I(n) + "\">";
      header(t, false, n);
      TRVTabInfos* parentTabs = t->GetParent() ? t->GetParent()->ParaStyle()->Tabs() : nullptr;
      const TRVAnsiString pp = t->ParaStyle()->GetOOXMLStr(st, 0, parentTabs, t->ValidParaProperties) +
                               extra(rv_docxs_StyleTemplatePara, t, -1, n);
      if (!pp.empty()) s += "<w:pPr>" + pp + "</w:pPr>";
      runProps(t, n);
      s += "</w:style>";
    }
    if (kind == rvstkParaText || kind == rvstkText) {
      s += "<w:style w:type=\"character\" w:styleId=\"c" + I(n) + "\">";
      header(t, kind == rvstkParaText, n);
      runProps(t, n);
      s += "</w:style>";
    }
  }
  Put(Stream, s + "</w:styles>");
}

bool rvdocxwriter::SaveOOXMLDocumentSettingsToStream(TCustomRVData& Data, TStream* Stream, bool SaveColor) {
  using namespace rvdocxparts_detail;
  TRVDataRootEvents* ev = Data.GetRootEvents();
  // The application's code is fetched before anything goes to the stream, and it is inserted after
  // the document parameters.
  const TRVAnsiString code = ev ? TRVAnsiString(ev->GetExtraDocXCode(rv_docxs_Settings, nullptr, -1, -1)) : "";
  TRVDataRootProperties* rp = Data.GetRootProperties();
  const bool params = rp && rp->RTFOptions.Contains(rvrtfSaveDocParameters) && rp->IsDocParametersAssigned();
  Put(Stream, std::string(XmlDecl) + "<w:settings " + Decls({"o", "r", "m", "v", "w10", "w"}) + ">");
  if (params) rp->GetDocParameters()->SaveOOXMLDocumentSettings(Stream);
  // Word shows a page background only when displayBackgroundShape is set, so it goes with the
  // saved color. The compatibility setting keeps Word from opening the document in its
  // compatibility mode.
  Put(Stream, std::string(SaveColor ? "<w:displayBackgroundShape/>" : "") + code +
                  "<w:compat><w:compatSetting w:name=\"compatibilityMode\" "
                  "w:uri=\"http://schemas.microsoft.com/office/word\" w:val=\"15\"/></w:compat></w:settings>");
  return true;
}

bool rvdocxwriter::SaveOOXMLCorePropertiesToStream(TCustomRVData& Data, TStream* Stream) {
  using namespace rvdocxparts_detail;
  TRVDataRootEvents* ev = Data.GetRootEvents();
  const TRVAnsiString code = ev ? TRVAnsiString(ev->GetExtraDocXCode(rv_docxs_CoreProperties, nullptr, -1, -1)) : "";
  TRVDataRootProperties* rp = Data.GetRootProperties();
  // The parameters count only when saving them is switched on, they are assigned and they hold at
  // least one core property.
  const bool params = rp && rp->RTFOptions.Contains(rvrtfSaveDocParameters) && rp->IsDocParametersAssigned() &&
                      rp->GetDocParameters()->HasOOXMLCoreProperties();
  // Either source is enough for the part to be written. The check comes before the first Put, so a
  // false result leaves the stream untouched.
  if (!params && code.empty()) return false;
  Put(Stream, std::string(XmlDecl) + "<cp:coreProperties " + Decls({"cp", "dc"}) + ">");
  if (params) rp->GetDocParameters()->SaveOOXMLCoreProperties(Stream);
  Put(Stream, code + "</cp:coreProperties>");
  return true;
}
