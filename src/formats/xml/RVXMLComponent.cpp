/*
 * Saves a viewer's document as an XML tree, loads such a tree back and inserts one at an editor's
 * caret. Saving runs from SaveToFile through SaveToStream and WriteXML to WriteDocumentToXML,
 * which puts the style sheet and bullet images ahead of the content that refers to them. Loading
 * parses the whole stream, finds the root and passes a TRVXMLLoadContext to ReadDocument, where
 * the style sheet must come first because its index maps translate the style numbers in the
 * content. Insertion reads into a scratch document and hands that to the editor as a native
 * stream. The overloads that take a viewer swap the ViroZere field for the call and turn data
 * errors into false.
 */
#include "formats/xml/RVXMLComponent.h"

#include "engine/document/RVDocParams.h"
#include "engine/editor/RVEdit.h"
#include "engine/foundation/RVSafeSave.h"
#include "engine/print/RVPrint.h"
#include "engine/styles/StyleTemplate.h"
#include "engine/viewer/RVViroZere.h"
#include "platform/base/Classes.h"
#include "platform/base/SysUtils.h"

namespace rvxmlcomponent_detail {

// Keeps the low 8 bits of each UTF-16 unit: ASCII passes unchanged, while U+0141 becomes 0x41.
// Saving and loading both pass the names of extra documents through here, so a name still finds
// its own element.
TRVAnsiString LowBytes(const TRVUnicodeString& S) {
  TRVAnsiString r;
  for (char16_t c : S) r.push_back(static_cast<char>(c & 0xFF));
  return r;
}

// Keeps the trailing slash, so "a/b/c.xml" gives "a/b/". A name without a slash gives an empty
// string.
TRVUnicodeString FolderOf(const TRVUnicodeString& FileName) {
  const std::size_t p = FileName.find_last_of(u'/');
  return p == TRVUnicodeString::npos ? TRVUnicodeString() : FileName.substr(0, p + 1);
}

// The child gets its parent's Root, through which the picture code later finds the tree's
// BaseFilePath.
TXMLTag* AddChild(TXMLTag* Parent, const TRVAnsiString& Name) {
  return Parent->Items.AddTag(Name, Parent, Parent->Root, false);
}

// The document-level elements of a root document, a viewer's or a plain one.
bool ReadDocument(TCustomRVData* RVData, TCustomViroZere* Viewer, const TRVXMLLoadContext& Ctx, int& InsertIndex,
                  bool& FullReformat, int& NonFirstItemsAdded) {
  TXMLTag* root = Ctx.Root;
  TRVStyle* style = RVData->GetRVStyle();
  // These maps turn the file's style numbers into the target's. The content reader borrows them by
  // pointer, so they must live until ReadContentFromXML has returned.
  TRVIntegerList textMap, paraMap, listMap;
  bool fileInTwips = false;
  TRVDataRootProperties* rp = RVData->GetRootProperties();
  // A document without root properties is read without style templates, and rp must be tested
  // before each use below.
  const bool useTemplates = rp && rp->UseStyleTemplates;
  const TRVStyleTemplateInsertMode insertMode = rp ? rp->StyleTemplateInsertMode : rvstimUseTargetFormatting;
  // The file's templates are read into a collection of the reader's own.
  std::unique_ptr<TRVStyleTemplateCollection> templates;
  // With no collection a null pointer is passed to the style reader, and the template notice at
  // the end is left out.
  if (useTemplates && insertMode != rvstimIgnoreSourceStyleTemplates && !style->GetMainRVStyle())
    templates = std::make_unique<TRVStyleTemplateCollection>(nullptr);
  // The target's units may change only on a full load that replaces the styles. In other cases
  // lengths are converted instead, using the file's unit as reported in fileInTwips.
  ReadStyleSheetFromXML(root->Items.FindTagOfName("style"), style, Ctx.StyleLoadingMode, textMap, paraMap, listMap,
                        Ctx.CanChangeUnits && !Ctx.Inserting && Ctx.StyleLoadingMode == slmReplace, fileInTwips,
                        useTemplates, insertMode, templates.get(), Ctx.AllowAnyPictureFile);
  // A bullet's "img" attribute is a position in this list, so it has to be filled before any
  // content is read, that of the extra documents included.
  TImgListList imageLists;
  if (TXMLTag* b = root->Items.FindTagOfName("bullets")) imageLists.LoadFromXML(b, Ctx.AllowAnyPictureFile);
  if (Ctx.LoadPrint && Ctx.RVPrint)
    if (TXMLTag* p = root->Items.FindTagOfName("print")) ReadPrintFromXML(p, Ctx.RVPrint);
  // Parameters and properties belong to the document as a whole, so an insertion leaves those of
  // the target alone.
  if (Ctx.LoadDocParameters && !Ctx.Inserting && rp) {
    // Without the element the parameters go back to their defaults (unassigned, so that saving
    // again writes no element either).
    if (TXMLTag* dp = root->Items.FindTagOfName("docparameters"))
      ReadDocParametersFromXML(dp, *rp->GetDocParameters());
    else
      rp->SetDocParameters(nullptr);
    ReadDocPropertiesFromXML(root->Items.FindTagOfName("docproperties"), rp->DocProperties);
  }
  // Extra documents are looked up by the names the target already has. An element without such an
  // entry is passed over, and an entry without an element keeps what it holds.
  if (!Ctx.Inserting && rp && rp->GetExtraDocuments())
    if (TXMLTag* subs = root->Items.FindTagOfName("subdocuments"))
      for (const TRVExtraDocument& e : rp->ExtraDocumentEntries()) {
        if (!e.Document) continue;
        TXMLTag* el = subs->Items.FindTagOfName(LowBytes(e.Name));
        if (!el) continue;
        // An extra document has a style sheet of its own, so it needs its own maps and unit flag.
        // The main document's maps would send its numbers to the wrong styles.
        TRVIntegerList tm, pm, lm;
        bool twips = false;
        TRVStyle* subStyle = e.Document->GetRVStyle();
        TRVDataRootProperties* srp = e.Document->GetRootProperties();
        const bool subTemplates = srp && srp->UseStyleTemplates;
        std::unique_ptr<TRVStyleTemplateCollection> st;
        // subTemplates is true only when srp is set, so srp can be read here without another test.
        if (subTemplates && srp->StyleTemplateInsertMode != rvstimIgnoreSourceStyleTemplates &&
            !subStyle->GetMainRVStyle())
          st = std::make_unique<TRVStyleTemplateCollection>(nullptr);
        ReadStyleSheetFromXML(el->Items.FindTagOfName("style"), subStyle, Ctx.StyleLoadingMode, tm, pm, lm,
                              Ctx.CanChangeUnits && Ctx.StyleLoadingMode == slmReplace, twips, subTemplates,
                              srp ? srp->StyleTemplateInsertMode : rvstimUseTargetFormatting, st.get(),
                              Ctx.AllowAnyPictureFile);
        if (TXMLTag* d = el->Items.FindTagOfName("document")) {
          TRVXMLReadContext rc;
          rc.RVData = e.Document;
          rc.InsertIndex = 0;
          rc.FileUnits = twips ? rvstuTwips : rvstuPixels;
          rc.Style = subStyle;
          rc.TextMap = &tm;
          rc.ParaMap = &pm;
          rc.ListMap = &lm;
          // The file has one "bullets" element, so bullets in extra documents index the same lists
          // as those of the main one.
          rc.ImageLists = &imageLists;
          rc.LoadControl = Ctx.LoadControl;
          rc.AfterLoadControl = Ctx.AfterLoadControl;
          rc.UnknownTag = Ctx.UnknownTag;
          rc.AllowAnyFile = Ctx.AllowAnyPictureFile;
          ReadContentFromXML(d, rc);
        }
      }
  TXMLTag* doc = root->Items.FindTagOfName("document");
  // The style sheet, parameters and extra documents have already been applied when this returns
  // false.
  if (!doc) return false;
  if (Ctx.LoadBackground && Viewer) ReadBackgroundFromXML(doc, Viewer, Ctx.AllowAnyPictureFile);
  TRVXMLReadContext rc;
  rc.RVData = RVData;
  rc.InsertIndex = InsertIndex;
  rc.FileUnits = fileInTwips ? rvstuTwips : rvstuPixels;
  rc.Style = style;
  rc.TextMap = &textMap;
  rc.ParaMap = &paraMap;
  rc.ListMap = &listMap;
  rc.ImageLists = &imageLists;
  rc.LoadControl = Ctx.LoadControl;
  rc.AfterLoadControl = Ctx.AfterLoadControl;
  rc.UnknownTag = Ctx.UnknownTag;
  rc.AllowAnyFile = Ctx.AllowAnyPictureFile;
  // Sends the first item through InsertFirstRVFItem, which reports where it landed and whether a
  // full reformat is needed. Later items go straight into the item list.
  rc.FirstItemPending = true;
  rc.Inserting = Ctx.Inserting;
  const bool r = ReadContentFromXML(doc, rc);
  // A negative FirstItemIndex means that no first item was added, and the caller's index then
  // stays as it was.
  InsertIndex = rc.FirstItemIndex >= 0 ? rc.FirstItemIndex : InsertIndex;
  FullReformat = rc.FullReformat;
  // The first item is not counted: a document of three text items gives 2.
  NonFirstItemsAdded = rc.ItemsAdded;
  // Comes after the content, and only when a template collection was made above.
  if (templates) RVData->DoStyleTemplatesChange();
  return r;
}

// Runs Op with the component's viewer set to RV and puts the previous one back whatever happens;
// false when a data error ended it.
template <class F>
bool WithViewer(TCustomViroZere*& Slot, TCustomViroZere* RV, F&& Op) {
  TCustomViroZere* saved = Slot;
  Slot = RV;
  try {
    Op();
  } catch (...) {
    // The old viewer goes back before the rethrow, because an error that is not a data error
    // leaves from the next line and must not leave Slot pointing at RV.
    Slot = saved;
    RVRethrowUnlessDataError();
    return false;
  }
  Slot = saved;
  return true;
}

}  // namespace rvxmlcomponent_detail

using namespace rvxmlcomponent_detail;

// Takes everything from RVData and its root properties, as there is no viewer to ask. The set and
// order of elements follow WriteDocumentToXML, so a change to one usually needs the same change in
// the other.
void WriteDocumentDataToXML(TCustomRVData* RVData, TXMLTag* Root, const TRVXMLWriteContext& Context, bool SaveStyles,
                            bool SaveStyleNames, bool SaveDocParameters, TXMLStreamWriter* Out) {
  TRVDataRootProperties* rp = RVData->GetRootProperties();
  if (SaveStyles)
    WriteStyleSheetToXML(AddChild(Root, "style"), Context.Style, SaveStyleNames, rp && rp->UseStyleTemplates,
                         Context.SaveImgToFiles);
  // Unassigned parameters get no element, which the reader takes as a return to the defaults.
  if (SaveDocParameters && rp && rp->IsDocParametersAssigned())
    WriteDocParametersToXML(AddChild(Root, "docparameters"), *rp->GetDocParameters());
  if (SaveDocParameters && rp && !rp->DocProperties.empty())
    WriteDocPropertiesToXML(AddChild(Root, "docproperties"), rp->DocProperties);
  // Gathered before any content is written, because a bullet is saved as its position in these
  // lists. ctx only points at them, so they must live until the last content call.
  TImgListList lists;
  CollectBulletImages(RVData, lists);
  if (lists.Count() > 0) lists.SaveToXML(AddChild(Root, "bullets"), Context.SaveImgToFiles);
  TRVXMLWriteContext ctx = Context;
  ctx.ImageLists = &lists;
  if (rp && rp->GetExtraDocuments()) {
    TXMLTag* subs = AddChild(Root, "subdocuments");
    for (const TRVExtraDocument& e : rp->ExtraDocumentEntries()) {
      // An entry without a document still gets its named element, which stays empty.
      TXMLTag* el = AddChild(subs, LowBytes(e.Name));
      if (!e.Document) continue;
      // Style numbers in an extra document index its own style sheet, so the context is copied and
      // its Style replaced.
      TRVXMLWriteContext sc = ctx;
      sc.Style = e.Document->GetRVStyle();
      TRVDataRootProperties* srp = e.Document->GetRootProperties();
      if (SaveStyles && sc.Style)
        WriteStyleSheetToXML(AddChild(el, "style"), sc.Style, SaveStyleNames, srp && srp->UseStyleTemplates,
                             Context.SaveImgToFiles);
      TXMLTag* d = AddChild(el, "document");
      RVXMLAddAttr(d, "stringtags", u"1");
      // The test matters because WriteContentToXML writes a "default" element, when the defaults
      // were changed, even for a document with no items.
      if (e.Document->ItemCount() > 0) WriteContentToXML(e.Document, d, sc, true, Out);
    }
  }
  TXMLTag* doc = AddChild(Root, "document");
  RVXMLAddAttr(doc, "stringtags", u"1");
  WriteContentToXML(RVData, doc, ctx, true, Out);
}

// Asks the viewer for the style sheet, parameters and properties, and adds the print settings and
// background that WriteDocumentDataToXML has no source for.
void WriteDocumentToXML(TCustomViroZere* Viewer, TXMLTag* Root, TRVPrint* RVPrint, bool SaveLineBreaks,
                        bool SaveStyleNames, bool UseStyleNames, const TRVXMLSaveControlProc& SaveControl,
                        const TRVXMLUnknownItemProc& UnknownItem, bool SaveImgToFiles, bool SaveBackground,
                        bool SaveStyles, const TViroZereXMLStyle& DefaultStyle, bool SaveDocParameters, bool SavePrint,
                        TXMLStreamWriter* Out) {
  TCustomRVData* data = Viewer->GetRVData();
  TRVXMLWriteContext ctx;
  ctx.Default = DefaultStyle;
  ctx.SaveLineBreaks = SaveLineBreaks;
  ctx.UseStyleNames = UseStyleNames;
  ctx.SaveImgToFiles = SaveImgToFiles;
  ctx.Style = Viewer->GetStyle();
  ctx.SaveControl = SaveControl;
  ctx.UnknownItem = UnknownItem;
  if (SaveStyles)
    WriteStyleSheetToXML(AddChild(Root, "style"), ctx.Style, SaveStyleNames, Viewer->GetUseStyleTemplates(),
                         SaveImgToFiles);
  TRVDataRootProperties* rp = data->GetRootProperties();
  if (SaveDocParameters && Viewer->DocParametersAssigned())
    WriteDocParametersToXML(AddChild(Root, "docparameters"), *Viewer->GetDocParameters());
  if (SaveDocParameters && !Viewer->DocProperties().empty())
    WriteDocPropertiesToXML(AddChild(Root, "docproperties"), Viewer->DocProperties());
  TImgListList lists;
  CollectBulletImages(data, lists);
  if (lists.Count() > 0) lists.SaveToXML(AddChild(Root, "bullets"), SaveImgToFiles);
  // Set before the loop below copies ctx, so that bullets in extra documents find their positions
  // too.
  ctx.ImageLists = &lists;
  if (SavePrint && RVPrint) WritePrintToXML(AddChild(Root, "print"), RVPrint);
  if (rp && rp->GetExtraDocuments()) {
    TXMLTag* subs = AddChild(Root, "subdocuments");
    for (const TRVExtraDocument& e : rp->ExtraDocumentEntries()) {
      TXMLTag* el = AddChild(subs, LowBytes(e.Name));
      if (!e.Document) continue;
      TRVXMLWriteContext sc = ctx;
      sc.Style = e.Document->GetRVStyle();
      // Line breaks are saved for the main document alone, whatever the caller asked for.
      sc.SaveLineBreaks = false;
      TRVDataRootProperties* srp = e.Document->GetRootProperties();
      if (SaveStyles && sc.Style)
        WriteStyleSheetToXML(AddChild(el, "style"), sc.Style, SaveStyleNames, srp && srp->UseStyleTemplates,
                             SaveImgToFiles);
      TXMLTag* d = AddChild(el, "document");
      RVXMLAddAttr(d, "stringtags", u"1");
      if (e.Document->ItemCount() > 0) WriteContentToXML(e.Document, d, sc, true, Out);
    }
  }
  TXMLTag* doc = AddChild(Root, "document");
  RVXMLAddAttr(doc, "stringtags", u"1");
  // The background goes on the "document" element itself. It has to be added before the content
  // call, which with Out already writes finished items to the stream.
  if (SaveBackground) WriteBackgroundToXML(doc, Viewer, SaveImgToFiles);
  WriteContentToXML(data, doc, ctx, true, Out);
}

// Context.ViroZere must be set here, as it supplies both the document and the target of the
// background.
bool ReadDocumentFromXML(const TRVXMLLoadContext& Context, int& InsertIndex, bool& FullReformat,
                         int& NonFirstItemsAdded) {
  return ReadDocument(Context.ViroZere->GetRVData(), Context.ViroZere, Context, InsertIndex, FullReformat,
                      NonFirstItemsAdded);
}

// No viewer is passed on, so no background is read even when Context.LoadBackground is set.
bool ReadDocumentDataFromXML(TCustomRVData* RVData, const TRVXMLLoadContext& Context, int& InsertIndex,
                             bool& FullReformat, int& NonFirstItemsAdded) {
  return ReadDocument(RVData, nullptr, Context, InsertIndex, FullReformat, NonFirstItemsAdded);
}

// ---- the component ----

TViroZereXML::TViroZereXML() : FMeta(std::make_unique<TXMLTag>("meta", nullptr, nullptr, false)) {}

TViroZereXML::~TViroZereXML() = default;

void TViroZereXML::SaveToFile(const TRVUnicodeString& FileName) {
  // Set before writing, since picture files saved apart from the XML go by this folder.
  BaseFilePath = FolderOf(FileName);
  if (!RVSaveFileSafely(FileName, [this](TStream* s) {
        SaveToStream(*s);
        return true;
      }))
    throw EFCreateError(u"Cannot write the file " + FileName);
}

// When this is called directly with SaveImgToFiles on, the caller has to set BaseFilePath first.
// The tree carries it to the code that writes pictures.
void TViroZereXML::SaveToStream(TStream& Stream) {
  TXMLTree tree(Encoding);
  tree.BaseFilePath = BaseFilePath;
  TXMLTag* root = tree.Items.AddTag(LowBytes(RootElement), &tree, &tree, false);
  TXMLStreamWriter out(tree, Stream, WantTabs);
  WriteXML(root, &out);
  // Items go out while the tree is being built. Finish writes what is still open, so the output is
  // incomplete without it.
  out.Finish();
}

// Without a writer the elements stay in Node, and text items copy their text into it instead of
// pointing at the document's.
void TViroZereXML::SaveToXML(TXMLTag* Node) { WriteXML(Node, nullptr); }

void TViroZereXML::WriteXML(TXMLTag* Node, TXMLStreamWriter* Out) {
  if (!ViroZere) return;
  // A meta tag without text, children and attributes gets no element. Loading such a file gives an
  // empty tag again through TakeOverMeta.
  if (FMeta->Value.size() > 0 || FMeta->Items.Count() > 0 || FMeta->Attr.Count() > 0) {
    // A copy goes into the output tree: the component keeps its own.
    TXMLTag* m = Node->Items.AddTag("meta", Node, Node->Root, false);
    for (int i = 0; i < FMeta->Attr.Count(); ++i) m->Attr.AddAttr(FMeta->Attr.Get(i)->Name, FMeta->Attr.Get(i)->Value);
    m->Value = FMeta->Value;
    // Children are copied level by level.
    std::vector<std::pair<TXMLTag*, TXMLTag*>> stack{{FMeta.get(), m}};
    // A stack of source and copy pairs replaces recursion. The order in which tags are visited
    // does not matter, because the inner loop adds all children of one tag in sequence.
    while (!stack.empty()) {
      auto [from, to] = stack.back();
      stack.pop_back();
      for (int i = 0; i < from->Items.Count(); ++i) {
        TXMLTag* src = from->Items.Get(i);
        TXMLTag* dst = to->Items.AddTag(src->Name, to, to->Root, false);
        for (int k = 0; k < src->Attr.Count(); ++k) dst->Attr.AddAttr(src->Attr.Get(k)->Name, src->Attr.Get(k)->Value);
        dst->Value = src->Value;
        stack.emplace_back(src, dst);
      }
    }
  }
  // Runs before the first element of the document is made, so that anything it changes is still
  // saved.
  ViroZere->GetRVData()->DoBeforeSaving();
  WriteDocumentToXML(ViroZere, Node, RVPrint, SaveLineBreaks, SaveStyleNames, UseStyleNames, OnSaveControl,
                     OnUnknownItem, SaveImgToFiles, SaveBackground, SaveStyles, DefaultStyle, SaveDocParameters,
                     SavePrint, Out);
}

// Both names are lowered before the comparison, so "rvxml" also finds an element written "RVXML",
// and the first match at the top level wins. The returned tag belongs to Tree and dies with it.
TXMLTag* TViroZereXML::ParseRoot(TStream& Stream, TXMLTree& Tree) {
  if (!Tree.LoadFromStream(Stream)) throw EViroZereXMLError(u"The XML document is malformed or incomplete");
  const TRVAnsiString name = RVXMLLowerName(LowBytes(RootElement));
  for (int i = 0; i < Tree.Items.Count(); ++i)
    if (RVXMLLowerName(Tree.Items.Get(i)->Name) == name) return Tree.Items.Get(i);
  throw EViroZereXMLError(u"No root element");
}

// Replaces the component's meta by a deep copy of the first "meta" child, or by an empty tag when
// there is none, so nothing stays from an earlier document. Pointers taken from GetMeta before the
// call are invalid after it.
void TViroZereXML::TakeOverMeta(TXMLTag* Root) {
  for (int i = 0; i < Root->Items.Count(); ++i) {
    TXMLTag* m = Root->Items.Get(i);
    if (RVXMLLowerName(m->Name) != "meta") continue;
    auto copy = std::make_unique<TXMLTag>("meta", nullptr, nullptr, false);
    std::vector<std::pair<TXMLTag*, TXMLTag*>> stack{{m, copy.get()}};
    for (int k = 0; k < m->Attr.Count(); ++k) copy->Attr.AddAttr(m->Attr.Get(k)->Name, m->Attr.Get(k)->Value);
    copy->Value = m->Value;
    while (!stack.empty()) {
      auto [from, to] = stack.back();
      stack.pop_back();
      for (int j = 0; j < from->Items.Count(); ++j) {
        TXMLTag* src = from->Items.Get(j);
        // The copy gets a null Root, because it outlives the tree it was read from.
        TXMLTag* dst = to->Items.AddTag(src->Name, to, nullptr, false);
        for (int k = 0; k < src->Attr.Count(); ++k) dst->Attr.AddAttr(src->Attr.Get(k)->Name, src->Attr.Get(k)->Value);
        dst->Value = src->Value;
        stack.emplace_back(src, dst);
      }
    }
    // The old tag is given up only when the copy is complete, so an error on the way leaves it in
    // place.
    FMeta = std::move(copy);
    return;
  }
  FMeta = std::make_unique<TXMLTag>("meta", nullptr, nullptr, false);
}

void TViroZereXML::LoadFromFile(const TRVUnicodeString& FileName) {
  // Pictures named by the document are looked up from this folder, so it is set before reading.
  BaseFilePath = FolderOf(FileName);
  TFileStream f(FileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(f);
}

void TViroZereXML::LoadFromStream(TStream& Stream) {
  TXMLTree tree(Encoding);
  tree.BaseFilePath = BaseFilePath;
  // Parsing comes before ClearAll, so bad input raises while the old content is still there.
  TXMLTag* root = ParseRoot(Stream, tree);
  // Without a viewer the input has still been parsed, and its errors raised, but nothing is
  // loaded.
  if (!ViroZere) return;
  TakeOverMeta(root);
  ViroZere->ClearAll();
  TRVXMLLoadContext ctx;
  ctx.ViroZere = ViroZere;
  ctx.RVPrint = RVPrint;
  ctx.LoadPrint = LoadPrint;
  ctx.LoadDocParameters = LoadDocParameters;
  ctx.LoadBackground = LoadBackground;
  ctx.Root = root;
  ctx.StyleLoadingMode = StyleLoadingMode;
  ctx.UnknownTag = OnUnknownTag;
  ctx.LoadControl = OnLoadControl;
  ctx.AfterLoadControl = OnAfterLoadControl;
  ctx.Inserting = false;
  ctx.LoadTagMode = LoadTagMode;
  ctx.CanChangeUnits = CanChangeUnits;
  ctx.AllowAnyPictureFile = AllowAnyPictureFile;
  int index = ViroZere->GetRVData()->ItemCount(), added = 0;
  bool full = false;
  // The caller formats the whole document after a load, so the outputs that would steer a partial
  // reformat are dropped.
  ReadDocumentFromXML(ctx, index, full, added);
}

void TViroZereXML::InsertFromFile(const TRVUnicodeString& FileName) {
  BaseFilePath = FolderOf(FileName);
  TFileStream f(FileName, fmOpenRead | fmShareDenyWrite);
  InsertFromStream(f);
}

void TViroZereXML::InsertFromStream(TStream& Stream) {
  TXMLTree tree(Encoding);
  tree.BaseFilePath = BaseFilePath;
  TXMLTag* root = ParseRoot(Stream, tree);
  // root points into tree, which therefore has to stay alive during the insertion.
  InsertFromXML(root);
}

void TViroZereXML::InsertFromXML(TXMLTag* Node) {
  if (!ViroZere) return;
  auto* editor = dynamic_cast<TCustomViroZereEdit*>(ViroZere);
  if (!editor) throw EViroZereXMLError(u"Insertion is allowed only in ViroZereEdit");
  // While something is edited in place, the caret is in the inner editor, so the call repeats with
  // that as the target. The repeat also deals with an in-place editor inside another one.
  if (auto* inplace = dynamic_cast<TCustomViroZereEdit*>(editor->GetInplaceEditor())) {
    TCustomViroZere* saved = ViroZere;
    ViroZere = inplace;
    // Puts the outer editor back on each way out, an exception included.
    const TFinally restore([&] { ViroZere = saved; });
    InsertFromXML(Node);
    return;
  }
  // An insertion, too, replaces the component's own meta by that of the file.
  TakeOverMeta(Node);
  // The file's document is read into a scratch document over the editor's style sheet (its styles
  // merged in as the insertion mode says), then inserted at the caret through the editor's own
  // insertion, which records one undo step and reformats what changed.
  TRVPlainRootData scratch(editor->GetStyle());
  TRVXMLLoadContext ctx;
  ctx.ViroZere = nullptr;
  ctx.RVPrint = RVPrint;
  ctx.LoadPrint = InsLoadPrint;
  ctx.LoadDocParameters = false;
  ctx.LoadBackground = false;
  ctx.Root = Node;
  ctx.StyleLoadingMode = InsStyleLoadingMode;
  ctx.UnknownTag = OnUnknownTag;
  ctx.LoadControl = OnLoadControl;
  ctx.AfterLoadControl = OnAfterLoadControl;
  // Keeps ReadDocument from reading parameters, properties and extra documents and from changing
  // the units.
  ctx.Inserting = true;
  ctx.LoadTagMode = false;
  ctx.CanChangeUnits = CanChangeUnits;
  ctx.AllowAnyPictureFile = AllowAnyPictureFile;
  int index = 0, added = 0;
  bool full = false;
  // The result can be ignored: without a "document" element the scratch stays empty and the item
  // count test below ends the call.
  ReadDocumentDataFromXML(&scratch, ctx, index, full, added);
  // Done before that test, so a file without items can still set the background.
  if (InsLoadBackground)
    if (TXMLTag* doc = Node->Items.FindTagOfName("document")) ReadBackgroundFromXML(doc, editor, AllowAnyPictureFile);
  if (scratch.ItemCount() == 0) return;
  TMemoryStream m;
  if (!scratch.SaveRVFToStream(&m, false, clNone, nullptr, nullptr, true)) throw EViroZereXMLError(u"Cannot insert");
  // Saving left the position at the end, and the editor reads from the current one.
  m.SetPosition(0);
  // Bullets name their image lists by tag in the native format: the lists this format made are
  // found by theirs while the editor reads, any other tag by the handler the document had.
  TRVDataRootEvents* events = editor->GetRVData()->GetRootEvents();
  auto previous = events ? events->OnRVFImageListNeeded : nullptr;
  if (events)
    events->OnRVFImageListNeeded = [previous](int Tag) -> TCustomImageList* {
      if (TCustomImageList* l = RVXMLFindImageList(Tag)) return l;
      return previous ? previous(Tag) : nullptr;
    };
  // Also runs when the insertion raises. The document would otherwise keep the temporary handler.
  const TFinally restore([&] {
    if (events) events->OnRVFImageListNeeded = previous;
  });
  editor->InsertRVFFromStreamEd(&m);
}

// The lambda calls the overload with one argument, which raises, and WithViewer turns a data error
// into false. Only ViroZere is put back afterwards: BaseFilePath keeps the folder of this file.
bool TViroZereXML::LoadFromFile(const TRVUnicodeString& FileName, TCustomViroZere* RV) {
  return rvxmlcomponent_detail::WithViewer(ViroZere, RV, [&] { LoadFromFile(FileName); });
}

bool TViroZereXML::InsertFromFile(const TRVUnicodeString& FileName, TCustomViroZere* RV) {
  return rvxmlcomponent_detail::WithViewer(ViroZere, RV, [&] { InsertFromFile(FileName); });
}

bool TViroZereXML::SaveToFile(const TRVUnicodeString& FileName, TCustomViroZere* RV) {
  return rvxmlcomponent_detail::WithViewer(ViroZere, RV, [&] { SaveToFile(FileName); });
}
