// A footnote as documents of the tests hold one: the note item at the end of Doc's current
// paragraph, its text the note's reference mark followed by Text.
#pragma once

#include "engine/document/CustomRVData.h"
#include "engine/document/RVNoteItems.h"

inline TRVFootnoteItemInfo* AddFootnote(TCustomRVData& Doc, const char16_t* Text) {
  auto* note = new TRVFootnoteItemInfo(&Doc);
  note->ParaNo = -1;
  Doc.AddItem(u"", note);
  TRVNoteData* text = note->GetDocument();
  text->AddItem(u"", new TRVNoteReferenceItemInfo(text));
  text->AddNL(Text, 0, -1);
  return note;
}
