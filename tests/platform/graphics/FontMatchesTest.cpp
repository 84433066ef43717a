// The font files the font configuration chose, kept across starts: a start with the same fonts and
// configuration takes them without asking, and any change of the fonts or the configuration
// between two starts is seen (a kept choice that no longer holds would draw in the wrong font).
// Each start is a process of its own, with a font configuration of the test's: one folder of
// fonts and the rules a case gives.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/base/SysUtils.h"
#include "platform/graphics/FontMatches.h"
#include "support/GdiFixture.h"
#include "support/OwnProcess.h"

namespace {

namespace fs = std::filesystem;

const fs::path Sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const fs::path Liberation = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
const fs::path Serif = "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf";

constexpr const char* Report = "TAVRELO_FONT_MATCH_START";

class FontMatchesStarts : public ::testing::Test {
 public:
  // The started process takes the folder as its parent left it.
  void SetUp() override {
    if (!std::getenv(Report)) Fresh();
  }
  void Fresh() {
    FDir = fs::path(TAVRELO_TEST_OUTPUT) / "font-matches";
    fs::remove_all(FDir);
    fs::create_directories(FDir / "fonts");
    WriteConfig("");
  }
  void WriteConfig(const std::string& Rules) {
    std::ofstream(FDir / "fonts.conf") << "<?xml version=\"1.0\"?>\n<fontconfig><dir>" << (FDir / "fonts").string()
                                       << "</dir>" << Rules << "</fontconfig>\n";
  }
  void Install(const fs::path& Font, const fs::path& As = {}) {
    fs::copy_file(Font, FDir / "fonts" / (As.empty() ? Font.filename() : As), fs::copy_options::overwrite_existing);
  }
  struct TStart {
    std::string Face;  // the face a font of Liberation Sans was realised in
    long long Asked = -1;
  };
  // A start of the program with the kept file of the last one: answers the face of the font made
  // and how many choices it asked of the configuration.
  TStart Start(const char* Version = "1") {
    setenv("FONTCONFIG_FILE", (FDir / "fonts.conf").c_str(), 1);
    setenv("TAVRELO_FONT_MATCH_KEPT", (FDir / "kept").c_str(), 1);
    setenv("TAVRELO_FONT_MATCH_VERSION", Version, 1);
    std::istringstream out(own_process::RunAlone(Report));
    unsetenv("FONTCONFIG_FILE");
    TStart r;
    std::getline(out, r.Face);
    out >> r.Asked;
    return r;
  }

  fs::path FDir;
};

// The started process's part: a font of Liberation Sans made and drawn with the kept choices, and
// the choices written as a start writes them.
bool RanAsStart() {
  const char* report = std::getenv(Report);
  if (!report) return false;
  KeepFontMatchesIn(Utf8ToUnicode(std::getenv("TAVRELO_FONT_MATCH_KEPT")),
                    Utf8ToUnicode(std::getenv("TAVRELO_FONT_MATCH_VERSION")));
  TSurface s(100, 30);
  TFontScope f(s.DC, MakeLogFont(u"Liberation Sans", -16));
  char16_t face[LF_FACESIZE] = {};
  GetTextFaceW(s.DC, LF_FACESIZE, reinterpret_cast<LPWSTR>(face));
  EXPECT_TRUE(SaveKeptFontMatches());
  std::ofstream(report) << UnicodeToUtf8(face) << '\n' << FontMatchesAsked() << '\n';
  return true;
}

TEST_F(FontMatchesStarts, AKeptChoiceServesTheNextStartUntilTheFontsOrTheConfigurationChange) {
  if (RanAsStart()) return;
  using TChange = std::function<void(FontMatchesStarts&)>;
  struct TCase {
    const char* Name;
    std::vector<fs::path> Fonts;  // installed before the first start
    const char* First;            // the face the first start realises Liberation Sans in
    TChange Change;               // between the starts
    const char* Second;           // the face the second start realises it in (null: either)
    long long Asked;              // choices the second start asks of the configuration
  };
  const std::vector<TCase> cases = {
      {"nothing changed", {Sans}, "DejaVu Sans", [](FontMatchesStarts&) {}, "DejaVu Sans", 0},
      {"the face asked for installed",
       {Sans},
       "DejaVu Sans",
       [](FontMatchesStarts& t) { t.Install(Liberation); },
       "Liberation Sans",
       1},
      {"the chosen font removed",
       {Sans, Liberation},
       "Liberation Sans",
       [](FontMatchesStarts& t) { fs::remove(t.FDir / "fonts" / Liberation.filename()); },
       "DejaVu Sans",
       1},
      // Written into the same file: its folder keeps its time.
      {"the chosen file written anew with another font",
       {Sans, Liberation},
       "Liberation Sans",
       [](FontMatchesStarts& t) { t.Install(Sans, Liberation.filename()); },
       "DejaVu Sans",
       1},
      {"a rule of the configuration added",
       {Sans, Liberation, Serif},
       "Liberation Sans",
       [](FontMatchesStarts& t) {
         t.WriteConfig(
             "<match><test name=\"family\"><string>Liberation Sans</string></test>"
             "<edit name=\"family\" mode=\"assign\" binding=\"strong\"><string>Liberation "
             "Serif</string></edit></match>");
       },
       "Liberation Serif",
       1},
      {"the kept file damaged",
       {Sans},
       "DejaVu Sans",
       [](FontMatchesStarts& t) {
         std::fstream f(t.FDir / "kept", std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(-30, std::ios::end);
         f.put('#');
       },
       "DejaVu Sans",
       1},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Fresh();
    for (const fs::path& font : c.Fonts) Install(font);
    const TStart first = Start();
    EXPECT_EQ(first.Face, c.First);
    EXPECT_EQ(first.Asked, 1);
    c.Change(*this);
    const TStart second = Start();
    if (c.Second) {
      EXPECT_EQ(second.Face, c.Second);
    }
    EXPECT_EQ(second.Asked, c.Asked);
  }
}

// Another version of the program may ask otherwise: its start does not take the kept choices.
TEST_F(FontMatchesStarts, AnotherVersionOfTheProgramAsksAnew) {
  if (RanAsStart()) return;
  Install(Sans);
  EXPECT_EQ(Start("1").Asked, 1);
  EXPECT_EQ(Start("1").Asked, 0);
  EXPECT_EQ(Start("2").Asked, 1);
  EXPECT_EQ(Start("2").Asked, 0);
}

// A font's character set is asked of the configuration as the language it stands for: the sets
// of no language (Western, default, OEM, Macintosh) make one question between them, each language
// one more, shared by the sets of that language. Each row: the new questions its font makes.
TEST(FontMatches, CharacterSetsOfOneLanguageAskOnce) {
  ForgetFontMatches();
  const struct {
    BYTE Charset;
    long long Asked;
  } rows[] = {{ANSI_CHARSET, 1},    {DEFAULT_CHARSET, 0}, {OEM_CHARSET, 0},   {MAC_CHARSET, 0},
              {RUSSIAN_CHARSET, 1}, {HANGEUL_CHARSET, 1}, {JOHAB_CHARSET, 0}, {ANSI_CHARSET, 0}};
  TSurface s(100, 30);
  int height = -41;
  for (const auto& row : rows) {
    SCOPED_TRACE(static_cast<int>(row.Charset));
    const long long asked = FontMatchesAsked();
    // A height of its own for each row: a font made before is not made again.
    LOGFONTW lf = MakeLogFont(u"Liberation Serif", height--);
    lf.lfCharSet = row.Charset;
    TFontScope f(s.DC, lf);
    SIZE size{};
    ASSERT_TRUE(GetTextExtentPoint32W(s.DC, u"Ab", 2, &size));
    EXPECT_EQ(FontMatchesAsked() - asked, row.Asked);
  }
}

}  // namespace
