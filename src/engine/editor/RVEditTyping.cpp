// Typing: characters put at the caret in the current text style, the current tag that inserted
// text takes, the item-text-edit hook and the conversion of an item's associated text style.
//
// A character that continues text of the current style is written straight into its item and
// only a typing record is kept, so that a run of keys is one undo step that gives back one
// character at a time; anything that cannot join (another style, a protected edge, a hook that
// changed the item) goes through the recorded primitives or becomes a new item.
#include <algorithm>
#include <array>
#include <climits>
#include <utility>
#include <vector>

#include "engine/editor/RVEdit.h"
#include "engine/layout/DrawLines.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVStyle.h"
#include "platform/base/ScopeFlag.h"
#include "platform/base/SysUtils.h"

namespace typing_unit {

TCustomViroZere* Viewer(TRVEditRVData& D) { return dynamic_cast<TCustomViroZere*>(D.GetViroZere()); }

// Live spelling checks the item again from Offs; Clear drops the marks it had from there.
void SetBackLiveSpelling(TRVEditRVData& D, int ItemNo, int Offs, bool Clear) {
  if (ItemNo < 0 || ItemNo >= D.ItemCount()) return;
  if (Clear) D.GetItem(ItemNo)->ClearWordPainters(std::max(Offs, 0));
  if (TCustomViroZere* V = Viewer(D)) V->LaterSetBackLiveSpellingTo(&D, ItemNo, Offs);
}

bool ParaIsReadOnly(TRVStyle* St, int ParaNo) {
  return ParaNo >= 0 && ParaNo < St->ParaStyles()->Count() &&
         St->ParaStyles()->Items(ParaNo)->Options.Contains(rvpaoReadOnly);
}

TRVProtectOptions TextProtection(TRVStyle* St, int StyleNo) {
  if (StyleNo < 0 || StyleNo >= St->TextStyles()->Count()) return {};
  return St->TextStyles()->Items(StyleNo)->Protection;
}

// The refusals shared by a single key and a typed text: no style sheet, a partially selected
// item, a selection that may not be deleted.
bool TypingRefused(TRVEditRVData& D) {
  if (!D.GetRVStyle() || D.FPartialSelectedItem) return true;
  // Without a selection there is nothing to delete, and so nothing to refuse.
  return D.SelectionExists(false, false) && !D.CanDelete();
}

// Calls the control's item-text-edit handler: true when it changed the tag or the style, which
// it hands back in Tag and StyleNo.
bool RunItemTextEditHandler(TRVEditRVData& D, const TRVUnicodeString& OldText, int ItemNo, TRVTag& Tag,
                            int& StyleNo) {
  TCustomViroZereEdit* Editor = D.GetEditor();
  TCustomViroZereEdit* Root = Editor ? Editor->GetRootEditor() : nullptr;
  if (!Root || !Root->OnItemTextEdit || ItemNo < 0 || ItemNo >= D.ItemCount()) return false;
  TCustomRVItemInfo* Item = D.GetItem(ItemNo);
  Tag = Item->Tag;
  StyleNo = D.GetActualStyle(Item);
  const TRVTag OldTag = Tag;
  const int OldStyleNo = StyleNo;
  Root->OnItemTextEdit(Root, OldText, &D, ItemNo, Tag, StyleNo);
  return Tag != OldTag || StyleNo != OldStyleNo;
}

void ApplyItemTextEdit(TRVEditRVData& D, int ItemNo, const TRVTag& Tag, int StyleNo) {
  D.Do_Tag(ItemNo, Tag, true);
  if (StyleNo != D.GetActualStyle(D.GetItem(ItemNo))) D.Do_StyleNo(ItemNo, StyleNo);
}

// Where the lines of the paragraph holding an item stand, with the line after the paragraph, the
// number of draw items and the document's height: when all of these are as they were before a
// reformat of the paragraph, no line of the document moved or changed its items.
struct TParaLines {
  bool Valid = false;
  int DrawCount = 0, DocumentHeight = 0, First = 0;
  std::vector<std::array<int, 8>> Lines;
  bool operator==(const TParaLines&) const = default;
};

TParaLines ParaLinesOf(TRVEditRVData& D, int ItemNo) {
  TParaLines r;
  if (!D.DrawItems || ItemNo < 0 || ItemNo >= D.ItemCount()) return r;
  int first = ItemNo, last = ItemNo;
  D.ExpandToPara(ItemNo, ItemNo, first, last);
  const int n = D.DrawItems->Count(), a = D.Item2FirstDrawItem(first), b = D.Item2LastDrawItem(last);
  if (a < 0 || b < a || b >= n) return r;
  r.DrawCount = n;
  r.DocumentHeight = D.DocumentHeight;
  r.First = a;
  for (int i = a; i <= std::min(b + 1, n - 1); ++i) {
    const TRVDrawLineInfo* d = D.DrawItems->Get(i);
    // Lines laid out around floating boxes may move others that this does not see.
    if (d->FloatingAboveUsed || AsFloatingDrawItem(d)) return r;
    r.Lines.push_back({d->ItemNo, d->FromNewLine ? 1 : 0, d->FromNewPara ? 1 : 0, d->Top, d->Height, d->GetObjectTop(),
                       d->GetObjectHeight(), d->GetExtraSpaceBelow()});
  }
  r.Valid = true;
  return r;
}

// What one draw item shows: its item, its text piece (not where the piece starts in the item: text
// typed before it moves it along without changing what it shows) and where it stands across.
struct TPiece {
  int ItemNo = 0, Left = 0, Width = 0;
  TRVUnicodeString Text;
  bool operator==(const TPiece&) const = default;
};

// The pieces of the draw items Lines covers, ItemNo's text taken as Text (a key's text changes
// its item before the lines are laid out again).
std::vector<TPiece> PiecesOf(TRVEditRVData& D, const TParaLines& Lines, int ItemNo, const TRVUnicodeString& Text) {
  std::vector<TPiece> r;
  r.reserve(Lines.Lines.size());
  for (int i = Lines.First; i < Lines.First + static_cast<int>(Lines.Lines.size()); ++i) {
    const TRVDrawLineInfo* d = D.DrawItems->Get(i);
    TPiece p{d->ItemNo, d->Left, d->Width, {}};
    if (d->TextLength > 0 && d->Offs > 0 && D.GetItem(d->ItemNo)->StyleNo >= 0) {
      const TRVUnicodeString own = d->ItemNo == ItemNo ? TRVUnicodeString() : D.GetItemTextW(d->ItemNo);
      const TRVUnicodeString& t = d->ItemNo == ItemNo ? Text : own;
      if (static_cast<std::size_t>(d->Offs - 1) < t.size())
        p.Text = t.substr(static_cast<std::size_t>(d->Offs - 1), static_cast<std::size_t>(d->TextLength));
    }
    r.push_back(std::move(p));
  }
  return r;
}

// The strip (document coordinates, top and bottom) of the lines whose pieces differ between
// Before and After, laid out over the same lines; empty (top > bottom) when none differs.
std::pair<int, int> ChangedLines(TRVEditRVData& D, const TParaLines& Lines, const std::vector<TPiece>& Before,
                                 const std::vector<TPiece>& After) {
  int top = INT_MAX, bottom = INT_MIN;
  const int n = static_cast<int>(std::min(Before.size(), After.size()));
  for (int k = 0; k < n; ++k) {
    if (Before[static_cast<std::size_t>(k)] == After[static_cast<std::size_t>(k)]) continue;
    // The whole line of the draw item: from its line's first draw item to the next line's.
    int a = Lines.First + k, b = a;
    while (a > 0 && !D.DrawItems->Get(a)->FromNewLine) --a;
    while (b + 1 < D.DrawItems->Count() && !D.DrawItems->Get(b + 1)->FromNewLine) ++b;
    for (int i = a; i <= b; ++i) {
      const TRVDrawLineInfo* d = D.DrawItems->Get(i);
      top = std::min({top, d->Top, d->GetObjectTop()});
      bottom =
          std::max({bottom, d->Top + d->Height + d->GetExtraSpaceBelow(), d->GetObjectTop() + d->GetObjectHeight()});
    }
  }
  return {top, bottom};
}

}  // namespace typing_unit

void TRVEditRVData::FormatTextOfParagraph(int ItemNo, const TRVUnicodeString& OldText, bool OnlyText,
                                          int FirstDrawItemNo, int LastDrawItemNo) {
  using namespace typing_unit;
  // A page-layout owner is given the strip of the changed lines; when other lines moved after
  // all, it is told to repaint everything, as any reformat tells it.
  const TParaLines before = ParaLinesOf(*this, ItemNo);
  const bool rectsOnly = OnlyText && before.Valid && GetScaleViroZereInterface();
  // The pieces the lines showed: when every line keeps its place, only the lines whose pieces
  // change are painted again, not the rest of the paragraph (which may fill the screen).
  const std::vector<TPiece> piecesBefore = rectsOnly ? PiecesOf(*this, before, ItemNo, OldText) : std::vector<TPiece>();
  {
    struct TRects {
      bool &Flag, &Hold;
      ~TRects() { Flag = Hold = false; }
    } rects{InvalidateHostRects, HoldHostRects};
    InvalidateHostRects = rectsOnly;
    HoldHostRects = rectsOnly;
    HeldHostRect = TRect(0, 0, 0, 0);
    FormatParas(FirstDrawItemNo, LastDrawItemNo, 0, /*ThisLevelOnly=*/true);
  }
  LinesKeptPlaces = OnlyText && before.Valid && before == ParaLinesOf(*this, ItemNo);
  if (rectsOnly) {
    TRect r = HeldHostRect;
    if (LinesKeptPlaces) {
      const auto [top, bottom] =
          ChangedLines(*this, before, piecesBefore, PiecesOf(*this, before, ItemNo, GetItemTextW(ItemNo)));
      // A few pixels around the lines take what their glyphs may draw beyond them.
      constexpr int margin = 2;
      r = top <= bottom ? TRect(0, top - GetVOffs() - margin, GetWidth(), bottom - GetVOffs() + margin)
                        : TRect(0, 0, 0, 0);
    }
    InvalidateHostRects = true;
    if (!r.IsEmpty()) InvalidateRect(r, /*FromLiveSpelling=*/false);
    InvalidateHostRects = false;
    if (!LinesKeptPlaces)
      if (TRVScroller* Scroller = GetScroller()) Scroller->Invalidate();
  }
}

void TRVEditRVData::KeyPress(WideChar& Key) {
  if (typing_unit::TypingRefused(*this)) {
    Beep();
    return;
  }
  InsertTextTyping(TRVUnicodeString(1, Key));
}

int TRVEditRVData::CaretLinesTop() {
  const int n = DrawItems->Count();
  if (CaretDrawItemNo < 0 || CaretDrawItemNo >= n) return INT_MIN;
  // From the draw item before the caret's, unless the caret's starts its paragraph.
  int d = CaretDrawItemNo;
  if (d > 0 && !DrawItems->Get(d)->FromNewPara) --d;
  while (d > 0 && !DrawItems->Get(d)->FromNewLine) --d;
  int top = INT_MAX;
  for (int i = d; i < n && (i == d || !DrawItems->Get(i)->FromNewLine); ++i)
    top = std::min(top, DrawItems->Get(i)->Top - DrawItems->Get(i)->GetExtraSpaceAbove());
  return top;
}

namespace typing_unit {

// Where typed text goes: into item ItemNo at offset P, or into a new item at the caret.
struct TTypingPlace {
  int CaretDItem = -1, ItemNo = -1, P = 0;
  bool NewItem = false;
  int CurStyle = -1;  // the text style typed in
};

// The place for typed text at the caret: the caret's item, the start of the next item of the
// current style on the same line, or a new item. False when nothing is typed (beeping where a
// protection refuses it).
bool TypingPlace(TRVEditRVData& D, TTypingPlace& Out) {
  TRVStyle* St = D.GetRVStyle();
  if (D.CaretOffs < 0 || D.CaretOffs >= D.CharEnds.Count()) return false;
  const int CaretDItem = D.CharEnds.GetItem(D.CaretOffs)->DrawItemNo;
  if (CaretDItem < 0 || CaretDItem >= D.DrawItems->Count()) return false;
  int ItemNo = D.DrawItems->Get(CaretDItem)->ItemNo;
  if (ParaIsReadOnly(St, D.GetItemPara(ItemNo))) {
    D.Beep();
    return false;
  }
  // Keys right after a link (the caret at its end, the link's style current) type plain text.
  auto RightAfterLink = [&] {
    TCustomRVItemInfo* It = D.GetItem(ItemNo);
    const int Style = It->StyleNo >= 0 ? D.GetActualStyle(It) : -1;
    return St && Style >= 0 && Style == D.GetActualCurStyleNo() && St->TextStyles()->Items(Style)->Jump &&
           !D.GetItemTextW(ItemNo).empty() && D.CharEndsItemOffs(D.CaretOffs) >= D.GetOffsAfterItem(ItemNo);
  };
  if (RightAfterLink())
    D.SetCurTextStyleNo(D.GetNextStyleNo(D.FCurTextStyleNo, D.GetItemPara(ItemNo), /*NewLine=*/false));
  const int CurStyle = D.GetActualCurStyleNo();
  auto HasCurrentStyle = [&](int No) {
    return D.GetItem(No)->StyleNo >= 0 && D.GetActualStyle(D.GetItem(No)) == CurStyle;
  };
  int P = D.CharEndsItemOffs(D.CaretOffs);
  bool NewItem = false;
  if (!HasCurrentStyle(ItemNo)) {
    const bool AtItemEnd = P >= D.GetOffsAfterItem(ItemNo);
    const int NextDItem = CaretDItem + 1;
    if (!AtItemEnd || NextDItem >= D.DrawItems->Count()) {
      NewItem = true;
    } else {
      const int NextNo = D.DrawItems->Get(NextDItem)->ItemNo;
      // Only an item on the caret's own line: the caret must not jump to another line.
      const bool SameLine = D.CaretOffs + 1 < D.CharEnds.Count();
      if (SameLine && NextNo != ItemNo && !D.IsFromNewLine(NextNo) && HasCurrentStyle(NextNo)) {
        ItemNo = NextNo;
        P = 1;
      } else {
        NewItem = true;
      }
    }
  }
  if (!NewItem) {
    const TRVProtectOptions Prot = TextProtection(St, D.GetItem(ItemNo)->StyleNo);
    const int Len = static_cast<int>(D.GetItemTextW(ItemNo).size());
    if (Prot.Contains(rvprConcateProtect) && (P <= 1 || P >= Len + 1)) {
      NewItem = true;
    } else if (Prot.Contains(rvprModifyProtect)) {
      D.Beep();
      return false;
    }
  }
  Out = {CaretDItem, ItemNo, P, NewItem, CurStyle};
  return true;
}

// Types Text into item ItemNo at P (within the item's text); answers whether only the text changed
// (the paragraph keeps its style and the item its style and tag).
bool TypeIntoItem(TRVEditRVData& D, const TRVUnicodeString& Text, int ItemNo, int P, const TRVUnicodeString& OldText) {
  if (Text.size() > 1) {
    D.BeginUndoSequence(rvutMiscTyping, true);
    D.Do_InsertSubstring(ItemNo, P, Text);
    SetBackLiveSpelling(D, ItemNo, 0, true);
    return true;
  }
  bool OnlyText = true;
  TRVStyle* St = D.GetRVStyle();
  if (OldText.empty() && D.GetItemPara(ItemNo) != D.FCurParaStyleNo && D.FCurParaStyleNo >= 0 &&
      D.FCurParaStyleNo < St->ParaStyles()->Count()) {
    // An empty paragraph takes the style the user chose for it; all of its items share it.
    int First = ItemNo, Last = ItemNo;
    D.ExpandToPara(ItemNo, ItemNo, First, Last);
    for (int i = First; i <= Last; ++i) D.GetItem(i)->ParaNo = D.FCurParaStyleNo;
    OnlyText = false;
  }
  TRVUnicodeString NewText = OldText;
  NewText.insert(static_cast<std::size_t>(P - 1), Text);
  // The hook sees the item as it will be, with the text it had.
  bool Changed = false;
  {
    struct TPutBack {
      TRVEditRVData& D;
      int No;
      const TRVUnicodeString& Text;
      ~TPutBack() { D.SetItemTextW(No, Text); }
    } putBack{D, ItemNo, OldText};
    D.SetItemTextW(ItemNo, NewText);
    Changed = D.DoItemTextEditEx(OldText, ItemNo, rvutTyping);
  }
  if (Changed) {
    D.Do_InsertSubstring(ItemNo, P, Text);
    SetBackLiveSpelling(D, ItemNo, 0, true);
    return false;
  }
  D.UndoDest = udUndo;
  D.UndoList->AddTyping(ItemNo, P, true, D.GetEditor());
  if (TCustomViroZere* V = Viewer(D)) V->AdjustLiveSpellingOnKeyPress(D.GetSourceRVData(), ItemNo, P, Text[0]);
  D.ItemAction(rviaTextModifying, D.GetItem(ItemNo), NewText, &D);
  D.SetItemTextW(ItemNo, NewText);
  return OnlyText;
}

}  // namespace typing_unit

void TRVEditRVData::InsertTextTyping(const TRVUnicodeString& Text) {
  using namespace typing_unit;
  if (Text.empty()) return;
  if (TypingRefused(*this)) {
    Beep();
    return;
  }
  TTypingPlace place;
  if (!TypingPlace(*this, place)) return;
  if (place.NewItem) {
    TypeIntoNewItem(Text, place.CurStyle);
    return;
  }
  const int ItemNo = place.ItemNo;
  const TRVUnicodeString OldText = GetItemTextW(ItemNo);
  const int P = std::clamp(place.P, 1, static_cast<int>(OldText.size()) + 1);
  const bool OnlyText = TypeIntoItem(*this, Text, ItemNo, P, OldText);

  // Formatting: the caret's line, unless the paragraph no longer fits the document's width and
  // that width lays out lines (where the lines break at a fixed text width, a word wider than the
  // line widens only the document's area).
  const int NewLen = static_cast<int>(GetItemTextW(ItemNo).size());
  // Only whether the paragraph now needs more than the document's width matters: its narrower
  // pieces are not measured.
  const int NewMinWidth = CalculateParaSectionsMinWidthDef(ItemNo, ItemNo, DocumentWidth);
  if (NewMinWidth > DocumentWidth && !WidenWithoutFormatting(NewMinWidth)) {
    Format_(true, true, false, 0, GetFormatCanvas(), false, false, false, false, false);
    InvalidateDocument();
  } else {
    const int CaretDItem = place.CaretDItem;
    int FirstDItem = CharEnds.Count() ? CharEnds.GetItem(0)->DrawItemNo : CaretDItem;
    int LastDItem = CharEnds.Count() ? CharEnds.GetItem(CharEnds.Count() - 1)->DrawItemNo : CaretDItem;
    FormatTextOfParagraph(ItemNo, OldText, OnlyText, std::min(FirstDItem, LastDItem), std::max(FirstDItem, LastDItem));
  }
  const TClearOnExit forget(LinesKeptPlaces);
  SetCaretAtItem(ItemNo, std::min(P + static_cast<int>(Text.size()), NewLen + 1));
  ChangeCaret({rvccScrollToCaret, rvccDontChangeStyle});
  DoAfterFormatAndCaretPositioning(true);
  LinesKeptPlaces = false;
  Change();
}

void TRVEditRVData::TypeIntoNewItem(const TRVUnicodeString& Text, int CurStyle) {
  if (TCustomViroZereEdit* Editor = GetEditor(); Editor && !Editor->BeforeChange(false)) return;
  BeginUndoSequence(rvutMiscTyping, true);
  AssignCurTag();
  TRVUnicodeString S = Text, SplitText;
  TCustomRVItemInfo* Item = CreateTextItem(TRVTag(), FCurParaStyleNo, false, false, CurStyle);
  // A page-layout owner is given the strip the new item's paragraph was formatted in (the key
  // after a picture, a control or a table starts an item of its own); an insertion that gave
  // none (the document laid out whole) is painted whole.
  const TRVHostStripScope strips(*this);
  // The lines above the caret's (and above the line of the draw item before it, which the new
  // text may join) keep their breaks: the strip starts no higher than there.
  const TFinally noStripTop([this] { HostStripTop = INT_MIN; });
  if (strips.Active()) HostStripTop = CaretLinesTop();
  if (!InsertSomething(Item, S, SplitText, true, false, true)) {
    EndUndoSequence();  // the refused insertion leaves no empty step behind
    return;
  }
  Change();
  if (!strips.Active() || !strips.Given())
    if (TRVScroller* Scroller = GetScroller()) Scroller->Invalidate();
}

int TRVEditRVData::GetActualCurStyleNo() { return GetActualStyleEx(FCurTextStyleNo, FCurParaStyleNo); }

void TRVEditRVData::SetCurTextStyleNo(int Value) {
  if (TCustomViroZereEdit* E = GetEditor())
    E->SetCurTextStyleNo(Value);
  else
    FCurTextStyleNo = Value;
}

void TRVEditRVData::SetCurParaStyleNo(int Value) {
  if (TCustomViroZereEdit* E = GetEditor())
    E->SetCurParaStyleNo(Value);
  else
    FCurParaStyleNo = Value;
}

void TRVEditRVData::AssignCurTag() {
  ClearCurTag();
  const int ItemNo = GetCurItemNo();
  if (ItemNo < 0 || ItemNo >= ItemCount()) return;
  TCustomRVItemInfo* Item = GetItem(ItemNo);
  if (!StylesCanShareTag(Item->StyleNo, FCurTextStyleNo)) return;
  FCurTag = Item->Tag;
  FCurTagStyleNo = FCurTextStyleNo;
}

void TRVEditRVData::ClearCurTag() {
  FCurTag.clear();
  FCurTagStyleNo = -1;
}

bool TRVEditRVData::StylesCanShareTag(int StyleNo1, int StyleNo2) {
  if (StyleNo1 == StyleNo2) return true;
  if (TCustomViroZereEdit* E = GetEditor(); E && E->GetEditorOptions().Contains(rvoClearTagOnStyleApp)) return false;
  if (StyleNo1 < 0 || StyleNo2 < 0) return false;
  TRVStyle* St = GetRVStyle();
  if (!St || StyleNo1 >= St->TextStyles()->Count() || StyleNo2 >= St->TextStyles()->Count()) return false;
  TFontInfo* A = St->TextStyles()->Items(StyleNo1);
  TFontInfo* B = St->TextStyles()->Items(StyleNo2);
  return A->Jump == B->Jump && A->Protection == B->Protection;
}

bool TRVEditRVData::DoItemTextEdit(const TRVUnicodeString& OldText, int ItemNo) {
  TRVTag Tag;
  int StyleNo = -1;
  const bool Changed = typing_unit::RunItemTextEditHandler(*this, OldText, ItemNo, Tag, StyleNo);
  if (Changed) typing_unit::ApplyItemTextEdit(*this, ItemNo, Tag, StyleNo);
  return Changed;
}

bool TRVEditRVData::DoItemTextEditEx(const TRVUnicodeString& OldText, int ItemNo, TRVUndoType UndoType) {
  TRVTag Tag;
  int StyleNo = -1;
  const bool Changed = typing_unit::RunItemTextEditHandler(*this, OldText, ItemNo, Tag, StyleNo);
  if (!Changed) return false;
  BeginUndoSequence(UndoType, true);
  typing_unit::ApplyItemTextEdit(*this, ItemNo, Tag, StyleNo);
  return true;
}

void TRVEditRVData::DoCurrentTextStyleConversion(int& StyleNo, int ParaStyleNo, int ItemNo, int UserData,
                                                 bool /*ToWholeParagraphs*/) {
  TCustomViroZereEdit* Editor = GetEditor();
  if (!Editor || !Editor->FCurStyleConversion) return;
  TCustomViroZereEdit* Root = Editor->GetRootEditor();
  int NewStyleNo = StyleNo;
  Editor->FCurStyleConversion(Root ? Root : Editor, StyleNo, ParaStyleNo, UserData, true, NewStyleNo);
  Do_AssociatedTextStyleNo(ItemNo, NewStyleNo);
  StyleNo = NewStyleNo;
}
