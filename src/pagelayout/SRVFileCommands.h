#pragma once
// What the file commands of the action library reach through the page-layout editor's library:
// the office text converters for Insert File and Export, and formatting a document that was
// replaced through the page-layout editor holding it. RegisterPageLayout() installs both.

void RegisterPageLayoutFileCommands();
