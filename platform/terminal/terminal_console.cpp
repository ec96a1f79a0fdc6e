#include "platform/terminal/terminal_console.h"

#include <langinfo.h>
#include <locale.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/machine_settings.h"
#include "platform/terminal/restore.h"
#include "platform/terminal/terminal_note.h"

namespace karv::term {

namespace {

void WriteAll(int fd, std::string_view bytes) {
  const char* p = bytes.data();
  size_t n = bytes.size();
  while (n > 0) {
    ssize_t w = write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return;  // the terminal is gone; the read side notices the hang-up
    }
    p += w;
    n -= static_cast<size_t>(w);
  }
}

termios RawFrom(const termios& t) {
  termios raw = t;
  // No signals, flow control, literal-next or CR translation: Ctrl+C, Ctrl+S, Ctrl+Q,
  // Ctrl+V and Enter reach the decoder as bytes.
  raw.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  raw.c_oflag &= ~OPOST;  // the renderer moves the cursor itself ("\n" is a plain line feed)
  raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  return raw;
}

bool SameMode(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

}  // namespace

int ParseEscMs(const char* text) {
  if (text == nullptr || *text == '\0') return kDefaultEscMs;
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(text, &end, 10);
  if (errno != 0 || *end != '\0' || v < 0 || v > 5000) return kDefaultEscMs;
  return static_cast<int>(v);
}

std::string LocaleCodeset() {
  if (locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr))) {
    std::string set = nl_langinfo_l(CODESET, loc);
    freelocale(loc);
    return set;
  }
  std::string name;
  for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* v = std::getenv(var);
    if (v != nullptr && *v != '\0') {
      name = v;
      break;
    }
  }
  const size_t dot = name.find('.');
  if (dot == std::string::npos) return "ANSI_X3.4-1968";
  return name.substr(dot + 1, name.find('@', dot) - dot - 1);
}

TerminalConfig TerminalConfigFromEnvironment() {
  TerminalConfig config;
  if (const char* term = std::getenv("TERM")) config.term = term;
  if (const char* colours = std::getenv("COLORFGBG")) config.colourFgBg = colours;
  config.escMs = ParseEscMs(MachineSetting("esc_ms").c_str());
  config.codeset = LocaleCodeset();
  if (const char* note = std::getenv(kTerminalNoteVariable)) {
    config.handOverNote = note;
    unsetenv(kTerminalNoteVariable);  // it is about this start only
  }
  return config;
}

TerminalConsole::TerminalConsole(TerminalConfig config)
    : config_(std::move(config)), kind_(TerminalKind(config_.term, config_.colourFgBg)) {
  if (!IsUtf8Codeset(config_.codeset)) {
    narrow_ = NarrowGlyphs(config_.codeset);
    kind_.narrow = &narrow_;
  }
}

TerminalConsole::~TerminalConsole() {
  Release();
}

bool TerminalConsole::Take(std::string& error) {
  if (taken_) return true;
  if (std::string refusal = TerminalRefusal(config_.term); !refusal.empty()) {
    error = refusal;
    return false;
  }
  if (!isatty(config_.inFd)) {
    error = "the input is not a terminal";
    return false;
  }
  if (TakeHandedOver()) return true;
  if (tcgetattr(config_.inFd, &saved_) != 0) {
    error = std::string("cannot read the terminal settings: ") + std::strerror(errno);
    return false;
  }
  raw_ = RawFrom(saved_);
  enter_ = TakeBytes(kind_);
  leave_ = GiveBackBytes(kind_, cursorStyle_);
  if (!Arm(error, true)) return false;
  AskCursorStyle();
  return true;
}

bool TerminalConsole::TakeHandedOver() {
  if (config_.handOverNote.empty()) return false;
  const std::optional<TerminalNote> note = ReadNote(config_.handOverNote);
  config_.handOverNote.clear();
  struct stat st {};
  termios now{};
  // A note about another terminal, or a terminal no longer as the note's program left
  // it, is stale: the terminal is taken afresh.
  if (!note || fstat(config_.inFd, &st) != 0 || st.st_rdev != note->tty ||
      tcgetattr(config_.inFd, &now) != 0 || !SameMode(now, RawFrom(note->saved)))
    return false;
  saved_ = note->saved;
  raw_ = RawFrom(saved_);
  cursorStyle_ = note->cursorStyle;
  askedStyle_ = true;  // asked by the first program; the cursor shown now is the suite's
  enter_ = TakeBytes(kind_);
  leave_ = GiveBackBytes(kind_, cursorStyle_);
  std::string error;
  if (!Arm(error, false)) return false;
  if (note->frame && note->rows == view_.rows && note->cols == view_.cols && !TooSmall(view_)) {
    view_.cells = *note->frame;  // still on the screen: the first frame sends what differs
    view_.valid = true;
  }
  return true;
}

std::string TerminalConsole::HandOver() {
  if (!taken_) return "";
  AwaitCursorStyle();  // the note holds it, and no answer reaches the next program
  Present();
  TerminalNote note;
  struct stat st {};
  if (fstat(config_.inFd, &st) != 0) return "";
  note.tty = st.st_rdev;
  note.saved = saved_;
  note.cursorStyle = cursorStyle_;
  note.rows = view_.rows;
  note.cols = view_.cols;
  if (view_.valid && !TooSmall(view_)) note.frame = view_.cells;
  return WriteNote(note);
}

// The question goes out with the taking of the terminal; its answer is awaited only
// before the first key is read, or the terminal given back or handed over, so that the
// first frame is drawn while the terminal answers.
void TerminalConsole::AskCursorStyle() {
  if (!AsksCursorStyle(kind_) || config_.replyWaitMs <= 0 || askedStyle_) return;
  WriteAll(config_.outFd, kCursorStyleQuery);
  askedStyle_ = awaitingStyle_ = true;
  styleDeadline_ =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(config_.replyWaitMs);
}

void TerminalConsole::AwaitCursorStyle() {
  // Keys typed meanwhile are kept; only the answers are taken out.
  while (awaitingStyle_ && taken_) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        styleDeadline_ - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !ReadInput(static_cast<int>(left.count()))) break;
    DecodeReady(false);
  }
  awaitingStyle_ = false;
}

void TerminalConsole::OnReply(std::string_view reply) {
  switch (KindOfReply(reply)) {
    case ReplyKind::CursorStyle:
      if (!askedStyle_ || cursorStyle_ != kUnknownCursorStyle) break;
      if (auto style = CursorStyleOf(reply)) {
        cursorStyle_ = *style;
        leave_ = GiveBackBytes(kind_, cursorStyle_);
        if (taken_) UpdateGiveBack(leave_);
      }
      awaitingStyle_ = false;
      break;
    case ReplyKind::DeviceAttributes: awaitingStyle_ = false; break;
    case ReplyKind::Other: break;
  }
}

bool TerminalConsole::Arm(std::string& error, bool sendTake) {
  ArmRestore({config_.inFd, config_.outFd, saved_, raw_, leave_, enter_});
  if (tcsetattr(config_.inFd, TCSADRAIN, &raw_) != 0) {
    error = std::string("cannot set the terminal to raw mode: ") + std::strerror(errno);
    GiveBackAndDisarm();
    return false;
  }
  if (sendTake) WriteAll(config_.outFd, enter_);
  taken_ = true;
  DrainWake();
  Redraw(false);
  return true;
}

void TerminalConsole::Release() {
  if (!taken_) return;
  AwaitCursorStyle();  // an answer must not reach the shell as typed
  GiveBackAndDisarm();
  taken_ = false;
  ready_.clear();
  decoder_.Clear();
}

void TerminalConsole::Retake() {
  if (taken_) return;
  std::string error;
  if (Arm(error, true)) Present();
}

void TerminalConsole::WriteNow(std::string_view bytes) {
  if (taken_) WriteAll(config_.outFd, bytes);
}

void TerminalConsole::RingBell(int hz, int ms) {
  if (!kind_.linuxConsole || hz <= 0) {
    WriteNow("\a");
    return;
  }
  // Set the console bell's pitch and length, ring it, then put the defaults back.
  const std::string bell = "\x1b[10;" + std::to_string(hz) + "]\x1b[11;" +
                           std::to_string(std::max(ms, 1)) + "]\a\x1b[10]\x1b[11]";
  WriteNow(bell);
}

void TerminalConsole::Redraw(bool draw) {
  winsize ws{};
  int rows = kScreenRows, cols = kScreenCols;
  if ((ioctl(config_.outFd, TIOCGWINSZ, &ws) == 0 || ioctl(config_.inFd, TIOCGWINSZ, &ws) == 0) &&
      ws.ws_row > 0 && ws.ws_col > 0) {
    rows = ws.ws_row;
    cols = ws.ws_col;
  }
  Invalidate(view_, rows, cols);
  if (draw) WriteAll(config_.outFd, RenderFrame(view_, Cells(), Cursor(), kind_));
}

void TerminalConsole::Present() {
  if (!taken_) return;
  if (DrainWake()) Redraw(false);
  std::string frame = RenderFrame(view_, Cells(), Cursor(), kind_);
  if (!frame.empty()) WriteAll(config_.outFd, frame);
}

bool TerminalConsole::ReadInput(int timeoutMs) {
  pollfd fds[2] = {{config_.inFd, POLLIN, 0}, {WakeFd(), POLLIN, 0}};
  int n = poll(fds, fds[1].fd >= 0 ? 2 : 1, timeoutMs);
  if (n < 0) {
    if (errno != EINTR && errno != EAGAIN) HangUp();
    return true;  // a signal: look again
  }
  if (n == 0) return false;
  if (fds[1].revents != 0 && DrainWake()) Redraw(true);
  if (fds[0].revents != 0) {
    char buf[4096];
    ssize_t r = read(config_.inFd, buf, sizeof buf);
    if (r > 0) {
      const std::string_view bytes(buf, static_cast<size_t>(r));
      decoder_.Feed(kind_.narrow ? TypedAsUtf8(*kind_.narrow, bytes) : std::string(bytes));
      lastInput_ = std::chrono::steady_clock::now();
    } else if (r == 0 || (errno != EINTR && errno != EAGAIN)) {
      HangUp();
    }
  }
  return true;
}

int TerminalConsole::EscWaitLeft() const {
  auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - lastInput_);
  long left = config_.escMs - waited.count();
  return left > 0 ? static_cast<int>(left) : 0;
}

int TerminalConsole::WaitLeft() const {
  if (!decoder_.Waiting()) return -1;
  if (!decoder_.Pasting()) return EscWaitLeft();
  auto quiet = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - lastInput_);
  long left = std::max(config_.escMs, kPasteQuietMs) - quiet.count();
  return left > 0 ? static_cast<int>(left) : 0;
}

void TerminalConsole::Settle() {
  if (auto paste = decoder_.EndPaste()) {
    Accept(*paste);
    return;
  }
  DecodeReady(true);
}

void TerminalConsole::Accept(Decoded& d) {
  switch (d.kind) {
    case Decoded::Key: ready_.push_back({KeyInput::Key, d.key, {}}); break;
    case Decoded::Unmappable: ready_.push_back({KeyInput::Unmappable, {}, {}}); break;
    case Decoded::Pasted: ready_.push_back({KeyInput::Pasted, {}, std::move(d.paste)}); break;
    case Decoded::Reply: OnReply(d.reply); break;  // never a key
  }
}

void TerminalConsole::DecodeReady(bool expired) {
  Mods hint = KeyboardMods();
  while (auto d = expired ? decoder_.Expire(hint) : decoder_.Next(hint)) Accept(*d);
}

KeyInput TerminalConsole::NextInput() {
  AwaitCursorStyle();
  for (;;) {
    if (ready_.empty()) DecodeReady(false);
    DropIfHidden();
    if (!ready_.empty()) {
      KeyInput in = std::move(ready_.front());
      ready_.pop_front();
      return in;
    }
    int timeout = WaitLeft();
    if (timeout == 0 || !ReadInput(timeout)) Settle();
  }
}

bool TerminalConsole::InputWaiting() {
  // A program that asks is busy or polling: what it drew should be seen meanwhile.
  Present();
  AwaitCursorStyle();
  DropIfHidden();
  if (!ready_.empty()) return true;
  ReadInput(0);
  DecodeReady(false);
  // The start of a sequence is settled now (at most the Esc wait), so that a flush of
  // the type-ahead also takes a lone Esc and never waits on a dropped sequence.
  while (ready_.empty() && decoder_.Waiting()) {
    int left = WaitLeft();
    if (left == 0 || !ReadInput(left)) {
      Settle();
      break;
    }
    DecodeReady(false);
  }
  DropIfHidden();
  return !ready_.empty();
}

void TerminalConsole::DropIfHidden() {
  // While the terminal is too small the screen is not shown: keys typed blind could
  // do anything, so they are dropped.
  if (taken_ && TooSmall(view_)) ready_.clear();
}

Mods TerminalConsole::KeyboardMods() const {
  if (!kind_.linuxConsole) return {};
  // TIOCLINUX 6: the console's shift state (bit 0 Shift, bit 2 Ctrl), so that Ctrl+Left,
  // sent as plain Left, can be told apart.
  char arg = 6;
  if (ioctl(config_.inFd, TIOCLINUX, &arg) != 0) return {};
  auto state = static_cast<unsigned char>(arg);
  return {(state & 1) != 0, (state & 4) != 0, false};
}

void TerminalConsole::HangUp() {
  // The terminal is gone: nothing can be shown or typed any more, nor answered.
  awaitingStyle_ = false;
  Release();
  signal(SIGHUP, SIG_DFL);
  raise(SIGHUP);
  _exit(128 + SIGHUP);
}

}  // namespace karv::term
