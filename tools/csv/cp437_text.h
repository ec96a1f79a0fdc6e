// Text of the suite's files (code page 437) as UTF-8 and back, whole strings at a time.
#pragma once
#include <string>
#include <string_view>

namespace karv::csv {

// Every code as its character, control codes as the PC's glyphs (1 is U+263A).
std::string Cp437ToUtf8(std::string_view bytes);
// The CP437 bytes of UTF-8 text; false with the reason when the text is no UTF-8 or
// holds a character the code page lacks.
bool Utf8ToCp437(std::string_view text, std::string& bytes, std::string& error);

}  // namespace karv::csv
