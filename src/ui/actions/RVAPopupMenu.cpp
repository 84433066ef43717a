#include "ui/actions/RVAPopupMenu.h"
#include <algorithm>
#include <tuple>

#include "engine/editor/RVEdit.h"
#include "engine/foundation/RVStrFuncs.h"
#include "engine/tables/RVTable.h"
#include "platform/base/FreeNotify.h"
#include "platform/ui/DesktopOpen.h"
#include "platform/ui/WaitCursor.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/RVAPlugins.h"

// ---- the builder -----------------------------------------------------------------------------------

TContainedAction* TRVAPopupMenuHelper::FindAction(const char16_t* ClassName) {
  if (!FActionList) return nullptr;
  TContainedAction* Found = nullptr;
  for (int i = 0; i < FActionList->ActionCount(); ++i) {
    TContainedAction* A = FActionList->GetAction(i);
    if (A->ClassName() == ClassName) Found = A;
  }
  return Found;
}

void TRVAPopupMenuHelper::AddAction(const char16_t* ClassName) {
  if (!ClassName) {
    FPopupMenu->AppendSeparator();
    return;
  }
  if (TContainedAction* A = FindAction(ClassName)) FPopupMenu->AppendActionItem(A);
}

void TRVAPopupMenuHelper::GetSuggestions(TCustomViroZereEdit* Editor, const UnicodeString& Word, int StyleNo) {
  FSuggestions.clear();
  TWaitCursor Wait;
  if (FPopupMenu->HasSuggestionsHandler()) {
    TStringList List;
    FPopupMenu->CallSuggestionsHandler(Editor, Word, &List, StyleNo);
    for (int i = 0; i < List.Count(); ++i) FSuggestions.push_back(List.Get(i));
  } else if (TRVACustomSpellInterface* Spell = GetControlPanel()->GetSpellInterface()) {
    if (std::unique_ptr<TStringList> List = Spell->GetSuggestions(Word, Editor, GetControlPanel(), StyleNo))
      for (int i = 0; i < List->Count(); ++i) FSuggestions.push_back(RVASpellStringToEditorString(List->Get(i)));
  }
  if (FMaxSuggestionsCount > 0 && static_cast<int>(FSuggestions.size()) > FMaxSuggestionsCount)
    FSuggestions.resize(static_cast<std::size_t>(FMaxSuggestionsCount));
}

namespace {

// Whether the caret stands at an object the object-properties command edits: a non-text item
// other than a table (a table's properties are in the table block).
bool CaretAtObject(TCustomViroZereEdit* Editor) {
  TCustomRVItemInfo* Item = Editor->GetCurrentItem();
  return Item && Item->StyleNo < 0 && !dynamic_cast<TRVTableItemInfo*>(Item);
}

}  // namespace

void TRVAPopupMenuHelper::PreparePopup() {
  FPopupMenu->RemoveAllItems();
  if (!FActionList) return;
  TCustomViroZereEdit* Editor = FPopupMenu->GetMenuEditor();
  TRVAControlPanel* Panel = GetControlPanel();
  TRVACustomSpellInterface* Spell = Panel->GetSpellInterface();
  UnicodeString Word;
  int StyleNo = -1;
  if (Editor && Editor->GetCurrentMisspelling(/*SelectIt=*/false, Word, StyleNo)) {
    FStyleNo = StyleNo;
    GetSuggestions(Editor, Word, StyleNo);
    for (std::size_t i = 0; i < FSuggestions.size(); ++i)
      FPopupMenu->AppendCommandItem(EscapeAccelerators(FSuggestions[i]), /*Enabled=*/true, /*Default=*/true,
                                    [this, i](TObject*) { CorrectMisspelling(static_cast<int>(i)); });
    if (!FSuggestions.empty()) FPopupMenu->AppendSeparator();
    if (FPopupMenu->HasIgnoreAllHandler() || (Spell && Spell->Enabled()))
      FPopupMenu->AppendCommandItem(GetRVAMessage(rvam_spell_IgnoreAll, Panel), /*Enabled=*/true, /*Default=*/false,
                                    [this](TObject*) { OnIgnoreAll(); });
    if (FPopupMenu->HasAddHandler() || (Spell && Spell->Enabled()))
      FPopupMenu->AppendCommandItem(
          GetRVAMessage(rvam_spell_AddToDictionary, Panel),
          FPopupMenu->HasAddHandler() || (Spell && Spell->Enabled() && Spell->HasCustomDictionary()), /*Default=*/false,
          [this](TObject*) { OnAddToDict(); });
    AddAction(u"TrvActionSpellingCheck");
    AddAction(nullptr);
  }
  AddAction(u"TrvActionCut");
  AddAction(u"TrvActionCopy");
  AddAction(u"TrvActionPaste");
  AddAction(nullptr);
  AddAction(u"TrvActionFontEx");
  AddAction(u"TrvActionParagraph");
  AddAction(u"TrvActionParaList");
  if (Editor) {
    if (FindAction(u"TrvActionItemProperties") && CaretAtObject(Editor->GetTopLevelEditor())) {
      AddAction(nullptr);
      AddAction(u"TrvActionInsertCaption");
      AddAction(u"TrvActionItemProperties");
    }
    TCustomViroZereEdit* ItemEditor = nullptr;
    TRVTableItemInfo* Table = nullptr;
    TCustomViroZereEdit* Root = Editor->GetRootEditor() ? Editor->GetRootEditor() : Editor;
    if (Root->GetCurrentItemEx<TRVTableItemInfo>(ItemEditor, Table) && Table) {
      AddAction(nullptr);
      int Top = 0, Left = 0, ColSpan = 0, RowSpan = 0;
      int EditRow = -1, EditCol = -1;
      const bool CellEdited = Table->GetEditedCell(EditRow, EditCol) != nullptr;
      if (Table->GetNormalizedSelectionBounds(/*IncludeEditedCell=*/true, Top, Left, ColSpan, RowSpan)) {
        AddAction(u"TrvActionTableInsertRowsAbove");
        AddAction(u"TrvActionTableInsertRowsBelow");
        AddAction(nullptr);
        AddAction(u"TrvActionTableInsertColLeft");
        AddAction(u"TrvActionTableInsertColRight");
        if (RowSpan == Table->RowCount()) AddAction(u"TrvActionTableDeleteCols");
        if (ColSpan == Table->GetRows()->GetRow(0)->Count()) AddAction(u"TrvActionTableDeleteRows");
        AddAction(nullptr);
        if (!CellEdited) AddAction(u"TrvActionFillColor");
      } else {
        AddAction(u"TrvActionFillColor");
      }
      AddAction(Table->CanMergeSelectedCells(/*AllowMergeRC=*/false) ? u"TrvActionTableMergeCells"
                                                                     : u"TrvActionTableSplitCells");
      AddAction(u"TrvActionTableProperties");
    }
  }
  AddAction(nullptr);
  AddAction(u"TrvActionInsertHyperlink");
  FPopupMenu->DropTrailingSeparator();
}

void TRVAPopupMenuHelper::CorrectMisspelling(int ItemIndex) {
  TCustomViroZereEdit* Editor = FPopupMenu->GetMenuEditor();
  if (!Editor || ItemIndex < 0 || ItemIndex >= static_cast<int>(FSuggestions.size())) return;
  UnicodeString Word;
  int StyleNo = -1;
  if (!Editor->GetCurrentMisspelling(/*SelectIt=*/true, Word, StyleNo)) return;
  // The word alone is replaced: a period the text has behind it stays the only one.
  TCustomViroZereEdit* Top = Editor->GetTopLevelEditor();
  int StartNo = 0, StartOffs = 0, EndNo = 0, EndOffs = 0;
  Top->GetSelectionBounds(StartNo, StartOffs, EndNo, EndOffs, /*Normalize=*/true);
  const bool Period = EndNo >= 0 && Top->GetItemStyle(EndNo) >= 0 &&
                      RVPeriodFollows(Top->GetItemTextW(EndNo), static_cast<std::size_t>(std::max(EndOffs - 1, 0)));
  UnicodeString Correction = FSuggestions[static_cast<std::size_t>(ItemIndex)];
  if (Period) Correction = RVCorrectionBeforePeriod(Correction);
  FPopupMenu->CallWordReplaceHandler(Editor, Word, Correction, StyleNo);
  Editor->InsertTextW(Correction);
}

void TRVAPopupMenuHelper::OnIgnoreAll() {
  TCustomViroZereEdit* Editor = FPopupMenu->GetMenuEditor();
  UnicodeString Word;
  int StyleNo = -1;
  if (!Editor || !Editor->GetCurrentMisspelling(/*SelectIt=*/false, Word, StyleNo)) return;
  if (FPopupMenu->HasIgnoreAllHandler())
    FPopupMenu->CallIgnoreAllHandler(Editor, Word, StyleNo);
  else if (TRVACustomSpellInterface* Spell = GetControlPanel()->GetSpellInterface())
    Spell->IgnoreAll(Word, Editor, StyleNo);
  Editor->LiveSpellingValidateWord(Word);
}

void TRVAPopupMenuHelper::OnAddToDict() {
  TCustomViroZereEdit* Editor = FPopupMenu->GetMenuEditor();
  UnicodeString Word;
  int StyleNo = -1;
  if (!Editor || !Editor->GetCurrentMisspelling(/*SelectIt=*/false, Word, StyleNo)) return;
  bool Ok = false;
  if (FPopupMenu->HasAddHandler()) {
    FPopupMenu->CallAddHandler(Editor, Word, StyleNo);
    Ok = true;
  } else if (TRVACustomSpellInterface* Spell = GetControlPanel()->GetSpellInterface()) {
    Ok = Spell->AddToDictionary(Word, Editor, StyleNo);
  }
  if (Ok) Editor->LiveSpellingValidateWord(Word);
}

// ---- the menu ------------------------------------------------------------------------------------------

TRVAPopupMenu::TRVAPopupMenu(TComponent* AOwner)
    : TPopupMenu(AOwner), FHelper(std::make_unique<TRVAPopupMenuHelper>(this)) {}

TRVAPopupMenu::~TRVAPopupMenu() { RemoveFreeNotifyHandlers(this); }

void TRVAPopupMenu::SetActionList(TCustomActionList* Value) {
  if (FHelper->FActionList) RemoveFreeNotifyHandler(FHelper->FActionList, this);
  FHelper->FActionList = Value;
  if (Value)
    AddFreeNotifyHandler(Value, this, [this](TComponent* Gone) {
      if (static_cast<TComponent*>(FHelper->FActionList) == Gone) {
        FHelper->FActionList = nullptr;
        RemoveAllItems();
      }
    });
}

void TRVAPopupMenu::Popup(int X, int Y) {
  PreparePopup();
  TPopupMenu::Popup(X, Y);
}

TContainedAction* TRVAPopupMenu::ItemAction(int Index) const {
  return FItemActions.at(static_cast<std::size_t>(Index));
}

bool TRVAPopupMenu::ItemIsDefault(int Index) const { return FItemDefault.at(static_cast<std::size_t>(Index)); }

TCustomViroZereEdit* TRVAPopupMenu::GetMenuEditor() { return GetViroZereEditOf(GetPopupComponent()); }

void TRVAPopupMenu::RemoveAllItems() {
  Clear();
  FItemActions.clear();
  FItemDefault.clear();
}

void TRVAPopupMenu::AppendActionItem(TContainedAction* Action, const UnicodeString* Caption) {
  auto* A = dynamic_cast<TCustomAction*>(Action);
  // The item shows the action as the idle update leaves it.
  if (A) A->Update();
  TMenuItem& Item = Add(Caption ? *Caption
                        : A     ? A->GetCaption()
                                : UnicodeString(),
                        [Action](TObject*) { Action->Execute(); });
  Item.Enabled = A ? A->GetEnabled() : true;
  FItemActions.push_back(Action);
  FItemDefault.push_back(false);
}

void TRVAPopupMenu::AppendSeparator() {
  if (Count() == 0 || Items(Count() - 1).Caption == u"-") return;
  Add(u"-");
  FItemActions.push_back(nullptr);
  FItemDefault.push_back(false);
}

void TRVAPopupMenu::DropTrailingSeparator() {
  if (Count() > 0 && Items(Count() - 1).Caption == u"-") {
    TMenuItem& Last = Items(Count() - 1);
    (void)Last;
    std::vector<std::tuple<UnicodeString, bool, std::function<void(TObject*)>>> Keep;
    for (int i = 0; i + 1 < Count(); ++i) Keep.emplace_back(Items(i).Caption, Items(i).Enabled, Items(i).OnClick);
    Clear();
    for (auto& [C, E, F] : Keep) Add(C, F).Enabled = E;
    FItemActions.pop_back();
    FItemDefault.pop_back();
  }
}

void TRVAPopupMenu::AppendCommandItem(const UnicodeString& Caption, bool Enabled, bool Default,
                                      std::function<void(TObject*)> Click) {
  Add(Caption, std::move(Click)).Enabled = Enabled;
  FItemActions.push_back(nullptr);
  // Shown bold only on desktops older than this one: never here.
  FItemDefault.push_back(Default && false);
}

void TRVAPopupMenu::CallSuggestionsHandler(TCustomViroZereEdit* Editor, const UnicodeString& Word, TStrings* List,
                                           int StyleNo) {
  if (OnLiveSpellGetSuggestions) OnLiveSpellGetSuggestions(this, Editor, Word, StyleNo, List);
}

void TRVAPopupMenu::CallWordReplaceHandler(TCustomViroZereEdit* Editor, const UnicodeString& Word,
                                           const UnicodeString& Correction, int StyleNo) {
  if (OnLiveSpellWordReplace) OnLiveSpellWordReplace(this, Editor, Word, Correction, StyleNo);
}

void TRVAPopupMenu::CallIgnoreAllHandler(TCustomViroZereEdit* Editor, const UnicodeString& Word, int StyleNo) {
  if (OnLiveSpellIgnoreAll) OnLiveSpellIgnoreAll(this, Editor, Word, StyleNo);
}

void TRVAPopupMenu::CallAddHandler(TCustomViroZereEdit* Editor, const UnicodeString& Word, int StyleNo) {
  if (OnLiveSpellAdd) OnLiveSpellAdd(this, Editor, Word, StyleNo);
}
