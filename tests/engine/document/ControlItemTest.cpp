/*
 * Exercises document items that hold a user interface control: measuring, ownership, saving and
 * loading, printing and text output. The tests wrap a TButton in a TRVControlItemInfo inside a
 * small test document. For single records, SaveRecord writes an item to bytes and ReadLines plays
 * the part of the document reader, handing those bytes to a second item piece by piece. The last
 * test sends a whole document through a stream instead, so that the real reader does the same
 * work.
 */
#include <cstring>

#include "engine/document/RVControlItem.h"
#include "engine/document/RVPlainText.h"
#include "platform/graphics/Pictures.h"
#include "platform/ui/StdCtrls.h"
#include "support/DocTestUtil.h"

namespace {

std::string SaveRecord(TCustomRVData& D, TCustomRVItemInfo* Item) {
  TMemoryStream m;
  Item->SaveRVF(&m, &D, 0, 0, u"ctl", nullptr, false, nullptr);
  return StreamText(m);
}

// Feeds the lines (and, after the switching line, one sized binary part) of a record to an item.
bool ReadLines(TCustomRVData& D, TCustomRVItemInfo* Item, const std::string& Rec, int ReadType, int Lines) {
  // The header line is skipped, since ReadRVFLine gets what comes after it. For a record starting
  // "-5 3 0 8 0 0 0", reading begins at the "c" of "ctl".
  std::size_t p = Rec.find("\r\n") + 2;
  TRVFReadMode mode = rmText;
  TRVFReadState state = rstData;
  TRVUnicodeString name;
  bool ass = false;
  for (int i = 0; i < Lines; ++i) {
    std::string part;
    // The item itself asks for binary by changing mode while it reads a line. The next part is
    // then a 4-byte count in native byte order and that many raw bytes, so a count of 10 moves p
    // on by 14.
    if (mode == rmBeforeBinary) {
      std::int32_t n = 0;
      std::memcpy(&n, Rec.data() + p, 4);
      part = Rec.substr(p + 4, static_cast<std::size_t>(n));
      p += 4 + static_cast<std::size_t>(n);
      // Reset before the item receives the bytes, so that the part after them is cut at a line end
      // again unless the item asks for more binary.
      mode = rmText;
    } else {
      const std::size_t e = Rec.find("\r\n", p);
      part = Rec.substr(p, e - p);
      p = e + 2;
    }
    if (!Item->ReadRVFLine(part, &D, ReadType, i, Lines, name, mode, state, false, ass)) return false;
  }
  // Accepting the lines is not enough: they must also use up the record exactly, so a wrong Lines
  // or leftover bytes give false.
  return p == Rec.size();
}

// Constructed during static initialisation, so the class can be found by name before a test reads
// a record that mentions it.
struct TRegisterButton {
  TRegisterButton() { RegisterClass(TButton::StaticClassInfo()); }
} RegisterButton;

}  // namespace

TEST(ControlItem, MeasuresWithPercentWidth) {
  TTestDoc t;
  auto* button = new TButton(nullptr);
  button->SetBounds(0, 0, 80, 24);
  TRVControlItemInfo item(&t.Doc, button, rvvaBaseline);
  // The item is 2 larger than its control both ways: 80 by 24 measures as 82 by 26.
  EXPECT_EQ(item.GetWidth(&t.Sheet), 82);
  EXPECT_EQ(item.GetHeight(&t.Sheet), 26);
  item.PercentWidth = 50;
  TRVDrawLineInfo dli;
  int hshift = -1, desc = 0;
  // Half of 600 gives the item 300, and the button is resized to 298 to leave the same 2 free. The
  // -1 in hshift shows that the call writes it.
  item.OnDocWidthChange(600, &dli, nullptr, &t.Doc, nullptr, hshift, desc, {});
  EXPECT_EQ(dli.Width, 300);
  EXPECT_EQ(button->GetWidth(), 298);
  EXPECT_EQ(dli.Height, 26);
  EXPECT_EQ(hshift, 0);
  item.PercentWidth = 150;  // measured as 0, but still set for the minimum width and resizing
  // An arbitrary mark: it must survive the call, which shows that the width is left alone for 150
  // percent.
  dli.Width = 7;
  item.OnDocWidthChange(600, &dli, nullptr, &t.Doc, nullptr, hshift, desc, {});
  EXPECT_EQ(dli.Width, 7);
  // The 150 counts as set here, so the minimum is 20 although the button is far wider, and
  // resizing is refused below even with FResizable true.
  EXPECT_EQ(item.GetMinWidth(nullptr, nullptr, &t.Doc), 20);
  item.FResizable = true;
  EXPECT_FALSE(item.GetBoolValueEx(rvbpResizable, &t.Sheet));

  TRVControlItemInfo copy(&t.Doc);
  copy.Assign(&item);
  // Settings are copied but the control is not, so the two items never both own one button.
  EXPECT_EQ(copy.Control, nullptr);
  EXPECT_EQ(copy.PercentWidth, 150);
}

TEST(ControlItem, SharedControlOutlivesItemOwnedOneGoesWithIt) {
  // A button that tells when it is destroyed.
  struct TWatchedButton : TButton {
    bool* Destroyed;
    explicit TWatchedButton(bool* D) : TButton(nullptr), Destroyed(D) {}
    ~TWatchedButton() override { *Destroyed = true; }
  };
  TTestDoc t;
  for (bool shared : {true, false}) {
    SCOPED_TRACE(shared ? "shared" : "owned");
    bool destroyed = false;
    auto* button = new TWatchedButton(&destroyed);
    {
      TRVControlItemInfo item(&t.Doc, button, rvvaBaseline);
      // Setting this after construction is early enough, because it matters when the item is
      // destroyed at the end of this block.
      item.FShared = shared;
    }
    EXPECT_EQ(destroyed, !shared);
    if (shared) {
      button->SetWidth(41);  // still usable (the address sanitizer watches the access)
      EXPECT_EQ(button->GetWidth(), 41);
      // The item has left a shared button alive, so the test has to free it.
      delete button;
    }
  }
}

TEST(ControlItem, RecordCarriesTheComponent) {
  TTestDoc t;
  for (bool binary : {true, false}) {
    auto& opts = t.Doc.GetRootProperties()->RVFOptions;
    if (binary)
      opts.Include(rvfoSaveBinary);
    else
      opts.Exclude(rvfoSaveBinary);
    auto* button = new TButton(nullptr);
    button->SetBounds(3, 4, 70, 21);
    button->SetCaption(u"Press");
    TRVControlItemInfo item(&t.Doc, button, rvvaBaseline);
    item.PercentWidth = 40;
    const std::string rec = SaveRecord(t.Doc, &item);
    TRVControlItemInfo back(&t.Doc);
    // The fresh item has no percentage yet and its count leaves that property out, hence the added
    // 1 for the saved one.
    const int lines = 3 + back.GetRVFExtraPropertyCount() + 1;  // percentwidth
    // The read type must match how the record was saved: 2 for a binary component, 0 for one
    // written as text.
    ASSERT_TRUE(ReadLines(t.Doc, &back, rec, binary ? 2 : 0, lines)) << binary;
    auto* c = dynamic_cast<TButton*>(back.Control);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->GetCaption(), u"Press");
    EXPECT_EQ(c->GetWidth(), 70);
    // Caption and width come from the record, but a control that has just been read is hidden.
    EXPECT_FALSE(c->GetVisible());
    EXPECT_EQ(back.PercentWidth, 40);
  }
}

TEST(ControlItem, UnknownClassAndControlNeeded) {
  TTestDoc t;
  TRVControlItemInfo item(&t.Doc);
  const std::string rec = "-5 3 0 8 0 0 0\r\nctl\r\nTNoSuchControl\r\n00\r\n";
  EXPECT_FALSE(ReadLines(t.Doc, &item, rec, 0, 3));
  EXPECT_TRUE(t.Doc.GetRootProperties()->RVFWarnings.Contains(rvfwUnknownCtrls));
  // With this option the same record is accepted, and the true result also means that its lines
  // were still consumed to the end.
  t.Doc.GetRootProperties()->RVFOptions.Include(rvfoIgnoreUnknownCtrls);
  TRVControlItemInfo again(&t.Doc);
  EXPECT_TRUE(ReadLines(t.Doc, &again, rec, 0, 3));

  int asked = 0;
  t.Doc.GetRootEvents()->OnRVFControlNeeded = [&](const TRVUnicodeString& Name, const TRVUnicodeString&) -> TObject* {
    ++asked;
    EXPECT_EQ(Name, u"ctl");
    return new TButton(nullptr);
  };
  TRVControlItemInfo needed(&t.Doc);
  // Read type 1 carries no component, just the name line, so the item obtains its control from the
  // event by that name.
  EXPECT_TRUE(ReadLines(t.Doc, &needed, "-5 1 0 8 1 0 0\r\nctl\r\n", 1, 1));
  EXPECT_EQ(asked, 1);
  EXPECT_NE(needed.Control, nullptr);
}

TEST(ControlItem, PrintsAsBitmapAndSavesText) {
  TTestDoc t;
  auto* button = new TButton(nullptr);
  button->SetBounds(0, 0, 40, 20);
  TRVControlItemInfo item(&t.Doc, button, rvvaBaseline);
  TBitmap bmp;
  // The bitmap has the size of the control, 40 by 20, without the extra 2 that the item measures.
  ASSERT_TRUE(item.PrintToBitmap(&bmp, false, &t.Doc, 0, nullptr, rvcmColor));
  EXPECT_EQ(bmp.GetWidth(), 40);
  EXPECT_EQ(bmp.GetHeight(), 20);
  item.FVisible = false;
  EXPECT_FALSE(item.PrintToBitmap(&bmp, false, &t.Doc, 0, nullptr, rvcmColor));

  t.Doc.GetRootEvents()->OnSaveComponentToFile = [](const TRVUnicodeString&, TObject*, TCustomRVData*, int,
                                                    TRVSaveFormat f) { return f == rvsfText ? u"[button]" : u""; };
  t.Doc.AddNL(u"a", 0, 0);
  auto ctl = std::make_unique<TRVControlItemInfo>(&t.Doc, new TButton(nullptr), rvvaBaseline);
  // Keeps the control on the line of "a", which is why the saved text has no line break before
  // "[button]".
  ctl->SetSameAsPrev(true);
  t.Doc.AddItemAsIs(u"", std::move(ctl));
  TMemoryStream m;
  ASSERT_TRUE(t.Doc.SaveTextToStreamA(u"", &m, 80, false, false, 1252, true));
  EXPECT_EQ(StreamText(m), "a[button]");
}

TEST(ControlItem, WholeDocumentRoundTrip) {
  for (bool binary : {true, false}) {
    TTestDoc t;
    auto& opts = t.Doc.GetRootProperties()->RVFOptions;
    if (binary)
      opts.Include(rvfoSaveBinary);
    else
      opts.Exclude(rvfoSaveBinary);
    t.Doc.AddNL(u"a", 0, 0);
    auto* button = new TButton(nullptr);
    button->SetBounds(0, 0, 50, 20);
    button->SetCaption(u"Go");
    t.Doc.AddItem(u"ctl", std::make_unique<TRVControlItemInfo>(&t.Doc, button, rvvaBaseline));
    t.Doc.AddNL(u"b", 0, 0);
    TMemoryStream s;
    ASSERT_TRUE(t.Doc.SaveRVFToStream(&s, false, clNone, nullptr, nullptr, true));
    TTestDoc back;
    // Saving leaves the position at the end of the stream, so it must be rewound before loading.
    s.SetPosition(0);
    TColor color = clNone;
    ASSERT_TRUE(back.Doc.LoadRVFFromStream(&s, color, nullptr, nullptr)) << binary;
    ASSERT_EQ(back.Doc.ItemCount(), 3);
    auto* c = dynamic_cast<TRVControlItemInfo*>(back.Doc.GetItem(1));
    ASSERT_NE(c, nullptr);
    ASSERT_NE(dynamic_cast<TButton*>(c->Control), nullptr);
    EXPECT_EQ(static_cast<TButton*>(c->Control)->GetCaption(), u"Go");
    EXPECT_EQ(back.Doc.GetItemTextW(2), u"b");
  }
}
