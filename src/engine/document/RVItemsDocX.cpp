// The WordprocessingML of pictures, image-list bullets, controls, notes and note references: each
// item writes the content of its run (or, for notes, the reference and the note's own element in
// the notes part); the body writer opens and closes the runs around them.
#include <memory>
#include <string>

#include "engine/document/CustomRVData.h"
#include "engine/document/RVBulletItem.h"
#include "engine/document/RVControlItem.h"
#include "engine/document/RVGraphicItem.h"
#include "engine/document/RVLabelItem.h"
#include "engine/document/RVNoteItems.h"
#include "engine/document/RVSavingData.h"
#include "engine/document/RVSeqItem.h"
#include "engine/foundation/RVGrHandler.h"
#include "engine/foundation/RVOOXMLFuncs.h"
#include "engine/styles/RVStyle.h"
#include "platform/base/Classes.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/ImageList.h"

namespace rvitemsdocx_detail {

// Writes items as WordprocessingML in up to three steps: SaveOOXMLBeforeRun opens fields and
// bookmarks, SaveOOXML fills the run, and SaveOOXMLAfterRun closes what was opened. The steps
// share TRVDocXSavingData, which holds the running indexes, the part being written and the text
// box flags; these flags decide which items may appear. Footnotes and endnotes put a reference in
// the body and their content in a separate stream. Sidenotes and text boxes become a floating
// shape after the run, with their document written twice, once as DrawingML and once as VML.
void Put(TStream* Stream, const std::string& s) {
  if (!s.empty()) Stream->WriteBuffer(s.data(), static_cast<std::int64_t>(s.size()));
}

std::string I(std::int64_t v) { return std::to_string(v); }

// A length in style units as EMU; pixels when there is no style sheet.
int Emu(TRVStyle* St, TRVStyleLength V) {
  // One twip is 635 EMU, since an inch is 1440 twips or 914400 EMU. The product is formed in 64
  // bits and narrowed to int only at the end.
  return static_cast<int>(St ? St->GetAsEMU(V) : static_cast<std::int64_t>(TRVStyle::PixelsToTwips(V)) * 635);
}

// The border of a picture or label as a run border: width in eighths of a point, spacing in points.
std::string BorderRunProperty(const TRVRectItemInfo* Item, TCustomRVData* ARVData) {
  // The empty result adds no border property to the run, so callers need no test of their own.
  if (Item->BorderWidth <= 0 || Item->BorderColor == clNone) return {};
  TRVStyle* st = ARVData ? ARVData->GetRVStyle() : nullptr;
  const long double twips = RVTwipsOf(st, Item->BorderWidth);
  const long double points = RVTwipsOf(st, Item->Spacing) / 20.0L;
  // A width of 20 twips is one point and gives w:sz 8; a spacing of 60 twips gives w:space 3.
  return "<w:bdr w:val=\"single\" w:sz=\"" + I(Round(twips * 8 / 20)) + "\" w:space=\"" + I(Round(points)) +
         "\" w:color=\"" + std::string(GetOOXMLColorStr(Item->BorderColor, true)) + "\"/>";
}

// Whether footnotes may be written in the part being written: the main document, headers and
// footers, outside text boxes.
bool FootnotesAllowed(const TRVDocXSavingData* SD) {
  // The test works by exclusion: a part not named here accepts footnotes. Refusing the footnotes
  // part also keeps a footnote inside another footnote from being written.
  return !SD->CurInTextBox && SD->CurPart != rvdocxpFootnotes && SD->CurPart != rvdocxpEndnotes &&
         SD->CurPart != rvdocxpNumbering;
}

}  // namespace rvitemsdocx_detail

// ---- pictures ----

void TRVGraphicItemInfo::SaveOOXML(TStream* Stream, TCustomRVData* ARVData, int, TRVDocXSavingData* SavingData, bool) {
  using namespace rvitemsdocx_detail;
  // Leaving before the indexes move means that an item with no picture uses up neither a drawing
  // number nor an image number.
  TGraphic* g = GetPictureToSave(ARVData);
  if (!g || !SavingData) return;
  TRVStyle* st = ARVData ? ARVData->GetRVStyle() : nullptr;
  // A size set on the item wins over the picture's own. Without a style sheet the picture's pixels
  // are used as they are, which fits Emu, since it reads lengths as pixels in that case.
  const TRVStyleLength w = ImageWidth > 0 ? ImageWidth : st ? st->PixelsToUnits(g->GetWidth()) : g->GetWidth();
  const TRVStyleLength h = ImageHeight > 0 ? ImageHeight : st ? st->PixelsToUnits(g->GetHeight()) : g->GetHeight();
  // The drawing number advances even when the stored file is used again below, so the second
  // drawing of the same picture still has its own number.
  ++SavingData->DrawingIndex;
  std::string name, relId;
  // The key is the item itself. A text box writes its document twice, and this lookup lets the
  // second pass find what the first one stored for the same item.
  const auto stored = SavingData->BoxPictures.find(this);
  if (SavingData->CurInBoxFallback && stored != SavingData->BoxPictures.end()) {
    // The text box's fallback shows the file stored for its shape.
    name = stored->second.first;
    relId = stored->second.second;
  } else {
    // The converted copy, if there is one, is owned here and has to outlive AddGraphic. A null
    // result means that the picture is packed as it stands.
    std::unique_ptr<TGraphic> converted = TRVDocXSavingData::PackagePicture(g);
    TGraphic* pic = converted ? converted.get() : g;
    ++SavingData->ImageIndex;
    name = "img" + I(SavingData->ImageIndex) + "." + UnicodeToUtf8(GraphicHandler->GetGraphicExt(pic));
    TRVStringList* images = SavingData->CurCatalog()->Images();
    images->Add(Utf8ToUnicode(name));
    SavingData->AddGraphic(pic, name);
    // The relation number is the length of the current part's image list, so it must be read after
    // the name is added. The file number comes from a separate counter: the fifth image saved, if
    // second in its part's list, becomes img5 with the relation prId2.
    relId = "prId" + I(images->Count());
    // Outside a text box there is no second pass, so nothing needs to be remembered.
    if (SavingData->CurInTextBox) SavingData->BoxPictures[this] = {name, relId};
  }
  // The height goes before the width in this call, and both are already in EMU.
  OOXMLWriteDrawing(*Stream, OOXMLEncodeAttrValue(Utf8ToUnicode(name)), relId, BackgroundColor, BorderColor,
                    Emu(st, BorderWidth), SavingData->DrawingIndex, Emu(st, OuterHSpacing), Emu(st, OuterVSpacing),
                    VAlign, Emu(st, h), Emu(st, w), Alt);
}

TRVAnsiString TRVGraphicItemInfo::GetAdditionalOOXMLRunProperties(TCustomRVData* ARVData, int, TRVDocXSavingData*) {
  return rvitemsdocx_detail::BorderRunProperty(this, ARVData);
}

// ---- labels ----

TRVAnsiString TRVLabelItemInfo::GetAdditionalOOXMLRunProperties(TCustomRVData* ARVData, int, TRVDocXSavingData*) {
  return rvitemsdocx_detail::BorderRunProperty(this, ARVData);
}

// ---- image-list bullets and hot spots ----

void TRVBulletItemInfo::SaveOOXML(TStream* Stream, TCustomRVData* ARVData, int, TRVDocXSavingData* SavingData, bool) {
  using namespace rvitemsdocx_detail;
  if (!SavingData) return;
  TRVStyle* st = ARVData ? ARVData->GetRVStyle() : nullptr;
  // Without an image list both sizes are 0; whether a drawing is written at all depends on the
  // relation id below.
  const int wPx = ImageList ? ImageList->GetWidth() : 0, hPx = ImageList ? ImageList->GetHeight() : 0;
  const TRVStyleLength w = st ? st->PixelsToUnits(wPx) : wPx, h = st ? st->PixelsToUnits(hPx) : hPx;
  ++SavingData->DrawingIndex;
  TRVAnsiString relId, fileName;
  SavingData->AddImageListImage(ImageList, ImageIndex, relId, fileName);
  // No relation id means there is no image to point at. An empty text element then stands in for
  // the drawing as the content of the run.
  if (relId.empty()) {
    Put(Stream, "<w:t/>");
    return;
  }
  OOXMLWriteDrawing(*Stream, OOXMLEscapeAnsiText(fileName, /*EscapeQuotes=*/true, /*ReplaceControls=*/false), relId,
                    clNone, clNone, 0, SavingData->DrawingIndex, Emu(st, OuterHSpacing), Emu(st, OuterVSpacing), VAlign,
                    Emu(st, h), Emu(st, w), Alt);
}

// ---- controls ----

void TRVControlItemInfo::SaveOOXML(TStream* Stream, TCustomRVData* ARVData, int ItemNo, TRVDocXSavingData*, bool) {
  TRVDataRootEvents* ev = ARVData ? ARVData->GetRootEvents() : nullptr;
  // Only the application can describe a control, so without a handler, or without the control, the
  // run stays empty.
  if (!ev || !ev->OnSaveComponentToFile || !Control) return;
  // The handler's answer goes into the run unchanged apart from the conversion to UTF-8, so it has
  // to be markup that may stand inside a run.
  rvitemsdocx_detail::Put(Stream, UnicodeToUtf8(ev->OnSaveComponentToFile(u"", Control, ARVData, ItemNo, rvsfDocX)));
}

// ---- footnotes and endnotes ----

// A sidenote's number is a SEQ field around its run; footnotes and endnotes write nothing there.
void TCustomRVNoteItemInfo::SaveOOXMLBeforeRun(TStream* Stream, TCustomRVData* ARVData, int ItemNo,
                                               TRVDocXSavingData* SavingData, bool HiddenParent) {
  if (Is<TRVSidenoteItemInfo>()) TRVSeqItemInfo::SaveOOXMLBeforeRun(Stream, ARVData, ItemNo, SavingData, HiddenParent);
}
void TCustomRVNoteItemInfo::SaveOOXMLAfterRun(TStream* Stream, TCustomRVData* ARVData, int ItemNo,
                                              TRVDocXSavingData* SavingData, bool HiddenParent) {
  // The condition is the same as in SaveOOXMLBeforeRun, so the number field is closed exactly when
  // it was opened.
  if (Is<TRVSidenoteItemInfo>()) TRVSeqItemInfo::SaveOOXMLAfterRun(Stream, ARVData, ItemNo, SavingData, HiddenParent);
}

void TCustomRVNoteItemInfo::SaveOOXML(TStream* Stream, TCustomRVData* ARVData, int ItemNo,
                                      TRVDocXSavingData* SavingData, bool HiddenParent) {
  using namespace rvitemsdocx_detail;
  if (!SavingData) return;
  const bool foot = Is<TRVFootnoteItemInfo>();
  if (!foot && !Is<TRVEndnoteItemInfo>()) {
    // A sidenote's run is its number; a text box shows none.
    if (!Is<TRVTextBoxItemInfo>()) TRVSeqItemInfo::SaveOOXML(Stream, ARVData, ItemNo, SavingData, HiddenParent);
    // Past this point the item is a footnote or an endnote; the other note kinds have no element
    // in a notes part.
    return;
  }
  // A refused footnote leaves before its index advances, so the numbering has no gap.
  if (foot && !FootnotesAllowed(SavingData)) return;
  std::unique_ptr<TMemoryStream>& notes = foot ? SavingData->FootnotesStream : SavingData->EndnotesStream;
  // The stream is created by the first note of its kind, so a null stream means that no such note
  // has been written.
  if (!notes) notes = std::make_unique<TMemoryStream>();
  // The same id goes into the reference in the body and into the note's own element, and it is
  // what ties the two together.
  const int id = foot ? ++SavingData->FootnoteIndex : ++SavingData->EndnoteIndex;
  const std::string kind = foot ? "footnote" : "endnote";
  // A format string of exactly one character, such as an asterisk, counts as a custom mark. The
  // reference then says that its mark follows, and the note's text is written after it in place of
  // automatic numbering.
  const bool custom = FormatString.size() == 1;
  std::string s =
      "<w:" + kind + "Reference" + (custom ? " w:customMarkFollows=\"1\"" : "") + " w:id=\"" + I(id) + "\"/>";
  if (custom) s += "<w:t>" + std::string(OOXMLEncodeText(GetText())) + "</w:t>";
  Put(Stream, s);
  Put(notes.get(), "<w:" + kind + " w:id=\"" + I(id) + "\">");
  const TRVDocXPart saved = SavingData->CurPart;
  // While the note's document is written, the current part is the notes part. FootnotesAllowed and
  // BoxesAllowed read this value, so footnotes, sidenotes and text boxes nested in the note write
  // nothing.
  SavingData->CurPart = foot ? rvdocxpFootnotes : rvdocxpEndnotes;
  {
    // The part is put back at the end of this block even when saving throws, so the body does not
    // go on under the wrong part.
    const TFinally restore([&] { SavingData->CurPart = saved; });
    if (FDocument)
      FDocument->SaveOOXMLDocumentToStream(notes.get(), u"", SavingData, nullptr, clNone, Hidden || HiddenParent, false,
                                           false, false);
  }
  // The element is closed even when the note has no document, which leaves an empty note for the
  // reference to point at.
  Put(notes.get(), "</w:" + kind + ">");
}

// ---- note references ----

void TRVNoteReferenceItemInfo::SaveOOXMLBeforeRun(TStream* Stream, TCustomRVData*, int, TRVDocXSavingData*, bool) {
  auto* side = dynamic_cast<TRVSidenoteItemInfo*>(FindOwnerNote());
  // Only sidenotes are reached through a field. References to footnotes and endnotes use their own
  // elements in SaveOOXML, and a text box has no number to refer to.
  if (!side || side->Is<TRVTextBoxItemInfo>()) return;
  // The index has to come from the list of the document that holds the sidenote, not from the data
  // this reference lies in, which may be the note's own text.
  TCustomRVData* parent = side->GetDocument() ? side->GetDocument()->GetAbsoluteParentData() : nullptr;
  TRVSeqList* list = parent ? parent->GetSeqList(false) : nullptr;
  // The name must match the bookmark that TRVSidenoteItemInfo::SaveOOXMLBeforeRun writes. Index 3
  // gives _sidenote3 in both places, and both use 0 when there is no list.
  rvitemsdocx_detail::Put(Stream, "<w:fldSimple w:instr=\" REF _sidenote" +
                                      rvitemsdocx_detail::I(list ? side->GetIndexInList(list) : 0) + "\">");
}

void TRVNoteReferenceItemInfo::SaveOOXML(TStream* Stream, TCustomRVData*, int, TRVDocXSavingData*, bool) {
  TCustomRVNoteItemInfo* owner = FindOwnerNote();
  if (!owner) return;
  std::string s;
  // Footnotes and endnotes get a mark that the reader numbers itself. A sidenote gets its number
  // as text, shown as the result of the field opened before the run. For a text box the string
  // stays empty and nothing is written.
  if (owner->Is<TRVFootnoteItemInfo>())
    s = "<w:footnoteRef/>";
  else if (owner->Is<TRVEndnoteItemInfo>())
    s = "<w:endnoteRef/>";
  else if (!owner->Is<TRVTextBoxItemInfo>())
    s = "<w:t>" + std::string(OOXMLEncodeText(owner->GetNoteText())) + "</w:t>";
  rvitemsdocx_detail::Put(Stream, s);
}

void TRVNoteReferenceItemInfo::SaveOOXMLAfterRun(TStream* Stream, TCustomRVData*, int, TRVDocXSavingData*, bool) {
  auto* side = dynamic_cast<TRVSidenoteItemInfo*>(FindOwnerNote());
  // This repeats the condition of SaveOOXMLBeforeRun; if the two differed, a field would be left
  // open or closed twice.
  if (side && !side->Is<TRVTextBoxItemInfo>()) rvitemsdocx_detail::Put(Stream, "</w:fldSimple>");
}

// ---- sidenotes and text boxes ----

namespace rvitemsdocx_detail {

// Lengths of a box: EMU and CSS points from style units (pixels outside any sheet).
struct TBoxUnits {
  const TRVStyle* St;
  // The length is cut to whole twips before it is scaled: 1440 twips give 914400 EMU here and 72
  // points in Pt.
  std::int64_t Emu(int V) const { return static_cast<std::int64_t>(RVTwipsOf(St, V)) * 635; }
  std::string Pt(int V) const { return std::string(PointsToCSSText(RVTwipsOf(St, V) / 20.0L)); }
};

std::string Rgb(TColor C) { return std::string(GetOOXMLColorStr(C, false)); }

// Both the DrawingML and the VML form ask this, so they agree on whether the box has an outline.
bool HasLine(const TRVBoxProperties& B) {
  return B.Border.Style != rvbNone && B.Border.Width > 0 && B.Border.Color != clNone;
}

// The position element of one direction: the relation, then the alignment, offset or percentage.
std::string PositionElement(const char* Tag, const std::string& Relation, TRVFloatPositionKind Kind,
                            const std::string& Align, std::int64_t OffsetEmu, int Percent, bool PercentAllowed,
                            bool WriteForOtherKinds, const char* PctTag) {
  const std::string open = std::string("<wp:") + Tag + " relativeFrom=\"" + Relation + "\">";
  const std::string close = std::string("</wp:") + Tag + ">";
  switch (Kind) {
    case rvfpkAlignment: return open + "<wp:align>" + Align + "</wp:align>" + close;
    case rvfpkAbsPosition: return open + "<wp:posOffset>" + I(OffsetEmu) + "</wp:posOffset>" + close;
    case rvfpkPercentPosition:
      // Percentages need the wp14 extension, so they are wrapped with a fallback of offset 0 for
      // readers that lack it. Where the anchor does not permit a percentage, that zero offset is
      // written alone.
      if (PercentAllowed)
        return "<mc:AlternateContent><mc:Choice Requires=\"wp14\">" + open + "<" + PctTag + ">" + I(Percent) + "</" +
               PctTag + ">" + close + "</mc:Choice><mc:Fallback>" + open + "<wp:posOffset>0</wp:posOffset>" + close +
               "</mc:Fallback></mc:AlternateContent>";
      return open + "<wp:posOffset>0</wp:posOffset>" + close;
  }
  return WriteForOtherKinds ? open + "<wp:posOffset>0</wp:posOffset>" + close : open + close;
}

}  // namespace rvitemsdocx_detail

namespace rvitemsdocx_detail {
// Whether boxes and sidenotes are written in the part being written.
bool BoxesAllowed(const TRVDocXSavingData* SD) {
  // Unlike FootnotesAllowed, this names the parts it accepts, so a part added later is refused
  // until it is listed. The text box flag keeps one box from being written inside another.
  return SD && !SD->CurInTextBox &&
         (SD->CurPart == rvdocxpMain || SD->CurPart == rvdocxpHeader || SD->CurPart == rvdocxpFooter ||
          SD->CurPart == rvdocxpHeader1 || SD->CurPart == rvdocxpFooter1 || SD->CurPart == rvdocxpHeaderEven ||
          SD->CurPart == rvdocxpFooterEven);
}
}  // namespace rvitemsdocx_detail

void TRVSidenoteItemInfo::SaveOOXMLBeforeRun(TStream* Stream, TCustomRVData* ARVData, int ItemNo,
                                             TRVDocXSavingData* SavingData, bool HiddenParent) {
  if (!rvitemsdocx_detail::BoxesAllowed(SavingData) || Is<TRVTextBoxItemInfo>()) return;
  TRVSeqList* list = ARVData ? ARVData->GetSeqList(false) : nullptr;
  // The id is kept in the item because SaveOOXMLAfterRun needs the same one to end the bookmark.
  FDocXBookmark = SavingData->BookmarkIndex++;
  rvitemsdocx_detail::Put(Stream, "<w:bookmarkStart w:id=\"" + rvitemsdocx_detail::I(FDocXBookmark) +
                                      "\" w:name=\"_sidenote" + rvitemsdocx_detail::I(list ? GetIndexInList(list) : 0) +
                                      "\"/>");
  // The number field opens inside the bookmark, so a reference to the bookmark picks up the
  // number.
  TCustomRVNoteItemInfo::SaveOOXMLBeforeRun(Stream, ARVData, ItemNo, SavingData, HiddenParent);
}

void TRVSidenoteItemInfo::SaveOOXML(TStream* Stream, TCustomRVData* ARVData, int ItemNo, TRVDocXSavingData* SavingData,
                                    bool HiddenParent) {
  // A text box has no number and so no run content; its shape comes from SaveOOXMLAfterRun.
  if (!rvitemsdocx_detail::BoxesAllowed(SavingData) || Is<TRVTextBoxItemInfo>()) return;
  TCustomRVNoteItemInfo::SaveOOXML(Stream, ARVData, ItemNo, SavingData, HiddenParent);
}

void TRVSidenoteItemInfo::SaveOOXMLAfterRun(TStream* Stream, TCustomRVData* ARVData, int ItemNo,
                                            TRVDocXSavingData* SavingData, bool HiddenParent) {
  using namespace rvitemsdocx_detail;
  // The same test guards all three steps, so the part and the text box flag must not change
  // between them.
  if (!BoxesAllowed(SavingData)) return;
  if (!Is<TRVTextBoxItemInfo>()) {
    // The field closes before the bookmark, the reverse of the order in which they were opened.
    TCustomRVNoteItemInfo::SaveOOXMLAfterRun(Stream, ARVData, ItemNo, SavingData, HiddenParent);
    Put(Stream, "<w:bookmarkEnd w:id=\"" + I(FDocXBookmark) + "\"/>");
  }
  // A box is hidden with its parent too. The result goes to the run that holds the shape and to
  // the document inside it.
  const bool hidden = Hidden || HiddenParent;
  const TBoxUnits u{ARVData ? ARVData->GetRVStyle() : nullptr};
  const TRVBoxProperties& b = BoxProperties;
  const TRVBoxPosition& p = BoxPosition;
  const int n = ++SavingData->DrawingIndex;
  const bool relW = b.WidthType != rvbwtAbsolute;
  // Automatic height is neither absolute nor relative: it takes the nominal size below, gets no
  // relative size element, and is marked to fit its text.
  const bool relH = b.HeightType != rvbhtAbsolute && b.HeightType != rvbhtAuto;
  // A relative size is written as a nominal 100 pixels.
  const std::int64_t nominal = static_cast<std::int64_t>(TRVStyle::PixelsToTwips(100)) * 635;
  const std::int64_t wEmu = relW ? nominal : u.Emu(b.Width);
  const std::int64_t hEmu = b.HeightType != rvbhtAbsolute ? nominal : u.Emu(b.Height);
  // 75 points are the same nominal size: at 96 pixels to the inch, 100 pixels are 1500 twips,
  // which is 75 points or 952500 EMU.
  const std::string wPt = relW ? PointsToCSSText(75) : u.Pt(b.Width);
  const std::string hPt = b.HeightType != rvbhtAbsolute ? std::string(PointsToCSSText(75)) : u.Pt(b.Height);

  // Relations and alignments by anchor.
  static const char* const HRel[] = {"character",   "page",         "margin",       "leftMargin",
                                     "rightMargin", "insideMargin", "outsideMargin"};
  // These tables are indexed by enum values, so their order must follow the enums. The remainder
  // by 3 folds larger alignment values back into the table: 4 picks the same entry as 1.
  static const char* const HAlign[] = {"left", "center", "right"};
  static const char* const VAlignNames[] = {"top", "center", "bottom"};
  std::string vRel;
  switch (p.VerticalAnchor) {
    case rvvanLine: vRel = "line"; break;
    // An aligned box is placed by the line, and a paragraph anchor is kept only for other position
    // kinds. The VML branch further down makes the same choice and has to stay in step.
    case rvvanParagraph: vRel = p.VerticalPositionKind != rvfpkAlignment ? "paragraph" : "line"; break;
    case rvvanPage: vRel = "page"; break;
    case rvvanMainTextArea: vRel = "margin"; break;
    case rvvanTopMargin: vRel = "topMargin"; break;
    default: vRel = "bottomMargin"; break;
  }
  // A percentage needs an area to be measured against, so it is refused for a character anchor
  // here and for line and paragraph anchors in the vertical call below.
  const std::string posH = PositionElement(
      "positionH", HRel[p.HorizontalAnchor], p.HorizontalPositionKind, HAlign[p.HorizontalAlignment % 3],
      u.Emu(p.HorizontalOffset), p.HorizontalOffset, p.HorizontalAnchor != rvhanCharacter, true, "wp14:pctPosHOffset");
  const std::string posV =
      PositionElement("positionV", vRel, p.VerticalPositionKind, VAlignNames[p.VerticalAlignment % 3],
                      u.Emu(p.VerticalOffset), p.VerticalOffset,
                      p.VerticalAnchor != rvvanLine && p.VerticalAnchor != rvvanParagraph, false, "wp14:pctPosVOffset");

  const std::string fill = b.Background.Color == clNone
                               ? "<a:noFill/>"
                               : "<a:solidFill><a:srgbClr val=\"" + Rgb(b.Background.Color) + "\"/></a:solidFill>";
  // The VML line style is chosen in the same switch as the DrawingML one. It stays empty for a
  // plain line, and then no stroke element is written in the fallback.
  std::string line = "<a:ln><a:noFill/></a:ln>", vmlLineStyle;
  if (HasLine(b)) {
    const char* cmpd = "sng";
    switch (b.Border.Style) {
      case rvbDouble:
        cmpd = "dbl";
        vmlLineStyle = "thinThin";
        break;
      case rvbTriple:
        cmpd = "tri";
        vmlLineStyle = "thickBetweenThin";
        break;
      case rvbThickInside:
        cmpd = "thinThick";
        vmlLineStyle = "thinThick";
        break;
      case rvbThickOutside:
        cmpd = "thickThin";
        vmlLineStyle = "thickThin";
        break;
      default: break;
    }
    line = "<a:ln w=\"" + I(u.Emu(b.Border.GetTotalWidth())) + "\" cmpd=\"" + cmpd +
           "\"><a:solidFill><a:srgbClr val=\"" + Rgb(b.Border.Color) +
           "\"/></a:solidFill><a:miter lim=\"800000\"/><a:headEnd/><a:tailEnd/></a:ln>";
  }
  // The cast is there to call BorderOffsets on a constant box; the result is only read, as the
  // inner margins of both forms.
  const TRVRect* pad = const_cast<TRVBoxBorder&>(b.Border).BorderOffsets();
  static const char* const Anchor[] = {"t", "ctr", "b"};
  static const char* const VmlAnchor[] = {"top", "middle", "bottom"};
  std::string sizes;
  if (relW) {
    static const char* const Rel[] = {
        "", "page", "margin", "leftMargin", "rightMargin", "insideMargin", "outsideMargin"};
    // The percentage is in thousandths, so 50000 stands for half of the named area. An absolute
    // width never reaches this table.
    sizes += std::string("<wp14:sizeRelH relativeFrom=\"") + Rel[b.WidthType] + "\"><wp14:pctWidth>" + I(b.Width) +
             "</wp14:pctWidth></wp14:sizeRelH>";
  }
  if (relH) {
    static const char* const Rel[] = {"", "page", "margin", "topMargin", "bottomMargin", ""};
    sizes += std::string("<wp14:sizeRelV relativeFrom=\"") + Rel[b.HeightType] + "\"><wp14:pctHeight>" + I(b.Height) +
             "</wp14:pctHeight></wp14:sizeRelV>";
  }

  TRVDocXSavingData& sd = *SavingData;
  const bool wasInBox = sd.CurInTextBox;
  // With the flag set, nested boxes, sidenotes and footnotes write nothing, and pictures record
  // their file and relation for the second pass.
  sd.CurInTextBox = true;
  // The map starts empty, so only pictures stored during this box's first pass can be found in its
  // fallback.
  sd.BoxPictures.clear();
  auto body = [&]() {
    if (FDocument)
      FDocument->SaveOOXMLDocumentToStream(Stream, u"", SavingData, nullptr, clNone, hidden, false, false, false);
  };
  // This runs on every way out, including an exception. If the fallback flag stayed set, or old
  // entries remained, later pictures could be taken for ones already stored.
  const TFinally restore([&] {
    sd.CurInTextBox = wasInBox;
    sd.CurInBoxFallback = false;
    sd.BoxPictures.clear();
  });
  {
    // The shape gets a run of its own, opened here and closed by the last write. The side
    // distances of 114300 EMU are the 9 points given in the VML style.
    Put(Stream, std::string("<w:r>") + (hidden ? "<w:rPr><w:vanish/></w:rPr>" : "") +
                    "<mc:AlternateContent><mc:Choice Requires=\"wps\"><w:drawing><wp:anchor distT=\"45720\" "
                    "distB=\"45720\" distL=\"114300\" distR=\"114300\" simplePos=\"0\" relativeHeight=\"251659264\" "
                    "behindDoc=\"" +
                    I(IsBehindText() ? 1 : 0) + "\" locked=\"0\" layoutInCell=\"" + I(p.RelativeToCell ? 1 : 0) +
                    "\" allowOverlap=\"1\"><wp:simplePos x=\"0\" y=\"0\"/>" + posH + posV + "<wp:extent cx=\"" +
                    I(wEmu) + "\" cy=\"" + I(hEmu) +
                    "\"/><wp:effectExtent l=\"0\" t=\"0\" r=\"0\" b=\"0\"/><wp:wrapNone/><wp:docPr id=\"" + I(n) +
                    "\" name=\"TextBox " + I(n) +
                    "\"/><a:graphic xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"><a:graphicData "
                    "uri=\"http://schemas.microsoft.com/office/word/2010/wordprocessingShape\"><wps:wsp><wps:cNvSpPr "
                    "txBox=\"1\"><a:spLocks noChangeArrowheads=\"1\"/></wps:cNvSpPr><wps:spPr bwMode=\"auto\"><a:xfrm>"
                    "<a:off x=\"0\" y=\"0\"/><a:ext cx=\"" +
                    I(wEmu) + "\" cy=\"" + I(hEmu) + "\"/></a:xfrm><a:prstGeom prst=\"rect\"><a:avLst/></a:prstGeom>" +
                    fill + line + "</wps:spPr><wps:txbx><w:txbxContent>");
    // This first pass must come before the fallback, since it packs the pictures and fills
    // BoxPictures.
    body();
    // The relative sizes go after the graphic, still inside the anchor; the string is empty when
    // neither direction is relative.
    Put(Stream, "</w:txbxContent></wps:txbx><wps:bodyPr rot=\"0\" vert=\"horz\" wrap=\"square\" lIns=\"" +
                    I(u.Emu(pad->Left)) + "\" tIns=\"" + I(u.Emu(pad->Top)) + "\" rIns=\"" + I(u.Emu(pad->Right)) +
                    "\" bIns=\"" + I(u.Emu(pad->Bottom)) + "\" anchor=\"" + Anchor[b.VAlign % 3] +
                    "\" anchorCtr=\"0\">" + (b.HeightType == rvbhtAuto ? "<a:spAutoFit/>" : "") +
                    "</wps:bodyPr></wps:wsp></a:graphicData></a:graphic>" + sizes +
                    "</wp:anchor></w:drawing></mc:Choice><mc:Fallback>");

    // The VML picture for readers without shapes.
    static const char* const WRelCss[] = {
        "", "page", "margin", "left-margin-area", "right-margin-area", "inner-margin-area", "outer-margin-area"};
    static const char* const HRelCss[] = {"", "page", "margin", "top-margin-area", "bottom-margin-area", ""};
    static const char* const HPosRel[] = {
        "char", "page", "margin", "left-margin-area", "right-margin-area", "inner-margin-area", "outer-margin-area"};
    std::string hPos, vPos;
    switch (p.HorizontalPositionKind) {
      case rvfpkAlignment:
        hPos = std::string("mso-position-horizontal:") + HAlign[p.HorizontalAlignment % 3] + ";";
        break;
      case rvfpkAbsPosition: hPos = "mso-position-horizontal:absolute;"; break;
      case rvfpkPercentPosition:
        // VML counts tenths of a percent where wp14 counts thousandths, hence the division: 50000
        // becomes 500, and both mean 50 percent. A character anchor falls back to an absolute
        // position, as in PositionElement.
        hPos = p.HorizontalAnchor == rvhanCharacter ? "mso-position-horizontal:absolute;"
                                                    : "mso-left-percent:" + I(p.HorizontalOffset / 100) + ";";
        break;
    }
    switch (p.VerticalPositionKind) {
      case rvfpkAlignment:
        vPos = std::string("mso-position-vertical:") + VAlignNames[p.VerticalAlignment % 3] + ";";
        break;
      case rvfpkAbsPosition: vPos = "mso-position-vertical:absolute;"; break;
      case rvfpkPercentPosition:
        // These are the two anchors for which the DrawingML form also refuses a percentage.
        vPos = p.VerticalAnchor == rvvanLine || p.VerticalAnchor == rvvanParagraph
                   ? "mso-position-vertical:absolute;"
                   : "mso-top-percent:" + I(p.VerticalOffset / 100) + ";";
        break;
    }
    std::string vRelCss;
    switch (p.VerticalAnchor) {
      case rvvanLine: vRelCss = "line"; break;
      // VML calls the paragraph "text"; otherwise the choice mirrors vRel.
      case rvvanParagraph: vRelCss = p.VerticalPositionKind != rvfpkAlignment ? "text" : "line"; break;
      case rvvanPage: vRelCss = "page"; break;
      case rvvanMainTextArea: vRelCss = "margin"; break;
      case rvvanTopMargin: vRelCss = "top-margin-area"; break;
      default: vRelCss = "bottom-margin-area"; break;
    }
    // Offsets are given only for absolute positions; with an alignment or a percentage the margins
    // stay 0 and the mso properties place the box. A negative z-index puts it behind the text. The
    // relative sizes are divided by 100 for the same reason as the positions.
    const std::string style =
        "position:absolute;margin-left:" +
        (p.HorizontalPositionKind == rvfpkAbsPosition ? u.Pt(p.HorizontalOffset) : std::string("0")) +
        ";margin-top:" + (p.VerticalPositionKind == rvfpkAbsPosition ? u.Pt(p.VerticalOffset) : std::string("0")) +
        ";width:" + wPt + ";height:" + hPt + ";z-index:" + (IsBehindText() ? "-251659264" : "251659264") +
        ";visibility:visible;mso-wrap-style:square;mso-width-percent:" + (relW ? I(b.Width / 100) : "0") +
        ";mso-height-percent:" + (relH ? I(b.Height / 100) : "0") + ";" +
        (relW ? std::string("mso-width-relative:") + WRelCss[b.WidthType] + ";" : "") +
        (relH ? std::string("mso-height-relative:") + HRelCss[b.HeightType] + ";" : "") +
        "mso-wrap-distance-left:9pt;mso-wrap-distance-top:3.75pt;mso-wrap-distance-right:9pt;mso-wrap-distance-"
        "bottom:3.75pt;" +
        hPos + "mso-position-horizontal-relative:" + HPosRel[p.HorizontalAnchor] + ";" + vPos +
        "mso-position-vertical-relative:" + vRelCss + ";v-text-anchor:" + VmlAnchor[b.VAlign % 3];
    std::string vfill =
        b.Background.Color == clNone ? "filled=\"f\"" : "fillcolor=\"#" + Rgb(b.Background.Color) + "\"";
    std::string stroke = "stroked=\"f\"", strokeStyle;
    if (HasLine(b)) {
      stroke = "strokecolor=\"#" + Rgb(b.Border.Color) + "\" strokeweight=\"" + u.Pt(b.Border.GetTotalWidth()) + "\"";
      if (!vmlLineStyle.empty()) strokeStyle = "<v:stroke linestyle=\"" + vmlLineStyle + "\"/>";
    }
    // The shape refers to the shape type by its id, so the type is written before it. The inset
    // lists left, top, right and bottom, in that order.
    Put(Stream,
        "<w:pict><v:shapetype id=\"_x0000_t202\" coordsize=\"21600,21600\" o:spt=\"202\" "
        "path=\"m,l,21600r21600,l21600,xe\"><v:stroke joinstyle=\"miter\"/><v:path gradientshapeok=\"t\" "
        "o:connecttype=\"rect\"/></v:shapetype><v:shape id=\"TextBox " +
            I(n) + "\" type=\"#_x0000_t202\" style=\"" + style + "\"" +
            (p.RelativeToCell ? "" : " o:allowincell=\"f\"") + " " + vfill + " " + stroke + ">" + strokeStyle +
            "<v:textbox " + (b.HeightType == rvbhtAuto ? "style=\"mso-fit-shape-to-text:t\" " : "") + "inset=\"" +
            u.Pt(pad->Left) + "," + u.Pt(pad->Top) + "," + u.Pt(pad->Right) + "," + u.Pt(pad->Bottom) +
            "\"><w:txbxContent>");
    // From here on, pictures found in BoxPictures reuse the file and relation of the first pass,
    // so the package does not receive them twice.
    sd.CurInBoxFallback = true;
    body();
    Put(Stream, "</w:txbxContent></v:textbox></v:shape></w:pict></mc:Fallback></mc:AlternateContent></w:r>");
  }
}
