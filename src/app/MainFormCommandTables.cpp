#include "app/MainFormCommandTables.h"

#include <algorithm>
#include <cmath>

#include "engine/document/RVItem.h"
#include "platform/base/SysUtils.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Input.h"
#include "ui/actions/RVAChoosers.h"
#include "ui/actions/RVAColorActions.h"
#include "ui/actions/RVAEditActions.h"
#include "ui/actions/RVAFileActions.h"
#include "ui/actions/RVAFindActions.h"
#include "ui/actions/RVAFontActions.h"
#include "ui/actions/RVAFontDlgAction.h"
#include "ui/actions/RVAHyperlinkActions.h"
#include "ui/actions/RVAInsertActions.h"
#include "ui/actions/RVAInsertTable.h"
#include "ui/actions/RVAListActions.h"
#include "ui/actions/RVAObjectActions.h"
#include "ui/actions/RVAPageLayout.h"
#include "ui/actions/RVAParaActions.h"
#include "ui/actions/RVAParaDlgActions.h"
#include "ui/actions/RVAPopupMenu.h"
#include "ui/actions/RVASeqActions.h"
#include "ui/actions/RVAStyleActions.h"
#include "ui/actions/RVAStyleTemplateActions.h"
#include "ui/actions/RVATableActions.h"
#include "ui/actions/RVATableProps.h"
#include "ui/actions/RVATableSort.h"
#include "ui/actions/SRVActions.h"
#include "ui/actions/dialogs/RVStyleTemplateCombo.h"
#include "ui/companions/SRVImages.h"
#include "ui/texts/RVAMessageIDs.h"

namespace {

template <typename T>
TCustomAction* Make(TComponent* Owner) {
  return new T(Owner);
}

// A command's shortcut: a key with Ctrl, or with Ctrl and Shift.
struct TKeys {
  WORD Key = 0;
  bool Shift = false;
};
constexpr TKeys Ctrl(WORD Key) { return {Key, false}; }
constexpr TKeys CtrlShift(WORD Key) { return {Key, true}; }

// A command's record: its class and factory, its icon, its shortcut, its picture in the image
// lists.
template <typename T>
TCommandRecord R(const char16_t* ThemeIcon, const char* Drawing, TKeys Keys = {}, int Glyph = -1) {
  return {&T::StaticClassInfo, &Make<T>, ThemeIcon, Drawing, Keys.Key, Keys.Shift, Glyph};
}

template <typename T>
TCmdEntry A() {
  TCmdEntry e{ckAction};
  e.Class = &T::StaticClassInfo;
  return e;
}
template <typename T>
TCmdEntry DropDownA() {
  TCmdEntry e = A<T>();
  e.DropDown = true;
  return e;
}
TCmdEntry Sep() { return {ckSeparator}; }
TCmdEntry Sub(const char16_t* Name, const char16_t* Text, int Msg) { return {ckSubmenu, Name, Text, Msg}; }
TCmdEntry End() { return {ckEnd}; }
TCmdEntry Fixed(const char16_t* Name, const char16_t* Text, const char16_t* ThemeIcon, const char* Drawing) {
  TCmdEntry e{ckFixed, Name, Text};
  e.ThemeIcon = ThemeIcon;
  e.Drawing = Drawing;
  return e;
}
TCmdEntry Box(const char16_t* Name, const char16_t* ThemeIcon = nullptr, const char* Drawing = nullptr) {
  TCmdEntry e{ckControl, Name};
  e.ThemeIcon = ThemeIcon;
  e.Drawing = Drawing;
  return e;
}

}  // namespace

const std::vector<TCommandRecord>& CommandRecords() {
  static const std::vector<TCommandRecord> records = {
      R<TrvActionNew>(u"document-new", "document-new", Ctrl('N'), srvgNew),
      R<TrvActionOpen>(u"document-open", "document-open", Ctrl('O'), srvgOpen),
      R<TrvActionSave>(u"document-save", "document-save", Ctrl('S'), srvgSave),
      R<TsrvActionQuickPrint>(u"document-print-direct", "document-print-direct", {}, srvgPrint),
      R<TrvActionFind>(u"edit-find", "edit-find", Ctrl('F'), srvgFind),
      R<TrvActionReplace>(u"edit-find-replace", "edit-find-replace", Ctrl('H')),
      R<TrvActionCut>(u"edit-cut", "edit-cut", Ctrl('X'), srvgCut),
      R<TrvActionCopy>(u"edit-copy", "edit-copy", Ctrl('C'), srvgCopy),
      R<TrvActionPaste>(u"edit-paste", "edit-paste", Ctrl('V'), srvgPaste),
      R<TrvActionUndo>(u"edit-undo", "edit-undo", Ctrl('Z'), srvgUndo),
      R<TrvActionRedo>(u"edit-redo", "edit-redo", Ctrl('Y'), srvgRedo),
      R<TrvActionInsertPicture>(u"insert-image", "insert-image"),
      R<TrvActionInsertTable>(u"insert-table", "insert-table"),
      R<TrvActionInsertHyperlink>(u"insert-link", "insert-link", Ctrl('K')),
      R<TsrvActionInsertTextBox>(u"insert-text-frame", "insert-text-frame"),
      R<TrvActionShowSpecialCharacters>(u"", "format-show-special", CtrlShift('8')),
      R<TrvActionFontBold>(u"format-text-bold", "format-text-bold", Ctrl('B'), srvgBold),
      R<TrvActionFontItalic>(u"format-text-italic", "format-text-italic", Ctrl('I'), srvgItalic),
      R<TrvActionFontUnderline>(u"format-text-underline", "format-text-underline", Ctrl('U'), srvgUnderline),
      R<TrvActionFontStrikeout>(u"format-text-strikethrough", "format-text-strikethrough"),
      R<TrvActionFontOverline>(u"format-text-overline", "format-text-overline"),
      R<TrvActionSubscript>(u"format-text-subscript", "format-text-subscript"),
      R<TrvActionSuperscript>(u"format-text-superscript", "format-text-superscript"),
      R<TrvActionHide>(u"", "format-text-hidden"),
      R<TrvActionFontGrowOnePoint>(u"format-font-size-more", "format-font-size-more"),
      R<TrvActionFontShrinkOnePoint>(u"format-font-size-less", "format-font-size-less"),
      R<TrvActionFontColor>(u"format-text-color", "format-text-color"),
      R<TrvActionFontBackColor>(u"format-text-highlight", "format-text-highlight"),
      R<TrvActionAlignLeft>(u"format-justify-left", "format-justify-left", Ctrl('L')),
      R<TrvActionAlignCenter>(u"format-justify-center", "format-justify-center", Ctrl('E')),
      R<TrvActionAlignRight>(u"format-justify-right", "format-justify-right", Ctrl('R')),
      R<TrvActionAlignJustify>(u"format-justify-fill", "format-justify-fill", Ctrl('J')),
      R<TrvActionAlignDistribute>(u"", "format-justify-distribute"),
      R<TrvActionParaBullets>(u"format-list-unordered", "format-list-unordered"),
      R<TrvActionParaNumbering>(u"format-list-ordered", "format-list-ordered"),
      R<TrvActionIndentDec>(u"format-indent-less", "format-indent-less"),
      R<TrvActionIndentInc>(u"format-indent-more", "format-indent-more"),
      R<TrvActionParaColor>(u"format-fill-color", "format-paragraph-color"),
      R<TrvActionTableInsertColLeft>(u"edit-table-insert-column-left", "table-insert-column-left"),
      R<TrvActionTableInsertColRight>(u"edit-table-insert-column-right", "table-insert-column-right"),
      R<TrvActionTableInsertRowsAbove>(u"edit-table-insert-row-above", "table-insert-row-above"),
      R<TrvActionTableInsertRowsBelow>(u"edit-table-insert-row-below", "table-insert-row-below"),
      R<TrvActionTableDeleteRows>(u"edit-table-delete-row", "table-delete-row"),
      R<TrvActionTableDeleteCols>(u"edit-table-delete-column", "table-delete-column"),
      R<TrvActionTableDeleteTable>(u"", "table-delete"),
      R<TrvActionTableToText>(u"", "table-to-text"),
      R<TrvActionTableSplit>(u"", "table-split"),
      R<TrvActionTableMergeCells>(u"edit-table-cell-merge", "table-merge-cells"),
      R<TrvActionTableSplitCells>(u"edit-table-cell-split", "table-split-cells"),
      R<TrvActionTableSort>(u"view-sort-ascending", "view-sort"),
      R<TrvActionTableCellLeftBorder>(u"format-border-set-left", "format-border-left"),
      R<TrvActionTableCellRightBorder>(u"format-border-set-right", "format-border-right"),
      R<TrvActionTableCellTopBorder>(u"format-border-set-top", "format-border-top"),
      R<TrvActionTableCellBottomBorder>(u"format-border-set-bottom", "format-border-bottom"),
      R<TrvActionTableCellAllBorders>(u"format-border-set-all", "format-border-all"),
      R<TrvActionTableCellNoBorders>(u"format-border-set-none", "format-border-none"),
      R<TrvActionStyleTemplates>(u"", "format-styles"),
      R<TsrvActionOrientationPortrait>(u"", "page-portrait"),
      R<TsrvActionOrientationLandscape>(u"", "page-landscape"),
      R<TsrvActionEditHeader>(u"", "page-header"),
      R<TsrvActionEditFooter>(u"", "page-footer"),
      R<TsrvActionEditMain>(u"", "page-main-text"),
      R<TsrvActionThumbnails>(u"view-preview", "view-thumbnails"),
      R<TsrvActionPreview>(u"document-print-preview", "document-print-preview", {}, srvgZoom),
      R<TrvActionSaveAs>(u"document-save-as", "document-save-as"),
      R<TrvActionExport>(u"document-export", "document-export"),
      R<TsrvActionPageSetup>(u"document-page-setup", "document-page-setup"),
      R<TsrvActionPrint>(u"document-print", "document-print", Ctrl('P'), srvgPrint),
      R<TrvActionPasteAsText>(u"", "edit-paste-as-text"),
      R<TrvActionPasteSpecial>(u"edit-paste-special", "edit-paste-special", CtrlShift('V')),
      R<TrvActionFindNext>(u"edit-find-next", "edit-find-next", Ctrl(VK_F1 + 2)),
      R<TrvActionCharCase>(u"format-text-capitalize", "format-text-case"),
      R<TrvActionInsertPageBreak>(u"insert-page-break", "insert-page-break", Ctrl(VK_RETURN)),
      R<TrvActionRemovePageBreak>(u"", "remove-page-break"),
      R<TrvActionSelectAll>(u"edit-select-all", "edit-select-all", Ctrl('A')),
      R<TrvActionFontEx>(u"preferences-desktop-font", "format-text-font", Ctrl('D')),
      R<TrvActionFontAllCaps>(u"format-text-uppercase", "format-text-allcaps"),
      R<TrvActionFontShrink>(u"", "format-font-shrink"),
      R<TrvActionFontGrow>(u"", "format-font-grow"),
      R<TrvActionParagraph>(u"format-paragraph", "format-paragraph"),
      R<TrvActionParaBorder>(u"", "format-paragraph-border"),
      R<TrvActionParaList>(u"format-list", "format-list"),
      R<TrvActionWordWrap>(u"format-text-wrap", "text-wrap"),
      R<TrvActionLineSpacing100>(u"", "format-line-spacing-1"),
      R<TrvActionLineSpacing150>(u"", "format-line-spacing-1-5"),
      R<TrvActionLineSpacing200>(u"", "format-line-spacing-2"),
      R<TrvActionClearLeft>(u"", "text-flow-clear-left"),
      R<TrvActionClearRight>(u"", "text-flow-clear-right"),
      R<TrvActionClearBoth>(u"", "text-flow-clear-both"),
      R<TrvActionClearNone>(u"", "text-flow-clear-none"),
      R<TrvActionAddStyleTemplate>(u"", "format-style-add"),
      R<TrvActionClearTextFormat>(u"", "format-text-clear"),
      R<TrvActionClearFormat>(u"edit-clear", "format-clear"),
      R<TrvActionStyleInspector>(u"", "format-style-inspector"),
      R<TrvActionBackground>(u"", "format-background"),
      R<TrvActionColor>(u"color-management", "format-color"),
      R<TrvActionFillColor>(u"", "format-fill-color"),
      R<TrvActionRemoveHyperlinks>(u"", "format-link-remove"),
      R<TsrvActionLineNumbers>(u"", "format-line-numbers"),
      R<TrvActionVAlign>(u"", "format-vertical-align"),
      R<TrvActionInsertCaption>(u"", "insert-caption"),
      R<TrvActionItemProperties>(u"document-properties", "document-properties"),
      R<TrvActionInsertFile>(u"", "insert-file"),
      R<TrvActionInsertHLine>(u"insert-horizontal-rule", "insert-horizontal-rule"),
      R<TrvActionInsertSymbol>(u"insert-special-character", "insert-symbol"),
      R<TrvActionInsertNumber>(u"", "insert-number"),
      R<TrvActionInsertPageNumber>(u"", "insert-page-number"),
      R<TrvActionInsertPageCount>(u"", "insert-page-count"),
      R<TsrvActionInsertFootnote>(u"", "insert-footnote"),
      R<TsrvActionInsertEndnote>(u"", "insert-endnote"),
      R<TsrvActionInsertSidenote>(u"", "insert-sidenote"),
      R<TsrvActionEditNote>(u"", "edit-note"),
      R<TsrvActionReturnToNote>(u"", "go-note-reference"),
      R<TrvActionTableSelectTable>(u"", "table-select"),
      R<TrvActionTableSelectCols>(u"", "table-select-column"),
      R<TrvActionTableSelectRows>(u"", "table-select-row"),
      R<TrvActionTableSelectCell>(u"", "table-select-cell"),
      R<TrvActionTableCellVAlignTop>(u"", "table-cell-valign-top"),
      R<TrvActionTableCellVAlignMiddle>(u"", "table-cell-valign-middle"),
      R<TrvActionTableCellVAlignBottom>(u"", "table-cell-valign-bottom"),
      R<TrvActionTableCellVAlignDefault>(u"", "table-cell-valign-default"),
      R<TrvActionTableCellRotationNone>(u"", "table-cell-rotation-none"),
      R<TrvActionTableCellRotation90>(u"", "table-cell-rotation-90"),
      R<TrvActionTableCellRotation180>(u"", "table-cell-rotation-180"),
      R<TrvActionTableCellRotation270>(u"", "table-cell-rotation-270"),
      R<TrvActionTableCellVerticalFonts>(u"", "table-cell-vertical-font"),
      R<TrvActionTableCellReverseLineOrder>(u"", "table-cell-reverse-lines"),
      R<TrvActionTableGrid>(u"", "table-grid"),
      R<TrvActionTableProperties>(u"", "table-properties"),
      R<TsrvActionLayoutDraft>(u"", nullptr),
      R<TsrvActionLayoutWeb>(u"", nullptr),
      R<TsrvActionLayoutPrint>(u"", nullptr),
  };
  return records;
}

const TCommandRecord* CommandRecordOf(const TClassInfo& Class) {
  for (const TCommandRecord& r : CommandRecords())
    if (&r.Class() == &Class) return &r;
  return nullptr;
}

const std::vector<TToolBarTable>& MainToolBarTables() {
  static const std::vector<TToolBarTable> bars = {
      {u"ToolBar1",
       0,
       u"Main",
       {A<TrvActionNew>(),
        A<TrvActionOpen>(),
        A<TrvActionSave>(),
        Sep(),
        A<TsrvActionQuickPrint>(),
        Sep(),
        A<TrvActionFind>(),
        A<TrvActionReplace>(),
        Sep(),
        A<TrvActionCut>(),
        A<TrvActionCopy>(),
        A<TrvActionPaste>(),
        Sep(),
        A<TrvActionUndo>(),
        A<TrvActionRedo>(),
        Sep(),
        A<TrvActionInsertPicture>(),
        DropDownA<TrvActionInsertTable>(),
        A<TrvActionInsertHyperlink>(),
        A<TsrvActionInsertTextBox>(),
        Sep(),
        A<TrvActionShowSpecialCharacters>()}},
      {u"ToolBar2",
       1,
       u"Formatting",
       {A<TrvActionFontBold>(),
        A<TrvActionFontItalic>(),
        A<TrvActionFontUnderline>(),
        A<TrvActionFontStrikeout>(),
        A<TrvActionFontOverline>(),
        Sep(),
        A<TrvActionSubscript>(),
        A<TrvActionSuperscript>(),
        Sep(),
        A<TrvActionHide>(),
        Sep(),
        A<TrvActionFontGrowOnePoint>(),
        A<TrvActionFontShrinkOnePoint>(),
        Sep(),
        A<TrvActionFontColor>(),
        A<TrvActionFontBackColor>(),
        Sep(),
        A<TrvActionAlignLeft>(),
        A<TrvActionAlignCenter>(),
        A<TrvActionAlignRight>(),
        A<TrvActionAlignJustify>(),
        A<TrvActionAlignDistribute>(),
        Sep(),
        A<TrvActionParaBullets>(),
        A<TrvActionParaNumbering>(),
        Sep(),
        A<TrvActionIndentDec>(),
        A<TrvActionIndentInc>(),
        Sep(),
        A<TrvActionParaColor>()}},
      {u"ToolBar3",
       2,
       u"Table",
       {A<TrvActionTableInsertColLeft>(), A<TrvActionTableInsertColRight>(), A<TrvActionTableInsertRowsAbove>(),
        A<TrvActionTableInsertRowsBelow>(), Sep(), A<TrvActionTableDeleteRows>(), A<TrvActionTableDeleteCols>(),
        A<TrvActionTableDeleteTable>(), A<TrvActionTableToText>(), Sep(), A<TrvActionTableSplit>(),
        A<TrvActionTableMergeCells>(), A<TrvActionTableSplitCells>(), A<TrvActionTableSort>()}},
      {u"ToolBar4",
       3,
       u"Cell Borders",
       {A<TrvActionTableCellLeftBorder>(), A<TrvActionTableCellRightBorder>(), A<TrvActionTableCellTopBorder>(),
        A<TrvActionTableCellBottomBorder>(), A<TrvActionTableCellAllBorders>(), A<TrvActionTableCellNoBorders>()}},
      {u"ToolBar5",
       4,
       u"Font",
       {Box(u"cmbStyles"), A<TrvActionStyleTemplates>(), Box(u"cmbFont"), Box(u"cmbFontSize")}},
      {u"ToolBar6",
       5,
       u"ToolBar6",
       {A<TsrvActionOrientationPortrait>(), A<TsrvActionOrientationLandscape>(), Sep(), A<TsrvActionEditHeader>(),
        A<TsrvActionEditFooter>(), A<TsrvActionEditMain>()}},
      {u"ToolBar7",
       6,
       u"ToolBar7",
       {A<TsrvActionThumbnails>(), A<TsrvActionPreview>(), Box(u"btnPageFormat", u"", "page-size"), Box(u"cmbZoom"),
        Box(u"cmbUnits")}},
  };
  return bars;
}

const std::vector<TCmdEntry>& MainMenuTable() {
  static const std::vector<TCmdEntry> menu = {
      Sub(u"mitFile", u"&File", rvam_menu_File),
      A<TrvActionNew>(),
      A<TrvActionOpen>(),
      A<TrvActionSave>(),
      A<TrvActionSaveAs>(),
      A<TrvActionExport>(),
      Sep(),
      A<TsrvActionPageSetup>(),
      A<TsrvActionPrint>(),
      Sep(),
      Fixed(u"mitExit", u"Exit", u"application-exit", "application-exit"),
      End(),
      Sub(u"mitEdit", u"&Edit", rvam_menu_Edit),
      A<TrvActionUndo>(),
      A<TrvActionRedo>(),
      Sep(),
      A<TrvActionCut>(),
      A<TrvActionCopy>(),
      A<TrvActionPaste>(),
      A<TrvActionPasteAsText>(),
      A<TrvActionPasteSpecial>(),
      Sep(),
      A<TrvActionFind>(),
      A<TrvActionFindNext>(),
      A<TrvActionReplace>(),
      Sep(),
      A<TrvActionCharCase>(),
      Sep(),
      A<TrvActionInsertPageBreak>(),
      A<TrvActionRemovePageBreak>(),
      Sep(),
      A<TrvActionSelectAll>(),
      End(),
      Sub(u"mitFont", u"&Font", rvam_menu_Font),
      A<TrvActionFontEx>(),
      Sep(),
      Sub(u"mitFontStyle", u"&Style", rvam_menu_FontStyle),
      A<TrvActionFontBold>(),
      A<TrvActionFontItalic>(),
      A<TrvActionFontUnderline>(),
      A<TrvActionFontStrikeout>(),
      Sep(),
      A<TrvActionSubscript>(),
      A<TrvActionSuperscript>(),
      Sep(),
      A<TrvActionFontAllCaps>(),
      A<TrvActionFontOverline>(),
      End(),
      Sub(u"mitFontSize", u"S&ize", rvam_menu_FontSize),
      A<TrvActionFontShrink>(),
      A<TrvActionFontGrow>(),
      Sep(),
      A<TrvActionFontShrinkOnePoint>(),
      A<TrvActionFontGrowOnePoint>(),
      End(),
      A<TrvActionFontColor>(),
      A<TrvActionFontBackColor>(),
      End(),
      Sub(u"mitPara", u"&Paragraph", rvam_menu_Para),
      A<TrvActionParagraph>(),
      A<TrvActionParaBorder>(),
      Sep(),
      A<TrvActionAlignLeft>(),
      A<TrvActionAlignCenter>(),
      A<TrvActionAlignRight>(),
      A<TrvActionAlignJustify>(),
      A<TrvActionAlignDistribute>(),
      Sep(),
      A<TrvActionParaList>(),
      A<TrvActionParaBullets>(),
      A<TrvActionParaNumbering>(),
      Sep(),
      A<TrvActionWordWrap>(),
      Sep(),
      A<TrvActionIndentDec>(),
      A<TrvActionIndentInc>(),
      Sep(),
      A<TrvActionLineSpacing100>(),
      A<TrvActionLineSpacing150>(),
      A<TrvActionLineSpacing200>(),
      Sep(),
      Sub(u"mitTextFlow", u"Text Flow", rvam_menu_TextFlow),
      A<TrvActionClearLeft>(),
      A<TrvActionClearRight>(),
      A<TrvActionClearBoth>(),
      A<TrvActionClearNone>(),
      End(),
      Sep(),
      A<TrvActionParaColor>(),
      End(),
      Sub(u"mitFormat", u"F&ormat", rvam_menu_Format),
      A<TrvActionStyleTemplates>(),
      A<TrvActionAddStyleTemplate>(),
      A<TrvActionClearTextFormat>(),
      A<TrvActionClearFormat>(),
      A<TrvActionStyleInspector>(),
      Sep(),
      A<TrvActionBackground>(),
      A<TrvActionColor>(),
      Sep(),
      A<TrvActionFillColor>(),
      Sep(),
      A<TrvActionHide>(),
      A<TrvActionRemoveHyperlinks>(),
      A<TsrvActionLineNumbers>(),
      Sep(),
      A<TrvActionVAlign>(),
      A<TrvActionInsertCaption>(),
      A<TrvActionItemProperties>(),
      End(),
      Sub(u"mitInsert", u"&Insert", rvam_menu_Insert),
      A<TrvActionInsertFile>(),
      A<TrvActionInsertPicture>(),
      A<TrvActionInsertHLine>(),
      A<TrvActionInsertHyperlink>(),
      A<TrvActionInsertSymbol>(),
      A<TrvActionInsertNumber>(),
      A<TsrvActionInsertTextBox>(),
      A<TrvActionInsertPageNumber>(),
      A<TrvActionInsertPageCount>(),
      Sep(),
      A<TsrvActionInsertFootnote>(),
      A<TsrvActionInsertEndnote>(),
      A<TsrvActionInsertSidenote>(),
      A<TsrvActionEditNote>(),
      A<TsrvActionReturnToNote>(),
      End(),
      Sub(u"mitTable", u"&Table", rvam_menu_Table),
      A<TrvActionInsertTable>(),
      Sep(),
      A<TrvActionTableInsertColLeft>(),
      A<TrvActionTableInsertColRight>(),
      Sep(),
      A<TrvActionTableInsertRowsAbove>(),
      A<TrvActionTableInsertRowsBelow>(),
      Sep(),
      A<TrvActionTableDeleteRows>(),
      A<TrvActionTableDeleteCols>(),
      A<TrvActionTableDeleteTable>(),
      A<TrvActionTableToText>(),
      Sep(),
      Sub(u"mitTableSelect", u"S&elect", rvam_menu_TableSelect),
      A<TrvActionTableSelectTable>(),
      A<TrvActionTableSelectCols>(),
      A<TrvActionTableSelectRows>(),
      A<TrvActionTableSelectCell>(),
      End(),
      Sub(u"mitTableCellAlign", u"Align Cell Contents", rvam_menu_TableCellAlign),
      A<TrvActionTableCellVAlignTop>(),
      A<TrvActionTableCellVAlignMiddle>(),
      A<TrvActionTableCellVAlignBottom>(),
      A<TrvActionTableCellVAlignDefault>(),
      End(),
      Sub(u"mitTableCellRotation", u"Cell Rotation", rvam_menu_TableCellRotation),
      A<TrvActionTableCellRotationNone>(),
      A<TrvActionTableCellRotation90>(),
      A<TrvActionTableCellRotation180>(),
      A<TrvActionTableCellRotation270>(),
      Sep(),
      A<TrvActionTableCellVerticalFonts>(),
      A<TrvActionTableCellReverseLineOrder>(),
      End(),
      Sub(u"mitTableCellBorders", u"Cell Borders", rvam_menu_TableCellBorders),
      A<TrvActionTableCellLeftBorder>(),
      A<TrvActionTableCellTopBorder>(),
      A<TrvActionTableCellRightBorder>(),
      A<TrvActionTableCellBottomBorder>(),
      A<TrvActionTableCellAllBorders>(),
      A<TrvActionTableCellNoBorders>(),
      End(),
      Sep(),
      A<TrvActionTableSplit>(),
      A<TrvActionTableSplitCells>(),
      A<TrvActionTableMergeCells>(),
      Sep(),
      A<TrvActionTableGrid>(),
      Sep(),
      A<TrvActionTableSort>(),
      A<TrvActionTableProperties>(),
      End(),
      Sub(u"mitTools", u"Too&ls", rvam_menu_Tools),
      Fixed(u"SpellCheck1", u"Проверка орфографии", u"tools-check-spelling", "tools-check-spelling"),
      Sep(),
      Fixed(u"Config1", u"Настройки...", u"preferences-system", "preferences-system"),
      End(),
      Sub(u"mitHelp", u"Справка", -1),
      Fixed(u"N37", u"Помощь", u"help-contents", "help-contents"),
      Fixed(u"N38", u"Проверка обновлений", u"system-software-update", "system-software-update"),
      Fixed(u"N39", u"О программе", u"help-about", "help-about"),
      End(),
  };
  return menu;
}

std::vector<const TClassInfo*> TableActionClasses() {
  std::vector<const TClassInfo*> r;
  auto add = [&r](const std::vector<TCmdEntry>& items) {
    for (const TCmdEntry& e : items)
      if (e.Kind == ckAction && std::find(r.begin(), r.end(), &e.Class()) == r.end()) r.push_back(&e.Class());
  };
  for (const TToolBarTable& t : MainToolBarTables()) add(t.Items);
  add(MainMenuTable());
  return r;
}

// ---- rules of the boxes and buttons -------------------------------------------------------------

int ZoomBoxIndexFor(TRVZoomMode ZoomMode, float ZoomPercent, const std::vector<UnicodeString>& Items) {
  const int n = static_cast<int>(Items.size());
  if (ZoomMode == rvzmFullPage) return n - 1;
  if (ZoomMode == rvzmPageWidth) return n >= 2 ? n - 2 : -1;
  const UnicodeString want = IntToStr(static_cast<int>(std::lround(ZoomPercent)));
  for (int i = 0; i < n - 2; ++i)
    if (Items[static_cast<std::size_t>(i)] == want) return i;
  return -1;
}

bool ZoomBoxChoice(int Index, int Count, const UnicodeString& Text, TRVZoomMode& ZoomMode, float& ZoomPercent) {
  if (Index < 0 || Index >= Count) return false;
  if (Index == Count - 1) {
    ZoomMode = rvzmFullPage;
    return true;
  }
  if (Index == Count - 2) {
    ZoomMode = rvzmPageWidth;
    return true;
  }
  // An entry that is no number changes nothing (the box holds numbers only, but a person may type).
  int v = 0;
  if (!TryStrToInt(Trim(Text), v) || v <= 0) return false;
  ZoomMode = rvzmCustom;
  ZoomPercent = static_cast<float>(v);
  return true;
}

const TClassInfo* SmartPopupCommandClass(int StyleNo) {
  switch (StyleNo) {
    case ItemKindNoteReference: return &TsrvActionReturnToNote::StaticClassInfo();
    case ItemKindFootnote:
    case ItemKindEndnote: return &TsrvActionEditNote::StaticClassInfo();
    case ItemKindHorizontalLine:
    case ItemKindPicture:
    case ItemKindHotPicture: return &TrvActionItemProperties::StaticClassInfo();
    default: return nullptr;
  }
}

int BrowseKindFor(int VToolButtonIndex) {
  switch (VToolButtonIndex) {
    case -1:
    case 0: return 0;
    case 1:
    case 2:
    case 3:
    case 4: return VToolButtonIndex;
    default: return -1;
  }
}
