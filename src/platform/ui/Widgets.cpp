#include "platform/ui/Widgets.h"

#include <QAbstractItemDelegate>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QPaintEngine>
#include <QPainter>
#include <QPointer>
#include <QSignalBlocker>
#include <QStyleOptionComboBox>
#include <QStylePainter>
#include <QVariant>
#include <QWheelEvent>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "platform/base/SysUtils.h"
#include "platform/graphics/DeviceContext.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/DlgForms.h"

#include "platform/ui/GuiSession.h"
#include "platform/ui/NativeWindow.h"
#include "platform/ui/WidgetsInternal.h"

using widgets_detail::FromQ;
using widgets_detail::ToQ;

namespace widgets_detail {

namespace {
constexpr const char* ObjectProperty = "tavreloObject";
}

void BindWidget(QWidget* Widget, TObject* Object) {
  Widget->setProperty(ObjectProperty, QVariant::fromValue(reinterpret_cast<quintptr>(Object)));
}

TObject* ObjectOfWidget(const QWidget* Widget) {
  const QVariant v = Widget->property(ObjectProperty);
  return v.isValid() ? reinterpret_cast<TObject*>(v.value<quintptr>()) : nullptr;
}

namespace {
// The pixels' memory of this thread's last paint, lent to its next: the controls of a window
// paint one after another, and each cleared fresh memory of its size (a page fault for every
// 4 kB the first time). A paint larger than this gives its memory back.
constexpr std::size_t KeptPaintBytes = 16u << 20;
thread_local std::vector<BYTE> gPaintPixels;

// Where the device layer may draw R straight into the pixels of the image Painter paints (a
// window's backing store): the painter draws into an image in memory of a 32-bit format the device
// layer draws, with nothing between a drawn image and its pixels (no opacity, no other
// composition, no clip of its own, a transform that only moves and scales by Ratio), and R's
// corners fall on whole pixels of the image.
struct TStraightTarget {
  QImage* Image = nullptr;  // null: not so
  QRect Pixels;             // R in the image's pixels
  // The pixels of R outside the toolkit's clip of the paint (those of a control on top of this
  // one): they keep what they hold.
  QRegion Kept;
};

TStraightTarget StraightTarget(QPainter& Painter, const QRect& R, double Ratio) {
  // A widget's painter draws into its window's backing store: the engine's device, not the
  // painter's (which is the widget).
  QPaintEngine* engine = Painter.paintEngine();
  QPaintDevice* device = engine ? engine->paintDevice() : nullptr;
  if (!engine || engine->type() != QPaintEngine::Raster || !device || device->devType() != QInternal::Image) return {};
  auto* image = static_cast<QImage*>(device);
  if (image->format() != QImage::Format_RGB32 && image->format() != QImage::Format_ARGB32_Premultiplied) return {};
  if (Painter.opacity() != 1 || Painter.compositionMode() != QPainter::CompositionMode_SourceOver ||
      Painter.hasClipping())
    return {};
  const QTransform t = Painter.deviceTransform();
  if (t.type() > QTransform::TxScale || t.m11() != Ratio || t.m22() != Ratio) return {};
  const QRectF at = t.mapRect(QRectF(R));
  TStraightTarget target;
  target.Pixels = at.toRect();
  if (QRectF(target.Pixels) != at || !image->rect().contains(target.Pixels) || image->bytesPerLine() > INT_MAX)
    return {};
  if (const QRegion clip = engine->systemClip(); !clip.isEmpty()) {
    target.Kept = QRegion(target.Pixels).subtracted(clip);
    // Mostly clipped away (a control mostly covered): the part shown is drawn and copied.
    qint64 kept = 0;
    for (const QRect& q : target.Kept) kept += qint64(q.width()) * q.height();
    if (kept * 4 > qint64(target.Pixels.width()) * target.Pixels.height()) return {};
  }
  target.Image = image;
  return target;
}

// Sets the alpha byte of Count pixels: four at a time in two 64-bit words (the compiler leaves a
// pixel-by-pixel loop of unknown length as it is at this optimisation level), the rest one by one.
void SetOpaque(std::uint32_t* Pixels, int Count) {
  constexpr std::uint64_t Alpha2 = 0xFF000000FF000000ull;
  int i = 0;
  for (; i + 4 <= Count; i += 4) {
    std::uint64_t w[2];
    std::memcpy(w, Pixels + i, sizeof w);
    w[0] |= Alpha2;
    w[1] |= Alpha2;
    std::memcpy(Pixels + i, w, sizeof w);
  }
  for (; i < Count; ++i) Pixels[i] |= 0xFF000000u;
}

// Paints R straight into the pixels of Target: they are cleared to black, as the bitmap of a paint
// is (unless the paint Covers them all), and the device layer draws into them through a bitmap
// lent that memory; the kept pixels are put back afterwards. False, with nothing changed, when no
// such bitmap could be made.
bool PaintStraight(const TStraightTarget& Target, double Ratio, QPoint Origin, const std::function<void(HDC)>& Paint,
                   bool Covers) {
  QImage& image = *Target.Image;
  const QRect& px = Target.Pixels;
  // The painter made the image's memory its own when it began (so no other image shares it).
  const qsizetype stride = image.bytesPerLine();
  auto* bits = const_cast<uchar*>(image.constBits());
  const auto at = [&](int x, int y) { return reinterpret_cast<std::uint32_t*>(bits + y * stride) + x; };
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bmp = dc ? CreateBitmapOnPixels(px.width(), px.height(), Ratio,
                                          reinterpret_cast<BYTE*>(at(px.left(), px.top())), static_cast<int>(stride))
                   : nullptr;
  if (!bmp) {
    if (dc) DeleteDC(dc);
    return false;
  }
  HGDIOBJ old = SelectObject(dc, bmp);
  std::vector<std::uint32_t> kept;
  for (const QRect& q : Target.Kept)
    for (int y = q.top(); y <= q.bottom(); ++y) kept.insert(kept.end(), at(q.left(), y), at(q.left(), y) + q.width());
  // Cleared as a paint bitmap is: all four bytes, as fast as memory is written. A paint that sets
  // every pixel (a control's buffer copied over its whole area) would only write over the clearing.
  const auto rowBytes = static_cast<std::size_t>(px.width()) * 4;
  if (!Covers)
    for (int y = px.top(); y <= px.bottom(); ++y) std::memset(at(px.left(), y), 0, rowBytes);
  // Whatever way the paint ends, the bitmap leaves the memory and what lies under other controls
  // comes back.
  const TFinally done([&] {
    SelectObject(dc, old);
    DeleteObject(bmp);
    DeleteDC(dc);
    // The device layer draws as on an opaque surface; a surface that keeps an alpha channel (a
    // window of 32 bits) is left opaque whatever was written into the top byte.
    if (image.format() == QImage::Format_ARGB32_Premultiplied)
      for (int y = px.top(); y <= px.bottom(); ++y) SetOpaque(at(px.left(), y), px.width());
    const std::uint32_t* from = kept.data();
    for (const QRect& q : Target.Kept)
      for (int y = q.top(); y <= q.bottom(); ++y, from += q.width()) std::copy_n(from, q.width(), at(q.left(), y));
  });
  SetWindowOrgEx(dc, Origin.x(), Origin.y(), nullptr);
  Paint(dc);
  return true;
}
}  // namespace

bool PaintThroughDC(QPainter& Painter, const QRect& R, double Ratio, QPoint Origin,
                    const std::function<void(HDC)>& Paint, bool Covers) {
  if (R.isEmpty()) return false;
  const double ratio = std::clamp(Ratio, 1.0, 16.0);
  if (const TStraightTarget target = StraightTarget(Painter, R, ratio); target.Image)
    if (PaintStraight(target, ratio, Origin, Paint, Covers)) return true;
  HDC dc = CreateCompatibleDC(nullptr);
  // Grown, the memory is asked for at the largest size kept: only what a paint clears is touched,
  // and the next, larger control's paint finds it large enough.
  const std::size_t bytes = static_cast<std::size_t>(std::ceil(R.width() * ratio)) *
                            static_cast<std::size_t>(std::ceil(R.height() * ratio)) * 4;
  if (bytes <= KeptPaintBytes && gPaintPixels.capacity() < bytes) {
    gPaintPixels.clear();
    gPaintPixels.shrink_to_fit();
    gPaintPixels.reserve(KeptPaintBytes);
  }
  HBITMAP bmp = dc ? CreateScaledBitmap(R.width(), R.height(), ratio, bytes <= KeptPaintBytes ? &gPaintPixels : nullptr)
                   : nullptr;
  if (bmp) {
    HGDIOBJ old = SelectObject(dc, bmp);
    SetWindowOrgEx(dc, Origin.x(), Origin.y(), nullptr);
    Paint(dc);
    SelectObject(dc, old);
    GdiFlush();
    BITMAP info{};
    if (const BYTE* bits = GetBitmapScanLine(bmp, 0); bits && GetObjectW(bmp, sizeof info, &info)) {
      QImage image(bits, info.bmWidth, info.bmHeight, GetBitmapStride(bmp), QImage::Format_RGB32);
      image.setDevicePixelRatio(ratio);
      Painter.drawImage(R.topLeft(), image);
    }
    if (bytes <= KeptPaintBytes) {
      std::vector<BYTE> pixels = TakeBitmapPixels(bmp);
      if (pixels.capacity() <= KeptPaintBytes) gPaintPixels.swap(pixels);
    }
    DeleteObject(bmp);
  }
  if (dc) DeleteDC(dc);
  return false;
}

void SetCanvasFont(TCanvas& Canvas, const QFont& Font) {
  Canvas.Font().SetName(FromQ(Font.family()));
  if (Font.pointSize() > 0)
    Canvas.Font().SetSize(Font.pointSize());
  else if (Font.pixelSize() > 0)
    Canvas.Font().SetHeight(-Font.pixelSize());
  Canvas.Font().SetColor(clWindowText);
}

void PaintThroughCanvas(QPainter& Painter, const QRect& R, double Ratio, QPoint Origin, const QFont& Font,
                        const std::function<void(TCanvas&)>& Paint) {
  PaintThroughDC(Painter, R, Ratio, Origin, [&](HDC dc) {
    TCanvas canvas(dc);
    SetCanvasFont(canvas, Font);
    Paint(canvas);
  });
}

}  // namespace widgets_detail

struct TWidgetData {
  QPointer<QWidget> Widget;  // the edit box or the combo box
  QLineEdit* Edit() const {
    if (!Widget) return nullptr;
    if (auto* e = qobject_cast<QLineEdit*>(Widget.data())) return e;
    if (auto* c = qobject_cast<QComboBox*>(Widget.data())) return c->lineEdit();
    return nullptr;
  }
  ~TWidgetData() { delete Widget.data(); }
};

TAVRELO_CLASS_INFO(TWidgetEditBase, TComponent)

TWidgetEditBase::TWidgetEditBase(TComponent* AOwner) : TComponent(AOwner), FData(std::make_unique<TWidgetData>()) {}

TWidgetEditBase::~TWidgetEditBase() {
  if (FData->Widget) widgets_detail::BindWidget(FData->Widget, nullptr);
}

struct TWidgetAccess {
  static QWidget* Of(TWidgetEditBase& Box) { return Box.FData->Widget; }
};
QWidget* widgets_detail::WidgetOfBox(TWidgetEditBase& Box) { return TWidgetAccess::Of(Box); }

void TWidgetEditBase::SetParentWindow(TWinControl* Parent) {
  if (!FData->Widget) return;
  QWidget* client = Parent ? NativeClientOf(Parent->GetHandle()) : nullptr;
  FData->Widget->setParent(client);
  if (client) FData->Widget->show();
}

void TWidgetEditBase::SetBounds(int Left, int Top, int Width, int Height) {
  if (FData->Widget) FData->Widget->setGeometry(Left, Top, Width, Height);
}

void TWidgetEditBase::SetWidth(int Width) {
  if (FData->Widget) FData->Widget->setFixedWidth(Width);
}

int TWidgetEditBase::GetWidth() const { return FData->Widget ? FData->Widget->width() : 0; }

void TWidgetEditBase::SetVisible(bool v) {
  if (FData->Widget) FData->Widget->setVisible(v);
}

void TWidgetEditBase::SetFocus() {
  if (FData->Widget) FData->Widget->setFocus(Qt::OtherFocusReason);
}

bool TWidgetEditBase::Focused() const { return FData->Widget && FData->Widget->hasFocus(); }

TRect TWidgetEditBase::ScreenRect() const {
  QWidget* w = FData->Widget;
  if (!w || !w->isVisible()) return {};
  const QPoint tl = w->mapToGlobal(QPoint(0, 0));
  return TRect(tl.x(), tl.y(), tl.x() + w->width(), tl.y() + w->height());
}

UnicodeString TWidgetEditBase::GetText() const {
  const QLineEdit* e = FData->Edit();
  return e ? FromQ(e->text()) : UnicodeString();
}

void TWidgetEditBase::SetText(const UnicodeString& v) {
  if (QLineEdit* e = FData->Edit()) e->setText(ToQ(v));
}

void TWidgetEditBase::SetSelection(int Start, int Length) {
  if (QLineEdit* e = FData->Edit()) e->setSelection(Start, Length);
}

UnicodeString TWidgetEditBase::GetSelText() const {
  const QLineEdit* e = FData->Edit();
  return e ? FromQ(e->selectedText()) : UnicodeString();
}

bool TWidgetEditBase::HasSelectedText() const {
  const QLineEdit* e = FData->Edit();
  return e && e->hasSelectedText();
}

bool TWidgetEditBase::CanUndo() const {
  const QLineEdit* e = FData->Edit();
  return e && e->isUndoAvailable();
}

void TWidgetEditBase::CopyToClipboard() {
  if (QLineEdit* e = FData->Edit()) e->copy();
}

void TWidgetEditBase::CutToClipboard() {
  if (QLineEdit* e = FData->Edit()) e->cut();
}

void TWidgetEditBase::PasteFromClipboard() {
  if (QLineEdit* e = FData->Edit()) e->paste();
}

void TWidgetEditBase::Undo() {
  if (QLineEdit* e = FData->Edit()) e->undo();
}

TAVRELO_CLASS_INFO(TWidgetEdit, TWidgetEditBase)

TWidgetEdit::TWidgetEdit(TComponent* AOwner) : TWidgetEditBase(AOwner) {
  if (!GuiSessionRunning()) return;
  auto* e = new QLineEdit();
  FData->Widget = e;
  widgets_detail::BindWidget(e, this);
}

TAVRELO_CLASS_INFO(TWidgetComboBox, TWidgetEditBase)

namespace {

// The owner measures and draws the entries of the drop-down list.
class OwnerDrawDelegate : public QAbstractItemDelegate {
 public:
  OwnerDrawDelegate(TWidgetComboBox* Owner, QComboBox* Combo)
      : QAbstractItemDelegate(Combo), FOwner(Owner), FCombo(Combo) {}
  void Detach() { FOwner = nullptr; }
  QSize sizeHint(const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
    int h = Option.fontMetrics.height() + 2;
    if (FOwner && FOwner->OnMeasureItem) RunDlgHandler([&] { FOwner->OnMeasureItem(Index.row(), h); });
    return QSize(std::max(Option.rect.width(), FCombo->width()), std::max(h, 1));
  }
  void paint(QPainter* Painter, const QStyleOptionViewItem& Option, const QModelIndex& Index) const override {
    if (!FOwner || !FOwner->OnDrawItem) return;
    TOwnerDrawState state;
    if (Option.state & QStyle::State_Selected) state.Include(odSelected);
    if (Option.state & QStyle::State_HasFocus) state.Include(odFocused);
    const QRect r = Option.rect;
    const int row = Index.row();
    const QWidget& w = *Option.widget;
    widgets_detail::PaintThroughCanvas(*Painter, r, w.devicePixelRatioF(), r.topLeft(), w.font(), [&](TCanvas& c) {
      RunDlgHandler([&] {
        FOwner->OnDrawItem(c, row, TRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()), state);
      });
    });
  }

 private:
  TWidgetComboBox* FOwner;
  QComboBox* FCombo;
};

// The toolkit's combo box with the program's events: the list about to drop down, and, for an
// owner-drawn one, the face drawn by the owner inside the toolkit's frame.
class TavreloComboBox : public QComboBox {
 public:
  TavreloComboBox(TWidgetComboBox* Owner, bool OwnerDraw) : FOwner(Owner), FOwnerDraw(OwnerDraw) {}
  void Detach() {
    FOwner = nullptr;
    if (FDelegate) FDelegate->Detach();
  }
  OwnerDrawDelegate* FDelegate = nullptr;

  // The entries given on demand, added once; the edit field keeps its text and no handler runs.
  void SetItemsOnDemand(std::function<std::vector<UnicodeString>()> Items) {
    FOnDemand = std::move(Items);
    if (FOnDemand && lineEdit()) lineEdit()->installEventFilter(this);
  }
  void AddItemsOnDemand() {
    if (!FOnDemand) return;
    const auto items = std::exchange(FOnDemand, nullptr)();
    const QSignalBlocker block(this);
    const QString text = currentText();
    const int index = currentIndex();
    QStringList names;
    names.reserve(static_cast<qsizetype>(items.size()));
    for (const UnicodeString& i : items) names << widgets_detail::ToQ(i);
    addItems(names);
    // An empty list takes its first entry as chosen when filled: the box is as it would have
    // been with the entries there from the start, still showing what it showed.
    if (index < 0 && isEditable()) setEditText(text);
  }

  void showPopup() override {
    AddItemsOnDemand();
    if (FOwner && FOwner->OnDropDown) RunDlgHandler([&] { FOwner->OnDropDown(FOwner); });
    QComboBox::showPopup();
  }
  void InitStyleOption(QStyleOptionComboBox& Option) const { initStyleOption(&Option); }
  QSize sizeHint() const override {
    const std::optional<QSize> fixed = FixedWidthHint();
    return WithFaceHeight(fixed ? *fixed : QComboBox::sizeHint());
  }
  QSize minimumSizeHint() const override {
    const std::optional<QSize> fixed = FixedWidthHint();
    return WithFaceHeight(fixed ? *fixed : QComboBox::minimumSizeHint());
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!FOwnerDraw || !FOwner || !FOwner->OnDrawItem) {
      // The text shown while no entry is chosen is a value the list does not hold (the wheel's
      // zoom, say), drawn as an entry is: the toolkit's own painting would draw it faint, as the
      // hint of an empty box.
      QStylePainter painter(this);
      painter.setPen(palette().color(QPalette::Text));
      QStyleOptionComboBox opt;
      initStyleOption(&opt);
      painter.drawComplexControl(QStyle::CC_ComboBox, opt);
      if (currentIndex() < 0 && !placeholderText().isEmpty()) opt.currentText = placeholderText();
      painter.drawControl(QStyle::CE_ComboBoxLabel, opt);
      return;
    }
    QStylePainter painter(this);
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    opt.currentText.clear();
    opt.currentIcon = QIcon();
    painter.drawComplexControl(QStyle::CC_ComboBox, opt);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, this);
    TOwnerDrawState state{odComboBoxEdit};
    if (hasFocus()) state.Include(odFocused).Include(odSelected);
    const int index = currentIndex();
    const TRect face(field.left(), field.top(), field.left() + field.width(), field.top() + field.height());
    widgets_detail::PaintThroughCanvas(painter, field, devicePixelRatioF(), field.topLeft(), font(), [&](TCanvas& c) {
      RunDlgHandler([&] { FOwner->OnDrawItem(c, index, face, state); });
    });
  }

 private:
  // A box given its width (the tool bars' boxes) is not measured by its entries: the toolkit's hint
  // shapes every entry's text for a width the box never takes. Its height is the toolkit's for a
  // box of text entries (the entries have no icons), kept until the font or the style changes.
  std::optional<QSize> FixedWidthHint() const {
    if (minimumWidth() != maximumWidth()) return std::nullopt;
    if (!FFixedHint.isValid()) {
      const int text = std::max(static_cast<int>(std::ceil(QFontMetricsF(font()).height())), 14) + 2;
      QStyleOptionComboBox opt;
      initStyleOption(&opt);
      FFixedHint = style()->sizeFromContents(QStyle::CT_ComboBox, &opt, QSize(0, text), this);
    }
    return QSize(maximumWidth(), FFixedHint.height());
  }
  QSize WithFaceHeight(QSize Size) const {
    if (!FOwnerDraw || !FOwner || !FOwner->OnMeasureItem) return Size;
    int h = fontMetrics().height() + 2;
    RunDlgHandler([&] { FOwner->OnMeasureItem(-1, h); });
    QStyleOptionComboBox opt;
    initStyleOption(&opt);
    const QSize framed = style()->sizeFromContents(QStyle::CT_ComboBox, &opt, QSize(Size.width(), h), this);
    return QSize(Size.width(), std::max(Size.height(), framed.height()));
  }
  bool eventFilter(QObject* Watched, QEvent* e) override {
    if (Watched == lineEdit() && e->type() == QEvent::FocusIn) AddItemsOnDemand();
    return QComboBox::eventFilter(Watched, e);
  }
  void changeEvent(QEvent* e) override {
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) FFixedHint = QSize();
    QComboBox::changeEvent(e);
  }
  void focusInEvent(QFocusEvent* e) override {
    AddItemsOnDemand();
    QComboBox::focusInEvent(e);
  }
  void wheelEvent(QWheelEvent* e) override {
    AddItemsOnDemand();
    QComboBox::wheelEvent(e);
  }

  TWidgetComboBox* FOwner;
  bool FOwnerDraw;
  std::function<std::vector<UnicodeString>()> FOnDemand;
  mutable QSize FFixedHint;
};

// The box with the entries given on demand added (calls that read or change the entries).
TavreloComboBox* FilledComboOf(const TWidgetData& Data) {
  auto* c = dynamic_cast<TavreloComboBox*>(Data.Widget.data());
  if (c) c->AddItemsOnDemand();
  return c;
}

TavreloComboBox* ComboOf(const TWidgetData& Data) { return dynamic_cast<TavreloComboBox*>(Data.Widget.data()); }

}  // namespace

TWidgetComboBox::TWidgetComboBox(TComponent* AOwner, TWidgetComboStyle Style) : TWidgetEditBase(AOwner), FStyle(Style) {
  if (!GuiSessionRunning()) return;
  auto* c = new TavreloComboBox(this, Style == wcsOwnerDrawVariable);
  c->setEditable(Style == wcsDropDown);
  if (Style == wcsOwnerDrawVariable) {
    c->FDelegate = new OwnerDrawDelegate(this, c);
    c->setItemDelegate(c->FDelegate);
    // A list of entries of different heights: the view asks each entry its own.
    if (auto* list = qobject_cast<QListView*>(c->view())) list->setUniformItemSizes(false);
  }
  FData->Widget = c;
  widgets_detail::BindWidget(c, this);
  // The edit field takes the focus inside the combo box; it is a child widget, so the target
  // search finds the combo box through its parent.
  QObject::connect(c, &QComboBox::activated, c, [this](int) {
    if (OnClick) RunDlgHandler([&] { OnClick(this); });
  });
}

TWidgetComboBox::~TWidgetComboBox() {
  if (TavreloComboBox* c = ComboOf(*FData)) c->Detach();
}

bool TWidgetComboBox::HasEditField() const { return FData->Edit() != nullptr; }

int TWidgetComboBox::AddItem(const UnicodeString& Text, TObject* Object) {
  QComboBox* c = FilledComboOf(*FData);
  if (!c) return -1;
  c->addItem(ToQ(Text), QVariant::fromValue(reinterpret_cast<quintptr>(Object)));
  return c->count() - 1;
}

int TWidgetComboBox::ItemCount() const {
  const QComboBox* c = FilledComboOf(*FData);
  return c ? c->count() : 0;
}

UnicodeString TWidgetComboBox::ItemText(int Index) const {
  const QComboBox* c = FilledComboOf(*FData);
  return c && Index >= 0 && Index < c->count() ? FromQ(c->itemText(Index)) : UnicodeString();
}

TObject* TWidgetComboBox::ItemObject(int Index) const {
  const QComboBox* c = FilledComboOf(*FData);
  if (!c || Index < 0 || Index >= c->count()) return nullptr;
  return reinterpret_cast<TObject*>(c->itemData(Index).value<quintptr>());
}

void TWidgetComboBox::ClearItems() {
  if (TavreloComboBox* c = ComboOf(*FData)) {
    c->SetItemsOnDemand(nullptr);
    c->clear();
  }
}

int TWidgetComboBox::GetItemIndex() const {
  const QComboBox* c = FilledComboOf(*FData);
  return c ? c->currentIndex() : -1;
}

void TWidgetComboBox::SetItemIndex(int Index) {
  if (QComboBox* c = FilledComboOf(*FData)) c->setCurrentIndex(Index >= 0 && Index < c->count() ? Index : -1);
}

void TWidgetComboBox::SetDropDownCount(int Count) {
  if (QComboBox* c = ComboOf(*FData)) c->setMaxVisibleItems(std::max(Count, 1));
}

void TWidgetComboBox::SetItemsOnDemand(std::function<std::vector<UnicodeString>()> Items) {
  if (TavreloComboBox* c = ComboOf(*FData)) c->SetItemsOnDemand(std::move(Items));
}

void TWidgetComboBox::SetPlaceholderText(const UnicodeString& Text) {
  if (QComboBox* c = ComboOf(*FData)) c->setPlaceholderText(ToQ(Text));
}

UnicodeString TWidgetComboBox::GetPlaceholderText() const {
  const QComboBox* c = ComboOf(*FData);
  return c ? FromQ(c->placeholderText()) : UnicodeString();
}

bool TWidgetComboBox::GetDroppedDown() const {
  const QComboBox* c = ComboOf(*FData);
  return c && c->view() && c->view()->isVisible();
}

void TWidgetComboBox::SetDroppedDown(bool Value) {
  QComboBox* c = ComboOf(*FData);
  if (!c || Value == GetDroppedDown()) return;
  if (Value)
    c->showPopup();
  else
    c->hidePopup();
}

void TWidgetComboBox::PostDropDown() {
  QComboBox* c = ComboOf(*FData);
  if (!c) return;
  QPointer<QComboBox> guard(c);
  QMetaObject::invokeMethod(
      c,
      [guard] {
        if (guard) guard->showPopup();
      },
      Qt::QueuedConnection);
}

int TWidgetComboBox::WidthToShow(const UnicodeString& Text) const {
  const TavreloComboBox* c = ComboOf(*FData);
  if (!c) return 0;
  QStyleOptionComboBox opt;
  c->InitStyleOption(opt);
  // What the frame and the arrow take of a box: the box less its edit field at some width.
  constexpr int probe = 1000;
  opt.rect = QRect(0, 0, probe, c->sizeHint().height());
  const int chrome =
      probe - c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c).width();
  // The edit field keeps a margin of two pixels each side of its text and room for the caret after it.
  constexpr int editMargin = 2;
  int field = c->fontMetrics().horizontalAdvance(widgets_detail::ToQ(Text)) + 2 * editMargin +
              c->style()->pixelMetric(QStyle::PM_TextCursorWidth, nullptr, c);
  if (const QLineEdit* e = c->lineEdit()) field += e->textMargins().left() + e->textMargins().right();
  return field + chrome;
}

void TWidgetComboBox::InvalidateItems() {
  QComboBox* c = ComboOf(*FData);
  if (!c) return;
  c->updateGeometry();
  c->update();
  if (c->view()) {
    c->view()->doItemsLayout();
    c->view()->viewport()->update();
  }
}
