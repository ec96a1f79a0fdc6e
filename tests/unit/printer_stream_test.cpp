/*
 * Checks how ReadPrinterStream turns a print job's raw bytes, with their control codes and printer
 * escapes, into pages of positioned text runs. Most cases pass the result through Describe, so
 * that line breaks, pitch and position are compared as one string and a mismatch reads easily.
 * Separate tests cover the limits of page length and line width, and the last one takes the pages
 * on through PagesAsText to plain UTF-8.
 */
#include "common/pdf/printer_stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "common/ui/printing.h"
#include "common/pdf/text_pages.h"

namespace karv::pdf {
namespace {

using namespace std::string_literals;

// Pages as text: lines separated by "\n", pages by "\f", each run as [pitch column]text,
// pitch n (10 cpi), c (condensed) or the characters per inch, the column in its pitch.
std::string Describe(const std::vector<Page>& pages) {
  std::string out;
  for (size_t p = 0; p < pages.size(); ++p) {
    // Separators go only between pages, so an unwanted blank page at the end shows up as a
    // trailing form feed.
    if (p) out += '\f';
    for (size_t n = 0; n < pages[p].lines.size(); ++n) {
      if (n) out += '\n';
      for (const Run& run : pages[p].lines[n].runs) {
        char head[48];
        // The position is in inches, so times the pitch it gives a column: after "AB" at 10 cpi a
        // run starts at 0.2 inch, which is 3.43 in condensed columns of 7/120 inch. Rounding to
        // hundredths keeps the expected strings short.
        const double column = std::round(run.x * run.cpi * 100) / 100;
        // The comparison is exact, so a pitch set by motion index must give the very constant to
        // be shown as c; 16.67 cpi is close to condensed but prints as a number.
        if (run.cpi == kNormalCpi || run.cpi == kCondensedCpi) {
          std::snprintf(head, sizeof head, "[%c%g]", run.cpi == kNormalCpi ? 'n' : 'c', column);
        } else {
          std::snprintf(head, sizeof head, "[%gcpi %g]", run.cpi, column);
        }
        out += head + run.text;
      }
    }
  }
  return out;
}

TEST(PrinterStream, Table) {
  struct Case {
    const char* what;
    // A std::string, because some rows hold a zero byte; those need the s suffix, or the text
    // would end there. Literals are split after a hex escape where the next letter would be read
    // as another hex digit.
    std::string bytes;
    std::string pages;
  };
  // clang-format off
  const Case cases[] = {
      {"CR LF ends a line", "HELLO\r\nWORLD\r\n", "[n0]HELLO\n[n0]WORLD"},
      {"LF alone also goes back to the left", "AB\nCD", "[n0]AB\n[n0]CD"},
      {"LF CR is one line end", "AB\n\rCD", "[n0]AB\n[n0]CD"},
      {"CR alone prints over the line", "ABC\r__", "[n0]ABC[n0]__"},
      {"empty lines before text stay", "\r\n\r\n  X", "\n\n[n0]  X"},
      {"form feed starts a page", "P1\r\n\fP2\f", "[n0]P1\f[n0]P2"},
      {"form feed goes back to the left", "P1\fP2", "[n0]P1\f[n0]P2"},
      {"blank pages are no pages", "\f\f\r\nP1\f\f\r\n\f", "\n[n0]P1"},
      {"page end as the suite sends it: FF CR LF", "P1\r\n\f\r\nP2\r\n\f\r\n", "[n0]P1\f\n[n0]P2"},
      {"PCL page eject", "P1\r\n\x1b&l0H\r\nP2", "[n0]P1\f\n[n0]P2"},
      {"15 condensed, 18 normal", "\x0f" "COND\r\n\x12NORM", "[c0]COND\n[n0]NORM"},
      {"pitch changed within a line", "AB\x0f" "CD", "[n0]AB[c3.43]CD"},
      {"PCL compressed and 10 pitch", "\x1b&k2SX\x1b(s10HY", "[c0]X[n0.58]Y"},
      {"PCL pitch mode 0 and a pitch in cpi", "\x0f\x1b&kSA\x1b(s16.67HB\x1b(s12HC", "[n0]A[16.67cpi 1.67]B[12cpi 1.92]C"},
      {"motion index in 1/120 inch", "\x1b&k7HX", "[c0]X"},
      {"laser set-up prints nothing and leaves the normal pitch", "\x0f" + kLaserInit + "TEXT", "[n0]TEXT"},
      {"combined PCL sequence", "\x1b&l6d1E" "X", "[n0]X"},
      {"other controls print nothing", "A\x07\x00\x7f\x0e\x14" "B"s, "[n0]AB"},
      {"two-byte escapes", "A\x1b" "EB\x1b@C", "[n0]ABC"},
      {"dot-matrix commands with a value byte", "A\x1bW\x01" "B\x1b-1C\x1b" "C\x00" "BD"s, "[n0]ABCD"},
      {"PCL data bytes are skipped", "A\x1b*b3WxyzB", "[n0]AB"},
      {"ESC before a control code: the code acts", "\x1b\x0f" "X", "[c0]X"},
      {"broken PCL sequence ends at the odd byte", "\x1b&l0\r\nX", "\n[n0]X"},
      {"cut escapes at the end", "X\x1b(s1", "[n0]X"},
      {"cut escape alone", "X\x1b", "[n0]X"},
      {"tab stops every 8 columns", "A\tB\x0f\tC", "[n0]A[n8]B[c16]C"},
      {"code page 437 bytes are kept", "\xc9\xcd\xbb \x9c\x9d", "[n0]\xc9\xcd\xbb \x9c\x9d"},
      {"nothing at all", "", ""},
  };
  // clang-format on
  for (const Case& c : cases) {
    EXPECT_EQ(Describe(ReadPrinterStream(c.bytes)), c.pages) << c.what;
  }
}

TEST(PrinterStream, SixtySixLinesFillAPage) {
  std::string bytes;
  for (int n = 1; n <= 66; ++n) bytes += "L" + std::to_string(n) + "\r\n";
  const auto full = ReadPrinterStream(bytes + "\f");
  ASSERT_EQ(full.size(), 1u) << "a form feed after a full page adds no page";
  EXPECT_EQ(full[0].lines.size(), 66u);
  EXPECT_EQ(full[0].lines[65].runs[0].text, "L66");

  const auto more = ReadPrinterStream(bytes + "NEXT\r\n");
  ASSERT_EQ(more.size(), 2u);
  EXPECT_EQ(Describe({more[1]}), "[n0]NEXT");
}

TEST(PrinterStream, LongLinesGoOnOnTheNextLine) {
  struct Case {
    std::string bytes;
    std::string pages;
  };
  // Both just fit 8 inches: 80 characters at 10 cpi fill it exactly, and 137 condensed ones take
  // 137 * 7/120 = 7.99, so one more character wraps.
  const std::string x80(80, 'x'), x137(137, 'x');
  const Case cases[] = {
      {x80, "[n0]" + x80},
      {x80 + "Y", "[n0]" + x80 + "\n[n0]Y"},
      {"\x0f" + x137, "[c0]" + x137},
      {"\x0f" + x137 + "Y", "[c0]" + x137 + "\n[c0]Y"},
  };
  for (const Case& c : cases) EXPECT_EQ(Describe(ReadPrinterStream(c.bytes)), c.pages) << c.bytes;

  // A 129-character line of the tax table fits condensed, but not at 10 characters per inch.
  const std::string line(129, 'T');
  EXPECT_EQ(ReadPrinterStream("\x1b&k2S" + line)[0].lines.size(), 1u);
  // At 10 cpi the 129 characters split into 80 and 49.
  EXPECT_EQ(ReadPrinterStream(line)[0].lines.size(), 2u);
}

// Plain text has whole columns only, so condensed C at 3.43 lands in column 3, leaving one blank
// after "AB". Trailing blanks are dropped, and each page, the last included, ends with a newline
// and a form feed.
TEST(TextPages, GlyphsColumnsAndPages) {
  // clang-format off
  const std::string bytes =
      "\xc9\xcd\xbb\r\n"   // box corners and a double line
      "\xba \x9c\x9d\r\n"  // pound and yen
      "AB\x0f" "CD\r\n"    // condensed C starts at its own column 3
      "TEXT\r____\r\n"  // underscores printed over a word leave the word
      "\r\n"
      "END   \f\r\nPAGE 2\f";
  // clang-format on
  EXPECT_EQ(PagesAsText(ReadPrinterStream(bytes)),
            "╔═╗\n"
            "║ £¥\n"
            "AB CD\n"
            "TEXT\n"
            "\n"
            "END\n\f"
            "\nPAGE 2\n\f");
}

}  // namespace
}  // namespace karv::pdf
