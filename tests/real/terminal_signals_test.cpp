// The terminal is given back on every way out: run a program on a pseudo-terminal,
// end it in each way, and compare the terminal's settings with those from before.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/real/real_devices.h"
#include "platform/real_machine.h"
#include "platform/terminal/modes.h"
#include "platform/terminal/screen_size.h"
#include "platform/terminal/terminal_console.h"
#include "platform/terminal/terminal_note.h"
#include "tests/support/temp_dir.h"

namespace karv::term {
namespace {

// Started again by a hand-over test as the next program, this binary plays that
// program instead of running the tests: it takes the terminal as handed over, shows
// SECOND, and ends at the first key.
constexpr char kPlayNextProgram[] = "KARV_TEST_PLAY_NEXT_PROGRAM";
[[maybe_unused]] const bool kPlaysNextProgram = [] {
  if (std::getenv(kPlayNextProgram) == nullptr) return false;
  {
    TerminalConfig config = TerminalConfigFromEnvironment();
    config.replyWaitMs = 0;
    TerminalConsole console(config);
    std::string error;
    if (!console.Take(error)) _exit(90);
    console.Write(1, 1, "SECOND", 15);
    console.ReadKey();
  }
  _exit(0);
}();

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;  // the sanitizer's own crash handler ends the program
#else
constexpr bool kSanitized = false;
#endif

constexpr char kEnter[] = "\x1b[?1049h";
constexpr char kLeave[] = "\x1b[?1049l";

// What `stty -g` says of a terminal: the settings as the shell's tools see them.
std::string SttyG(int tty) {
  int out[2];
  if (pipe(out) != 0) return "pipe failed";
  pid_t pid = fork();
  if (pid == 0) {
    dup2(tty, 0);
    dup2(out[1], 1);
    execlp("stty", "stty", "-g", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);
  std::string text;
  char buf[256];
  for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
  close(out[0]);
  waitpid(pid, nullptr, 0);
  return text;
}

// Whether the output leaves the terminal on its alternate screen.
bool OnAlternateScreen(const std::string& out) {
  const size_t on = out.rfind(kEnter), off = out.rfind(kLeave);
  return on != std::string::npos && (off == std::string::npos || off < on);
}

bool SameSettings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
         a.c_cflag == b.c_cflag && a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME] &&
         a.c_cc[VINTR] == b.c_cc[VINTR];
}

bool IsRaw(const termios& t) {
  return !(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN)) && !(t.c_iflag & (IXON | ICRNL)) &&
         !(t.c_oflag & OPOST);
}

// A program on a pseudo-terminal. The test side keeps the terminal open, so its
// settings can be read after the program has ended.
class PtyProgram {
 public:
  // ownSession: the program leads a session of its own with the pty as its controlling
  // terminal (as under a terminal emulator); else it is a process group of this session.
  PtyProgram(const std::function<void()>& body, bool ownSession = true) {
    winsize ws{};
    ws.ws_row = 25;
    ws.ws_col = 80;
    if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) {
      ADD_FAILURE() << "openpty failed";
      return;
    }
    tcgetattr(slave_, &before_);
    sttyBefore_ = SttyG(slave_);
    pid_ = fork();
    if (pid_ == 0) {
      close(master_);
      rlimit noCore{0, 0};  // the signals that dump core leave nothing behind
      setrlimit(RLIMIT_CORE, &noCore);
      setenv("LC_ALL", "C.UTF-8", 1);  // the pty stands for a UTF-8 terminal
      if (ownSession) {
        login_tty(dup(slave_));
      } else {
        setpgid(0, 0);
        dup2(slave_, 0);
        dup2(slave_, 1);
      }
      body();
      _exit(0);
    }
  }
  ~PtyProgram() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    if (slave_ >= 0) close(slave_);
  }

  // Reads output until it holds text `count` times (bounded wait).
  bool WaitFor(std::string_view text, int count = 1) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Count(text) < count) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      ReadSome(100);
    }
    return true;
  }
  void Type(std::string_view bytes) {
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  }
  void Signal(int sig) { kill(pid_, sig); }
  // Bytes the program has read so far, from any file (/proc/PID/io).
  long BytesRead() const {
    std::ifstream io("/proc/" + std::to_string(pid_) + "/io");
    std::string key;
    long value = 0;
    while (io >> key >> value)
      if (key == "rchar:") return value;
    return -1;
  }
  // Waits (bounded) until the program has read more than `before` bytes. An empty
  // input queue alone does not show it: the terminal driver may not have passed typed
  // bytes on yet.
  bool ReadPast(long before) {
    for (int i = 0; i < 1000; ++i) {
      if (BytesRead() > before) return true;
      ReadSome(10);
    }
    return false;
  }
  void Resize(int rows, int cols) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(rows);
    ws.ws_col = static_cast<unsigned short>(cols);
    ioctl(master_, TIOCSWINSZ, &ws);  // the program gets SIGWINCH
  }

  // Waits for the end (bounded), reading what is left; the wait status.
  int End() {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = 0;
    while (waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ADD_FAILURE() << "the program did not end";
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        break;
      }
      ReadSome(20);
    }
    ended_ = true;
    while (ReadSome(0)) {
    }
    return status;
  }
  int WaitStopped() {
    int status = 0;
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (waitpid(pid_, &status, WNOHANG | WUNTRACED) == 0) {
      if (std::chrono::steady_clock::now() > deadline) return 0;
      ReadSome(20);
    }
    return status;
  }

  termios Settings() const {
    termios t{};
    tcgetattr(slave_, &t);
    return t;
  }
  const termios& Before() const { return before_; }
  std::string Stty() const { return SttyG(slave_); }
  const std::string& SttyBefore() const { return sttyBefore_; }
  const std::string& Output() const { return out_; }
  int Count(std::string_view text) const {
    int n = 0;
    for (size_t p = out_.find(text); p != std::string::npos; p = out_.find(text, p + 1)) ++n;
    return n;
  }

 private:
  bool ReadSome(int timeoutMs) {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, timeoutMs) <= 0) return false;
    char buf[4096];
    ssize_t r = read(master_, buf, sizeof buf);
    if (r <= 0) return false;
    out_.append(buf, static_cast<size_t>(r));
    return true;
  }

  int master_ = -1, slave_ = -1;
  pid_t pid_ = -1;
  bool ended_ = false;
  termios before_{};
  std::string sttyBefore_;
  std::string out_;
};

// The cursor style is asked only where a test answers.
TerminalConfig PtyConfig(int replyWaitMs = 0) {
  return TerminalConfig{0, 1, "xterm", "", 50, replyWaitMs, ""};
}
const std::string kGiveBack = GiveBackBytes(TermKind{}, kUnknownCursorStyle);
void EchoKeysUntilQ();

// Takes the terminal, draws, waits for one key, then ends as `end` does.
// In the child: takes the terminal (or ends with status 90) and shows READY.
void TakeShowingReady(TerminalConsole& console) {
  std::string error;
  if (!console.Take(error)) _exit(90);
  console.Write(1, 1, "READY", 15);
}

std::function<void()> RunThen(std::function<void()> end) {
  return [end] {
    auto* console = new TerminalConsole(PtyConfig());  // no destructor runs on these ends
    TakeShowingReady(*console);
    console->ReadKey();
    end();
    _exit(91);
  };
}

// The settings as stty sees them, the alternate screen left, and every change of the
// list given back after the last time the terminal was taken.
void ExpectGivenBack(PtyProgram& p, const std::string& giveBack = kGiveBack) {
  EXPECT_TRUE(SameSettings(p.Settings(), p.Before())) << "settings not put back";
  EXPECT_EQ(p.Stty(), p.SttyBefore());
  EXPECT_FALSE(IsRaw(p.Settings()));
  EXPECT_FALSE(OnAlternateScreen(p.Output())) << "alternate screen left open";
  const size_t taken = p.Output().rfind(TakeBytes(TermKind{}));
  ASSERT_NE(taken, std::string::npos) << "the terminal was never taken";
  EXPECT_NE(p.Output().find(giveBack, taken), std::string::npos) << "not all given back";
}

void WaitTaken(PtyProgram& p) {
  ASSERT_TRUE(p.WaitFor("READY")) << p.Output();
  EXPECT_TRUE(IsRaw(p.Settings())) << "the program did not take the terminal";
}

TEST(TerminalSignals, EndSignalsGiveBackThenEndTheProgram) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(sig));
    PtyProgram p(RunThen([] { pause(); }));
    WaitTaken(p);
    p.Signal(sig);
    int status = p.End();
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), sig);
    ExpectGivenBack(p);
  }
}

// Every other signal whose default ends the program, sent from outside, and the ones a
// program meets on its own: a file grown past `ulimit -f`, a pipe without a reader, a
// timer.
TEST(TerminalSignals, EveryTerminatingSignalGivesBackFirst) {
  struct Case {
    int sig;
    std::function<void()> cause;  // nothing: sent from outside
  };
  const Case cases[] = {
      {SIGQUIT, nullptr},
      {SIGUSR1, nullptr},
      {SIGUSR2, nullptr},
      {SIGALRM, nullptr},
      {SIGPIPE, nullptr},
      {SIGXFSZ, nullptr},
      {SIGXCPU, nullptr},
      {SIGVTALRM, nullptr},
      {SIGPROF, nullptr},
      {SIGTRAP, nullptr},
      {SIGSYS, nullptr},
      {SIGSTKFLT, nullptr},
      {SIGPWR, nullptr},
      {SIGRTMIN, nullptr},
      {SIGRTMAX, nullptr},
      {SIGXFSZ,
       [] {
         rlimit small{4096, 4096};
         setrlimit(RLIMIT_FSIZE, &small);
         FILE* f = std::tmpfile();
         const std::string block(8192, 'x');
         if (f) std::fwrite(block.data(), 1, block.size(), f), std::fflush(f);
       }},
      {SIGPIPE,
       [] {
         int fds[2];
         if (pipe(fds) != 0) return;
         close(fds[0]);
         ssize_t ignored = write(fds[1], "x", 1);
         (void)ignored;
       }},
      {SIGALRM,
       [] {
         itimerval soon{{0, 0}, {0, 10000}};
         setitimer(ITIMER_REAL, &soon, nullptr);
         pause();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(strsignal(c.sig)) + (c.cause ? ", met by the program" : ", sent"));
    std::function<void()> cause = c.cause;
    PtyProgram p(RunThen([cause] {
      if (cause) cause();
      pause();
    }));
    WaitTaken(p);
    if (c.cause)
      p.Type("g");
    else
      p.Signal(c.sig);
    int status = p.End();
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), c.sig);
    ExpectGivenBack(p);
  }
}

TEST(TerminalSignals, CtrlCIsAKeyNotASignal) {
  PtyProgram p([] {
    TerminalConsole console(PtyConfig());
    TakeShowingReady(console);
    KeyPress k = console.ReadKey();
    _exit(k == CharKey(3) ? 0 : 1);
  });
  WaitTaken(p);
  p.Type("\x03");
  int status = p.End();
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(TerminalSignals, CrashesGiveBackThenCrash) {
  struct Case {
    const char* name;
    int sig;
    std::function<void()> crash;
  };
  const Case cases[] = {
      {"raised SIGSEGV", SIGSEGV, [] { raise(SIGSEGV); }},
      {"raised SIGBUS", SIGBUS, [] { raise(SIGBUS); }},
      {"raised SIGFPE", SIGFPE, [] { raise(SIGFPE); }},
      {"raised SIGILL", SIGILL, [] { raise(SIGILL); }},
      {"abort", SIGABRT, [] { std::abort(); }},
      {"null pointer write", SIGSEGV,
       [] {
         volatile int* volatile p = nullptr;
         *p = 1;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The address sanitizer keeps real faults to itself and never passes them on.
    if (kSanitized && std::string_view(c.name) == "null pointer write") continue;
    PtyProgram p(RunThen(c.crash));
    WaitTaken(p);
    p.Type("g");
    int status = p.End();
    if (kSanitized) {
      EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 91) << "the program went on";
    } else {
      ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
      EXPECT_EQ(WTERMSIG(status), c.sig);
    }
    ExpectGivenBack(p);
  }
}

TEST(TerminalSignals, NormalEndAndExitGiveBack) {
  {
    PtyProgram p([] {
      TerminalConsole console(PtyConfig());
      TakeShowingReady(console);
      console.ReadKey();
    });  // the destructor gives back
    WaitTaken(p);
    p.Type("g");
    int status = p.End();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    ExpectGivenBack(p);
  }
  {
    PtyProgram p(RunThen([] { std::exit(3); }));
    WaitTaken(p);
    p.Type("g");
    int status = p.End();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3) << "status " << status;
    ExpectGivenBack(p);
  }
}

// A terminal that cannot place the cursor is refused before anything is changed or sent.
TEST(TerminalStart, ATerminalThatCannotPlaceTheCursorIsLeftAsItIs) {
  for (const char* term : {"dumb", ""}) {
    PtyProgram p([term] {
      TerminalConfig config = PtyConfig();
      config.term = term;
      TerminalConsole console(config);
      std::string error;
      if (console.Take(error) || error.find("TERM") == std::string::npos) _exit(1);
    });
    const int status = p.End();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << term << ": status " << status;
    EXPECT_EQ(p.Output(), "") << term;
    EXPECT_EQ(p.Stty(), p.SttyBefore()) << term;
  }
}

// A terminal of 80 x 24 is asked to grow; one that does (as xterm) is then large enough,
// one that ignores the request (as tmux) is waited for a moment only.
TEST(TerminalStart, ATerminalTooSmallIsAskedToGrow) {
  for (bool grows : {true, false}) {
    PtyProgram p([] {
      char go = 0;
      if (read(0, &go, 1) != 1) _exit(3);  // the size is set first
      _exit(HoldsScreen(GrowToScreen(1, 300)) ? 0 : 2);
    });
    p.Resize(24, 80);
    p.Type("g\n");
    ASSERT_TRUE(p.WaitFor("\x1b[8;25;80t"));
    if (grows) p.Resize(25, 80);
    const int status = p.End();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == (grows ? 0 : 2)) << "status " << status;
  }
  EXPECT_EQ(GrowRequest({24, 80}), "\x1b[8;25;80t");
  EXPECT_EQ(GrowRequest({20, 100}), "\x1b[8;25;100t");
  EXPECT_EQ(GrowRequest({30, 70}), "\x1b[8;30;80t");
}

TEST(TerminalSignals, ReleaseBeforeAStartAndRetakeAfterItFailed) {
  PtyProgram p([] {
    TerminalConsole console(PtyConfig());
    TakeShowingReady(console);
    console.ReadKey();
    console.Release();
    if (write(1, "RELEASED\r\n", 10) < 0) _exit(92);
    char line[16];
    if (read(0, line, sizeof line) <= 0) _exit(93);  // a cooked line: the terminal is back
    console.Retake();
    if (console.ReadKey() != CharKey('q')) _exit(1);
  });
  WaitTaken(p);
  p.Type("g");
  ASSERT_TRUE(p.WaitFor("RELEASED"));
  EXPECT_TRUE(SameSettings(p.Settings(), p.Before()));
  EXPECT_EQ(p.Count(kLeave), 1);
  p.Type("x\n");
  ASSERT_TRUE(p.WaitFor("READY", 2)) << "no redraw after retaking";
  EXPECT_TRUE(IsRaw(p.Settings()));
  p.Type("q");
  int status = p.End();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  ExpectGivenBack(p);
}

TEST(TerminalSignals, StopFromOutsideGivesBackAndContinueRetakes) {
  PtyProgram p(
      [] {
        TerminalConsole console(PtyConfig());
        TakeShowingReady(console);
        while (console.ReadKey() != CharKey('q')) {
        }
      },
      /*ownSession=*/false);
  WaitTaken(p);
  p.Signal(SIGTSTP);
  int status = p.WaitStopped();
  ASSERT_TRUE(WIFSTOPPED(status)) << "status " << status;
  EXPECT_TRUE(SameSettings(p.Settings(), p.Before()));
  p.Signal(SIGCONT);
  ASSERT_TRUE(p.WaitFor("READY", 2)) << "no redraw after continuing";
  EXPECT_TRUE(IsRaw(p.Settings()));
  p.Type("q");
  status = p.End();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  ExpectGivenBack(p);
}

TEST(TerminalSignals, DroppedStopOfAnOrphanedGroupKeepsTheTerminal) {
  // A session leader's stop is dropped by the kernel: the program must go on in raw mode.
  PtyProgram p([] {
    TerminalConsole console(PtyConfig());
    TakeShowingReady(console);
    while (console.ReadKey() != CharKey('q')) {
    }
  });
  WaitTaken(p);
  p.Signal(SIGTSTP);
  ASSERT_TRUE(p.WaitFor("READY", 2)) << "no redraw after the dropped stop";
  EXPECT_TRUE(IsRaw(p.Settings()));
  p.Type("q");
  int status = p.End();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  ExpectGivenBack(p);
}

TEST(TerminalSignals, HandlersFoundAtStartComeBack) {
  PtyProgram p([] {
    signal(SIGHUP, SIG_IGN);  // as under nohup
    auto mine = [](int) {};
    signal(SIGTERM, mine);
    {
      TerminalConsole console(PtyConfig());
      std::string error;
      if (!console.Take(error)) _exit(90);
      struct sigaction hup {};
      sigaction(SIGHUP, nullptr, &hup);
      if (hup.sa_handler != SIG_IGN) _exit(94);  // an ignored signal stays ignored
      console.Release();
    }
    struct sigaction term {};
    sigaction(SIGTERM, nullptr, &term);
    _exit(term.sa_handler == static_cast<void (*)(int)>(mine) ? 0 : 95);
  });
  int status = p.End();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

TEST(TerminalSignals, AResizeRedrawsInTheMiddle) {
  PtyProgram p(EchoKeysUntilQ);
  WaitTaken(p);
  p.Resize(40, 120);
  ASSERT_TRUE(p.WaitFor("READY", 2)) << "no redraw after growing";
  EXPECT_EQ(p.Count("\x1b[2J"), 2);
  p.Resize(20, 60);
  ASSERT_TRUE(p.WaitFor("80 x 25")) << "no notice after shrinking";
  const long read = p.BytesRead();
  ASSERT_GE(read, 0) << "no /proc/PID/io";
  p.Type("a");  // typed blind: dropped
  ASSERT_TRUE(p.ReadPast(read)) << "the program never read the key";
  p.Resize(25, 80);
  ASSERT_TRUE(p.WaitFor("READY", 3)) << "no redraw after growing again";
  p.Type("b");
  ASSERT_TRUE(p.WaitFor("<98/48>"));
  EXPECT_EQ(p.Count("<97/30>"), 0) << "a key typed under the notice reached the program";
  p.Type("q");
  p.End();
  ExpectGivenBack(p);
}

// Key presses read through the terminal are written back as "ch/scan " for the test.
void EchoKeysUntilQ() {
  TerminalConsole console(PtyConfig());
  TakeShowingReady(console);
  for (;;) {
    KeyPress k = console.ReadKey();
    if (k == CharKey('q')) return;
    std::string text = "<" + std::to_string(k.ch) + "/" + std::to_string(k.scan) + ">";
    console.WriteNow(text);
  }
}

TEST(TerminalKeys, TypedBytesArriveAsKeys) {
  PtyProgram p(EchoKeysUntilQ);
  WaitTaken(p);
  struct Case {
    const char* bytes;
    const char* key;
  };
  const Case cases[] = {
      {"\x1b", "<27/1>"},                         // Esc alone, once the wait is over
      {"\x1b[1;5D", "<0/115>"},                   // Ctrl+Left
      {"\x1bOP", "<0/59>"},                       // F1
      {"\x1bi", "<0/23>"},                        // Alt+I
      {"\xc3\xa9", "<130/0>"},                    // é
      {"\x7f", "<8/14>"},                         // Backspace
      {"\r", "<13/28>"},                          // Enter, not turned into a line feed
      {"\x11\x13\x16", "<17/16><19/31><22/47>"},  // Ctrl+Q, Ctrl+S, Ctrl+V
      {"\x1b[99~x", "<120/45>"},                  // an unknown sequence vanishes, the x stays
  };
  for (const Case& c : cases) {
    p.Type(c.bytes);
    EXPECT_TRUE(p.WaitFor(c.key)) << "for " << c.key;
  }
  p.Type("q");
  int status = p.End();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

TEST(TerminalKeys, FlushTakesTypeAheadWithAPendingEsc) {
  PtyProgram p([] {
    TerminalConsole console(PtyConfig());
    TakeShowingReady(console);
    console.ReadKey();
    console.WriteNow("GO");
    for (int i = 0; i < 5000 && !console.KeyWaiting(); ++i) usleep(1000);
    console.FlushKeyboard();
    console.WriteNow("FLUSHED");
    if (console.ReadKey() != CharKey('z')) _exit(1);
  });
  WaitTaken(p);
  p.Type("g");
  ASSERT_TRUE(p.WaitFor("GO"));
  p.Type("abc\x1b");
  ASSERT_TRUE(p.WaitFor("FLUSHED"));
  p.Type("z");
  int status = p.End();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

TEST(TerminalKeys, PasteComesWholeToAFieldAndIsRefusedElsewhere) {
  PtyProgram p([] {
    TerminalConsole console(PtyConfig());
    console.SetRefusalSound([&console] { console.WriteNow("<REFUSED>"); });
    TakeShowingReady(console);
    if (console.ReadKey() != CharKey('g')) _exit(1);  // the paste before it is refused
    KeyInput in = console.ReadKeyOrPaste();
    if (in.kind != KeyInput::Pasted) _exit(2);
    console.WriteNow("<" + in.paste.text + (in.paste.lost ? " LOST>" : ">"));
  });
  WaitTaken(p);
  p.Type("\x1b[200~first\r\x1b[201~g");
  ASSERT_TRUE(p.WaitFor("<REFUSED>"));
  // 100 KB of lines arrive in many reads; the paste is one input all the same.
  std::string lines;
  for (int i = 0; i < 1000; ++i) lines += "LINE " + std::to_string(i) + std::string(90, '.') + "\r";
  p.Type("\x1b[200~");
  p.Type(lines);
  p.Type("\x1b[201~");
  ASSERT_TRUE(p.WaitFor("<LINE 0" + std::string(90, '.') + " LINE 1"));
  ASSERT_TRUE(p.WaitFor(" LOST>"));
  int status = p.End();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_EQ(p.Count("<REFUSED>"), 1);
}

TEST(TerminalKeys, EscWaitSetting) {
  const std::pair<const char*, int> cases[] = {
      {nullptr, 50}, {"", 50},   {"10", 10},   {"0", 0},    {"5000", 5000},
      {"5001", 50},  {"-5", 50}, {"20ms", 50}, {"abc", 50},
  };
  for (const auto& [text, ms] : cases) EXPECT_EQ(ParseEscMs(text), ms) << (text ? text : "unset");
}

// At start the terminal is asked for its cursor style; the answer is put back on the
// way out, and neither it nor the device attributes ever reach the program as keys:
// on time or late, whole or a byte at a time.
TEST(TerminalStart, CursorStyleAnswerIsPutBackAndNeverTyped) {
  struct Case {
    const char* what;
    int waitMs;
    bool late;  // answered only after the program has stopped waiting
    bool oneByOne;
  };
  const Case cases[] = {
      {"on time", 10000, false, false},
      {"on time, a byte at a time", 10000, false, true},
      {"late", 20, true, false},
      {"late, a byte at a time", 20, true, true},
  };
  const std::string answer = "\x1bP1$r2 q\x1b\\\x1b[?62;22c";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int waitMs = c.waitMs;
    PtyProgram p([waitMs] {
      bool typed = false;
      {
        TerminalConsole console(PtyConfig(waitMs));
        TakeShowingReady(console);
        typed = console.ReadKey() == CharKey('g');
      }  // given back here
      _exit(typed ? 0 : 1);
    });
    ASSERT_TRUE(p.WaitFor("\x1bP$q q\x1b\\")) << "the cursor style was not asked";
    if (c.late) {
      ASSERT_TRUE(p.WaitFor("READY"));
    }
    if (c.oneByOne) {
      for (char ch : answer) {
        p.Type(std::string_view(&ch, 1));
        usleep(2000);
      }
    } else {
      p.Type(answer);
    }
    p.Type("g");
    int status = p.End();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    ExpectGivenBack(p, GiveBackBytes(TermKind{}, 2));
  }
}

// The first frame goes out while the terminal has yet to answer; a key typed before the
// answer is kept and acted on only once the answer has come.
TEST(TerminalStart, FirstFrameIsShownBeforeTheAnswerAndTheFirstKeyWaitsForIt) {
  PtyProgram p([] {
    bool typed = false, answered = false;
    {
      TerminalConsole console(PtyConfig(600000));  // far past the test's own limit
      TakeShowingReady(console);
      console.Present();
      typed = console.ReadKey() == CharKey('g');
      answered = console.CursorStyle() == 2;  // when the key came back
    }                                         // given back here
    _exit(!typed ? 1 : !answered ? 2 : 0);
  });
  ASSERT_TRUE(p.WaitFor("READY")) << "the frame waited for the answer";
  p.Type("g");
  usleep(300 * 1000);
  p.Type("\x1bP1$r2 q\x1b\\\x1b[?62;22c");
  int status = p.End();
  ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
  EXPECT_NE(WEXITSTATUS(status), 2) << "the key was acted on before the answer";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  ExpectGivenBack(p, GiveBackBytes(TermKind{}, 2));
}

TEST(TerminalStart, TerminalWithoutTheQuestionAnswersAttributesOnlyAndIsNotWaitedFor) {
  PtyProgram p([] {
    TerminalConsole console(PtyConfig(600000));  // far past the test's own limit
    TakeShowingReady(console);
    console.ReadKey();
  });
  ASSERT_TRUE(p.WaitFor("\x1bP$q q\x1b\\"));
  p.Type("\x1b[?62;22c");
  WaitTaken(p);
  p.Type("g");
  int status = p.End();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  ExpectGivenBack(p, GiveBackBytes(TermKind{}, kUnknownCursorStyle));
}

// The first program of a hand-over: takes the terminal (answered cursor style 2), shows
// READY and FIRST, and at a key starts `next` from `dir` through the real launcher.
std::function<void()> FirstProgram(std::string dir, std::string next) {
  return [dir, next] {
    setenv(kPlayNextProgram, "1", 1);
    if (chdir(dir.c_str()) != 0) _exit(92);
    TerminalConsole console(PtyConfig(10000));
    TakeShowingReady(console);
    console.Write(2, 1, "FIRST", 15);
    auto launcher = MakeLauncher(TerminalHandOff{
        [&] { return console.HandOver(); }, [&] { console.Release(); }, [&] { console.Retake(); }});
    console.ReadKey();
    launcher->Start(next);
    _exit(93);  // the start failed
  };
}

class HandOver : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/karv-handover.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    // NEXT.EXE is this binary, which plays the next program when started so.
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    ASSERT_EQ(symlink(std::string(self, size_t(n)).c_str(), (dir_ + "/NEXT.EXE").c_str()), 0);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Starts the first program and brings it to the point where a key starts `next`.
  void StartFirst(PtyProgram& p) {
    ASSERT_TRUE(p.WaitFor("\x1bP$q q\x1b\\"));
    p.Type("\x1bP1$r2 q\x1b\\\x1b[?62;22c");
    WaitTaken(p);
    ASSERT_TRUE(p.WaitFor("FIRST"));
  }

  std::string dir_;
};

TEST_F(HandOver, ProgramOfTheSuiteGetsTheTerminalAsItIs) {
  PtyProgram p(FirstProgram(dir_, "NEXT.EXE"));
  StartFirst(p);
  const size_t before = p.Output().size();
  p.Type("g");
  ASSERT_TRUE(p.WaitFor("SECOND")) << "the next program did not show its frame";
  const std::string between = p.Output().substr(before);
  EXPECT_TRUE(IsRaw(p.Settings())) << "raw mode was given up in between";
  EXPECT_EQ(between.find("\x1b[?1049l"), std::string::npos) << "the alternate screen was left";
  EXPECT_EQ(between.find("\x1b[2J"), std::string::npos) << "the last frame was cleared";
  EXPECT_EQ(p.Count(TakeBytes(TermKind{})), 1) << "the terminal was taken afresh";
  EXPECT_EQ(p.Count("FIRST"), 1) << "the next frame sent more than what differs";
  p.Type("q");
  int status = p.End();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  // Given back as the first program found it, with the cursor style it was told.
  ExpectGivenBack(p, GiveBackBytes(TermKind{}, 2));
}

TEST_F(HandOver, ProgramOutsideTheSuiteGetsTheTerminalBackFirst) {
  const std::string other = dir_ + "/OTHER.EXE";
  test::WriteFileBytes(other,
                       "#!/bin/sh\nstty -g > stty.txt\necho \"${KARV_TERMINAL_NOTE-none}\" > "
                       "note.txt\nprintf OTHER\n");
  chmod(other.c_str(), 0755);
  PtyProgram p(FirstProgram(dir_, "OTHER.EXE"));
  StartFirst(p);
  p.Type("g");
  ASSERT_TRUE(p.WaitFor("OTHER"));
  int status = p.End();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  ExpectGivenBack(p, GiveBackBytes(TermKind{}, 2));
  EXPECT_LT(p.Output().rfind(GiveBackBytes(TermKind{}, 2)), p.Output().rfind("OTHER"));
  EXPECT_EQ(test::ReadFileBytes(dir_ + "/stty.txt"), p.SttyBefore());
  EXPECT_EQ(test::ReadFileBytes(dir_ + "/note.txt"), "none\n");
}

TEST_F(HandOver, StaleNoteIsIgnored) {
  // A note whose terminal is not in the state its program left it in: taken afresh, and
  // given back as found, not as the note says.
  PtyProgram p([] {
    TerminalNote note;
    struct stat st {};
    fstat(0, &st);
    note.tty = st.st_rdev;
    cfmakeraw(&note.saved);
    setenv(kTerminalNoteVariable, WriteNote(note).c_str(), 1);
    TerminalConfig config = TerminalConfigFromEnvironment();
    config.replyWaitMs = 0;
    TerminalConsole console(config);
    TakeShowingReady(console);
    if (std::getenv(kTerminalNoteVariable) != nullptr) _exit(94);
    console.ReadKey();
  });
  WaitTaken(p);
  p.Type("g");
  int status = p.End();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_EQ(p.Count(TakeBytes(TermKind{})), 1);
  ExpectGivenBack(p);
}

TEST(RealMachine, ShowsTheScreenBeforeATone) {
  PtyProgram p([] {
    setenv("KARV_SOUND", "off", 1);
    setenv("KARV_CLOCK", "refuse", 1);
    setenv("TERM", "xterm", 1);
    auto real = OpenRealMachine();
    if (!real) _exit(90);
    Machine& m = real->machine();
    m.console.Write(1, 1, "BEFORE THE TONE", 15);
    m.speaker.Tone(100, 1);
    if (write(1, "TONE ENDED", 10) < 0) _exit(92);
    if (m.console.ReadKey() != CharKey('q')) _exit(1);
  });  // the machine gives the terminal back when it goes
  ASSERT_TRUE(p.WaitFor("TONE ENDED"));
  size_t drawn = p.Output().find("BEFORE THE TONE");
  ASSERT_NE(drawn, std::string::npos);
  EXPECT_LT(drawn, p.Output().find("TONE ENDED"));
  EXPECT_TRUE(IsRaw(p.Settings()));
  p.Type("q");
  int status = p.End();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  ExpectGivenBack(p);
}

TEST(RealMachine, NoTerminalIsRefusedWithAReason) {
  int err[2];
  ASSERT_EQ(pipe(err), 0);
  pid_t pid = fork();
  if (pid == 0) {
    setsid();  // no controlling terminal: /dev/tty cannot be opened either
    int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(err[1], 2);
    _exit(OpenRealMachine() == nullptr ? 0 : 1);
  }
  close(err[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  std::string message;
  char buf[256];
  for (ssize_t n; (n = read(err[0], buf, sizeof buf)) > 0;) message.append(buf, size_t(n));
  close(err[0]);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_NE(message.find("terminal"), std::string::npos) << message;
}

}  // namespace
}  // namespace karv::term
