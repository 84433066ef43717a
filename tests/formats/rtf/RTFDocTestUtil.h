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
  TFontInfo* TextStyleOf(int ItemNo) {
    TCustomRVItemInfo* it = Doc.GetItem(ItemNo);
    return Sheet.TextStyles()->Items(it->StyleNo >= 0 ? it->StyleNo : it->GetAssociatedTextStyleNo());
  }
  TParaInfo* ParaStyleOf(int ItemNo) { return Sheet.ParaStyles()->Items(Doc.GetItem(ItemNo)->ParaNo); }
};
