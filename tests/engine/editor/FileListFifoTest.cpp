// A list of files dropped on the editor or inserted from the clipboard that names a FIFO: the FIFO
// is skipped at once (nothing waits for a writer) and the other files still go in.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "EditorTestUtil.h"
#include "engine/document/RVGraphicItem.h"
#include "platform/base/SysUtils.h"
#include "platform/ui/DragDrop.h"

namespace {

namespace fs = std::filesystem;

// Opens the FIFOs for writing when the test has not ended after a generous while: a reader
// blocked on one of them then goes on, so that the test ends (and fails) instead of hanging.
class TUnblocker {
 public:
  explicit TUnblocker(std::vector<fs::path> Fifos) : FFifos(std::move(Fifos)), FThread([this] { Run(); }) {}
  ~TUnblocker() {
    FDone = true;
    FThread.join();
  }
  bool Unblocked() const { return FUnblocked; }

 private:
  void Run() {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!FDone && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // From then on every reader found waiting is let go, until the test ends.
    while (!FDone) {
      for (const fs::path& f : FFifos) {
        // Only a reader that is waiting lets this open succeed.
        const int w = ::open(f.c_str(), O_WRONLY | O_NONBLOCK);
        if (w >= 0) {
          FUnblocked = true;
          ::close(w);
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  }
  std::vector<fs::path> FFifos;
  std::atomic<bool> FDone{false};
  std::atomic<bool> FUnblocked{false};
  std::thread FThread;
};

struct FileListFifo : EditorFixture {
  fs::path Dir;
  void SetUp() override {
    EditorFixture::SetUp();
    Sheet.UseSound = false;
    Add(u"text", 0, 0);
    Editor->HandleNeeded();
    Editor->Format();
    Data->SetCaretAtItem(0, 1);
    Dir = fs::path(TAVRELO_TEST_OUTPUT) / "file-list-fifo";
    fs::remove_all(Dir);
    fs::create_directories(Dir);
  }
  void TearDown() override { fs::remove_all(Dir); }
  int Pictures() const {
    int n = 0;
    for (int i = 0; i < Data->ItemCount(); ++i) n += dynamic_cast<TRVGraphicItemInfo*>(Data->GetItem(i)) != nullptr;
    return n;
  }
};

TEST_F(FileListFifo, FifosAreSkipped) {
  const fs::path png = Dir / "pipe.png", rtf = Dir / "pipe.rtf";
  ASSERT_EQ(::mkfifo(png.c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(rtf.c_str(), 0600), 0);
  const std::string picture = std::string(TAVRELO_TEST_DATA) + "/pictures/rgba3x2.png";
  TUnblocker unblocker({png, rtf});
  // Inserted as a list of picture files (what a pasted file list does).
  EXPECT_TRUE(Editor->InsertGraphicFiles({Utf8ToUnicode(png.string()), Utf8ToUnicode(picture)}, false, false));
  EXPECT_EQ(Pictures(), 1);
  // Dropped: a FIFO of a picture's name and one of a document's name.
  TRVDragDropFormats formats = Editor->GetAcceptDragDropFormats();
  formats.Include(rvddFiles);
  Editor->SetAcceptDragDropFormats(formats);
  int x = 0, top = 0, bottom = 0;
  Data->GetCoordsOf(0, 1, x, top, bottom);
  const TPoint at(x - Data->GetHOffs() + 1, (top + bottom) / 2 - Data->GetVOffs());
  const std::string list = "file://" + png.string() + "\r\nfile://" + rtf.string() + "\r\nfile://" + picture + "\r\n";
  SendMimeDragDropEvents(Editor->GetHandle(), {{"text/uri-list", list}}, at, DROPEFFECT_COPY, 0);
  EXPECT_EQ(Pictures(), 2);
  EXPECT_FALSE(unblocker.Unblocked()) << "a FIFO of the list was opened and waited on";
}

}  // namespace
