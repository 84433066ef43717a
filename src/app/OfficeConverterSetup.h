// The program's own text converter: a plug-in that hands .doc, .docx and .odt files to the
// office suite's headless converter (soffice) and back through RTF. It is listed only when the
// suite is installed, so that without it the open dialog offers no such type and opening one
// says that no converter for it is installed.
#pragma once

#include <string>

// The plug-in's file name: beside the program in a build tree, in lib/tavrelopad of the prefix
// where the build system's install step put the program (bin/).
extern const char* const OfficeConverterPluginName;
// The plug-in's folder under an install prefix, and the same seen from the program's folder.
extern const char* const OfficeConverterInstallFolder;

// The office suite's converter program found on PATH (TAVRELOPAD_SOFFICE overrides: a path, or
// empty to pretend there is none); empty when none.
std::string FindOfficeSuite();

// Lists the plug-in in PluginDir (empty: the program's folder, else ../lib/tavrelopad beside it)
// among the converters when it is there and the suite is installed; answers whether it did. The
// list, in the form of the converters' settings files, is held in memory (RVAddOfficeConverterList).
bool RegisterOfficeConverters(const std::string& PluginDir = std::string());

// Whether a converter of the lists is one that RegisterOfficeConverters listed (its library is
// the plug-in): the window names those in its own language.
bool IsOwnOfficeConverter(const std::string& LibraryPath);

// The profile folder the plug-in runs the suite with ($XDG_CACHE_HOME, else ~/.cache, then
// "/tavrelopad/office-profile"), as the plug-in finds it; empty without a home folder.
std::string OfficeProfileFolder();

// Removes the working folders that conversions of this user's earlier runs, killed in the middle,
// left in the temporary folder with whole documents in them (the plug-in's and the converter
// component's): only real folders of this user whose process has ended. Answers how many.
int RemoveStaleConversionFolders();
