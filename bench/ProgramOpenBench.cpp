// The program itself, timed and measured from outside as a person starts it (each run a process of
// its own, with its settings already written and the file cache warm):
// - BM_ProgramOpenRTF: `tavrelopad FILE.rtf` with the generated 300-page RTF (about 3 MB), from the
//   start of its main to the first page of the document drawn (TAVRELOPAD_STARTUP_TIMING); the
//   program opens the command line's files once its empty window is painted (at the latest 120 ms
//   after it is shown), and loads its spelling dictionaries only after that first page;
// - BM_ProgramOpenRTF_TextEditPeer: the peer, a minimal toolkit program reading the same text and
//   styles as HTML into the toolkit's rich-text widget in a window of the same size, from the start
//   of its main to the end of the widget's first paint (bench/peers/TextEditStartPeer.cpp);
// - BM_ProgramResidentMemory: the program's resident memory with one empty tab and with ten tabs of
//   the same document (the path given ten times), each once the command line was handled; per tab
//   against the engine's own figure for one document: the page-layout editor holding the document,
//   laid out and its first screen painted, in a process of its own, less that process without it.
// Run offscreen (QT_QPA_PLATFORM=offscreen): the programs started here inherit it, and the engine's
// figure is taken in a forked child, which must not share a window-system connection.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "PageEditorBench.h"
#include "ToolkitDocCopy.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Where the runs keep their files: the sample as RTF and as HTML, the program's settings.
const fs::path& Folder() {
  static const fs::path dir = [] {
    const fs::path d = fs::temp_directory_path() / ("tavrelo-program-bench-" + std::to_string(getpid()));
    fs::create_directories(d / "config");
    { std::ofstream(d / "generated.rtf", std::ios::binary) << Sample(); }
    TForm form(nullptr);
    form.SetBounds(0, 0, 1000, 800);
    auto* srv = new TSViroZereEdit(&form);
    srv->SetParent(&form);
    OpenRTFInPageEditor(form, *srv, Sample());
    TCustomViroZereEdit* e = srv->GetViroZereEdit();
    const std::u16string html = ToolkitHtmlOf(*e->GetRVData(), *e->GetStyle());
    std::ofstream(d / "generated.html", std::ios::binary) << UnicodeToUtf8(UnicodeString(html));
    return d;
  }();
  // The folder goes when the program ends; each run makes its own.
  static const struct TRemovedAtExit {
    fs::path Dir;
    ~TRemovedAtExit() {
      std::error_code ec;
      fs::remove_all(Dir, ec);
    }
  } removed{dir};
  return dir;
}

// A program started with extra environment, its standard error readable from Err.
struct TChild {
  pid_t Pid = -1;
  int Err = -1;
  std::string Seen;
  fs::path Runtime;

  TChild(const std::vector<std::string>& Args, const std::vector<std::string>& Env) {
    char runtime[] = "/tmp/tavrelo-bench-rt-XXXXXX";
    if (::mkdtemp(runtime)) Runtime = runtime;
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    env.push_back("XDG_RUNTIME_DIR=" + Runtime.string());
    env.push_back("XDG_CONFIG_HOME=" + (Folder() / "config").string());
    env.push_back("XDG_CACHE_HOME=" + (Folder() / "cache").string());
    for (const std::string& e : Env) env.push_back(e);
    std::vector<char*> argv, envp;
    for (const std::string& a : Args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 2);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (::posix_spawn(&Pid, Args[0].c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) Pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    Err = fds[0];
  }
  ~TChild() {
    if (Pid > 0) {
      ::kill(Pid, SIGTERM);
      const auto end = Clock::now() + std::chrono::seconds(10);
      int status = 0;
      while (::waitpid(Pid, &status, WNOHANG) == 0) {
        if (Clock::now() > end) {
          ::kill(Pid, SIGKILL);
          ::waitpid(Pid, &status, 0);
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
    if (Err >= 0) ::close(Err);
    if (!Runtime.empty()) fs::remove_all(Runtime);
  }
  // The milliseconds the first line of standard error holding Marker gives after "after "; -1 when
  // none came within Seconds.
  double MillisecondsOf(const std::string& Marker, double Seconds) {
    const auto end = Clock::now() + std::chrono::duration<double>(Seconds);
    for (;;) {
      for (std::size_t at = Seen.find(Marker); at != std::string::npos;) {
        const std::size_t line = Seen.find('\n', at);
        if (line == std::string::npos) break;
        const std::size_t after = Seen.rfind("after ", line);
        return after != std::string::npos && after > at ? std::atof(Seen.c_str() + after + 6) : -1;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
      if (left <= 0) return -1;
      pollfd p{Err, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
      char buf[4096];
      const ssize_t n = ::read(Err, buf, sizeof buf);
      if (n <= 0) return -1;
      Seen.append(buf, static_cast<std::size_t>(n));
    }
  }
  double ResidentBytes() const {
    std::ifstream f("/proc/" + std::to_string(Pid) + "/status");
    std::string line;
    while (std::getline(f, line))
      if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) * 1024;
    return 0;
  }
};

std::string ReadAll(const fs::path& P) {
  std::ifstream in(P, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void BM_ProgramOpenRTF(benchmark::State& state) {
  const std::string rtf = (Folder() / "generated.rtf").string();
  for (auto _ : state) {
    TChild program({TAVRELO_PROGRAM, rtf}, {"TAVRELOPAD_STARTUP_TIMING=1"});
    const double ms = program.MillisecondsOf("first page of", 120);
    if (ms < 0) return state.SkipWithError(("the document was not painted: " + program.Seen).c_str());
    state.SetIterationTime(ms / 1000);
  }
}

void BM_ProgramOpenRTF_TextEditPeer(benchmark::State& state) {
  const std::string html = (Folder() / "generated.html").string();
  for (auto _ : state) {
    TChild peer({TAVRELO_TEXTEDIT_PEER, html}, {});
    const double ms = peer.MillisecondsOf("first page painted", 120);
    if (ms < 0) return state.SkipWithError(("the peer did not paint: " + peer.Seen).c_str());
    state.SetIterationTime(ms / 1000);
  }
}

double OwnResidentBytes() {
  std::ifstream f("/proc/self/status");
  std::string line;
  while (std::getline(f, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) * 1024;
  return 0;
}

// Body run in a forked child; what it answers comes back.
template <typename Body>
double InChild(Body body) {
  int fds[2];
  if (pipe(fds) != 0) return 0;
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    const double v = body();
    if (write(fds[1], &v, sizeof v) != sizeof v) _exit(1);
    _exit(0);
  }
  close(fds[1]);
  double v = 0;
  if (pid < 0 || read(fds[0], &v, sizeof v) != sizeof v) v = 0;
  close(fds[0]);
  if (pid > 0) waitpid(pid, nullptr, 0);
  return v;
}

// The program's resident memory once the command line of Paths was handled (its state file
// written) and the window has settled.
double ProgramResident(const std::vector<std::string>& Paths, std::size_t Tabs) {
  const fs::path stateFile = Folder() / "state";
  fs::remove(stateFile);
  std::vector<std::string> args{TAVRELO_PROGRAM};
  args.insert(args.end(), Paths.begin(), Paths.end());
  TChild program(args, {"TAVRELOPAD_STATE_FILE=" + stateFile.string()});
  const std::string want = "tabs=" + std::to_string(Tabs) + " ";
  const auto end = Clock::now() + std::chrono::seconds(300);
  while (ReadAll(stateFile).rfind(want, 0) != 0) {
    if (Clock::now() > end) return 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  std::this_thread::sleep_for(std::chrono::seconds(2));
  return program.ResidentBytes();
}

void BM_ProgramResidentMemory(benchmark::State& state) {
  const std::string rtf = (Folder() / "generated.rtf").string();
  double empty = 0, ten = 0, engineDoc = 0;
  for (auto _ : state) {
    empty = ProgramResident({}, 1);
    ten = ProgramResident(std::vector<std::string>(10, rtf), 10);
    const double without = InChild([] {
      malloc_trim(0);
      return OwnResidentBytes();
    });
    const double with = InChild([] {
      {
        auto form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 1000, 800);
        auto* srv = new TSViroZereEdit(form.get());
        srv->SetParent(form.get());
        srv->SetBounds(0, 0, form->GetClientWidth(), form->GetClientHeight());
        OpenRTFInPageEditor(*form, *srv, Sample());
        srv->UpdateRect(srv->Pages.ClientRect);
        srv->bClientRect->Flush();
        malloc_trim(0);
        return OwnResidentBytes();
      }
    });
    engineDoc = with - without;
  }
  if (empty <= 0 || ten <= 0) return state.SkipWithError("the program did not report its tabs");
  const double perTab = (ten - empty) / 10;
  state.counters["empty_MB"] = empty / 1e6;
  state.counters["ten_tabs_MB"] = ten / 1e6;
  state.counters["per_tab_MB"] = perTab / 1e6;
  state.counters["engine_doc_MB"] = engineDoc / 1e6;
  state.counters["ratio"] = engineDoc > 0 ? perTab / engineDoc : 0;
}

}  // namespace

BENCHMARK(BM_ProgramOpenRTF)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProgramOpenRTF_TextEditPeer)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProgramResidentMemory)->Iterations(1)->Unit(benchmark::kMillisecond);
