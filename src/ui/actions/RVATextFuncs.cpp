/*
 * Turns a document into plain text item by item, and reads or changes the letter case of a
 * selection. Both selection routines work on the innermost editor with the bounds in document
 * order, taking the first and last items in part and those between whole. The change writes
 * through the editor inside one undo group, and hands over each piece together with the text
 * before it, so that title case can tell where words start.
 */
#include "ui/actions/RVATextFuncs.h"

#include <memory>

#include "engine/document/CustomRVData.h"
#include "engine/document/RVItem.h"
#include "engine/document/RVPlainText.h"
#include "engine/editor/RVEdit.h"
#include "engine/editor/RVUndo.h"
#include "engine/foundation/RVStrFuncs.h"
#include "platform/base/CharClasses.h"
#include "platform/base/NLS.h"

TRVUnicodeString GetItemPlainText(TCustomRVData* RVData, int ItemNo, TRVTextSavingData* SavingData) {
  TCustomRVItemInfo* Item = RVData->GetItem(ItemNo);
  // Zero and above are text styles; objects have negative style numbers, the test the case
  // routines use too.
  if (RVData->GetItemStyle(ItemNo) >= 0) return RVData->GetItemTextW(ItemNo);
  if (Item->GetBoolValue(rvbpAlwaysInText))
    return Item->AsText(RVData, ItemNo, RVData->GetItemTextW(ItemNo), SavingData);
  return {};
}

TRVUnicodeString GetRVDataPlainText(TCustomRVData* RVData, bool ForANSI) {
  if (RVData->ItemCount() == 0) return {};
  TRVTextSavingData SavingData;
  SavingData.LineWidth = 0;
  SavingData.TextOnly = true;
  SavingData.ForANSI = ForANSI;
  SavingData.WriteSignature = false;
  // The first item stays outside the loop so that its own line start adds no leading break.
  TRVUnicodeString r = GetItemPlainText(RVData, 0, &SavingData);
  for (int i = 1; i < RVData->ItemCount(); ++i) {
    if (RVData->IsFromNewLine(i)) r += u"\r\n";
    r += GetItemPlainText(RVData, i, &SavingData);
  }
  return r;
}

TRVUnicodeString GetEditorPlainText(TCustomViroZereEdit* Editor, bool ForANSI) {
  return GetRVDataPlainText(Editor->GetRVData(), ForANSI);
}

namespace {

bool IsAlnum(char16_t c) { return IsCharAlphaNumericW(c) != 0; }

}  // namespace

TRVUnicodeString ChangeCaseOfText(const TRVUnicodeString& Before, const TRVUnicodeString& Fragment, int Mode) {
  if (Fragment.empty()) return Fragment;
  if (Mode == rvacmUpper) return UpperCaseUnicode(Fragment);
  TRVUnicodeString r = LowerCaseUnicode(Fragment);
  if (Mode != rvacmTitle) return r;
  bool prevAlnum = !Before.empty() && IsAlnum(Before.back());
  // With nothing before it, "it's 3RD" becomes "It'S 3rd": the apostrophe ends a word, while the
  // digit counts as a word's start and keeps the r low.
  for (char16_t& c : r) {
    const bool alnum = IsAlnum(c);
    if (alnum && !prevAlnum) CharUpperBuffW(&c, 1);
    prevAlnum = alnum;
  }
  return r;
}

// The flags are only ever cleared, so a caller sets both to true once and can carry them through
// several texts.
bool ScanLetterCase(const TRVUnicodeString& Text, bool& NoLower, bool& NoUpper) {
  for (char16_t c : Text) {
    if (!NoLower && !NoUpper) break;
    if (!IsCharAlphaW(c)) continue;
    if (IsCharLowerW(c)) NoLower = false;
    if (IsCharUpperW(c)) NoUpper = false;
  }
  return NoLower || NoUpper;
}

void GetSelectionCase(TCustomViroZereEdit* Editor, bool& NoLower, bool& NoUpper) {
  NoLower = true;
  NoUpper = true;
  TCustomViroZereEdit* E = Editor->GetTopLevelEditor();
  TCustomRVData* D = E->GetRVData();
  int si = 0, so = 0, ei = 0, eo = 0;
  E->GetSelectionBounds(si, so, ei, eo, /*Normalize=*/true);
  if (si < 0 || ei < 0) return;
  auto isText = [&](int i) { return D->GetItemStyle(i) >= 0; };
  if (si == ei) {
    // Offsets count from 1 and the end is exclusive: 2 to 5 in "Hello" scans "ell".
    if (isText(si) && eo > so) ScanLetterCase(D->GetItemTextW(si).substr(so - 1, eo - so), NoLower, NoUpper);
    return;
  }
  if (isText(si)) ScanLetterCase(D->GetItemTextW(si).substr(std::max(so - 1, 0)), NoLower, NoUpper);
  for (int i = si + 1; i < ei && (NoLower || NoUpper); ++i)
    if (isText(i)) ScanLetterCase(D->GetItemTextW(i), NoLower, NoUpper);
  if ((NoLower || NoUpper) && isText(ei))
    ScanLetterCase(D->GetItemTextW(ei).substr(0, std::max(eo - 1, 0)), NoLower, NoUpper);
}

namespace {

// What comes before item ItemNo of D for title case: nothing at a paragraph or line start (a
// word starts there), the text of a text item before it on the line, nothing after an object.
TRVUnicodeString TextBeforeItem(TCustomRVData* D, int ItemNo) {
  if (ItemNo == 0 || D->IsFromNewLine(ItemNo)) return {};
  // The space stands for an object, so a word after it gets its capital; a word split between two
  // text items gets no second one.
  return D->GetItemStyle(ItemNo - 1) >= 0 ? D->GetItemTextW(ItemNo - 1) : TRVUnicodeString(u" ");
}

// Ends the group mode, restores the selection and resumes updating, on every path.
struct TCaseChangeScope {
  TCustomViroZereEdit* E;
  int si, so, ei, eo;
  ~TCaseChangeScope() {
    E->SetUndoGroupMode(/*GroupUndo=*/false);
    E->SetSelectionBounds(si, so, ei, eo);
    E->EndUpdate();
  }
};

}  // namespace

void ChangeSelectionCase(TCustomViroZereEdit* Editor, int Mode) {
  TCustomViroZereEdit* E = Editor->GetTopLevelEditor();
  TCustomRVData* D = E->GetRVData();
  E->BeginUndoGroup(rvutModifyItem);
  E->SetUndoGroupMode(/*GroupUndo=*/true);
  E->BeginUpdate();
  int si = 0, so = 0, ei = 0, eo = 0;
  E->GetSelectionBounds(si, so, ei, eo, /*Normalize=*/true);
  // Built before the early return below, so the undo group and the update begun above are closed
  // there too. The bounds are read again unnormalized to keep a backward selection backward.
  TCaseChangeScope Scope{E, 0, 0, 0, 0};
  E->GetSelectionBounds(Scope.si, Scope.so, Scope.ei, Scope.eo, /*Normalize=*/false);
  if (si < 0 || ei < 0) return;
  auto isText = [&](int i) { return D->GetItemStyle(i) >= 0; };
  auto write = [&](int i, const TRVUnicodeString& s) {
    // Items already in the wanted case are not written, so they add nothing to the undo group.
    if (s != D->GetItemTextW(i)) E->SetItemTextEdW(i, s);
  };
  // The part of item i from offset a to offset b (text offsets start at 1), changed with what
  // precedes it in the item, or before the item when the part starts the item.
  auto change = [&](int i, int a, int b) {
    const TRVUnicodeString t = D->GetItemTextW(i);
    // In "one two", offsets 5 to 8 give from 4 and to 7: "one " stays and serves as context, "two"
    // is changed.
    const std::size_t from = static_cast<std::size_t>(std::max(a - 1, 0));
    const std::size_t to = std::min(static_cast<std::size_t>(std::max(b - 1, 0)), t.size());
    if (to <= from) return;
    const TRVUnicodeString prefix = t.substr(0, from);
    const TRVUnicodeString before = from > 0 ? prefix : TextBeforeItem(D, i);
    write(i, prefix + ChangeCaseOfText(before, t.substr(from, to - from), Mode) + t.substr(to));
  };
  if (si == ei) {
    if (isText(si)) change(si, so, eo);
    return;
  }
  if (isText(si)) change(si, so, static_cast<int>(D->GetItemTextW(si).size()) + 1);
  for (int i = si + 1; i < ei; ++i)
    if (isText(i)) change(i, 1, static_cast<int>(D->GetItemTextW(i).size()) + 1);
  // An end offset of 1 leaves the last item untouched, as change returns on an empty range.
  if (isText(ei)) change(ei, 1, eo);
}

void NormalizeRVData(TCustomRVData* RVData, int FirstItemNo, bool Recursive) {
  RVData->NormalizeDocument(FirstItemNo, Recursive);
}
