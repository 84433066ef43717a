/*
 * Marks the styles of a style sheet that are in use and then removes the others, using one integer
 * list per style kind for both stages. Init fills the lists with flags, the owners of references
 * mark theirs, and ConvertFlagsToShifts overwrites the flags with shifts, deletes and renumbers.
 * The stages run in that order, because a list means something different after the conversion: a
 * zero still says deleted, but a non-zero entry is then a distance.
 */
#include "engine/document/RVDeleteUnusedStyles.h"

#include "engine/styles/FontInfo.h"
#include "engine/styles/ListInfo.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVStyle.h"

TRVDeleteUnusedStylesData::TRVDeleteUnusedStylesData(bool ATextStyles, bool AParaStyles, bool AListStyles)
    : FTextStyles(ATextStyles), FParaStyles(AParaStyles), FListStyles(AListStyles) {}

void TRVDeleteUnusedStylesData::Init(TRVStyle* ARVStyle) {
  if (FInitialized) return;
  FInitialized = true;
  FUsedTextStyles = std::make_unique<TRVIntegerList>(ARVStyle->TextStyles()->Count(), FTextStyles ? 0 : 1);
  FUsedParaStyles = std::make_unique<TRVIntegerList>(ARVStyle->ParaStyles()->Count(), FParaStyles ? 0 : 1);
  FUsedListStyles = std::make_unique<TRVIntegerList>(ARVStyle->ListStyles()->Count(), FListStyles ? 0 : 1);
  if (FTextStyles && ARVStyle->DefUnicodeStyle >= 0) {
    // An index past the end of the sheet cannot be marked, so the setting is cleared to -1.
    if (ARVStyle->DefUnicodeStyle < FUsedTextStyles->Count())
      FUsedTextStyles->Put(ARVStyle->DefUnicodeStyle, 1);
    else
      ARVStyle->DefUnicodeStyle = -1;
  }
  auto markStandard = [](TCustomRVInfos* styles, TRVIntegerList* l) {
    for (int i = 0; i < styles->Count(); ++i)
      if (styles->GetInfo(i)->Standard) l->Put(i, 1);
  };
  if (FTextStyles) markStandard(ARVStyle->TextStyles(), FUsedTextStyles.get());
  if (FParaStyles) markStandard(ARVStyle->ParaStyles(), FUsedParaStyles.get());
  if (FListStyles) markStandard(ARVStyle->ListStyles(), FUsedListStyles.get());
}

void TRVDeleteUnusedStylesData::FlagsToShifts(TRVIntegerList* L) {
  // Kept entries get 1 plus the number of unused entries before them, and unused entries stay 0.
  // Flags 1 0 1 0 0 1 become 1 0 2 0 0 4, so the style at 5 moves to 5 + 1 - 4 = 2.
  int v = 1;
  for (int i = 0; i < L->Count(); ++i) {
    if (L->Get(i) != 0)
      L->Put(i, v);
    else
      ++v;
  }
}

void TRVDeleteUnusedStylesData::DeleteUnused(TCustomRVInfos* Styles, const TRVIntegerList* L) {
  // Going from the end keeps the lower indexes valid while styles are deleted.
  for (int i = std::min(L->Count(), Styles->Count()) - 1; i >= 0; --i)
    if (L->Get(i) == 0) Styles->Delete(i);
}

int TRVDeleteUnusedStylesData::ShiftReference(const TRVIntegerList* L, int I) {
  if (I < 0) return I;
  // A reference beyond the list, or to a style that was deleted, goes away.
  if (!L || I >= L->Count() || L->Get(I) == 0) return -1;
  return I + 1 - L->Get(I);
}

void TRVDeleteUnusedStylesData::ConvertFlagsToShifts(TRVStyle* ARVStyle) {
  if (FConvertedToShifts || !FInitialized) return;
  FConvertedToShifts = true;
  if (FTextStyles) {
    TRVIntegerList* L = FUsedTextStyles.get();
    FlagsToShifts(L);
    TFontInfos* S = ARVStyle->TextStyles();
    DeleteUnused(S, L);
    for (int i = 0; i < S->Count(); ++i) {
      TFontInfo* f = S->Items(i);
      f->BaseStyleNo = ShiftReference(L, f->BaseStyleNo);
      f->NextStyleNo = ShiftReference(L, f->NextStyleNo);
    }
  }
  if (FParaStyles) {
    TRVIntegerList* L = FUsedParaStyles.get();
    FlagsToShifts(L);
    TParaInfos* S = ARVStyle->ParaStyles();
    DeleteUnused(S, L);
    for (int i = 0; i < S->Count(); ++i) {
      TParaInfo* p = S->Items(i);
      p->BaseStyleNo = ShiftReference(L, p->BaseStyleNo);
      p->NextParaNo = ShiftReference(L, p->NextParaNo);
      // The text list holds shifts by now, since the text block above has run; with flags still in
      // it the numbers would come out unshifted.
      if (FTextStyles) p->DefStyleNo = ShiftReference(FUsedTextStyles.get(), p->DefStyleNo);
    }
  }
  if (FListStyles) {
    TRVIntegerList* L = FUsedListStyles.get();
    FlagsToShifts(L);
    TRVListInfos* S = ARVStyle->ListStyles();
    DeleteUnused(S, L);
    for (int i = 0; i < S->Count(); ++i) {
      TRVListInfo* li = S->Items(i);
      li->BaseStyleNo = ShiftReference(L, li->BaseStyleNo);
    }
  }
}
