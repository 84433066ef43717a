// Reading a file whose name may no longer lead where it did: another program (or another user)
// can put a pipe, a device or a link to one at the name between a check and the read, or let the
// file grow without end. The file is opened once without blocking (a pipe at the name answers at
// once), the open descriptor is checked (a regular file, of a size the caller can take) and read;
// nothing is asked of the name again.
//
// The program's own files (the settings, the user word list, the icon cache, the lists of text
// converters) are read through ReadPrivateFile: the same, and only where no other user can change
// the file or a folder on its way. One that cannot be read is set aside (SetFileAside) and told
// once (NoteSetAside, which the main window takes and shows).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

enum class TFileRead {
  Read,        // Bytes hold the whole file
  Missing,     // nothing at the name (or a folder on its way is missing)
  NotRegular,  // a pipe, a device, a socket or a folder; with NoFollow, a link
  TooLarge,    // larger than the bound (or grew beyond it while read)
  Refused,     // a file another user could have put or could change (ReadPrivateFile)
  Failed       // the system refused the open or the read (errno in Error)
};

struct TFileReadResult {
  TFileRead Result = TFileRead::Failed;
  // The system's error number of a failed open or read.
  int Error = 0;
  // The file's size as the open descriptor gave it (for a file too large: how large).
  std::uint64_t Size = 0;
  // The file's permission bits.
  unsigned Mode = 0;
  // Why a private file was refused, in words.
  std::string Why;
  // Where ReadOwnFile set the file aside (empty: it did not).
  std::string Aside;
};

// Reads the file at Path whole into Bytes when it is a regular file of at most MaxBytes. With
// NoFollow a link at the name is not followed (NotRegular). Bytes are left empty unless Read.
TFileReadResult ReadRegularFile(const std::string& Path, std::uint64_t MaxBytes, std::string& Bytes,
                                bool NoFollow = false);

// Opens Path for reading as ReadRegularFile does and answers the descriptor of a regular file (the
// caller closes it), or -1 with the result saying why in Why.
int OpenRegularFile(const std::string& Path, TFileReadResult& Why, bool NoFollow = false);

// One of the program's own files: refused (Refused, the reason in Why) when another user could
// have put it or could change it (IsSafeFile), else read as ReadRegularFile does. The user's own
// link to a pipe or a device is NotRegular, not refused: nobody else put it there.
TFileReadResult ReadPrivateFile(const std::string& Path, std::uint64_t MaxBytes, std::string& Bytes);

// ReadPrivateFile, and what is no regular file or is too large is set aside as Path + Suffix and
// noted (NoteSetAside) when it could be; the result says what was found (Read: Bytes hold it).
TFileReadResult ReadOwnFile(const std::string& Path, std::uint64_t MaxBytes, std::string& Bytes,
                            const char* Suffix = ".bad");

// Moves what stands at Path (a file that could not be read: no regular file, too large) aside as
// Path + Suffix, never following a link; answers the new name, or empty when it could not be
// moved (nothing of the person's is removed). Only what belongs to this user is moved: a folder at
// the name, or a system's file, stays where it is.
std::string SetFileAside(const std::string& Path, const char* Suffix = ".bad");

// A file of the program's that could not be read and was set aside as Copy (empty: left where it
// is), to be told once; TakeSetAsideNotes answers the notes since the last call. Any thread.
void NoteSetAside(const std::string& File, const std::string& Copy);
std::vector<std::pair<std::string, std::string>> TakeSetAsideNotes();
