// The program's own interface texts: the few that the catalogue (RVAMessageIDs.h) does not hold,
// such as the labels of the find and replace dialog. They are kept and translated like the
// catalogue's (po/program/<language>.po, one per language of po/LINGUAS, checked and turned into
// tables at build time by gen_catalogue.py) and fetched in the language of a holder.
#pragma once

#include <cstdint>

#include "platform/base/Types.h"
#include "ui/texts/RVALocalize.h"

// clang-format off
enum TRVAProgramMessageID : std::uint16_t {
  // the find and replace dialog: captions, labels, options, buttons
  rvpm_find_Title, rvpm_find_ReplaceTitle, rvpm_find_FindWhat, rvpm_find_ReplaceWith, rvpm_find_WholeWord,
  rvpm_find_MatchCase, rvpm_find_Direction, rvpm_find_Up, rvpm_find_Down, rvpm_find_FindNext, rvpm_find_Replace,
  rvpm_find_ReplaceAll, rvpm_find_Cancel,
  // the question before a link to a local file is opened ("%s": the file)
  rvpm_hl_OpenFile,
  // the accessible name of the page setup dialog's button beside the paper sizes
  rvpm_ps_MoreSizes,
  // install mode: the user's own desktop entry moved aside ("%s": where it is now); a program path
  // that a desktop entry cannot hold; refused: a folder that cannot be used safely ("%s": the
  // folder), no home folder, the user's own entry that could not be moved aside ("%s": the entry)
  rvpm_inst_OwnEntryKept, rvpm_inst_ControlCharacter, rvpm_inst_UnsafeFolder, rvpm_inst_NoHome,
  rvpm_inst_EntryNotKept,
  // the note at start that part of the settings file could not be read ("%s": the copy kept)
  rvpm_set_KeptAside,
  // the spelling dialogs: caption, labels, buttons, the suggestions' accessible name
  rvpm_spell_Title, rvpm_spell_NotInDictionary, rvpm_spell_ChangeTo, rvpm_spell_Ignore, rvpm_spell_IgnoreAll,
  rvpm_spell_Change, rvpm_spell_ChangeAll, rvpm_spell_Add, rvpm_spell_Suggestions,
  // the page-layout editor: the main text's area while a header or footer is edited
  rvpm_pl_MainDocument,
  // the options form: caption, pages, labels, switches, the message of a style that fails
  rvpm_cfg_Title, rvpm_cfg_Appearance, rvpm_cfg_Skins, rvpm_cfg_Languages, rvpm_cfg_Themes, rvpm_cfg_Spelling,
  rvpm_cfg_Other, rvpm_cfg_IconStyle, rvpm_cfg_IconClassic, rvpm_cfg_IconModern, rvpm_cfg_ChooseSkin,
  rvpm_cfg_ChooseLanguage, rvpm_cfg_Dictionaries, rvpm_cfg_SpellEnglish, rvpm_cfg_SpellRussian, rvpm_cfg_SpellLive,
  rvpm_cfg_TextOutput, rvpm_cfg_Metafile, rvpm_cfg_SkinFailed,
  // the main menu's own entries (Tools, Help)
  rvpm_menu_Options, rvpm_menu_HelpContents, rvpm_menu_CheckUpdates, rvpm_menu_About,
  // why a file could not be read or written
  rvpm_file_NoSuchFile, rvpm_file_IsFolder, rvpm_file_Damaged, rvpm_file_NoFolder, rvpm_file_NotWritten,
  rvpm_file_Unreadable, rvpm_file_NoReader, rvpm_file_ReaderFailed, rvpm_file_NotPrepared, rvpm_file_NoWriter,
  rvpm_file_WriterFailed,
  // the question before text is saved in a code page that cannot hold all of it ("%d": how many
  // characters, "%s": the code page)
  rvpm_txt_CharactersLost,
  // why a file cannot be opened as a document: not a regular file, not text, too large for the
  // memory ("%d": the megabytes it needs, "%d": the megabytes available)
  rvpm_file_NotRegular, rvpm_file_NotText, rvpm_file_TooLarge,
  // the open dialog's entry of every document type the program reads
  rvpm_flt_AllDocuments,
  // the status bar while a large file is read ("%s": the file)
  rvpm_file_Reading,
  // the PDF export form: caption, group titles, labels, switches, button; why the export does not start
  rvpm_pdf_Title, rvpm_pdf_Settings, rvpm_pdf_PageSize, rvpm_pdf_Orientation, rvpm_pdf_Portrait, rvpm_pdf_Landscape,
  rvpm_pdf_Margins, rvpm_pdf_Left, rvpm_pdf_Top, rvpm_pdf_Right, rvpm_pdf_Bottom, rvpm_pdf_OpenAfter, rvpm_pdf_Export,
  rvpm_pdf_HorizontalTooLarge, rvpm_pdf_VerticalTooLarge, rvpm_pdf_NegativeMargin, rvpm_pdf_CannotRead,
  // the update check: the offer's caption and texts ("%s": the version offered), the answers of a
  // check asked for
  rvpm_upd_Found, rvpm_upd_WhatsNew, rvpm_upd_Skip, rvpm_upd_Download, rvpm_upd_Version, rvpm_upd_None,
  rvpm_upd_Failed,
  // the about form's caption ("%s": major.minor, "%s": the build)
  rvpm_about_Version,
  // the options form: the two ways of drawing text
  rvpm_cfg_TextSimple, rvpm_cfg_TextComplex,
  // the file name of a new document, before its extension
  rvpm_doc_Untitled,
  // the name of a document type in the open and save dialogs ("%s": the type, "DOC")
  rvpm_flt_Document,
  // why a file could not be written or converted: a full disk, a read-only disk, the conversion
  // called off by the person, the office suite out of time
  rvpm_file_DiskFull, rvpm_file_ReadOnlyDisk, rvpm_file_ConversionCancelled, rvpm_file_ConversionTimedOut,
  // why a save was refused: the name is a link of another user, or leads through one ("%s": the
  // link); the name holds another user's file, a pipe or a device, which the document could not
  // replace ("%s": the file); why the office suite was not started: its profile folder may be
  // changed by another user ("%s": the folder); the note that one of the program's own files
  // could not be read and was set aside ("%s": the file, "%s": where it is now)
  rvpm_file_ForeignLink, rvpm_file_ForeignFile, rvpm_file_UnsafeProfile, rvpm_file_SetAside,
  // why a file was refused while it was read: documents nested beyond the depth laid out ("%d":
  // the depth), the memory running out
  rvpm_file_TooDeep, rvpm_file_OutOfMemory,
  // why a conversion was not started: another document was being converted
  rvpm_file_ConversionBusy,
  // why a file could not be written: the memory running out; why a file read for an insertion
  // did not go in: the memory running out while its content was placed in the document; why a
  // paste did not go in: the memory running out while the Clipboard's data was read or placed;
  // why what the program was doing stopped: the memory running out in the handling of an event
  rvpm_file_OutOfMemoryWriting, rvpm_file_OutOfMemoryInserting, rvpm_file_OutOfMemoryPasting,
  rvpm_file_OutOfMemoryStopped,
  // the tool bars' names, in the window's menu of bars (each with an accelerator of its own)
  rvpm_bar_Main, rvpm_bar_Formatting, rvpm_bar_Table, rvpm_bar_CellBorders, rvpm_bar_Font, rvpm_bar_PageLayout,
  rvpm_bar_View,
  // the PDF export form's note: the export lays the text out on the form's paper without headers
  // and footers; printing to a PDF file keeps the document's pages
  rvpm_pdf_Note
};
// clang-format on
constexpr int RVAProgramMessageCount = rvpm_pdf_Note + 1;

// The text in the holder's language (nullptr: the default holder); English for a language that
// has no table of these texts (one registered by the program at run time).
UnicodeString GetRVAProgramMessage(TRVAProgramMessageID Msg, const TRVALanguageHolder* Holder = nullptr);

// The generated tables, in the order of po/LINGUAS (the languages' registration order).
extern const char16_t* const* const RVAProgramTables[];
extern const int RVAProgramTableCount;
