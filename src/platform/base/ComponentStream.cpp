/*
 * Turns a tree of components into a tagged binary form and back. A component is stored as its
 * class name, its name, a list of named properties and a list of child components, with an end
 * marker after each list; a property value is a one-byte type tag followed by its data. TWriter
 * takes properties from the class's property table and then from DefineProperties, and TReader
 * looks names up in the same two places. What the writer emits must therefore stay in step with
 * both the reading methods and SkipValue, which has to know the length of every kind of value. The
 * reader peeks at tags by stepping back one byte, so its stream must be able to seek.
 */
#include "platform/base/ComponentStream.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "platform/base/NLS.h"
#include "platform/base/Ownership.h"

namespace {

// Nesting deeper than this (lists in lists, collections in collections) is taken as bad data
// rather than risking the stack.
constexpr int MaxDepth = 200;

const char Signature[4] = {'T', 'P', 'F', '0'};

// For data whose structure cannot be followed; a value that is well formed but of the wrong kind
// goes through PropValueError instead.
[[noreturn]] void InvalidStream() { throw EReadError(u"Invalid stream format"); }

// Counts one level of nesting for as long as it lives.
class TDepthGuard {
 public:
  explicit TDepthGuard(int& depth) : FDepth(depth) {
    // Level 200 is accepted and level 201 raises. The count is taken back before the throw because
    // the destructor does not run for an object whose constructor failed.
    if (++FDepth > MaxDepth) {
      --FDepth;
      InvalidStream();
    }
  }
  ~TDepthGuard() { --FDepth; }
  // A copy would lower the shared counter a second time when destroyed.
  TDepthGuard(const TDepthGuard&) = delete;
  TDepthGuard& operator=(const TDepthGuard&) = delete;

 private:
  // Refers to the reader's own counter, so components, collections and skipped values all add to
  // one depth.
  int& FDepth;
};

// The 255-byte limit in WriteStr applies to these UTF-8 bytes, not to the characters of the name.
std::string NameToBytes(const UnicodeString& s) { return UnicodeToUtf8(s); }

}  // namespace

// ---- 80-bit extended values -----------------------------------------------------------------

void ExtendedToBytes(long double value, std::uint8_t out[10]) {
  // Layout of the result: 64 mantissa bits with an explicit integer bit, low byte first, then a
  // 15-bit exponent biased by 16383 with the sign above it. For 1.0, frexp gives 0.5 and e = 1,
  // the mantissa becomes 2^63 and the exponent 1 - 1 + 16383 = 0x3FFF, so the bytes are seven
  // times 00, then 80 FF 3F.
  std::uint64_t mantissa = 0;
  unsigned exponent = 0;
  // signbit, unlike a comparison with zero, also sees the sign of -0.0.
  const bool negative = std::signbit(value);
  if (std::isnan(value)) {
    exponent = 0x7FFF;
    mantissa = 0xC000000000000000ull;
  } else if (std::isinf(value)) {
    exponent = 0x7FFF;
    mantissa = 0x8000000000000000ull;
  } else if (value != 0) {
    int e = 0;
    const long double m = std::frexp(std::fabs(value), &e);  // m in [0.5, 1)
    // Top 64 bits of the mantissa; a wider long double is rounded to nearest.
    long double scaled = std::ldexp(m, 64);
    long double whole = std::nearbyint(scaled);
    // A fraction just below 1 can round up to 2^64, which does not fit 64 bits; 2^63 with the
    // exponent raised by one is the same value.
    if (whole >= std::ldexp(1.0L, 64)) {  // rounding carried into a new bit
      whole = std::ldexp(1.0L, 63);
      ++e;
    }
    // The mantissa is converted as two halves, each below 2^32, and put together with integer
    // operations.
    const long double high = std::floor(std::ldexp(whole, -32));
    const long double low = whole - std::ldexp(high, 32);
    mantissa = (static_cast<std::uint64_t>(high) << 32) | static_cast<std::uint64_t>(low);
    int biased = e - 1 + 16383;
    // An exponent too large for the field is stored as infinity.
    if (biased >= 0x7FFF) {
      exponent = 0x7FFF;
      mantissa = 0x8000000000000000ull;
    } else if (biased <= 0) {
      // Denormal: exponent field 0 stands for 2^-16382 with no integer bit.
      const int shift = 1 - biased;
      // A biased exponent of 0 shifts by 1, which moves the integer bit out of its place; the bits
      // shifted out are dropped. Shifting a 64-bit value by 64 or more is undefined in C++, hence
      // the explicit zero.
      mantissa = shift >= 64 ? 0 : mantissa >> shift;
      exponent = 0;
    } else {
      exponent = static_cast<unsigned>(biased);
    }
  }
  for (int i = 0; i < 8; ++i) out[i] = static_cast<std::uint8_t>(mantissa >> (8 * i));
  const unsigned se = exponent | (negative ? 0x8000u : 0u);
  out[8] = static_cast<std::uint8_t>(se & 0xFF);
  out[9] = static_cast<std::uint8_t>(se >> 8);
}

long double BytesToExtended(const std::uint8_t in[10]) {
  std::uint64_t mantissa = 0;
  for (int i = 0; i < 8; ++i) mantissa |= static_cast<std::uint64_t>(in[i]) << (8 * i);
  const unsigned se = static_cast<unsigned>(in[8]) | (static_cast<unsigned>(in[9]) << 8);
  const bool negative = (se & 0x8000u) != 0;
  const int exponent = static_cast<int>(se & 0x7FFFu);
  long double v;
  if (exponent == 0x7FFF) {
    // The shift drops the integer bit, so infinity is recognised by an empty fraction;
    // 0xC000000000000000 still leaves a bit and gives NaN.
    v = (mantissa << 1) == 0 ? std::numeric_limits<long double>::infinity()
                             : std::numeric_limits<long double>::quiet_NaN();
  } else {
    const long double m = std::ldexp(static_cast<long double>(mantissa >> 32), 32) +
                          static_cast<long double>(mantissa & 0xFFFFFFFFull);
    // The mantissa counts units of 2^-63, which explains the extra 63. Exponent field 0 scales
    // like field 1, matching the denormals written above. For 1.0 this is 2^63 times 2^(16383 -
    // 16383 - 63).
    v = std::ldexp(m, (exponent == 0 ? 1 : exponent) - 16383 - 63);
  }
  return negative ? -v : v;
}

// ---- TWriter --------------------------------------------------------------------------------

void TWriter::Write(const void* buffer, std::int64_t count) { FStream->WriteBuffer(buffer, count); }

// The tag that goes before a value. Names written by WriteStr have none, so a reader must know
// from the position whether a name or a value comes next.
void TWriter::WriteValue(TValueType value) {
  const std::uint8_t b = value;
  Write(&b, 1);
}

void TWriter::WriteStr(const std::string& value) {
  // The length goes into one byte, so a longer name is refused before anything of it is written.
  if (value.size() > 255) throw EWriteError(u"Name too long for the stream");
  const std::uint8_t len = static_cast<std::uint8_t>(value.size());
  Write(&len, 1);
  Write(value.data(), static_cast<std::int64_t>(value.size()));
}

void TWriter::WriteBoolean(bool value) { WriteValue(value ? vaTrue : vaFalse); }

// Takes the narrowest of three sizes that holds the value: 127 needs one data byte, 128 needs two
// and 40000 needs four.
void TWriter::WriteInteger(std::int32_t value) {
  if (value >= -128 && value <= 127) {
    WriteValue(vaInt8);
    const std::int8_t v = static_cast<std::int8_t>(value);
    Write(&v, 1);
  } else if (value >= -32768 && value <= 32767) {
    WriteValue(vaInt16);
    const std::int16_t v = static_cast<std::int16_t>(value);
    Write(&v, 2);
  } else {
    WriteValue(vaInt32);
    Write(&value, 4);
  }
}

void TWriter::WriteInteger(std::int64_t value) {
  // Values in the 32-bit range use the shorter forms, so vaInt64 appears only for values that need
  // it. ReadInteger counts on this when it refuses that tag.
  if (value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max()) {
    WriteInteger(static_cast<std::int32_t>(value));
    return;
  }
  WriteValue(vaInt64);
  Write(&value, 8);
}

void TWriter::WriteFloat(long double value) {
  std::uint8_t b[10];
  ExtendedToBytes(value, b);
  WriteValue(vaExtended);
  Write(b, 10);
}

void TWriter::WriteSingle(float value) {
  WriteValue(vaSingle);
  Write(&value, 4);
}

void TWriter::WriteDouble(double value) {
  WriteValue(vaDouble);
  Write(&value, 8);
}

void TWriter::WriteCurrency(long double value) {
  // Stored as a whole number of ten-thousandths, rounded to nearest: 1.23456 is written as 12346
  // and comes back as 1.2346.
  const std::int64_t v = static_cast<std::int64_t>(std::llround(value * 10000.0L));
  WriteValue(vaCurrency);
  Write(&v, 8);
}

void TWriter::WriteDate(TDateTime value) {
  WriteValue(vaDate);
  Write(&value, 8);
}

// Four words have tags of their own and are recognised in any letter case; ReadIdent gives them
// back in the fixed spelling used here.
void TWriter::WriteIdent(const UnicodeString& ident) {
  if (SameTextAscii(ident, u"False"))
    WriteValue(vaFalse);
  else if (SameTextAscii(ident, u"True"))
    WriteValue(vaTrue);
  else if (SameTextAscii(ident, u"Null"))
    WriteValue(vaNull);
  else if (SameTextAscii(ident, u"nil"))
    WriteValue(vaNil);
  else {
    WriteValue(vaIdent);
    WriteStr(NameToBytes(ident));
  }
}

void TWriter::WriteString(const UnicodeString& value) {
  const std::string utf8 = UnicodeToUtf8(value);
  // Picks the form with fewer bytes. "abc" takes 3 bytes against 6 and goes out as UTF-8; three
  // Chinese characters take 9 against 6 and go out as UTF-16. A tie, which includes the empty
  // string, is written as a wide string.
  if (utf8.size() < value.size() * 2) {
    WriteUTF8String(utf8);
  } else {
    WriteWideString(value);
  }
}

void TWriter::WriteWideString(const UnicodeString& value) {
  WriteValue(vaWString);
  // The length counts UTF-16 code units, not bytes; ReadString doubles it.
  const std::int32_t len = static_cast<std::int32_t>(value.size());
  Write(&len, 4);
  const std::string bytes = UnicodeToUtf16LE(value);
  Write(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

void TWriter::WriteAnsiString(const std::string& value) {
  // Up to 255 bytes fit behind a one-byte length; longer text needs the form with a 32-bit length.
  if (value.size() <= 255) {
    WriteValue(vaString);
    WriteStr(value);
  } else {
    WriteValue(vaLString);
    const std::int32_t len = static_cast<std::int32_t>(value.size());
    Write(&len, 4);
    Write(value.data(), len);
  }
}

void TWriter::WriteUTF8String(const std::string& value) {
  WriteValue(vaUTF8String);
  const std::int32_t len = static_cast<std::int32_t>(value.size());
  Write(&len, 4);
  Write(value.data(), len);
}

void TWriter::WriteSet(const std::vector<UnicodeString>& memberNames) {
  WriteValue(vaSet);
  for (const UnicodeString& n : memberNames)
    if (!n.empty()) WriteStr(NameToBytes(n));
  WriteStr(std::string());
}

// The data is collected in memory first, since its length has to be written ahead of it.
void TWriter::WriteBinary(const TStreamProc& writeData) {
  TMemoryStream data;
  writeData(data);
  if (data.GetSize() > std::numeric_limits<std::int32_t>::max()) throw EWriteError(u"Binary property too large");
  WriteValue(vaBinary);
  const std::int32_t len = static_cast<std::int32_t>(data.GetSize());
  Write(&len, 4);
  Write(data.Memory(), len);
}

// The prefix holds the path of the enclosing objects: with "Font." in FPropPath, the property Size
// is written as "Font.Size", which ReadProperty takes apart again.
void TWriter::WritePropName(const UnicodeString& name) { WriteStr(FPropPath + NameToBytes(name)); }

// A class describes an extra property once, with a reader and a writer procedure; this side
// ignores the reader. Without data not even the name is written, so a later read leaves the
// property alone.
void TWriter::DefineProperty(const UnicodeString& name, const TReaderProc&, const TWriterProc& writeData,
                             bool hasData) {
  if (!hasData || !writeData) return;
  WritePropName(name);
  writeData(*this);
}

void TWriter::DefineBinaryProperty(const UnicodeString& name, const TStreamProc&, const TStreamProc& writeData,
                                   bool hasData) {
  if (!hasData || !writeData) return;
  WritePropName(name);
  WriteBinary(writeData);
}

void TWriter::WriteSignature() { Write(Signature, 4); }

// The only entry that writes the signature; ReadRootComponent expects it, while ReadComponent
// reads a component without one.
void TWriter::WriteRootComponent(TComponent* root) {
  FRoot = root;
  WriteSignature();
  WriteComponent(root);
}

void TWriter::WriteComponent(TComponent* component) {
  if (!component) return;
  // The first component written becomes the root when none was set; GetChildren is given that root
  // for the whole tree.
  if (!FRoot) FRoot = component;
  component->FState.Include(csWriting);
  try {
    WriteStr(NameToBytes(component->ClassName()));
    WriteStr(NameToBytes(component->GetName()));
    const std::string savedPath = FPropPath;
    // Property names are relative to the component that holds them, so a path of an enclosing
    // object must not leak into this one.
    FPropPath.clear();
    WriteProperties(component);
    FPropPath = savedPath;
    // The first end marker closes the properties and the second the children. Both are written
    // even when a list is empty or IgnoreChildren is set, because the reader expects two.
    WriteListEnd();
    WriteChildren(component);
    WriteListEnd();
  } catch (...) {
    component->FState.Exclude(csWriting);
    throw;
  }
  component->FState.Exclude(csWriting);
}

void TWriter::WriteChildren(TComponent* component) {
  if (IgnoreChildren) return;
  component->GetChildren([this](TComponent* child) { WriteComponent(child); }, FRoot);
}

// Goes through the declared properties first and then lets the instance add its own. For a nested
// object both parts get the current path prefix.
void TWriter::WriteProperties(TPersistent* instance) {
  instance->ClassInfo().ForEachProperty([&](const TPropInfo& prop) {
    if (prop.IsStored(*instance)) WriteProperty(instance, prop);
  });
  instance->DefineProperties(*this);
}

void TWriter::WriteProperty(TPersistent* instance, const TPropInfo& prop) {
  switch (prop.Kind) {
    case TPropKind::Object: {
      TPersistent* obj = prop.GetObject(*instance);
      // Nothing has been written for the property yet, so returning here leaves no name without a
      // value.
      if (!obj || dynamic_cast<TComponent*>(obj)) return;  // references to components are not streamed
      if (auto* coll = dynamic_cast<TCollection*>(obj)) {
        WritePropName(prop.Name);
        WriteCollection(coll);
        return;
      }
      const std::string saved = FPropPath;
      // A nested object has no value of its own in the stream: its properties are written one by
      // one under dotted names. The path is put back on failure too, so that the writer does not
      // keep a stale prefix.
      FPropPath += NameToBytes(prop.Name) + ".";
      try {
        WriteProperties(obj);
      } catch (...) {
        FPropPath = saved;
        throw;
      }
      FPropPath = saved;
      return;
    }
    case TPropKind::Integer:
      WritePropName(prop.Name);
      WriteInteger(static_cast<std::int32_t>(prop.GetOrd(*instance)));
      return;
    case TPropKind::Int64:
      WritePropName(prop.Name);
      WriteInteger(static_cast<std::int64_t>(prop.GetOrd(*instance)));
      return;
    case TPropKind::Boolean:
      WritePropName(prop.Name);
      WriteBoolean(prop.GetOrd(*instance) != 0);
      return;
    case TPropKind::Enumeration: {
      WritePropName(prop.Name);
      const std::int64_t v = prop.GetOrd(*instance);
      const UnicodeString name = prop.NameOf(static_cast<int>(v));
      // A value without a name is kept as its number; the reader accepts a number only within the
      // range of known names.
      if (name.empty())
        WriteInteger(static_cast<std::int64_t>(v));
      else
        WriteIdent(name);
      return;
    }
    case TPropKind::Set: {
      WritePropName(prop.Name);
      std::vector<UnicodeString> names;
      for (int m : prop.GetSet(*instance)) names.push_back(prop.NameOf(m));
      WriteSet(names);
      return;
    }
    case TPropKind::Float: {
      WritePropName(prop.Name);
      const long double v = prop.GetFloat(*instance);
      switch (prop.FloatType) {
        case ftSingle: WriteSingle(static_cast<float>(v)); break;
        case ftCurrency: WriteCurrency(v); break;
        case ftDate: WriteDate(static_cast<double>(v)); break;
        default: WriteFloat(v); break;
      }
      return;
    }
    case TPropKind::String:
      WritePropName(prop.Name);
      WriteString(prop.GetStr(*instance));
      return;
    case TPropKind::AnsiString:
      WritePropName(prop.Name);
      WriteAnsiString(prop.GetAnsi(*instance));
      return;
  }
}

void TWriter::WriteCollection(TCollection* value) {
  // Items are unnamed lists of properties between begin and end markers, followed by the end of
  // the collection. The path is cleared because names inside an item are relative to the item. A
  // null collection is written as an empty one.
  WriteValue(vaCollection);
  const std::string saved = FPropPath;
  FPropPath.clear();
  try {
    if (value)
      for (int i = 0; i < value->Count(); ++i) {
        WriteListBegin();
        WriteProperties(value->GetItem(i));
        WriteListEnd();
      }
  } catch (...) {
    FPropPath = saved;
    throw;
  }
  FPropPath = saved;
  WriteListEnd();
}

// ---- TReader --------------------------------------------------------------------------------

void TReader::Read(void* buffer, std::int64_t count) {
  // An empty read returns early, so callers may pass the null buffer of an empty block.
  if (count <= 0) return;
  FStream->ReadBuffer(buffer, count);
}

TValueType TReader::ReadValue() {
  std::uint8_t b = 0;
  Read(&b, 1);
  return static_cast<TValueType>(b);
}

// Peeks: the stream is back at the tag afterwards, so the typed reading method can be called next.
TValueType TReader::NextValue() {
  const TValueType v = ReadValue();
  FStream->Seek(-1, soCurrent);
  return v;
}

void TReader::PropValueError() { throw EReadError(u"Invalid property value"); }

void TReader::CheckValue(TValueType expected) {
  if (ReadValue() != expected) {
    // The tag is put back before raising, so the stream stands at the value that was refused.
    FStream->Seek(-1, soCurrent);
    PropValueError();
  }
}

void TReader::ReadListBegin() { CheckValue(vaList); }

void TReader::ReadListEnd() { CheckValue(vaNull); }

void TReader::SkipBytes(std::int64_t count) {
  // Seeking past the end is allowed by streams and would hide truncated data, so the distance is
  // checked first.
  if (count < 0 || count > FStream->GetSize() - FStream->GetPosition()) InvalidStream();
  FStream->Seek(count, soCurrent);
}

namespace {

// A length of units of the given size read from the stream, checked against what the stream
// still holds.
std::int32_t ReadLength(TStream& s, std::int64_t unit) {
  std::int32_t len = 0;
  s.ReadBuffer(&len, 4);
  // Checked before the caller allocates, so a damaged length cannot ask for more than the stream
  // holds. The product is 64-bit: a length of 2000000000 with unit 2 gives 4000000000 and does not
  // overflow.
  if (len < 0 || static_cast<std::int64_t>(len) * unit > s.GetSize() - s.GetPosition()) InvalidStream();
  return len;
}

// Bytes behind a 32-bit length.
std::string ReadLongBytes(TStream& s) {
  std::string r(static_cast<std::size_t>(ReadLength(s, 1)), '\0');
  if (!r.empty()) s.ReadBuffer(r.data(), static_cast<std::int64_t>(r.size()));
  return r;
}

}  // namespace

std::string TReader::ReadStr() {
  std::uint8_t len = 0;
  Read(&len, 1);
  std::string s(len, '\0');
  Read(s.data(), len);
  return s;
}

bool TReader::ReadBoolean() {
  const TValueType v = ReadValue();
  if (v == vaTrue) return true;
  if (v == vaFalse) return false;
  FStream->Seek(-1, soCurrent);
  PropValueError();
}

std::int64_t TReader::ReadIntegerValue(TValueType type) {
  // The parameter's type sets both the number of bytes read and the sign extension: the byte FF
  // under vaInt8 gives -1.
  const auto read = [this](auto v) -> std::int64_t {
    Read(&v, sizeof v);
    return v;
  };
  switch (type) {
    case vaInt8: return read(std::int8_t{});
    case vaInt16: return read(std::int16_t{});
    case vaInt32: return read(std::int32_t{});
    case vaInt64: return read(std::int64_t{});
    default:
      FStream->Seek(-1, soCurrent);
      PropValueError();
  }
}

std::int32_t TReader::ReadInteger() {
  const TValueType t = ReadValue();
  // A 64-bit value is refused instead of being cut down to 32 bits.
  if (t == vaInt64) {
    FStream->Seek(-1, soCurrent);
    PropValueError();
  }
  return static_cast<std::int32_t>(ReadIntegerValue(t));
}

std::int64_t TReader::ReadInt64() { return ReadIntegerValue(ReadValue()); }

// Accepts every floating form and plain integers, whatever the property's own type. A property can
// therefore change, say, from integer to double and still load older data.
long double TReader::ReadFloat() {
  const TValueType t = ReadValue();
  switch (t) {
    case vaExtended: {
      std::uint8_t b[10];
      Read(b, 10);
      return BytesToExtended(b);
    }
    case vaDouble:
    case vaDate: {
      double d = 0;
      Read(&d, 8);
      return d;
    }
    case vaSingle: {
      float f = 0;
      Read(&f, 4);
      return f;
    }
    case vaCurrency: {
      std::int64_t c = 0;
      Read(&c, 8);
      // Undoes the scaling of WriteCurrency: 12346 becomes 1.2346.
      return static_cast<long double>(c) / 10000.0L;
    }
    default:
      return static_cast<long double>(ReadIntegerValue(t));
  }
}

float TReader::ReadSingle() { return static_cast<float>(ReadFloat()); }

double TReader::ReadDouble() { return static_cast<double>(ReadFloat()); }

long double TReader::ReadCurrency() { return ReadFloat(); }

TDateTime TReader::ReadDate() { return static_cast<TDateTime>(ReadFloat()); }

UnicodeString TReader::ReadIdent() {
  switch (ReadValue()) {
    case vaIdent: return Utf8ToUnicode(ReadStr());
    case vaFalse: return u"False";
    case vaTrue: return u"True";
    case vaNil: return u"nil";
    case vaNull: return u"Null";
    default:
      FStream->Seek(-1, soCurrent);
      PropValueError();
  }
}

std::string TReader::ReadAnsiString() {
  const TValueType t = ReadValue();
  switch (t) {
    case vaString: return ReadStr();
    case vaLString: return ReadLongBytes(*FStream);
    case vaWString:
    case vaUTF8String:
      // Wide and UTF-8 text is left to ReadString, which hands the other two forms back here. Each
      // method decodes its own tags directly, so the calls do not circle.
      FStream->Seek(-1, soCurrent);
      return UnicodeToAnsiString(ReadString());
    default:
      FStream->Seek(-1, soCurrent);
      PropValueError();
  }
}

UnicodeString TReader::ReadString() {
  const TValueType t = ReadValue();
  switch (t) {
    case vaString:
    case vaLString:
      FStream->Seek(-1, soCurrent);
      return AnsiStringToUnicode(ReadAnsiString());
    case vaUTF8String: return Utf8ToUnicode(ReadLongBytes(*FStream));
    case vaWString: {
      // The length is in code units, so each one is checked and read as two bytes.
      const std::int32_t len = ReadLength(*FStream, 2);
      std::string bytes(static_cast<std::size_t>(len) * 2, '\0');
      Read(bytes.data(), static_cast<std::int64_t>(bytes.size()));
      return Utf16LEToUnicode(bytes);
    }
    default:
      FStream->Seek(-1, soCurrent);
      PropValueError();
  }
}

std::vector<std::string> TReader::ReadSet() {
  CheckValue(vaSet);
  std::vector<std::string> names;
  for (;;) {
    std::string n = ReadStr();
    if (n.empty()) break;
    names.push_back(std::move(n));
  }
  return names;
}

void TReader::ReadBinary(const TStreamProc& readData) {
  CheckValue(vaBinary);
  const std::int32_t len = ReadLength(*FStream, 1);
  TMemoryStream data;
  // The value is copied into a stream of its own. However much readData consumes, the main stream
  // already stands after the value.
  data.SetSize(len);
  Read(data.Memory(), len);
  data.SetPosition(0);
  if (readData) readData(data);
}

// Steps over one value without storing it, so that reading can go on after a property that was
// refused. Every tag the writer can produce needs a case here, or the reader would lose its place.
void TReader::SkipValue() {
  TDepthGuard depth(FDepth);
  const TValueType t = ReadValue();
  switch (t) {
    case vaNull:
    case vaFalse:
    case vaTrue:
    case vaNil:
      break;
    case vaList:
      while (!EndOfList()) SkipValue();
      ReadListEnd();
      break;
    case vaInt8: SkipBytes(1); break;
    case vaInt16: SkipBytes(2); break;
    case vaInt32:
    case vaSingle: SkipBytes(4); break;
    case vaInt64:
    case vaDouble:
    case vaDate:
    case vaCurrency: SkipBytes(8); break;
    case vaExtended: SkipBytes(10); break;
    case vaString:
    case vaIdent: ReadStr(); break;
    case vaLString:
    case vaUTF8String:
    case vaBinary: SkipBytes(ReadLength(*FStream, 1)); break;
    case vaWString: SkipBytes(static_cast<std::int64_t>(ReadLength(*FStream, 2)) * 2); break;
    case vaSet:
      // Reads member names up to the empty one that ends the set.
      while (!ReadStr().empty()) {
      }
      break;
    case vaCollection:
      while (!EndOfList()) {
        const TValueType n = NextValue();
        // An item may carry an integer in front of its list; it is read and dropped, as in
        // ReadCollection.
        if (n == vaInt8 || n == vaInt16 || n == vaInt32) ReadInteger();
        ReadListBegin();
        while (!EndOfList()) {
          ReadStr();
          SkipValue();
        }
        ReadListEnd();
      }
      ReadListEnd();
      break;
    default:
      InvalidStream();
  }
}

void TReader::DefineProperty(const UnicodeString& name, const TReaderProc& readData, const TWriterProc&, bool) {
  // Called once for each property a class defines, while ReadProperty looks for the one in
  // FPropName. The first match takes the value, and FCanHandle keeps later definitions from
  // reading again.
  if (FCanHandle || !readData || !SameTextAscii(name, FPropName)) return;
  FCanHandle = true;
  readData(*this);
}

void TReader::DefineBinaryProperty(const UnicodeString& name, const TStreamProc& readData, const TStreamProc&,
                                   bool) {
  if (FCanHandle || !readData || !SameTextAscii(name, FPropName)) return;
  FCanHandle = true;
  ReadBinary(readData);
}

void TReader::PropertyError(const UnicodeString& message, std::int64_t valueStart) {
  bool handled = false;
  if (OnError) OnError(*this, message, handled);
  if (!handled) throw EReadError(message);
  // The failed attempt may have stopped anywhere inside the value, so skipping restarts from its
  // first byte.
  FStream->Seek(valueStart, soBeginning);
  SkipValue();
}

void TReader::ReadPropValue(TPersistent* instance, const TPropInfo& prop) {
  switch (prop.Kind) {
    case TPropKind::Integer: prop.SetOrd(*instance, ReadInteger()); return;
    case TPropKind::Int64: prop.SetOrd(*instance, ReadInt64()); return;
    case TPropKind::Boolean: prop.SetOrd(*instance, ReadBoolean() ? 1 : 0); return;
    case TPropKind::Enumeration: {
      const TValueType t = NextValue();
      int ord;
      if (t == vaInt8 || t == vaInt16 || t == vaInt32) {
        const std::int32_t v = ReadInteger();
        // A number outside the known names becomes -1, as an unknown name does below, and ends in
        // the same error.
        ord = v >= 0 && v < static_cast<std::int32_t>(prop.ValueNames.size()) ? v : -1;
      } else {
        ord = prop.OrdinalOf(ReadIdent());
      }
      if (ord < 0) PropValueError();
      prop.SetOrd(*instance, ord);
      return;
    }
    case TPropKind::Set: {
      std::vector<int> members;
      for (const std::string& n : ReadSet()) {
        const int ord = prop.OrdinalOf(Utf8ToUnicode(n));
        // All names are looked up before the property is set, so one unknown member leaves its old
        // content in place.
        if (ord < 0) PropValueError();
        members.push_back(ord);
      }
      prop.SetSet(*instance, members);
      return;
    }
    case TPropKind::Float: prop.SetFloat(*instance, ReadFloat()); return;
    case TPropKind::String: prop.SetStr(*instance, ReadString()); return;
    case TPropKind::AnsiString: prop.SetAnsi(*instance, ReadAnsiString()); return;
    case TPropKind::Object: {
      auto* coll = dynamic_cast<TCollection*>(prop.GetObject(*instance));
      // Other nested objects arrive as dotted names and are resolved in ReadProperty; only a
      // collection has a value under its own name.
      if (!coll) PropValueError();
      ReadCollection(coll);
      return;
    }
  }
}

// Finds the target of a name in three steps: the dotted path is walked to the object that holds
// the property, then its property table is searched, then its DefineProperties is asked.
void TReader::ReadProperty(TPersistent* instance) {
  const std::string name = ReadStr();
  const std::int64_t valueStart = FStream->GetPosition();
  const UnicodeString uname = Utf8ToUnicode(name);
  UnicodeString message;
  try {
    TPersistent* obj = instance;
    std::u16string_view rest = uname;
    // For "Font.Size" the first round moves obj to the Font object and leaves "Size" in rest. A
    // part that is missing, not an object or null ends the walk with an error.
    for (std::size_t dot = rest.find(u'.'); dot != std::u16string_view::npos; dot = rest.find(u'.')) {
      const TPropInfo* p = obj->ClassInfo().FindProperty(rest.substr(0, dot));
      obj = p && p->Kind == TPropKind::Object ? p->GetObject(*obj) : nullptr;
      if (!obj) throw EReadError(Format(u"Property %s does not exist", {uname}));
      rest.remove_prefix(dot + 1);
    }
    if (const TPropInfo* p = obj->ClassInfo().FindProperty(rest)) {
      ReadPropValue(obj, *p);
      return;
    }
    // Saved because a value read through DefineProperties can contain properties itself, which
    // would use the same two fields.
    const UnicodeString savedName = FPropName;
    const bool savedHandle = FCanHandle;
    FPropName = UnicodeString(rest);
    FCanHandle = false;
    try {
      obj->DefineProperties(*this);
    } catch (...) {
      FPropName = savedName;
      FCanHandle = savedHandle;
      throw;
    }
    const bool handled = FCanHandle;
    FPropName = savedName;
    FCanHandle = savedHandle;
    if (handled) return;
    message = Format(u"Property %s does not exist", {uname});
  } catch (const Exception& e) {
    // Told below as the reader's error, which OnError may skip; raised again otherwise.
    message = e.Message();
  }
  // Reached only after a failure. If the handler declines, the raised error passes through the
  // enclosing property, so an error inside a collection item may be offered to OnError once per
  // level.
  PropertyError(message, valueStart);
}

void TReader::ReadProperties(TPersistent* instance) {
  while (!EndOfList()) ReadProperty(instance);
  ReadListEnd();
}

void TReader::ReadCollection(TCollection* value) {
  CheckValue(vaCollection);
  TDepthGuard depth(FDepth);
  value->BeginUpdate();
  try {
    // Existing items are replaced only when the stream has items; an empty collection in the
    // stream leaves them as they are.
    if (!EndOfList()) value->Clear();
    while (!EndOfList()) {
      const TValueType n = NextValue();
      if (n == vaInt8 || n == vaInt16 || n == vaInt32) ReadInteger();
      TCollectionItem* item = value->Add();
      ReadListBegin();
      while (!EndOfList()) ReadProperty(item);
      ReadListEnd();
    }
    ReadListEnd();
  } catch (...) {
    // EndUpdate runs on failure as well, to balance BeginUpdate before the error goes on.
    value->EndUpdate();
    throw;
  }
  value->EndUpdate();
}

void TReader::ReadSignature() {
  char sig[4] = {};
  // Uses the plain Read, so a stream shorter than four bytes is reported as a bad format and not
  // as a read error.
  if (FStream->Read(sig, 4) != 4 || std::memcmp(sig, Signature, 4) != 0) InvalidStream();
}

// Reads one component and, by recursion, its children. A given instance is filled whatever class
// name the stream holds; otherwise the class is created by that name. The result owns the new
// component only when there is no owner to take it; in the other cases it is empty.
std::unique_ptr<TComponent> TReader::ReadComponentData(TComponent* instance, TComponent* owner,
                                                       TComponent* parent) {
  TDepthGuard depth(FDepth);
  // Optional prefix: 0xF0 plus flags; a child position follows when flag 2 is set.
  if ((NextValue() & 0xF0) == 0xF0) {
    const std::uint8_t flags = static_cast<std::uint8_t>(ReadValue());
    // A first byte of F2 is followed by an integer, which is dropped; F0 and F1 are not.
    if (flags & 0x02) ReadInteger();
  }
  const UnicodeString className = Utf8ToUnicode(ReadStr());
  const UnicodeString name = Utf8ToUnicode(ReadStr());
  std::unique_ptr<TComponent> made;
  if (!instance) {
    const TClassInfo& cls = FindClass(className);
    if (!cls.Create) throw EClassNotFound(Format(u"Class %s not found", {className}));
    std::unique_ptr<TPersistent> p = cls.Create();
    made = OwnedAs<TComponent>(p);
    if (!made) InvalidStream();
    instance = made.get();
  }
  // Must be set before the children are read, because they are inserted into FRoot as their owner.
  if (!FRoot) FRoot = instance;
  if (owner) {
    if (made)
      HandOver(std::exchange(made, nullptr), [owner](TComponent* c) { owner->InsertComponent(c); });
    else
      owner->InsertComponent(instance);
  }
  instance->SetName(name);
  instance->FState.Include(csLoading);
  instance->FState.Include(csReading);
  if (parent) instance->SetParentComponent(parent);
  // Added before its children, so the later Loaded calls reach a parent before what it contains.
  FLoaded.push_back(instance);
  while (!EndOfList()) ReadProperty(instance);
  ReadListEnd();
  while (!EndOfList()) ReadComponentData(nullptr, FRoot, instance);
  ReadListEnd();
  instance->FState.Exclude(csReading);
  return made;
}

// Fills an existing component without expecting a signature, and does not call Loaded.
void TReader::ReadComponent(TComponent* instance) {
  if (!instance) InvalidStream();
  ReadComponentData(instance, nullptr, nullptr);
}

TComponent* TReader::ReadRootComponent(TComponent* root) {
  ReadSignature();
  // Resets what an earlier read may have left, so one reader can load several roots. With a null
  // root, the first component created takes that place.
  FRoot = root;
  FLoaded.clear();
  FDepth = 0;
  std::unique_ptr<TComponent> made = ReadComponentData(root, nullptr, nullptr);
  std::vector<TComponent*> loaded;
  loaded.swap(FLoaded);
  // Loaded waits until the whole tree is read, so a component can rely on the others being there.
  // The list is local, so a Loaded that reads again with this reader does not disturb the loop.
  for (TComponent* c : loaded) c->Loaded();
  // Without a given root the caller receives the new component and must free it. Until this point
  // made owns it, so an exception from Loaded destroys it.
  return root ? root : made.release();
}
