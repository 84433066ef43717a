// What the desktop prefers for the program's look.
#pragma once

#include <functional>

#include "platform/base/Types.h"

// True when the desktop's colours are dark (its window background is darker than mid-grey);
// false without a session.
bool DesktopPrefersDark();

// Calls Handler whenever the program's colours change (the desktop switched to a dark or light
// scheme, or a visual style brought its own colours), once the change is in place. Answers an id
// for RemoveDesktopColoursHandler; 0 without a session.
int AddDesktopColoursHandler(std::function<void()> Handler);
void RemoveDesktopColoursHandler(int Id);
// Gives the program the colours a desktop's scheme of a window face Face and a text Text gives
// (derived shades for the rest), as a desktop switching its scheme does; the handlers above run.
// Nothing without a session.
void SetDesktopColours(TColor Face, TColor Text);
// Gives back the colours the program had from its desktop and style before SetDesktopColours.
void ResetDesktopColours();
