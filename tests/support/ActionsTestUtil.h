// Small actions with the rules of the library's commands, for the tests of the action base: a
// formatting command (works on the active header or note editor, not in the text interface), a
// main-document command (works on the main document), a copy command (serves a focused plain
// edit box through the edit hook, else copies the editor's selection), and a toggle whose checked
// state follows the editor. Each records the editor it worked on.
#pragma once

#include <vector>

#include "engine/editor/RVEdit.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/RVActions.h"

class TTestFormatAction : public TrvAction {
 public:
  explicit TTestFormatAction(TComponent* AOwner) : TrvAction(AOwner) {
    FMessageID = rvam_act_Bold;
    SetShortCut(ShortCut('B', TShiftState{ssCtrl}));
  }
  bool AllowedInTextUI() const override { return false; }
  void ExecuteTarget(TObject* Target) override {
    Worked = GetControl(Target);
    Innermost = Worked ? Worked->GetTopLevelEditor() : nullptr;
    ++Runs;
  }
  TCustomViroZereEdit* Worked = nullptr;
  TCustomViroZereEdit* Innermost = nullptr;
  int Runs = 0;
};

class TTestMainDocAction : public TrvAction {
 public:
  explicit TTestMainDocAction(TComponent* AOwner) : TrvAction(AOwner) {
    FMessageID = rvam_act_Save;
    SetShortCut(ShortCut('S', TShiftState{ssCtrl}));
  }
  bool RequiresMainDoc() const override { return true; }
  void ExecuteTarget(TObject* Target) override {
    Worked = GetControl(Target);
    ++Runs;
  }
  TCustomViroZereEdit* Worked = nullptr;
  int Runs = 0;
};

class TTestCopyAction : public TrvAction {
 public:
  explicit TTestCopyAction(TComponent* AOwner) : TrvAction(AOwner) {
    FMessageID = rvam_act_Copy;
    SetShortCut(ShortCut('C', TShiftState{ssCtrl}));
  }
  bool HandlesTarget(TObject* Target) override {
    return EditControlCommandProc(Target, 0) || TrvAction::HandlesTarget(Target);
  }
  void UpdateTarget(TObject* Target) override {
    if (EditControlCommandProc(Target, 0))
      SetEnabled(IsAvailable() && EditControlCommandProc(Target, 1));
    else
      SetEnabled(IsAvailable() && GetControl(Target)->SelectionExists());
  }
  void ExecuteTarget(TObject* Target) override {
    ++Runs;
    if (EditControlCommandProc(Target, 0)) {
      EditControlCommandProc(Target, 5);
      CopiedFromBox = true;
      return;
    }
    CopiedFromBox = false;
    GetControl(Target)->CopyDef();
  }
  bool CopiedFromBox = false;
  int Runs = 0;
};

// Checked while the editor's document is marked modified; running it flips the mark.
class TTestToggleAction : public TrvAction {
 public:
  explicit TTestToggleAction(TComponent* AOwner) : TrvAction(AOwner) { SetCheckable(true); }
  void UpdateTarget(TObject* Target) override {
    TrvAction::UpdateTarget(Target);
    SetChecked(GetControl(Target)->GetModified());
    SeenChecked = GetChecked();
  }
  void ExecuteTarget(TObject* Target) override {
    CheckedWhenRun = GetChecked();
    TCustomViroZereEdit* E = GetControl(Target);
    E->SetModified(!E->GetModified());
  }
  bool SeenChecked = false;
  bool CheckedWhenRun = false;
};

// A language of the tests, "Marked" ("Markiert"), whose every text is the English text between
// guillemets ("«&Bold»", "«Bold|Makes ...»"), so that a switch visibly changes every text. Registered
// once; answers its language index.
inline int RegisterMarkedLanguage() {
  const int existing = FindRVALanguage(u"Marked");
  if (existing >= 0) return existing;
  static std::vector<UnicodeString> texts;
  static std::vector<const char16_t*> table;
  const TRVALanguageInfo& english = GetRVALanguageInfo(0);
  for (int i = 0; i < RVAMessageCount; ++i)
    texts.push_back(i == 0 ? UnicodeString() : u"«" + UnicodeString(english.Messages[i]) + u"»");
  for (const UnicodeString& t : texts) table.push_back(t.c_str());
  RegisterRVALanguage(u"Marked", u"Markiert", 0, table.data(), u"");
  return FindRVALanguage(u"Marked");
}
