#include "tools/csv/cp437_text.h"

#include <cstdio>
#include <optional>

#include "platform/terminal/cp437.h"

namespace karv::csv {
namespace {

// The next character of UTF-8 text, and how many bytes it took; nothing when the
// bytes there are no UTF-8 (overlong forms and surrogates included).
std::optional<char32_t> NextChar(std::string_view text, size_t& length) {
  const auto lead = static_cast<uint8_t>(text[0]);
  length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
  if (length == 0 || lead > 0xF4 || length > text.size()) return std::nullopt;
  if (length == 1) return lead;
  char32_t c = lead & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    const auto b = static_cast<uint8_t>(text[k]);
    if ((b & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (b & 0x3F);
  }
  static constexpr char32_t kLeast[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kLeast[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  return c;
}

}  // namespace

std::string Cp437ToUtf8(std::string_view bytes) {
  std::string out;
  for (char b : bytes) term::AppendUtf8(term::Cp437ToUnicode(static_cast<uint8_t>(b)), out);
  return out;
}

bool Utf8ToCp437(std::string_view text, std::string& bytes, std::string& error) {
  bytes.clear();
  while (!text.empty()) {
    size_t length = 0;
    const auto c = NextChar(text, length);
    if (!c) {
      error = "the text is not UTF-8";
      return false;
    }
    const auto code = term::UnicodeToCp437(*c);
    if (!code) {
      char name[16];
      std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(*c));
      // A control character is named by its number alone.
      const std::string shown =
          *c < 0x20 || *c == 0x7F ? "" : " \"" + std::string(text.substr(0, length)) + "\"";
      error = std::string("the character ") + name + shown + " has no code page 437 form";
      return false;
    }
    bytes += static_cast<char>(*code);
    text.remove_prefix(length);
  }
  return true;
}

}  // namespace karv::csv
