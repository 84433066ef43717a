// The optional services the actions reach through components placed next to the control panel
// and named in its properties: a colour dialog, a spelling service, a downloader of pictures with
// web locations, and the file-format components (XML, HTML). Each base fixes the operations and
// their defaults; TRVAColorDialogInterface is the colour dialog the desktop gives.
#pragma once

#include <memory>
#include <set>

#include "platform/base/Classes.h"
#include "platform/base/Persistent.h"
#include "platform/base/Types.h"

class TCustomViroZereEdit;
class TCustomViroZere;
class TRVAControlPanel;
class TStream;

class TRVACustomColorDialogInterface : public TComponent {
  TAVRELO_PERSISTENT(TRVACustomColorDialogInterface, TComponent)
 public:
  explicit TRVACustomColorDialogInterface(TComponent* AOwner) : TComponent(AOwner) {}
  // Opacity runs from 0 to 100000 (opaque). True when the user chose a colour.
  virtual bool DoExecute(TColor& Color, int& Opacity, bool UseOpacity) = 0;
  bool Execute(TColor& Color, int& Opacity) { return DoExecute(Color, Opacity, true); }
  bool Execute(TColor& Color) {
    int Opacity = 100000;
    return DoExecute(Color, Opacity, false);
  }
};

// The desktop's colour dialog (with the alpha channel when the opacity is asked for).
class TRVAColorDialogInterface : public TRVACustomColorDialogInterface {
  TAVRELO_PERSISTENT(TRVAColorDialogInterface, TRVACustomColorDialogInterface)
 public:
  explicit TRVAColorDialogInterface(TComponent* AOwner) : TRVACustomColorDialogInterface(AOwner) {}
  UnicodeString Title;
  bool DoExecute(TColor& Color, int& Opacity, bool UseOpacity) override;
};

class TRVACustomSpellInterface : public TComponent {
  TAVRELO_PERSISTENT(TRVACustomSpellInterface, TComponent)
 public:
  explicit TRVACustomSpellInterface(TComponent* AOwner) : TComponent(AOwner) {}
  virtual bool AutoCorrect(TCustomViroZereEdit* /*Edit*/) { return false; }
  virtual bool AddToDictionary(const UnicodeString& Word, TCustomViroZereEdit* Edit, int StyleNo) = 0;
  virtual void IgnoreAll(const UnicodeString& Word, TCustomViroZereEdit* Edit, int StyleNo) = 0;
  virtual std::unique_ptr<TStringList> GetSuggestions(const UnicodeString& Word, TCustomViroZereEdit* Edit,
                                                      TRVAControlPanel* Panel, int StyleNo) = 0;
  virtual bool RunThesaurus(TCustomViroZereEdit* /*Edit*/, TRVAControlPanel* /*Panel*/) { return false; }
  virtual bool IsThesaurusSupported() { return false; }
  virtual bool HasCustomDictionary() { return true; }
  virtual bool Enabled() { return true; }
  virtual void SpellCheck(TCustomViroZereEdit* Edit, TRVAControlPanel* Panel) = 0;
};

// A suggestion as the editor's text (every string is UTF-16 here: a copy).
inline UnicodeString RVASpellStringToEditorString(const UnicodeString& S) { return S; }

class TRVACustomDownloadInterface : public TComponent {
  TAVRELO_PERSISTENT(TRVACustomDownloadInterface, TComponent)
 public:
  explicit TRVACustomDownloadInterface(TComponent* AOwner) : TComponent(AOwner) {}
  // Fills Stream with the resource at Location; an exception is a failed download.
  virtual void DownloadToStream(const UnicodeString& Location, TStream& Stream) = 0;
};

enum TRVFileFormatOperation { rvffoLoad, rvffoInsert, rvffoSave, rvffoExport };
using TRVFileFormatOperations = std::set<TRVFileFormatOperation>;

class TRVFileFormatComponent : public TComponent {
  TAVRELO_PERSISTENT(TRVFileFormatComponent, TComponent)
 public:
  explicit TRVFileFormatComponent(TComponent* AOwner) : TComponent(AOwner) {}
  virtual bool SaveToFile(const UnicodeString& /*FileName*/, TCustomViroZere* /*Viewer*/) { return false; }
  virtual bool LoadFromFile(const UnicodeString& /*FileName*/, TCustomViroZere* /*Viewer*/) { return false; }
  virtual bool InsertFromFile(const UnicodeString& /*FileName*/, TCustomViroZereEdit* /*Editor*/) { return false; }
  // What the class can do: nothing in the base.
  virtual TRVFileFormatOperations GetSupportedOperations() const { return {}; }
  virtual bool IsValid() const { return true; }
  // What the component offers; never more than its class supports. Until it is set, all the class
  // supports (the constructor of a class cannot ask its own override, so the first read does).
  TRVFileFormatOperations GetOperations() const;
  void SetOperations(const TRVFileFormatOperations& Value);

 private:
  bool FOperationsSet = false;
  TRVFileFormatOperations FOperations;
};

class TRVHTMLComponent : public TRVFileFormatComponent {
  TAVRELO_PERSISTENT(TRVHTMLComponent, TRVFileFormatComponent)
 public:
  explicit TRVHTMLComponent(TComponent* AOwner) : TRVFileFormatComponent(AOwner) {}
  virtual bool LoadFromClipboard(TCustomViroZere* /*Viewer*/, bool& UseSelection) {
    UseSelection = false;
    return false;
  }
};

class TRVXMLComponent : public TRVFileFormatComponent {
  TAVRELO_PERSISTENT(TRVXMLComponent, TRVFileFormatComponent)
 public:
  explicit TRVXMLComponent(TComponent* AOwner) : TRVFileFormatComponent(AOwner) {}
};
