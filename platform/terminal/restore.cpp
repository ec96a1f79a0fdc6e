#include "platform/terminal/restore.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/pending_files.h"

namespace karv::term {

namespace {

// Every signal whose default action ends the program and that no code of ours raises
// as a crash: the terminal goes back first, then the signal ends the program as it
// would have (with a core dump where that is its default).
constexpr int kEndSignals[] = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGUSR1,   SIGUSR2,
                               SIGALRM, SIGPIPE, SIGXFSZ,   SIGXCPU, SIGVTALRM, SIGPROF,
                               SIGTRAP, SIGSYS,  SIGSTKFLT, SIGPWR};  // and the real-time ones
constexpr int kCrashSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr size_t kMaxBytes = 256;
constexpr int kMaxSignal = 65;

struct Block {
  volatile sig_atomic_t armed = 0;  // the terminal is taken: handlers give it back
  int ttyFd = -1, outFd = -1;
  termios saved{}, raw{};
  char leave[kMaxBytes] = {};
  size_t leaveLen = 0;
  char enter[kMaxBytes] = {};
  size_t enterLen = 0;
  int wakeRead = -1, wakeWrite = -1;
  bool atExitSet = false;
  bool replaced[kMaxSignal] = {};
  struct sigaction old[kMaxSignal] = {};
};

// The one piece of static state: signal handlers can reach nothing else.
Block g_block;

void WriteAll(int fd, const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return;
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
}

void Wake() {
  if (g_block.wakeWrite < 0) return;
  char c = 'w';
  ssize_t ignored = write(g_block.wakeWrite, &c, 1);  // a full pipe has a wake-up already
  (void)ignored;
}

void SetAction(int sig, void (*handler)(int)) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, nullptr);
}

// The end signals: give back, then end as the signal would have. SIGTRAP and SIGSYS
// raised by an instruction would not come again on return, so they too are raised.
void OnEndSignal(int sig) {
  int e = errno;
  RemovePendingFiles();
  RestoreNow();
  SetAction(sig, SIG_DFL);
  raise(sig);  // pending until this handler returns
  errno = e;
}

// Crash signals: give back, then let the handler found at start (the default one, or a
// sanitizer's) have the signal. A fault of the hardware comes again when the handler
// returns; a sent one is sent again.
void OnCrash(int sig, siginfo_t* info, void*) {
  int e = errno;
  RestoreNow();
  struct sigaction prev = g_block.old[sig];
  if (!(prev.sa_flags & SA_SIGINFO) && prev.sa_handler == SIG_IGN) prev.sa_handler = SIG_DFL;
  sigaction(sig, &prev, nullptr);
  if (info == nullptr || info->si_code <= 0) raise(sig);
  errno = e;
}

void OnWinch(int) {
  int e = errno;
  Wake();
  errno = e;
}

void InstallStopHandler();

// A stop from outside (Ctrl+Z does not send one: ISIG is off): give back, stop, and
// take the terminal again when continued. The stop happens inside this handler, so
// that a stop the kernel drops (an orphaned process group) does not leave the
// program running on a terminal given back.
void OnStop(int) {
  int e = errno;
  bool wasArmed = g_block.armed != 0;
  RestoreNow();
  SetAction(SIGTSTP, SIG_DFL);
  raise(SIGTSTP);
  sigset_t tstp;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &tstp, nullptr);  // stopped here until SIGCONT
  InstallStopHandler();
  if (wasArmed) {
    tcsetattr(g_block.ttyFd, TCSANOW, &g_block.raw);
    WriteAll(g_block.outFd, g_block.enter, g_block.enterLen);
    g_block.armed = 1;
  }
  Wake();  // the screen must be drawn again whatever happened meanwhile
  errno = e;
}

void InstallStopHandler() {
  struct sigaction sa {};
  sa.sa_handler = OnStop;
  sigfillset(&sa.sa_mask);
  sigaction(SIGTSTP, &sa, nullptr);
}

// Continued after a stop that was not ours (SIGSTOP): draw again.
void OnContinue(int) {
  int e = errno;
  Wake();
  errno = e;
}

void Install(int sig, struct sigaction sa, bool keepIgnored) {
  struct sigaction old {};
  sigaction(sig, nullptr, &old);
  if (keepIgnored && !(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN) return;
  if (!g_block.replaced[sig]) g_block.old[sig] = old;
  g_block.replaced[sig] = true;
  sigaction(sig, &sa, nullptr);
}

void InstallAll() {
  struct sigaction sa {};
  sigfillset(&sa.sa_mask);  // no handler of ours interrupts another
  sa.sa_handler = OnEndSignal;
  for (int sig : kEndSignals) Install(sig, sa, true);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX && sig < kMaxSignal; ++sig) Install(sig, sa, true);
  sa.sa_handler = OnStop;
  Install(SIGTSTP, sa, true);

  struct sigaction crash {};
  sigfillset(&crash.sa_mask);
  crash.sa_flags = SA_SIGINFO;
  crash.sa_sigaction = OnCrash;
  for (int sig : kCrashSignals) Install(sig, crash, false);

  struct sigaction quiet {};
  sigemptyset(&quiet.sa_mask);
  quiet.sa_flags = SA_RESTART;
  quiet.sa_handler = OnWinch;
  Install(SIGWINCH, quiet, false);
  quiet.sa_handler = OnContinue;
  Install(SIGCONT, quiet, false);
}

void PutBackHandlers() {
  for (int sig = 1; sig < kMaxSignal; ++sig) {
    if (!g_block.replaced[sig]) continue;
    sigaction(sig, &g_block.old[sig], nullptr);
    g_block.replaced[sig] = false;
  }
}

void OnExit() {
  RestoreNow();
}

size_t CopyBytes(std::string_view from, char* to) {
  size_t n = from.size() < kMaxBytes ? from.size() : kMaxBytes;
  std::memcpy(to, from.data(), n);
  return n;
}

}  // namespace

void ArmRestore(const RestorePlan& plan) {
  g_block.armed = 0;
  g_block.ttyFd = plan.ttyFd;
  g_block.outFd = plan.outFd;
  g_block.saved = plan.saved;
  g_block.raw = plan.raw;
  g_block.leaveLen = CopyBytes(plan.leave, g_block.leave);
  g_block.enterLen = CopyBytes(plan.enter, g_block.enter);
  if (g_block.wakeRead < 0) {
    int fds[2];
    if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) == 0) {
      g_block.wakeRead = fds[0];
      g_block.wakeWrite = fds[1];
    }
  }
  if (!g_block.atExitSet) g_block.atExitSet = std::atexit(OnExit) == 0;
  InstallAll();
  g_block.armed = 1;
}

void UpdateGiveBack(std::string_view leave) {
  sigset_t all, old;
  sigfillset(&all);
  sigprocmask(SIG_BLOCK, &all, &old);
  g_block.leaveLen = CopyBytes(leave, g_block.leave);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

void RestoreNow() {
  if (!g_block.armed) return;
  g_block.armed = 0;
  WriteAll(g_block.outFd, g_block.leave, g_block.leaveLen);
  tcsetattr(g_block.ttyFd, TCSANOW, &g_block.saved);
}

void GiveBackAndDisarm() {
  RestoreNow();
  PutBackHandlers();
}

int WakeFd() {
  return g_block.wakeRead;
}

bool DrainWake() {
  if (g_block.wakeRead < 0) return false;
  bool any = false;
  char buf[64];
  while (read(g_block.wakeRead, buf, sizeof buf) > 0) any = true;
  return any;
}

}  // namespace karv::term
