// The Console on a real terminal: raw mode, the alternate screen, the renderer and the
// key decoder over a tty.
//
// While the terminal is smaller than 80 x 25 a notice replaces the screen and typed
// keys are dropped. What the console changes in the terminal is the list of modes.h;
// at start it asks the terminal for the user's cursor style, to put it back.
//
// Settings read (TerminalConfigFromEnvironment):
//   TERM         linux (the Linux console) changes cursor shapes and the Ctrl state;
//                rxvt (rxvt-unicode) how the cursor goes back
//   COLORFGBG    rxvt-unicode's foreground colour, the cursor colour to put back
//   KARV_ESC_MS  how long a lone Esc waits for the rest of a sequence (default 50 ms)
//   LC_ALL, LC_CTYPE, LANG  the locale's character set: other than UTF-8, the codes go
//                out as its one-byte characters, the box lines in the line-drawing set
// and the note a program of the suite leaves when it hands the terminal over as it is
// (terminal_note.h), which is taken out of the environment.
#pragma once
#include <termios.h>

#include <chrono>
#include <deque>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/terminal/key_decoder.h"
#include "platform/terminal/modes.h"
#include "platform/terminal/renderer.h"

namespace karv::term {

constexpr int kDefaultEscMs = 50;
// How long the start waits for the terminal to say its cursor style. A terminal that
// does not know the question says so at once (it answers the device attributes).
constexpr int kDefaultReplyWaitMs = 100;
// A paste whose end mark has not come after this long without a byte is over.
constexpr int kPasteQuietMs = 1000;

struct TerminalConfig {
  int inFd = 0, outFd = 1;  // the same tty, normally
  std::string term;         // the TERM value
  std::string colourFgBg;   // the COLORFGBG value (rxvt-unicode's colours)
  int escMs = kDefaultEscMs;
  int replyWaitMs = kDefaultReplyWaitMs;  // 0: the cursor style is not asked
  std::string handOverNote;               // from the program that handed the terminal over
  std::string codeset = "UTF-8";          // the locale's character set
};

// The character set of the user's locale (nl_langinfo's CODESET), read without changing
// the program's own locale. A locale this computer lacks gives the set its name says
// ("de_DE.ISO-8859-1"), as the terminal was set up for it.
std::string LocaleCodeset();

// TERM, COLORFGBG, KARV_ESC_MS and the hand-over note from the environment (the note is removed
// from it); fds 0 and 1.
TerminalConfig TerminalConfigFromEnvironment();
// KARV_ESC_MS: a number of milliseconds 0-5000; anything else gives the default.
int ParseEscMs(const char* text);

class TerminalConsole final : public Console {
 public:
  explicit TerminalConsole(TerminalConfig config);
  ~TerminalConsole() override;  // gives the terminal back
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  // Raw mode, alternate screen, handlers. False with the reason when the terminal cannot
  // show the screen (TerminalRefusal; it is then left as it is), the input is no
  // terminal or its settings cannot be changed. A terminal handed over by a program of
  // the suite is taken as it is, with the settings that program found.
  bool Take(std::string& error);
  // Before a program of the suite replaces this one: the last frame is shown and the
  // terminal stays as it is; returns the note for that program (empty when not taken).
  std::string HandOver();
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
  // The style the terminal said at start (DECSCUSR 0-6), or kUnknownCursorStyle.
  int CursorStyle() const { return cursorStyle_; }

 protected:
  KeyInput NextInput() override;
  bool InputWaiting() override;

 private:
  bool Arm(std::string& error, bool sendTake);
  bool TakeHandedOver();
  void AskCursorStyle();
  void AwaitCursorStyle();  // until the answer has come or the wait is over
  void Accept(Decoded& d);
  void OnReply(std::string_view reply);
  // Takes the terminal's size and forgets what it shows; draw: send the whole screen.
  void Redraw(bool draw);
  int EscWaitLeft() const;  // ms until a waiting Esc counts alone
  int WaitLeft() const;     // ms until the decoder's waiting bytes are settled; -1 none
  void Settle();            // settles them: a lone Esc, an unfinished paste
  // Reads what has arrived; waits up to timeoutMs (-1: no limit) for it. False on a
  // timeout.
  bool ReadInput(int timeoutMs);
  void DecodeReady(bool expired);
  void DropIfHidden();
  Mods KeyboardMods() const;
  void HangUp();

  TerminalConfig config_;
  GlyphSet narrow_;  // when the locale is not UTF-8
  TermKind kind_;
  TerminalView view_;
  KeyDecoder decoder_;
  std::deque<KeyInput> ready_;
  termios saved_{}, raw_{};
  std::string enter_, leave_;
  int cursorStyle_ = kUnknownCursorStyle;
  bool askedStyle_ = false;     // the question went out: a late answer still counts
  bool awaitingStyle_ = false;  // the first key waits for the answer
  std::chrono::steady_clock::time_point styleDeadline_{};
  std::chrono::steady_clock::time_point lastInput_{};
  bool taken_ = false;
};

}  // namespace karv::term
