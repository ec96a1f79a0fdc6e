// Pictures, amounts in hundredths and the text helpers of ZMR_2.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/records/numbers.h"

namespace karv {
namespace {

// Rounding comes before the check for width: 99999.995 becomes 100000.00 and so overflows
// "#####.##". It also works on the decimal value, as 1.005 is slightly less than that in binary
// and still gives 1.01. When a negative fraction lacks room, the zero before the point gives way
// to the sign, as in "-.50", and a value that rounds to zero loses its sign.
TEST(Zmr2Numbers, FormatUsingAcrossThePictures) {
  struct Case {
    const char* picture;
    double value;
    const char* expected;
  } cases[] = {
      // rounding to the last decimal shown, halves away from zero
      {"#.##", 0.5, "0.50"},
      {"#.##", 1.005, "1.01"},
      {"#.##", 2.675, "2.68"},
      {"#.##", 9.994, "9.99"},
      {"##", 3.5, " 4"},
      {"##", 0, " 0"},
      {"##", 10, "10"},
      // the "0" before the point
      {"#####.##", 0, "    0.00"},
      {"#####.##", 0.07, "    0.07"},
      {"##,###.##", 0.5, "     0.50"},
      // thousands commas count as digit positions
      {"##,###.##", 12345.67, "12,345.67"},
      {"##,###.##", 1234.5, " 1,234.50"},
      {"###,###.##", 1234.5, "  1,234.50"},
      {"##,###,###.##", 1234567.89, " 1,234,567.89"},
      {"########.##", 1234567.89, " 1234567.89"},
      // negatives take a digit position
      {"#####.##", -5, "   -5.00"},
      {"#####.##", -9999.99, "-9999.99"},
      {"#.##", -0.5, "-.50"},
      {"#.##", -0.001, "0.00"},
      // "$" in front is copied
      {"$##,###.##", 0, "$     0.00"},
      {"$##,###.##", 15, "$    15.00"},
      // overflow: "%" and every digit
      {"#####.##", 100000, "%100000.00"},
      {"#####.##", 99999.995, "%100000.00"},
      {"#####.##", -10000, "%-10000.00"},
      {"##,###.##", 123456, "%123,456.00"},
      {"##,###.##", 21474836.47, "%21,474,836.47"},
      {"$##,###.##", 100000, "$%100,000.00"},
      {"#.##", 10, "%10.00"},
      {"######.##", 999999.99, "999999.99"},
      {"#######.##", 1e7, "%10000000.00"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatUsing(c.picture, c.value), c.expected) << c.picture << " with " << c.value;
}

// Values with no digits to show take the overflow form, with the "$" still copied ahead of the
// "%".
TEST(Zmr2Numbers, FormatUsingShowsAnyFloatWithoutFailing) {
  const double inf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(FormatUsing("#.##", std::nan("")), "%NAN");
  EXPECT_EQ(FormatUsing("$##,###.##", -inf), "$%-INF");
  const std::string huge = FormatUsing("#.##", 3.4e38);
  EXPECT_EQ(huge.substr(0, 2), "%3");
  EXPECT_EQ(huge.substr(huge.size() - 3), ".00");
  // 3.4e38 has 39 digits before the point, so the text is "%", 39 digits and ".00", 43 characters.
  // The middle digits are not compared.
  EXPECT_EQ(huge.size(), 1 + 39 + 3u);
}

// The last argument is the decimal sign of the output only: the amount is read with a point in
// either case. Points and commas trade places, so the width stays that of the picture.
TEST(Zmr2Numbers, FormatAmountSwapsSeparatorsForCommaFraction) {
  EXPECT_EQ(FormatAmount("1234.5", "###,###.##", "."), "  1,234.50");
  EXPECT_EQ(FormatAmount("1234.5", "###,###.##", ","), "  1.234,50");
  EXPECT_EQ(FormatAmount("1234567.5", "##,###,###.##", ","), " 1.234.567,50");
  EXPECT_EQ(FormatAmount("12.3", "#######.##", ","), "     12,30");
}

// The results fit a rounding in two steps, first to thousandths and then to hundredths. "1.0045"
// becomes 1.005 and then 1.01, where one step would give 1.00; "1.00449" becomes 1.004 and then
// 1.00. Halves go away from zero, so "-1.005" gives -101.
TEST(Zmr2Numbers, ToCents) {
  struct Case {
    const char* text;
    int32_t cents;
  } cases[] = {
      {"12.5", 1250},  {"3", 300},       {"3.", 300},      {"1.005", 101}, {"1.0044", 100},
      {"1.0045", 101}, {"1.00449", 100}, {"1.009", 101},   {"0.999", 100}, {"   15.00", 1500},
      {"", 0},         {"-0.5", -50},    {"-1.005", -101},
  };
  for (const auto& c : cases) EXPECT_EQ(ToCents(c.text), c.cents) << '"' << c.text << '"';
}

// Blanks are skipped even between digits, so "1 2" is 12. Reading stops at the first character
// that cannot continue the number and keeps what came before: "1,5" is 1 and "1.2.3" is 1.2. With
// nothing read the value is 0. A "d" marks an exponent just as "E" does.
TEST(Zmr2Numbers, ValueOfReadsLikeVal) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"", 0},      {"12.5", 12.5}, {"  7", 7},     {"1 2", 12}, {"-3.25", -3.25},
      {"1,5", 1},   {".5", 0.5},    {"abc", 0},     {"%100", 0}, {"1E3", 1000},
      {"2d2", 200}, {"5-", 5},      {"1.2.3", 1.2}, {"+4", 4},   {"-", 0},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(ValueOf(c.text), c.value) << '"' << c.text << '"';
}

TEST(Zmr2Numbers, NumberTextWritesSinglesWithoutBlanks) {
  EXPECT_EQ(NumberText(0.5f), ".5");
  EXPECT_EQ(NumberText(1.25f), "1.25");
  // The single nearest to 0.15 is not exactly 0.15, so the text must be the short decimal and not
  // the digits of its binary value.
  EXPECT_EQ(NumberText(0.15f), ".15");
  EXPECT_EQ(NumberText(-0.5f), "-.5");
  EXPECT_EQ(NumberText(3.0f), "3");
}

// The second argument is a set of single characters, not a text to look for; each occurrence goes
// and the rest keeps its order.
TEST(Zmr2Numbers, RemoveChars) {
  EXPECT_EQ(RemoveChars("a b:c", "\\ :.,<>/';][=)(*&"), "abc");
  EXPECT_EQ(RemoveChars("1.234.5", "."), "12345");
}

}  // namespace
}  // namespace karv
