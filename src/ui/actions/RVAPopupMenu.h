// The editor's right-click menu, rebuilt at every popup from the actions of an action list:
// spelling suggestions for the misspelled word at the caret with "Ignore All" and "Add to
// Dictionary", the spelling check, the clipboard commands, font, paragraph and list formatting,
// the object commands at an object, a block of table commands in a table, and the hyperlink
// command. An action shows only when the list holds one of exactly that class (the last one), so
// the menu follows the application's choice of actions; a separator is never doubled, first or
// last. The builder talks to the menu only through IRVAPopupMenu.
#pragma once

#include <bitset>
#include <functional>
#include <memory>
#include <vector>

#include "platform/base/Classes.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Menus.h"
#include "ui/actions/RVAControlPanel.h"

class TCustomViroZereEdit;

// What the builder needs of a menu.
class IRVAPopupMenu {
 public:
  virtual ~IRVAPopupMenu() = default;
  virtual TCustomViroZereEdit* GetMenuEditor() = 0;
  virtual TCustomActionList* GetMenuActionList() = 0;
  virtual void SetMenuActionList(TCustomActionList* Value) = 0;
  virtual int GetSuggestionLimit() = 0;
  virtual void SetSuggestionLimit(int Value) = 0;
  virtual void RemoveAllItems() = 0;
  // A given caption overrides the action's.
  virtual void AppendActionItem(TContainedAction* Action, const UnicodeString* Caption = nullptr) = 0;
  // Only after an item that is not a separator.
  virtual void AppendSeparator() = 0;
  virtual void DropTrailingSeparator() = 0;
  virtual UnicodeString GetMenuItemCaption(int Index) = 0;
  virtual int GetMenuItemCount() = 0;
  virtual void AppendCommandItem(const UnicodeString& Caption, bool Enabled, bool Default,
                                 std::function<void(TObject*)> Click) = 0;
  virtual bool HasSuggestionsHandler() = 0;
  virtual void CallSuggestionsHandler(TCustomViroZereEdit* Editor, const UnicodeString& Word, TStrings* List,
                                      int StyleNo) = 0;
  virtual void CallWordReplaceHandler(TCustomViroZereEdit* Editor, const UnicodeString& Word,
                                      const UnicodeString& Correction, int StyleNo) = 0;
  virtual bool HasIgnoreAllHandler() = 0;
  virtual void CallIgnoreAllHandler(TCustomViroZereEdit* Editor, const UnicodeString& Word, int StyleNo) = 0;
  virtual bool HasAddHandler() = 0;
  virtual void CallAddHandler(TCustomViroZereEdit* Editor, const UnicodeString& Word, int StyleNo) = 0;
};

// What the place of the caret (or the selection) decides about the menu's entries. The builder reads
// these from the editor and the entries follow from them alone, so every menu the builder can make
// is RVAPopupEntries of some set of them.
enum TRVAPopupPlace {
  rvppMisspelling,      // the caret on a misspelled word
  rvppIgnoreAll,        // with it: "Ignore All" offered
  rvppAddToDictionary,  // with it: "Add to Dictionary" offered
  rvppObject,           // at an object the object-properties command edits
  rvppTable,            // in a table (a cell edited or cells selected)
  rvppCellsBounded,     // the table's selection has bounds (cells selected or a cell edited)
  rvppWholeColumns,     // the bounds span every row
  rvppWholeRows,        // the bounds span every column
  rvppCellEdited,       // a cell is being edited
  rvppMergeable,        // the selected cells can be merged
  rvppCount
};
using TRVAPopupPlaces = std::bitset<rvppCount>;

// One entry of the menu: an action named by its exact class, a separator, a suggestion (its index
// among the suggestions) or a spelling command.
struct TRVAPopupEntry {
  enum TKind { Separator, Action, Suggestion, IgnoreAll, AddToDictionary } Kind = Separator;
  const char16_t* ClassName = nullptr;
  int Index = 0;
  bool operator==(const TRVAPopupEntry&) const = default;
};

// The entries of the menu at a place with that many suggestions, in order; an action the list
// lacks is left out when the menu is built, and so are doubled, first and last separators.
std::vector<TRVAPopupEntry> RVAPopupEntries(TRVAPopupPlaces Places, int SuggestionCount);

class TRVAPopupMenuHelper {
 public:
  explicit TRVAPopupMenuHelper(IRVAPopupMenu* Menu) : FPopupMenu(Menu) {}
  // The last action of the list whose class is exactly the named one; null when none.
  TContainedAction* FindAction(const char16_t* ClassName);
  // Appends that action as an item (nothing when absent); null: a separator.
  void AddAction(const char16_t* ClassName);
  void GetSuggestions(TCustomViroZereEdit* Editor, const UnicodeString& Word, int StyleNo);
  void PreparePopup();
  // Appends the entries as items (suggestions from FSuggestions), without a last separator.
  void AppendEntries(const std::vector<TRVAPopupEntry>& Entries);
  void CorrectMisspelling(int ItemIndex);
  void OnIgnoreAll();
  void OnAddToDict();
  TRVAControlPanel* GetControlPanel() const { return GetRVAControlPanel(FControlPanel); }

  TCustomActionList* FActionList = nullptr;
  int FMaxSuggestionsCount = 0;
  TRVAControlPanel* FControlPanel = nullptr;
  int FStyleNo = -1;
  std::vector<UnicodeString> FSuggestions;

 private:
  IRVAPopupMenu* FPopupMenu;
};

class TRVAPopupMenu : public TPopupMenu, public IRVAPopupMenu {
 public:
  explicit TRVAPopupMenu(TComponent* AOwner);
  ~TRVAPopupMenu() override;

  TCustomActionList* GetActionList() const { return FHelper->FActionList; }
  void SetActionList(TCustomActionList* Value);
  int MaxSuggestionsCount() const { return FHelper->FMaxSuggestionsCount; }
  void SetMaxSuggestionsCount(int Value) { FHelper->FMaxSuggestionsCount = Value; }
  TRVAControlPanel* GetControlPanel() const { return FHelper->FControlPanel; }
  void SetControlPanel(TRVAControlPanel* Value) { FHelper->FControlPanel = Value; }

  std::function<void(TRVAPopupMenu* Sender, TCustomViroZereEdit* Edit, const UnicodeString& Word, int StyleNo,
                     TStrings* Suggestions)>
      OnLiveSpellGetSuggestions;
  std::function<void(TRVAPopupMenu*Sender, TCustomViroZereEdit*Edit, const UnicodeString&Word, int StyleNo)>
      OnLiveSpellIgnoreAll, OnLiveSpellAdd;
  std::function<void(TRVAPopupMenu* Sender, TCustomViroZereEdit* Edit, const UnicodeString& Word,
                     const UnicodeString& Correction, int StyleNo)>
      OnLiveSpellWordReplace;

  // Builds the items, then shows the menu.
  void Popup(int X, int Y) override;
  // Builds the items without showing them (what Popup does first), then gives them their letters
  // (GiveLetters).
  void PreparePopup() {
    FHelper->PreparePopup();
    GiveLetters();
  }
  // Builds the items the menu shows at a place with those suggestions, as PreparePopup does.
  void PrepareFor(TRVAPopupPlaces Places, const std::vector<UnicodeString>& Suggestions);
  // The action behind item Index (null for separators, suggestions and spelling commands).
  TContainedAction* ItemAction(int Index) const;
  bool ItemIsDefault(int Index) const;
  TRVAPopupMenuHelper* Helper() const { return FHelper.get(); }

  // IRVAPopupMenu
  TCustomViroZereEdit* GetMenuEditor() override;
  TCustomActionList* GetMenuActionList() override { return GetActionList(); }
  void SetMenuActionList(TCustomActionList* Value) override { SetActionList(Value); }
  int GetSuggestionLimit() override { return MaxSuggestionsCount(); }
  void SetSuggestionLimit(int Value) override { SetMaxSuggestionsCount(Value); }
  void RemoveAllItems() override;
  void AppendActionItem(TContainedAction* Action, const UnicodeString* Caption = nullptr) override;
  void AppendSeparator() override;
  void DropTrailingSeparator() override;
  UnicodeString GetMenuItemCaption(int Index) override { return Items(Index).Caption; }
  int GetMenuItemCount() override { return Count(); }
  void AppendCommandItem(const UnicodeString& Caption, bool Enabled, bool Default,
                         std::function<void(TObject*)> Click) override;
  bool HasSuggestionsHandler() override { return static_cast<bool>(OnLiveSpellGetSuggestions); }
  void CallSuggestionsHandler(TCustomViroZereEdit* Editor, const UnicodeString& Word, TStrings* List,
                              int StyleNo) override;
  void CallWordReplaceHandler(TCustomViroZereEdit* Editor, const UnicodeString& Word, const UnicodeString& Correction,
                              int StyleNo) override;
  bool HasIgnoreAllHandler() override { return static_cast<bool>(OnLiveSpellIgnoreAll); }
  void CallIgnoreAllHandler(TCustomViroZereEdit* Editor, const UnicodeString& Word, int StyleNo) override;
  bool HasAddHandler() override { return static_cast<bool>(OnLiveSpellAdd); }
  void CallAddHandler(TCustomViroZereEdit* Editor, const UnicodeString& Word, int StyleNo) override;

 private:
  // Every key reaches one entry. The commands keep their catalogue letters where they can, those
  // the menu shows at every place (the clipboard, formatting and link commands) first; a command
  // whose letter one before it has takes another letter of its caption, moving others to other
  // letters of theirs only where none is free. The suggestions, which are words, get the letters
  // the commands leave free; one whose letters are all taken has no key, on purpose: taking a
  // command's letter would break that command's key, and the suggestion is still reached with the
  // arrows.
  void GiveLetters();

  std::unique_ptr<TRVAPopupMenuHelper> FHelper;
  std::vector<TContainedAction*> FItemActions;
  std::vector<bool> FItemDefault;
};
