// The XML document format: whole documents saved, loaded and inserted through the component, for
// every item kind, tables, styles, pictures inline and as files, and input that tries to hurt.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/document/RVBreakItem.h"
#include "engine/document/RVBulletItem.h"
#include "engine/document/RVControlItem.h"
#include "engine/document/RVDocParams.h"
#include "engine/document/RVFieldItems.h"
#include "engine/document/RVGraphicItem.h"
#include "engine/document/RVLabelItem.h"
#include "engine/document/RVMarkerItem.h"
#include "engine/document/RVNoteItems.h"
#include "engine/document/RVSeqItem.h"
#include "engine/document/RVTextItems.h"
#include "engine/editor/RVEdit.h"
#include "engine/foundation/RVFixedGrIn.h"
#include "engine/foundation/RVGrHandler.h"
#include "engine/layout/RVBack.h"
#include "engine/print/RVPrint.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ListInfo.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVStyle.h"
#include "engine/styles/StyleTemplate.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/TableTestUtil.h"
#include "formats/xml/RVXMLComponent.h"
#include "platform/base/Classes.h"
#include "platform/graphics/ImageList.h"
#include "platform/graphics/Pictures.h"
#include "platform/graphics/Png.h"
#include "platform/ui/StdCtrls.h"
#include "support/ExtremeTableLengths.h"
#include "support/Growth.h"
#include "support/PhotoSamples.h"

namespace {

namespace fs = std::filesystem;

std::string Bytes(TMemoryStream& m) {
  return std::string(static_cast<const char*>(m.Memory()), static_cast<std::size_t>(m.GetSize()));
}

std::unique_ptr<TBitmap> SmallBitmap(TColor Corner) {
  auto b = std::make_unique<TBitmap>(4, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) b->SetPixel(x, y, (x + y) % 2 ? clRed : clBlue);
  b->SetPixel(0, 0, Corner);
  return b;
}

std::unique_ptr<TGraphic> SmallPng() {
  auto bmp = SmallBitmap(clGreen);
  return GraphicHandler->BitmapToPng(bmp.get());
}

// An editor over a style sheet of its own.
struct TEditorDoc {
  TRVStyle Sheet{nullptr};
  std::unique_ptr<TViroZereEdit> E;
  TEditorDoc() {
    Sheet.SetGraphicInterface(std::make_unique<TRVFixedGraphicInterface>(10, 8, 2));
    E = std::make_unique<TViroZereEdit>(nullptr);
    E->SetBounds(0, 0, 500, 400);
    E->SetStyle(&Sheet);
    E->HandleNeeded();
    E->Clear();
  }
  TCustomRVData* Data() const { return E->GetRVData(); }
};

// Text styles 0..3, paragraph styles 0..2, one bulleted and one numbered list.
void AddStyles(TRVStyle& S) {
  while (S.TextStyles()->Count() < 4) S.TextStyles()->Add();
  while (S.ParaStyles()->Count() < 3) S.ParaStyles()->Add();
  S.TextStyles()->Items(1)->Style.Include(fsBold);
  S.TextStyles()->Items(1)->StyleName = u"Strong";
  S.TextStyles()->Items(2)->SizeDouble = 21;
  S.TextStyles()->Items(2)->Color = clRed;
  S.TextStyles()->Items(3)->FontName = u"Courier New";
  S.TextStyles()->Items(3)->Jump = true;
  S.ParaStyles()->Items(1)->Alignment = rvaCenter;
  S.ParaStyles()->Items(2)->LeftIndent = 24;
  TRVListInfo* bullets = S.ListStyles()->Add();
  bullets->Levels()->Add()->ListType = rvlstBullet;
  TRVListInfo* numbers = S.ListStyles()->Add();
  TRVListLevel* lv = numbers->Levels()->Add();
  lv->ListType = rvlstDecimal;
  lv->FormatString = u"%0:s.";
  lv->LeftIndent = 30;
}

std::string SaveXML(TCustomViroZere* V, std::function<void(TViroZereXML&)> Setup = nullptr) {
  TViroZereXML x;
  x.ViroZere = V;
  if (Setup) Setup(x);
  TMemoryStream m;
  x.SaveToStream(m);
  return Bytes(m);
}

// The same save with the whole tree built first and written at the end.
std::string SaveXMLWholeTree(TCustomViroZere* V, std::function<void(TViroZereXML&)> Setup = nullptr) {
  TViroZereXML x;
  x.ViroZere = V;
  if (Setup) Setup(x);
  TXMLTree tree(x.Encoding);
  x.SaveToXML(tree.Items.AddTag("rvxml", &tree, &tree, false));
  TMemoryStream m;
  tree.SaveToStream(m, x.WantTabs);
  return Bytes(m);
}

void LoadXML(TCustomViroZere* V, const std::string& Text, std::function<void(TViroZereXML&)> Setup = nullptr) {
  TViroZereXML x;
  x.ViroZere = V;
  if (Setup) Setup(x);
  TMemoryStream m;
  if (!Text.empty()) m.WriteBuffer(Text.data(), static_cast<std::int64_t>(Text.size()));
  m.SetPosition(0);
  x.LoadFromStream(m);
}

// The document as the native format writes it, styles included.
std::string RVFOf(TCustomViroZere* V) {
  TMemoryStream m;
  TCustomRVData* d = V->GetRVData();
  // List ids are random numbers given when a list is made; the format does not carry them.
  for (int i = 0; i < V->GetStyle()->ListStyles()->Count(); ++i)
    V->GetStyle()->ListStyles()->Items(i)->SetListID(1000 + i);
  TRVDataRootProperties* rp = d->GetRootProperties();
  const TRVFOptions saved = rp->RVFOptions;
  rp->RVFOptions.Include(rvfoSaveTextStyles);
  rp->RVFOptions.Include(rvfoSaveParaStyles);
  // Image lists are named by their tags, which tell lists apart, not pictures: written as 0. So is
  // a bullet's position in its list: the XML format keeps each picture in a list of its own (see
  // BulletPictures for the pictures).
  std::vector<std::pair<TCustomImageList*, int>> tags;
  std::vector<std::pair<TRVBulletItemInfo*, int>> positions;
  for (int i = 0; i < d->ItemCount(); ++i)
    if (auto* b = dynamic_cast<TRVBulletItemInfo*>(d->GetItem(i))) {
      if (b->ImageList) {
        tags.emplace_back(b->ImageList, b->ImageList->Tag);
        b->ImageList->Tag = 0;
      }
      if (b->StyleNo == ItemKindBullet) {
        positions.emplace_back(b, b->ImageIndex);
        b->ImageIndex = 0;
      }
    }
  d->SaveRVFToStream(&m, false, clNone, nullptr, nullptr, true);
  for (auto it = tags.rbegin(); it != tags.rend(); ++it) it->first->Tag = it->second;
  for (auto [b, index] : positions) b->ImageIndex = index;
  rp->RVFOptions = saved;
  return Bytes(m);
}

// The picture each bullet of the document shows: its size and pixels.
std::vector<std::string> BulletPictures(TCustomViroZere* V) {
  std::vector<std::string> r;
  TCustomRVData* d = V->GetRVData();
  for (int i = 0; i < d->ItemCount(); ++i) {
    auto* b = dynamic_cast<TRVBulletItemInfo*>(d->GetItem(i));
    if (!b || b->StyleNo != ItemKindBullet || !b->ImageList) continue;
    TBitmap bmp;
    b->ImageList->GetBitmap(b->ImageIndex, &bmp);
    std::string s = std::to_string(bmp.GetWidth()) + "x" + std::to_string(bmp.GetHeight()) + ":";
    for (int y = 0; y < bmp.GetHeight(); ++y)
      for (int x = 0; x < bmp.GetWidth(); ++x) s += std::to_string(bmp.GetPixel(x, y)) + " ";
    r.push_back(s);
  }
  return r;
}

// ---- the documents of the round trip ----

using TBuild = std::function<void(TCustomRVData& D)>;

void Notes(TCustomRVData& D) {
  D.AddNL(u"See", 0, 0);
  auto fn = std::make_unique<TRVFootnoteItemInfo>(&D, 2, 0, false);
  fn->GetDocument()->AddItem(u"", std::make_unique<TRVNoteReferenceItemInfo>(fn->GetDocument(), 2));
  fn->GetDocument()->AddNL(u" the footnote", 0, 0);
  fn->GetDocument()->GetItem(1)->SetSameAsPrev(true);
  D.AddItem(u"fn", std::move(fn));
  auto en = std::make_unique<TRVEndnoteItemInfo>(&D, 2, 5, true);
  en->GetDocument()->AddNL(u"An endnote", 1, 1);
  D.AddItem(u"en", std::move(en));
  auto sn = std::make_unique<TRVSidenoteItemInfo>(&D, 0, 0, false);
  sn->GetDocument()->AddNL(u"Side", 0, 0);
  sn->BoxPosition.HorizontalAnchor = rvhanPage;
  sn->BoxPosition.HorizontalOffset = 40;
  sn->BoxPosition.VerticalPositionKind = rvfpkAlignment;
  sn->BoxPosition.VerticalAlignment = rvfpvalBottom;
  sn->BoxProperties.Width = 120;
  sn->BoxProperties.HeightType = rvbhtRelPage;
  sn->BoxProperties.Border.Style = rvbDouble;
  sn->BoxProperties.Background.Color = clYellow;
  D.AddItem(u"side", std::move(sn));
  auto tb = std::make_unique<TRVTextBoxItemInfo>(&D, 0, 0, false);
  tb->GetDocument()->AddNL(u"Box one", 0, 0);
  tb->GetDocument()->AddNL(u"Box two", 1, 2);
  tb->BoxProperties.Border.Style = rvbNone;
  tb->BoxPosition.PositionInText = rvpitBelowText;
  D.AddItem(u"box", std::move(tb));
}

void Fields(TCustomRVData& D) {
  D.AddNL(u"Page ", 0, 1);
  auto pn = std::make_unique<TRVPageNumberItemInfo>(&D);
  pn->NumberType = rvpntUpperRoman;
  pn->SetTextStyleNo(1);
  pn->SetSameAsPrev(true);
  D.AddItem(u"", std::move(pn));
  auto pc = std::make_unique<TRVPageCountItemInfo>(&D);
  pc->SetSameAsPrev(true);
  pc->SetMinWidth(30);
  D.AddItem(u"", std::move(pc));
  auto label = std::make_unique<TRVLabelItemInfo>(&D, 2, u"label text");
  label->SetAlignment(taCenter);
  label->ProtectTextStyleNo = true;
  label->BorderWidth = 2;
  label->BackgroundColor = clAqua;
  D.AddItem(u"lbl", std::move(label));
  auto seq = std::make_unique<TRVSeqItemInfo>(&D, u"Figure", rvseqUpperRoman, 0, 4, true);
  seq->FormatString = u"(%s)";
  D.AddItem(u"", std::move(seq));
  auto seq2 = std::make_unique<TRVSeqItemInfo>(&D, u"Figure", rvseqDecimal, 0, 0, false);
  D.AddItem(u"", std::move(seq2));
  auto tab = std::make_unique<TRVTabItemInfo>(&D);
  tab->SetTextStyleNo(3);
  D.AddItem(u"", std::move(tab));
}

void Pictures(TCustomRVData& D) {
  auto pic = std::make_unique<TRVGraphicItemInfo>(&D, SmallPng(), rvvaAbsMiddle);
  pic->ImageWidth = 40;
  pic->ImageHeight = 30;
  pic->Alt = u"a \"green\" corner";
  pic->Spacing = 3;
  pic->BorderColor = clNavy;
  pic->BorderWidth = 1;
  pic->VShift = 5;
  D.AddItem(u"photo", std::move(pic));
  auto hot = std::make_unique<TRVHotGraphicItemInfo>(&D);
  hot->GraphicHolder->SetGraphic(SmallBitmap(clWhite).release());
  hot->Tag = u"http://example.invalid/";
  hot->SetSameAsPrev(true);
  D.AddItem(u"", std::move(hot));
  auto bmpPic = std::make_unique<TRVGraphicItemInfo>(&D, SmallBitmap(clBlack), rvvaBaseline);
  bmpPic->GraphicHolder->SetTransparent(true);
  bmpPic->GraphicHolder->SetTransparentMode(tmFixed);
  bmpPic->GraphicHolder->SetTransparentColor(clBlue);
  D.AddItem(u"", std::move(bmpPic));
}

void Bullets(TCustomRVData& D) {
  static TCustomImageList* list = [] {
    auto* l = new TCustomImageList(4, 3);
    l->AddMasked(SmallBitmap(clWhite).get(), clWhite);
    l->AddMasked(SmallBitmap(clBlack).get(), clBlack);
    return l;
  }();
  D.AddItem(u"b1", std::make_unique<TRVBulletItemInfo>(&D, 1, list, rvvaMiddle));
  auto b2 = std::make_unique<TRVBulletItemInfo>(&D, 1, list, rvvaBaseline);
  b2->SetSameAsPrev(true);
  D.AddItem(u"b2", std::move(b2));
  auto hs = std::make_unique<TRVHotspotItemInfo>(&D, 0, 1, list, rvvaBaseline);
  hs->SetSameAsPrev(true);
  D.AddItem(u"spot", std::move(hs));
}

void Lists(TCustomRVData& D) {
  D.AddItem(u"", std::make_unique<TRVMarkerItemInfo>(&D, 1, 0, 3, true));
  D.AddNL(u"first numbered", 0, -1);
  D.AddItem(u"", std::make_unique<TRVMarkerItemInfo>(&D, 1, 0, 0, false));
  D.AddNL(u"second numbered", 0, -1);
  D.AddItem(u"", std::make_unique<TRVMarkerItemInfo>(&D, 0, 0, 0, false));
  D.AddNL(u"bulleted", 2, -1);
}

TRVTableItemInfo* AddTable(TCustomRVData& D, int Rows, int Cols, const TRVUnicodeString& Name = {}) {
  auto t = TRVTableItemInfo::CreateEx(Rows, Cols, &D);
  for (int r = 0; r < Rows; ++r)
    for (int c = 0; c < Cols; ++c) {
      t->GetCells(r, c)->Clear();
      t->GetCells(r, c)->AddNL(std::u16string(1, char16_t(u'a' + r)) + std::u16string(1, char16_t(u'0' + c)), 0, 0);
    }
  TRVTableItemInfo* raw = t.get();
  D.AddItem(Name, std::move(t));
  return raw;
}

void Tables(TCustomRVData& D) {
  D.AddNL(u"before", 0, 0);
  TRVTableItemInfo* t = AddTable(D, 3, 3, u"grid");
  t->GetRows()->MergeCells(0, 0, 2, 1, true, false);
  t->GetRows()->MergeCells(1, 2, 1, 2, true, false);
  t->SetColor(rvtcColor, clSilver);
  t->SetBorderStyle(rvtbColor);
  t->SetCellHPadding(1);
  t->SetCellVPadding(3);
  t->SetRowBandSize(2);
  t->SetColBandSize(3);
  t->SetBestWidth(-80);
  t->GetVisibleBorders()->Top = false;
  TRVTableOptions o = t->GetOptions();
  o.Include(rvtoNoCellSelect);
  o.Exclude(rvtoRowSizing);
  t->SetOptions(o);
  t->GetRows()->GetRow(1)->FVAlign = rvcBottom;
  t->GetRows()->GetRow(2)->FPageBreakBefore = true;
  TRVTableCellData* c = t->GetCells(1, 0);
  c->SetColor(clLime);
  c->SetBestWidth(-50);
  c->SetBestHeight(20);
  c->SetHint(u"cell hint");
  c->SetRotation(rvrot270);
  c->SetVAlign(rvcMiddle);
  c->GetVisibleBorders()->Left = false;
  // A table nested in a cell, with a merge of its own.
  TRVTableItemInfo* inner = AddTable(*t->GetCells(2, 0), 2, 2);
  inner->GetRows()->MergeCells(0, 0, 1, 2, true, false);
  D.AddNL(u"after", 0, 0);
}

void Text(TCustomRVData& D) {
  D.AddNL(u"Plain & <escaped> \"text\" \u00A0 \u0416 \U0001F600", 0, 0);
  D.AddNL(u" bold", 1, -1);
  D.GetItem(1)->SetSameAsPrev(true);
  D.AddNL(u"centred", 2, 1);
  D.AddNL(u"line two", 0, 1);
  D.GetItem(3)->SetBR(true);
  D.AddNL(u"", 3, 2);
  D.AddNL(u"tagged", 0, 0, u"the tag");
  D.GetItem(5)->Hint = u"a hint";
  D.GetItem(5)->SetPageBreakBefore(true);
  D.AddCheckpoint(u"cp1", true, u"cptag");
  D.AddNL(u"after checkpoint", 0, 0);
  D.AddBreak(3, rvbsDashed, clRed);
  D.AddNL(u"after line", 0, 0);
  D.AddBreak(1, rvbsLine, clNone);
}

// Named items and checkpoints in notes, boxes and cells, nested in one another: every item text
// and name is stored and read back at every depth.
void Nested(TCustomRVData& D) {
  D.AddNL(u"outer", 0, 0);
  auto addNamed = [](TCustomRVData& Doc) {
    auto pic = std::make_unique<TRVGraphicItemInfo>(&Doc, SmallPng(), rvvaBaseline);
    Doc.AddItem(u"inner picture", std::move(pic));
    Doc.AddItem(u"inner label", std::make_unique<TRVLabelItemInfo>(&Doc, 0, u"label"));
    Doc.AddBreak(1, rvbsLine, clNone);
    Doc.GetItem(Doc.ItemCount() - 1)->ItemText = u"inner rule";
  };
  TRVTableItemInfo* t = AddTable(D, 2, 2, u"outer table");
  TRVTableCellData* cell = t->GetCells(0, 0);
  addNamed(*cell);
  auto fn = std::make_unique<TRVFootnoteItemInfo>(cell, 0, 0, false);
  fn->GetDocument()->AddItem(u"", std::make_unique<TRVNoteReferenceItemInfo>(fn->GetDocument(), 0));
  addNamed(*fn->GetDocument());
  cell->AddItem(u"note in a cell", std::move(fn));
  t->GetCells(1, 1)->AddCheckpoint(u"cell mark", true, u"cell tag");
  t->GetCells(1, 1)->AddNL(u"marked", 0, 0);
  auto box = std::make_unique<TRVTextBoxItemInfo>(&D, 0, 0, false);
  box->GetDocument()->AddNL(u"in the box", 0, 0);
  TRVTableItemInfo* inner = AddTable(*box->GetDocument(), 1, 2, u"table in a box");
  addNamed(*inner->GetCells(0, 1));
  D.AddItem(u"the box", std::move(box));
  auto en = std::make_unique<TRVEndnoteItemInfo>(&D, 0, 0, false);
  AddTable(*en->GetDocument(), 1, 1, u"table in a note");
  D.AddItem(u"the endnote", std::move(en));
}

struct TRoundTripCase {
  const char* Name;
  TBuild Build;
};

const TRoundTripCase RoundTripCases[] = {
    {"empty", [](TCustomRVData&) {}},
    {"text", Text},
    {"fields", Fields},
    {"pictures", Pictures},
    {"bullets", Bullets},
    {"lists", Lists},
    {"notes", Notes},
    {"tables", Tables},
    {"nested", Nested},
    {"everything",
     [](TCustomRVData& D) {
       Text(D);
       Fields(D);
       Pictures(D);
       Lists(D);
       Notes(D);
       Tables(D);
     }},
};

class XMLDocRoundTrip : public ::testing::TestWithParam<TRoundTripCase> {};

TEST_P(XMLDocRoundTrip, SaveLoadSaveGivesTheSameDocumentAndBytes) {
  TEditorDoc a, b;
  AddStyles(a.Sheet);
  GetParam().Build(*a.Data());
  a.E->Format();
  const std::string x1 = SaveXML(a.E.get());
  LoadXML(b.E.get(), x1);
  b.E->Format();
  const std::string x2 = SaveXML(b.E.get());
  EXPECT_EQ(x1, x2);
  ASSERT_EQ(a.Data()->ItemCount(), b.Data()->ItemCount());
  EXPECT_EQ(RVFOf(a.E.get()), RVFOf(b.E.get()));
  EXPECT_EQ(BulletPictures(a.E.get()), BulletPictures(b.E.get()));
  for (int i = 0; i < a.Data()->ItemCount(); ++i) {
    if (auto* t = dynamic_cast<TRVTableItemInfo*>(b.Data()->GetItem(i))) {
      EXPECT_TRUE(CheckTableInvariants(*t));
    }
  }
}

// Saving writes each item's elements as soon as they are made; the bytes must be those of the
// whole tree built first and written at the end, whatever the options, the extra documents, the
// meta element and the background add around the items.
TEST_P(XMLDocRoundTrip, StreamedSaveEqualsTheWholeTreeWritten) {
  TEditorDoc a;
  AddStyles(a.Sheet);
  GetParam().Build(*a.Data());
  a.E->SetBackgroundStyle(bsTiled);
  a.E->SetBackgroundBitmap(SmallBitmap(clRed).get());
  TRVPlainRootData header(&a.Sheet), footer(&a.Sheet);
  header.AddNL(u"the header & <more>", 0, 0);
  header.AddNL(u"\u0416\u00A0two", 1, 0);
  a.Data()->GetRootProperties()->GetExtraDocumentsList()->AddObject(u"header", &header);
  a.Data()->GetRootProperties()->GetExtraDocumentsList()->AddObject(u"empty", nullptr);
  a.Data()->GetRootProperties()->GetExtraDocumentsList()->AddObject(u"footer", &footer);
  a.E->Format();
  struct TOptions {
    bool Tabs, LineBreaks, Meta;
    const char16_t* Encoding;
  };
  for (const TOptions& o : {TOptions{false, false, false, u"UTF-8"}, TOptions{true, true, true, u"UTF-8"},
                            TOptions{true, false, true, u"windows-1252"}}) {
    auto setup = [&](TViroZereXML& x) {
      x.WantTabs = o.Tabs;
      x.SaveLineBreaks = o.LineBreaks;
      x.Encoding = o.Encoding;
      if (o.Meta) {
        x.GetMeta()->Attr.AddAttr("app", u"t \"&\"");
        x.GetMeta()->Items.AddTag("k", x.GetMeta(), nullptr, false)->Value = u"v<";
      }
    };
    EXPECT_EQ(SaveXML(a.E.get(), setup), SaveXMLWholeTree(a.E.get(), setup))
        << "tabs " << o.Tabs << ", line breaks " << o.LineBreaks;
  }
  a.Data()->GetRootProperties()->SetExtraDocumentsList(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Documents, XMLDocRoundTrip, ::testing::ValuesIn(RoundTripCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// Every property of text, paragraph and list styles, written and read back.
TEST(XMLDocStyles, EveryStylePropertyRoundTrips) {
  TEditorDoc a, b;
  AddStyles(a.Sheet);
  TFontInfo* f = a.Sheet.TextStyles()->Add();
  f->StyleName = u"All";
  f->Standard = false;
  f->BackColor = clYellow;
  f->CharScale = 80;
  f->CharSpacing = 2;
  f->Charset = 204;
  f->Color = static_cast<TColor>(0x00123456);
  f->UnderlineColor = clGreen;
  f->FontName = u"Times New Roman";
  f->UnderlineType = rvutThickDashed;
  f->HoverBackColor = clNavy;
  f->HoverColor = clWhite;
  f->HoverEffects.Include(rvheUnderline);
  f->HoverUnderlineColor = clMaroon;
  f->Protection = {rvprStyleProtect,    rvprModifyProtect,    rvprDeleteProtect,     rvprConcateProtect,
                   rvprDoNotAutoSwitch, rvprParaStartProtect, rvprStyleSplitProtect, rvprSticking,
                   rvprSticking2,       rvprSticking3,        rvprStickToTop,        rvprStickToBottom};
  f->SizeDouble = 27;
  f->Style = {fsBold, fsItalic, fsUnderline, fsStrikeOut};
  f->StyleEx = {rvfsOverline, rvfsAllCaps};
  f->VShift = -30;
  f->SubSuperScriptType = rvsssSuperScript;
  f->BiDiMode = rvbdRightToLeft;
  f->Options = {rvteoHTMLCode, rvteoRTFCode, rvteoDocXCode, rvteoDocXInRunCode, rvteoHidden};
  f->Jump = true;
  f->NextStyleNo = 1;
  TParaInfo* p = a.Sheet.ParaStyles()->Add();
  p->StyleName = u"Para all";
  p->Alignment = rvaDistribute;
  p->LastLineAlignment = rvllaJustify;
  p->BiDiMode = rvbdLeftToRight;
  p->FirstIndent = -12;
  p->LineSpacing = 16;
  p->LineSpacingType = rvlsLineHeightExact;
  p->LeftIndent = 30;
  p->RightIndent = 10;
  p->SetSpaceBefore(6);
  p->SetSpaceAfter(8);
  p->OutlineLevel = 2;
  p->Options = {
      rvpaoNoWrap,       rvpaoReadOnly,          rvpaoStyleProtect, rvpaoDoNotWantReturns, rvpaoKeepLinesTogether,
      rvpaoKeepWithNext, rvpaoWidowOrphanControl};
  p->Border()->Style = rvbThickInside;
  p->Border()->Color = clBlue;
  p->Border()->Width = 2;
  p->Border()->InternalWidth = 3;
  p->Border()->BorderOffsets()->Left = 4;
  p->Border()->BorderOffsets()->Bottom = 5;
  p->Border()->VisibleBorders()->Right = false;
  p->Background()->Color = static_cast<TColor>(0xF0FBFF);
  p->Background()->Opacity = 50000;
  p->Background()->BorderOffsets()->Top = 7;
  p->NextParaNo = 0;
  TRVTabInfo* tab = p->Tabs()->Add();
  tab->SetPosition(100);
  tab->Align = rvtaRight;
  tab->Leader = u".";
  TRVListInfo* l = a.Sheet.ListStyles()->Add();
  l->StyleName = u"Mixed list";
  TRVListLevel* lv = l->Levels()->Add();
  lv->ListType = rvlstUpperRoman;
  lv->FormatStringW = u"\u2022%0:s";
  lv->FirstIndent = 0;
  lv->MarkerIndent = 5;
  lv->MarkerAlignment = rvmaCenter;
  lv->Options = {rvloLegalStyleNumbering};
  lv->GetFont()->Name = u"Symbol";
  lv->GetFont()->Style.Include(fsItalic);
  lv->GetFont()->Color = clPurple;
  TRVListLevel* pic = l->Levels()->Add();
  pic->ListType = rvlstPicture;
  pic->GetPicture()->TakeGraphic(SmallPng());
  a.Data()->AddNL(u"x", a.Sheet.TextStyles()->Count() - 1, a.Sheet.ParaStyles()->Count() - 1);
  const std::string x1 = SaveXML(a.E.get());
  LoadXML(b.E.get(), x1);
  const std::string x2 = SaveXML(b.E.get());
  EXPECT_EQ(x1, x2);
  EXPECT_NE(x1.find("sizedouble=\"27\""), std::string::npos);
  EXPECT_NE(x1.find("charset=\"RUSSIAN_CHARSET\""), std::string::npos);
  EXPECT_NE(x1.find("color=\"$00123456\""), std::string::npos);
  EXPECT_EQ(RVFOf(a.E.get()), RVFOf(b.E.get()));
  ASSERT_EQ(b.Sheet.ListStyles()->Count(), a.Sheet.ListStyles()->Count());
  EXPECT_TRUE(b.Sheet.ListStyles()->Items(2)->Levels()->Items(1)->HasPicture());
}

// Style templates with their masks, links and kinds; styles that refer to them by name.
TEST(XMLDocStyles, StyleTemplatesRoundTrip) {
  TEditorDoc a, b;
  AddStyles(a.Sheet);
  a.E->SetUseStyleTemplates(true);
  b.E->SetUseStyleTemplates(true);
  TRVStyleTemplateCollection* st = a.Sheet.StyleTemplates();
  TRVStyleTemplate* normal = st->Add();
  normal->SetName(u"Normal");
  normal->TextStyle()->FontName = u"Georgia";
  normal->ValidTextProperties.Include(rvfiFontName);
  TRVStyleTemplate* heading = st->Add();
  heading->SetName(u"heading 1");
  heading->SetKind(rvstkPara);
  heading->SetParentId(normal->GetId());
  heading->SetNextId(normal->GetId());
  heading->ParaStyle()->SetSpaceBefore(12);
  heading->ParaStyle()->Alignment = rvaCenter;
  heading->ValidParaProperties = {rvpiSpaceBefore, rvpiAlignment};
  heading->QuickAccess = false;
  TRVStyleTemplate* link = st->Add();
  link->SetName(u"Hyperlink");
  link->SetKind(rvstkText);
  link->TextStyle()->Color = clBlue;
  link->TextStyle()->Style.Include(fsUnderline);
  link->ValidTextProperties = {rvfiColor, rvfiUnderline};
  a.Sheet.ParaStyles()->Items(1)->StyleTemplateId = heading->GetId();
  a.Sheet.TextStyles()->Items(3)->StyleTemplateId = link->GetId();
  a.Sheet.TextStyles()->Items(3)->ParaStyleTemplateId = normal->GetId();
  a.Data()->AddNL(u"Heading", 0, 1);
  a.Data()->AddNL(u"link", 3, 0);
  const std::string x1 = SaveXML(a.E.get());
  EXPECT_NE(x1.find("<styletemplate next=\"Normal\" name=\"heading 1\" parent=\"Normal\""), std::string::npos);
  EXPECT_NE(x1.find("<para_props spacebefore=\"1\" alignment=\"1\" />"), std::string::npos);
  EXPECT_NE(x1.find("styletemplate=\"heading 1\""), std::string::npos);
  LoadXML(b.E.get(), x1);
  ASSERT_EQ(b.Sheet.StyleTemplates()->Count(), 3);
  TRVStyleTemplate* h = b.Sheet.StyleTemplates()->FindItemByName(u"heading 1");
  ASSERT_NE(h, nullptr);
  ASSERT_NE(h->GetParent(), nullptr);
  EXPECT_EQ(h->GetParent()->GetName(), u"Normal");
  EXPECT_EQ(b.Sheet.ParaStyles()->Items(1)->StyleTemplateId, h->GetId());
  // Styles without a template of their own take "Normal" on reading, and saving gives items the
  // styles their templates make; after that the document saves as it loads.
  const std::string x2 = SaveXML(b.E.get());
  TEditorDoc d;
  d.E->SetUseStyleTemplates(true);
  LoadXML(d.E.get(), x2);
  EXPECT_EQ(SaveXML(d.E.get()), x2);
  // Without templates in the viewer, the references are dropped.
  TEditorDoc c;
  LoadXML(c.E.get(), x1);
  EXPECT_EQ(c.Sheet.ParaStyles()->Items(1)->StyleTemplateId, -1);
}

// Lengths of a twips file are converted into a pixel sheet; slmReplace with CanChangeUnits makes
// the sheet a twips sheet instead.
TEST(XMLDocStyles, UnitsOfTheFileAreConvertedOrTaken) {
  TEditorDoc a;
  a.Sheet.ConvertToTwips();
  a.Sheet.ParaStyles()->Items(0)->LeftIndent = 1440;
  a.Data()->AddNL(u"x", 0, 0);
  const std::string x = SaveXML(a.E.get());
  EXPECT_NE(x.find("units=\"twips\""), std::string::npos);
  TEditorDoc pix;
  LoadXML(pix.E.get(), x);
  EXPECT_EQ(pix.Sheet.Units, rvstuPixels);
  EXPECT_EQ(pix.Sheet.ParaStyles()->Items(0)->LeftIndent, 96);
  TEditorDoc tw;
  LoadXML(tw.E.get(), x, [](TViroZereXML& c) { c.CanChangeUnits = true; });
  EXPECT_EQ(tw.Sheet.Units, rvstuTwips);
  EXPECT_EQ(tw.Sheet.ParaStyles()->Items(0)->LeftIndent, 1440);
}

// A "style" element without text or paragraph styles leaves the sheet's: a sheet without them
// could format nothing. Its lists are still replaced, and slmIgnore takes nothing at all.
TEST(XMLDocStyles, ReplacingWithoutFontsOrParagraphsKeepsTheSheets) {
  TEditorDoc e;
  AddStyles(e.Sheet);
  const int texts = e.Sheet.TextStyles()->Count(), paras = e.Sheet.ParaStyles()->Count();
  LoadXML(e.E.get(),
          "<rvxml><style selcolor=\"clRed\"/><document><utext textstyleno=\"3\">a</utext></document></rvxml>");
  EXPECT_EQ(e.Sheet.TextStyles()->Count(), texts);
  EXPECT_EQ(e.Sheet.ParaStyles()->Count(), paras);
  EXPECT_EQ(e.Sheet.ListStyles()->Count(), 0);
  EXPECT_EQ(e.Sheet.SelColor, clRed);
  EXPECT_EQ(e.Data()->GetItem(0)->StyleNo, 3);
  e.E->Format();
  LoadXML(e.E.get(), "<rvxml><style selcolor=\"clBlue\"><font/></style><document/></rvxml>",
          [](TViroZereXML& x) { x.StyleLoadingMode = slmIgnore; });
  EXPECT_EQ(e.Sheet.SelColor, clRed);
  EXPECT_EQ(e.Sheet.TextStyles()->Count(), texts);
}

TEST(XMLDocLevel, ParametersPropertiesAndBackgroundRoundTrip) {
  TEditorDoc a, b;
  TRVDocParameters* p = a.E->GetDocParameters();
  p->Units = rvuCentimeters;
  p->PageWidth = 21.0;
  p->PageHeight = 29.7;
  p->Orientation = poLandscape;
  p->Author = u"Me";
  p->ZoomPercent = 150;
  a.E->DocProperties() = {u"one", u"two & three"};
  a.E->SetColor(static_cast<TColor>(0xF0FBFF));
  a.Data()->AddNL(u"x", 0, 0);
  const std::string x1 = SaveXML(a.E.get());
  EXPECT_NE(x1.find("pageheight=\"29.7\""), std::string::npos);
  EXPECT_NE(x1.find("<document stringtags=\"1\""), std::string::npos);
  LoadXML(b.E.get(), x1);
  EXPECT_NEAR(static_cast<double>(b.E->GetDocParameters()->PageHeight), 29.7, 1e-12);
  EXPECT_EQ(b.E->GetDocParameters()->Orientation, poLandscape);
  EXPECT_EQ(b.E->DocProperties(), a.E->DocProperties());
  EXPECT_EQ(b.E->GetColor(), static_cast<TColor>(0xF0FBFF));
  EXPECT_EQ(SaveXML(b.E.get()), x1);
  // A file without them resets the parameters and empties the properties.
  LoadXML(b.E.get(), "<rvxml><document><utext>y</utext></document></rvxml>");
  EXPECT_EQ(b.E->GetDocParameters()->Orientation, poPortrait);
  EXPECT_TRUE(b.E->DocProperties().empty());
}

TEST(XMLDocLevel, BackgroundPictureAndExtraDocumentsRoundTrip) {
  TEditorDoc a, b;
  a.E->SetBackgroundStyle(bsTiled);
  a.E->SetBackgroundBitmap(SmallBitmap(clRed).get());
  TRVPlainRootData headerA(&a.Sheet), headerB(&b.Sheet);
  headerA.AddNL(u"the header", 0, 0);
  a.Data()->GetRootProperties()->GetExtraDocumentsList()->AddObject(u"header", &headerA);
  b.Data()->GetRootProperties()->GetExtraDocumentsList()->AddObject(u"header", &headerB);
  a.Data()->AddNL(u"body", 0, 0);
  const std::string x1 = SaveXML(a.E.get());
  EXPECT_NE(x1.find("backstyle=\"fixedtile\""), std::string::npos);
  EXPECT_EQ(x1.find("backcolor=\""), std::string::npos);
  EXPECT_NE(x1.find("<subdocuments>"), std::string::npos);
  LoadXML(b.E.get(), x1);
  EXPECT_EQ(b.E->GetBackgroundStyle(), bsTiled);
  ASSERT_NE(b.E->GetBackgroundBitmap(), nullptr);
  EXPECT_EQ(b.E->GetBackgroundBitmap()->GetWidth(), 4);
  ASSERT_EQ(headerB.ItemCount(), 1);
  EXPECT_EQ(headerB.GetItemTextW(0), u"the header");
  EXPECT_EQ(SaveXML(b.E.get()), x1);
  a.Data()->GetRootProperties()->SetExtraDocumentsList(nullptr);
  b.Data()->GetRootProperties()->SetExtraDocumentsList(nullptr);
}

TEST(XMLDocLevel, PrintMarginsTravelWhenAsked) {
  TEditorDoc a, b;
  TRVPrint pa(nullptr), pb(nullptr);
  pa.SetLeftMarginMM(31);
  pa.SetFooterYMM(7);
  pa.SetMirrorMargins(true);
  pa.SetTransparentBackground(true);
  a.Data()->AddNL(u"x", 0, 0);
  const std::string x = SaveXML(a.E.get(), [&](TViroZereXML& c) {
    c.RVPrint = &pa;
    c.SavePrint = true;
  });
  EXPECT_NE(x.find("<print "), std::string::npos);
  EXPECT_NE(x.find("printback=\"0\""), std::string::npos);
  LoadXML(b.E.get(), x, [&](TViroZereXML& c) { c.RVPrint = &pb; });
  EXPECT_NE(pb.GetLeftMarginMM(), 31);  // LoadPrint is off by default
  LoadXML(b.E.get(), x, [&](TViroZereXML& c) {
    c.RVPrint = &pb;
    c.LoadPrint = true;
  });
  EXPECT_EQ(pb.GetLeftMarginMM(), 31);
  EXPECT_EQ(pb.GetFooterYMM(), 7);
  EXPECT_TRUE(pb.GetMirrorMargins());
  EXPECT_TRUE(pb.GetTransparentBackground());
}

TEST(XMLDocLevel, MetaIsKeptAndWrittenBackFirst) {
  TEditorDoc a;
  TViroZereXML x;
  x.ViroZere = a.E.get();
  const std::string in = "<rvxml><meta app=\"t\"><k>v</k></meta><document><utext>y</utext></document></rvxml>";
  TMemoryStream m;
  m.WriteBuffer(in.data(), static_cast<std::int64_t>(in.size()));
  m.SetPosition(0);
  x.LoadFromStream(m);
  ASSERT_NE(x.GetMeta()->Attr.FindAttrOfName("app"), nullptr);
  TMemoryStream out;
  x.SaveToStream(out);
  const std::string s = Bytes(out);
  EXPECT_LT(s.find("<meta app=\"t\">"), s.find("<style"));
  EXPECT_NE(s.find("<k>v</k>"), std::string::npos);
}

// Controls: written through the component stream, or through the save-control callback and read
// back only through the load-control one.
TEST(XMLDocItems, ControlsRoundTripByStreamOrByCallback) {
  RegisterClass(TButton::StaticClassInfo());
  TEditorDoc a, b;
  auto* button = new TButton(nullptr);
  button->SetBounds(0, 0, 80, 24);
  button->SetCaption(u"Press");
  auto item = std::make_unique<TRVControlItemInfo>(a.Data(), button, rvvaMiddle);
  item->PercentWidth = 40;
  item->FResizable = true;
  a.Data()->AddItem(u"btn", std::move(item));
  const std::string x1 = SaveXML(a.E.get());
  EXPECT_NE(x1.find("class=\"TButton\""), std::string::npos);
  int after = 0;
  LoadXML(b.E.get(), x1, [&](TViroZereXML& x) { x.OnAfterLoadControl = [&](TObject*) { ++after; }; });
  ASSERT_EQ(b.Data()->ItemCount(), 1);
  auto* back = dynamic_cast<TRVControlItemInfo*>(b.Data()->GetItem(0));
  ASSERT_NE(back, nullptr);
  auto* bb = dynamic_cast<TButton*>(back->Control);
  ASSERT_NE(bb, nullptr);
  EXPECT_EQ(bb->GetCaption(), u"Press");
  EXPECT_EQ(back->PercentWidth, 40);
  EXPECT_EQ(after, 1);
  EXPECT_EQ(SaveXML(b.E.get()), x1);
  // With the callbacks: "data" is the callback's, there is no "class", and without a load-control
  // callback nothing is added.
  const std::string x2 = SaveXML(a.E.get(), [](TViroZereXML& x) {
    x.OnSaveControl = [](TObject* c, TXMLTag*, TRVUnicodeString& s) { s = static_cast<TButton*>(c)->GetCaption(); };
  });
  EXPECT_NE(x2.find("data=\"Press\""), std::string::npos);
  EXPECT_EQ(x2.find("class=\"TButton\""), std::string::npos);
  TEditorDoc c, d;
  LoadXML(c.E.get(), x2);
  EXPECT_EQ(c.Data()->ItemCount(), 0);
  LoadXML(d.E.get(), x2, [](TViroZereXML& x) {
    x.OnLoadControl = [](const TRVUnicodeString&, const TRVUnicodeString& Data, TObject*& Control, TXMLTag*) {
      auto* b = new TButton(nullptr);
      b->SetCaption(Data + u"!");
      Control = b;
    };
  });
  ASSERT_EQ(d.Data()->ItemCount(), 1);
  EXPECT_EQ(static_cast<TButton*>(static_cast<TRVControlItemInfo*>(d.Data()->GetItem(0))->Control)->GetCaption(),
            u"Press!");
}

// Unknown kinds and elements go to the callbacks; an element the callback turns into one item
// moves the insertion point past it.
TEST(XMLDocItems, UnknownElementsGoToTheCallbacks) {
  TEditorDoc e;
  LoadXML(e.E.get(), "<rvxml><document><utext>a</utext><xyz v=\"1\">made</xyz><utext>b</utext></document></rvxml>",
          [](TViroZereXML& x) {
            x.OnUnknownTag = [](TXMLTag* Node, TCustomRVData* RVData, int ItemNo) {
              auto item = std::make_unique<TRVTextItemInfo>(RVData);
              TRVUnicodeString text = Node->Value;
              item->Inserting(RVData, text, true);
              item->ItemText = text;
              RVData->GetItems()->Insert(ItemNo, item.release());
            };
          });
  ASSERT_EQ(e.Data()->ItemCount(), 3);
  EXPECT_EQ(e.Data()->GetItemTextW(1), u"made");
  EXPECT_EQ(e.Data()->GetItemTextW(2), u"b");
}

// Style names instead of numbers, line breaks of a formatted document, a "default" record.
TEST(XMLDocItems, StyleNamesLineBreaksAndDefaults) {
  TEditorDoc a, b;
  AddStyles(a.Sheet);
  // Names are references here: each must be unique.
  a.Sheet.ParaStyles()->Items(2)->StyleName = u"Indented";
  a.E->SetBounds(0, 0, 120, 400);
  a.Data()->AddNL(u"one two three four five six seven eight nine ten eleven twelve", 1, 1);
  a.Data()->AddNL(u"tail", 1, 2);
  a.E->Format();
  const std::string x = SaveXML(a.E.get(), [](TViroZereXML& c) {
    c.UseStyleNames = true;
    c.SaveLineBreaks = true;
    c.DefaultStyle.StyleNo = 1;
  });
  EXPECT_NE(x.find("<default textstyleno=\"1\" valign=\"baseline\" />"), std::string::npos);
  EXPECT_NE(x.find("<linebreak position=\""), std::string::npos);
  EXPECT_NE(x.find("parastyle=\"Centered\""), std::string::npos);
  EXPECT_EQ(x.find("textstyleno=\"1\" br"), std::string::npos);
  LoadXML(b.E.get(), x);
  ASSERT_EQ(b.Data()->ItemCount(), a.Data()->ItemCount());
  EXPECT_EQ(RVFOf(a.E.get()), RVFOf(b.E.get()));
}

// ---- pictures as files ----

struct XMLDocFiles : ::testing::Test {
  fs::path Dir;
  void SetUp() override {
    Dir = fs::path(TAVRELO_TEST_OUTPUT) /
          ("xmldoc_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(Dir);
    fs::create_directories(Dir);
  }
  TRVUnicodeString File(const std::string& Name) const { return Utf8ToUnicode((Dir / Name).string()); }
};

TEST_F(XMLDocFiles, PicturesSavedAsFilesComeBack) {
  TEditorDoc a, b;
  AddStyles(a.Sheet);
  Pictures(*a.Data());
  Bullets(*a.Data());
  Tables(*a.Data());
  auto* t = static_cast<TRVTableItemInfo*>(a.Data()->GetItem(a.Data()->ItemCount() - 2));
  t->SetBackgroundImage(SmallBitmap(clRed).get());
  t->SetBackgroundStyle(rvbsTiled);
  a.E->SetBackgroundStyle(bsCentered);
  a.E->SetBackgroundBitmap(SmallBitmap(clGreen).get());
  // A name already taken moves the first bullet to the next number.
  std::ofstream(Dir / "bullet1.bmp") << "taken";
  TViroZereXML x;
  x.SaveImgToFiles = true;
  ASSERT_TRUE(x.SaveToFile(File("doc.xml"), a.E.get()));
  EXPECT_TRUE(fs::exists(Dir / "photo1.png"));
  EXPECT_TRUE(fs::exists(Dir / "bullet2.bmp"));
  EXPECT_TRUE(fs::exists(Dir / "Image1.bmp"));
  EXPECT_TRUE(fs::exists(Dir / "backimg.bmp"));
  std::ifstream in(Dir / "doc.xml");
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("imgsource=\"photo1.png\""), std::string::npos);
  EXPECT_EQ(text.find(" class=\""), std::string::npos);
  TViroZereXML y;
  ASSERT_TRUE(y.LoadFromFile(File("doc.xml"), b.E.get()));
  ASSERT_EQ(b.Data()->ItemCount(), a.Data()->ItemCount());
  auto* pic = dynamic_cast<TRVGraphicItemInfo*>(b.Data()->GetItem(0));
  ASSERT_NE(pic, nullptr);
  ASSERT_NE(pic->GetImage(), nullptr);
  EXPECT_EQ(pic->GetImage()->GetWidth(), 4);
  ASSERT_NE(b.E->GetBackgroundBitmap(), nullptr);
  EXPECT_EQ(b.E->GetBackgroundStyle(), bsCentered);
  EXPECT_EQ(RVFOf(a.E.get()), RVFOf(b.E.get()));
  EXPECT_EQ(BulletPictures(a.E.get()), BulletPictures(b.E.get()));
}

// A picture file that is refused (outside the document's folder, not a regular file, too large),
// missing or undecodable is never read into the document: the invalid-picture mark takes its
// place and the rest of the document reads on.
TEST_F(XMLDocFiles, PictureFilesThatCannotBeUsedShowTheInvalidPictureMark) {
  fs::create_directories(Dir / "doc");
  fs::create_directories(Dir / "sub");
  {
    auto png = SmallPng();
    GraphicHandler->SaveToFile(png.get(), File("outside.png"));
    GraphicHandler->SaveToFile(png.get(), File("doc/inside.png"));
    fs::create_symlink(Dir / "outside.png", Dir / "doc" / "link.png");
    fs::create_directories(Dir / "doc" / "folder.png");
    std::ofstream(Dir / "doc" / "garbage.png") << "\x89PNG\r\n\x1a\n but nothing else";
    // A picture larger than the limit: a real picture at its start, the rest a hole in the file.
    fs::copy_file(Dir / "doc" / "inside.png", Dir / "doc" / "huge.png");
    fs::resize_file(Dir / "doc" / "huge.png", RVXMLMaxPictureFileSize + 1);
  }
  enum TResult { Failed, Mark, Picture };
  auto load = [&](const std::string& Source, bool AllowAny = false) {
    std::ofstream(Dir / "doc" / "d.xml") << "<rvxml><document><image imgsource=\"" << Source
                                         << "\">p</image><utext>after</utext></document></rvxml>";
    TEditorDoc e;
    TViroZereXML x;
    x.AllowAnyPictureFile = AllowAny;
    if (!x.LoadFromFile(File("doc/d.xml"), e.E.get()) || e.Data()->ItemCount() != 2 ||
        e.Data()->GetItemTextW(1) != u"after")
      return Failed;
    auto* pic = dynamic_cast<TRVGraphicItemInfo*>(e.Data()->GetItem(0));
    TGraphic* g = pic ? pic->GetImage() : nullptr;
    TGraphic* mark = e.Sheet.GetInvalidPicture()->GetGraphic();
    if (!g || !mark) return Failed;
    if (g->GetWidth() == 4 && g->GetHeight() == 3) return Picture;
    return g->GetWidth() == mark->GetWidth() && g->GetHeight() == mark->GetHeight() ? Mark : Failed;
  };
  EXPECT_EQ(load("inside.png"), Picture);
  EXPECT_EQ(load("../outside.png"), Mark);
  EXPECT_EQ(load((Dir / "outside.png").string()), Mark);
  EXPECT_EQ(load("link.png"), Mark);
  EXPECT_EQ(load("folder.png"), Mark);
  EXPECT_EQ(load("/dev/zero"), Mark);
  EXPECT_EQ(load("missing.png"), Mark);
  EXPECT_EQ(load("garbage.png"), Mark);
  EXPECT_EQ(load("huge.png"), Mark);
  EXPECT_EQ(load("huge.png", true), Mark);
  EXPECT_EQ(load("/dev/zero", true), Mark);
  EXPECT_EQ(load("../outside.png", true), Picture);
}

// Backgrounds, bullets, hot spots and list pictures whose file or data cannot be used are left
// out, and the document reads on.
TEST_F(XMLDocFiles, OtherPicturesThatCannotBeUsedAreLeftOut) {
  std::ofstream(Dir / "d.xml")
      << "<rvxml><bullets><imgsource>missing.bmp</imgsource><img>0011</img></bullets>"
         "<document backimgsource=\"../outside.png\" backimg=\"00\"><utext>a</utext>"
         "<hotspot imgsource=\"missing.png\" hotimg=\"0102\">spot</hotspot>"
         "<table rows=\"1\" cols=\"1\" backimgsource=\"missing.png\" backimgclass=\"TPngImage\" backimg=\"0102\">"
         "<row><cell backimgsource=\"/dev/zero\"><utext>b</utext></cell></row></table>"
         "<utext>c</utext></document></rvxml>";
  TEditorDoc e;
  TViroZereXML x;
  ASSERT_TRUE(x.LoadFromFile(File("d.xml"), e.E.get()));
  ASSERT_EQ(e.Data()->ItemCount(), 4);
  EXPECT_EQ(e.Data()->GetItemTextW(3), u"c");
}

// ---- a hand-written document and xmllint ----

TEST(XMLDocFixture, HandWrittenDocumentLoads) {
  TEditorDoc e;
  TViroZereXML x;
  ASSERT_TRUE(x.LoadFromFile(Utf8ToUnicode(std::string(TAVRELO_TEST_DATA) + "/xml/handwritten.xml"), e.E.get()));
  TCustomRVData* d = e.Data();
  ASSERT_GE(d->ItemCount(), 6);
  EXPECT_EQ(d->GetItemTextW(0), u"A hand-written document");
  EXPECT_EQ(d->GetItem(0)->StyleNo, 1);
  EXPECT_EQ(d->GetItem(0)->ParaNo, 1);
  EXPECT_TRUE(e.Sheet.TextStyles()->Items(1)->Style.Contains(fsBold));
  bool table = false, note = false, pageBreak = false;
  for (int i = 0; i < d->ItemCount(); ++i) {
    if (auto* t = dynamic_cast<TRVTableItemInfo*>(d->GetItem(i))) {
      table = true;
      EXPECT_EQ(t->RowCount(), 2);
      EXPECT_EQ(t->GetCells(0, 0)->GetColSpan(), 2);
      EXPECT_TRUE(CheckTableInvariants(*t));
    }
    if (dynamic_cast<TRVFootnoteItemInfo*>(d->GetItem(i))) note = true;
    if (d->GetItem(i)->GetPageBreakBefore()) pageBreak = true;
  }
  EXPECT_TRUE(table);
  EXPECT_TRUE(note);
  EXPECT_TRUE(pageBreak);
}

// The files of the test data, loaded and saved again: written as they are made, the bytes are
// those of the whole tree.
TEST(XMLDocFixture, SavedFilesOfTheDataEqualTheWholeTreeWritten) {
  for (const char* name :
       {"/xml/handwritten.xml", "/fuzz/XMLTree/document-7bit.xml", "/fuzz/XMLTree/document-utf8.xml"}) {
    TEditorDoc e;
    TViroZereXML x;
    ASSERT_TRUE(x.LoadFromFile(Utf8ToUnicode(std::string(TAVRELO_TEST_DATA) + name), e.E.get())) << name;
    e.E->Format();
    ASSERT_GT(e.Data()->ItemCount(), 0) << name;
    for (bool tabs : {false, true}) {
      auto setup = [tabs](TViroZereXML& y) { y.WantTabs = tabs; };
      EXPECT_EQ(SaveXML(e.E.get(), setup), SaveXMLWholeTree(e.E.get(), setup)) << name;
    }
  }
}

TEST(XMLDocFixture, WrittenXMLPassesAnXMLChecker) {
  if (std::system("xmllint --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "xmllint is not installed";
  TEditorDoc a;
  AddStyles(a.Sheet);
  Text(*a.Data());
  Fields(*a.Data());
  Pictures(*a.Data());
  Notes(*a.Data());
  Tables(*a.Data());
  a.Data()->AddNL(u"control \x01 chars \t and tabs", 0, 0);
  for (bool tabs : {false, true})
    for (const char16_t* enc : {u"UTF-8", u"windows-1251"}) {
      const fs::path out = fs::path(TAVRELO_TEST_OUTPUT) / "xmldoc_lint.xml";
      {
        const std::string s = SaveXML(a.E.get(), [&](TViroZereXML& x) {
          x.WantTabs = tabs;
          x.Encoding = enc;
        });
        std::ofstream(out, std::ios::binary) << s;
      }
      EXPECT_EQ(std::system(("xmllint --noout " + out.string()).c_str()), 0);
    }
}

// Texts with tabs, line breaks and the characters XML cannot hold, in both encodings: the file
// passes an XML checker and the first kind comes back as it was, the second as "?".
TEST(XMLDocFixture, TabsLineBreaksAndNonCharactersSurvive) {
  TEditorDoc a;
  AddStyles(a.Sheet);
  a.Data()->AddNL(u"line\nfeed, return\r\nboth \uFFFE\uFFFF end", 0, 0, u"tag\nwith\tbreaks");
  a.Data()->GetItem(0)->Hint = u"hint\r\nlines";
  a.Data()->AddItem(u"", std::make_unique<TRVLabelItemInfo>(a.Data(), 0, u"label\nlines"));
  for (const char16_t* enc : {u"UTF-8", u"windows-1251"}) {
    const std::string s = SaveXML(a.E.get(), [&](TViroZereXML& x) { x.Encoding = enc; });
    if (std::system("xmllint --version >/dev/null 2>&1") == 0) {
      const fs::path out = fs::path(TAVRELO_TEST_OUTPUT) / "xmldoc_breaks.xml";
      std::ofstream(out, std::ios::binary) << s;
      EXPECT_EQ(std::system(("xmllint --noout " + out.string()).c_str()), 0) << s;
    }
    TEditorDoc b;
    LoadXML(b.E.get(), s);
    ASSERT_EQ(b.Data()->ItemCount(), 2) << s;
    EXPECT_EQ(b.Data()->GetItemTextW(0), u"line\nfeed, return\r\nboth ?? end");
    EXPECT_EQ(b.Data()->GetItem(0)->Tag, u"tag\nwith\tbreaks");
    EXPECT_EQ(b.Data()->GetItem(0)->Hint, u"hint\r\nlines");
    auto* label = dynamic_cast<TRVLabelItemInfo*>(b.Data()->GetItem(1));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetText(), u"label\nlines");
  }
}

// A file that declares its encoding is read in it, whatever the ANSI code page is.
TEST(XMLDocFixture, DeclaredEncodingIsHonoured) {
  TEditorDoc e;
  LoadXML(e.E.get(),
          "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<rvxml><document><utext hint=\"\xCF\xF0\xE8\">"
          "\xCF\xF0\xE8\xE2\xE5\xF2</utext></document></rvxml>");
  ASSERT_EQ(e.Data()->ItemCount(), 1);
  EXPECT_EQ(e.Data()->GetItemTextW(0), u"\u041F\u0440\u0438\u0432\u0435\u0442");
  EXPECT_EQ(e.Data()->GetItem(0)->Hint, u"\u041F\u0440\u0438");
}

// ---- input that tries to hurt ----

// The load fails with the component's error and leaves the document as it was.
void ExpectRefused(const std::string& Input) {
  TEditorDoc e;
  e.Data()->AddNL(u"kept", 0, 0);
  TViroZereXML x;
  x.ViroZere = e.E.get();
  TMemoryStream m;
  if (!Input.empty()) m.WriteBuffer(Input.data(), static_cast<std::int64_t>(Input.size()));
  m.SetPosition(0);
  EXPECT_THROW(x.LoadFromStream(m), EViroZereXMLError) << Input.substr(0, 80);
  ASSERT_EQ(e.Data()->ItemCount(), 1);
  EXPECT_EQ(e.Data()->GetItemTextW(0), u"kept");
}

TEST(XMLDocHostile, MalformedInputIsRefused) {
  for (const char* s : {"", "plain text", "<rvxml>", "<rvxml><document>", "<other><rvxml/></other>",
                        "<!DOCTYPE rvxml><rvxml/>", "<rvxml a=\"1></rvxml>", "<rvxml><!-- open"})
    ExpectRefused(s);
}

TEST(XMLDocHostile, EveryTruncationOfASampleIsRefused) {
  TEditorDoc a;
  AddStyles(a.Sheet);
  Text(*a.Data());
  Tables(*a.Data());
  const std::string whole = SaveXML(a.E.get());
  // The whole document loads; every proper prefix that cuts into the root element does not.
  const std::size_t rootEnd = whole.rfind("</rvxml>");
  ASSERT_NE(rootEnd, std::string::npos);
  for (std::size_t n = 0; n < rootEnd + 8; n += (n < 400 ? 1 : 7)) {
    TEditorDoc e;
    e.Data()->AddNL(u"kept", 0, 0);
    TViroZereXML x;
    TMemoryStream m;
    m.WriteBuffer(whole.data(), static_cast<std::int64_t>(n));
    m.SetPosition(0);
    x.ViroZere = e.E.get();
    EXPECT_THROW(x.LoadFromStream(m), EViroZereXMLError) << n;
    EXPECT_EQ(e.Data()->GetItemTextW(0), u"kept") << n;
  }
}

TEST(XMLDocHostile, EntityBombAndDeepNestingAreRefusedQuickly) {
  std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE lolz [<!ENTITY lol \"lol\">";
  for (int i = 1; i < 10; ++i) {
    laughs += "<!ENTITY lol" + std::to_string(i) + " \"";
    for (int k = 0; k < 10; ++k) laughs += "&lol" + (i > 1 ? std::to_string(i - 1) : std::string()) + ";";
    laughs += "\">";
  }
  laughs += "]><rvxml><document><utext>&lol9;</utext></document></rvxml>";
  ExpectRefused(laughs);
  std::string deep = "<rvxml><document>";
  for (int i = 0; i < 10000; ++i) deep += "<textbox><document>";
  for (int i = 0; i < 10000; ++i) deep += "</document></textbox>";
  deep += "</document></rvxml>";
  const TRVReadWatch read;
  ExpectRefused(deep);
  EXPECT_EQ(read.Refusal(), TRVReadRefusal::TooDeep);
}

TEST(XMLDocHostile, NestingDeeperThanTheLimitIsRefusedAndSaidSo) {
  // Text boxes inside each other: as deep as the program lays out they read, one level more
  // (and 2000, which the tree still takes) refuses the file as nested too deep.
  for (const int levels : {RVXMLMaxDocumentDepth, RVXMLMaxDocumentDepth + 1, 2000}) {
    SCOPED_TRACE(levels);
    std::string deep = "<rvxml><document>";
    for (int i = 0; i < levels; ++i) deep += "<textbox><document>";
    deep += "<utext>deep</utext>";
    for (int i = 0; i < levels; ++i) deep += "</document></textbox>";
    deep += "</document></rvxml>";
    TEditorDoc e;
    const TRVReadWatch read;
    if (levels > RVXMLMaxDocumentDepth) {
      EXPECT_THROW(LoadXML(e.E.get(), deep), EViroZereXMLError);
      EXPECT_EQ(read.Refusal(), TRVReadRefusal::TooDeep);
      continue;
    }
    LoadXML(e.E.get(), deep);
    EXPECT_EQ(read.Refusal(), TRVReadRefusal::None);
    int depth = 0;
    TCustomRVData* d = e.Data();
    while (d->ItemCount() == 1) {
      auto* box = dynamic_cast<TRVTextBoxItemInfo*>(d->GetItem(0));
      if (!box) break;
      d = box->GetDocument();
      ++depth;
    }
    EXPECT_EQ(depth, levels);
    EXPECT_EQ(d->GetItemTextW(0), u"deep");
  }
}

TEST(XMLDocHostile, OutOfRangeNumbersAndHugeGridsStaySafe) {
  TEditorDoc e;
  LoadXML(e.E.get(),
          "<rvxml><style><font/><para/></style><document>"
          "<utext textstyleno=\"99\" parastyleno=\"-7\">a</utext>"
          "<label textstyleno=\"12345\">l</label><label textstyle=\"no such style\">m</label>"
          "<marker styleno=\"40\" level=\"-3\"/>"
          "<bullet img=\"5\"/>"
          "<table rows=\"100000000\" cols=\"100000000\"><row><cell colspan=\"9\" rowspan=\"9\"><utext>c</utext></cell>"
          "<cell/></row><row/><row/></table>"
          "<check>lonely</check>"
          "</document></rvxml>");
  TCustomRVData* d = e.Data();
  ASSERT_GE(d->ItemCount(), 4);
  EXPECT_EQ(d->GetItem(0)->StyleNo, 0);
  EXPECT_EQ(d->GetItem(0)->ParaNo, 0);
  for (int i = 0; i < d->ItemCount(); ++i) {
    if (auto* l = dynamic_cast<TRVLabelItemInfo*>(d->GetItem(i))) {
      EXPECT_EQ(l->GetTextStyleNo(), 0) << i;
    }
  }
  for (int i = 0; i < d->ItemCount(); ++i)
    if (auto* t = dynamic_cast<TRVTableItemInfo*>(d->GetItem(i))) {
      EXPECT_LE(t->RowCount(), 3);
      EXPECT_LE(t->ColCount(), 2);
      EXPECT_TRUE(CheckTableInvariants(*t));
    }
  e.E->Format();
  // A number that must be a number ends the load with a conversion error.
  TViroZereXML x;
  const std::string bad = "<rvxml><document><image class=\"TBitmap\" interval=\"soon\"/></document></rvxml>";
  std::ofstream(fs::path(TAVRELO_TEST_OUTPUT) / "xmldoc_bad.xml") << bad;
  EXPECT_FALSE(x.LoadFromFile(Utf8ToUnicode((fs::path(TAVRELO_TEST_OUTPUT) / "xmldoc_bad.xml").string()), e.E.get()));
}

// Every length of a table and of its cells at an Integer's extremes, in a file of either units
// read into a sheet of either: each comes in at 200 inches, its sign kept (a negative width, a
// percentage, at 1,000 per cent), and the document lays out and paints at once. A length a real
// document holds (20 inches) comes in as it was.
TEST(XMLDocHostile, TableLengthsAtTheIntegersExtremesAreBoundedWhenRead) {
  const struct {
    const char* Attr;
    const char16_t* Prop;
  } tableLengths[] = {{"width", u"BestWidth"},
                      {"borderwidth", u"BorderWidth"},
                      {"bordervspacing", u"BorderVSpacing"},
                      {"borderhspacing", u"BorderHSpacing"},
                      {"cellhpadding", u"CellHPadding"},
                      {"cellvpadding", u"CellVPadding"},
                      {"cellborderwidth", u"CellBorderWidth"},
                      {"cellvspacing", u"CellVSpacing"},
                      {"cellhspacing", u"CellHSpacing"},
                      {"vrulewidth", u"VRuleWidth"},
                      {"hrulewidth", u"HRuleWidth"}},
    cellLengths[] = {{"width", u"BestWidth"}, {"height", u"BestHeight"}};
  ForEachExtremeTableLength([&](const TExtremeTableLength& l) {
    // The table with every length at the value.
    auto load = [&](TEditorDoc& Doc, const std::string& Value) {
      std::string tableAttrs, cellAttrs;
      for (const auto& l : tableLengths) tableAttrs += std::string(" ") + l.Attr + "=\"" + Value + "\"";
      for (const auto& l : cellLengths) cellAttrs += std::string(" ") + l.Attr + "=\"" + Value + "\"";
      Doc.Sheet.Units = l.SheetUnits;
      LoadXML(Doc.E.get(), std::string("<rvxml><style") + (l.FileUnits == rvstuTwips ? " units=\"twips\"" : "") +
                               "><font/><para/></style><document><table rows=\"1\" cols=\"2\"" + tableAttrs +
                               "><row><cell" + cellAttrs + "><utext>cell</utext></cell><cell" + cellAttrs +
                               "/></row></table></document></rvxml>");
    };
    TEditorDoc e, ordinary;
    load(e, std::to_string(l.Written));
    load(ordinary, "10");
    ASSERT_EQ(e.Sheet.Units, l.SheetUnits);
    TRVTableItemInfo* t = nullptr;
    for (int i = 0; i < e.Data()->ItemCount() && !t; ++i) t = dynamic_cast<TRVTableItemInfo*>(e.Data()->GetItem(i));
    ASSERT_NE(t, nullptr);
    const auto Expected = [&](bool Width) { return l.Expected(Width); };
    const auto IsWidth = [](const char* Attr) { return std::string(Attr) == "width"; };
    for (const auto& l : tableLengths)
      EXPECT_EQ(t->ClassInfo().FindProperty(l.Prop)->GetOrd(*t), Expected(IsWidth(l.Attr))) << "table's " << l.Attr;
    for (int c = 0; c < 2; ++c)
      for (const auto& l : cellLengths) {
        TRVTableCellData* cell = t->GetCells(0, c);
        EXPECT_EQ(cell->ClassInfo().FindProperty(l.Prop)->GetOrd(*cell), Expected(IsWidth(l.Attr)))
            << "cell's " << l.Attr;
      }
    // Laid out and painted, the table costs a few times what one of ordinary lengths costs (its
    // cells are 200 inches wide); lines drawn to the integer's extremes cost thousands of times.
    TBitmap bmp(500, 400);
    auto show = [&](TEditorDoc& Doc) {
      Doc.E->Format();
      for (int i = 0; i < 3; ++i) Doc.E->PaintTo(bmp.GetCanvas()->GetHandle(), 0, 0);
    };
    show(ordinary);
    // Timed by the process's CPU, best of five: on a busy machine a wait for a core would
    // count against whichever case it fell in.
    const double usual = growth::BestSeconds([&] { show(ordinary); }, 5, growth::Measure::Cpu);
    const double extreme = growth::BestSeconds([&] { show(e); }, 5, growth::Measure::Cpu);
    EXPECT_LT(extreme, 100 * usual) << extreme << " s against " << usual << " s";
  });
}

// ---- insertion ----

TEST(XMLDocInsert, InsertionAtTheCaretIsOneUndoStep) {
  TEditorDoc src, dst;
  AddStyles(src.Sheet);
  Text(*src.Data());
  Tables(*src.Data());
  const std::string xml = SaveXML(src.E.get());
  dst.Data()->AddNL(u"Hello world", 0, 0);
  dst.E->Format();
  dst.E->SetSelectionBounds(0, 7, 0, 7);
  const std::string before = RVFOf(dst.E.get());
  TViroZereXML x;
  x.ViroZere = dst.E.get();
  TMemoryStream m;
  m.WriteBuffer(xml.data(), static_cast<std::int64_t>(xml.size()));
  m.SetPosition(0);
  x.InsertFromStream(m);
  // The first inserted paragraph joins the caret's, as a paste does.
  EXPECT_GE(dst.Data()->ItemCount(), src.Data()->ItemCount());
  EXPECT_EQ(dst.Data()->GetItemTextW(0).substr(0, 11), u"Hello Plain");
  EXPECT_EQ(dst.Data()->GetItemTextW(dst.Data()->ItemCount() - 1), u"afterworld");
  EXPECT_NE(dst.E->UndoAction(), rvutNone);
  dst.E->Undo();
  EXPECT_EQ(dst.E->UndoAction(), rvutNone);
  EXPECT_EQ(dst.Data()->ItemCount(), 1);
  EXPECT_EQ(dst.Data()->GetItemTextW(0), u"Hello world");
}

TEST(XMLDocInsert, InsertedBulletsAndHotspotsKeepTheirPictures) {
  TEditorDoc src, dst;
  Bullets(*src.Data());
  const std::string xml = SaveXML(src.E.get());
  dst.Data()->AddNL(u"x", 0, 0);
  dst.E->Format();
  dst.E->SetSelectionBounds(0, 1, 0, 1);
  TViroZereXML x;
  x.ViroZere = dst.E.get();
  TMemoryStream m;
  m.WriteBuffer(xml.data(), static_cast<std::int64_t>(xml.size()));
  m.SetPosition(0);
  x.InsertFromStream(m);
  int bullets = 0;
  for (int i = 0; i < dst.Data()->ItemCount(); ++i)
    if (auto* b = dynamic_cast<TRVBulletItemInfo*>(dst.Data()->GetItem(i))) {
      ++bullets;
      ASSERT_NE(b->ImageList, nullptr) << i;
      EXPECT_EQ(b->ImageList->GetWidth(), 4);
    }
  EXPECT_EQ(bullets, 3);
}

// Saving gives each bullet's picture a list of one in the file without touching the document: its
// bullets keep their own lists and positions, the native format writes the same bytes after the
// saves as before, and repeated saves keep no list for the rest of the process.
TEST(XMLDocItems, SavingLeavesTheBulletsAndTheKeptListsAsTheyWere) {
  TEditorDoc a;
  AddStyles(a.Sheet);
  Bullets(*a.Data());
  TRVTableItemInfo* t = AddTable(*a.Data(), 1, 2);
  Bullets(*t->GetCells(0, 1));
  auto fn = std::make_unique<TRVFootnoteItemInfo>(a.Data(), 2, 0, false);
  fn->GetDocument()->AddItem(u"", std::make_unique<TRVNoteReferenceItemInfo>(fn->GetDocument(), 2));
  Bullets(*fn->GetDocument());
  a.Data()->AddItem(u"fn", std::move(fn));
  TRVPlainRootData header(&a.Sheet);
  Bullets(header);
  a.Data()->GetRootProperties()->GetExtraDocumentsList()->AddObject(u"header", &header);
  a.E->Format();
  // Every bullet's list and position, in the document, its cell, its note and the header.
  std::vector<std::pair<TCustomImageList*, int>> before;
  std::function<void(TCustomRVData&, std::vector<std::pair<TCustomImageList*, int>>&)> bullets =
      [&](TCustomRVData& D, std::vector<std::pair<TCustomImageList*, int>>& Out) {
        for (int i = 0; i < D.ItemCount(); ++i) {
          TCustomRVItemInfo* item = D.GetItem(i);
          if (auto* b = dynamic_cast<TRVBulletItemInfo*>(item)) Out.emplace_back(b->ImageList, b->ImageIndex);
          if (auto* tt = dynamic_cast<TRVTableItemInfo*>(item)) bullets(*tt->GetCells(0, 1), Out);
          if (auto* n = dynamic_cast<TCustomRVNoteItemInfo*>(item)) bullets(*n->GetDocument(), Out);
        }
      };
  bullets(*a.Data(), before);
  bullets(header, before);
  ASSERT_EQ(before.size(), 12u);
  const std::string rvf = RVFOf(a.E.get());
  const int kept = RVXMLKeptImageListCount();
  const std::string first = SaveXML(a.E.get());
  for (int k = 0; k < 4; ++k) EXPECT_EQ(SaveXML(a.E.get()), first) << k;
  std::vector<std::pair<TCustomImageList*, int>> after;
  bullets(*a.Data(), after);
  bullets(header, after);
  EXPECT_EQ(after, before);
  EXPECT_EQ(RVFOf(a.E.get()), rvf);
  EXPECT_EQ(RVXMLKeptImageListCount(), kept);
  // The file holds a list of one picture for each walk's picture: the header's, then the one the
  // document's bullets share with its cell's and its note's.
  std::size_t lists = 0;
  for (std::size_t at = first.find("<img>"); at != std::string::npos; at = first.find("<img>", at + 1)) ++lists;
  EXPECT_EQ(lists, 2u);
  a.Data()->GetRootProperties()->SetExtraDocumentsList(nullptr);
}

// Pictures read for bullets, hot spots and picture lists are kept for the rest of the process
// (the native format names their lists): a file read again and again keeps no more lists than its
// first read did, and each read's items show the same lists and save the same file.
TEST(XMLDocItems, ReadingAFileAgainKeepsNoMoreImageLists) {
  TEditorDoc a;
  AddStyles(a.Sheet);
  Bullets(*a.Data());
  TRVListLevel* lv = a.Sheet.ListStyles()->Add()->Levels()->Add();
  lv->ListType = rvlstImageList;
  static TCustomImageList markers(4, 3);
  if (markers.Count() == 0) {
    markers.Add(SmallBitmap(clRed).get(), nullptr);
    markers.Add(SmallBitmap(clBlue).get(), nullptr);
  }
  lv->ImageList = &markers;
  a.E->Format();
  const std::string saved = SaveXML(a.E.get());
  auto listsOf = [](TEditorDoc& d) {
    std::vector<TCustomImageList*> lists;
    for (int i = 0; i < d.Data()->ItemCount(); ++i)
      if (auto* b = dynamic_cast<TRVBulletItemInfo*>(d.Data()->GetItem(i))) lists.push_back(b->ImageList);
    lists.push_back(d.Sheet.ListStyles()->Items(d.Sheet.ListStyles()->Count() - 1)->Levels()->Items(0)->ImageList);
    return lists;
  };
  TEditorDoc b, c;
  LoadXML(b.E.get(), saved);
  const int kept = RVXMLKeptImageListCount();
  const std::vector<TCustomImageList*> first = listsOf(b);
  ASSERT_EQ(first.size(), 4u);
  for (TCustomImageList* l : first) ASSERT_NE(l, nullptr);
  EXPECT_NE(first[0], first[2]);  // the bullets' picture and the hot spot's two
  EXPECT_EQ(first[3]->Count(), 2);
  for (int k = 0; k < 3; ++k) {
    LoadXML(c.E.get(), saved);
    EXPECT_EQ(RVXMLKeptImageListCount(), kept) << k;
    EXPECT_EQ(listsOf(c), first) << k;
  }
  b.E->Format();
  c.E->Format();
  EXPECT_EQ(SaveXML(c.E.get()), SaveXML(b.E.get()));
  EXPECT_EQ(RVFOf(c.E.get()), RVFOf(b.E.get()));
}

// A save looks for bullets only while one exists somewhere: every bullet and hot spot, made in
// code or read from a file, is counted as long as it lives, and a document read while the first is
// gone still has its bullets saved.
TEST(XMLDocItems, BulletsAreCountedWhileTheyLiveAndSavedWhateverMadeThem) {
  const int before = TRVBulletItemInfo::CountAlive();
  std::string saved;
  auto b = std::make_unique<TEditorDoc>();
  {
    TEditorDoc a;
    AddStyles(a.Sheet);
    Bullets(*a.Data());
    a.E->Format();
    EXPECT_EQ(TRVBulletItemInfo::CountAlive(), before + 3);
    saved = SaveXML(a.E.get());
    LoadXML(b->E.get(), saved);
    EXPECT_EQ(TRVBulletItemInfo::CountAlive(), before + 6);
  }
  EXPECT_EQ(TRVBulletItemInfo::CountAlive(), before + 3);
  b->E->Format();
  EXPECT_EQ(SaveXML(b->E.get()), saved);
  b.reset();
  EXPECT_EQ(TRVBulletItemInfo::CountAlive(), before);
}

// Styles named in the file are the target's styles of those names, also after a merge moved them.
TEST(XMLDocInsert, StylesByNameAreTheTargetsOwn) {
  TEditorDoc src, dst;
  auto quote = [](TRVStyle& S, int Index) {
    while (S.ParaStyles()->Count() <= Index) S.ParaStyles()->Add();
    S.ParaStyles()->Items(Index)->StyleName = u"Quote";
    S.ParaStyles()->Items(Index)->LeftIndent = 50;
    while (S.TextStyles()->Count() <= Index) S.TextStyles()->Add();
    S.TextStyles()->Items(Index)->StyleName = u"Small";
    S.TextStyles()->Items(Index)->SizeDouble = 15;
  };
  quote(src.Sheet, 2);
  quote(dst.Sheet, 4);
  src.Data()->AddNL(u"quoted", 2, 2);
  const std::string xml = SaveXML(src.E.get(), [](TViroZereXML& x) { x.UseStyleNames = true; });
  EXPECT_NE(xml.find("parastyle=\"Quote\""), std::string::npos);
  dst.Data()->AddNL(u"x", 0, 0);
  dst.E->Format();
  dst.E->SetSelectionBounds(0, 1, 0, 1);
  const int paras = dst.Sheet.ParaStyles()->Count();
  TViroZereXML x;
  x.ViroZere = dst.E.get();
  TMemoryStream m;
  m.WriteBuffer(xml.data(), static_cast<std::int64_t>(xml.size()));
  m.SetPosition(0);
  x.InsertFromStream(m);
  EXPECT_EQ(dst.Sheet.ParaStyles()->Count(), paras);
  bool found = false;
  for (int i = 0; i < dst.Data()->ItemCount(); ++i)
    if (dst.Data()->GetItemTextW(i) == u"quoted") {
      found = true;
      EXPECT_EQ(dst.Data()->GetItem(i)->ParaNo, 4);
      EXPECT_EQ(dst.Data()->GetItem(i)->StyleNo, 4);
    }
  EXPECT_TRUE(found);
}

// The references inside footnotes and endnotes show their note's number after loading.
TEST(XMLDocItems, NoteReferencesShowTheirNotesNumbers) {
  TEditorDoc a;
  AddStyles(a.Sheet);
  TCustomRVData& d = *a.Data();
  for (int k = 0; k < 3; ++k) {
    d.AddNL(u"See", 0, 0);
    std::unique_ptr<TCustomRVNoteItemInfo> note;
    if (k < 2)
      note = std::make_unique<TRVFootnoteItemInfo>(&d, 2, 0, false);
    else
      note = std::make_unique<TRVEndnoteItemInfo>(&d, 2, 0, false);
    note->GetDocument()->AddItem(u"", std::make_unique<TRVNoteReferenceItemInfo>(note->GetDocument(), 2));
    note->GetDocument()->AddNL(u" text", 0, -1);
    d.AddItem(u"", std::move(note));
  }
  a.E->Format();
  TEditorDoc b;
  LoadXML(b.E.get(), SaveXML(a.E.get()));
  std::vector<TRVUnicodeString> shown;
  for (int i = 0; i < b.Data()->ItemCount(); ++i) {
    auto* note = dynamic_cast<TCustomRVNoteItemInfo*>(b.Data()->GetItem(i));
    if (!note) continue;
    auto* ref = dynamic_cast<TRVNoteReferenceItemInfo*>(note->GetDocument()->GetItem(0));
    ASSERT_NE(ref, nullptr);
    EXPECT_EQ(ref->GetText(), note->GetNoteText());
    shown.push_back(ref->GetText());
  }
  EXPECT_EQ(shown, (std::vector<TRVUnicodeString>{u"1", u"2", u"i"}));
}

// A picture without data (read from an empty or damaged picture) is saved as the invalid-picture
// mark: the file reads back whole, the text after the picture included.
TEST(XMLDocItems, PicturesWithoutDataAreSavedAsTheInvalidPictureMark) {
  std::vector<std::unique_ptr<TGraphic>> empties;
  empties.push_back(std::make_unique<TBitmap>());
  for (TRVGraphicType t : {rvgtPNG, rvgtMetafile}) empties.push_back(GraphicHandler->CreateGraphicByType(t));
  for (std::unique_ptr<TGraphic>& empty : empties) {
    ASSERT_NE(empty, nullptr);
    const TRVUnicodeString cls = empty->ClassName();
    for (bool files : {false, true}) {
      TEditorDoc a;
      a.Data()->AddNL(u"before", 0, 0);
      auto pic = std::make_unique<TRVGraphicItemInfo>(a.Data(), nullptr, rvvaBaseline);
      pic->GraphicHolder->SetGraphic(GraphicHandler->CreateGraphic(empty->ClassType()).release());
      a.Data()->AddItem(u"empty", std::move(pic));
      a.Data()->AddNL(u"after", 0, 0);
      const fs::path dir = fs::path(TAVRELO_TEST_OUTPUT) / "xmldoc_empty_picture";
      fs::remove_all(dir);
      fs::create_directories(dir);
      const TRVUnicodeString file = Utf8ToUnicode((dir / "d.xml").string());
      TViroZereXML x;
      x.SaveImgToFiles = files;
      ASSERT_TRUE(x.SaveToFile(file, a.E.get())) << UnicodeToUtf8(cls);
      TEditorDoc b;
      TViroZereXML y;
      ASSERT_TRUE(y.LoadFromFile(file, b.E.get())) << UnicodeToUtf8(cls);
      ASSERT_EQ(b.Data()->ItemCount(), 3) << UnicodeToUtf8(cls);
      EXPECT_EQ(b.Data()->GetItemTextW(1), u"empty");
      EXPECT_EQ(b.Data()->GetItemTextW(2), u"after");
      auto* back = dynamic_cast<TRVGraphicItemInfo*>(b.Data()->GetItem(1));
      ASSERT_NE(back, nullptr);
      EXPECT_TRUE(TRVGraphicItemInfo::IsSavablePicture(back->GetImage())) << UnicodeToUtf8(cls);
    }
  }
}

// Picture data in the file that does not decode shows the invalid-picture mark; a class without
// data adds nothing, as before.
TEST(XMLDocItems, UndecodablePictureDataShowsTheInvalidPictureMark) {
  TEditorDoc e;
  LoadXML(e.E.get(),
          "<rvxml><document><utext>a</utext><image class=\"TPngImage\" img=\"0011223344\">bad</image>"
          "<image class=\"TMetafile\" img=\"D7CDC69A000000000000000000000000000000\">wmf</image>"
          "<image class=\"TPngImage\">none</image><utext>b</utext></document></rvxml>");
  ASSERT_EQ(e.Data()->ItemCount(), 4);
  for (int i : {1, 2}) {
    auto* pic = dynamic_cast<TRVGraphicItemInfo*>(e.Data()->GetItem(i));
    ASSERT_NE(pic, nullptr) << i;
    EXPECT_TRUE(TRVGraphicItemInfo::IsSavablePicture(pic->GetImage())) << i;
  }
  EXPECT_EQ(e.Data()->GetItemTextW(3), u"b");
}

TEST(XMLDocInsert, AViewerLoadsButRefusesInsertion) {
  TRVStyle sheet(nullptr);
  sheet.SetGraphicInterface(std::make_unique<TRVFixedGraphicInterface>(10, 8, 2));
  TViroZere v(nullptr);
  v.SetBounds(0, 0, 300, 200);
  v.SetStyle(&sheet);
  v.HandleNeeded();
  TViroZereXML x;
  x.ViroZere = &v;
  const std::string xml =
      "<rvxml><document tabnavigation=\"ctrltab\" ignoretab=\"0\"><utext>a</utext>"
      "<table rows=\"1\" cols=\"2\"><row><cell><utext>b</utext></cell><cell/></row></table>"
      "</document></rvxml>";
  TMemoryStream m;
  m.WriteBuffer(xml.data(), static_cast<std::int64_t>(xml.size()));
  m.SetPosition(0);
  x.LoadFromStream(m);
  v.Format();
  EXPECT_EQ(v.GetRVData()->ItemCount(), 2);
  EXPECT_EQ(v.GetTabNavigation(), rvtnCtrlTab);
  m.SetPosition(0);
  EXPECT_THROW(x.InsertFromStream(m), EViroZereXMLError);
}

}  // namespace

// Picture bytes are stored as two upper-case hexadecimal digits each, and read back the same,
// whatever their values and however many there are.
TEST(XMLDocValues, PictureBytesAsHexadecimalText) {
  TRVRawByteString bytes;
  for (int i = 0; i < 256 + 21; ++i) bytes += static_cast<char>((i * 7) & 0xFF);
  for (const std::size_t size : {std::size_t(0), std::size_t(1), std::size_t(16), std::size_t(17), bytes.size()}) {
    const TRVRawByteString part = bytes.substr(0, size);
    TRVUnicodeString expected;
    for (const char b : part) {
      expected += u"0123456789ABCDEF"[static_cast<unsigned char>(b) >> 4];
      expected += u"0123456789ABCDEF"[static_cast<unsigned char>(b) & 15];
    }
    EXPECT_EQ(RVXMLBytesToHex(part), expected) << size;
    EXPECT_EQ(RVXMLHexToBytes(RVXMLBytesToHex(part)), part) << size;
  }
}

// Numbers go straight to the bytes of a tree written as it is built, and into values elsewhere:
// both write the same text, the extremes and signs included.
TEST(XMLDocValues, NumbersWrittenAsBuiltEqualTheirValues) {
  const std::int64_t numbers[] = {0, 1, -1, 9, 10, -10, 2147483647, -2147483648LL, 4294967296LL, INT64_MAX, INT64_MIN};
  auto build = [&](TXMLTree& t) {
    TXMLTag* r = t.Items.AddTag("r", &t, &t, false);
    for (const std::int64_t v : numbers) {
      TXMLTag* e = RVXMLAddChild(r, "n");
      RVXMLAddIntAttr(e, "v", v);
      RVXMLAddAttr(e, "after", u"\"&");
    }
    return r;
  };
  TXMLTree whole(u"UTF-8"), streamed(u"UTF-8");
  TXMLTag* r = build(whole);
  EXPECT_EQ(r->Items.Get(9)->Attr.Get(0)->Value, u"9223372036854775807");
  EXPECT_EQ(r->Items.Get(10)->Attr.Get(0)->Value, u"-9223372036854775808");
  TMemoryStream a, b;
  whole.SaveToStream(a, false);
  TXMLStreamWriter out(streamed, b, false);
  build(streamed);
  out.Finish();
  const std::string saved(static_cast<const char*>(b.Memory()), static_cast<std::size_t>(b.GetSize()));
  EXPECT_EQ(saved, std::string(static_cast<const char*>(a.Memory()), static_cast<std::size_t>(a.GetSize())));
  EXPECT_NE(saved.find("<n v=\"-9223372036854775808\" after=\"&quot;&amp;\" />"), std::string::npos) << saved;
}

// Bytes a source writes, pictures among them, go into a tree written as it is built as digits
// made while the element is written, the source's pieces one at a time: the same text as the
// digits held as a value, whatever the pieces, around the writer's step of 64 KB and across its
// blocks of 1 MB, and the text reads back as the bytes. A whole tree calls the source at once.
TEST(XMLDocValues, BytesFromASourceEqualTheirDigitsHeldAsAValue) {
  auto bytesOf = [](std::size_t n) {
    std::string b(n, '\0');
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<char>(i * 131 + i / 251);
    return b;
  };
  auto digitsOf = [](const std::string& b) {
    TRVUnicodeString h;
    for (const char c : b)
      for (const int shift : {4, 0}) h += u"0123456789ABCDEF"[(static_cast<unsigned char>(c) >> shift) & 15];
    return h;
  };
  const struct {
    std::size_t Size, Piece;
  } cases[] = {{0, 1},
               {1, 1},
               {17, 5},
               {65535, 1},
               {65536, 65536},
               {65537, 4096},
               {65537, 65537},
               {131073, 7},
               {(1 << 20) + 3, 1 << 16},
               {(3 << 20) + 1, 100000}};
  // 24-bit bitmaps 100 pixels wide: rows of 300 bytes, 218 and 219 of them just under and over 64 KB.
  std::vector<std::unique_ptr<TBitmap>> pictures;
  std::vector<std::string> expected;
  for (const auto& c : cases) expected.push_back(bytesOf(c.Size));
  for (const int height : {1, 218, 219}) {
    auto& b = pictures.emplace_back(std::make_unique<TBitmap>());
    b->SetPixelFormat(pf24bit);
    b->SetSize(100, height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < 300; ++x) b->ScanLine(y)[x] = static_cast<std::uint8_t>(x * 7 + y);
    TMemoryStream m;
    b->SaveToStream(m);
    expected.emplace_back(static_cast<const char*>(m.Memory()), static_cast<std::size_t>(m.GetSize()));
  }
  // Digits: the bytes held as hexadecimal text; otherwise written by a source.
  auto build = [&](TXMLTree& t, bool Digits, const std::function<void(TXMLTag*)>& Step) {
    TXMLTag* r = t.Items.AddTag("r", &t, &t, false);
    for (std::size_t i = 0; i < expected.size(); ++i) {
      TXMLTag* e = RVXMLAddChild(r, "image");
      RVXMLAddAttr(e, "class", u"TBitmap");
      if (Digits) {
        RVXMLAddAttr(e, "img", digitsOf(expected[i]));
      } else if (i < std::size(cases)) {
        RVXMLAddHexSourceAttr(e, "img", [&bytes = expected[i], piece = cases[i].Piece](TStream& s) {
          for (std::size_t at = 0; at < bytes.size(); at += piece)
            s.WriteBuffer(bytes.data() + at, static_cast<std::int64_t>(std::min(piece, bytes.size() - at)));
        });
      } else {
        RVXMLAddGraphicAttr(e, "img", pictures[i - std::size(cases)].get());
      }
      RVXMLAddAttr(e, "after", u"&");
      Step(r);
    }
  };
  auto text = [](TMemoryStream& m) {
    return std::string(static_cast<const char*>(m.Memory()), static_cast<std::size_t>(m.GetSize()));
  };
  TXMLTree held(u"UTF-8"), atOnce(u"UTF-8"), streamed(u"UTF-8");
  build(held, true, [](TXMLTag*) {});
  build(atOnce, false, [](TXMLTag*) {});
  TMemoryStream a, b, c;
  held.SaveToStream(a, false);
  atOnce.SaveToStream(b, false);
  TXMLStreamWriter out(streamed, c, false);
  build(streamed, false, [&](TXMLTag* r) { out.WriteFinished(r); });
  out.Finish();
  // Compared whole, not printed: the texts run to megabytes.
  const std::string saved = text(a);
  EXPECT_TRUE(text(b) == saved);
  EXPECT_TRUE(text(c) == saved);
  TXMLTree back(u"UTF-8");
  ASSERT_TRUE(back.Parse(text(c)));
  TXMLTag* r = back.Items.Get(0);
  ASSERT_EQ(r->Items.Count(), static_cast<int>(expected.size()));
  for (std::size_t i = 0; i < expected.size(); ++i) {
    TXMLAttr* img = r->Items.Get(static_cast<int>(i))->Attr.FindAttrOfName("img");
    ASSERT_TRUE(img);
    EXPECT_TRUE(RVXMLHexToBytes(img->Value) == expected[i]) << i;
  }
  std::unique_ptr<TGraphic> picture =
      RVXMLGraphicFromHex(u"TBitmap", r->Items.Get(r->Items.Count() - 1)->Attr.FindAttrOfName("img")->Value);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->GetHeight(), 219);

  // Digits written cannot be taken back: a source that seeks is refused, not written wrong.
  TXMLTree seeking(u"UTF-8");
  TMemoryStream d;
  TXMLStreamWriter w(seeking, d, false);
  TXMLTag* e = RVXMLAddChild(seeking.Items.AddTag("r", &seeking, &seeking, false), "image");
  RVXMLAddHexSourceAttr(e, "img", [](TStream& s) {
    s.WriteBuffer("ab", 2);
    EXPECT_EQ(s.GetPosition(), 2);
    s.SetPosition(0);
  });
  EXPECT_THROW(w.Finish(), EStreamError);
}

// A whole document with a paragraph of text and a picture of each size about the writer's buffers
// (a line's 512 bytes, the 64 KB step of digits, the stream's blocks of 1 MB: less one, equal, one
// past and many times over) is loaded back as it was saved, text and picture bytes alike.
TEST(XMLDocValues, TextAndPicturesAroundTheWritersBuffersComeBack) {
  for (const std::size_t size :
       {std::size_t{495}, std::size_t{496}, std::size_t{497}, std::size_t{512}, std::size_t{65535}, std::size_t{65536},
        std::size_t{65537}, std::size_t{(1 << 19) - 1}, std::size_t{(1 << 19) + 1}, std::size_t{(1 << 20) + 3}}) {
    std::u16string text(size, u'a');
    for (std::size_t i = 0; i < size; ++i)
      text[i] = i % 61 == 60 ? u'&' : i % 67 == 66 ? u'\u0416' : static_cast<char16_t>(u'a' + i % 26);
    const std::string png = photo_samples::PngOfSize(size);
    TEditorDoc a, b;
    a.Data()->AddNL(text, 0, 0);
    a.Data()->AddItem(u"", std::make_unique<TRVGraphicItemInfo>(a.Data(), photo_samples::PictureOf(png), rvvaBaseline));
    LoadXML(b.E.get(), SaveXML(a.E.get()));
    ASSERT_EQ(b.Data()->ItemCount(), 2) << size;
    EXPECT_TRUE(b.Data()->GetItemText(0) == text) << size;
    auto* pic = dynamic_cast<TRVGraphicItemInfo*>(b.Data()->GetItem(1));
    ASSERT_NE(pic, nullptr) << size;
    EXPECT_TRUE(photo_samples::BytesOf(pic->GetImage()) == png) << size;
  }
}
