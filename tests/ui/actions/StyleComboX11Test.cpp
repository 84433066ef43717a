// The style-template list in a real window under an X server: a line typed with the window
// system's own keys, "Heading 1" picked in the tool bar's list with the pointer and the keys, and
// the line on the screen changes (pictures before and after are kept under
// test-output/style-combo-x11 for a person to look at, not compared); the style inspector beside
// the window names the template; the document saved as DOCX is read by python-docx and by
// LibreOffice headless with the paragraph in a style of that name (each reader skipped with a
// message when it is not installed). CTest runs this as test_ui_actions_x11; elsewhere it is
// skipped.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/editor/RVEdit.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVStyle.h"
#include "engine/viewer/RVViroZere.h"
#include "platform/graphics/ImageCodecs.h"
#include "platform/graphics/Pictures.h"
#include "platform/ui/Forms.h"
#include "platform/ui/GuiSession.h"
#include "support/OfficeSuite.h"
#include "support/X11TestUtil.h"
#include "ui/actions/RVAStartUp.h"
#include "ui/actions/RVAStyleActions.h"
#include "ui/actions/RVStandardStyles.h"
#include "ui/actions/dialogs/RVStyleInfoForm.h"
#include "ui/actions/dialogs/RVStyleTemplateCombo.h"

namespace style_combo_x11_test {

namespace fs = std::filesystem;
using x11_test_util::RunCommand;
using x11_test_util::WaitUntil;

// The standard output of Command and its exit status.
std::string CommandOutput(const std::string& Command, int& Status) {
  std::string Out;
  FILE* p = popen(Command.c_str(), "r");
  if (!p) {
    Status = -1;
    return Out;
  }
  char Buffer[4096];
  for (std::size_t n; (n = fread(Buffer, 1, sizeof Buffer, p)) > 0;) Out.append(Buffer, n);
  Status = pclose(p);
  return Out;
}

// Prints the style name python-docx gives the paragraph whose text is argv[2].
const char* const DocxParagraphStyle = R"PY(
import sys, docx
for p in docx.Document(sys.argv[1]).paragraphs:
    if p.text == sys.argv[2]:
        print(p.style.name)
)PY";

// Prints the display name of the paragraph style LibreOffice gives the paragraph whose text is
// argv[2] in a flat ODF file: an automatic style stands for its parent, a style without a display
// name is shown by its own name.
const char* const FodtParagraphStyle = R"PY(
import sys
import xml.etree.ElementTree as ET
O = "{urn:oasis:names:tc:opendocument:xmlns:office:1.0}"
T = "{urn:oasis:names:tc:opendocument:xmlns:text:1.0}"
S = "{urn:oasis:names:tc:opendocument:xmlns:style:1.0}"
root = ET.parse(sys.argv[1]).getroot()
def paragraph_styles(parent):
    return {s.get(S + "name"): s for p in root.iter(parent) for s in p.iter(S + "style")
            if s.get(S + "family") == "paragraph"}
automatic = paragraph_styles(O + "automatic-styles")
named = paragraph_styles(O + "styles")
for p in root.iter():
    if p.tag in (T + "p", T + "h") and "".join(p.itertext()).strip() == sys.argv[2]:
        name = p.get(T + "style-name")
        if name in automatic:
            name = automatic[name].get(S + "parent-style-name")
        s = named.get(name)
        print(s.get(S + "display-name") or name if s is not None else name)
)PY";

struct StyleComboX11 : ::testing::Test {
  std::unique_ptr<TForm> Form;
  TComponent Owner{nullptr};
  TRVStyle Sheet{nullptr};
  TViroZereEdit* Editor = nullptr;
  std::unique_ptr<TRVStyleTemplateComboBox> Combo;
  TrvActionStyleInspector* Inspector = nullptr;
  TRVStyleTemplate* Heading1 = nullptr;
  fs::path Dir;
  static constexpr int ComboLeft = 4, ComboTop = 4, ComboWidth = 260, ComboHeight = 30, EditorTop = 44;

  void SetUp() override {
    if (WindowSystemName() != "xcb") GTEST_SKIP() << "needs an X server (CTest entry test_ui_actions_x11)";
    ASSERT_TRUE(RunCommand("command -v xdotool")) << "xdotool is missing: scripts/setup.sh installs it";
    RegisterActions();
    Dir = fs::path(TAVRELO_TEST_OUTPUT) / "style-combo-x11";
    fs::remove_all(Dir);
    fs::create_directories(Dir);
    Sheet.UseSound = false;
    TRVStyleTemplateCollection* Templates = Sheet.StyleTemplates();
    InitStandardStyleTemplate(rvssnNormal, 0, Templates->Add(), nullptr, nullptr, nullptr, &Sheet);
    for (int Level = 1; Level <= 3; ++Level) {
      TRVStyleTemplate* T = Templates->Add();
      InitStandardStyleTemplate(rvssnHeadingN, Level, T, nullptr, nullptr, nullptr, &Sheet);
      if (Level == 1) Heading1 = T;
    }
    Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(20, 20, 700, 360);
    Form->SetCaption(u"Styles under the pointer");
    Editor = new TViroZereEdit(Form.get());
    Editor->SetParent(Form.get());
    Editor->SetBounds(0, EditorTop, 680, 300);
    Editor->SetStyle(&Sheet);
    Editor->SetUseStyleTemplates(/*Value=*/true);
    Editor->AddNL(u"", 0, 0);
    Form->HandleNeeded();
    Combo = std::make_unique<TRVStyleTemplateComboBox>(nullptr);
    Combo->SetParentWindow(Form.get());
    Combo->SetBounds(ComboLeft, ComboTop, ComboWidth, ComboHeight);
    Combo->SetEditor(Editor);
    Combo->SetVisible(true);
    ASSERT_TRUE(x11_test_util::ShowInFront(*Form));
    Editor->Format();
    ProcessMessages(100);
    Editor->SetFocus();
    ASSERT_TRUE(WaitUntil([&] { return Editor->Focused(); })) << "the editor did not get the keyboard";
    Inspector = new TrvActionStyleInspector(&Owner);
    // The inspector stays beside the window, clear of the list and the text.
    Inspector->OnShowing = [](TrvActionCustomInfoWindow*, TfrmRVInfo* F) { F->SetBounds(724, 20, 290, 400); };
  }
  void TearDown() override {
    if (Inspector && Inspector->GetInfoForm()) Inspector->GetInfoForm()->Hide();
    Combo.reset();
    if (Form && Form->HandleAllocated()) ShowWindow(Form->GetHandle(), SW_HIDE);
  }
  // The editor's area on the screen, and its dark pixels (the typed line's ink).
  TPixelImage EditorPicture() {
    Editor->Invalidate();
    ProcessMessages(50);
    UpdateWindow(Editor->GetHandle());
    TPoint p{0, 0};
    ClientToScreen(Editor->GetHandle(), &p);
    TPixelImage Image;
    int w = 0, h = 0;
    const std::vector<std::uint32_t> px = GrabScreenPixels(p.X, p.Y, 660, 120, w, h);
    Image.Resize(w, h);
    for (std::size_t i = 0; i < px.size() && i < Image.Pixels.size(); ++i) Image.Pixels[i] = px[i] | 0xFF000000u;
    return Image;
  }
  static bool Dark(std::uint32_t c) { return ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) < 300; }
  static int Ink(const TPixelImage& Image) {
    int n = 0;
    for (std::uint32_t c : Image.Pixels) n += Dark(c);
    return n;
  }
  // The rows with ink: the height of the drawn line.
  static int InkRows(const TPixelImage& Image) {
    int n = 0;
    for (int y = 0; y < Image.Height; ++y)
      for (int x = 0; x < Image.Width; ++x)
        if (Dark(Image.At(x, y))) {
          ++n;
          break;
        }
    return n;
  }
  void Keep(const TPixelImage& Image, const std::string& Name) const {
    std::ofstream(Dir / (Name + ".png"), std::ios::binary) << EncodePng(Image);
  }
  std::u16string InspectorText() const {
    std::u16string s;
    TViroZere* V = Inspector->GetInfoForm()->Viewer();
    for (int i = 0; i < V->GetItemCount(); ++i)
      if (V->GetItemStyle(i) >= 0) s += V->GetRVData()->GetItemTextW(i);
    return s;
  }
  TRVStyleTemplateId CaretParaTemplate() const {
    return Sheet.ParaStyles()->Items(Editor->GetCurParaStyleNo())->StyleTemplateId;
  }
  static std::string Python() { return fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; }
};

TEST_F(StyleComboX11, PickingHeadingOneChangesTheLineAndTheInspectorAndTheSavedStyle) {
  const std::string Line = "Typed title";
  ASSERT_TRUE(RunCommand("xdotool type --delay 20 '" + Line + "'"));
  ASSERT_TRUE(WaitUntil([&] { return Editor->GetRVData()->GetItemTextW(0) == u"Typed title"; }));
  Inspector->ExecuteTarget(Editor);
  ASSERT_NE(Inspector->GetInfoForm(), nullptr);
  ASSERT_TRUE(WaitUntil([&] { return Inspector->GetInfoForm()->IsShowing(); }));
  EXPECT_EQ(InspectorText().find(u"Heading 1"), std::u16string::npos);
  const TPixelImage Before = EditorPicture();
  Keep(Before, "before");
  ASSERT_GT(Ink(Before), 0) << "the typed line is not on the screen";

  // The list opened by a click on the box; the entry reached with the arrow keys, Enter chooses it.
  int Entry = -1;
  for (int i = 0; i < Combo->ItemCount(); ++i)
    if (Combo->ItemObject(i) == Heading1) Entry = i;
  ASSERT_GE(Entry, 0) << "the short list offers the first heading";
  TPoint At{ComboLeft + ComboWidth / 2, ComboTop + ComboHeight / 2};
  ClientToScreen(Form->GetHandle(), &At);
  ProcessMessages(static_cast<int>(GetDoubleClickTime()) + 50);
  ASSERT_TRUE(RunCommand("xdotool mousemove " + std::to_string(At.X) + " " + std::to_string(At.Y) + " click 1"));
  ASSERT_TRUE(WaitUntil([&] { return Combo->GetDroppedDown(); })) << "the click did not open the list";
  ProcessMessages(200);
  std::string Keys = "Home";
  for (int i = 0; i < Entry; ++i) Keys += " Down";
  ASSERT_TRUE(RunCommand("xdotool key --delay 40 " + Keys + " Return"));
  ASSERT_TRUE(WaitUntil([&] { return CaretParaTemplate() == Heading1->GetId(); }))
      << "the choice was not applied to the caret's paragraph";
  EXPECT_FALSE(Combo->GetDroppedDown());
  EXPECT_EQ(Combo->GetItemIndex(), Entry) << "the box shows the caret's template";
  EXPECT_EQ(Editor->GetRVData()->GetItemTextW(0), u"Typed title");

  const TPixelImage After = EditorPicture();
  Keep(After, "after");
  EXPECT_GT(Ink(After), Ink(Before) * 5 / 4) << "the heading is drawn bolder";
  EXPECT_GT(InkRows(After), InkRows(Before) + 2) << "the heading is drawn larger";
  ASSERT_TRUE(WaitUntil([&] { return InspectorText().find(u"Heading 1") != std::u16string::npos; }))
      << UnicodeToUtf8(InspectorText());
  EXPECT_TRUE(Inspector->GetInfoForm()->IsShowing());

  const fs::path Docx = Dir / "heading.docx";
  ASSERT_TRUE(Editor->SaveDocX(Utf8ToUnicode(Docx.string()), false));
  const std::string Py = Python();
  int Status = 0;
  CommandOutput(Py + " -c 'import docx' 2>/dev/null", Status);
  if (Status == 0) {
    std::ofstream(Dir / "docx_style.py") << DocxParagraphStyle;
    const std::string Style = CommandOutput(
        Py + " '" + (Dir / "docx_style.py").string() + "' '" + Docx.string() + "' '" + Line + "'", Status);
    EXPECT_EQ(Status, 0);
    EXPECT_EQ(Style, "Heading 1\n");
  } else {
    std::cout << "python-docx (python3-docx) is not installed: its read-back was skipped\n";
  }
  if (RunCommand("command -v soffice")) {
    const fs::path Out = Dir / "out";
    ASSERT_TRUE(RunCommand("cd '" + Dir.string() + "' && timeout 300 " + OfficeSuiteCommand(Dir.string() + "/profile") +
                           " --headless --convert-to fodt --outdir '" + Out.string() + "' heading.docx"));
    std::ofstream(Dir / "fodt_style.py") << FodtParagraphStyle;
    const std::string Style = CommandOutput(
        Py + " '" + (Dir / "fodt_style.py").string() + "' '" + (Out / "heading.fodt").string() + "' '" + Line + "'",
        Status);
    EXPECT_EQ(Status, 0);
    EXPECT_EQ(Style, "Heading 1\n");
  } else {
    std::cout << "LibreOffice (soffice) is not installed: its read-back was skipped\n";
  }
}

}  // namespace style_combo_x11_test
