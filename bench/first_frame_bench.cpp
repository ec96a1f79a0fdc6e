// The reconfigure program's first whole frame beside dialog's message box, each a fresh
// process on a pseudo-terminal of 80 x 25 that answers the backend's questions (cursor
// style, device attributes) as xterm does, from the exec to the frame's last byte, in
// the same run. Each round runs both in turn (the order alternating); the table gives
// the median times and the median of the rounds' ratios ours / dialog.
//
// Ours is complete when the menu's prompt has come and the cursor has been shown after
// it; dialog's when its text has come and the cursor has been moved after it. Each run
// of ours starts in a fresh folder (no files of the suite, nothing printed, no sound).
//
//   first_frame_bench [ROUNDS]    (default 21)
// KARV_BENCH_PROGRAM_BEFORE names another build's reconfigure program to run beside
// them, for a before and after.
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr char kPrompt[] = "Enter The 'NUMBER' Of Your Selection:";
constexpr char kCursorShown[] = "\x1b[?25h";
constexpr char kDialogText[] = "The settings were saved.";

// Whether the frame is whole: a test of the bytes read so far.
using Complete = std::function<bool(const std::string&)>;

// Reads the program's output, answering the questions an xterm answers, until the
// frame is complete; the seconds from the start, or -1 when nothing comes for 2 s.
double Frame(int master, const Complete& complete, std::chrono::steady_clock::time_point start) {
  std::string seen;
  size_t answered = 0;
  for (;;) {
    if (complete(seen))
      return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    pollfd p{master, POLLIN, 0};
    if (poll(&p, 1, 2000) <= 0) return -1;
    char buf[16384];
    const ssize_t r = read(master, buf, sizeof buf);
    if (r <= 0) return -1;
    seen.append(buf, static_cast<size_t>(r));
    for (size_t at; (at = seen.find("\x1bP$q q\x1b\\", answered)) != std::string::npos;) {
      if (write(master, "\x1bP1$r2 q\x1b\\", 11) < 0) return -1;
      answered = at + 1;
    }
    for (size_t at; (at = seen.find("\x1b[c", answered)) != std::string::npos;) {
      if (write(master, "\x1b[?62;22c", 9) < 0) return -1;
      answered = at + 1;
    }
  }
}

double RunOnce(const std::vector<std::string>& argv, const fs::path& dir,
               const Complete& complete) {
  int master = -1;
  winsize ws{};
  ws.ws_row = 25;
  ws.ws_col = 80;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = forkpty(&master, nullptr, nullptr, &ws);
  if (pid < 0) {
    std::perror("forkpty");
    std::exit(1);
  }
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(91);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execv(args[0], args.data());
    _exit(127);
  }
  const double seconds = Frame(master, complete, start);
  kill(pid, SIGTERM);
  // What the program sends as it ends is read, so that it never waits on a full pty.
  char buf[4096];
  for (pollfd p{master, POLLIN, 0}; poll(&p, 1, 200) > 0 && read(master, buf, sizeof buf) > 0;) {
  }
  int status = 0;
  waitpid(pid, &status, 0);
  close(master);
  if (seconds < 0) {
    std::fprintf(stderr, "no whole frame from %s\n", argv[0].c_str());
    std::exit(1);
  }
  return seconds;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 21;
  const char* dialog = "/usr/bin/dialog";
  if (access(dialog, X_OK) != 0) {
    std::printf("dialog is not installed (Debian package dialog): nothing to compare with\n");
    return 0;
  }
  const fs::path base =
      fs::temp_directory_path() / ("first_frame_bench." + std::to_string(getpid()));
  fs::create_directories(base / "config");
  setenv("TERM", "xterm", 1);
  setenv("KARV_SOUND", "off", 1);
  setenv("KARV_CLOCK", "refuse", 1);
  setenv("XDG_CONFIG_HOME", (base / "config").c_str(), 1);
  unsetenv("DIALOGRC");

  const std::vector<std::string> ours = {KARV_FIRST_FRAME_BENCH_PROGRAM};
  const std::vector<std::string> peer = {dialog, "--msgbox", kDialogText, "7", "40"};
  const Complete oursComplete = [](const std::string& s) {
    const size_t at = s.find(kPrompt);
    return at != std::string::npos && s.find(kCursorShown, at) != std::string::npos;
  };
  const Complete peerComplete = [](const std::string& s) {
    const size_t at = s.find(kDialogText);
    if (at == std::string::npos) return false;
    const size_t move = s.find("\x1b[", at);
    return move != std::string::npos && s.find('H', move) != std::string::npos;
  };

  const char* before = std::getenv("KARV_BENCH_PROGRAM_BEFORE");
  std::vector<double> mine, theirs, ratios, older, olderRatios;
  for (int round = 0; round <= rounds; ++round) {
    const fs::path dir = base / std::to_string(round),
                   oldDir = base / ("b" + std::to_string(round));
    fs::create_directories(dir);
    fs::create_directories(oldDir);
    double a, b, c = 0;
    if (round % 2) {
      a = RunOnce(ours, dir, oursComplete);
      b = RunOnce(peer, dir, peerComplete);
      if (before) c = RunOnce({before}, oldDir, oursComplete);
    } else {
      if (before) c = RunOnce({before}, oldDir, oursComplete);
      b = RunOnce(peer, dir, peerComplete);
      a = RunOnce(ours, dir, oursComplete);
    }
    if (round == 0) continue;  // the first round warms the caches
    mine.push_back(a);
    theirs.push_back(b);
    ratios.push_back(a / b);
    older.push_back(c);
    olderRatios.push_back(c / b);
  }
  std::sort(ratios.begin(), ratios.end());
  std::printf("%d rounds, exec to the first whole frame, median milliseconds\n\n", rounds);
  std::printf("%-22s %10s\n", "CNFZMR20 main menu", "dialog --msgbox");
  std::printf("%-22.2f %10.2f\n", Median(mine) * 1000, Median(theirs) * 1000);
  std::printf("\nratio ours / dialog: median %.2f (range %.2f-%.2f)\n", Median(ratios),
              ratios.front(), ratios.back());
  if (before)
    std::printf("before: %.2f ms, ratio to dialog: median %.2f\n", Median(older) * 1000,
                Median(olderRatios));
  fs::remove_all(base);
}
