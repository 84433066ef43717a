// The CSS-styled HTML writer of documents: the style sheet's classes (rvts for text styles, rvps
// for paragraph styles, list classes) in the head or a linked style sheet, or inline style
// attributes; paragraphs are p elements and headings hN.
#include "engine/document/CustomRVData.h"
#include "engine/document/RVDataRootTypes.h"
#include "engine/document/RVDocParams.h"
#include "engine/document/RVHTMLPieces.h"
#include "engine/document/RVLayoutInfo.h"
#include "engine/document/RVMarkerItem.h"
#include "engine/foundation/RVClasses.h"
#include "engine/foundation/RVError.h"
#include "engine/foundation/RVFileFuncs.h"
#include "engine/foundation/RVFuncs.h"
#include "engine/foundation/RVSafeSave.h"
#include "engine/foundation/RVStrFuncs.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVBorder.h"
#include "engine/styles/RVStyle.h"
#include "formats/html/RVHTMLWrite.h"
#include "platform/base/Classes.h"
#include "platform/base/SysUtils.h"
#include "platform/graphics/Graphics.h"

namespace rvhtmlwritecss_detail {

void Put(TStream* Stream, const TRVAnsiString& s) { RVWriteAnsiX(Stream, s, false); }
void PutLine(TStream* Stream, const TRVAnsiString& s) { RVWriteAnsiX(Stream, s, true); }

// Bytes up to the space count as blank, so line ends and control characters go too. The cast to
// unsigned char keeps bytes from 0x80 up, as in UTF-8 text, from comparing as negative and being
// cut off. A string of blanks ends with b == e and gives an empty result.
TRVAnsiString Trim(const TRVAnsiString& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
  return s.substr(b, e - b);
}

// Runs a function that writes CSS to a stream against a memory stream and hands back the trimmed
// text, so that the styles' stream writers can also fill attribute values.
template <typename F>
TRVAnsiString CaptureCSS(F&& Write) {
  TMemoryStream m;
  Write(&m);
  // A null buffer must not reach the string constructor, so the empty literal stands in for it.
  const auto* p = static_cast<const char*>(m.Memory());
  return Trim(TRVAnsiString(p ? p : "", static_cast<std::size_t>(m.GetSize())));
}

// The writer's state of one body.
class TCSSWriter {
 public:
  // The style is dereferenced at once, so the document must have one. SaveHTMLToStreamEx returns
  // before this point when there is none.
  TCSSWriter(TCustomRVData* Doc, const TRVSaveOptions& Options) : Doc(Doc), St(Doc->GetRVStyle()), Options(Options) {
    Inline = Options.Contains(rvsoInlineCSS);
    NoDef = Options.Contains(rvsoNoDefCSSStyle);
    TFontInfos* fonts = St->TextStyles();
    // True when text of style 0 can go without a span: the style exists, is no hypertext, has no
    // background colour, and the options don't ask for style 0 to be treated like the others.
    Plain0 = fonts->Count() > 0 && !fonts->Items(0)->Jump && fonts->Items(0)->BackColor == clNone && !NoDef;
  }

  // Gives one complete attribute without a leading blank. With classes, style 3 becomes a
  // reference to rvts3; inline, the style's whole CSS is written and escaped for the double quotes
  // around it.
  TRVAnsiString TextStyleAttr(int T) {
    if (!Inline) return "class=" + GetHTMLQuotedAttrValue("rvts" + std::to_string(T), Options);
    TFontInfo* f = St->TextStyles()->Items(T);
    const TRVAnsiString css =
        CaptureCSS([&](TStream* s) { f->SaveCSSToStream(s, nullptr, false, Options.Contains(rvsoUTF8), f->Jump); });
    return "style=\"" + HTMLEscapeAttrValue(css) + "\"";
  }

  // A heading style of outline level 2 gives h2, any style that is no heading gives p. closePara
  // asks again with the item that opened the paragraph, so the closing tag matches.
  TRVAnsiString ParaTag(TCustomRVItemInfo* Item) {
    TParaInfo* p = St->ParaStyles()->Items(Item->ParaNo);
    return p->IsHeading(6) ? "h" + std::to_string(p->OutlineLevel) : TRVAnsiString("p");
  }

  static TRVAnsiString ClearDecl(TCustomRVItemInfo* Item) {
    const bool l = Item->GetClearLeft(), r = Item->GetClearRight();
    if (l && r) return "clear: both;";
    if (l) return "clear: left;";
    if (r) return "clear: right;";
    return {};
  }

  // The declaration goes in unescaped, which suits the fixed strings of ClearDecl and BreakDecl.
  // CSS captured from styles passes through HTMLEscapeAttrValue elsewhere. An empty declaration
  // gives no attribute at all.
  static TRVAnsiString AsStyleAttr(const TRVAnsiString& Decl, bool LeadingBlank) {
    if (Decl.empty()) return {};
    return (LeadingBlank ? " " : "") + TRVAnsiString("style=\"") + Decl + "\"";
  }

  static TRVAnsiString BreakDecl(TCustomRVItemInfo* Item) {
    TRVAnsiString d;
    if (Item->GetPageBreakBefore()) d = "page-break-before: always;";
    AppendWithSpaceAnsi(d, ClearDecl(Item));
    return d;
  }

  // Inline, this is the paragraph style's full CSS followed by the item's breaks. With classes the
  // style's part stays out, as the class carries it, and just the page break and clear remain.
  TRVAnsiString ParaInlineStyle(TCustomRVItemInfo* Item) {
    TRVAnsiString d;
    if (Inline) {
      TParaInfo* p = St->ParaStyles()->Items(Item->ParaNo);
      d = CaptureCSS([&](TStream* s) { p->SaveCSSToStream(s, nullptr, false, false, false, Doc->GetBiDiMode()); });
    }
    AppendWithSpaceAnsi(d, BreakDecl(Item));
    return d;
  }

  // Paragraph style 0 gets a class only under NoDef; without it such a paragraph is a bare tag.
  // The text-marker branch in SaveHTMLBodyEx spells out the opposite of this test and must change
  // along with it.
  bool ParaHasClass(TCustomRVItemInfo* Item) const { return !Inline && (Item->ParaNo > 0 || NoDef); }

  TRVAnsiString ParaClass(TCustomRVItemInfo* Item) {
    return "class=" + GetHTMLQuotedAttrValue("rvps" + std::to_string(Item->ParaNo), Options);
  }

  // For paragraph style 2 with a page break this gives the class rvps2 followed by a style
  // attribute holding "page-break-before: always;". The result has no leading blank and may be
  // empty, so the caller adds the blank only when there is something to separate.
  TRVAnsiString ParaAttr(TCustomRVItemInfo* Item) {
    if (Inline) {
      const TRVAnsiString d = ParaInlineStyle(Item);
      return d.empty() ? TRVAnsiString() : "style=\"" + HTMLEscapeAttrValue(d) + "\"";
    }
    if (ParaHasClass(Item)) return ParaClass(Item) + AsStyleAttr(BreakDecl(Item), true);
    return AsStyleAttr(BreakDecl(Item), false);
  }

  // The list's declarations come before the paragraph's. In CSS the later of two declarations of
  // one property wins, so the paragraph's value prevails. Both are joined first and escaped once,
  // since a tag can carry just one style attribute.
  TRVAnsiString ListItemAttr(TRVMarkerItemInfo* Marker, int ItemNo, const TRVUnicodeString& ImageLocation) {
    TRVAnsiString d = Marker->GetLICSS(Doc, ItemNo, ImageLocation);
    AppendWithSeparatorAnsi(d, ParaInlineStyle(Marker), "; ");
    TRVAnsiString r = d.empty() ? TRVAnsiString() : "style=\"" + HTMLEscapeAttrValue(d) + "\"";
    if (ParaHasClass(Marker)) AppendWithSpaceAnsi(r, ParaClass(Marker));
    return r;
  }

  // The document and its style are borrowed: the writer neither creates nor frees them and must
  // not outlive them. The options are a copy.
  TCustomRVData* Doc;
  TRVStyle* St;
  TRVSaveOptions Options;
  bool Inline = false, NoDef = false, Plain0 = false;
};

// The direction mark that keeps a run of the other direction from taking the next run with it.
TRVAnsiString BiDiMark(TCustomRVData* Doc, int ItemNo) {
  // The last item has no run after it that could be affected.
  if (ItemNo + 1 >= Doc->ItemCount()) return {};
  TCustomRVItemInfo* item = Doc->GetItem(ItemNo);
  TCustomRVItemInfo* next = Doc->GetItem(ItemNo + 1);
  // A following item that starts a new line is not joined to this run, so no mark is needed.
  if (!next->GetSameAsPrev()) return {};
  TRVStyle* st = Doc->GetRVStyle();
  const int t = Doc->GetActualTextStyle(item), tn = Doc->GetActualTextStyle(next);
  if (t < 0 || tn < 0) return {};
  const TRVBiDiMode b = st->TextStyles()->Items(t)->BiDiMode;
  const TRVBiDiMode nb = st->TextStyles()->Items(tn)->BiDiMode;
  const TRVBiDiMode pb = Doc->GetParaBiDiMode(item->ParaNo);
  // A mark is needed only where all three directions are known, the run goes against its
  // paragraph, and the next run doesn't share the run's direction.
  if (b == rvbdUnspecified || nb == rvbdUnspecified || pb == rvbdUnspecified || b == pb || nb == b) return {};
  // The mark has the paragraph's direction, opposite to the run's: a left-to-right run in a
  // right-to-left paragraph, followed by a right-to-left run, gets &rlm;.
  return b == rvbdLeftToRight ? "&rlm;" : "&lrm;";
}

// Sep and Quote let one function serve both the body rule of the style sheet and the body tag's
// style attribute. The margins arrive as bottom, right, top, left but CSS padding wants top,
// right, bottom, left: Bottom 15, Right 10, Top 5, Left 20 gives "padding: 5px 10px 15px 20px;".
TRVAnsiString BodyStyle(TCustomRVData* Doc, TObject* Background, TColor Color, int Bottom, int Right, int Top, int Left,
                        int& imgSaveNo, const TRVSaveOptions& Options, const TRVUnicodeString& ImagesPrefix,
                        const TRVUnicodeString& Path, const TRVAnsiString& Sep, char Quote) {
  // The document's margins are the body's padding, its margin none: an office suite's reader gives
  // a body's margin to every paragraph, those of table cells too, and so squeezes a table's text
  // into columns a letter wide; its padding it leaves alone, and a browser shows either alike.
  TRVAnsiString r = "margin: 0px;" + Sep + "padding: " + std::to_string(Top) + "px " + std::to_string(Right) + "px " +
                    std::to_string(Bottom) + "px " + std::to_string(Left) + "px;";
  if (Color != clNone) r += Sep + "background-color: " + GetHTMLColorStr(Color, false) + ";";
  // A null Background, or an object of another kind, gives null here and so counts as no
  // background image.
  auto* bg = dynamic_cast<IRVFBackground*>(Background);
  TGraphic* image = bg ? bg->GetRVFBackgroundImage() : nullptr;
  const int style = bg ? bg->GetRVFBackgroundStyle() : 0;
  if (style == 0 || !image || image->GetEmpty()) return r;
  const TRVUnicodeString name = rvhtmlwriter::SaveBackgroundToHTML(
      *Doc, image, Color, Options.Contains(rvsoOverrideImages), imgSaveNo, ImagesPrefix, Path);
  // Without a file name there is nothing to refer to; the margins and the colour are still
  // returned.
  if (name.empty()) return r;
  // The name is a CSS string: escaped so that it can end neither the string nor the attribute.
  r += Sep + "background-image: url(" + Quote + CSSEscapeString(name, Options.Contains(rvsoUTF8)) + Quote + ");";
  // Both tables are indexed by the background style. Entry 0 is only a filler, because style 0 has
  // returned above.
  static const char* const Repeat[] = {"",          "no-repeat", "repeat",    "repeat",   "no-repeat",
                                       "no-repeat", "no-repeat", "no-repeat", "no-repeat"};
  static const char* const Position[] = {nullptr,    nullptr,     nullptr,       nullptr,       "center center",
                                         "top left", "top right", "bottom left", "bottom right"};
  // A style outside 1 to 8 is treated as 2, which keeps the index within the tables: 12 gives a
  // repeated, fixed image with no position.
  const int s = style >= 1 && style <= 8 ? style : 2;
  r += Sep + "background-repeat: " + Repeat[s] + ";";
  r += Sep + "background-attachment: " + (s == 3 ? "scroll" : "fixed") + ";";
  if (s == 1) r += Sep + "background-size: 100% 100%;";
  if (Position[s]) r += Sep + "background-position: " + Position[s] + ";";
  return r;
}

}  // namespace rvhtmlwritecss_detail

// Writes the parts of the page that the options select and leaves the items to SaveHTMLBodyEx. The
// result is false without a style or after an error that RVRethrowUnlessDataError lets pass; what
// was written by then stays in the stream.
bool rvhtmlwriter::SaveHTMLToStreamEx(TCustomRVData& Data, TStream* Stream, const TRVUnicodeString& Path,
                                      TRVHTMLListCSSList* ListBullets, TRVList* Bullets, TObject* Background,
                                      int Bottom, int Right, int Top, int Left, int& imgSaveNo,
                                      TColor& CurrentFileColor, TColor Color, const TRVSaveOptions& SaveOptions,
                                      const TRVUnicodeString& CPPrefix, const TRVUnicodeString& ExternalCSS,
                                      const TRVUnicodeString& ExtraStyles, const TRVUnicodeString& ImagesPrefix,
                                      const TRVUnicodeString& Title) {
  using namespace rvhtmlwritecss_detail;
  Data.DoBeforeSaving();
  TRVStyle* st = Data.GetRVStyle();
  if (!st) return false;
  CurrentFileColor = Color;
  std::unique_ptr<TRVHTMLListCSSList> ownListBullets;
  // Must be noted before ListBullets is pointed at the local list, for afterwards the pointer is
  // not null either way. It decides below whether the list styles still have to be registered.
  const bool listsGiven = ListBullets != nullptr;
  if (!ListBullets) {
    ownListBullets = std::make_unique<TRVHTMLListCSSList>();
    ListBullets = ownListBullets.get();
  }
  try {
    const bool xhtml = SaveOptions.Contains(rvsoXHTML);
    const bool inlineCSS = SaveOptions.Contains(rvsoInlineCSS);
    // With none of the three options all parts are written. rvsoFirstOnly leaves just the head,
    // rvsoMiddleOnly just the body's content and rvsoLastOnly just the closing tags, so one page
    // can be put together from several calls.
    const bool head = !SaveOptions.Contains(rvsoMiddleOnly) && !SaveOptions.Contains(rvsoLastOnly);
    const bool body = !SaveOptions.Contains(rvsoFirstOnly) && !SaveOptions.Contains(rvsoLastOnly);
    const bool end = !SaveOptions.Contains(rvsoFirstOnly) && !SaveOptions.Contains(rvsoMiddleOnly);
    TCustomRVData* header = nullptr;
    TCustomRVData* footer = nullptr;
    if (SaveOptions.Contains(rvsoHeaderFooter) && Data.GetFlags().Contains(rvflRoot))
      if (TRVDataRootProperties* rp = Data.GetRootProperties()) {
        TRVDocParameters* dp = Data.GetDocParameters(false);
        const bool titlePage = dp && dp->TitlePage;
        // At most one header and one footer get into the page: slots 0 and 3 when the document has
        // a title page, else 2 and 5.
        header = rp->GetHeaderFooter(titlePage ? 0 : 2);
        footer = rp->GetHeaderFooter(titlePage ? 3 : 5);
        // An empty header or footer is dropped altogether, so that no line break is written for it
        // either.
        if (header && header->IsEmpty()) header = nullptr;
        if (footer && footer->IsEmpty()) footer = nullptr;
      }
    if (head) {
      // Without UTF-8 the charset comes from text style 0, which must therefore exist. If no
      // charset name is found, both the XML encoding and the meta element are left out.
      const TRVAnsiString charset = SaveOptions.Contains(rvsoUTF8)
                                        ? TRVAnsiString("UTF-8")
                                        : GetHTMLCharsetName(st->TextStyles()->Items(0)->Charset);
      // Without this option numbered list items are written with a value attribute on li, which
      // the Strict document types don't have; hence the Transitional ones in that case.
      const bool strict = SaveOptions.Contains(rvsoMarkersAsText);
      if (xhtml) {
        PutLine(Stream,
                "<?xml version=\"1.0\"" + (charset.empty() ? TRVAnsiString() : " encoding=\"" + charset + "\"") + "?>");
        PutLine(Stream, strict ? "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
                                 "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">"
                               : "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
                                 "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">");
        PutLine(Stream, "<html xmlns=\"http://www.w3.org/1999/xhtml\">");
      } else {
        PutLine(Stream, strict ? "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01//EN\" "
                                 "\"http://www.w3.org/TR/html4/strict.dtd\">"
                               : "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">");
        Put(Stream, "<html>");
      }
      PutLine(Stream, "<head><title>" + RVHTMLEncodeText(Title, SaveOptions) + "</title>");
      if (!charset.empty())
        PutLine(Stream, "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=" + charset + "\"" +
                            GetHTMLEmptyTagEnd(SaveOptions) + ">");
      PutLine(Stream,
              "<meta http-equiv=\"Content-Style-Type\" content=\"text/css\"" + GetHTMLEmptyTagEnd(SaveOptions) + ">");
      // With inline CSS the element is needed only for the caller's extra styles, and then holds
      // nothing else.
      if (!inlineCSS || !ExtraStyles.empty()) {
        PutLine(Stream, "<style type=\"text/css\">");
        // The comment hides the rules from browsers that don't know the style element. An XML
        // parser may discard comments, and the rules with them, so XHTML goes without.
        if (!xhtml) PutLine(Stream, "<!--");
        if (!inlineCSS) {
          PutLine(Stream, "body {");
          // BodyStyle may save the background image and is passed imgSaveNo for it, so it runs
          // once per page: here with classes, or in the body tag with inline CSS.
          PutLine(Stream, "  " + BodyStyle(&Data, Background, Color, Bottom, Right, Top, Left, imgSaveNo, SaveOptions,
                                           ImagesPrefix, Path, "\r\n  ", '"'));
          PutLine(Stream, "}");
          // With an external style sheet only the body rule is written into the page; the classes
          // come from the file linked below.
          if (ExternalCSS.empty()) {
            TRVSaveCSSOptions css;
            if (SaveOptions.Contains(rvsoNoDefCSSStyle)) css.Include(rvcssNoDefCSSStyle);
            if (SaveOptions.Contains(rvsoUTF8)) css.Include(rvcssUTF8);
            if (SaveOptions.Contains(rvsoDefault0Style)) css.Include(rvcssDefault0Style);
            if (SaveOptions.Contains(rvsoMarkersAsText)) css.Include(rvcssMarkersAsText);
            // These calls get no stream, just the list and the options: they are there for
            // ListBullets, which the body writer uses later. A list given by the caller is taken
            // as filled.
            if (!listsGiven) {
              st->ListStyles()->SaveCSSToStream(nullptr, *ListBullets, css, {});
              // A header or footer may have a style object of its own, with list styles the page's
              // style doesn't know. One that shares the page's style has been covered by the call
              // above.
              for (TCustomRVData* hf : {header, footer})
                if (hf && hf->GetRVStyle() && hf->GetRVStyle() != st)
                  hf->GetRVStyle()->ListStyles()->SaveCSSToStream(nullptr, *ListBullets, css, {});
            }
            st->SaveCSSToStream(Stream, css);
          }
        }
        // The extra styles follow the generated rules, so at equal specificity they override them.
        if (!ExtraStyles.empty()) PutLine(Stream, EncodeTextForStyleSheet(ExtraStyles, SaveOptions, st));
        if (!xhtml) PutLine(Stream, "-->");
        PutLine(Stream, "</style>");
      }
      if (!ExternalCSS.empty() && !inlineCSS)
        PutLine(Stream, "<link type=\"text/css\" href=\"" + RVHTMLEncodeAttr(ExternalCSS, SaveOptions) +
                            "\" rel=\"stylesheet\"" + GetHTMLEmptyTagEnd(SaveOptions) + ">");
      TRVDataRootEvents* ev = Data.GetRootEvents();
      // Gives an empty string when the document has no root events, so the calls below need no
      // test of their own.
      auto extra = [&](int area) {
        return ev ? EncodeTextForStyleSheet(ev->GetExtraHTMLCode(area, true), SaveOptions, st) : TRVAnsiString();
      };
      Put(Stream, extra(rv_thms_Head));
      PutLine(Stream, "</head>");
      Put(Stream, "<body");
      // Single quotes go round the image name here, as the attribute itself is delimited by double
      // quotes.
      if (inlineCSS)
        Put(Stream, " style=\"" +
                        BodyStyle(&Data, Background, Color, Bottom, Right, Top, Left, imgSaveNo, SaveOptions,
                                  ImagesPrefix, Path, " ", '\'') +
                        "\"");
      if (const TRVAnsiString a = extra(rv_thms_BodyAttribute); !a.empty()) Put(Stream, " " + a);
      PutLine(Stream, ">");
      Put(Stream, extra(rv_thms_Body));
    }
    if (body) {
      // Headers and footers are written as mere body content with inline CSS. Their style object
      // may differ from the page's, and then their text style 3 need not be what rvts3 means in
      // the style sheet.
      TRVSaveOptions hfOptions = SaveOptions;
      hfOptions.Include(rvsoMiddleOnly)
          .Include(rvsoInlineCSS)
          .Exclude(rvsoFirstOnly)
          .Exclude(rvsoLastOnly)
          .Exclude(rvsoHeaderFooter);
      // Clearing both sides keeps floating items of the header from reaching into the text, and
      // those of the text from reaching into the footer.
      const TRVAnsiString clearLine =
          "<br clear=" + GetHTMLQuotedAttrValue("all", SaveOptions) + GetHTMLEmptyTagEnd(SaveOptions) + ">";
      if (header) {
        // The body writer changes the current colour with each paragraph. A copy keeps the
        // header's last colour out of the caller's CurrentFileColor.
        TColor c = Color;
        SaveHTMLBodyEx(*header, Stream, Path, ListBullets, Bullets, imgSaveNo, c, Color, hfOptions, CPPrefix,
                       ImagesPrefix);
        PutLine(Stream, clearLine);
      }
      // imgSaveNo and ListBullets run on through header, text and footer, so the image counter
      // isn't restarted between them.
      SaveHTMLBodyEx(Data, Stream, Path, ListBullets, Bullets, imgSaveNo, CurrentFileColor, Color, SaveOptions,
                     CPPrefix, ImagesPrefix);
      if (footer) {
        PutLine(Stream, clearLine);
        TColor c = Color;
        SaveHTMLBodyEx(*footer, Stream, Path, ListBullets, Bullets, imgSaveNo, c, Color, hfOptions, CPPrefix,
                       ImagesPrefix);
      }
    }
    if (end) {
      if (TRVDataRootEvents* ev = Data.GetRootEvents())
        Put(Stream, EncodeTextForStyleSheet(ev->GetExtraHTMLCode(rv_thms_End, true), SaveOptions, st));
      PutLine(Stream, "</body></html>");
    }
    return true;
  } catch (...) {
    RVRethrowUnlessDataError();
    return false;
  }
}

// Goes through the items once, keeping track of what is open: either a paragraph or a list item,
// never both, and besides that the nesting of lists. Each item that starts a paragraph first
// closes its predecessor, then opens its own element; the content follows. The document must have
// a style.
void rvhtmlwriter::SaveHTMLBodyEx(TCustomRVData& Data, TStream* Stream, const TRVUnicodeString& Path,
                                  TRVHTMLListCSSList* ListBullets, TRVList* Bullets, int& imgSaveNo,
                                  TColor& CurrentFileColor, TColor Color, const TRVSaveOptions& SaveOptions,
                                  const TRVUnicodeString& CPPrefix, const TRVUnicodeString& ImagesPrefix) {
  using namespace rvhtmlwritecss_detail;
  TRVStyle* st = Data.GetRVStyle();
  std::unique_ptr<TRVHTMLListCSSList> ownListBullets;
  if (!ListBullets) {
    ownListBullets = std::make_unique<TRVHTMLListCSSList>();
    ListBullets = ownListBullets.get();
  }
  std::unique_ptr<TRVList> ownBullets;
  int progress = 0;
  bool progressStarted = false;
  // Progress is reported only by a call that was given no Bullets list and makes its own.
  if (!Bullets) {
    ownBullets = std::make_unique<TRVList>();
    Bullets = ownBullets.get();
    progressStarted = Data.SaveProgressInit(progress, Data.ItemCount(), rvloHTMLWrite);
  }
  // Ends the progress in a destructor, so it is also ended when an exception leaves the loop.
  struct TProgressEnd {
    TCustomRVData* Doc;
    bool Active;
    ~TProgressEnd() {
      if (Active) Doc->SaveProgressDone(rvloHTMLWrite);
    }
  } progressEnd{&Data, progressStarted};

  TCSSWriter w(&Data, SaveOptions);
  const bool utf8 = SaveOptions.Contains(rvsoUTF8);
  TRVDataRootEvents* ev = Data.GetRootEvents();
  const bool saveHook = ev && ev->OnSaveItemToFile;
  const TRVUnicodeString prefix = CPPrefix.empty() ? TRVUnicodeString(u"ViroZereCheckpoint") : CPPrefix;

  int paraItemNo = -1;  // the item that opened the paragraph; -1: none open
  bool paraIsDiv = false;
  bool inListItem = false;
  int listItemNo = -1;
  // Stays set after its li is closed: the next marker needs it to tell which list levels to open
  // or close.
  TRVMarkerItemInfo* openMarker = nullptr;
  int cpCounter = 0;

  auto ParaCode = [&](int itemNo, bool opening) -> TRVAnsiString {
    if (!ev) return {};
    return EncodeTextForStyleSheet(ev->GetParaHTMLCode(&Data, itemNo, opening, true), SaveOptions, st);
  };
  auto closeLists = [&] {
    // Going from the marker's level to -1 closes every open level. Resetting the marker makes a
    // second call do nothing.
    if (openMarker) {
      openMarker->HTMLOpenOrCloseTags(Stream, openMarker->Level, -1, st, SaveOptions, true, ListBullets);
      openMarker = nullptr;
    }
  };
  auto closeListItem = [&](int itemNo) {
    PutLine(Stream, "</li>");
    Put(Stream, ParaCode(itemNo, false));
    inListItem = false;
  };
  auto closePara = [&] {
    // With no paragraph open this does nothing, so it may be called after list items and
    // horizontal lines too.
    if (paraItemNo < 0) return;
    PutLine(Stream, paraIsDiv ? TRVAnsiString("</div>") : "</" + w.ParaTag(Data.GetItem(paraItemNo)) + ">");
    Put(Stream, ParaCode(paraItemNo, false));
    paraItemNo = -1;
  };

  const int n = Data.ItemCount();
  for (int i = 0; i < n; ++i) {
    TCustomRVItemInfo* item = Data.GetItem(i);
    // An item can start a line without starting a paragraph: one with its BR flag set becomes a br
    // inside the open element, and only a true paragraph start closes and opens elements.
    const bool newLine = !item->GetSameAsPrev();
    const bool newPara = newLine && !item->GetBR() && Data.IsParaStart(i);
    if (newLine) {
      // With neither a paragraph nor a list item open, as after a horizontal line, no closing tag
      // ends the source line, so it is ended here.
      if (i > 0 && paraItemNo < 0 && !inListItem) PutLine(Stream, {});
      if (!newPara) {
        Put(Stream,
            "<br" + TCSSWriter::AsStyleAttr(TCSSWriter::ClearDecl(item), true) + GetHTMLEmptyTagEnd(SaveOptions) + ">");
      } else if (inListItem) {
        closeListItem(listItemNo);
      } else {
        closePara();
      }
    }
    if (newPara) {
      TParaInfo* p = st->ParaStyles()->Items(item->ParaNo);
      // Images saved from this paragraph get its background colour, or the page's colour if it has
      // none.
      CurrentFileColor = p->Background()->Color != clNone ? p->Background()->Color : Color;
      // The cast is valid only because the item kind is tested first. A marker without level
      // information passes both list branches below and is written as an ordinary paragraph.
      auto* marker = item->StyleNo == ItemKindListMarker ? static_cast<TRVMarkerItemInfo*>(item) : nullptr;
      TRVListLevel* level = marker ? marker->GetLevelInfo(st) : nullptr;
      const TRVAnsiString tag = w.ParaTag(item);
      if (marker && level && SaveOptions.Contains(rvsoMarkersAsText)) {
        closeLists();
        Put(Stream, ParaCode(i, true));
        const TRVAnsiString indent = level->GetIndentCSSForTextVersion(st, Data.GetParaBiDiMode(item->ParaNo));
        // No class is to be written here, so ParaInlineStyle supplies the whole declaration,
        // breaks included, and the marker's indent is added to it.
        if ((item->ParaNo == 0 && !w.NoDef) || w.Inline) {
          TRVAnsiString d = w.ParaInlineStyle(item);
          AppendWithSpaceAnsi(d, indent);
          Put(Stream, "<" + tag + " style=\"" + HTMLEscapeAttrValue(d) + "\">");
        } else {
          // One style attribute carries both the break and the indent.
          TRVAnsiString d = TCSSWriter::BreakDecl(item);
          AppendWithSpaceAnsi(d, indent);
          Put(Stream, "<" + tag + " " + w.ParaClass(item) + " style=\"" + HTMLEscapeAttrValue(d) + "\">");
        }
        paraItemNo = i;
        paraIsDiv = false;
      } else if (marker && level) {
        // Must run before openMarker is replaced: it compares the new marker with the previous
        // one, which is null when no list is open.
        marker->SaveHTMLSpecial(Stream, openMarker, st, true, SaveOptions, ListBullets);
        Put(Stream, ParaCode(i, true));
        openMarker = marker;
        // The marker's counter is written out, so a reader doesn't have to count: a counter of 4
        // gives a value of 4 even if the list starts anew there.
        Put(Stream, level->HasNumbering() ? "<li value=" + GetHTMLIntAttrValue(marker->Counter, SaveOptions)
                                          : TRVAnsiString("<li"));
        const TRVUnicodeString image = RVGetMarkerImageLocation(marker, &Data, i, Path, ImagesPrefix, imgSaveNo,
                                                                CurrentFileColor, SaveOptions, Bullets);
        if (const TRVAnsiString a = w.ListItemAttr(marker, i, image); !a.empty()) Put(Stream, " " + a);
        Put(Stream, ">");
        inListItem = true;
        listItemNo = i;
      } else if (item->StyleNo == ItemKindHorizontalLine) {
        closeLists();
      } else {
        closeLists();
        Put(Stream, ParaCode(i, true));
        const TRVAnsiString a = w.ParaAttr(item);
        // Remembered for closePara, which would otherwise close the div with the paragraph's own
        // tag.
        paraIsDiv = item->GetBoolValue(rvbpNoHTML);
        Put(Stream, "<" + (paraIsDiv ? TRVAnsiString("div") : tag) + (a.empty() ? "" : " ") + a + ">");
        paraItemNo = i;
      }
    }
    // Written after the opening tag, so the checkpoint lies inside the paragraph or list item it
    // belongs to.
    SaveHTMLCheckpoint(Data, Stream, Data.GetItemCheckpoint(i), SaveOptions, false, prefix, cpCounter);

    const int ts = Data.GetActualTextStyle(item);
    auto content = [&] {
      TRVUnicodeString text;
      // The application's handler is asked first. If it returns true, its text replaces the item's
      // own HTML, while the tags around it are still written.
      if (saveHook && ev->SaveItemToFile(Path, &Data, i, rvsfHTML, text)) {
        Put(Stream, EncodeTextUTF8OrCodePage(text, utf8, Data.GetItemCodePage(i)));
      } else if (item->StyleNo >= 0) {
        Put(Stream, GetTextItemHTML(Data, Path, i, SaveOptions));
      } else {
        item->SaveToHTML(Stream, &Data, i, item->ItemText, Path, ImagesPrefix, imgSaveNo, CurrentFileColor, SaveOptions,
                         true, Bullets, ListBullets);
      }
    };
    // An item that is not text and has no text style needs at most a link around it. One that does
    // have a text style takes the other branch and gets the same tags as text.
    if (item->StyleNo < 0 && ts < 0) {
      TRVAnsiString link;
      if (item->GetBoolValueEx(rvbpJump, st)) link = GetHTMLLinkOpenTag(Data, i, {}, SaveOptions);
      Put(Stream, link);
      content();
      if (!link.empty()) Put(Stream, "</a>");
    } else if (ts >= 0) {
      TParaInfo* p = st->ParaStyles()->Items(item->ParaNo);
      const bool heading = p->IsHeading(6);
      // The span of text style 0 lies between the heading element and the item, so whatever it
      // sets takes precedence over the formatting the item would inherit from hN.
      if (heading) Put(Stream, "<span " + w.TextStyleAttr(0) + ">");
      // An item whose text style doesn't fit HTML is left out, but the heading's span is still
      // closed and the direction mark still considered.
      if (TextStyleFitsHTML(Data, ts)) {
        TRVAnsiString link, span, hint;
        if (item->GetBoolValueEx(rvbpJump, st)) link = GetHTMLLinkOpenTag(Data, i, w.TextStyleAttr(ts), SaveOptions);
        // A link carries the style attribute itself and needs no span. Without a link, style 2
        // gets a span, while style 0 goes bare if Plain0 holds and classes are in use.
        if (link.empty() && !(ts == 0 && w.Plain0 && !w.Inline)) span = "<span " + w.TextStyleAttr(ts) + ">";
        if (link.empty()) {
          TRVUnicodeString h;
          if (item->GetExtraStrProperty(rvespHint, h) && !h.empty())
            hint = "<span " + EncodeTextForStyleSheet(MakeHintAttribute(rvsfHTML, h), SaveOptions, st) + ">";
        }
        // Bold and italic also as tags: a reader without the style sheet keeps them.
        TFontInfo* f = st->TextStyles()->Items(ts);
        const bool bold = f->Style.Contains(fsBold), italic = f->Style.Contains(fsItalic);
        Put(Stream, link + span + hint + (bold ? "<b>" : "") + (italic ? "<i>" : ""));
        content();
        // Tags are closed in the reverse order of opening: italic, bold, the hint's span, then the
        // link or the style's span, of which at most one is open.
        Put(Stream, TRVAnsiString(italic ? "</i>" : "") + (bold ? "</b>" : ""));
        if (!hint.empty()) Put(Stream, "</span>");
        if (!link.empty())
          Put(Stream, "</a>");
        else if (!span.empty())
          Put(Stream, "</span>");
      }
      if (heading) Put(Stream, "</span>");
      Put(Stream, BiDiMark(&Data, i));
    }
    if (progressStarted) Data.SaveProgressRun(progress, i, n, rvloHTMLWrite);
  }
  if (inListItem) closeListItem(n);
  // The list elements enclose the li closed above, so they can be closed only after it.
  closeLists();
  closePara();
  SaveHTMLCheckpoint(Data, Stream, Data.NotAddedCP, SaveOptions, false, prefix, cpCounter);
  // Notes follow the whole text, one kind after another. They get the page's Color, as
  // CurrentFileColor may still hold the last paragraph's background.
  for (int kind : {ItemKindFootnote, ItemKindEndnote, ItemKindSidenote, ItemKindTextBox})
    SaveHTMLNotes(Data, Stream, kind, true, Path, ImagesPrefix, imgSaveNo, Color, SaveOptions, Bullets, ListBullets);
}

// RVSaveHTMLPage supplies the stream and the path. Null is passed for both lists, so the page
// makes its own and progress is reported. The lambda captures by reference, so the caller's
// imgSaveNo and CurrentFileColor are updated.
bool rvhtmlwriter::SaveHTMLEx(TCustomRVData& Data, const TRVUnicodeString& FileName, const TRVUnicodeString& Title,
                              TObject* Background, int Bottom, int Right, int Top, int Left, int& imgSaveNo,
                              TColor& CurrentFileColor, TColor Color, const TRVSaveOptions& SaveOptions,
                              const TRVUnicodeString& CPPrefix, const TRVUnicodeString& ExternalCSS,
                              const TRVUnicodeString& ExtraStyles, const TRVUnicodeString& ImagesPrefix) {
  return RVSaveHTMLPage(FileName, ImagesPrefix, [&](TStream* Stream, const TRVUnicodeString& Path) {
    return SaveHTMLToStreamEx(Data, Stream, Path, nullptr, nullptr, Background, Bottom, Right, Top, Left, imgSaveNo,
                              CurrentFileColor, Color, SaveOptions, CPPrefix, ExternalCSS, ExtraStyles, ImagesPrefix,
                              Title);
  });
}
