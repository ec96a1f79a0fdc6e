// The terminal handed from one program of the suite to the next as it is (raw mode,
// alternate screen, the last frame): a note in the environment tells the next program
// what it needs to give the terminal back in the end, as the first one found it.
#pragma once
#include <sys/types.h>
#include <termios.h>

#include <optional>
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/terminal/modes.h"

namespace karv::term {

// The variable the note travels in; read and removed by the next program at start, and
// never passed to a program outside the suite.
constexpr const char* kTerminalNoteVariable = "KARV_TERMINAL_NOTE";

struct TerminalNote {
  dev_t tty = 0;    // the terminal it is about
  termios saved{};  // its settings before the first program took it
  int cursorStyle = kUnknownCursorStyle;
  // What the terminal shows, at its size then, so that the next program's first frame
  // sends only what differs; nothing when it is not known.
  int rows = 0, cols = 0;
  std::optional<ScreenCells> frame;
};

// Text of the note: version, terminal, style, the settings, then the size and frame,
// in hex fields.
std::string WriteNote(const TerminalNote& note);
std::optional<TerminalNote> ReadNote(std::string_view text);

}  // namespace karv::term
