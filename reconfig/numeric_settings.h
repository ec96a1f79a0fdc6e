// The starting numbers, copies, currency and fraction symbols (entries 12, 13, 17, 64
// and 65), corrected as each field is left.
#pragma once
#include <string>
#include <string_view>

#include "reconfig/reconfig.h"

namespace karv {

// Main-menu selection 10. LastKey holds the key that ended the last field.
void NumericSettings(Reconfig& rc);

// The corrections applied to a field's text once it is left (the text already trimmed).
std::string CorrectStartingNumber(std::string_view text);  // 3 .. 9000000
std::string CorrectCopies(std::string_view text);          // at least 1
std::string CorrectCurrency(std::string_view text);        // empty: "$"
std::string CorrectFraction(std::string_view text);        // "," or "."

}  // namespace karv
