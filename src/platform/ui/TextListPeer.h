// For benchmarks: the toolkit's own rich-text document as the peer of applying a numbered list to
// many paragraphs and undoing it, with the document's layout brought up to date after each step.
#pragma once

#include <memory>

class TToolkitTextListPeer {
 public:
  // A document of Paragraphs short paragraphs, laid out once.
  explicit TToolkitTextListPeer(int Paragraphs);
  ~TToolkitTextListPeer();
  TToolkitTextListPeer(const TToolkitTextListPeer&) = delete;
  TToolkitTextListPeer& operator=(const TToolkitTextListPeer&) = delete;
  // Makes every paragraph an item of one decimal list, lays the document out, undoes the list and
  // lays it out again. Answers the number of blocks that were list items.
  int ApplyListAndUndo();

 private:
  struct TImpl;
  std::unique_ptr<TImpl> F;
};
