// The 80 x 25 text screen and the keyboard, as the programs see them.
//
// The programs write cells (a CP437 character byte and an attribute byte); a backend
// shows them. The keyboard gives BIOS-style key presses. Real backend: a terminal;
// fake backend: a recording double for tests.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "platform/keys.h"

namespace karv {

constexpr int kScreenRows = 25;
constexpr int kScreenCols = 80;

struct Cell {
  uint8_t ch = ' ';
  uint8_t attr = 7;
  bool operator==(const Cell&) const = default;
};

using ScreenCells = std::array<Cell, kScreenRows * kScreenCols>;

// Cursor shape as scan lines of an 8-line character cell (last line 7):
// lines 6-7 is the underline of overwrite mode, 5-7 or more a taller block.
struct CursorState {
  int row = 1, col = 1;  // 1-based
  bool visible = true;
  int startLine = 6, endLine = 7;
  bool operator==(const CursorState&) const = default;
};

struct KeyToggles {
  bool insert = false, caps = false, num = false, scroll = false;
};

class Console {
 public:
  virtual ~Console() = default;

  // The screen. Rows and columns count from 1; out-of-range writes are dropped.
  Cell& At(int row, int col) { return cells_[Index(row, col)]; }
  const Cell& At(int row, int col) const { return cells_[Index(row, col)]; }
  ScreenCells& Cells() { return cells_; }
  const ScreenCells& Cells() const { return cells_; }
  // Writes text from (row, col) on, wrapping onto the next row, never past the last cell.
  void Write(int row, int col, std::string_view text, uint8_t attr);
  void Clear(uint8_t attr);

  CursorState& Cursor() { return cursor_; }
  const CursorState& Cursor() const { return cursor_; }

  // Teletype output at the cursor in TextAttr, with CR, LF, BS and BEL handled and the
  // screen scrolled up at the bottom (settings lists, directory listings, prompts).
  void Print(std::string_view text);
  uint8_t TextAttr = 15;

  // Keyboard. ReadKey shows the screen first and flips the Insert toggle on Ins, as
  // the BIOS does. A paste, or a typed character with no CP437 form, is refused with
  // the refusal sound (once for a whole paste) and the wait goes on: only a text field
  // takes pastes. With a fake keyboard that has run dry it throws KeysExhausted.
  KeyPress ReadKey();
  // As ReadKey, for a text field: a paste comes whole, as one input.
  KeyInput ReadKeyOrPaste();
  // A key is waiting; pastes and refused characters before it are refused on the way.
  bool KeyWaiting();
  void FlushKeyboard();
  KeyToggles& Toggles() { return toggles_; }
  // What a refusal sounds like (the wrong-key tone); silent until set.
  void SetRefusalSound(std::function<void()> sound) { refusal_ = std::move(sound); }
  void SoundRefusal() {
    if (refusal_) refusal_();
  }

  // Sends what changed to the display. The programs call it only before waiting.
  virtual void Present() = 0;

 protected:
  virtual KeyInput NextInput() = 0;  // blocks until something arrives
  virtual bool InputWaiting() = 0;   // something has arrived; waits no longer than an Esc
  bool KeyAhead() const { return ahead_.has_value(); }  // KeyWaiting took one already

 private:
  static int Index(int row, int col);
  void ScrollUp();
  KeyInput Take();
  KeyPress Pressed(KeyPress k);

  std::optional<KeyInput> ahead_;  // a key KeyWaiting has seen
  std::function<void()> refusal_;

  ScreenCells cells_{};
  CursorState cursor_{};
  KeyToggles toggles_{};
};

}  // namespace karv
