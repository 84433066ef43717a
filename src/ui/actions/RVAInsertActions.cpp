/*
 * Each command resolves its target with GetControl and then works on the innermost editor, so that
 * a cell being edited receives the result. Symbols, fields and hiding build a changed copy of an
 * existing text style and pass it to FindOrAddStyle, which turns it into a style number and
 * appends a style only when nothing equal is found. The page number classes share one
 * ExecuteTarget and differ in the item that CreateField makes. TrvActionHide depends on its update
 * step, since the checked state set there decides whether executing hides or shows.
 */
#include "ui/actions/RVAInsertActions.h"

#include <memory>

#include "engine/editor/RVEdit.h"
#include "engine/styles/RVStyle.h"
#include "engine/styles/StyleTemplate.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/RVAHyperlinkActions.h"
#include "ui/actions/RVStandardStyles.h"
#include "ui/actions/dialogs/RVInsertSymbolDlg.h"

TAVRELO_CLASS_INFO(TrvInsertAction, TrvAction)
TAVRELO_CLASS_INFO(TrvActionInsertHLine, TrvInsertAction)
TAVRELO_CLASS_INFO(TrvActionInsertSymbol, TrvInsertAction)
TAVRELO_CLASS_INFO(TrvActionInsertCustomPageNumber, TrvInsertAction)
TAVRELO_CLASS_INFO(TrvActionInsertPageNumber, TrvActionInsertCustomPageNumber)
TAVRELO_CLASS_INFO(TrvActionInsertPageCount, TrvActionInsertCustomPageNumber)
TAVRELO_CLASS_INFO(TrvActionHide, TrvInsertAction)

void TrvInsertAction::UpdateTarget(TObject* Target) {
  TCustomViroZereEdit* E = GetControl(Target);
  // A missing target editor disables the command, as a partial selection does.
  SetEnabled(IsAvailable() && E && !RVAHasPartialSelection(E));
}

int TrvInsertAction::FindOrAddStyle(TrvAction* Sender, TCustomViroZereEdit* Editor, TFontInfo* Info, int BaseStyle,
                                    bool AskPanel) {
  TRVStyle* Sheet = Editor->GetStyle();
  TRVAControlPanel* Panel = Sender->GetControlPanel();
  if (AskPanel) {
    // A number of zero or more from the panel is used as it is, without comparing that style with
    // Info. A negative one means the panel has no answer and the search goes on.
    const int n = Panel->DoOnStyleNeeded(Sender, Sheet, Info);
    if (n >= 0) return n;
  }
  // BaseStyle is the style the caller copied, and every text property takes part in the
  // comparison.
  const int Found = Sheet->TextStyles()->FindSuchStyle(BaseStyle, Info, AllTextStyleProperties);
  if (Found >= 0) return Found;
  TFontInfo* Added = Sheet->TextStyles()->Add();
  Added->Assign(Info);
  Added->Standard = false;
  // The panel hears of the style after it has been filled, so its handler sees the final
  // properties.
  Panel->DoOnAddStyle(Sender, Added);
  return Added->GetIndex();
}

// ---- horizontal line ------------------------------------------------------------------------------

TrvActionInsertHLine::TrvActionInsertHLine(TComponent* AOwner) : TrvInsertAction(AOwner) {
  FMessageID = rvam_act_InsertHLine;
}

void TrvActionInsertHLine::ExecuteTarget(TObject* Target) {
  TCustomViroZereEdit* E = GetControl(Target);
  if (!E) return;
  // Width is kept in the units of the program while the document may use others, so it is
  // converted at each insertion and the field itself stays unchanged.
  const TRVStyleLength W = E->GetStyle()->DifferentUnitsToUnits(Width, GetControlPanel()->UnitsProgram);
  E->GetTopLevelEditor()->InsertBreak(W, Style, Color);
}

void TrvActionInsertHLine::ConvertToPixels() {
  // Width is read in the unit UnitsProgram names at this moment, so the panel must still hold the
  // old unit when this runs. The same goes for ConvertToTwips.
  Width = TRVStyle::GetAsPixelsEx(Width, GetControlPanel()->UnitsProgram);
}

void TrvActionInsertHLine::ConvertToTwips() { Width = TRVStyle::GetAsTwipsEx(Width, GetControlPanel()->UnitsProgram); }

// ---- symbol ---------------------------------------------------------------------------------------------

TrvActionInsertSymbol::TrvActionInsertSymbol(TComponent* AOwner) : TrvInsertAction(AOwner) {
  FMessageID = rvam_act_InsertSymbol;
}

void TrvActionInsertSymbol::ExecuteTarget(TObject* Target) {
  TCustomViroZereEdit* E = GetControl(Target);
  if (!E) return;
  TCustomViroZereEdit* T = E->GetTopLevelEditor();
  TfrmRVInsertSymbol F(GetDialogOwner(E), GetControlPanelProperty(), E->GetUseVCLThemes());
  // The condition groups as (UseCurrentFont or empty FontName), so either one selects the font at
  // the caret.
  const UnicodeString Start = UseCurrentFont || FontName.empty()
                                  ? E->GetStyle()->TextStyles()->Items(T->GetCurTextStyleNo())->FontName
                                  : FontName;
  F.Init(CharCode, Start);
  if (F.ShowModal() != mrOk) return;
  std::uint32_t Code = 0;
  UnicodeString Font;
  F.GetInfo(Code, Font);
  // Font and code are stored only after OK, so cancelling keeps the earlier choice for the next
  // time.
  FontName = Font;
  CharCode = Code;
  InsertSymbol(E, Code, Font);
}

void TrvActionInsertSymbol::InsertSymbol(TCustomViroZereEdit* Editor, std::uint32_t Code, const UnicodeString& Font) {
  const UnicodeString Text = SymbolCodeToText(Code);
  // Leaving before the style is looked up means that a code without text adds no style to the
  // document.
  if (Text.empty()) return;
  TCustomViroZereEdit* T = Editor->GetTopLevelEditor();
  const int Current = T->GetCurTextStyleNo();
  auto Info = std::make_unique<TFontInfo>(nullptr);
  Info->Assign(Editor->GetStyle()->TextStyles()->Items(Current));
  Info->FontName = Font;
  // The action's options are added to those the text already has, so existing protection is kept.
  Info->Protection += Protection;
  Info->Standard = false;
  const int StyleNo = FindOrAddStyle(this, Editor, Info.get(), Current, /*AskPanel=*/true);
  // The symbol's style is current only for the insertion. Restoring the old number afterwards lets
  // typing go on in the previous font.
  T->SetCurTextStyleNo(StyleNo);
  T->InsertStringWTag(Text, T->GetCurrentTag());
  T->SetCurTextStyleNo(Current);
}

// ---- page number and page count ----------------------------------------------------------------------

void TrvActionInsertCustomPageNumber::ExecuteTarget(TObject* Target) {
  TCustomViroZereEdit* E = GetControl(Target);
  if (!E) return;
  TCustomViroZereEdit* T = E->GetTopLevelEditor();
  // The style number is settled before the field is created, because the field takes it in its
  // constructor. This may append a style to the document.
  T->InsertItem(UnicodeString(), CreateField(T->GetRVData(), FieldStyleNo(E)));
}

int TrvActionInsertCustomPageNumber::FieldStyleNo(TCustomViroZereEdit* Editor) {
  TCustomViroZereEdit* T = Editor->GetTopLevelEditor();
  const int Current = T->GetCurTextStyleNo();
  TRVStyle* Sheet = Editor->GetStyle();
  if (!Editor->GetUseStyleTemplates() || !Sheet) return Current;
  // In a document with style templates the field is shaped by the "page number" template.
  TRVStyleTemplateCollection* Templates = Sheet->StyleTemplates();
  TRVStyleTemplate* PageNumber = Templates->FindItemByName(GetStandardStyleStoredName(rvssnPageNumber));
  if (!PageNumber) return Current;
  auto Info = std::make_unique<TFontInfo>(nullptr);
  Info->Assign(Sheet->TextStyles()->Items(Current));
  TRVStyleTemplate* ParaTemplate = Templates->FindItemById(Info->ParaStyleTemplateId);
  // This step has to precede ApplyToTextStyle: it is given the template that the copy's
  // StyleTemplateId names, which is the one the text had before the page number template is
  // applied.
  TRVStyleTemplate::UpdateModifiedTextStyleProperties(Templates->FindItemById(Info->StyleTemplateId), Info.get(),
                                                      ParaTemplate);
  PageNumber->ApplyToTextStyle(Info.get(), ParaTemplate);
  // The panel is not asked for a replacement style here, but it is still told when one is added.
  return FindOrAddStyle(this, Editor, Info.get(), Current, /*AskPanel=*/false);
}

TrvActionInsertPageNumber::TrvActionInsertPageNumber(TComponent* AOwner) : TrvActionInsertCustomPageNumber(AOwner) {
  FMessageID = rvam_act_InsertPageNumber;
}

TCustomRVItemInfo* TrvActionInsertPageNumber::CreateField(TCustomRVData* Data, int StyleNo) {
  return new TRVPageNumberItemInfo(Data, PageNumberType, StyleNo);
}

TrvActionInsertPageCount::TrvActionInsertPageCount(TComponent* AOwner) : TrvActionInsertCustomPageNumber(AOwner) {
  FMessageID = rvam_act_InsertPageCount;
}

TCustomRVItemInfo* TrvActionInsertPageCount::CreateField(TCustomRVData* Data, int StyleNo) {
  return new TRVPageCountItemInfo(Data, PageNumberType, StyleNo);
}

// ---- hide ----------------------------------------------------------------------------------------------

TrvActionHide::TrvActionHide(TComponent* AOwner) : TrvInsertAction(AOwner) {
  FMessageID = rvam_act_Hide;
  SetCheckable(true);
}

void TrvActionHide::UpdateTarget(TObject* Target) {
  bool Enabled = false, Checked = false;
  TCustomViroZereEdit* E = GetControl(Target);
  if (IsAvailable() && E && E->GetStyle() && !RVAHasPartialSelection(E)) {
    Enabled = true;
    TCustomViroZereEdit* T = E->GetTopLevelEditor();
    TCustomRVData* Data = T->GetRVData();
    if (Data->ItemCount() > 0) {
      // The first selected item (the caret does not stand in hidden text), else the caret's.
      int Item = T->GetCurItemNo();
      // The range starts as 0 to -1, which is empty, so if no range comes back the test below
      // fails and the caret's item is kept.
      if (T->SelectionExists()) {
        int First = 0, Last = -1;
        GetSelectedItemRange(T, First, Last);
        if (First >= 0 && First <= Last) Item = First;
      }
      // A negative style marks an item that is not text. Such an item has no text style to carry
      // the hidden option, so its own integer property is read instead.
      const int Style = Data->GetItemStyle(Item);
      if (Style >= 0) {
        Checked = E->GetStyle()->TextStyles()->Items(Style)->Options.Contains(rvteoHidden);
      } else {
        int Value = 0;
        Checked = Data->GetItemExtraIntPropertyEx(Item, rvepHidden, Value) && Value != 0;
      }
    }
  }
  SetEnabled(Enabled);
  // A disabled command is never shown as checked.
  SetChecked(Enabled && Checked);
}

void TrvActionHide::ExecuteTarget(TObject* Target) {
  TCustomViroZereEdit* E = GetControl(Target);
  if (!E) return;
  TCustomViroZereEdit* T = E->GetTopLevelEditor();
  TCustomRVData* Data = T->GetRVData();
  // The direction is read once, from the state UpdateTarget last set, and applied to the whole
  // selection. A mixed selection therefore becomes uniform, following its first item.
  const bool Show = GetChecked();
  T->BeginUpdate();
  T->BeginUndoGroup(rvutStyleNo);
  T->SetUndoGroupMode(/*GroupUndo=*/true);
  const TRVStyleConversionEvent Previous = T->OnStyleConversion;
  // The destructor undoes the setup on every way out, exceptions included: the former conversion
  // handler returns, the undo group closes, and updating is resumed last.
  struct TEnd {
    TCustomViroZereEdit* T;
    TRVStyleConversionEvent Previous;
    ~TEnd() {
      SetStyleConversionHandler(T, Previous);
      T->SetUndoGroupMode(/*GroupUndo=*/false);
      T->EndUpdate();
    }
  } End{T, Previous};
  int First = 0, Last = -1;
  GetSelectedItemRange(T, First, Last);
  // Only objects are handled in this loop; text items are left to the style conversion below. Both
  // parts lie in the same undo group.
  for (int i = First; i <= Last; ++i)
    if (Data->GetItemStyle(i) < 0) T->SetItemExtraIntPropertyEd(i, rvepHidden, Show ? 0 : 1, /*AutoReformat=*/true);
  // The handler is asked for the replacement of a text style. It edits a copy, because the
  // original style may also be used by text outside the selection.
  SetStyleConversionHandler(T, [this, Show](TCustomViroZereEdit* Sender, int StyleNo, int, bool, int& NewStyleNo) {
    auto Info = std::make_unique<TFontInfo>(nullptr);
    Info->Assign(Sender->GetStyle()->TextStyles()->Items(StyleNo));
    if (Show)
      Info->Options.Exclude(rvteoHidden);
    else
      Info->Options.Include(rvteoHidden);
    NewStyleNo = FindOrAddStyle(this, Sender, Info.get(), StyleNo, /*AskPanel=*/true);
  });
  // The conversion has to finish within this call, since the handler is replaced by the previous
  // one as soon as the method ends.
  T->ApplyStyleConversion(0, /*Recursive=*/false);
}
