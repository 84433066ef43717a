#pragma once
// What the commands give the page-layout editor: the office text converters for Insert File and
// Export, formatting a document that was replaced through the page-layout editor holding it (both
// installed by RegisterActions()), and its header and footer captions in the panel's language.

class TSViroZereEdit;
class TRVAControlPanel;

void RegisterPageLayoutFileCommands();

// Sets the editor's header and footer captions and the prefix of its scroll hint in the panel's
// language (null: the default panel); the main document's caption stays as it is.
void LocalizeSViroZereEdit(TSViroZereEdit* Editor, TRVAControlPanel* Panel = nullptr);
