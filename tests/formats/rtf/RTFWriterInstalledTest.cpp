// The engine writes RTF through the writer the RTF library installs (RegisterRTF): the viewer's
// save, the copy to the clipboard, the drag source and the cells of a table inside a save all reach
// whichever writer is installed, and the library's registration puts its own back.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/document/RVFormatWriters.h"
#include "engine/document/RVSavingData.h"
#include "engine/editor/EditorTestUtil.h"
#include "engine/editor/RVEditDragDrop.h"
#include "engine/foundation/RVClipboard.h"
#include "engine/foundation/RVError.h"
#include "engine/tables/RVTable.h"
#include "formats/rtf/RVRTFStartUp.h"
#include "platform/base/Classes.h"
#include "platform/ui/Clipbrd.h"

namespace {

// Writes a marker group for every document it is given, counting the calls.
class TRecordingRTFWriter final : public IRVRTFWriter {
 public:
  bool SaveRTFToStream(TCustomRVData& /*Data*/, TStream* Stream, bool /*SelectionOnly*/, int Level, TColor, TObject*,
                       TRVRTFSavingData*, TRVRTFDocType, bool, bool, TCustomRVData*, TCustomRVData*, TCustomRVData*,
                       TCustomRVData*, TCustomRVData*, TCustomRVData*) const override {
    ++Calls;
    const std::string s = "{\\rtf1 recorded " + std::to_string(Level) + "}";
    Stream->WriteBuffer(s.data(), static_cast<std::int64_t>(s.size()));
    return true;
  }
  mutable int Calls = 0;
};

std::string Bytes(TMemoryStream& s) {
  return std::string(static_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.GetSize()));
}

std::string ClipboardRTF() {
  const std::string mime = ClipboardFormatMimeType(RTFClipboardFormat);
  for (const auto& [type, bytes] : GetClipboardMimeData())
    if (type == mime) return bytes;
  return "<none>";
}

struct RTFWriterInstalled : EditorFixture {
  void SetUp() override {
    EditorFixture::SetUp();
    SetClipboardMimeData({});
    Add(u"hello", 0, 0);
    TRVOptions options = Editor->GetOptions();
    options.Include(rvoAutoCopyRTF);
    Editor->SetOptions(options);
    Editor->HandleNeeded();
    Editor->Format();
    Data->SetSelectionBounds(0, 1, 0, 6);
  }
  void TearDown() override {
    RegisterRTF();
    SetClipboardMimeData({});
  }
  // The engine's callers of the RTF writer, each giving what it wrote.
  const std::vector<std::pair<const char*, std::function<std::string()>>> Callers = {
      {"viewer save",
       [this] {
         TMemoryStream s;
         EXPECT_TRUE(Editor->SaveRTFToStream(&s, false));
         return Bytes(s);
       }},
      {"clipboard copy",
       [this] {
         SetClipboardMimeData({});
         EXPECT_TRUE(Editor->CopyDef());
         return ClipboardRTF();
       }},
      {"drag source",
       [this] {
         TRVDropSource source(Editor.get());
         std::string block;
         EXPECT_TRUE(source.GetData(static_cast<WORD>(RTFClipboardFormat), block));
         return block;
       }},
  };
};

}  // namespace

TEST_F(RTFWriterInstalled, TheEngineWritesWithTheInstalledWriter) {
  ASSERT_TRUE(RVHasRTFWriter());
  for (const auto& [name, write] : Callers) {
    SCOPED_TRACE(name);
    const std::string rtf = write();
    EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u) << rtf;
    EXPECT_NE(rtf.find("hello"), std::string::npos) << rtf;
  }
  TRecordingRTFWriter recorder;
  RVInstallRTFWriter(&recorder);
  for (const auto& [name, write] : Callers) {
    SCOPED_TRACE(name);
    const int before = recorder.Calls;
    EXPECT_EQ(write().rfind("{\\rtf1 recorded 0}", 0), 0u);
    EXPECT_EQ(recorder.Calls, before + 1);
  }
  // The library's registration installs its own writer again.
  RegisterRTF();
  EXPECT_NE(Callers[0].second().find("hello"), std::string::npos);
  EXPECT_EQ(recorder.Calls, 3);
}

// A table writes its cells through the document's call, which reaches the installed writer one
// level down.
TEST_F(RTFWriterInstalled, TableCellsGoThroughTheInstalledWriter) {
  auto* table = new TRVTableItemInfo(1, 2, Data);
  table->Cells(0, 0)->Clear();
  table->Cells(0, 0)->AddNL(u"cell", 0, 0);
  Data->AddItem(u"", table);
  Editor->Format();
  TRecordingRTFWriter recorder;
  RVInstallRTFWriter(&recorder);
  TMemoryStream s;
  TRVRTFSavingData data;
  table->SaveRTF(&s, Data, Data->ItemCount() - 1, 0, &data, rvrtfdtMain, false);
  EXPECT_EQ(recorder.Calls, 2);
  EXPECT_NE(Bytes(s).find("{\\rtf1 recorded 1}"), std::string::npos) << Bytes(s);
}

// Without a writer the engine's calls raise the engine's error naming the registration; the copy
// to the clipboard and the drag source leave RTF out.
TEST_F(RTFWriterInstalled, WithoutAWriterSavesFailClearlyAndCopiesLeaveRTFOut) {
  RVInstallRTFWriter(nullptr);
  EXPECT_FALSE(RVHasRTFWriter());
  TMemoryStream s;
  try {
    Editor->SaveRTFToStream(&s, false);
    ADD_FAILURE() << "no error";
  } catch (const EViroZereError& e) {
    EXPECT_NE(UnicodeToUtf8(e.Message()).find("RegisterRTF()"), std::string::npos);
  }
  EXPECT_EQ(s.GetSize(), 0);
  EXPECT_TRUE(Editor->CopyDef());
  EXPECT_EQ(ClipboardRTF(), "<none>");
  EXPECT_EQ(Clipboard()->GetAsText(), u"hello");
  TRVDropSource source(Editor.get());
  EXPECT_FALSE(source.HasFormat(static_cast<WORD>(RTFClipboardFormat)));
}
