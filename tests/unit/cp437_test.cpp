/*
 * Checks the code page 437 conversions against each other and against fixed samples. The two loops
 * cover all 256 codes, first through Unicode and back, then through the glyph text that
 * DecodeSingle turns into one character; the tables after them pin particular glyphs, typed
 * characters and UTF-8 bytes.
 */
#include "platform/terminal/cp437.h"

#include <gtest/gtest.h>

#include <string>

namespace karv::term {
namespace {

// Decodes one UTF-8 character that must fill the whole text; U+FFFD when it does not.
char32_t DecodeSingle(std::string_view s) {
  if (s.empty()) return 0xFFFD;
  auto b0 = static_cast<uint8_t>(s[0]);
  // The lead byte tells the length; a continuation byte, 0x80 to 0xBF, cannot lead and gives 0.
  size_t n = b0 < 0x80 ? 1 : b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 0;
  if (n == 0 || s.size() != n) return 0xFFFD;
  // The mask strips the length bits. For E2 95 90, 0xE2 & 0x0F leaves 2, and the loop makes it
  // 0x95 and then 0x2550.
  char32_t c = n == 1 ? b0 : b0 & (0x7F >> n);
  for (size_t i = 1; i < n; ++i) {
    auto b = static_cast<uint8_t>(s[i]);
    if ((b & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (b & 0x3F);
  }
  return c;
}

TEST(Cp437, EveryCodeRoundTripsThroughUnicode) {
  // An int counter, because a uint8_t would wrap from 255 to 0 and never end the loop.
  for (int code = 0; code < 256; ++code) {
    auto back = UnicodeToCp437(Cp437ToUnicode(static_cast<uint8_t>(code)));
    ASSERT_TRUE(back.has_value()) << "code " << code;
    EXPECT_EQ(*back, code) << "code " << code;
  }
}

TEST(Cp437, EveryGlyphIsOneCharacterThatMapsBack) {
  for (int code = 0; code < 256; ++code) {
    auto c = static_cast<uint8_t>(code);
    char32_t shown = DecodeSingle(Cp437Glyph(c));
    ASSERT_NE(shown, 0xFFFDu) << "code " << code << " is not one UTF-8 character";
    // Both are shown as a blank, which cannot lead back to two different codes, so they are left
    // out of the return check.
    if (code == 0 || code == 255) {
      EXPECT_EQ(shown, U' ') << "code " << code;
    } else {
      EXPECT_EQ(UnicodeToCp437(shown), c) << "code " << code;
      EXPECT_GE(shown, 0x20u) << "code " << code << " would reach the terminal as a control";
    }
  }
}

TEST(Cp437, GlyphsOfTheScreens) {
  struct Case {
    uint8_t code;
    const char* utf8;
  };
  const Case cases[] = {
      {201, "╔"}, {205, "═"}, {187, "╗"}, {186, "║"}, {200, "╚"}, {188, "╝"}, {179, "│"},
      {196, "─"}, {218, "┌"}, {176, "░"}, {177, "▒"}, {178, "▓"}, {219, "█"}, {220, "▄"},
      {24, "↑"},  {25, "↓"},  {26, "→"},  {27, "←"},  {16, "►"},  {1, "☺"},   {7, "•"},
      {127, "⌂"}, {156, "£"}, {157, "¥"}, {159, "ƒ"}, {155, "¢"}, {158, "₧"}, {130, "é"},
      {129, "ü"}, {225, "ß"}, {227, "π"}, {248, "°"}, {253, "²"}, {0, " "},   {255, " "},
      {'A', "A"}, {' ', " "}, {'~', "~"},
  };
  for (const Case& c : cases) EXPECT_EQ(Cp437Glyph(c.code), c.utf8) << "code " << int(c.code);
}

TEST(Cp437, TypedCharacters) {
  EXPECT_EQ(UnicodeToCp437(U'£'), 156);
  EXPECT_EQ(UnicodeToCp437(U'é'), 130);
  EXPECT_EQ(UnicodeToCp437(U'Ñ'), 165);
  EXPECT_EQ(UnicodeToCp437(0x00A0), 255);  // no-break space
  // Several characters may share a code: 225 is also the code of ß in the table above.
  EXPECT_EQ(UnicodeToCp437(0x03B2), 225);  // Greek beta typed for the sharp s
  EXPECT_EQ(UnicodeToCp437(0x2126), 234);  // ohm sign for omega
  EXPECT_FALSE(UnicodeToCp437(U'€').has_value());
  EXPECT_FALSE(UnicodeToCp437(U'ł').has_value());
  EXPECT_FALSE(UnicodeToCp437(0x1F600).has_value());
}

TEST(Cp437, Utf8Encoding) {
  // One case for each UTF-8 length, from one byte to four.
  const std::pair<char32_t, std::string> cases[] = {
      {U'A', "A"}, {0xE9, "\xC3\xA9"}, {0x2550, "\xE2\x95\x90"}, {0x1F600, "\xF0\x9F\x98\x80"}};
  for (const auto& [c, bytes] : cases) {
    std::string out;
    AppendUtf8(c, out);
    EXPECT_EQ(out, bytes) << "U+" << std::hex << uint32_t(c);
  }
}

}  // namespace
}  // namespace karv::term
