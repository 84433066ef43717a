// The label: text that behaves as one object (measured, drawn and selected whole) in a text style
// of its own, with a minimum width and an alignment inside it, a border and a background. The
// base of numbered sequences, note references, page fields and notes.
#pragma once

#include "engine/document/RVNonTextItems.h"
#include "platform/base/Classes.h"
#include "platform/ui/Controls.h"  // TAlignment
// A namespace-scope constexpr has internal linkage, so every file that includes this header gets
// its own copy and the linker sees no duplicate.
constexpr TCursor crDefault = 0;

// The size of a label is held in Width, Height, Descend and YOffs, with FUpdated saying whether
// those numbers still count. Text reaches measuring and drawing as a parameter instead of being
// read from FText there, so a descendant can show a computed string by overriding GetDisplayText
// or GetTextForPrinting and leave the stored text alone. Style changes and queries pass through
// virtual accessors for the same reason.
class TRVLabelItemInfo : public TRVRectItemInfo {
  TAVRELO_ITEM_CLASS(TRVLabelItemInfo)
 public:
  explicit TRVLabelItemInfo(TCustomRVData* ARVData);
  TRVLabelItemInfo(TCustomRVData* ARVData, int TextStyleNo, const TRVUnicodeString& AText);

  // ---- attributes ----
  virtual int GetTextStyleNo() const { return FTextStyleNo; }
  virtual void SetTextStyleNo(int Value);
  // This and the setter below forward to the virtual pair above, so overriding GetTextStyleNo and
  // SetTextStyleNo is enough to change what callers of the base interface see.
  int GetAssociatedTextStyleNo() const override { return GetTextStyleNo(); }
  void SetAssociatedTextStyleNo(int Value) override { SetTextStyleNo(Value); }
  // Returns a reference to the field itself, so a caller that needs the old text after SetText
  // must take a copy first.
  const TRVUnicodeString& GetText() const { return FText; }
  void SetText(const TRVUnicodeString& Value);
  TRVStyleLength GetMinWidth() const { return FMinWidth; }
  void SetMinWidth(TRVStyleLength Value);
  TAlignment GetAlignment() const { return FAlignment; }
  // Only stores the value and leaves FUpdated as it was, so the cached size still counts as
  // current: alignment places the text inside the label's width.
  void SetAlignment(TAlignment Value) { FAlignment = Value; }
  TRVStyle* GetRVStyle() const;
  TCustomRVData* GetParentRVData() const { return FParentRVData; }
  // Stores the pointer and nothing more: the cached size is not marked stale, so a move to a
  // parent with other styles needs a separate Invalidate().
  virtual void SetParentRVData(TCustomRVData* Value) { FParentRVData = Value; }
  bool IsUpdated() const { return FUpdated; }
  // Clears the flag but keeps the old numbers in Width, Height, Descend and YOffs. Check
  // IsUpdated() before relying on them.
  void Invalidate() { FUpdated = false; }

  // ---- virtual operations of the label ----
  virtual void DrawLabel(const TRect& Rect, TCanvas* Canvas, const TRVScreenAndDevice* sad, int BorderV, int BorderH,
                         bool ForMetafile, TCustomRVData* ARVData, const TRVUnicodeString& Text,
                         TRVColorMode ColorMode, TRVDrawLineInfo* dli, const TRVItemDrawStates& State);
  // Gets the page number and page count, so the result can differ from page to page.
  // GetFinalPrintingWidth takes the same two values, as a text that varies by page can vary in
  // width too.
  virtual TRVUnicodeString GetTextForPrinting(TCustomRVData* ARVData, TRVDrawLineInfo* DrawItem, int DispPageNo,
                                              int PageCount);
  virtual TRVUnicodeString GetDisplayText(TCustomRVData* ARVData);

  // ---- overrides ----
  void Assign(TPersistent* Source) override;
  bool GetBoolValue(TRVItemBoolProperty Prop) const override;
  bool GetBoolValueEx(TRVItemBoolPropertyEx Prop, TRVStyle* ARVStyle) override;
  int GetWidth(TRVStyle* ARVStyle) override;
  int GetHeight(TRVStyle* ARVStyle) override;
  // An overload of the attribute getter GetMinWidth(), told apart by its arguments: that one
  // returns the stored style length, this one an int for a given device and canvas. A descendant
  // that declares either one hides the other from calls made through its own type.
  int GetMinWidth(const TRVScreenAndDevice* sad, TCanvas* Canvas, TCustomRVData* ARVData) override;
  void Inserted(TCustomRVData* ARVData, int ItemNo) override;
  void MovingToUndoList(int ItemNo, TCustomRVData* ARVData, TObject* AContainerUndoItem) override;
  void MovingFromUndoList(int ItemNo, TCustomRVData* ARVData) override;
  void AfterLoading(TRVLoadFormat FileFormat) override;
  void Execute(TCustomRVData* ARVData) override;
  bool MouseMove(const TShiftState& Shift, int X, int Y, int ItemNo, TCustomRVData* ARVData) override;
  void ApplyStyleConversion(TCustomRVData* ARVData, int ItemNo, int UserData, int ConvType, bool Recursive) override;
  void ConvertToDifferentUnits(TRVStyleUnits NewUnits, TRVStyle* ARVStyle, bool Recursive) override;
  bool SetExtraIntPropertyEx(int Prop, int Value) override;
  bool GetExtraIntPropertyEx(int Prop, int& Value) override;
  bool SetExtraStrPropertyEx(int Prop, const TRVUnicodeString& Value) override;
  bool GetExtraStrPropertyEx(int Prop, TRVUnicodeString& Value) override;
  TRVReformatType GetExtraIntPropertyReformat(int Prop) override;
  TRVReformatType GetExtraStrPropertyReformat(int Prop) override;
  bool SetExtraCustomProperty(const TRVRawByteString& PropName, const TRVUnicodeString& Value) override;
  int GetRVFExtraPropertyCount() override;
  void SaveRVFExtraProperties(TStream* Stream) override;
  // Works as a pair with UpdateStyles: styles in use are marked first, and indexes are adjusted
  // after the unused ones go. A descendant that keeps a further style index must take part in
  // both, or that index may end up pointing at another style.
  void MarkStylesInUse(TRVDeleteUnusedStylesData* Data) override;
  void UpdateStyles(TRVDeleteUnusedStylesData* Data) override;
  TRVUnicodeString AsText(TCustomRVData* ARVData, int ItemNo, const TRVUnicodeString& AText,
                          TObject* SavingData) override;
  void SaveFormattingToStream(TStream* Stream) override;
  void LoadFormattingFromStream(TStream* Stream) override;
  void OnDocWidthChange(int DocWidth, TRVDrawLineInfo* dli, TCanvas* Canvas, TCustomRVData* ARVData,
                        const TRVScreenAndDevice* sad, int& HShift, int& Desc,
                        const TRVDocWidthChangeStates& State) override;
  int GetFinalPrintingWidth(TCanvas* Canvas, TRVDrawLineInfo* dli, TCustomRVData* ARVData, int PageNo, int PageCount,
                            const TRVScreenAndDevice* PSaD) override;
  void Paint(int X, int Y, TCanvas* Canvas, const TRVItemDrawStates& State, TRVDrawLineInfo* dli,
             TCustomRVData* ARVData, bool ForMetafile) override;
  void Print(TCanvas* Canvas, int X, int Y, int x2, bool Printing, bool Preview, bool Correction,
             const TRVScreenAndDevice& sad, TRVMultiDrawItemPart* Part, TRVColorMode ColorMode, TCustomRVData* ARVData,
             TRVDrawLineInfo* dli, int PageNo, bool ForMetafile) override;
  // The header line states how many lines follow before they are written. A descendant that adds
  // lines of its own must include them in the LineCount it gives WriteLabelRVFHeader, on top of
  // the label's four property lines.
  void SaveRVF(TStream* Stream, TCustomRVData* ARVData, int ItemNo, int AParaNo, const TRVUnicodeString& Name,
               TRVMultiDrawItemPart* Part, bool ForceSameAsPrev, const TRVScreenAndDevice* PSaD) override;
  // Receives one line per call, with LineNo and LineCount giving its place in the record. ReadMode
  // and ReadState are references, so what the reader expects next is passed back to the caller
  // through them. The order must mirror SaveRVF: text first, then the four property lines with
  // indexes 0 to 3.
  bool ReadRVFLine(const TRVRawByteString& s, TCustomRVData* ARVData, int ReadType, int LineNo, int LineCount,
                   TRVUnicodeString& Name, TRVFReadMode& ReadMode, TRVFReadState& ReadState, bool UTF8Strings,
                   bool& AssStyleNameUsed) override;
  void SaveRTF(TStream* Stream, TCustomRVData* ARVData, int ItemNo, int ALevel, TRVRTFSavingData* SavingData,
               TRVRTFDocType DocType, bool HiddenParent) override;
  void FillRTFTables(TCustomRVRTFTables* RTFTables, TRVIntegerList* ListOverrideCountList,
                     TCustomRVData* ARVData) override;
  void SaveOOXML(TStream* Stream, TCustomRVData* ARVData, int ItemNo, TRVDocXSavingData* SavingData,
                 bool HiddenParent) override;
  // The border as a run border (RVItemsDocX.cpp).
  TRVAnsiString GetAdditionalOOXMLRunProperties(TCustomRVData* ARVData, int ItemNo,
                                                TRVDocXSavingData* SavingData) override;
  void SaveToHTML(TStream* Stream, TCustomRVData* ARVData, int ItemNo, const TRVUnicodeString& AText,
                  const TRVUnicodeString& Path, const TRVUnicodeString& imgSavePrefix, int& imgSaveNo,
                  TColor CurrentFileColor, const TRVSaveOptions& SaveOptions, bool UseCSS, TRVList* Bullets,
                  TRVHTMLListCSSList* ListBullets) override;

  // The text style in effect (paragraph default and templates resolved; a changed mapping is
  // stored into the item unless it takes the paragraph default).
  int ResolveTextStyle(TCustomRVData* ARVData);
  // Measures Text in the resolved style; nothing without a style sheet.
  void MeasureLabel(int& AWidth, int& AHeight, const TRVScreenAndDevice* sad, TCanvas* Canvas,
                    const TRVUnicodeString& Text, TCustomRVData* ARVData, bool ApplyMinWidth, bool CanUseCustomPPI,
                    int& ADescend, int& AYOffs);
  void UpdateMe();

  // The label lines of an RVF record after its text (style, minimal width, alignment, protection).
  void WriteLabelPropertyLines(TStream* Stream, TCustomRVData* ARVData);
  // The item's RVF header line, announcing LineCount lines after it.
  void WriteLabelRVFHeader(TStream* Stream, TCustomRVData* ARVData, int AParaNo, bool ForceSameAsPrev, int LineCount);
  // One of those lines, by its index 0..3; false on a bad number.
  bool ReadLabelPropertyLine(int Index, const TRVRawByteString& s, TCustomRVData* ARVData, bool UTF8Strings,
                             bool& AssStyleNameUsed);

  // Cached measurement (screen pixels).
  int Width = 0, Height = 0, Descend = 0, YOffs = 0;
  // Saved with the item, as the protection line among the label's property lines.
  bool ProtectTextStyleNo = false;
  // This and the next two are plain fields with no setter to clear FUpdated. Code that changes one
  // after the label was measured must call Invalidate() if the new value is to count in the size.
  bool RemoveInternalLeading = false;
  bool RemoveSpaceBelow = false;
  bool UseTypoMetric = true;
  TCursor Cursor = crDefault;

 protected:
  // A style length, while Width is in screen pixels, so the two can't be compared without
  // conversion. The default 0 sets no lower bound.
  TRVStyleLength FMinWidth = 0;
  TAlignment FAlignment = taLeftJustify;
  bool FCanUseCustomPPI = false;
  TCustomRVData* FParentRVData = nullptr;
  // An index into the style sheet's text styles, so it has meaning only together with the style
  // sheet of the parent document.
  int FTextStyleNo = 0;
  TRVUnicodeString FText;
  // Starts false so that the initial zeros in Width and Height are not taken for a real
  // measurement.
  bool FUpdated = false;
};
