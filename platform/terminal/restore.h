// Giving the terminal back on every way out: a normal end, every signal whose default
// ends the program (SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1 ...),
// a crash (SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL), exit() from anywhere, and a stop
// from outside (SIGTSTP, taken again on SIGCONT). Only SIGKILL cannot be answered.
//
// Signal handlers can reach nothing but static storage, so the restore bytes, the saved
// settings and the resize pipe live in one static block, armed by one terminal at a
// time. Everything the handlers do is async-signal-safe (write, tcsetattr, sigaction,
// raise).
#pragma once
#include <termios.h>

#include <string_view>

namespace karv::term {

struct RestorePlan {
  int ttyFd = -1;          // the terminal whose settings are put back
  int outFd = -1;          // where the restore bytes go
  termios saved{};         // the settings found at start
  termios raw{};           // the settings while running (taken again after a stop)
  std::string_view leave;  // bytes that undo the screen modes (alternate screen ...)
  std::string_view enter;  // bytes that set them again (after a stop)
};

// Installs the handlers and keeps the plan; the bytes must fit in 256 each. Signals
// that were ignored when the program started (nohup) stay ignored.
void ArmRestore(const RestorePlan& plan);
// New leave bytes for the armed plan (the cursor style has been learnt); no signal
// handler sees them half copied.
void UpdateGiveBack(std::string_view leave);
// Gives the terminal back now (leave bytes, then the saved settings) and puts the
// handlers that were there before back. Nothing when not armed.
void GiveBackAndDisarm();
// Gives the terminal back if armed; async-signal-safe. The handlers stay.
void RestoreNow();

// Readable after a SIGWINCH or a SIGCONT (the screen must be drawn again); -1 when not
// armed. DrainWake empties it and tells whether anything had come.
int WakeFd();
bool DrainWake();

}  // namespace karv::term
