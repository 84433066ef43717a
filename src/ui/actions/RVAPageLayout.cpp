#include "ui/actions/RVAPageLayout.h"

#include "engine/document/RVScaleViroZere.h"
#include "engine/editor/RVEdit.h"
#include "formats/rtf/RVOfficeCnv.h"
#include "pagelayout/SRVHeaderFooter.h"
#include "pagelayout/SclRView.h"
#include "ui/actions/RVAFileActions.h"
#include "ui/texts/RVAProgramTexts.h"
#include "ui/texts/SRVALocalize.h"

namespace {

// The installed converters, made for one insert or export.
class TSRVOfficeConverter : public TRVAOfficeConverter {
 public:
  TSRVOfficeConverter(bool Import, bool ExcludeHTML, bool ExcludeDocX) {
    FConverter.ExtensionsInFilter = true;
    if (Import) {
      FConverter.SetExcludeHTMLImportConverter(ExcludeHTML);
    } else {
      FConverter.SetExcludeHTMLExportConverter(ExcludeHTML);
      FConverter.SetExcludeDocXExportConverter(ExcludeDocX);
    }
  }
  UnicodeString GetImportFilter() override { return FConverter.GetImportFilter(); }
  UnicodeString GetExportFilter() override { return FConverter.GetExportFilter(); }
  bool ImportRTF(const UnicodeString& FileName, int Index) override { return FConverter.ImportRTF(FileName, Index); }
  TStream* Stream() override { return FConverter.Stream(); }
  bool ExportRV(const UnicodeString& FileName, TCustomViroZere* Viewer, int Index) override {
    return FConverter.ExportRV(FileName, Viewer, Index);
  }
  bool HasOnConverting() const override { return static_cast<bool>(FConverter.OnConverting) && !FOwnHandler; }
  void SetOnConverting(std::function<void(int Percent)> Handler) override {
    FOwnHandler = static_cast<bool>(Handler);
    if (Handler)
      FConverter.OnConverting = [Handler](TObject*, int Percent) { Handler(Percent); };
    else
      FConverter.OnConverting = nullptr;
  }

 private:
  TRVOfficeConverter FConverter{nullptr};
  bool FOwnHandler = false;
};

}  // namespace

void RegisterPageLayoutFileCommands() {
  RVAOfficeConverterFactory = [](bool Import, bool ExcludeHTML,
                                 bool ExcludeDocX) -> std::unique_ptr<TRVAOfficeConverter> {
    return std::make_unique<TSRVOfficeConverter>(Import, ExcludeHTML, ExcludeDocX);
  };
  // A document replaced in an inner editor is laid out as pages again by its page-layout editor.
  RVAFormatDocumentHook = [](TCustomViroZereEdit* Editor) {
    TCustomRVData* Data = Editor ? Editor->GetRVData() : nullptr;
    std::shared_ptr<IRVScaleViroZereInterface> Scale = Data ? Data->GetScaleViroZereInterface() : nullptr;
    auto* Pages = Scale ? dynamic_cast<TSViroZereEdit*>(Scale->GetSViroZereEdit()) : nullptr;
    if (!Pages) return false;
    Pages->Format();
    return true;
  };
}

void LocalizeSViroZereEdit(TSViroZereEdit* Editor, TRVAControlPanel* Panel) {
  if (!Editor) return;
  static constexpr struct {
    TSRVTextItem Item;
    TSRVAMessageID Msg;
  } Captions[] = {
      {srvtiNormalPageHeader, srvam_Header},   {srvtiNormalPageFooter, srvam_Footer},
      {srvtiFirstPageHeader, srvam_Header1},   {srvtiFirstPageFooter, srvam_Footer1},
      {srvtiEvenPageHeader, srvam_HeaderEven}, {srvtiEvenPageFooter, srvam_FooterEven},
      {srvtiOddPageHeader, srvam_HeaderOdd},   {srvtiOddPageFooter, srvam_FooterOdd},
  };
  for (const auto& c : Captions) Editor->GetTexts()->SetText(c.Item, GetSRVAMessage(c.Msg, Panel));
  Editor->GetTexts()->SetText(srvtiMainDocument, GetRVAProgramMessage(rvpm_pl_MainDocument, Panel));
  Editor->GetViewProperty()->HintPrefixText = GetSRVAMessage(srvam_ScrollHintPrefix, Panel);
}
