// Placeholder bodies of the main window's commands, tool bars, status bar and localizing, so
// that the window builds and runs before they come. Replaced whole by MainFormCommands*.cpp.
#include "app/MainForm.h"

// Gives each of these TMainForm members an empty body: a call returns at once, changes no state of
// the window, and leaves reference arguments holding what the caller put in them. The progress
// trio is driven by the file operations, which call ProgressStart, then ProgressSet with a
// percentage, then ProgressEnd.
void TMainForm::CreateCommands() {}
void TMainForm::RestoreBandLayout() {}
// BeginReading sets FReadingText before calling this, so a body can tell a text reading by that
// flag; the converter paths call it directly, just before ImportRV or ExportRV.
void TMainForm::ProgressStart() {}
// Takes a percentage. Text decoding fills 0 to TextDecodeShare and the pieces fill the rest up to
// 100; while lines are laid out, item 50 of 200 gives 50 * 100 / 200 = 25, held to 99 at most.
void TMainForm::ProgressSet(int) {}
// Runs on a stopped reading too, since EndReading is called through TFinally. After a conversion
// the callers read rvc->ErrorCode() only once this returns, so a body must not start another
// conversion.
void TMainForm::ProgressEnd() {}
void TMainForm::RefreshActiveEditorDisplays() {}
void TMainForm::BindCommandBoxes() {}
void TMainForm::AssignCommandHandlers(TSViroZereEdit*) {}
void TMainForm::Localize() {}
void TMainForm::ChangeImages(TCustomImageList*, TCustomImageList*, TCustomImageList*, TCustomImageList*,
                             TCustomImageList*, int, TColor, TColor, TColor, TColor) {}
void TMainForm::CoolBar1MouseUp(TObject*) {}
void TMainForm::WMSaveBandLayout() {}
void TMainForm::SViroZereEdit1CurrentPageChange(TObject*) {}
void TMainForm::SViroZereEdit1PageScrolled(TObject*) {}
void TMainForm::SViroZereEdit1CaretMove(TObject*) {}
void TMainForm::SViroZereEdit1ChangeActiveEditor(TObject*, TCustomViroZereEdit*) {}
void TMainForm::ShowHintInStatusBar(TObject*) {}
void TMainForm::SViroZereEdit1Progress(TObject*, TRVLongOperation, TRVProgressStage, std::uint8_t) {}
void TMainForm::SViroZereEdit1Printing(TObject*, int, TRVPrintingStep) {}
void TMainForm::SViroZereEdit1ZoomChanged(TObject*) {}
void TMainForm::cmbZoomChange(TObject*) {}
void TMainForm::RVAControlPanel1ViewChanged(TBasicAction*, TCustomViroZereEdit*) {}
void TMainForm::cmbUnitsClick(TObject*) {}
void TMainForm::RVAControlPanel1MarginsChanged(TBasicAction*, TCustomViroZereEdit*) {}
void TMainForm::RVAControlPanel1BackgroundChange(TBasicAction*, TCustomViroZereEdit*) {}
void TMainForm::fdFind(TObject*) {}
void TMainForm::srvtwSearchClickButton(TObject*, TSRVToolButton*) {}
void TMainForm::SViroZereEdit1VMenuClickButton(TObject*, TSRVToolButton*) {}
void TMainForm::SViroZereEdit1HMenuClickButton(TObject*, TSRVToolButton*) {}
void TMainForm::UpdateSmartPopup() {}
void TMainForm::SViroZereEdit1SmartPopupClick(TObject*, TObject*) {}
// The key code is passed by reference and goes back unchanged.
void TMainForm::ViroZereEdit1_KeyDown(TObject*, WORD&, TShiftState) {}
void TMainForm::ViroZereEdit1_Jump(TObject*, int) {}
// The int and the last two strings are passed by reference, so the caller's initial values stand
// as the result.
void TMainForm::SViroZereEdit1ReadHyperlink(TObject*, const TRVUnicodeString&, const TRVUnicodeString&, TRVLoadFormat,
                                            int&, TRVUnicodeString&, TRVUnicodeString&) {}
void TMainForm::SViroZereEdit1TableIconClick(TObject*, TMouseButton, TShiftState, int, int, int) {}
void TMainForm::SclRVRuler1MarginDblClick(TObject*, TMarginType) {}
void TMainForm::pmFakeDropDownPopup(TObject*) {}
void TMainForm::ColorPickerShown(TObject*) {}
void TMainForm::ColorPickerHidden(TObject*) {}
void TMainForm::srvActionThumbnails1Executed(TObject*) {}
void TMainForm::SpellCheck1Click(TObject*) {}
// The bool keeps the value the caller gave it, whatever the word.
void TMainForm::SViroZereEdit1SpellingCheck(TObject*, const TRVUnicodeString&, int, bool&) {}
// Adds nothing to the TStrings list, which stays as it was passed.
void TMainForm::RVAPopupMenu1LiveSpellGetSuggestions(TRVAPopupMenu*, TCustomViroZereEdit*, const UnicodeString&, int,
                                                     TStrings*) {}
void TMainForm::RVAPopupMenu1LiveSpellIgnoreAll(TRVAPopupMenu*, TCustomViroZereEdit*, const UnicodeString&, int) {}
void TMainForm::RVAPopupMenu1LiveSpellAdd(TRVAPopupMenu*, TCustomViroZereEdit*, const UnicodeString&, int) {}
void TMainForm::RVHunSpell1SpellFormAction(TObject*, const TRVUnicodeString&, const TRVUnicodeString&,
                                           TRVHunSpellFormAction) {}
void TMainForm::Config1Click(TObject*) {}
void TMainForm::N37Click(TObject*) {}
void TMainForm::N38Click(TObject*) {}
void TMainForm::N39Click(TObject*) {}
