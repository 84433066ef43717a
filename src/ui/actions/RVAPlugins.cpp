/*
 * Registers the class information of the service components and implements the desktop colour
 * dialog call and the choice of operations a file-format component offers.
 */
#include "ui/actions/RVAPlugins.h"

#include <algorithm>
#include <iterator>

#include "platform/ui/StdDialogs.h"

TAVRELO_CLASS_INFO(TRVACustomColorDialogInterface, TComponent)
TAVRELO_CLASS_INFO(TRVAColorDialogInterface, TRVACustomColorDialogInterface)
TAVRELO_CLASS_INFO(TRVACustomSpellInterface, TComponent)
TAVRELO_CLASS_INFO(TRVACustomDownloadInterface, TComponent)
TAVRELO_CLASS_INFO(TRVFileFormatComponent, TComponent)
TAVRELO_CLASS_INFO(TRVHTMLComponent, TRVFileFormatComponent)
TAVRELO_CLASS_INFO(TRVXMLComponent, TRVFileFormatComponent)

bool TRVAColorDialogInterface::DoExecute(TColor& Color, int& Opacity, bool UseOpacity) {
  // Without opacity the dialog gets a null pointer, so the caller's Opacity stays as it was.
  return ExecuteColorDialog(Color, UseOpacity ? &Opacity : nullptr, Title);
}

TRVFileFormatOperations TRVFileFormatComponent::GetOperations() const {
  return FOperationsSet ? FOperations : GetSupportedOperations();
}

void TRVFileFormatComponent::SetOperations(const TRVFileFormatOperations& Value) {
  const TRVFileFormatOperations supported = GetSupportedOperations();
  FOperations.clear();
  // Both sets are sorted, as the algorithm requires. {load, export} against a supported {load,
  // save} stores {load}.
  std::set_intersection(Value.begin(), Value.end(), supported.begin(), supported.end(),
                        std::inserter(FOperations, FOperations.begin()));
  // Set even for an empty result, which then means no operations, not the default.
  FOperationsSet = true;
}
