// What the main window's menus and tool bars hold, as data: the commands by the class of their
// action, separators, submenus, entries with fixed texts and the boxes of the tool bars. The
// window builds its bars from these tables; tests check them against the action classes.
#pragma once

#include <vector>

#include "engine/document/RVDocParams.h"
#include "platform/base/Types.h"

enum TCmdKind {
  ckAction,     // Name: the action's class
  ckSeparator,  //
  ckSubmenu,    // Name: the entry's name, Text: its design caption, Msg: its catalogue text (-1: fixed)
  ckEnd,        // ends the submenu
  ckFixed,      // an entry of its own: Name, Text (fixed caption)
  ckControl,    // a box or button of the tool bar: Name
};

struct TCmdEntry {
  TCmdKind Kind;
  const char16_t* Name = nullptr;
  const char16_t* Text = nullptr;
  int Msg = -1;
  bool DropDown = false;  // a tool button with a drop-down arrow
};

struct TToolBarTable {
  const char16_t* Name;     // "ToolBar1"...
  int Tag;                  // its number in the saved layout
  const char16_t* Caption;  // design caption
  std::vector<TCmdEntry> Items;
};

// The seven tool bars, in band order.
const std::vector<TToolBarTable>& MainToolBarTables();
// The main menu: top-level submenus with their entries.
const std::vector<TCmdEntry>& MainMenuTable();
// Every action class the tables name, once each, in order of first appearance.
std::vector<UnicodeString> TableActionClasses();

// ---- rules of the boxes and buttons -------------------------------------------------------------

// The zoom box's entry for an editor's zoom: the last entry (full page), the second-last (page
// width), or the entry whose number is the custom zoom rounded to a whole number; -1 when none is.
int ZoomBoxIndexFor(TRVZoomMode ZoomMode, float ZoomPercent, const std::vector<UnicodeString>& Items);
// What choosing entry Index of Count does: the zoom mode and, for a custom zoom, the percentage
// from the entry's text. False when the entry is no zoom (nothing chosen, or a text that is no
// positive number).
bool ZoomBoxChoice(int Index, int Count, const UnicodeString& Text, TRVZoomMode& ZoomMode, float& ZoomPercent);
// The class of the command the smart popup button offers for an item of kind StyleNo; null for none.
const char16_t* SmartPopupCommandClass(int StyleNo);
// The kinds of the search palette the browse buttons step through (SRVBrowse.h): -1 and 0 pages;
// -1 for the kinds whose buttons do nothing (footnotes, endnotes) or the text search (5).
int BrowseKindFor(int VToolButtonIndex);
