// The DOCX body writer: the items of one document as WordprocessingML paragraphs, runs, hyperlinks,
// bookmarks and breaks. Items and tables write their own content; this unit decides where
// paragraphs start and end and writes the paragraph and run properties.
#include "formats/docx/RVDocXWrite.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/document/CustomRVData.h"
#include "engine/document/RVDocParams.h"
#include "engine/document/RVLayoutInfo.h"
#include "engine/document/RVMarkerItem.h"
#include "engine/document/RVSavingData.h"
#include "engine/foundation/RVFileFuncs.h"
#include "engine/foundation/RVOOXMLFuncs.h"
#include "engine/foundation/RVRTFFuncs.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ListInfo.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVStyle.h"
#include "engine/styles/StyleTemplate.h"
#include "platform/base/SysUtils.h"

namespace rvdocxbody_detail {

void Put(TStream* Stream, const std::string& s) {
  if (!s.empty()) Stream->WriteBuffer(s.data(), static_cast<int>(s.size()));
}

std::string I(int v) { return std::to_string(v); }

// Text as the content of an XML element, appended to Out: control characters (but tabs) and the
// non-characters FFFE and FFFF as "?", UTF-8 (an unpaired surrogate as U+FFFD), and "&", "<", ">"
// as entities. The same bytes as OOXMLEncodeText, without its intermediate copies.
void AppendXmlText(std::string& Out, std::u16string_view Text) {
  const std::size_t n = Text.size();
  for (std::size_t i = 0; i < n;) {
    // A stretch of characters that need nothing goes in one append.
    std::size_t j = i;
    while (j < n) {
      const char16_t c = Text[j];
      if (c >= 0x80 || c < 32 || c == u'&' || c == u'<' || c == u'>') break;
      ++j;
    }
    if (j > i) {
      const std::size_t at = Out.size();
      Out.resize(at + (j - i));
      char* d = Out.data() + at;
      for (std::size_t k = i; k < j; ++k) *d++ = static_cast<char>(Text[k]);
      i = j;
      if (i == n) break;
    }
    char32_t c = Text[i++];
    if (c < 0x80) {
      if (c == u'&')
        Out += "&amp;";
      else if (c == u'<')
        Out += "&lt;";
      else if (c == u'>')
        Out += "&gt;";
      else
        Out += c == u'\t' ? '\t' : '?';
      continue;
    }
    if (c == 0xFFFE || c == 0xFFFF) {
      Out += '?';
      continue;
    }
    if (c >= 0xD800 && c <= 0xDBFF && i < n && Text[i] >= 0xDC00 && Text[i] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (Text[i] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x800) {
      Out += static_cast<char>(0xC0 | (c >> 6));
      Out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      Out += static_cast<char>(0xE0 | (c >> 12));
      Out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      Out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      Out += static_cast<char>(0xF0 | (c >> 18));
      Out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      Out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      Out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
}

std::string GetOOXMLBreak(const TCustomRVItemInfo* Item) {
  const bool l = Item->GetClearLeft(), r = Item->GetClearRight();
  if (!l && !r) return "<w:br/>";
  return std::string("<w:br w:type=\"textWrapping\" w:clear=\"") + (l && r ? "all" : l ? "left" : "right") + "\"/>";
}

// The state of one call: the open paragraph and hyperlink.
struct TBodyWriter {
  TCustomRVData* Doc;
  TStream* Stream;
  TRVStyle* St;
  TRVDocXSavingData* SD;
  TRVDataRootEvents* Ev;
  bool Templates;
  bool HiddenParent;
  int FirstJumpNo;
  int OpenPara = -1;
  int FirstParaItem = -1;
  TRVUnicodeString LinkTarget{}, LinkAnchor{}, LinkExtras{};
  // A run's markup is joined here before it goes to the stream in one write.
  std::string Buf{};
  // The properties a text style gives a run and a paragraph style a paragraph, made once a call
  // (styles without templates only, whose properties depend on the style alone): the run's by
  // style and whether the run is a symbol run, the paragraph's by style and list indents.
  std::vector<std::string> RunCache[2]{};
  std::vector<char> RunCached[2]{};
  std::map<std::tuple<int, bool, TRVStyleLength>, std::string> ParaCache{};

  std::string Extra(int Area, TObject* Obj, int I1, int I2) const {
    return Ev ? std::string(Ev->GetExtraDocXCode(Area, Obj, I1, I2)) : std::string();
  }

  void CloseHyperlink() {
    if (!LinkTarget.empty() || !LinkAnchor.empty()) Put(Stream, "</w:hyperlink>");
    LinkTarget.clear();
    LinkAnchor.clear();
    LinkExtras.clear();
  }

  void OpenHyperlink() {
    std::string s = "<w:hyperlink";
    if (!LinkTarget.empty()) {
      TRVStringList* links = SD->CurCatalog()->Hyperlinks();
      links->AddUnicodeString(LinkTarget);
      s += " r:id=\"hrId" + I(links->Count()) + "\"";
    }
    if (!LinkExtras.empty()) s += "  " + UnicodeToUtf8(LinkExtras);
    if (!LinkAnchor.empty())
      s += " w:anchor=\"" + std::string(OOXMLEncodeUrl(LinkAnchor, Doc->GetOptions().Contains(rvoPercentEncodedURL))) +
           "\"";
    Put(Stream, s + ">");
  }

  void UpdateHyperlink(int ItemNo) {
    TCustomRVItemInfo* item = Doc->GetItem(ItemNo);
    if (!item->GetBoolValueEx(rvbpJump, St)) {
      CloseHyperlink();
      return;
    }
    TRVUnicodeString target, extras, anchor;
    if (Ev)
      Ev->WriteHyperlink(item->JumpID + FirstJumpNo, Doc, ItemNo, rvsfDocX, target, extras);
    else
      target = AbsoluteLinkTarget(item->Tag);
    SplitURLAnchor(target, anchor);
    if (target.size() > 1 && target[1] == u':') target = u"file:///" + target;
    if (target == LinkTarget && anchor == LinkAnchor && extras == LinkExtras) return;
    CloseHyperlink();
    LinkTarget = target;
    LinkAnchor = anchor;
    LinkExtras = extras;
    if (!LinkTarget.empty() || !LinkAnchor.empty()) OpenHyperlink();
  }

  void CloseParagraph() {
    if (OpenPara < 0) return;
    CloseHyperlink();
    Put(Stream, "</w:p>");
    OpenPara = -1;
  }

  void WriteParaProperties(int ParaNo, int ItemNo) {
    const int propsItem = FirstParaItem >= 0 ? FirstParaItem : ItemNo;
    FirstParaItem = -1;
    if (ParaNo < 0 || ParaNo >= St->ParaStyles()->Count()) ParaNo = 0;  // a damaged reference
    TParaInfo* p = St->ParaStyles()->Items(ParaNo);
    std::string s;
    auto* marker = dynamic_cast<TRVMarkerItemInfo*>(Doc->GetItem(propsItem));
    TRVListLevel* L = marker ? marker->GetLevelInfo(St) : nullptr;
    // In a list the level gives the indents, and the first tab stop stands after them.
    const TRVStyleLength minTab = L ? L->FirstIndent + L->LeftIndent : 0;
    auto exclude = [&](TRVParaInfoProperties& props) {
      if (!L) return;
      props.Exclude(rvpiFirstIndent);
      props.Exclude(rvpiLeftIndent);
    };
    if (Templates) {
      TRVStyleTemplate* t = St->StyleTemplates()->FindItemById(p->StyleTemplateId);
      if (t && t != St->StyleTemplates()->NormalStyleTemplate()) {
        TRVAnsiString v;
        OOXMLIntValElement("pStyle", t->GetIndex(), v);
        s += v;
      }
      TRVStyleTemplate::UpdateModifiedParaStyleProperties(t, p);
      TRVParaInfoProperties props = p->ModifiedProperties;
      exclude(props);
      s += p->GetOOXMLStr(St, minTab, t ? t->GetTabs() : nullptr, props);
    } else {
      std::string& cached = ParaCache[{ParaNo, L != nullptr, minTab}];
      if (cached.empty()) {
        TRVParaInfoProperties props = p->CalculateModifiedProperties2(AllParaStyleProperties);
        exclude(props);
        cached = " " + p->GetOOXMLStr(St, minTab, nullptr, props);  // a space: made, even when empty
      }
      s.append(cached, 1);
    }
    if (L && SD->ListOverrideOffsetsList1 && SD->ListOverrideOffsetsList2 && marker->ListNo >= 0 &&
        marker->ListNo < SD->ListOverrideOffsetsList2->Count()) {
      // A marker after a restart refers to the restart's numId, as in RTF.
      int numId;
      if (marker->HasOwnNumbering(St)) {
        numId = SD->ListOverrideOffsetsList1->Get(marker->ListNo) + 1;
        SD->ListOverrideOffsetsList1->Put(marker->ListNo, numId);
        SD->ListRestartsInForce.Restart(marker->ListNo, marker->Level, numId);
      } else {
        numId = SD->ListRestartsInForce.GoOn(marker->ListNo, marker->Level,
                                             SD->ListOverrideOffsetsList2->Get(marker->ListNo));
      }
      s += "<w:numPr><w:ilvl w:val=\"" + I(marker->Level) + "\"/><w:numId w:val=\"" + I(numId) + "\"/></w:numPr>";
    }
    if (SD->SavePageBreakBeforePara) {
      s += "<w:pageBreakBefore/>";
      SD->SavePageBreakBeforePara = false;
    }
    if (HiddenParent || Doc->IsHiddenParaEnd(Doc->GetFirstParaItem(propsItem))) s += "<w:rPr><w:vanish/></w:rPr>";
    s += Extra(rv_docxs_ParaStyle, Doc, propsItem, ParaNo);
    if (!s.empty()) Put(Stream, "<w:pPr>" + s + "</w:pPr>");
  }

  // The run's properties element appended to Out (nothing when it would be empty).
  void AppendRunProperties(std::string& Out, int TextStyle, int ItemNo, bool Symbol, const std::string& Additional) {
    const std::size_t start = Out.size();
    Out += "<w:rPr>";
    const std::size_t content = Out.size();
    Out += Additional;
    if (TextStyle >= 0 && TextStyle < St->TextStyles()->Count()) {
      TFontInfo* f = St->TextStyles()->Items(TextStyle);
      if (Templates) {
        Out += TemplateRunProperties(f, ItemNo, Symbol);
      } else {
        const int sym = Symbol ? 1 : 0;
        const auto n = static_cast<std::size_t>(St->TextStyles()->Count());
        if (RunCached[sym].size() != n) {
          RunCached[sym].assign(n, 0);
          RunCache[sym].assign(n, std::string());
        }
        const auto k = static_cast<std::size_t>(TextStyle);
        if (!RunCached[sym][k]) {
          TRVFontInfoProperties props = f->CalculateModifiedProperties2(AllTextStyleProperties);
          if (Symbol) props.Exclude(rvfiFontName);
          RunCache[sym][k] = f->GetOOXMLStr(St, props);
          RunCached[sym][k] = 1;
        }
        Out += RunCache[sym][k];
      }
      if (Ev) Out += Extra(rv_docxs_TextStyle, f, -1, TextStyle);
    }
    if (HiddenParent || Doc->IsHiddenItem(ItemNo)) Out += "<w:vanish/>";
    if (Out.size() == content)
      Out.resize(start);
    else
      Out += "</w:rPr>";
  }

  std::string RunProperties(int TextStyle, int ItemNo, bool Symbol, const std::string& Additional) {
    std::string s;
    AppendRunProperties(s, TextStyle, ItemNo, Symbol, Additional);
    return s;
  }

  // The style's properties of a run with style templates: the character template and what the
  // style changes against it and the paragraph's template.
  std::string TemplateRunProperties(TFontInfo* f, int ItemNo, bool Symbol) {
    std::string s;
    TRVStyleTemplate* t = St->StyleTemplates()->FindItemById(f->StyleTemplateId);
    if (t) {
      TRVAnsiString v;
      OOXMLValElement("rStyle", "c" + I(t->GetIndex()), v);
      s += v;
    }
    const int paraNo = Doc->GetItem(ItemNo)->ParaNo;
    TRVStyleTemplate* pt = paraNo >= 0 && paraNo < St->ParaStyles()->Count()
                               ? St->StyleTemplates()->FindItemById(St->ParaStyles()->Items(paraNo)->StyleTemplateId)
                               : nullptr;
    TRVStyleTemplate::UpdateModifiedTextStyleProperties(t, f, pt);
    TRVFontInfoProperties props = f->ModifiedProperties;
    if (Symbol) props.Exclude(rvfiFontName);
    s += f->GetOOXMLStr(St, props);
    return s;
  }
};

}  // namespace rvdocxbody_detail

TRVAnsiString rvdocxwriter::GetOOXMLCheckpointStr(TCustomRVData& /*Data*/, TRVCPInfo* CP,
                                                  TRVDocXSavingData* SavingData) {
  if (!CP || CP->Name.empty() || SavingData->CurInBoxFallback) return {};
  using rvdocxbody_detail::I;
  const std::string id = I(SavingData->BookmarkIndex++);
  return "<w:bookmarkStart w:id=\"" + id + "\" w:name=\"" +
         std::string(OOXMLEncodeAttrValue(RTFMakeBookmarkName(CP->Name))) + "\"/><w:bookmarkEnd w:id=\"" + id + "\"/>";
}

namespace rvdocxbody_detail {

// The range of a save: items StartNo..EndNo, the first from StartOffs, the last up to EndOffs.
struct TSaveRange {
  int StartNo = -1, StartOffs = 0, EndNo = -1, EndOffs = 0;
};

const char* PartRootName(TRVDocXPart Part) {
  if (Part == rvdocxpHeader || Part == rvdocxpHeader1 || Part == rvdocxpHeaderEven) return "hdr";
  if (Part == rvdocxpFooter || Part == rvdocxpFooter1 || Part == rvdocxpFooterEven) return "ftr";
  return "document";
}

void WriteDocumentStart(TStream* Stream, const char* RootName, bool MainPart, TColor Color) {
  TRVAnsiString ns;
  OOXMLNamespaceDecls({"o", "r", "m", "v", "wp", "w10", "w", "wp14", "w14", "wne", "wps", "mc"}, ns);
  std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<w:" + std::string(RootName) + " " +
                  std::string(ns) + " mc:Ignorable=\"wp14\">";
  if (MainPart && Color != clNone && Color != clWindow)
    s += "<w:background w:color=\"" + std::string(GetOOXMLColorStr(Color, /*Auto=*/true)) + "\"/>";
  if (MainPart) s += "<w:body>";
  Put(Stream, s);
}

// The main part ends with the section's properties (the document's parameters when they are
// saved, and what the events add) and the body.
void WriteDocumentEnd(TCustomRVData& Data, TStream* Stream, TRVDocXSavingData* SavingData, const char* RootName,
                      bool MainPart) {
  std::string s;
  if (MainPart) {
    TRVDataRootProperties* rp = Data.GetRootProperties();
    TRVDataRootEvents* ev = Data.GetRootEvents();
    const std::string extra = ev ? std::string(ev->GetExtraDocXCode(rv_docxs_SectProps, nullptr, -1, -1)) : "";
    TRVDocParameters* dp =
        rp && rp->RTFOptions.Contains(rvrtfSaveDocParameters) ? Data.GetDocParameters(/*AllowCreate=*/false) : nullptr;
    if (dp || !SavingData->SectProps.empty() || !extra.empty()) {
      Put(Stream, "<w:sectPr>" + std::string(SavingData->SectProps));
      if (dp) dp->SaveOOXMLSectionProperties(Stream);
      s = extra + "</w:sectPr>";
    }
    s += "</w:body>";
  }
  Put(Stream, s + "</w:" + RootName + ">");
}

// Whether item I at an end of the range holds nothing of it: an object the range starts after or
// ends before, a text it starts after its end or ends at its start.
bool OutsideRange(TCustomRVData& Data, int I, const TSaveRange& R, bool OneTextItem) {
  const bool isText = Data.GetItem(I)->StyleNo >= 0;
  if (I == R.StartNo && !isText && R.StartOffs >= 1 && R.StartNo < R.EndNo) return true;
  if (I == R.EndNo && !isText && R.EndOffs <= 0 && R.StartNo < R.EndNo) return true;
  if (!OneTextItem && isText) {
    const int len = Data.GetItemTextLength(I);
    if (I == R.StartNo && len > 0 && R.StartOffs >= len + 1) return true;
    if (I == R.EndNo && len > 0 && R.EndOffs <= 1) return true;
  }
  return false;
}

// The run of text item I (its part inside the range), as code, as symbols or as text; the
// handler's text instead when it gave one (ByHandler).
void WriteTextRun(TBodyWriter& W, int I, const TSaveRange& R, bool ByHandler, const TRVUnicodeString& Handled) {
  TCustomRVData& Data = *W.Doc;
  TRVStyle* st = W.St;
  const int ts = Data.GetActualStyle(Data.GetItem(I));
  const bool known = ts >= 0 && ts < st->TextStyles()->Count();
  TFontInfo* f = known ? st->TextStyles()->Items(ts) : nullptr;
  const bool code = f && TextStyleFitsFormat(st, ts, rvteoDocXCode) && f->Options.Contains(rvteoDocXCode);
  const bool inRunCode =
      f && TextStyleFitsFormat(st, ts, rvteoDocXInRunCode) && f->Options.Contains(rvteoDocXInRunCode);
  if (!f || !(TextStyleFitsFormat(st, ts, rvteoDocXCode) || inRunCode)) return;
  std::u16string_view t = Data.GetItemTextW(I);
  if (I == R.EndNo) t = t.substr(0, static_cast<std::size_t>(std::max(0, std::min<int>(R.EndOffs - 1, t.size()))));
  if (I == R.StartNo) t = t.substr(static_cast<std::size_t>(std::max(0, std::min<int>(R.StartOffs - 1, t.size()))));
  if (code) {
    Put(W.Stream, ByHandler ? UnicodeToUtf8(Handled) : UnicodeToUtf8(t));
    return;
  }
  const bool symbol = f->IsSymbolCharset();
  std::string& b = W.Buf;
  b.clear();
  b += "<w:r>";
  W.AppendRunProperties(b, ts, I, symbol, std::string());
  if (inRunCode) {
    b += ByHandler ? UnicodeToUtf8(Handled) : UnicodeToUtf8(t);
  } else if (symbol && !ByHandler) {
    const std::string font(OOXMLEncodeAttrValue(f->FontName));
    for (char16_t c : t) {
      char hex[5];
      std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(c));
      b += "<w:sym w:font=\"" + font + "\" w:char=\"" + hex + "\"/>";
    }
  } else {
    // The text element keeps its spaces when it starts or ends with one.
    const std::string handledText = ByHandler ? UnicodeToUtf8(Handled) : std::string();
    const bool preserve = ByHandler ? !handledText.empty() && (handledText.front() == ' ' || handledText.back() == ' ')
                                    : !t.empty() && (t.front() == u' ' || t.back() == u' ');
    b += preserve ? "<w:t xml:space=\"preserve\">" : "<w:t>";
    if (ByHandler)
      b += handledText;
    else
      AppendXmlText(b, t);
    b += "</w:t>";
  }
  b += "</w:r>";
  Put(W.Stream, b);
}

// The run of an object that stands in a run (a marker, a label, a picture...), between what the
// item writes before and after it.
void WriteObjectRun(TBodyWriter& W, int I, bool ByHandler, const TRVUnicodeString& Handled) {
  TCustomRVData& Data = *W.Doc;
  TCustomRVItemInfo* item = Data.GetItem(I);
  TRVStyle* st = W.St;
  const int ts = Data.GetActualTextStyle(item);
  const bool needsStyle = item->StyleNo == ItemKindListMarker || item->GetAssociatedTextStyleNo() >= 0;
  const bool fits = ts >= 0 && ts < st->TextStyles()->Count() &&
                    (TextStyleFitsFormat(st, ts, rvteoDocXCode) || TextStyleFitsFormat(st, ts, rvteoDocXInRunCode));
  if (needsStyle && !fits) return;
  item->SaveOOXMLBeforeRun(W.Stream, &Data, I, W.SD, W.HiddenParent);
  if (!item->GetBoolValue(rvbpDocXOnlyBeforeAfter)) {
    const std::string add(item->GetAdditionalOOXMLRunProperties(&Data, I, W.SD));
    Put(W.Stream, "<w:r>" + W.RunProperties(needsStyle ? ts : -1, I, /*Symbol=*/false, add));
    if (ByHandler)
      Put(W.Stream, UnicodeToUtf8(Handled));
    else
      item->SaveOOXML(W.Stream, &Data, I, W.SD, W.HiddenParent);
    Put(W.Stream, "</w:r>");
  }
  item->SaveOOXMLAfterRun(W.Stream, &Data, I, W.SD, W.HiddenParent);
}

// Item I of the range: a page break before it, then either the item whole outside a paragraph
// (a table, a break) or its run in the open paragraph, which it opens at a paragraph's start.
void WriteItem(TBodyWriter& W, int I, const TSaveRange& R, const TRVUnicodeString& Path) {
  TCustomRVData& Data = *W.Doc;
  TStream* Stream = W.Stream;
  TCustomRVItemInfo* item = Data.GetItem(I);
  if (item->GetPageBreakBefore() && !(I == 0 && Data.GetFlags().Contains(rvflRoot)) && Data.IsParaStart(I)) {
    W.CloseParagraph();
    Put(Stream, "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>");
  }
  if (!item->GetBoolValue(rvbpDocXInRun)) {
    W.CloseParagraph();
    item->SaveOOXML(Stream, &Data, I, W.SD, W.HiddenParent);
    return;
  }
  if (W.OpenPara < 0 || Data.IsParaStart(I)) {
    W.CloseParagraph();
    Put(Stream, "<w:p>");
    W.OpenPara = item->ParaNo;
    W.WriteParaProperties(item->ParaNo, I);
    if (item->GetClearLeft() || item->GetClearRight())
      Put(Stream, "<w:r><w:rPr><w:sz w:val=\"1\"/></w:rPr>" + GetOOXMLBreak(item) + "</w:r>");
  }
  W.UpdateHyperlink(I);
  if (item->GetBR()) Put(Stream, "<w:r>" + GetOOXMLBreak(item) + "</w:r>");
  if (item->Checkpoint) Put(Stream, rvdocxwriter::GetOOXMLCheckpointStr(Data, item->Checkpoint, W.SD));
  TRVUnicodeString handled;
  const bool byHandler = W.Ev && W.Ev->SaveItemToFile(Path, &Data, I, rvsfDocX, handled);
  if (item->StyleNo >= 0)
    WriteTextRun(W, I, R, byHandler, handled);
  else
    WriteObjectRun(W, I, byHandler, handled);
}

}  // namespace rvdocxbody_detail

void rvdocxwriter::SaveOOXMLDocumentToStream(TCustomRVData& Data, TStream* Stream, const TRVUnicodeString& Path,
                                             TRVDocXSavingData* SavingData, TObject* /*Background*/, TColor Color,
                                             bool HiddenParent, bool InCell, bool RootDocument, bool SelectionOnly) {
  using namespace rvdocxbody_detail;
  TRVStyle* st = Data.GetRVStyle();
  TRVDataRootProperties* rp = Data.GetRootProperties();
  const bool mainPart = SavingData->CurPart == rvdocxpMain;
  const char* rootName = PartRootName(SavingData->CurPart);
  if (RootDocument) WriteDocumentStart(Stream, rootName, mainPart, Color);
  TSaveRange r;
  TRVMultiDrawItemPart *startPart = nullptr, *endPart = nullptr;
  TCustomRVItemInfo* selected = nullptr;
  if (st && st->ParaStyles()->Count() > 0)
    Data.GetSaveScopeRange(Data.GetRVFSaveScope(SelectionOnly), r.StartNo, r.StartOffs, r.EndNo, r.EndOffs, startPart,
                           endPart, selected);
  const bool valid = r.StartNo >= 0 && r.EndNo >= r.StartNo && r.EndNo < Data.ItemCount();
  if (valid) {
    Data.NumberPendingJumps();
    TBodyWriter w{&Data,        Stream,           st, SavingData, Data.GetRootEvents(), rp && rp->UseStyleTemplates,
                  HiddenParent, Data.FFirstJumpNo};
    w.FirstParaItem = Data.GetFirstParaItem(r.StartNo);
    int progress = 0;
    bool reporting = false;
    const int count = r.EndNo - r.StartNo + 1;
    if (RootDocument && mainPart) {
      reporting = Data.SaveProgressInit(progress, count, rvloDocXWrite);
      SavingData->CallProgress = reporting;
    }
    const bool oneTextItem = r.StartNo == r.EndNo && Data.GetItem(r.StartNo)->StyleNo >= 0;
    for (int i = r.StartNo; i <= r.EndNo; ++i) {
      if (OutsideRange(Data, i, r, oneTextItem)) continue;
      WriteItem(w, i, r, Path);
      if (reporting) Data.SaveProgressRun(progress, i - r.StartNo, count, rvloDocXWrite);
    }
    w.CloseParagraph();
    if (InCell && Data.ItemCount() > 0 && !Data.GetItem(Data.ItemCount() - 1)->GetBoolValue(rvbpDocXInRun))
      Put(Stream, HiddenParent ? "<w:p><w:pPr><w:rPr><w:vanish/></w:rPr></w:pPr></w:p>" : "<w:p/>");
    if (reporting) Data.SaveProgressDone(rvloDocXWrite);
  }
  if (RootDocument) WriteDocumentEnd(Data, Stream, SavingData, rootName, mainPart);
}
