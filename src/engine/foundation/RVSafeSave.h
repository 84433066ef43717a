// The engine's names of the safe save (platform/base/SafeSave.h): a failed save never destroys
// the previous file, and links, mode, owner and group stay. Every document writer saves through
// here.
#pragma once

#include <functional>

#include "engine/foundation/RVTypes.h"
#include "platform/base/SafeSave.h"

class TStream;

inline bool RVSaveFileSafely(const TRVUnicodeString& FileName, const std::function<bool(TStream*)>& Write) {
  return SaveFileSafely(FileName, Write);
}
inline TRVUnicodeString RVSaveTargetOf(const TRVUnicodeString& FileName) { return SaveTargetOf(FileName); }
inline TRVUnicodeString RVCreateTemporaryBeside(const TRVUnicodeString& FileName, int& Fd) {
  return CreateTemporaryBeside(FileName, Fd);
}
inline bool RVReplaceWithTemporary(const TRVUnicodeString& TempName, const TRVUnicodeString& FileName) {
  return ReplaceWithTemporary(TempName, FileName);
}
