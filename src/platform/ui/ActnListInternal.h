// Inside the platform only: the toolkit action behind an action, for the menus and tool bars
// that show it (ComCtrls.cpp).
#pragma once

class QAction;
class TCustomAction;

namespace actnlist_detail {
QAction* NativeActionOf(TCustomAction& Action);
}  // namespace actnlist_detail
