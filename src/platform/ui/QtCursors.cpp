/*
 * Translates cursors between the platform's table and the toolkit, in both directions. ToQtCursor
 * does the way out, by shape or by pixels, and FromQtCursor the way back. The WindowSystem
 * functions chain the two, so they answer what the toolkit was really given: without a session
 * that is the arrow, whatever was asked. The two switches mirror each other, and a new shape needs
 * a case in both.
 */
#include "platform/ui/QtCursors.h"

#include <QImage>
#include <QPixmap>

#include "platform/ui/GuiSession.h"

QCursor ToQtCursor(HCURSOR Cursor) {
  // Even standard shapes are made as pixmaps by some platforms, which needs the window system.
  if (!Cursor || !GuiSessionRunning()) return QCursor(Qt::ArrowCursor);
  switch (Cursor->Shape) {
    case csArrow: return QCursor(Qt::ArrowCursor);
    case csIBeam: return QCursor(Qt::IBeamCursor);
    case csHand: return QCursor(Qt::PointingHandCursor);
    case csCross: return QCursor(Qt::CrossCursor);
    case csSizeNS: return QCursor(Qt::SizeVerCursor);
    case csSizeWE: return QCursor(Qt::SizeHorCursor);
    case csSizeNWSE: return QCursor(Qt::SizeFDiagCursor);
    case csSizeNESW: return QCursor(Qt::SizeBDiagCursor);
    case csHSplit: return QCursor(Qt::SplitHCursor);
    case csVSplit: return QCursor(Qt::SplitVCursor);
    case csSizeAll: return QCursor(Qt::SizeAllCursor);
    case csCustom: break;
  }
  const TPixelImage& p = Cursor->Image;
  // A custom cursor without pixels falls back to the arrow.
  if (p.Empty()) return QCursor(Qt::ArrowCursor);
  // Pixels are copied as they are, alpha in the top byte and not multiplied into the colours.
  QImage img(p.Width, p.Height, QImage::Format_ARGB32);
  for (int y = 0; y < p.Height; ++y)
    for (int x = 0; x < p.Width; ++x) img.setPixel(x, y, p.At(x, y));
  return QCursor(QPixmap::fromImage(img), Cursor->HotX, Cursor->HotY);
}

QCursor ScreenCursorToQt(int Id) { return ToQtCursor(GetScreenCursor(Id)); }

namespace {

TCursorImage FromQtCursor(const QCursor& q) {
  TCursorImage r;
  switch (q.shape()) {
    case Qt::ArrowCursor: r.Shape = csArrow; return r;
    case Qt::IBeamCursor: r.Shape = csIBeam; return r;
    case Qt::PointingHandCursor: r.Shape = csHand; return r;
    case Qt::CrossCursor: r.Shape = csCross; return r;
    case Qt::SizeVerCursor: r.Shape = csSizeNS; return r;
    case Qt::SizeHorCursor: r.Shape = csSizeWE; return r;
    case Qt::SizeFDiagCursor: r.Shape = csSizeNWSE; return r;
    case Qt::SizeBDiagCursor: r.Shape = csSizeNESW; return r;
    case Qt::SplitHCursor: r.Shape = csHSplit; return r;
    case Qt::SplitVCursor: r.Shape = csVSplit; return r;
    case Qt::SizeAllCursor: r.Shape = csSizeAll; return r;
    // Shapes without a case, bitmap cursors among them, are read back as pixels.
    default: break;
  }
  const QImage img = q.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
  // Sized before the loop, which writes to each pixel in place.
  r.Image.Resize(img.width(), img.height(), 0);
  r.Image.HasAlpha = img.hasAlphaChannel();
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) r.Image.At(x, y) = img.pixel(x, y);
  r.HotX = q.hotSpot().x();
  r.HotY = q.hotSpot().y();
  return r;
}

}  // namespace

TCursorImage WindowSystemCursor(HCURSOR Cursor) { return FromQtCursor(ToQtCursor(Cursor)); }

TCursorImage WindowSystemScreenCursor(int Id) { return FromQtCursor(ScreenCursorToQt(Id)); }
