// Small files whose numbers sit at the ends of an Integer: a line spacing of the most negative
// value, a picture in a cell whose goal size is the largest, list starts at the largest. Every
// reader bounds such figures where it reads them, so that nothing made from them overflows.
#pragma once

#include <string>
#include <vector>

struct TTinyHostileInput {
  const char* Name;  // also the fuzz seed's name
  const char* Ext;
  std::string Bytes;
};

inline std::vector<TTinyHostileInput> TinyHostileInputs() {
  const std::string png =
      "89504e470d0a1a0a0000000d4948445200000001000000010802000000907753de0000000c49444154789c63f8cfc00000030101"
      "00c9fe92ef0000000049454e44ae426082";
  const std::string xmlList =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rvxml><style><font/><para/><list name=\"N\">"
      "<marker type=\"decimal\" formatstr=\"%0:s.\" startfrom=\"2147483647\"/></list></style><document>"
      "<marker styleno=\"0\"/><utext br=\"0\">one</utext><marker styleno=\"0\"/><utext br=\"0\">two</utext>"
      "<marker styleno=\"0\" reset=\"1\" startfrom=\"-2147483648\"/><utext br=\"0\">three</utext></document></rvxml>";
  return {
      {"line-spacing-most-negative", "rtf",
       "{\\rtf1\\pard\\sl-2147483648 a\\par\\pard\\sl-2147483648\\slmult0\\sb2147483647\\sa-2147483648"
       "\\li-2147483648\\ri2147483647\\fi-2147483648\\tx2147483647 b\\par}"},
      {"picture-goal-largest-in-cell", "rtf",
       "{\\rtf1\\trowd\\cellx3000\\pard\\intbl{\\pict\\pngblip\\picw1\\pich1\\picwgoal2147483647"
       "\\pichgoal2147483647\\picscalex2147483647 " +
           png + "}\\cell\\row\\pard after\\par}"},
      {"list-start-largest", "rtf",
       "{\\rtf1{\\*\\listtable{\\list\\listid1{\\listlevel\\levelnfc0\\levelstartat2147483647"
       "{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}}}}{\\*\\listoverridetable{\\listoverride\\listid1"
       "\\ls1}}\\pard\\ls1 one\\par\\pard\\ls1 two\\par}"},
      {"list-start-largest", "xml", xmlList},
      {"list-start-largest", "html",
       "<!DOCTYPE html><html><body><ol start=\"2147483647\"><li>one<li>two</ol>"
       "<ol start=\"-2147483648\"><li>three</ol></body></html>"},
  };
}
