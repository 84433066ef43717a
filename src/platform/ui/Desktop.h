// What the desktop prefers for the program's look.
#pragma once

// True when the desktop's colours are dark (its window background is darker than mid-grey);
// false without a session.
bool DesktopPrefersDark();
