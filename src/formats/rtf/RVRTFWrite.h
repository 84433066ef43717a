// The RTF writer of documents, installed into the engine (RVFormatWriters.h): every RTF the engine
// writes (a save, the copy to the clipboard, the drag source, a table's cells and the notes inside
// a save) is written here. Items, tables, styles and the document parameters write their own
// groups; the writer decides the order and what they are given.
#pragma once

// Installs the writer (idempotent); RegisterRTF calls it.
void RegisterRTFWriter();
