// The picture dialogs' file filter: every extension the picture classes read, first all together
// under "Graphic files", then one entry per picture class, with the catalogue's names in the
// panel's language; the insert picture command offers it when it has no filter of its own.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/graphics/Pictures.h"
#include "platform/ui/StdDialogs.h"
#include "support/EditorTestFixture.h"
#include "ui/actions/RVAFileActions.h"
#include "ui/actions/RVAPictureFilter.h"

namespace {

std::vector<UnicodeString> Split(const UnicodeString& s) {
  std::vector<UnicodeString> r;
  std::size_t start = 0;
  for (;;) {
    const std::size_t bar = s.find(u'|', start);
    r.push_back(s.substr(start, bar == UnicodeString::npos ? UnicodeString::npos : bar - start));
    if (bar == UnicodeString::npos) return r;
    start = bar + 1;
  }
}

using PictureFilter = EditorCommandFixture;

TEST_F(PictureFilter, EveryReadableKindInThePanelsLanguage) {
  const std::vector<UnicodeString> Parts = Split(RVAGraphicFilter(nullptr));
  ASSERT_EQ(Parts.size() % 2, 0u);
  ASSERT_GE(Parts.size(), 4u);
  EXPECT_EQ(Parts[0].substr(0, 15), u"Graphic files (");
  // Every extension a picture class reads is in the first entry's patterns.
  for (const char16_t* Ext : {u"bmp", u"ico", u"emf", u"wmf", u"jpg", u"jpeg", u"png", u"gif", u"tif", u"tiff"})
    if (TPicture::FileFormatClass(Ext)) {
      EXPECT_NE((u";" + Parts[1] + u";").find(u";*." + UnicodeString(Ext) + u";"), UnicodeString::npos)
          << UnicodeToUtf8(Ext);
    }
  // One entry per class: a class's extensions together.
  auto Has = [&](const UnicodeString& Name, const UnicodeString& Patterns) {
    for (std::size_t i = 2; i + 1 < Parts.size(); i += 2)
      if (Parts[i] == Name + u" (" + Patterns + u")" && Parts[i + 1] == Patterns) return true;
    return false;
  };
  EXPECT_TRUE(Has(u"Bitmap picture", u"*.bmp"));
  EXPECT_TRUE(Has(u"Metafile picture", u"*.emf;*.wmf"));
  EXPECT_TRUE(Has(u"JPEG", u"*.jpg;*.jpeg"));
  EXPECT_TRUE(Has(u"PNG", u"*.png"));

  TRVAControlPanel* P = MainRVAControlPanel();
  const UnicodeString Old = P->GetLanguage();
  P->SetLanguage(u"Russian");
  const std::vector<UnicodeString> Ru = Split(RVAGraphicFilter(P));
  P->SetLanguage(Old);
  EXPECT_EQ(Ru[0].substr(0, 19), u"Графические файлы (");
  EXPECT_EQ(Ru.size(), Parts.size());

  // The insert picture command without a filter of its own offers this one.
  auto* Insert = Add<TrvActionInsertPicture>();
  UnicodeString Offered;
  FileDialogHook = [&](TFileDialogRequest& r) {
    Offered = r.Filter;
    return false;
  };
  Run(Insert);
  FileDialogHook = nullptr;
  EXPECT_EQ(Offered, RVAGraphicFilter(nullptr));
}

// The picture dialogs read a chosen file through one routine: a picture comes back; a file that
// is no picture and a pipe (which would block a plain open until a writer came) come back empty,
// at once, with the error box in the panel's language.
TEST_F(PictureFilter, LoadingAChosenFileGivesThePictureOrOneErrorBox) {
  std::vector<UnicodeString> Boxes;
  RVAMessageBoxProc = [&](const UnicodeString& Text, const UnicodeString&, int) {
    Boxes.push_back(Text);
    return 0;
  };
  const std::filesystem::path Dir =
      std::filesystem::temp_directory_path() / ("tavrelo-picload-" + std::to_string(getpid()));
  std::filesystem::create_directories(Dir);
  const std::filesystem::path Text = Dir / "notes.png", Pipe = Dir / "pipe.png";
  std::ofstream(Text) << "not a picture";
  ASSERT_EQ(mkfifo(Pipe.c_str(), 0600), 0);

  std::unique_ptr<TGraphic> G =
      RVALoadPictureFile(Utf8ToUnicode(std::string(TAVRELO_TEST_DATA) + "/pictures/rgba3x2.png"), nullptr);
  ASSERT_TRUE(G);
  EXPECT_EQ(G->GetWidth(), 3);
  EXPECT_TRUE(Boxes.empty());
  // A pipe nobody writes is refused, not waited on (a wait would never end).
  for (const auto& Bad : {Text, Pipe, Dir / "missing.png"}) {
    EXPECT_FALSE(RVALoadPictureFile(Utf8ToUnicode(Bad.string()), nullptr)) << Bad;
  }
  ASSERT_EQ(Boxes.size(), 3u);
  EXPECT_EQ(Boxes[0], GetRVAMessage(rvam_err_ErrorLoadingImageFile, nullptr));
  RVAMessageBoxProc = RVAMessageBox;
  std::filesystem::remove_all(Dir);
}

}  // namespace
