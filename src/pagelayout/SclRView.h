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
#include <string>
#include <vector>

#include "engine/document/RVScaleViroZere.h"
#include "engine/editor/RVEdit.h"
#include "engine/foundation/RVEventHandlerList.h"
#include "engine/styles/RVStyle.h"
#include "engine/viewer/RVLayoutInParts.h"
#include "pagelayout/SRVControls.h"
#include "pagelayout/SRVPageProperty.h"
#include "pagelayout/SRVPages.h"
#include "pagelayout/SRVSidenotePaint.h"
#include "pagelayout/SRVSupport.h"
#include "pagelayout/SRVUndo.h"
#include "platform/graphics/Pictures.h"
#include "platform/ui/Imm.h"

TAVRELO_EXCEPTION(EOutOfResources, Exception)

class TRVSRVInterface;
class TRVMemoryStream;
class TCustomRVItemInfo;
class TSRVSubDocuments;  // the stored header and footer variants
class TSRVSubDocumentRVData;
class TSRVTexts;
class TCustomRVNoteItemInfo;
class TRVTableItemInfo;
class TRVSidenoteItemInfo;
class TSRVSideNoteInfo;
class TRVBoxPosition;
class TRVTableCellData;
class TSRVDropTarget;
class TRVItemResizer;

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

// Switches a state flag off for a scope (painting, srvs_CanUpdate, by default) and puts back what
// was there, also when an exception passes.
class TSRVStateOff {
 public:
  explicit TSRVStateOff(TSRVStates& States, TSRVState Flag = srvs_CanUpdate)
      : FStates(States), FFlag(Flag), FWasOn(States.Contains(Flag)) {
    FStates.Exclude(FFlag);
  }
  ~TSRVStateOff() {
    if (FWasOn) FStates.Include(FFlag);
  }
  TSRVStateOff(const TSRVStateOff&) = delete;
  TSRVStateOff& operator=(const TSRVStateOff&) = delete;
  bool WasOn() const { return FWasOn; }

 private:
  TSRVStates& FStates;
  TSRVState FFlag;
  bool FWasOn;
};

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

// A control drawn on pages asks for its area to be repainted.
constexpr Cardinal SRV_CONTROLREPAINT = 0x0BC1;
// Starts editing one of the control's inner editors, as a double click into it would; LParam is
// the editor (a TCustomViroZereEdit pointer). A value that is none of the control's editors is
// left alone and never dereferenced.
constexpr Cardinal SRV_STARTEDITING = 0x0BC2;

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

class TSViroZereEdit : public TCustomRVControl, public IRVGetViroZereEditInterface, public IRVLayoutInParts {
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
  // The main editor, its layout whole (see LayoutInParts); MainEditor leaves the layout as it is.
  TCustomViroZereEdit* GetViroZereEdit() const;
  TCustomViroZereEdit* GetViroZereEdit() override;
  TCustomViroZereEdit* MainEditor() const { return FViroZereEdit; }
  // Gives back the events taken over from Editor; the two action events only when All is set.
  void RestoreEditorEvents(TCustomViroZereEdit* Editor, bool All);
  // Ends a switch of the active editor: raises the change, with Notify finishes the stored header
  // or footer editing and starts storing for Editor, then hands out the animation.
  void ChangeActiveEditor(bool Notify, TCustomViroZereEdit* Editor);
  TCustomViroZereEdit* GetActiveEditor() const { return FActiveEditor; }
  TCustomRVControl* SRVGetActiveEditor(bool MainDoc) override;
  TCustomRVControl* SRVGetActiveEditorAsLaidOut(bool MainDoc) override;
  void RegisterSRVChangeActiveEditorHandler(TComponent* Component, std::function<void(TObject*)> Event) override;
  void UnregisterSRVChangeActiveEditorHandler(TComponent* Component) override;
  void RegisterStyleTemplatesChangeHandler(TComponent* Component, std::function<void(TObject*)> Event) override;
  void UnregisterStyleTemplatesChangeHandler(TComponent* Component) override;
  // The header or footer editor's content as it was when editing began (RVF), and leaving it.
  void RememberHeaderFooterContent(TCustomViroZereEdit* Editor, bool Check);
  void StoreHeaderFooterChanges(TCustomViroZereEdit* NewEditor);

  // Timers: 1 blinks the caret, 2 scrolls while the mouse is held outside the control. The caret
  // stops blinking, shown, once nothing was typed, clicked or scrolled for CaretBlinkTimeout
  // (as desktops do): an idle window has no timer running; KeepCaretBlinking starts it again.
  void RestartCaretTimer();
  bool IsCaretBlinking();
  // The blinks in CaretBlinkTimeout; -1: no end.
  int CaretBlinkTicks() const;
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
  // Milliseconds without input after which the caret stops blinking; 0: it never stops.
  unsigned GetCaretBlinkTimeout() const { return FCaretBlinkTimeout; }
  void SetCaretBlinkTimeout(unsigned Value);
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

  // Hooks a bound thumbnail strip sets: pages changed by pagination (FromPageNo..ToPageNo), the
  // page format changed, everything must be redrawn, the current page changed, the view scrolled
  // to another page.
  std::function<void(TObject* Sender, int FromPageNo, int ToPageNo, int PageCount)> PSPageChange;
  std::function<void(TObject*Sender)> PSFormatChanged, PSFullRedraw, PSCurrentPageChange, PSPageScrolled;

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
  TSRVCustomScrollBar* ScrollBarH = nullptr;
  TSRVCustomScrollBar* ScrollBarV = nullptr;
  TBitmap* TableImg = nullptr;
  TCustomViroZereEdit* RVHFPaint = nullptr;
  TCustomViroZereEdit* RVNPaint = nullptr;
  std::unique_ptr<TBitmap> bClientRect;

  // The pages: pagination, placement, geometry and coordinates (SRVPages.h). The control keeps
  // its inputs current and asks it every geometric question about pages.
  TSRVPages Pages;
  // Per-page note bounds, indexed by page number minus 1 (grown with the pages), and whether a
  // page holds side notes (which may stand anywhere on it; footnotes stand below its text).
  std::vector<TCustomRVItemInfo*> PageNoteStart, PageNoteEnd;
  std::vector<int> UsePageOrders;
  std::vector<int> ListPOrder;
  // The rendered hosted controls drawn by the paint under way (the first CountRCtrs entries):
  // rebuilt by every paint of the window and every page drawn elsewhere, so it never outlives
  // the controls it names.
  struct TSRVRenderedControl {
    TControl* Control = nullptr;         // not owned
    ISRVRenderHosted* Render = nullptr;  // the same control
    int PageNo = 0;                      // the page drawn
    TRect DeviceRect;                    // its rectangle in the canvas's device pixels
    TRect Visible;                       // on the window: the part of the buffer it covers
    TRect Source;                        // and the matching part of its surface
  };
  std::vector<TSRVRenderedControl> RControls;
  int countPO = 0;

  // Scalar state.
  TSRVHeaderFooterType CurHType = srvhftNormalHeader, CurFType = srvhftNormalFooter;
  int OldPageCount = 0;
  int FCurrentPage = 0;
  int FPageNoEditor = 0;
  int FPageNoMouseMove = 1, FPageNoMouseDown = 0;
  TRect FRefreshRect{-1, -1, -1, -1};
  TSRVRepaintType FRepaintType = srvrtNone;
  // What the buffer shows of each page in the client area as last painted (its place, its record,
  // whether side notes were drawn on it) and the page count then: a repaint of part of the view
  // keeps the rest only where these still hold (KeptPartOfView).
  struct TShownPage {
    int PageNo = 0;
    TRect Place;
    TSRVPageRecord Record;
    bool Notes = false;
  };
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
  // Notes stop opening in Editor: an open note goes back into its document (unless the editor is
  // going and cannot be read), and the main editor takes the keys when Editor had them.
  void LeaveNoteEditor(TCustomViroZereEdit* Editor, bool SaveOpenNote);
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
  // The strips along the bottom and the right edge shown and laid out again for what they hold
  // now (the scroll bars, the button bars as their settings say, the zoom panel).
  void ApplyScrollBarPanels();
  TSRVPropertyTBH* GetMenuHorizontal() const { return FMenuHorizontal.get(); }
  void SetMenuHorizontal(TSRVPropertyTBH* Value);
  TSRVPropertyTBV* GetMenuVertical() const { return FMenuVertical.get(); }
  void SetMenuVertical(TSRVPropertyTBV* Value);
  TSRVCustomToolBar* GetMenuToolBarH() const { return FMenuToolBarH; }
  TSRVCustomToolBar* GetMenuToolBarV() const { return FMenuToolBarV; }
  // The skins of the scroll bars (not owned; each bar draws scheme 0 of its kind). The main window
  // gives its manager; the program tells the editor before freeing a manager (nil).
  TSRVSkinManager* GetSkinManager() const { return FSkinManager; }
  void SetSkinManager(TSRVSkinManager* Value);
  // The zoom panel of the bottom strip while the view's ZoomPanelVisible is on and the companions
  // make one; nil otherwise.
  TSRVCustomZoomPanel* GetZoomPanel() const { return FZoomPanel; }
  // Makes or frees the zoom panel as ZoomPanelVisible says and lays the strips out again; a panel
  // that stays rebuilds its buttons (the zoom, its limits or the colours changed).
  void UpdateZoomPanel();

  // ==== pagination (SRVPagination.cpp) ====
  // Hands the pages their inputs (main editor's formatted data, text width, scroll position,
  // margins and page size at 100 %, view settings, client rectangle and offsets).
  void UpdatePagesInput();
  // Paginates the main editor's formatted document (nothing while not ready or while page
  // calculation is switched off); raises the page-count change when the count changed.
  void CalculatePageCount();
  // The page count that draw lines First..Last show in their page fields: a walk making the pages
  // in slices is ended only when they hold a field.
  int PageCountForFields(TCustomRVFormattedData* Data, int First, int Last) const;
  // Paginates again from scratch and repaints (nothing while data refreshes are switched off).
  void RecalculatePages();
  // How many paginations have run (each a walk over all of the main document's lines).
  unsigned PaginationRuns() const { return FPaginationRuns; }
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
  // Brings the scroll ranges, the caret and the picture in line with a new zoom, unless painting
  // is held back (its holder does it) or the control is not ready.
  void ShowNewZoom();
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
  // A canvas's mapping before ZoomCanvas scaled it, for RestoreCanvasZoom.
  struct TSRVZoomInfo {
    int MapMode = 0;
    TPoint WindowOrg, ViewportOrg;
    TSize WindowExt, ViewportExt;
  };
  // Scales what is drawn on ACanvas by ScaleX, ScaleY (the client area mapped on its scaled size).
  TSRVZoomInfo ZoomCanvas(TCanvas* ACanvas, double ScaleX, double ScaleY) const;
  static void RestoreCanvasZoom(TCanvas* ACanvas, const TSRVZoomInfo& OldInfo);

  // ==== coordinate mapping (SRVCoords.cpp, SRVCoordGetters.cpp) ====
  // A point of Editor (null: the active editor) in the control's client coordinates, on page
  // PageNo when PageGiven (else the page it lies on, or the current page for the header, footer
  // and note editors; PageNo answers it).
  TPoint ConvertRVToSRVOnPage(TPoint P, TCustomViroZereEdit* Editor, bool PageGiven, int& PageNo);
  // The same for the active editor on PageNo (0 or less: found); a note's X is given without the
  // page's left margin.
  TPoint ConvertRVToSRVActive(TPoint P, int PageNo);
  // A rectangle of Editor's client area on the control: within one page, or the whole rows of
  // pages it spans (to the bottom of the view past the last page).
  TRect ConvertRVRectToSRVSpan(const TRect& R, TCustomViroZereEdit* Editor);
  // An item of the main document (or of a document inside it) in 100 % page pixels: its first
  // draw item (Part at most 0), draw item number Part (from 1), or all of them (-1); the pages of its
  // start and end.
  // False while formatting or for an unformatted document.
  bool GetItemBounds100(TCustomRVData* RVData, int ItemNo, TRect& ARect, int& PageNoB, int& PageNoE, int Part,
                        bool AllowFloating);
  // The same in zoomed view space ((-1, -1, -1, -1) when it cannot be told).
  TRect GetItemBounds(TCustomRVData* RVData, int ItemNo, int Part, bool AllowFloating);
  // The top-left corner of the caret rectangle kept by caret positioning.
  TPoint GetCaretPos() const { return TPoint(FCaretRect.Left, FCaretRect.Top); }
  // The item of the main document at the view's top-left corner, with its document and offset
  // (-1, -1 while an editor formats).
  void GetFirstItemVisibleRV(TCustomRVData*& RVData, int& ItemNo, int& OffsetInItem);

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
  // Format lays the main editor out in parts: up to the first pages and one screen more, which
  // are paginated and painted; the rest follows from a timer of the control in slices of a few
  // milliseconds, and the pages are made again at its end. Whatever needs lines past the part
  // laid out (input, scrolling, the main editor handed out, printing) finishes the layout first.
  // Off: Format lays out the whole document at once.
  bool LayoutInParts = true;
  // After an edit the pages are made down to the view's bottom and one more before the paint;
  // the rest follows from the same timer in slices, and the page count and the changed pages
  // are reported at the end. Whatever reads a page past those made (the page count, another
  // page, printing) makes the rest first. Off: every pagination walks the whole document.
  bool DeferPagination = true;
  // Makes at once the pages that wait to be made, and reports them.
  void FinishPagination();
  // Whether pages are still to be made or reported by the timer's slices.
  bool PaginationInSlices() const { return Pages.PaginationPending() || FPagesReportDue; }
  bool IsLayoutPending() const;
  // Lays out at once what waits to be laid out, then paginates and repaints.
  void FinishLayout();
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
  // Gives back the updates held while the editor was only looked at (a companion following its
  // scroll): the view is painted again, and nothing is told of changed pages.
  void ResumeUpdateUnchanged();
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
  // None of the main, header, footer and note editors is being formatted.
  bool IsNotFormatting() const { return !AnyEditorFormatting(); }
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
  // The spelling event: the main editor's own handler runs first, then this one; the header,
  // footer and note editors call the same pair. Assigning it again never makes it call itself.
  void SetOnSpellingCheck(decltype(TCustomViroZereEdit::OnSpellingCheck) Value);
  // Converts every document and style sheet of the control to pixels or twips.
  void ConvertToDifferentUnits(TRVStyleUnits NewUnits);
  void ConvertToTwips() { ConvertToDifferentUnits(rvstuTwips); }
  // A component the control refers to goes away (opRemove): the control forgets it.
  void Notification(TObject* AComponent, TOperation Operation);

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
  // The engine reports a change of Editor: a header, footer or note change counts as one of the
  // main document.
  void DoEngineChange(TObject* Editor, bool ClearRedo);
  // A document of the main, header, footer or note editor was formatted: the pages follow.
  void DoDocumentFormatted(TCustomRVData* RVData);
  // The pages made again when a page's text height or a footnote's height or line tops changed
  // since they were made (a band or a note opened, left or loaded again).
  void FollowBandAndNoteHeights();
  void RegisterChangeHandler(TComponent* Component, std::function<void(TObject*)> Event);
  void UnregisterChangeHandler(TComponent* Component);

  // ==== page painting (SRVPaint.cpp) ====
  // Rebuilds the part of the buffer under PaintRect (client coordinates) and has the window show
  // it.
  virtual void UpdateRect(TRect PaintRect);

 private:
  // The constructor's and the destructor's work: the parts made, and taken away again (also when
  // making them stopped partway).
  void MakeParts();
  void ReleaseParts();
  // MakeParts' steps, in their order: the handler lists every part may call; the control's style,
  // the bridge, its state, the format canvas, cursors and per-page arrays; the host panel and the
  // strips with the scroll bars; the style sheets and property objects; the button bars; the inner
  // editors with their events; the editors bound as main, header and footer.
  void MakeHandlerLists();
  void MakeControlState();
  void MakeScrollBarPanels();
  void MakePropertyObjects();
  void MakeButtonBars();
  void MakeInnerEditors();
  void BindInnerEditors();
  // Area (buffer coordinates) widened upwards over what the buffer shows above it that no longer
  // holds: a page above it made again or moved, side notes, a page count shown; Whole: the view.
  TRect KeptPartOfView(TRect Area, const TRect& Whole);
  // Whether an edit of the main editor hands this view the strips it formats (TRVHostStripScope),
  // and with Given, whether it has handed one.
  bool MainEditHandsStrips(bool Given) const;
  // The view scrolled DY pixels down (up when negative): the buffer's rows are moved with it and
  // what comes into view is painted; false, with nothing done, where the buffer cannot follow.
  bool ScrollBuffer(int DY);
  // Notes what the buffer shows of the pages in the view, after a paint.
  void NoteShownPages(const TRect& Whole);
  // UpdateRect's parts. Paints the pages that meet Area (only page OnlyPage when above 0), with
  // their margins, the printer's printable area and the editing areas, noting each page's place
  // in DrawnPages; returns the first page in the view Whole (0: none).
  int PaintPagesInArea(TCanvas* c, const TRect& Area, const TRect& Whole, int OnlyPage, std::vector<TRect>& DrawnPages);
  void FramePrintableArea(TCanvas* c, const TRect& PageRect, float Scale, const TSRVPrinterMetrics& Metrics);
  // The desk around the pages drawn in one column, within Area.
  void FillDeskAround(TCanvas* c, const TRect& Area, const std::vector<TRect>& DrawnPages);
  // Tells live spelling which items the pages in the view show, from page FirstInView on.
  void TellLiveSpellingShown(const TRect& Whole, int FirstInView, bool OneColumn);
  // The hint beside the scroll bar while it is dragged: the page's number and its first words.
  void PaintScrollHint(TCanvas* c, const TRect& Whole, bool HasPages);

 public:
  // Draws page PageNo into PageRect of Canvas, limited to PaintRect (both in canvas pixels); the
  // scales are factors (zoom / 100) and OffsetX, OffsetY move the page by that many 100 % pixels.
  void PaintPage(int PageNo, TCanvas* Canvas, bool ForMetafile, bool AllowTransparency, bool UseWordPainters,
                 bool Printing, int ScrollY, int OffsetY, int OffsetX, const TRect& RClient, const TRect& PaintRect,
                 const TRect& PageRect, float ScaleY, float ScaleX);
  // The desk background (fill and picture of the background settings) in a Width x Height area.
  void DrawBackground(TCanvas* Canvas, int Width, int Height);
  // Fills a rectangle of the desk: from the prepared background when it is shown, else the
  // control's colour.
  void PageBG(TCanvas* Canvas, const TRect& PaintRect);
  // Draws into Area of the buffer the pictures of the rendered hosted controls shown there that
  // do not show themselves.
  void PrepareVideo(TCanvas* Canvas, const TRect& Area);
  // Drops every entry of Control from the rendered controls (the others keep their order);
  // answers whether it was there.
  bool RemoveRenderControl(TControl* Control);
  int RenderControlCount() const { return CountRCtrs; }
  const TSRVRenderedControl& RenderControl(int Index) const { return RControls[static_cast<std::size_t>(Index)]; }

  // Draws the caret of the editor worked in (GetDrawnCaretRect) on the buffer (inverting the one
  // painted before); with RefreshFirst a pending buffer refresh is done first.
  void DrawCaret(bool RefreshFirst);
  // The colour of line I (0-based) of a gradient of Length lines: begin to middle over M lines,
  // then middle to end (each channel in integer arithmetic).
  static TColor GradientColor(TColor Begin, TColor Middle, TColor End, int Length, int M, int I);
  // The box of a header or footer title: the text size grown by 5 x 3 pixels on each side (at
  // the resolution PPI), 10 pixels from the band's left, above or below the line at LineY; an
  // empty rectangle when the band is narrower than the box.
  static TRect TitleBox(const TRect& Band, int LineY, bool Above, TSize TextSize, int PPI);

  // How strongly the background colour veils the text not being edited (the main text while a
  // header or footer is, the header and footer while shaded): 0..255, a little under half, so
  // that black text turns mid grey.
  static constexpr int MainTextFadeAlpha = 120;
  // Text cut to fit Width pixels in the canvas's font, ending in "..." when cut.
  static UnicodeString FitText(TCanvas* Canvas, const UnicodeString& Text, int Width);
  // The scroll hint's font.
  TSRVHintFont HintFont;
  // The page and scale PaintPage is drawing (the bridge reports them to items).
  int FDrawnPageNo = 0;
  float FDrawnPageZoomPercent = 100;
  // The band of the page being drawn, in the main editor's coordinates.
  TRect HlRVRect;
  // Where the table icon is shown (buffer coordinates) and on which page (0: nowhere).
  TRect FTableIconRect;
  int FTableIconPageNo = 0;
  // The page-number font, the look of explicit and automatic page breaks in the continuous view
  // and the caret pen.
  TSRVPageNoFont PageNoFont;
  TSRVPageBreak PageBreak, SoftPageBreak;
  TPen CaretPen;
  std::function<void(TObject* Sender, int PageNo, const TRect& PageRect, const TRect& R, TCanvas* Canvas, bool Prepaint,
                     bool Printing)>
      OnPaintPage;
  std::function<void(TObject* Sender, TCanvas* Canvas, int X1, int X2, int Y, bool IsSoftPageBreak)> OnDrawPageBreak;
  // The companion's page-paint hook (called when srvs_NeedsPSPaintPage is set): the page, its
  // rectangle and the part R of it repainted (both in client coordinates), the canvas.
  std::function<void(TObject* Sender, int PageNo, const TRect& PageRect, const TRect& R, TCanvas* Canvas, bool Prepaint,
                     bool Printing)>
      PSPaintPage;

  // ==== drawing a page on any canvas (SRVDrawPage.cpp) ====
  // Draws page PageNo (limited to 1..page count) as a PageWd x PageHt picture whose top-left
  // corner is at (OffX, OffY) of CanvasPage; PaintRect is the part to draw, in the page's 100 %
  // pixels (the whole page: 0, 0, GetPageWidth100Pix(), GetPageHeight100Pix()).
  void DrawPageEx(int PageNo, int PageWd, int PageHt, int OffX, int OffY, TCanvas* CanvasPage, TRect PaintRect,
                  bool PageNoVisible, bool ClipMargins, bool Printing, bool UseWordPainters, bool ForMetafile,
                  int ScrollY);
  // The page colour and the main editor's background picture; false only when a background style
  // is set but there is no picture.
  bool DrawPageBackground(TCanvas* ACanvas, const TRect& PageRect, const TRect& PaintRect, float ScaleX, float ScaleY,
                          int OffsetX, int OffsetY, int ScrollY, int PageNo, bool Printing, bool UseWordPainters,
                          bool AllowTransparency);
  // Stretches BGImage to (ALeft, ATop) with the picture's size times the scales when that meets
  // PaintRect; false when nothing was drawn.
  static bool DrawImage(TCanvas* ACanvas, TGraphic* BGImage, float ALeft, float ATop, float AWidth, float AHeight,
                        float ScaleX, float ScaleY, const TRect& PaintRect);
  // Adds or removes an option in every inner editor that exists.
  void SetOptionInAllEditors(TRVOption Option, bool Include);
  // Hyperlinks of the main document drawn on a page: raised for each while the flag
  // srvs_UseDrawHyperlinksEvent is set, with the hyperlink's rectangle R in the page's 100 %
  // pixels (the canvas is mapped to them at the time) and RepaintRect the page's rectangle in the
  // control.
  std::function<void(TObject* Sender, TCanvas* Canvas, TCustomRVData* RVData, int PageNo, int ItemNo,
                     const TRect& RepaintRect, const TRect& R)>
      OnDrawHyperlink;
  // Draws the main editor's drag-and-drop caret where it now stands on the pages (inverting the
  // one drawn before away); nothing when there is none.
  void DrawDragDropCaret();
  // What the page being drawn is drawn on, and the part of it.
  TCanvas* HlCanvas = nullptr;
  TRect HlPaintRect;
  int HlOffsetX = 0, HlOffsetY = 0;

  // ==== engine bridge (SRVInterface.cpp) ====
  friend class TRVSRVInterface;
  // The handler of every inner editor's OnGetScaleViroZereInterface: the bridge.
  void GetScaleInterfaceHandler(TObject* Sender, std::shared_ptr<IRVScaleViroZereInterface>& Result);
  // The main, header, footer or note editor whose document is RVData's absolute root; nil for any
  // other document (a paint copy's, one of no editor of this control).
  TCustomViroZereEdit* GetRootEditorOf(TCustomRVData* RVData) const;
  // The main editor's reading direction changed: the header, footer, note and paint editors take
  // it, the control repaints and (ViroZere given) the bidi-mode handlers run.
  void DoBiDiModeChangeSRV(TObject* ViroZere);
  // A document was cleared: for the main one, the main editor becomes active, the note editor goes
  // and the focus returns to the main editor.
  void DoClearSRV(TCustomRVData* RVData);
  // The hint of an inner editor becomes the control's.
  void DoSetHint(TObject* ViroZere);
  TRVColorMode GetSRVColorMode() const;

  // ==== deferred repainting, window messages and IME (SRVRepaint.cpp) ====
  // Private messages to the control's own window.
  static constexpr Cardinal WM_SRVREPAINT = 0x0BBE, WM_SRVIMEWINDOW = 0x0BC0;
  // The printer's metrics read after a paint that left the printable area out (SRVPaint.cpp).
  static constexpr Cardinal WM_SRVPRINTERMETRICS = 0x0BC3;
  // Repaints collected during one message are carried out once, after it: UpdateBuffer the whole
  // client area, UpdateBufferAt a part of it.
  void UpdateBufferAt(TRect PaintRect);
  // An inner editor asks for a repaint (Rect in its client coordinates; nil: all of it).
  // PagesChanged false: only the look around the caret changed, and the page companions (the
  // thumbnails) are not told of it.
  void DoRepaint(TObject* ViroZere, TRVRepaintOperation Operation, const TRect* Rect, bool PagesChanged = true);
  void AddRepaintRequest(TSRVRepaintType Kind, const TRect& R);
  void AddRefreshRect(const TRect& R);
  // Turns a pending rectangle of the main or note editor into control coordinates.
  void ResolveRefreshRect();
  void RequestFullRepaint();
  void InvalidateRectDeferred(const TRect& R);
  void InvalidateDeferred();
  void PostRepaint();
  // Carries out the pending repaint (WM_SRVREPAINT).
  void ProcessRepaint();
  // Where the composition window of the active editor goes: at the caret, in the active editor's
  // client coordinates (the internal panel is moved under the caret for it).
  void GetCompositionForm(COMPOSITIONFORM& Form);
  // The caret's top-left in control coordinates (the caret on pages fills it in).
  virtual TPoint IMECaretPos();
  TRect GetRefreshRect() const { return FRefreshRect; }
  TSRVRepaintType GetRepaintType() const { return FRepaintType; }
  // The ticks the page hint shown while scrolling stays: about 1.5 s of caret blinks; with no
  // caret timer (blink time 0) one tick, so the hint goes with the next caret move.
  static int HintTicks(unsigned CaretBlinkTime);

  // ==== companion handlers (SRVCompanions.cpp) ====
  // Companions register one handler each per kind of notification (Component is the key; a second
  // registration replaces the first); the handlers run from the last registered to the first. The
  // zoom, page-count and change lists register with the zoom, the pagination and the change rules.
  void RegisterHScrollHandler(TComponent* Component, TNotifyEvent Event);
  void UnregisterHScrollHandler(TComponent* Component);
  void RegisterVScrollHandler(TComponent* Component, TNotifyEvent Event);
  void UnregisterVScrollHandler(TComponent* Component);
  void RegisterCaretMoveHandler(TComponent* Component, TNotifyEvent Event);
  void UnregisterCaretMoveHandler(TComponent* Component);
  void RegisterBiDiModeChangedHandler(TComponent* Component, TNotifyEvent Event);
  void UnregisterBiDiModeChangedHandler(TComponent* Component);
  void RegisterResizeTableHandler(TComponent* Component, TNotifyEvent Event);
  void UnregisterResizeTableHandler(TComponent* Component);
  void RegisterResizeCellHandler(TComponent* Component, TNotifyEvent Event);
  void UnregisterResizeCellHandler(TComponent* Component);
  // The notifications: each runs its handlers with the Sender the companions expect (the control;
  // for a caret move the inner editor whose caret moved).
  void DoHScrollHandlers();
  void DoVScrollHandlers();
  void DoCaretMoveHandlers(TObject* Editor);
  void DoBiDiModeChangedHandlers();
  void DoResizeTableHandlers();
  void DoResizeCellHandlers();
  // Stores the pending content of the note, header and footer editors back into the document
  // (print and page-property commands call it before they read the document).
  void SaveActiveEditor();

  // ==== scroll bars and scrolling (SRVScroll.cpp) ====
  // The view's client area: the control less the visible scroll-bar strips (the vertical one on
  // the left for a right-to-left main editor when AutoVScrollBarPosition is on).
  TRect GetSRVClientRect() const;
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
  // Scrolls the view by whole steps, the least that shows the drawn caret (the main text's or a
  // cell editor's) whole, or its top when it is taller than the view.
  void ShowDrawnCaret();
  // After a page key with Shift moved the caret: selects from where the selection started (kept
  // by the key) to the caret, in the innermost document holding both (across table cells).
  void ExtendSelectionFromAnchor();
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
  void SetCaretRect(const TRect& R) { FCaretRect = R; }
  int GetCaretSide() const { return FCaretSide; }
  // The caret of the active editor in its root document's coordinates and its page (0: none).
  void GetRVCaretRect(int& PageNo, TRect& RVCaretRect, int& CaretSide);
  // The caret of whichever editor is being worked in (the main text's, a cell's, a note's, a
  // header's or footer's) on the control; false when there is none.
  bool GetActiveCaretOnControl(TRect& R);
  // Where the caret is drawn: the main text's at FCaretRect (which the view follows), a cell's,
  // note's, header's, footer's or text box's where its editor's caret lies on the control (the
  // view does not follow it); (-1,-1,-1,-1) without one.
  TRect GetDrawnCaretRect();
  // Whether the keyboard is in the editor worked in (the cell's editor for a cell) or the control.
  bool CaretEditorHasKeyboard();
  // The caret shown (in its shown blink phase) where it is now, after a move the view does not
  // follow.
  void ShowMovedCaret();
  // Redraws the caret's area.
  void InvalidateCaret();
  TNotifyEvent OnCaretMoving;

  // ==== mouse input routing (SRVMouse.cpp) ====
  using TSRVMouseEvent =
      std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y, int PageNo)>;
  TSRVMouseEvent OnClickPage, OnTableIconClick;
  int GetPageNoMouseDown() const { return FPageNoMouseDown; }
  int GetPageNoMouseMove() const { return FPageNoMouseMove; }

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
  // the document was loaded, cleared or a variant changed by undo). With KeepPendingEdits an editor
  // holding edits not yet stored in its variant keeps them.
  void LoadHeaderFooterEditors(bool KeepPendingEdits = false);
  // Before Editor's document is saved: the open note (for the main, header or footer editor) and,
  // for the main editor, the header and footer being edited go into the document.
  void StoreSubDocumentsBeforeSaving(TCustomViroZereEdit* Editor);
  // The captions of the bands.
  TSRVTexts* GetTexts();
  // The editor that paints page PageNo's header (footer): the header (footer) editor when it holds
  // the page's variant, else the paint editor loaded with it; nil for a hidden or empty band.
  TCustomViroZereEdit* PrepareHeaderFooterPaintEditor(int PageNo, bool Header);
  // Whether page PageNo shows the header (footer) editor's document, its text and its boxes: the
  // band is visible and the editor holds the page's variant (being edited, or not empty).
  bool PageShowsBandEditor(int PageNo, bool Header);

  // ==== header and footer sub-documents (SRVSubDocuments.cpp) ====
  // The six variants, made with the first main editor.
  TSRVSubDocuments* GetSubDocuments();
  // Lays out a header, footer or paint editor for the page (HF is not used).
  void SetRVHVSize(TCustomViroZereEdit* RV, bool HF, bool UseFormat, bool FullFormat);
  // Copies the notes' formatting records of Source onto the notes of Dest, in document order;
  // "Assertion failure" when the two hold different numbers of notes.
  void CopyNoteFormattingRecords(TCustomRVData* Source, TCustomRVData* Dest);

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
  // Editor is one of the inner editors in use now (main, header, footer, note).
  bool IsInnerEditor(const TCustomViroZereEdit* Editor) const;

  // ==== footnotes and endnotes on pages (SRVNotes.cpp) ====
  // The formatting record of a note item, made of the item's class when it has none and Create
  // is set; nil for items that are no notes.
  static TSRVNoteInfo* GetNoteRecord(TCustomRVItemInfo* Item, bool Create);
  int GetNoteHeight(TCustomRVItemInfo* Item);
  void SetNoteHeight(TCustomRVItemInfo* Note, int Height, int ContentHeight);
  void SetRVNote(TCustomViroZereEdit* Value);
  TCustomRVItemInfo* GetCurrentNote() const { return FCurrentNote; }
  TCustomViroZereEdit* GetCurrentNoteParentEditor() const { return FCurrentNoteParentEditor; }
  // Opens the note at ItemNo of RVData in the note editor (which becomes the active editor).
  TCustomViroZereEdit* StartEditNote(TCustomRVData* RVData, int ItemNo, bool ScrollToNote);
  // Leaves the note editor for the note's parent editor, the caret just after the note.
  void ReturnToNote();
  // Writes the note editor's edits into Note (Undoable: as a step of the editor holding the note,
  // which puts the note's text back). ForSaving: for a save of the document, with the note kept
  // open; no step is recorded then, and the one recorded when the note is left puts back the text
  // it was entered with.
  void SaveEditorToNote(TCustomViroZereEdit* NoteEditor, TCustomRVItemInfo* Note, bool Undoable,
                        bool ForSaving = false);
  // Undoing that step: Note, when Holder's document still numbers it, takes the text Text holds,
  // and the text it had is recorded on Holder's current list.
  void PutBackNoteText(TRVEditRVData* Holder, TCustomRVItemInfo* Note, TRVMemoryStream& Text);
  // The note editor's text as Note's body takes it.
  void SaveNoteEditorText(TCustomViroZereEdit* NoteEditor, TCustomRVItemInfo* Note, TRVMemoryStream& Text);
  // Leaves the note or band Editor edits for Owner, the editor owning its document, without
  // storing it (its steps are undone: it holds the text it was entered with). Redone, the text
  // redoing the editor's undone steps gives back (nil: none), becomes a step to redo of Owner's
  // that puts it into the note or the band's variant, so that leaving loses no redo.
  void LeaveForOwnersUndo(TCustomViroZereEdit* Editor, TCustomViroZereEdit* Owner,
                          std::unique_ptr<TRVMemoryStream> Redone);
  // The text of the note or band Editor edits, as LeaveForOwnersUndo takes it (nil for another
  // editor).
  std::unique_ptr<TRVMemoryStream> SubDocEditorText(TCustomViroZereEdit* Editor);
  void LoadNoteIntoEditor(TCustomViroZereEdit* Editor, TCustomRVItemInfo* Note, bool Drain,
                          bool CanUseStoredFormatting);
  void GiveBackNoteItems(TCustomViroZereEdit* Editor, TCustomRVItemInfo* Note);
  void SetRVNoteSize(TCustomViroZereEdit* RVNote, TCustomRVItemInfo* Note, bool CanUseStoredFormatting);
  bool GetNoteInfo(TCustomRVItemInfo* Note, TCustomRVData*& RVData, int& ItemNo);
  void SetCurrentNoteParentEditor(TCustomViroZereEdit* Editor);
  // Measures a note; false for nil.
  bool UpdateNoteEx2(TCustomRVItemInfo* Note, bool NoRVNoteFormat);
  bool UpdateNoteEx(TCustomRVItemInfo* Note);
  void UpdateNote(TCustomRVData* RVData, int ItemNo);
  void UpdateNotes();
  // Scrolls page PageNo's header (or footer) band into view when none of it is in view.
  void ShowBand(int PageNo, bool Header);
  void MarkNoteStale(TCustomRVData* RVData, int ItemNo);
  // A note whose text changed: measured again at the next pagination, its cached formatting gone.
  static void MarkNoteChanged(TCustomRVItemInfo* Note);
  // Numbering over the main document (0-based, in document order).
  int FootnoteCount();
  int EndnoteCount();
  TCustomRVItemInfo* GetFootnote(int Index);
  TCustomRVItemInfo* GetEndnote(int Index);
  int GetFootnoteIndex(TCustomRVItemInfo* Note);
  int GetEndnoteIndex(TCustomRVItemInfo* Note);
  int GetNoteIndexEx(TCustomRVData* RVData, TCustomRVItemInfo* Note);
  int GetNoteIndex(TCustomRVItemInfo* Note);
  // Geometry: the page and rectangle of a note body at 100 % and in control coordinates.
  bool GetCoordsNoteAtPage100Pix(TCustomRVItemInfo* Note, int& PageNo, TRect& RectNote);
  // The page of an endnote that shows the line at its Y NoteY (an endnote may go on over several
  // pages), and the rectangle the whole note would take there so that that page's part stands
  // where the page shows it; false when the note is on no page.
  bool EndnotePlace(TCustomRVItemInfo* Note, int NoteY, int& PageNo, TRect& RectNote);
  // The same for a footnote, which may go on over the footnote areas of the next pages.
  bool FootnotePlace(TCustomRVItemInfo* Note, int NoteY, int& PageNo, TRect& RectNote);
  // Either of the two for a footnote or an endnote; the place of any other note.
  bool NoteLinePlace(TCustomRVItemInfo* Note, int NoteY, int& PageNo, TRect& RectNote);
  bool GetNoteCoords(TCustomRVItemInfo* Note, int& PageNo, int ForPageNo, TRect& RectNote);
  // The footnote area and the endnotes of a page on any canvas (page coordinates minus OffX, OffY).
  // The footnotes are left out when PaintRect (page coordinates) ends above their area: a key
  // typed high on a page repaints its line, not the notes the clip would cut away.
  void DrawFootnotes(TCanvas* ACanvas, int PageNo, bool ForMetafile, int OffY, int OffX, double ScaleY,
                     double ScaleX, bool UseWordPainters, bool Printing, const TRect& PaintRect);
  void DrawEndnotes(TCanvas* ACanvas, int PageNo, bool ForMetafile, int OffY, int OffX, double ScaleY,
                    double ScaleX, bool UseWordPainters, bool Printing, const TRect& PaintRect);
  TCustomRVItemInfo* GetFootnoteAt(int X, int Y);
  TCustomRVItemInfo* GetEndnoteAt(int X, int Y);
  void DoNoteCaretGetOut(TObject* Sender, TRVGetOutDirection Direction);

  // ==== sidenotes (SRVSidenotes.cpp) ====
  int SidenoteCount();
  TCustomRVItemInfo* GetSidenote(int Index);
  int GetSidenoteIndexEx(TCustomViroZereEdit* Editor, TCustomRVItemInfo* Note);
  int GetSidenoteIndex(TCustomRVItemInfo* Note);
  int GetNoteFixedWidth(TCustomRVItemInfo* SideNote);
  int GetNoteFixedHeight(TCustomRVItemInfo* Note);
  void SetSidenoteWidth(TCustomRVItemInfo* Note, int Width);
  // The band box SideNote stands in: srvrveHeader or srvrveFooter for a box of the header's or
  // the footer's document, srvrveMain for any other.
  TSRVViroZereEditType BoxBand(TCustomRVItemInfo* SideNote);
  // The rectangle box SideNote's position is relative to and its marker's rectangle, in 100 % page
  // pixels, as page vPageNo shows them (below 1: the page its record names).
  bool GetItemsCoords(TCustomRVItemInfo* SideNote, TRect& vRefCoords, int vPageNo, TRect& vItemCoords);
  void CalculateSideNotePositionH(TCustomRVItemInfo* SideNote, const TRect& vRefCoords, TRect& vCoords);
  void CalculateSideNotePositionV(TCustomRVItemInfo* SideNote, const TRect& vRefCoords, TRect& vCoords);
  void CalculateSideNotePosition(TCustomRVItemInfo* SideNote);
  void CalculateSideNotePositionEx(TCustomRVItemInfo* SideNote, const TRect& ARefCoords, TRect& Result);
  void RecalcSidenotePositions(TCustomRVData* RVData, TRVStyle* Style, int PageNo, TCustomRVItemInfo* FirstNote,
                               TCustomRVItemInfo* EndNote, bool IsHeader, bool IsFooter);
  // Places the sidenotes of every page of the main document.
  void RecalcAllSidenotePositions();
  void SetSideNoteRect(TCustomRVItemInfo* SideNote, const TRect& NewNoteCoords);
  // The box and its marker as page PageNo shows them (100 % page pixels). A box of the header or
  // the footer, or one of a heading row repeated there (IsTableHeader), stands where that page
  // draws its band or row: with mirrored margins a page of the other kind (odd or even) than the
  // one the box was placed for draws them from its own left margin.
  void GetRectNote(TCustomRVItemInfo* SideNote, int PageNo, TRect& RectNote, TRect& ItemNote, bool IsTableHeader);
  // The table whose heading rows page PageNo repeats at its top (nullptr when none), and how far
  // (Dy, 100 % pixels) the rows stand there below their place on the table's first page.
  TRVTableItemInfo* RepeatedHeadingTable(int PageNo, int& Dy);
  // The boxes in the cells of the heading rows page PageNo repeats (none when it repeats none).
  std::vector<TRVSidenoteItemInfo*> RepeatedHeadingRowBoxes(int PageNo, int& Dy);
  // Whether box SideNote stands in a heading row page PageNo repeats; then Dy is how far it stands
  // there below its place on the table's first page (0 for a box kept in its place on the paper).
  bool IsRepeatedHeadingRowBox(TCustomRVItemInfo* SideNote, int PageNo, int& Dy);
  // The main document's boxes page PageNo shows: its own and those of the heading rows it repeats.
  std::vector<TCustomRVItemInfo*> MainDocumentBoxesOnPage(int PageNo);
  // Box SideNote's rectangle on page PageNo in control pixels, as the page shows it there.
  bool GetBoxRectOnPage(TCustomRVItemInfo* SideNote, int PageNo, TRect& Rect);
  TCustomRVItemInfo* GetSidenoteAt(int X, int Y);
  bool IsSideNoteAtBounds(int X, int Y, int& PageNo, TCustomRVItemInfo*& SideNote);
  bool IsSideNoteAtMarker(int X, int Y, TCustomRVItemInfo*& SideNote, int& PageNo, bool& IsLeft, bool& IsRight,
                          bool& IsTop, bool& IsBottom, bool& IsLeftTop, bool& IsLeftBottom, bool& IsRightTop,
                          bool& IsRightBottom);
  int GetBoxBorderWidth(TCustomRVItemInfo* SideNote);
  bool ClipRectBySidenotes(TRect& R);
  // The box at ItemNo of RVData changed (done, undone or redone): placed again and painted.
  void DoFloatingBoxChanged(TCustomRVData* RVData, int ItemNo, bool OnlyRedrawing);
  // Measures box Box again and places it where its properties now put it.
  void PlaceBoxAgain(TCustomRVItemInfo* Box);

  // ==== sidenote painting (SRVSidenotePaint.cpp) ====
  // Draws the boxes of one document (main, header or footer editor) on one page in one layer.
  void DrawSideNotes(TCanvas* ACanvas, int PageNo, bool ForMetafile, TCustomViroZereEdit* ViroZere,
                     TRVFloatPositionInText PositionInText, int OffY, int OffX, double ScaleY, double ScaleX,
                     bool UseWordPainters, bool Printing, const TRect& PageRect, const TRect& PaintRect);
  void DrawSideNotesAtRV(TCustomRVData* RVData, TRVStyle* Style, bool DrawAllInRVData,
                         TCustomViroZereEdit* ReferenceEditor, bool ForMetafile, int HeaderOffY, bool IsFooter,
                         bool IsHeader, TRVFloatPositionInText PositionInText, int OffY, int OffX, double ScaleY,
                         double ScaleX, bool UseWordPainters, bool Printing, const TRect& PageRect,
                         const TRect& PaintRect, int PageNo, TCanvas* ACanvas, TCustomRVItemInfo* EndNote,
                         TCustomRVItemInfo* FirstNote);
  TSRVBackgroundDrawState* GetBackgroundDrawState() const { return FBackgroundDrawState.get(); }
  TSRVBackgroundDrawState* GetBackgroundDrawStateLimit() const { return FBackgroundDrawStateLimit; }
  void SetBackgroundDrawStateLimit(TSRVBackgroundDrawState* Value) { FBackgroundDrawStateLimit = Value; }
  TCustomRVItemInfo* GetDrawnNote() const { return FDrawnNote; }
  // The view's rule for cutting boxes at the page edge (kept here until the view settings hold it).
  TSRVClipFloatingObjects GetClipFloatingObjects() const { return FClipFloatingObjects; }
  void SetClipFloatingObjects(TSRVClipFloatingObjects Value) { FClipFloatingObjects = Value; }
  void SetBackgroundDrawStateLayer(TRVBackgroundDrawState Value);

  // ==== navigation (SRVNavigation.cpp) ====
  void SetCurPage(int PageNo);
  void PriorCurPage();
  void NextCurPage();
  void GetPageStartItemNo(int PageNo, int& ItemNo, int& Offs);
  void GetPageLastItemNo(int PageNo, int& ItemNo, int& Offs);
  bool FindPriorItem(const std::vector<int>& StyleNo, TCustomRVData*& RVData, int& ItemNo);
  bool FindNextItem(const std::vector<int>& StyleNo, TCustomRVData*& RVData, int& ItemNo);
  bool FindPriorHyperlink(TCustomRVData*& RVData, int& ItemNo);
  bool FindNextHyperlink(TCustomRVData*& RVData, int& ItemNo);
  bool FindPriorCheckpoint(TCustomRVData*& RVData, int& ItemNo, bool CheckRaiseEvent);
  bool FindNextCheckpoint(TCustomRVData*& RVData, int& ItemNo, bool CheckRaiseEvent);
  bool FindPriorHeading(TCustomRVData*& RVData, int& ItemNo);
  bool FindNextHeading(TCustomRVData*& RVData, int& ItemNo);
  bool PriorCurItem(const std::vector<int>& StyleNo);
  bool NextCurItem(const std::vector<int>& StyleNo);
  // Browsing with wrap-around: the next (previous) item of the kinds StyleNo (empty: any item),
  // heading or hyperlink after (before) the caret, going on from the document's start (end) when
  // there is none up to its end (start). False only when the document holds none.
  enum TSRVBrowseTarget { srvbtItems, srvbtHeadings, srvbtHyperlinks };
  bool BrowseWrap(TSRVBrowseTarget Target, const std::vector<int>& StyleNo, bool Forward);
  bool PriorCurHyperlink();
  bool NextCurHyperlink();
  bool PriorCurHeading();
  bool NextCurHeading();
  // With OnlyWhenHidden, a draw item wholly in the view leaves the view where it is.
  void ScrollToDrawItem(TCustomRVData* RVData, int DrawItemNo, bool ToItemCenter, bool OnlyWhenHidden = false);
  bool ScrollToItem(TCustomRVData* RVData, int ItemNo, bool SetCaret, bool ToItemEnd, bool ToItemCenter);
  // The page-key message posted with Ctrl: 34 (Page Down) the next page, any other key the
  // previous one.
  static constexpr unsigned WM_SRVCHANGEPAGE = 0x0BBF, WM_SRVCARETPAGE = 0x0BBD;
  void WMSRVChangePage(WPARAM Key, LPARAM Shift);
  // The page-key message posted without Ctrl: the view moves by its height (34 down, any other
  // key up) and the caret goes to the text at its old place in the view; where the view cannot
  // move, to the document's end or start. With Shift (LParam 1) the selection runs from where it
  // started when the key was pressed.
  void WMSRVCaretPage(WPARAM Key, LPARAM Shift);
  // Scrolls the view to a position in document pixels (through the scroll bars).
  void SetViewScrollPos(int X, int Y);
  static int ItemStartOffs(TCustomRVData* RVData, int ItemNo);
  static int ItemEndOffs(TCustomRVData* RVData, int ItemNo);
  // The caret's line on the current page (1-based, counted from the page's first line) and its
  // column in that line; -1 and -1 when there is none.
  void GetCurrentLineCol(int& Line, int& Column);
  // Raises OnCheckpointVisible when the checkpoint the main editor's CPEventKind picks for the
  // visible part of the pages changed.
  void CheckCheckpointVisible();
  std::function<void(TObject* Sender, TCustomRVData* RVData, int ItemNo)> OnCheckpointVisible;

  // ==== mouse resizing of objects (SRVObjectResize.cpp) ====
  // Sets the edge flags (srvs_BoundObjectMouseLeft ... In) and srvs_BoundObjectMouse for a point
  // and an object's rectangle: an edge is the 5 pixels inside it.
  void DetectResizeEdges(const TRect& R, TPoint P);
  // The size a drag by (dx, dy) gives an object of W x H: a corner keeps the proportions, a side
  // changes one dimension; never below 0, never taller than MaxHeight.
  static TSize TrackedObjectSize(int W, int H, int dx, int dy, bool Left, bool Right, bool Top, bool Bottom,
                                 int MaxHeight);
  // The selected resizable object under a point of the active editor's document: sets the cursor
  // and, with Press, starts the drag. ClientPoint is the point on the control.
  bool DetectObjectResize(TPoint DocPoint, TPoint ClientPoint, bool Press);
  void TrackObjectResize(TPoint Press, TPoint Current);
  // Applies the dragged size as one undo step (nothing when the mouse never moved).
  void FinishObjectResize();
  // A rule or the frame of the table at ItemNo of Data under a document point.
  bool DetectTableBorder(TCustomRVFormattedData* Data, int ItemNo, TPoint DocPoint, bool Press);
  TSize GetNewObjectSize() const { return FNewObjectSize; }
  // A sidenote box held by the mouse: by a resize marker (the eight directions) or by its border.
  struct TSRVMouseSideNote {
    bool IsMarker = false, IsBounds = false;
    bool IsLeft = false, IsRight = false, IsTop = false, IsBottom = false;
    bool IsLeftTop = false, IsLeftBottom = false, IsRightTop = false, IsRightBottom = false;
    int PageNo = 0;
    TCustomRVItemInfo* SideNote = nullptr;
    TRect NoteCoords{0, 0, 0, 0};  // 100 % page pixels
    TPoint MousePos{0, 0};         // control coordinates of the press
    // A box of a heading row held where a later page repeats it, and how far below its first place.
    bool Repeated = false;
    int RowDy = 0;
    bool Held() const { return IsMarker || IsBounds; }
  };
  const TSRVMouseSideNote& GetMouseSideNote() const { return MouseSideNote; }
  // A press on a box's marker or border holds the box (true); a move of a held box moves or
  // resizes it, otherwise sets the cursor over boxes; the release stores the rectangle.
  bool SideNoteMouseDown(int X, int Y);
  TPoint GetCellBelowMouse() const { return FCellBelowMouse; }

  // ==== hosted controls (SRVHostedControls.cpp) ====
  // Controls held by the documents of the inner editors, drawn on the pages and used there.
  // The item's control rectangle in its document (nothing while formatting) and on the control.
  TRect GetControlItemRect(TCustomRVData* RVData, int ItemNo);
  TRect GetControlItemClientRect(TCustomRVData* RVData, int ItemNo);
  // A document point relative to the control of a control item.
  TPoint PointToControlItem(TCustomRVData* RVData, int ItemNo, TPoint P);
  // Searches the main, header, footer and note documents (tables included) for the item holding
  // Control.
  bool FindControlInAllEditors(TControl* Control, TCustomRVData*& RVData, int& ItemNo);
  bool ValidateCurControl();
  TRect GetControlRect(TControl* Control);
  TControl* GetCurControl() const { return FCurControl; }
  // Makes a control current: its messages pass through ControlWindowProc until another one is.
  void SetCurrentControl(TControl* AControl);
  void InvalidateControlItem(TCustomRVData* RVData, int ItemNo);
  void InvalidateControl(TControl* Control);
  // While the count is above 0 messages of hosted controls repaint nothing.
  void BeginComponentsUpdate();
  void EndComponentsUpdate();
  int GetComponentsUpdateLock() const { return FLockUpdateComponentCounter; }
  // Draws the control of the control item at DrawItemNo of RVData with its top-left at (ALeft, ATop).
  void DoDrawControl(int ALeft, int ATop, TCanvas* ACanvas, TCustomRVData* RVData, int DrawItemNo);
  // Subclasses a hosted windowed control (once; the scroll bars of the control are never) / undoes it.
  void RegisterCtrl(TComponent* AComponent);
  void UnregisterCtrl(TComponent* AComponent);
  static bool IsCtrlRegistered(TControl* Control);
  // What a message of a hosted control does to the pages (WParam and LParam may change).
  void DoCtrlWndProc(TControl* Control, Cardinal Msg, WPARAM& WParam, LPARAM& LParam);
  // The mouse on a control item: DocPoint in the item's document coordinates. The press and the
  // release reach the control (or its windowed child under the point) in its own coordinates.
  // A press beside the text (InText false) on a windowed control only shows its cursor.
  void ControlItemMouseDown(TCustomRVData* RVData, int ItemNo, TMouseButton Button, TShiftState Shift, TPoint DocPoint,
                            bool DoubleClick, bool InText = true);
  void ControlItemMouseUp(TCustomRVData* RVData, int ItemNo, TMouseButton Button, TShiftState Shift, TPoint DocPoint,
                          bool DoubleClick);
  void ControlItemMouseMove(TCustomRVData* RVData, int ItemNo, TShiftState Shift, TPoint DocPoint);
  // A double click at ClientPoint (the active editor's client coordinates) on a control item goes
  // to the control, in its own coordinates; false when no control item is there.
  bool ControlItemDblClick(TPoint ClientPoint, const TMessage& Message);
  bool IsControlMouseDown() const { return FControlMouseDown; }
  void LeaveControl(bool Repaint);
  // The control is going: the current control and every control it subclassed get their own
  // handling back, and no control is subclassed any more.
  void ReleaseHostedControls();
  // The program takes its note editor E back: E's handler and its controls' own handling come back.
  void UnhookNoteEditor(TCustomViroZereEdit* E);
  std::function<void(TObject* Sender, TControl* PaintMe, TCanvas* Canvas, const TRect& ComponentRect, bool& isPaint)>
      OnPaintComponent;
  std::function<void(TObject* Sender, TControl* AControl)> OnChangeCurrentControl;
  std::function<void(TObject* Sender, TControl* AControl, TMessage& Message)> OnMessageControl;

  // ==== drop target (SRVDropTarget.cpp) ====
  // The control's window takes drops for its main editor (made and registered once, when the
  // window is made; false without a window or main editor) / stops taking them.
  bool RegisterDropTarget();
  void UnregisterDropTarget();
  TSRVDropTarget* GetDropTarget() const { return FDropTarget; }
  // The target went (its registration let it go).
  void ReleaseDropTarget() { FDropTarget = nullptr; }

  // ==== printer information and printing (SRVPrint.cpp) ====

  // ==== touch gestures (SRVGestures.cpp) ====
  // No pinches with free page placement or a fixed zoom.
  void DoGetGestureOptions(TInteractiveGestures& Gestures, TInteractiveGestureOptions& Options) override;
  // Zooms keeping the document point under (X, Y) in place: nothing when neither the mode nor
  // (for a custom zoom) the percent changes, or when no page lies there.
  void ZoomAtPoint(int X, int Y, TRVZoomMode Mode, float Percent);
  // The same from a remembered start: PageRect is the page's client rectangle (its top-left
  // counts) and OldMode and OldPercent the zoom when the gesture began; PageNo <= 0 looks the
  // page up at (X, Y).
  void ZoomAtPointEx(int X, int Y, int PageNo, const TRect& PageRect, int VScrollPos, int HScrollPos,
                     TRVZoomMode OldMode, float OldPercent, TRVZoomMode Mode, float Percent);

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
  TSRVCustomToolBar* FMenuToolBarH = nullptr;
  TSRVCustomToolBar* FMenuToolBarV = nullptr;
  std::unique_ptr<TSRVButtonCollection> FMenuHButtons, FMenuVButtons;
  std::unique_ptr<TSRVPropertyTBH> FMenuHorizontal;
  std::unique_ptr<TSRVPropertyTBV> FMenuVertical;
  TSRVCustomZoomPanel* FZoomPanel = nullptr;
  TSRVSkinManager* FSkinManager = nullptr;  // not owned
  TCustomViroZereEdit* FInternalRV = nullptr;
  TCustomViroZereEdit* FInternalRVH = nullptr;
  TCustomViroZereEdit* FInternalRVF = nullptr;
  TCustomViroZereEdit* FInternalRVN = nullptr;
  TSRVSubDocuments* FSubDocuments = nullptr;
  std::unique_ptr<TCanvas> FFormatCanvas;
  HDC FFormatDC = nullptr;
  std::unique_ptr<TRVMemoryStream> FHFStream;
  // The stored band's text as it was entered, without the style sheet (styles an edit added stay
  // when it is undone): leaving it with that text records no step.
  std::string FHFText;
  std::unique_ptr<TRVEventHandlerList> FChangeActiveEditorHandlers, FHScrollHandlers, FVScrollHandlers,
      FZoomChangedHandlers, FCaretMoveHandlers, FBiDiModeChangedHandlers, FResizeCellHandlers, FResizeTableHandlers,
      FChangeHandlers, FPageCountChangedHandlers;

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
  TSRVDropTarget* FDropTarget = nullptr;  // held by the window's registration
  TCustomRVItemInfo* FCurrentNote = nullptr;
  // The open note's text as it was entered, once a save stored other text into it.
  std::unique_ptr<TRVMemoryStream> FOpenNoteEntryText;
  TCustomViroZereEdit* FCurrentNoteParentEditor = nullptr;
  TCustomViroZereEdit* FStoredHFEditor = nullptr;
  TSRVHeaderFooterType FStoredHFType = srvhftNormalHeader;
  TObject* FTableIconItem = nullptr;

  TRVAnimationMode FAnimationMode = rvaniOnFormat;
  int FMinPrintedItemNo = 0, FMaxPrintedItemNo = -1;
  unsigned FCaretBlinkTime = 0;
  unsigned FCaretBlinkTimeout = 10000;
  int FCaretTicksLeft = 0;  // blinks before the caret stops, while it blinks
  TRVUnits FUnitsProgram = rvuMillimeters;
  TSRVFixMarginsMode FFixMarginsMode = srvfmmAutoCorrect;
  bool FFirstHandleDone = false;
  // The buffer was drawn without the printable area, the printer's metrics not read yet: they
  // are read after the window's next paint (WM_SRVPRINTERMETRICS, asked once) and the pages
  // drawn again.
  bool FPrinterMetricsWanted = false;
  bool FPrinterMetricsAsked = false;

  // The stored handlers of the main editor's events.
#define TAVRELO_SRV_DECLARE_STORED(E) decltype(TCustomViroZereEdit::E) FStored##E;
  TAVRELO_SRV_FORWARDED_EVENTS(TAVRELO_SRV_DECLARE_STORED)
  TAVRELO_SRV_ACTION_EVENTS(TAVRELO_SRV_DECLARE_STORED)
  TAVRELO_SRV_DECLARE_STORED(OnGetScaleViroZereInterface)
  TAVRELO_SRV_DECLARE_STORED(OnMouseWheel)
#undef TAVRELO_SRV_DECLARE_STORED
  // The main editor's spelling event is this control's forwarder. It stands only while a handler
  // is behind it: any spelling handler lets the editor start its live-spelling worker.
  bool FSpellingForwarded = false;

 private:
  void TakeOverEditorEvents(TCustomViroZereEdit* Editor);
  // Stops the live-spelling workers of the editors the control binds (and of Also) while the
  // handlers they call change; they continue when the result goes.
  TRVLiveSpellingPause PauseLiveSpelling(TCustomViroZereEdit* Also = nullptr);

  // ==== inner editors (SRVInnerEditors.cpp) ====
 protected:
  // Each unit's own fields and helpers (add a private: label of your own where needed).
  // ==== formatting, margins and units (SRVFormatting.cpp) ====
  // Format (Full) or Reformat: the margins set again and the main editor laid out.
  void FormatWithoutChangeEvents(bool Full);
  // Whether any inner editor is formatting now.
  bool AnyEditorFormatting() const;
  void FormatMainEditor(bool Full);
  // What the main editor's layout depends on beside its document: margins, text widths, items.
  struct TMainLayoutInputs {
    int Left = 0, Top = 0, Right = 0, Bottom = 0, MinTextWidth = 0, MaxTextWidth = 0, Items = 0;
    bool operator==(const TMainLayoutInputs&) const = default;
  };
  TMainLayoutInputs MainLayoutInputs() const;
  // Set while Format applies the page format after its full layout: a reformat asked for then
  // with the inputs of that layout (FFullLayoutInputs) finds the layout standing.
  bool FReuseFullLayout = false;
  TMainLayoutInputs FFullLayoutInputs;
  // The layout in parts: the next slice comes from a timer; the main editor's messages pass a
  // hook of the control that finishes the layout before input.
  static constexpr std::uintptr_t LayoutTimerId = 3;
  void StartLayoutInParts();
  void StartLayoutTimer();
  void LayoutTimerTick();
  void StopLayoutTimer();
  void WholeLayoutMade();
  static bool MessageNeedsWholeLayout(const TMessage& Message);
  void HookInnerEditorMessages(TCustomViroZereEdit* E);
  void UnhookInnerEditorMessages(TCustomViroZereEdit* E);
  std::function<void(TMessage&)> FStoredInnerWindowProc;
  TCustomViroZereEdit* FHookedEditor = nullptr;
  bool FLayoutTimerOn = false;
  // Page Down and Page Up show text not shown before, whose glyph images and shaped runs are most
  // of the key's work. Once the keys pause after one, the screen the next such key shows is drawn
  // in bands where nobody sees it, which leaves those ready (WarmNextScreen).
  static constexpr std::uintptr_t WarmTimerId = 7;
  int FWarmShift = 0;  // where the next screen lies: pixels below the view (above: negative); 0: none
  std::unique_ptr<TBitmap> FWarmBand;
  void WarmNextScreen();
  int FReportedPageCount = 0;
  // Pages changed by walks not reported yet (FUnreportedFrom 0: none), and whether a report waits.
  int FUnreportedFrom = 0, FUnreportedTo = 0;
  bool FPagesReportDue = false, FReportingPages = false;
  float FOldZoomPercent = 100;
  bool FShowingZoom = false;
  // While held (ApplyZoomMode), a zoom change is told once the hold ends: whether one came and
  // whether every one that came was to be told to the handlers only.
  class TZoomNoticesHeld {
   public:
    explicit TZoomNoticesHeld(TSViroZereEdit& E);
    ~TZoomNoticesHeld();
    TZoomNoticesHeld(const TZoomNoticesHeld&) = delete;
    TZoomNoticesHeld& operator=(const TZoomNoticesHeld&) = delete;

   private:
    TSViroZereEdit& FE;
  };
  int FZoomNoticesHeld = 0;
  bool FZoomNoticeHeld = false, FHeldNoticeSuppressed = true;
  // The offsets, margins and places of the pages at zoom v (ZoomChanged, with painting held).
  void PlaceZoomedPages(float v, bool Changed);
  int FHeaderY100Pix = 38, FFooterY100Pix = 38;
  unsigned FPaginationRuns = 0;  // counts the paginations that ran
  // The pages were already due to be made again when the main editor's last format began.
  bool FPaginationDueBeforeFormat = false;
  // The pages were made since the main editor's last format ended (its report need not again).
  bool FPagesMadeAfterFormat = false;
  // A footnote measured again passes to a new page between other lines than before.
  bool FFootnoteBreaksMoved = false;

  // ==== external editors, style sheets and units (SRVExternal.cpp) ====
  // Stops listening to the external style sheets (the control goes, or another sheet comes).
  void ForgetExternalStyle(TRVStyle*& Field);

  // ==== inner-editor property wrappers and event forwarding (SRVEditorProps.cpp) ====

  // ==== page painting (SRVPaint.cpp) ====
  // The header and footer areas or the main text shaded and the titles drawn, as the active
  // editor asks, on the page at PageRect of the buffer.
  void PaintEditingAreas(int PageNo, TCanvas* Canvas, const TRect& PageRect, float Scale);
  // A horizontal line in the pen's dash pattern from X1 to X2.
  void DrawStyledLine(TCanvas* Canvas, int X1, int X2, int Y, const TPen& Pen);
  // The inner editors at least a page wide (they are never formatted by it).
  void WidenInnerEditors();
  void PaintPageText(int PageNo, TCanvas* Canvas, bool ForMetafile, bool Printing, bool UseWordPainters);
  void PaintPageLineNumbers(int PageNo, TCanvas* Canvas);
  void PaintPageNumber(int PageNo, TCanvas* Canvas, bool Printing);
  void PaintMarginBounds(int PageNo, TCanvas* Canvas);
  void PaintPageBreaks(TCanvas* Canvas);
  // The buffer at the size of the client area; false when there is none to draw on.
  bool EnsureBuffer();
  // Makes the client-area buffer Width x Height with the screen's drawing settings (SclRView.cpp).
  void PrepareClientBuffer(int Width, int Height);
  // Screen pixels per unit where the control is shown (1 without a window).
  double ScreenPixelRatio();
  // The prepared desk background (the client size) while the background settings are shown.
  std::unique_ptr<TBitmap> FDeskBackground;

  // ==== drawing a page on any canvas (SRVDrawPage.cpp) ====

  // ==== engine bridge (SRVInterface.cpp) ====

  // ==== deferred repainting, window messages and IME (SRVRepaint.cpp) ====
  void Dispatch(TMessage& Message) override;
  // The size changed: a page as wide as the view follows it, the pages are placed again and the
  // zoom-changed handlers are told.
  void Resize() override;
 private:
  DWORD FDblClickTime = 0;  // message time of the last double click, for triple clicks
 protected:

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
  int FRangeVSmallStep = 0;  // the step the vertical bar's range and position count
  // Where the selection started when a page key with Shift was pressed.
  int FirstCurItemNo = -1, FirstOffsetInCurItem = -1;
  TCustomRVData* FirstRVData = nullptr;
 protected:

  // ==== caret on pages, caret timer and focus (SRVCaret.cpp) ====
  void InnerEditorCaretMove(TObject* Sender);
  void InnerEditorKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
  void InnerEditorKeyUp(TObject* Sender, WORD& Key, TShiftState Shift);
  // The pointer's shape and hover state brought up to date where the pointer is now, as a move of
  // it there does; nothing while the pointer is over no control of the program.
  void PointerMovedToItself(TShiftState Shift);
  // A key other than Shift, Ctrl or Alt went down with no button held: the pointer is brought up
  // to date when it goes up, after the key's change and its paint.
  bool FPointerAfterKey = false;
  // Ctrl+Home or Ctrl+End went down (0: neither): the caret move it makes shows the edge of the
  // text as well as the caret.
  WORD FEdgeKey = 0;
  void NoteEdgeKey(WORD Key, TShiftState Shift);
  // The keys of a header, footer or note editor: Ctrl+Home and Ctrl+End noted as the main text's.
  void WatchEdgeKeys(TCustomViroZereEdit* E);
  // After Ctrl+Home (Start) or Ctrl+End in the main text: the view at its top while the caret stays
  // in it there (the first page's top margin shown), or as far down as it goes likewise (the last
  // page's foot). In a header, footer or note, Ctrl+Home brings the start of its text into view.
  void ShowEdgeOfText(bool Start);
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
  // Makes Editor the active one: the old one's selection goes, and an open note that Editor is not
  // is stored and closed.
  void SwitchActiveEditor(TCustomViroZereEdit* Editor);
  // Passes a press, move or release to the active editor at a point of its client area.
  void PassMouseToEditor(int Kind, TMouseButton Button, TShiftState Shift, TPoint P);
  // A release on a page in preview mode: zooms in or out, the clicked page point kept in place.
  void PreviewClick(TMouseButton Button, TShiftState Shift, int X, int Y);
  TCustomRVFormattedData* FRVDataMouseDown = nullptr;
  int FMouseDownItemNo = -1;
  int MouseDownTypeObj = 0;
  TPoint FPosMouseDown{0, 0};
  // The point of the last button release, on the control (a menu it opens shows there).
  TPoint FMouseUpPoint{0, 0};
  bool FControlMouseDown = false;
  TPoint CoordInLeft{0, 0};
  TCustomRVFormattedData* rvdInLeft = nullptr;
  int InLeftItemNoB = -1, InLeftOffsB = -1, InLeftItemNoE = -1, InLeftOffsE = -1;
  bool FMouseDownRecorded = false;
 protected:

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
  // stored editor was changed (not back to the text it was entered with), and forgets it.
  void CommitStoredHeaderFooter();
  // A band editor's document in the native format, without its style sheet.
  static std::string BandText(TCustomViroZereEdit* Editor);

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
  // Draws a note's text at (X, Y) of the canvas (100 % page pixels); with ToY >= 0 only its part
  // from its Y FromY down to ToY, standing at Y (the lines it meets, clipped to it).
  void PaintNoteAt(TCustomRVItemInfo* Note, TCanvas* ACanvas, int X, int Y, bool ForMetafile, bool UseWordPainters,
                   bool Printing, int FromY = 0, int ToY = -1);
  TCustomRVItemInfo* FDrawnNote = nullptr;
  // Paints the body of a note from Editor at the page point (X, Y) of the canvas (a part as above).
  void PaintNoteBody(TCustomViroZereEdit* Editor, TCanvas* ACanvas, int X, int Y, bool ForMetafile,
                     bool UseWordPainters, bool Printing, int FromY = 0, int ToY = -1);

  // ==== sidenotes (SRVSidenotes.cpp) ====
  // Where a box's marker stands on the page (GetItemsCoords): its draw item, its line and its
  // paragraph, and for a box laid out in its table cell the cell and its text area.
  struct TBoxMarker {
    TRect Item{0, 0, 0, 0}, Line{0, 0, 0, 0}, Para{0, 0, 0, 0};
    TRect Cell{0, 0, 0, 0}, Content{0, 0, 0, 0};
    bool InCell = false;
  };
  // The marker of box N placed for page RP and shown on page P (all empty for a marker outside the
  // main document and the bands).
  TBoxMarker BoxMarker(TRVSidenoteItemInfo* N, int RP, int P);
  // The document whose text holds N's marker: the main document, or the band's editor's for a box
  // of the header or the footer, with how far below the page's top its text stands; nullptr for any
  // other.
  TCustomRVFormattedData* MarkerDocument(TRVSidenoteItemInfo* N, int RP, int P, int& TextDy);
  // The cell and its text area on the page for a marker in cell C, whose draw items Holder lays out
  // at (Ox, Oy) in its document, which stands at (Dx, Dy) on the page.
  static void MarkerCell(TRVTableCellData* C, TCustomRVFormattedData* Holder, int Dx, int Dy, int Ox, int Oy,
                         TBoxMarker& M);
  // The marker's draw item, line and paragraph on the page, for draw item DrawItemNo of Holder at
  // (Dx, Dy).
  static void MarkerLines(TCustomRVFormattedData* Holder, int DrawItemNo, int Dx, int Dy, TBoxMarker& M);
  // The extents of the rectangle Pos is relative to on page P, for marker M.
  void AnchorExtents(const TRVBoxPosition& Pos, int P, const TBoxMarker& M, TRect& Ref);

  // ==== sidenote painting (SRVSidenotePaint.cpp) ====
  std::unique_ptr<TSRVBackgroundDrawState> FBackgroundDrawState;
  TSRVBackgroundDrawState* FBackgroundDrawStateLimit = nullptr;
  TCustomViroZereEdit* FDrawnNoteParentEditor = nullptr;
  TSRVClipFloatingObjects FClipFloatingObjects = srvcfoDefault;
  // What one pass of DrawSideNotesAtRV draws with: its arguments and what it works out once.
  struct TSideNotePass {
    TCanvas* Canvas;
    int PageNo;
    TRVFloatPositionInText PositionInText;
    int OffY, OffX, HeaderOffY;
    bool IsHeader, IsFooter, ForMetafile, UseWordPainters, Printing;
    TRect PageRect;                // in the canvas's logical pixels
    TCustomRVItemInfo* CaretNote;  // the box at the caret while special characters are hidden
    bool ShowSpecial;              // the main editor shows special characters
    bool PrintingState;            // srvs_Printing is set
  };
  // The box at the caret of the active editor's top-level editor, unless it shows special
  // characters.
  TCustomRVItemInfo* CaretSideNote() const;
  // Draws box N when the pass's layer and page take it.
  void DrawSideNote(TRVSidenoteItemInfo* N, const TSideNotePass& P);
  // N's record, made, measured and placed for the pass's page when N has none yet (a box of a
  // band's variant just loaded).
  TSRVSideNoteInfo* PlacedSideNoteRecord(TRVSidenoteItemInfo* N, const TSideNotePass& P);
  // Whether the pass's layer holds N (Open: N is the open box) and N is on what is printed.
  bool SideNoteInPass(TRVSidenoteItemInfo* N, bool Open, const TSideNotePass& P);
  // Whether boxes are cut at the edge of page PageNo.
  bool ClipsSideNotes(int PageNo, bool ShowSpecial) const;
  // The box's background, the body of E and the border, at X on the canvas clipped to Clip.
  void PaintSideNoteBox(TRVSidenoteItemInfo* N, TCustomViroZereEdit* E, const TRect& X, const TRect& Clip, int VOffs,
                        const TSideNotePass& P);
  // The frame of the open box and the line joining a box to its marker at Item.
  void DrawSideNoteLines(TRVSidenoteItemInfo* N, bool Open, const TRect& X, const TRect& Item, const TSideNotePass& P);

  // ==== navigation (SRVNavigation.cpp) ====
  using TSRVItemTest = std::function<bool(TCustomRVData* RVData, int ItemNo)>;
  // The search walk shared by the Find family (forward or backward from RVData, ItemNo).
  bool FindItemWalk(bool Forward, const TSRVItemTest& Test, TCustomRVData*& RVData, int& ItemNo);
  bool InSearchRange(TCustomRVData* RVData, int ItemNo);
  // Puts the caret on (RVData, ItemNo), selecting the whole item or only at its start. The result
  // is the document that holds the item then (a cell's is its editor's, which a cell editor's
  // RVData gives way to), nil when the caret could not go there.
  TCustomRVData* GoToFound(TCustomRVData* RVData, int ItemNo, bool Select);
  bool CurSearch(bool Forward, const TSRVItemTest& Test, bool Select);
  // The first item of the main document whose draw item shows in the client area (-1: none).
  int FirstVisibleMainItem();

  // ==== mouse resizing of objects (SRVObjectResize.cpp) ====
  // The pointer's presses, moves and releases the control handles itself (an object's edges, a
  // table's rules and frame, a hosted control), with the points in the right document.
  bool TakesPressItself(TMouseButton Button, TShiftState Shift, int X, int Y, TCustomRVFormattedData* Data, int ItemNo,
                        bool InLeft, bool InText);
  bool MoveTakenItself(TShiftState Shift, int X, int Y, TPoint ClientPoint, bool InText);
  bool ReleaseTakenItself(TMouseButton Button, TShiftState Shift, TPoint ClientPoint);
  // A point of the active editor's document in the coordinates of Data (a cell's, for one).
  TPoint PointInDocument(TCustomRVFormattedData* Data, TPoint RootDocPoint) const;
  // P, the main editor's point for the control's point (X, Y); in the band of a page repeating a
  // table's heading rows, the point of the rows the band shows (not of the text the band covers).
  TPoint InHeadingBand(int X, int Y, TPoint P);
  TRVItemResizer* ResizableSelection(TCustomViroZereEdit*& Editor);
  TRect DocRectToControl(TCustomViroZereEdit* Editor, const TRect& R);
  // Marks the place of a dragged object's outline (or table rule) R for painting.
  void DrawResizeOutline(const TRect& R);
  // Draws the outline or rule being dragged over what the window paints.
  void PaintResizeFeedback(TCanvas* Canvas);
  int FMouseDownDrawItem = -1;
  TPoint FObjectCoord{0, 0}, FObjectScaledCoord{0, 0};
  TSize FNewObjectSize{0, 0};
  int FExtraSpaceAroundSizedObject = 0, FMinX = 0, FMinY = 0, FZeroChangeX = 0, FZeroChangeY = 0;
  TPoint FCellBelowMouse{-1, -1};
  TSRVMouseSideNote MouseSideNote;
  // The box test at a point: fills Record (markers first, then the border); false on none.
  bool FindSideNoteHandle(int X, int Y, TSRVMouseSideNote& Record);

  // ==== hosted controls (SRVHostedControls.cpp) ====
  void ControlWindowProc(TMessage& Message);
  void InvalidateControlArea(const TRect& R);
  // A rectangle of a header, footer or note editor's client area on the control (a band's on
  // PageNo when given, else on the page being edited).
  TRect SubEditorRectToClient(TCustomViroZereEdit* E, const TRect& Client, int PageNo = 0);
  // Draws the control item's picture again, on every page in view that shows it.
  void InvalidateControlItemArea(TCustomRVData* RVData, int ItemNo);
  TControl* FCurControl = nullptr;
  TCustomRVData* FCurControlRVData = nullptr;
  int FCurControlItemNo = -1;
  TControl* FMouseMoveControl = nullptr;
  TControl* FControlMouseTarget = nullptr;  // the control a press went to
  TPoint FControlMouseOrigin{0, 0};          // its place inside the item's control
  std::function<void(TMessage&)> StoredControlWindowProc;
  int FLockUpdateComponentCounter = 0;
  // The control's own context-popup handling at the pointer, then its PopupMenu (AutoPopup).
  void ControlContextPopup(TControl* Control);
  // The pointer's place on Control's picture, in the control's coordinates; false when unknown.
  bool CursorOnControl(TControl* Control, TPoint& P);
  bool FControlReleaseInText = true;     // the release being handled lies in the text area
  bool FControlContextMenuBusy = false;  // a release's context menu is being shown
  bool FEnteringInnerEditor = false;    // InnerEditorEntered is moving the focus
  bool FPressOnControl = false;         // the press being handled went to a control item
  // The program's note editor whose item actions are hooked, and the handler it had before.
  TCustomViroZereEdit* FHookedNoteEditor = nullptr;
  decltype(TCustomViroZereEdit::OnItemAction) FHookedNoteEditorAction;
  void UnhookNoteEditorControls();
  bool FHostedControlsReleased = false;  // the editor is going: no control is hooked any more

  // ==== drop target (SRVDropTarget.cpp) ====
  void CreateWnd() override;
  void DestroyWnd() override;

  // ==== printer information and printing (SRVPrint.cpp) ====

  // ==== touch gestures (SRVGestures.cpp) ====
  void DoGesture(const TGestureEventInfo& EventInfo, bool& Handled) override;
  void PanGesture(const TGestureEventInfo& EventInfo, bool& Handled);
  void ZoomGesture(const TGestureEventInfo& EventInfo, bool& Handled);
  // False (declined) unless the pan begins on a resize handle of the active editor's object or
  // continues such a drag.
  bool ResizeGesture(const TGestureEventInfo& EventInfo, bool& Handled);
  bool SelectionHandleGesture(const TGestureEventInfo& EventInfo, bool& Handled);
  // Erases the last resize frame and, while Dragging, draws the resizer's frame on the control.
  void DrawGestureResizeFrame(TCustomViroZereEdit* Editor, TRVItemResizer* Resizer, bool Dragging);
  TPoint FPanPoint{0, 0}, FPanPageRectOrigin{0, 0};
  int FPanHScrollPos = 0, FPanVScrollPos = 0, FPanDistance = 0;
  float FPanZoomPercent = 100;
  TRVZoomMode FPanZoomMode = rvzmCustom;
  TRect FOldObjectRect{-1, -1, -1, -1};

  // ==== RTF reading defaults (SRVRTFDefaults.cpp) ====

 protected:
  // What only the control's own code (and controls made from it) uses, by the section it belongs to.
  // ==== component (SclRView.cpp) ====
  void DoChangeActiveEditor(bool Notify);

  // The caret timer stopped, and started again by input (see RestartCaretTimer).
  void StopCaretTimer();
  void KeepCaretBlinking();

  // Pass-through of the main editor's bidirectional mode.
  TRVBiDiMode GetRVBiDiMode() const;
  void SetRVBiDiMode(TRVBiDiMode Value);

  // On a screen with finer pixels than the program's units the buffer's canvas draws into this
  // bitmap of the screen's pixels (FBufferScale a unit) instead of the buffer's own pixels.
  HBITMAP FScaledBuffer = nullptr;
  double FBufferScale = 1;

  // Whether each page holds side notes (beside PageNoteStart and PageNoteEnd).
  std::vector<bool> PageSideNotes;

  // What the buffer shows of each page as last painted, and the page count then (TShownPage).
  std::vector<TShownPage> FShownPages;
  TRect FShownWhole{0, 0, 0, 0};
  int FShownPageCount = -1;

  // ==== pagination (SRVPagination.cpp) ====
  // The pages a pagination must make before the paint (0: all of them).
  int PagesForTheView() const;
  // The control's per-page arrays after more pages were made; the end of a walk; its report (the
  // page strip, the page count's handlers).
  void FollowMadePages();

  // The end of a walk and its report (see FollowMadePages).
  void PaginationEnded();
  void ReportPages();

  // ==== zoom and geometry (SRVGeometry.cpp) ====
  // The page of an item position (Offs as the caret takes it); 1 when none.
  int GetPageNoOfItem(int ItemNo, int Offs) const;

  // ==== external editors, style sheets and units (SRVExternal.cpp) ====
  // The header, footer and note editors' style sheets follow the main editor's one.
  void SubordinateStyleSheets();

  // ==== inner-editor property wrappers and event forwarding (SRVEditorProps.cpp) ====
  // An inner editor's document changed (its OnChange).
  void DoEditorChange(TObject* Sender);

  // Whether the main editor's format in progress only changed text inside lines that kept their
  // places (and the pages were not due before it): the pages stand as they were, and the mark
  // that they are due, set as the format began, is taken off.
  bool KeepPagesOfKeptLines();
  // After a format of the header, footer or note editor whose document is Root: whether a page's
  // text height or the height of a note on the pages is no longer the one the pages were made
  // with (the open note is measured anew for it).
  bool SubDocumentMovedPages(TCustomRVData* Root);

  // ==== page painting (SRVPaint.cpp) ====
  // Whether a text the page count decides (a field) shows in a header or footer, or in the main
  // text of pages FromPage to ToPage.
  bool ShowsPageCount(int FromPage, int ToPage);

  // Appends a drawn control to the rendered ones (the list grows by doubling).
  void AddRenderControl(const TSRVRenderedControl& Entry);

  // The caret's width in pixels: the caret pen's when positive, else the system's, at least 1.
  int GetCaretWidth() const;

  // The font of the header and footer areas' titles (the editor's texts name them) and the pen
  // of their separator lines.
  TSRVHeaderFooterFont TitleFont;
  TPen TitlePen;

  // ==== companion handlers (SRVCompanions.cpp) ====
  // A companion's guide line (TCustomRVControl::SetGuideLine) runs over the view's client area,
  // between the scroll-bar strips.
  TRect GuideLineArea() const override { return GetSRVClientRect(); }

  // ==== scroll bars and scrolling (SRVScroll.cpp) ====
  int GetSRVClientWidth() const { return GetSRVClientRect().Width(); }

  int PageFillingTheView(int TopPage) const;

  // Gives the vertical bar the range Max when it differs (or its page size does); when the main
  // editor's step changed (it grows with the document), the view keeps its place in the new steps
  // (on a whole step, a few pixels off, and is drawn again there, at once if DrawNow).
  void ApplyVScrollRange(int Max, bool DrawNow = true);
  // A view that new ranges moved from OldX, OldY is drawn again, at once if Now: the bars' new
  // ranges have already asked the window to paint, which must not show the buffer of the old place.
  void DrawViewMovedByRanges(float OldX, float OldY, bool Now);

  // The wheel: Ctrl with MouseWheelZoom zooms, otherwise the view scrolls.
  void MouseWheelRoutine(TShiftState Shift, int WheelDelta, TPoint MousePos, bool& Handled);

  // ==== caret on pages, caret timer and focus (SRVCaret.cpp) ====
  // Makes a page current (SetCurrentPage; the header and footer variants follow with their unit).
  void MakePageCurrent(int PageNo);
  // Hides the table icon and the page hint before a repaint; true when one was shown.
  bool HideTableIconAndHint();

  // ==== mouse input routing (SRVMouse.cpp) ====
  // Selects from the line pressed in the left area to the line under Y (client coordinates).
  void SelectLinesInLeft(int Y);

  // ==== header and footer editing (SRVHeaderFooter.cpp) ====
  // Whether page PageNo's header (footer) holds anything to draw: while the band is edited, its
  // editor's document; otherwise its stored variant.
  bool BandShowsText(int PageNo, bool Header);

  // ==== header and footer sub-documents (SRVSubDocuments.cpp) ====
  // The variants go with the main editor just bound.
  void SubDocumentsTakeMainEditor();

  // ==== footnotes and endnotes on pages (SRVNotes.cpp) ====
  // The header and footer editors laid out again and the notes' and variants' stored layouts
  // dropped: after a change of the margins or the text width they would stand where they were.
  void LayOutBandsAndNotesAgain();

  // The notes of the main document in order (hidden ones only while the main editor shows them).
  std::vector<TCustomRVItemInfo*> MainDocumentNotes();

  // Lets the pages ask the notes for their room (footnote and endnote heights) and, after a
  // pagination, fills the per-page note bounds PageNoteStart / PageNoteEnd and PageSideNotes; the control's
  // CalculatePageCount calls both.
  void InstallNoteHeights();
  void FillPageNoteBounds();
  // Whether an item of the main document lies in the printed range (all of it while not printing
  // a range).
  bool NoteItemInPrintRange(TCustomRVItemInfo* Note);

  // ==== mouse resizing of objects (SRVObjectResize.cpp) ====
  void TrackTableBorder(TPoint Press, TPoint Current);
  void FinishTableBorder(TShiftState Shift);

  bool SideNoteMouseMove(int X, int Y);
  bool SideNoteMouseUp();

  // ==== hosted controls (SRVHostedControls.cpp) ====
  // The repaint request of a control drawn on pages, sent to this editor: LParam names one of the
  // controls it subclassed (any other value does nothing).
  void ControlRepaintRequest(LPARAM LParam);
  // An inner editor got the focus: a focused control inside the active editor becomes current.
  void InnerEditorEntered();

  // Control items inserted, destroyed or moved to the undo list: registration follows them.
  void ControlItemAction(TRVItemAction ItemAction, TCustomRVItemInfo* Item, TCustomRVData* RVData);
  // An inner editor's item actions reach ControlItemAction before the handler E had.
  void HookControlItemActions(TCustomViroZereEdit* E);

  // The note editor bound (the program's own too) has its item actions hooked once; the one it
  // replaces gets its handler back and its controls their own handling.
  void HookNoteEditorControls(TCustomViroZereEdit* E);
  // The program's note editor is going: it is no longer touched.
  void ForgetHookedNoteEditor(TObject* E);

  // ==== touch gestures (SRVGestures.cpp) ====
  // The gestures the control takes (pinch, pan, press-and-tap) and their options; made once.
  void InitGestures();
};
