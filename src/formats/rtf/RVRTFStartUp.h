#pragma once
// Start-up of the RTF library: the reader of RTF into documents, which every viewer uses for its RTF reader settings.
// Idempotent; every main calls it after RegisterTables().

void RegisterRTF();
