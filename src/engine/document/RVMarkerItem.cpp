#include "engine/document/RVMarkerItem.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <functional>
#include <mutex>
#include <unordered_set>

#include "engine/document/CustomRVData.h"
#include "engine/document/DLines.h"
#include "engine/document/RVDeleteUnusedStyles.h"
#include "engine/document/RVNumbering.h"
#include "engine/document/RVPlainText.h"
#include "engine/document/RVTextItems.h"
#include "engine/foundation/RVError.h"
#include "engine/foundation/RVFMisc.h"
#include "engine/foundation/RVGrHandler.h"
#include "engine/foundation/RVGrIn.h"
#include "engine/foundation/RVListFormat.h"
#include "engine/foundation/RVRTFFuncs.h"
#include "engine/foundation/RVSymbolFonts.h"
#include "engine/foundation/RVUni.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ListInfo.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVRTFTables.h"
#include "engine/styles/RVStyle.h"
#include "platform/graphics/FontGlyphs.h"
#include "platform/graphics/ImageList.h"

namespace {
// The numbering formats take one argument per level; levels outside take no part in numbering.
constexpr int MaxNumberedLevels = 256;

TRVNumberTextKind ListTypeKind(TRVListType Type) {
  switch (Type) {
    case rvlstDecimal:
    case rvlstImageListCounter: return rvntDecimal;
    case rvlstLowerAlpha: return rvntLowerAlpha;
    case rvlstUpperAlpha: return rvntUpperAlpha;
    case rvlstLowerRoman: return rvntLowerRoman;
    case rvlstUpperRoman: return rvntUpperRoman;
    default: return rvntNone;
  }
}

TRVUnicodeString CounterText(int N, const TRVListLevel* L) { return L ? RVNumberText(N, ListTypeKind(L->ListType)) : u""; }

bool IsImageListType(TRVListType t) { return t == rvlstImageList || t == rvlstImageListCounter; }
}  // namespace

namespace rvmarkeritem_detail {
// The arguments of a numbered format, one per level, all empty between uses: kept for the thread
// rather than made for every marker numbered.
std::vector<TRVUnicodeString>& LevelArguments() {
  thread_local std::vector<TRVUnicodeString> arguments(MaxNumberedLevels);
  return arguments;
}
}  // namespace rvmarkeritem_detail

TRVListLevel* FindListLevel(TRVStyle* ARVStyle, int ListNo, int LevelNo) {
  if (!ARVStyle || ListNo < 0 || LevelNo < 0 || ListNo >= ARVStyle->ListStyles()->Count()) return nullptr;
  TRVListLevelCollection* levels = ARVStyle->ListStyles()->Items(ListNo)->Levels();
  if (levels->Count() == 0) return nullptr;
  return levels->Items(std::min(LevelNo, levels->Count() - 1));
}

TRVMarkerItemInfo::TRVMarkerItemInfo(TCustomRVData* ARVData) : TRVSimpleRectItemInfo(ARVData) {
  ItemOptions.Exclude(rvioSameAsPrev);
}

TRVMarkerItemInfo::TRVMarkerItemInfo(TCustomRVData* ARVData, int AListNo, int ALevel, int AStartFrom, bool AReset)
    : TRVMarkerItemInfo(ARVData) {
  StyleNo = ItemKindListMarker;
  ListNo = AListNo;
  Level = ALevel;
  StartFrom = AStartFrom;
  Reset = AReset;
}

TRVListLevel* TRVMarkerItemInfo::GetLevelInfo(TRVStyle* ARVStyle) const { return FindListLevel(ARVStyle, ListNo, Level); }

bool TRVMarkerItemInfo::HasOwnNumbering(TRVStyle* ARVStyle) const {
  if (!Reset) return false;
  const TRVListLevel* L = GetLevelInfo(ARVStyle);
  return L && L->HasNumbering() && L->ListType != rvlstImageListCounter;
}

TRVListLevel* TRVMarkerItemInfo::GetLevelInfoEx(TRVStyle* ARVStyle, int LevelNo) const {
  return FindListLevel(ARVStyle, ListNo, LevelNo);
}

int TRVMarkerItemInfo::GetIndexInList(TList* List) {
  if (!List || FCachedIndexInList < 0) return -1;
  if (FCachedIndexInList < List->Count() && List->Get(FCachedIndexInList) == this) return FCachedIndexInList;
  if (auto* markers = dynamic_cast<TRVMarkerList*>(List)) return markers->IndexOfMarker(this);
  return List->IndexOf(this);
}

void TRVMarkerItemInfo::CalcDisplayString(TRVStyle* ARVStyle, TRVMarkerList* List, int Index) {
  TRVMarkerItemInfo* cur = this;
  TRVMarkerList* curList = List;
  int curIndex = Index;
  CalcDisplayStringFrom(ARVStyle, [&]() -> TRVMarkerItemInfo* {
    TRVMarkerList* parentList = nullptr;
    int parentIndex = -1;
    if (!curList || !curList->FindParentMarker(curIndex, cur, parentList, parentIndex)) return nullptr;
    cur = parentList->Items(parentIndex);
    curList = parentList;
    curIndex = parentIndex;
    return cur;
  });
}

void TRVMarkerItemInfo::MakeStaleText() {
  // The texts after it are made with it, a run at a time (a reader mostly goes on to the next
  // markers: painting, the writers). Out of the list that numbered it, the marker keeps the text
  // it had.
  constexpr int kMadeAhead = 64;
  if (FTextList && TRVMarkerList::IsAlive(FTextList)) {
    const int index = FTextList->IndexOfMarker(this);
    if (index >= 0) FTextList->MakeTexts(index + kMadeAhead);
  }
  FTextStale = false;
}

void TRVMarkerItemInfo::CalcDisplayStringFrom(TRVStyle* ARVStyle,
                                              const std::function<TRVMarkerItemInfo*()>& NextAncestor) {
  // The text is written into the room the old one has.
  FTextStale = false;
  MakeTextTo(FDisplayString, ARVStyle, NextAncestor);
}

void TRVMarkerItemInfo::MakeTextTo(TRVUnicodeString& Out, TRVStyle* ARVStyle,
                                   const std::function<TRVMarkerItemInfo*()>& NextAncestor) const {
  TRVListLevel* R = GetLevelInfo(ARVStyle);
  Out.clear();
  if (!R) return;
  switch (R->ListType) {
    case rvlstBullet: {
      const std::vector<TRVUnicodeString> args(20);
      RVExpandListFormatTo(Out, R->FormatString, args.data(), args.size());
      return;
    }
    case rvlstDecimal:
    case rvlstLowerAlpha:
    case rvlstUpperAlpha:
    case rvlstLowerRoman:
    case rvlstUpperRoman: break;
    default: return;
  }
  std::vector<TRVUnicodeString>& text = rvmarkeritem_detail::LevelArguments();
  // Only the levels up to the marker's are filled; they are emptied again however this ends.
  struct TEmptyAfter {
    std::vector<TRVUnicodeString>& Text;
    std::size_t Count;
    ~TEmptyAfter() {
      for (std::size_t k = 0; k < Count; ++k) Text[k].clear();
    }
  } emptyAfter{text, static_cast<std::size_t>(std::min(Level, MaxNumberedLevels - 1) + 1)};
  const bool legal = R->Options.Contains(rvloLegalStyleNumbering);
  if (Level < MaxNumberedLevels) text[static_cast<std::size_t>(Level)] = CounterText(Counter, R);
  const TRVMarkerItemInfo* cur = this;
  // Each step moves to a smaller level, so the walk ends after at most Level steps.
  for (int guard = 0; guard <= MaxNumberedLevels && cur && cur->Level > 0; ++guard) {
    TRVMarkerItemInfo* parent = NextAncestor();
    const int low = parent ? parent->Level : -1;
    for (int k = std::min(cur->Level - 1, MaxNumberedLevels - 1); k > low && k >= 0; --k) {
      TRVListLevel* Lk = GetLevelInfoEx(ARVStyle, k);
      text[static_cast<std::size_t>(k)] = Lk ? CounterText(Lk->StartFrom, Lk) : u"";
    }
    if (!parent) break;
    if (parent->Level >= 0 && parent->Level < MaxNumberedLevels) {
      TRVListLevel* PL = parent->GetLevelInfo(ARVStyle);
      TRVUnicodeString t = CounterText(parent->Counter, PL);
      if (legal && PL && PL->ListType >= rvlstLowerAlpha && PL->ListType <= rvlstUpperRoman)
        t = RVNumberText(parent->Counter, rvntDecimal);
      text[static_cast<std::size_t>(parent->Level)] = t;
    }
    cur = parent;
  }
  RVExpandListFormatTo(Out, R->FormatString, text.data(), text.size());
}

void TRVMarkerItemInfo::Assign(TPersistent* Source) {
  if (auto* src = dynamic_cast<TRVMarkerItemInfo*>(Source)) {
    ListNo = src->ListNo;
    Level = src->Level;
    StartFrom = src->StartFrom;
    Reset = src->Reset;
    NoHTMLImageSize = src->NoHTMLImageSize;
  }
  TRVSimpleRectItemInfo::Assign(Source);
}

void TRVMarkerItemInfo::MovingToUndoList(int ItemNo, TCustomRVData* ARVData, TObject* AContainerUndoItem) {
  TRVSimpleRectItemInfo::MovingToUndoList(ItemNo, ARVData, AContainerUndoItem);
  if (ARVData) ARVData->DeleteMarkerFromList(this, false);
}

void TRVMarkerItemInfo::MovingFromUndoList(int ItemNo, TCustomRVData* ARVData) {
  TRVSimpleRectItemInfo::MovingFromUndoList(ItemNo, ARVData);
  if (ARVData) ARVData->AddMarkerInList(ItemNo);
}

void TRVMarkerItemInfo::MarkStylesInUse(TRVDeleteUnusedStylesData* Data) {
  TRVSimpleRectItemInfo::MarkStylesInUse(Data);
  Data->MarkListStyle(ListNo);
}

void TRVMarkerItemInfo::UpdateStyles(TRVDeleteUnusedStylesData* Data) {
  TRVSimpleRectItemInfo::UpdateStyles(Data);
  ListNo = Data->NewListStyle(ListNo);
}

bool TRVMarkerItemInfo::SetExtraIntProperty(TRVExtraItemProperty Prop, int Value) {
  if (Prop == rvepNoHTMLImageSize) {
    NoHTMLImageSize = Value != 0;
    return true;
  }
  return TRVSimpleRectItemInfo::SetExtraIntProperty(Prop, Value);
}

bool TRVMarkerItemInfo::GetExtraIntProperty(TRVExtraItemProperty Prop, int& Value) {
  if (Prop == rvepNoHTMLImageSize) {
    Value = NoHTMLImageSize;
    return true;
  }
  return TRVSimpleRectItemInfo::GetExtraIntProperty(Prop, Value);
}

int TRVMarkerItemInfo::GetRVFExtraPropertyCount() {
  return TRVSimpleRectItemInfo::GetRVFExtraPropertyCount() + (NoHTMLImageSize ? 1 : 0);
}

void TRVMarkerItemInfo::SaveRVFExtraProperties(TStream* Stream) {
  TRVSimpleRectItemInfo::SaveRVFExtraProperties(Stream);
  if (NoHTMLImageSize) WriteRVFExtraIntProperty(Stream, rvepNoHTMLImageSize, 1);
}

bool TRVMarkerItemInfo::GetBoolValue(TRVItemBoolProperty Prop) const {
  return Prop == rvbpDrawingChangesFont || TRVSimpleRectItemInfo::GetBoolValue(Prop);
}

bool TRVMarkerItemInfo::GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* ARVStyle) {
  if (Prop == rvbpActualPrintSize) return true;
  if (Prop == rvbpPrintToBMP) {
    TRVListLevel* L = GetLevelInfo(ARVStyle);
    if (!L) return false;
    if (IsImageListType(L->ListType)) return true;
    if (L->ListType == rvlstPicture && L->HasPicture())
      return !(GraphicHandler && GraphicHandler->IsVectorGraphic(L->GetPicture()->GetGraphic()));
    return false;
  }
  return TRVSimpleRectItemInfo::GetBoolValueEx(Prop, ARVStyle);
}

int TRVMarkerItemInfo::GetImageWidth(TRVStyle* ARVStyle) {
  TRVListLevel* L = GetLevelInfo(ARVStyle);
  if (!L) return 0;
  if (L->ListType == rvlstPicture && L->HasPicture()) return L->GetPicture()->GetGraphic()->GetWidth();
  if (IsImageListType(L->ListType) && L->ImageList) return L->ImageList->GetWidth();
  return 0;
}

int TRVMarkerItemInfo::GetImageHeight(TRVStyle* ARVStyle) {
  TRVListLevel* L = GetLevelInfo(ARVStyle);
  if (!L) return 0;
  if (L->ListType == rvlstPicture && L->HasPicture()) return L->GetPicture()->GetGraphic()->GetHeight();
  if (IsImageListType(L->ListType) && L->ImageList) return L->ImageList->GetHeight();
  return 0;
}

namespace {

// A marker in a symbol face ("Symbol", "Wingdings"...) shows the characters its codes stand for: a
// symbol face is seldom installed, and the face that stands in for it shows the codes as letters
// ("q" for a box) or as outlines, which printed to a file are no text that a reader finds. Codes
// without such a character (or with a private one) keep the symbol face; characters no installed
// face has give way to their plain rendering. Text is the marker's text; Face is set to the face
// of the text answered (UseFace), and left empty where the text is the marker's own.
TRVUnicodeString MarkerShownText(TRVListLevel* L, const TRVUnicodeString& Text, std::u16string* Face = nullptr) {
  if (Face) Face->clear();
  TRVSymbolFontKind kind;
  if (Text.empty() || !GetSymbolFontKind(L->GetFont()->Name, kind)) return Text;
  const TRVRawByteString bytes = SymbolTextToBytes(Text);
  if (bytes.size() != Text.size()) return Text;
  std::u32string chars;
  for (unsigned char c : bytes) {
    const std::uint32_t u = c < 32 ? 0 : RVSymbolFontCodePoints[kind][c - 32];
    if (u == 0 || (u >= 0xE000 && u <= 0xF8FF)) return Text;
    chars += static_cast<char32_t>(u);
  }
  // The text's own sans-serif face when it has them, else one that has.
  const std::u16string face = FontFamilyWithGlyphs(u"Arial", chars);
  if (!face.empty()) {
    if (Face) *Face = face;
    return SymbolBytesToUnicode(bytes, kind);
  }
  // Else their plain rendering ("*" for a bullet, "->" for an arrow) where there is one.
  const TRVUnicodeString plain = ConvertSymbolFontText(Text, /*ForPlainText=*/true, L->GetFont()->Name);
  if (plain.empty() || plain == Text || plain.find(u'?') != TRVUnicodeString::npos) return Text;
  if (Face) *Face = u"Arial";
  return plain;
}

void UseFace(TFont& F, const std::u16string& Face) {
  if (Face.empty()) return;
  F.SetName(Face);
  F.SetCharset(DEFAULT_CHARSET);
}

}  // namespace

void TRVMarkerItemInfo::ApplyMarkerFont(TCanvas* Canvas, TRVListLevel* L, TCustomRVData* ARVData, TRVStyle* st,
                                        bool CustomPPI) {
  TFont f;
  L->GetFont()->AssignTo(f);
  std::u16string face;
  MarkerShownText(L, L->ListType == rvlstUnicodeBullet ? L->FormatStringW : DisplayString(), &face);
  UseFace(f, face);
  const int ppi = st->TextStyles()->PixelsPerInch;
  // The canvas keeps its own resolution (a printer's, say): the text styles measured on it later,
  // and the canvases made compatible with it, take their pixel sizes from it.
  const int canvasPPI = Canvas->Font().GetPixelsPerInch();
  if (CustomPPI && ARVData && ARVData->GetFlags().Contains(rvflCanUseCustomPPI) && ppi != 0 && f.GetSize() > 0)
    f.SetHeight(-MulDiv(f.GetSize(), ppi, 72));
  else if (canvasPPI > 0 && canvasPPI != f.GetPixelsPerInch())
    f.SetHeight(MulDiv(f.GetHeight(), canvasPPI, f.GetPixelsPerInch()));
  f.SetPixelsPerInch(canvasPPI);
  Canvas->SetFont(f);
  TRVGraphicInterface* gi = st->GetGraphicInterface();
  gi->SetTextCharacterExtra(Canvas, 0);
}

void TRVMarkerItemInfo::MeasureMarker(TCanvas* Canvas, TCustomRVData* ARVData, const TRVScreenAndDevice* sad,
                                      bool ForMinWidth, int& AWidth, int& AHeight, int& ADescent, int& AOverhang,
                                      int& AMarkerOffset, int& AMinWidth, const TSize* KnownTextSize, TSize* TextSize) {
  AWidth = AHeight = ADescent = AOverhang = AMarkerOffset = AMinWidth = 0;
  if (TextSize) *TextSize = TSize(0, 0);
  TRVStyle* st = ARVData ? ARVData->GetRVStyle() : nullptr;
  TRVListLevel* L = GetLevelInfo(st);
  if (!L || ListNo < 0 || Level < 0) return;
  TRVGraphicInterface* gi = st->GetGraphicInterface();
  int w = 0, h = 0;
  if (!KnownTextSize) FLineAboveSub = FLineDescentFrac = 0;
  if (L->ListType == rvlstPicture || IsImageListType(L->ListType)) {
    w = GetImageWidth(st);
    h = GetImageHeight(st);
    if (sad) {
      w = ScreenToDeviceX(w, *sad);
      h = ScreenToDeviceY(h, *sad);
    }
  } else if (KnownTextSize && L->ListType != rvlstUnicodeBullet && !DisplayString().empty()) {
    w = KnownTextSize->cx;
    h = KnownTextSize->cy;
    ADescent = FDescent;
  } else if (Canvas) {
    ApplyMarkerFont(Canvas, L, ARVData, st, true);
    gi->SetTextAlign(Canvas, TA_LEFT | TA_TOP);
    std::u16string face;
    const TRVUnicodeString s =
        MarkerShownText(L, L->ListType == rvlstUnicodeBullet ? L->FormatStringW : DisplayString(), &face);
    const TSize sz = gi->TextSize(Canvas, s.data(), static_cast<int>(s.size()), false, false);
    TEXTMETRICW tm{};
    gi->GetTextMetrics(Canvas, tm);
    w = sz.cx;
    h = s.empty() ? tm.tmHeight : sz.cy;
    ADescent = tm.tmDescent;
    // The font's unrounded measures, taken at RefCanvasScaleFactor times its size from its size
    // in points as the text styles' are: the canvas's own font has whole pixels.
    TFont big;
    L->GetFont()->AssignTo(big);
    UseFace(big, face);
    const int points = big.GetSize();
    const int ppi = Canvas->Font().GetPixelsPerInch() > 0 ? Canvas->Font().GetPixelsPerInch() : 96;
    double ascent = 0, descent = 0, gap = 0;
    if (points > 0 && !s.empty()) {
      big.SetPixelsPerInch(ppi);
      big.SetHeight(-MulDiv(points, ppi * RefCanvasScaleFactor, 72));
      Canvas->SetFont(big);
      const bool measured = gi->GetLineMetrics(Canvas, ascent, descent, gap);
      ApplyMarkerFont(Canvas, L, ARVData, st, true);
      if (measured) {
        const double k = static_cast<double>(RVSubUnits) / RefCanvasScaleFactor;
        auto sub = [k](double v) { return static_cast<int>(std::clamp(std::lround(v * k), -16383L, 16383L)); };
        const int a = sub(ascent) - tm.tmAscent * RVSubUnits, d = sub(descent) - tm.tmDescent * RVSubUnits;
        // Only fractions: measures that disagree with the whole ones by a pixel or more are left.
        if (std::abs(a) <= RVSubUnits && std::abs(d) <= RVSubUnits) {
          FLineAboveSub = a;
          FLineDescentFrac = d;
        }
        FLineAboveSub += std::max(0, sub(gap));
      }
    }
  }
  if (TextSize) *TextSize = TSize(w, h);
  int left = 0, right = 0;
  switch (L->MarkerAlignment) {
    case rvmaLeft: right = w; break;
    case rvmaRight: left = w; break;
    case rvmaCenter:
      right = w / 2;
      left = w - right;
      break;
  }
  auto px = [&](TRVStyleLength v) { return sad ? st->GetAsDevicePixelsX(v, sad) : st->GetAsPixels(v); };
  const int a = px(L->LeftIndent) + px(L->FirstIndent) - px(L->MarkerIndent);
  AMinWidth = std::max(right, a);
  if (ForMinWidth) return;
  right = std::max(right, a);
  AWidth = left + right;
  AHeight = h;
  TRVBiDiMode bidi = ARVData->GetParaBiDiMode(ParaNo);
  const bool rtl = bidi == rvbdRightToLeft;
  AOverhang = rtl ? left : -left;
  AMarkerOffset = rtl ? left + right - w : 0;
}

int TRVMarkerItemInfo::GetMinWidth(const TRVScreenAndDevice* sad, TCanvas* Canvas, TCustomRVData* ARVData) {
  int w, h, d, o, m, mw;
  MeasureMarker(Canvas, ARVData, sad, true, w, h, d, o, m, mw);
  return mw;
}

void TRVMarkerItemInfo::OnDocWidthChange(int, TRVDrawLineInfo* dli, TCanvas* Canvas, TCustomRVData* ARVData,
                                         const TRVScreenAndDevice* sad, int& HShift, int& Desc,
                                         const TRVDocWidthChangeStates& State) {
  auto* j = dynamic_cast<TRVJustifyDrawLineInfo*>(dli);
  if (!j) throw EViroZereError("Incorrect drawing item type for a marker");
  int w, h, d, o, m, mw;
  TSize textSize(0, 0);
  MeasureMarker(Canvas, ARVData, sad, false, w, h, d, o, m, mw, nullptr, &textSize);
  j->Width = w;
  j->Height = h;
  j->SetMarkerOffset(m);
  HShift = o;
  Desc = d;
  if (!State.Contains(rvdwcsPrinting)) {
    FWidth = w;
    FHeight = h;
    FDescent = d;
    FOverhang = o;
    // The text's own size: the measured height of a non-empty text, and its width, which the
    // alignment places within the marker's width.
    if (MeasuresDisplayString(ARVData ? ARVData->GetRVStyle() : nullptr) && !DisplayString().empty() && Canvas) {
      MeasuredText = DisplayString();
      MeasuredTextSize = textSize;
    } else {
      MeasuredText.clear();
    }
  }
}

bool TRVMarkerItemInfo::MeasuresDisplayString(TRVStyle* ARVStyle) const {
  if (ListNo < 0 || Level < 0) return false;
  TRVListLevel* L = GetLevelInfo(ARVStyle);
  return L && L->ListType != rvlstPicture && !IsImageListType(L->ListType) && L->ListType != rvlstUnicodeBullet;
}

void TRVMarkerItemInfo::DrawMarker(TCanvas* Canvas, int X, int Y, TRVDrawLineInfo* dli, TCustomRVData* ARVData,
                                   const TRVItemDrawStates&, TRVColorMode ColorMode, const TRVScreenAndDevice* sad,
                                   bool Printing) {
  if (ListNo < 0 || Level < 0) return;
  auto* j = dynamic_cast<TRVJustifyDrawLineInfo*>(dli);
  if (!j) throw EViroZereError("Incorrect drawing item type for a marker");
  TRVStyle* st = ARVData ? ARVData->GetRVStyle() : nullptr;
  TRVListLevel* L = GetLevelInfo(st);
  if (!L) return;
  TRVGraphicInterface* gi = st->GetGraphicInterface();
  const int x = X + j->GetMarkerOffset();
  if (L->ListType == rvlstPicture) {
    if (L->HasPicture()) DrawOrPrintGraphic(Canvas, x, Y, gi, sad != nullptr, L->GetPicture()->GetGraphic(), sad, -1, -1);
    return;
  }
  if (IsImageListType(L->ListType)) {
    int index = L->ImageIndex;
    if (L->ListType == rvlstImageListCounter) index += Counter - 1;
    if (L->ImageList && index >= 0 && index < L->ImageList->Count())
      gi->DrawImageList(Canvas, L->ImageList, index, x, Y, clNone);
    return;
  }
  ApplyMarkerFont(Canvas, L, ARVData, st, !Printing || ARVData->GetFlags().Contains(rvflCanUseCustomPPI));
  Canvas->Font().SetColor(ApplyColorMode(L->GetFont()->Color, ColorMode));
  const bool rtl = ARVData->GetParaBiDiMode(ParaNo) == rvbdRightToLeft;
  const UINT old = gi->GetTextAlign(Canvas);
  gi->SetTextAlign(Canvas, TA_BASELINE | (rtl ? TA_RTLREADING : 0));
  Canvas->Brush().SetStyle(bsClear);
  const TRVUnicodeString s = MarkerShownText(L, L->ListType == rvlstUnicodeBullet ? L->FormatStringW : DisplayString());
  gi->TextOut(Canvas, x, Y + dli->BaseLine - dli->Top, s.data(), static_cast<int>(s.size()), false);
  gi->SetTextAlign(Canvas, old);
}

void TRVMarkerItemInfo::Paint(int X, int Y, TCanvas* Canvas, const TRVItemDrawStates& State, TRVDrawLineInfo* dli,
                              TCustomRVData* ARVData, bool) {
  DrawMarker(Canvas, X, Y, dli, ARVData, State, RVScreenColorMode(ARVData), nullptr, false);
}

void TRVMarkerItemInfo::Print(TCanvas* Canvas, int X, int Y, int, bool, bool, bool, const TRVScreenAndDevice& sad,
                              TRVMultiDrawItemPart*, TRVColorMode ColorMode, TCustomRVData* ARVData,
                              TRVDrawLineInfo* dli, int, bool) {
  DrawMarker(Canvas, X, Y, dli, ARVData, {}, ColorMode, &sad, true);
}

TRVRawByteString TRVMarkerItemInfo::GetRVFHeaderTailText(TCustomRVData* ARVData) {
  TRVStyle* st = ARVData ? ARVData->GetRVStyle() : nullptr;
  TRVDataRootProperties* rp = ARVData ? ARVData->GetRootProperties() : nullptr;
  TRVRawByteString list;
  if (rp && rp->RVFOptions.Contains(rvfoUseStyleNames) && st && ListNo >= 0 && ListNo < st->ListStyles()->Count())
    list = EncodeRVFQuotedStyleName(st->ListStyles()->Items(ListNo)->StyleName);
  else
    list = std::to_string(ListNo);
  return list + " " + std::to_string(Level) + " " + std::to_string(StartFrom) + " " + (Reset ? "1" : "0");
}

bool TRVMarkerItemInfo::ReadRVFHeaderTail(const char*& P, TCustomRVData* ARVData, bool UTF8Strings,
                                          bool& AssStyleNameUsed) {
  TRVStyle* st = ARVData ? ARVData->GetRVStyle() : nullptr;
  auto lookup = [st](const TRVUnicodeString& name) {
    if (st)
      for (int i = 0; i < st->ListStyles()->Count(); ++i)
        if (st->ListStyles()->Items(i)->StyleName == name) return i;
    return 0;  // a list that is not there stands as the first
  };
  while (*P == ' ') ++P;
  if (!ReadRVFStyleRef(P, lookup, st ? st->DefCodePage : 0, ListNo, AssStyleNameUsed, UTF8Strings)) return false;
  int reset = 0;
  if (!ReadRVFInteger(P, Level) || !ReadRVFInteger(P, StartFrom) || !ReadRVFInteger(P, reset)) return false;
  StartFrom = TRVListLevel::BoundedStart(StartFrom);
  Reset = reset != 0;
  return true;
}

void TRVMarkerItemInfo::SaveRVF(TStream* Stream, TCustomRVData* ARVData, int, int AParaNo, const TRVUnicodeString&,
                                TRVMultiDrawItemPart*, bool ForceSameAsPrev, const TRVScreenAndDevice*) {
  const bool pchars = ARVData && ARVData->GetOptions().Contains(rvoTagsArePChars);
  WriteRVFLine(Stream, std::to_string(ItemKindListMarker) + " " + std::to_string(GetRVFExtraPropertyCount()) + " " +
                           RVFItemParaRef(ARVData, AParaNo, ForceSameAsPrev) + " " +
                           std::to_string(ItemOptionsForRVF(ItemOptions, ForceSameAsPrev)) + " 0 " +
                           EncodeRVFStringField(pchars, Tag) + " " + GetRVFHeaderTailText(ARVData));
  SaveRVFExtraProperties(Stream);
}

void TRVMarkerItemInfo::FillRTFTables(TCustomRVRTFTables* RTFTables, TRVIntegerList* ListOverrideCountList,
                                      TCustomRVData* ARVData) {
  if (!ListOverrideCountList || !HasOwnNumbering(ARVData ? ARVData->GetRVStyle() : nullptr)) return;
  if (ListNo >= 0 && ListNo < ListOverrideCountList->Count()) {
    ListOverrideCountList->Put(ListNo, ListOverrideCountList->Get(ListNo) + 1);
    if (RTFTables && RTFTables->RestartingMarkers) RTFTables->RestartingMarkers->push_back(this);
  }
}

void TRVMarkerItemInfo::SaveRTF(TStream* Stream, TCustomRVData* ARVData, int, int, TRVRTFSavingData* SavingData,
                                TRVRTFDocType, bool) {
  TRVStyle* st = ARVData ? ARVData->GetRVStyle() : nullptr;
  TRVListLevel* L = GetLevelInfo(st);
  if (!L) return;
  TRVDataRootProperties* rp = ARVData->GetRootProperties();
  const TRVRTFOptions options = rp ? rp->RTFOptions : TRVRTFOptions{rvrtfDuplicateUnicode};
  if (L->ListType == rvlstPicture) {
    if (L->HasPicture()) RTFWritePicture(Stream, st, L->GetPicture()->GetGraphic(), 0, 0, options, nullptr);
    return;
  }
  if (IsImageListType(L->ListType)) {
    const int index = L->ImageIndex + (L->ListType == rvlstImageListCounter ? Counter - 1 : 0);
    RTFWriteImageListImage(Stream, L->ImageList, index, options);
    return;
  }
  const bool tables = SavingData && SavingData->ListOverrideOffsetsList1 && SavingData->ListOverrideOffsetsList2;
  // The marker's group is put together and written in one piece.
  TRVAnsiString s = tables ? "{\\listtext\\pard\\plain" : "{\\pard\\plain";
  TFont font;
  L->GetFont()->AssignTo(font);
  RTFAppendFontProps(s, &font, SavingData ? SavingData->RTFTables : nullptr, st);
  const TRVUnicodeString& text = L->ListType == rvlstUnicodeBullet ? L->FormatStringW : DisplayString();
  s += ' ';
  RTFAppendEscapedText(s, text, st->DefCodePage, options.Contains(rvrtfDuplicateUnicode), /*ForceFallback=*/true,
                       /*Raw=*/false, /*DoubleBackslash=*/false, /*Hex=*/false, /*Quote=*/false);
  s += "\\tab}";
  if (tables && ListNo >= 0 && ListNo < SavingData->ListOverrideOffsetsList1->Count()) {
    // A marker after a restart refers to the restart's override (whose list starts where the
    // restart does).
    int over;
    if (HasOwnNumbering(st)) {
      over = SavingData->ListOverrideOffsetsList2->Get(ListNo) + 1;
      SavingData->ListOverrideOffsetsList2->Put(ListNo, over);
      SavingData->ListRestartsInForce.Restart(ListNo, Level, over);
    } else {
      over = SavingData->ListRestartsInForce.GoOn(ListNo, Level, SavingData->ListOverrideOffsetsList1->Get(ListNo));
    }
    RTFAppendKeyword(s, "\\ls", over);
    RTFAppendKeyword(s, "\\ilvl", Level);
    s += ' ';
  }
  WriteRVFAnsi(Stream, s);
}

TRVUnicodeString TRVMarkerItemInfo::AsText(TCustomRVData* ARVData, int, const TRVUnicodeString&, TObject* SavingData) {
  TRVListLevel* L = GetLevelInfo(ARVData ? ARVData->GetRVStyle() : nullptr);
  if (!L) return {};
  if (L->ListType == rvlstPicture || IsImageListType(L->ListType)) return u"* ";
  // The text is written in the marker's font: a symbol font's codes become the characters they
  // show (for a code page, their plain renderings).
  const auto* saving = dynamic_cast<const TRVTextSavingData*>(SavingData);
  const TRVMarkerFont defaultFont;
  const TRVUnicodeString& text = L->ListType == rvlstUnicodeBullet ? L->FormatStringW : DisplayString();
  return ConvertSymbolFontText(text, saving && saving->ForANSI, (L->HasFont() ? L->GetFont() : &defaultFont)->Name) +
         u" ";
}

void TRVMarkerItemInfo::HTMLOpenOrCloseTags(TStream* Stream, int OldLevelNo, int NewLevelNo, TRVStyle* ARVStyle,
                                            const TRVSaveOptions& SaveOptions, bool UseCSS,
                                            TRVHTMLListCSSList* ListBullets) {
  // Levels are bounded by the list's own levels: a damaged level number must not open thousands.
  const int last = ListNo >= 0 && ARVStyle && ListNo < ARVStyle->ListStyles()->Count()
                       ? ARVStyle->ListStyles()->Items(ListNo)->Levels()->Count() - 1
                       : -1;
  OldLevelNo = std::min(OldLevelNo, last);
  NewLevelNo = std::min(NewLevelNo, last);
  for (int i = OldLevelNo; i > NewLevelNo; --i)
    if (TRVListLevel* L = GetLevelInfoEx(ARVStyle, i)) L->HTMLCloseTag(Stream, UseCSS);
  for (int i = OldLevelNo + 1; i <= NewLevelNo; ++i)
    if (TRVListLevel* L = GetLevelInfoEx(ARVStyle, i))
      L->HTMLOpenTag(Stream, UseCSS, ARVStyle, SaveOptions, ListBullets, ARVStyle->ParaStyles()->Items(ParaNo)->BiDiMode);
  if (OldLevelNo != NewLevelNo) WriteRVFAnsi(Stream, "\r\n");
}

void TRVMarkerItemInfo::SaveHTMLSpecial(TStream* Stream, TRVMarkerItemInfo* Prev, TRVStyle* ARVStyle, bool UseCSS,
                                        const TRVSaveOptions& SaveOptions, TRVHTMLListCSSList* ListBullets) {
  if (Prev && Prev->ListNo == ListNo) {
    HTMLOpenOrCloseTags(Stream, Prev->Level, Level, ARVStyle, SaveOptions, UseCSS, ListBullets);
    return;
  }
  if (Prev) Prev->HTMLOpenOrCloseTags(Stream, Prev->Level, -1, ARVStyle, SaveOptions, UseCSS, ListBullets);
  HTMLOpenOrCloseTags(Stream, -1, Level, ARVStyle, SaveOptions, UseCSS, ListBullets);
}

TRVAnsiString TRVMarkerItemInfo::GetLICSS(TCustomRVData* ARVData, int, const TRVUnicodeString& ImageLocation) {
  TRVStyle* st = ARVData ? ARVData->GetRVStyle() : nullptr;
  TRVListLevel* L = GetLevelInfo(st);
  TRVAnsiString css;
  if (!L) return css;
  auto add = [&css](const TRVAnsiString& d) { AppendWithSeparatorAnsi(css, d, "; "); };
  if ((L->ListType == rvlstPicture || IsImageListType(L->ListType)) && !ImageLocation.empty())
    add("list-style-image: url('" + CSSEscapeString(ImageLocation, false) + "')");  // a name cannot end the string
  TParaInfo* p = st->ParaStyles()->Items(ParaNo);
  if (p->LeftIndent != 0) add("margin-left: " + RVCSSSize(st, 0));
  const TRVStyleLength ti = L->MarkerIndent >= L->LeftIndent ? L->MarkerIndent - L->LeftIndent : L->FirstIndent;
  if (ti != p->FirstIndent) add("text-indent: " + RVCSSSize(st, ti));
  if (Hidden) add("display : none");
  return css;
}

// ---- the marker list -------------------------------------------------------------------------------

namespace {
std::mutex& AliveListsLock() {
  static std::mutex m;
  return m;
}
std::unordered_set<const TRVMarkerList*>& AliveLists() {
  static std::unordered_set<const TRVMarkerList*> lists;
  return lists;
}
// Numbering passes, counted over all lists: a marker changed by a pass holds its number.
std::atomic<unsigned> NumberingPasses{0};
}  // namespace

TRVMarkerList::TRVMarkerList() {
  std::lock_guard<std::mutex> lock(AliveListsLock());
  AliveLists().insert(this);
}

TRVMarkerList::~TRVMarkerList() {
  std::lock_guard<std::mutex> lock(AliveListsLock());
  AliveLists().erase(this);
}

bool TRVMarkerList::IsAlive(const TRVMarkerList* List) {
  std::lock_guard<std::mutex> lock(AliveListsLock());
  return AliveLists().count(List) > 0;
}

void TRVMarkerList::MakeTexts(int To) {
  if (FTextsTo < FTextsFrom || To < FTextsFrom) return;
  TTextWalk walk(this, FTextsFrom);
  if (FTextChainsAt == FTextsFrom) {
    walk.FChains = std::move(FTextChains);
    // A chain whose markers changed list or level since is made again.
    auto changed = [](const std::pair<int, std::vector<TRVMarkerItemInfo*>>& c) {
      for (std::size_t k = 0; k < c.second.size(); ++k)
        if (c.second[k]->ListNo != c.first || (k > 0 && c.second[k]->Level <= c.second[k - 1]->Level)) return true;
      return false;
    };
    walk.FChains.erase(std::remove_if(walk.FChains.begin(), walk.FChains.end(), changed), walk.FChains.end());
  }
  FTextChains.clear();
  FTextChainsAt = -1;
  const int last = std::min(FTextsTo, Count() - 1);
  if (To >= last) {
    walk.Finish();
    return;
  }
  for (int i = FTextsFrom; i <= To; ++i) walk.Visit(i);
  FTextsFrom = To + 1;
  FTextChains = std::move(walk.FChains);
  FTextChainsAt = FTextsFrom;
}

void TRVMarkerList::MakeText(int Index) {
  if (Index < 0 || Index >= Count() || !Items(Index)->FTextStale) return;
  Items(Index)->CalcDisplayString(FTextStyle, this, Index);
}

TRVMarkerList::TTextWalk::TTextWalk(TRVMarkerList* List, int From, bool Keep) : FList(List), FNext(From), FKeep(Keep) {
  if (FKeep && FList->FTextsTo >= FList->FTextsFrom && FList->FTextsFrom < From) FList->MakeTexts();
}

void TRVMarkerList::TTextWalk::Visit(int Index) {
  FNext = Index + 1;
  TRVMarkerList& l = *FList;
  FText = Index >= 0 && Index < l.Count() ? &l.Items(Index)->FDisplayString : nullptr;
  if (Index < l.FTextsFrom || Index > l.FTextsTo || Index >= l.Count()) return;
  if (FKeep && Index + 8 <= l.FTextsTo && Index + 8 < l.Count())
    __builtin_prefetch(&l.Items(Index + 8)->FDisplayString);
  // The parents are followed along the way, as the numbering follows them, from the first text
  // left to make on.
  TRVMarkerItemInfo* M = l.Items(Index);
  const int L = M->ListNo;
  auto found = std::find_if(FChains.begin(), FChains.end(), [L](const auto& c) { return c.first == L; });
  if (found == FChains.end()) found = FChains.insert(FChains.end(), {L, l.AncestorChain(Index, L).Markers});
  std::vector<TRVMarkerItemInfo*>& chain = found->second;
  while (!chain.empty() && chain.back()->Level >= M->Level) chain.pop_back();
  if (M->FTextStale) {
    std::size_t next = chain.size();
    auto nextAncestor = [&]() -> TRVMarkerItemInfo* { return next > 0 ? chain[--next] : nullptr; };
    if (FKeep) {
      M->CalcDisplayStringFrom(l.FTextStyle, nextAncestor);
    } else {
      M->MakeTextTo(FMade, l.FTextStyle, nextAncestor);
      FText = &FMade;
    }
  }
  chain.push_back(M);
}

void TRVMarkerList::TTextWalk::Finish() {
  if (!FKeep) return;
  const int to = std::min(FList->FTextsTo, FList->Count() - 1);
  for (int i = std::max(FNext, FList->FTextsFrom); i <= to; ++i) Visit(i);
  FList->FTextsFrom = 0;
  FList->FTextsTo = -1;
}

void TRVMarkerList::NoteTextStale(int Index) {
  if (FTextsTo < FTextsFrom) {
    FTextsFrom = FTextsTo = Index;
    return;
  }
  FTextsFrom = std::min(FTextsFrom, Index);
  FTextsTo = std::max(FTextsTo, Index);
}

// The markers may be gone already when the list is cleared, so they are not told.
void TRVMarkerList::Clear() {
  TList::Clear();
  FOwned.clear();
  FIndexedTo = 0;
  FChainsAt = -1;
  FChains.clear();
  FStaleFrom = 0;
  FStaleTo = -1;
  FChangedTo = -1;
  FTextsFrom = 0;
  FTextsTo = -1;
  FTextChainsAt = -1;
  FTextChains.clear();
}

void TRVMarkerList::NoteInserted(int Index) {
  FTextChainsAt = -1;
  if (Index <= FChangedTo) ++FChangedTo;
  if (FStaleTo < FStaleFrom) {
    FStaleFrom = FStaleTo = Index;
    return;
  }
  if (Index <= FStaleTo) ++FStaleTo;
  FStaleFrom = std::min(FStaleFrom, Index);
  FStaleTo = std::max(FStaleTo, Index);
}

void TRVMarkerList::NoteDeleted(int Index) {
  FTextChainsAt = -1;
  if (Index <= FChangedTo) --FChangedTo;
  if (FStaleTo < FStaleFrom) return;
  if (Index < FStaleFrom) --FStaleFrom;
  if (Index <= FStaleTo) --FStaleTo;
}

int TRVMarkerList::TakeChangedTo() {
  const int r = std::min(FChangedTo, Count() - 1);
  FChangedTo = -1;
  return r;
}

void TRVMarkerList::Reindex() {
  for (std::size_t i = static_cast<std::size_t>(std::max(FIndexedTo, 0)); i < FList.size(); ++i)
    static_cast<TRVMarkerItemInfo*>(FList[i])->FCachedIndexInList = static_cast<int>(i);
  FIndexedTo = Count();
}

int TRVMarkerList::IndexOfMarker(TRVMarkerItemInfo* Marker) {
  if (!Marker || Marker->FCachedIndexInList < 0) return -1;
  auto holds = [&] { return Marker->FCachedIndexInList < Count() && Get(Marker->FCachedIndexInList) == Marker; };
  if (holds()) return Marker->FCachedIndexInList;
  if (FIndexedTo < Count()) {
    Reindex();
    if (holds()) return Marker->FCachedIndexInList;
  }
  // A marker of another list (or of a list that went with the marker still in it).
  return IndexOf(Marker);
}

int TRVMarkerList::Add(TRVMarkerItemInfo* Marker) {
  const int index = TList::Add(Marker);
  Marker->FCachedIndexInList = index;
  NoteInserted(index);
  if (Marker->FTextStale) {
    Marker->FTextList = this;
    NoteTextStale(index);
  }
  if (FIndexedTo == index) FIndexedTo = index + 1;
  return index;
}

void TRVMarkerList::Insert(int Index, TRVMarkerItemInfo* Marker) {
  if (Index != Count()) FChainsAt = -1;
  TList::Insert(Index, Marker);
  Marker->FCachedIndexInList = Index;
  NoteInserted(Index);
  if (FTextsTo >= FTextsFrom) {
    if (Index < FTextsFrom) ++FTextsFrom;
    if (Index <= FTextsTo) ++FTextsTo;
  }
  if (Marker->FTextStale) {
    Marker->FTextList = this;
    NoteTextStale(Index);
  }
  FIndexedTo = std::min(FIndexedTo, Index + 1);
  if (FIndexedTo == Index + 1 && Index + 1 == Count()) FIndexedTo = Count();
}

void TRVMarkerList::Delete(int Index) {
  TRVMarkerItemInfo* m = Items(Index);
  // A marker that goes out keeps the text it has: it is numbered (and its text left to make)
  // again when it comes back, and the neighbours it would take its text from may be gone.
  if (FTextsTo >= FTextsFrom) {
    if (Index < FTextsFrom) --FTextsFrom;
    if (Index <= FTextsTo) --FTextsTo;
  }
  TList::Delete(Index);
  FChainsAt = -1;
  NoteDeleted(Index);
  m->FCachedIndexInList = -1;
  FIndexedTo = std::min(FIndexedTo, Index);
  // The marker noted first moved one place back.
  if (FPendingFrom > Index) --FPendingFrom;
}

void TRVMarkerList::RemoveMarkers(const std::vector<TRVMarkerItemInfo*>& Markers) {
  if (FIndexedTo < Count()) Reindex();  // before any entry is emptied
  int first = Count();
  for (TRVMarkerItemInfo* m : Markers) {
    const int index = m->GetIndexInList(this);
    if (index < 0) continue;
    FList[static_cast<std::size_t>(index)] = nullptr;
    m->FCachedIndexInList = -1;
    first = std::min(first, index);
  }
  if (first == Count()) return;
  FChainsAt = -1;
  FTextChainsAt = -1;
  FList.erase(std::remove(FList.begin() + first, FList.end(), nullptr), FList.end());
  // The texts left to make may stand anywhere from the first gap on, up to where they stood.
  if (FTextsTo >= FTextsFrom && first <= FTextsTo) {
    FTextsFrom = std::min(FTextsFrom, first);
    FTextsTo = std::min(FTextsTo, Count() - 1);
  }
  FIndexedTo = std::min(FIndexedTo, first);
  // Taken as a whole: the markers that stay may hold stale numbers anywhere from the first gap on.
  if (FStaleTo >= FStaleFrom && first <= FStaleTo) FStaleFrom = std::min(FStaleFrom, first);
  FStaleTo = std::min(FStaleTo, Count() - 1);
  FChangedTo = std::min(FChangedTo, Count() - 1);
  if (FPendingFrom > first) FPendingFrom = first;
}

int TRVMarkerList::InsertAfter(TRVMarkerItemInfo* InsertMe, TRVMarkerItemInfo* AfterMe) {
  int index = 0;
  if (AfterMe) index = AfterMe->GetIndexInList(this) + 1;
  Insert(index, InsertMe);
  return index;
}

bool TRVMarkerList::FindParentMarker(int Index, TRVMarkerItemInfo* Marker, TRVMarkerList*& ParentList,
                                     int& ParentIndex) const {
  if (!Marker) Marker = Index >= 0 && Index < Count() ? Items(Index) : nullptr;
  ParentList = nullptr;
  ParentIndex = -1;
  if (!Marker) return false;
  const TRVMarkerList* list = this;
  int from = Index - 1;
  for (int depth = 0; list && depth < 64; ++depth) {
    for (int i = std::min(from, list->Count() - 1); i >= 0; --i) {
      TRVMarkerItemInfo* m = list->Items(i);
      if (m->ListNo == Marker->ListNo && m->Level < Marker->Level) {
        ParentList = const_cast<TRVMarkerList*>(list);
        ParentIndex = i;
        return true;
      }
    }
    list = list->PrevMarkerList;
    from = list ? list->Count() - 1 : -1;
  }
  return false;
}

void TRVMarkerList::RecalcCounters(int StartFrom, TRVStyle* ARVStyle, bool ForAllLists) {
  if (StartFrom < 0 || StartFrom >= Count()) return;
  const int L = Items(StartFrom)->ListNo;
  if (L < 0) return;
  if (FUpdateCount > 0) {
    FPendingFrom = FPendingFrom < 0 ? StartFrom : std::min(FPendingFrom, StartFrom);
    if (ARVStyle) FPendingStyle = ARVStyle;
    if (ForAllLists)
      FPendingAllLists = true;
    else if (std::find(FPendingLists.begin(), FPendingLists.end(), L) == FPendingLists.end())
      FPendingLists.push_back(L);
    return;
  }
  const std::vector<int> only{L};
  Renumber(StartFrom, ARVStyle, ForAllLists ? nullptr : &only);
}

void TRVMarkerList::EndUpdate() {
  if (FUpdateCount <= 0 || --FUpdateCount > 0) return;
  const int from = FPendingFrom;
  const bool all = FPendingAllLists;
  const std::vector<int> lists = std::move(FPendingLists);
  TRVStyle* style = FPendingStyle;
  FPendingFrom = -1;
  FPendingAllLists = false;
  FPendingLists.clear();
  FPendingStyle = nullptr;
  if (from >= 0 && from < Count()) Renumber(from, style, all ? nullptr : &lists);
}

TRVMarkerList::TAncestorChain TRVMarkerList::AncestorChain(int Index, int ListNo) const {
  TAncestorChain chain;
  chain.ListNo = ListNo;
  std::vector<TRVMarkerItemInfo*>& found = chain.Markers;
  const TRVMarkerList* list = this;
  int from = Index - 1;
  // As far as FindParentMarker would look: this list, then the lists before it.
  for (int depth = 0; list && depth < 64; ++depth) {
    for (int i = std::min(from, list->Count() - 1); i >= 0; --i) {
      TRVMarkerItemInfo* m = list->Items(i);
      if (m->ListNo != ListNo || (!found.empty() && m->Level >= found.back()->Level)) continue;
      found.push_back(m);
      chain.UsesPrev = chain.UsesPrev || list != this;
      // Nothing asks for the parent of a marker at level 0 or below.
      if (m->Level <= 0) {
        std::reverse(found.begin(), found.end());
        return chain;
      }
    }
    list = list->PrevMarkerList;
    from = list ? list->Count() - 1 : -1;
  }
  std::reverse(found.begin(), found.end());
  return chain;
}

void TRVMarkerList::Renumber(int StartFrom, TRVStyle* ARVStyle, const std::vector<int>* Lists) {
  RVCountNumbering(NumberingCount);
  // The texts left to make follow the style sheet of the numbering that left them.
  if (ARVStyle != FTextStyle) {
    MakeTexts();
    FTextStyle = ARVStyle;
  }
  const unsigned pass = ++NumberingPasses;
  FTextChainsAt = -1;
  // For each list met, the markers that may still be the parent of its next marker: the nearest
  // marker before it, the nearest before that one at a smaller level, and so on (outermost first).
  // A marker's parent is the last of them at a smaller level, its grandparent the one before...
  std::vector<TAncestorChain> chains;
  if (FChainsAt == StartFrom) {
    chains = std::move(FChains);
    // A chain whose markers changed list or level since (a style sheet's lists renumbered, a
    // marker set anew) is made again.
    auto changed = [](const TAncestorChain& c) {
      for (std::size_t k = 0; k < c.Markers.size(); ++k)
        if (c.Markers[k]->ListNo != c.ListNo || (k > 0 && c.Markers[k]->Level <= c.Markers[k - 1]->Level)) return true;
      return false;
    };
    chains.erase(std::remove_if(chains.begin(), chains.end(), changed), chains.end());
  }
  FChains.clear();
  FChainsAt = -1;
  // A pass over chosen lists (an edit's) may end early: once a top-level marker of a list keeps its
  // number and every deeper level of the list restarts under its parent, nothing after it in that
  // list takes anything from the markers before it, so the numbers after it stand as they were
  // made. That holds only past the markers added since the last numbering (FStaleTo).
  std::vector<int> settled;
  std::size_t listCount = 0;
  if (Lists)
    for (std::size_t k = 0; k < Lists->size(); ++k)
      if (std::find(Lists->begin(), Lists->begin() + static_cast<std::ptrdiff_t>(k), (*Lists)[k]) ==
          Lists->begin() + static_cast<std::ptrdiff_t>(k))
        ++listCount;
  auto deeperLevelsRestart = [ARVStyle](int L) {
    if (!ARVStyle || L < 0 || L >= ARVStyle->ListStyles()->Count()) return false;
    TRVListLevelCollection* levels = ARVStyle->ListStyles()->Items(L)->Levels();
    for (int k = 1; k < levels->Count(); ++k)
      if (!levels->Items(k)->Options.Contains(rvloLevelReset)) return false;
    return true;
  };
  const int staleTo = FStaleTo >= FStaleFrom ? FStaleTo : -1;
  // The stale markers are all numbered by this pass when it starts at or before them and numbers
  // each of their lists.
  bool coversStale = staleTo < 0 || StartFrom <= FStaleFrom;
  if (coversStale && staleTo >= 0 && Lists)
    for (int i = FStaleFrom; i <= staleTo && i < Count() && coversStale; ++i)
      coversStale = std::find(Lists->begin(), Lists->end(), Items(i)->ListNo) != Lists->end();
  int changedTo = Lists ? -1 : Count() - 1;
  bool stopped = false;
  const int staleFrom = FStaleTo >= FStaleFrom ? FStaleFrom : 0;
  const int count = Count();
  // The marker records lie apart in memory: the next ones are asked for while this one is numbered.
  constexpr int kAhead = 8;
  for (int i = StartFrom; i < std::min(StartFrom + kAhead, count); ++i) __builtin_prefetch(Items(i));
  for (int i = StartFrom; i < count; ++i) {
    if (i + kAhead < count) {
      const TRVMarkerItemInfo* ahead = Items(i + kAhead);
      __builtin_prefetch(&ahead->ListNo);
    }
    TRVMarkerItemInfo* M = Items(i);
    const int L = M->ListNo;
    if (Lists && std::find(Lists->begin(), Lists->end(), L) == Lists->end()) continue;
    if (!settled.empty() && std::find(settled.begin(), settled.end(), L) != settled.end()) continue;
    const int oldCounter = M->Counter;
    // Counting on from a start saturates: a level's start from a stream of list styles may be
    // any Integer (the readers of documents bound the starts they read).
    const auto next = [](int Counter) { return Counter == INT_MAX ? Counter : Counter + 1; };
    if (M->Reset) {
      M->Counter = M->StartFrom;
    } else if (TRVListLevel* R = M->GetLevelInfo(ARVStyle)) {
      M->Counter = R->StartFrom;
      for (int j = i - 1; j >= 0; --j) {
        TRVMarkerItemInfo* P = Items(j);
        if (P->ListNo != L) continue;
        if (P->Level == M->Level) {
          M->Counter = next(P->Counter);
          break;
        }
        if (P->Level < M->Level) {
          if (R->Options.Contains(rvloLevelReset)) {
            M->Counter = R->StartFrom;
            break;
          }
          continue;
        }
        M->Counter = next(R->StartFrom);  // a sub-item before the first item of this level used a number
      }
    } else {
      M->Counter = 0;
    }
    auto found = std::find_if(chains.begin(), chains.end(), [L](const TAncestorChain& c) { return c.ListNo == L; });
    if (found == chains.end()) found = chains.insert(chains.end(), AncestorChain(i, L));
    std::vector<TRVMarkerItemInfo*>& chain = found->Markers;
    while (!chain.empty() && chain.back()->Level >= M->Level) chain.pop_back();
    // The text stands while its counter, list, level and parent stand and the parent's text
    // stands (a marker added since the last numbering is taken as changed); otherwise it is left
    // to make when asked for.
    const TRVMarkerItemInfo* parent = chain.empty() ? nullptr : chain.back();
    const bool same = M->Counter == oldCounter;
    const bool textStands = Lists && same && !M->FTextStale && M->FTextListNo == L && M->FTextLevel == M->Level &&
                            M->FTextParent == parent && (!parent || parent->FChangedPass != pass) &&
                            !(i >= staleFrom && i <= staleTo);
    M->FTextListNo = L;
    M->FTextLevel = M->Level;
    M->FTextParent = parent;
    if (!textStands) {
      M->FChangedPass = pass;
      M->FTextStale = true;
      M->FTextList = this;
      NoteTextStale(i);
      changedTo = std::max(changedTo, i);
    }
    chain.push_back(M);
    if (Lists && same && i > staleTo && M->Level == 0 && deeperLevelsRestart(L)) {
      settled.push_back(L);
      if (settled.size() == listCount) {
        stopped = true;
        break;
      }
    }
  }
  FChangedTo = std::max(FChangedTo, changedTo);
  if (coversStale) {
    FStaleFrom = 0;
    FStaleTo = -1;
  }
  // Without a style sheet every number is 0: nothing numbered here stands for a later pass.
  if (!ARVStyle && StartFrom < Count()) {
    FStaleFrom = FStaleTo >= FStaleFrom ? std::min(FStaleFrom, StartFrom) : StartFrom;
    FStaleTo = Count() - 1;
  }
  if (stopped) return;
  chains.erase(std::remove_if(chains.begin(), chains.end(), [](const TAncestorChain& c) { return c.UsesPrev; }),
               chains.end());
  FChains = std::move(chains);
  FChainsAt = Count();
}

void TRVMarkerList::SaveToStream(TStream* Stream, int ACount, bool IncludeSize) const {
  ACount = std::clamp(ACount, 0, Count());
  if (IncludeSize) Stream->WriteValue<std::int32_t>(17 * ACount + 8);
  Stream->WriteValue<std::int32_t>(0);
  Stream->WriteValue<std::int32_t>(ACount);
  for (int i = 0; i < ACount; ++i) {
    const TRVMarkerItemInfo* m = Items(i);
    Stream->WriteValue<std::int32_t>(m->ListNo);
    Stream->WriteValue<std::int32_t>(m->Level);
    Stream->WriteValue<std::uint8_t>(m->Reset ? 1 : 0);
    Stream->WriteValue<std::int32_t>(m->StartFrom);
    Stream->WriteValue<std::int32_t>(m->Counter);
  }
}

bool TRVMarkerList::LoadFromStream(TStream* Stream, TCustomRVData* RVData, bool IncludeSize) {
  Clear();
  const std::int64_t left = Stream->GetSize() - Stream->GetPosition();
  std::int32_t kind = 0, count = 0;
  if (left < (IncludeSize ? 12 : 8)) return false;
  if (IncludeSize) Stream->ReadValue<std::int32_t>();
  kind = Stream->ReadValue<std::int32_t>();
  count = Stream->ReadValue<std::int32_t>();
  (void)kind;
  if (count < 0 || static_cast<std::int64_t>(count) * 17 > Stream->GetSize() - Stream->GetPosition()) return false;
  for (int i = 0; i < count; ++i) {
    const std::int32_t list = Stream->ReadValue<std::int32_t>();
    const std::int32_t level = Stream->ReadValue<std::int32_t>();
    const std::uint8_t reset = Stream->ReadValue<std::uint8_t>();
    const std::int32_t start = Stream->ReadValue<std::int32_t>();
    const std::int32_t counter = Stream->ReadValue<std::int32_t>();
    auto m = std::make_unique<TRVMarkerItemInfo>(RVData, list, level, start, reset != 0);
    m->Counter = counter;
    Add(m.get());
    FOwned.push_back(std::move(m));
  }
  return true;
}

void TRVMarkerList::SaveTextToStream(TStream* Stream, int ACount) const {
  TMemoryStream m;
  SaveToStream(&m, ACount, false);
  WriteRVFLine(Stream, StreamToHex(&m));
}

bool TRVMarkerList::LoadText(const TRVRawByteString& S, TCustomRVData* RVData) {
  TMemoryStream m;
  if (!HexToStream(S, &m)) {
    Clear();
    return false;
  }
  m.Seek(0, soBeginning);
  return LoadFromStream(&m, RVData, false);
}

bool TRVMarkerList::LoadBinary(const TRVRawByteString& S, TCustomRVData* RVData) {
  TMemoryStream m;
  m.WriteBuffer(S.data(), static_cast<std::int64_t>(S.size()));
  m.Seek(0, soBeginning);
  return LoadFromStream(&m, RVData, false);
}

// ---- numbering once after a run of changes ---------------------------------------------------------

// The list is made now when there is none, so that markers read into an empty document are
// numbered once too (the end takes an empty list away again).
TRVMarkerRenumbering::TRVMarkerRenumbering(TCustomRVData* Doc)
    : FDoc(Doc), FList(Doc ? Doc->GetMarkers(true) : nullptr), FUncaught(std::uncaught_exceptions()) {
  if (FList) FList->BeginUpdate();
}

TRVMarkerRenumbering::~TRVMarkerRenumbering() noexcept(false) {
  if (!FList) return;
  if (std::uncaught_exceptions() <= FUncaught) {
    Finish();
    return;
  }
  // The change failed and its error is on the way out: that error is the one the caller hears
  // of. Numbering the half-changed document may fail too, and a second error thrown while the
  // first unwinds would end the program.
  try {
    Finish();
  } catch (const std::exception&) {
  }
}

void TRVMarkerRenumbering::Finish() {
  FList->EndUpdate();
  // A list emptied while the update lasted was kept for it.
  if (!FList->Updating() && FList->Count() == 0) FDoc->DestroyMarkers();
}
