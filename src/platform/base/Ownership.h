// Handing an object held by a unique_ptr on to its next owner, so that every such hand-over says
// where the object goes and none can be mistaken for a leak.
#pragma once

#include <memory>
#include <utility>

// Gives Object to an owner that takes raw pointers (a list's Add, an undo list's AddInfo):
// TakeIt(pointer) is called while Object still holds it, so an owner that raises leaves it to be
// freed here; once TakeIt returns, the owner frees it. Returns the pointer.
template <typename T, typename Take>
T* HandOver(std::unique_ptr<T> Object, Take&& TakeIt) {
  T* p = Object.get();
  std::forward<Take>(TakeIt)(p);
  return Object.release();
}

// Object as a unique_ptr of the class To when it is one (Object is then empty); otherwise null,
// and Object keeps what it held.
template <typename To, typename From>
std::unique_ptr<To> OwnedAs(std::unique_ptr<From>& Object) {
  if (!dynamic_cast<To*>(Object.get())) return nullptr;
  return std::unique_ptr<To>(dynamic_cast<To*>(Object.release()));
}
