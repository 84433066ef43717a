// The font file a font name stands for, as the font configuration's rules and match choose it for
// a face name, a weight, a slant and a language. Each choice is asked of the configuration once a
// process, and can be kept across starts in a file of the user's cache folder: each choice costs
// the configuration's rules and match (about two million instructions), and a start asks for three.
// A kept file holds a stamp of the configuration's state: the versions of the program and of the
// configuration library, its files (name, time, size), the font folders (name, time), the
// installed font files (name, time, size) and faces, the default languages and the desktop's
// name; a start whose stamp differs in anything ignores the file and writes it anew, so that
// installed, replaced or removed fonts and a changed configuration are seen as the configuration
// itself sees them.
#pragma once

#include <string>

#include "platform/base/Types.h"

namespace fontmatch_detail {

// What the configuration chose for one request.
struct TFontMatch {
  std::string File;  // empty: nothing matched
  int Index = 0;
  bool Embolden = false;
  bool Italic = false;
  int Weight = 400;
  std::u16string Family;
};

// The choice for Key (the face name and the style as the caller packs them), kept from an earlier
// request of this process or from the kept file of an earlier start with the same stamp; false when
// it is to be asked. Callers hold the font lock and have initialised the configuration.
bool FindFontMatch(const std::u16string& Key, TFontMatch& Out);
// Notes the configuration's choice for Key (kept in the file at the next save).
void AddFontMatch(const std::u16string& Key, const TFontMatch& Match);

}  // namespace fontmatch_detail

// Keeps the choices across starts in File (the user's cache folder), for this Version of the
// program (part of the stamp). The file is read at the first
// choice asked for and written a moment after new choices were made and when the application quits
// (through the safe save); a damaged file or one of another stamp is ignored and written anew. An
// empty File keeps nothing (the default).
void KeepFontMatchesIn(const UnicodeString& File, const UnicodeString& Version);
// Writes the choices now when new ones were made since the last write; false when the write failed
// (the file is left as it was).
bool SaveKeptFontMatches();
// Forgets the choices of this process and the stamp, as a new start would (the file stays).
void ForgetFontMatches();
// How many choices this process asked of the configuration (not those found kept).
long long FontMatchesAsked();
