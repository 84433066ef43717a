#include "platform/ui/CommandIcon.h"

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QHash>
#include <QIcon>
#include <QIconEngine>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <algorithm>
#include <cstdlib>

#include "platform/ui/CommandIconInternal.h"
#include "platform/ui/GuiSession.h"
#include "platform/ui/WidgetsInternal.h"

using widgets_detail::ToQ;

namespace {

// A theme's picture whose ink stands less than this far (in lightness, 0..255) from the bars'
// colour is hard to see there: the drawing is shown instead.
constexpr int MinThemeContrast = 64;

int Lightness(QRgb c) { return (qRed(c) * 299 + qGreen(c) * 587 + qBlue(c) * 114) / 1000; }

int Contrast(const QImage& Picture, const QColor& Background) {
  const QImage img = Picture.convertToFormat(QImage::Format_ARGB32);
  long long sum = 0, weight = 0;
  for (int y = 0; y < img.height(); ++y) {
    const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      const int a = qAlpha(line[x]);
      if (a < 128) continue;
      sum += static_cast<long long>(Lightness(line[x])) * a;
      weight += a;
    }
  }
  if (weight == 0) return 0;
  return std::abs(static_cast<int>(sum / weight) - Lightness(Background.rgb()));
}

QColor BarColor() { return QApplication::palette().color(QPalette::Active, QPalette::Button); }

// The drawing's colour marks replaced by the palette's colours.
QByteArray Colored(const std::string& Drawing, TCommandIconLook Look, bool Disabled) {
  const QPalette pal = QApplication::palette();
  const QPalette::ColorGroup group = Disabled ? QPalette::Disabled : QPalette::Active;
  QColor ink = pal.color(group, QPalette::ButtonText);
  if (Disabled && ink == pal.color(QPalette::Active, QPalette::ButtonText)) {
    // A palette without a disabled text colour of its own: half way to the face.
    const QColor face = BarColor();
    ink = QColor((ink.red() + face.red()) / 2, (ink.green() + face.green()) / 2, (ink.blue() + face.blue()) / 2);
  }
  const QByteArray inkName = ink.name().toLatin1();
  QByteArray paper = Look == cilFlat || Disabled ? QByteArray("none") : pal.color(QPalette::Base).name().toLatin1();
  QByteArray light = Look == cilFlat || Disabled ? QByteArray("none") : QByteArray("#9fd7f5");
  QByteArray accent = Disabled          ? inkName
                      : Look == cilFlat ? pal.color(QPalette::Active, QPalette::Highlight).name().toLatin1()
                                        : QByteArray("#3c8ce6");
  QByteArray svg = QByteArray::fromStdString(Drawing);
  svg.replace("currentColor", inkName);
  svg.replace("#ffffff", paper);
  svg.replace("#9fd7f5", light);
  svg.replace("#3c8ce6", accent);
  if (Disabled) svg.replace("#e01b24", inkName);
  return svg;
}

QImage DrawingImage(const std::string& Drawing, TCommandIconLook Look, bool Disabled, const QSize& Size) {
  QByteArray svg = Colored(Drawing, Look, Disabled);
  QBuffer buffer(&svg);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "svg");
  // Read as the SVG it is: a reader that may guess the format asks every image-format plug-in
  // whether it reads SVG, which loads them all.
  reader.setAutoDetectImageFormat(false);
  reader.setScaledSize(Size);
  QImage img = reader.read();
  if (img.isNull()) return {};
  return img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

bool ThemeStandsOut(const QString& Name) {
  if (Name.isEmpty()) return false;
  // The answer is kept for the theme, the folders it is looked up in and the bars' colour: a
  // theme's look-up searches its folders, and each icon is drawn in several sizes and states.
  static QHash<QString, bool> answers;
  const QString key = Name + QLatin1Char('\n') + QIcon::themeName() + QLatin1Char('\n') + QIcon::fallbackThemeName() +
                      QLatin1Char('\n') + QIcon::themeSearchPaths().join(QLatin1Char(':')) + QLatin1Char('\n') +
                      QString::number(BarColor().rgba());
  const auto known = answers.constFind(key);
  if (known != answers.constEnd()) return *known;
  bool standsOut = false;
  if (QIcon::hasThemeIcon(Name)) {
    const QImage probe = QIcon::fromTheme(Name).pixmap(QSize(22, 22)).toImage();
    standsOut = !probe.isNull() && Contrast(probe, BarColor()) >= MinThemeContrast;
  }
  if (answers.size() > 1024) answers.clear();
  answers.insert(key, standsOut);
  return standsOut;
}

// Decides between the theme and the drawing each time it draws, in the colours of the palette
// of that moment; the pictures are kept per size, state and colours.
class TCommandIconEngine : public QIconEngine {
 public:
  explicit TCommandIconEngine(const TCommandIcon& Icon) : FIcon(Icon), FTheme(ToQ(Icon.ThemeName)) {}

  QPixmap pixmap(const QSize& Size, QIcon::Mode Mode, QIcon::State State) override {
    return scaledPixmap(Size, Mode, State, 1);
  }
  QPixmap scaledPixmap(const QSize& Size, QIcon::Mode Mode, QIcon::State State, qreal) override {
    if (Size.isEmpty()) return {};
    const QPalette pal = QApplication::palette();
    const QString key = QStringLiteral("%1x%2/%3/%4/%5/%6/%7")
                            .arg(Size.width())
                            .arg(Size.height())
                            .arg(static_cast<int>(Mode))
                            .arg(static_cast<int>(State))
                            .arg(pal.color(QPalette::Button).rgba())
                            .arg(pal.color(QPalette::ButtonText).rgba())
                            .arg(pal.color(QPalette::Highlight).rgba() ^ pal.color(QPalette::Base).rgba());
    auto it = FCache.constFind(key);
    if (it != FCache.constEnd()) return *it;
    QPixmap result;
    if (ThemeStandsOut(FTheme)) {
      result = QIcon::fromTheme(FTheme).pixmap(Size, Mode, State);
    } else if (!FIcon.Drawing.empty()) {
      const QImage img = DrawingImage(FIcon.Drawing, FIcon.Look, Mode == QIcon::Disabled, Size);
      if (!img.isNull()) result = QPixmap::fromImage(img);
    }
    if (FCache.size() > 64) FCache.clear();
    FCache.insert(key, result);
    return result;
  }
  void paint(QPainter* Painter, const QRect& Rect, QIcon::Mode Mode, QIcon::State State) override {
    const qreal dpr = Painter->device() ? Painter->device()->devicePixelRatioF() : 1;
    QPixmap pm = scaledPixmap(Rect.size() * dpr, Mode, State, dpr);
    pm.setDevicePixelRatio(dpr);
    Painter->drawPixmap(Rect, pm);
  }
  QSize actualSize(const QSize& Size, QIcon::Mode, QIcon::State) override { return Size; }
  QIconEngine* clone() const override { return new TCommandIconEngine(FIcon); }
  QString key() const override { return QStringLiteral("tavrelopad-command"); }
  bool isNull() override { return FIcon.Empty(); }

 private:
  TCommandIcon FIcon;
  QString FTheme;
  QHash<QString, QPixmap> FCache;
};

}  // namespace

QIcon commandicon_detail::ToolkitIcon(const TCommandIcon& Icon) {
  if (Icon.Empty() || !GuiSessionRunning()) return {};
  return QIcon(new TCommandIconEngine(Icon));
}

bool CommandIconFromTheme(const TCommandIcon& Icon) {
  return GuiSessionRunning() && ThemeStandsOut(ToQ(Icon.ThemeName));
}

TPixelImage commandicon_detail::IconPixels(const QIcon& Icon, int Size, bool Disabled) {
  TPixelImage r;
  if (Icon.isNull() || Size <= 0) return r;
  const QImage img = Icon.pixmap(QSize(Size, Size), 1.0, Disabled ? QIcon::Disabled : QIcon::Normal)
                         .toImage()
                         .convertToFormat(QImage::Format_ARGB32);
  if (img.isNull()) return r;
  r.Resize(img.width(), img.height(), 0);
  r.HasAlpha = true;
  for (int y = 0; y < img.height(); ++y)
    std::copy_n(reinterpret_cast<const std::uint32_t*>(img.constScanLine(y)), img.width(),
                r.Pixels.data() + static_cast<std::size_t>(y) * img.width());
  return r;
}

TPixelImage RenderCommandIcon(const TCommandIcon& Icon, int Size, bool Disabled) {
  if (Size <= 0) return {};
  return commandicon_detail::IconPixels(commandicon_detail::ToolkitIcon(Icon), Size, Disabled);
}

int IconContrast(const TPixelImage& Picture, TColor Background) {
  if (Picture.Empty()) return 0;
  QImage img(Picture.Width, Picture.Height, QImage::Format_ARGB32);
  for (int y = 0; y < Picture.Height; ++y)
    std::copy_n(Picture.Pixels.data() + static_cast<std::size_t>(y) * Picture.Width, Picture.Width,
                reinterpret_cast<std::uint32_t*>(img.scanLine(y)));
  const QColor back(Background & 0xFF, (Background >> 8) & 0xFF, (Background >> 16) & 0xFF);
  return Contrast(img, back);
}

TColor ToolBarFaceColor() {
  if (!GuiSessionRunning()) return clBtnFace;
  const QColor c = BarColor();
  return static_cast<TColor>(c.red() | (c.green() << 8) | (c.blue() << 16));
}
