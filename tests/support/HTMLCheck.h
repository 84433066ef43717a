// Independent checks of written HTML: xmllint for XHTML, html5lib for HTML, pandoc for the text a
// reader sees. Each answers through a result that names the tool's complaint; the callers skip
// when the tool is absent.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "CommandOutput.h"

inline bool HTMLToolAvailable(const std::string& Check) {
  return std::system((Check + " >/dev/null 2>&1").c_str()) == 0;
}
inline bool XmlLintPresent() { return HTMLToolAvailable("command -v xmllint"); }
// html5lib of the system's Python (the Debian package python3-html5lib).
inline bool Html5libPresent() { return HTMLToolAvailable("/usr/bin/python3 -c 'import html5lib'"); }
inline bool PandocPresent() { return HTMLToolAvailable("command -v pandoc"); }

inline std::string WriteHTMLCheckFile(const std::string& Name, const std::string& Content) {
  const std::string path = std::string(TAVRELO_TEST_OUTPUT) + "/" + Name;
  std::ofstream(path, std::ios::binary) << Content;
  return path;
}

inline ::testing::AssertionResult XHTMLWellFormed(const std::string& Name, const std::string& Content) {
  const std::string path = WriteHTMLCheckFile(Name + ".xhtml", Content);
  int status = 0;
  const std::string out = RunForOutput("xmllint --noout --nonet '" + path + "' 2>&1", status);
  if (status == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "xmllint: " << out;
}

// html5lib's parse errors, but for the two about the document type line: the attribute writer
// writes none and the CSS writer a HTML 4.01 one, both of which an HTML5 parser reports.
inline ::testing::AssertionResult HTMLParsesCleanly(const std::string& Name, const std::string& Content,
                                                    const std::string& Encoding = "utf-8") {
  const std::string path = WriteHTMLCheckFile(Name + ".html", Content);
  const std::string script =
      "import sys, html5lib\n"
      "p = html5lib.HTMLParser()\n"
      "p.parse(open(sys.argv[1], 'rb').read(), transport_encoding=sys.argv[2])\n"
      "errs = [e for e in p.errors if e[1] not in ('expected-doctype-but-got-start-tag', 'unknown-doctype')]\n"
      "for e in errs: print(e)\n"
      "sys.exit(1 if errs else 0)\n";
  const std::string scriptPath = WriteHTMLCheckFile("html5check.py", script);
  int status = 0;
  const std::string out =
      RunForOutput("/usr/bin/python3 '" + scriptPath + "' '" + path + "' '" + Encoding + "' 2>&1", status);
  if (status == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "html5lib: " << out;
}

// The plain text pandoc reads from the HTML, blank runs and line ends folded to single blanks.
inline std::string PandocPlainText(const std::string& Name, const std::string& Content) {
  const std::string path = WriteHTMLCheckFile(Name + ".html", Content);
  int status = 0;
  const std::string out = RunForOutput("pandoc -f html -t plain --wrap=none '" + path + "' 2>/dev/null", status);
  std::string r;
  std::string folded;  // no-break spaces read as blanks
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '\xc2' && i + 1 < out.size() && out[i + 1] == '\xa0') {
      folded += ' ';
      ++i;
    } else {
      folded += out[i];
    }
  }
  for (char c : folded) {
    const bool blank = c == ' ' || c == '\n' || c == '\r' || c == '\t';
    if (blank) {
      if (!r.empty() && r.back() != ' ') r += ' ';
    } else {
      r += c;
    }
  }
  while (!r.empty() && r.back() == ' ') r.pop_back();
  return r;
}
