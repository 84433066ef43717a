// The table of document formats: every format the program reads or writes with its name in the
// catalogue, its file masks, its test of a file's first bytes and the command formats it is
// opened and saved through, and the readers and writers of the formats whose libraries stand
// beside this one, which the program registers. The file commands and the main window ask it
// which format a file holds (once per file) and read through it.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Types.h"
#include "ui/actions/RVAControlPanel.h"

class TCustomViroZere;
class TCustomViroZereEdit;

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
};

// One format of the table.
struct TRVADocumentFormat {
  int Type = dftNone;
  // Its entry in the open and save dialogs ("RTF Files (*.rtf)|*.rtf"); rvam_flt_RVF for the
  // formats that have none of their own (read through a converter).
  TRVAMessageID Name = rvam_flt_RVF;
  bool HasName = false;
  // The masks the program lists for it ("*.rtf"; several joined by ';').
  const char16_t* Masks = u"";
  // The commands' formats it is opened in and saved back in (ffiCustom and ffeCustom: through the
  // office converters).
  TrvFileOpenFilter OpenFormat = ffiCustom;
  TrvFileSaveFilter SaveFormat = ffeCustom;
  // Whether the file's first bytes (Head, up to 1 KB) and its name say it holds this format.
  bool (*Detect)(std::string_view Head, const UnicodeString& FileName) = nullptr;
};

// The formats, in the order they are tested: the first whose Detect answers wins; text (last)
// takes everything else.
const std::vector<TRVADocumentFormat>& DocumentFormats();
// The format of Type (null for dftNone and dftNotRegular).
const TRVADocumentFormat* FindDocumentFormat(int Type);

// The type of what FileName holds: dftNone when it cannot be read or is a folder, dftNotRegular
// for a device, a pipe or a socket (never read), else by its first bytes (given in Head when
// asked, for a caller that tells more by them).
int DetectFileType(const UnicodeString& FileName, std::string* Head = nullptr);
// The same for the first bytes of a file of that name.
int DetectFileTypeOfHead(std::string_view Head, const UnicodeString& FileName);

// ---- the entries of the file dialogs ------------------------------------------------------------

// One entry of the open and insert dialogs (a TrvFileOpenFilter) or of the save and export
// dialogs (a TrvFileSaveFilter): the format of the table it reads or writes, its name in the
// catalogue and its masks (the format's, unless the entry lists fewer).
struct TRVADialogEntry {
  int Format = 0;
  int Type = dftNone;
  TRVAMessageID Name = rvam_flt_RVF;
  const char16_t* Masks = nullptr;
  // Read or written through a panel's component or a reader or writer the program registers:
  // offered only when one is there.
  bool Registered = false;
};

// The entries in the order the dialogs list them.
const std::vector<TRVADialogEntry>& OpenDialogEntries();
const std::vector<TRVADialogEntry>& SaveDialogEntries();
// The masks an entry lists ("*.htm;*.html").
UnicodeString DialogEntryMasks(const TRVADialogEntry& Entry);
// Whether the ';'-joined Masks ("*.htm;*.html") hold Mask, in any case of ASCII letters.
bool MasksHold(const UnicodeString& Masks, const UnicodeString& Mask);
// The entry's pair of a dialog filter in Panel's language, "Name (masks)|masks": the name as the
// catalogue gives it (which shows the patterns), the masks from the table.
UnicodeString DialogEntryFilter(const TRVADialogEntry& Entry, TRVAControlPanel* Panel);

// ---- readers and writers registered by the program ----------------------------------------------

// A reader into a viewer (an editor, or the scratch viewer of an insert) and a writer of a viewer's
// document; both answer whether they succeeded.
using TRVADocumentReader = std::function<bool(const UnicodeString& FileName, TCustomViroZere* Viewer)>;
using TRVADocumentWriter = std::function<bool(const UnicodeString& FileName, TCustomViroZere* Viewer)>;

// The reader and writer of the formats whose libraries stand beside the commands' (XML, HTML):
// the program registers them at start-up (an empty function withdraws one). A control panel's own
// component of the format stands in their place; without either the format is not offered.
void RegisterDocumentReader(int Type, TRVADocumentReader Reader);
void RegisterDocumentWriter(int Type, TRVADocumentWriter Writer);
const TRVADocumentReader* FindDocumentReader(int Type);
const TRVADocumentWriter* FindDocumentWriter(int Type);

// Reads FileName, of one of the formats the commands read themselves (RTF, RVF, HTML, XML), into
// Viewer: HTML and XML through the panel's component when it has one, else the registered reader.
// False when it could not be read (or no reader is there).
bool ReadDocumentFile(TCustomViroZere* Viewer, const UnicodeString& FileName, int Type, TRVAControlPanel* Panel);
// Inserts FileName, of one of those formats, at the caret of Editor as one undo step: RTF and RVF
// by the editor itself, XML through the panel's component when it inserts, else (and HTML) read by
// ReadDocumentFile into a scratch viewer. False when nothing could be read.
bool InsertDocumentFile(TCustomViroZereEdit* Editor, const UnicodeString& FileName, int Type, TRVAControlPanel* Panel);
