#include "engine/foundation/RVError.h"

#include <new>

#include "platform/graphics/Pictures.h"

void RVRethrowUnlessDataError() {
  try {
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

thread_local TRVReadRefusal LastRefusal = TRVReadRefusal::None;
thread_local int Placing = 0;  // TRVPlacingWhatWasRead alive

}  // namespace

TRVPlacingWhatWasRead::TRVPlacingWhatWasRead() { ++Placing; }
TRVPlacingWhatWasRead::~TRVPlacingWhatWasRead() { --Placing; }

void RVNoteOutOfMemory() {
  if (Placing > 0 || LastRefusal == TRVReadRefusal::OutOfMemoryPlacing)
    LastRefusal = TRVReadRefusal::OutOfMemoryPlacing;
  else
    LastRefusal = TRVReadRefusal::OutOfMemory;
}

void RVNoteReadRefusal(TRVReadRefusal Reason) { LastRefusal = Reason; }

TRVReadRefusal RVTakeReadRefusal() {
  const TRVReadRefusal r = LastRefusal;
  LastRefusal = TRVReadRefusal::None;
  return r;
}
