// The reader takes runs of text, control words and picture data straight from its input buffer
// where it can; whatever falls across the buffer's edge, or a stream that gives one byte per
// read, must give the same events.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "RTFEventRecorder.h"
#include "engine/document/RVGraphicItem.h"
#include "engine/document/RVSavingData.h"
#include "formats/rtf/RTFDocTestUtil.h"
#include "formats/rtf/RVRTFDocTables.h"
#include "formats/rtf/RVRTFListTables.h"
#include "formats/rtf/RVRTFPictures.h"
#include "formats/rtf/RVRTFReader.h"
#include "platform/base/Classes.h"
#include "platform/graphics/Pictures.h"
#include "support/PhotoSamples.h"

namespace {

// The events of TRTFEventRecorder::Joined one by one.
std::vector<std::string> Split(const std::string& joined) {
  std::vector<std::string> r;
  for (std::size_t at = 0; at < joined.size();) {
    const std::size_t next = joined.find(" | ", at);
    r.push_back(joined.substr(at, next == std::string::npos ? std::string::npos : next - at));
    if (next == std::string::npos) break;
    at = next + 3;
  }
  return r;
}

struct TReadResult {
  TRVRTFErrorCode Code = rtf_ec_OK;
  std::string Events;
};

// declinePictures: every picture is declined before its data is decoded (OnPictureWanted), and is
// recorded as "wanted?" with what its words gave.
TReadResult ReadWith(TMemoryStream& stream, const std::string& rtf, bool tabs, bool declinePictures = false) {
  stream.WriteBuffer(rtf.data(), static_cast<std::int64_t>(rtf.size()));
  stream.SetPosition(0);
  TRVRTFReader reader(nullptr);
  reader.TabAsSeparateChar = tabs;
  TRTFEventRecorder rec;
  rec.Attach(reader);
  if (declinePictures)
    reader.OnPictureWanted = [&rec](TObject*, const TRVRTFPicture* pic, bool& wanted) {
      rec.Events.push_back("wanted?" + std::to_string(int(pic->FType)) + "," + std::to_string(pic->FPicW) + "," +
                           std::to_string(pic->FData->GetSize()));
      wanted = false;
    };
  reader.OnNewPicture = [&rec](TObject*, TRVRTFPicture* pic, TGraphic* graphic, TRVRTFPosition,
                               const TRVUnicodeString&, bool& inserted) {
    std::unique_ptr<TGraphic> owned(graphic);
    rec.Events.push_back("pict:" + (pic ? std::string(static_cast<const char*>(pic->FData->Memory()),
                                                      static_cast<std::size_t>(pic->FData->GetSize()))
                                        : std::string("none")));
    inserted = false;
  };
  TReadResult r;
  r.Code = reader.ReadFromStream(&stream);
  r.Events = rec.Joined();
  return r;
}

}  // namespace

TEST(RTFBufferBoundary, RunsAcrossTheBufferEdgeReadAsByteByByte) {
  // Text with tabs and a NUL, words with and without numbers, a lone "-", an 8-bit byte, a
  // Unicode character, hexadecimal and binary picture data, binary data that is skipped, and
  // escaped bytes in the places that treat them apart.
  const std::string body =
      "plain text\ttab \\b bold\\b0 \\fs-24 x\\li720\\qc-y\\i- z\\'e9\\u1046?w "
      "{\\pict\\macpict 0a1B 2c\r\n3D4e}{\\pict\\macpict  5f6a}{\\pict\\macpict\\bin5 {}\\ab}z"
      "{\\*\\unknown\\bin4 }{}\\}yz \\fs99999999999999 a\\par"
      // Escaped bytes: after a Unicode character (skipped), in skipped and "\\upr" groups, cut by
      // a line end, with a byte that is not a digit, and cut by a brace.
      "\\uc2\\u1047?\\'42\\'43\\'44{\\*\\skipped \\'41}{\\upr{\\'45}{\\*\\ud{\\'46}}}"
      "\\'4\r\n7\\'4g\\'e9\\'4}";
  // Text of skipped destinations, which is passed over in runs: cut by line ends, a group, words
  // and escapes, with fallbacks still to skip, and nested.
  const std::string skipped =
      "{\\*\\gen plain\r\ntext{\\i in}\\u1046 ab\\'41 c{\\*\\x\\uc2\\u1047 abc{}d}e}f{\\*\\y z}g\\par";
  for (const std::string& text : {body, skipped}) {
    for (const bool tabs : {false, true}) {
      for (int pad = 4060; pad < 4096 + 8; ++pad) {
        // The padding puts every byte of the text at the buffer's edge in one of the reads.
        const std::string rtf = "{\\rtf1 " + std::string(static_cast<std::size_t>(pad) - 7, 'p') + text + "}";
        TMemoryStream whole;
        TOneByteStream bytes;
        const TReadResult fast = ReadWith(whole, rtf, tabs);
        const TReadResult slow = ReadWith(bytes, rtf, tabs);
        ASSERT_EQ(fast.Code, rtf_ec_OK) << pad;
        ASSERT_EQ(slow.Code, rtf_ec_OK) << pad;
        ASSERT_EQ(fast.Events, slow.Events) << "padding " << pad << (tabs ? " with tab runs" : "");
      }
    }
  }
  // What the runs hold, once.
  TMemoryStream stream;
  const TReadResult r = ReadWith(stream, "{\\rtf1 " + body + "}", false);
  EXPECT_NE(r.Events.find("pict:\x0a\x1b\x2c\x3d"), std::string::npos) << r.Events;
  EXPECT_NE(r.Events.find("pict:{}\\ab"), std::string::npos) << r.Events;
  EXPECT_NE(r.Events.find("pict:\x5f\x6a |"), std::string::npos) << r.Events;  // data after a space
  EXPECT_NE(r.Events.find("C\"xy\" | C\"z\xE9\""), std::string::npos) << r.Events;  // "-" goes with its word
  TMemoryStream skippedStream;
  const TReadResult s = ReadWith(skippedStream, "{\\rtf1 " + skipped + "}", false);
  EXPECT_EQ(s.Events, "P\"fg\"");  // nothing of the skipped destinations
}

TEST(RTFBufferBoundary, DeclinedPicturesLeaveTheRestReadAsBefore) {
  // Pictures declined before their data is decoded give the events of pictures declined by the
  // handler of new pictures, less those pictures: the data is passed over as decoding would pass
  // it (white space, bytes that are no digits before the first digit, a word or an escape inside
  // it, binary data with braces), in shape groups, nested, empty, in a table cell, hidden, and cut
  // by the end of the input; and so wherever the data meets the buffer's edge.
  const char* const bodies[] = {
      "a{\\pict\\pngblip 0a1B 2c\r\n3D4e}b\\par",
      "{\\pict\\macpict zz12 34}x{\\pict\\macpict 12zz34}y",
      "{\\pict\\macpict\\bin5 {}\\ab}z{\\pict\\jpegblip\\bin3 123\\bin2 }}w",
      "{\\pict\\wmetafile8\\picw10\\pich10 0102\\par 0304\\b x}after",
      "{\\pict\\pngblip 01{\\pict\\pngblip 02}03}n{\\pict\\pngblip 01{\\*\\blipuid 0099}03}m",
      "{\\*\\shppict{\\pict\\pngblip 0102}}{\\nonshppict{\\pict\\wmetafile8 0304}}t",
      "{\\pict\\pngblip}e{\\pict\\macpict  }f}g",
      "\\trowd\\cellx1000\\intbl{\\pict\\pngblip 01}\\cell\\row h",
      "{\\pict\\macpict 01\\'41 02}x\\uc2\\u1055{\\pict\\macpict 0102}z",
      "{\\v{\\pict\\dibitmap0 0102}}v{\\field{\\*\\fldinst HYPERLINK \"u\"}{\\fldrslt{\\pict\\pngblip 01}}}",
      "{\\pict\\macpict 0102",
  };
  for (const char* body : bodies) {
    const std::string rtf = std::string("{\\rtf1 ") + body + "}";
    TMemoryStream offered, declined;
    const TReadResult byHandler = ReadWith(offered, rtf, false);
    const TReadResult early = ReadWith(declined, rtf, false, true);
    EXPECT_EQ(early.Code, byHandler.Code) << body;
    // The same events but the pictures: offered to the handler of new pictures in the one read,
    // asked for and never offered in the other.
    std::string offeredEvents, earlyEvents;
    int offeredPictures = 0, askedPictures = 0;
    for (const std::string& e : Split(byHandler.Events)) {
      if (e.rfind("pict:", 0) == 0)
        ++offeredPictures;
      else
        offeredEvents += e + "|";
    }
    for (const std::string& e : Split(early.Events)) {
      EXPECT_NE(e.rfind("pict:", 0), 0u) << body;
      if (e.rfind("wanted?", 0) == 0)
        ++askedPictures;
      else
        earlyEvents += e + "|";
    }
    EXPECT_EQ(earlyEvents, offeredEvents) << body;
    EXPECT_EQ(askedPictures, offeredPictures) << body;
    for (int pad = 4096 - static_cast<int>(rtf.size()) - 8; pad < 4096 + 8; ++pad) {
      const std::string padded = "{\\rtf1 " + std::string(static_cast<std::size_t>(pad), 'p') + body + "}";
      TMemoryStream whole;
      TOneByteStream bytes;
      const TReadResult fast = ReadWith(whole, padded, false, true);
      const TReadResult slow = ReadWith(bytes, padded, false, true);
      ASSERT_EQ(fast.Code, slow.Code) << pad << body;
      ASSERT_EQ(fast.Events, slow.Events) << "padding " << pad << ": " << body;
    }
  }
  // What a declined picture is asked with: its kind, width and no data decoded yet.
  TMemoryStream stream;
  const TReadResult r =
      ReadWith(stream, "{\\rtf1 {\\pict\\pngblip\\picw7 0102}{\\pict\\macpict\\picw5\\bin2 ab}}", false, true);
  EXPECT_EQ(r.Events, "wanted?1,7,0 | wanted?3,5,0") << r.Events;
}

TEST(RTFBufferBoundary, UnicodeRunsSplitAnywhereReadAsByteByByte) {
  // Runs of "\uN" characters, which the reader takes from its buffer in one go: fallbacks plain,
  // escaped, mixed and cut by line ends, with a space after the number, negative and zero values,
  // a number too long for an Integer, a "-" without digits, other words beginning with "u", skip
  // counts of 0 and 2, a group and a word inside a run, hidden text (kept or dropped) and fallbacks
  // cut short by a brace.
  const std::string body =
      "a\\u1055?\\u1088?\\u1080 ?\\u1074\\'3f\\u1077\r\n?\\u1090\r\n\\u-10179?\\u-8704?b"
      "\\u0?\\u20320?\\u1234567890123?\\u-x\\u946?\\ul u\\ulnone\\u947?\\uc0\\u948\\u949 \\u950\r\n\\u951"
      "{\\uc2\\u952\\'e2\\'e2\\u953ab\\u954\\'e2b\\u955\r\n\\'e2\r\nc\\u956?}\\uc1\\u957?\\u958\\b\\u959?\\b0"
      "{\\v\\u960?\\u961?}\\u962?{\\uc2\\u963?}\\u964?\\par";
  for (const bool skipHidden : {false, true}) {
    for (int pad = 4096 - static_cast<int>(body.size()) - 8; pad < 4096 + 8; ++pad) {
      const std::string rtf = "{\\rtf1 " + std::string(static_cast<std::size_t>(pad) - 7, 'p') + body + "}";
      std::string events[2];
      for (int way = 0; way < 2; ++way) {
        std::unique_ptr<TMemoryStream> stream =
            way == 0 ? std::make_unique<TMemoryStream>() : std::make_unique<TOneByteStream>();
        stream->WriteBuffer(rtf.data(), static_cast<std::int64_t>(rtf.size()));
        stream->SetPosition(0);
        TRVRTFReader reader(nullptr);
        reader.SkipHiddenText = skipHidden;
        TRTFEventRecorder rec;
        rec.Attach(reader);
        ASSERT_EQ(reader.ReadFromStream(stream.get()), rtf_ec_OK) << pad;
        events[way] = rec.Joined();
      }
      ASSERT_EQ(events[0], events[1]) << "padding " << pad << (skipHidden ? " without hidden text" : "");
    }
  }
  // What the run holds, once: the code units appended, the fallbacks and line ends skipped.
  TRVRTFReader reader(nullptr);
  TRTFEventRecorder rec;
  rec.Attach(reader);
  ASSERT_EQ(TRTFEventRecorder::Read(reader, "{\\rtf1 " + body + "}"), rtf_ec_OK);
  const std::string events = rec.Joined();
  EXPECT_NE(events.find("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"), std::string::npos) << events;
  EXPECT_NE(events.find("\xCE\xB8\xCE\xB9\xCE\xBA\xCE\xBB\xCE\xBC"), std::string::npos) << events;
}

TEST(RTFBufferBoundary, DestinationTextAcrossTheBufferEdgeReadAsByteByByte) {
  // The text of destinations that gather it, which the reader takes in runs: font names (";"
  // dropped, escaped bytes, a Unicode character, a line end, a table without groups), style
  // names, the information group, a bookmark, list names, level texts and numbers, old-style
  // marker texts, field instructions with 8-bit and double-byte characters (a lead byte before
  // an ASCII byte), words and groups inside them, and the property names of a shape.
  const std::string text =
      "\\ansi\\ansicpg932{\\fonttbl{\\f0\\froman Times;New Roman;}{\\f1\\fnil M\\'82\\'a0S Go\r\nthic\\u1046?x;}"
      "\\f2\\fswiss Arial;\\f3 Cour ier;}"
      "{\\stylesheet{\\s0 Normal;}{\\s1\\b Heading\r\n one;}{\\*\\cs2 Char\\'41 style;}}"
      "{\\info{\\title The title; and\\'41 more}{\\author Some one}{\\doccomm A {note}}}"
      "{\\*\\listtable{\\list\\listtemplateid1{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}{\\levelnumbers\\'01;}}"
      "{\\listname List name;}\\listid1}}"
      "{\\*\\bkmkstart mark one}text{\\*\\bkmkend mark one}"
      "{\\pntext a}{\\*\\pn\\pnlvlbody\\pndec{\\pntxtb Before:}{\\pntxta :after}}numbered\\par "
      "{\\field{\\*\\fldinst HYPERLINK \"http://a.example/\\'e9x\x82\x60y\" \\\\o \"tip\"}{\\fldrslt link}}"
      "{\\field{\\*\\fldinst { PAGE }\\\\* roman}{\\fldrslt 1}}"
      "{\\field{\\*\\fldinst  SEQ Figure \\\\* ARABIC \\\\r 3}{\\fldrslt 3}}end\\par"
      "{\\shp{\\*\\shpinst{\\sp{\\sn fillColor}{\\sv 255}}{\\sp{\\sn pib}{\\sv{\\pict\\pngblip 0102}}}}}";
  auto read = [](TMemoryStream& stream, const std::string& rtf) {
    stream.WriteBuffer(rtf.data(), static_cast<std::int64_t>(rtf.size()));
    stream.SetPosition(0);
    TRVRTFReader reader(nullptr);
    reader.OnStyleSheet = [](TObject*) {};
    TRTFEventRecorder rec;
    rec.Attach(reader);
    std::string seen;
    rec.OnTextSeen = [&seen](TRVRTFReader& r) {
      seen += "code:" + UnicodeToUtf8(r.RTFState()->FieldCode()) + "|";
      if (const TRVRTFMarkerProperties* m = r.RTFState()->Para().FMarkerProps)
        seen += "marker:" + UnicodeToUtf8(m->FTextBefore) + "/" + UnicodeToUtf8(m->FTextAfter) + "|";
    };
    reader.OnNewPageNumber = [&seen](TObject*, TRVRTFPosition, TRVRTFPageNumberType type) {
      seen += "page:" + std::to_string(int(type)) + "|";
    };
    reader.OnNewPicture = [&seen](TObject*, TRVRTFPicture* pic, TGraphic* graphic, TRVRTFPosition,
                                  const TRVUnicodeString&, bool& inserted) {
      std::unique_ptr<TGraphic> owned(graphic);
      seen += "pict:" + std::to_string(pic ? pic->FData->GetSize() : -1) + "|";
      inserted = false;
    };
    reader.OnNewSeq = [&seen](TObject*, TRVRTFPosition, const TRVUnicodeString& name, TRVRTFSeqType type, bool reset,
                              int from) {
      seen += "seq:" + UnicodeToUtf8(name) + "," + std::to_string(int(type)) + "," + std::to_string(reset) + "," +
              std::to_string(from) + "|";
    };
    const TRVRTFErrorCode code = reader.ReadFromStream(&stream);
    std::string tables;
    for (int i = 0; i < reader.FontTable()->Count(); ++i)
      tables += "font:" + UnicodeToUtf8(reader.FontTable()->Get(i)->Name) + "|";
    for (int i = 0; i < reader.StyleSheet()->Count(); ++i)
      tables += "style:" + UnicodeToUtf8(reader.StyleSheet()->Get(i)->FName) + "|";
    for (int i = 0; i < reader.ListTable()->Count(); ++i) {
      TRVRTFList97* list = reader.ListTable()->Get(i);
      tables += "list:" + list->FName + "|";
      for (int j = 0; j < list->Count(); ++j)
        tables += "level:" + UnicodeToUtf8(list->Items(j)->FText) + "/" + list->Items(j)->FNumbers + "|";
    }
    const TRVRTFDocProperties& doc = *reader.DocProps();
    tables +=
        "info:" + UnicodeToUtf8(doc.FTitle) + "/" + UnicodeToUtf8(doc.FAuthor) + "/" + UnicodeToUtf8(doc.FComments);
    return std::make_pair(code, rec.Joined() + " || " + seen + " || " + tables);
  };
  for (int pad = 4060; pad < 4096 + 8; ++pad) {
    // The padding puts every byte of the text at the buffer's edge in one of the reads.
    const std::string rtf = "{\\rtf1" + std::string(static_cast<std::size_t>(pad) - 6, ' ') + text + "}";
    TMemoryStream whole;
    TOneByteStream bytes;
    const auto fast = read(whole, rtf);
    const auto slow = read(bytes, rtf);
    ASSERT_EQ(fast.first, rtf_ec_OK) << pad;
    ASSERT_EQ(slow.first, rtf_ec_OK) << pad;
    ASSERT_EQ(fast.second, slow.second) << "padding " << pad;
  }
  // What the runs hold, once.
  TMemoryStream stream;
  const std::string r = read(stream, "{\\rtf1 " + text + "}").second;
  for (const char* part :
       {"font:TimesNew Roman|", "font:Arial|font:Cour ier|", "style:Heading one|", "style:CharA style|",
        "info:The title; andA more/Some one/A ", "bmk:mark one", "list:List name;|",
        "code:HYPERLINK \"http://a.example/", "seq:Figure,0,1,3|", "marker:Before:/:after|", "pict:2|"})
    EXPECT_NE(r.find(part), std::string::npos) << part << " in " << r;
}

TEST(RTFBufferBoundary, PictureDataAroundTheDecodeBufferReadWhole) {
  // Picture data is decoded through a 64 KB buffer, sixteen digits at a time where it can: data
  // of the buffer's size less one, equal, one past and many times over comes back byte for byte,
  // whether its digits stand in one line, in lines of 128 digits or with an odd digit of padding
  // that breaks the blocks' alignment, and read whole or a byte at a time.
  constexpr std::size_t kBuffer = 65536;
  for (const std::size_t size : {kBuffer - 1, kBuffer, kBuffer + 1, kBuffer + 7, 3 * kBuffer + 5, 40 * kBuffer}) {
    std::string bytes(size, '\0');
    std::uint32_t seed = static_cast<std::uint32_t>(size);
    for (char& c : bytes) c = static_cast<char>((seed = seed * 1664525u + 1013904223u) >> 24);
    for (const int shape : {0, 1, 2}) {
      static const char digits[] = "0123456789abcdef";
      std::string hex;
      hex.reserve(size * 2 + size / 32);
      if (shape == 2) hex += ' ';  // the data's first digit at an odd offset
      for (std::size_t i = 0; i < size; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        hex += digits[b >> 4];
        hex += digits[b & 15];
        if (shape == 1 && i % 64 == 63) hex += "\r\n";
      }
      const std::string rtf = "{\\rtf1 {\\pict\\pngblip " + hex + "}x}";
      const std::string expected = "pict:" + bytes;
      TMemoryStream whole;
      const TReadResult fast = ReadWith(whole, rtf, false);
      ASSERT_EQ(fast.Code, rtf_ec_OK) << size;
      ASSERT_EQ(fast.Events.substr(0, expected.size()), expected) << size << " bytes, shape " << shape;
      if (size <= 3 * kBuffer + 5) {
        TOneByteStream slow;
        ASSERT_EQ(ReadWith(slow, rtf, false).Events, fast.Events) << size << " bytes, shape " << shape;
      }
    }
  }
}

TEST(RTFBufferBoundary, TextAndPicturesAroundTheWritersBuffersComeBackWhole) {
  // The writer puts picture bytes out as digits 8 KB at a time and gathers a document's text in a
  // 64 KB block; the reader takes 4 KB of input at a time. A paragraph of text and a picture of
  // each size about those buffers (less one, equal, one past, many times over), written with
  // digits or as binary data, are read back as they were.
  using photo_samples::BytesOf;
  for (const std::size_t size :
       {std::size_t{4095}, std::size_t{4096}, std::size_t{4097}, std::size_t{8191}, std::size_t{8192},
        std::size_t{8193}, std::size_t{65535}, std::size_t{65536}, std::size_t{65537}, std::size_t{6 * 65536 + 3}}) {
    // Text of that many characters, with a character written as an escape now and then.
    std::u16string text(size, u'a');
    for (std::size_t i = 0; i < size; ++i) text[i] = i % 97 == 96 ? u'\u00e9' : static_cast<char16_t>(u'a' + i % 26);
    const std::string png = photo_samples::PngOfSize(size);
    for (const bool binary : {false, true}) {
      TRVStyle sheet(nullptr);
      TRVPlainRootData doc(&sheet);
      doc.SetFlags(doc.GetFlags() + rvflRoot);
      if (binary) doc.GetRootProperties()->RTFOptions.Include(rvrtfSavePicturesBinary);
      doc.AddNL(text, 0, 0);
      doc.AddItem(u"", std::make_unique<TRVGraphicItemInfo>(&doc, photo_samples::PictureOf(png), rvvaBaseline));
      TMemoryStream saved;
      TRVRTFSavingData data;
      ASSERT_TRUE(doc.SaveRTFToStream(&saved, false, 0, clWindow, nullptr, &data, rvrtfdtMain, true, false));
      const std::string rtf(static_cast<const char*>(saved.Memory()), static_cast<std::size_t>(saved.GetSize()));
      TRTFDoc back;
      ASSERT_EQ(back.Read(rtf), rtf_ec_OK) << size;
      const std::u16string read = back.Text();
      EXPECT_TRUE(read.size() > size && read.compare(0, size, text) == 0) << size << (binary ? " binary" : " digits");
      TRVGraphicItemInfo* pic = back.LastItem<TRVGraphicItemInfo>();
      ASSERT_NE(pic, nullptr) << size;
      EXPECT_TRUE(BytesOf(pic->GetImage()) == png) << size << (binary ? " binary" : " digits");
    }
  }
}
