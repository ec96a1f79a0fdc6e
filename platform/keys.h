// Key presses as the PC BIOS reports them: a character code and a scan code.
#pragma once
#include <cstdint>
#include <ostream>
#include <string>

namespace karv {

struct KeyPress {
  uint8_t ch = 0;    // character code; 0 for an extended key
  uint8_t scan = 0;  // scan code
  bool operator==(const KeyPress&) const = default;
  bool Extended() const { return ch == 0; }
};

// Scan codes of the keys the programs look at.
namespace scan {
constexpr uint8_t Esc = 1, Backspace = 14, Tab = 15, Enter = 28, Space = 57;
constexpr uint8_t F1 = 59, F2 = 60, F3 = 61, F4 = 62, F5 = 63, F6 = 64, F7 = 65, F8 = 66, F9 = 67,
                  F10 = 68;
constexpr uint8_t Home = 71, Up = 72, PgUp = 73, Left = 75, Right = 77, End = 79, Down = 80,
                  PgDn = 81, Ins = 82, Del = 83;
constexpr uint8_t CtrlLeft = 115, CtrlRight = 116, CtrlEnd = 117, CtrlPgDn = 118, CtrlHome = 119,
                  CtrlPgUp = 132;
constexpr uint8_t AltI = 23, AltD = 32;
}  // namespace scan

// Exit codes held in LastKey: a character code, or minus the scan code of an extended key.
namespace lastkey {
// A choice routine (GetChoice, WaitForKey) took an allowed key, or a date was valid
// (CheckDate, InputDate); a routine also sets it before it asks, so that no exit key
// is left standing.
constexpr int Accepted = 0;
constexpr int DateValid = 0;
constexpr int DateInvalid = 1;  // InputDate showed "INVALID DATE:"; the caller asks again
constexpr int Enter = 13;
// Esc as the field editors end on it (EditLine, EditMasked, ZMR_2's EditField): its
// character code. InputField, InputDate, GetChoice and WaitForKey give it as Esc.
constexpr int EditorEsc = 27;
constexpr int Esc = -27;
constexpr int F1 = -59, F5 = -63, F10 = -68;
constexpr int Up = -72, PgUp = -73, Left = -75, Right = -77, Down = -80, PgDn = -81;
}  // namespace lastkey

// Readable names for test failures: "F10", "Ctrl+K", "'a'".
std::ostream& operator<<(std::ostream& os, const KeyPress& k);

// Text the terminal marked as pasted, in CP437 and ready to be typed into a field:
// codes 32-255 only (line breaks and tabs inside it became blanks).
struct Paste {
  std::string text;
  bool lost = false;  // some of it had no form here or was more than was kept
  bool operator==(const Paste&) const = default;
};

// What the keyboard gives next: a key press, a paste, or a typed character with no
// CP437 form.
struct KeyInput {
  enum Kind { Key, Pasted, Unmappable } kind = Key;
  KeyPress key{};
  Paste paste{};
  bool operator==(const KeyInput&) const = default;
};

// The key press for a typed character: ASCII gets its US-keyboard scan code, every
// other code comes with scan code 0 (as characters typed on the keypad with Alt do).
KeyPress CharKey(uint8_t ch);
// Alt+letter: character 0 and the letter key's scan code; nothing for a non-letter.
KeyPress AltKey(char letter);
}  // namespace karv
