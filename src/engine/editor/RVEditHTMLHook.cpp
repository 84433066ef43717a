/*
 * Gives the shared hook pointer its storage.
 */
#include "engine/editor/RVEditHTMLHook.h"

// Constant initialization, so this null cannot overwrite an importer installed during start-up.
TRVInsertHTMLBlockHook RVInsertHTMLBlockHook = nullptr;
