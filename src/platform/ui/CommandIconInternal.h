// Inside the platform only: the toolkit icon of a command icon, for the actions, menu entries
// and tool buttons that show it (ActnList.cpp, ComCtrls.cpp).
#pragma once

class QIcon;
struct TCommandIcon;
struct TPixelImage;

namespace commandicon_detail {
// A null icon for an empty one (or without a session).
QIcon ToolkitIcon(const TCommandIcon& Icon);
// The icon drawn at Size pixels (normal or disabled), as 32-bit pixels with alpha; empty for a
// null icon or size.
TPixelImage IconPixels(const QIcon& Icon, int Size, bool Disabled);
}  // namespace commandicon_detail
