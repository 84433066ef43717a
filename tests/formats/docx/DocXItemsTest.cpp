// Items in the DOCX writer's body: a control writes the text the save event gives for DOCX as its
// run.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/document/RVControlItem.h"
#include "engine/document/RVSavingData.h"
#include "platform/ui/StdCtrls.h"
#include "support/DocTestUtil.h"

TEST(DocXItems, ControlWritesTheEventsTextAsItsRun) {
  TTestDoc t;
  t.Doc.GetRootEvents()->OnSaveComponentToFile = [](const TRVUnicodeString&, TObject*, TCustomRVData*, int,
                                                    TRVSaveFormat f) {
    return f == rvsfDocX ? u"<w:t>\u00E9</w:t>" : u"";
  };
  t.Doc.AddNL(u"a", 0, 0);
  auto ctl = std::make_unique<TRVControlItemInfo>(&t.Doc, new TButton(nullptr), rvvaBaseline);
  ctl->SetSameAsPrev(true);
  t.Doc.AddItemAsIs(u"", std::move(ctl));
  // The event's text for DOCX, as UTF-8, is the control's run.
  TMemoryStream docx;
  TRVDocXSavingData data;
  t.Doc.SaveOOXMLDocumentToStream(&docx, u"", &data, nullptr, clNone, false, false, false, false);
  EXPECT_NE(StreamText(docx).find("<w:r><w:t>\xC3\xA9</w:t></w:r></w:p>"), std::string::npos) << StreamText(docx);
}
