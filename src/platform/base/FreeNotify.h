// Free notification: a listener learns that a component it refers to (and does not own) is being
// destroyed, so that it can drop the reference. A handler is keyed by its listener; the listener
// removes its handlers when it dies first. Handlers run at the start of the component's base
// destructor (the component's own parts are gone: a handler compares the pointer, nothing more).
// GUI thread only, like the components that use it.
#pragma once

#include <functional>

class TComponent;

// Adds (or, for a key present already, replaces) the handler of Key on Subject.
void AddFreeNotifyHandler(TComponent* Subject, const void* Key, std::function<void(TComponent*)> Handler);
// Removes the handler of Key on Subject; nothing when there is none.
void RemoveFreeNotifyHandler(TComponent* Subject, const void* Key);
// Removes every handler of Key, on any subject (a listener being destroyed).
void RemoveFreeNotifyHandlers(const void* Key);
// Runs and forgets the handlers on Subject (called by the component's destructor).
void RunFreeNotifyHandlers(TComponent* Subject);

// Tells whether a component was freed while a stretch of code that may free it ran (a key
// handler whose command closes the control the key came to). Lives on that code's stack.
class TFreeWatch {
 public:
  explicit TFreeWatch(TComponent* Subject) : FSubject(Subject) {
    AddFreeNotifyHandler(Subject, this, [this](TComponent*) { FSubject = nullptr; });
  }
  ~TFreeWatch() {
    if (FSubject) RemoveFreeNotifyHandler(FSubject, this);
  }
  TFreeWatch(const TFreeWatch&) = delete;
  TFreeWatch& operator=(const TFreeWatch&) = delete;
  bool Freed() const { return !FSubject; }

 private:
  TComponent* FSubject;
};
