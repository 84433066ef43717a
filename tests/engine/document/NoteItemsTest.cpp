// Notes, sidenotes and text boxes: numbering, their own documents, and the box properties.
#include "engine/document/RVNoteItems.h"
#include "engine/foundation/RVFMisc.h"
#include "support/DocTestUtil.h"

namespace {

// The cast is unchecked, so i must name a label item; a plain text item here would be undefined
// behaviour.
TRVUnicodeString TextOf(TCustomRVData& Doc, int i) { return static_cast<TRVLabelItemInfo*>(Doc.GetItem(i))->GetText(); }

}  // namespace

TEST(Notes, FootnotesAndEndnotesNumberApart) {
  TTestDoc t;
  // The two kinds are mixed so that a shared counter would show: the footnotes must give 1, 2, 3
  // and the endnotes i, ii.
  const bool foot[] = {true, false, true, true, false};
  for (bool f : foot) {
    if (f)
      t.Doc.AddItem(u"", new TRVFootnoteItemInfo(&t.Doc));
    else
      t.Doc.AddItem(u"", new TRVEndnoteItemInfo(&t.Doc));
  }
  std::vector<TRVUnicodeString> texts;
  for (int i = 0; i < t.Doc.ItemCount(); ++i) texts.push_back(TextOf(t.Doc, i));
  EXPECT_EQ(texts, (std::vector<TRVUnicodeString>{u"1", u"i", u"2", u"3", u"ii"}));
  EXPECT_EQ(FindFirstFootnoteInData(&t.Doc), t.Doc.GetItem(0));
  EXPECT_EQ(FindFirstEndnoteInData(&t.Doc), t.Doc.GetItem(1));
}

TEST(Notes, SidenotesAndTextBoxes) {
  TTestDoc t;
  t.Doc.AddItem(u"", new TRVSidenoteItemInfo(&t.Doc));
  // The text box stands between two sidenotes and takes no letter: they still read a and b.
  auto* box = new TRVTextBoxItemInfo(&t.Doc);
  t.Doc.AddItem(u"", box);
  t.Doc.AddItem(u"", new TRVSidenoteItemInfo(&t.Doc));
  EXPECT_EQ(TextOf(t.Doc, 0), u"a");
  EXPECT_EQ(TextOf(t.Doc, 2), u"b");
  EXPECT_EQ(box->GetNoteText(), u"?");
  auto* side = static_cast<TRVSidenoteItemInfo*>(t.Doc.GetItem(0));
  EXPECT_EQ(FindNextSidenoteInData(&t.Doc, side), box);  // text boxes are sidenotes too
  // With clNone, the note's document reports the colour of the document around it; a real colour
  // takes precedence.
  side->BoxProperties.Background.Color = clNone;
  EXPECT_EQ(side->GetDocument()->GetColor(), t.Doc.GetColor());
  side->BoxProperties.Background.Color = 0x00FF00;
  EXPECT_EQ(side->GetDocument()->GetColor(), 0x00FF00);
}

TEST(Notes, NoteTextIsADocumentOfItsOwn) {
  TTestDoc t;
  auto* note = new TRVFootnoteItemInfo(&t.Doc);
  t.Doc.AddItem(u"", new TRVSeqItemInfo(&t.Doc, u"Figure", rvseqDecimal, 0, 0, false));
  t.Doc.AddItem(u"", note);
  TRVNoteData* doc = note->GetDocument();
  // The note's document shares the root and the styles of the main document, although its
  // sequences are counted separately.
  EXPECT_EQ(doc->GetAbsoluteRootData(), &t.Doc);
  EXPECT_EQ(doc->GetRVStyle(), &t.Sheet);
  doc->AddItem(u"", new TRVSeqItemInfo(doc, u"Figure", rvseqDecimal, 0, 0, false));
  EXPECT_EQ(TextOf(*doc, 0), u"1");  // numbered apart from the main text
  doc->AddItem(u"", new TRVNoteReferenceItemInfo(doc));
  // The reference inside the note text finds the note by going up from the document it stands in.
  EXPECT_EQ(static_cast<TRVNoteReferenceItemInfo*>(doc->GetItem(1))->FindOwnerNote(), note);
  // Loading replaces the whole content, even with an empty stream.
  TMemoryStream empty;
  EXPECT_TRUE(doc->LoadRVFFromStream(&empty));
  EXPECT_EQ(doc->ItemCount(), 0);
  // Assign copies the text through RVF; the copy has no per-page counter.
  doc->AddNL(u"copied", 0, 0);
  // This copy is a local that is never added to the document, unlike the items made with new
  // above.
  TRVFootnoteItemInfo copy(&t.Doc);
  copy.Assign(note);
  ASSERT_EQ(copy.GetDocument()->ItemCount(), 1);
  EXPECT_EQ(copy.GetDocument()->GetItemTextW(0), u"copied");
  EXPECT_EQ(copy.SRVCounter, -1);
}

TEST(Notes, RecordFormOfANote) {
  TTestDoc t;
  auto* note = new TRVFootnoteItemInfo(&t.Doc);
  note->GetDocument()->AddNL(u"a", 0, 0);
  note->FormatString = u"*";
  t.Doc.AddItem(u"", note);
  for (bool binary : {false, true}) {
    TRVFOptions& o = t.Doc.GetRootProperties()->RVFOptions;
    binary ? o.Include(rvfoSaveBinary) : o.Exclude(rvfoSaveBinary);
    TMemoryStream s;
    note->SaveRVF(&s, &t.Doc, 0, 0, u"", nullptr, false, nullptr);
    const std::string r = StreamText(s);
    // The length is passed because the text holds a zero byte, at which a plain C string would
    // end. Its 27 bytes are the 0x1B of the length written before the binary form.
    const std::string inner = binary ? std::string("-8 1 3 2\r\n0 1 0 8 0 0\r\na\0\x29\x20", 27)
                                     : "-8 1 3 2\r\n0 1 0 8 3 0\r\n6100\r\n";
    // The 10 matches the nine lines that follow the first one plus the note's text. The 2 or 0
    // tells whether that text is binary or hexadecimal.
    const std::string head = std::string("-203 10 0 8 ") + (binary ? "2" : "0") +
                             " 0 0\r\n0\r\n0\r\n0\r\nno-protect\r\n0\r\n0\r\n\r\nspacing=0\r\nformat=*\r\n";
    ASSERT_EQ(r.substr(0, head.size()), head);
    if (binary) {
      EXPECT_EQ(r.substr(head.size()), std::string("\x1B\0\0\0", 4) + inner);
    } else {
      TMemoryStream bytes;
      // The last two characters are the CR LF after the hexadecimal digits and must be cut off
      // before decoding.
      ASSERT_TRUE(HexToStream(r.substr(head.size(), r.size() - head.size() - 2), &bytes));
      EXPECT_EQ(StreamText(bytes), inner);
    }
  }
  // A note text that is not hexadecimal fails the document.
  TTestDoc b;
  TMemoryStream bad;
  // This record has neither a spacing nor a format line, so its line count is 8, with the note's
  // text as the eighth.
  const std::string data = "-8 1 3 2\r\n-203 8 0 8 0 0 0\r\n0\r\n0\r\n0\r\nno-protect\r\n0\r\n0\r\n\r\nXYZ\r\n";
  bad.WriteBuffer(data.data(), static_cast<std::int64_t>(data.size()));
  bad.SetPosition(0);
  TColor color = clNone;
  EXPECT_FALSE(b.Doc.LoadRVFFromStream(&bad, color, nullptr, nullptr));
}

TEST(BoxProperties, LinesDefaultsAndPadding) {
  TRVBoxProperties p;
  // Properties at their defaults count as unchanged, and nothing is written for them.
  EXPECT_EQ(p.GetChangedPropertyCount(), 0);
  TMemoryStream none;
  p.SaveRVFExtraProperties(&none);
  EXPECT_EQ(none.GetSize(), 0);
  p.Border.Color = 0x0000FF;
  TMemoryStream red;
  p.SaveRVFExtraProperties(&red);
  EXPECT_EQ(StreamText(red), "boxbordercolor=255\r\n");
  // Padding 10 against a single border 1 wide at offset 10: 11; padding 20: 20; negative: 0.
  EXPECT_EQ(p.GetTotalLeftPadding(nullptr), 11);
  p.Background.BorderOffsets()->Left = 20;
  EXPECT_EQ(p.GetTotalLeftPadding(nullptr), 20);
  p.Background.BorderOffsets()->Top = -30;
  p.Border.BorderOffsets()->Top = -30;
  // An offset is cut at 0 before the border width is added: -30 gives 0 + 1 = 1. Cutting the sum
  // -29 instead would give 0.
  EXPECT_EQ(p.GetTotalTopPadding(nullptr), 1);
  // Assign leaves VAlign.
  TRVBoxProperties q;
  q.VAlign = tlBottom;
  p.VAlign = tlCenter;
  q.Assign(&p);
  EXPECT_EQ(q.VAlign, tlBottom);
  EXPECT_EQ(q.Border.Color, 0x0000FF);
  // Names, and a value that is not a number.
  EXPECT_TRUE(q.SetExtraCustomProperty("boxwidthtype", u"1"));
  EXPECT_EQ(q.WidthType, rvbwtRelPage);
  // An unknown name returns false, so a caller can offer it elsewhere; a known name with a bad
  // value throws.
  EXPECT_FALSE(q.SetExtraCustomProperty("boxnothing", u"1"));
  TRVBoxPosition pos;
  EXPECT_THROW(pos.SetExtraCustomProperty("boxhoffs", u"x"), EConvertError);
  EXPECT_TRUE(pos.SetExtraCustomProperty("boxreltocell", u"0"));
  EXPECT_FALSE(pos.RelativeToCell);
  TMemoryStream ps;
  pos.SaveRVFExtraProperties(&ps);
  // The boxhoffs value refused above was not stored, or it would be written here too.
  EXPECT_EQ(StreamText(ps), "boxreltocell=0\r\n");
  // Units: a relative width stays, border and padding convert.
  TRVStyle sheet(nullptr);
  TRVBoxProperties rel;
  rel.WidthType = rvbwtRelPage;
  rel.Width = 20000;
  rel.ConvertToDifferentUnits(rvstuTwips, &sheet);
  EXPECT_EQ(rel.Width, 20000);
  // The default padding of 10 pixels becomes 150 twips, at 15 twips to a pixel.
  EXPECT_EQ(rel.Background.BorderOffsets()->Left, 150);
}
