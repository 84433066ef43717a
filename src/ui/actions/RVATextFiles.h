// Text files opened as documents, told apart by what they hold: UTF-16 (with its byte-order mark,
// or a NUL byte among its first ones), UTF-8 (with its mark, or valid sequences beyond ASCII), or
// one-byte text in a code page the person chooses when it holds bytes beyond ASCII. A file too
// large for the memory, or one that is no text, is refused before anything changes. The detecting
// text entries of Open and Insert File, a dropped text file and the main window read text through
// here.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/base/NLS.h"
#include "platform/base/Types.h"
#include "ui/actions/RVAControlPanel.h"

class TCustomViroZereEdit;

// A text document takes up to this many times its file's size while it is read and laid out.
constexpr std::int64_t RVATextMemoryFactor = 12;

// The form of a text file beside its encoding: its line ends and whether it begins with a
// byte-order mark. A document read from a text file is saved back in the form it came in; a new
// one gets the desktop's (LF line ends, no mark; UTF-16 always has its mark).
struct TRVATextForm {
  bool CRLF = false;
  bool Mark = false;
};

// A text file read and told apart.
struct TRVATextFile {
  enum TOutcome { Ready, Refused, Stopped };
  TOutcome Outcome = Refused;
  // Why it was refused, in the panel's language.
  UnicodeString Error;
  std::string Bytes;
  bool Unicode = false, Utf8 = false;
  // The code page of one-byte text (0: the document's default).
  TRVCodePage CodePage = 0;
  // Its line ends (the first one tells) and mark.
  TRVATextForm Form;
  // The format and code page a document read from it is saved back in.
  TrvFileSaveFilter SaveFormat() const { return Unicode ? ffeTextUnicode : ffeTextANSI; }
  TRVCodePage SaveCodePage() const { return Utf8 ? CP_UTF8 : Unicode ? 0 : CodePage; }
};

// Reads FileName whole and tells its encoding. A file that would need more than Available bytes of
// memory (negative: not known) is refused before it is read, one that is no text after. One-byte
// text that is not UTF-8 and holds bytes beyond ASCII asks the code page when AskCodePage (opening
// on the system's; called off: Stopped), else is read in the document's default one.
TRVATextFile ReadTextFile(const UnicodeString& FileName, bool AskCodePage, std::int64_t Available,
                          TCustomViroZereEdit* Editor, TRVAControlPanel* Panel);

// Reads FileName whole as text in CodePage (1200: UTF-16, CP_UTF8: UTF-8, 0: the document's
// default), chosen by the person; refused, as ReadTextFile does, when it would need more than
// Available bytes of memory.
TRVATextFile ReadTextFileAs(const UnicodeString& FileName, TRVCodePage CodePage, std::int64_t Available,
                            TRVAControlPanel* Panel);

// How a text file's bytes may be cut into slices decoded one by one: by the encoding it was told
// apart in, UTF-16 in the byte order its mark tells. A code page whose decoding carries a state
// from byte to byte (UTF-7, whose encoded runs hold "+" and "/") is decoded whole.
enum class TRVATextSlicing { Utf16LE, Utf16BE, Utf8, CodePage, Whole };
TRVATextSlicing TextSlicingOf(const TRVATextFile& File);
// Where a slice of Bytes that starts at Start and should take about Slice bytes ends: never
// inside a character or a multi-byte sequence, nor between the CR and the LF of a line end. UTF-16
// is cut between code units but not inside a surrogate pair; UTF-8 before a byte that starts a
// sequence; the code pages after a byte below "0" (a line end, a space, most punctuation), which
// no double-byte code page uses inside a character and which no character combines with. Where
// no such place follows, the slice takes the rest.
std::size_t TextSliceEnd(std::string_view Bytes, TRVATextSlicing Slicing, std::size_t Start, std::size_t Slice);

// The bytes of a text file read by ReadTextFile decoded to text slice by slice, so that a caller
// can let the window answer between the slices: as the loaders decode them, or as the insertions
// do (one-byte text without a code page in the system's rather than the document's one; NUL
// bytes read as "?" by both). A slice ends only where the file's encoding allows a cut (TextSliceEnd), so the
// text is the same whatever the slices' size. The file's bytes are let go once all are decoded.
class TRVATextDecoder {
 public:
  TRVATextDecoder(TCustomViroZereEdit* Editor, TRVATextFile& File, bool Inserting);
  // False for UTF-16 of an odd size, which the loaders and the insertions refuse.
  bool Valid() const { return FValid; }
  // Decodes the next slice, of SliceBytes bytes or a few more; nothing once all are decoded.
  void DecodeSlice(std::size_t SliceBytes);
  void DecodeAll() { DecodeSlice(static_cast<std::size_t>(-1)); }
  bool Done() const { return FDone; }
  // The bytes decoded so far and all of them.
  std::size_t Decoded() const { return FStart; }
  std::size_t Total() const { return FTotal; }
  // The text decoded so far; moved away by the caller once Done.
  UnicodeString Text;

 private:
  TRVATextFile& FFile;
  TRVATextSlicing FSlicing = TRVATextSlicing::CodePage;
  bool FValid = true, FDone = false;
  TRVCodePage FCodePage = 0;
  std::size_t FStart = 0, FTotal = 0;
};

// Adds the text of File (read by ReadTextFile; the file is not opened again) to Editor as
// paragraphs in its current text and paragraph styles. A file of LargeBytes or more goes to
// AddLarge when it is given, to be decoded and added in pieces (with progress); its answer is the
// result.
bool AddTextFile(TCustomViroZereEdit* Editor, TRVATextFile& File,
                 const std::function<bool(TRVATextDecoder& Text, int StyleNo, int ParaNo)>& AddLarge = nullptr,
                 std::size_t LargeBytes = 0);
// Inserts the text of File (read by ReadTextFile; the file is not opened again) at the caret of
// Editor, in the encoding it was told apart in, as one undo step. A file of LargeBytes or more goes to
// InsertLarge when it is given, to be decoded and inserted in pieces (with progress); its answer
// is the result.
bool InsertTextFile(TCustomViroZereEdit* Editor, TRVATextFile& File,
                    const std::function<bool(TRVATextDecoder& Text)>& InsertLarge = nullptr,
                    std::size_t LargeBytes = 0);
