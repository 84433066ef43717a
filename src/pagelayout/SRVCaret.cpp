// The caret on pages: where the active editor's caret lies on its zoomed page, whether it is
// visible there, following the inner editors' caret moves, the caret timer (blink phase, page hint
// and table icon), the keys that decide whether the view follows the caret, and the focus.
#include <algorithm>
#include <chrono>
#include <utility>

#include "engine/document/RVNoteItems.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/foundation/RVFuncs.h"
#include "engine/layout/DrawLines.h"
#include "engine/viewer/RVRootData.h"
#include "pagelayout/SclRView.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Input.h"

namespace srvcaret_detail {

constexpr WORD ShiftKey = 16, CtrlKey = 17, AltKey = 18, EscapeKey = 27, DeleteKey = 46, BackspaceKey = 8;
constexpr WORD PageUpKey = 33, PageDownKey = 34, EndKey = 35, HomeKey = 36;
// Posted to the control for the page keys: with Ctrl and without.
constexpr UINT PageKeyCtrlMessage = 0x0BBF, PageKeyMessage = 0x0BBD;

bool NoCaret(const TRect& R) { return R.Left == -1 && R.Top == -1; }

// Milliseconds of a steady clock, as the table icon's age is counted.
std::int64_t TickCount() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The system caret width (at least 1).
int SystemCaretWidth() {
  DWORD w = 1;
  if (!SystemParametersInfoW(SPI_GETCARETWIDTH, 0, &w, 0) || w < 1) w = 1;
  return static_cast<int>(w);
}

}  // namespace srvcaret_detail

using namespace srvcaret_detail;

void TSViroZereEdit::GetRVCaretRect(int& PageNo, TRect& RVCaretRect, int& CaretSide) {
  RVCaretRect = TRect(-1, -1, -1, -1);
  PageNo = 0;
  if (!IsReady() || !FActiveEditor || !FViroZereEdit->GetRVData()) return;
  if (FViroZereEdit->GetRVData()->State.Contains(rvstSkipFormatting)) return;
  TCustomViroZereEdit* top = FActiveEditor->GetTopLevelEditor();
  if (!top) return;
  TRVEditRVData* data = top->GetEditRVData();
  if (!data || data->CaretDrawItemNo < 0 || data->CaretDrawItemNo >= data->DrawItems->Count() ||
      data->CaretOffs < 0 || data->CaretOffs >= data->CharEnds.Count())
    return;
  TRVDrawLineInfo* d = (*data->DrawItems)[data->CaretDrawItemNo];
  TRect r;
  r.Left = r.Right = data->CharEnds.GetItem(data->CaretOffs)->X;
  r.Top = data->GetTransformedDItemTop(data->CaretDrawItemNo);
  r.Bottom = r.Top + d->Height;
  CaretSide = data->GetItemBiDiMode(d->ItemNo) == rvbdRightToLeft ? 0 : 2;
  data->RotateRectFromDocToScreen(r, rvtrbAbsRoot);
  RVCaretRect = r;
  if (FActiveEditor != FViroZereEdit) return;  // header, footer and note editors: no page here
  const int probeY = std::min(r.Top + 3, r.Bottom);
  PageNo = Pages.GetRVPageNo(TPoint(r.Left, probeY));
  if (PageNo <= 0 || PageNo > static_cast<int>(Pages.Records.size())) return;
  // Clipped to the page's band.
  const TRect band = Pages.Records[static_cast<std::size_t>(PageNo - 1)].Band;
  int height = std::max(0, std::min(RVCaretRect.Bottom - RVCaretRect.Top, band.Bottom - RVCaretRect.Top));
  if (RVCaretRect.Top < band.Top) {
    height = std::max(0, height - (band.Top - RVCaretRect.Top));
    RVCaretRect.Top = band.Top;
  }
  RVCaretRect.Bottom = RVCaretRect.Top + height;
}

bool TSViroZereEdit::GetActiveCaretOnControl(TRect& R) {
  if (!IsReady() || !FActiveEditor || Pages.ViewPageCount() <= 0) return false;
  int page = 0, side = 0;
  TRect rv;
  GetRVCaretRect(page, rv, side);
  if (NoCaret(rv)) return false;
  // The main text's caret lies on the page found for it; another editor's on the page it is
  // edited on.
  const TPoint tl = ConvertRVToSRVActive(FActiveEditor->DocumentToClient(rv.TopLeft()), page);
  const double k = Pages.GetZoomPercent(std::max(1, page > 0 ? page : FCurrentPage)) / 100.0;
  R = TRect(tl.X, tl.Y, tl.X, tl.Y + SRVRound(rv.Height() * k));
  SetRectSizeFromSide(R, static_cast<TRVSide>(side), SystemCaretWidth(), false);
  return true;
}

TRect TSViroZereEdit::GetDrawnCaretRect() {
  if (!IsReady() || !FActiveEditor) return TRect(-1, -1, -1, -1);
  if (FActiveEditor == FViroZereEdit && !FViroZereEdit->GetRVData()->GetInplaceEditor()) return FCaretRect;
  TRect r;
  return GetActiveCaretOnControl(r) ? r : TRect(-1, -1, -1, -1);
}

bool TSViroZereEdit::CaretEditorHasKeyboard() {
  if (!FActiveEditor) return false;
  if (Focused() || FActiveEditor->Focused()) return true;
  TCustomViroZereEdit* top = FActiveEditor->GetTopLevelEditor();
  return top && top->Focused();
}

void TSViroZereEdit::ShowMovedCaret() {
  if (FState.Contains(srvs_BusyCaret)) return;
  FState.Include(srvs_ShowCaret);
  DrawCaret(/*RefreshFirst=*/false);
}

bool TSViroZereEdit::CalculateCaretPos() {
  if (!IsReady() || !FActiveEditor || Pages.ViewPageCount() <= 0) return false;
  if (FViroZereEdit->GetRVData()->GetInplaceEditor()) return false;
  TCustomViroZereEdit* top = FActiveEditor->GetTopLevelEditor();
  if (top && top->GetRVData() && top->GetRVData()->FPartialSelectedItem) return false;
  int page = 0;
  GetRVCaretRect(page, FRVCaretRect, FCaretSide);
  if (FActiveEditor != FViroZereEdit) {
    // Header, footer and note editors are placed on their pages by their own units.
    FCaretRect = TRect(-1, -1, -1, -1);
    return false;
  }
  if (page <= 0) {
    FCaretRect = TRect(-1, -1, -1, -1);
    return false;
  }
  SyncPagesView();
  // The caret's corners from the main editor's client coordinates to the control's.
  const TPoint client(FRVCaretRect.Left - Pages.MainHPos, FRVCaretRect.Top - Pages.MainVPosPix);
  int p = page;
  const TPoint tl = Pages.ConvertRVToSRVEx(client, -1, false, true, p);
  const double k = Pages.GetZoomPercent(page) / 100.0;
  TRect r(tl.X, tl.Y, tl.X, tl.Y + SRVRound(FRVCaretRect.Height() * k));
  SetRectSizeFromSide(r, static_cast<TRVSide>(FCaretSide), SystemCaretWidth(), false);
  FCaretRect = r;
  if (page != FCurrentPage) MakePageCurrent(page);
  return IsCaretVisibleOnPage(page, false, false);
}

void TSViroZereEdit::MakePageCurrent(int PageNo) { SetCurrentPage(PageNo); }

bool TSViroZereEdit::IsCaretVisibleOnPage(int PageNo, bool IgnoreSelectedImage, bool Whole) {
  if (!IsReady() || !FActiveEditor) return false;
  if (!IgnoreSelectedImage && FActiveEditor->GetSelectedImage()) return false;
  if (NoCaret(FCaretRect)) return false;
  const TRect& c = FCaretRect;
  const TRect r = GetSRVClientRect();
  TRect g = Pages.GetPageClientRect(PageNo);
  g.Left += r.Left;
  g.Right += r.Left;
  g.Top += r.Top;
  g.Bottom += r.Top;
  const double z = Pages.GetZoomPercent(PageNo);
  const int f = FActiveEditor == FViroZereEdit ? SRVRound(Pages.GetFooterOffs(PageNo) * z / 100) : 0;
  int workLeft = g.Left, workRight = g.Right;
  if (Pages.WorkArea == srvpwaTextRect) {
    workLeft += Pages.GetLeftMarginPix(PageNo);
    workRight -= Pages.GetRightMarginPix(PageNo);
  }
  const int workBottom = g.Bottom - f;
  const int left = std::max(r.Left, workLeft), right = std::min(r.Right, workRight);
  if (Whole)
    return c.Left >= left && c.Right <= right && c.Top >= r.Top && c.Bottom <= r.Bottom && c.Bottom <= workBottom;
  return c.Right >= left && c.Left < right && c.Bottom >= r.Top && c.Top < r.Bottom && c.Top < workBottom;
}

void TSViroZereEdit::InvalidateCaret() {
  if (!HandleAllocated()) return;
  for (const TRect* p : {&FCaretRect, &FPaintedCaretRect}) {
    if (NoCaret(*p) || p->Width() <= 0 || p->Height() <= 0) continue;
    const RECT rc{p->Left, p->Top, p->Right, p->Bottom};
    InvalidateRect(GetHandle(), &rc, FALSE);
  }
}

bool TSViroZereEdit::HideTableIconAndHint() {
  if (!FTableIconItem && fHintTime == 0 && !FState.Contains(srvs_HintScroll)) return false;
  FTableIconItem = nullptr;
  fHintTime = 0;
  FState.Exclude(srvs_HintScroll);
  Invalidate();
  return true;
}

void TSViroZereEdit::CaretTimerTick() {
  // The table icon goes once the mouse has left tables for longer than its delay.
  if (FTableIconItem && !FState.Contains(srvs_TableIconPerCursor)) {
    if (FTableDelay > static_cast<std::int64_t>(FViewProperty->TableIconDelay)) {
      FTableIconItem = nullptr;
      UpdateBuffer();
    } else {
      FTableDelay = TickCount() - FTableBeginTime;
    }
  }
  // The page hint counts down.
  if (fHintTime == 1) {
    fHintTime = 0;
    FState.Exclude(srvs_HintScroll);
    UpdateBuffer();
    return;
  }
  fHintTime = fHintTime >= 2 ? fHintTime - 1 : 0;
  fHintTime != 0 ? FState.Include(srvs_HintScroll) : FState.Exclude(srvs_HintScroll);
  if (!FState.Contains(srvs_BusyCaret)) {
    // The window shows the buffer: the caret blinks there (drawn in, or inverted away).
    FState.Contains(srvs_ShowCaret) ? FState.Exclude(srvs_ShowCaret) : FState.Include(srvs_ShowCaret);
    DrawCaret(/*RefreshFirst=*/false);
  }
  // Long without input, the caret stays shown and the timer stops, once nothing else counts on it.
  if (FCaretTicksLeft > 0) --FCaretTicksLeft;
  if (FCaretTicksLeft == 0 && !FTableIconItem && fHintTime == 0 &&
      (FState.Contains(srvs_ShowCaret) || FState.Contains(srvs_BusyCaret)))
    StopCaretTimer();
}

// ---- the inner editors' events -----------------------------------------------------------------

void TSViroZereEdit::InnerEditorCaretMove(TObject* Sender) {
  // The commands follow the caret, however it moved (a key, a click or a call).
  ActionUpdatesDue();
  const WORD edgeKey = std::exchange(FEdgeKey, WORD{0});
  auto forward = [&] {
    if (FStoredOnCaretMove) FStoredOnCaretMove(Sender);
    if (OnCaretMove) OnCaretMove(Sender);
    FCaretMoveHandlers->Execute(Sender);
  };
  if (!IsReady() || FState.Contains(srvs_Busy) || !FState.Contains(srvs_CanUpdate) || !FActiveEditor) return;
  if (FViroZereEdit->GetRVData()->State.Contains(rvstSkipFormatting)) return;
  if (Sender != FActiveEditor && Sender != FActiveEditor->GetTopLevelEditor()) return;
  if (FActiveEditor->GetCurItemNo() < 0) return;
  KeepCaretBlinking();
  // A header's, footer's or note's caret is drawn where it went; the view does not follow it.
  if (FActiveEditor != FViroZereEdit) {
    if (edgeKey) ShowEdgeOfText(/*Start=*/edgeKey == HomeKey);
    ShowMovedCaret();
    forward();
    return;
  }
  if (NoCaret(FCaretRect)) {
    FOldCaretRect = TRect(-1, -1, -1, -1);
    const int pages = Pages.ViewPageCount();
    if (Pages.MainData) {
      CalculatePageCount();
      if (Pages.ViewPageCount() != pages) UpdateScrollRanges();
    }
  }
  // The caret that a dropped selection gives back is drawn at its place alone: the editor
  // repaints the lines whose highlight went.
  bool caretBack = false;
  if (FViewProperty->ViewMode != srvvmPreviewMode) {
    if (FActiveEditor->SelectionExists()) {
      StopCursor();
    } else if (isStopCursor()) {
      FState.Exclude(srvs_BusyCaret).Include(srvs_ShowCaret);
      caretBack = true;
    }
  }
  CalculateCaretPos();
  // A cell's caret: drawn where it went (the view's following is the main text's). The main
  // text's caret rectangle stands still meanwhile, so it cannot tell whether the caret moved: the
  // move is told all the same.
  const bool inCell = FViroZereEdit->GetRVData()->GetInplaceEditor() != nullptr;
  if (inCell || caretBack) ShowMovedCaret();
  if (FCaretRect == FOldCaretRect) {
    if (inCell) forward();
    return;
  }
  InvalidateCaret();  // where it was
  FOldCaretRect = FCaretRect;
  if (OnCaretMoving) OnCaretMoving(Sender);
  if (FState.Contains(srvs_PosCaret))
    UpdateCaretAndScroll(true);
  else
    CalculateCaretPos();
  if (edgeKey) ShowEdgeOfText(/*Start=*/edgeKey == HomeKey);
  if (!FState.Contains(srvs_BusyCaret)) {
    FState.Include(srvs_ShowCaret);
    InvalidateCaret();
  }
  fHintTime = 0;
  FState.Exclude(srvs_HintScroll);
  forward();
}

void TSViroZereEdit::InnerEditorKeyDown(TObject* Sender, WORD& Key, TShiftState Shift) {
  if (Key == ShiftKey || Key == CtrlKey || Key == AltKey)
    FState.Exclude(srvs_PosCaret);
  else
    FState.Include(srvs_PosCaret);
  NoteEdgeKey(Key, Shift);
  if ((Key == PageUpKey || Key == PageDownKey) && IsReady()) {
    if (Shift.Contains(ssShift) && FActiveEditor) {
      // Where the selection starts: the page movement extends it from there.
      TCustomViroZereEdit* top = FActiveEditor->GetTopLevelEditor();
      int si = -1, so = -1, ei = -1, eo = -1;
      top->GetSelectionBounds(si, so, ei, eo, false);
      FirstCurItemNo = si;
      FirstOffsetInCurItem = so;
      FirstRVData = top->GetRVData()->GetSourceRVData();
    }
    // The page movement is done by the handlers of the posted message.
    PostMessage(GetHandle(), Shift.Contains(ssCtrl) ? PageKeyCtrlMessage : PageKeyMessage, Key,
                Shift.Contains(ssShift) ? 1 : 0);
    UpdateCaretAndScroll(true);
    Key = 0;
    return;
  }
  // A modifier changes what the pointer shows at once (a link under it with Ctrl), and a button
  // held goes on with its drag; any other key changes the text under the pointer, so the pointer
  // is brought up to date after it, when the key goes up: asking the window system where the
  // pointer is before the key would make every typed character wait for the answer.
  if (Key == ShiftKey || Key == CtrlKey || Key == AltKey || FState.Contains(srvs_IsMouseDown)) {
    // The editor takes Ctrl after this handler: its links are made to answer first, so that the
    // pointer resting on one shows the link's cursor now.
    if (Key == CtrlKey)
      if (auto* e = dynamic_cast<TCustomViroZereEdit*>(Sender)) e->StartCtrlJumps();
    PointerMovedToItself(Shift);
  } else
    FPointerAfterKey = true;
  if (FStoredOnKeyDown) FStoredOnKeyDown(Sender, Key, Shift);
  if (OnKeyDown) OnKeyDown(this, Key, Shift);
}

void TSViroZereEdit::InnerEditorKeyUp(TObject* Sender, WORD& Key, TShiftState Shift) {
  FEdgeKey = 0;
  const bool escape = Key == EscapeKey && FState.Contains(srvs_IsMouseDown);
  if (escape) {
    FState.Exclude(srvs_MouseDownSize).Exclude(srvs_IsMouseDown);
    FPointerAfterKey = false;
    PointerMovedToItself(Shift);
    UpdateBuffer();
  } else if (FPointerAfterKey || Key == ShiftKey || Key == CtrlKey || Key == AltKey) {
    // A modifier let go changes what the pointer shows as its press did (Ctrl's links no longer
    // answer): the editor has taken the key before this handler.
    FPointerAfterKey = false;
    PointerMovedToItself(Shift);
  }
  if ((Key == DeleteKey || Key == BackspaceKey) && isStopCursor() && FActiveEditor && !FActiveEditor->SelectionExists())
    StartCursor();
  if (FStoredOnKeyUp) FStoredOnKeyUp(Sender, Key, Shift);
  if (OnKeyUp) OnKeyUp(this, Key, Shift);
}

void TSViroZereEdit::NoteEdgeKey(WORD Key, TShiftState Shift) {
  FEdgeKey = Shift.Contains(ssCtrl) && (Key == HomeKey || Key == EndKey) ? Key : 0;
}

void TSViroZereEdit::WatchEdgeKeys(TCustomViroZereEdit* E) {
  E->OnKeyDown = [this](TObject*, WORD& Key, TShiftState Shift) { NoteEdgeKey(Key, Shift); };
  E->OnKeyUp = [this](TObject*, WORD&, TShiftState) { FEdgeKey = 0; };
}

void TSViroZereEdit::ShowEdgeOfText(bool Start) {
  const int x = static_cast<int>(Pages.OffsetDocX), y = SRVRound(Pages.OffsetDocY);
  const TRect c = GetSRVClientRect();
  if (FActiveEditor == FRVHeader || FActiveEditor == FRVFooter) {
    // The band in view, its start and its end with it.
    ShowBand(FPageNoEditor, /*Header=*/FActiveEditor == FRVHeader);
    return;
  }
  if (FActiveEditor != FViroZereEdit) {
    int page = -1;
    TRect note;
    if (!FCurrentNote) return;
    if (Start) {
      if (!GetNoteCoords(FCurrentNote, page, -1, note)) return;
      if (note.Top < c.Top || note.Top >= c.Bottom) SetViewScrollPos(x, note.Top - c.Top + y);
      return;
    }
    // The note's end (of a note going on over several pages, on the page of its last line), at
    // the view's foot; the view scrolls by whole steps, enough of them to show it.
    const int h = GetNoteHeight(FCurrentNote);
    if (dynamic_cast<TRVEndnoteItemInfo*>(FCurrentNote) || dynamic_cast<TRVFootnoteItemInfo*>(FCurrentNote)) {
      if (!NoteLinePlace(FCurrentNote, std::max(0, h - 1), page, note)) return;
      note = TSRVPages::ZoomRectIn(note, FViewProperty->GetZoomPercent() / 100);
      const TRect pageRect = Pages.GetPageClientRect(page);
      SRVShiftRect(note, pageRect.Left, pageRect.Top);
    } else if (!GetNoteCoords(FCurrentNote, page, -1, note)) {
      return;
    }
    if (note.Bottom > c.Top && note.Bottom <= c.Bottom) return;
    const int step = std::max(1, GetVSmallStep());
    SetViewScrollPos(x, std::max(0, (note.Bottom - c.Bottom + y + step - 1) / step * step));
    return;
  }
  CalculateCaretPos();
  if (NoCaret(FCaretRect)) return;
  if (Start) {
    if (FCaretRect.Bottom - c.Top + y <= c.Height()) SetViewScrollPos(x, 0);
    return;
  }
  const int last = std::max(0, ScrollBarV->GetMax() - ScrollBarV->GetPageSize() + 1) * GetVSmallStep();
  if (last > y && FCaretRect.Top + y - last >= c.Top) SetViewScrollPos(x, last);
}

void TSViroZereEdit::PointerMovedToItself(TShiftState Shift) {
  if (!HandleAllocated()) return;
  // Where the pointer is as this program's own pointer events told it, with no round trip to the
  // window system. Not known, the pointer is over no control of the program (another window, a
  // scroll bar, a popup menu), where this control's shape and hover do not show: nothing to follow.
  TPoint p;
  if (!GetKnownCursorPos(&p)) return;
  ScreenToClient(GetHandle(), &p);
  MouseMove(Shift, p.X, p.Y);
}

void TSViroZereEdit::InnerEditorSelect(TObject* Sender) {
  ActionUpdatesDue();
  if (!FState.Contains(srvs_BusyScroll) && FState.Contains(srvs_CanUpdate) && FActiveEditor &&
      FActiveEditor->GetRVData() && FActiveEditor->GetRVData()->ItemCount() > 0) {
    {
      TSRVStates& s = FState;
      s.Include(srvs_BusyScroll);
      struct Restore {
        TSRVStates& S;
        ~Restore() { S.Exclude(srvs_BusyScroll); }
      } restore{s};
      TCustomViroZereEdit* top = FActiveEditor->GetTopLevelEditor();
      const bool atTable = top && top->GetCurrentItem() && top->GetCurrentItem()->StyleNo == ItemKindTable;
      CalculateCaretPos();
      if (!atTable && !IsCaretVisibleOnPage(FCurrentPage, true, true)) UpdateCaretAndScroll(true);
    }
  }
  if (FStoredOnSelect) FStoredOnSelect(Sender);
  if (OnSelect) OnSelect(Sender);
}

void TSViroZereEdit::InnerEditorExit(TObject* Sender) {
  SetAutoScroll(false);
  if (FStoredOnExit) FStoredOnExit(Sender);
  if (OnExit) OnExit(this);
}

void TSViroZereEdit::WMSetFocus() {
  if (!IsReady() || !GetEnabled() || !GetVisible()) return;
  FState.Exclude(srvs_BusyCaret);
  // The component itself taking the focus leaves no hosted control current.
  SetCurrentControl(nullptr);
  FocusActiveEditor();
}
