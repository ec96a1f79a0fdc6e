/*
 * Multiplies whole cents by a single-precision factor in integer arithmetic, and writes cents as
 * text. The factor is first turned into its shortest decimal digits, so a stored 0.1 counts as 1 x
 * 10^-1 and not as its binary neighbour; the product is then scaled by powers of ten and rounded
 * once.
 */
#include "invpack/money.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace karv {

namespace {

using Wide = unsigned __int128;

// The shortest decimal of a finite, non-zero single as digits x 10^exponent.
struct Decimal {
  bool negative = false;
  uint64_t digits = 0;  // at most 9 digits
  int exponent = 0;
};

// 12.5 is written as "1.25e+01": digits 125, two of them after the point, so the exponent is 1 - 2
// = -1.
Decimal ShortestDecimal(float value) {
  char buf[32];
  const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  Decimal d;
  const char* p = buf;
  if (*p == '-') {
    d.negative = true;
    ++p;
  }
  int fractionDigits = 0;
  bool afterPoint = false;
  for (; p < res.ptr && *p != 'e'; ++p) {
    if (*p == '.') {
      afterPoint = true;
      continue;
    }
    d.digits = d.digits * 10 + static_cast<uint64_t>(*p - '0');
    if (afterPoint) ++fractionDigits;
  }
  int exponent = 0;
  // from_chars takes no leading plus, so a "+" is skipped.
  if (p < res.ptr) std::from_chars(p + 1 + (p[1] == '+'), res.ptr, exponent);
  d.exponent = exponent - fractionDigits;
  return d;
}

}  // namespace

std::optional<int64_t> TimesSingle(int64_t cents, float factor) {
  if (!std::isfinite(factor)) return std::nullopt;
  if (factor == 0 || cents == 0) return 0;
  const Decimal d = ShortestDecimal(factor);
  const bool negative = d.negative != (cents < 0);
  // Adding 1 before negating keeps the smallest int64_t from overflowing.
  const Wide magnitude = cents < 0 ? Wide(-(cents + 1)) + 1 : Wide(cents);
  constexpr Wide kLimit = Wide(std::numeric_limits<int64_t>::max());
  // At most 9 digits times at most 2^63: below 10^28, well inside 128 bits.
  Wide product = Wide(d.digits) * magnitude;
  if (d.exponent >= 0) {
    for (int i = 0; i < d.exponent; ++i) {
      product *= 10;
      if (product > kLimit) return std::nullopt;
    }
  } else if (d.exponent < -38) {
    product = 0;  // below 10^28 / 10^39: far under half a cent
  } else {
    // 333 cents times 0.5: 1665 / 10 is 166, remainder 5, so 167.
    Wide divisor = 1;
    for (int i = 0; i < -d.exponent; ++i) divisor *= 10;
    const Wide remainder = product % divisor;
    product /= divisor;
    if (remainder * 2 >= divisor) ++product;  // halves away from zero
  }
  if (product > kLimit) return std::nullopt;
  const int64_t result = static_cast<int64_t>(product);
  return negative ? -result : result;
}

// The sign is kept apart from the digits, so -5 gives "-0.05".
std::string CentsText(int64_t cents) {
  const bool negative = cents < 0;
  const uint64_t magnitude = negative ? uint64_t(-(cents + 1)) + 1 : uint64_t(cents);
  const uint64_t fraction = magnitude % 100;
  std::string s = negative ? "-" : "";
  s += std::to_string(magnitude / 100);
  s += '.';
  s += char('0' + fraction / 10);
  s += char('0' + fraction % 10);
  return s;
}

}  // namespace karv
