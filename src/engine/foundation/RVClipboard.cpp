/*
 * Moves text, URLs, locale data and RVF blocks between engine strings and global memory blocks on
 * the clipboard. Readers first ask whether a format is present, then ReadClipboardBlock copies the
 * whole block into a string while the clipboard is open, and decoding works on that copy alone.
 * Writers fill a new global block and hand it to the clipboard. RegisterClipboardFormats must run
 * before the named formats are used, since their ids are zero until then.
 */
#include "engine/foundation/RVClipboard.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <thread>

#include "engine/foundation/RVError.h"
#include "engine/foundation/RVUni.h"
#include "platform/base/NLS.h"
#include "platform/ui/Clipbrd.h"

namespace {
// The order is fixed: the references below pick their ids by index, so a name that is moved or
// inserted here must be matched there.
const char16_t* const FormatNames[] = {u"ViroZere Format", u"Rich Text Format", u"UniformResourceLocator",
                                       u"UniformResourceLocatorW", u"HTML Format"};
UINT FormatIds[std::size(FormatNames)] = {};
}  // namespace

// Read-only views of the ids, bound without any code running at start-up.
const UINT& RVFClipboardFormat = FormatIds[0];
const UINT& RTFClipboardFormat = FormatIds[1];
const UINT& URLClipboardFormat = FormatIds[2];
const UINT& URLWClipboardFormat = FormatIds[3];
const UINT& HTMLClipboardFormat = FormatIds[4];

void RegisterClipboardFormats() {
  // The first id doubles as the "already registered" mark. Had its registration failed and
  // returned 0, the next call would try again.
  if (FormatIds[0] != 0) return;
  for (std::size_t i = 0; i < std::size(FormatNames); ++i) FormatIds[i] = RegisterClipboardFormatW(FormatNames[i]);
}

// The result is never false: either an attempt succeeds or the fifth exception leaves the
// function. The calling thread can sleep for 2500 ms in total, and exceptions of other types are
// not retried.
bool OpenClipboardWithRetries() {
  constexpr int Attempts = 5;
  int wait = 250;
  for (int attempt = 1;; ++attempt) {
    try {
      Clipboard()->Open();
      return true;
    } catch (const EClipboardException&) {
      if (attempt == Attempts) throw;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(wait));
    wait += 250;
  }
}

std::string ReadClipboardBlock(UINT Format) {
  // Stands outside the try block so that a failed open is not followed by a Close.
  OpenClipboardWithRetries();
  std::string bytes;
  try {
    if (HGLOBAL h = Clipboard()->GetAsHandle(Format)) {
      // GlobalSize may report more than the writer asked for, so callers find the real end by a
      // zero character or a stored count.
      const std::size_t size = GlobalSize(h);
      const char* p = static_cast<const char*>(GlobalLock(h));
      // The bytes are copied before unlocking and closing because the block belongs to the
      // clipboard, not to this function.
      if (p && size) bytes.assign(p, size);
      GlobalUnlock(h);
    }
  } catch (...) {
    Clipboard()->Close();
    throw;
  }
  Clipboard()->Close();
  return bytes;
}

namespace {
void WriteBlock(const void* Data, std::size_t Size, std::size_t ZeroBytes, UINT Format) {
  // Windows requires clipboard memory to be movable, hence GMEM_MOVEABLE.
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, Size + ZeroBytes);
  if (!h) throw EViroZereError(std::string_view("No memory"));
  if (Size) std::memcpy(GlobalLock(h), Data, Size);
  GlobalUnlock(h);
  // The handle is not freed here, since the clipboard takes it over.
  Clipboard()->SetAsHandle(Format, h);
}
}  // namespace

bool GetClipboardUnicodeText(TRVUnicodeString& Text, UINT Format) {
  // Text keeps its old value on this path; an empty block, in contrast, gives true and an empty
  // Text.
  if (!Clipboard()->HasFormat(Format)) return false;
  const std::string bytes = ReadClipboardBlock(Format);
  // An odd-sized block ends in half a code unit: its byte is kept and padded with zero, never
  // completed from memory past the block.
  Text.assign((bytes.size() + 1) / 2, u'\0');
  if (!bytes.empty()) std::memcpy(Text.data(), bytes.data(), bytes.size());
  // find gives npos when there is no zero, and min then keeps the whole text. Five bytes make
  // three units, of which those before the first zero remain.
  Text.resize(std::min(Text.size(), Text.find(u'\0')));
  return true;
}

bool GetClipboardAnsiText(TRVAnsiString& Text, UINT Format) {
  if (!Clipboard()->HasFormat(Format)) return false;
  const std::string bytes = ReadClipboardBlock(Format);
  Text = bytes.substr(0, bytes.find('\0'));
  return true;
}

// A CR before LF is dropped and any other CR becomes LF, so "a\r\nb\rc" turns into "a\nb\nc". The
// result is never longer than Text, which makes the reserve sufficient.
TRVUnicodeString RVDesktopLineEnds(const TRVUnicodeString& Text) {
  TRVUnicodeString r;
  r.reserve(Text.size());
  for (std::size_t i = 0; i < Text.size(); ++i)
    if (Text[i] != u'\r')
      r += Text[i];
    else if (i + 1 >= Text.size() || Text[i + 1] != u'\n')
      r += u'\n';  // a lone CR ends a line too
  return r;
}

void SetClipboardUnicodeText(const TRVUnicodeString& Text, UINT Format) {
  WriteBlock(Text.data(), Text.size() * sizeof(char16_t), sizeof(char16_t), Format);
}

void SetClipboardAnsiText(const TRVAnsiString& Text, UINT Format) { WriteBlock(Text.data(), Text.size(), 1, Format); }

bool GetClipboardUrl(TRVUnicodeString& Text) {
  // Cleared here because the getter below leaves Text alone when the format is absent, and a false
  // result must not return an old URL.
  Text.clear();
  if (GetClipboardUnicodeText(Text, URLWClipboardFormat)) return true;
  TRVAnsiString ansi;
  if (!GetClipboardAnsiText(ansi, URLClipboardFormat)) return false;
  Text = AnsiToUnicodeCP(CP_ACP, ansi);
  return true;
}

TRVCodePage GetClipboardCodePage() {
  if (Clipboard()->HasFormat(CF_LOCALE)) {
    const std::string bytes = ReadClipboardBlock(CF_LOCALE);
    // A block too short for an LCID falls through to the keyboard's code page; extra bytes are
    // ignored.
    if (bytes.size() >= sizeof(LCID)) {
      LCID locale = 0;
      std::memcpy(&locale, bytes.data(), sizeof locale);
      return LocaleAnsiCodePage(locale);
    }
  }
  return KeyboardCodePage();
}

void SetClipboardRVF(const void* RVF, std::size_t Size) {
  // The block's count field has 32 bits, so a larger size could not be recorded. It raises the
  // same error as a failed allocation.
  if (Size > 0xFFFFFFFFu) throw EViroZereError(std::string_view("No memory"));
  const std::uint32_t count = static_cast<std::uint32_t>(Size);
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, Size + 4);
  if (!h) throw EViroZereError(std::string_view("No memory"));
  auto* p = static_cast<unsigned char*>(GlobalLock(h));
  // Lowest byte first: a count of 300 is stored as 2C 01 00 00.
  for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(count >> (8 * i));
  if (Size) std::memcpy(p + 4, RVF, Size);
  GlobalUnlock(h);
  Clipboard()->SetAsHandle(RVFClipboardFormat, h);
}

bool ReadRVFClipboardBlock(const void* Block, std::size_t Size, TRVRawByteString& RVF) {
  RVF.clear();
  if (!Block || Size < 4) return false;
  const auto* p = static_cast<const unsigned char*>(Block);
  const std::uint32_t count = static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
                              static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
  // Size is at least 4 here, so the subtraction cannot wrap, whereas count + 4 could. A 16-byte
  // block accepts a count of 12 and rejects 13.
  if (count > Size - 4) return false;
  RVF.assign(reinterpret_cast<const char*>(p + 4), count);
  return true;
}

bool GetClipboardRVF(TRVRawByteString& RVF) {
  RVF.clear();
  if (!Clipboard()->HasFormat(RVFClipboardFormat)) return false;
  const std::string bytes = ReadClipboardBlock(RVFClipboardFormat);
  // An empty read arrives with size 0 and is rejected as too short for a count.
  return ReadRVFClipboardBlock(bytes.data(), bytes.size(), RVF);
}
