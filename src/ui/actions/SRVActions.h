// The page-layout editor's own commands: printing through the page printer, page setup, the three
// layouts (print, web, draft), zoom, orientation, page format, switching between the main text,
// the header and the footer, going to the notes and back, the thumbnails, the preview, the line
// numbers, and the insertion of footnotes, endnotes, sidenotes and text boxes. Every command works
// on a page-layout editor: its own Control, else the panel's default control, else the focused
// control (an inner editor answers as its page-layout editor).
//
// A command that changes the document (orientation, page format, page setup, a new note or box)
// makes one undo step of the editor it changes; one that changes only the view (layout, zoom,
// header and footer, going to notes, thumbnails, preview) makes none.
#pragma once

#include <functional>
#include <memory>

#include "pagelayout/SRVPageProperty.h"
#include "ui/actions/RVAFileActions.h"
#include "ui/actions/RVANoteHelper.h"
#include "ui/actions/RVASeqActions.h"
#include "ui/actions/RVActions.h"
#include "ui/actions/SRVAThumbnailStrip.h"
#include "ui/texts/SRVAMessageIDs.h"

class TSViroZereEdit;
class TCustomRVData;
class TCustomRVItemInfo;
class TCustomRVNoteItemInfo;
class TFont;

// The page-layout record of a document: one zoom per layout, so that switching layout brings back
// the zoom last used in it. The web layout keeps no zoom mode.
class TsrvaDocumentInfo : public TrvaDocumentInfo {
 public:
  float PrintZoomPercent = 100, WebZoomPercent = 100, DraftZoomPercent = 100;
  TRVZoomMode PrintZoomMode = rvzmPageWidth, DraftZoomMode = rvzmPageWidth;
  // The editor's current zoom goes into the slot of its current layout, or comes back from it.
  void SaveZoomForLayout(TSViroZereEdit* Editor);
  void RestoreZoomForLayout(TSViroZereEdit* Editor);
  // After New or Open: the print and draft zooms become the editor's current one.
  void Update() override;
};

// The page-layout editor a control stands for (itself, or the one owning an inner editor).
TSViroZereEdit* SRVOfControl(TObject* Control);

class TsrvAction : public TrvCustomAction {
  TAVRELO_PERSISTENT(TsrvAction, TrvCustomAction)
 public:
  explicit TsrvAction(TComponent* AOwner);
  ~TsrvAction() override;
  TSViroZereEdit* GetControl() const { return FControl; }
  void SetControl(TSViroZereEdit* Value);
  virtual bool AllowedInTextUI() const { return true; }
  // The page-layout editor the command works on for Target; null when there is none.
  TSViroZereEdit* GetTargetSRV(TObject* Target) const;
  bool HandlesTarget(TObject* Target) override;
  void UpdateTarget(TObject* Target) override;
  void Localize() override;
  // ActionsEnabled and not Disabled.
  bool IsUsable() const;

 protected:
  // The editor for Target: EInvalidCast when Target stands for no page-layout editor.
  TSViroZereEdit* TargetSRV(TObject* Target) const;
  TSViroZereEdit* FControl = nullptr;
  TSRVAMessageID FSRVMessageID = srvam_Empty;
};

// The commands that keep per-document state in the document records (those of ActionSave, the
// save command; none: no record is kept).
class TsrvCustomActionThatNeedsDocProps : public TsrvAction {
  TAVRELO_PERSISTENT(TsrvCustomActionThatNeedsDocProps, TsrvAction)
 public:
  using TsrvAction::TsrvAction;
  TrvActionSave* GetActionSave() const { return FActionSave; }
  void SetActionSave(TrvActionSave* Value) { FActionSave = Value; }
  TsrvaDocumentInfo* GetDocumentInfo(TSViroZereEdit* Editor) const;

 protected:
  // Holds the editor in page view with a fixed width and painting off while it prints or sets
  // pages up; RestoreDocProps puts everything back (the page size only when asked).
  void PrepareDocProps(TSViroZereEdit* Editor);
  void RestoreDocProps(TSViroZereEdit* Editor, bool RestorePageSize);

 private:
  TrvActionSave* FActionSave = nullptr;
  bool FOldAutoWidth = false, FOldPageViewMode = true, FOldModified = false;
  TSRVPageFormat FOldPageFormat = srvfmA4;
  TRVLength FOldPageWidth = 0, FOldPageHeight = 0;
  std::function<void(TObject*)> FOldOnChange;
};

class TsrvCustomPrintAction : public TsrvCustomActionThatNeedsDocProps {
  TAVRELO_PERSISTENT(TsrvCustomPrintAction, TsrvCustomActionThatNeedsDocProps)
 public:
  using TsrvCustomActionThatNeedsDocProps::TsrvCustomActionThatNeedsDocProps;
  UnicodeString Title;
  // Usable; with no printer installed the job goes to a PDF file the person names in the
  // print dialog, so the command stays enabled.
  void UpdateTarget(TObject* Target) override;

 protected:
  // Prints pages First..Last (0: all) of Editor through the page printer.
  void PrintThrough(TSViroZereEdit* Editor, int First, int Last, int Copies, bool Collate);
};

class TsrvActionQuickPrint : public TsrvCustomPrintAction {
  TAVRELO_PERSISTENT(TsrvActionQuickPrint, TsrvCustomPrintAction)
 public:
  explicit TsrvActionQuickPrint(TComponent* AOwner);
  // Without a printer the print dialog asks for the PDF file (its only choice).
  void ExecuteTarget(TObject* Target) override;
};

class TsrvActionPrint : public TsrvCustomPrintAction {
  TAVRELO_PERSISTENT(TsrvActionPrint, TsrvCustomPrintAction)
 public:
  explicit TsrvActionPrint(TComponent* AOwner);
  void ExecuteTarget(TObject* Target) override { Print(TargetSRV(Target)); }
  // False when there is nothing to print or the dialog was cancelled.
  bool Print(TSViroZereEdit* Editor);
};

class TsrvActionPageSetup : public TsrvCustomActionThatNeedsDocProps {
  TAVRELO_PERSISTENT(TsrvActionPageSetup, TsrvCustomActionThatNeedsDocProps)
 public:
  explicit TsrvActionPageSetup(TComponent* AOwner);
  void ExecuteTarget(TObject* Target) override;
  TNotifyEvent OnChange;
};

class TsrvActionCustomLayout : public TsrvCustomActionThatNeedsDocProps {
  TAVRELO_PERSISTENT(TsrvActionCustomLayout, TsrvCustomActionThatNeedsDocProps)
 public:
  using TsrvCustomActionThatNeedsDocProps::TsrvCustomActionThatNeedsDocProps;
  void ExecuteTarget(TObject* Target) override;
  void UpdateTarget(TObject* Target) override;
  TNotifyEvent OnExecuted;

 protected:
  virtual void ApplyLayout(TSViroZereEdit* Editor) = 0;
  virtual bool IsCurrentLayout(TSViroZereEdit* Editor) const = 0;
};

class TsrvActionLayoutPrint : public TsrvActionCustomLayout {
  TAVRELO_PERSISTENT(TsrvActionLayoutPrint, TsrvActionCustomLayout)
 public:
  explicit TsrvActionLayoutPrint(TComponent* AOwner);
  int BoundLeftRight = 20;
  TColor Color = 0x99A8AC;
  bool HeaderVisible = true, FooterVisible = true;

 protected:
  void ApplyLayout(TSViroZereEdit* Editor) override;
  bool IsCurrentLayout(TSViroZereEdit* Editor) const override;
};

class TsrvActionLayoutWeb : public TsrvActionCustomLayout {
  TAVRELO_PERSISTENT(TsrvActionLayoutWeb, TsrvActionCustomLayout)
 public:
  explicit TsrvActionLayoutWeb(TComponent* AOwner);

 protected:
  void ApplyLayout(TSViroZereEdit* Editor) override;
  bool IsCurrentLayout(TSViroZereEdit* Editor) const override;
};

class TsrvActionLayoutDraft : public TsrvActionCustomLayout {
  TAVRELO_PERSISTENT(TsrvActionLayoutDraft, TsrvActionCustomLayout)
 public:
  explicit TsrvActionLayoutDraft(TComponent* AOwner);
  int BoundLeftRight = 20;

 protected:
  void ApplyLayout(TSViroZereEdit* Editor) override;
  bool IsCurrentLayout(TSViroZereEdit* Editor) const override;
};

class TsrvActionPageFormat : public TsrvCustomActionThatNeedsDocProps {
  TAVRELO_PERSISTENT(TsrvActionPageFormat, TsrvCustomActionThatNeedsDocProps)
 public:
  explicit TsrvActionPageFormat(TComponent* AOwner);
  TSRVPageFormat GetPageFormat() const { return FPageFormat; }
  void SetPageFormat(TSRVPageFormat Value);
  // The size of a custom format, in Units.
  TRVLength GetPageWidth() const { return FPageWidth; }
  void SetPageWidth(TRVLength Value);
  TRVLength GetPageHeight() const { return FPageHeight; }
  void SetPageHeight(TRVLength Value);
  TRVUnits GetUnits() const { return FUnits; }
  void SetUnits(TRVUnits Value);
  void ExecuteTarget(TObject* Target) override;
  void UpdateTarget(TObject* Target) override;
  void Localize() override;

 private:
  TSRVPageFormat FPageFormat = srvfmA4;
  TRVLength FPageWidth = 210, FPageHeight = 297;
  TRVUnits FUnits = rvuMillimeters;
};

class TsrvActionPreview : public TsrvAction {
  TAVRELO_PERSISTENT(TsrvActionPreview, TsrvAction)
 public:
  explicit TsrvActionPreview(TComponent* AOwner);
  void ExecuteTarget(TObject* Target) override;
  void UpdateTarget(TObject* Target) override;
};

class TsrvActionCustomZoom : public TsrvAction {
  TAVRELO_PERSISTENT(TsrvActionCustomZoom, TsrvAction)
 public:
  using TsrvAction::TsrvAction;
  void ExecuteTarget(TObject* Target) override;
  void UpdateTarget(TObject* Target) override;

 protected:
  float FZoomPercent = 100;
  TRVZoomMode FZoomMode = rvzmCustom;
};

class TsrvActionZoom : public TsrvActionCustomZoom {
  TAVRELO_PERSISTENT(TsrvActionZoom, TsrvActionCustomZoom)
 public:
  explicit TsrvActionZoom(TComponent* AOwner);
  float GetZoomPercent() const { return FZoomPercent; }
  void SetZoomPercent(float Value);
  void Localize() override;
};

class TsrvActionZoomPageWidth : public TsrvActionCustomZoom {
  TAVRELO_PERSISTENT(TsrvActionZoomPageWidth, TsrvActionCustomZoom)
 public:
  explicit TsrvActionZoomPageWidth(TComponent* AOwner);
};

class TsrvActionZoomFullPage : public TsrvActionCustomZoom {
  TAVRELO_PERSISTENT(TsrvActionZoomFullPage, TsrvActionCustomZoom)
 public:
  explicit TsrvActionZoomFullPage(TComponent* AOwner);
};

class TsrvActionCustomOrientation : public TsrvAction {
  TAVRELO_PERSISTENT(TsrvActionCustomOrientation, TsrvAction)
 public:
  using TsrvAction::TsrvAction;
  void ExecuteTarget(TObject* Target) override;
  void UpdateTarget(TObject* Target) override;

 protected:
  TPrinterOrientation FOrientation = poPortrait;
};

class TsrvActionOrientationPortrait : public TsrvActionCustomOrientation {
  TAVRELO_PERSISTENT(TsrvActionOrientationPortrait, TsrvActionCustomOrientation)
 public:
  explicit TsrvActionOrientationPortrait(TComponent* AOwner);
};

class TsrvActionOrientationLandscape : public TsrvActionCustomOrientation {
  TAVRELO_PERSISTENT(TsrvActionOrientationLandscape, TsrvActionCustomOrientation)
 public:
  explicit TsrvActionOrientationLandscape(TComponent* AOwner);
};

class TsrvActionEditHeader : public TsrvAction {
  TAVRELO_PERSISTENT(TsrvActionEditHeader, TsrvAction)
 public:
  explicit TsrvActionEditHeader(TComponent* AOwner);
  bool AllowedInTextUI() const override { return false; }
  void ExecuteTarget(TObject* Target) override;
  void UpdateTarget(TObject* Target) override;
};

class TsrvActionEditFooter : public TsrvAction {
  TAVRELO_PERSISTENT(TsrvActionEditFooter, TsrvAction)
 public:
  explicit TsrvActionEditFooter(TComponent* AOwner);
  bool AllowedInTextUI() const override { return false; }
  void ExecuteTarget(TObject* Target) override;
  void UpdateTarget(TObject* Target) override;
};

class TsrvActionEditMain : public TsrvAction {
  TAVRELO_PERSISTENT(TsrvActionEditMain, TsrvAction)
 public:
  explicit TsrvActionEditMain(TComponent* AOwner);
  void ExecuteTarget(TObject* Target) override;
  void UpdateTarget(TObject* Target) override;
};

class TsrvActionReturnToNote : public TsrvAction {
  TAVRELO_PERSISTENT(TsrvActionReturnToNote, TsrvAction)
 public:
  explicit TsrvActionReturnToNote(TComponent* AOwner);
  bool AllowedInTextUI() const override { return false; }
  void ExecuteTarget(TObject* Target) override;
  void UpdateTarget(TObject* Target) override;
};

class TsrvActionEditNote : public TsrvAction {
  TAVRELO_PERSISTENT(TsrvActionEditNote, TsrvAction)
 public:
  explicit TsrvActionEditNote(TComponent* AOwner);
  bool AllowedInTextUI() const override { return false; }
  void ExecuteTarget(TObject* Target) override;
  void UpdateTarget(TObject* Target) override;
};

class TsrvActionLineNumbers : public TsrvAction {
  TAVRELO_PERSISTENT(TsrvActionLineNumbers, TsrvAction)
 public:
  explicit TsrvActionLineNumbers(TComponent* AOwner);
  void ExecuteTarget(TObject* Target) override;
  void UpdateTarget(TObject* Target) override;
};

class TsrvActionThumbnails : public TsrvAction {
  TAVRELO_PERSISTENT(TsrvActionThumbnails, TsrvAction)
 public:
  explicit TsrvActionThumbnails(TComponent* AOwner);
  ISRVThumbnailStrip* PageScroll = nullptr;  // not owned
  void ExecuteTarget(TObject* Target) override;
  void UpdateTarget(TObject* Target) override;
  TNotifyEvent OnExecuted;
};

// Inserts a note at the caret of the active editor as one undo step of that editor and opens it in
// the note editor with the caret at the end of its text. While a note is being edited it inserts
// a reference to that note's number instead. The reference and the note's text take the styles
// the note helper gives (its templates when the editor uses style templates).
class TsrvActionInsertNote : public TsrvAction {
  TAVRELO_PERSISTENT(TsrvActionInsertNote, TsrvAction)
 public:
  explicit TsrvActionInsertNote(TComponent* AOwner);
  ~TsrvActionInsertNote() override;
  bool AllowedInTextUI() const override { return false; }
  // Footnotes and endnotes cannot go into headers and footers; boxes can.
  virtual bool AllowedInHeaderFooter() const { return false; }
  // The font of the note's text when the editor uses no style templates.
  const TFont& GetFont() const { return FNoteHelper->GetFont(); }
  void SetFont(const TFont& Value) { FNoteHelper->SetFont(Value); }
  TrvActionNoteHelper* GetNoteHelper() const { return FNoteHelper.get(); }
  void ExecuteTarget(TObject* Target) override;
  void UpdateTarget(TObject* Target) override;
  // A new note of this command's kind for Editor: numbered from 1, no reset, its number in the
  // reference style made from the editor's current text style. Boxes take their size and place.
  virtual std::unique_ptr<TCustomRVNoteItemInfo> CreateNote(TCustomViroZereEdit* Editor);

 protected:
  // The note item of this command (made with a data, a text style, start 1 and no reset).
  virtual std::unique_ptr<TCustomRVNoteItemInfo> NewNoteItem(TCustomRVData* Data, int TextStyleNo) const = 0;
  // Item is exactly of this command's note class.
  virtual bool IsOfNoteClass(const TCustomRVItemInfo* Item) const = 0;
  std::unique_ptr<TrvActionNoteHelper> FNoteHelper;
};

class TsrvActionInsertFootnote : public TsrvActionInsertNote {
  TAVRELO_PERSISTENT(TsrvActionInsertFootnote, TsrvActionInsertNote)
 public:
  explicit TsrvActionInsertFootnote(TComponent* AOwner);

 protected:
  std::unique_ptr<TCustomRVNoteItemInfo> NewNoteItem(TCustomRVData* Data, int TextStyleNo) const override;
  bool IsOfNoteClass(const TCustomRVItemInfo* Item) const override;
};

class TsrvActionInsertEndnote : public TsrvActionInsertNote {
  TAVRELO_PERSISTENT(TsrvActionInsertEndnote, TsrvActionInsertNote)
 public:
  explicit TsrvActionInsertEndnote(TComponent* AOwner);

 protected:
  std::unique_ptr<TCustomRVNoteItemInfo> NewNoteItem(TCustomRVData* Data, int TextStyleNo) const override;
  bool IsOfNoteClass(const TCustomRVItemInfo* Item) const override;
};

// The box-shaped notes: the new box takes a copy of BoxProperties and BoxPosition, which are kept
// in the panel's program units and brought to the style sheet's units when they differ.
class TsrvActionCustomInsertSidenote : public TsrvActionInsertNote {
  TAVRELO_PERSISTENT(TsrvActionCustomInsertSidenote, TsrvActionInsertNote)
 public:
  explicit TsrvActionCustomInsertSidenote(TComponent* AOwner);
  ~TsrvActionCustomInsertSidenote() override;
  bool AllowedInHeaderFooter() const override { return true; }
  TRVABoxProperties* GetBoxProperties() const { return FBoxProperties.get(); }
  void SetBoxProperties(TRVBoxProperties* Value) { FBoxProperties->Assign(Value); }
  TRVABoxPosition* GetBoxPosition() const { return FBoxPosition.get(); }
  void SetBoxPosition(TRVBoxPosition* Value) { FBoxPosition->Assign(Value); }
  // The style template of the note's text.
  const UnicodeString& GetStyleTemplateName() const { return FNoteHelper->DocStyleTemplateName; }
  void SetStyleTemplateName(const UnicodeString& Value) { FNoteHelper->DocStyleTemplateName = Value; }
  std::unique_ptr<TCustomRVNoteItemInfo> CreateNote(TCustomViroZereEdit* Editor) override;
  void ConvertToPixels() override;
  void ConvertToTwips() override;

 protected:
  virtual std::unique_ptr<TRVABoxProperties> CreateBoxProperties() = 0;
  virtual std::unique_ptr<TRVABoxPosition> CreateBoxPosition() = 0;
  // Made by the descendants' constructors (virtual calls are not dispatched from this one).
  void MakeBoxObjects();
  std::unique_ptr<TRVABoxProperties> FBoxProperties;
  std::unique_ptr<TRVABoxPosition> FBoxPosition;
};

class TsrvActionInsertSidenote : public TsrvActionCustomInsertSidenote {
  TAVRELO_PERSISTENT(TsrvActionInsertSidenote, TsrvActionCustomInsertSidenote)
 public:
  explicit TsrvActionInsertSidenote(TComponent* AOwner);
  // The style template of the number in the text.
  const UnicodeString& GetRefStyleTemplateName() const { return FNoteHelper->RefStyleTemplateName; }
  void SetRefStyleTemplateName(const UnicodeString& Value) { FNoteHelper->RefStyleTemplateName = Value; }

 protected:
  std::unique_ptr<TCustomRVNoteItemInfo> NewNoteItem(TCustomRVData* Data, int TextStyleNo) const override;
  bool IsOfNoteClass(const TCustomRVItemInfo* Item) const override;
  std::unique_ptr<TRVABoxProperties> CreateBoxProperties() override;
  std::unique_ptr<TRVABoxPosition> CreateBoxPosition() override;
};

class TsrvActionInsertTextBox : public TsrvActionCustomInsertSidenote {
  TAVRELO_PERSISTENT(TsrvActionInsertTextBox, TsrvActionCustomInsertSidenote)
 public:
  explicit TsrvActionInsertTextBox(TComponent* AOwner);

 protected:
  std::unique_ptr<TCustomRVNoteItemInfo> NewNoteItem(TCustomRVData* Data, int TextStyleNo) const override;
  bool IsOfNoteClass(const TCustomRVItemInfo* Item) const override;
  std::unique_ptr<TRVABoxProperties> CreateBoxProperties() override;
  std::unique_ptr<TRVABoxPosition> CreateBoxPosition() override;
};

// Makes the commands the main window creates by class name known to the class registry
// (RegisterCompanions).
void RegisterPageLayoutActions();
