// What the editor's paste and drop of "HTML Format" call: the HTML importer stands above the
// editor and installs itself here at its start-up. Unset, HTML is neither pasted nor dropped.
#pragma once

#include <cstddef>

class TCustomViroZereEdit;

// Inserts the fragment of one block of clipboard HTML (the bytes as the clipboard or the drag
// gives them) at the editor's caret as one undo step; BeforeInsert (may be empty) runs just before
// the editor is changed. False when nothing was inserted.
using TRVInsertHTMLBlockHook = bool (*)(TCustomViroZereEdit& Editor, const void* Block, std::size_t Size,
                                        void (*BeforeInsert)(void* Context), void* Context);
extern TRVInsertHTMLBlockHook RVInsertHTMLBlockHook;
