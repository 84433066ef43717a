// What the desktop does with addresses and files outside the program: a web or mail address goes
// to the desktop's URL handler (its browser or mail program), a local file opens in the
// application the desktop associates with its type. Nothing here ever runs a file: a program, a
// script or a launcher file is refused.
#pragma once

#include <functional>
#include <string>

#include "platform/base/Types.h"

// Hands an http, https, mailto or ftp address to the desktop; any other scheme is refused (false).
bool DesktopOpenUrl(const UnicodeString& Url);
// Opens an existing local file with the desktop's default application for its type. False for a
// missing file, a folder, and anything that would run: a file with an execute permission, or a
// program, script or launcher by its content or name.
bool DesktopOpenFile(const UnicodeString& FileName);
// Whether DesktopOpenFile refuses the file as something that would run.
bool IsRunnableFile(const UnicodeString& FileName);
// Replaces the desktop's handler (tests): it gets the URL that would be opened (a local file as
// its "file:" URL) and answers success.
extern std::function<bool(const std::string& Url)> DesktopOpenHook;

