#include "formats/rtf/RVOfficeCnv.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <thread>

#include "engine/foundation/RVError.h"
#include "engine/foundation/RVSafeSave.h"
#include "engine/viewer/RVViroZere.h"
#include "formats/rtf/RVTextConverterAPI.h"
#include "platform/base/DynamicLibrary.h"
#include "platform/base/IniFiles.h"
#include "platform/base/RunProgram.h"
#include "platform/base/RuntimeFolder.h"
#include "platform/base/SafeRead.h"
#include "platform/base/SysUtils.h"
#include "platform/base/Threads.h"
#include "platform/ui/Controls.h"

// The program's memory blocks, exported for the converters it loads.
extern "C" {
__attribute__((visibility("default"), used)) RVCNV_HANDLE RVCnvGlobalAlloc(unsigned Flags, size_t Bytes) {
  return GlobalAlloc(Flags, Bytes);
}
__attribute__((visibility("default"), used)) RVCNV_HANDLE RVCnvGlobalReAlloc(RVCNV_HANDLE Block, size_t Bytes,
                                                                           unsigned Flags) {
  return GlobalReAlloc(static_cast<HGLOBAL>(Block), Bytes, Flags);
}
__attribute__((visibility("default"), used)) void* RVCnvGlobalLock(RVCNV_HANDLE Block) {
  return GlobalLock(static_cast<HGLOBAL>(Block));
}
__attribute__((visibility("default"), used)) int RVCnvGlobalUnlock(RVCNV_HANDLE Block) {
  return GlobalUnlock(static_cast<HGLOBAL>(Block));
}
__attribute__((visibility("default"), used)) size_t RVCnvGlobalSize(RVCNV_HANDLE Block) {
  return GlobalSize(static_cast<HGLOBAL>(Block));
}
__attribute__((visibility("default"), used)) RVCNV_HANDLE RVCnvGlobalFree(RVCNV_HANDLE Block) {
  return GlobalFree(static_cast<HGLOBAL>(Block));
}
// The programs a converter runs, in process groups the program ends when it ends.
__attribute__((visibility("default"), used)) long RVCnvProcessStart(const char* Path, char* const Argv[]) {
  return StartChildGroup(Path, Argv);
}
__attribute__((visibility("default"), used)) void RVCnvProcessEnd(long Pid) {
  ReleaseChildGroup(static_cast<pid_t>(Pid), /*Kill=*/true);
}
}

namespace rvofficecnv_detail {

// The list whose conversion is running: the callbacks carry no context, so conversions are one
// at a time in the process. Set and cleared on the calling thread around the converter's thread.
TRVOfficeCnvList* CurrentList = nullptr;
// The direction of the running conversion, for the viewer's progress event.
TRVLongOperation CurrentDirection = rvloConvertImport;

// The registration data every converter is given.
const unsigned char RegAppData[11] = {0x0B, 0x00, 0x06, 0x01, 0x14, 0x00, 0x00, 0x00, 0x03, 0x03, 0x01};

TRVUnicodeString EnvOr(const char* Name, const char* Default) {
  const char* v = std::getenv(Name);
  return Utf8ToUnicode(v && *v ? v : Default);
}

TRVUnicodeString FileNameOnly(const TRVUnicodeString& Path) {
  const auto slash = Path.find_last_of(u'/');
  return slash == TRVUnicodeString::npos ? Path : Path.substr(slash + 1);
}

// "%COMMONPROGRAMFILES%", in any case, becomes the variable's value (empty when unset).
TRVUnicodeString ExpandCommonFiles(TRVUnicodeString Path) {
  static const TRVUnicodeString Key = u"%commonprogramfiles%";
  const char* v = std::getenv("COMMONPROGRAMFILES");
  const TRVUnicodeString value = Utf8ToUnicode(v ? v : "");
  for (std::size_t i = 0; i + Key.size() <= Path.size();) {
    if (SameTextAscii(std::u16string_view(Path).substr(i, Key.size()), Key)) {
      Path.replace(i, Key.size(), value);
      i += value.size();
    } else {
      ++i;
    }
  }
  return Path;
}

// "doc dot" gives "*.doc;*.dot"; every blank ends a piece, so two blanks give an empty one.
TRVUnicodeString MakeFilter(const TRVUnicodeString& Extensions) {
  TRVUnicodeString result;
  std::size_t start = 0;
  while (true) {
    const std::size_t blank = Extensions.find(u' ', start);
    if (!result.empty() || start > 0) result += u';';
    result += u"*." + Extensions.substr(start, blank == TRVUnicodeString::npos ? TRVUnicodeString::npos : blank - start);
    if (blank == TRVUnicodeString::npos) break;
    start = blank + 1;
  }
  return result;
}

// A movable zero-filled block holding Text as UTF-8 and a zero byte.
HGLOBAL NameBlock(const TRVUnicodeString& Text) {
  const std::string bytes = UnicodeToUtf8(Text);
  HGLOBAL h = GlobalAlloc(GHND, bytes.size() + 1);
  if (!h) throw ERVOfficeConverterError("Out of memory for a converter's file name");
  std::copy(bytes.begin(), bytes.end(), static_cast<char*>(GlobalLock(h)));
  GlobalUnlock(h);
  return h;
}

std::string ModuleName() {
  char buf[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string("tavrelopad");
}

// Whether Name may say what the program runs: a plain file that no other user can change, nor
// the folders on its way or where its links lead (IsSafeFile). A list or a library that another
// user could have written is never taken.
// A list of converters is a few lines for each; one far larger is no list of converters.
constexpr std::uint64_t kMaxConverterListBytes = 1 << 20;

bool Trusted(const TRVUnicodeString& Name) {
  const std::string path = UnicodeToUtf8(Name);
  struct stat file {};
  return IsSafeFile(path) && ::stat(path.c_str(), &file) == 0 && S_ISREG(file.st_mode);
}

std::uint8_t Percent(long Value) { return static_cast<std::uint8_t>(std::clamp(Value, 0L, 100L)); }

// Everything one conversion holds, released in the reverse order whatever happens: the converter
// is told to finish when it was initialised, the library is freed, and the blocks.
struct TConversion {
  explicit TConversion(TRVOfficeCnvList* List) {
    if (CurrentList) throw ERVOfficeConverterError("Another conversion is running");
    CurrentList = List;
  }
  ~TConversion() {
    if (Initialised)
      if (auto uninit = reinterpret_cast<TRVCnvUninitConverter>(GetProcAddress(Library, "UninitConverter"))) uninit();
    if (Library) FreeLibrary(Library);
    for (HGLOBAL h : Blocks) GlobalFree(h);
    CurrentList = nullptr;
  }
  TConversion(const TConversion&) = delete;
  TConversion& operator=(const TConversion&) = delete;
  HGLOBAL Keep(HGLOBAL h) {
    Blocks.push_back(h);
    return h;
  }
  // Loads the library, initialises the converter and registers the program with it.
  void Start(TRVOfficeConverter* Owner, const TRVUnicodeString& Path, unsigned long RegisterFlags) {
    if (!Trusted(Path)) Fail(Owner, 1, "The converter library may be changed by other users");
    Library = LoadLibraryW(Path);
    if (!Library) Fail(Owner, 1, "The converter library could not be loaded");
    auto init = reinterpret_cast<TRVCnvInitConverter32>(GetProcAddress(Library, "InitConverter32"));
    if (!init) Fail(Owner, 2, "The converter has no InitConverter32");
    const std::string module = ModuleName();
    if (init(nullptr, module.c_str()) == 0) Fail(Owner, 3, "The converter could not be initialised");
    Initialised = true;
    if (auto reg = reinterpret_cast<TRVCnvRegisterApp>(GetProcAddress(Library, "RegisterApp")))
      if (RVCNV_HANDLE h = reg(RegisterFlags, RegAppData)) GlobalFree(static_cast<HGLOBAL>(h));
  }
  FARPROC Entry(TRVOfficeConverter* Owner, const char* Name) {
    FARPROC p = GetProcAddress(Library, Name);
    if (!p) Fail(Owner, 2, "The converter lacks an entry point");
    return p;
  }
  [[noreturn]] static void Fail(TRVOfficeConverter* Owner, int Code, const char* Why) {
    Owner->SetErrorCode(Code);
    throw ERVOfficeConverterError(Why);
  }

  HMODULE Library = nullptr;
  bool Initialised = false;
  std::vector<HGLOBAL> Blocks;
};

// A fresh folder only this user may enter (mkdtemp), removed with what is in it. Its name carries
// the process's number, so that the next start removes it when the program was killed before it
// could (RemoveStaleWorkFolders).
struct TExportFolder {
  TExportFolder() {
    std::string pattern = TemporaryFolderBase() + "/tavrelopad-export-" + std::to_string(::getpid()) + "-XXXXXX";
    if (!::mkdtemp(pattern.data())) throw ERVOfficeConverterError("No temporary folder for the converter");
    Name = pattern;
  }
  ~TExportFolder() {
    std::error_code ec;
    std::filesystem::remove_all(Name, ec);
  }
  TExportFolder(const TExportFolder&) = delete;
  TExportFolder& operator=(const TExportFolder&) = delete;
  std::string Name;
};

}  // namespace rvofficecnv_detail

// The callbacks the converters call; they find their list through CurrentList. Nothing may
// unwind through the converter's own frames, so a failure is kept and raised again after the
// converter returns.
struct TRVOfficeCnvCallbacks {
  static void Queue(TRVOfficeCnvList* L, int Percent) {
    {
      const std::lock_guard<std::mutex> hold(L->FProgressLock);
      L->FProgress.push_back(Percent);
    }
    WakeSynchronizeWaiters();
  }
  static bool Stopping(TRVOfficeCnvList* L) { return L->FStop || L->FOwner->Cancelled(); }
  static long Import(long cchBuff, long nPercent) {
    TRVOfficeCnvList* L = rvofficecnv_detail::CurrentList;
    if (!L || Stopping(L)) return -1;
    try {
      if (cchBuff > 0) {
        // The converter says how much of its buffer is RTF: never more than the buffer holds.
        if (static_cast<std::size_t>(cchBuff) > GlobalSize(L->hBuffer))
          throw ERVOfficeConverterError("The converter reported more RTF than its buffer holds");
        const void* p = GlobalLock(L->hBuffer);
        L->FStream->WriteBuffer(p, cchBuff);
        GlobalUnlock(L->hBuffer);
      }
      Queue(L, static_cast<int>(nPercent));
      return 0;
    } catch (...) {
      L->FCallbackError = std::current_exception();  // raised again by the conversion
      return -1;
    }
  }
  static long Export(long /*rgfOptions*/, long /*nReserved*/) {
    TRVOfficeCnvList* L = rvofficecnv_detail::CurrentList;
    if (!L || Stopping(L)) return -1;
    try {
      const std::int64_t left = L->FStream->GetSize() - L->FStream->GetPosition();
      const std::int64_t count =
          std::min<std::int64_t>({L->FStep, left, static_cast<std::int64_t>(GlobalSize(L->hBuffer))});
      if (count > 0) {
        void* p = GlobalLock(L->hBuffer);
        L->FStream->ReadBuffer(p, count);
        GlobalUnlock(L->hBuffer);
      }
      Queue(L, static_cast<int>((L->FStream->GetPosition() - L->FStart) * 100 / L->FSize));
      return static_cast<long>(std::max<std::int64_t>(count, 0));
    } catch (...) {
      L->FCallbackError = std::current_exception();  // raised again by the conversion
      return -1;
    }
  }
};

void TRVOfficeCnvList::RaiseProgress(int Percent) {
  if (FOnConverting) FOnConverting(FOwner, Percent);
  if (FViroZere && FViroZere->OnProgress)
    FViroZere->OnProgress(FViroZere, rvofficecnv_detail::CurrentDirection, rvpstgRunning,
                          rvofficecnv_detail::Percent(Percent));
}

short TRVOfficeCnvList::RunConverter(const std::function<short()>& Convert) {
  FStop = false;
  {
    const std::lock_guard<std::mutex> hold(FProgressLock);
    FProgress.clear();
  }
  std::atomic<bool> done{false};
  short result = 0;
  const auto convert = [&] {
    result = Convert();
    done = true;
    WakeSynchronizeWaiters();
  };
  // Off the main thread there are no window events to run, and where no thread can be started (the
  // memory is short) they wait: the converter runs there and then.
  std::thread worker;
  if (!IsMainThread() || !TryStartThread(worker, convert)) convert();
  std::exception_ptr eventError;
  // The events of the window system run meanwhile (at most a few milliseconds apart), and the
  // progress reported since is raised; a failing event stops the conversion and is raised again
  // once the converter has returned.
  auto raise = [&] {
    std::vector<int> taken;
    {
      const std::lock_guard<std::mutex> hold(FProgressLock);
      taken.swap(FProgress);
    }
    for (int percent : taken) {
      if (eventError) break;
      try {
        RaiseProgress(percent);
      } catch (...) {
        eventError = std::current_exception();
        FStop = true;
      }
    }
  };
  while (!done) {
    CheckSynchronize(15);
    raise();
    if (!done && !eventError) {
      try {
        ProcessMessages(0);
      } catch (...) {
        eventError = std::current_exception();
        FStop = true;
      }
    }
  }
  if (worker.joinable()) worker.join();
  raise();
  if (eventError) std::rethrow_exception(eventError);
  return result;
}

namespace rvofficecnv_detail {
std::vector<TRVUnicodeString>& ProgramLists() {
  static std::vector<TRVUnicodeString> lists;
  return lists;
}
}  // namespace rvofficecnv_detail

void RVAddOfficeConverterList(const TRVUnicodeString& Text) {
  auto& lists = rvofficecnv_detail::ProgramLists();
  if (std::find(lists.begin(), lists.end(), Text) == lists.end()) lists.push_back(Text);
}

std::vector<TRVUnicodeString> RVOfficeConverterSettingsFiles() {
  using namespace rvofficecnv_detail;
  const TRVUnicodeString tail = u"/tavrelopad/text-converters.ini";
  std::vector<TRVUnicodeString> files;
  // Only absolute folders count: a relative one would make the settings, and so the libraries
  // they name, depend on the folder the program was started in.
  auto absolute = [](const TRVUnicodeString& Dir) { return !Dir.empty() && Dir[0] == u'/'; };
  // The home folder from the password database when $HOME is unset.
  if (const std::string userDir = UserFolder("XDG_CONFIG_HOME", ".config"); !userDir.empty())
    files.push_back(Utf8ToUnicode(userDir) + tail);
  const TRVUnicodeString dirs = EnvOr("XDG_CONFIG_DIRS", "/etc/xdg");
  std::size_t start = 0;
  while (start <= dirs.size()) {
    const std::size_t colon = std::min(dirs.find(u':', start), dirs.size());
    const TRVUnicodeString dir = dirs.substr(start, colon - start);
    if (absolute(dir)) files.push_back(dir + tail);
    start = colon + 1;
  }
  return files;
}

namespace rvofficecnv_detail {

std::unique_ptr<TMemIniFile> IniOfText(const TRVUnicodeString& Text) {
  auto ini = std::make_unique<TMemIniFile>(u"");
  ini->SetText(Text);
  return ini;
}

// Appends the converters of the direction Prefix ("Import\\") that Ini lists to Items, a class
// listed before (Seen) once.
void AppendConverters(TMemIniFile& Ini, const TRVUnicodeString& Prefix, bool ExcludeHTML, bool ExcludeDocX,
                      std::set<TRVUnicodeString>& Seen, std::vector<std::unique_ptr<TRVOfficeConverterInfo>>& Items) {
  TStringList sections;
  Ini.ReadSections(sections);
  for (int i = 0; i < sections.Count(); ++i) {
    const TRVUnicodeString section = sections[i];
    if (section.size() <= Prefix.size() || !SameTextAscii(section.substr(0, Prefix.size()), Prefix)) continue;
    auto info = std::make_unique<TRVOfficeConverterInfo>();
    info->ClsName = section.substr(Prefix.size());
    if (Seen.count(info->ClsName)) continue;
    TStringList keys;
    Ini.ReadSection(section, keys);
    auto has = [&](const char16_t* key) { return keys.IndexOf(key) >= 0; };
    if (!has(u"Name") || !has(u"Path") || !has(u"Extensions")) continue;
    info->Name = Ini.ReadString(section, u"Name", u"");
    info->Path = Ini.ReadString(section, u"Path", u"");
    const TRVUnicodeString extensions = Ini.ReadString(section, u"Extensions", u"");
    const TRVUnicodeString library = FileNameOnly(info->Path);
    if (ExcludeHTML && SameTextAscii(library, u"HTML32.CNV")) continue;
    if (ExcludeDocX && SameTextAscii(extensions, u"docx") && SameTextAscii(library, u"wordcnvpxy.cnv")) continue;
    info->Path = ExpandCommonFiles(info->Path);
    info->Filter = MakeFilter(extensions);
    Seen.insert(info->ClsName);
    Items.push_back(std::move(info));
  }
}

}  // namespace rvofficecnv_detail

std::vector<std::unique_ptr<TRVOfficeConverterInfo>> RVReadOfficeConverterList(const TRVUnicodeString& Text,
                                                                               const TRVUnicodeString& RegPath,
                                                                               bool ExcludeHTML, bool ExcludeDocX) {
  using namespace rvofficecnv_detail;
  std::vector<std::unique_ptr<TRVOfficeConverterInfo>> items;
  std::set<TRVUnicodeString> seen;
  AppendConverters(*IniOfText(Text), RegPath + u"\\", ExcludeHTML, ExcludeDocX, seen, items);
  return items;
}

TRVOfficeCnvList::TRVOfficeCnvList(const TRVUnicodeString& RegPath, TRVOfficeConverter* Owner, bool ExcludeHTML,
                                   bool ExcludeDocX)
    : FOwner(Owner) {
  using namespace rvofficecnv_detail;
  std::vector<std::unique_ptr<TMemIniFile>> lists;
  for (const TRVUnicodeString& file : RVOfficeConverterSettingsFiles()) {
    // A list that someone else may write lists nothing: it names the libraries the program loads.
    // It is read as the settings are: a pipe at the name is not waited on, and a list that is no
    // plain file or is too large is set aside when it is the user's own (told once) and lists
    // nothing.
    const std::string path = UnicodeToUtf8(file);
    std::string bytes;
    if (ReadOwnFile(path, kMaxConverterListBytes, bytes).Result != TFileRead::Read) continue;
    auto ini = std::make_unique<TMemIniFile>(u"");
    ini->LoadFromBytes(bytes);
    lists.push_back(std::move(ini));
  }
  for (const TRVUnicodeString& text : ProgramLists()) lists.push_back(IniOfText(text));
  std::set<TRVUnicodeString> seen;
  for (const auto& ini : lists) AppendConverters(*ini, RegPath + u"\\", ExcludeHTML, ExcludeDocX, seen, FItems);
}

TRVOfficeCnvList::~TRVOfficeCnvList() = default;

TRVUnicodeString TRVOfficeCnvList::GetFilter(bool IncludeExtensions) const {
  TRVUnicodeString result;
  for (const auto& c : FItems) {
    if (!result.empty()) result += u'|';
    result += IncludeExtensions ? c->Name + u" (" + c->Filter + u")|" + c->Filter : c->Name + u"|" + c->Filter;
  }
  return result;
}

void TRVOfficeCnvList::ImportRTF(const TRVUnicodeString& FileName, int Index) {
  using namespace rvofficecnv_detail;
  TRVOfficeConverterInfo* info = Items(Index);
  TConversion c(this);
  FStream->Clear();
  FCallbackError = nullptr;
  HGLOBAL file = c.Keep(NameBlock(FileName));
  hBuffer = c.Keep(GlobalAlloc(GHND, 4096));
  if (!hBuffer) throw ERVOfficeConverterError("Out of memory for the converter's buffer");
  c.Start(FOwner, info->Path, FOwner->PreviewMode ? 4 : 0);
  auto convert = reinterpret_cast<TRVCnvForeignToRtf32>(c.Entry(FOwner, "ForeignToRtf32"));
  CurrentDirection = rvloConvertImport;
  HGLOBAL buffer = hBuffer;
  const short r =
      RunConverter([&] { return convert(file, nullptr, buffer, nullptr, nullptr, &TRVOfficeCnvCallbacks::Import); });
  hBuffer = nullptr;
  if (FCallbackError) std::rethrow_exception(std::exchange(FCallbackError, nullptr));
  FOwner->SetErrorCode(r);
  if (r != 0) throw ERVOfficeConverterError("The converter failed");
}

void TRVOfficeCnvList::ExportRTF(const TRVUnicodeString& FileName, int Index) {
  using namespace rvofficecnv_detail;
  TRVOfficeConverterInfo* info = Items(Index);
  TConversion c(this);
  FStart = FStream->GetPosition();
  FSize = FStream->GetSize() - FStart;
  // No RTF means nothing was written: a failure, not an empty file reported as saved.
  if (FSize <= 0) throw ERVOfficeConverterError("There is no RTF to export");
  FStep = std::min<std::int64_t>(4096, FSize);
  if (FOnConverting) FOnConverting(FOwner, 0);
  FCallbackError = nullptr;
  // The converter writes into a folder of our own, under the target's name (converters choose
  // the format by the extension); its file then replaces the target through the safe save.
  const TExportFolder folder;
  const std::string written = folder.Name + "/" + UnicodeToUtf8(FileNameOnly(RVSaveTargetOf(FileName)));
  HGLOBAL file = c.Keep(NameBlock(Utf8ToUnicode(written)));
  HGLOBAL cls = c.Keep(NameBlock(info->ClsName));
  hBuffer = c.Keep(GlobalAlloc(GHND, static_cast<std::size_t>(FStep)));
  if (!hBuffer) throw ERVOfficeConverterError("Out of memory for the converter's buffer");
  c.Start(FOwner, info->Path, 0);
  auto convert = reinterpret_cast<TRVCnvRtfToForeign32>(c.Entry(FOwner, "RtfToForeign32"));
  CurrentDirection = rvloConvertExport;
  HGLOBAL buffer = hBuffer;
  const short r = RunConverter([&] { return convert(file, nullptr, buffer, cls, &TRVOfficeCnvCallbacks::Export); });
  hBuffer = nullptr;
  if (FCallbackError) std::rethrow_exception(std::exchange(FCallbackError, nullptr));
  FOwner->SetErrorCode(r);
  if (r != 0) throw ERVOfficeConverterError("The converter failed");
  std::ifstream in(written, std::ios::binary);
  if (!in) TConversion::Fail(FOwner, 4, "The converter wrote no file");
  const bool saved = RVSaveFileSafely(FileName, [&](TStream* Out) {
    char buf[65536];
    while (in.read(buf, sizeof buf) || in.gcount() > 0)
      if (Out->Write(buf, in.gcount()) != in.gcount()) return false;
    return !in.bad();
  });
  if (!saved) TConversion::Fail(FOwner, 4, "The converted file could not be saved");
}

TRVOfficeConverter::TRVOfficeConverter(TComponent* AOwner) : TComponent(AOwner) {}
TRVOfficeConverter::~TRVOfficeConverter() = default;

TRVOfficeCnvList* TRVOfficeConverter::ImportConverters() {
  if (!FImportConverters)
    FImportConverters = std::make_unique<TRVOfficeCnvList>(u"Import", this, FExcludeHTMLImportConverter,
                                                           FExcludeDocXImportConverter);
  return FImportConverters.get();
}

TRVOfficeCnvList* TRVOfficeConverter::ExportConverters() {
  if (!FExportConverters)
    FExportConverters = std::make_unique<TRVOfficeCnvList>(u"Export", this, FExcludeHTMLExportConverter,
                                                           FExcludeDocXExportConverter);
  return FExportConverters.get();
}

TRVUnicodeString TRVOfficeConverter::GetImportFilter() { return ImportConverters()->GetFilter(ExtensionsInFilter); }
TRVUnicodeString TRVOfficeConverter::GetExportFilter() { return ExportConverters()->GetFilter(ExtensionsInFilter); }

namespace rvofficecnv_detail {
// Runs one list conversion: a failed conversion, a stream or memory error answers false.
template <class F>
bool Run(TRVOfficeCnvList* List, int Index, TMemoryStream* Stream, const TConvertingEvent& OnConverting, F&& f) {
  if (Index < 0 || Index >= List->Count()) return false;
  List->Prepare(Stream, OnConverting);
  try {
    f();
  } catch (const ERVOfficeConverterError&) {
    return false;
  } catch (...) {
    RVRethrowUnlessDataError();
    return false;
  }
  return true;
}

// The converter whose conversion runs (another is refused meanwhile).
TRVOfficeConverter* RunningConverter = nullptr;

// Marks the owner as converting for the time of one conversion, with no stop asked yet; its end
// is told to the owner's handler.
struct TConvertingMark {
  TConvertingMark(TRVOfficeConverter* Owner, bool& Converting, std::atomic<bool>& Cancelled)
      : FOwner(Owner), FConverting(Converting) {
    FConverting = true;
    Cancelled = false;
    RunningConverter = Owner;
  }
  ~TConvertingMark() {
    FConverting = false;
    RunningConverter = nullptr;
    if (FOwner->OnConversionEnded) FOwner->OnConversionEnded();
  }
  TConvertingMark(const TConvertingMark&) = delete;
  TConvertingMark& operator=(const TConvertingMark&) = delete;
  TRVOfficeConverter* FOwner;
  bool& FConverting;
};
}  // namespace rvofficecnv_detail

bool TRVOfficeConverter::ImportRTF(const TRVUnicodeString& FileName, int ConverterIndex) {
  // One conversion at a time: another asked for while one runs (from the events run meanwhile)
  // fails, says so, and leaves the running one alone.
  if (AnyConverting()) {
    FErrorCode = BusyErrorCode;
    return false;
  }
  FErrorCode = 0;
  TRVOfficeCnvList* list = ImportConverters();
  const rvofficecnv_detail::TConvertingMark mark(this, FConverting, FCancelled);
  return rvofficecnv_detail::Run(list, ConverterIndex, &FStream, OnConverting,
                                 [&] { list->ImportRTF(FileName, ConverterIndex); });
}

bool TRVOfficeConverter::ExportRTF(const TRVUnicodeString& FileName, int ConverterIndex) {
  // One conversion at a time: another asked for while one runs (from the events run meanwhile)
  // fails, says so, and leaves the running one alone.
  if (AnyConverting()) {
    FErrorCode = BusyErrorCode;
    return false;
  }
  FErrorCode = 0;
  TRVOfficeCnvList* list = ExportConverters();
  const rvofficecnv_detail::TConvertingMark mark(this, FConverting, FCancelled);
  return rvofficecnv_detail::Run(list, ConverterIndex, &FStream, OnConverting,
                                 [&] { list->ExportRTF(FileName, ConverterIndex); });
}

bool TRVOfficeConverter::AnyConverting() { return rvofficecnv_detail::RunningConverter != nullptr; }

void TRVOfficeConverter::CancelRunning() {
  if (TRVOfficeConverter* running = rvofficecnv_detail::RunningConverter) running->Cancel();
}

bool TRVOfficeConverter::ImportRV(const TRVUnicodeString& FileName, TCustomViroZere* rv, int ConverterIndex) {
  if (AnyConverting()) {
    FErrorCode = BusyErrorCode;
    return false;
  }
  FErrorCode = 0;
  TRVOfficeCnvList* list = ImportConverters();
  list->FViroZere = rv;
  // The window runs while the suite converts, and a format of the empty document meanwhile gives
  // it the empty line every formatted document holds. A document empty when the import began is
  // read whole, not after that line (which would open it with an empty line and read it as an
  // insertion, without its document settings).
  const bool wasEmpty = rv->GetItemCount() == 0;
  if (rv->OnProgress) rv->OnProgress(rv, rvloConvertImport, rvpstgStarting, 0);
  bool ok = ImportRTF(FileName, ConverterIndex);
  if (rv->OnProgress) rv->OnProgress(rv, rvloConvertImport, rvpstgEnding, 0);
  list->FViroZere = nullptr;
  if (ok) {
    if (wasEmpty && rv->GetItemCount() > 0 && rv->GetRVData()->IsEmpty()) rv->Clear();
    FStream.SetPosition(0);
    ok = rv->LoadRTFFromStream(&FStream);
  }
  FStream.Clear();
  return ok;
}

bool TRVOfficeConverter::ExportRV(const TRVUnicodeString& FileName, TCustomViroZere* rv, int ConverterIndex) {
  if (AnyConverting()) {
    FErrorCode = BusyErrorCode;
    return false;
  }
  FErrorCode = 0;
  FStream.Clear();
  if (!rv->SaveRTFToStream(&FStream, /*SelectionOnly=*/false)) {
    FStream.Clear();
    return false;
  }
  FStream.SetPosition(0);
  TRVOfficeCnvList* list = ExportConverters();
  list->FViroZere = rv;
  if (rv->OnProgress) rv->OnProgress(rv, rvloConvertExport, rvpstgStarting, 0);
  const bool ok = ExportRTF(FileName, ConverterIndex);
  if (rv->OnProgress) rv->OnProgress(rv, rvloConvertExport, rvpstgEnding, 0);
  list->FViroZere = nullptr;
  FStream.Clear();
  return ok;
}

void TRVOfficeConverter::SetExcludeHTMLImportConverter(bool Value) {
  if (Value == FExcludeHTMLImportConverter) return;
  FExcludeHTMLImportConverter = Value;
  FImportConverters.reset();
}

void TRVOfficeConverter::SetExcludeHTMLExportConverter(bool Value) {
  if (Value == FExcludeHTMLExportConverter) return;
  FExcludeHTMLExportConverter = Value;
  FExportConverters.reset();
}

void TRVOfficeConverter::SetExcludeDocXImportConverter(bool Value) {
  if (Value == FExcludeDocXImportConverter) return;
  FExcludeDocXImportConverter = Value;
  FImportConverters.reset();
}

void TRVOfficeConverter::SetExcludeDocXExportConverter(bool Value) {
  if (Value == FExcludeDocXExportConverter) return;
  FExcludeDocXExportConverter = Value;
  FExportConverters.reset();
}
