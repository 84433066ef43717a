// Footnotes and endnotes on pages: the formatting records and their stream, numbering, footnotes
// stacked at the foot of their page and moving with their reference, endnotes after the text,
// painting with the separator, hit tests and the note editor.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "NotesTestUtil.h"
#include "engine/foundation/RVClasses.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellEditor.h"
#include "pagelayout/SRVInterface.h"
#include "pagelayout/SRVUndo.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Pictures.h"
#include "platform/graphics/Png.h"

namespace {

std::vector<std::uint8_t> Bytes(TRVMemoryStream& M) {
  const auto* p = static_cast<const std::uint8_t*>(M.Memory());
  return {p, p + M.GetSize()};
}

std::int32_t IntAt(const std::vector<std::uint8_t>& B, std::size_t Offs) {
  return static_cast<std::int32_t>(B[Offs] | B[Offs + 1] << 8 | B[Offs + 2] << 16 | B[Offs + 3] << 24);
}

}  // namespace

TEST(NoteRecords, StreamLayoutRoundTripAndDamage) {
  TSRVSideNoteInfo side;
  side.SRVHeight = 120;
  side.PageNo = 3;
  side.Changed = true;
  side.Coords = TRect(1, 2, 3, 4);
  side.RefCoords = TRect(5, 6, 7, 8);
  side.ItemCoords = TRect(9, 10, 11, 12);
  side.VOffs = 40;
  side.IsFooter = true;
  side.FormattingStream = std::make_unique<TRVMemoryStream>();
  side.FormattingStream->WriteBuffer("abcde", 5);
  TRVMemoryStream m;
  side.SaveToStream(&m);
  const auto b = Bytes(m);
  ASSERT_EQ(b.size(), 80u + 5);
  EXPECT_EQ(IntAt(b, 0), 3);
  EXPECT_EQ(IntAt(b, 4), 120);
  EXPECT_EQ(IntAt(b, 8), 3);
  EXPECT_EQ(b[12], 1);
  EXPECT_EQ(IntAt(b, 20), 1);   // Coords.Left
  EXPECT_EQ(IntAt(b, 52), 9);   // ItemCoords.Left
  EXPECT_EQ(IntAt(b, 68), 40);  // VOffs
  EXPECT_EQ(b[72], 0);
  EXPECT_EQ(b[73], 1);
  EXPECT_EQ(IntAt(b, 76), 5);
  m.SetPosition(0);
  auto back = ReadSRVNoteInfo(&m);
  auto* s = dynamic_cast<TSRVSideNoteInfo*>(back.get());
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->SRVHeight, 120);
  EXPECT_EQ(s->PageNo, 3);
  EXPECT_TRUE(s->Changed);
  EXPECT_EQ(s->RefCoords, TRect(5, 6, 7, 8));
  EXPECT_TRUE(s->IsFooter);
  ASSERT_NE(s->FormattingStream, nullptr);
  EXPECT_EQ(s->FormattingStream->GetSize(), 5);

  // A footnote record without cached formatting: 24 bytes, N at 20.
  TSRVFootNoteInfo foot;
  foot.SRVHeight = 17;
  TRVMemoryStream f;
  foot.SaveToStream(&f);
  EXPECT_EQ(f.GetSize(), 24);
  EXPECT_EQ(IntAt(Bytes(f), 20), 0);
  f.SetPosition(0);
  auto fb = ReadSRVNoteInfo(&f);
  ASSERT_NE(dynamic_cast<TSRVFootNoteInfo*>(fb.get()), nullptr);
  EXPECT_EQ(fb->FormattingStream, nullptr);

  // A cached length running past the stream, or a negative one, is an error, not an allocation.
  for (std::int32_t bad : {1 << 30, -1}) {
    TRVMemoryStream d;
    foot.SaveToStream(&d);
    d.SetPosition(20);
    d.WriteValue<std::int32_t>(bad);
    d.SetPosition(0);
    EXPECT_THROW(ReadSRVNoteInfo(&d), EReadError) << bad;
  }
  // An unknown kind gives no record.
  TRVMemoryStream u;
  u.WriteValue<std::int32_t>(9);
  u.SetPosition(0);
  EXPECT_EQ(ReadSRVNoteInfo(&u), nullptr);

  // Assign: a deep copy of the stream; the sidenote rectangles but not IsHeader / IsFooter.
  TSRVSideNoteInfo copy;
  copy.Assign(&side);
  EXPECT_EQ(copy.Coords, side.Coords);
  EXPECT_EQ(copy.VOffs, 40);
  EXPECT_FALSE(copy.IsFooter);
  ASSERT_NE(copy.FormattingStream, nullptr);
  EXPECT_NE(copy.FormattingStream.get(), side.FormattingStream.get());
  EXPECT_EQ(copy.FormattingStream->GetSize(), 5);
  TSRVFootNoteInfo plain;
  plain.Assign(&side);
  EXPECT_EQ(plain.SRVHeight, 120);
}

TEST(NotesOnPages, CountsIndexesAndHiddenNotes) {
  TNotesDoc t;
  t.Para(u"text");
  auto* f1 = t.Note<TRVFootnoteItemInfo>();
  auto* e1 = t.Note<TRVEndnoteItemInfo>();
  auto* s1 = t.Note<TRVSidenoteItemInfo>();
  auto* f2 = t.Note<TRVFootnoteItemInfo>();
  auto* hidden = t.Note<TRVFootnoteItemInfo>();
  hidden->Hidden = true;
  EXPECT_EQ(t.SRV->FootnoteCount(), 2);
  EXPECT_EQ(t.SRV->EndnoteCount(), 1);
  EXPECT_EQ(t.SRV->SidenoteCount(), 1);
  EXPECT_EQ(t.SRV->GetFootnote(1), f2);
  EXPECT_EQ(t.SRV->GetFootnote(2), nullptr);
  EXPECT_EQ(t.SRV->GetFootnote(-1), nullptr);
  EXPECT_EQ(t.SRV->GetEndnote(0), e1);
  EXPECT_EQ(t.SRV->GetSidenote(0), s1);
  EXPECT_EQ(t.SRV->GetFootnoteIndex(nullptr), -1);
  EXPECT_EQ(t.SRV->GetFootnoteIndex(f2), 1);
  EXPECT_EQ(t.SRV->GetFootnoteIndex(hidden), 1);  // not found: the count minus 1
  // Footnotes and sidenotes together, endnotes not counted.
  EXPECT_EQ(t.SRV->GetNoteIndex(f1), 0);
  EXPECT_EQ(t.SRV->GetNoteIndex(s1), 1);
  EXPECT_EQ(t.SRV->GetNoteIndex(f2), 2);
  t.Main->SetOptions(t.Main->GetOptions().Include(rvoShowHiddenText));
  EXPECT_EQ(t.SRV->FootnoteCount(), 3);
  EXPECT_EQ(t.SRV->GetFootnoteIndex(hidden), 2);
  // Records: none for items that are no notes; made of the item's class.
  EXPECT_EQ(t.SRV->GetNoteHeight(nullptr), 0);
  EXPECT_EQ(t.SRV->GetNoteHeight(t.Doc()->GetItem(0)), 0);
  EXPECT_EQ(t.SRV->GetNoteRecord(e1, true)->GetNoteKind(), 2);
  EXPECT_NE(dynamic_cast<TSRVSideNoteInfo*>(t.SRV->GetNoteRecord(s1, true)), nullptr);
}

TEST(NotesOnPages, ThreeFootnotesStackAtTheFootWithTheSeparator) {
  TNotesDoc t;
  t.Para(u"first");
  TRVFootnoteItemInfo* f[3];
  for (int i = 0; i < 3; ++i) f[i] = t.Note<TRVFootnoteItemInfo>(i + 1);
  ASSERT_EQ(t.Paginate(), 1);
  const int h1 = t.SRV->GetNoteHeight(f[0]);
  ASSERT_GT(h1, 0);
  EXPECT_GT(t.SRV->GetNoteHeight(f[1]), h1);  // two lines against one
  EXPECT_EQ(t.SRV->PageNoteStart[0], f[0]);
  EXPECT_EQ(t.SRV->PageNoteEnd[0], f[2]);
  const int area = t.SRV->Pages.Records[0].FootNoteHeight;
  int sum = 10;
  for (auto* n : f) sum += t.SRV->GetNoteHeight(n);
  EXPECT_EQ(area, sum);
  // Numbered 1 to 3, stacked from 10 pixels below the top of the footnote area.
  int y = 300 - 20 - area + 10;
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(f[i]->GetNoteText(), std::u16string(1, static_cast<char16_t>(u'1' + i))) << i;
    int page = 0;
    TRect r;
    ASSERT_TRUE(t.SRV->GetCoordsNoteAtPage100Pix(f[i], page, r)) << i;
    EXPECT_EQ(page, 1);
    EXPECT_EQ(r.Top, y) << i;
    EXPECT_EQ(r.Height(), t.SRV->GetNoteHeight(f[i]));
    y += r.Height();
  }
  EXPECT_LE(y, 300 - 20);  // above the bottom margin

  // Painted: the separator 5 pixels below the area's top, a third of the text width long, and
  // each body's ink inside its own band.
  TBitmap bmp(400, 300);
  TCanvas* c = bmp.GetCanvas();
  c->Brush().SetColor(clWhite);
  c->FillRect(TRect(0, 0, 400, 300));
  t.SRV->DrawFootnotes(c, 1, false, 0, 0, 1, 1, false, false, TRect(0, 0, 400, 300));
  bmp.Flush();
  const int sepY = 300 - 20 - area + 5;
  const int W = t.SRV->Pages.RectRich(1).Width();
  EXPECT_EQ(bmp.GetPixel(20, sepY) & 0xFFFFFF, 0u);
  EXPECT_EQ(bmp.GetPixel(20 + W / 3 - 1, sepY) & 0xFFFFFF, 0u);
  EXPECT_EQ(bmp.GetPixel(20 + W / 3 + 2, sepY) & 0xFFFFFF, 0xFFFFFFu);
  auto ink = [&](int Top, int Bottom) {
    int n = 0;
    for (int yy = Top; yy < Bottom; ++yy)
      for (int x = 0; x < 400; ++x) n += (bmp.GetPixel(x, yy) & 0xFFFFFF) != 0xFFFFFF;
    return n;
  };
  int top = 300 - 20 - area + 10;
  for (auto* n : f) {
    EXPECT_GT(ink(top, top + t.SRV->GetNoteHeight(n)), 0);
    top += t.SRV->GetNoteHeight(n);
  }
  EXPECT_EQ(ink(0, sepY), 0);  // nothing above the separator
  // The bodies went back into their notes.
  EXPECT_EQ(f[2]->GetDocument()->ItemCount(), 3);
  // A repaint of the page above the area (a key typed there) leaves the footnotes out; one that
  // reaches the separator draws them.
  for (const auto& [bottom, drawn] : {std::pair{sepY - 12, false}, std::pair{sepY + 1, true}}) {
    SCOPED_TRACE(bottom);
    c->Brush().SetStyle(bsSolid);
    c->Brush().SetColor(clWhite);
    c->FillRect(TRect(0, 0, 400, 300));
    t.SRV->DrawFootnotes(c, 1, false, 0, 0, 1, 1, false, false, TRect(0, 0, 400, bottom));
    bmp.Flush();
    EXPECT_EQ(ink(0, 300) > 0, drawn);
  }

  // Hit test: the second footnote's band at zoom 100.
  const TRect pc = t.SRV->Pages.GetPageClientRect(1);
  int page = 0;
  TRect r;
  t.SRV->GetCoordsNoteAtPage100Pix(f[1], page, r);
  EXPECT_EQ(t.SRV->GetFootnoteAt(pc.Left + 50, pc.Top + r.Top + 1), f[1]);
  EXPECT_EQ(t.SRV->GetFootnoteAt(pc.Left + 50, pc.Top + 50), nullptr);
}

// The formatting kept for each note painted takes the room it needs, as laid out, read back from
// a record and copied: a long document keeps one for each of its notes (the stream they are
// written into grows in steps of 256 KB).
TEST(NotesOnPages, AKeptNoteFormattingTakesNoMoreRoomThanItNeeds) {
  TNotesDoc t;
  t.Para(u"first");
  TRVFootnoteItemInfo* f[2];
  for (int i = 0; i < 2; ++i) f[i] = t.Note<TRVFootnoteItemInfo>(i + 1);
  ASSERT_EQ(t.Paginate(), 1);
  TBitmap bmp(400, 300);
  t.SRV->DrawFootnotes(bmp.GetCanvas(), 1, /*ForMetafile=*/false, 0, 0, 1, 1, /*UseWordPainters=*/false,
                       /*Printing=*/false, TRect(0, 0, 400, 300));
  for (auto* n : f) {
    TSRVNoteInfo* r = TSViroZereEdit::GetNoteRecord(n, /*Create=*/false);
    ASSERT_NE(r, nullptr);
    ASSERT_NE(r->FormattingStream, nullptr);
    const std::int64_t size = r->FormattingStream->GetSize();
    ASSERT_GT(size, 0);
    EXPECT_EQ(r->FormattingStream->GetCapacity(), size) << "laid out";
    TRVMemoryStream m;
    r->SaveToStream(&m);
    m.SetPosition(0);
    auto back = ReadSRVNoteInfo(&m);
    ASSERT_NE(back->FormattingStream, nullptr);
    EXPECT_EQ(back->FormattingStream->GetCapacity(), size) << "read back";
    EXPECT_EQ(Bytes(*back->FormattingStream), Bytes(*r->FormattingStream));
    TSRVFootNoteInfo copy;
    copy.Assign(r);
    ASSERT_NE(copy.FormattingStream, nullptr);
    EXPECT_EQ(copy.FormattingStream->GetCapacity(), size) << "copied";
    EXPECT_EQ(Bytes(*copy.FormattingStream), Bytes(*r->FormattingStream));
  }
  // The kept formatting still serves: the notes paint with ink in their bands again.
  TBitmap again(400, 300);
  TCanvas* c = again.GetCanvas();
  c->Brush().SetColor(clWhite);
  c->FillRect(TRect(0, 0, 400, 300));
  t.SRV->DrawFootnotes(c, 1, /*ForMetafile=*/false, 0, 0, 1, 1, /*UseWordPainters=*/false, /*Printing=*/false,
                       TRect(0, 0, 400, 300));
  again.Flush();
  int ink = 0;
  for (int y = 300 - 20 - t.SRV->Pages.Records[0].FootNoteHeight + 10; y < 300 - 20; ++y)
    for (int x = 0; x < 400; ++x) ink += (again.GetPixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
  EXPECT_GT(ink, 0);
}

TEST(NotesOnPages, RightToLeftSeparatorEndsAtTheRightOfTheText) {
  TNotesDoc t;
  t.Para(u"first");
  t.Note<TRVFootnoteItemInfo>();
  t.Main->SetBiDiMode(rvbdRightToLeft);
  t.Paginate();
  TBitmap bmp(400, 300);
  TCanvas* c = bmp.GetCanvas();
  c->Brush().SetColor(clWhite);
  c->FillRect(TRect(0, 0, 400, 300));
  t.SRV->DrawFootnotes(c, 1, false, 0, 0, 1, 1, false, false, TRect(0, 0, 400, 300));
  bmp.Flush();
  const int sepY = 300 - 20 - t.SRV->Pages.Records[0].FootNoteHeight + 5;
  const int right = 20 + t.SRV->Pages.RectRich(1).Width();
  EXPECT_EQ(bmp.GetPixel(right - 2, sepY) & 0xFFFFFF, 0u);
  EXPECT_EQ(bmp.GetPixel(22, sepY) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(NotesOnPages, AFootnoteMovesWithItsReferenceToTheNextPage) {
  TNotesDoc t;
  for (int i = 0; i < 3; ++i) t.Para(u"line");
  auto* f = t.Note<TRVFootnoteItemInfo>(2);
  ASSERT_EQ(t.Paginate(), 1);
  EXPECT_EQ(t.SRV->PageNoteStart[0], f);
  // Text before the reference pushes it onto page 2: the footnote goes along.
  int lines = 3;
  while (t.Paginate() == 1 && lines < 200) {
    t.Doc()->Clear();
    for (int i = 0; i <= lines; ++i) t.Para(u"line");
    ++lines;
    f = t.Note<TRVFootnoteItemInfo>(2);
  }
  ASSERT_EQ(t.SRV->Pages.PageCount(), 2);
  EXPECT_EQ(t.SRV->PageNoteStart[0], nullptr);
  EXPECT_EQ(t.SRV->PageNoteStart[1], f);
  int page = 0;
  TRect r;
  ASSERT_TRUE(t.SRV->GetCoordsNoteAtPage100Pix(f, page, r));
  EXPECT_EQ(page, 2);
  EXPECT_EQ(t.SRV->Pages.Records[0].FootNoteHeight, 0);
  EXPECT_EQ(t.SRV->Pages.Records[1].FootNoteHeight, 10 + t.SRV->GetNoteHeight(f));
}

TEST(NotesOnPages, EndnotesFollowTheTextOnItsLastPage) {
  TNotesDoc t;
  t.Para(u"text");
  auto* e1 = t.Note<TRVEndnoteItemInfo>();
  auto* e2 = t.Note<TRVEndnoteItemInfo>(2);
  ASSERT_EQ(t.Paginate(), 1);  // room enough: the endnotes share the text's page
  EXPECT_EQ(t.SRV->Pages.EndnotePageCount(), 1);
  int page = 0;
  TRect r1, r2;
  ASSERT_TRUE(t.SRV->GetCoordsNoteAtPage100Pix(e1, page, r1));
  EXPECT_EQ(page, 1);
  const TRect band = t.SRV->Pages.RectRich(1);
  EXPECT_EQ(r1.Top, 20 + band.Height() + 10);
  ASSERT_TRUE(t.SRV->GetCoordsNoteAtPage100Pix(e2, page, r2));
  EXPECT_EQ(r2.Top, r1.Bottom);
  // The separator after text is a third of the text width.
  TBitmap bmp(400, 300);
  TCanvas* c = bmp.GetCanvas();
  c->Brush().SetColor(clWhite);
  c->FillRect(TRect(0, 0, 400, 300));
  t.SRV->DrawEndnotes(c, 1, false, 0, 0, 1, 1, false, false, TRect(0, 0, 400, 300));
  bmp.Flush();
  const int sepY = r1.Top - 5;
  EXPECT_EQ(bmp.GetPixel(21, sepY) & 0xFFFFFF, 0u);
  EXPECT_EQ(bmp.GetPixel(20 + band.Width() / 3 + 2, sepY) & 0xFFFFFF, 0xFFFFFFu);
  const TRect pc = t.SRV->Pages.GetPageClientRect(1);
  EXPECT_EQ(t.SRV->GetEndnoteAt(pc.Left + 40, pc.Top + r2.Top + 1), e2);
}

TEST(NotesOnPages, EndnotePagesOfTheirOwnDrawTheSeparatorOverTheWholeWidth) {
  TNotesDoc t;
  t.Para(u"text");
  std::vector<TRVEndnoteItemInfo*> notes;
  for (int i = 0; i < 30; ++i) notes.push_back(t.Note<TRVEndnoteItemInfo>(3));
  const int pages = t.Paginate();
  ASSERT_GT(pages, 1);
  ASSERT_GT(t.SRV->Pages.EndnotePageCount(), 1);
  // The last page holds only endnotes: its first one (or the part of it that goes on there)
  // starts below the header room.
  const std::size_t e = static_cast<std::size_t>(t.SRV->Pages.EndnotePageCount() - 1);
  TCustomRVItemInfo* first = t.SRV->GetEndnote(t.SRV->Pages.PageEndnoteStart[e]);
  const int from = t.SRV->Pages.PageEndnoteFrom[e];
  int page = 0;
  TRect r;
  ASSERT_TRUE(t.SRV->EndnotePlace(first, from, page, r));
  EXPECT_EQ(page, pages);
  EXPECT_EQ(r.Top + from, 20 + 10);
  TBitmap bmp(400, 300);
  TCanvas* c = bmp.GetCanvas();
  c->Brush().SetColor(clWhite);
  c->FillRect(TRect(0, 0, 400, 300));
  t.SRV->DrawEndnotes(c, pages, false, 0, 0, 1, 1, false, false, TRect(0, 0, 400, 300));
  bmp.Flush();
  EXPECT_EQ(bmp.GetPixel(20 + 355, 25) & 0xFFFFFF, 0u);
}

TEST(NotesOnPages, NoteEditorOpensWritesBackOnlyWhenModifiedAndStepsBetweenNotes) {
  TNotesDoc t;
  t.Para(u"text");
  auto* f1 = t.Note<TRVFootnoteItemInfo>(1, u"one");
  auto* f2 = t.Note<TRVFootnoteItemInfo>(1, u"two");
  t.Paginate();
  EXPECT_EQ(t.SRV->StartEditNote(t.Doc(), 0, false), nullptr);  // no note
  TCustomViroZereEdit* n = t.SRV->StartEditNote(t.Doc(), t.Doc()->GetItemNo(f1), false);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(t.SRV->GetActiveEditor(), n);
  EXPECT_EQ(t.SRV->GetCurrentNote(), f1);
  EXPECT_TRUE(t.Main->GetForceFieldHighlight());  // the document holding the open note
  ASSERT_EQ(n->GetItemCount(), 1);
  EXPECT_EQ(n->GetRVData()->GetItemTextW(0), u"one");
  EXPECT_EQ(f1->GetDocument()->ItemCount(), 1);  // a copy: the body keeps its items
  // Not modified: nothing is written back when another note opens.
  TCustomRVItemInfo* bodyItem = f1->GetDocument()->GetItem(0);
  t.SRV->DoNoteCaretGetOut(n, rvdDown);
  EXPECT_EQ(t.SRV->GetCurrentNote(), f2);
  EXPECT_EQ(f1->GetDocument()->GetItem(0), bodyItem);
  // Down at the end of the last note does nothing; bottom opens the last, top the first.
  t.SRV->DoNoteCaretGetOut(t.SRV->GetRVNote(), rvdDown);
  EXPECT_EQ(t.SRV->GetCurrentNote(), f2);
  t.SRV->DoNoteCaretGetOut(t.SRV->GetRVNote(), rvdTop);
  EXPECT_EQ(t.SRV->GetCurrentNote(), f1);
  // A modified note is written back when left.
  TCustomViroZereEdit* e = t.SRV->GetRVNote();
  e->GetRVData()->Clear();
  e->GetRVData()->AddNL(u"changed", 0, 0);
  e->SetModified(true);
  t.SRV->ReturnToNote();
  EXPECT_EQ(t.SRV->GetCurrentNote(), nullptr);
  EXPECT_EQ(t.SRV->GetActiveEditor(), t.Main);
  EXPECT_FALSE(t.Main->GetForceFieldHighlight());
  ASSERT_EQ(f1->GetDocument()->ItemCount(), 1);
  EXPECT_EQ(f1->GetDocument()->GetItemTextW(0), u"changed");
  // The written-back note is measured again (leaving it puts the caret back into the main text,
  // whose pages are counted again), and so is a body the engine reports changed.
  t.Paginate();
  const int before = t.SRV->GetNoteHeight(f1);
  EXPECT_FALSE(t.SRV->GetNoteRecord(f1, false)->Changed);
  f1->GetDocument()->AddNL(u"second line", 0, 0);
  t.SRV->GetSRVInterface()->NoteDocChanged(f1);
  EXPECT_TRUE(t.SRV->GetNoteRecord(f1, false)->Changed);
  t.Paginate();
  EXPECT_GT(t.SRV->GetNoteHeight(f1), before);
  EXPECT_FALSE(t.SRV->GetNoteRecord(f1, false)->Changed);
}

// The main document in the native format.
std::string SavedMain(TNotesDoc& t) { return SavedRVF(t.Main); }

TEST(NotesOnPages, WhatIsTypedInANoteIsOneStepOfTheMainEditorThatPutsTheNotesTextBack) {
  TNotesDoc t;
  t.Para(u"text");
  auto* f1 = t.Note<TRVFootnoteItemInfo>(1, u"one");
  t.Para(u"more text");
  t.Paginate();
  const std::string start = SavedMain(t);
  const int steps = t.Main->GetEditRVData()->UndoList->Count();
  TCustomViroZereEdit* n = t.SRV->StartEditNote(t.Doc(), t.Doc()->GetItemNo(f1), /*ScrollToNote=*/false);
  ASSERT_NE(n, nullptr);
  n->SetSelectionBounds(0, n->GetRVData()->GetOffsAfterItem(0), 0, n->GetRVData()->GetOffsAfterItem(0));
  n->InsertText(u" two");
  n->InsertText(u" three");
  t.SRV->ReturnToNote();
  ASSERT_EQ(f1->GetDocument()->GetItemTextW(0), u"one two three");
  const std::string edited = SavedMain(t);
  EXPECT_EQ(t.Main->GetEditRVData()->UndoList->Count(), steps + 1);
  EXPECT_EQ(t.Main->UndoAction(), rvutModifyItem);
  t.Main->Undo();
  EXPECT_EQ(f1->GetDocument()->GetItemTextW(0), u"one");
  EXPECT_EQ(SavedMain(t), start);
  t.Main->Redo();
  EXPECT_EQ(f1->GetDocument()->GetItemTextW(0), u"one two three");
  EXPECT_EQ(SavedMain(t), edited);
  // The note opened again and left without a change adds no step.
  ASSERT_NE(t.SRV->StartEditNote(t.Doc(), t.Doc()->GetItemNo(f1), /*ScrollToNote=*/false), nullptr);
  t.SRV->ReturnToNote();
  EXPECT_EQ(t.Main->GetEditRVData()->UndoList->Count(), steps + 1);
  // A step whose note left the document is not performed on it.
  t.Main->SetSelectionBounds(0, 1, 1, t.Doc()->GetOffsAfterItem(1));
  t.Main->DeleteSelection();
  ASSERT_EQ(t.Doc()->GetSeqList(/*AllowCreate=*/false), nullptr);
  auto* stale = new TSRVUndoNoteText();
  stale->Note = f1;
  stale->Text = std::make_unique<TRVMemoryStream>();
  TRVEditRVData* d = t.Main->GetEditRVData();
  d->BeginUndoSequence(rvutModifyItem, /*AllowFinalize=*/true);
  d->GetUndoList()->AddInfo(stale, t.Main);
  t.Main->Undo();
  ASSERT_EQ(f1->GetDocument()->ItemCount(), 1);
  EXPECT_EQ(f1->GetDocument()->GetItemTextW(0), u"one two three");
}

// Saving the document while a note is open stores the note's text and records no step (saving
// is no edit); the step recorded when the note is left puts back the text it was entered with,
// whatever a save stored in between: for a note of the main text and a text box of the header,
// left as the save stored it, with the typing undone after the save, and typed into again and
// saved a second time.
TEST(NotesOnPages, SavingWhileANoteIsOpenRecordsNoStepAndLeavingItPutsBackTheTextItWasEnteredWith) {
  enum TAfter { Nothing, TypingUndone, TypedAndSavedAgain };
  const struct {
    const char* Name;
    bool InHeader;
    TAfter After;
    const char16_t* Left;  // the note's text once left
    int Steps;             // the holder's steps recorded by the note
    bool Modified;         // the holder changed since the (last) save
  } cases[] = {
      {"a footnote, left as saved", false, Nothing, u"one two", 1, false},
      {"a footnote, the typing undone", false, TypingUndone, u"one", 0, true},
      {"a footnote, typed and saved again", false, TypedAndSavedAgain, u"one two three", 1, false},
      {"a text box of the header, left as saved", true, Nothing, u"one two", 1, false},
      {"a text box of the header, the typing undone", true, TypingUndone, u"one", 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TNotesDoc t;
    t.Para(u"text");
    TCustomRVNoteItemInfo* note = nullptr;
    if (!c.InHeader) note = t.Note<TRVFootnoteItemInfo>(1, u"one");
    t.Para(u"more text");
    t.Paginate();
    TCustomViroZereEdit* holder = t.Main;
    if (c.InHeader) {
      ASSERT_TRUE(t.SRV->StartEditing(srvrveHeader));
      holder = t.SRV->GetActiveEditor();
      auto box = std::make_unique<TRVTextBoxItemInfo>(holder->GetRVData(), 0, 1, /*AReset=*/false);
      box->GetDocument()->AddNL(u"one", 0, 0);
      note = box.get();
      ASSERT_TRUE(holder->InsertItem(u"", box.release()));
    }
    TCustomRVData* data = note->GetParentRVData();
    const int steps = holder->GetEditRVData()->UndoList->Count();
    TCustomViroZereEdit* n = t.SRV->StartEditNote(data, data->GetItemNo(note), /*ScrollToNote=*/false);
    ASSERT_NE(n, nullptr);
    const auto type = [n](const std::u16string& Text) {
      n->SetSelectionBounds(0, n->GetOffsAfterItem(0), 0, n->GetOffsAfterItem(0));
      n->InsertText(Text);
    };
    // Saved as a file is: the document is then as the file holds it.
    const auto save = [&] {
      SavedMain(t);
      t.Main->SetModified(false);
      holder->SetModified(false);
    };
    type(u" two");
    save();
    EXPECT_EQ(note->GetDocument()->GetItemTextW(0), u"one two") << "saved";
    EXPECT_EQ(holder->GetEditRVData()->UndoList->Count(), steps) << "saved";
    if (c.After == TypingUndone) n->Undo();
    if (c.After == TypedAndSavedAgain) {
      type(u" three");
      save();
    }
    t.SRV->ReturnToNote();
    ASSERT_EQ(t.SRV->GetActiveEditor(), holder);
    EXPECT_EQ(note->GetDocument()->GetItemTextW(0), c.Left);
    EXPECT_EQ(holder->GetEditRVData()->UndoList->Count(), steps + c.Steps);
    EXPECT_EQ(holder->GetModified(), c.Modified);
    if (c.Steps == 0) continue;
    EXPECT_EQ(holder->UndoAction(), rvutModifyItem);
    holder->Undo();
    EXPECT_EQ(note->GetDocument()->GetItemTextW(0), u"one") << "undone";
    holder->Redo();
    EXPECT_EQ(note->GetDocument()->GetItemTextW(0), c.Left) << "redone";
  }
}

TEST(NotesOnPages, AnExternalNoteEditorServesInsteadOfTheInternalOne) {
  TNotesDoc t;
  t.Para(u"text");
  auto* f = t.Note<TRVFootnoteItemInfo>(1, u"one");
  t.Paginate();
  TViroZereEdit external(nullptr);
  external.SetParent(&t.Host);
  external.SetStyle(t.Main->GetStyle());
  t.SRV->SetExternalRVN(&external);
  EXPECT_EQ(t.SRV->StartEditNote(t.Doc(), t.Doc()->GetItemNo(f), false), &external);
  EXPECT_EQ(t.SRV->GetRVNote(), &external);
  EXPECT_EQ(t.SRV->GetInternalRVN(), nullptr);
  EXPECT_EQ(external.GetRVData()->GetItemTextW(0), u"one");
  t.SRV->ReturnToNote();
  EXPECT_EQ(t.SRV->GetRVNote(), &external);  // kept for the next note
  t.SRV->SetExternalRVN(nullptr);
  ASSERT_NE(t.SRV->StartEditNote(t.Doc(), t.Doc()->GetItemNo(f), false), &external);
  EXPECT_EQ(t.SRV->GetRVNote(), t.SRV->GetInternalRVN());
}

// A note's text opens with its mark (as the insert commands make it): the mark shows the note's
// number, however the note is drawn (closed, from its own text, or open in the note editor). Its
// ink is there and pushes the word after it to the right, against the same note without the mark.
TEST(NotesOnPages, ANotesMarkShowsItsNumberInTheNotesText) {
  struct Case {
    bool Footnote, Open;
  } cases[] = {{true, false}, {true, true}, {false, false}, {false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Footnote ? "footnote" : "endnote") + (c.Open ? ", open" : ", closed"));
    struct TInk {
      int Count = 0, Right = -1;
    };
    auto draw = [&](bool WithMark) {
      TNotesDoc t;
      t.Para(u"text");
      std::unique_ptr<TCustomRVNoteItemInfo> n;
      if (c.Footnote)
        n = std::make_unique<TRVFootnoteItemInfo>(t.Doc(), 0, 1, false);
      else
        n = std::make_unique<TRVEndnoteItemInfo>(t.Doc(), 0, 1, false);
      // Made before the note is in the document, as the commands make it: the note has no
      // number yet.
      if (WithMark) n->GetDocument()->AddItem(u"", new TRVNoteReferenceItemInfo(n->GetDocument(), 0));
      n->GetDocument()->AddNL(u" body", 0, WithMark ? -1 : 0);
      n->SetSameAsPrev(/*Value=*/true);
      t.Doc()->AddItem(u"", n.release());
      t.Paginate();
      if (c.Open) {
        EXPECT_NE(t.SRV->StartEditNote(t.Doc(), t.Doc()->ItemCount() - 1, /*ScrollToNote=*/false), nullptr);
      }
      TBitmap bmp(400, 300);
      TCanvas* cv = bmp.GetCanvas();
      cv->Brush().SetColor(clWhite);
      cv->FillRect(TRect(0, 0, 400, 300));
      if (c.Footnote)
        t.SRV->DrawFootnotes(cv, 1, /*ForMetafile=*/false, 0, 0, 1, 1, /*UseWordPainters=*/false, /*Printing=*/false,
                             TRect(0, 0, 400, 300));
      else
        t.SRV->DrawEndnotes(cv, 1, /*ForMetafile=*/false, 0, 0, 1, 1, /*UseWordPainters=*/false, /*Printing=*/false,
                            TRect(0, 0, 400, 300));
      bmp.Flush();
      int page = 0;
      TRect r;
      EXPECT_TRUE(t.SRV->GetCoordsNoteAtPage100Pix(t.Doc()->GetItem(t.Doc()->ItemCount() - 1), page, r));
      TInk ink;
      for (int y = std::max(0, r.Top); y < std::min(300, r.Bottom); ++y)
        for (int x = 0; x < 400; ++x)
          if ((bmp.GetPixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
            ++ink.Count;
            ink.Right = std::max(ink.Right, x);
          }
      return ink;
    };
    const TInk with = draw(true), without = draw(false);
    ASSERT_GT(without.Count, 0);
    EXPECT_GT(with.Count, without.Count);
    EXPECT_GT(with.Right, without.Right + 2);
  }
}

// A note's text takes no note, whichever way one comes: the note editor's own call (a note, or a
// table holding one in a cell), a paste in the native format, a document read whose note holds a
// note. What else comes that way goes in; the numbering lists hold only the notes of the main text.
TEST(NotesOnPages, ANotesTextTakesNoNote) {
  // A document whose note holds a note in its text, as no command of the program makes it.
  TNotesDoc src;
  src.Para(u"x");
  auto* outer = src.Note<TRVFootnoteItemInfo>(1, u"outer");
  TRVNoteData* outerText = outer->GetDocument();
  auto* inner = new TRVFootnoteItemInfo(outerText, 0, 1, /*AReset=*/false);
  inner->GetDocument()->AddNL(u"inner", 0, 0);
  inner->SetSameAsPrev(/*Value=*/true);
  outerText->AddItem(u"", inner);
  src.Paginate();
  TRVMemoryStream whole, selection;
  ASSERT_TRUE(src.Main->SaveRVFToStream(&whole, /*SelectionOnly=*/false));
  src.Main->SelectAll();
  ASSERT_TRUE(src.Main->SaveRVFToStream(&selection, /*SelectionOnly=*/true));

  const auto NoNoteIn = [](TCustomRVData* D) {
    for (int i = 0; i < D->ItemCount(); ++i)
      if (RVItemHoldsNote(D->GetItem(i))) return false;
    return true;
  };
  const struct {
    const char* Name;
    std::function<void(TNotesDoc&, TCustomViroZereEdit*)> Do;
  } Cases[] = {
      {"a note inserted by the note editor's call",
       [](TNotesDoc&, TCustomViroZereEdit* n) {
         EXPECT_FALSE(n->InsertItem(u"", new TRVFootnoteItemInfo(n->GetRVData(), 0, 1, /*AReset=*/false)));
       }},
      {"a table holding a note inserted by the note editor's call",
       [](TNotesDoc&, TCustomViroZereEdit* n) {
         auto table = TRVTableItemInfo::CreateEx(1, 1, n->GetRVData());
         table->GetCells(0, 0)->AddItem(u"", new TRVEndnoteItemInfo(table->GetCells(0, 0), 0, 1, /*AReset=*/false));
         EXPECT_FALSE(n->InsertItem(u"", table.release()));
       }},
      {"a paste in the native format",
       [&](TNotesDoc&, TCustomViroZereEdit* n) {
         selection.SetPosition(0);
         n->InsertRVFFromStreamEd(&selection);
         std::u16string text;
         for (int i = 0; i < n->GetItemCount(); ++i) text += n->GetRVData()->GetItemTextW(i);
         EXPECT_EQ(text, u"xone") << "the text is pasted";
       }},
      {"a document read whose note holds a note",
       [&](TNotesDoc& t, TCustomViroZereEdit*) {
         t.SRV->ReturnToNote();
         whole.SetPosition(0);
         ASSERT_TRUE(t.Main->LoadRVFFromStream(&whole));
         t.Paginate();
         auto* read = dynamic_cast<TRVFootnoteItemInfo*>(t.Doc()->GetItem(1));
         ASSERT_NE(read, nullptr);
         EXPECT_EQ(read->GetDocument()->GetItemTextW(0), u"outer");
         EXPECT_TRUE(NoNoteIn(read->GetDocument()));
       }},
  };
  for (const auto& c : Cases) {
    SCOPED_TRACE(c.Name);
    TNotesDoc t;
    t.Para(u"text");
    auto* f = t.Note<TRVFootnoteItemInfo>(1, u"one");
    t.Paginate();
    TCustomViroZereEdit* n = t.SRV->StartEditNote(t.Doc(), t.Doc()->GetItemNo(f), /*ScrollToNote=*/false);
    ASSERT_NE(n, nullptr);
    n->SetSelectionBounds(0, 1, 0, 1);
    c.Do(t, n);
    if (t.SRV->GetRVNote() == n) {
      EXPECT_TRUE(NoNoteIn(n->GetRVData()));
      t.SRV->ReturnToNote();
    }
    t.Paginate();
    for (int i = 0; i < t.Doc()->ItemCount(); ++i) {
      if (auto* note = dynamic_cast<TCustomRVNoteItemInfo*>(t.Doc()->GetItem(i))) {
        EXPECT_TRUE(NoNoteIn(note->GetDocument()));
      }
    }
    TRVSeqList* seq = t.Doc()->GetSeqList(/*AllowCreate=*/false);
    EXPECT_EQ(seq ? seq->Count() : 0, 1);
    t.Main->Clear();
  }
}

// Leaving a note that stands in a table's cell puts the caret after the note in that cell, whether
// the cell was being edited when the note was opened (its editor, whose document held the note, is
// closed and opened again) or not; what was typed in the note is its text then.
TEST(NotesOnPages, LeavingANoteOfACellPutsTheCaretAfterItInTheCell) {
  for (const bool cellEdited : {true, false}) {
    SCOPED_TRACE(cellEdited ? "the cell edited" : "the cell not edited");
    TNotesDoc t;
    t.Para(u"text");
    auto table = TRVTableItemInfo::CreateEx(1, 2, t.Doc());
    TRVTableItemInfo* tbl = table.get();
    t.Doc()->AddItem(u"", std::move(table));
    t.Para(u"more text");
    TRVTableCellData* cell = tbl->GetCells(0, 1);
    cell->Clear();
    cell->AddNL(u"cell", 0, 0);
    auto* note = new TRVFootnoteItemInfo(cell, 0, 1, /*AReset=*/false);
    note->GetDocument()->AddNL(u"one", 0, 0);
    note->SetSameAsPrev(/*Value=*/true);
    cell->AddItem(u"", note);
    cell->AddNL(u" after", 0, -1);
    t.Paginate();
    TCustomRVData* holder = cellEdited ? tbl->EditCell(0, 1) : cell;
    ASSERT_NE(holder, nullptr);
    TCustomViroZereEdit* n = t.SRV->StartEditNote(holder, 1, /*ScrollToNote=*/false);
    ASSERT_NE(n, nullptr);
    n->SetSelectionBounds(0, n->GetRVData()->GetOffsAfterItem(0), 0, n->GetRVData()->GetOffsAfterItem(0));
    n->InsertText(u" two");
    t.SRV->ReturnToNote();
    EXPECT_EQ(t.SRV->GetActiveEditor(), t.Main);
    EXPECT_EQ(note->GetDocument()->GetItemTextW(0), u"one two");
    auto* e = dynamic_cast<TRVTableInplaceEdit*>(t.Main->GetInplaceEditor());
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->FCell, cell);
    EXPECT_EQ(e->GetCurItemNo(), 1);
    EXPECT_EQ(e->GetOffsetInCurItem(), 1);
  }
}

// What was typed in a cell that closed while a note was open is undone from the note's editor
// through the step that stands in for it there, and redone so; the stand-in step, performing,
// stays whole while the main editor drops the step that undoing the cell's typing left empty.
TEST(NotesOnPages, TypingInACellClosedWhileANoteIsOpenIsUndoneAndRedoneFromTheNote) {
  TNotesDoc t;
  t.Para(u"text");
  auto* f = t.Note<TRVFootnoteItemInfo>(1, u"one");
  auto table = TRVTableItemInfo::CreateEx(1, 2, t.Doc());
  TRVTableItemInfo* tbl = table.get();
  t.Doc()->AddItem(u"", std::move(table));
  t.Para(u"more text");
  t.Paginate();
  tbl->EditCell(0, 1);
  auto* cell = dynamic_cast<TCustomViroZereEdit*>(t.Main->GetInplaceEditor());
  ASSERT_NE(cell, nullptr);
  cell->InsertText(u"x");
  const int noteNo = t.Doc()->GetItemNo(f);
  TCustomViroZereEdit* n = t.SRV->StartEditNote(t.Doc(), noteNo, /*ScrollToNote=*/false);
  ASSERT_NE(n, nullptr);
  // The caret of the main text put after the note, as a click on the note puts it: the cell closes.
  t.Main->SetSelectionBounds(noteNo, 1, noteNo, 1);
  ASSERT_EQ(t.Main->GetInplaceEditor(), nullptr);
  const auto CellText = [&] {
    auto* e = dynamic_cast<TCustomViroZereEdit*>(t.Main->GetInplaceEditor());
    TCustomRVData* d = e ? static_cast<TCustomRVData*>(e->GetRVData()) : tbl->GetCells(0, 1);
    return d->ItemCount() ? d->GetItemTextW(0) : TRVUnicodeString();
  };
  ASSERT_EQ(CellText(), u"x");
  ASSERT_NE(n->UndoAction(), rvutNone);
  n->Undo();
  ProcessMessages();
  EXPECT_EQ(CellText(), u"");
  ASSERT_NE(n->RedoAction(), rvutNone);
  n->Redo();
  ProcessMessages();
  EXPECT_EQ(CellText(), u"x");
}
