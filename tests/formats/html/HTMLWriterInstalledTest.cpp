// The engine writes HTML through the writers the HTML library installs (RegisterHTML): the
// viewer's saves and a document's calls reach whichever writer is installed, and the library's
// registration puts its own back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "engine/document/RVFormatWriters.h"
#include "engine/foundation/RVError.h"
#include "engine/styles/RVStyle.h"
#include "engine/viewer/RVViroZere.h"
#include "formats/html/RVHtmlStartUp.h"
#include "platform/base/Classes.h"

namespace {

// Counts the calls of each kind; the stream forms write a marker.
class TRecordingHTMLWriter final : public IRVHTMLWriter {
 public:
  bool SaveHTMLToStream(TCustomRVData&, TStream* Stream, const TRVUnicodeString&, TRVList*, TObject*, int, int, int,
                        int, int&, TColor, const TRVSaveOptions&, const TRVUnicodeString&,
                        const TRVUnicodeString&) const override {
    // The count 11 is the length of the marker without its terminating zero, so the stream holds
    // exactly the text the test compares with.
    Stream->WriteBuffer("<recorded/>", 11);
    return ++Calls, true;
  }
  bool SaveHTML(TCustomRVData&, const TRVUnicodeString&, const TRVUnicodeString&, TObject*, int, int, int, int, int&,
                TColor, const TRVSaveOptions&, const TRVUnicodeString&) const override {
    // Reports success without creating a file, which is how a test tells this writer's file saves
    // from real ones.
    return ++Calls, true;
  }
  bool SaveHTMLToStreamEx(TCustomRVData&, TStream* Stream, const TRVUnicodeString&, TRVHTMLListCSSList*, TRVList*,
                          TObject*, int, int, int, int, int&, TColor&, TColor, const TRVSaveOptions&,
                          const TRVUnicodeString&, const TRVUnicodeString&, const TRVUnicodeString&,
                          const TRVUnicodeString&, const TRVUnicodeString&) const override {
    Stream->WriteBuffer("<recorded/>", 11);
    return ++Calls, true;
  }
  bool SaveHTMLEx(TCustomRVData&, const TRVUnicodeString&, const TRVUnicodeString&, TObject*, int, int, int, int, int&,
                  TColor&, TColor, const TRVSaveOptions&, const TRVUnicodeString&, const TRVUnicodeString&,
                  const TRVUnicodeString&, const TRVUnicodeString&) const override {
    return ++Calls, true;
  }
  // Mutable because the save methods are const.
  mutable int Calls = 0;
};

struct HTMLWriterInstalled : ::testing::Test {
  // Declared before V, so it is destroyed after the viewer that was given its address.
  TRVStyle Sheet{nullptr};
  TViroZere V{nullptr};
  const std::string Path = TAVRELO_TEST_OUTPUT "/html-writer-installed.html";
  void SetUp() override {
    V.SetStyle(&Sheet);
    V.AddNL(u"hello", 0, 0);
  }
  void TearDown() override {
    // The installed writer is shared by the whole program and outlasts a test, so a recorder or a
    // null left by one test would reach the next.
    RegisterHTML();
    std::filesystem::remove(Path);
  }
  // Saves through the document's own calls, with or without the Css form, and returns the bytes
  // written. The size is passed explicitly, as the stream's memory need not end in a zero.
  std::string Stream(bool Css) {
    TMemoryStream s;
    int n = 0;
    TColor cur = clNone;
    TCustomRVData* d = V.GetRVData();
    const bool ok = Css ? d->SaveHTMLToStreamEx(&s, u"", nullptr, nullptr, nullptr, 0, 0, 0, 0, n, cur, clNone, {}, {},
                                                {}, {}, {}, u"t")
                        : d->SaveHTMLToStream(&s, u"", nullptr, nullptr, 0, 0, 0, 0, n, clNone, {}, {}, u"t");
    EXPECT_TRUE(ok);
    return std::string(static_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.GetSize()));
  }
  // The viewer's file saves; true when the file holds the document's text.
  bool SavedWithText(bool Css) {
    // A page left by an earlier save would otherwise be taken for this one's result when the
    // writer creates no file.
    std::filesystem::remove(Path);
    const bool ok = Css ? V.SaveHTMLEx(Utf8ToUnicode(Path), u"t", u"img", {}, u"", u"", u"")
                        : V.SaveHTML(Utf8ToUnicode(Path), u"t", u"img", {});
    EXPECT_TRUE(ok);
    std::ifstream f(Path, std::ios::binary);
    // A missing file reads as an empty string, so the result is false even though the save
    // reported success.
    return std::string(std::istreambuf_iterator<char>(f), {}).find("hello") != std::string::npos;
  }
};

}  // namespace

TEST_F(HTMLWriterInstalled, TheEngineWritesWithTheInstalledWriter) {
  ASSERT_TRUE(RVHasHTMLWriter());
  for (bool css : {false, true}) {
    SCOPED_TRACE(css);
    EXPECT_NE(Stream(css).find("hello"), std::string::npos);
    EXPECT_TRUE(SavedWithText(css));
  }
  TRecordingHTMLWriter recorder;
  // Installed by address: the recorder has to stay alive until RegisterHTML() replaces it below.
  RVInstallHTMLWriter(&recorder);
  for (bool css : {false, true}) {
    SCOPED_TRACE(css);
    EXPECT_EQ(Stream(css), "<recorded/>");
    EXPECT_FALSE(SavedWithText(css));
  }
  // Two values of css, each with one stream save and one file save: 2 * 2 = 4.
  EXPECT_EQ(recorder.Calls, 4);
  RegisterHTML();
  EXPECT_NE(Stream(true).find("hello"), std::string::npos);
  // Still 4, so the save after RegisterHTML() did not pass through the recorder.
  EXPECT_EQ(recorder.Calls, 4);
}

TEST_F(HTMLWriterInstalled, WithoutAWriterSavesFailClearly) {
  RVInstallHTMLWriter(nullptr);
  for (bool css : {false, true}) {
    SCOPED_TRACE(css);
    try {
      // The exception is expected to leave from inside the save, before the helper's own check of
      // the result.
      SavedWithText(css);
      ADD_FAILURE() << "no error";
    } catch (const EViroZereError& e) {
      EXPECT_NE(UnicodeToUtf8(e.Message()).find("RegisterHTML()"), std::string::npos);
    }
    // The helper removed the file before saving, so one found here would come from the failed
    // save.
    EXPECT_FALSE(std::filesystem::exists(Path));
  }
}
