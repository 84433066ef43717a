#include "app/ProgramMain.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/MainForm.h"
#include "app/OfficeConverterSetup.h"
#include "app/ProgramFormatsStartUp.h"
#include "app/uFileAssoc.h"
#include "app/uSettings.h"
#include "app/uVersion.h"
#include "engine/document/RVItemStartUp.h"
#include "engine/foundation/RVStartUp.h"
#include "engine/layout/RVLayoutStartUp.h"
#include "engine/styles/RVStyleStartUp.h"
#include "engine/tables/RVTableStartUp.h"
#include "formats/docx/RVDocXStartUp.h"
#include "formats/html/RVHtmlStartUp.h"
#include "formats/rtf/RVRTFStartUp.h"
#include "formats/xml/RVXMLStartUp.h"
#include "pagelayout/SRVStartUp.h"
#include "pagelayout/SclRView.h"
#include "pdf/PDFStartUp.h"
#include "platform/base/Classes.h"
#include "platform/base/RunProgram.h"
#include "platform/base/SafeSave.h"
#include "platform/graphics/FontMatches.h"
#include "platform/graphics/PictureStartUp.h"
#include "platform/ui/CommandIcon.h"
#include "platform/ui/GuiSession.h"
#include "platform/ui/PaintTiming.h"
#include "platform/ui/SingleInstance.h"
#include "spelling/RVSpellStartUp.h"
#include "ui/actions/RVAStartUp.h"
#include "ui/companions/SRVCompanionsStartUp.h"
#include "ui/companions/SRVTabSet.h"
#include "ui/spelling/RVSpellDialogsStartUp.h"

namespace program_main_detail {

std::string ExecutablePath(const char* Argv0) {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec && !self.empty()) return self.string();
  return Argv0 ? Argv0 : "tavrelopad";
}

// Writes the window's tabs to File (for the tests that drive the program from outside): the
// number, the current one, then one caption a line. Saved as a document is, so that a reader never
// sees half of it and no link another user put at the name is written through.
void WriteWindowState(TMainForm& Form, const std::string& File) {
  std::string text =
      "tabs=" + std::to_string(Form.TabCount()) + " current=" + std::to_string(Form.ActiveTabIndex()) + "\n";
  for (int i = 0; i < Form.TabCount(); ++i) text += UnicodeToUtf8(Form.TabCaption(i)) + "\n";
  SaveFileSafely(Utf8ToUnicode(File), [&text](TStream* Out) {
    Out->WriteBuffer(text.data(), static_cast<std::int64_t>(text.size()));
    return true;
  });
}

// Copies From to To whole, saved as a document is.
void CopyFileWhole(const std::string& From, const std::string& To) {
  std::FILE* in = std::fopen(From.c_str(), "rb");
  if (!in) return;
  std::string bytes;
  char buf[8192];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) bytes.append(buf, n);
  std::fclose(in);
  SaveFileSafely(Utf8ToUnicode(To), [&bytes](TStream* Out) {
    Out->WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    return true;
  });
}

}  // namespace program_main_detail

using namespace program_main_detail;

void RegisterProgramLibraries() {
  RegisterPictureClasses();
  RegisterFoundation();
  RegisterPDF();
  RegisterStyles();
  RegisterBuiltInItemTypes();
  RegisterAnimators();
  RegisterTables();
  RegisterRTF();
  RegisterXML();
  RegisterHTML();
  RegisterDocX();
  RegisterPageLayout();
  RegisterActions();
  RegisterProgramFormats();
  RegisterCompanions();
  RegisterSpelling();
  RegisterSpellingDialogs();
  RegisterOfficeConverters();
}

bool IsInstallMode(const std::vector<UnicodeString>& Args) {
  if (Args.size() < 2) return false;
  UnicodeString first = Args[1];
  for (char16_t& c : first)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return first == u"-install";
}

std::vector<UnicodeString> ProgramArguments(int argc, char** argv) {
  std::vector<UnicodeString> args;
  for (int i = 0; i < argc; ++i) args.push_back(Utf8ToUnicode(argv[i] ? argv[i] : ""));
  return args;
}

bool CheckSingleInstance(TSingleInstance& Instance, const std::vector<UnicodeString>& Args) {
  // Relative paths mean the folder this start was made in, which the running instance does not
  // share: they go over as absolute paths.
  std::vector<UnicodeString> sent = Args;
  std::error_code ec;
  for (std::size_t i = 1; i < sent.size(); ++i) {
    const std::filesystem::path p(UnicodeToUtf8(sent[i]));
    if (!sent[i].empty() && p.is_relative()) {
      const std::filesystem::path abs = std::filesystem::absolute(p, ec);
      if (!ec) sent[i] = Utf8ToUnicode(abs.string());
    }
  }
  switch (Instance.Acquire(sent)) {
    case siFirst: return false;
    case siHandedOver: return true;
    case siUnavailable:
    default: std::fprintf(stderr, "tavrelopad: running on its own: %s\n", Instance.Error().c_str()); return false;
  }
}

namespace {

// Puts the caret at the start of the page at Fraction of the document (0.5: page 150 of 300) and
// shows it there, for the timing of a key typed there (TAVRELOPAD_CARET_AT).
void PlaceCaretForTiming(TSViroZereEdit& Editor, double Fraction) {
  if (Editor.IsLayoutPending()) Editor.FinishLayout();
  const int pages = Editor.Pages.PageCount();
  const int page = std::clamp(static_cast<int>(std::lround(Fraction * pages)), 1, std::max(pages, 1));
  int item = -1, offs = -1;
  Editor.GetPageStartItemNo(page, item, offs);
  if (item < 0) return;
  Editor.SetCurPage(page);
  Editor.GetViroZereEdit()->SetSelectionBounds(item, offs, item, offs);
  std::fprintf(stderr, "tavrelopad: caret placed on page %d of %d (%s)\n", page, pages, PaintTimeStamp().c_str());
}

}  // namespace

int ProgramMain(int argc, char** argv, const TProgramSetup& Setup) {
  const auto started = std::chrono::steady_clock::now();
  // The programs it runs (the office suite converting a document, the desktop's tools) end with
  // it, whether it exits or a logout ends it.
  EndChildGroupsWithProgram();
  const std::vector<UnicodeString> args = ProgramArguments(argc, argv);
  ProgramSettings().Load();
  if (IsInstallMode(args)) {
    if (Setup.Install) return Setup.Install(args);
    std::fprintf(stderr, "tavrelopad: this build has no desktop integration to install\n");
    return 0;
  }
  TSingleInstance instance(ExecutablePath(argc > 0 ? argv[0] : nullptr));
  if (CheckSingleInstance(instance, args)) return 0;
  RemoveStaleConversionFolders();

  TGuiSession session(argc, argv);
  RegisterProgramLibraries();
  // The bars' icons as the last start drew them, so that this one reads neither the icon theme
  // nor the drawings before the window shows, and the font files the font configuration chose
  // for the interface's fonts, so that it asks the configuration's rules only when they changed.
  if (const UnicodeString cache = UserCacheHome(); !cache.empty()) {
    const UnicodeString version = FormatVersion(ReadOwnVersion());
    KeepCommandIconsIn(cache + u"/tavrelopad/command-icons", version);
    KeepFontMatchesIn(cache + u"/tavrelopad/font-matches", version);
  }
  TMainForm form(nullptr);
  form.SetProgramArguments(args);
  const bool timing = std::getenv("TAVRELOPAD_STARTUP_TIMING") != nullptr;
  const char* mapsFile = std::getenv("TAVRELOPAD_FIRST_PAINT_MAPS");
  if (timing || (mapsFile && *mapsFile)) {
    form.OnFirstPaint = [started, timing, maps = std::string(mapsFile ? mapsFile : "")](TObject*) {
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
      if (timing)
        std::fprintf(stderr, "tavrelopad: main window painted after %.1f ms (%s)\n", ms, PaintTimeStamp().c_str());
      // What the process had mapped when the person first saw the window (the libraries its
      // start loaded), for the test that keeps the start lean.
      if (!maps.empty()) CopyFileWhole("/proc/self/maps", maps);
    };
  }
  if (timing) ReportKeyPaints("tavrelopad");
  if (const char* state = std::getenv("TAVRELOPAD_STATE_FILE"); state && *state) {
    const std::string file = state;
    form.OnCommandLineHandled = [&form, file](TObject*) { WriteWindowState(form, file); };
  }
  if (std::getenv("TAVRELOPAD_STARTUP_TIMING")) {
    // The current tab's first screen drawn and shown once the command line's files are open,
    // as the control's paint does when its picture waits to be built.
    form.OnCommandLineHandled = [&form, started, then = std::move(form.OnCommandLineHandled)](TObject* Sender) {
      if (then) then(Sender);
      TSViroZereEdit* editor = form.ActiveTabEditor();
      const TrvaDocumentInfo* info = form.ActiveDocumentInfo();
      if (!editor || !info || !info->Defined) return;
      editor->UpdateRect(editor->Pages.ClientRect);
      if (editor->bClientRect) editor->bClientRect->Flush();
      const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
      std::fprintf(stderr, "tavrelopad: first page of %s painted after %.1f ms (%s)\n",
                   UnicodeToUtf8(info->FileName).c_str(), ms, PaintTimeStamp().c_str());
      if (const char* at = std::getenv("TAVRELOPAD_CARET_AT")) PlaceCaretForTiming(*editor, std::atof(at));
    };
  }
  if (Setup.MainWindowCreated) Setup.MainWindowCreated(form);
  form.BuildFileFilters();
  instance.SetHandler([&form](const std::vector<UnicodeString>& handed) { form.WMCopyData(handed); });
  form.Show();
  if (Setup.Started) Setup.Started(args);
  form.RunUntilClosed();
  if (Setup.Finishing) Setup.Finishing();
  return 0;
}
