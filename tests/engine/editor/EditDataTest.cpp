// The editor data's life cycle, hyperlinks while Ctrl is held, the change notification and the
// editor control's current styles, gate and handler lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/editor/EditorDocFixture.h"
#include "support/RootDataViewerDouble.h"

namespace {

// Adds a step of records to a list as the undo machinery would.
void AddStep(TRVUndoList& List) { List.AddInfos(new TRVUndoInfos, nullptr); }

// Counts the style and caret events of an editor, as "t" (text style), "p" (paragraph style) and
// "c" (caret), each followed by "h" when it came through a registered handler.
struct TEventLog {
  // Events are appended in the order they are raised, so one string comparison checks both their
  // number and their sequence. The "h" marks come from handlers that a test registers itself.
  std::string Log;
  // Takes over the control's own three event slots. The handlers keep a pointer to this log, so
  // the log has to stay where it is while the editor can still raise these events.
  void Attach(TCustomViroZereEdit& E) {
    E.OnCurTextStyleChanged = [this](TObject*) { Log += "t"; };
    E.OnCurParaStyleChanged = [this](TObject*) { Log += "p"; };
    E.OnCaretMove = [this](TObject*) { Log += "c"; };
  }
};

}  // namespace

TEST(EditData, ClearResetsStylesListsAndModifiedAndLeavesTheEditorUnformatted) {
  TEditorDoc t;
  TRVEditRVData& d = t.D();
  GenerateDocument(d, {.Seed = 2, .Pages = 1, .Pictures = false});
  t.Editor->Format();
  // The styles, the previous text style, the modified flag and both lists are moved off their
  // defaults first, so each check after Clear can fail.
  t.Editor->SetCurParaStyleNo(gpsList);
  t.Editor->SetCurTextStyleNo(gtsBold);
  d.FPrevTextStyleNo = gtsItalic;
  t.Editor->SetModified(true);
  AddStep(*d.UndoList);
  AddStep(*d.RedoList);
  TEventLog events;
  // Attached after the setters above, which would otherwise have put "pt" in the log before Clear
  // ran.
  events.Attach(*t.Editor);

  d.Clear();
  EXPECT_EQ(d.ItemCount(), 0);
  EXPECT_EQ(t.Editor->GetActualCurTextStyleNo(), 0);
  EXPECT_EQ(t.Editor->GetCurParaStyleNo(), 0);
  EXPECT_EQ(d.FPrevTextStyleNo, 0);
  EXPECT_EQ(d.UndoList->Count(), 0);
  EXPECT_EQ(d.RedoList->Count(), 0);
  EXPECT_FALSE(t.Editor->GetModified());
  EXPECT_TRUE(d.State.Contains(rvstEditorUnformatted));
  // The styles changed once each and are heard of through the control's events.
  EXPECT_EQ(events.Log, "tp");
  // The first formatting afterwards leaves the editor formatted.
  d.AddNL(u"text", gtsBody, gpsBody);
  t.Editor->Format();
  EXPECT_FALSE(d.State.Contains(rvstEditorUnformatted));
}

TEST(EditData, DestroyingTheEditorRaisesNoStyleEvents) {
  TEditorDoc t;
  GenerateDocument(t.D(), {.Seed = 2, .Pages = 1, .Pictures = false});
  t.Editor->SetCurTextStyleNo(gtsBold);
  int raised = 0;
  // Attached after the style was set to bold, so that change is not counted. A reset to style 0
  // during destruction would be a change of value and would show here.
  t.Editor->OnCurTextStyleChanged = [&raised](TObject*) { ++raised; };
  t.Editor.reset();
  EXPECT_EQ(raised, 0);
}

TEST(EditData, EmptyEditorGetsOneEmptyItemOfTheCurrentStylesWhenFormatted) {
  TEditorDoc t;
  TRVEditRVData& d = t.D();
  // The styles are chosen before formatting because the empty item takes its text and paragraph
  // style from them at that moment.
  t.Editor->SetCurParaStyleNo(gpsHeading);
  t.Editor->SetCurTextStyleNo(gtsSerif);
  t.Editor->Format();
  ASSERT_EQ(d.ItemCount(), 1);
  EXPECT_EQ(d.GetItemTextW(0), u"");
  EXPECT_EQ(d.GetItem(0)->StyleNo, gtsSerif);
  EXPECT_EQ(d.GetItem(0)->ParaNo, gpsHeading);
  EXPECT_EQ(d.DrawItems->Count(), 1);
  // Without a style sheet nothing is added.
  TViroZereEdit bare(nullptr);
  // Called directly, so the check of the missing style sheet does not depend on formatting.
  bare.GetEditRVData()->PrepareForEdit();
  EXPECT_EQ(bare.GetEditRVData()->ItemCount(), 0);
}

TEST(EditData, EmptyEditorReadsTheCaretBeforeItsOneItem) {
  TEditorDoc t;
  // Nothing has formatted the editor yet: asking for the caret is enough to create the empty item.
  // Offset 1 is the place before the first character, since offsets in text count from 1.
  EXPECT_EQ(t.Editor->GetCurItemNo(), 0);
  EXPECT_EQ(t.Editor->GetOffsetInCurItem(), 1);
  EXPECT_EQ(t.D().ItemCount(), 1);
}

TEST(EditData, FormattingThatArrivesWhileTheAreaIsResizedOnlyClearsTheFlag) {
  TEditorDoc t;
  TRVEditRVData& d = t.D();
  d.AddNL(u"text", gtsBody, gpsBody);
  // Set by hand to put the data in the state it has during a resize. The unformatted state is set
  // too, so the checks can tell that the call did not take the editor for formatted.
  d.AlreadyFormatted = true;
  d.State.Include(rvstEditorUnformatted);
  // The false result and the empty list of drawing items show that no layout was made. What the
  // call does change is the flag, which is cleared.
  EXPECT_FALSE(d.Format_(false, true, false, 0, d.GetFormatCanvas(), false, false, false, false, false));
  EXPECT_FALSE(d.AlreadyFormatted);
  EXPECT_TRUE(d.State.Contains(rvstEditorUnformatted));
  EXPECT_EQ(d.DrawItems->Count(), 0);
}

TEST(EditData, HyperlinksAreBuiltInAReadOnlyEditorOnlyWhenAllowed) {
  struct Case {
    const char* Name;
    bool ReadOnly, NoReadOnlyJumps, IgnoreReadOnly, Built;
  };
  const Case cases[] = {
      {"editable", false, false, false, true},
      {"read-only", true, false, false, false},
      {"read-only, told to ignore it", true, false, true, true},
      {"read-only with rvoNoReadOnlyJumps", true, true, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TEditorDoc t;
    TRVEditRVData& d = t.D();
    d.AddNL(u"see ", gtsBody, gpsBody);
    // A paragraph number of -1 keeps the item in the paragraph of the one before. The first link
    // thus stands inside a paragraph and the second starts one; both have to be counted.
    d.AddNL(u"the first link", gtsHyperlink, -1);
    d.AddNL(u" and ", gtsBody, -1);
    d.AddNL(u"the second", gtsHyperlink, gpsBody);
    t.Editor->Format();
    t.Editor->SetFReadOnly(c.ReadOnly);
    if (c.NoReadOnlyJumps) t.Editor->SetEditorOptions(t.Editor->GetEditorOptions() + rvoNoReadOnlyJumps);
    // Two of the four items have the hyperlink style, so 2 is the full count. A refusal answers 0
    // and also leaves the flag and the just-built state unset.
    const int n = d.BuildJumpsInfo(c.IgnoreReadOnly);
    EXPECT_EQ(n, c.Built ? 2 : 0);
    EXPECT_EQ(d.GetFlags().Contains(rvflUseJumps), c.Built);
    EXPECT_EQ(d.State.Contains(rvstJumpsJustBuilt), c.Built);
    if (c.Built && !c.ReadOnly) {
      d.ClearJumpsInfo();
      EXPECT_FALSE(d.GetFlags().Contains(rvflUseJumps));
    }
  }
}

TEST(EditData, ChangeMarksModifiedAndClearsRedoAndTheCurrentTagUnlessTold) {
  struct Case {
    const char* Name;
    bool ClearRedo, KeepTag;
  };
  const Case cases[] = {
      {"a change", true, false},
      {"a change after undo or redo", false, false},
      {"a change that keeps the current tag", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TEditorDoc t;
    TRVEditRVData& d = t.D();
    AddStep(*d.UndoList);
    AddStep(*d.RedoList);
    d.FCurTag = u"tag";
    d.FCurTagStyleNo = gtsBold;
    // This state makes one notification spare the current tag and the style number kept with it,
    // which are otherwise reset to an empty string and -1.
    if (c.KeepTag) d.State.Include(rvstDoNotClearCurTag);
    int changes = 0;
    t.Editor->OnChange = [&changes](TObject*) { ++changes; };
    // Change clears the redo list, as a new edit makes its steps meaningless. ChangeEx(false)
    // reports the same change but keeps them, which a notification after an undo needs. The undo
    // list keeps its one step either way.
    if (c.ClearRedo)
      d.Change();
    else
      d.ChangeEx(false);
    EXPECT_TRUE(t.Editor->GetModified());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(d.UndoList->Count(), 1);
    EXPECT_EQ(d.RedoList->Count(), c.ClearRedo ? 0 : 1);
    EXPECT_EQ(d.FCurTag, c.KeepTag ? u"tag" : u"");
    EXPECT_EQ(d.FCurTagStyleNo, c.KeepTag ? gtsBold : -1);
  }
}

TEST(EditorControl, StyleSettersRaiseEventsWhenTheValueChangesOrTheDataForcesThem) {
  TEditorDoc t;
  TRVEditRVData& d = t.D();
  TEventLog events;
  events.Attach(*t.Editor);
  // The editor starts with both styles at 0, so these calls change nothing and raise nothing.
  t.Editor->SetCurTextStyleNo(0);
  t.Editor->SetCurParaStyleNo(0);
  EXPECT_EQ(events.Log, "");
  t.Editor->SetCurTextStyleNo(gtsBold);
  t.Editor->SetCurParaStyleNo(gpsList);
  EXPECT_EQ(events.Log, "tp");
  EXPECT_EQ(t.Editor->GetCurTextStyleNo(), gtsBold);
  // Forced: both fire again; the text style setter clears the state, the paragraph one keeps it.
  d.State.Include(rvstForceStyleChangeEvent);
  // The order of the two calls matters: the text style setter ends the forcing, so the paragraph
  // setter has to come first to fire as well. The log grows from "tp" by "p" and then "t" to
  // "tppt".
  t.Editor->SetCurParaStyleNo(gpsList);
  EXPECT_TRUE(d.State.Contains(rvstForceStyleChangeEvent));
  t.Editor->SetCurTextStyleNo(gtsBold);
  EXPECT_FALSE(d.State.Contains(rvstForceStyleChangeEvent));
  EXPECT_EQ(events.Log, "tppt");
  // No style sheet, no events.
  TViroZereEdit bare(nullptr);
  int raised = 0;
  bare.OnCurTextStyleChanged = [&raised](TObject*) { ++raised; };
  // The number is stored even though no event is raised, as the last check shows.
  bare.SetCurTextStyleNo(3);
  EXPECT_EQ(raised, 0);
  EXPECT_EQ(bare.GetActualCurTextStyleNo(), 3);
}

TEST(EditorControl, RegisteredHandlersHearAfterTheControlsOwnEventAndGoWhenUnregistered) {
  TEditorDoc t;
  TRVEditRVData& d = t.D();
  TEventLog events;
  events.Attach(*t.Editor);
  // The components serve as keys under which handlers are registered and later removed. One key is
  // used for both the text and the paragraph style list, so each list has to be cleared on its
  // own.
  TComponent ruler(nullptr), action(nullptr);
  std::vector<TObject*> senders;
  t.Editor->RegisterCaretMoveHandler(&ruler, [&](TObject* Sender) {
    events.Log += "h";
    senders.push_back(Sender);
  });
  t.Editor->RegisterCurTextStyleChangeHandler(&action, [&](TObject*) { events.Log += "h"; });
  t.Editor->RegisterCurParaStyleChangeHandler(&action, [&](TObject*) { events.Log += "h"; });
  t.Editor->AfterCaretMove();
  t.Editor->SetCurTextStyleNo(gtsBold);
  t.Editor->SetCurParaStyleNo(gpsList);
  // Three pairs, "ch", "th" and "ph": in each the control's own event comes before the registered
  // handler.
  EXPECT_EQ(events.Log, "chthph");
  ASSERT_EQ(senders.size(), 1u);
  // The handler is told of the editor that raised the event, not of the component it was
  // registered under.
  EXPECT_EQ(senders[0], t.Editor.get());
  t.Editor->UnregisterCaretMoveHandler(&ruler);
  t.Editor->UnregisterCurTextStyleChangeHandler(&action);
  t.Editor->UnregisterCurParaStyleChangeHandler(&action);
  // Once its last handler is gone a list is null, not merely empty, so code that walks the
  // handlers has to check the pointer.
  EXPECT_EQ(d.FRootEditEvents->CaretMoveHandlers, nullptr);
  EXPECT_EQ(d.FRootEditEvents->CurTextStyleChangeHandlers, nullptr);
  EXPECT_EQ(d.FRootEditEvents->CurParaStyleChangeHandlers, nullptr);
  events.Log.clear();
  t.Editor->AfterCaretMove();
  EXPECT_EQ(events.Log, "c");
}

TEST(EditorControl, GateRefusesReadOnlyWithoutStylesOrWhenOnChangingSaysNo) {
  struct Case {
    const char* Name;
    bool ReadOnly, Sheet, Refuse, Allowed;
  };
  const Case cases[] = {
      {"editable", false, true, false, true},
      {"read-only", true, true, false, false},
      {"no style sheet", false, false, false, false},
      {"OnChanging refuses", false, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TEditorDoc t;
    if (!c.Sheet) t.Editor->SetStyle(nullptr);
    t.Editor->SetFReadOnly(c.ReadOnly);
    TObject* sender = nullptr;
    // The sender stays null unless the event is raised, so the handler records both that it was
    // asked and by which editor.
    t.Editor->OnChanging = [&](TCustomViroZereEdit* Sender, bool& CanEdit) {
      sender = Sender;
      CanEdit = !c.Refuse;
    };
    EXPECT_EQ(t.Editor->CanChange(), c.Allowed);
    if (c.Sheet && !c.ReadOnly) {
      EXPECT_EQ(sender, t.Editor.get());
    }
    // An allowed change gives an empty editor its paragraph to type into.
    EXPECT_EQ(t.D().ItemCount(), c.Allowed ? 1 : 0);
  }
}

TEST(EditorControl, DefaultsAndUndoSettings) {
  TEditorDoc t;
  TViroZereEdit& e = *t.Editor;
  EXPECT_EQ(e.GetEditorOptions(), TRVEditorOptions({rvoCtrlJumps, rvoWantTabs}));
  EXPECT_FALSE(e.KeyboardScroll);
  EXPECT_EQ(e.GetLiveSpellingMode(), rvlspOnChange);
  EXPECT_FALSE(e.GetViewerFlags().Contains(rvflUseJumps));
  EXPECT_EQ(e.GetTabNavigation(), rvtnNone);
  EXPECT_EQ(e.GetTopLevelEditor(), &e);
  EXPECT_EQ(e.GetRootEditor(), &e);
  e.SetCustomCaretInterval(500);
  EXPECT_EQ(t.D().FRootEditProperties->CustomCaretInterval, 500);
  e.SetUndoLimit(0);
  EXPECT_EQ(t.D().UndoList->Limit, 0);
  // The limit is taken back from 0 before steps are added, so that it has no part in the counts
  // checked next.
  e.SetUndoLimit(-1);
  AddStep(*t.D().UndoList);
  AddStep(*t.D().RedoList);
  e.ClearRedo();
  EXPECT_EQ(t.D().UndoList->Count(), 1);
  EXPECT_EQ(t.D().RedoList->Count(), 0);
  // ClearRedo has just emptied this list, so it is filled again; ClearUndo then has a step in both
  // lists to remove. Counts are not negative, so a sum of 0 means both are empty.
  AddStep(*t.D().RedoList);
  e.ClearUndo();
  EXPECT_EQ(t.D().UndoList->Count() + t.D().RedoList->Count(), 0);
}

namespace {
// The document of a table cell as the cell editor shows it: not a root, it answers its tree's
// questions through the editor that shows the whole document.
class TEditNestedData : public TRVEditRVData {
 public:
  // The root is borrowed, not owned, and has to outlive this object.
  TEditNestedData(TRVRootDataViewer* Viewer, TRVEditRVData* Root) : TRVEditRVData(Viewer), FRoot(Root) {}
  TCustomRVData* GetAbsoluteRootData() override { return FRoot; }

 private:
  TRVEditRVData* FRoot;
};
}  // namespace

TEST(EditData, NestedDataUsesTheRootsEditEventsAndProperties) {
  TEditorDoc t;
  TRootDataViewerDouble cellViewer;
  // The flag is removed before the nested data is used, so that its viewer does not count as a
  // root.
  cellViewer.Flags.Exclude(rvflRoot);
  TEditNestedData cell(&cellViewer, &t.D());
  // Compares addresses: the nested data has to reach the very objects of the root, not equal ones
  // of its own, or handlers registered with the root would miss what happens in a cell.
  EXPECT_EQ(cell.GetRootEditEvents(), t.D().FRootEditEvents.get());
  EXPECT_EQ(cell.GetRootEditProperties(), t.D().FRootEditProperties.get());
  EXPECT_EQ(t.D().GetRootEditEvents(), t.D().FRootEditEvents.get());
}
