// Editing operations of the editor control. Each one goes to the innermost cell editor when one
// is active, asks the gate, opens one user-level undo step, calls the data's edits, reformats what
// the change needs and reports the change.
#include <memory>
#include <new>
#include <utility>

#include "engine/document/DLines.h"
#include "engine/document/RVGraphicItem.h"
#include "engine/document/RVNoteItems.h"
#include "engine/document/RVScaleViroZere.h"
#include "engine/document/RVTextItems.h"
#include "engine/editor/RVEdit.h"
#include "engine/editor/RVEditRunProtected.h"
#include "engine/editor/RVUndo.h"
#include "engine/foundation/RVError.h"
#include "engine/foundation/RVGrHandler.h"
#include "engine/foundation/RVUni.h"
#include "engine/layout/DrawLines.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVStyle.h"
#include "engine/styles/StyleTemplate.h"
#include "platform/base/Classes.h"
#include "platform/ui/Dialogs.h"

namespace edit_ops {
using rvedit_protected::RunProtected;

// The cell editor edits a cell of Editor's document (nil when none).
TCustomViroZereEdit* InplaceEditOf(TCustomViroZereEdit* Editor) {
  // The cast gives null both for no cell editor and for an in-place control of another type. An
  // editor that returns itself also counts as none, since DeleteSelection calls itself on the
  // result and would otherwise never end.
  auto* Inner = dynamic_cast<TCustomViroZereEdit*>(Editor->GetInplaceEditor());
  return Inner == Editor ? nullptr : Inner;
}

// The whole content of a file; the stream's errors go to the caller.
TRVRawByteString ReadWholeFile(const TRVUnicodeString& FileName) {
  // The file is opened for reading without denying others access, so a file that another program
  // holds open can still be read if that program shares it.
  TFileStream Stream(FileName, fmOpenRead | fmShareDenyNone);
  TRVRawByteString Bytes;
  // The buffer gets its full size before the single read. An empty file skips the read and gives
  // an empty string, which is a normal result and not an error.
  Bytes.resize(static_cast<size_t>(Stream.GetSize()));
  if (!Bytes.empty()) Stream.ReadBuffer(Bytes.data(), static_cast<std::int64_t>(Bytes.size()));
  return Bytes;
}
// Runs Body, an insertion that BeforeInserting opened as one step after LastBefore, then Done with
// whether the undo group is still to be closed. The insertion is all or nothing: memory running
// out inside it or in what its change sets going (the table around a cell laid out again), or a
// read that failed part-way, takes the step back whole (before anything looks at what the failure
// left), and the failure goes on.
template <class TBody, class TDone>
void RunInsertion(TCustomViroZereEdit& Editor, const TRVUndoInfos* LastBefore, TBody&& Body, TDone&& Done) {
  // Two flags keep the ending from running twice. Grouping is true while the undo group is open,
  // and whoever swaps it to false closes the group. Finished is true once Done has been started.
  // Both are read through std::exchange or set before the call, so an exception in between can't
  // repeat a step.
  TRVEditRVData* Data = Editor.GetEditRVData();
  bool Grouping = true, Finished = false;
  const auto takeBack = [&] {
    // The group has to be closed before the step is undone. If Done was already handed the group,
    // Grouping is false here and the group is not closed a second time.
    if (std::exchange(Grouping, false)) Data->SetUndoGroupMode(false);
    Data->InsertionFailed = false;
    Editor.TakeBackInsertion(LastBefore);
  };
  // The flag may still be set from an earlier insertion. Without this reset, a good insertion
  // would be taken back.
  Data->InsertionFailed = false;
  // A plain success runs Body and then Done(true). A failure that is only flagged, or a bad_alloc,
  // runs takeBack and then Done(false), so the caller's state flags are still cleared and the
  // change reported. Any other exception keeps the step: Done(true) closes the group and the
  // exception goes on.
  RunProtected(
      [&] {
        try {
          Body();
          // Finished is set before Done is called, so if Done throws, the cleanup below does not
          // call it again. Done is inside the try because the change it reports can run out of
          // memory too, and then the insertion is taken back as well.
          if (!Data->InsertionFailed) {
            Finished = true;
            Done(std::exchange(Grouping, false));
          }
        } catch (const std::bad_alloc&) {
          takeBack();
          throw;
        }
        // The flag is tested again after Done, because work started by the change report can set
        // it without throwing.
        if (Data->InsertionFailed) takeBack();
      },
      [&] {
        if (!std::exchange(Finished, true)) Done(std::exchange(Grouping, false));
      });
}
}  // namespace edit_ops

// ---- insertion ----

void TCustomViroZereEdit::TakeBackInsertion(const TRVUndoInfos* LastBefore) {
  // Undoes the step that a failed insertion opened. LastBefore is the last undo step as it was
  // before that insertion, and it is compared by address only.
  TRVEditRVData* Data = GetEditRVData();
  TRVUndoList* Undo = Data->UndoList.get();
  // If the last step is still LastBefore, the insertion recorded nothing. Undoing then would take
  // back the user's previous edit.
  if (!Undo->LastStep() || Undo->LastStep() == LastBefore) return;
  TRVUndoList* Redo = Data->RedoList.get();
  // The redo count is taken before the undo so that whatever the undo adds can be dropped
  // afterwards; the user must not be able to redo a failed insertion. With 2 redo steps before and
  // 3 after, the loop deletes index 2 and stops.
  const int RedoSteps = Redo->Count();
  // What a failure left may not be laid out, nor the caret where the lines say: the document is
  // laid out whole first, as the records to take back expect; then the document around a cell,
  // whose layout the failure may have stopped part-way.
  Data->Format_(false, true, false, 0, Data->GetFormatCanvas(), false, false, false, false, false);
  // Only needed when this editor works inside a cell. For the root editor itself the layout above
  // is enough.
  if (TCustomViroZereEdit* Root = GetRootEditor(); Root && Root != this) Root->Reformat();
  Undo->Undo(Data);
  while (Redo->Count() > RedoSteps) Redo->Delete(Redo->Count() - 1);
  DoChange(false);
}

// Gate and opening of an insertion. On true the undo group is left open and the selection is gone,
// so the caller must close the group, through AfterInserting or SetUndoGroupMode(false). On false
// no step was opened, and rvstDoNotClearCurTag is cleared here because callers such as InsertTextA
// set it before asking.
bool TCustomViroZereEdit::BeforeInserting() {
  TRVEditRVData* Data = GetEditRVData();
  if (Data->FPartialSelectedItem || !CanDelete()) {
    Data->Beep();
    Data->State.Exclude(rvstDoNotClearCurTag);
    return false;
  }
  if (!BeforeChange(false)) {
    Data->State.Exclude(rvstDoNotClearCurTag);
    return false;
  }
  Data->BeginUndoSequence(rvutInsert, true);
  Data->SetUndoGroupMode(true);
  // The current text style is read before the selection is deleted and set back afterwards, since
  // deleting and deselecting move the caret and can change it. The inserted content then takes the
  // style that was current when the user started.
  const int StyleNo = GetActualCurTextStyleNo();
  // Runs while the selected content is still in the document, before the deletion below.
  Data->AssignCurTag();
  Data->DeleteSelection_();
  Data->Deselect(nullptr, true);
  SetActualCurTextStyleNo(StyleNo);
  return true;
}

// Closing half of BeforeInserting for single items. The group is closed first, so that handlers of
// the change see a finished undo step.
void TCustomViroZereEdit::AfterInserting() {
  GetEditRVData()->SetUndoGroupMode(false);
  Change();
  Invalidate();
}

// Takes ownership of Item in every case: a refused item is deleted, and an accepted one goes to
// the data. The tests run left to right, so a null item or a note inside a note's text is turned
// down before BeforeInserting opens a step or deletes the selection.
bool TCustomViroZereEdit::InsertItem(const TRVUnicodeString& AName, TCustomRVItemInfo* Item) {
  std::unique_ptr<TCustomRVItemInfo> Owned(Item);
  if (TCustomViroZereEdit* Top = GetTopLevelEditor(); Top != this) return Top->InsertItem(AName, Owned.release());
  // A note's text takes no note.
  if (!Owned || (RVItemHoldsNote(Owned.get()) && RVIsInNoteText(GetEditRVData())) || !BeforeInserting()) return false;
  TRVUnicodeString Text = AName, SplitText;
  // Stays false unless the data reports success. AfterInserting runs either way, because
  // BeforeInserting has already deleted the selection and that alone is a change to report.
  bool Inserted = false;
  edit_ops::RunProtected(
      [&] { Inserted = GetEditRVData()->InsertSomething(Owned.release(), Text, SplitText, false, false, true); },
      [&] { AfterInserting(); });
  return Inserted;
}

// The redirect comes before the item is made, so that the item is built for the document that will
// hold it and not for the one around the cell. InsertTab and InsertPicture keep the same order.
bool TCustomViroZereEdit::InsertBreak(TRVStyleLength AWidth, TRVBreakStyle AStyle, TColor AColor) {
  if (TCustomViroZereEdit* Top = GetTopLevelEditor(); Top != this) return Top->InsertBreak(AWidth, AStyle, AColor);
  auto* Item = new TRVBreakItemInfo(GetEditRVData(), AWidth, AStyle, AColor);
  // The whole width, whatever the constructor keeps of it.
  Item->LineWidth = AWidth;
  return InsertItem(TRVUnicodeString(), Item);
}

bool TCustomViroZereEdit::InsertTab() {
  if (TCustomViroZereEdit* Top = GetTopLevelEditor(); Top != this) return Top->InsertTab();
  auto* Item = new TRVTabItemInfo(GetEditRVData());
  // A tab carries a text style like text does. It is read here, before InsertItem removes the
  // selection.
  Item->SetTextStyleNo(GetActualCurTextStyleNo());
  return InsertItem(TRVUnicodeString(), Item);
}

// Takes ownership of gr at once, so it is freed even if a later step throws. With an active cell
// editor the ownership moves on to that editor.
bool TCustomViroZereEdit::InsertPicture(const TRVUnicodeString& AName, TGraphic* gr, TRVVAlign AVAlign) {
  std::unique_ptr<TGraphic> Graphic(gr);
  if (TCustomViroZereEdit* Top = GetTopLevelEditor(); Top != this)
    return Top->InsertPicture(AName, Graphic.release(), AVAlign);
  auto* Item = new TRVGraphicItemInfo(GetEditRVData(), std::move(Graphic), AVAlign);
  // The new item is converted only when the style sheet measures in twips; with other units, or
  // without a style sheet, it is inserted as it was built.
  if (TRVStyle* Sheet = GetStyle(); Sheet && Sheet->Units == rvstuTwips)
    Item->ConvertToDifferentUnits(rvstuTwips, Sheet, true);
  return InsertItem(AName, Item);
}

// Inserts s as one text item with its own tag, in the current paragraph and text styles. Tabs are
// handled by ReplaceTabs before the text reaches InsertItem, which does the gate, the undo step
// and the change report.
bool TCustomViroZereEdit::InsertStringWTag(const TRVUnicodeString& s, const TRVTag& ATag) {
  if (TCustomViroZereEdit* Top = GetTopLevelEditor(); Top != this) return Top->InsertStringWTag(s, ATag);
  TRVEditRVData* Data = GetEditRVData();
  TCustomRVItemInfo* Item = Data->CreateTextItem(ATag, GetCurParaStyleNo(), false, false, GetActualCurTextStyleNo());
  return InsertItem(Data->ReplaceTabs(s), Item);
}

void TCustomViroZereEdit::InsertTextW(const TRVUnicodeString& AText, bool CaretBefore) {
  if (TCustomViroZereEdit* Top = GetTopLevelEditor(); Top != this) {
    Top->InsertTextW(AText, CaretBefore);
    return;
  }
  TRVEditRVData* Data = GetEditRVData();
  // Has to be read before BeforeInserting, which opens a new step. Read later, it would be the
  // insertion's own step, and TakeBackInsertion would find nothing to undo.
  const TRVUndoInfos* LastBefore = Data->UndoList->LastStep();
  if (!BeforeInserting()) return;
  edit_ops::RunInsertion(
      *this, LastBefore, [&] { Data->InsertTextW(AText, true, CaretBefore); },
      [&](bool Grouping) {
        // Grouping is false when a failure has already closed the group and taken the step back.
        // The change is reported even then, as the document was altered and restored.
        if (Grouping) Data->SetUndoGroupMode(false);
        Change();
      });
}

void TCustomViroZereEdit::InsertTextA(const TRVAnsiString& AText, bool CaretBefore) {
  if (TCustomViroZereEdit* Top = GetTopLevelEditor(); Top != this) {
    Top->InsertTextA(AText, CaretBefore);
    return;
  }
  TRVEditRVData* Data = GetEditRVData();
  // Set before the gate so that it holds while the selection is deleted and the text goes in.
  // BeforeInserting clears it when it refuses, and the cleanup below clears it in all other cases.
  Data->State.Include(rvstDoNotClearCurTag);
  if (!BeforeInserting()) return;
  edit_ops::RunProtected([&] { Data->InsertTextA(AText, true, CaretBefore, 0); },
                         [&] {
                           Data->State.Exclude(rvstDoNotClearCurTag);
                           Data->SetUndoGroupMode(false);
                           Change();
                         });
}

// Common frame of the insertions that read text from a file or stream. Insert receives the data of
// the editor that really takes the text, which may be a cell's, so callers must use that argument
// and not their own data. The result is what Insert returns, or false when the gate refuses.
bool TCustomViroZereEdit::InsertReadText(const std::function<bool(TRVEditRVData* Data)>& Insert) {
  if (TCustomViroZereEdit* Top = GetTopLevelEditor(); Top != this) return Top->InsertReadText(Insert);
  TRVEditRVData* Data = GetEditRVData();
  Data->State.Include(rvstDoNotClearCurTag);
  const TRVUndoInfos* LastBefore = Data->UndoList->LastStep();
  if (!BeforeInserting()) return false;
  bool Result = false;
  edit_ops::RunInsertion(
      *this, LastBefore, [&] { Result = Insert(Data); },
      [&](bool Grouping) {
        // Runs after a failed insertion too, so the flag never outlives this call once the gate
        // has been passed.
        Data->State.Exclude(rvstDoNotClearCurTag);
        if (Grouping) Data->SetUndoGroupMode(false);
        Change();
      });
  return Result;
}

// The lambdas here and below capture by reference. That holds because InsertReadText runs them
// before it returns and does not keep them.
bool TCustomViroZereEdit::InsertTextFromFile(const TRVUnicodeString& FileName, int CodePage) {
  return InsertReadText([&](TRVEditRVData* Data) {
    return Data->InsertTextFromFile(FileName, /*OEM=*/false, /*AutoTag=*/false, CodePage);
  });
}

bool TCustomViroZereEdit::InsertTextFromFileW(const TRVUnicodeString& FileName) {
  return InsertReadText([&](TRVEditRVData* Data) { return Data->InsertTextFromFileW(FileName, /*AutoTag=*/true); });
}

// AutoTag follows Unicode, so a Unicode stream is treated as InsertTextFromFileW treats a file,
// and a code-page stream as InsertTextFromFile does. Stream must not be null; it is dereferenced
// as soon as the gate lets the insertion through.
bool TCustomViroZereEdit::InsertFileText(TStream* Stream, bool Unicode, int CodePage) {
  return InsertReadText([&](TRVEditRVData* Data) {
    return Data->InsertFileText(*Stream, Unicode, /*OEM=*/false, /*AutoTag=*/Unicode, CodePage);
  });
}

bool TCustomViroZereEdit::InsertTextFromFileUTF8(const TRVUnicodeString& FileName) {
  if (TCustomViroZereEdit* Top = GetTopLevelEditor(); Top != this) return Top->InsertTextFromFileUTF8(FileName);
  // The file is read and decoded completely before the gate is asked. An unreadable file or
  // invalid text therefore returns false with the selection untouched and no undo step opened.
  TRVUnicodeString Text;
  try {
    Text = UTF8ToUnicode(edit_ops::ReadWholeFile(FileName));
  } catch (const EStreamError&) {
    return false;
  } catch (const EConvertError&) {
    return false;
  } catch (const std::bad_alloc&) {
    // The memory case returns the same false as a bad file, but is noted first so that it leaves a
    // trace of its own.
    RVNoteOutOfMemory();
    return false;
  }
  // As InsertTextW, answering whether the text went in.
  TRVEditRVData* Data = GetEditRVData();
  const TRVUndoInfos* LastBefore = Data->UndoList->LastStep();
  if (!BeforeInserting()) return false;
  edit_ops::RunInsertion(
      *this, LastBefore, [&] { RVPlaceWhatWasRead([&] { Data->InsertTextW(Text, true, false); }); },
      [&](bool Grouping) {
        if (Grouping) Data->SetUndoGroupMode(false);
        Change();
      });
  return true;
}

// A document read from Stream by Read (the data's RVF or RTF insertion) replaces the selection
// as one insertion step; false whenever nothing was inserted. A read that fails part-way leaves
// nothing: its step (the selection deleted, what was read) is taken back whole.
bool TCustomViroZereEdit::InsertStreamEd(TStream* Stream, bool (TRVEditRVData::*Read)(TStream*)) {
  // Expects to run on the innermost editor already; both callers redirect first. It does not use
  // BeforeInserting, so the current tag and text style are not carried over the deletion, and
  // rvstDoNotClearCurTag plays no part.
  TRVEditRVData* Data = GetEditRVData();
  if (!BeforeChange(false)) return false;
  if (Data->FPartialSelectedItem || !CanDelete()) {
    Data->Beep();
    return false;
  }
  // Read after the gate but before BeginUndoSequence, so it still names the step that precedes
  // this insertion.
  const TRVUndoInfos* LastBefore = Data->UndoList->LastStep();
  Data->BeginUndoSequence(rvutInsert, true);
  Data->SetUndoGroupMode(true);
  bool Result = false;
  edit_ops::RunInsertion(
      *this, LastBefore,
      [&] {
        // The selection is deleted inside the protected body. If memory runs out during the
        // deletion itself, the step is taken back in the same way as for a failed read.
        Data->DeleteSelection_();
        Result = (Data->*Read)(Stream);
      },
      [&](bool Grouping) {
        if (Grouping) Data->SetUndoGroupMode(false);
        Change();
      });
  return Result;
}

// The member pointer is the only difference between the RVF and RTF paths; gate, undo step and
// failure handling are shared in InsertStreamEd.
bool TCustomViroZereEdit::InsertRVFFromStreamEd(TStream* Stream) {
  if (TCustomViroZereEdit* Top = GetTopLevelEditor(); Top != this) return Top->InsertRVFFromStreamEd(Stream);
  return InsertStreamEd(Stream, &TRVEditRVData::InsertRVFFromStreamEd_);
}

bool TCustomViroZereEdit::InsertRTFFromStreamEd(TStream* Stream) {
  if (TCustomViroZereEdit* Top = GetTopLevelEditor(); Top != this) return Top->InsertRTFFromStreamEd(Stream);
  return InsertStreamEd(Stream, &TRVEditRVData::InsertRTFFromStreamEd_);
}

// Turns errors into false for callers that pass a file name. The try covers both opening the file
// and inserting from it, so a bad_alloc that RunInsertion passes on after taking the step back
// also ends here.
bool TCustomViroZereEdit::InsertRVFFromFileEd(const TRVUnicodeString& FileName) {
  try {
    TFileStream Stream(FileName, fmOpenRead | fmShareDenyNone);
    return InsertRVFFromStreamEd(&Stream);
  } catch (const EStreamError&) {
    return false;
  } catch (const EConvertError&) {
    return false;
  } catch (const std::bad_alloc&) {
    RVNoteOutOfMemory();
    return false;
  }
}

// Same error handling as for RVF files: stream and conversion errors give false, and lack of
// memory is noted first.
bool TCustomViroZereEdit::InsertRTFFromFileEd(const TRVUnicodeString& FileName) {
  try {
    TFileStream Stream(FileName, fmOpenRead | fmShareDenyNone);
    return InsertRTFFromStreamEd(&Stream);
  } catch (const EStreamError&) {
    return false;
  } catch (const EConvertError&) {
    return false;
  } catch (const std::bad_alloc&) {
    RVNoteOutOfMemory();
    return false;
  }
}

// Unlike the other insertions, this one is not passed on to an active cell editor but refused with
// a beep. Only the gate is handled here; the rest is left to the data's method.
void TCustomViroZereEdit::InsertPageBreak() {
  if (GetInplaceEditor()) {
    MessageBeep(0);
    return;
  }
  if (!BeforeChange(false)) return;
  GetEditRVData()->InsertPageBreak();
}

void TCustomViroZereEdit::RemoveCurrentPageBreak() {
  if (GetInplaceEditor()) {
    MessageBeep(0);
    return;
  }
  // A read-only editor keeps its page breaks like everything else.
  if (!BeforeChange(false)) return;
  TRVEditRVData* Data = GetEditRVData();
  // A negative number means there is no current item, and the method returns before an undo step
  // is opened.
  const int CaretItemNo = Data->GetCurItemNo();
  if (CaretItemNo < 0) return;
  // The page break is held by the first item of a paragraph. With the caret in item 7 of a
  // paragraph that starts at item 5, the break is removed from item 5, and the reformatting starts
  // there too.
  const int FirstItemNo = Data->GetFirstParaItem(CaretItemNo);
  Data->BeginUndoSequence(rvutRemovePageBreak, true);
  Data->Do_PageBreak(FirstItemNo, false);
  Data->Reformat(false, false, false, FirstItemNo, true);
  Change();
  Invalidate();
}

// ---- item editing ----

void TCustomViroZereEdit::SetItemTextEdW(int ItemNo, const TRVUnicodeString& s) {
  // Works on this editor's own document: ItemNo is an index into it, so there is no redirect to a
  // cell editor. The same holds for the other methods that take an item number and end in Ed.
  TRVEditRVData* Data = GetEditRVData();
  Data->CheckItemIndex(ItemNo);
  if (!BeforeChange(false)) return;
  Data->BeginUndoSequence(rvutModifyItem, true);
  int SelStartNo = -1, SelEndNo = -1, SelStartOffs = 0, SelEndOffs = 0;
  // The selection is saved as item numbers and offsets before the text changes, because it is
  // handed to EndItemModifyEx to be put back after the reformatting.
  Data->StoreSelBounds(SelStartNo, SelEndNo, SelStartOffs, SelEndOffs, false);
  int ModifyData = 0;
  // BeginItemModify must come before the change and its partner after it. ModifyData carries what
  // the first one noted to the second.
  Data->BeginItemModify(ItemNo, ModifyData);
  Data->Do_ChangeText(ItemNo, s);
  // A selection bound inside the item stays inside its new text.
  const int ItemEnd = Data->GetOffsAfterItem(ItemNo);
  // If the new text ends at offset 4, a bound at 9 becomes 4 and a bound at 2 stays. Bounds in
  // other items are left alone, since their text has not changed.
  if (SelStartNo == ItemNo && SelStartOffs > ItemEnd) SelStartOffs = ItemEnd;
  if (SelEndNo == ItemNo && SelEndOffs > ItemEnd) SelEndOffs = ItemEnd;
  // Word marks refer to positions in the old text, so they are dropped, and live spelling is set
  // back to this item to check the new text.
  Data->GetItem(ItemNo)->ClearWordPainters(0);
  LaterSetBackLiveSpellingTo(Data, ItemNo, 0);
  Data->EndItemModifyEx(ItemNo, ModifyData, SelStartNo, SelStartOffs, SelEndNo, SelEndOffs);
  Change();
}

void TCustomViroZereEdit::SetItemTagEd(int ItemNo, const TRVTag& ATag) {
  TRVEditRVData* Data = GetEditRVData();
  Data->CheckItemIndex(ItemNo);
  // An equal tag returns before the gate, so it makes no undo step and no change report. A changed
  // tag needs no reformatting, as a tag has no part in the layout.
  if (Data->GetItem(ItemNo)->Tag == ATag) return;
  if (!BeforeChange(false)) return;
  Data->BeginUndoSequence(rvutTag, true);
  Data->Do_Tag(ItemNo, ATag, true);
  Change();
}

void TCustomViroZereEdit::SetItemVAlignEd(int ItemNo, TRVVAlign AVAlign) {
  TRVEditRVData* Data = GetEditRVData();
  // Only rectangular items have a vertical alignment, so the class is checked before the value is
  // read and compared.
  Data->CheckItemClass<TRVRectItemInfo>(ItemNo);
  if (Data->GetItemVAlign(ItemNo) == AVAlign) return;
  if (!BeforeChange(false)) return;
  Data->BeginUndoSequence(rvutModifyItem, true);
  int ModifyData = 0;
  Data->BeginItemModify(ItemNo, ModifyData);
  Data->Do_ChangeVAlign(ItemNo, AVAlign);
  Data->EndItemModify(ItemNo, ModifyData);
  Change();
}

void TCustomViroZereEdit::SetBreakInfoEd(int ItemNo, TRVStyleLength AWidth, TRVBreakStyle AStyle, TColor AColor,
                                         const TRVTag& ATag) {
  // The break is not altered in place. A complete new item is built and handed to Do_ModifyItem,
  // which puts it at ItemNo as one undoable change. The item is not measured again here; a repaint
  // is asked for instead.
  TRVEditRVData* Data = GetEditRVData();
  if (!BeforeChange(false)) return;
  Data->CheckItemClass<TRVBreakItemInfo>(ItemNo);
  Data->BeginUndoSequence(rvutModifyItem, true);
  auto* Item = new TRVBreakItemInfo(Data, AWidth, AStyle, AColor);
  // The whole width, whatever the constructor keeps of it.
  Item->LineWidth = AWidth;
  Item->Tag = ATag;
  Data->Do_ModifyItem(ItemNo, TRVUnicodeString(), Item);
  Change();
  Invalidate();
}

void TCustomViroZereEdit::SetPictureInfoEd(int ItemNo, const TRVUnicodeString& AName, TGraphic* Agr,
                                           TRVVAlign AVAlign, const TRVTag& ATag) {
  TRVEditRVData* Data = GetEditRVData();
  Data->CheckItemIndex(ItemNo);
  // The editor takes Agr in every case, unless it is the item's own graphic.
  auto* OldPicture = dynamic_cast<TRVGraphicItemInfo*>(Data->GetItem(ItemNo));
  // Holds Agr from here on so that a refusal by the gate frees it. When Agr is the graphic the
  // item already shows, Taken stays empty, because the item owns or shares that graphic and
  // freeing it would leave the item with a dead pointer.
  std::unique_ptr<TGraphic> Taken(OldPicture && Agr == OldPicture->GetImage() ? nullptr : Agr);
  if (!BeforeChange(false)) return;
  auto* Old = Data->CheckItemClass<TRVGraphicItemInfo>(ItemNo);
  Data->BeginUndoSequence(rvutModifyItem, true);
  // A cached thumbnail shows the old image, so it is removed from the root's store before the
  // image is replaced.
  if (Old->HasThumbnail())
    if (TRVDataRootProperties* RootProps = Data->GetRootProperties()) RootProps->RemoveThumbnail(Old);
  int ModifyData = 0;
  Data->BeginItemModify(ItemNo, ModifyData);
  TGraphic* OldGraphic = Old->GetImage();
  std::unique_ptr<TGraphic> Graphic;
  // Three cases. The item's own unshared graphic is copied into a new object of the same class. A
  // different graphic is moved in from Taken. What remains is a shared graphic passed back in, or
  // null, and that pointer is used as it is.
  if (Agr == OldGraphic && !Old->GetShared()) {
    // The old item keeps its own graphic for undo: the new one gets a copy.
    Graphic = GraphicHandler->CreateGraphic(Old->GraphicHolder->GetGraphicClass());
    if (Graphic) Graphic->Assign(Agr);
  } else if (Taken) {
    Graphic = std::move(Taken);
  } else {
    // A shared graphic stays shared.
    Graphic.reset(Agr);
  }
  // Decides whether the layout must be redone, and has to be computed while the old graphic and
  // Graphic are both still at hand. Replacing a 100 by 50 image with another of that size and the
  // same alignment needs only a repaint; 100 by 80 needs EndItemModify. A missing graphic on
  // either side counts as a change.
  const bool SizeChanged = !OldGraphic || !Graphic || OldGraphic->GetWidth() != Graphic->GetWidth() ||
                           OldGraphic->GetHeight() != Graphic->GetHeight() || Old->VAlign != AVAlign;
  // The new item is created from the old item's class, so a hot picture stays a hot picture.
  // Assign copies the remaining properties, and the values given by the caller are then put over
  // them. The cast below is valid because CheckItemClass has accepted the old item.
  TCustomRVItemInfo* NewItem = Old->ItemClass()->Create(Data).release();
  NewItem->Assign(Old);
  auto* NewPicture = static_cast<TRVGraphicItemInfo*>(NewItem);
  NewPicture->GraphicHolder->SetGraphic(Graphic.release());
  NewPicture->VAlign = AVAlign;
  NewPicture->ParaNo = Old->ParaNo;
  NewPicture->Tag = ATag;
  Data->Do_ModifyItem(ItemNo, AName, NewItem);
  if (SizeChanged) Data->EndItemModify(ItemNo, ModifyData);
  Change();
  Invalidate();
}

void TCustomViroZereEdit::SetCurrentBreakInfo(TRVStyleLength AWidth, TRVBreakStyle AStyle, TColor AColor,
                                              const TRVTag& ATag) {
  if (TCustomViroZereEdit* Top = GetTopLevelEditor(); Top != this) {
    Top->SetCurrentBreakInfo(AWidth, AStyle, AColor, ATag);
    return;
  }
  // The current item is that of the editor holding the caret, which is why the redirect comes
  // first; its number means nothing in an outer document.
  SetBreakInfoEd(GetCurItemNo(), AWidth, AStyle, AColor, ATag);
}

// Ownership of Agr follows the call: it goes to the cell editor or to SetPictureInfoEd, so the
// caller must not free it.
void TCustomViroZereEdit::SetCurrentPictureInfo(const TRVUnicodeString& AName, TGraphic* Agr, TRVVAlign AVAlign,
                                                const TRVTag& ATag) {
  if (TCustomViroZereEdit* Top = GetTopLevelEditor(); Top != this) {
    Top->SetCurrentPictureInfo(AName, Agr, AVAlign, ATag);
    return;
  }
  SetPictureInfoEd(GetCurItemNo(), AName, Agr, AVAlign, ATag);
}

void TCustomViroZereEdit::SetCurrentTag(const TRVTag& ATag) {
  if (TCustomViroZereEdit* Top = GetTopLevelEditor(); Top != this) {
    Top->SetCurrentTag(ATag);
    return;
  }
  if (!BeforeChange(false)) return;
  SetItemTagEd(GetCurItemNo(), ATag);
}

namespace edit_ops {
// The reformatting an item property change asks for, after the change.
void ReformatAfterProperty(TCustomViroZereEdit* Editor, TRVEditRVData* Data, int ItemNo, TRVReformatType Type,
                           int ModifyData) {
  // ModifyData has a meaning only for rvrfNormal, because the callers run BeginItemModify for that
  // type alone. The change is reported for every type, including rvrfNone, since the property
  // itself did change.
  switch (Type) {
    case rvrfNormal: Data->EndItemModify(ItemNo, ModifyData); break;
    case rvrfFull: Data->Reformat(true, true, false, ItemNo, true); break;
    case rvrfRepaint: Editor->Invalidate(); break;
    // The page-layout owner places and paints floating boxes; without one nothing is to be done here.
    case rvrfSRVRepaint:
    case rvrfSRVReformat:
      if (auto layout = Data->GetAbsoluteRootData()->GetScaleViroZereInterface())
        layout->FloatingBoxChanged(Data, ItemNo, /*OnlyRedrawing=*/Type == rvrfSRVRepaint);
      break;
    case rvrfNone: break;
  }
  Editor->Change();
}
}  // namespace edit_ops

void TCustomViroZereEdit::SetItemExtraIntPropertyExEd(int ItemNo, int Prop, int Value, bool AutoReformat) {
  TRVEditRVData* Data = GetEditRVData();
  int OldValue = 0;
  // Returns without an undo step if the item does not have this property or already has the value.
  if (!Data->GetItemExtraIntPropertyEx(ItemNo, Prop, OldValue) || OldValue == Value) return;
  if (!BeforeChange(false)) return;
  Data->BeginUndoSequence(rvutModifyItem, true);
  // The kind of reformatting is asked for before the change, because BeginItemModify must run
  // first when it is rvrfNormal.
  const TRVReformatType Type = Data->GetItem(ItemNo)->GetExtraIntPropertyReformat(Prop);
  int ModifyData = 0;
  if (AutoReformat && Type == rvrfNormal) Data->BeginItemModify(ItemNo, ModifyData);
  Data->Do_ExtraIntProperty(ItemNo, Prop, Value, Type);
  // Without AutoReformat neither the layout nor the change report is done here. That lets a caller
  // set several properties between one BeginItemModify and EndItemModify and report once.
  if (AutoReformat) edit_ops::ReformatAfterProperty(this, Data, ItemNo, Type, ModifyData);
}

// String counterpart of the integer version, with the same order: compare, gate, step,
// BeginItemModify if needed, change, reformat.
void TCustomViroZereEdit::SetItemExtraStrPropertyExEd(int ItemNo, int Prop, const TRVUnicodeString& Value,
                                                      bool AutoReformat) {
  TRVEditRVData* Data = GetEditRVData();
  TRVUnicodeString OldValue;
  if (!Data->GetItemExtraStrPropertyEx(ItemNo, Prop, OldValue) || OldValue == Value) return;
  if (!BeforeChange(false)) return;
  Data->BeginUndoSequence(rvutModifyItem, true);
  const TRVReformatType Type = Data->GetItem(ItemNo)->GetExtraStrPropertyReformat(Prop);
  int ModifyData = 0;
  if (AutoReformat && Type == rvrfNormal) Data->BeginItemModify(ItemNo, ModifyData);
  Data->Do_ExtraStrProperty(ItemNo, Prop, Value, Type);
  if (AutoReformat) edit_ops::ReformatAfterProperty(this, Data, ItemNo, Type, ModifyData);
}

void TCustomViroZereEdit::SetCurrentItemExtraIntPropertyEx(int Prop, int Value, bool AutoReformat) {
  // GetTopLevelEditor gives this editor when no cell is being edited, so no separate test is
  // needed. Item number and call both have to come from the same editor.
  TCustomViroZereEdit* Top = GetTopLevelEditor();
  Top->SetItemExtraIntPropertyExEd(Top->GetCurItemNo(), Prop, Value, AutoReformat);
}

void TCustomViroZereEdit::SetCurrentItemExtraStrPropertyEx(int Prop, const TRVUnicodeString& Value,
                                                           bool AutoReformat) {
  TCustomViroZereEdit* Top = GetTopLevelEditor();
  Top->SetItemExtraStrPropertyExEd(Top->GetCurItemNo(), Prop, Value, AutoReformat);
}

bool TCustomViroZereEdit::GetCurrentItemExtraIntPropertyEx(int Prop, int& Value) {
  TCustomViroZereEdit* Top = GetTopLevelEditor();
  const int ItemNo = Top->GetCurItemNo();
  // Without a current item the result is false and Value is not written.
  return ItemNo >= 0 && Top->GetEditRVData()->GetItemExtraIntPropertyEx(ItemNo, Prop, Value);
}

void TCustomViroZereEdit::BeginItemModify(int ItemNo, int& ModifyData) {
  GetEditRVData()->BeginItemModify(ItemNo, ModifyData);
}
void TCustomViroZereEdit::EndItemModify(int ItemNo, int ModifyData) {
  GetEditRVData()->EndItemModify(ItemNo, ModifyData);
}
// Begin and end each look up the current item anew. The caret must stay in the same item of the
// same editor between the two calls, or ModifyData is applied to another item.
void TCustomViroZereEdit::BeginCurrentItemModify(int& ModifyData) {
  TCustomViroZereEdit* Top = GetTopLevelEditor();
  Top->BeginItemModify(Top->GetCurItemNo(), ModifyData);
}
void TCustomViroZereEdit::EndCurrentItemModify(int ModifyData) {
  TCustomViroZereEdit* Top = GetTopLevelEditor();
  Top->EndItemModify(Top->GetCurItemNo(), ModifyData);
}

namespace edit_ops {
// Replaces a picture by a hot picture or back: FromStyleNo is the kind converted.
void ConvertPicture(TCustomViroZereEdit* Editor, int ItemNo, int FromStyleNo, TRVUndoType UndoType) {
  // A negative ItemNo means the current item of the innermost editor, so both the editor and the
  // number are switched. A number of zero or more refers to the document of the editor it was
  // called on.
  if (ItemNo < 0) {
    TCustomViroZereEdit* Top = Editor->GetTopLevelEditor();
    Editor = Top;
    ItemNo = Top->GetCurItemNo();
    if (ItemNo < 0) return;
  }
  TRVEditRVData* Data = Editor->GetEditRVData();
  Data->CheckItemIndex(ItemNo);
  // An item of any other kind is left alone without a beep or an undo step, so converting an
  // already converted picture does nothing.
  if (Data->GetItem(ItemNo)->StyleNo != FromStyleNo) return;
  if (!Editor->BeforeChange(false)) return;
  Data->BeginUndoSequence(UndoType, true);
  // Everything that Do_ReplaceItem records goes into one group, so that a single undo brings the
  // old item back. The group is closed even if the replacement throws.
  Data->SetUndoGroupMode(true);
  RunProtected(
      [&] {
        TCustomRVItemInfo* NewItem = FromStyleNo == ItemKindPicture
                                         ? static_cast<TCustomRVItemInfo*>(new TRVHotGraphicItemInfo(Data))
                                         : new TRVGraphicItemInfo(Data);
        Data->Do_ReplaceItem(ItemNo, NewItem);
      },
      [&] { Data->SetUndoGroupMode(false); });
  Editor->Change();
  Editor->Invalidate();
}
}  // namespace edit_ops

void TCustomViroZereEdit::ConvertToHotPicture(int ItemNo) {
  edit_ops::ConvertPicture(this, ItemNo, ItemKindPicture, rvutToHypertext);
}
void TCustomViroZereEdit::ConvertToPicture(int ItemNo) {
  edit_ops::ConvertPicture(this, ItemNo, ItemKindHotPicture, rvutFromHypertext);
}

void TCustomViroZereEdit::ClearTextFlow(bool ALeft, bool ARight) {
  if (TCustomViroZereEdit* Top = GetTopLevelEditor(); Top != this) {
    Top->ClearTextFlow(ALeft, ARight);
    return;
  }
  if (!BeforeChange(false)) return;
  TRVEditRVData* Data = GetEditRVData();
  int StartNo = -1, StartOffs = 0, EndNo = -1, EndOffs = 0;
  // Without a selection the caret's item is used. Only the start of the selection matters: the
  // section is expanded from StartNo alone, so later sections of a longer selection are not
  // changed.
  Data->GetSelectionBoundsEx(StartNo, StartOffs, EndNo, EndOffs, true);
  if (StartNo < 0) StartNo = Data->GetCurItemNo();
  if (StartNo < 0) return;
  int FirstItemNo = StartNo, LastItemNo = StartNo;
  Data->ExpandToParaSection(StartNo, StartNo, FirstItemNo, LastItemNo);
  Data->BeginUndoSequence(rvutTextFlow, true);
  Data->Do_ClearTextFlow(FirstItemNo, ALeft, ARight);
  // The flags change the layout only where a floating object above affects the section, so
  // reformatting is limited to that case and otherwise a repaint is enough. The index is checked
  // because it comes from a lookup in the laid-out lines.
  const int DItemNo = Data->Item2FirstDrawItem(FirstItemNo);
  if (DItemNo >= 0 && DItemNo < Data->DrawItems->Count() && Data->DrawItems->Get(DItemNo)->FloatingAboveUsed)
    Data->Reformat(false, true, false, FirstItemNo, true);
  Change();
  Invalidate();
}

void TCustomViroZereEdit::SetIntPropertyEd(TRVIntProperty Prop, int Value, bool AutoReformat) {
  if (GetIntProperty(Prop) == Value) return;
  if (!BeforeChange(false)) return;
  TRVUndoType UndoType = rvutProperty;
  // The test relies on the order of the enumeration: every property from rvipLeftMargin to
  // rvipMinTextWidth counts as layout. An enumerator added between them would be recorded as
  // layout and cause a full reformat.
  if ((Prop >= rvipLeftMargin && Prop <= rvipMinTextWidth) || Prop == rvipBiDiMode)
    UndoType = rvutLayout;
  else if (Prop == rvipBackgroundStyle)
    UndoType = rvutBackground;
  TRVEditRVData* Data = GetEditRVData();
  Data->BeginUndoSequence(UndoType, true);
  Data->Do_SetIntProperty(Prop, Value);
  // Without AutoReformat the value is set and undoable, but nothing is laid out, repainted or
  // reported. That is left to the caller.
  if (!AutoReformat) return;
  if (UndoType == rvutLayout)
    Reformat();
  else if (UndoType == rvutBackground)
    RefreshAll();
  Change();
}

void TCustomViroZereEdit::SetBackgroundImageEd(TGraphic* Graphic, bool AutoReformat) {
  // There is no comparison with the present image, so each accepted call makes an undo step.
  // AutoReformat decides here only whether the change is reported.
  if (!BeforeChange(false)) return;
  TRVEditRVData* Data = GetEditRVData();
  Data->BeginUndoSequence(rvutBackground, true);
  Data->Do_SetBackgroundImage(Graphic);
  if (AutoReformat) Change();
}

// ---- styles, lists and style templates ----

namespace edit_ops {
// The text style the selection takes; protected text keeps its own.
void TextStyleConversion(TCustomViroZereEdit* Sender, int StyleNo, int /*ParaStyleNo*/, int UserData,
                         bool AppliedToText, int& NewStyleNo) {
  // UserData is the wanted style number. When AppliedToText is false no text is being restyled, so
  // protection is not looked at and the wanted style is taken as it is.
  NewStyleNo = UserData;
  if (!AppliedToText) return;
  TRVStyle* Sheet = Sender->GetStyle();
  if (Sheet && StyleNo >= 0 && StyleNo < Sheet->TextStyles()->Count() &&
      Sheet->TextStyles()->Items(StyleNo)->Protection.Contains(rvprStyleProtect))
    NewStyleNo = StyleNo;
}

// A paragraph style re-derived from a template (UserData: its number; negative: no template).
void ParaTemplateConversion(TCustomViroZereEdit* Sender, int StyleNo, int UserData, bool Reset, int& NewStyleNo) {
  TRVStyle* Sheet = Sender->GetStyle();
  // On an unknown style number NewStyleNo is left as the caller set it.
  if (!Sheet || StyleNo < 0 || StyleNo >= Sheet->ParaStyles()->Count()) return;
  TParaInfo* Old = Sheet->ParaStyles()->Items(StyleNo);
  if (Old->Options.Contains(rvpaoStyleProtect)) {
    NewStyleNo = StyleNo;
    return;
  }
  // Clearing while style templates are off has no template to fall back on, so it simply leads to
  // style 0.
  if (UserData < 0 && !Sender->GetUseStyleTemplates()) {
    NewStyleNo = 0;
    return;
  }
  TRVStyleTemplateCollection* Templates = Sheet->StyleTemplates();
  // Paragraph styles are shared by all paragraphs that carry their number, so the change is made
  // on a copy and the existing style is never altered.
  TParaInfo Copy(nullptr);
  Copy.Assign(Old);
  // With 5 templates, UserData 2 applies Items(2), while -1 and 7 both clear the formatting.
  if (UserData < 0 || UserData >= Templates->Count()) {
    Templates->ClearParaFormat(&Copy);
  } else {
    // With Reset the list of modified properties is emptied, so that nothing set by hand is held
    // back from the template. Without it, the list is brought up to date against the style's
    // present template first, so that own formatting survives the switch to the new one.
    if (Reset)
      Copy.ModifiedProperties = TRVParaInfoProperties();
    else
      TRVStyleTemplate::UpdateModifiedParaStyleProperties(Templates->FindItemById(Copy.StyleTemplateId), &Copy);
    Templates->Items(UserData)->ApplyToParaStyle(&Copy);
  }
  // The result is a style number and not the copy itself: all properties of the copy are used for
  // the search, so paragraphs that end up looking the same can share one style.
  NewStyleNo = Sheet->ParaStyles()->FindSuchStyleEx(0, &Copy, AllParaStyleProperties);
}

// A text style re-derived from a template; the template of the text's paragraph takes part.
void TextTemplateConversion(TCustomViroZereEdit* Sender, int StyleNo, int ParaStyleNo, int UserData, bool Reset,
                            int& NewStyleNo) {
  TRVStyle* Sheet = Sender->GetStyle();
  if (!Sheet || StyleNo < 0 || StyleNo >= Sheet->TextStyles()->Count()) return;
  TFontInfo* Old = Sheet->TextStyles()->Items(StyleNo);
  if (Old->Protection.Contains(rvprStyleProtect)) {
    NewStyleNo = StyleNo;
    return;
  }
  if (UserData < 0 && !Sender->GetUseStyleTemplates()) {
    NewStyleNo = 0;
    return;
  }
  TRVStyleTemplateCollection* Templates = Sheet->StyleTemplates();
  TRVStyleTemplate* ParaTemplate = nullptr;
  // The paragraph's template is found through its style and may stay null, for example when
  // ParaStyleNo is out of range. The calls below are then given no paragraph template.
  if (ParaStyleNo >= 0 && ParaStyleNo < Sheet->ParaStyles()->Count())
    ParaTemplate = Templates->FindItemById(Sheet->ParaStyles()->Items(ParaStyleNo)->StyleTemplateId);
  TFontInfo Copy(nullptr);
  Copy.Assign(Old);
  if (UserData < 0 || UserData >= Templates->Count()) {
    Templates->ClearTextFormat(&Copy);
  } else {
    TRVStyleTemplate* Template = Templates->Items(UserData);
    // As for paragraphs, but the comparison also takes the paragraph's template into account,
    // since the text may owe part of its look to it.
    if (Reset)
      Copy.ModifiedProperties = TRVFontInfoProperties();
    else
      TRVStyleTemplate::UpdateModifiedTextStyleProperties(Templates->FindItemById(Copy.StyleTemplateId), &Copy,
                                                          ParaTemplate);
    // The paragraph's own template (or the Normal one) already gives the text its look.
    if (ParaTemplate && (Template == ParaTemplate || Template == Templates->NormalStyleTemplate()))
      Template = nullptr;
    // Template may be null here, which leaves the text with what its paragraph's template gives
    // it.
    TRVStyleTemplate::ApplyToTextStyle(Template, &Copy, ParaTemplate);
  }
  NewStyleNo = Sheet->TextStyles()->FindSuchStyleEx(0, &Copy, AllTextStyleProperties);
}

// Reset is captured by value because the returned function is stored in FCurStyleConversion and is
// called after this function has returned.
TRVStyleConversionEvent_ ParaTemplateCallback(bool Reset) {
  return [Reset](TCustomViroZereEdit* Sender, int StyleNo, int, int UserData, bool, int& NewStyleNo) {
    ParaTemplateConversion(Sender, StyleNo, UserData, Reset, NewStyleNo);
  };
}
TRVStyleConversionEvent_ TextTemplateCallback(bool Reset) {
  return [Reset](TCustomViroZereEdit* Sender, int StyleNo, int ParaStyleNo, int UserData, bool, int& NewStyleNo) {
    TextTemplateConversion(Sender, StyleNo, ParaStyleNo, UserData, Reset, NewStyleNo);
  };
}
}  // namespace edit_ops

void TCustomViroZereEdit::ApplyParaStyle(int ParaStyleNo) {
  if (TCustomViroZereEdit* Top = GetTopLevelEditor(); Top != this) {
    Top->ApplyParaStyle(ParaStyleNo);
    return;
  }
  if (!BeforeChange(false)) return;
  TRVEditRVData* Data = GetEditRVData();
  // The paragraph operations open their undo step here before calling ApplyParaStyle on the data.
  // ApplyTextStyle and ApplyStyleConversion open none themselves.
  Data->BeginUndoSequence(rvutPara, true);
  Data->ApplyParaStyle(ParaStyleNo, rvscParaStyle, true, true);
}

void TCustomViroZereEdit::ApplyTextStyle(int TextStyleNo) {
  if (TCustomViroZereEdit* Top = GetTopLevelEditor(); Top != this) {
    Top->ApplyTextStyle(TextStyleNo);
    return;
  }
  if (!BeforeChange(false)) return;
  // The conversion must be in place before the data's call, which is given TextStyleNo as the user
  // value; TextStyleConversion returns that value as the new style except for protected text.
  FCurStyleConversion = &edit_ops::TextStyleConversion;
  GetEditRVData()->ApplyStyleConversion_(TextStyleNo, rvscTextStyle, true);
}

void TCustomViroZereEdit::ApplyStyleConversion(int UserData, bool Recursive) {
  if (TCustomViroZereEdit* Top = GetTopLevelEditor(); Top != this) {
    Top->ApplyStyleConversion(UserData, Recursive);
    return;
  }
  if (!OnStyleConversion) return;
  // Without a selection only the current text style changes: nothing in the document.
  if (SelectionExists() && !BeforeChange(false)) return;
  // Adapts the public event to the internal form, which has an extra paragraph style argument. It
  // captures nothing and goes through Sender, so it does not depend on this call's variables.
  FCurStyleConversion = [](TCustomViroZereEdit* Sender, int StyleNo, int /*ParaStyleNo*/, int Data,
                           bool AppliedToText, int& NewStyleNo) {
    Sender->OnStyleConversion(Sender, StyleNo, Data, AppliedToText, NewStyleNo);
  };
  GetEditRVData()->ApplyStyleConversion_(UserData, rvscTextStyleConversion, Recursive);
}

void TCustomViroZereEdit::ApplyParaStyleConversion(int UserData, bool Recursive) {
  if (TCustomViroZereEdit* Top = GetTopLevelEditor(); Top != this) {
    Top->ApplyParaStyleConversion(UserData, Recursive);
    return;
  }
  // Without a handler there is nothing to convert with, so the method returns before the gate and
  // opens no undo step.
  if (!OnParaStyleConversion) return;
  if (!BeforeChange(false)) return;
  TRVEditRVData* Data = GetEditRVData();
  Data->BeginUndoSequence(rvutPara, true);
  FCurStyleConversion = [](TCustomViroZereEdit* Sender, int StyleNo, int /*ParaStyleNo*/, int UserNo,
                           bool AppliedToText, int& NewStyleNo) {
    Sender->OnParaStyleConversion(Sender, StyleNo, UserNo, AppliedToText, NewStyleNo);
  };
  Data->ApplyParaStyle(UserData, rvscParaStyleConversion, Recursive, true);
}

namespace edit_ops {
TRVStyleTemplate* TemplateOf(TCustomViroZereEdit* Editor, int TemplateNo) {
  TRVStyle* Sheet = Editor->GetStyle();
  // Null stands both for a negative number, meaning no template, and for a number that does not
  // exist. A non-null result also proves that the editor has a style sheet.
  if (!Sheet || TemplateNo < 0 || TemplateNo >= Sheet->StyleTemplates()->Count()) return nullptr;
  return Sheet->StyleTemplates()->Items(TemplateNo);
}

// Whether the selection covers whole paragraphs or runs over more than one.
bool SelectionCoversParagraphs(TRVEditRVData* Data) {
  int StartNo = -1, StartOffs = 0, EndNo = -1, EndOffs = 0;
  Data->GetSelectionBoundsEx(StartNo, StartOffs, EndNo, EndOffs, true);
  if (StartNo < 0) return false;
  // Bounds in different paragraphs are enough, even if both paragraphs are only partly selected.
  if (Data->GetFirstParaItem(StartNo) != Data->GetFirstParaItem(EndNo)) return true;
  int First = StartNo, Last = EndNo;
  Data->ExpandToPara(StartNo, EndNo, First, Last);
  // For a paragraph of items 4 to 6, a selection from the start of 4 to the end of 6 counts as
  // whole. One that starts in item 5, or part-way into item 4, does not.
  return StartNo == First && StartOffs <= Data->GetOffsBeforeItem(StartNo) && EndNo == Last &&
         EndOffs >= Data->GetOffsAfterItem(EndNo);
}
}  // namespace edit_ops

void TCustomViroZereEdit::ApplyStyleTemplate(int TemplateNo, bool Recursive) {
  // A negative number is let through even when templates are off, because it asks for formatting
  // to be cleared and not for a template.
  if (!GetUseStyleTemplates() && TemplateNo >= 0) {
    MessageBeep(0);
    return;
  }
  if (TCustomViroZereEdit* Top = GetTopLevelEditor(); Top != this) {
    Top->ApplyStyleTemplate(TemplateNo, Recursive);
    return;
  }
  TRVEditRVData* Data = GetEditRVData();
  TRVStyleTemplate* Template = edit_ops::TemplateOf(this, TemplateNo);
  const bool IsNormal = Template && Template->GetName() == u"Normal";
  // Cells selected in a table count as selected text: clearing the formatting clears theirs too.
  const bool Selected = Data->SelectionExists(false, true);
  // Normal of paragraph kind goes to paragraphs in any case, and a text template never does. Other
  // templates, and clearing, go to paragraphs if nothing is selected or the selection covers them;
  // for a few words inside one paragraph they format just those words.
  bool ToParagraphs = false;
  if (Template && Template->GetKind() == rvstkPara && IsNormal)
    ToParagraphs = true;
  else if (!Template || Template->GetKind() != rvstkText)
    ToParagraphs = !Selected || edit_ops::SelectionCoversParagraphs(Data);
  if (!BeforeChange(false)) return;
  Data->BeginUndoSequence(rvutStyleTemplate, true);
  // Clearing can make two passes, one over paragraphs and one over text. The group makes a single
  // undo take back both.
  Data->SetUndoGroupMode(true);
  edit_ops::RunProtected(
      [&] {
        if (ToParagraphs) {
          FCurStyleConversion = edit_ops::ParaTemplateCallback(true);
          Data->ApplyParaStyle(TemplateNo, rvscParaStyleTemplateReset, Recursive, true);
        }
        // Clearing (-1) with a whole paragraph selected runs both passes, with a few words only
        // this one, and without a selection only the paragraph pass. Each pass needs its own
        // callback set just before it.
        if (!ToParagraphs || (TemplateNo < 0 && Selected)) {
          // A text template applies itself; Normal as text formatting means none.
          const int T = IsNormal ? -1 : TemplateNo;
          FCurStyleConversion = edit_ops::TextTemplateCallback(true);
          Data->ApplyStyleConversion_(T, rvscTextStyleTemplateReset, Recursive);
        }
      },
      [&] { Data->SetUndoGroupMode(false); });
}

void TCustomViroZereEdit::ApplyParaStyleTemplate(int TemplateNo, bool ResetAdditionalFormatting, bool Recursive) {
  TRVStyleTemplate* Template = edit_ops::TemplateOf(this, TemplateNo);
  // A text template can't be applied to paragraphs and is refused with a beep. This is decided
  // before the redirect, against this editor's own style sheet.
  if ((!GetUseStyleTemplates() && TemplateNo >= 0) || (Template && Template->GetKind() == rvstkText)) {
    MessageBeep(0);
    return;
  }
  if (TCustomViroZereEdit* Top = GetTopLevelEditor(); Top != this) {
    Top->ApplyParaStyleTemplate(TemplateNo, ResetAdditionalFormatting, Recursive);
    return;
  }
  if (!BeforeChange(false)) return;
  TRVEditRVData* Data = GetEditRVData();
  Data->BeginUndoSequence(rvutStyleTemplate, true);
  FCurStyleConversion = edit_ops::ParaTemplateCallback(ResetAdditionalFormatting);
  Data->ApplyParaStyle(TemplateNo,
                       ResetAdditionalFormatting ? rvscParaStyleTemplateReset : rvscParaStyleTemplateNoReset,
                       Recursive, true);
}

void TCustomViroZereEdit::ApplyTextStyleTemplate(int TemplateNo, bool ResetAdditionalFormatting, bool Recursive) {
  if (!GetUseStyleTemplates() && TemplateNo >= 0) {
    MessageBeep(0);
    return;
  }
  if (TCustomViroZereEdit* Top = GetTopLevelEditor(); Top != this) {
    Top->ApplyTextStyleTemplate(TemplateNo, ResetAdditionalFormatting, Recursive);
    return;
  }
  TRVStyleTemplate* Template = edit_ops::TemplateOf(this, TemplateNo);
  // Only a pure paragraph template is refused, with Normal as the exception. GetStyle is reached
  // only when Template is not null, and TemplateOf returns a template only if there is a style
  // sheet.
  const bool Applies = TemplateNo < 0 || !Template || Template->GetKind() != rvstkPara ||
                       Template == GetStyle()->StyleTemplates()->NormalStyleTemplate();
  if (!Applies) {
    MessageBeep(0);
    return;
  }
  if (!BeforeChange(false)) return;
  TRVEditRVData* Data = GetEditRVData();
  Data->BeginUndoSequence(rvutStyleTemplate, true);
  // The callback and the conversion kind passed below must agree on resetting: the first does the
  // work for each style, the second tells the data which operation is running.
  FCurStyleConversion = edit_ops::TextTemplateCallback(ResetAdditionalFormatting);
  Data->ApplyStyleConversion_(TemplateNo,
                              ResetAdditionalFormatting ? rvscTextStyleTemplateReset : rvscTextStyleTemplateNoReset,
                              Recursive);
}

void TCustomViroZereEdit::ChangeStyleTemplates(TRVStyleTemplateCollection* NewStyleTemplates) {
  auto* Active = dynamic_cast<TCustomViroZereEdit*>(SRVGetActiveEditor(true));
  if (Active && Active != this) {
    // If another editor is active and shares this style sheet, the request is refused with a beep;
    // with a style sheet of its own, it gets the call instead. In both cases this editor's
    // templates stay as they are.
    if (Active->GetStyle() == GetStyle())
      GetEditRVData()->Beep();
    else
      Active->ChangeStyleTemplates(NewStyleTemplates);
    return;
  }
  if (!BeforeChange(false)) return;
  TRVEditRVData* Data = GetEditRVData();
  Data->BeginUndoSequence(rvutStyleTemplate, true);
  Data->ChangeStyleTemplates(NewStyleTemplates);
  // The step is closed before the change is reported. The full reformat comes last, since text and
  // paragraph styles may have changed anywhere in the document.
  Data->EndUndoSequence();
  Change();
  Reformat();
}

// The gate is asked on this editor, while the edit goes to the innermost one. The last argument
// tells the data's ApplyListStyle which operation is meant, and RemoveLists and ChangeListLevels
// use the same entry.
void TCustomViroZereEdit::ApplyListStyle(int AListNo, int AListLevel, int AStartFrom, bool AUseStartFrom,
                                         bool ARecursive) {
  if (!BeforeChange(false)) return;
  GetTopLevelEditor()->GetEditRVData()->ApplyListStyle(AListNo, AListLevel, AStartFrom, AUseStartFrom, ARecursive,
                                                       rvplopChange);
}

void TCustomViroZereEdit::RemoveLists(bool ARecursive) {
  if (!BeforeChange(false)) return;
  GetTopLevelEditor()->GetEditRVData()->ApplyListStyle(-1, -1, -1, false, ARecursive, rvplopRemove);
}

void TCustomViroZereEdit::ChangeListLevels(int LevelDelta) {
  if (!BeforeChange(false)) return;
  // For this operation the second argument is a signed difference and not a level, and the list
  // number and start value are passed as -1. Tables inside the selection are not entered, as the
  // recursive flag is false.
  GetTopLevelEditor()->GetEditRVData()->ApplyListStyle(-1, LevelDelta, -1, false, false, rvplopLevel);
}

// ---- deletion ----

void TCustomViroZereEdit::DeleteSelection() {
  // Passes the call down one level at a time: a cell editor inside a cell is reached by the same
  // test in the inner call.
  if (TCustomViroZereEdit* Inplace = edit_ops::InplaceEditOf(this)) {
    Inplace->DeleteSelection();
    return;
  }
  TRVEditRVData* Data = GetEditRVData();
  // The selection is tested first, so that a call with nothing selected does not bother the gate.
  if (!Data->SelectionExists(true, true) || !BeforeChange(false)) return;
  Data->DeleteSelection_();
  Invalidate();
}

// Answers for the innermost editor. The insertions redirect before they ask, so the answer
// concerns the same document whose selection they are about to delete.
bool TCustomViroZereEdit::CanDelete() { return GetTopLevelEditor()->GetEditRVData()->CanDelete(); }
