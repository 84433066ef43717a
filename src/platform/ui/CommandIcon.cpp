#include "platform/ui/CommandIcon.h"

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QCryptographicHash>
#include <QFileInfo>
#include <QHash>
#include <QIcon>
#include <QIconEngine>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QSet>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "platform/graphics/Graphics.h"
#include "platform/graphics/KeptFiles.h"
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

long long PicturesDrawn = 0;

// What a picture drawn from the theme depends on besides its name: the theme, its fallback, the
// folders they are looked up in and when each theme's index there last changed (an updated theme
// draws anew). Worked out again only when the theme or its folders change.
QByteArray ThemeState() {
  static QString lastQuery;
  static QByteArray lastState;
  const QString query = QIcon::themeName() + QLatin1Char('\n') + QIcon::fallbackThemeName() + QLatin1Char('\n') +
                        QIcon::themeSearchPaths().join(QLatin1Char(':'));
  if (query == lastQuery && !lastState.isEmpty()) return lastState;
  QByteArray state = query.toUtf8();
  for (const QString& folder : QIcon::themeSearchPaths())
    for (const QString& theme : {QIcon::themeName(), QIcon::fallbackThemeName()}) {
      if (theme.isEmpty()) continue;
      const QFileInfo index(folder + QLatin1Char('/') + theme + QStringLiteral("/index.theme"));
      state += '\n' + QByteArray::number(index.exists() ? index.lastModified().toMSecsSinceEpoch() : -1);
    }
  lastQuery = query;
  lastState = state;
  return state;
}

// The drawn pictures kept across starts in one file of the user's cache folder, so that a start
// shows the bars' icons without reading the theme or the drawings. A picture is found by a digest
// of everything that decides its pixels (the theme's state, the icon's name and drawing, its look,
// size, mode and state, the palette's colours); the file belongs to one version of the program and
// of the toolkit. A file that is damaged, short or of another version is ignored as a whole and
// written anew; one in a folder that another user can change is neither read nor written.
//   file: "TVRICONS" u32 format, u32 tag length, tag, u32 count,
//         count x (16-byte digest, u16 width, u16 height, width x height premultiplied ARGB32),
//         u64 sum of all the bytes before it (TKeptSum::Binary)
class TIconDiskCache {
 public:
  // A file far larger than the pictures of every bar is no cache of ours.
  static constexpr std::uint64_t kMaxFileBytes = 64 * 1024 * 1024;
  static TIconDiskCache& Instance() {
    static TIconDiskCache cache;
    return cache;
  }
  bool Active() const { return !FFile.isEmpty(); }
  void Use(const QString& File, const QByteArray& Version) {
    FFile = File;
    FTag = TagOf(Version);
    FLoaded = false;
    FDirty = false;
    FPictures.clear();
    FUsed.clear();
    if (Active()) FSaver.Hook();
  }
  QImage Find(const QByteArray& Digest) {
    if (!Active()) return {};
    Load();
    const auto it = FPictures.constFind(Digest);
    if (it == FPictures.constEnd()) return {};
    FUsed.insert(Digest);
    return *it;
  }
  void Add(const QByteArray& Digest, const QImage& Picture) {
    if (!Active() || Picture.isNull() || Picture.width() > MaxSide || Picture.height() > MaxSide) return;
    Load();
    FPictures.insert(Digest, Picture.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    FUsed.insert(Digest);
    FDirty = true;
    FSaver.SaveSoon();
  }
  bool Save() {
    if (!Active() || !FDirty) return true;
    // Pictures of other colours and themes gather over time; past the bound only those this run
    // used are kept.
    if (FPictures.size() > MaxPictures)
      for (auto it = FPictures.begin(); it != FPictures.end();)
        it = FUsed.contains(it.key()) ? std::next(it) : FPictures.erase(it);
    std::string data(Magic);
    Put32(data, Format);
    Put32(data, static_cast<std::uint32_t>(FTag.size()));
    data.append(FTag.constData(), static_cast<std::size_t>(FTag.size()));
    Put32(data, static_cast<std::uint32_t>(FPictures.size()));
    for (auto it = FPictures.constBegin(); it != FPictures.constEnd(); ++it) {
      const QImage& img = *it;
      data.append(it.key().constData(), static_cast<std::size_t>(it.key().size()));
      Put16(data, static_cast<std::uint16_t>(img.width()));
      Put16(data, static_cast<std::uint16_t>(img.height()));
      for (int y = 0; y < img.height(); ++y)
        data.append(reinterpret_cast<const char*>(img.constScanLine(y)), static_cast<std::size_t>(img.width()) * 4);
    }
    SealKeptBytes(data, TKeptSum::Binary);
    const bool saved = WriteKeptFile(FFile.toStdString(), data);
    if (saved) FDirty = false;
    return saved;
  }

 private:
  static constexpr std::string_view Magic = "TVRICONS";
  static constexpr std::uint32_t Format = 1;
  static constexpr int MaxSide = 256;
  static constexpr qsizetype MaxPictures = 2048;

  static void Put16(std::string& Data, std::uint16_t V) { Data.append(reinterpret_cast<const char*>(&V), sizeof V); }
  static void Put32(std::string& Data, std::uint32_t V) { Data.append(reinterpret_cast<const char*>(&V), sizeof V); }

  void Load() {
    if (FLoaded) return;
    FLoaded = true;
    // Pictures another user could have put there are not shown; a pipe at the name is not waited
    // on, and what is no plain file or is too large is set aside, so that the file is made anew.
    std::string bytes;
    if (!ReadKeptFile(QFileInfo(FFile).absoluteFilePath().toStdString(), kMaxFileBytes, bytes)) return;
    QHash<QByteArray, QImage> read;
    if (Parse(bytes, FTag, read)) FPictures = std::move(read);
  }

 public:
  static QByteArray TagOf(const QByteArray& Version) { return Version + '\n' + qVersion(); }
  // The pictures of a whole file of the version Tag; false when the file is to be ignored.
  static bool Parse(std::string_view Bytes, const QByteArray& Tag, QHash<QByteArray, QImage>& Out) {
    const std::optional<std::string_view> opened = OpenKeptBytes(Bytes, Magic, TKeptSum::Binary);
    if (!opened) return false;
    const std::string_view data = *opened;
    std::size_t at = 0;
    auto get = [&](void* V, std::size_t N) {
      if (N > data.size() - at) return false;
      std::memcpy(V, data.data() + at, N);
      at += N;
      return true;
    };
    std::uint32_t format = 0, tagSize = 0, count = 0;
    if (!get(&format, 4) || format != Format || !get(&tagSize, 4) ||
        tagSize != static_cast<std::uint32_t>(Tag.size()) || tagSize > data.size() - at ||
        data.substr(at, tagSize) != std::string_view(Tag.constData(), static_cast<std::size_t>(Tag.size())))
      return false;
    at += tagSize;
    if (!get(&count, 4) || count > MaxPictures * 4) return false;
    for (std::uint32_t i = 0; i < count; ++i) {
      if (16 > data.size() - at) return false;
      const QByteArray digest(data.data() + at, 16);
      at += 16;
      std::uint16_t w = 0, h = 0;
      if (!get(&w, 2) || !get(&h, 2) || w == 0 || h == 0 || w > MaxSide || h > MaxSide) return false;
      QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
      for (int y = 0; y < h; ++y)
        if (!get(img.scanLine(y), static_cast<std::size_t>(w) * 4)) return false;
      Out.insert(digest, img);
    }
    return at == data.size();
  }

 private:
  QString FFile;
  QByteArray FTag;
  bool FLoaded = false, FDirty = false;
  QHash<QByteArray, QImage> FPictures;
  QSet<QByteArray> FUsed;
  TKeptFileSaver FSaver{[] { Instance().Save(); }};
};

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
    // The size, state and main colours as bytes: a bar's first paint asks for every icon once.
    const QByteArray key = Packed({static_cast<std::uint32_t>(Size.width()), static_cast<std::uint32_t>(Size.height()),
                                   static_cast<std::uint32_t>(Mode), static_cast<std::uint32_t>(State),
                                   pal.color(QPalette::Button).rgba(), pal.color(QPalette::ButtonText).rgba(),
                                   pal.color(QPalette::Highlight).rgba() ^ pal.color(QPalette::Base).rgba()});
    auto it = FCache.constFind(key);
    if (it != FCache.constEnd()) return *it;
    TIconDiskCache& kept = TIconDiskCache::Instance();
    QByteArray digest;
    if (kept.Active()) {
      digest = Digest(key, pal);
      const QImage img = kept.Find(digest);
      if (!img.isNull()) {
        const QPixmap result = QPixmap::fromImage(img);
        if (FCache.size() > 64) FCache.clear();
        FCache.insert(key, result);
        return result;
      }
    }
    QPixmap result;
    ++PicturesDrawn;
    if (ThemeStandsOut(FTheme)) {
      result = QIcon::fromTheme(FTheme).pixmap(Size, Mode, State);
    } else if (!FIcon.Drawing.empty()) {
      const QImage img = DrawingImage(FIcon.Drawing, FIcon.Look, Mode == QIcon::Disabled, Size);
      if (!img.isNull()) result = QPixmap::fromImage(img);
    }
    if (kept.Active() && !result.isNull()) kept.Add(digest, result.toImage());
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
  // The kept picture's digest: the engine's own key (size, mode, state, the main colours), the
  // other colours the drawing takes, the icon itself and the theme's state.
  static QByteArray Packed(std::initializer_list<std::uint32_t> Values) {
    QByteArray out(static_cast<qsizetype>(Values.size() * sizeof(std::uint32_t)), Qt::Uninitialized);
    char* at = out.data();
    for (const std::uint32_t v : Values) {
      std::memcpy(at, &v, sizeof v);
      at += sizeof v;
    }
    return out;
  }
  QByteArray Digest(const QByteArray& Key, const QPalette& Pal) const {
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(Key);
    hash.addData(Packed({Pal.color(QPalette::Disabled, QPalette::ButtonText).rgba(),
                         Pal.color(QPalette::Active, QPalette::ButtonText).rgba(),
                         Pal.color(QPalette::Active, QPalette::Highlight).rgba(), Pal.color(QPalette::Base).rgba(),
                         static_cast<std::uint32_t>(FIcon.Look)}));
    hash.addData(FTheme.toUtf8() + '\n');
    hash.addData(QByteArrayView(FIcon.Drawing.data(), static_cast<qsizetype>(FIcon.Drawing.size())));
    hash.addData(QByteArrayView("\n"));
    if (!FTheme.isEmpty()) hash.addData(ThemeState());
    return hash.result();
  }

  TCommandIcon FIcon;
  QString FTheme;
  QHash<QByteArray, QPixmap> FCache;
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
  const std::uint32_t b = ColorToArgb(Background);
  const QColor back((b >> 16) & 0xFF, (b >> 8) & 0xFF, b & 0xFF);
  return Contrast(img, back);
}

void KeepCommandIconsIn(const UnicodeString& File, const UnicodeString& Version) {
  TIconDiskCache::Instance().Use(ToQ(File), ToQ(Version).toUtf8());
}

bool SaveKeptCommandIcons() { return TIconDiskCache::Instance().Save(); }

int ReadKeptCommandIcons(const std::string& Data, const UnicodeString& Version) {
  QHash<QByteArray, QImage> read;
  if (!TIconDiskCache::Parse(Data, TIconDiskCache::TagOf(ToQ(Version).toUtf8()), read)) return -1;
  return static_cast<int>(read.size());
}

std::string KeptCommandIconsTag(const UnicodeString& Version) {
  return TIconDiskCache::TagOf(ToQ(Version).toUtf8()).toStdString();
}

long long CommandIconPicturesDrawn() { return PicturesDrawn; }

TColor ToolBarFaceColor() {
  if (!GuiSessionRunning()) return clBtnFace;
  const QColor c = BarColor();
  return static_cast<TColor>(c.red() | (c.green() << 8) | (c.blue() << 16));
}
