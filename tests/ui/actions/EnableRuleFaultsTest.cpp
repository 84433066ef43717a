// The enable rules of the commands let a fault reach their caller: a command greyed out because
// reading its state failed would hide the fault from the person and from every test.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <string>

#include "engine/editor/RVEdit.h"
#include "engine/foundation/RVFixedGrIn.h"
#include "engine/styles/RVStyle.h"
#include "platform/base/SysUtils.h"
#include "platform/ui/ExtCtrls.h"
#include "ui/actions/RVAHyperlinkActions.h"
#include "ui/actions/RVAInsertActions.h"
#include "ui/actions/RVAListActions.h"
#include "ui/actions/RVAObjectActions.h"
#include "ui/actions/RVAStartUp.h"
#include "ui/actions/RVAStyleTemplateActions.h"
#include "ui/actions/RVATableActions.h"

namespace {

// An editor whose question for its active editor ends in an index fault, as a damaged list in
// the control would.
class TFaultyEditor : public TViroZereEdit {
 public:
  using TViroZereEdit::TViroZereEdit;
  TCustomRVControl* SRVGetActiveEditor(bool /*MainDoc*/) override { throw EListError(u"List index out of bounds (7)"); }
};

struct EnableRuleFaults : ::testing::Test {
  static void SetUpTestSuite() { RegisterActions(); }
  TPanel Host{nullptr};
  TRVStyle Sheet{nullptr};
  TFaultyEditor Editor{nullptr};
  TComponent Owner{nullptr};

  void SetUp() override {
    Sheet.SetGraphicInterface(std::make_unique<TRVFixedGraphicInterface>(10, 8, 2));
    Sheet.UseSound = false;
    Host.SetBounds(0, 0, 800, 600);
    Editor.SetBounds(0, 0, 600, 400);
    Editor.SetParent(&Host);
    Editor.SetStyle(&Sheet);
    Editor.SetUseStyleTemplates(true);
  }
};

struct RuleCase {
  const char* Name;
  std::function<TrvAction*(TComponent*)> Make;
};

template <class A>
RuleCase Rule(const char* Name) {
  return {Name, [](TComponent* Owner) -> TrvAction* { return new A(Owner); }};
}

TEST_F(EnableRuleFaults, AnIndexFaultWhileReadingTheStateReachesTheCaller) {
  const RuleCase Cases[] = {
      Rule<TrvActionInsertPageBreak>("insert page break"),
      Rule<TrvActionRemovePageBreak>("remove page break"),
      Rule<TrvActionItemProperties>("object properties"),
      Rule<TrvActionVAlign>("object position"),
      Rule<TrvActionStyleTemplates>("styles"),
      Rule<TrvActionAddStyleTemplate>("add style"),
      Rule<TrvActionInsertHyperlink>("insert hyperlink"),
      Rule<TrvActionParaBullets>("bullets"),
      Rule<TrvActionHide>("hide"),
      Rule<TrvActionTableInsertRowsAbove>("insert rows above"),
  };
  for (const RuleCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TrvAction* Action = Case.Make(&Owner);
    Action->SetEnabled(true);
    EXPECT_THROW(Action->UpdateTarget(&Editor), EListError);
  }
}

// A load whose reading fails half-way leaves the editor whole, so that the commands' idle update
// that runs while the error is shown reads a valid caret (the hide command's rule read the style
// of the caret's item -1 in the half-loaded, unformatted document and raised an index error).
TEST(EnableRuleAfterAFailedLoad, TheHideRuleReadsAValidCaret) {
  RegisterActions();
  TRVStyle Sheet{nullptr};
  Sheet.SetGraphicInterface(std::make_unique<TRVFixedGraphicInterface>(10, 8, 2));
  TPanel Host{nullptr};
  Host.SetBounds(0, 0, 800, 600);
  TViroZereEdit Editor{nullptr};
  Editor.SetBounds(0, 0, 600, 400);
  Editor.SetParent(&Host);
  Editor.SetStyle(&Sheet);
  const std::string Path = TAVRELO_TEST_OUTPUT "/half-loaded.txt";
  {
    std::ofstream f(Path, std::ios::binary);
    for (int i = 0; i < 11000; ++i) f << std::string(98, 'x') << "\r\n";  // reported in steps
  }
  Editor.OnProgress = [](TObject*, TRVLongOperation, TRVProgressStage Stage, std::uint8_t Percent) {
    if (Stage == rvpstgRunning && Percent >= 5) throw std::bad_alloc();
  };
  EXPECT_FALSE(Editor.LoadText(Utf8ToUnicode(Path), 0, 0, false));
  TComponent Owner{nullptr};
  auto* Hide = new TrvActionHide(&Owner);
  Hide->SetEnabled(true);
  EXPECT_NO_THROW(Hide->UpdateTarget(&Editor));
  EXPECT_TRUE(Hide->GetEnabled());  // the rule ran through to the caret's item
  std::remove(Path.c_str());
}

}  // namespace
