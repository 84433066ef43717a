// Import and export through the text converters installed on the machine: shared libraries that
// convert between a format of their own and RTF (RVTextConverterAPI.h). The converters are listed
// in "text-converters.ini" files, the user's first and then the system's: in each, a section
// "[Import\<class name>]" or "[Export\<class name>]" per converter, with the keys "Name" (shown in
// dialogs), "Path" (the library) and "Extensions" (blank-separated, without dots).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "engine/foundation/RVTypes.h"
#include "platform/base/Classes.h"
#include "platform/base/Persistent.h"
#include "platform/ui/GlobalMemory.h"

class TCustomViroZere;
class TRVOfficeConverter;

// A conversion that cannot go on: the library, an entry point, the converter's initialisation or
// its result (ErrorCode of the component says which), or a callback's failure.
TAVRELO_EXCEPTION(ERVOfficeConverterError, Exception)

using TConvertingEvent = std::function<void(TObject* Sender, int Percent)>;

// One installed converter.
class TRVOfficeConverterInfo : public TObject {
 public:
  TRVUnicodeString ClsName;  // its section's name after the direction: the converter's class name
  TRVUnicodeString Name;     // its display name
  TRVUnicodeString Path;     // the library, "%COMMONPROGRAMFILES%" expanded
  TRVUnicodeString Filter;   // its file masks, "*.doc;*.dot"
};

// The settings files the converter lists are read from, in order: the user's
// ($XDG_CONFIG_HOME, else ~/.config) and then the system's ($XDG_CONFIG_DIRS, else /etc/xdg), each
// followed by "/tavrelopad/text-converters.ini". A file is read, and a converter's library
// loaded, only when it and its folder belong to this user or to the system and nobody else may
// write them.
std::vector<TRVUnicodeString> RVOfficeConverterSettingsFiles();
// A list in the same form that the program holds in memory (the converters it brings itself),
// read after the files, in the order added; the same text is added once.
void RVAddOfficeConverterList(const TRVUnicodeString& Text);

// The converters of direction RegPath ("Import" or "Export") that Text, a list in the settings
// files' form, names, in order (a class once; a section without all three keys is left out).
std::vector<std::unique_ptr<TRVOfficeConverterInfo>> RVReadOfficeConverterList(const TRVUnicodeString& Text,
                                                                               const TRVUnicodeString& RegPath,
                                                                               bool ExcludeHTML, bool ExcludeDocX);

// The converters of one direction and the conversions through them.
class TRVOfficeCnvList : public TObject {
 public:
  // RegPath is "Import" or "Export". A converter is listed once (the first file naming its class
  // wins) and only with all three keys.
  TRVOfficeCnvList(const TRVUnicodeString& RegPath, TRVOfficeConverter* Owner, bool ExcludeHTML, bool ExcludeDocX);
  ~TRVOfficeCnvList() override;

  int Count() const { return static_cast<int>(FItems.size()); }
  TRVOfficeConverterInfo* Items(int Index) const { return FItems.at(static_cast<std::size_t>(Index)).get(); }
  // "Name (*.a;*.b)|*.a;*.b|..." with IncludeExtensions, else "Name|*.a;*.b|...".
  TRVUnicodeString GetFilter(bool IncludeExtensions) const;
  // The converter runs on a thread of its own while the calling thread (the main one) goes on
  // running the window system's events, so the window keeps painting; the progress events come
  // on the calling thread, in order.
  // Converts FileName to RTF appended to the owner's stream (emptied first); raises
  // ERVOfficeConverterError when the conversion fails.
  void ImportRTF(const TRVUnicodeString& FileName, int Index);
  // Converts the RTF of the owner's stream, from its position, to FileName; raises
  // ERVOfficeConverterError when it fails or when there is no RTF to convert. The converter
  // writes into a private folder of its own, and its file replaces FileName through the safe
  // save (mode, owner and links kept; the old file whole on failure).
  void ExportRTF(const TRVUnicodeString& FileName, int Index);

  // The owner's RTF stream and progress event, given before each conversion.
  void Prepare(TMemoryStream* Stream, const TConvertingEvent& OnConverting) {
    FStream = Stream;
    FOnConverting = OnConverting;
  }
  // Set by the owner around ImportRV and ExportRV: its progress event is raised too.
  TCustomViroZere* FViroZere = nullptr;

 private:
  friend struct TRVOfficeCnvCallbacks;
  TRVOfficeConverter* FOwner;
  std::vector<std::unique_ptr<TRVOfficeConverterInfo>> FItems;
  HGLOBAL hBuffer = nullptr;
  TConvertingEvent FOnConverting;
  TMemoryStream* FStream = nullptr;
  std::int64_t FStep = 0, FStart = 0, FSize = 0;
  // A failure inside a callback, raised again once the converter has returned.
  std::exception_ptr FCallbackError;
  // The progress the converter reported, raised as events on the calling thread in order.
  std::mutex FProgressLock;
  std::vector<int> FProgress;
  // Set when the conversion is to stop (cancelled, or an event failed): the callbacks then answer
  // the converter with a stop.
  std::atomic<bool> FStop{false};
  // Runs the converter's entry point on a thread of its own; answers its result.
  short RunConverter(const std::function<short()>& Convert);
  void RaiseProgress(int Percent);
};

class TRVOfficeConverter : public TComponent {
 public:
  explicit TRVOfficeConverter(TComponent* AOwner);
  ~TRVOfficeConverter() override;

  TRVOfficeCnvList* ImportConverters();
  TRVOfficeCnvList* ExportConverters();
  TRVUnicodeString GetImportFilter();
  TRVUnicodeString GetExportFilter();

  // Each answers whether the conversion succeeded; ErrorCode says why not: 1 the library did not
  // load (or others may change it), 2 an entry point is missing, 3 the converter's initialisation
  // failed, 4 the converted file could not replace the target, 5 (BusyErrorCode) another
  // conversion was running in the program, else the converter's own result.
  bool ImportRTF(const TRVUnicodeString& FileName, int ConverterIndex);
  bool ExportRTF(const TRVUnicodeString& FileName, int ConverterIndex);
  bool ImportRV(const TRVUnicodeString& FileName, TCustomViroZere* rv, int ConverterIndex);
  bool ExportRV(const TRVUnicodeString& FileName, TCustomViroZere* rv, int ConverterIndex);

  TMemoryStream* Stream() { return &FStream; }
  int ErrorCode() const { return FErrorCode; }
  // Only for the lists' conversions.
  void SetErrorCode(int Value) { FErrorCode = Value; }

  bool GetExcludeHTMLImportConverter() const { return FExcludeHTMLImportConverter; }
  void SetExcludeHTMLImportConverter(bool Value);
  bool GetExcludeHTMLExportConverter() const { return FExcludeHTMLExportConverter; }
  void SetExcludeHTMLExportConverter(bool Value);
  bool GetExcludeDocXImportConverter() const { return FExcludeDocXImportConverter; }
  void SetExcludeDocXImportConverter(bool Value);
  bool GetExcludeDocXExportConverter() const { return FExcludeDocXExportConverter; }
  void SetExcludeDocXExportConverter(bool Value);

  // Stops the running conversion at the converter's next callback: it then fails with the
  // converter's own result for a stop. For the progress event and the events run meanwhile.
  void Cancel() { FCancelled = true; }
  bool Cancelled() const { return FCancelled; }
  // Whether a conversion is running (the window's events run meanwhile).
  bool Converting() const { return FConverting; }
  // Whether a conversion of any converter is running in the program: one runs at a time (the
  // converters' callbacks carry no context), and another asked for meanwhile, from the events
  // it runs, fails with BusyErrorCode.
  static bool AnyConverting();
  static constexpr int BusyErrorCode = 5;
  // Stops the conversion running in the program, whichever converter runs it (see Cancel).
  static void CancelRunning();

  bool PreviewMode = false;
  bool ExtensionsInFilter = false;
  TConvertingEvent OnConverting;
  // Called on the calling thread each time a conversion of this converter has ended (refused as
  // busy or not), so that what waited for it can be done.
  std::function<void()> OnConversionEnded;

 private:
  std::unique_ptr<TRVOfficeCnvList> FImportConverters, FExportConverters;
  TMemoryStream FStream;
  int FErrorCode = 0;
  std::atomic<bool> FCancelled{false};
  bool FConverting = false;
  friend class TRVOfficeCnvList;
  bool FExcludeHTMLImportConverter = false, FExcludeHTMLExportConverter = false;
  bool FExcludeDocXImportConverter = false, FExcludeDocXExportConverter = false;
};
