// Small files whose numbers sit at the ends of an Integer: a line spacing of the most negative
// value, a picture in a cell whose goal size is the largest, list starts at the largest (in every
// format that holds a list style). Every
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
      // The program's own format with its list style's level stream saying StartFrom 2147483647
      // (04 FFFFFF7F).
      {"list-start-largest", "rvf",
       "-8 1 3 2\r\n"
       "-9 1 0 0 0 0 9\r\n"
       "1\r\n"
       "-9 1 0 0 0 0 13\r\n"
       "96\r\n"
       "-7 0 -1 0 0 0 0 -16777211\r\n"
       "-9 2 0 0 0 0 10\r\n"
       "\r\n"
       "0E00\r\n"
       "-9 2 0 0 0 0 1\r\n"
       "\r\n"
       "0E0108466F6E744E616D651405000000417269616C07556E69636F6465090453697A65020A0000\r\n"
       "-9 2 0 0 0 0 2\r\n"
       "\r\n"
       "0E0104546162730E000000\r\n"
       "-9 2 0 0 0 0 4\r\n"
       "\r\n"
       "0E01064C6576656C730E01084C69737454797065070C72766C7374446563696D616C09537461727446726F6D04FFFFFF7F11466F726D617"
       "4537472696E67436F646557061430303235303033303030334130303733303032450000095374796C654E616D6514010000004E054C7374"
       "494404ECB505360000\r\n"
       "-9 2 0 0 0 0 8\r\n"
       "headerf\r\n"
       "\r\n"
       "-9 2 0 0 0 0 8\r\n"
       "headerr\r\n"
       "\r\n"
       "-9 2 0 0 0 0 8\r\n"
       "header\r\n"
       "\r\n"
       "-9 2 0 0 0 0 8\r\n"
       "footerf\r\n"
       "\r\n"
       "-9 2 0 0 0 0 8\r\n"
       "footerr\r\n"
       "\r\n"
       "-9 2 0 0 0 0 8\r\n"
       "footer\r\n"
       "\r\n"
       "-9 2 0 0 0 0 3\r\n"
       "\r\n"
       "0000000019000000780000007800000060000000600000002A0200002A02000000\r\n"
       "-11 0 0 8 0 0 0 0 0 0\r\n"
       "0 1 -1 9 3 0\r\n"
       "6F006E006500\r\n"
       "-11 0 0 8 0 0 0 0 0 0\r\n"
       "0 1 -1 9 3 0\r\n"
       "740077006F00\r\n"
       "-11 0 0 8 0 0 0 0 0 0\r\n"
       "0 1 -1 9 3 0\r\n"
       "74006800720065006500\r\n"},
  };
}
