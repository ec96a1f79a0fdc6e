// The Console on a real terminal: raw mode, the alternate screen, the renderer and the
// key decoder over a tty.
//
// While the terminal is smaller than 80 x 25 a notice replaces the screen and typed
// keys are dropped.
//
// Settings read (TerminalConfigFromEnvironment):
//   TERM         linux (the Linux console) changes cursor shapes and the Ctrl state
//   KARV_ESC_MS  how long a lone Esc waits for the rest of a sequence (default 50 ms)
#pragma once
#include <termios.h>

#include <chrono>
#include <deque>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/renderer.h"

namespace karv::term {

constexpr int kDefaultEscMs = 50;

struct TerminalConfig {
  int inFd = 0, outFd = 1;  // the same tty, normally
  std::string term;         // the TERM value
  int escMs = kDefaultEscMs;
};

// TERM and KARV_ESC_MS from the environment; fds 0 and 1.
TerminalConfig TerminalConfigFromEnvironment();
// KARV_ESC_MS: a number of milliseconds 0-5000; anything else gives the default.
int ParseEscMs(const char* text);

class TerminalConsole final : public Console {
 public:
  explicit TerminalConsole(TerminalConfig config);
  ~TerminalConsole() override;  // gives the terminal back
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  // Raw mode, alternate screen, handlers. False with the reason when the input is no
  // terminal or its settings cannot be changed.
  bool Take(std::string& error);
  // Everything back as found; idempotent. Called before another program starts.
  void Release();
  // After a failed start of another program: take the terminal again and redraw.
  void Retake();
  bool Taken() const { return taken_; }

  // Bytes straight to the terminal between frames (the bell). They must not move the
  // cursor or change colours: the renderer does not see them.
  void WriteNow(std::string_view bytes);
  // The bell; on the Linux console at this pitch and length (0: the console's own).
  void RingBell(int hz, int ms);

  void Present() override;
  bool KeyWaiting() override;

 protected:
  KeyPress NextKey() override;

 private:
  bool Arm(std::string& error);
  // Takes the terminal's size and forgets what it shows; draw: send the whole screen.
  void Redraw(bool draw);
  int EscWaitLeft() const;  // ms until a waiting Esc counts alone
  // Reads what has arrived; waits up to timeoutMs (-1: no limit) for it. False on a
  // timeout.
  bool ReadInput(int timeoutMs);
  void DecodeReady(bool expired);
  void DropIfHidden();
  Mods KeyboardMods() const;
  void HangUp();

  TerminalConfig config_;
  TermKind kind_;
  TerminalView view_;
  KeyDecoder decoder_;
  std::deque<KeyPress> ready_;
  termios saved_{}, raw_{};
  std::string enter_, leave_;
  std::chrono::steady_clock::time_point lastInput_{};
  bool taken_ = false;
};

}  // namespace karv::term
