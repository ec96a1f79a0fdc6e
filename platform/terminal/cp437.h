// Code page 437 at the terminal edge: the glyph of every code for display, and the
// code of a typed Unicode character.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace karv::term {

// The Unicode character of a CP437 code (0 is U+0000, 255 is U+00A0 no-break space).
char32_t Cp437ToUnicode(uint8_t code);

// The UTF-8 bytes a terminal shows for a code: codes 1-31 and 127 as their glyphs,
// 0 and 255 as a plain space.
std::string_view Cp437Glyph(uint8_t code);

// The CP437 code of a Unicode character, or nothing when the code page lacks it.
// Every code maps back to itself; a few look-alikes (Greek beta, micro, ohm) are
// accepted too.
std::optional<uint8_t> UnicodeToCp437(char32_t c);

// What a terminal whose locale is not UTF-8 is sent for each code: one byte each, so
// that every code takes one cell and every row its 80.
struct GlyphSet {
  std::array<char, 256> byte{};
  // Sent in the DEC line-drawing set (selected by ESC ( 0, left by ESC ( B).
  std::array<bool, 256> lineDrawing{};
  // The UTF-8 of the bytes 0xA0-0xFF typed, where the set holds a character in that
  // byte alone; empty where it does not (a lead byte of a multi-byte set).
  std::array<std::string, 96> typed;
};

// The glyphs for the character set `codeset` of the locale (nl_langinfo's CODESET:
// "ANSI_X3.4-1968", "ISO-8859-1", ...): ASCII as itself; a character the set holds in
// one printable byte as that byte; box lines, shades, blocks and the few signs the
// line-drawing set has (the pound sign, degrees, plus-minus) from that set, which
// every terminal of the VT100 line has; the rest as the nearest ASCII letter or "?".
GlyphSet NarrowGlyphs(std::string_view codeset);
// Typed bytes of the set as UTF-8, which the key decoder reads: each byte 0xA0-0xFF
// that holds a character alone becomes it; every other byte stays as it is.
std::string TypedAsUtf8(const GlyphSet& set, std::string_view bytes);
// True for UTF-8, however the locale spells it.
bool IsUtf8Codeset(std::string_view codeset);

// The text of a file name in code page 437: a name in UTF-8 character by character
// ("?" for one the code page lacks), a name that is no UTF-8 (written by DOS) as the
// code page 437 bytes it already is.
std::string FileNameToCp437(std::string_view name);

// One UTF-8 character at b[at] (Pre: b[at] >= 0x80). Short: cut off by the end of b;
// Bad: not UTF-8 (a stray, overlong or surrogate form), `used` bytes to skip.
struct Utf8 {
  enum State { Ok, Short, Bad } state;
  char32_t cp;
  size_t used;
};
Utf8 ReadUtf8(std::string_view b, size_t at);

// Appends the UTF-8 form of c (no checks: c must be a Unicode scalar value).
void AppendUtf8(char32_t c, std::string& out);

}  // namespace karv::term
