#include "app/MainFormIcons.h"

#include <cstring>
#include <string>

#include "app/MainForm.h"
#include "app/uAppIcons.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"

const std::vector<TCommandIconEntry>& CommandIconTable() {
  static const std::vector<TCommandIconEntry> table = {
      // files
      {u"TrvActionNew", u"document-new", "document-new"},
      {u"TrvActionOpen", u"document-open", "document-open"},
      {u"TrvActionSave", u"document-save", "document-save"},
      {u"TrvActionSaveAs", u"document-save-as", "document-save-as"},
      {u"TrvActionExport", u"document-export", "document-export"},
      {u"TsrvActionQuickPrint", u"document-print-direct", "document-print-direct"},
      {u"TsrvActionPrint", u"document-print", "document-print"},
      {u"TsrvActionPreview", u"document-print-preview", "document-print-preview"},
      {u"TsrvActionPageSetup", u"document-page-setup", "document-page-setup"},
      {u"TrvActionInsertFile", u"", "insert-file"},
      {u"mitExit", u"application-exit", "application-exit"},
      // editing
      {u"TrvActionUndo", u"edit-undo", "edit-undo"},
      {u"TrvActionRedo", u"edit-redo", "edit-redo"},
      {u"TrvActionCut", u"edit-cut", "edit-cut"},
      {u"TrvActionCopy", u"edit-copy", "edit-copy"},
      {u"TrvActionPaste", u"edit-paste", "edit-paste"},
      {u"TrvActionPasteAsText", u"", "edit-paste-as-text"},
      {u"TrvActionPasteSpecial", u"edit-paste-special", "edit-paste-special"},
      {u"TrvActionFind", u"edit-find", "edit-find"},
      {u"TrvActionFindNext", u"edit-find-next", "edit-find-next"},
      {u"TrvActionReplace", u"edit-find-replace", "edit-find-replace"},
      {u"TrvActionSelectAll", u"edit-select-all", "edit-select-all"},
      {u"TrvActionCharCase", u"format-text-capitalize", "format-text-case"},
      {u"TrvActionInsertPageBreak", u"insert-page-break", "insert-page-break"},
      {u"TrvActionRemovePageBreak", u"", "remove-page-break"},
      // characters
      {u"TrvActionFontEx", u"preferences-desktop-font", "format-text-font"},
      {u"TrvActionFontBold", u"format-text-bold", "format-text-bold"},
      {u"TrvActionFontItalic", u"format-text-italic", "format-text-italic"},
      {u"TrvActionFontUnderline", u"format-text-underline", "format-text-underline"},
      {u"TrvActionFontStrikeout", u"format-text-strikethrough", "format-text-strikethrough"},
      {u"TrvActionFontOverline", u"format-text-overline", "format-text-overline"},
      {u"TrvActionSubscript", u"format-text-subscript", "format-text-subscript"},
      {u"TrvActionSuperscript", u"format-text-superscript", "format-text-superscript"},
      {u"TrvActionFontAllCaps", u"format-text-uppercase", "format-text-allcaps"},
      {u"TrvActionHide", u"", "format-text-hidden"},
      {u"TrvActionFontGrowOnePoint", u"format-font-size-more", "format-font-size-more"},
      {u"TrvActionFontShrinkOnePoint", u"format-font-size-less", "format-font-size-less"},
      {u"TrvActionFontGrow", u"", "format-font-grow"},
      {u"TrvActionFontShrink", u"", "format-font-shrink"},
      {u"TrvActionFontColor", u"format-text-color", "format-text-color"},
      {u"TrvActionFontBackColor", u"format-text-highlight", "format-text-highlight"},
      // paragraphs
      {u"TrvActionParagraph", u"format-paragraph", "format-paragraph"},
      {u"TrvActionParaBorder", u"", "format-paragraph-border"},
      {u"TrvActionAlignLeft", u"format-justify-left", "format-justify-left"},
      {u"TrvActionAlignCenter", u"format-justify-center", "format-justify-center"},
      {u"TrvActionAlignRight", u"format-justify-right", "format-justify-right"},
      {u"TrvActionAlignJustify", u"format-justify-fill", "format-justify-fill"},
      {u"TrvActionAlignDistribute", u"", "format-justify-distribute"},
      {u"TrvActionParaList", u"format-list", "format-list"},
      {u"TrvActionParaBullets", u"format-list-unordered", "format-list-unordered"},
      {u"TrvActionParaNumbering", u"format-list-ordered", "format-list-ordered"},
      {u"TrvActionWordWrap", u"format-text-wrap", "text-wrap"},
      {u"TrvActionIndentDec", u"format-indent-less", "format-indent-less"},
      {u"TrvActionIndentInc", u"format-indent-more", "format-indent-more"},
      {u"TrvActionLineSpacing100", u"", "format-line-spacing-1"},
      {u"TrvActionLineSpacing150", u"", "format-line-spacing-1-5"},
      {u"TrvActionLineSpacing200", u"", "format-line-spacing-2"},
      {u"TrvActionClearLeft", u"", "text-flow-clear-left"},
      {u"TrvActionClearRight", u"", "text-flow-clear-right"},
      {u"TrvActionClearBoth", u"", "text-flow-clear-both"},
      {u"TrvActionClearNone", u"", "text-flow-clear-none"},
      {u"TrvActionParaColor", u"format-fill-color", "format-paragraph-color"},
      {u"TrvActionShowSpecialCharacters", u"", "format-show-special"},
      // format
      {u"TrvActionStyleTemplates", u"", "format-styles"},
      {u"TrvActionAddStyleTemplate", u"", "format-style-add"},
      {u"TrvActionClearTextFormat", u"", "format-text-clear"},
      {u"TrvActionClearFormat", u"edit-clear", "format-clear"},
      {u"TrvActionStyleInspector", u"", "format-style-inspector"},
      {u"TrvActionBackground", u"", "format-background"},
      {u"TrvActionColor", u"color-management", "format-color"},
      {u"TrvActionFillColor", u"", "format-fill-color"},
      {u"TrvActionRemoveHyperlinks", u"", "format-link-remove"},
      {u"TsrvActionLineNumbers", u"", "format-line-numbers"},
      {u"TrvActionVAlign", u"", "format-vertical-align"},
      {u"TrvActionInsertCaption", u"", "insert-caption"},
      {u"TrvActionItemProperties", u"document-properties", "document-properties"},
      // inserting
      {u"TrvActionInsertPicture", u"insert-image", "insert-image"},
      {u"TrvActionInsertTable", u"insert-table", "insert-table"},
      {u"TrvActionInsertHyperlink", u"insert-link", "insert-link"},
      {u"TsrvActionInsertTextBox", u"insert-text-frame", "insert-text-frame"},
      {u"TrvActionInsertHLine", u"insert-horizontal-rule", "insert-horizontal-rule"},
      {u"TrvActionInsertSymbol", u"insert-special-character", "insert-symbol"},
      {u"TrvActionInsertNumber", u"", "insert-number"},
      {u"TrvActionInsertPageNumber", u"", "insert-page-number"},
      {u"TrvActionInsertPageCount", u"", "insert-page-count"},
      {u"TsrvActionInsertFootnote", u"", "insert-footnote"},
      {u"TsrvActionInsertEndnote", u"", "insert-endnote"},
      {u"TsrvActionInsertSidenote", u"", "insert-sidenote"},
      {u"TsrvActionEditNote", u"", "edit-note"},
      {u"TsrvActionReturnToNote", u"", "go-note-reference"},
      // pages and views
      {u"TsrvActionOrientationPortrait", u"", "page-portrait"},
      {u"TsrvActionOrientationLandscape", u"", "page-landscape"},
      {u"TsrvActionEditHeader", u"", "page-header"},
      {u"TsrvActionEditFooter", u"", "page-footer"},
      {u"TsrvActionEditMain", u"", "page-main-text"},
      {u"TsrvActionThumbnails", u"view-preview", "view-thumbnails"},
      {u"btnPageFormat", u"", "page-size"},
      // tables
      {u"TrvActionTableInsertColLeft", u"edit-table-insert-column-left", "table-insert-column-left"},
      {u"TrvActionTableInsertColRight", u"edit-table-insert-column-right", "table-insert-column-right"},
      {u"TrvActionTableInsertRowsAbove", u"edit-table-insert-row-above", "table-insert-row-above"},
      {u"TrvActionTableInsertRowsBelow", u"edit-table-insert-row-below", "table-insert-row-below"},
      {u"TrvActionTableDeleteRows", u"edit-table-delete-row", "table-delete-row"},
      {u"TrvActionTableDeleteCols", u"edit-table-delete-column", "table-delete-column"},
      {u"TrvActionTableDeleteTable", u"", "table-delete"},
      {u"TrvActionTableToText", u"", "table-to-text"},
      {u"TrvActionTableSplit", u"", "table-split"},
      {u"TrvActionTableMergeCells", u"edit-table-cell-merge", "table-merge-cells"},
      {u"TrvActionTableSplitCells", u"edit-table-cell-split", "table-split-cells"},
      {u"TrvActionTableSort", u"view-sort-ascending", "view-sort"},
      {u"TrvActionTableSelectTable", u"", "table-select"},
      {u"TrvActionTableSelectCols", u"", "table-select-column"},
      {u"TrvActionTableSelectRows", u"", "table-select-row"},
      {u"TrvActionTableSelectCell", u"", "table-select-cell"},
      {u"TrvActionTableCellVAlignTop", u"", "table-cell-valign-top"},
      {u"TrvActionTableCellVAlignMiddle", u"", "table-cell-valign-middle"},
      {u"TrvActionTableCellVAlignBottom", u"", "table-cell-valign-bottom"},
      {u"TrvActionTableCellVAlignDefault", u"", "table-cell-valign-default"},
      {u"TrvActionTableCellRotationNone", u"", "table-cell-rotation-none"},
      {u"TrvActionTableCellRotation90", u"", "table-cell-rotation-90"},
      {u"TrvActionTableCellRotation180", u"", "table-cell-rotation-180"},
      {u"TrvActionTableCellRotation270", u"", "table-cell-rotation-270"},
      {u"TrvActionTableCellVerticalFonts", u"", "table-cell-vertical-font"},
      {u"TrvActionTableCellReverseLineOrder", u"", "table-cell-reverse-lines"},
      {u"TrvActionTableCellLeftBorder", u"format-border-set-left", "format-border-left"},
      {u"TrvActionTableCellRightBorder", u"format-border-set-right", "format-border-right"},
      {u"TrvActionTableCellTopBorder", u"format-border-set-top", "format-border-top"},
      {u"TrvActionTableCellBottomBorder", u"format-border-set-bottom", "format-border-bottom"},
      {u"TrvActionTableCellAllBorders", u"format-border-set-all", "format-border-all"},
      {u"TrvActionTableCellNoBorders", u"format-border-set-none", "format-border-none"},
      {u"TrvActionTableGrid", u"", "table-grid"},
      {u"TrvActionTableProperties", u"", "table-properties"},
      // tools and help
      {u"SpellCheck1", u"tools-check-spelling", "tools-check-spelling"},
      {u"Config1", u"preferences-system", "preferences-system"},
      {u"N37", u"help-contents", "help-contents"},
      {u"N38", u"system-software-update", "system-software-update"},
      {u"N39", u"help-about", "help-about"},
  };
  return table;
}

TCommandIcon CommandIconFor(const UnicodeString& Key, TCommandIconLook Look) {
  TCommandIcon icon;
  for (const TCommandIconEntry& e : CommandIconTable()) {
    if (Key != e.Key) continue;
    for (int i = 0; i < CommandDrawingFileCount; ++i)
      if (std::strcmp(CommandDrawingFiles[i].Name, e.Drawing) == 0) {
        icon.Drawing.assign(reinterpret_cast<const char*>(CommandDrawingFiles[i].Data), CommandDrawingFiles[i].Length);
        break;
      }
    if (icon.Drawing.empty()) return icon;  // a drawing not built in: no icon rather than a theme-only one
    icon.ThemeName = e.ThemeName;
    icon.Look = Look;
    return icon;
  }
  return icon;
}

// ---- the window's commands ----------------------------------------------------------------------

void TMainForm::ApplyCommandIcons(int IconSet) {
  const TCommandIconLook look = IconSet == 1 ? cilFlat : cilClassic;
  for (const TCommandIconEntry& e : CommandIconTable()) {
    const TCommandIcon icon = CommandIconFor(e.Key, look);
    if (TCustomAction* a = FindCommand(e.Key)) {
      a->SetCommandIcon(icon);
    } else if (btnPageFormat && btnPageFormat->Name == e.Key) {
      btnPageFormat->SetIcon(icon);
    } else if (MainMenu1) {
      if (TMenuEntry* entry = MainMenu1->Items().Find(e.Key)) entry->SetIcon(icon);
    }
  }
}
