// Lists from the window system's own keys under an X server: three typed paragraphs made a
// bulleted list in the bullets and numbering gallery (chosen there with the arrow keys and Enter),
// the second indented by the indent command's key, and the screen shows its marker further right;
// then numbered by the numbering key. Saved as RTF and as DOCX, LibreOffice headless (converted to
// flat ODF) reads the same levels, and its text export the same numbers. CTest runs these through
// xvfb-run as test_ui_actions_x11; elsewhere they are skipped (the read-back also without
// LibreOffice, with a message).
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/document/CustomRVData.h"
#include "engine/document/RVMarkerItem.h"
#include "engine/editor/RVEdit.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ListInfo.h"
#include "engine/styles/RVStyle.h"
#include "platform/ui/ActnList.h"
#include "platform/ui/Forms.h"
#include "platform/ui/GuiSession.h"
#include "support/CommandWindowX11.h"
#include "support/FileSums.h"
#include "support/OfficeSuite.h"
#include "support/Patience.h"
#include "support/X11TestUtil.h"
#include "ui/actions/RVAListActions.h"
#include "ui/actions/RVAParaActions.h"
#include "ui/actions/RVAStartUp.h"
#include "ui/actions/dialogs/RVListGallery.h"

namespace lists_x11_test {

using x11_test_util::RunCommand;
using x11_test_util::WaitUntil;

// Prints every paragraph of a flat ODF file that stands in a list as "depth:text", one a line
// (depth 1 for the outer level).
const char* const ReadLevels = R"PY(
import sys
import xml.etree.ElementTree as ET
X = "{urn:oasis:names:tc:opendocument:xmlns:text:1.0}"
root = ET.parse(sys.argv[1]).getroot()
def walk(e, depth):
    for c in e:
        if c.tag == X + "list":
            walk(c, depth + 1)
        elif c.tag == X + "list-item" or c.tag == X + "list-header":
            walk(c, depth)
        elif c.tag in (X + "p", X + "h") and depth > 0:
            print("%d:%s" % (depth, "".join(c.itertext()).strip()))
        else:
            walk(c, depth)
walk(root, 0)
)PY";

struct ListsX11 : CommandWindowX11 {
  std::string Dir;

  void SetUp() override {
    MakeWindow(30, 30, 640, 400);
    if (IsSkipped() || HasFatalFailure()) return;
    char tmpl[] = "/tmp/tavrelo-listsx11-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    Dir = tmpl;
    Sheet.TextStyles()->Items(0)->SetSize(14);
    Form->SetCaption(u"Lists under keys");
    const TShiftState CtrlShift{ssCtrl, ssShift};
    AddCommand<TrvActionParaList>('L', CtrlShift);
    AddCommand<TrvActionParaNumbering>('N', CtrlShift);
    AddCommand<TrvActionIndentInc>('M', CtrlShift);
    ASSERT_TRUE(ShowAndFocus()) << "the editor did not get the keyboard";
  }
  void TearDown() override {
    CommandWindowX11::TearDown();
    if (!Dir.empty()) std::system(("rm -rf '" + Dir + "'").c_str());
  }
  void Keys(const std::string& K) {
    // The actions update while the loop is idle: after a dialog they follow the focus again.
    RunEventLoopFor(150);
    CommandWindowX11::Keys(K);
  }
  // The list level of each paragraph (-1 outside lists) and its text.
  std::vector<std::pair<int, std::u16string>> Paragraphs() {
    std::vector<std::pair<int, std::u16string>> r;
    TCustomRVData* D = Editor->GetRVData();
    for (int i = 0; i < D->ItemCount(); ++i) {
      if (D->IsParaStart(i)) r.push_back({-1, u""});
      if (auto* M = dynamic_cast<TRVMarkerItemInfo*>(D->GetItem(i)))
        r.back().first = M->Level;
      else if (D->GetItemStyle(i) >= 0)
        r.back().second += D->GetItemTextW(i);
    }
    return r;
  }
  // The leftmost dark column of each band of dark rows in the editor's window, top down.
  std::vector<int> InkedLinesLeft() {
    Editor->SetSelectionBounds(0, 0, 0, 0);
    Editor->Invalidate();
    ProcessMessages(100);
    UpdateWindow(Editor->GetHandle());
    TPoint p{0, 0};
    ClientToScreen(Editor->GetHandle(), &p);
    int w = 0, h = 0;
    const std::vector<std::uint32_t> px = GrabScreenPixels(p.X, p.Y, 600, 200, w, h);
    std::vector<int> r;
    bool inBand = false;
    for (int y = 0; y < h; ++y) {
      int left = -1;
      for (int x = 0; x < w && left < 0; ++x) {
        const std::uint32_t c =
            px[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)];
        if (((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) < 300) left = x;
      }
      if (left >= 0 && !inBand) r.push_back(left);
      if (left >= 0 && left < r.back()) r.back() = left;
      inBand = left >= 0;
    }
    return r;
  }
  // Runs soffice once on Files (their names differ), converting each to Format into Dir/out-Ext;
  // false on failure. One run for several files: starting the office takes most of the time.
  bool ConvertAll(const std::vector<std::string>& Files, const std::string& Format, const std::string& Ext) {
    std::string Cmd = "cd '" + Dir + "' && timeout 300 " + OfficeSuiteCommand(Dir + "/profile") +
                      " --headless --convert-to " + Format + " --outdir '" + Dir + "/out-" + Ext + "'";
    for (const std::string& F : Files) Cmd += " '" + F + "'";
    return std::system((Cmd + " > '" + Dir + "/soffice.log' 2>&1").c_str()) == 0;
  }
  // Where ConvertAll put the conversion of File.
  std::string Converted(const std::string& File, const std::string& Ext) const {
    const std::string Base = File.substr(File.rfind('/') + 1, File.rfind('.') - File.rfind('/') - 1);
    return Dir + "/out-" + Ext + "/" + Base + "." + Ext;
  }
  // What LibreOffice reads (converted by ConvertAll to "fodt"): the levels of the list
  // paragraphs ("depth:text" lines).
  std::string ReadBackLevels(const std::string& File) {
    const std::string Fodt = Converted(File, "fodt");
    std::ofstream(Dir + "/levels.py") << ReadLevels;
    if (std::system(("python3 '" + Dir + "/levels.py' '" + Fodt + "' > '" + Dir + "/levels.txt' 2>&1").c_str()) != 0)
      return "<reading failed>";
    return ReadWholeFile(Dir + "/levels.txt");
  }
  // LibreOffice's text export of File (converted by ConvertAll to "txt"): each non-empty line as "indent:text", the indent being the
  // number of leading blanks (a deeper level stands further right) and the text trimmed.
  std::string ReadBackText(const std::string& File) {
    std::string All = ReadWholeFile(Converted(File, "txt"));
    if (All.compare(0, 3, "\xEF\xBB\xBF") == 0) All.erase(0, 3);
    std::istringstream in(All);
    std::string Line, r;
    while (std::getline(in, Line)) {
      const auto b = Line.find_first_not_of(" \t\r");
      if (b == std::string::npos) continue;
      const auto e = Line.find_last_not_of(" \t\r");
      r += std::to_string(b) + ":" + Line.substr(b, e - b + 1) + "\n";
    }
    return r;
  }
};

TEST_F(ListsX11, GalleryBulletsIndentAndNumberingAsTheScreenAndLibreOfficeShow) {
  ASSERT_TRUE(RunCommand("xdotool type --delay 20 first"));
  Keys("Return");
  ASSERT_TRUE(RunCommand("xdotool type --delay 20 second"));
  Keys("Return");
  ASSERT_TRUE(RunCommand("xdotool type --delay 20 third"));
  ASSERT_TRUE(WaitUntil([&] { return Paragraphs().size() == 3 && Paragraphs()[2].second == u"third"; }));
  Editor->SelectAll();

  // The gallery, a real modal window: the arrow key picks the first bulleted entry, Enter is OK.
  std::atomic<bool> done{false};
  std::thread person([&done] {
    if (RunCommand("timeout " + std::to_string(patience::Seconds) +
                   " xdotool search --sync --onlyvisible --name '^Bullets and Numbering$' windowfocus --sync"))
      RunCommand("sleep 0.5; xdotool key --clearmodifiers Right; sleep 0.3; xdotool key --clearmodifiers Return");
    if (!patience::Until([&done] { return done.load(); })) RunCommand("xdotool key Escape");
  });
  Keys("ctrl+shift+l");
  const bool applied = WaitUntil([&] { return Paragraphs()[0].first == 0; });
  done = true;
  person.join();
  ASSERT_TRUE(applied) << "the gallery's choice was not applied";
  for (const auto& [Level, Text] : Paragraphs()) EXPECT_EQ(Level, 0) << UnicodeToUtf8(Text);

  // The second paragraph one level deeper, by the indent key. With no window manager here the
  // keyboard does not come back to the window by itself once the gallery has closed.
  ASSERT_TRUE(RunCommand("timeout " + std::to_string(patience::Seconds) +
                         " xdotool search --sync --onlyvisible --name '^Lists under keys$' windowfocus --sync"));
  SetForegroundWindow(Form->GetHandle());
  Editor->SetFocus();
  ASSERT_TRUE(WaitUntil([&] { return Editor->Focused(); }));
  TCustomRVData* D = Editor->GetRVData();
  int Second = -1;
  for (int i = 0, p = -1; i < D->ItemCount(); ++i)
    if (D->IsParaStart(i) && ++p == 1) Second = i;
  ASSERT_GE(Second, 0);
  Editor->SetSelectionBounds(Second + 1, 1, Second + 1, 1);
  Keys("ctrl+shift+m");
  ASSERT_TRUE(WaitUntil([&] { return Paragraphs()[1].first == 1; }));
  EXPECT_EQ(Paragraphs()[0].first, 0);
  EXPECT_EQ(Paragraphs()[2].first, 0);
  // The screen: the second line's marker stands further right than the other two.
  const std::vector<int> Left = InkedLinesLeft();
  ASSERT_GE(Left.size(), 3u);
  EXPECT_GT(Left[1], Left[0] + 5);
  EXPECT_NEAR(Left[2], Left[0], 2);

  const bool Office = std::system("command -v soffice > /dev/null 2>&1") == 0;
  if (Office) {
    const std::string Rtf = Dir + "/bullets.rtf", Docx = Dir + "/bullets-docx.docx";
    ASSERT_TRUE(Editor->SaveRTF(Utf8ToUnicode(Rtf), false));
    ASSERT_TRUE(Editor->SaveDocX(Utf8ToUnicode(Docx), false));
    ASSERT_TRUE(ConvertAll({Rtf, Docx}, "fodt", "fodt"));
    const std::string Levels = "1:first\n2:second\n1:third\n";
    EXPECT_EQ(ReadBackLevels(Rtf), Levels);
    EXPECT_EQ(ReadBackLevels(Docx), Levels);
  }

  // Numbered by the numbering key: the levels stay, the numbers count per level.
  Editor->SelectAll();
  Keys("ctrl+shift+n");
  ASSERT_TRUE(WaitUntil([&] {
    auto* M = dynamic_cast<TRVMarkerItemInfo*>(D->GetItem(0));
    return M && Sheet.ListStyles()->Items(M->ListNo)->HasNumbering();
  }));
  EXPECT_EQ(Paragraphs()[1].first, 1);
  if (!Office) GTEST_SKIP() << "LibreOffice (soffice) is not installed: the read-back of the saved lists is skipped";
  const std::string Rtf = Dir + "/numbers.rtf", Docx = Dir + "/numbers-docx.docx";
  ASSERT_TRUE(Editor->SaveRTF(Utf8ToUnicode(Rtf), false));
  ASSERT_TRUE(Editor->SaveDocX(Utf8ToUnicode(Docx), false));
  ASSERT_TRUE(ConvertAll({Rtf, Docx}, "fodt", "fodt"));
  ASSERT_TRUE(ConvertAll({Rtf, Docx}, "txt:Text", "txt"));
  const std::string Levels = "1:first\n2:second\n1:third\n";
  for (const std::string& F : {Rtf, Docx}) {
    EXPECT_EQ(ReadBackLevels(F), Levels) << F;
    // The numbers: "1." and "2." on the outer level, "1." again one level deeper.
    const std::string Text = ReadBackText(F);
    std::istringstream in(Text);
    std::vector<std::pair<int, std::string>> Lines;
    for (std::string L; std::getline(in, L);) Lines.push_back({std::stoi(L), L.substr(L.find(':') + 1)});
    ASSERT_EQ(Lines.size(), 3u) << F << ":\n" << Text;
    EXPECT_EQ(Lines[0].second, "1. first") << F;
    EXPECT_EQ(Lines[1].second, "1. second") << F;
    EXPECT_EQ(Lines[2].second, "2. third") << F;
    EXPECT_GT(Lines[1].first, Lines[0].first) << F << ":\n" << Text;
    EXPECT_EQ(Lines[2].first, Lines[0].first) << F;
  }
}

}  // namespace lists_x11_test
