// Number formatting and conversion of ZMR_2: pictures such as "##,###.##", amounts
// in hundredths, and removing characters. Pure functions over text.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace karv {

// The value at the start of a text, as the BASIC VAL function reads it: blanks are
// skipped, then an optional sign, digits, one point and an exponent (E or D); the
// first other character ends the number. 0 when there is none.
double ValueOf(std::string_view text);

// A number written without blanks, as STR$ writes a single-precision value: at most
// 7 significant digits, no "0" before the point (".5"), "E+xx" for large values.
std::string NumberText(float value);

// Formats the value with the picture: "#" digit positions, "," thousands separators
// (one position), "." the decimal point (the value is taken to the nearest unit of
// the last decimal shown, halves away from zero), a "$" before the first "#" is copied.
// A value that does not fit gets "%" in front and all its digits, so the text grows
// longer than the picture.
std::string FormatUsing(std::string_view picture, double value);

// Whether the picture shows the value in its own width. A value that its field's
// picture cannot show (a large debit, say) would be stored as another; the editors
// refuse it like one out of range.
bool FitsPicture(std::string_view picture, double value);

// FormatUsing cut to the width of the picture: a value that does not fit (one from a
// foreign or damaged file) shows its "%" and what the field holds, never more.
std::string FormatInField(std::string_view picture, double value);

// FormatUsing of the value of the text; with a fraction symbol other than "." the
// separators swap (1,234.50 becomes 1.234,50).
std::string FormatAmount(std::string_view text, std::string_view picture,
                         std::string_view fractionSymbol);

// An amount text as whole hundredths: "12.5" is 1250, "3" is 300; a third and fourth
// decimal above "44" (compared as text) add one hundredth ("1.005" is 101,
// "1.0044" is 100).
int32_t ToCents(std::string_view text);

// Without any character of the set.
std::string RemoveChars(std::string_view text, std::string_view set);

}  // namespace karv
