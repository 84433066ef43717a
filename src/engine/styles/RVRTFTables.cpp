/*
 * Keeps the fonts, colours and style-sheet numbers that one RTF save refers to by index, and
 * writes font keywords and picture groups. A writer adds its entries first and asks for their
 * positions while it writes, so the tables must not be cleared in between. The font keywords are
 * built in a string and then sent to the stream in one piece. A picture group is opened, given its
 * scale and goal size, filled in a format chosen from the graphic's type, the options and the
 * drawer, and closed.
 */
#include "engine/styles/RVRTFTables.h"

#include <string>

#include "engine/foundation/RVGrHandler.h"
#include "engine/foundation/RVUni.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/RVStyle.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Metafile.h"
#include "platform/graphics/Pictures.h"

namespace rvrtftables_detail {
void Put(TStream* Stream, const std::string& s) {
  if (!s.empty()) Stream->WriteBuffer(s.data(), static_cast<std::int64_t>(s.size()));
}
}  // namespace rvrtftables_detail

void TRVRTFTables::ClearColors() { ColorList.Clear(); }
void TRVRTFTables::ClearFonts() { FontTable.Clear(); }
void TRVRTFTables::AddColor(TColor Color) { ColorList.AddUnique(Color); }

int TRVRTFTables::AddFontFromStyle(TCustomRVFontInfo* TextStyle) {
  return FontTable.AddUnique(TextStyle->FontName, TextStyle->Charset);
}

int TRVRTFTables::AddFontFromStyleEx(TCustomRVFontInfo* TextStyle, const TRVRTFFontInfoProperties& ValidProperties,
                                     bool Root) {
  const bool hasName = ValidProperties.Contains(rvfiFontName), hasCharset = ValidProperties.Contains(rvfiCharset);
  if (!hasName && !hasCharset && !Root) return -1;
  return FontTable.AddUnique(hasName ? TextStyle->FontName : TRVUnicodeString(u"Arial"),
                             hasCharset ? TextStyle->Charset : static_cast<TFontCharset>(DEFAULT_CHARSET));
}

int TRVRTFTables::AddFont(TFont* Font) { return FontTable.AddUnique(Font->GetName(), Font->GetCharset()); }

int TRVRTFTables::GetColorIndex(TColor Color) { return ColorList.IndexOf(static_cast<int>(Color)); }

int TRVRTFTables::GetFontStyleIndex(TCustomRVFontInfo* TextStyle) {
  return FontTable.Find(TextStyle->FontName, TextStyle->Charset);
}

int TRVRTFTables::GetFontIndex(TFont* Font) { return FontTable.Find(Font->GetName(), Font->GetCharset()); }

void TRVRTFTables::ClearStyleSheetMap() { StyleSheetMap.Clear(); }
void TRVRTFTables::AddStyleSheetMap(int StyleTemplateNo) { StyleSheetMap.Add(StyleTemplateNo); }

int TRVRTFTables::GetStyleSheetIndex(int StyleTemplateNo, bool CharStyle) {
  const int i = StyleSheetMap.IndexOf(StyleTemplateNo);
  if (i < 0) return -1;
  // Relies on the two entries of one template being neighbours, the character one second. With the
  // map 3, 7, 7, 9 template 7 gives 1, or 2 for CharStyle; template 3 gives 0 either way.
  if (CharStyle && i + 1 < StyleSheetMap.Count() && StyleSheetMap.Get(i + 1) == StyleTemplateNo) return i + 1;
  return i;
}

void RTFAppendFontProps(std::string& s, TFont* Font, TCustomRVRTFTables* RTFTables, TRVStyle* RVStyle) {
  // Without tables the index stays -1 and the font keyword is left out, while the other keywords
  // are still written.
  const int f = RTFTables ? RTFTables->GetFontIndex(Font) : -1;
  if (f >= 0) RTFAppendKeyword(s, "\\f", f);
  const TFontStyles style = Font->GetStyle();
  if (style.Contains(fsBold)) s += "\\b";
  if (style.Contains(fsItalic)) s += "\\i";
  if (style.Contains(fsUnderline)) s += "\\ul";
  if (style.Contains(fsStrikeOut)) s += "\\strike";
  // The keyword counts half-points, so size 12 becomes 24. The cast comes before the doubling so
  // that the product is made in 64 bits.
  RTFAppendKeyword(s, "\\fs", static_cast<std::int64_t>(Font->GetSize()) * 2);
  const TFontCharset cs = Font->GetCharset();
  // Without a sheet or without styles there is nothing to compare with, so the charset counts as
  // different. The order of the tests also keeps Items(0) from being asked of an empty collection.
  const bool differs =
      !RVStyle || RVStyle->TextStyles()->Count() == 0 || RVStyle->TextStyles()->Items(0)->Charset != cs;
  if (cs != DEFAULT_CHARSET && differs)
    if (const LANGID lang = CharsetToLanguageId(cs); lang != 0) RTFAppendKeyword(s, "\\lang", lang);
  if (Font->GetColor() != clWindowText) RTFAppendColorKeyword(s, "\\cf", RTFTables, Font->GetColor());
}

void RTFWriteFontProps(TStream* Stream, TFont* Font, TCustomRVRTFTables* RTFTables, TRVStyle* RVStyle) {
  std::string s;
  RTFAppendFontProps(s, Font, RTFTables, RVStyle);
  rvrtftables_detail::Put(Stream, s);
}

namespace rvrtftables_detail {
// The natural size of the graphic in the style sheet's units and as twips.
void NaturalSize(TRVStyle* RVStyle, TGraphic* Graphic, bool Millimetres, int& W, int& H, int& TwW, int& TwH) {
  const TRVStyleUnits units = RVStyle ? RVStyle->Units : rvstuPixels;
  if (Millimetres) {
    TSize mm{};
    GraphicHandler->GetMetafileMMSize(Graphic, mm);
    // The handler gives hundredths of a millimetre, rounded here to whole millimetres: 2540 is
    // 25.4 mm and becomes 25, about 1417 twips. The scale and the goal size both start from this
    // rounded value, so they agree.
    const long double wmm = static_cast<long double>(Round(mm.cx / 100.0L));
    const long double hmm = static_cast<long double>(Round(mm.cy / 100.0L));
    W = TRVStyle::RVUnitsToUnitsEx(wmm, rvuMillimeters, units);
    H = TRVStyle::RVUnitsToUnitsEx(hmm, rvuMillimeters, units);
    TwW = TRVStyle::RVUnitsToUnitsEx(wmm, rvuMillimeters, rvstuTwips);
    TwH = TRVStyle::RVUnitsToUnitsEx(hmm, rvuMillimeters, rvstuTwips);
  } else {
    W = TRVStyle::PixelsToUnitsEx(Graphic->GetWidth(), units);
    H = TRVStyle::PixelsToUnitsEx(Graphic->GetHeight(), units);
    TwW = TRVStyle::PixelsToTwips(Graphic->GetWidth());
    TwH = TRVStyle::PixelsToTwips(Graphic->GetHeight());
  }
}

// A percentage of at least 1: 150 shown of 200 gives 75, while 1 of 1000 rounds to 0 and is raised
// to 1. Natural must not be 0, which both callers test first.
int Scale(int Shown, int Natural) {
  return std::max<int>(1, static_cast<int>(Round(static_cast<long double>(Shown) * 100 / Natural)));
}
}  // namespace rvrtftables_detail

void RTFWritePicture(TStream* Stream, TRVStyle* RVStyle, TGraphic* Graphic, int ImageWidth, int ImageHeight,
                     const TRVRTFOptions& RTFOptions, IRVRTFExportDrawer* Drawer) {
  using rvrtftables_detail::Put;
  // Leaves before the group is opened, so a nil graphic cannot leave a brace without its partner.
  if (!Graphic) return;
  Put(Stream, "{\\pict");
  const TRVGraphicType type = GraphicHandler->GetGraphicType(Graphic);
  const bool metafile = type == rvgtMetafile;
  const bool enhanced = metafile && GraphicHandler->IsEnhancedMetafile(Graphic);
  int goalW = 0, goalH = 0;
  if (!Drawer || !Drawer->ExportIgnoresScale()) {
    int w, h;
    // A metafile that ends up as WMF is measured in millimetres; an enhanced one saved as it is,
    // like other graphics, is measured in pixels.
    const bool mm = metafile && (!enhanced || RTFOptions.Contains(rvrtfSaveEMFAsWMF));
    rvrtftables_detail::NaturalSize(RVStyle, Graphic, mm, w, h, goalW, goalH);
    if (ImageWidth > 0 && w > 0) Put(Stream, "\\picscalex" + std::to_string(rvrtftables_detail::Scale(ImageWidth, w)));
    if (ImageHeight > 0 && h > 0)
      Put(Stream, "\\picscaley" + std::to_string(rvrtftables_detail::Scale(ImageHeight, h)));
  } else {
    // The drawer draws at its own size and ignores the scale: that size is the goal.
    const TSize sz = Drawer->GetExportImageSize();
    goalW = TRVStyle::PixelsToTwips(sz.cx);
    goalH = TRVStyle::PixelsToTwips(sz.cy);
  }
  RTFLimitPictureSize(goalW, goalH);
  Put(Stream, "\\picwgoal" + std::to_string(goalW) + "\\pichgoal" + std::to_string(goalH));
  if (type == rvgtBitmap && !Drawer) {
    // RTFWritePng is tried last in the chain, and when it returns false the DIB goes into the same
    // group, so a refusal must not have written anything.
    if (!(RTFOptions.Contains(rvrtfPNGInsteadOfBitmap) && GraphicHandler->IsPngClassAssigned() &&
          RTFWritePng(Stream, Graphic, RTFOptions)))
      RTFWriteDib(Stream, Graphic, RTFOptions);
  } else if (metafile && !Drawer) {
    if (enhanced && !RTFOptions.Contains(rvrtfSaveEMFAsWMF)) {
      RTFWriteEmfHeader(Stream, Graphic);
      RTFWritePictureData(Stream, Graphic, 0, RTFOptions);
    } else {
      std::unique_ptr<TMetafile> copy;
      TGraphic* wmf = Graphic;
      if (enhanced) {
        // The conversion to WMF is done on a copy, because it changes the metafile and the graphic
        // belongs to the caller.
        copy = std::make_unique<TMetafile>();
        copy->Assign(Graphic);
        GraphicHandler->SetMetafileEnhanced(copy.get(), false);
        wmf = copy.get();
      }
      TSize mm{};
      GraphicHandler->GetMetafileMMSize(wmf, mm);
      int w = mm.cx, h = mm.cy;
      RTFLimitPictureSize(w, h);
      // These sizes are hundredths of a millimetre, unlike the goal above in twips. The space at
      // the end closes the keyword, so that the data after it is not read as part of the number.
      Put(Stream, "\\wmetafile8\\picw" + std::to_string(w) + "\\pich" + std::to_string(h) + " ");
      RTFWriteWmfData(Stream, wmf, RTFOptions);
    }
  } else if (type == rvgtJPEG && !Drawer && RTFOptions.Contains(rvrtfSaveJpegAsJpeg)) {
    Put(Stream, "\\jpegblip\\picw" + std::to_string(Graphic->GetWidth()) + "\\pich" +
                    std::to_string(Graphic->GetHeight()) + " ");
    RTFWritePictureData(Stream, Graphic, 0, RTFOptions);
  } else if (type == rvgtPNG && !Drawer && RTFOptions.Contains(rvrtfSavePngAsPng)) {
    RTFWritePngHeader(Stream, Graphic);
    RTFWritePictureData(Stream, Graphic, 0, RTFOptions);
  } else if (!RTFOptions.Contains(rvrtfSaveBitmapDefault) && type != rvgtBitmap) {
    TMetafile mf;
    mf.SetEnhanced(false);
    const TSize sz = Drawer ? Drawer->GetExportImageSize() : TSize{Graphic->GetWidth(), Graphic->GetHeight()};
    mf.SetWidth(sz.cx);
    mf.SetHeight(sz.cy);
    {
      // The inner block ends the canvas before the metafile is used: the recording reaches the
      // metafile only when its canvas is destroyed.
      TMetafileCanvas canvas(mf, 0);
      if (Drawer)
        Drawer->DrawForExport(&canvas);
      else
        canvas.Draw(0, 0, Graphic);
    }
    if (RTFOptions.Contains(rvrtfSaveEMFDefault)) {
      // Recorded as WMF and switched here, before the header and the data are taken from it.
      mf.SetEnhanced(true);
      RTFWriteEmfHeader(Stream, &mf);
      RTFWritePictureData(Stream, &mf, 0, RTFOptions);
    } else {
      Put(Stream,
          "\\wmetafile1\\picw" + std::to_string(mf.GetWidth()) + "\\pich" + std::to_string(mf.GetHeight()) + " ");
      RTFWriteWmfData(Stream, &mf, RTFOptions);
    }
  } else {
    std::unique_ptr<TBitmap> bmp;
    if (Drawer) {
      const TSize sz = Drawer->GetExportImageSize();
      bmp = std::make_unique<TBitmap>();
      bmp->SetSize(sz.cx, sz.cy);
      Drawer->DrawForExport(bmp->GetCanvas());
    } else if (RTFOptions.Contains(rvrtfPNGInsteadOfBitmap) && RTFWritePng(Stream, Graphic, RTFOptions)) {
      // This path returns before the common end of the function, so it has to close the group
      // itself.
      Put(Stream, "}");
      return;
    } else {
      bmp = std::make_unique<TBitmap>();
      GraphicHandler->AssignToBitmap(Graphic, bmp.get());
    }
    RTFWriteBitmap(Stream, bmp.get(), RTFOptions);
  }
  Put(Stream, "}");
}
