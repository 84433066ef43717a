// What the interface's commands ask of a control whose main editor may be laid out in parts (the page-layout
// editor lays out the first pages before the rest): its active editor without finishing the
// layout, for the actions' idle update, which reads only what the part laid out holds (the caret,
// a selection in it, the undo lists, the styles at the caret). A command that runs asks the
// control's SRVGetActiveEditor, which finishes the layout first.
#pragma once

class TCustomRVControl;

class IRVLayoutInParts {
 public:
  // The editor SRVGetActiveEditor(MainDoc) answers, with a pending layout left as it is.
  virtual TCustomRVControl* SRVGetActiveEditorAsLaidOut(bool MainDoc) = 0;

 protected:
  ~IRVLayoutInParts() = default;
};
