/*
 * Drives controls from outside, as a program and the window system would, and checks what comes
 * back. Messages go in through Perform or SendPointerEvent, and the helper controls below record
 * which ones were dispatched and how painting was called. Painting goes into a TSurface through
 * PaintTo, WM_PAINT or PrintWindow, and single pixels are then compared with expected colours.
 * Children made with new and given a parent but no owner are freed by that parent, so the tests do
 * not delete them. The mouse capture and the pointer's position outlive a single control, so tests
 * that change them put them back before they end.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/ui/Controls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/Input.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/UserDraw.h"
#include "support/GdiFixture.h"

namespace {

// Expected colours of edges, faces and frames. They are greys, so they read the same in COLORREF's
// blue-green-red order as in red-green-blue; the coloured values in the tests do not: 0x0000FF is
// red, 0x00FFFF yellow and 0xFF0000 blue.
constexpr COLORREF kLight = 0xE3E3E3, kDkShadow = 0x696969, kShadow = 0xA0A0A0, kHighlight = 0xFFFFFF,
                   kFace = 0xF0F0F0, kFrame = 0x646464;

// A windowed control that records the messages it dispatches.
class TProbe : public TWinControl {
 public:
  using TWinControl::TWinControl;
  // Message numbers in order of dispatch. A message that a replaced WindowProc answers itself does
  // not get here.
  std::vector<Cardinal> Seen;
  std::function<void(HDC)> OnPaintWindow;
  // Records before handling, so messages without a handler are listed too. WM_USER + 1 is answered
  // here with the sum of its parameters, which shows that both parameters go in and the result
  // comes out; the rest goes on to the base class.
  void Dispatch(TMessage& m) override {
    Seen.push_back(m.Msg);
    if (m.Msg == WM_USER + 1) {
      m.Result = static_cast<LRESULT>(m.WParam + m.LParam);
      return;
    }
    TWinControl::Dispatch(m);
  }

 protected:
  // Does not call the base class: without a function set, the probe's own area gets no paint from
  // here.
  void PaintWindow(HDC dc) override {
    if (OnPaintWindow) OnPaintWindow(dc);
  }
};

// A graphic control that fills itself with one colour and records what it saw while painting.
class TSwatch : public TGraphicControl {
 public:
  TSwatch(TComponent* owner, COLORREF c) : TGraphicControl(owner), Fill(c) {}
  COLORREF Fill;
  int Paints = 0;
  // State at the latest paint, overwritten by the next one. It is taken before the throw, so it
  // also holds for a paint that fails.
  bool SawPaintCopy = false;
  bool Throw = false;

 protected:
  void Paint() override {
    ++Paints;
    SawPaintCopy = GetControlState().Contains(csPaintCopy);
    if (Throw) throw std::runtime_error("paint failed");
    GetCanvas()->Brush().SetColor(static_cast<TColor>(Fill));
    GetCanvas()->FillRect(TRect(0, 0, GetWidth(), GetHeight()));
  }
};

// Fails in its own paint, to show what PaintTo cleans up when the exception passes through it.
class TFailingPanel : public TCustomPanel {
 public:
  using TCustomPanel::TCustomPanel;

 protected:
  void Paint() override { throw std::runtime_error("paint failed"); }
};

// Counts the states saved on the context without changing it. SaveDC answers the level it has just
// made, and restoring to that level takes it off again: on a context with nothing saved it gives
// 1, so the answer is 0.
int SaveDepth(HDC dc) {
  const int depth = SaveDC(dc);
  RestoreDC(dc, depth);
  return depth - 1;
}

// Checks that painting gave the context back as it was: window origin at 0,0, no clip region and
// the expected number of saved states. GetClipRgn answers 0 for no clip, 1 for a clip and -1 for
// an error, and it needs an existing region to copy into, hence the empty one.
void ExpectPristine(HDC dc, int depth) {
  POINT org;
  GetWindowOrgEx(dc, &org);
  EXPECT_EQ(org, TPoint(0, 0));
  HRGN rgn = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetClipRgn(dc, rgn), 0) << "a clip was left behind";
  DeleteObject(rgn);
  EXPECT_EQ(SaveDepth(dc), depth);
}

}  // namespace

// These numbers are part of the Windows message interface, so code that passes them as plain
// numbers depends on them.
TEST(ControlMessages, KeepTheirDocumentedNumbers) {
  const std::pair<Cardinal, Cardinal> table[] = {
      {WM_CREATE, 0x0001}, {WM_SETTEXT, 0x000C}, {WM_PAINT, 0x000F}, {WM_ERASEBKGND, 0x0014},
      {WM_TIMER, 0x0113},  {WM_USER, 0x0400},    {CM_BASE, 0xB000}};
  for (auto [value, documented] : table) EXPECT_EQ(value, documented);
}

TEST(ControlMessages, PerformDispatchesAndAnswersTheResult) {
  TProbe c(nullptr);
  EXPECT_EQ(c.Perform(WM_USER + 1, 2, 40), 42);
  // The probe's base class answers 0 here, while Seen still lists the message because it is
  // recorded first.
  EXPECT_EQ(c.Perform(WM_USER + 2, 2, 40), 0) << "unhandled messages reach the default handler";
  EXPECT_EQ(c.Seen, (std::vector<Cardinal>{WM_USER + 1, WM_USER + 2}));
}

TEST(ControlMessages, AReplacedWindowProcSeesMessagesFirstAndPassesThemOn) {
  TProbe c(nullptr);
  std::vector<Cardinal> hooked;
  // The replacement decides what goes further. WM_USER + 5 ends here with 7 and is missing from
  // Seen; WM_USER + 1 goes on through WndProc to Dispatch, which answers 1 + 1 = 2.
  c.WindowProc = [&](TMessage& m) {
    hooked.push_back(m.Msg);
    if (m.Msg == WM_USER + 5) {
      m.Result = 7;
      return;
    }
    c.WndProc(m);
  };
  EXPECT_EQ(c.Perform(WM_USER + 5, 0, 0), 7);
  EXPECT_EQ(c.Perform(WM_USER + 1, 1, 1), 2);
  EXPECT_EQ(hooked, (std::vector<Cardinal>{WM_USER + 5, WM_USER + 1}));
  EXPECT_EQ(c.Seen, (std::vector<Cardinal>{WM_USER + 1}));
}

TEST(ControlMessages, ALeftPressHoldsTheMouseForControlsThatCaptureItUntilTheRelease) {
  TButton capturing(nullptr), plain(nullptr);
  // Both are buttons and differ in csCaptureMouse alone, so the capture that follows comes from
  // that style and not from the class.
  capturing.SetControlStyle(capturing.GetControlStyle().Include(csCaptureMouse));
  plain.Perform(WM_LBUTTONDOWN, MK_LBUTTON, 0);
  EXPECT_EQ(GetCaptureControl(), nullptr);
  // A right press takes nothing; the left press does, a move keeps it, the left release ends it.
  capturing.Perform(WM_RBUTTONDOWN, MK_RBUTTON, 0);
  EXPECT_EQ(GetCaptureControl(), nullptr);
  capturing.Perform(WM_LBUTTONDOWN, MK_LBUTTON, 0);
  capturing.Perform(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(500, 500));
  EXPECT_TRUE(capturing.GetMouseCapture());
  EXPECT_FALSE(plain.GetMouseCapture());
  capturing.Perform(WM_LBUTTONUP, 0, 0);
  EXPECT_EQ(GetCaptureControl(), nullptr);
  // Another control taking the mouse ends the first one's hold; a freed holder leaves none.
  capturing.SetMouseCapture(true);
  {
    // The inner block ends this control while it still holds the mouse; the check after the block
    // then needs the capture to be empty and not pointing at a destroyed control.
    TEdit gone(nullptr);
    gone.SetMouseCapture(true);
    EXPECT_FALSE(capturing.GetMouseCapture());
    capturing.SetMouseCapture(false);  // not the holder: changes nothing
    EXPECT_TRUE(gone.GetMouseCapture());
  }
  EXPECT_EQ(GetCaptureControl(), nullptr);
}

TEST(ControlMessages, ThePointerIsWhereItWasMoved) {
  TPoint was;
  ASSERT_TRUE(GetCursorPos(&was));
  // Two different places, so at least one of the calls really moves the pointer, wherever it was
  // before.
  for (const TPoint p : {TPoint(40, 50), TPoint(301, 7)}) {
    ASSERT_TRUE(SetCursorPos(p.X, p.Y));
    TPoint now;
    ASSERT_TRUE(GetCursorPos(&now));
    EXPECT_EQ(now, p);
  }
  SetCursorPos(was.X, was.Y);
}

// The pointer's events that reach the controls tell where it is, without asking the window system:
// entering a control, moving over it and onto the next one, pressing and releasing there; leaving
// the window, it is not known. A known position follows the pointer moved from the program.
TEST(ControlMessages, ThePointerIsKnownFromTheEventsOfTheControlsUnderIt) {
  TProbe top(nullptr);
  top.SetBounds(20, 30, 300, 200);
  // Declared after their parent, so they are destroyed before it and leave its list; a parent
  // frees the children it still has, which must not happen to objects on the stack.
  TProbe left(nullptr), right(nullptr);
  left.SetParent(&top);
  left.SetBounds(0, 0, 150, 200);
  right.SetParent(&top);
  right.SetBounds(150, 0, 150, 200);
  top.SetVisible(true);
  ProcessMessages(0);
  // Takes the point by value because ClientToScreen rewrites it in place; the step's own point
  // stays in the control's units.
  const auto screen = [](TProbe& c, TPoint p) {
    ClientToScreen(c.GetHandle(), &p);
    return p;
  };
  struct Step {
    const char* name;
    TProbe& over;
    TPointerEvent kind;
    TPoint at;
    bool known;
  };
  // The steps build on one another: each starts from the position the one before left. Points are
  // relative to the control named in the step, so 3,90 in the right one, which starts at 150, is
  // 153,90 in the window.
  const Step steps[] = {
      {"entering", left, TPointerEvent::Enter, TPoint(5, 6), true},
      {"moving", left, TPointerEvent::Move, TPoint(40, 70), true},
      {"onto the next control", right, TPointerEvent::Move, TPoint(3, 90), true},
      {"pressing", right, TPointerEvent::Press, TPoint(12, 91), true},
      {"releasing", right, TPointerEvent::Release, TPoint(14, 95), true},
      {"leaving the window", right, TPointerEvent::Leave, TPoint(14, 95), false},
      {"coming back", left, TPointerEvent::Enter, TPoint(100, 10), true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    SendPointerEvent(s.over.GetHandle(), s.kind, s.at);
    TPoint known(-1, -1);
    // The answer says whether a position is known at all. After a Leave it is zero and the point
    // is not compared.
    ASSERT_EQ(GetKnownCursorPos(&known) != 0, s.known);
    if (s.known) {
      EXPECT_EQ(known, screen(s.over, s.at));
    }
  }
  TPoint was;
  ASSERT_TRUE(GetCursorPos(&was));
  const TPoint to = screen(left, TPoint(60, 61));
  ASSERT_TRUE(SetCursorPos(to.X, to.Y));
  TPoint known;
  ASSERT_TRUE(GetKnownCursorPos(&known));
  EXPECT_EQ(known, to);
  // A position set by the program is forgotten on leaving just like one that came from events. It
  // also leaves no known position behind for later tests.
  SendPointerEvent(left.GetHandle(), TPointerEvent::Leave, TPoint(60, 61));
  EXPECT_FALSE(GetKnownCursorPos(&known));
  SetCursorPos(was.X, was.Y);
  ProcessMessages(0);
}

// Pressing and letting go a button in a control is the person's input, noted with its time; the
// pointer coming in and passing over is not.
TEST(ControlMessages, ButtonsAreThePersonsInputAndAPassingPointerIsNot) {
  TProbe top(nullptr);
  top.SetBounds(20, 30, 300, 200);
  top.SetVisible(true);
  ProcessMessages(0);
  const struct {
    const char* name;
    TPointerEvent kind;
    bool input;
  } steps[] = {{"entering", TPointerEvent::Enter, false},
               {"moving", TPointerEvent::Move, false},
               {"pressing", TPointerEvent::Press, true},
               {"releasing", TPointerEvent::Release, true},
               {"moving again", TPointerEvent::Move, false}};
  for (const auto& s : steps) {
    SCOPED_TRACE(s.name);
    const auto before = LastPersonInput();
    // The times are compared with a strict greater-than, so the clock has to move on before the
    // event; otherwise a press within the same tick could look like no input.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    SendPointerEvent(top.GetHandle(), s.kind, TPoint(40, 50));
    EXPECT_EQ(LastPersonInput() > before, s.input);
  }
  SendPointerEvent(top.GetHandle(), TPointerEvent::Leave, TPoint(40, 50));
  ProcessMessages(0);
}

TEST(ControlMessages, TheContextPopupHandlerSeesThePointAndMayHandleTheRequest) {
  TButton c(nullptr);
  bool handled = false;
  // Without a handler the flag comes back as it went in.
  c.DoContextPopup(TPoint(3, 4), handled);
  EXPECT_FALSE(handled);
  TPoint seen(-9, -9);
  // Handled is passed by reference: setting it here is what the caller sees after DoContextPopup
  // returns.
  c.OnContextPopup = [&](TObject* Sender, TPoint P, bool& Handled) {
    EXPECT_EQ(Sender, &c);
    seen = P;
    Handled = true;
  };
  c.DoContextPopup(TPoint(3, 4), handled);
  EXPECT_TRUE(handled);
  EXPECT_EQ(seen, TPoint(3, 4));
}

TEST(ControlMessages, PropertyChangesAreAnnouncedOnlyWhenTheValueChanges) {
  struct Case {
    const char* name;
    std::function<void(TProbe&)> change;
    Cardinal msg;
  };
  // Each change has to differ from a new control's value, or the first call would announce
  // nothing.
  const Case cases[] = {
      {"color", [](TProbe& c) { c.SetColor(clRed); }, CM_COLORCHANGED},
      {"text", [](TProbe& c) { c.SetText(u"x"); }, CM_TEXTCHANGED},
      {"font", [](TProbe& c) { c.Font().SetHeight(-20); }, CM_FONTCHANGED},
      {"visible", [](TProbe& c) { c.SetVisible(false); }, CM_VISIBLECHANGED},
      {"ctl3d", [](TProbe& c) { c.SetCtl3D(false); }, CM_CTL3DCHANGED},
      {"border", [](TProbe& c) { c.SetBorderStyle(bsSingle); }, CM_BORDERCHANGED},
  };
  for (const Case& k : cases) {
    TProbe c(nullptr);
    // The same change runs twice on a new control. Seen must then hold exactly one message:
    // setting the text to x twice gives a single CM_TEXTCHANGED, and nothing else may be
    // dispatched on the way.
    k.change(c);
    k.change(c);
    EXPECT_EQ(c.Seen, std::vector<Cardinal>{k.msg}) << k.name;
  }
}

TEST(ControlTree, ChildrenListGraphicControlsFirstAndFollowTheirParent) {
  TPanel parent(nullptr);
  auto* button = new TButton(nullptr);
  auto* label = new TLabel(nullptr);
  auto* edit = new TEdit(nullptr);
  button->SetParent(&parent);
  label->SetParent(&parent);
  edit->SetParent(&parent);
  // Added as button, label, edit but listed as label, button, edit: the graphic control goes
  // before the windowed ones, which keep the order they were added in.
  ASSERT_EQ(parent.ControlCount(), 3);
  EXPECT_EQ(parent.GetControl(0), label);
  EXPECT_EQ(parent.GetControl(1), button);
  EXPECT_EQ(parent.GetControl(2), edit);
  EXPECT_THROW(parent.GetControl(3), EListError);

  TPanel other(nullptr);
  // Setting a new parent also takes the button out of the old one's list, so it is not freed twice
  // when both panels go.
  button->SetParent(&other);
  EXPECT_EQ(parent.ControlCount(), 2);
  EXPECT_EQ(other.GetControl(0), button);
  delete edit;  // a freed child leaves its parent's list
  EXPECT_EQ(parent.ControlCount(), 1);
  EXPECT_EQ(parent.GetControl(0), label);
  // The label and the button are freed with their parents (LeakSanitizer checks).
}

TEST(ControlTree, AControlCannotBecomeItsOwnAncestor) {
  TPanel outer(nullptr);
  auto* inner = new TPanel(nullptr);
  inner->SetParent(&outer);
  // Refused both for the control itself and for one of its descendants. A loop would leave no top
  // to the tree, and the freeing of children would go round in it. The checks below show that a
  // refused call changes neither parent.
  EXPECT_THROW(outer.SetParent(&outer), EInvalidOperation);
  EXPECT_THROW(outer.SetParent(inner), EInvalidOperation);
  EXPECT_EQ(outer.GetParent(), nullptr);
  EXPECT_EQ(inner->GetParent(), &outer);
}

TEST(ControlTree, OwnedChildrenAreFreedOnceWhateverGoesFirst) {
  auto* form = new TPanel(nullptr);
  auto* panel = new TPanel(form);
  panel->SetParent(form);
  // The button stands in two lists, the form's owned components and the panel's children.
  // Whichever frees it, the other must have dropped it by then.
  auto* button = new TButton(form);  // owned by the form, parented by the panel
  button->SetParent(panel);
  delete form;  // no double free, no leak
}

TEST(ControlTree, ParentsFreedBeforeTheirOwnedChildrenTakeThemAlong) {
  auto* form = new TPanel(nullptr);
  auto* button = new TButton(form);  // owned first, so the form frees it last
  // Freed before the button, which is its child, so the panel frees a control the form still owns.
  // The button has to leave the form's list at that moment or the form would free it again.
  auto* panel = new TPanel(form);
  panel->SetParent(form);
  button->SetParent(panel);
  delete form;
}

TEST(StandardControls, LabelFillsUnlessTransparentThenDrawsItsCaption) {
  for (bool transparent : {false, true}) {
    TSurface s(80, 30);
    TPanel parent(nullptr);
    auto* label = new TLabel(nullptr);
    label->SetParent(&parent);
    label->SetBounds(5, 5, 60, 20);
    label->SetColor(static_cast<TColor>(0x00FFFF));  // light, so only the caption is dark
    label->SetCaption(u"&Hi");
    label->SetTransparent(transparent);
    parent.SetColor(clWhite);
    // No bevel and a white fill, so a transparent label shows plain white and the only dark pixels
    // come from its caption.
    parent.SetBevelOuter(bvNone);
    parent.SetBounds(0, 0, 80, 30);
    parent.PaintTo(s.DC, 0, 0);
    // The label covers x 5 to 64 and y 5 to 24. This is its last pixel, clear of the caption at
    // the left, and 65,25 in the next check is the first one past its corner.
    EXPECT_EQ(s.At(64, 24), transparent ? 0xFFFFFFu : 0x00FFFFu) << transparent;
    EXPECT_EQ(s.At(65, 25), 0xFFFFFFu);
    bool ink = false;
    for (int x = 5; x < 30; ++x)
      for (int y = 5; y < 20; ++y) ink = ink || s.Dark(x, y);
    EXPECT_TRUE(ink) << transparent;
  }
}

TEST(ControlHandles, AreMadeOnDemandWithTheParentsFirst) {
  TPanel parent(nullptr);
  auto* child = new TButton(nullptr);
  auto* grandchild = new TEdit(nullptr);
  child->SetParent(&parent);
  grandchild->SetParent(child);
  EXPECT_FALSE(parent.HandleAllocated());
  EXPECT_FALSE(grandchild->HandleAllocated());

  TSurface s(50, 50);
  parent.PaintTo(s.DC, 0, 0);
  EXPECT_FALSE(parent.HandleAllocated()) << "painting needs no window";

  // Asking for the innermost handle makes those of the parents too, since a child window needs its
  // parent's window to exist. Asking again gives the same handle.
  HWND h = grandchild->GetHandle();
  EXPECT_NE(h, nullptr);
  EXPECT_EQ(grandchild->GetHandle(), h);
  EXPECT_TRUE(child->HandleAllocated());
  EXPECT_TRUE(parent.HandleAllocated());
  EXPECT_NE(parent.GetHandle(), h);

  // Destroying a window takes the windows inside it along, so the controls below must forget their
  // handles as well.
  parent.DestroyHandle();
  EXPECT_FALSE(child->HandleAllocated());
  EXPECT_FALSE(grandchild->HandleAllocated());

  // Makes all three windows again, so that the move below has one to leave behind.
  grandchild->HandleNeeded();
  TPanel other(nullptr);
  grandchild->SetParent(&other);
  EXPECT_FALSE(grandchild->HandleAllocated()) << "a moved control leaves its window behind";
  EXPECT_TRUE(child->HandleAllocated());
}

TEST(UserDraw, DrawEdgeColoursAndAdjustment) {
  struct Case {
    UINT edge, flags;
    COLORREF outerTL, outerBR, innerTL, innerBR;
    int inset;
  };
  // Colours run outer ring first, top-left before bottom-right. Without BF_ADJUST the rectangle
  // comes back unchanged, so the inset is 0. With BDR_OUTER there is one ring: the inner pixels
  // keep the red background and the inset is 1.
  const Case cases[] = {
      {EDGE_SUNKEN, BF_RECT | BF_ADJUST, kShadow, kHighlight, kDkShadow, kLight, 2},
      {EDGE_RAISED, BF_RECT | BF_ADJUST, kLight, kDkShadow, kHighlight, kShadow, 2},
      {EDGE_RAISED, BF_RECT | BF_ADJUST | BF_SOFT, kHighlight, kDkShadow, kLight, kShadow, 2},
      {EDGE_SUNKEN, BF_RECT | BF_ADJUST | BF_FLAT, kShadow, kShadow, kFace, kFace, 2},
      {BDR_OUTER, BF_RECT | BF_ADJUST | BF_MONO, kFrame, kFrame, 0x0000FF, 0x0000FF, 1},
      {EDGE_SUNKEN, BF_RECT, kShadow, kHighlight, kDkShadow, kLight, 0},
  };
  for (const Case& k : cases) {
    TSurface s(30, 30);
    s.Clear(0x0000FF);
    // Right and bottom are exclusive, so the outer ring ends at 24,19 and the inner one runs from
    // 6,6 to 23,18. With an inset of 2 the rectangle becomes 7,7,23,18.
    RECT r(5, 5, 25, 20);
    EXPECT_TRUE(DrawEdge(s.DC, &r, k.edge, k.flags));
    SCOPED_TRACE(testing::Message() << "edge " << k.edge << " flags " << k.flags);
    EXPECT_EQ(s.At(5, 5), k.outerTL);
    EXPECT_EQ(s.At(24, 19), k.outerBR);
    EXPECT_EQ(s.At(24, 5), k.outerBR) << "the bottom-right colour owns the top-right corner";
    EXPECT_EQ(s.At(6, 6), k.innerTL);
    EXPECT_EQ(s.At(23, 18), k.innerBR);
    EXPECT_EQ(s.At(4, 4), 0x0000FFu);
    EXPECT_EQ(r, TRect(5 + k.inset, 5 + k.inset, 25 - k.inset, 20 - k.inset));
  }
  RECT r(0, 0, 10, 10);
  TSurface s(10, 10);
  // A diagonal edge is answered with FALSE, as is a null context below.
  EXPECT_FALSE(DrawEdge(s.DC, &r, EDGE_RAISED, BF_DIAGONAL | BF_RECT));
  EXPECT_FALSE(DrawEdge(nullptr, &r, EDGE_RAISED, BF_RECT));
}

TEST(UserDraw, DrawFrameControlButtons) {
  TSurface s(40, 40);
  RECT r(2, 2, 30, 20);
  EXPECT_TRUE(DrawFrameControl(s.DC, &r, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_ADJUSTRECT));
  // DFCS_ADJUSTRECT moves each side in by the two-pixel frame: 2,2,30,20 becomes 4,4,28,18.
  EXPECT_EQ(r, TRect(4, 4, 28, 18));
  EXPECT_EQ(s.At(29, 19), kDkShadow);
  EXPECT_EQ(s.At(10, 10), kFace);

  RECT pushed(2, 22, 30, 38);
  EXPECT_TRUE(DrawFrameControl(s.DC, &pushed, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_PUSHED));
  EXPECT_EQ(pushed, TRect(2, 22, 30, 38)) << "unchanged without DFCS_ADJUSTRECT";
  // A pushed button swaps its edges, so the shadow is now at the top left.
  EXPECT_EQ(s.At(2, 22), kShadow);

  TSurface box(13, 13);
  RECT b(0, 0, 13, 13);
  EXPECT_TRUE(DrawFrameControl(box.DC, &b, DFC_BUTTON, DFCS_BUTTONCHECK | DFCS_CHECKED));
  EXPECT_TRUE(box.Dark(6, 6)) << "the tick";
  EXPECT_EQ(box.At(3, 9), 0xFFFFFFu);
  EXPECT_FALSE(DrawFrameControl(box.DC, &b, DFC_CAPTION, 0));

  // A radio button: white inside, a dot in the middle only when checked.
  for (bool checked : {false, true}) {
    TSurface radio(13, 13);
    // A red ground tells three things apart: white inside the circle, the dark dot, and corners
    // that were not painted.
    radio.Clear(0x0000FF);
    RECT c(0, 0, 13, 13);
    EXPECT_TRUE(DrawFrameControl(radio.DC, &c, DFC_BUTTON, DFCS_BUTTONRADIO | (checked ? DFCS_CHECKED : 0)));
    EXPECT_EQ(radio.Dark(6, 6), checked);
    EXPECT_EQ(radio.At(3, 6), 0xFFFFFFu);
    EXPECT_EQ(radio.At(0, 0), 0x0000FFu) << "the corners stay outside the circle";
  }
}

TEST(UserDraw, DrawTextMeasuresLikeTheTextItShows) {
  TSurface s(200, 100);
  HFONT font = CreateFontW(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"DejaVu Sans");
  SelectObject(s.DC, font);
  TEXTMETRICW tm;
  GetTextMetricsW(s.DC, &tm);
  // Measures the string exactly as given, ampersands and line breaks included. It gives the
  // expected widths without going through DrawTextW.
  auto width = [&](const char16_t* t) {
    SIZE sz;
    GetTextExtentPoint32W(s.DC, t, static_cast<int>(std::u16string(t).size()), &sz);
    return sz.cx;
  };
  struct Case {
    const char16_t* text;
    UINT format;
    int w, h;
  };
  // A single ampersand marks a prefix and takes no width, a doubled one shows as one, and
  // DT_NOPREFIX counts both as text. Carriage return and line feed together make one break, but
  // DT_SINGLELINE measures them like other characters. A tab goes to the next stop, 8 average
  // characters from the start. Empty text still has the height of one line.
  const Case cases[] = {
      {u"File", DT_SINGLELINE, width(u"File"), tm.tmHeight},
      {u"&File", DT_SINGLELINE, width(u"File"), tm.tmHeight},
      {u"a&&b", DT_SINGLELINE, width(u"a&b"), tm.tmHeight},
      {u"&File", DT_SINGLELINE | DT_NOPREFIX, width(u"&File"), tm.tmHeight},
      {u"ab\r\nWide line\nc", 0, width(u"Wide line"), 3 * tm.tmHeight},
      {u"ab\r\nc", DT_SINGLELINE | DT_NOPREFIX, width(u"ab\r\nc"), tm.tmHeight},
      {u"a\tb", DT_EXPANDTABS, 8 * tm.tmAveCharWidth + width(u"b"), tm.tmHeight},
      {u"", 0, 0, tm.tmHeight},
      {u"File", DT_SINGLELINE | DT_CENTER | DT_VCENTER, width(u"File"), tm.tmHeight},
      {u"File", DT_SINGLELINE | DT_RIGHT | DT_BOTTOM, width(u"File"), tm.tmHeight},
  };
  for (const Case& k : cases) {
    // Deliberately small: DT_CALCRECT replaces the right and bottom sides with the text's size and
    // leaves the top left at 10,10, even for centred or right-aligned text.
    RECT r(10, 10, 20, 20);
    const int h = DrawTextW(s.DC, k.text, -1, &r, k.format | DT_CALCRECT);
    EXPECT_EQ(h, k.h) << UnicodeToUtf8(k.text);
    EXPECT_EQ(r, TRect(10, 10, 10 + k.w, 10 + k.h)) << UnicodeToUtf8(k.text);
  }
  struct WrapCase {
    const char16_t* text;
    int room;  // the rectangle's width
    UINT format;
    int w, lines;
  };
  // Spaces at a break do not count in the width. One pixel less than the room for aa bb puts each
  // word on its own line, giving 3. A word too long for the room stays whole and sticks out,
  // unless DT_EDITCONTROL lets it break between characters; with room 0 that leaves one character
  // a line, so abcd gives 4. DT_SINGLELINE turns wrapping off.
  const WrapCase wraps[] = {
      {u"aa bb cc", width(u"aa bb"), DT_WORDBREAK, width(u"aa bb"), 2},
      {u"aa bb aa", width(u"aa bb") - 1, DT_WORDBREAK, std::max(width(u"aa"), width(u"bb")), 3},
      {u"aa   bb", width(u"aa"), DT_WORDBREAK, width(u"aa"), 2},
      {u"abcdefgh x", width(u"abcd"), DT_WORDBREAK, width(u"abcdefgh"), 2},
      {u"abcdefgh", width(u"abcd"), DT_WORDBREAK | DT_EDITCONTROL, width(u"abcd"), 2},
      {u"abcd", 0, DT_WORDBREAK | DT_EDITCONTROL, width(u"d"), 4},
      {u"aa bb\ncc", 1000, DT_WORDBREAK, width(u"aa bb"), 2},
      {u"aa bb cc", width(u"aa"), DT_WORDBREAK | DT_SINGLELINE, width(u"aa bb cc"), 1},
  };
  for (const WrapCase& k : wraps) {
    RECT r(10, 10, 10 + k.room, 20);
    const int h = DrawTextW(s.DC, k.text, -1, &r, k.format | DT_CALCRECT);
    EXPECT_EQ(h, k.lines * tm.tmHeight) << UnicodeToUtf8(k.text) << " in " << k.room;
    EXPECT_EQ(r.Right - r.Left, k.w) << UnicodeToUtf8(k.text) << " in " << k.room;
  }
  EXPECT_EQ(s.Row(50, 0, 200).find('#'), std::string::npos) << "measuring draws nothing";
  RECT r(0, 0, 10, 10);
  // Null text, a count below -1 and a null context each draw nothing and answer 0; -1 itself means
  // text ending in a zero.
  EXPECT_EQ(DrawTextW(s.DC, nullptr, 3, &r, 0), 0);
  EXPECT_EQ(DrawTextW(s.DC, u"abc", -2, &r, 0), 0);
  EXPECT_EQ(DrawTextW(nullptr, u"abc", -1, &r, 0), 0);
  // The font has to leave the context before it is deleted, because a selected object must not be
  // deleted.
  SelectObject(s.DC, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
}

TEST(UserDraw, DrawTextPlacesUnderlinesAndClips) {
  TSurface s(200, 60);
  HFONT font = CreateFontW(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"DejaVu Sans");
  SelectObject(s.DC, font);
  SetBkMode(s.DC, TRANSPARENT);
  TEXTMETRICW tm;
  GetTextMetricsW(s.DC, &tm);
  SIZE m;
  GetTextExtentPoint32W(s.DC, u"M", 1, &m);

  RECT r(0, 0, 200, 60);
  const int h = DrawTextW(s.DC, u"&Mo", -1, &r, DT_SINGLELINE | DT_VCENTER);
  const int top = (60 - tm.tmHeight) / 2;
  // The answer is the distance from the rectangle's top to the bottom of the text, so centring
  // adds the empty part above: with a text height of 24 it would be 18 + 24 = 42.
  EXPECT_EQ(h, top + tm.tmHeight);
  // The prefix underline runs under the whole M, one row below the baseline row. Ink in each pixel
  // of the letter's width tells it from parts of a glyph.
  EXPECT_EQ(s.Row(top + tm.tmAscent + 1, 0, m.cx), std::string(static_cast<std::size_t>(m.cx), '#'));

  s.Clear();
  // DT_HIDEPREFIX still swallows the ampersand but draws no underline. Without DT_VCENTER the text
  // starts at row 0, so the row looked at moves up by the same amount.
  DrawTextW(s.DC, u"&Mo", -1, &r, DT_SINGLELINE | DT_HIDEPREFIX);
  EXPECT_NE(s.Row(tm.tmAscent + 1, 0, m.cx), std::string(static_cast<std::size_t>(m.cx), '#'));

  s.Clear();
  RECT small(0, 0, 200, 4);
  DrawTextW(s.DC, u"MMMM", -1, &small, DT_SINGLELINE);
  EXPECT_EQ(s.InkRight(), -1) << "nothing below row 4, where the glyphs start";
  DrawTextW(s.DC, u"MMMM", -1, &small, DT_SINGLELINE | DT_NOCLIP);
  EXPECT_GT(s.InkRight(), 0);
  // DrawTextW clips to its rectangle by default; that clip must be gone from the context
  // afterwards.
  ExpectPristine(s.DC, 0);
  SelectObject(s.DC, GetStockObject(SYSTEM_FONT));
  DeleteObject(font);
}

// ---- painting copies ------------------------------------------------------------------------------

TEST(PaintTo, ButtonEditAndPanelWithChildren) {
  TSurface s(300, 120);
  TPanel panel(nullptr);
  panel.SetBounds(0, 0, 250, 100);
  panel.SetColor(static_cast<TColor>(0x00FFFF));
  auto* button = new TButton(nullptr);
  button->SetParent(&panel);
  button->SetBounds(10, 10, 75, 25);
  button->SetCaption(u"OK");
  auto* edit = new TEdit(nullptr);
  edit->SetParent(&panel);
  edit->SetBounds(10, 50, 100, 21);
  edit->SetColor(static_cast<TColor>(0xFF0000));
  auto* swatch = new TSwatch(nullptr, 0x00FF00);
  swatch->SetParent(&panel);
  swatch->SetBounds(150, 10, 20, 20);
  // Black and inside the panel, so it would show at 220,15 if an invisible child were painted.
  auto* hidden = new TSwatch(nullptr, 0x000000);
  hidden->SetParent(&panel);
  hidden->SetBounds(200, 10, 20, 20);
  hidden->SetVisible(false);

  // The copy's origin is added to the panel's coordinates: the button at 10,10 lands at 30,15, and
  // the 250 x 100 panel ends at 269,104.
  panel.PaintTo(s.DC, 20, 5);
  EXPECT_EQ(s.At(19, 4), 0xFFFFFFu) << "outside the panel";
  EXPECT_EQ(s.At(20, 5), kHighlight);
  EXPECT_EQ(s.At(269, 104), kShadow) << "the raised bevel's bottom-right corner";
  EXPECT_EQ(s.At(270, 105), 0xFFFFFFu);
  EXPECT_EQ(s.At(25, 8), 0x00FFFFu) << "the panel's colour";
  // The button: raised frame and a dark caption in its middle.
  EXPECT_EQ(s.At(30 + 74, 15 + 24), kDkShadow);
  EXPECT_EQ(s.At(30 + 3, 15 + 3), kFace);
  bool caption = false;
  // Looks at the button's middle only, away from the dark pixels of its frame.
  for (int x = 30 + 25; x < 30 + 50; ++x)
    for (int y = 15 + 6; y < 15 + 19; ++y) caption = caption || s.Dark(x, y);
  EXPECT_TRUE(caption);
  // The edit box: sunken 3-D border, then its colour.
  EXPECT_EQ(s.At(30, 55), kShadow);
  EXPECT_EQ(s.At(31, 56), kDkShadow);
  EXPECT_EQ(s.At(32, 57), 0xFF0000u);
  // Graphic children at their places, hidden ones not at all.
  EXPECT_EQ(s.At(170, 15), 0x00FF00u);
  // The swatch covers x 170 to 189, so this is the first pixel to its right and still has the
  // panel's colour.
  EXPECT_EQ(s.At(190, 15), 0x00FFFFu);
  EXPECT_EQ(s.At(220, 15), 0x00FFFFu);
  EXPECT_EQ(swatch->Paints, 1);
  EXPECT_EQ(hidden->Paints, 0);
  ExpectPristine(s.DC, 0);
  SaveBitmapToPng(s.Bmp, TAVRELO_TEST_OUTPUT "/controls-paint-to.png");  // for a look
}

TEST(PaintTo, EditBordersAndInsets) {
  struct Case {
    TBorderStyle border;
    bool ctl3d;
    COLORREF corner, inside;
  };
  // The 3-D border is two pixels wide, so 6,6 still belongs to it; the flat frame is one pixel
  // wide, so 6,6 already has the box's colour. Without a border, Ctl3D makes no difference.
  const Case cases[] = {{bsSingle, true, kShadow, kDkShadow}, {bsSingle, false, kFrame, 0x0000FF},
                        {bsNone, true, 0x0000FF, 0x0000FF}};
  for (const Case& k : cases) {
    TSurface s(60, 30);
    TEdit edit(nullptr);
    edit.SetBounds(0, 0, 50, 20);
    edit.SetColor(static_cast<TColor>(0x0000FF));
    edit.SetBorderStyle(k.border);
    edit.SetCtl3D(k.ctl3d);
    edit.PaintTo(s.DC, 5, 5);
    EXPECT_EQ(s.At(5, 5), k.corner) << k.border << k.ctl3d;
    EXPECT_EQ(s.At(6, 6), k.inside) << k.border << k.ctl3d;
    EXPECT_EQ(s.At(54, 24), k.border == bsNone ? 0x0000FFu : k.ctl3d ? kHighlight : kFrame);
  }
}

TEST(PaintTo, MarksTheCopyAndRestoresTheContextEvenWhenPaintingFails) {
  TSurface s(100, 100);
  TFailingPanel panel(nullptr);
  panel.SetBounds(0, 0, 50, 50);
  auto* swatch = new TSwatch(nullptr, 0x00FF00);
  swatch->SetParent(&panel);
  // The exception must reach the caller, yet the csPaintCopy mark and the context's origin, clip
  // and saved states have to be undone on its way out.
  EXPECT_THROW(panel.PaintTo(s.DC, 10, 10), std::runtime_error);
  EXPECT_FALSE(panel.GetControlState().Contains(csPaintCopy));
  ExpectPristine(s.DC, 0);

  TProbe probe(nullptr);
  probe.SetBounds(0, 0, 40, 40);
  auto* child = new TSwatch(nullptr, 0x00FF00);
  child->SetParent(&probe);
  bool copyWhilePainting = false;
  // Reads the mark during the paint, as it is taken off again by the time PaintTo returns.
  probe.OnPaintWindow = [&](HDC) { copyWhilePainting = probe.GetControlState().Contains(csPaintCopy); };
  probe.PaintTo(s.DC, 0, 0);
  EXPECT_TRUE(copyWhilePainting);
  EXPECT_TRUE(child->SawPaintCopy) << "graphic children paint a copy with their parent";
  EXPECT_FALSE(probe.GetControlState().Contains(csPaintCopy));
  EXPECT_FALSE(child->GetControlState().Contains(csPaintCopy));

  // WM_PAINT with a context in its parameter paints into that context at once. Both records were
  // true from the copy before, so finding them false also proves that the probe and its child were
  // painted again.
  probe.Perform(WM_PAINT, DCToWParam(s.DC), 0);
  EXPECT_FALSE(copyWhilePainting) << "an ordinary paint is no copy";
  EXPECT_FALSE(child->SawPaintCopy);

  // Now the failure comes from a graphic child, further in: the caller's canvas, the child's own
  // canvas and the context each have something to let go.
  child->Throw = true;
  TCanvas canvas(s.DC);
  EXPECT_THROW(probe.PaintTo(&canvas, 0, 0), std::runtime_error);
  EXPECT_EQ(canvas.GetLockCount(), 0);
  EXPECT_FALSE(child->GetCanvas()->HandleAllocated()) << "the control's canvas lets the context go";
  EXPECT_EQ(child->GetCanvas()->GetLockCount(), 0);
  ExpectPristine(s.DC, 0);
}

TEST(PaintTo, ADeviceContextThatIsNoneIsIgnored) {
  TButton button(nullptr);
  // The casts choose between the two overloads, since a bare nullptr would fit both.
  EXPECT_NO_THROW(button.PaintTo(static_cast<HDC>(nullptr), 0, 0));
  EXPECT_NO_THROW(button.PaintTo(static_cast<TCanvas*>(nullptr), 0, 0));
  EXPECT_FALSE(button.GetControlState().Contains(csPaintCopy));
}

TEST(NativeWindows, ShowWhatTheControlPaints) {
  TPanel panel(nullptr);
  panel.SetBounds(0, 0, 120, 60);
  panel.SetColor(static_cast<TColor>(0x00FFFF));
  auto* button = new TButton(nullptr);
  button->SetParent(&panel);
  button->SetBounds(10, 10, 75, 25);
  // Makes the button's window, and the panel's before it, so the picture below has a real child
  // window to include.
  button->HandleNeeded();
  HWND handle = panel.GetHandle();
  ASSERT_NE(handle, nullptr);
  RECT client;
  ASSERT_TRUE(GetClientRect(handle, &client));
  EXPECT_EQ(client, RECT(0, 0, 120, 60));
  // On a larger surface, so that a picture of the wrong size shows.
  constexpr COLORREF kUntouched = 0x123456;
  TSurface shot(130, 70);
  shot.Clear(kUntouched);
  ASSERT_TRUE(PrintWindow(handle, shot.DC, 0));
  EXPECT_EQ(shot.At(120, 0), kUntouched);
  EXPECT_EQ(shot.At(0, 60), kUntouched);
  EXPECT_NE(shot.At(119, 59), kUntouched);
  auto at = [&](int x, int y) { return shot.At(x, y); };
  EXPECT_EQ(at(0, 0), kHighlight);
  EXPECT_EQ(at(5, 5), 0x00FFFFu);
  EXPECT_EQ(at(10 + 74, 10 + 24), kDkShadow) << "the child window at its place";
  EXPECT_EQ(at(10 + 3, 10 + 3), kFace);
}

TEST(NativeWindows, PicturesAndAreasNeedAWindow) {
  TSurface shot(4, 4);
  RECT client(1, 2, 3, 4);
  // On failure the rectangle must keep its old values, so a caller that ignores the answer does
  // not read a half-written one.
  EXPECT_FALSE(GetClientRect(nullptr, &client));
  EXPECT_EQ(client, RECT(1, 2, 3, 4));
  EXPECT_FALSE(PrintWindow(nullptr, shot.DC, 0));
  TPanel panel(nullptr);
  panel.SetBounds(0, 0, 3, 3);
  HWND handle = panel.GetHandle();
  EXPECT_FALSE(GetClientRect(handle, nullptr));
  EXPECT_FALSE(PrintWindow(handle, nullptr, PW_CLIENTONLY));
  ASSERT_TRUE(PrintWindow(handle, shot.DC, PW_CLIENTONLY));
  // The surface is one pixel larger than the panel each way: 3,3 lies outside it and stays white,
  // while 2,2 is the panel's last pixel.
  EXPECT_EQ(shot.At(3, 3), 0xFFFFFFu);
  EXPECT_NE(shot.At(2, 2), 0xFFFFFFu) << "a panel's edge is not white at its lower right";
  // The window keeps its handle at size 0 x 0, and printing it succeeds without touching the
  // surface.
  panel.SetBounds(0, 0, 0, 0);
  shot.Clear();
  EXPECT_TRUE(PrintWindow(handle, shot.DC, 0)) << "nothing to copy is no failure";
  EXPECT_EQ(shot.At(0, 0), 0xFFFFFFu);
}

namespace {

// A control's window text is its Text: read with a size limit, set from a zero-terminated string.
TEST(ControlWindowText, GetAndSetTextMessages) {
  TProbe c(nullptr);
  c.SetText(u"Caption");
  EXPECT_EQ(c.Perform(WM_GETTEXTLENGTH, 0, 0), 7);
  struct Case {
    WPARAM Max;
    LRESULT Result;
    const char16_t* Text;
  };
  // The limit counts the closing zero but the answer does not: with 4, Cap and the zero are stored
  // and the answer is 3; with 1 there is room for the zero alone and the answer is 0.
  for (const Case& k : {Case{100, 7, u"Caption"}, Case{4, 3, u"Cap"}, Case{1, 0, u""}}) {
    WideChar buf[16];
    std::fill(std::begin(buf), std::end(buf), u'#');
    EXPECT_EQ(c.Perform(WM_GETTEXT, k.Max, reinterpret_cast<LPARAM>(buf)), k.Result);
    EXPECT_EQ(UnicodeString(buf), k.Text);
  }
  WideChar untouched = u'#';
  // With a limit of 0 there is no room even for the closing zero, so the buffer must stay
  // untouched. A null buffer below answers 0 as well.
  EXPECT_EQ(c.Perform(WM_GETTEXT, 0, reinterpret_cast<LPARAM>(&untouched)), 0);
  EXPECT_EQ(untouched, u'#');
  EXPECT_EQ(c.Perform(WM_GETTEXT, 10, 0), 0);
  EXPECT_EQ(c.Perform(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(u"New")), 1);
  EXPECT_EQ(c.GetText(), u"New");
  // Null text counts as empty: the message still answers 1 and clears what was set before.
  EXPECT_EQ(c.Perform(WM_SETTEXT, 0, 0), 1);
  EXPECT_EQ(c.GetText(), u"");
}

}  // namespace
