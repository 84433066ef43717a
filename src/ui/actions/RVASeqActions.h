// Numbered sequences: inserting a sequence field at the caret, and a caption paragraph (label,
// live number, text) above or below the selected picture or table; and the size and position
// defaults of the box-inserting commands (sidenotes and text boxes).
#pragma once

#include <functional>

#include "engine/document/RVFloatingBox.h"
#include "ui/actions/RVActions.h"

class TCustomRVItemInfo;

class TrvActionInsertNumSequence : public TrvAction {
  TAVRELO_PERSISTENT(TrvActionInsertNumSequence, TrvAction)
 public:
  explicit TrvActionInsertNumSequence(TComponent* AOwner);
  void UpdateTarget(TObject* Target) override;
  bool AllowedInTextUI() const override { return false; }

  UnicodeString SeqName;
  int NumberType = 0;  // TRVSeqType
  bool UseDefaults = true;

 protected:
  // On the first execution: the default counter in the default panel's language, decimal.
  void ApplyDefaults();
  TRVAMessageID FDefaultCounter;
};

class TrvActionInsertNumber : public TrvActionInsertNumSequence {
  TAVRELO_PERSISTENT(TrvActionInsertNumber, TrvActionInsertNumSequence)
 public:
  explicit TrvActionInsertNumber(TComponent* AOwner);
  void ExecuteTarget(TObject* Target) override;
};

class TrvActionInsertCaption : public TrvActionInsertNumSequence {
  TAVRELO_PERSISTENT(TrvActionInsertCaption, TrvActionInsertNumSequence)
 public:
  explicit TrvActionInsertCaption(TComponent* AOwner);
  void UpdateTarget(TObject* Target) override;
  void ExecuteTarget(TObject* Target) override;
  // Whether the object at the caret (the only selected item, when there is a selection) takes a
  // caption: a picture or a table in the text (not floating), or what OnCanApply accepts.
  bool CanInsertCaption(TCustomViroZereEdit* Editor);
  // Writes the caption paragraph for the object at the caret of the top-level editor of Editor,
  // as one undo step; the caption text follows the label and the number.
  void InsertCaption(TCustomViroZereEdit* Editor, const UnicodeString& CaptionText);

  bool InsertAbove = false;
  bool ExcludeLabel = false;
  std::function<void(TObject* Sender, TCustomViroZereEdit* Editor, bool& CanApply, TCustomRVItemInfo* Item)> OnCanApply;
};

// The size and position defaults of a box-inserting command; the owner is that command.
class TRVABoxProperties : public TRVBoxProperties {
 public:
  explicit TRVABoxProperties(TComponent* AOwner) : FOwner(AOwner) {}
  TComponent* Owner() const { return FOwner; }

 private:
  TComponent* FOwner;
};

class TRVABoxPosition : public TRVBoxPosition {
 public:
  explicit TRVABoxPosition(TComponent* AOwner) : FOwner(AOwner) {}
  TComponent* Owner() const { return FOwner; }

 private:
  TComponent* FOwner;
};

// A sidenote sits at the right of the main text area beside its paragraph, 20 % of the page wide.
class TRVASidenoteBoxPosition : public TRVABoxPosition {
 public:
  explicit TRVASidenoteBoxPosition(TComponent* AOwner);
};
class TRVASidenoteBoxProperties : public TRVABoxProperties {
 public:
  explicit TRVASidenoteBoxProperties(TComponent* AOwner);
};
// A text box is centred in the main text area, 20 units below its line, 20 % of the page wide.
class TRVASimpleTextBoxPosition : public TRVABoxPosition {
 public:
  explicit TRVASimpleTextBoxPosition(TComponent* AOwner);
};
class TRVASimpleTextBoxProperties : public TRVABoxProperties {
 public:
  explicit TRVASimpleTextBoxProperties(TComponent* AOwner);
};
