// The identifiers of the interface texts: every caption, hint, label and message that the
// actions, their dialogs, the context menu and the rulers show. An identifier's value is the index
// of its text in the message table of every interface language (RVALocalize.h), so the order is
// fixed and only grows at the end. The texts themselves live in po/<language>.po, one entry per
// identifier with the identifier's name as its context; the build turns them into tables.
//
// Conventions the code relies on:
// - an action's caption row is followed directly by its hint row ("short hint|long hint"), except
//   rvam_act_QuickPrint and rvam_act_InsertTable, whose second caption comes between the two;
// - the unit rows follow TRVUnits and are reached by position (1 + unit, 7 + unit), never by name:
//   rvam_unit_MM holds "cm" and rvam_unit_CM holds "mm";
// - a file filter row is "description|pattern".
#pragma once

#include <cstdint>

// clang-format off
enum TRVAMessageID : std::uint16_t {
  // 0: the empty text
  rvam_Empty,
  // 1-6: long names of the display units, in the order of TRVUnits
  rvam_unit_Inches, rvam_unit_MM, rvam_unit_CM, rvam_unit_Picas, rvam_unit_Pixels, rvam_unit_Points,
  // 7-12: short unit symbols, same order
  rvam_unitN_Inches, rvam_unitN_MM, rvam_unitN_CM, rvam_unitN_Picas, rvam_unitN_Pixels, rvam_unitN_Points,
  // 13-32: menu captions
  rvam_menu_File, rvam_menu_Edit, rvam_menu_Format, rvam_menu_Font, rvam_menu_Para, rvam_menu_Insert, rvam_menu_Table,
  // Values count on from rvam_menu_File at 13, so rvam_menu_Window is 20. No enumerator has an
  // explicit value: a name added or dropped here would shift all later ones by one, and existing
  // tables would then return a neighbour's text.
  rvam_menu_Window, rvam_menu_Help, rvam_menu_Exit, rvam_menu_View, rvam_menu_Tools, rvam_menu_FontSize,
  rvam_menu_FontStyle, rvam_menu_TableSelect, rvam_menu_TableCellAlign, rvam_menu_TableCellBorders,
  rvam_menu_TableCellRotation, rvam_menu_TextFlow, rvam_menu_Notes,
  // 33-36: ribbon tab captions
  rvam_ribt_MainTab1, rvam_ribt_MainTab2, rvam_ribt_View, rvam_ribt_Table,
  // 37-55: ribbon group captions
  rvam_ribg_Clipboard, rvam_ribg_Font, rvam_ribg_Paragraph, rvam_ribg_List, rvam_ribg_Edit, rvam_ribg_Insert,
  // Equal words in different places keep separate rows: rvam_menu_Notes is 32 and rvam_ribg_Notes
  // is 46, so a translator can word the menu and the ribbon group differently.
  rvam_ribg_Background, rvam_ribg_PageLayout, rvam_ribg_Links, rvam_ribg_Notes, rvam_ribg_DocumentViews,
  rvam_ribg_ShowHide, rvam_ribg_Zoom, rvam_ribg_Options, rvam_ribg_TableInsert, rvam_ribg_TableDelete,
  rvam_ribg_TableOperations, rvam_ribg_TableBorders, rvam_ribg_Styles,
  // 56-59: ribbon extras
  rvam_rib_ScreenTipFooter, rvam_rib_RecentFiles, rvam_rib_SaveAsTitle, rvam_rib_PrintTitle,
  // 60: labels
  rvam_lbl_Units,
  // 61-322: action captions and hints
  rvam_act_New, rvam_act_NewH, rvam_act_Open, rvam_act_OpenH, rvam_act_Save, rvam_act_SaveH, rvam_act_SaveAs,
  // Pairs run across the line breaks: rvam_act_SaveAs is 67 at the end of the line above and its
  // hint is 68 here. Rewrapping the lines is harmless; reordering the names is not.
  rvam_act_SaveAsH, rvam_act_Export, rvam_act_ExportH, rvam_act_Preview, rvam_act_PreviewH, rvam_act_Print,
  // rvam_act_QuickPrint is 75, its second caption 76 and its hint 77, so caption + 1 gives the
  // wrong row here and caption + 2 the right one. The extra row also changes parity: captions are
  // odd from 61 to 75 and even from rvam_act_PageSetup at 78 onward. Code must not tell captions
  // from hints by odd and even.
  rvam_act_PrintH, rvam_act_QuickPrint, rvam_act_QuickPrint2, rvam_act_QuickPrintH, rvam_act_PageSetup,
  rvam_act_PageSetupH, rvam_act_LineNumbers, rvam_act_LineNumbersH, rvam_act_Cut, rvam_act_CutH, rvam_act_Copy,
  rvam_act_CopyH, rvam_act_Paste, rvam_act_PasteH, rvam_act_PasteAsText, rvam_act_PasteAsTextH, rvam_act_PasteSpecial,
  rvam_act_PasteSpecialH, rvam_act_SelectAll, rvam_act_SelectAllH, rvam_act_Undo, rvam_act_UndoH, rvam_act_Redo,
  rvam_act_RedoH, rvam_act_Find, rvam_act_FindH, rvam_act_FindNext, rvam_act_FindNextH, rvam_act_Replace,
  rvam_act_ReplaceH, rvam_act_InsertFile, rvam_act_InsertFileH, rvam_act_InsertPicture, rvam_act_InsertPictureH,
  // With captions on even values, rvam_act_Hyperlink is 110 and its hint 111. The dialog that
  // inserts a hyperlink has rows of its own, starting at 469.
  rvam_act_InsertHLine, rvam_act_InsertHLineH, rvam_act_Hyperlink, rvam_act_HyperlinkH, rvam_act_Bookmarks,
  rvam_act_BookmarksH, rvam_act_RemoveHyperlinks, rvam_act_RemoveHyperlinksH, rvam_act_InsertSymbol,
  rvam_act_InsertSymbolH, rvam_act_InsertNumber, rvam_act_InsertNumberH, rvam_act_InsertItemCaption,
  rvam_act_InsertItemCaptionH, rvam_act_InsertTextBox, rvam_act_InsertTextBoxH, rvam_act_InsertSidenote,
  rvam_act_InsertSidenoteH, rvam_act_InsertPageNumber, rvam_act_InsertPageNumberH, rvam_act_InsertPageCount,
  // rvam_act_ParaList, rvam_act_Bullets and rvam_act_Numbering are three separate actions at 130,
  // 132 and 134, each with its hint one higher.
  rvam_act_InsertPageCountH, rvam_act_ParaList, rvam_act_ParaListH, rvam_act_Bullets, rvam_act_BulletsH,
  rvam_act_Numbering, rvam_act_NumberingH, rvam_act_Color, rvam_act_ColorH, rvam_act_FillColor, rvam_act_FillColorH,
  rvam_act_InsertPageBreak, rvam_act_InsertPageBreakH, rvam_act_RemovePageBreak, rvam_act_RemovePageBreakH,
  // The four clear actions take 144 to 151 in the order left, right, both, none. A step from one
  // caption to the next is 2, because a hint lies between them.
  rvam_act_ClearLeft, rvam_act_ClearLeftH, rvam_act_ClearRight, rvam_act_ClearRightH, rvam_act_ClearBoth,
  rvam_act_ClearBothH, rvam_act_ClearNone, rvam_act_ClearNoneH, rvam_act_VAlign, rvam_act_VAlignH,
  rvam_act_ItemProperties, rvam_act_ItemPropertiesH, rvam_act_Background, rvam_act_BackgroundH, rvam_act_Paragraph,
  rvam_act_ParagraphH, rvam_act_IndentInc, rvam_act_IndentIncH, rvam_act_IndentDec, rvam_act_IndentDecH,
  // The alignment captions run left 166, right 168, center 170, justify 172 and distribute 174.
  // The paragraph dialog lists the same order at 788 to 792, but in steps of 1, since its rows
  // have no hints.
  rvam_act_WordWrap, rvam_act_WordWrapH, rvam_act_AlignLeft, rvam_act_AlignLeftH, rvam_act_AlignRight,
  rvam_act_AlignRightH, rvam_act_AlignCenter, rvam_act_AlignCenterH, rvam_act_AlignJustify, rvam_act_AlignJustifyH,
  rvam_act_AlignDistribute, rvam_act_AlignDistributeH, rvam_act_ParaColor, rvam_act_ParaColorH, rvam_act_LS100,
  rvam_act_LS100H, rvam_act_LS150, rvam_act_LS150H, rvam_act_LS200, rvam_act_LS200H, rvam_act_ParaBorder,
  // The second exception to caption + 1: rvam_act_InsertTable is 186, rvam_act_InsertTable2 187
  // and the hint 188. The added row turns parity back, so captions are odd again from
  // rvam_act_TableInsertRowsAbove at 189 to the last action at 321.
  rvam_act_ParaBorderH, rvam_act_InsertTable, rvam_act_InsertTable2, rvam_act_InsertTableH,
  rvam_act_TableInsertRowsAbove, rvam_act_TableInsertRowsAboveH, rvam_act_TableInsertRowsBelow,
  rvam_act_TableInsertRowsBelowH, rvam_act_TableInsertColsLeft, rvam_act_TableInsertColsLeftH,
  rvam_act_TableInsertColsRight, rvam_act_TableInsertColsRightH, rvam_act_TableDeleteRows, rvam_act_TableDeleteRowsH,
  rvam_act_TableDeleteCols, rvam_act_TableDeleteColsH, rvam_act_TableDeleteTable, rvam_act_TableDeleteTableH,
  rvam_act_TableMergeCells, rvam_act_TableMergeCellsH, rvam_act_TableSplitCells, rvam_act_TableSplitCellsH,
  // The selection captions go table 207, rows 209, columns 211, cell 213. The deletion captions
  // above go rows 197, columns 199, table 201, so an offset worked out for one group does not fit
  // the other.
  rvam_act_TableSelectTable, rvam_act_TableSelectTableH, rvam_act_TableSelectRows, rvam_act_TableSelectRowsH,
  rvam_act_TableSelectCols, rvam_act_TableSelectColsH, rvam_act_TableSelectCell, rvam_act_TableSelectCellH,
  rvam_act_TableCellVAlignTop, rvam_act_TableCellVAlignTopH, rvam_act_TableCellVAlignMiddle,
  rvam_act_TableCellVAlignMiddleH, rvam_act_TableCellVAlignBottom, rvam_act_TableCellVAlignBottomH,
  // The rotation captions are 223, 225, 227 and 229 for none, 90, 180 and 270 degrees, that is 223
  // + 2 * quarter turns. The item properties dialog has its own rotation rows at 609 to 612, in
  // steps of 1.
  rvam_act_TableCellVAlignDefault, rvam_act_TableCellVAlignDefaultH, rvam_act_TableCellRotationNone,
  rvam_act_TableCellRotationNoneH, rvam_act_TableCellRotation90, rvam_act_TableCellRotation90H,
  rvam_act_TableCellRotation180, rvam_act_TableCellRotation180H, rvam_act_TableCellRotation270,
  rvam_act_TableCellRotation270H, rvam_act_UseVerticalFonts, rvam_act_UseVerticalFontsH, rvam_act_ReverseLineOrder,
  rvam_act_ReverseLineOrderH, rvam_act_TableProperties, rvam_act_TablePropertiesH, rvam_act_TableGrid,
  rvam_act_TableGridH, rvam_act_TableSplit, rvam_act_TableSplitH, rvam_act_TableToText, rvam_act_TableToTextH,
  // The border captions run left 245, right 247, top 249, bottom 251, all 253 and none 255. This
  // is not the left, top, right, bottom order of the general side words at 333 to 336.
  rvam_act_TableSort, rvam_act_TableSortH, rvam_act_TableCellLeftBorder, rvam_act_TableCellLeftBorderH,
  rvam_act_TableCellRightBorder, rvam_act_TableCellRightBorderH, rvam_act_TableCellTopBorder,
  rvam_act_TableCellTopBorderH, rvam_act_TableCellBottomBorder, rvam_act_TableCellBottomBorderH,
  rvam_act_TableCellAllBorders, rvam_act_TableCellAllBordersH, rvam_act_TableCellNoBorders,
  rvam_act_TableCellNoBordersH, rvam_act_Font, rvam_act_FontH, rvam_act_Bold, rvam_act_BoldH, rvam_act_Italic,
  rvam_act_ItalicH, rvam_act_Underline, rvam_act_UnderlineH, rvam_act_StrikeOut, rvam_act_StrikeOutH, rvam_act_FontGrow,
  // Growing and shrinking exist twice: 267 and 269 for the plain actions, 271 and 273 for the 1Pt
  // ones. Each has its hint directly after it.
  rvam_act_FontGrowH, rvam_act_FontShrink, rvam_act_FontShrinkH, rvam_act_FontGrow1Pt, rvam_act_FontGrow1PtH,
  rvam_act_FontShrink1Pt, rvam_act_FontShrink1PtH, rvam_act_AllCaps, rvam_act_AllCapsH, rvam_act_Overline,
  rvam_act_OverlineH, rvam_act_TextColor, rvam_act_TextColorH, rvam_act_TextBackColor, rvam_act_TextBackColorH,
  // The direction captions are 287 and 289 for paragraphs and 291 and 293 for text, left-to-right
  // first in both pairs.
  rvam_act_Spell, rvam_act_SpellH, rvam_act_Thesaurus, rvam_act_ThesaurusH, rvam_act_ParaLTR, rvam_act_ParaLTRH,
  rvam_act_ParaRTL, rvam_act_ParaRTLH, rvam_act_TextLTR, rvam_act_TextLTRH, rvam_act_TextRTL, rvam_act_TextRTLH,
  rvam_act_CharCase, rvam_act_CharCaseH, rvam_act_ShowSpecialCharacters, rvam_act_ShowSpecialCharactersH,
  rvam_act_Subscript, rvam_act_SubscriptH, rvam_act_Superscript, rvam_act_SuperscriptH, rvam_act_InsertFootnote,
  rvam_act_InsertFootnoteH, rvam_act_InsertEndnote, rvam_act_InsertEndnoteH, rvam_act_EditNote, rvam_act_EditNoteH,
  rvam_act_Hide, rvam_act_HideH, rvam_act_Styles, rvam_act_StylesH, rvam_act_AddStyle, rvam_act_AddStyleH,
  rvam_act_ClearFormat, rvam_act_ClearFormatH, rvam_act_ClearTextFormat, rvam_act_ClearTextFormatH,
  // rvam_act_CStyleInspectorH is the hint of rvam_act_StyleInspector: 320 follows 319. Its name
  // has an extra C, so a search for the caption's name plus H will not find it.
  // rvam_act_InsertEquationH ends the action rows at 322.
  rvam_act_StyleInspector, rvam_act_CStyleInspectorH, rvam_act_InsertEquation, rvam_act_InsertEquationH,
  // 323-331: dialog buttons
  rvam_btn_OK, rvam_btn_Cancel, rvam_btn_Close, rvam_btn_Insert, rvam_btn_Open, rvam_btn_Save, rvam_btn_Clear,
  // Button captions are apart from action captions even where the word is the same: rvam_btn_Save
  // is 328 and rvam_act_Save 65. An action caption has a hint beside it; a button row does not.
  rvam_btn_Help, rvam_btn_Remove,
  // 332-340: general words and questions
  rvam_Percents, rvam_LeftSide, rvam_TopSide, rvam_RightSide, rvam_BottomSide, rvam_SaveChanges, rvam_Confirm,
  // rvam_RVF at 340 is the format name that GetRVALongOperationText puts into its progress
  // sentence, unless the holder supplies a title of its own. The file filter for the format is a
  // different row, rvam_flt_RVF at 345.
  rvam_LostFormat, rvam_RVF,
  // 341-344: error title and file error messages
  rvam_err_Title, rvam_err_ErrorLoadingFile, rvam_err_ErrorLoadingImageFile, rvam_err_ErrorSavingFile,
  // 345-354: file filters
  rvam_flt_RVF, rvam_flt_RTF, rvam_flt_XML, rvam_flt_TextAnsi, rvam_flt_TextUnicode, rvam_flt_TextAuto,
  // A filter row holds a description and a pattern in one text, so it cannot serve as a plain
  // format name. Progress texts take theirs from rows such as rvam_ps_HTML at 695.
  rvam_flt_HTMLOpen, rvam_flt_HTMLCSS, rvam_flt_HTMLPlain, rvam_flt_DocX,
  // 355-360: search messages
  rvam_src_Complete, rvam_src_NotFound, rvam_src_1Replaced, rvam_src_NReplaced, rvam_src_ContinueFromStart,
  // Continuing from the start and from the end are separate whole sentences, 359 and 360, so each
  // language can phrase them freely.
  rvam_src_ContinueFromEnd,
  // 361-365: colour words and the 40 named colours
  rvam_cl_Transparent, rvam_cl_Auto, rvam_cl_Default, rvam_cl_Opacity, rvam_cl_Black,
  // 366-367: two named colours whose identifiers begin with vam_, not rvam_
  vam_cl_Brown, vam_cl_OliveGreen,
  // 368-404: colour words and the 40 named colours
  rvam_cl_DarkGreen, rvam_cl_DarkTeal, rvam_cl_DarkBlue, rvam_cl_Indigo, rvam_cl_Gray80, rvam_cl_DarkRed,
  // Counting from rvam_cl_Black at 365 as colour 0, rvam_cl_Orange is colour 9 at 374. The two
  // vam_ names above take part in the count as colours 1 and 2; leaving them out would put each
  // later colour two rows too low.
  rvam_cl_Orange, rvam_cl_DarkYellow, rvam_cl_Green, rvam_cl_Teal, rvam_cl_Blue, rvam_cl_Blue_Gray, rvam_cl_Gray50,
  rvam_cl_Red, rvam_cl_LightOrange, rvam_cl_Lime, rvam_cl_SeaGreen, rvam_cl_Aqua, rvam_cl_LightBlue, rvam_cl_Violet,
  // rvam_cl_Grey at 388 is a colour of its own beside rvam_cl_Gray80 at 372, rvam_cl_Gray50 at 380
  // and rvam_cl_Gray25 at 396. The spelling with e is part of the identifier and has to be kept
  // when searching.
  rvam_cl_Grey, rvam_cl_Pink, rvam_cl_Gold, rvam_cl_Yellow, rvam_cl_BrightGreen, rvam_cl_Turquoise, rvam_cl_SkyBlue,
  rvam_cl_Plum, rvam_cl_Gray25, rvam_cl_Rose, rvam_cl_Tan, rvam_cl_LightYellow, rvam_cl_LightGreen,
  // rvam_cl_White is colour 39 of 0 to 39, at 404. The next row, 405, already belongs to the
  // colour picker, so a loop over colours must stop at 404.
  rvam_cl_LightTurquoise, rvam_cl_PaleBlue, rvam_cl_Lavender, rvam_cl_White,
  // 405-408: colour picker buttons
  rvam_cpcl_Transparent, rvam_cpcl_Auto, rvam_cpcl_More, rvam_cpcl_Default,
  // 409-419: background dialog
  rvam_back_Title, rvam_back_Color, rvam_back_Position, rvam_back_Background, rvam_back_SampleText, rvam_back_None,
  // The placement words run from rvam_back_None at 414 to rvam_back_Center at 418.
  // rvam_back_Padding at 419 is not one of them, though it follows without a gap.
  rvam_back_FullWindow, rvam_back_FixedTiles, rvam_back_Tiles, rvam_back_Center, rvam_back_Padding,
  // 420-429: fill colour dialog
  rvam_fillc_Title, rvam_fillc_ApplyTo, rvam_fillc_MoreColors, rvam_fillc_Padding, rvam_fillc_PleaseSelect,
  // The four targets are text 425, paragraph 426, table 427 and cell 428; rvam_fillc_Opacity at
  // 429 only ends the dialog's rows.
  rvam_fillc_Text, rvam_fillc_Paragraph, rvam_fillc_Table, rvam_fillc_Cell, rvam_fillc_Opacity,
  // 430-462: font dialog
  rvam_font_Title, rvam_font_FontTab, rvam_font_LayoutTab, rvam_font_FontName, rvam_font_FontSize, rvam_font_FontStyle,
  rvam_font_Bold, rvam_font_Italic, rvam_font_Script, rvam_font_Color, rvam_font_BackColor, rvam_font_DefaultCharset,
  rvam_font_Effects, rvam_font_Underline, rvam_font_Overline, rvam_font_Strikethrough, rvam_font_AllCaps,
  // Here a row ending in H stands before its plain partner: rvam_font_SpacingH is 449 and
  // rvam_font_Spacing 450. This is the reverse of the action rows, so neither the suffix nor
  // caption + 1 may be carried over from them.
  rvam_font_Sample, rvam_font_SampleText, rvam_font_SpacingH, rvam_font_Spacing, rvam_font_Expanded,
  rvam_font_Condensed, rvam_font_OffsetH, rvam_font_Offset, rvam_font_Down, rvam_font_Up, rvam_font_ScalingH,
  // The script rows are normal 460, subscript 461 and superscript 462. The style descriptions
  // repeat this order at 1049 to 1051.
  rvam_font_Scaling, rvam_font_ScriptH, rvam_font_SSNorm, rvam_font_SSSub, rvam_font_SSSuper,
  // 463-468: four-sides (padding and spacing) dialog
  rvam_4s_DefTitle, rvam_4s_Top, rvam_4s_Left, rvam_4s_Bottom, rvam_4s_Right, rvam_4s_EqualValues,
  // 469-476: insert hyperlink dialog
  rvam_hl_Title, rvam_hl_GBTitle, rvam_hl_Text, rvam_hl_Target, rvam_hl_Selection, rvam_hl_CannotNavigate,
  rvam_hl_HypProperties, rvam_hl_HypStyle,
  // 477-492: hyperlink attributes dialog
  rvam_hp_Title, rvam_hp_GBNormal, rvam_hp_GBActive, rvam_hp_Text, rvam_hp_TextBack, rvam_hp_UnderlineColor,
  // The hover rows lie three above their normal ones: text 480 and 483, background 481 and 484,
  // underline colour 482 and 485. A new colour row between them would break that spacing.
  rvam_hp_HoverText, rvam_hp_HoverTextBack, rvam_hp_HoverUnderlineColor, rvam_hp_GBAttributes, rvam_hp_UnderlineType,
  rvam_hp_UAlways, rvam_hp_UNever, rvam_hp_UActive, rvam_hp_AsNormal, rvam_hp_UnderlineActiveLinks,
  // 493-506: insert symbol dialog
  rvam_is_Title, rvam_is_Font, rvam_is_Charset, rvam_is_Unicode, rvam_is_Block, rvam_is_CharCode, rvam_is_UCharCode,
  // rvam_is_NextFont at 502 has its hint at 503, as an action would. rvam_is_NextSymbolFormH at
  // 504 has no caption row before it, so it must be fetched by its own name.
  rvam_is_NoChar, rvam_is_GoToChar, rvam_is_NextFont, rvam_is_NextFontH, rvam_is_NextSymbolFormH, rvam_is_FontNotFound,
  rvam_is_FontNotFoundTitle,
  // 507-531: Unicode block groups and names
  rvam_ub_Scripts, rvam_ub_EuropeanScripts, rvam_ub_ModifierLetters, rvam_ub_CombiningMarks, rvam_ub_AfricanScripts,
  rvam_ub_MiddleEasternScripts, rvam_ub_CentralAsianScripts, rvam_ub_SouthAsianScripts, rvam_ub_SoutheastAsianScripts,
  rvam_ub_IndonesiaAndOceaniaScripts, rvam_ub_EastAsianScripts, rvam_ub_AmericanScripts, rvam_ub_OtherScripts,
  // Group names and single block names share this run: rvam_ub_SymbolsAndPunctuation is 520 and
  // rvam_ub_Punctuation 522. The values alone do not show which rows are headings.
  rvam_ub_SymbolsAndPunctuation, rvam_ub_NotationalSystems, rvam_ub_Punctuation, rvam_ub_AlphanumericSymbols,
  rvam_ub_TechnicalSymbols, rvam_ub_NumbersAndDigits, rvam_ub_MathematicalSymbols, rvam_ub_EmojiAndPictographs,
  // rvam_ub_All comes last, at 531, so a list that shows it first cannot simply walk 507 to 531.
  rvam_ub_OtherSymbols, rvam_ub_Specials, rvam_ub_PrivateUse, rvam_ub_All,
  // 532-540: insert table dialog
  rvam_it_Title, rvam_it_TableSize, rvam_it_nCols, rvam_it_nRows, rvam_it_TableLayout, rvam_it_Autosize, rvam_it_Fit,
  rvam_it_Manual, rvam_it_Remember,
  // 541: object position
  rvam_va_Title,
  // 542-691: item properties dialog
  rvam_ip_Default, rvam_ip_Title, rvam_ip_ImageTab, rvam_ip_LayoutTab, rvam_ip_LineTab, rvam_ip_TableTab,
  // The tab captions occupy 544 to 556, covering images, lines, tables, sequences and boxes in one
  // run. Being neighbours here does not mean that two tabs appear together.
  rvam_ip_RowsTab, rvam_ip_ColsTab, rvam_ip_CellsTab, rvam_ip_ImgAppTab, rvam_ip_ImgMiscTab, rvam_ip_SeqTab,
  rvam_ip_BoxPosTab, rvam_ip_BoxSizeTab, rvam_ip_BoxAppTab, rvam_ip_Preview, rvam_ip_Transparency, rvam_ip_Transparent,
  rvam_ip_TrColor, rvam_ip_Change, rvam_ip_ImgSave, rvam_ip_TrAutoColor, rvam_ip_VAlign, rvam_ip_VAlignValue,
  // Seven alignment choices numbered from 1: choice n is row 565 + n, so rvam_ip_VAlign1 is 566
  // and rvam_ip_VAlign7 572. Row 565 itself is the label rvam_ip_VAlignValue, which a zero-based
  // offset would show by mistake.
  rvam_ip_VAlign1, rvam_ip_VAlign2, rvam_ip_VAlign3, rvam_ip_VAlign4, rvam_ip_VAlign5, rvam_ip_VAlign6, rvam_ip_VAlign7,
  rvam_ip_ShiftBy, rvam_ip_Stretch, rvam_ip_Width, rvam_ip_Height, rvam_ip_DefaultSize, rvam_ip_ImgScaleProportionally,
  rvam_ip_ImgSizeReset, rvam_ip_ImgInsideBorderGB, rvam_ip_ImgBorderGB, rvam_ip_ImgOutsideBorderGB,
  rvam_ip_ImgFillColor, rvam_ip_ImgPadding, rvam_ip_ImgBorderWidth, rvam_ip_ImgBorderColor, rvam_ip_ImgHSpacing,
  rvam_ip_ImgVSpacing, rvam_ip_ImgMisc, rvam_ip_ImgHint, rvam_ip_Web, rvam_ip_Alt, rvam_ip_HorzLine, rvam_ip_HLColor,
  rvam_ip_HLWidth, rvam_ip_HLStyle, rvam_ip_TableGB, rvam_ip_TableWidth, rvam_ip_TableColor, rvam_ip_CellSpacing,
  rvam_ip_CellHPadding, rvam_ip_CellVPadding, rvam_ip_TableBorderGB, rvam_ip_TableVisibleBorders,
  rvam_ip_TableAutoSizeLbl, rvam_ip_TableAutoSize, rvam_ip_RowKeepTogether, rvam_ip_CellRotationGB,
  // Row 609 + n holds n quarter turns, from 0 degrees at 609 to 270 at 612. The group caption
  // comes just before, at 608.
  rvam_ip_CellRotation0, rvam_ip_CellRotation90, rvam_ip_CellRotation180, rvam_ip_CellRotation270,
  rvam_ip_CellBorderLbl, rvam_ip_CellVisibleBorders, rvam_ip_TableBorder, rvam_ip_CellBorder, rvam_ip_TableBorderTitle,
  rvam_ip_CellBorderTitle, rvam_ip_TablePrinting, rvam_ip_KeepOnPage, rvam_ip_HeadingRows, rvam_ip_HeadingRowsTip,
  // The cell alignments are top 623, center 624, bottom 625 and default 626. The default comes
  // last here, while many lists in this table, such as the last-line alignments at 794, begin with
  // the automatic choice.
  rvam_ip_VATop, rvam_ip_VACenter, rvam_ip_VABottom, rvam_ip_VADefault, rvam_ip_CellSettings, rvam_ip_CellBestWidth,
  rvam_ip_CellBestHeight, rvam_ip_CellFillColor, rvam_ip_CellBorderGB, rvam_ip_VisibleSides, rvam_ip_CellShadowColor,
  rvam_ip_CellLightColor, rvam_ip_CellBorderColor, rvam_ip_DefCellColor, rvam_ip_HeadingRowColor, rvam_ip_LastRowColor,
  // Row and column colours follow different patterns: rows are heading 637, last 638, odd 639,
  // even 640, and columns are first 641, last 642, odd 643, even 644. The column row is thus the
  // matching row colour plus 4.
  rvam_ip_OddRowsColor, rvam_ip_EvenRowsColor, rvam_ip_FirstColColor, rvam_ip_LastColColor, rvam_ip_OddColsColor,
  rvam_ip_EvenColsColor, rvam_ip_RowBandSize, rvam_ip_ColBandSize, rvam_ip_BackgroundImage, rvam_ip_BoxHPosGB,
  rvam_ip_BoxVPosGB, rvam_ip_BoxPosInTextGB, rvam_ip_BoxPosAlign, rvam_ip_BoxPosAbsolute, rvam_ip_BoxPosRelative,
  // The horizontal positions are 654 to 656 and the vertical ones 657 to 659, each in the order
  // near side, center, far side. A vertical row is its horizontal counterpart plus 3.
  rvam_ip_BoxHPosLeft, rvam_ip_BoxHPosCenter, rvam_ip_BoxHPosRight, rvam_ip_BoxVPosTop, rvam_ip_BoxVPosCenter,
  rvam_ip_BoxVPosBottom, rvam_ip_BoxPosRelativeTo, rvam_ip_BoxPosToTheRightOfLeftSideOf,
  // Page and main text area occur twice, at 663 and 664 and again at 665 and 666. The two sets are
  // separate texts, which lets a language inflect the words differently in different sentences.
  rvam_ip_BoxPosBelowTheTopSideOf, rvam_ip_BoxAnchorPage, rvam_ip_BoxAnchorMainTextArea, rvam_ip_BoxAnchorPage2,
  rvam_ip_BoxAnchorMainTextArea2, rvam_ip_BoxAnchorLeftMargin, rvam_ip_BoxAnchorRightMargin, rvam_ip_BoxAnchorTopMargin,
  rvam_ip_BoxAnchorBottomMargin, rvam_ip_BoxAnchorInnerMargin, rvam_ip_BoxAnchorOuterMargin, rvam_ip_BoxAnchorCharacter,
  rvam_ip_BoxAnchorLine, rvam_ip_BoxAnchorPara, rvam_ip_BoxMirroredMargins, rvam_ip_BoxLayoutInTableCell,
  rvam_ip_BoxAboveText, rvam_ip_BoxBelowText, rvam_ip_BoxWidthGB, rvam_ip_BoxHeightGB, rvam_ip_BoxWidth,
  rvam_ip_BoxHeight, rvam_ip_BoxHeightAutoLbl, rvam_ip_BoxHeightAuto, rvam_ip_BoxVAlign, rvam_ip_BoxVAlignTop,
  // The box alignments are top 687, center 688 and bottom 689, apart from the cell alignments at
  // 623 to 625 and without a default row.
  rvam_ip_BoxVAlignCenter, rvam_ip_BoxVAlignBottom, rvam_ip_BoxBorderAndBack, rvam_ip_BoxBorderAndBackTitle,
  // 692-706: paste special dialog and format names
  rvam_ps_Title, rvam_ps_Label, rvam_ps_RTF, rvam_ps_HTML, rvam_ps_Text, rvam_ps_UnicodeText, rvam_ps_BMP, rvam_ps_WMF,
  // rvam_ps_RTF and rvam_ps_HTML, on the line above, are also read by GetRVALongOperationText as
  // format names. Rewording them for the paste dialog changes the progress texts too.
  rvam_ps_GraphicFiles, rvam_ps_URL, rvam_ps_Options, rvam_ps_Styles, rvam_ps_Styles1, rvam_ps_Styles2, rvam_ps_Styles3,
  // 707-717: bullets and numbering gallery
  rvam_lg_Title, rvam_lg_BulletTab, rvam_lg_NumTab, rvam_lg_BulletGB, rvam_lg_NumGB, rvam_lg_Customize, rvam_lg_Reset,
  // Continuing, restarting and creating a numbering are 715 to 717; rvam_lg_None at 714 belongs
  // before them and is not a numbering choice of that group.
  rvam_lg_None, rvam_lg_NumContinue, rvam_lg_NumReset, rvam_lg_NumCreate,
  // 718-729: numbering styles of the gallery
  rvam_lg2_UpperAlpha, rvam_lg2_UpperRoman, rvam_lg2_Decimal, rvam_lg2_LowerAlpha, rvam_lg2_LowerRoman, rvam_lg2_Circle,
  // The bullet shapes start on the line above with circle at 723 and go on with disc 724 and
  // square 725. From rvam_lg2_Level at 726 the rows are no longer style names, so a lookup by
  // position has to stop at 725.
  rvam_lg2_Disc, rvam_lg2_Square, rvam_lg2_Level, rvam_lg2_StartFrom, rvam_lg2_Continue, rvam_lg2_Numbering,
  // 730-762: customize list dialog
  rvam_cul_Title, rvam_cul_Levels, rvam_cul_LevelCount, rvam_cul_ListProperties, rvam_cul_ListType,
  rvam_cul_ListTypeBullet, rvam_cul_ListTypeImage, rvam_cul_InsertNumberHint, rvam_cul_NumberFormat, rvam_cul_Number,
  rvam_cul_StartFrom, rvam_cul_Font, rvam_cul_Image, rvam_cul_BulletCharacter, rvam_cul_Bullet, rvam_cul_ListTextPos,
  // Position captions exist for each kind of marker: bullet 746, number 747 and image 748,
  // followed by the text position at 749.
  rvam_cul_BulletPos, rvam_cul_NumPos, rvam_cul_ImagePos, rvam_cul_TextPos, rvam_cul_At, rvam_cul_LeftIndent,
  rvam_cul_FirstIndent, rvam_cul_FromLeftIndent, rvam_cul_OneLevelPreview, rvam_cul_Preview, rvam_cul_PreviewText,
  // The order is left 757, right 758, center 759. The header and footer rows at 901 to 903 use
  // left, center, right instead, so the two must not share an index.
  rvam_cul_Left, rvam_cul_Right, rvam_cul_Center, rvam_cul_LevelNo, rvam_cul_ThisLevel, rvam_cul_BulletTitle,
  // 763-785: paragraph border and background dialog
  rvam_pbb_Title, rvam_pbb_BorderTab, rvam_pbb_BackgroundTab, rvam_pbb_Settings, rvam_pbb_Color, rvam_pbb_Width,
  rvam_pbb_InternalWidth, rvam_pbb_Offsets, rvam_pbb_Sample, rvam_pbb_BorderType, rvam_pbb_BTNone, rvam_pbb_BTSingle,
  // The border types run from none at 773 to thick outside at 778. The style descriptions list the
  // same six in the same order from 1126, which is 353 higher: double is 775 here and 1128 there.
  rvam_pbb_BTDouble, rvam_pbb_BTTriple, rvam_pbb_BTThickInside, rvam_pbb_BTThickOutside, rvam_pbb_FillColor,
  rvam_pbb_MoreColors, rvam_pbb_Padding, rvam_pbb_PreviewText, rvam_pbb_OffsetsTitle, rvam_pbb_OffsetsGB,
  rvam_pbb_Opacity,
  // 786-840: paragraph dialog
  rvam_par_Title, rvam_par_Alignment, rvam_par_AlLeft, rvam_par_AlRight, rvam_par_AlCenter, rvam_par_AlJustify,
  rvam_par_AlDistribute, rvam_par_LastLineAlign, rvam_par_LLAuto, rvam_par_LLLeft, rvam_par_LLRight, rvam_par_LLCenter,
  // The last-line alignments are automatic 794, left 795, right 796, center 797 and justify 798.
  // The automatic row puts each of them one step further on than the main alignments, which start
  // with left at 788.
  rvam_par_LLJustify, rvam_par_Spacing, rvam_par_Before, rvam_par_After, rvam_par_LineSpacing, rvam_par_By,
  rvam_par_Indents, rvam_par_Left, rvam_par_Right, rvam_par_FirstLine, rvam_par_Indented, rvam_par_Hanging,
  // The spacing rows run 811 to 816: three fixed values, then at least, exactly and multiple. Only
  // the first name carries LS; rvam_par_150 and rvam_par_200 belong to the same run.
  rvam_par_Sample, rvam_par_LS_100, rvam_par_150, rvam_par_200, rvam_par_AtLeast, rvam_par_Exactly, rvam_par_Multiple,
  rvam_par_Preview, rvam_par_MainTab, rvam_par_TabsTab, rvam_par_MiscTab, rvam_par_TabStopPos, rvam_par_btnSet,
  rvam_par_Delete, rvam_par_DeleteAll, rvam_par_TabAlign, rvam_par_TabAlignLeft, rvam_par_TabAlignRight,
  rvam_par_TabAlignCenter, rvam_par_Leader, rvam_par_LeaderNone, rvam_par_TabsToBeDeleted, rvam_par_TabDelNone,
  rvam_par_TabDelAll, rvam_par_Pagination, rvam_par_KeepWithNext, rvam_par_KeepLinesTogether, rvam_par_WidowOrphan,
  // rvam_par_OL_Level at 840 is one row for the numbered levels, beside the body text row at 839.
  // There is no separate row per level.
  rvam_par_OutlineLevel, rvam_par_OL_BodyText, rvam_par_OL_Level,
  // 841-850: print preview
  rvam_pp_Title, rvam_pp_PageWidth, rvam_pp_FullPage, rvam_pp_Pages, rvam_pp_InvalidScale, rvam_pp_OfNo, rvam_pp_First,
  rvam_pp_Prior, rvam_pp_Next, rvam_pp_Last,
  // 851-858: cell spacing dialog
  rvam_cs_Title, rvam_cs_GB, rvam_cs_BetweenCells, rvam_cs_FromTableToCell, rvam_cs_Vert1, rvam_cs_Horz1, rvam_cs_Vert2,
  // The spacings come as two pairs, vertical before horizontal: 855 and 856, then 857 and 858.
  rvam_cs_Horz2,
  // 859-869: table borders dialog
  rvam_tb_Title, rvam_tb_Settings, rvam_tb_Color, rvam_tb_LightColor, rvam_tb_ShadowColor, rvam_tb_Width,
  // These border types, none 866 to flat 869, are a different set from those of the paragraph
  // dialog at 773 to 778. Only "none" occurs in both.
  rvam_tb_BorderType, rvam_tb_BTNone, rvam_tb_BTSunken, rvam_tb_BTRaised, rvam_tb_BTFlat,
  // 870-878: split cells dialog
  rvam_spl_Title, rvam_spl_SplitTo, rvam_spl_Specified, rvam_spl_Original, rvam_spl_nCols, rvam_spl_nRows,
  rvam_spl_Merge, rvam_spl_OriginalCols, rvam_spl_OriginalRows,
  // 879-880: add rows dialog
  rvam_ar_Title, rvam_ar_Prompt,
  // 881-913: page setup dialog
  rvam_pg_Title, rvam_pg_PageTab, rvam_pg_HFTab, rvam_pg_MarginsMM, rvam_pg_MarginsInch, rvam_pg_Left, rvam_pg_Top,
  rvam_pg_Right, rvam_pg_Bottom, rvam_pg_MirrorMargins, rvam_pg_Orientation, rvam_pg_Portrait, rvam_pg_Landscape,
  rvam_pg_Paper, rvam_pg_Size, rvam_pg_Source, rvam_pg_Header, rvam_pg_HText, rvam_pg_HOnFirstPage, rvam_pg_HFont,
  // The footer rows repeat the header rows seven places higher: rvam_pg_Header is 897 and
  // rvam_pg_Footer 904, rvam_pg_HLeft 901 and rvam_pg_FLeft 908. A row added to only one of the
  // two groups would break this.
  rvam_pg_HLeft, rvam_pg_HCenter, rvam_pg_HRight, rvam_pg_Footer, rvam_pg_FText, rvam_pg_FOnFirstPage, rvam_pg_FFont,
  rvam_pg_FLeft, rvam_pg_FCenter, rvam_pg_FRight, rvam_pg_PageNumbers, rvam_pg_StartFrom, rvam_pg_Codes,
  // 914-931: text file code page chooser
  rvam_ccp_Title, rvam_ccp_Label, rvam_ccp_Thai, rvam_ccp_Japanese, rvam_ccp_ChineseSimplified, rvam_ccp_Korean,
  // The names follow the numeric order of the Windows code pages: Thai 874, Japanese 932,
  // Simplified Chinese 936, Korean 949, Traditional Chinese 950, then 1250 for Central European up
  // to 1258 for Vietnamese.
  rvam_ccp_ChineseTraditional, rvam_ccp_CentralEuropean, rvam_ccp_Cyrillic, rvam_ccp_WestEuropean, rvam_ccp_Greek,
  rvam_ccp_Turkish, rvam_ccp_Hebrew, rvam_ccp_Arabic, rvam_ccp_Baltic, rvam_ccp_Vietnamese, rvam_ccp_UTF8,
  rvam_ccp_UTF16,
  // 932-933: visual style chooser
  rvam_cvs_Title, rvam_cvs_Label,
  // 934-939: convert table to text dialog
  rvam_cd_Title, rvam_cd_Label, rvam_cd_LineBreak, rvam_cd_Tab, rvam_cd_Semicolon, rvam_cd_Comma,
  // 940-952: table sort
  rvam_ts_Error, rvam_ts_Title, rvam_ts_MainOptionsGB, rvam_ts_SortByCol, rvam_ts_CaseSensitive,
  // Ascending and descending are 948 and 949 under the caption at 947; the data types, text 951
  // and number 952, follow theirs at 950.
  rvam_ts_ExcludeHeadingRow, rvam_ts_Rows, rvam_ts_OrderRG, rvam_ts_Ascending, rvam_ts_Descending, rvam_ts_DataType,
  rvam_ts_Text, rvam_ts_Number,
  // 953-959: insert number dialog
  rvam_in_Title, rvam_in_PropGB, rvam_in_CounterName, rvam_in_NumType, rvam_in_NumberingRG, rvam_in_Continue,
  // The insert number rows pause here: 960 is the item caption dialog's title, and the same prefix
  // resumes at 961. A range over the rvam_in_ names would therefore take in a foreign row.
  rvam_in_StartFrom,
  // 960: item caption dialog
  rvam_ic_Title,
  // 961-966: insert number dialog
  rvam_in_Label, rvam_in_ExcludeLabel, rvam_in_Position, rvam_in_Above, rvam_in_Below, rvam_in_CaptionText,
  // 967-969: numbering sequence names
  rvam_seq_Numbering, rvam_seq_Figure, rvam_seq_Table,
  // 970-975: visible border sides dialog
  rvam_vs_Title, rvam_vs_GB, rvam_vs_Left, rvam_vs_Top, rvam_vs_Right, rvam_vs_Bottom,
  // 976-991: ruler operations
  rvam_ruler_ColumnMove, rvam_ruler_RowMove, rvam_ruler_FirstIndent, rvam_ruler_LeftIndent, rvam_ruler_HangingIndent,
  rvam_ruler_RightIndent, rvam_ruler_listlevel_Dec, rvam_ruler_listlevel_Inc, rvam_ruler_MarginBottom,
  // The margins here go bottom 984, left 985, right 986, top 987, unlike the page setup order of
  // left, top, right, bottom at 886 to 889. Code for both needs a mapping, not an offset.
  rvam_ruler_MarginLeft, rvam_ruler_MarginRight, rvam_ruler_MarginTop, rvam_ruler_tab_Left, rvam_ruler_tab_Right,
  rvam_ruler_tab_Center, rvam_ruler_tab_Decimal,
  // 992-1027: standard style names
  rvam_ss_Normal, rvam_ss_NormalIndent, rvam_ss_NoSpacing, rvam_ss_HeadingN, rvam_ss_ListParagraph, rvam_ss_Hyperlink,
  // rvam_ss_HeadingN, on the line above at 995, is the only heading row, so the level has to come
  // from the caller and not from the identifier.
  rvam_ss_Title, rvam_ss_Subtitle, rvam_ss_Emphasis, rvam_ss_SubtleEmphasis, rvam_ss_IntenseEmphasis, rvam_ss_Strong,
  rvam_ss_Quote, rvam_ss_IntenseQuote, rvam_ss_SubtleReference, rvam_ss_IntenseReference, rvam_ss_BlockText,
  rvam_ss_HTMLVariable, rvam_ss_HTMLCode, rvam_ss_HTMLAcronym, rvam_ss_HTMLDefinition, rvam_ss_HTMLKeyboard,
  rvam_ss_HTMLSample, rvam_ss_HTMLTypewriter, rvam_ss_HTMLPreformatted, rvam_ss_HTMLCite, rvam_ss_Header,
  rvam_ss_Footer, rvam_ss_PageNumber, rvam_ss_Caption, rvam_ss_EndnoteReference, rvam_ss_FootnoteReference,
  // Endnotes stand before footnotes in these pairs: references 1022 and 1023, texts 1024 and 1025.
  // The note kinds at 1206 and 1207 put the footnote first. The sidenote pair follows at 1026 and
  // 1027.
  rvam_ss_EndnoteText, rvam_ss_FootnoteText, rvam_ss_SidenoteReference, rvam_ss_SidenoteText,
  // 1028-1140: style description words
  rvam_sd_Color, rvam_sd_BackColor, rvam_sd_Transparent, rvam_sd_DefColor, rvam_sd_UnderlineColor, rvam_sd_DefBackColor,
  rvam_sd_DefTextColor, rvam_sd_ColorSameAsText, rvam_sd_ut_Single, rvam_sd_ut_Thick, rvam_sd_ut_Double,
  // After single at 1036, thick 1037 and double 1038, each pattern is followed by its thick form:
  // dotted 1039 and 1040, dashed 1041 and 1042. From 1039 to 1048 the thick row is therefore the
  // plain one plus 1.
  rvam_sd_ut_Dotted, rvam_sd_ut_ThickDotted, rvam_sd_ut_Dashed, rvam_sd_ut_ThickDashed, rvam_sd_ut_LongDashed,
  rvam_sd_ut_ThickLongDashed, rvam_sd_ut_DashDotted, rvam_sd_ut_ThickDashDotted, rvam_sd_ut_DashDotDotted,
  rvam_sd_ut_ThickDashDotDotted, rvam_sd_sss_None, rvam_sd_sss_Sub, rvam_sd_sss_Super, rvam_sd_BiDi,
  // rvam_sd_RTL at 1055 completes the direction group after 1053 and 1054, though its name lacks
  // the bidi part. From 1056 on, attributes come as on and off pairs.
  rvam_sd_bidi_Undefined, rvam_sd_bidi_LTR, rvam_sd_RTL, rvam_sd_Bold, rvam_sd_NotBold, rvam_sd_Italic,
  // rvam_sd_DefUnderline at 1062 interrupts the on and off pairs. Bold and italic have their on
  // rows at even values, but from rvam_sd_StruckOut at 1063 on rows are odd, so the state cannot
  // be read from parity.
  rvam_sd_NotItalic, rvam_sd_Underlined, rvam_sd_NotUnderlined, rvam_sd_DefUnderline, rvam_sd_StruckOut,
  rvam_sd_NotStruckOut, rvam_sd_Overlined, rvam_sd_NotOverlined, rvam_sd_AllCapitals, rvam_sd_AllCapitalsOff,
  rvam_sd_VShiftNone, rvam_sd_VShiftUp, rvam_sd_VShiftDown, rvam_sd_CharScaleX, rvam_sd_CharSpacingNone,
  rvam_sd_CharSpacingExp, rvam_sd_CharSpacingCond, rvam_sd_Charset, rvam_sd_DefFont, rvam_sd_DefPara, rvam_sd_Inherited,
  rvam_sd_Highlight, rvam_sd_DefHyperlink, rvam_sd_al_Left, rvam_sd_al_Right, rvam_sd_al_Centered, rvam_sd_al_Justify,
  rvam_sd_al_Distribute, rvam_sd_llal_Auto, rvam_sd_llal_Left, rvam_sd_llal_Right, rvam_sd_llal_Centered,
  rvam_sd_llal_Justify, rvam_sd_ls_Percent, rvam_sd_ls_Spacing, rvam_sd_ls_AtLeast, rvam_sd_ls_Exactly, rvam_sd_NoWrap,
  // The pairs differ in which state comes first: rvam_sd_NoWrap at 1096 precedes rvam_sd_Wrap at
  // 1097, whereas keeping lines together at 1098 precedes its negation at 1099.
  rvam_sd_Wrap, rvam_sd_KeepLinesTogether, rvam_sd_DoNotKeepLinesTogether, rvam_sd_KeepWithNext,
  rvam_sd_DoNotKeepWithNext, rvam_sd_WidowOrphanControlOn, rvam_sd_WidowOrphanControlOff, rvam_sd_ReadOnly,
  rvam_sd_NotReadOnly, rvam_sd_BodyText, rvam_sd_HeadingLevel, rvam_sd_FirstLineIndent, rvam_sd_LeftIndent,
  rvam_sd_RightIndent, rvam_sd_SpaceBefore, rvam_sd_SpaceAfter, rvam_sd_Tabs, rvam_sd_NoTabs, rvam_sd_TabAlign,
  // rvam_sd_No is 1120 and rvam_sd_Yes 1121, so a Boolean added to 1120 selects the right word.
  // The side names then begin with left at 1122.
  rvam_sd_TabLeft, rvam_sd_TabRight, rvam_sd_TabCenter, rvam_sd_Leader, rvam_sd_No, rvam_sd_Yes, rvam_sd_Left,
  rvam_sd_Top, rvam_sd_Right, rvam_sd_Bottom, rvam_sd_brdr_None, rvam_sd_brdr_Single, rvam_sd_brdr_Double,
  rvam_sd_brdr_Triple, rvam_sd_brdr_ThickInside, rvam_sd_brdr_ThickOutside, rvam_sd_Background, rvam_sd_Border,
  rvam_sd_Padding, rvam_sd_Spacing, rvam_sd_BorderStyle, rvam_sd_BorderWidth, rvam_sd_BorderIWidth,
  rvam_sd_VisibleSides, rvam_sd_Opacity,
  // 1141-1149: style inspector
  rvam_si_Title, rvam_si_Style, rvam_si_NoStyle, rvam_si_Para, rvam_si_Font, rvam_si_Attributes, rvam_si_BB,
  rvam_si_Hyperlink, rvam_si_StandardStyle,
  // 1150-1174: styles dialog
  rvam_st_Title, rvam_st_GBStyle, rvam_st_Name, rvam_st_ApplicableTo, rvam_st_Parent, rvam_st_Parent2, rvam_st_Next,
  rvam_st_Next2, rvam_st_QuickAccess, rvam_st_Descr, rvam_st_ParaTextStyle, rvam_st_ParaStyle, rvam_st_TextStyle,
  // The kinds of style are combined 1160, paragraph 1161 and text 1162; the caption for both kinds
  // together follows at 1163.
  rvam_st_ParaAndTextStyles, rvam_st_DefFont, rvam_st_Edit, rvam_st_Reset, rvam_st_Add, rvam_st_Delete,
  rvam_st_AddStandard, rvam_st_AddCustom, rvam_st_DefStyleName, rvam_st_ChooseStyle, rvam_st_Import, rvam_st_Export,
  // 1175-1189: style import dialog
  rvam_sti_RVStylesFilter, rvam_sti_LoadError, rvam_sti_NoStyles, rvam_sti_Title, rvam_sti_GB, rvam_sti_List,
  rvam_sti_RG, rvam_sti_Override, rvam_sti_Rename, rvam_sti_Select, rvam_sti_Unselect, rvam_sti_Invert,
  rvam_sti_SelectAll, rvam_sti_SelectNew, rvam_sti_SelectOld,
  // 1190-1193: style combo box
  rvam_scb_ClearFormat, rvam_scb_MoreStyles, rvam_scb_DlgTitle, rvam_scb_ChooseStyle,
  // 1194-1196: spelling commands and messages
  rvam_spell_Synonyms, rvam_spell_IgnoreAll, rvam_spell_AddToDictionary,
  // 1197-1204: progress and download messages
  rvam_msg_Downloading, rvam_msg_PrintStart, rvam_msg_Printing, rvam_msg_ConvertFromRTF, rvam_msg_ConvertToRTF,
  // GetRVALongOperationText passes a format name to rvam_msg_ReadingFmt or rvam_msg_WritingFmt, so
  // each translation needs exactly one place for a string. rvam_msg_Printing at 1199 likewise
  // receives the page number.
  rvam_msg_ReadingFmt, rvam_msg_WritingFmt, rvam_msg_FmtText,
  // 1205-1209: note and text box kinds
  rvam_note_None, rvam_note_Footnote, rvam_note_Endnote, rvam_note_Sidenote, rvam_note_TextBox,
  // 1210-1218: spelling dialog
  rvam_spellf_Ignore, rvam_spellf_IgnoreAll, rvam_spellf_Change, rvam_spellf_ChangeAll, rvam_spellf_Add,
  // rvam_spellf_UndoEdit at 1217 stands apart from rvam_spellf_Ignore at 1210, so a button that
  // changes between the two needs both identifiers.
  rvam_spellf_NotInDictionary, rvam_spellf_ChangeTo, rvam_spellf_UndoEdit, rvam_spellf_Title,
  // 1219: spelling commands and messages
  rvam_spell_Finished,
  // 1220-1227: bookmark dialog
  rvam_bm_Title, rvam_bm_Name, rvam_bm_Add, rvam_bm_Delete, rvam_bm_GoTo, rvam_bm_SortBy, rvam_bm_SBName,
  rvam_bm_SBLocation,
  // 1228-1289: equation dialog
  rvam_eq_Title, rvam_eq_TabExpression, rvam_eq_TabFont, rvam_eq_TabAppearance, rvam_eq_sec_Symbols,
  rvam_eq_sec_Fractions, rvam_eq_sec_Scripts, rvam_eq_sec_Radicals, rvam_eq_sec_Integrals, rvam_eq_sec_LargeOperators,
  rvam_eq_sec_Brackets, rvam_eq_sec_Functions, rvam_eq_sec_Accents, rvam_eq_sec_LimitsLogs, rvam_eq_sec_Operators,
  // Sections end with rvam_eq_sec_ColorsStyles at 1244 and subsections begin with
  // rvam_eq_ssec_BasicMath at 1245. Some words occur at both levels: scripts are 1234 as a section
  // and 1248 as a subsection.
  rvam_eq_sec_Matrices, rvam_eq_sec_ColorsStyles, rvam_eq_ssec_BasicMath, rvam_eq_ssec_Greek, rvam_eq_ssec_LetterLike,
  rvam_eq_ssec_Scripts, rvam_eq_ssec_CommonOperators, rvam_eq_ssec_NAry, rvam_eq_ssec_AdvancedOperators,
  rvam_eq_ssec_Arrows, rvam_eq_ssec_NegatedRelations, rvam_eq_ssec_Geometry, rvam_eq_ssec_Main, rvam_eq_ssec_Examples,
  rvam_eq_ssec_BoxedFormulas, rvam_eq_Sections, rvam_eq_Sample, rvam_eq_Preview, rvam_eq_Expression, rvam_eq_Clear,
  rvam_eq_Check, rvam_eq_ThisEquation, rvam_eq_DefaultValues, rvam_eq_Font, rvam_eq_Size, rvam_eq_TextColor,
  // The labels for default values lie three above those for the current equation: font 1266 and
  // 1269, size 1267 and 1270, text colour 1268 and 1271. Error messages start after
  // rvam_eq_Inline, at 1273.
  rvam_eq_DefFont, rvam_eq_DefSize, rvam_eq_DefTextColor, rvam_eq_Inline, rvam_eq_err_Return, rvam_eq_err_InvFunction,
  rvam_eq_err_FunctionOptions, rvam_eq_err_FunctionPlace, rvam_eq_err_InvCharCode, rvam_eq_err_InvColor,
  rvam_eq_err_Bracket1, rvam_eq_err_Bracket2, rvam_eq_err_UnexpSymbol, rvam_eq_err_OnlyOneOption,
  rvam_eq_err_InvParamCount, rvam_eq_err_Superscript, rvam_eq_err_Subscript, rvam_eq_err_AtomRequired1,
  // rvam_eq_err_NoErrors at 1288 reports success despite its prefix, so a range test on the err
  // rows does not mean failure. New identifiers go after 1289, together with a higher
  // RVAMessageCount and a text in each language's table.
  rvam_eq_err_AtomRequired2, rvam_eq_err_NoErrors, rvam_eq_err_NoErrorsTitle
};
// clang-format on

// The number of identifiers: every message table holds exactly this many texts.
inline constexpr int RVAMessageCount = 1290;
// The last identifier is 1289, so 1289 + 1 gives 1290. This catches a row added or removed without
// a matching count, but not two rows that swapped places; those would compile and show each
// other's text.
static_assert(rvam_eq_err_NoErrorsTitle + 1 == RVAMessageCount, "every message table is laid out in this order");
// 404 - 365 + 1 = 40. Pinning both ends also reveals a row that slipped in or out anywhere before
// the colours.
static_assert(rvam_cl_Black == 365 && rvam_cl_White == 404, "the 40 named colours are rows 365 to 404");
// GetRVAUnitsName adds the unit to one of these two starts, which lie six rows apart, one for each
// unit. If either moved, it would return unrelated texts without any error.
static_assert(rvam_unit_Inches == 1 && rvam_unitN_Inches == 7, "unit names are reached by position");
