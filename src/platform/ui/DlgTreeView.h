// A tree of texts in a dialog form over the toolkit's tree widget: each node has a text and a
// value and stands under another node or at the top; the tree is read-only and keeps its
// selection visible while another control has the focus. Nodes are numbered in the order they
// were added since the last Clear, whatever order sorting shows them in.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/DlgForms.h"

struct TDlgTreeNodes;

class TDlgTreeView : public TDlgControl {
  TAVRELO_PERSISTENT(TDlgTreeView, TDlgControl)
 public:
  explicit TDlgTreeView(TDlgForm* Form);
  ~TDlgTreeView() override;

  // Adds a node under Parent (-1: at the top) after its other children; answers its number.
  int AddNode(int Parent, const UnicodeString& Text, std::intptr_t Value = 0);
  void Clear();
  int Count() const;
  // A number that names no node raises EListError.
  UnicodeString NodeText(int Node) const;
  void SetNodeText(int Node, const UnicodeString& Text);
  std::intptr_t NodeValue(int Node) const;
  // -1 for a top node.
  int NodeParent(int Node) const;
  // The children of Node (-1: the top nodes) in the order shown.
  std::vector<int> NodeChildren(int Node) const;
  // The node whose value is Value, -1 when none.
  int FindNodeByValue(std::intptr_t Value) const;
  // Orders the children of Node (-1: the top nodes) by their texts, and their children too when
  // Recursive.
  void SortChildren(int Node, bool Recursive);
  void ExpandAll();
  // The selected node, -1 when none. Selecting raises OnChange.
  int GetSelected() const;
  void SetSelected(int Node);
  // Brackets a batch of changes: the widget repaints once at the end, and OnChange is not raised.
  void BeginUpdate();
  void EndUpdate();
  // The selection moved to another node.
  std::function<void(TObject*)> OnChange;

 private:
  std::unique_ptr<TDlgTreeNodes> FNodes;
  int FUpdating = 0;
};
