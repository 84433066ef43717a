// Writes the documents the whole-program benchmark (scripts/bench-program.py) opens: the generated
// sample of PAGES pages as RTF, for the program, and the same text and styles as HTML, for the
// plain rich-text widget program beside it:
//   ProgramBenchFiles FOLDER PAGES   ->   FOLDER/pPAGES.rtf, FOLDER/pPAGES.html
// the corpus-like sample, the same with paragraphs of Latin filler and made-up words:
//   ProgramBenchFiles --corpus FOLDER PAGES   ->   FOLDER/cPAGES.rtf, FOLDER/cPAGES.html
// and the HTML of an RTF file another program wrote, for the widget program beside the program
// opening that file, and the document that file reads as, saved as RVF when OUT.rvf is given
// (two builds of the reader that read the same write the same bytes):
//   ProgramBenchFiles --html-of IN.rtf OUT.html [OUT.rvf]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "PageEditorBench.h"
#include "ToolkitDocCopy.h"
#include "app/ProgramMain.h"
#include "platform/ui/GuiSession.h"

int main(int argc, char** argv) {
  const bool htmlOf = (argc == 4 || argc == 5) && std::strcmp(argv[1], "--html-of") == 0;
  const bool corpus = argc == 4 && std::strcmp(argv[1], "--corpus") == 0;
  const int first = corpus ? 2 : 1;  // FOLDER PAGES
  if (!htmlOf && (argc != first + 2 || std::atoi(argv[first + 1]) <= 0)) {
    std::fprintf(stderr,
                 "usage: ProgramBenchFiles [--corpus] FOLDER PAGES\n       ProgramBenchFiles --html-of IN.rtf "
                 "OUT.html [OUT.rvf]\n");
    return 2;
  }
  TGuiSession session(argc, argv);
  RegisterProgramLibraries();
  std::string rtf, html;
  if (htmlOf) {
    std::ifstream in(argv[2], std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    rtf = s.str();
    html = argv[3];
  } else {
    const int pages = std::atoi(argv[first + 1]);
    const std::string base = std::string(argv[first]) + (corpus ? "/c" : "/p") + std::to_string(pages);
    rtf = GenerateRTFSample({.Seed = 7, .Pages = pages, .Filler = corpus});
    std::ofstream(base + ".rtf", std::ios::binary) << rtf;
    html = base + ".html";
  }
  TForm form(nullptr);
  form.SetBounds(0, 0, 1000, 800);
  auto* srv = new TSViroZereEdit(&form);
  srv->SetParent(&form);
  if (!OpenRTFInPageEditor(form, *srv, rtf)) {
    std::fprintf(stderr, "ProgramBenchFiles: the RTF did not read\n");
    return 1;
  }
  TCustomViroZereEdit* e = srv->GetViroZereEdit();
  std::ofstream(html, std::ios::binary) << UnicodeToUtf8(UnicodeString(ToolkitHtmlOf(*e->GetRVData(), *e->GetStyle())));
  if (htmlOf && argc == 5 && !e->SaveRVF(Utf8ToUnicode(argv[4]), false)) {
    std::fprintf(stderr, "ProgramBenchFiles: the RVF was not written\n");
    return 1;
  }
  return 0;
}
