// Helpers of the RTF writer that styles and items call for their own fragments: escaping 8-bit
// and UTF-16 text as RTF, and the colour table of the document being written.
#pragma once

#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundation/RVClasses.h"
#include "engine/foundation/RVTypes.h"
#include "engine/foundation/RVUni.h"
#include "platform/base/Classes.h"
#include "platform/graphics/Graphics.h"

class TCustomRVFontInfo;
class TCustomImageList;
class TGraphic;
class TBitmap;
enum TRVFontInfoProperty : std::uint8_t;
// The style sheet's set of text properties (TRVFontInfoProperties; the style sheet checks that
// the two agree).
using TRVRTFFontInfoProperties = TSet<TRVFontInfoProperty, 38>;

// Options of RTF writing.
enum TRVRTFOption : std::uint8_t {
  rvrtfSaveStyleSheet, rvrtfDuplicateUnicode, rvrtfSaveEMFAsWMF, rvrtfSaveJpegAsJpeg, rvrtfSavePngAsPng,
  rvrtfSaveBitmapDefault, rvrtfSaveEMFDefault, rvrtfSavePicturesBinary, rvrtfPNGInsteadOfBitmap,
  rvrtfSaveHeaderFooter, rvrtfSaveDocParameters
};
using TRVRTFOptions = TSet<TRVRTFOption, 16>;

// Bytes below 0x20 and from 0x80 up become "\'hh" (0xA0 "\~" with SpecialNBSP); with Hex also
// the backslash and the braces.
void RTFEscapeBytes(TRVAnsiString& S, bool SpecialNBSP, bool Hex);
// Unless Raw or Hex, backslashes and braces get a backslash and, with Quote, a double quote two.
// Then RTFEscapeBytes.
TRVAnsiString RTFEscapeAnsiText(const TRVAnsiString& S, bool Raw, bool SpecialNBSP, bool Hex, bool Quote);
// UTF-16 text as RTF: ASCII escaped, named special characters, "\uN " with an 8-bit fallback in
// CodePage when DuplicateUnicode (or ForceFallback) is set, and "\ucN" kept in step with the
// fallback's length and restored at the end.
void RTFWriteEscapedText(TStream& Stream, std::u16string_view Text, TRVCodePage CodePage, bool DuplicateUnicode,
                         bool ForceFallback, bool Raw, bool DoubleBackslash, bool Hex, bool Quote);
// The same escaping onto the end of Out, for a writer that joins its pieces of output into one.
void RTFAppendEscapedText(std::string& Out, std::u16string_view Text, TRVCodePage CodePage, bool DuplicateUnicode,
                          bool ForceFallback, bool Raw, bool DoubleBackslash, bool Hex, bool Quote);
// For font names, style names and field texts: always with the fallback.
TRVAnsiString RTFEncodeText(const TRVUnicodeString& Text, TRVCodePage CodePage, bool DuplicateUnicode);
TRVAnsiString RTFEncodeTextEx(const TRVUnicodeString& Text, TRVCodePage CodePage, bool DuplicateUnicode,
                              bool ForceFallback, bool Raw, bool Hex);

// Text for field instructions: backslashes doubled twice, double quotes escaped, with the fallback.
TRVAnsiString RTFEncodeFieldText(const TRVUnicodeString& Text, TRVCodePage CodePage, bool DuplicateUnicode);
// Letters and digits stay, everything else becomes "_"; at most 43 characters.
TRVUnicodeString RTFMakeBookmarkName(const TRVUnicodeString& Name);
// Prefix goes before every byte of S that Chars holds (Chars[b] true).
void InsertBeforeCharsInSet(TRVAnsiString& S, const TRVAnsiString& Prefix, const bool (&Chars)[256]);
// B as two lower-case hexadecimal digits in characters 2 and 3 (1-based) of a "'hh" template.
void SetRTFHexByte(std::uint8_t B, TRVAnsiString& Template);

// The tables of the RTF document being written (fonts, colours, style-sheet numbers), as items,
// tables and styles see them. The slots follow the order the writer fills and asks them in.
class TCustomRVRTFTables : public TObject {
 public:
  virtual void ClearColors() = 0;
  virtual void ClearFonts() = 0;
  virtual void AddColor(TColor Color) = 0;
  virtual int AddFontFromStyle(TCustomRVFontInfo* TextStyle) = 0;
  virtual int AddFontFromStyleEx(TCustomRVFontInfo* TextStyle, const TRVRTFFontInfoProperties& ValidProperties,
                                 bool Root) = 0;
  virtual int AddFont(TFont* Font) = 0;
  // The colour's position in the colour table; -1 when it was never added.
  virtual int GetColorIndex(TColor Color) = 0;
  virtual int GetFontStyleIndex(TCustomRVFontInfo* TextStyle) = 0;
  virtual int GetFontIndex(TFont* Font) = 0;
  virtual void ClearStyleSheetMap() {}
  virtual void AddStyleSheetMap(int /*StyleTemplateNo*/) {}
  virtual int GetStyleSheetIndex(int /*StyleTemplateNo*/, bool /*CharStyle*/) { return -1; }

  // While set, the list markers that start their own numbering add themselves here as the items
  // fill the tables, in the order they are written (the notes' text where the note stands): the
  // RTF writer's list override table takes them from this walk instead of a walk of its own.
  std::vector<TObject*>* RestartingMarkers = nullptr;
};

// Appends Keyword and Value in decimal, as std::to_string writes it, without a string of its own:
// the writers join many keywords into one piece of output.
inline void RTFAppendKeyword(TRVAnsiString& s, std::string_view Keyword, std::int64_t Value) {
  // Keyword and number are put together first and appended in one step: a row definition of a
  // table is made of dozens of them.
  char piece[64];
  constexpr std::size_t NumberRoom = 20;  // the longest number, with its sign
  if (Keyword.size() > sizeof piece - NumberRoom) {
    s.append(Keyword);
    RTFAppendKeyword(s, {}, Value);
    return;
  }
  std::memcpy(piece, Keyword.data(), Keyword.size());
  const auto r = std::to_chars(piece + Keyword.size(), piece + sizeof piece, Value);
  s.append(piece, static_cast<std::size_t>(r.ptr - piece));
}

// Appends Keyword and the colour's index in Tables; nothing without a table entry, as a keyword
// with -1 would only confuse readers.
void RTFAppendColorKeyword(TRVAnsiString& s, const char* Keyword, TCustomRVRTFTables* Tables, TColor Color);

class TRVRTFFontTableItem : public TObject {
 public:
  TRVUnicodeString FontName;
  TFontCharset Charset = 0;
};

// The font table of the file; an item's position is its RTF font number.
class TRVRTFFontTable {
 public:
  int Count() const { return static_cast<int>(FItems.size()); }
  TRVRTFFontTableItem* Get(int Index) const { return FItems[static_cast<std::size_t>(Index)].get(); }
  void Clear() {
    FItems.clear();
    FKeys.clear();
  }
  // The first item of that name (case-insensitive) and charset; -1 when none.
  int Find(const TRVUnicodeString& FontName, TFontCharset Charset) const;
  int AddUnique(const TRVUnicodeString& FontName, TFontCharset Charset);

 private:
  std::vector<std::unique_ptr<TRVRTFFontTableItem>> FItems;
  // The items' names in lower case, in their order: asked for every font a writer names.
  std::vector<TRVUnicodeString> FKeys;
};

// ---- pictures ----

// Caps the pair so that the larger is at most 31681, keeping the ratio.
void RTFLimitPictureSize(int& Width, int& Height);
// The graphic's saved bytes after the first SkipBytes, as "{\bin" or as hexadecimal text.
void RTFWritePictureData(TStream* Stream, TGraphic* Graphic, int SkipBytes, const TRVRTFOptions& RTFOptions);
void RTFWritePngHeader(TStream* Stream, TGraphic* Graphic);
// False when no PNG could be made of the graphic.
bool RTFWritePng(TStream* Stream, TGraphic* Graphic, const TRVRTFOptions& RTFOptions);
void RTFWriteDibHeader(TStream* Stream, TGraphic* Bitmap);
void RTFWriteDibData(TStream* Stream, TGraphic* Graphic, const TRVRTFOptions& RTFOptions);
void RTFWriteDib(TStream* Stream, TGraphic* Graphic, const TRVRTFOptions& RTFOptions);
void RTFWriteWmfData(TStream* Stream, TGraphic* Graphic, const TRVRTFOptions& RTFOptions);
void RTFWriteEmfHeader(TStream* Stream, TGraphic* Graphic);
// Transparent areas become white unless the bitmap goes out as PNG.
void RTFWriteBitmap(TStream* Stream, TGraphic* Bitmap, const TRVRTFOptions& RTFOptions);
// A whole "{\pict" group for one image of the list; nothing without the list or the image.
void RTFWriteImageListImage(TStream* Stream, TCustomImageList* ImageList, int ImageIndex,
                            const TRVRTFOptions& RTFOptions);
