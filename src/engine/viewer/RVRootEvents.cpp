/*
 * Passes the events of the document tree on to the handlers set on the owning viewer, with that
 * viewer as the first argument. The usual path is to find the viewer, test its handler and then
 * call either that handler or the inherited method, not both. ExecuteStyleTemplatesChange does run
 * both, and DoDrawHyperlink looks only at its own OnDrawHyperlink. The IsOn...Assigned methods
 * tell whether an event would be handled; for copying, hyperlinks and merge fields a surrounding
 * page-layout editor can say no. Methods that return what a handler produced start from a defined
 * value, so a handler that does nothing is harmless.
 */
#include "engine/viewer/RVRootEvents.h"

#include "engine/document/RVStyleItemContext.h"
#include "engine/foundation/RVFileFuncs.h"
#include "engine/foundation/RVFuncs.h"
#include "engine/foundation/RVUni.h"
#include "engine/viewer/RVViroZere.h"
#include "platform/base/SysUtils.h"

// The cast is repeated on each call and gives null both for a missing owner and for an owner of
// another class, so callers test the result before they touch a handler.
TCustomViroZere* TRVDataRootEventsEx::Viewer() const { return dynamic_cast<TCustomViroZere*>(FOwner); }

// Test is a member pointer, so this one function serves the copy, hyperlink and merge field
// questions. Without a viewer, its root data or an editor interface there is nobody to object and
// the answer is true.
bool TRVDataRootEventsEx::EditorAgrees(bool (IRVScaleViroZereInterface::*Test)()) {
  TCustomViroZere* v = Viewer();
  auto sv = v && v->GetRVData() ? v->GetRVData()->GetScaleViroZereInterface() : nullptr;
  return !sv || (sv.get()->*Test)();
}

// There is no else here: the viewer's handler runs first and the inherited event is still raised
// after it.
void TRVDataRootEventsEx::ExecuteStyleTemplatesChange() {
  if (TCustomViroZere* v = Viewer(); v && v->OnStyleTemplatesChange) v->OnStyleTemplatesChange(v);
  TRVDataRootEvents::ExecuteStyleTemplatesChange();
}

// Once the viewer has a handler, the editor's answer is final: a false from it is returned without
// asking the inherited handlers. The hyperlink and merge field questions below work the same way.
bool TRVDataRootEventsEx::IsOnCopyAssigned() {
  TCustomViroZere* v = Viewer();
  if (v && v->OnCopy) return EditorAgrees(&IRVScaleViroZereInterface::IsOnCopyAssigned);
  return TRVDataRootEvents::IsOnCopyAssigned();
}

// Tests the viewer's handler alone. The editor's objection shows only in IsOnCopyAssigned, not
// here.
void TRVDataRootEventsEx::DoCopy() {
  if (TCustomViroZere* v = Viewer(); v && v->OnCopy)
    v->OnCopy(v);
  else
    TRVDataRootEvents::DoCopy();
}

// Does not go through the viewer or the base class. The test is needed because calling an empty
// std::function throws.
void TRVDataRootEventsEx::DoDrawHyperlink(TCustomRVData* RVData, int ItemNo, const TRect& R) {
  if (OnDrawHyperlink) OnDrawHyperlink(RVData, ItemNo, R);
}

bool TRVDataRootEventsEx::IsOnReadHyperlinkAssigned() {
  TCustomViroZere* v = Viewer();
  if (v && v->OnReadHyperlink) return EditorAgrees(&IRVScaleViroZereInterface::IsOnReadHyperlinkAssigned);
  return TRVDataRootEvents::IsOnReadHyperlinkAssigned();
}

// StyleNo, ItemTag and ItemName are the caller's own variables. Nothing is reset before the call,
// so whatever the handler leaves alone keeps the value the caller gave it.
void TRVDataRootEventsEx::RaiseReadHyperlink(const TRVUnicodeString& Target, const TRVUnicodeString& Extras,
                                             TRVLoadFormat DocFormat, int& StyleNo, TRVUnicodeString& ItemTag,
                                             TRVUnicodeString& ItemName) {
  TCustomViroZere* v = Viewer();
  if (v && v->OnReadHyperlink)
    v->OnReadHyperlink(v, Target, Extras, DocFormat, StyleNo, ItemTag, ItemName);
  else
    TRVDataRootEvents::RaiseReadHyperlink(Target, Extras, DocFormat, StyleNo, ItemTag, ItemName);
}

bool TRVDataRootEventsEx::IsOnWriteHyperlinkAssigned() {
  TCustomViroZere* v = Viewer();
  if (v && v->OnWriteHyperlink) return EditorAgrees(&IRVScaleViroZereInterface::IsOnWriteHyperlinkAssigned);
  return TRVDataRootEvents::IsOnWriteHyperlinkAssigned();
}

void TRVDataRootEventsEx::WriteHyperlink(int id, TCustomRVData* RVData, int ItemNo, TRVSaveFormat SaveFormat,
                                         TRVUnicodeString& Target, TRVUnicodeString& Extras) {
  TCustomViroZere* v = Viewer();
  if (!v || !v->OnWriteHyperlink) {
    TRVDataRootEvents::WriteHyperlink(id, RVData, ItemNo, SaveFormat, Target, Extras);
    return;
  }
  // Cleared before the range check, so a bad item yields an empty target and empty extras instead
  // of old text. With 3 items, ItemNo 3 or -1 returns here with both empty.
  Target.clear();
  Extras.clear();
  if (!RVData || ItemNo < 0 || ItemNo >= RVData->ItemCount()) return;
  TRVUnicodeString hint;
  RVData->GetItemExtraStrPropertyEx(ItemNo, rvespHint, hint);
  // The hint attribute is filled in before the handler runs, so the handler receives it in Extras
  // and may extend or replace it.
  Extras = MakeHintAttribute(SaveFormat, hint);
  // The viewer's handler is known to be set at this point, so a false here means that the editor
  // objects. The target is then made from the item's tag, and the hint attribute stays.
  if (IsOnWriteHyperlinkAssigned())
    v->OnWriteHyperlink(v, id, RVData, ItemNo, SaveFormat, Target, Extras);
  else
    Target = AbsoluteLinkTarget(RVData->GetItemTag(ItemNo));
}

bool TRVDataRootEventsEx::IsOnReadMergeFieldAssigned() {
  TCustomViroZere* v = Viewer();
  if (v && v->OnReadMergeField) return EditorAgrees(&IRVScaleViroZereInterface::IsOnReadMergeFieldAssigned);
  return TRVDataRootEvents::IsOnReadMergeFieldAssigned();
}

// RVData reaches only the inherited method; the viewer's handler is not told which document the
// field belongs to.
void TRVDataRootEventsEx::ReadMergeField(TCustomRVData* RVData, const TRVUnicodeString& FieldName,
                                         const TRVUnicodeString& Extras, TRVLoadFormat DocFormat, int& StyleNo,
                                         TRVUnicodeString& ItemTag, TRVUnicodeString& ItemName) {
  if (TCustomViroZere* v = Viewer(); v && v->OnReadMergeField)
    v->OnReadMergeField(v, FieldName, Extras, DocFormat, StyleNo, ItemTag, ItemName);
  else
    TRVDataRootEvents::ReadMergeField(RVData, FieldName, Extras, DocFormat, StyleNo, ItemTag, ItemName);
}

// Either handler is enough, and the editor is not asked. SaveItemToFile's question below follows
// the same rule.
bool TRVDataRootEventsEx::IsOnProgressAssigned() {
  TCustomViroZere* v = Viewer();
  return (v && v->OnProgress) || TRVDataRootEvents::IsOnProgressAssigned();
}

void TRVDataRootEventsEx::DoProgress(TRVLongOperation Operation, TRVProgressStage Stage, int PercentDone) {
  if (TCustomViroZere* v = Viewer(); v && v->OnProgress)
    v->OnProgress(v, Operation, Stage, static_cast<std::uint8_t>(PercentDone));
  else
    TRVDataRootEvents::DoProgress(Operation, Stage, PercentDone);
}

bool TRVDataRootEventsEx::IsOnSaveItemToFileAssigned() {
  TCustomViroZere* v = Viewer();
  return (v && v->OnSaveItemToFile) || TRVDataRootEvents::IsOnSaveItemToFileAssigned();
}

bool TRVDataRootEventsEx::SaveItemToFile(const TRVUnicodeString& Path, TCustomRVData* RVData, int ItemNo,
                                         TRVSaveFormat SaveFormat, TRVUnicodeString& OutStr) {
  TCustomViroZere* v = Viewer();
  if (!v || !v->OnSaveItemToFile) return TRVDataRootEvents::SaveItemToFile(Path, RVData, ItemNo, SaveFormat, OutStr);
  // The handler claims the item by setting this to false, and the result is the inverse: true
  // means the item was saved by the handler. A handler that does nothing therefore returns false.
  bool doDefault = true;
  v->OnSaveItemToFile(v, Path, RVData, ItemNo, SaveFormat, OutStr, doDefault);
  return !doDefault;
}

void TRVDataRootEventsEx::SaveComponentToFile(const TRVUnicodeString& Path, TObject* SaveMe, TCustomRVData* RVData,
                                              int ItemNo, TRVSaveFormat SaveFormat, TRVUnicodeString& OutStr) {
  TCustomViroZere* v = Viewer();
  if (!v || !v->OnSaveComponentToFile) {
    TRVDataRootEvents::SaveComponentToFile(Path, SaveMe, RVData, ItemNo, SaveFormat, OutStr);
    return;
  }
  OutStr.clear();
  // The handler gets neither RVData nor ItemNo; they go only into this context, which must stay
  // alive until the handler has returned.
  TRVStyleItemContext context(v->GetStyle(), RVData, ItemNo);
  v->OnSaveComponentToFile(v, Path, SaveMe, SaveFormat, OutStr);
}

TObject* TRVDataRootEventsEx::RVFControlNeeded(const TRVUnicodeString& Name, const TRVUnicodeString& Tag) {
  TCustomViroZere* v = Viewer();
  if (!v || !v->OnRVFControlNeeded) return TRVDataRootEvents::RVFControlNeeded(Name, Tag);
  // Stays null when the handler supplies no control. The inherited method is not tried as a second
  // chance.
  TObject* ctrl = nullptr;
  v->OnRVFControlNeeded(v, Name, Tag, ctrl);
  return ctrl;
}

TRVAnsiString TRVDataRootEventsEx::GetExtraRTFCode(int Area, TObject* Obj, int Index1, int Index2,
                                                   bool InStyleSheet) {
  TCustomViroZere* v = Viewer();
  if (!v || !v->OnSaveRTFExtra) return TRVDataRootEvents::GetExtraRTFCode(Area, Obj, Index1, Index2, InStyleSheet);
  TRVUnicodeString code;
  v->OnSaveRTFExtra(v, Area, Obj, Index1, Index2, InStyleSheet, code);
  // A viewer may have no style; the conversion is then given code page 0.
  TRVStyle* st = v->GetStyle();
  return UnicodeToAnsiCP(st ? st->DefCodePage : 0, code);
}

TRVRawByteString TRVDataRootEventsEx::GetExtraDocXCode(int Area, TObject* Obj, int Index1, int Index2) {
  TCustomViroZere* v = Viewer();
  if (!v || !v->OnSaveDocXExtra) return TRVDataRootEvents::GetExtraDocXCode(Area, Obj, Index1, Index2);
  TRVUnicodeString code;
  v->OnSaveDocXExtra(v, Area, Obj, Index1, Index2, code);
  // The handler writes Unicode text, while the caller receives UTF-8 bytes.
  return UnicodeToUtf8(code);
}

TRVUnicodeString TRVDataRootEventsEx::GetExtraHTMLCode(int Area, bool CSSVersion) {
  TCustomViroZere* v = Viewer();
  if (!v || !v->OnSaveHTMLExtra) return TRVDataRootEvents::GetExtraHTMLCode(Area, CSSVersion);
  TRVUnicodeString code;
  v->OnSaveHTMLExtra(v, Area, CSSVersion, code);
  return code;
}

TRVUnicodeString TRVDataRootEventsEx::GetParaHTMLCode(TCustomRVData* RVData, int ItemNo, bool ParaStart,
                                                      bool CSSVersion) {
  TCustomViroZere* v = Viewer();
  if (!v || !v->OnSaveParaToHTML) return TRVDataRootEvents::GetParaHTMLCode(RVData, ItemNo, ParaStart, CSSVersion);
  TRVUnicodeString code;
  v->OnSaveParaToHTML(v, RVData, ItemNo, ParaStart, CSSVersion, code);
  return code;
}

void TRVDataRootEventsEx::HTMLSaveImage(TCustomRVData* RVData, int ItemNo, const TRVUnicodeString& Path,
                                        TColor BackgroundColor, TRVUnicodeString& Location, bool& DoDefault) {
  TCustomViroZere* v = Viewer();
  if (!v || !v->OnHTMLSaveImage) {
    TRVDataRootEvents::HTMLSaveImage(RVData, ItemNo, Path, BackgroundColor, Location, DoDefault);
    return;
  }
  // Both outputs are reset first, so a handler that touches neither leaves the location empty and
  // the default saving switched on.
  Location.clear();
  DoDefault = true;
  v->OnHTMLSaveImage(v, RVData, ItemNo, Path, BackgroundColor, Location, DoDefault);
}

void TRVDataRootEventsEx::SaveImage2(TCustomRVData* RVData, int ItemNo, TGraphic* Graphic, TRVSaveFormat SaveFormat,
                                     const TRVUnicodeString& Path, const TRVUnicodeString& ImagePrefix,
                                     int& ImageSaveNo, TRVUnicodeString* Location, bool& DoDefault) {
  TCustomViroZere* v = Viewer();
  if (!v || !v->OnSaveImage2) {
    TRVDataRootEvents::SaveImage2(RVData, ItemNo, Graphic, SaveFormat, Path, ImagePrefix, ImageSaveNo, Location,
                                  DoDefault);
    return;
  }
  if (Location) Location->clear();
  DoDefault = true;
  TRVStyleItemContext context(v->GetStyle(), RVData, ItemNo);
  // Location may be null, but the handler takes a reference. Its text then lands in this local
  // string and is discarded.
  TRVUnicodeString dropped;
  v->OnSaveImage2(v, Graphic, SaveFormat, Path, ImagePrefix, ImageSaveNo, Location ? *Location : dropped, DoDefault);
}

TCustomImageList* TRVDataRootEventsEx::RVFImageListNeeded(int ImageListTag) {
  TCustomViroZere* v = Viewer();
  if (!v || !v->OnRVFImageListNeeded) return TRVDataRootEvents::RVFImageListNeeded(ImageListTag);
  // The pointer is returned as the handler left it, null when no list was supplied.
  TCustomImageList* list = nullptr;
  v->OnRVFImageListNeeded(v, ImageListTag, list);
  return list;
}

std::unique_ptr<TGraphic> TRVDataRootEventsEx::ImportPicture(const TRVUnicodeString& Location, int Width, int Height,
                                                             bool& Invalid) {
  TCustomViroZere* v = Viewer();
  if (!v || !v->OnImportPicture) return TRVDataRootEvents::ImportPicture(Location, Width, Height, Invalid);
  // The handler has no Invalid parameter, so it reports a bad picture through the viewer's
  // CurPictureInvalid. The flag is cleared before the call, so an earlier import cannot affect
  // this one, and read before it is cleared again.
  Invalid = false;
  v->CurPictureInvalid = false;
  std::unique_ptr<TGraphic> g;
  try {
    v->OnImportPicture(v, Location, Width, Height, g);
  } catch (...) {
    // The flag must not outlast the import, even when the handler throws; the exception itself
    // goes on to the caller.
    v->CurPictureInvalid = false;
    throw;
  }
  Invalid = v->CurPictureInvalid;
  v->CurPictureInvalid = false;
  return g;
}

TRVUnicodeString TRVDataRootEventsEx::GetImageFileName(const TRVUnicodeString& FileName) {
  TCustomViroZere* v = Viewer();
  if (!v || !v->OnAssignImageFileName) return TRVDataRootEvents::GetImageFileName(FileName);
  // The handler edits a copy: the caller's FileName is untouched, and a handler that changes
  // nothing returns the same name.
  TRVUnicodeString name = FileName;
  v->OnAssignImageFileName(v, name);
  return name;
}

std::unique_ptr<TGraphic> TRVDataRootEventsEx::RVFPictureNeeded(const TRVUnicodeString& ItemName,
                                                                TCustomRVItemInfo* Item, int Index1, int Index2) {
  TCustomViroZere* v = Viewer();
  if (!v || !v->OnRVFPictureNeeded) return TRVDataRootEvents::RVFPictureNeeded(ItemName, Item, Index1, Index2);
  // The handler fills this pointer and ownership passes to the caller; it is null when no picture
  // was supplied.
  std::unique_ptr<TGraphic> g;
  v->OnRVFPictureNeeded(v, ItemName, Item, Index1, Index2, g);
  return g;
}
