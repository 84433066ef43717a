/*
 * Fills a context menu to suit the editor it is opened on. The helper's PreparePopup reads the
 * misspelling, the object and the table at the caret into a set of places, RVAPopupEntries turns
 * the places into a plain list of entries without touching an editor, and AppendEntries turns
 * those into menu items. PrepareFor enters the same path with places and suggestions given by the
 * caller. Suggestion items refer to the helper's list by index, so that list has to stay unchanged
 * while the items exist. The menu also keeps an action and a default flag for each item, in lists
 * that must grow and shrink together with the items.
 */
#include "ui/actions/RVAPopupMenu.h"
#include <algorithm>
#include <set>
#include <string>
#include <tuple>

#include "engine/editor/RVEdit.h"
#include "engine/foundation/RVStrFuncs.h"
#include "engine/tables/RVTable.h"
#include "platform/base/FreeNotify.h"
#include "platform/ui/DesktopOpen.h"
#include "platform/ui/MenuLetters.h"
#include "platform/ui/WaitCursor.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/RVAPlugins.h"

// ---- the builder -----------------------------------------------------------------------------------

TContainedAction* TRVAPopupMenuHelper::FindAction(const char16_t* ClassName) {
  // The loop below has no early exit, so when several actions share the class name, the last in
  // the list is used.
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
  // An action the list does not hold is skipped without a trace, so one fixed set of entries
  // serves action lists of different content.
  if (TContainedAction* A = FindAction(ClassName)) FPopupMenu->AppendActionItem(A);
}

void TRVAPopupMenuHelper::GetSuggestions(TCustomViroZereEdit* Editor, const UnicodeString& Word, int StyleNo) {
  // Emptied first, so that nothing from an earlier word remains when neither a handler nor a
  // service answers.
  FSuggestions.clear();
  TWaitCursor Wait;
  // A handler replaces the spelling service: once assigned, the service is not asked, even if the
  // handler adds nothing.
  if (FPopupMenu->HasSuggestionsHandler()) {
    TStringList List;
    FPopupMenu->CallSuggestionsHandler(Editor, Word, &List, StyleNo);
    for (int i = 0; i < List.Count(); ++i) FSuggestions.push_back(List.Get(i));
  } else if (TRVACustomSpellInterface* Spell = GetControlPanel()->GetSpellInterface()) {
    if (std::unique_ptr<TStringList> List = Spell->GetSuggestions(Word, Editor, GetControlPanel(), StyleNo))
      for (int i = 0; i < List->Count(); ++i) FSuggestions.push_back(RVASpellStringToEditorString(List->Get(i)));
  }
  // Zero or a negative maximum means no limit. With a maximum of 5, a list of 8 keeps its first 5.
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

// The result depends on the arguments alone, which lets GiveLetters call it to learn the common
// commands. Separators are placed freely here; the menu drops those that would come first, double
// or last. Suggestions must stay in front, because GiveLetters counts on them being the first
// items.
std::vector<TRVAPopupEntry> RVAPopupEntries(TRVAPopupPlaces Places, int SuggestionCount) {
  std::vector<TRVAPopupEntry> r;
  const auto Act = [&r](const char16_t* ClassName) { r.push_back({TRVAPopupEntry::Action, ClassName}); };
  const auto Sep = [&r] { r.push_back({}); };
  if (Places[rvppMisspelling]) {
    for (int i = 0; i < SuggestionCount; ++i) r.push_back({TRVAPopupEntry::Suggestion, nullptr, i});
    if (SuggestionCount > 0) Sep();
    if (Places[rvppIgnoreAll]) r.push_back({TRVAPopupEntry::IgnoreAll});
    if (Places[rvppAddToDictionary]) r.push_back({TRVAPopupEntry::AddToDictionary});
    Act(u"TrvActionSpellingCheck");
    Sep();
  }
  Act(u"TrvActionCut");
  Act(u"TrvActionCopy");
  Act(u"TrvActionPaste");
  Sep();
  Act(u"TrvActionFontEx");
  Act(u"TrvActionParagraph");
  Act(u"TrvActionParaList");
  if (Places[rvppObject]) {
    Sep();
    Act(u"TrvActionInsertCaption");
    Act(u"TrvActionItemProperties");
  }
  if (Places[rvppTable]) {
    Sep();
    // Row and column commands need a selection with known bounds. Without one, only the fill
    // colour, merge or split, and the table properties are offered.
    if (Places[rvppCellsBounded]) {
      Act(u"TrvActionTableInsertRowsAbove");
      Act(u"TrvActionTableInsertRowsBelow");
      Sep();
      Act(u"TrvActionTableInsertColLeft");
      Act(u"TrvActionTableInsertColRight");
      if (Places[rvppWholeColumns]) Act(u"TrvActionTableDeleteCols");
      if (Places[rvppWholeRows]) Act(u"TrvActionTableDeleteRows");
      Sep();
      if (!Places[rvppCellEdited]) Act(u"TrvActionFillColor");
    } else {
      Act(u"TrvActionFillColor");
    }
    // One of the two is listed, depending on whether the selected cells can be merged.
    Act(Places[rvppMergeable] ? u"TrvActionTableMergeCells" : u"TrvActionTableSplitCells");
    Act(u"TrvActionTableProperties");
  }
  Sep();
  Act(u"TrvActionInsertHyperlink");
  return r;
}

void TRVAPopupMenuHelper::PreparePopup() {
  FPopupMenu->RemoveAllItems();
  // The old items are already gone, so without an action list the menu stays empty.
  if (!FActionList) return;
  TCustomViroZereEdit* Editor = FPopupMenu->GetMenuEditor();
  TRVACustomSpellInterface* Spell = GetControlPanel()->GetSpellInterface();
  TRVAPopupPlaces Places;
  FSuggestions.clear();
  UnicodeString Word;
  int StyleNo = -1;
  // A word typed right before the menu was asked for may wait for live spelling: it is judged now.
  if (Editor &&
      (Editor->GetCurrentMisspelling(/*SelectIt=*/false, Word, StyleNo) ||
       (Editor->LiveSpellingCheckCaretWord() && Editor->GetCurrentMisspelling(/*SelectIt=*/false, Word, StyleNo)))) {
    FStyleNo = StyleNo;
    GetSuggestions(Editor, Word, StyleNo);
    Places.set(rvppMisspelling);
    // Either a handler or an enabled service is enough to offer the command, so Spell may be null
    // here.
    Places.set(rvppIgnoreAll, FPopupMenu->HasIgnoreAllHandler() || (Spell && Spell->Enabled()));
    Places.set(rvppAddToDictionary, FPopupMenu->HasAddHandler() || (Spell && Spell->Enabled()));
  }
  if (Editor) {
    // The whole object block hangs on the properties action: if the action list lacks it, the
    // caption command is left out too.
    Places.set(rvppObject, FindAction(u"TrvActionItemProperties") && CaretAtObject(Editor->GetTopLevelEditor()));
    TCustomViroZereEdit* ItemEditor = nullptr;
    TRVTableItemInfo* Table = nullptr;
    // The table is searched for from the root editor; where there is none to get, the menu's own
    // editor stands in.
    TCustomViroZereEdit* Root = Editor->GetRootEditor() ? Editor->GetRootEditor() : Editor;
    if (Root->GetCurrentItemEx<TRVTableItemInfo>(ItemEditor, Table) && Table) {
      Places.set(rvppTable);
      int Top = 0, Left = 0, ColSpan = 0, RowSpan = 0;
      int EditRow = -1, EditCol = -1;
      Places.set(rvppCellEdited, Table->GetEditedCell(EditRow, EditCol) != nullptr);
      if (Table->GetNormalizedSelectionBounds(/*IncludeEditedCell=*/true, Top, Left, ColSpan, RowSpan)) {
        Places.set(rvppCellsBounded);
        // In a table of 3 rows and 5 columns, a selection 2 wide and 3 high covers whole columns,
        // so deleting columns is offered. Deleting rows needs a width of 5, measured by the cells
        // of the first row.
        Places.set(rvppWholeColumns, RowSpan == Table->RowCount());
        Places.set(rvppWholeRows, ColSpan == Table->GetRows()->GetRow(0)->Count());
      }
      Places.set(rvppMergeable, Table->CanMergeSelectedCells(/*AllowMergeRC=*/false));
    }
  }
  // The count is taken after GetSuggestions has cut the list, so each suggestion entry has a word
  // behind its index.
  AppendEntries(RVAPopupEntries(Places, static_cast<int>(FSuggestions.size())));
}

// FSuggestions must be filled before the call, since suggestion entries carry only an index into
// it.
void TRVAPopupMenuHelper::AppendEntries(const std::vector<TRVAPopupEntry>& Entries) {
  TRVAControlPanel* Panel = GetControlPanel();
  TRVACustomSpellInterface* Spell = Panel->GetSpellInterface();
  for (const TRVAPopupEntry& E : Entries) {
    switch (E.Kind) {
      case TRVAPopupEntry::Separator: FPopupMenu->AppendSeparator(); break;
      case TRVAPopupEntry::Action: AddAction(E.ClassName); break;
      case TRVAPopupEntry::Suggestion:
        if (E.Index < 0 || E.Index >= static_cast<int>(FSuggestions.size())) break;
        // An ampersand in a word would otherwise be taken as an accelerator mark. The click
        // handler captures the index, not the text, and looks the word up when it runs.
        FPopupMenu->AppendCommandItem(EscapeAccelerators(FSuggestions[static_cast<std::size_t>(E.Index)]),
                                      /*Enabled=*/true, /*Default=*/true,
                                      [this, i = E.Index](TObject*) { CorrectMisspelling(i); });
        break;
      case TRVAPopupEntry::IgnoreAll:
        FPopupMenu->AppendCommandItem(GetRVAMessage(rvam_spell_IgnoreAll, Panel), /*Enabled=*/true, /*Default=*/false,
                                      [this](TObject*) { OnIgnoreAll(); });
        break;
      case TRVAPopupEntry::AddToDictionary:
        // A service that is enabled but has no custom dictionary leaves the item visible and
        // disabled; a handler enables it regardless of the service.
        FPopupMenu->AppendCommandItem(
            GetRVAMessage(rvam_spell_AddToDictionary, Panel),
            FPopupMenu->HasAddHandler() || (Spell && Spell->Enabled() && Spell->HasCustomDictionary()),
            /*Default=*/false, [this](TObject*) { OnAddToDict(); });
        break;
    }
  }
  // The last entry is the hyperlink command behind a separator; if the action list lacks that
  // command, the separator would end the menu.
  FPopupMenu->DropTrailingSeparator();
}

void TRVAPopupMenuHelper::CorrectMisspelling(int ItemIndex) {
  TCustomViroZereEdit* Editor = FPopupMenu->GetMenuEditor();
  if (!Editor || ItemIndex < 0 || ItemIndex >= static_cast<int>(FSuggestions.size())) return;
  UnicodeString Word;
  int StyleNo = -1;
  // Selecting the word is what makes the insertion at the end replace it. If the caret is no
  // longer at a misspelling, the text is left alone.
  if (!Editor->GetCurrentMisspelling(/*SelectIt=*/true, Word, StyleNo)) return;
  // The word alone is replaced: a period the text has behind it stays the only one.
  TCustomViroZereEdit* Top = Editor->GetTopLevelEditor();
  int StartNo = 0, StartOffs = 0, EndNo = 0, EndOffs = 0;
  Top->GetSelectionBounds(StartNo, StartOffs, EndNo, EndOffs, /*Normalize=*/true);
  // Only a text item, one with a style of zero or more, can hold the period. An EndOffs of 5 gives
  // index 4; an EndOffs of 0 is held at 0, because -1 cast to an unsigned type would become a huge
  // index.
  const bool Period = EndNo >= 0 && Top->GetItemStyle(EndNo) >= 0 &&
                      RVPeriodFollows(Top->GetItemTextW(EndNo), static_cast<std::size_t>(std::max(EndOffs - 1, 0)));
  UnicodeString Correction = FSuggestions[static_cast<std::size_t>(ItemIndex)];
  if (Period) Correction = RVCorrectionBeforePeriod(Correction);
  // The handler is called before the text changes and gets the correction as it will be inserted,
  // already adjusted for the period.
  FPopupMenu->CallWordReplaceHandler(Editor, Word, Correction, StyleNo);
  Editor->InsertTextW(Correction);
}

void TRVAPopupMenuHelper::OnIgnoreAll() {
  TCustomViroZereEdit* Editor = FPopupMenu->GetMenuEditor();
  UnicodeString Word;
  int StyleNo = -1;
  // The word is asked for again at the click instead of being kept from the building of the menu.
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
    // The handler returns no result, so calling it counts as success. The service reports its own,
    // and a refusal skips the validation below.
    Ok = true;
  } else if (TRVACustomSpellInterface* Spell = GetControlPanel()->GetSpellInterface()) {
    Ok = Spell->AddToDictionary(Word, Editor, StyleNo);
  }
  if (Ok) Editor->LiveSpellingValidateWord(Word);
}

// ---- the menu ------------------------------------------------------------------------------------------

TRVAPopupMenu::TRVAPopupMenu(TComponent* AOwner)
    : TPopupMenu(AOwner), FHelper(std::make_unique<TRVAPopupMenuHelper>(this)) {}

// Handlers registered under this menu capture it, so they must go before it does; otherwise a list
// destroyed later would call into a dead object.
TRVAPopupMenu::~TRVAPopupMenu() { RemoveFreeNotifyHandlers(this); }

void TRVAPopupMenu::SetActionList(TCustomActionList* Value) {
  // The old list is released first, or its destruction would still call this menu.
  if (FHelper->FActionList) RemoveFreeNotifyHandler(FHelper->FActionList, this);
  FHelper->FActionList = Value;
  if (Value)
    AddFreeNotifyHandler(Value, this, [this](TComponent* Gone) {
      // Only the loss of the list in use matters.
      if (static_cast<TComponent*>(FHelper->FActionList) == Gone) {
        FHelper->FActionList = nullptr;
        // The items hold plain pointers to the list's actions, so they cannot outlive it.
        RemoveAllItems();
      }
    });
}

void TRVAPopupMenu::PrepareFor(TRVAPopupPlaces Places, const std::vector<UnicodeString>& Suggestions) {
  RemoveAllItems();
  // Without an action list even the given suggestions are not shown.
  if (!FHelper->FActionList) return;
  // Suggestions are offered for a misspelled word only.
  FHelper->FSuggestions = Places[rvppMisspelling] ? Suggestions : std::vector<UnicodeString>();
  FHelper->AppendEntries(RVAPopupEntries(Places, static_cast<int>(FHelper->FSuggestions.size())));
  // Comes last, because the letters are chosen among all the captions and written into them.
  GiveLetters();
}

void TRVAPopupMenu::GiveLetters() {
  // The commands: the actions of the menu at every place first, then the others in the menu's
  // order; the suggestions (the first items) after them.
  std::set<std::u16string> everywhere;
  // An empty set of places yields just the commands found in every menu: cut, copy, paste, font,
  // paragraph, list and hyperlink.
  for (const TRVAPopupEntry& E : RVAPopupEntries(TRVAPopupPlaces(), 0))
    if (E.ClassName) everywhere.insert(E.ClassName);
  const int suggestions = static_cast<int>(FHelper->FSuggestions.size());
  std::vector<UnicodeString*> commands[2], all;
  for (int i = 0; i < Count(); ++i) {
    // These pointers lead into the menu's items, so no item may be added or removed until both
    // passes below are done.
    UnicodeString* Caption = &Items(i).Caption;
    all.push_back(Caption);
    if (i < suggestions || *Caption == u"-") continue;
    const TContainedAction* A = ItemAction(i);
    // Items without an action, such as the ignore command, fall into the second group.
    commands[A && everywhere.count(A->ClassName()) ? 0 : 1].push_back(Caption);
  }
  commands[0].insert(commands[0].end(), commands[1].begin(), commands[1].end());
  GiveEveryCaptionALetter(commands[0]);
  // This pass also covers the suggestions, which the first one left out.
  GiveFreeAccelerators(all, /*ReplaceShared=*/false);
}

void TRVAPopupMenu::Popup(int X, int Y) {
  // The menu is rebuilt at each opening, so it reflects the caret and selection of that moment.
  PreparePopup();
  TPopupMenu::Popup(X, Y);
}

TContainedAction* TRVAPopupMenu::ItemAction(int Index) const {
  // Null stands for a separator or a command without an action. An index out of range throws.
  return FItemActions.at(static_cast<std::size_t>(Index));
}

bool TRVAPopupMenu::ItemIsDefault(int Index) const { return FItemDefault.at(static_cast<std::size_t>(Index)); }

// Found from the component the menu was opened on at each call; callers check the result for null.
TCustomViroZereEdit* TRVAPopupMenu::GetMenuEditor() { return GetViroZereEditOf(GetPopupComponent()); }

// The items and both lists are emptied together, or the indexes would no longer match.
void TRVAPopupMenu::RemoveAllItems() {
  Clear();
  FItemActions.clear();
  FItemDefault.clear();
}

void TRVAPopupMenu::AppendActionItem(TContainedAction* Action, const UnicodeString* Caption) {
  auto* A = dynamic_cast<TCustomAction*>(Action);
  // The item shows the action as the idle update leaves it.
  if (A) A->Update();
  // A caption passed in wins over the action's own. An action that is not a TCustomAction has no
  // caption to read here, so its item is blank unless one is passed, and it counts as enabled.
  TMenuItem& Item = Add(Caption ? *Caption
                        : A     ? A->GetCaption()
                                : UnicodeString(),
                        [Action](TObject*) { Action->Execute(); });
  Item.Enabled = A ? A->GetEnabled() : true;
  FItemActions.push_back(Action);
  FItemDefault.push_back(false);
}

void TRVAPopupMenu::AppendSeparator() {
  // Refusing a separator at the start or after another lets the builder ask for one around blocks
  // that may turn out empty.
  if (Count() == 0 || Items(Count() - 1).Caption == u"-") return;
  Add(u"-");
  FItemActions.push_back(nullptr);
  FItemDefault.push_back(false);
}

void TRVAPopupMenu::DropTrailingSeparator() {
  if (Count() > 0 && Items(Count() - 1).Caption == u"-") {
    std::vector<std::tuple<UnicodeString, bool, std::function<void(TObject*)>>> Keep;
    // The menu is rebuilt without its last item: 6 items become 5. Caption, enabled state and
    // click handler are copied before Clear destroys them; anything else set on an item would be
    // lost here.
    for (int i = 0; i + 1 < Count(); ++i) Keep.emplace_back(Items(i).Caption, Items(i).Enabled, Items(i).OnClick);
    Clear();
    for (auto& [C, E, F] : Keep) Add(C, F).Enabled = E;
    // The remaining items keep their order, so dropping the last element keeps both lists in step.
    FItemActions.pop_back();
    FItemDefault.pop_back();
  }
}

void TRVAPopupMenu::AppendCommandItem(const UnicodeString& Caption, bool Enabled, bool Default,
                                      std::function<void(TObject*)> Click) {
  Add(Caption, std::move(Click)).Enabled = Enabled;
  // A null action keeps the lists aligned with the items.
  FItemActions.push_back(nullptr);
  // Shown bold only on desktops older than this one: never here.
  FItemDefault.push_back(Default && false);
}

void TRVAPopupMenu::CallSuggestionsHandler(TCustomViroZereEdit* Editor, const UnicodeString& Word, TStrings* List,
                                           int StyleNo) {
  // The event takes the style number before the list, the reverse of this method's order.
  if (OnLiveSpellGetSuggestions) OnLiveSpellGetSuggestions(this, Editor, Word, StyleNo, List);
}

void TRVAPopupMenu::CallWordReplaceHandler(TCustomViroZereEdit* Editor, const UnicodeString& Word,
                                           const UnicodeString& Correction, int StyleNo) {
  // CorrectMisspelling calls this without asking whether a handler exists, so an unset event must
  // simply do nothing.
  if (OnLiveSpellWordReplace) OnLiveSpellWordReplace(this, Editor, Word, Correction, StyleNo);
}

void TRVAPopupMenu::CallIgnoreAllHandler(TCustomViroZereEdit* Editor, const UnicodeString& Word, int StyleNo) {
  if (OnLiveSpellIgnoreAll) OnLiveSpellIgnoreAll(this, Editor, Word, StyleNo);
}

void TRVAPopupMenu::CallAddHandler(TCustomViroZereEdit* Editor, const UnicodeString& Word, int StyleNo) {
  if (OnLiveSpellAdd) OnLiveSpellAdd(this, Editor, Word, StyleNo);
}
