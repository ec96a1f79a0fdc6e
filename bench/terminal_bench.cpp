// The diffing renderer beside a naive full redraw of the same screens: bytes for a
// whole menu screen, bytes for one typed digit, and the time from taking a terminal to
// its first complete frame (on a pseudo-terminal, read back by a reader thread).
#include <benchmark/benchmark.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

#include "platform/console.h"
#include "platform/terminal/cp437.h"
#include "platform/terminal/renderer.h"
#include "platform/terminal/terminal_console.h"

namespace karv::term {
namespace {

struct Screen : Console {
  bool InputWaiting() override { return false; }
  void Present() override {}
  KeyInput NextInput() override { return {}; }
};

// A box line: left corner, n fill characters, right corner.
std::string Line(char left, char fill, int n, char right) {
  std::string s(1, left);
  s.append(static_cast<size_t>(n), fill);
  s += right;
  return s;
}

// A screen like the main menu: blue ground, a title box, two columns of selections, a
// message box, the key bar.
void DrawMenu(Console& s) {
  s.Clear(31);
  s.Write(2, 20, Line('\xC9', '\xCD', 38, '\xBB'), 63);
  s.Write(3, 20, "\xBA", 63);
  s.Write(3, 21, "      KARV++ 2.0 - RECONFIGURE PROGRAM", 112);
  s.Write(3, 59, "\xBA", 63);
  s.Write(4, 20, Line('\xC8', '\xCD', 38, '\xBC'), 63);
  for (int i = 0; i < 9; ++i) {
    s.Write(6 + i * 2, 8, "Selection number " + std::to_string(i + 1) + ". ", 14);
    s.Write(6 + i * 2, 44, "Settings group " + std::to_string(i + 10) + ". ", 15);
  }
  s.Write(19, 16, Line('\xC9', '\xCD', 46, '\xBB'), 79);
  s.Write(20, 16, Line('\xBA', ' ', 46, '\xBA'), 79);
  s.Write(20, 18, " Enter Selection: ", 112);
  s.Write(21, 16, Line('\xC8', '\xCD', 46, '\xBC'), 79);
  s.Write(25, 1, " F1 = Previous Menu " + Line('\xB3', ' ', 38, '\xB3') + " F10 = Exit Program ",
          112);
}

ScreenCells MenuCells() {
  Screen s;
  DrawMenu(s);
  return s.Cells();
}

CursorState FieldCursor(int col) {
  CursorState c;
  c.row = 20;
  c.col = col;
  return c;
}

// The peer: every frame clears and writes every cell, a colour code at each change of
// attribute, a cursor move per row.
std::string NaiveFrame(const ScreenCells& cells, const CursorState& cursor) {
  std::string out = "\x1b[0m\x1b[2J";
  int attr = -1;
  for (int r = 0; r < kScreenRows; ++r) {
    out += "\x1b[" + std::to_string(r + 1) + ";1H";
    for (int c = 0; c < kScreenCols; ++c) {
      const Cell& cell = cells[static_cast<size_t>(r * kScreenCols + c)];
      if (cell.attr != attr) out += SgrFor(-1, cell.attr);
      attr = cell.attr;
      out += Cp437Glyph(cell.ch);
    }
  }
  out += "\x1b[" + std::to_string(cursor.row) + ";" + std::to_string(cursor.col) + "H";
  out += cursor.visible ? "\x1b[3 q\x1b[?25h" : "\x1b[?25l";
  return out;
}

void BM_MenuScreen_Diff(benchmark::State& state) {
  ScreenCells menu = MenuCells();
  size_t bytes = 0;
  for (auto _ : state) {
    TerminalView view;
    Invalidate(view, 25, 80);
    std::string out = RenderFrame(view, menu, FieldCursor(36));
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_MenuScreen_Diff);

void BM_MenuScreen_Naive(benchmark::State& state) {
  ScreenCells menu = MenuCells();
  size_t bytes = 0;
  for (auto _ : state) {
    std::string out = NaiveFrame(menu, FieldCursor(36));
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_MenuScreen_Naive);

// The menu drawn over the cleared blue screen that came before it.
void BM_MenuOverBlankScreen_Diff(benchmark::State& state) {
  ScreenCells blank;
  blank.fill(Cell{' ', 31});
  ScreenCells menu = MenuCells();
  size_t bytes = 0;
  for (auto _ : state) {
    TerminalView view;
    Invalidate(view, 25, 80);
    RenderFrame(view, blank, FieldCursor(1));
    std::string out = RenderFrame(view, menu, FieldCursor(36));
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_MenuOverBlankScreen_Diff);

// One digit typed into the selection field: one cell changes, the cursor moves on.
void BM_TypedDigit_Diff(benchmark::State& state) {
  ScreenCells menu = MenuCells();
  ScreenCells typed = menu;
  typed[19 * 80 + 35] = Cell{'7', 15};
  size_t bytes = 0;
  TerminalView view;
  Invalidate(view, 25, 80);
  RenderFrame(view, menu, FieldCursor(36));
  for (auto _ : state) {
    TerminalView v = view;
    std::string out = RenderFrame(v, typed, FieldCursor(37));
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_TypedDigit_Diff);

void BM_TypedDigit_Naive(benchmark::State& state) {
  ScreenCells typed = MenuCells();
  typed[19 * 80 + 35] = Cell{'7', 15};
  size_t bytes = 0;
  for (auto _ : state) {
    std::string out = NaiveFrame(typed, FieldCursor(37));
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_TypedDigit_Naive);

// A pseudo-terminal whose master side a thread reads until the frame's last bytes.
class PtyReader {
 public:
  PtyReader() {
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    ok_ = openpty(&master_, &slave_, nullptr, nullptr, &ws) == 0;
  }
  ~PtyReader() {
    if (ok_) close(master_), close(slave_);
  }
  bool ok() const { return ok_; }
  int slave() const { return slave_; }

  // Starts reading until `end` has been seen; Join returns the bytes read.
  void Start(std::string end) {
    seen_.clear();
    thread_ = std::thread([this, end] {
      char buf[8192];
      while (seen_.find(end) == std::string::npos) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, 2000) <= 0) break;
        ssize_t r = read(master_, buf, sizeof buf);
        if (r <= 0) break;
        seen_.append(buf, static_cast<size_t>(r));
      }
    });
  }
  size_t Join() {
    thread_.join();
    return seen_.size();
  }

 private:
  bool ok_ = false;
  int master_ = -1, slave_ = -1;
  std::string seen_;
  std::thread thread_;
};

void BM_FirstFrameOnPty_Diff(benchmark::State& state) {
  PtyReader pty;
  if (!pty.ok()) return state.SkipWithError("no pseudo-terminal");
  size_t bytes = 0;
  for (auto _ : state) {
    pty.Start("\x1b[?25h");
    // The pty answers no questions: the cursor style is not asked.
    TerminalConsole console(TerminalConfig{pty.slave(), pty.slave(), "xterm", "", 50, 0, ""});
    std::string error;
    if (!console.Take(error)) return state.SkipWithError(error.c_str());
    DrawMenu(console);
    console.Cursor() = FieldCursor(36);
    console.Present();
    bytes = pty.Join();
    state.PauseTiming();
    console.Release();
    state.ResumeTiming();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FirstFrameOnPty_Diff)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_FirstFrameOnPty_Naive(benchmark::State& state) {
  PtyReader pty;
  if (!pty.ok()) return state.SkipWithError("no pseudo-terminal");
  termios saved{};
  tcgetattr(pty.slave(), &saved);
  termios raw = saved;
  cfmakeraw(&raw);
  size_t bytes = 0;
  for (auto _ : state) {
    pty.Start("\x1b[?25h");
    tcsetattr(pty.slave(), TCSADRAIN, &raw);
    Screen screen;
    DrawMenu(screen);
    std::string out = "\x1b[?1049h" + NaiveFrame(screen.Cells(), FieldCursor(36));
    if (write(pty.slave(), out.data(), out.size()) != ssize_t(out.size()))
      return state.SkipWithError("short write");
    bytes = pty.Join();
    state.PauseTiming();
    tcsetattr(pty.slave(), TCSADRAIN, &saved);
    state.ResumeTiming();
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FirstFrameOnPty_Naive)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace karv::term

BENCHMARK_MAIN();
