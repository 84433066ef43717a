// The style-template list bound to a page-layout editor follows the editor being edited: its
// header once the header is edited, with the header's templates and caret.
#include <gtest/gtest.h>

#include <memory>

#include "engine/styles/RVStyle.h"
#include "pagelayout/SclRView.h"
#include "platform/ui/ExtCtrls.h"
#include "ui/actions/RVAStartUp.h"
#include "ui/actions/dialogs/RVStyleTemplateCombo.h"

namespace {

TEST(StyleComboTargets, FollowsThePageLayoutEditorsActiveEditor) {
  RegisterActions();
  TPanel Host(nullptr);
  Host.SetBounds(0, 0, 800, 600);
  auto SRV = std::make_unique<TSViroZereEdit>(nullptr);
  SRV->SetParent(&Host);
  SRV->RefreshMarginUnit();
  TCustomViroZereEdit* Main = SRV->GetViroZereEdit();
  Main->GetStyle()->StyleTemplates()->Add()->SetName(u"Normal");
  Main->AddNL(u"Body", 0, 0);
  Main->Format();
  TRVStyleTemplateComboBox Combo(nullptr);
  Combo.SetEditor(SRV.get());
  EXPECT_EQ(Combo.GetViroZereEdit(), Main);
  EXPECT_EQ(Combo.ItemCount(), 2);  // "Clear Format" and Normal
  ASSERT_TRUE(SRV->StartEditing(srvrveHeader));
  EXPECT_EQ(Combo.GetViroZereEdit(), SRV->GetRVHeader());
  SRV.reset();
  EXPECT_EQ(Combo.GetEditor(), nullptr);
  EXPECT_EQ(Combo.GetViroZereEdit(), nullptr);
}

}  // namespace
