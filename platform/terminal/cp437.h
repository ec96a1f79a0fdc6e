// Code page 437 at the terminal edge: the glyph of every code for display, and the
// code of a typed Unicode character.
#pragma once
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

// Appends the UTF-8 form of c (no checks: c must be a Unicode scalar value).
void AppendUtf8(char32_t c, std::string& out);

}  // namespace karv::term
