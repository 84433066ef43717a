// Controls held by documents on the page-layout editor: the current control and its hook, the
// registry of subclassed controls (following their items), the update lock, lookup in every inner
// editor (tables too), the painting hook, a press and release on a check box item reaching the box
// in its own coordinates, the context menu of a control, and the focused control made current.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/document/RVControlItem.h"
#include "engine/editor/RVEdit.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellData.h"
#include "pagelayout/SclRView.h"
#include "platform/graphics/Pictures.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Messages.h"
#include "platform/ui/StdCtrls.h"

namespace {

struct HostedControls : ::testing::Test {
  TPanel Host{nullptr};
  std::unique_ptr<TSViroZereEdit> SRV;
  TCustomViroZereEdit* Main = nullptr;
  void SetUp() override {
    Host.SetBounds(0, 0, 800, 600);
    SRV = std::make_unique<TSViroZereEdit>(nullptr);
    SRV->SetParent(&Host);
    SRV->SetBounds(0, 0, 800, 600);
    Main = SRV->GetViroZereEdit();
  }
  // A check box in the main document after a line of text; answers its item number.
  TCheckBox* AddCheckBox(int& ItemNo) {
    auto* box = new TCheckBox(nullptr);
    box->SetBounds(0, 0, 120, 17);
    box->SetCaption(u"Agree");
    Main->AddNL(u"Before the box", 0, 0);
    Main->AddItem(u"box", new TRVControlItemInfo(Main->GetRVData(), box, rvvaBaseline));
    ItemNo = Main->GetRVData()->ItemCount() - 1;
    Main->Format();
    return box;
  }
};

TEST_F(HostedControls, TheUpdateLockNeverGoesBelowZero) {
  SRV->EndComponentsUpdate();
  EXPECT_EQ(SRV->GetComponentsUpdateLock(), 0);
  SRV->BeginComponentsUpdate();
  SRV->BeginComponentsUpdate();
  SRV->EndComponentsUpdate();
  EXPECT_EQ(SRV->GetComponentsUpdateLock(), 1);
}

TEST_F(HostedControls, TheCurrentControlIsHookedUntilAnotherOneOrNoneIs) {
  TButton a(nullptr), b(nullptr);
  std::vector<TControl*> changes;
  SRV->OnChangeCurrentControl = [&](TObject*, TControl* c) { changes.push_back(c); };
  int seen = 0;
  SRV->OnMessageControl = [&](TObject*, TControl*, TMessage& m) { seen += m.Msg == WM_USER + 7; };
  SRV->SetCurrentControl(&a);
  SRV->SetCurrentControl(&a);  // the same again: nothing
  EXPECT_EQ(changes, (std::vector<TControl*>{&a}));
  a.Perform(WM_USER + 7, 0, 0);
  EXPECT_EQ(seen, 1);
  SRV->SetCurrentControl(&b);
  a.Perform(WM_USER + 7, 0, 0);  // a has its own handling back
  EXPECT_EQ(seen, 1);
  SRV->SetCurrentControl(nullptr);
  b.Perform(WM_USER + 7, 0, 0);
  EXPECT_EQ(seen, 1);
  EXPECT_EQ(changes, (std::vector<TControl*>{&a, &b, nullptr}));
  EXPECT_EQ(SRV->GetCurControl(), nullptr);
}

TEST_F(HostedControls, RegistrationIsOncePerControlAndNeverForTheControlsOwnScrollBars) {
  TEdit edit(nullptr);
  int seen = 0;
  SRV->OnMessageControl = [&](TObject*, TControl*, TMessage& m) { seen += m.Msg == WM_USER + 7; };
  SRV->RegisterCtrl(&edit);
  SRV->RegisterCtrl(&edit);
  edit.Perform(WM_USER + 7, 0, 0);
  EXPECT_EQ(seen, 1);  // one entry: one hook
  SRV->RegisterCtrl(SRV->ScrollBarV);
  EXPECT_FALSE(TSViroZereEdit::IsCtrlRegistered(SRV->ScrollBarV));
  SRV->RegisterCtrl(nullptr);
  SRV->UnregisterCtrl(&edit);
  EXPECT_FALSE(TSViroZereEdit::IsCtrlRegistered(&edit));
  edit.Perform(WM_USER + 7, 0, 0);
  EXPECT_EQ(seen, 1);
  // Its text still changes: its own handling was given back.
  edit.SetText(u"still works");
  EXPECT_EQ(edit.GetText(), u"still works");
  // The editor going subclasses nothing any more (an item inserted meanwhile would otherwise
  // leave a hook calling into it).
  SRV->ReleaseHostedControls();
  SRV->RegisterCtrl(&edit);
  EXPECT_FALSE(TSViroZereEdit::IsCtrlRegistered(&edit));
}

// A control is subclassed while its item is in a document: from its insertion until its deletion
// (into the undo list, out of being current) and again when undo brings it back.
TEST_F(HostedControls, ControlsAreSubclassedWhileTheirItemsAreInADocument) {
  int itemNo = -1;
  TCheckBox* box = AddCheckBox(itemNo);
  EXPECT_TRUE(TSViroZereEdit::IsCtrlRegistered(box));
  SRV->SetCurrentControl(box);
  Main->SetSelectionBounds(itemNo, 0, itemNo, 1);
  Main->DeleteSelection();
  auto controlAt = [&] {
    TCustomRVData* d = Main->GetRVData();
    return itemNo < d->ItemCount() ? dynamic_cast<TRVControlItemInfo*>(d->GetItem(itemNo)) : nullptr;
  };
  ASSERT_EQ(controlAt(), nullptr);
  EXPECT_FALSE(TSViroZereEdit::IsCtrlRegistered(box));
  EXPECT_EQ(SRV->GetCurControl(), nullptr);
  Main->Undo();
  ASSERT_NE(controlAt(), nullptr);
  EXPECT_TRUE(TSViroZereEdit::IsCtrlRegistered(box));
  // Freeing the page-layout editor gives every control it subclassed its own handling back.
  TButton outliving(nullptr);
  SRV->RegisterCtrl(&outliving);
  SRV->SetCurrentControl(&outliving);
  SRV.reset();
  EXPECT_FALSE(TSViroZereEdit::IsCtrlRegistered(&outliving));
  outliving.Perform(WM_USER + 7, 0, 0);  // nothing of the freed editor is called
}

TEST_F(HostedControls, AControlInATableCellOfTheFooterIsFound) {
  TCustomViroZereEdit* footer = SRV->GetRVFooter();
  ASSERT_NE(footer, nullptr);
  auto* table = new TRVTableItemInfo(2, 2, footer->GetRVData());
  auto* button = new TButton(nullptr);
  TRVTableCellData* cell = table->GetCells(1, 1);
  cell->Clear();
  cell->AddItem(u"btn", new TRVControlItemInfo(cell, button, rvvaBaseline));
  footer->AddNL(u"Footer", 0, 0);
  footer->AddItem(u"table", table);
  TCustomRVData* data = nullptr;
  int itemNo = -1;
  ASSERT_TRUE(SRV->FindControlInAllEditors(button, data, itemNo));
  EXPECT_EQ(data, cell);
  EXPECT_EQ(itemNo, 0);
  TButton stray(nullptr);
  EXPECT_FALSE(SRV->FindControlInAllEditors(&stray, data, itemNo));
  EXPECT_EQ(data, nullptr);
  EXPECT_EQ(itemNo, -1);
}

TEST_F(HostedControls, APaintHandlerThatPaintsSuppressesThePainterForThatControlOnly) {
  int itemNo = -1;
  TCheckBox* box = AddCheckBox(itemNo);
  TCustomRVFormattedData* data = Main->GetRVData();
  const int d = data->Item2FirstDrawItem(itemNo);
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetSize(200, 40);
  bitmap->GetCanvas()->Brush().SetColor(clWhite);
  bitmap->GetCanvas()->FillRect(TRect(0, 0, 200, 40));
  TControl* asked = nullptr;
  SRV->OnPaintComponent = [&](TObject*, TControl* c, TCanvas*, const TRect&, bool& isPaint) {
    asked = c;
    isPaint = true;
  };
  auto drawn = [&] {
    int n = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 200; ++x) n += ColorToRGB(bitmap->GetPixel(x, y)) != ColorToRGB(clWhite);
    return n;
  };
  SRV->DoDrawControl(10, 10, bitmap->GetCanvas(), data, d);
  EXPECT_EQ(asked, box);
  EXPECT_EQ(drawn(), 0);
  SRV->OnPaintComponent = [&](TObject*, TControl*, TCanvas*, const TRect&, bool&) {};
  SRV->DoDrawControl(10, 10, bitmap->GetCanvas(), data, d);
  EXPECT_GT(drawn(), 100);
}

TEST_F(HostedControls, APressAndReleaseOnACheckBoxItemToggleItInItsOwnCoordinates) {
  int itemNo = -1;
  TCheckBox* box = AddCheckBox(itemNo);
  TCustomRVFormattedData* data = Main->GetRVData();
  const TRect r = SRV->GetControlItemRect(data, itemNo);
  ASSERT_FALSE(r.IsEmpty());
  std::vector<TPoint> seen;
  box->WindowProc = [&](TMessage& m) {
    if (m.Msg == WM_LBUTTONDOWN || m.Msg == WM_LBUTTONUP) seen.emplace_back(LoWord(m.LParam), HiWord(m.LParam));
    box->WndProc(m);
  };
  const TPoint inBox(r.Left + 5, r.Top + 6);
  SRV->ControlItemMouseDown(data, itemNo, mbLeft, TShiftState{ssLeft}, inBox, false);
  EXPECT_EQ(SRV->GetCurControl(), box);
  SRV->ControlItemMouseUp(data, itemNo, mbLeft, TShiftState{}, inBox, false);
  EXPECT_TRUE(box->GetChecked());
  EXPECT_EQ(seen, (std::vector<TPoint>{TPoint(5, 6), TPoint(5, 6)}));
  // A double click is not a press.
  SRV->ControlItemMouseDown(data, itemNo, mbLeft, TShiftState{ssLeft}, inBox, true);
  EXPECT_FALSE(SRV->IsControlMouseDown());
  SRV->SetCurrentControl(nullptr);
}

TEST_F(HostedControls, WhileLockedHostedControlMessagesRepaintNothing) {
  int itemNo = -1;
  TCheckBox* box = AddCheckBox(itemNo);
  SRV->RegisterCtrl(box);
  int seen = 0;
  SRV->OnMessageControl = [&](TObject*, TControl*, TMessage&) { ++seen; };
  SRV->Format();
  SRV->HandleNeeded();
  ProcessMessages(20);
  ASSERT_EQ(SRV->GetRepaintType(), srvrtNone);
  SRV->BeginComponentsUpdate();
  box->SetChecked(true);
  box->Perform(WM_PAINT, 0, 0);
  EXPECT_GT(seen, 0);  // the messages were seen, nothing was acted on
  EXPECT_EQ(SRV->GetRepaintType(), srvrtNone);
  SRV->EndComponentsUpdate();
  box->Perform(WM_PAINT, 0, 0);  // unlocked: the box's area is drawn again
  EXPECT_EQ(SRV->GetRepaintType(), srvrtSRV);
  ProcessMessages(20);
  SRV->UnregisterCtrl(box);
}

TEST_F(HostedControls, AContextMenuMessageNeverReachesTheCurrentControlsOwnHandling) {
  TButton a(nullptr);
  std::vector<Cardinal> own;
  a.WindowProc = [&](TMessage& m) {
    own.push_back(m.Msg);
    a.WndProc(m);
  };
  std::vector<Cardinal> seen;
  SRV->OnMessageControl = [&](TObject*, TControl*, TMessage& m) { seen.push_back(m.Msg); };
  SRV->SetCurrentControl(&a);
  a.Perform(WM_CONTEXTMENU, 0, MakeLParam(10, 10));
  a.Perform(WM_USER + 7, 0, 0);
  EXPECT_EQ(own, (std::vector<Cardinal>{WM_USER + 7}));
  EXPECT_EQ(seen, (std::vector<Cardinal>{WM_CONTEXTMENU, WM_USER + 7}));
  SRV->SetCurrentControl(nullptr);
}

// The control's menu comes from a context-menu message unless something answered it first: the
// control's own context-popup handler, or a handler of OnMessageControl.
TEST_F(HostedControls, AContextMenuMessagePopsTheControlsMenuUpAtThePointerUnlessHandled) {
  TButton a(nullptr);
  TPopupMenu menu(nullptr);
  menu.Add(u"Item");
  a.SetPopupMenu(&menu);
  TPoint pointer;
  ASSERT_TRUE(GetCursorPos(&pointer));
  std::vector<TPoint> shown;
  TPopupMenu::ShowHook = [&](TPopupMenu& m, TPoint P) {
    EXPECT_EQ(m.GetPopupComponent(), &a);
    shown.push_back(P);
    return -1;
  };
  struct Case {
    bool AutoPopup, ControlHandles, Answered;
    size_t Shown;
  };
  for (const Case c : {Case{true, false, false, 1}, Case{false, false, false, 0}, Case{true, true, false, 0},
                       Case{true, false, true, 0}}) {
    shown.clear();
    menu.SetAutoPopup(c.AutoPopup);
    menu.SetPopupComponent(nullptr);
    a.OnContextPopup = [&](TObject*, TPoint, bool& Handled) { Handled = c.ControlHandles; };
    SRV->OnMessageControl = [&](TObject*, TControl*, TMessage& m) { m.Result = c.Answered; };
    WPARAM w = 0;
    LPARAM l = 0;
    SRV->DoCtrlWndProc(&a, WM_CONTEXTMENU, w, l);
    EXPECT_EQ(shown.size(), c.Shown) << c.AutoPopup << c.ControlHandles << c.Answered;
    if (!shown.empty()) {
      EXPECT_EQ(shown[0], pointer);
    }
  }
  TPopupMenu::ShowHook = nullptr;
}

// The focus moving between hosted controls makes the focused one current; the focus going to the
// editor itself leaves none current.
TEST_F(HostedControls, TheFocusedControlInTheActiveEditorBecomesCurrent) {
  auto* a = new TEdit(nullptr);
  auto* b = new TEdit(nullptr);
  Main->AddNL(u"Two fields", 0, 0);
  Main->AddItem(u"a", new TRVControlItemInfo(Main->GetRVData(), a, rvvaBaseline));
  Main->AddItem(u"b", new TRVControlItemInfo(Main->GetRVData(), b, rvvaBaseline));
  Main->Format();
  SRV->RegisterCtrl(a);
  SRV->RegisterCtrl(b);
  Host.HandleNeeded();
  ShowWindow(Host.GetHandle(), SW_SHOW);
  ProcessMessages(20);
  a->SetFocus();
  ProcessMessages(20);
  if (!a->Focused()) GTEST_SKIP() << "the window system gives no window the focus here";
  b->SetFocus();  // a loses it to b
  ProcessMessages(20);
  EXPECT_EQ(SRV->GetCurControl(), b);
  Main->SetFocus();  // b loses it to the editor
  ProcessMessages(20);
  ASSERT_TRUE(Main->Focused());
  EXPECT_EQ(SRV->GetCurControl(), nullptr);
  SRV->UnregisterCtrl(a);
  SRV->UnregisterCtrl(b);
}

// The component taking the focus itself leaves no hosted control current.
TEST_F(HostedControls, TheComponentTakingTheFocusClearsTheCurrentControl) {
  TEdit field(nullptr);
  std::vector<TControl*> changes;
  SRV->OnChangeCurrentControl = [&](TObject*, TControl* c) { changes.push_back(c); };
  SRV->SetCurrentControl(&field);
  SRV->Perform(WM_SETFOCUS, 0, 0);
  EXPECT_EQ(SRV->GetCurControl(), nullptr);
  EXPECT_EQ(changes, (std::vector<TControl*>{&field, nullptr}));
  int seen = 0;
  SRV->OnMessageControl = [&](TObject*, TControl*, TMessage& m) { seen += m.Msg == WM_USER + 7; };
  field.Perform(WM_USER + 7, 0, 0);  // its own handling is back
  EXPECT_EQ(seen, 0);
}

// The search for the focused control goes into a table's cell editor first: a field in the edited
// cell that has the focus becomes current.
TEST_F(HostedControls, AFocusedFieldInAnEditedTableCellBecomesCurrent) {
  auto* field = new TEdit(nullptr);
  auto* other = new TEdit(nullptr);
  auto table = TRVTableItemInfo::CreateEx(1, 2, Main->GetRVData());
  TRVTableCellData* cell = table->GetCells(0, 0);
  cell->Clear();
  cell->AddItem(u"field", new TRVControlItemInfo(cell, field, rvvaBaseline));
  TRVTableItemInfo* t = table.get();
  Main->AddNL(u"A table", 0, 0);
  Main->AddItem(u"", table.release());
  Main->AddItem(u"other", new TRVControlItemInfo(Main->GetRVData(), other, rvvaBaseline));
  Main->Format();
  SRV->RegisterCtrl(other);
  Host.HandleNeeded();
  ShowWindow(Host.GetHandle(), SW_SHOW);
  ProcessMessages(20);
  t->EditCell(0, 0);
  ProcessMessages(20);
  ASSERT_NE(Main->GetInplaceEditor(), nullptr);
  ASSERT_EQ(field->GetParent(), Main->GetInplaceEditor());
  other->SetFocus();
  ProcessMessages(20);
  if (!other->Focused()) GTEST_SKIP() << "the window system gives no window the focus here";
  field->SetFocus();  // other loses it to the field in the cell
  ProcessMessages(20);
  ASSERT_TRUE(field->Focused());
  EXPECT_EQ(SRV->GetCurControl(), field);
  SRV->SetCurrentControl(nullptr);
  SRV->UnregisterCtrl(other);
}

// The note editor's controls are subclassed while their items are in its document, and no longer
// once the note editor is gone.
TEST_F(HostedControls, TheNoteEditorsControlsAreSubclassedWhileItHoldsThem) {
  TCustomViroZereEdit* note = SRV->GetInternalNoteEditor();
  ASSERT_NE(note, nullptr);
  auto* field = new TEdit(nullptr);
  note->AddNL(u"In the note", 0, 0);
  note->AddItem(u"field", new TRVControlItemInfo(note->GetRVData(), field, rvvaBaseline));
  EXPECT_TRUE(TSViroZereEdit::IsCtrlRegistered(field));
  SRV->ReleaseNoteEditor();
  EXPECT_FALSE(TSViroZereEdit::IsCtrlRegistered(field));
}

// The program's own note editor, once bound, has its controls subclassed like the internal
// one's (those it holds already too), hooked once however often it is bound again; replaced, it
// gets its own handler back and its controls their own handling.
TEST_F(HostedControls, AnExternalNoteEditorsControlsAreSubclassedWhileItIsBound) {
  TViroZereEdit external(nullptr);
  external.SetParent(&Host);
  external.SetStyle(Main->GetStyle());
  int ownActions = 0;
  external.OnItemAction = [&](TObject*, TRVItemAction A, TCustomRVItemInfo*, TRVUnicodeString&, TCustomRVData*) {
    ownActions += A == rviaInserted;
  };
  auto* before = new TEdit(nullptr);
  external.AddNL(u"In the note", 0, 0);
  external.AddItem(u"before", new TRVControlItemInfo(external.GetRVData(), before, rvvaBaseline));
  EXPECT_FALSE(TSViroZereEdit::IsCtrlRegistered(before));
  SRV->SetRVNote(&external);
  SRV->SetRVNote(&external);
  EXPECT_TRUE(TSViroZereEdit::IsCtrlRegistered(before));
  ownActions = 0;
  auto* after = new TEdit(nullptr);
  external.AddItem(u"after", new TRVControlItemInfo(external.GetRVData(), after, rvvaBaseline));
  EXPECT_TRUE(TSViroZereEdit::IsCtrlRegistered(after));
  EXPECT_EQ(ownActions, 1);  // the program's handler still runs, once
  SRV->SetCurrentControl(after);
  SRV->SetRVNote(SRV->GetInternalNoteEditor());
  EXPECT_FALSE(TSViroZereEdit::IsCtrlRegistered(before));
  EXPECT_FALSE(TSViroZereEdit::IsCtrlRegistered(after));
  EXPECT_EQ(SRV->GetCurControl(), nullptr);
  ownActions = 0;
  auto* third = new TEdit(nullptr);
  external.AddItem(u"third", new TRVControlItemInfo(external.GetRVData(), third, rvvaBaseline));
  EXPECT_FALSE(TSViroZereEdit::IsCtrlRegistered(third));
  EXPECT_EQ(ownActions, 1);
  // Bound again as the program's note editor and then taken back by the program (it goes before
  // the control does): it is let go at once.
  SRV->SetExternalRVN(&external);
  SRV->SetRVNote(&external);
  EXPECT_TRUE(TSViroZereEdit::IsCtrlRegistered(third));
  SRV->SetExternalRVN(nullptr);
  EXPECT_FALSE(TSViroZereEdit::IsCtrlRegistered(third));
  // Notes no longer open in it: the control, which goes after it, keeps nothing of it.
  EXPECT_NE(SRV->GetRVNote(), &external);
  ownActions = 0;
  external.AddItem(u"fourth", new TRVControlItemInfo(external.GetRVData(), new TEdit(nullptr), rvvaBaseline));
  EXPECT_EQ(ownActions, 1);
}

// Entering the inner editor makes the control focused inside it current, and none when the editor
// itself has the focus; the component's own OnEnter follows.
TEST_F(HostedControls, EnteringTheEditorMakesItsFocusedControlCurrent) {
  auto* field = new TEdit(nullptr);
  Main->AddNL(u"A field", 0, 0);
  Main->AddItem(u"field", new TRVControlItemInfo(Main->GetRVData(), field, rvvaBaseline));
  Main->Format();
  Host.HandleNeeded();
  ShowWindow(Host.GetHandle(), SW_SHOW);
  ProcessMessages(20);
  field->SetFocus();
  ProcessMessages(20);
  if (!field->Focused()) GTEST_SKIP() << "the window system gives no window the focus here";
  int entered = 0;
  SRV->OnEnter = [&](TObject*) { ++entered; };
  SRV->SetCurrentControl(nullptr);
  ASSERT_TRUE(Main->OnEnter);
  Main->OnEnter(Main);
  EXPECT_EQ(SRV->GetCurControl(), field);
  EXPECT_TRUE(field->Focused());
  EXPECT_EQ(entered, 1);
  Main->SetFocus();
  ProcessMessages(20);
  EXPECT_EQ(SRV->GetCurControl(), nullptr);
  EXPECT_EQ(entered, 2);
}

// A radio button on a page that clicks itself when it gets the focus (as the window system's do)
// is clicked once by a press and release on it: not by the focus the press gives it.
TEST_F(HostedControls, AButtonTakingTheFocusFromAPressIsClickedOnlyByTheClick) {
  auto* radio = new TRadioButton(nullptr);
  radio->SetBounds(0, 0, 120, 17);
  int clicks = 0;
  radio->OnClick = [&](TObject*) { ++clicks; };
  radio->OnEnter = [&](TObject*) { radio->Click(); };
  Main->AddNL(u"Choose", 0, 0);
  Main->AddItem(u"radio", new TRVControlItemInfo(Main->GetRVData(), radio, rvvaBaseline));
  const int itemNo = Main->GetRVData()->ItemCount() - 1;
  Main->Format();
  Host.HandleNeeded();
  ShowWindow(Host.GetHandle(), SW_SHOW);
  ProcessMessages(20);
  const TRect r = SRV->GetControlItemRect(Main->GetRVData(), itemNo);
  ASSERT_FALSE(r.IsEmpty());
  const TPoint at(r.Left + 5, r.Top + 5);
  SRV->ControlItemMouseDown(Main->GetRVData(), itemNo, mbLeft, TShiftState{ssLeft}, at, false);
  ProcessMessages(20);
  if (!radio->Focused()) GTEST_SKIP() << "the window system gives no window the focus here";
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(radio->GetClicksDisabled());
  SRV->ControlItemMouseUp(Main->GetRVData(), itemNo, mbLeft, TShiftState{}, at, false);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(radio->GetChecked());
  SRV->SetCurrentControl(nullptr);
}

// In a cell turned by 90 degrees a point of the cell (as laid on the page) reaches the control in
// the control's own coordinates, and a text field there shows the lying text cursor (and, as
// anywhere, its hint).
TEST_F(HostedControls, AControlInATurnedCellGetsItsOwnPointAndTheLyingTextCursor) {
  auto table = TRVTableItemInfo::CreateEx(1, 1, Main->GetRVData());
  TRVTableCellData* cell = table->GetCells(0, 0);
  auto* field = new TEdit(nullptr);
  field->SetBounds(0, 0, 60, 20);
  field->SetCursor(-4);  // the text cursor
  field->SetHint(u"Type here");
  cell->Clear();
  cell->AddItem(u"field", new TRVControlItemInfo(cell, field, rvvaBaseline));
  Main->AddNL(u"A table", 0, 0);
  Main->AddItem(u"", table.release());
  Main->Format();
  const TRect plain = SRV->GetControlItemRect(cell, 0);
  ASSERT_FALSE(plain.IsEmpty());
  EXPECT_EQ(SRV->PointToControlItem(cell, 0, TPoint(plain.Left + 5, plain.Top + 6)), TPoint(5, 6));
  SRV->ControlItemMouseMove(cell, 0, TShiftState{}, TPoint(plain.Left + 5, plain.Top + 6));
  EXPECT_EQ(SRV->GetCursor(), -4);
  EXPECT_EQ(SRV->GetHint(), u"Type here");  // the hint follows the control's
  cell->SetRotation(rvrot90);
  Main->Format();
  const TRect r = SRV->GetControlItemRect(cell, 0);
  ASSERT_FALSE(r.IsEmpty());
  // Turned by 90 degrees: the cell's x runs down the page, its y from the right edge leftwards.
  const TPoint onPage(cell->GetWidth() - (r.Top + 6), r.Left + 5);
  EXPECT_EQ(SRV->PointToControlItem(cell, 0, onPage), TPoint(5, 6));
  SRV->LeaveControl(false);
  SRV->ControlItemMouseMove(cell, 0, TShiftState{}, onPage);
  EXPECT_EQ(SRV->GetCursor(), 107);
  SRV->LeaveControl(false);
}

}  // namespace
