// Shared by the benchmark programs that open the generated RTF sample in the page-layout editor:
// the sample, and its reading into the editor the way the program opens an RTF file.
#pragma once

#include <cstdint>
#include <string>

#include "engine/editor/RVEdit.h"
#include "formats/rtf/RVRTFProps.h"
#include "pagelayout/SclRView.h"
#include "platform/base/Classes.h"
#include "platform/ui/Forms.h"
#include "support/RTFSample.h"

namespace {

// The generated 300-page RTF (about 3 MB), made once.
inline const std::string& Sample() {
  static const std::string rtf = GenerateRTFSample({.Seed = 7});
  return rtf;
}

// RTF read into SRV's main editor with the file's own styles and page settings, then the window
// Form (holding SRV) and SRV's made and the document laid out on its pages. False when the RTF
// does not read.
inline bool OpenRTFInPageEditor(TForm& Form, TSViroZereEdit& SRV, const std::string& RTF) {
  TCustomViroZereEdit* e = SRV.GetViroZereEdit();
  if (auto* props = dynamic_cast<TRVRTFReaderProperties*>(e->GetRTFReadProperties())) {
    props->SetTextStyleMode(rvrsAddIfNeeded);
    props->SetParaStyleMode(rvrsAddIfNeeded);
    props->SetReadDocParameters(/*Value=*/true);
  }
  TMemoryStream in;
  in.WriteBuffer(RTF.data(), static_cast<std::int64_t>(RTF.size()));
  in.SetPosition(0);
  const bool read = e->LoadRTFFromStream(&in);
  Form.HandleNeeded();
  SRV.HandleNeeded();
  SRV.Format();
  return read;
}

}  // namespace
