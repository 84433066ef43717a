// The platform's actions over the toolkit's actions: what the toolkit action shows, dispatch to
// the target for update and execution, suspended lists, and an action that its own command
// destroys.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

#include "platform/base/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DlgForms.h"
#include "platform/ui/GuiSession.h"
#include "support/Patience.h"

namespace {

// Handles only the object it is given; records what ran.
class TTargetAction : public TAction {
 public:
  TTargetAction(TComponent* AOwner, TObject* Handled) : TAction(AOwner), FHandled(Handled) {}
  bool HandlesTarget(TObject* Target) override { return Target && Target == FHandled; }
  void UpdateTarget(TObject*) override {
    ++Updates;
    SetEnabled(true);
  }
  void ExecuteTarget(TObject*) override { ++Runs; }
  int Updates = 0, Runs = 0;

 private:
  TObject* FHandled;
};

struct ActionList : ::testing::Test {
  TComponent Owner{nullptr};
  TObject Target, Other;
  TObject* Focused = nullptr;
  void SetUp() override {
    ActionTargetHook = [this] { return Focused; };
  }
  void TearDown() override { ActionTargetHook = nullptr; }
};

TEST_F(ActionList, TheToolkitActionShowsCaptionHintsShortcutAndState) {
  TAction a{&Owner};
  a.SetCaption(u"&Bold");
  a.SetHint(u"Bold|Makes the selected text bold");
  a.SetShortCut(ShortCut('B', TShiftState{ssCtrl, ssShift}));
  a.SetChecked(true);
  EXPECT_EQ(a.NativeText(), u"&Bold");
  EXPECT_EQ(a.NativeToolTip(), u"Bold");
  EXPECT_EQ(a.NativeStatusTip(), u"Makes the selected text bold");
  EXPECT_EQ(a.NativeShortCut(), u"Ctrl+Shift+B");
  EXPECT_TRUE(a.NativeCheckable());
  EXPECT_TRUE(a.NativeChecked());
  a.SetHint(u"Only one part");
  EXPECT_EQ(a.NativeToolTip(), u"Only one part");
  EXPECT_EQ(a.NativeStatusTip(), u"Only one part");
  a.SetEnabled(false);
  EXPECT_FALSE(a.NativeEnabled());
}

TEST_F(ActionList, ActionsWorkOnTheTargetThatHandlesThem) {
  TActionList List{&Owner};
  auto* a = new TTargetAction(&Owner, &Target);
  a->SetActionList(&List);
  Focused = &Other;
  List.UpdateActions();
  EXPECT_FALSE(a->GetEnabled());
  a->Trigger();
  EXPECT_EQ(a->Runs, 0);
  // The focus moves; the event loop goes idle before the next command.
  Focused = &Target;
  List.UpdateActions();
  EXPECT_TRUE(a->NativeEnabled());
  EXPECT_EQ(a->Updates, 1);
  a->Trigger();
  EXPECT_EQ(a->Runs, 1);
  // Updated again just before running and after.
  EXPECT_EQ(a->Updates, 3);
  // A suspended list neither updates nor runs its actions.
  List.SetState(asSuspended);
  a->Trigger();
  EXPECT_EQ(a->Runs, 1);
  List.SetState(asNormal);
  // An action's own handler runs in place of the target's.
  int own = 0;
  a->OnExecute = [&own](TObject*) { ++own; };
  a->Trigger();
  EXPECT_EQ(own, 1);
  EXPECT_EQ(a->Runs, 1);
}

TEST_F(ActionList, AnActionItsCommandDestroysIsLeftAlone) {
  TActionList List{&Owner};
  auto* a = new TAction(&Owner);
  a->SetActionList(&List);
  a->OnExecute = [a](TObject*) { delete a; };
  a->Trigger();
  EXPECT_EQ(List.ActionCount(), 0);
  EXPECT_EQ(Owner.ComponentCount(), 1);  // the list
}

// An update rule or a command that raises an error is reported and the event loop goes on: the
// other rules still run, and a rule that keeps failing at every idle moment is reported once
// until it works again.
TEST_F(ActionList, AnErrorOfARuleOrACommandIsReportedNotLetIntoTheLoop) {
  std::vector<UnicodeString> Errors;
  const std::function<void(const UnicodeString&)> Saved = DlgHandlerErrorProc;
  DlgHandlerErrorProc = [&Errors](const UnicodeString& Text) { Errors.push_back(Text); };
  struct TRestore {
    const std::function<void(const UnicodeString&)>& Saved;
    ~TRestore() { DlgHandlerErrorProc = Saved; }
  } restore{Saved};
  TActionList List{&Owner};
  bool Failing = true;
  auto* Faulty = new TAction(&Owner);
  Faulty->SetActionList(&List);
  Faulty->OnUpdate = [&Failing](TObject*) {
    if (Failing) throw EListError(u"List index out of bounds (-1)");
  };
  auto* Sound = new TTargetAction(&Owner, &Target);
  Sound->SetActionList(&List);
  Focused = &Target;
  for (int Pass = 0; Pass < 3; ++Pass) EXPECT_NO_THROW(UpdateAllActionLists());
  EXPECT_EQ(Sound->Updates, 3);
  ASSERT_EQ(Errors.size(), 1u);
  EXPECT_EQ(Errors[0], u"List index out of bounds (-1)");
  Failing = false;
  UpdateAllActionLists();
  Failing = true;
  UpdateAllActionLists();
  EXPECT_EQ(Errors.size(), 2u);
  // A command run by the toolkit's trigger.
  Failing = false;
  Faulty->OnExecute = [](TObject*) { throw std::runtime_error("the command failed"); };
  EXPECT_NO_THROW(Faulty->Trigger());
  ASSERT_EQ(Errors.size(), 3u);
  EXPECT_EQ(Errors[2], u"the command failed");
  // Memory running out in a command is told in the person's language once the loop runs again,
  // not as an error's text.
  int told = 0;
  EventMemoryRanOutProc = [&told] { ++told; };
  Faulty->OnExecute = [](TObject*) { throw std::bad_alloc(); };
  EXPECT_NO_THROW(Faulty->Trigger());
  EXPECT_TRUE(patience::Until([&] { return told == 1; }, [] { ProcessMessages(); }));
  EventMemoryRanOutProc = nullptr;
  EXPECT_EQ(Errors.size(), 3u);
  // The idle updates go on after all of it.
  UpdateAllActionLists();
  EXPECT_EQ(Sound->Updates, 6);
}

}  // namespace
