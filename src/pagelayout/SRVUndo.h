// Undo of the page-layout editor. The control has several inner editors (main, header, footer,
// note), each with an undo history of its own, and the user works in one at a time:
// - a page-property change (margins, header and footer distances, page size, orientation, format,
//   mirror margins, facing pages, title page) is a step of the main editor's history
//   (TSRVUndoFloatProp, TSRVUndoIntProp); undoing it sets the old value back and repaginates;
// - a step recorded by another inner editor leaves a placeholder in the active editor's history
//   (TSRVUndoRedirect), whose undo undoes the real step there;
// - the edits made in a note's editor become one step of the editor holding the note when they
//   are written back into the note (TSRVUndoNoteText), which puts the note's text back;
// - the header, footer and note editors (TSRVSubDocViroZereEdit) answer Undo and Redo from the
//   editor that owns their document when they have no step of their own.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/editor/RVEdit.h"
#include "engine/editor/RVEditRVData.h"
#include "engine/editor/RVUndo.h"
#include "engine/foundation/RVClasses.h"

// The page lengths an undo step can restore (extended floats in the control's UnitsProgram).
enum TSRVFloatProperty : std::uint8_t {
  srvfpPPLeftMargin,
  srvfpPPRightMargin,
  srvfpPPTopMargin,
  srvfpPPBottomMargin,
  srvfpPPHeaderY,
  srvfpPPFooterY,
  srvfpPPPageWidth,
  srvfpPPPageHeight
};
// The other page settings, read and written as integers (ordinals, 0 or 1 for the switches).
enum TSRVIntProperty : std::uint8_t {
  srvipPPOrientation,
  srvipPPPageFormat,
  srvipPPMirrorMargins,
  srvipPPFacingPages,
  srvipPPTitlePage
};

class TSRVUndoFloatProp : public TRVUndoInfo {
 public:
  TSRVUndoFloatProp() { Action = rvuProperty; }
  bool RequiresFormat() override { return true; }
  bool RequiresFullReformat2(TCustomRVData* /*RVData*/) override { return true; }
  void Undo(TCustomRVData* RVData) override;
  TSRVFloatProperty Prop = srvfpPPLeftMargin;
  long double OldValue = 0;
};

class TSRVUndoIntProp : public TRVUndoInfo {
 public:
  TSRVUndoIntProp() { Action = rvuProperty; }
  bool RequiresFormat() override { return true; }
  bool RequiresFullReformat2(TCustomRVData* /*RVData*/) override { return true; }
  void Undo(TCustomRVData* RVData) override;
  TSRVIntProperty Prop = srvipPPOrientation;
  std::int32_t OldValue = 0;
};

// Stands in the active editor's history for a step another inner editor holds.
class TSRVUndoRedirect : public TRVUndoInfo {
 public:
  TSRVUndoRedirect() = default;
  TSRVUndoRedirect(const TSRVUndoRedirect&) = delete;
  TSRVUndoRedirect& operator=(const TSRVUndoRedirect&) = delete;
  ~TSRVUndoRedirect() override;
  bool RequiresFormat() override { return false; }
  void Undo(TCustomRVData* RVData) override;
  // The editor holding the real step, followed until it is freed (a note editor goes when its
  // note closes, and a later one may be made at the same address): nil from then on.
  void SetOtherEditor(TCustomViroZereEdit* Editor);
  TCustomViroZereEdit* OtherEditor = nullptr;  // not owned; set through SetOtherEditor
};

// The text a note had before its editor wrote the edits back into it, a step of the editor
// holding the note: undoing puts the text back, recording the text it replaces for the redo. The
// note is the one the document holds at that address (a note no longer numbered there is left
// alone).
class TSRVUndoNoteText : public TRVUndoInfo {
 public:
  TSRVUndoNoteText() { Action = rvuMisc; }
  bool RequiresFormat() override { return false; }
  bool RequiresRepagination(TCustomRVData* /*RVData*/) override { return true; }
  void Undo(TCustomRVData* RVData) override;
  TCustomRVItemInfo* Note = nullptr;  // not owned
  std::unique_ptr<TRVMemoryStream> Text;
};

// Records the note's Text (the note's document saved in RVF) as the step that replaced it in
// RVData's current list (nothing when RVData records nowhere).
void AddNoteTextUndo(TRVEditRVData* RVData, TCustomRVItemInfo* Note, std::unique_ptr<TRVMemoryStream> Text);

// Puts a placeholder for a step of OtherEditor into RVData's current list (Destination: where
// RVData records; udNone adds nothing).
void AddUndoRedirect(TRVEditRVData* RVData, TCustomViroZereEdit* OtherEditor, TRVUndoDest Destination);

// The class of the header, footer and note editors: without a step of its own, Undo and Redo
// reach the editor that owns the document being edited.
class TSRVSubDocViroZereEdit : public TViroZereEdit {
 public:
  explicit TSRVSubDocViroZereEdit(TComponent* AOwner) : TViroZereEdit(AOwner) {}
  void DoUndo(bool AllowMessages) override;
  void DoRedo(bool AllowMessages) override;
  TRVUndoType UndoAction() override;
  TRVUndoType RedoAction() override;
  TRVUnicodeString UndoName() override;
  TRVUnicodeString RedoName() override;
  void ClearRedo() override;

 private:
  // The editor's own step, else (the editor left for the owner) the owner's.
  void PerformOwnOrOwners(bool Redo, bool AllowMessages);
  // The text before the first of the editor's steps was undone: what redoing them gives back.
  std::unique_ptr<TRVMemoryStream> FRedoneText;
};
