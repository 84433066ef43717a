// What the native format stores reads back as it was: control characters in every string.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "DocTestUtil.h"
#include "engine/document/RVLabelItem.h"

namespace {

std::string SaveRVF(TCustomRVData& Doc) {
  TMemoryStream s;
  EXPECT_TRUE(Doc.SaveRVFToStream(&s, false, clNone, nullptr, nullptr, true));
  return StreamText(s);
}

bool LoadRVF(TCustomRVData& Doc, const std::string& Data) {
  TMemoryStream s;
  if (!Data.empty()) s.WriteBuffer(Data.data(), static_cast<std::int64_t>(Data.size()));
  s.SetPosition(0);
  TColor color = clNone;
  return Doc.LoadRVFFromStream(&s, color, nullptr, nullptr);
}

void SetBinary(TCustomRVData& Doc, bool Binary) {
  TRVFOptions& o = Doc.GetRootProperties()->RVFOptions;
  if (Binary)
    o.Include(rvfoSaveBinary);
  else
    o.Exclude(rvfoSaveBinary);
}

// Every control character, in the places where the native format stores strings.
const TRVUnicodeString Controls = [] {
  TRVUnicodeString s = u"<";
  for (char16_t c = 0; c < 32; ++c) s += c;
  return s + u">";
}();

}  // namespace

TEST(SavedDataReadsBack, NativeFormatKeepsControlCharactersEverywhere) {
  for (bool binary : {true, false}) {
    TTestDoc a;
    SetBinary(a.Doc, binary);
    a.Doc.AddNL(u"text" + Controls, 0, 0, u"tag" + Controls);
    a.Doc.GetItem(0)->Hint = u"hint" + Controls;
    a.Doc.AddCheckpoint(u"mark" + Controls, true, u"cptag" + Controls);
    a.Doc.AddItem(u"name" + Controls, new TRVLabelItemInfo(&a.Doc, 0, u"label" + Controls));
    const std::string saved = SaveRVF(a.Doc);
    TTestDoc b;
    SetBinary(b.Doc, binary);
    ASSERT_TRUE(LoadRVF(b.Doc, saved)) << binary;
    ASSERT_EQ(b.Doc.ItemCount(), 2) << binary;
    // Text items hold no NUL: it is written as "?".
    TRVUnicodeString text = a.Doc.GetItemTextW(0);
    std::replace(text.begin(), text.end(), u'\0', u'?');
    EXPECT_EQ(b.Doc.GetItemTextW(0), text) << binary;
    EXPECT_EQ(b.Doc.GetItem(0)->Tag, u"tag" + Controls) << binary;
    EXPECT_EQ(b.Doc.GetItem(0)->Hint, u"hint" + Controls) << binary;
    EXPECT_EQ(b.Doc.GetItemTextW(1), u"name" + Controls) << binary;
    auto* label = dynamic_cast<TRVLabelItemInfo*>(b.Doc.GetItem(1));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetText(), u"label" + Controls) << binary;
    TRVCPInfo* cp = b.Doc.GetItem(1)->Checkpoint;
    ASSERT_NE(cp, nullptr);
    EXPECT_EQ(cp->Name, u"mark" + Controls) << binary;
    EXPECT_EQ(cp->Tag, u"cptag" + Controls) << binary;
    // Writing again gives the same bytes.
    EXPECT_EQ(SaveRVF(b.Doc), saved) << binary;
  }
}
