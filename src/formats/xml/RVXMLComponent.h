// The XML document component: saves the document of a viewer or editor as an XML file whose root
// element is "rvxml" (children "meta", "style", "docparameters", "docproperties", "bullets",
// "print", "subdocuments", "document"), loads such files, and inserts them at an editor's caret as
// one undo step.
#pragma once

#include <memory>

#include "formats/xml/RVXMLDoc.h"

class TCustomViroZere;
class TRVPrint;
class TStream;

// What ReadDocumentFromXML is told.
struct TRVXMLLoadContext {
  TCustomViroZere* ViroZere = nullptr;
  TRVPrint* RVPrint = nullptr;
  bool LoadPrint = false;
  bool LoadDocParameters = true;
  bool LoadBackground = true;
  TXMLTag* Root = nullptr;
  TStyleLoadingMode StyleLoadingMode = slmReplace;
  TRVXMLUnknownTagProc UnknownTag;
  TRVXMLLoadControlProc LoadControl;
  TRVXMLAfterLoadControlProc AfterLoadControl;
  bool Inserting = false;
  bool LoadTagMode = true;
  bool CanChangeUnits = false;
  // Picture files named by the document may lie anywhere (not only in its folder).
  bool AllowAnyPictureFile = false;
};

class TViroZereXML {
 public:
  TViroZereXML();
  ~TViroZereXML();
  TViroZereXML(const TViroZereXML&) = delete;
  TViroZereXML& operator=(const TViroZereXML&) = delete;

  // ---- public operations (raise on failure) ----
  void SaveToFile(const TRVUnicodeString& FileName);
  void SaveToStream(TStream& Stream);
  void SaveToXML(TXMLTag* Node);
  void LoadFromFile(const TRVUnicodeString& FileName);
  // Raises EViroZereXMLError when the input is not a whole XML document ("The XML document is
  // malformed or incomplete") or has no root element ("No root element"); the document is then
  // unchanged. The caller formats the document.
  void LoadFromStream(TStream& Stream);
  void InsertFromFile(const TRVUnicodeString& FileName);
  void InsertFromStream(TStream& Stream);
  // Inserts the document held by Node at the caret of the editor ViroZere as one undo step.
  void InsertFromXML(TXMLTag* Node);

  // ---- file-format operations: ViroZere is RV for the call; false on any data failure ----
  bool LoadFromFile(const TRVUnicodeString& FileName, TCustomViroZere* RV);
  bool InsertFromFile(const TRVUnicodeString& FileName, TCustomViroZere* RV);
  bool SaveToFile(const TRVUnicodeString& FileName, TCustomViroZere* RV);

  TXMLTag* GetMeta() const { return FMeta.get(); }

  TCustomViroZere* ViroZere = nullptr;
  TRVPrint* RVPrint = nullptr;
  TRVUnicodeString RootElement = u"rvxml";
  TRVUnicodeString Encoding = u"UTF-8";
  TRVUnicodeString BaseFilePath;
  bool SaveStyles = true;
  bool SaveStyleNames = true;
  bool UseStyleNames = false;
  bool SaveBackground = true;
  bool SaveImgToFiles = false;
  bool SavePrint = false;
  bool SaveDocParameters = true;
  bool SaveLineBreaks = false;
  bool WantTabs = false;
  bool LoadBackground = true;
  bool LoadPrint = false;
  bool LoadDocParameters = true;
  TStyleLoadingMode StyleLoadingMode = slmReplace;
  bool InsLoadBackground = false;
  bool InsLoadPrint = false;
  TStyleLoadingMode InsStyleLoadingMode = slmMerge;
  bool CanChangeUnits = false;
  bool LoadTagMode = true;
  // Picture files named by a document are read only inside its folder unless this is set.
  bool AllowAnyPictureFile = false;
  TViroZereXMLStyle DefaultStyle;

  // Events (see RVXMLDoc.h); an empty one is not called.
  TRVXMLLoadControlProc OnLoadControl;
  TRVXMLAfterLoadControlProc OnAfterLoadControl;
  TRVXMLSaveControlProc OnSaveControl;
  TRVXMLUnknownItemProc OnUnknownItem;
  TRVXMLUnknownTagProc OnUnknownTag;

 private:
  // Parses the stream, refusing incomplete input, and finds the root element.
  TXMLTag* ParseRoot(TStream& Stream, TXMLTree& Tree);
  void TakeOverMeta(TXMLTag* Root);
  // SaveToXML's work; with Out the elements are written as they are made.
  void WriteXML(TXMLTag* Node, TXMLStreamWriter* Out);
  std::unique_ptr<TXMLTag> FMeta;
};

// Writes the children of Root for the viewer's whole document.
void WriteDocumentToXML(TCustomViroZere* Viewer, TXMLTag* Root, TRVPrint* RVPrint, bool SaveLineBreaks,
                        bool SaveStyleNames, bool UseStyleNames, const TRVXMLSaveControlProc& SaveControl,
                        const TRVXMLUnknownItemProc& UnknownItem, bool SaveImgToFiles, bool SaveBackground,
                        bool SaveStyles, const TViroZereXMLStyle& DefaultStyle, bool SaveDocParameters, bool SavePrint,
                        TXMLStreamWriter* Out = nullptr);
// Reads the children of Context.Root into Context.ViroZere's document from InsertIndex (left at
// the first inserted item). False when there is no "document" element.
bool ReadDocumentFromXML(const TRVXMLLoadContext& Context, int& InsertIndex, bool& FullReformat,
                         int& NonFirstItemsAdded);
// The same for a document without a viewer (RVData's own style sheet; no background).
bool ReadDocumentDataFromXML(TCustomRVData* RVData, const TRVXMLLoadContext& Context, int& InsertIndex,
                             bool& FullReformat, int& NonFirstItemsAdded);
// The same for a document without a viewer: its style sheet (Context.Style), parameters,
// properties, bullets, extra documents and "document", without background and print margins.
// With Out (a writer of Root's tree), the elements are written and freed as they are made.
void WriteDocumentDataToXML(TCustomRVData* RVData, TXMLTag* Root, const TRVXMLWriteContext& Context, bool SaveStyles,
                            bool SaveStyleNames, bool SaveDocParameters, TXMLStreamWriter* Out = nullptr);
