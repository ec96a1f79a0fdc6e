// The cell array to ANSI terminal output.
//
// Pure: what the terminal shows now and the next frame in, bytes out. Only changed
// cells are sent, with the shortest cursor move and colour codes only where the
// attribute changes; the caller writes the bytes of one frame in one write.
#pragma once
#include <string>
#include <string_view>

#include "platform/console.h"
#include "platform/terminal/cp437.h"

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
  // A terminal without colours (the VT100 family, "-mono" entries): each attribute as
  // the video attributes bold, underline, reverse and blink (MonoSgrFor).
  bool mono = false;
  // How the codes are shown when the locale is not UTF-8 (NarrowGlyphs); nullptr: UTF-8.
  const GlyphSet* narrow = nullptr;
};
// term: the TERM value; colourFgBg: the COLORFGBG value ("fg;bg" or "fg;default;bg").
TermKind TerminalKind(std::string_view term, std::string_view colourFgBg = "");

// Why the screen cannot be shown on a terminal of this TERM, as a line for the user;
// empty when it can. A terminal that cannot place the cursor (dumb, or TERM not set)
// would get the screen as a stream of text.
std::string TerminalRefusal(std::string_view term);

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
  int charset = -1;          // narrow glyphs: 1 the line-drawing set is selected, 0 not, -1 unknown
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

// The same for a terminal without colours: 1 bold for a bright foreground, 4 underline
// for blue on black (the monochrome adapter's underline), 7 reverse where the ground is
// lighter than the text (the key bar, the highlight of a list), 5 blink. Each change
// is sent whole from 0, as a VT100 knows no codes that take one attribute away.
std::string MonoSgrFor(int from, int to);

// Cursor shape code for scan lines start..end of an 8-line cell: DECSCUSR 1 (block)
// or 3 (underline), blinking as the PC cursor does.
int CursorShapeCode(const CursorState& cursor);

// The text shown while the terminal is smaller than 80 x 25.
std::string TooSmallNotice(int rows, int cols);

}  // namespace karv::term
