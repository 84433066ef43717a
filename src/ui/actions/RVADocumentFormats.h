// The table of document formats: every format the program reads or writes is one record, with
// its file masks, its test of a file's first bytes, the command formats it is opened and saved in,
// its entries in the file dialogs, and the steps that read, insert and write it and tell what it
// loses. The steps are filled at start-up by the libraries that own them: the commands' own
// formats by RegisterActions(), the XML and HTML readers and writers (whose libraries stand beside
// this one) by the program's RegisterProgramFormats(). Every road of a document (Open, Insert File,
// a drop, Save, Save As, Export, the lost-format question, the dialogs' lists) finds its record in
// one lookup and calls its step.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/RVHtmlFuncs.h"
#include "platform/base/Types.h"
#include "ui/actions/RVAControlPanel.h"
#include "ui/actions/RVAPlugins.h"
#include "ui/actions/RVATextFiles.h"

class TBasicAction;
class TCustomViroZere;
class TCustomViroZereEdit;
class TRVAOfficeConverter;

// What a file holds, told by its first bytes (and, for a page, its name).
enum : int {
  dftNone = 0,        // missing or unreadable
  dftOle = 1,         // D0 CF 11 E0: an OLE compound file
  dftZip = 2,         // 50 4B 03 04: a ZIP package
  dftRtf = 3,         // "{\rt"
  dftRvf = 4,         // "-8 1"
  dftText = 5,        // anything else, or shorter than four bytes
  dftHtml = 6,        // a doctype or an <html> element first; in a .htm or .html file, any page markup
  dftXml = 7,         // the root element of the program's XML documents
  dftNotRegular = 8,  // a device, a pipe, a socket: never opened, so never waited on
  // Never told by content: another program's format read and written through the panel's custom
  // file operation, the installed office converters of Insert File and Export, and PDF, which the
  // program writes (Export) but never reads.
  dftCustom = 9,
  dftConverter = 10,
  dftPdf = 11,
};

// The picture of a document's tab for the format it was read or saved in: the places of the
// window's tab images (a plain page, and a page with the native format's, RTF's or text's band),
// each drawn again with the modified mark RVATabIconCount places later.
enum TRVATabIcon : int { rvtiPage = 0, rvtiNative = 1, rvtiRtf = 2, rvtiText = 3 };
constexpr int RVATabIconCount = 4;

// One entry of the open and insert dialogs (a TrvFileOpenFilter) or of the save and export
// dialogs (a TrvFileSaveFilter): the command format it reads or writes, its place in the dialog's
// list (0: not listed from the table; the dialogs add the custom and the converters' entries after
// the table's), its name in the catalogue and its masks (the format's, unless it lists fewer).
struct TRVADialogEntry {
  int Format = 0;
  int Place = 0;
  TRVAMessageID Name = rvam_flt_RVF;
  const char16_t* Masks = nullptr;
  // Read or written through a panel's component or a step a library registers: offered only when
  // one is there.
  bool Registered = false;
  // Listed after the custom entries (before the converters' own), in the order of the places.
  bool AfterCustom = false;
  // Offered by Insert File or Export alone: no document is opened from it or saved back in it.
  bool InsertOrExportOnly = false;
  // A name the catalogue gives in another form than one text of its own (null: Name's).
  UnicodeString (*NameOf)(TRVAControlPanel* Panel) = nullptr;
  // The format of the table it belongs to (filled with the table).
  int Type = dftNone;
};

// What a road hands a format's step, and what the step answers besides its success.
struct TRVAFileJob {
  // The command on the road: the sender of the panel's custom file operation.
  TBasicAction* Command = nullptr;
  TCustomViroZereEdit* Editor = nullptr;
  // Where a reader reads into: the editor, or the scratch viewer of an insert.
  TCustomViroZere* Viewer = nullptr;
  UnicodeString FileName;
  TRVAControlPanel* Panel = nullptr;
  // The dialog entry's command format (a TrvFileOpenFilter or a TrvFileSaveFilter): a text
  // entry's encoding, a page's kind.
  int Entry = 0;
  // The custom pair's number, or the converter's; what the panel's custom file operation is asked
  // to do.
  int Index = 0;
  TRVAFileOperation Operation = rvafoOpen;
  TRVAOfficeConverter* Converter = nullptr;
  // Text: the file as the preparing step read it, the code page (asked on writing when
  // AskCodePage, offering CodePageHint first) and the form of its lines.
  TRVATextFile Text;
  TRVCodePage CodePage = 0;
  bool AskCodePage = false;
  TRVCodePage CodePageHint = 0;
  TRVATextForm TextForm;
  // A page: its title, its pictures' folder (made when asked) with the prefix of their names, and
  // the writer's options.
  UnicodeString Title;
  bool CreateImagesFolder = true;
  UnicodeString ImagePrefix;
  TRVSaveOptions SaveOptions;
  // The memory a text file may take (empty: the machine's available memory).
  std::function<std::int64_t()> AvailableMemory;
  // The command's own adding or inserting of a text file (the window's: a large one in pieces,
  // with its progress shown); empty: the text routines' own.
  std::function<TRVAFileOutcome(TCustomViroZereEdit*Editor, const UnicodeString&FileName, TRVATextFile&File)> AddText,
      InsertText;
  // Answers: the format (and custom pair) a document read is saved back in, or a written one is
  // recorded in; called off by the person (nothing to tell); why a file was refused or a step
  // failed; a text file added in pieces.
  TrvFileSaveFilter SaveFormat = ffeRVF;
  bool Cancelled = false;
  UnicodeString Error;
  bool TextInPieces = false;
};

// A step of a format: true when it succeeded.
using TRVAFileStep = bool (*)(TRVAFileJob& Job);

// The steps of a format, filled at start-up (a null step is left as it was).
struct TRVAFormatSteps {
  // Before the document changes (text: the code page asked and the file read, so that a refusal
  // leaves the document as it was).
  TRVAFileStep Prepare = nullptr;
  // Reads Job.FileName into Job.Viewer (the document replaced).
  TRVAFileStep Read = nullptr;
  // Inserts Job.FileName at the caret of Job.Editor as one undo step.
  TRVAFileStep Insert = nullptr;
  // Writes Job.Editor's document to Job.FileName.
  TRVAFileStep Write = nullptr;
  // Whether saving the editor's document in the format loses something it holds (the lost-format
  // question); null: what the format keeps is not known, so it may.
  bool (*Loses)(TCustomViroZereEdit* Editor) = nullptr;
};

// One format of the table.
struct TRVADocumentFormat {
  int Type = dftNone;
  // The masks the program lists for it ("*.rtf"; several joined by ';').
  const char16_t* Masks = u"";
  // Whether the file's first bytes (Head, up to 1 KB) and its name say it holds this format (null:
  // never told by content).
  bool (*Detect)(std::string_view Head, const UnicodeString& FileName) = nullptr;
  // The commands' formats it is opened in and saved back in (ffiCustom and ffeCustom: through the
  // office converters).
  TrvFileOpenFilter OpenFormat = ffiCustom;
  TrvFileSaveFilter SaveFormat = ffeCustom;
  // Its entries in the open and insert dialogs and in the save and export dialogs.
  std::vector<TRVADialogEntry> OpenEntries, SaveEntries;
  // The panel's own component of the format, which reads, inserts and writes it in place of the
  // steps where it can (null: none).
  TRVFileFormatComponent* (*Component)(TRVAControlPanel* Panel) = nullptr;
  TRVAFormatSteps Steps;
  // The picture of the tab of a document read or saved in the format.
  TRVATabIcon TabIcon = rvtiPage;
  // The MIME types the desktop names the format's files by, ';'-joined, of which the program makes
  // itself the handler (empty: none).
  const char16_t* MimeTypes = u"";
};

// The formats, in the order they are tested: the first whose Detect answers wins; text takes
// everything else.
const std::vector<TRVADocumentFormat>& DocumentFormats();
// The format of Type (null for dftNone and dftNotRegular).
const TRVADocumentFormat* FindDocumentFormat(int Type);
// The format whose dialog entry is the command format Format (ffiCustom: the custom format's).
const TRVADocumentFormat* FormatOfOpenEntry(TrvFileOpenFilter Format);
const TRVADocumentFormat* FormatOfSaveEntry(TrvFileSaveFilter Format);
// The picture of the tab of a document saved in the command format Format (a plain page for a
// format of no record).
TRVATabIcon TabIconOfSaveFormat(TrvFileSaveFilter Format);
// The format a file chosen through the open entry Entry is read in, Type being what the file holds
// (DetectFileType): the entry's own, unless the file holds another format told by its signature
// (a file named .rtf holding a page, a native document chosen through the RTF entry), which every
// road reads it as; through a converter's entry, a file holding a format the program reads itself
// (an RTF file named .doc) is read by the program. A file of no signature (text) is read as the
// entry says (a page or an XML document may open with markup no test knows, a converter reads
// formats the table does not know; a file chosen as native that is none is refused as damaged).
// Null when Entry has no format of the table.
const TRVADocumentFormat* FormatOfChosenFile(TrvFileOpenFilter Entry, int Type);
// Fills the steps of the format of Type that Steps gives (the others stay).
void RegisterDocumentFormatSteps(int Type, const TRVAFormatSteps& Steps);

// The type of what FileName holds: dftNone when it cannot be read or is a folder, dftNotRegular
// for a device, a pipe or a socket (never read), else by its first bytes (given in Head when
// asked, for a caller that tells more by them).
int DetectFileType(const UnicodeString& FileName, std::string* Head = nullptr);
// What a file holds, told once from its first bytes: a road detects it where the file comes in
// and hands it down to the command and the format's steps, which do not open the file to tell it
// again.
struct TRVADetectedFile {
  int Type = dftNone;
  std::string Head;
};
TRVADetectedFile DetectFile(const UnicodeString& FileName);
// The same for the first bytes of a file of that name.
int DetectFileTypeOfHead(std::string_view Head, const UnicodeString& FileName);
// The mask of the office converter that reads what an office document holds: "*.odt" for an
// OpenDocument text package, "*.docx" for an Office Open XML package, told by Head, its first
// bytes; for another package and an OLE file (whose container holds spreadsheets and drawings as
// well), the mask of its name's extension ("*" without one).
UnicodeString ConverterMaskOfContent(int Type, std::string_view Head, const UnicodeString& FileName);

// ---- the entries of the file dialogs ------------------------------------------------------------

// The entries in the order the dialogs list them.
const std::vector<TRVADialogEntry>& OpenDialogEntries();
const std::vector<TRVADialogEntry>& SaveDialogEntries();
// The masks an entry lists ("*.htm;*.html").
UnicodeString DialogEntryMasks(const TRVADialogEntry& Entry);
// The extension a document written through the save entry Format is named with, the first of its
// masks' (".rvf"); empty for an entry without masks of its own (the custom and the converters').
UnicodeString SaveEntryExtension(TrvFileSaveFilter Format);
// The items of a ';'-joined list (masks "*.htm;*.html", MIME types), empty ones left out.
std::vector<UnicodeString> JoinedListItems(const UnicodeString& List);
// Whether the ';'-joined Masks ("*.htm;*.html") hold Mask, in any case of ASCII letters.
bool MasksHold(const UnicodeString& Masks, const UnicodeString& Mask);
// The entry's pair of a dialog filter in Panel's language, "Name (masks)|masks": the name as the
// catalogue gives it (which shows the patterns), the masks from the table.
UnicodeString DialogEntryFilter(const TRVADialogEntry& Entry, TRVAControlPanel* Panel);

// ---- the roads' steps ----------------------------------------------------------------------------

// Whether the format of Type can do Operation through Panel: its component when the panel has one,
// else a registered step (Read for opening, Write for saving and exporting).
bool FormatCan(const TRVADocumentFormat& Format, TRVAControlPanel* Panel, TRVFileFormatOperation Operation);
// Reads Job.FileName into Job.Viewer as Format: through the panel's component of the format when
// it has one, else its Read step. False when it could not be read (or no reader is there).
bool ReadDocumentFile(const TRVADocumentFormat& Format, TRVAFileJob& Job);
// Inserts Job.FileName at the caret of Job.Editor as Format: through the panel's component when it
// inserts, else its Insert step.
bool InsertDocumentFile(const TRVADocumentFormat& Format, TRVAFileJob& Job);
// Writes Job.Editor's document to Job.FileName as Format: through the panel's component when it
// saves, else its Write step.
bool WriteDocumentFile(const TRVADocumentFormat& Format, TRVAFileJob& Job);
// The Insert step of a format the editor cannot insert itself: read by ReadDocumentFile into a
// scratch viewer whose document is inserted.
bool InsertThroughReader(TRVAFileJob& Job);
