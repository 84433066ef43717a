/*
 * Backs each handle with a heap object holding a byte vector and a lock count. GlobalLock hands
 * out the vector's address, so GlobalReAlloc, whose resize could move the bytes, refuses until
 * GlobalUnlock has undone every lock.
 */
#include "platform/ui/GlobalMemory.h"

#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

struct TGlobalBlock {
  std::vector<unsigned char> Bytes;
  int LockCount = 0;
};

std::size_t GlobalAllocLimit = std::size_t(1) << 31;

HGLOBAL GlobalAlloc(UINT /*flags*/, std::size_t bytes) {
  if (bytes > GlobalAllocLimit) return nullptr;
  try {
    auto b = std::make_unique<TGlobalBlock>();
    b->Bytes.resize(bytes);
    return b.release();
  } catch (const std::bad_alloc&) {
    return nullptr;
  } catch (const std::length_error&) {
    return nullptr;
  }
}

void* GlobalLock(HGLOBAL h) {
  if (!h) return nullptr;
  ++h->LockCount;
  // A zero-sized block still answers a usable, distinct address.
  return h->Bytes.empty() ? static_cast<void*>(h) : static_cast<void*>(h->Bytes.data());
}

// Nonzero only while locks remain: after two GlobalLock calls the first unlock answers 1 and the
// second 0, the same answer as for a null or unlocked handle.
BOOL GlobalUnlock(HGLOBAL h) {
  if (!h || h->LockCount == 0) return 0;
  return --h->LockCount > 0;
}

std::size_t GlobalSize(HGLOBAL h) { return h ? h->Bytes.size() : 0; }

HGLOBAL GlobalReAlloc(HGLOBAL h, std::size_t bytes, UINT /*flags*/) {
  if (!h || h->LockCount > 0 || bytes > GlobalAllocLimit) return nullptr;
  try {
    h->Bytes.resize(bytes);
  } catch (const std::bad_alloc&) {
    return nullptr;
  } catch (const std::length_error&) {
    return nullptr;
  }
  return h;
}

HGLOBAL GlobalFree(HGLOBAL h) {
  delete h;
  return nullptr;
}
