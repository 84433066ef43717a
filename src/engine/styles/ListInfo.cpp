/*
 * Holds a sheet's list styles and their levels, with the marker font and picture of a level, and
 * moves them to and from component streams, INI files and, for output, CSS and HTML. A level
 * reaches its document by climbing through the list that owns its collection. Comparison and
 * similarity run from lists down to levels, fonts and pictures, and lookups use them to reuse a
 * style before adding one. For HTML, the CSS pass should run first with an empty text collection:
 * the position of a text there becomes the class number the opening tags refer to.
 */
#include "engine/styles/ListInfo.h"

#include <algorithm>
#include <random>

#include "engine/styles/RVStyle.h"
#include "platform/base/ComponentStream.h"
#include "engine/foundation/RVFMisc.h"
#include "engine/foundation/RVGrHandler.h"
#include "engine/foundation/RVFuncs.h"
#include "engine/foundation/RVUni.h"

namespace {

// Stream writing leaves out a format string equal to this one, and reading then leaves the field
// as the constructor set it, so the constructor's value and this one must agree.
const UnicodeString DefaultFormatString(1, u'\u00B7');

struct TColorName {
  TColor Color;
  const char16_t* Name;
};
// Serves both directions: colour to name when writing, name to colour when reading. The first
// match wins, so a name changed here stops matching text already saved with it.
const TColorName ColorNames[] = {
    {clBlack, u"clBlack"}, {clMaroon, u"clMaroon"}, {clGreen, u"clGreen"}, {clOlive, u"clOlive"},
    {clNavy, u"clNavy"}, {clPurple, u"clPurple"}, {clTeal, u"clTeal"}, {clGray, u"clGray"},
    {clSilver, u"clSilver"}, {clRed, u"clRed"}, {clLime, u"clLime"}, {clYellow, u"clYellow"},
    {clBlue, u"clBlue"}, {clFuchsia, u"clFuchsia"}, {clAqua, u"clAqua"}, {clWhite, u"clWhite"},
    {clScrollBar, u"clScrollBar"}, {clBackground, u"clBackground"}, {clActiveCaption, u"clActiveCaption"},
    {clInactiveCaption, u"clInactiveCaption"}, {clMenu, u"clMenu"}, {clWindow, u"clWindow"},
    {clWindowFrame, u"clWindowFrame"}, {clMenuText, u"clMenuText"}, {clWindowText, u"clWindowText"},
    {clCaptionText, u"clCaptionText"}, {clActiveBorder, u"clActiveBorder"},
    {clInactiveBorder, u"clInactiveBorder"}, {clAppWorkSpace, u"clAppWorkSpace"},
    {clHighlight, u"clHighlight"}, {clHighlightText, u"clHighlightText"}, {clBtnFace, u"clBtnFace"},
    {clBtnShadow, u"clBtnShadow"}, {clGrayText, u"clGrayText"}, {clBtnText, u"clBtnText"},
    {clInactiveCaptionText, u"clInactiveCaptionText"}, {clBtnHighlight, u"clBtnHighlight"},
    {cl3DDkShadow, u"cl3DDkShadow"}, {cl3DLight, u"cl3DLight"}, {clInfoText, u"clInfoText"},
    {clInfoBk, u"clInfoBk"}, {clNone, u"clNone"}, {clDefault, u"clDefault"}};

// A colour without a name is written as a dollar sign and eight hex digits. The unsigned cast
// keeps a value with the top bit set from being treated as negative.
UnicodeString ColorToText(TColor c) {
  for (const auto& n : ColorNames)
    if (n.Color == c) return n.Name;
  return u"$" + IntToHex(static_cast<std::uint32_t>(c), 8);
}

// Accepts what ColorToText writes, a name or a number. On failure the result is false and c keeps
// its value.
bool TextToColor(const UnicodeString& s, TColor& c) {
  for (const auto& n : ColorNames)
    if (SameTextAscii(s, n.Name)) {
      c = n.Color;
      return true;
    }
  // Parsed as 64 bits because eight hex digits can exceed a signed 32-bit integer: $FF000000 is
  // 4278190080. The casts then bring the bit pattern back into a colour.
  std::int64_t v = 0;
  if (!TryStrToInt64(s, v)) return false;
  c = static_cast<TColor>(static_cast<std::uint32_t>(v));
  return true;
}

// Draws a random number from 1 to 2147483646. Zero is drawn again, because GetListID takes zero to
// mean that no identifier has been given yet.
int DrawListID() {
  static std::mt19937 gen{std::random_device{}()};
  std::uniform_int_distribution<int> dist(0, 2147483646);
  int v = 0;
  while (v == 0) v = dist(gen);
  return v;
}

}  // namespace

// ---- TRVMarkerFont -------------------------------------------------------------------------------

const TClassInfo& TRVMarkerFont::StaticClassInfo() {
  using T = TRVMarkerFont;
  // The height is stored in one of two forms. A negative height has a positive point size and goes
  // out as Size, while a zero or positive one goes out as Height. Size 8 is omitted as the
  // default, so at 96 pixels per inch a height of -11, which is 8.25 points rounded to 8, writes
  // neither.
  static const TClassInfo info =
      TClassInfoBuilder<T>(u"TRVMarkerFont", &inherited::StaticClassInfo())
          .Integer(u"Charset", [](T& f) { return int(f.Charset); }, [](T& f, int v) { f.Charset = TFontCharset(v); }, 1)
          .Integer(u"Color", [](T& f) { return f.Color; }, [](T& f, TColor v) { f.Color = v; }, clWindowText)
          .String(u"Name", [](T& f) { return f.Name; }, [](T& f, const UnicodeString& v) { f.Name = v; })
          .StoredIf([](T& f) { return f.Name != u"Arial"; })
          .Set(u"Style", [](T& f) { return f.Style; }, [](T& f, TFontStyles v) { f.Style = v; },
               RVFontStyleValueNames(), TFontStyles{})
          .Integer(u"Height", [](T& f) { return f.GetHeight(); }, [](T& f, int v) { f.SetHeight(v); })
          .StoredIf([](T& f) { return f.GetHeight() >= 0; })
          .Integer(u"Size", [](T& f) { return f.GetSize(); }, [](T& f, int v) { f.SetSize(v); })
          .StoredIf([](T& f) { return f.GetSize() >= 1 && f.GetSize() != 8; })
          .Build();
  return info;
}

// Heights are negative for character height, so the sign is turned to give positive points. At 96
// pixels per inch a height of -16 gives 16 * 72 / 96 = 12 points.
int TRVMarkerFont::GetSize() const { return -MulDiv(FHeight, 72, GetScreenPixelsPerInch()); }
// The reverse of GetSize, rounded to whole pixels: 8 points at 96 pixels per inch is 10.67, stored
// as -11, which GetSize reads back as 8.
void TRVMarkerFont::SetSize(int Value) { FHeight = -MulDiv(Value, GetScreenPixelsPerInch(), 72); }

void TRVMarkerFont::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TRVMarkerFont*>(Source)) {
    Name = s->Name;
    Style = s->Style;
    Color = s->Color;
    Charset = s->Charset;
    Pitch = s->Pitch;
    FHeight = s->FHeight;
    return;
  }
  TPersistent::Assign(Source);
}

// Pitch takes no part, so two fonts that differ only in pitch count as equal. Font must not be
// null.
bool TRVMarkerFont::IsEqual(const TRVMarkerFont* Font) const {
  return FHeight == Font->FHeight && Style == Font->Style && Color == Font->Color &&
         Charset == Font->Charset && RVStyleSameText(Name, Font->Name);
}

// Tests the rounded point size rather than the pixel height, so the answer depends on the screen
// resolution. FontsEqual uses this to treat such a font like a missing one.
bool TRVMarkerFont::IsDefault() const {
  return GetSize() == 8 && Color == clWindowText && Charset == DEFAULT_CHARSET && Style.Empty() &&
         RVStyleSameText(Name, u"Arial");
}

// FHeight is in screen pixels, so the screen resolution goes along with it; otherwise the
// destination would derive a different point size from the same height.
void TRVMarkerFont::AssignTo(TFont& Dest) const {
  Dest.SetName(Name);
  Dest.SetPixelsPerInch(GetScreenPixelsPerInch());
  Dest.SetHeight(FHeight);
  Dest.SetStyle(Style);
  Dest.SetColor(Color);
  Dest.SetCharset(Charset);
  Dest.SetPitch(Pitch);
}

// Six comma-separated fields in the order FromText expects: name, pixel height, style letters,
// pitch, colour, character set. Bold italic Arial gives, for example,
// "Arial,-11,BI,0,clWindowText,1".
UnicodeString TRVMarkerFont::ToText() const {
  UnicodeString styles;
  if (Style.Contains(fsBold)) styles += u'B';
  if (Style.Contains(fsItalic)) styles += u'I';
  if (Style.Contains(fsUnderline)) styles += u'U';
  if (Style.Contains(fsStrikeOut)) styles += u'S';
  return Name + u"," + IntToStr(FHeight) + u"," + styles + u"," + IntToStr(Pitch) + u"," + ColorToText(Color) +
         u"," + IntToStr(Charset);
}

// Fields are taken by position. Missing trailing fields and numbers or colours that cannot be
// parsed leave the member as it was, so the result depends on the font's earlier state when the
// text is short.
void TRVMarkerFont::FromText(const UnicodeString& Text) {
  std::vector<UnicodeString> fields;
  std::size_t start = 0;
  // A field is stored before the end is tested, so the text after the last comma is kept and two
  // commas in a row give an empty field, which holds the place of the later ones.
  for (;;) {
    const std::size_t comma = Text.find(u',', start);
    fields.push_back(Text.substr(start, comma == UnicodeString::npos ? UnicodeString::npos : comma - start));
    if (comma == UnicodeString::npos) break;
    start = comma + 1;
  }
  int v = 0;
  if (fields.size() > 0) Name = fields[0];
  if (fields.size() > 1 && TryStrToInt(Trim(fields[1]), v)) FHeight = v;
  if (fields.size() > 2) {
    // The field replaces the whole style, so an empty one means plain text. Letters may come in
    // either case and any order; others are skipped.
    Style.Clear();
    for (char16_t c : fields[2]) {
      switch (c) {
        case u'B': case u'b': Style.Include(fsBold); break;
        case u'I': case u'i': Style.Include(fsItalic); break;
        case u'U': case u'u': Style.Include(fsUnderline); break;
        case u'S': case u's': Style.Include(fsStrikeOut); break;
        default: break;
      }
    }
  }
  if (fields.size() > 3 && TryStrToInt(Trim(fields[3]), v)) Pitch = RVOrdinalOr(v, 3, fpDefault);
  // Parsed into a local first, so that unknown colour text leaves Color alone.
  TColor c = 0;
  if (fields.size() > 4 && TextToColor(Trim(fields[4]), c)) Color = c;
  if (fields.size() > 5 && TryStrToInt(Trim(fields[5]), v)) Charset = static_cast<TFontCharset>(v);
}

// ---- TRVListLevel --------------------------------------------------------------------------------

// ---- pictures --------------------------------------------------------------------------------

namespace {

// The graphic's own saved form, used both as the INI picture data and as the content that
// PicturesEqual compares.
std::string GraphicBytes(TGraphic* g) {
  TMemoryStream ms;
  g->SaveToStream(ms);
  return std::string(static_cast<const char*>(ms.Memory()), static_cast<std::size_t>(ms.GetSize()));
}

}  // namespace

TAVRELO_CLASS_INFO(TRVListLevelPictureData, inherited)

void TRVListLevelPictureData::DefineProperties(TFiler& Filer) {
  TPersistent::DefineProperties(Filer);
  // The data belongs to the level, not to this object: reading fills the level's picture and
  // writing takes it from there. FLevel must therefore be set before anything is read, while the
  // write condition also copes with a null one.
  Filer.DefineBinaryProperty(
      u"Data",
      [this](TStream& s) {
        // A null result removes the level's picture, so the level does not keep a former one after
        // reading.
        std::unique_ptr<TGraphic> g = RVReadPictureData(s);
        if (!g) {
          FLevel->SetPicture(nullptr);
          return;
        }
        // Pictures are made transparent on each way into a level: here, in SetPicture and in
        // LoadFromINI. A new way in has to do the same, or markers would look different depending
        // on their source.
        g->SetTransparent(true);
        FLevel->GetPicture()->TakeGraphic(std::move(g));
      },
      [this](TStream& s) { RVWritePictureData(s, FLevel->GetPicture()->GetGraphic()); },
      FLevel && FLevel->HasPicture());
}

TRVListLevel::TRVListLevel(TCollection* ACollection) : TCollectionItem(ACollection) {}

TRVListLevel::~TRVListLevel() = default;

// Climbs from the level to its collection, to the list owning that collection, and to the
// collection holding the list. The result is null as soon as one link is absent or of another
// type, as for a list outside a sheet, so callers must test it.
TRVListInfos* TRVListLevel::GetListInfos() const {
  TCollection* levels = GetCollection();
  auto* list = levels ? dynamic_cast<TRVListInfo*>(levels->GetOwner()) : nullptr;
  return list ? dynamic_cast<TRVListInfos*>(list->GetCollection()) : nullptr;
}

// Creates the picture on first use, so the result is not null but may hold no graphic. Use
// HasPicture to ask whether there is one without creating anything.
TPicture* TRVListLevel::GetPicture() {
  if (!FPicture) FPicture = std::make_unique<TPicture>();
  return FPicture.get();
}

// Null, a picture without a graphic and an empty graphic all mean "no picture" and release the one
// held.
void TRVListLevel::SetPicture(const TPicture* Value) {
  if (!Value || !Value->GetGraphic() || Value->GetGraphic()->GetEmpty()) {
    FPicture.reset();
    return;
  }
  // Setting the level's own picture back must not replace its graphic with itself.
  if (Value == FPicture.get()) return;
  GetPicture()->SetGraphic(Value->GetGraphic());
  FPicture->GetGraphic()->SetTransparent(true);
}

// Two levels without a picture are equal. Otherwise class, width and height are compared first,
// and only when they agree are both graphics written to memory and compared byte by byte, the
// costly step.
bool TRVListLevel::PicturesEqual(const TRVListLevel* Value) const {
  const bool a = HasPicture(), b = Value->HasPicture();
  if (!a && !b) return true;
  if (a != b) return false;
  TGraphic* g1 = FPicture->GetGraphic();
  TGraphic* g2 = Value->FPicture->GetGraphic();
  return g1->ClassType() == g2->ClassType() && g1->GetWidth() == g2->GetWidth() &&
         g1->GetHeight() == g2->GetHeight() && GraphicBytes(g1) == GraphicBytes(g2);
}

const TClassInfo& TRVListLevel::StaticClassInfo() {
  using T = TRVListLevel;
  // Enumeration names are listed in ordinal order and must stay so. Picture is published through
  // FPictureData, which does the binary reading and writing. The Font getter creates a font
  // because reading needs an object to fill; its stored condition keeps levels without a font from
  // writing one.
  static const TClassInfo info =
      TClassInfoBuilder<T>(u"TRVListLevel", &inherited::StaticClassInfo())
          .Enum(u"ListType", [](T& l) { return l.ListType; }, [](T& l, TRVListType v) { l.ListType = v; },
                RVValueNames({u"rvlstBullet", u"rvlstPicture", u"rvlstImageList", u"rvlstDecimal", u"rvlstLowerAlpha",
                       u"rvlstUpperAlpha", u"rvlstLowerRoman", u"rvlstUpperRoman", u"rvlstImageListCounter",
                       u"rvlstUnicodeBullet"}),
                rvlstBullet)
          .Integer(u"StartFrom", [](T& l) { return l.StartFrom; }, [](T& l, int v) { l.StartFrom = v; }, 1)
          .Integer(u"ImageIndex", [](T& l) { return l.ImageIndex; }, [](T& l, int v) { l.ImageIndex = v; }, 0)
          .Integer(u"LeftIndent", [](T& l) { return l.LeftIndent; }, [](T& l, int v) { l.LeftIndent = v; }, 0)
          .Integer(u"FirstIndent", [](T& l) { return l.FirstIndent; }, [](T& l, int v) { l.FirstIndent = v; }, 10)
          .Integer(u"MarkerIndent", [](T& l) { return l.MarkerIndent; }, [](T& l, int v) { l.MarkerIndent = v; }, 0)
          .Enum(u"MarkerAlignment", [](T& l) { return l.MarkerAlignment; },
                [](T& l, TRVMarkerAlignment v) { l.MarkerAlignment = v; },
                RVValueNames({u"rvmaLeft", u"rvmaRight", u"rvmaCenter"}), rvmaLeft)
          .Object(u"Picture", [](T& l) -> TPersistent* { return &l.FPictureData; })
          .StoredIf([](T& l) { return l.HasPicture(); })
          .Object(u"Font", [](T& l) -> TPersistent* { return l.GetFont(); })
          .StoredIf([](T& l) { return l.HasFont(); })
          .Set(u"Options", [](T& l) { return l.Options; }, [](T& l, TRVListLevelOptions v) { l.Options = v; },
               RVValueNames({u"rvloContinuous", u"rvloLevelReset", u"rvloLegalStyleNumbering"}),
               TRVListLevelOptions{rvloContinuous, rvloLevelReset})
          .Build();
  return info;
}

// Stores what the published properties cannot: the image list as a tag, and the format strings as
// hex, which keeps arbitrary characters intact in the stream.
void TRVListLevel::DefineProperties(TFiler& Filer) {
  TCollectionItem::DefineProperties(Filer);
  TRVListInfos* lists = GetListInfos();
  IRVListStylesDocument* doc = lists ? lists->FRVData : nullptr;
  // An image list is a pointer to an object owned elsewhere, so its tag is saved and the document
  // turns the tag back into a list. Nothing is written without a document.
  Filer.DefineProperty(
      u"ILTag",
      [this, doc](TReader& r) {
        // The number is read even when there is no document to resolve it, since the reader must
        // move past the value.
        const int tag = r.ReadInteger();
        ImageList = doc ? doc->GetImageListByTag(tag) : nullptr;
      },
      [this](TWriter& w) { w.WriteInteger(std::int32_t(ImageList->Tag)); }, doc && ImageList);
  // Decodes into a local, so text that is not valid hex leaves the target unchanged.
  auto readHexW = [](TReader& r, UnicodeString& target) {
    UnicodeString s;
    if (HexToUnicode(r.ReadAnsiString(), s)) target = s;
  };
  Filer.DefineProperty(
      u"FormatStringWCode", [this, readHexW](TReader& r) { readHexW(r, FormatStringW); },
      [this](TWriter& w) { w.WriteAnsiString(UnicodeToHexAnsi(FormatStringW)); },
      !FormatStringW.empty());
  // Read only: the null writer and false condition mean it is not written. It accepts FormatString
  // as hex of single-byte text in the system code page, while FormatStringCodeW carries the same
  // field as Unicode.
  Filer.DefineProperty(
      u"FormatStringCode",
      [this](TReader& r) {
        FormatString = AnsiToUnicodeCP(0, HexToAnsi(r.ReadAnsiString()));
      },
      nullptr, false);
  // Written only when it differs from the default. An empty format string does differ, so it is
  // written and not mistaken for the default on reading.
  Filer.DefineProperty(
      u"FormatStringCodeW", [this, readHexW](TReader& r) { readHexW(r, FormatString); },
      [this](TWriter& w) { w.WriteAnsiString(UnicodeToHexAnsi(FormatString)); },
      FormatString != DefaultFormatString);
}

// Creates the font on first use; afterwards HasFont is true and the font is saved, so do not call
// this merely to look.
TRVMarkerFont* TRVListLevel::GetFont() {
  if (!FFont) FFont = std::make_unique<TRVMarkerFont>();
  return FFont.get();
}

// Null removes the font. Otherwise the values are copied into the level's own font, and Value
// stays with the caller.
void TRVListLevel::SetFont(TRVMarkerFont* Value) {
  if (!Value)
    FFont.reset();
  else
    GetFont()->Assign(Value);
}

void TRVListLevel::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TRVListLevel*>(Source)) {
    ListType = s->ListType;
    // Only the pointer is copied, so both levels refer to the same image list; ForgetImageList
    // clears such pointers.
    ImageList = s->ImageList;
    ImageIndex = s->ImageIndex;
    FormatString = s->FormatString;
    FormatStringW = s->FormatStringW;
    LeftIndent = s->LeftIndent;
    FirstIndent = s->FirstIndent;
    MarkerIndent = s->MarkerIndent;
    MarkerAlignment = s->MarkerAlignment;
    // Passes the raw pointer, not GetFont, so a source without a font clears this level's font
    // instead of gaining one itself. The picture below is handled in the same way.
    SetFont(s->FFont.get());
    SetPicture(s->FPicture.get());
    Options = s->Options;
    StartFrom = s->StartFrom;
    return;
  }
  TCollectionItem::Assign(Source);
}

// The numbers are left, marker and first-line indent, in that order: a decimal level with 48, 24
// and 10 reads "1,2,3 48/24/10". A list type beyond the table is shown as a bullet.
UnicodeString TRVListLevel::GetDisplayName() const {
  static const char16_t* const names[] = {u"bullet", u"pic", u"image-list", u"1,2,3", u"a,b,c",
                                          u"A,B,C", u"i,ii,iii", u"I,II,III", u"image-list counter",
                                          u"unicode bullet"};
  return Format(u"%s %d/%d/%d", {UnicodeString(names[ListType <= rvlstUnicodeBullet ? ListType : 0]),
                                 LeftIndent, MarkerIndent, FirstIndent});
}

// A missing font counts as the default font, so a level without one equals a level whose font has
// only default values. When just one side is default the fonts differ.
bool TRVListLevel::FontsEqual(const TRVListLevel* Value) const {
  const bool a = !FFont || FFont->IsDefault();
  const bool b = !Value->FFont || Value->FFont->IsDefault();
  if (a && b) return true;
  return FFont && Value->FFont && FFont->IsEqual(Value->FFont.get());
}

// StartFrom matters only for numbered types; two bullet levels with different start values are
// equal.
bool TRVListLevel::IsEqual(const TRVListLevel* Value) const {
  return ListType == Value->ListType && (!HasNumbering() || StartFrom == Value->StartFrom) &&
         ImageList == Value->ImageList && ImageIndex == Value->ImageIndex && FormatString == Value->FormatString &&
         FormatStringW == Value->FormatStringW && LeftIndent == Value->LeftIndent &&
         FirstIndent == Value->FirstIndent && MarkerIndent == Value->MarkerIndent &&
         MarkerAlignment == Value->MarkerAlignment && FontsEqual(Value) && Options == Value->Options &&
         PicturesEqual(Value);
}

// The list type weighs 5000 and the twelve other traits 100 each, so a match in type outweighs all
// the rest together. Identical levels score 6200, levels differing only in type 1200, and levels
// differing only in left indent 6100.
int TRVListLevel::SimilarityValue(const TRVListLevel* V) const {
  int r = ListType == V->ListType ? 5000 : 0;
  const bool same[] = {StartFrom == V->StartFrom,
                       ImageList == V->ImageList,
                       ImageIndex == V->ImageIndex,
                       FormatString == V->FormatString,
                       FormatStringW == V->FormatStringW,
                       LeftIndent == V->LeftIndent,
                       FirstIndent == V->FirstIndent,
                       MarkerIndent == V->MarkerIndent,
                       MarkerAlignment == V->MarkerAlignment,
                       Options == V->Options,
                       FontsEqual(V),
                       PicturesEqual(V)};
  for (bool s : same)
    if (s) r += 100;
  return r;
}

void TRVListLevel::ConvertToDifferentUnits(TRVStyleUnits NewUnits, const TRVStyle* RVStyle) {
  LeftIndent = RVConvertStyleLength(RVStyle, LeftIndent, NewUnits);
  FirstIndent = RVConvertStyleLength(RVStyle, FirstIndent, NewUnits);
  MarkerIndent = RVConvertStyleLength(RVStyle, MarkerIndent, NewUnits);
}

// The default passed with each value must equal the one LoadFromINI uses for the same key, such as
// 10 for FirstIndent and true for Continuous; otherwise a key absent from the file would be read
// back as another value.
void TRVListLevel::SaveToINI(TCustomIniFile* ini, const UnicodeString& Section, const UnicodeString& fs) {
  TRVIniKeys key(fs);
  IniWriteInteger(ini, Section, key(u"ListType"), 0, ListType);
  IniWriteInteger(ini, Section, key(u"ImageIndex"), 0, ImageIndex);
  IniWriteString(ini, Section, key(u"FormatString"), UnicodeString(), FormatString);
  IniWriteInteger(ini, Section, key(u"LeftIndent"), 0, LeftIndent);
  IniWriteInteger(ini, Section, key(u"FirstIndent"), 10, FirstIndent);
  IniWriteInteger(ini, Section, key(u"MarkerIndent"), 0, MarkerIndent);
  IniWriteInteger(ini, Section, key(u"MarkerAlignment"), 0, MarkerAlignment);
  // The class name is saved beside the bytes because the loader needs it to create the right kind
  // of graphic before decoding them.
  if (HasPicture()) {
    TGraphic* g = FPicture->GetGraphic();
    ini->WriteString(Section, key(u"GraphicClass"), g->ClassName());
    IniWriteLongString(ini, Section, key(u"Picture"), AsciiToUnicode(AnsiToHex(GraphicBytes(g))));
  }
  if (FFont) ini->WriteString(Section, key(u"Font"), FFont->ToText());
  IniWriteBool(ini, Section, key(u"Continuous"), true, Options.Contains(rvloContinuous));
  IniWriteBool(ini, Section, key(u"LevelReset"), true, Options.Contains(rvloLevelReset));
  // The first number and the legal-style option are what a numbered level is: without them a
  // list read back would restart at 1 and number in its own style.
  IniWriteInteger(ini, Section, key(u"StartFrom"), 1, StartFrom);
  IniWriteBool(ini, Section, key(u"LegalStyleNumbering"), false, Options.Contains(rvloLegalStyleNumbering));
  if (!FormatStringW.empty()) {
    // Each character is split into its low byte and then its high byte, whatever the machine's
    // byte order. U+2022 becomes 22 20 and is written as "2220".
    std::string bytes;
    for (char16_t c : FormatStringW) {
      bytes += static_cast<char>(c & 0xFF);
      bytes += static_cast<char>(c >> 8);
    }
    ini->WriteString(Section, key(u"FormatStringW"), AsciiToUnicode(AnsiToHex(bytes)));
  }
}

// Reads the keys SaveToINI writes and resets what is absent, so a level that already has values
// does not mix them with the loaded ones. ImageList is the exception: it has no key here and is
// left alone.
void TRVListLevel::LoadFromINI(TCustomIniFile* ini, const UnicodeString& Section, const UnicodeString& fs) {
  TRVIniKeys key(fs);
  ListType = RVOrdinalOr(ini->ReadInteger(Section, key(u"ListType"), 0), 10, rvlstBullet);
  ImageIndex = ini->ReadInteger(Section, key(u"ImageIndex"), 0);
  IniReadString(ini, Section, key(u"FormatString"), FormatString, UnicodeString());
  LeftIndent = ini->ReadInteger(Section, key(u"LeftIndent"), 0);
  FirstIndent = ini->ReadInteger(Section, key(u"FirstIndent"), 10);
  MarkerIndent = ini->ReadInteger(Section, key(u"MarkerIndent"), 0);
  MarkerAlignment = RVOrdinalOr(ini->ReadInteger(Section, key(u"MarkerAlignment"), 0), 3, rvmaLeft);
  const UnicodeString graphicClass = ini->ReadString(Section, key(u"GraphicClass"), UnicodeString());
  // Without a class name the picture data is not even read. If no graphic results, for that reason
  // or because loading gave none, the picture is removed.
  std::unique_ptr<TGraphic> g;
  if (!graphicClass.empty())
    g = RVLoadGraphic(graphicClass, HexToAnsi(UnicodeToUtf8(IniReadLongString(ini, Section, key(u"Picture")))));
  if (g) {
    g->SetTransparent(true);
    GetPicture()->TakeGraphic(std::move(g));
  } else {
    FPicture.reset();
  }
  // The presence of the key is what counts: without it the level has no font of its own, which
  // differs from having one with default values.
  if (ini->ValueExists(Section, key(u"Font")))
    GetFont()->FromText(ini->ReadString(Section, key(u"Font"), UnicodeString()));
  else
    FFont.reset();
  Options.Clear();
  if (IniReadBool(ini, Section, key(u"Continuous"), true)) Options.Include(rvloContinuous);
  if (IniReadBool(ini, Section, key(u"LevelReset"), true)) Options.Include(rvloLevelReset);
  if (IniReadBool(ini, Section, key(u"LegalStyleNumbering"), false)) Options.Include(rvloLegalStyleNumbering);
  StartFrom = BoundedStart(ini->ReadInteger(Section, key(u"StartFrom"), 1));
  const UnicodeString hex = ini->ReadString(Section, key(u"FormatStringW"), UnicodeString());
  const std::string bytes = HexToAnsi(UnicodeToUtf8(hex));
  // Characters are pairs of bytes, so an odd count cannot be decoded and raises an error. By then
  // the level's other properties have already been replaced.
  if (bytes.size() % 2) throw EViroZereError(std::string_view("Can't perform Unicode operation"));
  FormatStringW.clear();
  // Rebuilds each character low byte first: 22 20 gives 0x22 | 0x20 << 8 = 0x2022. The unsigned
  // casts matter where char is signed, as a low byte of 0xB7 would otherwise extend its sign and
  // fill the high byte with ones.
  for (std::size_t i = 0; i < bytes.size(); i += 2)
    FormatStringW += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                           (static_cast<unsigned char>(bytes[i + 1]) << 8));
}

// ---- TRVListLevelCollection ----------------------------------------------------------------------

TRVListLevelCollection::TRVListLevelCollection(TPersistent* AOwner)
    : TCollection(&NewCollectionItem<TRVListLevel>), FOwner(AOwner) {}

TAVRELO_CLASS_INFO(TRVListLevelCollection, inherited)

bool TRVListLevelCollection::IsSimpleEqual(const TRVListLevelCollection* Value) const {
  // Comparing the counts first keeps the index valid in both collections below. Levels are then
  // matched by position, so the same levels in another order are not equal.
  if (Count() != Value->Count()) return false;
  for (int i = 0; i < Count(); ++i)
    if (!Items(i)->IsEqual(Value->Items(i))) return false;
  return true;
}

void TRVListLevelCollection::ConvertToDifferentUnits(TRVStyleUnits NewUnits, const TRVStyle* RVStyle) {
  for (int i = 0; i < Count(); ++i) Items(i)->ConvertToDifferentUnits(NewUnits, RVStyle);
}

// ---- TRVListInfo ---------------------------------------------------------------------------------

TRVListInfo::TRVListInfo(TCollection* ACollection)
    : TCustomRVInfo(ACollection), FLevels(std::make_unique<TRVListLevelCollection>(this)) {
  InitStyleName();
}

TRVListInfo::~TRVListInfo() = default;

const TClassInfo& TRVListInfo::StaticClassInfo() {
  using T = TRVListInfo;
  // The list's own properties come before the inherited name, base style and standard flag.
  static const TClassInfo info = [] {
    // Built on TCollectionItem rather than the direct base, which would put the inherited
    // properties first. They are appended by hand below, so properties added to the base still
    // arrive here, after the list's own.
    TClassInfo i = TClassInfoBuilder<T>(u"TRVListInfo", &TCollectionItem::StaticClassInfo())
                       .Object(u"Levels", [](T& l) -> TPersistent* { return l.Levels(); })
                       .Boolean(u"OneLevelPreview", [](T& l) { return l.OneLevelPreview; },
                                [](T& l, bool v) { l.OneLevelPreview = v; }, false)
                       .Build();
    const auto& base = inherited::StaticClassInfo().Properties;
    i.Properties.insert(i.Properties.end(), base.begin(), base.end());
    return i;
  }();
  return info;
}

void TRVListInfo::DefineProperties(TFiler& Filer) {
  TCustomRVInfo::DefineProperties(Filer);
  // Writing goes through GetListID, so saving a list that has no identifier yet gives it a lasting
  // one.
  Filer.DefineProperty(
      u"LstID", [this](TReader& r) { FListID = r.ReadInteger(); },
      [this](TWriter& w) { w.WriteInteger(std::int32_t(GetListID())); }, !DoNotSaveListIDs);
}

// Draws the identifier on first request and keeps it. Comparing or scoring lists can therefore
// change them, since those methods call this too.
int TRVListInfo::GetListID() {
  if (FListID == 0) FListID = DrawListID();
  return FListID;
}

void TRVListInfo::Assign(TPersistent* Source) {
  if (auto* s = dynamic_cast<TRVListInfo*>(Source)) {
    FLevels->Assign(s->Levels());
    OneLevelPreview = s->OneLevelPreview;
    // The identifier is copied only when the collection holding this list permits it. Otherwise,
    // and for a list outside such a collection, the copy keeps its own identity and is not taken
    // for the same list as the source.
    auto* own = dynamic_cast<TRVListInfos*>(GetCollection());
    if (own && own->FViroZereAllowAssignListID) FListID = s->FListID;
  }
  TCustomRVInfo::Assign(Source);
}

// With IgnoreID false, two lists that had no identifier each draw one here and so will almost
// surely differ even if their contents match. Style names count only when CompareStyleNames is
// set. An object of another type is unequal.
bool TRVListInfo::IsSimpleEqual(TCustomRVInfo* AValue, bool, bool IgnoreID) {
  auto* Value = dynamic_cast<TRVListInfo*>(AValue);
  if (!Value) return false;
  return OneLevelPreview == Value->OneLevelPreview && FLevels->Count() == Value->Levels()->Count() &&
         (IgnoreID || GetListID() == Value->GetListID()) && FLevels->IsSimpleEqual(Value->Levels()) &&
         (!CompareStyleNames || StyleName == Value->StyleName);
}

// The style mapping has no bearing on a list. Identifiers do count here, unlike in FindSuchStyle.
bool TRVListInfo::IsSimpleEqualEx(TCustomRVInfo* Value, const TRVStyleMapping&) {
  return IsSimpleEqual(Value, true, false);
}

// Adds 50 for the same identifier, 100 for the same preview flag and the scores of the levels both
// lists have, then takes 100 off per surplus level. Two identical one-level lists sharing an
// identifier score 50 + 100 + 6200 = 6350. The result can be negative, for instance when one list
// has no levels and the other three.
int TRVListInfo::SimilarityValue(TCustomRVInfo* AValue) {
  auto* V = dynamic_cast<TRVListInfo*>(AValue);
  if (!V) return 0;
  int r = GetListID() == V->GetListID() ? 50 : 0;
  if (OneLevelPreview == V->OneLevelPreview) r += 100;
  const int n1 = FLevels->Count(), n2 = V->Levels()->Count();
  for (int i = 0; i < std::min(n1, n2); ++i) r += FLevels->Items(i)->SimilarityValue(V->Levels()->Items(i));
  return r - 100 * std::abs(n1 - n2);
}

void TRVListInfo::ConvertToDifferentUnits(TRVStyleUnits NewUnits) {
  FLevels->ConvertToDifferentUnits(NewUnits, GetRVStyle());
}

bool TRVListInfo::HasNumbering() const {
  for (int i = 0; i < FLevels->Count(); ++i)
    if (FLevels->Items(i)->HasNumbering()) return true;
  return false;
}

// True for a list without levels, for which HasNumbering is false; test both where an empty list
// matters.
bool TRVListInfo::AllNumbered() const {
  for (int i = 0; i < FLevels->Count(); ++i)
    if (!FLevels->Items(i)->HasNumbering()) return false;
  return true;
}

bool TRVListInfo::HasVariableWidth() const {
  for (int i = 0; i < FLevels->Count(); ++i)
    if (FLevels->Items(i)->HasVariableWidth()) return true;
  return false;
}

void TRVListInfo::SaveToINI(TCustomIniFile* ini, const UnicodeString& Section, const UnicodeString& fs) {
  TCustomRVInfo::SaveToINI(ini, Section, fs);
  IniWriteInteger(ini, Section, RVIniKey(fs, u"LevelsCount"), 0, FLevels->Count());
  IniWriteBool(ini, Section, RVIniKey(fs, u"OneLevelPreview"), false, OneLevelPreview);
  // Writes the stored identifier as it is, so unlike stream saving this does not draw one: a list
  // without an identifier saves 0 and is still without one after loading.
  IniWriteInteger(ini, Section, RVIniKey(fs, u"ListId"), 0, FListID);
  // An empty property name turns the list's key pattern into a plain prefix. Each level adds its
  // own pattern with its index, Lvl%s0 for the first and Lvl%s1 for the second, and LoadFromINI
  // must build the same keys.
  const UnicodeString prefix = RVIniKey(fs, UnicodeString());
  for (int i = 0; i < FLevels->Count(); ++i)
    FLevels->Items(i)->SaveToINI(ini, Section, prefix + u"Lvl%s" + IntToStr(i));
}

void TRVListInfo::LoadFromINI(TCustomIniFile* ini, const UnicodeString& Section, const UnicodeString& fs) {
  TCustomRVInfo::LoadFromINI(ini, Section, fs, u"List Style");
  OneLevelPreview = IniReadBool(ini, Section, RVIniKey(fs, u"OneLevelPreview"), false);
  FListID = ini->ReadInteger(Section, RVIniKey(fs, u"ListId"), 0);
  // Loading replaces the levels; appending to levels already there would duplicate them.
  FLevels->Clear();
  // The count comes from the file, so a negative one is taken as 0 and a large one is cut to the
  // configured limit before any levels are created.
  const int n =
      std::clamp(ini->ReadInteger(Section, RVIniKey(fs, u"LevelsCount"), 0), 0, RVIniCountLimits().ListLevels);
  const UnicodeString prefix = RVIniKey(fs, UnicodeString());
  for (int i = 0; i < n; ++i) FLevels->Add()->LoadFromINI(ini, Section, prefix + u"Lvl%s" + IntToStr(i));
}

// ---- TRVListInfos --------------------------------------------------------------------------------

TAVRELO_CLASS_INFO(TRVListInfos, inherited)

void TRVListInfos::ForgetImageList(const TCustomImageList* AImageList) {
  // Levels hold image lists as plain pointers. This clears the ones to a list that is going away,
  // so that none is left pointing at a destroyed object.
  for (int i = 0; i < Count(); ++i)
    for (int j = 0; j < Items(i)->Levels()->Count(); ++j)
      if (Items(i)->Levels()->Items(j)->ImageList == AImageList) Items(i)->Levels()->Items(j)->ImageList = nullptr;
}

// Identifiers are ignored, so a list with the same contents is reused whatever its identity. The
// result is the index found or added, or -1 when nothing matches and adding is not wanted.
int TRVListInfos::FindSuchStyle(TRVListInfo* Style, bool AddIfNotFound) {
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->IsSimpleEqual(Style, false, true)) return i;
  if (!AddIfNotFound) return -1;
  TRVListInfo* added = Add();
  added->Assign(Style);
  // Done after Assign, so that the flag copied from the source cannot override it.
  if (MergedStylesNotStandard) added->Standard = false;
  return added->GetIndex();
}

// Matches on the levels alone: name, identifier and preview flag of an existing style do not
// matter, and StyleNameForAdding is used only for a style created here.
int TRVListInfos::FindStyleWithLevels(TRVListLevelCollection* Levels, const UnicodeString& StyleNameForAdding,
                                      bool AddIfNotFound) {
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->Levels()->IsSimpleEqual(Levels)) return i;
  if (!AddIfNotFound) return -1;
  TRVListInfo* added = Add();
  if (MergedStylesNotStandard) added->Standard = false;
  added->StyleName = StyleNameForAdding;
  added->OneLevelPreview = true;
  added->SetLevels(Levels);
  return added->GetIndex();
}

// ---- CSS and HTML ------------------------------------------------------------------------------

int TRVHTMLListCSSList::Find(const TRVAnsiString& Text) const {
  for (std::size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i] == Text) return static_cast<int>(i);
  return -1;
}

// Returns false for a text already present, which tells the caller that its rule has been written.
// The order of adding must not change, as HTMLOpenTag uses a text's position as its class number.
bool TRVHTMLListCSSList::Add(const TRVAnsiString& Text) {
  if (Find(Text) >= 0) return false;
  FItems.push_back(Text);
  return true;
}

namespace {

template <std::size_t N>
bool OneOf(unsigned c, const unsigned (&set)[N]) {
  return std::find(std::begin(set), std::end(set), c) != std::end(set);
}

// The byte a symbol font shows for a code unit: its low byte in the private-use page F0xx, or
// the code unit itself below 256.
int SymbolByte(char16_t c) {
  if (c >= 0xF000 && c <= 0xF0FF) return c - 0xF000;
  if (c <= 0xFF) return c;
  return -1;
}

// A null stream is allowed and writes nothing.
void WriteAnsi(TStream* Stream, const TRVAnsiString& s) {
  if (Stream && !s.empty()) Stream->WriteBuffer(s.data(), static_cast<std::int64_t>(s.size()));
}

}  // namespace

// Finds which standard HTML bullet the marker resembles. The font has to be considered because
// symbol fonts draw other glyphs for the same code. Types other than the two bullets, and texts
// that are not exactly one character long, have no shape.
TRVBulletShape TRVListLevel::GetBulletShape() const {
  const UnicodeString* text = ListType == rvlstBullet          ? &FormatString
                              : ListType == rvlstUnicodeBullet ? &FormatStringW
                                                               : nullptr;
  if (!text || text->size() != 1) return rvbsNoShape;
  const char16_t c = (*text)[0];
  // A level without a font is treated as Arial, in line with the default font in IsDefault.
  const UnicodeString fontName = FFont ? FFont->Name : UnicodeString(u"Arial");
  if (RVStyleSameText(fontName, u"Wingdings")) {
    // Both ways of storing a symbol character lead to the same byte: 0xF0A7 and 0xA7 each give
    // 0xA7, a square in this font, whereas 0xA7 in an ordinary font matches none of the sets
    // below.
    const int b = SymbolByte(c);
    if (b < 0) return rvbsNoShape;
    static const unsigned disc[] = {0x6C, 0xAD, 0xAE}, square[] = {0x6E, 0xA7},
                          circle[] = {0x6D, 0xA1, 0xA2, 0xA3, 0xA6};
    if (OneOf(static_cast<unsigned>(b), disc)) return rvbsDisc;
    if (OneOf(static_cast<unsigned>(b), square)) return rvbsSquare;
    if (OneOf(static_cast<unsigned>(b), circle)) return rvbsCircle;
    return rvbsNoShape;
  }
  if (RVStyleSameText(fontName, u"Symbol")) return SymbolByte(c) == 0xB7 ? rvbsDisc : rvbsNoShape;
  // For ordinary fonts the code unit is compared as it is, without folding the private-use page.
  // The default format string, 0xB7, is a disc here.
  static const unsigned disc[] = {0xB7, 0x2022, 0x2219, 0x25CF, 0x2B24, 0x2B2C, 0x2B2E};
  static const unsigned square[] = {0x2B1B, 0x2B1D, 0x25A0, 0x25AA, 0x25AC, 0x25AE, 0x25FC, 0x25FE};
  static const unsigned circle[] = {'o', 'O', '0', 0x25EF, 0x25E6, 0x25CB, 0x2B2D, 0x2B2F, 0x2B55, 0x2B58};
  if (OneOf(static_cast<unsigned>(c), disc)) return rvbsDisc;
  if (OneOf(static_cast<unsigned>(c), square)) return rvbsSquare;
  if (OneOf(static_cast<unsigned>(c), circle)) return rvbsCircle;
  return rvbsNoShape;
}

// Returns an empty string for pictures, image lists and unrecognised bullets, leaving the marker
// to the browser. The leading space lets the text follow another declaration directly.
TRVAnsiString TRVListLevel::GetListStyleTypeCSS() const {
  const char* value = nullptr;
  switch (ListType) {
    case rvlstBullet:
    case rvlstUnicodeBullet: {
      // Indexed by the shape's ordinal, so the order must follow the enumeration: none, disc,
      // circle, square. HTMLOpenTag has a table with the same dependence.
      static const char* const shapes[] = {nullptr, "disc", "circle", "square"};
      value = shapes[GetBulletShape()];
      break;
    }
    case rvlstDecimal: value = "decimal"; break;
    case rvlstLowerAlpha: value = "lower-alpha"; break;
    case rvlstUpperAlpha: value = "upper-alpha"; break;
    case rvlstLowerRoman: value = "lower-roman"; break;
    case rvlstUpperRoman: value = "upper-roman"; break;
    default: break;
  }
  return value ? TRVAnsiString(" list-style-type: ") + value + ";" : TRVAnsiString();
}

TRVAnsiString TRVListLevel::GetHTMLOpenCSS(const TRVStyle* RVStyle, TRVBiDiMode BiDiMode) const {
  const int index = GetIndex();
  // HTML lists are nested and their margins add up, so a level gives only its difference from the
  // previous one: with left indents of 24 and 48 the second level gets a margin of 24. The first
  // level gives its whole indent.
  const TRVStyleLength previous =
      index > 0 ? static_cast<TRVListLevel*>(GetCollection()->GetItem(index - 1))->LeftIndent : 0;
  TRVAnsiString a = RVCSSSize(RVStyle, LeftIndent - previous), b = "0";
  // The margin shorthand runs top, right, bottom, left, with b on the right and a on the left.
  // Swapping them moves the indent to the right side for right-to-left text.
  if (BiDiMode == rvbdRightToLeft) std::swap(a, b);
  // A marker placed before the text edge hangs outside, and the first line gets FirstIndent.
  // Otherwise the marker is part of the line and its distance from the text edge becomes the
  // indent: marker 36 with left 24 gives 12.
  const bool outside = MarkerIndent < LeftIndent;
  const TRVAnsiString indent = RVCSSSize(RVStyle, outside ? FirstIndent : MarkerIndent - LeftIndent);
  return "text-indent: " + indent + "; padding: 0; margin: 0 " + b + " 0 " + a +
         (outside ? "; list-style-position: outside;" : "; list-style-position: inside;") + GetListStyleTypeCSS();
}

// For markers written as text instead of HTML list items. The indents are absolute here, since
// there are no nested lists whose margins would add up.
TRVAnsiString TRVListLevel::GetIndentCSSForTextVersion(const TRVStyle* RVStyle, TRVBiDiMode BiDiMode) const {
  const TRVStyleLength v = MarkerIndent - LeftIndent;
  const bool rtl = BiDiMode == rvbdRightToLeft;
  const TRVAnsiString margin = rtl ? "margin-right" : "margin-left";
  const TRVAnsiString padding = rtl ? "padding-right" : "padding-left";
  // A hanging marker: with left 48 and marker 24, margin 24 and padding 24 put the text at 48, and
  // a text-indent of -24 pulls the first line back to 24. Otherwise the margin alone places the
  // text.
  if (v < 0)
    return "text-indent: " + RVCSSSize(RVStyle, v) + "; " + padding + ": " + RVCSSSize(RVStyle, LeftIndent - MarkerIndent) +
           "; " + margin + ": " + RVCSSSize(RVStyle, MarkerIndent) + ";";
  return "text-indent: " + RVCSSSize(RVStyle, v) + "; " + margin + ": " + RVCSSSize(RVStyle, LeftIndent) + ";";
}

// With CSS, a level whose declarations are in ListBullets refers to the class by number, and any
// other carries them inline. Without CSS only the type attribute is available, so indents are
// lost.
void TRVListLevel::HTMLOpenTag(TStream* Stream, bool UseCSS, const TRVStyle* RVStyle,
                               const TRVSaveOptions& SaveOptions, const TRVHTMLListCSSList* ListBullets,
                               TRVBiDiMode BiDiMode) const {
  TRVAnsiString attr;
  if (UseCSS) {
    const TRVAnsiString css = GetHTMLOpenCSS(RVStyle, BiDiMode);
    // The match is on the exact text. The sheet's CSS is collected with an unspecified direction,
    // so a level opened right-to-left with an indent yields other text and falls back to inline
    // declarations.
    const int n = ListBullets ? ListBullets->Find(css) : -1;
    if (n >= 0)
      attr = "class=" + GetHTMLQuotedAttrValue("list" + std::to_string(n), SaveOptions);
    else
      attr = "style=\"" + css + "\"";
  } else {
    // Stays null for decimal levels, as decimal is what an ordered list shows by itself, and for
    // bullets without a known shape.
    const char* type = nullptr;
    switch (ListType) {
      case rvlstBullet:
      case rvlstUnicodeBullet: {
        static const char* const shapes[] = {nullptr, "disc", "circle", "square"};
        type = shapes[GetBulletShape()];
        break;
      }
      case rvlstLowerAlpha: type = "a"; break;
      case rvlstUpperAlpha: type = "A"; break;
      case rvlstLowerRoman: type = "i"; break;
      case rvlstUpperRoman: type = "I"; break;
      default: break;
    }
    if (type) attr = TRVAnsiString("type=\"") + type + "\"";
  }
  if (!attr.empty()) attr = " " + attr;
  // The element depends on HasNumbering alone, as it does in HTMLCloseTag; the two must use the
  // same test or the tags would not pair.
  WriteAnsi(Stream, (HasNumbering() ? "<ol" : "<ul") + attr + ">");
}

void TRVListLevel::HTMLCloseTag(TStream* Stream, bool) const { WriteAnsi(Stream, HasNumbering() ? "</ol>" : "</ul>"); }

// Writes one rule per distinct text in either of two forms: the marker's font for markers written
// as text, or the declarations of the list element. AIndex is carried from list to list by the
// caller.
void TRVListInfo::SaveCSSToStream(TStream* Stream, TRVHTMLListCSSList& Bullets, const TRVSaveCSSOptions& SaveOptions,
                                  int& AIndex, const TRVAnsiString& Title, TRVBiDiMode BiDiMode) {
  const TRVStyle* sheet = GetRVStyle();
  const bool markersAsText = SaveOptions.Contains(rvcssMarkersAsText);
  for (int i = 0; i < FLevels->Count(); ++i) {
    TRVListLevel* level = FLevels->Items(i);
    TRVAnsiString text;
    if (markersAsText) {
      // A level whose marker uses no font needs no rule in this form, and it takes no number
      // either.
      if (!level->UsesFont()) continue;
      TFont font;
      const TRVMarkerFont defaultFont;
      (level->HasFont() ? level->GetFont() : &defaultFont)->AssignTo(font);
      const TRVUnicodeString css = GetCSSFontDeclarations(font, true);
      text = SaveOptions.Contains(rvcssUTF8) ? UnicodeToUtf8(css) : UnicodeToAnsiCP(0, css);
      // Room from the marker to the start of the first line: left 48 plus first 10 less marker 24
      // gives 34. As a minimum width it lines up text after markers of different lengths. When
      // nothing is left the marker keeps its natural width.
      const TRVStyleLength width = level->LeftIndent + level->FirstIndent - level->MarkerIndent;
      if (width > 0)
        text += " display: inline-block; text-indent: " + RVCSSSize(sheet, 0) + "; min-width: " + RVCSSSize(sheet, width) + ";";
    } else {
      text = level->GetHTMLOpenCSS(sheet, BiDiMode);
    }
    // Add runs first, so a null stream still collects the texts. A repeated text writes no rule
    // and does not advance AIndex, which keeps AIndex equal to the text's position in Bullets,
    // provided both started empty and at zero.
    if (!Bullets.Add(text) || !Stream) continue;
    // The title goes out only with the first rule, so a sheet that needs no list rules gets no
    // stray heading.
    if (AIndex == 0) WriteAnsi(Stream, Title + "\r\n");
    WriteAnsi(Stream, (markersAsText ? "span.bullet" : ".list") + std::to_string(AIndex) + " {" + text + "}\r\n");
    ++AIndex;
  }
}

// One index runs through all the lists, so class numbers do not start again with each list.
// Bullets should be empty at the start, since numbering begins at 0 here while HTMLOpenTag counts
// from the beginning of the collection.
void TRVListInfos::SaveCSSToStream(TStream* Stream, TRVHTMLListCSSList& Bullets, const TRVSaveCSSOptions& SaveOptions,
                                   const TRVAnsiString& Title) {
  int index = 0;
  for (int i = 0; i < Count(); ++i) Items(i)->SaveCSSToStream(Stream, Bullets, SaveOptions, index, Title, rvbdUnspecified);
}
