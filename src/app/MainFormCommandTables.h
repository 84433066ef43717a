// The main window's commands as data. One record per command holds everything the window needs
// of it besides its place: the action class and the factory that makes it, its icon, its
// shortcut and its picture in the image lists (the caption and hints are the action class's own
// catalogue texts). The menus and tool bars place the commands by their class, with separators,
// submenus, entries of the window's own and the boxes of the tool bars. The window builds its
// commands, bars, menus, icons and keys from these tables; tests check them against the bars.
#pragma once

#include <vector>

#include "engine/document/RVDocParams.h"
#include "platform/base/Types.h"
#include "ui/texts/RVAProgramTexts.h"

class TComponent;
class TCustomAction;
class TRVALanguageHolder;
struct TClassInfo;

struct TCommandRecord {
  const TClassInfo& (*Class)();               // the action's class
  TCustomAction* (*Make)(TComponent* Owner);  // makes the window's action of that class
  const char16_t* ThemeIcon;                  // the icon theme's name of its picture; empty: none
  const char* Drawing;                        // the program's own drawing (src/app/icons); null: no icon
  WORD Key = 0;                               // its shortcut with Ctrl; 0: none
  bool Shift = false;                         // the shortcut with Shift as well
  int Glyph = -1;                             // its picture in the icon sets' image lists; -1: none
};

// Every command of the window, in the order of their first place in the bars and menus.
const std::vector<TCommandRecord>& CommandRecords();
// The record of a class; null when the window has no such command.
const TCommandRecord* CommandRecordOf(const TClassInfo& Class);

enum TCmdKind {
  ckAction,     // Class: the command's class
  ckSeparator,  //
  ckSubmenu,    // Name: the entry's name, Msg: its catalogue text
  ckEnd,        // ends the submenu
  ckFixed,      // an entry of its own: Name, its text (Msg or ProgramMsg), its icon
  ckControl,    // a box or button of the tool bar: Name (and an icon for a button)
};

// The entries' captions are texts of the catalogue or the program's own, never typed here.
struct TCmdEntry {
  TCmdKind Kind;
  const char16_t* Name = nullptr;
  int Msg = -1;                            // ckSubmenu, ckFixed: its catalogue text (RVAMessageIDs.h); -1: none
  int ProgramMsg = -1;                     // ckFixed: its program text (RVAProgramTexts.h) where Msg is -1
  bool DropDown = false;                   // a tool button with a drop-down arrow
  const TClassInfo& (*Class)() = nullptr;  // ckAction: the command's class (its record's)
  const char16_t* ThemeIcon = nullptr;     // ckFixed, ckControl: the icon theme's name of its picture
  const char* Drawing = nullptr;           // ckFixed, ckControl: the program's drawing; null: no icon
};

struct TToolBarTable {
  const char16_t* Name;     // "ToolBar1"...
  int Tag;                  // its number in the saved layout
  TRVAProgramMessageID Caption;  // its name, in the window's menu of bars
  std::vector<TCmdEntry> Items;
};

// The seven tool bars, in band order.
const std::vector<TToolBarTable>& MainToolBarTables();
// The main menu: top-level submenus with their entries.
const std::vector<TCmdEntry>& MainMenuTable();
// The caption of a submenu or an entry of the window's own in the holder's language (nullptr:
// the default holder's).
UnicodeString CmdEntryCaption(const TCmdEntry& Entry, const TRVALanguageHolder* Holder);
// The submenu or entry of the window's own that the main menu names Name; null when none.
const TCmdEntry* MainMenuEntryNamed(const UnicodeString& Name);
// Every action class the tables name, once each, in order of first appearance.
std::vector<const TClassInfo*> TableActionClasses();

// ---- rules of the boxes and buttons -------------------------------------------------------------

// The zoom box's entry for an editor's zoom: the last entry (full page), the second-last (page
// width), or the entry whose number is the custom zoom rounded to a whole number; -1 when none is.
int ZoomBoxIndexFor(TRVZoomMode ZoomMode, float ZoomPercent, const std::vector<UnicodeString>& Items);
// What choosing entry Index of Count does: the zoom mode and, for a custom zoom, the percentage
// from the entry's text. False when the entry is no zoom (nothing chosen, or a text that is no
// positive number).
bool ZoomBoxChoice(int Index, int Count, const UnicodeString& Text, TRVZoomMode& ZoomMode, float& ZoomPercent);
// The class of the command the smart popup button offers for an item of kind StyleNo; null for none.
const TClassInfo* SmartPopupCommandClass(int StyleNo);
// The kinds of the search palette the browse buttons step through (SRVBrowse.h): -1 and 0 pages;
// -1 for the kinds whose buttons do nothing (footnotes, endnotes) or the text search (5).
int BrowseKindFor(int VToolButtonIndex);
