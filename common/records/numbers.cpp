/*
 * Converts between numbers and their text, with pictures deciding the width and the rounding.
 * FormatUsing is the centre: it parses the picture, rounds the decimal digits as text, then places
 * sign, digits and padding. FitsPicture, FormatInField and FormatAmount all build on its result,
 * and the first two depend on an oversized finite value coming out longer than its picture. In the
 * other direction, ValueOf reads text as a double, and ToCents uses it after shifting the decimal
 * point by editing the string.
 */
#include "common/records/numbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace karv {

// Copies the acceptable characters into a clean string and leaves the conversion to strtod. The
// flags enforce the order: one point, none after the exponent, and no exponent before a digit. "1
// 2D2x" becomes "12E2", which is 1200.
double ValueOf(std::string_view text) {
  std::string clean;
  bool digits = false, point = false, exponent = false;
  for (char c : text) {
    if (c == ' ' || c == '\t' || c == '\n') continue;  // VAL skips blanks anywhere
    // A sign is valid in two places: at the very start and directly after the exponent letter.
    // Anywhere else it ends the number, so "5-3" is 5.
    const bool atStart = clean.empty() || (exponent && (clean.back() == 'E'));
    if ((c == '-' || c == '+') && atStart) {
      clean += c;
    } else if (c >= '0' && c <= '9') {
      clean += c;
      digits = true;
    } else if (c == '.' && !point && !exponent) {
      clean += c;
      point = true;
    } else if ((c == 'E' || c == 'e' || c == 'D' || c == 'd') && digits && !exponent) {
      clean += 'E';
      exponent = true;
    } else {
      break;
    }
  }
  if (!digits) return 0;
  return std::strtod(clean.c_str(), nullptr);
}

std::string NumberText(float value) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.7G", static_cast<double>(value));
  std::string s = buf;
  // 0.5 becomes ".5" and -0.5 becomes "-.5". A plain "0" has no point and stays as it is.
  if (s.rfind("0.", 0) == 0) s.erase(0, 1);
  if (s.rfind("-0.", 0) == 0) s.erase(1, 1);
  return s;
}

namespace {

struct Picture {
  std::string prefix;  // copied in front ("$")
  int positions = 0;   // digit positions before the point, commas included
  bool commas = false;
  bool point = false;
  int decimals = 0;
};

// Everything before the first "#", "," or "." is prefix. "##,###.##" gives 6 positions, because
// the comma takes one too, and 2 decimals.
Picture ParsePicture(std::string_view picture) {
  Picture p;
  size_t i = 0;
  while (i < picture.size() && picture[i] != '#' && picture[i] != '.' && picture[i] != ',')
    p.prefix += picture[i++];
  for (; i < picture.size(); ++i) {
    const char c = picture[i];
    if (c == '.') {
      p.point = true;
    } else if (p.point) {
      if (c == '#') ++p.decimals;
    } else if (c == '#' || c == ',') {
      ++p.positions;
      if (c == ',') p.commas = true;
    }
  }
  return p;
}

// Integer and fraction digits of |value| taken to the given decimals, halves up.
void RoundedDigits(double magnitude, int decimals, std::string& whole, std::string& frac) {
  // to_chars gives the shortest digits that read back as the same double, so 1.005 is rounded from
  // "1.005" up to 1.01, although the binary value lies slightly below it. The buffer holds the
  // longest fixed form of a double, which stays under 400 characters.
  char buf[400];
  auto res = std::to_chars(buf, buf + sizeof buf, magnitude, std::chars_format::fixed);
  std::string s(buf, res.ptr);
  const size_t dot = s.find('.');
  whole = s.substr(0, dot);
  frac = dot == std::string::npos ? "" : s.substr(dot + 1);
  const bool up = static_cast<int>(frac.size()) > decimals && frac[decimals] >= '5';
  frac.resize(decimals, '0');
  if (!up) return;
  std::string all = whole + frac;
  int i = static_cast<int>(all.size()) - 1;
  for (; i >= 0; --i) {
    if (all[i] == '9') {
      all[i] = '0';
    } else {
      ++all[i];
      break;
    }
  }
  // The carry ran through every digit. 9.996 at two decimals turns "999" into "000", and the added
  // 1 makes it "1000", split again into "10" and "00".
  if (i < 0) all.insert(all.begin(), '1');
  whole = all.substr(0, all.size() - decimals);
  frac = all.substr(all.size() - decimals);
}

std::string WithCommas(const std::string& digits) {
  std::string out;
  const int n = static_cast<int>(digits.size());
  for (int i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

}  // namespace

std::string FormatUsing(std::string_view picture, double value) {
  const Picture p = ParsePicture(picture);
  if (!std::isfinite(value)) {
    const char* word = std::isnan(value) ? "NAN" : (value < 0 ? "-INF" : "INF");
    return p.prefix + "%" + word;
  }
  std::string whole, frac;
  RoundedDigits(std::fabs(value), p.decimals, whole, frac);
  // An empty whole now means a magnitude below 1. The sign is decided after rounding, so -0.001 at
  // two decimals shows as 0.00 without a minus.
  whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size()));
  const bool zero = whole.empty() && frac.find_first_not_of('0') == std::string::npos;
  const bool negative = value < 0 && !zero;
  std::string digits = whole.empty() ? "0" : whole;
  if (p.commas) digits = WithCommas(digits);
  const std::string tail = p.point ? "." + frac : "";
  const std::string sign = negative ? "-" : "";
  const int needed = static_cast<int>(digits.size() + sign.size());
  if (needed <= p.positions)
    return p.prefix + std::string(p.positions - needed, ' ') + sign + digits + tail;
  // With no room for the "0" before the point, the minus sign takes its place.
  if (negative && whole.empty() && p.point && static_cast<int>(sign.size()) <= p.positions)
    return p.prefix + std::string(p.positions - 1, ' ') + sign + tail;
  return p.prefix + "%" + sign + digits + tail;
}

bool FitsPicture(std::string_view picture, double value) {
  return FormatUsing(picture, value).size() <= picture.size();
}

std::string FormatInField(std::string_view picture, double value) {
  return FormatUsing(picture, value).substr(0, picture.size());
}

std::string FormatAmount(std::string_view text, std::string_view picture,
                         std::string_view fractionSymbol) {
  std::string s = FormatUsing(picture, ValueOf(text));
  if (fractionSymbol == ".") return s;
  // The order matters: commas turn into points first, then the last point turns into the comma.
  // 1,234.50 passes through 1.234.50 to 1.234,50.
  for (char& c : s)
    if (c == ',') c = '.';
  const size_t last = s.rfind('.');
  if (last != std::string::npos) s[last] = ',';
  return s;
}

int32_t ToCents(std::string_view text) {
  std::string s(text);
  int extra = 0;
  const size_t dot = s.find('.');
  if (dot == std::string::npos) {
    s += ".00";
  } else {
    const size_t after = s.size() - dot - 1;
    if (after == 0) s += "00";
    if (after == 1) s += "0";
    if (after > 2) {
      // This is a text comparison, so a lone "5" is above "44" while a lone "4" is below it:
      // "1.004" stays 100.
      if (s.substr(dot + 3, 2) > "44") extra = 1;
      s.resize(dot + 3);
    }
  }
  s = RemoveChars(s, ".");
  const double v = ValueOf(s);
  // The added hundredth rounds away from zero, for debits as for credits.
  const double cents = v < 0 ? v - extra : v + extra;
  // Clamping has to come before the cast, because converting a double outside the int32 range is
  // undefined.
  if (!(cents < 2147483647.0)) return INT32_MAX;
  if (!(cents > -2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(cents);
}

std::string RemoveChars(std::string_view text, std::string_view set) {
  std::string out;
  for (char c : text)
    if (set.find(c) == std::string_view::npos) out += c;
  return out;
}

}  // namespace karv
