#include "common/records/money.h"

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
  if (p < res.ptr) std::from_chars(p + 1 + (p[1] == '+'), res.ptr, exponent);
  d.exponent = exponent - fractionDigits;
  return d;
}

// cents x (whole + factor), whole being 0 or 1, in exact decimal and rounded half away
// from zero. |cents x factor| is split into a whole number of hundredths and a rest
// over a power of ten, so that nothing is rounded before the whole part is added.
std::optional<int64_t> ExactProduct(int64_t cents, float factor, int whole) {
  if (!std::isfinite(factor)) return std::nullopt;
  using Signed = __int128;
  constexpr Signed kMax = std::numeric_limits<int64_t>::max();
  constexpr Signed kMin = std::numeric_limits<int64_t>::min();
  const Signed base = Signed(cents) * whole;
  Signed result = base;
  if (factor != 0 && cents != 0) {
    const Decimal d = ShortestDecimal(factor);
    const bool negative = d.negative != (cents < 0);
    const Wide magnitude = cents < 0 ? Wide(-(cents + 1)) + 1 : Wide(cents);
    // At most 9 digits times at most 2^63: below 10^28, well inside 128 bits.
    Wide product = Wide(d.digits) * magnitude, rest = 0, divisor = 1;
    if (d.exponent >= 0) {
      constexpr Wide kBeyond = Wide(1) << 100;  // no whole part brings it back into range
      for (int i = 0; i < d.exponent; ++i) {
        product *= 10;
        if (product > kBeyond) return std::nullopt;
      }
    } else if (d.exponent < -38) {
      product = 0;  // below 10^28 / 10^39: it moves no amount across a half cent
    } else {
      for (int i = 0; i < -d.exponent; ++i) divisor *= 10;
      rest = product % divisor;
      product /= divisor;
    }
    // result + rest / divisor, taken towards the sign of the product's share
    result = negative ? base - Signed(product) : base + Signed(product);
    if (rest != 0) {
      const bool halfOrMore = rest * 2 >= divisor, moreThanHalf = rest * 2 > divisor;
      if (!negative) {
        result += result >= 0 ? halfOrMore : moreThanHalf;
      } else {
        result -= result <= 0 ? halfOrMore : moreThanHalf;
      }
    }
  }
  if (result > kMax || result < kMin) return std::nullopt;
  return static_cast<int64_t>(result);
}

}  // namespace

std::optional<int64_t> TimesSingle(int64_t cents, float factor) {
  return ExactProduct(cents, factor, 0);
}

std::optional<int64_t> MarkedUp(int64_t cents, float markUp) {
  return ExactProduct(cents, markUp, 1);
}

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
