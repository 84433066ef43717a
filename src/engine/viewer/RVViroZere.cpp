/*
 * Implements the viewer control as a window around a root document object, RVData, which holds the
 * items and does the formatting and the buffered painting. Init makes that object through a
 * replaceable factory, and many properties are read from and written to its root properties.
 * Loading, resizing and explicit calls lead to FormatRoot; painting lends the window's device
 * context to the canvas, which otherwise measures on a context of its own. When a page-layout
 * interface is present, that editor paints the document and is told of repaints. Input goes to the
 * Input routines, and a worker thread checks spelling for root viewers.
 */
#include "engine/viewer/RVViroZere.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "engine/document/RVDocParams.h"
#include "engine/layout/DrawLines.h"
#include "engine/viewer/RVWordEnumThread.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/DeviceContext.h"
#include "platform/graphics/Pictures.h"
#include "platform/graphics/ScriptString.h"
#include "platform/ui/UserDraw.h"

// While this is empty, GetRTFReadProperties returns null for a viewer outside a page-layout
// editor.
TRVRTFReadPropertiesClass RVDefaultRTFReadPropertiesClass;

namespace {

// The default factory, used when no data class is given; a derived control can pass another to get
// a different kind of root document.
std::unique_ptr<TViroZereRVData> MakeViewerData(TCustomViroZere* Viewer) {
  return std::make_unique<TViroZereRVData>(Viewer);
}

// Runs F on Data and every sub-document below it.
template <typename F>
void ForEachDocument(TCustomRVData* Data, F&& Fn) {
  // Depth first: Fn sees a document before its sub-documents. Null data is accepted and does
  // nothing.
  if (!Data) return;
  Fn(Data);
  for (int i = 0; i < Data->ItemCount(); ++i) {
    TCustomRVItemInfo* item = Data->GetItem(i);
    if (!item->GetBoolValue(rvbpHasSubRVData)) continue;
    std::unique_ptr<TRVStoreSubRVData> state;
    // The item keeps its place in state between the calls, so each item gets a fresh one and the
    // nested walks do not disturb the outer one.
    TCustomRVData* sub = item->GetSubRVData(state, rvdFirst);
    while (sub) {
      ForEachDocument(sub, Fn);
      sub = item->GetSubRVData(state, rvdNext, sub);
    }
  }
}

}  // namespace

// ---- the destroy informer ---------------------------------------------------------------------

void TRVDestroyInformer::Release() {
  // The call that brings the count to zero deletes the object. The owner's pointer is cleared
  // first, so that the next GetDestroyInformer makes a new informer instead of returning a deleted
  // one. Owner is null when the viewer went first.
  if (--RefCount > 0) return;
  if (Owner && Owner->FDestroyInformer == this) Owner->FDestroyInformer = nullptr;
  delete this;
}

// ---- creation and destruction -------------------------------------------------------------------

TAVRELO_CLASS_INFO(TCustomViroZere, TRVScroller)

// The published properties (those of the window control base are its own).
const TClassInfo& TViroZere::StaticClassInfo() {
  // In the order of TRVOption.
  static const std::vector<UnicodeString> optionNames = {
      u"rvoAllowSelection", u"rvoSingleClick", u"rvoScrollToEnd", u"rvoClientTextWidth", u"rvoShowCheckpoints",
      u"rvoShowPageBreaks", u"rvoShowSpecialCharacters", u"rvoShowHiddenText", u"rvoShowItemHints",
      u"rvoShowGridLines", u"rvoTagsArePChars", u"rvoAutoCopyText", u"rvoAutoCopyUnicodeText", u"rvoAutoCopyRVF",
      u"rvoAutoCopyImage", u"rvoAutoCopyRTF", u"rvoFormatInvalidate", u"rvoDblClickSelectsWord",
      u"rvoRClickDeselects", u"rvoDisallowDrag", u"rvoFastFormatting", u"rvoPercentEncodedURL",
      u"rvoAssignImageFileNames"};
  // Supplies the delimiters a new document starts with. Delimiters is declared without a default
  // argument, so its StoredIf test compares with this object and only a changed value counts as
  // stored.
  static const TRVDataRootProperties defaults;
  static const TClassInfo info =
      TClassInfoBuilder<TViroZere>(u"TViroZere", &TCustomViroZere::StaticClassInfo())
          .Enum(u"AnimationMode", &TViroZere::GetAnimationMode, &TViroZere::SetAnimationMode,
                {u"rvaniDisabled", u"rvaniManualStart", u"rvaniOnFormat"}, rvaniManualStart)
          .Enum(u"BackgroundStyle", &TViroZere::GetBackgroundStyle, &TViroZere::SetBackgroundStyle,
                {u"bsNoBitmap", u"bsStretched", u"bsTiled", u"bsTiledAndScrolled", u"bsCentered", u"bsTopLeft",
                 u"bsTopRight", u"bsBottomLeft", u"bsBottomRight"},
                bsNoBitmap)
          .Integer(u"BottomMargin", &TViroZere::GetBottomMargin, &TViroZere::SetBottomMargin, 5)
          .Enum(u"CPEventKind", &TViroZere::GetCPEventKind, &TViroZere::SetCPEventKind,
                {u"cpeNone", u"cpeAsSectionStart", u"cpeWhenVisible"}, cpeNone)
          .Integer(u"Cursor", &TViroZere::GetCursor, &TViroZere::SetCursor, 0)
          .String(u"Delimiters", &TViroZere::GetDelimiters, &TViroZere::SetDelimiters)
          .StoredIf([](TPersistent& o) { return static_cast<TViroZere&>(o).GetDelimiters() != defaults.Delimiters; })
          .Integer(u"FirstJumpNo", &TViroZere::GetFirstJumpNo, &TViroZere::SetFirstJumpNo, 0)
          .Integer(u"LeftMargin", &TViroZere::GetLeftMargin, &TViroZere::SetLeftMargin, 5)
          .Integer(u"MaxLength", &TViroZere::GetMaxLength, &TViroZere::SetMaxLength, 0)
          .Integer(u"MaxTextWidth", &TViroZere::GetMaxTextWidth, &TViroZere::SetMaxTextWidth, 0)
          .Integer(u"MinTextWidth", &TViroZere::GetMinTextWidth, &TViroZere::SetMinTextWidth, 0)
          .Set(u"Options", &TViroZere::GetOptions, &TViroZere::SetOptions, optionNames, RVDefaultViewerOptions)
          .Integer(u"RightMargin", &TViroZere::GetRightMargin, &TViroZere::SetRightMargin, 5)
          .Enum(u"TabNavigation", &TViroZere::GetTabNavigation, &TViroZere::SetTabNavigation,
                {u"rvtnNone", u"rvtnTab", u"rvtnCtrlTab"}, rvtnTab)
          .Integer(u"TopMargin", &TViroZere::GetTopMargin, &TViroZere::SetTopMargin, 5)
          .Boolean(u"UseStyleTemplates", &TViroZere::GetUseStyleTemplates, &TViroZere::SetUseStyleTemplates, false)
          .Boolean(u"UseVCLThemes", &TViroZere::GetUseVCLThemes, &TViroZere::SetUseVCLThemes, false)
          .Enum(u"VAlign", &TViroZere::GetVAlign, &TViroZere::SetVAlign, {u"tlTop", u"tlCenter", u"tlBottom"}, tlTop)
          .Boolean(u"WordWrap", &TViroZere::GetWordWrap, &TViroZere::SetWordWrap, true)
          .Build();
  return info;
}

TCustomViroZere::TCustomViroZere(TComponent* AOwner) : TCustomViroZere(AOwner, &MakeViewerData) {}

TCustomViroZere::TCustomViroZere(TComponent* AOwner, TRVDataClass DataClass) : TRVScroller(AOwner) {
  Init(DataClass);
}

void TCustomViroZere::Init(TRVDataClass DataClass) {
  // A null data class falls back to the default factory, so FDataClass can be called below without
  // a test.
  FDataClass = DataClass ? DataClass : &MakeViewerData;
  // Outside painting the canvas measures on a context of the screen.
  FMeasureDC = CreateCompatibleDC(nullptr);
  GetCanvas()->SetHandle(FMeasureDC);
  RVData = FDataClass(this);
  // The handler is looked up at each call, not here, so OnGetScaleViroZereInterface can be
  // assigned after construction. Without a handler the result is null, which the rest of the code
  // takes as a viewer that stands alone.
  RVData->OnGetScaleViroZereInterface = [this] {
    std::shared_ptr<IRVScaleViroZereInterface> result;
    if (OnGetScaleViroZereInterface) OnGetScaleViroZereInterface(this, result);
    return result;
  };
  // With clNone, GetEffectiveColor uses the style's colour.
  SetColor(clNone);
  Background = std::make_unique<TRVBackground>(false, nullptr);
  SetBounds(GetLeft(), GetTop(), 100, 40);
  SetBorderStyle(bsSingle);
}

TCustomViroZere::~TCustomViroZere() {
  // The state flag comes first: from here on InvalidateControlTree of a parent viewer skips this
  // window.
  FState.Include(csDestroying);
  // The style can outlive the viewer, and its notification holds a pointer to this object, so it
  // has to be withdrawn.
  if (FStyle) FStyle->RemoveFreeNotification(this);
  // A destructor cannot raise: an error that ended the worker's pass goes with the viewer.
  EndLiveSpellingThread(false);
  // The window goes while the root data still answers its questions.
  DestroyHandle();
  Background.reset();
  // An exception leaving a destructor would end the program, so an error raised while the items
  // are cleared is swallowed.
  try {
    if (RVData) RVData->Clear();
  } catch (...) {
  }
  RVData.reset();
  FRTFReadProperties.reset();
  FSmartPopupProperties.reset();
  FDocObjects.reset();
  // The informer is not deleted here. Whoever still holds it reads ControlDestroyed to learn that
  // the viewer is gone, and with Owner null their Release no longer touches the viewer.
  if (FDestroyInformer) {
    FDestroyInformer->ControlDestroyed = true;
    FDestroyInformer->Owner = nullptr;
    FDestroyInformer = nullptr;
  }
  // The canvas lets go of the context before it is deleted.
  GetCanvas()->SetHandle(nullptr);
  DeleteDC(FMeasureDC);
}

TRVDestroyInformer* TCustomViroZere::GetDestroyInformer() {
  // Made on first request, then shared by later callers until its last Release or the end of the
  // viewer.
  if (!FDestroyInformer) FDestroyInformer = new TRVDestroyInformer(this);
  return FDestroyInformer;
}

// ---- virtual operations -----------------------------------------------------------------------

void TCustomViroZere::ResetTemporalState() {
  // The timer belongs to the window, so there is something to kill only while a handle exists;
  // without one, resetting the flag is enough.
  if (ScrollTimerActive) {
    if (HandleAllocated()) KillTimer(GetHandle(), 1);
    ScrollTimerActive = false;
  }
  RVData->ClearTemporal();
}

void TCustomViroZere::SetStyle(TRVStyle* Value) {
  if (FStyle && FStyle != Value) FStyle->RemoveFreeNotification(this);
  FStyle = Value;
  // The style is not owned. When it is freed, the callback reaches Notification, which sets the
  // style back to null, so FStyle does not keep pointing at a freed object.
  if (FStyle) FStyle->FreeNotification(this, [this, Value] { Notification(Value, opRemove); });
  // Only a repaint is asked for. The layout is not rebuilt here, so a caller that wants the new
  // style applied to it has to call Format.
  if (FOptions.Contains(rvoFormatInvalidate) && !GetScaleViroZere()) Invalidate();
}

void TCustomViroZere::UpdateAfterScroll(bool Refresh) {
  if (Refresh) this->Refresh();
  // With full redraw on, the in-place editor is refreshed as well, whatever Refresh says here. The
  // call goes on inwards as long as the editor at each level has full redraw on too.
  if (GetFullRedraw())
    if (auto* editor = dynamic_cast<TCustomViroZere*>(GetInplaceEditor())) editor->UpdateAfterScroll(true);
}

TRVRTFReadPropertiesClass TCustomViroZere::GetRTFReadPropertiesClass() {
  // The page-layout editor's factory goes before the global one. The lambda holds its own
  // reference to the interface, so it can still be called after the local sv is gone.
  if (auto sv = RVData->GetAbsoluteRootData() ? RVData->GetAbsoluteRootData()->GetScaleViroZereInterface() : nullptr)
    return [sv](TObject* Owner) { return sv->CreateRTFReadProperties(Owner); };
  return RVDefaultRTFReadPropertiesClass;
}

TObject* TCustomViroZere::GetRTFReadProperties() {
  // Kept once it is made, so a factory assigned later does not affect a viewer that already has
  // its object. While there is no factory the result is null, and the next call tries again.
  if (!FRTFReadProperties) {
    if (TRVRTFReadPropertiesClass cls = GetRTFReadPropertiesClass()) FRTFReadProperties = cls(RVData.get());
  }
  return FRTFReadProperties.get();
}

void TCustomViroZere::SavePicture(TRVSaveFormat DocumentSaveFormat, const TRVUnicodeString& Path,
                                  TRVUnicodeString& Result, TGraphic* Graphic) {
  Result = RVData->SavePicture(DocumentSaveFormat, imgSavePrefix, Path, imgSaveNo, SaveOptions.Contains(rvsoOverrideImages),
                               CurrentFileColor, Graphic);
}

TRVWordEnumThread* TCustomViroZere::GetRootWordEnumThread() {
  // The worker is kept by the root viewer. Another viewer, such as an in-place editor, finds it
  // through the parent control of its root data; the comparison with this prevents endless
  // recursion. Null means that there is no worker or no root viewer to ask.
  if (Flags.Contains(rvflRoot)) return FWordEnumThread.get();
  TCustomRVData* root = RVData->GetAbsoluteRootData();
  if (auto* viewer = root ? dynamic_cast<TCustomViroZere*>(root->GetParentControl()) : nullptr)
    if (viewer != this) return viewer->GetRootWordEnumThread();
  return nullptr;
}

// ---- dynamic operations -----------------------------------------------------------------------

TCanvas* TCustomViroZere::GetFormatCanvas(TCanvas* DefCanvas) {
  if (auto sv = GetScaleViroZere())
    if (TCanvas* c = sv->GetFormatCanvas()) return c;
  return DefCanvas;
}

bool TCustomViroZere::DocParametersAssigned() { return RVData->GetRootProperties()->IsDocParametersAssigned(); }

void TCustomViroZere::ApplyLayoutInfo(const TRVLayoutInfo& Layout) {
  // Margins and widths go straight into the fields, so none of them starts a format. SetBiDiMode
  // can format, and by then the new margins are in place.
  if (!Layout.Loaded) return;
  FLeftMargin = Layout.LeftMargin;
  FRightMargin = Layout.RightMargin;
  FTopMargin = Layout.TopMargin;
  FBottomMargin = Layout.BottomMargin;
  FMinTextWidth = Layout.MinTextWidth;
  FMaxTextWidth = Layout.MaxTextWidth;
  SetBiDiMode(Layout.BiDiMode);
  RVData->ApplyLayoutFlags(Layout);
}

// ---- formatting ---------------------------------------------------------------------------------

std::shared_ptr<IRVScaleViroZereInterface> TCustomViroZere::GetScaleViroZere() {
  // RVData is null late in the destructor; the answer is then the same as for a viewer that stands
  // alone.
  return RVData ? RVData->GetScaleViroZereInterface() : nullptr;
}

void TCustomViroZere::FormatRoot(bool OnlyResized, bool ForceFormat, TCanvas* Canvas) {
  // Nothing is laid out during loading or without a style; Loaded formats once loading is over.
  // Vertical positions are divided by the small step, so a step of 0 is refused too.
  if (GetVSmallStep() == 0 || ComponentState().Contains(csLoading)) return;
  if (!FStyle) return;
  RVData->Format_(OnlyResized, ForceFormat, false, 0, Canvas, false, false, false, false, false);
}

void TCustomViroZere::Format() {
  if (IsDestroying()) return;
  FormatRoot(false, true, GetFormatCanvas(GetCanvas()));
  if (FOptions.Contains(rvoFormatInvalidate)) InvalidateControlTree();
  if (FAnimationMode == rvaniOnFormat) StartAnimation();
}

void TCustomViroZere::Reformat() {
  // A resize pass builds on an existing layout, so a document marked as unformatted gets the full
  // Format instead, with the start of animation that belongs to it.
  if (RVData->State.Contains(rvstEditorUnformatted)) {
    Format();
    return;
  }
  FormatRoot(true, true, GetFormatCanvas(GetCanvas()));
  if (FOptions.Contains(rvoFormatInvalidate)) InvalidateControlTree();
}

namespace {
// The viewers whose root data stand as extra documents of Data's root properties.
std::vector<TCustomViroZere*> ExtraDocumentViewers(TViroZereRVData* Data) {
  std::vector<TCustomViroZere*> viewers;
  // Entries that are not the root data of a viewer, or whose parent control is not one, are left
  // out.
  for (const TRVExtraDocument& e : Data->GetRootProperties()->ExtraDocumentEntries()) {
    auto* doc = dynamic_cast<TViroZereRVData*>(e.Document);
    if (!doc) continue;
    if (auto* v = dynamic_cast<TCustomViroZere*>(doc->GetParentControl())) viewers.push_back(v);
  }
  return viewers;
}
}  // namespace

void TCustomViroZere::FormatAll() { FormatAllWith(&TCustomViroZere::Format); }

void TCustomViroZere::ReformatAll() { FormatAllWith(&TCustomViroZere::Reformat); }

// Runs Step on the header and footer viewers of a root viewer, then on this one.
void TCustomViroZere::FormatAllWith(void (TCustomViroZere::*Step)()) {
  // A viewer that is not a root does only its own step. In a root, the comparison with this keeps
  // the main document from being formatted twice when it is among the entries itself.
  if (Flags.Contains(rvflRoot)) {
    for (TCustomViroZere* v : ExtraDocumentViewers(RVData.get()))
      if (v != this) (v->*Step)();
    if (auto sv = GetScaleViroZere()) sv->UpdateHFEditors(true);
  }
  (this->*Step)();
}

void TCustomViroZere::ClearAll() {
  if (Flags.Contains(rvflRoot)) {
    // The main document is skipped if it stands among the entries, because Clear below deals with
    // it and also drops the runs kept for painting.
    for (const TRVExtraDocument& e : RVData->GetRootProperties()->ExtraDocumentEntries())
      if (e.Document && e.Document != RVData.get()) e.Document->Clear();
    if (auto sv = GetScaleViroZere()) sv->UpdateHFEditors(false);
  }
  Clear();
}

void TCustomViroZere::Clear() {
  RVData->Clear();
  // The runs kept for painting the old text are of no more use.
  ForgetDrawnRuns();
}

void TCustomViroZere::InvalidateControlTree() {
  // Child windows have their own areas to repaint, so invalidating the viewer alone could leave
  // embedded controls and cell editors with their old look.
  Invalidate();
  std::function<void(TWinControl*)> walk = [&walk](TWinControl* parent) {
    for (int i = 0; i < parent->ControlCount(); ++i) {
      auto* w = dynamic_cast<TWinControl*>(parent->GetControl(i));
      // A child without a window handle, or one being destroyed, is skipped together with
      // everything below it.
      if (!w || !w->HandleAllocated() || w->ComponentState().Contains(csDestroying)) continue;
      w->Invalidate();
      walk(w);
    }
  };
  walk(this);
}

// ---- painting -----------------------------------------------------------------------------------

TColor TCustomViroZere::GetEffectiveColor() {
  // The control's own colour wins, then the style's. The last fallback serves a viewer without a
  // style, which still has to paint its notice.
  if (GetColor() != clNone) return GetColor();
  return FStyle ? FStyle->Color : clWindow;
}

void TCustomViroZere::DrawNoticeText(const TRVUnicodeString& Text) {
  TCanvas* canvas = GetCanvas();
  canvas->Brush().SetColor(GetEffectiveColor());
  canvas->Brush().SetStyle(bsSolid);
  canvas->Pen().SetColor(GetCtl3D() ? clWindow : clWindowText);
  canvas->Font().SetName(u"MS Sans Serif");
  canvas->Font().SetSize(8);
  canvas->Font().SetColor(clWindowText);
  canvas->Font().SetStyle(TFontStyles());
  RECT clip{0, 0, 0, 0};
  // Only the part due for painting is filled. WM_ERASEBKGND is answered without erasing, so
  // without this fill old pixels would stay around the text.
  GetClipBox(canvas->GetHandle(), &clip);
  canvas->FillRect(clip);
  RECT r = GetClientRect();
  SetBkMode(canvas->GetHandle(), TRANSPARENT);
  DrawTextW(canvas->GetHandle(), Text.c_str(), -1, &r, DT_WORDBREAK);
  if (!GetCtl3D()) {
    canvas->Brush().SetColor(clWindowText);
    canvas->FrameRect(GetClientRect());
  }
}

void TCustomViroZere::Paint() {
  // FormatRoot makes no layout without a style, so a notice is painted in place of the document.
  if (!FStyle) {
    DrawNoticeText(::Format(u"Style is not defined\rCreate a TRVStyle object and assign it to %s.Style", {GetName()}));
    return;
  }
  // Inside a page-layout editor the editor paints the document on its page.
  if (GetScaleViroZere()) return;
  // An XOR image disappears when it is drawn a second time in the same place. It is taken off
  // before the document is painted and put back at the end; otherwise the next erasing stroke
  // would draw it into the freshly painted area instead of removing it.
  const bool xorShown = RVData->XorImageDrawn && RVData->FXORDrawing;
  if (xorShown) {
    RVData->FXORDrawing.Draw(RVData.get(), GetCanvas(), RVData->MouseX, RVData->MouseY);
    RVData->XorImageDrawn = false;
  }
  RVData->PaintBuffered();
  // Reports the visible items for the spelling check, from root viewers only, because the worker
  // belongs to them.
  if (Flags.Contains(rvflRoot)) LiveSpellingShown(GetFirstItemVisible(), GetLastItemVisible());
  if (OnPaint) OnPaint(this, GetCanvas(), false);
  // Tested again, since an OnPaint handler may have cleared the drawing meanwhile. XorImageDrawn
  // has to match what is on the screen, or the next stroke would have the opposite effect.
  if (xorShown && RVData->FXORDrawing) {
    RVData->FXORDrawing.Draw(RVData.get(), GetCanvas(), RVData->MouseX, RVData->MouseY);
    RVData->XorImageDrawn = true;
  }
}

void TCustomViroZere::PaintWindow(HDC DC) {
  TCanvas* canvas = GetCanvas();
  // One canvas serves both painting and measuring, so it is locked while it points at the window's
  // context. Both ways out put FMeasureDC back: DC is good only for this paint, and later
  // measuring must not use it.
  canvas->Lock();
  canvas->SetHandle(DC);
  try {
    Paint();
    PaintGuideLine(canvas);
  } catch (...) {
    canvas->SetHandle(FMeasureDC);
    canvas->Unlock();
    throw;
  }
  canvas->SetHandle(FMeasureDC);
  canvas->Unlock();
}

// ---- size, scrolling, background ------------------------------------------------------------------

void TCustomViroZere::WMSize(TMessage& Message) {
  // Formatting can show or hide a scroll bar, which changes the client area and sends WM_SIZE
  // again. The nested message goes only to the base class, so formatting is not started a second
  // time from within itself.
  if (FResizing) {
    TRVScroller::Dispatch(Message);
    return;
  }
  FResizing = true;
  try {
    if (!Flags.Contains(rvflPrinting)) {
      FormatRoot(true, false, GetFormatCanvas(GetCanvas()));
      if (!GetScaleViroZere()) InvalidateControlTree();
    }
    TRVScroller::Dispatch(Message);
  } catch (...) {
    FResizing = false;
    throw;
  }
  FResizing = false;
}

void TCustomViroZere::Resize() {
  TRVScroller::Resize();
  if (Flags.Contains(rvflRoot) && RVData) RVData->GetRootEvents()->ExecuteResize();
}

void TCustomViroZere::ResetScrollPositions() {
  // The positions are reset only for an empty document; with items present they are kept.
  if (RVData && RVData->ItemCount() > 0) return;
  TRVScroller::ResetScrollPositions();
}

void TCustomViroZere::UpdateScrollBarsForClient() {
  // With items, the scroll ranges depend on the layout and the layout on the client width, so a
  // format pass takes the place of the base calculation.
  if (RVData && RVData->ItemCount() > 0) {
    FormatRoot(true, false, GetFormatCanvas(GetCanvas()));
    return;
  }
  TRVScroller::UpdateScrollBarsForClient();
}

void TCustomViroZere::SetVSmallStep(int Value) {
  if (Value <= 0) return;
  // A step that needs too many scroll units is refused, not adjusted. With the vertical bar shown,
  // a document 50000 pixels high turns down step 1 (50000 units, above 32000) but takes step 2
  // (25000 units).
  if (RVData && RVData->VScrollBarShown() && RVVScrollUnits(RVData->DocumentHeight, Value) > RVMaxVScrollUnits) return;
  TRVScroller::SetVSmallStep(Value);
}

void TCustomViroZere::DoVScrolled() {
  TRVScroller::DoVScrolled();
  // Only a root viewer raises the event, so scrolling an in-place editor is not reported as
  // scrolling the document. The input part is told in both cases.
  if (Flags.Contains(rvflRoot) && RVData) RVData->GetRootEvents()->ExecuteAfterVScroll();
  InputAfterScroll(true);
}

void TCustomViroZere::DoHScrolled() {
  TRVScroller::DoHScrolled();
  if (Flags.Contains(rvflRoot) && RVData) RVData->GetRootEvents()->ExecuteAfterHScroll();
  InputAfterScroll(false);
}

void TCustomViroZere::DoGesture(const TGestureEventInfo& EventInfo, bool& Handled) {
  InputGesture(EventInfo, Handled);
}

void TCustomViroZere::DeselectChosen(TCustomRVData* ChosenData) {
  // The cast also filters out null and data without a formatted layer, for which nothing is done.
  if (auto* f = dynamic_cast<TCustomRVFormattedData*>(ChosenData)) f->Deselect(nullptr, false);
}

void TCustomViroZere::UpdatePaletteInfo() {
  // The base class goes first, because the background is then matched to the palette that
  // GetRVPalette and GetRVLogPalette return.
  TRVScroller::UpdatePaletteInfo();
  if (!RVData) return;
  if (Background) Background->UpdatePaletted(GetDoInPaletteMode(), GetRVPalette(), GetRVLogPalette());
  Invalidate();
}

void TCustomViroZere::DoOnBackBitmapChange(TObject* /*Sender*/) {
  // Returning while rvstChangingBkPalette is set keeps palette work on the background from
  // starting itself again through this notification.
  if (RVData->State.Contains(rvstChangingBkPalette)) return;
  // Some backgrounds cannot be scrolled by moving pixels, so the redraw mode is worked out again
  // at each change of picture or style.
  SetFullRedraw(Background->ScrollRequiresFullRedraw() || RequiresFullRedraw());
  Background->UpdatePaletted(GetDoInPaletteMode(), GetRVPalette(), GetRVLogPalette());
  if (FOptions.Contains(rvoFormatInvalidate)) Invalidate();
  RVData->ResetAniBackground();
}

TGraphic* TCustomViroZere::GetBackgroundBitmap() { return Background->GetBitmap(); }

void TCustomViroZere::SetBackgroundBitmap(TGraphic* Value) {
  if (Value)
    Background->AssignImage(Value, RVData.get(), true, nullptr);
  else
    Background->FreeImage();
  DoOnBackBitmapChange(this);
}

void TCustomViroZere::SetBackgroundStyle(TBackgroundStyle Value) {
  Background->Style = Value;
  DoOnBackBitmapChange(this);
}

// ---- Invalidate and Update ----------------------------------------------------------------------

void TCustomViroZere::Invalidate() {
  TRVScroller::Invalidate();
  // Inside a page-layout editor Paint draws nothing, so invalidating this window alone would show
  // no change; the request is passed on to the editor that does the painting.
  if (RVData && RVData->GetAbsoluteRootData())
    if (auto sv = GetScaleViroZere()) sv->DoOnRepaint(this, rvrrInvalidate, false);
}

void TCustomViroZere::InvalidateLook() {
  // Calls the base class directly, because the viewer's own Invalidate would report rvrrInvalidate
  // as well; here the page-layout editor gets DoOnRepaintLook instead.
  TRVScroller::Invalidate();
  if (RVData && RVData->GetAbsoluteRootData())
    if (auto sv = GetScaleViroZere()) sv->DoOnRepaintLook(this, nullptr);
}

void TCustomViroZere::Update() {
  // An owner that paints this editor (a page-layout view) draws what waits first, so that the
  // window's paint that follows shows it: a key's new text goes to the screen with the rest of
  // what the key changed, in one paint, not in a second one after it.
  if (RVData && RVData->GetAbsoluteRootData())
    if (auto sv = GetScaleViroZere()) sv->DoOnRepaint(this, rvrrUpdate, false);
  TRVScroller::Update();
}

// ---- properties ---------------------------------------------------------------------------------

void TCustomViroZere::SetAllowSelection(bool Value) {
  // Only the option changes. A selection already made stays, and nothing is repainted.
  if (Value) FOptions.Include(rvoAllowSelection);
  else FOptions.Exclude(rvoAllowSelection);
}

void TCustomViroZere::SetSingleClick(bool Value) {
  if (Value) FOptions.Include(rvoSingleClick);
  else FOptions.Exclude(rvoSingleClick);
}

void TCustomViroZere::SetVAlign(TTextLayout Value) {
  if (FVAlign == Value) return;
  FVAlign = Value;
  // A repaint is all that follows; the document is not formatted again.
  Invalidate();
}

void TCustomViroZere::SetAnimationMode(TRVAnimationMode Value) {
  if (FAnimationMode == Value) return;
  // Stored before the call, so that the input part already finds the new mode.
  FAnimationMode = Value;
  InputAnimationModeChanged();
}

// The accessors from here on use RVData without a test, so they may be called only between Init
// and the point in the destructor where it is dropped.
int TCustomViroZere::GetFirstJumpNo() const { return RVData->FFirstJumpNo; }
void TCustomViroZere::SetFirstJumpNo(int Value) { RVData->FFirstJumpNo = Value; }
TRVTabNavigationType TCustomViroZere::GetTabNavigation() const { return RVData->TabNavigation; }
void TCustomViroZere::SetTabNavigation(TRVTabNavigationType Value) { RVData->TabNavigation = Value; }

// These settings belong to the root properties, not to the control. The plain assignments among
// the setters neither format nor repaint, so that is left to the caller.
TRVUnicodeString TCustomViroZere::GetDelimiters() const { return RVData->GetRootProperties()->Delimiters; }
void TCustomViroZere::SetDelimiters(const TRVUnicodeString& Value) { RVData->GetRootProperties()->Delimiters = Value; }
TRVDocParameters* TCustomViroZere::GetDocParameters() { return RVData->GetRootProperties()->GetDocParameters(); }
void TCustomViroZere::SetDocParameters(const TRVDocParameters* Value) {
  RVData->GetRootProperties()->SetDocParameters(Value);
}
TRVRTFOptions TCustomViroZere::GetRTFOptions() const { return RVData->GetRootProperties()->RTFOptions; }
void TCustomViroZere::SetRTFOptions(const TRVRTFOptions& Value) { RVData->GetRootProperties()->RTFOptions = Value; }
TRVFOptions TCustomViroZere::GetRVFOptions() const { return RVData->GetRootProperties()->RVFOptions; }
void TCustomViroZere::SetRVFOptions(const TRVFOptions& Value) { RVData->GetRootProperties()->RVFOptions = Value; }
TRVFReaderStyleMode TCustomViroZere::GetRVFParaStylesReadMode() const {
  return RVData->GetRootProperties()->RVFParaStylesReadMode;
}
void TCustomViroZere::SetRVFParaStylesReadMode(TRVFReaderStyleMode Value) {
  RVData->GetRootProperties()->RVFParaStylesReadMode = Value;
}
TRVFReaderStyleMode TCustomViroZere::GetRVFTextStylesReadMode() const {
  return RVData->GetRootProperties()->RVFTextStylesReadMode;
}
void TCustomViroZere::SetRVFTextStylesReadMode(TRVFReaderStyleMode Value) {
  RVData->GetRootProperties()->RVFTextStylesReadMode = Value;
}
bool TCustomViroZere::GetUseVCLThemes() const { return RVData->GetRootProperties()->UseVCLThemes; }
void TCustomViroZere::SetUseVCLThemes(bool Value) {
  TRVDataRootProperties* rp = RVData->GetRootProperties();
  // An unchanged value must not cost a repaint of the whole window tree. For a changed one, the
  // animation backgrounds are reset before the repaint, so that it does not use those made under
  // the old setting.
  if (rp->UseVCLThemes == Value) return;
  rp->UseVCLThemes = Value;
  RVData->ResetAniBackground();
  if (HandleAllocated()) InvalidateControlTree();
}
bool TCustomViroZere::GetUseStyleTemplates() const { return RVData->GetRootProperties()->UseStyleTemplates; }
void TCustomViroZere::SetUseStyleTemplates(bool Value) { RVData->GetRootProperties()->UseStyleTemplates = Value; }
TRVStyleTemplateInsertMode TCustomViroZere::GetStyleTemplateInsertMode() const {
  return RVData->GetRootProperties()->StyleTemplateInsertMode;
}
void TCustomViroZere::SetStyleTemplateInsertMode(TRVStyleTemplateInsertMode Value) {
  RVData->GetRootProperties()->StyleTemplateInsertMode = Value;
}
// Returned by reference: a caller edits the stored list itself, and nothing is told of the change.
std::vector<TRVUnicodeString>& TCustomViroZere::DocProperties() { return RVData->GetRootProperties()->DocProperties; }
TRVUnicodeString TCustomViroZere::GetNoteText() const { return RVData->GetRootProperties()->NoteText; }
void TCustomViroZere::SetNoteText(const TRVUnicodeString& Value) { RVData->GetRootProperties()->NoteText = Value; }
TRVFWarnings TCustomViroZere::GetRVFWarnings() const { return RVData->GetRootProperties()->RVFWarnings; }

TRVDocObjectCollection* TCustomViroZere::GetDocObjectCollection() {
  if (!FDocObjects) FDocObjects = std::make_unique<TRVDocObjectCollection>(this);
  return FDocObjects.get();
}

TObject* TCustomViroZere::GetDocObjects() { return GetDocObjectCollection(); }

int TCustomViroZere::GetDocumentHeight() const { return RVData->DocumentHeight; }
int TCustomViroZere::GetFirstItemVisible() const { return RVData->GetFirstItemVisible(); }
int TCustomViroZere::GetLastItemVisible() const { return RVData->GetLastItemVisible(); }
int TCustomViroZere::GetItemCount() const { return RVData->ItemCount(); }
// Indexes 0 to 2 are headers and 3 to 5 footers, each in the order first page, even pages, other
// pages. A footer's index is its header's plus 3: even pages use 1 and 4.
TCustomRVData* TCustomViroZere::GetFirstPageHeaderRVData() const {
  return RVData->GetRootProperties()->GetHeaderFooter(0);
}
TCustomRVData* TCustomViroZere::GetEvenPagesHeaderRVData() const {
  return RVData->GetRootProperties()->GetHeaderFooter(1);
}
TCustomRVData* TCustomViroZere::GetHeaderRVData() const { return RVData->GetRootProperties()->GetHeaderFooter(2); }
TCustomRVData* TCustomViroZere::GetFirstPageFooterRVData() const {
  return RVData->GetRootProperties()->GetHeaderFooter(3);
}
TCustomRVData* TCustomViroZere::GetEvenPagesFooterRVData() const {
  return RVData->GetRootProperties()->GetHeaderFooter(4);
}
TCustomRVData* TCustomViroZere::GetFooterRVData() const { return RVData->GetRootProperties()->GetHeaderFooter(5); }

// ---- overrides of the control -------------------------------------------------------------------

void TCustomViroZere::SetName(const UnicodeString& Value) {
  TRVScroller::SetName(Value);
  // Records that a name has been assigned, whatever its value.
  RVData->State.Include(rvstNameSet);
}

void TCustomViroZere::Loaded() {
  // The base class has to come first: it ends the loading state, and FormatRoot does nothing while
  // csLoading is set.
  TRVScroller::Loaded();
  UpdatePaletteInfo();
  Format();
}

void TCustomViroZere::Notification(TObject* AComponent, TOperation Operation) {
  // Only removals matter here. Clearing the style through SetStyle also asks for a repaint when
  // rvoFormatInvalidate is on, so that the notice can replace the document.
  if (Operation != opRemove) return;
  if (AComponent && AComponent == FStyle) SetStyle(nullptr);
}

void TCustomViroZere::SetBiDiMode(TRVBiDiMode Value) {
  if (GetBiDiMode() == Value) return;
  TRVScroller::SetBiDiMode(Value);
  if (!GetScaleViroZere() && HandleAllocated()) RecreateWnd();
  RVData->Deselect(nullptr, true);
  if (Flags.Contains(rvflRoot))
    if (auto sv = GetScaleViroZere()) sv->DoOnBiDiModeChange(this);
  // With rvstSkipFormatting set the old layout stays, and whoever set the flag has to format
  // afterwards.
  if (!RVData->State.Contains(rvstSkipFormatting)) Format();
}

void TCustomViroZere::RegisterStyleTemplatesChangeHandler(TComponent* Component,
                                                          std::function<void(TObject*)> Event) {
  // Component is the key under which the handler is kept, so the same pointer must be passed to
  // unregister it. That has to happen before anything the handler refers to is destroyed.
  TCustomRVDataEvents::RegisterEventHandler(Component, RVData->GetRootEvents()->StyleTemplatesChangeHandlers,
                                            std::move(Event));
}

void TCustomViroZere::UnregisterStyleTemplatesChangeHandler(TComponent* Component) {
  TCustomRVDataEvents::UnregisterEventHandler(Component, RVData->GetRootEvents()->StyleTemplatesChangeHandlers);
}

void TCustomViroZere::DoOnClear() {
  // Only a root viewer reports this, so emptying an in-place editor is not announced as clearing
  // the document.
  if (Flags.Contains(rvflRoot)) RVData->GetRootEvents()->ExecuteClear();
}

void TCustomViroZere::DoBeforeSaving() {
  if (Flags.Contains(rvflRoot)) RVData->GetRootEvents()->ExecuteSave();
}

// ---- animation and live spelling -------------------------------------------------------------------

void TCustomViroZere::StartAnimation() { InputStartAnimation(); }

void TCustomViroZere::StopAnimation() { InputStopAnimation(); }

void TCustomViroZere::StartLiveSpelling() {
  if (!Flags.Contains(rvflRoot) || !OnSpellingCheck || !FStyle) return;
  // A worker that exists is stopped before the item flags are reset, because it works on the same
  // items; the object is then used again for the new pass.
  if (FWordEnumThread)
    FWordEnumThread->Stop(true, true);
  else
    FWordEnumThread = std::make_unique<TRVWordEnumThread>();
  // Every item is checked again. Its marks stay until the walk reaches it, which then paints
  // only the marks that change: checking a document again paints nothing where nothing changed.
  ForEachDocument(RVData.get(), [](TCustomRVData* d) {
    for (int i = 0; i < d->ItemCount(); ++i) d->GetItem(i)->ItemState.Exclude(rvisSpellChecked);
  });
  FWordEnumThread->Reset(this);
  // A negative first item means that no visible range has been noted yet, and the worker starts
  // without one.
  if (FShownFirstItemNo >= 0) FWordEnumThread->SetShown(FShownFirstItemNo, FShownLastItemNo);
  // The lowest priority lets typing and painting go ahead of the check. The worker is set going
  // last, when its viewer and range are in place.
  FWordEnumThread->SetPriority(tpLowest);
  FWordEnumThread->DoContinueCheck();
}

void TCustomViroZere::EndLiveSpellingThread(bool RaiseError) {
  if (!FWordEnumThread) return;
  // The first two calls only ask the worker to end. WaitFor has to return before the object is
  // freed below, or the thread would run on in deleted memory.
  FWordEnumThread->Finish();
  FWordEnumThread->Terminate();
  std::exception_ptr error;
  try {
    FWordEnumThread->WaitFor();
  } catch (const std::exception&) {
    // The spelling handler's error ended the pass: raised once the worker is gone.
    error = std::current_exception();
  }
  // The worker is gone before the error is raised, so a caller that catches it finds a null
  // pointer and can start a new check. With RaiseError false the error is dropped.
  FWordEnumThread.reset();
  if (error && RaiseError) std::rethrow_exception(error);
}

TRVLiveSpellingPause::TRVLiveSpellingPause(std::initializer_list<TCustomViroZere*> Viewers) {
  for (TCustomViroZere* v : Viewers) {
    // Null viewers are allowed. A main viewer and its cell editor lead to the same worker, and
    // FSeen keeps it from being handled twice.
    TRVWordEnumThread* t = v ? v->GetRootWordEnumThread() : nullptr;
    if (!t || std::find(FSeen.begin(), FSeen.end(), t) != FSeen.end()) continue;
    FSeen.push_back(t);
    // Stopped by its viewer, or not started yet: left as it is.
    if (t->GetWorkingStatus() != 0 || t->GetSuspended()) continue;
    // Only workers stopped here enter FStopped, so the destructor does not wake one that was idle
    // before the pause.
    t->Stop(false, false);
    FStopped.push_back(t);
  }
}

TRVLiveSpellingPause::~TRVLiveSpellingPause() {
  // Resumed in the reverse order of stopping. The pointers are not owned, so a worker must not be
  // ended by its viewer while the pause object exists.
  for (auto it = FStopped.rbegin(); it != FStopped.rend(); ++it) (*it)->DoContinueCheck();
}

void TCustomViroZere::ClearLiveSpellingResults() {
  // The worker is ended first, so that it cannot write new results into items that are being
  // cleared.
  EndLiveSpellingThread(true);
  if (!RVData) return;
  ForEachDocument(RVData.get(), [](TCustomRVData* d) {
    for (int i = 0; i < d->ItemCount(); ++i) d->GetItem(i)->ClearLiveSpellingResult();
  });
  InvalidateControlTree();
}

// ---- messages -------------------------------------------------------------------------------------

void TCustomViroZere::WndProc(TMessage& Message) {
  // A true result from the input part ends the handling, and the base class does not see the
  // message.
  if (InputWndProc(Message)) return;
  TRVScroller::WndProc(Message);
}

void TCustomViroZere::Dispatch(TMessage& Message) {
  // Messages for an edit control are tried first, then the two cases below, then the input part;
  // the base class gets what they leave. For WM_SIZE, WMSize passes the message on to the base
  // class itself.
  if (DispatchEditControlMessage(Message)) return;
  switch (Message.Msg) {
    case WM_SIZE:
      WMSize(Message);
      break;
    case WM_ERASEBKGND:
      // The buffered paint covers the whole client area.
      Message.Result = 1;
      break;
    default:
      if (!InputDispatch(Message)) TRVScroller::Dispatch(Message);
  }
}

// ---- input (the input unit fills these) -----------------------------------------------------------

void TCustomViroZere::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  // The mouse and key overrides do not call the base class themselves, so anything needed from it
  // is up to the Input routines.
  InputMouseDown(Button, Shift, X, Y);
}

void TCustomViroZere::MouseMove(TShiftState Shift, int X, int Y) { InputMouseMove(Shift, X, Y); }

void TCustomViroZere::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  InputMouseUp(Button, Shift, X, Y);
}

void TCustomViroZere::DblClick() { InputDblClick(); }

// Key goes on by reference, so the input part can set it to 0, the usual sign that a key has been
// used up.
void TCustomViroZere::KeyDown(WORD& Key, TShiftState Shift) { InputKeyDown(Key, Shift); }
