// The XML tree that the document format is read and written through: elements with attributes
// and a text value, a forward-scanning parser of 8-bit input and an indenting writer.
// It is not a general XML processor: it knows start, end and empty tags, double-quoted attribute
// values, text, CDATA sections, comments and the XML declaration, the predefined entities plus
// "&nbsp;", and numeric character references. Nothing else is expanded, so no input can make it
// read another file or grow beyond a small multiple of its own size.
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/foundation/RVTypes.h"

class TStream;
class TXMLTree;
class TXMLTag;
class TRVXMLUniStringList;

enum TXMLValueType { vtText, vtCDATA };

// Writes bytes into the stream it is given, in order: the stream cannot seek back.
using TXMLHexSource = std::function<void(TStream&)>;

// Elements nested deeper than this stop the parser: the tree is emptied and Parse answers false.
constexpr int XMLMaxDepth = 5000;

class TXMLAttr {
 public:
  TXMLAttr(std::string_view AName, const TRVUnicodeString& AValue) : Name(AName), Value(AValue) {}
  TRVAnsiString Name;
  TRVUnicodeString Value;
  // Bytes written as their hexadecimal digits after Value (see TXMLAttrList::AddHexAttr).
  TRVRawByteString HexBytes;
  // Text written as it is after Value (see TXMLAttrList::AddPlainAttr).
  TRVAnsiString Plain;
  // Writes the bytes whose hexadecimal digits are written last (see TXMLAttrList::AddHexSourceAttr).
  TXMLHexSource HexSource;
};

// Owns its attributes. Emptied, it keeps their objects and storage for the next ones added.
class TXMLAttrList {
 public:
  TXMLAttrList() = default;
  TXMLAttrList(const TXMLAttrList&) = delete;
  TXMLAttrList& operator=(const TXMLAttrList&) = delete;

  int Count() const { return FCount; }
  // Appends without looking for an attribute of the same name.
  TXMLAttr* AddAttr(std::string_view Name, const TRVUnicodeString& Value);
  // Appends an attribute written as the hexadecimal digits of Bytes (two capitals a byte), its
  // Value empty: the text is made only as it is written. For trees written as they are built,
  // where nothing reads the value back.
  TXMLAttr* AddHexAttr(std::string_view Name, TRVRawByteString Bytes);
  // As AddHexAttr with the bytes Source writes: Source is called only as the attribute is written,
  // and its bytes go into the output as digits a block at a time, so neither the bytes nor their
  // digits are held whole. Whatever Source reads must stay as it is until then.
  TXMLAttr* AddHexSourceAttr(std::string_view Name, TXMLHexSource Source);
  // Appends an attribute written as Text, which must be ASCII that needs no escaping (a number, a
  // name of the format), its Value empty. As AddHexAttr, for trees written as they are built.
  TXMLAttr* AddPlainAttr(std::string_view Name, std::string_view Text);
  TXMLAttr* Get(int Index) const;
  // The first attribute of that name, ignoring letter case; nullptr when none.
  TXMLAttr* FindAttrOfName(const TRVAnsiString& Name) const;
  void Clear();

 private:
  std::vector<std::unique_ptr<TXMLAttr>> FItems;  // the first FCount are the list's
  int FCount = 0;
};

// Owns its tags, and so their whole subtrees.
class TXMLTagList {
 public:
  TXMLTagList() = default;
  TXMLTagList(const TXMLTagList&) = delete;
  TXMLTagList& operator=(const TXMLTagList&) = delete;
  ~TXMLTagList() { Clear(); }

  int Count() const { return static_cast<int>(FItems.size()); }
  // A tag made from Str (see TXMLTag's constructor), appended and returned.
  TXMLTag* AddTag(std::string_view Str, TXMLTag* Parent, TXMLTree* Root, bool UTF8);
  TXMLTag* InsertTag(int Index, std::string_view Str, TXMLTag* Parent, TXMLTree* Root, bool UTF8);
  // Appends a tag made elsewhere (one created without a parent) and takes it over.
  TXMLTag* Append(std::unique_ptr<TXMLTag> Tag);
  TXMLTag* Get(int Index) const { return FItems.at(static_cast<std::size_t>(Index)); }
  // The first child whose name equals AName ignoring letter case; nullptr when none.
  TXMLTag* FindTagOfName(const TRVAnsiString& AName) const;
  // Frees every entry with its subtree (without recursion, so any depth is safe) and empties the list.
  void Clear();
  // Frees the first Count entries with their subtrees; the rest move to the front. With Spares,
  // the entries and their subtrees go there, emptied, instead of being freed.
  void DeleteFirst(int Count, std::vector<TXMLTag*>* Spares = nullptr);

 private:
  std::vector<TXMLTag*> FItems;
};

class TXMLTag {
 public:
  // Name, and attributes when Str holds any after a blank, are split out of Str; UTF8 says how
  // attribute values are decoded. Level is the parent's plus 1, or -1 without a parent.
  TXMLTag(std::string_view Str, TXMLTag* AParent, TXMLTree* ARoot, bool UTF8);
  TXMLTag(const TXMLTag&) = delete;
  TXMLTag& operator=(const TXMLTag&) = delete;
  virtual ~TXMLTag() = default;

  // Makes the tag what the constructor makes of these arguments; the tag must have no children.
  void Assign(std::string_view Str, TXMLTag* AParent, TXMLTree* ARoot, bool UTF8);

  // Appends to s the lines of this element and its subtree; Tabs indents each line by its level
  // (by 64 tabs at most).
  void GetDocument(TRVXMLUniStringList& s, bool Tabs, bool UTF8) const;

  // For trees written as they are built: the element's value is Text where it lies, read only when
  // the element is written, so Text must stay as it is until then. Value stays empty.
  void SetValueInPlace(const TRVUnicodeString& Text) { FValueInPlace = &Text; }
  // What is written as the value: the text set in place, else Value.
  const TRVUnicodeString& WrittenValue() const { return FValueInPlace ? *FValueInPlace : Value; }

  TRVAnsiString Name;
  TRVUnicodeString Value;
  int Level = -1;
  TXMLValueType ValueType = vtText;
  TXMLTagList Items;
  TXMLAttrList Attr;
  TXMLTag* Parent = nullptr;
  TXMLTree* Root = nullptr;

 protected:
  TXMLTag() = default;

 private:
  friend class TXMLTagList;
  const TRVUnicodeString* FValueInPlace = nullptr;
};

// The document node: its Items hold the top-level elements, of which only the first is written.
class TXMLTree : public TXMLTag {
 public:
  explicit TXMLTree(const TRVUnicodeString& Enc);
  ~TXMLTree() override;

  // A new tag, taken from the spare ones a streaming writer leaves when there are any.
  std::unique_ptr<TXMLTag> NewTag(std::string_view Str, TXMLTag* AParent, bool UTF8);
  // Whether a TXMLStreamWriter writes the tree as it is built (so its elements are not read back).
  bool WritesAsBuilt() const { return FStreamed; }

  // Reads the stream from its position to its end and parses that. Answers as Parse does.
  bool LoadFromStream(TStream& Stream);
  // Empties the tree and fills it from s. Never raises. An XML declaration that starts s and names
  // an encoding the platform decodes (one that keeps ASCII where it is) has the whole input read
  // in that encoding; otherwise text is read in the ANSI code page, and as UTF-8 after a
  // declaration that names UTF-8. What was read stays in the tree when the
  // input ends early; the answer is true only when the input held a whole element: at least one
  // top-level element, every element closed, every construct terminated, the nesting within
  // XMLMaxDepth (past that the tree is left empty).
  bool Parse(const TRVAnsiString& s);
  // The declaration, then the first top-level element with its subtree, lines joined by CR LF.
  void SaveToStream(TStream& Stream, bool Tabs) const;
  // Empties s and appends the lines of the first top-level element (nothing without one).
  void GetDocument(TRVXMLUniStringList& s, bool Tabs) const;

  TRVUnicodeString Encoding;
  TRVUnicodeString BaseFilePath;

 private:
  // Parse's work on s; Transcoded: s is the input turned from its declared encoding into UTF-8.
  bool ParseText(const TRVAnsiString& s, bool Transcoded);

  friend class TXMLStreamWriter;
  std::vector<TXMLTag*> FSpares;  // tags written and emptied, kept for the next ones made
  bool FStreamed = false;
};

// Writes the first top-level element of a tree while it is being built: each call hands out the
// elements finished so far and frees them, so the tree holds little more than the element being
// made and its ancestors, and big values are written while they are still in the cache. The bytes
// are those TXMLTree::SaveToStream writes of the whole tree, provided an element that has been
// opened (one of Parent's ancestors at some call, or Parent itself when it had children) gets no
// further attributes, no value and no children before the ones it held, and the elements
// handed out are not touched again.
class TXMLStreamWriter {
 public:
  // Writes the XML declaration of the tree's encoding.
  TXMLStreamWriter(TXMLTree& Tree, TStream& Stream, bool Tabs);
  TXMLStreamWriter(const TXMLStreamWriter&) = delete;
  TXMLStreamWriter& operator=(const TXMLStreamWriter&) = delete;
  ~TXMLStreamWriter();

  // Opens Parent and its ancestors where not yet open, writing and freeing every child that comes
  // before them, then writes and frees Parent's children. Nothing happens when Parent has no
  // children and is not open yet, or lies outside the tree's first top-level element.
  void WriteFinished(TXMLTag* Parent);
  // Writes the rest of the tree, closes the open elements and passes everything to the stream.
  void Finish();

 private:
  void WriteChildren(TXMLTag* Tag, int Count);
  void OpenTag(TXMLTag* Tag);
  void CloseInnermost();

  TXMLTree& FTree;
  bool FTabs;
  bool FUTF8;
  struct TSinkState;
  std::unique_ptr<TSinkState> FOut;
  std::vector<TXMLTag*> FOpen;  // the open elements, outermost first
  std::vector<TXMLTag*> FPath;  // WriteFinished's work list, kept between calls
};

// The writer's output: 8-bit lines, joined by CR LF when saved.
class TRVXMLUniStringList {
 public:
  TRVXMLUniStringList() = default;
  TRVXMLUniStringList(const TRVXMLUniStringList&) = delete;
  TRVXMLUniStringList& operator=(const TRVXMLUniStringList&) = delete;

  void Add(TRVAnsiString s) { FItems.push_back(std::move(s)); }
  void Clear() { FItems.clear(); }
  int Count() const { return static_cast<int>(FItems.size()); }
  const TRVAnsiString& Get(int Index) const { return FItems.at(static_cast<std::size_t>(Index)); }
  // The lines joined by CR LF, without a line break after the last.
  void SaveToStream(TStream& Stream) const;

 private:
  std::vector<TRVAnsiString> FItems;
};

// Escaping of the writer. As 7-bit text: "&", "<", ">" as entities, the quotes too with
// EscapeQuotes, U+00A0 as "&nbsp;", characters below 32 as "?", characters above 127 as decimal
// references (a surrogate pair as one, an unpaired surrogate dropped); with Spaces, runs of
// blanks after the first as "&nbsp;".
TRVAnsiString HTMLEncodeUnicodeAsNumRefs(const TRVUnicodeString& s, bool EscapeQuotes, bool Spaces);
// As UTF-8: with Raw only converted; otherwise escaped as above, every other character kept.
TRVAnsiString HTMLEncodeUnicodeAsUTF8(const TRVUnicodeString& s, bool Raw, bool EscapeQuotes, bool Spaces);
// The decoding of text, CDATA text and attribute values: line breaks and tabs to blanks, the
// predefined entities and "&nbsp;", numeric references, then "&amp;".
TRVUnicodeString XMLDecodeValue(std::string_view s, bool UTF8);
