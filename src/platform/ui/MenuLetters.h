// The letters of the menus the toolkit builds itself: the editing menu of every line and text box
// (undo, cut, copy, paste, delete, select all) comes in the toolkit's own words, where some
// entries have no letter and, in some languages, two share one.
#pragma once

#include <vector>

#include "platform/base/Types.h"

// Gives every caption that has no accelerator the first letter or digit before its tab (what
// follows is the shortcut) that no other caption has taken; with ReplaceShared, one whose letter
// an earlier caption has taken gives it up first. Those with a letter of their own keep it; a
// caption whose letters are all taken stays without.
void GiveFreeAccelerators(const std::vector<UnicodeString*>& Captions, bool ReplaceShared);
// Gives every caption a letter or digit of its own (before its tab) wherever the captions' letters
// allow it: each keeps the letter it has unless an earlier caption has it; one without (or whose
// letter was taken) takes a free letter of its own, and where none is free, captions that have one
// move to another of their letters to free it (only as far as needed). A caption that cannot have
// one stays without (its shared letter dropped).
void GiveEveryCaptionALetter(const std::vector<UnicodeString*>& Captions);

// Makes every editing menu of a line or text box give its entries letters of their own as it
// shows (GiveFreeAccelerators, shared letters replaced). The GUI session calls it once.
void KeepLettersInToolkitMenus();

// The captions of the pop-up menu shown now, "&" marking their letters (the separators left out);
// empty when none is shown.
std::vector<UnicodeString> ShownMenuCaptions();
