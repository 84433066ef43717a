// The viewer's document operations: building and reading the document, coordinates, style
// maintenance, loading and saving, the numbered properties, copying event handlers and the calls
// that keep the live-spelling thread in step with edits. Nearly everything forwards to the root
// data; what the viewer adds is its colour, background and layout, which travel with RVF.
#include <memory>

#include "engine/document/RVBulletItem.h"
#include "engine/document/RVDocParams.h"
#include "engine/document/RVFormatWriters.h"
#include "engine/document/RVItem.h"
#include "engine/document/RVLayoutInfo.h"
#include "engine/document/RVRTFReaderProps.h"
#include "engine/document/RVSavingData.h"
#include "engine/foundation/RVSafeSave.h"
#include "engine/layout/DrawLines.h"
#include "engine/viewer/RVViroZere.h"
#include "engine/viewer/RVWordEnumThread.h"

namespace {

// Runs Fn with the root data's skip-formatting state set (restored unless it was set before).
template <class F>
void WithoutFormatting(TViroZereRVData* Data, F Fn) {
  // Remembers whether an outer call had already set the state. Without this, an inner call
  // returning first would turn formatting back on while the outer one still counts on its being
  // off.
  const bool had = Data->State.Contains(rvstSkipFormatting);
  Data->State.Include(rvstSkipFormatting);
  try {
    Fn();
  } catch (...) {
    // The state must be put back on the error path as well, or formatting would stay off after the
    // error had gone on to the caller.
    if (!had) Data->State.Exclude(rvstSkipFormatting);
    throw;
  }
  if (!had) Data->State.Exclude(rvstSkipFormatting);
}

// Runs a load (Read answers whether it succeeded) so that a failed one leaves the viewer whole: the
// caller formats once after a load, but shows its error first, and every command reading the
// caret meanwhile must find a formatted document. A load that fails half-way by an error (memory
// running out, a stream failing) leaves nothing behind: the document is cleared and formatted and
// the error goes on to the caller. A reader that answers false has kept what it could read (a
// damaged file shows its readable part) unless Partial is false (a text whose reading failed is a
// piece cut off anywhere, and memory for the rest was short): then it is cleared too.
template <class F>
bool LoadedWhole(TCustomViroZere& Viewer, bool Partial, F Read) {
  // There are four outcomes: true returns at once with nothing formatted, since the caller does
  // that; false with Partial formats what was read and keeps it; false without Partial clears and
  // formats; an error clears, formats and goes on to the caller.
  try {
    if (Read()) return true;
    if (Partial) {
      // This stands inside the try, so an error raised while formatting the partial document also
      // reaches the handler below, and the document is cleared.
      Viewer.Format();
      return false;
    }
  } catch (...) {
    // Clear has to come before Format: the half-read items must be gone before the layout is
    // built, and formatting the empty document gives the caret something valid to stand in. The
    // bare throw then passes on the original error, not a copy.
    Viewer.Clear();
    Viewer.Format();
    throw;
  }
  // Reached when Read answered false and Partial is false. Clear takes the whole document,
  // including whatever it held before the load began.
  Viewer.Clear();
  Viewer.Format();
  return false;
}

// Every item of a document tree, sub-documents included.
template <class F>
void ForEachItem(TCustomRVData* Data, F& Fn, int Depth = 0) {
  // The root is depth 0, so levels 0 to 200 are visited and anything nested deeper is silently
  // skipped. The limit bounds the recursion; a null sub-document simply ends its branch.
  if (!Data || Depth > 200) return;
  for (int i = 0; i < Data->ItemCount(); ++i) {
    TCustomRVItemInfo* item = Data->GetItem(i);
    // Fn gets the data together with the index because i counts within Data, not within the root;
    // an index alone would mean nothing for an item inside a table cell. Fn sees an item before
    // that item's sub-documents.
    Fn(Data, i, item);
    // Holds the position of the enumeration between GetSubRVData calls. Each item has its own, so
    // the recursion into a sub-document cannot disturb the walk that led to it.
    std::unique_ptr<TRVStoreSubRVData> state;
    // The first sub-document is asked for with rvdFirst, each later one with rvdNext and the one
    // before it, until null comes back. The recursion goes into d->GetRVData(), where the items
    // are at the moment, while the enumeration itself goes on from d.
    for (TCustomRVData* d = item->GetSubRVData(state, rvdFirst); d; d = item->GetSubRVData(state, rvdNext, d))
      ForEachItem(d->GetRVData(), Fn, Depth + 1);
  }
}


}  // namespace

// ---- building the document ----------------------------------------------------------------------

void TCustomViroZere::AddItem(const TRVUnicodeString& Text, TCustomRVItemInfo* Item) { RVData->AddItem(Text, Item); }

void TCustomViroZere::AddNLW(const TRVUnicodeString& Text, int StyleNo, int ParaNo, const TRVUnicodeString& Tag) {
  RVData->AddNL(Text, StyleNo, ParaNo, Tag);
}

void TCustomViroZere::AddTextNLW(const TRVUnicodeString& Text, int StyleNo, int FirstParaNo, int OtherParaNo,
                                 bool AsSingleParagraph, const TRVUnicodeString& Tag) {
  RVData->AddTextNLW(Text, StyleNo, FirstParaNo, OtherParaNo, AsSingleParagraph, Tag);
}

void TCustomViroZere::AddBreak(TRVStyleLength Width, int Style, TColor Color, const TRVUnicodeString& Tag) {
  RVData->AddBreak(Width, Style, Color, Tag);
}

void TCustomViroZere::AddBullet(int ImageIndex, TCustomImageList* ImageList, int ParaNo, const TRVUnicodeString& Tag) {
  // The smart pointer owns the bullet until release() below hands it to the root data, so an error
  // while the tag is being copied does not leak it.
  auto item = std::make_unique<TRVBulletItemInfo>(RVData.get(), ImageIndex, ImageList, rvvaBaseline);
  item->ParaNo = ParaNo;
  item->Tag = Tag;
  RVData->AddItem(u"", item.release());
}

void TCustomViroZere::SetAddParagraphMode(bool AllowNewPara) { RVData->SetAddParagraphMode(AllowNewPara); }

// ---- reading items ------------------------------------------------------------------------------

TCustomRVItemInfo* TCustomViroZere::GetItem(int ItemNo) const { return RVData->GetItem(ItemNo); }
int TCustomViroZere::GetItemNo(const TCustomRVItemInfo* Item) const { return RVData->GetItemNo(Item); }
int TCustomViroZere::GetItemStyle(int ItemNo) const { return RVData->GetItemStyle(ItemNo); }
TRVUnicodeString TCustomViroZere::GetItemTag(int ItemNo) const { return RVData->GetItemTag(ItemNo); }
TRVUnicodeString TCustomViroZere::GetItemTextW(int ItemNo) const { return RVData->GetItemTextW(ItemNo); }
TRVVAlign TCustomViroZere::GetItemVAlign(int ItemNo) const { return RVData->GetItemVAlign(ItemNo); }
int TCustomViroZere::GetOffsBeforeItem(int ItemNo) const { return RVData->GetOffsBeforeItem(ItemNo); }
int TCustomViroZere::GetOffsAfterItem(int ItemNo) const { return RVData->GetOffsAfterItem(ItemNo); }
bool TCustomViroZere::IsFromNewLine(int ItemNo) const { return RVData->IsFromNewLine(ItemNo); }
bool TCustomViroZere::GetPageBreaksBeforeItems(int ItemNo) const { return RVData->GetPageBreaksBeforeItems(ItemNo); }
bool TCustomViroZere::GetClearLeft(int ItemNo) const { return RVData->GetClearLeft(ItemNo); }
bool TCustomViroZere::GetClearRight(int ItemNo) const { return RVData->GetClearRight(ItemNo); }

// Value is passed on as the caller left it: nothing here resets it, so it means something only
// when the answer is true. The string variant below clears its Value first.
bool TCustomViroZere::GetItemExtraIntPropertyEx(int ItemNo, int Prop, int& Value) const {
  return RVData->GetItemExtraIntPropertyEx(ItemNo, Prop, Value);
}

bool TCustomViroZere::GetItemExtraStrPropertyEx(int ItemNo, int Prop, TRVUnicodeString& Value) const {
  // Cleared up front so that text left from an earlier call cannot be taken for this item's
  // property when the root answers false without writing anything.
  Value.clear();
  return RVData->GetItemExtraStrPropertyEx(ItemNo, Prop, Value);
}

int TCustomViroZere::GetListMarkerInfo(int ItemNo, int& ListNo, int& ListLevel, int& StartFrom,
                                       bool& UseStartFrom) const {
  return RVData->GetListMarkerInfo(ItemNo, ListNo, ListLevel, StartFrom, UseStartFrom);
}

int TCustomViroZere::SetListMarkerInfo(int ItemNo, int ListNo, int ListLevel, int StartFrom, int ParaNo,
                                       bool UseStartFrom) {
  return RVData->SetListMarkerInfo(ItemNo, ListNo, ListLevel, StartFrom, ParaNo, UseStartFrom);
}

// Answers false for an index out of range and for an item with no draw item, as in a document not
// yet formatted; Left and Top are then left untouched. The position is the one stored in the draw
// item, with no scroll offset taken off.
bool TCustomViroZere::GetItemCoords(int ItemNo, int& Left, int& Top) const {
  if (ItemNo < 0 || ItemNo >= RVData->ItemCount()) return false;
  const int dNo = RVData->FindDrawItemByItem(ItemNo);
  if (dNo < 0) return false;
  const TRVDrawLineInfo* d = (*RVData->DrawItems)[dNo];
  Left = d->Left;
  Top = d->Top;
  return true;
}

bool TCustomViroZere::GetItemAt(int X, int Y, TCustomRVFormattedData*& ARVData, int& ItemNo, int& OffsetInItem,
                                bool Strict) const {
  // The root's call requires this answer, but nothing here uses it. Whether an item was hit is
  // judged by ItemNo alone, -1 meaning none.
  bool inOwner = false;
  RVData->GetItemAtEx(X, Y, ARVData, ItemNo, OffsetInItem, Strict, false, inOwner, false, true);
  return ItemNo != -1;
}

void TCustomViroZere::GetJumpPointLocation(int id, TCustomRVFormattedData*& ARVData, int& ItemNo) const {
  RVData->GetJumpPointLocation(id, ARVData, ItemNo);
}

// ---- coordinates --------------------------------------------------------------------------------

TPoint TCustomViroZere::ClientToDocument(const TPoint& Point) const {
  // Adds the scroll offset and takes off the origin. With an origin of 5 and a horizontal offset
  // of 100, client X 10 becomes 10 + 100 - 5 = 105.
  int x = 0, y = 0;
  RVData->GetOriginEx(x, y);
  return TPoint(Point.X + RVData->GetHOffs() - x, Point.Y + RVData->GetVOffs() - y);
}

TPoint TCustomViroZere::DocumentToClient(const TPoint& Point) const {
  // The exact inverse of ClientToDocument, so a change to one needs the same change in the other.
  // With origin 5 and offset 100, document X 105 goes back to 105 + 5 - 100 = 10.
  int x = 0, y = 0;
  RVData->GetOriginEx(x, y);
  return TPoint(Point.X + x - RVData->GetHOffs(), Point.Y + y - RVData->GetVOffs());
}

// ---- style maintenance --------------------------------------------------------------------------

void TCustomViroZere::DeleteUnusedStyles(bool TextStyles, bool ParaStyles, bool ListStyles) {
  RVData->DeleteUnusedStyles(TextStyles, ParaStyles, ListStyles);
}

void TCustomViroZere::MarkStylesInUse(TRVDeleteUnusedStylesData* Data) { RVData->MarkStylesInUse(Data); }

void TCustomViroZere::ConvertDocToDifferentUnits(TRVStyleUnits NewUnits) {
  // The style's present units tell whether there is anything to convert. Lengths already in
  // NewUnits must not go through the conversion again, and without a style there are no units to
  // convert from.
  if (!FStyle || FStyle->Units == NewUnits) return;
  RVData->ConvertToDifferentUnits(NewUnits, FStyle, true);
}

void TCustomViroZere::ClearSoftPageBreaks() {
  // Repaints only when the root reports that something changed.
  if (RVData->ClearSoftPageBreaks()) Invalidate();
}

// ---- the native format --------------------------------------------------------------------------

std::unique_ptr<TRVLayoutInfo> TCustomViroZere::CreateLayoutInfo() const {
  // A snapshot of the margins, text width limits and text direction, owned by the caller. Both RVF
  // saves hand it to the writer, and ApplyLayoutInfo puts such values back after a load, so a new
  // layout property needs handling on both sides.
  auto layout = std::make_unique<TRVLayoutInfo>();
  layout->LeftMargin = FLeftMargin;
  layout->RightMargin = FRightMargin;
  layout->TopMargin = FTopMargin;
  layout->BottomMargin = FBottomMargin;
  layout->MinTextWidth = FMinTextWidth;
  layout->MaxTextWidth = FMaxTextWidth;
  layout->BiDiMode = GetBiDiMode();
  return layout;
}

bool TCustomViroZere::InsertRVFFromStream(TStream* Stream, int Index) {
  // The colour goes through a local variable and reaches the viewer only after the read has
  // returned. If the read raises an error, SetColor is not reached and the viewer keeps its
  // colour.
  TColor color = GetColor();
  TViewerRVFBackground back(this);
  // Not wrapped in LoadedWhole, unlike the loads: a failed insertion must not clear the document
  // it was inserted into. No layout is applied here either, so the viewer keeps its own margins.
  const bool ok = RVData->InsertRVFFromStream(Stream, Index, color, &back, nullptr, true);
  SetColor(color);
  return ok;
}

bool TCustomViroZere::AppendRVFFromStream(TStream* Stream, int ParaNo) {
  TColor color = GetColor();
  TViewerRVFBackground back(this);
  const bool ok = RVData->AppendRVFFromStream(Stream, ParaNo, color, &back);
  SetColor(color);
  return ok;
}

bool TCustomViroZere::LoadRVFFromStream(TStream* Stream) {
  TColor color = GetColor();
  TRVLayoutInfo layout;
  TViewerRVFBackground back(this);
  // The lambda works on the locals by reference, so color and layout hold what was read once
  // LoadedWhole returns. When an error comes through instead, the lines below are skipped and the
  // viewer keeps its former layout and colour.
  const bool ok = LoadedWhole(*this, true, [&] { return RVData->LoadRVFFromStream(Stream, color, &back, &layout); });
  // The layout read is applied without formatting: the caller formats once afterwards.
  if (layout.Loaded) WithoutFormatting(RVData.get(), [&] { ApplyLayoutInfo(layout); });
  // Done for a false answer too, so the readable part of a damaged file gets its colour. If the
  // reader met none, this sets the same value that was taken at the start.
  SetColor(color);
  return ok;
}

bool TCustomViroZere::LoadRVF(const TRVUnicodeString& FileName) {
  TColor color = GetColor();
  TRVLayoutInfo layout;
  TViewerRVFBackground back(this);
  const bool ok = LoadedWhole(*this, true, [&] { return RVData->LoadRVF(FileName, color, &back, &layout); });
  // Loaded tells a layout found in the file from the untouched defaults of the local object.
  // Without the test, a file that has no layout would overwrite the viewer's margins with those
  // defaults.
  if (layout.Loaded) WithoutFormatting(RVData.get(), [&] { ApplyLayoutInfo(layout); });
  SetColor(color);
  return ok;
}

bool TCustomViroZere::SaveRVFToStream(TStream* Stream, bool SelectionOnly) {
  // The viewer's colour, background and layout are handed over for a selection as well as for the
  // whole document. The writer only borrows the layout, which is freed when this method returns.
  std::unique_ptr<TRVLayoutInfo> layout = CreateLayoutInfo();
  TViewerRVFBackground back(this);
  return RVData->SaveRVFToStream(Stream, SelectionOnly, GetColor(), &back, layout.get(), true);
}

bool TCustomViroZere::SaveRVF(const TRVUnicodeString& FileName, bool SelectionOnly) {
  std::unique_ptr<TRVLayoutInfo> layout = CreateLayoutInfo();
  TViewerRVFBackground back(this);
  return RVData->SaveRVF(FileName, SelectionOnly, GetColor(), &back, layout.get());
}

// ---- formats not built in yet -------------------------------------------------------------------

// RTF is read by the reader properties that the RTF library installs; appended after the items
// the document has, and true only for a read that ended without error.
bool TCustomViroZere::LoadRTFFromStream(TStream* Stream) {
  // Called for its effect, the result being unused: the reader properties must be in place before
  // the root starts reading. It stands outside LoadedWhole, so an error raised here leaves the
  // present document as it was.
  GetRTFReadProperties();
  // Every reader code other than rtf_ec_OK becomes false; with Partial true, what was read up to
  // that point is kept and formatted.
  return LoadedWhole(*this, true, [&] { return RVData->LoadRTFFromStream(Stream) == rtf_ec_OK; });
}

bool TCustomViroZere::LoadRTF(const TRVUnicodeString& FileName) {
  GetRTFReadProperties();
  return LoadedWhole(*this, true, [&] { return RVData->LoadRTF(FileName) == rtf_ec_OK; });
}

// The whole document carries the headers and footers a page-layout editor registered with the
// root (normal, first-page and even-page ones) when the RTF options ask for them, as the DocX save
// does; a selection carries none.
bool TCustomViroZere::SaveRTFToStream(TStream* Stream, bool SelectionOnly) {
  TViewerRVFBackground back(this);
  TRVRTFSavingData data;
  TRVDataRootProperties* rp = RVData->GetRootProperties();
  const bool withHF = rp && !SelectionOnly && GetRTFOptions().Contains(rvrtfSaveHeaderFooter);
  // Gives null for every slot when headers are not wanted, so the one call below serves both
  // cases. withHF already implies that rp is not null.
  auto hf = [&](int Slot) { return withHF ? rp->GetHeaderFooter(Slot) : nullptr; };
  // The slots follow the parameter order of the root's method, not their own numbering. They come
  // in pairs three apart, 2 and 5, 0 and 3, 1 and 4, and swapping two would put a header or footer
  // in the wrong place without any compile error.
  return RVData->SaveRTFToStream(Stream, SelectionOnly, 0, GetColor(), &back, &data, rvrtfdtMain, true, false, hf(2),
                                 hf(5), hf(0), hf(3), hf(1), hf(4));
}

bool TCustomViroZere::SaveRTF(const TRVUnicodeString& FileName, bool SelectionOnly) {
  RVRTFWriter();  // raises before the file is touched when none is installed
  // RVSaveFileSafely supplies the stream and the lambda fills it, so file and stream saves write
  // the same content, headers included. The lambda's bool tells it whether the writing succeeded.
  return RVSaveFileSafely(FileName, [&](TStream* Stream) { return SaveRTFToStream(Stream, SelectionOnly); });
}

// The DOCX writer is the DOCX library's (RegisterDocX); without it both raise EViroZereError.
bool TCustomViroZere::SaveDocXToStream(TStream* Stream, bool SelectionOnly) {
  // The writer gets the viewer itself rather than the root data, so it can reach the viewer's own
  // settings, such as margins and background, as well as the document.
  return RVDocXWriter().SaveDocXToStream(*this, Stream, SelectionOnly);
}

bool TCustomViroZere::SaveDocX(const TRVUnicodeString& FileName, bool SelectionOnly) {
  RVDocXWriter();  // raises before the file is touched when none is installed
  return RVSaveFileSafely(FileName, [&](TStream* Stream) { return SaveDocXToStream(Stream, SelectionOnly); });
}

bool TCustomViroZere::SaveHTML(const TRVUnicodeString& FileName, const TRVUnicodeString& Title,
                               const TRVUnicodeString& ImagesPrefix, const TRVSaveOptions& Options) {
  // The prefix, options, image counter and colour are kept in members, where they can be read
  // while the save runs and still stand after it. They must be set before the root is called, and
  // the counter goes back to 0 so that each save numbers its images afresh.
  imgSavePrefix = ImagesPrefix;
  SaveOptions = Options;
  imgSaveNo = 0;
  CurrentFileColor = GetEffectiveColor();
  TViewerRVFBackground back(this);
  // The margins go in the order bottom, right, top, left, here and in SaveHTMLEx.
  return RVData->SaveHTML(FileName, Title, &back, GetBottomMargin(), GetRightMargin(), GetTopMargin(),
                          GetLeftMargin(), imgSaveNo, CurrentFileColor, Options, ImagesPrefix);
}

bool TCustomViroZere::SaveHTMLEx(const TRVUnicodeString& FileName, const TRVUnicodeString& Title,
                                 const TRVUnicodeString& ImagesPrefix, const TRVSaveOptions& Options,
                                 const TRVUnicodeString& ExtraStyles, const TRVUnicodeString& ExternalCSS,
                                 const TRVUnicodeString& CPPrefix) {
  imgSavePrefix = ImagesPrefix;
  SaveOptions = Options;
  imgSaveNo = 0;
  TViewerRVFBackground back(this);
  // The effective colour is an argument of its own here, next to CurrentFileColor; SaveHTML passes
  // it through CurrentFileColor instead. The style sheet arguments also come in a different order
  // from this method's own parameters.
  return RVData->SaveHTMLEx(FileName, Title, &back, GetBottomMargin(), GetRightMargin(), GetTopMargin(),
                            GetLeftMargin(), imgSaveNo, CurrentFileColor, GetEffectiveColor(), Options, CPPrefix,
                            ExternalCSS, ExtraStyles, ImagesPrefix);
}


void TCustomViroZere::SetRTFReadProperties(TObject* Value) {
  // Null drops the viewer's reader properties. Any other value is copied into the viewer's own
  // object, so Value stays the caller's to free and later changes to it have no effect here.
  if (!Value) {
    FRTFReadProperties.reset();
    return;
  }
  // Assign needs a TPersistent on both sides; if either cast fails, nothing is copied and no error
  // is raised.
  if (auto* dst = dynamic_cast<TPersistent*>(GetRTFReadProperties()))
    if (auto* src = dynamic_cast<TPersistent*>(Value)) dst->Assign(src);
}

// ---- plain text ---------------------------------------------------------------------------------

bool TCustomViroZere::LoadText(const TRVUnicodeString& FileName, int StyleNo, int ParaNo, bool AsSingleParagraph,
                               TRVCodePage CodePage) {
  // Partial is false, so a failed read clears the whole document and not just the text that was
  // being added. LoadTextW does the same.
  return LoadedWhole(*this, false,
                     [&] { return RVData->LoadText(FileName, StyleNo, ParaNo, AsSingleParagraph, CodePage); });
}

bool TCustomViroZere::LoadTextW(const TRVUnicodeString& FileName, int StyleNo, int ParaNo,
                                bool DefAsSingleParagraph) {
  return LoadedWhole(*this, false, [&] { return RVData->LoadTextW(FileName, StyleNo, ParaNo, DefAsSingleParagraph); });
}

bool TCustomViroZere::SaveText(const TRVUnicodeString& FileName, int LineWidth, TRVCodePage CodePage) {
  // SaveText and SaveTextW share one root method; the third argument selects Unicode output. It is
  // false here, where the code page applies, and true in SaveTextW, which passes no code page.
  return RVData->SaveText(FileName, LineWidth, false, CodePage);
}

bool TCustomViroZere::SaveTextW(const TRVUnicodeString& FileName, int LineWidth) {
  return RVData->SaveText(FileName, LineWidth, true);
}

bool TCustomViroZere::SaveTextToStream(const TRVUnicodeString& Path, TStream* Stream, int LineWidth,
                                       bool SelectionOnly, bool TextOnly, TRVCodePage CodePage) {
  // A selection may lie in a nested document such as a table cell, so the data to write from is
  // asked for instead of taking the root. The whole document is written from the root.
  TCustomRVData* data = SelectionOnly ? RVData->GetTopLevelChosenRVData() : RVData.get();
  return data->SaveTextToStreamA(Path, Stream, LineWidth, SelectionOnly, TextOnly, CodePage, true);
}

bool TCustomViroZere::SaveTextToStreamW(const TRVUnicodeString& Path, TStream* Stream, int LineWidth,
                                        bool SelectionOnly, bool TextOnly) {
  TCustomRVData* data = SelectionOnly ? RVData->GetTopLevelChosenRVData() : RVData.get();
  return data->SaveTextToStreamW(Path, Stream, LineWidth, SelectionOnly, TextOnly, false, false, true);
}

// ---- headers and footers ------------------------------------------------------------------------

void TCustomViroZere::SetHeader(TCustomRVData* HeaderData, TRVHFType HeaderType) {
  RVData->SetHeader(HeaderData, HeaderType);
}

void TCustomViroZere::SetFooter(TCustomRVData* FooterData, TRVHFType FooterType) {
  RVData->SetFooter(FooterData, FooterType);
}

// ---- numbered properties ------------------------------------------------------------------------

void TCustomViroZere::SetIntProperty(TRVIntProperty Id, int Value) {
  // The viewer's own properties go through their setters and return from this first switch.
  // Whatever is left falls through to the document parameters below.
  switch (Id) {
    case rvipLeftMargin: SetLeftMargin(Value); return;
    case rvipRightMargin: SetRightMargin(Value); return;
    case rvipTopMargin: SetTopMargin(Value); return;
    case rvipBottomMargin: SetBottomMargin(Value); return;
    case rvipMaxTextWidth: SetMaxTextWidth(Value); return;
    case rvipMinTextWidth: SetMinTextWidth(Value); return;
    case rvipBackgroundStyle:
      // A value outside 0 to bsBottomRight is ignored and the present background style stays,
      // since casting it would give a style the enumeration does not have.
      if (Value >= 0 && Value <= static_cast<int>(bsBottomRight)) SetBackgroundStyle(static_cast<TBackgroundStyle>(Value));
      return;
    case rvipColor: SetColor(static_cast<TColor>(Value)); return;
    case rvipBiDiMode:
      // Changing the text direction would otherwise format at once; here the new mode is set and
      // formatting is left to the caller.
      WithoutFormatting(RVData.get(), [&] { SetBiDiMode(static_cast<TRVBiDiMode>(Value)); });
      return;
    default: break;
  }
  TRVDocParameters* dp = nullptr;
  // The document parameters are fetched only for an Id that belongs to them, because asking may
  // create them. An unknown Id must return here without leaving a new set behind. A new parameter
  // has to be added to this switch and to the one below.
  switch (Id) {
    case rvipDPUnits:
    case rvipDPOrientation:
    case rvipDPTitlePage:
    case rvipDPFacingPages:
    case rvipDPMirrorMargins: dp = GetDocParameters(); break;
    default: return;
  }
  if (!dp) return;
  switch (Id) {
    case rvipDPUnits: dp->Units = static_cast<TRVUnits>(Value); break;
    case rvipDPOrientation: dp->Orientation = static_cast<TPrinterOrientation>(Value); break;
    // Any nonzero value counts as true and reads back as 1: setting 5 and then calling
    // GetIntProperty gives 1.
    case rvipDPTitlePage: dp->TitlePage = Value != 0; break;
    case rvipDPFacingPages: dp->FacingPages = Value != 0; break;
    case rvipDPMirrorMargins: dp->MirrorMargins = Value != 0; break;
    default: break;
  }
}

// The counterpart of SetIntProperty, with the same split between viewer properties and document
// parameters. It answers 0 for an unknown Id and for parameters not yet made, so a caller cannot
// tell either case from a stored 0.
int TCustomViroZere::GetIntProperty(TRVIntProperty Id) {
  switch (Id) {
    case rvipLeftMargin: return FLeftMargin;
    case rvipRightMargin: return FRightMargin;
    case rvipTopMargin: return FTopMargin;
    case rvipBottomMargin: return FBottomMargin;
    case rvipMaxTextWidth: return FMaxTextWidth;
    case rvipMinTextWidth: return FMinTextWidth;
    case rvipBackgroundStyle: return static_cast<int>(GetBackgroundStyle());
    case rvipColor: return static_cast<int>(GetColor());
    case rvipBiDiMode: return static_cast<int>(GetBiDiMode());
    default: break;
  }
  // Reading never makes the document parameters.
  if (!DocParametersAssigned()) return 0;
  TRVDocParameters* dp = GetDocParameters();
  switch (Id) {
    case rvipDPUnits: return static_cast<int>(dp->Units);
    case rvipDPOrientation: return static_cast<int>(dp->Orientation);
    case rvipDPTitlePage: return dp->TitlePage ? 1 : 0;
    case rvipDPFacingPages: return dp->FacingPages ? 1 : 0;
    case rvipDPMirrorMargins: return dp->MirrorMargins ? 1 : 0;
    default: return 0;
  }
}

// ---- events -------------------------------------------------------------------------------------

void TCustomViroZere::AssignEvents(TCustomViroZere* Source) {
  // Assigning from itself or from null changes nothing. Otherwise each handler listed is
  // overwritten even where Source has none, so a handler set here earlier can be lost. The scroll
  // and resize handlers, kept in lists by component, are not copied.
  if (!Source || Source == this) return;
  OnSaveHTMLExtra = Source->OnSaveHTMLExtra;
  OnSaveRTFExtra = Source->OnSaveRTFExtra;
  OnSaveDocXExtra = Source->OnSaveDocXExtra;
  OnSaveComponentToFile = Source->OnSaveComponentToFile;
  OnSaveItemToFile = Source->OnSaveItemToFile;
  OnSaveParaToHTML = Source->OnSaveParaToHTML;
  OnSelect = Source->OnSelect;
  OnImportPicture = Source->OnImportPicture;
  OnRVRightClick = Source->OnRVRightClick;
  OnRVFPictureNeeded = Source->OnRVFPictureNeeded;
  OnRVFImageListNeeded = Source->OnRVFImageListNeeded;
  OnRVFControlNeeded = Source->OnRVFControlNeeded;
  OnRVDblClick = Source->OnRVDblClick;
  OnJump = Source->OnJump;
  OnRVMouseMove = Source->OnRVMouseMove;
  OnCopy = Source->OnCopy;
  OnRVMouseDown = Source->OnRVMouseDown;
  OnRVMouseUp = Source->OnRVMouseUp;
  OnControlAction = Source->OnControlAction;
  OnItemAction = Source->OnItemAction;
  OnKeyDown = Source->OnKeyDown;
  OnHTMLSaveImage = Source->OnHTMLSaveImage;
  OnSaveImage2 = Source->OnSaveImage2;
  OnStyleTemplatesChange = Source->OnStyleTemplatesChange;
  OnItemHint = Source->OnItemHint;
  OnReadHyperlink = Source->OnReadHyperlink;
  OnWriteHyperlink = Source->OnWriteHyperlink;
  OnReadMergeField = Source->OnReadMergeField;
  OnGetScaleViroZereInterface = Source->OnGetScaleViroZereInterface;
  OnPaint = Source->OnPaint;
  OnCMHintShow = Source->OnCMHintShow;
  OnAddStyle = Source->OnAddStyle;
  OnAssignImageFileName = Source->OnAssignImageFileName;
}

void TCustomViroZere::RegisterHScrollHandler(TComponent* Component, std::function<void(TObject*)> Event) {
  // The list belongs to the root events and each entry is tied to its component, which is why
  // unregistering takes the component and not the function. The vertical scroll and resize pairs
  // below work the same way on their own lists.
  TCustomRVDataEvents::RegisterEventHandler(Component, RVData->GetRootEvents()->HScrollHandlers, std::move(Event));
}

void TCustomViroZere::UnregisterHScrollHandler(TComponent* Component) {
  TCustomRVDataEvents::UnregisterEventHandler(Component, RVData->GetRootEvents()->HScrollHandlers);
}

void TCustomViroZere::RegisterVScrollHandler(TComponent* Component, std::function<void(TObject*)> Event) {
  TCustomRVDataEvents::RegisterEventHandler(Component, RVData->GetRootEvents()->VScrollHandlers, std::move(Event));
}

void TCustomViroZere::UnregisterVScrollHandler(TComponent* Component) {
  TCustomRVDataEvents::UnregisterEventHandler(Component, RVData->GetRootEvents()->VScrollHandlers);
}

void TCustomViroZere::RegisterResizeHandler(TComponent* Component, std::function<void(TObject*)> Event) {
  TCustomRVDataEvents::RegisterEventHandler(Component, RVData->GetRootEvents()->ResizeHandlers, std::move(Event));
}

void TCustomViroZere::UnregisterResizeHandler(TComponent* Component) {
  TCustomRVDataEvents::UnregisterEventHandler(Component, RVData->GetRootEvents()->ResizeHandlers);
}

// ---- live spelling ------------------------------------------------------------------------------

void TCustomViroZere::LiveSpellingValidateWord(const TRVUnicodeString& Word) {
  if (!GetRootWordEnumThread()) return;
  // The worker marks what it has found before the marks are read, and reads none meanwhile.
  TRVLiveSpellingPause pause({this});
  // Collects the answers of the whole tree so that there is one repaint at the end, and none when
  // no item carried a mark for Word.
  bool changed = false;
  // A named variable because ForEachItem takes its function by non-const reference, which a
  // temporary cannot bind to.
  auto fn = [&](TCustomRVData* Data, int ItemNo, TCustomRVItemInfo* Item) {
    if (Item->ValidateMisspelledWord(Data->GetItemTextW(ItemNo), Word)) changed = true;
  };
  ForEachItem(RVData.get(), fn);
  if (changed) InvalidateControlTree();
}

void TCustomViroZere::LaterSetBackLiveSpellingTo(TCustomRVData* ARVData, int ItemNo, int Offs) {
  // The position is given in terms of the source data, so that it stays meaningful to the worker
  // when the edit happens in a cell's editor. Without a thread there is nothing to set back.
  if (TRVWordEnumThread* t = GetRootWordEnumThread()) t->LaterSetBackTo(ARVData->GetSourceRVData(), ItemNo, Offs);
}

void TCustomViroZere::RemoveRVDataFromLiveSpelling(TCustomRVData* ARVData) {
  if (TRVWordEnumThread* t = GetRootWordEnumThread()) t->RemoveRVData(ARVData);
}

void TCustomViroZere::AdjustLiveSpellingOnKeyPress(TCustomRVData* ARVData, int ItemNo, int Index, TRVUnicodeChar ch) {
  TRVWordEnumThread* t = GetRootWordEnumThread();
  // An item the worker has not reached yet needs no adjusting: it will be read with its new text
  // when its turn comes.
  if (!t || !t->IsChecked(ARVData, ItemNo)) return;
  // A table cell being edited has lent its items to its editor: ItemNo is theirs there.
  TCustomRVData* holder = ARVData->GetRVData();
  TCustomRVItemInfo* item = holder->GetItem(ItemNo);
  // True means the item has to be checked again, and it is queued from offset 0. False means the
  // edited word is left for later, while the user may still be typing it.
  if (item->AdjustWordPaintersOnInsert(Index, holder->GetItemTextW(ItemNo), ch, holder)) {
    // The recheck queued below covers the edited word too, so LiveSpellingCheckCurrentItem has
    // nothing left to do for it and returns at once.
    t->HasModifiedWord = false;
    t->CheckUnchecked = true;
    t->LaterSetBackTo(ARVData->GetSourceRVData(), ItemNo, 0);
  } else {
    // Leaves a note for LiveSpellingCheckCurrentItem, which acts only when this flag is set.
    t->HasModifiedWord = true;
  }
}

void TCustomViroZere::AdjustLiveSpellingOnDelete(TCustomRVData* ARVData, int ItemNo, int Index, int Count) {
  TRVWordEnumThread* t = GetRootWordEnumThread();
  if (!t || !t->IsChecked(ARVData, ItemNo)) return;
  // Works like the key press case, but the marks need just the place and length of the gap:
  // deleting 3 characters at index 5 passes 5 and 3, with no text.
  if (ARVData->GetRVData()->GetItem(ItemNo)->AdjustWordPaintersOnDelete(Index, Count)) {
    t->HasModifiedWord = false;
    t->CheckUnchecked = true;
    t->LaterSetBackTo(ARVData->GetSourceRVData(), ItemNo, 0);
  } else {
    t->HasModifiedWord = true;
  }
}

void TCustomViroZere::LiveSpellingCheckCurrentItem(TCustomRVData* ARVData, int ItemNo) {
  TRVWordEnumThread* t = GetRootWordEnumThread();
  // Without a word left over from an edit there is nothing to recheck, so calling this on every
  // caret move costs next to nothing.
  if (!t || !t->HasModifiedWord) return;
  // The worker is stopped before its flags and position change, and ContinueCheck comes last. If
  // it went on earlier, it could run from the old position and miss the edited item.
  t->Stop(true, false);
  t->HasModifiedWord = false;
  t->CheckUnchecked = true;
  t->LaterSetBackTo(ARVData->GetSourceRVData(), ItemNo, 0);
  t->ContinueCheck();
}

void TCustomViroZere::LiveSpellingShown(int FirstItemNo, int LastItemNo) {
  if (!Flags.Contains(rvflRoot)) return;
  // The range is kept even when there is no thread yet, so it is not lost if one is made later.
  // Viewers without rvflRoot return above, since their item numbers do not refer to the root
  // document.
  FShownFirstItemNo = FirstItemNo;
  FShownLastItemNo = LastItemNo;
  if (FWordEnumThread) FWordEnumThread->SetShown(FirstItemNo, LastItemNo);
}

void TCustomViroZere::ContinueLiveSpelling() {
  // Looks at this viewer's own thread, not the root's as the methods above do, so a viewer that
  // has none of its own does nothing here.
  if (!FWordEnumThread) return;
  FWordEnumThread->Stop(false, false);
  FWordEnumThread->ContinueCheck();
}
