/*
 * Implements the commands of the page-layout editor: printing, page setup, layouts, page size and
 * orientation, zoom, editing of headers, footers and notes, and inserting notes and text boxes. A
 * command finds its editor through GetTargetSRV, sets its enabled and checked state in
 * UpdateTarget and acts in ExecuteTarget. Commands that need real pages put the editor into print
 * layout with PrepareDocProps and must pair that with RestoreDocProps, with the old state kept in
 * the action between the two. Zoom is remembered per document and per layout in TsrvaDocumentInfo.
 * Changes of painting, undo grouping and change handlers are undone by TAtExit guards, so an
 * exception does not leave the editor frozen.
 */
#include "ui/actions/SRVActions.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <typeinfo>

#include "engine/document/RVItem.h"
#include "engine/document/RVNoteItems.h"
#include "engine/document/RVScaleViroZere.h"
#include "engine/editor/RVEdit.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/styles/RVStyle.h"
#include "pagelayout/SRVPrint.h"
#include "pagelayout/SRVSupport.h"
#include "pagelayout/SRVUndo.h"
#include "pagelayout/SclRView.h"
#include "platform/base/FreeNotify.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Forms.h"
#include "platform/ui/PrintDialog.h"
#include "platform/ui/Printers.h"
#include "ui/actions/dialogs/SRVPageSetup.h"
#include "ui/texts/SRVALocalize.h"

namespace srvactions_detail {

// Runs Body at the end of the scope, also when an exception passes.
template <typename F>
struct TAtExit {
  // Runs from a destructor, which is noexcept by default: an exception leaving Body would end the
  // program. Several guards in one scope run in reverse order of their declaration.
  F Body;
  explicit TAtExit(F ABody) : Body(std::move(ABody)) {}
  // Copying is forbidden because each copy would run Body once more.
  TAtExit(const TAtExit&) = delete;
  TAtExit& operator=(const TAtExit&) = delete;
  ~TAtExit() { Body(); }
};

// Zoom values are floats that may have been computed, so an exact comparison could miss: 100 and
// 100.00005 count as the same zoom, 100 and 100.01 do not.
bool SameZoom(float A, float B) { return std::fabs(A - B) < 0.0001f; }

}  // namespace srvactions_detail

using srvactions_detail::TAtExit;

// ---- the document record --------------------------------------------------------------------

void TsrvaDocumentInfo::SaveZoomForLayout(TSViroZereEdit* Editor) {
  // The layout flags of the page choose the slot, so this has to be called before a layout change,
  // while they still describe the layout that the zoom belongs to.
  if (!Editor) return;
  const TSRVViewProperty* VP = Editor->GetViewProperty();
  const TSRVPageProperty* PP = Editor->GetPageProperty();
  if (PP->PageViewMode) {
    PrintZoomPercent = VP->GetZoomPercent();
    PrintZoomMode = VP->GetZoomMode();
  } else if (PP->AutoWidth) {
    // Web layout remembers no mode, as the fitted modes are not offered while the text width
    // follows the window.
    WebZoomPercent = VP->GetZoomPercent();
  } else {
    DraftZoomPercent = VP->GetZoomPercent();
    DraftZoomMode = VP->GetZoomMode();
  }
}

// The counterpart of SaveZoomForLayout, called after the flags have changed: it reads the slot of
// the layout now in force. Calling it with the old flags would bring back the old zoom.
void TsrvaDocumentInfo::RestoreZoomForLayout(TSViroZereEdit* Editor) {
  if (!Editor) return;
  TSRVViewProperty* VP = Editor->GetViewProperty();
  const TSRVPageProperty* PP = Editor->GetPageProperty();
  auto apply = [&](float Percent, TRVZoomMode Mode, bool WithMode) {
    // The percentage goes first and the mode second, so a mode that fits the page to the window
    // has the last word over the stored number.
    VP->SetZoomPercent(Percent);
    if (WithMode) VP->SetZoomMode(Mode);
  };
  // The mode given for web layout is only a filler: the false beside it keeps apply from using it.
  if (PP->PageViewMode)
    apply(PrintZoomPercent, PrintZoomMode, true);
  else if (PP->AutoWidth)
    apply(WebZoomPercent, rvzmCustom, false);
  else
    apply(DraftZoomPercent, DraftZoomMode, true);
}

void TsrvaDocumentInfo::Update() {
  TSViroZereEdit* SRV = SRVOfControl(rve);
  // Only the record of a page-layout editor's main document is updated; a header, footer or note
  // editor also leads to an SRV but is not its GetViroZereEdit.
  if (!SRV || SRV->GetViroZereEdit() != rve) return;
  SaveZoomForLayout(SRV);
  const TSRVViewProperty* VP = SRV->GetViewProperty();
  // Print and draft take the present zoom whatever the layout. The web percentage changes only
  // when the web layout is the current one, through the call above.
  PrintZoomPercent = DraftZoomPercent = VP->GetZoomPercent();
  PrintZoomMode = DraftZoomMode = VP->GetZoomMode();
}

// Answers the page-layout editor behind any control: the control itself, or the owner of an inner
// editor. A null control, or an ordinary editor outside a page layout, gives null.
TSViroZereEdit* SRVOfControl(TObject* Control) {
  if (auto* SRV = dynamic_cast<TSViroZereEdit*>(Control)) return SRV;
  if (auto* Edit = dynamic_cast<TCustomViroZereEdit*>(Control)) {
    // An editor opened inside another, such as one in a table cell, is traced to its root first,
    // since the link to the page layout is asked of the root's data.
    TCustomViroZereEdit* Root = Edit->GetRootEditor() ? Edit->GetRootEditor() : Edit;
    if (TCustomRVData* Data = Root->GetRVData())
      if (std::shared_ptr<IRVScaleViroZereInterface> Scale = Data->GetScaleViroZereInterface())
        return dynamic_cast<TSViroZereEdit*>(Scale->GetSViroZereEdit());
  }
  return nullptr;
}

// ---- TsrvAction -------------------------------------------------------------------------------

TAVRELO_CLASS_INFO(TsrvAction, TrvCustomAction)

TsrvAction::TsrvAction(TComponent* AOwner) : TrvCustomAction(AOwner) {}

// Takes the free-notification handler away: it holds a pointer to this action and must not outlive
// it.
TsrvAction::~TsrvAction() { SetControl(nullptr); }

void TsrvAction::SetControl(TSViroZereEdit* Value) {
  if (Value == FControl) return;
  // The old control's handler goes before the field is overwritten, else the action would stay
  // registered with a control it no longer knows.
  if (FControl) RemoveFreeNotifyHandler(FControl, this);
  FControl = Value;
  if (FControl)
    AddFreeNotifyHandler(FControl, this, [this](TComponent* Gone) {
      // Compared first, so the news of some other component's end does not clear a control
      // assigned since.
      if (static_cast<TComponent*>(FControl) == Gone) FControl = nullptr;
    });
}

// The order of choice is the action's own control, then the panel's default control, then the
// focused target. A default control settles the matter: when it belongs to no page-layout editor
// the answer is null and Target is not tried.
TSViroZereEdit* TsrvAction::GetTargetSRV(TObject* Target) const {
  if (FControl) return FControl;
  if (const TRVAControlPanel* Panel = GetControlPanel())
    if (Panel->GetDefaultControl()) return SRVOfControl(Panel->GetDefaultControl());
  return SRVOfControl(Target);
}

// For ExecuteTarget, which needs an editor: throws where GetTargetSRV gives null. The update
// methods use GetTargetSRV instead, because having no editor is a normal state there.
TSViroZereEdit* TsrvAction::TargetSRV(TObject* Target) const {
  TSViroZereEdit* SRV = GetTargetSRV(Target);
  if (!SRV) throw EInvalidCast(u"Invalid class typecast");
  return SRV;
}

bool TsrvAction::HandlesTarget(TObject* Target) { return GetTargetSRV(Target) != nullptr; }

bool TsrvAction::IsUsable() const {
  const TRVAControlPanel* Panel = GetControlPanel();
  // An action without a panel counts as allowed; its own disabled flag is still obeyed.
  return (!Panel || Panel->ActionsEnabled) && !FDisabled;
}

void TsrvAction::UpdateTarget(TObject* /*Target*/) {
  const TRVAControlPanel* Panel = GetControlPanel();
  // With a text interface only actions that allow it are enabled. Overrides that do not call this
  // method have to apply that rule themselves, as the header and note commands do through
  // InTextUI.
  SetEnabled(IsUsable() && (AllowedInTextUI() || !Panel || Panel->UserInterface != rvauiText));
}

void TsrvAction::Localize() {
  // Actions whose text comes from the general messages set FMessageID and leave this one empty, so
  // the base class names them.
  if (FSRVMessageID == srvam_Empty) {
    TrvCustomAction::Localize();
    return;
  }
  const TRVAControlPanel* Panel = GetControlPanel();
  SetCaption(GetSRVAMessage(FSRVMessageID, Panel));
  // The hint is taken as the message right after the caption, so in TSRVAMessageID each caption
  // used here must be followed directly by its hint.
  SetHint(GetSRVAMessage(static_cast<TSRVAMessageID>(FSRVMessageID + 1), Panel));
}

// ---- the commands that keep per-document state -------------------------------------------------

TAVRELO_CLASS_INFO(TsrvCustomActionThatNeedsDocProps, TsrvAction)

TsrvaDocumentInfo* TsrvCustomActionThatNeedsDocProps::GetDocumentInfo(TSViroZereEdit* Editor) const {
  // The record exists only where a save action keeps track of documents, and it is found by the
  // main editor. Callers must expect null and go on without remembered zoom.
  if (!FActionSave || !Editor) return nullptr;
  return dynamic_cast<TsrvaDocumentInfo*>(FActionSave->GetDoc(Editor->GetViroZereEdit()));
}

// Puts the editor into print layout for a job and notes what to put back. Painting stays off when
// this returns, and the notes are single fields of the action, so calls must be paired with
// RestoreDocProps and must not be nested.
void TsrvCustomActionThatNeedsDocProps::PrepareDocProps(TSViroZereEdit* Editor) {
  // The handler is parked for the time of the switch, so the temporary layout is not announced as
  // a change. The guard hands it back even when a step throws.
  FOldOnChange = std::move(Editor->OnChange);
  Editor->OnChange = nullptr;
  TAtExit back([&] {
    Editor->OnChange = std::move(FOldOnChange);
    FOldOnChange = nullptr;
  });
  TSRVPageProperty* PP = Editor->GetPageProperty();
  Editor->SetCanUpdate(false);
  // Done before the modified flag and the page settings are read, so that they are noted with the
  // active editor's text already saved.
  Editor->SaveActiveEditor();
  FOldModified = Editor->GetViroZereEdit()->GetModified();
  FOldPageFormat = PP->GetPageFormat();
  FOldPageWidth = PP->GetPageWidth();
  FOldPageHeight = PP->GetPageHeight();
  FOldAutoWidth = PP->AutoWidth;
  FOldPageViewMode = PP->PageViewMode;
  // Worked out before the flags are overwritten. A document already in print layout is spared the
  // new layout of its whole text.
  const bool layoutChanges = PP->AutoWidth || !PP->PageViewMode;
  PP->AutoWidth = false;
  if (!PP->PageViewMode) PP->SetPageViewMode(true);
  if (layoutChanges) Editor->UpdatePageWidth();
  PP->SetPageFormat(PP->GetPageFormat());
  // The temporary switch is not an edit, so whatever it did to the flag is taken back.
  Editor->GetViroZereEdit()->SetModified(FOldModified);
}

// RestorePageSize is true after printing, where the page must be as it was, and false after page
// setup, where a size chosen in the dialog has to survive the return to the old layout.
void TsrvCustomActionThatNeedsDocProps::RestoreDocProps(TSViroZereEdit* Editor, bool RestorePageSize) {
  FOldOnChange = std::move(Editor->OnChange);
  Editor->OnChange = nullptr;
  TAtExit back([&] {
    Editor->OnChange = std::move(FOldOnChange);
    FOldOnChange = nullptr;
    // Painting comes back last, after all settings are in place, so the temporary layout is not
    // seen on the screen.
    Editor->SetCanUpdate(true);
  });
  TSRVPageProperty* PP = Editor->GetPageProperty();
  if (RestorePageSize) {
    if (PP->GetPageWidth() != FOldPageWidth) PP->SetPageWidth(FOldPageWidth);
    if (PP->GetPageHeight() != FOldPageHeight) PP->SetPageHeight(FOldPageHeight);
    // The format follows the sizes: should setting a size alter the format, this comparison sees
    // it and puts the noted one back.
    if (PP->GetPageFormat() != FOldPageFormat) PP->SetPageFormat(FOldPageFormat);
  }
  // As in PrepareDocProps, the question is settled before the flags are assigned; afterwards both
  // sides would be equal.
  const bool layoutChanges = PP->AutoWidth != FOldAutoWidth || PP->PageViewMode != FOldPageViewMode;
  PP->AutoWidth = FOldAutoWidth;
  if (PP->PageViewMode != FOldPageViewMode) PP->SetPageViewMode(FOldPageViewMode);
  if (layoutChanges) Editor->UpdatePageWidth();
  Editor->GetViroZereEdit()->SetModified(FOldModified);
}

// ---- printing -----------------------------------------------------------------------------------

TAVRELO_CLASS_INFO(TsrvCustomPrintAction, TsrvCustomActionThatNeedsDocProps)
TAVRELO_CLASS_INFO(TsrvActionQuickPrint, TsrvCustomPrintAction)
TAVRELO_CLASS_INFO(TsrvActionPrint, TsrvCustomPrintAction)

void TsrvCustomPrintAction::UpdateTarget(TObject* /*Target*/) { SetEnabled(IsUsable()); }

// First is 1 or more for a range of pages; 0 means the whole document and then Last is not used.
// The caller must have put the editor into print layout before.
void TsrvCustomPrintAction::PrintThrough(TSViroZereEdit* Editor, int First, int Last, int Copies, bool Collate) {
  TSRVPrint print(nullptr);
  print.SetSViroZereEdit(Editor);
  // Declared after print and so run before its destruction: the link to the editor is cut while
  // both still exist.
  TAtExit unbind([&] { print.SetSViroZereEdit(nullptr); });
  print.SetPrintMode(srvpAuto);
  if (const TRVAControlPanel* Panel = GetControlPanel()) print.SetMetafileCompatibility(Panel->MetafileCompatibility);
  if (First > 0)
    print.PrintPages(First, Last, Title, Copies, Collate, rvpsAll, true);
  else
    print.Print(Title, Copies, Collate, rvpsAll, true);
}

TsrvActionQuickPrint::TsrvActionQuickPrint(TComponent* AOwner) : TsrvCustomPrintAction(AOwner) {
  FMessageID = rvam_act_QuickPrint;
}

void TsrvActionQuickPrint::ExecuteTarget(TObject* Target) {
  TSViroZereEdit* Editor = TargetSRV(Target);
  // Without a printer (and no file chosen before) the job has nowhere to go: the print dialog,
  // whose only choice is then a PDF file, asks for one.
  if (!AnyPrinterInstalled() && Printer()->GetOutputFileName().empty()) {
    // The dialog's answer is used only as consent to go on; the job below prints the whole
    // document once in any case.
    TPrintDialogRequest r;
    r.MinPage = 1;
    // At least 1, so an editor that reports no pages still gives a range from 1 to 1 and not an
    // upside-down one.
    r.MaxPage = r.ToPage = std::max(1, Editor->GetPageCount());
    if (!ExecutePrintDialog(r)) return;
  }
  // Only after the dialog, so cancelling it leaves the editor's layout untouched. The guard on the
  // next line puts the layout back also when printing throws.
  PrepareDocProps(Editor);
  TAtExit restore([&] { RestoreDocProps(Editor, true); });
  PrintThrough(Editor, 0, 0, 1, false);
}

TsrvActionPrint::TsrvActionPrint(TComponent* AOwner) : TsrvCustomPrintAction(AOwner) { FMessageID = rvam_act_Print; }

bool TsrvActionPrint::Print(TSViroZereEdit* Editor) {
  // An upside-down range of page numbers means that there is nothing to print. The answer is then
  // false, as after a cancelled dialog.
  if (!Editor || Editor->GetLastPageNo() < Editor->GetFirstPageNo()) return false;
  PrepareDocProps(Editor);
  TAtExit restore([&] { RestoreDocProps(Editor, true); });
  TPrintDialogRequest r;
  r.AllowPageNums = true;
  // The range is read after PrepareDocProps, so the numbers offered are those of the print layout
  // and not of the web or draft layout the user may be in.
  r.MinPage = r.FromPage = Editor->GetFirstPageNo();
  r.MaxPage = r.ToPage = Editor->GetLastPageNo();
  r.Collate = true;
  if (!ExecutePrintDialog(r)) return false;
  const int copies = r.Copies;
  r.Copies = 1;
  // Any choice other than a page range prints everything, told to PrintThrough by a first page of
  // 0.
  if (r.Range == pdrPageNums)
    PrintThrough(Editor, r.FromPage, r.ToPage, copies, r.Collate);
  else
    PrintThrough(Editor, 0, 0, copies, r.Collate);
  return true;
}

// ---- page setup -----------------------------------------------------------------------------------

TAVRELO_CLASS_INFO(TsrvActionPageSetup, TsrvCustomActionThatNeedsDocProps)

TsrvActionPageSetup::TsrvActionPageSetup(TComponent* AOwner) : TsrvCustomActionThatNeedsDocProps(AOwner) {
  FMessageID = rvam_act_PageSetup;
}

void TsrvActionPageSetup::ExecuteTarget(TObject* Target) {
  TSViroZereEdit* Editor = TargetSRV(Target);
  std::unique_ptr<TfrmSRVPageSetup> form(new TfrmSRVPageSetup(nullptr, GetControlPanel()));
  TCustomViroZereEdit* Inner = Editor->GetViroZereEdit();
  // A document that cannot be changed ends the command before any layout is touched, so there is
  // nothing to restore.
  if (!Inner->CanChange()) return;
  PrepareDocProps(Editor);
  // False keeps the page size set by the dialog; only the layout that the user worked in comes
  // back.
  TAtExit restore([&] { RestoreDocProps(Editor, false); });
  // The dialog opens in print layout, thanks to PrepareDocProps, and offers these four named
  // formats.
  form->Init(Editor, TSRVPageFormats{srvfmA4, srvfmA5, srvfmLetter, srvfmLegal});
  if (form->ShowModal() != mrOk) return;
  // Asked again, because the answer may have changed while the dialog was open.
  if (Inner->CanChange()) form->Apply(Editor);
  if (TsrvaDocumentInfo* Info = GetDocumentInfo(Editor)) Info->SaveZoomForLayout(Editor);
  if (OnChange) OnChange(this);
  Inner->Change();
}

// ---- layouts --------------------------------------------------------------------------------------

TAVRELO_CLASS_INFO(TsrvActionCustomLayout, TsrvCustomActionThatNeedsDocProps)
TAVRELO_CLASS_INFO(TsrvActionLayoutPrint, TsrvActionCustomLayout)
TAVRELO_CLASS_INFO(TsrvActionLayoutWeb, TsrvActionCustomLayout)
TAVRELO_CLASS_INFO(TsrvActionLayoutDraft, TsrvActionCustomLayout)

void TsrvActionCustomLayout::ExecuteTarget(TObject* Target) {
  TSViroZereEdit* Editor = TargetSRV(Target);
  TsrvaDocumentInfo* Info = GetDocumentInfo(Editor);
  // The zoom is saved under the layout being left. After ApplyLayout the flags would name the new
  // layout, and the old zoom would land in the wrong slot.
  if (Info) Info->SaveZoomForLayout(Editor);
  TCustomViroZereEdit* Inner = Editor->GetViroZereEdit();
  Editor->SetCanUpdate(false);
  // Page calculation is held as well as painting: ApplyLayout sets a dozen properties one after
  // another, and the pages need working out only once at the end.
  Editor->SetCanCalculatePage(false);
  const bool modified = Inner->GetModified();
  const bool autoWidth = Editor->GetPageProperty()->AutoWidth;
  {
    TAtExit restore([&] {
      // The text width follows the window only with AutoWidth: the main text is laid out again
      // only when that changed.
      if (Editor->GetPageProperty()->AutoWidth != autoWidth) Editor->UpdatePageWidth();
      // Follows the new flags, so the zoom last used in this layout returns. Without a document
      // record the zoom stays as it is.
      if (Info) Info->RestoreZoomForLayout(Editor);
      Inner->SetModified(modified);
      // Page calculation has to be on before the caret is placed and scrolled to, and painting
      // follows last so that the finished view is shown at once.
      Editor->SetCanCalculatePage(true);
      Editor->UpdateCaretAndScroll(true);
      Editor->SetCanUpdate(true);
    });
    ApplyLayout(Editor);
  }
  // Outside the block above on purpose: the guard has run by now, so those who listen find the new
  // layout complete.
  if (TRVAControlPanel* Panel = GetControlPanel()) Panel->DoOnViewChanged(this, Inner);
  if (OnExecuted) OnExecuted(this);
}

void TsrvActionCustomLayout::UpdateTarget(TObject* Target) {
  TsrvAction::UpdateTarget(Target);
  TSViroZereEdit* Editor = GetTargetSRV(Target);
  SetChecked(Editor && IsCurrentLayout(Editor));
}

TsrvActionLayoutPrint::TsrvActionLayoutPrint(TComponent* AOwner) : TsrvActionCustomLayout(AOwner) {
  FSRVMessageID = srvam_act_PrintLayout;
}

// Print layout shows the page itself: background, border, centring, and header and footer as this
// action's properties ask. Color and BoundLeftRight are the action's too, so an application can
// set them per command.
void TsrvActionLayoutPrint::ApplyLayout(TSViroZereEdit* Editor) {
  TSRVPageProperty* PP = Editor->GetPageProperty();
  TSRVViewProperty* VP = Editor->GetViewProperty();
  PP->AutoWidth = false;
  PP->SetPageViewMode(true);
  VP->ShowScrollHint = true;
  Editor->GetBackgroundProperty()->SetVisible(true);
  Editor->SetColor(Color);
  PP->BoundLeftRight = BoundLeftRight;
  PP->BorderPenStyle = psSolid;
  VP->SetAlignPageH(srvaphCenter);
  VP->SetAlignPageV(srvapvCenter);
  PP->SetHeaderVisible(HeaderVisible);
  PP->SetFooterVisible(FooterVisible);
}

bool TsrvActionLayoutPrint::IsCurrentLayout(TSViroZereEdit* Editor) const {
  // Page view alone decides. The web and draft tests both require it to be off and then part on
  // AutoWidth, so at most one of the three layout commands is checked.
  return Editor->GetPageProperty()->PageViewMode;
}

TsrvActionLayoutWeb::TsrvActionLayoutWeb(TComponent* AOwner) : TsrvActionCustomLayout(AOwner) {
  FSRVMessageID = srvam_act_WebLayout;
}

// Web layout hides what belongs to a page, including header and footer, and lets the text fill the
// window from its left and top edges without side bounds.
void TsrvActionLayoutWeb::ApplyLayout(TSViroZereEdit* Editor) {
  TSRVPageProperty* PP = Editor->GetPageProperty();
  TSRVViewProperty* VP = Editor->GetViewProperty();
  Editor->SetColor(clWhite);
  PP->SetPageViewMode(false);
  PP->BoundLeftRight = 0;
  VP->ShowScrollHint = false;
  Editor->GetBackgroundProperty()->SetVisible(false);
  VP->SetAlignPageH(srvaphLeft);
  VP->SetAlignPageV(srvapvTop);
  PP->BorderPenStyle = psClear;
  // This flag makes the text width follow the window, and it alone separates web from draft in
  // IsCurrentLayout. The custom layout command lays the text out again when it changes.
  PP->AutoWidth = true;
  PP->SetHeaderVisible(false);
  PP->SetFooterVisible(false);
}

bool TsrvActionLayoutWeb::IsCurrentLayout(TSViroZereEdit* Editor) const {
  const TSRVPageProperty* PP = Editor->GetPageProperty();
  return !PP->PageViewMode && PP->AutoWidth;
}

TsrvActionLayoutDraft::TsrvActionLayoutDraft(TComponent* AOwner) : TsrvActionCustomLayout(AOwner) {
  FSRVMessageID = srvam_act_Draft;
}

// Draft hides the page as web does but keeps the text at the page's width. It also keeps the
// scroll hint and this action's own side bounds.
void TsrvActionLayoutDraft::ApplyLayout(TSViroZereEdit* Editor) {
  TSRVPageProperty* PP = Editor->GetPageProperty();
  TSRVViewProperty* VP = Editor->GetViewProperty();
  Editor->SetColor(clWhite);
  PP->AutoWidth = false;
  PP->SetPageViewMode(false);
  PP->BorderPenStyle = psClear;
  PP->BoundLeftRight = BoundLeftRight;
  Editor->GetBackgroundProperty()->SetVisible(false);
  VP->ShowScrollHint = true;
  VP->SetAlignPageH(srvaphLeft);
  VP->SetAlignPageV(srvapvTop);
  PP->SetHeaderVisible(false);
  PP->SetFooterVisible(false);
}

bool TsrvActionLayoutDraft::IsCurrentLayout(TSViroZereEdit* Editor) const {
  const TSRVPageProperty* PP = Editor->GetPageProperty();
  return !PP->PageViewMode && !PP->AutoWidth;
}

// ---- page format ----------------------------------------------------------------------------------

TAVRELO_CLASS_INFO(TsrvActionPageFormat, TsrvCustomActionThatNeedsDocProps)

TsrvActionPageFormat::TsrvActionPageFormat(TComponent* AOwner) : TsrvCustomActionThatNeedsDocProps(AOwner) {
  FSRVMessageID = srvam_act_PageFormat;
}

// Caption and hint contain the size, so they are made anew here; the setters of width, height and
// units do the same for custom sizes.
void TsrvActionPageFormat::SetPageFormat(TSRVPageFormat Value) {
  FPageFormat = Value;
  Localize();
}
void TsrvActionPageFormat::SetPageWidth(TRVLength Value) {
  FPageWidth = Value;
  Localize();
}
void TsrvActionPageFormat::SetPageHeight(TRVLength Value) {
  FPageHeight = Value;
  Localize();
}
void TsrvActionPageFormat::SetUnits(TRVUnits Value) {
  FUnits = Value;
  Localize();
}

namespace {

// A custom size of the command, in the editor's units.
TRVLength InEditorUnits(TSViroZereEdit* Editor, TRVLength Value, TRVUnits Units) {
  // Goes through units per inch: 21 cm for an editor working in millimetres is 25.4 * 21 / 2.54 =
  // 210. The same factor serves widths and heights.
  return TSViroZereEdit::UnitsPerInchH(Editor->GetUnitsProgram()) * Value / TSViroZereEdit::UnitsPerInchH(Units);
}

// A layout change of the page: painting off, one undo group of the main editor, then one
// reformat and repaint whatever happens.
template <typename F>
void PageLayoutStep(TSViroZereEdit* Editor, F Body) {
  // The changes made in Body become one step for undo. Body should only use the editor's undoable
  // setters; the callers check beforehand that the document may be changed.
  TCustomViroZereEdit* Inner = Editor->GetViroZereEdit();
  Editor->SetCanUpdate(false);
  Inner->BeginUndoGroup(rvutLayout);
  Inner->SetUndoGroupMode(true);
  TAtExit done([&] {
    // The group is closed before the reformat, and Change comes last, so its listeners meet pages
    // already laid out and painting already on.
    Inner->SetUndoGroupMode(false);
    Editor->Reformat();
    Editor->SetCanUpdate(true);
    Inner->Change();
  });
  Body();
}

}  // namespace

void TsrvActionPageFormat::ExecuteTarget(TObject* Target) {
  TSViroZereEdit* Editor = TargetSRV(Target);
  if (!Editor->GetViroZereEdit()->CanChange()) return;
  // The page has this format already: nothing to do, and no empty undo step.
  const TSRVPageProperty* PP = Editor->GetPageProperty();
  // A named format is equal by its name alone. A custom one must also match in both sizes, within
  // 0.00001 because they pass through a floating-point conversion and may differ in the last
  // digits.
  if (PP->GetPageFormat() == FPageFormat &&
      (FPageFormat != srvfmCustom ||
       (std::fabs(static_cast<double>(PP->GetPageWidth() - InEditorUnits(Editor, FPageWidth, FUnits))) < 0.00001 &&
        std::fabs(static_cast<double>(PP->GetPageHeight() - InEditorUnits(Editor, FPageHeight, FUnits))) < 0.00001)))
    return;
  PageLayoutStep(Editor, [&] {
    // The format goes first: the sizes that follow then belong to a custom page. A named format
    // gets no sizes from here.
    Editor->SetIntPropertyEd(srvipPPPageFormat, FPageFormat, false);
    if (FPageFormat == srvfmCustom) {
      Editor->SetFloatPropertyEd(srvfpPPPageWidth, InEditorUnits(Editor, FPageWidth, FUnits), false);
      Editor->SetFloatPropertyEd(srvfpPPPageHeight, InEditorUnits(Editor, FPageHeight, FUnits), false);
    }
  });
  // The zoom is noted after the page has been laid out again, as the new size may have changed a
  // fitted zoom.
  if (TsrvaDocumentInfo* Info = GetDocumentInfo(Editor)) Info->SaveZoomForLayout(Editor);
}

void TsrvActionPageFormat::UpdateTarget(TObject* Target) {
  TsrvAction::UpdateTarget(Target);
  TSViroZereEdit* Editor = GetTargetSRV(Target);
  bool checked = false;
  if (Editor) {
    const TSRVPageProperty* PP = Editor->GetPageProperty();
    // The same test as in ExecuteTarget, so a command shown as checked is one that would do
    // nothing. Both places must keep the same tolerance.
    if (FPageFormat != srvfmCustom)
      checked = PP->GetPageFormat() == FPageFormat;
    else
      checked =
          PP->GetPageFormat() == srvfmCustom &&
          std::fabs(static_cast<double>(PP->GetPageWidth() - InEditorUnits(Editor, FPageWidth, FUnits))) < 0.00001 &&
          std::fabs(static_cast<double>(PP->GetPageHeight() - InEditorUnits(Editor, FPageHeight, FUnits))) < 0.00001;
  }
  SetChecked(checked);
}

void TsrvActionPageFormat::Localize() {
  const TRVAControlPanel* Panel = GetControlPanel();
  UnicodeString name;
  if (FPageFormat != srvfmCustom) {
    name = TfrmSRVPageSetup::PageFormatToCaption(FPageFormat);
  } else {
    char buf[64];
    // One decimal place each: 21 by 29.7 gives "21.0x29.7 " with the unit's name after it. Sizes
    // that differ only in the second place look alike here but are still told apart by the
    // commands.
    std::snprintf(buf, sizeof buf, "%.1fx%.1f ", static_cast<double>(FPageWidth), static_cast<double>(FPageHeight));
    name = Utf8ToUnicode(buf) + GetSRVAUnitsName(FUnits, Panel);
  }
  SetCaption(Format(GetSRVAMessage(srvam_act_PageFormat, Panel), {name}));
  // The hint's message takes the name in two places, the caption's in one.
  SetHint(Format(GetSRVAMessage(srvam_act_PageFormatH, Panel), {name, name}));
}

// ---- preview and zoom ---------------------------------------------------------------------------

TAVRELO_CLASS_INFO(TsrvActionPreview, TsrvAction)
TAVRELO_CLASS_INFO(TsrvActionCustomZoom, TsrvAction)
TAVRELO_CLASS_INFO(TsrvActionZoom, TsrvActionCustomZoom)
TAVRELO_CLASS_INFO(TsrvActionZoomPageWidth, TsrvActionCustomZoom)
TAVRELO_CLASS_INFO(TsrvActionZoomFullPage, TsrvActionCustomZoom)

TsrvActionPreview::TsrvActionPreview(TComponent* AOwner) : TsrvAction(AOwner) { FMessageID = rvam_act_Preview; }

void TsrvActionPreview::ExecuteTarget(TObject* Target) {
  TSViroZereEdit* Editor = TargetSRV(Target);
  TSRVViewProperty* VP = Editor->GetViewProperty();
  // A toggle around edit mode: from editing it goes to the preview, and from any other mode it
  // returns to editing.
  VP->SetViewMode(VP->ViewMode == srvvmEditMode ? srvvmPreviewMode : srvvmEditMode);
}

void TsrvActionPreview::UpdateTarget(TObject* Target) {
  TsrvAction::UpdateTarget(Target);
  TSViroZereEdit* Editor = GetTargetSRV(Target);
  SetChecked(Editor && Editor->GetViewProperty()->ViewMode == srvvmPreviewMode);
}

void TsrvActionCustomZoom::ExecuteTarget(TObject* Target) {
  TSViroZereEdit* Editor = TargetSRV(Target);
  TSRVViewProperty* VP = Editor->GetViewProperty();
  // The percentage matters only in custom mode. For the fitted modes it is left alone, since they
  // work out their own.
  if (FZoomMode == rvzmCustom) VP->SetZoomPercent(FZoomPercent);
  VP->SetZoomMode(FZoomMode);
  if (TRVAControlPanel* Panel = GetControlPanel()) Panel->DoOnViewChanged(this, Editor->GetViroZereEdit());
}

void TsrvActionCustomZoom::UpdateTarget(TObject* Target) {
  TSViroZereEdit* Editor = GetTargetSRV(Target);
  const TSRVViewProperty* VP = Editor ? Editor->GetViewProperty() : nullptr;
  // A fixed zoom can be chosen without looking at the layout. The fitted modes need an editor and
  // are off in web layout, where the text width follows the window and there is no page to fit.
  if (FZoomMode == rvzmCustom) {
    SetEnabled(IsUsable());
    SetChecked(VP && VP->GetZoomMode() == rvzmCustom &&
               srvactions_detail::SameZoom(VP->GetZoomPercent(), FZoomPercent));
  } else {
    SetEnabled(IsUsable() && Editor && !Editor->GetPageProperty()->AutoWidth);
    SetChecked(VP && VP->GetZoomMode() == FZoomMode);
  }
}

TsrvActionZoom::TsrvActionZoom(TComponent* AOwner) : TsrvActionCustomZoom(AOwner) {
  FSRVMessageID = srvam_act_Zoom;
  FZoomMode = rvzmCustom;
  FZoomPercent = 100;
}

void TsrvActionZoom::SetZoomPercent(float Value) {
  FZoomPercent = Value;
  Localize();
}

void TsrvActionZoom::Localize() {
  const TRVAControlPanel* Panel = GetControlPanel();
  // Rounded for the caption only, with halves going to the even number in the default rounding
  // mode: 62.5 is shown as 62. FZoomPercent keeps the fraction and is what gets applied and
  // compared.
  const int p = static_cast<int>(std::nearbyint(FZoomPercent));
  SetCaption(Format(GetSRVAMessage(srvam_act_Zoom, Panel), {p}));
  SetHint(Format(GetSRVAMessage(srvam_act_ZoomH, Panel), {p, p}));
}

TsrvActionZoomPageWidth::TsrvActionZoomPageWidth(TComponent* AOwner) : TsrvActionCustomZoom(AOwner) {
  FSRVMessageID = srvam_act_ZoomPageWidth;
  FZoomMode = rvzmPageWidth;
}

TsrvActionZoomFullPage::TsrvActionZoomFullPage(TComponent* AOwner) : TsrvActionCustomZoom(AOwner) {
  FSRVMessageID = srvam_act_ZoomFullPage;
  FZoomMode = rvzmFullPage;
}

// ---- orientation ----------------------------------------------------------------------------------

TAVRELO_CLASS_INFO(TsrvActionCustomOrientation, TsrvAction)
TAVRELO_CLASS_INFO(TsrvActionOrientationPortrait, TsrvActionCustomOrientation)
TAVRELO_CLASS_INFO(TsrvActionOrientationLandscape, TsrvActionCustomOrientation)

void TsrvActionCustomOrientation::ExecuteTarget(TObject* Target) {
  TSViroZereEdit* Editor = TargetSRV(Target);
  if (!Editor->GetViroZereEdit()->CanChange()) return;
  TSRVPageProperty* PP = Editor->GetPageProperty();
  // Both sizes are copied before the step begins, as the second assignment of the swap needs the
  // width from before the first.
  const TRVLength w = PP->GetPageWidth(), h = PP->GetPageHeight();
  // Only custom pages have their sizes exchanged here: 297 by 210 asked to be portrait becomes 210
  // by 297. A square page has w equal to h and never swaps.
  const bool swap = PP->GetPageFormat() == srvfmCustom &&
                    ((FOrientation == poPortrait && w > h) || (FOrientation == poLandscape && w < h));
  // Nothing contradicts the orientation: no empty undo step.
  if (!swap && PP->GetOrientation() == FOrientation) return;
  PageLayoutStep(Editor, [&] {
    if (swap) {
      Editor->SetFloatPropertyEd(srvfpPPPageWidth, h, false);
      Editor->SetFloatPropertyEd(srvfpPPPageHeight, w, false);
    }
    // Asked inside the step, after the swap, so the flag is written only if it still differs and
    // the undo step holds no idle entry.
    if (PP->GetOrientation() != FOrientation) Editor->SetIntPropertyEd(srvipPPOrientation, FOrientation, false);
  });
}

void TsrvActionCustomOrientation::UpdateTarget(TObject* Target) {
  TsrvAction::UpdateTarget(Target);
  TSViroZereEdit* Editor = GetTargetSRV(Target);
  bool checked = false;
  if (Editor) {
    const TSRVPageProperty* PP = Editor->GetPageProperty();
    // A named format is judged by its orientation flag, a custom page by its shape. A square
    // custom page leaves both orientation commands unchecked.
    if (PP->GetPageFormat() != srvfmCustom)
      checked = PP->GetOrientation() == FOrientation;
    else if (PP->GetPageWidth() < PP->GetPageHeight())
      checked = FOrientation == poPortrait;
    else if (PP->GetPageWidth() > PP->GetPageHeight())
      checked = FOrientation == poLandscape;
  }
  SetChecked(checked);
}

TsrvActionOrientationPortrait::TsrvActionOrientationPortrait(TComponent* AOwner) : TsrvActionCustomOrientation(AOwner) {
  FSRVMessageID = srvam_act_Portrait;
  FOrientation = poPortrait;
}

TsrvActionOrientationLandscape::TsrvActionOrientationLandscape(TComponent* AOwner)
    : TsrvActionCustomOrientation(AOwner) {
  FSRVMessageID = srvam_act_Landscape;
  FOrientation = poLandscape;
}

// ---- header, footer, main text and notes ------------------------------------------------------------

TAVRELO_CLASS_INFO(TsrvActionEditHeader, TsrvAction)
TAVRELO_CLASS_INFO(TsrvActionEditFooter, TsrvAction)
TAVRELO_CLASS_INFO(TsrvActionEditMain, TsrvAction)
TAVRELO_CLASS_INFO(TsrvActionReturnToNote, TsrvAction)
TAVRELO_CLASS_INFO(TsrvActionEditNote, TsrvAction)
TAVRELO_CLASS_INFO(TsrvActionLineNumbers, TsrvAction)

namespace {

// Without a panel the answer is false, so an action used alone is not held back by this rule.
bool InTextUI(const TRVAControlPanel* Panel) { return Panel && Panel->UserInterface == rvauiText; }

}  // namespace

TsrvActionEditHeader::TsrvActionEditHeader(TComponent* AOwner) : TsrvAction(AOwner) {
  FSRVMessageID = srvam_act_EditHeader;
}

void TsrvActionEditHeader::ExecuteTarget(TObject* Target) {
  TSViroZereEdit* Editor = TargetSRV(Target);
  Editor->StartEditing(srvrveHeader);
  // Starting the header can move the place of editing to another part of the page, so the view is
  // brought to the caret.
  Editor->UpdateCaretAndScroll(true);
}

void TsrvActionEditHeader::UpdateTarget(TObject* Target) {
  TSViroZereEdit* Editor = GetTargetSRV(Target);
  // Off while the header is already being edited. A header editor that does not exist yet does not
  // block the command, since then it cannot be the active one.
  SetEnabled(IsUsable() && !InTextUI(GetControlPanel()) && Editor && Editor->GetPageProperty()->HeaderVisible &&
             (!Editor->GetRVHeader() || Editor->GetActiveEditor() != Editor->GetRVHeader()));
}

TsrvActionEditFooter::TsrvActionEditFooter(TComponent* AOwner) : TsrvAction(AOwner) {
  FSRVMessageID = srvam_act_EditFooter;
}

void TsrvActionEditFooter::ExecuteTarget(TObject* Target) {
  TSViroZereEdit* Editor = TargetSRV(Target);
  Editor->StartEditing(srvrveFooter);
  Editor->UpdateCaretAndScroll(true);
}

void TsrvActionEditFooter::UpdateTarget(TObject* Target) {
  TSViroZereEdit* Editor = GetTargetSRV(Target);
  // The header's rule applied to the footer: it must be visible and not already active, and a
  // missing footer editor counts as not active.
  SetEnabled(IsUsable() && !InTextUI(GetControlPanel()) && Editor && Editor->GetPageProperty()->FooterVisible &&
             (!Editor->GetRVFooter() || Editor->GetActiveEditor() != Editor->GetRVFooter()));
}

TsrvActionEditMain::TsrvActionEditMain(TComponent* AOwner) : TsrvAction(AOwner) { FSRVMessageID = srvam_act_EditMain; }

void TsrvActionEditMain::ExecuteTarget(TObject* Target) {
  TSViroZereEdit* Editor = TargetSRV(Target);
  Editor->StartEditing(srvrveMain);
  Editor->UpdateCaretAndScroll(true);
}

void TsrvActionEditMain::UpdateTarget(TObject* Target) {
  TSViroZereEdit* Editor = GetTargetSRV(Target);
  // The editors are told apart without finishing a layout that goes on in parts.
  SetEnabled(IsUsable() && Editor && Editor->GetActiveEditor() != Editor->MainEditor());
}

TsrvActionReturnToNote::TsrvActionReturnToNote(TComponent* AOwner) : TsrvAction(AOwner) {
  FSRVMessageID = srvam_act_ReturnToNote;
}

void TsrvActionReturnToNote::ExecuteTarget(TObject* Target) { TargetSRV(Target)->ReturnToNote(); }

void TsrvActionReturnToNote::UpdateTarget(TObject* Target) {
  TSViroZereEdit* Editor = GetTargetSRV(Target);
  // Enabled only while a note is being edited; elsewhere there is no place in the text to go back
  // to.
  SetEnabled(IsUsable() && Editor && Editor->GetCurrentNote());
}

TsrvActionEditNote::TsrvActionEditNote(TComponent* AOwner) : TsrvAction(AOwner) { FMessageID = rvam_act_EditNote; }

namespace {

bool IsNote(TCustomRVItemInfo* Item) { return dynamic_cast<TCustomRVNoteItemInfo*>(Item) != nullptr; }

// The caret where a person goes on with the note's text: after the note's own number and the space
// that follows it (a note without a number, such as a text box, at its start).
void PlaceCaretAtNoteText(TCustomViroZereEdit* NoteEditor) {
  // An empty editor has no item 0, so the positions asked for below would not exist.
  if (NoteEditor->GetItemCount() == 0) return;
  int item = 0, offs = NoteEditor->GetOffsBeforeItem(0);
  // Receives the start of the document in item and offs and moves them past the number where there
  // is one. The equal ends on the next line make a caret and not a selection.
  RVNoteTextStart(NoteEditor->GetRVData(), item, offs);
  NoteEditor->SetSelectionBounds(item, offs, item, offs);
}

}  // namespace

void TsrvActionEditNote::ExecuteTarget(TObject* Target) {
  TSViroZereEdit* Editor = TargetSRV(Target);
  TCustomViroZereEdit* Top = Editor->GetActiveEditor() ? Editor->GetActiveEditor()->GetTopLevelEditor() : nullptr;
  if (!Top) return;
  // Catches Top by reference, so after Top is assigned again it answers for the new editor. An
  // item number below 0 means there is no current item to ask for.
  auto current = [&]() -> TCustomRVItemInfo* { return Top->GetCurItemNo() >= 0 ? Top->GetCurrentItem() : nullptr; };
  // When the caret is not at a note, it is sent on to the next item of these four kinds. The
  // command thus works from anywhere before a note.
  if (!IsNote(current())) Editor->NextCurItem({ItemKindFootnote, ItemKindEndnote, ItemKindSidenote, ItemKindTextBox});
  // Read again because the search may have ended in another inner editor, such as one in a
  // different table cell; the old Top would then give the wrong item.
  Top = Editor->GetActiveEditor()->GetTopLevelEditor();
  if (IsNote(current())) {
    if (TCustomViroZereEdit* NoteEditor = Editor->StartEditNote(Top->GetRVData(), Top->GetCurItemNo(),
                                                                /*ScrollToNote=*/true))
      PlaceCaretAtNoteText(NoteEditor);
    return;
  }
  // Reached when no note was found: a beep, if the style sheet has sounds on, and the caret's
  // document is not changed.
  if (Editor->GetActiveEditor()->GetStyle() && Editor->GetActiveEditor()->GetStyle()->UseSound) MessageBeep(0);
}

void TsrvActionEditNote::UpdateTarget(TObject* Target) {
  TSViroZereEdit* Editor = GetTargetSRV(Target);
  bool enabled =
      IsUsable() && !InTextUI(GetControlPanel()) && Editor && Editor->GetActiveEditor() == Editor->MainEditor();
  if (enabled) {
    // The items, not the lines: a layout that goes on in parts is left to go on.
    TCustomViroZereEdit* Main = Editor->MainEditor();
    // The same hidden-text choice as the view's: with hidden text not shown, the search is told
    // so, and the command follows what the user can see.
    enabled = Main->GetRVData()->HasNote(Main->GetOptions().Contains(rvoShowHiddenText));
  }
  SetEnabled(enabled);
}

TsrvActionLineNumbers::TsrvActionLineNumbers(TComponent* AOwner) : TsrvAction(AOwner) {
  FMessageID = rvam_act_LineNumbers;
}

void TsrvActionLineNumbers::ExecuteTarget(TObject* Target) {
  TSRVLineNumberProperty* LN = TargetSRV(Target)->GetLineNumberProperty();
  // Line numbers are toggled in the view directly, without a check that the document can be
  // changed and without an undo group.
  LN->SetVisible(!LN->GetVisible());
}

void TsrvActionLineNumbers::UpdateTarget(TObject* Target) {
  TsrvAction::UpdateTarget(Target);
  TSViroZereEdit* Editor = GetTargetSRV(Target);
  SetChecked(Editor && Editor->GetLineNumberProperty()->GetVisible());
}

// ---- thumbnails -----------------------------------------------------------------------------------

TAVRELO_CLASS_INFO(TsrvActionThumbnails, TsrvAction)

TsrvActionThumbnails::TsrvActionThumbnails(TComponent* AOwner) : TsrvAction(AOwner) {
  FSRVMessageID = srvam_act_Thumbnails;
}

void TsrvActionThumbnails::ExecuteTarget(TObject* Target) {
  TSViroZereEdit* Editor = TargetSRV(Target);
  if (!PageScroll) return;
  // Three cases: a strip showing this editor is released, a free strip is given this editor, and a
  // strip busy with another editor is left to it without telling OnExecuted.
  if (PageScroll->GetSViroZereEdit() == Editor)
    PageScroll->SetSViroZereEdit(nullptr);
  else if (!PageScroll->GetSViroZereEdit())
    PageScroll->SetSViroZereEdit(Editor);
  else
    return;
  // Brings the check mark up to date at once, not at the next round of updates.
  UpdateTarget(Target);
  if (OnExecuted) OnExecuted(this);
}

void TsrvActionThumbnails::UpdateTarget(TObject* Target) {
  TSViroZereEdit* Editor = GetTargetSRV(Target);
  SetEnabled(IsUsable() && PageScroll);
  // GetEnabled comes first and stands for the null test: the line above enables the action only
  // with a PageScroll, which is then used.
  SetChecked(GetEnabled() && Editor && PageScroll->GetSViroZereEdit() == Editor);
}

// ---- notes and text boxes -------------------------------------------------------------------------

TAVRELO_CLASS_INFO(TsrvActionInsertNote, TsrvAction)
TAVRELO_CLASS_INFO(TsrvActionInsertFootnote, TsrvActionInsertNote)
TAVRELO_CLASS_INFO(TsrvActionInsertEndnote, TsrvActionInsertNote)

TAVRELO_CLASS_INFO(TsrvActionCustomInsertSidenote, TsrvActionInsertNote)

const TClassInfo& TsrvActionInsertSidenote::StaticClassInfo() {
  using T = TsrvActionInsertSidenote;
  // Built once, at the first call. Each StoredIf compares with the name the constructor sets, so
  // unchanged names are not written; a default altered in one place must be altered in the other,
  // or saved forms would load with the wrong name.
  static const TClassInfo info =
      TClassInfoBuilder<T>(u"TsrvActionInsertSidenote", &TsrvActionCustomInsertSidenote::StaticClassInfo())
          .String(u"StyleTemplateName", &T::GetStyleTemplateName, &T::SetStyleTemplateName)
          .StoredIf([](T& a) { return a.GetStyleTemplateName() != u"Sidenote Text"; })
          .String(u"RefStyleTemplateName", &T::GetRefStyleTemplateName, &T::SetRefStyleTemplateName)
          .StoredIf([](T& a) { return a.GetRefStyleTemplateName() != u"Sidenote Reference"; })
          .Build();
  return info;
}

const TClassInfo& TsrvActionInsertTextBox::StaticClassInfo() {
  using T = TsrvActionInsertTextBox;
  // Only the text's template name is described here. A text box does not open with a number, so
  // its reference template is not offered as a property.
  static const TClassInfo info =
      TClassInfoBuilder<T>(u"TsrvActionInsertTextBox", &TsrvActionCustomInsertSidenote::StaticClassInfo())
          .String(u"StyleTemplateName", &T::GetStyleTemplateName, &T::SetStyleTemplateName)
          .StoredIf([](T& a) { return a.GetStyleTemplateName() != u"Normal"; })
          .Build();
  return info;
}

TsrvActionInsertNote::TsrvActionInsertNote(TComponent* AOwner)
    : TsrvAction(AOwner), FNoteHelper(std::make_unique<TrvActionNoteHelper>()) {}

TsrvActionInsertNote::~TsrvActionInsertNote() = default;

std::unique_ptr<TCustomRVNoteItemInfo> TsrvActionInsertNote::CreateNote(TCustomViroZereEdit* Editor) {
  TCustomViroZereEdit* Top = Editor->GetTopLevelEditor();
  // The style of the note's mark is derived from the text style at the caret, so it is asked of
  // the innermost editor, the one that holds the caret.
  const int refStyle = FNoteHelper->GetNoteRefStyleNo(Editor, Top->GetCurTextStyleNo());
  return NewNoteItem(Top->GetRVData(), refStyle);
}

void TsrvActionInsertNote::ExecuteTarget(TObject* Target) {
  TSViroZereEdit* Editor = TargetSRV(Target);
  TCustomViroZereEdit* Active = Editor->GetActiveEditor();
  if (!Active) return;
  TCustomViroZereEdit* Top = Active->GetTopLevelEditor();
  // Inside a note: a reference to its own number.
  if (Editor->GetCurrentNote()) {
    // Reached with the caret in a note, where a second note is not nested. The reference takes its
    // style from the text around it.
    const int refStyle = FNoteHelper->GetNoteRefStyleNo(Active, Top->GetCurTextStyleNo());
    Active->InsertItem(u"", new TRVNoteReferenceItemInfo(Top->GetRVData(), refStyle));
    return;
  }
  std::unique_ptr<TCustomRVNoteItemInfo> note = CreateNote(Active);
  int textStyle = 0, paraStyle = 0;
  FNoteHelper->GetNoteTextStyles(Active, textStyle, paraStyle);
  TRVNoteData* doc = note->GetDocument();
  if (dynamic_cast<TRVTextBoxItemInfo*>(note.get())) {
    // A text box has no number: it starts as one empty paragraph in the chosen styles, ready for
    // typing.
    doc->AddNL(u"", textStyle, paraStyle);
  } else {
    // The note's text opens with its own number.
    auto ref = std::make_unique<TRVNoteReferenceItemInfo>(doc, FNoteHelper->GetNoteRefStyleNo(Active, textStyle));
    // The reference opens the note's first paragraph. The space added after it has -1 in place of
    // a paragraph style, which keeps it in the same paragraph.
    ref->ParaNo = paraStyle;
    doc->AddItem(u"", ref.release());
    doc->AddNL(u" ", textStyle, -1);
  }
  // Ownership leaves the pointer here whatever the answer, so note must not be used below. When
  // the editor refuses the item, there is no note to open.
  if (!Active->InsertItem(u"", note.release())) return;
  // Asked again, since inserting may have changed which editor is innermost. Its current item is
  // now the new note, which StartEditNote needs to find.
  Top = Active->GetTopLevelEditor();
  TCustomViroZereEdit* NoteEditor = Editor->StartEditNote(Top->GetRVData(), Top->GetCurItemNo(), true);
  if (!NoteEditor || NoteEditor->GetItemCount() == 0) return;
  // The caret goes behind the last item, so in a numbered note typing begins after the number and
  // its space.
  const int last = NoteEditor->GetItemCount() - 1;
  const int offs = NoteEditor->GetOffsAfterItem(last);
  NoteEditor->SetSelectionBounds(last, offs, last, offs);
}

void TsrvActionInsertNote::UpdateTarget(TObject* Target) {
  TSViroZereEdit* Editor = GetTargetSRV(Target);
  TCustomViroZereEdit* Active = Editor ? Editor->GetActiveEditor() : nullptr;
  bool enabled = IsUsable() && !InTextUI(GetControlPanel()) && Active;
  // Kinds of note that are not allowed in a header or footer are off while one of those is active.
  // The null tests keep a missing header or footer from being taken for the active editor.
  if (enabled && !AllowedInHeaderFooter() &&
      ((Editor->GetRVHeader() && Active == Editor->GetRVHeader()) ||
       (Editor->GetRVFooter() && Active == Editor->GetRVFooter())))
    enabled = false;
  // Inside a note only the command of the same kind stays enabled, because there ExecuteTarget
  // inserts a reference to that note. Text boxes have no number to refer to, so they are excluded
  // even for their own command.
  if (enabled && Editor->GetRVNote() && Active == Editor->GetRVNote()) {
    TCustomRVItemInfo* note = Editor->GetCurrentNote();
    if (!note || !IsOfNoteClass(note) || dynamic_cast<TRVTextBoxItemInfo*>(note)) enabled = false;
  }
  // A partly selected item leaves no plain place for inserting, so the command is off.
  if (enabled && Active->GetTopLevelEditor()->GetEditRVData()->FPartialSelectedItem) enabled = false;
  SetEnabled(enabled);
}

TsrvActionInsertFootnote::TsrvActionInsertFootnote(TComponent* AOwner) : TsrvActionInsertNote(AOwner) {
  FMessageID = rvam_act_InsertFootnote;
  FNoteHelper->RefStyleTemplateName = u"footnote reference";
  FNoteHelper->DocStyleTemplateName = u"footnote text";
}

std::unique_ptr<TCustomRVNoteItemInfo> TsrvActionInsertFootnote::NewNoteItem(TCustomRVData* Data,
                                                                             int TextStyleNo) const {
  // Only the class of the item differs between the note commands; styles, document text and
  // insertion are shared in TsrvActionInsertNote.
  return std::make_unique<TRVFootnoteItemInfo>(Data, TextStyleNo, 1, false);
}

bool TsrvActionInsertFootnote::IsOfNoteClass(const TCustomRVItemInfo* Item) const {
  // An exact comparison of types: a class derived from the footnote would not count. The null test
  // must come first, since typeid of a dereferenced null pointer throws.
  return Item && typeid(*Item) == typeid(TRVFootnoteItemInfo);
}

TsrvActionInsertEndnote::TsrvActionInsertEndnote(TComponent* AOwner) : TsrvActionInsertNote(AOwner) {
  FMessageID = rvam_act_InsertEndnote;
  FNoteHelper->RefStyleTemplateName = u"endnote reference";
  FNoteHelper->DocStyleTemplateName = u"endnote text";
}

std::unique_ptr<TCustomRVNoteItemInfo> TsrvActionInsertEndnote::NewNoteItem(TCustomRVData* Data,
                                                                            int TextStyleNo) const {
  return std::make_unique<TRVEndnoteItemInfo>(Data, TextStyleNo, 1, false);
}

bool TsrvActionInsertEndnote::IsOfNoteClass(const TCustomRVItemInfo* Item) const {
  return Item && typeid(*Item) == typeid(TRVEndnoteItemInfo);
}

namespace {

// Box lengths kept in From units, brought to To units.
void ConvertBoxUnits(TRVBoxProperties& Properties, TRVBoxPosition& Position, TRVStyleUnits From, TRVStyleUnits To) {
  // Equal units are the common case and leave the values bit for bit as they were.
  if (From == To) return;
  // A passing style sheet that serves only to tell the conversion which units the values are in
  // now; both objects are measured with the same one.
  TRVStyle measure(nullptr);
  measure.Units = From;
  Properties.ConvertToDifferentUnits(To, &measure);
  Position.ConvertToDifferentUnits(To, &measure);
}

// Without a panel, lengths kept by the actions are taken as pixels.
TRVStyleUnits ProgramUnits(const TRVAControlPanel* Panel) { return Panel ? Panel->UnitsProgram : rvstuPixels; }

}  // namespace

TsrvActionCustomInsertSidenote::TsrvActionCustomInsertSidenote(TComponent* AOwner) : TsrvActionInsertNote(AOwner) {}

TsrvActionCustomInsertSidenote::~TsrvActionCustomInsertSidenote() = default;

void TsrvActionCustomInsertSidenote::MakeBoxObjects() {
  // Both calls are virtual, so this runs from the constructors of the concrete actions: in the
  // base constructor they could not reach the derived versions. A new descendant must call it too,
  // or CreateNote would work on null pointers.
  FBoxProperties = CreateBoxProperties();
  FBoxPosition = CreateBoxPosition();
}

std::unique_ptr<TCustomRVNoteItemInfo> TsrvActionCustomInsertSidenote::CreateNote(TCustomViroZereEdit* Editor) {
  std::unique_ptr<TCustomRVNoteItemInfo> note = TsrvActionInsertNote::CreateNote(Editor);
  // An unchecked cast: NewNoteItem of each descendant must make a TRVSidenoteItemInfo or a class
  // derived from it.
  auto* box = static_cast<TRVSidenoteItemInfo*>(note.get());
  box->BoxProperties.Assign(FBoxProperties.get());
  box->BoxPosition.Assign(FBoxPosition.get());
  // Converts the note's copies and not the action's own objects, which stay in the panel's units
  // for the next note. Without a style sheet the values go in unconverted.
  if (TRVStyle* Sheet = Editor->GetStyle())
    ConvertBoxUnits(box->BoxProperties, box->BoxPosition, ProgramUnits(GetControlPanel()), Sheet->Units);
  return note;
}

void TsrvActionCustomInsertSidenote::ConvertToPixels() {
  TsrvActionInsertNote::ConvertToPixels();
  // The source units are read from the panel, so this must run before the panel itself is switched
  // to pixels; afterwards both units would be equal and nothing would be converted.
  ConvertBoxUnits(*FBoxProperties, *FBoxPosition, ProgramUnits(GetControlPanel()), rvstuPixels);
}

void TsrvActionCustomInsertSidenote::ConvertToTwips() {
  TsrvActionInsertNote::ConvertToTwips();
  // The same order applies as for pixels: the panel still has to hold the old units at this
  // moment.
  ConvertBoxUnits(*FBoxProperties, *FBoxPosition, ProgramUnits(GetControlPanel()), rvstuTwips);
}

TsrvActionInsertSidenote::TsrvActionInsertSidenote(TComponent* AOwner) : TsrvActionCustomInsertSidenote(AOwner) {
  FMessageID = rvam_act_InsertSidenote;
  FNoteHelper->RefStyleTemplateName = u"Sidenote Reference";
  FNoteHelper->DocStyleTemplateName = u"Sidenote Text";
  MakeBoxObjects();
}

std::unique_ptr<TCustomRVNoteItemInfo> TsrvActionInsertSidenote::NewNoteItem(TCustomRVData* Data,
                                                                             int TextStyleNo) const {
  return std::make_unique<TRVSidenoteItemInfo>(Data, TextStyleNo, 1, false);
}

bool TsrvActionInsertSidenote::IsOfNoteClass(const TCustomRVItemInfo* Item) const {
  // Exactness matters here: CreateNote treats text boxes as sidenotes by class, so a dynamic_cast
  // would also accept a text box.
  return Item && typeid(*Item) == typeid(TRVSidenoteItemInfo);
}

std::unique_ptr<TRVABoxProperties> TsrvActionInsertSidenote::CreateBoxProperties() {
  return std::make_unique<TRVASidenoteBoxProperties>(this);
}

std::unique_ptr<TRVABoxPosition> TsrvActionInsertSidenote::CreateBoxPosition() {
  return std::make_unique<TRVASidenoteBoxPosition>(this);
}

TsrvActionInsertTextBox::TsrvActionInsertTextBox(TComponent* AOwner) : TsrvActionCustomInsertSidenote(AOwner) {
  FMessageID = rvam_act_InsertTextBox;
  FNoteHelper->RefStyleTemplateName = u"Sidenote Reference";
  // The text of a box starts in the plain template, unlike the other notes, which have templates
  // of their own. The same name stands in StaticClassInfo as the value that is not stored.
  FNoteHelper->DocStyleTemplateName = u"Normal";
  MakeBoxObjects();
}

std::unique_ptr<TCustomRVNoteItemInfo> TsrvActionInsertTextBox::NewNoteItem(TCustomRVData* Data,
                                                                            int TextStyleNo) const {
  return std::make_unique<TRVTextBoxItemInfo>(Data, TextStyleNo, 1, false);
}

bool TsrvActionInsertTextBox::IsOfNoteClass(const TCustomRVItemInfo* Item) const {
  return Item && typeid(*Item) == typeid(TRVTextBoxItemInfo);
}

std::unique_ptr<TRVABoxProperties> TsrvActionInsertTextBox::CreateBoxProperties() {
  return std::make_unique<TRVASimpleTextBoxProperties>(this);
}

std::unique_ptr<TRVABoxPosition> TsrvActionInsertTextBox::CreateBoxPosition() {
  return std::make_unique<TRVASimpleTextBoxPosition>(this);
}

void RegisterPageLayoutActions() {
  // Registers the four insertion commands by their class descriptions. It has to run before
  // anything looks these classes up by name; a further concrete note command needs its entry here.
  for (const TClassInfo* cls :
       {&TsrvActionInsertFootnote::StaticClassInfo(), &TsrvActionInsertEndnote::StaticClassInfo(),
        &TsrvActionInsertSidenote::StaticClassInfo(), &TsrvActionInsertTextBox::StaticClassInfo()})
    RegisterClass(*cls);
}
