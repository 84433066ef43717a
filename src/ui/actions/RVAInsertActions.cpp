#include "ui/actions/RVAInsertActions.h"

#include <memory>

#include "engine/editor/RVEdit.h"
#include "engine/styles/RVStyle.h"
#include "ui/actions/RVAHyperlinkActions.h"
#include "ui/actions/RVInsertSymbolDlg.h"

#define RVA_CLASS_INFO(Class, Base)                                                                     \
  const TClassInfo& Class::StaticClassInfo() {                                                           \
    static const TClassInfo info = TClassInfoBuilder<Class>(u## #Class, &Base::StaticClassInfo()).Build(); \
    return info;                                                                                         \
  }

RVA_CLASS_INFO(TrvInsertAction, TrvAction)
RVA_CLASS_INFO(TrvActionInsertHLine, TrvInsertAction)
RVA_CLASS_INFO(TrvActionInsertSymbol, TrvInsertAction)
RVA_CLASS_INFO(TrvActionInsertCustomPageNumber, TrvInsertAction)
RVA_CLASS_INFO(TrvActionInsertPageNumber, TrvActionInsertCustomPageNumber)
RVA_CLASS_INFO(TrvActionInsertPageCount, TrvActionInsertCustomPageNumber)

void TrvInsertAction::UpdateTarget(TObject* Target) {
  TCustomViroZereEdit* E = GetControl(Target);
  SetEnabled(IsAvailable() && E && !RVAHasPartialSelection(E));
}

int TrvInsertAction::FindOrAddStyle(TCustomViroZereEdit* Editor, TFontInfo* Info, int BaseStyle, bool AskPanel) {
  TRVStyle* Sheet = Editor->GetStyle();
  TRVAControlPanel* Panel = GetControlPanel();
  if (AskPanel) {
    const int n = Panel->DoOnStyleNeeded(this, Sheet, Info);
    if (n >= 0) return n;
  }
  const int Found = Sheet->TextStyles()->FindSuchStyle(BaseStyle, Info, AllTextStyleProperties);
  if (Found >= 0) return Found;
  TFontInfo* Added = Sheet->TextStyles()->Add();
  Added->Assign(Info);
  Added->Standard = false;
  Panel->DoOnAddStyle(this, Added);
  return Added->GetIndex();
}

// ---- horizontal line ------------------------------------------------------------------------------

TrvActionInsertHLine::TrvActionInsertHLine(TComponent* AOwner) : TrvInsertAction(AOwner) {
  FMessageID = rvam_act_InsertHLine;
}

void TrvActionInsertHLine::ExecuteTarget(TObject* Target) {
  TCustomViroZereEdit* E = GetControl(Target);
  if (!E) return;
  const TRVStyleLength W = E->GetStyle()->DifferentUnitsToUnits(Width, GetControlPanel()->UnitsProgram);
  E->GetTopLevelEditor()->InsertBreak(W, Style, Color);
}

void TrvActionInsertHLine::ConvertToPixels() {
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
  const UnicodeString Start =
      UseCurrentFont ? E->GetStyle()->TextStyles()->Items(T->GetCurTextStyleNo())->FontName : FontName;
  F.Init(CharCode, Start);
  if (F.ShowModal() != mrOk) return;
  std::uint32_t Code = 0;
  UnicodeString Font;
  F.GetInfo(Code, Font);
  FontName = Font;
  CharCode = Code;
  InsertSymbol(E, Code, Font);
}

void TrvActionInsertSymbol::InsertSymbol(TCustomViroZereEdit* Editor, std::uint32_t Code, const UnicodeString& Font) {
  const UnicodeString Text = SymbolCodeToText(Code);
  if (Text.empty()) return;
  TCustomViroZereEdit* T = Editor->GetTopLevelEditor();
  const int Current = T->GetCurTextStyleNo();
  auto Info = std::make_unique<TFontInfo>(nullptr);
  Info->Assign(Editor->GetStyle()->TextStyles()->Items(Current));
  Info->FontName = Font;
  Info->Protection += Protection;
  Info->Standard = false;
  const int StyleNo = FindOrAddStyle(Editor, Info.get(), Current, true);
  T->SetCurTextStyleNo(StyleNo);
  T->InsertStringWTag(Text, T->GetCurrentTag());
  T->SetCurTextStyleNo(Current);
}

// ---- page number and page count ----------------------------------------------------------------------

void TrvActionInsertCustomPageNumber::ExecuteTarget(TObject* Target) {
  TCustomViroZereEdit* E = GetControl(Target);
  if (!E) return;
  TCustomViroZereEdit* T = E->GetTopLevelEditor();
  // The field takes the current text style (also in a document with style templates).
  T->InsertItem(UnicodeString(), CreateField(T->GetRVData(), T->GetCurTextStyleNo()));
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
