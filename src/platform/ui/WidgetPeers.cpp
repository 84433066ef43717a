/*
 * Drives two real Qt widgets, a text edit and a tab bar, without needing the event loop to paint
 * them. Each peer keeps its widget beside an image made once at the same size, and its paint calls
 * render synchronously into that image. A document is opened first; paging and cursor placement
 * then act on the scroll position and cursor left by earlier calls.
 */
#include "platform/ui/WidgetPeers.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QScrollBar>
#include <QString>
#include <QTabBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

struct TToolkitTextEditPeer::TImpl {
  QTextEdit Edit;
  QImage View;
};

TToolkitTextEditPeer::TToolkitTextEditPeer(int width, int height) : F(std::make_unique<TImpl>()) {
  // Shown, so that it has its size and lays out as a widget on the screen does, but drawn
  // nowhere but into the image.
  F->Edit.setAttribute(Qt::WA_DontShowOnScreen);
  F->Edit.resize(width, height);
  F->Edit.show();
  F->View = QImage(width, height, QImage::Format_RGB32);
}

// Defined here because unique_ptr needs the complete TImpl to delete it.
TToolkitTextEditPeer::~TToolkitTextEditPeer() = default;

void TToolkitTextEditPeer::OpenHtmlAndPaint(const std::u16string& html) {
  F->Edit.setHtml(QString::fromUtf16(html.data(), static_cast<qsizetype>(html.size())));
  F->Edit.render(&F->View);
}

void TToolkitTextEditPeer::FinishLayout() {
  // Asking for the whole document's size makes the layout finish what it deferred.
  F->Edit.document()->documentLayout()->documentSize();
  F->Edit.verticalScrollBar()->setValue(0);
}

bool TToolkitTextEditPeer::PageDownAndPaint() {
  QScrollBar* bar = F->Edit.verticalScrollBar();
  const int before = bar->value();
  // The bar clamps at its maximum, so an unchanged value means the end. With a maximum of 1000 and
  // a page step of 400, calls reach 400, 800 and 1000, returning true; the fourth returns false
  // and paints the start.
  bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
  const bool moved = bar->value() != before;
  if (!moved) bar->setValue(0);
  F->Edit.render(&F->View);
  return moved;
}

void TToolkitTextEditPeer::PlaceCursorAndPaint(double Fraction) {
  QTextDocument* doc = F->Edit.document();
  const double y = doc->documentLayout()->documentSize().height() * Fraction;
  QTextCursor c(doc);
  // FuzzyHit yields the nearest position where an exact hit could give -1. For a height of 8000,
  // Fraction 0.5 tests y = 4000.
  c.setPosition(doc->documentLayout()->hitTest(QPointF(1, y), Qt::FuzzyHit));
  F->Edit.setTextCursor(c);
  F->Edit.ensureCursorVisible();
  F->Edit.render(&F->View);
}

void TToolkitTextEditPeer::PageDownKeyAndPaint() {
  QKeyEvent press(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
  // sendEvent delivers before returning and takes no ownership, so the events can live on the
  // stack.
  QCoreApplication::sendEvent(&F->Edit, &press);
  QKeyEvent release(QEvent::KeyRelease, Qt::Key_PageDown, Qt::NoModifier);
  QCoreApplication::sendEvent(&F->Edit, &release);
  F->Edit.render(&F->View);
}

int TToolkitTextEditPeer::DocumentHeight() const {
  return static_cast<int>(F->Edit.document()->documentLayout()->documentSize().height());
}

struct TToolkitTabBarPeer::TImpl {
  QTabBar Bar;
  QImage View;
};

TToolkitTabBarPeer::TToolkitTabBarPeer(int width, int height, int Tabs) : F(std::make_unique<TImpl>()) {
  F->Bar.setAttribute(Qt::WA_DontShowOnScreen);
  F->Bar.setTabsClosable(true);
  F->Bar.setUsesScrollButtons(true);
  for (int i = 0; i < Tabs; ++i) F->Bar.addTab(QString("Document %1.rtf").arg(i + 1));
  F->Bar.resize(width, height);
  F->Bar.show();
  F->View = QImage(width, height, QImage::Format_RGB32);
}

TToolkitTabBarPeer::~TToolkitTabBarPeer() = default;

void TToolkitTabBarPeer::Paint() { F->Bar.render(&F->View); }
