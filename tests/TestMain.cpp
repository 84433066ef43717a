// The main of every test program: the application object is made here, on the main thread,
// before any test runs, and the libraries the program links are registered in their order, as
// the program's own main does. The build names those libraries (TAVRELO_LINKS_<library>).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/ui/GuiSession.h"
#ifdef TAVRELO_LINKS_platform_graphics
#include "platform/graphics/Pictures.h"
#endif
#ifdef TAVRELO_LINKS_engine_foundation
#include "engine/foundation/RVStartUp.h"
#endif
#ifdef TAVRELO_LINKS_engine_styles
#include "engine/styles/RVStyleDraw.h"
#endif
#ifdef TAVRELO_LINKS_engine_document
#include "engine/document/RVItem.h"
#endif
#ifdef TAVRELO_LINKS_engine_layout
#include "engine/layout/RVAnimate.h"
#endif
#ifdef TAVRELO_LINKS_engine_tables
#include "engine/tables/RVTableStartUp.h"
#endif
#ifdef TAVRELO_LINKS_formats_rtf
#include "formats/rtf/RVRTFStartUp.h"
#endif
#ifdef TAVRELO_LINKS_formats_xml
#include "formats/xml/RVXMLStartUp.h"
#endif
#ifdef TAVRELO_LINKS_formats_html
#include "formats/html/RVHtmlStartUp.h"
#endif
#ifdef TAVRELO_LINKS_formats_docx
#include "formats/docx/RVDocXStartUp.h"
#endif
#ifdef TAVRELO_LINKS_pagelayout
#include "pagelayout/SRVStartUp.h"
#endif
#ifdef TAVRELO_LINKS_ui_actions
#include "ui/actions/RVAStartUp.h"
#endif
#ifdef TAVRELO_LINKS_ui_companions
#include "ui/companions/SRVCompanionsStartUp.h"
#endif
#ifdef TAVRELO_LINKS_spelling
#include "spelling/RVHunSpell.h"
#endif
#ifdef TAVRELO_LINKS_ui_spelling
#include "ui/spelling/RVSpellFormUtils.h"
#endif

namespace {

// The program's settings, data, caches and runtime sockets in a folder of its own, removed at its
// end: no test writes into the user's folders, and two test programs running at once (CTest runs
// the same program offscreen and under X) never share a settings file or a socket. A test that
// moves one of the variables puts it back when it ends.
class TPrivateUserFolders {
 public:
  TPrivateUserFolders() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/tavrelo-test-XXXXXX";
    if (!::mkdtemp(pattern.data())) return;  // the user's folders then, as the program itself would
    FRoot = pattern;
    for (const auto& [variable, sub] : {std::pair{"XDG_CONFIG_HOME", "config"}, std::pair{"XDG_DATA_HOME", "data"},
                                        std::pair{"XDG_CACHE_HOME", "cache"}, std::pair{"XDG_RUNTIME_DIR", "run"}}) {
      const std::filesystem::path folder = FRoot / sub;
      std::error_code ec;
      std::filesystem::create_directory(folder, ec);
      std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ec);
      ::setenv(variable, folder.c_str(), 1);
    }
  }
  ~TPrivateUserFolders() {
    std::error_code ec;
    if (!FRoot.empty()) std::filesystem::remove_all(FRoot, ec);
  }
  TPrivateUserFolders(const TPrivateUserFolders&) = delete;
  TPrivateUserFolders& operator=(const TPrivateUserFolders&) = delete;

 private:
  std::filesystem::path FRoot;
};

}  // namespace

int main(int argc, char** argv) {
  const TPrivateUserFolders folders;
  testing::InitGoogleTest(&argc, argv);
  TGuiSession session(argc, argv);
#ifdef TAVRELO_LINKS_platform_graphics
  RegisterPictureClasses();
#endif
#ifdef TAVRELO_LINKS_engine_foundation
  RegisterFoundation();
#endif
#ifdef TAVRELO_LINKS_engine_styles
  RegisterStyles();
#endif
#ifdef TAVRELO_LINKS_engine_document
  RegisterBuiltInItemTypes();
#endif
#ifdef TAVRELO_LINKS_engine_layout
  RegisterAnimators();
#endif
#ifdef TAVRELO_LINKS_engine_tables
  RegisterTables();
#endif
#ifdef TAVRELO_LINKS_formats_rtf
  RegisterRTF();
#endif
#ifdef TAVRELO_LINKS_formats_xml
  RegisterXML();
#endif
#ifdef TAVRELO_LINKS_formats_html
  RegisterHTML();
#endif
#ifdef TAVRELO_LINKS_formats_docx
  RegisterDocX();
#endif
#ifdef TAVRELO_LINKS_pagelayout
  RegisterPageLayout();
#endif
#ifdef TAVRELO_LINKS_ui_actions
  RegisterActions();
#endif
#ifdef TAVRELO_LINKS_ui_companions
  RegisterCompanions();
#endif
#ifdef TAVRELO_LINKS_spelling
  RegisterSpelling();
#endif
#ifdef TAVRELO_LINKS_ui_spelling
  RegisterSpellingDialogs();
#endif
  return RUN_ALL_TESTS();
}
