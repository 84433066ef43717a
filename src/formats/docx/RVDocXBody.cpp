// The DOCX body writer: the items of one document as WordprocessingML paragraphs, runs, hyperlinks,
// bookmarks and breaks. Items and tables write their own content; this unit decides where
// paragraphs start and end and writes the paragraph and run properties.
#include "formats/docx/RVDocXWrite.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "engine/document/CustomRVData.h"
#include "engine/document/RVDocParams.h"
#include "engine/document/RVLayoutInfo.h"
#include "engine/document/RVMarkerItem.h"
#include "engine/document/RVSavingData.h"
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
      target = item->Tag;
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
    TRVParaInfoProperties props;
    TRVTabInfos* parentTabs = nullptr;
    if (Templates) {
      TRVStyleTemplate* t = St->StyleTemplates()->FindItemById(p->StyleTemplateId);
      if (t && t != St->StyleTemplates()->NormalStyleTemplate()) {
        TRVAnsiString v;
        OOXMLIntValElement("pStyle", t->GetIndex(), v);
        s += v;
      }
      TRVStyleTemplate::UpdateModifiedParaStyleProperties(t, p);
      props = p->ModifiedProperties;
      if (t) parentTabs = t->GetTabs();
    } else {
      props = p->CalculateModifiedProperties2(AllParaStyleProperties);
    }
    auto* marker = dynamic_cast<TRVMarkerItemInfo*>(Doc->GetItem(propsItem));
    TRVListLevel* L = marker ? marker->GetLevelInfo(St) : nullptr;
    TRVStyleLength minTab = 0;
    if (L) {
      props.Exclude(rvpiFirstIndent);
      props.Exclude(rvpiLeftIndent);
      minTab = L->FirstIndent + L->LeftIndent;
    }
    s += p->GetOOXMLStr(St, minTab, parentTabs, props);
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

  std::string RunProperties(int TextStyle, int ItemNo, bool Symbol, const std::string& Additional) {
    std::string s = Additional;
    if (TextStyle >= 0 && TextStyle < St->TextStyles()->Count()) {
      TFontInfo* f = St->TextStyles()->Items(TextStyle);
      TRVFontInfoProperties props;
      if (Templates) {
        TRVStyleTemplate* t = St->StyleTemplates()->FindItemById(f->StyleTemplateId);
        if (t) {
          TRVAnsiString v;
          OOXMLValElement("rStyle", "c" + I(t->GetIndex()), v);
          s += v;
        }
        const int paraNo = Doc->GetItem(ItemNo)->ParaNo;
        TRVStyleTemplate* pt =
            paraNo >= 0 && paraNo < St->ParaStyles()->Count()
                ? St->StyleTemplates()->FindItemById(St->ParaStyles()->Items(paraNo)->StyleTemplateId)
                : nullptr;
        TRVStyleTemplate::UpdateModifiedTextStyleProperties(t, f, pt);
        props = f->ModifiedProperties;
      } else {
        props = f->CalculateModifiedProperties2(AllTextStyleProperties);
      }
      if (Symbol) props.Exclude(rvfiFontName);
      s += f->GetOOXMLStr(St, props);
      s += Extra(rv_docxs_TextStyle, f, -1, TextStyle);
    }
    if (HiddenParent || Doc->IsHiddenItem(ItemNo)) s += "<w:vanish/>";
    return s.empty() ? s : "<w:rPr>" + s + "</w:rPr>";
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

void rvdocxwriter::SaveOOXMLDocumentToStream(TCustomRVData& Data, TStream* Stream, const TRVUnicodeString& Path,
                                             TRVDocXSavingData* SavingData, TObject* /*Background*/, TColor Color,
                                             bool HiddenParent, bool InCell, bool RootDocument, bool SelectionOnly) {
  using namespace rvdocxbody_detail;
  TRVStyle* st = Data.GetRVStyle();
  TRVDataRootProperties* rp = Data.GetRootProperties();
  const bool mainPart = SavingData->CurPart == rvdocxpMain;
  const TRVDocXPart part = SavingData->CurPart;
  const char* rootName = part == rvdocxpHeader || part == rvdocxpHeader1 || part == rvdocxpHeaderEven   ? "hdr"
                         : part == rvdocxpFooter || part == rvdocxpFooter1 || part == rvdocxpFooterEven ? "ftr"
                                                                                                        : "document";
  if (RootDocument) {
    TRVAnsiString ns;
    OOXMLNamespaceDecls({"o", "r", "m", "v", "wp", "w10", "w", "wp14", "w14", "wne", "wps", "mc"}, ns);
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<w:" + std::string(rootName) +
                    " " + std::string(ns) + " mc:Ignorable=\"wp14\">";
    if (mainPart && Color != clNone && Color != clWindow)
      s += "<w:background w:color=\"" + std::string(GetOOXMLColorStr(Color, true)) + "\"/>";
    if (mainPart) s += "<w:body>";
    Put(Stream, s);
  }
  int startNo = -1, startOffs = 0, endNo = -1, endOffs = 0;
  TRVMultiDrawItemPart *startPart = nullptr, *endPart = nullptr;
  TCustomRVItemInfo* selected = nullptr;
  if (st && st->ParaStyles()->Count() > 0)
    Data.GetSaveScopeRange(Data.GetRVFSaveScope(SelectionOnly), startNo, startOffs, endNo, endOffs, startPart, endPart,
                           selected);
  const bool valid = startNo >= 0 && endNo >= startNo && endNo < Data.ItemCount();
  if (valid) {
    Data.NumberPendingJumps();
    TBodyWriter w{&Data,        Stream,           st, SavingData, Data.GetRootEvents(), rp && rp->UseStyleTemplates,
                  HiddenParent, Data.FFirstJumpNo};
    w.FirstParaItem = Data.GetFirstParaItem(startNo);
    int progress = 0;
    bool reporting = false;
    if (RootDocument && mainPart) {
      reporting = Data.SaveProgressInit(progress, endNo - startNo + 1, rvloDocXWrite);
      SavingData->CallProgress = reporting;
    }
    const bool oneTextItem = startNo == endNo && Data.GetItem(startNo)->StyleNo >= 0;
    // Whether a paragraph has been opened by this call: a selection whose first item is skipped
    // opens its paragraph at the first item actually written, so no run stands outside a w:p.
    for (int i = startNo; i <= endNo; ++i) {
      TCustomRVItemInfo* item = Data.GetItem(i);
      const bool isText = item->StyleNo >= 0;
      if (i == startNo && !isText && startOffs >= 1 && startNo < endNo) continue;
      if (i == endNo && !isText && endOffs <= 0 && startNo < endNo) continue;
      if (!oneTextItem && isText) {
        const int len = Data.GetItemTextLength(i);
        if (i == startNo && len > 0 && startOffs >= len + 1) continue;
        if (i == endNo && len > 0 && endOffs <= 1) continue;
      }
      if (item->GetPageBreakBefore() && !(i == 0 && Data.GetFlags().Contains(rvflRoot)) && Data.IsParaStart(i)) {
        w.CloseParagraph();
        Put(Stream, "<w:p><w:r><w:br w:type=\"page\"/></w:r></w:p>");
      }
      if (!item->GetBoolValue(rvbpDocXInRun)) {
        w.CloseParagraph();
        item->SaveOOXML(Stream, &Data, i, SavingData, HiddenParent);
      } else {
        if (w.OpenPara < 0 || Data.IsParaStart(i)) {
          w.CloseParagraph();
          Put(Stream, "<w:p>");
          w.OpenPara = item->ParaNo;
          w.WriteParaProperties(item->ParaNo, i);
          if (item->GetClearLeft() || item->GetClearRight())
            Put(Stream, "<w:r><w:rPr><w:sz w:val=\"1\"/></w:rPr>" + GetOOXMLBreak(item) + "</w:r>");
        }
        w.UpdateHyperlink(i);
        if (item->GetBR()) Put(Stream, "<w:r>" + GetOOXMLBreak(item) + "</w:r>");
        if (item->Checkpoint) Put(Stream, GetOOXMLCheckpointStr(Data, item->Checkpoint, SavingData));
        TRVUnicodeString handled;
        const bool byHandler = w.Ev && w.Ev->SaveItemToFile(Path, &Data, i, rvsfDocX, handled);
        if (isText) {
          const int ts = Data.GetActualStyle(item);
          const bool known = ts >= 0 && ts < st->TextStyles()->Count();
          TFontInfo* f = known ? st->TextStyles()->Items(ts) : nullptr;
          const bool code = f && TextStyleFitsFormat(st, ts, rvteoDocXCode) && f->Options.Contains(rvteoDocXCode);
          const bool inRunCode =
              f && TextStyleFitsFormat(st, ts, rvteoDocXInRunCode) && f->Options.Contains(rvteoDocXInRunCode);
          if (f && (TextStyleFitsFormat(st, ts, rvteoDocXCode) || inRunCode)) {
            TRVUnicodeString t = Data.GetItemTextW(i);
            if (i == endNo)
              t = t.substr(0, static_cast<std::size_t>(std::max(0, std::min<int>(endOffs - 1, t.size()))));
            if (i == startNo)
              t = t.substr(static_cast<std::size_t>(std::max(0, std::min<int>(startOffs - 1, t.size()))));
            const std::string text = byHandler           ? UnicodeToUtf8(handled)
                                     : code || inRunCode ? UnicodeToUtf8(t)
                                                         : std::string(OOXMLEncodeText(t));
            if (code) {
              Put(Stream, text);
            } else {
              const bool symbol = f->IsSymbolCharset();
              Put(Stream, "<w:r>" + w.RunProperties(ts, i, symbol, std::string()));
              if (inRunCode) {
                Put(Stream, text);
              } else if (symbol && !byHandler) {
                std::string s;
                const std::string font(OOXMLEncodeAttrValue(f->FontName));
                for (char16_t c : t) {
                  char hex[5];
                  std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(c));
                  s += "<w:sym w:font=\"" + font + "\" w:char=\"" + hex + "\"/>";
                }
                Put(Stream, s);
              } else {
                OOXMLWriteTextElement(*Stream, "w:t", text);
              }
              Put(Stream, "</w:r>");
            }
          }
        } else {
          const int ts = Data.GetActualTextStyle(item);
          const bool needsStyle = item->StyleNo == ItemKindListMarker || item->GetAssociatedTextStyleNo() >= 0;
          const bool fits =
              ts >= 0 && ts < st->TextStyles()->Count() &&
              (TextStyleFitsFormat(st, ts, rvteoDocXCode) || TextStyleFitsFormat(st, ts, rvteoDocXInRunCode));
          if (!needsStyle || fits) {
            item->SaveOOXMLBeforeRun(Stream, &Data, i, SavingData, HiddenParent);
            if (!item->GetBoolValue(rvbpDocXOnlyBeforeAfter)) {
              const std::string add(item->GetAdditionalOOXMLRunProperties(&Data, i, SavingData));
              Put(Stream, "<w:r>" + w.RunProperties(needsStyle ? ts : -1, i, false, add));
              if (byHandler)
                Put(Stream, UnicodeToUtf8(handled));
              else
                item->SaveOOXML(Stream, &Data, i, SavingData, HiddenParent);
              Put(Stream, "</w:r>");
            }
            item->SaveOOXMLAfterRun(Stream, &Data, i, SavingData, HiddenParent);
          }
        }
      }
      if (reporting) Data.SaveProgressRun(progress, i - startNo, endNo - startNo + 1, rvloDocXWrite);
    }
    w.CloseParagraph();
    if (InCell && Data.ItemCount() > 0 && !Data.GetItem(Data.ItemCount() - 1)->GetBoolValue(rvbpDocXInRun))
      Put(Stream, HiddenParent ? "<w:p><w:pPr><w:rPr><w:vanish/></w:rPr></w:pPr></w:p>" : "<w:p/>");
    if (reporting) Data.SaveProgressDone(rvloDocXWrite);
  }
  if (RootDocument) {
    std::string s;
    if (mainPart) {
      TRVDataRootEvents* ev = Data.GetRootEvents();
      const std::string extra = ev ? std::string(ev->GetExtraDocXCode(rv_docxs_SectProps, nullptr, -1, -1)) : "";
      TRVDocParameters* dp =
          rp && rp->RTFOptions.Contains(rvrtfSaveDocParameters) ? Data.GetDocParameters(false) : nullptr;
      if (dp || !SavingData->SectProps.empty() || !extra.empty()) {
        Put(Stream, "<w:sectPr>" + std::string(SavingData->SectProps));
        if (dp) dp->SaveOOXMLSectionProperties(Stream);
        s = extra + "</w:sectPr>";
      }
      s += "</w:body>";
    }
    Put(Stream, s + "</w:" + rootName + ">");
  }
}
