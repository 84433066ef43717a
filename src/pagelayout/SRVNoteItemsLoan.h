// A note's items lent to the paint editor for the time of a measuring or a drawing.
#pragma once

#include "pagelayout/SclRView.h"

// Gives Note's items back to the note when it goes, when Editor is the paint editor they were
// lent to (the open note's editor, which holds its own, keeps them), also when an exception
// passes.
struct TSRVNoteItemsLoan {
  TSViroZereEdit* Owner;
  TCustomViroZereEdit* Editor;
  TCustomRVItemInfo* Note;
  ~TSRVNoteItemsLoan() {
    if (Editor == Owner->RVNPaint) Owner->GiveBackNoteItems(Editor, Note);
  }
};
