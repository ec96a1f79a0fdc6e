#include "tools/csv/numbers_text.h"

#include <cctype>
#include <charconv>
#include <vector>

namespace karv::csv {
namespace {

// The cast matters: isdigit is undefined for negative values, which a plain char above 127 may
// have.
bool IsDigit(char c) {
  return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// The blanks a spreadsheet may write around a number or between its groups of digits:
// the space, the no-break space and the narrow no-break space.
size_t BlankAt(std::string_view s, size_t i) {
  static constexpr std::string_view kBlanks[] = {" ", "\xC2\xA0", "\xE2\x80\xAF"};
  for (std::string_view b : kBlanks)
    if (s.substr(i, b.size()) == b) return b.size();
  return 0;
}

// Without the blanks of BlankAt at either end.
std::string_view TrimSpreadsheetBlanks(std::string_view s) {
  for (size_t n; !s.empty() && (n = BlankAt(s, 0)) > 0;) s.remove_prefix(n);
  for (bool cut = true; cut && !s.empty();) {
    cut = false;
    for (size_t n = 1; n <= 3 && n <= s.size(); ++n) {
      if (BlankAt(s, s.size() - n) == n) {
        s.remove_suffix(n);
        cut = true;
        break;
      }
    }
  }
  return s;
}

bool TakePrefix(std::string_view& s, std::string_view prefix) {
  if (prefix.empty() || s.substr(0, prefix.size()) != prefix) return false;
  s = TrimSpreadsheetBlanks(s.substr(prefix.size()));
  return true;
}

bool TakeSuffix(std::string_view& s, std::string_view suffix) {
  if (suffix.empty() || s.size() < suffix.size() || s.substr(s.size() - suffix.size()) != suffix)
    return false;
  s = TrimSpreadsheetBlanks(s.substr(0, s.size() - suffix.size()));
  return true;
}

bool TakeSign(std::string_view& s, bool& negative) {
  if (TakePrefix(s, "-")) {
    negative = true;
    return true;
  }
  return TakePrefix(s, "+");
}

// The digits of a number between its separators: runs of digits, and between (or
// before, or after) them one separator each: '.', ',' or ' ' for any blank.
struct Pieces {
  std::vector<std::string_view> runs;  // runs.size() == seps.size() + 1, runs may be empty
  std::string seps;
};

bool Split(std::string_view s, Pieces& p) {
  size_t start = 0, i = 0;
  while (i < s.size()) {
    const size_t blank = BlankAt(s, i);
    const char sep = blank > 0 ? ' ' : (s[i] == '.' || s[i] == ',') ? s[i] : 0;
    if (sep == 0 && !IsDigit(s[i])) return false;
    if (sep == 0) {
      ++i;
      continue;
    }
    p.runs.push_back(s.substr(start, i - start));
    p.seps += sep;
    i += blank > 0 ? blank : 1;
    start = i;
  }
  p.runs.push_back(s.substr(start));
  return true;
}

// Runs 0 to count - 1 as the whole part of a number with thousands separators: 1 to 3
// digits, then groups of exactly 3.
bool Grouped(const Pieces& p, size_t count) {
  if (p.runs[0].empty() || p.runs[0].size() > 3) return false;
  for (size_t k = 1; k < count; ++k)
    if (p.runs[k].size() != 3) return false;
  return true;
}

std::string Joined(const Pieces& p, size_t from, size_t to) {
  std::string out;
  for (size_t k = from; k < to; ++k) out += p.runs[k];
  return out;
}

// The whole and fraction digits of s; false with the reason.
bool Digits(std::string_view s, const NumberStyle& style, std::string& whole, std::string& fraction,
            std::string& reason) {
  Pieces p;
  if (!Split(s, p)) return false;
  const size_t n = p.seps.size();
  if (Joined(p, 0, p.runs.size()).empty()) return false;
  for (size_t k = 1; k < n; ++k)
    if (p.runs[k].empty()) return false;  // two separators side by side
  if (n == 0) {
    whole = p.runs[0];
    return true;
  }
  const char last = p.seps.back();
  const size_t lastCount = p.seps.find(last) == n - 1 ? 1 : 2;
  // The decimal sign is the last separator when it is a point or a comma found once;
  // every separator before it must then be one other kind of thousands separator.
  bool decimal = last != ' ' && lastCount == 1;
  if (decimal && n == 1 && Grouped(p, 2) && p.runs[0][0] != '0' && p.runs[1].size() == 3) {
    // "1,234": a thousand, or one and a bit? The CSV's decimal sign decides.
    if (last != style.DecimalSign()) {
      const std::string w(p.runs[0]), f(p.runs[1]);
      reason = "\"" + std::string(s) + "\" could be " + w + f + " or " + w + "." + f +
               ": write it without the thousands separator, or with one more decimal";
      return false;
    }
  }
  const size_t groupSeps = decimal ? n - 1 : n;
  for (size_t k = 1; k < groupSeps; ++k)
    if (p.seps[k] != p.seps[0]) return false;
  if (groupSeps > 0 && !Grouped(p, groupSeps + 1)) return false;
  if (!decimal && p.runs.back().empty()) return false;
  whole = Joined(p, 0, groupSeps + 1);
  fraction = decimal ? std::string(p.runs.back()) : "";
  return true;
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

bool PlainNumber(std::string_view cell, const NumberStyle& style, CellKind kind, std::string& plain,
                 std::string& reason) {
  plain.clear();
  std::string_view s = TrimSpreadsheetBlanks(cell);
  if (s.empty()) return true;
  bool negative = false;
  bool hasSign = TakeSign(s, negative);
  bool percent = false;
  if (kind == CellKind::Amount && TakePrefix(s, style.currency) && !hasSign)
    hasSign = TakeSign(s, negative);
  if (kind == CellKind::Amount) TakeSuffix(s, style.currency);
  if (kind == CellKind::Factor) percent = TakeSuffix(s, "%");
  std::string whole, fraction;
  if (!Digits(s, style, whole, fraction, reason)) {
    if (reason.empty())
      reason = "\"" + std::string(TrimSpreadsheetBlanks(cell)) + "\" is not a number";
    return false;
  }
  if (percent) {  // hundredths: the point moves two places to the left
    whole.insert(0, 2 - std::min<size_t>(whole.size(), 2), '0');
    fraction.insert(0, whole.substr(whole.size() - 2));
    whole.resize(whole.size() - 2);
  }
  if (whole.empty()) whole = "0";
  plain = (negative ? "-" : "") + whole + (fraction.empty() ? "" : "." + fraction);
  return true;
}

bool CheckDigits(std::string_view text, std::string& reason) {
  for (char c : TrimSpreadsheetBlanks(text)) {
    if (!IsDigit(c)) {
      reason = "\"" + std::string(text) + "\" is not a whole number from 0 up";
      return false;
    }
  }
  return true;
}

}  // namespace karv::csv
