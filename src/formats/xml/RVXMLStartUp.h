#pragma once
// Start-up of the XML library: the XML document format's readers and writers.
// Idempotent; every main calls it after RegisterTables().

void RegisterXML();
