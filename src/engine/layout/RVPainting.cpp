// Painting a formatted document: PaintTo draws, in fixed passes, paragraph backgrounds and borders,
// text backgrounds, then every draw item (page breaks and checkpoints before it, text runs with
// selection and hover colours, non-text items in their draw states, the sign of a line or
// paragraph end after it), placeholders, word painters and the loose checkpoint. Everything goes
// through the style sheet's drawing interface, so screen, bitmap and printer agree.
//
// Only draw items that can intersect the clip rectangle are visited: the first one comes from a
// binary search at the clip top (GetFirstVisible) and the last one from a binary search at the
// clip bottom, so a view costs the same at the start and at the end of a long document.
#include "engine/layout/RVPainting.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "engine/document/RVItem.h"
#include "engine/foundation/RVGrIn.h"
#include "engine/foundation/RVUni.h"
#include "engine/layout/DrawLines.h"
#include "engine/layout/RVFormattedData.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVBorder.h"
#include "engine/styles/RVStyle.h"
#include "platform/graphics/Pictures.h"
#include "platform/graphics/ScriptString.h"

// Shows() tests a kind against this set and also needs ShowSpecial, so a kind left in here still
// stays hidden while the view shows no special characters.
TRVPaintedSpecialCharacters PaintedSpecialCharacters =
    TRVPaintedSpecialCharacters::Range(rvpscLineEnds, rvpscFloatingLines);
// PaintTo lets special characters through in print mode when this is set; on screen it has no
// effect.
bool ShowSpecialCharactersInPrintMode = false;
// Works together with ShowSpecial: PaintTextDrawItem then adds one visible space to a text piece
// whose next character was swallowed by the line wrap.
bool ShowSpaceAtLineWrap = false;
// Swaps the signs PaintSign picks: a paragraph end changes from 0x00B6 to 0x21B5 and a plain line
// end from 0x21B5 to 0x2193.
bool AlternativeLineEndSigns = false;

namespace {

constexpr UINT TextAlignBaseline = 24;  // TA_BASELINE

// Compares the whole name after lowering the letters A to Z, so "Wingdings 2" matches, while a
// longer name that merely begins with "symbol" does not.
bool IsSymbolFace(const UnicodeString& Name) {
  static const char16_t* const faces[] = {u"symbol", u"wingdings", u"wingdings 2", u"wingdings 3", u"webdings"};
  UnicodeString low;
  for (char16_t c : Name) low += (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
  for (const char16_t* f : faces)
    if (low == f) return true;
  return false;
}

// The working state of one PaintTo call (nothing survives it).
class TRVDocPainter {
 public:
  TRVDocPainter(TCustomRVFormattedData* AData, TCanvas* ACanvas) : D(AData), Canvas(ACanvas) {}

  TCustomRVFormattedData* D;
  TCanvas* Canvas;
  // The canvas text is measured on. PaintTo falls back to the painting canvas when the root data
  // gives none, so it is not null in Run, and "FormatCanvas != Canvas" means a separate reference
  // canvas is in use.
  TCanvas* FormatCanvas = nullptr;
  TRVStyle* St = nullptr;
  TRVGraphicInterface* GI = nullptr;
  // Borrowed from the document's DrawItems; the painter neither owns nor frees it.
  TRVDrawLines* DI = nullptr;
  TRVColorMode ColorMode = rvcmColor;
  bool UseClip = false, StrictTop = false, StrictBottom = false, PrintMode = false, ForMetafile = false;
  bool UseWordPainters = false, InplaceOnMainCanvas = false;
  TRect Clip{0, 0, 0, 0};  // document coordinates
  // The rectangle exactly as the caller gave it, without the scroll offsets that Clip includes;
  // full-width items receive this one.
  TRect ClipRect{0, 0, 0, 0};
  // XS and YS are subtracted from document coordinates to get canvas coordinates. They already
  // contain ExtraX and ExtraY, which is why the full-width branch adds those back.
  int XS = 0, YS = 0, ExtraX = 0, ExtraY = 0;
  // First and Last come from the clip in Run, MinD and MaxD from the caller. The passes respect
  // both ranges, and a negative MaxD becomes the last draw item.
  int First = 0, Last = -1, MinD = 0, MaxD = 0;
  TRVPaintItemPart* MinPart = nullptr;
  TRVPaintItemPart* MaxPart = nullptr;
  // Null when the document has no transformed coordinates; Top() then reads the draw item's own
  // Top.
  std::unique_ptr<TRVIntegerList> Tops;
  // Draw item numbers and offsets filled by GetSelBounds; a negative number means no selection.
  // For a non-text item the code takes offset 0 as before it and 1 as after it.
  int SelStartNo = -1, SelEndNo = -1, SelStartOffs = 0, SelEndOffs = 0;
  bool ShowSpecial = false;
  TRVItemDrawStates ItemStates;
  TRVTextDrawStates TextStates;
  // The font applied last (style -1: none).
  int LastStyle = -1;
  TRVBiDiMode LastBiDi = rvbdUnspecified;
  // Set by PaintTextDrawItem after the font check and read by DrawText, so it must be up to date
  // before DrawText is called.
  bool LastHover = false;
  bool PlaceholdersNeeded = false;
  // Bounds of the line computed last, in document coordinates. The line-style selection fill
  // relies on them, so ComputeLineBounds has to run for the right line before any such fill.
  int LineTop = 0, LineBottom = 0;

  // Vertical positions go through here, because a transformed document keeps its tops in Tops.
  // Differences such as BaseLine - Top may use the raw fields, since both share one origin.
  int Top(int i) const { return Tops ? Tops->Get(i) : (*DI)[i]->Top; }
  // The range is inclusive at both ends and counts only while the hover state is set, so stale
  // numbers do no harm after the mouse has left the link.
  bool Hovered(int i) const {
    return D->State.Contains(rvstDrawHover) && i >= D->LastJumpDIMovedAboveFirst &&
           i <= D->LastJumpDIMovedAboveLast;
  }
  // False in print mode, which keeps the selection off paper even when the document has one.
  bool HasSelection() const { return !PrintMode && SelStartNo >= 0 && SelEndNo >= 0; }
  bool Shows(TRVPaintedSpecialCharacter Kind) const {
    return ShowSpecial && PaintedSpecialCharacters.Contains(Kind);
  }

  void Run();
  void PaintParaBackgrounds();
  void PaintTextBackgrounds();
  void ComputeLineBounds(int i);
  // Steps back to the first draw item of the line before measuring, since ComputeLineBounds looks
  // only forward from the index it gets.
  void ComputeLineBoundsFor(int i) {
    while (i > 0 && !(*DI)[i]->FromNewLine) --i;
    ComputeLineBounds(i);
  }
  void PaintTextDrawItem(int i);
  // Index1 of 0 draws the whole piece. Otherwise Index1 and Index2 are the first and last selected
  // characters, counted from 1 and both included.
  void DrawText(int i, const TRVUnicodeString& s, int StyleNo, TRVBiDiMode BiDi, bool Selected, int Index1,
                int Index2);
  void PaintNonTextDrawItem(int i, bool ConnectionLine);
  void PaintOrPrint(TCustomRVItemInfo* Item, int X, int Y, const TRVItemDrawStates& States, TRVDrawLineInfo* d);
  void PaintSign(int i);
  void PaintWordPainters();
  void ApplyFont(int StyleNo, TRVBiDiMode BiDi);
};

// Sets the style on the painting canvas and, if it is a different one, on the measuring canvas
// too; with the style on one canvas alone, widths would be measured in the wrong font. LastHover
// is left to the caller.
void TRVDocPainter::ApplyFont(int StyleNo, TRVBiDiMode BiDi) {
  const bool canUsePPI = D->GetFlags().Contains(rvflCanUseCustomPPI);
  St->ApplyStyle(Canvas, StyleNo, BiDi, canUsePPI, true, nullptr, false, false, false, nullptr);
  if (FormatCanvas != Canvas)
    St->ApplyStyle(FormatCanvas, StyleNo, BiDi, canUsePPI, true, nullptr, false, true, false, nullptr);
  LastStyle = StyleNo;
  LastBiDi = BiDi;
}

// ---- step 4: paragraph backgrounds and borders ----------------------------------------------------------

void TRVDocPainter::PaintParaBackgrounds() {
  const int n = DI->Count();
  // Paragraphs that end before the first draw item asked for paint nothing: the walk starts at
  // the paragraph holding it (a printed page would otherwise walk every page before it).
  int p = std::max(First, MinD);
  while (p > 0 && !(*DI)[p]->FromNewPara) --p;
  // At the top of each round p stands on the first draw item of a paragraph, and q ends up one
  // past its last one, or past the painted range when nothing is to be drawn.
  while (p <= Last && p <= MaxD) {
    TRVDrawLineInfo* first = (*DI)[p];
    const int paraNo = D->GetDisplayedParaNo(first->ItemNo);
    TParaInfo* para = St->ParaStyles()->Items(paraNo);
    const bool isBreak = D->GetItem(first->ItemNo)->StyleNo == ItemKindHorizontalLine;
    // An OnDrawParaBack handler alone is reason enough to draw, since it may paint a paragraph
    // that has neither border nor background colour. Horizontal line items are left out in any
    // case.
    const bool painted =
        !isBreak && (para->Border()->Style != rvbNone || para->Background()->Color != clNone || St->OnDrawParaBack);
    // Draw items p..q-1 form one displayed paragraph; its end is looked for beyond the painted
    // range only when its rectangle needs it.
    int q = p + 1;
    while (q < n && (painted || q <= Last) && !(*DI)[q]->FromNewPara) ++q;
    if (painted) {
      int left = St->GetAsDevicePixelsX(para->LeftIndent, nullptr, 1) + D->GetLeftMargin();
      const int firstIndent = St->GetAsDevicePixelsX(para->FirstIndent, nullptr, 1);
      // A negative first indent hangs out to the left, so the rectangle must grow to hold it: with
      // margin 5, left indent 40 and first indent -15, left is 45 - 15 = 30. A positive one
      // changes nothing.
      if (firstIndent < 0) left += firstIndent;
      const int rightIndent = St->GetAsDevicePixelsX(para->RightIndent, nullptr, 1);
      int right;
      // The right edge follows the width the text was wrapped to: the client width, the whole area
      // when no maximum text width is set (below 1), or the maximum text width counted from the
      // left margin.
      if (D->GetOptions().Contains(rvoClientTextWidth))
        right = D->GetWidthRot() - rightIndent - D->GetRightMargin();
      else if (D->GetMaxTextWidth() < 1)
        right = D->GetAreaWidthRot() - rightIndent - D->GetRightMargin();
      else
        right = D->GetLeftMargin() + D->GetMaxTextWidth() - rightIndent;
      int top = 1 << 30, bottom = -(1 << 30);
      // Starting at MinD keeps draw items before the caller's range from stretching the rectangle
      // upwards.
      for (int k = std::max(p, MinD); k < q; ++k) {
        TRVDrawLineInfo* d = (*DI)[k];
        // An item wider than the text area, such as a large picture, pushes the right edge out so
        // that the background still lies behind it.
        right = std::max(right, d->Left + d->Width);
        top = std::min(top, Top(k) - d->GetExtraSpaceAbove());
        bottom = std::max(bottom, Top(k) + d->Height + d->GetExtraSpaceBelow());
      }
      if (top <= bottom) {
        TRect r(left - XS, top - YS, right - XS - 1, bottom - YS - 1);
        // PrepareDraw may change the rectangle it gets, so the background works on a copy and the
        // border is drawn from the untouched r.
        TRect back = r;
        para->Background()->PrepareDraw(back, St);
        // These style fields are how an OnDrawParaBack handler learns which item, document and
        // scroll shift it is painting for, so they must be set before DrawParaBack.
        St->ItemNo = first->ItemNo;
        St->RVData = D;
        St->XShiftParam = XS;
        St->YShiftParam = YS;
        St->DrawParaBack(Canvas, paraNo, back, PrintMode, ColorMode, true);
        // Drawn after the background, which would otherwise cover the border's inner edge.
        para->Border()->Draw(r, Canvas, St, GI, ColorMode);
      }
    }
    p = q;
  }
}

// ---- step 5: text backgrounds -----------------------------------------------------------------------------

void TRVDocPainter::PaintTextBackgrounds() {
  // In the simple kind DrawText paints the background along with the characters through the brush,
  // so this pass has work only for the other kinds or for a handler.
  if (!St->OnDrawTextBack && St->TextBackgroundKind == rvtbkSimple) return;
  const bool lines = St->TextBackgroundKind == rvtbkLines;
  int i = std::max(First, MinD);
  // The line bounds are taken at a line's start, so in lines mode the walk begins there, even
  // before MinD; draw items below MinD are skipped further down without painting.
  if (lines)
    while (i > 0 && !(*DI)[i]->FromNewLine) --i;
  int lineTop = 0, lineBottom = 0;
  for (; i <= Last && i <= MaxD; ++i) {
    TRVDrawLineInfo* d = (*DI)[i];
    if (lines && (d->FromNewLine || i == First)) {
      int f, l;
      D->GetLineVerticalBoundsOrigEx(i, lineTop, lineBottom, f, l);
    }
    TCustomRVItemInfo* item = D->GetItem(d->ItemNo);
    if (item->StyleNo < 0 || i < MinD) continue;
    const int style = D->GetActualStyle(item);
    // Neighbours on the same line with the same actual style are joined into one rectangle, so the
    // background shows no seams between them. A non-text item or a new line ends the run.
    int j = i;
    while (j + 1 <= Last && j + 1 <= MaxD && !(*DI)[j + 1]->FromNewLine &&
           D->GetItem((*DI)[j + 1]->ItemNo)->StyleNo >= 0 &&
           D->GetActualStyle(D->GetItem((*DI)[j + 1]->ItemNo)) == style)
      ++j;
    TRVDrawLineInfo* e = (*DI)[j];
    // Taking the minimum and maximum of both ends works whichever of the two stands further left.
    // With one piece at 10, 30 wide, and the last at 40, 20 wide, the rectangle runs from 10 to
    // 60.
    const int left = std::min(d->Left, e->Left), right = std::max(d->Left + d->Width, e->Left + e->Width);
    int top = Top(i), height = d->Height;
    if (lines) {
      top = lineTop;
      height = lineBottom - lineTop;
    }
    TRVTextDrawStates states = TextStates;
    if (St->TextStyles()->Items(style)->Jump && Hovered(i)) states.Include(rvtsHover);
    St->DrawTextBack(Canvas, d->ItemNo, style, D, left - XS, top - YS, right - left, height, states, PrintMode,
                     ColorMode);
    // Jumps to the end of the joined run; the loop's increment then moves on to the first draw
    // item behind it.
    i = j;
  }
}

// Measures from draw item i to the end of its line. The test k == i lets the first one through
// although it carries FromNewLine itself. Extra space below counts towards the bottom, extra space
// above does not count towards the top.
void TRVDocPainter::ComputeLineBounds(int i) {
  LineTop = 1 << 30;
  LineBottom = -(1 << 30);
  const int n = DI->Count();
  for (int k = i; k < n && (k == i || !(*DI)[k]->FromNewLine); ++k) {
    LineTop = std::min(LineTop, Top(k));
    LineBottom = std::max(LineBottom, Top(k) + (*DI)[k]->Height + (*DI)[k]->GetExtraSpaceBelow());
  }
}

// ---- step 8: text draw items -------------------------------------------------------------------------------

void TRVDocPainter::DrawText(int i, const TRVUnicodeString& s, int StyleNo, TRVBiDiMode BiDi, bool Selected,
                             int Index1, int Index2) {
  TRVDrawLineInfo* d = (*DI)[i];
  TCustomRVItemInfo* item = D->GetItem(d->ItemNo);
  TRVTextDrawStates states = TextStates;
  if (Selected) states.Include(rvtsSelected);
  if (LastHover) states.Include(rvtsHover);
  // These four states are worked out only when a handler can see them. Offsets count from 1: in a
  // text of 10 characters, a piece at 6 with length 5 gives 6 + 5 - 1 = 10 and so ends the item.
  if (St->OnDrawStyleText) {
    states.Include(rvtsDrawItemStart);
    states.Include(rvtsDrawItemEnd);
    if (d->Offs == 1) states.Include(rvtsItemStart);
    if (d->Offs + d->TextLength - 1 >= static_cast<int>(item->ItemText.size())) states.Include(rvtsItemEnd);
  }
  if (ShowSpecial) states.Include(rvtsSpecialCharacters);
  // Selected text needs its selection background from the brush in every background kind.
  // Unselected text in the other kinds gets a clear brush, or it would paint over what
  // PaintTextBackgrounds has drawn.
  if (St->TextBackgroundKind == rvtbkSimple || Selected) {
    St->ApplyStyleColor(Canvas, StyleNo, states, PrintMode, ColorMode);
  } else {
    St->ApplyStyleTextColor(Canvas, StyleNo, states, PrintMode, ColorMode);
    Canvas->Brush().SetStyle(bsClear);
  }
  const bool useRef = FormatCanvas != Canvas;
  const int spaceAtLeft = d->GetSpaceAtLeft();
  const int spaceCount = d->GetSpaceCount();
  const int width = useRef ? d->Width : d->Width + spaceAtLeft;
  // With spaces to stretch, the natural text width differs from the drawn width. A piece 200 wide
  // with nothing at its left and a text width of 188 has 12 pixels to spread over spaceCount
  // spaces.
  const int textWidth = spaceCount != 0 ? d->GetTextWidth() : d->Width;
  const int top = Top(i) - YS;
  // The distance from top to baseline comes from the draw item's own fields and is added to
  // Top(i), so it also holds when the tops are transformed.
  const int baseLine = Top(i) + (d->BaseLine - d->Top) - YS;
  const int left = d->Left - XS;
  // Line selection: the selection colour covers the line's height behind the selected text.
  if (Selected && St->SelectionStyle == rvssLines && d->Width > 0) {
    const TColor c = St->GetSelectionColor(TextStates.Contains(rvtsControlFocused), true);
    if (c != clNone) {
      // The clip region in force before is given back on every path.
      struct TRgnGuard {
        // GI stays null until a region has been saved, so the destructor restores nothing on the
        // paths that never touched the clip.
        TRVGraphicInterface* GI = nullptr;
        TCanvas* Canvas = nullptr;
        HRGN Rgn = nullptr;
        bool Valid = false;
        // Runs at the end of the enclosing block, before the text itself is drawn; the characters
        // are therefore not cut to the selection range by this region.
        ~TRgnGuard() {
          if (GI) GI->RestoreClipRgn(Canvas, Rgn, Valid);
        }
      } guard;
      bool clipped = false;
      // The fill covers the whole draw item by default; a partial selection narrows it either
      // through the clip region or through these two edges.
      int fillLeft = left, fillRight = left + d->Width;
      if (Index1 > 0 && !useRef) {
        GI->GetClipRgn(Canvas, guard.Rgn, guard.Valid);
        guard.GI = GI;
        guard.Canvas = Canvas;
        // The interface counts characters from 0.
        clipped = GI->ApplyTextRangeRegion(Canvas, Canvas, s.data(), static_cast<int>(s.size()), spaceCount,
                                           d->Width - spaceAtLeft - textWidth, BiDi != rvbdUnspecified,
                                           St->TextStyles()->Items(StyleNo)->IsSymbolCharset(), Index1 - 1,
                                           Index2 - 1, left, left + spaceAtLeft, LineTop - YS, LineBottom - YS,
                                           d->GetLeftNoExpandIndex() - 1, d->GetRightNoExpandIndex() - 1);
      } else if (Index1 > 0) {
        // Measured on the reference canvas: the characters' places as hit-testing finds them.
        std::vector<int> pos;
        D->GetDrawItemCaretPositions(i, pos);
        // With too few caret positions the indexes below would run past the vector. In that case
        // clipped stays false and no fill is drawn.
        if (static_cast<int>(pos.size()) > Index2) {
          // Caret k lies after k characters, so characters 3 to 5 reach from pos[2] to pos[5]. In
          // right-to-left text the first can be the larger, hence the minimum and maximum below.
          const int a = pos[static_cast<std::size_t>(Index1 - 1)], b = pos[static_cast<std::size_t>(Index2)];
          fillLeft = left + spaceAtLeft + std::min(a, b);
          fillRight = left + spaceAtLeft + std::max(a, b);
          clipped = true;
        }
      }
      if (Index1 <= 0 || clipped) {
        Canvas->Brush().SetStyle(bsSolid);
        Canvas->Brush().SetColor(c);
        GI->FillRect(Canvas, TRect(fillLeft, LineTop - YS, fillRight, LineBottom - YS));
      }
      // The fill has changed the brush, so the style's colours are set again before the text is
      // drawn.
      St->ApplyStyleColor(Canvas, StyleNo, states, PrintMode, ColorMode);
    }
  }
  // The no-expand indexes are passed on counted from 0, while Index1 and Index2 keep counting from
  // 1, unlike in the region call above.
  if (Index1 <= 0)
    St->DrawStyleText(s, Canvas, d->ItemNo, d->Offs, StyleNo, D, spaceAtLeft, left, top, width, d->Height, baseLine,
                      textWidth, spaceCount, states, PrintMode, false, ForMetafile, ColorMode, BiDi,
                      useRef ? FormatCanvas : nullptr, d->GetLeftNoExpandIndex() - 1, d->GetRightNoExpandIndex() - 1,
                      nullptr);
  else
    St->DrawSelectedStyleText(s, Canvas, d->ItemNo, d->Offs, StyleNo, D, spaceAtLeft, left, top, width, d->Height,
                              baseLine, textWidth, spaceCount, states, PrintMode, false, ForMetafile, ColorMode,
                              BiDi, useRef ? FormatCanvas : nullptr, Index1, Index2, d->GetLeftNoExpandIndex() - 1,
                              d->GetRightNoExpandIndex() - 1);
}

void TRVDocPainter::PaintTextDrawItem(int i) {
  TRVDrawLineInfo* d = (*DI)[i];
  TCustomRVItemInfo* item = D->GetItem(d->ItemNo);
  const int style = D->GetActualStyle(item);
  TFontInfo* fi = St->TextStyles()->Items(style);
  const bool hover = fi->Jump && Hovered(i);
  const TRVBiDiMode paraBiDi = D->GetParaBiDiMode(D->GetDisplayedParaNo(d->ItemNo));
  // Style changes are costly, so a font is kept while style, paragraph direction and hover stay
  // the same. LastStyle of -1 matches no text style and forces a new application.
  if (style != LastStyle || paraBiDi != LastBiDi || hover != LastHover) ApplyFont(style, paraBiDi);
  LastHover = hover;
  const TRVBiDiMode biDi = D->GetItemBiDiMode(d->ItemNo);
  // The displayed text keeps the item text's length, so offsets still name the same characters;
  // it is made only when it differs from the item's text (as formatting measured it).
  const TRVUnicodeString& src = item->ItemText;
  // Offs counts from 1. The clamps keep the cut inside the text even if the draw item reaches
  // beyond it: Offs 7 and length 4 in a text of 8 give from 6 and len 2.
  const int from = std::clamp(d->Offs - 1, 0, static_cast<int>(src.size()));
  const int len = std::clamp(d->TextLength, 0, static_cast<int>(src.size()) - from);
  // Besides all caps, two characters call for a display copy: the non-breaking hyphen 0x2011, and
  // the soft hyphen 0x00AD while special characters are shown.
  bool transform = fi->StyleEx.Contains(rvfsAllCaps);
  for (int k = from; k < from + len && !transform; ++k)
    if (src[static_cast<std::size_t>(k)] == 0x2011 || (src[static_cast<std::size_t>(k)] == 0x00AD && ShowSpecial))
      transform = true;
  TRVUnicodeString s;
  if (transform) {
    TRVUnicodeString display;
    TransformTextForDisplaySimple(src, fi->StyleEx.Contains(rvfsAllCaps), D->IsDrawItemLastOnWrappedLine(i), display,
                                  false, false, ShowSpecial);
    // The whole item text is transformed and the piece is cut from the result, which works because
    // both strings have the same length; the minimum guards substr against a start beyond the end.
    s = display.substr(std::min(static_cast<std::size_t>(from), display.size()), static_cast<std::size_t>(len));
  } else {
    s = src.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(len));
  }

  // These starting values describe a piece without selection, so printing and an empty selection
  // take the plain drawing path.
  bool outside = true, inside = false;
  if (HasSelection()) {
    outside = i < SelStartNo || i > SelEndNo;
    const bool startsBefore =
        SelStartNo < i || (SelStartNo == i && SelStartOffs <= D->GetOffsBeforeDrawItem(i));
    const bool endsAfter = SelEndNo > i || (SelEndNo == i && SelEndOffs >= D->GetOffsAfterDrawItem(i));
    // True when the selection covers the whole piece, which can then be drawn once in selected
    // colours without any range.
    inside = !outside && startsBefore && endsAfter;
  }
  // The space the wrap swallowed, shown at the end of the piece.
  auto withWrapSpace = [&](bool Selected) {
    TRVUnicodeString t = s;
    if (ShowSpaceAtLineWrap && ShowSpecial && d->Offs + d->TextLength - 1 < static_cast<int>(item->ItemText.size())) {
      // If the next piece goes on at the very next character, nothing was swallowed. For a piece
      // at 1 with length 5, a next piece at 7 means character 6 is gone and a space is added; at 6
      // the word was merely split.
      const bool nextContinues = i + 1 < DI->Count() && (*DI)[i + 1]->ItemNo == d->ItemNo &&
                                 (*DI)[i + 1]->Offs == d->Offs + d->TextLength;
      if (!nextContinues && !(Selected && i == SelEndNo)) t += u' ';
    }
    return t;
  };
  // A partly selected piece is first drawn whole in normal colours; the selected range is then
  // drawn over it below.
  if (outside || !inside) DrawText(i, withWrapSpace(false), style, biDi, false, 0, 0);
  if (inside) {
    DrawText(i, withWrapSpace(true), style, biDi, true, 0, 0);
  } else if (!outside) {
    // The end offset names the position before a character, so the last selected one is SelEndOffs
    // - 1: from 3 to 6 selects characters 3 to 5. An empty selection at 4 gives i1 = 4 and i2 = 3
    // and draws nothing.
    const int i1 = (i == SelStartNo && SelStartOffs > 1) ? SelStartOffs : 1;
    const int i2 = (i == SelEndNo && SelEndOffs <= d->TextLength) ? SelEndOffs - 1 : d->TextLength;
    if (i1 <= i2) DrawText(i, s, style, biDi, true, i1, i2);
  }
}

// ---- non-text draw items -------------------------------------------------------------------------------------

// On a printed page an item that prints directly prints itself at the device's size and with
// the page's values (page numbers, counts); the screen painting would draw its screen-sized
// measure and its placeholder text. An item that prints through a bitmap renders itself into
// one of its screen size, which goes on the page scaled to the device's size.
void TRVDocPainter::PaintOrPrint(TCustomRVItemInfo* Item, int X, int Y, const TRVItemDrawStates& States,
                                 TRVDrawLineInfo* d) {
  // Stays null on screen, and also in print mode without a printed page; the item is then drawn
  // through Paint at the end.
  const TCustomRVFormattedData::TRVPrintedPage* page = PrintMode ? D->PrintedPage : nullptr;
  if (page && page->SaD && !Item->GetBoolValueEx(rvbpPrintToBMP, St)) {
    Item->Print(Canvas, X, Y, 0, page->Printing, page->Preview, page->Correction, *page->SaD, nullptr, ColorMode, D,
                d, page->PageNo, ForMetafile);
    return;
  }
  if (page && page->SaD) {
    const TRVScreenAndDevice& sad = *page->SaD;
    const int w = Item->GetImageWidth(St), h = Item->GetImageHeight(St);
    // An item without a size cannot fill a bitmap and falls through to Paint, as does one whose
    // PrintToBitmap reports failure.
    if (w > 0 && h > 0) {
      TBitmap bmp;
      bmp.SetPixelFormat(pf32bit);
      bmp.SetSize(w, h);
      // The bitmap replaces everything under it on the page, so parts the item leaves unpainted
      // must come out white.
      bmp.GetCanvas()->Brush().SetColor(clWhite);
      bmp.GetCanvas()->FillRect(TRect(0, 0, w, h));
      if (Item->PrintToBitmap(&bmp, page->Preview, D, d ? d->ItemNo : -1, nullptr, ColorMode)) {
        // The border widths are converted to device pixels on their own, because the bitmap holds
        // the image without its border and has to start inside it.
        const int bx = St->GetAsDevicePixelsX(Item->GetBorderWidth(), &sad);
        const int by = St->GetAsDevicePixelsY(Item->GetBorderHeight(), &sad);
        const int dw = Item->GetImageWidthEx(St, &sad), dh = Item->GetImageHeightEx(St, &sad);
        Canvas->StretchDraw(TRect(X + bx, Y + by, X + bx + dw, Y + by + dh), &bmp);
        return;
      }
    }
  }
  Item->Paint(X, Y, Canvas, States, d, D, ForMetafile);
}

void TRVDocPainter::PaintNonTextDrawItem(int i, bool ConnectionLine) {
  TRVDrawLineInfo* d = (*DI)[i];
  TCustomRVItemInfo* item = D->GetItem(d->ItemNo);
  TRVItemDrawStates states = ItemStates;
  // An item at the edge of the selection counts only if the selection crosses it: an end at offset
  // 0 stops before it, and a start at offset 1 begins after it.
  bool selected = false;
  if (HasSelection() && i >= SelStartNo && i <= SelEndNo &&
      !(i == SelEndNo && SelEndOffs == 0) && !(i == SelStartNo && SelStartOffs == 1))
    selected = true;
  if (selected) states.Include(rvidsSelected);
  if (PrintMode) states.Include(rvidsPrint);
  if (Hovered(i) && item->GetBoolValueEx(rvbpJump, St)) states.Include(rvidsHover);
  if (item == D->FActiveItem) states.Include(rvidsCurrent);
  const TCustomRVFormattedData::TRVPrintedPage* page = PrintMode ? D->PrintedPage : nullptr;
  if (item->GetBoolValue(rvbpFullWidth) && page && page->SaD && d->PrintsFullLineItem()) {
    // A page can begin or end in the middle of an item, and the part says which piece belongs
    // here. If one draw item is both first and last on the page, StartPart is used.
    TRVMultiDrawItemPart* part =
        i == page->StartPartDrawItemNo ? page->StartPart : (i == page->EndPartDrawItemNo ? page->EndPart : nullptr);
    item->Print(Canvas, d->Left - XS, Top(i) - YS, 0, page->Printing, page->Preview, page->Correction, *page->SaD, part,
                ColorMode, D, d, page->PageNo, ForMetafile);
  } else if (item->GetBoolValue(rvbpFullWidth)) {
    int w;
    if (D->GetOptions().Contains(rvoClientTextWidth)) {
      w = D->GetWidthRot();
    } else {
      w = D->GetAreaWidthRot();
      // A maximum text width narrower than the area limits the item too; the margins are added
      // because the right margin is taken off again in the call below.
      if (D->GetMaxTextWidth() > 0) w = std::min(w, D->GetMaxTextWidth() + D->GetLeftMargin() + D->GetRightMargin());
    }
    // Parts apply only to the caller's first and last draw items; if these are the same one,
    // MinPart is used.
    TRVPaintItemPart* part = i == MinD ? MinPart : (i == MaxD ? MaxPart : nullptr);
    // Adding ExtraX cancels the one inside XS. With scroll and clip offset 20 and ExtraX 5, XS is
    // 25, and a left of 50 gives 50 + 5 - 25 = 30, the same as 50 - 20.
    item->PaintFullWidth(d->Left + ExtraX - XS, w + ExtraX - D->GetRightMargin() - XS, Top(i) + ExtraY - YS, Canvas,
                         states, St, ClipRect, D, d, ExtraX, ExtraY, part, ForMetafile);
  } else {
    if (selected && St->SelectionStyle == rvssLines && item->StyleNo != ItemKindListMarker) {
      const TColor c = St->GetSelectionColor(TextStates.Contains(rvtsControlFocused), true);
      if (c != clNone) {
        // Computed afresh here because this method also runs for floating boxes before the main
        // loop and for placeholders after it, when the stored bounds belong to another line or to
        // none.
        ComputeLineBoundsFor(i);
        Canvas->Brush().SetStyle(bsSolid);
        Canvas->Brush().SetColor(c);
        GI->FillRect(Canvas, TRect(d->Left - XS, LineTop - YS, d->Left + d->Width - XS, LineBottom - YS));
        Canvas->Brush().SetStyle(bsClear);
      }
    }
    if (item->GetBoolValue(rvbpFloating)) {
      // A floating item has two places: its box, taken from the object coordinates, and its anchor
      // in the text, given by d->Left and Top(i).
      const int y = D->GetTransformedDItemObjectTop(i) - YS;
      const int x = d->GetObjectLeft() - XS;
      // The line needs a colour, a screen target, and either the active item or shown floating
      // lines. The extra passes in Run hand in false for ConnectionLine and draw the box alone.
      if (ConnectionLine && !PrintMode && St->FloatingLineColor != clNone &&
          (item == D->FActiveItem || Shows(rvpscFloatingLines))) {
        // The anchor: the draw item before the box that holds its place in the text.
        TRVCanvas* c = GI->InitDrawing(Canvas);
        Canvas->Pen().SetColor(St->FloatingLineColor);
        Canvas->Pen().SetWidth(1);
        Canvas->Pen().SetStyle(psSolid);
        GI->SetPen(c, &Canvas->Pen());
        const int ax = d->Left - XS, ay1 = Top(i) - YS, ay2 = Top(i) + d->Height - YS;
        GI->Line(c, ax, ay1, ax, ay2);
        // The line ends at the box side facing the anchor: with the box at 100 and 50 wide, an
        // anchor at 10 joins at 100 and one at 300 joins at 150. The height is clamped to the box,
        // so an anchor above it meets its top corner.
        const int bx = ax <= x ? x : x + d->GetObjectWidth();
        const int by = std::clamp(ay1, y, y + d->GetObjectHeight());
        GI->Line(c, ax, ay1, bx, by);
        // The drawing started by InitDrawing is finished before the box is painted, so the box
        // covers the line where they overlap.
        GI->DoneDrawing(c);
      }
      PaintOrPrint(item, x, y, states, d);
    } else {
      PaintOrPrint(item, d->Left - XS, Top(i) - YS, states, d);
    }
  }
  Canvas->Brush().SetStyle(bsClear);
}

// ---- step 9: the sign of a line or paragraph end ---------------------------------------------------------------

void TRVDocPainter::PaintSign(int i) {
  const int n = DI->Count();
  TRVDrawLineInfo* d = (*DI)[i];
  // A sign belongs after the last draw item of a line, and not where the same item goes on in the
  // next one: an item wrapped over two lines gets its sign only after the second piece.
  if (i + 1 < n && ((*DI)[i + 1]->ItemNo == d->ItemNo || !(*DI)[i + 1]->FromNewLine)) return;
  const bool paraEnd = i + 1 >= n || (*DI)[i + 1]->FromNewPara;
  TCustomRVItemInfo* item = D->GetItem(d->ItemNo);
  const int paraNo = D->GetDisplayedParaNo(d->ItemNo);
  TParaInfo* para = St->ParaStyles()->Items(paraNo);
  const TRVBiDiMode paraBiDi = D->GetParaBiDiMode(paraNo);
  // The sign takes the font of the text painted last. When that is unknown, the item's own style
  // serves if its number is above 0, otherwise style 0.
  int style = LastStyle;
  if (style < 0) style = item->StyleNo > 0 ? D->GetActualStyle(item) : 0;
  ApplyFont(style, paraBiDi);
  TRVTextDrawStates states = TextStates;
  states.Include(rvtsSpecialCharacters);
  if (St->TextBackgroundKind == rvtbkSimple) {
    St->ApplyStyleColor(Canvas, style, states, PrintMode, ColorMode);
  } else {
    St->ApplyStyleTextColor(Canvas, style, states, PrintMode, ColorMode);
    Canvas->Brush().SetStyle(bsClear);
  }
  TFont& font = Canvas->Font();
  if (St->SpecialCharactersColor != clNone) font.SetColor(St->SpecialCharactersColor);
  // A symbol font would show some other glyph in place of the paragraph sign, so the face is
  // replaced by a plain text font.
  if (font.GetCharset() == SYMBOL_CHARSET || IsSymbolFace(font.GetName())) {
    font.SetName(u"Arial");
    font.SetCharset(DEFAULT_CHARSET);
  }
  if (font.GetSize() < 12) font.SetSize(12);
  WideChar sign;
  if (paraEnd)
    sign = AlternativeLineEndSigns ? 0x21B5 : 0x00B6;
  else
    sign = AlternativeLineEndSigns ? 0x2193 : 0x21B5;
  // Signs other than 0x00B6 are taken from the Symbol font, where they are addressed by codes in
  // the 0xF000 range: 0x21B5 becomes 0xF0BF and 0x2193 becomes 0xF0AF.
  if (sign != 0x00B6) {
    font.SetName(u"Symbol");
    font.SetCharset(SYMBOL_CHARSET);
    sign = sign == 0x21B5 ? 0xF0BF : 0xF0AF;
  }
  // The font changed behind the style's back: the next text draw item applies its style again.
  LastStyle = -1;
  const TSize sz = GI->TextSize(Canvas, &sign, 1, false, false);
  const bool rtl = D->GetItemBiDiMode(d->ItemNo) == rvbdRightToLeft;
  // The sign follows the reading direction. For an item at 100 with width 40 and a sign 8 wide, it
  // goes to 140, or to 92 in right-to-left text, before XS is subtracted.
  const int X = rtl ? d->Left - XS - sz.cx : d->Left + d->Width - XS;
  const bool fullWidth = item->StyleNo < 0 && item->GetBoolValue(rvbpFullWidth);
  // A full-width item has its sign placed at its bottom edge instead of at a text baseline.
  const int baseLine = (fullWidth ? Top(i) + d->Height : Top(i) + (d->BaseLine - d->Top)) - YS;
  // This alignment stays on the canvas; Run sets it back to 0 once everything is drawn.
  GI->SetTextAlign(Canvas, TextAlignBaseline);
  GI->TextOut(Canvas, X, baseLine, &sign, 1, ForMetafile);
  Canvas->Brush().SetStyle(bsClear);
  if (!paraEnd || !Shows(rvpscParaAttributes)) return;

  // Paragraph attribute signs, in the font colour.
  const TColor color = font.GetColor();
  // Places the signs so that a box of the sign's height ends at the bottom of the draw item. S,
  // the size of the small shapes, is two fifths of that height: 8 for a height of 20.
  const int T = Top(i) + d->Height - YS - sz.cy;
  const int W = sz.cx, H = sz.cy, S = H * 2 / 5;
  // The horizontal extent of the signs drawn so far. It grows with each one, so that the clearing
  // bar at the end stands at their outer edge.
  int groupLeft = X, groupRight = X + W;
  int nx = X + W + 2, ny = T;
  bool shape = false;
  TRVCanvas* c = GI->InitDrawing(Canvas);
  Canvas->Pen().SetColor(color);
  Canvas->Pen().SetStyle(psSolid);
  Canvas->Pen().SetWidth(1);
  Canvas->Brush().SetColor(color);
  Canvas->Brush().SetStyle(bsSolid);
  GI->SetPen(c, &Canvas->Pen());
  GI->SetBrush(c, &Canvas->Brush(), 100000);
  // A paragraph with a direction of its own gets a small triangle: pointing right after the sign,
  // or pointing left before it when the direction is right to left.
  if (para->BiDiMode != rvbdUnspecified) {
    if (para->BiDiMode != rvbdRightToLeft) {
      const int x1 = X + W + 2;
      GI->Polygon(c, {TPoint(x1, T), TPoint(x1, T + S), TPoint(x1 + S / 2, T + S / 2)});
      nx = x1;
      groupRight = std::max(groupRight, x1 + S / 2);
    } else {
      const int x1 = X - 2;
      GI->Polygon(c, {TPoint(x1, T), TPoint(x1, T + S), TPoint(x1 - S / 2, T + S / 2)});
      nx = x1 - S / 2;
      groupLeft = std::min(groupLeft, nx);
    }
    // Moves the place of the square to two pixels below the triangle, so that both can be shown in
    // one column.
    ny = T + S + 2;
    shape = true;
  }
  const bool keep = para->Options.Contains(rvpaoKeepLinesTogether) || para->Options.Contains(rvpaoKeepWithNext) ||
                    para->Options.Contains(rvpaoWidowOrphanControl);
  // The square for the keep and widow options is left out for paragraphs with an outline level,
  // which get a number sign instead.
  if (para->OutlineLevel == 0 && keep) {
    GI->Rectangle(c, nx, ny, nx + S, ny + S);
    groupRight = std::max(groupRight, nx + S);
    shape = true;
  }
  GI->DoneDrawing(c);
  if (para->OutlineLevel >= 1 && para->OutlineLevel <= 9) {
    font.SetName(u"Wingdings");
    font.SetCharset(SYMBOL_CHARSET);
    font.SetStyle({});
    // Levels 1 to 9 give the consecutive codes 0xF08C to 0xF094, so the range test above also
    // keeps the code inside this row of glyphs.
    const WideChar num = static_cast<WideChar>(0xF08B + para->OutlineLevel);
    const int nw = GI->TextSize(Canvas, &num, 1, false, false).cx;
    int hx;
    if (paraBiDi == rvbdRightToLeft) {
      // Moves outwards by S when a triangle or square has been drawn, to leave room for it.
      hx = X - nw - (shape ? S : 0);
      groupLeft = std::min(groupLeft, hx);
    } else {
      hx = X + W + (shape ? S : 0);
      groupRight = std::max(groupRight, hx + nw);
    }
    Canvas->Brush().SetStyle(bsClear);
    GI->TextOut(Canvas, hx, baseLine, &num, 1, ForMetafile);
  }
  if (i + 1 < n) {
    // If the next item clears floating boxes at its left or right, a vertical bar marks this. When
    // both sides are cleared, it stands at the left of the group.
    TCustomRVItemInfo* next = D->GetItem((*DI)[i + 1]->ItemNo);
    if (next->GetClearLeft() || next->GetClearRight()) {
      TRVCanvas* c2 = GI->InitDrawing(Canvas);
      Canvas->Pen().SetColor(color);
      Canvas->Pen().SetWidth(1);
      GI->SetPen(c2, &Canvas->Pen());
      const int lx = next->GetClearLeft() ? groupLeft : groupRight;
      GI->Line(c2, lx, T + H, lx, T);
      GI->DoneDrawing(c2);
    }
  }
  Canvas->Brush().SetStyle(bsClear);
}

// ---- step 11: word painters -------------------------------------------------------------------------------------

void TRVDocPainter::PaintWordPainters() {
  // Where the canvas is clipped (a repaint of a line), a mark whose pixels all lie outside the clip
  // is left out, and so is the measuring of a draw item none of whose marks shows. The bounds are
  // widened by two pixels for the rounding of a zoomed canvas.
  std::optional<TRect> shown;
  if (!ForMetafile) {
    HDC dc = Canvas->GetHandle();
    // GetClipRgn copies into an existing region, so an empty one is created first and deleted
    // afterwards. It returns 1 only when a clip region is set; otherwise shown stays empty and no
    // mark is left out.
    HRGN probe = CreateRectRgn(0, 0, 0, 0);
    RECT box;
    if (GetClipRgn(dc, probe) == 1 && GetClipBox(dc, &box) != ERROR)
      shown = TRect(box.Left - 2, box.Top - 2, box.Right + 2, box.Bottom + 2);
    DeleteObject(probe);
  }
  // Rectangles that merely touch at an edge do not count as overlapping. Without a clip every mark
  // shows.
  auto shows = [&](const TRect& Drawn) {
    return !shown || (Drawn.Left < shown->Right && Drawn.Right > shown->Left && Drawn.Top < shown->Bottom &&
                      Drawn.Bottom > shown->Top);
  };
  // Created at the first draw item that needs measuring and then reused for the later ones, so a
  // paint without visible marks never sets it up.
  std::optional<TRVDrawItemMeasure> measure;
  std::vector<int> pos;
  for (int i = std::max(First, MinD); i <= Last && i <= MaxD; ++i) {
    TRVDrawLineInfo* d = (*DI)[i];
    if (UseClip && StrictBottom && Clip.Bottom < Top(i) + d->Height) break;
    TCustomRVItemInfo* item = D->GetItem(d->ItemNo);
    if (item->StyleNo < 0 || !item->WordPaintList || item->WordPaintList->Count() == 0 || d->TextLength <= 0) continue;
    const int top = Top(i) - YS, bottom = top + d->Height;
    bool measured = false;
    for (int k = 0; k < item->WordPaintList->Count(); ++k) {
      TRVWordPainter* wp = item->WordPaintList->Get(k);
      // The overlap of mark and piece, with b one past its end. A mark at 4 with length 6 and a
      // piece at 1 with length 7 give a = 4 and b = 8, so the carets used are pos[3] and pos[7].
      const int a = std::max(wp->StartOffs, d->Offs), b = std::min(wp->StartOffs + wp->Length, d->Offs + d->TextLength);
      if (a >= b) continue;
      // Across the whole clip first: whether the mark's rows can show, before it is measured.
      if (shown && !shows(wp->DrawnBounds(TRect(shown->Left, top, shown->Right, bottom)))) continue;
      if (!measured) {
        if (!measure) measure.emplace(D);
        D->GetDrawItemCaretPositions(i, pos, *measure);
        measured = true;
      }
      // There has to be one caret more than there are characters, since a mark reaching the end
      // reads pos[TextLength]; with fewer, the marks of this piece are left out.
      if (pos.size() < static_cast<std::size_t>(d->TextLength) + 1) break;
      const int x1 = pos[static_cast<std::size_t>(a - d->Offs)], x2 = pos[static_cast<std::size_t>(b - d->Offs)];
      const int left = d->GetSpaceAtLeft() + d->Left - XS;
      TRect r(left + std::min(x1, x2), top, left + std::max(x1, x2), bottom);
      // Second test, now with the mark's real horizontal extent; the first one could judge only
      // its rows.
      if (!shows(wp->DrawnBounds(r))) continue;
      wp->Draw(Canvas, d, D, r, k);
    }
  }
}

// ---- the passes ----------------------------------------------------------------------------------------------------

void TRVDocPainter::Run() {
  Canvas->Brush().SetStyle(bsClear);
  const int n = DI->Count();
  if (n == 0) return;
  // A negative or too large MaxD stands for the end of the document.
  if (MaxD < 0 || MaxD >= n) MaxD = n - 1;
  Last = n - 1;
  First = 0;
  if (UseClip) {
    First = std::max(0, D->GetFirstVisible(Clip.Top));
    // The first draw item starting at or below the clip bottom: its line may still hold taller
    // draw items reaching into the clip, the lines after it lie wholly below.
    int k = D->GetDrawItemNo(Clip.Bottom, 0);
    if (k >= 0 && k < n && Top(k) >= Clip.Bottom) {
      int j = k + 1;
      while (j < n && !(*DI)[j]->FromNewLine) ++j;
      // Extends the range to the end of that line: if the search gives 40 and the next line starts
      // at 43, Last becomes 42. When the item found starts above the clip bottom, Last stays at
      // the end of the document.
      Last = std::min(n - 1, j - 1);
    }
  }
  // With a strict top, lines cut by the upper clip edge are skipped: the first draw item starting
  // at or below the edge is looked up, then the walk goes back to the start of its line. If there
  // is none, First is the last draw item.
  if (StrictTop && UseClip) {
    int i = First;
    while (i < n && Top(i) < Clip.Top) ++i;
    while (i > 0 && i < n && !(*DI)[i]->FromNewLine) --i;
    First = std::min(i, n - 1);
  }
  // Floating boxes anchored before the first draw item, reaching into the view.
  if (First > 0) {
    // Their anchors lie before First, so the main loop would never reach them; boxes anchored
    // inside the range are painted there in their turn.
    TRVIntegerList floats;
    DI->AssignFloatingAboveDrawItem(First, floats);
    for (int k = 0; k < floats.Count(); ++k) {
      const int f = floats.Get(k);
      if (f >= MinD && f <= MaxD) PaintNonTextDrawItem(f, false);
    }
  }
  // Both background passes come before the main loop, since they would cover text that had already
  // been drawn.
  PaintParaBackgrounds();
  PaintTextBackgrounds();

  const bool lineSel = HasSelection() && St->SelectionStyle == rvssLines;
  const bool showBreaks = D->GetOptions().Contains(rvoShowPageBreaks);
  const bool showCPs = !PrintMode && D->GetOptions().Contains(rvoShowCheckpoints);
  int lastPainted = -1;
  for (int i = std::max(First, MinD); i <= Last; ++i) {
    if (i > MaxD) break;
    TRVDrawLineInfo* d = (*DI)[i];
    // Skips instead of stopping, because a later draw item on the same line may be shorter and
    // still fit above the clip bottom.
    if (i < MinD || (UseClip && StrictBottom && Clip.Bottom < Top(i) + d->Height)) continue;
    if (lineSel && (d->FromNewLine || i == First)) ComputeLineBoundsFor(i);
    TCustomRVItemInfo* item = D->GetItem(d->ItemNo);
    // A wrapped item has several draw items; testing for the first one shows its page break and
    // checkpoint only once.
    const bool itemStart = i == 0 || (*DI)[i - 1]->ItemNo != d->ItemNo;
    if (showBreaks && itemStart && item->GetPageBreakBefore()) {
      int f, l, lt, lb;
      D->GetLineVerticalBoundsOrigEx(i, lt, lb, f, l);
      St->DrawPageBreak(Canvas, lt - YS - 1, XS, rvpbPageBreak, D->GetParentControl(), D, d->ItemNo);
      // Drawing the break may leave another font on the canvas, so the next text has to apply its
      // style again; the same holds after a checkpoint.
      LastStyle = -1;
    }
    if (showCPs && itemStart && item->Checkpoint) {
      St->DrawCheckpoint(Canvas, d->Left - XS, Top(i) - YS, 0, D->GetWidth(), D, d->ItemNo, XS,
                         item->Checkpoint->RaiseEvent, D->GetParentControl());
      LastStyle = -1;
    }
    if (item->StyleNo < 0) {
      if (item->GetBoolValue(rvbpPlaceholder)) {
        // Placeholders are only noted here and painted in a loop of their own, so that they lie on
        // top of the surrounding text.
        if (Shows(rvpscPlaceholders) || item == D->FActiveItem) PlaceholdersNeeded = true;
      } else {
        PaintNonTextDrawItem(i, true);
      }
      if (Shows(rvpscLineEnds)) PaintSign(i);
      if (item->GetBoolValue(rvbpDrawingChangesFont)) LastStyle = -1;
    } else {
      PaintTextDrawItem(i);
      if (Shows(rvpscLineEnds)) PaintSign(i);
    }
    // Draw items skipped by the strict bottom do not count, so the loops and calls after this one
    // end at the last draw item really painted.
    lastPainted = i;
  }
  if (PlaceholdersNeeded && !PrintMode)
    for (int i = std::max(First, MinD); i <= lastPainted; ++i) {
      TCustomRVItemInfo* item = D->GetItem((*DI)[i]->ItemNo);
      if (item->StyleNo < 0 && item->GetBoolValue(rvbpPlaceholder) &&
          (Shows(rvpscPlaceholders) || item == D->FActiveItem))
        PaintNonTextDrawItem(i, false);
    }
  if (UseWordPainters && !PrintMode) PaintWordPainters();
  // The checkpoint behind the last item belongs to the end of the document, so it is drawn only
  // when the final draw item has been painted.
  if (showCPs && D->NotAddedCP && lastPainted == n - 1)
    St->DrawCheckpoint(Canvas, 0, D->DocumentHeight - YS - D->GetBottomMargin(), 0, D->GetWidth(), D, -1, XS,
                       D->NotAddedCP->RaiseEvent, D->GetParentControl());
  D->DrawItemResizer(Canvas, XS, YS, StrictTop, StrictBottom, PrintMode, First, lastPainted);
  GI->SetTextAlign(Canvas, 0);
}

}  // namespace

// Gathers the arguments and document state into a TRVDocPainter and runs it. The order matters:
// the offsets must be known before the canvas is clipped, and the selection and states must be
// filled in before Run. Without a canvas, style sheet or draw items it returns and draws nothing.
void TCustomRVFormattedData::PaintTo(TCanvas* Canvas, const TRect& AClipRect, bool StrictTop, bool StrictBottom,
                                     bool InplaceOnMainCanvas, bool PrintMode, bool UseWordPainters, int ExtraXOffs,
                                     int ExtraYOffs, int MinDItemNo, int MaxDItemNo, TRVPaintItemPart* MinItemPart,
                                     TRVPaintItemPart* MaxItemPart, bool ForMetafile) {
  TRVStyle* st = GetRVStyle();
  if (!Canvas || !st || !DrawItems) return;
  // A view shows the same lines again and again: their shaped runs are kept between paints.
  // Printing and metafiles draw each line once.
  std::optional<TDrawnRunsScope> keptRuns;
  // Held in an optional at function level, so the scope lasts until the whole paint is finished.
  if (!PrintMode && !ForMetafile) keptRuns.emplace();
  TRVDocPainter p(this, Canvas);
  p.St = st;
  p.GI = st->GetGraphicInterface();
  p.DI = DrawItems.get();
  TCustomRVData* root = GetAbsoluteRootData();
  p.FormatCanvas = root ? root->GetFormatCanvasEx(Canvas) : nullptr;
  if (!p.FormatCanvas) p.FormatCanvas = Canvas;
  p.ColorMode = GetPaintColorMode();
  p.StrictTop = StrictTop;
  p.StrictBottom = StrictBottom;
  p.InplaceOnMainCanvas = InplaceOnMainCanvas;
  p.PrintMode = PrintMode;
  p.UseWordPainters = UseWordPainters;
  p.ForMetafile = ForMetafile;
  p.ExtraX = ExtraXOffs;
  p.ExtraY = ExtraYOffs;
  p.MinD = std::max(0, MinDItemNo);
  p.MaxD = MaxDItemNo;
  p.MinPart = MinItemPart;
  p.MaxPart = MaxItemPart;
  p.ClipRect = AClipRect;
  // A rectangle of four zeros means "no clip": everything is visited and the canvas keeps its own
  // clip region.
  const bool zeroClip = AClipRect.Left == 0 && AClipRect.Top == 0 && AClipRect.Right == 0 && AClipRect.Bottom == 0;
  // The searches in Run rely on draw items running from top to bottom in document coordinates, so
  // a rotated document or a reversed line order is painted without a clip.
  p.UseClip = !zeroClip && GetRealRotation(false) == rvrotNone && !IsLineOrderReversed();
  p.Clip = TRect(AClipRect.Left + GetHOffs(), AClipRect.Top + GetVOffs(), AClipRect.Right + GetHOffs(),
                 AClipRect.Bottom + GetVOffs());
  // The corner of the given rectangle becomes the canvas origin: with scroll offset 200, Left 10
  // and no extra offset, XS is 210, and a document position of 230 lands at 20.
  p.XS = GetHOffs() + AClipRect.Left + ExtraXOffs;
  p.YS = GetVOffs() + AClipRect.Top + ExtraYOffs;
  p.Tops = BuildTransformedYCoords();
  // With a clip, the canvas is clipped to it too: paragraph backgrounds and items of lines that
  // cross its edges never spill over the area asked for.
  struct TClipGuard {
    TRVGraphicInterface* GI = nullptr;
    TCanvas* Canvas = nullptr;
    HRGN Rgn = nullptr;
    bool Valid = false;
    ~TClipGuard() {
      if (GI) GI->RestoreClipRgn(Canvas, Rgn, Valid);
    }
  } guard;
  if (p.UseClip) {
    // The old region is saved before the canvas is narrowed, and the guard is armed only after
    // that, so its destructor restores a region that was really read.
    p.GI->GetClipRgn(Canvas, guard.Rgn, guard.Valid);
    guard.GI = p.GI;
    guard.Canvas = Canvas;
    p.GI->IntersectClipRect(Canvas, p.Clip.Left - p.XS, p.Clip.Top - p.YS, p.Clip.Right - p.XS,
                            p.Clip.Bottom - p.YS);
  }
  GetSelBounds(p.SelStartNo, p.SelEndNo, p.SelStartOffs, p.SelEndOffs, true);
  // On paper the special characters need the global switch as well as the view's own setting.
  p.ShowSpecial = ShowsSpecialCharacters() && (!PrintMode || ShowSpecialCharactersInPrintMode);
  if (UseWordPainters) p.ItemStates.Include(rvidsUseWordPainters);
  if (FocusedEx()) {
    p.ItemStates.Include(rvidsControlFocused);
    p.TextStates.Include(rvtsControlFocused);
  }
  if (!EnabledEx()) p.TextStates.Include(rvtstControlDisabled);
  if (GetFlags().Contains(rvflCanUseCustomPPI)) p.ItemStates.Include(rvidsCanUseCustomPPI);
  p.Run();
}
