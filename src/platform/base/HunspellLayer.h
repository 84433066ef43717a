// The Hunspell layer: the six calls a spelling dictionary needs, over the system's Hunspell
// library bound at run time. The library is loaded once per process, from a file name and a
// folder the caller chooses (the system's library search when the folder is empty and the
// file is not in the program's folder); when it cannot be loaded, or lacks one of the entry
// points, it is released again and the calls stay unavailable. Nothing here raises.
//
// Strings are 8-bit: file paths in the file system's encoding, words in the dictionary's own
// encoding (hunspell_get_dic_encoding names it).
#pragma once

#include <string>

#include "platform/base/Types.h"

// Loads the library FileName from Folder and binds its entry points; true when already loaded
// or when loading and binding succeeded. Not thread-safe against the calls below.
bool HunspellLoadLibrary(const UnicodeString& Folder, const UnicodeString& FileName);
bool HunspellLibraryLoaded();
// Releases the library; handles made by it must be gone.
void HunspellUnloadLibrary();
// The path the library was loaded from (empty while none is loaded).
UnicodeString HunspellLibraryPath();

// Whether the files can make a dictionary: both readable, and the .dic file starts with its word
// count (the library makes an empty dictionary of a file without it). Reads only the first line.
bool HunspellFilesUsable(const char* AffPath, const char* DicPath);
// The files rewritten so that each distinct set of flags is written once, in the affix file's
// alias table, and the words and the affixes' continuation classes name it by number: the library
// then keeps one copy of each set instead of one per word (a third of a dictionary's memory).
// The words, flags and rules are the same, so are the library's answers. False, with nothing
// written, for files that already use aliases or that this rewrite cannot place a table in (a
// FLAG line after the affixes).
bool HunspellShareFlagSets(const std::string& Aff, const std::string& Dic, std::string& SharedAff,
                           std::string& SharedDic);
// The same copies of the files at AffPath and DicPath, written into two memory files (closed by the
// caller; -1 for both when false): the .dic file is read and written a line at a time, so that no
// whole copy of a dictionary is held while it loads.
bool HunspellShareFlagSetsInto(const char* AffPath, const char* DicPath, int& AffFile, int& DicFile);
// A loaded dictionary from its .aff and .dic files, read with its flag sets shared (above) when
// they can be; nullptr on failure (or with no library).
void* hunspell_initialize(const char* AffPath, const char* DicPath);
void hunspell_uninitialize(void* Handle);
// Non-zero when Word (zero-terminated, in the dictionary's encoding) is correct.
int hunspell_spell(void* Handle, const char* Word);
// Suggestions for Word into *List (given back with hunspell_suggest_free); answers their number.
int hunspell_suggest(void* Handle, const char* Word, char*** List);
void hunspell_suggest_free(void* Handle, char** List, int Count);
// The name of the dictionary's encoding, such as "UTF-8" or "KOI8-R".
const char* hunspell_get_dic_encoding(void* Handle);

// The program's own folder, with a trailing "/".
UnicodeString ProgramFolder();
// The folder for the user's data of the program Subfolder: $XDG_DATA_HOME/Subfolder, or
// ~/.local/share/Subfolder (UserFolder); with a trailing "/"; empty without a home folder. It is
// not created here.
UnicodeString UserDataFolder(const UnicodeString& Subfolder);
