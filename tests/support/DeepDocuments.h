// Documents of tables inside each other, Levels deep, as RTF, HTML and the program's XML: the
// innermost cell holds "deep". Written as a person's file would be, without the program's
// writers, so that any depth can be made.
#pragma once

#include <string>

inline std::string DeepRTF(int Levels) {
  std::string s = "{\\rtf1\\ansi{\\fonttbl{\\f0 Times;}}\\f0\\fs20\n";
  for (int k = Levels; k >= 1; --k) {
    s += "\\pard\\intbl\\itap" + std::to_string(k) + (k == Levels ? " deep" : "");
    if (k > 1)
      s += "\\nestcell{\\*\\nesttableprops\\trowd\\cellx" + std::to_string(9000 - 100 * (k % 80)) + "\\nestrow}\n";
    else
      s += "\\cell\\trowd\\cellx9000\\row\n";
  }
  return s + "\\pard after\\par}";
}

inline std::string DeepHTML(int Levels) {
  std::string s = "<!DOCTYPE html><html><body>";
  for (int k = 0; k < Levels; ++k) s += "<table><tr><td>";
  s += "deep";
  for (int k = 0; k < Levels; ++k) s += "</td></tr></table>";
  return s + "<p>after</p></body></html>";
}

inline std::string DeepXML(int Levels) {
  std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rvxml><document>";
  for (int k = 0; k < Levels; ++k) s += "<table rows=\"1\" cols=\"1\"><row><cell>";
  s += "<utext>deep</utext>";
  for (int k = 0; k < Levels; ++k) s += "</cell></row></table>";
  return s + "<utext>after</utext></document></rvxml>";
}
