// The list commands: the bullets and numbering toggles of the tool bar (each applies a list of
// nine levels of its own, or takes the selected paragraphs out of it; numbering continues a
// neighbouring list of the same levels), and the spell check handed to the spelling plug-in.
#pragma once

#include <array>
#include <memory>

#include "engine/styles/ListInfo.h"
#include "ui/actions/RVActions.h"

class TRVStyle;

class TrvActionCustomParaListSwitcher : public TrvAction {
  TAVRELO_PERSISTENT(TrvActionCustomParaListSwitcher, TrvAction)
 public:
  explicit TrvActionCustomParaListSwitcher(TComponent* AOwner);
  ~TrvActionCustomParaListSwitcher() override;

  // The levels the toggle applies, in the panel's UnitsProgram.
  TRVListLevelCollection* GetListLevels() const { return FListLevels.get(); }
  void SetListLevels(const TRVListLevelCollection* Value);
  TRVStyleLength GetIndentStep() const { return FIndentStep; }
  // Rebuilds the default levels (customized levels are lost).
  void SetIndentStep(TRVStyleLength Value);
  // The default levels.
  void Reset();
  virtual void InitDefaultLevels(TRVListLevelCollection* Levels) = 0;
  // A copy of the levels in the units of Style.
  std::unique_ptr<TRVListLevelCollection> GetLevelsInUnits(const TRVStyle* Style) const;

  // Checked while every selected paragraph is in one list whose levels are these.
  void UpdateTarget(TObject* Target) override;
  void ConvertToPixels() override;
  void ConvertToTwips() override;

 protected:
  // Removes the list when checked; answers whether it did.
  bool RemoveWhenChecked(TCustomViroZereEdit* Editor);
  // The list style with these levels, appended (named "2") when the style sheet has none.
  int FindOrAddStyle(TCustomViroZereEdit* Editor, TRVListLevelCollection* Levels, bool PreferUnused);

  std::unique_ptr<TRVListLevelCollection> FListLevels;
  TRVStyleLength FIndentStep = 24;
};

class TrvActionParaBullets : public TrvActionCustomParaListSwitcher {
  TAVRELO_PERSISTENT(TrvActionParaBullets, TrvActionCustomParaListSwitcher)
 public:
  explicit TrvActionParaBullets(TComponent* AOwner);
  void InitDefaultLevels(TRVListLevelCollection* Levels) override;
  void ExecuteTarget(TObject* Target) override;
};

class TrvActionParaNumbering : public TrvActionCustomParaListSwitcher {
  TAVRELO_PERSISTENT(TrvActionParaNumbering, TrvActionCustomParaListSwitcher)
 public:
  explicit TrvActionParaNumbering(TComponent* AOwner);
  void InitDefaultLevels(TRVListLevelCollection* Levels) override;
  void ExecuteTarget(TObject* Target) override;
};

class TrvActionSpellingCheck : public TrvAction {
  TAVRELO_PERSISTENT(TrvActionSpellingCheck, TrvAction)
 public:
  explicit TrvActionSpellingCheck(TComponent* AOwner);
  void UpdateTarget(TObject* Target) override;
  void ExecuteTarget(TObject* Target) override;
};

// The nine default levels of the toggles at Step (in the panel's UnitsProgram).
void FillDefaultBulletLevels(TRVListLevelCollection* Levels, TRVStyleLength Step);
void FillDefaultNumberingLevels(TRVListLevelCollection* Levels, TRVStyleLength Step);

// The bullets and numbering command: the gallery of lists (dialogs/RVListGallery.h), or the simple
// one-level dialog in the HTML interface, and the chosen list applied.
class TrvActionParaList : public TrvAction {
  TAVRELO_PERSISTENT(TrvActionParaList, TrvAction)
 public:
  explicit TrvActionParaList(TComponent* AOwner);
  ~TrvActionParaList() override;
  bool AllowedInTextUI() const override { return false; }
  void ExecuteTarget(TObject* Target) override;
  void ConvertToPixels() override;
  void ConvertToTwips() override;

  TRVStyleLength IndentStep = 24;
  bool UpdateAllActionsOnForm = true;
  TrvActionParaBullets* ActionParaBullets = nullptr;
  TrvActionParaNumbering* ActionParaNumbering = nullptr;
  // The gallery's entries as the user last left them (0 bulleted, 1 numbered); made by the gallery
  // on its first opening.
  std::array<std::unique_ptr<TRVStyle>, 2> ModifiedTemplates;
};
