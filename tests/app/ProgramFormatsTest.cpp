// The table of document formats as the program's start-up leaves it, before any window is made:
// every entry of the file commands has the step its roads call.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "ui/actions/RVADocumentFormats.h"
#include "ui/actions/RVAFileActions.h"

namespace program_formats_test {

// Opening, inserting, saving and exporting in any entry of the commands finds its format and the
// step that does it, the XML and HTML ones among them: the commands need no main window for them.
TEST(ProgramFormats, EveryEntryOfTheCommandsHasItsStepWithoutTheWindow) {
  for (int f = ffiRVF; f <= ffiOfficeConverters; ++f) {
    const auto entry = static_cast<TrvFileImportFilter>(f);
    const TRVADocumentFormat* format = FormatOfOpenEntry(entry);
    ASSERT_NE(format, nullptr) << f;
    EXPECT_NE(format->Steps.Insert, nullptr) << f;
    if (AllFileOpenFilters().Contains(entry)) {
      EXPECT_NE(format->Steps.Read, nullptr) << f;
    }
  }
  for (int f = ffeRVF; f <= ffePDF; ++f) {
    const TRVADocumentFormat* format = FormatOfSaveEntry(static_cast<TrvFileExportFilter>(f));
    ASSERT_NE(format, nullptr) << f;
    EXPECT_NE(format->Steps.Write, nullptr) << f;
  }
  // So the Open dialog lists the program's XML documents and pages.
  std::vector<int> mapping;
  GetOpenFilter(AllFileOpenFilters(), mapping, u"", nullptr, nullptr);
  for (TrvFileOpenFilter f : {ffiXML, ffiHTML}) EXPECT_EQ(std::count(mapping.begin(), mapping.end(), f), 1) << f;
}

}  // namespace program_formats_test
