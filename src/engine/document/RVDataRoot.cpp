// The shared properties and events of a document tree (TRVDataRootProperties, TRVDataRootEvents)
// and the root state that holds them (TRVDataRootState).
#include <array>

#include "engine/document/CustomRVData.h"
#include "engine/document/RVDataRootState.h"
#include "engine/document/RVDocParams.h"
#include "engine/document/RVMarkerItem.h"
#include "engine/document/RVSeqItem.h"
#include "engine/document/RVStyleItemContext.h"
#include "engine/foundation/RVFileFuncs.h"
#include "engine/foundation/RVGraphicHolder.h"
#include "engine/foundation/RVUni.h"
#include "engine/styles/RVStyle.h"
#include "platform/base/SysUtils.h"

// ---- TRVDataRootProperties ----------------------------------------------------------------------

namespace {

// Slots and extra-document names by header/footer kind (normal, first page, even pages).
constexpr std::array<int, 3> HeaderSlots = {2, 0, 1};
// Together with HeaderSlots this covers slots 0 to 5 with no overlap: headers take 0 to 2 and
// footers 3 to 5, in the order first page, even pages, normal. A first-page footer (kind 1)
// therefore goes to slot 3 and a normal one (kind 0) to slot 5.
constexpr std::array<int, 3> FooterSlots = {5, 3, 4};
// Indexed by the kind itself, not by the slot. The names are the keys of the extra document list,
// so two equal names would make one document replace another.
const TRVUnicodeString HeaderNames[3] = {u"header", u"headerf", u"headerr"};
const TRVUnicodeString FooterNames[3] = {u"footer", u"footerf", u"footerr"};

}  // namespace

TRVDataRootProperties::TRVDataRootProperties() = default;
TRVDataRootProperties::~TRVDataRootProperties() = default;

// Looks at the existing cache without creating one. A null item, or one that is no
// IRVThumbnailOwner, makes the cast give null and is ignored.
void TRVDataRootProperties::RemoveThumbnail(TCustomRVItemInfo* Item) {
  if (!FThumbnailCache) return;
  if (auto* owner = dynamic_cast<IRVThumbnailOwner*>(Item)) FThumbnailCache->RemoveThumbnail(owner);
}

// Adds, replaces or removes by name, with a null RVData meaning removal. Removing a name that
// isn't listed does nothing and doesn't create the list.
void TRVDataRootProperties::RegisterExtraDocument(const TRVUnicodeString& Name, TCustomRVData* RVData) {
  const int index = FExtraDocuments ? FExtraDocuments->IndexOf(Name) : -1;
  if (index >= 0) {
    // Replacing the object in place keeps the entry's name and position, so the order given by
    // ExtraDocumentEntries doesn't change.
    if (RVData)
      FExtraDocuments->PutObject(index, RVData);
    else
      FExtraDocuments->Delete(index);
  } else if (RVData) {
    GetExtraDocumentsList()->AddObject(Name, RVData);
  }
}

// Keeps the slot and the named entry in step, so null both empties the slot and drops the name.
// The at() call throws for a kind above 2, before the unchecked index into HeaderNames is reached.
void TRVDataRootProperties::SetHeader(TCustomRVData* RVData, TRVHFType HeaderType) {
  FHeaderFooter[HeaderSlots.at(HeaderType)] = RVData;
  RegisterExtraDocument(HeaderNames[HeaderType], RVData);
}

void TRVDataRootProperties::SetFooter(TCustomRVData* RVData, TRVHFType FooterType) {
  FHeaderFooter[FooterSlots.at(FooterType)] = RVData;
  RegisterExtraDocument(FooterNames[FooterType], RVData);
}

// Index is a slot, not a header kind: 2 gives the normal header and 3 the first-page footer.
// Anything outside 0 to 5 gives null.
TCustomRVData* TRVDataRootProperties::GetHeaderFooter(int Index) const {
  return Index >= 0 && Index < 6 ? FHeaderFooter[Index] : nullptr;
}

bool TRVDataRootProperties::HasHeaderOrFooter() const {
  for (TCustomRVData* d : FHeaderFooter)
    if (d) return true;
  return false;
}

// Builds a separate vector in list order, so later changes to the list don't alter it. An entry
// whose object is null or not a TCustomRVData is still returned, with a null document, to be
// checked for by the caller.
std::vector<TRVExtraDocument> TRVDataRootProperties::ExtraDocumentEntries() const {
  std::vector<TRVExtraDocument> entries;
  if (!FExtraDocuments) return entries;
  entries.reserve(static_cast<std::size_t>(FExtraDocuments->Count()));
  for (int i = 0; i < FExtraDocuments->Count(); ++i)
    entries.push_back({FExtraDocuments->Get(i), dynamic_cast<TCustomRVData*>(FExtraDocuments->GetObject(i))});
  return entries;
}

TRVStringList* TRVDataRootProperties::GetExtraDocumentsList() {
  if (!FExtraDocuments) FExtraDocuments = std::make_unique<TRVStringList>();
  return FExtraDocuments.get();
}

// Null empties the list but keeps the list object, so a pointer got earlier from
// GetExtraDocumentsList stays usable. Passing the list to itself is skipped. The header and footer
// slots aren't touched here.
void TRVDataRootProperties::SetExtraDocumentsList(const TStrings* Value) {
  if (!Value) {
    if (FExtraDocuments) FExtraDocuments->Clear();
  } else if (Value != FExtraDocuments.get()) {
    GetExtraDocumentsList()->Assign(*Value);
  }
}

TRVGraphicCache* TRVDataRootProperties::GetGraphicCache() {
  if (!FGraphicCache) FGraphicCache = std::make_unique<TRVGraphicCache>();
  return FGraphicCache.get();
}

TRVThumbnailCache* TRVDataRootProperties::GetThumbnailCache() {
  if (!FThumbnailCache) FThumbnailCache = std::make_unique<TRVThumbnailCache>();
  return FThumbnailCache.get();
}

void TRVDataRootProperties::ClearThumbnailCache() {
  if (FThumbnailCache) FThumbnailCache->Clear();
}

TRVDocParameters* TRVDataRootProperties::GetDocParameters() {
  if (!FDocParameters) FDocParameters = std::make_unique<TRVDocParameters>();
  return FDocParameters.get();
}

// Unlike the extra document list, null destroys the parameters object, so pointers got earlier
// from GetDocParameters end with it. Otherwise the values are copied into the existing or a new
// object, and Value stays with the caller. The cast is there because Assign takes a non-const
// source.
void TRVDataRootProperties::SetDocParameters(const TRVDocParameters* Value) {
  if (!Value) {
    FDocParameters.reset();
    return;
  }
  if (Value == FDocParameters.get()) return;
  GetDocParameters()->Assign(const_cast<TRVDocParameters*>(Value));
}

// A missing object counts as all defaults, which lets the question be asked without creating one.
bool TRVDataRootProperties::AreAllDocParametersDefault() const {
  return !FDocParameters || FDocParameters->AreAllValuesDefault();
}

// ---- TCustomRVDataEvents ------------------------------------------------------------------------

void TCustomRVDataEvents::RegisterEventHandler(TComponent* Component, std::unique_ptr<TRVEventHandlerList>& Handlers,
                                               TNotifyEvent Handler) {
  // The list is made on the first registration, so a null pointer means that nothing is registered
  // for that event.
  if (!Handlers) Handlers = std::make_unique<TRVEventHandlerList>();
  Handlers->RegisterHandler(Component, std::move(Handler));
}

void TCustomRVDataEvents::UnregisterEventHandler(const TComponent* Component,
                                                 std::unique_ptr<TRVEventHandlerList>& Handlers) {
  if (!Handlers) return;
  Handlers->UnregisterHandler(Component);
  // Dropping the emptied list restores the null state that ExecuteList and the next registration
  // test for.
  if (Handlers->Count() == 0) Handlers.reset();
}

// ---- TRVDataRootEvents --------------------------------------------------------------------------

namespace {

void ExecuteList(const std::unique_ptr<TRVEventHandlerList>& Handlers, TObject* Sender) {
  if (Handlers) Handlers->Execute(Sender);
}

}  // namespace

TRVDataRootEvents::~TRVDataRootEvents() = default;

void TRVDataRootEvents::ExecuteAfterHScroll() const { ExecuteList(HScrollHandlers, FOwner); }
void TRVDataRootEvents::ExecuteAfterVScroll() const { ExecuteList(VScrollHandlers, FOwner); }
void TRVDataRootEvents::ExecuteResize() const { ExecuteList(ResizeHandlers, FOwner); }
void TRVDataRootEvents::ExecuteSave() const { ExecuteList(SaveHandlers, FOwner); }
void TRVDataRootEvents::ExecuteClear() const { ExecuteList(ClearHandlers, FOwner); }

std::shared_ptr<IRVScaleViroZereInterface> TRVDataRootEvents::ScaleViroZere() const {
  return RootData ? RootData->GetScaleViroZereInterface() : nullptr;
}

// The directly assigned event runs first, then the registered handlers, which receive FOwner as
// their sender.
void TRVDataRootEvents::ExecuteStyleTemplatesChange() {
  if (OnStyleTemplatesChange) OnStyleTemplatesChange();
  ExecuteList(StyleTemplatesChangeHandlers, FOwner);
}

// Inside a page-layout editor an event counts as assigned only when the editor's does too.
bool TRVDataRootEvents::IsOnCopyAssigned() {
  if (!OnCopy) return false;
  const auto sv = ScaleViroZere();
  return !sv || sv->IsOnCopyAssigned();
}

// Tests the handler alone; the page-layout editor's condition is applied in IsOnCopyAssigned, not
// here.
void TRVDataRootEvents::DoCopy() {
  if (OnCopy) OnCopy();
}

void TRVDataRootEvents::DoDrawHyperlink(TCustomRVData*, int, const TRect&) {}

bool TRVDataRootEvents::IsOnReadHyperlinkAssigned() {
  if (!OnReadHyperlink) return false;
  const auto sv = ScaleViroZere();
  return !sv || sv->IsOnReadHyperlinkAssigned();
}

void TRVDataRootEvents::ReadHyperlink(TCustomRVData*, const TRVUnicodeString& Target, const TRVUnicodeString& Extras,
                                      TRVLoadFormat DocFormat, TRVUnicodeString& ItemName, int& StyleNo,
                                      TRVUnicodeString& ItemTag) {
  // A bullet or picture that carries a link becomes its hypertext kind before the event, so the
  // handler sees the converted StyleNo and may still change it. Other values pass through
  // unchanged.
  if (StyleNo == ItemKindBullet)
    StyleNo = ItemKindHotspot;
  else if (StyleNo == ItemKindPicture)
    StyleNo = ItemKindHotPicture;
  // With no event in force the link target itself becomes the tag. Otherwise the tag is left to
  // the handler, which isn't given Target in ItemTag beforehand.
  if (!IsOnReadHyperlinkAssigned())
    ItemTag = Target;
  else
    RaiseReadHyperlink(Target, Extras, DocFormat, StyleNo, ItemTag, ItemName);
}

void TRVDataRootEvents::RaiseReadHyperlink(const TRVUnicodeString& Target, const TRVUnicodeString& Extras,
                                           TRVLoadFormat DocFormat, int& StyleNo, TRVUnicodeString& ItemTag,
                                           TRVUnicodeString& ItemName) {
  // Calls the handler without testing it, so callers check IsOnReadHyperlinkAssigned first, as
  // ReadHyperlink does. The tag comes before the name here, the reverse of ReadHyperlink's
  // parameters; both are strings, so a swap would compile unnoticed.
  OnReadHyperlink(Target, Extras, DocFormat, StyleNo, ItemTag, ItemName);
}

bool TRVDataRootEvents::IsOnWriteHyperlinkAssigned() {
  if (!OnWriteHyperlink) return false;
  const auto sv = ScaleViroZere();
  return !sv || sv->IsOnWriteHyperlinkAssigned();
}

void TRVDataRootEvents::WriteHyperlink(int id, TCustomRVData* RVData, int ItemNo, TRVSaveFormat SaveFormat,
                                       TRVUnicodeString& Target, TRVUnicodeString& Extras) {
  Target.clear();
  Extras.clear();
  // Both results are cleared before this test, so a missing document or an item number outside 0
  // to ItemCount() - 1 yields empty strings rather than the caller's old ones.
  if (!RVData || ItemNo < 0 || ItemNo >= RVData->ItemCount()) return;
  TRVUnicodeString hint;
  RVData->GetItemExtraStrPropertyEx(ItemNo, rvespHint, hint);
  // The hint attribute is in Extras before the event is raised, so a handler can keep, extend or
  // replace it. Without a handler it is returned as it is, with the target taken from the item's
  // tag.
  Extras = MakeHintAttribute(SaveFormat, hint);
  if (IsOnWriteHyperlinkAssigned())
    OnWriteHyperlink(id, RVData, ItemNo, SaveFormat, Target, Extras);
  else
    Target = AbsoluteLinkTarget(RVData->GetItemTag(ItemNo));
}

bool TRVDataRootEvents::IsOnReadMergeFieldAssigned() {
  if (!OnReadMergeField) return false;
  const auto sv = ScaleViroZere();
  return !sv || sv->IsOnReadMergeFieldAssigned();
}

void TRVDataRootEvents::ReadMergeField(TCustomRVData*, const TRVUnicodeString& FieldName,
                                       const TRVUnicodeString& Extras, TRVLoadFormat DocFormat, int& StyleNo,
                                       TRVUnicodeString& ItemTag, TRVUnicodeString& ItemName) {
  // Without a handler StyleNo, ItemTag and ItemName keep the values the caller passed.
  if (OnReadMergeField) OnReadMergeField(FieldName, Extras, DocFormat, StyleNo, ItemTag, ItemName);
}

bool TRVDataRootEvents::IsOnProgressAssigned() { return static_cast<bool>(OnProgress); }

void TRVDataRootEvents::DoProgress(TRVLongOperation Operation, TRVProgressStage Stage, int PercentDone) {
  if (OnProgress) OnProgress(Operation, Stage, PercentDone);
}

bool TRVDataRootEvents::IsOnSaveItemToFileAssigned() { return static_cast<bool>(OnSaveItemToFile); }

bool TRVDataRootEvents::SaveItemToFile(const TRVUnicodeString& Path, TCustomRVData* RVData, int ItemNo,
                                       TRVSaveFormat SaveFormat, TRVUnicodeString& OutStr) {
  // The handler answers whether it wrote the item, that is the negation of its DoDefault.
  return OnSaveItemToFile && OnSaveItemToFile(Path, RVData, ItemNo, SaveFormat, OutStr);
}

void TRVDataRootEvents::SaveComponentToFile(const TRVUnicodeString& Path, TObject* SaveMe, TCustomRVData* RVData,
                                            int ItemNo, TRVSaveFormat SaveFormat, TRVUnicodeString& OutStr) {
  // Cleared first so that a missing handler gives empty text, never a leftover from an earlier
  // item.
  OutStr.clear();
  if (!OnSaveComponentToFile) return;
  // Has to be a named local: it then lives until the function returns, and the handler below runs
  // within its scope. A null RVData gives it a null style.
  TRVStyleItemContext context(RVData ? RVData->GetRVStyle() : nullptr, RVData, ItemNo);
  OutStr = OnSaveComponentToFile(Path, SaveMe, RVData, ItemNo, SaveFormat);
}

TObject* TRVDataRootEvents::RVFControlNeeded(const TRVUnicodeString& Name, const TRVUnicodeString& Tag) {
  return OnRVFControlNeeded ? OnRVFControlNeeded(Name, Tag) : nullptr;
}

TRVAnsiString TRVDataRootEvents::GetExtraRTFCode(int Area, TObject* Obj, int Index1, int Index2, bool InStyleSheet) {
  if (!OnSaveRTFExtra) return {};
  TRVUnicodeString code;
  OnSaveRTFExtra(Area, Obj, Index1, Index2, InStyleSheet, code);
  // The style is looked up after the handler has run, and supplies the code page for turning its
  // Unicode text into ANSI. With no root or no style, 0 is passed.
  TRVStyle* st = RootData ? RootData->GetRVStyle() : nullptr;
  return UnicodeToAnsiCP(st ? st->DefCodePage : 0, code);
}

TRVRawByteString TRVDataRootEvents::GetExtraDocXCode(int Area, TObject* Obj, int Index1, int Index2) {
  if (!OnSaveDocXExtra) return {};
  TRVUnicodeString code;
  OnSaveDocXExtra(Area, Obj, Index1, Index2, code);
  return UnicodeToUtf8(code);
}

TRVUnicodeString TRVDataRootEvents::GetExtraHTMLCode(int Area, bool CSSVersion) {
  TRVUnicodeString code;
  if (OnSaveHTMLExtra) OnSaveHTMLExtra(Area, CSSVersion, code);
  return code;
}

TRVUnicodeString TRVDataRootEvents::GetParaHTMLCode(TCustomRVData* RVData, int ItemNo, bool ParaStart,
                                                    bool CSSVersion) {
  TRVUnicodeString code;
  if (OnSaveParaToHTML) OnSaveParaToHTML(RVData, ItemNo, ParaStart, CSSVersion, code);
  return code;
}

void TRVDataRootEvents::HTMLSaveImage(TCustomRVData* RVData, int ItemNo, const TRVUnicodeString& Path,
                                      TColor BackgroundColor, TRVUnicodeString& Location, bool& DoDefault) {
  Location.clear();
  // Set before the event so that, without a handler or with one that leaves it alone, the caller
  // is told to do its default saving.
  DoDefault = true;
  if (OnHTMLSaveImage) OnHTMLSaveImage(RVData, ItemNo, Path, BackgroundColor, Location, DoDefault);
}

void TRVDataRootEvents::SaveImage2(TCustomRVData* RVData, int ItemNo, TGraphic* Graphic, TRVSaveFormat,
                                   const TRVUnicodeString&, const TRVUnicodeString&, int&, TRVUnicodeString* Location,
                                   bool& DoDefault) {
  if (Location) Location->clear();
  DoDefault = true;
  if (!OnSaveImage2) return;
  TRVStyleItemContext context(RVData ? RVData->GetRVStyle() : nullptr, RVData, ItemNo);
  // Takes the handler's location text when the caller passed no Location, since the handler is
  // given a string reference and a null pointer can't be dereferenced.
  TRVUnicodeString dropped;
  OnSaveImage2(RVData, ItemNo, Graphic, Location ? *Location : dropped, DoDefault);
}

TCustomImageList* TRVDataRootEvents::RVFImageListNeeded(int ImageListTag) {
  return OnRVFImageListNeeded ? OnRVFImageListNeeded(ImageListTag) : nullptr;
}

std::unique_ptr<TGraphic> TRVDataRootEvents::ImportPicture(const TRVUnicodeString& Location, int Width, int Height,
                                                           bool& Invalid) {
  Invalid = false;
  if (!OnImportPicture) return nullptr;
  // This member is how the handler reports a bad picture besides its return value. It is cleared
  // before the call so that an old mark isn't taken for this picture's, then copied to Invalid and
  // cleared again.
  CurPictureInvalid = false;
  std::unique_ptr<TGraphic> g;
  try {
    g = OnImportPicture(Location, Width, Height);
  } catch (...) {
    // An exception skips the normal reset below, so the mark is cleared here before the exception
    // goes on to the caller.
    CurPictureInvalid = false;
    throw;
  }
  Invalid = CurPictureInvalid;
  CurPictureInvalid = false;
  return g;
}

TRVUnicodeString TRVDataRootEvents::GetImageFileName(const TRVUnicodeString& FileName) {
  TRVUnicodeString name = FileName;
  if (OnAssignImageFileName) OnAssignImageFileName(name);
  return name;
}

std::unique_ptr<TGraphic> TRVDataRootEvents::RVFPictureNeeded(const TRVUnicodeString& ItemName,
                                                              TCustomRVItemInfo* Item, int, int) {
  return OnRVFPictureNeeded ? OnRVFPictureNeeded(ItemName, Item) : nullptr;
}

// ---- TRVDataRootState ---------------------------------------------------------------------------

TRVDataRootState::TRVDataRootState(TCustomRVData* Root, std::unique_ptr<TRVDataRootEvents> Events)
    : FEvents(std::move(Events)) {
  // A null argument, as the one-parameter constructor passes, is replaced with a fresh object, so
  // the next line and later users of Events() have one to work with.
  if (!FEvents) FEvents = std::make_unique<TRVDataRootEvents>();
  FEvents->RootData = Root;
}

TRVDataRootState::TRVDataRootState(TCustomRVData* Root) : TRVDataRootState(Root, nullptr) {}

TRVDataRootState::~TRVDataRootState() { FreeLists(); }

TRVSeqList* TRVDataRootState::GetSeqList(bool AllowCreate) {
  if (!FSeqList && AllowCreate) {
    FSeqList = std::make_unique<TRVSeqList>();
    // The list counts into FNumberings, which belongs to the state and is shared with the marker
    // list. It outlasts the list, so one made again after DestroySeqList goes on with the same
    // counts.
    FSeqList->NumberingCount = &FNumberings;
  }
  return FSeqList.get();
}

TRVMarkerList* TRVDataRootState::GetMarkers(bool AllowCreate, TRVMarkerList* PrevMarkers) {
  if (!FMarkers && AllowCreate) {
    FMarkers = std::make_unique<TRVMarkerList>();
    // PrevMarkers matters just at creation: if a marker list already exists, the argument is
    // ignored and the existing link stays.
    FMarkers->PrevMarkerList = PrevMarkers;
    FMarkers->NumberingCount = &FNumberings;
  }
  return FMarkers.get();
}

TList* TRVDataRootState::GetPrintFieldList(bool AllowCreate) {
  if (!FPrintFields && AllowCreate) FPrintFields = std::make_unique<TList>();
  return FPrintFields.get();
}

void TRVDataRootState::DestroySeqList() { FSeqList.reset(); }
void TRVDataRootState::DestroyMarkers() { FMarkers.reset(); }
void TRVDataRootState::DestroyPrintFieldList() { FPrintFields.reset(); }

TRVDocParameters* TRVDataRootState::GetDocParameters(bool AllowCreate) {
  // The test comes first because the properties' own GetDocParameters creates the object when
  // there is none.
  if (!AllowCreate && !FProperties.IsDocParametersAssigned()) return nullptr;
  return FProperties.GetDocParameters();
}

TObject* TRVDataRootState::GetDocObjects() {
  // There is no AllowCreate choice here, so even a caller that merely looks creates the
  // collection. FreeLists leaves it alone; it goes with the state.
  if (!FDocObjects) FDocObjects = std::make_unique<TRVDocObjectCollection>(nullptr);
  return FDocObjects.get();
}

// May be called repeatedly, since resetting an empty pointer does nothing: a root calls it once
// its items are gone, and the destructor calls it again. FNumberings isn't reset, and the lists
// that point to it are gone before it is destroyed.
void TRVDataRootState::FreeLists() {
  FMarkers.reset();
  FSeqList.reset();
  FPrintFields.reset();
}
