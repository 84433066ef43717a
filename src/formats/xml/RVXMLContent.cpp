// The content of one document: its items as child elements of a content element, the attributes
// every item element shares, the "default" element, page breaks, line breaks, checkpoints, and
// the elements of every item kind but tables (RVXMLTables.cpp).
#include <climits>

#include "engine/document/RVBreakItem.h"
#include "engine/document/RVBulletItem.h"
#include "engine/document/RVControlItem.h"
#include "engine/document/RVFieldItems.h"
#include "engine/document/RVGraphicItem.h"
#include "engine/document/RVLabelItem.h"
#include "engine/document/RVMarkerItem.h"
#include "engine/document/RVNoteItems.h"
#include "engine/document/RVSeqItem.h"
#include "engine/document/RVTextItems.h"
#include "engine/foundation/RVFMisc.h"
#include "engine/foundation/RVGrHandler.h"
#include "engine/layout/DrawLines.h"
#include "engine/layout/RVFormattedData.h"
#include "engine/styles/ListInfo.h"
#include "engine/tables/RVTableCellData.h"
#include "formats/xml/RVXMLDoc.h"
#include "platform/base/Classes.h"
#include "platform/base/Ownership.h"
#include "platform/graphics/ImageList.h"
#include "platform/graphics/Pictures.h"
#include "platform/ui/Controls.h"

namespace rvxmlcontent_detail {

// ---- names of enumerations ----

const char* const BreakStyleNames[] = {"line", "rectangle", "3d", "dotted", "dashed"};
// In this table and its neighbours the position of a name is the number of the enumeration value:
// the writer indexes by the value and the reader casts the position back. Moving an entry or
// inserting one in the middle changes what existing files mean.
const char* const PageNumberTypeNames[] = {"default",    "decimal",    "decimaldash", "loweralpha",
                                           "upperalpha", "lowerroman", "upperroman"};
// Lacks the "default" and "decimaldash" entries of the page number table, so the same word has
// another number here: "lowerroman" is 3 in this table and 5 in that one.
const char* const SeqTypeNames[] = {"decimal", "loweralpha", "upperalpha", "lowerroman", "upperroman"};
const char* const HAnchorNames[] = {"character",   "page",        "maintextarea", "leftmargin",
                                    "rightmargin", "innermargin", "outermargin"};
const char* const VAnchorNames[] = {"line", "paragraph", "page", "maintextarea", "topmargin", "bottommargin"};
const char* const PositionKindNames[] = {"alignment", "absolute", "relative"};
const char* const HAlignNames[] = {"left", "center", "right"};
const char* const VAlignNames[] = {"top", "center", "bottom"};
const char* const PositionInTextNames[] = {"above", "below"};
const char* const WidthTypeNames[] = {"absolute",       "relpage",        "relmaintextarea", "relleftmargin",
                                      "relrightmargin", "relinnermargin", "reloutermargin"};
const char* const HeightTypeNames[] = {"absolute",     "relpage",      "relmaintextarea",
                                       "reltopmargin", "bottommargin", "auto"};

// Compares exactly, case included, so "Left" does not match "left". N comes from the array itself,
// so a table can grow without a count to update.
template <std::size_t N>
int NameIndex(const char* const (&Names)[N], const TRVUnicodeString& Value) {
  for (std::size_t i = 0; i < N; ++i)
    if (Value == RVXMLStr(Names[i])) return static_cast<int>(i);
  return -1;
}

// A name that the table lacks leaves Field alone, so the value the new object started with
// survives.
template <typename E, std::size_t N>
void ReadEnum(const char* const (&Names)[N], const TRVUnicodeString& Value, E& Field) {
  const int i = NameIndex(Names, Value);
  if (i >= 0) Field = static_cast<E>(i);
}

// A value outside the table gives an empty string instead of a read past its end. If that is read
// back, it matches no name and the field keeps its starting value.
template <std::size_t N>
TRVUnicodeString EnumName(const char* const (&Names)[N], int Value) {
  return Value >= 0 && static_cast<std::size_t>(Value) < N ? RVXMLStr(Names[Value]) : TRVUnicodeString();
}

// The index of the named style in the target's collection, -1 when none (exact name).
int StyleIndexByName(TCustomRVInfos* Styles, const TRVUnicodeString& Name) {
  // When two styles share a name, the first one is taken.
  for (int i = 0; i < Styles->Count(); ++i)
    if (Styles->GetInfo(i)->StyleName == Name) return i;
  return -1;
}

TRVUnicodeString TextStyleName(TRVStyle* Style, int No) {
  return No >= 0 && No < Style->TextStyles()->Count() ? Style->TextStyles()->GetInfo(No)->StyleName
                                                      : TRVUnicodeString();
}

// ---- writing ----

void WriteTextStyleRef(TXMLTag* Node, int StyleNo, const TRVXMLWriteContext& Ctx) {
  // A name is written only for an index inside the collection. Any other number goes out as it is,
  // even when names were asked for.
  if (Ctx.UseStyleNames && StyleNo >= 0 && StyleNo < Ctx.Style->TextStyles()->Count())
    RVXMLAddAttr(Node, "textstyle", TextStyleName(Ctx.Style, StyleNo));
  else
    RVXMLAddIntAttr(Node, "textstyleno", StyleNo);
}

// The cast needs a non-text item. That holds because WriteContentToXML sends items with a StyleNo
// of 0 or more to WriteTextItem instead.
void WriteObjectAttrs(TXMLTag* Node, TCustomRVData* RVData, int ItemNo, const TRVXMLWriteContext& Ctx) {
  RVXMLWriteCommonAttrs(Node, RVData, ItemNo, Ctx);
  auto* item = static_cast<TRVNonTextItemInfo*>(RVData->GetItem(ItemNo));
  if (item->DeleteProtect) RVXMLAddAttr(Node, "deleteprotect", u"1");
  if (item->Hidden) RVXMLAddAttr(Node, "hidden", u"1");
}

// Adds the attributes of items with a box around them to those of WriteObjectAttrs. Spacing is
// written each time, zero included, while the others are left out at the values tested here.
void WriteRectAttrs(TXMLTag* Node, TCustomRVData* RVData, int ItemNo, const TRVXMLWriteContext& Ctx) {
  WriteObjectAttrs(Node, RVData, ItemNo, Ctx);
  auto* item = static_cast<TRVRectItemInfo*>(RVData->GetItem(ItemNo));
  if (item->VAlign != Ctx.Default.VAlign) RVXMLAddAttr(Node, "valign", RVXMLVAlignName(item->VAlign));
  if (item->VShift != 0) RVXMLAddIntAttr(Node, "vshift", item->VShift);
  if (item->VShiftAbs) RVXMLAddAttr(Node, "vshiftabs", u"1");
  RVXMLAddIntAttr(Node, "spacing", item->Spacing);
  if (item->OuterVSpacing > 0) RVXMLAddIntAttr(Node, "outervspacing", item->OuterVSpacing);
  if (item->OuterHSpacing > 0) RVXMLAddIntAttr(Node, "outerhspacing", item->OuterHSpacing);
  if (item->BorderWidth > 0) RVXMLAddIntAttr(Node, "borderwidth", item->BorderWidth);
  if (item->BorderColor != 0) RVXMLAddColorAttr(Node, "bordercolor", item->BorderColor);
  if (item->BackgroundColor != clNone) RVXMLAddColorAttr(Node, "backgroundcolor", item->BackgroundColor);
}

// WithText is true for labels and page counts and false for the other callers, whose text is not
// saved as an attribute. Only right and center alignment are written, so no attribute stands for
// left.
void WriteLabelAttrs(TXMLTag* Node, TCustomRVData* RVData, int ItemNo, const TRVXMLWriteContext& Ctx, bool WithText) {
  WriteRectAttrs(Node, RVData, ItemNo, Ctx);
  auto* item = static_cast<TRVLabelItemInfo*>(RVData->GetItem(ItemNo));
  WriteTextStyleRef(Node, item->GetTextStyleNo(), Ctx);
  if (item->GetMinWidth() > 0) RVXMLAddIntAttr(Node, "minwidth", item->GetMinWidth());
  if (item->RemoveInternalLeading) RVXMLAddAttr(Node, "removeinternalleading", u"1");
  if (item->GetAlignment() == taRightJustify) RVXMLAddAttr(Node, "alignment", u"right");
  if (item->GetAlignment() == taCenter) RVXMLAddAttr(Node, "alignment", u"center");
  if (item->ProtectTextStyleNo) RVXMLAddAttr(Node, "protectstyle", u"1");
  if (WithText) RVXMLAddAttr(Node, "text", item->GetText());
}

// The position kinds are written beside the offsets because the reader needs them: it converts an
// offset between units only when its kind is "absolute".
void WriteBoxPosition(TXMLTag* Parent, const TRVBoxPosition& P) {
  TXMLTag* n = RVXMLAddChild(Parent, "boxposition");
  RVXMLAddAttr(n, "hanchor", EnumName(HAnchorNames, P.HorizontalAnchor));
  RVXMLAddAttr(n, "vanchor", EnumName(VAnchorNames, P.VerticalAnchor));
  RVXMLAddAttr(n, "hpositionkind", EnumName(PositionKindNames, P.HorizontalPositionKind));
  RVXMLAddAttr(n, "vpositionkind", EnumName(PositionKindNames, P.VerticalPositionKind));
  RVXMLAddIntAttr(n, "hoffset", P.HorizontalOffset);
  RVXMLAddIntAttr(n, "voffset", P.VerticalOffset);
  RVXMLAddAttr(n, "halignment", EnumName(HAlignNames, P.HorizontalAlignment));
  RVXMLAddAttr(n, "valignment", EnumName(VAlignNames, P.VerticalAlignment));
  RVXMLAddAttr(n, "relativetocell", P.RelativeToCell ? u"1" : u"0");
  RVXMLAddAttr(n, "positionintext", EnumName(PositionInTextNames, P.PositionInText));
}

// Width and height go out as bare numbers, and their types tell the reader whether to treat them
// as lengths. Top alignment is expressed by leaving "valign" out.
void WriteBoxProperties(TXMLTag* Parent, const TRVBoxProperties& P) {
  TXMLTag* n = RVXMLAddChild(Parent, "boxproperties");
  RVXMLAddAttr(n, "widthtype", EnumName(WidthTypeNames, P.WidthType));
  RVXMLAddAttr(n, "heighttype", EnumName(HeightTypeNames, P.HeightType));
  RVXMLAddIntAttr(n, "width", P.Width);
  RVXMLAddIntAttr(n, "height", P.Height);
  if (P.VAlign == tlCenter) RVXMLAddAttr(n, "valign", u"center");
  if (P.VAlign == tlBottom) RVXMLAddAttr(n, "valign", u"bottom");
  RVXMLWriteBorderAttrs(n, P.Border, 10, 5, rvbSingle, nullptr);
  RVXMLWriteBackgroundAttrs(n, P.Background, 10, 5, clWindow, nullptr);
}

// No "default" element is written, since a nested document is read with the defaults of the outer
// one. No writer is passed either, so the note's content stays in the tree until the note's own
// element is finished.
void WriteNoteDocument(TXMLTag* Node, TCustomRVNoteItemInfo* Note, const TRVXMLWriteContext& Ctx) {
  TXMLTag* doc = RVXMLAddChild(Node, "document");
  WriteContentToXML(Note->GetDocument(), doc, Ctx, false);
}

// Stores the picture in one of three ways: as a new file, as the bytes of a substitute, or as the
// item's own graphic taken from its holder.
void WritePicture(TXMLTag* Node, TCustomRVData* RVData, TRVGraphicItemInfo* Item, const TRVUnicodeString& Text,
                  const TRVXMLWriteContext& Ctx) {
  if (Item->ImageWidth != 0) RVXMLAddIntAttr(Node, "width", Item->ImageWidth);
  if (Item->ImageHeight != 0) RVXMLAddIntAttr(Node, "height", Item->ImageHeight);
  if (Item->FMinHeightOnPage != 0) RVXMLAddIntAttr(Node, "minheighonpage", Item->FMinHeightOnPage);
  if (Item->NoHTMLImageSize) RVXMLAddAttr(Node, "htmlimagesize", u"0");
  if (!Item->Alt.empty()) RVXMLAddAttr(Node, "alt", Item->Alt);
  if (!Item->ImageFileName.empty()) RVXMLAddAttr(Node, "imagefilename", Item->ImageFileName);
  if (!Item->FResizable) RVXMLAddAttr(Node, "resizable", u"0");
  if (Item->Interval > 0) RVXMLAddIntAttr(Node, "interval", Item->Interval);
  TGraphic* g = Item->GetImage();
  // Transparency is written for bitmaps only, and the color only in fixed mode, just as
  // ReadPictureElement applies them.
  if (g && g->InheritsFrom(TBitmap::StaticClassInfo()) && Item->GraphicHolder->GetTransparent()) {
    RVXMLAddAttr(Node, "transparent", u"1");
    if (Item->GraphicHolder->GetTransparentMode() == tmFixed) {
      RVXMLAddAttr(Node, "transparentmode", u"fixed");
      if (Item->GraphicHolder->GetTransparentColor() != 0)
        RVXMLAddColorAttr(Node, "transparentcolor", Item->GraphicHolder->GetTransparentColor());
    }
  }
  // A picture without data is written as the invalid-picture mark: its own bytes would not read back.
  TGraphic* saved = Item->GetPictureToSave(RVData);
  // The element then has attributes but no picture data, and on loading no item is added for it.
  if (!saved) return;
  if (Ctx.SaveImgToFiles) {
    const TRVUnicodeString ext = GraphicHandler->GetGraphicExt(saved);
    // The name is built from the item's text, or from "Image" when that is empty. No class is
    // written, as the reader gets the picture from the file alone.
    RVXMLAddAttr(Node, "imgsource",
                 RVXMLSaveGraphicToNewFile(saved, Node->Root->BaseFilePath, Text.empty() ? u"Image" : Text, ext));
  } else if (saved != g) {
    // The picture to save is not the one the item shows, so class and bytes must both come from
    // the substitute.
    RVXMLAddAttr(Node, "class", saved->ClassName());
    RVXMLAddGraphicAttr(Node, "img", saved);
  } else {
    RVXMLAddAttr(Node, "class", g->ClassName());
    TRVGraphicHolder* holder = Item->GraphicHolder.get();
    // The bytes are fetched from the holder when the attribute is written out, so they are not
    // kept in the tree meanwhile. The item must still exist at that moment.
    RVXMLAddHexSourceAttr(Node, "img", [holder](TStream& s) { holder->SaveToStream(s, false); });
  }
}

// Writes the element of a non-text item; false for a kind the format does not know.
bool WriteItemElement(TXMLTag* Parent, TCustomRVData* RVData, int ItemNo, const TRVXMLWriteContext& Ctx) {
  TCustomRVItemInfo* item = RVData->GetItem(ItemNo);
  const TRVUnicodeString& text = RVData->GetItemTextW(ItemNo);
  TXMLTag* n = nullptr;
  // A case makes the element with its own attributes and then breaks to the shared end, which adds
  // the item's text and checkpoint. Tables and unknown kinds return on their own.
  switch (item->StyleNo) {
    case ItemKindHorizontalLine: {
      auto* b = static_cast<TRVBreakItemInfo*>(item);
      n = RVXMLAddChild(Parent, "break");
      WriteObjectAttrs(n, RVData, ItemNo, Ctx);
      // Compared with the context's defaults, because ReadBreakElement starts from the same values
      // out of the "default" element.
      if (b->LineWidth != Ctx.Default.BreakWidth) RVXMLAddIntAttr(n, "width", b->LineWidth);
      if (b->Color != Ctx.Default.BreakColor) RVXMLAddColorAttr(n, "color", b->Color);
      if (b->Style != rvbsLine) RVXMLAddAttr(n, "breakstyle", EnumName(BreakStyleNames, b->Style));
      break;
    }
    case ItemKindPicture:
    case ItemKindHotPicture:
      n = RVXMLAddChild(Parent, item->StyleNo == ItemKindPicture ? "image" : "hotimage");
      WriteRectAttrs(n, RVData, ItemNo, Ctx);
      WritePicture(n, RVData, static_cast<TRVGraphicItemInfo*>(item), text, Ctx);
      break;
    case ItemKindBullet: {
      auto* b = static_cast<TRVBulletItemInfo*>(item);
      n = RVXMLAddChild(Parent, "bullet");
      WriteRectAttrs(n, RVData, ItemNo, Ctx);
      if (b->NoHTMLImageSize) RVXMLAddAttr(n, "htmlimagesize", u"0");
      if (!b->Alt.empty()) RVXMLAddAttr(n, "alt", b->Alt);
      // The picture is saved as a position in the lists of the "bullets" element. The -1 used
      // without lists is out of range for the reader, which then leaves the bullet without a list.
      RVXMLAddIntAttr(n, "img", Ctx.ImageLists ? Ctx.ImageLists->PositionOf(b) : -1);
      break;
    }
    case ItemKindHotspot: {
      auto* h = static_cast<TRVHotspotItemInfo*>(item);
      n = RVXMLAddChild(Parent, "hotspot");
      WriteRectAttrs(n, RVData, ItemNo, Ctx);
      if (h->NoHTMLImageSize) RVXMLAddAttr(n, "htmlimagesize", u"0");
      if (!h->Alt.empty()) RVXMLAddAttr(n, "alt", h->Alt);
      // Writes one picture of the hotspot, as a file or as hexadecimal bytes. An index outside the
      // image list writes nothing, so the attribute is simply missing.
      auto writeImage = [&](int Index, const char* HexName, const char* FileName) {
        if (!h->ImageList || Index < 0 || Index >= h->ImageList->Count()) return;
        TBitmap bmp;
        h->ImageList->GetBitmap(Index, &bmp);
        if (Ctx.SaveImgToFiles) {
          RVXMLAddAttr(
              n, FileName,
              RVXMLSaveGraphicToNewFile(&bmp, n->Root->BaseFilePath, text.empty() ? u"HotSpot" : text, u"bmp"));
        } else {
          // The bitmap is gone before the element is written: its bytes are taken now.
          TMemoryStream m;
          bmp.SaveToStream(m);
          RVXMLAddStreamAttr(n, HexName, m);
        }
      };
      writeImage(h->ImageIndex, "img", "imgsource");
      // A hot picture equal to the normal one is not written twice. The reader sets both indexes
      // to 0 when it finds only the normal one.
      if (h->HotImageIndex != h->ImageIndex) writeImage(h->HotImageIndex, "hotimg", "hotimgsource");
      break;
    }
    case ItemKindControl: {
      auto* c = static_cast<TRVControlItemInfo*>(item);
      n = RVXMLAddChild(Parent, "control");
      WriteRectAttrs(n, RVData, ItemNo, Ctx);
      // Controls write this only when it is set and pictures only when it is cleared. Both count
      // on a newly made item already holding the other value.
      if (c->FResizable) RVXMLAddAttr(n, "resizable", u"1");
      if (!c->FVisible) RVXMLAddAttr(n, "visible", u"0");
      if (c->PercentWidth != 0) RVXMLAddIntAttr(n, "percentwidth", c->PercentWidth);
      // A handler replaces the built-in form completely. It fills data and gets the element as
      // well, so it can add attributes of its own; no "class" is written for it here.
      if (Ctx.SaveControl) {
        TRVUnicodeString data;
        Ctx.SaveControl(c->Control, n, data);
        RVXMLAddAttr(n, "data", data);
      } else if (c->Control) {
        // The control as the component stream writes it, in hexadecimal.
        RVXMLAddAttr(n, "class", c->Control->ClassName());
        RVXMLAddAttr(n, "data", AsciiToUnicode(ControlToHex(c->Control)));
      }
      break;
    }
    case ItemKindListMarker: {
      auto* m = static_cast<TRVMarkerItemInfo*>(item);
      n = RVXMLAddChild(Parent, "marker");
      WriteObjectAttrs(n, RVData, ItemNo, Ctx);
      // As with text styles, the name is used only for a valid index, and otherwise the number is
      // written.
      if (Ctx.UseStyleNames && m->ListNo >= 0 && m->ListNo < Ctx.Style->ListStyles()->Count())
        RVXMLAddAttr(n, "style", Ctx.Style->ListStyles()->GetInfo(m->ListNo)->StyleName);
      else
        RVXMLAddIntAttr(n, "styleno", m->ListNo);
      // A level or start of 0 is left out, which is what ReadMarkerElement begins with.
      if (m->Level != 0) RVXMLAddIntAttr(n, "level", m->Level);
      if (m->NoHTMLImageSize) RVXMLAddAttr(n, "htmlimagesize", u"0");
      if (m->StartFrom != 0) RVXMLAddIntAttr(n, "start", m->StartFrom);
      if (m->Reset) RVXMLAddAttr(n, "usestart", u"1");
      break;
    }
    case ItemKindTab:
      n = RVXMLAddChild(Parent, "tab");
      WriteObjectAttrs(n, RVData, ItemNo, Ctx);
      WriteTextStyleRef(n, static_cast<TRVTabItemInfo*>(item)->GetTextStyleNo(), Ctx);
      break;
    // Skips the shared end of this method, so whatever a table needs besides its element has to
    // come from RVXMLWriteTable.
    case ItemKindTable: RVXMLWriteTable(Parent, RVData, ItemNo, Ctx); return true;
    case ItemKindLabel:
    case ItemKindPageCount:
      n = RVXMLAddChild(Parent, item->StyleNo == ItemKindLabel ? "label" : "pagecount");
      WriteLabelAttrs(n, RVData, ItemNo, Ctx, true);
      break;
    case ItemKindPageNumber: {
      n = RVXMLAddChild(Parent, "pagenumber");
      WriteLabelAttrs(n, RVData, ItemNo, Ctx, false);
      const int t = static_cast<TRVPageNumberItemInfo*>(item)->NumberType;
      if (t != 0) RVXMLAddAttr(n, "numbertype", EnumName(PageNumberTypeNames, t));
      break;
    }
    case ItemKindSequence: {
      auto* s = static_cast<TRVSeqItemInfo*>(item);
      n = RVXMLAddChild(Parent, "seq");
      WriteLabelAttrs(n, RVData, ItemNo, Ctx, false);
      RVXMLAddAttr(n, "seqname", s->SeqName);
      if (s->GetNumberType() != 0) RVXMLAddAttr(n, "numbertype", EnumName(SeqTypeNames, s->GetNumberType()));
      // The start number counts only for a restart, so the two attributes are written together.
      if (s->Reset) {
        RVXMLAddAttr(n, "reset", u"1");
        RVXMLAddIntAttr(n, "startfrom", s->StartFrom);
      }
      if (!s->FormatString.empty()) RVXMLAddAttr(n, "format", s->FormatString);
      break;
    }
    case ItemKindFootnote:
    case ItemKindEndnote:
    case ItemKindSidenote:
    case ItemKindTextBox: {
      auto* note = static_cast<TCustomRVNoteItemInfo*>(item);
      const char* name = item->StyleNo == ItemKindFootnote   ? "footnote"
                         : item->StyleNo == ItemKindEndnote  ? "endnote"
                         : item->StyleNo == ItemKindSidenote ? "sidenote"
                                                             : "textbox";
      n = RVXMLAddChild(Parent, name);
      // A text box gets no label or box attributes, and ReadLabelLikeElement does not look for
      // them on one.
      if (item->StyleNo == ItemKindTextBox)
        WriteObjectAttrs(n, RVData, ItemNo, Ctx);
      else
        WriteLabelAttrs(n, RVData, ItemNo, Ctx, false);
      // The numbering of notes, kept so that a restarted note keeps its number.
      if (item->StyleNo != ItemKindTextBox && note->Reset) {
        RVXMLAddAttr(n, "reset", u"1");
        RVXMLAddIntAttr(n, "startfrom", note->StartFrom);
      }
      if (item->StyleNo != ItemKindTextBox && !note->FormatString.empty())
        RVXMLAddAttr(n, "format", note->FormatString);
      // Adds a child element, so the item's text, written at the end, goes to the "itemtext"
      // attribute instead of the element's value.
      WriteNoteDocument(n, note, Ctx);
      // The cast decides here, not StyleNo, so a class derived from the sidenote writes its box
      // too.
      if (auto* side = dynamic_cast<TRVSidenoteItemInfo*>(item)) {
        WriteBoxPosition(n, side->BoxPosition);
        WriteBoxProperties(n, side->BoxProperties);
      }
      break;
    }
    case ItemKindNoteReference:
      n = RVXMLAddChild(Parent, "noteref");
      WriteLabelAttrs(n, RVData, ItemNo, Ctx, false);
      break;
    default:
      // Without a handler nothing is added. With one, the element starts with an empty name, which
      // the handler is expected to fill in.
      if (!Ctx.UnknownItem) return false;
      n = RVXMLAddChild(Parent, "");
      Ctx.UnknownItem(RVData, ItemNo, item, n);
      RVXMLWriteCheckpoint(Parent, RVData, ItemNo);
      return true;
  }
  // Must follow the cases above, since the place of the text depends on whether the element has
  // children by now.
  RVXMLWriteItemText(n, text);
  RVXMLWriteCheckpoint(Parent, RVData, ItemNo);
  return true;
}

// InPlace: the element is written before the item's text can change, so the text is written
// from where it lies instead of copied into the element.
void WriteTextItem(TXMLTag* Parent, TCustomRVData* RVData, int ItemNo, const TRVXMLWriteContext& Ctx, bool InPlace) {
  TCustomRVItemInfo* item = RVData->GetItem(ItemNo);
  TRVStyle* st = Ctx.Style;
  int styleNo = item->StyleNo;
  // The template lookup below needs a real style number, so the paragraph's default style stands
  // in for the marker value. Style 0 is used when the paragraph number is out of range or its
  // default is negative: paragraph 7 of 5 gives style 0.
  if (styleNo == StyleNoFromParagraph) {
    const int para = item->ParaNo;
    styleNo = para >= 0 && para < st->ParaStyles()->Count() ? st->ParaStyles()->Items(para)->DefStyleNo : 0;
    if (styleNo < 0) styleNo = 0;
  }
  // Saving can change the item: if its template leads to another style, the item is switched to it
  // before it is written. An item that follows its paragraph is left out of this, so that it goes
  // on following.
  const int fromTemplate = RVData->GetStyleFromStyleTemplate(styleNo, item->ParaNo);
  if (fromTemplate != item->StyleNo && item->StyleNo != StyleNoFromParagraph)
    RVData->ModifyStyleNoByTemplate(item, fromTemplate);
  // An item that takes its style from its paragraph is written with the style it shows.
  const int written = item->StyleNo == StyleNoFromParagraph ? RVData->GetActualStyle(item) : item->StyleNo;
  TXMLTag* n = RVXMLAddChild(Parent, "utext");
  // A missing style attribute means the style of the "default" element, from which ReadTextElement
  // starts.
  if (written != Ctx.Default.StyleNo) WriteTextStyleRef(n, written, Ctx);
  RVXMLWriteCommonAttrs(n, RVData, ItemNo, Ctx);
  if (InPlace)
    n->SetValueInPlace(RVData->GetItemTextW(ItemNo));
  else
    n->Value = RVData->GetItemTextW(ItemNo);
  if (Ctx.SaveLineBreaks) {
    if (auto* fd = RVData->AsFormattedData()) {
      int first = -1;
      fd->Item2FirstDrawItem(ItemNo, first);
      // first stays negative when the item has no drawn part, and there are then no breaks to
      // save.
      if (first >= 0) {
        for (int d = first; d < fd->DrawItems->Count(); ++d) {
          TRVDrawLineInfo* dli = fd->DrawItems->Get(d);
          // The drawn pieces of one item lie next to each other, so the first piece of another
          // item ends the walk.
          if (dli->ItemNo != ItemNo) break;
          // Offs counts characters from 1, so a larger value means a piece that continues the text
          // further on. Pieces at 1, 12 and 23 give breaks at 12 and 23. The first piece counts
          // only when the item continues the previous one and yet starts a new line.
          if (dli->Offs > 1 || (d == first && item->GetSameAsPrev() && dli->FromNewLine)) {
            // The text element is the last child at this point, so inserting at Count() - 1 puts
            // the break just before it. Several breaks keep their rising order, because each goes
            // between the last one and the text.
            TXMLTag* lb = Parent->Items.InsertTag(Parent->Items.Count() - 1, "linebreak", Parent, Parent->Root, false);
            RVXMLAddIntAttr(lb, "position", dli->Offs);
          }
        }
      }
    }
  }
  // Must come after the loop, which relies on the text element being the last child. The reader
  // attaches a checkpoint to the item in front of it.
  RVXMLWriteCheckpoint(Parent, RVData, ItemNo);
}

// ---- reading ----

void ReadRectAttr(const TRVAnsiString& Name, const TRVUnicodeString& Value, TRVRectItemInfo* Item,
                  const TRVXMLReadContext& Ctx) {
  // VShift is stored as read, because only "vshiftabs" tells whether it is a length and that
  // attribute may come later. Callers convert it after their attribute loop. Unknown names are
  // ignored, so callers can test their own names afterwards.
  if (Name == "valign")
    Item->VAlign = RVXMLReadVAlign(Value);
  else if (Name == "vshift")
    Item->VShift = RVXMLReadInt(Value, Item->VShift);
  else if (Name == "vshiftabs")
    RVXMLReadFlag(Value, Item->VShiftAbs);
  else if (Name == "spacing")
    Item->Spacing = Ctx.Length(Value);
  else if (Name == "outervspacing")
    Item->OuterVSpacing = Ctx.Length(Value);
  else if (Name == "outerhspacing")
    Item->OuterHSpacing = Ctx.Length(Value);
  else if (Name == "borderwidth")
    Item->BorderWidth = Ctx.Length(Value);
  else if (Name == "bordercolor")
    Item->BorderColor = RVXMLReadColor(Value);
  else if (Name == "backgroundcolor")
    Item->BackgroundColor = RVXMLReadColor(Value);
}

// The Label group; WithText reads "text" too.
bool ReadLabelAttr(const TRVAnsiString& Name, const TRVUnicodeString& Value, TRVLabelItemInfo* Item,
                   const TRVXMLReadContext& Ctx, bool WithText) {
  // Returns false for a name outside the group, so the caller can go on testing. A style name that
  // the target lacks stores -1 here, which ReadLabelLikeElement replaces by 0 after its loop.
  if (Name == "textstyle")
    Item->SetTextStyleNo(StyleIndexByName(Ctx.Style->TextStyles(), Value));
  else if (Name == "textstyleno")
    Item->SetTextStyleNo(Ctx.MapText(RVXMLReadInt(Value, 0)));
  else if (Name == "minwidth")
    Item->SetMinWidth(Ctx.Length(Value));
  else if (Name == "removeinternalleading")
    Item->RemoveInternalLeading = Value != u"0";
  else if (Name == "alignment") {
    // Any other value leaves the alignment as it was.
    if (Value == u"left") Item->SetAlignment(taLeftJustify);
    if (Value == u"right") Item->SetAlignment(taRightJustify);
    if (Value == u"center") Item->SetAlignment(taCenter);
  } else if (Name == "protectstyle")
    RVXMLReadFlag(Value, Item->ProtectTextStyleNo);
  else if (Name == "text" && WithText)
    Item->SetText(Value);
  else
    return false;
  return true;
}

// Attributes that are absent or hold an unknown name leave P as the new item set it.
void ReadBoxPosition(TXMLTag* Node, TRVBoxPosition& P, const TRVXMLReadContext& Ctx) {
  for (int i = 0; i < Node->Attr.Count(); ++i) {
    const TRVAnsiString name = RVXMLLowerName(Node->Attr.Get(i)->Name);
    const TRVUnicodeString& v = Node->Attr.Get(i)->Value;
    if (name == "hanchor")
      ReadEnum(HAnchorNames, v, P.HorizontalAnchor);
    else if (name == "vanchor")
      ReadEnum(VAnchorNames, v, P.VerticalAnchor);
    else if (name == "hpositionkind")
      ReadEnum(PositionKindNames, v, P.HorizontalPositionKind);
    else if (name == "vpositionkind")
      ReadEnum(PositionKindNames, v, P.VerticalPositionKind);
    else if (name == "hoffset")
      P.HorizontalOffset = RVXMLReadInt(v, P.HorizontalOffset);
    else if (name == "voffset")
      P.VerticalOffset = RVXMLReadInt(v, P.VerticalOffset);
    else if (name == "halignment")
      ReadEnum(HAlignNames, v, P.HorizontalAlignment);
    else if (name == "valignment")
      ReadEnum(VAlignNames, v, P.VerticalAlignment);
    else if (name == "relativetocell")
      RVXMLReadFlag(v, P.RelativeToCell);
    else if (name == "positionintext")
      ReadEnum(PositionInTextNames, v, P.PositionInText);
  }
  // Offsets are converted only now, because the kind may follow the offset among the attributes.
  // Only an absolute offset is a length; the number of another kind stays as read.
  if (P.HorizontalPositionKind == rvfpkAbsPosition) P.HorizontalOffset = Ctx.ConvertLength(P.HorizontalOffset);
  if (P.VerticalPositionKind == rvfpkAbsPosition) P.VerticalOffset = Ctx.ConvertLength(P.VerticalOffset);
}

void ReadBoxProperties(TXMLTag* Node, TRVBoxProperties& P, const TRVXMLReadContext& Ctx) {
  for (int i = 0; i < Node->Attr.Count(); ++i) {
    const TRVAnsiString name = RVXMLLowerName(Node->Attr.Get(i)->Name);
    const TRVUnicodeString& v = Node->Attr.Get(i)->Value;
    // The border and background readers get each attribute first and are given both units. What
    // they do not take is tested against the names below.
    if (RVXMLReadBorderAttr(name, v, P.Border, Ctx.Style->Units, Ctx.FileUnits)) continue;
    if (RVXMLReadBackgroundAttr(name, v, P.Background, Ctx.Style->Units, Ctx.FileUnits)) continue;
    if (name == "widthtype")
      ReadEnum(WidthTypeNames, v, P.WidthType);
    else if (name == "heighttype")
      ReadEnum(HeightTypeNames, v, P.HeightType);
    else if (name == "width")
      P.Width = RVXMLReadInt(v, P.Width);
    else if (name == "height")
      P.Height = RVXMLReadInt(v, P.Height);
    else if (name == "valign") {
      if (v == u"top") P.VAlign = tlTop;
      if (v == u"center") P.VAlign = tlCenter;
      if (v == u"bottom") P.VAlign = tlBottom;
    }
  }
  // As with the offsets above, the type has to be known first, and only absolute sizes are
  // converted.
  if (P.WidthType == rvbwtAbsolute) P.Width = Ctx.ConvertLength(P.Width);
  if (P.HeightType == rvbhtAbsolute) P.Height = Ctx.ConvertLength(P.Height);
}

// The nested context starts at index 0 and is one level deeper, which ReadContentFromXML checks
// against its limit.
void ReadNestedDocument(TXMLTag* Node, TCustomRVData* Doc, const TRVXMLReadContext& Ctx) {
  TRVXMLReadContext nested = Ctx.Nested(Doc);
  ReadContentFromXML(Node, nested);
}

// A new non-text item with the target as owner, converted to twips when the target is in twips.
template <typename T>
std::unique_ptr<T> NewItem(const TRVXMLReadContext& Ctx) {
  auto item = std::make_unique<T>(Ctx.RVData);
  // Done before any attribute is read, so the item's built-in lengths and those read later end up
  // in the same units.
  if (Ctx.Style->Units == rvstuTwips) item->ConvertToDifferentUnits(rvstuTwips, Ctx.Style, true);
  return item;
}

void ReadTextElement(TXMLTag* Node, TRVXMLReadContext& Ctx) {
  auto item = std::make_unique<TRVTextItemInfo>(Ctx.RVData);
  // The defaults are numbers of the file, like those in the attributes, so they are not mapped
  // here but after the loop.
  item->StyleNo = Ctx.Default->StyleNo;
  item->ParaNo = Ctx.Default->ParaNo;
  // A style found by name is the target's own: it does not go through the map (which would take
  // it for a number of the file after a merge).
  bool byName = false;
  for (int i = 0; i < Node->Attr.Count(); ++i) {
    const TRVAnsiString name = RVXMLLowerName(Node->Attr.Get(i)->Name);
    const TRVUnicodeString& v = Node->Attr.Get(i)->Value;
    if (RVXMLReadCommonAttr(name, v, item.get(), false, Ctx)) continue;
    if (name == "textstyleno") {
      // When both style attributes are present the later one wins, so the flag has to follow it.
      item->StyleNo = RVXMLReadInt(v, item->StyleNo);
      byName = false;
    } else if (name == "textstyle") {
      // A name the target lacks gives -1 and leaves byName false, so the item falls back to the
      // default style below.
      item->StyleNo = StyleIndexByName(Ctx.Style->TextStyles(), v);
      byName = item->StyleNo >= 0;
    }
  }
  // A missing style is replaced by the default before the mapping, since both are numbers of the
  // file.
  if (!byName) {
    if (item->StyleNo < 0) item->StyleNo = Ctx.Default->StyleNo;
    item->StyleNo = Ctx.MapText(item->StyleNo);
  }
  RVXMLFinishParaNo(item.get(), Ctx);
  AddItemFromXML(Node->Value, std::move(item), Ctx);
}

// Reads all attributes before decoding any bytes, because "class", which chooses the type of
// graphic, may come after "img". The outcome is an item with its picture, an item with the
// invalid-picture mark, or no item at all.
void ReadPictureElement(TXMLTag* Node, TRVXMLReadContext& Ctx, bool Hot) {
  std::unique_ptr<TRVGraphicItemInfo> item;
  if (Hot)
    item = NewItem<TRVHotGraphicItemInfo>(Ctx);
  else
    item = NewItem<TRVGraphicItemInfo>(Ctx);
  item->ParaNo = Ctx.Default->ParaNo;
  item->VAlign = Ctx.Default->VAlign;
  std::unique_ptr<TGraphic> graphic;
  const TRVUnicodeString* hex = nullptr;  // the attribute's own text, not copied
  bool hasHex = false, hasSource = false, transparent = false;
  TTransparentMode mode = tmAuto;
  TColor transparentColor = 0;
  for (int i = 0; i < Node->Attr.Count(); ++i) {
    const TRVAnsiString name = RVXMLLowerName(Node->Attr.Get(i)->Name);
    const TRVUnicodeString& v = Node->Attr.Get(i)->Value;
    if (RVXMLReadCommonAttr(name, v, item.get(), true, Ctx)) continue;
    ReadRectAttr(name, v, item.get(), Ctx);
    if (name == "class") {
      // An unknown class leaves no graphic to decode into. If bytes are given as well, the
      // invalid-picture mark is shown.
      TGraphicClass cls = GraphicHandler->GetGraphicClass(v);
      graphic = cls ? GraphicHandler->CreateGraphic(cls) : nullptr;
    } else if (name == "img") {
      hex = &v;
      hasHex = true;
    } else if (name == "imgsource") {
      hasSource = true;
      try {
        // A data error here costs this picture only and the load goes on. hasSource is already
        // set, so the mark takes the picture's place.
        graphic = RVXMLLoadPictureFile(Node->Root->BaseFilePath, v, Ctx.AllowAnyFile);
      } catch (...) {
        RVRethrowUnlessDataError();
        graphic.reset();
      }
    } else if (name == "width") {
      // BoundedLength holds the converted size within what the target's units allow.
      item->ImageWidth = TRVStyle::BoundedLength(Ctx.Length(v), Ctx.Style->Units);
    } else if (name == "height") {
      item->ImageHeight = TRVStyle::BoundedLength(Ctx.Length(v), Ctx.Style->Units);
    } else if (name == "resizable") {
      item->FResizable = RVXMLReadStrictInt(v) != 0;
    } else if (name == "interval") {
      item->Interval = RVXMLReadStrictInt(v);
    } else if (name == "transparent") {
      RVXMLReadFlag(v, transparent);
    } else if (name == "transparentmode") {
      const TRVUnicodeString l = RVXMLLowerValue(v);
      if (l == u"auto") mode = tmAuto;
      if (l == u"fixed") mode = tmFixed;
    } else if (name == "transparentcolor") {
      transparentColor = RVXMLReadColor(v);
    } else if (name == "alt") {
      item->Alt = v;
    } else if (name == "imagefilename") {
      item->ImageFileName = v;
    } else if (name == "minheighonpage") {
      item->FMinHeightOnPage = RVXMLReadInt(v, 0);
    } else if (name == "htmlimagesize") {
      // The attribute is the reverse of the field: "0" sets NoHTMLImageSize and "1" clears it.
      // Other values change nothing.
      if (v == u"1") item->NoHTMLImageSize = false;
      if (v == u"0") item->NoHTMLImageSize = true;
    }
  }
  // Only an absolute shift is a length to convert, and the flag is known for certain only after
  // the loop.
  if (item->VShiftAbs) item->VShift = Ctx.ConvertLength(item->VShift);
  // Picture data was given when the file named a picture file or held picture bytes (of a class
  // this program knows or not).
  const bool hasData = hasSource || (hasHex && !hex->empty());
  // Bytes can be decoded only with a graphic of the right class at hand. A failed decode drops the
  // graphic, which leads to the mark as well.
  if (hasHex && graphic) {
    TMemoryStream m;
    RVXMLHexToStream(*hex, m);
    try {
      graphic->LoadFromStream(m);
    } catch (...) {
      RVRethrowUnlessDataError();
      graphic.reset();
    }
  }
  if (!TRVGraphicItemInfo::IsSavablePicture(graphic.get())) {
    // A class without data is a picture without picture: nothing is added. Data that gives no
    // picture (a file that is missing, refused or too large, bytes that do not decode) shows the
    // invalid-picture mark in its place, and the rest of the document reads on.
    if (!hasData) return;
    graphic.reset();
    item->UseInvalidPicture(Ctx.RVData);
    // If there is no mark to show either, the item is dropped.
    if (!item->GetImage()) return;
  } else {
    // The transparency attributes act on bitmaps alone, and the color counts only in fixed mode: a
    // "transparentcolor" with mode "auto" has no effect.
    if (graphic->InheritsFrom(TBitmap::StaticClassInfo())) {
      graphic->SetTransparent(transparent);
      auto* bmp = static_cast<TBitmap*>(graphic.get());
      bmp->SetTransparentMode(mode);
      if (mode == tmFixed) bmp->SetTransparentColor(transparentColor);
    }
    // The holder takes the graphic over, hence the release.
    item->GraphicHolder->SetGraphic(graphic.release());
  }
  RVXMLFinishParaNo(item.get(), Ctx);
  AddItemFromXML(Node->Value, std::move(item), Ctx);
}

void ReadBreakElement(TXMLTag* Node, TRVXMLReadContext& Ctx) {
  auto item = NewItem<TRVBreakItemInfo>(Ctx);
  item->ParaNo = 0;
  // The writer leaves out a width or color equal to the default, so both have to start from the
  // "default" element.
  item->LineWidth = Ctx.Default->BreakWidth;
  item->Color = Ctx.Default->BreakColor;
  for (int i = 0; i < Node->Attr.Count(); ++i) {
    const TRVAnsiString name = RVXMLLowerName(Node->Attr.Get(i)->Name);
    const TRVUnicodeString& v = Node->Attr.Get(i)->Value;
    if (RVXMLReadCommonAttr(name, v, item.get(), true, Ctx)) continue;
    if (name == "width")
      item->LineWidth = Ctx.Length(v);
    else if (name == "color")
      item->Color = RVXMLReadColor(v);
    else if (name == "breakstyle")
      ReadEnum(BreakStyleNames, v, item->Style);
  }
  RVXMLFinishParaNo(item.get(), Ctx);
  AddItemFromXML(Node->Value, std::move(item), Ctx);
}

// Adds Graphic masked by its top-left pixel to List, made of its size when there is none yet.
int AddMaskedToList(std::unique_ptr<TCustomImageList>& List, TGraphic* Graphic) {
  // Returns the index of the added picture, or -1 when it cannot be turned into a bitmap with a
  // size.
  std::unique_ptr<TBitmap> bmp = GraphicHandler->ToBitmap(Graphic);
  // Must come before the mask is taken, as an empty bitmap has no pixel at 0, 0.
  if (!bmp || bmp->GetWidth() <= 0 || bmp->GetHeight() <= 0) return -1;
  // The first picture fixes the size of the list, and a second one is added to that same list.
  if (!List) List = std::make_unique<TCustomImageList>(bmp->GetWidth(), bmp->GetHeight());
  const TColor mask = bmp->GetPixel(0, 0);
  return List->AddMasked(bmp.get(), mask);
}

// Serves two elements that use "img" differently: for a bullet it is a position in the shared
// image lists, for a hotspot the bytes of its own picture.
void ReadBulletElement(TXMLTag* Node, TRVXMLReadContext& Ctx, bool Hotspot) {
  std::unique_ptr<TRVBulletItemInfo> item;
  if (Hotspot)
    item = NewItem<TRVHotspotItemInfo>(Ctx);
  else
    item = NewItem<TRVBulletItemInfo>(Ctx);
  item->ParaNo = Ctx.Default->ParaNo;
  item->VAlign = Ctx.Default->VAlign;
  // A bullet shows picture 0 of the list that its position names.
  item->ImageIndex = 0;
  std::unique_ptr<TGraphic> normal, hot;
  for (int i = 0; i < Node->Attr.Count(); ++i) {
    const TRVAnsiString name = RVXMLLowerName(Node->Attr.Get(i)->Name);
    const TRVUnicodeString& v = Node->Attr.Get(i)->Value;
    if (RVXMLReadCommonAttr(name, v, item.get(), true, Ctx)) continue;
    ReadRectAttr(name, v, item.get(), Ctx);
    if (name == "alt") {
      item->Alt = v;
    } else if (name == "htmlimagesize") {
      if (v == u"1") item->NoHTMLImageSize = false;
      if (v == u"0") item->NoHTMLImageSize = true;
    } else if (!Hotspot && name == "img") {
      // A position outside the image lists read leaves the bullet without one.
      const int index = RVXMLReadStrictInt(v);
      if (Ctx.ImageLists && index >= 0 && index < Ctx.ImageLists->Count()) item->ImageList = Ctx.ImageLists->Get(index);
    } else if (Hotspot && name == "img") {
      normal = RVXMLGraphicFromHexOrNone(u"TBitmap", v);
    } else if (Hotspot && name == "hotimg") {
      hot = RVXMLGraphicFromHexOrNone(u"TBitmap", v);
    } else if (Hotspot && name == "imgsource") {
      normal = RVXMLLoadPictureFileOrNone(Node->Root->BaseFilePath, v, Ctx.AllowAnyFile);
    } else if (Hotspot && name == "hotimgsource") {
      hot = RVXMLLoadPictureFileOrNone(Node->Root->BaseFilePath, v, Ctx.AllowAnyFile);
    }
  }
  if (item->VShiftAbs) item->VShift = Ctx.ConvertLength(item->VShift);
  // Without a usable normal picture the hotspot is still added, but with no image list, and a hot
  // picture alone is ignored.
  if (Hotspot && normal) {
    auto* h = static_cast<TRVHotspotItemInfo*>(item.get());
    std::unique_ptr<TCustomImageList> list;
    if (AddMaskedToList(list, normal.get()) >= 0) {
      h->ImageIndex = h->HotImageIndex = 0;
      // The normal picture took index 0, so the hot one is at 1. If it is missing or cannot be
      // added, both indexes stay 0 and the same picture serves for both.
      if (hot && AddMaskedToList(list, hot.get()) >= 0) h->HotImageIndex = 1;
      // The list is handed over to be kept elsewhere, and the item holds only the pointer it gets
      // back.
      h->ImageList = RVXMLKeepImageList(std::move(list));
    }
  }
  RVXMLFinishParaNo(item.get(), Ctx);
  AddItemFromXML(Node->Value, std::move(item), Ctx);
}

// The LoadControl handler gets the first try, at the moment "data" is met. If it returns no
// control, the component is read from the hexadecimal data after the loop.
void ReadControlElement(TXMLTag* Node, TRVXMLReadContext& Ctx) {
  auto item = NewItem<TRVControlItemInfo>(Ctx);
  item->ParaNo = Ctx.Default->ParaNo;
  item->VAlign = Ctx.Default->VAlign;
  TRVUnicodeString className, data;
  bool hasData = false;
  TObject* loaded = nullptr;
  for (int i = 0; i < Node->Attr.Count(); ++i) {
    const TRVAnsiString name = RVXMLLowerName(Node->Attr.Get(i)->Name);
    const TRVUnicodeString& v = Node->Attr.Get(i)->Value;
    if (RVXMLReadCommonAttr(name, v, item.get(), true, Ctx)) continue;
    ReadRectAttr(name, v, item.get(), Ctx);
    if (name == "resizable") {
      item->FResizable = RVXMLReadStrictInt(v) != 0;
    } else if (name == "visible") {
      item->FVisible = RVXMLReadStrictInt(v) != 0;
    } else if (name == "percentwidth") {
      item->PercentWidth = RVXMLReadStrictInt(v);
    } else if (name == "class") {
      // An unknown control class raises and so ends the load, unlike an unknown picture class,
      // which only leads to the mark.
      if (!GetClass(v)) throw EViroZereXMLError(u"Class " + v + u" not found");
      className = v;
    } else if (name == "data") {
      data = v;
      hasData = true;
      // The handler sees the class name only when "class" stands before "data", the order in which
      // WriteItemElement writes them.
      if (Ctx.LoadControl) Ctx.LoadControl(className, data, loaded, Node);
    }
  }
  if (item->VShiftAbs) item->VShift = Ctx.ConvertLength(item->VShift);
  std::unique_ptr<TControl> control(dynamic_cast<TControl*>(loaded));
  // The handler's object is owned here from now on. One that is not a TControl has no place in the
  // item and is deleted.
  if (loaded && !control) delete loaded;
  if (!control && hasData && !className.empty()) {
    std::unique_ptr<TComponent> comp;
    // Reports each reader error as handled, so that reading goes on past it.
    const TReaderError ignore = [](TReader&, const UnicodeString&, bool& handled) { handled = true; };
    TRVAnsiString hex;
    // A unit outside ASCII becomes a question mark, which is no hexadecimal digit and so cannot
    // pass for data.
    for (char16_t c : data) hex.push_back(c < 128 ? static_cast<char>(c) : '?');
    if (LoadControlFromHex(hex, comp, className, ignore, nullptr))
      if (std::unique_ptr<TControl> c = OwnedAs<TControl>(comp)) {
        control = std::move(c);
      }
  }
  // Without a control there is no item, and the attributes read so far are dropped with it.
  if (!control) return;
  // The item takes the control over in the next line, while AfterLoadControl still needs the
  // pointer.
  TControl* raw = control.get();
  item->SetControl(std::move(control), Ctx.RVData);
  if (Ctx.AfterLoadControl) Ctx.AfterLoadControl(raw);
  RVXMLFinishParaNo(item.get(), Ctx);
  AddItemFromXML(Node->Value, std::move(item), Ctx);
}

// Differs from the other readers in its numbering: a list number is mapped to the target's lists,
// and a marker may end up with no list at all, shown by -1.
void ReadMarkerElement(TXMLTag* Node, TRVXMLReadContext& Ctx) {
  // Start 0, the value the writer leaves out, so that a marker reads back as it was written.
  auto item = std::make_unique<TRVMarkerItemInfo>(Ctx.RVData, -1, 0, 0, false);
  // Repeats what NewItem does, since that helper passes only the owner to the constructor and a
  // marker takes more arguments.
  if (Ctx.Style->Units == rvstuTwips) item->ConvertToDifferentUnits(rvstuTwips, Ctx.Style, true);
  item->ParaNo = 0;
  bool listByName = false;
  for (int i = 0; i < Node->Attr.Count(); ++i) {
    const TRVAnsiString name = RVXMLLowerName(Node->Attr.Get(i)->Name);
    const TRVUnicodeString& v = Node->Attr.Get(i)->Value;
    if (RVXMLReadCommonAttr(name, v, item.get(), true, Ctx)) continue;
    if (name == "htmlimagesize") {
      if (v == u"1") item->NoHTMLImageSize = false;
      if (v == u"0") item->NoHTMLImageSize = true;
    } else if (name == "style") {
      // A list style found by name already has the target's number, and the flag keeps it away
      // from the map below.
      item->ListNo = StyleIndexByName(Ctx.Style->ListStyles(), v);
      listByName = item->ListNo >= 0;
    } else if (name == "styleno") {
      item->ListNo = RVXMLReadInt(v, item->ListNo);
      listByName = false;
    } else if (name == "level")
      item->Level = RVXMLReadInt(v, item->Level);
    else if (name == "start")
      item->StartFrom = RVXMLReadInt(v, item->StartFrom);
    else if (name == "usestart")
      RVXMLReadFlag(v, item->Reset);
  }
  if (item->ListNo >= 0 && !listByName) item->ListNo = Ctx.MapList(item->ListNo);
  // MapList does not compare its result with the target's collection, so that is done here: number
  // 4 with only three list styles becomes -1.
  if (item->ListNo >= Ctx.Style->ListStyles()->Count()) item->ListNo = -1;
  // A negative level from the file is raised to 0. There is no upper limit here.
  if (item->Level < 0) item->Level = 0;
  RVXMLFinishParaNo(item.get(), Ctx);
  AddItemFromXML(Node->Value, std::move(item), Ctx);
}

// Follows the common pattern: make the item, read the shared attributes, then its own, settle the
// paragraph and add it.
void ReadTabElement(TXMLTag* Node, TRVXMLReadContext& Ctx) {
  auto item = NewItem<TRVTabItemInfo>(Ctx);
  item->ParaNo = 0;
  for (int i = 0; i < Node->Attr.Count(); ++i) {
    const TRVAnsiString name = RVXMLLowerName(Node->Attr.Get(i)->Name);
    const TRVUnicodeString& v = Node->Attr.Get(i)->Value;
    if (RVXMLReadCommonAttr(name, v, item.get(), true, Ctx)) continue;
    if (name == "textstyle")
      item->SetTextStyleNo(StyleIndexByName(Ctx.Style->TextStyles(), v));
    else if (name == "textstyleno")
      item->SetTextStyleNo(Ctx.MapText(RVXMLReadInt(v, 0)));
  }
  // Catches the -1 of a style name that the target lacks. Numbers from the file have been brought
  // into range by MapText.
  if (item->GetTextStyleNo() < 0 || item->GetTextStyleNo() >= Ctx.Style->TextStyles()->Count()) item->SetTextStyleNo(0);
  RVXMLFinishParaNo(item.get(), Ctx);
  AddItemFromXML(Node->Value, std::move(item), Ctx);
}

// The note references at the top of a note's text take the note's number, as the native reader
// gives them.
void ShowNoteNumberInReferences(TCustomRVNoteItemInfo* Note) {
  TCustomRVData* doc = Note->GetDocument();
  for (int i = 0; i < doc->ItemCount(); ++i)
    if (auto* ref = dynamic_cast<TRVNoteReferenceItemInfo*>(doc->GetItem(i))) ref->SetText(Note->GetNoteText());
}

// Labels, fields, sequences, notes, note references and text boxes.
template <typename T>
void ReadLabelLikeElement(TXMLTag* Node, TRVXMLReadContext& Ctx) {
  auto item = NewItem<T>(Ctx);
  item->ParaNo = 0;
  // These constants pick code while compiling. The tests on them must be if constexpr, because the
  // members used differ by T: the lines for SeqName, say, would not compile for a label.
  constexpr bool IsBox = std::is_base_of_v<TRVSidenoteItemInfo, T>;
  constexpr bool IsTextBox = std::is_same_v<T, TRVTextBoxItemInfo>;
  constexpr bool IsNote = std::is_base_of_v<TCustomRVNoteItemInfo, T>;
  constexpr bool IsSeq = std::is_base_of_v<TRVSeqItemInfo, T>;
  constexpr bool WithText = !IsNote && !std::is_same_v<T, TRVNoteReferenceItemInfo> && !IsSeq;
  for (int i = 0; i < Node->Attr.Count(); ++i) {
    const TRVAnsiString name = RVXMLLowerName(Node->Attr.Get(i)->Name);
    const TRVUnicodeString& v = Node->Attr.Get(i)->Value;
    if (RVXMLReadCommonAttr(name, v, item.get(), true, Ctx)) continue;
    if constexpr (!IsTextBox) {
      ReadRectAttr(name, v, item.get(), Ctx);
      // The last argument lets a plain sequence read "text" too, so only notes and note references
      // do without it. The writer uses that attribute for labels and page counts.
      if (ReadLabelAttr(name, v, item.get(), Ctx, WithText || (IsSeq && !IsNote))) continue;
    }
    if constexpr (std::is_base_of_v<TCustomRVPageNumberItemInfo, T>) {
      if (name == "numbertype") {
        const int t = NameIndex(PageNumberTypeNames, v);
        // An unknown name gives -1 and leaves the number type alone.
        if (t >= 0) item->NumberType = static_cast<TRVPageNumberType>(t);
      }
    }
    if constexpr (IsSeq) {
      // A note that is also a sequence ignores "seqname" and "numbertype" but still reads the
      // restart, start number and format below.
      if constexpr (!IsNote) {
        if (name == "seqname") item->SeqName = v;
        if (name == "numbertype") {
          const int t = NameIndex(SeqTypeNames, v);
          if (t >= 0) item->SetNumberType(t);
        }
      }
      if constexpr (!IsTextBox) {
        if (name == "reset") RVXMLReadFlag(v, item->Reset);
        // BoundedStart limits the number to what a list level accepts, so a note or sequence
        // cannot start outside that range.
        if (name == "startfrom") item->StartFrom = TRVListLevel::BoundedStart(RVXMLReadInt(v, item->StartFrom));
        if (name == "format") item->FormatString = v;
      }
    }
  }
  if constexpr (!IsTextBox) {
    // A style name the target lacks (-1) or a number past its styles: the first text style.
    if (item->GetTextStyleNo() < 0 || item->GetTextStyleNo() >= Ctx.Style->TextStyles()->Count())
      item->SetTextStyleNo(0);
    if (item->VShiftAbs) item->VShift = Ctx.ConvertLength(item->VShift);
  }
  if constexpr (IsNote) {
    bool first = true;
    for (int i = 0; i < Node->Items.Count(); ++i) {
      TXMLTag* child = Node->Items.Get(i);
      const TRVAnsiString name = RVXMLLowerName(child->Name);
      // A footnote or endnote reads only its first "document" child and skips further ones.
      if (name == "document" && (IsBox || first)) {
        first = false;
        // The text is read while the item is still held here, so the note enters the document
        // already filled.
        ReadNestedDocument(child, item->GetDocument(), Ctx);
      }
      if constexpr (IsBox) {
        if (name == "boxposition") ReadBoxPosition(child, item->BoxPosition, Ctx);
        if (name == "boxproperties") ReadBoxProperties(child, item->BoxProperties, Ctx);
      }
    }
  }
  RVXMLFinishParaNo(item.get(), Ctx);
  // The item may be gone after AddItemFromXML, so this pointer must not be followed until the test
  // below has found the same address in the document.
  T* raw = item.get();
  AddItemFromXML(RVXMLItemText(Node), std::move(item), Ctx);
  if constexpr (IsNote) {
    // The references inside the note show its number, known once the note is in the document.
    if (Ctx.InsertIndex > 0 && Ctx.InsertIndex <= Ctx.RVData->ItemCount() &&
        Ctx.RVData->GetItem(Ctx.InsertIndex - 1) == raw)
      ShowNoteNumberInReferences(raw);
  }
}

void ReadCheckElement(TXMLTag* Node, TRVXMLReadContext& Ctx) {
  // A checkpoint belongs to the item just before the insertion point, so an element with no item
  // in front of it is ignored.
  if (Ctx.InsertIndex <= 0 || Ctx.InsertIndex > Ctx.RVData->ItemCount()) return;
  TRVUnicodeString tag;
  bool raise = true;
  for (int i = 0; i < Node->Attr.Count(); ++i) {
    const TRVAnsiString name = RVXMLLowerName(Node->Attr.Get(i)->Name);
    const TRVUnicodeString& v = Node->Attr.Get(i)->Value;
    if (name == "tag") tag = v;
    // "tagnumber" is another form of the tag in which 0 stands for none. The later of the two
    // attributes wins.
    if (name == "tagnumber") tag = v == u"0" ? TRVUnicodeString() : v;
    if (name == "vis") RVXMLReadFlag(v, raise);
  }
  const int itemNo = Ctx.InsertIndex - 1;
  // A checkpoint is created only when the item has none, while the next line runs in both cases. A
  // second "check" element after the same item therefore replaces the values of the first.
  if (!Ctx.RVData->GetItem(itemNo)->Checkpoint) Ctx.RVData->CreateCheckpoint(itemNo, tag, raise, Node->Value);
  Ctx.RVData->SetCheckpointInfo(itemNo, tag, Node->Value, raise);
}

// Attributes that are absent keep what D already holds, so a second "default" element changes only
// the values it names.
void ReadDefaultElement(TXMLTag* Node, TViroZereXMLStyle& D, TRVStyle* Style) {
  for (int i = 0; i < Node->Attr.Count(); ++i) {
    const TRVAnsiString name = RVXMLLowerName(Node->Attr.Get(i)->Name);
    const TRVUnicodeString& v = Node->Attr.Get(i)->Value;
    if (name == "textstyleno")
      D.StyleNo = RVXMLReadInt(v, D.StyleNo);
    else if (name == "parastyleno")
      D.ParaNo = RVXMLReadInt(v, D.ParaNo);
    else if (name == "textstyle")
      D.StyleNo = StyleIndexByName(Style->TextStyles(), v);
    else if (name == "parastyle")
      D.ParaNo = StyleIndexByName(Style->ParaStyles(), v);
    else if (name == "valign")
      D.VAlign = RVXMLReadVAlign(v);
    else if (name == "breakwidth")
      D.BreakWidth = static_cast<std::uint8_t>(RVXMLReadInt(v, D.BreakWidth));
    else if (name == "breakcolor")
      D.BreakColor = RVXMLReadColor(v);
  }
  // A name that the target lacks gave -1, which becomes style 0.
  if (D.StyleNo < 0) D.StyleNo = 0;
  if (D.ParaNo < 0) D.ParaNo = 0;
}

}  // namespace rvxmlcontent_detail

using namespace rvxmlcontent_detail;

// ---- the reading context ----

TRVXMLReadContext TRVXMLReadContext::Nested(TCustomRVData* Doc) const {
  // Built field by field instead of copied, so that the pending page break, the item counts and
  // the first-item state start fresh. A new field that nested documents need has to be added here.
  TRVXMLReadContext c;
  c.RVData = Doc;
  c.InsertIndex = 0;
  c.FileUnits = FileUnits;
  c.Style = Style;
  c.TextMap = TextMap;
  c.ParaMap = ParaMap;
  c.ListMap = ListMap;
  c.ImageLists = ImageLists;
  // With a default already set, ReadContentFromXML makes none of its own and ignores a "default"
  // element inside the nested document.
  c.Default = Default;
  c.LoadControl = LoadControl;
  c.AfterLoadControl = AfterLoadControl;
  c.UnknownTag = UnknownTag;
  c.AllowAnyFile = AllowAnyFile;
  // The only guard against endless nesting, checked at the start of ReadContentFromXML.
  c.Depth = Depth + 1;
  return c;
}

// For attributes known to be lengths as soon as they are met. The result is in the target's units.
TRVStyleLength TRVXMLReadContext::Length(const TRVUnicodeString& Value) const {
  return ConvertLength(RVXMLReadStrictInt(Value));
}

// Used directly where a number proves to be a length only after other attributes have been read,
// such as an absolute shift or offset.
TRVStyleLength TRVXMLReadContext::ConvertLength(TRVStyleLength Value) const {
  return Style->DifferentUnitsToUnits(Value, FileUnits);
}

namespace rvxmlcontent_detail {
// Without a map the number is already the target's. A number outside the map gives 0: with a map
// holding 4 and 7, number 1 gives 7 and number 5 gives 0.
int MapThrough(const TRVIntegerList* Map, int No) {
  if (!Map) return No;
  if (No < 0 || No >= Map->Count()) return 0;
  return Map->Get(No);
}
}  // namespace rvxmlcontent_detail

// The second test is needed because a mapped value, or with no map the file's own number, can lie
// outside the target's styles. The result is a valid index as long as there is one text style.
int TRVXMLReadContext::MapText(int StyleNo) const {
  const int r = MapThrough(TextMap, StyleNo);
  return r >= 0 && r < Style->TextStyles()->Count() ? r : 0;
}

// Works as MapText does, with paragraph 0 as the fallback.
int TRVXMLReadContext::MapPara(int ParaNo) const {
  const int r = MapThrough(ParaMap, ParaNo);
  return r >= 0 && r < Style->ParaStyles()->Count() ? r : 0;
}

// Gives -1 and not 0 for a number outside the map, because a marker can do without a list style.
// The result is not compared with the target's collection, so the caller has to do that.
int TRVXMLReadContext::MapList(int ListNo) const {
  if (!ListMap) return ListNo;
  if (ListNo < 0 || ListNo >= ListMap->Count()) return -1;
  return ListMap->Get(ListNo);
}

TRVUnicodeString RVXMLItemText(TXMLTag* Node) {
  // The attribute wins over the element's value. RVXMLWriteItemText uses it when the element has
  // children.
  if (TXMLAttr* a = Node->Attr.FindAttrOfName("itemtext")) return a->Value;
  // Spaces alone beside child elements are taken for layout of the XML and not for text. In an
  // element without children the same spaces are the item's text and are kept.
  if (Node->Items.Count() > 0 && Node->Value.find_first_not_of(u" ") == TRVUnicodeString::npos) return {};
  return Node->Value;
}

// Call this after the children have been added, because their number decides between the attribute
// and the value.
void RVXMLWriteItemText(TXMLTag* Node, const TRVUnicodeString& Text) {
  if (Text.empty()) return;
  if (Node->Items.Count() > 0)
    RVXMLAddAttr(Node, "itemtext", Text);
  else
    Node->Value = Text;
}

// ---- common attributes ----

void RVXMLWriteCommonAttrs(TXMLTag* Node, TCustomRVData* RVData, int ItemNo, const TRVXMLWriteContext& Ctx) {
  TCustomRVItemInfo* item = RVData->GetItem(ItemNo);
  if (!item->Tag.empty()) RVXMLAddAttr(Node, "tag", item->Tag);
  if (!item->Hint.empty()) RVXMLAddAttr(Node, "hint", item->Hint);
  // An item that continues the previous one writes no paragraph style, since AddItemFromXML copies
  // the paragraph from the item before it.
  if (item->GetSameAsPrev())
    RVXMLAddAttr(Node, "br", u"0");
  else if (item->ParaNo != Ctx.Default.ParaNo) {
    if (Ctx.UseStyleNames && item->ParaNo >= 0 && item->ParaNo < Ctx.Style->ParaStyles()->Count())
      RVXMLAddAttr(Node, "parastyle", Ctx.Style->ParaStyles()->GetInfo(item->ParaNo)->StyleName);
    else
      RVXMLAddIntAttr(Node, "parastyleno", item->ParaNo);
  }
  // Left out for a continuing item, for which AddItemFromXML would clear the option anyway.
  if (item->GetBR() && !item->GetSameAsPrev()) RVXMLAddAttr(Node, "newpara", u"0");
  if (item->GetClearLeft()) RVXMLAddAttr(Node, "clearleft", u"1");
  if (item->GetClearRight()) RVXMLAddAttr(Node, "clearright", u"1");
}

bool RVXMLReadCommonAttr(const TRVAnsiString& Name, const TRVUnicodeString& Value, TCustomRVItemInfo* Item,
                         bool NonText, const TRVXMLReadContext& Ctx) {
  // True tells the caller that the attribute is used up, so its own tests can be skipped.
  if (Name == "tag")
    Item->Tag = Value;
  else if (Name == "tagnumber")
    Item->Tag = Value == u"0" ? TRVUnicodeString() : Value;
  else if (Name == "parastyleno") {
    Item->ParaNo = RVXMLReadInt(Value, Item->ParaNo);
    // Tells RVXMLFinishParaNo whether ParaNo is a number of the file or already one of the target.
    // The later of the two attributes wins, so each one sets the flag.
    Ctx.ParaByName = false;
  } else if (Name == "parastyle") {
    // A name that the target lacks stores -1, which RVXMLFinishParaNo replaces by the default
    // paragraph style.
    Item->ParaNo = StyleIndexByName(Ctx.Style->ParaStyles(), Value);
    Ctx.ParaByName = Item->ParaNo >= 0;
  } else if (Name == "hint")
    Item->Hint = Value;
  else if (Name == "clearleft")
    Item->SetClearLeft(Value != u"0");
  else if (Name == "clearright")
    Item->SetClearRight(Value != u"0");
  else if (Name == "br") {
    // The value is the reverse of the option: "0" joins the item to the previous one, and any
    // other value separates them.
    if (Value == u"0")
      Item->ItemOptions.Include(rvioSameAsPrev);
    else
      Item->ItemOptions.Exclude(rvioSameAsPrev);
  } else if (Name == "newpara") {
    // Reversed in the same way: "0" sets the option.
    if (Value == u"0")
      Item->ItemOptions.Include(rvioBR);
    else
      Item->ItemOptions.Exclude(rvioBR);
  } else if (NonText && (Name == "deleteprotect" || Name == "hidden")) {
    // Allowed because callers pass NonText as true only for items of classes derived from this
    // one.
    auto* n = static_cast<TRVNonTextItemInfo*>(Item);
    RVXMLReadFlag(Value, Name == "hidden" ? n->Hidden : n->DeleteProtect);
  } else
    return false;
  return true;
}

void RVXMLFinishParaNo(TCustomRVItemInfo* Item, const TRVXMLReadContext& Ctx) {
  // Call once for each item after its attributes. A paragraph style found by name is the target's
  // own and must not be mapped, and clearing the flag stops it from affecting the next item.
  if (Ctx.ParaByName) {
    Ctx.ParaByName = false;
    return;
  }
  // -1 stands for no style given. The default that replaces it is a number of the file, so it is
  // mapped in the next line as well.
  if (Item->ParaNo == -1) Item->ParaNo = Ctx.Default->ParaNo;
  Item->ParaNo = Ctx.MapPara(Item->ParaNo);
}

void RVXMLWriteCheckpoint(TXMLTag* Parent, TCustomRVData* RVData, int ItemNo) {
  TRVCPInfo* cp = RVData->GetItem(ItemNo)->Checkpoint;
  if (!cp) return;
  // Added behind the item's element, because ReadCheckElement attaches it to the item read last.
  TXMLTag* n = RVXMLAddChild(Parent, "check");
  if (!cp->Tag.empty()) RVXMLAddAttr(n, "tag", cp->Tag);
  // The reader assumes that the event is raised, so only the opposite is written.
  if (!cp->RaiseEvent) RVXMLAddAttr(n, "vis", u"0");
  n->Value = cp->Name;
}

// ---- content ----

void WriteContentToXML(TCustomRVData* RVData, TXMLTag* Node, const TRVXMLWriteContext& Context, bool SaveDefault,
                       TXMLStreamWriter* Out) {
  const TViroZereXMLStyle& d = Context.Default;
  // The element appears only when some default differs from a new style object. Once it does,
  // "valign" is written in any case and the others only when they differ from the values tested
  // here.
  if (SaveDefault && !(d == TViroZereXMLStyle())) {
    TXMLTag* n = RVXMLAddChild(Node, "default");
    if (d.StyleNo != 0) RVXMLAddIntAttr(n, "textstyleno", d.StyleNo);
    if (d.ParaNo != 0) RVXMLAddIntAttr(n, "parastyleno", d.ParaNo);
    RVXMLAddAttr(n, "valign", RVXMLVAlignName(d.VAlign));
    if (d.BreakColor != clNone) RVXMLAddColorAttr(n, "breakcolor", d.BreakColor);
    if (d.BreakWidth != 1) RVXMLAddIntAttr(n, "breakwidth", d.BreakWidth);
  }
  const int count = RVData->ItemCount();
  if (count == 0) return;
  // A single empty text item with plain style, first paragraph style, no checkpoint and no tag is
  // written as no items at all. A positive EmptyWidth in text style 0 makes it count as content.
  if (count == 1) {
    TCustomRVItemInfo* only = RVData->GetItem(0);
    if (only->StyleNo >= 0 && RVData->GetItemTextW(0).empty() && only->ParaNo == 0 && !only->Checkpoint &&
        RVData->GetActualStyle(only) == 0 && Context.Style->TextStyles()->Count() > 0 &&
        Context.Style->TextStyles()->Items(0)->EmptyWidth <= 0 && only->Tag.empty())
      return;
  }
  for (int i = 0; i < count; ++i) {
    RVData->PrefetchItemsAhead(i);
    TCustomRVItemInfo* item = RVData->GetItem(i);
    // Stands before its item: the reader remembers the break and gives it to the next item it
    // adds.
    if (item->GetPageBreakBefore()) RVXMLAddChild(Node, "pagebreak");
    if (item->StyleNo >= 0) {  // text, that of the paragraph's style included
      // With a writer the element is sent out before the text can change, so it may point at the
      // document's own text. Without one the text is copied.
      WriteTextItem(Node, RVData, i, Context, Out != nullptr);
      // By now the item's element, line breaks and checkpoint are complete, so they can be written
      // and freed, and the tree does not grow with the document.
      if (Out) Out->WriteFinished(Node);
      continue;
    }
    // For a non-text item only its first drawn piece counts: a break is saved when that starts a
    // new line although the item continues the previous one.
    if (Context.SaveLineBreaks && item->GetSameAsPrev()) {
      if (auto* fd = RVData->AsFormattedData()) {
        int first = -1;
        fd->Item2FirstDrawItem(i, first);
        if (first >= 0 && fd->DrawItems->Get(first)->FromNewLine) RVXMLAddChild(Node, "linebreak");
      }
    }
    // The result is not used, so an item of unknown kind is left out and the rest is still
    // written.
    WriteItemElement(Node, RVData, i, Context);
    if (Out) Out->WriteFinished(Node);
  }
}

bool ReadContentFromXML(TXMLTag* Node, TRVXMLReadContext& Context) {
  if (!Node) return false;
  // Nested documents are read by recursion, so the depth is checked before anything is taken from
  // this one.
  if (Context.Depth > RVXMLMaxDocumentDepth) {
    RVNoteReadRefusal(TRVReadRefusal::TooDeep);
    throw EViroZereXMLError(u"Documents nested too deeply");
  }
  std::unique_ptr<TViroZereXMLStyle> own;
  // Only a content element read without inherited defaults makes its own. The first "default"
  // child is read ahead, so it also applies to items that stand before it.
  if (!Context.Default) {
    own = std::make_unique<TViroZereXMLStyle>();
    Context.Default = own.get();
    if (TXMLTag* d = Node->Items.FindTagOfName("default")) ReadDefaultElement(d, *own, Context.Style);
  }
  // Items are added in the order of the elements. "linebreak" is recognized and skipped, so that
  // it does not reach the handler for unknown tags.
  for (int i = 0; i < Node->Items.Count(); ++i) {
    TXMLTag* child = Node->Items.Get(i);
    const TRVAnsiString name = RVXMLLowerName(child->Name);
    // An element can be given up before RVXMLFinishParaNo clears the flag, such as a picture
    // without data. The next element must not inherit it.
    Context.ParaByName = false;
    if (name == "text" || name == "utext")
      ReadTextElement(child, Context);
    else if (name == "check")
      ReadCheckElement(child, Context);
    else if (name == "image")
      ReadPictureElement(child, Context, false);
    else if (name == "hotimage")
      ReadPictureElement(child, Context, true);
    else if (name == "break")
      ReadBreakElement(child, Context);
    else if (name == "bullet")
      ReadBulletElement(child, Context, false);
    else if (name == "hotspot")
      ReadBulletElement(child, Context, true);
    else if (name == "control")
      ReadControlElement(child, Context);
    else if (name == "marker")
      ReadMarkerElement(child, Context);
    else if (name == "tab")
      ReadTabElement(child, Context);
    else if (name == "label")
      ReadLabelLikeElement<TRVLabelItemInfo>(child, Context);
    else if (name == "pagenumber")
      ReadLabelLikeElement<TRVPageNumberItemInfo>(child, Context);
    else if (name == "pagecount")
      ReadLabelLikeElement<TRVPageCountItemInfo>(child, Context);
    else if (name == "seq")
      ReadLabelLikeElement<TRVSeqItemInfo>(child, Context);
    else if (name == "footnote")
      ReadLabelLikeElement<TRVFootnoteItemInfo>(child, Context);
    else if (name == "endnote")
      ReadLabelLikeElement<TRVEndnoteItemInfo>(child, Context);
    else if (name == "noteref")
      ReadLabelLikeElement<TRVNoteReferenceItemInfo>(child, Context);
    else if (name == "sidenote")
      ReadLabelLikeElement<TRVSidenoteItemInfo>(child, Context);
    else if (name == "textbox")
      ReadLabelLikeElement<TRVTextBoxItemInfo>(child, Context);
    else if (name == "table")
      RVXMLReadTable(child, Context);
    else if (name == "default") {
      // A "default" element met on the way changes the defaults for the items after it. In a
      // nested document it has no effect.
      if (own) ReadDefaultElement(child, *own, Context.Style);
    } else if (name == "pagebreak")
      Context.PageBreakPending = true;
    else if (name == "linebreak")
      ;
    else if (Context.UnknownTag) {
      const int before = Context.RVData->ItemCount();
      Context.UnknownTag(child, Context.RVData, Context.InsertIndex);
      // The handler inserts into the document itself, and a changed item count moves the insertion
      // point by one. It is therefore expected to add at most one item.
      if (Context.RVData->ItemCount() != before) ++Context.InsertIndex;
    }
  }
  // A page break after the last item has no item to go to and must not stay in the context.
  Context.PageBreakPending = false;
  // own is destroyed on return while the context lives on, so the pointer to it has to be cleared.
  if (own) Context.Default = nullptr;
  return true;
}

// Settles the options that depend on the item's neighbor, inserts it at InsertIndex and moves the
// index on. Ownership passes to this call in any case, and the first item may be deleted or
// absorbed, so a caller's own pointer proves nothing until it is found in the document.
void AddItemFromXML(const TRVUnicodeString& Text, std::unique_ptr<TCustomRVItemInfo> Item, TRVXMLReadContext& Context) {
  TCustomRVData* doc = Context.RVData;
  Item->BeforeLoading(rvlfOther);
  // The break stays pending until an item really arrives here, so an element that adds nothing
  // does not use it up.
  if (Context.PageBreakPending) {
    Item->ItemOptions.Include(rvioPageBreakBefore);
    Context.PageBreakPending = false;
  }
  // An item of full width shares no line with a neighbor, so the join is undone when either this
  // item or the one before it is of that kind.
  const bool fullWidth = Item->GetBoolValue(rvbpFullWidth);
  if (doc->ItemCount() > 0 && Context.InsertIndex > 0) {
    TCustomRVItemInfo* prev = doc->GetItem(Context.InsertIndex - 1);
    if (prev->GetBoolValue(rvbpFullWidth) || fullWidth)
      Item->ItemOptions.Exclude(rvioSameAsPrev);
    else if (Item->GetSameAsPrev())
      Item->ParaNo = prev->ParaNo;
  } else {
    // With nothing before it the item cannot continue anything, whatever the file says.
    Item->ItemOptions.Exclude(rvioSameAsPrev);
  }
  // Must follow the block above, which settles whether the item continues the previous one. A
  // continuing item cannot begin a page.
  if (Item->GetSameAsPrev()) Item->ItemOptions.Exclude(rvioPageBreakBefore);
  // A last check on the number, which may come from the previous item or from the target's style
  // names. The default is mapped first, being a number of the file.
  if (Item->ParaNo < 0 || Item->ParaNo >= Context.Style->ParaStyles()->Count())
    Item->ParaNo = Context.MapPara(Context.Default->ParaNo);
  if (fullWidth) Item->ItemOptions.Exclude(rvioBR);
  if (Item->GetSameAsPrev()) Item->ItemOptions.Exclude(rvioBR);
  // A copy, because the calls below take the text by reference and it is moved at the end, while
  // Text still belongs to the XML node.
  TRVUnicodeString text = Text;
  if (Context.FirstItemPending) {
    bool fullReformat = false;
    int newListNo = -1;
    TCustomRVItemInfo* p = Item.release();
    // The call may move the index, so it works on a local copy that is stored only when an item
    // remains.
    int index = Context.InsertIndex;
    if (!doc->InsertFirstRVFItem(index, text, p, Context.Inserting, fullReformat, newListNo)) {
      // The insertion was refused, and the item released above has no other owner.
      delete p;
      return;
    }
    Context.FullReformat = Context.FullReformat || fullReformat;
    // A null pointer after success means that no separate item remains. FirstItemPending stays
    // set, so the next item is again handled as the first.
    if (!p) return;
    Context.InsertIndex = index;
    if (p->GetBoolValue(rvbpIsNote)) doc->AfterReadNote(doc, Context.InsertIndex);
    p->AfterLoading(rvlfOther);
    // Recorded before the index moves on, as ReadDocument returns it to its caller as the place of
    // the first new item.
    Context.FirstItemIndex = Context.InsertIndex;
    ++Context.InsertIndex;
    Context.FirstItemPending = false;
    return;
  }
  TCustomRVItemInfo* raw = Item.get();
  // The order counts: Inserting gets the text before it is stored and before the item is in the
  // list, and Inserted follows once the item has its index.
  raw->Inserting(doc, text, true);
  raw->ItemText = std::move(text);
  // From here the document's list owns the item, and raw serves only to reach it.
  doc->GetItems()->Insert(Context.InsertIndex, Item.release());
  raw->Inserted(doc, Context.InsertIndex);
  doc->DoOnAddSpecialItem(Context.InsertIndex);
  if (raw->GetBoolValue(rvbpIsNote)) doc->AfterReadNote(doc, Context.InsertIndex);
  if (!dynamic_cast<TRVTableCellData*>(doc)) raw->AfterLoading(rvlfOther);
  ++Context.InsertIndex;
  // Counts only items after the first, since the branch for the first item returns before this
  // line.
  ++Context.ItemsAdded;
}
