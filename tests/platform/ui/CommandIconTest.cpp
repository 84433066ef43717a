// Command icons: the program's drawing takes the palette's colours each time it is drawn (ink,
// paper, accent; the flat look without fills and with the highlight as accent; disabled in the
// disabled text colour), a theme name without a picture leaves the drawing, and an empty icon is
// no icon. The toolkit's SVG reader draws them (scripts/setup.sh installs it).
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/base/SysUtils.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Pictures.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/CommandIcon.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/GuiSession.h"
#include "support/FileSums.h"

namespace {

// Three bands of the marks: ink (x 0..7), accent (8..11), paper (12..15).
const char* const Bands = R"(<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16" viewBox="0 0 16 16">)"
                          R"(<rect x="0" y="0" width="8" height="16" fill="currentColor"/>)"
                          R"(<rect x="8" y="0" width="4" height="16" fill="#3c8ce6"/>)"
                          R"(<rect x="12" y="0" width="4" height="16" fill="#ffffff"/></svg>)";

constexpr std::uint32_t Rgb(std::uint32_t P) { return P & 0xFFFFFFu; }
constexpr std::uint32_t Alpha(std::uint32_t P) { return P >> 24; }
// TColor (0x00BBGGRR) as the pixels' 0xRRGGBB.
constexpr std::uint32_t FromColor(TColor C) { return ((C & 0xFF) << 16) | (C & 0xFF00) | ((C >> 16) & 0xFF); }

struct Palettes : ::testing::Test {
  void SetUp() override {
    if (!GuiSessionRunning()) GTEST_SKIP() << "needs the toolkit";
  }
  void TearDown() override { ResetDesktopColours(); }
};

TEST_F(Palettes, TheDrawingTakesThePalettesColoursEachTimeItIsDrawn) {
  struct Case {
    const char* What;
    TColor Face, Text;
    TCommandIconLook Look;
    bool Disabled;
    bool InkIsText, AccentIsDrawn, PaperShown;
  };
  const Case cases[] = {
      {"light, classic", 0xF0F0F0, 0x101010, cilClassic, false, true, true, true},
      {"dark, classic", 0x302C2A, 0xEEEEEE, cilClassic, false, true, true, true},
      {"dark, flat", 0x302C2A, 0xEEEEEE, cilFlat, false, true, false, false},
      {"light, disabled", 0xF0F0F0, 0x101010, cilClassic, true, false, false, false},
  };
  TCommandIcon icon;
  icon.Drawing = Bands;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    icon.Look = c.Look;
    SetDesktopColours(c.Face, c.Text);
    const TPixelImage p = RenderCommandIcon(icon, 16, c.Disabled);
    ASSERT_EQ(p.Width, 16) << "the toolkit's SVG reader is missing (libqt6svg6)";
    const std::uint32_t ink = p.At(3, 8), accent = p.At(9, 8), paper = p.At(14, 8);
    EXPECT_EQ(Alpha(ink), 255u);
    if (c.InkIsText)
      EXPECT_EQ(Rgb(ink), FromColor(c.Text));
    else
      EXPECT_NE(Rgb(ink), FromColor(c.Text)) << "a disabled icon is drawn in the disabled text colour";
    if (c.AccentIsDrawn)
      EXPECT_EQ(Rgb(accent), 0x3C8CE6u);
    else
      EXPECT_NE(Rgb(accent), 0x3C8CE6u);
    if (c.PaperShown)
      EXPECT_EQ(Alpha(paper), 255u);
    else
      EXPECT_EQ(Alpha(paper), 0u) << "the fill is left out";
    // Seen on the bar, the ink stands out in every palette.
    EXPECT_GE(IconContrast(p, ToolBarFaceColor()), 64);
    // A system colour as the background is the colour it stands for.
    EXPECT_EQ(IconContrast(p, clBtnFace), IconContrast(p, static_cast<TColor>(ColorToRGB(clBtnFace))));
  }
}

TEST_F(Palettes, AThemeNameWithoutAPictureLeavesTheDrawingAndAnEmptyIconIsNone) {
  TCommandIcon icon;
  icon.ThemeName = u"tavrelopad-no-such-picture";
  icon.Drawing = Bands;
  EXPECT_FALSE(CommandIconFromTheme(icon));
  EXPECT_FALSE(RenderCommandIcon(icon, 16).Empty());

  TComponent owner(nullptr);
  auto* a = new TAction(&owner);
  a->SetCommandIcon(icon);
  EXPECT_TRUE(a->HasIcon());
  EXPECT_FALSE(a->IconPixels(24).Empty());
  a->SetCommandIcon(TCommandIcon{});
  EXPECT_FALSE(a->HasIcon());
  // A drawing the reader refuses shows nothing rather than a broken picture.
  TCommandIcon broken;
  broken.Drawing = "<svg";
  EXPECT_TRUE(RenderCommandIcon(broken, 16).Empty());
}

// The drawn pictures kept across starts: a start (the kept file read anew) takes them from the
// file and draws nothing; a changed drawing is drawn; a damaged file, one of another version of
// the program, or none at all, is ignored: the icons are drawn as without it and the file is
// written anew.
struct KeptIcons : Palettes {
  std::filesystem::path Dir, File;
  void SetUp() override {
    Palettes::SetUp();
    if (IsSkipped()) return;
    Dir = std::filesystem::temp_directory_path() / ("tavrelo-kept-icons-" + std::to_string(getpid()));
    std::filesystem::remove_all(Dir);
    File = Dir / "cache" / "command-icons";
  }
  void TearDown() override {
    KeepCommandIconsIn(u"", u"");
    std::filesystem::remove_all(Dir);
    Palettes::TearDown();
  }
  // A new start of the program of this version: the file is read at the first icon drawn.
  void Start(const char16_t* Version = u"1.2.0.0") { KeepCommandIconsIn(Utf8ToUnicode(File.string()), Version); }
  // The bars' pictures of two icons, normal and disabled, at two sizes.
  static std::vector<TPixelImage> Draw(const std::string& Second = "#3c8ce6") {
    std::vector<TPixelImage> r;
    TCommandIcon a, b;
    a.Drawing = Bands;
    b.Drawing = std::string(Bands).replace(std::string(Bands).find("#3c8ce6"), 7, Second);
    b.Look = cilFlat;
    for (const TCommandIcon* icon : {&a, &b})
      for (int size : {16, 24})
        for (bool disabled : {false, true}) r.push_back(RenderCommandIcon(*icon, size, disabled));
    return r;
  }
  static bool Same(const std::vector<TPixelImage>& A, const std::vector<TPixelImage>& B) {
    if (A.size() != B.size()) return false;
    for (std::size_t i = 0; i < A.size(); ++i)
      if (A[i].Width != B[i].Width || A[i].Height != B[i].Height ||
          !std::equal(A[i].Pixels.begin(), A[i].Pixels.end(), B[i].Pixels.begin()))
        return false;
    return true;
  }
  std::string Bytes() const { return ReadWholeFile(File); }
  void Write(const std::string& Bytes) const { std::ofstream(File, std::ios::binary | std::ios::trunc) << Bytes; }
};

TEST_F(KeptIcons, ASecondStartTakesThePicturesFromTheFileAndDrawsNothing) {
  const std::vector<TPixelImage> plain = Draw();  // without a kept file
  Start();
  long long before = CommandIconPicturesDrawn();
  EXPECT_TRUE(Same(Draw(), plain));
  EXPECT_EQ(CommandIconPicturesDrawn() - before, 8);
  ASSERT_TRUE(SaveKeptCommandIcons());
  ASSERT_TRUE(std::filesystem::exists(File));

  Start();
  before = CommandIconPicturesDrawn();
  EXPECT_TRUE(Same(Draw(), plain)) << "the kept pictures are not those drawn";
  EXPECT_EQ(CommandIconPicturesDrawn(), before) << "a second start drew its icons again";

  // A drawing changed by a new build is drawn anew, the others still come from the file.
  before = CommandIconPicturesDrawn();
  const std::vector<TPixelImage> changed = Draw("#e01b24");
  EXPECT_EQ(CommandIconPicturesDrawn() - before, 4);
  EXPECT_EQ(Rgb(changed[4].At(9, 8)), Rgb(plain[4].At(9, 8)) == 0xE01B24u ? 0x3C8CE6u : 0xE01B24u);
}

TEST_F(KeptIcons, ADamagedOrStaleFileIsIgnoredAndWrittenAnew) {
  const std::vector<TPixelImage> plain = Draw();
  Start();
  Draw();
  ASSERT_TRUE(SaveKeptCommandIcons());
  const std::string sound = Bytes();
  ASSERT_GT(sound.size(), 100u);
  // The reader a start uses (the fuzz target's too) takes the file whole for its own version only.
  EXPECT_EQ(ReadKeptCommandIcons(sound, u"1.2.0.0"), 8);
  EXPECT_EQ(ReadKeptCommandIcons(sound, u"1.3.0.0"), -1);
  struct Case {
    const char* What;
    std::string Content;
    const char16_t* Version;
  };
  std::string flipped = sound;
  flipped[flipped.size() / 2] ^= 0x40;
  std::string otherKind = sound;
  otherKind[0] = 'X';
  const Case cases[] = {
      {"cut short", sound.substr(0, sound.size() / 3), u"1.2.0.0"},
      {"a byte changed in a picture", flipped, u"1.2.0.0"},
      {"not this file's kind", otherKind, u"1.2.0.0"},
      {"empty", "", u"1.2.0.0"},
      {"of another version of the program", sound, u"1.3.0.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.What);
    Write(c.Content);
    Start(c.Version);
    long long before = CommandIconPicturesDrawn();
    EXPECT_TRUE(Same(Draw(), plain));
    EXPECT_EQ(CommandIconPicturesDrawn() - before, 8) << "the file was not ignored";
    ASSERT_TRUE(SaveKeptCommandIcons());
    // Written anew: the next start of that version draws nothing.
    Start(c.Version);
    before = CommandIconPicturesDrawn();
    EXPECT_TRUE(Same(Draw(), plain));
    EXPECT_EQ(CommandIconPicturesDrawn(), before);
  }
  // No folder to write into: the pictures are drawn all the same and the write says it failed.
  std::filesystem::remove_all(Dir);
  std::filesystem::create_directories(Dir);
  std::ofstream(Dir / "cache") << "a file where the folder should be";
  Start();
  EXPECT_TRUE(Same(Draw(), plain));
  EXPECT_FALSE(SaveKeptCommandIcons());
}

// Pictures in a cache folder another user made first (or can write) are not shown: someone else's
// pictures would stand for the commands. Nothing is written there either.
TEST_F(KeptIcons, AFolderAnotherUserCanWriteIsNeitherReadNorWritten) {
  constexpr uid_t Nobody = 65534;
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user (the user nobody)";
  const std::vector<TPixelImage> plain = Draw();
  Start();
  Draw();
  ASSERT_TRUE(SaveKeptCommandIcons());
  const std::string sound = Bytes();
  const std::filesystem::path cache = File.parent_path();
  ASSERT_EQ(::chmod(cache.c_str(), 0777), 0);
  if (::chown(cache.c_str(), Nobody, Nobody) != 0) GTEST_SKIP() << "this system cannot give a file to the user nobody";
  Start();
  const long long before = CommandIconPicturesDrawn();
  EXPECT_TRUE(Same(Draw(), plain));
  EXPECT_EQ(CommandIconPicturesDrawn() - before, 8) << "the pictures in another user's folder were taken";
  EXPECT_FALSE(SaveKeptCommandIcons());
  EXPECT_EQ(Bytes(), sound);
}

}  // namespace
