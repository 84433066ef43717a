// The WordprocessingML of pictures, image-list bullets, controls, notes and note references: each
// item writes the content of its run (or, for notes, the reference and the note's own element in
// the notes part); the body writer opens and closes the runs around them.
#include <memory>
#include <string>

#include "engine/document/CustomRVData.h"
#include "engine/document/RVBulletItem.h"
#include "engine/document/RVControlItem.h"
#include "engine/document/RVGraphicItem.h"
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
#include "platform/graphics/Png.h"

namespace rvitemsdocx_detail {

void Put(TStream* Stream, const std::string& s) {
  if (!s.empty()) Stream->WriteBuffer(s.data(), static_cast<std::int64_t>(s.size()));
}

std::string I(std::int64_t v) { return std::to_string(v); }

// A length in style units as EMU; pixels when there is no style sheet.
int Emu(TRVStyle* St, TRVStyleLength V) {
  return static_cast<int>(St ? St->GetAsEMU(V) : static_cast<std::int64_t>(TRVStyle::PixelsToTwips(V)) * 635);
}

// The picture as it goes into the package: bitmaps and icons as PNG when a PNG class is
// registered (the item's own picture is never changed), anything else as it is.
std::unique_ptr<TGraphic> PackagePicture(TGraphic* G) {
  if (!G || !GraphicHandler->IsPngClassAssigned() || dynamic_cast<TPngImage*>(G)) return nullptr;
  if (auto* b = dynamic_cast<TBitmap*>(G)) {
    TBitmap copy;
    copy.Assign(b);
    return GraphicHandler->BitmapToPng(&copy);
  }
  if (dynamic_cast<TIcon*>(G)) return GraphicHandler->IconToPng(G);
  return nullptr;
}

// Whether footnotes may be written in the part being written: the main document, headers and
// footers, outside text boxes.
bool FootnotesAllowed(const TRVDocXSavingData* SD) {
  return !SD->CurInTextBox && SD->CurPart != rvdocxpFootnotes && SD->CurPart != rvdocxpEndnotes &&
         SD->CurPart != rvdocxpNumbering;
}

}  // namespace rvitemsdocx_detail

// ---- pictures ----

void TRVGraphicItemInfo::SaveOOXML(TStream* Stream, TCustomRVData* ARVData, int, TRVDocXSavingData* SavingData,
                                   bool) {
  using namespace rvitemsdocx_detail;
  TGraphic* g = GetImage();
  if (!g || !SavingData) return;
  TRVStyle* st = ARVData ? ARVData->GetRVStyle() : nullptr;
  std::unique_ptr<TGraphic> converted = PackagePicture(g);
  TGraphic* pic = converted ? converted.get() : g;
  const TRVStyleLength w = ImageWidth > 0 ? ImageWidth : st ? st->PixelsToUnits(g->GetWidth()) : g->GetWidth();
  const TRVStyleLength h = ImageHeight > 0 ? ImageHeight : st ? st->PixelsToUnits(g->GetHeight()) : g->GetHeight();
  ++SavingData->ImageIndex;
  ++SavingData->DrawingIndex;
  const std::string name =
      "img" + I(SavingData->ImageIndex) + "." + UnicodeToUtf8(GraphicHandler->GetGraphicExt(pic));
  TRVStringList* images = SavingData->CurCatalog()->Images();
  images->Add(Utf8ToUnicode(name));
  SavingData->AddGraphic(pic, name);
  OOXMLWriteDrawing(*Stream, OOXMLEncodeText(Utf8ToUnicode(name)), "prId" + I(images->Count()), BackgroundColor,
                    BorderColor, Emu(st, BorderWidth), SavingData->DrawingIndex, Emu(st, OuterHSpacing),
                    Emu(st, OuterVSpacing), VAlign, Emu(st, h), Emu(st, w), Alt);
}

TRVAnsiString TRVGraphicItemInfo::GetAdditionalOOXMLRunProperties(TCustomRVData* ARVData, int, TRVDocXSavingData*) {
  using namespace rvitemsdocx_detail;
  if (BorderWidth <= 0 || BorderColor == clNone) return {};
  TRVStyle* st = ARVData ? ARVData->GetRVStyle() : nullptr;
  const long double twips = st ? st->GetAsTwips(BorderWidth) : TRVStyle::PixelsToTwips(BorderWidth);
  const long double points = st ? st->GetAsPoints(Spacing) : Spacing * 72.0L / 96;
  return "<w:bdr w:val=\"single\" w:sz=\"" + I(Round(twips * 8 / 20)) + "\" w:space=\"" + I(Round(points)) +
         "\" w:color=\"" + std::string(GetOOXMLColorStr(BorderColor, true)) + "\"/>";
}

// ---- image-list bullets and hot spots ----

void TRVBulletItemInfo::SaveOOXML(TStream* Stream, TCustomRVData* ARVData, int, TRVDocXSavingData* SavingData, bool) {
  using namespace rvitemsdocx_detail;
  if (!SavingData) return;
  TRVStyle* st = ARVData ? ARVData->GetRVStyle() : nullptr;
  const int wPx = ImageList ? ImageList->GetWidth() : 0, hPx = ImageList ? ImageList->GetHeight() : 0;
  const TRVStyleLength w = st ? st->PixelsToUnits(wPx) : wPx, h = st ? st->PixelsToUnits(hPx) : hPx;
  ++SavingData->DrawingIndex;
  TRVAnsiString relId, fileName;
  SavingData->AddImageListImage(ImageList, ImageIndex, relId, fileName);
  if (relId.empty()) {
    Put(Stream, "<w:t/>");
    return;
  }
  OOXMLWriteDrawing(*Stream, OOXMLEscapeAnsiText(fileName, false, false), relId, clNone, clNone, 0,
                    SavingData->DrawingIndex, Emu(st, OuterHSpacing), Emu(st, OuterVSpacing), VAlign, Emu(st, h),
                    Emu(st, w), Alt);
}

// ---- controls ----

void TRVControlItemInfo::SaveOOXML(TStream* Stream, TCustomRVData* ARVData, int ItemNo, TRVDocXSavingData*, bool) {
  TRVDataRootEvents* ev = ARVData ? ARVData->GetRootEvents() : nullptr;
  if (!ev || !ev->OnSaveComponentToFile || !Control) return;
  rvitemsdocx_detail::Put(Stream, UnicodeToUtf8(ev->OnSaveComponentToFile(u"", Control, ARVData, ItemNo, rvsfDocX)));
}

// ---- footnotes and endnotes ----

void TCustomRVNoteItemInfo::SaveOOXMLBeforeRun(TStream*, TCustomRVData*, int, TRVDocXSavingData*, bool) {}
void TCustomRVNoteItemInfo::SaveOOXMLAfterRun(TStream*, TCustomRVData*, int, TRVDocXSavingData*, bool) {}

void TCustomRVNoteItemInfo::SaveOOXML(TStream* Stream, TCustomRVData*, int, TRVDocXSavingData* SavingData,
                                      bool HiddenParent) {
  using namespace rvitemsdocx_detail;
  if (!SavingData) return;
  const bool foot = Is<TRVFootnoteItemInfo>();
  if (!foot && !Is<TRVEndnoteItemInfo>()) return;
  if (foot && !FootnotesAllowed(SavingData)) return;
  std::unique_ptr<TMemoryStream>& notes = foot ? SavingData->FootnotesStream : SavingData->EndnotesStream;
  if (!notes) notes = std::make_unique<TMemoryStream>();
  const int id = foot ? ++SavingData->FootnoteIndex : ++SavingData->EndnoteIndex;
  const std::string kind = foot ? "footnote" : "endnote";
  const bool custom = FormatString.size() == 1;
  std::string s = "<w:" + kind + "Reference" + (custom ? " w:customMarkFollows=\"1\"" : "") + " w:id=\"" + I(id) +
                  "\"/>";
  if (custom) s += "<w:t>" + std::string(OOXMLEncodeText(GetText())) + "</w:t>";
  Put(Stream, s);
  Put(notes.get(), "<w:" + kind + " w:id=\"" + I(id) + "\">");
  const TRVDocXPart saved = SavingData->CurPart;
  SavingData->CurPart = foot ? rvdocxpFootnotes : rvdocxpEndnotes;
  try {
    if (FDocument)
      FDocument->SaveOOXMLDocumentToStream(notes.get(), u"", SavingData, nullptr, clNone, Hidden || HiddenParent,
                                           false, false, false);
  } catch (...) {
    SavingData->CurPart = saved;
    throw;
  }
  SavingData->CurPart = saved;
  Put(notes.get(), "</w:" + kind + ">");
}

// ---- note references ----

void TRVNoteReferenceItemInfo::SaveOOXMLBeforeRun(TStream* Stream, TCustomRVData*, int, TRVDocXSavingData*, bool) {
  auto* side = dynamic_cast<TRVSidenoteItemInfo*>(FindOwnerNote());
  if (!side || side->Is<TRVTextBoxItemInfo>()) return;
  TCustomRVData* parent = side->GetDocument() ? side->GetDocument()->GetAbsoluteParentData() : nullptr;
  TRVSeqList* list = parent ? parent->GetSeqList(false) : nullptr;
  rvitemsdocx_detail::Put(Stream, "<w:fldSimple w:instr=\" REF _sidenote" +
                                      rvitemsdocx_detail::I(list ? side->GetIndexInList(list) : 0) + "\">");
}

void TRVNoteReferenceItemInfo::SaveOOXML(TStream* Stream, TCustomRVData*, int, TRVDocXSavingData*, bool) {
  TCustomRVNoteItemInfo* owner = FindOwnerNote();
  if (!owner) return;
  std::string s;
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
  if (side && !side->Is<TRVTextBoxItemInfo>()) rvitemsdocx_detail::Put(Stream, "</w:fldSimple>");
}
