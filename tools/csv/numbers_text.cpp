/*
 * Writes numbers as CSV text and checks the form of number fields before they are read. The checks
 * only judge the text and give a reason; the value is worked out elsewhere, and range limits are
 * left to the callers.
 */
#include "tools/csv/numbers_text.h"

#include <cctype>
#include <charconv>

namespace karv::csv {
namespace {

// The cast matters: isdigit is undefined for negative values, which a plain char above 127 may
// have.
bool IsDigit(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

}  // namespace

std::string FloatText(float value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  // to_chars writes no terminating zero, so the length comes from result.ptr.
  return std::string(buffer, result.ptr);
}

std::string IntegerText(long value) {
  return std::to_string(value);
}

bool CheckDecimal(std::string_view text, int maxDecimals, std::string& reason) {
  std::string_view s = Trimmed(text);
  if (s.empty()) return true;
  if (s.front() == '-') s.remove_prefix(1);
  const size_t point = s.find('.');
  const std::string_view whole = s.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : s.substr(point + 1);
  const auto allDigits = [](std::string_view d) {
    for (char c : d)
      if (!IsDigit(c)) return false;
    return true;
  };
  // One digit on either side of the point is enough: "5." and ".5" pass, "-" and "." do not.
  // "1.2.3" fails because its fraction "2.3" holds a point.
  if (whole.size() + fraction.size() == 0 || !allDigits(whole) || !allDigits(fraction)) {
    reason = "\"" + std::string(text) + "\" is not a number";
    return false;
  }
  // Zeros at the end count as well: "1.500" is refused where two decimals are allowed.
  if (static_cast<int>(fraction.size()) > maxDecimals) {
    reason =
        "\"" + std::string(text) + "\" has more than " +
        (maxDecimals == 1 ? std::string("one decimal") : std::to_string(maxDecimals) + " decimals");
    return false;
  }
  return true;
}

bool CheckDigits(std::string_view text, std::string& reason) {
  // Only outer blanks are trimmed, so "1 2" is refused.
  for (char c : Trimmed(text)) {
    if (!IsDigit(c)) {
      reason = "\"" + std::string(text) + "\" is not a whole number from 0 up";
      return false;
    }
  }
  return true;
}

}  // namespace karv::csv
