// The RTF of pictures, image-list bullets, notes, note references and boxes: each item writes its
// own group through the writer's primitives and, for notes and boxes, its text through the
// document writer.
#include <algorithm>
#include <string>

#include "engine/document/CustomRVData.h"
#include "engine/document/RVBulletItem.h"
#include "engine/document/RVDocParams.h"
#include "engine/document/RVGraphicItem.h"
#include "engine/document/RVNoteItems.h"
#include "engine/document/RVSavingData.h"
#include "engine/document/RVSeqItem.h"
#include "engine/foundation/RVFMisc.h"
#include "engine/foundation/RVRTFFuncs.h"
#include "engine/styles/RVRTFTables.h"
#include "engine/styles/RVStyle.h"

namespace rvitemsrtf_detail {
// Accepts an empty string, so callers can pass an optional piece without testing it. The bytes go
// out without a terminator.
void Put(TStream* Stream, const std::string& s) {
  if (!s.empty()) Stream->WriteBuffer(s.data(), static_cast<std::int64_t>(s.size()));
}
// Takes 64 bits so that twips and their products for shape properties are not cut to int.
std::string I(std::int64_t v) { return std::to_string(v); }

// Without root properties the pictures are written with rvrtfDuplicateUnicode as the one option
// set.
TRVRTFOptions OptionsOf(TCustomRVData* ARVData) {
  TRVDataRootProperties* rp = ARVData ? ARVData->GetRootProperties() : nullptr;
  return rp ? rp->RTFOptions : TRVRTFOptions{rvrtfDuplicateUnicode};
}

// "{\chbrdr..." around a bordered picture or bullet; empty without a border.
std::string BorderOpening(TRVRectItemInfo* Item, TRVStyle* St, TRVRTFSavingData* SavingData) {
  // The returned group is left open. The caller closes it when the string is not empty, so that
  // test has to stay tied to this one.
  if (Item->BorderWidth <= 0 || Item->BorderColor == clNone) return {};
  // Without tables, or for a colour they do not hold, the index is -1 and is written as 0.
  // FillRTFTables therefore has to run before saving for the real colour to appear.
  const int ci = SavingData && SavingData->RTFTables ? SavingData->RTFTables->GetColorIndex(Item->BorderColor) : -1;
  return "{\\chbrdr\\brdrs\\brdrw" + I(RVTwipsOf(St, Item->BorderWidth)) + "\\brsp" + I(RVTwipsOf(St, Item->Spacing)) +
         "\\brdrcf" + I(ci < 0 ? 0 : ci);
}
}  // namespace rvitemsrtf_detail

using rvitemsrtf_detail::I;
using rvitemsrtf_detail::Put;

// ---- pictures and bullets ----

void TRVGraphicItemInfo::SaveRTF(TStream* Stream, TCustomRVData* ARVData, int, int, TRVRTFSavingData* SavingData,
                                 TRVRTFDocType, bool HiddenParent) {
  TRVStyle* st = ARVData ? ARVData->GetRVStyle() : nullptr;
  const bool hidden = Hidden || HiddenParent;
  // The hidden group opens outside the border group, and the end of the method closes them in the
  // reverse order.
  std::string s = hidden ? "{\\v" : "";
  const std::string border = rvitemsrtf_detail::BorderOpening(this, st, SavingData);
  Put(Stream, s + border);
  // Animated pictures go out as their first frame (the animator is the layout's, not seen here).
  const auto picture = [&] {
    RTFWritePicture(Stream, st, GetImage(), ImageWidth, ImageHeight, rvitemsrtf_detail::OptionsOf(ARVData), nullptr);
  };
  if (VAlign == rvvaLeft || VAlign == rvvaRight) {
    // A picture at a side of the column with the text around it: a shape of its size aligned to
    // that side, its text on the other side, the picture itself as the result for readers
    // without shapes.
    TGraphic* g = GetImage();
    // A set ImageWidth is in the style's units; zero means the picture's natural width, which is
    // in pixels and takes another conversion. Without a picture that width is 0. The height
    // follows the same rule.
    const std::int64_t w = ImageWidth > 0 ? RVTwipsOf(st, ImageWidth) : TRVStyle::PixelsToTwips(g ? g->GetWidth() : 0);
    const std::int64_t h =
        ImageHeight > 0 ? RVTwipsOf(st, ImageHeight) : TRVStyle::PixelsToTwips(g ? g->GetHeight() : 0);
    const bool left = VAlign == rvvaLeft;
    // The two codes point to opposite sides: a left picture gets wrap 2 (text on its right) with
    // posh 1, a right one wrap 1 (text on its left) with posh 3.
    const std::string wrapSide = left ? "2" : "1", align = left ? "1" : "3";
    // Readers that take the bounds alone find the picture at its side where the column's width is
    // known: the main text's, of the page written with the document.
    std::int64_t x = 0;
    // The offset is worked out for a right picture in the root document, saved with its page
    // parameters; in other cases x stays 0. With a text width of 9000 twips and a picture of 3000,
    // x is 6000 and the right bound 9000. A picture wider than the text is held at 0.
    if (!left && ARVData && ARVData->GetAbsoluteRootData() == ARVData &&
        rvitemsrtf_detail::OptionsOf(ARVData).Contains(rvrtfSaveDocParameters))
      if (TRVDocParameters* dp = ARVData->GetDocParameters(false))
        x = std::max<std::int64_t>(0, dp->TextWidthTwips() - w);
    // The string stops inside the value of the pib property, leaving four groups open, so that the
    // picture's own group becomes that value.
    Put(Stream, "{\\shp{\\*\\shpinst\\shpleft" + I(x) + "\\shptop0\\shpright" + I(x + w) + "\\shpbottom" + I(h) +
                    "\\shpfhdr0\\shpbxcolumn\\shpbxignore\\shpbypara\\shpbyignore\\shpwr2\\shpwrk" + wrapSide +
                    "\\shpfblwtxt0{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn posh}{\\sv " + align +
                    "}}{\\sp{\\sn posrelh}{\\sv 2}}{\\sp{\\sn posv}{\\sv 0}}{\\sp{\\sn posrelv}{\\sv 2}}"
                    "{\\sp{\\sn fLayoutInCell}{\\sv 1}}{\\sp{\\sn pib}{\\sv ");
    picture();
    // Closes the value, the property and the shape instructions, then opens the result. The
    // picture is written a second time there, and the last two braces end the result and the
    // shape.
    Put(Stream, "}}}{\\shprslt ");
    picture();
    Put(Stream, "}}");
  } else {
    picture();
  }
  // The border group is the inner one, so its brace comes first.
  Put(Stream, std::string(border.empty() ? "" : "}") + (hidden ? "}" : ""));
}

// Uses the same condition as BorderOpening. If the two differ, a border is written with colour
// index 0 because its colour was not entered in the table.
void TRVGraphicItemInfo::FillRTFTables(TCustomRVRTFTables* RTFTables, TRVIntegerList*, TCustomRVData*) {
  if (RTFTables && BorderWidth > 0 && BorderColor != clNone) RTFTables->AddColor(BorderColor);
}

void TRVBulletItemInfo::SaveRTF(TStream* Stream, TCustomRVData* ARVData, int, int, TRVRTFSavingData*, TRVRTFDocType,
                                bool HiddenParent) {
  const bool hidden = Hidden || HiddenParent;
  if (hidden) Put(Stream, "{\\v");
  // The hidden group is the one wrapper a bullet gets here; BorderOpening is not used for it.
  RTFWriteImageListImage(Stream, ImageList, ImageIndex, rvitemsrtf_detail::OptionsOf(ARVData));
  if (hidden) Put(Stream, "}");
}

// ---- notes ----

void TCustomRVNoteItemInfo::FillRTFTables(TCustomRVRTFTables* RTFTables, TRVIntegerList* ListOverrideCountList,
                                          TCustomRVData* ARVData) {
  TRVSeqItemInfo::FillRTFTables(RTFTables, ListOverrideCountList, ARVData);
  // The note's document adds its own entries too, since its text is written later with the same
  // tables and looks its colours and styles up there.
  if (FDocument) FDocument->FillRTFTables(RTFTables, ListOverrideCountList);
}

void TCustomRVNoteItemInfo::SaveRTF(TStream* Stream, TCustomRVData* ARVData, int ItemNo, int ALevel,
                                    TRVRTFSavingData* SavingData, TRVRTFDocType DocType, bool HiddenParent) {
  if (DocType != rvrtfdtMain) return;  // notes inside headers, footers and other notes are left out
  const bool hidden = Hidden || HiddenParent;
  if (hidden) Put(Stream, "{\\v");
  // A one-character format is a fixed mark, written as label text. Other lengths write the
  // automatic note number, which the reader counts itself.
  if (FormatString.size() == 1)
    // The note's mark as a label: the note's own text follows as the note's group.
    // NOLINTNEXTLINE(bugprone-parent-virtual-call)
    TRVLabelItemInfo::SaveRTF(Stream, ARVData, ItemNo, ALevel, SavingData, DocType, /*HiddenParent=*/false);
  else
    Put(Stream, "\\chftn");
  // The group has to follow the mark directly, as readers tie the footnote to the character before
  // it. GetRTFNoteKeyword adds what tells one kind of note from another.
  Put(Stream, "{\\footnote" + GetRTFNoteKeyword());
  // The text is saved with the type rvrtfdtNote, so a note inside this one meets the test at the
  // top of SaveRTF and writes nothing. The hidden state is handed on to the text as well.
  if (FDocument) FDocument->SaveRTFToStream(Stream, false, 0, clNone, nullptr, SavingData, rvrtfdtNote, false, hidden);
  Put(Stream, "}");
  if (hidden) Put(Stream, "}");
}

// Writes the mark that stands for the owner note. A footnote or endnote gets the automatic number;
// a sidenote, which is saved as a shape, needs a field that refers to its bookmark.
void TRVNoteReferenceItemInfo::SaveRTF(TStream* Stream, TCustomRVData*, int, int, TRVRTFSavingData*, TRVRTFDocType,
                                       bool HiddenParent) {
  TCustomRVNoteItemInfo* owner = FindOwnerNote();
  if (!owner) return;
  const bool hidden = Hidden || HiddenParent;
  if (auto* side = dynamic_cast<TRVSidenoteItemInfo*>(owner)) {
    // A text box is a kind of sidenote in the class tree but has no mark, so it has to be sorted
    // out before the field is written.
    if (dynamic_cast<TRVTextBoxItemInfo*>(side)) return;
    TCustomRVData* parent = owner->GetDocument() ? owner->GetDocument()->GetAbsoluteParentData() : nullptr;
    // The index comes from the list of the document that holds the note. It has to equal the one
    // TRVSidenoteItemInfo::SaveRTF puts into the bookmark name, or the field points nowhere. Both
    // use 0 when there is no list.
    TRVSeqList* list = parent ? parent->GetSeqList(false) : nullptr;
    TRVStyle* st = parent ? parent->GetRVStyle() : nullptr;
    std::string s = hidden ? "{\\v" : "";
    // The note's present text is stored as the field result, so a reader shows it without updating
    // the field.
    s += "{\\field{\\*\\fldinst REF _sidenote" + I(list ? owner->GetIndexInList(list) : 0) + "}{\\fldrslt " +
         RTFEncodeText(owner->GetNoteText(), st ? st->DefCodePage : 0, false) + "}}";
    if (hidden) s += "}";
    Put(Stream, s);
    return;
  }
  // In the hidden form the closing brace ends the control word; in the plain form the blank does,
  // so that following text cannot run into it.
  Put(Stream, hidden ? "{\\v\\chftn}" : "\\chftn ");
}

// ---- boxes ----

void TRVSidenoteItemInfo::SaveRTF(TStream* Stream, TCustomRVData* ARVData, int ItemNo, int ALevel,
                                  TRVRTFSavingData* SavingData, TRVRTFDocType DocType, bool HiddenParent) {
  // A box inside a note or inside another box has a different type and is left out, mark included.
  if (DocType != rvrtfdtMain && DocType != rvrtfdtHeaderFooter) return;
  TRVStyle* st = ARVData ? ARVData->GetRVStyle() : nullptr;
  auto tw = [&](int v) -> std::int64_t { return RVTwipsOf(st, v); };
  std::string s;
  const bool box = dynamic_cast<TRVTextBoxItemInfo*>(this) != nullptr;
  if (!box) {
    TRVSeqList* list = ARVData ? ARVData->GetSeqList(false) : nullptr;
    // The same name is built in TRVNoteReferenceItemInfo::SaveRTF; change both together. The third
    // sidenote of a list that counts from 0 becomes _sidenote2.
    const std::string name = "_sidenote" + I(list ? GetIndexInList(list) : 0);
    Put(Stream, "{\\*\\bkmkstart " + name + "}");
    // The sidenote's mark alone: a note's group would make it a footnote.
    // NOLINTNEXTLINE(bugprone-parent-virtual-call)
    TRVSeqItemInfo::SaveRTF(Stream, ARVData, ItemNo, ALevel, SavingData, DocType, HiddenParent);
    Put(Stream, "{\\*\\bkmkend " + name + "}");
  }
  const TRVBoxPosition& p = BoxPosition;
  const TRVBoxProperties& b = BoxProperties;
  // An offset counts as a length only for an absolute position. For alignment and percentage the
  // bounds start at 0, and the position follows as shape properties further down.
  const std::int64_t x = p.HorizontalPositionKind == rvfpkAbsPosition ? tw(p.HorizontalOffset) : 0;
  const std::int64_t y = p.VerticalPositionKind == rvfpkAbsPosition ? tw(p.VerticalOffset) : 0;
  const std::int64_t w = b.WidthType == rvbwtAbsolute ? tw(b.Width) : 0;
  // An automatic height starts with bounds of 100 pixels and is fitted to the text by a property
  // below. A relative height gives 0, and then no bottom bound is written.
  const std::int64_t h = b.HeightType == rvbhtAbsolute ? tw(b.Height)
                         : b.HeightType == rvbhtAuto   ? TRVStyle::PixelsToTwips(100)
                                                       : 0;
  s = "{\\shp{\\*\\shpinst\\shpleft" + I(x);
  // The bound is an edge, not a size: x 720 and w 2880 give shpright 3600.
  if (w > 0) s += "\\shpright" + I(x + w);
  s += "\\shptop" + I(y);
  if (h > 0) s += "\\shpbottom" + I(y + h);
  s += DocType == rvrtfdtHeaderFooter ? "\\shpfhdr1" : "\\shpfhdr0";
  // These keywords know fewer anchors than the item, so the remaining ones fall back to the
  // column. The exact anchor is given again through PosRelH.
  s += p.HorizontalAnchor == rvhanPage || p.HorizontalAnchor == rvhanLeftMargin ? "\\shpbxpage" : "\\shpbxcolumn";
  s += "\\shpbxignore";
  switch (p.VerticalAnchor) {
    case rvvanLine:
    case rvvanParagraph: s += "\\shpbypara"; break;
    case rvvanMainTextArea: s += "\\shpbymargin"; break;
    default: s += "\\shpbypage"; break;
  }
  s += "\\shpbyignore\\shpwr3\\shpfblwtxt" + I(IsBehindText() ? 1 : 0);
  s += "\\shpfblwtxt0{\\sp{\\sn shapeType}{\\sv 202}}";
  // The cast is there because BorderOffsets is called on a const border; the result is only read.
  const TRVRect* pad = const_cast<TRVBoxBorder&>(b.Border).BorderOffsets();
  // Shape properties take EMU, and a twip is 635 of them (914400 divided by 1440 per inch).
  // Padding of 144 twips is written as 91440.
  s += "{\\sp{\\sn dxTextLeft}{\\sv " + I(tw(pad->Left) * 635) + "}}{\\sp{\\sn dyTextTop}{\\sv " +
       I(tw(pad->Top) * 635) + "}}{\\sp{\\sn dxTextRight}{\\sv " + I(tw(pad->Right) * 635) +
       "}}{\\sp{\\sn dyTextBottom}{\\sv " + I(tw(pad->Bottom) * 635) + "}}";
  if (b.WidthType != rvbwtAbsolute) {
    // Indexed by the numeric value of WidthType, so its order is bound to that enumeration. A
    // Width of 50000 is written as 500; the integer division drops any remainder.
    static const int RelH[] = {0, 1, 0, 2, 3, 4, 5};
    s += "{\\sp{\\sn sizerelh}{\\sv " + I(RelH[b.WidthType]) + "}}{\\sp{\\sn pctHoriz}{\\sv " + I(b.Width / 100) + "}}";
  }
  // Automatic height is handled before the table of relative heights is read, and absolute height
  // needs no property because its bounds already say it.
  if (b.HeightType == rvbhtAuto) {
    s += "{\\sp{\\sn fFitShapeToText}{\\sv 1}}";
  } else if (b.HeightType != rvbhtAbsolute) {
    static const int RelV[] = {0, 1, 0, 2, 3, 0};
    s +=
        "{\\sp{\\sn sizerelv}{\\sv " + I(RelV[b.HeightType]) + "}}{\\sp{\\sn pctVert}{\\sv " + I(b.Height / 100) + "}}";
  }
  // Indexed by the numeric value of HorizontalAnchor; a new or moved enumerator needs its entry
  // here in the same place.
  static const int PosRelH[] = {3, 1, 0, 4, 5, 6, 7};
  // A paragraph anchor has two codes: 2 for an offset or percentage, but 3, the code of a line
  // anchor, when the box is aligned.
  const int posRelV = p.VerticalAnchor == rvvanLine           ? 3
                      : p.VerticalAnchor == rvvanParagraph    ? (p.VerticalPositionKind != rvfpkAlignment ? 2 : 3)
                      : p.VerticalAnchor == rvvanPage         ? 1
                      : p.VerticalAnchor == rvvanMainTextArea ? 0
                      : p.VerticalAnchor == rvvanTopMargin    ? 4
                                                              : 5;
  s += "{\\sp{\\sn fLayoutInCell}{\\sv " + I(p.RelativeToCell ? 1 : 0) + "}}{\\sp{\\sn fBehindDocument}{\\sv " +
       I(IsBehindText() ? 1 : 0) + "}}{\\sp{\\sn posrelh}{\\sv " + I(PosRelH[p.HorizontalAnchor]) +
       "}}{\\sp{\\sn posrelv}{\\sv " + I(posRelV) + "}}";
  // In posh and posv 0 means an absolute position, so the alignments are moved up by one: the
  // alignment with value 0 is written as 1.
  switch (p.HorizontalPositionKind) {
    case rvfpkAlignment: s += "{\\sp{\\sn posh}{\\sv " + I(p.HorizontalAlignment + 1) + "}}"; break;
    case rvfpkAbsPosition: s += "{\\sp{\\sn posh}{\\sv 0}}"; break;
    case rvfpkPercentPosition:
      // A percentage against a character anchor is not written. Otherwise the offset is divided by
      // 100 and rounded, so 12345 gives 123.
      if (p.HorizontalAnchor != rvhanCharacter)
        s += "{\\sp{\\sn pctHorizPos}{\\sv " + I(Round(p.HorizontalOffset / 100.0L)) + "}}";
      break;
  }
  switch (p.VerticalPositionKind) {
    case rvfpkAlignment: s += "{\\sp{\\sn posv}{\\sv " + I(p.VerticalAlignment + 1) + "}}"; break;
    case rvfpkAbsPosition: s += "{\\sp{\\sn posv}{\\sv 0}}"; break;
    case rvfpkPercentPosition:
      // Line and paragraph anchors take no percentage; such a box keeps the anchor alone.
      if (p.VerticalAnchor != rvvanLine && p.VerticalAnchor != rvvanParagraph)
        s += "{\\sp{\\sn pctVertPos}{\\sv " + I(Round(p.VerticalOffset / 100.0L)) + "}}";
      break;
  }
  // The absence of a fill has to be stated, because a shape without this property counts as
  // filled.
  if (b.Background.Color == clNone)
    s += "{\\sp{\\sn fFilled}{\\sv 0}}";
  else
    s += "{\\sp{\\sn fFilled}{\\sv 1}}{\\sp{\\sn fillColor}{\\sv " + I(ColorToRGB(b.Background.Color)) + "}}";
  // Style, width and colour all have to be set for a line. Otherwise the line is switched off
  // explicitly, since a shape has one by default.
  if (b.Border.Style != rvbNone && b.Border.Width > 0 && b.Border.Color != clNone) {
    // Styles without a case of their own keep 0, the single line.
    int style = 0;
    switch (b.Border.Style) {
      case rvbDouble: style = 1; break;
      case rvbTriple: style = 4; break;
      case rvbThickInside: style = 3; break;
      case rvbThickOutside: style = 2; break;
      default: break;
    }
    s += "{\\sp{\\sn fLine}{\\sv 1}}{\\sp{\\sn lineStyle}{\\sv " + I(style) + "}}{\\sp{\\sn lineColor}{\\sv " +
         I(ColorToRGB(b.Border.Color)) + "}}{\\sp{\\sn lineWidth}{\\sv " + I(tw(b.Border.GetTotalWidth()) * 635) + "}}";
  } else {
    s += "{\\sp{\\sn fLine}{\\sv 0}}";
  }
  s += "{\\shptxt";
  // The text group is still open here. The string has to reach the stream before the document
  // writes its text into the same stream.
  Put(Stream, s);
  // The type passed here stops nested notes and boxes, as the test at the top of this method
  // accepts neither rvrtfdtTextBox nor rvrtfdtNote.
  if (FDocument)
    FDocument->SaveRTFToStream(Stream, false, 0, clNone, nullptr, SavingData, box ? rvrtfdtTextBox : rvrtfdtNote, false,
                               Hidden || HiddenParent);
  // Closes the text and the instructions, adds an empty result and closes the shape. It is written
  // even without a document, so the braces still balance.
  Put(Stream, "\\par}}{\\shprslt}}");
}
