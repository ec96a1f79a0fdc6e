// Small text helpers over CP437 bytes. Each rule has its own name, because the suite's
// files depend on exactly which characters a rule removes or changes.
#pragma once
#include <string>
#include <string_view>

namespace karv {

// Without leading and trailing blanks (code 32 only).
std::string TrimBlanks(std::string_view text);
// Without trailing blanks (code 32 only).
std::string TrimRight(std::string_view text);
// Without leading blanks (code 32 only).
std::string TrimLeft(std::string_view text);
// Without trailing blanks, letters a-z upper-cased (as UpperAscii).
std::string UpperTrimRight(std::string_view text);
// Without the leading and trailing characters of codes 0 to 32.
std::string StripBlanks(std::string_view text);
// Without leading and trailing blanks and tabs: the machine settings files' rule. A view
// of text.
std::string_view TrimSpacesAndTabs(std::string_view text);

// Letters a-z upper-cased; every other byte, the CP437 accented letters included, stays.
char UpperAscii(char c);
std::string UpperAscii(std::string_view text);

// Exactly width characters: cut, or padded on the right with pad.
std::string Fit(std::string_view text, size_t width, char pad = ' ');

// The last two decimal digits of n, with a leading zero: 7 is "07", 1995 is "95",
// -3 is "97" (counted on from the hundred below).
std::string TwoDigits(int n);

}  // namespace karv
