#pragma once
// Start-up of the page-layout editor's library. Idempotent; every main calls it after RegisterHTML().

void RegisterPageLayout();
