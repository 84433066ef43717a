// Page 1 of an RTF written in the style of a common office suite (a header, a footer with a page
// field, a table with merged cells, thin borders and cell padding, a hyperlink, a footnote and a
// picture), opened the way the program opens a file and compared with that suite's own rendering
// of the same file. The rendering is kept as the places that hold ink (office_page.ink, beside the
// RTF; see make_samples.sh for how it is made), so that the comparison runs without the suite:
// the two may differ in their fonts' shapes, not in what is on the page or where.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/document/RVGraphicItem.h"
#include "engine/document/RVNoteItems.h"
#include "engine/layout/DrawLines.h"
#include "engine/tables/RVTable.h"
#include "engine/tables/RVTableCellData.h"
#include "engine/viewer/RVRootData.h"
#include "formats/rtf/RVRTFProps.h"
#include "pagelayout/SRVNotes.h"
#include "pagelayout/SRVStartUp.h"
#include "pagelayout/SclRView.h"
#include "platform/base/Classes.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Pictures.h"
#include "platform/graphics/Png.h"
#include "platform/ui/ExtCtrls.h"
#include "support/RTFSample.h"

namespace {

const std::string DataDir = std::string(TAVRELO_TEST_DATA) + "/pagelayout/";

int R(std::uint32_t P) { return static_cast<int>((P >> 16) & 0xFF); }
int G(std::uint32_t P) { return static_cast<int>((P >> 8) & 0xFF); }
int B(std::uint32_t P) { return static_cast<int>(P & 0xFF); }
bool Ink(std::uint32_t P) { return std::min({R(P), G(P), B(P)}) < 200; }
// Black or dark grey: text and borders.
bool Dark(std::uint32_t P) { return std::max({R(P), G(P), B(P)}) < 110; }
// The picture's strong colours (not the hyperlink's navy nor its softened edges, whose red and
// green are alike).
bool Coloured(std::uint32_t P) {
  return std::max({R(P), G(P), B(P)}) >= 150 && std::max({R(P), G(P), B(P)}) - std::min({R(P), G(P), B(P)}) > 100 &&
         std::abs(R(P) - G(P)) > 30;
}
// The hyperlink's navy text and underline.
bool Navy(std::uint32_t P) { return B(P) >= 80 && R(P) < 70 && G(P) < 70 && B(P) - R(P) > 50; }

struct TBox {
  int Left = 1 << 30, Top = 1 << 30, Right = -1, Bottom = -1;
  bool Empty() const { return Right < Left; }
  void Add(int x, int y) {
    Left = std::min(Left, x), Top = std::min(Top, y), Right = std::max(Right, x + 1), Bottom = std::max(Bottom, y + 1);
  }
};

// A rule: a straight run of dark pixels (X or Y across, From..To along).
struct TRule {
  int At, From, To;
};

// Where a page picture at 96 pixels an inch holds ink: the header's and the footer's text (ink
// above the top margin and below the bottom one), the picture, the hyperlink, and the table's
// vertical and horizontal rules (dark runs of at least 40 and 100 pixels; text has none).
struct TPageInk {
  TBox Header, Footer, Picture, Link;
  std::vector<TRule> VRules, HRules;

  TPageInk() = default;
  TPageInk(const TPixelImage& P, int Margin) {
    for (int y = 0; y < P.Height; ++y)
      for (int x = 0; x < P.Width; ++x) {
        const std::uint32_t p = P.At(x, y);
        if (Ink(p) && y < Margin) Header.Add(x, y);
        if (Ink(p) && y >= P.Height - Margin) Footer.Add(x, y);
        if (Coloured(p)) Picture.Add(x, y);
        if (Navy(p)) Link.Add(x, y);
      }
    auto runs = [&](bool vertical, int minLength, std::vector<TRule>& out) {
      const int across = vertical ? P.Width : P.Height, along = vertical ? P.Height : P.Width;
      for (int a = 0; a < across; ++a) {
        int start = -1;
        for (int b = 0; b <= along; ++b) {
          const bool dark = b < along && Dark(vertical ? P.At(a, b) : P.At(b, a));
          if (dark && start < 0) start = b;
          if (!dark && start >= 0) {
            if (b - start >= minLength) {
              // A rule two device pixels thick is one rule.
              if (!out.empty() && out.back().At == a - 1 && std::abs(out.back().From - start) <= 2)
                out.back().To = std::max(out.back().To, b);
              else
                out.push_back({a, start, b});
            }
            start = -1;
          }
        }
      }
    };
    runs(true, 40, VRules);
    runs(false, 100, HRules);
    // Only the table's horizontal rules: the footnote separator's length is each program's own.
    int top = 1 << 30, bottom = -1;
    for (const TRule& r : VRules) top = std::min(top, r.From), bottom = std::max(bottom, r.To);
    std::erase_if(HRules, [&](const TRule& r) { return r.At < top - 3 || r.At > bottom + 3; });
  }

  std::string Text() const {
    std::ostringstream s;
    auto box = [&](const char* name, const TBox& b) {
      s << name << ' ' << b.Left << ' ' << b.Top << ' ' << b.Right << ' ' << b.Bottom << '\n';
    };
    box("header", Header);
    box("footer", Footer);
    box("picture", Picture);
    box("link", Link);
    for (const TRule& r : VRules) s << "vrule " << r.At << ' ' << r.From << ' ' << r.To << '\n';
    for (const TRule& r : HRules) s << "hrule " << r.At << ' ' << r.From << ' ' << r.To << '\n';
    return s.str();
  }

  static TPageInk Read(const std::string& Path) {
    TPageInk k;
    std::ifstream in(Path);
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream s(line);
      std::string name;
      s >> name;
      if (name == "vrule" || name == "hrule") {
        TRule r{};
        s >> r.At >> r.From >> r.To;
        (name == "vrule" ? k.VRules : k.HRules).push_back(r);
      } else {
        TBox b;
        s >> b.Left >> b.Top >> b.Right >> b.Bottom;
        (name == "header" ? k.Header : name == "footer" ? k.Footer : name == "picture" ? k.Picture : k.Link) = b;
      }
    }
    return k;
  }
};

// Rules of Got matching each of Want's within Tolerance pixels across and along.
void ExpectRules(const std::vector<TRule>& Want, const std::vector<TRule>& Got, int Tolerance, const char* Kind) {
  for (const TRule& w : Want) {
    const bool found = std::any_of(Got.begin(), Got.end(), [&](const TRule& g) {
      return std::abs(g.At - w.At) <= Tolerance && std::abs(g.From - w.From) <= Tolerance &&
             std::abs(g.To - w.To) <= Tolerance;
    });
    EXPECT_TRUE(found) << Kind << " at " << w.At << " from " << w.From << " to " << w.To << " is missing";
  }
  EXPECT_EQ(Got.size(), Want.size()) << Kind << "s";
}

// Boxes that agree in place, and in size as far as fonts may differ (Slack pixels, a twentieth of
// the width).
void ExpectBox(const TBox& Want, const TBox& Got, int Slack, const char* Name) {
  SCOPED_TRACE(Name);
  ASSERT_FALSE(Want.Empty());
  ASSERT_FALSE(Got.Empty()) << "nothing drawn";
  EXPECT_NEAR(Got.Left, Want.Left, Slack);
  EXPECT_NEAR(Got.Top, Want.Top, Slack);
  EXPECT_NEAR(Got.Bottom, Want.Bottom, Slack);
  const int widthSlack = Slack + (Want.Right - Want.Left) / 20;
  EXPECT_NEAR(Got.Right - Got.Left, Want.Right - Want.Left, widthSlack);
}

struct OfficePage : ::testing::Test {
  TPanel Host{nullptr};
  std::unique_ptr<TSViroZereEdit> SRV;
  void SetUp() override {
    RegisterPageLayout();
    // Tall enough for a whole A4 page at 100 %.
    Host.SetBounds(0, 0, 900, 1250);
    SRV = std::make_unique<TSViroZereEdit>(nullptr);
    SRV->SetParent(&Host);
    SRV->SetBounds(0, 0, 900, 1250);
    // The program's style sheet counts in twips: the RTF's lengths (a 113-twip cell padding) keep
    // their fractions of a pixel.
    SRV->ConvertToTwips();
  }
  // The program's road: the file read with its own styles and page settings before the window
  // shows, then the pages formatted.
  void Open(const std::string& File) {
    TCustomViroZereEdit& V = *SRV->GetViroZereEdit();
    auto* props = dynamic_cast<TRVRTFReaderProperties*>(V.GetRTFReadProperties());
    ASSERT_NE(props, nullptr);
    props->SetTextStyleMode(rvrsAddIfNeeded);
    props->SetParaStyleMode(rvrsAddIfNeeded);
    props->SetReadDocParameters(/*Value=*/true);
    ASSERT_TRUE(V.LoadRTF(Utf8ToUnicode(DataDir + File)));
    Host.HandleNeeded();
    SRV->HandleNeeded();
    SRV->Format();
  }
  // The same from RTF in memory.
  void OpenText(const std::string& RTF) {
    TCustomViroZereEdit& V = *SRV->GetViroZereEdit();
    auto* props = dynamic_cast<TRVRTFReaderProperties*>(V.GetRTFReadProperties());
    ASSERT_NE(props, nullptr);
    props->SetTextStyleMode(rvrsAddIfNeeded);
    props->SetParaStyleMode(rvrsAddIfNeeded);
    props->SetReadDocParameters(/*Value=*/true);
    TMemoryStream in;
    in.WriteBuffer(RTF.data(), static_cast<std::int64_t>(RTF.size()));
    in.SetPosition(0);
    ASSERT_TRUE(V.LoadRTFFromStream(&in));
    Host.HandleNeeded();
    SRV->HandleNeeded();
    SRV->Format();
  }
  // Page 1 as the view shows it at Zoom percent: the part of the client area's buffer it covers.
  TPixelImage ViewedPage(int Zoom) {
    // The view's own marks (the margins' corners, the printer's printable area) in the page's
    // colour: only the document's ink is compared.
    SRV->GetPageProperty()->BorderPenColor = clWhite;
    SRV->GetPageProperty()->PrintableAreaPenColor = clNone;
    SRV->GetViewProperty()->SetZoomPercent(static_cast<float>(Zoom));
    SRV->UpdateRect(SRV->Pages.ClientRect);
    SRV->bClientRect->Flush();
    const TRect r = SRV->Pages.GetPageClientRect(1);
    const TPixelImage all = SRV->bClientRect->ToPixels();
    TPixelImage page;
    page.Resize(r.Width(), r.Height(), 0xFFFFFFFFu);
    for (int y = std::max(0, r.Top); y < std::min(r.Bottom, all.Height); ++y)
      for (int x = std::max(0, r.Left); x < std::min(r.Right, all.Width); ++x)
        page.At(x - r.Left, y - r.Top) = all.At(x, y);
    return page;
  }
  // Page 1 drawn at Zoom percent by the page drawing of thumbnails and printing.
  TPixelImage Page(int Zoom) {
    const int w100 = SRV->GetPageWidth100Pix(), h100 = SRV->GetPageHeight100Pix();
    const int w = w100 * Zoom / 100, h = h100 * Zoom / 100;
    TBitmap b(w, h);
    SRV->DrawPageEx(1, w, h, 0, 0, b.GetCanvas(), TRect(0, 0, w100, h100), /*PageNoVisible=*/true,
                    /*ClipMargins=*/false, /*Printing=*/false, /*UseWordPainters=*/true, /*ForMetafile=*/false, 0);
    b.Flush();
    TPngImage out;
    out.Assign(&b);
    out.SaveToFile(Utf8ToUnicode(std::string(TAVRELO_TEST_OUTPUT) + "/office_page-" + std::to_string(Zoom) + ".png"));
    return b.ToPixels();
  }
};

// To make the reference again from the suite's rendering (see make_samples.sh), run this test
// with TAVRELO_OFFICE_PAGE_PNG naming page 1 of it at 96 dpi: its ink is written beside the RTF.
TEST_F(OfficePage, PageOneHoldsWhatTheOfficeSuiteDrawsWhereItDrawsIt) {
  if (const char* png = std::getenv("TAVRELO_OFFICE_PAGE_PNG"); png && *png) {
    TPngImage img;
    img.LoadFromFile(Utf8ToUnicode(png));
    std::ofstream(DataDir + "office_page.ink")
        << "# Ink of page 1 of office_page.rtf as the office suite renders it at 96 dpi (make_samples.sh)\n"
        << TPageInk(img.ToPixels(), 75).Text();
    GTEST_FAIL() << "reference written to " << DataDir << "office_page.ink: look at it and commit it";
  }
  const TPageInk want = TPageInk::Read(DataDir + "office_page.ink");
  ASSERT_FALSE(want.VRules.empty());
  Open("office_page.rtf");
  const TPixelImage page = Page(100);
  const TPageInk got(page, 75);
  // The header and the whole footer ("FOOTER TEXT, page 1", not a bare number).
  ExpectBox(want.Header, got.Header, 4, "header");
  ExpectBox(want.Footer, got.Footer, 4, "footer");
  ExpectBox(want.Picture, got.Picture, 4, "picture");
  // The hyperlink with its underline and nothing more above or below it.
  ExpectBox(want.Link, got.Link, 3, "link");
  int stray = 0;
  for (int x = want.Link.Left; x < want.Link.Right; ++x)
    for (int y : {want.Link.Top - 5, want.Link.Top - 4, want.Link.Top - 3, want.Link.Bottom + 2, want.Link.Bottom + 3})
      stray += Ink(page.At(x, y));
  EXPECT_EQ(stray, 0) << "lines above or below the hyperlink";
  // Every border of the table where the suite draws it: the outer frame, the merged cells'
  // inner rules, rows as high as their padding makes them.
  ExpectRules(want.VRules, got.VRules, 3, "vertical rule");
  ExpectRules(want.HRules, got.HRules, 3, "horizontal rule");
  // The same in the view, as the window shows it at 100 %.
  const TPixelImage viewed = ViewedPage(100);
  ASSERT_EQ(viewed.Width, page.Width);
  const TPageInk seen(viewed, 75);
  ExpectBox(want.Header, seen.Header, 4, "header in the view");
  ExpectBox(want.Footer, seen.Footer, 4, "footer in the view");
  ExpectRules(want.VRules, seen.VRules, 3, "vertical rule in the view");
  ExpectRules(want.HRules, seen.HRules, 3, "horizontal rule in the view");
}

// Thin borders stay on the page when it is shown smaller: at 60 % every rule of the table is
// still drawn (at least one device pixel wide), where the suite's rules fall at that scale.
TEST_F(OfficePage, ThinBordersStayAtSixtyPercent) {
  const TPageInk want = TPageInk::Read(DataDir + "office_page.ink");
  Open("office_page.rtf");
  for (const bool view : {false, true}) {
    SCOPED_TRACE(view ? "in the view" : "page drawn");
    const TPixelImage page = view ? ViewedPage(60) : Page(60);
    for (const TRule& r : want.VRules) {
      SCOPED_TRACE("vertical rule at " + std::to_string(r.At));
      int found = 0;
      for (int y = r.From * 60 / 100 + 3; y < r.To * 60 / 100 - 3; ++y) {
        bool dark = false;
        for (int x = r.At * 60 / 100 - 3; x <= r.At * 60 / 100 + 3; ++x) dark = dark || Dark(page.At(x, y));
        found += dark;
      }
      EXPECT_GE(found, (r.To - r.From) * 60 / 100 - 8);
    }
    for (const TRule& r : want.HRules) {
      SCOPED_TRACE("horizontal rule at " + std::to_string(r.At));
      int found = 0;
      for (int x = r.From * 60 / 100 + 3; x < r.To * 60 / 100 - 3; ++x) {
        bool dark = false;
        for (int y = r.At * 60 / 100 - 3; y <= r.At * 60 / 100 + 3; ++y) dark = dark || Dark(page.At(x, y));
        found += dark;
      }
      EXPECT_GE(found, (r.To - r.From) * 60 / 100 - 8);
    }
  }
}

// The first words of the line that starts at draw item First (a list marker's text left out).
std::string LineWords(TViroZereRVData* D, int First, int Count) {
  std::u16string line;
  for (int i = First; i < D->DrawItems->Count(); ++i) {
    const TRVDrawLineInfo* d = D->DrawItems->Get(i);
    if (i > First && d->FromNewLine) break;
    if (d->TextLength > 0)
      line += D->GetItem(d->ItemNo)->ItemText.substr(static_cast<std::size_t>(d->Offs - 1),
                                                     static_cast<std::size_t>(d->TextLength));
  }
  std::istringstream in(UnicodeToUtf8(line));
  std::string word, out;
  for (int n = 0; n < Count && in >> word; ++n) out += (n ? " " : "") + word;
  return out;
}

// The first word of the line that starts at draw item First.
std::string FirstWord(TViroZereRVData* D, int First) { return LineWords(D, First, 1); }

// Where the line at draw item First stands: its paragraph's first word and its line in the
// paragraph, counted from 1 ("P15 1").
std::string LinePlace(TViroZereRVData* D, int First) {
  int start = First, line = 1;
  while (start > 0 && !D->DrawItems->Get(start)->FromNewPara) {
    --start;
    if (D->DrawItems->Get(start)->FromNewLine) ++line;
  }
  return FirstWord(D, start) + " " + std::to_string(line);
}

// Documents the suite wrote itself (make_samples.sh) break into the pages it makes of them: its
// body text style (115 % line spacing and space below each paragraph) and its default style in
// a face with a line gap, and one-line paragraphs in a face without one. The suite stacks lines
// at the fonts' own measures with their line gap, and a line's proportional spacing has to fit
// on the page; whole pixels per line put a line more or less on every page (16 paragraphs a page
// where it sets 14 of one to six lines).
TEST_F(OfficePage, PagesBreakWhereTheOfficeSuiteBreaksThem) {
  for (const std::string name : {"office_body", "office_plain", "office_lines"}) {
    SCOPED_TRACE(name);
    std::vector<std::string> want;  // "P15 1": paragraph P15, its first line
    std::ifstream starts(DataDir + name + ".starts");
    for (std::string line; std::getline(starts, line);) {
      std::istringstream fields(line);
      std::string para, number;
      if (!line.empty() && line[0] != '#' && fields >> para >> number) want.push_back(para + " " + number);
    }
    ASSERT_FALSE(want.empty());
    SetUp();
    Open(name + ".rtf");
    TViroZereRVData* D = SRV->GetViroZereEdit()->GetRVData();
    std::vector<std::string> got;
    for (int page = 1; page <= SRV->GetPageCount(); ++page)
      got.push_back(LinePlace(D, SRV->GetPageFirstDrawItem(page, /*UsePrintRange=*/false)));
    EXPECT_EQ(got, want);
  }
}

// A list item's line is as high as the same line of text without its marker: the marker's text
// starts the line with its font's line gap and the fractions of its ascent and descent, as a
// line of text does. The suite sets 63 items of a numbered list in Arial 10 pt on the first page,
// as many as plain paragraphs; a marker's line in whole pixels put 64 there.
TEST_F(OfficePage, ListItemsStackAsTheirText) {
  Open("office_list.rtf");
  TViroZereRVData* D = SRV->GetViroZereEdit()->GetRVData();
  ASSERT_EQ(SRV->GetPageCount(), 2);
  EXPECT_EQ(LinePlace(D, SRV->GetPageFirstDrawItem(2, /*UsePrintRange=*/false)), "C064 1");
}

// The generated sample of the benchmarks (seed 7; its first pages are those of its 300-page
// form) breaks its first pages where the suite breaks them: paragraphs mixing fonts and sizes,
// headings kept with the next paragraph, lists, footnotes and a table. Further on the two part:
// the suite sets a footnote's lines at its paragraph style's size with its spacing and no
// separator where the file gives the note's own size and a superscript number, and a list
// item's number in the font of the item's first character where the file gives the number's
// font, so that the 300-page sample is 363 pages here and 364 there.
// To make the reference again (see make_samples.sh), run this test with
// TAVRELO_GENERATED_SAMPLE_RTF naming a file: the sample is written there.
TEST_F(OfficePage, GeneratedSampleBreaksItsFirstPagesWhereTheSuiteDoes) {
  const std::string rtf = GenerateRTFSample({.Seed = 7, .Pages = 8});
  if (const char* out = std::getenv("TAVRELO_GENERATED_SAMPLE_RTF"); out && *out) {
    std::ofstream(out, std::ios::binary) << rtf;
    GTEST_FAIL() << "sample written to " << out;
  }
  std::vector<std::string> want;  // the first three words of each page's first line
  std::ifstream starts(DataDir + "generated_sample.starts");
  for (std::string line; std::getline(starts, line);)
    if (!line.empty() && line[0] != '#') want.push_back(line);
  ASSERT_GE(want.size(), 7u);
  OpenText(rtf);
  TViroZereRVData* D = SRV->GetViroZereEdit()->GetRVData();
  ASSERT_GE(SRV->GetPageCount(), 7);
  for (int page = 1; page <= 7; ++page)
    EXPECT_EQ(LineWords(D, SRV->GetPageFirstDrawItem(page, /*UsePrintRange=*/false), 3),
              want[static_cast<std::size_t>(page - 1)])
        << "page " << page;
}

// Every page shows its first line where the suite does: the baseline a line gap and an ascent
// below the top margin (Liberation Serif 12 pt: 14.94 pixels below 2 cm, 90.53 pixels from the
// page's top), the first page as the pages after it, not a pixel lower for the gap its first line
// took above its text.
TEST_F(OfficePage, EveryPageShowsItsFirstLineWhereTheSuiteDoes) {
  Open("office_body.rtf");
  TViroZereRVData* D = SRV->GetViroZereEdit()->GetRVData();
  ASSERT_EQ(SRV->GetPageCount(), 5);
  for (int page = 1; page <= SRV->GetPageCount(); ++page) {
    SCOPED_TRACE("page " + std::to_string(page));
    const TSRVPageRecord& r = SRV->Pages.Records[static_cast<std::size_t>(page - 1)];
    const TRVDrawLineInfo* first = D->DrawItems->Get(r.StartDrawItemNo);
    ASSERT_TRUE(first->FromNewLine);
    const int baseline = first->BaseLine - r.Band.Top + SRV->Pages.GetHeaderOffs(page);
    EXPECT_NEAR(baseline, 90.53, 1.0);
  }
}

// A letter as the suite writes it from its letter template (tests/data/rtf/suite): the logo's box
// stands where the suite draws it, in the wide left margin beside the text's top (its offset
// counted from the text column, not from the right-aligned address it is anchored at), and the
// letter's text runs over the whole text column (2551 twips from the left edge to 1134 twips from
// the right one: pixels 170 to 719), not in a narrow column at the page's right edge.
TEST_F(OfficePage, LettersLogoBoxAndTextStandWhereTheSuiteDrawsThem) {
  Open("../rtf/suite/letter_shapes.rtf");
  TViroZereRVData* D = SRV->GetViroZereEdit()->GetRVData();
  TRVTextBoxItemInfo* box = nullptr;
  for (int i = 0; i < D->ItemCount(); ++i)
    if (auto* b = dynamic_cast<TRVTextBoxItemInfo*>(D->GetItem(i))) box = b;
  ASSERT_NE(box, nullptr);
  auto* r = dynamic_cast<TSRVSideNoteInfo*>(TSViroZereEdit::GetNoteRecord(box, /*Create=*/false));
  ASSERT_NE(r, nullptr);
  // The suite: 2551 - 1929 = 622 twips from the left (41.5 pixels), 1418 twips wide (94.5),
  // 1006 + 8 twips from the top (67.6).
  EXPECT_NEAR(r->Coords.Left, 41.5, 2);
  EXPECT_NEAR(r->Coords.Right - r->Coords.Left, 94.5, 2);
  EXPECT_NEAR(r->Coords.Top, 67.6, 2);
  const TPixelImage page = Page(100);
  // From the greeting on: the ink of the body, from the column's left edge to its right one.
  TBox body;
  for (int y = 300; y < page.Height - 100; ++y)
    for (int x = 0; x < page.Width; ++x)
      if (Ink(page.At(x, y))) body.Add(x, y);
  ASSERT_FALSE(body.Empty());
  EXPECT_NEAR(body.Left, 170, 3);
  EXPECT_NEAR(body.Right, 719, 4);
}

// A business card read from its DOCX through the suite (tests/data/rtf/suite): the card and the
// empty label frames beside and below it are boxes set in their lines, one line each as high as a
// card. The card stands at the top of the text area where the suite draws it (567 twips: 37.8
// pixels), not above the page; the frame beside it starts at its right edge, the next line's
// frames below it, so that no white frame covers the card; every box stays on the page.
TEST_F(OfficePage, BusinessCardStandsInItsLineOnThePage) {
  Open("../rtf/suite/card_boxes.rtf");
  ASSERT_EQ(SRV->GetPageCount(), 1);
  TViroZereRVData* D = SRV->GetViroZereEdit()->GetRVData();
  std::vector<TRect> boxes;
  for (int i = 0; i < D->ItemCount(); ++i)
    if (auto* b = dynamic_cast<TRVTextBoxItemInfo*>(D->GetItem(i))) {
      auto* r = dynamic_cast<TSRVSideNoteInfo*>(TSViroZereEdit::GetNoteRecord(b, /*Create=*/false));
      ASSERT_NE(r, nullptr);
      boxes.push_back(r->Coords);
    }
  ASSERT_EQ(boxes.size(), 5U);  // the designer's note, the card, three empty frames
  for (const TRect& b : boxes) {
    EXPECT_GE(b.Left, 0);
    EXPECT_GE(b.Top, 0);
    EXPECT_LE(b.Right, SRV->GetPageWidth100Pix());
    EXPECT_LE(b.Bottom, SRV->GetPageHeight100Pix());
  }
  const TRect& card = boxes[1];
  EXPECT_NEAR(card.Top, 37.8, 2);
  EXPECT_NEAR(card.Left, 56.7, 8);  // the suite's text column; here after the note's anchor mark
  EXPECT_NEAR(card.Height(), 196.6, 2);
  EXPECT_GE(boxes[2].Left, card.Right);
  EXPECT_EQ(boxes[2].Top, card.Top);
  for (int i : {3, 4}) EXPECT_GE(boxes[static_cast<std::size_t>(i)].Top, card.Bottom);
  EXPECT_GE(boxes[4].Left, boxes[3].Right);
}

// A fax read from its DOCX through the suite, the boxes of its top left out: the document asks for
// the larger of two paragraphs' spacings between them ("\htmautsp"), so that it fits on one page as
// the suite sets it; "Subject" and the text below it stand as far apart as there (74.5 points).
TEST_F(OfficePage, FaxTakesTheLargerSpacingBetweenParagraphsAndFitsOnOnePage) {
  Open("../rtf/suite/fax_page.rtf");
  EXPECT_EQ(SRV->GetPageCount(), 1);
  TViroZereRVData* D = SRV->GetViroZereEdit()->GetRVData();
  int subject = -1, text = -1;
  for (int i = 0; i < D->DrawItems->Count(); ++i) {
    const TRVDrawLineInfo* d = D->DrawItems->Get(i);
    if (D->GetItem(d->ItemNo)->StyleNo < 0) continue;
    const TRVUnicodeString t = D->GetItemText(d->ItemNo);
    if (t == u"Subject") subject = d->Top;
    if (t == u"Enter your text here") text = d->Top;
  }
  ASSERT_GE(subject, 0);
  ASSERT_GE(text, 0);
  EXPECT_NEAR(text - subject, 74.5 * 96 / 72, 3);
}

// No box stands outside its page: one whose offsets would put it beyond an edge (above the page's
// top from the first paragraph, left of it, past its right or bottom edge) is held at that edge,
// whole, with its size.
TEST_F(OfficePage, BoxesBeyondThePagesEdgesAreHeldAtThem) {
  OpenText(
      "{\\rtf1\\paperw11906\\paperh16838\\margl1134\\margr1134\\margt1134\\margb1134 "
      "A{\\shp{\\*\\shpinst\\shpleft-3000\\shptop-4000\\shpright-1500\\shpbottom-3000{\\shptxt up\\par}}}"
      "{\\shp{\\*\\shpinst\\shpleft9000\\shptop20000\\shpright12000\\shpbottom21500{\\shptxt down\\par}}}\\par}");
  TViroZereRVData* D = SRV->GetViroZereEdit()->GetRVData();
  std::vector<TRect> boxes;
  for (int i = 0; i < D->ItemCount(); ++i)
    if (auto* b = dynamic_cast<TRVTextBoxItemInfo*>(D->GetItem(i))) {
      auto* r = dynamic_cast<TSRVSideNoteInfo*>(TSViroZereEdit::GetNoteRecord(b, /*Create=*/false));
      ASSERT_NE(r, nullptr);
      boxes.push_back(r->Coords);
    }
  ASSERT_EQ(boxes.size(), 2U);
  const int w = SRV->GetPageWidth100Pix(), h = SRV->GetPageHeight100Pix();
  EXPECT_EQ(boxes[0].Left, 0);
  EXPECT_EQ(boxes[0].Top, 0);
  EXPECT_NEAR(boxes[0].Width(), 1500 / 15.0, 1);
  EXPECT_NEAR(boxes[0].Height(), 1000 / 15.0, 1);
  EXPECT_EQ(boxes[1].Right, w);
  EXPECT_EQ(boxes[1].Bottom, h);
  EXPECT_NEAR(boxes[1].Width(), 3000 / 15.0, 1);
  EXPECT_NEAR(boxes[1].Height(), 1500 / 15.0, 1);
}

// A table reads alike in the main text, in a header, in a footer and in a footnote, as the office
// suite writes it: its cells take their widths from "\cellx" in the units of the editor that shows
// them, a shape's picture is a picture and a shape's text a box that the page places (a note holds
// no box: there the text stands in the cell).
TEST_F(OfficePage, ATableWithShapesReadsAlikeInTheTextTheBandsAndANote) {
  // A 2 x 2 PNG; the suite frames a picture as a shape whose "pib" is the picture, and writes a
  // text box as a shape in the result of a SHAPE field.
  const std::string pict =
      "{\\pict\\pngblip\\picw2\\pich2\\picwgoal600\\pichgoal400 "
      "89504e470d0a1a0a0000000d4948445200000002000000020802000000fdd49a730000001249444154789c63f8cfc0c000c20cff410000"
      "26e806fa12405fcc0000000049454e44ae426082}";
  const std::string picture =
      "{\\shp{\\*\\shpinst\\shpleft0\\shptop0\\shpright600\\shpbottom400{\\sp{\\sn shapeType}{\\sv 75}}"
      "{\\sp{\\sn pib}{\\sv " +
      pict + "}}}}";
  const std::string box =
      "{\\field{\\*\\fldinst SHAPE }{\\fldrslt{\\shp{\\*\\shpinst\\shpleft567\\shptop0\\shpright2266\\shpbottom452"
      "\\shpwr2\\shpbxignore\\shpbyignore{\\sp{\\sn shapeType}{\\sv 202}}{\\sp{\\sn wzName}{\\sv frame}}"
      "{\\shptxt \\pard inbox\\par}}}}}";
  const std::string table = "\\trowd\\trpaddl0\\trpaddr0\\cellx1701\\cellx6803\\pard\\intbl left" + picture +
                            "\\cell\\pard\\intbl right" + box + "\\cell\\row\\pard ";
  const struct {
    const char* Place;
    std::string Body;
    bool Box;
  } cases[] = {
      {"main text", table + "after\\par", true},
      {"header", "{\\header " + table + "after\\par}body\\par", true},
      {"footer", "{\\footer " + table + "after\\par}body\\par", true},
      {"footnote", "body{\\chftn{\\footnote\\pard " + table + "after\\par}}\\par", false},
  };
  const auto textOf = [](TCustomRVData& D) {
    std::u16string r;
    for (int i = 0; i < D.ItemCount(); ++i)
      if (D.GetItem(i)->StyleNo >= 0) r += D.GetItemTextW(i);
    return r;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Place);
    SetUp();
    OpenText(
        "{\\rtf1\\ansi\\paperw11906\\paperh16838\\margl1134\\margr1134\\margt1134\\margb1134{\\fonttbl{\\f0 Arial;}}" +
        c.Body + "}");
    const std::string place = c.Place;
    TCustomRVData* doc = place == "header"   ? SRV->GetRVHeader()->GetRVData()
                         : place == "footer" ? SRV->GetRVFooter()->GetRVData()
                                             : SRV->GetViroZereEdit()->GetRVData();
    if (place == "footnote") {
      TCustomRVData* main = doc;
      doc = nullptr;
      for (int i = 0; i < main->ItemCount() && !doc; ++i)
        if (auto* note = dynamic_cast<TRVFootnoteItemInfo*>(main->GetItem(i))) doc = note->GetDocument();
      ASSERT_NE(doc, nullptr);
    }
    TRVTableItemInfo* table = nullptr;
    for (int i = 0; i < doc->ItemCount() && !table; ++i) table = dynamic_cast<TRVTableItemInfo*>(doc->GetItem(i));
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->RowCount(), 1);
    ASSERT_EQ(table->ColCount(), 2);
    TRVTableCellData* left = table->GetCells(0, 0);
    TRVTableCellData* right = table->GetCells(0, 1);
    EXPECT_EQ(left->GetBestWidth(), 1701);
    EXPECT_EQ(right->GetBestWidth(), 6803 - 1701);
    TRVGraphicItemInfo* pic = nullptr;
    for (int i = 0; i < left->ItemCount() && !pic; ++i) pic = dynamic_cast<TRVGraphicItemInfo*>(left->GetItem(i));
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->ImageWidth, 600);
    EXPECT_EQ(pic->ImageHeight, 400);
    EXPECT_EQ(textOf(*left), u"left");
    TRVTextBoxItemInfo* frame = nullptr;
    for (int i = 0; i < right->ItemCount() && !frame; ++i) frame = dynamic_cast<TRVTextBoxItemInfo*>(right->GetItem(i));
    if (c.Box) {
      ASSERT_NE(frame, nullptr);
      EXPECT_EQ(textOf(*frame->GetDocument()), u"inbox");
      EXPECT_EQ(textOf(*right), u"right");
      auto* r = dynamic_cast<TSRVSideNoteInfo*>(TSViroZereEdit::GetNoteRecord(frame, /*Create=*/false));
      ASSERT_NE(r, nullptr) << "the page places the box";
      EXPECT_NEAR(r->Coords.Width(), (2266 - 567) / 15.0, 1);
    } else {
      EXPECT_EQ(frame, nullptr);
      EXPECT_EQ(textOf(*right), u"rightinbox");
    }
  }
}

}  // namespace
