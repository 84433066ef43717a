// The picture loader named a file that is no regular file (a FIFO in a dropped or pasted list of
// files): it answers at once with no picture instead of waiting for a writer.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>

#include "engine/foundation/RVGrHandler.h"
#include "platform/base/SysUtils.h"

TEST(RVGrHandlerFiles, FifoIsNotOpened) {
  const std::filesystem::path dir = std::filesystem::path(TAVRELO_TEST_OUTPUT) / "grhandler-fifo";
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::filesystem::path fifo = dir / "picture.png";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  auto load =
      std::async(std::launch::async, [&] { return GraphicHandler->LoadFromFile(Utf8ToUnicode(fifo.string())); });
  // A loader that opened the FIFO would wait for a writer for ever: one is made for it after a
  // generous while, so that the test ends either way.
  if (load.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
    const int w = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (w >= 0) ::close(w);
    ADD_FAILURE() << "the loader waited on the FIFO";
  }
  EXPECT_EQ(load.get(), nullptr);
  EXPECT_EQ(GraphicHandler->LoadFromFile(Utf8ToUnicode(dir.string())), nullptr);  // a folder
  std::filesystem::remove_all(dir);
}
