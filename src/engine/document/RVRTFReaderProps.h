// What documents need of the RTF reader: the results of a read and the base of the reader's
// properties object, which the root of a document tree supplies (GetRTFProperties). The RTF
// library derives the real reader properties from it and installs their factory in the viewer.
#pragma once

#include "engine/foundation/RVTypes.h"
#include "platform/base/Classes.h"

class TCustomRVData;

enum TRVRTFErrorCode : int {
  rtf_ec_OK,
  rtf_ec_StackUnderflow,
  rtf_ec_StackOverflow,
  rtf_ec_UnmatchedBrace,
  rtf_ec_InvalidHex,
  rtf_ec_BadTable,
  rtf_ec_Assertion,
  rtf_ec_EndOfFile,
  rtf_ec_FileOpenError,
  rtf_ec_Exception,
  rtf_ec_InvalidPicture,
  rtf_ec_Aborted
};

// What a read that succeeded found damaged and read around, for the caller to tell the person.
enum TRVRTFWarning : std::uint8_t {
  rtf_w_Truncated,       // the input ended before it closed its groups: what it held was read
  rtf_w_InvalidPicture,  // a picture could not be decoded: the invalid-picture image stands in its place
  rtf_w_InvalidHex       // a "\'" escape without two hexadecimal digits was skipped
};
using TRVRTFWarnings = TSet<TRVRTFWarning, 3>;

// The warnings in words, a sentence each (empty when there are none).
inline TRVUnicodeString RTFWarningsText(const TRVRTFWarnings& Warnings) {
  TRVUnicodeString r;
  auto add = [&r](const char16_t* Sentence) {
    if (!r.empty()) r += u' ';
    r += Sentence;
  };
  if (Warnings.Contains(rtf_w_Truncated)) add(u"The file is incomplete: it was read up to where it ends.");
  if (Warnings.Contains(rtf_w_InvalidPicture)) add(u"A picture could not be read and is shown as invalid.");
  if (Warnings.Contains(rtf_w_InvalidHex)) add(u"Damaged characters were skipped.");
  return r;
}

class TCustomRVRTFReaderProperties : public TPersistent {
 public:
  // Read RTF into ARVData after its items (InsertMode false) or at the caret (true); the reader's
  // result, rtf_ec_Exception when an exception escaped the reading.
  virtual TRVRTFErrorCode ReadFromFile(const TRVUnicodeString& AFileName, TCustomRVData* ARVData,
                                       bool InsertMode) = 0;
  virtual TRVRTFErrorCode ReadFromStream(TStream* AStream, TCustomRVData* ARVData, bool InsertMode) = 0;
  // Inserts RTF into an editor's document at item AIndex; AIndex becomes the first inserted item
  // (-1 when none). Exceptions pass to the caller. The results below tell the editor the rest.
  virtual TRVRTFErrorCode InsertFromStreamEd(TStream* AStream, TCustomRVData* ARVData, int& AIndex) = 0;
  virtual bool GetFailedBecauseOfProtect() const { return false; }
  virtual int GetNonFirstItemsAdded() const { return 0; }
  // What the last read found damaged and read around (the read itself answered rtf_ec_OK).
  virtual TRVRTFWarnings GetWarnings() const { return {}; }
  virtual bool GetFullReformat() const { return false; }
  // Makes the reader add the text and paragraph styles the file defines, with its style
  // templates, as opening a file does (nothing for a reader that cannot).
  virtual void AddStylesAsDefined() {}
  // The folder of the file being read, for the pictures it links to.
  TRVUnicodeString BasePath;
  // Set by LoadRTF and LoadRTFFromStream for their read, after which they join the items it
  // added: a text run that join would take into the text item before it is then appended to that
  // item as it is read, made into no item of its own (the same document; the item actions hear
  // of no item for it, as they hear of no text the join adds). JoinRunsAsRead off
  // leaves every run an item until the join.
  bool ItemsJoinedAfterRead = false;
  bool JoinRunsAsRead = true;
};
