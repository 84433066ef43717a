/*
 * Sorts failures of a read from faults of the program and keeps the reason for the reader's
 * caller. Watches form a per-thread stack linked through FOuter, so they must end in the reverse
 * order of their making; Placing counts nested placings.
 */
#include "engine/foundation/RVError.h"

#include <new>

#include "platform/graphics/Pictures.h"

void RVRethrowUnlessDataError() {
  try {
    // Raises the exception being handled again so that its type can be matched; outside a handler
    // this ends the program.
    throw;
  } catch (const EStreamError&) {
  } catch (const EConvertError&) {
  } catch (const EInvalidGraphic&) {
  } catch (const EViroZereError&) {
  } catch (const EOutOfMemory&) {
    RVNoteOutOfMemory();
  } catch (const std::bad_alloc&) {
    RVNoteOutOfMemory();
  }
}

namespace {

thread_local TRVReadWatch* Watch = nullptr;  // the innermost TRVReadWatch alive
thread_local int Placing = 0;                // TRVPlacingWhatWasRead alive

}  // namespace

TRVReadWatch::TRVReadWatch() : FOuter(Watch) { Watch = this; }
TRVReadWatch::~TRVReadWatch() { Watch = FOuter; }

TRVPlacingWhatWasRead::TRVPlacingWhatWasRead() { ++Placing; }
TRVPlacingWhatWasRead::~TRVPlacingWhatWasRead() { --Placing; }

void RVNoteOutOfMemory() {
  if (!Watch) return;
  if (Placing > 0 || Watch->FRefusal == TRVReadRefusal::OutOfMemoryPlacing)
    Watch->FRefusal = TRVReadRefusal::OutOfMemoryPlacing;
  else
    Watch->FRefusal = TRVReadRefusal::OutOfMemory;
}

void RVNoteReadRefusal(TRVReadRefusal Reason) {
  if (Watch) Watch->FRefusal = Reason;
}
