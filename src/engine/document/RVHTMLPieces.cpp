// The pieces of HTML that items, list markers and tables write for themselves inside a save of
// either HTML writer (formats_html): the tags of text styles and marker fonts, rendered bullet
// pictures, text and attribute escaping, the names of the notes' anchors.
#include "engine/document/RVHTMLPieces.h"

#include <memory>

#include "engine/document/CustomRVData.h"
#include "engine/document/RVNoteItems.h"
#include "engine/document/RVSeqItem.h"
#include "engine/foundation/RVClasses.h"
#include "engine/foundation/RVFileFuncs.h"
#include "engine/foundation/RVFuncs.h"
#include "engine/foundation/RVStrFuncs.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/RVStyle.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/ImageList.h"

// ---- text and font tags ----------------------------------------------------------------------------

namespace rvhtmlpieces_detail {

// Members stand in the order the tags open. The values are built by position, here and in the
// callers that pass four false flags, so moving a member would swap tags.
struct TTagStyles {
  bool b, i, u, s;
};

TTagStyles StylesOf(const TFontStyles& st) {
  return {st.Contains(fsBold), st.Contains(fsItalic), st.Contains(fsUnderline), st.Contains(fsStrikeOut)};
}

// "</s></u></i></b>" for what A has and B lacks.
void CloseMissing(TRVAnsiString& r, const TTagStyles& a, const TTagStyles& b) {
  // Closes in the reverse of the order OpenMissing uses, so the tags nest: A bold and italic with
  // B plain gives "</i></b>".
  if (a.s && !b.s) r += "</s>";
  if (a.u && !b.u) r += "</u>";
  if (a.i && !b.i) r += "</i>";
  if (a.b && !b.b) r += "</b>";
}

// "<b><i><u><s>" for what A has and B lacks.
void OpenMissing(TRVAnsiString& r, const TTagStyles& a, const TTagStyles& b) {
  if (a.b && !b.b) r += "<b>";
  if (a.i && !b.i) r += "<i>";
  if (a.u && !b.u) r += "<u>";
  if (a.s && !b.s) r += "<s>";
}

// The leading space lets the attribute be appended straight after "<font" or after another
// attribute.
TRVAnsiString FaceAttr(const TRVUnicodeString& Name, const TRVSaveOptions& SaveOptions) {
  return " face=\"" + HTMLEncodeAttrValue(Name, SaveOptions.Contains(rvsoUTF8)) + "\"";
}

// An explicit script type decides first; with rvsssNormal the sign of VShift does, so a shift of
// -3 counts as subscript and 0 as neither. IsSub and IsSup can't both hold for one style.
bool IsSub(const TFontInfo* f) {
  return f->SubSuperScriptType == rvsssSubscript || (f->SubSuperScriptType == rvsssNormal && f->VShift < 0);
}
bool IsSup(const TFontInfo* f) {
  return f->SubSuperScriptType == rvsssSuperScript || (f->SubSuperScriptType == rvsssNormal && f->VShift > 0);
}

// The tags are built as bytes; decoding them as UTF-8 restores a face name that FaceAttr wrote in
// UTF-8.
TRVUnicodeString Widen(const TRVAnsiString& s) { return Utf8ToUnicode(s); }

}  // namespace rvhtmlpieces_detail

// RefStyle is read only under Compare and may be null otherwise. With Compare, equal size, color
// and face give no font element at all; GetHTMLTextStyleCloseTags repeats the same three tests to
// know whether there is one to close.
TRVUnicodeString GetHTMLTextStyleOpenTags(const TFontInfo* Style, const TFontInfo* RefStyle, bool Compare,
                                          const TRVSaveOptions& SaveOptions) {
  using namespace rvhtmlpieces_detail;
  TRVAnsiString attrs;
  if (!Compare || Style->SizeDouble != RefStyle->SizeDouble)
    attrs += " size=" + GetHTMLIntAttrValue(GetHTMLFontSize(Style->GetSize()), SaveOptions);
  if (!Compare || Style->Color != RefStyle->Color) attrs += " color=" + GetHTMLColorStr(Style->Color, true);
  if (!Compare || !SameTextAscii(Style->FontName, RefStyle->FontName)) attrs += FaceAttr(Style->FontName, SaveOptions);
  TRVAnsiString r;
  if (!attrs.empty()) r = "<font" + attrs + ">";
  const TTagStyles s = StylesOf(Style->Style);
  if (Compare) {
    const TTagStyles ref = StylesOf(RefStyle->Style);
    // Styles that only the reference has are ended before the new ones start: a bold reference and
    // an italic Style give "</b><i>".
    CloseMissing(r, ref, s);
    OpenMissing(r, s, ref);
  } else {
    OpenMissing(r, s, {false, false, false, false});
  }
  // Sub and sup depend on Style alone, with or without Compare, and open last, so the closing
  // function must end them first.
  if (IsSub(Style)) r += "<sub>";
  if (IsSup(Style)) r += "<sup>";
  return Widen(r);
}

// Undoes the opening tags from the inside out: sub or sup, then the letter styles, then the font
// element. For a balanced result under Compare, NextStyle must match the RefStyle given when
// opening.
TRVAnsiString GetHTMLTextStyleCloseTags(const TFontInfo* Style, const TFontInfo* NextStyle, bool Compare) {
  using namespace rvhtmlpieces_detail;
  TRVAnsiString r;
  if (IsSub(Style)) r += "</sub>";
  if (IsSup(Style)) r += "</sup>";
  const TTagStyles s = StylesOf(Style->Style);
  if (Compare) {
    const TTagStyles next = StylesOf(NextStyle->Style);
    CloseMissing(r, s, next);
    OpenMissing(r, next, s);
    if (Style->SizeDouble != NextStyle->SizeDouble || Style->Color != NextStyle->Color ||
        !SameTextAscii(Style->FontName, NextStyle->FontName))
      r += "</font>";
  } else {
    CloseMissing(r, s, {false, false, false, false});
    // Without Compare the opening function writes size, color and face each time, so there is a
    // font element to close.
    r += "</font>";
  }
  return r;
}

// Writes just the differences between the marker's font and the text around it; a bold marker in
// italic text gives "</i><b>". With CompareFace false a different face is ignored.
TRVUnicodeString GetHTMLFontOpenTags(TFont& Font, const TFontInfo* TextStyle, bool CompareFace,
                                     const TRVSaveOptions& SaveOptions) {
  using namespace rvhtmlpieces_detail;
  TRVAnsiString attrs;
  if (Font.GetSize() != TextStyle->GetSize())
    attrs += " size=" + GetHTMLIntAttrValue(GetHTMLFontSize(Font.GetSize()), SaveOptions);
  if (Font.GetColor() != TextStyle->Color) attrs += " color=" + GetHTMLColorStr(Font.GetColor(), true);
  if (CompareFace && !SameTextAscii(Font.GetName(), TextStyle->FontName))
    attrs += FaceAttr(Font.GetName(), SaveOptions);
  TRVAnsiString r;
  if (!attrs.empty()) r = "<font" + attrs + ">";
  const TTagStyles f = StylesOf(Font.GetStyle()), t = StylesOf(TextStyle->Style);
  CloseMissing(r, t, f);
  OpenMissing(r, f, t);
  return Widen(r);
}

// Swaps the roles of the two fonts to return to the text style. CompareFace must have the value
// used for opening, or a difference in face alone would leave the font tags unbalanced.
TRVAnsiString GetHTMLFontCloseTags(TFont& Font, const TFontInfo* TextStyle, bool CompareFace) {
  using namespace rvhtmlpieces_detail;
  TRVAnsiString r;
  const TTagStyles f = StylesOf(Font.GetStyle()), t = StylesOf(TextStyle->Style);
  CloseMissing(r, f, t);
  OpenMissing(r, t, f);
  if (Font.GetSize() != TextStyle->GetSize() || Font.GetColor() != TextStyle->Color ||
      (CompareFace && !SameTextAscii(Font.GetName(), TextStyle->FontName)))
    r += "</font>";
  return r;
}

// Control characters are replaced before the encoding, so neither form of output receives them
// from the text.
TRVAnsiString RVHTMLEncodeText(const TRVUnicodeString& Text, const TRVSaveOptions& SaveOptions) {
  const TRVUnicodeString clean = ReplaceControlChars(Text);
  return SaveOptions.Contains(rvsoUTF8) ? HTMLEncodeUnicodeAsUTF8(clean, false, false, false, false)
                                        : HTMLEncodeUnicodeAsNumRefs(clean, false, false, false, false);
}

TRVAnsiString RVHTMLEncodeAttr(const TRVUnicodeString& Text, const TRVSaveOptions& SaveOptions) {
  return HTMLEncodeAttrValue(Text, SaveOptions.Contains(rvsoUTF8));
}

TRVUnicodeString GetHTMLBulletImageFileName(TCustomImageList* ImageList, int ImageIndex, TGraphic* Graphic,
                                            TRVList* Bullets, const TRVSaveOptions& SaveOptions, TColor BackColor,
                                            int& imgSaveNo, const TRVUnicodeString& ImagesPrefix,
                                            const TRVUnicodeString& Path, int ItemNo, TCustomRVData* RVData) {
  // The key compares pointers, not pictures, so the image lists and graphics must outlive the
  // records. Without Bullets nothing is remembered and each call saves a picture again.
  if (Bullets)
    for (int i = 0; i < Bullets->Count(); ++i) {
      auto* b = static_cast<TRVHTMLBulletInfo*>(Bullets->Get(i));
      if (b->ImageList == ImageList && b->ImageIndex == ImageIndex && b->Graphic == Graphic &&
          b->BackColor == BackColor)
        return b->FileName;
    }
  // Graphic takes precedence over ImageList. With neither, the size is 0 x 0 and the bitmap below
  // is raised to 1 x 1.
  const int w = Graphic ? Graphic->GetWidth() : ImageList ? ImageList->GetWidth() : 0;
  const int h = Graphic ? Graphic->GetHeight() : ImageList ? ImageList->GetHeight() : 0;
  TBitmap bmp(std::max(w, 1), std::max(h, 1));
  TCanvas* c = bmp.GetCanvas();
  // clNone is no paintable color, so white stands in for it in the pixels; the save call and the
  // record still get clNone, which keeps it apart from a real white background in the lookup.
  const TColor fill = BackColor == clNone ? clWhite : BackColor;
  c->Brush().SetColor(fill);
  c->Pen().SetColor(fill);
  c->FillRect(TRect(0, 0, bmp.GetWidth(), bmp.GetHeight()));
  // An image index outside the list draws nothing, and the plain background is saved as the
  // picture.
  if (Graphic)
    c->Draw(0, 0, Graphic);
  else if (ImageList && ImageIndex >= 0 && ImageIndex < ImageList->Count())
    ImageList->Draw(*c, 0, 0, ImageIndex);
  TRVUnicodeString name = RVData->DoSavePicture(rvsfHTML, RVData, ItemNo, ImagesPrefix, Path, imgSaveNo,
                                                SaveOptions.Contains(rvsoOverrideImages), BackColor, &bmp);
  // Converted before it is recorded, so a later lookup returns the same slashed name as this call.
  name = BackslashesToSlashes(name);
  if (Bullets) {
    auto info = std::make_unique<TRVHTMLBulletInfo>();
    info->FileName = name;
    info->ImageList = ImageList;
    info->ImageIndex = ImageIndex;
    info->Graphic = Graphic;
    info->BackColor = BackColor;
    // The record is released to the list, which from here on is responsible for it.
    Bullets->Add(info.release());
  }
  return name;
}

// Joins a prefix for the kind of note with its index in the sequence list: index 2 of a footnote
// gives "_footnote2". Items of other kinds give an empty name, and a note without a list or a
// sequence item gets 0.
TRVUnicodeString TCustomRVData::GetNoteHTMLAnchorName(TCustomRVItemInfo* Note) {
  const char16_t* prefix = Note->StyleNo == ItemKindFootnote   ? u"_footnote"
                           : Note->StyleNo == ItemKindEndnote  ? u"_endnote"
                           : Note->StyleNo == ItemKindSidenote ? u"_sidenote"
                           : Note->StyleNo == ItemKindTextBox  ? u"_textbox"
                                                               : nullptr;
  if (!prefix) return {};
  TRVSeqList* list = GetAbsoluteRootData()->GetSeqList(false);
  auto* seq = dynamic_cast<TRVSeqItemInfo*>(Note);
  return prefix + IntToStr(list && seq ? seq->GetIndexInList(list) : 0);
}
