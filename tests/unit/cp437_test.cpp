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

// Where the locale is not UTF-8 every code is one byte, so one cell: printable ASCII,
// a byte of the set's upper half, or a letter of the line-drawing set.
TEST(Cp437, NarrowGlyphsAreOneCellEach) {
  for (const char* codeset : {"ANSI_X3.4-1968", "ISO-8859-1", "KOI8-R", "NO-SUCH-SET"}) {
    const GlyphSet set = NarrowGlyphs(codeset);
    for (int c = 0; c < 256; ++c) {
      const auto b = static_cast<uint8_t>(set.byte[c]);
      if (set.lineDrawing[c])
        EXPECT_TRUE(b >= 0x5F && b <= 0x7E) << codeset << " code " << c;
      else
        EXPECT_TRUE((b >= 0x20 && b <= 0x7E) || b >= 0xA0) << codeset << " code " << c;
    }
  }
}

TEST(Cp437, NarrowGlyphsOfTheScreens) {
  struct Case {
    const char* codeset;
    uint8_t code;
    char byte;
    bool lineDrawing;
  };
  const Case cases[] = {
      {"ANSI_X3.4-1968", 'A', 'A', false},
      {"ANSI_X3.4-1968", 0xC9, 'l', true},  // double-line corner as the set's single one
      {"ANSI_X3.4-1968", 0xCD, 'q', true},
      {"ANSI_X3.4-1968", 0xBA, 'x', true},
      {"ANSI_X3.4-1968", 0xB3, 'x', true},   // the bar separator
      {"ANSI_X3.4-1968", 0x9C, '}', true},   // the pound sign
      {"ANSI_X3.4-1968", 0xB1, 'a', true},   // a shade as the checkerboard
      {"ANSI_X3.4-1968", 0x82, 'e', false},  // e acute: the nearest letter
      {"ANSI_X3.4-1968", 0x8E, 'A', false},
      {"ANSI_X3.4-1968", 0xEA, 'O', false},  // omega
      {"ANSI_X3.4-1968", 0x10, '>', false},  // the arrowhead
      {"ANSI_X3.4-1968", 0x7F, '?', false},  // the house: never the DEL byte
      {"ANSI_X3.4-1968", 0x00, ' ', false},
      {"ANSI_X3.4-1968", 0xFF, ' ', false},
      {"ISO-8859-1", 0x82, '\xE9', false},
      {"ISO-8859-1", 0x9C, '\xA3', false},  // the set's own pound sign
      {"ISO-8859-1", 0xF8, '\xB0', false},  // degrees
      {"ISO-8859-1", 0xE1, '\xDF', false},  // sharp s
      {"ISO-8859-1", 0x15, '\xA7', false},  // the section sign of control code 21
      {"ISO-8859-1", 0xC9, 'l', true},
      {"ISO-8859-1", 0xFF, ' ', false},
      {"KOI8-R", 0xCD, '\xA0', false},  // KOI8-R has the double lines itself
      {"KOI8-R", 0xC4, 'q', true},      // its single line is at 0x80, a C1 control byte
  };
  for (const Case& c : cases) {
    const GlyphSet set = NarrowGlyphs(c.codeset);
    EXPECT_EQ(set.byte[c.code], c.byte) << c.codeset << " code " << int(c.code);
    EXPECT_EQ(set.lineDrawing[c.code], c.lineDrawing) << c.codeset << " code " << int(c.code);
  }
  for (const char* utf8 : {"UTF-8", "utf8", "Utf-8"}) EXPECT_TRUE(IsUtf8Codeset(utf8)) << utf8;
  for (const char* other : {"ANSI_X3.4-1968", "ISO-8859-15", "", "UTF-16"})
    EXPECT_FALSE(IsUtf8Codeset(other)) << other;
}

// Characters typed on a terminal of a one-byte set reach the key decoder as UTF-8.
TEST(Cp437, TypedInANarrowLocale) {
  const GlyphSet latin1 = NarrowGlyphs("ISO-8859-1");
  EXPECT_EQ(TypedAsUtf8(latin1,
                        "caf\xE9 \xA3"
                        "5\x1b[A"),
            "caf\xC3\xA9 \xC2\xA3"
            "5\x1b[A");
  EXPECT_EQ(TypedAsUtf8(latin1, "\x85"), "\x85");  // a C1 control byte stays as it is
  const GlyphSet ascii = NarrowGlyphs("ANSI_X3.4-1968");
  EXPECT_EQ(TypedAsUtf8(ascii, "\xE9"), "\xE9");  // no character: the decoder drops it
  const GlyphSet eucJp = NarrowGlyphs("EUC-JP");
  EXPECT_EQ(TypedAsUtf8(eucJp, "\xA4\xA2"), "\xA4\xA2");  // lead bytes are no characters alone
}

TEST(Cp437, FileNamesInTheCodePage) {
  const std::pair<std::string, std::string> cases[] = {
      {"MARCH.PKL", "MARCH.PKL"},
      {"caf\xC3\xA9.pkl", "caf\x82.pkl"},          // UTF-8
      {"\x8E\x99.PKL", "\x8E\x99.PKL"},            // bytes DOS wrote: no UTF-8
      {"\xE2\x82\xAC.pkl", "?.pkl"},               // the euro sign: no code
      {"a\xC3\xA9\x99.pkl", "a\xC3\xA9\x99.pkl"},  // UTF-8 until a stray byte: all bytes
      {"\xC0\xAF.pkl", "\xC0\xAF.pkl"},            // an overlong form is no UTF-8
      {"\xED\xA0\x80.pkl", "\xED\xA0\x80.pkl"},    // nor a surrogate
      {"", ""},
  };
  for (const auto& [name, shown] : cases) EXPECT_EQ(FileNameToCp437(name), shown) << name;
}

}  // namespace
}  // namespace karv::term
