// The control-word table of the RTF reader and the dispatch of control words: destinations,
// properties, special words and the handling of characters by destination.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <iterator>
#include <string_view>
#include <vector>

#include "engine/styles/ListInfo.h"
#include "engine/styles/RVStyle.h"
#include "formats/rtf/RVRTFDocTables.h"
#include "formats/rtf/RVRTFListTables.h"
#include "formats/rtf/RVRTFPictures.h"
#include "formats/rtf/RVRTFReader.h"
#include "formats/rtf/RVRTFTableProps.h"

namespace rvrtfcontrolwords_detail {

// The affect decides what happens before a property changes in body text: DispatchTableWord first
// reports the pending text for rows marked Ch, while Pa and No rows go straight to
// ApplyGeneralProperty.
constexpr TRVRTFKeywordAffect No = rtf_af_None, Ch = rtf_af_CharProp, Pa = rtf_af_ParaProp;

// Idx carries the byte and DefValue stays 0, so C("tab", 9) ends as ProcessChar(9) in whatever
// destination is being read. A numeric parameter after such a word has no effect.
constexpr TRVRTFsymbol C(const char* k, int byte) { return {k, 0, false, rtf_kwd_Char, byte, rtf_af_None}; }
// The row carries two forms because not every reader state can take UTF-16: "\bullet" adds unit
// 8226 in body text when OnNewUnicodeText is set, and otherwise passes byte 149 to ProcessChar.
constexpr TRVRTFsymbol W(const char* k, int unit, int fallback) {
  return {k, unit, false, rtf_kwd_WideChar, fallback, rtf_af_None};
}
// Idx selects a case of ApplySpecial, which gets no parameter; "\bin" therefore takes its length
// from the reader's lParam.
constexpr TRVRTFsymbol S(const char* k, int idx) { return {k, 0, false, rtf_kwd_Spec, idx, rtf_af_None}; }
// Idx selects a case of EnterDestination. Several keywords may share a number when they are
// treated alike, as the many rows with 4, whose groups are skipped whole.
constexpr TRVRTFsymbol D(const char* k, int dest) { return {k, 0, false, rtf_kwd_Dest, dest, rtf_af_None}; }
// The default applies when the file gives no parameter: "\b" yields 1 and turns bold on, "\b0"
// yields 0 and turns it off, both through index 1.
constexpr TRVRTFsymbol P(const char* k, int def, int idx, TRVRTFKeywordAffect a) {
  return {k, def, false, rtf_kwd_Prop, idx, a};
}
// UseDef is true, so a parameter in the file is ignored: "\qc5" still yields 2. Code that casts
// such a value to an enumeration can therefore rely on the numbers written in the table.
constexpr TRVRTFsymbol U(const char* k, int value, int idx, TRVRTFKeywordAffect a) {
  return {k, value, true, rtf_kwd_Prop, idx, a};
}

// The rows in no particular order; RTFControlWordTable gives them sorted.
// clang-format off
const TRVRTFsymbol ControlWords[] = {
// Character rows: Idx is the byte passed on.
C("tab", 9), C("par", 10), S("sect", 3), S("column", 4), C("\n", 10), C("\r", 10), C("line", 13), C("\\", 92), C("{", 123),
C("}", 125), C("~", 160),
// Wide-character rows: DefValue is the UTF-16 code unit, Idx the 8-bit fallback (0: none).
W("bullet", 8226, 149), W("ldblquote", 8220, 147), W("rdblquote", 8221, 148), W("lquote", 8216, 145),
W("rquote", 8217, 146), W("endash", 8211, 150), W("emdash", 8212, 151), W("emspace", 8195, 32),
W("enspace", 8194, 32), W("qmspace", 8197, 32), W("-", 173, 173), W("_", 8209, 45), W("zwnj", 8204, 0),
W("zwbo", 8204, 0), W("zwj", 8205, 0), W("zwnbo", 8205, 0),
// Special rows.
S("bin", 0), S("'", 1), S("*", 2),
// Destination rows.
D("shppict", 1), D("nonshppict", 2), D("pict", 3),
D("shp", 48), D("shpinst", 49), D("shptxt", 50), D("sn", 51), D("sv", 52), D("shprslt", 53),
D("nonesttables", 4), D("buptim", 4), D("comment", 4), D("creatim", 4), D("ftncn", 4), D("ftnsep", 4),
D("ftnsepc", 4), D("keywords", 4), D("operator", 4), D("printim", 4), D("private1", 4), D("revtim", 4),
D("rxe", 4), D("subject", 4), D("tc", 4), D("pntext", 4), D("listtext", 4),
D("fonttbl", 5), D("stylesheet", 6), D("colortbl", 7), D("bkmkstart", 12), D("info", 13), D("author", 14),
D("title", 15), D("doccomm", 16), D("field", 17), D("fldinst", 18), D("fldrslt", 19), D("nesttableprops", 20),
D("header", 21), D("footer", 22), D("headerl", 23), D("footerl", 24), D("headerr", 25), D("footerr", 26),
D("headerf", 27), D("footerf", 28), D("footnote", 29), D("pntxta", 30), D("pntxtb", 31), D("pn", 32),
D("listtable", 34), D("list", 35), D("listname", 36), D("listlevel", 37), D("leveltext", 38),
D("levelnumbers", 39), D("listoverridetable", 40), D("listoverride", 41), D("lfolevel", 42), D("object", 43),
D("objdata", 44), D("result", 45), D("upr", 46), D("ud", 47),
// The engine's own: the paragraph properties in force are those of the table that follows.
D("virozeretbpara", 54),
// Property rows: P(keyword, value without a parameter, index, affect); U(keyword, fixed value, index, affect).
P("protect", 1, 0, Ch), P("b", 1, 1, Ch), P("i", 1, 2, Ch), P("strike", 1, 3, Ch), P("ul", 1, 4, Ch),
U("ulnone", 0, 4, Ch),
P("uld", 3, 5, Ch), P("uldash", 5, 5, Ch), P("uldashd", 9, 5, Ch), P("uldashdd", 11, 5, Ch), P("uldb", 2, 5, Ch),
P("ulldash", 7, 5, Ch), P("ulth", 1, 5, Ch), P("ulthd", 4, 5, Ch), P("ulthdash", 6, 5, Ch),
P("ulthdashd", 10, 5, Ch), P("ulthdashdd", 12, 5, Ch), P("ulthldash", 8, 5, Ch),
P("ulc", 0, 6, Ch), U("ltrch", 1, 7, Ch), U("rtlch", 2, 7, Ch), P("charscalex", 100, 8, Ch),
P("expndtw", 0, 9, Ch), U("sub", 1, 10, Ch), U("super", 2, 10, Ch), U("nosupersub", 0, 10, Ch),
P("up", 6, 11, Ch), P("dn", 6, 12, Ch), P("caps", 1, 13, Ch), P("fs", 24, 14, Ch), P("cf", 0, 15, Ch),
P("chcbpat", 0, 16, Ch), P("highlight", 0, 17, Ch), P("lang", 0, 18, Ch), P("deflang", 0, 19, No),
P("sl", 240, 20, Pa), P("slmult", 1, 21, Pa), P("pagebb", 1, 22, Pa), P("li", 0, 23, Pa), P("ri", 0, 24, Pa),
P("fi", 0, 25, Pa), P("cols", 1, 26, No), P("pgnx", 0, 27, No), P("pgny", 0, 28, No), P("headery", 720, 29, No),
P("footery", 720, 30, No), P("widowctrl", 1, 31, No), P("titlepg", 1, 32, No), P("paperw", 12240, 33, No),
P("paperh", 15840, 34, No), P("margl", 1800, 35, No), P("margr", 1800, 36, No), P("margt", 1440, 37, No),
P("margb", 1440, 38, No), P("pgnstart", 1, 39, No),
U("sbknone", 0, 40, No), U("sbkcol", 1, 40, No), U("sbkeven", 2, 40, No), U("sbkodd", 3, 40, No),
U("sbkpage", 4, 40, No),
U("pgndec", 0, 41, No), U("pgnucrm", 1, 41, No), U("pgnlcrm", 2, 41, No), U("pgnucltr", 3, 41, No),
U("pgnlcltr", 4, 41, No),
U("facingp", 1, 42, No), U("margmirror", 1, 43, No), U("landscape", 1, 44, No), P("viewscale", 100, 45, No),
P("viewzk", 0, 46, No),
U("qc", 2, 47, Pa), U("ql", 0, 47, Pa), U("qr", 1, 47, Pa), U("qj", 3, 47, Pa), U("qd", 4, 47, Pa),
U("ltrpar", 1, 48, Pa), U("rtlpar", 2, 48, Pa), P("pard", 0, 49, Pa), P("plain", 0, 50, Ch), P("sectd", 0, 51, No),
P("f", 0, 52, Ch), P("af", 0, 53, Ch), P("deff", 0, 54, No), P("sb", 0, 55, Pa), P("sa", 0, 56, Pa),
U("chbrdr", 0, 57, No),
U("brdrnone", 0, 58, Pa), U("brdrs", 1, 58, Pa), U("brdrth", 2, 58, Pa), U("brdrsh", 3, 58, Pa),
U("brdrdb", 4, 58, Pa), U("brdrdot", 5, 58, Pa), U("brdrdash", 6, 58, Pa), U("brdrhair", 7, 58, Pa),
U("brdrdashsm", 8, 58, Pa), U("brdrdashd", 9, 58, Pa), U("brdrdashdd", 10, 58, Pa), U("brdrtriple", 11, 58, Pa),
U("brdrtnthsg", 12, 58, Pa), U("brdrthtnsg", 13, 58, Pa), U("brdrtnthtnsg", 14, 58, Pa),
U("brdrtnthmg", 15, 58, Pa), U("brdrthtnmg", 16, 58, Pa), U("brdrtnthtnmg", 17, 58, Pa),
U("brdrtnthlg", 18, 58, Pa), U("brdrthtnlg", 19, 58, Pa), U("brdrtnthtnlg", 20, 58, Pa),
U("brdrwavy", 21, 58, Pa), U("brdrwavydb", 22, 58, Pa), U("brdrdashdotstr", 23, 58, Pa),
U("brdremboss", 24, 58, Pa), U("brdrengrave", 25, 58, Pa), U("brdrinset", 26, 58, Pa),
U("brdroutset", 27, 58, Pa),
U("brdrl", 0, 59, Pa), U("brdrt", 1, 59, Pa), U("brdrr", 2, 59, Pa), U("brdrb", 3, 59, Pa), U("box", 4, 59, Pa),
P("brdrw", 1, 60, Pa), P("brdrcf", 0, 61, Pa), P("brsp", 0, 62, Pa), P("cbpat", 0, 63, Pa),
P("cfpat", 0, 64, Pa), P("shading", 0, 65, Pa), P("outlinelevel", -1, 66, Pa), P("ansicpg", 0, 67, No),
P("u", 0, 68, No), P("uc", 1, 69, Ch), P("page", 0, 70, No), P("spltpgpar", 0, 71, No), P("v", 1, 72, Ch),
U("keep", 1, 73, Pa), U("keepn", 1, 74, Pa), U("nowidctlpar", 2, 75, Pa), U("widctlpar", 1, 75, Pa),
P("tx", 0, 76, Pa), U("tqr", 1, 77, Pa), U("tqc", 2, 77, Pa), U("tqdec", 3, 77, Pa),
U("tldot", 1, 78, Pa), U("tlhyph", 3, 78, Pa), U("tlul", 4, 78, Pa), U("tlth", 4, 78, Pa), U("tleq", 5, 78, Pa),
U("tlmdot", 2, 78, Pa), P("jclisttab", 0, 79, Pa),
P("red", 0, 80, No), P("green", 0, 81, No), P("blue", 0, 82, No),
U("fnil", 0, 83, No), U("froman", 1, 83, No), U("fswiss", 2, 83, No), U("fmodern", 3, 83, No),
U("fscript", 4, 83, No), U("fdecor", 5, 83, No), U("ftech", 6, 83, No), U("fbidi", 7, 83, No),
P("fcharset", 0, 84, Ch), P("s", 0, 85, No), P("cs", 0, 86, No), P("ts", 0, 87, No), P("ds", 0, 88, No),
P("sbasedon", 0, 89, No), P("slink", 0, 90, No), P("snext", 0, 91, No), P("additive", 0, 92, No),
P("shidden", 0, 93, No), P("sqformat", 0, 94, No),
P("picw", 0, 95, No), P("pich", 0, 96, No), P("picscalex", 100, 97, No), P("picscaley", 100, 98, No),
P("picwgoal", 0, 99, No), P("pichgoal", 0, 100, No), P("wbmwidthbytes", 0, 101, No),
P("wbmbitspixel", 1, 102, No), P("wbmplanes", 1, 103, No),
U("emfblip", 0, 104, No), U("pngblip", 1, 104, No), U("jpegblip", 2, 104, No), U("macpict", 3, 104, No),
U("pmmetafile", 4, 104, No), U("dibitmap", 6, 104, No), U("wbitmap", 7, 104, No),
P("wmetafile", 1, 105, No), P("picbmp", 1, 106, No),
U("objemb", 0, 107, No), U("objlink", 1, 107, No), U("objautlink", 2, 107, No), U("objsub", 3, 107, No),
U("objpub", 4, 107, No), U("objicemb", 5, 107, No), U("objhtml", 6, 107, No), U("objocx", 7, 107, No),
P("objw", 0, 108, No), P("objh", 0, 109, No),
P("pnlvl", 1, 110, No), U("pnlvlblt", 11, 110, No), U("pnlvlbody", 10, 110, No), P("pnhang", 1, 111, No),
U("pndec", 1, 112, No), U("pnucltr", 3, 112, No), U("pnucrm", 5, 112, No), U("pnlcltr", 2, 112, No),
U("pnlcrm", 4, 112, No), P("pnb", 1, 113, No), P("pni", 1, 114, No),
P("pnuldash", 1, 115, No), P("pnuldashd", 1, 115, No), P("pnuldashdd", 1, 115, No), P("pnulhair", 1, 115, No),
P("pnulth", 1, 115, No), P("pnulwave", 1, 115, No), P("pnul", 1, 115, No), P("pnuld", 1, 115, No),
P("pnuldb", 1, 115, No), P("pnulw", 1, 115, No), U("pnulnone", 0, 115, No),
P("pnstrike", 1, 116, No), P("pncf", 0, 117, No), P("pnf", 0, 118, No), P("pnfs", 0, 119, No),
P("pnindent", 0, 120, No), P("pnsp", 0, 121, No), U("pnqc", 2, 122, No), U("pnql", 0, 122, No),
U("pnqr", 1, 122, No), P("pnstart", 1, 123, No), P("pnseclvl", 1, 124, No),
P("listid", 0, 125, No), P("listsimple", 1, 127, No), P("levelstartat", 1, 129, No), P("levelnfc", 0, 130, No),
P("leveljc", 0, 131, No), P("levelold", 1, 132, No), P("levelindent", 0, 133, No), P("levelspace", 0, 134, No),
P("levelfollow", 0, 135, No), P("levellegal", 1, 136, No), P("levelnorestart", 1, 137, No),
P("listoverridecount", 0, 138, No), P("ls", 1, 139, Pa), P("listoverridestartat", 1, 140, No),
P("ilvl", 1, 141, Pa), U("listoverrideformat", 1, 142, No), P("ftnalt", 0, 143, No), P("chftn", 0, 144, No),
U("ftnrstcont", 0, 145, No), U("ftnrestart", 0, 145, No), U("ftnrstpg", 1, 145, No),
U("row", 0, 146, No), U("nestrow", 1, 146, No), U("cell", 0, 147, No), U("nestcell", 1, 147, No),
P("intbl", 0, 148, No), P("itap", 1, 149, No), U("lastrow", 0, 150, No), P("trowd", 0, 151, No),
U("trql", 0, 152, No), U("trqr", 1, 152, No), U("trqc", 2, 152, No), P("trgaph", 0, 153, No),
P("trleft", 0, 154, No), P("trrh", 0, 155, No), P("trhdr", 1, 156, No),
P("trpaddl", 0, 157, No), P("trpaddr", 0, 158, No), P("trpaddt", 0, 159, No), P("trpaddb", 0, 160, No),
P("trpaddfl", 0, 161, No), P("trpaddfr", 0, 162, No), P("trpaddft", 0, 163, No), P("trpaddfb", 0, 164, No),
// A cell's own padding goes to its row: the table keeps one padding for all its cells.
P("clpadl", 0, 157, No), P("clpadr", 0, 158, No), P("clpadt", 0, 159, No), P("clpadb", 0, 160, No),
P("clpadfl", 0, 161, No), P("clpadfr", 0, 162, No), P("clpadft", 0, 163, No), P("clpadfb", 0, 164, No),
P("trspdl", 0, 165, No), P("trspdr", 0, 166, No), P("trspdt", 0, 167, No), P("trspdb", 0, 168, No),
P("trspdfl", 0, 169, No), P("trspdfr", 0, 170, No), P("trspdft", 0, 171, No), P("trspdfb", 0, 172, No),
P("trwWidth", 0, 173, No), P("trftsWidth", 0, 174, No), P("trkeep", 0, 175, No),
U("clvmrg", 2, 176, No), U("clvmgf", 1, 176, No), U("clmrg", 2, 177, No), U("clmgf", 1, 177, No),
U("cltxtbrl", 1, 178, No), U("cltxbtlr", 2, 178, No), P("clwWidth", 0, 179, No), P("clftsWidth", 0, 180, No),
P("clcbpat", 0, 181, No), P("clcbpatraw", 0, 181, No), P("clcfpat", 0, 182, No), P("clshdng", 0, 183, No),
U("clvertalt", 0, 184, No), U("clvertalc", 2, 184, No), U("clvertalb", 1, 184, No), P("cellx", 0, 185, No),
U("trbrdrl", 0, 186, Pa), U("trbrdrt", 1, 186, Pa), U("trbrdrr", 2, 186, Pa), U("trbrdrb", 3, 186, Pa),
U("trbrdrh", 0, 187, Pa), U("trbrdrv", 0, 187, Pa),
U("clbrdrl", 0, 188, Pa), U("clbrdrt", 1, 188, Pa), U("clbrdrr", 2, 188, Pa), U("clbrdrb", 3, 188, Pa),
P("absnoovrlp", 0, 189, Pa),
P("virozerecbw", 0, 191, No), P("virozerecbh", 0, 192, No), P("virozeretbw", 0, 193, No),
P("virozerecbwtw", 0, 194, No), P("virozerecbhtw", 0, 195, No), P("virozeretbwtw", 0, 196, No),
P("shpleft", 0, 197, No), P("shptop", 0, 198, No), P("shpright", 0, 199, No), P("shpbottom", 0, 200, No),
U("shpbxmargin", 0, 201, No), U("shpbxpage", 1, 201, No), U("shpbxcolumn", 2, 201, No), U("shpbxignore", -1, 201, No),
U("shpbymargin", 0, 202, No), U("shpbypage", 1, 202, No), U("shpbypara", 2, 202, No), U("shpbyignore", -1, 202, No),
P("marglsxn", 0, 203, No), P("margrsxn", 0, 204, No), P("margtsxn", 0, 205, No), P("margbsxn", 0, 206, No),
P("pgwsxn", 0, 207, No), P("pghsxn", 0, 208, No), U("htmautsp", 1, 209, No),
P("shpwr", 0, 210, No),
};
// clang-format on

bool KeywordLess(const TRVRTFsymbol& a, const TRVRTFsymbol& b) {
  // Keyword is a plain pointer, so it is wrapped in a view to compare the text; comparing the
  // pointers themselves would order the rows by address.
  return std::string_view(a.Keyword) < std::string_view(b.Keyword);
}

// The table sorted once by keyword (ordinal byte order: the character traits of char compare as
// unsigned bytes). Beside the sorted rows, an open-addressing hash of the keywords to their sorted
// index. A keyword is keyed by its first eight bytes packed into one number (as the reader packs
// them while it scans the word in its buffer), its length and its last byte, so that a lookup is
// one multiplication, a read of a small slot array and, in the common case, one keyed row whose
// packed bytes and length match; that row holds what the dispatch needs.
constexpr int KeywordSlotBits = 11;
// The count has to stay a power of two, because probing wraps with a mask of KeywordSlotCount - 1.
// With 11 bits there are 2048 slots, numbered 0 to 2047.
constexpr std::size_t KeywordSlotCount = std::size_t{1} << KeywordSlotBits;  // four times the rows and more

// Holds a copy of the row rather than an index into Rows, so that a match and the data needed to
// act on it come from the same place in memory.
struct TKeyedRow {
  std::uint64_t Head = 0;  // the keyword's first eight bytes, packed
  std::size_t Length = 0;
  TRVRTFsymbol Row{};
};

// Multiplicative hashing of the packed head, with length and last byte mixed in. Keywords alike in
// all three share a slot: "brdrtnthsg", "brdrtnthmg" and "brdrtnthlg" all start with "brdrtnth",
// have ten bytes and end in "g", so probing and the full comparison in FindKeyedRow tell them
// apart.
std::size_t KeywordSlot(std::uint64_t Head, std::size_t Length, unsigned char Last) {
  const std::uint64_t key =
      Head ^ (static_cast<std::uint64_t>(Length) << 56) ^ (static_cast<std::uint64_t>(Last) << 40);
  // The high bits of the product depend on the most key bits, so the slot is taken from the top: a
  // shift by 64 - 11 = 53 leaves a number from 0 to 2047.
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - KeywordSlotBits));
}

// Rows and Keyed run in parallel: entry i of both is the same keyword. FindControlWord depends on
// this, since it returns a position in Keyed that callers use as an index into the rows of
// RTFControlWordTable.
struct TSortedTable {
  std::vector<TRVRTFsymbol> Rows;
  std::vector<TKeyedRow> Keyed;      // by sorted index
  std::vector<std::uint16_t> Slots;  // sorted index + 1 of the keyword hashed there, 0 for none
};

// Built on first use as a function-local static, which the language initialises once even when
// several threads arrive together. It is const afterwards and stays in place until the program
// ends, so pointers into it can be kept.
const TSortedTable& SortedTable() {
  static const TSortedTable table = [] {
    TSortedTable t;
    t.Rows.assign(std::begin(ControlWords), std::end(ControlWords));
    std::sort(t.Rows.begin(), t.Rows.end(), KeywordLess);
    // Keeps the slots less than a quarter full. Besides keeping probes short, this guarantees
    // empty slots, without which the probing loops here and in FindKeyedRow could run forever.
    // Adding rows past the limit stops the build until KeywordSlotBits is raised.
    static_assert(std::size(ControlWords) * 4 < KeywordSlotCount);
    t.Slots.assign(KeywordSlotCount, 0);
    for (std::size_t i = 0; i < t.Rows.size(); ++i) {
      const std::string_view key(t.Rows[i].Keyword);
      const std::uint64_t head = PackKeywordHead(key.data(), key.size());
      t.Keyed.push_back({head, key.size(), t.Rows[i]});
      // back() needs a keyword of at least one byte, so a row with an empty keyword must not be
      // added to ControlWords.
      std::size_t slot = KeywordSlot(head, key.size(), static_cast<unsigned char>(key.back()));
      // Every keyword is in the table once.
      while (t.Slots[slot] != 0) slot = (slot + 1) & (KeywordSlotCount - 1);
      // Stored one higher so that 0 can mean a free slot: the keyword at sorted index 0 is stored
      // as 1. The static_assert above keeps the row count below 512, well within 16 bits.
      t.Slots[slot] = static_cast<std::uint16_t>(i + 1);
    }
    return t;
  }();
  return table;
}

// The table once made, set before every read (RTFControlWordTable, from Clear): the dispatch
// takes it from here without a call, so that every way through it ends in a jump.
std::atomic<const TSortedTable*> KeywordTable{nullptr};

// The keyed row of a keyword, nullptr when the table does not hold it: what the dispatch acts on,
// found without a second read of the table.
inline const TKeyedRow* FindKeyedRow(const TSortedTable& table, const char* Keyword, std::size_t Length,
                                     std::uint64_t Head) {
  // Without this check the next line would read the byte before the start of the keyword.
  if (Length == 0) return nullptr;
  std::size_t slot = KeywordSlot(Head, Length, static_cast<unsigned char>(Keyword[Length - 1]));
  for (;;) {
    const int entry = table.Slots[slot];
    // A free slot ends the search: insertion walked the same sequence of slots and nothing is
    // removed later, so a keyword that is in the table would have been met before the gap.
    if (entry == 0) return nullptr;
    const TKeyedRow& keyed = table.Keyed[static_cast<std::size_t>(entry - 1)];
    // Head must have been packed exactly as PackKeywordHead does it for the table; a caller that
    // packs differently would find nothing, even for known words.
    if (keyed.Head == Head && keyed.Length == Length) {
      // The first eight bytes are equal; keywords are short, the rest compared here.
      const char* row = keyed.Row.Keyword;
      // For a keyword of eight bytes or fewer the loop does not run and the row matches at once.
      // For "brdrtnthmg" against the row "brdrtnthsg" it stops at i = 8, where "m" meets "s"; 8 is
      // less than 10, so the search moves to the next slot.
      std::size_t i = 8;
      while (i < Length && row[i] == Keyword[i]) ++i;
      if (i >= Length) return &keyed;
    }
    // The mask wraps from slot 2047 to slot 0, the same step that the insertion in SortedTable
    // takes; the two must stay alike.
    slot = (slot + 1) & (KeywordSlotCount - 1);
  }
}

// Any value taken from input, saturated to the range of an Integer.
int Saturate(std::int64_t v) {
  // Callers compute in 64 bits and narrow here: negating -2147483648 gives 2147483648, which does
  // not fit an Integer and comes back as 2147483647.
  if (v > 2147483647LL) return 2147483647;
  if (v < -2147483647LL - 1) return -2147483647 - 1;
  return static_cast<int>(v);
}

// A length from the file, held as a document can hold it: every figure made from it (a negation,
// a scaling) stays inside an Integer.
int RTFLength(int Value) { return TRVStyle::BoundedLength(Value, rvstuTwips); }

}  // namespace rvrtfcontrolwords_detail

using namespace rvrtfcontrolwords_detail;

// Besides handing out the sorted rows, this publishes the table for the dispatch. It has to run
// before the first DispatchTableWord, which dereferences KeywordTable without testing it for null.
// The returned array belongs to the static table, so callers must not free it.
const TRVRTFsymbol* RTFControlWordTable(int& Count) {
  const TSortedTable& table = SortedTable();
  // The release store pairs with the acquire load in DispatchTableWord, so a thread that sees the
  // pointer also sees the finished table behind it.
  KeywordTable.store(&table, std::memory_order_release);
  const std::vector<TRVRTFsymbol>& rows = table.Rows;
  Count = static_cast<int>(rows.size());
  return rows.data();
}

// Goes through SortedTable itself and so works before KeywordTable has been set. The result is an
// index into the sorted rows, or -1 for an unknown or empty keyword.
int TRVRTFReader::FindControlWord(const char* Keyword, std::size_t Length, std::uint64_t Head) {
  const TSortedTable& table = SortedTable();
  const TKeyedRow* keyed = FindKeyedRow(table, Keyword, Length, Head);
  // Subtracting the start of Keyed turns the found entry's address into its sorted index.
  return keyed ? static_cast<int>(keyed - table.Keyed.data()) : -1;
}

// For callers that have not scanned the word through the reader's buffer: the head is packed here
// before the same lookup.
int TRVRTFReader::FindControlWord(const TRVAnsiString& Keyword) {
  return FindControlWord(Keyword.data(), Keyword.size(), PackKeywordHead(Keyword.data(), Keyword.size()));
}

int RTFFindControlWord(const TRVAnsiString& Keyword) { return TRVRTFReader::FindControlWord(Keyword); }

// ---- dispatch ----

// Apart from the dispatch of the table's words, which would otherwise pay for their strings.
TRVRTFErrorCode TRVRTFReader::TranslateControlWord(std::string_view Keyword, std::uint64_t Head, int Param,
                                                   bool fParam) {
  // Starts as true, so a handler that leaves it alone gets the normal meaning of the word after
  // its own text.
  bool doDefault = true;
  TRVAnsiString text;
  OnTranslateKeyword(this, TRVAnsiString(Keyword), Param, fParam, text, doDefault);
  // The handler's text is fed in byte by byte, as if it stood in the file just before the word. It
  // therefore lands in the current destination with the properties in force before the word
  // changes them; the first error ends the run and the word is not applied.
  for (char c : text) {
    const TRVRTFErrorCode ec = ProcessChar(static_cast<unsigned char>(c));
    if (ec != rtf_ec_OK) return ec;
  }
  if (!doDefault) return rtf_ec_OK;
  return DispatchTableWord(Keyword, Head, Param, fParam);
}

// AppendChar with character 0 adds no text of its own but puts out what is pending. It must come
// first: in "abc\b def" the letters "abc" have to be reported before bold is switched on, or they
// would be bold too.
TRVRTFErrorCode TRVRTFReader::FlushAndApplyProperty(int Idx, int Value) {
  const TRVRTFErrorCode ec = AppendChar(0, false, true);
  if (ec != rtf_ec_OK) return ec;
  return ApplyGeneralProperty(Idx, Value);
}

// A word missing from the table has three possible ends: in body text the character properties may
// claim it, after "\*" it turns its group into a skipped one, and otherwise it is ignored without
// an error.
TRVRTFErrorCode TRVRTFReader::UnknownControlWord(std::string_view Keyword, int Param, bool fParam) {
  TRVRTFCharProperties& charProps = *FRTFState->CharProps();
  // The words of body text are offered to the character properties as the buffer holds them;
  // those of the destinations, the most, are not offered at all.
  if (FRTFState->rds == rdsNorm && charProps.CanParseKeyword(Keyword)) {
    const TRVRTFErrorCode ec = AppendChar(0, false, true);
    // Cleared before the error test, so that the mark left by "\*" is gone even when the flush
    // fails.
    fSkipDestIfUnk = false;
    if (ec != rtf_ec_OK) return ec;
    // Comes after the flush for the same reason as in FlushAndApplyProperty: the pending text
    // still belongs to the old properties.
    charProps.ParseKeyword(Keyword, Param, fParam);
  } else if (fSkipDestIfUnk) {
    // With rdsSkip in force, the characters, properties and nested destinations of the group are
    // dropped, which is how RTF wants an unknown "\*" destination treated.
    FRTFState->rds = rdsSkip;
  }
  fSkipDestIfUnk = false;
  return rtf_ec_OK;
}

// The test for a handler is made per word, so a handler may be set or removed during reading and
// takes effect from the next word.
TRVRTFErrorCode TRVRTFReader::DispatchControlWord(std::string_view Keyword, std::uint64_t Head, int Param,
                                                  bool fParam) {
  if (OnTranslateKeyword) return TranslateControlWord(Keyword, Head, Param, fParam);
  return DispatchTableWord(Keyword, Head, Param, fParam);
}

// Order matters here: look the word up, finish a mixed run that the word interrupts, clear the
// "\*" mark, and only then act by the kind of row. The result is the error code of the action,
// which the callers pass on.
TRVRTFErrorCode TRVRTFReader::DispatchTableWord(std::string_view Keyword, std::uint64_t Head, int Param, bool fParam) {
  const TKeyedRow* keyed =
      FindKeyedRow(*KeywordTable.load(std::memory_order_acquire), Keyword.data(), Keyword.size(), Head);
  // A mixed run goes on through the words that add text (characters, "\'", "\u"); any other word
  // comes after the parts before the last one.
  if (MixedRunPending() && !(keyed && (keyed->Row.Kwd == rtf_kwd_Char || keyed->Row.Kwd == rtf_kwd_WideChar ||
                                       (keyed->Row.Kwd == rtf_kwd_Spec && keyed->Row.Idx == 1) ||
                                       (keyed->Row.Kwd == rtf_kwd_Prop && keyed->Row.Idx == 68)))) {
    // Done before the unknown-word branch too, since a word missing from the table interrupts the
    // run just like a known one outside the listed kinds.
    const TRVRTFErrorCode ec = FlushMixedRunParts();
    if (ec != rtf_ec_OK) return ec;
  }
  if (!keyed) return UnknownControlWord(Keyword, Param, fParam);
  // A known word after "\*" makes the mark meaningless: its group is read as usual, and a later
  // unknown word must not be taken for the starred one.
  fSkipDestIfUnk = false;
  const TRVRTFsymbol& row = keyed->Row;
  switch (row.Kwd) {
    case rtf_kwd_Char:
      if (SkipNext > 0) {
        --SkipNext;
        return rtf_ec_OK;
      }
      return ProcessChar(static_cast<unsigned char>(row.Idx));
    case rtf_kwd_WideChar:
      if (SkipNext > 0) {
        --SkipNext;
        return rtf_ec_OK;
      }
      // The UTF-16 form is used just for body text with a handler to receive it; in other
      // destinations, or without the handler, the 8-bit fallback below has to do.
      if (FRTFState->rds == rdsNorm && OnNewUnicodeText)
        return AppendWideChar(static_cast<TRVUnicodeChar>(row.DefValue));
      // A fallback of 0 means that no 8-bit byte can stand for the character, so "\zwj" disappears
      // there instead of adding a zero byte.
      if (row.Idx != 0) return ProcessChar(static_cast<unsigned char>(row.Idx));
      return rtf_ec_OK;
    case rtf_kwd_Dest: return EnterDestination(row.Idx, 0);
    case rtf_kwd_Prop: {
      const int value = row.UseDef || !fParam ? row.DefValue : Param;
      // Outside body text the same index may mean something else or nothing, so ApplyProperty
      // first looks at the destination.
      if (FRTFState->rds != rdsNorm) return ApplyProperty(row.Idx, value);
      // Body text: the text pending in the old character properties is reported first; with none
      // pending and the table nesting up to date, that flush would do nothing.
      if ((row.AffectTo == rtf_af_CharProp || row.AffectTo == rtf_af_BothProp) &&
          (!Text.empty() || !TextW.empty() || ForceEvenEmptyNewLine || ParaTableLevel() != CurrentNestingLevel))
        return FlushAndApplyProperty(row.Idx, value);
      // Reached by paragraph, section and document words, which need no flush of the text, and by
      // character words when nothing is waiting.
      return ApplyGeneralProperty(row.Idx, value);
    }
    case rtf_kwd_Spec: return ApplySpecial(row.Idx);
  }
  // Reached when a row's kind is none of those above, which points to a wrong table rather than to
  // wrong input.
  return rtf_ec_BadTable;
}

TRVRTFErrorCode TRVRTFReader::ApplySpecial(int Idx) {
  const TRTFrds rds = FRTFState->rds;
  // "\bin" (0) is let through even in a skipped group: its bytes are raw data and may contain
  // braces or backslashes, which would be taken for groups and words if they were not counted off.
  if ((rds == rdsSkip || rds == rdsUpr) && Idx != 0) return rtf_ec_OK;
  switch (Idx) {
    case 0:
      // A missing, zero or negative length leaves the reader in its normal state, and the word has
      // no effect.
      if (lParam > 0) {
        // The data cannot be longer than what is left of the stream.
        cbBin = std::min<std::int64_t>(lParam, InputLeft());
        // ProcessChar counts cbBin down and returns to the normal state at the end. "\bin100" with
        // 40 bytes left sets it to 40; with none left the state stays as it is, since no byte
        // would come to end it.
        if (cbBin > 0) FRTFState->ris = risBin;
      }
      return rtf_ec_OK;
    case 1:
      // The next characters are hex digits. Both flags are cleared so that a half-read or bad pair
      // from earlier cannot spill into this one.
      FRTFState->ris = risHex;
      FHexHaveFirst = false;
      FHexBad = false;
      return rtf_ec_OK;
    // Just a mark: the next word decides. A known word clears it in DispatchTableWord, an unknown
    // one uses it in UnknownControlWord to skip the group.
    case 2: fSkipDestIfUnk = true; return rtf_ec_OK;
    case 3:
    case 4:
      // "\sect" (3) and "\column" (4): the document has one column of text in one section, so a
      // section or column break ends the paragraph still open (the text on both sides stays
      // apart); one that the file ended already stays ended, without an empty paragraph after it.
      if (SkipNext > 0) {
        --SkipNext;
        return rtf_ec_OK;
      }
      // The main text's first section's end: the title page it asked for.
      if (Idx == 3 && rds == rdsNorm && !FRTFState->FInNote && FRTFState->FHFType == rtf_hf_MainText &&
          FSectionsEnded++ == 0)
        FFirstSectionTitlePage = FRTFState->Sect().FHasTitlePage;
      if (rds == rdsNorm && Position == rtf_ts_NewPara && Text.empty() && TextW.empty()) return rtf_ec_OK;
      // Byte 10 is what "\par" passes on, so the break goes the same way as a paragraph end,
      // including the marker updates in ProcessChar.
      return ProcessChar(10);
    default: return rtf_ec_BadTable;
  }
}

// ---- destinations ----

TRVRTFErrorCode TRVRTFReader::EnterDestination(int Dest, int Param) {
  TRVRTFReaderState& state = *FRTFState;
  if (state.rds == rdsSkip) return rtf_ec_OK;
  if (state.rds == rdsUpr) {
    // "\ud" reads its group in the destination that surrounded "\upr" (the nearest enclosing
    // one that is not "\upr", kept in the state rather than searched for on the group stack).
    if (Dest == 47) state.rds = state.FUprOuterRds;
    return rtf_ec_OK;
  }
  switch (Dest) {
    case 1:
    case 2:
    case 3:
    case 43:
    case 44:
    case 45: return EnterPictureDestination(Dest);
    case 4: state.rds = rdsSkip; return rtf_ec_OK;
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11: return EnterDocTableDestination(Dest, Param);
    case 12: {
      // Called while the state is still that of the surrounding text, so that text before the
      // bookmark is dealt with before the name is collected.
      const TRVRTFErrorCode ec = AppendChar(0, true, true);
      if (ec != rtf_ec_OK) return ec;
      // The name is built from two places, converted text in FBmkStartName and raw bytes in
      // FTmpString; both must start empty, or leftovers would become part of the name.
      state.FBmkStartName.clear();
      state.rds = rdsBmkStart;
      FTmpString.clear();
      return rtf_ec_OK;
    }
    case 13: state.rds = rdsInfo; return rtf_ec_OK;
    case 14:
    case 15:
    case 16:
      // These words count inside "\info" alone. Anywhere else the group is skipped, so that its
      // text cannot end up in the document's properties or in the body.
      if (state.rds == rdsInfo) {
        state.rds = Dest == 14 ? rdsAuthor : Dest == 15 ? rdsTitle : rdsDocComm;
        FTmpString.clear();
      } else {
        state.rds = rdsSkip;
      }
      return rtf_ec_OK;
    case 17:
    case 18:
    case 19: return EnterFieldDestination(Dest);
    // Read as body text, so that the row and cell words in the group get through DispatchTableWord
    // to ApplyGeneralProperty and from there to ApplyTableProperty.
    case 20: state.rds = rdsNorm; return rtf_ec_OK;
    case 21:
    case 22:
    case 23:
    case 24:
    case 25:
    case 26:
    case 27:
    case 28: return StartHeaderFooter(Dest);
    case 29: return StartNote();
    case 54:
      // What the group holds is nothing to read.
      if (state.rds == rdsNorm && OnTable) {
        // Passed because the event asks for it; its value is not looked at afterwards, and the
        // group is skipped either way.
        bool processed = true;
        OnTable(this, rvf_tbl_TableParagraph, processed);
      }
      state.rds = rdsSkip;
      return rtf_ec_OK;
    case 48:
    case 49:
    case 50:
    case 51:
    case 52:
    case 53: return EnterShapeDestination(Dest);
    case 46:
      state.FUprOuterRds = state.rds;
      state.rds = rdsUpr;
      return rtf_ec_OK;
    default:
      if (Dest >= 30 && Dest <= 42) return EnterListDestination(Dest, Param);
      state.rds = rdsSkip;
      return rtf_ec_OK;
  }
}

TRVRTFErrorCode TRVRTFReader::LeaveDestination(TRTFrds Rds, TRVRTFReaderState& Source) {
  (void)Source;
  // Rds names the destination being left. Destinations that gathered text deliver it here and
  // empty FTmpString, which they all share, so that the next one does not start with old bytes;
  // those without a case need no closing work.
  switch (Rds) {
    case rdsFontTable:
    case rdsStyleSheet:
    case rdsStyleSheetEntry: return LeaveDocTableDestination(Rds);
    case rdsPict:
    case rdsObject:
    case rdsObjData: return LeavePictureDestination(Rds);
    case rdsBmkStart: {
      TRVUnicodeString& name = FRTFState->FBmkStartName;
      // Appends, since AppendWideChar may already have moved an earlier part into the name. For
      // "ab", U+00E9, "c" the first three characters are there by now and only "c" is still
      // waiting as a byte.
      name += AnsiToUnicode(FTmpString, FCodePage);
      FTmpString.clear();
      if (OnBookmarkStart) OnBookmarkStart(this, name);
      name.clear();
      return rtf_ec_OK;
    }
    case rdsShpPropName:
      // Kept in the reader rather than in the group's state, so the name outlasts the group that
      // held it.
      FShapePropName = FTmpString;
      FTmpString.clear();
      return rtf_ec_OK;
    case rdsShpPropValue: TakeShapeValue(); return rtf_ec_OK;
    case rdsAuthor:
      FDocProps->FAuthor += AnsiToUnicode(FTmpString, FCodePage);
      FTmpString.clear();
      return rtf_ec_OK;
    case rdsTitle:
      FDocProps->FTitle += AnsiToUnicode(FTmpString, FCodePage);
      FTmpString.clear();
      return rtf_ec_OK;
    case rdsDocComm:
      FDocProps->FComments += AnsiToUnicode(FTmpString, FCodePage);
      FTmpString.clear();
      return rtf_ec_OK;
    case rdsField:
    case rdsFldInst: return LeaveFieldDestination(Rds);
    case rdsPN:
    case rdsPNTextAfter:
    case rdsPNTextBefore:
    case rdsPNSecLvl:
    case rdsListTable:
    case rdsList:
    case rdsListLevel:
    case rdsListName:
    case rdsListLevelText:
    case rdsListLevelNumbers:
    case rdsLOTable:
    case rdsLO:
    case rdsLOLevel:
    case rdsLOListLevel:
    case rdsLOListLevelText:
    case rdsLOListLevelNumbers: return LeaveListDestination(Rds);
    default: return rtf_ec_OK;
  }
}

// ---- properties ----

TRVRTFErrorCode TRVRTFReader::ApplyProperty(int Idx, int Value) {
  // For words met outside body text. Each destination takes the indexes it knows; the default
  // passes the rest to the general handling, so a new destination in which formatting must have no
  // effect needs a case of its own.
  switch (FRTFState->rds) {
    case rdsStyleSheetEntry: {
      bool handled = false;
      const TRVRTFErrorCode ec = ApplyStyleSheetProperty(Idx, Value, handled);
      // Returns when the style sheet has used the word or failed on it. What it leaves unhandled
      // is applied as in ordinary text, to the properties of the entry's own group state.
      if (ec != rtf_ec_OK || handled) return ec;
      return ApplyGeneralProperty(Idx, Value);
    }
    case rdsSkip:
    case rdsUpr: return rtf_ec_OK;
    case rdsColorTable:
      // Just "\red", "\green" and "\blue" (80 to 82) mean something in the colour table; other
      // words there are dropped.
      if (Idx >= 80 && Idx <= 82) return ApplyDocTableProperty(Idx, Value);
      return rtf_ec_OK;
    case rdsPict: return ApplyPictureProperty(Idx, Value);
    case rdsShpInst:
      // Of a shape's own words only its bounds, the references of its bounds and how text goes
      // around it are kept; formatting words there format nothing.
      if (Idx >= 197 && Idx <= 200) FShapeBoundsTw[Idx - 197] = Value;
      // The index selects the axis: "\shpbxpage" (201, value 1) puts 1 into entry 0, and
      // "\shpbypara" (202, value 2) puts 2 into entry 1.
      if (Idx == 201 || Idx == 202) FShapeBoundsRef[Idx - 201] = Value;
      if (Idx == 210) FShapeWrap = Value;
      return rtf_ec_OK;
    case rdsObject: return ApplyObjectProperty(Idx, Value);
    case rdsPN:
    case rdsPNSecLvl:
    case rdsList:
    case rdsListLevel:
    case rdsLOListLevel:
    case rdsLO:
    case rdsLOLevel: return ApplyListDestinationProperty(Idx, Value);
    default: return ApplyGeneralProperty(Idx, Value);
  }
}

// Applies a property whatever the destination. An index that no branch knows is accepted without
// an error, so words with a row in the table but no meaning here do not stop the reading.
TRVRTFErrorCode TRVRTFReader::ApplyGeneralProperty(int Idx, int Value) {
  // Each of the three answers true when the index was its own, and the chain stops there. They
  // handle separate sets of indexes, so their order does not change the result.
  if (ApplyCharacterWord(Idx, Value) || ApplyParagraphWord(Idx, Value) || ApplyPageWord(Idx, Value)) return rtf_ec_OK;
  switch (Idx) {
    case 49:
    case 50:
    case 51:
    case 151: return ResetProperties(Idx);
    case 52:
    case 54:
    case 67:
    case 80:
    case 81:
    case 82:
    case 83:
    case 84:
    case 85:
    case 86: return ApplyDocTableProperty(Idx, Value);
    case 53:
    case 124:
    case 139:
    case 141: return ApplyParaListProperty(Idx, Value);
    case 57:
    case 58:
    case 59:
    case 60:
    case 61:
    case 62: return ApplyBorderProperty(Idx, Value);
    case 68: return ApplyUnicode(Value);
    case 69: FRTFState->CharProps()->FSkipAnsiCount = Value; break;
    case 70: return DoPageBreak();
    case 71: FSpltPgPar = true; break;
    case 72: return ApplyHidden(Value);
    case 143: return NoteIsEndnote();
    case 144: return NoteCharacter();
    default:
      // Two neighbours are taken earlier: 145 by ApplyPageWord and 151 ("\trowd") by
      // ResetProperties above. A new table index outside 146 to 196 would need this range widened.
      if (Idx >= 146 && Idx <= 196) return ApplyTableProperty(Idx, Value);
      // Style-sheet, picture, object and list words outside their destinations.
      break;
  }
  return rtf_ec_OK;
}

// Changes the current group's character properties, or its default language, and answers whether
// the index was a character word. It does not flush pending text itself; in body text
// DispatchTableWord has done so before.
bool TRVRTFReader::ApplyCharacterWord(int Idx, int Value) {
  TRVRTFReaderState& state = *FRTFState;
  TRVRTFCharProperties& cp = *state.CharProps();
  auto setStyle = [&cp](TFontStyle style, bool on) {
    if (on)
      cp.FStyle.Include(style);
    else
      cp.FStyle.Exclude(style);
  };
  switch (Idx) {
    case 0: cp.FIsProtected = Value != 0; break;
    case 1: setStyle(fsBold, Value != 0); break;
    case 2: setStyle(fsItalic, Value != 0); break;
    case 3: setStyle(fsStrikeOut, Value != 0); break;
    case 4:
      setStyle(fsUnderline, Value != 0);
      cp.FUnderlineType = rtf_rvut_Normal;
      break;
    case 5:
      setStyle(fsUnderline, Value != 0);
      if (Value > 0 && Value <= rtf_rvut_ThickDashDotDotted)
        cp.FUnderlineType = static_cast<TRVRTFUnderlineType>(Value);
      break;
    case 6:
      // The automatic entry of the colour table means the text's own colour: no underline colour.
      GetTableColor(Value, cp.FUnderlineColor);
      if (cp.FUnderlineColor == clWindowText) cp.FUnderlineColor = clNone;
      break;
    case 7: cp.FBiDiMode = static_cast<TRVRTFBiDiMode>(Value); break;
    case 8: cp.FCharScaleX = Value; break;
    case 9: cp.FCharSpacingTw = RTFLength(Value); break;
    case 10: cp.FSScriptType = static_cast<TRVRTFSScriptType>(Value); break;
    case 11: cp.FVShiftPt = Value; break;
    case 12: cp.FVShiftPt = Saturate(-static_cast<std::int64_t>(Value)); break;
    case 13:
      if (Value != 0)
        cp.FStyleEx.Include(rtf_fs_AllCaps);
      else
        cp.FStyleEx.Exclude(rtf_fs_AllCaps);
      break;
    // Kept in half-points, the unit of "\fs", so 24 stands for 12 points and odd sizes need no
    // fraction.
    case 14: cp.FSizeDouble = Value; break;
    // For an index outside the colour table GetTableColor leaves the colour untouched, so a bad
    // "\cf" keeps the one in force.
    case 15: GetTableColor(Value, cp.FColor); break;
    case 16:
      // A highlight of 0 or more has priority over a background from "\chcbpat", whichever order
      // the two words come in.
      if (cp.FHighlight < 0) GetTableColor(Value, cp.FBackColor);
      if (cp.FBackColor == clWindowText) cp.FBackColor = clNone;
      break;
    case 17:
      // The number is stored in all modes; the background colour is changed just in the two modes
      // tested here.
      cp.FHighlight = Value;
      if (ConvertHighlight == rtf_hl_FixedColors) {
        cp.FBackColor = HighlightToColor(Value);
      } else if (ConvertHighlight == rtf_hl_ColorTable) {
        GetTableColor(Value, cp.FBackColor);
        if (cp.FBackColor == clWindowText) cp.FBackColor = clNone;
      }
      break;
    case 18: cp.FLanguage = static_cast<unsigned>(Value); break;
    // Changes the default and not the current language: it shows at the next "\plain", which
    // resets the properties with it.
    case 19: state.FDefLanguage = static_cast<unsigned>(Value); break;
    default: return false;
  }
  return true;
}

bool TRVRTFReader::ApplyParagraphWord(int Idx, int Value) {
  // Taken only when a word changes them: a group that changes none shares them with its saved
  // state.
  TRVRTFReaderState& state = *FRTFState;
  auto pp = [&state]() -> TRVRTFParaProperties& { return *state.ParaProps(); };
  switch (Idx) {
    case 20:
      pp().FLineSpacing = RTFLength(Value);
      // "\sl" clears the multiple flag, so "\slmult" counts when it follows: "\sl480\slmult1" ends
      // with the flag set, while the reverse order ends with it cleared.
      pp().FLineSpacingMulti = false;
      break;
    case 21: pp().FLineSpacingMulti = Value != 0; break;
    case 22: pp().FPageBreakBefore = true; break;
    case 23: pp().FLeftIndentTw = RTFLength(Value); break;
    case 24: pp().FRightIndentTw = RTFLength(Value); break;
    case 25: pp().FFirstIndentTw = RTFLength(Value); break;
    case 47: pp().FAlignment = static_cast<TRVRTFAlignment>(Value); break;
    case 48: pp().FBiDiMode = static_cast<TRVRTFBiDiMode>(Value); break;
    case 55: pp().FSpaceBeforeTw = RTFLength(Value); break;
    case 56: pp().FSpaceAfterTw = RTFLength(Value); break;
    case 63:
      GetTableColor(Value, pp().FColor);
      if (pp().FColor == clWindowText) pp().FColor = clNone;
      break;
    case 64: GetTableColor(Value, pp().ForeColor); break;
    case 65: pp().Shading = Value; break;
    // Stored one higher than in the file: "\outlinelevel0" becomes 1, and the word without a
    // parameter (-1) becomes 0. The sum is made in 64 bits, so the largest Integer does not wrap
    // to a negative level.
    case 66: pp().FOutlineLevel = Saturate(static_cast<std::int64_t>(Value) + 1); break;
    case 73: pp().FKeepLinesTogether = Value != 0; break;
    case 74: pp().FKeepWithNext = Value != 0; break;
    case 75: pp().FWidowOrphanControl = static_cast<TRVRTFParaWidowOrphanControl>(Value); break;
    case 76:
      // A paragraph keeps a bounded number of tab stops, so that a copy of the state per group
      // stays small whatever the input.
      if (!pp().HasTabs() || pp().Tabs()->Count() < MaxTabStops) {
        // "\tx" completes a tab stop: it sets the position and then opens a new current one. Words
        // for alignment and leader come before it and describe the same stop, as in
        // "\tqr\tldot\tx720", so adding the new one first would give them to the wrong stop.
        pp().CurrentTab()->PositionTW = RTFLength(Value);
        pp().Tabs()->AddNew();
      }
      break;
    case 77: pp().CurrentTab()->Align = static_cast<TRVRTFTabAlign>(Value); break;
    case 78: pp().CurrentTab()->Leader = static_cast<TRVRTFTabLeader>(Value); break;
    case 79: pp().CurrentTab()->IsListTab = true; break;
    default: return false;
  }
  return true;
}

// Sorts page words by how far they reach: those through sp() go to the section properties in the
// group's state, those through dp to the one set of document properties, where a later word
// replaces an earlier one.
bool TRVRTFReader::ApplyPageWord(int Idx, int Value) {
  TRVRTFReaderState& state = *FRTFState;
  // Taken only when a word changes them, as the paragraph's.
  auto sp = [&state]() -> TRVRTFSectionProperties& { return *state.SectProps(); };
  TRVRTFDocProperties& dp = *FDocProps;
  switch (Idx) {
    case 26: sp().FColumnCount = Value; break;
    case 27: sp().FPageNumberXTw = RTFLength(Value); break;
    case 28: sp().FPageNumberYTw = RTFLength(Value); break;
    case 29: sp().FHeaderYTw = RTFLength(Value); break;
    case 30: sp().FFooterYTw = RTFLength(Value); break;
    case 31: FWidowOrphanControl = true; break;
    case 32: sp().FHasTitlePage = true; break;
    case 33: dp.FPaperWidthTw = RTFLength(Value); break;
    case 34: dp.FPaperHeightTw = RTFLength(Value); break;
    case 35: dp.FLeftMarginTw = RTFLength(Value); break;
    case 36: dp.FRightMarginTw = RTFLength(Value); break;
    case 37: dp.FTopMarginTw = RTFLength(Value); break;
    case 38: dp.FBottomMarginTw = RTFLength(Value); break;
    // The indexes map to six entries in table order: "\marglsxn" (203) goes to entry 0 and
    // "\pghsxn" (208) to entry 5, so both must keep their order. Once ApplySpecial has counted the
    // first "\sect", these words change nothing.
    case 203:
    case 204:
    case 205:
    case 206:
    case 207:
    case 208:
      // A section's margins and paper size: those of the first section are page 1's.
      if (FSectionsEnded == 0 && !state.FInNote && state.FHFType == rtf_hf_MainText)
        FFirstSectionPageTw[Idx - 203] = RTFLength(Value);
      break;
    case 39: dp.FPageNumberStart = TRVListLevel::BoundedStart(Value); break;
    case 40: sp().FSectionBreakType = static_cast<TRVRTFSectionBreakType>(Value); break;
    case 41: sp().FPageNumberFormat = static_cast<TRVRTFPageNumberFormat>(Value); break;
    case 42: dp.FFacingPages = true; break;
    case 209: dp.FLargerSpacingBetweenParagraphs = true; break;
    case 43: dp.FMirrorMargins = true; break;
    case 44: dp.FLandscape = true; break;
    case 45: dp.FViewScale = Value; break;
    case 46:
      // The number comes from the file, so it is checked before the cast; one out of range leaves
      // the zoom kind as it was.
      if (Value >= rtf_zk_None && Value <= rtf_zk_BestFit) dp.FZoomKind = static_cast<TRVRTFZoomKind>(Value);
      break;
    case 145: dp.FFootnotePageRestart = Value != 0; break;
    default: return false;
  }
  return true;
}

TRVRTFErrorCode TRVRTFReader::ResetProperties(int Idx) {
  TRVRTFReaderState& state = *FRTFState;
  switch (Idx) {
    case 49: state.ParaProps()->Reset(); return rtf_ec_OK;
    case 50: {
      // The font number from "\deff" is turned into an index at the first "\plain" that needs it,
      // since the word stands before the font table in a file. -1 marks an index not looked up
      // yet.
      if (state.DefFontIndex == -1) state.DefFontIndex = GetFontIndexOfNumber(state.DefFontNumber);
      TRVRTFCharProperties& cp = *state.CharProps();
      const int skip = cp.FSkipAnsiCount;
      cp.Reset(state.FDefLanguage, state.DefFontIndex);
      cp.FSkipAnsiCount = skip;
      return rtf_ec_OK;
    }
    case 51: state.SectProps()->Reset(); return rtf_ec_OK;
    case 151: state.RowProps()->Reset(); return rtf_ec_OK;
    default: return rtf_ec_BadTable;
  }
}

TRVRTFErrorCode TRVRTFReader::ApplyUnicode(int Value) {
  const auto unit = static_cast<TRVUnicodeChar>(static_cast<std::uint16_t>(Value));
  const int skip = FRTFState->CharProps()->FSkipAnsiCount;
  switch (FRTFState->rds) {
    case rdsNorm:
      // Returns before SkipNext is set, so without a handler the fallback characters that follow
      // are read as ordinary text in place of this one.
      if (!OnNewUnicodeText) return rtf_ec_OK;
      SkipNext = skip;
      if (const TRVRTFErrorCode ec = AppendWideChar(unit); ec != rtf_ec_OK) return ec;
      SkipHexFallbacks();
      TakeUnicodeRun();
      return rtf_ec_OK;
    case rdsFontTable:
    case rdsStyleSheetEntry:
    case rdsBmkStart:
    case rdsAuthor:
    case rdsTitle:
    case rdsDocComm:
    case rdsFldInst:
    case rdsPNTextAfter:
    case rdsPNTextBefore:
    case rdsListLevelText:
    // These destinations collect text, so the unit itself is kept and its fallback characters are
    // left to be dropped.
    case rdsLOListLevelText: SkipNext = skip; return AppendWideChar(unit);
    default: {
      // The remaining destinations take bytes, so the character is converted and fed through
      // ProcessChar. That method does not consult SkipNext, so the converted bytes are not
      // swallowed while the file's own fallback still is.
      if (skip < 1) return rtf_ec_OK;
      SkipNext = skip;
      const TRVAnsiString bytes = UnicodeToAnsi(TRVUnicodeString(1, unit));
      for (char c : bytes) {
        const TRVRTFErrorCode ec = ProcessChar(static_cast<unsigned char>(c));
        if (ec != rtf_ec_OK) return ec;
      }
      return rtf_ec_OK;
    }
  }
}

// ---- characters by destination ----

TRVRTFErrorCode TRVRTFReader::ProcessChar(unsigned char ch) {
  // Sends one byte to the collector of the current destination. Single bytes, character words and
  // the 8-bit fallbacks all come through here, so a destination that collects text needs a case
  // below, or its bytes are dropped.
  TRVRTFErrorCode ec = rtf_ec_OK;
  switch (FRTFState->rds) {
    case rdsNorm:
      if ((ch == 10 || ch == 13) && OnUpdateMarker) {
        DoUpdateMarker();
        ec = AppendChar(ch, true, true);
        // The marker is updated on both sides of a paragraph or line end; the second update is
        // left out when the break itself failed.
        if (ec == rtf_ec_OK) DoUpdateMarker();
      } else {
        ec = AppendChar(ch, true, true);
      }
      break;
    case rdsFontTable:
    case rdsColorTable:
    case rdsStyleSheetEntry: ec = ProcessDocTableChar(ch); break;
    case rdsPict:
    case rdsObjData: ec = ProcessPictureChar(ch); break;
    case rdsBmkStart:
    case rdsAuthor:
    case rdsTitle:
    case rdsDocComm:
    // Kept as raw bytes until the group ends or a wide character arrives, so that a character of
    // several bytes is converted whole.
    case rdsShpPropName: FTmpString.push_back(static_cast<char>(ch)); break;
    case rdsShpPropValue:
      if (FTmpString.size() < 64) FTmpString.push_back(static_cast<char>(ch));  // a number, or none
      break;
    case rdsFldInst: ec = ProcessFieldChar(ch); break;
    case rdsPNTextAfter:
    case rdsPNTextBefore:
    case rdsListName:
    case rdsListLevelText:
    case rdsLOListLevelText:
    case rdsListLevelNumbers:
    case rdsLOListLevelNumbers: ec = ProcessListChar(ch); break;
    default: break;
  }
  // Counts every byte of "\bin" data, whatever the destination did with it and even after an
  // error. The last byte takes cbBin from 1 to 0, and reading goes back to normal.
  if (FRTFState->ris == risBin && --cbBin < 1) FRTFState->ris = risNorm;
  return ec;
}

// The wide counterpart of ProcessChar. For the bookmark name and the document properties it first
// converts the waiting bytes, which keeps text that mixes both forms in its order.
TRVRTFErrorCode TRVRTFReader::AppendWideChar(TRVUnicodeChar ch) {
  TRVUnicodeString* target = nullptr;
  switch (FRTFState->rds) {
    case rdsNorm: return AppendUnicodeChar(ch);
    case rdsFontTable:
    case rdsStyleSheetEntry: return AppendDocTableWideChar(ch);
    case rdsBmkStart: target = &FRTFState->FBmkStartName; break;
    case rdsAuthor: target = &FDocProps->FAuthor; break;
    case rdsTitle: target = &FDocProps->FTitle; break;
    case rdsDocComm: target = &FDocProps->FComments; break;
    case rdsFldInst: return AppendFieldWideChar(ch);
    case rdsPNTextAfter:
    case rdsPNTextBefore:
    case rdsListLevelText:
    case rdsLOListLevelText: return AppendListWideChar(ch);
    default: return rtf_ec_OK;
  }
  *target += AnsiToUnicode(FTmpString, FCodePage);
  // Emptied here because the bytes are now in the target; LeaveDestination would otherwise add
  // them a second time.
  FTmpString.clear();
  // A zero unit adds nothing, but the waiting bytes have still been converted by then.
  if (ch != 0) target->push_back(ch);
  return rtf_ec_OK;
}

// Color is written just on success. The callers above ignore the answer and rely on this: an index
// outside the table leaves them with the colour they had.
bool TRVRTFReader::GetTableColor(int Index, TColor& Color) const {
  if (Index < 0 || Index >= FColorTable->Count()) return false;
  Color = FColorTable->Get(Index);
  return true;
}

TColor TRVRTFReader::HighlightToColor(int Index) {
  // The sixteen highlight colours, $00BBGGRR.
  static constexpr TColor colors[16] = {0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0xFF00FF, 0x0000FF, 0x00FFFF, 0xFFFFFF,
                                        0x800000, 0x808000, 0x008000, 0x800080, 0x000080, 0x008080, 0x808080, 0xC0C0C0};
  // Highlight numbers start at 1, and 0 means none: 0 and numbers past 16 give clNone, while 2
  // gives entry 1, 0xFF0000, which is blue in this byte order.
  if (Index < 1 || Index > 16) return clNone;
  return colors[Index - 1];
}
