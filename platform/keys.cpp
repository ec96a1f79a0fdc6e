/*
 * Builds key presses from characters and turns them back into readable names. CharKey and AltKey
 * share one scan code table, indexed by the character minus 32, and differ in the character they
 * store: AltKey leaves it 0, which marks an extended key. The output operator branches on that
 * same mark, naming extended keys by scan code and the rest by character.
 */
#include "platform/keys.h"

namespace karv {

namespace {
const char* ExtendedName(uint8_t s) {
  switch (s) {
    case scan::F1: return "F1";
    case scan::F2: return "F2";
    case scan::F3: return "F3";
    case scan::F4: return "F4";
    case scan::F5: return "F5";
    case scan::F6: return "F6";
    case scan::F7: return "F7";
    case scan::F8: return "F8";
    case scan::F9: return "F9";
    case scan::F10: return "F10";
    case scan::Home: return "Home";
    case scan::Up: return "Up";
    case scan::PgUp: return "PgUp";
    case scan::Left: return "Left";
    case scan::Right: return "Right";
    case scan::End: return "End";
    case scan::Down: return "Down";
    case scan::PgDn: return "PgDn";
    case scan::Ins: return "Ins";
    case scan::Del: return "Del";
    case scan::CtrlLeft: return "Ctrl+Left";
    case scan::CtrlRight: return "Ctrl+Right";
    case scan::CtrlEnd: return "Ctrl+End";
    case scan::CtrlPgDn: return "Ctrl+PgDn";
    case scan::CtrlPgUp: return "Ctrl+PgUp";
    case scan::CtrlHome: return "Ctrl+Home";
    // Shares its scan code with plain Tab, which carries character 9 and so does not reach this
    // function.
    case scan::Tab: return "Shift+Tab";
    case scan::AltI: return "Alt+I";
    case scan::AltD: return "Alt+D";
    default: return nullptr;
  }
}
}  // namespace

// An extended key with no name here prints its number: Alt+K comes out as Ext(37).
std::ostream& operator<<(std::ostream& os, const KeyPress& k) {
  if (k.ch == 0) {
    if (const char* name = ExtendedName(k.scan)) return os << name;
    return os << "Ext(" << int(k.scan) << ")";
  }
  // These four must come before the Ctrl range, which would otherwise print 13 as Ctrl+M.
  switch (k.ch) {
    case 8: return os << "Backspace";
    case 9: return os << "Tab";
    case 13: return os << "Enter";
    case 27: return os << "Esc";
    default: break;
  }
  // Code 11 prints as Ctrl+K, since 'A' + 11 - 1 is 'K'.
  if (k.ch < 32) return os << "Ctrl+" << char('A' + k.ch - 1);
  if (k.ch < 127) return os << '\'' << char(k.ch) << '\'';
  return os << "Char(" << int(k.ch) << ")";
}

}  // namespace karv

namespace karv {

namespace {
// Scan codes of the US keyboard for printable ASCII 32-126, both shift states.
constexpr uint8_t kAsciiScan[95] = {
    57, 2,  40, 4,  5,  6,  8,  40, 10, 11, 9,  13, 51, 12, 52, 53,  // ' ' .. '/'
    11, 2,  3,  4,  5,  6,  7,  8,  9,  10,                          // '0' .. '9'
    39, 39, 51, 13, 52, 53, 3,                                       // ':' .. '@'
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,              // 'A' .. 'M'
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,              // 'N' .. 'Z'
    26, 43, 27, 7,  12, 41,                                          // '[' .. '`'
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,              // 'a' .. 'm'
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,              // 'n' .. 'z'
    26, 43, 27, 41,                                                  // '{' .. '~'
};
// Control codes 0-31: Ctrl+letter keys carry the letter's scan code, except the
// keys that have their own (Backspace 8, Tab 9, Enter 13, Esc 27).
uint8_t ControlScan(uint8_t ch) {
  switch (ch) {
    case 8: return scan::Backspace;
    case 9: return scan::Tab;
    case 13: return scan::Enter;
    case 27: return scan::Esc;
    default: break;
  }
  // Maps the code to its lower-case letter, then to the table: 11 gives index 75, the entry for
  // 'k', scan code 37.
  if (ch >= 1 && ch <= 26) return kAsciiScan['a' + ch - 1 - 32];
  // Codes 0 and 28 to 31 have no letter key, so they get no scan code.
  return 0;
}
}  // namespace

KeyPress CharKey(uint8_t ch) {
  // The table covers exactly this range; 127 and above fall through to scan code 0.
  if (ch >= 32 && ch <= 126) return {ch, kAsciiScan[ch - 32]};
  if (ch < 32) return {ch, ControlScan(ch)};
  return {ch, 0};
}

KeyPress AltKey(char letter) {
  // Either case gives the same key: 'i' becomes 'I', index 41, scan code 23, which is scan::AltI.
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 32);
  if (letter < 'A' || letter > 'Z') return {};
  return {0, kAsciiScan[letter - 32]};
}

}  // namespace karv
