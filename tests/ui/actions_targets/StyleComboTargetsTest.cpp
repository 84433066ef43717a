// The style-template list bound to a page-layout editor follows the editor being edited (its
// header once the header is edited, with the header's templates and caret) and the templates of a
// document read into it.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "engine/editor/RVEdit.h"
#include "engine/styles/RVStyle.h"
#include "pagelayout/SclRView.h"
#include "platform/base/Classes.h"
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

// A document read into the main editor brings templates of its own in place of the old ones: the
// list is filled with them at once, not when the caret first meets a template missing from it,
// and no entry keeps the name of a template that went.
TEST(StyleComboTargets, ADocumentReadIntoThePageLayoutEditorListsItsTemplates) {
  RegisterActions();
  TPanel Host(nullptr);
  Host.SetBounds(0, 0, 800, 600);
  TSViroZereEdit SRV(nullptr);
  SRV.SetParent(&Host);
  TCustomViroZereEdit* Main = SRV.GetViroZereEdit();
  Main->SetUseStyleTemplates(/*Value=*/true);
  Main->GetStyle()->StyleTemplates()->Add()->SetName(u"Normal");
  Main->AddNL(u"Body", 0, 0);
  Main->Format();
  TRVStyleTemplateComboBox Combo(nullptr);
  Combo.SetEditor(&SRV);
  const std::string rtf =
      "{\\rtf1{\\stylesheet{\\s0 Normal;}{\\s1 List Paragraph;}{\\s2 Quote;}}\\pard\\s1 One\\par\\pard\\s2 Two\\par}";
  TMemoryStream s;
  s.WriteBuffer(rtf.data(), static_cast<std::int64_t>(rtf.size()));
  s.SetPosition(0);
  ASSERT_TRUE(Main->LoadRTFFromStream(&s));
  TRVStyleTemplateCollection* Templates = Main->GetStyle()->StyleTemplates();
  ASSERT_NE(Templates->FindItemByName(u"List Paragraph"), nullptr);
  std::set<std::string> listed;
  for (int i = 0; i < Combo.ItemCount(); ++i) {
    TObject* Object = Combo.ItemObject(i);
    if (!Object || Object == TRVStyleTemplateComboBox::AllStylesMarker()) continue;
    int Index = -1;
    for (int k = 0; k < Templates->Count(); ++k)
      if (Templates->Items(k) == Object) Index = k;
    ASSERT_GE(Index, 0) << "entry " << i << " holds a template that is no longer the document's";
    listed.insert(UnicodeToUtf8(Templates->Items(Index)->GetName()));
  }
  EXPECT_EQ(listed, (std::set<std::string>{"List Paragraph", "Normal", "Quote"}));
}

}  // namespace
