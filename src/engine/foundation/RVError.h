// The engine's own exception: misuse and internal inconsistencies raise it with a fixed text.
#pragma once

#include "platform/base/SysUtils.h"

TAVRELO_EXCEPTION(EViroZereError, Exception)

// For a loader's or writer's handler of any exception: returns when the
// exception is a failure of the data read or written (a stream, read or conversion error, a
// picture that cannot be decoded, the engine's own refusal of malformed data, memory running
// out), which the caller answers as its failure; anything else is a fault of the program (an
// index error, a broken assertion) and is raised again, so that tests and fuzzing see it.
void RVRethrowUnlessDataError();

// Why the last read on this thread was refused, when it was for a reason the person is told in
// words (a damaged file is told as damaged without one): documents nested deeper than the
// program lays out, or the memory running out (RVRethrowUnlessDataError notes that itself).
enum class TRVReadRefusal { None, TooDeep, OutOfMemory };

// A reader notes the reason as it refuses; the caller that tells the person takes it (and so
// clears it) before and after a read.
void RVNoteReadRefusal(TRVReadRefusal Reason);
TRVReadRefusal RVTakeReadRefusal();
