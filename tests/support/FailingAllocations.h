// Memory that runs out on purpose, for tests of what a failed allocation leaves: the program's
// operator new is replaced by one that fails (std::bad_alloc, or nullptr for the nothrow forms)
// every allocation of this thread while a TEveryAllocationFails lives, or the Nth allocation of
// this thread counted by a TCountedAllocations. Sweeping N from 1 until the count no longer reaches
// it fails every allocation of an operation once. A counted allocation the toolkit's own libraries
// make does not fail (the next one of the program's does instead): the toolkit is not made to go
// on after one, and a failure inside it leaves its objects broken.
//
// What an operation stopped by a failed allocation leaves allocated (a drawing object of a paint
// cut short) is no fault the test looks for: under the leak checker the counted allocations are
// not reported.
//
// It defines the program's operator new: include it in one test file of a test program only.
#pragma once

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define TAVRELO_LEAK_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVRELO_LEAK_CHECKER 1
#endif
#endif
#ifdef TAVRELO_LEAK_CHECKER
#include <sanitizer/lsan_interface.h>
#endif

namespace failing_allocations {

struct TState {
  int EveryOneFails = 0;  // TEveryAllocationFails alive
  bool Counting = false;
  long long Count = 0;   // allocations counted
  long long FailAt = 0;  // the counted allocation that fails (from 1); 0: none
  bool Failed = false;   // it was reached
};

inline thread_local TState State;

// Whether the code at Address lies in one of the toolkit's libraries.
inline bool InToolkit(void* Address) {
  Dl_info info{};
  return dladdr(Address, &info) != 0 && info.dli_fname && std::strstr(info.dli_fname, "/libQt");
}

// True when this allocation, asked for by the code at Caller, is to fail.
inline bool FailNow(void* Caller) {
  TState& s = State;
  if (s.EveryOneFails > 0) return true;
  if (!s.Counting || ++s.Count != s.FailAt) return false;
  if (InToolkit(Caller)) {
    ++s.FailAt;
    return false;
  }
  s.Failed = true;
  return true;
}

// Every allocation of this thread fails while it lives.
class TEveryAllocationFails {
 public:
  TEveryAllocationFails() { ++State.EveryOneFails; }
  ~TEveryAllocationFails() { --State.EveryOneFails; }
  TEveryAllocationFails(const TEveryAllocationFails&) = delete;
  TEveryAllocationFails& operator=(const TEveryAllocationFails&) = delete;
};

// Counts the allocations of this thread from its making until Stop() or its end; the one numbered
// FailAt (from 1) fails, the others do not.
class TCountedAllocations {
 public:
  explicit TCountedAllocations(long long FailAt = 0) {
#ifdef TAVRELO_LEAK_CHECKER
    __lsan_disable();
#endif
    State = TState{0, true, 0, FailAt, false};
  }
  ~TCountedAllocations() { Stop(); }
  TCountedAllocations(const TCountedAllocations&) = delete;
  TCountedAllocations& operator=(const TCountedAllocations&) = delete;
  void Stop() {
    if (!State.Counting) return;
    State.Counting = false;
#ifdef TAVRELO_LEAK_CHECKER
    __lsan_enable();
#endif
  }
  long long Count() const { return State.Count; }
  // The allocation FailAt was reached (and failed).
  bool Failed() const { return State.Failed; }
};

}  // namespace failing_allocations

// Every form but the aligned ones, so that what one form allocates another may free.
void* operator new(std::size_t Size) {
  if (failing_allocations::FailNow(__builtin_return_address(0))) throw std::bad_alloc();
  if (void* p = std::malloc(Size ? Size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t Size) {
  if (failing_allocations::FailNow(__builtin_return_address(0))) throw std::bad_alloc();
  if (void* p = std::malloc(Size ? Size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new(std::size_t Size, const std::nothrow_t&) noexcept {
  return failing_allocations::FailNow(__builtin_return_address(0)) ? nullptr : std::malloc(Size ? Size : 1);
}
void* operator new[](std::size_t Size, const std::nothrow_t&) noexcept {
  return failing_allocations::FailNow(__builtin_return_address(0)) ? nullptr : std::malloc(Size ? Size : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
