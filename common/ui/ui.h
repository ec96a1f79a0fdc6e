// The console toolkit: boxes, centred text, screen save/restore, key bar, message
// boxes, sounds, single-key choices, BIOS-level helpers and the single-line editor.
//
// Every routine works on a UiContext: the machine plus the exit-key variables LastKey
// and Answer that all screens of one program share.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "common/files/history.h"
#include "platform/console.h"
#include "platform/devices.h"
#include "platform/keys.h"

namespace karv {

// Attributes used across the screens (background * 16 + foreground, + 128 blinking).
namespace attr {
constexpr uint8_t Grey = 7, Yellow = 14, White = 15, GreyOnBlue = 23, WhiteOnBlue = 31,
                  CyanFrame = 63, RedFrame = 79, BlackOnGrey = 112, Blinking = 143,
                  BlinkingOnRed = 207;
}

// Character classes that a field accepts: the bits of a field's mask.
namespace charclass {
constexpr int Letters = 1, Digits = 2, Punctuation = 4, Control = 8, High = 16, Space = 32,
              All = -1;
}

// Settings shared by EditLine and EditMasked, read at the start of every edit.
struct EditOptions {
  uint8_t fill = '_';
  bool functionKeyExit = false;
  bool beepOnRefused = false;
  bool beepOnFull = false;
  bool noWait = false;
  int startPosition = 0;  // 0: after the text
  bool autoExit = false;
};

struct UiContext {
  explicit UiContext(Machine& m) : machine(m), History(m.clock) {}
  Machine& machine;
  // The versions the program's saves replace (history.h), told once when one could not
  // be kept.
  VersionHistory History;
  int LastKey = 0;
  std::string Answer;
  EditOptions Options;
  Console& console() { return machine.console; }
};

// The exit keys that leave a screen for its caller: Esc, F1 and F10 (LastKey codes).
inline bool LeavesScreen(int lastKey) {
  return lastKey == lastkey::Esc || lastKey == lastkey::F1 || lastKey == lastkey::F10;
}

// The two-character text of an extended key (code 0, then the scan code), or the
// one-character text of any other key.
std::string KeyText(KeyPress k);
std::string ExtendedKeyText(uint8_t scan);

// --- Screen primitives ---------------------------------------------------------------

// Pre: bottom > top, right - left >= 4. The box covers columns left .. right - 1.
void DrawBox(UiContext& ui, int top, int left, int bottom, int right, uint8_t frame, uint8_t fill);
// Column 0 centres the text; returns the column used. prompt >= 1 leaves a visible
// cursor on a white-on-black space after the text; otherwise the cursor is hidden.
int ShowText(UiContext& ui, std::string_view text, int row, int col, uint8_t attr, int prompt = 0);
// Each line centred, one row after the other from firstRow on.
void ShowCentredLines(UiContext& ui, std::initializer_list<const char*> lines, int firstRow,
                      uint8_t attr);
// Straight into screen memory; no clipping (long text runs on into the next row).
void FastPrint(UiContext& ui, std::string_view text, int row, int col, uint8_t attr);
int CentreColumn(int length);  // (80 - length) / 2, halves to even

struct SavedRect {
  int top = 1, left = 1, bottom = 1, right = 1;  // inclusive
  std::vector<Cell> cells;                       // row after row
};
SavedRect SaveScreenRect(UiContext& ui, int top, int left, int bottom, int right);
void RestoreScreenRect(UiContext& ui, const SavedRect& saved);

// Bright white on blue, cleared; later prints at the cursor in bright white on black.
void NewScreen(UiContext& ui);
void StatusBar(UiContext& ui);
void MessageBar(UiContext& ui, std::string_view text);
void PressAnyKeyBox(UiContext& ui, int row);
void WorkingBox(UiContext& ui, int row);

void BeepShort(UiContext& ui);
void BeepError(UiContext& ui);
void BeepDone(UiContext& ui);

// --- BIOS-level helpers --------------------------------------------------------------

bool PrinterReady(UiContext& ui, int printer);  // printer 1-3
struct Equipment {
  int memoryKb = 640, printers = 0, serialPorts = 0;
  bool gamePort = false;
};
Equipment GetEquipment(UiContext& ui);
void WaitTicks(UiContext& ui, int ticks);
struct CursorShape {
  bool visible = true;
  int startLine = 6, endLine = 7;
  int lastLine = 7;  // the last scan line of the character cell, which has 8
};
CursorShape GetCursorShape(UiContext& ui);
KeyPress ReadKey(UiContext& ui);  // a paste is refused here: only text fields take one
KeyInput ReadKeyOrPaste(UiContext& ui);
void FlushKeyboard(UiContext& ui);
// The wait for a key after long work: keys typed meanwhile are dropped first, so that
// none of them dismisses what the screen now says unseen.
KeyPress ReadFreshKey(UiContext& ui);

// --- Choice prompts ------------------------------------------------------------------

// Waits for one key of the allowed set (or an exit key: Esc F1 F5 F10 Up PgUp Left
// Right PgDn, which sets LastKey). Answer holds the key, upper-cased.
void GetChoice(UiContext& ui, std::string_view allowed);
extern const std::string kYesNoEnter;  // "YN" plus the Enter character
// A red question box at the row (column 0: centred); answered by GetChoice with "YN"
// plus Enter; the screen under the box is put back. Returns the column used.
int AskYesNoBox(UiContext& ui, std::string_view question, int row, int col = 0);

// For a question whose answer saves, replaces, deletes or erases data: only its answers
// end it. GetChoice over allowed ("YN", or kYesNoEnter where Enter counts as Y) until
// Y, N or Esc; any other exit key beeps and is asked again. True for Y; after Esc,
// LastKey is -27, so that a screen may still leave on it.
bool GetYesNo(UiContext& ui, std::string_view allowed);
// The box of AskYesNoBox answered through GetYesNo (Enter counts as Y).
bool ConfirmYesNoBox(UiContext& ui, std::string_view question, int row, int col = 0);
// As GetYesNo, for a question that F1 and F10 may leave as everywhere else (a no keeps
// everything as it was): they end it as no, with LastKey -59 or -68, so that the screen
// goes back or the program ends as the key says. Every other exit key still beeps.
bool GetYesNoOrLeave(UiContext& ui, std::string_view allowed);
bool ConfirmYesNoBoxOrLeave(UiContext& ui, std::string_view question, int row, int col = 0);

// --- Single-line field input ---------------------------------------------------------

void SetEditOptions(UiContext& ui, std::string_view fill, bool functionKeyExit, bool beepOnRefused,
                    bool beepOnFull, bool noWait);
void SetEditStart(UiContext& ui, int startPosition, bool autoExit);
// Position (1-based) of the first character whose class is in the mask, or 0.
int CheckChars(std::string_view text, int mask);
// Whether a field takes pastes: a text field does; a field that only picks a menu
// selection drops them whole, as a menu of single keys does.
enum class Pastes { Typed, Refused };
// Edits text in place at the cursor. On entry text's length is the field width and
// length says how much of it is the value; on return text is padded to the width,
// length is the value's length, and the exit code (never 0) is returned.
int EditLine(UiContext& ui, std::string& text, int& length, int mask, bool mustFill, uint8_t attr,
             Pastes pastes = Pastes::Typed);
// The form every screen uses: the exit code lands in LastKey (Esc as -27) and value
// holds the edited text without the padding.
void InputField(UiContext& ui, std::string& value, int width, int row, int col, int mask,
                bool mustFill, uint8_t attr, Pastes pastes = Pastes::Typed);

}  // namespace karv
