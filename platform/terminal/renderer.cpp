#include "platform/terminal/renderer.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/terminal/cp437.h"

namespace karv::term {

namespace {

constexpr char kCsi[] = "\x1b[";

// Swap the red and blue bits: BIOS colour order (blue 1, red 4) to ANSI (red 1, blue 4).
int Ansi(int colour) {
  // The green bit stays in place: blue 1 becomes 4, red 4 becomes 1, and 6 (red and green) becomes
  // 3.
  return ((colour & 1) << 2) | (colour & 2) | ((colour & 4) >> 2);
}

// Attribute 0x1E has foreground 14, so 90 + Ansi(6) gives 93; its background 1 gives 44 in BgCode.
// Bit 7 is masked out there because it means blink, not a bright background.
int FgCode(int attr) {
  int fg = attr & 15;
  return fg < 8 ? 30 + Ansi(fg) : 90 + Ansi(fg - 8);
}
int BgCode(int attr) {
  return 40 + Ansi((attr >> 4) & 7);
}
bool Blinks(int attr) {
  return (attr & 128) != 0;
}

std::string Csi(std::string_view body, char final) {
  std::string s(kCsi);
  s += body;
  s += final;
  return s;
}

// A relative move of n cells: ESC [ A/B/C/D with the count left out when it is 1.
std::string Step(int n, char final) {
  return Csi(n == 1 ? "" : std::to_string(n), final);
}

std::string Absolute(int row, int col) {
  if (row == 1 && col == 1) return Csi("", 'H');
  if (col == 1) return Csi(std::to_string(row), 'H');
  return Csi(std::to_string(row) + ";" + std::to_string(col), 'H');
}

std::string Vertical(int dr) {
  if (dr == 0) return "";
  // A line feed is one byte where ESC [ B needs three or more. It keeps the column, which
  // Horizontal relies on when it counts from the old one.
  if (dr > 0 && dr <= 2) return std::string(static_cast<size_t>(dr), '\n');  // OPOST is off
  return dr > 0 ? Step(dr, 'B') : Step(-dr, 'A');
}

// Mono: the text of a cell whose text has the colour of its ground is not seen.
bool Unseen(int attr) {
  return (attr & 8) == 0 && (attr & 7) == ((attr >> 4) & 7);
}

class Painter {
 public:
  Painter(TerminalView& view, std::string& out, TermKind kind) : v_(view), out_(out), k_(kind) {}

  // Pre: the cells of the target row left of the target are as shown (they were
  // drawn or left alone already), so they may be written again instead of a move.
  void MoveTo(int row, int col) {  // terminal cells, 1-based
    if (v_.curRow == row && v_.curCol == col) return;
    std::string best = Absolute(row, col);
    // A coordinate of 0 is unknown, which leaves only the absolute form. The vertical part goes
    // first because Horizontal may write cells again, and those must be the target row's.
    if (v_.curRow != 0 && v_.curCol != 0) {
      std::string rel = Vertical(row - v_.curRow) + Horizontal(row, col);
      if (rel.size() < best.size()) best = rel;
    }
    out_ += best;
    v_.curRow = row;
    v_.curCol = col;
  }

  void Put(int row, int col, const Cell& cell) {
    int tr = row + RowOffset(v_), tc = col + ColOffset(v_);
    MoveTo(tr, tc);
    if (cell.attr != v_.attr) {
      out_ += k_.mono ? MonoSgrFor(v_.attr, cell.attr) : SgrFor(v_.attr, cell.attr);
      v_.attr = cell.attr;
    }
    out_ += Glyph(cell, true);
    v_.cells[Index(row, col)] = cell;
    // At the last column the terminal keeps the cursor there (or holds a wrap): unknown.
    v_.curCol = tc < v_.cols ? tc + 1 : 0;
  }

 private:
  // The bytes of a cell's character; select: the narrow glyphs' character set may be
  // switched first (else a cell of the other set gives nothing).
  std::string Glyph(const Cell& cell, bool select) {
    const uint8_t ch = k_.mono && Unseen(cell.attr) ? ' ' : cell.ch;
    if (!k_.narrow) return std::string(Cp437Glyph(ch));
    const int set = k_.narrow->lineDrawing[ch] ? 1 : 0;
    std::string bytes;
    if (set != v_.charset) {
      if (!select) return "";
      bytes = set ? "\x1b(0" : "\x1b(B";
      v_.charset = set;
    }
    bytes += k_.narrow->byte[ch];
    return bytes;
  }

  static size_t Index(int row, int col) {
    return static_cast<size_t>((row - 1) * kScreenCols + (col - 1));
  }

  std::string Horizontal(int row, int col) {
    int dc = col - v_.curCol;
    if (dc == 0) return "";
    if (dc < 0) {
      std::string back = Step(-dc, 'D');
      // The carriage return goes to the terminal's column 1, left of any margin. From column 80 to
      // 2, CR and ESC [ C take 4 bytes against 5 for ESC [ 78 D; from 5 to 3 the step back wins, 4
      // against 5.
      std::string home(1, '\r');
      if (col != 1) home += Step(col - 1, 'C');
      return home.size() < back.size() ? home : back;
    }
    std::string forward = Step(dc, 'C');
    std::string again;
    if (Rewrite(row, col, forward.size(), again)) return again;
    return forward;
  }

  // The shown cells from the cursor up to col, when writing them again is shorter
  // than limit bytes and needs no colour change.
  bool Rewrite(int row, int col, size_t limit, std::string& out) {
    int sr = row - RowOffset(v_), from = v_.curCol - ColOffset(v_), to = col - ColOffset(v_);
    if (v_.attr < 0 || sr < 1 || sr > kScreenRows || from < 1 || to > kScreenCols + 1) return false;
    for (int c = from; c < to; ++c) {
      const Cell& shown = v_.cells[Index(sr, c)];
      if (shown.attr != v_.attr) return false;
      const std::string glyph = Glyph(shown, false);
      if (glyph.empty()) return false;
      out += glyph;
      if (out.size() >= limit) return false;
    }
    return true;
  }

  TerminalView& v_;
  std::string& out_;
  TermKind k_;
};

int LinuxShapeCode(const CursorState& cursor) {
  int height = std::clamp(cursor.endLine - cursor.startLine + 1, 1, 8);
  if (height <= 2) return 2;  // underline
  if (height == 3) return 3;  // lower third
  if (height == 4) return 4;  // lower half
  if (height <= 6) return 5;  // two thirds
  return 6;                   // full block
}

std::string ShapeSequence(int code, TermKind kind) {
  std::string body = kind.linuxConsole ? std::string(1, '?') : std::string();
  body += std::to_string(code);
  if (kind.linuxConsole) return Csi(body, 'c');
  body += ' ';
  return Csi(body, 'q');
}

void PlaceCursor(TerminalView& view, Painter& paint, const CursorState& cursor, TermKind kind,
                 std::string& out) {
  bool show = cursor.visible;
  if (show) {
    int row = std::clamp(cursor.row, 1, kScreenRows), col = std::clamp(cursor.col, 1, kScreenCols);
    paint.MoveTo(row + RowOffset(view), col + ColOffset(view));
    int shape = kind.linuxConsole ? LinuxShapeCode(cursor) : CursorShapeCode(cursor);
    if (!view.cursorKnown || shape != view.cursorShape) out += ShapeSequence(shape, kind);
    view.cursorShape = shape;
  }
  if (!view.cursorKnown || show != view.cursorShown) out += show ? "\x1b[?25h" : "\x1b[?25l";
  view.cursorShown = show;
  view.cursorKnown = true;
}

// The notice's words in lines of at most `width` characters (a longer word is cut).
std::vector<std::string> WrapWords(const std::string& text, int width) {
  // One empty line from the start keeps lines.back() valid, even for an empty text.
  std::vector<std::string> lines{""};
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(start, end - start).substr(0, static_cast<size_t>(width));
    std::string& line = lines.back();
    if (line.empty()) {
      line = word;
    } else if (line.size() + 1 + word.size() <= static_cast<size_t>(width)) {
      line += " " + word;
    } else {
      lines.push_back(word);
    }
    start = end + 1;
  }
  return lines;
}

void ShowNotice(TerminalView& view, std::string& out) {
  const int width = std::max(1, view.cols);
  std::vector<std::string> lines = WrapWords(TooSmallNotice(view.rows, view.cols), width);
  if (static_cast<int>(lines.size()) > view.rows)
    lines.resize(static_cast<size_t>(std::max(1, view.rows)));
  out += "\x1b[?25l";
  const int top = std::max(1, (view.rows - static_cast<int>(lines.size())) / 2 + 1);
  for (size_t i = 0; i < lines.size(); ++i) {
    out += Absolute(top + static_cast<int>(i), 1);
    out += lines[i];
  }
  // The notice is written past Painter, so the position is marked unknown and the view's cells do
  // not describe it.
  view.curRow = view.curCol = 0;
  view.cursorShown = false;
  view.cursorKnown = true;
}

}  // namespace

TermKind TerminalKind(std::string_view term, std::string_view colourFgBg) {
  TermKind kind;
  kind.linuxConsole = term == "linux" || term.starts_with("linux-");
  kind.rxvt = term.starts_with("rxvt");
  // The VT100 to VT420 and terminfo's monochrome entries ("xterm-mono", "linux-m").
  kind.mono = (term.size() >= 3 && term.starts_with("vt") && term[2] >= '1' && term[2] <= '4') ||
              term.ends_with("-mono") || term.ends_with("-m");
  const std::string_view fg = colourFgBg.substr(0, colourFgBg.find(';'));
  if (kind.rxvt && colourFgBg.find(';') != std::string_view::npos && !fg.empty() &&
      fg.size() <= 2 && fg.find_first_not_of("0123456789") == std::string_view::npos) {
    const int n = std::stoi(std::string(fg));
    if (n <= 15) kind.rxvtForeground = n;
  }
  return kind;
}

std::string TerminalRefusal(std::string_view term) {
  if (term.empty())
    return "TERM is not set, so the kind of terminal is not known; start the suite in a "
           "terminal such as xterm or the Linux console, which set it";
  // Names of terminals that show text as a stream and cannot place the cursor.
  static constexpr std::string_view kStreams[] = {"dumb", "unknown", "emacs"};
  for (std::string_view name : kStreams)
    if (term == name)
      return "TERM=" + std::string(term) +
             " cannot place the cursor; start the suite in a full-screen terminal such as "
             "xterm or the Linux console";
  return "";
}

void Invalidate(TerminalView& view, int rows, int cols) {
  view.rows = rows;
  view.cols = cols;
  view.valid = false;
  view.attr = -1;
  view.curRow = view.curCol = 0;
  view.cursorKnown = false;
  view.charset = -1;
}

bool TooSmall(const TerminalView& view) {
  return view.rows < kScreenRows || view.cols < kScreenCols;
}
int RowOffset(const TerminalView& view) {
  // With 30 rows the odd spare row falls below: 2 above the screen, 3 under it.
  return std::max(0, (view.rows - kScreenRows) / 2);
}
int ColOffset(const TerminalView& view) {
  return std::max(0, (view.cols - kScreenCols) / 2);
}

std::string SgrFor(int from, int to) {
  std::string full = "0;";
  if (Blinks(to)) full += "5;";
  full += std::to_string(FgCode(to)) + ";" + std::to_string(BgCode(to));
  if (from < 0) return Csi(full, 'm');
  // An empty delta must not be sent, as ESC [ m would reset everything. Different attribute bytes
  // differ in at least one of the three parts below.
  if (from == to) return "";
  std::string delta;
  auto add = [&delta](const std::string& part) {
    if (!delta.empty()) delta += ';';
    delta += part;
  };
  if (Blinks(from) != Blinks(to)) add(Blinks(to) ? "5" : "25");
  if (FgCode(from) != FgCode(to)) add(std::to_string(FgCode(to)));
  if (BgCode(from) != BgCode(to)) add(std::to_string(BgCode(to)));
  // From 0x9F to 0x07 the delta 25;37;40 is longer than 0;37;40, so the full form is sent; from
  // 0x1E to 0x1F the delta is just 97.
  return Csi(delta.size() <= full.size() ? delta : full, 'm');
}

std::string MonoSgrFor(int from, int to) {
  // Each colour's rank in lightness: black, blue, red, magenta, green, cyan, brown, grey.
  static constexpr int kLightness[8] = {0, 1, 4, 5, 2, 3, 6, 7};
  auto codes = [](int attr) {
    std::string s = "0";
    if (attr & 8) s += ";1";
    if ((attr & 0x77) == 0x01) s += ";4";
    if (attr & 128) s += ";5";
    if (kLightness[(attr >> 4) & 7] > kLightness[attr & 7]) s += ";7";
    return s;
  };
  if (from >= 0 && codes(from) == codes(to)) return "";
  return Csi(codes(to), 'm');
}

int CursorShapeCode(const CursorState& cursor) {
  return cursor.endLine - cursor.startLine + 1 >= 3 ? 1 : 3;
}

std::string TooSmallNotice(int rows, int cols) {
  return "This screen needs a terminal of 80 x 25; this one is " + std::to_string(cols) + " x " +
         std::to_string(rows) + ". Please enlarge it.";
}

std::string RenderFrame(TerminalView& view, const ScreenCells& cells, const CursorState& cursor,
                        TermKind kind) {
  std::string out;
  bool full = !view.valid;
  if (full) {
    out += "\x1b[0m\x1b[2J";           // the margins of a larger terminal in its own colours
    if (kind.narrow) out += "\x1b(B";  // the notice's letters are ASCII
    view.charset = 0;
    view.attr = -1;
    view.curRow = view.curCol = 0;
    view.cursorKnown = false;
  }
  if (TooSmall(view)) {
    if (full) ShowNotice(view, out);
    view.valid = true;
    return out;
  }
  Painter paint(view, out, kind);
  for (int r = 1; r <= kScreenRows; ++r) {
    for (int c = 1; c <= kScreenCols; ++c) {
      const Cell& want = cells[static_cast<size_t>((r - 1) * kScreenCols + (c - 1))];
      if (!full && view.cells[static_cast<size_t>((r - 1) * kScreenCols + (c - 1))] == want)
        continue;
      paint.Put(r, c, want);
    }
  }
  view.valid = true;
  PlaceCursor(view, paint, cursor, kind, out);
  return out;
}

}  // namespace karv::term
