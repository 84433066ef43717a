// Writes the seed corpus of the fuzz targets with our own writers: for each target a few valid
// inputs, each also cut in half and with a few bytes changed. Run by hand after a format changes:
//   build/<dir>/fuzz_make_seeds tests/data/fuzz
// Inputs kept for faults found by fuzzing are not made here; they stay in the corpus as they are.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "FormattingStreamDoc.h"
#include "FuzzCommon.h"
#include "StreamFixtures.h"
#include "StyleFuzz.h"
#include "engine/document/RVBreakItem.h"
#include "engine/document/RVGraphicItem.h"
#include "engine/document/RVLabelItem.h"
#include "engine/document/RVLayoutInfo.h"
#include "engine/document/RVNoteItems.h"
#include "engine/document/RVSavingData.h"
#include "engine/document/RVTextItems.h"
#include "engine/foundation/RVClasses.h"
#include "engine/foundation/RVFMisc.h"
#include "engine/styles/StyleTemplate.h"
#include "engine/tables/RVTable.h"
#include "formats/xml/RVXMLComponent.h"
#include "platform/base/IniFiles.h"
#include "platform/base/NLS.h"
#include "platform/graphics/Gif.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Jpeg.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/Png.h"
#include "platform/graphics/WicImage.h"
#include "support/PhotoSamples.h"

namespace fs = std::filesystem;

namespace {

fs::path Root;

std::string Bytes(TMemoryStream& ms) {
  return std::string(static_cast<const char*>(ms.Memory()), static_cast<std::size_t>(ms.GetSize()));
}

std::string Saved(TGraphic& g) {
  TMemoryStream ms;
  g.SaveToStream(ms);
  return Bytes(ms);
}

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void Put(const fs::path& p, const std::string& bytes) {
  std::ofstream(p, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The input, its first half, and a copy with every 7th byte after the first `head` changed.
void Seed(const char* target, const char* name, const std::string& bytes, std::size_t head = 0) {
  const fs::path dir = Root / target;
  fs::create_directories(dir);
  Put(dir / (std::string("valid-") + name), bytes);
  if (bytes.size() > head + 2) {
    Put(dir / (std::string("cut-") + name), bytes.substr(0, head + (bytes.size() - head) / 2));
    std::string flipped = bytes;
    for (std::size_t i = head + 3; i < flipped.size(); i += 7) flipped[i] = static_cast<char>(flipped[i] ^ 0x5A);
    Put(dir / (std::string("flip-") + name), flipped);
  }
}

std::string Mode(int m, const std::string& bytes) { return std::string(1, static_cast<char>(m)) + bytes; }

TBitmap& Sample() {
  static TBitmap b(5, 3);
  static bool done = false;
  if (!done) {
    b.SetPixelFormat(pf24bit);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) b.SetPixel(x, y, static_cast<TColor>(0x102030 * (x + 1) + 0x0F0000 * y));
    done = true;
  }
  return b;
}

void Pictures(const fs::path& fixtures) {
  TBitmap& b = Sample();
  Seed("Bitmap", "24bit.bmp", Mode(0, Saved(b)), 1);
  TBitmap b8;
  b8.Assign(&b);
  b8.SetPixelFormat(pf8bit);
  Seed("Bitmap", "8bit.bmp", Mode(0, Saved(b8)), 1);
  {
    TMemoryStream ms;
    b.WriteData(ms);
    Seed("Bitmap", "sized.bmp", Mode(1, Bytes(ms)), 1);
  }
  Seed("Bitmap", "packed.dib", Mode(2, b8.SaveToDIB()), 1);
  Seed("Bitmap", "pal3x2.bmp", Mode(0, ReadFile(fixtures / "pal3x2.bmp")), 1);

  TIcon icon;
  icon.FromPixels(b.ToPixels());
  Seed("Icon", "5x3.ico", Saved(icon));

  TPngImage png;
  png.Assign(&b);
  Seed("Png", "5x3.png", Saved(png));
  Seed("Png", "rgba3x2.png", ReadFile(fixtures / "rgba3x2.png"));

  TJPEGImage jpeg;
  jpeg.Assign(&b);
  Seed("Jpeg", "5x3.jpg", Mode(0, Saved(jpeg)), 1);
  {
    TMemoryStream ms;
    jpeg.WriteData(ms);
    Seed("Jpeg", "sized.jpg", Mode(1, Bytes(ms)), 1);
  }

  TGIFImage gif;
  gif.Assign(&b);
  Seed("Gif", "5x3.gif", Saved(gif));
  Seed("Gif", "two-frames.gif", ReadFile(fixtures / "two-frames.gif"));

  Seed("Tiff", "rgb2x2.tif", ReadFile(fixtures / "rgb2x2.tif"));
  TWICImage tiff;
  tiff.Assign(&b);
  Seed("Tiff", "5x3.tif", Saved(tiff));

  TMetafile emf;
  {
    TMetafileCanvas c(emf, nullptr);
    c.Brush().SetColor(clRed);
    c.Rectangle(1, 1, 40, 30);
    c.Ellipse(5, 5, 30, 20);
    c.Polygon({{0, 0}, {10, 20}, {20, 5}});
    c.TextOut(3, 3, u"Ab\u0416");
    c.StretchDraw(TRect(0, 0, 10, 10), &b);
  }
  Seed("Metafile", "drawing.emf", Saved(emf));
  emf.SetEnhanced(false);
  Seed("Metafile", "drawing.wmf", Saved(emf));
  Seed("Metafile", "rect.wmf", ReadFile(fixtures / "rect.wmf"));

  // Type detection sees every kind, without the targets' mode bytes.
  Seed("GraphicType", "5x3.bmp", Saved(b));
  Seed("GraphicType", "5x3.ico", Saved(icon));
  Seed("GraphicType", "5x3.png", Saved(png));
  Seed("GraphicType", "5x3.jpg", Saved(jpeg));
  Seed("GraphicType", "5x3.gif", Saved(gif));
  Seed("GraphicType", "rgb2x2.tif", ReadFile(fixtures / "rgb2x2.tif"));
  Seed("GraphicType", "rect.wmf", ReadFile(fixtures / "rect.wmf"));
}

void Components() {
  fuzz::TFuzzPanel root;
  root.SetName(u"Root");
  root.Caption = u"Caption \u0416";
  root.Id = 77;
  auto* a = static_cast<fuzz::TFuzzItem*>(root.Items.Add());
  a->Kind = fuzz::mkRoman;
  a->Start = -40000;
  a->Big = std::int64_t(1) << 40;
  a->Indent = 12.625L;
  a->Ratio = 0.5f;
  a->Flag = true;
  a->Text = u"item \"1\"";
  a->Bytes = "bytes";
  a->Data = std::string("\0\1\2\xFF", 4);
  a->Font.Name = u"Times";
  a->Font.Style = {fuzz::moLegal};
  root.Items.Add();
  auto* child = new fuzz::TFuzzPanel(&root);
  child->SetName(u"Child");
  child->Caption = u"inner";
  root.Children.push_back(child);
  root.Picture.SetGraphic(&Sample());

  TMemoryStream ms;
  TWriter(ms).WriteRootComponent(&root);
  Seed("ComponentStream", "panel-made", Mode(0, Bytes(ms)), 1);
  Seed("ComponentStream", "panel-into", Mode(1, Bytes(ms)), 1);
  TMemoryStream coll;
  TWriter(coll).WriteCollection(&root.Items);
  Seed("ComponentStream", "items", Mode(2, Bytes(coll)), 1);

  // Document-format primitives: tokens, hexadecimal, sized pictures and components.
  Seed("RVF", "tokens", Mode(0, std::string("\x01") + "5 -12 \"a \"\"q\"\" b\" word 0 \"Normal\" 3 " +
                                    EncodeRVFStringField(false, u"line\r\nbreak")), 2);
  Seed("RVF", "hex", Mode(1, std::string(1, '\0') + AnsiToHex(std::string("\x00\x7F\x80\xFF text", 9))), 2);
  {
    TMemoryStream sized;
    WriteGraphicWithSize(&sized, &Sample());
    Seed("RVF", "sized-picture", Mode(2, std::string(1, '\0') + Bytes(sized)), 2);
  }
  const TRVRawByteString control = HexToAnsi(ControlToHex(&root));
  Seed("RVF", "control", Mode(3, std::string("\x00", 1) + control), 2);
  Seed("RVF", "control-hex", Mode(3, "\x03" + ControlToHex(&root)), 2);
  Seed("RVF", "picture-hex", Mode(4, std::string(1, '\0') + GraphicToHex(&Sample())), 2);
  Seed("RVF", "string", Mode(5, "\xCC" + EncodeRVFString(u"\u041f\u0440\u0438\u0432\u0435\u0442\r\n!")), 2);
}

void Texts() {
  const char16_t* sample = u"Text \u00e9\u00df \u0416\u0448 \u03a9 \u05d0 \u0627 \u0e01 \u65e5\u672c \ud55c \u1ea0";
  struct Cp {
    int index;  // in the target's table
    UINT cp;
  };
  for (Cp c : {Cp{4, CP_UTF8}, Cp{6, 932}, Cp{7, 936}, Cp{8, 949}, Cp{9, 950}, Cp{11, 1251}, Cp{18, 1258},
               Cp{19, 1361}, Cp{5, 874}}) {
    std::string bytes;
    UnicodeToCodePage(c.cp, 0, sample, bytes);
    Seed("CodePage", ("cp" + std::to_string(c.cp)).c_str(), Mode(c.index, std::string(1, '\0') + bytes), 2);
  }
  Seed("CodePage", "cp1258-composite", Mode(18, "\x02" + std::string("Vie\xCC\xA3t a\xEC\xD2")), 2);

  Seed("Ini", "plain.ini",
       "; comment\r\n[First]\r\nKey=Value\r\nNumber=0x1F\r\nFloat=2.5\r\nFlag=1\r\n\r\n[Second]\r\n"
       "  Spaced  =  value with blanks  \r\nNoValue=\r\nline without equals\r\n[First]\r\nKey=again\r\n");
  Seed("Ini", "bom.ini", "\xEF\xBB\xBF[\xC3\xA9t\xC3\xA9]\nname=\xE6\x97\xA5\n");

  // A dictionary's affix file and word list, a zero byte between them.
  Seed("HunspellFlagSets", "long-flags",
       std::string("SET UTF-8\nFLAG long\nPFX Un Y 1\nPFX Un 0 un .\nSFX Ed Y 2\nSFX Ed 0 ed/Ly [^e]\n"
                   "SFX Ed 0 d/Ly e\nSFX Ly Y 1\nSFX Ly 0 ly .\n") +
           '\0' + "4\nmark/UnEd\nbake/Ed po:verb\na\\/b/Ly\ncake st:c/d\tx\n");
  Seed("HunspellFlagSets", "bom-crlf",
       std::string("\xEF\xBB\xBFSET UTF-8\r\nSFX A Y 1\r\nSFX A 0 s/B .\r\n") + '\0' + "1\r\nword/AB\r\n");

  // Style sheets with something in every collection.
  TRVStyle sheet(nullptr);
  sheet.TextStyles()->Add()->SizeDouble = 21;
  TParaInfo* p = sheet.ParaStyles()->Add();
  p->Tabs()->Add()->SetPosition(10);
  p->Border()->Style = rvbTriple;
  TRVListInfo* l = sheet.ListStyles()->Add();
  TRVListLevel* lvl = l->Levels()->Add();
  lvl->ListType = rvlstUpperAlpha;
  lvl->FormatString = u"%0:s.";
  TRVStyleTemplate* t = sheet.StyleTemplates()->Add();
  t->SetName(u"Normal");
  sheet.StyleTemplates()->Add()->SetParentId(t->GetId());

  const fs::path ini = fs::temp_directory_path() / "tavrelo-seed-style.ini";
  fs::remove(ini);
  sheet.SaveINI(Utf8ToUnicode(ini.string()), u"Style");
  Seed("StyleIni", "sheet.ini", ReadFile(ini));
  fs::remove(ini);

  TMemoryStream ms;
  TWriter(ms).WriteRootComponent(&sheet);
  Seed("StyleStream", "sheet", Bytes(ms));
}

// Documents with every item kind the reader knows, in both forms and with a style mapping.
void Documents() {
  TRVStyle sheet(nullptr);
  while (sheet.TextStyles()->Count() < 3) sheet.TextStyles()->Add();
  while (sheet.ParaStyles()->Count() < 2) sheet.ParaStyles()->Add();
  sheet.TextStyles()->Items(1)->SetSize(14);
  TRVPlainRootData doc(&sheet);
  doc.AddNL(u"Plain", 0, 0);
  doc.AddNL(u"second", 0, 0);
  doc.AddNL(u"bold", 1, -1, u"tag");
  doc.AddCheckpoint(u"cp", true);
  auto* tab = new TRVTabItemInfo(&doc);
  tab->Hidden = true;
  tab->SetSameAsPrev(true);
  doc.AddItem(u"", tab);
  doc.AddBreak(2, rvbsDotted, 0x0000FF);
  doc.AddItem(u"label", new TRVLabelItemInfo(&doc, 2, u"label"));
  doc.AddItem(u"", new TRVSeqItemInfo(&doc, u"Figure", rvseqDecimal, 0, 1, false));
  auto* foot = new TRVFootnoteItemInfo(&doc);
  foot->GetDocument()->AddNL(u"note", 0, 0);
  foot->GetDocument()->AddItem(u"", new TRVNoteReferenceItemInfo(foot->GetDocument()));
  doc.AddItem(u"", foot);
  auto* box = new TRVTextBoxItemInfo(&doc);
  box->BoxProperties.Border.Color = 0x0000FF;
  box->BoxPosition.HorizontalAnchor = rvhanPage;
  box->GetDocument()->AddNL(u"box", 1, 1);
  doc.AddItem(u"", box);
  doc.AddItem(u"", new TRVSidenoteItemInfo(&doc));
  doc.AddItem(u"", new TRVEndnoteItemInfo(&doc));
  doc.AddNL(u"last", 2, 1);
  for (bool binary : {false, true}) {
    TRVFOptions& o = doc.GetRootProperties()->RVFOptions;
    binary ? o.Include(rvfoSaveBinary) : o.Exclude(rvfoSaveBinary);
    TMemoryStream ms;
    doc.SaveRVFToStream(&ms, false, clNone, nullptr, nullptr, true);
    Seed("RVFDoc", binary ? "doc-binary" : "doc-hex", Mode(binary ? 4 : 0, Bytes(ms)), 1);
    Seed("RVFDoc", binary ? "insert-binary" : "insert-hex", Mode(binary ? 12 : 9, Bytes(ms)), 1);
  }
  Seed("RVFDoc", "unknown-kind", Mode(1, "-8 1 3 2\r\n-150 2 0 0 0 0\r\nx\r\ny\r\n5 1 7 8 3 0\r\n6100\r\n"), 1);
  // The document-level records: template names, a background without a picture, document
  // objects (none registered: the collection is empty), a layout, a marker state and an extra
  // document, in both forms.
  {
    TRVPlainRootData header(&sheet);
    header.AddNL(u"header", 0, 0);
    TRVDataRootProperties* rp = doc.GetRootProperties();
    rp->UseStyleTemplates = true;
    rp->GetExtraDocumentsList()->AddObject(u"header", &header);
    sheet.StyleTemplates()->Add()->SetName(u"Normal");
    for (TRVFOption o : {rvfoSaveBack, rvfoSaveLayout, rvfoSaveStyleTemplatesOnlyNames}) rp->RVFOptions.Include(o);
    TRVLayoutInfo layout;
    layout.LeftMargin = 5;
    for (bool binary : {false, true}) {
      TRVFOptions& o = rp->RVFOptions;
      binary ? o.Include(rvfoSaveBinary) : o.Exclude(rvfoSaveBinary);
      TMemoryStream ms;
      doc.SaveRVFToStream(&ms, false, 0x00FF00, nullptr, &layout, true);
      Seed("RVFDoc", binary ? "records-binary" : "records-hex", Mode(binary ? 36 : 32, Bytes(ms)), 1);
      Seed("RVFDoc", binary ? "editor-binary" : "editor-hex", Mode(binary ? 68 : 64, Bytes(ms)), 1);
    }
    Seed("RVFDoc", "background-and-markers",
         Mode(32, "-8 1 3 2\r\n-7 2 0 0 0 0 2 255\r\nTBitmap\r\n424D00\r\n-9 2 0 0 0 0 6\r\n\r\n"
                  "00000000010000000000000000000000000000000000000000\r\n-9 2 0 0 0 0 10\r\n\r\n0E00\r\n"
                  "0 1 0 8 3 0\r\n6100\r\n"),
         1);
    rp->SetExtraDocumentsList(nullptr);
  }
}

// Documents holding tables: a 3x3 table with a merged cell, a picture, a nested table and row
// properties, in both forms; a table record made of a huge grid count.
void TableDocuments() {
  TRVStyle sheet(nullptr);
  while (sheet.TextStyles()->Count() < 3) sheet.TextStyles()->Add();
  while (sheet.ParaStyles()->Count() < 2) sheet.ParaStyles()->Add();
  TRVPlainRootData doc(&sheet);
  doc.AddNL(u"before", 0, 0);
  auto table = TRVTableItemInfo::CreateEx(3, 3, &doc);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      table->GetCells(r, c)->Clear();
      table->GetCells(r, c)->AddNL(u"cell", (r + c) % 3, 0);
    }
  table->GetRows()->MergeCells(0, 0, 2, 2, true, true);
  table->GetRows()->GetRow(1)->FVAlign = rvcBottom;
  table->GetRows()->GetRow(2)->FPageBreakBefore = true;
  table->SetColor(rvtcOddRowsColor, 0x00FFEE);
  TRVTableCellData* cell = table->GetCells(1, 2);
  cell->AddItem(u"pic", new TRVGraphicItemInfo(cell, std::unique_ptr<TGraphic>(new TBitmap(2, 2)), rvvaBaseline));
  TRVTableCellData* outer = table->GetCells(2, 2);
  auto inner = TRVTableItemInfo::CreateEx(1, 2, outer);
  outer->AddItem(u"", inner.release());
  doc.AddItem(u"", table.release());
  doc.AddNL(u"after", 1, 1);
  for (bool binary : {false, true}) {
    TRVFOptions& o = doc.GetRootProperties()->RVFOptions;
    binary ? o.Include(rvfoSaveBinary) : o.Exclude(rvfoSaveBinary);
    TMemoryStream ms;
    doc.SaveRVFToStream(&ms, false, clNone, nullptr, nullptr, true);
    Seed("RVFDoc", binary ? "table-binary" : "table-hex", Mode(binary ? 4 : 0, Bytes(ms)), 1);
    Seed("RVFDoc", binary ? "table-insert-binary" : "table-insert-hex", Mode(binary ? 12 : 9, Bytes(ms)), 1);
  }
}

// XML documents as the XML writer makes them: styles, every common item kind, a table with merged
// cells and a nested one, notes and a text box, a picture inline; in each loading mode.
void XMLDocuments() {
  TRVStyle sheet(nullptr);
  while (sheet.TextStyles()->Count() < 3) sheet.TextStyles()->Add();
  while (sheet.ParaStyles()->Count() < 2) sheet.ParaStyles()->Add();
  sheet.TextStyles()->Items(1)->Style.Include(fsBold);
  sheet.ParaStyles()->Items(1)->LeftIndent = 20;
  TRVPlainRootData doc(&sheet);
  doc.AddNL(u"Text & <markup>", 0, 0);
  doc.AddNL(u"bold", 1, -1);
  doc.GetItem(1)->SetSameAsPrev(true);
  doc.AddCheckpoint(u"cp", true);
  doc.AddBreak(2, rvbsDotted, 0x0000FF);
  doc.AddItem(u"label", new TRVLabelItemInfo(&doc, 2, u"label"));
  doc.AddItem(u"", new TRVSeqItemInfo(&doc, u"Figure", rvseqDecimal, 0, 0, false));
  doc.AddItem(u"pic", new TRVGraphicItemInfo(&doc, std::unique_ptr<TGraphic>(new TBitmap(2, 2)), rvvaBaseline));
  auto* foot = new TRVFootnoteItemInfo(&doc);
  foot->GetDocument()->AddItem(u"", new TRVNoteReferenceItemInfo(foot->GetDocument()));
  foot->GetDocument()->AddNL(u"note", 0, 0);
  doc.AddItem(u"", foot);
  auto* box = new TRVTextBoxItemInfo(&doc);
  box->GetDocument()->AddNL(u"box", 1, 1);
  doc.AddItem(u"", box);
  auto table = TRVTableItemInfo::CreateEx(2, 3, &doc);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) {
      table->GetCells(r, c)->Clear();
      table->GetCells(r, c)->AddNL(u"cell", 0, 0);
    }
  table->GetRows()->MergeCells(0, 0, 2, 2, true, true);
  TRVTableCellData* outer = table->GetCells(1, 2);
  auto inner = TRVTableItemInfo::CreateEx(1, 2, outer);
  outer->AddItem(u"", inner.release());
  doc.AddItem(u"", table.release());
  doc.AddNL(u"last", 0, 1);
  TXMLTree tree(u"UTF-8");
  TXMLTag* root = tree.Items.AddTag("rvxml", &tree, &tree, false);
  TRVXMLWriteContext ctx;
  ctx.Style = &sheet;
  WriteDocumentDataToXML(&doc, root, ctx, true, true, true);
  TMemoryStream ms;
  tree.SaveToStream(ms, true);
  const std::string xml = Bytes(ms);
  Seed("XMLDoc", "replace", Mode(1, xml), 1);
  Seed("XMLDoc", "merge-insert", Mode(2 | 8, xml), 1);
  Seed("XMLDoc", "map-units", Mode(3 | 4, xml), 1);
  Seed("XMLDoc", "ignore", Mode(0, xml), 1);
}

// A photograph as the readers meet it: noise that does not compress, past their 64 KB buffers
// (a PNG of 72 KB, a JPEG and a GIF of about 80 KB, a bitmap of 170 KB), alone for the picture
// targets and in a document of each format: RTF with the picture as digits and as binary data, a page with it as
// Base64 in the location, the native format in both forms, and XML; a metafile holding a photograph,
// and RTF picture data one byte past the reader's buffer.
void Photos() {
  const std::string png = photo_samples::NoisePng(160, 150);
  Seed("Png", "photo.png", png);
  Seed("Jpeg", "photo.jpg", Mode(0, photo_samples::NoiseJpeg(200, 200)), 1);
  {
    TBitmap bmp;
    bmp.FromPixels(photo_samples::Noise(240, 240, 3));
    bmp.SetPixelFormat(pf24bit);
    Seed("Bitmap", "photo.bmp", Mode(0, Saved(bmp)), 1);
    TGIFImage gif;
    gif.Assign(&bmp);
    Seed("Gif", "photo.gif", Saved(gif));
  }
  TRVStyle sheet(nullptr);
  while (sheet.TextStyles()->Count() < 3) sheet.TextStyles()->Add();
  while (sheet.ParaStyles()->Count() < 2) sheet.ParaStyles()->Add();
  TRVPlainRootData doc(&sheet);
  doc.SetFlags(doc.GetFlags() + rvflRoot);
  doc.AddNL(u"A photo:", 0, 0);
  doc.AddItem(u"photo", new TRVGraphicItemInfo(&doc, photo_samples::PictureOf(png), rvvaBaseline));
  doc.AddNL(u"after it", 1, 1);
  for (const bool binary : {false, true}) {
    TRVDataRootProperties* rp = doc.GetRootProperties();
    binary ? rp->RTFOptions.Include(rvrtfSavePicturesBinary) : rp->RTFOptions.Exclude(rvrtfSavePicturesBinary);
    TMemoryStream rtf;
    TRVRTFSavingData data;
    doc.SaveRTFToStream(&rtf, /*SelectionOnly=*/false, 0, clWindow, nullptr, &data, rvrtfdtMain,
                        /*CompleteDocument=*/true, /*HiddenParent=*/false);
    Seed("RTF", binary ? "photo-binary.rtf" : "photo.rtf", Bytes(rtf));
    Seed("RTFDoc", binary ? "photo-binary.rtf" : "photo.rtf", Mode(2 | 8, Bytes(rtf)), 1);
    binary ? rp->RVFOptions.Include(rvfoSaveBinary) : rp->RVFOptions.Exclude(rvfoSaveBinary);
    TMemoryStream rvf;
    doc.SaveRVFToStream(&rvf, /*SelectionOnly=*/false, clNone, nullptr, nullptr, /*Root=*/true);
    Seed("RVFDoc", binary ? "photo-binary" : "photo-hex", Mode(binary ? 4 : 0, Bytes(rvf)), 1);
  }
  Seed("HTMLImport", "photo.html",
       Mode(1 | 64, "<html><body><p>A photo: <img src=\"data:image/png;base64," +
                        photo_samples::Base64(png, /*Lines=*/true) + "\"> after it</p></body></html>"),
       1);
  // The photograph as the one bitmap of a metafile, as other programs keep one (a bitmap of 68 KB):
  // both forms alone, and in RTF as a Windows metafile.
  {
    TBitmap bmp;
    bmp.FromPixels(photo_samples::Noise(130, 130, 4));
    TMetafile mf;
    {
      TMetafileCanvas c(mf, nullptr);
      c.StretchDraw(TRect(0, 0, 130, 130), &bmp);
    }
    Seed("Metafile", "photo.emf", Saved(mf));
    mf.SetEnhanced(false);
    const std::string wmf = Saved(mf);
    Seed("Metafile", "photo.wmf", wmf);
    constexpr std::size_t PlaceableHeader = 22;
    Seed("RTFDoc", "photo-wmf.rtf",
         Mode(2 | 8, "{\\rtf1 A photo:{\\pict\\wmetafile8\\picw3440\\pich3440 " +
                         photo_samples::Hex(wmf.substr(PlaceableHeader)) + "}after it}"),
         1);
  }
  // Picture data one byte past the reader's decoding buffer.
  Seed("RTF", "picture-65537.rtf",
       "{\\rtf1 {\\pict\\pngblip " + photo_samples::Hex(photo_samples::PngOfSize(65537)) + "}after it}");
  TXMLTree tree(u"UTF-8");
  TRVXMLWriteContext ctx;
  ctx.Style = &sheet;
  WriteDocumentDataToXML(&doc, tree.Items.AddTag("rvxml", &tree, &tree, /*UTF8=*/false), ctx, /*SaveStyles=*/true,
                         /*SaveStyleNames=*/true, /*SaveDocParameters=*/true);
  TMemoryStream xml;
  tree.SaveToStream(xml, /*Tabs=*/true);
  Seed("XMLDoc", "photo", Mode(1, Bytes(xml)), 1);
}

// The draw items of a formatted document as the formatting stream keeps them: an empty list and
// one of every kind with the items' own blocks.
void FormattingStreams() {
  fuzz::TFormattingStreamDoc doc;
  TRVDrawLines lines;
  TMemoryStream empty;
  lines.SaveToStream(&empty, doc.Items());
  Seed("FormattingStream", "empty", Bytes(empty));
  fuzz::FillFormattingStreamLines(lines);
  TMemoryStream every;
  lines.SaveToStream(&every, doc.Items());
  Seed("FormattingStream", "every-kind", Bytes(every), 4);
  lines.FreeAll();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus root, e.g. tests/data/fuzz>\n", argv[0]);
    return 2;
  }
  Root = argv[1];
  LLVMFuzzerInitialize(&argc, &argv);
  fuzz::RegisterStreamFixtures();
  Pictures(Root / ".." / "pictures");
  Components();
  Texts();
  Documents();
  TableDocuments();
  XMLDocuments();
  Photos();
  FormattingStreams();
  return 0;
}
