/*
 * Writes and reads a binary layout record, and holds small helpers for text encoding, link
 * splitting and picking names for image files. The record is a kind word, a payload length and the
 * payload, optionally preceded by a total size. The text form is the same record in hexadecimal,
 * so the text and binary loaders both fill a memory stream and end in LoadFromStream. Saver and
 * loader share fixed block sizes of 25 and 16 bytes, which must change together.
 */
#include "engine/document/RVLayoutInfo.h"

#include <filesystem>

#include "engine/foundation/RVError.h"
#include "engine/foundation/RVFMisc.h"
#include "engine/foundation/RVUni.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/RVStyle.h"

void TRVLayoutInfo::SaveToStream(TStream* Stream, bool IncludeSize, bool OnlyPageInfo) const {
  const bool flags = FirstParaAborted != 0 || LastParaAborted != 0;
  // The 25 bytes are six 32-bit values and one byte; the 16 are four 32-bit values. With both
  // blocks the payload is 41 and the size prefix says 49, as it counts the kind and length words
  // but not itself.
  const std::int32_t payload = (OnlyPageInfo ? 0 : 25) + (flags ? 16 : 0);
  if (IncludeSize) Stream->WriteValue<std::int32_t>(payload + 8);
  Stream->WriteValue<std::int32_t>(OnlyPageInfo ? 1 : 0);
  Stream->WriteValue<std::int32_t>(payload);
  if (!OnlyPageInfo) {
    for (int v : {LeftMargin, RightMargin, TopMargin, BottomMargin, MinTextWidth, MaxTextWidth})
      Stream->WriteValue<std::int32_t>(v);
    Stream->WriteValue<std::uint8_t>(BiDiMode);
  }
  if (flags)
    for (int v : {FirstParaAborted, LastParaAborted, FirstMarkerListNo, FirstMarkerLevel})
      Stream->WriteValue<std::int32_t>(v);
}

// IncludeSize must match the value used when saving, since nothing in the record tells whether the
// prefix is there. Its value is read and dropped; the payload length sets the bounds.
void TRVLayoutInfo::LoadFromStream(TStream* Stream, bool IncludeSize) {
  auto left = [Stream] { return Stream->GetSize() - Stream->GetPosition(); };
  if (left() < (IncludeSize ? 12 : 8)) throw EViroZereError("Invalid RVF format");
  if (IncludeSize) Stream->ReadValue<std::int32_t>();
  const std::int32_t kind = Stream->ReadValue<std::int32_t>();
  std::int32_t payload = Stream->ReadValue<std::int32_t>();
  if (payload < 0 || payload > left()) throw EViroZereError("Invalid RVF format");
  if (kind == 0) {
    if (payload < 25) throw EViroZereError("Invalid RVF format");
    int* v[] = {&LeftMargin, &RightMargin, &TopMargin, &BottomMargin, &MinTextWidth, &MaxTextWidth};
    for (int* p : v) *p = Stream->ReadValue<std::int32_t>();
    const std::uint8_t b = Stream->ReadValue<std::uint8_t>();
    // An unknown byte becomes rvbdUnspecified, so the field never holds a value outside the
    // enumeration.
    BiDiMode = b <= rvbdRightToLeft ? static_cast<TRVBiDiMode>(b) : rvbdUnspecified;
    payload -= 25;
  }
  // Whether the second block exists is known only from the bytes left: 41 minus 25 leaves 16, so
  // it is read, while a payload of 25 leaves 0.
  if (payload > 15) {
    FirstParaAborted = Stream->ReadValue<std::int32_t>();
    LastParaAborted = Stream->ReadValue<std::int32_t>();
    FirstMarkerListNo = Stream->ReadValue<std::int32_t>();
    FirstMarkerLevel = Stream->ReadValue<std::int32_t>();
    payload -= 16;
  }
  // Skips bytes beyond the known blocks, leaving the stream right after the record.
  if (payload > 0) Stream->Seek(payload, soCurrent);
  Loaded = true;
}

void TRVLayoutInfo::SaveTextToStream(TStream* Stream, bool OnlyPageInfo) const {
  TMemoryStream m;
  SaveToStream(&m, false, OnlyPageInfo);
  WriteRVFLine(Stream, StreamToHex(&m));
}

void TRVLayoutInfo::LoadText(const TRVRawByteString& S) {
  TMemoryStream m;
  if (!HexToStream(S, &m)) throw EViroZereError("Invalid RVF format");
  m.Seek(0, soBeginning);
  LoadFromStream(&m, false);
}

void TRVLayoutInfo::LoadBinary(const TRVRawByteString& S) {
  TMemoryStream m;
  m.WriteBuffer(S.data(), static_cast<std::int64_t>(S.size()));
  // Writing left the position at the end; without the rewind LoadFromStream would see zero bytes
  // left and throw.
  m.Seek(0, soBeginning);
  LoadFromStream(&m, false);
}

TRVAnsiString EncodeTextUTF8OrCodePage(const TRVUnicodeString& Text, bool UTF8, TRVCodePage CodePage) {
  return UTF8 ? UnicodeToUtf8(Text) : UnicodeToAnsiCP(CodePage, Text);
}

TRVAnsiString EncodeTextForStyleSheet(const TRVUnicodeString& Text, const TRVSaveOptions& SaveOptions,
                                      TRVStyle* RVStyle) {
  return EncodeTextUTF8OrCodePage(Text, SaveOptions.Contains(rvsoUTF8), RVStyle ? RVStyle->DefCodePage : 0);
}

bool TextStyleFitsFormat(TRVStyle* RVStyle, int StyleNo, int CodeOption) {
  if (!RVStyle) return true;
  TRVTextOptions codes = RVStyle->TextStyles()->Items(StyleNo)->Options;
  // Hidden text is ignored in the test: hidden plus CodeOption fits, as does no option at all, but
  // CodeOption plus another does not.
  codes.Exclude(rvteoHidden);
  return codes.Empty() || (codes.Count() == 1 && codes.Contains(static_cast<TRVTextOption>(CodeOption)));
}

// Splits at the first # whose preceding segment contains a dot, so a # inside a folder name
// survives: "a#b/c.htm#top" gives "a#b/c.htm" and "top". "page#top" has no dot and stays whole,
// with an empty anchor.
void SplitURLAnchor(TRVUnicodeString& Target, TRVUnicodeString& Anchor) {
  Anchor.clear();
  if (!Target.empty() && Target[0] == u'#') {
    Anchor = Target.substr(1);
    Target.clear();
    return;
  }
  std::size_t from = 0;
  for (std::size_t p = Target.find(u'#'); p != TRVUnicodeString::npos; p = Target.find(u'#', p + 1)) {
    if (Target.substr(from, p - from).find(u'.') != TRVUnicodeString::npos) {
      Anchor = Target.substr(p + 1);
      Target.resize(p);
      return;
    }
    from = p + 1;
  }
}

void CheckEvenByteCount(long long N) {
  if (N % 2 != 0) throw EViroZereError("Can't perform Unicode operation");
}

TRVUnicodeString GetNextFileNameBase(const TRVUnicodeString& ImagesPrefix, const TRVUnicodeString& Path,
                                     const TRVUnicodeString& Ext, int& imgSaveNo, bool OverrideFiles) {
  // A prefix with a colon is taken as a full location, so Path is not put before it.
  const TRVUnicodeString base = ImagesPrefix.find(u':') != TRVUnicodeString::npos ? ImagesPrefix : Path + ImagesPrefix;
  for (;;) {
    // Raised before use, so imgSaveNo holds the last number tried: coming in as 4, it tries 5
    // first, and on return it matches the returned name.
    ++imgSaveNo;
    const TRVUnicodeString name = base + IntToStr(imgSaveNo) + Ext;
    const std::filesystem::path native(UnicodeToUtf8(name));
    std::error_code ec;
    // A name is free when nothing stands there: a pipe, a folder or a link (even one that leads
    // nowhere) is passed over as a file is. A name that cannot be looked at is left to the save,
    // which says why.
    const std::filesystem::file_type type = std::filesystem::symlink_status(native, ec).type();
    if (type == std::filesystem::file_type::not_found || type == std::filesystem::file_type::none) return name;
    if (OverrideFiles && FileExists(name)) {
      // Unlike the check above, status follows links, so a link is judged by its target. A file
      // without the owner write bit is passed over even when overriding.
      const auto perms = std::filesystem::status(native, ec).permissions();
      if (!ec && (perms & std::filesystem::perms::owner_write) != std::filesystem::perms::none) return name;
    }
  }
}
