// The platform's actions over the toolkit's actions: what the toolkit action shows, dispatch to
// the target for update and execution, suspended lists, and an action that its own command
// destroys.
#include <gtest/gtest.h>

#include <memory>

#include "platform/ui/ActnList.h"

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

}  // namespace
