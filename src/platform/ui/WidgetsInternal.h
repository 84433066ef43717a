// Inside the platform only: the objects of this program behind the toolkit's widgets, so that the
// action target (ActnList.cpp) finds the box that has the focus.
#pragma once

#include <QFont>
#include <QPainter>
#include <QString>
#include <QStyle>
#include <QTextDocument>
#include <QWidget>
#include <functional>

#include "platform/base/Classes.h"
#include "platform/graphics/DeviceContext.h"

class TCanvas;
class TWidgetEditBase;

namespace widgets_detail {

inline QString ToQ(const UnicodeString& s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }
inline UnicodeString FromQ(const QString& s) {
  return UnicodeString(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<std::size_t>(s.size()));
}
// A tool tip's text shown as it is: the toolkit takes a tip that looks like markup for rich text
// (pictures, links, tables), and a tip may hold a document's or a file's text.
inline QString ToQTip(const UnicodeString& s) {
  const QString q = ToQ(s);
  return Qt::mightBeRichText(q) ? Qt::convertFromPlainText(q, Qt::WhiteSpaceNormal) : q;
}

// Marks Widget as the widget of Object (null: no object any more).
void BindWidget(QWidget* Widget, TObject* Object);
// The object Widget was bound to; null when none.
TObject* ObjectOfWidget(const QWidget* Widget);

// Paints through the device layer: Paint draws on a bitmap of R's size at Ratio device pixels
// per unit (clamped to 1..16, so that text and pictures come at the screen's own pixels), whose
// origin is moved to Origin and which starts black; the bitmap is then drawn onto Painter at R.
// Where Painter draws into an image in memory (a window's backing store) that takes the bitmap's
// pixels as they are, at R's place and scale with nothing clipped, the bitmap is that image's own
// pixels under R instead, and no copy is made: true then. Nothing outside R changes either way.
// Covers: Paint sets every pixel of R (a control that paints its whole area, csOpaque), so the
// window's own pixels need no clearing before it paints straight into them.
bool PaintThroughDC(QPainter& Painter, const QRect& R, double Ratio, QPoint Origin,
                    const std::function<void(HDC)>& Paint, bool Covers = false);
// The same through a canvas that starts with Font (SetCanvasFont).
void PaintThroughCanvas(QPainter& Painter, const QRect& R, double Ratio, QPoint Origin, const QFont& Font,
                        const std::function<void(TCanvas&)>& Paint);
// The canvas takes the toolkit font's family and size, in the window text colour.
void SetCanvasFont(TCanvas& Canvas, const QFont& Font);

// The toolkit box behind Box (to place it in a bar); null when it has none.
QWidget* WidgetOfBox(::TWidgetEditBase& Box);

// A main window was shown and waits for its first paint (true), or has painted (false): meanwhile
// the system's clipboard is not asked (Clipbrd.cpp).
void MainWindowAwaitsPaint(bool Awaits);

// Makes Base (a new style, taken over) the application's style, with the pictures the program
// draws itself in place of the toolkit's image files (ToolkitStyle.cpp).
void UseProgramStyle(QStyle* Base);
// The style chosen behind Style (the application's style is the program's around it).
const QStyle* ChosenStyle(const QStyle* Style);

}  // namespace widgets_detail
