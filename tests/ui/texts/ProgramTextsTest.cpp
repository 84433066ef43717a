// The program's own texts: every interface language has all of them translated (none falls back
// to English), with the accelerator where English has one, and the lookup follows the holder's
// language, English for a language registered at run time.
#include <gtest/gtest.h>

#include "ui/texts/RVALocalize.h"
#include "ui/texts/RVAProgramTexts.h"

namespace {

struct TestHolder : TRVALanguageHolder {
  int Index = 0;
  int GetRVALanguageIndexOfHolder() const override { return Index; }
  void SetRVALanguageIndexOfHolder(int v) override { Index = v; }
  bool GetRVFLocalizable() const override { return true; }
  UnicodeString GetRVFormatTitle() const override { return u"ViroZere Format"; }
};

TEST(ProgramTexts, EveryLanguageTranslatesEveryTextWithItsAccelerator) {
  RegisterRVALanguages();
  ASSERT_EQ(RVAProgramTableCount, 32);
  TestHolder English, Other;
  for (int L = 1; L < RVAProgramTableCount; ++L) {
    Other.Index = L;
    for (int m = 0; m < RVAProgramMessageCount; ++m) {
      const auto Id = static_cast<TRVAProgramMessageID>(m);
      const UnicodeString E = GetRVAProgramMessage(Id, &English), T = GetRVAProgramMessage(Id, &Other);
      EXPECT_FALSE(T.empty()) << L << " " << m;
      EXPECT_NE(T, E) << "language " << L << " text " << m << " is English";
      EXPECT_EQ(T.find(u'&') != UnicodeString::npos, E.find(u'&') != UnicodeString::npos) << L << " " << m;
      EXPECT_EQ(T.find(u"%s") != UnicodeString::npos, E.find(u"%s") != UnicodeString::npos) << L << " " << m;
    }
  }
  Other.Index = FindRVALanguage(u"Russian");
  EXPECT_EQ(GetRVAProgramMessage(rvpm_find_ReplaceAll, &Other), u"За&менить все");
  Other.Index = FindRVALanguage(u"Japanese");
  EXPECT_EQ(GetRVAProgramMessage(rvpm_find_Title, &Other), u"検索");
  // A language beyond the generated ones reads English.
  Other.Index = 40;
  EXPECT_EQ(GetRVAProgramMessage(rvpm_find_FindNext, &Other), u"&Find Next");
}

}  // namespace
