// The document's calls into the writers of the interchange formats: each hands the document to the
// writer its format library installed (RVFormatWriters.h), so that the engine's callers (the
// viewer, the copy to the clipboard, the drag source, the items that write their sub-documents)
// need no format library. Beside them, what the writers' tables need of the document.
#include "engine/document/CustomRVData.h"
#include "engine/document/RVFormatWriters.h"
#include "engine/document/RVItemWalk.h"
#include "engine/document/RVSavingData.h"
#include "engine/foundation/RVFileFuncs.h"
#include "engine/foundation/RVSafeSave.h"
#include "engine/styles/FontInfo.h"
#include "engine/styles/ParaInfo.h"
#include "engine/styles/RVBorder.h"
#include "engine/styles/RVRTFTables.h"
#include "engine/styles/RVStyle.h"
#include "engine/styles/StyleTemplate.h"

// ---- RTF ------------------------------------------------------------------------------------------

bool TCustomRVData::SaveRTFToStream(TStream* Stream, bool SelectionOnly, int Level, TColor Color, TObject* Background,
                                    TRVRTFSavingData* SavingData, TRVRTFDocType DocType, bool CompleteDocument,
                                    bool HiddenParent, TCustomRVData* Header, TCustomRVData* Footer,
                                    TCustomRVData* FirstPageHeader, TCustomRVData* FirstPageFooter,
                                    TCustomRVData* EvenPagesHeader, TCustomRVData* EvenPagesFooter) {
  // The arguments keep their order and the writer's result is returned unchanged. Unlike SaveRTF
  // below, the caller supplies the saving data and the headers and footers.
  return RVRTFWriter().SaveRTFToStream(*this, Stream, SelectionOnly, Level, Color, Background, SavingData, DocType,
                                       CompleteDocument, HiddenParent, Header, Footer, FirstPageHeader, FirstPageFooter,
                                       EvenPagesHeader, EvenPagesFooter);
}

bool TCustomRVData::SaveRTF(const TRVUnicodeString& FileName, bool SelectionOnly, TObject* Background, TColor Color) {
  // The writer is fetched before the file is started, so an error in getting it comes before
  // anything is written.
  const IRVRTFWriter& writer = RVRTFWriter();
  return RVSaveFileSafely(FileName, [&](TStream* Stream) {
    // The saving data lives on the stack for this one call and must not be kept by the writer
    // after it returns.
    TRVRTFSavingData data;
    data.Path = FilePathOf(FileName);
    // A whole file is level 0 of the main document and has no headers or footers. Color comes
    // before Background here, the reverse of this method's own parameters.
    return writer.SaveRTFToStream(*this, Stream, SelectionOnly, 0, Color, Background, &data, rvrtfdtMain,
                                  /*CompleteDocument=*/true, /*HiddenParent=*/false, nullptr, nullptr, nullptr, nullptr,
                                  nullptr, nullptr);
  });
}

// The fonts of the text styles (and of the style templates and the list levels with fonts): the
// font table of the RTF and the DOCX writers.
void TCustomRVData::MakeFontTable(TCustomRVRTFTables* RTFTables, TRVIntegerList* StyleToFont,
                                  std::unique_ptr<TRVIntegerList>& StyleTemplateToFont) {
  // Besides filling the table, this builds two maps from style to font: entry i of StyleToFont is
  // what AddFontFromStyle returned for text style i, and StyleTemplateToFont does the same for
  // templates.
  TRVStyle* st = GetRVStyle();
  RTFTables->ClearFonts();
  StyleToFont->Clear();
  // Stays null unless the document uses style templates, so callers must test it before use.
  StyleTemplateToFont.reset();
  // Without a style the tables are left cleared, not filled from an earlier document.
  if (!st) return;
  // One entry is added per text style, in order; skipping a style would shift the index of all
  // later ones.
  for (int i = 0; i < st->TextStyles()->Count(); ++i)
    StyleToFont->Add(RTFTables->AddFontFromStyle(st->TextStyles()->Items(i)));
  TRVDataRootProperties* rp = GetRootProperties();
  if (rp && rp->UseStyleTemplates) {
    StyleTemplateToFont = std::make_unique<TRVIntegerList>();
    TRVStyleTemplateCollection* t = st->StyleTemplates();
    for (int i = 0; i < t->Count(); ++i) {
      TRVStyleTemplate* tm = t->Items(i);
      // Passes on which text properties the template sets itself. The last argument is true for a
      // template that has no parent and is not of the kind rvstkText.
      StyleTemplateToFont->Add(RTFTables->AddFontFromStyleEx(tm->TextStyle(), tm->ValidTextProperties,
                                                             !tm->GetParent() && tm->GetKind() != rvstkText));
    }
  }
  // Fonts of list levels only have to be in the table: their indexes are not recorded, so a writer
  // has to look them up.
  for (int i = 0; i < st->ListStyles()->Count(); ++i) {
    TRVListInfo* list = st->ListStyles()->Items(i);
    for (int j = 0; j < list->Levels()->Count(); ++j) {
      TRVListLevel* L = list->Levels()->Items(j);
      // Levels that use no font add nothing.
      if (!L->UsesFont()) continue;
      TFont f;
      // The level's font is first turned into a TFont, the type AddFont takes here.
      L->GetFont()->AssignTo(f);
      RTFTables->AddFont(&f);
    }
  }
}

// Adds the colours of the text and paragraph styles, hover colours included, to what the table
// already holds. St is used without a check and must not be null.
void TCustomRVData::AddStyleSheetColors(TCustomRVRTFTables* RTFTables, TRVStyle* St) {
  for (int i = 0; i < St->TextStyles()->Count(); ++i) {
    TFontInfo* f = St->TextStyles()->Items(i);
    for (TColor c :
         {f->Color, f->BackColor, f->HoverColor, f->HoverBackColor, f->UnderlineColor, f->HoverUnderlineColor})
      RTFTables->AddColor(c);
  }
  for (int i = 0; i < St->ParaStyles()->Count(); ++i) {
    TParaInfo* p = St->ParaStyles()->Items(i);
    // A border with no style is not drawn, so its colour is left out; the background colour is
    // added in either case.
    if (p->Border()->Style != rvbNone) RTFTables->AddColor(p->Border()->Color);
    RTFTables->AddColor(p->Background()->Color);
  }
}

// The colours of the style sheet and one override count per list style: what the RTF and the DOCX
// writers need of the tables before the items add theirs.
void TCustomRVData::MakeRTFTables(TCustomRVRTFTables* RTFTables, TRVIntegerList* ListOverrideCountList,
                                  bool AddDefColors) {
  TRVStyle* st = GetRVStyle();
  // The list is optional: a caller that needs only colours may pass null.
  if (ListOverrideCountList) ListOverrideCountList->Clear();
  // Only the colours are cleared here. MakeFontTable clears the fonts, so the two methods can run
  // in either order.
  RTFTables->ClearColors();
  // Comes first, so it precedes the colours of the styles, and it is added even when the document
  // has no style.
  if (AddDefColors) RTFTables->AddColor(clWindowText);
  if (!st) return;
  AddStyleSheetColors(RTFTables, st);
  TRVDataRootProperties* rp = GetRootProperties();
  // Templates matter only when the document uses them; otherwise their colours would fill the
  // table for nothing.
  if (rp && rp->UseStyleTemplates) {
    TRVStyleTemplateCollection* t = st->StyleTemplates();
    for (int i = 0; i < t->Count(); ++i) {
      TRVStyleTemplate* tm = t->Items(i);
      const TRVFontInfoProperties& v = tm->ValidTextProperties;
      TCustomRVFontInfo* f = tm->TextStyle();
      // A template's colour counts only if the template sets that property. One that sets just
      // rvfiColor adds a single text colour, and the others are ignored.
      if (v.Contains(rvfiColor)) RTFTables->AddColor(f->Color);
      if (v.Contains(rvfiBackColor)) RTFTables->AddColor(f->BackColor);
      if (v.Contains(rvfiHoverColor)) RTFTables->AddColor(f->HoverColor);
      if (v.Contains(rvfiHoverBackColor)) RTFTables->AddColor(f->HoverBackColor);
      if (v.Contains(rvfiUnderlineColor)) RTFTables->AddColor(f->UnderlineColor);
      if (v.Contains(rvfiHoverUnderlineColor)) RTFTables->AddColor(f->HoverUnderlineColor);
      // The same rule holds for the paragraph part, with the border and background colours tested
      // separately.
      if (tm->ValidParaProperties.Contains(rvpiBorder_Color)) RTFTables->AddColor(tm->ParaStyle()->Border()->Color);
      if (tm->ValidParaProperties.Contains(rvpiBackground_Color))
        RTFTables->AddColor(tm->ParaStyle()->Background()->Color);
    }
  }
  for (int i = 0; i < st->ListStyles()->Count(); ++i) {
    // Entry i belongs to list style i and starts at 1, so three list styles give 1, 1, 1.
    // FillRTFTables then passes the list to the items.
    if (ListOverrideCountList) ListOverrideCountList->Add(1);
    TRVListInfo* list = st->ListStyles()->Items(i);
    for (int j = 0; j < list->Levels()->Count(); ++j) {
      TRVListLevel* L = list->Levels()->Items(j);
      // A level's font brings its colour too, under the same test that MakeFontTable uses for the
      // font itself.
      if (L->UsesFont()) RTFTables->AddColor(L->GetFont()->Color);
    }
  }
}

void TCustomRVData::FillRTFTables(TCustomRVRTFTables* RTFTables, TRVIntegerList* ListOverrideCountList,
                                  bool* HasFootnote, bool* HasEndnote) {
  // Most items are text, read only for their kind.
  ForEachItemReadingAhead(*this, [&](TCustomRVItemInfo* item) {
    // Text items add nothing of their own, as their colours come from the style sheet.
    if (item->StyleNo >= 0) return;
    // The flags are set but not cleared, so the caller must start them at false and can collect
    // over several documents. Either pointer may be null when the answer is not wanted.
    if (item->StyleNo == ItemKindFootnote && HasFootnote) *HasFootnote = true;
    if (item->StyleNo == ItemKindEndnote && HasEndnote) *HasEndnote = true;
    // Items add to the tables as they are, so MakeRTFTables has to run first: its clearing would
    // remove what they added.
    item->FillRTFTables(RTFTables, ListOverrideCountList, this);
  });
}

// ---- HTML -----------------------------------------------------------------------------------------

bool TCustomRVData::SaveHTMLToStream(TStream* Stream, const TRVUnicodeString& Path, TRVList* Bullets,
                                     TObject* Background, int Bottom, int Right, int Top, int Left, int& imgSaveNo,
                                     TColor Color, const TRVSaveOptions& SaveOptions,
                                     const TRVUnicodeString& ImagesPrefix, const TRVUnicodeString& Title) {
  // imgSaveNo goes through by reference, so a number the writer advances is seen by the caller and
  // can carry on into the next save.
  return RVHTMLWriter().SaveHTMLToStream(*this, Stream, Path, Bullets, Background, Bottom, Right, Top, Left, imgSaveNo,
                                         Color, SaveOptions, ImagesPrefix, Title);
}

bool TCustomRVData::SaveHTML(const TRVUnicodeString& FileName, const TRVUnicodeString& Title, TObject* Background,
                             int Bottom, int Right, int Top, int Left, int& imgSaveNo, TColor CurrentFileColor,
                             const TRVSaveOptions& SaveOptions, const TRVUnicodeString& ImagesPrefix) {
  // The writer receives the file name, not a stream, so creating the file is left to it, unlike in
  // SaveRTF.
  return RVHTMLWriter().SaveHTML(*this, FileName, Title, Background, Bottom, Right, Top, Left, imgSaveNo,
                                 CurrentFileColor, SaveOptions, ImagesPrefix);
}

// The extended form adds list bullets and style sheet arguments. CurrentFileColor is a reference
// the writer may change, while Color is passed by value, so the two must not be swapped.
bool TCustomRVData::SaveHTMLToStreamEx(TStream* Stream, const TRVUnicodeString& Path, TRVHTMLListCSSList* ListBullets,
                                       TRVList* Bullets, TObject* Background, int Bottom, int Right, int Top, int Left,
                                       int& imgSaveNo, TColor& CurrentFileColor, TColor Color,
                                       const TRVSaveOptions& SaveOptions, const TRVUnicodeString& CPPrefix,
                                       const TRVUnicodeString& ExternalCSS, const TRVUnicodeString& ExtraStyles,
                                       const TRVUnicodeString& ImagesPrefix, const TRVUnicodeString& Title) {
  return RVHTMLWriter().SaveHTMLToStreamEx(*this, Stream, Path, ListBullets, Bullets, Background, Bottom, Right, Top,
                                           Left, imgSaveNo, CurrentFileColor, Color, SaveOptions, CPPrefix, ExternalCSS,
                                           ExtraStyles, ImagesPrefix, Title);
}

// The counterpart for a named file takes no bullet lists from the caller. imgSaveNo and
// CurrentFileColor are again references, so both can come back changed.
bool TCustomRVData::SaveHTMLEx(const TRVUnicodeString& FileName, const TRVUnicodeString& Title, TObject* Background,
                               int Bottom, int Right, int Top, int Left, int& imgSaveNo, TColor& CurrentFileColor,
                               TColor Color, const TRVSaveOptions& SaveOptions, const TRVUnicodeString& CPPrefix,
                               const TRVUnicodeString& ExternalCSS, const TRVUnicodeString& ExtraStyles,
                               const TRVUnicodeString& ImagesPrefix) {
  return RVHTMLWriter().SaveHTMLEx(*this, FileName, Title, Background, Bottom, Right, Top, Left, imgSaveNo,
                                   CurrentFileColor, Color, SaveOptions, CPPrefix, ExternalCSS, ExtraStyles,
                                   ImagesPrefix);
}

// ---- DOCX -----------------------------------------------------------------------------------------

void TCustomRVData::SaveOOXMLDocumentToStream(TStream* Stream, const TRVUnicodeString& Path,
                                              TRVDocXSavingData* SavingData, TObject* Background, TColor Color,
                                              bool HiddenParent, bool InCell, bool RootDocument, bool SelectionOnly) {
  // There is no result to test, so a failure can reach the caller only as an exception. Stream,
  // SavingData and the flags pass through unchecked.
  RVDocXWriter().SaveOOXMLDocumentToStream(*this, Stream, Path, SavingData, Background, Color, HiddenParent, InCell,
                                           RootDocument, SelectionOnly);
}

// Hands back the checkpoint as a string instead of writing it, which leaves its place in the
// output to the caller. CP is passed on without a test for null.
TRVAnsiString TCustomRVData::GetOOXMLCheckpointStr(TRVCPInfo* CP, TRVDocXSavingData* SavingData) {
  return RVDocXWriter().GetOOXMLCheckpointStr(*this, CP, SavingData);
}
