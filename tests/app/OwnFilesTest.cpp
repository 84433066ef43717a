// The files the program reads for itself at every start (the settings, the user word list, the
// lists of text converters, the kept icons and font files) are read as the settings are: a pipe or
// a link to a device at the name is not waited on or read without end, a file far larger than any
// the program writes is not read, and such a file is set aside (to be told once) so that the next
// start is whole; a normal file is read as before.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/uSettings.h"
#include "formats/rtf/RVOfficeCnv.h"
#include "platform/base/Classes.h"
#include "platform/base/RuntimeFolder.h"
#include "platform/base/SafeRead.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/FontMatches.h"
#include "platform/ui/CommandIcon.h"
#include "platform/ui/GuiSession.h"
#include "spelling/RVHunSpell.h"
#include "support/GdiFixture.h"
#include "support/ScopedEnv.h"

namespace own_files_test {

namespace fs = std::filesystem;

fs::path Fresh(const char* Name) {
  const fs::path dir = fs::path(TAVRELO_TEST_OUTPUT) / ("own_files-" + std::to_string(::getpid())) / Name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

std::string WordList(const std::u16string& Text) {
  std::string bytes;
  for (char16_t c : Text) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

TEST(OwnFiles, APipeADeviceOrAnOversizedFileIsSetAsideAndTheProgramGoesOn) {
  struct TFile {
    const char* Name;
    const char* Under;  // the folder variable's value, under the case's folder
    const char* Path;   // under it
    std::uint64_t Bound;
    std::string Normal;
    const char* AsideSuffix;
    // Reads the file as a start does; answers whether the normal file's content was taken.
    std::function<bool()> Read;
  };
  const TFile files[] = {
      {"settings", "config", "tavrelopad/settings.ini", 4 << 20,
       "[HKEY_CURRENT_USER\\Software\\Tavrelopad]\nSkin=sz:\"Mine\"\n", ".bad",
       [] {
         TProgramSettings p;
         p.Load(ProgramSettingsFile());
         return p.fSkinName == u"Mine";
       }},
      {"word list", "data", "tavrelopad/customdic.txt", 16 << 20, WordList(u"zyzzyva\r\n"), ".damaged",
       [] {
         TRVHunSpell spell(nullptr);
         spell.LoadCustomDic();
         return spell.CustomDic().IndexOf(u"zyzzyva") >= 0;
       }},
      {"converter list", "config", "tavrelopad/text-converters.ini", 1 << 20,
       "[Import\\Mine]\nName=Mine\nPath=/nonexistent/mine.so\nExtensions=mine\n", ".bad",
       [] {
         TRVOfficeConverter conv(nullptr);
         conv.ImportConverters();
         return true;
       }},
      {"kept icons", "cache", "tavrelopad/command-icons", 64 << 20, "TVRICONS not a whole file", ".bad",
       [] {
         KeepCommandIconsIn(Utf8ToUnicode(UserFolder("XDG_CACHE_HOME", ".cache") + "/tavrelopad/command-icons"),
                            u"1.0.0.0");
         TCommandIcon icon;
         icon.Drawing =
             "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'><rect width='16' height='16' "
             "fill='#3c8ce6'/></svg>";
         RenderCommandIcon(icon, 16);
         KeepCommandIconsIn(u"", u"");
         return true;
       }},
      {"kept font matches", "cache", "tavrelopad/font-matches", 1 << 20, "TVRFONTMATCHES 1\nnot a whole file", ".bad",
       [] {
         KeepFontMatchesIn(Utf8ToUnicode(UserFolder("XDG_CACHE_HOME", ".cache") + "/tavrelopad/font-matches"),
                           u"1.0.0.0");
         ForgetFontMatches();
         // A size no other case made: the font is realised, and its face asked for, anew.
         static int size = 300;
         TSurface s(20, 20);
         TFontScope font(s.DC, MakeLogFont(u"DejaVu Sans", -(++size)));
         TEXTMETRICW tm{};
         GetTextMetricsW(s.DC, &tm);
         KeepFontMatchesIn(u"", u"");
         ForgetFontMatches();
         return tm.tmHeight > 0;
       }},
  };
  const struct {
    const char* Name;
    std::function<void(const fs::path&, std::uint64_t Bound, const std::string& Normal)> Plant;
    bool Normal;
  } kinds[] = {
      {"a pipe", [](const fs::path& p, std::uint64_t, const std::string&) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
       false},
      {"a link to /dev/zero",
       [](const fs::path& p, std::uint64_t, const std::string&) { ASSERT_EQ(::symlink("/dev/zero", p.c_str()), 0); },
       false},
      {"larger than the bound",
       [](const fs::path& p, std::uint64_t Bound, const std::string&) {
         std::ofstream(p) << "x";
         ASSERT_EQ(::truncate(p.c_str(), static_cast<off_t>(Bound + 1)), 0);
       },
       false},
      {"a normal file", [](const fs::path& p, std::uint64_t, const std::string& Normal) { std::ofstream(p) << Normal; },
       true},
  };
  for (const TFile& f : files) {
    if (std::string(f.Name) == "kept icons" && !GuiSessionRunning()) continue;  // drawing needs the toolkit
    for (const auto& k : kinds) {
      SCOPED_TRACE(std::string(f.Name) + ", " + k.Name);
      const fs::path dir = Fresh("case");
      const TScopedEnv config("XDG_CONFIG_HOME", (dir / "config").c_str()),
          data("XDG_DATA_HOME", (dir / "data").c_str()), cache("XDG_CACHE_HOME", (dir / "cache").c_str()),
          dirs("XDG_CONFIG_DIRS", (dir / "none").c_str());
      const fs::path path = dir / f.Under / f.Path;
      fs::create_directories(path.parent_path());
      fs::permissions(dir, fs::perms::owner_all);
      for (fs::path p = path.parent_path(); p != dir; p = p.parent_path()) fs::permissions(p, fs::perms::owner_all);
      k.Plant(path, f.Bound, f.Normal);
      TakeSetAsideNotes();
      const bool took = f.Read();
      const auto notes = TakeSetAsideNotes();
      struct stat st {};
      if (k.Normal) {
        EXPECT_TRUE(took);
        EXPECT_TRUE(notes.empty());
        ASSERT_EQ(::lstat(path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        continue;
      }
      // What stood at the name went aside whole (a link as a link); the name is free or holds a
      // sound file the program wrote.
      const fs::path aside = path.string() + f.AsideSuffix;
      EXPECT_TRUE(fs::is_symlink(aside) || fs::exists(aside)) << aside;
      EXPECT_TRUE(::lstat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) << "still at the name";
      if (std::string(f.Name) == "settings") {
        EXPECT_TRUE(notes.empty()) << "the settings tell their own copy (rvpm_set_KeptAside)";
      } else {
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(notes[0], std::make_pair(path.string(), aside.string()));
      }
    }
  }
}

}  // namespace own_files_test
