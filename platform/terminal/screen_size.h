// The terminal's size before a program of the suite takes it: seen, and grown to the
// screen's 80 x 25 where the terminal allows that.
#pragma once
#include <string>

namespace karv::term {

struct CellSize {
  int rows = 0, cols = 0;
};

// The size of the terminal on fd; nothing (0 x 0) when fd is no terminal.
CellSize TerminalSize(int fd);
bool HoldsScreen(CellSize size);  // 80 x 25 or more

// xterm's window operation "CSI 8 ; rows ; cols t": the terminal takes that many rows
// and columns, or ignores it where window operations are not allowed (tmux, many
// emulators). Asks for no less than the terminal has.
std::string GrowRequest(CellSize now);

// Asks the terminal on fd to hold the screen and waits up to waitMs for its new size;
// the size it has then.
CellSize GrowToScreen(int fd, int waitMs);

}  // namespace karv::term
