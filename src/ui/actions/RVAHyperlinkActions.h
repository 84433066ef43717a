// Hyperlinks: text (or a picture) whose text style has the link flag and whose item tag holds the
// target. The insert-hyperlink command inserts a link or turns the selection into one, edits or
// removes links (an empty target), finds or makes the text style of links, recognises an address
// typed into the document (DetectURL, called on Space, Tab and Enter), ends link formatting when
// typing goes on after a link (TerminateHyperlink) and follows links (GoToLink). Following opens
// only web, mail and ftp addresses through the desktop; a local file is opened with its default
// application after a question and is never run; anything else is refused with a message.
#pragma once

#include <functional>

#include "engine/styles/FontInfo.h"
#include "ui/actions/RVActions.h"

class TCustomRVData;
class TFontInfo;
class TRVStyleTemplate;
class TRVStyleTemplateCollection;

// A component that keeps the standard style templates of the program (the style-template
// command does): the link template is copied from there when a document lacks it.
class IRVAStandardStyleTemplates {
 public:
  virtual ~IRVAStandardStyleTemplates() = default;
  virtual TRVStyleTemplateCollection* GetStandardStyleTemplates() = 0;
};

enum TRVHyperlinkProperty : std::uint8_t {
  rvhlBold,
  rvhlItalic,
  rvhlUnderline,
  rvhlUnderlineColor,
  rvhlStrikeout,
  rvhlColor,
  rvhlBackColor,
  rvhlHoverColor,
  rvhlHoverBackColor,
  rvhlHoverUnderlineColor,
  rvhlHoverUnderline,
  rvhlCursor,
  rvhlJump
};
using TRVHyperlinkProperties = TSet<TRVHyperlinkProperty, 13>;

class TrvActionInsertHyperlink : public TrvAction {
  TAVRELO_PERSISTENT(TrvActionInsertHyperlink, TrvAction)
 public:
  explicit TrvActionInsertHyperlink(TComponent* AOwner);
  ~TrvActionInsertHyperlink() override;
  bool AllowedInTextUI() const override { return false; }
  void UpdateTarget(TObject* Target) override;
  void ExecuteTarget(TObject* Target) override;

  // ---- the look of links ----
  TColor Color = clBlue, HoverColor = clBlue, BackColor = clNone, HoverBackColor = clNone;
  TColor UnderlineColor = clNone, HoverUnderlineColor = clNone;
  TRVHoverEffects HoverEffects;
  TFontStyles Style{fsUnderline};
  TCursor Cursor = crJump;
  TRVHyperlinkProperties ValidProperties{
      rvhlUnderline,      rvhlUnderlineColor,      rvhlColor,          rvhlBackColor, rvhlHoverColor,
      rvhlHoverBackColor, rvhlHoverUnderlineColor, rvhlHoverUnderline, rvhlCursor,    rvhlJump};
  bool SetToPictures = true;
  // What blanks of a target become (a filler holding a blank keeps them).
  UnicodeString SpaceFiller = u" ";
  // Scroll a followed bookmark to the centre of the window.
  bool ScrollToCenter = true;
  // In a document with style templates links take this template (else "Hyperlink"), made from
  // the standard one when missing and AutoAddHyperlinkStyleTemplate is on.
  UnicodeString StyleTemplateName = u"Hyperlink";
  bool AutoAddHyperlinkStyleTemplate = true;
  // The source of the standard templates (an IRVAStandardStyleTemplates); without one, the first
  // such component of the action's owner.
  TComponent* GetActionStyleTemplates() const { return FActionStyleTemplates; }
  void SetActionStyleTemplates(TComponent* Value);

  // Replaces the dialog: may change Text and Target; Proceed starts true.
  std::function<void(TObject* Sender, bool InsertNew, UnicodeString& Text, UnicodeString& Target, bool& Proceed)>
      OnHyperlinkForm;
  // Items that cannot carry a target themselves.
  std::function<void(TObject* Sender, TCustomViroZereEdit* Editor, TCustomRVData* RVData, int ItemNo,
                     const UnicodeString& Target)>
      OnApplyHyperlinkToItem;
  std::function<void(TObject* Sender, TCustomViroZereEdit* Editor, TCustomRVData* RVData, int ItemNo,
                     UnicodeString& Target)>
      OnGetHyperlinkTargetFromItem;

  // ---- operations the main window calls ----
  // The link variant of a text style (negative: the current one), found or made.
  int GetHyperlinkStyleNo(TCustomViroZereEdit* Editor, int StyleNo = -1);
  // The non-link variant of a link style.
  int GetNormalStyleNo(TCustomViroZereEdit* Editor, int StyleNo = -1);
  // Turns the word before the caret into a link when it is a web or e-mail address.
  void DetectURL(TCustomViroZereEdit* Editor);
  // At the end of a link, typing continues in the non-link style.
  void TerminateHyperlink(TCustomViroZereEdit* Editor);
  void GoToLink(TCustomViroZereEdit* Editor, int JumpId);
  void GoToLink(TCustomViroZereEdit* Editor, const UnicodeString& Target);
  // Line breaks removed; blanks replaced by SpaceFiller when it holds no blank.
  UnicodeString EncodeTarget(const UnicodeString& Target) const;

  // ---- the parts of the command ----
  // Applies the target (empty: removes links) to the selection as one undo step.
  void SetTags(TCustomViroZereEdit* Editor, const UnicodeString& Target, bool AllowChangingText);
  // Makes Info a link style (Command 1) or a normal one (0); StyleNo is the style it copies.
  void ApplyConversion(TCustomViroZereEdit* Editor, TFontInfo* Info, int StyleNo, int Command);
  // Asks for the text and target (the dialog, or OnHyperlinkForm); true to go on. StyleTemplateId
  // is the template the dialog shows (negative: the link template).
  bool ShowHyperlinkForm(TCustomViroZereEdit* Editor, bool InsertNew, int StyleTemplateId, UnicodeString& Target,
                         UnicodeString& Text);
  bool ShowHyperlinkForm(TCustomViroZereEdit* Editor, bool InsertNew, UnicodeString& Target, UnicodeString& Text) {
    return ShowHyperlinkForm(Editor, InsertNew, -1, Target, Text);
  }
  // Selects the link at the caret when nothing is selected; the common target of the selection
  // and, with style templates, the text template of its first link (-1 otherwise).
  bool GetSelectedHyperlinkInfo(TCustomViroZereEdit* Editor, UnicodeString& Target, int& StyleTemplateId);
  bool GetSelectedHyperlinkInfo(TCustomViroZereEdit* Editor, UnicodeString& Target) {
    int Id = -1;
    return GetSelectedHyperlinkInfo(Editor, Target, Id);
  }
  // The template of links in an editor using style templates (made when missing and allowed);
  // null without style templates.
  TRVStyleTemplate* GetHyperlinkStyleTemplate(TCustomViroZereEdit* Editor);

 private:
  TRVStyleTemplateCollection* StandardTemplatesSource();
  TComponent* FActionStyleTemplates = nullptr;
};

// Removes every link in the selection (or the link at the caret).
class TrvActionRemoveHyperlinks : public TrvAction {
  TAVRELO_PERSISTENT(TrvActionRemoveHyperlinks, TrvAction)
 public:
  explicit TrvActionRemoveHyperlinks(TComponent* AOwner);
  ~TrvActionRemoveHyperlinks() override;
  void UpdateTarget(TObject* Target) override;
  void ExecuteTarget(TObject* Target) override;
  TrvActionInsertHyperlink* GetActionInsertHyperlink() const { return FActionInsertHyperlink; }
  void SetActionInsertHyperlink(TrvActionInsertHyperlink* Value);

 private:
  TrvActionInsertHyperlink* FindInsertAction();
  TrvActionInsertHyperlink* FActionInsertHyperlink = nullptr;
};

// Whether the innermost editor has an item selected only in part (cells of a table chosen).
bool RVAHasPartialSelection(TCustomViroZereEdit* Editor);

// What following a target does, before anything is opened.
enum TRVLinkKind { rvlkNone, rvlkBookmark, rvlkAddress, rvlkFile, rvlkRefused };
// The kind of a target and what would be opened: the address (a "www." or "ftp." target gets
// its scheme) or the local file's path.
TRVLinkKind ClassifyLinkTarget(const UnicodeString& Target, UnicodeString& What);
