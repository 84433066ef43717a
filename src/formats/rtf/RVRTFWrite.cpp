// The RTF writer of documents: the tables of the header, the style sheet, the list tables, the
// page settings, headers and footers, and the item loop. Items, tables, styles and the document
// parameters write their own groups; this unit decides the order and what they are given.
#include "formats/rtf/RVRTFWrite.h"

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "engine/document/CustomRVData.h"
#include "engine/document/RVDocParams.h"
#include "engine/document/RVFormatWriters.h"
#include "engine/document/RVLayoutInfo.h"
#include "engine/document/RVMarkerItem.h"
#include "engine/document/RVSavingData.h"
#include "engine/foundation/RVError.h"
#include "engine/foundation/RVFMisc.h"
#include "engine/foundation/RVFileFuncs.h"
#include "engine/foundation/RVFuncs.h"
#include "engine/foundation/RVListFormat.h"
#include "engine/foundation/RVRTFFuncs.h"
#include "engine/foundation/RVSafeSave.h"
#include "engine/foundation/RVUni.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ListInfo.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVRTFTables.h"
#include "engine/styles/RVStyle.h"
#include "engine/styles/StyleTemplate.h"
#include "platform/base/NLS.h"

namespace rvrtfwrite_detail {

using namespace std::string_view_literals;

void Put(TStream* Stream, const std::string& s) {
  if (!s.empty()) Stream->WriteBuffer(s.data(), static_cast<std::int64_t>(s.size()));
}

std::string I(std::int64_t v) { return std::to_string(v); }

// A list level whose marker shows nothing and counts nothing (a bullet without text) marks a
// further paragraph of the item before it: it is written as an indented paragraph, not as an
// item of the list, which readers would number or give a bullet of their own.
bool IsContinuationLevel(const TRVListLevel* L) {
  if (!L || L->HasNumbering()) return false;
  switch (L->ListType) {
    case rvlstBullet: return L->FormatString.empty();
    case rvlstUnicodeBullet: return L->FormatStringW.empty();
    default: return false;
  }
}

// Every list style's list and override ids: pseudo-random, a template id never equal to a list id
// already drawn and the other way round.
class TIdSource {
 public:
  int NewTemplateId() { return Draw(FTemplateIds, FListIds); }
  int NewListId() { return Draw(FListIds, FTemplateIds); }

 private:
  int Draw(std::vector<int>& Mine, const std::vector<int>& Others) {
    std::uniform_int_distribution<int> d(0, 2147483646);
    int v;
    do v = d(FGen);
    while (std::find(Others.begin(), Others.end(), v) != Others.end());
    Mine.push_back(v);
    return v;
  }
  // A fixed seed: the same document gives the same file.
  std::mt19937 FGen{20250611u};
  std::vector<int> FTemplateIds, FListIds;
};

int LevelNumberFormat(TRVListType t) {
  switch (t) {
    case rvlstDecimal:
    case rvlstImageListCounter: return 0;
    case rvlstUpperRoman: return 1;
    case rvlstLowerRoman: return 2;
    case rvlstUpperAlpha: return 3;
    case rvlstLowerAlpha: return 4;
    case rvlstBullet:
    case rvlstPicture:
    case rvlstImageList:
    case rvlstUnicodeBullet: return 23;
    default: return 255;
  }
}

void AppendHexByte(std::string& s, int b) {
  static const char Digits[] = "0123456789abcdef";
  const char escaped[] = {'\\', '\'', Digits[(b >> 4) & 0xF], Digits[b & 0xF]};
  s.append(escaped, sizeof escaped);
}

std::string HexByte(int b) {
  std::string s;
  AppendHexByte(s, b);
  return s;
}

// "{\leveltext...;}{\levelnumbers...;}" of one level, onto the end of s.
void AppendLevelTextAndNumbers(std::string& s, TRVListLevel* L, TRVCodePage CodePage, bool DuplicateUnicode) {
  s += "{\\leveltext"sv;
  std::string numbers;
  switch (L->ListType) {
    case rvlstBullet:
    case rvlstUnicodeBullet: {
      const TRVUnicodeString& f = L->ListType == rvlstBullet ? L->FormatString : L->FormatStringW;
      AppendHexByte(s, static_cast<int>(std::min<std::size_t>(f.size(), 255)));
      RTFAppendEscapedText(s, f, CodePage, DuplicateUnicode, /*ForceFallback=*/false, /*Raw=*/false,
                           /*DoubleBackslash=*/false, /*Hex=*/false, /*Quote=*/false);
      break;
    }
    case rvlstDecimal:
    case rvlstLowerAlpha:
    case rvlstUpperAlpha:
    case rvlstLowerRoman:
    case rvlstUpperRoman:
    case rvlstImageListCounter: {
      const TRVAnsiString encoded = RTFEncodeTextEx(L->FormatString, CodePage, DuplicateUnicode, false, false, true);
      static const std::vector<TRVAnsiString> args = [] {
        std::vector<TRVAnsiString> r;
        for (int i = 0; i < 9; ++i) r.push_back(HexByte(i));
        for (int i = 0; i < 3; ++i) r.emplace_back("?");
        return r;
      }();
      // The same format with one character per argument: its length is the length byte and the
      // positions of the level placeholders are the level numbers.
      static const std::vector<TRVUnicodeString> marks = [] {
        std::vector<TRVUnicodeString> r;
        for (int i = 0; i < 12; ++i) r.emplace_back(1, static_cast<char16_t>(0xE000 + i));
        return r;
      }();
      const TRVUnicodeString shown = RVExpandListFormat(L->FormatString, marks.data(), marks.size());
      for (std::size_t i = 0; i < shown.size() && i < 255; ++i)
        if (shown[i] >= 0xE000 && shown[i] < 0xE000 + 9) AppendHexByte(numbers, static_cast<int>(i + 1));
      AppendHexByte(s, static_cast<int>(std::min<std::size_t>(shown.size(), 255)));
      s += RVExpandListFormat(encoded, args.data(), args.size());
      break;
    }
    default: s += "\\'00"sv; break;
  }
  s += ";}{\\levelnumbers"sv;
  s += numbers;
  s += ";}"sv;
}

bool ParagraphHasDirection(TRVBiDiMode m) { return m != rvbdUnspecified; }

}  // namespace rvrtfwrite_detail

using rvrtfwrite_detail::I;
using rvrtfwrite_detail::IsContinuationLevel;
using rvrtfwrite_detail::Put;

namespace rvrtfwrite_detail {

// ---- tables --------------------------------------------------------------------------------------

// ---- list table ----------------------------------------------------------------------------------

// Restarting: the markers that start their own numbering, in the order they are written (as the
// tables were filled; see TCustomRVRTFTables::RestartingMarkers), which ListOverrideOffsetsList
// counted.
void SaveRTFListTable97(TCustomRVData& Data, TStream* Stream, TCustomRVRTFTables* RTFTables,
                        TRVIntegerList* ListOverrideOffsetsList, const std::vector<TObject*>& Restarting) {
  TRVStyle* st = Data.GetRVStyle();
  if (!st || st->ListStyles()->Count() == 0) {
    Put(Stream, "\r\n");
    return;
  }
  TRVDataRootEvents* ev = Data.GetRootEvents();
  TRVDataRootProperties* rp = Data.GetRootProperties();
  const bool dup = rp && rp->RTFOptions.Contains(rvrtfDuplicateUnicode);
  const TRVCodePage cp = st->DefCodePage;
  auto extra = [&](TObject* obj, int i1, int i2) {
    return ev ? ev->GetExtraRTFCode(rv_rtfs_ListStyle, obj, i1, i2, false) : TRVAnsiString();
  };
  rvrtfwrite_detail::TIdSource ids;
  const int listCount = st->ListStyles()->Count();
  std::vector<int> listIds(static_cast<std::size_t>(listCount));
  TFont font;  // a level's marker font, each time set whole
  std::string s = "{\\*\\listtable";
  // One list of the table: list style i, its level RestartLevel (-1: none) starting at
  // RestartFrom instead of the level's own start. Returns the list's id.
  auto writeList = [&](int i, int RestartLevel, int RestartFrom) {
    TRVListInfo* list = st->ListStyles()->Items(i);
    const int levelCount = list->Levels()->Count();
    RTFAppendKeyword(s, "{\\list\\listtemplateid", ids.NewTemplateId());
    if (levelCount == 1) s += "\\listsimple1";
    s += extra(list, -1, i);
    s += "\r\n";
    if (levelCount > 0) {
      const int written = levelCount > 1 ? 9 : 1;
      for (int j = 0; j < written; ++j) {
        TRVListLevel* L = list->Levels()->Items(std::min(j, levelCount - 1));
        const int nfc = rvrtfwrite_detail::LevelNumberFormat(L->ListType);
        const int jc = L->MarkerAlignment == rvmaRight ? 2 : L->MarkerAlignment == rvmaCenter ? 1 : 0;
        RTFAppendKeyword(s, "{\\listlevel\\levelnfc", nfc);
        RTFAppendKeyword(s, "\\leveljc", jc);
        RTFAppendKeyword(s, "\\li", RVTwipsOf(st, L->LeftIndent));
        RTFAppendKeyword(s, "\\fi", RVTwipsOf(st, L->MarkerIndent - L->LeftIndent));
        RTFAppendKeyword(s, "\\jclisttab\\tx", RVTwipsOf(st, L->FirstIndent + L->LeftIndent));
        if (nfc != 23) RTFAppendKeyword(s, "\\levelstartat", j == RestartLevel ? RestartFrom : L->StartFrom);
        if (L->Options.Contains(rvloLegalStyleNumbering)) s += "\\levellegal1";
        if (!L->Options.Contains(rvloLevelReset)) s += "\\levelnorestart1";
        rvrtfwrite_detail::AppendLevelTextAndNumbers(s, L, cp, dup);
        if (L->UsesFont()) {
          L->GetFont()->AssignTo(font);
          RTFAppendFontProps(s, &font, RTFTables, st);
        }
        s += extra(list, j, i);
        s += "}\r\n";
      }
    }
    const int id = ids.NewListId();
    RTFAppendKeyword(s, "\\listid", id);
    s += "}\r\n";
    return id;
  };
  for (int i = 0; i < listCount; ++i) listIds[static_cast<std::size_t>(i)] = writeList(i, -1, 0);
  // Each restart also has a list of its own, a copy of its list whose restarted level starts at
  // the marker's value: some readers take a start value only from a list, not from an override's
  // level. Its override below still says the restart, for the readers that take it from there and
  // for our reader, which reads such a copy back as the list it copies.
  std::vector<int> restartIds;
  for (TObject* o : Restarting) {
    auto* m = static_cast<TRVMarkerItemInfo*>(o);
    restartIds.push_back(m->ListNo >= 0 && m->ListNo < listCount ? writeList(m->ListNo, m->Level, m->StartFrom) : 0);
  }
  s += "}\r\n{\\*\\listoverridetable\r\n";
  int over = 0;
  for (int i = 0; i < listCount; ++i) {
    const int id = listIds[static_cast<std::size_t>(i)];
    RTFAppendKeyword(s, "{\\listoverride\\listid", id);
    RTFAppendKeyword(s, "\\listoverridecount0\\ls", ++over);
    s += "}\r\n";
    if (!ListOverrideOffsetsList || i >= ListOverrideOffsetsList->Count() || ListOverrideOffsetsList->Get(i) <= 1)
      continue;
    for (std::size_t k = 0; k < Restarting.size(); ++k) {
      auto* m = static_cast<TRVMarkerItemInfo*>(Restarting[k]);
      if (m->ListNo != i) continue;
      RTFAppendKeyword(s, "{\\listoverride\\listid", restartIds[k]);
      RTFAppendKeyword(s, "\\listoverridecount", m->Level + 1);
      for (int k = 0; k < m->Level; ++k) s += "{\\lfolevel}";
      RTFAppendKeyword(s, "{\\lfolevel\\listoverridestartat\\levelstartat", m->StartFrom);
      RTFAppendKeyword(s, "}\\ls", ++over);
      s += "}\r\n";
    }
  }
  s += "}\r\n";
  Put(Stream, s);
  if (ListOverrideOffsetsList) {
    int prev = 1, prevCount = 0;
    for (int i = 0; i < ListOverrideOffsetsList->Count(); ++i) {
      const int count = ListOverrideOffsetsList->Get(i);
      const int first = i == 0 ? 1 : prev + prevCount;
      ListOverrideOffsetsList->Put(i, first);
      prev = first;
      prevCount = count;
    }
  }
}

// ---- the writer ----------------------------------------------------------------------------------

// The state of one SaveRTFToStream call's item loop.
struct TWriter {
  TCustomRVData* Data;
  TStream* Stream;
  TRVStyle* St;
  TRVRTFSavingData* SD;
  TRVDataRootEvents* Ev;
  TRVRTFOptions Options;
  bool Templates;
  int Level;
  bool HiddenParent;
  int LastParaStyle = -1, LastTextStyle = -1, LastDirParaStyle = -1;
  TRVListLevel* LastListLevel = nullptr;
  int LastParaTemplateId = -1, LastParaTemplateNo = -1, LastTextTemplateId = -1, LastTextTemplateNo = -1;
  static std::string Captured(const std::function<void(TStream*)>& Write) {
    TMemoryStream m;
    Write(&m);
    return std::string(static_cast<const char*>(m.Memory()), static_cast<std::size_t>(m.GetSize()));
  }

  TRVAnsiString Extra(int Area, TObject* Obj, int I1, int I2, bool InStyleSheet) const {
    return Ev ? Ev->GetExtraRTFCode(Area, Obj, I1, I2, InStyleSheet) : TRVAnsiString();
  }

  // Writes what AppendParaProps appends.
  void WriteParaProps(int ParaNo, TRVMarkerItemInfo* Marker, bool InStyleSheet) {
    std::string s;
    AppendParaProps(s, ParaNo, Marker, InStyleSheet);
    Put(Stream, s);
  }

  // The paragraph style's keywords (with the list level's indents) onto the end of s.
  void AppendParaProps(std::string& s, int ParaNo, TRVMarkerItemInfo* Marker, bool InStyleSheet) {
    if (ParaNo < 0 || ParaNo >= St->ParaStyles()->Count()) ParaNo = 0;  // a damaged reference
    TParaInfo* p = St->ParaStyles()->Items(ParaNo);
    if (!InStyleSheet) {
      if (Templates) {
        if (p->StyleTemplateId != LastParaTemplateId) {
          LastParaTemplateId = p->StyleTemplateId;
          TRVStyleTemplate* t = St->StyleTemplates()->FindItemById(p->StyleTemplateId);
          LastParaTemplateNo = t ? SD->RTFTables->GetStyleSheetIndex(t->GetIndex(), false) : -1;
        }
        if (LastParaTemplateNo >= 0) RTFAppendKeyword(s, "\\s", LastParaTemplateNo);
      } else if (Options.Contains(rvrtfSaveStyleSheet) && p->Standard) {
        RTFAppendKeyword(s, "\\s", ParaNo);
      }
      LastParaStyle = ParaNo;
    }
    TRVListLevel* L = Marker ? Marker->GetLevelInfo(St) : nullptr;
    LastListLevel = L;
    // The styles' own keywords are made once per save (SD's caches): making them converts lengths.
    auto key =
        std::make_tuple(static_cast<const void*>(St), ParaNo, static_cast<const void*>(InStyleSheet ? nullptr : L));
    auto found = SD->ParaKeywords.find(key);
    if (found == SD->ParaKeywords.end()) {
      TRVAnsiString fili;
      TRVStyleLength minTab = -1;
      if (L && IsContinuationLevel(L)) {
        // A further paragraph of a list item: the item's indents, no list.
        RTFAppendKeyword(fili, "\\li", RVTwipsOf(St, L->LeftIndent));
        RTFAppendKeyword(fili, "\\fi", RVTwipsOf(St, L->FirstIndent));
      } else if (L) {
        RTFAppendKeyword(fili, "\\li", RVTwipsOf(St, L->LeftIndent));
        RTFAppendKeyword(fili, "\\fi", RVTwipsOf(St, L->MarkerIndent - L->LeftIndent));
        RTFAppendKeyword(fili, "\\jclisttab\\tx", RVTwipsOf(St, L->FirstIndent + L->LeftIndent));
        minTab = L->FirstIndent + L->LeftIndent;
      }
      found = SD->ParaKeywords
                  .emplace(key, Captured([&](TStream* m) { p->SaveRTFToStream(m, SD->RTFTables, minTab, fili, St); }))
                  .first;
    }
    s += found->second;
    if (!InStyleSheet) {
      if (Level == 1)
        s += "\\intbl"sv;
      else
        RTFAppendKeyword(s, "\\itap", Level);
      if (SD->SavePageBreakBeforePara) {
        s += "\\pagebb"sv;
        SD->SavePageBreakBeforePara = false;
      }
    }
    if (Ev) s += Extra(rv_rtfs_ParaStyle, p, ParaNo, -1, InStyleSheet);
    s += ' ';
  }

  // Writes what AppendTextProps appends.
  void WriteTextProps(int StyleNo, bool InStyleSheet) {
    std::string s;
    AppendTextProps(s, StyleNo, InStyleSheet);
    Put(Stream, s);
  }

  // The text style's keywords onto the end of s.
  void AppendTextProps(std::string& s, int StyleNo, bool InStyleSheet) {
    // In the text, without style templates and extra code from an event, what is appended
    // depends on the style alone (and on whether a hidden item holds the text): it is made once
    // per style and save, and kept in the saving data for the writers of every cell too.
    const bool alone = !InStyleSheet && !Templates && !(Ev && Ev->OnSaveRTFExtra) && StyleNo >= 0;
    const int sheet = Options.Contains(rvrtfSaveStyleSheet) ? 1 : 0;
    if (alone && (SD->TextPropsStyle != St || SD->TextPropsSheet != sheet)) {
      // The first writer of the save, or a document of other styles or options sharing its data.
      for (std::vector<std::string>& m : SD->TextPropsInText) m.clear();
      SD->TextPropsStyle = St;
      SD->TextPropsSheet = sheet;
    }
    std::vector<std::string>* made = alone ? &SD->TextPropsInText[HiddenParent ? 1 : 0] : nullptr;
    if (made && static_cast<std::size_t>(StyleNo) < made->size() &&
        !(*made)[static_cast<std::size_t>(StyleNo)].empty()) {
      s += (*made)[static_cast<std::size_t>(StyleNo)];
      LastTextStyle = StyleNo;
      return;
    }
    const std::size_t start = s.size();
    AppendTextPropsOnce(s, StyleNo, InStyleSheet);
    if (made) {
      if (made->size() <= static_cast<std::size_t>(StyleNo)) made->resize(static_cast<std::size_t>(StyleNo) + 1);
      (*made)[static_cast<std::size_t>(StyleNo)].assign(s, start, std::string::npos);
    }
  }

  // The font-table index of a text style: of the saved document's sheet, or of a header's or
  // footer's own sheet.
  int FontIndex(int StyleNo) const {
    if (auto other = SD->OtherSheetFonts.find(St); other != SD->OtherSheetFonts.end())
      return StyleNo >= 0 && static_cast<std::size_t>(StyleNo) < other->second.size()
                 ? other->second[static_cast<std::size_t>(StyleNo)]
                 : 0;
    return SD->StyleToFont && StyleNo < SD->StyleToFont->Count() ? SD->StyleToFont->Get(StyleNo) : 0;
  }

  void AppendTextPropsOnce(std::string& s, int StyleNo, bool InStyleSheet) {
    TFontInfo* f = St->TextStyles()->Items(StyleNo);
    if (!InStyleSheet) {
      if (Templates) {
        if (f->StyleTemplateId != LastTextTemplateId) {
          LastTextTemplateId = f->StyleTemplateId;
          TRVStyleTemplate* t = St->StyleTemplates()->FindItemById(f->StyleTemplateId);
          LastTextTemplateNo = t ? SD->RTFTables->GetStyleSheetIndex(t->GetIndex(), true) : -1;
        }
        if (LastTextTemplateNo >= 0) RTFAppendKeyword(s, "\\cs", LastTextTemplateNo);
      } else if (Options.Contains(rvrtfSaveStyleSheet) && f->Standard) {
        RTFAppendKeyword(s, "\\cs", StyleNo + St->ParaStyles()->Count());
      }
      LastTextStyle = StyleNo;
    }
    RTFAppendKeyword(s, "\\f", FontIndex(StyleNo));
    const auto key = std::make_pair(static_cast<const void*>(St), StyleNo);
    auto found = SD->TextKeywords.find(key);
    if (found == SD->TextKeywords.end())
      found = SD->TextKeywords
                  .emplace(key, Captured([&](TStream* m) {
                             f->SaveRTFToStream(m, SD->StyleToFont.get(), SD->RTFTables, St, false);
                           }))
                  .first;
    s += found->second;
    if (HiddenParent && !f->Options.Contains(rvteoHidden)) s += "\\v "sv;
    if (Ev) s += Extra(rv_rtfs_TextStyle, f, StyleNo, -1, InStyleSheet);
    s += ' ';
  }
};

// The style sheet made of the style templates: the map of RTF style numbers is rebuilt here.
void WriteTemplateStyleSheet(TWriter& w, TCustomRVRTFTables* Tables, TRVIntegerList* TemplateToFont, bool Dup) {
  TRVStyle* st = w.St;
  TRVStyleTemplateCollection* t = st->StyleTemplates();
  const TRVCodePage cp = st->DefCodePage;
  Tables->ClearStyleSheetMap();
  bool defAdded = false;
  for (int i = 0; i < t->Count(); ++i) {
    TRVStyleTemplate* tm = t->Items(i);
    if (!defAdded && tm->GetKind() != rvstkPara) {
      Tables->AddStyleSheetMap(-1);
      defAdded = true;
    }
    Tables->AddStyleSheetMap(i);
    if (tm->GetKind() == rvstkParaText) Tables->AddStyleSheetMap(i);
  }
  const int defNo = Tables->GetStyleSheetIndex(-1, false);
  auto fontOf = [&](int i) { return TemplateToFont && i < TemplateToFont->Count() ? TemplateToFont->Get(i) : -1; };
  Put(w.Stream, "{\\stylesheet");
  bool defWritten = false;
  for (int i = 0; i < t->Count(); ++i) {
    TRVStyleTemplate* tm = t->Items(i);
    const bool text = tm->GetKind() == rvstkText;
    const int no = Tables->GetStyleSheetIndex(i, false);
    if (!defWritten && tm->GetKind() != rvstkPara) {
      Put(w.Stream, "{\\*\\cs" + I(defNo) + " \\additive \\ssemihidden \\sunhideused Default Paragraph Font;}");
      defWritten = true;
    }
    if (text) {
      Put(w.Stream, "{\\*\\cs" + I(no) + " \\additive");
    } else {
      Put(w.Stream, "{\\s" + I(no));
      TParaInfo para(nullptr);
      tm->ApplyToParaStyle(&para);
      para.SaveRTFToStream(w.Stream, Tables, -1, {}, st);
    }
    std::string s;
    if (TRVStyleTemplate* parent = tm->GetParent())
      s += "\\sbasedon" + I(Tables->GetStyleSheetIndex(parent->GetIndex(), text));
    if (TRVStyleTemplate* next = tm->GetNext(); next && next != tm)
      s += "\\snext" + I(Tables->GetStyleSheetIndex(next->GetIndex(), false));
    if (tm->GetKind() == rvstkParaText) s += "\\slink" + I(no + 1);
    if (fontOf(i) >= 0) s += "\\f" + I(fontOf(i));
    Put(w.Stream, s);
    TFontInfo font(nullptr);
    tm->ApplyToTextStyle(&font, nullptr);
    font.SaveRTFToStream(w.Stream, nullptr, Tables, st, text || tm->GetParent());
    Put(w.Stream, w.Extra(rv_rtfs_StyleTemplate, tm, i, -1, true) + " " + RTFEncodeText(tm->GetName(), cp, Dup) + ";}");
    if (tm->GetKind() == rvstkParaText) {
      s = "{\\*\\cs" + I(no + 1) + " \\additive\\slink" + I(no);
      if (TRVStyleTemplate* parent = tm->GetParent())
        s += "\\sbasedon" +
             I(parent == t->NormalStyleTemplate() ? defNo : Tables->GetStyleSheetIndex(parent->GetIndex(), true));
      if (fontOf(i) >= 0) s += "\\f" + I(fontOf(i));
      Put(w.Stream, s);
      font.SaveRTFToStream(w.Stream, nullptr, Tables, st, true);
      Put(w.Stream, w.Extra(rv_rtfs_StyleTemplateText, tm, i, -1, true) + " " +
                        RTFEncodeText(t->MakeNameUnique(tm->GetName() + u" Text"), cp, Dup) + ";}");
    }
  }
  Put(w.Stream, "}\r\n");
}

// The headers and footers of a complete save: header, footer, first page's, even pages'.
using THeadersFooters = std::array<TCustomRVData*, 6>;

// What one walk of the documents found for the tables: the markers that restart their lists, in
// the order they are written, and whether there are footnotes and endnotes.
struct TTablesWalk {
  std::vector<TObject*> Restarting;
  bool HasFootnote = false, HasEndnote = false;
};

// The font, colour and list tables of a complete save, filled from the document, its headers and
// footers and the document's colour.
TTablesWalk FillSaveTables(TWriter& w, TColor Color, const THeadersFooters& HF,
                           std::unique_ptr<TRVIntegerList>& TemplateToFont) {
  TCustomRVData& Data = *w.Data;
  TRVRTFSavingData* sd = w.SD;
  TCustomRVRTFTables* tables = sd->RTFTables;
  Data.MakeFontTable(tables, sd->StyleToFont.get(), TemplateToFont);
  Data.MakeRTFTables(tables, sd->ListOverrideOffsetsList1.get(), /*AddDefColors=*/true);
  // One walk of the items fills the tables, counts each list's restarts and collects the
  // restarting markers for the list override table, in the order they are written.
  TTablesWalk walk;
  {
    const TFinally collect([tables] { tables->RestartingMarkers = nullptr; });
    tables->RestartingMarkers = &walk.Restarting;
    for (TCustomRVData* d : HF)
      if (d) d->FillRTFTables(tables, sd->ListOverrideOffsetsList1.get());
    Data.FillRTFTables(tables, sd->ListOverrideOffsetsList1.get(), &walk.HasFootnote, &walk.HasEndnote);
  }
  if (Color != clWindow) tables->AddColor(Color);
  // A header or footer with a style sheet of its own (a page-layout editor's): its text
  // styles' fonts and its styles' colours join the tables, its fonts numbered apart.
  sd->OtherSheetFonts.clear();
  for (TCustomRVData* d : HF) {
    TRVStyle* own = d ? d->GetRVStyle() : nullptr;
    if (!own || own == w.St || sd->OtherSheetFonts.count(own)) continue;
    std::vector<int>& fonts = sd->OtherSheetFonts[own];
    for (int k = 0; k < own->TextStyles()->Count(); ++k)
      fonts.push_back(tables->AddFontFromStyle(own->TextStyles()->Items(k)));
    TCustomRVData::AddStyleSheetColors(tables, own);
  }
  return walk;
}

// The file's head: the character set, the default language, the document's direction and notes'
// separators, the document's parameters, and the font and colour tables.
void WriteFileHead(TWriter& w, const TTablesWalk& Walk, bool Dup) {
  TCustomRVData& Data = *w.Data;
  TRVStyle* st = w.St;
  TStream* Stream = w.Stream;
  std::string s = "{\\rtf1\\fbidis\\ansi\\ansicpg" + I(st->DefCodePage ? st->DefCodePage : GetACP()) + "\\uc" +
                  I(Dup ? 1 : 0) + "\\deff0\\deflang";
  const LANGID lang = st->TextStyles()->Count() ? CharsetToLanguageId(st->TextStyles()->Items(0)->Charset) : 0;
  s += I(lang) + "\\deflangfe" + I(lang);
  const TRVBiDiMode dir = Data.GetBiDiMode();
  if (dir == rvbdLeftToRight)
    s += "\\ltrdoc";
  else if (dir == rvbdRightToLeft)
    s += "\\rtldoc";
  if (Walk.HasEndnote) s += "\\fet2{\\*\\aftnsep\\pard\\plain\\chftnsep }{\\*\\aftnsepc\\pard\\plain\\chftnsepc}";
  if (Walk.HasFootnote) s += "\\fet2{\\*\\ftnsep\\pard\\plain\\chftnsep }{\\*\\ftnsepc\\pard\\plain\\chftnsepc}";
  Put(Stream, s);
  if (w.Options.Contains(rvrtfSaveDocParameters)) {
    if (TRVDocParameters* dp = Data.GetDocParameters(false))
      dp->SaveToRTF(Stream, Dup);
    else
      Put(Stream, "\\paperw11906\\paperh16838\\margl1800\\margr1800\\margt1440\\margb1440\r\n");
  }
  auto* rtables = dynamic_cast<TRVRTFTables*>(w.SD->RTFTables);
  s = "{\\fonttbl";
  if (rtables)
    for (int i = 0; i < rtables->FontTable.Count(); ++i) {
      const TRVRTFFontTableItem* f = rtables->FontTable.Get(i);
      s += "{\\f" + I(i) + "\\fnil";
      if (f->Charset != DEFAULT_CHARSET) s += "\\fcharset" + I(f->Charset);
      s += " " + RTFEncodeText(f->FontName, st->DefCodePage, Dup) + ";}";
    }
  s += "}\r\n{\\colortbl;";
  if (rtables)
    for (int i = 1; i < rtables->ColorList.Count(); ++i) {
      const TColor c = ColorToRGB(static_cast<TColor>(rtables->ColorList.Get(i)));
      s += "\\red" + I(GetRValue(c)) + "\\green" + I(GetGValue(c)) + "\\blue" + I(GetBValue(c)) + ";";
    }
  s += "}\r\n";
  Put(Stream, s);
}

// The style sheet of a document without style templates: its standard paragraph and text styles.
void WriteStandardStyleSheet(TWriter& w, bool Dup) {
  TRVStyle* st = w.St;
  TStream* Stream = w.Stream;
  Put(Stream, "{\\stylesheet");
  for (int i = 0; i < st->ParaStyles()->Count(); ++i) {
    TParaInfo* p = st->ParaStyles()->Items(i);
    if (!p->Standard) continue;
    Put(Stream, "{\\s" + I(i));
    w.WriteParaProps(i, nullptr, /*InStyleSheet=*/true);
    Put(Stream, RTFEncodeText(p->StyleName, st->DefCodePage, Dup) + ";}");
  }
  for (int i = 0; i < st->TextStyles()->Count(); ++i) {
    TFontInfo* f = st->TextStyles()->Items(i);
    if (!f->Standard) continue;
    Put(Stream, "{\\*\\cs" + I(i + st->ParaStyles()->Count()));
    w.WriteTextProps(i, /*InStyleSheet=*/true);
    Put(Stream, RTFEncodeText(f->StyleName, st->DefCodePage, Dup) + ";}");
  }
  Put(Stream, "}\r\n");
}

// The headers and footers, each a group of its own; false when one of them could not be written.
bool WriteHeadersFooters(TWriter& w, const THeadersFooters& HF) {
  static const char* const Words[] = {"{\\header ",  "{\\footer ",  "{\\headerf ",
                                      "{\\footerf ", "{\\headerl ", "{\\footerl "};
  bool ok = true;
  for (std::size_t k = 0; k < HF.size(); ++k) {
    if (!HF[k]) continue;
    Put(w.Stream, Words[k]);
    if (!HF[k]->SaveRTFToStream(w.Stream, /*SelectionOnly=*/false, w.Level, clNone, nullptr, w.SD, rvrtfdtHeaderFooter,
                                /*CompleteDocument=*/false, /*HiddenParent=*/false))
      ok = false;
    Put(w.Stream, "\\par}");
  }
  return ok;
}

// The document's colour, as the background shape.
void WriteBackgroundShape(TStream* Stream, TColor Color) {
  if (Color == clWindow || Color == clNone) return;
  Put(Stream,
      "\\viewbksp1{\\*\\background {\\shp{\\*\\shpinst\\shpleft0\\shptop0\\shpright0\\shpbottom0\\shpfhdr0"
      "\\shpbxmargin\\shpbxignore\\shpbymargin\\shpbyignore\\shpwr0\\shpwrk0\\shpfblwtxt1\\shpz0{\\sp{\\sn "
      "shapeType}{\\sv 1}}{\\sp{\\sn fFlipH}{\\sv 0}}{\\sp{\\sn fFlipV}{\\sv 0}}{\\sp{\\sn fillColor}{\\sv " +
          I(ColorToRGB(Color)) +
          "}}{\\sp{\\sn fFilled}{\\sv 1}}{\\sp{\\sn lineWidth}{\\sv 0}}{\\sp{\\sn fLine}{\\sv 0}}{\\sp{\\sn "
          "bWMode}{\\sv 9}}{\\sp{\\sn fBackground}{\\sv 1}}{\\sp{\\sn fLayoutInCell}{\\sv 1}}}}}\r\n");
}

// The items of a save, one after another: the paragraph, list and direction state carried from
// item to item, and the buffer the loop's own keywords and text are joined in. What the items
// write themselves goes to the stream; Out is written before them, or when it has grown.
struct TItemsWriter {
  TWriter& W;
  TRVRTFDocType DocType;
  bool SelectionOnly, Dup;
  int StartNo, StartOffs, EndNo, EndOffs;
  bool FirstPara = true;
  bool PrevParaHadMarker = false;
  TRVBiDiMode PrevParaDir = rvbdUnspecified;
  std::string Out{};

  // A sub-document (a table cell, a note) is mostly short: its buffer is kept small enough to
  // come from the allocator's per-thread cache. A larger block would be taken from the end of
  // the heap, behind the memory stream being written, which then could no longer grow in place
  // and would be copied whole when the cell's output reached it.
  static constexpr std::size_t FlushAt = 65536;

  void Flush() {
    Put(W.Stream, Out);
    Out.clear();
  }

  // The part of a text item written: a selection's ends may cut the first and last; a whole save
  // writes every item whole (its range is from the offset before its first item to the one after
  // its last), so there the offsets, which ask each item's actual style, are not needed.
  struct TPart {
    int OffsBefore = 0, From = 0, To = 0;
  };
  enum class TAt { Write, Skip, End };
  TAt PartOf(int I, TPart& P) {
    if (!SelectionOnly) return TAt::Write;
    TCustomRVData& Data = *W.Data;
    P.OffsBefore = Data.GetOffsBeforeItem(I);
    const int offsAfter = Data.GetOffsAfterItem(I);
    P.From = I == StartNo ? StartOffs : P.OffsBefore;
    P.To = I == EndNo ? EndOffs : offsAfter;
    if (I == StartNo && I < EndNo && P.From >= offsAfter) return TAt::Skip;
    if (I == EndNo && I > StartNo && P.To <= P.OffsBefore) {
      if (Data.IsParaStart(I)) Out += "\\par"sv;
      return TAt::End;
    }
    return TAt::Write;
  }

  // A paragraph's or a line's start before item I: the break, and the paragraph's properties
  // when they differ from the last ones written.
  void WriteParaStart(int I, TCustomRVItemInfo* Item, int ParaNo, TParaInfo* Para) {
    TCustomRVData& Data = *W.Data;
    // A line break item starts a line but no paragraph: it is written as "\line" (not at the
    // start of what is written, where there is no line to end).
    const bool lineBreak = I != StartNo && Item->GetBR() && Data.IsFromNewLine(I);
    if (!(Data.IsParaStart(I) || lineBreak || I == StartNo)) return;
    Out += "\r\n"sv;
    const bool starts = Data.IsParaStart(I);
    if (starts && Item->GetBoolValue(rvbpFullWidth) && Item->GetPageBreakBefore()) {
      Out += "\\page "sv;
      if (Item->StyleNo == ItemKindTable && I > 0 && Data.GetItem(I - 1)->StyleNo == ItemKindTable) Out += "\\par "sv;
    } else if (lineBreak) {
      Out += "\\line "sv;
    } else if (starts) {
      if (!FirstPara && !Data.RTFSkipPar) {
        Out += "\\par "sv;
        if (PrevParaHadMarker) {
          Out += "\\plain"sv;
          W.LastTextStyle = -1;
        }
      }
      if (Item->GetPageBreakBefore() && !Item->GetBoolValue(rvbpFullWidth)) Out += "\\page "sv;
    }
    Data.RTFSkipPar = false;
    if (!Item->GetBR() || I == StartNo) {
      auto* marker = Item->StyleNo == ItemKindListMarker ? static_cast<TRVMarkerItemInfo*>(Item) : nullptr;
      TRVListLevel* L = marker ? marker->GetLevelInfo(W.St) : nullptr;
      if (ParaNo != W.LastParaStyle || L != W.LastListLevel || FirstPara) {
        Out += "\\pard"sv;
        W.AppendParaProps(Out, ParaNo, marker, /*InStyleSheet=*/false);
      }
      PrevParaHadMarker = marker != nullptr;
      if (Para->BiDiMode != PrevParaDir && Para->BiDiMode == rvbdUnspecified && !FirstPara) Out += "\\ltrch "sv;
      PrevParaDir = Para->BiDiMode;
    }
    FirstPara = false;
  }

  void WriteBookmark(const TRVCPInfo* CP) {
    if (!CP || CP->Name.empty()) return;
    const TRVUnicodeString name = RTFMakeBookmarkName(CP->Name);
    if (name.empty()) return;
    const TRVAnsiString n = RTFEncodeText(name, W.St->DefCodePage, Dup);
    Out += "{\\*\\bkmkstart " + n + "}{\\*\\bkmkend " + n + "}";
  }

  // The hyperlink field around item I when it is a link; whether one was opened.
  bool OpenHyperlink(int I, TCustomRVItemInfo* Item) {
    TCustomRVData& Data = *W.Data;
    if (!Item->GetBoolValueEx(rvbpJump, W.St)) return false;
    const TRVCodePage defCP = W.St->DefCodePage;
    TRVUnicodeString target, extras;
    Data.NumberPendingJumps();
    if (W.Ev)
      W.Ev->WriteHyperlink(Item->JumpID + Data.FFirstJumpNo, &Data, I, rvsfRTF, target, extras);
    else
      target = AbsoluteLinkTarget(Item->Tag);
    if (!Data.GetOptions().Contains(rvoPercentEncodedURL)) target = EncodeUrlText(target);
    TRVUnicodeString anchor;
    SplitURLAnchor(target, anchor);
    std::string inst;
    if (!target.empty()) inst = "\"" + RTFEncodeFieldText(target, defCP, Dup) + "\"";
    if (!anchor.empty()) {
      if (!inst.empty()) inst += " ";
      inst += " \\\\l \"" + RTFEncodeFieldText(anchor, defCP, Dup) + "\"";
    }
    if (!inst.empty() && !extras.empty())
      inst += " " + RTFEncodeTextEx(extras, defCP, Dup, /*ForceFallback=*/false, /*Raw=*/false, /*Hex=*/false);
    W.LastTextStyle = -1;
    if (inst.empty()) return false;
    Out += "{\\field{\\*\\fldinst HYPERLINK " + inst + "}{\\fldrslt ";
    return true;
  }

  bool IsContinuationMarker(TCustomRVItemInfo* Item) const {
    auto* m = Item->StyleNo == ItemKindListMarker ? static_cast<TRVMarkerItemInfo*>(Item) : nullptr;
    return m && IsContinuationLevel(m->GetLevelInfo(W.St));
  }

  // An object writes itself, after what the loop joined so far.
  void WriteObject(int I, TCustomRVItemInfo* Item) {
    if (IsContinuationMarker(Item)) return;
    Flush();
    Item->SaveRTF(W.Stream, W.Data, I, W.Level, W.SD, DocType, W.HiddenParent);
  }

  // Item I's content: with its character formatting when its text style is written in RTF,
  // else bare; the handler's text instead when it gave one.
  void WriteContent(int I, TCustomRVItemInfo* Item, TParaInfo* Para, const TPart& P) {
    TCustomRVData& Data = *W.Data;
    TRVStyle* st = W.St;
    const bool isText = Item->StyleNo >= 0;
    // Without style templates a text item's style is its own: GetActualStyle changes it only to
    // follow the paragraph's template, and asks the root properties for each item to know.
    const bool ownStyle = isText && !W.Templates && Item->StyleNo != StyleNoFromParagraph;
    const int ts = ownStyle ? Item->StyleNo : isText ? Data.GetActualStyle(Item) : Data.GetActualTextStyle(Item);
    const bool formatted = ts >= 0 && ts < st->TextStyles()->Count() && TextStyleFitsFormat(st, ts, rvteoRTFCode);
    TRVUnicodeString handled;
    const bool byHandler = W.Ev && W.Ev->SaveItemToFile(W.SD->Path, &Data, I, rvsfRTF, handled);
    if (!formatted) {
      const bool rtl = Para->BiDiMode == rvbdRightToLeft;
      if (rtl) Out += "\\ltrpar"sv;
      if (byHandler)
        Out += UnicodeToAnsiCP(st->DefCodePage, handled);
      else if (!isText)
        WriteObject(I, Item);
      if (rtl) Out += "\\rtlpar"sv;
      W.LastTextStyle = -1;
      return;
    }
    TFontInfo* f = st->TextStyles()->Items(ts);
    if (ts != W.LastTextStyle) {
      // In a cell "\intbl" follows: some readers take "\plain" for the end of the table
      // paragraph, and it repeats only what "\pard" already said.
      Out += W.Level > 0 ? "\\plain\\intbl "sv : "\\plain "sv;
      W.AppendTextProps(Out, ts, /*InStyleSheet=*/false);
    }
    if (f->BiDiMode == rvbdUnspecified) {
      if (Para->BiDiMode == rvbdLeftToRight)
        Out += "\\ltrch "sv;
      else if (Para->BiDiMode == rvbdRightToLeft)
        Out += "\\rtlch "sv;
    }
    if (byHandler) {
      Out += UnicodeToAnsiCP(st->DefCodePage, handled);
    } else if (!isText) {
      WriteObject(I, Item);
    } else if (SelectionOnly ? P.To > P.From : !Item->ItemText.empty()) {
      std::u16string_view t = Data.GetItemTextW(I);
      if (SelectionOnly)
        t = t.substr(static_cast<std::size_t>(P.From - P.OffsBefore), static_cast<std::size_t>(P.To - P.From));
      RTFAppendEscapedText(Out, t, Data.GetStyleCodePage(ts), Dup, /*ForceFallback=*/false,
                           f->Options.Contains(rvteoRTFCode), /*DoubleBackslash=*/false, /*Hex=*/false,
                           /*Quote=*/false);
    }
  }

  // Item I whole, unless the range leaves it out (Skip) or ends before it (End).
  TAt WriteItem(int I) {
    TCustomRVData& Data = *W.Data;
    Data.PrefetchItemsAhead(I);
    TCustomRVItemInfo* item = Data.GetItem(I);
    TPart part;
    if (const TAt at = PartOf(I, part); at != TAt::Write) return at;
    const int paraNo = item->ParaNo >= 0 && item->ParaNo < W.St->ParaStyles()->Count() ? item->ParaNo : 0;
    TParaInfo* para = W.St->ParaStyles()->Items(paraNo);
    WriteParaStart(I, item, paraNo, para);
    WriteBookmark(item->Checkpoint);
    const bool fieldOpen = OpenHyperlink(I, item);
    WriteContent(I, item, para, part);
    if (item->StyleNo == ItemKindTable) {
      // The table ends its own rows: the paragraph properties must be written again after it.
      W.LastParaStyle = -1;
      W.LastListLevel = nullptr;
      W.LastTextStyle = -1;
    }
    if (fieldOpen) {
      Out += "}}"sv;
      W.LastTextStyle = -1;
    }
    if (Out.size() >= FlushAt)
      Flush();
    else if (Out.size() >= 16384 && Out.capacity() < FlushAt + 16384)
      // A long document: the buffer takes the size it keeps from now on in one step, so that
      // the memory stream behind it, which grows with every flush, is not moved again by each
      // doubling of the buffer placed after it.
      Out.reserve(FlushAt + 16384);
    return TAt::Write;
  }
};

// A selection that starts inside a list paragraph keeps its marker.
void WriteSelectionMarker(TItemsWriter& Items) {
  TWriter& w = Items.W;
  TCustomRVData& Data = *w.Data;
  if (Items.StartNo <= 0) return;
  const int first = Data.GetFirstParaItem(Items.StartNo);
  if (first == Items.StartNo) return;
  auto* m = dynamic_cast<TRVMarkerItemInfo*>(Data.GetItem(first));
  if (!m) return;
  Put(w.Stream, "\\pard");
  w.WriteParaProps(m->ParaNo, m, /*InStyleSheet=*/false);
  if (!IsContinuationLevel(m->GetLevelInfo(w.St)))
    m->SaveRTF(w.Stream, &Data, first, w.Level, w.SD, Items.DocType, w.HiddenParent);
  Items.FirstPara = false;
}

// What the engine calls: the document writer above, installed by RegisterRTFWriter.
class TRVRTFWriter final : public IRVRTFWriter {
 public:
  bool SaveRTFToStream(TCustomRVData& Data, TStream* Stream, bool SelectionOnly, int Level, TColor Color,
                       TObject* Background, TRVRTFSavingData* SavingData, TRVRTFDocType DocType, bool CompleteDocument,
                       bool HiddenParent, TCustomRVData* Header, TCustomRVData* Footer, TCustomRVData* FirstPageHeader,
                       TCustomRVData* FirstPageFooter, TCustomRVData* EvenPagesHeader,
                       TCustomRVData* EvenPagesFooter) const override;
};

}  // namespace rvrtfwrite_detail

using rvrtfwrite_detail::TRVRTFWriter;

bool TRVRTFWriter::SaveRTFToStream(TCustomRVData& Data, TStream* Stream, bool SelectionOnly, int Level, TColor Color,
                                   TObject* Background, TRVRTFSavingData* SavingData, TRVRTFDocType DocType,
                                   bool CompleteDocument, bool HiddenParent, TCustomRVData* Header,
                                   TCustomRVData* Footer, TCustomRVData* FirstPageHeader,
                                   TCustomRVData* FirstPageFooter, TCustomRVData* EvenPagesHeader,
                                   TCustomRVData* EvenPagesFooter) const {
  using namespace rvrtfwrite_detail;
  TRVStyle* st = Data.GetRVStyle();
  TRVDataRootProperties* rp = Data.GetRootProperties();
  if (!st || st->ParaStyles()->Count() == 0) return false;
  const TRVRTFOptions options = rp ? rp->RTFOptions : TRVRTFOptions{rvrtfDuplicateUnicode};
  if (!SelectionOnly) Data.DoBeforeSaving();
  if (SelectionOnly)
    if (TCustomRVData* chosen = Data.GetChosenRVData(); chosen && chosen != &Data)
      return chosen->SaveRTFToStream(Stream, true, Level, Color, Background, SavingData, DocType, true, HiddenParent);
  // A whole save writes every item whole (the loop below looks at the offsets of a selection
  // only): its range is all the items, without asking the first and last items' offsets, which
  // walk up to the root for their styles in every table cell.
  int startNo = 0, startOffs = 0, endNo = Data.ItemCount() - 1, endOffs = 0;
  if (SelectionOnly) {
    TRVMultiDrawItemPart *startPart, *endPart;
    TCustomRVItemInfo* selected;
    Data.GetSaveScopeRange(Data.GetRVFSaveScope(/*SelectionOnly=*/true), startNo, startOffs, endNo, endOffs, startPart,
                           endPart, selected);
  }
  const bool top = Level == 0 && CompleteDocument;
  // An empty document still becomes a file that readers open: the header and an empty paragraph.
  const bool emptyRange = startNo < 0 || endNo < startNo || endNo >= Data.ItemCount();
  if (emptyRange && !(top && !SelectionOnly)) return true;
  if (emptyRange) startNo = 0, endNo = -1, startOffs = endOffs = 0;
  // The tables of a complete save live as long as this call; a sub-document uses its caller's.
  // (Made only then: a cell's writer makes none.)
  std::optional<TRVRTFSavingData> ownData;
  std::unique_ptr<TRVRTFTables> ownTables;
  std::unique_ptr<TRVIntegerList> templateToFont;
  if (top) {
    ownTables = std::make_unique<TRVRTFTables>();
    ownData.emplace();
    ownData->Path = SavingData ? SavingData->Path : TRVUnicodeString();
    if (TRVDataRootProperties* props = Data.GetRootProperties(); props && props->PageCount > 0)
      ownData->PageCount = props->PageCount;
    ownData->RTFTables = ownTables.get();
    ownData->StyleToFont = std::make_unique<TRVIntegerList>();
    ownData->ListOverrideOffsetsList1 = std::make_unique<TRVIntegerList>();
    ownData->ListOverrideOffsetsList2 = std::make_unique<TRVIntegerList>();
    SavingData = &*ownData;
  }
  if (!SavingData || !SavingData->RTFTables) return false;
  int progress = 0;
  bool progressStarted = false;
  bool ok = true;
  try {
    if (Level == 0 && !emptyRange) progressStarted = Data.SaveProgressInit(progress, endNo - startNo + 1, rvloRTFWrite);
    TWriter w{&Data, Stream,      st, SavingData, Data.GetRootEvents(), options, rp && rp->UseStyleTemplates,
              Level, HiddenParent};
    const bool dup = options.Contains(rvrtfDuplicateUnicode);
    TItemsWriter items{w, DocType, SelectionOnly, dup, startNo, startOffs, endNo, endOffs};
    if (top) {
      const THeadersFooters hf{Header, Footer, FirstPageHeader, FirstPageFooter, EvenPagesHeader, EvenPagesFooter};
      const TTablesWalk walk = FillSaveTables(w, Color, hf, templateToFont);
      WriteFileHead(w, walk, dup);
      if (w.Templates)
        WriteTemplateStyleSheet(w, SavingData->RTFTables, templateToFont.get(), dup);
      else if (options.Contains(rvrtfSaveStyleSheet))
        WriteStandardStyleSheet(w, dup);
      SaveRTFListTable97(Data, Stream, SavingData->RTFTables, SavingData->ListOverrideOffsetsList1.get(),
                         walk.Restarting);
      *SavingData->ListOverrideOffsetsList2 = *SavingData->ListOverrideOffsetsList1;
      if (!WriteHeadersFooters(w, hf)) ok = false;
      WriteBackgroundShape(Stream, Color);
      if (TRVAnsiString x = w.Extra(rv_rtfs_Doc, nullptr, -1, -1, false); !x.empty()) Put(Stream, x + "\r\n");
      if (SelectionOnly) WriteSelectionMarker(items);
    }
    Data.RTFSkipPar = false;
    items.Out.reserve(Level == 0 ? 4096 : 1000);
    for (int i = startNo; i <= endNo; ++i) {
      const TItemsWriter::TAt at = items.WriteItem(i);
      if (at == TItemsWriter::TAt::End) break;
      if (at == TItemsWriter::TAt::Skip) continue;
      if (progressStarted) Data.SaveProgressRun(progress, i - startNo, endNo - startNo + 1, rvloRTFWrite);
    }
    items.Flush();
    if (Data.NotAddedCP && !Data.NotAddedCP->Name.empty()) {
      const TRVUnicodeString name = RTFMakeBookmarkName(Data.NotAddedCP->Name);
      if (!name.empty()) {
        const TRVAnsiString n = RTFEncodeText(name, st->DefCodePage, dup);
        Put(Stream, "{\\*\\bkmkstart " + n + "}{\\*\\bkmkend " + n + "}");
      }
    }
    if (top) {
      const bool toEnd = !SelectionOnly || (endNo == Data.ItemCount() - 1 && endOffs >= Data.GetOffsAfterItem(endNo));
      if (toEnd) Put(Stream, "\\par");
      Put(Stream, "}");
    }
  } catch (...) {
    RVRethrowUnlessDataError();
    ok = false;
  }
  Data.RTFSkipPar = false;
  if (top && progressStarted) Data.SaveProgressDone(rvloRTFWrite);
  return ok;
}

void RegisterRTFWriter() {
  static const TRVRTFWriter Writer;
  RVInstallRTFWriter(&Writer);
}
