#include "app/MainFormCommandTables.h"

#include <algorithm>
#include <cmath>

#include "engine/document/RVItem.h"
#include "platform/base/SysUtils.h"

#include "ui/texts/RVAMessageIDs.h"

namespace {

TCmdEntry A(const char16_t* Class) { return {ckAction, Class}; }
TCmdEntry DropDownA(const char16_t* Class) { return {ckAction, Class, nullptr, -1, true}; }
TCmdEntry Sep() { return {ckSeparator}; }
TCmdEntry Sub(const char16_t* Name, const char16_t* Text, int Msg) { return {ckSubmenu, Name, Text, Msg}; }
TCmdEntry End() { return {ckEnd}; }
TCmdEntry Fixed(const char16_t* Name, const char16_t* Text) { return {ckFixed, Name, Text}; }
TCmdEntry Box(const char16_t* Name) { return {ckControl, Name}; }

}  // namespace

const std::vector<TToolBarTable>& MainToolBarTables() {
  static const std::vector<TToolBarTable> bars = {
      {u"ToolBar1",
       0,
       u"Main",
       {A(u"TrvActionNew"),
        A(u"TrvActionOpen"),
        A(u"TrvActionSave"),
        Sep(),
        A(u"TsrvActionQuickPrint"),
        Sep(),
        A(u"TrvActionFind"),
        A(u"TrvActionReplace"),
        Sep(),
        A(u"TrvActionCut"),
        A(u"TrvActionCopy"),
        A(u"TrvActionPaste"),
        Sep(),
        A(u"TrvActionUndo"),
        A(u"TrvActionRedo"),
        Sep(),
        A(u"TrvActionInsertPicture"),
        DropDownA(u"TrvActionInsertTable"),
        A(u"TrvActionInsertHyperlink"),
        A(u"TsrvActionInsertTextBox"),
        Sep(),
        A(u"TrvActionShowSpecialCharacters")}},
      {u"ToolBar2",
       1,
       u"Formatting",
       {A(u"TrvActionFontBold"),
        A(u"TrvActionFontItalic"),
        A(u"TrvActionFontUnderline"),
        A(u"TrvActionFontStrikeout"),
        A(u"TrvActionFontOverline"),
        Sep(),
        A(u"TrvActionSubscript"),
        A(u"TrvActionSuperscript"),
        Sep(),
        A(u"TrvActionHide"),
        Sep(),
        A(u"TrvActionFontGrowOnePoint"),
        A(u"TrvActionFontShrinkOnePoint"),
        Sep(),
        A(u"TrvActionFontColor"),
        A(u"TrvActionFontBackColor"),
        Sep(),
        A(u"TrvActionAlignLeft"),
        A(u"TrvActionAlignCenter"),
        A(u"TrvActionAlignRight"),
        A(u"TrvActionAlignJustify"),
        A(u"TrvActionAlignDistribute"),
        Sep(),
        A(u"TrvActionParaBullets"),
        A(u"TrvActionParaNumbering"),
        Sep(),
        A(u"TrvActionIndentDec"),
        A(u"TrvActionIndentInc"),
        Sep(),
        A(u"TrvActionParaColor")}},
      {u"ToolBar3",
       2,
       u"Table",
       {A(u"TrvActionTableInsertColLeft"), A(u"TrvActionTableInsertColRight"), A(u"TrvActionTableInsertRowsAbove"),
        A(u"TrvActionTableInsertRowsBelow"), Sep(), A(u"TrvActionTableDeleteRows"), A(u"TrvActionTableDeleteCols"),
        A(u"TrvActionTableDeleteTable"), A(u"TrvActionTableToText"), Sep(), A(u"TrvActionTableSplit"),
        A(u"TrvActionTableMergeCells"), A(u"TrvActionTableSplitCells"), A(u"TrvActionTableSort")}},
      {u"ToolBar4",
       3,
       u"Cell Borders",
       {A(u"TrvActionTableCellLeftBorder"), A(u"TrvActionTableCellRightBorder"), A(u"TrvActionTableCellTopBorder"),
        A(u"TrvActionTableCellBottomBorder"), A(u"TrvActionTableCellAllBorders"), A(u"TrvActionTableCellNoBorders")}},
      {u"ToolBar5",
       4,
       u"Font",
       {Box(u"cmbStyles"), A(u"TrvActionStyleTemplates"), Box(u"cmbFont"), Box(u"cmbFontSize")}},
      {u"ToolBar6",
       5,
       u"ToolBar6",
       {A(u"TsrvActionOrientationPortrait"), A(u"TsrvActionOrientationLandscape"), Sep(), A(u"TsrvActionEditHeader"),
        A(u"TsrvActionEditFooter"), A(u"TsrvActionEditMain")}},
      {u"ToolBar7",
       6,
       u"ToolBar7",
       {A(u"TsrvActionThumbnails"), A(u"TsrvActionPreview"), Box(u"btnPageFormat"), Box(u"cmbZoom"), Box(u"cmbUnits")}},
  };
  return bars;
}

const std::vector<TCmdEntry>& MainMenuTable() {
  static const std::vector<TCmdEntry> menu = {
      Sub(u"mitFile", u"&File", rvam_menu_File),
      A(u"TrvActionNew"),
      A(u"TrvActionOpen"),
      A(u"TrvActionSave"),
      A(u"TrvActionSaveAs"),
      A(u"TrvActionExport"),
      Sep(),
      A(u"TsrvActionPageSetup"),
      A(u"TsrvActionPrint"),
      Sep(),
      Fixed(u"mitExit", u"Exit"),
      End(),
      Sub(u"mitEdit", u"&Edit", rvam_menu_Edit),
      A(u"TrvActionUndo"),
      A(u"TrvActionRedo"),
      Sep(),
      A(u"TrvActionCut"),
      A(u"TrvActionCopy"),
      A(u"TrvActionPaste"),
      A(u"TrvActionPasteAsText"),
      A(u"TrvActionPasteSpecial"),
      Sep(),
      A(u"TrvActionFind"),
      A(u"TrvActionFindNext"),
      A(u"TrvActionReplace"),
      Sep(),
      A(u"TrvActionCharCase"),
      Sep(),
      A(u"TrvActionInsertPageBreak"),
      A(u"TrvActionRemovePageBreak"),
      Sep(),
      A(u"TrvActionSelectAll"),
      End(),
      Sub(u"mitFont", u"&Font", rvam_menu_Font),
      A(u"TrvActionFontEx"),
      Sep(),
      Sub(u"mitFontStyle", u"&Style", rvam_menu_FontStyle),
      A(u"TrvActionFontBold"),
      A(u"TrvActionFontItalic"),
      A(u"TrvActionFontUnderline"),
      A(u"TrvActionFontStrikeout"),
      Sep(),
      A(u"TrvActionSubscript"),
      A(u"TrvActionSuperscript"),
      Sep(),
      A(u"TrvActionFontAllCaps"),
      A(u"TrvActionFontOverline"),
      End(),
      Sub(u"mitFontSize", u"S&ize", rvam_menu_FontSize),
      A(u"TrvActionFontShrink"),
      A(u"TrvActionFontGrow"),
      Sep(),
      A(u"TrvActionFontShrinkOnePoint"),
      A(u"TrvActionFontGrowOnePoint"),
      End(),
      A(u"TrvActionFontColor"),
      A(u"TrvActionFontBackColor"),
      End(),
      Sub(u"mitPara", u"&Paragraph", rvam_menu_Para),
      A(u"TrvActionParagraph"),
      A(u"TrvActionParaBorder"),
      Sep(),
      A(u"TrvActionAlignLeft"),
      A(u"TrvActionAlignCenter"),
      A(u"TrvActionAlignRight"),
      A(u"TrvActionAlignJustify"),
      A(u"TrvActionAlignDistribute"),
      Sep(),
      A(u"TrvActionParaList"),
      A(u"TrvActionParaBullets"),
      A(u"TrvActionParaNumbering"),
      Sep(),
      A(u"TrvActionWordWrap"),
      Sep(),
      A(u"TrvActionIndentDec"),
      A(u"TrvActionIndentInc"),
      Sep(),
      A(u"TrvActionLineSpacing100"),
      A(u"TrvActionLineSpacing150"),
      A(u"TrvActionLineSpacing200"),
      Sep(),
      Sub(u"mitTextFlow", u"Text Flow", rvam_menu_TextFlow),
      A(u"TrvActionClearLeft"),
      A(u"TrvActionClearRight"),
      A(u"TrvActionClearBoth"),
      A(u"TrvActionClearNone"),
      End(),
      Sep(),
      A(u"TrvActionParaColor"),
      End(),
      Sub(u"mitFormat", u"F&ormat", rvam_menu_Format),
      A(u"TrvActionStyleTemplates"),
      A(u"TrvActionAddStyleTemplate"),
      A(u"TrvActionClearTextFormat"),
      A(u"TrvActionClearFormat"),
      A(u"TrvActionStyleInspector"),
      Sep(),
      A(u"TrvActionBackground"),
      A(u"TrvActionColor"),
      Sep(),
      A(u"TrvActionFillColor"),
      Sep(),
      A(u"TrvActionHide"),
      A(u"TrvActionRemoveHyperlinks"),
      A(u"TsrvActionLineNumbers"),
      Sep(),
      A(u"TrvActionVAlign"),
      A(u"TrvActionInsertCaption"),
      A(u"TrvActionItemProperties"),
      End(),
      Sub(u"mitInsert", u"&Insert", rvam_menu_Insert),
      A(u"TrvActionInsertFile"),
      A(u"TrvActionInsertPicture"),
      A(u"TrvActionInsertHLine"),
      A(u"TrvActionInsertHyperlink"),
      A(u"TrvActionInsertSymbol"),
      A(u"TrvActionInsertNumber"),
      A(u"TsrvActionInsertTextBox"),
      A(u"TrvActionInsertPageNumber"),
      A(u"TrvActionInsertPageCount"),
      Sep(),
      A(u"TsrvActionInsertFootnote"),
      A(u"TsrvActionInsertEndnote"),
      A(u"TsrvActionInsertSidenote"),
      A(u"TsrvActionEditNote"),
      A(u"TsrvActionReturnToNote"),
      End(),
      Sub(u"mitTable", u"&Table", rvam_menu_Table),
      A(u"TrvActionInsertTable"),
      Sep(),
      A(u"TrvActionTableInsertColLeft"),
      A(u"TrvActionTableInsertColRight"),
      Sep(),
      A(u"TrvActionTableInsertRowsAbove"),
      A(u"TrvActionTableInsertRowsBelow"),
      Sep(),
      A(u"TrvActionTableDeleteRows"),
      A(u"TrvActionTableDeleteCols"),
      A(u"TrvActionTableDeleteTable"),
      A(u"TrvActionTableToText"),
      Sep(),
      Sub(u"mitTableSelect", u"S&elect", rvam_menu_TableSelect),
      A(u"TrvActionTableSelectTable"),
      A(u"TrvActionTableSelectCols"),
      A(u"TrvActionTableSelectRows"),
      A(u"TrvActionTableSelectCell"),
      End(),
      Sub(u"mitTableCellAlign", u"Align Cell Contents", rvam_menu_TableCellAlign),
      A(u"TrvActionTableCellVAlignTop"),
      A(u"TrvActionTableCellVAlignMiddle"),
      A(u"TrvActionTableCellVAlignBottom"),
      A(u"TrvActionTableCellVAlignDefault"),
      End(),
      Sub(u"mitTableCellRotation", u"Cell Rotation", rvam_menu_TableCellRotation),
      A(u"TrvActionTableCellRotationNone"),
      A(u"TrvActionTableCellRotation90"),
      A(u"TrvActionTableCellRotation180"),
      A(u"TrvActionTableCellRotation270"),
      Sep(),
      A(u"TrvActionTableCellVerticalFonts"),
      A(u"TrvActionTableCellReverseLineOrder"),
      End(),
      Sub(u"mitTableCellBorders", u"Cell Borders", rvam_menu_TableCellBorders),
      A(u"TrvActionTableCellLeftBorder"),
      A(u"TrvActionTableCellTopBorder"),
      A(u"TrvActionTableCellRightBorder"),
      A(u"TrvActionTableCellBottomBorder"),
      A(u"TrvActionTableCellAllBorders"),
      A(u"TrvActionTableCellNoBorders"),
      End(),
      Sep(),
      A(u"TrvActionTableSplit"),
      A(u"TrvActionTableSplitCells"),
      A(u"TrvActionTableMergeCells"),
      Sep(),
      A(u"TrvActionTableGrid"),
      Sep(),
      A(u"TrvActionTableSort"),
      A(u"TrvActionTableProperties"),
      End(),
      Sub(u"mitTools", u"Too&ls", rvam_menu_Tools),
      Fixed(u"SpellCheck1", u"Проверка орфографии"),
      Sep(),
      Fixed(u"Config1", u"Настройки..."),
      End(),
      Sub(u"mitHelp", u"Справка", -1),
      Fixed(u"N37", u"Помощь"),
      Fixed(u"N38", u"Проверка обновлений"),
      Fixed(u"N39", u"О программе"),
      End(),
  };
  return menu;
}

std::vector<UnicodeString> TableActionClasses() {
  std::vector<UnicodeString> r;
  auto add = [&r](const std::vector<TCmdEntry>& items) {
    for (const TCmdEntry& e : items)
      if (e.Kind == ckAction && std::find(r.begin(), r.end(), e.Name) == r.end()) r.emplace_back(e.Name);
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

const char16_t* SmartPopupCommandClass(int StyleNo) {
  switch (StyleNo) {
    case ItemKindNoteReference: return u"TsrvActionReturnToNote";
    case ItemKindFootnote:
    case ItemKindEndnote: return u"TsrvActionEditNote";
    case ItemKindHorizontalLine:
    case ItemKindPicture:
    case ItemKindHotPicture: return u"TrvActionItemProperties";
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
