// Notes read into table rows that the RTF builder then drops: the page-layout editor opened on
// such a file (as the program opens one) counts and lays out only the notes the document keeps,
// and those are numbered from 1 after the read as after a save and a read of the saved file.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/document/RVNoteItems.h"
#include "engine/editor/RVEdit.h"
#include "engine/tables/NumberingListsTestUtil.h"
#include "formats/rtf/RVRTFProps.h"
#include "pagelayout/SclRView.h"
#include "platform/ui/ExtCtrls.h"

namespace {

struct TOpenedRTF {
  TPanel Host{nullptr};
  std::unique_ptr<TSViroZereEdit> SRV;
  TCustomViroZereEdit* Main = nullptr;

  TOpenedRTF() {
    Host.SetBounds(0, 0, 800, 600);
    SRV = std::make_unique<TSViroZereEdit>(nullptr);
    SRV->SetParent(&Host);
    SRV->SetBounds(0, 0, 620, 420);
    Main = SRV->GetViroZereEdit();
    // The program's settings for an opened file.
    auto* props = dynamic_cast<TRVRTFReaderProperties*>(Main->GetRTFReadProperties());
    props->SetTextStyleMode(rvrsAddIfNeeded);
    props->SetParaStyleMode(rvrsAddIfNeeded);
    props->SetReadDocParameters(true);
  }
  bool Load(const std::string& Rtf) {
    TMemoryStream s;
    s.WriteBuffer(Rtf.data(), static_cast<std::int64_t>(Rtf.size()));
    s.SetPosition(0);
    return Main->LoadRTFFromStream(&s);
  }
  std::string Saved(bool AsRTF) {
    TMemoryStream s;
    const bool ok = AsRTF ? Main->SaveRTFToStream(&s, false) : Main->SaveRVFToStream(&s, false);
    EXPECT_TRUE(ok);
    return std::string(static_cast<const char*>(s.Memory()), static_cast<std::size_t>(s.GetSize()));
  }
  bool LoadRVF(const std::string& Rvf) {
    TMemoryStream s;
    s.WriteBuffer(Rvf.data(), static_cast<std::int64_t>(Rvf.size()));
    s.SetPosition(0);
    return Main->LoadRVFFromStream(&s);
  }
  // The footnotes the page-layout editor counts, by their numbers.
  std::string Footnotes() {
    std::string s;
    for (int i = 0; i < SRV->FootnoteCount(); ++i) {
      auto* note = dynamic_cast<TCustomRVNoteItemInfo*>(SRV->GetFootnote(i));
      if (!note) return "not a note";
      if (!s.empty()) s += ' ';
      for (char16_t c : note->GetNoteText()) s += static_cast<char>(c);
    }
    return s;
  }
};

// Files whose notes stand in table rows that are never placed, or in tables a note leaves
// unfinished (the note ends them, and what follows the note is read as usual), with the footnotes
// kept.
struct TDroppedRowCase {
  const char* Rtf;
  const char* Kept;
};

TEST(NotesInDroppedTables, OnlyTheKeptNotesAreCountedAndLaidOut) {
  const TDroppedRowCase cases[] = {
      {"{{\\footnote{\\intbl r}}\\intbl{\\footnote}\\row}", "1 2"},
      {"{{}{\\footnote\\intbl e}\\footnote}", "1 2"},
      {"{\\rtf1 a\\chftn{\\footnote\\chftn x}\\intbl b\\chftn{\\footnote\\chftn y}\\cell c\\chftn{\\footnote\\chftn "
       "z}}",
       "1 2 3"},
  };
  for (const TDroppedRowCase& c : cases) {
    SCOPED_TRACE(c.Rtf);
    TOpenedRTF t;
    ASSERT_TRUE(t.Load(c.Rtf));
    EXPECT_TRUE(ListsHoldOnlyLiveItems(t.Main->GetRVData()));
    // The page count made when the window appears walks the notes.
    t.SRV->Format();
    EXPECT_GE(t.SRV->GetPageCount(), 1);
    EXPECT_EQ(t.Footnotes(), c.Kept);
  }
}

TEST(NotesInDroppedTables, NumbersAreTheSameAfterASaveAndARead) {
  TOpenedRTF t;
  ASSERT_TRUE(t.Load("{{}{\\footnote\\intbl e}\\footnote}"));
  t.SRV->Format();
  ASSERT_EQ(t.Footnotes(), "1 2");
  for (bool AsRTF : {false, true}) {
    SCOPED_TRACE(AsRTF ? "RTF" : "RVF");
    const std::string saved = t.Saved(AsRTF);
    TOpenedRTF u;
    ASSERT_TRUE(AsRTF ? u.Load(saved) : u.LoadRVF(saved));
    u.SRV->Format();
    EXPECT_EQ(u.Footnotes(), "1 2");
    EXPECT_TRUE(ListsHoldOnlyLiveItems(u.Main->GetRVData()));
  }
}

}  // namespace
