// The cell array to ANSI terminal output.
//
// Pure: what the terminal shows now and the next frame in, bytes out. Only changed
// cells are sent, with the shortest cursor move and colour codes only where the
// attribute changes; the caller writes the bytes of one frame in one write.
#pragma once
#include <string>
#include <string_view>

#include "platform/console.h"

namespace karv::term {

// Quirks of the terminal kind, decided in one place (TerminalKind).
struct TermKind {
  // The Linux console: cursor shape by its own ESC [ ? n c (it takes ESC [ n q for
  // its keyboard lights), no alternate screen.
  bool linuxConsole = false;
  // rxvt-unicode: takes DECSCUSR 0 as a blinking block, not as its own default (a
  // steady block), does not say its cursor style or colour when asked, and cannot
  // reset a cursor colour (OSC 112). It draws the cursor in its foreground colour,
  // which it names in COLORFGBG when that is a palette colour (0-15; else -1).
  bool rxvt = false;
  int rxvtForeground = -1;
};
// term: the TERM value; colourFgBg: the COLORFGBG value ("fg;bg" or "fg;default;bg").
TermKind TerminalKind(std::string_view term, std::string_view colourFgBg = "");

// What the terminal shows, as far as the renderer has told it.
struct TerminalView {
  int rows = 25, cols = 80;    // terminal size
  bool valid = false;          // false: contents unknown; the next frame clears and redraws
  ScreenCells cells{};         // the 80 x 25 screen as shown (when valid and big enough)
  int attr = -1;               // attribute the SGR state stands for; -1 unknown
  int curRow = 0, curCol = 0;  // terminal cursor, 1-based in terminal cells; 0 unknown
  bool cursorShown = false;
  int cursorShape = -1;      // last shape code sent; -1 unknown
  bool cursorKnown = false;  // visibility and shape are known
};

// Forget the contents (after a resize or when the terminal was given back); the size
// is the terminal's now.
void Invalidate(TerminalView& view, int rows, int cols);

// The screen's place in a larger terminal: it is centred.
int RowOffset(const TerminalView& view);
int ColOffset(const TerminalView& view);
bool TooSmall(const TerminalView& view);

// The bytes that bring the terminal from view to the frame; view then describes it.
std::string RenderFrame(TerminalView& view, const ScreenCells& cells, const CursorState& cursor,
                        TermKind kind = {});

// SGR for an attribute byte: foreground 0-15 as 30-37 / 90-97, background 0-7 as
// 40-47 (the red and blue bits swapped to ANSI order), blink as 5. Never bold.
std::string SgrFor(int from, int to);

// Cursor shape code for scan lines start..end of an 8-line cell: DECSCUSR 1 (block)
// or 3 (underline), blinking as the PC cursor does.
int CursorShapeCode(const CursorState& cursor);

// The text shown while the terminal is smaller than 80 x 25.
std::string TooSmallNotice(int rows, int cols);

}  // namespace karv::term
