// The table of document formats as the program's start-up leaves it, before any window is made:
// every entry of the file commands has the step its roads call.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ui/actions/RVADocumentFormats.h"
#include "ui/actions/RVAFileActions.h"

namespace program_formats_test {

// Every entry of the table's records is in the commands' formats and has the step that does it,
// the XML and HTML ones among them, without the main window; the dialogs list every entry they
// offer once. A document is opened from and saved in each entry but those of Insert File and
// Export alone.
TEST(ProgramFormats, EveryEntryOfTheRecordsHasItsStepWithoutTheWindow) {
  std::vector<int> opened, saved;
  GetOpenFilter(AllFileOpenFilters(), opened, u"", nullptr, nullptr);
  GetSaveFilter(AllFileExportFilters(), saved, u"", nullptr, nullptr);
  for (const TRVADocumentFormat& format : DocumentFormats()) {
    for (const TRVADialogEntry& e : format.OpenEntries) {
      const auto entry = static_cast<TrvFileImportFilter>(e.Format);
      SCOPED_TRACE("open entry " + std::to_string(e.Format));
      EXPECT_EQ(FormatOfOpenEntry(entry), &format);
      EXPECT_NE(format.Steps.Insert, nullptr);
      EXPECT_TRUE(AllFileImportFilters().Contains(entry));
      EXPECT_EQ(AllFileOpenFilters().Contains(entry), !e.InsertOrExportOnly);
      if (!e.InsertOrExportOnly) {
        EXPECT_NE(format.Steps.Read, nullptr);
      }
      if (e.Place > 0) {
        EXPECT_EQ(std::count(opened.begin(), opened.end(), e.Format), 1);
      }
    }
    for (const TRVADialogEntry& e : format.SaveEntries) {
      const auto entry = static_cast<TrvFileExportFilter>(e.Format);
      SCOPED_TRACE("save entry " + std::to_string(e.Format));
      EXPECT_EQ(FormatOfSaveEntry(entry), &format);
      EXPECT_NE(format.Steps.Write, nullptr);
      EXPECT_TRUE(AllFileExportFilters().Contains(entry));
      EXPECT_EQ(AllFileSaveFilters().Contains(entry), !e.InsertOrExportOnly);
      if (e.Place > 0) {
        EXPECT_EQ(std::count(saved.begin(), saved.end(), e.Format), 1);
      }
    }
  }
}

}  // namespace program_formats_test
