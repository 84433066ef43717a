/*
 * Fills and runs three combo boxes for choosing a font's name, size and character set, on top of
 * the toolkit's QComboBox. The name box lists the installed families once and leaves drawing to a
 * delegate that is asked row by row. The size and character set boxes rebuild their lists whenever
 * they are given a font name, and each carries the user's choice over the rebuild. Typed sizes
 * pass a key filter first, and the text is turned into half points only when it is asked for.
 */
#include "platform/ui/FontCombos.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QSet>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cmath>

#include "platform/base/SysUtils.h"
#include "platform/graphics/DeviceContext.h"
#include "platform/graphics/FontData.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/DlgFormsInternal.h"
#include "platform/ui/SpinEdit.h"
#include "platform/ui/UserDraw.h"
#include "platform/ui/WidgetsInternal.h"

namespace {

// Null when the control has no widget or one that is not a QComboBox, so callers test the result
// before use.
QComboBox* FontComboOf(const TDlgControl* c) { return qobject_cast<QComboBox*>(dlg_detail::WidgetOf(c)); }

// Draws a name of the open list in its own face, through the device layer at the screen's
// pixels; the toolkit asks only for the rows it shows.
class TFontPreviewDelegate : public QStyledItemDelegate {
 public:
  TFontPreviewDelegate(TRVFontComboBox* Combo, QObject* Parent) : QStyledItemDelegate(Parent), FCombo(Combo) {}
  QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    QSize s = QStyledItemDelegate::sizeHint(o, i);
    // ItemHeight is a minimum: a row the toolkit wants taller stays taller.
    s.setHeight(std::max(s.height(), FCombo->ItemHeight));
    return s;
  }
  void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override {
    if (!FCombo->GetPreview()) return QStyledItemDelegate::paint(p, o, i);
    const QRect r = o.rect;
    if (r.isEmpty()) return;
    // Counted after the early returns, so rows drawn plainly or with no area do not add to
    // PreviewsDrawn.
    FCombo->CountPreview();
    widgets_detail::PaintThroughDC(*p, r, p->device()->devicePixelRatioF(), QPoint(0, 0), [&](HDC dc) {
      TCanvas canvas(dc);
      const bool selected = o.state & QStyle::State_Selected;
      canvas.Brush().SetColor(selected ? clHighlight : clWindow);
      // Coordinates inside the device context start at the row's own corner, not the list's.
      canvas.FillRect(TRect(0, 0, r.width(), r.height()));
      const UnicodeString name = widgets_detail::FromQ(i.data(Qt::DisplayRole).toString());
      const int textHeight = r.height() - 3;
      canvas.Font().SetName(name);
      // The size follows the row height at 96 pixels to 72 points, less one point for room: a row
      // of 22 leaves 19 pixels, MulDiv gives 14, and the name is drawn at 13 points.
      canvas.Font().SetSize(std::max(1, MulDiv(textHeight, 72, 96) - 1));
      canvas.Font().SetColor(selected ? clHighlightText : clWindowText);
      SetBkMode(canvas.GetHandle(), TRANSPARENT);
      TRect text(5, 0, r.width() - 5, r.height());
      // DT_NOPREFIX keeps an ampersand in a font name as a character instead of an underline mark.
      const UINT flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_NOCLIP |
                         (o.direction == Qt::RightToLeft ? DT_RIGHT | DT_RTLREADING : DT_LEFT);
      DrawTextW(canvas.GetHandle(), name.c_str(), static_cast<int>(name.size()), &text, flags);
    });
  }

 private:
  TRVFontComboBox* FCombo;
};

// The size box's typed characters go through the size filter.
class TSizeKeyFilter : public QObject {
 public:
  TSizeKeyFilter(TRVFontSizeComboBox* Box, QObject* Parent) : QObject(Parent), FBox(Box) {}
  // Returning true swallows the key, returning false lets the edit handle it. The filter only
  // looks at key presses.
  bool eventFilter(QObject* o, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    // Keys without exactly one character, and Ctrl or Alt shortcuts, are not typed text and go on
    // to the edit unjudged.
    if (k->text().size() != 1 || k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
    char16_t ch = k->text().at(0).unicode();
    if (!FBox->IsValidSizeChar(ch)) {
      MessageBeep(0);
      return true;
    }
    // IsValidSizeChar has replaced the character, so the key itself is swallowed and the
    // replacement inserted: a comma typed where the separator is a point arrives as a point. The
    // insertion is no key event and does not come back through this filter.
    if (QChar(ch) != k->text().at(0)) {
      if (auto* edit = qobject_cast<QLineEdit*>(o)) edit->insert(QString(QChar(ch)));
      return true;
    }
    return false;
  }

 private:
  TRVFontSizeComboBox* FBox;
};

}  // namespace

TAVRELO_CLASS_INFO(TRVFontComboBox, TDlgComboBox)
TAVRELO_CLASS_INFO(TRVFontSizeComboBox, TDlgComboBox)
TAVRELO_CLASS_INFO(TRVFontCharsetComboBox, TDlgComboBox)

// ---- names --------------------------------------------------------------------------------------------

TRVFontComboBox::TRVFontComboBox(TDlgForm* Form) : TDlgComboBox(Form, dcbDropDown) {
  if (QComboBox* c = FontComboOf(this)) {
    // A view does not own its delegate; the combo box as parent deletes it.
    c->setItemDelegate(new TFontPreviewDelegate(this, c));
    c->view()->setMinimumWidth(DropDownWidth);
    // The list lays out rows by their uniform height: only the rows shown are measured and drawn.
    if (auto* list = qobject_cast<QListView*>(c->view())) list->setUniformItemSizes(true);
  }
  Build();
}

// Only the visible rows are repainted; the list's entries stay as they are, as the delegate reads
// the flag at each drawing.
void TRVFontComboBox::SetPreview(bool v) {
  FPreview = v;
  if (QComboBox* c = FontComboOf(this)) c->view()->viewport()->update();
}

void TRVFontComboBox::ShowList(bool v) {
  if (QComboBox* c = FontComboOf(this)) {
    if (v)
      c->showPopup();
    else
      c->hidePopup();
  }
}

void TRVFontComboBox::Build() {
  BeginUpdate();
  Clear();
  QComboBox* c = FontComboOf(this);
  if (c) {
    QStringList names;
    QSet<QString> listed;
    for (QString f : QFontDatabase::families()) {
      // A family that several foundries offer comes as "C059 [UKWN]": a document names the family
      // alone, and the family is listed once.
      if (const qsizetype b = f.lastIndexOf(QLatin1String(" [")); b > 0 && f.endsWith(QLatin1Char(']'))) f.truncate(b);
      // The duplicate test comes after the foundry is cut off, so one family from two foundries
      // gives one entry.
      if (f.isEmpty() || f.startsWith(QLatin1Char('@')) || listed.contains(f)) continue;
      listed.insert(f);
      names << f;
    }
    // Adding to an empty combo box makes the first entry current. The blocker keeps that and the
    // reset to no selection from being signalled as a choice of the user.
    const QSignalBlocker block(c);
    c->addItems(names);
    c->setCurrentIndex(-1);
  }
  FPreviewsDrawn = 0;
  EndUpdate();
}

// ---- sizes --------------------------------------------------------------------------------------------

TRVFontSizeComboBox::TRVFontSizeComboBox(TDlgForm* Form) : TDlgComboBox(Form, dcbDropDown) {
  // Only an editable combo box has a line edit. The filter is owned by the combo box.
  if (QComboBox* c = FontComboOf(this); c && c->lineEdit())
    c->lineEdit()->installEventFilter(new TSizeKeyFilter(this, c));
}

char16_t TRVFontSizeComboBox::GetDecimalSeparator() const {
  return FDecimalSeparator ? FDecimalSeparator : FormatSettings().DecimalSeparator;
}

void TRVFontSizeComboBox::SetDecimalSeparator(char16_t v) {
  const char16_t old = GetDecimalSeparator();
  FDecimalSeparator = v;
  const char16_t now = GetDecimalSeparator();
  // The separators in effect are compared, not the stored values: going from 0 to the very
  // character the locale uses leaves the text alone. Going from a point to a comma turns "10.5"
  // into "10,5".
  if (old == now) return;
  UnicodeString text = GetCaption();
  for (char16_t& c : text)
    if (c == old) c = now;
  SetCaption(text);
}

UnicodeString TRVFontSizeComboBox::GetFontSizeText(int HalfPoints, char16_t Separator) {
  if (HalfPoints % 2 == 0) return IntToStr(HalfPoints / 2);
  // An odd count leaves exactly one half, so "5" is the only decimal ever needed.
  return IntToStr(HalfPoints / 2) + (Separator ? Separator : FormatSettings().DecimalSeparator) + u"5";
}

bool TRVFontSizeComboBox::TextToHalfPoints(const UnicodeString& Text, int& HalfPoints) {
  // Whichever of the two separators was typed.
  long double v;
  // The upper limit keeps the doubled value at 2,000,000 or less, well within an int. On failure
  // HalfPoints is left as it was.
  if (!TRVSpinEdit::ReadNumber(Text, 0, v) || !std::isfinite(v) || v <= 0 || v > 1e6L) return false;
  // Sizes between two halves go to the nearest one, and ties to the even count in the default
  // rounding mode: 10.25 gives 20, 10.75 gives 22.
  HalfPoints = static_cast<int>(std::nearbyint(v * 2));
  return true;
}

// Ch is changed in place even though this is a test, so the caller must use the character it gets
// back. Control characters such as backspace pass, the carriage return (13) does not.
bool TRVFontSizeComboBox::IsValidSizeChar(char16_t& Ch) const {
  const char16_t sep = GetDecimalSeparator();
  if (Ch == u'.' || Ch == u',') Ch = sep;
  return (Ch >= u'0' && Ch <= u'9') || Ch == sep || (Ch < 32 && Ch != 13);
}

void TRVFontSizeComboBox::TypeChar(char16_t Ch) {
  QComboBox* c = FontComboOf(this);
  if (!c || !c->lineEdit()) return;
  // The key code is 0 and only the text counts. The event is delivered before sendEvent returns
  // and meets the same filter as a real key.
  QKeyEvent e(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(Ch)));
  QCoreApplication::sendEvent(c->lineEdit(), &e);
}

bool TRVFontSizeComboBox::GetHalfPoints(int& HalfPoints) const { return TextToHalfPoints(GetCaption(), HalfPoints); }

void TRVFontSizeComboBox::SetFontName(const UnicodeString& v) {
  FFontName = v;
  // Taken before Clear, as the text has to outlive the rebuild.
  const UnicodeString text = GetCaption();
  BeginUpdate();
  Clear();
  if (!v.empty()) {
    const QString family = widgets_detail::ToQ(v);
    // A family that is not installed gets the usual sizes too; only an installed font without
    // scalable outlines is limited to its own.
    if (QFontDatabase::isScalable(family) || !QFontDatabase::hasFamily(family)) {
      for (const char16_t* s : {u"8", u"9", u"10", u"11", u"12", u"14", u"16", u"18", u"20", u"22", u"24", u"26", u"28",
                                u"36", u"48", u"72"})
        AddItem(s);
    } else {
      QList<int> sizes = QFontDatabase::pointSizes(family);
      // std::unique drops only neighbouring duplicates, so the sizes are sorted first.
      std::sort(sizes.begin(), sizes.end());
      sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
      for (int s : sizes) AddItem(IntToStr(s));
    }
  }
  EndUpdate();
  // The old text is looked up as written: "12" in the usual sizes selects index 4, while "10.5" is
  // not listed, so no entry is selected and the text is put back last.
  int found = -1;
  for (int i = 0; i < Count() && found < 0; ++i)
    if (ItemText(i) == text) found = i;
  SetItemIndex(found);
  if (found < 0) SetCaption(text);
}

// ---- character sets -------------------------------------------------------------------------------

TRVFontCharsetComboBox::TRVFontCharsetComboBox(TDlgForm* Form) : TDlgComboBox(Form, dcbDropDownList) {}

UnicodeString TRVFontCharsetComboBox::CharsetScriptName(int Charset) {
  switch (Charset) {
    case ANSI_CHARSET: return u"western";
    case SYMBOL_CHARSET: return u"symbol";
    case SHIFTJIS_CHARSET: return u"japanese";
    case HANGEUL_CHARSET: return u"hangul";
    case JOHAB_CHARSET: return u"johab";
    case GB2312_CHARSET: return u"chinese_gb2312";
    case CHINESEBIG5_CHARSET: return u"chinese_big5";
    case GREEK_CHARSET: return u"greek";
    case TURKISH_CHARSET: return u"turkish";
    case VIETNAMESE_CHARSET: return u"vietnamese";
    case HEBREW_CHARSET: return u"hebrew";
    case ARABIC_CHARSET: return u"arabic";
    case BALTIC_CHARSET: return u"baltic";
    case RUSSIAN_CHARSET: return u"cyrillic";
    case THAI_CHARSET: return u"thai";
    case EASTEUROPE_CHARSET: return u"central european";
    default: return {};
  }
}

void TRVFontCharsetComboBox::SetFontName(const UnicodeString& v) {
  FFontName = v;
  BuildCharsetList();
}

void TRVFontCharsetComboBox::SetDefaultCharsetCaption(const UnicodeString& v) {
  FDefaultCharsetCaption = v;
  // The caption is visible only while the default entry is listed; otherwise it is just kept for
  // later.
  if (FAddDefaultCharset) BuildCharsetList();
}

void TRVFontCharsetComboBox::SetAddDefaultCharset(bool v) {
  FAddDefaultCharset = v;
  BuildCharsetList();
}

int TRVFontCharsetComboBox::IndexOfCharset(int Charset) const {
  for (int i = 0; i < Count(); ++i)
    if (GetCharsets(i) == Charset) return i;
  return -1;
}

void TRVFontCharsetComboBox::BuildCharsetList() {
  const int index = GetItemIndex();
  // The character set is remembered rather than its index, since the same set may stand elsewhere
  // in the new list.
  const int remembered = index >= 0 ? GetCharsets(index) : -1;
  BeginUpdate();
  Clear();
  if (!FFontName.empty()) {
    static const BYTE charsets[] = {ANSI_CHARSET,       EASTEUROPE_CHARSET, RUSSIAN_CHARSET,  GREEK_CHARSET,
                                    TURKISH_CHARSET,    HEBREW_CHARSET,     ARABIC_CHARSET,   BALTIC_CHARSET,
                                    VIETNAMESE_CHARSET, THAI_CHARSET,       SHIFTJIS_CHARSET, HANGEUL_CHARSET,
                                    GB2312_CHARSET,     CHINESEBIG5_CHARSET};
    std::vector<std::pair<UnicodeString, int>> found;
    // Only character sets for which the font has at least one face are offered.
    for (BYTE cs : charsets)
      if (!EnumFontFamiliesForCharset(FFontName, cs).empty()) found.emplace_back(CharsetScriptName(cs), cs);
    // In order of the names, as each is inserted before the first that sorts after it.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [name, cs] : found) AddItem(name, cs);
  }
  // Added after the sorting, so that it stays last whatever its caption; the selection below
  // relies on that.
  if (FAddDefaultCharset) AddItem(FDefaultCharsetCaption, DEFAULT_CHARSET);
  EndUpdate();
  if (!FFontName.empty()) {
    int i = remembered >= 0 ? IndexOfCharset(remembered) : -1;
    // When the remembered set is gone or there was none, the default entry is chosen if listed,
    // otherwise the first: three sets and the default entry give index 3.
    if (i < 0 && Count() > 0) i = FAddDefaultCharset ? Count() - 1 : 0;
    SetItemIndex(i);
  }
}

// Opens, draws and closes the list of the toolkit's own font combo box and returns its number of
// entries. The box is created and shown on the first call and kept for later ones, so only the
// first call pays for building it.
int ToolkitFontComboPeerOpenList() {
  static QFontComboBox* combo = [] {
    auto* c = new QFontComboBox();
    c->show();
    return c;
  }();
  combo->showPopup();
  QCoreApplication::processEvents();
  // Repaints at once instead of queuing it, so the rows are drawn before the list is hidden.
  combo->view()->viewport()->repaint();
  combo->hidePopup();
  return combo->count();
}
