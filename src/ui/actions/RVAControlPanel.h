// The control panel: the settings every action, the context menu and every dialog share (the
// interface language, units, dialog font, file filters and formats, the optional format and
// plug-in components, the 40 named colours) and the events through which the application takes
// part in styling, file operations and downloads.
//
// An action or dialog uses the panel named in its own ControlPanel, else the default panel. The
// library keeps a fallback panel from RegisterActions() to ShutdownActions(), so a default panel
// always exists; the first panel the application makes replaces the fallback as the default, and
// destroying the default brings the fallback back.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <utility>

#include "engine/document/RVDocParams.h"
#include "engine/foundation/RVFuncs.h"
#include "engine/styles/RVStyleTypes.h"
#include "platform/base/Persistent.h"
#include "platform/graphics/Graphics.h"
#include "platform/ui/Controls.h"
#include "ui/texts/RVALocalize.h"

class TCustomRVControl;
class TCustomViroZere;
class TCustomViroZereEdit;
class TCustomRVInfo;
class TRVStyle;
class TBasicAction;
class TRVACustomColorDialogInterface;
class TRVACustomSpellInterface;
class TRVACustomDownloadInterface;
class TRVXMLComponent;
class TRVHTMLComponent;

enum TRVAFileOperation { rvafoOpen, rvafoSave, rvafoExport, rvafoInsert };
// A file a command could not read or write: its name, why when the command knows (empty: it does
// not), and whether it was being written.
struct TRVAFileError {
  UnicodeString FileName;
  UnicodeString Reason;
  bool Saving = false;
};
// What a file operation came to: done, called off by the person (nothing to tell), or failed, with
// why in words when the one that failed knows (empty: it does not). A read done tells whether a
// text file went in in pieces (its layout is still to follow).
struct TRVAFileOutcome {
  enum TKind { Failed, Done, Cancelled };
  TRVAFileOutcome() = default;
  TRVAFileOutcome(TKind AKind, UnicodeString AReason = {}, bool ATextInPieces = false)
      : Kind(AKind), Reason(std::move(AReason)), TextInPieces(ATextInPieces) {}
  TKind Kind = Failed;
  UnicodeString Reason;
  bool TextInPieces = false;
  explicit operator bool() const { return Kind == Done; }
};
enum TRVASearchScope { rvssFromCursor, rvssAskUser, rvssGlobal };
enum TRVAUserInterface { rvauiFull, rvauiHTML, rvauiRTF, rvauiText };

// The formats of inserting a file and of exporting; opening and saving use those the table of
// document formats does not keep for Insert File or Export alone.
enum TrvFileImportFilter {
  ffiRVF,
  ffiRTF,
  ffiXML,
  ffiTextANSI,
  ffiTextUnicode,
  ffiTextAuto,
  ffiCustom,
  ffiHTML,
  ffiOfficeConverters
};
using TrvFileOpenFilter = TrvFileImportFilter;
enum TrvFileExportFilter {
  ffeRVF,
  ffeRTF,
  ffeXML,
  ffeTextANSI,
  ffeTextUnicode,
  ffeCustom,
  ffeHTMLCSS,
  ffeHTML,
  ffeDocX,
  ffeOfficeConverters,
  // Export only: the program's own PDF writer.
  ffePDF
};
using TrvFileSaveFilter = TrvFileExportFilter;

// A named colour of the pickers, grids and hints. Name points into the catalogue's static table
// (or into the built-in English table when no language is in force).
struct TRVAColorName {
  const char16_t* Name = u"";
  TColor Color = 0;
};
constexpr int RVAColorCount = 40;
using TRVAColorNames = std::array<TRVAColorName, RVAColorCount>;

// The page header or footer the panel keeps for printing.
class TRVAHFInfo : public TPersistent {
  TAVRELO_PERSISTENT(TRVAHFInfo, TPersistent)
 public:
  TRVAHFInfo();
  ~TRVAHFInfo() override;
  void Assign(TPersistent* Source) override;
  UnicodeString Text;
  TAlignment Alignment = taCenter;
  bool PrintOnFirstPage = true;
  TFont* GetFont() const { return FFont.get(); }

 private:
  std::unique_ptr<TFont> FFont;
};

class TRVAControlPanel : public TComponent, public TRVALanguageHolder {
  TAVRELO_PERSISTENT(TRVAControlPanel, TComponent)
 public:
  explicit TRVAControlPanel(TComponent* AOwner);
  ~TRVAControlPanel() override;

  // ---- settings (defaults as the panel starts) ----
  bool UseXPThemes = true;
  UnicodeString DialogFontName = u"Tahoma";
  int DialogFontSize = 8;
  UnicodeString RVFFilter = u"ViroZere Files (*.rvf)|*.rvf";
  UnicodeString RVStylesFilter = u"ViroZere Styles (*.rvst)|*.rvst";
  UnicodeString RVStylesExt = u"rvst";
  UnicodeString DefaultExt = u"rvf";
  UnicodeString RVFormatTitle = u"ViroZere Format";
  UnicodeString DefaultFileName = u"Untitled.rvf";
  TrvFileSaveFilter DefaultFileFormat = ffeRVF;
  int DefaultCustomFilterIndex = 1;
  bool AutoDeleteUnusedStyles = true;
  UnicodeString XMLFilter = u"XML Files (*.xml)|*.xml";
  bool ActionsEnabled = true;
  bool UseHelpFiles = true;
  bool AddColorNameToHints = true;
  int DefaultMargin = 5;
  TColor DefaultColor = clWindow;
  bool ShowSoftPageBreaks = true;
  bool RVFLocalizable = true;
  bool XMLLocalizable = true;
  TRVASearchScope SearchScope = rvssAskUser;
  TRVAUserInterface UserInterface = rvauiFull;
  TRVUnits UnitsDisplay = rvuPixels;
  TRVStyleUnits UnitsProgram = rvstuPixels;
  bool PixelBorders = false;
  bool UseTextCodePageDialog = true;
  bool MetafileCompatibility = false;
  int FirstPageNumber = 1;
  // The printing component (not owned; cleared when it is destroyed).
  TComponent* GetRVPrint() const { return FRVPrint; }
  void SetRVPrint(TComponent* v);

  TRVDocParameters* GetDefaultDocParameters() const { return FDefaultDocParameters.get(); }
  // Copies.
  void SetDefaultDocParameters(TRVDocParameters* v);
  TRVAHFInfo* GetHeader() const { return FHeader.get(); }
  TRVAHFInfo* GetFooter() const { return FFooter.get(); }
  void SetHeader(TRVAHFInfo* v) { FHeader->Assign(v); }
  void SetFooter(TRVAHFInfo* v) { FFooter->Assign(v); }

  // ---- referenced components (not owned; each becomes null when its component is destroyed) ----
  // The target of every action whose own Control is null. A control that answers no editor
  // raises EViroZereError "This control type is not supported by ViroZereActions".
  TCustomRVControl* GetDefaultControl() const { return FDefaultControl; }
  void SetDefaultControl(TCustomRVControl* v);
  TRVACustomColorDialogInterface* GetColorDialogInterface() const { return FColorDialogInterface; }
  void SetColorDialogInterface(TRVACustomColorDialogInterface* v);
  TRVACustomSpellInterface* GetSpellInterface() const { return FSpellInterface; }
  void SetSpellInterface(TRVACustomSpellInterface* v);
  TRVACustomDownloadInterface* GetDownloadInterface() const { return FDownloadInterface; }
  void SetDownloadInterface(TRVACustomDownloadInterface* v);
  TRVXMLComponent* GetXMLComponent() const { return FXMLComponent; }
  void SetXMLComponent(TRVXMLComponent* v);
  TRVHTMLComponent* GetHTMLComponent() const { return FHTMLComponent; }
  void SetHTMLComponent(TRVHTMLComponent* v);

  // ---- language ----
  // The English name of the panel's language; writing switches by English or native name and
  // raises "Invalid language: <name>" for a name no language has.
  UnicodeString GetLanguage() const;
  void SetLanguage(const UnicodeString& Name);
  int GetLanguageIndex() const { return FLanguageIndex; }
  // Stores the index and refills the colour names.
  void SetLanguageIndex(int Index);
  int GetRVALanguageIndexOfHolder() const override { return FLanguageIndex; }
  void SetRVALanguageIndexOfHolder(int Index) override { SetLanguageIndex(Index); }
  bool GetRVFLocalizable() const override { return RVFLocalizable; }
  UnicodeString GetRVFormatTitle() const override { return RVFormatTitle; }

  // The 40 named colours in the panel's language.
  const TRVAColorNames& GetColorNames() const { return FColorNames; }

  // ---- events ----
  std::function<void(TBasicAction* Sender, TRVStyle* Style, TCustomRVInfo* Info, int& StyleNo)> OnStyleNeeded;
  std::function<void(TBasicAction* Sender, TCustomRVInfo* Info)> OnAddStyle;
  std::function<void(TBasicAction*Sender, TCustomViroZereEdit*Edit)> OnMarginsChanged, OnViewChanged,
      OnBackgroundChange;
  std::function<void(TBasicAction* Sender, TCustomViroZereEdit* Edit, const UnicodeString& FileName,
                     TRVAFileOperation Operation, TrvFileSaveFilter& SaveFormat, int& CustomFilterIndex,
                     TRVAFileOutcome& Outcome)>
      OnCustomFileOperation;
  // Tells a file a command could not read or write in place of the commands' own box (the
  // program's window names the file and the reason).
  std::function<void(const TRVAFileError& Error)> OnFileError;
  std::function<void(TBasicAction* Sender, const UnicodeString& Source)> OnDownload;
  std::function<void(TBasicAction* Sender, TRect& R)> OnGetActionControlCoords;
  std::function<void(TObject* Sender, TCustomViroZere* Edit, const UnicodeString& Code, UnicodeString& Value)>
      OnGetHeaderFooterCode;
  std::function<void(TComponent* Form)> OnCreateForm;

  // Raisers: each does nothing without its handler.
  void DoOnMarginsChanged(TBasicAction* Sender, TCustomViroZereEdit* Edit);
  void DoOnViewChanged(TBasicAction* Sender, TCustomViroZereEdit* Edit);
  void DoOnCreateForm(TComponent* Form);
  void DoOnAddStyle(TBasicAction* Sender, TCustomRVInfo* Info);
  // The style number the handler names; -1 without a handler (or when it names none).
  int DoOnStyleNeeded(TBasicAction* Sender, TRVStyle* Style, TCustomRVInfo* Info);
  void DoOnBackgroundChange(TBasicAction* Sender, TCustomViroZereEdit* Edit);
  void DoOnDownload(TBasicAction* Sender, const UnicodeString& Source);
  // The rectangle of the control that invoked Sender; empty unless the handler fills it.
  TRect GetActionControlCoords(TBasicAction* Sender);
  // The outcome of the application's file operation (failed without a handler). The handler works
  // on copies; only a successful open writes the format and filter index back. A handler that
  // raises an input or output error or an error of the data has failed (with no reason); any other
  // exception reaches the caller.
  TRVAFileOutcome DoOnCustomFileOperation(TBasicAction* Sender, TCustomViroZereEdit* Edit,
                                          const UnicodeString& FileName, TRVAFileOperation Operation,
                                          TrvFileSaveFilter& SaveFormat, int& CustomFilterIndex);

  // ---- picture import while a document is read ----
  using TImportPictureEvent = std::function<void(TObject* Sender, const TRVUnicodeString& Location, int Width,
                                                 int Height, std::unique_ptr<TGraphic>& Graphic)>;
  // Keeps the editor's own handler and the sender, and starts the cache of downloaded pictures.
  void InitImportPictures(TBasicAction* Sender, TImportPictureEvent EditorHandler);
  // The handler installed on the editor during the import (see the note in the source).
  void DoImportPicture(TObject* Sender, const TRVUnicodeString& Location, int Width, int Height,
                       std::unique_ptr<TGraphic>& Graphic);
  // Forgets the stored handler and frees the cache; the caller puts the editor's handler back.
  void DoneImportPictures();
  int DownloadedPictureCount() const { return static_cast<int>(FDownloadedPictures.size()); }

 private:
  void Watch(TComponent* Old, TComponent* New);
  // Field becomes v, watched in place of the component it held.
  template <class T>
  void SetWatched(T*& Field, T* v) {
    TComponent* Old = Field;
    Field = v;
    Watch(Old, v);
  }
  void RefillColorNames();
  int FLanguageIndex = -1;
  TRVAColorNames FColorNames{};
  TCustomRVControl* FDefaultControl = nullptr;
  TRVACustomColorDialogInterface* FColorDialogInterface = nullptr;
  TRVACustomSpellInterface* FSpellInterface = nullptr;
  TRVACustomDownloadInterface* FDownloadInterface = nullptr;
  TRVXMLComponent* FXMLComponent = nullptr;
  TRVHTMLComponent* FHTMLComponent = nullptr;
  TComponent* FRVPrint = nullptr;
  std::unique_ptr<TRVDocParameters> FDefaultDocParameters;
  std::unique_ptr<TRVAHFInfo> FHeader, FFooter;
  // The import in progress.
  std::map<UnicodeString, std::unique_ptr<TGraphic>> FDownloadedPictures;
  bool FImporting = false;
  bool FDownloadFailed = false;
  TBasicAction* FSender = nullptr;
  TImportPictureEvent FStoredOnImportPicture;
};

// The default panel (never null between RegisterActions and ShutdownActions).
TRVAControlPanel* MainRVAControlPanel();
// The panel the library made at start-up.
TRVAControlPanel* FallbackRVAControlPanel();
// The panel of Panel: itself, or the default one for null.
TRVAControlPanel* GetRVAControlPanel(TRVAControlPanel* Panel);

// The colours of the 40 named colours, in their order (black ... white).
extern const std::array<TColor, RVAColorCount> RVAColorValues;
// The built-in English names, used when no language is in force.
extern const std::array<const char16_t*, RVAColorCount> RVABuiltInColorNames;

namespace rva_panel_detail {
// Start-up and shutdown of the default and fallback panels (RVAStartUp.cpp).
void CreateFallbackPanel();
void DestroyFallbackPanel();
}  // namespace rva_panel_detail
