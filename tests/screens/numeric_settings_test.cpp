#include "reconfig/numeric_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/fake/fake_machine.h"
#include "tests/support/key_scripts.h"

namespace karv {
namespace {

class NumericSettingsTest : public ::testing::Test {
 protected:
  NumericSettingsTest() { PutDefaults(rc.Settings); }
  std::string& S(int entry) { return rc.Settings[entry]; }

  FakeMachine fm;
  Reconfig rc{fm.machine};
};

using test::Replace;
std::string Enters(int n) {
  return test::Times(n, "{Enter}");
}

// Field order on the screen: customer ID, invoice number, copies, currency, fraction.
constexpr int kEntryOfField[] = {12, 13, 17, 64, 65};

struct Correction {
  int field;
  std::string typed;
  std::string stored;
};

TEST_F(NumericSettingsTest, FieldsAreCorrectedWhenLeftAndF1KeepsTheValue) {
  const Correction cases[] = {
      {0, "0", "3"},
      {0, "2", "3"},
      {0, "9000001", "9000000"},
      {0, "9999999", "9000000"},
      {0, "9000000", "9000000"},
      {0, "", "3"},
      {1, "", "3"},
      {1, "12345", "12345"},
      {1, "a7b", "7"},  // letters refused
      {2, "0", "1"},
      {2, "9", "9"},
      {2, "", "1"},
      {3, "", "$"},
      {3, "?", "?"},
      {3, " ", "$"},
      {3, "\x9c", "\x9c"},  // the pound sign, CP437 156
      {4, ";", "."},
      {4, ",", ","},
      {4, "", "."},
  };
  for (const Correction& c : cases) {
    SCOPED_TRACE("field " + std::to_string(c.field) + " typed '" + c.typed + "'");
    FakeMachine m;
    Reconfig r{m.machine};
    PutDefaults(r.Settings);
    m.console.Type(Enters(c.field) + Replace(c.typed) + "{F1}");
    NumericSettings(r);
    EXPECT_EQ(m.console.KeysLeft(), 0u);
    EXPECT_EQ(r.Settings[kEntryOfField[c.field]], c.stored);
    EXPECT_EQ(r.LastKey, lastkey::F1);
    const int row = 8 + 2 * c.field;
    EXPECT_EQ(m.console.Text(row, 60, int(c.stored.size())), c.stored);
    EXPECT_EQ(m.console.Attr(row, 60), 15);
  }
}

TEST_F(NumericSettingsTest, StartingNumberIsWipedBeforeTheCorrectedValue) {
  fm.console.Type(Replace("0") + "{F10}");
  NumericSettings(rc);
  EXPECT_EQ(fm.console.Text(8, 60, 8), "3------ ");
  EXPECT_EQ(fm.console.Attr(8, 60), 15);
  EXPECT_EQ(fm.console.Attr(8, 61), 14);
  EXPECT_EQ(rc.LastKey, lastkey::F10);
}

// Values longer than their fields (a foreign or damaged ZMR.CNF) are shown cut to the
// field: every cell beside the five fields is the one of an ordinary screen, before
// and after Enter through them. Left unchanged, a value is corrected as stored.
TEST_F(NumericSettingsTest, OverLongValuesStayInsideTheirFields) {
  S(12) = "123456789";
  S(13) = "4000000089";
  S(17) = "12";
  S(64) = "EUR";
  S(65) = ",,";
  // The screen of default values after the same keys, beside the five fields.
  auto besideTheFields = [&](const std::string& keys) {
    FakeMachine plain;
    Reconfig ordinary{plain.machine};
    PutDefaults(ordinary.Settings);
    plain.console.Type(keys);
    EXPECT_THROW(NumericSettings(ordinary), KeysExhausted);
    for (int row = 1; row <= kScreenRows; ++row)
      for (int col = 1; col <= kScreenCols; ++col) {
        const bool field =
            row >= 8 && row <= 16 && row % 2 == 0 && col >= 60 && col < 60 + (row <= 10 ? 7 : 1);
        if (field) continue;
        ASSERT_EQ(fm.console.At(row, col).ch, plain.console.At(row, col).ch)
            << keys << " " << row << "," << col;
      }
  };
  fm.console.Type("");
  EXPECT_THROW(NumericSettings(rc), KeysExhausted);
  besideTheFields("");
  EXPECT_EQ(fm.console.Text(8, 60, 9), "1234567  ");
  EXPECT_EQ(fm.console.Text(14, 60, 3), "E  ");

  fm.console.Type(Enters(5));
  EXPECT_THROW(NumericSettings(rc), KeysExhausted);
  besideTheFields(Enters(5));
  EXPECT_EQ(S(12), "9000000");  // 123456789, above the limit
  EXPECT_EQ(S(13), "9000000");
  EXPECT_EQ(S(17), "12");
  EXPECT_EQ(S(64), "EUR");  // kept as stored
  EXPECT_EQ(S(65), ".");
  EXPECT_EQ(fm.console.Text(12, 60, 2), "1 ");
}

TEST_F(NumericSettingsTest, Layout) {
  S(17) = " 2 ";
  S(64) = "\x9c";
  fm.console.Type("");
  EXPECT_THROW(NumericSettings(rc), KeysExhausted);
  auto& c = fm.console;
  EXPECT_EQ(c.Text(3, 25, 29), "SET STARTING NUMBERS & COPIES");
  EXPECT_EQ(c.At(2, 20).ch, 201);
  EXPECT_EQ(c.At(18, 74).ch, 188);
  // Each value sits where its label's dashes begin.
  EXPECT_EQ(c.Text(8, 16, 51), "Enter 'STARTING' Customer ID Number.....:   3------");
  EXPECT_EQ(c.Text(10, 16, 51), "Enter 'STARTING' Invoice Number.........:   10000--");
  EXPECT_EQ(c.Text(12, 16, 45), "Print How Many Copies Of Each Invoice?..:   2");
  EXPECT_EQ(c.Text(14, 16, 45), "Enter Money Symbol ($ \x9c \x9f \x9d) ...........:   \x9c");
  EXPECT_EQ(c.Text(16, 16, 45), "Money Fraction Symbol (Comma/Decimal) ..:   .");
  EXPECT_EQ(c.Attr(12, 16), 14);
  EXPECT_EQ(c.Attr(12, 60), 15);
  EXPECT_EQ(c.Text(22, 10, 59), "Enter Any Number From Three (3) To Nine Million (9,000,000)");
  EXPECT_EQ(c.Attr(22, 10), 23);
  EXPECT_EQ(c.Cursor().row, 8);
  EXPECT_EQ(c.Cursor().col, 61);
}

TEST_F(NumericSettingsTest, EachFieldClearsTheHintRowFirst) {
  fm.console.Type("{Enter}{Enter}");
  EXPECT_THROW(NumericSettings(rc), KeysExhausted);
  // The copies hint is shorter than the one before; nothing of that one is left.
  EXPECT_EQ(fm.console.Text(22, 1, 80),
            std::string(11, ' ') + "(Enter The Number Of Copies Needed For Printed Invoices)" +
                std::string(13, ' '));
  EXPECT_EQ(fm.console.Attr(22, 3), 23);
}

TEST_F(NumericSettingsTest, UpGoesBackAndStopsAtTheFirstField) {
  // Up in the first field: the first field again, no sound.
  fm.console.Type("{Up}" + Replace("55") + "{Enter}" +
                  // Down to the fraction symbol, Up to the currency symbol.
                  "{Enter}{Enter}{Enter}{Up}" + Replace("#") + "{F1}");
  NumericSettings(rc);
  EXPECT_EQ(fm.console.KeysLeft(), 0u);
  EXPECT_EQ(S(12), "55");
  EXPECT_EQ(S(64), "#");
  EXPECT_EQ(S(65), ".");
  EXPECT_TRUE(fm.speaker.tones.empty());
}

TEST_F(NumericSettingsTest, EscMovesOnAndTheLastFieldEndsInAKeyBox) {
  fm.console.Type("{Esc}" + Replace("42") + "{Esc}{Esc}{Esc}" + Replace(",") + "{Esc}x");
  NumericSettings(rc);
  EXPECT_EQ(fm.console.KeysLeft(), 0u);
  EXPECT_EQ(S(12), "3");
  EXPECT_EQ(S(13), "42");
  EXPECT_EQ(S(65), ",");
  EXPECT_EQ(fm.console.Text(22, 25, 30), " Press Any Key To Continue....");
  EXPECT_EQ(fm.console.At(21, 23).ch, 201);
  EXPECT_EQ(rc.LastKey, lastkey::Esc);  // the key that ended the last field
}

}  // namespace
}  // namespace karv
