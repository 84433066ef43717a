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
#include "pagelayout/SRVUndo.h"
#include "platform/graphics/Pictures.h"

TAVRELO_EXCEPTION(EOutOfResources, Exception)

class TRVSRVInterface;
class TRVMemoryStream;
class TCustomRVItemInfo;
class TSRVSubDocuments;  // the stored header and footer variants
class TSRVSubDocumentRVData;
class TSRVTexts;
class TCustomRVNoteItemInfo;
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
enum TSRVViroZereEditType { srvrveMain, srvrveHeader, srvrveFooter };
enum TSRVFixMarginsMode { srvfmmAutoCorrect, srvfmmIgnore };
using TSRVMarginsChanged = std::function<void(TObject* Sender, int& NewLeft, int& NewTop, int& NewRight,
                                              int& NewBottom, int OldLeft, int OldTop, int OldRight, int OldBottom)>;
enum TSRVRepaintType { srvrtNone, srvrtTotalRepaint, srvrtSRV, srvrtViroZereEdit, srvrtRVNote };

// The header and footer editors. FModified2 is set by every change and cleared when the editor
// and its stored variant are equal again, whatever the engine's Modified says.
class TSRVViroZereHeaderFooterEdit : public TSRVSubDocViroZereEdit {
 public:
  explicit TSRVViroZereHeaderFooterEdit(TComponent* AOwner) : TSRVSubDocViroZereEdit(AOwner) {}
  void DoChange(bool AClearRedo) override;
  bool FModified2 = false;
};

// The note editor: its document always belongs to an item of another editor.
class TSRVViroZereNoteEdit : public TSRVSubDocViroZereEdit {
 public:
  explicit TSRVViroZereNoteEdit(TComponent* AOwner) : TSRVSubDocViroZereEdit(AOwner) {}
  bool HasOwnerItemInMainDoc() override { return true; }
  TCustomRVControl* GetOwnerItemInMainDocEditor() override;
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

  // ==== caret on pages, caret timer and focus (SRVCaret.cpp) ====

  // ==== mouse input routing (SRVMouse.cpp) ====

  // ==== header and footer editing (SRVHeaderFooter.cpp) ====
  // Binds the header (footer) editor; nil leaves the control without one.
  void SetRVHeader(TCustomViroZereEdit* Value);
  void SetRVFooter(TCustomViroZereEdit* Value);
  TSRVViroZereEditType GetEditorType(TCustomViroZereEdit* Editor) const;
  // The variant page PageNo shows: the first-page one on page 1 with a title page, the even-pages
  // one on even pages with facing pages, else the normal one.
  TSRVHeaderFooterType GetHeaderType(int PageNo) const;
  TSRVHeaderFooterType GetFooterType(int PageNo) const;
  TSRVSubDocumentRVData* GetHeaderSubDoc(int PageNo);
  TSRVSubDocumentRVData* GetFooterSubDoc(int PageNo);
  // The variants held by the header and footer editors.
  TSRVSubDocumentRVData* GetCurHeader();
  TSRVSubDocumentRVData* GetCurFooter();
  // Distances of the header's top from the page's top and of the footer's bottom from the page's
  // bottom (100 % pixels), limited in page view mode.
  int GetHeaderY100Pix() const;
  int GetFooterY100Pix() const;
  // The room above (below) the main text of page PageNo, 100 % pixels.
  int GetHeaderOffs(int PageNo);
  int GetFooterOffs(int PageNo);
  // The header (footer) editor holds page PageNo's variant and is not empty.
  bool IsH(int PageNo);
  bool IsF(int PageNo);
  bool IsEditedHeader() const;
  bool IsEditedFooter() const;
  bool IsHeaderEditing() const;
  bool IsFooterEditing() const;
  // Writes the header or footer being edited back to its variant.
  void StoreEditedHeaderFooter();
  // Makes the main, header or footer editor active; false when it already was.
  bool StartEditing(TSRVViroZereEditType Editor);
  // Loads page PageNo's variant into the header (footer) editor.
  void ActivateHeader(int PageNo);
  void ActivateFooter(int PageNo);
  // The editor under a control point (nil off the pages), switching to it with Activate.
  TCustomViroZereEdit* GetEditorAt(int X, int Y, bool Activate, bool ADblClick);
  // Draws page PageNo's header and footer on Canvas, whose mapping puts the page's top-left corner
  // at 0, 0 in 100 % pixels (the page painting calls it for the header and footer layer).
  void DrawPageHeaderFooter(int PageNo, TCanvas* Canvas, bool ForMetafile, bool Printing, bool UseWordPainters);
  // The page a position of any document of the main editor lies on (0: none).
  int GetPageNo(TCustomRVData* RVData, int ItemNo, int Offs);
  // Loads the variants of CurHType and CurFType into the header and footer editors again (after
  // the document was loaded, cleared or a variant changed by undo).
  void LoadHeaderFooterEditors();
  // Before Editor's document is saved: the header and footer being edited go to their variants.
  void StoreSubDocumentsBeforeSaving(TCustomViroZereEdit* Editor);
  // The captions of the bands.
  TSRVTexts* GetTexts();
  // The editor that paints page PageNo's header (footer): the header (footer) editor when it holds
  // the page's variant, else the paint editor loaded with it; nil for a hidden or empty band.
  TCustomViroZereEdit* PrepareHeaderFooterPaintEditor(int PageNo, bool Header);

  // ==== header and footer sub-documents (SRVSubDocuments.cpp) ====
  // The six variants, made with the first main editor.
  TSRVSubDocuments* GetSubDocuments();
  // The variants go with the main editor just bound.
  void SubDocumentsTakeMainEditor();
  // Lays out a header, footer or paint editor for the page (HF is not used).
  void SetRVHVSize(TCustomViroZereEdit* RV, bool HF, bool UseFormat, bool FullFormat);
  // Copies the notes' formatting records of Source onto the notes of Dest, in document order;
  // "Assertion failure" when the two hold different numbers of notes.
  void CopyNoteFormattingRecords(TCustomRVData* Source, TCustomRVData* Dest);
  // Copies one note's formatting record (set by the notes on pages).
  std::function<void(TCustomRVNoteItemInfo* Source, TCustomRVNoteItemInfo* Dest)> CopyNoteFormattingRecord;

  // ==== page-layout undo (SRVUndo.cpp) ====
  // Page-property changes as undo steps of the main editor: nothing when the value is the
  // current one or the main editor refuses the change.
  void SetFloatPropertyEd(TSRVFloatProperty Prop, TRVLength Value, bool AutoReformat);
  void SetIntPropertyEd(TSRVIntProperty Prop, int Value, bool AutoReformat);
  TRVLength GetFloatPropertyValue(TSRVFloatProperty Prop) const;
  int GetIntPropertyValue(TSRVIntProperty Prop) const;
  // Records the current value (when the main document has an undo list), then applies.
  void SetFloatPropertyUndoable(TSRVFloatProperty Prop, TRVLength Value);
  void SetIntPropertyUndoable(TSRVIntProperty Prop, int Value);
  void ApplyFloatProperty(TSRVFloatProperty Prop, TRVLength Value);
  void ApplyIntProperty(TSRVIntProperty Prop, int Value);
  // The editor whose document holds the note being edited.
  TCustomViroZereEdit* GetCurrentNoteParentEditor() const { return FCurrentNoteParentEditor; }
  // Editor is one of the inner editors in use now (main, header, footer, note).
  bool IsInnerEditor(const TCustomViroZereEdit* Editor) const;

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

  // ==== caret on pages, caret timer and focus (SRVCaret.cpp) ====

  // ==== mouse input routing (SRVMouse.cpp) ====

  // ==== header and footer editing (SRVHeaderFooter.cpp) ====
 private:
  struct TSRVTextsDeleter {
    void operator()(TSRVTexts* Value) const;
  };
  std::unique_ptr<TSRVTexts, TSRVTextsDeleter> FTexts;
  // Drops what points into Editor's document (mouse-down data, the table icon).
  void ForgetEditorReferences(TCustomViroZereEdit* Editor);
  void BindHeaderFooterEditor(TCustomViroZereEdit* Value, bool Header);
  // Lays Editor out for the page and loads variant Type into it.
  void LoadVariantIntoEditor(TSRVHeaderFooterType Type, TCustomViroZereEdit* Editor);
  // Records the stored header or footer content as one undo step of the main editor when the
  // stored editor was changed, and forgets it.
  void CommitStoredHeaderFooter();
 protected:

  // ==== header and footer sub-documents (SRVSubDocuments.cpp) ====
 private:
  struct TSRVSubDocumentsDeleter {
    void operator()(TSRVSubDocuments* Value) const;
  };
  std::unique_ptr<TSRVSubDocuments, TSRVSubDocumentsDeleter> FSubDocumentsOwned;
  // The variants leave the main editor (the control is going).
  void UnregisterSubDocuments();
 protected:

  // ==== page-layout undo (SRVUndo.cpp) ====
  // After a page write: the pixel margins follow and the stored header and footer layouts go.
  void PagePropertyApplied();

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
