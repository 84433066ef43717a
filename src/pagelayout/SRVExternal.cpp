// External editors and style sheets of the page-layout editor: the program's own main, header and
// footer editors and style sheets used instead of the internal ones, the header, footer and note
// style sheets kept subordinate to the main one, the spelling event shared by every editor, and
// the conversion of every document to other units.
#include <algorithm>
#include <vector>

#include "engine/editor/RVEdit.h"
#include "engine/viewer/RVRootData.h"
#include "pagelayout/SRVSubDocuments.h"
#include "pagelayout/SclRView.h"

void TSViroZereEdit::SubordinateStyleSheets() {
  TCustomViroZereEdit* E = FViroZereEdit;
  if (!E || !E->GetStyle()) return;
  TRVStyle* main = E->GetStyle();
  main->SetMainRVStyle(nullptr);
  for (TCustomViroZereEdit* e : {FRVHeader, FRVFooter, FRVNote}) {
    if (!e) continue;
    if (e->GetStyle() && e->GetStyle() != main) e->GetStyle()->SetMainRVStyle(main);
    e->SetUseStyleTemplates(E->GetUseStyleTemplates());
    e->SetStyleTemplateInsertMode(E->GetStyleTemplateInsertMode());
  }
}

void TSViroZereEdit::ForgetExternalStyle(TRVStyle*& Field) {
  if (Field) Field->RemoveFreeNotification(&Field);
  Field = nullptr;
}

void TSViroZereEdit::SetExternalRVH(TCustomViroZereEdit* Value) {
  if (Value == FExternalRVH) return;
  // Binding the header editor: the program's one, or none until the header is shown again.
  SetRVHeader(Value);
  FExternalRVH = Value;
  SubordinateStyleSheets();
}

void TSViroZereEdit::SetExternalRVF(TCustomViroZereEdit* Value) {
  if (Value == FExternalRVF) return;
  SetRVFooter(Value);
  FExternalRVF = Value;
  SubordinateStyleSheets();
}

void TSViroZereEdit::SetExternalRVN(TCustomViroZereEdit* Value) {
  if (Value == FExternalRVN) return;
  // The program takes its editor back: notes no longer open in it.
  if (FExternalRVN && FRVNote == FExternalRVN) LeaveNoteEditor(FExternalRVN, true);
  UnhookNoteEditor(FExternalRVN);
  FExternalRVN = Value;
  // The note editor writes with the main style sheet and spells with the control.
  if (Value && FViroZereEdit && FViroZereEdit->GetStyle() && Value->GetStyle() != FViroZereEdit->GetStyle())
    Value->SetStyle(FViroZereEdit->GetStyle());
  if (Value && OnSpellingCheck) SetOnSpellingCheck(OnSpellingCheck);
  SubordinateStyleSheets();
}

void TSViroZereEdit::SetExternalRVStyle(TRVStyle* Value) {
  if (Value == FExternalRVStyle) return;
  ForgetExternalStyle(FExternalRVStyle);
  FExternalRVStyle = Value;
  if (Value) Value->FreeNotification(&FExternalRVStyle, [this] { Notification(FExternalRVStyle, opRemove); });
  TRVStyle* sheet = Value ? Value : FInternalRVStyle.get();
  // A document read while loading must not refer to the sheet it was read with.
  if (ComponentState().Contains(csLoading) && FViroZereEdit) FViroZereEdit->Clear();
  for (TCustomViroZereEdit* e : {FViroZereEdit, RVNPaint, FRVNote})
    if (e && e->GetStyle() != sheet) e->SetStyle(sheet);
  SubordinateStyleSheets();
}

void TSViroZereEdit::SetExternalRVStyleHeader(TRVStyle* Value) {
  if (Value == FExternalRVStyleHeader) return;
  ForgetExternalStyle(FExternalRVStyleHeader);
  FExternalRVStyleHeader = Value;
  if (Value)
    Value->FreeNotification(&FExternalRVStyleHeader, [this] { Notification(FExternalRVStyleHeader, opRemove); });
  if (FRVHeader) {
    if (ComponentState().Contains(csLoading)) FRVHeader->Clear();
    FRVHeader->SetStyle(Value ? Value : FInternalRVStyleHeader.get());
  }
  SubordinateStyleSheets();
}

void TSViroZereEdit::SetExternalRVStyleFooter(TRVStyle* Value) {
  if (Value == FExternalRVStyleFooter) return;
  ForgetExternalStyle(FExternalRVStyleFooter);
  FExternalRVStyleFooter = Value;
  if (Value)
    Value->FreeNotification(&FExternalRVStyleFooter, [this] { Notification(FExternalRVStyleFooter, opRemove); });
  if (FRVFooter) {
    if (ComponentState().Contains(csLoading)) FRVFooter->Clear();
    FRVFooter->SetStyle(Value ? Value : FInternalRVStyleFooter.get());
  }
  SubordinateStyleSheets();
}

void TSViroZereEdit::SetOnSpellingCheck(decltype(TCustomViroZereEdit::OnSpellingCheck) Value) {
  // The editors' workers call this event through their forwarders.
  const TRVLiveSpellingPause pause = PauseLiveSpelling();
  OnSpellingCheck = std::move(Value);
  // The main editor gets the forwarder with the control's handler and loses it with it, unless
  // the editor has a handler of its own (then the forwarder stays) or was given one directly.
  if (TCustomViroZereEdit* m = FViroZereEdit; m && !FStoredOnSpellingCheck) {
    if (OnSpellingCheck && !m->OnSpellingCheck) {
      m->OnSpellingCheck = [this](TObject* Sender, const TRVUnicodeString& Word, int StyleNo, bool& Misspelled) {
        if (OnSpellingCheck) OnSpellingCheck(Sender, Word, StyleNo, Misspelled);
      };
      FSpellingForwarded = true;
    } else if (!OnSpellingCheck && FSpellingForwarded) {
      m->OnSpellingCheck = nullptr;
      FSpellingForwarded = false;
    }
  }
  // The main editor's forwarder (installed when it was bound) calls its own remembered handler,
  // then this event: assigning the event again never makes the forwarder remember itself. The
  // other editors call the same pair while the event is set.
  for (TCustomViroZereEdit* e : {FRVNote, FRVHeader, FRVFooter, FExternalRVN}) {
    if (!e || e == FViroZereEdit) continue;
    if (OnSpellingCheck)
      e->OnSpellingCheck = [this](TObject* Sender, const TRVUnicodeString& Word, int StyleNo, bool& Misspelled) {
        if (FStoredOnSpellingCheck) FStoredOnSpellingCheck(Sender, Word, StyleNo, Misspelled);
        if (OnSpellingCheck) OnSpellingCheck(Sender, Word, StyleNo, Misspelled);
      };
    else
      e->OnSpellingCheck = nullptr;
  }
}

void TSViroZereEdit::ConvertToDifferentUnits(TRVStyleUnits NewUnits) {
  TCustomViroZereEdit* E = FViroZereEdit;
  TRVStyle* main = E ? E->GetStyle() : nullptr;
  std::vector<TRVStyle*> done;
  auto sheet = [&](TRVStyle* S) {
    if (!S || std::find(done.begin(), done.end(), S) != done.end()) return;
    done.push_back(S);
    S->ConvertToDifferentUnits(NewUnits);
  };
  auto doc = [&](TCustomViroZereEdit* e) {
    if (e && e->GetRVData() && e->GetStyle()) e->GetRVData()->ConvertToDifferentUnits(NewUnits, e->GetStyle(), true);
  };
  // Documents are converted while their sheets still give the old units; each sheet once.
  for (TCustomViroZereEdit* e : {FRVHeader, FRVFooter, RVHFPaint}) {
    doc(e);
    if (e) sheet(e->GetStyle());
  }
  for (TCustomViroZereEdit* e : {FRVNote, RVNPaint}) {
    doc(e);
    if (e && e->GetStyle() != main) sheet(e->GetStyle());
  }
  doc(E);
  sheet(main);
  // The bands' documents, which a file is read into before the band editors show them: read in
  // other units than their editors', their lengths would be taken in the editors' units.
  GetSubDocuments()->ConvertToDifferentUnits(NewUnits);
}

void TSViroZereEdit::Notification(TObject* AComponent, TOperation Operation) {
  if (Operation != opRemove || !AComponent) return;
  if (AComponent == ScrollBarH) {
    ScrollBarH = nullptr;
  } else if (AComponent == ScrollBarV) {
    ScrollBarV = nullptr;
  } else if (AComponent == FExternalRV) {
    SetExternalRV(nullptr);
  } else if (AComponent == FExternalRVStyle) {
    // The sheet is going: no notification to take back.
    FExternalRVStyle->RemoveFreeNotification(&FExternalRVStyle);
    SetExternalRVStyle(nullptr);
  } else if (AComponent == FExternalRVH) {
    SetExternalRVH(nullptr);
  } else if (AComponent == FExternalRVF) {
    SetExternalRVF(nullptr);
  } else if (AComponent == FExternalRVStyleHeader) {
    SetExternalRVStyleHeader(nullptr);
  } else if (AComponent == FExternalRVStyleFooter) {
    SetExternalRVStyleFooter(nullptr);
  } else if (AComponent == FExternalRVN) {
    if (FRVNote == FExternalRVN) LeaveNoteEditor(FExternalRVN, false);
    ForgetHookedNoteEditor(AComponent);
    FExternalRVN = nullptr;
  }
}
