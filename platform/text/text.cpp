/*
 * Trims, upper-cases, pads and formats short byte strings by plain byte values, so the program's
 * locale has no effect. TrimSpacesAndTabs returns a view whose bytes the caller must keep alive;
 * the other string helpers return copies.
 */
#include "platform/text/text.h"

#include <cstdint>

namespace karv {

std::string TrimBlanks(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

std::string TrimRight(std::string_view text) {
  const size_t last = text.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string() : std::string(text.substr(0, last + 1));
}

std::string TrimLeft(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}

std::string UpperTrimRight(std::string_view text) {
  return UpperAscii(TrimRight(text));
}

std::string StripBlanks(std::string_view text) {
  // The casts in both loops matter where char is signed: codes from 128 up would be negative there
  // and be stripped as blanks.
  size_t b = 0, e = text.size();
  while (b < e && static_cast<uint8_t>(text[b]) <= 32) ++b;
  while (e > b && static_cast<uint8_t>(text[e - 1]) <= 32) --e;
  return std::string(text.substr(b, e - b));
}

char UpperAscii(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string UpperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = UpperAscii(c);
  return out;
}

std::string Fit(std::string_view text, size_t width, char pad) {
  std::string out(text.substr(0, width));
  // Pads only, as the text is already cut: at width 4 "AB" gets two pads.
  out.resize(width, pad);
  return out;
}

std::string TwoDigits(int n) {
  // The remainder keeps the sign of n, hence the added hundred and second remainder: -3 goes to
  // 97, 7 to 107 and back to 7.
  const int v = (n % 100 + 100) % 100;
  return {static_cast<char>('0' + v / 10), static_cast<char>('0' + v % 10)};
}

std::string_view TrimSpacesAndTabs(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

}  // namespace karv
