// The packing-list editor and its inventory pop-up on the fake machine.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/records/numbers.h"
#include "invpack/packing.h"
#include "platform/fake/fake_machine.h"
#include "platform/text/text.h"
#include "tests/support/key_run.h"
#include "tests/support/packing_line.h"

namespace karv {
namespace {

using test::PackLine;

// Zero times gives an empty string, so a key run can leave the repeated part out.
std::string Repeat(const std::string& keys, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += keys;
  return s;
}

// Both total limits, the one met through the quantity and the one met through the price, are
// expected to show this same text on row 23.
constexpr const char* kTooLong = "CALCULATED RETAIL VALUE IS TOO LONG FOR FIELD LENGTH:";

// The list, the screen and the recorded tones outlive a single run of the editor. A second Edit in
// the same test therefore starts on the list the first one left, and its beeps add to the earlier
// ones unless the test clears the tones. A run whose keys run dry leaves the screen as it stood at
// that moment, which is how the tests look at the editor half way.
class Zmr2PackingEditor : public ::testing::Test {
 protected:
  FakeMachine fm;
  Zmr2 z{fm.machine};
  FakeConsole& con = fm.console;
  PackingModule m;

  // Runs the editor over the keys: true when they end it, false when they run dry.
  bool Edit(const std::string& keys) {
    return test::TypeAndRun(con, keys, [&] { PackingEditor(z, m); });
  }
  void Fill() {
    // Each line carries its own number as text, so after a shift the description tells which line
    // moved there.
    for (int n = 1; n <= kPackingLines; ++n) m.List.Set(n, PackLine("L " + std::to_string(n)));
  }
  size_t ShortBeeps() const {
    size_t n = 0;
    // Only tones of exactly 100 Hz and one tick count, each comparison adding 0 or 1; any other
    // sound leaves the number alone.
    for (auto t : fm.speaker.tones) n += t == std::make_pair(100, 1);
    return n;
  }
  bool Shows(int row, const std::string& text) const {
    return con.Row(row).find(text) != std::string::npos;
  }
};

TEST_F(Zmr2PackingEditor, ScreenTemplateAndListTotal) {
  m.List.Set(2, PackLine("BOLTS", 3, 150, 450));
  // A line without description, quantity or price still counts in the list total through its
  // stored total: 450 + 123456789 = 123457239 hundredths, shown as 1,234,572.39.
  m.List.Set(5, PackLine("", 0, 0, 123456789));
  z.FractionSymbol = ",";
  ASSERT_FALSE(Edit(""));
  EXPECT_EQ(con.Text(2, 23, 34), "KARV-PLUS(+) - PACKING LIST MODULE");
  EXPECT_EQ(con.Text(7, 5, 73),
            "Item  Quant            Description                    Price@       Total ");
  EXPECT_EQ(con.Attr(7, 5), attr::BlackOnGrey);
  // The list total keeps "," and "." whatever the fraction symbol.
  EXPECT_EQ(con.Text(6, 5, 73),
            std::string(17, ' ') + "PACKING LIST TOTAL = $ 1,234,572.39" + std::string(21, ' '));
  EXPECT_EQ(con.Attr(6, 5), attr::BlackOnGrey);
  EXPECT_EQ(con.Text(8, 6, 72), "1:   ----- " + std::string(36, '-') + " $---------- $---------- ");
  EXPECT_EQ(con.Attr(8, 6), attr::Grey);
  // Columns of a row: number 6 to 10, quantity 11 to 15, description 17 to 52, price 55 to 64,
  // total 67 to 76. Zero values and unused places in the quantity and description show as dashes.
  EXPECT_EQ(con.Text(9, 6, 72),
            "2:   3---- BOLTS" + std::string(31, '-') + " $      1,50 $      4,50 ");
  EXPECT_EQ(con.Attr(9, 11), attr::Yellow);
  EXPECT_EQ(con.Attr(9, 55), attr::Yellow);
  EXPECT_EQ(con.Text(22, 6, 5), "15:  ");
  EXPECT_EQ(con.Text(25, 1, 15), " \x18\x19/PgUp/PgDn \xb3");
  EXPECT_EQ(con.Text(25, 25, 31), "INSERT: Alt+I     DELETE: Alt+D");
  EXPECT_EQ(con.Text(25, 69, 12), " ESC = EXIT ");
  EXPECT_EQ(con.Cursor().row, 8);
  EXPECT_EQ(con.Cursor().col, 11);
}

TEST_F(Zmr2PackingEditor, DamagedValuesStayInTheirFields) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  m.List.Set(1, PackLine(std::string(36, 'D'), std::nanf(""), INT32_MAX, INT32_MIN));
  // The total cell is expected to show quantity times price, not the stored 5: 1.23456e30 x
  // -21,474,836.47 is about -2.6511974e37, and the mark "%" with the first nine characters fills
  // the ten columns.
  m.List.Set(2, PackLine("", 1.23456e30f, -INT32_MAX, 5));
  m.List.Set(3, PackLine("", kInf, 1, 1));
  m.List.Set(4, PackLine("", 123456.7f, INT32_MAX, 0));
  m.List.Set(15, PackLine("CLEAN"));
  ASSERT_FALSE(Edit(""));
  EXPECT_EQ(con.Text(8, 6, 72),
            "1:   NAN-- " + std::string(36, 'D') + " $%21,474,83 $%NAN------ ");  // edited
  EXPECT_EQ(con.Text(9, 6, 72), "2:   1.234 " + std::string(36, '-') + " $%-21,474,8 $%-26511974 ");
  EXPECT_EQ(con.Text(10, 6, 72),
            "3:   INF-- " + std::string(36, '-') + " $      0.01 $%INF------ ");
  EXPECT_EQ(con.Text(11, 6, 72).substr(0, 11), "4:   12345 ");
  // Outside the fields every cell is as on a clean row: the frame, the gaps.
  for (int row = 8; row <= 11; ++row)
    for (int col : {1, 2, 3, 4, 5, 10, 16, 53, 65, 77, 78, 79, 80})
      EXPECT_EQ(con.At(row, col), con.At(22, col)) << row << "," << col;
  // Going through the fields does not fail either.
  ASSERT_FALSE(Edit(Repeat("{Enter}{Enter}{Enter}", 4)));
}

TEST_F(Zmr2PackingEditor, QuantitiesPricesAndTotals) {
  struct Case {
    const char* keys;
    float quantity;
    int32_t price, total;
    const char* shownPrice;
    const char* shownTotal;
  };
  // The keys fill quantity, description and price in that order. A quantity keeps one decimal and
  // the rest is cut, not rounded: 2.75 becomes 2.7, and 2.7 x 1.50 gives 4.05. Either "." or ","
  // is taken as the decimal mark in what is typed, while the screen uses the fraction symbol set
  // below.
  const Case cases[] = {
      {"2.75{Enter}A{Enter}1,5{Enter}{Esc}", 2.7f, 150, 405, "      1,50", "      4,05"},
      {"3{Enter}A{Enter}1,5{Enter}{Esc}", 3, 150, 450, "      1,50", "      4,50"},
      {"2,75{Enter}A{Enter}2{Enter}{Esc}", 2.7f, 200, 540, "      2,00", "      5,40"},
      // Exact decimal, halves away from zero: 1.265 and 0.025.
      {"1.1{Enter}A{Enter}1.15{Enter}{Esc}", 1.1f, 115, 127, "      1,15", "      1,27"},
      {".5{Enter}A{Enter}.05{Enter}{Esc}", 0.5f, 5, 3, "      0,05", "      0,03"},
      {"-2{Enter}A{Enter}1234.5{Enter}{Esc}", -2, 123450, -246900, "  1.234,50", "  -2469,00"},
      // The price kept is the one shown: the number the text starts with, to the
      // nearest hundredth, whatever was typed behind it.
      {"1{Enter}A{Enter}12,,5{Enter}{Esc}", 1, 1200, 1200, "     12,00", "     12,00"},
      {"1{Enter}A{Enter}1.2.3{Enter}{Esc}", 1, 120, 120, "      1,20", "      1,20"},
      {"1{Enter}A{Enter}5${Enter}{Esc}", 1, 500, 500, "      5,00", "      5,00"},
      {"1{Enter}A{Enter}7-2{Enter}{Esc}", 1, 700, 700, "      7,00", "      7,00"},
      {"1{Enter}A{Enter}1.0045{Enter}{Esc}", 1, 100, 100, "      1,00", "      1,00"},
      {"1{Enter}A{Enter}1.005{Enter}{Esc}", 1, 101, 101, "      1,01", "      1,01"},
      // Leaving the price early keeps the total in step with it.
      {"3{Enter}A{Enter}2{Esc}", 3, 200, 600, "      2,00", "      6,00"},
      {"3{Enter}A{Enter}2{Up}{Esc}", 3, 200, 600, "      2,00", "      6,00"},
  };
  z.FractionSymbol = ",";
  for (const Case& c : cases) {
    m.List = PackingList();
    ASSERT_TRUE(Edit(c.keys)) << c.keys;
    const PackingLine l = m.List.Get(1);
    EXPECT_EQ(l.Quantity, c.quantity) << c.keys;
    EXPECT_EQ(l.Price, c.price) << c.keys;
    EXPECT_EQ(l.Total, c.total) << c.keys;
    EXPECT_EQ(con.Text(8, 55, 10), c.shownPrice) << c.keys;
    EXPECT_EQ(con.Text(8, 67, 10), c.shownTotal) << c.keys;
  }
  // The screen still holds the last case, whose quantity was 3.
  EXPECT_EQ(con.Text(8, 11, 5), "3----");
}

TEST_F(Zmr2PackingEditor, TheTwoTotalLimits) {
  // Through the quantity up to 999,999.99: 100 x 10,000.00 is refused.
  m.List.Set(1, PackLine("A", 0, 1000000, 77));
  ASSERT_FALSE(Edit("100{Enter}"));
  EXPECT_TRUE(Shows(23, kTooLong));
  // A refused total leaves the stored one untouched, although the new quantity is already kept.
  EXPECT_EQ(m.List.Get(1).Total, 77);
  // The editor starts again on the stored 100.
  ASSERT_TRUE(Edit("{Enter}y{Backspace}{Backspace}{Backspace}99.9{Enter}{Esc}"));
  EXPECT_EQ(m.List.Get(1).Total, 99900000);

  // Through the price up to 9,999,999.99: 2 x 999,999.99 is taken, and then the same
  // total is refused when the quantity is confirmed.
  m.List = PackingList();
  fm.speaker.tones.clear();
  ASSERT_FALSE(Edit("2{Enter}A{Enter}999999.99{Enter}{Up}{Enter}"));
  EXPECT_EQ(m.List.Get(1).Total, 199999998);
  EXPECT_TRUE(Shows(23, kTooLong));
  EXPECT_EQ(ShortBeeps(), 2u);  // Up onto line 1, and the message

  m.List = PackingList();
  // 20 x 500,000.00 is 10,000,000.00, one hundredth above the limit. The price is kept all the
  // same; only the total stays at 0.
  ASSERT_FALSE(Edit("20{Enter}A{Enter}500000{Enter}"));
  EXPECT_TRUE(Shows(23, kTooLong));
  EXPECT_EQ(m.List.Get(1).Price, 50000000);
  EXPECT_EQ(m.List.Get(1).Total, 0);
  m.List = PackingList();
  ASSERT_FALSE(Edit("20{Enter}A{Enter}500000{Enter}y"));  // back in the price field
  EXPECT_EQ(con.Cursor().col, 55 + 9);
  EXPECT_EQ(con.Text(8, 55, 9), "500000.00");
}

TEST_F(Zmr2PackingEditor, PricesAboveTheLimitAreRefused) {
  // The quantity of 1 keeps the total limits out of play. Each refused price beeps once and stays
  // in its field, so Home and Ctrl+End clear it before the next try.
  ASSERT_TRUE(
      Edit("1{Enter}A{Enter}1000000{Enter}{Home}{CtrlEnd}-100000{Enter}"
           "{Home}{CtrlEnd}999999.99{Enter}{Esc}"));
  EXPECT_EQ(ShortBeeps(), 2u);
  EXPECT_EQ(m.List.Get(1).Price, 99999999);
}

TEST_F(Zmr2PackingEditor, UpOnLinesTwoAndOne) {
  ASSERT_FALSE(Edit("{Enter}{Enter}{Enter}"));
  EXPECT_EQ(con.Cursor().row, 9);
  EXPECT_EQ(ShortBeeps(), 0u);
  ASSERT_FALSE(Edit("{Enter}{Enter}{Enter}{Up}"));
  EXPECT_EQ(con.Cursor().row, 8);
  EXPECT_EQ(ShortBeeps(), 1u);
  ASSERT_FALSE(Edit("{Up}"));
  EXPECT_EQ(con.Cursor().row, 8);
  EXPECT_EQ(con.Cursor().col, 11);
  EXPECT_EQ(ShortBeeps(), 2u);
}

TEST_F(Zmr2PackingEditor, InsertAndDeleteTakeOnlyTheirAnswers) {
  struct Case {
    const char* keys;
    const char* line1;
    const char* line675;
    size_t beeps;
  };
  const Case cases[] = {
      {"{Alt+I}y{Esc}", "", "L 674", 1},           {"{Alt+I}{Enter}{Esc}", "", "L 674", 1},
      {"{Alt+I}n{Esc}", "L 1", "L 675", 1},        {"{Alt+I}{Esc}{Esc}", "L 1", "L 675", 1},
      {"{Alt+I}{Down}xn{Esc}", "L 1", "L 675", 3}, {"{Alt+D}y{Esc}", "L 2", "", 1},
      {"{Alt+D}{F5}{PgDn}y{Esc}", "L 2", "", 3},   {"{Alt+D}n{Esc}", "L 1", "L 675", 1},
      {"{Alt+D}{Esc}{Esc}", "L 1", "L 675", 1},
  };
  for (const Case& c : cases) {
    // The case before may have shifted the lines, so the list is filled afresh.
    Fill();
    fm.speaker.tones.clear();
    ASSERT_TRUE(Edit(c.keys)) << c.keys;
    EXPECT_EQ(TrimRight(m.List.Description(1)), c.line1) << c.keys;
    EXPECT_EQ(TrimRight(m.List.Description(675)), c.line675) << c.keys;
    EXPECT_EQ(ShortBeeps(), c.beeps) << c.keys;
  }
  ASSERT_FALSE(Edit("{Alt+I}"));
  EXPECT_TRUE(Shows(6, "INSERT LINE: ENTRY 675 WILL BE LOST: OK? (Y/N):"));
  ASSERT_FALSE(Edit("{Alt+D}"));
  EXPECT_TRUE(Shows(6, "DELETE CURRENT LINE ENTRY? (Y/N):"));
}

TEST_F(Zmr2PackingEditor, PagesTurnAtFifteenSixteenAndStopAt675) {
  Fill();
  ASSERT_FALSE(Edit(Repeat("{Down}", 15)));
  EXPECT_EQ(con.Text(8, 6, 9), "16:  ----");
  EXPECT_EQ(con.Cursor().row, 8);
  ASSERT_FALSE(Edit(Repeat("{Down}", 15) + "{Up}"));
  EXPECT_EQ(con.Text(8, 6, 5), "1:   ");
  EXPECT_EQ(con.Cursor().row, 22);
  EXPECT_EQ(ShortBeeps(), 0u);

  ASSERT_FALSE(Edit("{PgUp}"));
  EXPECT_EQ(ShortBeeps(), 1u);
  // 675 lines make 45 pages of 15, so 44 turns reach the last page, which starts at 44 x 15 + 1 =
  // 661.
  ASSERT_FALSE(Edit(Repeat("{PgDn}", 45)));  // the 45th beeps on page 45
  EXPECT_EQ(con.Text(8, 6, 5), "661: ");
  EXPECT_EQ(ShortBeeps(), 2u);
  ASSERT_FALSE(Edit(Repeat("{PgDn}", 44) + Repeat("{Down}", 15)));  // the 15th beeps
  EXPECT_EQ(con.Text(22, 6, 5), "675: ");
  EXPECT_EQ(con.Cursor().row, 22);
  EXPECT_EQ(ShortBeeps(), 3u);
  // After its price, line 675 beeps and stays.
  ASSERT_FALSE(Edit(Repeat("{PgDn}", 44) + Repeat("{Down}", 14) + "{Enter}{Enter}{Enter}"));
  EXPECT_EQ(con.Cursor().row, 22);
  EXPECT_EQ(con.Cursor().col, 11);
  EXPECT_EQ(ShortBeeps(), 4u);
}

class Zmr2InventoryPopup : public Zmr2PackingEditor {
 protected:
  Zmr2InventoryPopup() {
    m.InventoryAvailable = true;
    InventoryEntry e;
    e.Description = "  WIDGET" + std::string(22, ' ');  // as the module normalises it
    // Six letters and 24 blanks give the 30 columns of an inventory description; a packing line
    // has 36.
    e.Description = StripBlanks(e.Description) + std::string(24, ' ');
    e.Retail = 1230;
    e.Category = 3;
    z.Inventory.Set(1, e);
    e.Description = "GADGET" + std::string(24, ' ');
    e.Retail = 0;
    e.Category = 0;
    // Entry 20 lies on the second page, 16 to 30, in its fifth row.
    z.Inventory.Set(20, e);
    m.List.Set(1, PackLine("OLD", 2, 500, 1000));
  }
};

TEST_F(Zmr2InventoryPopup, FrameAndFirstPage) {
  // Enter moves from the quantity to the description field, where F5 opens the pop-up.
  ASSERT_FALSE(Edit("{Enter}{F5}"));
  EXPECT_EQ(con.Text(7, 12, 4), "\xc9\xcd\xcd\xcd");
  // The literal is split before "Cat" because a hex escape takes in every hex digit that follows,
  // and C and a are such digits.
  EXPECT_EQ(con.Text(7, 16, 53), std::string(40, '\xcd') +
                                     "\xb5Price\xc6\xcd\xb5"
                                     "Cat\xc6");
  EXPECT_EQ(con.Text(23, 15, 53),
            "\xb5Inventory List\xc6" + std::string(20, '\xcd') + "\xb5Up/Dn/Enter/Esc\xc6");
  EXPECT_EQ(con.Attr(7, 16), 47);
  EXPECT_EQ(con.Text(8, 14, 54), "1:    WIDGET------------------------       12.30    3 ");
  EXPECT_EQ(con.Attr(8, 20), attr::BlackOnGrey);  // the current entry
  EXPECT_EQ(con.Text(9, 14, 54), "2:    ------------------------------  ------------  --");
  EXPECT_EQ(con.Attr(9, 20), attr::Grey);
  EXPECT_EQ(con.Text(22, 14, 4), "15: ");
}

TEST_F(Zmr2InventoryPopup, EnterCopiesTheDescriptionAndRetailAndLeavesTheTotal) {
  ASSERT_FALSE(Edit("{Enter}{F5}{Enter}"));
  PackingLine l = m.List.Get(1);
  EXPECT_EQ(l.Description, PackLine("WIDGET").Description);
  EXPECT_EQ(l.Price, 1230);
  // Picking an entry does not recalculate: the total stays 10.00 until the quantity is confirmed,
  // and then becomes 2 x 12.30 = 24.60.
  EXPECT_EQ(l.Total, 1000);
  EXPECT_EQ(con.Text(8, 17, 36), "WIDGET" + std::string(30, '-'));
  EXPECT_EQ(con.Text(8, 55, 10), "     12.30");
  EXPECT_EQ(con.Text(9, 6, 5), "2:   ");  // the screen under the pop-up is back
  EXPECT_EQ(con.Cursor().row, 8);
  EXPECT_EQ(con.Cursor().col, 12);                      // in the quantity field again, after its 2
  ASSERT_TRUE(Edit("{Enter}{F5}{Enter}{Enter}{Esc}"));  // the quantity 2 confirmed
  EXPECT_EQ(m.List.Get(1).Total, 2460);
}

TEST_F(Zmr2InventoryPopup, PagesOfFifteenUpToEntry735) {
  ASSERT_FALSE(Edit("{Enter}{F5}{PgDn}"));
  EXPECT_EQ(con.Text(8, 14, 4), "16: ");
  EXPECT_EQ(con.Text(12, 14, 12), "20:   GADGET");
  EXPECT_EQ(con.Attr(8, 20), attr::BlackOnGrey);
  ASSERT_FALSE(Edit("{Enter}{F5}{PgDn}{PgUp}"));
  EXPECT_EQ(con.Text(8, 14, 4), "1:  ");
  EXPECT_EQ(con.Attr(22, 20), attr::BlackOnGrey);  // the last entry of the page
  EXPECT_EQ(ShortBeeps(), 0u);
  // Forty-eight PgDn lead from entry 1 to 721, the first of page 49. Fourteen Downs reach 735 and
  // the fifteenth beeps.
  ASSERT_FALSE(
      Edit("{Enter}{F5}{Up}{PgUp}" + Repeat("{PgDn}", 48) + Repeat("{Down}", 15) + "{PgDn}"));
  EXPECT_EQ(con.Text(22, 14, 4), "735:");
  EXPECT_EQ(con.Attr(22, 20), attr::BlackOnGrey);
  EXPECT_EQ(ShortBeeps(), 4u);  // Up and PgUp on entry 1, Down on 735, PgDn on page 49
  // The first Esc closes the pop-up without taking an entry, the second leaves the editor.
  ASSERT_TRUE(Edit("{Enter}{F5}{PgDn}{Down}{Esc}{Esc}"));
  EXPECT_EQ(m.List.Get(1).Description, PackLine("OLD").Description);
  EXPECT_EQ(m.List.Get(1).Price, 500);
}

TEST_F(Zmr2InventoryPopup, WithoutTheInventoryFileAMessage) {
  // The table still holds its entries; this flag alone makes F5 show the message.
  m.InventoryAvailable = false;
  ASSERT_FALSE(Edit("{Enter}{F5}"));
  EXPECT_TRUE(Shows(10, " Inventory File 'INVNTORY.DAT' Not Available: "));
  ASSERT_FALSE(Edit("{Enter}{F5}y"));
  EXPECT_EQ(con.Cursor().row, 8);
  EXPECT_EQ(con.Cursor().col, 17 + 3);  // the description field again
  EXPECT_TRUE(Shows(25, "F5 = SHOW INVENTORY LIST"));
}

}  // namespace
}  // namespace karv
