// Install mode's desktop integration for the current user: the program becomes the handler of
// the document types the formats' records name and shows in the desktop's application list with
// its icon.
//
// It writes, under the user's data folder ($XDG_DATA_HOME, else ~/.local/share), a desktop entry
// (applications/tavrelopad.desktop), a MIME package that declares the native format
// (mime/packages/tavrelopad.xml) and the icon in the icon theme folders (icons/hicolor), makes the
// entry the default application of those types with the desktop's own tool (xdg-mime), and
// refreshes the desktop and MIME databases. What other programs registered stays: their entries,
// packages and associations are never removed, and an application that was the default of a type
// before stays listed among its associations.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/base/Types.h"

// The MIME types the program registers itself for: those the formats' records name, in the
// table's order.
std::vector<UnicodeString> AssociatedMimeTypes();

// The desktop entry's file name, which names the program to the desktop.
inline constexpr const char16_t* kDesktopEntryName = u"tavrelopad.desktop";

// The user's data, configuration and cache folders of the desktop's conventions (UserFolder:
// empty when the user has no home folder).
UnicodeString UserDataHome();
UnicodeString UserConfigHome();
UnicodeString UserCacheHome();

// The desktop entry for the program at ProgramPath (marked as written by install mode); the MIME
// package of the native format.
UnicodeString DesktopEntryText(const UnicodeString& ProgramPath);
UnicodeString MimePackageText();
// ProgramPath as one argument of a desktop entry's Exec line (quoted and escaped as needed).
UnicodeString QuoteExecArgument(const UnicodeString& ProgramPath);

// Writes the desktop entry for the program at ProgramPath, the MIME package and the icons into
// DataFolder as the desktop reads them there (applications/, mime/packages/, icons/hicolor/);
// false when a file could not be written. Install mode writes them into the user's data folder,
// the build system's install step into <prefix>/share.
bool WriteDesktopFiles(const UnicodeString& DataFolder, const UnicodeString& ProgramPath);

// Registers the program at ProgramPath (empty: the running program). False when a file could not
// be written or a tool the desktop needs failed; what could be done is done either way. A desktop
// entry of the same name that install mode did not write (the user's own) is first moved aside
// to "tavrelopad.desktop.user" (".user1", ... when taken), which Say tells the person; a program
// path with a control character, which a desktop entry cannot hold, installs nothing (Say tells
// why).
bool RegisterFileAssociations(const UnicodeString& ProgramPath = {},
                              const std::function<void(const UnicodeString&)>& Say = nullptr);
// Whether Text holds a control character (U+0000..U+001F, U+007F).
bool HasControlCharacter(const UnicodeString& Text);

// Adds Entries to the list of Type in Section of a mimeapps.list text, keeping every other line
// and every entry already listed; answers the new text.
std::string AddMimeAppsEntries(const std::string& Text, const std::string& Section, const std::string& Type,
                               const std::vector<std::string>& Entries);
// The entries that Section of a mimeapps.list text lists for Type.
std::vector<std::string> MimeAppsEntries(const std::string& Text, const std::string& Section, const std::string& Type);
