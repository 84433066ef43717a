// The page-layout editor: a control that shows the document of an inner editor as pages. The
// inner main, header, footer and note editors live on a one-pixel panel inside the control and
// serve as the document, layout and editing engines; the control paginates their formatted text,
// places and paints the pages and routes input to the editor that is active. It takes over the
// main editor's events (calling the editor's own handler first, then its own event) and gives
// them back when another editor is bound or when it is destroyed.
//
// Units of the control add their declarations in their own sections below.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "engine/editor/RVEdit.h"
#include "engine/foundation/RVEventHandlerList.h"
#include "engine/styles/RVStyle.h"
#include "pagelayout/SRVControls.h"
#include "pagelayout/SRVPageProperty.h"
#include "pagelayout/SRVPages.h"
#include "pagelayout/SRVSupport.h"
#include "platform/graphics/Pictures.h"

TAVRELO_EXCEPTION(EOutOfResources, Exception)

class TRVSRVInterface;
class TRVMemoryStream;
class TCustomRVItemInfo;
class TSRVSubDocuments;  // the stored header and footer variants
class TSRVZoomPanel;     // the zoom panel: not built here

enum TSRVState : std::uint8_t {
  srvs_NeedsPSPaintPage, srvs_IsInLeft, srvs_TableIconPerCursor, srvs_MouseDownSize, srvs_RepaintOldRect,
  srvs_BoundObjectMouse, srvs_BoundObjectMouseIn, srvs_BoundObjectMouseLeft, srvs_BoundObjectMouseRight,
  srvs_BoundObjectMouseTop, srvs_BoundObjectMouseBottom, srvs_CanZoomMode, srvs_CanUpdateMargin,
  srvs_CanCalculatePage, srvs_CanCallOnChange, srvs_CanRefreshData, srvs_CanUpdatePosition, srvs_UpdatingPosition,
  srvs_IsMouseDown, srvs_ForbidChangeHeight, srvs_HintScroll, srvs_rvCanFocus, srvs_UseDrawHyperlinksEvent,
  srvs_CanUpdate, srvs_IsBlockRepaint, srvs_NoteChange, srvs_CaretUpdate, srvs_CanInsert, srvs_IsScrollTimer,
  srvs_isSelectCell, srvs_ShowCaret, srvs_PosCaret, srvs_UpdateScreen, srvs_TimerCaret, srvs_isLoaded, srvs_Busy,
  srvs_BusyScroll, srvs_CanScrollToCaret, srvs_BusyCaret, srvs_IsEmptyHeader, srvs_IsEmptyFooter,
  srvs_CaretVisible, srvs_NoUndoRedirect, srvs_ReformattingNote, srvs_MustKeepCurrentNoteSelection,
  srvs_NeedsPagination, srvs_DrawingForMetafile, srvs_DrawingHeader, srvs_Printing
};
using TSRVStates = TSet<TSRVState, 56>;

enum TSRVHeaderFooterType {
  srvhftNormalHeader, srvhftNormalFooter, srvhftFirstPageHeader, srvhftFirstPageFooter, srvhftEvenPagesHeader,
  srvhftEvenPagesFooter
};
enum TSRVFixMarginsMode { srvfmmAutoCorrect, srvfmmIgnore };
using TSRVMarginsChanged = std::function<void(TObject* Sender, int& NewLeft, int& NewTop, int& NewRight,
                                              int& NewBottom, int OldLeft, int OldTop, int OldRight, int OldBottom)>;
enum TSRVRepaintType { srvrtNone, srvrtTotalRepaint, srvrtSRV, srvrtViroZereEdit, srvrtRVNote };

// The header and footer editors.
class TSRVViroZereHeaderFooterEdit : public TViroZereEdit {
 public:
  explicit TSRVViroZereHeaderFooterEdit(TComponent* AOwner) : TViroZereEdit(AOwner) {}
};

// The note editor.
class TSRVViroZereNoteEdit : public TViroZereEdit {
 public:
  explicit TSRVViroZereNoteEdit(TComponent* AOwner) : TViroZereEdit(AOwner) {}
};

// The operating system's major version, as the wheel rule asks it (10 here: inner editors keep
// their own wheel handling). Tests set it.
extern int SRVOSMajorVersion;

// Events of the main editor the control takes over and forwards to its own events of the same
// name: X(event name). OnKeyDown, OnKeyUp, OnKeyPress, OnExit and OnResize are the control's own
// window events; the others are declared by the control below.
#define TAVRELO_SRV_FORWARDED_EVENTS(X)                                                                               \
  X(OnPaint) X(OnHScrolled) X(OnVScrolled) X(OnChange) X(OnStyleTemplatesChange) X(OnSelect) X(OnExit) X(OnKeyDown) \
  X(OnKeyUp) X(OnJump) X(OnReadHyperlink) X(OnWriteHyperlink) X(OnReadMergeField) X(OnGetItemCursor) X(OnResize)   \
  X(OnCaretMove) X(OnSmartPopupClick) X(OnStyleConversion) X(OnParaStyleConversion) X(OnCurParaStyleChanged)        \
  X(OnCurTextStyleChanged) X(OnKeyPress) X(OnSpellingCheck) X(OnPaste) X(OnCheckStickingItems) X(OnCopy)            \
  X(OnOleDragLeave) X(OnOleDragEnter) X(OnOleDragOver) X(OnOleDrop) X(OnBeforeOleDrop) X(OnAfterOleDrop)            \
  X(OnAssignImageFileName) X(OnCaretGetOut) X(OnChanging) X(OnContextPopup) X(OnDropFiles) X(OnDropFile)            \
  X(OnHTMLSaveImage) X(OnImportPicture) X(OnItemHint) X(OnItemResize) X(OnItemTextEdit) X(OnProgress)               \
  X(OnRVDblClick) X(OnRVFControlNeeded) X(OnRVFImageListNeeded) X(OnRVFPictureNeeded) X(OnRVMouseDown)              \
  X(OnRVMouseMove) X(OnRVMouseUp) X(OnRVRightClick) X(OnSaveComponentToFile) X(OnSaveHTMLExtra) X(OnSaveImage2)     \
  X(OnSaveItemToFile) X(OnSaveRTFExtra) X(OnSaveDocXExtra)
// The two action events, given back only when another main editor is bound.
#define TAVRELO_SRV_ACTION_EVENTS(X) X(OnControlAction) X(OnItemAction)
// The events the control declares itself (the rest of both lists above).
#define TAVRELO_SRV_OWN_EVENTS(X)                                                                                     \
  X(OnPaint) X(OnHScrolled) X(OnVScrolled) X(OnChange) X(OnStyleTemplatesChange) X(OnSelect) X(OnJump)              \
  X(OnReadHyperlink) X(OnWriteHyperlink) X(OnReadMergeField) X(OnGetItemCursor) X(OnCaretMove) X(OnSmartPopupClick) \
  X(OnStyleConversion) X(OnParaStyleConversion) X(OnCurParaStyleChanged) X(OnCurTextStyleChanged)                   \
  X(OnSpellingCheck) X(OnPaste) X(OnCheckStickingItems) X(OnCopy) X(OnOleDragLeave) X(OnOleDragEnter)               \
  X(OnOleDragOver) X(OnOleDrop) X(OnBeforeOleDrop) X(OnAfterOleDrop) X(OnAssignImageFileName) X(OnCaretGetOut)      \
  X(OnChanging) X(OnContextPopup) X(OnDropFiles) X(OnDropFile) X(OnHTMLSaveImage) X(OnImportPicture) X(OnItemHint)  \
  X(OnItemResize) X(OnItemTextEdit) X(OnProgress) X(OnRVDblClick) X(OnRVFControlNeeded) X(OnRVFImageListNeeded)    \
  X(OnRVFPictureNeeded) X(OnRVMouseDown) X(OnRVMouseMove) X(OnRVMouseUp) X(OnRVRightClick)                          \
  X(OnSaveComponentToFile) X(OnSaveHTMLExtra) X(OnSaveImage2) X(OnSaveItemToFile) X(OnSaveRTFExtra)                 \
  X(OnSaveDocXExtra) X(OnControlAction) X(OnItemAction)

class TSViroZereEdit : public TCustomRVControl {
 public:
  explicit TSViroZereEdit(TComponent* AOwner);
  ~TSViroZereEdit() override;

  // ==== component (SclRView.cpp) ====
  void Loaded() override;
  void WndProc(TMessage& Message) override;

  // Ready: it has a main editor and a parent and creation has finished (destruction clears it).
  bool IsReady() const;
  const TSRVStates& State() const { return FState; }
  TSRVStates& State() { return FState; }
  // Sets or clears one flag by its ordinal; ordinals above 55 are ignored.
  void SetStateFlag(int Ordinal, bool Value);

  // Binds a main editor (nil: the internal one).
  virtual void SetViroZereEdit(TCustomViroZereEdit* Value);
  TCustomViroZereEdit* GetViroZereEdit() const { return FViroZereEdit; }
  // Gives back the events taken over from Editor; the two action events only when All is set.
  void RestoreEditorEvents(TCustomViroZereEdit* Editor, bool All);
  // Ends a switch of the active editor: raises the change, with Notify finishes the stored header
  // or footer editing and starts storing for Editor, then hands out the animation.
  void ChangeActiveEditor(bool Notify, TCustomViroZereEdit* Editor);
  void DoChangeActiveEditor(bool Notify);
  TCustomViroZereEdit* GetActiveEditor() const { return FActiveEditor; }
  TCustomRVControl* SRVGetActiveEditor(bool MainDoc) override;
  void RegisterSRVChangeActiveEditorHandler(TComponent* Component, std::function<void(TObject*)> Event) override;
  void UnregisterSRVChangeActiveEditorHandler(TComponent* Component) override;
  void RegisterStyleTemplatesChangeHandler(TComponent* Component, std::function<void(TObject*)> Event) override;
  void UnregisterStyleTemplatesChangeHandler(TComponent* Component) override;
  // The header or footer editor's content as it was when editing began (RVF), and leaving it.
  void RememberHeaderFooterContent(TCustomViroZereEdit* Editor, bool Check);
  void StoreHeaderFooterChanges(TCustomViroZereEdit* NewEditor);

  // Timers: 1 blinks the caret, 2 scrolls while the mouse is held outside the control.
  void RestartCaretTimer();
  void StopCaretTimer();
  void SetAutoScroll(bool Value);
  void AutoScrollTimerTick();
  // How far one auto-scroll step moves (horizontal, vertical) for the cursor at P (client
  // coordinates): nothing inside Client; while dragging, the small steps towards P; otherwise
  // against the control's own edges, the small step up to 100 pixels beyond one and the large
  // step further out.
  static TPoint AutoScrollDelta(const TRect& Client, TPoint P, bool Dragging, int Width, int Height, int HSmall,
                                int HLarge, int VSmall, int VLarge);
  virtual void CaretTimerTick();

  // The engine bridge the inner editors ask for.
  std::shared_ptr<TRVSRVInterface> GetSRVInterface() const { return FRVSRVInterfaceObject; }
  TCanvas* GetFormatCanvas() const { return FFormatCanvas.get(); }

  // Header, footer and note editors in use (internal or external).
  TCustomViroZereEdit* GetRVHeader() const { return FRVHeader; }
  TCustomViroZereEdit* GetRVFooter() const { return FRVFooter; }
  TCustomViroZereEdit* GetRVNote() const { return FRVNote; }
  TCustomViroZereEdit* GetInternalRV() const { return FInternalRV; }

  TCustomViroZereEdit* GetExternalRV() const { return FExternalRV; }
  void SetExternalRV(TCustomViroZereEdit* Value);
  TRVStyle* GetExternalRVStyle() const { return FExternalRVStyle; }
  TRVStyle* GetInternalRVStyle() const { return FInternalRVStyle.get(); }
  TRVStyle* GetInternalRVStyleHeader() const { return FInternalRVStyleHeader.get(); }
  TRVStyle* GetInternalRVStyleFooter() const { return FInternalRVStyleFooter.get(); }

  TRVUnits GetUnitsProgram() const { return FUnitsProgram; }
  TSRVFixMarginsMode GetFixMarginsMode() const { return FFixMarginsMode; }
  void SetFixMarginsMode(TSRVFixMarginsMode Value) { FFixMarginsMode = Value; }
  unsigned GetCaretBlinkTime() const { return FCaretBlinkTime; }
  void SetCaretBlinkTime(unsigned Value);
  TRVAnimationMode GetAnimationMode() const { return FAnimationMode; }
  void SetAnimationMode(TRVAnimationMode Value) { FAnimationMode = Value; }
  bool GetUseDrawHyperlinksEvent() const { return FState.Contains(srvs_UseDrawHyperlinksEvent); }
  void SetUseDrawHyperlinksEvent(bool Value) { SetStateFlag(srvs_UseDrawHyperlinksEvent, Value); }
  int GetMinPrintedItemNo() const { return FMinPrintedItemNo; }
  void SetMinPrintedItemNo(int Value) { FMinPrintedItemNo = Value; }
  int GetMaxPrintedItemNo() const { return FMaxPrintedItemNo; }
  void SetMaxPrintedItemNo(int Value) { FMaxPrintedItemNo = Value; }
  UnicodeString GetVersion() const { return u"v8.5"; }
  void SetVersion(const UnicodeString&) {}
  int GetPageCount() const { return Pages.PageCount(); }

  // Pass-through properties of the main editor.
  TRVOptions GetRVOptions() const;
  void SetRVOptions(const TRVOptions& Value);
  TRVRTFOptions GetRTFOptions() const;
  void SetRTFOptions(const TRVRTFOptions& Value);
  TRVFOptions GetRVFOptions() const;
  void SetRVFOptions(const TRVFOptions& Value);
  TRVBiDiMode GetRVBiDiMode() const;
  void SetRVBiDiMode(TRVBiDiMode Value);

  // Hooks a bound thumbnail strip sets.
  std::function<void(TObject* Sender, int FromPageNo, int ToPageNo, int PageCount)> PSPageChange;
  std::function<void(TObject* Sender)> PSFormatChanged, PSFullRedraw;

  // The control's events (those forwarded from the main editor carry its types).
#define TAVRELO_SRV_DECLARE_EVENT(E) decltype(TCustomViroZereEdit::E) E;
  TAVRELO_SRV_OWN_EVENTS(TAVRELO_SRV_DECLARE_EVENT)
#undef TAVRELO_SRV_DECLARE_EVENT
  std::function<void(TObject* Sender, TCustomViroZereEdit* Editor)> OnChangeActiveEditor;
  TNotifyEvent OnChangeViewModeAfter, OnChangeViewModeBefore, OnFullRedraw, OnPageFormatChanged,
      OnZoomChanged, OnZoomViewChanged, OnPageCountChanged, OnCurrentPageChange, OnPageScrolled;
  TSRVClickButtonEvent OnHMenuClickButton, OnHMenuEnterButton, OnVMenuClickButton, OnVMenuEnterButton;

  // Owned parts, reachable for the other units and the companions.
  TPanel* Panel = nullptr;
  TSRVInternalPanel* PanelBottom = nullptr;
  TSRVInternalPanel* PanelRight = nullptr;
  TSRVScrollBar* ScrollBarH = nullptr;
  TSRVScrollBar* ScrollBarV = nullptr;
  TBitmap* TableImg = nullptr;
  TCustomViroZereEdit* RVHFPaint = nullptr;
  TCustomViroZereEdit* RVNPaint = nullptr;
  std::unique_ptr<TBitmap> bClientRect;

  // The pages: pagination, placement, geometry and coordinates (SRVPages.h). The control keeps
  // its inputs current and asks it every geometric question about pages.
  TSRVPages Pages;
  // Per-page note bounds, indexed by page number minus 1 (grown with the pages).
  std::vector<TCustomRVItemInfo*> PageNoteStart, PageNoteEnd;
  std::vector<int> UsePageOrders;
  std::vector<int> ListPOrder;
  std::vector<TObject*> RControls;  // rendered hosted controls (not owned)
  int countPO = 0;

  // Scalar state.
  TSRVHeaderFooterType CurHType = srvhftNormalHeader, CurFType = srvhftNormalFooter;
  int OldPageCount = 0;
  int FCurrentPage = 0;
  int FPageNoEditor = 0;
  int FPageNoMouseMove = 1, FPageNoMouseDown = 0;
  TRect FRefreshRect{-1, -1, -1, -1};
  TSRVRepaintType FRepaintType = srvrtNone;
  bool RangeSearch = false;
  int RangeSearchFirstY = -1, RangeSearchLastY = -1;
  TCustomRVData* OldCPRVData = nullptr;
  int OldCPItemNo = -1;
  int fHintTime = 0, fHintScrollOffset = 30, fHintScrollWidth = 170, fHintScrollPos = 0, fHintScrollPageNo = 1;
  int CursorZOOM = 102;
  TRect FPaintedCaretRect, FPaintedDDCaretRect, FRVCaretRect;
  TRect FOldCaretRect{-1, -1, -1, -1};
  int OldDocHeight = -1;
  int FWidthBetweenPage = 10, FHeightBetweenPageY = 10;
  int FBorderWidth = 10, FBorderHeight = 30;
  int RulerSelItem = 0, CountRCtrs = 0;
  TPoint MouseSideNote{0, 0};

  // ==== inner editors (SRVInnerEditors.cpp) ====
  // Makes and configures an inner editor by kind name ("RVComponent", "RVHeader", "RVFooter",
  // "RVNote", any other name: a plain editor).
  TCustomViroZereEdit* CreateInnerEditor(const UnicodeString& Name, TRVStyle* Style);
  virtual TCustomViroZereEdit* CreateMainEditor();
  virtual TCustomViroZereEdit* CreateHeaderFooterEditor();
  virtual TCustomViroZereEdit* CreateNoteEditor();
  virtual bool AlwaysTrue() { return true; }
  // The internal note editor, made on first use.
  TCustomViroZereEdit* GetInternalNoteEditor();
  TCustomViroZereEdit* GetInternalRVN() const { return FInternalRVN; }
  // Stores an open note's text back, closes it and frees the internal note editor.
  void ReleaseNoteEditor();
  void FocusActiveEditor();
  bool GetReadOnly() const;
  void SetReadOnly(bool Value);
  bool GetCaretVisible() const { return FState.Contains(srvs_CaretVisible); }
  void SetCaretVisible(bool Value);
  void StopCursor() { FState.Include(srvs_BusyCaret); }
  bool isStopCursor() const { return FState.Contains(srvs_BusyCaret); }
  void StartCursor();
  TObject* GetTableIconItem() const { return FTableIconItem; }
  bool GetHScrollBar() const;
  void SetHScrollBar(bool Value);
  bool GetVScrollBar() const;
  void SetVScrollBar(bool Value);
  TSRVPageProperty* GetPageProperty() const { return FPageProperty.get(); }
  void SetPageProperty(TSRVPageProperty* Value);
  TSRVViewProperty* GetViewProperty() const { return FViewProperty.get(); }
  void SetViewProperty(TSRVViewProperty* Value);
  TSRVLineNumberProperty* GetLineNumberProperty() const { return FLineNumberProperty.get(); }
  void SetLineNumberProperty(TSRVLineNumberProperty* Value);
  TSRVBackgroundProperty* GetBackgroundProperty() const { return FBackgroundProperty.get(); }
  void SetBackgroundProperty(TSRVBackgroundProperty* Value);
  TSRVButtonCollection* GetMenuHButtons() const { return FMenuHButtons.get(); }
  void SetMenuHButtons(TSRVButtonCollection* Value);
  TSRVButtonCollection* GetMenuVButtons() const { return FMenuVButtons.get(); }
  void SetMenuVButtons(TSRVButtonCollection* Value);
  TSRVPropertyTBH* GetMenuHorizontal() const { return FMenuHorizontal.get(); }
  void SetMenuHorizontal(TSRVPropertyTBH* Value);
  TSRVPropertyTBV* GetMenuVertical() const { return FMenuVertical.get(); }
  void SetMenuVertical(TSRVPropertyTBV* Value);
  TSRVToolBar* GetMenuToolBarH() const { return FMenuToolBarH; }
  TSRVToolBar* GetMenuToolBarV() const { return FMenuToolBarV; }

  // ==== pagination (SRVPagination.cpp) ====
  // Hands the pages their inputs (main editor's formatted data, text width, scroll position,
  // margins and page size at 100 %, view settings, client rectangle and offsets).
  void UpdatePagesInput();
  // Paginates the main editor's formatted document (nothing while not ready or while page
  // calculation is switched off); raises the page-count change when the count changed.
  void CalculatePageCount();
  // Paginates again from scratch and repaints (nothing while data refreshes are switched off).
  void RecalculatePages();
  // The page of the caret (1-based; -1 before the first pagination after loading).
  int GetCurrentPage() const { return FCurrentPage; }
  void SetCurrentPage(int Value);
  int GetEndnotePageCount() const { return Pages.EndnotePageCount(); }
  // The page count pagination last reported (0: report the next count whatever it is).
  int GetReportedPageCount() const { return FReportedPageCount; }
  void RegisterPageCountChangedHandler(TComponent* Component, std::function<void(TObject*)> Event);
  void UnregisterPageCountChangedHandler(TComponent* Component);

  // ==== page placement (SRVPagePlacement.cpp) ====

  // ==== zoom and geometry (SRVGeometry.cpp) ====
  // The zoom a zoom mode gives for the client area (rvzmCustom: Current).
  float CalcZoomPercent(TRVZoomMode Mode, float Current) const;
  // Sets the zoom from the view's zoom mode (100 with AutoWidth and a mode other than custom).
  void ApplyZoomMode();
  // The zoom and the zoomed page lengths changed: zoomed margins, pages placed again, repaint.
  void ZoomChanged(bool Changed);
  // Raises OnZoomChanged (unless Suppress) and always the zoom-changed handlers.
  void DoZoomChanged(bool Suppress);
  void RegisterZoomChangedHandler(TComponent* Component, std::function<void(TObject*)> Event);
  void UnregisterZoomChangedHandler(TComponent* Component);
  float GetZoomPercent(int PageNo) const;
  int GetPageWidth100Pix(int) const { return FPageWidth100Pix; }
  int GetPageHeight100Pix(int) const { return FPageHeight100Pix; }
  int GetMainTextWidth100Pix(int PageNo) const;
  // Margins of a page: left and right exchange on even pages with mirrored margins.
  int GetLeftMargin100Pix(int PageNo) const;
  int GetRightMargin100Pix(int PageNo) const;
  int GetLeftMarginPix(int PageNo) const;
  int GetRightMarginPix(int PageNo) const;
  int GetTopMargin100Pix(int) const { return FTopMargin100Pix; }
  int GetBottomMargin100Pix(int) const { return FBottomMargin100Pix; }
  int GetHeaderOffs100Pix(int PageNo) const { return Pages.GetHeaderOffs(PageNo); }
  int GetFooterOffs100Pix(int PageNo) const { return Pages.GetFooterOffs(PageNo); }
  int GetOnlyMainTextHeight100Pix(int PageNo) const;
  int GetPageColCount() const;
  int GetPageRowCount() const;
  int GetPageRow() const;
  int GetPageCol() const;
  // The first and last page of the printed item range.
  int GetFirstPageNo() const;
  int GetLastPageNo() const;
  int GetPageNoLeft100Pix(int PageNo, int TextWidth) const;
  int GetPageFirstDrawItem(int PageNo, bool UsePrintRange) const;
  int GetPageLastDrawItem(int PageNo, bool UsePrintRange) const;
  bool IsItemInPrintRange(int ItemNo) const;
  // The page of an item position (Offs as the caret takes it); 1 when none.
  int GetPageNoOfItem(int ItemNo, int Offs) const;
  // A canvas's mapping before ZoomCanvas scaled it, for RestoreCanvasZoom.
  struct TSRVZoomInfo {
    int MapMode = 0;
    TPoint WindowOrg, ViewportOrg;
    TSize WindowExt, ViewportExt;
  };
  // Scales what is drawn on ACanvas by ScaleX, ScaleY (the client area mapped on its scaled size).
  TSRVZoomInfo ZoomCanvas(TCanvas* ACanvas, double ScaleX, double ScaleY) const;
  static void RestoreCanvasZoom(TCanvas* ACanvas, const TSRVZoomInfo& OldInfo);

  // ==== coordinate mapping (SRVCoords.cpp) ====

  // ==== formatting, margins and units (SRVFormatting.cpp) ====
  // Units per inch of a unit, the same on both axes (1 for inches ... 96 for pixels).
  static TRVLength UnitsPerInchH(TRVUnits Units);
  static TRVLength UnitsPerInchV(TRVUnits Units);
  // Changes the unit of every stored page length; the pixel values stay as they were.
  void SetUnitsProgram(TRVUnits Value);
  // The 100 % pixel margins and page size from the page and view settings, then the zoomed ones.
  void RefreshMarginUnit();
  void UpdateMarginPix();
  int GetLeftMargin100Pix() const { return FLeftMargin100Pix; }
  int GetRightMargin100Pix() const { return FRightMargin100Pix; }
  int GetTopMargin100Pix() const { return FTopMargin100Pix; }
  int GetBottomMargin100Pix() const { return FBottomMargin100Pix; }
  int GetPageWidth100Pix() const { return FPageWidth100Pix; }
  int GetPageHeight100Pix() const { return FPageHeight100Pix; }
  int GetLeftMarginPix() const { return FLeftMarginPix; }
  int GetRightMarginPix() const { return FRightMarginPix; }
  int GetTopMarginPix() const { return FTopMarginPix; }
  int GetBottomMarginPix() const { return FBottomMarginPix; }
  // Formats every editor from the document parameters (Reformat keeps the formatting where it
  // can); SetRVMargins carries the document parameters into the page settings and formats.
  void Format();
  void Reformat();
  void SetRVMargins(bool CompleteFormat);
  // Margins in UnitsProgram (-1 leaves one unchanged) to the pixel margins of the inner editors.
  void SetMarginUnit(TRVLength MarginLeft, TRVLength MarginTop, TRVLength MarginRight, TRVLength MarginBottom);
  // The page settings to the main editor (margins, text width) and to its document parameters.
  void RefreshData();
  void UpdateDocParameters();
  // The page and view settings' writes reach the control through these.
  void PageWidthChanged();
  void PageHeightChanged();
  // A new page size (W x H as the page stands) written without formatting in between, then the
  // editors reformatted and the format change raised.
  void PageFormatChanging(TRVLength W, TRVLength H);
  void PageFormatChanged(TObject* Sender);
  // Side: 0 left, 1 top, 2 right, 3 bottom.
  void MarginChanged(int Side, TRVLength Value);
  void HeaderFooterYChanged(bool Header, TRVLength Value);
  void UpdatePageWidth();
  void UpdatePageHeight();
  // Switches that suspend painting, scrolling, margin updates and pagination.
  bool GetCanUpdate() const { return FState.Contains(srvs_CanUpdate); }
  void SetCanUpdate(bool Value);
  bool GetCanScroll() const { return !FState.Contains(srvs_BusyScroll); }
  void SetCanScroll(bool Value);
  bool GetCanUpdatePosition() const { return FState.Contains(srvs_CanUpdatePosition); }
  void SetCanUpdatePosition(bool Value) { SetStateFlag(srvs_CanUpdatePosition, Value); }
  bool GetCanUpdateMargin() const { return FState.Contains(srvs_CanUpdateMargin); }
  void SetCanUpdateMargin(bool Value);
  bool GetCanCalculatePage() const { return FState.Contains(srvs_CanCalculatePage); }
  void SetCanCalculatePage(bool Value);
  void SetBusy(bool Value) { SetStateFlag(srvs_Busy, Value); }
  bool IsBusy() const { return FState.Contains(srvs_Busy); }
  // Asked before pixel margins change: the handler may change the new ones (-1: leave that side).
  TSRVMarginsChanged OnMarginsChanged;

  // ==== external editors, style sheets and units (SRVExternal.cpp) ====
  // Editors and style sheets of the program's own, used instead of the internal ones (not owned;
  // an external style sheet that is destroyed is forgotten and the internal one takes over).
  // Writing nil as the header or footer editor leaves the control without one.
  TCustomViroZereEdit* GetExternalRVH() const { return FExternalRVH; }
  void SetExternalRVH(TCustomViroZereEdit* Value);
  TCustomViroZereEdit* GetExternalRVF() const { return FExternalRVF; }
  void SetExternalRVF(TCustomViroZereEdit* Value);
  // The program's note editor, opened for notes instead of the internal one.
  TCustomViroZereEdit* GetExternalRVN() const { return FExternalRVN; }
  void SetExternalRVN(TCustomViroZereEdit* Value);
  void SetExternalRVStyle(TRVStyle* Value);
  TRVStyle* GetExternalRVStyleHeader() const { return FExternalRVStyleHeader; }
  void SetExternalRVStyleHeader(TRVStyle* Value);
  TRVStyle* GetExternalRVStyleFooter() const { return FExternalRVStyleFooter; }
  void SetExternalRVStyleFooter(TRVStyle* Value);
  // The header, footer and note editors' style sheets follow the main editor's one.
  void SubordinateStyleSheets();
  // The spelling event: the main editor's own handler runs first, then this one; the header,
  // footer and note editors call the same pair. Assigning it again never makes it call itself.
  void SetOnSpellingCheck(decltype(TCustomViroZereEdit::OnSpellingCheck) Value);
  // Converts every document and style sheet of the control to pixels or twips.
  void ConvertToDifferentUnits(TRVStyleUnits NewUnits);
  void ConvertToTwips() { ConvertToDifferentUnits(rvstuTwips); }
  // A component the control refers to goes away (opRemove): the control forgets it.
  void Notification(TObject* AComponent, TOperation Operation);
  // A document was cleared: when it is the main editor's, editing returns to the main text.
  void ReturnToMainEditorOnClear(TCustomRVData* RVData);

  // ==== inner-editor property wrappers and event forwarding (SRVEditorProps.cpp) ====
  // Editing properties: read from the main editor (the listed value without one), written to the
  // editors named beside each.
  TRVDragDropFormats GetAcceptPasteFormats() const;
  void SetAcceptPasteFormats(const TRVDragDropFormats& Value);  // every editor
  TRVDragDropFormats GetAcceptDragDropFormats() const;
  void SetAcceptDragDropFormats(const TRVDragDropFormats& Value);  // every editor
  TRVEditorOptions GetRVEditorOptions() const;
  void SetRVEditorOptions(const TRVEditorOptions& Value);  // every editor
  TRVTabNavigationType GetTabNavigation() const;
  void SetTabNavigation(TRVTabNavigationType Value);  // main editor
  TRVTextEngine GetTextEngine() const;
  void SetTextEngine(TRVTextEngine Value);  // every editor's style sheet
  TBackgroundStyle GetRVBackgroundStyle() const;
  void SetRVBackgroundStyle(TBackgroundStyle Value);
  void SetRVBackgroundBitmap(TGraphic* Value);
  TCPEventKind GetCPEventKind() const;
  void SetCPEventKind(TCPEventKind Value);
  TColor GetRVColor() const;
  void SetRVColor(TColor Value);
  bool GetUseStyleTemplates() const;
  void SetUseStyleTemplates(bool Value);
  TRVStyleTemplateInsertMode GetStyleTemplateInsertMode() const;
  void SetStyleTemplateInsertMode(TRVStyleTemplateInsertMode Value);
  TRVFReaderStyleMode GetRVFParaStylesReadMode() const;
  void SetRVFParaStylesReadMode(TRVFReaderStyleMode Value);
  TRVFReaderStyleMode GetRVFTextStylesReadMode() const;
  void SetRVFTextStylesReadMode(TRVFReaderStyleMode Value);
  // An inner editor asks whether it may change: the main editor is asked first for the others.
  void DoEditorChanging(TCustomViroZereEdit* Sender, bool& CanEdit);
  // An inner editor's document changed (its OnChange).
  void DoEditorChange(TObject* Sender);
  // The engine reports a change of Editor: a header, footer or note change counts as one of the
  // main document.
  void DoEngineChange(TObject* Editor, bool ClearRedo);
  // A document of the main, header, footer or note editor was formatted: the pages follow.
  void DoDocumentFormatted(TCustomRVData* RVData);
  void RegisterChangeHandler(TComponent* Component, std::function<void(TObject*)> Event);
  void UnregisterChangeHandler(TComponent* Component);

  // ==== page painting (SRVPaint.cpp) ====

  // ==== drawing a page on any canvas (SRVDrawPage.cpp) ====

  // ==== engine bridge (SRVInterface.cpp) ====

  // ==== deferred repainting, window messages and IME (SRVRepaint.cpp) ====

  // ==== companion handlers (SRVCompanions.cpp) ====

  // ==== scroll bars and scrolling (SRVScroll.cpp) ====
  // The view's client area: the control less the visible scroll-bar strips (the vertical one on
  // the left for a right-to-left main editor when AutoVScrollBarPosition is on).
  TRect GetSRVClientRect() const;
  int GetSRVClientWidth() const { return GetSRVClientRect().Width(); }
  int GetSRVClientHeight() const { return GetSRVClientRect().Height(); }
  // Pixels per vertical scroll step: the main editor's small step.
  int GetVSmallStep() const;
  // Scroll positions (horizontal in zoomed pixels, vertical in steps). Writing one applies the
  // scroll, places the caret again and repaints; writing the current value does nothing.
  int GetHScrollPos() const { return ScrollBarH ? ScrollBarH->GetPosition() : 0; }
  void SetHScrollPos(int Value);
  int GetVScrollPos() const { return ScrollBarV ? ScrollBarV->GetPosition() : 0; }
  void SetVScrollPos(int Value);
  // The ranges; each enables or disables its bar (a disabled bar gets the range 0).
  int HMaxScrollPos();
  int VMaxScrollPos();
  float GetOffsetDocX() const { return Pages.OffsetDocX; }
  float GetOffsetDocY() const { return Pages.OffsetDocY; }
  void SetOffsetDocX(float Value);
  void SetOffsetDocY(float Value);
  int GetScrolledPage() const { return FScrolledPage; }
  // Scrolls without repainting.
  void SetHScrollPosInternal(int Pos);
  void SetVScrollPosInternal(int Pos);
  void SetHScrollRange(int Max);
  void SetVScrollRange(int Max);
  bool HScrollRangeDiffers(int Max);
  bool VScrollRangeDiffers(int Max);
  // Gives each bar the range computed now.
  void UpdateScrollRanges();
  void SyncHScrollBar();
  void SyncVScrollBar();
  // Places the caret again and, with Scroll, scrolls it into view; true when it is visible.
  bool UpdateCaretAndScroll(bool Scroll);
  // After a page key with Shift moved the caret: selects from where the selection started (kept
  // by the key) to the caret, in the innermost document holding both (across table cells).
  void ExtendSelectionFromAnchor();
  // The wheel: Ctrl with MouseWheelZoom zooms, otherwise the view scrolls.
  void MouseWheelRoutine(TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled);
  // Keeps the pages' view inputs current: client rectangle, scroll offsets, the main editor's
  // own scroll position.
  void SyncPagesView();
  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

  // ==== caret on pages, caret timer and focus (SRVCaret.cpp) ====
  // The active editor's caret on its page (FCaretRect, control coordinates); false when there is
  // none or it is not visible on its page.
  bool CalculateCaretPos();
  bool IsCaretVisibleOnPage(int PageNo, bool IgnoreSelectedImage, bool Whole);
  TRect GetCaretRect() const { return FCaretRect; }
  int GetCaretSide() const { return FCaretSide; }
  // The caret of the active editor in its root document's coordinates and its page (0: none).
  void GetRVCaretRect(int& PageNo, TRect& RVCaretRect, int& CaretSide);
  // Makes a page current (SetCurrentPage; the header and footer variants follow with their unit).
  void MakePageCurrent(int PageNo);
  // Hides the table icon and the page hint before a repaint; true when one was shown.
  bool HideTableIconAndHint();
  // Redraws the caret's area.
  void InvalidateCaret();
  TNotifyEvent OnCaretMoving;

  // ==== mouse input routing (SRVMouse.cpp) ====
  using TSRVMouseEvent =
      std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y, int PageNo)>;
  TSRVMouseEvent OnClickPage, OnTableIconClick;
  int GetPageNoMouseDown() const { return FPageNoMouseDown; }
  int GetPageNoMouseMove() const { return FPageNoMouseMove; }
  // Selects from the line pressed in the left area to the line under Y (client coordinates).
  void SelectLinesInLeft(int Y);

  // ==== header and footer editing (SRVHeaderFooter.cpp) ====

  // ==== header and footer sub-documents (SRVSubDocuments.cpp) ====

  // ==== page-layout undo (SRVUndo.cpp) ====

  // ==== footnotes and endnotes on pages (SRVNotes.cpp) ====

  // ==== sidenotes (SRVSidenotes.cpp) ====

  // ==== sidenote painting (SRVSidenotePaint.cpp) ====

  // ==== navigation (SRVNavigation.cpp) ====

  // ==== mouse resizing of objects (SRVObjectResize.cpp) ====

  // ==== hosted controls (SRVHostedControls.cpp) ====

  // ==== drop target (SRVDropTarget.cpp) ====

  // ==== printer information and printing (SRVPrint.cpp) ====

  // ==== page setup dialog (SRVPageSetup.cpp) ====

  // ==== touch gestures (SRVGestures.cpp) ====

  // ==== RTF reading defaults (SRVRTFDefaults.cpp) ====

 private:
  int FLeftMargin100Pix = 132, FRightMargin100Pix = 57, FTopMargin100Pix = 94, FBottomMargin100Pix = 94;
  int FPageWidth100Pix = 794, FPageHeight100Pix = 1123;
  int FLeftMarginPix = 132, FRightMarginPix = 57, FTopMarginPix = 94, FBottomMarginPix = 94;

 public:

 protected:
  // ==== component (SclRView.cpp) ====
  // Repaints the whole control (the painting units replace what it does).
  virtual void UpdateBuffer();
  void Paint() override;

  TSRVStates FState;
  std::shared_ptr<TRVSRVInterface> FRVSRVInterfaceObject;
  std::unique_ptr<TRVStyle> FInternalRVStyle, FInternalRVStyleHeader, FInternalRVStyleFooter;
  std::unique_ptr<TSRVPageProperty> FPageProperty;
  std::unique_ptr<TSRVViewProperty> FViewProperty;
  std::unique_ptr<TSRVLineNumberProperty> FLineNumberProperty;
  std::unique_ptr<TSRVBackgroundProperty> FBackgroundProperty;
  TSRVToolBar* FMenuToolBarH = nullptr;
  TSRVToolBar* FMenuToolBarV = nullptr;
  std::unique_ptr<TSRVButtonCollection> FMenuHButtons, FMenuVButtons;
  std::unique_ptr<TSRVPropertyTBH> FMenuHorizontal;
  std::unique_ptr<TSRVPropertyTBV> FMenuVertical;
  TSRVZoomPanel* FZoomPanel = nullptr;
  TCustomViroZereEdit* FInternalRV = nullptr;
  TCustomViroZereEdit* FInternalRVH = nullptr;
  TCustomViroZereEdit* FInternalRVF = nullptr;
  TCustomViroZereEdit* FInternalRVN = nullptr;
  TSRVSubDocuments* FSubDocuments = nullptr;
  std::unique_ptr<TCanvas> FFormatCanvas;
  HDC FFormatDC = nullptr;
  std::unique_ptr<TRVMemoryStream> FHFStream;
  std::unique_ptr<TRVEventHandlerList> FChangeActiveEditorHandlers, FHScrollHandlers, FVScrollHandlers,
      FZoomChangedHandlers, FCaretMoveHandlers, FBiDiModeChangedHandlers, FResizeCellHandlers, FResizeTableHandlers,
      FChangeHandlers, FPageCountChangedHandlers, FStyleTemplatesChangeHandlers;

  TCustomViroZereEdit* FViroZereEdit = nullptr;
  TCustomViroZereEdit* FActiveEditor = nullptr;
  TCustomViroZereEdit* FRVHeader = nullptr;
  TCustomViroZereEdit* FRVFooter = nullptr;
  TCustomViroZereEdit* FRVNote = nullptr;
  TCustomViroZereEdit* FExternalRV = nullptr;
  TCustomViroZereEdit* FExternalRVH = nullptr;
  TCustomViroZereEdit* FExternalRVF = nullptr;
  TCustomViroZereEdit* FExternalRVN = nullptr;
  TRVStyle* FExternalRVStyle = nullptr;
  TRVStyle* FExternalRVStyleHeader = nullptr;
  TRVStyle* FExternalRVStyleFooter = nullptr;
  TObject* FDropTarget = nullptr;
  TCustomRVItemInfo* FCurrentNote = nullptr;
  TCustomViroZereEdit* FCurrentNoteParentEditor = nullptr;
  TCustomViroZereEdit* FStoredHFEditor = nullptr;
  TSRVHeaderFooterType FStoredHFType = srvhftNormalHeader;
  TObject* FTableIconItem = nullptr;

  TRVAnimationMode FAnimationMode = rvaniOnFormat;
  int FMinPrintedItemNo = 0, FMaxPrintedItemNo = -1;
  unsigned FCaretBlinkTime = 0;
  TRVUnits FUnitsProgram = rvuMillimeters;
  TSRVFixMarginsMode FFixMarginsMode = srvfmmAutoCorrect;
  bool FFirstHandleDone = false;

  // The stored handlers of the main editor's events.
#define TAVRELO_SRV_DECLARE_STORED(E) decltype(TCustomViroZereEdit::E) FStored##E;
  TAVRELO_SRV_FORWARDED_EVENTS(TAVRELO_SRV_DECLARE_STORED)
  TAVRELO_SRV_ACTION_EVENTS(TAVRELO_SRV_DECLARE_STORED)
  TAVRELO_SRV_DECLARE_STORED(OnGetScaleViroZereInterface)
  TAVRELO_SRV_DECLARE_STORED(OnMouseWheel)
#undef TAVRELO_SRV_DECLARE_STORED

 private:
  void TakeOverEditorEvents(TCustomViroZereEdit* Editor);

  // ==== inner editors (SRVInnerEditors.cpp) ====
 private:
  void ApplyScrollBarPanels();
 protected:
  // Each unit's own fields and helpers (add a private: label of your own where needed).
  // ==== formatting, margins and units (SRVFormatting.cpp) ====
  // Whether any inner editor is formatting now.
  bool AnyEditorFormatting() const;
  void FormatMainEditor(bool Full);
  int FReportedPageCount = 0;
  float FOldZoomPercent = 100;
  int FHeaderY100Pix = 38, FFooterY100Pix = 38;
  unsigned FPaginationRuns = 0;  // counts the paginations that ran

  // ==== external editors, style sheets and units (SRVExternal.cpp) ====
  // Stops listening to the external style sheets (the control goes, or another sheet comes).
  void ForgetExternalStyle(TRVStyle*& Field);

  // ==== inner-editor property wrappers and event forwarding (SRVEditorProps.cpp) ====

  // ==== page painting (SRVPaint.cpp) ====

  // ==== drawing a page on any canvas (SRVDrawPage.cpp) ====

  // ==== engine bridge (SRVInterface.cpp) ====

  // ==== deferred repainting, window messages and IME (SRVRepaint.cpp) ====

  // ==== companion handlers (SRVCompanions.cpp) ====

  // ==== scroll bars and scrolling (SRVScroll.cpp) ====
  bool DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos) override;
  void ScrollBarHScroll(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos);
  void ScrollBarVScroll(TObject* Sender, TScrollCode ScrollCode, int& ScrollPos);
  // The main editor's events this unit and the caret and mouse units answer (the editor's own
  // handler and the control's event are still called).
  void InstallInputHandlers(TCustomViroZereEdit* Editor);
 private:
  void ApplyVScroll(int Pos, bool ShowHint);
  int FHScrollPos = 0, FVScrollPos = 0, FScrolledPage = 0;
  // Where the selection started when a page key with Shift was pressed.
  int FirstCurItemNo = -1, FirstOffsetInCurItem = -1;
  TCustomRVData* FirstRVData = nullptr;
 protected:

  // ==== caret on pages, caret timer and focus (SRVCaret.cpp) ====
  void InnerEditorCaretMove(TObject* Sender);
  void InnerEditorKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void InnerEditorKeyUp(TObject* Sender, WORD& Key, TShiftState Shift);
  void InnerEditorSelect(TObject* Sender);
  void InnerEditorExit(TObject* Sender);
  // The control took the focus: it goes on to the active editor.
  void WMSetFocus();
  TRect FCaretRect{-1, -1, -1, -1};
  int FCaretSide = 2;
  // The table icon's age (milliseconds) and the tick it was shown at.
  std::int64_t FTableDelay = 0, FTableBeginTime = 0;
 protected:

  // ==== mouse input routing (SRVMouse.cpp) ====
  void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  void MouseMove(TShiftState Shift, int X, int Y) override;
  void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
  // Which editor a press at (X, Y) goes to; switches the active editor when needed.
  void ChooseEditorAt(int X, int Y, TShiftState Shift);
  // Passes a press, move or release to the active editor at a point of its client area.
  void PassMouseToEditor(int Kind, TMouseButton Button, TShiftState Shift, TPoint P);
  // A release on a page in preview mode: zooms in or out, the clicked page point kept in place.
  void PreviewClick(TMouseButton Button, TShiftState Shift, int X, int Y);
  TCustomRVFormattedData* FRVDataMouseDown = nullptr;
  int FMouseDownItemNo = -1;
  int MouseDownTypeObj = 0;
  TPoint FPosMouseDown{0, 0};
  bool FControlMouseDown = false;
  TPoint CoordInLeft{0, 0};
  TCustomRVFormattedData* rvdInLeft = nullptr;
  int InLeftItemNoB = -1, InLeftOffsB = -1, InLeftItemNoE = -1, InLeftOffsE = -1;
  bool FMouseDownRecorded = false;
 protected:

  // ==== header and footer editing (SRVHeaderFooter.cpp) ====

  // ==== header and footer sub-documents (SRVSubDocuments.cpp) ====

  // ==== page-layout undo (SRVUndo.cpp) ====

  // ==== footnotes and endnotes on pages (SRVNotes.cpp) ====

  // ==== sidenotes (SRVSidenotes.cpp) ====

  // ==== sidenote painting (SRVSidenotePaint.cpp) ====

  // ==== navigation (SRVNavigation.cpp) ====

  // ==== mouse resizing of objects (SRVObjectResize.cpp) ====

  // ==== hosted controls (SRVHostedControls.cpp) ====

  // ==== drop target (SRVDropTarget.cpp) ====

  // ==== printer information and printing (SRVPrint.cpp) ====

  // ==== page setup dialog (SRVPageSetup.cpp) ====

  // ==== touch gestures (SRVGestures.cpp) ====

  // ==== RTF reading defaults (SRVRTFDefaults.cpp) ====
};
