/*
 * Fills in the wording of a page-layout editor by looking up each text for the given panel and
 * storing it in the editor's text table or view properties. A null editor is left alone.
 */
#include "ui/actions/RVAPageLayout.h"

#include "engine/editor/RVEdit.h"
#include "pagelayout/SRVHeaderFooter.h"
#include "pagelayout/SclRView.h"
#include "ui/actions/RVAControlPanel.h"
#include "ui/texts/RVAProgramTexts.h"
#include "ui/texts/SRVALocalize.h"

void LocalizeSViroZereEdit(TSViroZereEdit* Editor, TRVAControlPanel* Panel) {
  if (!Editor) return;
  // Pairs each header or footer slot with its message, so a further caption needs only another row
  // here; the loop below does the rest.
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
