/*
 * Checks the Windows-style clipboard against the MIME data that other programs exchange. Data is
 * put in from one side, as global memory blocks through TClipboard or as MIME bytes through
 * PutMime, and read back from the other, so conversions are tested in both directions. The MIME
 * store and the table of registered formats belong to the process and outlive a test; the fixture
 * therefore empties the store first. Sets made between Open and the last Close are published
 * together, while a set outside such a session replaces the whole content. The last test covers
 * the memory blocks themselves, apart from the clipboard.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/base/NLS.h"
#include "platform/graphics/ImageCodecs.h"
#include "platform/ui/Clipbrd.h"
#include "support/Growth.h"

namespace {
// Copies the bytes exactly and adds no terminator, so a test that needs one must include it. The
// handle is not freed here or by the tests: SetAsHandle takes it over.
HGLOBAL Block(const std::string& bytes) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (!bytes.empty()) std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
  GlobalUnlock(h);
  return h;
}

std::string Bytes(HGLOBAL h) {
  if (!h) return "<none>";
  std::string r(static_cast<const char*>(GlobalLock(h)), GlobalSize(h));
  GlobalUnlock(h);
  return r;
}

// Takes the code units in the machine's own byte order and leaves out the terminator; callers
// append two zero bytes where the format needs it.
std::string Utf16Bytes(const std::u16string& s) { return std::string(reinterpret_cast<const char*>(s.data()), s.size() * 2); }

std::string MimeBytes(const char* mime) {
  for (const auto& [type, bytes] : GetClipboardMimeData())
    if (type == mime) return bytes;
  return "<none>";
}

// Goes round TClipboard and writes the system data directly, which is how content from another
// program looks to the clipboard object.
void PutMime(std::initializer_list<std::pair<const char*, std::string>> items) {
  std::vector<std::pair<std::string, std::string>> list;
  for (const auto& [mime, bytes] : items) list.emplace_back(mime, bytes);
  SetClipboardMimeData(list);
}

class ClipboardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Text without a CF_LOCALE takes its 8-bit code page from the keyboard's language, so the
    // language is fixed here to make the 1252 results independent of the machine.
    SetKeyboardLayoutLanguage(0x0409);
    SetClipboardMimeData({});
  }
  TClipboard cb;
};

// Refuses to open while Locked is set.
class TLockedClipboard : public TClipboard {
 public:
  bool Locked = true;

 protected:
  // The base class is not asked while Locked is set, so a refused open leaves nothing that would
  // need closing.
  bool DoOpenClipboard() override { return !Locked && TClipboard::DoOpenClipboard(); }
};
}  // namespace

TEST(ClipboardFormats, RegistrationKeepsIdsStable) {
  const UINT a = RegisterClipboardFormatW(u"Tavrelopad Test A");
  const UINT b = RegisterClipboardFormatW(u"Tavrelopad Test B");
  EXPECT_GE(a, 0xC000u);
  // Ids are handed out in sequence, so this holds only while no other name is registered between
  // the two. The session test registers the same pair in the same order, which keeps it true
  // whichever test runs first.
  EXPECT_EQ(b, a + 1);
  // Names are matched without regard to case, and the spelling registered first is the one
  // GetClipboardFormatName gives back.
  EXPECT_EQ(RegisterClipboardFormatW(u"tavrelopad test a"), a);
  EXPECT_EQ(RegisterClipboardFormatW(u""), 0u);
  EXPECT_EQ(GetClipboardFormatName(a), u"Tavrelopad Test A");
  EXPECT_EQ(GetClipboardFormatName(CF_TEXT), u"");
  EXPECT_EQ(GetClipboardFormatName(0xFFFF), u"");
}

// Well-known formats map to standard or private types. A predefined format without a mapping is
// named by its number, as CF_DIB is by 8. Another registered name is put in lower case with
// special characters as an underscore and two hex digits: in "My Format/2" the space becomes _20
// and the slash _2f, and the final 2 is the name's own.
TEST(ClipboardFormats, MimeTypes) {
  const std::pair<UINT, const char*> cases[] = {
      {CF_TEXT, "text/plain"},
      {CF_UNICODETEXT, "text/plain"},
      {CF_LOCALE, "application/x-tavrelopad-locale"},
      {CF_DIB, "application/x-tavrelopad-cf-8"},
      {RegisterClipboardFormatW(u"ViroZere Format"), "application/x-tavrelopad-rvf"},
      {RegisterClipboardFormatW(u"Rich Text Format"), "text/rtf"},
      {RegisterClipboardFormatW(u"HTML Format"), "text/html"},
      {RegisterClipboardFormatW(u"UniformResourceLocator"), "text/uri-list"},
      {RegisterClipboardFormatW(u"UniformResourceLocatorW"), "text/x-moz-url"},
      {RegisterClipboardFormatW(u"My Format/2"), "application/x-tavrelopad-format-my_20format_2f2"},
  };
  for (auto [format, mime] : cases) EXPECT_EQ(ClipboardFormatMimeType(format), mime) << format;
}

TEST_F(ClipboardTest, TextLikeFormatsDropTheTerminatorOnTheWayOut) {
  const UINT rtf = RegisterClipboardFormatW(u"Rich Text Format");
  const UINT html = RegisterClipboardFormatW(u"HTML Format");
  const UINT url = RegisterClipboardFormatW(u"UniformResourceLocator");
  const UINT urlw = RegisterClipboardFormatW(u"UniformResourceLocatorW");
  const UINT raw = RegisterClipboardFormatW(u"Tavrelopad Raw");
  // One session holds all six formats; without it each set would discard the one before.
  cb.Open();
  // Text ends at the first zero: of these 14 bytes the 9 before it go out, and reading gives 10
  // with the terminator put back.
  cb.SetAsHandle(rtf, Block(std::string("{\\rtf1 x}\0junk", 14)));
  cb.SetAsHandle(html, Block("<b>x</b>"));
  // A URI list must be ASCII, so byte E9 and the space go out as %E9 and %20 with a line end
  // added. The unescaped bytes travel beside it under a private type, and reading returns the
  // original 12 bytes.
  cb.SetAsHandle(url, Block(std::string("http://a/\xE9 \0", 12)));
  cb.SetAsHandle(urlw, Block(Utf16Bytes(u"http://\u0436/") + std::string(2, '\0')));
  // A format with no known text meaning keeps its embedded zeros, because cutting at the first
  // would lose data.
  cb.SetAsHandle(raw, Block(std::string("a\0b\0c", 5)));
  cb.SetAsHandle(CF_UNICODETEXT, Block(Utf16Bytes(u"\u0416x") + std::string(2, '\0')));
  cb.Close();

  EXPECT_EQ(MimeBytes("text/rtf"), "{\\rtf1 x}");
  EXPECT_EQ(MimeBytes("text/html"), "<b>x</b>");
  EXPECT_EQ(MimeBytes("text/uri-list"), "http://a/%E9%20\r\n");
  EXPECT_EQ(MimeBytes("application/x-tavrelopad-url"), "http://a/\xE9 ");
  EXPECT_EQ(MimeBytes("text/x-moz-url"), Utf16Bytes(u"http://\u0436/"));
  EXPECT_EQ(MimeBytes("application/x-tavrelopad-format-tavrelopad_20raw"), std::string("a\0b\0c", 5));
  EXPECT_EQ(MimeBytes("text/plain"), "\xD0\x96x");

  // Reading adds the terminator back; raw blocks come back exactly.
  EXPECT_EQ(Bytes(cb.GetAsHandle(rtf)), std::string("{\\rtf1 x}\0", 10));
  EXPECT_EQ(Bytes(cb.GetAsHandle(url)), std::string("http://a/\xE9 \0", 12));
  EXPECT_EQ(Bytes(cb.GetAsHandle(urlw)), Utf16Bytes(u"http://\u0436/") + std::string(2, '\0'));
  EXPECT_EQ(Bytes(cb.GetAsHandle(raw)), std::string("a\0b\0c", 5));
  EXPECT_EQ(Bytes(cb.GetAsHandle(CF_UNICODETEXT)), Utf16Bytes(u"\u0416x") + std::string(2, '\0'));
  EXPECT_EQ(cb.GetAsText(), u"\u0416x");
}

TEST_F(ClipboardTest, HtmlTravelsWithoutItsOffsetHeader) {
  const UINT html = RegisterClipboardFormatW(u"HTML Format");
  auto num = [](long long v) {
    std::string d = std::to_string(v);
    // Values may have at most ten digits; the subtraction is unsigned and would wrap for a longer
    // one.
    return std::string(10 - d.size(), '0') + d;
  };
  // The header has a fixed length: four offsets of ten digits each.
  auto header = [&](long long sh, long long eh, long long sf, long long ef) {
    return "Version:0.9\r\nStartHTML:" + num(sh) + "\r\nEndHTML:" + num(eh) + "\r\nStartFragment:" + num(sf) +
           "\r\nEndFragment:" + num(ef) + "\r\n";
  };
  // Offsets count from the start of the block, header included, so the header's length must be
  // known before they can be filled in. Zeros serve to measure it: 105 bytes, which puts the x at
  // 105 + 32 = 137.
  const std::size_t h = header(0, 0, 0, 0).size();
  const std::string doc = "<html><body><!--StartFragment-->x<!--EndFragment--></body></html>";
  const std::size_t x = h + doc.find('x');
  const std::string noDoc = "Version:1.0\r\nStartHTML:-1\r\nEndHTML:-1\r\nStartFragment:" + num(89) +
                            "\r\nEndFragment:" + num(97) + "\r\n<b>y</b>";
  // Guards the hand-written offsets: the header takes 89 bytes and the 8 bytes of markup end at
  // 97. StartHTML of -1 means no document part is given, so the fragment is used.
  ASSERT_EQ(noDoc.find("<b>"), 89u);
  struct Case { std::string block, mime; };
  const Case cases[] = {
      {header(h, h + doc.size(), x, x + 1) + doc, doc},
      {noDoc, "<b>y</b>"},
      {header(h, h + 900, x, x + 1) + doc, "x"},                  // a document part past the end: the fragment
      {header(h, h + 900, x, x + 900) + doc, header(h, h + 900, x, x + 900) + doc},  // no usable offsets
      {"Version:0.9\r\nStartHTML:99999999999999999999999\r\nEndHTML:1\r\n",
       "Version:0.9\r\nStartHTML:99999999999999999999999\r\nEndHTML:1\r\n"},
      {"<p>plain</p>", "<p>plain</p>"},
  };
  // The document part is preferred, then the fragment, and a block whose offsets fit neither goes
  // out whole. An offset too long for an integer counts as unusable too.
  for (const auto& c : cases) {
    cb.SetAsHandle(html, Block(c.block));
    EXPECT_EQ(MimeBytes("text/html"), c.mime) << c.block;
    EXPECT_EQ(Bytes(cb.GetAsHandle(html)), c.mime + std::string(1, '\0'));
  }
}

TEST_F(ClipboardTest, OtherProgramsData) {
  const UINT url = RegisterClipboardFormatW(u"UniformResourceLocator");
  const UINT urlw = RegisterClipboardFormatW(u"UniformResourceLocatorW");
  const UINT rtf = RegisterClipboardFormatW(u"Rich Text Format");
  // From the URI list the comment line is skipped and only the first address is returned; from the
  // Mozilla type the title after the newline is dropped. Empty RTF still counts as present and
  // reads as a lone terminator.
  PutMime({{"text/uri-list", "# comment\r\nhttp://first/\r\nhttp://second/\r\n"},
           {"text/x-moz-url", Utf16Bytes(u"http://w/\nTitle")},
           {"text/rtf", ""}});
  EXPECT_TRUE(cb.HasFormat(url));
  EXPECT_TRUE(cb.HasFormat(urlw));
  EXPECT_TRUE(cb.HasFormat(rtf));
  EXPECT_FALSE(cb.HasFormat(CF_TEXT));
  EXPECT_EQ(Bytes(cb.GetAsHandle(url)), std::string("http://first/\0", 14));
  EXPECT_EQ(Bytes(cb.GetAsHandle(urlw)), Utf16Bytes(u"http://w/") + std::string(2, '\0'));
  EXPECT_EQ(Bytes(cb.GetAsHandle(rtf)), std::string(1, '\0'));
  // No address or RTF is offered as plain text, so the handle is null and GetAsText gives an empty
  // string instead of raising.
  EXPECT_EQ(cb.GetAsHandle(CF_UNICODETEXT), nullptr);
  EXPECT_EQ(cb.GetAsText(), u"");
}

TEST_F(ClipboardTest, EightBitTextGoesThroughTheLocaleCodePage) {
  struct Case { LCID locale; std::u16string text; std::string ansi; };
  const Case cases[] = {
      {0, u"caf\u00E9 \u0416", "caf\xE9 ?"},           // no locale: the keyboard's 1252
      {0x0419, u"\u0416\u0438\u0442\u044C", "\xC6\xE8\xF2\xFC"},  // Russian: 1251
  };
  for (const auto& c : cases) {
    cb.Open();
    // The locale travels as the four raw bytes of the LCID. It decides the code page for CF_TEXT:
    // under 0x0419 U+0416 becomes C6, whereas 1252 has no such letter and gives a question mark.
    if (c.locale) cb.SetAsHandle(CF_LOCALE, Block(std::string(reinterpret_cast<const char*>(&c.locale), 4)));
    cb.SetAsHandle(CF_UNICODETEXT, Block(Utf16Bytes(c.text) + std::string(2, '\0')));
    cb.Close();
    EXPECT_TRUE(cb.HasFormat(CF_TEXT));
    EXPECT_EQ(cb.HasFormat(CF_LOCALE), c.locale != 0);
    EXPECT_EQ(Bytes(cb.GetAsHandle(CF_TEXT)), c.ansi + std::string(1, '\0'));
  }
  // 8-bit text put on the clipboard reaches other programs as Unicode text.
  cb.Open();
  const LCID ru = 0x0419;
  cb.SetAsHandle(CF_LOCALE, Block(std::string(reinterpret_cast<const char*>(&ru), 4)));
  cb.SetAsHandle(CF_TEXT, Block(std::string("\xC6\xE8\0", 3)));
  cb.Close();
  EXPECT_EQ(cb.GetAsText(), u"\u0416\u0438");
  // When both forms are given, the UTF-16 one wins.
  cb.Open();
  cb.SetAsHandle(CF_UNICODETEXT, Block(Utf16Bytes(u"wide") + std::string(2, '\0')));
  // The narrow text is put last on purpose, to show that the order of the sets does not decide.
  cb.SetAsHandle(CF_TEXT, Block(std::string("narrow\0", 7)));
  cb.Close();
  EXPECT_EQ(cb.GetAsText(), u"wide");
}

TEST_F(ClipboardTest, SessionsEmptyOnceAndPublishAtTheLastClose) {
  const UINT a = RegisterClipboardFormatW(u"Tavrelopad Test A");
  const UINT b = RegisterClipboardFormatW(u"Tavrelopad Test B");
  cb.Open();
  cb.Open();
  cb.SetAsHandle(a, Block("A"));
  cb.SetAsHandle(b, Block("B"));
  EXPECT_TRUE(cb.HasFormat(a));  // visible inside the session already
  cb.Close();
  EXPECT_TRUE(cb.IsOpen());
  EXPECT_EQ(MimeBytes("application/x-tavrelopad-format-tavrelopad_20test_20a"), "<none>");
  cb.Close();
  EXPECT_FALSE(cb.IsOpen());
  EXPECT_TRUE(cb.HasFormat(a));
  EXPECT_TRUE(cb.HasFormat(b));
  // A lone set is a session of its own and replaces everything.
  cb.SetAsHandle(b, Block("B2"));
  EXPECT_FALSE(cb.HasFormat(a));
  EXPECT_EQ(Bytes(cb.GetAsHandle(b)), "B2");
  cb.Clear();
  EXPECT_FALSE(cb.HasFormat(b));
  cb.Close();  // an extra close is harmless
  EXPECT_FALSE(cb.IsOpen());
}

TEST_F(ClipboardTest, SystemMimeDataIsExactBytes) {
  EXPECT_TRUE(GetClipboardMimeData().empty());
  // A repeated type keeps the place of its first entry but takes the value of the last, so three
  // items become two.
  SetClipboardMimeData({{"application/x-a", std::string("a\0b", 3)}, {"text/html", "<i>"}, {"application/x-a", "last"}});
  const std::vector<std::pair<std::string, std::string>> expected = {{"application/x-a", "last"}, {"text/html", "<i>"}};
  EXPECT_EQ(GetClipboardMimeData(), expected);
  const UINT html = RegisterClipboardFormatW(u"HTML Format");
  EXPECT_TRUE(cb.HasFormat(html));
  EXPECT_EQ(Bytes(cb.GetAsHandle(CF_TEXT)), "<none>");
  SetClipboardMimeData({});
  EXPECT_TRUE(GetClipboardMimeData().empty());
  EXPECT_FALSE(cb.HasFormat(html));
}

// The commands ask for the formats at every idle update: the answers are kept until the content
// changes, by this program (through any clipboard object) or another.
TEST_F(ClipboardTest, FormatsAreAskedOnceUntilTheContentChanges) {
  auto uriList = [](int Files) {
    std::string r;
    for (int i = 0; i < Files; ++i) r += "file:///tmp/file" + std::to_string(i) + ".txt\r\n";
    return r;
  };
  // The process's CPU time of many questions, the least of a few tries: a wait for a core on a
  // busy machine counts in neither.
  auto askSeconds = [&] {
    // Only the first question after a change should have to look at the list; the other 999 must
    // use the kept answer.
    return growth::BestSeconds(
        [&] {
          for (int i = 0; i < 1000; ++i) EXPECT_TRUE(cb.HasFormat(CF_HDROP));
        },
        5, growth::Measure::Cpu);
  };
  PutMime({{"text/uri-list", uriList(10)}});
  const double few = askSeconds();
  PutMime({{"text/uri-list", uriList(1000)}});
  const double many = askSeconds();
  // The second list is 100 times longer, so reading it at each question would cost far more than
  // three times as much. The added 2 ms keeps timer noise from failing the test when both times
  // are tiny.
  EXPECT_LT(many, 3 * few + 0.002) << "10 files " << few << " s, 1,000 files " << many << " s";

  // A change through a second object must invalidate the answers cb has kept, and further down the
  // reverse is checked.
  TClipboard other;
  other.SetAsText(u"text");
  EXPECT_FALSE(cb.HasFormat(CF_HDROP));
  EXPECT_TRUE(cb.HasFormat(CF_UNICODETEXT));
  PutMime({{"text/uri-list", uriList(1)}});
  EXPECT_TRUE(cb.HasFormat(CF_HDROP));
  EXPECT_FALSE(cb.HasFormat(CF_UNICODETEXT));
  cb.SetAsText(u"again");
  EXPECT_TRUE(other.HasFormat(CF_UNICODETEXT));
  EXPECT_FALSE(other.HasFormat(CF_HDROP));
}

TEST_F(ClipboardTest, LockedClipboardRaisesAndKeepsNothing) {
  TLockedClipboard locked;
  EXPECT_THROW(locked.Open(), EClipboardException);
  // A refused Open must not be counted, or a later Close would not balance.
  EXPECT_FALSE(locked.IsOpen());
  // The block is the clipboard's even when it cannot be handed on (LeakSanitizer checks).
  EXPECT_THROW(locked.SetAsHandle(CF_UNICODETEXT, Block(std::string("x\0\0", 3))), EClipboardException);
  locked.Locked = false;
  locked.Open();
  EXPECT_TRUE(locked.IsOpen());
  locked.Close();
}

TEST_F(ClipboardTest, ProcessClipboardCanBeReplaced) {
  auto mine = std::make_unique<TLockedClipboard>();
  // The move empties mine, so the address is taken first for the comparisons.
  TClipboard* raw = mine.get();
  auto old = SetClipboard(std::move(mine));
  EXPECT_EQ(Clipboard(), raw);
  // Puts the former clipboard back; otherwise later users of Clipboard() would meet the locked
  // one. Holding the replaced object in back keeps its address from being reused before the last
  // comparison.
  auto back = SetClipboard(std::move(old));
  EXPECT_EQ(back.get(), raw);
  EXPECT_NE(Clipboard(), raw);
}

// A picture goes to the clipboard as PNG the way it is drawn: a transparent bitmap's transparent
// colour clear, as an alpha picture's clear pixels (not its plain pixels, that colour opaque); an
// opaque bitmap keeps that colour.
TEST_F(ClipboardTest, PicturesKeepWhatIsTransparent) {
  TPixelImage clear;
  clear.Resize(2, 1);
  clear.HasAlpha = true;
  // Alpha is the top byte: this pixel has colour but zero alpha, the next is opaque blue. TColor
  // holds blue in its high byte instead, so 0xFF0000 below is that same blue.
  clear.At(0, 0) = 0x00FF00FFu;
  clear.At(1, 0) = 0xFF0000FFu;
  TBitmap alpha;
  alpha.FromPixels(clear);
  TBitmap keyed, opaque;
  for (TBitmap* b : {&keyed, &opaque}) {
    b->SetPixelFormat(pf24bit);
    b->SetSize(2, 1);
    b->SetPixel(0, 0, static_cast<TColor>(0xFF00FF));
    b->SetPixel(1, 0, static_cast<TColor>(0xFF0000));
  }
  // Both bitmaps have the same pixels, so any difference in the PNG comes from these two settings
  // alone.
  keyed.SetTransparentColor(static_cast<TColor>(0xFF00FF));
  keyed.SetTransparent(true);
  const struct {
    const char* Name;
    const TGraphic* Picture;
    bool Clear;
  } rows[] = {
      {"alpha picture", &alpha, true}, {"transparent-colour bitmap", &keyed, true}, {"opaque bitmap", &opaque, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.Name);
    cb.Assign(r.Picture);
    const TPixelImage px = DecodePng(MimeBytes("image/png"));
    // Stops before pixels are read from an image that failed to decode to the expected width.
    ASSERT_EQ(px.Width, 2);
    EXPECT_EQ(px.At(0, 0) >> 24, r.Clear ? 0u : 255u);
    EXPECT_EQ(px.At(1, 0), 0xFF0000FFu);
  }
}

TEST(GlobalMemory, BlocksAndTheLimit) {
  // GHND asks for zeroed memory, and the size reported is the 5 bytes requested, not rounded up.
  // The clipboard tests rely on that when they compare whole blocks.
  HGLOBAL h = GlobalAlloc(GHND, 5);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GlobalSize(h), 5u);
  EXPECT_EQ(std::string(static_cast<const char*>(GlobalLock(h)), 5), std::string(5, '\0'));
  GlobalUnlock(h);
  EXPECT_EQ(GlobalFree(h), nullptr);
  HGLOBAL empty = GlobalAlloc(GMEM_MOVEABLE, 0);
  // A block of no bytes still locks to a real pointer, so null from GlobalLock can be kept for a
  // bad handle.
  EXPECT_NE(GlobalLock(empty), nullptr);
  GlobalUnlock(empty);
  GlobalFree(empty);
  const std::size_t old = GlobalAllocLimit;
  // The limit is shared by the whole process and must be restored. The check in between is an
  // EXPECT, so a failure does not skip the restoring line. Five bytes against a limit of 4 give
  // null, not an exception.
  GlobalAllocLimit = 4;
  EXPECT_EQ(GlobalAlloc(GMEM_MOVEABLE, 5), nullptr);
  GlobalAllocLimit = old;
  EXPECT_EQ(GlobalSize(nullptr), 0u);
  EXPECT_EQ(GlobalLock(nullptr), nullptr);
}
