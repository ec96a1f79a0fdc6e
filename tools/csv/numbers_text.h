// Numbers of the suite's files as CSV text and back. Exported numbers are exact
// decimal text with "." (amounts through CentsText of invpack/money.h); imported ones
// may be written as a spreadsheet formats them: thousands separators, the suite's
// currency symbol beside an amount, a "%" after a mark-up, a "," decimal.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace karv::csv {

// A single-precision number as the shortest text that reads back as the same number.
std::string FloatText(float value);
// A whole number.
std::string IntegerText(long value);

// How the numbers of one CSV text are written.
struct NumberStyle {
  char fraction = '.';         // the suite's fraction symbol (ZMR.CNF entry 65): "." or ","
  std::string currency = "$";  // the suite's currency symbol in UTF-8; empty for none
  char separator = ',';        // the CSV's field separator
  // The decimal sign of a number that could be read either way ("1,234"): "," where
  // the suite writes it or where the CSV's fields are separated by ";" (spreadsheets
  // do so exactly where their decimal sign is a comma), else ".".
  char DecimalSign() const { return fraction == ',' || separator == ';' ? ',' : '.'; }
};

// What may stand beside the number of a cell.
enum class CellKind {
  Plain,   // the number alone (a quantity)
  Amount,  // the currency symbol before or after it
  Factor,  // a "%" after it: the number is then hundredths (50% is 0.5)
};

// The number of a cell (blanks at the ends aside) as plain decimal text: an optional
// "-", digits, and a "." with more digits ("-1234.5"); nothing at all for an empty cell,
// which counts as 0 as an empty field of the editors does. Thousands separators ("," or
// "." or a blank between groups of three) are taken out, the decimal sign is "." or ",";
// where one sign alone before three digits could be either ("1,234"), it is the decimal
// sign of the style. False with the reason when the cell is no such number.
bool PlainNumber(std::string_view cell, const NumberStyle& style, CellKind kind, std::string& plain,
                 std::string& reason);
// Whether text is digits alone (or nothing).
bool CheckDigits(std::string_view text, std::string& reason);

}  // namespace karv::csv
