// The attribute-styled HTML writer of documents (font, b, i, u, s, sub, sup, align and bgcolor; no
// style sheet) and the pieces both HTML writers share: hyperlink tags, checkpoint anchors, the text
// of text items, background pictures and the notes section.
#include "formats/html/RVHTMLWrite.h"

#include "engine/document/RVHTMLPieces.h"

#include <unistd.h>

#include <filesystem>
#include <set>
#include <system_error>

#include "engine/document/CustomRVData.h"
#include "engine/document/RVDataRootTypes.h"
#include "engine/document/RVDocParams.h"
#include "engine/document/RVFormatWriters.h"
#include "engine/document/RVLayoutInfo.h"
#include "engine/document/RVMarkerItem.h"
#include "engine/document/RVNoteItems.h"
#include "engine/document/RVSeqItem.h"
#include "engine/foundation/RVClasses.h"
#include "engine/foundation/RVError.h"
#include "engine/foundation/RVFileFuncs.h"
#include "engine/foundation/RVFuncs.h"
#include "engine/foundation/RVSafeSave.h"
#include "engine/foundation/RVStrFuncs.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVStyle.h"
#include "platform/base/Classes.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/ImageList.h"

namespace rvhtmlwrite_detail {

// Both helpers write through RVWriteAnsiX and differ in its last flag, which ends the text with a
// line break. PutLine with empty text therefore writes a bare line break.
void Put(TStream* Stream, const TRVAnsiString& s) { RVWriteAnsiX(Stream, s, false); }
void PutLine(TStream* Stream, const TRVAnsiString& s) { RVWriteAnsiX(Stream, s, true); }

TRVAnsiString Narrow(const TRVUnicodeString& s) { return UnicodeToUtf8(s); }

// Code that a handler supplies is HTML already: only its encoding changes.
TRVAnsiString EncodeCode(const TRVUnicodeString& Code, const TRVSaveOptions& SaveOptions, TRVStyle* Style) {
  return EncodeTextForStyleSheet(Code, SaveOptions, Style);
}

// The handler's code goes into the page as markup, without escaping. A document that has no event
// object gives an empty string, which callers write without harm.
TRVAnsiString ExtraCode(TCustomRVData* Doc, int Area, bool UseCSS, const TRVSaveOptions& SaveOptions) {
  TRVDataRootEvents* ev = Doc->GetRootEvents();
  if (!ev) return {};
  return EncodeCode(ev->GetExtraHTMLCode(Area, UseCSS), SaveOptions, Doc->GetRVStyle());
}

TRVAnsiString ParaCode(TCustomRVData* Doc, int ItemNo, bool Opening, bool UseCSS, const TRVSaveOptions& SaveOptions) {
  TRVDataRootEvents* ev = Doc->GetRootEvents();
  if (!ev) return {};
  return EncodeCode(ev->GetParaHTMLCode(Doc, ItemNo, Opening, UseCSS), SaveOptions, Doc->GetRVStyle());
}

// The result begins with a blank so that it can follow "<br" directly, and it is empty when
// neither side is cleared. Both sides give "all", the left side alone "left", the right side alone
// "right".
TRVAnsiString ClearAttr(TCustomRVItemInfo* Item, const TRVSaveOptions& SaveOptions) {
  const bool l = Item->GetClearLeft(), r = Item->GetClearRight();
  if (!l && !r) return {};
  return " clear=" + GetHTMLQuotedAttrValue(l && r ? "all" : l ? "left" : "right", SaveOptions);
}

// Attributes of a div or heading of the attribute writer.
TRVAnsiString ParaAttrs(TCustomRVData* Doc, TCustomRVItemInfo* Item, const TRVSaveOptions& SaveOptions) {
  // Builds the attributes with a leading blank before each, so they can be appended to a tag name.
  // The default alignment and an unset text direction add nothing. SaveHTMLBody relies on the
  // empty result to tell that a list item needs no surrounding div.
  TRVStyle* st = Doc->GetRVStyle();
  TParaInfo* p = st->ParaStyles()->Items(Item->ParaNo);
  TRVAnsiString a;
  switch (p->Alignment) {
    case rvaRight: a += " align=" + GetHTMLQuotedAttrValue("right", SaveOptions); break;
    case rvaCenter: a += " align=" + GetHTMLQuotedAttrValue("center", SaveOptions); break;
    case rvaJustify:
    case rvaDistribute: a += " align=" + GetHTMLQuotedAttrValue("justify", SaveOptions); break;
    default: break;
  }
  if (p->BiDiMode == rvbdLeftToRight) a += " dir=" + GetHTMLQuotedAttrValue("LTR", SaveOptions);
  if (p->BiDiMode == rvbdRightToLeft) a += " dir=" + GetHTMLQuotedAttrValue("RTL", SaveOptions);
  // HTML has no attribute for a page break, so it needs a style attribute. It is written under the
  // option that permits CSS for things other than text.
  if (SaveOptions.Contains(rvsoForceNonTextCSS) && Item->GetPageBreakBefore())
    a += " style=\"page-break-before: always;\"";
  return a;
}

// Zero means "not a heading" and selects a div in ParaOpenTag and ParaCloseTag. With an outline
// level of 2 that passes IsHeading(6), the paragraph becomes an h2.
int HeadingLevel(TCustomRVData* Doc, TCustomRVItemInfo* Item) {
  TParaInfo* p = Doc->GetRVStyle()->ParaStyles()->Items(Item->ParaNo);
  return p->IsHeading(6) ? p->OutlineLevel : 0;
}

// Opens the formatting of text style 0 again inside a heading. ParaCloseTag closes it with the
// same arguments before the heading's end tag, so the two must change together.
TRVAnsiString Style0OpenTags(TRVStyle* st, const TRVSaveOptions& SaveOptions) {
  TFontInfo* f0 = st->TextStyles()->Items(0);
  return Narrow(GetHTMLTextStyleOpenTags(f0, f0, false, SaveOptions));
}

// The result may hold more than one tag: a line break that clears side-aligned objects goes before
// the paragraph tag, and a heading is followed by the tags of style 0.
TRVAnsiString ParaOpenTag(TCustomRVData* Doc, TCustomRVItemInfo* Item, const TRVSaveOptions& SaveOptions) {
  const int level = HeadingLevel(Doc, Item);
  const TRVAnsiString tag = level > 0 ? "h" + std::to_string(level) : TRVAnsiString("div");
  TRVAnsiString r = "<" + tag + ParaAttrs(Doc, Item, SaveOptions) + ">";
  const TRVAnsiString clear = ClearAttr(Item, SaveOptions);
  // The break stands outside the paragraph, in the smallest font size to keep the extra line low.
  if (!clear.empty()) r = "<font size=1><br" + clear + GetHTMLEmptyTagEnd(SaveOptions) + "></font>" + r;
  if (level > 0) r += Style0OpenTags(Doc->GetRVStyle(), SaveOptions);
  return r;
}

// Must get the same item as ParaOpenTag did, because the heading level is worked out again from
// its paragraph style. Another item could give "</div>" for an opened "<h2>".
TRVAnsiString ParaCloseTag(TCustomRVData* Doc, TCustomRVItemInfo* Item, const TRVSaveOptions& SaveOptions) {
  const int level = HeadingLevel(Doc, Item);
  if (level == 0) return "</div>";
  TFontInfo* f0 = Doc->GetRVStyle()->TextStyles()->Items(0);
  (void)SaveOptions;
  return GetHTMLTextStyleCloseTags(f0, f0, false) + "</h" + std::to_string(level) + ">";
}

// A horizontal line opens no paragraph of its own in SaveHTMLBody, so no div or heading is put
// around it.
bool IsBreakLine(TCustomRVItemInfo* Item) { return Item->StyleNo == ItemKindHorizontalLine; }

}  // namespace rvhtmlwrite_detail

// ---- shared pieces of both writers --------------------------------------------------------------------

bool rvhtmlwriter::NextItemFromSpace(TCustomRVData& Data, int ItemNo) {
  // HTML shows a run of blanks as one. When "a " is followed by an item " b", the blanks meet at
  // the border of two items, so the text function has to be told about the next item. The last
  // item, an item on a new line and a non-text item (negative StyleNo) all give false.
  if (ItemNo + 1 >= Data.ItemCount()) return false;
  TCustomRVItemInfo* next = Data.GetItem(ItemNo + 1);
  if (!next->GetSameAsPrev() || next->StyleNo < 0) return false;
  const TRVUnicodeString& t = Data.GetItemTextW(ItemNo + 1);
  return !t.empty() && t[0] == u' ';
}

bool rvhtmlwriter::TextStyleFitsHTML(TCustomRVData& Data, int StyleNo) {
  return TextStyleFitsFormat(Data.GetRVStyle(), StyleNo, rvteoHTMLCode);
}

TRVAnsiString rvhtmlwriter::GetHTMLLinkOpenTag(TCustomRVData& Data, int ItemNo, const TRVAnsiString& ClassAttr,
                                               const TRVSaveOptions& SaveOptions) {
  // An empty result means "no link": SaveHTMLBody then writes no closing tag and looks for a hint
  // instead.
  TRVDataRootEvents* ev = Data.GetRootEvents();
  if (!ev) return {};
  TCustomRVItemInfo* item = Data.GetItem(ItemNo);
  TRVUnicodeString target, extras;
  // Has to run before the next line, which adds the item's JumpID to FFirstJumpNo to get the
  // number that the handler receives.
  Data.NumberPendingJumps();
  ev->WriteHyperlink(item->JumpID + Data.FFirstJumpNo, &Data, ItemNo, rvsfHTML, target, extras);
  if (target.empty() && extras.empty()) return {};
  const TRVAnsiString cls = ClassAttr.empty() ? TRVAnsiString() : " " + ClassAttr;
  // The extras are attribute text supplied by the handler, so they are converted to the output
  // encoding but not escaped as a value.
  const TRVAnsiString ext =
      extras.empty() ? TRVAnsiString() : " " + EncodeTextForStyleSheet(extras, SaveOptions, Data.GetRVStyle());
  // Extras without a target still make an anchor, but one without href.
  if (target.empty()) return "<a" + cls + ext + ">";
  // With the option, the target is taken as the handler gave it; otherwise EncodeUrlText prepares
  // it first.
  TRVUnicodeString url = Data.GetOptions().Contains(rvoPercentEncodedURL) ? target : EncodeUrlText(target);
  // The target is an attribute value: markup characters and quotes never end it.
  return "<a" + cls + " href=\"" + RVHTMLEncodeAttr(url, SaveOptions) + "\"" + ext + ">";
}

void rvhtmlwriter::SaveHTMLCheckpoint(TCustomRVData& /*Data*/, TStream* Stream, TRVCPInfo* CP,
                                      const TRVSaveOptions& SaveOptions, bool LineStart, const TRVUnicodeString& Prefix,
                                      int& Counter) {
  using namespace rvhtmlwrite_detail;
  // Items without a checkpoint pass null here. Nothing is written then and the counter stays as it
  // is, so callers need no test of their own.
  if (!CP) return;
  if (LineStart) PutLine(Stream, {});
  TRVUnicodeString name;
  // A checkpoint's own name is used when the option asks for it and the name is not empty;
  // otherwise the name is the prefix and the counter.
  if (SaveOptions.Contains(rvsoUseCheckpointsNames) && !CP->Name.empty())
    name = CP->Name;
  else
    name = (Prefix.empty() ? TRVUnicodeString(u"ViroZereCheckpoint") : Prefix) + IntToStr(Counter);
  PutLine(Stream, "<a name=\"" + RVHTMLEncodeAttr(name, SaveOptions) + "\"></a>");
  // Named checkpoints count too. With names in use, an unnamed checkpoint, one named "Intro" and
  // another unnamed one become ViroZereCheckpoint0, Intro and ViroZereCheckpoint2.
  ++Counter;
}

TRVAnsiString rvhtmlwriter::GetTextItemHTML(TCustomRVData& Data, const TRVUnicodeString& Path, int ItemNo,
                                            const TRVSaveOptions& SaveOptions) {
  // A handler gets the first chance to supply the item's output, then comes the blank paragraph,
  // then the usual conversion of the text.
  TCustomRVItemInfo* item = Data.GetItem(ItemNo);
  TRVStyle* st = Data.GetRVStyle();
  const int ts = Data.GetActualStyle(item);
  TFontInfo* f = st->TextStyles()->Items(ts);
  if (TRVDataRootEvents* ev = Data.GetRootEvents(); ev && ev->OnSaveItemToFile) {
    TRVUnicodeString text = Data.GetItemTextW(ItemNo);
    // What the handler returns is taken as finished HTML: it is encoded as UTF-8 or in the code
    // page of the text style, but its markup characters are not escaped.
    if (ev->SaveItemToFile(Path, &Data, ItemNo, rvsfHTML, text))
      return EncodeTextUTF8OrCodePage(text, SaveOptions.Contains(rvsoUTF8), Data.GetStyleCodePage(ts));
  }
  const TRVUnicodeString& text = Data.GetItemTextW(ItemNo);
  // An empty text item that is alone in its paragraph gets a line break, since a div without
  // content has no height and the blank line would vanish. An empty item with neighbours in the
  // paragraph does not need it.
  if (text.empty() && !item->GetSameAsPrev() && (ItemNo + 1 == Data.ItemCount() || Data.IsParaStart(ItemNo + 1)))
    return "<br" + GetHTMLEmptyTagEnd(SaveOptions) + ">";
  return MakeHTMLTextForFont(text, f->Options.Contains(rvteoHTMLCode), NextItemFromSpace(Data, ItemNo), f->FontName,
                             SaveOptions.Contains(rvsoUTF8), false, true);
}

TRVUnicodeString rvhtmlwriter::SaveBackgroundToHTML(TCustomRVData& Data, TGraphic* Bitmap, TColor Color,
                                                    bool OverrideImages, int& imgSaveNo,
                                                    const TRVUnicodeString& ImagesPrefix,
                                                    const TRVUnicodeString& Path) {
  TRVUnicodeString name;
  bool doDefault = true;
  // The item number -1 tells the handler that the picture belongs to no item. The handler may set
  // the name and clear doDefault, and then no picture is saved here.
  if (TRVDataRootEvents* ev = Data.GetRootEvents()) ev->HTMLSaveImage(&Data, -1, Path, Color, name, doDefault);
  if (doDefault)
    name = Data.DoSavePicture(rvsfHTML, &Data, -1, ImagesPrefix, Path, imgSaveNo, OverrideImages, Color, Bitmap);
  // The name becomes part of a URL, where the separator is a slash.
  return BackslashesToSlashes(name);
}

void rvhtmlwriter::SaveHTMLNotes(TCustomRVData& Data, TStream* Stream, int NoteKind, bool UseCSS,
                                 const TRVUnicodeString& Path, const TRVUnicodeString& ImagesPrefix, int& imgSaveNo,
                                 TColor Color, const TRVSaveOptions& SaveOptions, TRVList* Bullets,
                                 TRVHTMLListCSSList* ListBullets) {
  using namespace rvhtmlwrite_detail;
  // SaveHTMLBody calls this method at its end, and this method calls SaveHTMLBody for the text of
  // each note. Stopping at note documents ends that recursion, and stopping at documents without
  // rvflRoot keeps nested ones from writing a section of their own.
  if (!Data.GetFlags().Contains(rvflRoot) || dynamic_cast<TRVNoteData*>(&Data)) return;
  TRVSeqList* list = Data.GetSeqList(false);
  if (!list) return;
  std::vector<TCustomRVNoteItemInfo*> notes;
  // Notes keep the order of the sequence list. Items of the wanted kind that have no document are
  // passed over.
  for (int i = 0; i < list->Count(); ++i)
    if (list->Items(i)->StyleNo == NoteKind)
      if (auto* n = dynamic_cast<TCustomRVNoteItemInfo*>(list->Items(i)); n && n->GetDocument()) notes.push_back(n);
  // Leaving before the rule is written keeps a document without notes of this kind free of a stray
  // line.
  if (notes.empty()) return;
  TRVAnsiString colorAttr;
  // The colour of the rule goes into a style attribute where CSS may be used, and into the color
  // attribute otherwise.
  if (UseCSS || SaveOptions.Contains(rvsoForceNonTextCSS))
    colorAttr = "style=\"color: " + GetHTMLColorStr(clSilver, false) + "; border-width: 0px\"";
  else
    colorAttr = "color=" + GetHTMLColorStr(clSilver, true);
  PutLine(Stream, "<hr " + GetHTMLBoolAttr("noshade", SaveOptions) + " " + colorAttr +
                      " width=\"30%\" align=\"left\" size=\"2\" " + GetHTMLEmptyTagEnd(SaveOptions) + ">");
  // A note is a fragment inside a page that is already open, so the options name the middle part
  // and drop the first and last ones.
  TRVSaveOptions bodyOptions = SaveOptions;
  bodyOptions.Include(rvsoMiddleOnly).Exclude(rvsoFirstOnly).Exclude(rvsoLastOnly);
  for (TCustomRVNoteItemInfo* n : notes) {
    // The anchor comes before the note's text, so that a link to this name lands at the start of
    // the note.
    PutLine(Stream, "<a name=\"" + RVHTMLEncodeAttr(Data.GetNoteHTMLAnchorName(n), SaveOptions) + "\"></a>");
    TCustomRVData* doc = n->GetDocument();
    if (UseCSS) {
      // SaveHTMLBodyEx takes the current colour by reference. A fresh copy for each note means
      // that a change made while writing one note does not carry over to the next.
      TColor cur = Color;
      SaveHTMLBodyEx(*doc, Stream, Path, ListBullets, Bullets, imgSaveNo, cur, Color, bodyOptions, {}, ImagesPrefix);
    } else {
      SaveHTMLBody(*doc, Stream, Path, Bullets, imgSaveNo, Color, bodyOptions, ImagesPrefix);
    }
  }
}

// ---- the attribute writer -------------------------------------------------------------------------------

bool rvhtmlwriter::SaveHTMLToStream(TCustomRVData& Data, TStream* Stream, const TRVUnicodeString& Path,
                                    TRVList* Bullets, TObject* Background, int Bottom, int Right, int Top, int Left,
                                    int& imgSaveNo, TColor Color, const TRVSaveOptions& SaveOptions,
                                    const TRVUnicodeString& ImagesPrefix, const TRVUnicodeString& Title) {
  using namespace rvhtmlwrite_detail;
  // Runs before any item is read and even before the style check, so the document is prepared also
  // when the save then returns false.
  Data.DoBeforeSaving();
  TRVStyle* st = Data.GetRVStyle();
  if (!st) return false;
  try {
    // The three flags split a page so that several calls can build it. With none of the options,
    // all three parts are written; rvsoFirstOnly gives the head alone, rvsoMiddleOnly the body
    // content alone and rvsoLastOnly the end alone.
    const bool head = !SaveOptions.Contains(rvsoMiddleOnly) && !SaveOptions.Contains(rvsoLastOnly);
    const bool body = !SaveOptions.Contains(rvsoFirstOnly) && !SaveOptions.Contains(rvsoLastOnly);
    const bool end = !SaveOptions.Contains(rvsoFirstOnly) && !SaveOptions.Contains(rvsoMiddleOnly);
    if (head) {
      // Without UTF-8 the character set comes from text style 0. If it has no name, neither the
      // XML encoding nor the meta tag below is written.
      const TRVAnsiString charset = SaveOptions.Contains(rvsoUTF8)
                                        ? TRVAnsiString("UTF-8")
                                        : GetHTMLCharsetName(st->TextStyles()->Items(0)->Charset);
      if (SaveOptions.Contains(rvsoXHTML)) {
        PutLine(Stream,
                "<?xml version=\"1.0\"" + (charset.empty() ? TRVAnsiString() : " encoding=\"" + charset + "\"") + "?>");
        // The entities the text uses ("&nbsp;") exist in XML only through the XHTML document type.
        PutLine(Stream,
                "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
                "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">");
        PutLine(Stream, "<html xmlns=\"http://www.w3.org/1999/xhtml\"><head><title>" +
                            RVHTMLEncodeText(Title, SaveOptions) + "</title>");
      } else {
        PutLine(Stream, "<html><head><title>" + RVHTMLEncodeText(Title, SaveOptions) + "</title>");
      }
      if (!charset.empty())
        PutLine(Stream, "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" + charset + "\"" +
                            GetHTMLEmptyTagEnd(SaveOptions) + ">");
      Put(Stream, ExtraCode(&Data, rv_thms_Head, false, SaveOptions));
      PutLine(Stream, "</head>");
      // The body tag stays open over the next statements, which add attributes to it. The line
      // with the margins writes the closing bracket, so anything placed between must be an
      // attribute with a leading blank.
      Put(Stream, "<body");
      if (Color != clNone) Put(Stream, " bgcolor=" + GetHTMLColorStr(Color, true));
      // A null Background or an object of another kind makes the cast give null, and the page gets
      // no background picture.
      if (auto* bg = dynamic_cast<IRVFBackground*>(Background)) {
        TGraphic* image = bg->GetRVFBackgroundImage();
        const int style = bg->GetRVFBackgroundStyle();
        if (style != 0 && image && !image->GetEmpty()) {
          const TRVUnicodeString name = SaveBackgroundToHTML(
              Data, image, Color, SaveOptions.Contains(rvsoOverrideImages), imgSaveNo, ImagesPrefix, Path);
          // An empty name means there is no picture to refer to, so both background attributes are
          // left out.
          if (!name.empty()) {
            Put(Stream, " background=\"" + RVHTMLEncodeAttr(name, SaveOptions) + "\"");
            if (style != 3 /* tiled and scrolled */)
              Put(Stream, " bgproperties=" + GetHTMLQuotedAttrValue("fixed", SaveOptions));
          }
        }
      }
      if (const TRVAnsiString extra = ExtraCode(&Data, rv_thms_BodyAttribute, false, SaveOptions); !extra.empty())
        Put(Stream, " " + extra);
      // The margins come as Bottom, Right, Top, Left in the parameter list but are written in
      // another order. All four are int, so the compiler would not notice a swap.
      PutLine(Stream, " leftmargin=" + GetHTMLIntAttrValue(Left, SaveOptions) +
                          " topmargin=" + GetHTMLIntAttrValue(Top, SaveOptions) +
                          " rightmargin=" + GetHTMLIntAttrValue(Right, SaveOptions) +
                          " bottommargin=" + GetHTMLIntAttrValue(Bottom, SaveOptions) + ">");
      Put(Stream, ExtraCode(&Data, rv_thms_Body, false, SaveOptions));
    }
    if (body) {
      TCustomRVData* header = nullptr;
      TCustomRVData* footer = nullptr;
      if (SaveOptions.Contains(rvsoHeaderFooter) && Data.GetFlags().Contains(rvflRoot))
        if (TRVDataRootProperties* rp = Data.GetRootProperties()) {
          TRVDocParameters* dp = Data.GetDocParameters(false);
          // The page gets one header and one footer. With a title page they are numbers 0 and 3,
          // otherwise 2 and 5.
          const bool title = dp && dp->TitlePage;
          header = rp->GetHeaderFooter(title ? 0 : 2);
          footer = rp->GetHeaderFooter(title ? 3 : 5);
          // An empty header or footer is treated as a missing one, which also saves the clearing
          // break that would separate it from the body.
          if (header && header->IsEmpty()) header = nullptr;
          if (footer && footer->IsEmpty()) footer = nullptr;
        }
      // Header and footer are written as fragments of the page, without the request for headers
      // and footers of their own.
      TRVSaveOptions hfOptions = SaveOptions;
      hfOptions.Include(rvsoMiddleOnly).Exclude(rvsoFirstOnly).Exclude(rvsoLastOnly).Exclude(rvsoHeaderFooter);
      const TRVAnsiString clearLine =
          "<br clear=" + GetHTMLQuotedAttrValue("all", SaveOptions) + GetHTMLEmptyTagEnd(SaveOptions) + ">";
      if (header) {
        SaveHTMLBody(*header, Stream, Path, Bullets, imgSaveNo, Color, hfOptions, ImagesPrefix);
        // The break ends the effect of pictures aligned to a side, so that one in the header does
        // not push the body text aside. The footer gets the same break before it.
        PutLine(Stream, clearLine);
      }
      // Header, body and footer share imgSaveNo by reference, so picture numbering runs on from
      // one to the next.
      SaveHTMLBody(Data, Stream, Path, Bullets, imgSaveNo, Color, SaveOptions, ImagesPrefix);
      if (footer) {
        PutLine(Stream, clearLine);
        SaveHTMLBody(*footer, Stream, Path, Bullets, imgSaveNo, Color, hfOptions, ImagesPrefix);
      }
    }
    if (end) {
      Put(Stream, ExtraCode(&Data, rv_thms_End, false, SaveOptions));
      PutLine(Stream, "</body></html>");
    }
    return true;
  } catch (...) {
    // Must be called inside the handler, where the current exception can still be rethrown. The
    // errors it lets pass turn into a false result.
    RVRethrowUnlessDataError();
    return false;
  }
}

void rvhtmlwriter::SaveHTMLBody(TCustomRVData& Data, TStream* Stream, const TRVUnicodeString& Path, TRVList* Bullets,
                                int& imgSaveNo, TColor Color, const TRVSaveOptions& SaveOptions,
                                const TRVUnicodeString& ImagesPrefix) {
  using namespace rvhtmlwrite_detail;
  TRVStyle* st = Data.GetRVStyle();
  std::unique_ptr<TRVList> ownBullets;
  int progress = 0;
  bool progressStarted = false;
  // A call without Bullets counts as the outermost one: it makes the list and reports progress.
  // Bullets is not null from here on, so the notes saved at the end reuse the list and start no
  // second progress.
  if (!Bullets) {
    ownBullets = std::make_unique<TRVList>();
    Bullets = ownBullets.get();
    progressStarted = Data.SaveProgressInit(progress, Data.ItemCount(), rvloHTMLWrite);
  }
  // The destructor reports the end of the progress also when an exception leaves the method. It
  // stays silent if the progress was not started.
  struct TProgressEnd {
    TCustomRVData* Doc;
    bool Active;
    ~TProgressEnd() {
      if (Active) Doc->SaveProgressDone(rvloHTMLWrite);
    }
  } progressEnd{&Data, progressStarted};

  TFontInfo* f0 = st->TextStyles()->Items(0);
  // With rvsoDefault0Style the body is not wrapped in the tags of text style 0. The same flag
  // governs the closing tags near the end, so the two stay paired.
  const bool wrap0 = !SaveOptions.Contains(rvsoDefault0Style);
  if (wrap0) PutLine(Stream, Narrow(GetHTMLTextStyleOpenTags(f0, f0, false, SaveOptions)));
  const bool utf8 = SaveOptions.Contains(rvsoUTF8);
  TRVDataRootEvents* ev = Data.GetRootEvents();
  const bool saveHook = ev && ev->OnSaveItemToFile;

  // At most one of paraOpen and inListItem is true at a time: a new paragraph closes whichever is
  // set before it opens its own.
  bool paraOpen = false;
  int paraItemNo = -1;  // the item that opened the paragraph
  // Holds the last marker written as a list item. It stays set after that item is closed, because
  // the surrounding list tags remain open until closeLists or the next marker deals with them.
  TRVMarkerItemInfo* openMarker = nullptr;
  int markerItemNo = -1;
  // Remembers that the open list item sits in a div, so that closeListItem writes a matching end
  // tag.
  bool listDiv = false;
  int cpCounter = 0;

  auto closeListItem = [&](int itemNo) {
    PutLine(Stream, listDiv ? "</li></div>" : "</li>");
    Put(Stream, ParaCode(&Data, itemNo, false, false, SaveOptions));
    listDiv = false;
  };
  auto closeLists = [&] {
    // Going from the marker's level to -1, one below level 0, closes the list at all its depths.
    // Clearing openMarker makes a second call harmless.
    if (openMarker) {
      openMarker->HTMLOpenOrCloseTags(Stream, openMarker->Level, -1, st, SaveOptions, false, nullptr);
      openMarker = nullptr;
    }
  };
  bool inListItem = false;

  const int n = Data.ItemCount();
  for (int i = 0; i < n; ++i) {
    TCustomRVItemInfo* item = Data.GetItem(i);
    const bool newLine = !item->GetSameAsPrev();
    // A new line is not yet a new paragraph: an item with GetBR, or one that does not start a
    // paragraph, gets a line break and stays inside the open tags.
    const bool newPara = newLine && !item->GetBR() && Data.IsParaStart(i);
    if (newLine) {
      if (item->GetBR() || !newPara) {
        Put(Stream, "<br" + ClearAttr(item, SaveOptions) + GetHTMLEmptyTagEnd(SaveOptions) + ">");
      } else {
        if (inListItem) {
          closeListItem(markerItemNo);
          inListItem = false;
        } else if (paraOpen) {
          // The item that opened the paragraph is used, not the current one, because the end tag
          // depends on the opener's paragraph style.
          PutLine(Stream, ParaCloseTag(&Data, Data.GetItem(paraItemNo), SaveOptions));
          Put(Stream, ParaCode(&Data, paraItemNo, false, false, SaveOptions));
          paraOpen = false;
        }
      }
    }
    if (newPara) {
      auto* marker = item->StyleNo == ItemKindListMarker ? static_cast<TRVMarkerItemInfo*>(item) : nullptr;
      TRVListLevel* level = marker ? marker->GetLevelInfo(st) : nullptr;
      // A marker without a list level, or any marker under rvsoMarkersAsText, takes the path of a
      // normal paragraph below.
      if (marker && level && !SaveOptions.Contains(rvsoMarkersAsText)) {
        // The previous marker is passed so that list tags can be opened or closed between the two
        // levels. This has to come before openMarker is replaced by the new marker.
        marker->SaveHTMLSpecial(Stream, openMarker, st, false, SaveOptions, nullptr);
        Put(Stream, ParaCode(&Data, i, true, false, SaveOptions));
        openMarker = marker;
        markerItemNo = i;
        const TRVAnsiString attrs = ParaAttrs(&Data, item, SaveOptions);
        listDiv = !attrs.empty();
        if (listDiv) Put(Stream, "<div" + attrs + ">");
        const TRVAnsiString pb = item->GetPageBreakBefore() && SaveOptions.Contains(rvsoForceNonTextCSS)
                                     ? TRVAnsiString(" style=\"page-break-before: always;\"")
                                     : TRVAnsiString();
        // The number is written into each numbered item, so a list interrupted by normal text
        // keeps its count: a marker with Counter 5 shows 5 even as the first item of a new list.
        if (level->HasNumbering())
          Put(Stream, "<li value=" + GetHTMLIntAttrValue(marker->Counter, SaveOptions) + pb + ">");
        else
          Put(Stream, "<li" + pb + ">");
        inListItem = true;
      } else if (!IsBreakLine(item)) {
        // List tags must be closed before the paragraph tag is written, or the paragraph would end
        // up inside the list.
        closeLists();
        Put(Stream, ParaCode(&Data, i, true, false, SaveOptions));
        Put(Stream, ParaOpenTag(&Data, item, SaveOptions));
        paraOpen = true;
        paraItemNo = i;
      } else {
        closeLists();
      }
    }
    // The checkpoint goes before the hyperlink tag, since HTML does not allow one anchor inside
    // another.
    SaveHTMLCheckpoint(Data, Stream, Data.GetItemCheckpoint(i), SaveOptions, true, u"ViroZereCheckpoint", cpCounter);

    TRVAnsiString linkOpen;
    TRVAnsiString hintAttr;
    if (item->GetBoolValueEx(rvbpJump, st)) linkOpen = GetHTMLLinkOpenTag(Data, i, {}, SaveOptions);
    // A hint is looked up when the item has no link tag. It is written as a span in the text style
    // branch below.
    if (linkOpen.empty()) {
      TRVUnicodeString hint;
      if (item->GetExtraStrProperty(rvespHint, hint) && !hint.empty())
        hintAttr = EncodeTextForStyleSheet(MakeHintAttribute(rvsfHTML, hint), SaveOptions, st);
    }
    Put(Stream, linkOpen);
    // There are three cases. A non-text item without a text style writes itself, an item whose
    // style passes TextStyleFitsHTML is written inside that style's tags, and an item whose style
    // does not pass is left out.
    const int ts = Data.GetActualTextStyle(item);
    if (item->StyleNo < 0 && ts < 0) {
      TRVUnicodeString text;
      // The handler's code replaces the item's own HTML when SaveItemToFile returns true;
      // otherwise the item writes itself.
      if (saveHook && ev->SaveItemToFile(Path, &Data, i, rvsfHTML, text))
        Put(Stream, EncodeTextUTF8OrCodePage(text, utf8, Data.GetItemCodePage(i)));
      else
        item->SaveToHTML(Stream, &Data, i, item->ItemText, Path, ImagesPrefix, imgSaveNo, Color, SaveOptions, false,
                         Bullets, nullptr);
      if (IsBreakLine(item)) PutLine(Stream, {});
    } else if (ts >= 0 && TextStyleFitsHTML(Data, ts)) {
      if (!hintAttr.empty()) Put(Stream, "<span " + hintAttr + ">");
      TFontInfo* f = st->TextStyles()->Items(ts);
      // Style 0 needs no tags here because the wrapper around the body covers it. Other styles are
      // written relative to style 0, and the closing call takes the same pair of styles so that
      // the tags match.
      if (ts != 0) Put(Stream, Narrow(GetHTMLTextStyleOpenTags(f, f0, true, SaveOptions)));
      if (item->StyleNo >= 0) {
        // No handler test is needed for text items, because GetTextItemHTML asks the handler
        // itself.
        Put(Stream, GetTextItemHTML(Data, Path, i, SaveOptions));
      } else {
        TRVUnicodeString text;
        if (saveHook && ev->SaveItemToFile(Path, &Data, i, rvsfHTML, text))
          Put(Stream, EncodeTextUTF8OrCodePage(text, utf8, Data.GetItemCodePage(i)));
        else
          item->SaveToHTML(Stream, &Data, i, item->ItemText, Path, ImagesPrefix, imgSaveNo, Color, SaveOptions, false,
                           Bullets, nullptr);
      }
      // The tags are closed in the reverse order of opening: style, then span, then link.
      if (ts != 0) Put(Stream, GetHTMLTextStyleCloseTags(f, f0, true));
      if (!hintAttr.empty()) Put(Stream, "</span>");
    }
    if (!linkOpen.empty()) Put(Stream, "</a>");
    if (progressStarted) Data.SaveProgressRun(progress, i, n, rvloHTMLWrite);
  }
  // The inner tags go first: the list item, then its lists, then an open paragraph, and last the
  // wrapper of style 0.
  if (inListItem) closeListItem(n);
  closeLists();
  if (paraOpen) {
    PutLine(Stream, ParaCloseTag(&Data, Data.GetItem(paraItemNo), SaveOptions));
    Put(Stream, ParaCode(&Data, paraItemNo, false, false, SaveOptions));
  }
  if (wrap0) PutLine(Stream, GetHTMLTextStyleCloseTags(f0, f0, false));
  // A checkpoint set after the last item belongs to no item and is written here. It goes on with
  // the same counter, so its generated name does not repeat an earlier one.
  SaveHTMLCheckpoint(Data, Stream, Data.NotAddedCP, SaveOptions, false, u"ViroZereCheckpoint", cpCounter);
  // Each kind makes its own section, in this order. Kinds without notes, and documents that are
  // not roots, write nothing.
  for (int kind : {ItemKindFootnote, ItemKindEndnote, ItemKindSidenote, ItemKindTextBox})
    SaveHTMLNotes(Data, Stream, kind, false, Path, ImagesPrefix, imgSaveNo, Color, SaveOptions, Bullets, nullptr);
}

namespace rvhtmlwrite_detail {

// The picture files a save may make: "<prefix><number>.<extension>" in one folder.
struct TPictureFiles {
  std::filesystem::path Folder;
  std::string Prefix;

  // Needs the prefix, at least one digit, a dot directly after the digits and something behind the
  // dot. With the prefix "img", "img12.png" matches, while "img.png", "img1a.png" and "img12." do
  // not.
  bool Matches(const std::string& Name) const {
    if (Name.compare(0, Prefix.size(), Prefix) != 0) return false;
    std::size_t i = Prefix.size();
    const std::size_t digits = i;
    while (i < Name.size() && Name[i] >= '0' && Name[i] <= '9') ++i;
    return i > digits && i + 1 < Name.size() && Name[i] == '.';
  }
  // Uses error codes instead of exceptions for the folder access, because the clean-up destructor
  // calls it. A folder that cannot be opened gives an empty set.
  std::set<std::string> List() const {
    std::set<std::string> r;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(Folder, ec), end; !ec && it != end; it.increment(ec)) {
      const std::string name = it->path().filename().string();
      if (Matches(name) && it->is_regular_file(ec)) r.insert(name);
    }
    return r;
  }
};

}  // namespace rvhtmlwrite_detail

bool RVSaveHTMLPage(const TRVUnicodeString& FileName, const TRVUnicodeString& ImagesPrefix,
                    const std::function<bool(TStream* Stream, const TRVUnicodeString& Path)>& Write) {
  using namespace rvhtmlwrite_detail;
  // The page goes where a symbolic link points: its pictures go there too.
  const TRVUnicodeString path = FilePathOf(RVSaveTargetOf(FileName));
  // Pictures are named as GetNextFileNameBase names them.
  const TRVUnicodeString base = ImagesPrefix.find(u':') != TRVUnicodeString::npos ? ImagesPrefix : path + ImagesPrefix;
  TPictureFiles pictures;
  // For a page in "/docs/" with the prefix "img", the base is "/docs/img", which splits into the
  // folder "/docs/" and the name prefix "img". An empty folder part means the current directory.
  const TRVUnicodeString folder = FilePathOf(base);
  pictures.Folder = std::filesystem::path(FileNameToNative(folder.empty() ? TRVUnicodeString(u".") : folder));
  pictures.Prefix = FileNameToNative(FileNameOf(base));
  // Removes the picture files made since the save began, unless the page was saved.
  struct TCleanUp {
    const TPictureFiles& Pictures;
    // Listed before the writer runs. A picture file that was already there stays in this set, so
    // it is not removed after a failed save, even if the save wrote over it.
    const std::set<std::string> Before;
    bool Saved = false;
    // Runs on every way out of the function. If an exception leaves the save, Saved is still false
    // and the new pictures are removed.
    ~TCleanUp() {
      if (Saved) return;
      for (const std::string& name : Pictures.List())
        if (!Before.count(name)) ::unlink((Pictures.Folder / name).c_str());
    }
  } cleanUp{pictures, pictures.List()};
  // The writer answers its own write failures; the safe save those of the file.
  cleanUp.Saved = RVSaveFileSafely(FileName, [&](TStream* Stream) { return Write(Stream, path); });
  return cleanUp.Saved;
}

bool rvhtmlwriter::SaveHTML(TCustomRVData& Data, const TRVUnicodeString& FileName, const TRVUnicodeString& Title,
                            TObject* Background, int Bottom, int Right, int Top, int Left, int& imgSaveNo,
                            TColor CurrentFileColor, const TRVSaveOptions& SaveOptions,
                            const TRVUnicodeString& ImagesPrefix) {
  // The writer gets the folder worked out by RVSaveHTMLPage, not one taken from FileName, so that
  // the pictures land next to the real page. The null makes the save use bullet lists of its own.
  return RVSaveHTMLPage(FileName, ImagesPrefix, [&](TStream* Stream, const TRVUnicodeString& Path) {
    return SaveHTMLToStream(Data, Stream, Path, nullptr, Background, Bottom, Right, Top, Left, imgSaveNo,
                            CurrentFileColor, SaveOptions, ImagesPrefix, Title);
  });
}

// ---- the writer the engine calls --------------------------------------------------------------------

namespace rvhtmlwrite_detail {

// Connects the engine's interface to the free functions and holds no state, so one constant object
// can serve all saves. The rvhtmlwriter qualifier in the calls is essential: without it each
// method would find its own name and call itself.
class THTMLWriter final : public IRVHTMLWriter {
 public:
  bool SaveHTMLToStream(TCustomRVData& Data, TStream* Stream, const TRVUnicodeString& Path, TRVList* Bullets,
                        TObject* Background, int Bottom, int Right, int Top, int Left, int& imgSaveNo, TColor Color,
                        const TRVSaveOptions& SaveOptions, const TRVUnicodeString& ImagesPrefix,
                        const TRVUnicodeString& Title) const override {
    return rvhtmlwriter::SaveHTMLToStream(Data, Stream, Path, Bullets, Background, Bottom, Right, Top, Left, imgSaveNo,
                                          Color, SaveOptions, ImagesPrefix, Title);
  }
  // The file forms take the title right after the file name, the stream forms take it last. The
  // strings share one type, so a mixed-up order would still compile.
  bool SaveHTML(TCustomRVData& Data, const TRVUnicodeString& FileName, const TRVUnicodeString& Title,
                TObject* Background, int Bottom, int Right, int Top, int Left, int& imgSaveNo, TColor CurrentFileColor,
                const TRVSaveOptions& SaveOptions, const TRVUnicodeString& ImagesPrefix) const override {
    return rvhtmlwriter::SaveHTML(Data, FileName, Title, Background, Bottom, Right, Top, Left, imgSaveNo,
                                  CurrentFileColor, SaveOptions, ImagesPrefix);
  }
  // CurrentFileColor is passed on by reference, so the caller sees the changes that the CSS writer
  // makes to it, while Color goes in by value.
  bool SaveHTMLToStreamEx(TCustomRVData& Data, TStream* Stream, const TRVUnicodeString& Path,
                          TRVHTMLListCSSList* ListBullets, TRVList* Bullets, TObject* Background, int Bottom, int Right,
                          int Top, int Left, int& imgSaveNo, TColor& CurrentFileColor, TColor Color,
                          const TRVSaveOptions& SaveOptions, const TRVUnicodeString& CPPrefix,
                          const TRVUnicodeString& ExternalCSS, const TRVUnicodeString& ExtraStyles,
                          const TRVUnicodeString& ImagesPrefix, const TRVUnicodeString& Title) const override {
    return rvhtmlwriter::SaveHTMLToStreamEx(Data, Stream, Path, ListBullets, Bullets, Background, Bottom, Right, Top,
                                            Left, imgSaveNo, CurrentFileColor, Color, SaveOptions, CPPrefix,
                                            ExternalCSS, ExtraStyles, ImagesPrefix, Title);
  }
  bool SaveHTMLEx(TCustomRVData& Data, const TRVUnicodeString& FileName, const TRVUnicodeString& Title,
                  TObject* Background, int Bottom, int Right, int Top, int Left, int& imgSaveNo,
                  TColor& CurrentFileColor, TColor Color, const TRVSaveOptions& SaveOptions,
                  const TRVUnicodeString& CPPrefix, const TRVUnicodeString& ExternalCSS,
                  const TRVUnicodeString& ExtraStyles, const TRVUnicodeString& ImagesPrefix) const override {
    return rvhtmlwriter::SaveHTMLEx(Data, FileName, Title, Background, Bottom, Right, Top, Left, imgSaveNo,
                                    CurrentFileColor, Color, SaveOptions, CPPrefix, ExternalCSS, ExtraStyles,
                                    ImagesPrefix);
  }
};

}  // namespace rvhtmlwrite_detail

void RegisterHTMLWriter() {
  // The engine receives a pointer, so the object must outlive this call. As a static it is built
  // on the first call and lasts until the program ends, and later calls install the same pointer
  // again.
  static const rvhtmlwrite_detail::THTMLWriter Writer;
  RVInstallHTMLWriter(&Writer);
}
