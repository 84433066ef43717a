#pragma once
// Start-up of the PDF writer's library. Idempotent; every main calls it after RegisterFoundation().

// Makes the PDF writer the printer's writer of PDF files.
void RegisterPDF();
