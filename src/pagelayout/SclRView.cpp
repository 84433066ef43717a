#include "pagelayout/SclRView.h"

#include <algorithm>
#include <cmath>

#include "engine/editor/RVEditRVData.h"
#include "engine/foundation/RVClasses.h"
#include "engine/foundation/RVFuncs.h"
#include "engine/viewer/RVRootData.h"
#include "pagelayout/SRVDropTarget.h"
#include "pagelayout/SRVInterface.h"
#include "pagelayout/SRVSubDocuments.h"
#include "platform/graphics/DeviceContext.h"
#include "platform/ui/Cursors.h"
#include "platform/ui/Forms.h"
#include "platform/ui/Input.h"
#include "platform/ui/Printers.h"

int SRVOSMajorVersion = 10;

namespace sclrview_detail {

constexpr std::uintptr_t CaretTimerId = 1, AutoScrollTimerId = 2;
constexpr int TableHintCursor = 1981, ZoomInCursor = 102, ZoomOutCursor = 103;

// The window system's blink phase of a text caret, milliseconds.
unsigned SystemCaretBlinkTime() { return 530; }

// The control's cursors, drawn once for the process: an arrow with a small grid (table hint) and
// a magnifier with a plus or a minus.
TCursorImage MakeCursor(int Kind) {
  TCursorImage c;
  c.Shape = csCustom;
  c.Image.Resize(32, 32, 0);
  auto put = [&](int x, int y) {
    if (x >= 0 && y >= 0 && x < 32 && y < 32) c.Image.At(x, y) = 0xFF000000u;
  };
  if (Kind == TableHintCursor) {
    for (int y = 0; y < 12; ++y)
      for (int x = 0; x <= y / 2; ++x) put(x, y);
    for (int i = 0; i <= 12; ++i) {
      put(14 + i, 14), put(14 + i, 20), put(14 + i, 26);
      put(14, 14 + i), put(20, 14 + i), put(26, 14 + i);
    }
    return c;
  }
  for (int a = 0; a < 360; a += 4) {
    const double r = a * 3.14159265358979 / 180.0;
    put(10 + static_cast<int>(7 * std::cos(r)), 10 + static_cast<int>(7 * std::sin(r)));
  }
  for (int i = 0; i < 8; ++i) put(16 + i, 16 + i), put(17 + i, 16 + i);
  for (int i = 6; i <= 14; ++i) put(i, 10);
  if (Kind == ZoomInCursor)
    for (int i = 6; i <= 14; ++i) put(10, i);
  c.HotX = c.HotY = 10;
  return c;
}

void RegisterCursors() {
  static const TCursorImage table = MakeCursor(TableHintCursor), zin = MakeCursor(ZoomInCursor),
                            zout = MakeCursor(ZoomOutCursor);
  SetScreenCursor(TableHintCursor, &table);
  SetScreenCursor(ZoomInCursor, &zin);
  SetScreenCursor(ZoomOutCursor, &zout);
}

// The table icon: a 16 x 16 grid.
std::unique_ptr<TBitmap> MakeTableIcon() {
  auto bmp = std::make_unique<TBitmap>();
  bmp->SetSize(16, 16);
  TCanvas* c = bmp->GetCanvas();
  c->Brush().SetColor(clWhite);
  c->FillRect(TRect(0, 0, 16, 16));
  c->Pen().SetColor(clNavy);
  for (int i = 1; i <= 15; i += 7) {
    c->MoveTo(i, 1), c->LineTo(i, 16);
    c->MoveTo(1, i), c->LineTo(16, i);
  }
  bmp->SetTransparent(true);
  return bmp;
}

}  // namespace sclrview_detail

using namespace sclrview_detail;

TSViroZereEdit::TSViroZereEdit(TComponent* AOwner) : TCustomRVControl(AOwner) {
  // A part that cannot be made (the memory ran out) takes the parts made before it away as the
  // destructor does, before the bases go: the inner editors call into this control as they go.
  try {
    MakeParts();
  } catch (...) {
    ReleaseParts();
    throw;
  }
}

void TSViroZereEdit::MakeParts() {
  MakeHandlerLists();
  MakeControlState();
  MakeScrollBarPanels();
  MakePropertyObjects();
  MakeButtonBars();
  // Colour and size.
  SetColor(static_cast<TColor>(0x99A8AC));
  SetBounds(GetLeft(), GetTop(), 300, 300);
  ApplyScrollBarPanels();
  MakeInnerEditors();
  BindInnerEditors();
}

void TSViroZereEdit::MakeHandlerLists() {
  // The handler lists, which every part may call (also as it goes when a later one fails).
  for (auto* l : {&FChangeActiveEditorHandlers, &FHScrollHandlers, &FVScrollHandlers, &FZoomChangedHandlers,
                  &FCaretMoveHandlers, &FBiDiModeChangedHandlers, &FResizeCellHandlers, &FResizeTableHandlers,
                  &FChangeHandlers, &FPageCountChangedHandlers})
    *l = std::make_unique<TRVEventHandlerList>();
}

void TSViroZereEdit::MakeControlState() {
  // The control, the bridge, cleared state and references.
  TControlStyle cs = GetControlStyle();
  // Pannable: a wheel-button press starts panning (scrolling through the bars).
  cs.Include(csOpaque).Include(csReplicatable).Include(csPannable);
  SetControlStyle(cs);
  FRVSRVInterfaceObject = std::make_shared<TRVSRVInterface>(this);
  FState.Clear();
  FState.Include(srvs_CanCallOnChange);
  // Search window, checkpoint, printed range (initialised above); the format canvas.
  FFormatDC = CreateCompatibleDC(nullptr);
  FFormatCanvas = std::make_unique<TCanvas>(FFormatDC);
  FCaretBlinkTime = SystemCaretBlinkTime();
  // Cursors and the table icon.
  RegisterCursors();
  TableImg = MakeTableIcon().release();
  // State.
  for (TSRVState s : {srvs_CanZoomMode, srvs_CanUpdateMargin, srvs_CanCalculatePage, srvs_CanRefreshData,
                      srvs_CanUpdatePosition, srvs_UseDrawHyperlinksEvent, srvs_CanUpdate, srvs_PosCaret,
                      srvs_CanScrollToCaret, srvs_CaretVisible})
    FState.Include(s);
  // Units, margin mode, hints, cursor, caret rectangles: field initialisers. Per-page arrays.
  Pages.PageZoomPercent.assign(100, 0.0f);
  Pages.PageZoomPercent[0] = 100;
  for (auto* a : {&PageNoteStart, &PageNoteEnd}) a->assign(100, nullptr);
  UsePageOrders.assign(100, 0);
  ListPOrder.assign(10, 0);
  RControls.resize(30);
  SetCursor(-4);  // the I-beam
  InitGestures();
}

void TSViroZereEdit::MakeScrollBarPanels() {
  // The host panel and the strips with the scroll bars.
  Panel = new TPanel(this);
  Panel->SetParent(this);
  Panel->SetCaption(u"");
  Panel->SetColor(0);
  Panel->SetBounds(0, 0, 1, 1);
  Panel->SetVisible(true);
  PanelBottom = new TSRVInternalPanel(this);
  PanelBottom->SetParent(this);
  ScrollBarH = NewSRVScrollBar(this);
  ScrollBarH->SetParent(PanelBottom);
  ScrollBarH->SetKind(sbHorizontal);
  PanelRight = new TSRVInternalPanel(this);
  PanelRight->SetParent(this);
  ScrollBarV = NewSRVScrollBar(this);
  ScrollBarV->SetParent(PanelRight);
  ScrollBarV->SetKind(sbVertical);
  for (TSRVCustomScrollBar* b : {ScrollBarH, ScrollBarV}) {
    b->SetSmallChange(1);
    b->SetLargeChange(10);
    b->SetTabStop(false);
    b->SetEnabled(false);
  }
}

void TSViroZereEdit::MakePropertyObjects() {
  // Style sheets and property objects.
  FInternalRVStyle = std::make_unique<TRVStyle>(nullptr);
  FInternalRVStyleHeader = std::make_unique<TRVStyle>(nullptr);
  FInternalRVStyleFooter = std::make_unique<TRVStyle>(nullptr);
  FPageProperty = std::make_unique<TSRVPageProperty>(this);
  FViewProperty = std::make_unique<TSRVViewProperty>(this);
  FLineNumberProperty = std::make_unique<TSRVLineNumberProperty>(this);
  FBackgroundProperty = std::make_unique<TSRVBackgroundProperty>(this);
}

void TSViroZereEdit::MakeButtonBars() {
  // The button bars.
  FMenuHButtons = std::make_unique<TSRVButtonCollection>(&NewCollectionItem<TSRVToolButton>, this);
  FMenuVButtons = std::make_unique<TSRVButtonCollection>(&NewCollectionItem<TSRVToolButton>, this);
  FMenuToolBarH = NewSRVToolBar(this);
  FMenuToolBarH->SetParent(PanelBottom);
  FMenuToolBarH->SetAutoSize(true);
  FMenuToolBarV = NewSRVToolBar(this);
  FMenuToolBarV->SetParent(PanelRight);
  FMenuToolBarV->SetVertical(true);
  FMenuToolBarV->SetAutoSize(true);
  FMenuToolBarH->OnClickButton = [this](TObject* S, TSRVToolButton* B) { if (OnHMenuClickButton) OnHMenuClickButton(S, B); };
  FMenuToolBarH->OnEnterButton = [this](TObject* S, TSRVToolButton* B) { if (OnHMenuEnterButton) OnHMenuEnterButton(S, B); };
  FMenuToolBarV->OnClickButton = [this](TObject* S, TSRVToolButton* B) { if (OnVMenuClickButton) OnVMenuClickButton(S, B); };
  FMenuToolBarV->OnEnterButton = [this](TObject* S, TSRVToolButton* B) { if (OnVMenuEnterButton) OnVMenuEnterButton(S, B); };
  FMenuHorizontal = std::make_unique<TSRVPropertyTBH>(FMenuToolBarH);
  FMenuVertical = std::make_unique<TSRVPropertyTBV>(FMenuToolBarV);
  // The settings hand the editor's buttons to their bars and keep the bars current with them.
  FMenuHorizontal->SetButtons(FMenuHButtons.get());
  FMenuVertical->SetButtons(FMenuVButtons.get());
}

void TSViroZereEdit::MakeInnerEditors() {
  // Editors.
  FInternalRV = CreateInnerEditor(u"RVComponent", FInternalRVStyle.get());
  FInternalRVH = CreateInnerEditor(u"RVHeader", FInternalRVStyleHeader.get());
  FInternalRVF = CreateInnerEditor(u"RVFooter", FInternalRVStyleFooter.get());
  RVHFPaint = CreateInnerEditor(u"RVHFPaint", FInternalRVStyle.get());
  RVNPaint = CreateInnerEditor(u"RVNPaint", FInternalRVStyle.get());
  RVHFPaint->SetHeight(10000);
  RVNPaint->SetHeight(1000);
  for (TCustomViroZereEdit* e : {FInternalRVH, FInternalRVF, RVHFPaint, RVNPaint})
    e->SetLeftMargin(0), e->SetRightMargin(0), e->SetTopMargin(0), e->SetBottomMargin(0);
  for (TCustomViroZereEdit* e : {RVHFPaint, RVNPaint, FInternalRVH, FInternalRVF}) {
    e->OnGetScaleViroZereInterface = [this](TObject*, std::shared_ptr<IRVScaleViroZereInterface>& Result) {
      Result = FRVSRVInterfaceObject;
    };
    e->OnItemAction = [this](TObject* S, TRVItemAction A, TCustomRVItemInfo* I, TRVUnicodeString& T,
                             TCustomRVData* D) { if (OnItemAction) OnItemAction(S, A, I, T, D); };
    e->OnRVFPictureNeeded = [this](auto&&... a) { if (OnRVFPictureNeeded) OnRVFPictureNeeded(a...); };
  }
  HookControlItemActions(FInternalRVH), HookControlItemActions(FInternalRVF);
  // The caret of a header or footer being edited moves as the main text's does.
  for (TCustomViroZereEdit* e : {FInternalRVH, FInternalRVF}) {
    e->OnCaretMove = [this](TObject* Sender) { InnerEditorCaretMove(Sender); };
    WatchEdgeKeys(e);
  }
}

void TSViroZereEdit::BindInnerEditors() {
  // Binding.
  FActiveEditor = FInternalRV;
  SetViroZereEdit(FInternalRV);
  FRVHeader = FInternalRVH;
  FRVFooter = FInternalRVF;
  FActiveEditor = FViroZereEdit;
  FPageNoEditor = 0;
  RefreshMarginUnit();
  // Ready.
  FState.Include(srvs_rvCanFocus).Include(srvs_CanInsert).Exclude(srvs_isLoaded);
  // Linked style sheets, buffer, tab stop, gestures.
  SetTabStop(true);
  // The main editor formats at the page's text width from the start.
  RefreshData();
}

TSViroZereEdit::~TSViroZereEdit() { ReleaseParts(); }

void TSViroZereEdit::ReleaseParts() {
  // 0. A layout in parts is left where it is.
  StopLayoutTimer();
  if (FViroZereEdit && FViroZereEdit->GetRVData()) {
    FViroZereEdit->GetRVData()->OnWholeLayout = nullptr;
    FViroZereEdit->GetRVData()->DropPendingFormat();
  }
  UnhookInnerEditorMessages(FHookedEditor);
  // 1. The drop target forgets the control before the window can let it go.
  UnregisterDropTarget();
  CountRCtrs = 0;
  bClientRect.reset();
  if (FScaledBuffer) DeleteObject(FScaledBuffer);
  FScaledBuffer = nullptr;
  // 2. Readiness goes first.
  FState.Include(srvs_Busy).Include(srvs_BusyScroll).Include(srvs_BusyCaret);
  FState.Exclude(srvs_CanUpdateMargin).Exclude(srvs_CanCalculatePage).Exclude(srvs_rvCanFocus).Exclude(srvs_CanUpdate);
  if (HandleAllocated()) {
    KillTimer(GetHandle(), CaretTimerId);
    KillTimer(GetHandle(), AutoScrollTimerId);
  }
  // 3. Events given back. The internal editors go with the control; an editor of the program's
  // outlives it and gets the two action events back as well, which would otherwise still call
  // into the freed control.
  RestoreEditorEvents(FViroZereEdit, FViroZereEdit != FInternalRV);
  ReleaseHostedControls();
  UnregisterSubDocuments();
  // The header and footer variants go while the main editor is still there: notes in them refer
  // to its document until they are freed.
  FSubDocuments = nullptr;
  FSubDocumentsOwned.reset();
  ForgetExternalStyle(FExternalRVStyle);
  ForgetExternalStyle(FExternalRVStyleHeader);
  ForgetExternalStyle(FExternalRVStyleFooter);
  // 4. References cleared; the active-editor change without notification and without an editor.
  // Header and footer editors of the program's outlive the control: they stop asking it for the
  // bridge.
  for (TCustomViroZereEdit* e : {FExternalRVH, FExternalRVF})
    if (e) e->OnGetScaleViroZereInterface = nullptr;
  FExternalRV = FExternalRVH = FExternalRVF = FExternalRVN = nullptr;
  FViroZereEdit = nullptr;
  FActiveEditor = nullptr;
  ChangeActiveEditor(false, nullptr);
  FRVHeader = FRVFooter = FRVNote = nullptr;
  // 5. Owned objects. The inner editors go with the panel that owns them.
  delete FZoomPanel;
  FZoomPanel = nullptr;
  FMenuHorizontal.reset();
  FMenuVertical.reset();
  delete FMenuToolBarH;
  delete FMenuToolBarV;
  FMenuToolBarH = FMenuToolBarV = nullptr;
  FMenuHButtons.reset();
  FMenuVButtons.reset();
  delete TableImg;
  TableImg = nullptr;
  FPageProperty.reset();
  FViewProperty.reset();
  FLineNumberProperty.reset();
  FBackgroundProperty.reset();
  delete Panel;
  Panel = nullptr;
  FInternalRV = FInternalRVH = FInternalRVF = FInternalRVN = RVHFPaint = RVNPaint = nullptr;
  FInternalRVStyle.reset();
  FInternalRVStyleHeader.reset();
  FInternalRVStyleFooter.reset();
  delete ScrollBarH;
  delete ScrollBarV;
  delete PanelBottom;
  delete PanelRight;
  ScrollBarH = ScrollBarV = nullptr;
  PanelBottom = PanelRight = nullptr;
  FHFStream.reset();
  // 7. The format canvas: detached, then its context deleted.
  if (FFormatCanvas) FFormatCanvas->SetHandle(nullptr);
  FFormatCanvas.reset();
  if (FFormatDC) DeleteDC(FFormatDC);
  FFormatDC = nullptr;
  // 8. The bridge and the handler lists.
  if (FRVSRVInterfaceObject) FRVSRVInterfaceObject->Detach();
  FRVSRVInterfaceObject.reset();
}

bool TSViroZereEdit::IsReady() const {
  return FViroZereEdit && GetParent() && FState.Contains(srvs_rvCanFocus);
}

void TSViroZereEdit::SetStateFlag(int Ordinal, bool Value) {
  if (Ordinal < 0 || Ordinal > 55) return;
  if (Value)
    FState.Include(static_cast<TSRVState>(Ordinal));
  else
    FState.Exclude(static_cast<TSRVState>(Ordinal));
}

void TSViroZereEdit::Loaded() {
  TCustomRVControl::Loaded();
  FState.Exclude(srvs_isLoaded);
  FMenuHorizontal->SetVisible(FMenuHorizontal->GetVisible());
  FMenuVertical->SetVisible(FMenuVertical->GetVisible());
  RefreshData();
  FReportedPageCount = -1;
  CalculatePageCount();
  FCurrentPage = -1;
  FState.Include(srvs_isLoaded);
}

void TSViroZereEdit::WndProc(TMessage& Message) {
  if (Message.Msg == WM_TIMER && Message.WParam == LayoutTimerId) {
    LayoutTimerTick();
    return;
  }
  if (Message.Msg == WM_TIMER && Message.WParam == WarmTimerId) {
    KillTimer(GetHandle(), WarmTimerId);
    WarmNextScreen();
    return;
  }
  if (Message.Msg == WM_SRVPRINTERMETRICS) {
    // Another view may have asked the printer meanwhile: this one's buffer still lacks the area.
    const bool wanted = FPrinterMetricsWanted;
    FPrinterMetricsAsked = FPrinterMetricsWanted = false;
    if (wanted) {
      Printer()->GetMetrics();
      InvalidateDeferred();
    }
    return;
  }
  if (IsLayoutPending() && MessageNeedsWholeLayout(Message)) FinishLayout();
  // Input and the focus make the caret blink again (and the table icon's delay count).
  if ((Message.Msg >= WM_KEYDOWN && Message.Msg <= WM_UNICHAR) ||
      (Message.Msg >= WM_MOUSEMOVE && Message.Msg <= WM_MOUSEHWHEEL) || Message.Msg == WM_SETFOCUS ||
      Message.Msg == WM_IME_COMPOSITION)
    KeepCaretBlinking();
  TCustomRVControl::WndProc(Message);
  if (Message.Msg == WM_SETFOCUS) WMSetFocus();
  if (Message.Msg == WM_TIMER && IsReady()) {
    if (Message.WParam == CaretTimerId)
      CaretTimerTick();
    else if (Message.WParam == AutoScrollTimerId)
      AutoScrollTimerTick();
  }
  if (!FFirstHandleDone && IsReady() && HandleAllocated()) {
    FFirstHandleDone = true;
    FState.Include(srvs_TimerCaret);
    RestartCaretTimer();
    ApplyZoomMode();
    OldPageCount = 0;
    CalculatePageCount();
  }
}

void TSViroZereEdit::Paint() {
  // The window shows the buffer; a missing or outgrown one is rebuilt first.
  const TRect client = Pages.ClientRect;
  if (!bClientRect || bClientRect->GetWidth() != client.Width() || bClientRect->GetHeight() != client.Height() ||
      ScreenPixelRatio() != FBufferScale)
    UpdateRect(client);
  // The buffer left the printable area out: the printer is asked once this paint is shown.
  if (FPrinterMetricsWanted && !FPrinterMetricsAsked && HandleAllocated())
    FPrinterMetricsAsked = PostMessage(GetHandle(), WM_SRVPRINTERMETRICS, 0, 0);
  TCanvas* canvas = GetCanvas();
  // What the view leaves of the window (the corner between the two scroll bars) has the bars'
  // colour: nothing else paints it.
  const TRect whole = GetClientRect();
  canvas->Brush().SetStyle(bsSolid);
  canvas->Brush().SetColor(clBtnFace);
  for (const TRect& r : {TRect(whole.Left, whole.Top, client.Left, whole.Bottom),
                         TRect(client.Right, whole.Top, whole.Right, whole.Bottom),
                         TRect(client.Left, whole.Top, client.Right, client.Top),
                         TRect(client.Left, client.Bottom, client.Right, whole.Bottom)})
    if (r.Right > r.Left && r.Bottom > r.Top) canvas->FillRect(r);
  if (!bClientRect) return;
  // Only the part the window repaints is copied from the buffer.
  RECT clip{};
  const int kind = GetClipBox(canvas->GetHandle(), &clip);
  TRect area(client.Left, client.Top, client.Left + bClientRect->GetWidth(), client.Top + bClientRect->GetHeight());
  if (kind == SIMPLEREGION || kind == COMPLEXREGION)
    area = TRect(std::max(area.Left, static_cast<int>(clip.Left)), std::max(area.Top, static_cast<int>(clip.Top)),
                 std::min(area.Right, static_cast<int>(clip.Right)), std::min(area.Bottom, static_cast<int>(clip.Bottom)));
  if (area.Right <= area.Left || area.Bottom <= area.Top) return;
  canvas->CopyRect(area, *bClientRect->GetCanvas(),
                   TRect(area.Left - client.Left, area.Top - client.Top, area.Right - client.Left, area.Bottom - client.Top));
  PaintResizeFeedback(canvas);
  PaintGuideLine(canvas);
}

double TSViroZereEdit::ScreenPixelRatio() { return HandleAllocated() ? GetWindowPixelRatio(GetHandle()) : 1.0; }

void TSViroZereEdit::PrepareClientBuffer(int Width, int Height) {
  const bool fresh = !bClientRect;
  if (fresh) bClientRect = std::make_unique<TBitmap>(Width, Height);
  const bool resized = bClientRect->GetWidth() != Width || bClientRect->GetHeight() != Height;
  if (resized) bClientRect->SetSize(Width, Height);  // its own pixels are selected again
  HDC dc = bClientRect->GetCanvas()->GetHandle();
  // The window copies the buffer to the screen pixel for pixel: on a screen with finer pixels
  // the pages are drawn at the screen's pixels, not at the units' and enlarged.
  const double ratio = ScreenPixelRatio();
  if (fresh || resized || ratio != FBufferScale) {
    HBITMAP scaled = ratio > 1 ? CreateScaledBitmap(Width, Height, ratio) : nullptr;
    SelectObject(dc, scaled ? scaled : static_cast<HGDIOBJ>(bClientRect->GetHandle()));
    if (FScaledBuffer) DeleteObject(FScaledBuffer);
    FScaledBuffer = scaled;
    FBufferScale = scaled ? ratio : 1.0;
  }
  // A picture enlarged on a page (by its size or by the zoom) is drawn smoothly on the screen.
  SetStretchBltMode(dc, HALFTONE);
}

void TSViroZereEdit::RestartCaretTimer() {
  if (!IsReady()) return;
  HWND h = GetHandle();
  KillTimer(h, CaretTimerId);
  FCaretTicksLeft = CaretBlinkTicks();
  // Its ticks change nothing the commands show: they do not set off their update.
  if (FCaretBlinkTime != 0 && FViroZereEdit && !SetQuietTimer(h, CaretTimerId, FCaretBlinkTime))
    throw EOutOfResources(u"Out of resource for installing timer");
}

void TSViroZereEdit::KeepCaretBlinking() {
  if (!IsReady() || !FFirstHandleDone || !HandleAllocated()) return;
  if (IsTimerSet(GetHandle(), CaretTimerId))
    FCaretTicksLeft = CaretBlinkTicks();
  else
    RestartCaretTimer();
}

int TSViroZereEdit::CaretBlinkTicks() const {
  if (FCaretBlinkTime == 0 || FCaretBlinkTimeout == 0) return -1;
  return static_cast<int>((FCaretBlinkTimeout + FCaretBlinkTime - 1) / FCaretBlinkTime);
}

bool TSViroZereEdit::IsCaretBlinking() { return HandleAllocated() && IsTimerSet(GetHandle(), CaretTimerId); }

void TSViroZereEdit::SetCaretBlinkTimeout(unsigned Value) {
  FCaretBlinkTimeout = Value;
  RestartCaretTimer();
}

void TSViroZereEdit::StopCaretTimer() {
  if (IsReady() && HandleAllocated()) KillTimer(GetHandle(), CaretTimerId);
}

void TSViroZereEdit::SetCaretBlinkTime(unsigned Value) {
  FCaretBlinkTime = Value;
  RestartCaretTimer();
}

void TSViroZereEdit::SetAutoScroll(bool Value) {
  if (!IsReady()) return;
  if (Value) {
    if (!SetTimer(GetHandle(), AutoScrollTimerId, 100)) throw EOutOfResources(u"Out of resource for installing timer");
    FState.Include(srvs_IsScrollTimer);
  } else {
    if (HandleAllocated()) KillTimer(GetHandle(), AutoScrollTimerId);
    FState.Exclude(srvs_IsScrollTimer);
  }
}

TPoint TSViroZereEdit::AutoScrollDelta(const TRect& Client, TPoint P, bool Dragging, int Width, int Height,
                                       int HSmall, int HLarge, int VSmall, int VLarge) {
  if (P.X >= Client.Left && P.X < Client.Right && P.Y >= Client.Top && P.Y < Client.Bottom) return TPoint(0, 0);
  TPoint d(0, 0);
  if (Dragging) {
    if (P.X < Client.Left) d.X = -HSmall;
    else if (P.X >= Client.Right) d.X = HSmall;
    if (P.Y < Client.Top) d.Y = -VSmall;
    else if (P.Y >= Client.Bottom) d.Y = VSmall;
    return d;
  }
  auto step = [](int Beyond, int Small, int Large) { return Beyond <= 0 ? 0 : Beyond <= 100 ? Small : Large; };
  if (P.X < 0) d.X = -step(-P.X, HSmall, HLarge);
  else if (P.X > Width) d.X = step(P.X - Width, HSmall, HLarge);
  if (P.Y < 0) d.Y = -step(-P.Y, VSmall, VLarge);
  else if (P.Y > Height) d.Y = step(P.Y - Height, VSmall, VLarge);
  return d;
}

void TSViroZereEdit::AutoScrollTimerTick() {
  if (!IsReady()) return;
  // Whether this program's window is in front is not known here: the step always runs.
  const bool dragging = FActiveEditor && FActiveEditor->GetEditRVData() &&
                        FActiveEditor->GetEditRVData()->GetDragDropCaretInfo() != nullptr;
  TRect client = GetClientRect();
  if (dragging) client = TRect(client.Left + 20, client.Top + 20, client.Right - 20, client.Bottom - 20);
  TPoint p;
  GetCursorPos(&p);
  ScreenToClient(GetHandle(), &p);
  const TPoint d = AutoScrollDelta(client, p, dragging, GetWidth(), GetHeight(), ScrollBarH->GetSmallChange(),
                                   ScrollBarH->GetLargeChange(), ScrollBarV->GetSmallChange(),
                                   ScrollBarV->GetLargeChange());
  if (d.X == 0 && d.Y == 0) return;
  const bool hint = FState.Contains(srvs_HintScroll), canUpdate = FState.Contains(srvs_CanUpdate);
  FState.Exclude(srvs_CanUpdate).Exclude(srvs_IsScrollTimer);
  {
    struct Restore {
      TSRVStates& S;
      bool Hint, CanUpdate;
      ~Restore() {
        Hint ? S.Include(srvs_HintScroll) : S.Exclude(srvs_HintScroll);
        S.Include(srvs_IsScrollTimer);
        if (CanUpdate) S.Include(srvs_CanUpdate);
      }
    } restore{FState, hint, canUpdate};
    if (d.X) ScrollBarH->SetPosition(ScrollBarH->GetPosition() + d.X);
    if (d.Y) ScrollBarV->SetPosition(ScrollBarV->GetPosition() + d.Y);
  }
  Invalidate();
  // A selection drag follows the scroll; a drag of another program's data over the control is the
  // drop target's (a move with the button held would start a selection drag inside the drop).
  if (!dragging && FState.Contains(srvs_IsMouseDown))
    MouseMove(TShiftState{ssLeft}, std::clamp(p.X, 0, GetWidth()), std::clamp(p.Y, 0, GetHeight()));
}

// ---- binding the main editor -------------------------------------------------------------------

TRVLiveSpellingPause TSViroZereEdit::PauseLiveSpelling(TCustomViroZereEdit* Also) {
  return TRVLiveSpellingPause{FViroZereEdit, FInternalRV, FRVNote, FRVHeader, FRVFooter, FExternalRVN, FExternalRVH,
                              FExternalRVF, Also};
}

void TSViroZereEdit::TakeOverEditorEvents(TCustomViroZereEdit* E) {
  // The workers call the forwarders installed here, which read the stored handlers.
  const TRVLiveSpellingPause pause = PauseLiveSpelling(E);
#define TAVRELO_SRV_TAKE(Ev)                                        \
  FStored##Ev = E->Ev;                                              \
  E->Ev = [this](auto&&... a) {                                     \
    if (FStored##Ev) FStored##Ev(a...);                             \
    if (Ev) Ev(a...);                                               \
  };
  FStoredOnGetScaleViroZereInterface = E->OnGetScaleViroZereInterface;
  E->OnGetScaleViroZereInterface = [this](TObject*, std::shared_ptr<IRVScaleViroZereInterface>& Result) {
    Result = FRVSRVInterfaceObject;
  };
  TAVRELO_SRV_TAKE(OnControlAction)
  TAVRELO_SRV_FORWARDED_EVENTS(TAVRELO_SRV_TAKE)
  TAVRELO_SRV_TAKE(OnItemAction)
  // With no spelling handler on either side no worker is to walk the document for nothing.
  FSpellingForwarded = FStoredOnSpellingCheck || OnSpellingCheck;
  if (!FSpellingForwarded) E->OnSpellingCheck = nullptr;
  HookControlItemActions(E);
  if (SRVOSMajorVersion <= 9) {
    TAVRELO_SRV_TAKE(OnMouseWheel)
  }
#undef TAVRELO_SRV_TAKE
  // Changes follow rules of their own: the main editor is asked before another may change, and
  // the control reports a change as its own.
  E->OnChanging = [this](TCustomViroZereEdit* Sender, bool& CanEdit) { DoEditorChanging(Sender, CanEdit); };
  E->OnChange = [this](TObject* Sender) { DoEditorChange(Sender); };
  // Entering the inner editor is the control's own entering: not stored.
  E->OnEnter = [this](TObject* Sender) {
    InnerEditorEntered();
    if (OnEnter) OnEnter(Sender);
  };
}

void TSViroZereEdit::RestoreEditorEvents(TCustomViroZereEdit* E, bool All) {
  const TRVLiveSpellingPause pause = PauseLiveSpelling(E);
  if (E && E->GetRVData() && E->GetRVData()->IsFormattingPending()) {
    // The editor leaves the control whole.
    E->GetRVData()->OnWholeLayout = nullptr;
    if (All) E->GetRVData()->FinishFormatting();
  }
  UnhookInnerEditorMessages(E);
  if (E) {
#define TAVRELO_SRV_GIVE(Ev) E->Ev = FStored##Ev;
    TAVRELO_SRV_GIVE(OnGetScaleViroZereInterface)
    TAVRELO_SRV_FORWARDED_EVENTS(TAVRELO_SRV_GIVE)
    if (All) {
      TAVRELO_SRV_ACTION_EVENTS(TAVRELO_SRV_GIVE)
    }
    if (SRVOSMajorVersion <= 9) {
      TAVRELO_SRV_GIVE(OnMouseWheel)
    }
#undef TAVRELO_SRV_GIVE
  }
  FSpellingForwarded = false;
#define TAVRELO_SRV_CLEAR(Ev) FStored##Ev = nullptr;
  TAVRELO_SRV_CLEAR(OnGetScaleViroZereInterface)
  TAVRELO_SRV_FORWARDED_EVENTS(TAVRELO_SRV_CLEAR)
  if (All) {
    TAVRELO_SRV_ACTION_EVENTS(TAVRELO_SRV_CLEAR)
  }
  if (SRVOSMajorVersion <= 9) {
    TAVRELO_SRV_CLEAR(OnMouseWheel)
  }
#undef TAVRELO_SRV_CLEAR
}

void TSViroZereEdit::SetViroZereEdit(TCustomViroZereEdit* Value) {
  if (!Value) Value = FInternalRV;
  if (FViroZereEdit) RestoreEditorEvents(FViroZereEdit, true);
  if (FActiveEditor == FViroZereEdit) {
    FActiveEditor = Value;
    FPageNoEditor = 0;
    ChangeActiveEditor(false, Value);
  }
  FViroZereEdit = Value;
  if (FDropTarget) FDropTarget->UpdateOwner();
  if (Value == FInternalRV) FExternalRV = nullptr;
  if (Value && Value->GetStyle() == FInternalRVStyle.get()) FExternalRVStyle = nullptr;
  if (!Value) return;
  Value->SetWheelStep(FViewProperty->GetWheelStep());
  Value->SetHeight(32767);
  TakeOverEditorEvents(Value);
  InstallInputHandlers(Value);
  Value->SetShowHint(GetShowHint());
  Value->SetHint(GetHint());
  UpdateDocParameters();
  const bool couldUpdate = FState.Contains(srvs_CanUpdate);
  FState.Exclude(srvs_CanUpdate).Include(srvs_Busy).Include(srvs_BusyScroll);
  struct Restore {
    TSRVStates& S;
    ~Restore() { S.Include(srvs_CanUpdate).Exclude(srvs_Busy).Exclude(srvs_BusyScroll); }
  } restore{FState};
  SubDocumentsTakeMainEditor();
  (void)couldUpdate;
}

void TSViroZereEdit::SetExternalRV(TCustomViroZereEdit* Value) {
  if (Value == FExternalRV && Value) return;
  FExternalRV = Value;
  SetViroZereEdit(Value);
  SubordinateStyleSheets();
}

void TSViroZereEdit::DoChangeActiveEditor(bool Notify) {
  if (Notify && OnChangeActiveEditor) OnChangeActiveEditor(this, FActiveEditor);
  if (FChangeActiveEditorHandlers) FChangeActiveEditorHandlers->Execute(this);
}

void TSViroZereEdit::ChangeActiveEditor(bool Notify, TCustomViroZereEdit* Editor) {
  DoChangeActiveEditor(Notify);
  if (Notify) {
    StoreHeaderFooterChanges(Editor);
    RememberHeaderFooterContent(Editor, true);
  }
  for (TCustomViroZereEdit* e : {FViroZereEdit, FRVHeader, FRVFooter, FRVNote}) {
    if (!e || !e->GetRVData()) continue;
    if (e == Editor) {
      e->SetAnimationMode(FAnimationMode);
      if (FAnimationMode == rvaniOnFormat) e->StartAnimation();
    } else {
      e->SetAnimationMode(rvaniDisabled);
    }
    e->HideSmartPopup();
  }
}

TCustomRVControl* TSViroZereEdit::SRVGetActiveEditor(bool MainDoc) {
  FinishLayout();
  return SRVGetActiveEditorAsLaidOut(MainDoc);
}

TCustomRVControl* TSViroZereEdit::SRVGetActiveEditorAsLaidOut(bool MainDoc) {
  return MainDoc ? FViroZereEdit : FActiveEditor;
}

void TSViroZereEdit::RegisterSRVChangeActiveEditorHandler(TComponent* Component, std::function<void(TObject*)> Event) {
  FChangeActiveEditorHandlers->RegisterHandler(Component, std::move(Event));
}

void TSViroZereEdit::UnregisterSRVChangeActiveEditorHandler(TComponent* Component) {
  FChangeActiveEditorHandlers->UnregisterHandler(Component);
}

// The templates are the main editor's: whoever follows them on the control (the style box, the
// style inspector) is registered with it, and hears of a document read or reset there.
void TSViroZereEdit::RegisterStyleTemplatesChangeHandler(TComponent* Component, std::function<void(TObject*)> Event) {
  if (FViroZereEdit) FViroZereEdit->RegisterStyleTemplatesChangeHandler(Component, std::move(Event));
}

void TSViroZereEdit::UnregisterStyleTemplatesChangeHandler(TComponent* Component) {
  if (FViroZereEdit) FViroZereEdit->UnregisterStyleTemplatesChangeHandler(Component);
}

void TSViroZereEdit::RememberHeaderFooterContent(TCustomViroZereEdit* Editor, bool Check) {
  if (!Editor || (Editor != FRVHeader && Editor != FRVFooter)) return;
  if (Check && (Editor == FStoredHFEditor || (Editor == FRVNote && FCurrentNoteParentEditor == FStoredHFEditor)))
    return;
  if (!FHFStream)
    FHFStream = std::make_unique<TRVMemoryStream>();
  else
    FHFStream->Clear();
  const TSRVHeaderFooterType type = Editor == FRVHeader ? CurHType : CurFType;
  // An empty variant shows in its editor as an empty paragraph: what undoing puts back is the
  // variant without one.
  TSRVSubDocumentRVData* variant = GetSubDocuments()->GetItems(type);
  auto* band = dynamic_cast<TSRVViroZereHeaderFooterEdit*>(Editor);
  // An empty variant's editor text is never the one it was entered with: leaving it changed
  // back stores an empty paragraph into the variant, which the step takes back.
  FHFText.clear();
  if (variant && variant->ItemCount() == 0 && band && !band->FModified2) {
    variant->SaveRVFToStream(FHFStream.get(), /*SelectionOnly=*/false, clNone, nullptr, nullptr, /*Root=*/true);
  } else {
    Editor->SaveRVFToStream(FHFStream.get(), /*SelectionOnly=*/false);
    FHFText = BandText(Editor);
  }
  FStoredHFEditor = Editor;
  FStoredHFType = type;
  Editor->SetModified(false);
}

void TSViroZereEdit::StoreHeaderFooterChanges(TCustomViroZereEdit* NewEditor) {
  if (!FStoredHFEditor) return;
  if (NewEditor == FStoredHFEditor || (NewEditor && NewEditor == FRVNote && FCurrentNoteParentEditor == FStoredHFEditor))
    return;
  CommitStoredHeaderFooter();
}

// ---- pass-through properties --------------------------------------------------------------------

TRVOptions TSViroZereEdit::GetRVOptions() const { return FViroZereEdit ? FViroZereEdit->GetOptions() : TRVOptions(); }
void TSViroZereEdit::SetRVOptions(const TRVOptions& Value) {
  for (TCustomViroZereEdit* e : {FViroZereEdit, FRVHeader, FRVFooter, FRVNote, RVNPaint})
    if (e) e->SetOptions(Value);
}
TRVRTFOptions TSViroZereEdit::GetRTFOptions() const {
  return FViroZereEdit ? FViroZereEdit->GetRTFOptions() : TRVRTFOptions();
}
void TSViroZereEdit::SetRTFOptions(const TRVRTFOptions& Value) {
  for (TCustomViroZereEdit* e : {FViroZereEdit, FRVHeader, FRVFooter, FRVNote})
    if (e) e->SetRTFOptions(Value);
}
TRVFOptions TSViroZereEdit::GetRVFOptions() const {
  return FViroZereEdit ? FViroZereEdit->GetRVFOptions() : TRVFOptions();
}
void TSViroZereEdit::SetRVFOptions(const TRVFOptions& Value) {
  for (TCustomViroZereEdit* e : {FViroZereEdit, FRVHeader, FRVFooter, FRVNote})
    if (e) e->SetRVFOptions(Value);
}
TRVBiDiMode TSViroZereEdit::GetRVBiDiMode() const {
  return FViroZereEdit ? FViroZereEdit->GetBiDiMode() : rvbdUnspecified;
}
void TSViroZereEdit::SetRVBiDiMode(TRVBiDiMode Value) {
  if (FViroZereEdit && FViroZereEdit->GetBiDiMode() != Value) FViroZereEdit->SetBiDiMode(Value);
}
