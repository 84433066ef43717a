// The engine's own exception: misuse and internal inconsistencies raise it with a fixed text.
#pragma once

#include <new>

#include "platform/base/SysUtils.h"

TAVRELO_EXCEPTION(EViroZereError, Exception)

// For a loader's or writer's handler of any exception: returns when the
// exception is a failure of the data read or written (a stream, read or conversion error, a
// picture that cannot be decoded, the engine's own refusal of malformed data, memory running
// out), which the caller answers as its failure; anything else is a fault of the program (an
// index error, a broken assertion) and is raised again, so that tests and fuzzing see it.
void RVRethrowUnlessDataError();

// Why a read was refused, when it was for a reason the person is told in words (a damaged file is
// told as damaged without one): documents nested deeper than the program lays out, the memory
// running out while the file was read (RVRethrowUnlessDataError notes that itself), or while what
// was read was placed in the document (RVPlaceWhatWasRead).
enum class TRVReadRefusal { None, TooDeep, OutOfMemory, OutOfMemoryPlacing };

// Watches the reads made on this thread while it lives: the caller that tells the person why a
// read was refused holds one around the read and asks it afterwards. A refusal is noted to the
// innermost watch; with none, nobody asked and nothing is kept.
class TRVReadWatch {
 public:
  TRVReadWatch();
  ~TRVReadWatch();
  TRVReadWatch(const TRVReadWatch&) = delete;
  TRVReadWatch& operator=(const TRVReadWatch&) = delete;
  // The last refusal noted since the watch began (None: none).
  TRVReadRefusal Refusal() const { return FRefusal; }

 private:
  friend void RVNoteReadRefusal(TRVReadRefusal Reason);
  friend void RVNoteOutOfMemory();
  TRVReadRefusal FRefusal = TRVReadRefusal::None;
  TRVReadWatch* FOuter;
};

// A reader notes the reason as it refuses, to the watch of the read.
void RVNoteReadRefusal(TRVReadRefusal Reason);

// Notes the memory running out: the placing's inside RVPlaceWhatWasRead, else the read's; a
// placing's noted already stays (the callers the failure passes on through note it again).
void RVNoteOutOfMemory();

// While one lives on this thread, what was read is being placed in the document.
class TRVPlacingWhatWasRead {
 public:
  TRVPlacingWhatWasRead();
  ~TRVPlacingWhatWasRead();
  TRVPlacingWhatWasRead(const TRVPlacingWhatWasRead&) = delete;
  TRVPlacingWhatWasRead& operator=(const TRVPlacingWhatWasRead&) = delete;
};

// Runs Place, the placing of what a read brought in the document (joined to the text around,
// formatted, the caret moved): memory running out inside it is noted as the placing's, whether
// the failure goes on to the caller or a step inside answers it.
template <class F>
decltype(auto) RVPlaceWhatWasRead(F&& Place) {
  const TRVPlacingWhatWasRead placing;
  try {
    return Place();
  } catch (const std::bad_alloc&) {
    RVNoteOutOfMemory();
    throw;
  }
}
