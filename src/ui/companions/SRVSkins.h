// The program's own skins, drawn in code: "Skin SRV" (light) and "Skin SRV Dark". Both hold the
// same 21 elements at the same sizes, one font "TabSet" and the schemes "ScrollBar1" (horizontal
// scroll bar), "ScrollBar2" (vertical) and "TabSet" (horizontal tab strip).
#pragma once

#include "ui/companions/SRVSkinManager.h"

enum TSRVSkinLook { srvslLight, srvslDark };

// Adds one skin of the look to the manager and answers it.
TSRVSkin* AddStandardSkin(TSRVSkinManager* Manager, TSRVSkinLook Look);
// Adds the light and the dark skin (indexes 0 and 1) and makes current the one that follows the
// desktop (dark desktops get the dark skin). The other skin is drawn when it is first chosen or
// looked at (TSRVSkin::FillWhenNeeded).
void InstallStandardSkins(TSRVSkinManager* Manager);
// 1 on a dark desktop, else 0: the index InstallStandardSkins makes current.
int StandardSkinIndexForDesktop();
