#pragma once
// Start-up of the RTF library: the reader of RTF into documents, which every viewer uses for its RTF reader settings,
// and the writer of documents as RTF, which the engine calls for every RTF it writes.
// Idempotent; every main calls it after RegisterTables().

void RegisterRTF();
