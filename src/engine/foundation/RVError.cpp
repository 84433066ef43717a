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
    RVNoteReadRefusal(TRVReadRefusal::OutOfMemory);
  } catch (const std::bad_alloc&) {
    RVNoteReadRefusal(TRVReadRefusal::OutOfMemory);
  }
}

namespace {

thread_local TRVReadRefusal LastRefusal = TRVReadRefusal::None;

}  // namespace

void RVNoteReadRefusal(TRVReadRefusal Reason) { LastRefusal = Reason; }

TRVReadRefusal RVTakeReadRefusal() {
  const TRVReadRefusal r = LastRefusal;
  LastRefusal = TRVReadRefusal::None;
  return r;
}
