// A memory stream whose writes fail once the data would pass a limit: the write that crosses it
// raises EWriteError (as a full disk does) and stores nothing. For checking that writers report
// the failure and leave nothing half done.
#pragma once

#include <cstdint>
#include <limits>

#include "platform/base/Classes.h"

class TFailingStream : public TStream {
 public:
  explicit TFailingStream(std::int64_t Limit = std::numeric_limits<std::int64_t>::max()) : Limit(Limit) {}
  std::int64_t Read(void* Buffer, std::int64_t Count) override { return Data.Read(Buffer, Count); }
  std::int64_t Write(const void* Buffer, std::int64_t Count) override {
    if (Data.GetPosition() + Count > Limit) throw EWriteError("Stream write error");
    return Data.Write(Buffer, Count);
  }
  std::int64_t Seek(std::int64_t Offset, TSeekOrigin Origin) override { return Data.Seek(Offset, Origin); }
  void SetSize(std::int64_t NewSize) override { Data.SetSize(NewSize); }

  TMemoryStream Data;
  std::int64_t Limit;
};
