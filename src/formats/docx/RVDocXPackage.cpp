// The DOCX package: which parts exist, their names, content types and relations, and the order in
// which they go into the archive.
#include "formats/docx/RVDocXWrite.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <string>

#include "engine/document/CustomRVData.h"
#include "engine/document/RVFormatWriters.h"
#include "engine/document/RVSavingData.h"
#include "engine/foundation/RVError.h"
#include "engine/foundation/RVOOXMLFuncs.h"
#include "engine/foundation/RVSafeSave.h"
#include "engine/foundation/RVZipPacker.h"
#include "engine/styles/RVRTFTables.h"
#include "engine/styles/RVStyle.h"
#include "engine/viewer/RVViroZere.h"

namespace rvviewerdocx_detail {

const char* const XmlDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
const char* const RelsNs = "http://schemas.openxmlformats.org/package/2006/relationships";
const char* const TypesNs = "http://schemas.openxmlformats.org/package/2006/content-types";
// Ends with a slash because MakeRelationshipElement appends the relation's type name directly, so
// "styles" completes the type URI.
const char* const OfficeRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// The header and footer slots in package order, with the slot of the root properties that holds
// each document (0 first-page header, 1 even-pages header, 2 header, 3 first-page footer,
// 4 even-pages footer, 5 footer).
struct THFSlot {
  // The part's base name without folder or extension. The archive entry, the relation's target and
  // the content type override are all built from it, so the three agree.
  const char* PartName;
  const char* Type;
  // Index handed to GetHeaderFooter of the root properties, whose numbering differs from the
  // position in HFSlots.
  int RootSlot;
};
// The position in this table carries meaning: it is added to rvdocxpHeader to get the part, it
// numbers the rIdHF relation, and its parity tells headers from footers. A reordering has to keep
// all three in step, as well as the argument order in WriteNumberingPart.
const THFSlot HFSlots[6] = {
    {"header", "default", 2},        {"footer", "default", 5},       {"headerFirstPage", "first", 0},
    {"footerFirstPage", "first", 3}, {"headerEvenPages", "even", 1}, {"footerEvenPages", "even", 4},
};
bool IsHeaderSlot(int Slot) { return Slot % 2 == 0; }

void Put(TStream& Stream, const std::string& s) {
  if (!s.empty()) Stream.WriteBuffer(s.data(), static_cast<std::int64_t>(s.size()));
}

// Id and Target go into the attributes as given, so the caller encodes them first. An empty Target
// stands for a part named after its relation: TypeName "fontTable" gives the target
// "fontTable.xml".
std::string MakeRelationshipElement(const std::string& Id, const std::string& TypeName, const std::string& Target,
                                    bool External) {
  std::string r = "<Relationship Id=\"" + Id + "\" Type=\"" + OfficeRel + TypeName + "\" Target=\"" +
                  (Target.empty() ? TypeName + ".xml" : Target) + "\"";
  if (External) r += " TargetMode=\"External\"";
  return r + "/>";
}

// Part comes without the leading slash and the extension, both of which are added here:
// "word/styles" with Type "styles" names the part "/word/styles.xml".
std::string MakeContentTypeOverride(const std::string& Part, const std::string& Type) {
  return "<Override PartName=\"/" + Part +
         ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument."
         "wordprocessingml." +
         Type + "+xml\"/>";
}

// Extensions other than these three serve as their own subtype, so "png" ends up as image/png.
std::string GetImageContentSubtype(const std::string& Ext) {
  if (Ext == "emf") return "x-emf";
  if (Ext == "wmf") return "x-wmf";
  if (Ext == "ico") return "x-icon";
  return Ext;
}

std::string LowerAscii(std::string s) {
  // tolower is defined only for unsigned char values and EOF, so a byte above 127 needs the inner
  // cast where char is signed.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Writes the parts of one package, one after another. Each part is built in Scratch and moved to
// the archive by Store, while SD gathers what later parts need: hyperlinks and images per part,
// note counts and the header references. The relation and content type parts therefore come after
// the content they describe. An object serves one save, since HasCore and the gathered state are
// not reset.
class TDocXPackageWriter {
 public:
  TDocXPackageWriter(TCustomViroZere& Viewer, TCustomRVData* Root, TRVZipPacker& Zip, TRVDocXSavingData& SD,
                     bool SelectionOnly)
      : V(Viewer), Zip(Zip), SD(SD), SelectionOnly(SelectionOnly), Root(Root) {}

  void Write() {
    if (rvdocxwriter::SaveOOXMLCorePropertiesToStream(*Root, &Scratch)) {
      Store("docProps/core.xml");
      HasCore = true;
    } else {
      // A refused core part may have left bytes in Scratch, which would otherwise stand at the
      // start of settings.xml.
      Scratch.Clear();
    }
    const TColor color = V.GetColor();
    // The last argument is true when the document has a colour of its own. It is the same test by
    // which the body writer decides to write the background element.
    rvdocxwriter::SaveOOXMLDocumentSettingsToStream(*Root, &Scratch, color != clNone && color != clWindow);
    Store("word/settings.xml");
    SD.ListOverrideOffsetsList1->Clear();
    Root->MakeRTFTables(&RTFTables, SD.ListOverrideOffsetsList1.get(), false);
    // Has to run before the body. It adds the header and footer references to SD.SectProps, which
    // the body writer puts into the section properties at the end of document.xml, and it prepares
    // the numbering that list paragraphs refer to.
    WriteHeadersAndFooters();
    // The header step leaves CurPart at the last header or footer written. The body writer takes
    // the root element and the hyperlink catalog from CurPart, so it is set back to the main part
    // here.
    SD.CurPart = rvdocxpMain;
    rvdocxwriter::SaveOOXMLDocumentToStream(*Root, &Scratch, u"", &SD, nullptr, color, false, false, true,
                                            SelectionOnly);
    Store("word/document.xml");
    rvdocxwriter::SaveOOXMLFontTableToStream(*Root, &Scratch);
    Store("word/fontTable.xml");
    rvdocxwriter::SaveOOXMLStylesToStream(*Root, &Scratch);
    Store("word/styles.xml");
    // Comes after the document because the body writer adds hyperlinks to the catalog as it meets
    // them. Written earlier, the relations would lack the ids the text uses.
    WritePartRelationships("word/_rels/document.xml.rels", rvdocxpMain);
    if (SD.HasNumPics) WritePartRelationships("word/_rels/numbering.xml.rels", rvdocxpNumbering);
    // The same test on the index guards the part, its relation in document.xml.rels and its
    // content type, so a note part is either present in all three places or in none.
    if (SD.FootnoteIndex != 0) {
      WriteNotesPart("footnote", SD.FootnotesStream.get());
      WritePartRelationships("word/_rels/footnotes.xml.rels", rvdocxpFootnotes);
    }
    if (SD.EndnoteIndex != 0) {
      WriteNotesPart("endnote", SD.EndnotesStream.get());
      WritePartRelationships("word/_rels/endnotes.xml.rels", rvdocxpEndnotes);
    }
    WritePackageRelationships();
    // Goes last since it needs the image names from the catalogs of all parts, as well as the
    // final HasCore and note counts.
    WriteContentTypes();
  }

 private:
  TCustomViroZere& V;
  TRVZipPacker& Zip;
  TRVDocXSavingData& SD;
  bool SelectionOnly;
  TCustomRVData* Root;
  // Shared buffer of the part being built. It must be empty when a part begins, which Store
  // ensures by clearing it after each entry.
  TMemoryStream Scratch;
  // The list counts are taken by the RTF writer's collection, which fills these tables as well.
  TRVRTFTables RTFTables;
  // Set once core.xml is stored; the package relations and the content types mention the part only
  // then.
  bool HasCore = false;

  // A refused entry spoils the archive: the save stops here and answers false.
  void Store(const std::string& Name) {
    const bool ok = Zip.Add(Name, Scratch.Memory(), static_cast<std::size_t>(Scratch.GetSize()));
    // Cleared before the result is checked, so the buffer is empty on failure too.
    Scratch.Clear();
    if (!ok) throw EViroZereError("Error while saving DocX");
  }

  TRVStyle* Style() const { return V.GetStyle(); }
  // Decides on numbering.xml, its relation and its content type alike. A viewer without a style
  // counts as having no lists.
  bool HasLists() const { return Style() && Style()->ListStyles()->Count() > 0; }

  // Slot is a position in HFSlots, translated to the root's numbering: slot 0, the default header,
  // asks for root slot 2. The answer is null when the root has no properties.
  TCustomRVData* SlotDocument(int Slot) const {
    TRVDataRootProperties* rp = Root->GetRootProperties();
    return rp ? rp->GetHeaderFooter(HFSlots[Slot].RootSlot) : nullptr;
  }

  // A saved selection carries no headers or footers. The parts, their relations and their content
  // types all depend on this answer, so it has to stay the same throughout one save.
  bool SavesHeadersAndFooters() const {
    if (!V.GetRTFOptions().Contains(rvrtfSaveHeaderFooter) || SelectionOnly) return false;
    TRVDataRootProperties* rp = Root->GetRootProperties();
    return rp && rp->HasHeaderOrFooter();
  }

  // Docs is in HFSlots order, with null for an absent document; all six are null when headers and
  // footers are not saved.
  void WriteNumberingPart(TCustomRVData* const (&Docs)[6]) {
    if (!HasLists()) return;
    SD.ListOverrideOffsetsList1->Clear();
    Root->MakeRTFTables(&RTFTables, SD.ListOverrideOffsetsList1.get(), false);
    for (TCustomRVData* d : Docs)
      if (d) d->FillRTFTables(&RTFTables, SD.ListOverrideOffsetsList1.get());
    Root->FillRTFTables(&RTFTables, SD.ListOverrideOffsetsList1.get());
    // The documents are passed from the last slot to the first: even footer, even header,
    // first-page footer, first-page header, footer, header.
    rvdocxwriter::SaveOOXMLListTable(*Root, &Scratch, &SD, Docs[5], Docs[4], Docs[3], Docs[2], Docs[1], Docs[0]);
    Store("word/numbering.xml");
  }

  void WriteHeadersAndFooters() {
    TCustomRVData* docs[6] = {};
    if (!SavesHeadersAndFooters()) {
      // The body may use lists even when no header or footer is saved, so the numbering part is
      // still written.
      WriteNumberingPart(docs);
      return;
    }
    for (int s = 0; s < 6; ++s) docs[s] = SlotDocument(s);
    // All documents are gathered before the first header is written, because the paragraphs of
    // headers, footers and body alike look up their list numbers in the shared offset lists.
    WriteNumberingPart(docs);
    for (int s = 0; s < 6; ++s) {
      if (!docs[s]) continue;
      // Relies on the part values following rvdocxpHeader in the order of HFSlots. The body writer
      // picks the hdr or ftr root element by this value.
      SD.CurPart = static_cast<TRVDocXPart>(rvdocxpHeader + s);
      rvdocxwriter::SaveOOXMLDocumentToStream(*docs[s], &Scratch, u"", &SD, nullptr, clNone, false, false, true, false);
      const std::string name = HFSlots[s].PartName;
      Store("word/" + name + ".xml");
      WritePartRelationships("word/_rels/" + name + ".xml.rels", SD.CurPart);
      // The id must equal the one WritePartRelationships gives the same slot. Slot 2, for example,
      // becomes a header reference of type "first" with id rIdHF2, and that relation targets
      // headerFirstPage.xml.
      SD.SectProps += std::string(IsHeaderSlot(s) ? "<w:headerReference" : "<w:footerReference") + " w:type=\"" +
                      HFSlots[s].Type + "\" r:id=\"rIdHF" + std::to_string(s) + "\"/>";
    }
  }

  // Kind is the singular, "footnote" or "endnote"; the plural for the root element and the part
  // name comes from the added "s".
  void WriteNotesPart(const std::string& Kind, TMemoryStream* Notes) {
    std::string ns;
    OOXMLNamespaceDecls({"ve", "o", "r", "m", "v", "wp", "w10", "w", "wne"}, ns);
    std::string s = std::string(XmlDecl) + "<w:" + Kind + "s " + ns + ">";
    // The two separator notes come first. The first letter tells them apart: "separator" gets id
    // -1 and "continuationSeparator" gets 0.
    for (const char* t : {"separator", "continuationSeparator"})
      s += "<w:" + Kind + " w:type=\"" + t + "\" w:id=\"" + (t[0] == 's' ? "-1" : "0") +
           "\"><w:p><w:pPr><w:spacing w:after=\"0\" w:line=\"240\" w:lineRule=\"auto\"/></w:pPr><w:r><w:" + t +
           "/></w:r></w:p></w:" + Kind + ">";
    Put(Scratch, s);
    // The notes were collected as finished markup during the save and are copied between the root
    // tags as they are. A null or empty stream leaves just the separators.
    if (Notes && Notes->GetSize() > 0) Scratch.WriteBuffer(Notes->Memory(), Notes->GetSize());
    Put(Scratch, "</w:" + Kind + "s>");
    Store("word/" + Kind + "s.xml");
  }

  void WritePartRelationships(const std::string& ArchiveName, TRVDocXPart Part) {
    TRVDocXRelationCatalog* cat = SD.CatalogOrNull(Part);
    // A part without links or images gets no relations entry. The main part always gets one, as it
    // has at least fonts, styles and settings to point to.
    if (Part != rvdocxpMain && (!cat || cat->IsEmpty()) && !SD.HasImageListImagesFor(Part)) return;
    std::string s = std::string(XmlDecl) + "<Relationships xmlns=\"" + RelsNs + "\">";
    if (Part == rvdocxpMain) {
      s += MakeRelationshipElement("rIdFT", "fontTable", "", false);
      s += MakeRelationshipElement("rIdSt", "styles", "", false);
      if (SavesHeadersAndFooters())
        for (int i = 0; i < 6; ++i)
          if (SlotDocument(i))
            s += MakeRelationshipElement("rIdHF" + std::to_string(i), IsHeaderSlot(i) ? "header" : "footer",
                                         std::string(HFSlots[i].PartName) + ".xml", false);
      if (SD.FootnoteIndex != 0) s += MakeRelationshipElement("rIdFn", "footnotes", "", false);
      if (SD.EndnoteIndex != 0) s += MakeRelationshipElement("rIdEn", "endnotes", "", false);
      if (HasLists()) s += MakeRelationshipElement("rIdNm", "numbering", "", false);
      s += MakeRelationshipElement("rIdSet", "settings", "", false);
    }
    if (cat) {
      const bool percent = V.GetOptions().Contains(rvoPercentEncodedURL);
      // The ids count from 1 in list order, matching OpenHyperlink, which adds a link and then
      // uses the new count: the first link is hrId1 in both places. Sorting the list or removing
      // entries would send links to wrong targets.
      if (TRVStringList* h = cat->HyperlinksOrNull())
        for (int k = 0; k < h->Count(); ++k)
          s += MakeRelationshipElement("hrId" + std::to_string(k + 1), "hyperlink",
                                       OOXMLEncodeUrl(h->GetUnicodeString(k), percent), true);
      if (TRVStringList* im = cat->ImagesOrNull())
        for (int k = 0; k < im->Count(); ++k)
          s += MakeRelationshipElement("prId" + std::to_string(k + 1), "image",
                                       "media/" + OOXMLEncodeText(im->GetUnicodeString(k)), false);
    }
    // List bullet pictures are related only from the parts that used them. Picture 2 of list 0
    // gets the key "0_2", hence the id prId0_2 and a file name starting with bullet0_2. The
    // underscore keeps these ids apart from prId1, prId2 and so on above.
    const auto& lists = SD.ImageLists();
    for (std::size_t l = 0; l < lists.size(); ++l)
      for (std::size_t i = 0; i < lists[l]->SavedIndices.size(); ++i)
        if (lists[l]->SavedIndices[i].Contains(Part)) {
          const std::string key = std::to_string(l) + "_" + std::to_string(i);
          s +=
              MakeRelationshipElement("prId" + key, "image", "media/bullet" + key + "." + lists[l]->Extension(), false);
        }
    Put(Scratch, s + "</Relationships>");
    Store(ArchiveName);
  }

  void WritePackageRelationships() {
    std::string s = std::string(XmlDecl) + "<Relationships xmlns=\"" + RelsNs + "\">" +
                    MakeRelationshipElement("rId1", "officeDocument", "word/document.xml", false);
    // Written out by hand because the core properties relation belongs to the package namespace,
    // while MakeRelationshipElement prefixes the office document one.
    if (HasCore)
      s += "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/package/2006/relationships/"
           "metadata/core-properties\" Target=\"docProps/core.xml\"/>";
    Put(Scratch, s + "</Relationships>");
    Store("_rels/.rels");
  }

  // Image defaults: one per extension (case-insensitive), sorted.
  std::map<std::string, std::string> CollectImageContentTypes() const {
    std::map<std::string, std::string> types;
    // The lower-case key merges spellings, and emplace keeps the first one: "PNG" followed by
    // "png" leaves a single entry with the extension "PNG". A package may declare an extension
    // only once.
    auto add = [&](const std::string& ext) { types.emplace(LowerAscii(ext), ext); };
    for (int p = 0; p < RVDocXPartCount; ++p) {
      TRVDocXRelationCatalog* cat = SD.CatalogOrNull(static_cast<TRVDocXPart>(p));
      TRVStringList* im = cat ? cat->ImagesOrNull() : nullptr;
      if (!im) continue;
      for (int k = 0; k < im->Count(); ++k) {
        const std::string name = OOXMLEncodeText(im->GetUnicodeString(k));
        // The last dot counts, so "a.b.png" yields "png".
        const std::size_t dot = name.rfind('.');
        add(dot == std::string::npos ? std::string() : name.substr(dot + 1));
      }
    }
    if (SD.HasBitmaps) add("bmp");
    if (SD.HasIcons) add("ico");
    if (SD.HasPng) add("png");
    return types;
  }

  void WriteContentTypes() {
    std::string s = std::string(XmlDecl) + "<Types xmlns=\"" + TypesNs + "\">" +
                    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package."
                    "relationships+xml\"/><Default Extension=\"xml\" ContentType=\"application/xml\"/>";
    for (const auto& [key, ext] : CollectImageContentTypes())
      s += "<Default Extension=\"" + ext + "\" ContentType=\"image/" + GetImageContentSubtype(ext) + "\"/>";
    // Each override below repeats the condition under which its part is stored; a new optional
    // part needs its test here, in Write and in the relations.
    s += MakeContentTypeOverride("word/document", "document.main");
    if (SD.FootnoteIndex != 0) s += MakeContentTypeOverride("word/footnotes", "footnotes");
    if (SD.EndnoteIndex != 0) s += MakeContentTypeOverride("word/endnotes", "endnotes");
    s += MakeContentTypeOverride("word/styles", "styles");
    s += MakeContentTypeOverride("word/fontTable", "fontTable");
    if (HasLists()) s += MakeContentTypeOverride("word/numbering", "numbering");
    if (SavesHeadersAndFooters())
      for (int i = 0; i < 6; ++i)
        if (SlotDocument(i))
          s += MakeContentTypeOverride(std::string("word/") + HFSlots[i].PartName,
                                       IsHeaderSlot(i) ? "header" : "footer");
    s += MakeContentTypeOverride("word/settings", "settings");
    if (HasCore)
      s += "<Override PartName=\"/docProps/core.xml\" ContentType=\"application/vnd.openxmlformats-package."
           "core-properties+xml\"/>";
    Put(Scratch, s + "</Types>");
    Store("[Content_Types].xml");
  }
};

}  // namespace rvviewerdocx_detail

bool rvdocxwriter::SaveDocXToStream(TCustomViroZere& Viewer, TStream* Stream, bool SelectionOnly) {
  using namespace rvviewerdocx_detail;
  // Runs before the style counts are taken below, so styles added by this call are not removed at
  // the end.
  if (!SelectionOnly) Viewer.GetRVData()->DoBeforeSaving();
  TRVZipPacker zip;
  zip.CreateZipInStream(Stream);
  TRVDocXSavingData sd(&zip);
  if (TRVDataRootProperties* props = Viewer.GetRVData()->GetRootProperties(); props && props->PageCount > 0)
    sd.PageCount = props->PageCount;
  TRVStyle* st = Viewer.GetStyle();
  // Documents the header and footer step adds to the style sheet go again afterwards.
  const int textCount = st ? st->TextStyles()->Count() : 0;
  // With no style the counts are 0 and the clean-up below is skipped.
  const int paraCount = st ? st->ParaStyles()->Count() : 0;
  const int listCount = st ? st->ListStyles()->Count() : 0;
  bool ok = false;
  try {
    TDocXPackageWriter(Viewer, Viewer.GetRVData(), zip, sd, SelectionOnly).Write();
    // A package whose directory could not be written is no package: the save failed.
    ok = zip.Close();
  } catch (...) {
    RVRethrowUnlessDataError();
    ok = false;
  }
  // Stands after the try block, so a save that ended in false is cleaned up as well. Deleting from
  // the end leaves the indices of the earlier styles, which the document's items refer to,
  // unchanged.
  if (st) {
    while (st->TextStyles()->Count() > textCount) st->TextStyles()->Delete(st->TextStyles()->Count() - 1);
    while (st->ParaStyles()->Count() > paraCount) st->ParaStyles()->Delete(st->ParaStyles()->Count() - 1);
    while (st->ListStyles()->Count() > listCount) st->ListStyles()->Delete(st->ListStyles()->Count() - 1);
  }
  if (sd.CallProgress) Viewer.GetRVData()->SaveProgressDone(rvloDocXWrite);
  return ok;
}

// ---- the writer the engine calls --------------------------------------------------------------------

namespace rvviewerdocx_detail {

// Holds no state and passes each call on to the function of the same name in rvdocxwriter. The
// qualified names are needed: inside a method the plain name would find the method itself and
// recurse.
class TDocXWriter final : public IRVDocXWriter {
 public:
  void SaveOOXMLDocumentToStream(TCustomRVData& Data, TStream* Stream, const TRVUnicodeString& Path,
                                 TRVDocXSavingData* SavingData, TObject* Background, TColor Color, bool HiddenParent,
                                 bool InCell, bool RootDocument, bool SelectionOnly) const override {
    rvdocxwriter::SaveOOXMLDocumentToStream(Data, Stream, Path, SavingData, Background, Color, HiddenParent, InCell,
                                            RootDocument, SelectionOnly);
  }
  TRVAnsiString GetOOXMLCheckpointStr(TCustomRVData& Data, TRVCPInfo* CP,
                                      TRVDocXSavingData* SavingData) const override {
    return rvdocxwriter::GetOOXMLCheckpointStr(Data, CP, SavingData);
  }
  bool SaveDocXToStream(TCustomViroZere& Viewer, TStream* Stream, bool SelectionOnly) const override {
    return rvdocxwriter::SaveDocXToStream(Viewer, Stream, SelectionOnly);
  }
};

}  // namespace rvviewerdocx_detail

void RegisterDocXWriter() {
  // The engine is given a pointer, so the writer is static: it is built on the first call and
  // lives until the program ends. A repeated registration passes the same object.
  static const rvviewerdocx_detail::TDocXWriter Writer;
  RVInstallDocXWriter(&Writer);
}
