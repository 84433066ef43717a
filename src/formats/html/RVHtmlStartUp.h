#pragma once
// Start-up of the HTML library: the HTML import and what the editor's paste and drop of HTML call, and the
// writers of documents as HTML, which the engine calls for every HTML it writes.
// Idempotent; every main calls it after RegisterTables().

void RegisterHTML();
