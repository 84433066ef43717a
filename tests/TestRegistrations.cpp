// The start-up registrations of the libraries a test program links, in the order the program's
// own main makes them. Built once for each set of registering libraries (the build names them:
// TAVRELO_LINKS_<library>); it includes only their start-up headers.
#include "support/TestRegistrations.h"

#ifdef TAVRELO_LINKS_platform_graphics
#include "platform/graphics/PictureStartUp.h"
#endif
#ifdef TAVRELO_LINKS_engine_foundation
#include "engine/foundation/RVStartUp.h"
#endif
#ifdef TAVRELO_LINKS_pdf
#include "pdf/PDFStartUp.h"
#endif
#ifdef TAVRELO_LINKS_engine_styles
#include "engine/styles/RVStyleStartUp.h"
#endif
#ifdef TAVRELO_LINKS_engine_document
#include "engine/document/RVItemStartUp.h"
#endif
#ifdef TAVRELO_LINKS_engine_layout
#include "engine/layout/RVLayoutStartUp.h"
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
#include "spelling/RVSpellStartUp.h"
#endif
#ifdef TAVRELO_LINKS_ui_spelling
#include "ui/spelling/RVSpellDialogsStartUp.h"
#endif
#ifdef TAVRELO_LINKS_app_shell
#include "app/ProgramFormatsStartUp.h"
#endif

// Each call stands under the same macro as its header's include, so a program that does not link a
// library never refers to its function, which would otherwise fail at link time. A new library
// needs both blocks, with its call placed where the program's own main makes it. With no macro
// defined the body is empty.
void RegisterTestedLibraries() {
#ifdef TAVRELO_LINKS_platform_graphics
  RegisterPictureClasses();
#endif
#ifdef TAVRELO_LINKS_engine_foundation
  RegisterFoundation();
#endif
#ifdef TAVRELO_LINKS_pdf
  RegisterPDF();
#endif
#ifdef TAVRELO_LINKS_engine_styles
  RegisterStyles();
#endif
#ifdef TAVRELO_LINKS_engine_document
  // The built-in item types come before the tables and the file formats; keep that sequence when
  // adding a step.
  RegisterBuiltInItemTypes();
#endif
#ifdef TAVRELO_LINKS_engine_layout
  RegisterAnimators();
#endif
#ifdef TAVRELO_LINKS_engine_tables
  RegisterTables();
#endif
#ifdef TAVRELO_LINKS_formats_rtf
  // The four format steps have separate switches: a test linking only formats_html of them runs
  // RegisterHTML and skips RTF, XML and DocX.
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
  // Spelling and its dialogs are switched separately, so a test can link the checker without the
  // user interface; when both are linked, the checker registers first.
  RegisterSpelling();
#endif
#ifdef TAVRELO_LINKS_ui_spelling
  RegisterSpellingDialogs();
#endif
#ifdef TAVRELO_LINKS_app_shell
  // Comes last, after every library step that was compiled in, as the program's formats belong to
  // the application layer above them.
  RegisterProgramFormats();
#endif
}
