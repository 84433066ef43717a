// The six header and footer variants of the page-layout editor (first page, even pages and
// normal, each for the header and the footer). Each variant is a small document with a style sheet
// of its own that is never formatted itself: its content moves to and from an inner editor as RVF,
// and the layout an editor computed for it is kept as a formatting stream so that painting it
// again needs no line breaking. The variants are registered with the main editor as its header
// and footer documents, so the RVF, RTF and DOCX savers and readers carry them with the document.
#pragma once

#include <memory>

#include "engine/document/CustomRVData.h"
#include "engine/document/RVDataRootState.h"
#include "engine/document/RVDataRootTypes.h"
#include "engine/foundation/RVClasses.h"
#include "pagelayout/SclRView.h"

class TSRVSubDocumentRVData : public TCustomRVData {
 public:
  explicit TSRVSubDocumentRVData(TSViroZereEdit* AOwner);
  ~TSRVSubDocumentRVData() override;

  TRVFlags GetFlags() const override { return FFlags; }
  void SetFlags(const TRVFlags& Value) override { FFlags = Value; }
  TRVStyle* GetRVStyle() const override { return FRVStyle.get(); }
  // Whatever an item asks of its parent or root (options, units, events, the page-layout
  // interface) is answered by the main editor's document.
  TCustomRVData* GetParentData() const override;
  TCustomRVData* GetRootData() override;
  TCustomRVData* GetAbsoluteParentData() const override;
  TCustomRVData* GetAbsoluteRootData() override;
  void DoBeforeSaving() override {}
  TRVSeqList* GetSeqList(bool AllowCreate) override { return FLists.GetSeqList(AllowCreate); }
  TRVMarkerList* GetMarkers(bool AllowCreate) override;
  TRVDocParameters* GetDocParameters(bool /*AllowCreate*/) override { return nullptr; }
  TList* GetPrintFieldList(bool /*AllowCreate*/) override { return nullptr; }
  void DestroySeqList() override { FLists.DestroySeqList(); }
  void DestroyMarkers() override { FLists.DestroyMarkers(); }
  void DestroyPrintFieldList() override {}
  void SetRVFUseUnits(bool Value);

  TSViroZereEdit* GetOwner() const { return FOwner; }
  // Height of the formatted content at 100 %, as last measured in an editor.
  int SRVDocumentHeight = 0;
  // The cached formatting of the variant (empty: none).
  std::unique_ptr<TRVMemoryStream> FormattingStream;

 private:
  TSViroZereEdit* FOwner;  // not owned
  std::unique_ptr<TRVStyle> FRVStyle;
  TRVFlags FFlags{rvflTrim, rvflMouseXYAlwaysCorrect, rvflCanUseCustomPPI};
  // Only its numbering-sequence and marker lists are used: the variant's own.
  TRVDataRootState FLists{this};
};

// The order in which the variants are walked: the three headers, then the three footers.
constexpr TSRVHeaderFooterType SRVHeaderFooterTypes[6] = {srvhftFirstPageHeader, srvhftEvenPagesHeader,
                                                          srvhftNormalHeader,    srvhftFirstPageFooter,
                                                          srvhftEvenPagesFooter, srvhftNormalFooter};
bool IsHeaderType(TSRVHeaderFooterType Index);
TRVHFType HeaderFooterTypeToHFType(TSRVHeaderFooterType Index);
// The page that stands for a variant when its sidenotes are placed: 1, 2 or 3.
int GetHeaderFooterSamplePage(TSRVHeaderFooterType Index);

class TSRVSubDocuments : public TPersistent {
 public:
  explicit TSRVSubDocuments(TSViroZereEdit* AOwner);
  ~TSRVSubDocuments() override;

  TSRVSubDocumentRVData* GetItems(TSRVHeaderFooterType Index) const { return FItems[Index].get(); }
  void SetMainRVStyle(TRVStyle* RVStyle);
  // Registers the variants with the main editor (nil for a hidden band).
  void UpdateMainEditor();
  // Loads variant Index into the paint editor (ForPaint) or into the header or footer editor.
  void SaveToSRV(TSRVHeaderFooterType Index, bool ForPaint, bool ApplyFormatting);
  // Stores the header or footer editor into variant Index when that editor was changed.
  void LoadFromSRV(TSRVHeaderFooterType Index);
  void ConvertToDifferentUnits(TRVStyleUnits Units);
  void InvalidateFormattingStreams();
  // The main editor the variants are registered with is going away or being replaced: they are
  // taken out of it.
  void UnregisterFromMainEditor();

 private:
  TSViroZereEdit* FOwner;  // not owned
  std::unique_ptr<TSRVSubDocumentRVData> FItems[6];
  TCustomViroZereEdit* FRegisteredEditor = nullptr;  // the main editor holding the variants
};
