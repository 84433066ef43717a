// The spelling component: a non-visual component that checks words against Hunspell
// dictionaries (one per language), keeps the ignore list and the automatic replacements for the
// life of the program and the user word list in a file under the user's data folder, and runs
// the interactive check of an editor with the spelling dialogs.
//
// The dictionaries are loaded through the platform's Hunspell layer (platform/base/HunspellLayer.h),
// bound at run time from the library named by DllName in DllDir. Each dictionary recodes the
// editor's UTF-16 words into its own encoding (UTF-8, KOI8, an ISO 8859 part or a code page).
//
// Words are checked from the editors' live-spelling threads as well as from the GUI thread; one
// lock of the component keeps the word lists and the library calls apart.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/foundation/RVTypes.h"
#include "platform/base/Classes.h"
#include "platform/base/Persistent.h"

class TRVHunSpell;
class TDictionaries;
class TCustomViroZereEdit;
// The spelling dialog's form class stands in ui/spelling, above this library: the component
// hands it to its events as it gets it from the dialog, without looking into it.
class TfrmRVCustomSpell;

// How a dictionary's words are recoded, chosen from the encoding name the dictionary reports.
enum TRVHunSpellEncoding { rvhseUTF8, rvhseKOI8, rvhseISO8859, rvhseMicrosoftCP, rvhseOther };

enum TRVHunSpellFormStyle { rvhfClassic, rvhfMSWord };

// When a dictionary named to the component loads its words: at once, or at the first word that
// needs it.
enum TRVDictionaryLoad { rvdlNow, rvdlWhenNeeded };

// The user's answer in the spelling dialog.
enum TRVHunSpellFormAction { rvhsIgnore, rvhsIgnoreAll, rvhsChange, rvhsChangeAll, rvhsAdd };

using TRVHunSpellFormActionEvent = std::function<void(
    TObject* Sender, const TRVUnicodeString& AWord, const TRVUnicodeString& AReplaceTo, TRVHunSpellFormAction AAction)>;
using TRVHunSpellFormEvent = std::function<void(TObject* Sender, TfrmRVCustomSpell* Form)>;

// ==== interactive check (RVHunSpellCheck.cpp) ====

// Where the interactive check starts: at the caret, at the start of the document, or at the caret
// and then on from the start up to where it began.
enum TRVEnumScope { rvesFromCursor, rvesFromStart, rvesFromCursorAround };

// What the text around a misspelled word tells of the word's language: the words beside it, and
// the language the document gives for its text (empty when it gives none).
struct TRVSpellContext {
  std::vector<TRVUnicodeString> Neighbours;
  TRVUnicodeString Language;
};

// ==== dictionaries (RVHunSpellDictionary.cpp) ====

// The recoding chosen for an encoding name: Number is the ISO 8859 part or the code page
// (0 when the name carries none, or the encoding needs no number).
void RVHunSpellEncodingOfName(const char* Name, TRVHunSpellEncoding& Encoding, std::uint32_t& Number);

// One .dic/.aff pair loaded under a language name (the files' base name).
class TDictionary : public TCollectionItem {
  TAVRELO_PERSISTENT(TDictionary, TCollectionItem)
 public:
  explicit TDictionary(TCollection* collection);
  ~TDictionary() override;

  // Loads the files Language.dic and Language.aff of the owner's DictDir (an empty Language
  // means the stored one). True when loaded; a failure leaves the dictionary inactive with an
  // empty language.
  bool Load(const TRVUnicodeString& Language);
  void UnLoad();
  // True when Word is correct in this dictionary; a word of fewer than 2 code units is correct.
  bool Spell(const TRVUnicodeString& Word) const;
  // How many words the library was asked to check (Spell), since the dictionary was made.
  std::uint64_t GetAsked() const { return FAsked.load(std::memory_order_relaxed); }
  // Adds the dictionary's suggestions for Word that Suggestions does not hold yet.
  void Suggest(const TRVUnicodeString& Word, TStrings& Suggestions) const;
  // Whether the dictionary's alphabet (the letters its suggestions are made of) writes most of
  // Word's letters; true for a dictionary that names no alphabet.
  bool WritesWord(const TRVUnicodeString& Word) const;

  // Names the dictionary Language of the owner's DictDir and reads its encoding and alphabet
  // from the affix file, leaving its words to LoadWhenNeeded. False (and an empty language) when
  // the library or the files cannot make a dictionary.
  bool Prepare(const TRVUnicodeString& Language);
  // A prepared dictionary that has not loaded its words yet.
  bool GetWaiting() const { return FWaiting; }
  // Whether a word calls for this dictionary to be loaded: its alphabet holds one of the word's
  // letters and writes most of them (any word when the dictionary names no alphabet).
  bool NeededFor(const TRVUnicodeString& Word) const;
  // Loads the words of a waiting dictionary; one that fails stays inactive and waits no more.
  void LoadWhenNeeded();
  // Whether the dictionary names an alphabet that holds every letter of Word.
  bool HoldsEveryLetterOf(const TRVUnicodeString& Word) const;

  bool GetActive() const { return FSpell != nullptr; }
  void SetActive(bool Value);
  const TRVUnicodeString& GetLanguage() const { return FLanguage; }
  // True when the dictionary checks Language: its own, or another name of the same files (a
  // folder may name one dictionary under several languages through symbolic links).
  bool Serves(const TRVUnicodeString& Language) const;
  void AddAlias(const TRVUnicodeString& Language);
  TRVHunSpellEncoding GetEncoding() const { return FEncoding; }
  std::uint32_t GetEncodingNumber() const { return FEncodingNumber; }

  // The word in the dictionary's encoding; false when a character has no counterpart there.
  bool EncodeWord(const TRVUnicodeString& Word, TRVRawByteString& Bytes) const;
  // A string of the dictionary back in UTF-16.
  TRVUnicodeString DecodeWord(const TRVRawByteString& Bytes) const;

 protected:
  TRVHunSpell* Speller() const;

 private:
  void* FSpell = nullptr;
  TRVUnicodeString FLanguage;
  std::vector<TRVUnicodeString> FAliases;
  TRVHunSpellEncoding FEncoding = rvhseOther;
  std::uint32_t FEncodingNumber = 0;
  // The name the dictionary reported, and whether words are recoded by that name (an encoding
  // that neither a table nor a code page number covers).
  std::string FEncodingName;
  bool FRecodeByName = false;
  // The letters of the dictionary's alphabet in lower case (empty: not named by the dictionary).
  TRVUnicodeString FAlphabet;
  bool FWaiting = false;
  mutable std::atomic<std::uint64_t> FAsked{0};
  // Takes the encoding the dictionary names and the alphabet of its affix file's TRY line.
  void TakeEncoding(const std::string& Name, const std::string& AffPath);

 public:
  void Assign(TPersistent* Source) override;
  // The name of the dictionary's encoding as the dictionary reports it.
  const std::string& GetEncodingName() const { return FEncodingName; }
};

// The dictionaries of one spelling component.
class TDictionaries : public TOwnedCollection {
  TAVRELO_PERSISTENT(TDictionaries, TOwnedCollection)
 public:
  explicit TDictionaries(TRVHunSpell* speller);
  TDictionary* Add() { return static_cast<TDictionary*>(TCollection::Add()); }
  TDictionary* Items(int index) const { return static_cast<TDictionary*>(GetItem(index)); }
  TRVHunSpell* Speller() const { return FSpeller; }

 protected:
  // A string list receives the languages in collection order.
  void AssignTo(TPersistent* Dest) override;

 private:
  TRVHunSpell* FSpeller;
};

// ==== the spelling component (RVHunSpell.cpp) ====

class TRVHunSpell : public TComponent {
  TAVRELO_PERSISTENT(TRVHunSpell, TComponent)
 public:
  explicit TRVHunSpell(TComponent* AOwner);
  // Saves the user word list when it was read or changed, then unloads the dictionaries.
  ~TRVHunSpell() override;

  // True when Word is correct: shorter than 2 code units, on the ignore list or the user word
  // list, or accepted by a dictionary of Language (any dictionary when Language is empty). A word
  // is rejected only after every dictionary that might accept it has answered: those of Language,
  // or without one each whose alphabet writes the word, loading the waiting ones. Without a
  // Language the answer is kept, so each dictionary is asked about a word once.
  bool Spell(const TRVUnicodeString& Word, const TRVUnicodeString& Language = TRVUnicodeString());
  // Replaces Suggestions by the suggestions of the dictionaries of Language (all when empty),
  // each suggestion once.
  void Suggest(const TRVUnicodeString& Word, TStrings& Suggestions,
               const TRVUnicodeString& Language = TRVUnicodeString());
  // Replaces Suggestions by the suggestions for Word of the dictionaries of the word's own
  // language, each once; only when those have none, by the other dictionaries' suggestions. The
  // word's language is that of the dictionaries serving Context.Language when the document gives
  // one; otherwise that of the dictionaries whose alphabet writes the word and which accept the
  // most of Context.Neighbours, and among those the first of PreferredLanguages. Answers how many
  // of the first suggestions are of the word's own language (all of them, or 0 when only the
  // others spoke): only one of these may be offered as the default change.
  int Suggest(const TRVUnicodeString& Word, TStrings& Suggestions, const TRVSpellContext& Context);
  // Languages ("en", "en_US") preferred when nothing else tells a word's language, the first most.
  const std::vector<TRVUnicodeString>& GetPreferredLanguages() const { return FPreferredLanguages; }
  void SetPreferredLanguages(const std::vector<TRVUnicodeString>& Value);
  // One dictionary for every "*.dic" file of DictDir, then the user word list.
  void LoadAllDictionaries();
  // The dictionaries of DictDir for Languages only ("en" or "en_GB": each English one), those
  // not loaded yet, then the user word list when it was not read yet. When DictDir has none of
  // them (or none are named), every dictionary it has. True when a dictionary was added. With rvdlWhenNeeded each is
  // only prepared, and loads its words at the first word that needs it: one that Spell is asked
  // about in its language, or one that the loaded dictionaries reject and that its alphabet
  // writes (Suggest likewise), so a text in one alphabet never loads another's dictionary.
  bool LoadDictionaries(const std::vector<TRVUnicodeString>& Languages, TRVDictionaryLoad When = rvdlNow);
  void AddToIgnoreList(const TRVUnicodeString& Word);
  void AddToDictionary(const TRVUnicodeString& Word);
  // Reads the user word list; true when the file is absent or was read whole.
  bool LoadCustomDic();
  // Writes the user word list (deletes the file when the list is empty); true on success.
  bool SaveCustomDic();
  // The file of the user word list, as resolved from CustomDictionaryFileName.
  TRVUnicodeString CustomDicPath() const;
  // The automatic replacement of Word (compared ignoring case); false when there is none.
  bool FindReplacement(const TRVUnicodeString& Word, TRVUnicodeString& ReplaceTo);
  void AddReplacement(const TRVUnicodeString& Word, const TRVUnicodeString& ReplaceTo);

  TDictionaries* GetDictionaries() const { return FItems.get(); }
  void SetDictionaries(TDictionaries* Value);
  const TRVUnicodeString& GetDictDir() const { return FDictDir; }
  void SetDictDir(const TRVUnicodeString& Value);
  const TRVUnicodeString& GetDllName() const { return FDllName; }
  void SetDllName(const TRVUnicodeString& Value) { FDllName = Value; }
  const TRVUnicodeString& GetDllDir() const { return FDllDir; }
  void SetDllDir(const TRVUnicodeString& Value) { FDllDir = Value; }
  TRVHunSpellFormStyle GetSpellFormStyle() const { return FSpellFormStyle; }
  void SetSpellFormStyle(TRVHunSpellFormStyle Value) { FSpellFormStyle = Value; }
  const TRVUnicodeString& GetCustomDictionaryFileName() const { return FCustomDictionaryFileName; }
  void SetCustomDictionaryFileName(const TRVUnicodeString& Value) { FCustomDictionaryFileName = Value; }
  // True when every dictionary is loaded or waits for its first word.
  bool GetActive() const;
  void SetActive(bool Value);
  bool GetDialogShown() const { return FDialogShown; }

  // The lists, for the interactive check and the dialogs (GUI thread); a change made through
  // them, rather than through AddToIgnoreList or AddToDictionary, holds Lock() meanwhile.
  TStringList& IgnoreList() { return *FIgnore; }
  TStringList& CustomDic() { return *FCustomDic; }
  TStringList& ReplaceFrom() { return *FReplaceFrom; }
  TStringList& ReplaceTo() { return *FReplaceTo; }
  // Held around every use of the lists and the dictionaries.
  std::recursive_mutex& Lock() const { return FLock; }
  // The folder of the dictionary files as DictDir names it (relative to the program's folder),
  // with a trailing "/".
  TRVUnicodeString DictFolder() const;

  TRVHunSpellFormActionEvent OnSpellFormAction;
  TRVHunSpellFormEvent OnSpellForm;
  TRVHunSpellFormEvent OnSpellFormLocalize;

 protected:
  std::unique_ptr<TDictionaries> FItems;
  TRVUnicodeString FDictDir = u"/usr/share/hunspell";
  TRVUnicodeString FDllName = u"libhunspell-1.7.so.0";
  TRVUnicodeString FDllDir;
  std::unique_ptr<TStringList> FReplaceFrom;
  std::unique_ptr<TStringList> FReplaceTo;
  std::unique_ptr<TStringList> FIgnore;
  std::unique_ptr<TStringList> FCustomDic;
  TRVHunSpellFormStyle FSpellFormStyle = rvhfClassic;
  TRVUnicodeString FCustomDictionaryFileName = u"customdic.txt";
  bool FDialogShown = false;

 private:
  mutable std::recursive_mutex FLock;
  std::vector<TRVUnicodeString> FPreferredLanguages;
  // The user word list was read from its file (or the file was absent), or changed since.
  bool FCustomDicLoaded = false;
  bool FCustomDicChanged = false;
  // The file could not be read; it is kept aside before it is written again.
  bool FCustomDicDamaged = false;
  // Loads the dictionaries of DictDir whose language Wanted accepts (all without Wanted, or
  // when it accepts none of them); true when one was added.
  bool LoadFolderDictionaries(const std::function<bool(const TRVUnicodeString&)>& Wanted, TRVDictionaryLoad When);
  // The place of the dictionary's language among the preferred ones (their count when it is none).
  int PreferenceOf(const TDictionary* Dictionary) const;
  // Loads the waiting dictionaries that Language names (when Language is empty, those whose
  // alphabet writes Word); true when one loaded.
  bool LoadWaitingFor(const TRVUnicodeString& Word, const TRVUnicodeString& Language);
  // The dictionaries' answer for Word in Language (any language when empty), loading the waiting
  // ones that might accept it.
  bool SpellIn(const TRVUnicodeString& Word, const TRVUnicodeString& Language);
  // The dictionaries' answers for the words checked in no particular language, kept until a
  // dictionary loads, goes or is named: a word is asked of each dictionary once. Dropped whole
  // when it grows past kMaxAnswers words (some 3 MB).
  static constexpr std::size_t kMaxAnswers = 1 << 15;
  std::unordered_map<TRVUnicodeString, bool> FAnswers;

 public:
  // Drops the answers kept for words met before; the dictionaries call it when their words load
  // or go.
  void ForgetAnswers();

  // ==== interactive check, in the component (RVHunSpellCheck.cpp) ====
 public:
  // Walks Editor's words with the spelling dialogs; DialogShown tells whether one was shown.
  // True when the walk went to its end, false when it was cancelled.
  bool Check(TCustomViroZereEdit* Editor, TRVEnumScope Scope);
};

// ==== interactive check: the enumerator of the component (RVHunSpellHelper.cpp) ====
