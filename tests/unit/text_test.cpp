// The small text helpers and the DOS text-line reader.
#include "platform/text/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/dos_lines.h"
#include "tests/support/test_case.h"

namespace karv {
namespace {

// Each trimming rule removes exactly its own characters: the files depend on it.
TEST(Text, TrimmingRules) {
  // The length 10 is given because the text starts with a NUL, which the constructor taking the
  // literal alone would read as its end. Its ends are NUL and code 31, so the two rules that take
  // only blanks leave it whole, while StripBlanks goes on through the tab and blanks to "ab c".
  const std::string controls("\0\t  ab c \x1f", 10);
  struct Case {
    std::string in, blanks, right, strip;
  } cases[] = {
      {"  ab c  ", "ab c", "  ab c", "ab c"},
      {"   ", "", "", ""},
      {"", "", "", ""},
      {controls, controls, controls, "ab c"},
      {"\tx\t", "\tx\t", "\tx\t", "x"},
      {"\xff a \xff", "\xff a \xff", "\xff a \xff", "\xff a \xff"},  // 255 is no blank
  };
  for (const auto& c : cases) {
    // The quotes in the message make blanks at either end visible when a case fails.
    EXPECT_EQ(TrimBlanks(c.in), c.blanks) << '"' << c.in << '"';
    EXPECT_EQ(TrimRight(c.in), c.right) << '"' << c.in << '"';
    EXPECT_EQ(StripBlanks(c.in), c.strip) << '"' << c.in << '"';
  }
}

// Each function works at one end only: TrimLeft keeps the trailing blanks and UpperTrimRight the
// leading ones. In "\tx\t " the right trim takes the last blank and stops at the tab, which gives
// "\tX\t".
TEST(Text, LeftTrimAndUpperRightTrimTakeOnlyCode32) {
  struct Case {
    std::string in, left, upperRight;
  } cases[] = {
      {"  ab c  ", "ab c  ", "  AB C"},
      {"   ", "", ""},
      {"", "", ""},
      {"\tx\t ", "\tx\t ", "\tX\t"},
      {" \x81tax ", "\x81tax ", " \x81TAX"},  // the CP437 u-umlaut keeps its case
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TrimLeft(c.in), c.left) << '"' << c.in << '"';
    EXPECT_EQ(UpperTrimRight(c.in), c.upperRight) << '"' << c.in << '"';
  }
}

// The machine settings files' rule takes tabs too, and nothing else.
TEST(Text, SpacesAndTabsTrimTakesBothAndNothingElse) {
  // In the "\r x \r" case the carriage returns stop the trim at both ends, so the blanks inside
  // them stay as well.
  const test::TestCase<std::string, std::string> cases[] = {
      {" \tlpt1 = file:x\t ", "lpt1 = file:x"},
      {"\t\t", ""},
      {"", ""},
      {"\r x \r", "\r x \r"},
  };
  for (const auto& c : cases) EXPECT_EQ(TrimSpacesAndTabs(c.in), c.out) << '"' << c.in << '"';
}

TEST(Text, UpperAsciiLeavesCodePage437LettersAlone) {
  // The brace and the backquote are the codes just outside a to z, so a range one too wide at
  // either end would change them.
  EXPECT_EQ(UpperAscii("net 30 \x81\x87 z{`"), "NET 30 \x81\x87 Z{`");  // ü ç keep their case
  EXPECT_EQ(UpperAscii('q'), 'Q');
  EXPECT_EQ(UpperAscii('@'), '@');
}

// The result has exactly the asked width: "Misc." has 5 characters and gets 6 fill characters to
// reach 11, and a longer text loses its end. The fill is a blank unless another is given.
TEST(Text, FitCutsOrPads) {
  EXPECT_EQ(Fit("Misc.", 11, '-'), "Misc.------");
  EXPECT_EQ(Fit("SALES CAT 12X", 11), "SALES CAT 1");
  EXPECT_EQ(Fit("", 3), "   ");
}

// The number is taken modulo 100 into 0 to 99. C++ leaves -3 % 100 at -3, so a negative number
// needs 100 added to give 97.
TEST(Text, TwoDigits) {
  const std::pair<int, const char*> cases[] = {{0, "00"},   {7, "07"},    {42, "42"},
                                               {100, "00"}, {1995, "95"}, {-3, "97"}};
  for (auto [n, text] : cases) EXPECT_EQ(TwoDigits(n), text) << n;
}

using Lines = std::vector<std::string_view>;

// A line end closes a line and does not open one: "a\r\n" is one line, while a lone "\r\n" is one
// empty line. CR followed by LF counts once, but two CRs count twice. Text without a line end
// before the end or ^Z is still a line if it has characters.
TEST(DosLines, EveryLineEndAndTheEndOfText) {
  struct Case {
    std::string bytes;
    Lines lines;
  } cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\r\n\nb\r\rc", {"a", "", "b", "", "c"}},
      {"a\n\rb", {"a", "", "b"}},  // LF then CR: two line ends
      {"last", {"last"}},
      {"\r\n", {""}},
      {"a\r\n\x1a"
       "b\r\n",
       {"a"}},  // ^Z ends the text
      {"a\x1a", {"a"}},
      {"\x1a", {}},
      {std::string("x\0y\r\n", 5), {std::string_view("x\0y", 3)}},
      {"  kept  \t\r\n", {"  kept  \t"}},
  };
  for (const auto& c : cases) {
    // PrintToString escapes the control bytes, so a failing case can be told from the others.
    EXPECT_EQ(DosTextLines(c.bytes), c.lines) << testing::PrintToString(c.bytes);
  }
}

// The end is nullopt and not an empty string, because an empty line is a valid result. Asking
// again after the end must give nullopt again.
TEST(DosLines, ReaderStopsAfterTheLastLine) {
  DosLineReader reader("one\rtwo");
  EXPECT_EQ(reader.Next(), "one");
  EXPECT_EQ(reader.Next(), "two");
  EXPECT_EQ(reader.Next(), std::nullopt);
  EXPECT_EQ(reader.Next(), std::nullopt);
}

}  // namespace
}  // namespace karv
