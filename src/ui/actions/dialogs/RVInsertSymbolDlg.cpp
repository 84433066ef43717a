/*
 * Lets the user pick a font and a character from a 28-column grid and reports both as a code point
 * and a font name. Control runs one way: FontChange leads to CategoryChange, which fills the block
 * list and calls BlockChange, which sets Offset and Endpos and sizes the grid; a cell then stands
 * for Offset + row * 28 + column. RefreshSelection brings the caption, code box, buttons and zoom
 * panel in line with that cell. FSymbol switches to the fixed range of a symbol font, and FFilling
 * mutes the combo handlers while code changes them.
 */
#include "ui/actions/dialogs/RVInsertSymbolDlg.h"

#include <cstring>

#include "engine/foundation/RVUni.h"
#include "platform/graphics/FontGlyphs.h"
#include "platform/ui/DesktopOpen.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/StdDialogs.h"
#include "platform/ui/WaitCursor.h"
#include "ui/actions/RVAFuncs.h"
#include "ui/actions/dialogs/RVSymbolZoom.h"

TAVRELO_CLASS_INFO(TfrmRVInsertSymbol, TfrmRVBase)

const TRVUniBlock RVUniBlocks[] = {
    {0x0530, 0x058F, 1, u"Armenian"},
    {0x102A0, 0x102DF, 1, u"Carian"},
    {0x10530, 0x1056F, 1, u"Caucasian Albanian"},
    {0x10800, 0x1083F, 1, u"Cypriot Syllabary"},
    {0x0400, 0x04FF, 1, u"Cyrillic"},
    {0x0500, 0x052F, 1, u" Cyrillic Supplement"},
    {0x2DE0, 0x2DFF, 1, u" Cyrillic Extended-A"},
    {0xA640, 0xA69F, 1, u" Cyrillic Extended-B"},
    {0x1C80, 0x1C8F, 1, u" Cyrillic Extended-C"},
    {0x10500, 0x1052F, 1, u"Elbasan"},
    {0x10A0, 0x10FF, 1, u"Georgian"},
    {0x2D00, 0x2D2F, 1, u" Georgian Supplement"},
    {0x2C00, 0x2C5F, 1, u"Glagolitic"},
    {0x1E000, 0x1E02F, 1, u" Glagolitic Supplement"},
    {0x10330, 0x1034F, 1, u"Gothic"},
    {0x0370, 0x03FF, 1, u"Greek and Coptic"},
    {0x1F00, 0x1FFF, 1, u" Greek Extended"},
    {0x10140, 0x1018F, 1, u" Ancient Greek Numbers"},
    {0x0020, 0x007F, 1, u"Basic Latin"},
    {0x0080, 0x00FF, 1, u" Latin-1 Supplement"},
    {0x0100, 0x017F, 1, u" Latin Extended-A"},
    {0x0180, 0x024F, 1, u" Latin Extended-B"},
    {0x2C60, 0x2C7F, 1, u" Latin Extended-C"},
    {0xA720, 0xA7FF, 1, u" Latin Extended-D"},
    {0xAB30, 0xAB6F, 1, u" Latin Extended-E"},
    {0x1E00, 0x1EFF, 1, u" Latin Extended Additional"},
    {0xFB00, 0xFB4F, 1, u" Latin Ligatures @ Alphabetic Presentation Forms"},
    {0xFF00, 0xFFEF, 1, u" Fullwidth Latin Letters @ Halfwidth and Fullwidth Forms"},
    {0x0250, 0x02AF, 1, u" IPA Extensions"},
    {0x1D00, 0x1D7F, 1, u" Phonetic Extensions"},
    {0x1D80, 0x1DBF, 1, u" Phonetic Extensions Supplement"},
    {0x10600, 0x1077F, 1, u"Linear A"},
    {0x10000, 0x1007F, 1, u"Linear B Syllabary"},
    {0x10080, 0x100FF, 1, u" Linear B Ideograms"},
    {0x10100, 0x1013F, 1, u" Aegean Numbers"},
    {0x10280, 0x1029F, 1, u"Lycian"},
    {0x10920, 0x1093F, 1, u"Lydian"},
    {0x1680, 0x169F, 1, u"Ogham"},
    {0x10C80, 0x10CFF, 1, u"Old Hungarian"},
    {0x10300, 0x1032F, 1, u"Old Italic"},
    {0x10350, 0x1037F, 1, u"Old Permic"},
    {0x101D0, 0x101FF, 1, u"Phaistos Disc"},
    {0x16A0, 0x16FF, 1, u"Runic"},
    {0x10450, 0x1047F, 1, u"Shavian"},
    {0xA700, 0xA71F, 2, u"Modifier Tone Letters"},
    {0x02B0, 0x02FF, 2, u"Spacing Modifier Letters"},
    {0x2070, 0x209F, 2, u"Superscripts and Subscripts"},
    {0x0300, 0x036F, 3, u"Combining Diacritical Marks"},
    {0x1AB0, 0x1AFF, 3, u" Combining Diacritical Marks Extended"},
    {0x1DC0, 0x1DFF, 3, u" Combining Diacritical Marks Supplement"},
    {0x20D0, 0x20FF, 3, u"Combining Diacritical Marks for Symbols"},
    {0xFE20, 0xFE2F, 3, u"Combining Half Marks"},
    {0x1E900, 0x1E95F, 4, u"Adlam"},
    {0xA6A0, 0xA6FF, 4, u"Bamum"},
    {0x16800, 0x16A3F, 4, u"Bamum Supplement"},
    {0x16AD0, 0x16AFF, 4, u"Bassa Vah"},
    {0x2C80, 0x2CFF, 4, u"Coptic"},
    {0x0370, 0x03FF, 4, u" Greek and Coptic"},
    {0x102E0, 0x102FF, 4, u" Coptic Epact Numbers"},
    {0x13000, 0x1342F, 4, u"Egyptian Hieroglyphs"},
    {0x1200, 0x137F, 4, u"Ethiopic"},
    {0x1380, 0x139F, 4, u" Ethiopic Supplement"},
    {0x2D80, 0x2DDF, 4, u" Ethiopic Extended"},
    {0xAB00, 0xAB2F, 4, u" Ethiopic Extended-A"},
    {0x1E800, 0x1E8DF, 4, u"Mende Kikakui"},
    {0x10980, 0x1099F, 4, u"Meroitic Hieroglyphs"},
    {0x109A0, 0x109FF, 4, u" Meroitic Cursive"},
    {0x07C0, 0x07FF, 4, u"NKo"},
    {0x10480, 0x104AF, 4, u"Osmanya"},
    {0x2D30, 0x2D7F, 4, u"Tifinagh"},
    {0xA500, 0xA63F, 4, u"Vai"},
    {0x14400, 0x1467F, 5, u"Anatolian Hieroglyphs"},
    {0x0600, 0x06FF, 5, u"Arabic"},
    {0x0750, 0x077F, 5, u" Arabic Supplement"},
    {0x08A0, 0x08FF, 5, u" Arabic Extended-A"},
    {0xFB50, 0xFDFF, 5, u" Arabic Presentation Forms-A"},
    {0xFE70, 0xFEFF, 5, u" Arabic Presentation Forms-B"},
    {0x10840, 0x1085F, 5, u"Imperial Aramaic"},
    {0x10B00, 0x10B3F, 5, u"Avestan"},
    {0x12000, 0x123FF, 5, u"Cuneiform"},
    {0x12400, 0x1247F, 5, u" Cuneiform Numbers and Punctuation"},
    {0x12480, 0x1254F, 5, u" Early Dynastic Cuneiform"},
    {0x103A0, 0x103DF, 5, u" Old Persian"},
    {0x10380, 0x1039F, 5, u" Ugaritic"},
    {0x108E0, 0x108FF, 5, u"Hatran"},
    {0x0590, 0x05FF, 5, u"Hebrew"},
    {0xFB00, 0xFB4F, 5, u" Hebrew @ Alphabetic Presentation Forms"},
    {0x0840, 0x085F, 5, u"Mandaic"},
    {0x10880, 0x108AF, 5, u"Nabataean"},
    {0x10A60, 0x10A7F, 5, u"Old South Arabian"},
    {0x10A80, 0x10A9F, 5, u"Old North Arabian"},
    {0x10B60, 0x10B7F, 5, u"Inscriptional Pahlavi"},
    {0x10B80, 0x10BAF, 5, u"Psalter Pahlavi"},
    {0x10860, 0x1087F, 5, u"Palmyrene"},
    {0x10B40, 0x10B5F, 5, u"Inscriptional Parthian"},
    {0x10900, 0x1091F, 5, u"Phoenician"},
    {0x0800, 0x083F, 5, u"Samaritan"},
    {0x0700, 0x074F, 5, u"Syriac"},
    {0x0860, 0x086F, 5, u" Syriac Supplement"},
    {0x10AC0, 0x10AFF, 6, u"Manichaean"},
    {0x11C70, 0x11CBF, 6, u"Marchen"},
    {0x1800, 0x18AF, 6, u"Mongolian"},
    {0x11660, 0x1167F, 6, u" Mongolian Supplement"},
    {0x10C00, 0x10C4F, 6, u"Old Turkic"},
    {0xA840, 0xA87F, 6, u"Phags-pa"},
    {0x11A50, 0x11AAF, 6, u"Soyombo"},
    {0x0F00, 0x0FFF, 6, u"Tibetan"},
    {0x11A00, 0x11A4F, 6, u"Zanabazar Square"},
    {0x11700, 0x1173F, 7, u"Ahom"},
    {0x0980, 0x09FF, 7, u"Bengali"},
    {0x11C00, 0x11C6F, 7, u"Bhaiksuki"},
    {0x11000, 0x1107F, 7, u"Brahmi"},
    {0x11100, 0x1114F, 7, u"Chakma"},
    {0x0900, 0x097F, 7, u"Devanagari"},
    {0xA8E0, 0xA8FF, 7, u" Devanagari Extended"},
    {0x11300, 0x1137F, 7, u"Grantha"},
    {0x0A80, 0x0AFF, 7, u"Gujarati"},
    {0x0A00, 0x0A7F, 7, u"Gurmukhi"},
    {0x11080, 0x110CF, 7, u"Kaithi"},
    {0x0C80, 0x0CFF, 7, u"Kannada"},
    {0x10A00, 0x10A5F, 7, u"Kharoshthi"},
    {0x11200, 0x1124F, 7, u"Khojki"},
    {0x112B0, 0x112FF, 7, u"Khudawadi"},
    {0x1C00, 0x1C4F, 7, u"Lepcha"},
    {0x1900, 0x194F, 7, u"Limbu"},
    {0x11150, 0x1117F, 7, u"Mahajani"},
    {0x0D00, 0x0D7F, 7, u"Malayalam"},
    {0x11D00, 0x11D5F, 7, u"Masaram Gondi"},
    {0xABC0, 0xABFF, 7, u"Meetei Mayek"},
    {0xAAE0, 0xAAFF, 7, u" Meetei Mayek Extensions"},
    {0x11600, 0x1165F, 7, u"Modi"},
    {0x16A40, 0x16A6F, 7, u"Mro"},
    {0x11280, 0x112AF, 7, u"Multani"},
    {0x11400, 0x1147F, 7, u"Newa"},
    {0x1C50, 0x1C7F, 7, u"Ol Chiki"},
    {0x0B00, 0x0B7F, 7, u"Oriya"},
    {0xA880, 0xA8DF, 7, u"Saurashtra"},
    {0x11180, 0x111DF, 7, u"Sharada"},
    {0x11580, 0x115FF, 7, u"Siddham"},
    {0x0D80, 0x0DFF, 7, u"Sinhala"},
    {0x111E0, 0x111FF, 7, u" Sinhala Archaic Numbers"},
    {0x110D0, 0x110FF, 7, u"Sora Sompeng"},
    {0xA800, 0xA82F, 7, u"Syloti Nagri"},
    {0x11680, 0x116CF, 7, u"Takri"},
    {0x0B80, 0x0BFF, 7, u"Tamil"},
    {0x0C00, 0x0C7F, 7, u"Telugu"},
    {0x0780, 0x07BF, 7, u"Thaana"},
    {0x11480, 0x114DF, 7, u"Tirhuta"},
    {0x1CD0, 0x1CFF, 7, u"Vedic Extensions"},
    {0x118A0, 0x118FF, 7, u"Warang Citi"},
    {0xAA00, 0xAA5F, 8, u"Cham"},
    {0xA900, 0xA92F, 8, u"Kayah Li"},
    {0x1780, 0x17FF, 8, u"Khmer"},
    {0x19E0, 0x19FF, 8, u" Khmer Symbols"},
    {0x0E80, 0x0EFF, 8, u"Lao"},
    {0x1000, 0x109F, 8, u"Myanmar"},
    {0xAA60, 0xAA7F, 8, u" Myanmar Extended-A"},
    {0xA9E0, 0xA9FF, 8, u" Myanmar Extended-B"},
    {0x1980, 0x19DF, 8, u"New Tai Lue"},
    {0x16B00, 0x16B8F, 8, u"Pahawh Hmong"},
    {0x11AC0, 0x11AFF, 8, u"Pau Cin Hau"},
    {0x1950, 0x197F, 8, u"Tai Le"},
    {0x1A20, 0x1AAF, 8, u"Tai Tham"},
    {0xAA80, 0xAADF, 8, u"Tai Viet"},
    {0x0E00, 0x0E7F, 8, u"Thai"},
    {0x1B00, 0x1B7F, 9, u"Balinese"},
    {0x1BC0, 0x1BFF, 9, u"Batak"},
    {0x1A00, 0x1A1F, 9, u"Buginese"},
    {0x1740, 0x175F, 9, u"Buhid"},
    {0x1720, 0x173F, 9, u"Hanunoo"},
    {0xA980, 0xA9DF, 9, u"Javanese"},
    {0xA930, 0xA95F, 9, u"Rejang"},
    {0x1B80, 0x1BBF, 9, u"Sundanese"},
    {0x1CC0, 0x1CCF, 9, u" Sundanese Supplement"},
    {0x1700, 0x171F, 9, u"Tagalog"},
    {0x1760, 0x177F, 9, u"Tagbanwa"},
    {0x3100, 0x312F, 10, u"Bopomofo"},
    {0x31A0, 0x31BF, 10, u" Bopomofo Extended"},
    {0x4E00, 0x9FFF, 10, u"CJK Unified Ideographs"},
    {0x3400, 0x4DBF, 10, u" CJK Unified Ideographs Extension A"},
    {0x20000, 0x2A6DF, 10, u" CJK Unified Ideographs Extension B"},
    {0x2A700, 0x2B73F, 10, u" CJK Unified Ideographs Extension C"},
    {0x2B740, 0x2B81F, 10, u" CJK Unified Ideographs Extension D"},
    {0x2B820, 0x2CEAF, 10, u" CJK Unified Ideographs Extension E"},
    {0x2CEB0, 0x2EBEF, 10, u" CJK Unified Ideographs Extension F"},
    {0xF900, 0xFAFF, 10, u"CJK Compatibility Ideographs"},
    {0x2F800, 0x2FA1F, 10, u" CJK Compatibility Ideographs Supplement"},
    {0x2F00, 0x2FDF, 10, u"CJK Radicals / Kangxi Radicals"},
    {0x2E80, 0x2EFF, 10, u" CJK Radicals Supplement"},
    {0x31C0, 0x31EF, 10, u" CJK Strokes"},
    {0x2FF0, 0x2FFF, 10, u" Ideographic Description Characters"},
    {0x1100, 0x11FF, 10, u"Hangul Jamo"},
    {0xA960, 0xA97F, 10, u" Hangul Jamo Extended-A"},
    {0xD7B0, 0xD7FF, 10, u" Hangul Jamo Extended-B"},
    {0x3130, 0x318F, 10, u"Hangul Compatibility Jamo"},
    {0xFF00, 0xFFEF, 10, u" Halfwidth Jamo @ Halfwidth and Fullwidth Forms"},
    {0xAC00, 0xD7AF, 10, u"Hangul Syllables"},
    {0x3040, 0x309F, 10, u"Hiragana"},
    {0x1B000, 0x1B0FF, 10, u"Kana Supplement"},
    {0x1B100, 0x1B12F, 10, u"Kana Extended-A"},
    {0x3190, 0x319F, 10, u"Kanbun"},
    {0x30A0, 0x30FF, 10, u"Katakana"},
    {0x31F0, 0x31FF, 10, u" Katakana Phonetic Extensions"},
    {0xFF00, 0xFFEF, 10, u" Halfwidth Katakana @ Halfwidth and Fullwidth Forms"},
    {0xA4D0, 0xA4FF, 10, u"Lisu"},
    {0x16F00, 0x16F9F, 10, u"Miao"},
    {0x1B170, 0x1B2FF, 10, u"Nushu"},
    {0x17000, 0x187FF, 10, u"Tangut"},
    {0x18800, 0x18AFF, 10, u" Tangut Components"},
    {0xA000, 0xA48F, 10, u"Yi Syllables"},
    {0xA490, 0xA4CF, 10, u" Yi Radicals"},
    {0x13A0, 0x13FF, 11, u"Cherokee"},
    {0xAB70, 0xABBF, 11, u" Cherokee Supplement"},
    {0x10400, 0x1044F, 11, u"Deseret"},
    {0x104B0, 0x104FF, 11, u"Osage"},
    {0x1400, 0x167F, 11, u"Unified Canadian Aboriginal Syllabics"},
    {0x18B0, 0x18FF, 11, u"Unified Canadian Aboriginal Syllabics Extended"},
    {0xFB00, 0xFB4F, 12, u"Alphabetic Presentation Forms"},
    {0xFF00, 0xFFEF, 12, u"Halfwidth and Fullwidth Forms"},
    {0x2800, 0x28FF, 14, u"Braille Patterns"},
    {0x1D100, 0x1D1FF, 14, u"Musical Symbols"},
    {0x1D200, 0x1D24F, 14, u" Ancient Greek Musical Notation"},
    {0x1D000, 0x1D0FF, 14, u" Byzantine Musical Symbols"},
    {0x1BC00, 0x1BC9F, 14, u"Duployan"},
    {0x1BCA0, 0x1BCAF, 14, u" Shorthand Format Controls"},
    {0x1D800, 0x1DAAF, 14, u"Sutton SignWriting"},
    {0x2000, 0x206F, 15, u"General Punctuation"},
    {0x0020, 0x007F, 15, u" Punctuation @ Basic Latin"},
    {0x0080, 0x00FF, 15, u" Punctuation @ Latin-1"},
    {0x2E00, 0x2E7F, 15, u" Supplemental Punctuation"},
    {0x3000, 0x303F, 15, u"CJK Symbols and Punctuation"},
    {0x16FE0, 0x16FFF, 15, u" Ideographic Symbols and Punctuation"},
    {0xFE30, 0xFE4F, 15, u"CJK Compatibility Forms"},
    {0xFF00, 0xFFEF, 15, u" Halfwidth and Fullwidth Forms"},
    {0xFE50, 0xFE6F, 15, u" Small Form Variants"},
    {0xFE10, 0xFE1F, 15, u" Vertical Forms"},
    {0x2100, 0x214F, 16, u"Letterlike Symbols"},
    {0x10190, 0x101CF, 16, u" Roman Symbols @ Ancient Symbols"},
    {0x1D400, 0x1D7FF, 16, u"Mathematical Alphanumeric Symbols"},
    {0x1EE00, 0x1EEFF, 16, u"Arabic Mathematical Alphabetic Symbols"},
    {0x2460, 0x24FF, 16, u"Enclosed Alphanumerics"},
    {0x1F100, 0x1F1FF, 16, u" Enclosed Alphanumeric Supplement"},
    {0x3200, 0x32FF, 16, u"Enclosed CJK Letters and Months"},
    {0x1F200, 0x1F2FF, 16, u" Enclosed Ideographic Supplement"},
    {0x3300, 0x33FF, 16, u"CJK Compatibility"},
    {0x2400, 0x243F, 17, u"Control Pictures"},
    {0x2300, 0x23FF, 17, u"Miscellaneous Technical"},
    {0x2440, 0x245F, 17, u"Optical Character Recognition"},
    {0x0020, 0x007F, 18, u"Digits @ Basic Latin"},
    {0xFF00, 0xFFEF, 18, u" Fullwidth Digits @ Halfwidth and Fullwidth Forms"},
    {0xA830, 0xA83F, 18, u"Common Indic Number Forms"},
    {0x102E0, 0x102FF, 18, u"Coptic Epact Numbers"},
    {0x1D360, 0x1D37F, 18, u"Counting Rod Numerals"},
    {0x12400, 0x1247F, 18, u"Cuneiform Numbers and Punctuation"},
    {0x2150, 0x218F, 18, u"Number Forms"},
    {0x10E60, 0x10E7F, 18, u"Rumi Numeral Symbols"},
    {0x111E0, 0x111FF, 18, u"Sinhala Archaic Numbers"},
    {0x2070, 0x209F, 18, u"Superscripts and Subscripts"},
    {0x2190, 0x21FF, 19, u"Arrows"},
    {0x27F0, 0x27FF, 19, u" Supplemental Arrows-A"},
    {0x2900, 0x297F, 19, u" Supplemental Arrows-B"},
    {0x1F800, 0x1F8FF, 19, u" Supplemental Arrows-C"},
    {0x2B00, 0x2BFF, 19, u"Miscellaneous Symbols and Arrows"},
    {0x1D400, 0x1D7FF, 19, u"Mathematical Alphanumeric Symbols"},
    {0x1EE00, 0x1EEFF, 19, u" Arabic Mathematical Alphabetic Symbols"},
    {0x2100, 0x214F, 19, u" Letterlike Symbols"},
    {0x2200, 0x22FF, 19, u"Mathematical Operators"},
    {0x0020, 0x007F, 19, u" Plus, Factorial @ Basic Latin"},
    {0x0080, 0x00FF, 19, u" Division, Multiplication @ Latin-1"},
    {0x2A00, 0x2AFF, 19, u"Supplemental Mathematical Operators"},
    {0x27C0, 0x27EF, 19, u"Miscellaneous Mathematical Symbols-A"},
    {0x2980, 0x29FF, 19, u"Miscellaneous Mathematical Symbols-B"},
    {0x2300, 0x23FF, 19, u"Floors and Ceilings @ Miscellaneous Technical"},
    {0x2000, 0x206F, 19, u"Invisible Operators @ General Punctuation"},
    {0x25A0, 0x25FF, 19, u"Geometric Shapes"},
    {0x2B00, 0x2BFF, 19, u" Shapes @ Miscellaneous Symbols and Arrows"},
    {0x2500, 0x257F, 19, u" Box Drawing"},
    {0x2580, 0x259F, 19, u" Block Elements"},
    {0x1F780, 0x1F7FF, 19, u" Geometric Shapes Extended"},
    {0x2700, 0x27BF, 20, u"Dingbats"},
    {0x1F650, 0x1F67F, 20, u" Ornamental Dingbats"},
    {0x1F600, 0x1F64F, 20, u"Emoticons"},
    {0x2600, 0x26FF, 20, u"Miscellaneous Symbols"},
    {0x1F300, 0x1F5FF, 20, u"Miscellaneous Symbols and Pictographs"},
    {0x1F900, 0x1F9FF, 20, u"Supplemental Symbols and Pictographs"},
    {0x1F680, 0x1F6FF, 20, u"Transport and Map Symbols"},
    {0x1F700, 0x1F77F, 21, u"Alchemical Symbols"},
    {0x10190, 0x101CF, 21, u"Ancient Symbols"},
    {0x20A0, 0x20CF, 21, u"Currency Symbols"},
    {0x0020, 0x007F, 21, u" Dollar Sign @ Basic Latin"},
    {0x0080, 0x00FF, 21, u" Yen, Pound and Cent @ Latin-1"},
    {0xFF00, 0xFFEF, 21, u" Fullwidth Currency Symbols @ Halfwidth and Fullwidth Forms"},
    {0xFB50, 0xFDFF, 21, u" Rial Sign @ Arabic Presentation Forms-A"},
    {0x2600, 0x26FF, 21, u"Chess, Checkers, Japanese Chess, Card Suits @ Miscellaneous Symbols"},
    {0x1F030, 0x1F09F, 21, u" Domino Tiles"},
    {0x1F000, 0x1F02F, 21, u" Mahjong Tiles"},
    {0x1F0A0, 0x1F0FF, 21, u" Playing Cards"},
    {0x2B00, 0x2BFF, 21, u"Miscellaneous Symbols and Arrows"},
    {0x2600, 0x26FF, 21, u"Yijing Mono-, Di- and Trigrams @ Miscellaneous Symbols"},
    {0x4DC0, 0x4DFF, 21, u" Yijing Hexagram Symbols"},
    {0x1D300, 0x1D35F, 21, u" Tai Xuan Jing Symbols"},
    {0x2000, 0x206F, 22, u"Layout Controls, Invisible Operators @ General Punctuation"},
    {0xFFF0, 0xFFFD, 22, u"Specials"},
    {0xE0000, 0xE007F, 22, u"Tags"},
    {0xFE00, 0xFE0F, 22, u"Variation Selectors"},
    {0xE0100, 0xE01EF, 22, u" Variation Selectors Supplement"},
    {0xE000, 0xF8FF, 23, u"Private Use Area"},
    {0xF0000, 0xFFFFF, 23, u"Supplementary Private Use Area-A"},
    {0x100000, 0x10FFFF, 23, u"Supplementary Private Use Area-B"},
    {0x0020, 0x10FFFF, 24, u"All"},
};
// Ranges include both ends and may repeat: the same codes can stand under several categories. The
// leading space in a name indents it in the drop-down and is part of the name, so " Greek and
// Coptic" (category 4) and "Greek and Coptic" (category 1) are different entries when names are
// compared.
const int RVUniBlockCount = static_cast<int>(std::size(RVUniBlocks));
// Ties the table to AllBlock, which must be the index of the last row (310 rows, so 309). Adding
// or removing a row means changing both numbers.
static_assert(std::size(RVUniBlocks) == 310);

namespace {

// Categories run from 0 to 24. The number sizes DefaultBlockNames and the loop in Localize, and a
// category's number is also its line in cmbCategory.
constexpr int CategoryCount = 25;
// The "All" row has to stay last: its range covers U+0020..U+10FFFF, so placed earlier it would be
// the first match in FindUnicodeBlock for the blocks that follow it.
constexpr int AllBlock = 309;
// Cell and code are converted into each other with this number in SelectedCode, SelectCode, Init,
// BlockChange and DrawCell, so the grid's column count must equal it.
constexpr int GridCols = 28;

// The default block of each category, by name.
const char16_t* const DefaultBlockNames[CategoryCount] = {u" Latin-1 Supplement",
                                                          u" Latin-1 Supplement",
                                                          u"Superscripts and Subscripts",
                                                          u"Combining Diacritical Marks",
                                                          u" Greek and Coptic",
                                                          u"Hebrew",
                                                          u"Mongolian",
                                                          u"Devanagari",
                                                          u"Thai",
                                                          u"Javanese",
                                                          u"CJK Unified Ideographs",
                                                          u"Cherokee",
                                                          u"Halfwidth and Fullwidth Forms",
                                                          u"Dingbats",
                                                          u"Musical Symbols",
                                                          u"General Punctuation",
                                                          u"Letterlike Symbols",
                                                          u"Miscellaneous Technical",
                                                          u"Number Forms",
                                                          u"Mathematical Operators",
                                                          u"Dingbats",
                                                          u"Currency Symbols",
                                                          u"Layout Controls, Invisible Operators @ General Punctuation",
                                                          u"Private Use Area",
                                                          u"All"};

// A main category shows its sub-categories too.
int LastShownCategory(int Category) {
  // No table row has category 0 itself; it is a heading that gathers the rows of categories 1 to
  // 12.
  if (Category == 0) return 12;
  // Likewise 13 has no rows of its own and gathers 14 to 23. Category 24 stands alone with the
  // "All" row.
  if (Category == 13) return 23;
  return Category;
}

// An '@' marks an entry that names a part of a larger range, as in "Digits @ Basic Latin". The
// same range is also listed under a name without '@', which is the one FindUnicodeBlock reports.
bool HasAt(const char16_t* Name) { return std::u16string_view(Name).find(u'@') != std::u16string_view::npos; }

}  // namespace

// Returns a table index, found by exact name within the categories that the given one shows. The
// category test matters because names repeat: "Mathematical Alphanumeric Symbols" is listed under
// both 16 and 19. For 13 the name is "Dingbats", found in category 20, inside 13..23.
int RVUniCategoryDefaultBlock(int Category) {
  // A category out of range gets the "All" block rather than reading past the name array.
  if (Category < 0 || Category >= CategoryCount) return AllBlock;
  for (int i = 0; i < RVUniBlockCount; ++i)
    if (std::u16string_view(RVUniBlocks[i].Name) == DefaultBlockNames[Category] &&
        RVUniBlocks[i].Category >= Category && RVUniBlocks[i].Category <= LastShownCategory(Category))
      return i;
  // Reached when a default name matches no row, for instance after a row was renamed in the table
  // but not in DefaultBlockNames. CategoryChange then selects no default.
  return -1;
}

// The first matching row wins, so table order decides between repeated ranges. U+03B1 gives the
// Greek row of category 1, not the one of category 4; U+FB01 passes over the Latin and Hebrew rows
// with '@' and gives "Alphabetic Presentation Forms" in category 12.
int FindUnicodeBlock(std::uint32_t Code) {
  for (int i = 0; i < RVUniBlockCount; ++i)
    if (Code >= RVUniBlocks[i].First && Code <= RVUniBlocks[i].Last && !HasAt(RVUniBlocks[i].Name)) return i;
  // Since "All" matches from U+0020 to U+10FFFF, a code in no named block yields AllBlock; -1 is
  // left for codes below U+0020 or above U+10FFFF.
  return -1;
}

UnicodeString SymbolCodeToText(std::uint32_t Code) {
  // Surrogate values are not characters by themselves and cannot be encoded as UTF-16 text, so
  // they give an empty string, as do zero and codes past the Unicode limit.
  if (Code == 0 || Code > 0x10FFFF || (Code >= 0xD800 && Code <= 0xDFFF)) return {};
  return CodePointToUTF16(Code);
}

// Builds the controls, connects the handlers and ends with a first Init, so the dialog has a font,
// a block and a selected cell before the caller sets its own.
TfrmRVInsertSymbol::TfrmRVInsertSymbol(TComponent* AOwner, TRVAControlPanel* Panel, bool UseVCLThemeColors)
    : TfrmRVBase(AOwner, Panel, UseVCLThemeColors) {
  lblFont = new TDlgLabel(this);
  cmbFont = new TRVFontComboBox(this);
  cmbFont->Build();
  lblBlock = new TDlgLabel(this);
  cmbCategory = new TDlgComboBox(this, dcbDropDownList);
  cmbBlock = new TDlgComboBox(this, dcbDropDownList);
  lblFont->SetFocusControl(cmbFont);
  lblBlock->SetFocusControl(cmbCategory);
  Place(lblFont, 0, 0);
  Place(cmbFont, 0, 1, 1, 3);
  Place(lblBlock, 1, 0);
  Place(cmbCategory, 1, 1);
  Place(cmbBlock, 1, 2, 1, 2);
  dg = new TRVSymbolGrid(this);
  dg->SetColCount(GridCols);
  // Eight rows of 28 cells make 224, exactly the size of the symbol font range U+F020..U+F0FF,
  // which therefore shows without scrolling.
  dg->SetRowsVisible(8);
  dg->SetDefaultColWidth(32);
  dg->SetDefaultRowHeight(20);
  dg->GridLineColor = clScrollBar;
  Place(dg, 2, 0, 1, 4);
  SetRowStretch(2, 1);
  SetColumnStretch(2, 1);
  Label1 = new TDlgLabel(this);
  txtCharCode = new TDlgEdit(this);
  Label1->SetFocusControl(txtCharCode);
  btnGoToChar = new TDlgButton(this);
  btnNextFont = new TDlgButton(this);
  Place(Label1, 3, 0);
  Place(txtCharCode, 3, 1);
  Place(btnGoToChar, 3, 2);
  Place(btnNextFont, 3, 3);
  AddOkCancelButtons(btnOk, btnCancel);
  dg->OnDrawCell = [this](TObject*, int C, int R, TCanvas& Canvas, const TRect& Rect, bool Selected) {
    DrawCell(C, R, Canvas, Rect, Selected);
  };
  // Moving to another cell changes the selected code, and everything derived from it is recomputed
  // in one place.
  dg->OnSelectCell = [this](TObject*) { RefreshSelection(); };
  // Scrolling leaves the selection as it is but moves its cell on the screen, and the zoom panel
  // has to follow.
  dg->OnTopLeftChanged = [this](TObject*) { RefreshSelection(); };
  // The three combo handlers do nothing while FFilling is set. Code that fills or selects in these
  // lists raises the flag and then calls the matching Change method itself, so each step runs once
  // and with complete lists.
  cmbFont->OnChange = [this](TObject*) {
    if (!FFilling) FontChange();
  };
  cmbCategory->OnChange = [this](TObject*) {
    if (!FFilling) CategoryChange();
  };
  cmbBlock->OnChange = [this](TObject*) {
    if (!FFilling) BlockChange();
  };
  txtCharCode->OnChange = [this](TObject*) {
    // Only hexadecimal digits, at most six.
    const UnicodeString T = txtCharCode->GetText();
    // Six digits are enough for the highest code, 10FFFF, and keep the number built in GoToChar
    // within 32 bits.
    UnicodeString Clean;
    for (char16_t c : T)
      if (((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')) && Clean.size() < 6)
        Clean += c;
    // Text is written back only when filtering changed it. Filtering clean text changes nothing,
    // so a further call of this handler caused by SetText would stop here.
    if (Clean != T) txtCharCode->SetText(Clean);
    // Jumping to a code is not offered for a symbol font, whose range is fixed; RefreshSelection
    // applies the same condition.
    btnGoToChar->SetEnabled(!Clean.empty() && !FSymbol);
  };
  btnGoToChar->OnClick = [this](TObject*) { GoToChar(); };
  btnNextFont->OnClick = [this](TObject*) { NextFont(); };
  SetActiveControl(dg);
  FormCreate();
  // 183 is 0xB7, so if "Symbol" is found and counts as a symbol font, the cell for U+F0B7 is
  // looked for first.
  Init(183, u"Symbol");
}

// Renews the captions and refills the category list in the current language, keeping the chosen
// category. The block names come from the table and are not translated.
void TfrmRVInsertSymbol::Localize() {
  TfrmRVBase::Localize();
  TRVAControlPanel* P = GetControlPanel();
  SetCaption(GetRVAMessage(rvam_is_Title, P));
  btnOk->SetCaption(GetRVAMessage(rvam_btn_Insert, P));
  btnCancel->SetCaption(GetRVAMessage(rvam_btn_Cancel, P));
  lblFont->SetCaption(GetRVAMessage(rvam_is_Font, P));
  lblBlock->SetCaption(GetRVAMessage(rvam_is_Block, P));
  btnGoToChar->SetCaption(GetRVAMessage(rvam_is_GoToChar, P));
  btnNextFont->SetCaption(GetRVAMessage(rvam_is_NextFont, P));
  // Clearing the list loses the selection, so its index is taken first; when nothing was selected
  // yet, category 0 is chosen below.
  const int Index = cmbCategory->GetItemIndex();
  // The previous value is restored at the end instead of false, so a call made while the lists are
  // already being filled does not unmute the handlers.
  const bool Was = FFilling;
  FFilling = true;
  cmbCategory->Clear();
  for (int c = 0; c < CategoryCount; ++c) {
    // The headings 0 and 13 and the single category 24 stand at the left edge; the others are
    // indented by two spaces.
    const bool Main = c == 0 || c == 13 || c == 24;
    // The category names are read as consecutive message identifiers starting at rvam_ub_Scripts,
    // so those 25 messages must stay together and in category order.
    cmbCategory->AddItem((Main ? u"" : u"  ") + GetRVAMessage(static_cast<TRVAMessageID>(rvam_ub_Scripts + c), P), c);
  }
  cmbCategory->SetItemIndex(Index < 0 ? 0 : Index);
  FFilling = Was;
}

// Finds the line of a font by name, ignoring the case of ASCII letters; -1 when the list does not
// have it.
int TfrmRVInsertSymbol::FontIndex(const UnicodeString& Name) const {
  for (int i = 0; i < cmbFont->Count(); ++i)
    if (LowerCaseAscii(cmbFont->ItemText(i)) == LowerCaseAscii(Name)) return i;
  return -1;
}

// Shows the given character in the given font, or the nearest substitutes the font list and the
// font can offer. A CharCode of 0 means that no particular character is wanted.
void TfrmRVInsertSymbol::Init(std::uint32_t CharCode, const UnicodeString& AFontName) {
  // With the flag cleared, a symbol font counts as a change of kind in FontChange, which then
  // rebuilds the lists and sets Offset to 0xF020 for the code below. For an ordinary font
  // FontChange just redraws, and SelectCode brings in the right block.
  FSymbol = false;
  int i = FontIndex(AFontName);
  // A name the system knows under another family (a document's font that is not installed).
  if (i < 0) i = FontIndex(InstalledFontFamily(AFontName));
  FFilling = true;
  // An unknown font falls back to the first in the list; an empty list leaves nothing selected,
  // and FontName becomes empty.
  cmbFont->SetItemIndex(i >= 0 ? i : (cmbFont->Count() > 0 ? 0 : -1));
  FFilling = false;
  FontChange();
  if (FSymbol) {
    // A symbol font's characters sit at U+F020..U+F0FF.
    std::uint32_t Code = CharCode >= 0xF020 && CharCode <= 0xF0FF ? CharCode
                         : CharCode >= 0x20 && CharCode <= 0xFF   ? 0xF000 + CharCode
                                                                  : Offset;
    // Code already lies in the symbol range here and CodeInFont searches that range alone, so the
    // subtraction below cannot go negative. For 0xB7 the code is 0xF0B7, 151 cells after 0xF020,
    // which is row 5, column 11.
    Code = CodeInFont(Code, {{0xF020, 0xF0FF}});
    dg->SelectCell(static_cast<int>((Code - Offset) % GridCols), static_cast<int>((Code - Offset) / GridCols));
  } else {
    // The character itself when the font has it; else the first one the font has in the
    // character's block (not a private-use one), in Latin-1, in ASCII, anywhere in the basic plane.
    const int Block = CharCode == 0 ? -1 : FindUnicodeBlock(CharCode);
    // Ranges are searched in the order they are added, so the character's own block comes before
    // the general ones.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> Ranges;
    // A private-use code means nothing outside the font it was chosen in.
    const bool PrivateUse =
        Block >= 0 && std::u16string_view(RVUniBlocks[Block].Name).find(u"Private Use") != std::u16string_view::npos;
    // "All" is left out because scanning it would run from U+0020 through every plane before the
    // preferred ranges had a turn.
    if (Block >= 0 && Block != AllBlock && !PrivateUse)
      Ranges.emplace_back(RVUniBlocks[Block].First, RVUniBlocks[Block].Last);
    // These ranges begin after the spaces at U+00A0 and U+0020, so a visible character is
    // preferred, and they step over the surrogates U+D800..U+DFFF.
    Ranges.insert(Ranges.end(), {{0xA1, 0xFF}, {0x21, 0x7E}, {0x100, 0xD7FF}, {0xE000, 0xFFFD}});
    SelectCode(CodeInFont(CharCode, Ranges));
  }
  // The symbol branch has only moved the cell, so the caption, buttons and zoom are brought up to
  // date here for both branches.
  RefreshSelection();
}

// Returns Code if the font has a glyph for it, else the first code with a glyph, going through
// Ranges in order with both ends included. Ranges must not be empty, because its first entry is
// the last resort when Code is 0. The result may therefore be a code the font cannot draw.
std::uint32_t TfrmRVInsertSymbol::CodeInFont(std::uint32_t Code,
                                             const std::vector<std::pair<std::uint32_t, std::uint32_t>>& Ranges) const {
  if (Code != 0 && FontFamilyHasGlyph(FontName, Code)) return Code;
  for (const auto& [First, Last] : Ranges)
    for (std::uint32_t c = First; c <= Last; ++c)
      if (FontFamilyHasGlyph(FontName, c)) return c;
  // A font without any of them (none installed): the character as asked, or the first of Latin-1.
  return Code != 0 ? Code : Ranges.front().first;
}

// Gives the result of the dialog. The code is not checked against Endpos here; RefreshSelection
// disables the insert button while a cell past the end is selected.
void TfrmRVInsertSymbol::GetInfo(std::uint32_t& CharCode, UnicodeString& AFontName) const {
  CharCode = SelectedCode();
  AFontName = FontName;
}

// A missing row or column counts as 0. The result can lie beyond Endpos, because the last grid row
// may be only partly used: U+0080..U+00FF has 128 codes but takes 5 rows, 140 cells, leaving 12
// without a character. Callers compare with Endpos where that matters.
std::uint32_t TfrmRVInsertSymbol::SelectedCode() const {
  const int r = dg->GetRow() < 0 ? 0 : dg->GetRow();
  const int c = dg->GetCol() < 0 ? 0 : dg->GetCol();
  return Offset + static_cast<std::uint32_t>(r * GridCols + c);
}

// Takes the font from the list and rebuilds the categories and blocks only when the font changes
// between symbol and ordinary.
void TfrmRVInsertSymbol::FontChange() {
  FontName = cmbFont->GetItemIndex() >= 0 ? cmbFont->ItemText(cmbFont->GetItemIndex()) : UnicodeString();
  const bool WasSymbol = FSymbol;
  FSymbol = FontFamilyIsSymbol(FontName);
  // Between fonts of the same kind the block and the cell stay, so the user sees the same
  // character in the new font.
  if (WasSymbol == FSymbol) {
    dg->Invalidate();
    RefreshSelection();
    return;
  }
  // CategoryChange had forced the category to "All" for the symbol font; an ordinary font starts
  // again from category 0.
  if (WasSymbol) {
    FFilling = true;
    cmbCategory->SetItemIndex(0);
    FFilling = false;
  }
  // NextFont sets KeepBlock around its call, so that its search result is shown at the same cell
  // instead of in a default block.
  if (KeepBlock) {
    dg->Invalidate();
    RefreshSelection();
  } else {
    CategoryChange();
  }
}

// Fills the block list for the current category, selects its default block and passes on to
// BlockChange. It leaves FFilling false, whatever it was before.
void TfrmRVInsertSymbol::CategoryChange() {
  FFilling = true;
  cmbBlock->Clear();
  // A symbol font has a single range, so both lists are locked on "All". That row serves as a
  // label here: BlockChange takes the range from FSymbol and not from the table.
  if (FSymbol) {
    cmbCategory->SetItemIndex(24);
    cmbCategory->SetEnabled(false);
    cmbBlock->AddItem(RVUniBlocks[AllBlock].Name, AllBlock);
    cmbBlock->SetItemIndex(0);
    cmbBlock->SetEnabled(false);
  } else {
    cmbCategory->SetEnabled(true);
    cmbBlock->SetEnabled(true);
    const int Cat = cmbCategory->GetItemIndex() < 0 ? 0 : cmbCategory->GetItemIndex();
    const int Default = RVUniCategoryDefaultBlock(Cat);
    for (int i = 0; i < RVUniBlockCount; ++i)
      if (RVUniBlocks[i].Category >= Cat && RVUniBlocks[i].Category <= LastShownCategory(Cat)) {
        // Each item carries its table index as its value, since the line in a filtered list
        // differs from the index. BlockChange and SelectCode read the block back from that value.
        const int Line = cmbBlock->AddItem(RVUniBlocks[i].Name, i);
        if (i == Default) cmbBlock->SetItemIndex(Line);
      }
  }
  FFilling = false;
  // The handler was muted while the list was filled, so the new block is applied by a direct call.
  BlockChange();
}

// Sets the range of codes the grid shows. Everything that turns a cell into a code relies on
// Offset and Endpos, so they change together, before the grid is resized and redrawn.
void TfrmRVInsertSymbol::BlockChange() {
  if (FSymbol) {
    Offset = 0xF020;
    Endpos = 0xF0FF;
  } else {
    const int Line = cmbBlock->GetItemIndex();
    // With no block selected the whole of Unicode is shown.
    const int Entry = Line >= 0 ? static_cast<int>(cmbBlock->ItemValue(Line)) : AllBlock;
    Offset = RVUniBlocks[Entry].First;
    Endpos = RVUniBlocks[Entry].Last;
  }
  // Rounds up so that a partly filled last row is counted: 144 Greek codes need 6 rows, and "All"
  // with 1114080 codes needs 39789.
  dg->SetRowCount(static_cast<int>((Endpos - Offset + 1 + GridCols - 1) / GridCols));
  dg->Invalidate();
  // The selected cell may be the same as before, but with a new Offset it stands for another
  // character.
  RefreshSelection();
}

// Switches to the block that holds Code, if it is not shown already, and selects its cell. It is
// meant for ordinary fonts: with FSymbol set, CategoryChange would lock the lists on "All" again.
void TfrmRVInsertSymbol::SelectCode(std::uint32_t Code) {
  int Entry = Code == 0 ? -1 : FindUnicodeBlock(Code);
  // A code that belongs to no row, such as U+0005, opens "All".
  if (Entry < 0) Entry = AllBlock;
  const int Line = cmbBlock->GetItemIndex();
  if (Line < 0 || cmbBlock->ItemValue(Line) != Entry) {
    FFilling = true;
    // The row's own category is chosen, not a heading, and it surely lists the wanted row. The
    // category number serves as the line because Localize adds the categories in order.
    cmbCategory->SetItemIndex(RVUniBlocks[Entry].Category);
    FFilling = false;
    CategoryChange();
    // CategoryChange has lowered the flag and selected the default block, so it is raised again
    // while the wanted block replaces that default.
    FFilling = true;
    for (int i = 0; i < cmbBlock->Count(); ++i)
      if (cmbBlock->ItemValue(i) == Entry) cmbBlock->SetItemIndex(i);
    FFilling = false;
    BlockChange();
  }
  // A code outside the range, which is possible below U+0020, leaves the cell as it was. In
  // Latin-1 Supplement, U+00B7 is 55 cells after U+0080 and lands in row 1, column 27.
  if (Code >= Offset && Code <= Endpos)
    dg->SelectCell(static_cast<int>((Code - Offset) % GridCols), static_cast<int>((Code - Offset) / GridCols));
  RefreshSelection();
}

// Reads the code box as a hexadecimal number and selects that character. Empty text and zero are
// ignored silently; a bad digit or too large a number beeps and leaves the selection alone.
void TfrmRVInsertSymbol::GoToChar() {
  const UnicodeString T = txtCharCode->GetText();
  if (T.empty()) return;
  std::uint32_t v = 0;
  for (char16_t c : T) {
    const int d = c >= u'0' && c <= u'9'   ? c - u'0'
                  : c >= u'a' && c <= u'f' ? c - u'a' + 10
                  : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                           : -1;
    if (d < 0) {
      MessageBeep(0);
      return;
    }
    // Each digit shifts the earlier ones by one hexadecimal place: "B7" gives 11, then 11 * 16 + 7
    // = 183.
    v = v * 16 + static_cast<std::uint32_t>(d);
  }
  // Six digits can still exceed the Unicode limit, as 110000 does.
  if (v > 0x10FFFF) {
    MessageBeep(0);
    return;
  }
  if (v != 0) SelectCode(v);
}

// Looks for another font that has the selected character and switches to it, keeping the block and
// the cell. Returns false when there is nothing to search for or no font was found; the user gets
// a message in the second case only.
bool TfrmRVInsertSymbol::NextFont() {
  // A code typed but not yet jumped to is applied first, so the search is for what the box says.
  // If it is rejected with a beep, the search goes on with the character selected in the grid.
  if (!FSymbol) GoToChar();
  const std::uint32_t Code = SelectedCode();
  // A cell past the end of the block holds no character to look for.
  if (Code > Endpos || FontName.empty()) return false;
  int Found = -1;
  {
    // The inner braces end the life of Wait before the message box can open.
    TWaitCursor Wait;
    std::vector<std::u16string> Names;
    Names.reserve(static_cast<std::size_t>(cmbFont->Count()));
    // The names are collected in list order, so the index that comes back is also the line to
    // select in cmbFont.
    for (int i = 0; i < cmbFont->Count(); ++i) Names.push_back(cmbFont->ItemText(i));
    Found = FindFamilyWithGlyph(Names, cmbFont->GetItemIndex(), Code, FSymbol);
  }
  if (Found < 0) {
    KeepBlock = false;
    RVAMessageBoxProc(GetRVAMessage(rvam_is_FontNotFound), GetRVAMessage(rvam_is_FontNotFoundTitle),
                      MB_OK | MB_ICONERROR);
    return false;
  }
  KeepBlock = true;
  // The handler is muted so that FontChange runs once, below, while KeepBlock is set.
  FFilling = true;
  cmbFont->SetItemIndex(Found);
  FFilling = false;
  FontChange();
  // Cleared again so that a later change of font kind by the user rebuilds the lists as usual.
  KeepBlock = false;
  return true;
}

// Must run after each change of cell, range or font, since the controls around the grid hold
// values derived from all three.
void TfrmRVInsertSymbol::RefreshSelection() {
  const std::uint32_t Code = SelectedCode();
  TRVAControlPanel* P = GetControlPanel();
  // The cell lies in the unused end of the last row: there is nothing to insert and nothing to
  // search other fonts for.
  if (Code > Endpos) {
    Label1->SetCaption(GetRVAMessage(rvam_is_NoChar, P));
    btnOk->SetEnabled(false);
    btnNextFont->SetEnabled(false);
    txtCharCode->SetText(UnicodeString());
  } else {
    Label1->SetCaption(GetRVAMessage(rvam_is_CharCode, P));
    btnOk->SetEnabled(true);
    btnNextFont->SetEnabled(true);
    btnNextFont->SetHint(GetRVAMessage(FSymbol ? rvam_is_NextSymbolFormH : rvam_is_NextFontH, P));
    // Padded to at least four digits, so 183 shows as 00B7; codes above U+FFFF take five or six.
    UnicodeString Hex = IntToHex(static_cast<int>(Code), 4);
    txtCharCode->SetText(Hex);
  }
  // Set here as well as in the box's own handler, because FSymbol may have changed while the text
  // stayed the same.
  btnGoToChar->SetEnabled(!txtCharCode->GetText().empty() && !FSymbol);
  // The enlarged character over its cell (empty when the font has no glyph for it).
  const bool Shown = Code <= Endpos && FontFamilyHasGlyph(FontName, Code);
  // The cast holds because the constructor creates dg as a TRVSymbolGrid.
  static_cast<TRVSymbolGrid*>(dg)->PlaceZoom(Shown ? SymbolCodeToText(Code) : UnicodeString(), FontName,
                                             /*Margin=*/10);
}

// The panel is a member of the grid, so the pointer is valid as long as the grid exists and must
// not be deleted by the caller.
TZoomPanel* TfrmRVInsertSymbol::ZoomPanel() const { return &static_cast<TRVSymbolGrid*>(dg)->Zoom; }

// Paints one cell: the background, then the character centred in it and reduced if it is too wide.
void TfrmRVInsertSymbol::DrawCell(int Col, int Row, TCanvas& Canvas, const TRect& Rect, bool Selected) {
  Canvas.Brush().SetColor(Selected ? clHighlight : clWindow);
  // The background is painted before any early return, so cells without a character or glyph are
  // blank and still show the selection.
  Canvas.FillRect(Rect);
  const std::uint32_t Code = Offset + static_cast<std::uint32_t>(Row * GridCols + Col);
  if (Code > Endpos || !FontFamilyHasGlyph(FontName, Code)) return;
  const UnicodeString Text = SymbolCodeToText(Code);
  Canvas.Font().SetName(FontName);
  Canvas.Font().SetColor(Selected ? clHighlightText : clWindowText);
  // Leaves 4 pixels free, so a 20-pixel row starts with a height of 16. The loop below lowers it
  // one step at a time until the text fits the width, but not under 3, which also ends the loop
  // for text that never fits.
  int H = Rect.Height() - 4;
  // A negative height asks for the size of the characters themselves, without the internal leading
  // a positive one would include.
  Canvas.Font().SetHeight(-H);
  while (H > 3 && Canvas.TextWidth(Text) > Rect.Width()) Canvas.Font().SetHeight(-(--H));
  const TSize S = Canvas.TextExtent(Text);
  // Text is drawn without its own background so that the fill stays intact; the solid style is put
  // back afterwards for whatever is painted next with this canvas.
  Canvas.Brush().SetStyle(bsClear);
  // Half of the free space goes to each side: text 10 pixels wide in a 32-pixel cell starts 11
  // pixels from its left edge.
  Canvas.TextOut(Rect.Left + (Rect.Width() - S.cx) / 2, Rect.Top + (Rect.Height() - S.cy) / 2, Text);
  Canvas.Brush().SetStyle(bsSolid);
}
