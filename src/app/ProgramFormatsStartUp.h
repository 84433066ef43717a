#pragma once
// Start-up of the program's part of the table of document formats: the readers and writers of
// the XML and HTML libraries, which stand beside the commands' library, filled into their formats'
// records so that every road of the commands reads and writes them, with or without the main
// window; and PDF, written by the export form the program gives its window. Idempotent; every main that links the program's shell calls it after RegisterActions().

void RegisterProgramFormats();
