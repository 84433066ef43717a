// Inside the platform only: the objects of this program behind the toolkit's widgets, so that the
// action target (ActnList.cpp) finds the box that has the focus.
#pragma once

#include <QString>
#include <QWidget>

#include "platform/base/Classes.h"

namespace widgets_detail {

inline QString ToQ(const UnicodeString& s) { return QString::fromUtf16(s.data(), static_cast<qsizetype>(s.size())); }
inline UnicodeString FromQ(const QString& s) {
  return UnicodeString(reinterpret_cast<const char16_t*>(s.utf16()), static_cast<std::size_t>(s.size()));
}

// Marks Widget as the widget of Object (null: no object any more).
void BindWidget(QWidget* Widget, TObject* Object);
// The object Widget was bound to; null when none.
TObject* ObjectOfWidget(const QWidget* Widget);

}  // namespace widgets_detail
