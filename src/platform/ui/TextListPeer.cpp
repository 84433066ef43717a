/*
 * Keeps one toolkit document for its whole life, so each ApplyListAndUndo starts from the same
 * plain paragraphs; asking for documentSize is what makes the layout finish.
 */
#include "platform/ui/TextListPeer.h"

#include <QAbstractTextDocumentLayout>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

struct TToolkitTextListPeer::TImpl {
  QTextDocument Doc;
};

TToolkitTextListPeer::TToolkitTextListPeer(int Paragraphs) : F(std::make_unique<TImpl>()) {
  F->Doc.setTextWidth(600);
  QTextCursor c(&F->Doc);
  for (int i = 0; i < Paragraphs; ++i) {
    if (i > 0) c.insertBlock();
    c.insertText(QStringLiteral("Paragraph %1 of the list").arg(i));
  }
  // Drops the insertions from the history, so the undo in ApplyListAndUndo has the list alone to
  // take back.
  F->Doc.clearUndoRedoStacks();
  (void)F->Doc.documentLayout()->documentSize();
}

TToolkitTextListPeer::~TToolkitTextListPeer() = default;

int TToolkitTextListPeer::ApplyListAndUndo() {
  QTextCursor c(&F->Doc);
  c.select(QTextCursor::Document);
  QTextList* list = c.createList(QTextListFormat::ListDecimal);
  const int items = list ? list->count() : 0;
  (void)F->Doc.documentLayout()->documentSize();
  F->Doc.undo();
  (void)F->Doc.documentLayout()->documentSize();
  return items;
}
