#include "reconfig/sales_tax.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/fake/fake_machine.h"
#include "reconfig/store.h"
#include "tests/support/key_run.h"
#include "tests/support/key_scripts.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tones.h"

namespace karv {
namespace {

using test::kShortTone;
using test::Tones;

// The program's state on a fresh fake machine, with the default settings.
struct Session {
  Session() { PutDefaults(rc.Settings); }
  std::string& S(int entry) { return rc.Settings[entry]; }
  // Runs the selection on a script; false when the keys ran out first.
  bool Play(const std::string& script) {
    return test::TypeAndRun(fm.console, script, [&] { SalesTaxSettings(rc); });
  }
  std::string Text(int row, int col, int len) const { return fm.console.Text(row, col, len); }
  uint8_t Attr(int row, int col) const { return fm.console.Attr(row, col); }
  const Tones& tones() const { return fm.speaker.tones; }

  // Must stay declared above rc: members are built in declaration order, and rc is given
  // fm.machine when it is built.
  FakeMachine fm;
  Reconfig rc{fm.machine};
};

// Inheriting Session lets a test body call Play, S and Text directly. GoogleTest builds a new
// fixture for each test, so each begins with the defaults.
class SalesTaxTest : public ::testing::Test, protected Session {};

// The number of taxes is asked after the keyboard is emptied, so every answer to it
// waits for the question.
std::string Count(const std::string& answer) {
  return "{Wait}" + answer;
}
using test::Replace;
std::string Enters(int n) {
  return test::Times(n, "{Enter}");
}

TEST_F(SalesTaxTest, TaxCountScreenShowsTheSecondaryHintWithTwoTaxesOnly) {
  for (const char* taxes : {"0", "1", "2"}) {
    SCOPED_TRACE(std::string("entry 44 = ") + taxes);
    Session s;
    s.S(44) = taxes;
    // With no keys at all the run stops at the first question, which leaves the untouched count
    // screen to look at.
    EXPECT_FALSE(s.Play(""));
    const FakeConsole& c = s.fm.console;
    EXPECT_EQ(c.At(2, 25).ch, 201);
    EXPECT_EQ(c.At(22, 76).ch, 188);
    EXPECT_EQ(c.Text(3, 32, 17), "SALES TAX CHARGES");
    EXPECT_EQ(c.Attr(3, 32), attr::Yellow);
    EXPECT_EQ(c.Text(22, 8, 10), "[Esc=Exit]");
    EXPECT_EQ(c.Attr(22, 8), attr::CyanFrame);
    EXPECT_EQ(c.Text(8, 7, 66),
              "Sales Tax Laws vary a great deal from place to place. This routine");
    EXPECT_EQ(c.Text(14, 7, 66),
              "is either 'NO' Sales Tax, 'ONE' Sales Tax, or 'TWO' Sales Taxes.  ");
    EXPECT_EQ(c.Attr(14, 7), attr::Yellow);
    EXPECT_EQ(c.Text(18, 22, 37), "2 - Set Program For 'TWO' Sales Taxes");
    EXPECT_EQ(c.Attr(18, 22), attr::White);
    EXPECT_EQ(c.Text(20, 18, 45), "How Many Sales Taxes For Your Area? (0/1/2): ");
    EXPECT_EQ(c.Cursor().row, 20);
    // The prompt starts in column 18 and is 45 characters long, so the cursor waits right behind
    // it at 18 + 45 = 63.
    EXPECT_EQ(c.Cursor().col, 63);
    EXPECT_TRUE(c.Cursor().visible);
    const std::string hint = c.Text(25, 28, 25);
    // Compares two truth values, so the hint has to be there for "2" and has to be absent for "0"
    // and "1".
    EXPECT_EQ(hint == "F5 = Secondary Tax Screen", std::string(taxes) == "2") << hint;
    EXPECT_EQ(c.Attr(25, 28), attr::BlackOnGrey);
  }
}

TEST_F(SalesTaxTest, TaxCountTakesOnlyADigitTypedAfterTheQuestion) {
  // Type-ahead is dropped; Enter, a wrong digit and the moving keys each sound
  // BeepShort and the question waits again.
  EXPECT_TRUE(Play("1" + Count("{Enter}5{Up}{PgUp}{PgDn}{Left}{Right}{Esc}")));
  EXPECT_EQ(fm.console.KeysLeft(), 0u);
  EXPECT_EQ(tones(), Tones(7, kShortTone));
  EXPECT_EQ(S(44), "2");
  EXPECT_EQ(S(60), "COUNTY TAX");

  for (const char* key : {"{F1}", "{F10}"}) {
    SCOPED_TRACE(key);
    Session s;
    EXPECT_TRUE(s.Play(Count(key)));
    EXPECT_EQ(s.fm.console.KeysLeft(), 0u);
    EXPECT_EQ(s.S(44), "2");
  }
}

TEST_F(SalesTaxTest, NoTaxResetsTheRatesAndTheNextSaveNamesThePrimaryTax) {
  // The seeds differ from the values expected after the reset, so an entry the reset skipped would
  // show up.
  for (int e = 45; e <= 56; ++e) S(e) = ".05";
  for (int e = 72; e <= 84; ++e) S(e) = ".07";
  S(60) = "CITY TAX";
  S(71) = "VAT";
  EXPECT_TRUE(Play(Count("0") + "x"));
  EXPECT_EQ(fm.console.KeysLeft(), 0u);
  EXPECT_EQ(S(44), "0");
  for (int e = 45; e <= 54; ++e) EXPECT_EQ(S(e), ".01") << "entry " << e;
  EXPECT_EQ(S(55), ".00");
  EXPECT_EQ(S(56), ".00");
  for (int e = 72; e <= 84; ++e) EXPECT_EQ(S(e), ".00") << "entry " << e;
  EXPECT_EQ(S(60), "<Original>");
  // The primary name is left empty in memory; the save further down writes STATE TAX in its place.
  EXPECT_EQ(S(71), "");
  EXPECT_EQ(tones(), (Tones{{400, 1}, {600, 1}, {810, 1}}));
  EXPECT_EQ(Text(20, 12, 56), "SALES TAX HAS BEEN RECONFIGURED - SET TO 'NO' SALES TAX:");
  EXPECT_EQ(Attr(20, 12), attr::White);
  // The message fills 56 columns from column 12, so the cursor rests at 12 + 56 = 68 while a key
  // is awaited.
  EXPECT_EQ(fm.console.Cursor().col, 68);

  // ZMR.CNF is read back under a relative name, so the temporary folder has to exist before the
  // save.
  test::TempDir dir;
  ASSERT_TRUE(SaveSettings(rc));
  const std::string cnf = test::ReadFileBytes("ZMR.CNF");
  // Neighbouring entries are searched for as one piece, because a lone 0 or .00 could match
  // elsewhere in the file.
  EXPECT_NE(cnf.find("\r\n0\r\n.01\r\n"), std::string::npos);                  // entries 44, 45
  EXPECT_NE(cnf.find("\r\n<Original>\r\n<Original>\r\n"), std::string::npos);  // 60, 61
  EXPECT_NE(cnf.find("\r\nSTATE TAX\r\n.00\r\n"), std::string::npos);          // 71, 72
}

TEST_F(SalesTaxTest, F5AtTheTaxCountOpensTheSecondaryMenuWhateverTheNumber) {
  for (const char* taxes : {"0", "1", "2"}) {
    SCOPED_TRACE(std::string("entry 44 = ") + taxes);
    Session s;
    s.S(44) = taxes;
    EXPECT_TRUE(s.Play(Count("{F5}") + "Q"));  // Q at the menu; no explanation screen first
    EXPECT_EQ(s.fm.console.KeysLeft(), 0u);
    EXPECT_EQ(s.fm.console.Text(17, 24, 31), "Enter Your Selection: (E/P/Q): ");
    // No F1 was typed: quitting the menu with Q leaves F1 as the last key.
    EXPECT_EQ(s.rc.LastKey, lastkey::F1);
    EXPECT_EQ(s.S(44), taxes);
  }
}

// In the full run one Enter accepts the primary name, .07 replaces the rate in entry 72, and
// twelve Enters confirm entries 72 to 83. The thirteenth rate, entry 84, is not asked for and
// keeps its seeded .07.
TEST_F(SalesTaxTest, OneTaxAsksThePrimaryNameAndTwelveRatesOnly) {
  for (int e = 45; e <= 56; ++e) S(e) = ".05";
  S(60) = "CITY TAX";
  S(84) = ".07";
  // On the names screen the F5 hint is gone and the secondary name is reset.
  {
    Session s;
    EXPECT_FALSE(s.Play(Count("1")));
    EXPECT_EQ(s.fm.console.Text(25, 22, 38), std::string(38, ' '));
    EXPECT_EQ(s.fm.console.Attr(25, 30), attr::BlackOnGrey);
    // The field is 11 wide and padded with dashes: the 10 characters of <ORIGINAL> leave room for
    // one, the 9 of STATE TAX for two.
    EXPECT_EQ(s.fm.console.Text(17, 58, 11), "<ORIGINAL>-");
    EXPECT_EQ(s.fm.console.Text(13, 57, 11), "STATE TAX--");
  }
  // The primary name, then the twelve rates; Enter on the last ends the screen.
  EXPECT_TRUE(Play(Count("1") + "{Enter}" + Replace(".07") + Enters(12)));
  EXPECT_EQ(fm.console.KeysLeft(), 0u);
  EXPECT_EQ(S(44), "1");
  EXPECT_EQ(S(71), "STATE TAX");
  EXPECT_EQ(S(72), ".07");
  EXPECT_EQ(S(83), ".0");
  EXPECT_EQ(S(84), ".07");
  for (int e = 45; e <= 54; ++e) EXPECT_EQ(S(e), ".01") << "entry " << e;
  EXPECT_EQ(S(56), ".00");
  // All capitals here, whereas the answer 0 stores the same name as <Original>.
  EXPECT_EQ(S(60), "<ORIGINAL>");
  // Still the rates screen: no OTHER TAX line and no F5 hint.
  EXPECT_EQ(Text(2, 22, 35), " RESET PRIMARY SALESTAX PARAMETERS ");
  EXPECT_EQ(Text(18, 14, 53), std::string(53, ' '));
  EXPECT_EQ(Text(25, 22, 38), std::string(38, ' '));
}

TEST_F(SalesTaxTest, TwoTaxesThroughAllThirteenRatesOpenTheExplanation) {
  // Two Enters accept both names and twelve more the rates of entries 72 to 83; .01 then goes into
  // entry 84. The result is false because the explanation screen waits for a key.
  EXPECT_FALSE(Play(Count("2") + "{Enter}{Enter}" + Enters(12) + Replace(".01") + "{Enter}"));
  EXPECT_EQ(S(84), ".01");
  EXPECT_EQ(Text(2, 22, 37), " SECONDARY SALES TAXES - \"COUNTY TAX\"");
  EXPECT_EQ(Text(24, 25, 30), " Press Any Key To Continue... ");
}

// Names are stored in upper case (letters a-z only) without trailing blanks.
TEST_F(SalesTaxTest, NamesAreStoredInUpperCase) {
  EXPECT_TRUE(
      Play(Count("2") + Replace("state tax") + "{Enter}" + Replace("m\x81nster  ") + "{F10}"));
  EXPECT_EQ(S(71), "STATE TAX");
  // The byte 0x81 passes through unchanged, since only a to z are raised, and the two typed blanks
  // are gone.
  EXPECT_EQ(S(60), "M\x81NSTER");
  // An edited field is padded with blanks, not dashes: 7 characters and 4 blanks make 11.
  EXPECT_EQ(Text(17, 58, 11), "M\x81NSTER    ");
  EXPECT_EQ(Attr(17, 58), attr::Yellow);
}

// A refused name: BeepShort, a question box on row 10, then the field named asks again.
// After the box, NEXT is typed and F10 leaves.
TEST_F(SalesTaxTest, EmptyAndEqualNamesAreRefused) {
  struct Case {
    const char* what;
    std::string keys;
    const char* box;
    int nextEntry;  // the entry that NEXT is typed into
  };
  const std::string unique = " Each Of The Two Tax Fields MUST Have A Unique Name: ";
  const std::string named = " The Sales Tax Fields MUST Be Given A Name For Reference: ";
  const Case cases[] = {
      {"empty primary", Replace("{Esc}"), named.c_str(), 71},
      {"primary equal", Replace("county tax{Enter}"), unique.c_str(), 60},
      {"secondary equal", "{Enter}" + Replace("state tax{Enter}"), unique.c_str(), 60},
      {"secondary empty", "{Enter}" + Replace("{F10}"), named.c_str(), 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    EXPECT_FALSE(s.Play(Count("2") + c.keys));
    const std::string box = c.box;
    const int col = box.size() == unique.size() ? 14 : 11;
    EXPECT_EQ(s.fm.console.Text(10, col, int(box.size())), box);
    EXPECT_EQ(s.fm.console.At(9, col - 2).ch, 201);
    EXPECT_EQ(s.fm.console.Attr(9, col - 2), attr::RedFrame);
    EXPECT_EQ(s.fm.speaker.tones, Tones{kShortTone});

    Session s2;
    EXPECT_TRUE(s2.Play(Count("2") + c.keys + "{Enter}" + Replace("next{F10}")));
    EXPECT_EQ(s2.fm.console.KeysLeft(), 0u);
    EXPECT_EQ(s2.S(c.nextEntry), "NEXT");
    // The box is gone again.
    EXPECT_EQ(s2.fm.console.Text(9, 14, 53).find(char(205)), std::string::npos);
  }
}

TEST_F(SalesTaxTest, KeysThatLeaveTheNameFields) {
  struct Case {
    const char* what;
    std::string keys;
    const char* title;  // row 3 afterwards
    const char* primary;
  };
  // Scripts that go back to the tax count need Count again, because that question empties the
  // keyboard each time it is asked. F1 then leaves from there.
  const Case cases[] = {
      {"Esc on the primary name starts again", "{Esc}" + Count("{F1}"), "SALES TAX CHARGES",
       "STATE TAX"},
      {"F1 on the primary name starts again", "{F1}" + Count("{F1}"), "SALES TAX CHARGES",
       "STATE TAX"},
      {"Esc on the secondary name starts again", "{Enter}{Esc}" + Count("{F1}"),
       "SALES TAX CHARGES", "STATE TAX"},
      {"F10 on the primary name leaves", Replace("vat{F10}"), " SALES TAX NAMES ", "VAT"},
      {"Up on the secondary name goes back", "{Enter}{Up}" + Replace("vat{Enter}{F10}"),
       " SALES TAX NAMES ", "VAT"},
      {"PgUp on the secondary name goes back", "{Enter}{PgUp}" + Replace("vat{Enter}{F10}"),
       " SALES TAX NAMES ", "VAT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    EXPECT_TRUE(s.Play(Count("2") + c.keys));
    EXPECT_EQ(s.fm.console.KeysLeft(), 0u);
    EXPECT_EQ(s.fm.console.Text(3, 32, 17), c.title);
    EXPECT_EQ(s.S(71), c.primary);
    EXPECT_EQ(s.S(60), "COUNTY TAX");
    EXPECT_TRUE(s.fm.speaker.tones.empty());
  }
}

TEST_F(SalesTaxTest, RatesScreenOpensWithZeroRatesAsPointZero) {
  // Item i goes into entry 72 + i. Text that amounts to zero, such as abc or 0.000, becomes .0;
  // other values keep their spelling, without leading blanks and cut to 7 characters, so 123456789
  // becomes 1234567.
  const std::pair<const char*, const char*> rates[] = {
      {"0", ".0"},          {"", ".0"},         {".00", ".0"},
      {"  .06", ".06"},     {"0.000", ".0"},    {"-0", ".0"},
      {".00001", ".00001"}, {"abc", ".0"},      {"123456789", "1234567"},
      {"0.5", "0.5"},       {"1.2.3", "1.2.3"}, {"0 1", "0 1"},
      {".0625", ".0625"},  // entry 84, the rate charged on the other tax
  };
  for (int i = 0; i < 13; ++i) S(72 + i) = rates[i].first;
  S(9) = "Misc.      ";
  S(57) = "A VERY LONG CATEGORY";
  EXPECT_FALSE(Play(Count("2") + "{Enter}{Enter}"));
  for (int i = 0; i < 13; ++i) {
    const std::string want = rates[i].second;
    SCOPED_TRACE("entry " + std::to_string(72 + i) + " = '" + rates[i].first + "'");
    EXPECT_EQ(S(72 + i), want);
    // Each value on the first dashes of its label; the first is being edited.
    std::string shown = want.substr(0, want.find_last_not_of(' ') + 1);
    // Builds the expected field: .0 becomes .0----- and a value of 7 characters gets no dash.
    shown.resize(7, '-');
    EXPECT_EQ(Text(6 + i, 58, 7), shown);
    EXPECT_EQ(Attr(6 + i, 58), i == 0 ? attr::Yellow : attr::White);
  }
  EXPECT_EQ(Text(6, 16, 49), "Tax Rate Charged On Sales Cat 1.......:   .0-----");
  EXPECT_EQ(Text(14, 16, 42), "Tax Rate Charged On Misc..............:   ");
  // The category name is cut to 18 characters so that the colon stays in its column; a shorter
  // name is filled up with dots, as Misc. is.
  EXPECT_EQ(Text(17, 16, 42), "Tax Rate Charged On A VERY LONG CATEGO:   ");
  EXPECT_EQ(Text(18, 16, 42), "Tax Rate Charged Upon 'OTHER TAX'.....:   ");
  EXPECT_EQ(Attr(6, 16), attr::Grey);
  EXPECT_EQ(Text(21, 12, 55), "Enter Sales Tax Percentage Rate For Each Sales Category");
  EXPECT_EQ(Attr(21, 12), attr::GreyOnBlue);
  EXPECT_EQ(Text(25, 28, 25), "F5 = Secondary Tax Screen");
  EXPECT_EQ(fm.console.Cursor().row, 6);
  // The value starts in column 58 and .0 is two characters long, so editing begins behind it, at
  // 60.
  EXPECT_EQ(fm.console.Cursor().col, 60);
}

TEST_F(SalesTaxTest, RateEditChain) {
  const std::string toRates = Count("2") + "{Enter}{Enter}";
  EXPECT_TRUE(Play(toRates + "{Up}" +      // on the first rate: a beep, the same rate
                   Replace(".07{PgDn}") +  // PgDn as Down
                   "{Enter}{PgUp}" +       // PgUp on the third rate: the second
                   Replace(".08{Down}") +  //
                   Replace("{Enter}") +    // the third emptied
                   "{Up}{F1}"));           // back on it, and F1 leaves
  EXPECT_EQ(fm.console.KeysLeft(), 0u);
  EXPECT_EQ(tones(), Tones{kShortTone});
  EXPECT_EQ(S(72), ".07");
  EXPECT_EQ(S(73), ".08");
  EXPECT_EQ(S(74), "");  // an emptied rate stays empty while the screen is open
  EXPECT_EQ(Text(8, 58, 7), "       ");
  EXPECT_EQ(S(75), ".06");
  EXPECT_EQ(Text(6, 58, 4), ".07 ");
  EXPECT_EQ(Attr(6, 58), attr::Yellow);
}

TEST_F(SalesTaxTest, F5WhileEditingRatesOpensTheSecondaryMenu) {
  S(44) = "1";
  EXPECT_TRUE(Play(Count("1") + "{Enter}" + Replace(".05{F5}") + "Q"));
  EXPECT_EQ(fm.console.KeysLeft(), 0u);
  // F5 was pressed without Enter, so this shows that the rate being edited is stored before the
  // menu opens.
  EXPECT_EQ(S(72), ".05");
  EXPECT_EQ(Text(17, 24, 31), "Enter Your Selection: (E/P/Q): ");
  EXPECT_EQ(rc.LastKey, lastkey::F1);
}

}  // namespace
}  // namespace karv
