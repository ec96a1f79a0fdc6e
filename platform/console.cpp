/*
 * Keeps the screen as an array of cells and turns backend input into key presses. Output only
 * changes cells and cursor; the two read calls present the screen before they wait. Input passes
 * through Take, which hands out the key KeyWaiting has put aside before asking the backend for
 * more, so keys keep their order.
 */
#include "platform/console.h"

#include <algorithm>

namespace karv {

// Clamps because At returns a reference and must name a real cell: (26, 81) gives the last one, 24
// * 80 + 79 = 1999. Write drops such positions instead.
int Console::Index(int row, int col) {
  row = std::clamp(row, 1, kScreenRows);
  col = std::clamp(col, 1, kScreenCols);
  return (row - 1) * kScreenCols + (col - 1);
}

void Console::Write(int row, int col, std::string_view text, uint8_t attr) {
  if (row < 1 || row > kScreenRows || col < 1 || col > kScreenCols) return;
  size_t pos = static_cast<size_t>((row - 1) * kScreenCols + (col - 1));
  for (char c : text) {
    if (pos >= cells_.size()) break;
    cells_[pos++] = Cell{static_cast<uint8_t>(c), attr};
  }
}

void Console::Clear(uint8_t attr) {
  cells_.fill(Cell{' ', attr});
  cursor_.row = 1;
  cursor_.col = 1;
}

void Console::ScrollUp() {
  std::copy(cells_.begin() + kScreenCols, cells_.end(), cells_.begin());
  std::fill(cells_.end() - kScreenCols, cells_.end(), Cell{' ', TextAttr});
}

void Console::Print(std::string_view text) {
  for (char c : text) {
    auto ch = static_cast<uint8_t>(c);
    if (ch == '\r') {
      cursor_.col = 1;
    } else if (ch == '\n') {
      if (++cursor_.row > kScreenRows) {
        ScrollUp();
        cursor_.row = kScreenRows;
      }
    } else if (ch == 8) {
      if (cursor_.col > 1) --cursor_.col;
    } else if (ch == 7) {
      // The bell is the speaker's business; the screen shows nothing.
    } else {
      At(cursor_.row, cursor_.col) = Cell{ch, TextAttr};
      // The wrap comes at once, so a character printed at row 25, column 80 already scrolls the
      // screen.
      if (++cursor_.col > kScreenCols) {
        cursor_.col = 1;
        if (++cursor_.row > kScreenRows) {
          ScrollUp();
          cursor_.row = kScreenRows;
        }
      }
    }
  }
}

KeyInput Console::Take() {
  if (!ahead_) return NextInput();
  KeyInput in = *ahead_;
  ahead_.reset();
  return in;
}

// The toggle flips when a key is handed out, not when KeyWaiting sees it, so an Ins dropped by
// FlushKeyboard leaves it unchanged.
KeyPress Console::Pressed(KeyPress k) {
  if (k.ch == 0 && k.scan == scan::Ins) toggles_.insert = !toggles_.insert;
  return k;
}

KeyPress Console::ReadKey() {
  Present();
  for (;;) {
    KeyInput in = Take();
    if (in.kind == KeyInput::Key) return Pressed(in.key);
    SoundRefusal();
  }
}

KeyInput Console::ReadKeyOrPaste() {
  Present();
  for (;;) {
    KeyInput in = Take();
    if (in.kind == KeyInput::Unmappable) {
      SoundRefusal();
      continue;
    }
    if (in.kind == KeyInput::Key) in.key = Pressed(in.key);
    return in;
  }
}

bool Console::KeyWaiting() {
  while (!ahead_ && InputWaiting()) {
    KeyInput in = NextInput();
    if (in.kind == KeyInput::Key)
      ahead_ = in;
    else
      SoundRefusal();
  }
  return ahead_.has_value();
}

void Console::FlushKeyboard() {
  while (KeyWaiting()) ahead_.reset();
}

}  // namespace karv
