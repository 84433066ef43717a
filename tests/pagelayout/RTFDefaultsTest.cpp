// The inner editors of the page-layout editor read RTF with their own settings: styles the RTF
// needs are added to the style sheet, and the page settings written in the RTF are taken over.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/editor/RVEdit.h"
#include "engine/styles/FontInfo.h"
#include "pagelayout/SRVRTFDefaults.h"
#include "pagelayout/SclRView.h"
#include "platform/ui/ExtCtrls.h"

namespace {

TEST(PageLayoutRTFDefaults, InnerEditorsAddTheStylesAndTakeThePageSettingsTheyRead) {
  TPanel host(nullptr);
  host.SetBounds(0, 0, 800, 600);
  TSViroZereEdit srv(nullptr);
  srv.SetParent(&host);
  TCustomViroZereEdit* E = srv.GetViroZereEdit();
  auto* props = dynamic_cast<TSRVRTFReaderProperties*>(E->GetRTFReadProperties());
  ASSERT_NE(props, nullptr);
  EXPECT_EQ(props->GetUnicodeMode(), rvruOnlyUnicode);
  EXPECT_EQ(props->GetTextStyleMode(), rvrsAddIfNeeded);
  EXPECT_EQ(props->GetParaStyleMode(), rvrsAddIfNeeded);
  EXPECT_TRUE(props->GetReadDocParameters());
  // A plain editor keeps the engine's defaults.
  TViroZereEdit plain(nullptr);
  auto* base = dynamic_cast<TRVRTFReaderProperties*>(plain.GetRTFReadProperties());
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(dynamic_cast<TSRVRTFReaderProperties*>(base), nullptr);
  EXPECT_EQ(base->GetTextStyleMode(), rvrsUseClosest);
  EXPECT_FALSE(base->GetReadDocParameters());

  // A5 paper, 1-inch left margin, a 17-point bold font the style sheet lacks.
  const std::string rtf =
      "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\paperw8391\\paperh11906\\margl1440\\margr720"
      "\\pard\\f0\\fs34\\b Heading\\par}";
  TMemoryStream s;
  s.WriteBuffer(rtf.data(), static_cast<std::int64_t>(rtf.size()));
  s.SetPosition(0);
  TRVStyle* sheet = E->GetStyle();
  const int stylesBefore = sheet->TextStyles()->Count();
  ASSERT_TRUE(E->LoadRTFFromStream(&s));
  EXPECT_GT(sheet->TextStyles()->Count(), stylesBefore);
  bool found = false;
  for (int i = 0; i < sheet->TextStyles()->Count(); ++i)
    found |= sheet->TextStyles()->Items(i)->SizeDouble == 34 && sheet->TextStyles()->Items(i)->Style.Contains(fsBold);
  EXPECT_TRUE(found);
  TRVDocParameters* dp = E->GetDocParameters();
  dp->ConvertToUnits(rvuMillimeters);
  EXPECT_NEAR(static_cast<double>(dp->PageWidth), 148.0, 0.1);
  EXPECT_NEAR(static_cast<double>(dp->LeftMargin), 25.4, 0.01);
}

}  // namespace
