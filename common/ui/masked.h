// The template-shaped field editor and the date entry built on it.
//
// A template marks each position of a field: "#" or a space is a position the user
// types into, any other character is fixed (the slashes of a date) and the cursor
// skips it. The editor hands back the whole field and, separately, the typed
// characters alone.
#pragma once
#include <string>
#include <string_view>

#include "common/ui/ui.h"

namespace karv {

// A stored date that stands for "no date"; offered as an empty field.
constexpr std::string_view kEmptyDate = "01/01/50";
// The date field: digits at positions 1, 2, 4, 5, 7 and 8.
constexpr std::string_view kDateTemplate = "  /  /  ";

// Replaces every occurrence of from[0] in text by to[0]; nothing when either is empty.
void ReplaceChars(std::string& text, std::string_view from, std::string_view to);
// Moves the characters of text that are not in set to the front, in order, and returns
// their number; the caller keeps that many leading characters.
int StripChars(std::string& text, std::string_view set);

// Edits text at the cursor, shaped by tmpl (empty: every position editable). On entry
// length says how many leading characters of text are the current value. On return
// text is the whole field (empty "#" positions as "0", empty space positions as " "),
// data's first characters hold the editable positions in order, length is the field
// width (empty template: the number of filled positions), and the exit code comes
// back: 13 Enter, 27 Esc, minus the scan code of an exit key; 0 only when the template
// has no editable position (nothing is then changed).
int EditMasked(UiContext& ui, std::string& text, int& length, std::string_view tmpl,
               std::string& data, int mask, bool mustFill, uint8_t fixedAttr, uint8_t editAttr);

// lastkey::DateValid (0) for a valid date, -1 otherwise. A two-digit year is widened in place:
// 50-99 to the 1900s, 0-49 to the 2000s.
int CheckDate(int month, int day, int& year);

// Edits date in the "  /  /  " field at (row, col), read in the given date format
// ("MM/DD/YY", "DD/MM/YY" or "YY/MM/DD"). LastKey: lastkey::DateValid (0) valid,
// lastkey::DateInvalid (1) invalid (after the "INVALID DATE:" box; date then holds what was typed,
// without blanks), 13 or another exit code with date "" for an empty field, -27 Esc, -59 F1, -68
// F10, -72 Up (the last four leave date as edited, unchecked).
void InputDate(UiContext& ui, std::string& date, int row, int col, uint8_t attr,
               std::string_view dateFormat);

}  // namespace karv
