// Inside the platform only: the toolkit icon of a command icon, for the actions, menu entries
// and tool buttons that show it (ActnList.cpp, ComCtrls.cpp).
#pragma once

class QIcon;
struct TCommandIcon;

namespace commandicon_detail {
// A null icon for an empty one (or without a session).
QIcon ToolkitIcon(const TCommandIcon& Icon);
}  // namespace commandicon_detail
