// Companions registering with the page-layout editor: one entry per companion and kind, the order
// the handlers run in, the Sender each gets, and the notifications the engine starts.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/editor/RVEdit.h"
#include "pagelayout/SclRView.h"
#include "platform/ui/ExtCtrls.h"

namespace {

// Registers plain components as companions of a page-layout editor, triggers notifications and
// checks which handlers ran, in what order and with which Sender. The fixture builds a new editor
// on an 800 by 600 panel for each test. Handlers made by Note append to the shared Calls string,
// so its text is the record of the run order.
struct CompanionHandlers : ::testing::Test {
  TPanel Host{nullptr};
  // Has no owner, so this pointer alone frees it; declared after Host, it is destroyed before the
  // panel it is parented to.
  std::unique_ptr<TSViroZereEdit> SRV;
  TComponent A{nullptr}, B{nullptr};
  std::string Calls;
  void SetUp() override {
    Host.SetBounds(0, 0, 800, 600);
    SRV = std::make_unique<TSViroZereEdit>(nullptr);
    SRV->SetParent(&Host);
  }
  // The handler keeps the pointer, not a copy of the text: pass a string literal or something that
  // outlives the registration.
  TNotifyEvent Note(const char* Name) {
    return [this, Name](TObject*) { Calls += Name; };
  }
};

TEST_F(CompanionHandlers, EachKindKeepsOneEntryPerCompanionAndRunsTheLastRegisteredFirst) {
  using Reg = void (TSViroZereEdit::*)(TComponent*, TNotifyEvent);
  using Unreg = void (TSViroZereEdit::*)(TComponent*);
  using Run = void (TSViroZereEdit::*)();
  struct Kind {
    const char* Name;
    Reg Register;
    Unreg Unregister;
    Run Notify;
  } kinds[] = {
      {"hscroll", &TSViroZereEdit::RegisterHScrollHandler, &TSViroZereEdit::UnregisterHScrollHandler,
       &TSViroZereEdit::DoHScrollHandlers},
      {"vscroll", &TSViroZereEdit::RegisterVScrollHandler, &TSViroZereEdit::UnregisterVScrollHandler,
       &TSViroZereEdit::DoVScrollHandlers},
      {"bidi", &TSViroZereEdit::RegisterBiDiModeChangedHandler, &TSViroZereEdit::UnregisterBiDiModeChangedHandler,
       &TSViroZereEdit::DoBiDiModeChangedHandlers},
      {"table", &TSViroZereEdit::RegisterResizeTableHandler, &TSViroZereEdit::UnregisterResizeTableHandler,
       &TSViroZereEdit::DoResizeTableHandlers},
      {"cell", &TSViroZereEdit::RegisterResizeCellHandler, &TSViroZereEdit::UnregisterResizeCellHandler,
       &TSViroZereEdit::DoResizeCellHandlers},
  };
  // The kinds share one editor, so each pass must end with both companions unregistered, or a
  // later pass would run them.
  for (const Kind& k : kinds) {
    Calls.clear();
    TSViroZereEdit& s = *SRV;
    (s.*k.Register)(&A, Note("a"));
    (s.*k.Register)(&B, Note("b"));
    (s.*k.Register)(&A, Note("A"));  // replaces A's handler, keeps its place
    (s.*k.Notify)();
    // The entries are A, B with A's handler replaced, and run backwards: "b", then "A". Moving A
    // to the end would give "Ab", and a second entry for A would give "Aba".
    EXPECT_EQ(Calls, "bA") << k.Name;
    // A notification of another kind runs none of them.
    Calls.clear();
    (s.*(k.Notify == &TSViroZereEdit::DoHScrollHandlers ? &TSViroZereEdit::DoVScrollHandlers
                                                        : &TSViroZereEdit::DoHScrollHandlers))();
    EXPECT_EQ(Calls, "") << k.Name;
    (s.*k.Unregister)(&B);
    (s.*k.Unregister)(&A);
    (s.*k.Unregister)(&A);  // not registered any more: nothing
    (s.*k.Notify)();
    EXPECT_EQ(Calls, "") << k.Name;
  }
}

TEST_F(CompanionHandlers, TheCaretMoveHandlerGetsTheInnerEditorAndTheActiveEditorIsAnswered) {
  TObject* sender = nullptr;
  SRV->RegisterCaretMoveHandler(&A, [&](TObject* S) { sender = S; });
  SRV->DoCaretMoveHandlers(SRV->GetRVHeader());
  // The Sender is the editor passed to the call, not the page-layout editor registered with.
  EXPECT_EQ(sender, SRV->GetRVHeader());
  EXPECT_EQ(SRV->SRVGetActiveEditor(true), SRV->GetInternalRV());
  EXPECT_EQ(SRV->SRVGetActiveEditor(false), SRV->GetActiveEditor());
}

TEST_F(CompanionHandlers, AChangedReadingDirectionReachesTheOtherEditorsAndTheHandlers) {
  TObject* sender = nullptr;
  SRV->RegisterBiDiModeChangedHandler(&A, [&](TObject* S) { sender = S; });
  // Set on the inner editor, yet the handler's Sender is the page-layout editor around it.
  SRV->GetInternalRV()->SetBiDiMode(rvbdRightToLeft);
  EXPECT_EQ(sender, SRV.get());
  for (TCustomViroZereEdit* e : {SRV->GetRVHeader(), SRV->GetRVFooter(), SRV->RVHFPaint, SRV->RVNPaint})
    EXPECT_EQ(e->GetBiDiMode(), rvbdRightToLeft);
  EXPECT_TRUE(SRV->State().Contains(srvs_CanUpdate));
}

}  // namespace
