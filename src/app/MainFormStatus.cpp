// The main window's handlers around the editors: status bar texts and hints, progress, zoom and
// units boxes, margins, searching and browsing by object kind, the smart popup button,
// hyperlinks, the font boxes, the colour pickers, thumbnails and spelling.
#include <algorithm>
#include <cmath>

#include "app/MainForm.h"

#include "app/MainFormCommandTables.h"
#include "app/uSettings.h"
#include "engine/document/RVItem.h"
#include "engine/editor/RVEdit.h"
#include "engine/foundation/RVUni.h"
#include "engine/styles/FontInfo.h"
#include "engine/tables/RVTable.h"
#include "formats/rtf/RVOfficeCnv.h"
#include "pagelayout/SRVPageProperty.h"
#include "pagelayout/SclRView.h"
#include "platform/base/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/FontCombos.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Widgets.h"
#include "spelling/RVHunSpell.h"
#include "spelling/RVHunSpellHelper.h"
#include "ui/actions/RVAColorActions.h"
#include "ui/actions/RVAFindActions.h"
#include "ui/actions/RVAFontActions.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/RVAHyperlinkActions.h"
#include "ui/actions/RVAInsertTable.h"
#include "ui/actions/RVAPopupMenu.h"
#include "ui/actions/SRVActions.h"
#include "ui/actions/dialogs/RVStyleTemplateCombo.h"
#include "ui/companions/SRVBrowse.h"
#include "ui/companions/SRVPageScroll.h"
#include "ui/companions/SRVToolBar.h"
#include "ui/companions/SRVToolWindow.h"
#include "ui/companions/SclRVRuler.h"
#include "ui/texts/RVALocalize.h"
#include "ui/texts/SRVALocalize.h"

// ---- status bar and hints -----------------------------------------------------------------------

void TMainForm::SViroZereEdit1CurrentPageChange(TObject* Sender) {
  if (!stat1 || !ActiveEditor || Sender != ActiveEditor) return;
  stat1->SetPanelText(1, RVAFormat(GetSRVAMessage(srvam_PageMofN, RVAControlPanel1),
                                   {ActiveEditor->GetCurrentPage(), ActiveEditor->GetPageCount()}));
  // The caret's line counts from its page: a document laid out anew (just opened) has one now.
  UpdateLineColPanels();
}

void TMainForm::UpdateLineColPanels() {
  int line = 0, col = 0;
  ActiveEditor->GetCurrentLineCol(line, col);
  stat1->SetPanelText(2, RVAFormat(GetSRVAMessage(srvam_LineX, RVAControlPanel1), {line}));
  stat1->SetPanelText(3, RVAFormat(GetSRVAMessage(srvam_ColX, RVAControlPanel1), {col}));
}

void TMainForm::LaterLineColPanels() {
  // One message for each move (a key moves the caret once or twice): the bar reads the caret's
  // place when the message comes, and an unchanged text paints nothing. A message lost with the
  // window leaves nothing behind to wait for.
  if (HandleAllocated() && PostQuietMessage(GetHandle(), WM_MAIN_LINECOLPANELS, 0, 0)) return;
  UpdateLineColPanels();
}

void TMainForm::SViroZereEdit1PageScrolled(TObject* Sender) {
  if (!stat1 || !ActiveEditor || Sender != ActiveEditor) return;
  stat1->SetPanelText(0,
                      RVAFormat(GetSRVAMessage(srvam_ViewPageX, RVAControlPanel1), {ActiveEditor->GetScrolledPage()}));
}

void TMainForm::SViroZereEdit1CaretMove(TObject* Sender) {
  if (!stat1 || !ActiveEditor) return;
  // The page-layout control tells of the inner editor whose caret moved (the main text, a header,
  // footer or note, or the document of a table cell being edited in them); a change of the
  // active editor comes from the control itself.
  TCustomViroZereEdit* inner = ActiveEditor->GetActiveEditor();
  if (Sender != ActiveEditor && (!inner || (Sender != inner && Sender != inner->GetTopLevelEditor()))) return;
  LaterLineColPanels();
  UpdateSmartPopup();
  UpdateFontBoxes();
}

void TMainForm::SViroZereEdit1ChangeActiveEditor(TObject* Sender, TCustomViroZereEdit*) {
  SViroZereEdit1CaretMove(Sender);
}

void TMainForm::ShowHintInStatusBar(TObject*) {
  if (!stat1) return;
  const UnicodeString hint = GetLongHint(ApplicationHint);
  stat1->SetSimpleText(hint);
  stat1->SetSimplePanel(!hint.empty());
  stat1->Repaint();
}

void TMainForm::SetApplicationHint(const UnicodeString& Hint) {
  ApplicationHint = Hint;
  ShowHintInStatusBar(this);
}

// ---- progress and printing ----------------------------------------------------------------------

void TMainForm::ProgressStart() {
  if (!ProgressBar1) return;
  ProgressBar1->SetPosition(0);
  ProgressBar1->SetVisible(true);
}

void TMainForm::ProgressSet(int Percent) {
  if (!ProgressBar1) return;
  ProgressBar1->SetPosition(Percent);
  ProgressBar1->Repaint();
}

void TMainForm::ProgressEnd() {
  if (!ProgressBar1) return;
  ProgressBar1->SetPosition(100);
  ProgressBar1->Repaint();
  ProgressBar1->SetVisible(false);
}

void TMainForm::SViroZereEdit1Progress(TObject*, TRVLongOperation Operation, TRVProgressStage Stage,
                                       std::uint8_t PercentDone) {
  // A text file read in pieces shows its own progress, which the editor's steps between the
  // pieces do not end.
  if (FReadingText) return;
  switch (Stage) {
    case rvpstgStarting:
      ProgressStart();
      SetApplicationHint(GetRVALongOperationText(Operation, RVAControlPanel1));
      break;
    case rvpstgRunning: ProgressSet(PercentDone); break;
    case rvpstgEnding:
      ProgressEnd();
      SetApplicationHint(UnicodeString());
      break;
  }
}

void TMainForm::SViroZereEdit1Printing(TObject*, int PageCompleted, TRVPrintingStep Step) {
  SetApplicationHint(GetRVAPrintProgressText(PageCompleted, static_cast<int>(Step), RVAControlPanel1));
}

// ---- zoom and units -----------------------------------------------------------------------------

namespace {

std::vector<UnicodeString> ItemsOf(TWidgetComboBox* Box) {
  std::vector<UnicodeString> r;
  for (int i = 0; i < Box->ItemCount(); ++i) r.push_back(Box->ItemText(i));
  return r;
}

}  // namespace

void TMainForm::SViroZereEdit1ZoomChanged(TObject* Sender) {
  if (!cmbZoom || !ActiveEditor || Sender != ActiveEditor) return;
  UpdatingCombos = true;
  try {
    TSRVViewProperty* view = ActiveEditor->GetViewProperty();
    const int index = ZoomBoxIndexFor(view->GetZoomMode(), view->GetZoomPercent(), ItemsOf(cmbZoom));
    // A zoom the list does not hold (the wheel's steps) is shown as its number, no entry chosen.
    cmbZoom->SetPlaceholderText(index < 0 ? IntToStr(static_cast<int>(std::lround(view->GetZoomPercent())))
                                          : UnicodeString());
    cmbZoom->SetItemIndex(index);
  } catch (...) {
    UpdatingCombos = false;
    throw;
  }
  UpdatingCombos = false;
}

void TMainForm::cmbZoomChange(TObject*) {
  if (UpdatingCombos || !cmbZoom || !ActiveEditor) return;
  const int i = cmbZoom->GetItemIndex();
  TRVZoomMode mode = rvzmCustom;
  float percent = 100;
  if (!ZoomBoxChoice(i, cmbZoom->ItemCount(), i >= 0 ? cmbZoom->ItemText(i) : UnicodeString(), mode, percent)) return;
  TSRVViewProperty* view = ActiveEditor->GetViewProperty();
  if (mode == rvzmCustom) view->SetZoomPercent(percent);
  view->SetZoomMode(mode);
}

void TMainForm::RVAControlPanel1ViewChanged(TBasicAction*, TCustomViroZereEdit* Edit) {
  if (ActiveEditor && Edit && (Edit == ActiveEditor->MainEditor() || Edit == ActiveEditor->GetActiveEditor()))
    SViroZereEdit1ZoomChanged(ActiveEditor);
}

void TMainForm::cmbUnitsClick(TObject*) {
  if (!cmbUnits) return;
  const int i = cmbUnits->GetItemIndex();
  if (i < 0 || i > static_cast<int>(rvuPoints)) return;
  const auto units = static_cast<TRVUnits>(i);
  for (TSViroZereEdit* e : Editors) e->SetUnitsProgram(units);
  RVAControlPanel1->UnitsDisplay = units;
  FUnitsChosen = true;
  for (TSclRVRuler* r : {SclRVRuler1, SclRVRuler2})
    if (r) r->SetUnitsDisplay(static_cast<TRulerUnits>(i));
}

void TMainForm::RVAControlPanel1MarginsChanged(TBasicAction*, TCustomViroZereEdit* Edit) {
  // The editor may be a tab's main inner editor, or one of its header, footer or note editors;
  // an editor of no tab (a dialog's preview) changes nothing here.
  TSViroZereEdit* owner = nullptr;
  for (TSViroZereEdit* e : Editors)
    if (e->MainEditor() == Edit || e->GetActiveEditor() == Edit) owner = e;
  if (!owner) return;
  if (owner == ActiveEditor)
    for (TSclRVRuler* r : {SclRVRuler1, SclRVRuler2})
      if (r) {
        r->SetUnitsDisplay(static_cast<TRulerUnits>(owner->GetUnitsProgram()));
        r->CheckMargin();
      }
  UpdateTabImage(owner);
}

void TMainForm::RVAControlPanel1BackgroundChange(TBasicAction*, TCustomViroZereEdit*) {
  if (ActiveEditor) ActiveEditor->Invalidate();
}

void TMainForm::RefreshActiveEditorDisplays() {
  if (!ActiveEditor) return;
  RVAControlPanel1MarginsChanged(nullptr, ActiveEditor->MainEditor());
  SViroZereEdit1ZoomChanged(ActiveEditor);
  SViroZereEdit1CurrentPageChange(ActiveEditor);
  SViroZereEdit1PageScrolled(ActiveEditor);
}

// ---- font boxes ---------------------------------------------------------------------------------

void TMainForm::UpdateFontBoxes() {
  if (!cmbFont || !cmbFontSize || !ActiveEditor) return;
  TCustomViroZereEdit* edit = ActiveEditor->GetActiveEditor();
  if (!edit || cmbFont->Focused() || cmbFontSize->Focused()) return;
  // A layout cut short (memory ran out while it was made) leaves no caret item to ask.
  if (edit->GetCurItemNo() < 0) return;
  const int styleNo = edit->GetCurItemStyle() >= 0 ? edit->GetCurItemStyle() : edit->GetCurTextStyleNo();
  TRVStyle* style = edit->GetStyle();
  if (!style || styleNo < 0 || styleNo >= style->TextStyles()->Count()) return;
  TFontInfo* fi = style->TextStyles()->Items(styleNo);
  const int paraNo = edit->GetCurParaStyleNo();
  const bool para = paraNo >= 0 && paraNo < style->ParaStyles()->Count();
  const TFontBoxesShown now{edit,
                            style,
                            styleNo,
                            paraNo,
                            fi->StyleTemplateId,
                            para ? style->ParaStyles()->Items(paraNo)->StyleTemplateId : -1,
                            fi->SizeDouble,
                            GetRVADecimalSeparator(RVAControlPanel1)};
  const bool fontShown = cmbFont->GetText() == fi->FontName;
  if (now == FFontBoxesShown && fontShown && cmbFontSize->GetText() == FFontSizeShown) return;
  if (!fontShown) cmbFont->SetText(fi->FontName);
  if (const UnicodeString size = TRVFontSizeText(fi); cmbFontSize->GetText() != size) cmbFontSize->SetText(size);
  // The style box follows its editor's style changes itself, but not a document read anew
  // whose caret keeps the numbers of the styles it had.
  if (cmbStyles && !cmbStyles->Focused() && !cmbStyles->GetDroppedDown()) {
    cmbStyles->UpdateSelection();
    FFontBoxesShown = now;
  } else {
    // The style box is still to follow.
    FFontBoxesShown = TFontBoxesShown();
  }
  FFontSizeShown = cmbFontSize->GetText();
}

UnicodeString TMainForm::TRVFontSizeText(TFontInfo* FontInfo) const {
  return TRVFontSizeComboBox::GetFontSizeText(FontInfo->SizeDouble, GetRVADecimalSeparator(RVAControlPanel1));
}

void TMainForm::cmbFontClick() {
  if (!ActiveEditor || !cmbFont) return;
  const UnicodeString name = cmbFont->GetText();
  if (name.empty()) return;
  RVAConvertTextStyles(nullptr, RVAControlPanel1, ActiveEditor->GetActiveEditor(), 0, /*Recursive=*/true,
                       [name](TCustomViroZereEdit*, TFontInfo* FontInfo, int) { FontInfo->FontName = name; });
  ActiveEditor->SetFocus();
}

void TMainForm::cmbFontSizeClick() {
  if (!ActiveEditor || !cmbFontSize) return;
  // Typed with either separator.
  int half = 0;
  if (!TRVFontSizeComboBox::TextToHalfPoints(Trim(cmbFontSize->GetText()), half) || half < 2 || half > 3276) return;
  RVAConvertTextStyles(nullptr, RVAControlPanel1, ActiveEditor->GetActiveEditor(), 0, /*Recursive=*/true,
                       [half](TCustomViroZereEdit*, TFontInfo* FontInfo, int) { FontInfo->SizeDouble = half; });
  ActiveEditor->SetFocus();
}

// ---- searching and browsing ---------------------------------------------------------------------

void TMainForm::fdFind(TObject*) {
  if (!ActiveEditor || !fd) return;
  TCustomViroZereEdit* edit = ActiveEditor->GetActiveEditor();
  if (!edit) return;
  if (!edit->SearchText(fd->FindText, FindOptionsToSearchOptions(fd->Options))) {
    const UnicodeString text = RVAFormat(GetRVAMessage(rvam_src_NotFound, RVAControlPanel1), {fd->FindText});
    if (RVAMessageBoxProc)
      RVAMessageBoxProc(text, GetRVAMessage(rvam_src_Complete, RVAControlPanel1), MB_OK | MB_ICONINFORMATION);
  }
  ActiveEditor->Invalidate();
}

void TMainForm::srvtwSearchClickButton(TObject*, TSRVToolButton* Button) {
  if (!Button) {
    VToolButtonIndex = -1;
    return;
  }
  VToolButtonIndex = Button->GetIndex();
  if (VToolButtonIndex == srvbkText) {
    if (!ActiveEditor || !fd) return;
    ActiveEditor->SetFocus();
    fd->CloseDialog();
    TCustomViroZereEdit* edit = ActiveEditor->GetActiveEditor();
    if (edit && edit->SelectionExists()) {
      UnicodeString s = edit->GetSelText();
      const auto br = s.find_first_of(u"\r\n");
      if (br != UnicodeString::npos) s.resize(br);
      fd->FindText = s;
    }
    fd->Execute();
    return;
  }
  BrowseStep(/*Forward=*/true);
}

void TMainForm::BrowseStep(bool Forward) {
  if (!ActiveEditor) return;
  if (VToolButtonIndex == srvbkText) {
    if (!fd) return;
    if (Forward)
      fd->Options.Include(frDown);
    else
      fd->Options.Exclude(frDown);
    fdFind(fd);
    return;
  }
  const int kind = BrowseKindFor(VToolButtonIndex);
  if (kind < 0) return;
  SRVBrowse(ActiveEditor, kind, Forward);
}

void TMainForm::SViroZereEdit1VMenuClickButton(TObject* Sender, TSRVToolButton* Button) {
  if (!Button) return;
  switch (Button->GetIndex()) {
    case 0: BrowseStep(/*Forward=*/false); break;
    case 2: BrowseStep(/*Forward=*/true); break;
    case 1: {
      auto* editor = dynamic_cast<TSViroZereEdit*>(static_cast<TComponent*>(dynamic_cast<TComponent*>(Sender)));
      if (!editor) editor = ActiveEditor;
      if (!editor || !srvtwSearch) return;
      TRect r;
      if (auto* bar =
              editor->GetMenuVertical() ? dynamic_cast<TSRVToolBar*>(editor->GetMenuVertical()->ToolBar()) : nullptr) {
        const TRect b = bar->ButtonRect(1);
        TPoint tl(b.Left, b.Top), br(b.Right, b.Bottom);
        ClientToScreen(bar->GetHandle(), &tl);
        ClientToScreen(bar->GetHandle(), &br);
        r = TRect(tl.X, tl.Y, br.X, br.Y);
      }
      srvtwSearch->Execute(r);
      break;
    }
    default: break;
  }
}

void TMainForm::SViroZereEdit1HMenuClickButton(TObject*, TSRVToolButton* Button) {
  if (!Button || !ActiveEditor) return;
  TCustomAction* a = nullptr;
  switch (Button->GetIndex()) {
    case 0: a = Command<TsrvActionLayoutDraft>(); break;
    case 1: a = Command<TsrvActionLayoutWeb>(); break;
    case 2: a = Command<TsrvActionLayoutPrint>(); break;
    default: return;
  }
  if (!a) return;
  TSViroZereEdit* editor = ActiveEditor;
  const bool could = editor->GetCanUpdate();
  editor->SetCanUpdate(/*Value=*/false);
  try {
    a->Execute();
  } catch (...) {
    editor->SetCanUpdate(could);
    throw;
  }
  editor->SetCanUpdate(could);
}

// ---- smart popup, hyperlinks, other handlers ----------------------------------------------------

void TMainForm::UpdateSmartPopup() {
  if (!ActiveEditor) return;
  TCustomViroZereEdit* edit = ActiveEditor->GetActiveEditor();
  if (!edit || edit->GetLineCount() < 1) return;
  const TClassInfo* cls = SmartPopupCommandClass(edit->GetCurItemStyle());
  SmartPopupAction = cls ? FindCommand(*cls) : nullptr;
  auto* action = dynamic_cast<TCustomAction*>(SmartPopupAction);
  if (action) {
    TRVSmartPopupProperties* p = edit->GetSmartPopupProperties();
    p->SetHint(action->GetHint());
    p->SetImageIndex(action->GetImageIndex());
    edit->ShowSmartPopup();
  } else {
    SmartPopupAction = nullptr;
    edit->HideSmartPopup();
  }
}

void TMainForm::SViroZereEdit1SmartPopupClick(TObject*, TObject*) {
  if (SmartPopupAction) SmartPopupAction->Execute();
}

namespace {

TrvActionInsertHyperlink* HyperlinkCommand(TMainForm& Form) { return Form.Command<TrvActionInsertHyperlink>(); }

}  // namespace

void TMainForm::ViroZereEdit1_KeyDown(TObject*, WORD& Key, TShiftState) {
  // Escape stops a conversion through the office converter (the window runs meanwhile).
  if (Key == VK_ESCAPE && TRVOfficeConverter::AnyConverting()) {
    TRVOfficeConverter::CancelRunning();
    Key = 0;
    return;
  }
  if (Key != VK_TAB && Key != VK_RETURN && Key != VK_SPACE) return;
  TrvActionInsertHyperlink* h = HyperlinkCommand(*this);
  if (!h || !ActiveEditor) return;
  TCustomViroZereEdit* edit = ActiveEditor->GetActiveEditor();
  if (!edit) return;
  h->DetectURL(edit);
  h->TerminateHyperlink(edit);
}

void TMainForm::ViroZereEdit1_Jump(TObject*, int id) {
  TrvActionInsertHyperlink* h = HyperlinkCommand(*this);
  if (h && ActiveEditor) h->GoToLink(ActiveEditor->GetActiveEditor(), id);
}

void TMainForm::SViroZereEdit1ReadHyperlink(TObject* Sender, const TRVUnicodeString& Target, const TRVUnicodeString&,
                                            TRVLoadFormat DocFormat, int& StyleNo, TRVUnicodeString& ItemTag,
                                            TRVUnicodeString&) {
  TrvActionInsertHyperlink* h = HyperlinkCommand(*this);
  if (!h) return;
  // Only a typed address takes the link style of the editor; a file's links keep their own, so
  // the editor is looked for only then (a read asks this for every run of a link).
  if (DocFormat == rvlfURL) {
    auto* editor = dynamic_cast<TSViroZereEdit*>(static_cast<TComponent*>(dynamic_cast<TComponent*>(Sender)));
    if (!editor) editor = ActiveEditor;
    if (editor) StyleNo = h->GetHyperlinkStyleNo(editor->GetActiveEditor());
  }
  ItemTag = h->EncodeTarget(Target);
}

void TMainForm::SViroZereEdit1TableIconClick(TObject* Sender, TMouseButton Button, TShiftState, int, int, int) {
  auto* editor = dynamic_cast<TSViroZereEdit*>(static_cast<TComponent*>(dynamic_cast<TComponent*>(Sender)));
  if (!editor) editor = ActiveEditor;
  if (!editor) return;
  // The icon's own menu on the right button (the editor has no menu slot of its own for it).
  if (Button == mbRight && HintTableMenu) {
    TPoint p{0, 0};
    GetCursorPos(&p);
    HintTableMenu->Popup(p.X, p.Y);
    return;
  }
  if (auto* table = dynamic_cast<TRVTableItemInfo*>(editor->GetTableIconItem())) {
    table->SelectRows(0, table->RowCount());
    editor->Invalidate();
  }
}

void TMainForm::SclRVRuler1MarginDblClick(TObject*, TMarginType) {
  if (TCustomAction* a = Command<TsrvActionPageSetup>()) a->Execute();
}

void TMainForm::pmFakeDropDownPopup(TObject*) {
  auto* table = Command<TrvActionInsertTable>();
  if (!table || !ActiveEditor) return;
  TRect r;
  if (FDropDownButton) r = FDropDownButton->ScreenRect();
  table->ShowTableSizeDialogAt(ActiveEditor->GetActiveEditor(), r);
}

void TMainForm::ColorPickerShown(TObject* Sender) {
  auto* a = dynamic_cast<TCustomAction*>(static_cast<TComponent*>(dynamic_cast<TComponent*>(Sender)));
  if (!a) return;
  const TRect r = a->GetTriggerRect();
  // Only a picker opened from a tool button keeps a button down.
  for (TToolBar* bar : {ToolBar1, ToolBar2, ToolBar3, ToolBar4, ToolBar5, ToolBar6, ToolBar7})
    if (bar)
      if (TToolButton* b = bar->FindButton(a)) {
        const TRect br = b->ScreenRect();
        if (r.Right > r.Left && br == r) {
          b->SetDown(true);
          FPickerButton = b;
        }
      }
}

void TMainForm::ColorPickerHidden(TObject*) {
  if (FPickerButton) FPickerButton->SetDown(false);
  FPickerButton = nullptr;
}

void TMainForm::srvActionThumbnails1Executed(TObject*) {
  if (!srvActionThumbnails1) return;
  const bool on = srvActionThumbnails1->GetChecked();
  ProgramSettings().SetThumbnails(on);
  SRVPageScroll1->SetVisible(on);
  Splitter1->SetVisible(on);
  LayoutClientArea();
}

// ---- spelling -----------------------------------------------------------------------------------

// From the caret to the end, then from the start up to the caret, as a person expects; a check
// that went to its end says so, one cancelled ends silently.
void TMainForm::SpellCheck1Click(TObject*) {
  if (!RVHunSpell1 || !ActiveEditor || !ActiveEditor->GetActiveEditor()) return;
  if (!RVHunSpell1->Check(ActiveEditor->GetActiveEditor(), rvesFromCursorAround)) return;
  RVAMessageBoxProc(GetRVAMessage(rvam_spell_Finished, RVAControlPanel1),
                    GetRVAMessage(rvam_spellf_Title, RVAControlPanel1), MB_OK | MB_ICONINFORMATION);
}

void TMainForm::SViroZereEdit1SpellingCheck(TObject*, const TRVUnicodeString& AWord, int, bool& Misspelled) {
  Misspelled = ProgramSettings().Spell.fOnline && FDictionariesLoaded && RVHunSpell1 && !RVHunSpell1->Spell(AWord);
}

void TMainForm::RVAPopupMenu1LiveSpellGetSuggestions(TRVAPopupMenu*, TCustomViroZereEdit* Edit,
                                                     const UnicodeString& Word, int, TStrings* Suggestions) {
  // The menu shows the word at the caret: its neighbours there tell its language.
  if (RVHunSpell1 && Suggestions) RVHunSpell1->Suggest(Word, *Suggestions, RVSpellContextAtCaret(Edit));
}

void TMainForm::RVAPopupMenu1LiveSpellIgnoreAll(TRVAPopupMenu*, TCustomViroZereEdit* Edit, const UnicodeString& Word,
                                                int) {
  if (Edit) Edit->LiveSpellingValidateWord(Word);
  if (RVHunSpell1) RVHunSpell1->AddToIgnoreList(Word);
}

void TMainForm::RVAPopupMenu1LiveSpellAdd(TRVAPopupMenu*, TCustomViroZereEdit* Edit, const UnicodeString& Word, int) {
  if (Edit) Edit->LiveSpellingValidateWord(Word);
  if (RVHunSpell1) RVHunSpell1->AddToDictionary(Word);
}

void TMainForm::RVHunSpell1SpellFormAction(TObject*, const TRVUnicodeString& AWord, const TRVUnicodeString&,
                                           TRVHunSpellFormAction AAction) {
  if ((AAction == rvhsIgnoreAll || AAction == rvhsAdd) && ActiveEditor && ActiveEditor->GetActiveEditor())
    ActiveEditor->GetActiveEditor()->LiveSpellingValidateWord(AWord);
}
