// Items that own a document of their own: footnotes, endnotes, sidenotes and text boxes, with the
// sub-document class they own and the note reference shown inside a note's text.
#pragma once

#include <functional>
#include <memory>

#include "engine/document/CustomRVData.h"
#include "engine/document/RVFloatingBox.h"
#include "engine/document/RVNumbering.h"
#include "engine/document/RVSeqItem.h"

// A document owned by an item. It is never its own root: parent and root questions are answered
// by the absolute root of the main document the owner lives in, so style sheet, options and
// events come from there. Numbering inside it (sequences, list markers) is its own.
class TRVSubData : public TCustomRVData {
 public:
  TRVSubData(TCustomRVItemInfo* AOwner, TCustomRVData* AMainRVData);
  ~TRVSubData() override;

  TRVFlags GetFlags() const override { return FFlags; }
  void SetFlags(const TRVFlags& Value) override { FFlags = Value; }
  TCustomRVData* GetParentData() const override;
  TCustomRVData* GetRootData() override;
  TCustomRVData* GetAbsoluteParentData() const override;
  TCustomRVData* GetAbsoluteRootData() override;
  TRVSeqList* GetSeqList(bool AllowCreate) override;
  TRVMarkerList* GetMarkers(bool AllowCreate) override;
  void DestroySeqList() override;
  void DestroyMarkers() override;
  TColor GetColor() override;
  TList* GetPrintFieldList(bool /*AllowCreate*/) override { return nullptr; }
  void DestroyPrintFieldList() override {}
  void MovingToUndoList(TObject* AContainerUndoItem);
  void MovingFromUndoList();
  // Clears, then reads the stream's content at 0 with the main reader.
  bool LoadRVFFromStream(TStream* Stream, TColor& Color, TObject* Background, TRVLayoutInfo* Layout) override;
  bool LoadRVFFromStream(TStream* Stream);
  // The whole document (no colour, background or layout); as a root document when Root is set.
  bool SaveRVFToStream(TStream* Stream, bool Root);
  using TCustomRVData::SaveRVFToStream;

  TCustomRVItemInfo* GetOwner() const { return FOwner; }
  TCustomRVData* MainRVData = nullptr;

 private:
  TRVFlags FFlags{rvflTrim, rvflMouseXYAlwaysCorrect, rvflCanUseCustomPPI};
  TCustomRVItemInfo* FOwner;
  std::unique_ptr<TRVSeqList> FSeqList;
  std::unique_ptr<TRVMarkerList> FMarkers;
  TRVNumberingCount FNumberings;  // counted into by the lists, see TRVDataRootState
};

class TRVNoteData : public TRVSubData {
 public:
  using TRVSubData::TRVSubData;
  // The owning note's current label text.
  TCustomRVData* GetNoteText() override { return this; }
  TRVUnicodeString NoteText() const;
};

// The base of notes: a numbered sequence item with a note text of its own.
class TCustomRVNoteItemInfo : public TRVSeqItemInfo {
  TAVRELO_ITEM_CLASS(TCustomRVNoteItemInfo)
 public:
  explicit TCustomRVNoteItemInfo(TCustomRVData* ARVData);
  TCustomRVNoteItemInfo(TCustomRVData* ARVData, int ATextStyleNo, int AStartFrom, bool AReset);
  ~TCustomRVNoteItemInfo() override;

  TRVNoteData* GetDocument() const { return FDocument.get(); }
  virtual TRVUnicodeString GetNoteText() { return GetText(); }
  void SetParentRVData(TCustomRVData* Value) override;
  TColor GetSubDocColor() override;
  void Assign(TPersistent* Source) override;
  void MovingToUndoList(int ItemNo, TCustomRVData* ARVData, TObject* AContainerUndoItem) override;
  void MovingFromUndoList(int ItemNo, TCustomRVData* ARVData) override;
  void MarkStylesInUse(TRVDeleteUnusedStylesData* Data) override;
  void UpdateStyles(TRVDeleteUnusedStylesData* Data) override;
  bool SetExtraCustomProperty(const TRVRawByteString& PropName, const TRVUnicodeString& Value) override;
  int GetRVFExtraPropertyCount() override;
  void SaveRVFExtraProperties(TStream* Stream) override;
  bool GetBoolValue(TRVItemBoolProperty Prop) const override;
  void SaveRVF(TStream* Stream, TCustomRVData* ARVData, int ItemNo, int AParaNo, const TRVUnicodeString& Name,
               TRVMultiDrawItemPart* Part, bool ForceSameAsPrev, const TRVScreenAndDevice* PSaD) override;
  bool ReadRVFLine(const TRVRawByteString& s, TCustomRVData* ARVData, int ReadType, int LineNo, int LineCount,
                   TRVUnicodeString& Name, TRVFReadMode& ReadMode, TRVFReadState& ReadState, bool UTF8Strings,
                   bool& AssStyleNameUsed) override;
  void ConvertToDifferentUnits(TRVStyleUnits NewUnits, TRVStyle* ARVStyle, bool Recursive) override;

  // The label inside a link to the note's text in the notes section (RVItemsHTML.cpp).
  void SaveToHTML(TStream* Stream, TCustomRVData* ARVData, int ItemNo, const TRVUnicodeString& AText,
                  const TRVUnicodeString& Path, const TRVUnicodeString& imgSavePrefix, int& imgSaveNo,
                  TColor CurrentFileColor, const TRVSaveOptions& SaveOptions, bool UseCSS, TRVList* Bullets,
                  TRVHTMLListCSSList* ListBullets) override;

  int SRVCounter = -1;
  // The page-layout editor's formatting record of the note (none until that editor makes one).
  std::unique_ptr<TObject> SRVFormattingData;
  // RTF (RVItemsRTF.cpp): footnotes and endnotes as "\footnote" groups; boxes override.
  void SaveRTF(TStream* Stream, TCustomRVData* ARVData, int ItemNo, int ALevel, TRVRTFSavingData* SavingData,
               TRVRTFDocType DocType, bool HiddenParent) override;
  void FillRTFTables(TCustomRVRTFTables* RTFTables, TRVIntegerList* ListOverrideCountList,
                     TCustomRVData* ARVData) override;
  // DOCX (RVItemsDocX.cpp): footnotes and endnotes write their reference in the run and their text
  // into the notes part, nothing around the run; a sidenote's number is a SEQ field.
  void SaveOOXMLBeforeRun(TStream* Stream, TCustomRVData* ARVData, int ItemNo, TRVDocXSavingData* SavingData,
                          bool HiddenParent) override;
  void SaveOOXML(TStream* Stream, TCustomRVData* ARVData, int ItemNo, TRVDocXSavingData* SavingData,
                 bool HiddenParent) override;
  void SaveOOXMLAfterRun(TStream* Stream, TCustomRVData* ARVData, int ItemNo, TRVDocXSavingData* SavingData,
                         bool HiddenParent) override;
  // "{}" for footnotes, "\\ftnalt " for endnotes.
  virtual TRVAnsiString GetRTFNoteKeyword() const { return " "; }
  // Plain text: the note's own text in brackets after a space (nothing when only text is wanted);
  // endnotes give their number, their texts follow the document.
  TRVUnicodeString AsText(TCustomRVData* ARVData, int ItemNo, const TRVUnicodeString& AText,
                          TObject* SavingData) override;
  // The note's text as a plain-text save writes it, with the saving settings given (if any).
  TRVUnicodeString DocumentPlainText(TObject* SavingData) const;

 protected:
  // What opens the bracket of the plain text.
  virtual const char16_t* PlainTextOpening() const { return u" ["; }
  // The record's extra-property lines beyond the note's own (boxes add theirs).
  virtual int GetBoxPropertyCount() { return 0; }
  virtual void SaveBoxProperties(TStream* /*Stream*/) {}
  std::unique_ptr<TRVNoteData> FDocument;
};

// Whether Data is a footnote's or an endnote's text or lies inside one (a cell of a table in it),
// or is the document of an editor that edits a note's text on its own. A note never goes there:
// notes are numbered in the main text, and a note's text is no place the program's commands put
// one. (The text of a text box or a sidenote read from a file may hold notes.)
bool RVIsInNoteText(TCustomRVData* Data);
// Whether Item is a note or holds one in a document of its own (a cell of a table).
bool RVItemHoldsNote(TCustomRVItemInfo* Item);
// Where the text of a note that opens with its own number begins: after the number and the space
// that follows it on its line (after the number alone when no space follows). False when Data does
// not open with a note's number.
bool RVNoteTextStart(TCustomRVData* Data, int& ItemNo, int& Offs);

class TRVFootnoteItemInfo : public TCustomRVNoteItemInfo {
  TAVRELO_ITEM_CLASS(TRVFootnoteItemInfo)
 public:
  explicit TRVFootnoteItemInfo(TCustomRVData* ARVData);
  TRVFootnoteItemInfo(TCustomRVData* ARVData, int ATextStyleNo, int AStartFrom, bool AReset);
  TRVAnsiString GetRTFNoteKeyword() const override { return "{}"; }
  int GetNumberType() const override;
  void SetNumberType(int) override {}
};

class TRVEndnoteItemInfo : public TCustomRVNoteItemInfo {
  TAVRELO_ITEM_CLASS(TRVEndnoteItemInfo)
 public:
  explicit TRVEndnoteItemInfo(TCustomRVData* ARVData);
  TRVEndnoteItemInfo(TCustomRVData* ARVData, int ATextStyleNo, int AStartFrom, bool AReset);
  TRVAnsiString GetRTFNoteKeyword() const override { return "\\ftnalt "; }
  int GetNumberType() const override;
  void SetNumberType(int) override {}
  // Plain text: the number in brackets; the texts of the endnotes follow the document's.
  TRVUnicodeString AsText(TCustomRVData* ARVData, int ItemNo, const TRVUnicodeString& AText,
                          TObject* SavingData) override;
};

// A label inside a note's text that shows the owning note's number.
class TRVNoteReferenceItemInfo : public TRVLabelItemInfo {
  TAVRELO_ITEM_CLASS(TRVNoteReferenceItemInfo)
 public:
  explicit TRVNoteReferenceItemInfo(TCustomRVData* ARVData, int ATextStyleNo = 0);
  // The note whose text holds this reference; none outside notes.
  TCustomRVNoteItemInfo* FindOwnerNote() const;
  void SaveRVF(TStream* Stream, TCustomRVData* ARVData, int ItemNo, int AParaNo, const TRVUnicodeString& Name,
               TRVMultiDrawItemPart* Part, bool ForceSameAsPrev, const TRVScreenAndDevice* PSaD) override;
  bool ReadRVFLine(const TRVRawByteString& s, TCustomRVData* ARVData, int ReadType, int LineNo, int LineCount,
                   TRVUnicodeString& Name, TRVFReadMode& ReadMode, TRVFReadState& ReadState, bool UTF8Strings,
                   bool& AssStyleNameUsed) override;
  TRVUnicodeString AsText(TCustomRVData* ARVData, int ItemNo, const TRVUnicodeString& AText,
                          TObject* SavingData) override;
  // RTF (RVItemsRTF.cpp).
  void SaveRTF(TStream* Stream, TCustomRVData* ARVData, int ItemNo, int ALevel, TRVRTFSavingData* SavingData,
               TRVRTFDocType DocType, bool HiddenParent) override;
  // DOCX (RVItemsDocX.cpp): the note mark in footnotes and endnotes, a REF field in sidenotes.
  void SaveOOXMLBeforeRun(TStream* Stream, TCustomRVData* ARVData, int ItemNo, TRVDocXSavingData* SavingData,
                          bool HiddenParent) override;
  void SaveOOXML(TStream* Stream, TCustomRVData* ARVData, int ItemNo, TRVDocXSavingData* SavingData,
                 bool HiddenParent) override;
  void SaveOOXMLAfterRun(TStream* Stream, TCustomRVData* ARVData, int ItemNo, TRVDocXSavingData* SavingData,
                         bool HiddenParent) override;
};

// A box beside the text holding a numbered note.
class TRVSidenoteItemInfo : public TCustomRVNoteItemInfo {
  TAVRELO_ITEM_CLASS(TRVSidenoteItemInfo)
 public:
  explicit TRVSidenoteItemInfo(TCustomRVData* ARVData);
  TRVSidenoteItemInfo(TCustomRVData* ARVData, int ATextStyleNo, int AStartFrom, bool AReset);

  void Assign(TPersistent* Source) override;
  void ConvertToDifferentUnits(TRVStyleUnits NewUnits, TRVStyle* ARVStyle, bool Recursive) override;
  TColor GetSubDocColor() override;
  bool SetExtraIntPropertyEx(int Prop, int Value) override;
  bool GetExtraIntPropertyEx(int Prop, int& Value) override;
  TRVReformatType GetExtraIntPropertyReformat(int Prop) override;
  bool SetExtraCustomProperty(const TRVRawByteString& PropName, const TRVUnicodeString& Value) override;
  bool IsBehindText() const { return BoxPosition.PositionInText == rvpitBelowText; }
  int GetNumberType() const override;
  void SetNumberType(int) override {}
  // RTF (RVItemsRTF.cpp): a shape with the note text.
  void SaveRTF(TStream* Stream, TCustomRVData* ARVData, int ItemNo, int ALevel, TRVRTFSavingData* SavingData,
               TRVRTFDocType DocType, bool HiddenParent) override;
  // DOCX (RVItemsDocX.cpp): a sidenote's number as a bookmarked SEQ field, then the box as a
  // shape with a VML fallback, in the main document, headers and footers only.
  void SaveOOXMLBeforeRun(TStream* Stream, TCustomRVData* ARVData, int ItemNo, TRVDocXSavingData* SavingData,
                          bool HiddenParent) override;
  void SaveOOXML(TStream* Stream, TCustomRVData* ARVData, int ItemNo, TRVDocXSavingData* SavingData,
                 bool HiddenParent) override;
  void SaveOOXMLAfterRun(TStream* Stream, TCustomRVData* ARVData, int ItemNo, TRVDocXSavingData* SavingData,
                         bool HiddenParent) override;

  TRVBoxProperties BoxProperties;
  TRVBoxPosition BoxPosition;

 protected:
  int GetBoxPropertyCount() override;
  void SaveBoxProperties(TStream* Stream) override;
  // The bookmark id of the sidenote being written to DOCX, for its end.
  int FDocXBookmark = 0;
};

// A box over or behind the text; it shows no number.
class TRVTextBoxItemInfo : public TRVSidenoteItemInfo {
  TAVRELO_ITEM_CLASS(TRVTextBoxItemInfo)
 public:
  explicit TRVTextBoxItemInfo(TCustomRVData* ARVData);
  TRVTextBoxItemInfo(TCustomRVData* ARVData, int ATextStyleNo, int AStartFrom, bool AReset);
  TRVUnicodeString GetNoteText() override { return u"?"; }
  int GetAssociatedTextStyleNo() const override { return -1; }
  void SetAssociatedTextStyleNo(int) override {}
  bool GetBoolValue(TRVItemBoolProperty Prop) const override;

 protected:
  const char16_t* PlainTextOpening() const override { return u"["; }
};

// Gives the references in Data (the marks in a note's text that show the note's own number) the
// number Number: they keep the one they were made or read with, and a note is numbered only once
// it is in its document. True when one of them changed.
bool ShowNoteNumber(TCustomRVData* Data, const TRVUnicodeString& Number);

// The first note accepted by IsOfClass after AfterNote (from the start for none) in the
// document's sequence list; hidden notes are skipped unless AllowHidden.
TCustomRVNoteItemInfo* FindNoteIf(TCustomRVData* RVData, TCustomRVNoteItemInfo* AfterNote, bool AllowHidden,
                                  const std::function<bool(TCustomRVNoteItemInfo*)>& IsOfClass);
// The first note of class T or a descendant.
template <typename T>
T* FindNoteOfClass(TCustomRVData* RVData, TCustomRVNoteItemInfo* AfterNote, bool AllowHidden) {
  return static_cast<T*>(
      FindNoteIf(RVData, AfterNote, AllowHidden, [](TCustomRVNoteItemInfo* n) { return n->Is<T>(); }));
}
inline TRVFootnoteItemInfo* FindFirstFootnoteInData(TCustomRVData* RVData) {
  return FindNoteOfClass<TRVFootnoteItemInfo>(RVData, nullptr, false);
}
inline TRVEndnoteItemInfo* FindFirstEndnoteInData(TCustomRVData* RVData) {
  return FindNoteOfClass<TRVEndnoteItemInfo>(RVData, nullptr, false);
}
inline TRVSidenoteItemInfo* FindFirstSidenoteInData(TCustomRVData* RVData) {
  return FindNoteOfClass<TRVSidenoteItemInfo>(RVData, nullptr, false);
}
inline TRVSidenoteItemInfo* FindNextSidenoteInData(TCustomRVData* RVData, TCustomRVNoteItemInfo* Prev) {
  return FindNoteOfClass<TRVSidenoteItemInfo>(RVData, Prev, false);
}
