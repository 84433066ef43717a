// The editor control's clipboard: pasting in a fixed order of formats filtered by
// AcceptPasteFormats, cutting as copying and deleting, and the answers to the paste questions.
//
// Each clipboard block is copied out while the clipboard is open and then turned into an
// insertion by the block readers below, which drops use as well; a reader checks every count,
// offset and name against the size of its block, and pictures go through the picture decoders.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/document/RVRTFReaderProps.h"
#include "engine/editor/RVEdit.h"
#include "engine/editor/RVEditHTMLHook.h"
#include "engine/editor/RVEditRunProtected.h"
#include "engine/foundation/RVClipboard.h"
#include "engine/foundation/RVError.h"
#include "engine/foundation/RVGrHandler.h"
#include "engine/foundation/RVUni.h"
#include "platform/base/Classes.h"
#include "platform/base/NLS.h"
#include "platform/graphics/Metafile.h"
#include "platform/ui/Clipbrd.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ShellAPI.h"

namespace rveditclipboard_detail {

// Zero is answered as absent without asking the clipboard. Registering a format gives zero when it
// fails, so a failed registration reads as "not offered" and never reaches a read.
bool Has(UINT Format) { return Format != 0 && Clipboard()->HasFormat(Format); }

// Registered when first needed, like the window system's own names.
UINT FileGroupDescriptorW() { return RegisterClipboardFormatW(u"FileGroupDescriptorW"); }
// The 8-bit form has the plain name and the wide one the W suffix. Registering a name again gives
// the same number, so neither function keeps its result.
UINT FileGroupDescriptorA() { return RegisterClipboardFormatW(u"FileGroupDescriptor"); }

// Copies the block into a stream of its own. A null or empty block gives an empty stream, never a
// null pointer, so callers can pass the result on without a check.
std::unique_ptr<TMemoryStream> StreamOf(const void* Block, std::size_t Size) {
  auto Stream = std::make_unique<TMemoryStream>();
  if (Block && Size) Stream->WriteBuffer(Block, static_cast<std::int64_t>(Size));
  // Writing leaves the position at the end; without this step a reader would start there and find
  // nothing.
  Stream->SetPosition(0);
  return Stream;
}

using rvedit_protected::RunProtected;

bool StartsWithNoCase(const TRVUnicodeString& S, const char* Prefix) {
  const std::size_t n = std::strlen(Prefix);
  if (S.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    char16_t c = S[i];
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c != static_cast<unsigned char>(Prefix[i])) return false;
  }
  return true;
}

}  // namespace rveditclipboard_detail

// ---- block readers (the clipboard's and the drops') ------------------------------------------------

TRVUnicodeString TCustomViroZereEdit::TextOfBlockW(const void* Block, std::size_t Size) {
  // A block of odd size loses its last byte: 7 bytes give 3 characters. The bytes are copied
  // rather than read in place, so the block needs no alignment.
  TRVUnicodeString Text(Block ? Size / 2 : 0, u'\0');
  if (!Text.empty()) std::memcpy(Text.data(), Block, Text.size() * 2);
  // Without a zero in the text, find answers npos, the largest value, and min keeps the whole
  // length. With one, the text ends before it, and whatever padding follows is dropped.
  Text.resize(std::min(Text.size(), Text.find(u'\0')));
  return Text;
}

// The search for the terminator stops at Size, so a block without a zero byte is taken whole and
// one with a zero ends there: the 5 bytes "ab", 0, "cd" give "ab".
TRVAnsiString TCustomViroZereEdit::TextOfBlockA(const void* Block, std::size_t Size) {
  if (!Block || Size == 0) return {};
  const auto* p = static_cast<const char*>(Block);
  const void* Zero = std::memchr(p, 0, Size);
  return TRVAnsiString(p, Zero ? static_cast<std::size_t>(static_cast<const char*>(Zero) - p) : Size);
}

// BeforeInsert runs after the block has been read and before the document changes, so a refused
// block returns false with the callback not called. The result is otherwise that of the insertion.
bool TCustomViroZereEdit::InsertRVFBlock(const void* Block, std::size_t Size,
                                         const std::function<void()>& BeforeInsert) {
  TRVRawByteString RVF;
  if (!ReadRVFClipboardBlock(Block, Size, RVF)) return false;
  auto Stream = rveditclipboard_detail::StreamOf(RVF.data(), RVF.size());
  if (BeforeInsert) BeforeInsert();
  return InsertRVFFromStreamEd(Stream.get());
}

// The base path is lent to the reader properties for this one insertion and cleared by the second
// function, so that it does not carry over to a later read. Properties of another class leave
// Props null, and the insertion goes on without a base path.
bool TCustomViroZereEdit::InsertRTFBlock(const void* Block, std::size_t Size, const TRVUnicodeString& BasePath,
                                         const std::function<void()>& BeforeInsert) {
  auto* Props = dynamic_cast<TCustomRVRTFReaderProperties*>(GetRTFReadProperties());
  // The RTF ends at its first zero byte, so padding after the terminator does not reach the
  // reader.
  const TRVAnsiString RTF = TextOfBlockA(Block, Size);
  auto Stream = rveditclipboard_detail::StreamOf(RTF.data(), RTF.size());
  bool Result = false;
  if (Props) Props->BasePath = BasePath;
  rveditclipboard_detail::RunProtected(
      [&] {
        if (BeforeInsert) BeforeInsert();
        Result = InsertRTFFromStreamEd(Stream.get());
      },
      [&] {
        if (Props) Props->BasePath.clear();
      });
  return Result;
}

// True means that the block held text and it was handed on for insertion. An empty text returns
// false before BeforeInsert, so the callback can rely on an insertion following it.
bool TCustomViroZereEdit::InsertTextBlockW(const void* Block, std::size_t Size,
                                           const std::function<void()>& BeforeInsert) {
  const TRVUnicodeString Text = TextOfBlockW(Block, Size);
  if (Text.empty()) return false;
  if (BeforeInsert) BeforeInsert();
  InsertTextW(Text);
  return true;
}

// Differs from the wide reader in two ways: CodePage decides how the bytes become characters, and
// the current tag is kept while the text goes in.
bool TCustomViroZereEdit::InsertTextBlockA(const void* Block, std::size_t Size, TRVCodePage CodePage,
                                           const std::function<void()>& BeforeInsert) {
  const TRVAnsiString Bytes = TextOfBlockA(Block, Size);
  if (Bytes.empty()) return false;
  if (BeforeInsert) BeforeInsert();
  // 8-bit text keeps the current tag, as InsertTextA does; the flag is the top-level data's.
  TRVEditRVData* Data = GetTopLevelEditor()->GetEditRVData();
  // Data is looked up once and used for both setting and clearing, so the flag is cleared on the
  // same object even if the insertion changes which editor is active.
  Data->State.Include(rvstDoNotClearCurTag);
  rveditclipboard_detail::RunProtected([&] { InsertTextW(AnsiToUnicodeCP(CodePage, Bytes)); },
                                       [&] { Data->State.Exclude(rvstDoNotClearCurTag); });
  return true;
}

// Decodes the block by its content, optionally turns the result into a bitmap, and inserts it. An
// empty block, a missing handler or a picture that decodes to nothing returns false with the
// document untouched.
bool TCustomViroZereEdit::InsertPictureBlock(const void* Block, std::size_t Size, const TRVUnicodeString& Name,
                                             bool AsBitmap) {
  if (!Block || Size == 0 || !GraphicHandler) return false;
  auto Stream = rveditclipboard_detail::StreamOf(Block, Size);
  std::unique_ptr<TGraphic> Graphic = GraphicHandler->LoadFromStream(*Stream);
  if (!Graphic || Graphic->GetEmpty()) return false;
  if (AsBitmap) {
    std::unique_ptr<TGraphic> Target = GraphicHandler->CreateGraphicByType(rvgtBitmap);
    auto* Bitmap = dynamic_cast<TBitmap*>(Target.get());
    // The exact classes are compared, so a picture already of the handler's bitmap class is
    // inserted as decoded and not copied. The test of Bitmap must stay first: typeid on a null
    // Target would throw.
    if (Bitmap && typeid(*Target) != typeid(*Graphic)) {
      GraphicHandler->AssignToBitmap(Graphic.get(), Bitmap);
      if (Bitmap->GetEmpty()) return false;
      Graphic = std::move(Target);
    }
  }
  // After release this function no longer owns the picture; InsertPicture is given the bare
  // pointer.
  return InsertPicture(Name, Graphic.release(), GetDefaultPictureVAlign());
}

// Inserts the files as one undo group and answers whether at least one picture went in.
bool TCustomViroZereEdit::InsertGraphicFiles(const std::vector<TRVUnicodeString>& FileNames, bool FileNamesAsNames,
                                             bool StoreFileNames) {
  // A call on another editor of the tree is passed to the top-level one, so the undo group below
  // is opened on the data that receives the pictures.
  if (TCustomViroZereEdit* Top = GetTopLevelEditor(); Top != this)
    return Top->InsertGraphicFiles(FileNames, FileNamesAsNames, StoreFileNames);
  // The empty list is tested first, so a call with nothing to insert does not even ask whether a
  // change is allowed.
  if (FileNames.empty() || !BeforeChange(false)) return false;
  TRVEditRVData* Data = GetEditRVData();
  // The sequence is begun before group mode is switched on, and the second function below switches
  // it off after the last file. Each insertion between the two belongs to the same group.
  Data->BeginUndoSequence(rvutInsert, true);
  Data->SetUndoGroupMode(true);
  bool Any = false;
  rveditclipboard_detail::RunProtected(
      [&] {
        for (const TRVUnicodeString& FileName : FileNames) {
          bool DoDefault = true;
          // The handler sees each file name and may clear DoDefault to deal with the file itself.
          // Such a file is skipped here and does not count in the result.
          if (OnDropFile) OnDropFile(GetRootEditor(), FileName, DoDefault);
          if (!DoDefault) continue;
          // A file that cannot be read or decoded is skipped; the others go on.
          try {
            std::unique_ptr<TGraphic> Graphic = GraphicHandler ? GraphicHandler->LoadFromFile(FileName) : nullptr;
            if (!Graphic) continue;
            if (!InsertPicture(FileNamesAsNames ? FileName : TRVUnicodeString(), Graphic.release(),
                               GetDefaultPictureVAlign()))
              continue;
            // Set before the file name is stored: the picture is in the document by now, so
            // trouble with the property does not turn the answer into false.
            Any = true;
            if (StoreFileNames) {
              TRVDataRootEvents* Events = Data->GetRootEvents();
              // The root events may replace the name that is stored with the picture; without them
              // the name is stored as it came. InsertPicture has just run, so the property goes to
              // the current item.
              const TRVUnicodeString Stored = Events ? Events->GetImageFileName(FileName) : FileName;
              SetCurrentItemExtraStrPropertyEx(rvespImageFileName, Stored, true);
            }
          } catch (...) {
            // When this call returns, the exception ends here and the loop takes the next file;
            // when it rethrows, the remaining files are not tried.
            RVRethrowUnlessDataError();
          }
        }
      },
      [&] { Data->SetUndoGroupMode(false); });
  return Any;
}

// Without a hyperlink handler the address goes in as plain text and Name is not used. With one,
// the handler decides the style, the tag and the visible text.
void TCustomViroZereEdit::InsertURLWithName(const TRVUnicodeString& URL, const TRVUnicodeString& Name) {
  TRVEditRVData* Data = GetEditRVData();
  TRVDataRootEvents* Events = Data->GetRootEvents();
  if (!Events || !Events->IsOnReadHyperlinkAssigned()) {
    InsertTextW(URL);
    return;
  }
  int StyleNo = GetCurTextStyleNo();
  TRVUnicodeString Tag, ItemName = Name;
  Events->RaiseReadHyperlink(URL, TRVUnicodeString(), rvlfURL, StyleNo, Tag, ItemName);
  // The style must be made current before the insertion, because InsertStringWTag is given only
  // the text and the tag.
  SetCurTextStyleNo(StyleNo);
  InsertStringWTag(ItemName, Tag);
}

// Takes the link's visible name from the file name of the shortcut offered beside the address.
// Each case that yields no usable name answers URL, so the link has a text to show.
TRVUnicodeString TCustomViroZereEdit::ShortcutNameFromDescriptor(const void* Block, std::size_t Size, bool Unicode,
                                                                 const TRVUnicodeString& URL) {
  // The first descriptor's file name: 260 characters at byte 76, after the 4-byte count.
  constexpr std::size_t NameOffset = 76, NameChars = 260;
  // At least one character of the name must lie inside the block: 78 bytes for the wide form, 77
  // for the 8-bit one. This also covers the 4 count bytes read next and keeps the subtraction
  // below from wrapping.
  if (!Block || Size < NameOffset + (Unicode ? 2 : 1)) return URL;
  const auto* p = static_cast<const unsigned char*>(Block);
  // The count is put together byte by byte, lowest first, so the block may start at any address.
  const std::uint32_t Count = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                              static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
  if (Count == 0) return URL;
  TRVUnicodeString Name;
  // The name is limited by its field and by the block. A wide block of 100 bytes leaves (100 - 76)
  // / 2 = 12 characters; from 596 bytes on, the full 260 are available.
  const std::size_t Available = std::min(NameChars, (Size - NameOffset) / (Unicode ? 2 : 1));
  if (Unicode) {
    for (std::size_t i = 0; i < Available; ++i) {
      const char16_t c = static_cast<char16_t>(p[NameOffset + 2 * i] | p[NameOffset + 2 * i + 1] << 8);
      if (c == 0) break;
      Name += c;
    }
  } else {
    TRVAnsiString Bytes;
    for (std::size_t i = 0; i < Available && p[NameOffset + i] != 0; ++i) Bytes += static_cast<char>(p[NameOffset + i]);
    Name = AnsiToUnicodeCP(CP_ACP, Bytes);
  }
  // Four characters are the extension, so a name needs five: "a.url" gives "a", while ".url" alone
  // falls back to the address.
  if (Name.size() < 5) return URL;
  Name.resize(Name.size() - 4);  // the shortcut file's extension
  return Name;
}

// Finds the source address in the header of the HTML block and reduces it to its folder, ending in
// a separator. A block without the key gives an empty path.
TRVUnicodeString TCustomViroZereEdit::BasePathFromHTMLBlock(const void* Block, std::size_t Size) {
  if (!Block || Size == 0) return {};
  const std::string Bytes(static_cast<const char*>(Block), Size);
  const std::string Key = "SourceURL:";
  const std::size_t At = Bytes.find(Key);
  if (At == std::string::npos) return {};
  const std::size_t From = At + Key.size();
  // The length 3 is passed because the set begins with a zero character, which would otherwise end
  // the string. If none of the three follows, npos is cut down to the block's size.
  const std::size_t To = std::min(Bytes.find_first_of(std::string("\0\n\r", 3), From), Bytes.size());
  TRVUnicodeString Value = Utf8ToUnicode(std::string_view(Bytes).substr(From, To - From));
  bool Http = false;
  if (rveditclipboard_detail::StartsWithNoCase(Value, "file://")) {
    Value.erase(0, 7);
    const std::size_t Skip = Value.find_first_not_of(u"\\/");
    Value.erase(0, Skip == TRVUnicodeString::npos ? Value.size() : Skip);
  } else if (rveditclipboard_detail::StartsWithNoCase(Value, "http://")) {
    Http = true;
    Value.erase(0, 7);
  }
  // Both kinds of address are brought to backslashes so that a single search finds the last
  // separator. For a web address, "host/dir/p.htm" is cut to "host\dir\" and then turned back to
  // "host/dir/" with its scheme in front.
  std::replace(Value.begin(), Value.end(), u'/', u'\\');
  const std::size_t Last = Value.rfind(u'\\');
  Value = Last == TRVUnicodeString::npos ? TRVUnicodeString() : Value.substr(0, Last + 1);
  if (Http) {
    std::replace(Value.begin(), Value.end(), u'\\', u'/');
    Value = u"http://" + Value;
  }
  return Value;
}

// ---- the questions ---------------------------------------------------------------------------------

bool TCustomViroZereEdit::CanPasteRVF() { return rveditclipboard_detail::Has(RVFClipboardFormat); }
bool TCustomViroZereEdit::CanPasteRTF() { return rveditclipboard_detail::Has(RTFClipboardFormat); }
// Either width of the address format is enough.
bool TCustomViroZereEdit::CanPasteURL() {
  return rveditclipboard_detail::Has(URLWClipboardFormat) || rveditclipboard_detail::Has(URLClipboardFormat);
}

// A format counts only when it is both accepted by FAcceptPasteFormats and present on the
// clipboard. HTML needs a third condition, an installed hook, since there is no other HTML reader
// to call here.
bool TCustomViroZereEdit::CanPaste() {
  using rveditclipboard_detail::Has;
  const TRVDragDropFormats& F = FAcceptPasteFormats;
  return (F.Contains(rvddText) && Has(CF_TEXT)) || (F.Contains(rvddUnicodeText) && Has(CF_UNICODETEXT)) ||
         (F.Contains(rvddBitmap) && Has(CF_BITMAP)) || (F.Contains(rvddMetafile) && Has(CF_METAFILEPICT)) ||
         (F.Contains(rvddFiles) && Has(CF_HDROP)) || (F.Contains(rvddRTF) && CanPasteRTF()) ||
         (F.Contains(rvddURL) && CanPasteURL()) || (F.Contains(rvddRVF) && CanPasteRVF()) ||
         (F.Contains(rvddHTML) && RVInsertHTMLBlockHook && Has(HTMLClipboardFormat));
}

// True means that the message was handled here; false leaves it to the caller.
bool TCustomViroZereEdit::ClipboardDispatch(TMessage& Message) {
  using rveditclipboard_detail::Has;
  switch (Message.Msg) {
    case WM_PASTE: Paste(); return true;
    case WM_CUT: CutDef(); return true;
    case EM_CANPASTE: {
      // The message names the format it asks about, and zero asks whether anything at all can be
      // pasted. A read-only editor answers no before the format is looked at.
      const UINT Format = static_cast<UINT>(Message.WParam);
      const TRVDragDropFormats& F = FAcceptPasteFormats;
      bool Can = false;
      if (GetReadOnly())
        Can = false;
      else if (Format == 0)
        Can = CanPaste();
      else if (Format == CF_TEXT)
        Can = F.Contains(rvddText) && Has(Format);
      else if (Format == CF_BITMAP)
        Can = F.Contains(rvddBitmap) && Has(Format);
      else if (Format == CF_METAFILEPICT)
        Can = F.Contains(rvddMetafile) && Has(Format);
      else if (Format == CF_UNICODETEXT)
        Can = F.Contains(rvddUnicodeText) && Has(Format);
      else if (Format == CF_HDROP)
        Can = F.Contains(rvddFiles) && Has(Format);
      else if (Format == RTFClipboardFormat)
        Can = F.Contains(rvddRTF) && CanPasteRTF();
      else if (Format == URLClipboardFormat || Format == URLWClipboardFormat || Format == RVFClipboardFormat)
        Can = Has(Format);
      // A format that matches no branch leaves Can false, so the answer is 0 rather than an
      // unhandled message.
      Message.Result = Can ? 1 : 0;
      return true;
    }
    default: return false;
  }
}

// ---- cutting and pasting ---------------------------------------------------------------------------

void TCustomViroZereEdit::CutDef() {
  // Asked before copying, so that a cut that is not allowed leaves the clipboard as it was.
  if (!BeforeChange(false)) return;
  // The selection is deleted only after a successful copy; otherwise the text would be lost from
  // both places.
  if (CopyDef()) DeleteSelection();
}

// Absent RVF returns silently, while RVF that is present but cannot be inserted beeps.
void TCustomViroZereEdit::PasteRVF() {
  if (!CanPasteRVF()) return;
  const std::string Block = ReadClipboardBlock(RVFClipboardFormat);
  // A block shorter than its count says is refused whole rather than read past its end.
  if (!InsertRVFBlock(Block.data(), Block.size())) GetEditRVData()->Beep();
}

// False means that nothing was inserted, and Paste relies on it to go on to the next format.
bool TCustomViroZereEdit::PasteRTF() {
  if (!CanPasteRTF()) return false;
  const std::string Block = ReadClipboardBlock(RTFClipboardFormat);
  if (Block.empty()) return false;
  TRVUnicodeString BasePath;
  if (rveditclipboard_detail::Has(HTMLClipboardFormat)) {
    // The HTML is read only for its source address, which the RTF itself does not supply here; its
    // content is not inserted.
    const std::string Html = ReadClipboardBlock(HTMLClipboardFormat);
    BasePath = BasePathFromHTMLBlock(Html.data(), Html.size());
  }
  // RTF that inserts nothing (no reader for it yet, or a reader that refuses it) leaves the paste
  // to the formats after it, so that text offered beside it still arrives.
  return InsertRTFBlock(Block.data(), Block.size(), BasePath);
}

void TCustomViroZereEdit::PasteTextW() {
  if (!BeforeChange(false)) return;
  TRVUnicodeString Text;
  if (GetClipboardUnicodeText(Text, CF_UNICODETEXT) && !Text.empty()) InsertTextW(Text);
}

void TCustomViroZereEdit::PasteTextA() {
  if (!BeforeChange(false)) return;
  TRVAnsiString Text;
  // The 8-bit text is converted with the code page that the clipboard reports, then takes the same
  // insertion as wide text.
  if (GetClipboardAnsiText(Text, CF_TEXT) && !Text.empty()) InsertTextW(AnsiToUnicodeCP(GetClipboardCodePage(), Text));
}

bool TCustomViroZereEdit::PasteURL() {
  using rveditclipboard_detail::Has;
  if (!CanPasteURL()) return false;
  TRVUnicodeString URL;
  if (!GetClipboardUrl(URL) || URL.empty()) return false;
  // The address is the default name, so a link without a descriptor beside it shows its own
  // address.
  TRVUnicodeString Name = URL;
  // The wide descriptor is preferred, and the 8-bit one is looked at only when the wide one is
  // absent. The last argument of the name reader must match the descriptor found, since it sets
  // the character width.
  if (const UINT W = rveditclipboard_detail::FileGroupDescriptorW(); Has(W)) {
    const std::string Block = ReadClipboardBlock(W);
    Name = ShortcutNameFromDescriptor(Block.data(), Block.size(), true, URL);
  } else if (const UINT A = rveditclipboard_detail::FileGroupDescriptorA(); Has(A)) {
    const std::string Block = ReadClipboardBlock(A);
    Name = ShortcutNameFromDescriptor(Block.data(), Block.size(), false, URL);
  }
  InsertURLWithName(URL, Name);
  return true;
}

bool TCustomViroZereEdit::PasteBitmap(bool TextAsName) {
  if (TCustomViroZereEdit* Top = GetTopLevelEditor(); Top != this) return Top->PasteBitmap(TextAsName);
  if (!BeforeChange(false) || !rveditclipboard_detail::Has(CF_BITMAP)) return false;
  TRVUnicodeString Name;
  // The name comes from text offered beside the bitmap; without TextAsName it stays empty.
  if (TextAsName) GetClipboardUnicodeText(Name, CF_UNICODETEXT);
  const std::string Block = ReadClipboardBlock(CF_BITMAP);
  return InsertPictureBlock(Block.data(), Block.size(), Name, true);
}

bool TCustomViroZereEdit::PasteMetafile(bool TextAsName) {
  if (TCustomViroZereEdit* Top = GetTopLevelEditor(); Top != this) return Top->PasteMetafile(TextAsName);
  if (!BeforeChange(false) || !rveditclipboard_detail::Has(CF_METAFILEPICT) || !GraphicHandler) return false;
  // The metafile object is created first and loads the block itself, unlike InsertPictureBlock,
  // where the handler picks the picture's class from the data.
  std::unique_ptr<TGraphic> Graphic = GraphicHandler->CreateGraphicByType(rvgtMetafile);
  if (!Graphic) return false;
  TRVUnicodeString Name;
  if (TextAsName) GetClipboardUnicodeText(Name, CF_UNICODETEXT);
  const std::string Block = ReadClipboardBlock(CF_METAFILEPICT);
  auto Stream = rveditclipboard_detail::StreamOf(Block.data(), Block.size());
  Graphic->LoadFromStream(*Stream);
  if (Graphic->GetEmpty()) return false;
  // Done before the insertion, while this function still owns the picture.
  GraphicHandler->AfterLoadMetafile(Graphic.get());
  InsertPicture(Name, Graphic.release(), GetDefaultPictureVAlign());
  return true;
}

bool TCustomViroZereEdit::PasteGraphicFiles(bool FileNamesAsNames, bool StoreFileNames) {
  if (TCustomViroZereEdit* Top = GetTopLevelEditor(); Top != this)
    return Top->PasteGraphicFiles(FileNamesAsNames, StoreFileNames);
  if (!BeforeChange(false) || !rveditclipboard_detail::Has(CF_HDROP)) return false;
  const std::string Block = ReadClipboardBlock(CF_HDROP);
  std::vector<TRVUnicodeString> Files = DropFileNames(Block.data(), Block.size());
  // Names longer than the system's path limit are not taken, as its query would cut them.
  Files.erase(std::remove_if(Files.begin(), Files.end(), [](const TRVUnicodeString& F) { return F.size() >= 260; }),
              Files.end());
  // If the filter leaves no names, InsertGraphicFiles returns false, and Paste goes on to the
  // picture formats.
  return InsertGraphicFiles(Files, FileNamesAsNames, StoreFileNames);
}

// Tries the formats in a fixed order. RVF ends the paste whether or not it goes in; HTML, RTF and
// files pass on to later formats when they insert nothing. From the address on, the first branch
// whose test holds is the last one tried.
void TCustomViroZereEdit::Paste() {
  using rveditclipboard_detail::Has;
  if (!BeforeChange(false)) return;
  try {
    bool DoDefault = true;
    // The handler may do the whole paste itself and clear DoDefault, which skips the built-in
    // formats.
    if (OnPaste) OnPaste(GetRootEditor(), DoDefault);
    if (!DoDefault) return;
    // Copied after the handler has run, so a change it makes to the accepted formats counts for
    // this paste, and the set then stays the same to the end.
    const TRVDragDropFormats F = FAcceptPasteFormats;
    if (F.Contains(rvddRVF) && CanPasteRVF()) {
      PasteRVF();
      return;
    }
    // Clipboard HTML goes before RTF only when no RTF of substance is beside it.
    if (F.Contains(rvddHTML) && RVInsertHTMLBlockHook && Has(HTMLClipboardFormat) &&
        !(CanPasteRTF() && !ReadClipboardBlock(RTFClipboardFormat).empty())) {
      const std::string Html = ReadClipboardBlock(HTMLClipboardFormat);
      // A hook that answers false has not taken the block, and the paste goes on with RTF and the
      // formats after it.
      if (RVInsertHTMLBlockHook(*GetTopLevelEditor(), Html.data(), Html.size(), nullptr, nullptr)) return;
    }
    if (F.Contains(rvddRTF) && CanPasteRTF() && PasteRTF()) return;
    if (F.Contains(rvddURL) && CanPasteURL())
      PasteURL();
    else if (F.Contains(rvddUnicodeText) && Has(CF_UNICODETEXT))
      PasteTextW();
    else if (F.Contains(rvddText) && Has(CF_TEXT))
      PasteTextA();
    else if (F.Contains(rvddFiles) && PasteGraphicFiles(false, GetOptions().Contains(rvoAssignImageFileNames)))
      return;
    else if (F.Contains(rvddBitmap) && Has(CF_BITMAP))
      PasteBitmap(false);
    else if (F.Contains(rvddMetafile) && Has(CF_METAFILEPICT))
      PasteMetafile(false);
  } catch (const EClipboardException&) {
    // A clipboard that cannot be opened or read ends the paste with a beep instead of an exception
    // reaching the caller.
    GetEditRVData()->Beep();
  } catch (...) {
    // Comes before the beep: an exception that is rethrown here leaves Paste without a sound, and
    // one that is not ends as a failed paste.
    RVRethrowUnlessDataError();
    GetEditRVData()->Beep();
  }
}
