/*
 * Checks the low-level reading and writing of RVF data: hex and raw byte forms, header fields, and
 * pictures and components stored in a stream behind a 32-bit length. Most tests write or parse a
 * table of short inputs and compare exact bytes, return values and the position where parsing
 * stopped. Valid data has to survive a round trip, while bad data has to be refused with a defined
 * result left behind. The component tests share a small panel class with children and a global
 * flag that is reset after each test.
 */
#include "engine/foundation/RVFMisc.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/foundation/RVGrHandler.h"
#include "platform/graphics/Pictures.h"
#include "support/FileSums.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace {

// Takes the length from the stream, so zero bytes are kept, and ignores the current position.
std::string Bytes(TMemoryStream& ms) {
  return std::string(static_cast<const char*>(ms.Memory()), static_cast<std::size_t>(ms.GetSize()));
}

TEST(RVFMiscTest, WritersProduceTheExactBytes) {
  struct Case {
    const char* name;
    std::function<void(TStream*)> write;
    std::string expected;
  };
  // Units are stored low byte first: U+0444 becomes 44 04. A NUL character in item text is written
  // as a question mark, 3F 00 in Unicode. Raw Unicode text ends with the unit U+2029 (29 20), the
  // other forms with CR LF. The lengths given to std::string are needed because a plain literal
  // would end at its first zero byte.
  const Case cases[] = {
      {"ansi", [](TStream* s) { WriteRVFAnsi(s, "ab"); }, "ab"},
      {"unicode", [](TStream* s) { WriteRVFUnicode(s, u"A\u0444"); }, std::string("A\0\x44\x04", 4)},
      {"line", [](TStream* s) { WriteRVFLine(s, "x y"); }, "x y\r\n"},
      {"text unicode hex", [](TStream* s) { WriteRVFItemTextLine(s, std::string("A\0\0\0", 4), true, true); },
       "41003F00\r\n"},
      {"text unicode raw",
       [](TStream* s) { WriteRVFItemTextLine(s, std::string("A\0\0\0", 4), true, false); },
       std::string("A\0?\0\x29\x20", 6)},
      // a zero high byte next to a zero low byte of the following unit is no NUL character
      {"text unicode pairs", [](TStream* s) { WriteRVFItemTextLine(s, std::string("\0\x01\x00\x02", 4), true, true); },
       "00010002\r\n"},
      {"text ansi", [](TStream* s) { WriteRVFItemTextLine(s, std::string("a\0b", 3), false, true); }, "a?b\r\n"},
      {"sized stream",
       [](TStream* s) {
         auto src = AnsiToMemoryStream("xyz");
         WriteStreamWithSize(src.get(), s);
       },
       std::string("\x03\0\0\0xyz", 7)},
      {"sized nil", [](TStream* s) { WriteStreamWithSize(nullptr, s); }, std::string(4, '\0')},
  };
  for (const Case& c : cases) {
    // A new stream for each case, so the comparison sees only what that writer produced.
    TMemoryStream ms;
    c.write(&ms);
    EXPECT_EQ(Bytes(ms), c.expected) << c.name;
  }
}

TEST(RVFMiscTest, HexFormsRoundTrip) {
  // All 256 byte values, including zero, which a string literal could not hold without an explicit
  // length.
  const std::string all = [] {
    std::string s;
    for (int i = 0; i < 256; ++i) s += static_cast<char>(i);
    return s;
  }();
  EXPECT_EQ(AnsiToHex(std::string("\x4A\xFF\x00\x10", 4)), "4AFF0010");
  EXPECT_EQ(HexToAnsi(AnsiToHex(all)), all);

  auto ms = AnsiToMemoryStream(all);
  EXPECT_EQ(ms->GetPosition(), 0);
  EXPECT_EQ(StreamToHex(ms.get()), AnsiToHex(all));

  struct Case {
    std::string hex;
    bool ok;
    std::string bytes;  // what the stream holds afterwards
  };
  // An odd number of digits is refused before the stream is touched, so it still holds "keep".
  // With a bad digit the stream already has its final size and the bytes from the bad pair on are
  // zero: "414G42" gives 41 00 00, although its last pair is valid.
  const Case cases[] = {
      {"4A4b", true, "\x4A\x4B"}, {"", true, ""}, {"4", false, "keep"}, {"4g", false, std::string(1, '\0')},
      {"414G42", false, std::string("A\0\0", 3)},
  };
  for (const Case& c : cases) {
    auto s = AnsiToMemoryStream("keep");
    EXPECT_EQ(HexToStream(c.hex, s.get()), c.ok) << c.hex;
    EXPECT_EQ(Bytes(*s), c.bytes) << c.hex;
  }
  // An odd length gives nothing at all, while a bad pair gives the bytes decoded before it.
  EXPECT_EQ(HexToAnsi("414"), "");
  EXPECT_EQ(HexToAnsi("41zz42"), "A");
}

// The decoder takes whole blocks of digits at once where it can (16 or 32 digits, the narrower
// blocks taking the rest after the wider ones): every length around the block sizes, with a bad character at every place of it (the characters next to the digit and letter
// ranges, and bytes above 127), stops at the same pair as a digit-by-digit reading and writes
// nothing beyond it.
TEST(RVFMiscTest, HexPairsDecodeAsDigitByDigitAndStopAtTheFirstBadPair) {
  // The digit-by-digit reading that the decoder is compared with; -1 means no hex digit.
  const auto value = [](char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  const std::string digits = "0123456789abcdefABCDEF";
  const char bad[] = {'/', ':', '@', 'G', '`', 'g', ' ', '\0', '\x80', '\xC6', '\xFF'};
  std::uint32_t seed = 7;
  // 72 pairs are 144 digits, which is four blocks of 32 and one of 16, so each block width and the
  // leftovers after it are reached.
  for (std::size_t pairs = 0; pairs <= 72; ++pairs) {
    std::string hex(2 * pairs, '0');
    // A fixed seed makes a failure repeatable. The unsigned arithmetic wraps by definition, and
    // the upper bits are used because the low bits of such a generator repeat quickly.
    for (char& c : hex) c = digits[((seed = seed * 1103515245u + 12345u) >> 16) % digits.size()];
    // The last round, with at equal to the size, leaves the digits intact and tests the full
    // decode.
    for (std::size_t at = 0; at <= hex.size(); ++at) {
      std::string h = hex;
      if (at < h.size()) h[at] = bad[at % sizeof bad];
      std::size_t expectCount = 0;
      std::string expect;
      // A bad character spoils its whole pair. At position 5 it is in pair 2, so pairs 0 and 1 are
      // expected and the count is 2.
      while (expectCount < pairs && value(h[2 * expectCount]) >= 0 && value(h[2 * expectCount + 1]) >= 0) {
        expect.push_back(static_cast<char>(value(h[2 * expectCount]) * 16 + value(h[2 * expectCount + 1])));
        ++expectCount;
      }
      // The filler and the 8 spare bytes show any write beyond the returned count, including one
      // made by storing a whole block that holds a bad pair.
      std::string out(pairs + 8, '#');
      const std::size_t n = DecodeHexPairs(h.data(), pairs, reinterpret_cast<std::uint8_t*>(out.data()));
      ASSERT_EQ(n, expectCount) << h;
      EXPECT_EQ(out.substr(0, n), expect) << h;
      EXPECT_EQ(out.substr(n), std::string(pairs + 8 - n, '#')) << h;
      EXPECT_EQ(HexToAnsi(h), expect) << h;
      // The stream starts longer than the result, so HexToStream also has to cut it down to the
      // number of pairs.
      auto s = AnsiToMemoryStream(std::string(2 * pairs + 3, 'k'));
      EXPECT_EQ(HexToStream(h, s.get()), n == pairs) << h;
      EXPECT_EQ(Bytes(*s), expect + std::string(pairs - n, '\0')) << h;
    }
  }
}

TEST(RVFMiscTest, UnicodeHexUsesFourDigitsPerUnit) {
  // The character beyond U+FFFF takes two units, D83D and DE00. That makes five units and twenty
  // digits.
  const TRVUnicodeString text = u"A\u043f\U0001F600\uFFFF";
  EXPECT_EQ(UnicodeToHexAnsi(text), "0041043FD83DDE00FFFF");
  EXPECT_EQ(UnicodeToHexUnicode(text), u"0041043FD83DDE00FFFF");
  TRVUnicodeString back;
  EXPECT_TRUE(HexToUnicode(TRVRawByteString("0041043fd83dde00ffff"), back));
  EXPECT_EQ(back, text);
  EXPECT_TRUE(HexToUnicode(UnicodeToHexUnicode(text), back));
  EXPECT_EQ(back, text);
  // Two kinds of error: a length that is no multiple of four, and a character that is no digit.
  // Either way the old text must be cleared.
  for (const char* bad : {"004", "00410", "0G41", "00 41"}) {
    back = u"old";
    EXPECT_FALSE(HexToUnicode(TRVRawByteString(bad), back)) << bad;
    EXPECT_TRUE(back.empty()) << bad;
  }
  EXPECT_TRUE(HexToUnicode(TRVRawByteString(), back));
  EXPECT_TRUE(back.empty());
}

TEST(RVFMiscTest, IntegerFieldsOfTheHeader) {
  struct Case {
    std::string line;
    bool ok;
    int value;
    std::string rest;
  };
  // A number ends at a space or at the end of the line, and exactly one space is consumed: "1  2"
  // leaves " 2". On failure the pointer stays where it was. 4294967297 is 2^32 + 1 and would wrap
  // to 1 in 32 bits, so it has to be refused. The smallest int is written as a subtraction because
  // 2147483648 does not fit an int.
  const Case cases[] = {
      {"-12 x", true, -12, "x"}, {"12x", false, 0, "12x"}, {"", false, 0, ""},   {"7", true, 7, ""},
      {"- 5", true, 0, "5"},     {"-", true, 0, ""},       {"x1", false, 0, "x1"}, {"0 0", true, 0, "0"},
      {"2147483647", true, 2147483647, ""},                {"4294967297", false, 0, "4294967297"},  // out of range
      {"-2147483648", true, -2147483647 - 1, ""}, {"2147483648", false, 0, "2147483648"},          {"1  2", true, 1, " 2"},
  };
  for (const Case& c : cases) {
    const char* p = c.line.c_str();
    int n = 0;
    EXPECT_EQ(ReadRVFInteger(p, n), c.ok) << c.line;
    if (c.ok) {
      EXPECT_EQ(n, c.value) << c.line;
    }
    EXPECT_EQ(std::string(p), c.rest) << c.line;

    // Widening byte by byte is enough because the lines are plain ASCII. The string must stay
    // alive while w points into it.
    const std::u16string wide(c.line.begin(), c.line.end());
    const char16_t* w = wide.c_str();
    n = 0;
    EXPECT_EQ(ReadRVFIntegerW(w, n), c.ok) << c.line;
    if (c.ok) {
      EXPECT_EQ(n, c.value) << c.line;
    }
  }
}

TEST(RVFMiscTest, WordAndQuotedFieldsOfTheHeader) {
  // Each successful read moves p past the word and the space after it, and at the end of the line
  // the read fails.
  const char* p = "abc def";
  TRVRawByteString s;
  EXPECT_TRUE(ReadRVFWord(p, s));
  EXPECT_EQ(s, "abc");
  EXPECT_TRUE(ReadRVFWord(p, s));
  EXPECT_EQ(s, "def");
  EXPECT_FALSE(ReadRVFWord(p, s));

  struct Case {
    std::string line;
    bool quotes;
    bool ok;
    TRVUnicodeString value;
    std::string rest;
  };
  // A bare 0 is the empty string, while a quoted "0" is the text 0. Inside quotes a doubled quote
  // stands for one, and the bytes 1 and 2 become CR and LF. A leading space makes the read fail,
  // but unlike the integer reader it has already moved past that space.
  const Case cases[] = {
      {"\"a\"\"b\" 5", true, true, u"a\"b", "5"},
      {"0 5", true, true, u"", "5"},
      {"0", false, true, u"", ""},       // the empty field at the line's end
      {"05 x", true, true, u"05", "x"},  // a word that only begins with 0
      {"\"0\" 5", true, true, u"0", "5"},
      {"\"\" 5", true, true, u"", "5"},
      {"\"a b\"", false, true, u"\"a", "b\""},  // quotes not allowed: a word
      {"\"open", true, true, u"open", ""},      // the line ends before the closing quote
      {"\xD0\xBF\x01\x02z end", true, true, u"\u043f\r\nz", "end"},
      {" x", true, false, u"", "x"},
  };
  for (const Case& c : cases) {
    const char* q = c.line.c_str();
    // The old text must be replaced on success, also when the field is empty.
    TRVUnicodeString v = u"unchanged";
    // The strings are marked as UTF-8 here, so code page 1252 is not used: D0 BF reads as the
    // single character U+043F.
    EXPECT_EQ(ReadRVFStringField(q, false, c.quotes, 1252, true, v), c.ok) << c.line;
    if (c.ok) {
      EXPECT_EQ(v, c.value) << c.line;
    }
    EXPECT_EQ(std::string(q), c.rest) << c.line;
  }
  // Without the UTF-8 mark strings are in the given code page.
  const char* cp = "\"\xEF\xF0\xE8\"";
  TRVUnicodeString v;
  EXPECT_TRUE(ReadRVFStringField(cp, false, true, 1251, false, v));
  EXPECT_EQ(v, u"\u043f\u0440\u0438");
}

TEST(RVFMiscTest, StringFieldsKeepToOneLine) {
  const TRVUnicodeString tag = u"line one\r\nsay \"two\"\n\u00e9";
  const TRVRawByteString field = EncodeRVFStringField(false, tag);
  // CR becomes 1, LF becomes 2 and quotes are doubled, so the field holds no real line break and
  // can sit in a header line.
  EXPECT_EQ(field, "\"line one\x01\x02say \"\"two\"\"\x02\xC3\xA9\"");
  EXPECT_EQ(EncodeRVFStringField(true, u""), "0");
  const std::string line = field + " next";
  const char* p = line.c_str();
  TRVUnicodeString back;
  EXPECT_TRUE(ReadRVFStringField(p, true, true, 0, true, back));
  EXPECT_EQ(back, tag);
  EXPECT_STREQ(p, "next");

  EXPECT_EQ(EncodeRVFString(u"a\rb\nc"), "a\x01" "b\x02" "c");
  EXPECT_EQ(DecodeRVFString("a\x01" "b\x02" "c", true, 0), u"a\rb\nc");
  EXPECT_EQ(DecodeRVFStringRTL("\xC3\xA9\x02", true, 0), u"\u00e9\n");
  // Seven bytes: CR, LF, 1, 2, 0, x and C0. CR and LF take over the codes 1 and 2, so the original
  // 1, 2 and 0 have to be written as pairs: C0 81, C0 82 and C0 80. The lone C0 at the end stays
  // as it is, which gives ten bytes.
  const std::string controls("\r\n\x01\x02\0x\xC0", 7);
  EXPECT_EQ(UnescapeRVFLineBreaks(EscapeRVFLineBreaks(controls)), controls);
  EXPECT_EQ(EscapeRVFLineBreaks(controls), std::string("\x01\x02\xC0\x81\xC0\x82\xC0\x80x\xC0", 10));
  // Files written before: 1 and 2 are line breaks; 8-bit strings keep their bytes.
  EXPECT_EQ(UnescapeRVFLineBreaks("\x01\x02\xC0\x81"), "\r\n\x01");
  EXPECT_EQ(UnescapeRVFLineBreaks("\x01\xC0\x81", false), "\r\xC0\x81");
}

TEST(RVFMiscTest, StyleReferences) {
  // The lookup gives 0 for an unknown name, so a reference to a missing style still reads
  // successfully and yields style 0.
  const std::map<TRVUnicodeString, int> styles = {{u"Normal", 0}, {u"Heading \"1\"", 3}};
  const auto indexOf = [&](const TRVUnicodeString& name) {
    auto it = styles.find(name);
    return it == styles.end() ? 0 : it->second;
  };
  struct Case {
    std::string line;
    bool ok;
    int no;
    bool nameUsed;
  };
  const Case cases[] = {
      {"5 x", true, 5, false},
      {EncodeRVFQuotedStyleName(u"Heading \"1\"") + " x", true, 3, true},
      {"\"Missing\" x", true, 0, true},
      {"z x", false, 0, false},
  };
  for (const Case& c : cases) {
    const char* p = c.line.c_str();
    int no = -7;
    // Preset to the opposite of the expected value, so the check fails if the reader leaves it
    // unset.
    bool nameUsed = !c.nameUsed;
    EXPECT_EQ(ReadRVFStyleRef(p, indexOf, 1252, no, nameUsed, true), c.ok) << c.line;
    if (!c.ok) continue;
    EXPECT_EQ(no, c.no) << c.line;
    EXPECT_EQ(nameUsed, c.nameUsed) << c.line;
    EXPECT_STREQ(p, "x");
  }
  EXPECT_EQ(EncodeRVFQuotedStyleName(u"a\r\n\u00e9"), "\"a\r\n\xC3\xA9\"");  // line breaks stay
}

std::string PictureBytes(const char* name) {
  return ReadWholeFile(std::string(TAVRELO_TEST_DATA) + "/pictures/" + name);
}

TEST(RVFPictureTest, PicturesRoundTripInEveryForm) {
  for (const char* file : {"rgba3x2.png", "rgb4x3.bmp"}) {
    const std::string bytes = PictureBytes(file);
    ASSERT_FALSE(bytes.empty()) << file;
    std::unique_ptr<TGraphic> g = CreateGraphicFromBinaryString(bytes);
    ASSERT_NE(g, nullptr) << file;
    // Saving must give back the file byte for byte, so a picture added here has to be one that its
    // graphic class writes unchanged.
    EXPECT_EQ(GraphicToBinaryString(g.get()), bytes) << file;
    const TRVRawByteString hex = GraphicToHex(g.get());
    EXPECT_EQ(hex, AnsiToHex(bytes)) << file;

    std::unique_ptr<TGraphic> fromHex = CreateGraphicFromHex(hex);
    ASSERT_NE(fromHex, nullptr) << file;
    EXPECT_EQ(fromHex->ClassName(), g->ClassName());
    EXPECT_EQ(fromHex->GetWidth(), g->GetWidth());
    EXPECT_EQ(fromHex->GetHeight(), g->GetHeight());

    // The Load functions fill an existing graphic, so it is created with the class of the source
    // picture.
    std::unique_ptr<TGraphic> into = g->ClassType()->Create();
    EXPECT_TRUE(LoadGraphicFromHex(hex, into.get())) << file;
    EXPECT_EQ(GraphicToBinaryString(into.get()), bytes) << file;
    into = g->ClassType()->Create();
    EXPECT_TRUE(LoadGraphicFromBinaryString(bytes, into.get())) << file;
    EXPECT_EQ(into->GetWidth(), g->GetWidth());

    TMemoryStream ms;
    // The "<" puts the first length at offset 1, where it is not aligned; hence the memcpy below.
    WriteRVFAnsi(&ms, "<");
    WriteGraphicWithSize(&ms, g.get());
    WriteGraphicWithSize(&ms, g.get());
    WriteRVFAnsi(&ms, ">");
    const std::string b = Bytes(ms);
    std::int32_t size = 0;
    std::memcpy(&size, b.data() + 1, 4);
    EXPECT_EQ(static_cast<std::size_t>(size), bytes.size());
    // The first block is read by creating a graphic and the second by loading into one. The second
    // read works only if the first stopped exactly at the end of its block.
    ms.SetPosition(1);
    std::unique_ptr<TGraphic> sized = CreateGraphicFromSizedStream(&ms);
    ASSERT_NE(sized, nullptr) << file;
    EXPECT_EQ(GraphicToBinaryString(sized.get()), bytes);
    into = g->ClassType()->Create();
    EXPECT_TRUE(LoadGraphicFromSizedStream(&ms, into.get())) << file;
    EXPECT_EQ(GraphicToBinaryString(into.get()), bytes);
    EXPECT_EQ(ms.GetPosition(), ms.GetSize() - 1);  // right before ">"
  }
}

TEST(RVFPictureTest, BadPictureDataFailsCleanly) {
  const std::string png = PictureBytes("rgba3x2.png");
  EXPECT_TRUE(GraphicToHex(nullptr).empty());
  TMemoryStream none;
  WriteGraphicWithSize(&none, nullptr);
  EXPECT_EQ(Bytes(none), std::string(4, '\0'));

  EXPECT_EQ(CreateGraphicFromBinaryString("not a picture at all"), nullptr);
  EXPECT_EQ(CreateGraphicFromHex("zz"), nullptr);
  std::unique_ptr<TGraphic> g = CreateGraphicFromBinaryString(png);
  ASSERT_NE(g, nullptr);
  std::unique_ptr<TGraphic> into = g->ClassType()->Create();
  EXPECT_FALSE(LoadGraphicFromHex(AnsiToHex(png) + "0", into.get()));  // odd length
  // In a PNG, 20 bytes cover the signature and the start of the header chunk up to the width, so
  // the data ends inside the header.
  EXPECT_FALSE(LoadGraphicFromBinaryString(png.substr(0, 20), into.get()));
  EXPECT_FALSE(LoadGraphicFromHex(AnsiToHex(png), nullptr));

  struct Case {
    const char* name;
    std::string data;
  };
  // The length is a signed 32-bit number: FF FF FF FF is -1, and two bytes are too few to hold
  // one. The case with length 255 needs a PNG shorter than that to run past the end.
  const Case cases[] = {
      {"no length", std::string("\x10\0", 2)},
      {"length beyond the end", std::string("\xFF\0\0\0", 4) + png},
      {"negative length", std::string("\xFF\xFF\xFF\xFF", 4) + png},
      {"garbage", std::string("\x04\0\0\0abcd", 8)},
  };
  for (const Case& c : cases) {
    auto ms = AnsiToMemoryStream(c.data);
    EXPECT_EQ(CreateGraphicFromSizedStream(ms.get()), nullptr) << c.name;
    // The first attempt may have moved the position, so the second starts again from the length.
    ms->SetPosition(0);
    EXPECT_FALSE(LoadGraphicFromSizedStream(ms.get(), into.get())) << c.name;
  }
}

// An embedded component with a child, as a control with child controls.
class TRVFPanel : public TComponent {
  TAVRELO_PERSISTENT(TRVFPanel, TComponent)
 public:
  explicit TRVFPanel(TComponent* owner = nullptr) : TComponent(owner) {}
  UnicodeString Caption;
  std::vector<TRVFPanel*> Kids;
  TComponent* ParentSeen = nullptr;
  int ParentSets = 0;
  const UnicodeString& GetCaption() const { return Caption; }
  void SetCaption(const UnicodeString& v) { Caption = v; }
  // Reports the children to whoever writes the component; without it only the panel itself would
  // be stored.
  void GetChildren(const std::function<void(TComponent*)>& proc, TComponent*) override {
    for (TRVFPanel* k : Kids) proc(k);
  }
  bool HasParent() const override { return true; }
  // Counts the calls and joins the new parent's Kids. It can be called twice with the same parent,
  // so the list is searched first to avoid a duplicate. A null parent, or one of another class, is
  // only noted.
  void SetParentComponent(TComponent* value) override {
    ParentSeen = value;
    ++ParentSets;
    if (auto* p = dynamic_cast<TRVFPanel*>(value); p && p->Kids.end() == std::find(p->Kids.begin(), p->Kids.end(), this))
      p->Kids.push_back(this);
  }
};

const TClassInfo& TRVFPanel::StaticClassInfo() {
  // Built once, on the first call. Caption is the one property described here, so it is the one
  // the tests expect to be stored.
  static const TClassInfo info = TClassInfoBuilder<TRVFPanel>(u"TRVFPanel", &inherited::StaticClassInfo())
                                     .String(u"Caption", &TRVFPanel::GetCaption, &TRVFPanel::SetCaption)
                                     .Build();
  return info;
}

class RVFControlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterClass(TRVFPanel::StaticClassInfo());
    // TStringList is registered so that its name is known and the "not a component" case fails
    // because of its type.
    RegisterClass(TStringList::StaticClassInfo());
    FPanel.Caption = u"outer";
    auto* kid = new TRVFPanel(&FPanel);
    kid->Caption = u"inner";
    FPanel.Kids.push_back(kid);
  }
  // The flag is global, so a test that sets it would otherwise change the ones after it.
  void TearDown() override { RVFIgnoreControlChildren = false; }
  TRVFPanel FPanel;
  TRVFPanel FParent;
};

TEST_F(RVFControlTest, ControlRoundTripsThroughHex) {
  const TRVRawByteString hex = ControlToHex(&FPanel);
  EXPECT_EQ(hex.substr(0, 8), "54504630");  // "TPF0"

  struct Case {
    const char* name;
    bool newInstance;  // ClassName given
  };
  for (const Case& c : {Case{"by class name", true}, Case{"from the stream", false}}) {
    std::unique_ptr<TComponent> control;
    ASSERT_TRUE(LoadControlFromHex(hex, control, c.newInstance ? u"TRVFPanel" : u"", {}, &FParent)) << c.name;
    auto* back = dynamic_cast<TRVFPanel*>(control.get());
    ASSERT_NE(back, nullptr) << c.name;
    EXPECT_EQ(back->Caption, u"outer");
    ASSERT_EQ(back->Kids.size(), 1u);
    EXPECT_EQ(back->Kids[0]->Caption, u"inner");
    EXPECT_EQ(back->ParentSeen, &FParent);
    EXPECT_EQ(back->ParentSets, c.newInstance ? 2 : 1);  // before reading (when it exists) and after
    // The loaded control is freed at the end of this round, so the parent must not keep a pointer
    // to it.
    FParent.Kids.clear();
  }

  // Set before both the writing and the reading, so the round trip brings back the outer panel
  // without its child.
  RVFIgnoreControlChildren = true;
  std::unique_ptr<TComponent> alone;
  ASSERT_TRUE(LoadControlFromBinaryString(HexToAnsi(ControlToHex(&FPanel)), alone, u"", {}, nullptr));
  EXPECT_TRUE(static_cast<TRVFPanel*>(alone.get())->Kids.empty());
}

TEST_F(RVFControlTest, SizedControlBlockHoldsItsLength) {
  TMemoryStream ms;
  WriteRVFAnsi(&ms, "head");
  WriteControlWithSize(&ms, &FPanel);
  WriteRVFAnsi(&ms, "tail");
  const std::string b = Bytes(ms);
  std::int32_t size = 0;
  // "head" takes 4 bytes, so the length is at offset 4 and the component's data starts at 8.
  std::memcpy(&size, b.data() + 4, 4);
  EXPECT_EQ(b.substr(8, static_cast<std::size_t>(size)), HexToAnsi(ControlToHex(&FPanel)));
  EXPECT_EQ(b.substr(8 + static_cast<std::size_t>(size)), "tail");

  TMemoryStream empty;
  WriteControlWithSize(&empty, nullptr);
  EXPECT_EQ(Bytes(empty), std::string(4, '\0'));
}

TEST_F(RVFControlTest, BadDataGivesFalseAndNoControl) {
  const TRVRawByteString good = ControlToHex(&FPanel);
  struct Case {
    const char* name;
    TRVRawByteString hex;
    const char16_t* className;
  };
  // Digits come in pairs, so cutting 6 of them removes 3 bytes and keeps the length even; the
  // failure then comes from the component data and not from the hex.
  const Case cases[] = {
      {"odd length", good.substr(1), u""},
      {"bad digit", "5Z" + good.substr(2), u""},
      {"truncated block", good.substr(0, good.size() - 6), u""},
      {"truncated with class", good.substr(0, good.size() / 2), u"TRVFPanel"},
      {"unknown class", good, u"TNoSuchPanel"},
      {"not a component", good, u"TStringList"},
      {"empty", "", u""},
  };
  for (const Case& c : cases) {
    // Starts with a real object, so the null check below proves that a failed load clears the
    // result.
    std::unique_ptr<TComponent> control = std::make_unique<TRVFPanel>();
    EXPECT_FALSE(LoadControlFromHex(c.hex, control, c.className, {}, &FParent)) << c.name;
    EXPECT_EQ(control, nullptr) << c.name;
  }
  // An unknown property is the error hook's to judge.
  TRVRawByteString renamed = HexToAnsi(good);
  // The new name has 7 letters like the old one, so the length stored in front of it stays right.
  // Only the first match, the outer panel's, is renamed; the child's Caption still reads, which is
  // why one error is expected.
  renamed.replace(renamed.find("Caption"), 7, "Captain");
  std::unique_ptr<TComponent> control;
  EXPECT_FALSE(LoadControlFromBinaryString(renamed, control, u"", {}, nullptr));
  int errors = 0;
  EXPECT_TRUE(LoadControlFromBinaryString(renamed, control, u"",
                                          [&](TReader&, const UnicodeString&, bool& handled) {
                                            ++errors;
                                            // Marks the error as dealt with, so reading goes on
                                            // after the unknown property and still reaches the
                                            // child.
                                            handled = true;
                                          },
                                          nullptr));
  EXPECT_EQ(errors, 1);
  EXPECT_EQ(static_cast<TRVFPanel*>(control.get())->Kids.size(), 1u);
}

}  // namespace
