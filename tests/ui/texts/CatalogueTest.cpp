#include <gtest/gtest.h>

#include "ui/texts/RVALocalize.h"

TEST(CatalogueTest, EnglishIsTheDefaultAfterStartUp) {
  RegisterRVALanguages();
  EXPECT_EQ(GetRVALanguageCount(), 32);
  EXPECT_EQ(GetRVAMessage(rvam_menu_File), u"&File");
}
