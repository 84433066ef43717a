#pragma once
// Start-up of the DOCX library: the writer of documents as DOCX packages, which the engine calls
// for every DOCX it writes. Idempotent; every main calls it after RegisterTables().

void RegisterDocX();
