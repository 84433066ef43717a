// The page-layout editor as a component: what it owns after creation, how its inner editors are
// configured, the note editor's life, the events taken over from the main editor and given back,
// line numbering and the small support classes.
#include <gtest/gtest.h>

#include <memory>

#include "engine/editor/RVEdit.h"
#include "pagelayout/SRVInterface.h"
#include "pagelayout/SclRView.h"
#include "platform/graphics/Pictures.h"
#include "platform/ui/ExtCtrls.h"

namespace {

// Builds the page-layout control and checks it through its public accessors, events and parts. The
// fixture gives a fresh control a parent panel, without which it does not report itself ready;
// tests outside the fixture build their own, to leave the parent out or to end the control's life
// inside the test. The event tests put counting handlers on both the control and a program's
// editor, bind the two, fire the editor's events by hand and compare the counts before and after
// unbinding. The later tests need no control: they render line-number marks as short strings and
// check small classes and functions directly.
struct PageLayoutComponent : ::testing::Test {
  TPanel Host{nullptr};
  // Declared after Host so that it is destroyed first: the control goes while its parent panel
  // still exists.
  std::unique_ptr<TSViroZereEdit> SRV;
  void SetUp() override {
    Host.SetBounds(0, 0, 800, 600);
    SRV = std::make_unique<TSViroZereEdit>(nullptr);
    SRV->SetParent(&Host);
  }
};

TEST_F(PageLayoutComponent, CreationLeavesTheDocumentedStateAndOwnedParts) {
  // The whole set is compared, so an extra flag fails as surely as a missing one. srvs_Printing is
  // absent here, which is why finding it further down proves that SetStateFlag put it in.
  TSRVStates expected{srvs_CanZoomMode,  srvs_CanUpdateMargin, srvs_CanCalculatePage,       srvs_CanCallOnChange,
                      srvs_CanRefreshData, srvs_CanUpdatePosition, srvs_rvCanFocus,         srvs_UseDrawHyperlinksEvent,
                      srvs_CanUpdate,    srvs_CanInsert,       srvs_PosCaret,               srvs_CanScrollToCaret,
                      srvs_CaretVisible};
  EXPECT_TRUE(SRV->State() == expected);
  EXPECT_TRUE(SRV->IsReady());
  // The control's own initial size, not one taken from the 800 x 600 panel it was parented to.
  EXPECT_EQ(SRV->GetWidth(), 300);
  EXPECT_EQ(SRV->GetHeight(), 300);
  EXPECT_EQ(SRV->GetColor(), static_cast<TColor>(0x99A8AC));
  EXPECT_EQ(SRV->GetUnitsProgram(), rvuMillimeters);
  EXPECT_EQ(SRV->GetVersion(), u"v8.5");
  ASSERT_EQ(SRV->PageNoteEnd.size(), 100u);
  EXPECT_EQ(SRV->Pages.PageZoomPercent[0], 100.0f);
  EXPECT_EQ(SRV->ListPOrder.size(), 10u);
  EXPECT_EQ(SRV->RControls.size(), 30u);
  EXPECT_EQ(SRV->GetActiveEditor(), SRV->GetInternalRV());
  EXPECT_EQ(SRV->GetViroZereEdit(), SRV->GetInternalRV());
  EXPECT_EQ(SRV->Panel->GetWidth(), 1);
  EXPECT_EQ(SRV->Panel->GetHeight(), 1);
  EXPECT_TRUE(SRV->GetHScrollBar());
  EXPECT_TRUE(SRV->GetVScrollBar());
  // Having a scroll bar and being able to use it are separate: GetHScrollBar is true above while
  // the bar itself starts disabled.
  EXPECT_FALSE(SRV->ScrollBarH->GetEnabled());
  EXPECT_EQ(SRV->ScrollBarV->GetLargeChange(), 10);
  // Setting one flag by ordinal; ordinals beyond the set are ignored.
  SRV->SetStateFlag(srvs_Printing, true);
  EXPECT_TRUE(SRV->State().Contains(srvs_Printing));
  // Taken after srvs_Printing was set, so the comparison below fails if either out-of-range
  // ordinal switches a flag on or off, for instance by wrapping round to another bit.
  const TSRVStates before = SRV->State();
  SRV->SetStateFlag(56, true);
  SRV->SetStateFlag(-1, true);
  EXPECT_TRUE(SRV->State() == before);
}

TEST(PageLayoutComponentAlone, WithoutAParentItIsNotReadyAndStartsNoTimer) {
  TSViroZereEdit srv(nullptr);
  EXPECT_FALSE(srv.IsReady());
  // The request raises no error without a parent; the missing flag is what shows that nothing was
  // started. With a parent and a window handle the same call does set srvs_IsScrollTimer, as the
  // caret timer test checks.
  srv.SetAutoScroll(true);
  EXPECT_FALSE(srv.State().Contains(srvs_IsScrollTimer));
}

TEST_F(PageLayoutComponent, InnerEditorsAreConfiguredAlike) {
  TCustomViroZereEdit* main = SRV->GetInternalRV();
  TCustomViroZereEdit* header = SRV->GetRVHeader();
  TCustomViroZereEdit* footer = SRV->GetRVFooter();
  // A fatal check, because these pointers are dereferenced from here on.
  ASSERT_TRUE(main && header && footer && SRV->RVHFPaint && SRV->RVNPaint);
  EXPECT_EQ(main->GetName(), u"RVComponent");
  EXPECT_NE(dynamic_cast<TSRVViroZereHeaderFooterEdit*>(header), nullptr);
  EXPECT_NE(dynamic_cast<TSRVViroZereHeaderFooterEdit*>(footer), nullptr);
  // RVHFPaint must not be of the header/footer class, and it takes the main style sheet, not the
  // header's or the footer's.
  EXPECT_EQ(dynamic_cast<TSRVViroZereHeaderFooterEdit*>(SRV->RVHFPaint), nullptr);
  EXPECT_EQ(main->GetStyle(), SRV->GetInternalRVStyle());
  EXPECT_EQ(header->GetStyle(), SRV->GetInternalRVStyleHeader());
  EXPECT_EQ(footer->GetStyle(), SRV->GetInternalRVStyleFooter());
  EXPECT_EQ(SRV->RVHFPaint->GetStyle(), SRV->GetInternalRVStyle());
  EXPECT_EQ(SRV->RVHFPaint->GetHeight(), 10000);
  EXPECT_EQ(SRV->RVNPaint->GetHeight(), 1000);
  EXPECT_EQ(main->GetHeight(), 32767);
  for (TCustomViroZereEdit* e : {main, header, footer, SRV->RVHFPaint, SRV->RVNPaint}) {
    // Puts the editor's name into the failure message; otherwise a failed check in the loop would
    // not say which of the five it concerns.
    SCOPED_TRACE(UnicodeToUtf8(e->GetName()));
    EXPECT_EQ(e->GetParent(), SRV->Panel);
    EXPECT_FALSE(e->GetReadOnly());
    EXPECT_EQ(e->GetColor(), clWhite);
    EXPECT_TRUE(e->GetVisible());
    EXPECT_EQ(e->GetPopupMenu(), nullptr);
    const TRVOptions o = e->GetOptions();
    EXPECT_TRUE(o.Contains(rvoTagsArePChars) && o.Contains(rvoFastFormatting) && o.Contains(rvoShowGridLines));
    EXPECT_FALSE(o.Contains(rvoShowPageBreaks));
    EXPECT_TRUE(e->GetRVFOptions().Contains(rvfoSaveDocProperties));
    EXPECT_TRUE(e->GetRVFOptions().Contains(rvfoLoadLayout));
    EXPECT_TRUE(e->GetRTFOptions().Contains(rvrtfSaveDocParameters));
    EXPECT_TRUE(e->GetRTFOptions().Contains(rvrtfSaveHeaderFooter));
  }
  // The main editor takes the view property's wheel step; the others keep 5.
  EXPECT_EQ(main->GetWheelStep(), 3);
  EXPECT_EQ(header->GetWheelStep(), 5);
  // The main editor is left out because it carries the page's margins itself once the document is
  // formatted.
  for (TCustomViroZereEdit* e : {header, footer, SRV->RVHFPaint, SRV->RVNPaint})
    EXPECT_EQ(e->GetLeftMargin() + e->GetRightMargin() + e->GetTopMargin() + e->GetBottomMargin(), 0);
  // The paint editors and the main editor reach the control through the bridge.
  for (TCustomViroZereEdit* e : {main, SRV->RVHFPaint, SRV->RVNPaint}) {
    // Declared inside the loop so that it starts empty for each editor: a handler that fills in
    // nothing cannot pass on the interface returned by the previous one.
    std::shared_ptr<IRVScaleViroZereInterface> got;
    ASSERT_TRUE(e->OnGetScaleViroZereInterface);
    e->OnGetScaleViroZereInterface(e, got);
    EXPECT_EQ(got, SRV->GetSRVInterface());
    EXPECT_EQ(got->GetSViroZereEdit(), SRV.get());
    EXPECT_EQ(got->GetFormatCanvas(), SRV->GetFormatCanvas());
  }
}

TEST_F(PageLayoutComponent, NoteEditorIsMadeOnceAndReleasedBackToTheMainEditor) {
  // Inner editors start with grid lines shown, so the option is removed from the main editor
  // before the note editor is first asked for. Its absence from the note editor then shows that
  // the options came from the main editor and are not the defaults.
  SRV->GetInternalRV()->SetOptions(SRV->GetInternalRV()->GetOptions().Exclude(rvoShowGridLines));
  TCustomViroZereEdit* note = SRV->GetInternalNoteEditor();
  ASSERT_NE(note, nullptr);
  EXPECT_NE(dynamic_cast<TSRVViroZereNoteEdit*>(note), nullptr);
  EXPECT_EQ(SRV->GetInternalNoteEditor(), note);
  EXPECT_FALSE(note->GetOptions().Contains(rvoShowGridLines));
  EXPECT_TRUE(note->GetNoVScroll());
  EXPECT_EQ(note->GetStyle(), SRV->GetInternalRV()->GetStyle());
  // Making the editor must leave the painting switches as they were: updates still allowed and no
  // repaint block left behind.
  EXPECT_TRUE(SRV->State().Contains(srvs_CanUpdate));
  EXPECT_FALSE(SRV->State().Contains(srvs_IsBlockRepaint));
  SRV->ReleaseNoteEditor();
  // Null has to be checked through GetInternalRVN, which just reports the editor.
  // GetInternalNoteEditor makes one on demand, so calling it here would create the very thing that
  // should be gone.
  EXPECT_EQ(SRV->GetInternalRVN(), nullptr);
  EXPECT_EQ(SRV->GetActiveEditor(), SRV->GetInternalRV());
  EXPECT_TRUE(SRV->State().Contains(srvs_CanScrollToCaret));
  // Made again after release.
  EXPECT_NE(SRV->GetInternalNoteEditor(), nullptr);
}

TEST_F(PageLayoutComponent, ReadOnlyReachesEveryInnerEditor) {
  SRV->GetInternalNoteEditor();
  SRV->SetReadOnly(true);
  EXPECT_TRUE(SRV->GetReadOnly());
  EXPECT_TRUE(SRV->GetRVHeader()->GetReadOnly());
  EXPECT_TRUE(SRV->GetRVFooter()->GetReadOnly());
  SRV->SetReadOnly(false);
  EXPECT_FALSE(SRV->GetInternalRV()->GetReadOnly());
}

// An editor of the program with handlers of its own, counting their calls.
struct ProgramEditor {
  // Declared before E so that it outlives the editor that uses it as its style sheet; members are
  // destroyed in reverse order.
  TRVStyle Sheet{nullptr};
  std::unique_ptr<TViroZereEdit> E = std::make_unique<TViroZereEdit>(nullptr);
  int Changes = 0, Actions = 0, Items = 0, Wheels = 0;
  ProgramEditor() {
    E->SetStyle(&Sheet);
    // The handlers capture this, so the object has to stay where it was constructed for the counts
    // to land in it.
    E->OnChange = [this](TObject*) { ++Changes; };
    E->OnControlAction = [this](TObject*, TRVControlAction, int, TObject*) { ++Actions; };
    E->OnItemAction = [this](TObject*, TRVItemAction, TCustomRVItemInfo*, TRVUnicodeString&, TCustomRVData*) {
      ++Items;
    };
    E->OnMouseWheel = [this](TObject*, TShiftState, int, TPoint, bool&) { ++Wheels; };
  }
  // Calls whatever handlers are installed at that moment, whether the editor's own or forwarders
  // set by a control. The three events must not be empty here, so unbinding has to restore the
  // handlers and not merely clear them. The wheel is left out because its forwarding depends on
  // the system version; tests call it themselves.
  void Fire() {
    E->OnChange(E.get());
    E->OnControlAction(E.get(), TRVControlAction{}, 0, nullptr);
    TRVUnicodeString s;
    E->OnItemAction(E.get(), TRVItemAction{}, nullptr, s, nullptr);
  }
};

TEST_F(PageLayoutComponent, BoundEditorsEventsAreForwardedAndGivenBack) {
  ProgramEditor ext;
  int ownChanges = 0, ownActions = 0;
  SRV->OnChange = [&](TObject*) { ++ownChanges; };
  SRV->OnControlAction = [&](TObject*, TRVControlAction, int, TObject*) { ++ownActions; };
  SRV->SetExternalRV(ext.E.get());
  EXPECT_EQ(SRV->GetViroZereEdit(), ext.E.get());
  EXPECT_EQ(SRV->GetActiveEditor(), ext.E.get());
  ext.Fire();
  EXPECT_EQ(ext.Changes, 1);  // the editor's own handler first
  EXPECT_EQ(ownChanges, 1);   // then the control's event
  EXPECT_EQ(ext.Actions, 1);
  EXPECT_EQ(ownActions, 1);
  std::shared_ptr<IRVScaleViroZereInterface> got;
  ext.E->OnGetScaleViroZereInterface(ext.E.get(), got);
  EXPECT_EQ(got, SRV->GetSRVInterface());
  // The wheel stays the editor's own on current systems.
  bool handled = false;
  ext.E->OnMouseWheel(ext.E.get(), TShiftState(), 120, TPoint(), handled);
  EXPECT_EQ(ext.Wheels, 1);

  // Binding nil binds the internal editor again and gives every event back.
  SRV->SetExternalRV(nullptr);
  EXPECT_EQ(SRV->GetViroZereEdit(), SRV->GetInternalRV());
  EXPECT_EQ(SRV->GetExternalRV(), nullptr);
  // The same calls as before: the editor's counts go from 1 to 2 while the control's stay at 1, so
  // the forwarders are gone and the original handlers are back, each called once.
  ext.Fire();
  EXPECT_EQ(ext.Changes, 2);
  EXPECT_EQ(ownChanges, 1);
  EXPECT_EQ(ext.Actions, 2);
  EXPECT_EQ(ownActions, 1);
  // ProgramEditor sets no handler for this event, so giving it back means leaving it empty again.
  EXPECT_FALSE(ext.E->OnGetScaleViroZereInterface);
}

TEST(PageLayoutComponentAlone, DestroyingTheControlLeavesABoundEditorCallable) {
  TPanel host{nullptr};
  ProgramEditor ext;
  {
    // Goes out of scope while still bound, so it is the destructor that must restore the editor's
    // handlers. The panel and the editor are declared outside the block in order to outlive it.
    TSViroZereEdit srv(nullptr);
    srv.SetParent(&host);
    srv.SetExternalRV(ext.E.get());
  }
  // No handler may still call into the freed control.
  ext.Fire();
  // Exactly 1 rules out both failures: a handler lost with the control would leave 0, and one
  // chained twice would give 2.
  EXPECT_EQ(ext.Changes, 1);
  EXPECT_EQ(ext.Actions, 1);
  EXPECT_EQ(ext.Items, 1);
}

TEST(PageLayoutComponentAlone, OlderSystemsHaveTheWheelTakenOverAndGivenBack) {
  TPanel host{nullptr};
  ProgramEditor ext;
  // A global that decides whether the control takes over the bound editor's wheel event. It
  // outlives this test, so it is set back by hand below; a fatal assertion or early return in
  // between would leave the old value for the tests that follow.
  SRVOSMajorVersion = 6;
  {
    TSViroZereEdit srv(nullptr);
    srv.SetParent(&host);
    int own = 0;
    srv.OnMouseWheel = [&](TObject*, TShiftState, int, TPoint, bool&) { ++own; };
    srv.SetExternalRV(ext.E.get());
    bool handled = false;
    ext.E->OnMouseWheel(ext.E.get(), TShiftState(), 120, TPoint(), handled);
    EXPECT_EQ(ext.Wheels, 1);
    EXPECT_EQ(own, 1);
    srv.SetExternalRV(nullptr);
    ext.E->OnMouseWheel(ext.E.get(), TShiftState(), 120, TPoint(), handled);
    EXPECT_EQ(own, 1);
  }
  SRVOSMajorVersion = 10;
  // One call while bound and one after unbinding both reached the editor's handler, whereas the
  // control's own count stopped at 1.
  EXPECT_EQ(ext.Wheels, 2);
}

TEST_F(PageLayoutComponent, ActiveEditorChangeReachesEventAndHandlers) {
  TComponent listener(nullptr);
  int handlers = 0;
  TCustomViroZereEdit* seen = nullptr;
  SRV->OnChangeActiveEditor = [&](TObject*, TCustomViroZereEdit* E) { seen = E; };
  // The listener is the key of the registration: the same pointer removes the handler again. The
  // handler runs both on entering (true) and on leaving (false), hence the count of 2 below.
  SRV->RegisterSRVChangeActiveEditorHandler(&listener, [&](TObject*) { ++handlers; });
  SRV->ChangeActiveEditor(true, SRV->GetInternalRV());
  EXPECT_EQ(seen, SRV->GetInternalRV());
  EXPECT_EQ(handlers, 1);
  SRV->ChangeActiveEditor(false, SRV->GetInternalRV());
  EXPECT_EQ(handlers, 2);
  // Needed before the test ends, because the fixture's control outlives the local listener and the
  // counter its handler writes to.
  SRV->UnregisterSRVChangeActiveEditorHandler(&listener);
  EXPECT_EQ(SRV->GetInternalRV()->GetAnimationMode(), rvaniOnFormat);
  EXPECT_EQ(SRV->GetRVHeader()->GetAnimationMode(), rvaniDisabled);
}

TEST_F(PageLayoutComponent, EnteringTheHeaderEditorRemembersItsContent) {
  TCustomViroZereEdit* header = SRV->GetRVHeader();
  // Set by hand so that its clearing can be seen: the flag going back to false is the sign that
  // entering the header took note of its content.
  header->SetModified(true);
  SRV->ChangeActiveEditor(true, header);
  EXPECT_FALSE(header->GetModified());
  // The main editor and the note editor are never remembered as headers.
  SRV->GetInternalRV()->SetModified(true);
  SRV->ChangeActiveEditor(true, SRV->GetInternalRV());
  // Still set, so activating the main editor does not lose the fact that the document has changes.
  EXPECT_TRUE(SRV->GetInternalRV()->GetModified());
}

TEST_F(PageLayoutComponent, CaretTimerRunsOnlyWithABlinkTime) {
  // The parent's window is created first so that the control can get a handle; the timers checked
  // below belong to that window.
  Host.HandleNeeded();
  HWND h = SRV->GetHandle();
  ASSERT_NE(h, nullptr);
  SRV->SetCaretBlinkTime(500);
  // Timer 1 follows the caret blink time and timer 2 automatic scrolling. Each is checked both
  // running and stopped, since a blink time of 0 has to remove the timer and not just set a zero
  // interval.
  EXPECT_TRUE(IsTimerSet(h, 1));
  SRV->SetCaretBlinkTime(0);
  EXPECT_FALSE(IsTimerSet(h, 1));
  SRV->SetAutoScroll(true);
  EXPECT_TRUE(IsTimerSet(h, 2));
  EXPECT_TRUE(SRV->State().Contains(srvs_IsScrollTimer));
  SRV->SetAutoScroll(false);
  EXPECT_FALSE(IsTimerSet(h, 2));
}

TEST(PageLayoutComponentAlone, AutoScrollStepsBySmallThenLargeChange) {
  const TRect client(0, 0, 300, 280);
  struct Case {
    TPoint P;
    bool Dragging;
    int DX, DY;
  };
  // Without dragging, the limits are those of the 300 x 300 control, so y = 290 does not scroll
  // although the client area ends at 280. At y = 400 the point is 100 beyond the edge and gives
  // the small step 1; at 401 it is 101 beyond and gives the large step 10. To the left, -100 gives
  // -1 and -101 gives -5. While dragging, the client area counts, so y = 285 already scrolls by 1.
  const Case cases[] = {
      {{150, 140}, false, 0, 0},  {{150, 400}, false, 0, 1},  {{150, 401}, false, 0, 10},
      {{-100, 10}, false, -1, 0}, {{-101, 10}, false, -5, 0}, {{150, 290}, false, 0, 0},
      {{-3, -3}, true, -1, -1},   {{150, 285}, true, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.P.X) + "," + std::to_string(c.P.Y));
    // The control is 300 x 300; its client area ends above the bottom strip.
    const TPoint d = TSViroZereEdit::AutoScrollDelta(client, c.P, c.Dragging, 300, 300, 1, 5, 1, 10);
    EXPECT_EQ(d.X, c.DX);
    EXPECT_EQ(d.Y, c.DY);
  }
}

// ---- line numbers ----------------------------------------------------------------------------

std::vector<TSRVLineNumberItem> Lines(int N) {
  TSRVLineNumberItem item;
  // One item with N adjoining parts, 0 to 10, 10 to 20 and so on; true marks a part that begins a
  // new line and so takes part in the counting.
  for (int i = 0; i < N; ++i) item.Parts.push_back({i * 10, i * 10 + 10, true});
  return {item};
}

std::string Marks(const TSRVLineNumberProperty& P, const std::vector<TSRVLineNumberItem>& Items) {
  std::string s;
  for (const TSRVLineMark& m : ComputeLineNumberMarks(P, Items)) {
    if (!s.empty()) s += ' ';
    s += (m.Kind == srvlmNumber ? "" : m.Kind == srvlmTick ? "t" : "T") + std::to_string(m.Number);
  }
  return s;
}

TEST(PageLayoutLineNumbers, StepTicksAndTables) {
  struct Case {
    int StartFrom, Step;
    bool Ticks;
    int Lines;
    const char* Expected;
  };
  const Case cases[] = {
      {1, 5, false, 16, "5 10 15"},
      {1, 5, true, 7, "1 t2 t3 t4 5 t6 t7"},
      {1, 10, true, 16, "1 t2 t3 t4 T5 t6 t7 t8 t9 10 t11 t12 t13 t14 T15 t16"},
      {1, 0, false, 3, "1 2 3"},
      {1, -4, false, 3, "1 2 3"},
      {7, 2, false, 4, "8 10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Expected);
    TSRVLineNumberProperty p(nullptr);
    p.SetStartFrom(c.StartFrom);
    p.SetStep(c.Step);
    p.SetTicks(c.Ticks);
    EXPECT_EQ(Marks(p, Lines(c.Lines)), c.Expected);
  }
  // A table is one line with TablesAsLines, none without; a part continuing a line is not counted.
  TSRVLineNumberProperty p(nullptr);
  std::vector<TSRVLineNumberItem> items = Lines(1);
  items.push_back(TSRVLineNumberItem{true, {}});
  TSRVLineNumberItem cont;
  cont.Parts = {{20, 30, false}, {30, 40, true}};
  items.push_back(cont);
  // The first line is 1 and the table takes number 2 but gets no mark. The part flagged false
  // continues a line and is skipped, so the part after it is 3. With TablesAsLines off the table
  // takes no number and that part becomes 2.
  EXPECT_EQ(Marks(p, items), "1 3");
  p.SetTablesAsLines(false);
  EXPECT_EQ(Marks(p, items), "1 2");
}

TEST(PageLayoutLineNumbers, PropertyDefaultsAssignAndPainting) {
  TSRVLineNumberProperty a(nullptr), b(nullptr);
  EXPECT_FALSE(a.GetVisible());
  EXPECT_EQ(a.GetStartFrom(), 1);
  EXPECT_EQ(a.GetDistanceFromText(), 5);
  EXPECT_TRUE(a.GetTablesAsLines());
  EXPECT_EQ(a.GetFont()->GetName(), u"Tahoma");
  EXPECT_EQ(a.GetFont()->GetSize(), 6);
  EXPECT_EQ(a.GetFont()->GetColor(), clBtnShadow);
  b.SetVisible(true);
  b.SetStep(4);
  b.SetTicks(true);
  b.GetFont()->SetSize(9);
  a.Assign(&b);
  EXPECT_TRUE(a.GetVisible());
  EXPECT_EQ(a.GetStep(), 4);
  EXPECT_TRUE(a.GetTicks());
  EXPECT_EQ(a.GetFont()->GetSize(), 9);

  // Painting writes in the margin left of the text and nowhere in the text.
  TBitmap bmp;
  bmp.SetSize(200, 120);
  bmp.GetCanvas()->Brush().SetColor(clWhite);
  // A uniformly white bitmap lets the check below treat a pixel of any other colour as ink.
  bmp.GetCanvas()->FillRect(TRect(0, 0, 200, 120));
  TSRVLineNumberProperty p(nullptr);
  p.SetVisible(true);
  p.GetFont()->SetColor(clBlack);
  p.GetFont()->SetSize(10);
  PaintLineNumbers(p, bmp.GetCanvas(), TRect(0, 0, 200, 120), 60, 10, 10, false, Lines(5));
  auto inked = [&](int x0, int x1) {
    // Searches the full height over columns x0 up to but not including x1; the mask compares the
    // three colour bytes alone.
    for (int y = 0; y < 120; ++y)
      for (int x = x0; x < x1; ++x)
        if ((bmp.GetCanvas()->GetPixel(x, y) & 0xFFFFFF) != 0xFFFFFF) return true;
    return false;
  };
  // The text starts at x = 60 and the default distance from it is 5, so the numbers should end at
  // about 60 - 5 = 55.
  EXPECT_TRUE(inked(0, 55));
  EXPECT_FALSE(inked(56, 200));
}

// ---- support classes ---------------------------------------------------------------------------

TEST(PageLayoutSupport, ItemPageListKeepsOneEntryPerItemAndDocument) {
  TSRVItemPageList list;
  // Made-up addresses that serve purely as identities. The list may compare these pointers but
  // must not dereference them.
  auto* d1 = reinterpret_cast<TCustomRVData*>(0x10);
  auto* d2 = reinterpret_cast<TCustomRVData*>(0x20);
  list.AddItem(3, 1, d1);
  list.AddItem(3, 1, d2);
  // The same item and document as the first call, so its entry is updated from page 1 to page 4
  // and the count stays at 2.
  list.AddItem(3, 4, d1);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.FindItem(3, d1), 0);
  EXPECT_EQ(list.FindItem(3, d2), 1);
  EXPECT_EQ(list.FindItem(4, d1), -1);
  int item = 0, page = 0;
  TCustomRVData* data = nullptr;
  // The order is item, document, page here, while AddItem takes the page before the document.
  list.GetItem(0, item, data, page);
  EXPECT_EQ(item, 3);
  EXPECT_EQ(page, 4);
  EXPECT_EQ(data, d1);
}

TEST(PageLayoutSupport, FontsPenAndPageBreakDefaults) {
  TSRVPageNoFont pn;
  EXPECT_EQ(pn.GetName(), u"Arial");
  EXPECT_EQ(pn.GetSize(), 8);
  TSRVHintFont hint;
  EXPECT_EQ(hint.GetSize(), 10);
  EXPECT_EQ(hint.GetColor(), clInfoText);
  TSRVHeaderFooterFont hf;
  // RGB puts red in the lowest byte, so this colour is the value 0x9A480B.
  EXPECT_EQ(hf.GetColor(), RGB(0x0B, 0x48, 0x9A));
  TSRVPageBreak a, b;
  EXPECT_EQ(a.GetPen()->GetStyle(), psDash);
  EXPECT_EQ(a.GetPen()->GetColor(), clBtnShadow);
  EXPECT_EQ(a.GetAlignment(), taRightJustify);
  b.SetText(u"Page break");
  b.SetAlignment(taCenter);
  b.GetPen()->SetColor(clRed);
  // The pen was altered through its pointer, so Assign has to carry over the pen's settings along
  // with the text and alignment.
  a.Assign(&b);
  EXPECT_EQ(a.GetText(), u"Page break");
  EXPECT_EQ(a.GetAlignment(), taCenter);
  EXPECT_EQ(a.GetPen()->GetColor(), clRed);
}

TEST(PageLayoutSupport, ControlOffsetUsesTheTagOfAParkedControl) {
  TPanel form{nullptr}, editor{nullptr}, box{nullptr}, control{nullptr};
  form.SetBounds(0, 0, 500, 500);
  editor.SetParent(&form);
  editor.SetBounds(5, 7, 300, 300);
  box.SetParent(&editor);
  box.SetBounds(10, 20, 100, 100);
  control.SetParent(&box);
  // A top of 20000 puts the control far out of view; its real vertical place is then the 40 in its
  // tag. Each parent's offset is added up to and including the ancestor's own, giving x = 1 + 3 +
  // 10 + 5 = 19 and y = 2 + 40 + 20 + 7 = 69.
  control.SetBounds(3, 20000, 10, 10);
  control.SetTag(40);
  const TPoint p = GetControlOffsetInAncestor(TPoint(1, 2), &control, &editor);
  EXPECT_EQ(p.X, 1 + 3 + 10 + 5);
  EXPECT_EQ(p.Y, 2 + 40 + 20 + 7);
  // With the control as its own ancestor, or with no ancestor, nothing is added and the point
  // comes back unchanged.
  EXPECT_EQ(GetControlOffsetInAncestor(TPoint(1, 2), &control, &control).X, 1);
  EXPECT_EQ(GetControlOffsetInAncestor(TPoint(1, 2), &control, nullptr).Y, 2);
  // Unlinked from the innermost outwards, so that none of these stack objects still has a parent
  // when they are destroyed.
  control.SetParent(nullptr);
  box.SetParent(nullptr);
  editor.SetParent(nullptr);
}

TEST(PageLayoutSupport, InternalPanelAndScrollBarLimits) {
  TSRVInternalPanel panel(nullptr);
  EXPECT_EQ(panel.GetCaption(), u"");
  EXPECT_EQ(panel.GetBevelOuter(), bvNone);
  EXPECT_EQ(panel.GetColor(), clBtnFace);
  TSRVCustomScrollBar bar(nullptr);
  bar.SetMax(100);
  bar.SetPageSize(10);
  // A page larger than the range is cut to the maximum, so 1000 becomes 100. It is set back to 10
  // afterwards because the page size also limits the position checked at the end.
  bar.SetPageSize(1000);
  EXPECT_EQ(bar.GetPageSize(), 100);
  bar.SetPageSize(10);
  int seen = -1;
  // Pos is passed by reference and the handler has the last say on an ordinary move: asked for 50,
  // the bar ends at 51.
  bar.OnScroll = [&](TObject*, TScrollCode Code, int& Pos) {
    EXPECT_EQ(Code, scTrack);
    seen = Pos;
    Pos += 1;
  };
  bar.SetEnabled(false);
  bar.SetPosition(500);
  EXPECT_EQ(seen, -1);  // a disabled bar raises nothing
  bar.SetEnabled(true);
  bar.SetPosition(50);
  EXPECT_EQ(seen, 50);
  EXPECT_EQ(bar.GetPosition(), 51);
  bar.SetPosition(500);
  // The request for 500 is cut back for a range of 100 and a page of 10. The handler is still
  // installed, so 91 is what remains after both the limit and its added 1.
  EXPECT_EQ(bar.GetPosition(), 91);
}

}  // namespace
