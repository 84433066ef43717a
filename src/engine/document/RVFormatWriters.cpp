/*
 * Holds one writer pointer per interchange format and hands it out as a reference, so engine code
 * can call a writer through its interface alone. The pointers start null, the install functions
 * overwrite them, and the getters and presence checks read them. No lock guards them, so
 * installation has to be finished before threads share them.
 */
#include "engine/document/RVFormatWriters.h"

#include "engine/foundation/RVError.h"

namespace {

const IRVRTFWriter* RTFWriter = nullptr;
const IRVHTMLWriter* HTMLWriter = nullptr;
const IRVDocXWriter* DocXWriter = nullptr;

template <class T>
const T& Installed(const T* Writer, const char* Message) {
  // Stops here with the caller's message, since dereferencing a null pointer would be undefined
  // behaviour.
  if (!Writer) throw EViroZereError(Message);
  return *Writer;
}

}  // namespace

void RVInstallRTFWriter(const IRVRTFWriter* Writer) { RTFWriter = Writer; }
void RVInstallHTMLWriter(const IRVHTMLWriter* Writer) { HTMLWriter = Writer; }
void RVInstallDocXWriter(const IRVDocXWriter* Writer) { DocXWriter = Writer; }

const IRVRTFWriter& RVRTFWriter() {
  return Installed(RTFWriter, "No RTF writer is installed: the program must call RegisterRTF() at start-up");
}
const IRVHTMLWriter& RVHTMLWriter() {
  return Installed(HTMLWriter, "No HTML writer is installed: the program must call RegisterHTML() at start-up");
}
const IRVDocXWriter& RVDocXWriter() {
  return Installed(DocXWriter, "No DOCX writer is installed: the program must call RegisterDocX() at start-up");
}

bool RVHasRTFWriter() { return RTFWriter != nullptr; }
bool RVHasHTMLWriter() { return HTMLWriter != nullptr; }
bool RVHasDocXWriter() { return DocXWriter != nullptr; }
