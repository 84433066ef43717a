#pragma once
// Start-up of the HTML library: the HTML import and what the editor's paste and drop of HTML call.
// Idempotent; every main calls it after RegisterTables().

void RegisterHTML();
