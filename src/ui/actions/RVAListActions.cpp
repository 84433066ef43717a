/*
 * Runs the bullets and numbering toggles, the spelling command and the bullets and numbering
 * dialog command. A toggle keeps its levels in the panel's program units and converts a copy to
 * the document's units each time it compares or applies them. UpdateTarget works out the checked
 * state, and ExecuteTarget relies on it to choose between taking paragraphs out of a list and
 * applying one. Applying goes through a search of the style sheet, then the panel's style event,
 * and adds a new list style last. The dialog command follows the same path and afterwards passes
 * the applied levels back to the linked toggle.
 */
#include "ui/actions/RVAListActions.h"

#include "engine/editor/RVEdit.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/styles/RVStyle.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/DeviceContext.h"
#include "ui/actions/RVAPlugins.h"
#include "ui/actions/dialogs/RVListGallery.h"
#include "ui/actions/dialogs/RVListGallery2.h"

TAVRELO_CLASS_INFO(TrvActionCustomParaListSwitcher, TrvAction)
TAVRELO_CLASS_INFO(TrvActionParaBullets, TrvActionCustomParaListSwitcher)
TAVRELO_CLASS_INFO(TrvActionParaNumbering, TrvActionCustomParaListSwitcher)
TAVRELO_CLASS_INFO(TrvActionSpellingCheck, TrvAction)

// ---- default levels ----------------------------------------------------------------------------------------

namespace {
// Puts the text of a level one step to the right of its marker and each level two steps deeper
// than the one above. With Step 24, level 0 has its marker at 0 and text at 24, level 1 has 48 and
// 72, level 2 has 96 and 120.
void SetIndents(TRVListLevel* L, int i, TRVStyleLength Step) {
  L->FirstIndent = 0;
  L->LeftIndent = Step * (2 * i + 1);
  L->MarkerIndent = Step * 2 * i;
}
}  // namespace

void FillDefaultBulletLevels(TRVListLevelCollection* Levels, TRVStyleLength Step) {
  Levels->Clear();
  for (int i = 0; i < 9; ++i) {
    TRVListLevel* L = Levels->Add();
    SetIndents(L, i, Step);
    L->ListType = rvlstBullet;
    TRVMarkerFont* f = L->GetFont();
    f->SetSize(12);
    // Three markers repeat over the nine levels: 0, 3 and 6 take the first, 1, 4 and 7 the second,
    // 2, 5 and 8 the third.
    switch (i % 3) {
      case 0:
        f->Name = u"Symbol";
        // Symbol and Wingdings have their own character sets, so the charset must go with the font
        // name: the same code shows another glyph in an ordinary font.
        f->Charset = SYMBOL_CHARSET;
        L->FormatString = u"\u00B7";
        break;
      case 1:
        f->Name = u"Courier New";
        f->Charset = ANSI_CHARSET;
        L->FormatString = u"o";
        break;
      default:
        f->Name = u"Wingdings";
        f->Charset = SYMBOL_CHARSET;
        L->FormatString = u"\u00A7";
        break;
    }
  }
}

void FillDefaultNumberingLevels(TRVListLevelCollection* Levels, TRVStyleLength Step) {
  Levels->Clear();
  for (int i = 0; i < 9; ++i) {
    TRVListLevel* L = Levels->Add();
    SetIndents(L, i, Step);
    L->ListType = rvlstDecimal;
    L->GetFont()->SetSize(10);
    // Its own counter and a full stop.
    L->FormatString = u"%" + IntToStr(i) + u":s.";
  }
}

// ---- the toggles --------------------------------------------------------------------------------------------

TrvActionCustomParaListSwitcher::TrvActionCustomParaListSwitcher(TComponent* AOwner)
    : TrvAction(AOwner), FListLevels(std::make_unique<TRVListLevelCollection>()) {
  SetCheckable(true);
}

TrvActionCustomParaListSwitcher::~TrvActionCustomParaListSwitcher() = default;

void TrvActionCustomParaListSwitcher::SetListLevels(const TRVListLevelCollection* Value) {
  // The collection object stays this command's own. TrvActionParaList passes a local one that is
  // gone right after the call, so its pointer must not be kept.
  FListLevels->Assign(const_cast<TRVListLevelCollection*>(Value));
}

void TrvActionCustomParaListSwitcher::SetIndentStep(TRVStyleLength Value) {
  FIndentStep = Value;
  Reset();
}

// InitDefaultLevels is virtual, so this gives bullets or numbers by the class of the command, at
// the current FIndentStep.
void TrvActionCustomParaListSwitcher::Reset() { InitDefaultLevels(FListLevels.get()); }

// Works on a copy, so the stored levels stay in program units whatever document is being edited.
// With a null Style the copy comes back in program units.
std::unique_ptr<TRVListLevelCollection> TrvActionCustomParaListSwitcher::GetLevelsInUnits(const TRVStyle* Style) const {
  auto levels = std::make_unique<TRVListLevelCollection>();
  levels->Assign(FListLevels.get());
  const TRVStyleUnits program = GetControlPanel()->UnitsProgram;
  if (Style && Style->Units != program) {
    // Converted through a sheet in the program's units.
    TRVStyle from(nullptr);
    from.Units = program;
    levels->ConvertToDifferentUnits(Style->Units, &from);
  }
  return levels;
}

void TrvActionCustomParaListSwitcher::ConvertToPixels() {
  // This sheet only carries the units the values are in now. They are read from the panel, so the
  // conversion has to run while UnitsProgram still names the old units.
  TRVStyle from(nullptr);
  from.Units = GetControlPanel()->UnitsProgram;
  if (from.Units == rvstuPixels) return;
  FIndentStep = from.GetAsPixels(FIndentStep);
  // The levels are converted rather than rebuilt from the new step, which keeps levels that were
  // customized.
  FListLevels->ConvertToDifferentUnits(rvstuPixels, &from);
}

void TrvActionCustomParaListSwitcher::ConvertToTwips() {
  TRVStyle from(nullptr);
  from.Units = GetControlPanel()->UnitsProgram;
  if (from.Units == rvstuTwips) return;
  FIndentStep = from.GetAsDifferentUnits(FIndentStep, rvstuTwips);
  FListLevels->ConvertToDifferentUnits(rvstuTwips, &from);
}

void TrvActionCustomParaListSwitcher::UpdateTarget(TObject* Target) {
  if (!IsAvailable()) {
    // An unavailable command is also unchecked, so RemoveWhenChecked can't act on a state left
    // from an earlier update.
    SetEnabled(false);
    SetChecked(false);
    return;
  }
  bool checked = false;
  SetEnabled(true);
  TCustomViroZereEdit* E = GetControl(Target);
  TCustomViroZereEdit* T = E ? E->GetTopLevelEditor() : nullptr;
  if (T) {
    TCustomRVData* data = T->GetRVData();
    int s = 0, so = 0, e = 0, eo = 0;
    T->GetSelectionBounds(s, so, e, eo, /*Normalize=*/true);
    // Without a selection the caret's item stands for it, so the check follows the caret's
    // paragraph.
    if (s < 0 || e < 0) s = e = T->GetCurItemNo();
    int first = s, last = e;
    data->ExpandToPara(s, e, first, last);
    checked = first >= 0;
    int listOfFirst = -1;
    for (int i = first; checked && i <= last; ++i) {
      // Markers are looked up at paragraph starts; the other items of a paragraph say nothing
      // about its list.
      if (!data->IsParaStart(i)) continue;
      int listNo = -1, level = 0, start = 0;
      bool useStart = false;
      // One paragraph outside any list is enough to uncheck the command, and the loop ends there.
      if (data->GetListMarkerInfo(i, listNo, level, start, useStart) < 0 || listNo < 0) {
        checked = false;
      } else if (listOfFirst < 0) {
        // Levels are compared once, for the first paragraph; the later ones need only the same
        // list number. Paragraphs in lists 3, 3 and 5 leave the command unchecked even when list 5
        // has equal levels.
        listOfFirst = listNo;
        // The command's levels are copied only for a selection in a list (not for every update).
        checked =
            T->GetStyle()->ListStyles()->Items(listNo)->Levels()->IsSimpleEqual(GetLevelsInUnits(T->GetStyle()).get());
      } else {
        checked = listNo == listOfFirst;
      }
    }
  }
  SetChecked(checked);
}

bool TrvActionCustomParaListSwitcher::RemoveWhenChecked(TCustomViroZereEdit* Editor) {
  // The state is worked out afresh for this editor, as the selection may have moved since the last
  // update. False tells the caller to go on and apply the list.
  UpdateTarget(Editor);
  if (!GetChecked()) return false;
  Editor->RemoveLists(/*ARecursive=*/false);
  return true;
}

// Returns the index of a list style in the editor's sheet. With PreferUnused, a style already used
// by a paragraph is passed over, so the new paragraphs don't join a list elsewhere in the
// document.
int TrvActionCustomParaListSwitcher::FindOrAddStyle(TCustomViroZereEdit* Editor, TRVListLevelCollection* Levels,
                                                    bool PreferUnused) {
  TRVStyle* style = Editor->GetStyle();
  TRVListInfos* lists = style->ListStyles();
  if (PreferUnused) {
    // An equal list style that no paragraph of the document uses yet.
    std::vector<bool> used(static_cast<std::size_t>(lists->Count()), false);
    TCustomRVData* data = Editor->GetRVData();
    for (int i = 0; i < data->ItemCount(); ++i) {
      int listNo = -1, level = 0, start = 0;
      bool useStart = false;
      // The upper bound keeps a list number that the sheet doesn't have from indexing past the end
      // of the vector.
      if (data->IsParaStart(i) && data->GetListMarkerInfo(i, listNo, level, start, useStart) >= 0 && listNo >= 0 &&
          listNo < lists->Count())
        used[static_cast<std::size_t>(listNo)] = true;
    }
    for (int i = 0; i < lists->Count(); ++i)
      if (!used[static_cast<std::size_t>(i)] && lists->Items(i)->Levels()->IsSimpleEqual(Levels)) return i;
  }
  // A temporary list style outside any collection, just to show the wanted levels to the panel's
  // event. An answer of 0 or more is taken as the index to use, and nothing is added here.
  TRVListInfo probe(nullptr);
  probe.SetLevels(Levels);
  const int needed = GetControlPanel()->DoOnStyleNeeded(this, style, &probe);
  if (needed >= 0) return needed;
  const int count = lists->Count();
  // With PreferUnused there is no search: an unused equal style would have been returned above, so
  // one found now would be in use.
  const int index = PreferUnused ? -1 : lists->FindStyleWithLevels(Levels, u"2", /*AddIfNotFound=*/true);
  // The search may itself append a style. An unchanged count means it found an existing one, which
  // needs no set-up or announcement. With 3 styles and no match, the new one gets index 3 and the
  // count becomes 4, so the code goes on.
  if (index >= 0 && lists->Count() == count) return index;
  TRVListInfo* added = index >= 0 ? lists->Items(index) : lists->Add();
  if (index < 0) {
    added->SetLevels(Levels);
    added->StyleName = u"2";
  }
  added->Standard = false;
  added->OneLevelPreview = true;
  // Called last, so a handler sees the style with its levels, name and flags in place.
  GetControlPanel()->DoOnAddStyle(this, added);
  return added->GetIndex();
}

TrvActionParaBullets::TrvActionParaBullets(TComponent* AOwner) : TrvActionCustomParaListSwitcher(AOwner) {
  FMessageID = rvam_act_Bullets;
  // The defaults are built here and not in the base constructor, where InitDefaultLevels is still
  // pure virtual.
  Reset();
}

void TrvActionParaBullets::InitDefaultLevels(TRVListLevelCollection* Levels) {
  FillDefaultBulletLevels(Levels, FIndentStep);
}

void TrvActionParaBullets::ExecuteTarget(TObject* Target) {
  TCustomViroZereEdit* E = GetControl(Target);
  if (!E || RemoveWhenChecked(E)) return;
  std::unique_ptr<TRVListLevelCollection> levels = GetLevelsInUnits(E->GetStyle());
  // Bullets have no counters to keep apart, so paragraphs all over the document can share one
  // equal list style.
  const int index = FindOrAddStyle(E, levels.get(), /*PreferUnused=*/false);
  E->ApplyListStyle(index, -1, 1, /*AUseStartFrom=*/false, /*ARecursive=*/false);
}

TrvActionParaNumbering::TrvActionParaNumbering(TComponent* AOwner) : TrvActionCustomParaListSwitcher(AOwner) {
  FMessageID = rvam_act_Numbering;
  Reset();
}

void TrvActionParaNumbering::InitDefaultLevels(TRVListLevelCollection* Levels) {
  FillDefaultNumberingLevels(Levels, FIndentStep);
}

// Chooses the list in three steps: a matching one in or next to the selection, then one found
// walking back through the list items above, then an unused or new style. The first two continue
// existing numbering, the last starts a separate list.
void TrvActionParaNumbering::ExecuteTarget(TObject* Target) {
  TCustomViroZereEdit* E = GetControl(Target);
  if (!E || RemoveWhenChecked(E)) return;
  TCustomViroZereEdit* T = E->GetTopLevelEditor();
  std::unique_ptr<TRVListLevelCollection> levels = GetLevelsInUnits(T->GetStyle());
  TRVListInfos* lists = T->GetStyle()->ListStyles();
  TCustomRVData* data = T->GetRVData();
  // Gives -1 both for an item inside a paragraph and for a paragraph without a marker, so the
  // backward walk has to test for paragraph starts itself.
  auto listOf = [&](int itemNo) {
    int listNo = -1, level = 0, start = 0;
    bool useStart = false;
    if (!data->IsParaStart(itemNo) || data->GetListMarkerInfo(itemNo, listNo, level, start, useStart) < 0) return -1;
    return listNo;
  };
  auto matches = [&](int listNo) {
    return listNo >= 0 && listNo < lists->Count() && lists->Items(listNo)->Levels()->IsSimpleEqual(levels.get());
  };
  // The selection's paragraphs, with the paragraph before and the one after.
  int s = 0, so = 0, e = 0, eo = 0;
  T->GetSelectionBounds(s, so, e, eo, /*Normalize=*/true);
  if (s < 0 || e < 0) s = e = T->GetCurItemNo();
  int first = s, last = e;
  data->ExpandToPara(s, e, first, last);
  // Widens the range by one item on each side, then to whole paragraphs. With paragraphs on items
  // 4 to 6 of 10 it asks for items 3 to 7; at the ends of the document the clamps keep the indexes
  // valid.
  data->ExpandToPara(std::max(first - 1, 0), std::min(last + 1, data->ItemCount() - 1), first, last);
  int index = -1;
  for (int i = first; i <= last && index < 0; ++i)
    if (matches(listOf(i))) index = listOf(i);
  // Back through the list items before the range.
  for (int i = first - 1; i >= 0 && index < 0; --i) {
    if (!data->IsParaStart(i)) continue;
    const int listNo = listOf(i);
    // A paragraph without a list ends the walk, while lists with other levels are stepped over.
    // The paragraph right before the selection is already in the range above, so a plain one there
    // doesn't stop the search.
    if (listNo < 0) break;
    if (matches(listNo)) index = listNo;
  }
  if (index < 0) index = FindOrAddStyle(E, levels.get(), /*PreferUnused=*/true);
  E->ApplyListStyle(index, -1, 1, /*AUseStartFrom=*/false, /*ARecursive=*/false);
}

// ---- spell check ----------------------------------------------------------------------------------------------

TrvActionSpellingCheck::TrvActionSpellingCheck(TComponent* AOwner) : TrvAction(AOwner) { FMessageID = rvam_act_Spell; }

void TrvActionSpellingCheck::UpdateTarget(TObject* Target) {
  TRVAControlPanel* panel = GetControlPanel();
  TRVACustomSpellInterface* spell = panel->GetSpellInterface();
  TCustomViroZereEdit* E = GetControl(Target);
  // The plug-in pointer is tested before it is asked whether it is enabled, as the panel may have
  // none.
  SetEnabled(E && panel->ActionsEnabled && !FDisabled && spell && spell->Enabled() &&
             !E->GetTopLevelEditor()->GetEditRVData()->FPartialSelectedItem);
}

void TrvActionSpellingCheck::ExecuteTarget(TObject* Target) {
  TRVAControlPanel* panel = GetControlPanel();
  TCustomViroZereEdit* E = GetControl(Target);
  if (E && panel->GetSpellInterface()) panel->GetSpellInterface()->SpellCheck(E, panel);
}

// ---- the paragraph-list command -------------------------------------------------------------------------------

TAVRELO_CLASS_INFO(TrvActionParaList, TrvAction)

TrvActionParaList::TrvActionParaList(TComponent* AOwner) : TrvAction(AOwner) { FMessageID = rvam_act_ParaList; }

TrvActionParaList::~TrvActionParaList() = default;

void TrvActionParaList::ConvertToPixels() {
  TRVStyle from(nullptr);
  from.Units = GetControlPanel()->UnitsProgram;
  IndentStep = from.GetAsPixels(IndentStep);
  // An entry stays null until the gallery has been opened for the first time. No source sheet is
  // passed, because each template is itself a style sheet with units of its own.
  for (auto& m : ModifiedTemplates)
    if (m) m->ConvertToDifferentUnits(rvstuPixels);
}

void TrvActionParaList::ConvertToTwips() {
  TRVStyle from(nullptr);
  from.Units = GetControlPanel()->UnitsProgram;
  IndentStep = from.GetAsDifferentUnits(IndentStep, rvstuTwips);
  for (auto& m : ModifiedTemplates)
    if (m) m->ConvertToDifferentUnits(rvstuTwips);
}

void TrvActionParaList::ExecuteTarget(TObject* Target) {
  TCustomViroZereEdit* E = GetControl(Target);
  if (!E) return;
  TRVListInfo* style = nullptr;
  int listNo = -1, startFrom = 1, level = -1;
  bool useStartFrom = false;
  std::unique_ptr<TRVListInfo> simple;
  // The chosen list style lives in the gallery: it stays until the list is applied.
  std::unique_ptr<TfrmRVListGallery> gallery;
  if (GetControlPanel()->UserInterface == rvauiHTML) {
    // The HTML interface's simple dialog: a one-level list at a chosen level.
    TfrmRVListGallery2 frm(GetDialogOwner(E), GetControlPanelProperty(), E->GetUseVCLThemes());
    // The step is stored in program units and the dialog works on the document, so it is converted
    // to the document's units first.
    frm.Init(E, E->GetStyle()->DifferentUnitsToUnits(IndentStep, GetControlPanel()->UnitsProgram));
    if (frm.ShowModal() != mrOk) return;
    // The dialog object ends with this block, so the style it made is kept in simple, which lives
    // until the list has been applied.
    simple = frm.GetListStyle(listNo, level, startFrom, useStartFrom);
    style = simple.get();
  } else {
    gallery = std::make_unique<TfrmRVListGallery>(GetDialogOwner(E), this, E->GetUseVCLThemes());
    gallery->InitStyles(E);
    if (gallery->ShowModal() != mrOk) return;
    gallery->GetListStyle(style, listNo, startFrom, useStartFrom);
  }
  // No style after OK means that the user chose to have no list.
  if (!style) {
    E->RemoveLists(/*ARecursive=*/false);
    return;
  }
  TRVListInfos* lists = E->GetStyle()->ListStyles();
  TRVAControlPanel* panel = GetControlPanel();
  int index = listNo;
  const bool numbered = style->HasNumbering();
  // An index of 0 or more names a list already in the document and is applied as it is. Only a new
  // choice needs a list style found or added.
  if (index < 0) {
    if (numbered) {
      // An equal list style that no paragraph uses yet.
      std::vector<bool> used(static_cast<std::size_t>(lists->Count()), false);
      TCustomRVData* data = E->GetRVData();
      for (int i = 0; i < data->ItemCount(); ++i) {
        int l = -1, level = 0, start = 0;
        bool us = false;
        if (data->IsParaStart(i) && data->GetListMarkerInfo(i, l, level, start, us) >= 0 && l >= 0 &&
            l < lists->Count())
          used[static_cast<std::size_t>(l)] = true;
      }
      for (int i = 0; i < lists->Count() && index < 0; ++i)
        if (!used[static_cast<std::size_t>(i)] &&
            lists->Items(i)->IsSimpleEqual(style, /*IgnoreReferences=*/false, /*IgnoreID=*/true))
          index = i;
      if (index < 0) index = panel->DoOnStyleNeeded(this, E->GetStyle(), style);
      if (index < 0) {
        TRVListInfo* added = lists->Add();
        // The chosen style belongs to the dialog, so the sheet gets an entry of its own with the
        // same contents.
        added->Assign(style);
        added->Standard = false;
        panel->DoOnAddStyle(this, added);
        index = added->GetIndex();
      }
    } else {
      index = panel->DoOnStyleNeeded(this, E->GetStyle(), style);
      if (index < 0) {
        const int count = lists->Count();
        index = lists->FindSuchStyle(style, /*AddIfNotFound=*/true);
        // A larger count shows that the search appended the style, and only then is the panel told
        // of a new one.
        if (lists->Count() > count) panel->DoOnAddStyle(this, lists->Items(index));
      }
    }
  }
  if (numbered)
    E->ApplyListStyle(index, level, startFrom, useStartFrom, /*ARecursive=*/false);
  else
    E->ApplyListStyle(index, level, 1, /*AUseStartFrom=*/false, /*ARecursive=*/false);
  // The toggle of that kind now applies this list.
  TrvActionCustomParaListSwitcher* toggle =
      numbered ? static_cast<TrvActionCustomParaListSwitcher*>(ActionParaNumbering) : ActionParaBullets;
  // A numbered list goes to the numbering toggle only if AllNumbered accepts it; a list that mixes
  // numbers and bullets leaves the toggle as it was.
  if (toggle && (!numbered || lists->Items(index)->AllNumbered())) {
    TRVListLevelCollection levels;
    levels.Assign(lists->Items(index)->Levels());
    // The reverse of GetLevelsInUnits: the applied levels are in the document's units, the toggle
    // keeps program units.
    if (panel->UnitsProgram != E->GetStyle()->Units) levels.ConvertToDifferentUnits(panel->UnitsProgram, E->GetStyle());
    toggle->SetListLevels(&levels);
  }
}
