// Document-level elements: page set-up and information ("docparameters"), property lines
// ("docproperties"), print margins ("print") and the viewer's background and options (attributes
// of "document").
#include "engine/document/RVDocParams.h"
#include "engine/editor/RVEdit.h"
#include "engine/foundation/RVGrHandler.h"
#include "engine/print/RVPrint.h"
#include "engine/viewer/RVViroZere.h"
#include "formats/xml/RVXMLDoc.h"
#include "platform/graphics/Pictures.h"

namespace rvxmldocelements_detail {

// Floating-point lengths: up to 15 significant digits, "." as the separator whatever the locale.
TRVUnicodeString FloatText(TRVLength V) {
  // FloatToStrF writes the locale's own separator, so the text is corrected afterwards. With a
  // comma locale 8.27 first comes out as "8,27" and leaves as "8.27"; with a point locale the loop
  // is skipped.
  TRVUnicodeString s = FloatToStrF(V, ffGeneral, 15, 0);
  const char16_t sep = FormatSettings().DecimalSeparator;
  if (sep != u'.')
    for (char16_t& c : s)
      if (c == sep) {
        c = u'.';
        // The general format writes no thousands separators, so the first match is the decimal
        // separator and the search can stop.
        break;
      }
  return s;
}

// Inverse of FloatText: the "." of the file becomes the locale's separator, because StrToFloat
// expects that one. "8.27" is turned into "8,27" under a comma locale before it is parsed. There
// is no fallback value here, unlike the integer reads of ReadPrintFromXML, which hand over the
// current setting.
TRVLength ReadFloat(const TRVUnicodeString& V) {
  TRVUnicodeString s = V;
  const char16_t sep = FormatSettings().DecimalSeparator;
  for (char16_t& c : s)
    if (c == u'.') {
      c = sep;
      break;
    }
  return static_cast<TRVLength>(StrToFloat(s));
}

// Indexed by TRVUnits: the writer takes the name at the enumeration value and the reader casts the
// position back to it. The order must therefore stay that of the enumeration, and the reader's
// loop bound of 6 must follow the length of the table.
const char* const UnitNames[] = {"inches", "cm", "mm", "picas", "pixels", "points"};

// Ties an attribute name to one viewer option, so that writing and reading go through the same
// table and can't drift apart.
struct TFlagAttr {
  const char* Name;
  TRVOption Option;
};
// A row added here is both written and read without further code. Names have to be lower case,
// because the reader compares them with names it has already lowered. The "allowselection"
// attribute is kept out of the table since it applies only to viewers that aren't editors.
const TFlagAttr ViewerOptionAttrs[] = {
    {"scrolltoend", rvoScrollToEnd},
    {"singleclick", rvoSingleClick},
    {"clienttextwidth", rvoClientTextWidth},
    {"showcheckpoints", rvoShowCheckpoints},
    {"showpagebreaks", rvoShowPageBreaks},
    {"autocopytext", rvoAutoCopyText},
    {"autocopyunitext", rvoAutoCopyUnicodeText},
    {"autocopyrtf", rvoAutoCopyRTF},
    {"autocopyrvf", rvoAutoCopyRVF},
    {"autocopyimage", rvoAutoCopyImage},
    {"formatinvalidate", rvoFormatInvalidate},
    {"dblclickselectword", rvoDblClickSelectsWord},
    {"rightclickdeselect", rvoRClickDeselects},
};

// The same pairing as TFlagAttr, for the separate option set that GetRVFOptions returns.
struct TRVFFlagAttr {
  const char* Name;
  TRVFOption Option;
};
// WriteBackgroundToXML writes each row as "1" or "0", so a file states the switched-off options
// too and reading it can clear them in the viewer.
const TRVFFlagAttr RVFAttrs[] = {
    {"rvfautosaveimages", rvfoSavePicturesBody}, {"rvfautosavecontrols", rvfoSaveControlsBody},
    {"rvfusestylenames", rvfoUseStyleNames},     {"rvfsavetextstyles", rvfoSaveTextStyles},
    {"rvfsaveparastyles", rvfoSaveParaStyles},   {"rvfsavebinary", rvfoSaveBinary},
    {"rvfsavebackground", rvfoSaveBack},         {"rvfsavelayout", rvfoSaveLayout},
};

// Three-way read of a flag: "1" sets the member, "0" clears it, and other text leaves the set as
// it was. The comparison is exact, so "true" or " 1" changes nothing.
template <typename S, typename E>
void ReadDocFlag(const TRVUnicodeString& Value, S& Set, E Member) {
  if (Value == u"1") Set.Include(Member);
  if (Value == u"0") Set.Exclude(Member);
}

}  // namespace rvxmldocelements_detail

using namespace rvxmldocelements_detail;

// Lengths are written as they stand in P.Units, without conversion, so the "units" attribute is
// what gives the numbers their meaning. Values skipped here come back from the Reset call in
// ReadDocParametersFromXML, so a condition below must agree with what Reset sets.
void WriteDocParametersToXML(TXMLTag* Element, const TRVDocParameters& P) {
  // Inches are implied by absence. The unit indexes the name table directly, so it has to be one
  // of the six listed there.
  if (P.Units != rvuInches) RVXMLAddAttr(Element, "units", RVXMLStr(UnitNames[P.Units]));
  if (P.Orientation == poLandscape) RVXMLAddAttr(Element, "orientation", u"landscape");
  RVXMLAddAttr(Element, "pageheight", FloatText(P.PageHeight));
  RVXMLAddAttr(Element, "pagewidth", FloatText(P.PageWidth));
  RVXMLAddAttr(Element, "leftmargin", FloatText(P.LeftMargin));
  RVXMLAddAttr(Element, "topmargin", FloatText(P.TopMargin));
  RVXMLAddAttr(Element, "rightmargin", FloatText(P.RightMargin));
  RVXMLAddAttr(Element, "bottommargin", FloatText(P.BottomMargin));
  RVXMLAddAttr(Element, "headery", FloatText(P.HeaderY));
  RVXMLAddAttr(Element, "footery", FloatText(P.FooterY));
  RVXMLAddAttr(Element, "mirrormargins", P.MirrorMargins ? u"1" : u"0");
  RVXMLAddAttr(Element, "titlepage", P.TitlePage ? u"1" : u"0");
  RVXMLAddAttr(Element, "facingpages", P.FacingPages ? u"1" : u"0");
  if (P.ZoomPercent != 100) RVXMLAddIntAttr(Element, "zoompercent", P.ZoomPercent);
  // Only two zoom modes have a name. For another mode no attribute is written, and the reader then
  // keeps the mode that Reset gave.
  if (P.ZoomMode == rvzmFullPage) RVXMLAddAttr(Element, "zoommode", u"fullpage");
  if (P.ZoomMode == rvzmPageWidth) RVXMLAddAttr(Element, "zoommode", u"pagewidth");
  if (!P.Author.empty()) RVXMLAddAttr(Element, "author", P.Author);
  if (!P.Title.empty()) RVXMLAddAttr(Element, "title", P.Title);
  if (!P.Comments.empty()) RVXMLAddAttr(Element, "comments", P.Comments);
}

// Attributes may come in any order, since each sets its own field and lengths aren't converted.
// The three page flags are true for any text but "0", which is looser than ReadDocFlag, where
// other text changes nothing.
void ReadDocParametersFromXML(TXMLTag* Element, TRVDocParameters& P) {
  // Resetting comes before the null test, so a document without the element ends with default
  // parameters and not with those of the document loaded before it.
  P.Reset();
  if (!Element) return;
  for (int i = 0; i < Element->Attr.Count(); ++i) {
    const TRVAnsiString name = RVXMLLowerName(Element->Attr.Get(i)->Name);
    const TRVUnicodeString& v = Element->Attr.Get(i)->Value;
    if (name == "units") {
      // An unknown unit name falls back to inches. The loop can start at 1 because entry 0 is
      // inches, already set here.
      P.Units = rvuInches;
      for (int k = 1; k < 6; ++k)
        if (v == RVXMLStr(UnitNames[k])) P.Units = static_cast<TRVUnits>(k);
    } else if (name == "orientation")
      P.Orientation = v == u"landscape" ? poLandscape : poPortrait;
    else if (name == "pageheight")
      P.PageHeight = ReadFloat(v);
    else if (name == "pagewidth")
      P.PageWidth = ReadFloat(v);
    else if (name == "leftmargin")
      P.LeftMargin = ReadFloat(v);
    else if (name == "topmargin")
      P.TopMargin = ReadFloat(v);
    else if (name == "rightmargin")
      P.RightMargin = ReadFloat(v);
    else if (name == "bottommargin")
      P.BottomMargin = ReadFloat(v);
    else if (name == "headery")
      P.HeaderY = ReadFloat(v);
    else if (name == "footery")
      P.FooterY = ReadFloat(v);
    else if (name == "mirrormargins")
      P.MirrorMargins = v != u"0";
    else if (name == "titlepage")
      P.TitlePage = v != u"0";
    else if (name == "facingpages")
      P.FacingPages = v != u"0";
    else if (name == "zoompercent")
      P.ZoomPercent = RVXMLReadStrictInt(v);
    else if (name == "zoommode")
      P.ZoomMode = v == u"fullpage" ? rvzmFullPage : v == u"pagewidth" ? rvzmPageWidth : rvzmCustom;
    else if (name == "author")
      P.Author = v;
    else if (name == "title")
      P.Title = v;
    else if (name == "comments")
      P.Comments = v;
  }
}

// One "item" child per line, in order. An empty line still gets its element, so the number of
// lines survives the round trip.
void WriteDocPropertiesToXML(TXMLTag* Element, const std::vector<TRVUnicodeString>& Lines) {
  for (const TRVUnicodeString& line : Lines) RVXMLAddChild(Element, "item")->Value = line;
}

// The lines are replaced, not added to, and a null element leaves the list empty. Child names
// aren't tested: the value of each child becomes a line.
void ReadDocPropertiesFromXML(TXMLTag* Element, std::vector<TRVUnicodeString>& Lines) {
  Lines.clear();
  if (!Element) return;
  for (int i = 0; i < Element->Items.Count(); ++i) Lines.push_back(Element->Items.Get(i)->Value);
}

// Print must not be null here, while ReadPrintFromXML accepts null. The margins are whole
// millimetres, as the MM accessors give them, and each attribute is written whatever its value, so
// nothing depends on defaults.
void WritePrintToXML(TXMLTag* Element, TRVPrint* Print) {
  RVXMLAddIntAttr(Element, "bottommargin", Print->GetBottomMarginMM());
  RVXMLAddIntAttr(Element, "leftmargin", Print->GetLeftMarginMM());
  RVXMLAddIntAttr(Element, "rightmargin", Print->GetRightMarginMM());
  RVXMLAddIntAttr(Element, "topmargin", Print->GetTopMarginMM());
  RVXMLAddIntAttr(Element, "headermarginy", Print->GetHeaderYMM());
  RVXMLAddIntAttr(Element, "footermarginy", Print->GetFooterYMM());
  RVXMLAddAttr(Element, "mirrormargins", Print->GetMirrorMargins() ? u"1" : u"0");
  RVXMLAddAttr(Element, "previewcorrect", Print->PreviewCorrection ? u"1" : u"0");
  // The attribute has the opposite sense of the property: a transparent background is written as
  // "0". The reader turns it round again.
  RVXMLAddAttr(Element, "printback", Print->GetTransparentBackground() ? u"0" : u"1");
}

// Settings whose attribute is absent stay as they are; there is no reset first. The integer reads
// pass the current value as the fallback for text that can't be read.
void ReadPrintFromXML(TXMLTag* Element, TRVPrint* Print) {
  if (!Element || !Print) return;
  for (int i = 0; i < Element->Attr.Count(); ++i) {
    const TRVAnsiString name = RVXMLLowerName(Element->Attr.Get(i)->Name);
    const TRVUnicodeString& v = Element->Attr.Get(i)->Value;
    if (name == "bottommargin")
      Print->SetBottomMarginMM(RVXMLReadInt(v, Print->GetBottomMarginMM()));
    else if (name == "leftmargin")
      Print->SetLeftMarginMM(RVXMLReadInt(v, Print->GetLeftMarginMM()));
    else if (name == "rightmargin")
      Print->SetRightMarginMM(RVXMLReadInt(v, Print->GetRightMarginMM()));
    else if (name == "topmargin")
      Print->SetTopMarginMM(RVXMLReadInt(v, Print->GetTopMarginMM()));
    else if (name == "headermarginy")
      Print->SetHeaderYMM(RVXMLReadInt(v, Print->GetHeaderYMM()));
    else if (name == "footermarginy")
      Print->SetFooterYMM(RVXMLReadInt(v, Print->GetFooterYMM()));
    else if (name == "mirrormargins") {
      // This setting is reached through a getter and a setter, so the flag is read into a local
      // that starts with the current value. PreviewCorrection is a plain member and can be passed
      // by reference directly.
      bool f = Print->GetMirrorMargins();
      RVXMLReadFlag(v, f);
      Print->SetMirrorMargins(f);
    } else if (name == "previewcorrect")
      RVXMLReadFlag(v, Print->PreviewCorrection);
    else if (name == "printback") {
      if (v == u"1") Print->SetTransparentBackground(false);
      if (v == u"0") Print->SetTransparentBackground(true);
    }
  }
}

// Writes the viewer's look and behaviour into the "document" element. The viewer must not be null.
// Editors and plain viewers share most attributes and part at the end, where each kind gets those
// that apply to it alone.
void WriteBackgroundToXML(TXMLTag* Element, TCustomViroZere* Viewer, bool SaveImgToFiles) {
  const TBackgroundStyle bs = Viewer->GetBackgroundStyle();
  // Indexed by TBackgroundStyle, so the order must match the enumeration. ReadBackgroundFromXML
  // compares with literals of its own, and a name changed here has to be changed there too.
  static const char* const Names[] = {"color", "stretch", "fixedtile", "tile", "center"};
  // Styles beyond the last name in the table are skipped, which keeps the index within its five
  // entries.
  if (bs <= bsCentered) RVXMLAddAttr(Element, "backstyle", RVXMLStr(Names[bs]));
  TGraphic* bmp = Viewer->GetBackgroundBitmap();
  const bool empty = !bmp || bmp->GetEmpty();
  // The colour is written where it can show: without a picture, around a centred one, or when the
  // picture is empty. For a stretched or tiled picture it is left out, and the reader then keeps
  // the viewer's colour.
  if (bs == bsNoBitmap || bs == bsCentered || empty) RVXMLAddColorAttr(Element, "backcolor", Viewer->GetColor());
  if (bs != bsNoBitmap && !empty) {
    if (SaveImgToFiles) {
      // The picture goes beside the document under a fixed name, and the attribute stores the name
      // without the path. The reader joins it to its own BaseFilePath, so the document and its
      // picture can be moved together.
      RVXMLSaveGraphicToFile(bmp, Element->Root->BaseFilePath + u"backimg.bmp");
      RVXMLAddAttr(Element, "backimgsource", u"backimg.bmp");
    } else {
      RVXMLAddGraphicAttr(Element, "backimg", bmp);
    }
  }
  RVXMLAddIntAttr(Element, "vsmallstep", Viewer->GetVSmallStep());
  RVXMLAddIntAttr(Element, "maxtextwidth", Viewer->GetMaxTextWidth());
  RVXMLAddIntAttr(Element, "mintextwidth", Viewer->GetMinTextWidth());
  RVXMLAddIntAttr(Element, "leftmargin", Viewer->GetLeftMargin());
  RVXMLAddIntAttr(Element, "rightmargin", Viewer->GetRightMargin());
  RVXMLAddIntAttr(Element, "topmargin", Viewer->GetTopMargin());
  RVXMLAddIntAttr(Element, "bottommargin", Viewer->GetBottomMargin());
  const TRVOptions opt = Viewer->GetOptions();
  for (const TFlagAttr& a : ViewerOptionAttrs) RVXMLAddAttr(Element, a.Name, opt.Contains(a.Option) ? u"1" : u"0");
  const TCPEventKind k = Viewer->GetCPEventKind();
  RVXMLAddAttr(Element, "checkevent", k == cpeNone ? u"none" : k == cpeAsSectionStart ? u"sectionstart" : u"visible");
  const TRVBiDiMode bd = Viewer->GetBiDiMode();
  RVXMLAddAttr(Element, "bidimode", bd == rvbdUnspecified ? u"none" : bd == rvbdLeftToRight ? u"ltr" : u"rtl");
  const TRVRTFOptions rtf = Viewer->GetRTFOptions();
  RVXMLAddAttr(Element, "rtfsavestylesheet", rtf.Contains(rvrtfSaveStyleSheet) ? u"1" : u"0");
  RVXMLAddAttr(Element, "rtfunicodetoansi", rtf.Contains(rvrtfDuplicateUnicode) ? u"1" : u"0");
  RVXMLAddAttr(Element, "rtfemftowmf", rtf.Contains(rvrtfSaveEMFAsWMF) ? u"1" : u"0");
  // Written inverted: the option means that JPEG is kept, the attribute that it is converted.
  // Option set gives "0".
  RVXMLAddAttr(Element, "rtftransformjpeg", rtf.Contains(rvrtfSaveJpegAsJpeg) ? u"0" : u"1");
  // The bitmap option is tested first, so if both options are set the file says "bmp". With
  // neither set it says "wmf".
  RVXMLAddAttr(Element, "rtfdefaultimgformat",
               rtf.Contains(rvrtfSaveBitmapDefault) ? u"bmp"
               : rtf.Contains(rvrtfSaveEMFDefault)  ? u"emf"
                                                    : u"wmf");
  const TRVFOptions rvf = Viewer->GetRVFOptions();
  for (const TRVFFlagAttr& a : RVFAttrs) RVXMLAddAttr(Element, a.Name, rvf.Contains(a.Option) ? u"1" : u"0");
  // Editor options exist only on the edit class, so the type of the viewer decides which group of
  // attributes the file gets.
  if (auto* ed = dynamic_cast<TCustomViroZereEdit*>(Viewer)) {
    const TRVEditorOptions eo = ed->GetEditorOptions();
    RVXMLAddAttr(Element, "cleartagbystylechange", eo.Contains(rvoClearTagOnStyleApp) ? u"1" : u"0");
    RVXMLAddAttr(Element, "ctrljump", eo.Contains(rvoCtrlJumps) ? u"1" : u"0");
    RVXMLAddAttr(Element, "ignoreenter", eo.Contains(rvoDoNotWantReturns) ? u"1" : u"0");
    // Another inverted pair: wanting tabs is written as "ignoretab" equal to "0".
    RVXMLAddAttr(Element, "ignoretab", eo.Contains(rvoWantTabs) ? u"0" : u"1");
    RVXMLAddAttr(Element, "langautoswitch", eo.Contains(rvoAutoSwitchLang) ? u"1" : u"0");
  } else {
    const TRVTabNavigationType t = Viewer->GetTabNavigation();
    RVXMLAddAttr(Element, "tabnavigation", t == rvtnNone ? u"none" : t == rvtnTab ? u"tab" : u"ctrltab");
    RVXMLAddAttr(Element, "allowselection", opt.Contains(rvoAllowSelection) ? u"1" : u"0");
  }
}

// Applies the attributes to a live viewer. Colours, margins, styles and pictures take effect as
// they are met, while flags are gathered in copies of the four option sets and handed over after
// the loop. Attributes that are absent change nothing.
void ReadBackgroundFromXML(TXMLTag* Element, TCustomViroZere* Viewer, bool AllowAnyFile) {
  if (!Element || !Viewer) return;
  auto* ed = dynamic_cast<TCustomViroZereEdit*>(Viewer);
  TRVOptions opt = Viewer->GetOptions();
  TRVRTFOptions rtf = Viewer->GetRTFOptions();
  TRVFOptions rvf = Viewer->GetRVFOptions();
  // For a plain viewer this set stays empty and unused: the branches that touch it, and the final
  // call, test ed first.
  TRVEditorOptions eo = ed ? ed->GetEditorOptions() : TRVEditorOptions();
  for (int i = 0; i < Element->Attr.Count(); ++i) {
    const TRVAnsiString name = RVXMLLowerName(Element->Attr.Get(i)->Name);
    const TRVUnicodeString& v = Element->Attr.Get(i)->Value;
    // Keyword values are compared in lower case, so "Tile" works as "tile" does. Numbers, colours,
    // flags and pictures use the raw value.
    const TRVUnicodeString l = RVXMLLowerValue(v);
    if (name == "backstyle") {
      if (l == u"color") Viewer->SetBackgroundStyle(bsNoBitmap);
      if (l == u"stretch") Viewer->SetBackgroundStyle(bsStretched);
      if (l == u"tile") Viewer->SetBackgroundStyle(bsTiledAndScrolled);
      if (l == u"fixedtile") Viewer->SetBackgroundStyle(bsTiled);
      if (l == u"center") Viewer->SetBackgroundStyle(bsCentered);
    } else if (name == "backcolor")
      Viewer->SetColor(RVXMLReadColor(v));
    else if (name == "backimg") {
      // The picture g is destroyed at the end of this branch, so its address must not be kept
      // beyond it. If the text gives no picture, the viewer keeps its present background.
      std::unique_ptr<TGraphic> g = RVXMLGraphicFromHexOrNone(u"TBitmap", v);
      if (g) Viewer->SetBackgroundBitmap(g.get());
    } else if (name == "backimgsource") {
      // The name is resolved against BaseFilePath, and AllowAnyFile is passed on to the loader,
      // which takes the decision about the file.
      std::unique_ptr<TGraphic> g = RVXMLLoadPictureFileOrNone(Element->Root->BaseFilePath, v, AllowAnyFile);
      if (g) Viewer->SetBackgroundBitmap(g.get());
    } else if (name == "vsmallstep")
      Viewer->SetVSmallStep(RVXMLReadInt(v, Viewer->GetVSmallStep()));
    else if (name == "maxtextwidth")
      Viewer->SetMaxTextWidth(RVXMLReadInt(v, Viewer->GetMaxTextWidth()));
    else if (name == "mintextwidth")
      Viewer->SetMinTextWidth(RVXMLReadInt(v, Viewer->GetMinTextWidth()));
    else if (name == "leftmargin")
      Viewer->SetLeftMargin(RVXMLReadInt(v, Viewer->GetLeftMargin()));
    else if (name == "rightmargin")
      Viewer->SetRightMargin(RVXMLReadInt(v, Viewer->GetRightMargin()));
    else if (name == "topmargin")
      Viewer->SetTopMargin(RVXMLReadInt(v, Viewer->GetTopMargin()));
    else if (name == "bottommargin")
      Viewer->SetBottomMargin(RVXMLReadInt(v, Viewer->GetBottomMargin()));
    else if (name == "checkevent") {
      if (l == u"none") Viewer->SetCPEventKind(cpeNone);
      if (l == u"sectionstart") Viewer->SetCPEventKind(cpeAsSectionStart);
      if (l == u"visible") Viewer->SetCPEventKind(cpeWhenVisible);
    } else if (name == "bidimode") {
      if (l == u"none") Viewer->SetBiDiMode(rvbdUnspecified);
      if (l == u"ltr") Viewer->SetBiDiMode(rvbdLeftToRight);
      if (l == u"rtl") Viewer->SetBiDiMode(rvbdRightToLeft);
    } else if (name == "rtfsavestylesheet")
      ReadDocFlag(v, rtf, rvrtfSaveStyleSheet);
    else if (name == "rtfunicodetoansi")
      ReadDocFlag(v, rtf, rvrtfDuplicateUnicode);
    else if (name == "rtfemftowmf")
      ReadDocFlag(v, rtf, rvrtfSaveEMFAsWMF);
    else if (name == "rtftransformjpeg") {
      // Sense reversed as in the writer: "1" removes the option that keeps JPEG as it is.
      if (v == u"1") rtf.Exclude(rvrtfSaveJpegAsJpeg);
      if (v == u"0") rtf.Include(rvrtfSaveJpegAsJpeg);
    } else if (name == "rtfdefaultimgformat") {
      if (l == u"bmp") rtf.Include(rvrtfSaveBitmapDefault);
      if (l == u"wmf") rtf.Exclude(rvrtfSaveBitmapDefault);
      if (l == u"emf") {
        // The bitmap option must go, because the writer looks at it first and would still report
        // "bmp" after EMF was chosen.
        rtf.Exclude(rvrtfSaveBitmapDefault);
        rtf.Include(rvrtfSaveEMFDefault);
      }
    } else if (ed && name == "cleartagbystylechange")
      ReadDocFlag(v, eo, rvoClearTagOnStyleApp);
    else if (ed && name == "ctrljump")
      ReadDocFlag(v, eo, rvoCtrlJumps);
    else if (ed && name == "ignoreenter")
      ReadDocFlag(v, eo, rvoDoNotWantReturns);
    else if (ed && name == "ignoretab") {
      if (v == u"1") eo.Exclude(rvoWantTabs);
      if (v == u"0") eo.Include(rvoWantTabs);
    } else if (ed && name == "langautoswitch")
      ReadDocFlag(v, eo, rvoAutoSwitchLang);
    else if (!ed && name == "tabnavigation") {
      if (l == u"none") Viewer->SetTabNavigation(rvtnNone);
      if (l == u"tab") Viewer->SetTabNavigation(rvtnTab);
      if (l == u"ctrltab") Viewer->SetTabNavigation(rvtnCtrlTab);
    } else if (!ed && name == "allowselection")
      ReadDocFlag(v, opt, rvoAllowSelection);
    else {
      // Names not matched above are looked up in both tables. A name found in neither is ignored,
      // which is also what happens to an editor attribute such as "ctrljump" when the viewer isn't
      // an editor.
      for (const TFlagAttr& a : ViewerOptionAttrs)
        if (name == a.Name) ReadDocFlag(v, opt, a.Option);
      for (const TRVFFlagAttr& a : RVFAttrs)
        if (name == a.Name) ReadDocFlag(v, rvf, a.Option);
    }
  }
  // Each set is assigned once with all its changes, so the viewer doesn't go through a half-read
  // combination of options.
  Viewer->SetOptions(opt);
  Viewer->SetRTFOptions(rtf);
  Viewer->SetRVFOptions(rvf);
  if (ed) ed->SetEditorOptions(eo);
}
