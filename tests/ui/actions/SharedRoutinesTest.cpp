// The shared routines of the actions and the plug-in interfaces: colour names, accelerators and
// dialog titles, popup placement on the screen, border widths, exact-class component lookup, the
// edit-box hook, the message-box hook, the picture folder of an HTML save, file-format components
// and the colour dialog interface over the desktop's colour dialog (its answer scripted).
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/styles/RVStyle.h"
#include "platform/graphics/Pictures.h"
#include "platform/ui/StdDialogs.h"
#include "platform/ui/Widgets.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/RVAPlugins.h"
#include "ui/actions/RVAStartUp.h"

namespace {

struct SharedRoutines : ::testing::Test {
  static void SetUpTestSuite() { RegisterActions(); }
};

constexpr TColor RGBColor(int r, int g, int b) { return static_cast<TColor>(r | (g << 8) | (b << 16)); }

TEST_F(SharedRoutines, ColorDisplayNames) {
  TRVAControlPanel Russian{nullptr};
  Russian.SetLanguage(u"Russian");
  struct Case {
    TColor Color;
    TRVAControlPanel* Panel;
    std::u16string Name;
  } cases[] = {
      {clNone, nullptr, u"Transparent"},
      {clWindow, nullptr, u"Auto"},
      {clBtnFace, nullptr, u"Auto"},
      {RGBColor(18, 52, 86), nullptr, u"RGB(18,52,86)"},
      {RGBColor(0x99, 0x33, 0x00), nullptr, u"Brown"},
      {RGBColor(0xFF, 0xFF, 0xFF), &Russian, GetRVAMessage(rvam_cl_White, &Russian)},
  };
  // The default panel is the Russian one now; a null panel means it.
  cases[0].Name = GetRVAMessage(rvam_cl_Transparent, &Russian);
  cases[1].Name = cases[2].Name = GetRVAMessage(rvam_cl_Auto, &Russian);
  cases[4].Name = GetRVAMessage(static_cast<TRVAMessageID>(rvam_cl_Black + 1), &Russian);
  for (const Case& c : cases) EXPECT_EQ(GetColorDisplayName(c.Color, c.Panel), c.Name) << c.Color;
  TRVAControlPanel* Fallback = FallbackRVAControlPanel();
  EXPECT_EQ(GetColorDisplayName(RGBColor(0x99, 0x33, 0x00), Fallback), u"Brown");
  EXPECT_EQ(GetColorDisplayName(clNone, Fallback), u"Transparent");
}

TEST_F(SharedRoutines, AcceleratorsAndDialogTitles) {
  struct Case {
    std::u16string Caption, WithoutAccel, Title;
  } cases[] = {
      {u"Fo&nt", u"Font", u"Font"},
      {u"Save &As...", u"Save As...", u"Save As"},
      {u"Fish && &Chips", u"Fish && Chips", u"Fish  Chips"},
      {u"Fish && Chips", u"Fish && Chips", u"Fish  Chips"},
      {u"...", u"...", u""},
      {u"&a...", u"a...", u"a"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RemoveAccelChar(c.Caption), c.WithoutAccel);
    EXPECT_EQ(GetDialogTitleFromCaption(c.Caption), c.Title);
  }
}

TEST_F(SharedRoutines, PopupsStayOnTheirScreen) {
  MonitorRectsHook = [] {
    return std::vector<TMonitorRects>{{TRect(0, 0, 1000, 800), TRect(0, 0, 1000, 760)},
                                      {TRect(1000, 0, 2000, 800), TRect(1000, 30, 2000, 800)}};
  };
  struct Case {
    TRect Below;
    int Width, Height;
    int X, Y;
  } cases[] = {
      {TRect(100, 100, 200, 120), 150, 300, 100, 120},  // room below
      {TRect(100, 640, 200, 660), 150, 300, 100, 340},  // 100 pixels above the bottom: opens above
      {TRect(900, 100, 990, 120), 150, 200, 850, 120},  // pushed left to stay on the first screen
      {TRect(1100, 10, 1200, 25), 100, 800, 1100, 30},  // too tall: raised to the work area's top
  };
  for (const Case& c : cases) {
    int X = 0, Y = 0;
    GetPopupPosBelowRect(X, Y, c.Below, c.Height, c.Width);
    EXPECT_EQ(X, c.X) << c.Below.Top;
    EXPECT_EQ(Y, c.Y) << c.Below.Top;
  }
  int X = 1950, Y = 790;
  FitPopupToWorkArea(X, Y, 100, 50);
  EXPECT_EQ(X, 1900);
  EXPECT_EQ(Y, 750);
  EXPECT_EQ(GetMonitorWorkArea(TPoint{5000, 5000}), TRect(0, 0, 1000, 760));
  MonitorRectsHook = nullptr;
}

TEST_F(SharedRoutines, BorderWidthLists) {
  TRVAControlPanel Panel{nullptr};
  TRVStyle Sheet{nullptr};
  Sheet.Units = rvstuTwips;
  Panel.UnitsDisplay = rvuPoints;
  EXPECT_EQ(GetBorderWidthUnits(&Panel), rvuPoints);
  EXPECT_EQ(FindBorderWidthIndex(20, true, &Sheet, &Panel, 10), 4);
  EXPECT_EQ(FindBorderWidthIndex(25, true, &Sheet, &Panel, 10), -1);
  EXPECT_EQ(GetBorderWidthValue(9, true, &Panel), 120);
  EXPECT_EQ(GetBorderWidthValue(0, true, &Panel), 0);
  Panel.PixelBorders = true;
  EXPECT_EQ(GetBorderWidthUnits(&Panel), rvuPixels);
  EXPECT_EQ(GetSmallLengthUnits(&Panel), rvuPoints);
  EXPECT_EQ(GetBorderWidthValue(3, false, &Panel), 4);
  EXPECT_EQ(GetBorderWidthText(3, false, &Panel), u" 4 px ");
}

// Entries of the owner-drawn width lists on a bitmap of 200 x 24 pixels, read back by pixel.
struct WidthItems : SharedRoutines {
  TBitmap Bitmap{200, 24};
  TRVAControlPanel Panel{nullptr};
  const TRect R{0, 0, 200, 24};
  const TColor Back = static_cast<TColor>(ColorToRGB(clWindow));
  const TColor Inverted = static_cast<TColor>(ColorToRGB(clWindow) ^ 0xFFFFFF);
  TColor At(int x, int y) {
    Bitmap.Flush();
    return Bitmap.GetPixel(x, y);
  }
  // The column x from top to bottom: '.' background, '#' Ink, 'o' the inverted background.
  std::string Column(int x, TColor Ink) {
    std::string s;
    for (int y = 0; y < 24; ++y) {
      const TColor c = At(x, y);
      s += c == Back ? '.' : c == Ink ? '#' : c == Inverted ? 'o' : '?';
    }
    return s;
  }
};

TEST_F(WidthItems, LineSamplesHaveTheEntrysThickness) {
  const TColor Ink = Back == RGBColor(0, 0, 0) ? RGBColor(255, 255, 255) : RGBColor(0, 0, 0);
  struct Case {
    bool Pixels, HasNone;
    int Index;
    const char* Column;  // x = 190, inside the sample
  } cases[] = {
      {true, false, 0, "...........#............"},   // 1 px: a line
      {true, false, 3, "..........####.........."},   // 4 px: a bar, centred
      {true, true, 0, "........................"},    // the none entry: no sample
      {false, false, 4, "...........##..........."},  // 30 twips: 1.5 pt, 2 px
      {false, false, 0, "...........#............"},  // 5 twips: at least one pixel
  };
  for (const Case& c : cases) {
    Panel.PixelBorders = c.Pixels;
    Panel.UnitsDisplay = rvuPoints;
    DrawLineWidthItem(Bitmap.GetCanvas(), R, c.Index, &Panel, /*Selected=*/false, Ink, c.HasNone);
    EXPECT_EQ(Column(190, Ink), c.Column) << c.Index << " " << c.Pixels;
    // The sample ends three pixels before the right edge.
    EXPECT_EQ(Column(197, Ink), std::string(24, '.')) << c.Index;
  }
  // A colour that vanishes in the background is outlined in its inverse; a selected entry is
  // framed in the highlight colour, two pixels wide.
  Panel.PixelBorders = true;
  DrawLineWidthItem(Bitmap.GetCanvas(), R, 1, &Panel, /*Selected=*/true, Back, /*HasNone=*/false);
  EXPECT_EQ(Column(190, Back), "??........o..o........??");
  const TColor Highlight = static_cast<TColor>(ColorToRGB(clHighlight));
  EXPECT_EQ(At(0, 12), Highlight);
  EXPECT_EQ(At(1, 12), Highlight);
  EXPECT_EQ(At(199, 0), Highlight);
  // Nothing is drawn outside the entry's rectangle.
  Bitmap.GetCanvas()->Brush().SetColor(Inverted);
  Bitmap.GetCanvas()->FillRect(TRect(0, 0, 200, 24));
  DrawLineWidthItem(Bitmap.GetCanvas(), TRect(0, 0, 200, 12), 7, &Panel, /*Selected=*/false, Back,
                    /*HasNone=*/false);
  EXPECT_EQ(Column(190, Back).substr(12), std::string(12, 'o'));
}

TEST_F(WidthItems, BorderSamplesAreFramesDarkAboveAndLightBelow) {
  const TColor Dark = RGBColor(0, 0, 160), Light = RGBColor(255, 0, 0);
  Panel.PixelBorders = true;
  DrawBorderWidthItem(Bitmap.GetCanvas(), R, 1, &Panel, /*Selected=*/false, Light, Dark, /*HasNone=*/false);  // 2 px
  auto Mixed = [&](int x) {
    std::string s;
    for (int y = 0; y < 24; ++y) {
      const TColor c = At(x, y);
      s += c == Back ? '.' : c == Dark ? 'd' : c == Light ? 'l' : c == Inverted ? 'o' : '?';
    }
    return s;
  };
  EXPECT_EQ(Mixed(150), "....dd............ll....");
  EXPECT_EQ(Mixed(195), "....dlllllllllllllll....");
  // The dark colour is the background's: an outer and an inner frame in its inverse.
  DrawBorderWidthItem(Bitmap.GetCanvas(), R, 1, &Panel, /*Selected=*/false, Light, Back, /*HasNone=*/false);
  EXPECT_EQ(Mixed(150), "...o..o..........ollo...");
}

class TDerivedDownload : public TRVACustomDownloadInterface {
 public:
  using TRVACustomDownloadInterface::TRVACustomDownloadInterface;
  void DownloadToStream(const UnicodeString&, TStream&) override {}
};

TEST_F(SharedRoutines, ComponentLookupComparesClassesExactly) {
  TComponent Owner{nullptr};
  auto* Derived = new TRVAColorDialogInterface(&Owner);
  auto* Spell = new TDerivedDownload(&Owner);
  (void)Spell;
  // TRVAColorDialogInterface derives from the custom interface: it does not count for it.
  EXPECT_EQ(FindComponentOfClass(&Owner, TRVACustomColorDialogInterface::StaticClassInfo()), nullptr);
  EXPECT_EQ(FindComponentOfClass(&Owner, TRVAColorDialogInterface::StaticClassInfo()), Derived);
  auto* Second = new TRVAColorDialogInterface(&Owner);
  std::vector<TComponent*> all;
  FindComponentsOfClass(&Owner, TRVAColorDialogInterface::StaticClassInfo(), all);
  EXPECT_EQ(all, (std::vector<TComponent*>{Derived, Second}));
}

TEST_F(SharedRoutines, EditHookServesRealEditBoxesOnly) {
  TWidgetEdit Box{nullptr};
  TWidgetComboBox Editable{nullptr, wcsDropDown};
  TWidgetComboBox List{nullptr, wcsDropDownList};
  TComponent Other{nullptr};
  EXPECT_TRUE(EditControlCommandProc(&Box, 0));
  EXPECT_TRUE(EditControlCommandProc(&Editable, 0));
  EXPECT_FALSE(EditControlCommandProc(&List, 0));
  EXPECT_FALSE(EditControlCommandProc(&Other, 0));
  EXPECT_FALSE(EditControlCommandProc(nullptr, 0));
  Box.SetText(u"abc");
  EXPECT_FALSE(EditControlCommandProc(&Box, 1));
  Box.SetSelection(1, 2);
  EXPECT_TRUE(EditControlCommandProc(&Box, 1));
  EXPECT_TRUE(EditControlCommandProc(&Box, 6));  // cut
  EXPECT_EQ(Box.GetText(), u"a");
  EXPECT_TRUE(EditControlCommandProc(&Box, 4));
  EXPECT_TRUE(EditControlCommandProc(&Box, 9));  // undo
  EXPECT_EQ(Box.GetText(), u"abc");
  Editable.SetText(u"typed");
  Editable.SetSelection(0, 5);
  EXPECT_TRUE(EditControlCommandProc(&Editable, 2));  // the cut text is on the clipboard
  EXPECT_TRUE(EditControlCommandProc(&Editable, 7));  // paste over the selection
  EXPECT_EQ(Editable.GetText(), u"bc");
  EXPECT_TRUE(EditControlCommandProc(&Other, 1));
  EXPECT_TRUE(EditControlCommandProc(&Box, 10));
}

TEST_F(SharedRoutines, MessageBoxesGoThroughTheHook) {
  std::vector<std::u16string> seen;
  auto saved = RVAMessageBoxProc;
  RVAMessageBoxProc = [&](const UnicodeString& Text, const UnicodeString& Caption, int Flags) {
    seen.push_back(Caption + u":" + Text);
    return (Flags & MB_YESNO) == MB_YESNO ? IDYES : IDOK;
  };
  EXPECT_EQ(RVAMessageBoxProc(u"Save changes?", u"Q", MB_YESNO | MB_ICONQUESTION), IDYES);
  RVAMessageBoxProc = saved;
  EXPECT_EQ(seen, (std::vector<std::u16string>{u"Q:Save changes?"}));
  // The library's own box honours the platform's hook as well.
  MessageBoxHook = [](HWND, const UnicodeString&, const UnicodeString&, UINT Type) {
    return (Type & 0x0F) == MB_YESNOCANCEL ? IDCANCEL : IDOK;
  };
  EXPECT_EQ(RVAMessageBox(u"Replace?", u"", MB_YESNOCANCEL), IDCANCEL);
  MessageBoxHook = nullptr;
}

TEST_F(SharedRoutines, PictureFolderOfAnHTMLSave) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::path(TAVRELO_TEST_OUTPUT) / ("htmlfolder-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const UnicodeString html = Utf8ToUnicode((dir / "page.html").string());
  bool created = true;
  EXPECT_EQ(GetHTMLImagesFolder(html, false, created), u"");
  EXPECT_FALSE(created);
  EXPECT_EQ(GetHTMLImagesFolder(html, true, created), u"page.files");
  EXPECT_TRUE(created);
  EXPECT_TRUE(fs::is_directory(dir / "page.files"));
  // A plain file holds the name: a folder with a number appended is made.
  const UnicodeString other = Utf8ToUnicode((dir / "other.html").string());
  std::ofstream(dir / "other.files") << "x";
  const UnicodeString folder = GetHTMLImagesFolder(other, true, created);
  EXPECT_TRUE(created);
  ASSERT_GT(folder.size(), 11u);
  EXPECT_EQ(folder.substr(0, 11), u"other.files");
  EXPECT_TRUE(fs::is_directory(dir / UnicodeToUtf8(folder)));
  fs::remove_all(dir);
}

class TLoadInsertOnly : public TRVFileFormatComponent {
 public:
  using TRVFileFormatComponent::TRVFileFormatComponent;
  TRVFileFormatOperations GetSupportedOperations() const override { return {rvffoLoad, rvffoInsert}; }
};

class TRecordingColorDialog : public TRVACustomColorDialogInterface {
 public:
  using TRVACustomColorDialogInterface::TRVACustomColorDialogInterface;
  bool DoExecute(TColor&, int& Opacity, bool UseOpacity) override {
    SeenOpacity = Opacity;
    SeenUseOpacity = UseOpacity;
    return true;
  }
  int SeenOpacity = -1;
  bool SeenUseOpacity = true;
};

TEST_F(SharedRoutines, PlugInInterfaces) {
  TLoadInsertOnly Format{nullptr};
  EXPECT_EQ(Format.GetOperations(), (TRVFileFormatOperations{rvffoLoad, rvffoInsert}));
  Format.SetOperations({rvffoLoad, rvffoInsert, rvffoSave, rvffoExport});
  EXPECT_EQ(Format.GetOperations(), (TRVFileFormatOperations{rvffoLoad, rvffoInsert}));
  Format.SetOperations({rvffoSave});
  EXPECT_TRUE(Format.GetOperations().empty());

  TRecordingColorDialog Recording{nullptr};
  TColor c = clRed;
  EXPECT_TRUE(Recording.Execute(c));
  EXPECT_EQ(Recording.SeenOpacity, 100000);
  EXPECT_FALSE(Recording.SeenUseOpacity);

  // The desktop's colour dialog, answered by the script: a colour and half opacity.
  ColorDialogHook = [](TColor& Color, int* Opacity) {
    EXPECT_EQ(Color, RGBColor(1, 2, 3));
    Color = RGBColor(10, 20, 30);
    if (Opacity) *Opacity = 50000;
    return true;
  };
  TRVAColorDialogInterface Desktop{nullptr};
  TColor chosen = RGBColor(1, 2, 3);
  int opacity = 100000;
  EXPECT_TRUE(Desktop.Execute(chosen, opacity));
  EXPECT_EQ(chosen, RGBColor(10, 20, 30));
  EXPECT_EQ(opacity, 50000);
  ColorDialogHook = [](TColor&, int*) { return false; };
  chosen = RGBColor(1, 2, 3);
  EXPECT_FALSE(Desktop.Execute(chosen));
  EXPECT_EQ(chosen, RGBColor(1, 2, 3));
  ColorDialogHook = nullptr;

  // A panel forgets a component that goes.
  TRVAControlPanel Panel{nullptr};
  {
    TRVAColorDialogInterface Gone{nullptr};
    Panel.SetColorDialogInterface(&Gone);
    EXPECT_EQ(Panel.GetColorDialogInterface(), &Gone);
  }
  EXPECT_EQ(Panel.GetColorDialogInterface(), nullptr);
}

TEST_F(SharedRoutines, FileDialogAnswerIsScripted) {
  // Each type shows its patterns once, separated as the toolkit reads them; a description without
  // them, or with others, gets them added.
  EXPECT_EQ(ToolkitFileFilter(u"ViroZere Files (*.rvf)|*.rvf|Text Files (*.txt;*.text)|*.txt;*.text"),
            u"ViroZere Files (*.rvf);;Text Files (*.txt *.text)");
  EXPECT_EQ(ToolkitFileFilter(u"DOC document|*.doc|All (*.a)|*.a;*.b"), u"DOC document (*.doc);;All (*.a) (*.a *.b)");
  FileDialogHook = [](TFileDialogRequest& r) {
    EXPECT_EQ(r.Kind, fdkSave);
    r.FileName = u"/tmp/chosen.rvf";
    r.FilterIndex = 2;
    return true;
  };
  TFileDialogRequest r;
  r.Kind = fdkSave;
  r.Filter = u"A|*.a|B|*.b";
  EXPECT_TRUE(ExecuteFileDialog(r));
  EXPECT_EQ(r.FileName, u"/tmp/chosen.rvf");
  EXPECT_EQ(r.FilterIndex, 2);
  FileDialogHook = nullptr;
}

}  // namespace
