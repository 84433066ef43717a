// A document with its own style sheet that RTF is read into through the builder, and the shapes
// the builder's tests compare: the text by paragraphs and the styles of items.
#pragma once

#include <cstdint>
#include <string>

#include "engine/document/CustomRVData.h"
#include "engine/document/RVItem.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVStyle.h"
#include "formats/rtf/RVRTFProps.h"
#include "platform/base/Classes.h"

struct TRTFDoc {
  TRVStyle Sheet{nullptr};
  TRVPlainRootData Doc{&Sheet};
  TRVRTFReaderProperties Props{&Doc};

  // Root: a load into an empty root document (page settings and templates are taken).
  explicit TRTFDoc(bool Root = true, TRVReaderStyleMode Mode = rvrsAddIfNeeded) {
    TRVFlags f = Doc.GetFlags();
    if (Root)
      f.Include(rvflRoot);
    else
      f.Exclude(rvflRoot);
    Doc.SetFlags(f);
    Props.SetTextStyleMode(Mode);
    Props.SetParaStyleMode(Mode);
  }

  TRVRTFErrorCode Read(const std::string& Rtf, bool InsertMode = false) {
    TMemoryStream s;
    if (!Rtf.empty()) s.WriteBuffer(Rtf.data(), static_cast<std::int64_t>(Rtf.size()));
    s.SetPosition(0);
    return Props.ReadFromStream(&s, &Doc, InsertMode);
  }

  // Items' texts; "\n" before each paragraph but the first, "|" before a line break; a tab item
  // as "\t" and any other non-text item as "[StyleNo]".
  std::u16string Text() const { return TextOf(Doc); }
  static std::u16string TextOf(const TCustomRVData& D) {
    std::u16string r;
    for (int i = 0; i < D.ItemCount(); ++i) {
      TCustomRVItemInfo* it = D.GetItem(i);
      if (i > 0 && !it->GetSameAsPrev()) r += it->GetBR() ? u"|" : u"\n";
      if (it->StyleNo >= 0)
        r += D.GetItemTextW(i);
      else if (it->StyleNo == ItemKindTab)
        r += u"\t";
      else
        for (char c : "[" + std::to_string(it->StyleNo) + "]") r += static_cast<char16_t>(c);
    }
    return r;
  }
  // The last item of the document of kind T (nullptr when none).
  template <class T>
  T* LastItem() const {
    T* found = nullptr;
    for (int i = 0; i < Doc.ItemCount(); ++i)
      if (auto* x = dynamic_cast<T*>(Doc.GetItem(i))) found = x;
    return found;
  }
  TFontInfo* TextStyleOf(int ItemNo) {
    TCustomRVItemInfo* it = Doc.GetItem(ItemNo);
    return Sheet.TextStyles()->Items(it->StyleNo >= 0 ? it->StyleNo : it->GetAssociatedTextStyleNo());
  }
  TParaInfo* ParaStyleOf(int ItemNo) { return Sheet.ParaStyles()->Items(Doc.GetItem(ItemNo)->ParaNo); }
};

// Runs the way an office suite writes them: a group per run with its script switches, styles with
// many properties, a paragraph reset per paragraph; one font twice, in other letter cases.
inline std::string SuiteShapedRtf() {
  std::string body;
  const char* runs[] = {"{\\loch\\fs22\\loch ", "{\\hich\\af2\\loch\\i\\f2\\loch ", "{\\hich\\af3\\loch\\b\\f3\\loch ",
                        "{\\loch\\cf1\\fs26\\loch ", "{\\rtlch\\af2 \\ltrch\\loch\\ul\\ulc0\\loch "};
  for (int p = 0; p < 40; ++p) {
    body += p % 3 ? "\\par \\pard\\plain \\s0\\rtlch\\af1\\afs24 \\ltrch\\hich\\af0\\loch\\ql\\sa80\\f0\\fs20"
                  : "\\par \\pard\\plain \\s1\\rtlch\\af1\\afs28 \\ltrch\\hich\\af0\\loch\\sb240\\keepn\\f0\\fs28\\b";
    if (p % 4 == 1) body += "\\qj\\fi360";
    for (int r = 0; r < 6; ++r) body += std::string(runs[(p * 7 + r * 3) % 5]) + "w" + std::to_string(r) + " }";
    body += "plain \\u233\\'e9 tail";
  }
  return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1\\froman Times New Roman;}"
         "{\\f2\\froman Georgia;}{\\f3\\fswiss ARIAL;}}{\\colortbl;\\red0\\green0\\blue255;}"
         "{\\stylesheet{\\s0\\snext0\\rtlch\\af1\\afs24 \\ltrch\\hich\\af0\\loch\\ql\\sa80\\f0\\fs20 Normal;}"
         "{\\s1\\sbasedon0\\snext0\\rtlch\\af1\\afs28 \\ltrch\\hich\\af0\\loch\\sb240\\keepn\\f0\\fs28\\b "
         "Heading 1;}}" +
         body + "\\par}";
}
