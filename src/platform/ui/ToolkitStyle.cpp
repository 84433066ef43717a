#include <algorithm>

#include <QApplication>
#include <QIconEngine>
#include <QLinearGradient>
#include <QMainWindow>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOption>

#include "platform/ui/WidgetsInternal.h"

namespace {

// The double arrow of a tool bar's extension button, drawn at any size in the palette's button
// text colour. The toolkit's own is an image file, and reading an image file by its content has
// the toolkit load every image format plug-in it finds to ask each one; every tool bar makes its
// extension button at once, so that cost fell on the start of the program.
class TExtensionArrows : public QIconEngine {
 public:
  // Direction: 0 right, 1 left, 2 down.
  explicit TExtensionArrows(int Direction) : FDirection(Direction) {}

  void paint(QPainter* Painter, const QRect& Rect, QIcon::Mode Mode, QIcon::State) override {
    const QPalette pal = QApplication::palette();
    const QColor ink = pal.color(Mode == QIcon::Disabled ? QPalette::Disabled : QPalette::Active, QPalette::ButtonText);
    const qreal side = qMin(Rect.width(), Rect.height());
    if (side <= 0) return;
    Painter->save();
    Painter->setRenderHint(QPainter::Antialiasing);
    Painter->translate(Rect.x() + (Rect.width() - side) / 2.0, Rect.y() + (Rect.height() - side) / 2.0);
    Painter->scale(side / 16.0, side / 16.0);
    // Drawn pointing right in a 16 by 16 box, then turned.
    if (FDirection == 1) {
      Painter->translate(16, 0);
      Painter->scale(-1, 1);
    } else if (FDirection == 2) {
      Painter->translate(16, 0);
      Painter->rotate(90);
    }
    QPainterPath path;
    for (const qreal x : {3.5, 8.5}) {
      path.moveTo(x, 4);
      path.lineTo(x + 4, 8);
      path.lineTo(x, 12);
    }
    QPen pen(ink, 1.6);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setCapStyle(Qt::FlatCap);
    Painter->setPen(pen);
    Painter->setBrush(Qt::NoBrush);
    Painter->drawPath(path);
    Painter->restore();
  }
  QPixmap pixmap(const QSize& Size, QIcon::Mode Mode, QIcon::State State) override {
    QPixmap pm(Size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    paint(&p, QRect(QPoint(0, 0), Size), Mode, State);
    return pm;
  }
  QSize actualSize(const QSize& Size, QIcon::Mode, QIcon::State) override { return Size; }
  QIconEngine* clone() const override { return new TExtensionArrows(FDirection); }
  QString key() const override { return QStringLiteral("tavrelopad-extension-arrows"); }

 private:
  int FDirection;
};

// The toolkit's style as chosen, with the few pictures the program draws itself.
class TProgramStyle : public QProxyStyle {
 public:
  explicit TProgramStyle(QStyle* Base) : QProxyStyle(Base) {}
  QIcon standardIcon(StandardPixmap Which, const QStyleOption* Option, const QWidget* Widget) const override {
    if (Which == SP_ToolBarHorizontalExtensionButton) {
      const bool rtl = Widget ? Widget->isRightToLeft() : QGuiApplication::isRightToLeft();
      return QIcon(new TExtensionArrows(rtl ? 1 : 0));
    }
    if (Which == SP_ToolBarVerticalExtensionButton) return QIcon(new TExtensionArrows(2));
    return QProxyStyle::standardIcon(Which, Option, Widget);
  }
  // A tool bar's background in tiles. The toolkit's painter hands a fill of 96 runs of pixels or
  // more to its thread pool, and draws a one-pixel line a run a pixel: the full-width lines of a
  // tool bar's edges made the pool's threads at the first paint and woke them at every paint of a
  // bar, all of it overhead on a single core (a tenth of an empty start's CPU). Each tile is
  // narrower and lower than that, in the device's pixels; the picture is the same.
  void drawControl(ControlElement Element, const QStyleOption* Option, QPainter* Painter,
                   const QWidget* Widget) const override {
    if (Element != CE_ToolBar || !Option || !Painter || !Painter->device()) {
      QProxyStyle::drawControl(Element, Option, Painter, Widget);
      return;
    }
    if (DrawTopBarAtOnce(Option, Painter, Widget)) return;
    const int tile = std::max(8, static_cast<int>(64 / std::max(1.0, Painter->device()->devicePixelRatioF())));
    // Only the tiles of the part being painted: a button's repaint paints the bar under it alone.
    QRect r = Option->rect;
    if (const QPaintEngine* engine = Painter->paintEngine()) {
      const QRegion painted = engine->systemClip();
      bool ok = false;
      const QTransform back = Painter->deviceTransform().inverted(&ok);
      if (!painted.isEmpty() && ok) r &= back.mapRect(painted.boundingRect()).adjusted(-1, -1, 1, 1);
    }
    for (int y = r.top(); y <= r.bottom(); y += tile)
      for (int x = r.left(); x <= r.right(); x += tile) {
        Painter->save();
        Painter->setClipRect(QRect(x, y, tile, tile), Qt::IntersectClip);
        QProxyStyle::drawControl(Element, Option, Painter, Widget);
        Painter->restore();
      }
  }

 private:
  // A horizontal bar in the window's top strip under the default look, at one device pixel to the
  // unit, drawn as that look draws it: its gradient in one fill and its edge lines as fills one
  // pixel high. The look's own lines, even in tiles, went through the painter a pixel at a time
  // (an eighth of the instructions of the window's first paint). False for every other bar.
  bool DrawTopBarAtOnce(const QStyleOption* Option, QPainter* Painter, const QWidget* Widget) const {
    const auto* bar = qstyleoption_cast<const QStyleOptionToolBar*>(Option);
    if (!bar || bar->toolBarArea != Qt::TopToolBarArea || !(Option->state & State_Horizontal)) return false;
    // On finer pixels the look's lines fall on device rows of their own reckoning.
    if (Painter->device()->devicePixelRatioF() != 1.0) return false;
    if (baseStyle()->name().compare(QLatin1String("fusion"), Qt::CaseInsensitive) != 0) return false;
    // The look bevels only the bars of a main window.
    if (Widget && !qobject_cast<const QMainWindow*>(Widget->parentWidget())) return true;
    const QRect& r = Option->rect;
    if (r.isEmpty()) return true;
    QLinearGradient gradient(r.topLeft(), r.bottomLeft());
    gradient.setColorAt(0, Option->palette.window().color().lighter(104));
    gradient.setColorAt(1, Option->palette.window().color());
    Painter->fillRect(r, gradient);
    const QColor light(255, 255, 255, 90), shadow(0, 0, 0, 60);
    const auto line = [&](int Y, const QColor& Colour) { Painter->fillRect(QRect(r.left(), Y, r.width(), 1), Colour); };
    if (bar->positionOfLine == QStyleOptionToolBar::End || bar->positionOfLine == QStyleOptionToolBar::OnlyOne) {
      // The last row's bars end in a double line that meets the window's content.
      line(r.bottom(), light);
      line(r.bottom() - 1, shadow);
    } else {
      line(r.bottom(), shadow);
    }
    line(r.top(), light);
    return true;
  }
};

}  // namespace

namespace widgets_detail {

// The application takes the style over, which the analyzer cannot see.
// NOLINTBEGIN(clang-analyzer-cplusplus.NewDeleteLeaks)
void UseProgramStyle(QStyle* Base) {
  if (!Base) return;
  QApplication::setStyle(new TProgramStyle(Base));
}
// NOLINTEND(clang-analyzer-cplusplus.NewDeleteLeaks)

const QStyle* ChosenStyle(const QStyle* Style) {
  if (const auto* proxy = qobject_cast<const QProxyStyle*>(Style)) return proxy->baseStyle();
  return Style;
}

}  // namespace widgets_detail
