// Number cells as spreadsheets write them: thousands separators, the suite's currency
// symbol, a "%" after a mark-up, a "," decimal, and what is refused because it is no
// number or could be read two ways.
#include <gtest/gtest.h>

#include <string>

#include "tools/csv/numbers_text.h"

namespace karv::csv {
namespace {

struct Case {
  const char* cell;
  CellKind kind;
  char fraction;       // the suite's fraction symbol
  char separator;      // the CSV's
  const char* plain;   // nullptr: refused
  const char* reason;  // part of the reason when refused
};

constexpr CellKind P = CellKind::Plain, A = CellKind::Amount, F = CellKind::Factor;

TEST(CsvNumbers, CellsReadAsPlainDecimalText) {
  const Case cases[] = {
      // what an export writes, and what the editors take
      {"12.50", A, '.', ',', "12.50", ""},
      {"-0.05", A, '.', ',', "-0.05", ""},
      {"", A, '.', ',', "", ""},
      {"  7  ", P, '.', ',', "7", ""},
      {"+5", P, '.', ',', "5", ""},
      {".5", F, '.', ',', "0.5", ""},
      {"5.", P, '.', ',', "5", ""},
      {"12,50", A, '.', ',', "12.50", ""},  // the editors read a comma as the point
      {"0.125", F, '.', ',', "0.125", ""},
      {"0,125", F, '.', ',', "0.125", ""},  // a leading 0 is no thousand
      {"1234,567", A, '.', ',', "1234.567", ""},
      // thousands separators
      {"1,234.50", A, '.', ',', "1234.50", ""},
      {"1.234,50", A, '.', ',', "1234.50", ""},
      {"1,234,567", A, '.', ',', "1234567", ""},
      {"1.234.567,8", A, '.', ',', "1234567.8", ""},
      {"1 234,50", A, ',', ';', "1234.50", ""},
      {"1\xC2\xA0"
       "234,50",
       A, ',', ';', "1234.50", ""},  // no-break space
      {"12\xE2\x80\xAF"
       "345",
       A, '.', ',', "12345", ""},  // narrow no-break space
      // one sign before three digits: the CSV's decimal sign decides
      {"1.234", A, '.', ',', "1.234", ""},
      {"1,234", A, ',', ',', "1.234", ""},
      {"1,234", A, '.', ';', "1.234", ""},
      {"1,234", A, '.', ',', nullptr, "could be 1234 or 1.234"},
      {"1.234", A, ',', ',', nullptr, "could be 1234 or 1.234"},
      {"1.234", A, '.', ';', nullptr, "could be 1234 or 1.234"},
      // the suite's currency symbol beside an amount, before or after the sign
      {"$12.50", A, '.', ',', "12.50", ""},
      {"-$5", A, '.', ',', "-5", ""},
      {"$-5", A, '.', ',', "-5", ""},
      {"$ 1,234.50", A, '.', ',', "1234.50", ""},
      {"12,50 $", A, ',', ';', "12.50", ""},
      {"$12.50", P, '.', ',', nullptr, "not a number"},  // a quantity has none
      {"$12.50", F, '.', ',', nullptr, "not a number"},
      {"$", A, '.', ',', nullptr, "not a number"},
      // a mark-up in per cent
      {"50%", F, '.', ',', "0.50", ""},
      {"5%", F, '.', ',', "0.05", ""},
      {"12.5 %", F, '.', ',', "0.125", ""},
      {"-50%", F, '.', ',', "-0.50", ""},
      {"150%", F, '.', ',', "1.50", ""},
      {"12,5%", F, ',', ';', "0.125", ""},
      {"50%", A, '.', ',', nullptr, "not a number"},
      {"50%%", F, '.', ',', nullptr, "not a number"},
      // no number, or no plain one
      {"twelve", A, '.', ',', nullptr, "\"twelve\" is not a number"},
      {"1e3", A, '.', ',', nullptr, "not a number"},
      {"12..5", A, '.', ',', nullptr, "not a number"},
      {"12.5.", A, '.', ',', nullptr, "not a number"},
      {"1,23,456", A, '.', ',', nullptr, "not a number"},
      {"1,234.5,6", A, '.', ',', nullptr, "not a number"},
      {"1 234 56", A, '.', ',', nullptr, "not a number"},
      {",", A, '.', ',', nullptr, "not a number"},
      {"-", A, '.', ',', nullptr, "not a number"},
      {"--5", A, '.', ',', nullptr, "not a number"},
      {"'5", A, '.', ',', nullptr, "not a number"},  // a text cell's apostrophe: no number
      {"(5.00)", A, '.', ',', nullptr, "not a number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("cell \"") + c.cell + "\" kind " + std::to_string(int(c.kind)) +
                 " fraction " + c.fraction + " separator " + c.separator);
    NumberStyle style;
    style.fraction = c.fraction;
    style.separator = c.separator;
    std::string plain, reason;
    const bool read = PlainNumber(c.cell, style, c.kind, plain, reason);
    if (c.plain) {
      EXPECT_TRUE(read) << reason;
      EXPECT_EQ(plain, c.plain);
    } else {
      EXPECT_FALSE(read) << plain;
      EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    }
  }
}

TEST(CsvNumbers, TheCurrencyIsTheSuitesOwn) {
  NumberStyle pound;
  pound.currency = "\xC2\xA3";  // £
  NumberStyle none;
  none.currency.clear();  // "?" in the settings: no symbol
  std::string plain, reason;
  EXPECT_TRUE(
      PlainNumber("\xC2\xA3"
                  "12.50",
                  pound, CellKind::Amount, plain, reason));
  EXPECT_EQ(plain, "12.50");
  EXPECT_FALSE(PlainNumber("$12.50", pound, CellKind::Amount, plain, reason));
  EXPECT_FALSE(PlainNumber("$12.50", none, CellKind::Amount, plain, reason));
  EXPECT_TRUE(PlainNumber("12.50", none, CellKind::Amount, plain, reason));
}

}  // namespace
}  // namespace karv::csv
