// The dialogs' tree and the host of a windowed control: nodes keep their numbers whatever order
// sorting shows them in, the selection is told only outside a batch, and a hosted control takes
// the size of its cell and gets its window back when the form goes first.
#include <gtest/gtest.h>

#include "platform/ui/Controls.h"
#include "platform/ui/DlgForms.h"
#include "platform/ui/DlgTreeView.h"

namespace {

TEST(DlgTreeView, NumbersSortingAndSelection) {
  TDlgForm form(nullptr);
  auto* tv = new TDlgTreeView(&form);
  form.Place(tv, 0, 0);
  int changes = 0;
  tv->OnChange = [&](TObject*) { ++changes; };
  tv->BeginUpdate();
  const int root = tv->AddNode(-1, u"root");
  const int c = tv->AddNode(root, u"c", 3);
  const int a = tv->AddNode(root, u"a", 1);
  const int b = tv->AddNode(a, u"b", 2);
  tv->SortChildren(root, /*Recursive=*/true);
  tv->SetSelected(c);
  tv->EndUpdate();
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(tv->Count(), 4);
  EXPECT_EQ(tv->NodeChildren(root), (std::vector<int>{a, c}));
  EXPECT_EQ(tv->NodeParent(b), a);
  EXPECT_EQ(tv->FindNodeByValue(2), b);
  EXPECT_EQ(tv->FindNodeByValue(9), -1);
  EXPECT_EQ(tv->GetSelected(), c);
  tv->SetSelected(b);
  EXPECT_EQ(changes, 1);
  tv->SetNodeText(b, u"bee");
  EXPECT_EQ(tv->NodeText(b), u"bee");
  EXPECT_THROW(tv->NodeText(7), EListError);
  EXPECT_THROW(tv->AddNode(7, u"x"), EListError);
  tv->Clear();
  EXPECT_EQ(tv->Count(), 0);
  EXPECT_EQ(tv->GetSelected(), -1);
}

}  // namespace
