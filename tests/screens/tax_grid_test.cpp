// The secondary tax routine: explanation, menu and the grid of the 96 tax codes.
#include "reconfig/tax_grid.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/fake/fake_machine.h"
#include "reconfig/secondary_tax.h"
#include "reconfig/tax_printout.h"
#include "tests/support/key_run.h"
#include "tests/support/key_scripts.h"
#include "tests/support/tones.h"

namespace karv {
namespace {

using test::kShortTone;
using test::Tones;
// Where char is signed this value is negative, so comparisons with a cell's ch go through uint8_t.
const char kDouble = char(205);

// The program's state on a fresh fake machine, with the default settings.
struct Session {
  Session() { PutDefaults(rc.Settings); }
  std::string& S(int entry) { return rc.Settings[entry]; }
  // Codes count from 1 and the array from 0, so n = 0 would wrap to a huge index.
  TaxCodeRecord& Code(int n) { return rc.TaxCodes[size_t(n - 1)]; }
  // The blanks go in first because copy writes at most the size of the array and pads nothing:
  // "ab" ends as two letters and eight blanks, and a name over ten characters is cut.
  void Name(int n, std::string_view name) {
    Code(n).name.fill(' ');
    name.copy(Code(n).name.data(), Code(n).name.size());
  }

  // Runs the routine from `lastKey`; false when the keys ran out first.
  bool Routine(const std::string& keys, int lastKey = lastkey::F5) {
    rc.LastKey = lastKey;
    return test::TypeAndRun(fm.console, keys, [&] { SecondaryTaxRoutine(rc); });
  }
  // Into the grid by E at the menu.
  bool Grid(const std::string& keys) { return Routine("E" + keys); }

  std::string Text(int row, int col, int len) const { return fm.console.Text(row, col, len); }
  uint8_t Attr(int row, int col) const { return fm.console.Attr(row, col); }
  const CursorState& Cursor() const { return fm.console.Cursor(); }
  const Tones& tones() const { return fm.speaker.tones; }

  // Has to stay above rc, which is built from fm.machine: members are initialised in the order of
  // their declaration.
  FakeMachine fm;
  Reconfig rc{fm.machine};
};

// As a base class, Session lends its helpers to the tests directly. Tests with a table of cases
// build a separate Session per case instead, so no edit or beep carries over from one case to the
// next.
class TaxGridTest : public ::testing::Test, protected Session {};

using test::Replace;
using test::Times;

// The name cell of the selected column: 14, 25, 36, 47, 58 or 69.
int CursorColumnOf(int code) {
  // A page holds six codes, eleven screen columns apart. Code 8 gives 7 % 6 = 1 and so 14 + 11 =
  // 25; code 91 gives 90 % 6 = 0 and so 14.
  return 14 + 11 * ((code - 1) % 6);
}

TEST_F(TaxGridTest, ExplanationComesFirstUnlessEnteredByF5) {
  // With an empty script the routine stops at its first wait, which is the explanation when
  // LastKey is not F5.
  EXPECT_FALSE(Routine("", 0));
  EXPECT_EQ(Text(2, 22, 37), " SECONDARY SALES TAXES - \"COUNTY TAX\"");
  EXPECT_EQ(Attr(2, 22), attr::BlackOnGrey);
  EXPECT_EQ(fm.console.At(1, 16).ch, 201);
  EXPECT_EQ(Attr(1, 16), attr::RedFrame);
  EXPECT_EQ(fm.console.At(25, 77).ch, 188);
  EXPECT_EQ(Text(4, 8, 64), " This 'ZMR' routine is intended for the use of firms who operate");
  EXPECT_EQ(Attr(4, 8), attr::Grey);
  EXPECT_EQ(Text(23, 8, 64), " taxation on the Invoice Screen.                                ");
  EXPECT_EQ(Text(24, 25, 30), " Press Any Key To Continue... ");
  EXPECT_EQ(Attr(24, 25), attr::Yellow);
  EXPECT_EQ(Cursor().row, 24);
  // The cursor waits right behind the prompt: column 25 plus 30 characters is 55.
  EXPECT_EQ(Cursor().col, 55);

  // Any key goes on to the menu; entered with F5 the menu comes at once.
  for (int entryKey : {0, lastkey::F5}) {
    SCOPED_TRACE(entryKey);
    Session s;
    // On the explanation F10 is a key like the others and does not leave the routine. Q then does,
    // and the caller sees it as F1 in LastKey.
    EXPECT_TRUE(s.Routine(entryKey == 0 ? "{F10}Q" : "Q", entryKey));
    EXPECT_EQ(s.fm.console.KeysLeft(), 0u);
    EXPECT_EQ(s.rc.LastKey, lastkey::F1);
    EXPECT_EQ(s.rc.Answer, "Q");
  }
}

// The substitute name is written into entry 60 itself, so the grid opened later in this test finds
// it there already.
TEST_F(TaxGridTest, BlankSecondaryNameBecomesOtherTaxInEveryTitle) {
  S(60) = "   ";
  // x dismisses the explanation, then the script runs dry at the menu.
  EXPECT_FALSE(Routine("x", 0));
  EXPECT_EQ(S(60), "OTHER TAX");
  EXPECT_EQ(Text(3, 22, 36), " SECONDARY SALES TAXES - \"OTHER TAX\"");
  EXPECT_FALSE(Grid(""));
  EXPECT_EQ(Text(3, 20, 39), "SECONDARY SALES TAX RATES - \"OTHER TAX\"");
  EXPECT_EQ(Attr(3, 20), attr::Yellow);
}

TEST_F(TaxGridTest, MenuLayoutAndNamesWithoutNul) {
  // The length is given because a string made from the literal alone would end at the NUL.
  Name(3, std::string("A\0B", 3));
  EXPECT_FALSE(Routine(""));
  // The NUL inside code 3 becomes a blank and the letter behind it survives. The names of the
  // other codes must read as ten blanks.
  for (int n = 1; n <= kTaxCodes; ++n)
    EXPECT_EQ(std::string(Code(n).name.data(), 10), n == 3 ? "A B       " : "          ")
        << "code " << n;
  EXPECT_EQ(Text(3, 22, 37), " SECONDARY SALES TAXES - \"COUNTY TAX\"");
  EXPECT_EQ(Attr(2, 16), attr::RedFrame);
  EXPECT_EQ(Attr(3, 18), 121);
  EXPECT_EQ(Text(10, 14, 54), "EDIT ------ Create/Edit/Delete Sets Of Sales Tax Rates");
  EXPECT_EQ(Text(12, 14, 53), "PRINT ----- Print A List Of Secondary Sales Tax Rates");
  EXPECT_EQ(Text(14, 14, 46), "QUIT ------ Exit From This 'SALES TAX' Routine");
  EXPECT_EQ(Attr(14, 14), attr::Yellow);
  EXPECT_EQ(Text(19, 8, 10), "[Esc=Exit]");
  EXPECT_EQ(Text(17, 24, 31), "Enter Your Selection: (E/P/Q): ");
  EXPECT_EQ(Cursor().col, 55);
  EXPECT_EQ(Text(25, 1, 80), std::string(80, ' '));  // no key bar
}

TEST_F(TaxGridTest, MenuKeys) {
  struct Case {
    std::string keys;
    int lastKey;
    size_t beeps;
  };
  const Case cases[] = {
      {"Q", lastkey::F1, 0},
      {"q", lastkey::F1, 0},
      {"{Esc}", lastkey::F1, 0},
      {"{F1}", lastkey::F1, 0},
      {"{F10}", lastkey::F10, 0},
      {"{Left}{Right}{Up}{PgUp}{PgDn}{F5}Q", lastkey::F1, 0},  // the menu again
      {"x{Enter}Q", lastkey::F1, 2},
      {"P{Esc}Q", lastkey::F1, 0},  // the printer prompt, then the menu again
      {"P{F1}Q", lastkey::F1, 0},
      {"P{F10}Q", lastkey::F1, 0},  // F10 there does not leave the routine
      {"E{F1}{F10}", lastkey::F10, 0},
      {"E{Esc}", lastkey::F1, 0},
      {"E{F10}", lastkey::F10, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    Session s;
    EXPECT_TRUE(s.Routine(c.keys));
    EXPECT_EQ(s.fm.console.KeysLeft(), 0u);
    EXPECT_EQ(s.rc.LastKey, c.lastKey);
    EXPECT_EQ(s.fm.speaker.tones, Tones(c.beeps, kShortTone));
  }
}

TEST_F(TaxGridTest, PAtTheMenuPrintsTheTableAsEditedAndComesBack) {
  // Esc in the second rate field closes the column and stores it, so the F1 that follows is read
  // by the grid and leads back to the menu. The Enter after P answers the printer prompt.
  EXPECT_TRUE(Routine("E{Right}{Enter}" + Replace("Lake{Enter}") + Replace(".05{Esc}") +
                      "{F1}P{Enter}{Wait}Q"));  // Q typed once printing is done
  ASSERT_EQ(fm.printers.jobs.size(), 1u);
  const std::string& printed = fm.printers.jobs[0].bytes;
  EXPECT_NE(printed.find("SECONDARY SALES TAX SETTINGS"), std::string::npos);
  // Line ends on both sides make sure that the code's line stands alone in the print, with nothing
  // before or behind it.
  EXPECT_NE(printed.find("\r\n" + TaxCodeLine(Code(2), 2) + "\r\n"), std::string::npos);
  // The search above compares the print with what TaxCodeLine builds, so the text itself is pinned
  // here against a literal.
  EXPECT_EQ(TaxCodeLine(Code(2), 2).substr(0, 30), "2  --   Lake         .05      ");
  EXPECT_EQ(Text(17, 24, 31), "Enter Your Selection: (E/P/Q): ");
  EXPECT_EQ(rc.LastKey, lastkey::F1);
}

TEST_F(TaxGridTest, GridLayoutOfPageOne) {
  S(9) = "Misc.";
  EXPECT_FALSE(Grid(""));
  const std::string bar(1, char(179));
  std::string blanks;
  for (int j = 0; j < 6; ++j) blanks += bar + std::string(10, ' ');
  EXPECT_EQ(Text(3, 20, 40), "SECONDARY SALES TAX RATES - \"COUNTY TAX\"");
  EXPECT_EQ(fm.console.At(6, 1).ch, 201);
  EXPECT_EQ(fm.console.At(6, 80).ch, 187);
  // Three frame characters from column 32 put the label at 35 to 44, with the frame going on
  // behind it.
  EXPECT_EQ(Text(6, 32, 15), std::string(3, kDouble) + "[ Page 1 ]" + std::string(2, kDouble));
  EXPECT_EQ(Attr(6, 35), attr::CyanFrame);
  EXPECT_EQ(Text(7, 2, 11), " TAX CODES ");
  EXPECT_EQ(Text(7, 13, 1), bar);
  EXPECT_EQ(Attr(7, 2), attr::White);
  // Eleven line characters for the label column, then a crossing and ten more for each code: 11 +
  // 6 * 11 = 77. The crossings fall on columns 13, 24 and so on, in line with the bars.
  std::string rule(11, char(196));
  for (int j = 0; j < 6; ++j) rule += char(197) + std::string(10, char(196));
  EXPECT_EQ(Text(9, 2, 77), rule);
  EXPECT_EQ(Text(10, 2, 11), "Sales Cat 1");
  // Category labels are filled with dashes to eleven characters; "Sales Cat 1" above is already
  // that long and gets none.
  EXPECT_EQ(Text(18, 2, 11), "Misc.------");
  EXPECT_EQ(Text(21, 2, 11), "SHIPPING---");
  for (int j = 0; j < 6; ++j) {
    // x is the first digit of the code number. The bar lies at x - 5, the name cell starts at x -
    // 4 and the rate cells at x - 2, so for the first code these are 13, 14 and 16.
    const int x = 18 + 11 * j;
    SCOPED_TRACE("column " + std::to_string(j));
    EXPECT_EQ(Text(7, x, 2), "0" + std::to_string(j + 1));
    EXPECT_EQ(Attr(7, x), attr::White);
    EXPECT_EQ(Text(8, x - 5, 1), bar);
    EXPECT_EQ(Text(8, x - 4, 10), "----------");
    EXPECT_EQ(Attr(8, x - 4), attr::Grey);
    // Twelve categories, one per row. A rate of zero is shown with all four decimals, unlike .05,
    // which loses its trailing zeros.
    for (int row = 10; row <= 21; ++row) {
      EXPECT_EQ(Text(row, x - 2, 5), ".0000");
      EXPECT_EQ(Attr(row, x - 2), attr::Grey);
    }
  }
  EXPECT_EQ(Text(22, 10, 59), "[ L/R Arrows=Column Choice   PgUp/PgDn=Pages   Enter=Edit ]");
  EXPECT_EQ(Attr(22, 10), attr::CyanFrame);
  EXPECT_EQ(Text(25, 1, 20), " F1 = Previous Menu ");
  EXPECT_EQ(Text(25, 28, 25), "F5 = Clear Current Column");
  EXPECT_EQ(Cursor().row, 8);
  EXPECT_EQ(Cursor().col, 14);
  EXPECT_TRUE(Cursor().visible);
}

TEST_F(TaxGridTest, ColumnAndPageMoves) {
  struct Case {
    const char* what;
    std::string keys;
    int page;
    int code;  // the selected code
    size_t beeps;
  };
  const std::string toPage16 = Times(15, "{PgDn}");
  const Case cases[] = {
      {"Right to code 6", Times(5, "{Right}"), 1, 6, 0},
      {"Right on code 6", Times(6, "{Right}"), 2, 7, 0},
      {"Left on code 7", Times(6, "{Right}") + "{Left}", 1, 1, 0},
      {"Left on code 8", Times(7, "{Right}") + "{Left}", 2, 7, 0},
      {"Left on code 1", "{Left}", 1, 1, 1},
      {"PgUp on page 1", "{Right}{PgUp}", 1, 1, 1},
      {"PgDn to page 16", toPage16, 16, 91, 0},
      {"Right on code 96", toPage16 + Times(6, "{Right}"), 16, 96, 1},
      {"PgDn on page 16", toPage16 + "{Right}{Right}{PgDn}", 16, 91, 1},
      {"PgUp from page 16", toPage16 + Times(7, "{PgUp}"), 9, 49, 0},
      {"Up and Down", "{Right}{Up}{Down}", 1, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session s;
    EXPECT_FALSE(s.Routine("E" + c.keys));
    const std::string label = "[ Page " + std::to_string(c.page) + " ]";
    const int labelCol = c.page < 10 ? 35 : 34;
    EXPECT_EQ(s.fm.console.Text(6, labelCol, int(label.size())), label);
    EXPECT_EQ(s.fm.console.At(6, labelCol - 1).ch, uint8_t(kDouble));  // the old label wiped
    const int first = 6 * (c.page - 1) + 1;
    for (int j = 0; j < 6; ++j) {
      const int n = first + j;
      const std::string digits{char('0' + n / 10), char('0' + n % 10)};
      EXPECT_EQ(s.fm.console.Text(7, 18 + 11 * j, 2), digits);
    }
    EXPECT_EQ(s.fm.console.Cursor().row, 8);
    EXPECT_EQ(s.fm.console.Cursor().col, CursorColumnOf(c.code));
    EXPECT_EQ(s.fm.speaker.tones, Tones(c.beeps, kShortTone));
  }
}

TEST_F(TaxGridTest, RateAndNameCells) {
  Code(1).rates[0] = 500;  // .05 and zero elsewhere
  // The leading blanks are left out on the screen and dashes fill the cell to ten: "ab--------".
  Name(2, "  ab");
  // Rates count ten-thousandths, and the cell has five places. 10000 is 1.0 and above .9999, so it
  // shows question marks, while -123456 is -12.3456 and is simply cut to "-12.3".
  const std::pair<Fixed4, const char*> rates[] = {
      {10000, "?????"},   {9999, ".9999"}, {-500, "-.05 "}, {12345, "?????"},
      {-123456, "-12.3"}, {1, ".0001"},    {625, ".0625"},  {0, ".0000"},
  };
  for (size_t c = 0; c < std::size(rates); ++c) Code(2).rates[c] = rates[c].first;
  Name(3, "ABCDEFGHIJ");
  Code(3).rates[0] = 1;
  EXPECT_FALSE(Grid(""));
  EXPECT_EQ(Text(10, 16, 5), ".05  ");
  for (int row = 11; row <= 21; ++row) EXPECT_EQ(Text(row, 16, 5), ".0000") << "row " << row;
  EXPECT_EQ(Text(8, 25, 10), "ab--------");
  for (size_t c = 0; c < std::size(rates); ++c)
    EXPECT_EQ(Text(10 + int(c), 27, 5), rates[c].second) << "rate " << rates[c].first;
  // A name of ten characters fills its cell and leaves no room for dashes; the bar in front of it
  // must stay whole.
  EXPECT_EQ(Text(8, 36, 10), "ABCDEFGHIJ");
  EXPECT_EQ(Text(8, 35, 1), std::string(1, char(179)));
}

TEST_F(TaxGridTest, EditingAColumnOffersItsRatesAsText) {
  Code(2).rates[1] = 10000;
  Code(2).rates[2] = 625;
  // The first Enter opens the name and the second passes it, so the script ends with rate 1 open.
  EXPECT_FALSE(Grid("{Right}{Enter}{Enter}"));
  // Rate 1 is zero: offered as "."; a rate above .9999 shows its full text.
  EXPECT_EQ(Text(10, 27, 5), ".----");
  EXPECT_EQ(Attr(10, 27), attr::Yellow);
  EXPECT_EQ(Text(11, 27, 5), "?????");
  EXPECT_EQ(Cursor().row, 10);
  // The offered "." occupies column 27 and the cursor stands behind it.
  EXPECT_EQ(Cursor().col, 28);
  // While a column is edited the help line is covered and row 25 names the keys.
  EXPECT_EQ(Text(22, 2, 77), std::string(77, kDouble));
  const std::string edge(13, kDouble);
  // 13 + 52 + 13 characters and two blanks make up the 80 columns.
  EXPECT_EQ(Text(25, 1, 80),
            edge + "[ ESC=Exit   Up/Dn/L/R ARROWS   Bksp   Del   Enter ]" + edge + "  ");
  EXPECT_EQ(Attr(25, 80), attr::BlackOnGrey);

  Session s;
  s.rc.TaxCodes = rc.TaxCodes;
  // After the column is opened and its name passed, twelve Enters go through the rates and close
  // the column.
  EXPECT_FALSE(s.Routine("E{Right}{Enter}{Enter}{Enter}" + Times(11, "{Enter}")));
  EXPECT_EQ(s.Code(2).rates[0], 0);  // "." left as it was
  // The question marks are for display. The field holds the real text, so passing it with Enter
  // gives back 10000 unchanged.
  EXPECT_EQ(s.Code(2).rates[1], 10000);
  EXPECT_EQ(s.Code(2).rates[2], 625);
  EXPECT_EQ(s.fm.console.Text(11, 27, 5), "?????");
  EXPECT_EQ(s.fm.console.Attr(11, 27), attr::Grey);
  EXPECT_EQ(s.fm.console.Text(22, 10, 59),
            "[ L/R Arrows=Column Choice   PgUp/PgDn=Pages   Enter=Edit ]");
  EXPECT_EQ(s.fm.console.At(22, 5).ch, uint8_t(kDouble));
  EXPECT_EQ(s.fm.console.Text(25, 28, 25), "F5 = Clear Current Column");
  EXPECT_EQ(s.fm.console.Text(25, 1, 20), " F1 = Previous Menu ");
}

// Code 2 edited through Enter: a name and the first three rates typed, the rest
// passed; a code whose rates add up to zero loses its name.
TEST_F(TaxGridTest, StoredColumnKeepsItsNameOnlyWithRates) {
  struct Case {
    std::string name, rate1, rate2, rate3;
    std::string storedName;
    Fixed4 stored1, stored2;
    std::string cell;
  };
  // The sum decides, not whether a rate was entered: .05 and -.05 cancel out, so the name goes
  // although both rates stay. "1.2.3" is read up to its second point as 1.2, stored as 12000. The
  // blank before " Lake" is stored but not shown.
  const Case cases[] = {
      {"Lake", ".", ".", ".", "          ", 0, 0, "----------"},
      {"Lake", ".05", "-.05", ".", "          ", 500, -500, "----------"},
      {"Lake", ".05", ".", ".", "Lake      ", 500, 0, "Lake------"},
      {" Lake", "1.2.3", "x", "9", " Lake     ", 12000, 0, "Lake------"},  // x is refused
      {"Lake", "abc", ".0625", "", "Lake      ", 0, 625, "Lake------"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " " + c.rate1 + " " + c.rate2);
    Session s;
    // Three typed rates and nine passed ones make the twelve that close the column.
    EXPECT_FALSE(s.Routine("E{Right}{Enter}" + Replace(c.name + "{Enter}") +
                           Replace(c.rate1 + "{Enter}") + Replace(c.rate2 + "{Enter}") +
                           Replace(c.rate3 + "{Enter}") + Times(9, "{Enter}")));
    const TaxCodeRecord& code = s.Code(2);
    EXPECT_EQ(std::string(code.name.data(), 10), c.storedName);
    EXPECT_EQ(code.rates[0], c.stored1);
    EXPECT_EQ(code.rates[1], c.stored2);
    EXPECT_EQ(s.fm.console.Text(8, 25, 10), c.cell);
    EXPECT_EQ(s.S(61), "<Original>");  // only code 1 is kept in the settings
    EXPECT_EQ(s.S(45), ".01");
  }
}

TEST_F(TaxGridTest, CodeOneIsCopiedIntoTheSettingsAsTyped) {
  // This rate is passed and not typed, to show that the offered text ".07" is what reaches entry
  // 56.
  Code(1).rates[11] = 700;
  EXPECT_FALSE(Grid("{Enter}" + Replace("Home{Enter}") + Replace(".0625{Enter}") +
                    Replace("1.2.3{Enter}") + Times(10, "{Enter}")));
  EXPECT_EQ(S(61), "Home");
  EXPECT_EQ(S(45), ".0625");
  // The settings keep the text as typed while the record gets the number read from it, so the two
  // can differ: "1.2.3" here, 12000 there.
  EXPECT_EQ(S(46), "1.2.3");
  // Zero rates passed with Enter are copied as the "." that the field offered.
  for (int e = 47; e <= 55; ++e) EXPECT_EQ(S(e), ".") << "entry " << e;
  EXPECT_EQ(S(56), ".07");
  EXPECT_EQ(Code(1).rates[0], 625);
  EXPECT_EQ(Code(1).rates[1], 12000);
  EXPECT_EQ(std::string(Code(1).name.data(), 10), "Home      ");
}

TEST_F(TaxGridTest, F5ClearsTheColumnOnlyWhenConfirmed) {
  // The question names the code without a leading zero.
  Code(7).rates[0] = 500;
  EXPECT_FALSE(Grid(Times(6, "{Right}") + "{F5}"));
  EXPECT_EQ(Text(3, 12, 57), " CONFIRM: ReSet All Values In Column '7' To Zero? (Y/N): ");
  EXPECT_EQ(Attr(2, 10), attr::RedFrame);
  EXPECT_EQ(tones(), Tones{kShortTone});

  struct Case {
    const char* answer;
    bool cleared;
  };
  for (const Case& c :
       {Case{"{Enter}", true}, Case{"y", true}, Case{"n", false}, Case{"{F10}n", false}}) {
    SCOPED_TRACE(c.answer);
    Session s;
    const std::string name = "Home      ";
    s.Name(1, name);
    s.Code(1).rates.fill(100);
    s.S(45) = ".07";
    EXPECT_FALSE(s.Routine(std::string("E{F5}") + c.answer));
    EXPECT_EQ(std::string(s.Code(1).name.data(), 10), c.cleared ? "          " : name);
    EXPECT_EQ(s.Code(1).rates[11], c.cleared ? 0 : 100);
    EXPECT_EQ(s.fm.console.Text(8, 14, 10), c.cleared ? "----------" : "Home------");
    EXPECT_EQ(s.fm.console.Text(21, 16, 5), c.cleared ? ".0000" : ".01  ");
    EXPECT_EQ(s.fm.console.Text(3, 20, 40), "SECONDARY SALES TAX RATES - \"COUNTY TAX\"");
    // Code 1's copy in the settings stays as it was.
    EXPECT_EQ(s.S(61), "<Original>");
    EXPECT_EQ(s.S(45), ".07");
  }
}

TEST_F(TaxGridTest, EscInAFieldStoresWhatWasTyped) {
  for (bool withRate : {true, false}) {
    SCOPED_TRACE(withRate ? "a rate of .05" : "no rates");
    Session s;
    // Rate 3 lies beyond the field where Esc is pressed, which shows that the rates not reached
    // keep their values and still count for keeping the name.
    s.Code(2).rates[2] = withRate ? 500 : 0;
    EXPECT_FALSE(s.Routine("E{Right}{Enter}" + Replace("Lake{Enter}") + "{Esc}"));
    EXPECT_EQ(std::string(s.Code(2).name.data(), 10), withRate ? "Lake      " : "          ");
    EXPECT_EQ(s.Code(2).rates[2], withRate ? 500 : 0);
    EXPECT_EQ(s.fm.console.Cursor().col, 25);  // back in the key loop
    EXPECT_EQ(s.fm.console.Cursor().row, 8);
  }
}

TEST_F(TaxGridTest, UpInTheNameBeepsAndUpInTheFirstRateGoesBackToIt) {
  Code(2).rates[0] = 500;
  EXPECT_FALSE(Grid("{Right}{Enter}{Up}" + Replace("Lake{Enter}") + "{Up}" + Replace("Pond{Esc}")));
  EXPECT_EQ(std::string(Code(2).name.data(), 10), "Pond      ");
  EXPECT_EQ(tones(), Tones{kShortTone});
}

TEST_F(TaxGridTest, EachVisitToTheGridStartsOnPageOne) {
  // The grid is left on code 8 of page 2; neither page nor column is remembered for the next E.
  EXPECT_FALSE(Grid("{PgDn}{Right}{F1}E"));
  EXPECT_EQ(Text(6, 35, 10), "[ Page 1 ]");
  EXPECT_EQ(Text(7, 18, 2), "01");
  EXPECT_EQ(Cursor().col, 14);
}

}  // namespace
}  // namespace karv
