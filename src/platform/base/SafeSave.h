// Saving a file so that a failure never destroys the previous one: the content goes to a
// temporary file beside the target (made 0600, and so it stays until it is complete), which
// replaces the target only when everything was written. Symbolic links of this user or root are
// followed, so the link stays and the file it names gets the content. Another user's link is
// never followed: one at the name is replaced by the new file (so what it names, perhaps a file of
// this user's that its owner could not write, stays as it is), one as a folder on the way fails
// the save with EPERM. Only the person's own regular file is ever written into or keeps what it
// was: it keeps its mode and group, and where a rename cannot keep them (the file has other hard
// links, or a group the process cannot give a file to) the content is written into the file
// itself after a copy of the old content is made beside it, and that copy is removed once the file
// is whole. Whatever else stands at the name is never opened for writing, and never opened in a
// way that could wait: another user's file, a pipe or a socket is replaced by a new file of the
// person's with a new file's permissions (root gives the new file to the old one's owner, with its
// mode), a device fails the save with EPERM, and where the folder does not let the name be
// replaced (a sticky folder) the save fails. Every document writer saves through here (by the
// engine's names in engine/foundation/RVSafeSave.h), and so do the settings store, the word list
// and the printer's file output.
#pragma once

#include <functional>

#include "platform/base/Types.h"

class TStream;

// Write fills the stream; it answers false (or raises) on failure. The result is true only when
// Write succeeded, the data reached the file and it replaced the target; on failure the temporary
// file is removed and the target is untouched. Stream, conversion and memory errors give false;
// any other exception (a fault of the writer) goes on to the caller.
bool SaveFileSafely(const UnicodeString& FileName, const std::function<bool(TStream*)>& Write);
// The system's error number of this thread's last failed SaveFileSafely (ENOSPC for a full disk,
// EROFS, EACCES ...), so that the failure can be told in words; 0 after a success, or when the
// writer failed without a system error.
int LastSaveError();

// The file that a save of FileName really writes: symbolic links of this user or root followed to
// their end, another user's link at the name taken as it is (a link cycle gives FileName). Writers that put other files beside the saved one (the pictures of a page)
// put them beside this one.
UnicodeString SaveTargetOf(const UnicodeString& FileName);

// The link of another user that a save of FileName does not follow (at the name, or as a folder on
// the way), so that a failed save can say why; empty when there is none.
UnicodeString ForeignLinkOf(const UnicodeString& FileName);

// What stands at the final target of FileName that a save never writes into (another user's file, a
// pipe, a socket, a device), so that a failed save can say why; empty when there is none (nothing,
// a folder, the person's own file, or another user's link, which ForeignLinkOf names).
UnicodeString ForeignFileOf(const UnicodeString& FileName);

// A new file beside FileName's final target (symbolic links followed as above) that no other writer can
// have (".<name>.<process id>.XXXXXX", a long name cut to its first 200 bytes), readable and writable by this user alone. Answers its name and leaves it open in Fd. Raises EFCreateError naming FileName with the
// system's reason. The temporaries of earlier saves of the same file whose process has ended (a
// save killed in the middle) are removed first.
UnicodeString CreateTemporaryBeside(const UnicodeString& FileName, int& Fd);

// Pushes a finished temporary file to the disk (so that a full disk is seen here and not after the
// rename), gives it the permissions described above and puts it in place of FileName's final
// target; the temporary file is gone on success. Answers false with errno set on failure, leaving the target as it was and
// the temporary file to the caller.
bool ReplaceWithTemporary(const UnicodeString& TempName, const UnicodeString& FileName);
