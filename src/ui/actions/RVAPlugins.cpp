#include "ui/actions/RVAPlugins.h"

#include <algorithm>
#include <iterator>

#include "platform/ui/StdDialogs.h"

#define RVA_CLASS_INFO(Class, Base)                                                                        \
  const TClassInfo& Class::StaticClassInfo() {                                                             \
    static const TClassInfo info = TClassInfoBuilder<Class>(u## #Class, &Base::StaticClassInfo()).Build(); \
    return info;                                                                                           \
  }

RVA_CLASS_INFO(TRVACustomColorDialogInterface, TComponent)
RVA_CLASS_INFO(TRVAColorDialogInterface, TRVACustomColorDialogInterface)
RVA_CLASS_INFO(TRVACustomSpellInterface, TComponent)
RVA_CLASS_INFO(TRVACustomDownloadInterface, TComponent)
RVA_CLASS_INFO(TRVFileFormatComponent, TComponent)
RVA_CLASS_INFO(TRVHTMLComponent, TRVFileFormatComponent)
RVA_CLASS_INFO(TRVXMLComponent, TRVFileFormatComponent)
#undef RVA_CLASS_INFO

bool TRVAColorDialogInterface::DoExecute(TColor& Color, int& Opacity, bool UseOpacity) {
  return ExecuteColorDialog(Color, UseOpacity ? &Opacity : nullptr, Title);
}

TRVFileFormatOperations TRVFileFormatComponent::GetOperations() const {
  return FOperationsSet ? FOperations : GetSupportedOperations();
}

void TRVFileFormatComponent::SetOperations(const TRVFileFormatOperations& Value) {
  const TRVFileFormatOperations supported = GetSupportedOperations();
  FOperations.clear();
  std::set_intersection(Value.begin(), Value.end(), supported.begin(), supported.end(),
                        std::inserter(FOperations, FOperations.begin()));
  FOperationsSet = true;
}
