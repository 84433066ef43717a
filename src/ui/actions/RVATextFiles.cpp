#include "ui/actions/RVATextFiles.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>

#include "engine/editor/RVEdit.h"
#include "engine/foundation/RVUni.h"
#include "platform/base/Classes.h"
#include "platform/base/SafeRead.h"
#include "platform/base/SysUtils.h"
#include "platform/ui/WaitCursor.h"
#include "ui/actions/RVAChoosers.h"
#include "ui/actions/RVAFileActions.h"
#include "ui/actions/RVActions.h"
#include "ui/texts/RVALocalize.h"
#include "ui/texts/RVAProgramTexts.h"

namespace {

// Whether Bytes are UTF-8 text: a byte-order mark, or valid sequences with at least one
// character beyond ASCII.
bool LooksLikeUtf8(const std::string& Bytes) {
  if (Bytes.size() >= 3 && Bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return true;
  bool beyondAscii = false;
  std::size_t i = 0;
  while (i < Bytes.size()) {
    const auto c = static_cast<unsigned char>(Bytes[i]);
    int more;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      more = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      more = 2;
    } else if (c >= 0xF0 && c <= 0xF4) {
      more = 3;
    } else {
      return false;
    }
    if (i + static_cast<std::size_t>(more) >= Bytes.size()) return false;  // cut short at the end
    for (int k = 1; k <= more; ++k)
      if ((static_cast<unsigned char>(Bytes[i + static_cast<std::size_t>(k)]) & 0xC0) != 0x80) return false;
    beyondAscii = true;
    i += static_cast<std::size_t>(more) + 1;
  }
  return beyondAscii;
}

// Whether Bytes are no text in any encoding the text loader reads: a NUL byte (UTF-16 was told
// apart before), or control characters that no text holds making more than one byte in a hundred
// (and more than a few: a short text with a stray one is still text).
bool LooksBinary(const std::string& Bytes) {
  std::size_t controls = 0;
  for (char ch : Bytes) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == 0) return true;
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != '\v' && c != 0x1A && c != 0x1B) ++controls;
  }
  return controls > std::max<std::size_t>(Bytes.size() / 100, 8);
}

// The same for what the loader takes for UTF-16 (an even size and a NUL among the first bytes):
// without a byte-order mark, a NUL character (two NUL bytes in place of one character) is no text.
bool LooksBinaryUtf16(const std::string& Bytes) {
  if (Bytes.size() >= 2 && ((Bytes[0] == '\xFF' && Bytes[1] == '\xFE') || (Bytes[0] == '\xFE' && Bytes[1] == '\xFF')))
    return false;
  for (std::size_t i = 0; i + 1 < Bytes.size(); i += 2)
    if (Bytes[i] == 0 && Bytes[i + 1] == 0) return true;
  return false;
}

}  // namespace

namespace {

// Reads the bytes of FileName into File; false (File.Error told) when they would need more than
// Available bytes of memory: such a file is refused before it is read, rather than driving the
// machine into swapping. The file is opened once, without waiting on a pipe, and what was opened
// is read: a pipe or a device put at the name since it was chosen is refused at once, and a file
// that grows while it is read is read no further than the bound.
bool ReadTextBytes(const UnicodeString& FileName, std::int64_t Available, TRVAControlPanel* Panel, TRVATextFile& File) {
  const std::uint64_t bound = Available >= 0 ? static_cast<std::uint64_t>(Available / RVATextMemoryFactor)
                                             : std::numeric_limits<std::uint64_t>::max();
  const TFileReadResult r = ReadRegularFile(UnicodeToUtf8(FileName), bound, File.Bytes);
  switch (r.Result) {
    case TFileRead::Read: return true;
    case TFileRead::TooLarge: {
      constexpr std::int64_t MB = 1 << 20;
      const std::int64_t needed =
          static_cast<std::int64_t>(std::min<std::uint64_t>(r.Size, INT64_MAX / RVATextMemoryFactor)) *
          RVATextMemoryFactor;
      File.Error = RVAFormat(GetRVAProgramMessage(rvpm_file_TooLarge, Panel),
                             {static_cast<long long>((needed + MB - 1) / MB), static_cast<long long>(Available / MB)});
      return false;
    }
    case TFileRead::NotRegular: File.Error = GetRVAProgramMessage(rvpm_file_NotRegular, Panel); return false;
    case TFileRead::Missing: File.Error = GetRVAProgramMessage(rvpm_file_NoSuchFile, Panel); return false;
    default:
      // The system's reason: no such file, no permission.
      File.Error = Utf8ToUnicode(std::strerror(r.Error ? r.Error : EIO));
      return false;
  }
}

// The form of the file's bytes, read in its encoding: the mark it starts with and whether its
// first line ends with CR LF.
void TellTextForm(TRVATextFile& File) {
  const std::string& b = File.Bytes;
  if (File.Unicode) {
    File.Form.Mark = b.compare(0, 2, "\xFF\xFE") == 0;
    for (std::size_t i = 0; i + 1 < b.size(); i += 2)
      if (b[i] == '\n' && b[i + 1] == '\0') {
        File.Form.CRLF = i >= 2 && b[i - 2] == '\r' && b[i - 1] == '\0';
        break;
      }
    return;
  }
  File.Form.Mark = File.Utf8 && b.compare(0, 3, "\xEF\xBB\xBF") == 0;
  const std::size_t lf = b.find('\n');
  File.Form.CRLF = lf != std::string::npos && lf > 0 && b[lf - 1] == '\r';
}

}  // namespace

TRVATextFile ReadTextFileAs(const UnicodeString& FileName, TRVCodePage CodePage, std::int64_t Available,
                            TRVAControlPanel* Panel) {
  TRVATextFile r;
  if (!ReadTextBytes(FileName, Available, Panel, r)) return r;
  r.Unicode = CodePage == 1200;
  r.Utf8 = CodePage == CP_UTF8;
  r.CodePage = r.Unicode || r.Utf8 ? 0 : CodePage;
  TellTextForm(r);
  r.Outcome = TRVATextFile::Ready;
  return r;
}

TRVATextFile ReadTextFile(const UnicodeString& FileName, bool AskCodePage, std::int64_t Available,
                          TCustomViroZereEdit* Editor, TRVAControlPanel* Panel) {
  TRVATextFile r;
  if (!ReadTextBytes(FileName, Available, Panel, r)) return r;
  // Told from the bytes read, not from the name again.
  r.Unicode = TestUnicodeBytes(r.Bytes) == rvutrUnicode;
  if (r.Unicode ? LooksBinaryUtf16(r.Bytes) : LooksBinary(r.Bytes)) {
    // Shown as text it would be pages of stray characters.
    r.Error = GetRVAProgramMessage(rvpm_file_NotText, Panel);
    r.Bytes.clear();
    return r;
  }
  // One-byte text that is not UTF-8 does not say its code page: the person chooses it, from the
  // one that reads it best first. Text of ASCII alone reads the same in every code page.
  r.Utf8 = !r.Unicode && LooksLikeUtf8(r.Bytes);
  if (AskCodePage && !r.Unicode && !r.Utf8 &&
      std::any_of(r.Bytes.begin(), r.Bytes.end(), [](char c) { return static_cast<unsigned char>(c) > 127; })) {
    int chosen = static_cast<int>(GuessTextCodePage(r.Bytes));
    TNormalCursor normal;
    if (!ChooseCodePage(chosen, Panel, TrvAction::GetDialogOwner(Editor))) {
      r.Outcome = TRVATextFile::Stopped;
      r.Bytes.clear();
      return r;
    }
    r.CodePage = static_cast<TRVCodePage>(chosen);
    r.Unicode = r.CodePage == 1200;
    r.Utf8 = r.CodePage == CP_UTF8;
    if (r.Unicode || r.Utf8) r.CodePage = 0;
  }
  TellTextForm(r);
  r.Outcome = TRVATextFile::Ready;
  return r;
}

TRVATextSlicing TextSlicingOf(const TRVATextFile& File) {
  if (File.Unicode)
    return File.Bytes.compare(0, 2, "\xFE\xFF") == 0 ? TRVATextSlicing::Utf16BE : TRVATextSlicing::Utf16LE;
  return File.Utf8 ? TRVATextSlicing::Utf8 : TRVATextSlicing::CodePage;
}

std::size_t TextSliceEnd(std::string_view Bytes, TRVATextSlicing Slicing, std::size_t Start, std::size_t Slice) {
  const std::size_t n = Bytes.size();
  if (Start >= n || n - Start <= Slice) return n;
  std::size_t at = Start + std::max<std::size_t>(Slice, 1);
  const auto byte = [Bytes](std::size_t i) { return static_cast<unsigned char>(Bytes[i]); };
  switch (Slicing) {
    case TRVATextSlicing::Utf16LE:
    case TRVATextSlicing::Utf16BE: {
      const bool be = Slicing == TRVATextSlicing::Utf16BE;
      const auto unit = [&](std::size_t i) { return be ? byte(i) << 8 | byte(i + 1) : byte(i + 1) << 8 | byte(i); };
      for (at += at % 2; at + 1 < n; at += 2) {
        const unsigned before = unit(at - 2), after = unit(at);
        const bool pair = before >= 0xD800 && before <= 0xDBFF && after >= 0xDC00 && after <= 0xDFFF;
        if (!pair && !(before == '\r' && after == '\n')) return at;
      }
      return n;
    }
    case TRVATextSlicing::Utf8:
      for (; at < n; ++at)
        if ((byte(at) & 0xC0) != 0x80 && !(byte(at) == '\n' && byte(at - 1) == '\r')) return at;
      return n;
    case TRVATextSlicing::CodePage:
      for (; at < n; ++at)
        if (byte(at - 1) < '0' && byte(at - 1) != '\r') return at;
      return n;
    case TRVATextSlicing::Whole: return n;
  }
  return n;
}

TRVATextDecoder::TRVATextDecoder(TCustomViroZereEdit* Editor, TRVATextFile& File, bool Inserting)
    : FFile(File), FSlicing(TextSlicingOf(File)), FTotal(File.Bytes.size()) {
  FValid = !File.Unicode || File.Bytes.size() % 2 == 0;
  if (File.Utf8 && File.Bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) FStart = 3;
  // The loaders read one-byte text without a code page in the document's default one, the
  // insertions in the system's.
  if (!File.Unicode && !File.Utf8)
    FCodePage = File.CodePage || Inserting ? File.CodePage : Editor->GetRVData()->GetDefaultCodePage();
  constexpr TRVCodePage Utf7 = 65000;
  if (FSlicing == TRVATextSlicing::CodePage && FCodePage == Utf7) FSlicing = TRVATextSlicing::Whole;
  // A UTF-16 code unit for each two bytes, at most one for each byte of the others.
  Text.reserve(File.Unicode ? FTotal / 2 : FTotal - FStart);
  FDone = !FValid;
}

void TRVATextDecoder::DecodeSlice(std::size_t SliceBytes) {
  if (FDone) return;
  std::string& bytes = FFile.Bytes;
  const std::size_t end = TextSliceEnd(bytes, FSlicing, FStart, SliceBytes);
  const std::string_view slice = std::string_view(bytes).substr(FStart, end - FStart);
  if (FFile.Unicode) {
    const std::size_t at = Text.size();
    Text.resize(at + slice.size() / 2);
    std::memcpy(Text.data() + at, slice.data(), slice.size());
  } else if (FFile.Utf8) {
    Text += Utf8ToUnicode(slice);
  } else {
    // As the loaders and the insertions read one-byte text whole.
    std::replace(bytes.begin() + static_cast<std::ptrdiff_t>(FStart), bytes.begin() + static_cast<std::ptrdiff_t>(end),
                 '\0', '?');
    Text += AnsiToUnicodeCP(FCodePage, slice);
  }
  FStart = end;
  if (FStart < bytes.size()) return;
  FDone = true;
  std::string().swap(bytes);
}

namespace {

// A text file's bytes, read and checked already, as the stream the editor's text readers take
// (without a copy; they outlive it).
class TReadBytesStream : public TCustomMemoryStream {
 public:
  explicit TReadBytesStream(std::string& Bytes) { SetPointer(Bytes.data(), static_cast<std::int64_t>(Bytes.size())); }
  std::int64_t Write(const void*, std::int64_t) override { return 0; }
};

// The text of UTF-8 bytes, its byte-order mark no character of it.
UnicodeString Utf8TextOf(TCustomViroZereEdit* Editor, TRVATextFile& File, bool Inserting) {
  TRVATextDecoder text(Editor, File, Inserting);
  text.DecodeAll();
  return std::move(text.Text);
}

}  // namespace

// The file's bytes, read and checked once, are what goes in: the file is not opened again.
bool AddTextFile(TCustomViroZereEdit* Editor, TRVATextFile& File,
                 const std::function<bool(TRVATextDecoder& Text, int StyleNo, int ParaNo)>& AddLarge,
                 std::size_t LargeBytes) {
  const int style = Editor->GetCurTextStyleNo(), para = Editor->GetCurParaStyleNo();
  if (AddLarge && File.Bytes.size() >= LargeBytes) {
    // Decoded as the loaders below decode, and added, by the caller.
    TRVATextDecoder text(Editor, File, /*Inserting=*/false);
    return text.Valid() && AddLarge(text, style, para);
  }
  const TFinally release([&File] { std::string().swap(File.Bytes); });
  if (File.Utf8) {
    Editor->AddTextNLW(Utf8TextOf(Editor, File, /*Inserting=*/false), style, para, para);
    return true;
  }
  TReadBytesStream bytes(File.Bytes);
  TCustomRVData* data = Editor->GetRVData();
  if (File.Unicode) return data->LoadTextFromStreamW(&bytes, style, para, /*DefAsSingleParagraph=*/false);
  data->LoadTextFromStream(&bytes, style, para, /*AsSingleParagraph=*/false, File.CodePage);
  return true;
}

bool InsertTextFile(TCustomViroZereEdit* Editor, TRVATextFile& File,
                    const std::function<bool(TRVATextDecoder& Text)>& InsertLarge, std::size_t LargeBytes) {
  if (InsertLarge && File.Bytes.size() >= LargeBytes) {
    // Decoded as the insertions below decode, and inserted, by the caller.
    TRVATextDecoder text(Editor, File, /*Inserting=*/true);
    return text.Valid() && InsertLarge(text);
  }
  const TFinally release([&File] { std::string().swap(File.Bytes); });
  if (File.Utf8) {
    const UnicodeString text = Utf8TextOf(Editor, File, /*Inserting=*/true);
    return text.empty() ||
           RVPlaceWhatWasRead([&] { return Editor->InsertTextBlockW(text.data(), text.size() * sizeof(char16_t)); });
  }
  TReadBytesStream bytes(File.Bytes);
  return Editor->InsertFileText(&bytes, File.Unicode, static_cast<int>(File.CodePage));
}
