// The engine writes DOCX through the writer the DOCX library installs (RegisterDocX): the viewer's
// saves and the items that write a document of their own (notes, text boxes, table cells) reach
// whichever writer is installed, and the library's registration puts its own back.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/document/RVFormatWriters.h"
#include "engine/document/RVNoteItems.h"
#include "engine/document/RVSavingData.h"
#include "engine/foundation/RVError.h"
#include "engine/styles/RVStyle.h"
#include "engine/viewer/RVViroZere.h"
#include "formats/docx/RVDocXStartUp.h"
#include "platform/base/Classes.h"

namespace {

// Writes a marker for every call, counting them.
class TRecordingDocXWriter final : public IRVDocXWriter {
 public:
  // Leaves the saving data untouched, so a caller finds the marker only in the stream it handed
  // over.
  void SaveOOXMLDocumentToStream(TCustomRVData&, TStream* Stream, const TRVUnicodeString&, TRVDocXSavingData*, TObject*,
                                 TColor, bool, bool, bool, bool) const override {
    ++Calls;
    // 11 is the length of the marker without its terminating zero.
    Stream->WriteBuffer("<recorded/>", 11);
  }
  TRVAnsiString GetOOXMLCheckpointStr(TCustomRVData&, TRVCPInfo*, TRVDocXSavingData*) const override {
    ++Calls;
    return "<mark/>";
  }
  bool SaveDocXToStream(TCustomViroZere&, TStream* Stream, bool) const override {
    ++Calls;
    // Two bytes are enough to tell this package from a real one, which goes on with \x03\x04 and
    // is far longer.
    Stream->WriteBuffer("PK", 2);
    return true;
  }
  // Mutable because the interface's methods are const and each call still has to be counted.
  mutable int Calls = 0;
};

std::string Bytes(TMemoryStream& s) {
  return std::string(static_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.GetSize()));
}

// A viewer with the text "hello" and, as its last item, a footnote whose own document says
// "noted". Sheet is declared before V and so destroyed after it, since V is given a pointer to it.
// Note is a plain pointer to reach the item later; nothing here deletes it.
struct DocXWriterInstalled : ::testing::Test {
  TRVStyle Sheet{nullptr};
  TViroZere V{nullptr};
  TRVFootnoteItemInfo* Note = nullptr;
  const std::string Path = TAVRELO_TEST_OUTPUT "/docx-writer-installed.docx";
  void SetUp() override {
    V.SetStyle(&Sheet);
    V.AddNL(u"hello", 0, 0);
    Note = new TRVFootnoteItemInfo(V.GetRVData());
    Note->GetDocument()->AddNL(u"noted", 0, 0);
    V.GetRVData()->AddItem(u"", Note);
  }
  void TearDown() override {
    // The installed writer is shared by the whole process. An ASSERT that leaves a test early
    // would otherwise keep the destroyed recorder, or no writer, installed for the next test.
    RegisterDocX();
    // Removing a file that was never written is no error, so tests that save only to streams can
    // share this.
    std::filesystem::remove(Path);
  }
  std::string Package() {
    TMemoryStream s;
    EXPECT_TRUE(V.SaveDocXToStream(&s, false));
    return Bytes(s);
  }
  // The note writes its document into the notes part of the save.
  std::string NoteText() {
    // Fresh data for each call: the notes stream starts out null, and a save that writes no note
    // gives an empty string.
    TRVDocXSavingData data;
    TMemoryStream run;
    TCustomRVData* d = V.GetRVData();
    // The note was added last, so its index is ItemCount() - 1.
    Note->SaveOOXML(&run, d, d->ItemCount() - 1, &data, false);
    return data.FootnotesStream ? Bytes(*data.FootnotesStream) : std::string();
  }
};

}  // namespace

TEST_F(DocXWriterInstalled, TheEngineWritesWithTheInstalledWriter) {
  ASSERT_TRUE(RVHasDocXWriter());
  // rfind from position 0 can match only at the start; the four bytes are the signature of a ZIP
  // entry.
  EXPECT_EQ(Package().rfind("PK\x03\x04", 0), 0u);
  EXPECT_NE(NoteText().find("noted"), std::string::npos) << NoteText();
  TRecordingDocXWriter recorder;
  RVInstallDocXWriter(&recorder);
  EXPECT_EQ(Package(), "PK");
  EXPECT_EQ(recorder.Calls, 1);
  // The message after << is evaluated only on failure, so a passing line calls the writer once and
  // the count goes from 1 to 2.
  EXPECT_NE(NoteText().find("<recorded/>"), std::string::npos) << NoteText();
  EXPECT_EQ(recorder.Calls, 2);
  ASSERT_TRUE(V.SaveDocX(Utf8ToUnicode(Path), false));
  EXPECT_EQ(std::filesystem::file_size(Path), 2u);
  EXPECT_EQ(recorder.Calls, 3);
  RegisterDocX();
  EXPECT_EQ(Package().rfind("PK\x03\x04", 0), 0u);
  // Still 3 after another save: the recorder is no longer reached.
  EXPECT_EQ(recorder.Calls, 3);
}

TEST_F(DocXWriterInstalled, WithoutAWriterSavesFailClearly) {
  RVInstallDocXWriter(nullptr);
  for (bool toFile : {false, true}) {
    SCOPED_TRACE(toFile);
    TMemoryStream s;
    try {
      if (toFile)
        V.SaveDocX(Utf8ToUnicode(Path), false);
      else
        V.SaveDocXToStream(&s, false);
      // Reached only when the save returns normally. An exception of another type passes the catch
      // and fails the test as well.
      ADD_FAILURE() << "no error";
    } catch (const EViroZereError& e) {
      EXPECT_NE(UnicodeToUtf8(e.Message()).find("RegisterDocX()"), std::string::npos);
    }
    // The error has to come before any output: no byte in the stream and no empty file left at
    // Path.
    EXPECT_EQ(s.GetSize(), 0);
    EXPECT_FALSE(std::filesystem::exists(Path));
  }
}
