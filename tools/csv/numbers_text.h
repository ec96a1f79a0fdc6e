// Numbers of the suite's files as CSV text and back. Exported numbers are exact
// decimal text with "." (amounts through CentsText of invpack/money.h); imported ones
// must be written the same way.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace karv::csv {

// A single-precision number as the shortest text that reads back as the same number.
std::string FloatText(float value);
// A whole number.
std::string IntegerText(long value);

// Whether text (blanks at the ends aside) is a plain decimal number: an optional "-",
// digits, and at most maxDecimals digits after a "."; nothing at all counts as 0, as
// an empty field of the editors does. The reason when it is not.
bool CheckDecimal(std::string_view text, int maxDecimals, std::string& reason);
// Whether text is digits alone (or nothing).
bool CheckDigits(std::string_view text, std::string& reason);

}  // namespace karv::csv
