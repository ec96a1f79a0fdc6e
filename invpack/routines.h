// The shared routines of ZMR_2's screens: the field editor, the key wait, the question
// box, and the printer services. They live in namespace zmr2, so that a call site shows
// it uses ZMR_2's routines (zmr2::AskYesNo, zmr2::EditField) and not the console
// toolkit's of common/ui (AskYesNoBox, InputField) or the reconfigure program's.
#pragma once
#include <string>
#include <string_view>

#include "common/ui/printing.h"
#include "invpack/zmr2.h"

namespace karv::zmr2 {

// White on blue, with later text at the cursor in yellow on black.
void ClearScreenBlue(Zmr2& z);

// The red box (row - 1, left, row + 1, right) shown while control passes to the next
// program: "STANDBY", gap blanks and "STANDBY" blinking, the loading text over the
// blanks, the cursor hidden at the bottom right.
void ShowStandby(Zmr2& z, int row, int left, int right, int gap, std::string_view loading);

// Waits up to ticks, or until a key is typed, which ends the wait and is dropped so
// that it answers nothing unseen.
void PauseForKey(Zmr2& z, int ticks);

// Character classes of EditField.
namespace fieldclass {
constexpr int Letters = 1, Digits = 2, Punctuation = 4, High = 16, Blank = 32;
constexpr int All = Letters | Digits | Punctuation | High | Blank;
constexpr int Numbers = Digits | Punctuation;
}  // namespace fieldclass

// The exit codes EditField leaves in LastKey for the keys that are not extended: the
// character codes themselves, so Esc is 27 here and -27 (lastkey::Esc) after WaitForKey.
namespace fieldexit {
constexpr int Tab = 9, Enter = 13, Esc = lastkey::EditorEsc;
}

// Edits text (at most length characters) at (row, col) in attr, the free rest of the
// field shown as "-". The result drops the trailing blanks the text came with.
// LastKey: a fieldexit code, or minus the scan code of the extended key that ended the
// edit (Ctrl+E, X, R, C count as Up, Down, PgUp, PgDn).
void EditField(Zmr2& z, std::string& text, int length, int row, int col, int classes, uint8_t attr);
// After EditField (or WaitForKey): Esc, F1 or F10 ended it, which leave the screen.
inline bool LeavesField(int lastKey) {
  return lastKey == fieldexit::Esc || LeavesScreen(lastKey);
}

// Waits for a key of the allowed list (upper-cased), or Esc / F1 F5 F10 Up PgUp Down
// PgDn, which set LastKey. WorkText holds the key; an accepted key is echoed.
void WaitForKey(Zmr2& z, std::string_view allowed);
extern const std::string kYesNoKeys;  // "YN" and Enter

// A module menu's selection through WaitForKey: the letter chosen, 'Q' for Esc and F10
// (quit), 0 for the other keys WaitForKey passes (the menu is shown again).
char MenuSelection(Zmr2& z, std::string_view allowed);

// A red question box centred on the row, answered through WaitForKey with "YN" and
// Enter (Enter gives "Y"): the answer is in WorkText and LastKey. The screen under the
// box is put back.
void AskYesNo(Zmr2& z, std::string_view text, int row);

// For a question whose answer saves, drops, deletes or clears: Y and Enter say yes,
// N and Esc say no, and any other key beeps and is asked again. WaitForKey with "YN"
// and Enter; true for yes.
bool WaitForYesNo(Zmr2& z);
// The question box of AskYesNo answered through WaitForYesNo.
bool ConfirmYesNo(Zmr2& z, std::string_view text, int row);

// Sends bytes into the print job on port 1 (the held laser initialisation first).
void PrintBytes(Zmr2& z, std::string_view bytes);
// Ends the print job on port 1: waits while the destination finishes (Esc asks whether
// to stop it) and tells on row 22 when it failed or was stopped.
PrintResult EndPrintJob(Zmr2& z);
// Returns when port 1 is ready or the user gave up (LastKey -59 or -68).
void WaitPrinterReady(Zmr2& z);
// Chooses the printer codes from entry 86; a laser printer's initialisation is held
// for the next printout.
void SetupPrinter(Zmr2& z);
// PageEject, then CR LF.
void EjectPage(Zmr2& z);
}  // namespace karv::zmr2
