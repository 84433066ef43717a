#pragma once
// What the commands give the page-layout editor: its header and footer captions in the panel's
// language.

class TSViroZereEdit;
class TRVAControlPanel;

// Sets the editor's header and footer captions and the prefix of its scroll hint in the panel's
// language (null: the default panel); the main document's caption stays as it is.
void LocalizeSViroZereEdit(TSViroZereEdit* Editor, TRVAControlPanel* Panel = nullptr);
