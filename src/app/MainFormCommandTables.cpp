/*
 * Describes the main window's commands as data: one record per action class, plus ordered entry
 * lists for seven toolbars and the main menu. The entry lists name an action by its class only,
 * and CommandRecordOf leads from that class to the factory, icon, shortcut and picture. Each table
 * is built on first use, is never altered afterwards and is returned by reference, so pointers
 * into it stay good while the program runs. The functions after the tables look up captions, named
 * entries and the set of classes in use. The last four are small rules without state for the zoom
 * box, the popup command and the browse kind.
 */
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
#include "ui/texts/RVALocalize.h"
#include "ui/texts/RVAMessageIDs.h"
#include "ui/texts/RVAProgramTexts.h"

namespace {

// Instantiated once per action class, so that its address can sit in a record as a plain function
// pointer. Nothing is created until someone calls that pointer with the component that is to be
// passed as Owner.
template <typename T>
TCustomAction* Make(TComponent* Owner) {
  // The new action comes back as a bare pointer typed as the base class, so every T used here must
  // derive from TCustomAction and have a constructor that accepts a TComponent*.
  return new T(Owner);
}

// A command's shortcut: a key with Ctrl, or with Ctrl and Shift.
struct TKeys {
  // Zero stands for no shortcut: it is what a record gets when its Keys argument is left out or
  // written as {}.
  WORD Key = 0;
  bool Shift = false;
};
// Letters and digits are given as uppercase characters because their virtual key codes have the
// same values: 'N' is 0x4E. A lowercase letter would compile too but name a different key. Keys
// without a character use their VK_ constant, as VK_F3 does.
constexpr TKeys Ctrl(WORD Key) { return {Key, false}; }
// CtrlShift('V') and Ctrl('V') differ in the Shift flag alone, so whoever matches a shortcut must
// look at both fields and not just at Key.
constexpr TKeys CtrlShift(WORD Key) { return {Key, true}; }

// A command's record: its class and factory, its icon, its shortcut, its picture in the image
// lists.
template <typename T>
TCommandRecord Record(const char16_t* ThemeIcon, const char* Drawing, TKeys Keys = {}, int Glyph = -1) {
  // StaticClassInfo is stored as a function address and not called here, so building the table
  // neither creates an action nor asks for class information. The values are positional and must
  // follow the field order of TCommandRecord. A Glyph of -1 means that no picture index was given,
  // as for Replace, which has a shortcut but no glyph.
  return {&T::StaticClassInfo, &Make<T>, ThemeIcon, Drawing, Keys.Key, Keys.Shift, Glyph};
}

// An action entry carries nothing but its class. Its icon, drawing and shortcut are kept in the
// record of the same class, so a command that stands both on a bar and in the menu has them
// defined in one place.
template <typename T>
TCmdEntry ActionEntry() {
  TCmdEntry e{ckAction};
  // This too is the function's address, so readers must call e.Class() to get the class
  // information, as TableActionClasses does.
  e.Class = &T::StaticClassInfo;
  return e;
}
template <typename T>
TCmdEntry DropDownActionEntry() {
  // Starts from the ordinary entry so that both kinds stay alike except for the flag. The
  // insert-table button on the first toolbar is the one user of it.
  TCmdEntry e = ActionEntry<T>();
  e.DropDown = true;
  return e;
}
// Separators have no name, class or text, so code that walks a table must check Kind before it
// reads the other fields.
TCmdEntry Sep() { return {ckSeparator}; }
// Opens a level in a flat list: the entries that follow belong to this submenu until the End()
// that matches it. Submenus may be nested, so a reader has to keep track of the depth.
TCmdEntry Submenu(const char16_t* Name, TRVAMessageID Msg) { return {ckSubmenu, Name, Msg}; }
// Closes the innermost open submenu. Leaving one out would pull the following top-level menus into
// the submenu before them.
TCmdEntry End() { return {ckEnd}; }
// An entry of the window's own with a catalogue text.
TCmdEntry FixedEntry(const char16_t* Name, TRVAMessageID Msg, const char16_t* ThemeIcon, const char* Drawing) {
  // The braces fill Kind, Name and Msg by position, so a change in the field order of TCmdEntry
  // affects this line and the other helpers that use the same form.
  TCmdEntry e{ckFixed, Name, Msg};
  e.ThemeIcon = ThemeIcon;
  e.Drawing = Drawing;
  return e;
}
// An entry of the window's own with a text of the program's own (its own forms).
TCmdEntry OwnEntry(const char16_t* Name, TRVAProgramMessageID Msg, const char16_t* ThemeIcon, const char* Drawing) {
  // Msg is left at its default on purpose: CmdEntryCaption tries Msg first and reaches ProgramMsg
  // only when Msg is negative.
  TCmdEntry e{ckFixed, Name};
  e.ProgramMsg = Msg;
  e.ThemeIcon = ThemeIcon;
  e.Drawing = Drawing;
  return e;
}
// A place on a toolbar for a control known by its name, such as a combo box. It gets no message
// id. Icon and drawing are optional, and among the entries below only btnPageFormat passes them.
TCmdEntry ControlEntry(const char16_t* Name, const char16_t* ThemeIcon = nullptr, const char* Drawing = nullptr) {
  TCmdEntry e{ckControl, Name};
  e.ThemeIcon = ThemeIcon;
  e.Drawing = Drawing;
  return e;
}

}  // namespace

// The records sit in a function-local static, so they are built at the first call, whichever
// function makes it, and do not depend on the initialisation order of other globals. Callers may
// keep pointers to single records because the vector is const and never grows.
const std::vector<TCommandRecord>& CommandRecords() {
  // Each class should appear once, since CommandRecordOf stops at the first match, and nothing
  // here checks that two records don't claim the same shortcut. Glyphs may repeat: quick print and
  // print both use srvgPrint. Many commands have an empty theme icon and rely on the drawing name
  // alone. The three layout commands at the end have a null drawing name, so code that reads
  // Drawing must allow for null; they are also on no toolbar and not in the menu.
  static const std::vector<TCommandRecord> records = {
      Record<TrvActionNew>(u"document-new", "document-new", Ctrl('N'), srvgNew),
      Record<TrvActionOpen>(u"document-open", "document-open", Ctrl('O'), srvgOpen),
      Record<TrvActionSave>(u"document-save", "document-save", Ctrl('S'), srvgSave),
      Record<TsrvActionQuickPrint>(u"document-print-direct", "document-print-direct", {}, srvgPrint),
      Record<TrvActionFind>(u"edit-find", "edit-find", Ctrl('F'), srvgFind),
      Record<TrvActionReplace>(u"edit-find-replace", "edit-find-replace", Ctrl('H')),
      Record<TrvActionCut>(u"edit-cut", "edit-cut", Ctrl('X'), srvgCut),
      Record<TrvActionCopy>(u"edit-copy", "edit-copy", Ctrl('C'), srvgCopy),
      Record<TrvActionPaste>(u"edit-paste", "edit-paste", Ctrl('V'), srvgPaste),
      Record<TrvActionUndo>(u"edit-undo", "edit-undo", Ctrl('Z'), srvgUndo),
      Record<TrvActionRedo>(u"edit-redo", "edit-redo", Ctrl('Y'), srvgRedo),
      Record<TrvActionInsertPicture>(u"insert-image", "insert-image"),
      Record<TrvActionInsertTable>(u"insert-table", "insert-table"),
      Record<TrvActionInsertHyperlink>(u"insert-link", "insert-link", Ctrl('K')),
      Record<TsrvActionInsertTextBox>(u"insert-text-frame", "insert-text-frame"),
      Record<TrvActionShowSpecialCharacters>(u"", "format-show-special", CtrlShift('8')),
      Record<TrvActionFontBold>(u"format-text-bold", "format-text-bold", Ctrl('B'), srvgBold),
      Record<TrvActionFontItalic>(u"format-text-italic", "format-text-italic", Ctrl('I'), srvgItalic),
      Record<TrvActionFontUnderline>(u"format-text-underline", "format-text-underline", Ctrl('U'), srvgUnderline),
      Record<TrvActionFontStrikeout>(u"format-text-strikethrough", "format-text-strikethrough"),
      Record<TrvActionFontOverline>(u"format-text-overline", "format-text-overline"),
      Record<TrvActionSubscript>(u"format-text-subscript", "format-text-subscript"),
      Record<TrvActionSuperscript>(u"format-text-superscript", "format-text-superscript"),
      Record<TrvActionHide>(u"", "format-text-hidden"),
      Record<TrvActionFontGrowOnePoint>(u"format-font-size-more", "format-font-size-more"),
      Record<TrvActionFontShrinkOnePoint>(u"format-font-size-less", "format-font-size-less"),
      Record<TrvActionFontColor>(u"format-text-color", "format-text-color"),
      Record<TrvActionFontBackColor>(u"format-text-highlight", "format-text-highlight"),
      Record<TrvActionAlignLeft>(u"format-justify-left", "format-justify-left", Ctrl('L')),
      Record<TrvActionAlignCenter>(u"format-justify-center", "format-justify-center", Ctrl('E')),
      Record<TrvActionAlignRight>(u"format-justify-right", "format-justify-right", Ctrl('R')),
      Record<TrvActionAlignJustify>(u"format-justify-fill", "format-justify-fill", Ctrl('J')),
      Record<TrvActionAlignDistribute>(u"", "format-justify-distribute"),
      Record<TrvActionParaBullets>(u"format-list-unordered", "format-list-unordered"),
      Record<TrvActionParaNumbering>(u"format-list-ordered", "format-list-ordered"),
      Record<TrvActionIndentDec>(u"format-indent-less", "format-indent-less"),
      Record<TrvActionIndentInc>(u"format-indent-more", "format-indent-more"),
      Record<TrvActionParaColor>(u"format-fill-color", "format-paragraph-color"),
      Record<TrvActionTableInsertColLeft>(u"edit-table-insert-column-left", "table-insert-column-left"),
      Record<TrvActionTableInsertColRight>(u"edit-table-insert-column-right", "table-insert-column-right"),
      Record<TrvActionTableInsertRowsAbove>(u"edit-table-insert-row-above", "table-insert-row-above"),
      Record<TrvActionTableInsertRowsBelow>(u"edit-table-insert-row-below", "table-insert-row-below"),
      Record<TrvActionTableDeleteRows>(u"edit-table-delete-row", "table-delete-row"),
      Record<TrvActionTableDeleteCols>(u"edit-table-delete-column", "table-delete-column"),
      Record<TrvActionTableDeleteTable>(u"", "table-delete"),
      Record<TrvActionTableToText>(u"", "table-to-text"),
      Record<TrvActionTableSplit>(u"", "table-split"),
      Record<TrvActionTableMergeCells>(u"edit-table-cell-merge", "table-merge-cells"),
      Record<TrvActionTableSplitCells>(u"edit-table-cell-split", "table-split-cells"),
      Record<TrvActionTableSort>(u"view-sort-ascending", "view-sort"),
      Record<TrvActionTableCellLeftBorder>(u"format-border-set-left", "format-border-left"),
      Record<TrvActionTableCellRightBorder>(u"format-border-set-right", "format-border-right"),
      Record<TrvActionTableCellTopBorder>(u"format-border-set-top", "format-border-top"),
      Record<TrvActionTableCellBottomBorder>(u"format-border-set-bottom", "format-border-bottom"),
      Record<TrvActionTableCellAllBorders>(u"format-border-set-all", "format-border-all"),
      Record<TrvActionTableCellNoBorders>(u"format-border-set-none", "format-border-none"),
      Record<TrvActionStyleTemplates>(u"", "format-styles"),
      Record<TsrvActionOrientationPortrait>(u"", "page-portrait"),
      Record<TsrvActionOrientationLandscape>(u"", "page-landscape"),
      Record<TsrvActionEditHeader>(u"", "page-header"),
      Record<TsrvActionEditFooter>(u"", "page-footer"),
      Record<TsrvActionEditMain>(u"", "page-main-text"),
      Record<TsrvActionThumbnails>(u"view-preview", "view-thumbnails"),
      Record<TsrvActionPreview>(u"document-print-preview", "document-print-preview", {}, srvgZoom),
      Record<TrvActionSaveAs>(u"document-save-as", "document-save-as"),
      Record<TrvActionExport>(u"document-export", "document-export"),
      Record<TsrvActionPageSetup>(u"document-page-setup", "document-page-setup"),
      Record<TsrvActionPrint>(u"document-print", "document-print", Ctrl('P'), srvgPrint),
      Record<TrvActionPasteAsText>(u"", "edit-paste-as-text"),
      Record<TrvActionPasteSpecial>(u"edit-paste-special", "edit-paste-special", CtrlShift('V')),
      Record<TrvActionFindNext>(u"edit-find-next", "edit-find-next", Ctrl(VK_F3)),
      Record<TrvActionCharCase>(u"format-text-capitalize", "format-text-case"),
      Record<TrvActionInsertPageBreak>(u"insert-page-break", "insert-page-break", Ctrl(VK_RETURN)),
      Record<TrvActionRemovePageBreak>(u"", "remove-page-break"),
      Record<TrvActionSelectAll>(u"edit-select-all", "edit-select-all", Ctrl('A')),
      Record<TrvActionFontEx>(u"preferences-desktop-font", "format-text-font", Ctrl('D')),
      Record<TrvActionFontAllCaps>(u"format-text-uppercase", "format-text-allcaps"),
      Record<TrvActionFontShrink>(u"", "format-font-shrink"),
      Record<TrvActionFontGrow>(u"", "format-font-grow"),
      Record<TrvActionParagraph>(u"format-paragraph", "format-paragraph"),
      Record<TrvActionParaBorder>(u"", "format-paragraph-border"),
      Record<TrvActionParaList>(u"format-list", "format-list"),
      Record<TrvActionWordWrap>(u"format-text-wrap", "text-wrap"),
      Record<TrvActionLineSpacing100>(u"", "format-line-spacing-1"),
      Record<TrvActionLineSpacing150>(u"", "format-line-spacing-1-5"),
      Record<TrvActionLineSpacing200>(u"", "format-line-spacing-2"),
      Record<TrvActionClearLeft>(u"", "text-flow-clear-left"),
      Record<TrvActionClearRight>(u"", "text-flow-clear-right"),
      Record<TrvActionClearBoth>(u"", "text-flow-clear-both"),
      Record<TrvActionClearNone>(u"", "text-flow-clear-none"),
      Record<TrvActionAddStyleTemplate>(u"", "format-style-add"),
      Record<TrvActionClearTextFormat>(u"", "format-text-clear"),
      Record<TrvActionClearFormat>(u"edit-clear", "format-clear"),
      Record<TrvActionStyleInspector>(u"", "format-style-inspector"),
      Record<TrvActionBackground>(u"", "format-background"),
      Record<TrvActionColor>(u"color-management", "format-color"),
      Record<TrvActionFillColor>(u"", "format-fill-color"),
      Record<TrvActionRemoveHyperlinks>(u"", "format-link-remove"),
      Record<TsrvActionLineNumbers>(u"", "format-line-numbers"),
      Record<TrvActionVAlign>(u"", "format-vertical-align"),
      Record<TrvActionInsertCaption>(u"", "insert-caption"),
      Record<TrvActionItemProperties>(u"document-properties", "document-properties"),
      Record<TrvActionInsertFile>(u"", "insert-file"),
      Record<TrvActionInsertHLine>(u"insert-horizontal-rule", "insert-horizontal-rule"),
      Record<TrvActionInsertSymbol>(u"insert-special-character", "insert-symbol"),
      Record<TrvActionInsertNumber>(u"", "insert-number"),
      Record<TrvActionInsertPageNumber>(u"", "insert-page-number"),
      Record<TrvActionInsertPageCount>(u"", "insert-page-count"),
      Record<TsrvActionInsertFootnote>(u"", "insert-footnote"),
      Record<TsrvActionInsertEndnote>(u"", "insert-endnote"),
      Record<TsrvActionInsertSidenote>(u"", "insert-sidenote"),
      Record<TsrvActionEditNote>(u"", "edit-note"),
      Record<TsrvActionReturnToNote>(u"", "go-note-reference"),
      Record<TrvActionTableSelectTable>(u"", "table-select"),
      Record<TrvActionTableSelectCols>(u"", "table-select-column"),
      Record<TrvActionTableSelectRows>(u"", "table-select-row"),
      Record<TrvActionTableSelectCell>(u"", "table-select-cell"),
      Record<TrvActionTableCellVAlignTop>(u"", "table-cell-valign-top"),
      Record<TrvActionTableCellVAlignMiddle>(u"", "table-cell-valign-middle"),
      Record<TrvActionTableCellVAlignBottom>(u"", "table-cell-valign-bottom"),
      Record<TrvActionTableCellVAlignDefault>(u"", "table-cell-valign-default"),
      Record<TrvActionTableCellRotationNone>(u"", "table-cell-rotation-none"),
      Record<TrvActionTableCellRotation90>(u"", "table-cell-rotation-90"),
      Record<TrvActionTableCellRotation180>(u"", "table-cell-rotation-180"),
      Record<TrvActionTableCellRotation270>(u"", "table-cell-rotation-270"),
      Record<TrvActionTableCellVerticalFonts>(u"", "table-cell-vertical-font"),
      Record<TrvActionTableCellReverseLineOrder>(u"", "table-cell-reverse-lines"),
      Record<TrvActionTableGrid>(u"", "table-grid"),
      Record<TrvActionTableProperties>(u"", "table-properties"),
      Record<TsrvActionLayoutDraft>(u"", nullptr),
      Record<TsrvActionLayoutWeb>(u"", nullptr),
      Record<TsrvActionLayoutPrint>(u"", nullptr),
  };
  return records;
}

// Finds the record by the address of the class information, which works because each class has a
// single such object. The match is exact: a class derived from a listed one is not found through
// its ancestor. The scan is linear, which is cheap for a table of this size.
const TCommandRecord* CommandRecordOf(const TClassInfo& Class) {
  for (const TCommandRecord& r : CommandRecords())
    if (&r.Class() == &Class) return &r;
  // A class without a record is an ordinary result, so callers have to test for null before they
  // use the pointer.
  return nullptr;
}

// Seven bars, each with a component name, a number that runs from 0 to 6 in the order of the rows,
// a caption from the program's own texts and its entries from first to last.
const std::vector<TToolBarTable>& MainToolBarTables() {
  // Bars are flat: unlike the menu they hold no Submenu or End entries. Controls and actions can
  // be mixed, as on ToolBar5, where the styles button stands between two combo boxes. An action
  // placed here needs a row in CommandRecords as well, or CommandRecordOf returns null for it.
  static const std::vector<TToolBarTable> bars = {
      {u"ToolBar1",
       0,
       rvpm_bar_Main,
       {ActionEntry<TrvActionNew>(),
        ActionEntry<TrvActionOpen>(),
        ActionEntry<TrvActionSave>(),
        Sep(),
        ActionEntry<TsrvActionQuickPrint>(),
        Sep(),
        ActionEntry<TrvActionFind>(),
        ActionEntry<TrvActionReplace>(),
        Sep(),
        ActionEntry<TrvActionCut>(),
        ActionEntry<TrvActionCopy>(),
        ActionEntry<TrvActionPaste>(),
        Sep(),
        ActionEntry<TrvActionUndo>(),
        ActionEntry<TrvActionRedo>(),
        Sep(),
        ActionEntry<TrvActionInsertPicture>(),
        DropDownActionEntry<TrvActionInsertTable>(),
        ActionEntry<TrvActionInsertHyperlink>(),
        ActionEntry<TsrvActionInsertTextBox>(),
        Sep(),
        ActionEntry<TrvActionShowSpecialCharacters>()}},
      {u"ToolBar2",
       1,
       rvpm_bar_Formatting,
       {ActionEntry<TrvActionFontBold>(),
        ActionEntry<TrvActionFontItalic>(),
        ActionEntry<TrvActionFontUnderline>(),
        ActionEntry<TrvActionFontStrikeout>(),
        ActionEntry<TrvActionFontOverline>(),
        Sep(),
        ActionEntry<TrvActionSubscript>(),
        ActionEntry<TrvActionSuperscript>(),
        Sep(),
        ActionEntry<TrvActionHide>(),
        Sep(),
        ActionEntry<TrvActionFontGrowOnePoint>(),
        ActionEntry<TrvActionFontShrinkOnePoint>(),
        Sep(),
        ActionEntry<TrvActionFontColor>(),
        ActionEntry<TrvActionFontBackColor>(),
        Sep(),
        ActionEntry<TrvActionAlignLeft>(),
        ActionEntry<TrvActionAlignCenter>(),
        ActionEntry<TrvActionAlignRight>(),
        ActionEntry<TrvActionAlignJustify>(),
        ActionEntry<TrvActionAlignDistribute>(),
        Sep(),
        ActionEntry<TrvActionParaBullets>(),
        ActionEntry<TrvActionParaNumbering>(),
        Sep(),
        ActionEntry<TrvActionIndentDec>(),
        ActionEntry<TrvActionIndentInc>(),
        Sep(),
        ActionEntry<TrvActionParaColor>()}},
      {u"ToolBar3",
       2,
       rvpm_bar_Table,
       {ActionEntry<TrvActionTableInsertColLeft>(), ActionEntry<TrvActionTableInsertColRight>(),
        ActionEntry<TrvActionTableInsertRowsAbove>(), ActionEntry<TrvActionTableInsertRowsBelow>(), Sep(),
        ActionEntry<TrvActionTableDeleteRows>(), ActionEntry<TrvActionTableDeleteCols>(),
        ActionEntry<TrvActionTableDeleteTable>(), ActionEntry<TrvActionTableToText>(), Sep(),
        ActionEntry<TrvActionTableSplit>(), ActionEntry<TrvActionTableMergeCells>(),
        ActionEntry<TrvActionTableSplitCells>(), ActionEntry<TrvActionTableSort>()}},
      {u"ToolBar4",
       3,
       rvpm_bar_CellBorders,
       {ActionEntry<TrvActionTableCellLeftBorder>(), ActionEntry<TrvActionTableCellRightBorder>(),
        ActionEntry<TrvActionTableCellTopBorder>(), ActionEntry<TrvActionTableCellBottomBorder>(),
        ActionEntry<TrvActionTableCellAllBorders>(), ActionEntry<TrvActionTableCellNoBorders>()}},
      {u"ToolBar5",
       4,
       rvpm_bar_Font,
       {ControlEntry(u"cmbStyles"), ActionEntry<TrvActionStyleTemplates>(), ControlEntry(u"cmbFont"),
        ControlEntry(u"cmbFontSize")}},
      {u"ToolBar6",
       5,
       rvpm_bar_PageLayout,
       {ActionEntry<TsrvActionOrientationPortrait>(), ActionEntry<TsrvActionOrientationLandscape>(), Sep(),
        ActionEntry<TsrvActionEditHeader>(), ActionEntry<TsrvActionEditFooter>(), ActionEntry<TsrvActionEditMain>()}},
      {u"ToolBar7",
       6,
       rvpm_bar_View,
       {ActionEntry<TsrvActionThumbnails>(), ActionEntry<TsrvActionPreview>(),
        ControlEntry(u"btnPageFormat", u"", "page-size"), ControlEntry(u"cmbZoom"), ControlEntry(u"cmbUnits")}},
  };
  return bars;
}

// The whole menu tree written as one list in display order. Top-level menus are the submenus
// opened while no other is open, and the deepest nesting used is two levels.
const std::vector<TCmdEntry>& MainMenuTable() {
  // To follow the nesting, take mitFont: it opens level one, mitFontStyle opens level two and its
  // End returns to one, then mitFontSize does the same. The two colour commands after that are
  // therefore direct children of mitFont, and the next End closes it. Names of submenus and fixed
  // entries must stay unique, because MainMenuEntryNamed returns the first one that matches.
  static const std::vector<TCmdEntry> menu = {
      Submenu(u"mitFile", rvam_menu_File),
      ActionEntry<TrvActionNew>(),
      ActionEntry<TrvActionOpen>(),
      ActionEntry<TrvActionSave>(),
      ActionEntry<TrvActionSaveAs>(),
      ActionEntry<TrvActionExport>(),
      Sep(),
      ActionEntry<TsrvActionPageSetup>(),
      ActionEntry<TsrvActionPrint>(),
      Sep(),
      FixedEntry(u"mitExit", rvam_menu_Exit, u"application-exit", "application-exit"),
      End(),
      Submenu(u"mitEdit", rvam_menu_Edit),
      ActionEntry<TrvActionUndo>(),
      ActionEntry<TrvActionRedo>(),
      Sep(),
      ActionEntry<TrvActionCut>(),
      ActionEntry<TrvActionCopy>(),
      ActionEntry<TrvActionPaste>(),
      ActionEntry<TrvActionPasteAsText>(),
      ActionEntry<TrvActionPasteSpecial>(),
      Sep(),
      ActionEntry<TrvActionFind>(),
      ActionEntry<TrvActionFindNext>(),
      ActionEntry<TrvActionReplace>(),
      Sep(),
      ActionEntry<TrvActionCharCase>(),
      Sep(),
      ActionEntry<TrvActionInsertPageBreak>(),
      ActionEntry<TrvActionRemovePageBreak>(),
      Sep(),
      ActionEntry<TrvActionSelectAll>(),
      End(),
      Submenu(u"mitFont", rvam_menu_Font),
      ActionEntry<TrvActionFontEx>(),
      Sep(),
      Submenu(u"mitFontStyle", rvam_menu_FontStyle),
      ActionEntry<TrvActionFontBold>(),
      ActionEntry<TrvActionFontItalic>(),
      ActionEntry<TrvActionFontUnderline>(),
      ActionEntry<TrvActionFontStrikeout>(),
      Sep(),
      ActionEntry<TrvActionSubscript>(),
      ActionEntry<TrvActionSuperscript>(),
      Sep(),
      ActionEntry<TrvActionFontAllCaps>(),
      ActionEntry<TrvActionFontOverline>(),
      End(),
      Submenu(u"mitFontSize", rvam_menu_FontSize),
      ActionEntry<TrvActionFontShrink>(),
      ActionEntry<TrvActionFontGrow>(),
      Sep(),
      ActionEntry<TrvActionFontShrinkOnePoint>(),
      ActionEntry<TrvActionFontGrowOnePoint>(),
      End(),
      ActionEntry<TrvActionFontColor>(),
      ActionEntry<TrvActionFontBackColor>(),
      End(),
      Submenu(u"mitPara", rvam_menu_Para),
      ActionEntry<TrvActionParagraph>(),
      ActionEntry<TrvActionParaBorder>(),
      Sep(),
      ActionEntry<TrvActionAlignLeft>(),
      ActionEntry<TrvActionAlignCenter>(),
      ActionEntry<TrvActionAlignRight>(),
      ActionEntry<TrvActionAlignJustify>(),
      ActionEntry<TrvActionAlignDistribute>(),
      Sep(),
      ActionEntry<TrvActionParaList>(),
      ActionEntry<TrvActionParaBullets>(),
      ActionEntry<TrvActionParaNumbering>(),
      Sep(),
      ActionEntry<TrvActionWordWrap>(),
      Sep(),
      ActionEntry<TrvActionIndentDec>(),
      ActionEntry<TrvActionIndentInc>(),
      Sep(),
      ActionEntry<TrvActionLineSpacing100>(),
      ActionEntry<TrvActionLineSpacing150>(),
      ActionEntry<TrvActionLineSpacing200>(),
      Sep(),
      Submenu(u"mitTextFlow", rvam_menu_TextFlow),
      ActionEntry<TrvActionClearLeft>(),
      ActionEntry<TrvActionClearRight>(),
      ActionEntry<TrvActionClearBoth>(),
      ActionEntry<TrvActionClearNone>(),
      End(),
      Sep(),
      ActionEntry<TrvActionParaColor>(),
      End(),
      Submenu(u"mitFormat", rvam_menu_Format),
      ActionEntry<TrvActionStyleTemplates>(),
      ActionEntry<TrvActionAddStyleTemplate>(),
      ActionEntry<TrvActionClearTextFormat>(),
      ActionEntry<TrvActionClearFormat>(),
      ActionEntry<TrvActionStyleInspector>(),
      Sep(),
      ActionEntry<TrvActionBackground>(),
      ActionEntry<TrvActionColor>(),
      Sep(),
      ActionEntry<TrvActionFillColor>(),
      Sep(),
      ActionEntry<TrvActionHide>(),
      ActionEntry<TrvActionRemoveHyperlinks>(),
      ActionEntry<TsrvActionLineNumbers>(),
      Sep(),
      ActionEntry<TrvActionVAlign>(),
      ActionEntry<TrvActionInsertCaption>(),
      ActionEntry<TrvActionItemProperties>(),
      End(),
      Submenu(u"mitInsert", rvam_menu_Insert),
      ActionEntry<TrvActionInsertFile>(),
      ActionEntry<TrvActionInsertPicture>(),
      ActionEntry<TrvActionInsertHLine>(),
      ActionEntry<TrvActionInsertHyperlink>(),
      ActionEntry<TrvActionInsertSymbol>(),
      ActionEntry<TrvActionInsertNumber>(),
      ActionEntry<TsrvActionInsertTextBox>(),
      ActionEntry<TrvActionInsertPageNumber>(),
      ActionEntry<TrvActionInsertPageCount>(),
      Sep(),
      ActionEntry<TsrvActionInsertFootnote>(),
      ActionEntry<TsrvActionInsertEndnote>(),
      ActionEntry<TsrvActionInsertSidenote>(),
      ActionEntry<TsrvActionEditNote>(),
      ActionEntry<TsrvActionReturnToNote>(),
      End(),
      Submenu(u"mitTable", rvam_menu_Table),
      ActionEntry<TrvActionInsertTable>(),
      Sep(),
      ActionEntry<TrvActionTableInsertColLeft>(),
      ActionEntry<TrvActionTableInsertColRight>(),
      Sep(),
      ActionEntry<TrvActionTableInsertRowsAbove>(),
      ActionEntry<TrvActionTableInsertRowsBelow>(),
      Sep(),
      ActionEntry<TrvActionTableDeleteRows>(),
      ActionEntry<TrvActionTableDeleteCols>(),
      ActionEntry<TrvActionTableDeleteTable>(),
      ActionEntry<TrvActionTableToText>(),
      Sep(),
      Submenu(u"mitTableSelect", rvam_menu_TableSelect),
      ActionEntry<TrvActionTableSelectTable>(),
      ActionEntry<TrvActionTableSelectCols>(),
      ActionEntry<TrvActionTableSelectRows>(),
      ActionEntry<TrvActionTableSelectCell>(),
      End(),
      Submenu(u"mitTableCellAlign", rvam_menu_TableCellAlign),
      ActionEntry<TrvActionTableCellVAlignTop>(),
      ActionEntry<TrvActionTableCellVAlignMiddle>(),
      ActionEntry<TrvActionTableCellVAlignBottom>(),
      ActionEntry<TrvActionTableCellVAlignDefault>(),
      End(),
      Submenu(u"mitTableCellRotation", rvam_menu_TableCellRotation),
      ActionEntry<TrvActionTableCellRotationNone>(),
      ActionEntry<TrvActionTableCellRotation90>(),
      ActionEntry<TrvActionTableCellRotation180>(),
      ActionEntry<TrvActionTableCellRotation270>(),
      Sep(),
      ActionEntry<TrvActionTableCellVerticalFonts>(),
      ActionEntry<TrvActionTableCellReverseLineOrder>(),
      End(),
      Submenu(u"mitTableCellBorders", rvam_menu_TableCellBorders),
      ActionEntry<TrvActionTableCellLeftBorder>(),
      ActionEntry<TrvActionTableCellTopBorder>(),
      ActionEntry<TrvActionTableCellRightBorder>(),
      ActionEntry<TrvActionTableCellBottomBorder>(),
      ActionEntry<TrvActionTableCellAllBorders>(),
      ActionEntry<TrvActionTableCellNoBorders>(),
      End(),
      Sep(),
      ActionEntry<TrvActionTableSplit>(),
      ActionEntry<TrvActionTableSplitCells>(),
      ActionEntry<TrvActionTableMergeCells>(),
      Sep(),
      ActionEntry<TrvActionTableGrid>(),
      Sep(),
      ActionEntry<TrvActionTableSort>(),
      ActionEntry<TrvActionTableProperties>(),
      End(),
      Submenu(u"mitTools", rvam_menu_Tools),
      FixedEntry(u"SpellCheck1", rvam_act_Spell, u"tools-check-spelling", "tools-check-spelling"),
      Sep(),
      OwnEntry(u"Config1", rvpm_menu_Options, u"preferences-system", "preferences-system"),
      End(),
      Submenu(u"mitHelp", rvam_menu_Help),
      OwnEntry(u"mitHelpContents", rvpm_menu_HelpContents, u"help-contents", "help-contents"),
      OwnEntry(u"mitCheckUpdates", rvpm_menu_CheckUpdates, u"system-software-update", "system-software-update"),
      OwnEntry(u"mitAbout", rvpm_menu_About, u"help-about", "help-about"),
      End(),
  };
  return menu;
}

// Picks the text from one of two catalogues, depending on which id the entry carries. Msg wins if
// both are set. The Holder is passed through unchanged to the catalogue lookup.
UnicodeString CmdEntryCaption(const TCmdEntry& Entry, const TRVALanguageHolder* Holder) {
  // The test is >= 0 and not > 0, because zero counts as a usable id and a negative value as none.
  // The fields are cast back to their enum types only after that test.
  if (Entry.Msg >= 0) return GetRVAMessage(static_cast<TRVAMessageID>(Entry.Msg), Holder);
  if (Entry.ProgramMsg >= 0) return GetRVAProgramMessage(static_cast<TRVAProgramMessageID>(Entry.ProgramMsg), Holder);
  // Entries without any id, which the helpers for actions, separators and controls leave unset,
  // are not an error here and give an empty string.
  return {};
}

// Finds a submenu or a fixed entry of the main menu by its component name. Toolbar controls such
// as cmbZoom are not searched, and the result is null when nothing matches.
const TCmdEntry* MainMenuEntryNamed(const UnicodeString& Name) {
  // Kind is tested before Name, so the comparison never reads the name of an action, separator or
  // end entry, which were built without one. The loop variable is a reference to the element in
  // the static table, so the address returned outlives this call.
  for (const TCmdEntry& e : MainMenuTable())
    if ((e.Kind == ckSubmenu || e.Kind == ckFixed) && Name == e.Name) return &e;
  return nullptr;
}

// Collects every action class that a toolbar or the menu refers to, each once and in the order of
// first appearance. A caller can go through the list to create one action per class and share it
// between a button and a menu item.
std::vector<const TClassInfo*> TableActionClasses() {
  std::vector<const TClassInfo*> r;
  // The lambda captures r by reference, so all calls add to the same list and duplicates are
  // caught between tables as well as within one.
  auto add = [&r](const std::vector<TCmdEntry>& items) {
    // Classes are compared by address, as in CommandRecordOf. TrvActionHide, for example, is added
    // from ToolBar2 and skipped when mitFormat names it again. Searching the vector each time
    // keeps the order of appearance, which a set sorted by pointer would lose.
    for (const TCmdEntry& e : items)
      if (e.Kind == ckAction && std::find(r.begin(), r.end(), &e.Class()) == r.end()) r.push_back(&e.Class());
  };
  // Toolbars go first, so their classes lead the result and the menu adds only those that are on
  // no bar, such as TrvActionSaveAs.
  for (const TToolBarTable& t : MainToolBarTables()) add(t.Items);
  add(MainMenuTable());
  return r;
}

// ---- rules of the boxes and buttons -------------------------------------------------------------

int ZoomBoxIndexFor(TRVZoomMode ZoomMode, float ZoomPercent, const std::vector<UnicodeString>& Items) {
  // The box has a fixed layout that ZoomBoxChoice shares: percentages first, then page width as
  // the last but one entry and full page as the last. The count is turned into a signed int
  // because the subtractions below can go under zero.
  const int n = static_cast<int>(Items.size());
  // With an empty list this gives -1, the same value that means no selection further down.
  if (ZoomMode == rvzmFullPage) return n - 1;
  // A list of fewer than two entries has no page width entry, hence the explicit check.
  if (ZoomMode == rvzmPageWidth) return n >= 2 ? n - 2 : -1;
  // The entries are compared as text, so they must be bare whole numbers without a percent sign. A
  // zoom of 99.6 is rounded to 100 and selects the entry "100".
  const UnicodeString want = IntToStr(static_cast<int>(std::lround(ZoomPercent)));
  // Stops before the two page modes. With five entries it looks at indexes 0 to 2, and with fewer
  // than two the bound is negative and the loop doesn't run.
  for (int i = 0; i < n - 2; ++i)
    if (Items[static_cast<std::size_t>(i)] == want) return i;
  // A percentage that the list lacks selects nothing; it is not moved to the nearest entry.
  return -1;
}

bool ZoomBoxChoice(int Index, int Count, const UnicodeString& Text, TRVZoomMode& ZoomMode, float& ZoomPercent) {
  // The counterpart of ZoomBoxIndexFor: turns a chosen entry into a mode and a percentage. False
  // means that there is nothing to apply, and both output arguments then keep the values they had.
  if (Index < 0 || Index >= Count) return false;
  // The two page modes are recognised by position and not by text, so translated captions make no
  // difference. ZoomPercent is left alone here, and the caller must not take it for the resulting
  // zoom.
  if (Index == Count - 1) {
    ZoomMode = rvzmFullPage;
    return true;
  }
  // If Count is 1 this compares with -1, which Index can no longer be, so a single entry counts as
  // full page.
  if (Index == Count - 2) {
    ZoomMode = rvzmPageWidth;
    return true;
  }
  // An entry that is no number changes nothing (the box holds numbers only, but a person may type).
  int v = 0;
  // Spaces around the number are accepted, while zero, negative numbers and text that does not
  // parse are refused: " 75 " gives 75, but "0" and "-50" return false.
  if (!TryStrToInt(Trim(Text), v) || v <= 0) return false;
  // The outputs are written only after the text has parsed, so a refused entry can't leave a new
  // mode with an old percentage. Choosing index 1 with the text "100" in a box of five sets 100,
  // and ZoomBoxIndexFor then leads back to index 1.
  ZoomMode = rvzmCustom;
  ZoomPercent = static_cast<float>(v);
  return true;
}

// Maps the kind of a document item to the class of the one command offered for it. It returns the
// class and not an action, so the caller still has to find or create the action itself.
const TClassInfo* SmartPopupCommandClass(int StyleNo) {
  switch (StyleNo) {
    case ItemKindNoteReference: return &TsrvActionReturnToNote::StaticClassInfo();
    // Footnotes and endnotes share the editing command, while the note reference above has a
    // different one.
    case ItemKindFootnote:
    case ItemKindEndnote: return &TsrvActionEditNote::StaticClassInfo();
    // Lines and both picture kinds have no command of their own here and lead to the general item
    // properties.
    case ItemKindHorizontalLine:
    case ItemKindPicture:
    case ItemKindHotPicture: return &TrvActionItemProperties::StaticClassInfo();
    // Null means that the item has no such command, and callers must check for it before using the
    // class.
    default: return nullptr;
  }
}

// Translates a button index into a browse kind: 1 to 4 stand for themselves, and anything unknown
// gives -1.
int BrowseKindFor(int VToolButtonIndex) {
  switch (VToolButtonIndex) {
    // No button (-1) and the first button (0) both mean kind 0. As an argument -1 is thus valid,
    // but as a result it means unknown, so a result must not be passed in again: 7 gives -1, and
    // -1 would then give 0.
    case -1:
    case 0: return 0;
    case 1:
    case 2:
    case 3:
    case 4: return VToolButtonIndex;
    default: return -1;
  }
}
