// The hand-over from one program of the suite to the next: from the Enter that starts
// the next program to its first complete frame, on a pseudo-terminal that answers the
// backend's questions as xterm does. The suite's way (the terminal kept as it is, the
// next frame sent as a difference) beside the way every start went before (the
// terminal given back, then taken afresh and drawn whole), in the same run.
//
// This binary is also the next program: started with KARV_BENCH_PLAY_NEXT set, it takes
// the terminal, shows its frame and ends at the next key.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/real/real_devices.h"
#include "platform/terminal/terminal_console.h"

namespace karv::term {
namespace {

constexpr char kPlayNext[] = "KARV_BENCH_PLAY_NEXT";
constexpr char kFirstMark[] = "FIRST PROGRAM READY";
constexpr char kSecondMark[] = "SECOND PROGRAM READY";
constexpr char kCursorShown[] = "\x1b[?25h";

// A screen like the suite's menus, with a line that tells the two programs apart.
void DrawScreen(Console& s, const char* mark, uint8_t ground) {
  s.Clear(ground);
  s.Write(2, 20, "\xC9" + std::string(38, '\xCD') + "\xBB", 63);
  s.Write(3, 20, "\xBA      KARV++ 2.0 - RECONFIGURE PROGRAM \xBA", 63);
  s.Write(4, 20, "\xC8" + std::string(38, '\xCD') + "\xBC", 63);
  for (int i = 0; i < 9; ++i) {
    s.Write(6 + i * 2, 8, "Selection number " + std::to_string(i + 1) + ". ", 14);
    s.Write(6 + i * 2, 44, "Settings group " + std::to_string(i + 10) + ". ", 15);
  }
  s.Write(24, 30, mark, 112);
  s.Write(25, 1, " F1 = Previous Menu \xB3" + std::string(38, ' ') + "\xB3 F10 = Exit Program ",
          112);
  s.Cursor() = CursorState{20, 36, true, 6, 7};
}

[[maybe_unused]] const bool kPlaysNext = [] {
  if (std::getenv(kPlayNext) == nullptr) return false;
  {
    TerminalConsole console(TerminalConfigFromEnvironment());
    std::string error;
    if (!console.Take(error)) _exit(90);
    DrawScreen(console, kSecondMark, 31);
    console.ReadKey();
  }
  _exit(0);
}();

// The bench's side of the pseudo-terminal: reads what the programs send and answers
// the cursor-style and device-attribute questions at once, as a terminal does.
class Terminal {
 public:
  explicit Terminal(int master) : master_(master) {}

  // Reads until `mark` has come and the cursor has been shown after it; false when
  // nothing comes for two seconds.
  bool ReadFrame(std::string_view mark) {
    for (;;) {
      const size_t at = seen_.find(mark);
      if (at != std::string::npos && seen_.find(kCursorShown, at) != std::string::npos) return true;
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 2000) <= 0) return false;
      char buf[8192];
      const ssize_t r = read(master_, buf, sizeof buf);
      if (r <= 0) return false;
      seen_.append(buf, static_cast<size_t>(r));
      Answer();
    }
  }
  void Type(std::string_view bytes) {
    if (write(master_, bytes.data(), bytes.size()) < 0) return;
  }
  void Forget() {
    seen_.clear();
    answered_ = 0;
  }
  size_t Bytes() const { return seen_.size(); }
  // The alternate screen was left: the shell's screen showed between the two frames.
  bool LeftAlternateScreen() const { return seen_.find("\x1b[?1049l") != std::string::npos; }

 private:
  void Answer() {
    for (size_t at; (at = seen_.find("\x1bP$q q\x1b\\", answered_)) != std::string::npos;) {
      Type("\x1bP1$r2 q\x1b\\");
      answered_ = at + 1;
    }
    for (size_t at; (at = seen_.find("\x1b[c", answered_)) != std::string::npos;) {
      Type("\x1b[?62;22c");
      answered_ = at + 1;
    }
  }

  int master_;
  std::string seen_;
  size_t answered_ = 0;
};

// One hand-over: the first program is started and shows its frame; then the clock runs
// from Enter to the next program's first complete frame.
void HandOver(benchmark::State& state, bool keep) {
  namespace fs = std::filesystem;
  const fs::path dir =
      fs::temp_directory_path() / ("karv-handover-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  fs::remove(dir / "NEXT.EXE");
  fs::create_symlink(fs::read_symlink("/proc/self/exe"), dir / "NEXT.EXE");
  size_t bytes = 0;
  bool flashed = false;
  for (auto _ : state) {
    int master = -1;
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    const pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
    if (pid < 0) return state.SkipWithError("no pseudo-terminal");
    if (pid == 0) {
      setenv(kPlayNext, "1", 1);
      setenv("TERM", "xterm", 1);
      if (chdir(dir.c_str()) != 0) _exit(91);
      TerminalConsole console(TerminalConfigFromEnvironment());
      std::string error;
      if (!console.Take(error)) _exit(90);
      auto launcher =
          keep
              ? MakeLauncher(TerminalHandOff{[&] { return console.HandOver(); },
                                             [&] { console.Release(); }, [&] { console.Retake(); }})
              : MakeLauncher([&] { console.Release(); }, [&] { console.Retake(); });
      DrawScreen(console, kFirstMark, 23);
      console.ReadKey();
      launcher->Start("NEXT.EXE");
      _exit(92);
    }
    Terminal terminal(master);
    if (!terminal.ReadFrame(kFirstMark)) return state.SkipWithError("no first frame");
    terminal.Forget();
    const auto start = std::chrono::steady_clock::now();
    terminal.Type("\r");
    const bool shown = terminal.ReadFrame(kSecondMark);
    const auto end = std::chrono::steady_clock::now();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    bytes = terminal.Bytes();
    flashed = terminal.LeftAlternateScreen();
    terminal.Type("q");
    int status = 0;
    waitpid(pid, &status, 0);
    close(master);
    if (!shown) return state.SkipWithError("no frame from the next program");
  }
  state.counters["bytes"] = static_cast<double>(bytes);
  state.counters["shell_screen_shown"] = flashed ? 1 : 0;
  fs::remove_all(dir);
}

void BM_HandOver_KeptAsItIs(benchmark::State& state) {
  HandOver(state, true);
}
BENCHMARK(BM_HandOver_KeptAsItIs)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_HandOver_GivenBackAndTakenAfresh(benchmark::State& state) {
  HandOver(state, false);
}
BENCHMARK(BM_HandOver_GivenBackAndTakenAfresh)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace karv::term

BENCHMARK_MAIN();
