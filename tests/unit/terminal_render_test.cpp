/*
 * Checks the bytes RenderFrame sends in two ways: exact strings where the shortest output matters,
 * and a small terminal model that reads the bytes and whose grid is then compared with the cells.
 * Invalidate gives a TerminalView its size and makes the next frame a full one, so it comes before
 * the first RenderFrame. After that the view remembers what is on the terminal and each frame
 * sends only the difference, so one view and one MiniTerminal must see the same frames in the same
 * order. Colours are compared as the SGR numbers that set them.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/terminal/cp437.h"
#include "platform/terminal/renderer.h"

namespace karv::term {
namespace {

// A small terminal: enough of xterm to check what the renderer sends. It takes only the
// sequences the renderer may use and fails the test on anything else.
class MiniTerminal {
 public:
  // One shown character with the attributes it was printed in. 39 and 49 are the SGR codes for the
  // terminal's own colours, so a place never drawn on differs from one drawn in black or white.
  // Equality covers all the fields, so a stray bold or underline also makes a cell wrong.
  struct Glyph {
    char32_t ch = U' ';
    int sgrFg = 39, sgrBg = 49;
    bool blink = false;
    bool bold = false, underline = false, reverse = false;
    bool operator==(const Glyph&) const = default;
  };

  // narrow: a terminal of a one-byte character set (ISO 8859-1) with the DEC line-drawing
  // set; mono: one that takes bold, underline and reverse video.
  MiniTerminal(int rows, int cols, bool narrow = false, bool mono = false)
      : rows_(rows),
        cols_(cols),
        grid_(static_cast<size_t>(rows * cols)),
        narrow_(narrow),
        mono_(mono) {}

  // Sorts by the first byte; Escape and Print return the index just after what they used up.
  // Position, colours and character set stay as they are between calls, so frames can be fed one
  // after another. A character or sequence must be whole within one string.
  void Feed(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
      auto c = static_cast<uint8_t>(s[i]);
      if (c == 0x1B) {
        i = Escape(s, i);
      } else if (c == '\r') {
        col_ = 1, ++i;
      } else if (c == '\n') {
        // A failed ASSERT leaves Feed at once, so the row stays on the grid and the rest of the
        // string is not read. A line feed keeps the column, as on a terminal whose output is not
        // processed; the "\n" move in ShortestCursorMoves counts on that.
        ASSERT_LT(row_, rows_) << "line feed on the last row scrolls";
        ++row_, ++i;
      } else if (c < 0x20 || c == 0x7F) {
        ADD_FAILURE() << "control byte " << int(c) << " sent";
        ++i;
      } else {
        i = Print(s, i);
      }
    }
  }

  // Rows and columns count from 1, as in the escape sequences: on 80 columns, (2,1) is index 80.
  // Nothing checks the range here, so callers stay inside the terminal.
  const Glyph& At(int row, int col) const {
    return grid_[static_cast<size_t>((row - 1) * cols_ + (col - 1))];
  }
  int row_ = 1, col_ = 1;
  bool cursorVisible = true;
  std::string shape;  // the last cursor shape sequence's parameter

 private:
  // The VT100's line-drawing set for the bytes 0x5F-0x7E.
 public:
  // Bytes outside the range stand for themselves. For example 0x71 is entry 0x71 - 0x5F = 18, the
  // horizontal line. It is public because the narrow-locale test works out its wanted characters
  // with it.
  static char32_t LineDrawing(uint8_t b) {
    static constexpr char32_t kSet[32] = {U' ', U'◆', U'▒', U'␉', U'␌', U'␍', U'␊', U'°',
                                          U'±', U'␤', U'␋', U'┘', U'┐', U'┌', U'└', U'┼',
                                          U'⎺', U'⎻', U'─', U'⎼', U'⎽', U'├', U'┤', U'┴',
                                          U'┬', U'│', U'≤', U'≥', U'π', U'≠', U'£', U'·'};
    return b >= 0x5F && b <= 0x7E ? kSet[b - 0x5F] : b;
  }

 private:
  // The first byte gives the length n, and 0x7F >> n keeps its payload bits; each further byte
  // adds six. E2 94 80 has n = 3: 2, then 0x94, then 0x2500, the horizontal line. In a one-byte
  // character set each byte is a character by itself.
  size_t Print(std::string_view s, size_t i) {
    auto b0 = static_cast<uint8_t>(s[i]);
    size_t n = narrow_ || b0 < 0x80 ? 1 : b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : 2;
    char32_t c = n == 1 ? b0 : b0 & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<uint8_t>(s[i + k]) & 0x3F);
    if (narrow_) {
      EXPECT_FALSE(b0 >= 0x80 && b0 < 0xA0) << "C1 control byte " << int(b0) << " sent";
      if (lineDrawing_) c = LineDrawing(b0);
    }
    EXPECT_TRUE(row_ >= 1 && row_ <= rows_ && col_ >= 1 && col_ <= cols_)
        << "printing outside the terminal at " << row_ << "," << col_;
    // EXPECT_TRUE reports but goes on, so the range is tested again to keep the write inside the
    // grid.
    if (row_ >= 1 && row_ <= rows_ && col_ >= 1 && col_ <= cols_)
      grid_[static_cast<size_t>((row_ - 1) * cols_ + (col_ - 1))] =
          Glyph{c, fg_, bg_, blink_, bold_, underline_, reverse_};
    if (col_ < cols_) ++col_;  // autowrap is off: the last column keeps the cursor
    return i + n;
  }

  // Handles one sequence starting at the escape byte and returns the index after its final byte.
  size_t Escape(std::string_view s, size_t i) {
    EXPECT_LT(i + 1, s.size());
    // ESC ( 0 selects line drawing and ESC ( B goes back to ASCII. The choice holds until the next
    // such sequence, even across frames. A terminal that is not narrow falls through to the CSI
    // check and fails there.
    if (narrow_ && i + 2 < s.size() && s[i + 1] == '(') {
      EXPECT_TRUE(s[i + 2] == '0' || s[i + 2] == 'B') << "character set " << s[i + 2];
      lineDrawing_ = s[i + 2] == '0';
      return i + 3;
    }
    EXPECT_EQ(s[i + 1], '[') << "only CSI sequences are expected";
    size_t j = i + 2;
    // The space before the final byte of a cursor shape sequence is kept with the parameters, so
    // "\x1b[3 q" gives "3 " and the final byte q.
    std::string params;
    while (j < s.size() && ((s[j] >= 0x30 && s[j] <= 0x3F) || s[j] == ' ')) params += s[j++];
    if (j >= s.size()) {
      ADD_FAILURE() << "sequence cut off";
      return j;
    }
    Csi(params, s[j]);
    return j + 1;
  }

  // Starts with one zero so that an empty string gives {0} and an empty place between semicolons
  // gives 0; "0;97;44" gives {0, 97, 44}. It takes only digits and semicolons, which is why Csi
  // deals with the "?" and space forms before calling it.
  static std::vector<int> Numbers(const std::string& p) {
    std::vector<int> out{0};
    for (char c : p) {
      if (c == ';')
        out.push_back(0);
      else
        out.back() = out.back() * 10 + (c - '0');
    }
    return out;
  }

  void Csi(const std::string& p, char final) {
    if (p == "?25" && (final == 'h' || final == 'l')) {
      cursorVisible = final == 'h';
      return;
    }
    if (final == 'q' || final == 'c') {
      shape = p;
      return;
    }
    std::vector<int> n = Numbers(p);
    // A missing or zero parameter counts as 1, so "\x1b[D" moves one column and "\x1b[2H" goes to
    // row 2, column 1.
    int a = n[0] == 0 ? 1 : n[0];
    switch (final) {
      case 'H':
        row_ = a;
        col_ = n.size() > 1 && n[1] > 0 ? n[1] : 1;
        break;
      // Relative moves are not held at the edges as a real terminal would hold them; the check
      // after the switch reports a move that goes too far.
      case 'A': row_ -= a; break;
      case 'B': row_ += a; break;
      case 'C': col_ += a; break;
      case 'D': col_ -= a; break;
      case 'J':
        EXPECT_EQ(p, "2");
        // The clear fills with the attributes in force, so clearing before the colours are reset
        // would leave a cell's colour in the margins.
        for (Glyph& g : grid_) g = Glyph{U' ', fg_, bg_, blink_, bold_, underline_, reverse_};
        break;
      case 'm': Sgr(n); break;
      default: ADD_FAILURE() << "unexpected sequence CSI " << p << final;
    }
    EXPECT_TRUE(row_ >= 1 && row_ <= rows_ && col_ >= 1 && col_ <= cols_)
        << "cursor moved off the terminal to " << row_ << "," << col_;
  }

  void Sgr(const std::vector<int>& codes) {
    // The order of the tests matters: with mono set, any code but 0, 1, 4, 5 and 7 fails before
    // the colour ranges are reached, and so does 25. Without it, 1, 4 and 7 fall to the last
    // branch and fail. Codes 39 and 49 are not taken either, so the terminal's own colours come
    // back only through 0.
    for (int c : codes) {
      if (c == 0)
        fg_ = 39, bg_ = 49, blink_ = bold_ = underline_ = reverse_ = false;
      else if (mono_ && c == 1)
        bold_ = true;
      else if (mono_ && c == 4)
        underline_ = true;
      else if (mono_ && c == 7)
        reverse_ = true;
      else if (mono_ && c != 5)
        ADD_FAILURE() << "SGR " << c << " sent to a terminal without colours";
      else if (c == 5)
        blink_ = true;
      else if (c == 25)
        blink_ = false;
      else if ((c >= 30 && c <= 37) || (c >= 90 && c <= 97))
        fg_ = c;
      else if (c >= 40 && c <= 47)
        bg_ = c;
      else
        ADD_FAILURE() << "unexpected SGR " << c;  // bold (1) included
    }
  }

  int rows_, cols_;
  std::vector<Glyph> grid_;
  // What the next printed character gets. It outlasts a Feed call, because a later frame names
  // only what differs from the colour last sent.
  int fg_ = 39, bg_ = 49;
  bool blink_ = false, bold_ = false, underline_ = false, reverse_ = false;
  bool narrow_, mono_, lineDrawing_ = false;
};

// What a cell must look like: the PC colour order swapped to ANSI.
MiniTerminal::Glyph Expected(const Cell& cell) {
  // The PC has blue in bit 0 and red in bit 2, ANSI the other way round, so 1 and 4 change places,
  // as do 3 and 6. Attribute 31 (0x1F) has foreground 15, giving 90 + 7 = 97, and background 1,
  // giving 40 + 4 = 44.
  static constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};  // BIOS colour -> ANSI colour
  // Bit 7 means blink, not a bright background, so the background has three bits.
  int fg = cell.attr & 15, bg = (cell.attr >> 4) & 7;
  char32_t ch = cell.ch == 0 || cell.ch == 255 ? U' ' : Cp437ToUnicode(cell.ch);
  return {ch, fg < 8 ? 30 + kAnsi[fg] : 90 + kAnsi[fg - 8], 40 + kAnsi[bg], (cell.attr & 128) != 0};
}

// Compares the whole 80 x 25 screen, its top left corner shifted by the offsets when the terminal
// is larger.
void ExpectShows(const MiniTerminal& t, const ScreenCells& cells, int rowOff = 0, int colOff = 0) {
  int wrong = 0;
  for (int r = 1; r <= kScreenRows; ++r) {
    for (int c = 1; c <= kScreenCols; ++c) {
      const Cell& cell = cells[static_cast<size_t>((r - 1) * kScreenCols + (c - 1))];
      if (t.At(r + rowOff, c + colOff) == Expected(cell)) continue;
      // Only the first five wrong cells are reported, as one wrong colour code can spoil a whole
      // frame.
      if (++wrong <= 5)
        ADD_FAILURE() << "cell " << r << "," << c << " (code " << int(cell.ch) << ", attr "
                      << int(cell.attr) << ") shown wrong";
    }
  }
}

// A screen like the main menu: blue ground, a title box, labels, a key bar.
ScreenCells MenuScreen() {
  // Stubs for input and output, so that Clear and Write can fill the cells without a terminal.
  struct Screen : Console {
    bool InputWaiting() override { return false; }
    void Present() override {}
    KeyInput NextInput() override { return {}; }
  } s;
  s.Clear(31);
  // The texts are code page 437 bytes. The box is 1 + 38 + 1 = 40 wide, columns 20 to 59, which is
  // why the right bar below stands at 59. The literals are split because a hex escape would
  // swallow any hex digit right after it.
  s.Write(2, 20, "\xC9" + std::string(38, '\xCD') + "\xBB", 63);
  s.Write(3, 20, "\xBA", 63);
  s.Write(3, 21, "      KARV++ 2.0 - RECONFIGURE PROGRAM", 112);
  s.Write(3, 59, "\xBA", 63);
  s.Write(4, 20, "\xC8" + std::string(38, '\xCD') + "\xBC", 63);
  for (int i = 0; i < 9; ++i) {
    s.Write(6 + i * 2, 10, "Selection " + std::to_string(i + 1) + ".", 14);
    s.Write(6 + i * 2, 45, "Choice " + std::to_string(i + 10) + ".", 15);
  }
  s.Write(24, 30, "W O R K I N G", 143);
  // 20 + 1 + 38 + 1 + 20 = 80 characters, so the bar fills the row to its last column.
  // OnlyChangesAreSent relies on its attribute being the last one drawn.
  s.Write(25, 1, " F1 = Previous Menu \xB3" + std::string(38, ' ') + "\xB3 F10 = Exit Program ",
          112);
  return s.Cells();
}

// The end line stays 7, so the start line alone picks the shape: 6 gives an underline, 5 a block.
CursorState CursorAt(int row, int col, bool visible = true, int start = 6) {
  CursorState c;
  c.row = row;
  c.col = col;
  c.visible = visible;
  c.startLine = start;
  c.endLine = 7;
  return c;
}

TEST(Renderer, FirstFrameDrawsEverythingAndTheCursor) {
  TerminalView view;
  Invalidate(view, 25, 80);
  MiniTerminal t(25, 80);
  ScreenCells cells = MenuScreen();
  cells[0] = Cell{0, 7};  // code 0 and 255 show as spaces
  cells[1] = Cell{255, 0x4E};
  cells[2] = Cell{1, 0x07};
  std::string out = RenderFrame(view, cells, CursorAt(12, 34));
  t.Feed(out);
  ExpectShows(t, cells);
  EXPECT_EQ(t.row_, 12);
  EXPECT_EQ(t.col_, 34);
  EXPECT_TRUE(t.cursorVisible);
  EXPECT_EQ(t.shape, "3 ");  // blinking underline
  EXPECT_EQ(out.find("\x1b[1m"), std::string::npos);
}

TEST(Renderer, RandomChangesAlwaysLeaveTheScreenRight) {
  // A fixed seed, so that a failing run can be repeated.
  std::mt19937 rng(437);
  // The offsets are half the spare space, rounded down: none, then 2 and 10, then 1 and 0. At 81
  // columns the screen's last column is not the terminal's, so there the cursor does move on after
  // it.
  for (auto [rows, cols] : {std::pair{25, 80}, std::pair{30, 100}, std::pair{27, 81}}) {
    TerminalView view;
    Invalidate(view, rows, cols);
    MiniTerminal t(rows, cols);
    ScreenCells cells = MenuScreen();
    for (int frame = 0; frame < 200; ++frame) {
      int changes = static_cast<int>(rng() % 40);
      for (int k = 0; k < changes; ++k) {
        size_t at = rng() % cells.size();
        // Three changes in four keep the cell's attribute, so both runs of one colour and sudden
        // colour changes occur. The cells carry over from frame to frame, so a wrong idea of the
        // terminal in the view shows up later.
        cells[at] = Cell{static_cast<uint8_t>(rng()),
                         static_cast<uint8_t>(rng() % 4 ? cells[at].attr : rng())};
      }
      CursorState cur =
          CursorAt(1 + int(rng() % 25), 1 + int(rng() % 80), rng() % 3 != 0, rng() % 2 ? 5 : 6);
      t.Feed(RenderFrame(view, cells, cur));
      ExpectShows(t, cells, (rows - 25) / 2, (cols - 80) / 2);
      // Only a visible cursor has to be in its place; a hidden one may stay where the drawing left
      // it.
      if (cur.visible) {
        ASSERT_EQ(t.row_, cur.row + (rows - 25) / 2) << "frame " << frame;
        ASSERT_EQ(t.col_, cur.col + (cols - 80) / 2) << "frame " << frame;
      }
      ASSERT_EQ(t.cursorVisible, cur.visible);
      // ExpectShows does not stop the test, and after one wrong frame the later ones would mostly
      // repeat the same report.
      if (HasFailure()) return;
    }
  }
}

TEST(Renderer, OnlyChangesAreSent) {
  TerminalView view;
  Invalidate(view, 25, 80);
  ScreenCells cells = MenuScreen();
  RenderFrame(view, cells, CursorAt(12, 34));
  EXPECT_EQ(RenderFrame(view, cells, CursorAt(12, 34)), "");

  // A digit typed into a field: the cursor is already there and moves on by itself;
  // the colour was the key bar's, drawn last.
  cells[11 * 80 + 33] = Cell{'7', 31};
  // Index 11 * 80 + 33 is row 12, column 34. Printing there takes the cursor to 35, which is where
  // it is wanted, so no move follows.
  EXPECT_EQ(RenderFrame(view, cells, CursorAt(12, 35)), "\x1b[97;44m7");
  cells[11 * 80 + 34] = Cell{'8', 31};
  EXPECT_EQ(RenderFrame(view, cells, CursorAt(12, 36)), "8");

  // A cell a few columns on: the cells between are written again, shorter than a move.
  cells[11 * 80 + 38] = Cell{'9', 31};
  // From column 36 to 39, three spaces take three bytes and "\x1b[3C" would take four. The skipped
  // cells are blanks in the colour already set, so no colour code is needed.
  EXPECT_EQ(RenderFrame(view, cells, CursorAt(12, 40)), "   9");
}

TEST(Renderer, ShortestCursorMoves) {
  struct Case {
    int fromRow, fromCol, toRow, toCol;
    std::string bytes;
  };
  // Each expected string is the shortest way there: to row 3, column 60, the absolute move takes 7
  // bytes, while 9 up and 25 right would take 4 + 5. A count of 1 is left out, and so are the
  // coordinates of the top left corner.
  const Case cases[] = {
      {12, 35, 12, 30, "\x1b[5D"},  {12, 35, 12, 34, "\x1b[D"}, {12, 35, 12, 1, "\r"},
      {12, 35, 13, 35, "\n"},       {12, 35, 11, 35, "\x1b[A"}, {12, 35, 20, 35, "\x1b[8B"},
      {12, 35, 13, 1, "\n\r"},      {12, 35, 1, 1, "\x1b[H"},   {12, 35, 3, 60, "\x1b[3;60H"},
      {12, 35, 12, 60, "\x1b[25C"},
  };
  ScreenCells cells;
  cells.fill(Cell{' ', 7});
  for (const Case& c : cases) {
    TerminalView view;
    Invalidate(view, 25, 80);
    RenderFrame(view, cells, CursorAt(c.fromRow, c.fromCol));
    EXPECT_EQ(RenderFrame(view, cells, CursorAt(c.toRow, c.toCol)), c.bytes)
        << c.fromRow << "," << c.fromCol << " -> " << c.toRow << "," << c.toCol;
  }
}

TEST(Renderer, ColoursInPcOrderWithBlinkAndNeverBold) {
  struct Case {
    int attr;
    const char* sgr;
  };
  const Case cases[] = {
      {7, "\x1b[0;37;40m"},     {15, "\x1b[0;97;40m"},     {31, "\x1b[0;97;44m"},
      {0x14, "\x1b[0;31;44m"},  {0x41, "\x1b[0;34;41m"},   {0x06, "\x1b[0;33;40m"},
      {0x63, "\x1b[0;36;43m"},  {0x0E, "\x1b[0;93;40m"},   {0x0C, "\x1b[0;91;40m"},
      {0x09, "\x1b[0;94;40m"},  {112, "\x1b[0;30;47m"},    {143, "\x1b[0;5;97;40m"},
      {207, "\x1b[0;5;97;41m"}, {0xF8, "\x1b[0;5;90;47m"},
  };
  // -1 means the colours in force are not known, so the code starts with a reset and names
  // everything. 143 (0x8F) gives 5 for blink, 97 for white and 40 for black.
  for (const Case& c : cases) EXPECT_EQ(SgrFor(-1, c.attr), c.sgr) << "attr " << c.attr;
  // Changes name only what differs.
  EXPECT_EQ(SgrFor(31, 30), "\x1b[93m");
  EXPECT_EQ(SgrFor(31, 15), "\x1b[40m");
  EXPECT_EQ(SgrFor(15, 143), "\x1b[5m");
  EXPECT_EQ(SgrFor(143, 15), "\x1b[25m");
  EXPECT_EQ(SgrFor(207, 7), "\x1b[0;37;40m");  // shorter than 25;37;40
  EXPECT_EQ(SgrFor(63, 63), "");
}

TEST(Renderer, ColourCodesOnlyWhereTheAttributeChanges) {
  TerminalView view;
  Invalidate(view, 25, 80);
  ScreenCells cells;
  cells.fill(Cell{' ', 31});
  for (int c = 0; c < 80; ++c)
    cells[4 * 80 + c] = Cell{'x', static_cast<uint8_t>(c < 40 ? 14 : 15)};
  std::string out = RenderFrame(view, cells, CursorAt(1, 1, false));
  out = out.substr(out.find("\x1b[2J") + 4);  // after the clear in the terminal's colours
  size_t sgr = 0;
  // Each m ends a colour code only because the cells hold nothing but blanks and x; a cell with
  // the letter m would be counted too.
  for (size_t p = out.find('m'); p != std::string::npos; p = out.find('m', p + 1)) ++sgr;
  EXPECT_EQ(sgr, 4u) << "blue, yellow, white, blue again";
}

TEST(Renderer, CursorShapeAndVisibility) {
  ScreenCells cells;
  cells.fill(Cell{' ', 7});
  struct Case {
    int start;
    bool linux;
    std::string shapeBytes;
  };
  const Case cases[] = {
      {6, false, "\x1b[3 q"}, {5, false, "\x1b[1 q"}, {0, false, "\x1b[1 q"}, {6, true, "\x1b[?2c"},
      {5, true, "\x1b[?3c"},  {4, true, "\x1b[?4c"},  {0, true, "\x1b[?6c"},
  };
  for (const Case& c : cases) {
    TerminalView view;
    Invalidate(view, 25, 80);
    TermKind kind{c.linux};
    // The first frame has a different shape at the same place, so the second has nothing but the
    // new shape to send.
    RenderFrame(view, cells, CursorAt(5, 5, true, c.start == 6 ? 5 : 6), kind);
    std::string out = RenderFrame(view, cells, CursorAt(5, 5, true, c.start), kind);
    EXPECT_EQ(out, c.shapeBytes) << "start line " << c.start << (c.linux ? " on the console" : "");
  }
  TerminalView view;
  Invalidate(view, 25, 80);
  RenderFrame(view, cells, CursorAt(5, 5));
  EXPECT_EQ(RenderFrame(view, cells, CursorAt(9, 9, false)), "\x1b[?25l");
  // While the cursor is hidden, a new shape or place sends nothing. The terminal's cursor is
  // therefore still at 5,5 for the next frame, which moves it first and shows it last.
  EXPECT_EQ(RenderFrame(view, cells, CursorAt(9, 9, false, 5)), "");
  // One cell on: writing the shown space again is shorter than a move.
  EXPECT_EQ(RenderFrame(view, cells, CursorAt(5, 6)), " \x1b[?25h");
  EXPECT_EQ(RenderFrame(view, cells, CursorAt(5, 12)), "\x1b[6C");
}

TEST(Renderer, LargeTerminalCentresSmallOneShowsANotice) {
  ScreenCells cells = MenuScreen();
  TerminalView view;
  Invalidate(view, 20, 70);
  std::string notice = RenderFrame(view, cells, CursorAt(3, 3));
  EXPECT_NE(notice.find("80 x 25"), std::string::npos);
  EXPECT_EQ(notice.find("KARV++"), std::string::npos);
  EXPECT_NE(notice.find("\x1b[?25l"), std::string::npos);
  // The notice also counts as drawn: the same frame again sends nothing.
  EXPECT_EQ(RenderFrame(view, cells, CursorAt(3, 3)), "");

  Invalidate(view, 31, 101);  // resized: everything again, in the middle
  MiniTerminal t(31, 101);
  t.Feed(RenderFrame(view, cells, CursorAt(3, 3)));
  // (31 - 25) / 2 = 3 and (101 - 80) / 2 = 10, so the cursor at 3,3 is shown at 6,13.
  ExpectShows(t, cells, 3, 10);
  EXPECT_EQ(t.row_, 6);
  EXPECT_EQ(t.col_, 13);
  EXPECT_EQ(t.At(1, 1).sgrBg, 49) << "the margins keep the terminal's own colours";
}

TEST(Renderer, NoticeIsWrappedToANarrowTerminal) {
  TerminalView view;
  Invalidate(view, 10, 20);
  ScreenCells cells{};
  MiniTerminal t(10, 20);
  t.Feed(RenderFrame(view, cells, CursorAt(1, 1)));
  std::string shown;  // the notice's rows, joined by blanks
  for (int r = 1; r <= 10; ++r) {
    std::string line;
    // The cast to char keeps the text only while the notice is plain ASCII.
    for (int c = 1; c <= 20; ++c) line += static_cast<char>(t.At(r, c).ch);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (!line.empty()) shown += (shown.empty() ? "" : " ") + line;
  }
  // A word broken across two rows would get a blank in its middle here, and an indented row would
  // keep its leading blanks; either makes the texts differ.
  EXPECT_EQ(shown, TooSmallNotice(10, 20)) << "every word whole, in order";
  EXPECT_FALSE(t.cursorVisible);
}

TEST(Renderer, TheLastColumnLeavesTheCursorUnknown) {
  TerminalView view;
  Invalidate(view, 25, 80);
  ScreenCells cells;
  cells.fill(Cell{' ', 7});
  RenderFrame(view, cells, CursorAt(1, 1, false));
  cells[79] = Cell{'x', 7};
  cells[80] = Cell{'y', 7};
  // The changed cells are row 1, column 80 and row 2, column 1. "\n\r" would be shorter than
  // "\x1b[2H", but a relative move needs a known starting place, and after the last column there
  // is none.
  EXPECT_EQ(RenderFrame(view, cells, CursorAt(1, 1, false)), "\x1b[1;80Hx\x1b[2Hy");
}

TEST(Renderer, VideoAttributesWithoutColours) {
  struct Case {
    int attr;
    const char* sgr;
  };
  // Bright text becomes bold, and blue on black is underlined: 0x09 is both, hence 1;4. Black or
  // blue text on a lighter ground is reversed instead, as 112 and 0x61 show.
  const Case cases[] = {
      {7, "\x1b[0m"},       {15, "\x1b[0;1m"},     {31, "\x1b[0;1m"},     {23, "\x1b[0m"},
      {14, "\x1b[0;1m"},    {112, "\x1b[0;7m"},    {0x30, "\x1b[0;7m"},   {63, "\x1b[0;1m"},
      {79, "\x1b[0;1m"},    {0x01, "\x1b[0;4m"},   {0x09, "\x1b[0;1;4m"}, {143, "\x1b[0;1;5m"},
      {207, "\x1b[0;1;5m"}, {0xF0, "\x1b[0;5;7m"}, {0x2E, "\x1b[0;1m"},   {0x61, "\x1b[0;7m"},
  };
  for (const Case& c : cases) EXPECT_EQ(MonoSgrFor(-1, c.attr), c.sgr) << "attr " << c.attr;
  EXPECT_EQ(MonoSgrFor(31, 15), "");  // colours apart, they look the same
  // Bold is dropped by a full reset, not by a code of its own, which MiniTerminal would refuse in
  // this mode.
  EXPECT_EQ(MonoSgrFor(15, 7), "\x1b[0m");

  // The menu: its title and key bar in reverse, labels bold, no colour code sent.
  TerminalView view;
  Invalidate(view, 25, 80);
  MiniTerminal t(25, 80, false, true);
  TermKind kind;
  kind.mono = true;
  ScreenCells cells = MenuScreen();
  // Index 80 * 9 + 5 is row 10, column 6. Without colours the letter would become readable, so a
  // blank has to be sent for it.
  cells[80 * 9 + 5] = Cell{'H', 0x11};  // text in its ground's colour is not seen
  t.Feed(RenderFrame(view, cells, CursorAt(12, 34), kind));
  EXPECT_TRUE(t.At(3, 30).reverse);
  EXPECT_TRUE(t.At(25, 5).reverse);
  EXPECT_TRUE(t.At(6, 10).bold);
  EXPECT_FALSE(t.At(6, 10).reverse);
  EXPECT_TRUE(t.At(24, 30).blink && t.At(24, 30).bold);
  EXPECT_EQ(t.At(10, 6).ch, U' ');
  EXPECT_EQ(t.At(3, 30).sgrFg, 39);
}

// A terminal of a one-byte character set: each cell one byte, the box lines from the
// line-drawing set, every row whole however the frames change.
TEST(Renderer, NarrowLocaleKeepsEveryRowWhole) {
  for (const char* codeset : {"ANSI_X3.4-1968", "ISO-8859-1"}) {
    // The kind holds only a pointer to this set, so the set must outlive every frame drawn with
    // that kind.
    const GlyphSet set = NarrowGlyphs(codeset);
    for (bool mono : {false, true}) {
      TermKind kind;
      kind.narrow = &set;
      kind.mono = mono;
      TerminalView view;
      Invalidate(view, 25, 80);
      MiniTerminal t(25, 80, true, mono);
      ScreenCells cells = MenuScreen();
      cells[80 * 5 + 10] = Cell{0x9C, 31};  // the pound sign
      cells[80 * 5 + 11] = Cell{0x82, 31};  // e acute
      t.Feed(RenderFrame(view, cells, CursorAt(12, 34), kind));
      EXPECT_EQ(t.At(2, 20).ch, U'┌') << codeset;
      EXPECT_EQ(t.At(2, 21).ch, U'─') << codeset;
      EXPECT_EQ(t.At(3, 59).ch, U'│') << codeset;
      EXPECT_EQ(t.At(3, 60).ch, U' ') << codeset;
      EXPECT_EQ(t.At(3, 27).ch, U'K') << codeset;
      EXPECT_EQ(t.At(25, 21).ch, U'│') << codeset;
      EXPECT_EQ(t.At(25, 80).ch, U' ') << codeset;
      EXPECT_EQ(t.At(6, 11).ch, U'£') << codeset;
      // ISO 8859-1 has the accented letter; ASCII falls back to the plain one.
      EXPECT_EQ(t.At(6, 12).ch, std::string_view(codeset) == "ISO-8859-1" ? U'é' : U'e');

      std::mt19937 rng(850);
      for (int frame = 0; frame < 100; ++frame) {
        for (int k = static_cast<int>(rng() % 40); k > 0; --k) {
          size_t at = rng() % cells.size();
          cells[at] = Cell{static_cast<uint8_t>(rng()),
                           static_cast<uint8_t>(rng() % 4 ? cells[at].attr : rng())};
        }
        const CursorState cur = CursorAt(1 + int(rng() % 25), 1 + int(rng() % 80));
        t.Feed(RenderFrame(view, cells, cur, kind));
        for (int r = 1; r <= 25; ++r) {
          for (int c = 1; c <= 80; ++c) {
            const Cell& cell = cells[static_cast<size_t>((r - 1) * 80 + (c - 1))];
            const auto b = static_cast<uint8_t>(set.byte[cell.ch]);
            // The wanted character comes from the same glyph table the renderer is given, so this
            // loop checks that each byte lands in the right cell under the right character set,
            // not which byte the table picks.
            const char32_t want = set.lineDrawing[cell.ch] ? MiniTerminal::LineDrawing(b) : b;
            const char32_t shown = t.At(r, c).ch;
            // Random attributes can make text and ground the same colour, which a terminal without
            // colours is sent as a blank.
            if (shown != want && !(mono && shown == U' '))
              ADD_FAILURE() << codeset << " frame " << frame << " cell " << r << "," << c
                            << " code " << int(cell.ch);
          }
        }
        ASSERT_EQ(t.row_, cur.row) << "frame " << frame;
        ASSERT_EQ(t.col_, cur.col) << "frame " << frame;
        if (HasFailure()) return;
      }
    }
  }
}

}  // namespace
}  // namespace karv::term
