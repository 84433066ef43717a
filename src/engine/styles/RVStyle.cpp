/*
 * Implements the style sheet that documents draw and save with: text, paragraph and list styles,
 * templates, colours, units and the text engine. Collections are made on first use, and templates
 * may be borrowed from a main sheet, so code asks the getters and not the fields. Drawing methods
 * offer the work to an event first and then pass it to the style item and the graphic interface.
 * Lengths are pixels or twips according to Units, and conversions go through the helpers here. The
 * sheet is written as CSS, INI or a component stream; an INI load fills a scratch sheet before it
 * changes this one.
 */
#include "engine/styles/RVStyle.h"

#include <algorithm>
#include <cmath>

#include "engine/foundation/RVError.h"
#include "engine/foundation/RVFMisc.h"
#include "engine/foundation/RVGrHandler.h"
#include "engine/foundation/RVHtmlFuncs.h"
#include "engine/foundation/RVUniscribeGrIn.h"
#include "engine/foundation/RVWinGrIn.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ListInfo.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/StyleTemplate.h"
#include "platform/base/Classes.h"
#include "platform/graphics/Pictures.h"
#include "platform/ui/Cursors.h"

namespace {

// The screen cursors the sheet's styles refer to by number.
void RegisterCursors() {
  // Runs for each new sheet, so a cursor already registered under the number is kept, including
  // one that the program put there. The system's hand is preferred and the resource is the
  // fallback.
  if (!GetScreenCursor(crJump)) {
    HCURSOR hand = LoadSystemHandCursor();
    SetScreenCursor(crJump, hand ? hand : LoadCursorResource(u"RV_JUMP_CURSOR"));
  }
  if (!GetScreenCursor(crRVFlipArrow)) SetScreenCursor(crRVFlipArrow, LoadCursorResource(u"RV_FLIPARROW_CURSOR"));
  if (!GetScreenCursor(crRVLayingIBeam))
    SetScreenCursor(crRVLayingIBeam, LoadCursorResource(u"RV_LAYINGIBEAM_CURSOR"));
}

// Multiplies before it divides and rounds once at the end, in long double, so no precision is lost
// on the way and the product cannot overflow an integer: 10 pixels at 96 per inch are 10 * 1440 /
// 96 = 150 twips.
TRVStyleLength ScaleRounded(long double Value, long double Num, long double Den) {
  return static_cast<TRVStyleLength>(Round(Value * Num / Den));
}

TRVStyleLength NonZero(TRVStyleLength r, TRVStyleLength Value, int MinNonZeroValue) {
  if (r == 0 && Value != 0) r = Value > 0 ? MinNonZeroValue : -MinNonZeroValue;
  return r;
}

}  // namespace

// ---- construction -------------------------------------------------------------------------------

TRVStyle::TRVStyle(TComponent* AOwner) : TComponent(AOwner) {
  RegisterCursors();
  // The collections are left out here: in the base constructor the virtual class getters would not
  // yet reach a descendant.
  CreateGraphicInterface();
}

TRVStyle::~TRVStyle() {
  // The controls that show documents with this sheet forget it first; a notification may remove
  // others, so each is looked up again.
  while (!FControlFreeNotifies.empty()) {
    // The callback is moved out and its entry popped before the call, because the callback may
    // call RemoveFreeNotification and change the vector while it runs. A sheet destroyed with
    // three entries calls the newest first.
    std::function<void()> notify = std::move(FControlFreeNotifies.back().second);
    FControlFreeNotifies.pop_back();
    if (notify) notify();
  }
  // Writes the field directly. SetMainRVStyle would erase the dependent sheet from FFreeNotifies
  // while this loop walks over it.
  for (TRVStyle* s : FFreeNotifies) s->FMainRVStyle = nullptr;
  // Takes this sheet off its own main sheet's list, which would otherwise keep a dangling pointer
  // and write through it later.
  SetMainRVStyle(nullptr);
  // Templates look at the sheet while they go; they leave first.
  FStyleTemplates.reset();
  FListStyles.reset();
  FParaStyles.reset();
  FTextStyles.reset();
  FInvalidPicture.reset();
  FGraphicInterface.reset();
}

// The collections are made on first use rather than in the constructor, so that the item classes
// of a descendant sheet can be asked for; each starts with the default styles.
void TRVStyle::MakeCollections() const {
  // The getters are const but create on demand, so the constness is cast away for the collections'
  // back pointer and for the reset methods. Each collection is tested on its own, so a call never
  // replaces one that exists.
  auto* self = const_cast<TRVStyle*>(this);
  if (!FTextStyles) {
    // The field is set before ResetTextStyles runs. That method finds the collection through the
    // field, and with a null field it would come back here through TextStyles().
    FTextStyles = std::make_unique<TFontInfos>(GetTextStyleClass(), self);
    self->ResetTextStyles();
  }
  if (!FParaStyles) {
    FParaStyles = std::make_unique<TParaInfos>(GetParaStyleClass(), self);
    self->ResetParaStyles();
  }
  // Lists and templates have no default items and start empty.
  if (!FListStyles) FListStyles = std::make_unique<TRVListInfos>(GetListStyleClass(), self);
  if (!FStyleTemplates) FStyleTemplates = std::make_unique<TRVStyleTemplateCollection>(self);
}

TFontInfos* TRVStyle::TextStyles() const {
  if (!FTextStyles) MakeCollections();
  return FTextStyles.get();
}

TParaInfos* TRVStyle::ParaStyles() const {
  if (!FParaStyles) MakeCollections();
  return FParaStyles.get();
}

TRVListInfos* TRVStyle::ListStyles() const {
  if (!FListStyles) MakeCollections();
  return FListStyles.get();
}

TRVStyleTemplateCollection* TRVStyle::OwnStyleTemplates() const {
  if (!FStyleTemplates) MakeCollections();
  return FStyleTemplates.get();
}

TRVStyle* TRVStyle::StyleTemplatesOwner() const {
  // A chain of main sheets may loop through a careless program; stop at the first repeat.
  const TRVStyle* s = this;
  std::vector<const TRVStyle*> seen;
  // For sheets A to B to C the result is C. If A and B name each other, the walk from A notes A,
  // moves to B, finds A among the seen and stops with B.
  while (s->FMainRVStyle && std::find(seen.begin(), seen.end(), s->FMainRVStyle) == seen.end()) {
    seen.push_back(s);
    s = s->FMainRVStyle;
  }
  return const_cast<TRVStyle*>(s);
}

TRVStyleTemplateCollection* TRVStyle::StyleTemplates() const {
  return StyleTemplatesOwner()->OwnStyleTemplates();
}

void TRVStyle::SetTextStyles(TFontInfos* Value) {
  // Copies the items, and the caller keeps Value. The comparison skips an assignment of the
  // collection to itself; the getter makes the collection first if there is none yet.
  if (Value != TextStyles()) TextStyles()->Assign(Value);
}

void TRVStyle::SetParaStyles(TParaInfos* Value) {
  if (Value != ParaStyles()) ParaStyles()->Assign(Value);
}

void TRVStyle::SetListStyles(TRVListInfos* Value) {
  if (Value != ListStyles()) ListStyles()->Assign(Value);
}

void TRVStyle::SetStyleTemplates(TRVStyleTemplateCollection* Value) {
  // Compares with the field and not the getter, so passing the own collection back is accepted
  // even while a main sheet is set. Other values are refused then, because StyleTemplates() reads
  // from the main sheet and the copy would have no effect.
  if (Value == FStyleTemplates.get()) return;
  if (FMainRVStyle)
    throw EViroZereError(u"Cannot assign StyleTemplate property because MainRVStyle is assigned");
  OwnStyleTemplates()->Assign(Value);
}

void TRVStyle::SetMainRVStyle(TRVStyle* Value) {
  // A sheet cannot be its own main sheet; naming itself means having none.
  if (Value == this) Value = nullptr;
  if (Value == FMainRVStyle) return;
  if (FMainRVStyle) {
    auto& v = FMainRVStyle->FFreeNotifies;
    // Both ends of the link change together: the old main sheet forgets this one before the new
    // one lists it. The early return above for an unchanged value keeps this sheet from being
    // listed twice, and the list is what lets a dying main sheet clear the pointers to it.
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
  }
  FMainRVStyle = Value;
  if (Value) Value->FFreeNotifies.push_back(this);
}

// Each class getter returns a function that makes one item. A descendant sheet overrides it to
// have the collections filled with its own item class.
TCollectionItemClass TRVStyle::GetTextStyleClass() const { return &NewCollectionItem<TFontInfo>; }
TCollectionItemClass TRVStyle::GetParaStyleClass() const { return &NewCollectionItem<TParaInfo>; }
TCollectionItemClass TRVStyle::GetListStyleClass() const { return &NewCollectionItem<TRVListInfo>; }

int TRVStyle::FindTextStyle(TFontInfo* TextStyle) {
  return TextStyles()->FindSuchStyleEx(0, TextStyle, AllTextStyleProperties);
}

int TRVStyle::FindParaStyle(TParaInfo* ParaStyle) {
  return ParaStyles()->FindSuchStyleEx(0, ParaStyle, AllParaStyleProperties);
}

void TRVStyle::ResetTextStyles() {
  TFontInfos* fonts = FTextStyles.get();
  // The getter creates the collection and calls this method again, now with the field set. That
  // inner call does the filling, so the outer one has nothing left to do.
  if (!fonts) return void(TextStyles());  // made with the defaults
  fonts->Clear();
  struct TDef {
    const char16_t* Name;
    TFontStyles Style;
    TColor Color;
    bool Jump;
  };
  static const TDef defs[] = {
      {u"Normal text", {}, clWindowText, false},   {u"Heading", {fsBold}, clBlue, false},
      {u"Subheading", {fsBold}, clNavy, false},     {u"Keywords", {fsItalic}, clMaroon, false},
      {u"Jump 1", {fsUnderline}, clGreen, true},    {u"Jump 2", {fsUnderline}, clGreen, true},
  };
  for (const TDef& d : defs) {
    TFontInfo* f = fonts->Add();
    f->StyleName = d.Name;
    f->Style = d.Style;
    f->Color = d.Color;
    if (d.Jump) {
      f->Jump = true;
      // Takes the sheet's present JumpCursor, so a cursor changed after the reset does not reach
      // these two styles.
      f->JumpCursor = JumpCursor;
    }
  }
}

void TRVStyle::ResetParaStyles() {
  TParaInfos* paras = FParaStyles.get();
  if (!paras) return void(ParaStyles());
  paras->Clear();
  // Paragraph style 0 stays as constructed, left for ordinary text, and the centred one becomes
  // number 1.
  paras->Add();
  TParaInfo* centered = paras->Add();
  centered->StyleName = u"Centered";
  centered->Alignment = rvaCenter;
}

void TRVStyle::Loaded() {
  TComponent::Loaded();
  // Runs after the inherited part, when the properties have been read. With a main sheet set it is
  // that sheet's templates whose references are updated.
  StyleTemplates()->UpdateReferences();
}

void TRVStyle::Notification(TObject* AComponent, TOperation Operation) {
  if (Operation != opRemove) return;
  // Tests the field and not ListStyles(), so the news that a component goes away does not create a
  // list collection just to search it.
  if (auto* il = dynamic_cast<TCustomImageList*>(AComponent); il && FListStyles) FListStyles->ForgetImageList(il);
  if (AComponent == FMainRVStyle) SetMainRVStyle(nullptr);
}

void TRVStyle::UpdateModifiedProperties() {
  // The templates may be those of the main sheet, while the styles updated below are this sheet's
  // own. A paragraph style is matched with one template, a text style with two: its own and that
  // of the paragraph style it goes with.
  TRVStyleTemplateCollection* templates = StyleTemplates();
  for (int i = 0; i < ParaStyles()->Count(); ++i) {
    TParaInfo* p = ParaStyles()->Items(i);
    TRVStyleTemplate::UpdateModifiedParaStyleProperties(templates->FindItemById(p->StyleTemplateId), p);
  }
  for (int i = 0; i < TextStyles()->Count(); ++i) {
    TFontInfo* f = TextStyles()->Items(i);
    TRVStyleTemplate::UpdateModifiedTextStyleProperties(templates->FindItemById(f->StyleTemplateId), f,
                                                        templates->FindItemById(f->ParaStyleTemplateId));
  }
}

// ---- text engine --------------------------------------------------------------------------------

void TRVStyle::CreateGraphicInterface() {
  // Keeps an interface that is already there, so a caller that wants another one has to drop the
  // old one first, as SetTextEngine does. When Uniscribe is wanted but not loaded the Windows
  // interface is used, and FTextEngine still holds the wish.
  if (FGraphicInterface) return;
  if (FTextEngine == rvteUniscribe && IsUniscribeLoaded())
    FGraphicInterface = std::make_unique<TRVUniscribeGraphicInterface>();
  else
    FGraphicInterface = std::make_unique<TRVWinGraphicInterface>();
}

void TRVStyle::SetTextEngine(TRVTextEngine Value) {
  if (Value == FTextEngine) return;
  FTextEngine = Value;
  // Resets first, since CreateGraphicInterface does nothing while an interface exists. An
  // interface given through SetGraphicInterface is lost here too, but only when the engine really
  // changes.
  FGraphicInterface.reset();
  CreateGraphicInterface();
}

void TRVStyle::SetGraphicInterface(std::unique_ptr<TRVGraphicInterface> Value) {
  FGraphicInterface = std::move(Value);
  // The sheet takes ownership of Value. Passing null asks for the standard interface of the
  // current engine, so the sheet is not left without one.
  if (!FGraphicInterface) CreateGraphicInterface();
}

std::unique_ptr<TRVGraphicInterface> TRVStyle::CreateSystemGraphicInterface() {
  return std::make_unique<TRVWinGraphicInterface>();
}

std::unique_ptr<TRVGraphicInterface> CreateDefaultGraphicInterface() {
  // Has no sheet to ask, so the choice depends only on whether Uniscribe is loaded and not on a
  // TextEngine setting.
  if (IsUniscribeLoaded()) return std::make_unique<TRVUniscribeGraphicInterface>();
  return std::make_unique<TRVWinGraphicInterface>();
}

// ---- the invalid picture ------------------------------------------------------------------------

TPicture* TRVStyle::GetInvalidPicture() {
  // Loaded at the first request. If the resource is missing the result is an empty picture, not
  // null, so callers have to expect a picture without a graphic.
  if (!FInvalidPicture) {
    FInvalidPicture = std::make_unique<TPicture>();
    if (auto bmp = LoadBitmapResource(u"RV_BAD_PICTURE")) FInvalidPicture->TakeGraphic(std::move(bmp));
  }
  return FInvalidPicture.get();
}

void TRVStyle::SetInvalidPicture(const TPicture* Value) {
  if (!Value) {
    // Null goes back to the built-in picture: the next GetInvalidPicture loads it again, and the
    // cleared flag records that the program has assigned none.
    FInvalidPicture.reset();
    FInvalidPictureAssigned = false;
    return;
  }
  // Set before the comparison, so passing in the sheet's own built-in picture also counts as an
  // assignment.
  FInvalidPictureAssigned = true;
  if (Value == FInvalidPicture.get()) return;
  if (!FInvalidPicture) FInvalidPicture = std::make_unique<TPicture>();
  FInvalidPicture->Assign(Value);
}

TAVRELO_CLASS_INFO(TRVStylePictureData, inherited)

void TRVStylePictureData::DefineProperties(TFiler& Filer) {
  TPersistent::DefineProperties(Filer);
  Filer.DefineBinaryProperty(
      u"Data",
      [this](TStream& s) {
        // An unknown class or bad bytes leave the built-in picture in place.
        std::unique_ptr<TGraphic> g = RVReadPictureData(s);
        if (!g) return;
        TPicture pic;
        // The local picture takes the graphic over and is copied by SetInvalidPicture, so it may
        // end with this function.
        pic.TakeGraphic(std::move(g));
        FOwner->SetInvalidPicture(&pic);
      },
      [this](TStream& s) { RVWritePictureData(s, FOwner->GetInvalidPicture()->GetGraphic()); },
      FOwner && FOwner->IsInvalidPictureStored());
}

// ---- styled text --------------------------------------------------------------------------------

void TRVStyle::ApplyStyle(TCanvas* Canvas, int StyleNo, TRVBiDiMode DefBiDiMode, bool CanUseCustomPPI,
                          bool CanUseFontQuality, const TRVExtraFontInfo* ExtraFontInfo,
                          bool IgnoreSubSuperScript, bool ToFormatCanvas, bool UseVerticalFont,
                          const TRVScreenAndDevice* PSaD) {
  // The handler may do the whole job and clear DoDefault. OnAfterApplyStyle is raised only after
  // the default path, so it does not follow a handler that took over.
  bool DoDefault = true;
  if (OnApplyStyle) OnApplyStyle(this, Canvas, StyleNo, PSaD, DoDefault);
  if (DoDefault) {
    TFontInfo* f = TextStyles()->Items(StyleNo);
    // Apply ends with the direction and letter spacing for DefBiDiMode.
    f->Apply(Canvas, DefBiDiMode, CanUseCustomPPI, CanUseFontQuality, ExtraFontInfo, IgnoreSubSuperScript,
             ToFormatCanvas, UseVerticalFont, PSaD, this);
    if (OnAfterApplyStyle) OnAfterApplyStyle(this, Canvas, StyleNo);
  } else if (ToFormatCanvas) {
    // A handler sets the font at its normal size, while a formatting canvas works enlarged by
    // RefCanvasScaleFactor, so the height is multiplied here. The default path hands
    // ToFormatCanvas to Apply instead and must not be scaled a second time.
    Canvas->Font().SetHeight(Canvas->Font().GetHeight() * RefCanvasScaleFactor);
  }
}

void TRVStyle::ApplyStyleColor(TCanvas* Canvas, int StyleNo, const TRVTextDrawStates& DrawState, bool Printing,
                               TRVColorMode ColorMode) {
  bool DoDefault = true;
  // One event serves this method and the two below. The set tells the handler which colours are
  // wanted: both here, only the background or only the text there.
  if (OnApplyStyleColor) OnApplyStyleColor(this, Canvas, StyleNo, DrawState, {rvcpBack, rvcpText}, DoDefault);
  if (DoDefault) TextStyles()->Items(StyleNo)->ApplyColor(Canvas, this, DrawState, Printing, ColorMode);
}

void TRVStyle::ApplyStyleBackColor(TCanvas* Canvas, int StyleNo, const TRVTextDrawStates& DrawState,
                                   bool Printing, TRVColorMode ColorMode) {
  bool DoDefault = true;
  if (OnApplyStyleColor) OnApplyStyleColor(this, Canvas, StyleNo, DrawState, {rvcpBack}, DoDefault);
  if (DoDefault) TextStyles()->Items(StyleNo)->ApplyBackColor(Canvas, this, DrawState, Printing, ColorMode);
}

void TRVStyle::ApplyStyleTextColor(TCanvas* Canvas, int StyleNo, const TRVTextDrawStates& DrawState,
                                   bool Printing, TRVColorMode ColorMode) {
  bool DoDefault = true;
  if (OnApplyStyleColor) OnApplyStyleColor(this, Canvas, StyleNo, DrawState, {rvcpText}, DoDefault);
  if (DoDefault) TextStyles()->Items(StyleNo)->ApplyTextColor(Canvas, this, DrawState, Printing, ColorMode);
}

void TRVStyle::DrawStyleText(const TRVUnicodeString& s, TCanvas* Canvas, int AItemNo, int AOffsetInItem,
                             int StyleNo, TPersistent* ARVData, int SpaceAtLeft, int Left, int Top, int Width,
                             int Height, int BaseLine, int TextWidth, int SpaceCount,
                             const TRVTextDrawStates& DrawState, bool Printing, bool PreviewCorrection,
                             bool ForMetafile, TRVColorMode ColorMode, TRVBiDiMode DefBiDiMode,
                             TCanvas* RefCanvas, int LeftNoExpIndex, int RightNoExpIndex,
                             const TRVScreenAndDevice* PSaD) {
  bool DoDefault = true;
  if (OnDrawStyleText) {
    // The event has no parameters for these three, so they are passed as fields of the sheet. They
    // are set just for a handler and are not cleared afterwards, so outside the event they hold
    // the values of an earlier call.
    ItemNo = AItemNo;
    RVData = ARVData;
    OffsetInItem = AOffsetInItem;
    OnDrawStyleText(this, s, Canvas, StyleNo, SpaceAtLeft, Left, Top, Width, Height, BaseLine, TextWidth,
                    SpaceCount, DrawState, Printing, PreviewCorrection, ForMetafile, ColorMode, DefBiDiMode,
                    RefCanvas, LeftNoExpIndex, RightNoExpIndex, PSaD, DoDefault);
  }
  if (DoDefault)
    TextStyles()->Items(StyleNo)->Draw(s, Canvas, StyleNo, SpaceAtLeft, Left, Top, Width, Height, BaseLine,
                                       TextWidth, SpaceCount, this, DrawState, Printing, PreviewCorrection,
                                       ForMetafile, ColorMode, DefBiDiMode, RefCanvas, GetGraphicInterface(),
                                       LeftNoExpIndex, RightNoExpIndex, PSaD);
}

// Draws a selected part without cutting the text up: the clip region is narrowed to the characters
// Index1 to Index2, and then the whole string is drawn in the selected state. Glyphs that join or
// reorder keep their shape and place because the string is never measured in pieces. The clip
// region found on entry is put back on every way out.
void TRVStyle::DrawSelectedStyleText(const TRVUnicodeString& s, TCanvas* Canvas, int AItemNo, int AOffsetInItem,
                                     int StyleNo, TPersistent* ARVData, int SpaceAtLeft, int Left, int Top,
                                     int Width, int Height, int BaseLine, int TextWidth, int SpaceCount,
                                     const TRVTextDrawStates& DrawState, bool Printing, bool PreviewCorrection,
                                     bool ForMetafile, TRVColorMode ColorMode, TRVBiDiMode DefBiDiMode,
                                     TCanvas* RefCanvas, int Index1, int Index2, int LeftNoExpIndex,
                                     int RightNoExpIndex) {
  TRVGraphicInterface* gi = GetGraphicInterface();
  TFontInfo* f = TextStyles()->Items(StyleNo);
  // Text counts as bidirectional when either the document or the text style sets a direction.
  const bool BiDi = DefBiDiMode != rvbdUnspecified || f->BiDiMode != rvbdUnspecified;
  const bool UseRef = RefCanvas && RefCanvas != Canvas;
  int sLeft = Left, sTop = Top, sHeight = Height, sSpaceAtLeft = SpaceAtLeft;
  // What is left for widening spaces: a width of 100 with 10 at the left and 80 of text leaves 10.
  // It is worked out before the preview correction below measures TextWidth anew, so it keeps to
  // the caller's width.
  int FreeWidth = Width - SpaceAtLeft - TextWidth;
  // Text is measured on the reference canvas, which works enlarged, so the coordinates are
  // multiplied to match: with a factor of 4 a Left of 30 becomes 120. The originals stay unchanged
  // for DrawStyleText.
  if (UseRef) {
    sLeft *= RefCanvasScaleFactor;
    sTop *= RefCanvasScaleFactor;
    sHeight *= RefCanvasScaleFactor;
    sSpaceAtLeft *= RefCanvasScaleFactor;
    FreeWidth *= RefCanvasScaleFactor;
  }
  HRGN saved = nullptr;
  bool savedValid = false;
  gi->GetClipRgn(Canvas, saved, savedValid);
  try {
    bool visible;
    TRVCanvasStoreTransformParams transform{};
    TRVCanvasStoreFontParams font{};
    if (UseRef) {
      gi->ScaleCanvasTransform(Canvas, transform, RefCanvasScaleFactor);
      gi->CopyCanvasFont(RefCanvas, Canvas, font);
    } else if (PreviewCorrection) {
      TextWidth = gi->TextWidth(Canvas, s, BiDi, false);
    }
    try {
      // Range clipping: Index1..Index2 are 1-based, the interface counts from 0.
      const int len = static_cast<int>(s.size());
      // Out-of-range ends are pulled in: for a text of 5 characters 0 to 9 becomes 0 to 4, and 2
      // to 4 becomes 1 to 3. The inner maximum keeps the bounds of clamp in order when the text is
      // empty.
      const int i1 = std::clamp(Index1, 1, std::max(len, 1)) - 1;
      const int i2 = std::clamp(Index2, 1, std::max(len, 1)) - 1;
      // An empty text or a reversed range stops before the region is touched, and then nothing is
      // drawn. The test uses the unclamped indexes, since clamping could make a reversed range
      // look like one character.
      visible = len > 0 && Index1 <= Index2 &&
                gi->ApplyTextRangeRegion(Canvas, UseRef ? RefCanvas : Canvas, s.data(), len, SpaceCount,
                                         FreeWidth, BiDi, f->IsSymbolCharset(), i1, i2, sLeft,
                                         sLeft + sSpaceAtLeft, sTop, sTop + sHeight, LeftNoExpIndex,
                                         RightNoExpIndex);
    } catch (...) {
      // The font and the transform are undone in the reverse order of their setting, and before
      // the outer handler restores the clip region.
      if (UseRef) {
        gi->FinalizeCopyCanvasFont(RefCanvas, Canvas, font);
        gi->RestoreCanvasTransform(Canvas, transform);
      }
      throw;
    }
    // Undone before the drawing, because DrawStyleText gets the plain coordinates and RefCanvas
    // itself; under the scaled transform it would draw in the wrong place.
    if (UseRef) {
      gi->FinalizeCopyCanvasFont(RefCanvas, Canvas, font);
      gi->RestoreCanvasTransform(Canvas, transform);
    }
    if (visible) {
      // A copy, so the caller's state does not come back marked as selected.
      TRVTextDrawStates st = DrawState;
      st.Include(rvtsSelected);
      DrawStyleText(s, Canvas, AItemNo, AOffsetInItem, StyleNo, ARVData, SpaceAtLeft, Left, Top, Width, Height,
                    BaseLine, TextWidth, SpaceCount, st, Printing, PreviewCorrection, ForMetafile, ColorMode,
                    DefBiDiMode, RefCanvas, LeftNoExpIndex, RightNoExpIndex, nullptr);
    }
  } catch (...) {
    // The same two calls stand at the normal end. The saved region is a system handle that has to
    // be freed on both paths, and the restore needs it first.
    gi->RestoreClipRgn(Canvas, saved, savedValid);
    gi->FreeClipRgn(saved, savedValid);
    throw;
  }
  gi->RestoreClipRgn(Canvas, saved, savedValid);
  gi->FreeClipRgn(saved, savedValid);
}

void TRVStyle::DrawTextBack(TCanvas* Canvas, int AItemNo, int StyleNo, TPersistent* ARVData, int Left, int Top,
                            int Width, int Height, const TRVTextDrawStates& DrawState, bool Printing,
                            TRVColorMode ColorMode) {
  bool DoDefault = true;
  if (OnDrawTextBack) {
    ItemNo = AItemNo;
    RVData = ARVData;
    OnDrawTextBack(this, Canvas, StyleNo, Left, Top, Width, Height, DrawState, DoDefault);
  }
  // A handler that clears DoDefault stops the painting only for the kinds other than rvtbkSimple.
  // For rvtbkSimple the code goes on, and the rectangle is filled as if no handler had spoken.
  if (!DoDefault && TextBackgroundKind != rvtbkSimple) return;
  ApplyStyleBackColor(Canvas, StyleNo, DrawState, Printing, ColorMode);
  // ApplyStyleBackColor leaves its answer in the brush: a clear brush means that the text has no
  // background, and the fill is skipped.
  if (Canvas->Brush().GetStyle() != bsClear)
    GetGraphicInterface()->FillRect(Canvas, TRect(Left, Top, Left + Width, Top + Height));
}

void TRVStyle::DrawCheckpoint(TCanvas* Canvas, int X, int Y, int AreaLeft, int Width, TPersistent* ARVData,
                              int AItemNo, int XShift, bool RaiseEvent, TObject* Control) {
  bool DoDefault = true;
  if (OnDrawCheckpoint) {
    RVData = ARVData;
    ItemNo = AItemNo;
    OnDrawCheckpoint(this, Canvas, X, Y, AItemNo, XShift, RaiseEvent, Control, DoDefault);
  }
  TRVGraphicInterface* gi = GetGraphicInterface();
  TRVCanvas* c = gi->InitDrawing(Canvas);
  if (DoDefault) {
    Canvas->Pen().SetWidth(1);
    Canvas->Pen().SetColor(RaiseEvent ? CheckpointEvColor : CheckpointColor);
    Canvas->Brush().SetStyle(bsClear);
    // Item number -1 stands for no particular item: the small circle is left out and only the
    // dotted line is drawn.
    if (AItemNo != -1) {
      Canvas->Pen().SetStyle(psSolid);
      gi->SetPen(c, &Canvas->Pen());
      gi->SetBrush(c, &Canvas->Brush(), 100000);
      gi->Ellipse(c, X - 2, Y - 2, X + 2, Y + 2);
    }
    Canvas->Pen().SetStyle(psDot);
    gi->SetPen(c, &Canvas->Pen());
    // The line is moved by XShift here, while the circle uses X as it was given.
    gi->Line(c, AreaLeft - XShift, Y, AreaLeft + Width - XShift, Y);
  }
  // Done after a handler too, so the canvas is left with a solid pen and a clear brush whoever
  // drew.
  Canvas->Pen().SetStyle(psSolid);
  Canvas->Brush().SetStyle(bsClear);
  gi->DoneDrawing(c);
}

void TRVStyle::DrawPageBreak(TCanvas* Canvas, int Y, int XShift, TRVPageBreakType PageBreakType,
                             TObject* Control, TPersistent* ARVData, int AItemNo) {
  bool DoDefault = true;
  if (OnDrawPageBreak) {
    RVData = ARVData;
    ItemNo = AItemNo;
    OnDrawPageBreak(this, Canvas, Y, XShift, PageBreakType, Control, DoDefault);
  }
  TRVGraphicInterface* gi = GetGraphicInterface();
  TRVCanvas* c = gi->InitDrawing(Canvas);
  if (DoDefault) {
    Canvas->Pen().SetWidth(1);
    Canvas->Pen().SetStyle(psSolid);
    Canvas->Pen().SetColor(PageBreakType == rvpbPageBreak ? PageBreakColor : SoftPageBreakColor);
    const auto* doc = dynamic_cast<const IRVStyleDocument*>(ARVData);
    // Leaves 8 pixels at the right for the folded corner. A document 500 wide shifted by 20 gives
    // 472: the line runs from -20 to 472 and the corner from there to 480, the right edge. Data
    // that is not a document counts as width 0.
    const int E = (doc ? doc->GetWidth() : 0) - XShift - 8;
    gi->SetPen(c, &Canvas->Pen());
    gi->Line(c, -XShift, Y, E, Y);
    Canvas->Brush().SetStyle(bsSolid);
    Canvas->Brush().SetColor(clWindow);
    gi->SetBrush(c, &Canvas->Brush(), 100000);
    gi->Polygon(c, {TPoint(E, Y), TPoint(E + 8, Y + 8), TPoint(E, Y + 8)});
  }
  Canvas->Pen().SetStyle(psSolid);
  Canvas->Brush().SetStyle(bsClear);
  gi->DoneDrawing(c);
}

void TRVStyle::DrawParaBack(TCanvas* Canvas, int ParaNo, const TRect& Rect, bool Printing, TRVColorMode ColorMode,
                            bool UseOpacity) {
  bool DoDefault = true;
  if (OnDrawParaBack) OnDrawParaBack(this, Canvas, ParaNo, Rect, DoDefault);
  if (DoDefault)
    ParaStyles()->Items(ParaNo)->Background()->Draw(Rect, Canvas, Printing, ColorMode, GetGraphicInterface(),
                                                    UseOpacity);
}

TColor TRVStyle::GetSelectionColor(bool Focused, bool Background) const {
  if (Focused) return Background ? SelColor : SelTextColor;
  return Background ? InactiveSelColor : InactiveSelTextColor;
}

TColor TRVStyle::GetHoverColor(int StyleNo) const {
  // A style without a hover colour takes the sheet's, which may be clNone as well; the result
  // clNone then means no change of colour. SaveCSSToStream follows the same rule.
  TColor c = TextStyles()->Items(StyleNo)->HoverColor;
  return c == clNone ? HoverColor : c;
}

bool TRVStyle::StyleHoverSensitive(int StyleNo) {
  TFontInfo* f = TextStyles()->Items(StyleNo);
  // True when hovering would change something visible. The hover background is compared with the
  // style's normal one, so an equal pair does not count, while the two colours and the effects
  // count by merely being set.
  bool r = GetHoverColor(StyleNo) != clNone || f->HoverBackColor != f->BackColor ||
           f->HoverUnderlineColor != clNone || !f->HoverEffects.Empty();
  // The handler gets the computed answer and has the last word in both directions.
  if (OnStyleHoverSensitive) OnStyleHoverSensitive(this, StyleNo, r);
  return r;
}

// Finds where a tab at X ends. Three sources compete: the paragraph's own stops, the indent, which
// acts as a stop without being in the list, and after both the multiples of DefTabWidth. The work
// is done in device pixels from the margin, measured from the right side for right-to-left text.
void TRVStyle::GetNextTab(int ParaNo, int X, const TRVScreenAndDevice& sad, int& Position,
                          TRVUnicodeString& Leader, TRVTabAlign& Align, TRVBiDiMode DefBiDiMode, int LeftIndent,
                          int RightIndent) {
  TParaInfo* para = ParaStyles()->Items(ParaNo);
  Leader.clear();
  if (DefBiDiMode == rvbdUnspecified) DefBiDiMode = para->BiDiMode;
  const bool rtl = DefBiDiMode == rvbdRightToLeft;
  // Stops are measured from the margin, so the margin is taken off here and added back to the
  // result at the end.
  X -= sad.LeftMargin;
  int C = LeftIndent;
  if (rtl) {
    // Swaps the roles of the indents for right-to-left text. The last line of the method undoes
    // exactly this shift, so a change to one of them has to be made in both.
    X = X + RightIndent - LeftIndent;
    C = RightIndent;
  }
  bool found = false;
  int result = 0;
  Align = rvtaLeft;
  TRVTabInfos* tabs = para->Tabs();
  // The stops are sorted, so the first one that fits is the nearest and the loop can end there.
  for (int i = 0; i < tabs->Count() && !found; ++i) {
    TRVTabInfo* tab = tabs->Items(i);
    const int T = GetAsDevicePixelsX(tab->GetPosition(), &sad, 1);
    // The indent wins when it lies between X and the stop. With X at 10, the indent at 30 and a
    // stop at 50 the result is 30, left-aligned and without a leader; with X at 30 it is the stop
    // at 50 with its own alignment and leader.
    if (C > X && T > C) {
      result = C;
      found = true;
    } else if (T > X) {
      result = T;
      Align = tab->Align;
      Leader = tab->Leader;
      found = true;
    }
  }
  if (!found) {
    // All stops are passed or there are none, but the indent may still lie ahead.
    if (C > X) {
      result = C;
    } else {
      // At least 1, since the next line divides by it and DefTabWidth may be 0.
      const int D = std::max(1, GetAsDevicePixelsX(DefTabWidth, &sad, 1));
      // The next multiple strictly beyond X: with D at 48 an X of 100 gives 148 / 48 = 3 and so
      // 144, and an X of 96, itself a multiple, also gives 144. A tab therefore always moves on.
      result = (X + D) / D * D;
    }
  }
  Position = result + sad.LeftMargin;
  if (rtl) Position = Position - RightIndent + LeftIndent;
}

// ---- units --------------------------------------------------------------------------------------

TRVStyleLength TRVStyle::PixelsToTwips(TRVStyleLength Value) {
  // An inch has 1440 twips, so at 96 pixels per inch each pixel is 15 of them.
  return ScaleRounded(Value, 1440, GetScreenPixelsPerInch());
}

TRVStyleLength TRVStyle::TwipsToPixels(TRVStyleLength Value) {
  // A thin length survives: 7 twips at 96 pixels per inch are 0.47 pixels, which rounds to 0 and
  // becomes 1.
  return NonZero(ScaleRounded(Value, GetScreenPixelsPerInch(), 1440), Value, 1);
}

TRVStyleLength TRVStyle::GetAsPixelsEx(TRVStyleLength Value, TRVStyleUnits Units, int MinNonZeroValue) {
  if (Units == rvstuPixels) return Value;
  // The units are twips here, and the caller picks the smallest result for a length that was not
  // zero; 0 lets it vanish.
  return NonZero(ScaleRounded(Value, GetScreenPixelsPerInch(), 1440), Value, MinNonZeroValue);
}

TRVStyleLength TRVStyle::GetAsPixels(TRVStyleLength Value, int MinNonZeroValue) const {
  return GetAsPixelsEx(Value, Units, MinNonZeroValue);
}

namespace {
int DevicePixels(const TRVStyle& s, TRVStyleLength Value, int ScreenPPI, int DevicePPI, int MinNonZeroValue) {
  // A sheet in pixels means screen pixels, scaled by the ratio of the resolutions: 8 pixels from
  // 96 to 600 per inch become 50. Without a screen resolution the value stays as it is. The
  // minimum applies to twips only.
  if (s.Units == rvstuPixels) return ScreenPPI > 0 ? ScaleRounded(Value, DevicePPI, ScreenPPI) : Value;
  return NonZero(ScaleRounded(Value, DevicePPI, 1440), Value, MinNonZeroValue);
}
}  // namespace

int TRVStyle::GetAsDevicePixelsX(TRVStyleLength Value, const TRVScreenAndDevice* PSaD, int MinNonZeroValue) const {
  // A null PSaD means the screen, so the conversion is the ordinary one to screen pixels.
  if (!PSaD) return GetAsPixels(Value, 1);
  return DevicePixels(*this, Value, PSaD->ppixScreen, PSaD->ppixDevice, MinNonZeroValue);
}

int TRVStyle::GetAsDevicePixelsY(TRVStyleLength Value, const TRVScreenAndDevice* PSaD, int MinNonZeroValue) const {
  if (!PSaD) return GetAsPixels(Value, 1);
  return DevicePixels(*this, Value, PSaD->ppiyScreen, PSaD->ppiyDevice, MinNonZeroValue);
}

TRVStyleLength TRVStyle::GetAsTwipsEx(TRVStyleLength Value, TRVStyleUnits Units) {
  return Units == rvstuTwips ? Value : PixelsToTwips(Value);
}

TRVStyleLength TRVStyle::GetAsTwips(TRVStyleLength Value) const { return GetAsTwipsEx(Value, Units); }

std::int64_t TRVStyle::GetAsEMU(TRVStyleLength Value) const {
  // An inch is 914400 EMU and 1440 twips, which makes 635 for each twip. The cast comes first
  // because a 32-bit product would overflow from about 3.4 million twips on.
  return static_cast<std::int64_t>(GetAsTwips(Value)) * 635;
}

long double TRVStyle::GetAsPoints(TRVStyleLength Value) const {
  // Not rounded, unlike the integer conversions: 30 twips are 1.5 points. From pixels the way goes
  // over inches, so 96 pixels at 96 per inch are 72 points.
  if (Units == rvstuTwips) return static_cast<long double>(Value) / 20;
  return static_cast<long double>(Value) / GetScreenPixelsPerInch() * 72;
}

TRVStyleLength TRVStyle::GetAsDifferentUnits(TRVStyleLength Value, TRVStyleUnits NewUnits) const {
  // Going to pixels keeps a minimum of 1, so a hairline does not disappear when the sheet changes
  // its units. Such a length does not return to its old value when converted back.
  return NewUnits == rvstuTwips ? GetAsTwips(Value) : GetAsPixels(Value, 1);
}

TRVStyleLength TRVStyle::DifferentUnitsToUnits(TRVStyleLength Value, TRVStyleUnits FromUnits) const {
  return FromUnits == rvstuTwips ? TwipsToUnits(Value) : PixelsToUnits(Value);
}

TRVStyleLength TRVStyle::TwipsToUnitsEx(TRVStyleLength Value, TRVStyleUnits Units) {
  return Units == rvstuTwips ? Value : TwipsToPixels(Value);
}

TRVStyleLength TRVStyle::TwipsToUnits(TRVStyleLength Value) const { return TwipsToUnitsEx(Value, Units); }

TRVStyleLength TRVStyle::BoundedLength(std::int64_t Value, TRVStyleUnits Units) {
  // The limit is 200 inches each way: 288000 twips, or 19200 pixels at 96 per inch. Value is 64
  // bits wide so that a sum or product too large for a length can be passed in and is cut here
  // instead of wrapping.
  const std::int64_t Max = TwipsToUnitsEx(200 * 1440, Units);
  return static_cast<TRVStyleLength>(std::clamp<std::int64_t>(Value, -Max, Max));
}

TRVStyleLength TRVStyle::PixelsToUnitsEx(TRVStyleLength Value, TRVStyleUnits Units) {
  return Units == rvstuPixels ? Value : PixelsToTwips(Value);
}

TRVStyleLength TRVStyle::PixelsToUnits(TRVStyleLength Value) const { return PixelsToUnitsEx(Value, Units); }

TRVLength TRVStyle::GetAsRVUnitsEx(TRVStyleLength Value, TRVStyleUnits Units, TRVUnits RVUnits) {
  if (Units == rvstuPixels && RVUnits == rvuPixels) return Value;
  const TRVLength exact = TwipsToUnitsValue(GetAsTwipsEx(Value, Units), RVUnits);
  // A length typed as 5 cm is kept in whole twips or pixels, which are 5.001 cm: the value is
  // given with the fewest decimals that still convert back to the same stored length.
  TRVLength scale = 1;
  for (int decimals = 0; decimals <= 4; ++decimals, scale *= 10) {
    // 2835 twips are about 5.0006 cm. The first round tries 5, which converts to 2835 again, so 5
    // is returned. A length that needs decimals goes on to one, two and at most four of them.
    const TRVLength shown = std::round(exact * scale) / scale;
    if (RVUnitsToUnitsEx(shown, RVUnits, Units) == Value) return shown;
  }
  // No short form converts back to the stored length, so the unrounded value is given.
  return exact;
}

TRVLength TRVStyle::GetAsRVUnits(TRVStyleLength Value, TRVUnits RVUnits) const {
  return GetAsRVUnitsEx(Value, Units, RVUnits);
}

TRVStyleLength TRVStyle::RVUnitsToUnitsEx(TRVLength Value, TRVUnits RVUnits, TRVStyleUnits Units) {
  // Pixels to pixels does not pass through twips, so the value is rounded only once.
  if (Units == rvstuPixels && RVUnits == rvuPixels) return static_cast<TRVStyleLength>(Round(Value));
  return TwipsToUnitsEx(UnitsValueToTwips(RVUnits, static_cast<double>(Value)), Units);
}

TRVStyleLength TRVStyle::RVUnitsToUnits(TRVLength Value, TRVUnits RVUnits) const {
  return RVUnitsToUnitsEx(Value, RVUnits, Units);
}

int TRVStyle::RVUnitsToPixels(TRVLength Value, TRVUnits RVUnits) {
  if (RVUnits == rvuPixels) return static_cast<int>(Round(Value));
  return TwipsToPixels(UnitsValueToTwips(RVUnits, static_cast<double>(Value)));
}

TRVLength TRVStyle::PixelsToRVUnits(int Value, TRVUnits RVUnits) {
  if (RVUnits == rvuPixels) return Value;
  return TwipsToUnitsValue(PixelsToTwips(Value), RVUnits);
}

void TRVStyle::ConvertToDifferentUnits(TRVStyleUnits NewUnits) {
  if (NewUnits == Units) return;
  // Units still holds the old unit while everything is converted, since GetAsDifferentUnits reads
  // it to know what the numbers mean. It is therefore set last; set earlier, the lengths would be
  // taken as converted already and keep their numbers.
  DefTabWidth = GetAsDifferentUnits(DefTabWidth, NewUnits);
  // The invalid items are converted apart from the collections. Both kinds have to follow the
  // sheet, or a style shown in place of a missing one would have the wrong size.
  TextStyles()->GetInvalidItem()->ConvertToDifferentUnits(NewUnits);
  ParaStyles()->GetInvalidItem()->ConvertToDifferentUnits(NewUnits);
  TextStyles()->ConvertToDifferentUnits(NewUnits);
  ParaStyles()->ConvertToDifferentUnits(NewUnits);
  ListStyles()->ConvertToDifferentUnits(NewUnits);
  // Only this sheet's own templates; those of a main sheet follow that sheet's units.
  OwnStyleTemplates()->ConvertToDifferentUnits(NewUnits);
  Units = NewUnits;
}

TRVStyleLength RVConvertStyleLength(const TRVStyle* Sheet, TRVStyleLength Value, TRVStyleUnits NewUnits) {
  if (Sheet) return Sheet->GetAsDifferentUnits(Value, NewUnits);
  // Without a sheet the old unit is unknown, so Value is taken to be in the unit that is not
  // NewUnits. A caller without a sheet must not ask for the unit it already has.
  return NewUnits == rvstuTwips ? TRVStyle::PixelsToTwips(Value) : TRVStyle::TwipsToPixels(Value);
}

// ---- CSS ----------------------------------------------------------------------------------------

TRVAnsiString TRVStyle::GetCSSSize(TRVStyleLength Value) const {
  // A sheet in twips gives points and one in pixels gives px, so the CSS stays in the kind of unit
  // that the sheet uses.
  if (Units == rvstuTwips) return GetCSSSizeInPoints(Value);
  return std::to_string(GetAsPixels(Value, 1)) + "px";
}

UnicodeString TRVStyle::GetCSSSizeW(TRVStyleLength Value) const { return AsciiToUnicode(GetCSSSize(Value)); }

TRVAnsiString PointsToCSSText(long double Value) {
  if (Value < 0) {
    // Appending instead of prepending: gcc 12 sees a false overlap in "literal" + string&&.
    TRVAnsiString r("-");
    return r.append(PointsToCSSText(-Value));
  }
  // The number is put together from two integers with a literal dot, so no regional decimal comma
  // can get into the CSS.
  auto whole = static_cast<std::int64_t>(Value);
  auto hundredths = static_cast<int>(Round((Value - static_cast<long double>(whole)) * 100));
  if (hundredths >= 100) {  // 12.999 is 13pt, not "12.100pt"
    ++whole;
    hundredths -= 100;
  }
  TRVAnsiString r = std::to_string(whole);
  if (hundredths != 0) {
    r += '.';
    // The tens digit is written even when it is 0, and a last 0 is dropped: 12.05 gives 12.05pt,
    // 12.5 gives 12.5pt and 12 gives 12pt.
    r += static_cast<char>('0' + hundredths / 10);
    if (hundredths % 10 != 0) r += static_cast<char>('0' + hundredths % 10);
  }
  return r + "pt";
}

namespace {

void WriteLine(TStream* Stream, const TRVAnsiString& s) { RVWriteAnsiX(Stream, s, true); }

// The style's name as a CSS comment. A name is any text (a document file carries it), but a
// comment cannot hold its own end, and the style element around it cannot hold markup: "*/",
// "<", ">", "&" and control characters are left out, so the name can end neither.
TRVAnsiString StyleComment(const TCustomRVInfo* Style, const TRVSaveCSSOptions& AOptions, TRVCodePage CodePage) {
  // Only standard styles carry their name into the CSS; for others the rule gets no comment.
  if (!Style->Standard) return {};
  UnicodeString name;
  name.reserve(Style->StyleName.size());
  for (char16_t c : Style->StyleName) {
    if (c < u' ' || c == u'<' || c == u'>' || c == u'&' || c == 0x7F) continue;
    // Looks at the last character kept, not at the last one read. In a name such as "a*</b" the
    // "<" is dropped first, and a test of the source text would let "*" and "/" meet; here the
    // slash is dropped too and "a*b" remains.
    if (c == u'/' && !name.empty() && name.back() == u'*') continue;
    name += c;
  }
  const UnicodeString text = u" /* " + name + u" */";
  if (AOptions.Contains(rvcssUTF8)) return UnicodeToUtf8(text);
  return UnicodeToAnsiCP(CodePage, text);
}

TRVAnsiString Fmt(const char* Pattern, int Value) {
  return UnicodeToUtf8(Format(AsciiToUnicode(Pattern), {Value}));
}

TRVAnsiString FmtS(const char* Pattern, const TRVAnsiString& Value) {
  return UnicodeToUtf8(Format(AsciiToUnicode(Pattern), {AsciiToUnicode(Value)}));
}

}  // namespace

// Writes the text styles, then the paragraph styles, then the lists, each style as a rule numbered
// by its index. To keep the output short a rule may hold only what differs from a base, either the
// style's own base or style 0, which the page's body or plain paragraphs already carry.
void TRVStyle::SaveCSSToStream(TStream* Stream, const TRVSaveCSSOptions& AOptions) {
  const bool noDef = AOptions.Contains(rvcssNoDefCSSStyle);
  const bool utf8 = AOptions.Contains(rvcssUTF8);
  TFontInfos* fonts = TextStyles();
  TParaInfos* paras = ParaStyles();
  TFontInfo* font0 = fonts->Items(0);
  WriteLine(Stream, "/* ========== Text Styles ========== */");
  WriteLine(Stream, "hr { color: " + GetHTMLColorStr(font0->Color, false) + "}");
  // Says whether style 0 goes out as the rule for the whole body. Other styles inherit from it
  // then and can be written as differences. A link or a style with a background does not qualify,
  // since its look would spread over the page.
  const bool font0IsBody = fonts->Count() > 0 && !font0->Jump && font0->BackColor == clNone && !noDef;
  for (int i = AOptions.Contains(rvcssDefault0Style) ? 1 : 0; i < fonts->Count(); ++i) {
    TFontInfo* f = fonts->Items(i);
    const TRVAnsiString comment = StyleComment(f, AOptions, DefCodePage);
    if (i == 0 && !f->Jump && f->BackColor == clNone && !noDef)
      WriteLine(Stream, "body, table, span.rvts0" + comment);
    else if (f->Jump)
      WriteLine(Stream, UnicodeToUtf8(Format(u"a.rvts%d, span.rvts%d", {i, i})) + comment);
    else
      WriteLine(Stream, Fmt("span.rvts%d", i) + comment);
    TFontInfo* base = nullptr;
    // The declared base counts only when differences are asked for and its index exists. Otherwise
    // the body rule serves as the base, and without that rule the style is written in full.
    if (AOptions.Contains(rvcssOnlyDifference) && f->BaseStyleNo >= 0 && f->BaseStyleNo < fonts->Count())
      base = fonts->Items(f->BaseStyleNo);
    else if (i >= 1 && font0IsBody)
      base = font0;
    WriteLine(Stream, "{");
    f->SaveCSSToStream(Stream, base, true, utf8, f->Jump);
    WriteLine(Stream, "}");
    if (!f->Jump) continue;
    const TColor hover = f->HoverColor == clNone ? HoverColor : f->HoverColor;
    // Nothing changes under the mouse, so no hover rule is opened.
    if (hover == clNone && f->HoverBackColor == clNone && f->HoverEffects.Empty()) continue;
    RVWriteAnsiX(Stream, Fmt("a.rvts%d:hover {", i), false);
    // A base that is not a link has no hover rule of its own, so nothing can be inherited from it.
    // A red hover colour is then written even if the base names the same red, while under a link
    // base the equal value is left out.
    const bool plainBase = !base || !base->Jump;
    if (base) {
      const TColor baseHover = base->HoverColor == clNone ? HoverColor : base->HoverColor;
      if ((plainBase && hover != clNone) || hover != baseHover)
        RVWriteAnsiX(Stream, FmtS(" color: %s;", GetHTMLColorStr(hover, false)), false);
      if ((plainBase && f->HoverBackColor != clNone) || f->HoverBackColor != base->HoverBackColor)
        RVWriteAnsiX(Stream, FmtS(" background-color: %s;", GetCSSColorStr(f->HoverBackColor)), false);
      if ((plainBase && !f->HoverEffects.Empty()) || f->HoverEffects != base->HoverEffects)
        RVWriteAnsiX(Stream, FmtS(" text-decoration: %s;", f->GetCSSTextDecoration(true)), false);
    } else {
      if (hover != clNone) RVWriteAnsiX(Stream, FmtS(" color: %s;", GetHTMLColorStr(hover, false)), false);
      if (f->HoverBackColor != clNone)
        RVWriteAnsiX(Stream, FmtS(" background-color: %s;", GetCSSColorStr(f->HoverBackColor)), false);
      if (!f->HoverEffects.Empty())
        RVWriteAnsiX(Stream, FmtS(" text-decoration: %s;", f->GetCSSTextDecoration(true)), false);
    }
    // A coloured underline is written as a border, and only when there is an underline to colour,
    // either always or under the mouse.
    if ((f->Style.Contains(fsUnderline) || f->HoverEffects.Contains(rvheUnderline)) &&
        f->HoverUnderlineColor != clNone)
      RVWriteAnsiX(Stream, TRVAnsiString(" ").append(f->GetCSSUnderlineBorder(true)).append(";"), false);
    WriteLine(Stream, " }");
  }
  WriteLine(Stream, "/* ========== Para Styles ========== */");
  for (int i = 0; i < paras->Count(); ++i) {
    TParaInfo* p = paras->Items(i);
    const TRVAnsiString comment = StyleComment(p, AOptions, DefCodePage);
    // Paragraph style 0 becomes the rule for the plain elements, so paragraphs need no class for
    // it; with rvcssNoDefCSSStyle it gets a numbered class like the rest.
    WriteLine(Stream, (i == 0 && !noDef ? TRVAnsiString("p,ul,ol") : Fmt(".rvps%d", i)) + comment);
    TParaInfo* base = nullptr;
    if (AOptions.Contains(rvcssOnlyDifference) && p->BaseStyleNo >= 0 && p->BaseStyleNo < paras->Count())
      base = paras->Items(p->BaseStyleNo);
    else if (i >= 1 && !noDef)
      base = paras->Items(0);
    // Outline levels 1 to 6 are written in full. These are the levels of the HTML headings, and a
    // rule for p does not reach a heading element, so a difference from it would lack the common
    // part.
    if (p->OutlineLevel >= 1 && p->OutlineLevel <= 6) base = nullptr;
    WriteLine(Stream, "{");
    p->SaveCSSToStream(Stream, base, true, AOptions.Contains(rvcssIgnoreLeftAlignment), false, rvbdUnspecified);
    WriteLine(Stream, "}");
  }
  // Filled by the call and dropped afterwards, since only the text written to the stream is wanted
  // here.
  TRVHTMLListCSSList bullets;
  ListStyles()->SaveCSSToStream(Stream, bullets, AOptions, "/* ========== Lists ========== */");
}

// ---- INI form -----------------------------------------------------------------------------------

namespace {

// Upper bounds of the enumerated options: a value outside makes the file bad data.
int OptionMax(std::u16string_view Name) {
  // Matched by name with the options below, so a new enumerated option needs a row here. Without
  // one it gets -1, and any number from a file would be cast to its type.
  struct TMax {
    const char16_t* Name;
    int Max;
  };
  static const TMax maxima[] = {
      {u"Units", rvstuTwips},
      {u"GridStyle", psInsideFrame},
      {u"GridReadOnlyStyle", psInsideFrame},
      {u"SelectionMode", rvsmParagraph},
      {u"SelectionStyle", rvssLines},
      {u"TextBackgroundKind", rvtbkLines},
      {u"FieldHighlightType", rvfhAlways},
      {u"FootnoteNumbering", rvseqUpperRoman},
      {u"EndnoteNumbering", rvseqUpperRoman},
      {u"SidenoteNumbering", rvseqUpperRoman},
      {u"LineWrapMode", rvWrapNormal},
      {u"FontQuality", fqClearTypeNatural},
      {u"SelectionHandleKind", rvshkCircle},
      {u"TextEngine", rvteUniscribe},
  };
  for (const TMax& m : maxima)
    if (Name == m.Name) return m.Max;
  return -1;
}

// The sheet's options in the INI form: integers (colours, enumerations and Booleans as numbers
// would read badly, so Booleans go as "Yes"/"No"), each written only when not the default.
struct TIniOption {
  const char16_t* Name;
  bool IsBool;
  int Default;
  std::function<int(const TRVStyle&)> Get;
  std::function<void(TRVStyle&, int)> Set;
  int Max = -1;  // an enumeration's last value: one outside makes the file bad data (-1: any)
};

// The field's name is also the key in the file, so renaming a field changes the format. The value
// travels as an int, and the setter casts it back to the field's own type.
#define RV_INT_OPT(field, def)                                                       \
  TIniOption {                                                                       \
    u## #field, false, static_cast<int>(def),                                        \
        [](const TRVStyle& s) { return static_cast<int>(s.field); },                 \
        [](TRVStyle& s, int v) { s.field = static_cast<decltype(s.field)>(v); }      \
  }
#define RV_BOOL_OPT(field, def)                                                      \
  TIniOption {                                                                       \
    u## #field, true, (def) ? 1 : 0, [](const TRVStyle& s) { return s.field ? 1 : 0; }, \
        [](TRVStyle& s, int v) { s.field = v != 0; }                                 \
  }

// Built once and shared by saving and loading. A value equal to the default is not written and
// comes back as that default, so changing a default here changes what existing files mean.
const std::vector<TIniOption>& IniOptions() {
  static const std::vector<TIniOption> options = [] {
    std::vector<TIniOption> v = {
        RV_INT_OPT(Units, rvstuPixels),
        RV_INT_OPT(SpacesInTab, 0),
        RV_INT_OPT(DefTabWidth, 48),
        RV_INT_OPT(JumpCursor, crJump),
        RV_INT_OPT(LineSelectCursor, crRVFlipArrow),
        RV_BOOL_OPT(FullRedraw, false),
        RV_BOOL_OPT(UseSound, true),
        RV_INT_OPT(Color, clWindow),
        RV_INT_OPT(HoverColor, clNone),
        RV_INT_OPT(CurrentItemColor, clNone),
        RV_INT_OPT(SelColor, clHighlight),
        RV_INT_OPT(SelTextColor, clHighlightText),
        RV_INT_OPT(InactiveSelColor, clHighlight),
        RV_INT_OPT(InactiveSelTextColor, clHighlightText),
        RV_INT_OPT(CheckpointColor, clGreen),
        RV_INT_OPT(CheckpointEvColor, clLime),
        RV_INT_OPT(PageBreakColor, clBtnShadow),
        RV_INT_OPT(SoftPageBreakColor, clBtnFace),
        RV_INT_OPT(LiveSpellingColor, clRed),
        RV_INT_OPT(FloatingLineColor, 0xBDA28A),
        RV_INT_OPT(SpecialCharactersColor, clNone),
        RV_INT_OPT(GridColor, clBtnFace),
        RV_INT_OPT(GridReadOnlyColor, clBtnFace),
        RV_INT_OPT(GridStyle, psDot),
        RV_INT_OPT(GridReadOnlyStyle, psClear),
        RV_INT_OPT(SelectionMode, rvsmWord),
        RV_INT_OPT(SelectionStyle, rvssItems),
        RV_INT_OPT(TextBackgroundKind, rvtbkItems),
        RV_INT_OPT(FieldHighlightColor, clBtnFace),
        RV_INT_OPT(FieldHighlightType, rvfhCurrent),
        RV_INT_OPT(DisabledFontColor, clNone),
        RV_INT_OPT(FootnoteNumbering, rvseqDecimal),
        RV_INT_OPT(EndnoteNumbering, rvseqLowerRoman),
        RV_INT_OPT(SidenoteNumbering, rvseqLowerAlpha),
        RV_BOOL_OPT(FootnotePageReset, true),
        RV_INT_OPT(LineWrapMode, rvWrapNormal),
        RV_INT_OPT(DefUnicodeStyle, -1),
        RV_INT_OPT(DefCodePage, 0),
        RV_INT_OPT(FontQuality, fqDefault),
        RV_INT_OPT(SelectionHandleKind, rvshkWedge),
    };
    // The macros leave Max at -1, so the limits are filled in by name after the list is made.
    for (TIniOption& o : v) o.Max = OptionMax(o.Name);
    return v;
  }();
  return options;
}

#undef RV_INT_OPT
#undef RV_BOOL_OPT

// More styles of a kind than the limit (RVIniCountLimits, 5,000) in one file is damage, not a
// style sheet. Every distinct character or paragraph formatting of a document is a style of its
// own, and the richest real documents hold a few hundred of a kind; 5,000 leaves ten times that.
// A count costs what it names, not what the file holds (each style is read from defaults when its
// keys are missing), so the limit is what bounds a tiny file's cost: 5,000 styles read in about a
// third of a second.

const char16_t kTextCount[] = u"TextStyleCount";
const char16_t kParaCount[] = u"ParaStyleCount";
const char16_t kListCount[] = u"ListStyleCount";

// Makes a key pattern and not a key: prefix TS and index 3 give TS%s3, with the place left open
// for the name of each property of the style.
UnicodeString ItemFormat(const char16_t* Prefix, int Index) { return Prefix + UnicodeString(u"%s") + IntToStr(Index); }

}  // namespace

void TRVStyle::SaveToINI(TCustomIniFile* ini, const UnicodeString& Section) {
  // Cleared first because default values are not written: an old key left in the section would be
  // read back in place of the default.
  ini->EraseSection(Section);
  for (const TIniOption& o : IniOptions()) {
    if (o.IsBool) IniWriteBool(ini, Section, o.Name, o.Default != 0, o.Get(*this) != 0);
    else IniWriteInteger(ini, Section, o.Name, o.Default, o.Get(*this));
  }
  // Kept out of the option list because it has no open field; a new value has to go through
  // SetTextEngine so that the graphic interface is rebuilt.
  IniWriteInteger(ini, Section, u"TextEngine", rvteUniscribe, FTextEngine);
  // Written even when it is 0. A missing count makes the loader keep its default styles, so an
  // empty collection has to be stated.
  ini->WriteInteger(Section, kTextCount, TextStyles()->Count());
  for (int i = 0; i < TextStyles()->Count(); ++i)
    TextStyles()->Items(i)->SaveToINI(ini, Section, ItemFormat(u"TS", i), AllTextStyleProperties);
  ini->WriteInteger(Section, kParaCount, ParaStyles()->Count());
  for (int i = 0; i < ParaStyles()->Count(); ++i)
    ParaStyles()->Items(i)->SaveToINI(ini, Section, ItemFormat(u"PS", i), AllParaStyleProperties);
  ini->WriteInteger(Section, kListCount, ListStyles()->Count());
  for (int i = 0; i < ListStyles()->Count(); ++i) ListStyles()->Items(i)->SaveToINI(ini, Section, ItemFormat(u"LS", i));
  // With a main sheet the templates in use belong to that sheet and are not saved here.
  if (!FMainRVStyle) OwnStyleTemplates()->SaveToINI(ini, Section);
}

void TRVStyle::LoadFromINI(TCustomIniFile* ini, const UnicodeString& Section) {
  // Read into a scratch sheet first: a damaged file leaves this one as it was.
  TRVStyle tmp(nullptr);
  for (const TIniOption& o : IniOptions()) {
    const int v = o.IsBool ? (IniReadBool(ini, Section, o.Name, o.Default != 0) ? 1 : 0)
                           : ini->ReadInteger(Section, o.Name, o.Default);
    // Tested before the setter casts the number, since a value outside the enumeration would
    // otherwise get into the sheet unnoticed. A missing key yields the default and passes.
    if (o.Max >= 0 && (v < 0 || v > o.Max))
      throw EViroZereError(Format(u"Invalid value of %s", {UnicodeString(o.Name)}));
    o.Set(tmp, v);
  }
  const int engine = ini->ReadInteger(Section, u"TextEngine", rvteUniscribe);
  if (engine < 0 || engine > OptionMax(u"TextEngine")) throw EViroZereError(u"Invalid value of TextEngine");
  auto count = [&](const char16_t* Key) {
    // A missing key gives -1, which differs from a stated 0: with -1 the default styles remain,
    // with 0 the collection is emptied. Other negative counts act like a missing one.
    const int n = ini->ReadInteger(Section, Key, -1);
    if (n > RVIniCountLimits().Styles) throw EViroZereError(Format(u"Invalid value of %s", {UnicodeString(Key)}));
    return n;
  };
  // Without a count the collection keeps the default styles.
  if (int n = count(kTextCount); n >= 0) {
    tmp.TextStyles()->Clear();
    // The text styles are given the cursor read by the option loop, so the options have to be
    // loaded before them.
    for (int i = 0; i < n; ++i)
      tmp.TextStyles()->Add()->LoadFromINI(ini, Section, ItemFormat(u"TS", i), false, tmp.JumpCursor);
  }
  if (int n = count(kParaCount); n >= 0) {
    tmp.ParaStyles()->Clear();
    for (int i = 0; i < n; ++i) tmp.ParaStyles()->Add()->LoadFromINI(ini, Section, ItemFormat(u"PS", i));
  }
  // There are no default lists to keep, so a missing count of -1 simply means no turn of the loop.
  for (int i = 0, n = count(kListCount); i < n; ++i)
    tmp.ListStyles()->Add()->LoadFromINI(ini, Section, ItemFormat(u"LS", i));
  tmp.OwnStyleTemplates()->LoadFromINI(ini, Section);
  tmp.OwnStyleTemplates()->UpdateReferences();
  // Taking the templates over refuses links that the ids make anew and that would break them (a
  // parent of the other family, text or paragraph; a circle): taken over by a scratch sheet first,
  // such a file is refused here, before this sheet changes.
  if (!FMainRVStyle) {
    TRVStyle trial(nullptr);
    trial.OwnStyleTemplates()->AssignStyleTemplates(tmp.OwnStyleTemplates(), true);
  }

  // From here on this sheet changes. Units is copied as a plain number with no conversion, because
  // the styles that replace the old ones below are already in the unit the file names.
  for (const TIniOption& o : IniOptions()) o.Set(*this, o.Get(tmp));
  // Goes through the setter, which replaces the graphic interface if the engine differs.
  SetTextEngine(static_cast<TRVTextEngine>(engine));
  TextStyles()->Assign(tmp.TextStyles());
  ParaStyles()->Assign(tmp.ParaStyles());
  ListStyles()->Assign(tmp.ListStyles());
  if (!FMainRVStyle) {
    OwnStyleTemplates()->AssignStyleTemplates(tmp.OwnStyleTemplates(), true);
    OwnStyleTemplates()->UpdateReferences();
  }
}

void TRVStyle::SaveINI(const UnicodeString& FileName, const UnicodeString& Section) {
  TMemIniFile ini(FileName);
  SaveToINI(&ini, Section);
  // The section is built in memory, and this call is what writes the file.
  ini.UpdateFile();
}

bool TRVStyle::LoadINI(const UnicodeString& FileName, const UnicodeString& Section) {
  // A file that is not there gives false at once, and the sheet stays as it is.
  if (!FileExists(FileName)) return false;
  try {
    TMemIniFile ini(FileName);
    return LoadINI(&ini, Section);
  } catch (...) {
    // Has to be called inside the catch, as it works on the exception being handled. When it
    // returns, the failure is reported as false; otherwise the exception goes on to the caller.
    RVRethrowUnlessDataError();
    return false;
  }
}

bool TRVStyle::LoadINI(TCustomIniFile* ini, const UnicodeString& Section) {
  try {
    LoadFromINI(ini, Section);
    return true;
  } catch (...) {
    RVRethrowUnlessDataError();
    return false;
  }
}

// ---- component stream ---------------------------------------------------------------------------

#define RV_COLOR_PROP(field, def) \
  .Integer(u## #field, [](TRVStyle& s) { return s.field; }, [](TRVStyle& s, TColor v) { s.field = v; }, def)
#define RV_BOOL_PROP(field, def) \
  .Boolean(u## #field, [](TRVStyle& s) { return s.field; }, [](TRVStyle& s, bool v) { s.field = v; }, def)
// The setter's type is taken from the field by decltype, so the macro fits any enumeration. The
// names must stand in the order of its values, since only their position ties them to a number.
#define RV_ENUM_PROP(field, names, def)                                                                    \
  .Enum(                                                                                                   \
      u## #field, [](TRVStyle& s) { return s.field; },                                                     \
      [](TRVStyle& s, decltype(TRVStyle::field) v) { s.field = v; }, names, def)

// Describes the published properties for the component stream. The defaults repeat those of
// IniOptions, so a changed default belongs in both places. TextEngine goes through its setter to
// rebuild the interface, and the sheet's own templates are stored only when it has no main sheet.
const TClassInfo& TRVStyle::StaticClassInfo() {
  // Static, like the names below and the description itself, so they are built once, at the first
  // call.
  static const std::vector<UnicodeString> seqNames =
      RVValueNames({u"rvseqDecimal", u"rvseqLowerAlpha", u"rvseqUpperAlpha", u"rvseqLowerRoman", u"rvseqUpperRoman"});
  static const std::vector<UnicodeString> penNames = RVValueNames(
      {u"psSolid", u"psDash", u"psDot", u"psDashDot", u"psDashDotDot", u"psClear", u"psInsideFrame"});
  static const TClassInfo info =
      TClassInfoBuilder<TRVStyle>(u"TRVStyle", &inherited::StaticClassInfo())
          .Object(u"TextStyles", [](TRVStyle& s) -> TPersistent* { return s.TextStyles(); })
          .Object(u"ParaStyles", [](TRVStyle& s) -> TPersistent* { return s.ParaStyles(); })
          .Object(u"ListStyles", [](TRVStyle& s) -> TPersistent* { return s.ListStyles(); })
          .Integer(u"SpacesInTab", [](TRVStyle& s) { return s.SpacesInTab; }, [](TRVStyle& s, int v) { s.SpacesInTab = v; }, 0)
          .Integer(u"DefTabWidth", [](TRVStyle& s) { return s.DefTabWidth; },
                   [](TRVStyle& s, TRVStyleLength v) { s.DefTabWidth = v; }, 48)
          .Integer(u"JumpCursor", [](TRVStyle& s) { return s.JumpCursor; }, [](TRVStyle& s, TCursor v) { s.JumpCursor = v; }, crJump)
          .Integer(u"LineSelectCursor", [](TRVStyle& s) { return s.LineSelectCursor; },
                   [](TRVStyle& s, TCursor v) { s.LineSelectCursor = v; }, crRVFlipArrow)
          RV_BOOL_PROP(FullRedraw, false)
          RV_BOOL_PROP(UseSound, true)
          RV_COLOR_PROP(Color, clWindow)
          RV_COLOR_PROP(HoverColor, clNone)
          RV_COLOR_PROP(CurrentItemColor, clNone)
          RV_COLOR_PROP(SelColor, clHighlight)
          RV_COLOR_PROP(SelTextColor, clHighlightText)
          RV_COLOR_PROP(InactiveSelColor, clHighlight)
          RV_COLOR_PROP(InactiveSelTextColor, clHighlightText)
          RV_COLOR_PROP(CheckpointColor, clGreen)
          RV_COLOR_PROP(CheckpointEvColor, clLime)
          RV_COLOR_PROP(PageBreakColor, clBtnShadow)
          RV_COLOR_PROP(SoftPageBreakColor, clBtnFace)
          RV_COLOR_PROP(LiveSpellingColor, clRed)
          RV_COLOR_PROP(FloatingLineColor, 0xBDA28A)
          RV_COLOR_PROP(SpecialCharactersColor, clNone)
          RV_COLOR_PROP(GridColor, clBtnFace)
          RV_COLOR_PROP(GridReadOnlyColor, clBtnFace)
          RV_ENUM_PROP(GridStyle, penNames, psDot)
          RV_ENUM_PROP(GridReadOnlyStyle, penNames, psClear)
          RV_ENUM_PROP(SelectionMode, RVValueNames({u"rvsmChar", u"rvsmWord", u"rvsmParagraph"}), rvsmWord)
          RV_ENUM_PROP(SelectionStyle, RVValueNames({u"rvssItems", u"rvssLines"}), rvssItems)
          RV_ENUM_PROP(TextBackgroundKind, RVValueNames({u"rvtbkSimple", u"rvtbkItems", u"rvtbkLines"}), rvtbkItems)
          RV_COLOR_PROP(FieldHighlightColor, clBtnFace)
          RV_ENUM_PROP(FieldHighlightType, RVValueNames({u"rvfhNever", u"rvfhCurrent", u"rvfhAlways"}), rvfhCurrent)
          RV_COLOR_PROP(DisabledFontColor, clNone)
          RV_ENUM_PROP(FootnoteNumbering, seqNames, rvseqDecimal)
          RV_ENUM_PROP(EndnoteNumbering, seqNames, rvseqLowerRoman)
          RV_ENUM_PROP(SidenoteNumbering, seqNames, rvseqLowerAlpha)
          RV_BOOL_PROP(FootnotePageReset, true)
          RV_ENUM_PROP(LineWrapMode, RVValueNames({u"rvWrapAnywhere", u"rvWrapSimple", u"rvWrapNormal"}), rvWrapNormal)
          .Integer(u"DefUnicodeStyle", [](TRVStyle& s) { return s.DefUnicodeStyle; },
                   [](TRVStyle& s, int v) { s.DefUnicodeStyle = v; }, -1)
          .Integer(u"DefCodePage", [](TRVStyle& s) { return s.DefCodePage; },
                   [](TRVStyle& s, TRVCodePage v) { s.DefCodePage = v; }, 0)
          .Object(u"InvalidPicture", [](TRVStyle& s) -> TPersistent* { return &s.FInvalidPictureData; })
          RV_ENUM_PROP(Units, RVValueNames({u"rvstuPixels", u"rvstuTwips"}), rvstuPixels)
          RV_ENUM_PROP(FontQuality,
                       RVValueNames({u"fqDefault", u"fqDraft", u"fqProof", u"fqNonAntialiased", u"fqAntialiased",
                              u"fqClearType", u"fqClearTypeNatural"}),
                       fqDefault)
          RV_ENUM_PROP(SelectionHandleKind, RVValueNames({u"rvshkWedge", u"rvshkCircle"}), rvshkWedge)
          .Enum(u"TextEngine", [](TRVStyle& s) { return s.GetTextEngine(); },
                [](TRVStyle& s, TRVTextEngine v) { s.SetTextEngine(v); }, RVValueNames({u"rvteWindows", u"rvteUniscribe"}),
                rvteUniscribe)
          .Object(u"StyleTemplates", [](TRVStyle& s) -> TPersistent* { return s.OwnStyleTemplates(); })
          .StoredIf([](TRVStyle& s) { return s.GetMainRVStyle() == nullptr; })
          .Build();
  return info;
}

#undef RV_COLOR_PROP
#undef RV_BOOL_PROP
#undef RV_ENUM_PROP

// ---- typed style references ---------------------------------------------------------------------

namespace {
template <typename TInfos>
int IndexOfStyleName(TInfos* Styles, const TRVUnicodeString& Name) {
  // The first style of that name wins when there are several. An unknown name gives 0, so the
  // caller cannot tell it from a match with style 0.
  for (int i = 0; i < Styles->Count(); ++i)
    if (Styles->Items(i)->StyleName == Name) return i;
  return 0;
}
}  // namespace

// Without a style sheet a number reads as it stands, a name as style 0, in the system's code page.
bool ReadRVFTextStyleRef(const TRVStyle* RVStyle, const char*& P, int& StyleNo, bool& NameUsed, bool UTF8) {
  return ReadRVFStyleRef(
      P, [RVStyle](const TRVUnicodeString& n) { return RVStyle ? IndexOfStyleName(RVStyle->TextStyles(), n) : 0; },
      RVStyle ? RVStyle->DefCodePage : TRVCodePage(0), StyleNo, NameUsed, UTF8);
}

bool ReadRVFParaStyleRef(const TRVStyle* RVStyle, const char*& P, int& ParaNo, bool& NameUsed, bool UTF8) {
  return ReadRVFStyleRef(
      P, [RVStyle](const TRVUnicodeString& n) { return RVStyle ? IndexOfStyleName(RVStyle->ParaStyles(), n) : 0; },
      RVStyle ? RVStyle->DefCodePage : TRVCodePage(0), ParaNo, NameUsed, UTF8);
}

TRVRawByteString EncodeRVFTextStyleRef(const TRVStyle* RVStyle, bool UseStyleNames, int StyleNo) {
  // Negative numbers and the largest int are written as numbers and are not looked up, since no
  // style stands behind them. With names in use RVStyle must not be null and StyleNo must exist in
  // it; without names the sheet is not touched.
  if (UseStyleNames && StyleNo >= 0 && StyleNo < 2147483647)
    return EncodeRVFQuotedStyleName(RVStyle->TextStyles()->Items(StyleNo)->StyleName);
  return std::to_string(StyleNo);
}

TRVRawByteString EncodeRVFParaStyleRef(const TRVStyle* RVStyle, bool UseStyleNames, int ParaNo) {
  if (UseStyleNames && ParaNo >= 0)
    return EncodeRVFQuotedStyleName(RVStyle->ParaStyles()->Items(ParaNo)->StyleName);
  return std::to_string(ParaNo);
}

TRVRawByteString EncodeRVFItemParaRef(const TRVStyle* RVStyle, bool UseStyleNames, int ParaNo,
                                      bool ForceSameAsPrev) {
  // The -1 is below 0, so it is written as a number even when style names are in use, and no style
  // is looked up for it.
  return EncodeRVFParaStyleRef(RVStyle, UseStyleNames, ForceSameAsPrev ? -1 : ParaNo);
}

// ---- controls that refer to the sheet ----------------------------------------------------------

void TRVStyle::FreeNotification(const void* Key, std::function<void()> Notify) {
  // An earlier entry of the same key goes first, so a control is told once however often it
  // registers. The new entry lands at the end, which the destructor calls first.
  RemoveFreeNotification(Key);
  FControlFreeNotifies.emplace_back(Key, std::move(Notify));
}

void TRVStyle::RemoveFreeNotification(const void* Key) {
  auto& v = FControlFreeNotifies;
  // Erases by key, and a key that is not listed changes nothing, so a control may call this
  // without knowing whether it is registered.
  v.erase(std::remove_if(v.begin(), v.end(), [Key](const auto& e) { return e.first == Key; }), v.end());
}
