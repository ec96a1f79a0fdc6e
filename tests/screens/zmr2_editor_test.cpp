// The inventory manager's list editor and menu on the fake machine.
#include <gtest/gtest.h>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>

#include "common/records/numbers.h"
#include "invpack/zmr2.h"
#include "platform/fake/fake_machine.h"
#include "platform/text/text.h"
#include "tests/support/faults.h"
#include "tests/support/key_run.h"
#include "tests/support/key_scripts.h"
#include "tests/support/temp_dir.h"

namespace karv {
namespace {

using test::ReadFileBytes;
using test::TempDir;

std::string Repeat(const std::string& keys, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += keys;
  return s;
}

class Zmr2Editor : public ::testing::Test {
 protected:
  FakeMachine fm;
  Zmr2 z{fm.machine};
  FakeConsole& con = fm.console;

  // Runs the editor over the keys; they end it (Esc) or run dry (false).
  bool Edit(const std::string& keys) {
    return test::TypeAndRun(con, keys, [&] { InventoryEditor(z); });
  }
  void Fill() {
    for (int n = 1; n <= kInventoryEntries; ++n) {
      InventoryEntry e;
      e.Description = "ITEM " + std::to_string(n);
      e.Description.resize(30, ' ');
      e.Wholesale = n;
      z.Inventory.Set(n, e);
    }
  }
  size_t ShortBeeps() const {
    size_t n = 0;
    for (auto t : fm.speaker.tones) n += t == std::make_pair(100, 1);
    return n;
  }
};

TEST_F(Zmr2Editor, ScreenAndTemplate) {
  InventoryEntry e;
  e.Description = "BOLTS" + std::string(25, ' ');
  e.Wholesale = 123456;
  e.MarkUp = 0.25f;
  e.Retail = 154320;
  e.Category = 7;
  z.Inventory.Set(2, e);
  ASSERT_FALSE(Edit(""));
  EXPECT_EQ(con.Text(6, 5, 71),
            "      Description                     Wholesale  MkUp     Retail   Cat ");
  EXPECT_EQ(con.Attr(6, 5), attr::BlackOnGrey);
  EXPECT_EQ(con.At(7, 5).ch, 223);
  EXPECT_EQ(con.Text(8, 6, 69),
            "1:  ------------------------------  $---------  ----%  $---------  --");
  EXPECT_EQ(con.Attr(8, 6), attr::Grey);
  EXPECT_EQ(con.Text(9, 6, 69),
            "2:  BOLTS-------------------------  $ 1,234.56  0.25%  $ 1,543.20  7-");
  EXPECT_EQ(con.Attr(9, 10), attr::Yellow);
  EXPECT_EQ(con.Attr(9, 43), attr::Yellow);
  EXPECT_EQ(con.Text(22, 6, 4), "15: ");
  EXPECT_EQ(con.Text(25, 1, 15), " \x18\x19/PgUp/PgDn \xb3");
  EXPECT_EQ(con.Text(25, 25, 31), "INSERT: Alt+I     DELETE: Alt+D");
  EXPECT_EQ(con.Text(25, 69, 12), " ESC = EXIT ");
  // The description field of entry 1 is being edited.
  EXPECT_EQ(con.Cursor().row, 8);
  EXPECT_EQ(con.Cursor().col, 10);
}

TEST_F(Zmr2Editor, RetailIsWorkedOutFromWholesaleAndMarkUp) {
  ASSERT_TRUE(
      Edit("WIDGET{Enter}10{Enter}0.5{Enter}3{Enter}"
           "NUT{Enter}2.5{Enter}{Enter}{Enter}{Esc}"));
  const InventoryEntry a = z.Inventory.Get(1);
  EXPECT_EQ(a.Wholesale, 1000);
  EXPECT_EQ(a.MarkUp, 0.5f);
  EXPECT_EQ(a.Retail, 1500);
  EXPECT_EQ(a.Category, 3);
  EXPECT_EQ(con.Text(8, 43, 9), "    10.00");
  EXPECT_EQ(con.Text(8, 54, 4), "0.50");
  EXPECT_EQ(con.Text(8, 62, 9), "    15.00");
  const InventoryEntry b = z.Inventory.Get(2);  // no mark-up: retail is the wholesale price
  EXPECT_EQ(b.Wholesale, 250);
  EXPECT_EQ(b.MarkUp, 0.0f);
  EXPECT_EQ(b.Retail, 250);
  EXPECT_EQ(b.Category, 0);
  EXPECT_EQ(TrimRight(b.Description), "NUT");
}

TEST_F(Zmr2Editor, TooLongRetailShowsTheMessage) {
  ASSERT_FALSE(Edit("X{Enter}99999.99{Enter}.01{Enter}"));
  EXPECT_NE(con.Row(23).find("CALCULATED RETAIL VALUE IS TOO LONG FOR FIELD LENGTH:"),
            std::string::npos);
}

TEST_F(Zmr2Editor, TooLongRetailGoesBackToTheMarkUp) {
  // After the message the mark-up is edited again: cleared, the retail then fits.
  ASSERT_TRUE(Edit("X{Enter}99999.99{Enter}.01{Enter}y{Home}{CtrlEnd}{Enter}{Esc}"));
  const InventoryEntry e = z.Inventory.Get(1);
  EXPECT_EQ(e.Wholesale, 9999999);
  EXPECT_EQ(e.MarkUp, 0.0f);
  EXPECT_EQ(e.Retail, 9999999);
}

TEST_F(Zmr2Editor, OutOfRangeNumbersAreRefused) {
  // wholesale 100000 refused, then 5; mark-up 10 refused, then 1; category 11, then 10
  ASSERT_TRUE(
      Edit("X{Enter}100000{Enter}{Home}{CtrlEnd}5{Enter}"
           "10{Enter}{Backspace}{Backspace}1{Enter}"
           "11{Enter}{Backspace}0{Enter}{Esc}"));
  const InventoryEntry e = z.Inventory.Get(1);
  EXPECT_EQ(e.Wholesale, 500);
  EXPECT_EQ(e.MarkUp, 1.0f);
  EXPECT_EQ(e.Retail, 1000);
  EXPECT_EQ(e.Category, 10);
  EXPECT_EQ(ShortBeeps(), 3u);
}

TEST_F(Zmr2Editor, ValuesThePictureCannotShowAreRefused) {
  // -10000 would show as "%-10000.00" and be stored as 0
  ASSERT_TRUE(Edit("X{Enter}-10000{Enter}{Backspace}{Enter}{Esc}"));
  EXPECT_EQ(z.Inventory.Get(1).Wholesale, -100000);
  EXPECT_EQ(ShortBeeps(), 1u);
}

TEST_F(Zmr2Editor, LeavingThePriceFieldsKeepsRetailInStep) {
  InventoryEntry e;
  e.Description = "OLD" + std::string(27, ' ');
  e.Wholesale = 1000;
  e.MarkUp = 0.5f;
  e.Retail = 1500;
  z.Inventory.Set(1, e);
  ASSERT_TRUE(Edit("{Enter}{Home}{CtrlEnd}20{Esc}"));
  EXPECT_EQ(z.Inventory.Get(1).Wholesale, 2000);
  EXPECT_EQ(z.Inventory.Get(1).Retail, 3000);
}

TEST_F(Zmr2Editor, UpFromWholesaleEditsTheDescriptionWithoutTheHint) {
  ASSERT_FALSE(Edit("X{Enter}{Up}"));
  EXPECT_EQ(con.Text(25, 25, 35), std::string(35, ' '));
  EXPECT_EQ(con.Cursor().row, 8);
  EXPECT_EQ(con.Cursor().col, 11);
  // Moving on from there is a fresh entry: the hint is back.
  ASSERT_FALSE(Edit("X{Enter}{Up}{Down}"));
  EXPECT_EQ(con.Text(25, 25, 31), "INSERT: Alt+I     DELETE: Alt+D");
  EXPECT_EQ(con.Cursor().row, 9);
}

TEST_F(Zmr2Editor, AltIOnEntryOneMovesEveryEntryDown) {
  Fill();
  ASSERT_TRUE(Edit("{Alt+I}y{Esc}"));
  EXPECT_EQ(z.Inventory.Get(1).Wholesale, 0);
  EXPECT_EQ(z.Inventory.Description(1), std::string(30, ' '));
  EXPECT_EQ(z.Inventory.Get(2).Wholesale, 1);
  EXPECT_EQ(z.Inventory.Get(735).Wholesale, 734);
  EXPECT_EQ(con.Text(9, 10, 6), "ITEM 1");
}

TEST_F(Zmr2Editor, AltIAnsweredNKeepsTheTable) {
  Fill();
  ASSERT_FALSE(Edit("{Alt+I}"));
  EXPECT_NE(con.Row(6).find("INSERT LINE: ENTRY 735 WILL BE LOST: OK? (Y/N):"), std::string::npos);
  ASSERT_TRUE(Edit("{Alt+I}n{Esc}"));
  EXPECT_EQ(z.Inventory.Get(1).Wholesale, 1);
  EXPECT_EQ(z.Inventory.Get(735).Wholesale, 735);
}

// Insert and delete take only their answers: Y and Enter act, N and Esc do nothing, and
// any other key beeps and is asked again.
TEST_F(Zmr2Editor, InsertAndDeleteTakeOnlyTheirAnswers) {
  for (const char* key : {"{Alt+I}", "{Alt+D}"}) {
    for (const test::YesNoAnswer& c : test::kYesNoAnswers) {
      FakeMachine m;
      Zmr2 zz{m.machine};
      for (int n = 1; n <= kInventoryEntries; ++n) zz.Inventory.SetDescription(n, "ITEM");
      zz.Inventory.SetDescription(2, "SECOND");
      m.console.Type(std::string("{Down}") + key + c.keys + "{Esc}");
      InventoryEditor(zz);
      const std::string second = TrimRight(zz.Inventory.Description(2));
      const bool inserted = second.empty(), deleted = second == "ITEM";
      EXPECT_EQ(std::string(key) == "{Alt+I}" ? inserted : deleted, c.yes) << key << c.keys;
      EXPECT_EQ(inserted || deleted, c.yes) << key << c.keys;
      EXPECT_EQ(m.speaker.tones.size(), 1 + c.extraBeeps) << key << c.keys;
    }
  }
}

TEST_F(Zmr2Editor, PageMovement) {
  struct Case {
    std::string keys;
    int row;         // cursor row of the edited entry
    const char* at;  // entry number shown on row 8
  } cases[] = {
      {"{PgDn}{PgDn}" + Repeat("{Down}", 15), 8, "46: "},            // Down from entry 45
      {"{PgDn}{PgDn}" + Repeat("{Down}", 15) + "{Up}", 22, "31: "},  // Up from entry 46
      {"{PgDn}{Up}", 22, "1:  "},                                    // Up from 16
      {Repeat("{PgDn}", 48), 8, "721:"},                             // page 49
      {Repeat("{PgDn}", 49) + "{PgDn}", 8, "721:"},                  // no page 50
      {Repeat("{PgDn}", 48) + Repeat("{Down}", 15), 22, "721:"},     // no entry 736
      {"{Up}{PgUp}", 8, "1:  "},                                     // nothing before 1
      {"{Enter}{Enter}{Enter}{Enter}", 9, "1:  "},                   // the number fields
  };
  for (const auto& c : cases) {
    FakeMachine m;
    Zmr2 zz{m.machine};
    m.console.Type(c.keys);
    EXPECT_THROW(InventoryEditor(zz), KeysExhausted);
    EXPECT_EQ(m.console.Cursor().row, c.row) << c.keys;
    EXPECT_EQ(m.console.Text(8, 6, 4), c.at) << c.keys;
    EXPECT_EQ(m.console.Cursor().col, 10) << c.keys;
  }
  // Down from entry 45 draws page 4; entry 45 itself is on row 22 of page 3.
  ASSERT_FALSE(Edit("{PgDn}{PgDn}" + Repeat("{Down}", 14)));
  EXPECT_EQ(con.Text(22, 6, 4), "45: ");
  EXPECT_EQ(con.Cursor().row, 22);
}

TEST_F(Zmr2Editor, MovesBeyondTheEndsBeep) {
  ASSERT_TRUE(Edit("{Up}{PgUp}{Esc}"));
  EXPECT_EQ(ShortBeeps(), 2u);
  ASSERT_TRUE(Edit(Repeat("{PgDn}", 48) + Repeat("{Down}", 14) + "{Down}{PgDn}{Esc}"));
  EXPECT_EQ(ShortBeeps(), 4u);
}

TEST_F(Zmr2Editor, LastEntryStaysAfterItsFields) {
  ASSERT_FALSE(
      Edit(Repeat("{PgDn}", 48) + Repeat("{Down}", 14) + "LAST{Enter}1{Enter}{Enter}{Enter}"));
  EXPECT_EQ(con.Cursor().row, 22);
  EXPECT_EQ(con.Text(22, 6, 4), "735:");
  EXPECT_EQ(TrimRight(z.Inventory.Description(735)), "LAST");
}

// Values from a foreign or damaged file stay inside their fields: the screen outside
// the five fields of the row is the screen of an empty row, cell for cell.
TEST_F(Zmr2Editor, ForeignValuesAreShownCutToTheirFields) {
  FakeMachine blank;
  Zmr2 plain{blank.machine};
  blank.console.Type("");
  EXPECT_THROW(InventoryEditor(plain), KeysExhausted);

  InventoryEntry e;
  e.Description = std::string("\0\r\n\x1b\xff", 5) + std::string(25, 'Z');
  e.Wholesale = std::numeric_limits<int32_t>::max();  // 21,474,836.47
  e.MarkUp = 1e30f;
  e.Retail = std::numeric_limits<int32_t>::max();
  e.Category = std::numeric_limits<int16_t>::max();
  z.Inventory.Set(1, e);
  e.MarkUp = std::numeric_limits<float>::infinity();
  z.Inventory.Set(2, e);
  e.MarkUp = std::nanf("");
  e.Wholesale = 99999999;  // 999,999.99
  z.Inventory.Set(3, e);
  ASSERT_FALSE(Edit(""));

  auto inField = [](int row, int col) {
    if (row < 8 || row > 10) return false;
    return (col >= 10 && col < 40) || (col >= 43 && col < 52) || (col >= 54 && col < 58) ||
           (col >= 62 && col < 71) || (col >= 73 && col < 75);
  };
  for (int row = 1; row <= kScreenRows; ++row)
    for (int col = 1; col <= kScreenCols; ++col)
      if (!inField(row, col)) {
        ASSERT_EQ(con.At(row, col).ch, blank.console.At(row, col).ch) << row << "," << col;
        ASSERT_EQ(con.Attr(row, col), blank.console.Attr(row, col)) << row << "," << col;
      }
  EXPECT_EQ(con.Text(8, 43, 9), "%21,474,8");
  EXPECT_EQ(con.Text(8, 54, 4), "%100");
  EXPECT_EQ(con.Text(8, 62, 9), "%21,474,8");
  EXPECT_EQ(con.Text(8, 73, 2), "32");
  EXPECT_EQ(con.Text(9, 54, 4), "%INF");
  EXPECT_EQ(con.Text(10, 43, 9), "%999,999.");
  EXPECT_EQ(con.Text(10, 54, 4), "----");  // a mark-up that is not a number is not shown
}

// Fields left as they were shown keep what the file held, whatever key leaves them;
// the limits are for what is typed.
TEST_F(Zmr2Editor, UnchangedForeignValuesAreKept) {
  InventoryEntry e;
  e.Description = "FOREIGN" + std::string(23, ' ');
  e.Wholesale = std::numeric_limits<int32_t>::max();
  e.MarkUp = 1e30f;
  e.Retail = 1234;
  e.Category = 99;
  z.Inventory.Set(1, e);
  auto same = [&](const char* keys) {
    const InventoryEntry b = z.Inventory.Get(1);
    EXPECT_EQ(b.Wholesale, e.Wholesale) << keys;
    EXPECT_EQ(b.MarkUp, e.MarkUp) << keys;
    EXPECT_EQ(b.Retail, e.Retail) << keys;
    EXPECT_EQ(b.Category, e.Category) << keys;
  };
  // Enter through the wholesale price, Esc out of the mark-up.
  ASSERT_TRUE(Edit("{Enter}{Enter}{Esc}"));
  same("{Enter}{Enter}{Esc}");
  EXPECT_EQ(ShortBeeps(), 0u);
  // Enter through both: the retail price does not fit and the mark-up comes back.
  ASSERT_FALSE(Edit("{Enter}{Enter}{Enter}"));
  EXPECT_NE(con.Row(23).find("CALCULATED RETAIL VALUE IS TOO LONG FOR FIELD LENGTH:"),
            std::string::npos);
  ASSERT_TRUE(Edit("y{F10}"));
  same("{Enter}{Enter}{Enter}y{F10}");
  // An unchanged category of 99 passes; typing 99 is refused.
  e.Wholesale = 100;
  e.MarkUp = 0;
  e.Retail = 100;
  z.Inventory.Set(1, e);
  ASSERT_TRUE(Edit("{Enter}{Enter}{Enter}{Enter}{Up}{Up}{Esc}"));
  same("category passed");
  fm.speaker.tones.clear();
  ASSERT_FALSE(Edit("{Enter}{Enter}{Enter}{Backspace}{Backspace}11{Enter}"));
  EXPECT_EQ(ShortBeeps(), 1u);
}

// After the retail price did not fit, leaving the row by any key puts back the wholesale
// price and mark-up it had when it was entered, so that the three always agree.
TEST_F(Zmr2Editor, LeavingARowWhoseRetailDidNotFitPutsItsPricesBack) {
  for (const char* leave :
       {"{Esc}", "{F1}", "{Up}{Up}{Down}{Esc}", "{Up}{Up}{PgDn}{Esc}", "{Up}{Up}{Alt+I}y{Esc}"}) {
    FakeMachine m;
    Zmr2 zz{m.machine};
    InventoryEntry e;
    e.Description = "ROW" + std::string(27, ' ');
    e.Wholesale = 1000;
    e.MarkUp = 0.5f;
    e.Retail = 1500;
    zz.Inventory.Set(1, e);
    m.console.Type(std::string("{Enter}{Home}{CtrlEnd}66666.67{Enter}{Enter}y") + leave);
    InventoryEditor(zz);
    const InventoryEntry& b =
        zz.Inventory.Get(TrimRight(zz.Inventory.Description(1)).empty() ? 2 : 1);
    EXPECT_EQ(b.Wholesale, 1000) << leave;
    EXPECT_EQ(b.MarkUp, 0.5f) << leave;
    EXPECT_EQ(b.Retail, 1500) << leave;
  }
  // Mended in the row, the new prices stay.
  ASSERT_TRUE(
      Edit("{Enter}66666.67{Enter}.5{Enter}y{Up}{Home}{CtrlEnd}66666.66{Enter}{Enter}{Esc}"));
  EXPECT_EQ(z.Inventory.Get(1).Wholesale, 6666666);
  EXPECT_EQ(z.Inventory.Get(1).Retail, 9999999);
}

// Retail prices in exact decimal, halves away from zero, through the editor.
TEST_F(Zmr2Editor, RetailPricesInExactDecimal) {
  struct Case {
    const char* wholesale;
    const char* markUp;
    const char* fraction;
    int32_t wholesaleCents;
    std::optional<int32_t> retail;  // cents; nothing: it does not fit
    const char* shown;              // the retail column
  };
  const Case cases[] = {
      {"1.15", ".5", ".", 115, 173, "     1.73"},     // 1.725
      {"0.05", ".7", ".", 5, 9, "     0.09"},         // 0.085
      {"0.01", ".5", ".", 1, 2, "     0.02"},         // 0.015
      {"0.03", ".5", ".", 3, 5, "     0.05"},         // 0.045
      {"-1.15", ".5", ".", -115, -173, "    -1.73"},  // a negative half goes down
      {"0.05", "-.7", ".", 5, 2, "     0.02"},        // 0.015: a negative mark-up
      {"-9999.99", "", ".", -999999, -999999, "-9,999.99"},
      {"99999.99", "", ".", 9999999, 9999999, "99,999.99"},
      {"66666.66", ".5", ".", 6666666, 9999999, "99,999.99"},
      {"66666.67", ".5", ".", 6666667, std::nullopt, ""},  // 100000.005
      {"99999.99", ".01", ".", 9999999, std::nullopt, ""},
      {"12,50", ",5", ",", 1250, 1875, "    18.75"},  // "," as the fraction
      {"12,50", ".5", ".", 1250, 1875, "    18.75"},
  };
  for (const Case& c : cases) {
    FakeMachine m;
    Zmr2 zz{m.machine};
    zz.FractionSymbol = c.fraction;
    m.console.Type(std::string("X{Enter}") + c.wholesale + "{Enter}" + c.markUp + "{Enter}");
    EXPECT_THROW(InventoryEditor(zz), KeysExhausted);
    const InventoryEntry e = zz.Inventory.Get(1);
    EXPECT_EQ(e.Wholesale, c.wholesaleCents) << c.wholesale << " at " << c.markUp;
    if (!c.retail) {
      EXPECT_NE(m.console.Row(23).find("TOO LONG FOR FIELD LENGTH"), std::string::npos);
      EXPECT_EQ(e.Retail, 0) << c.wholesale << " at " << c.markUp;
    } else {
      EXPECT_EQ(e.Retail, *c.retail) << c.wholesale << " at " << c.markUp;
      EXPECT_EQ(m.console.Text(8, 62, 9), c.shown) << c.wholesale << " at " << c.markUp;
    }
  }
}

// --- The menu ------------------------------------------------------------------------

class Zmr2Menu : public Zmr2Editor {
 protected:
  TempDir dir;
};

TEST_F(Zmr2Menu, MenuScreen) {
  con.Type("x");
  EXPECT_THROW(InventoryManager(z), KeysExhausted);
  EXPECT_NE(con.Row(3).find("INVENTORY MANAGER FOR KARV-PLUS(+)"), std::string::npos);
  EXPECT_EQ(con.Text(8, CentreColumn(43), 43), "EDIT  - Create Or Change The Inventory List");
  EXPECT_EQ(con.Attr(8, CentreColumn(43)), attr::Yellow);
  EXPECT_EQ(con.Text(25, 1, 80), " ESC = QUIT \xb3" + std::string(54, ' ') + "\xb3 F10 = QUIT ");
  EXPECT_EQ(ShortBeeps(), 1u);  // x is not a selection
}

// The save question takes only its answers: Y and Enter save, N and Esc leave without
// saving, and any other key beeps and is asked again.
TEST_F(Zmr2Menu, SaveQuestionTakesOnlyItsAnswers) {
  for (const test::YesNoAnswer& c : test::kYesNoAnswers) {
    std::filesystem::remove(kInventoryFile);
    fm.speaker.tones.clear();
    con.Type(std::string("eWIDGET{Esc}q") + c.keys);
    InventoryManager(z);
    EXPECT_EQ(std::filesystem::exists(kInventoryFile), c.yes) << c.keys;
    EXPECT_EQ(ShortBeeps(), 1 + c.extraBeeps) << c.keys;  // the question's own beep first
    EXPECT_NE(con.Row(22).find("LOADING RECONFIGURE MODULE"), std::string::npos) << c.keys;
  }
  EXPECT_EQ(con.Text(22, CentreColumn(46), 7), "STANDBY");
  EXPECT_FALSE(con.Cursor().visible);
  // A key that is no answer leaves the question up.
  con.Type("q{Down}");
  EXPECT_THROW(InventoryManager(z), KeysExhausted);
  EXPECT_NE(con.Row(22).find(" SAVE ENTRIES TO THE INVENTORY FILE? (Y/N): "), std::string::npos);
}

TEST_F(Zmr2Menu, SaveQuestionWithEnterSaves) {
  con.Type("eWIDGET{Enter}10{Enter}.5{Enter}2{Enter}{F10}{F10}{Enter}");
  InventoryManager(z);
  const std::string bytes = ReadFileBytes(kInventoryFile);
  ASSERT_EQ(bytes.size(), 44u);
  EXPECT_EQ(bytes.substr(0, 30), "WIDGET" + std::string(24, ' '));
  EXPECT_EQ(bytes.substr(30), std::string("\xe8\x03\0\0\0\0\0\x3f\xdc\x05\0\0\x02\0", 14));
}

TEST_F(Zmr2Menu, LoadsTheFileAndSavesItBack) {
  InventoryTable t;
  t.SetDescription(3, "THIRD");
  ASSERT_EQ(SaveInventory(t), 0);
  con.Type("{F1}{Up}eX{Esc}qy");  // F1 and Up show the menu again
  InventoryManager(z);
  const std::string bytes = ReadFileBytes(kInventoryFile);
  ASSERT_EQ(bytes.size(), 132u);
  EXPECT_EQ(bytes.substr(0, 1), "X");
  EXPECT_EQ(bytes.substr(88, 5), "THIRD");
}

TEST_F(Zmr2Menu, FailedSaveKeepsTheTableAndReturnsToTheMenu) {
  test::ScopedFaults full(test::FailOn(sys::Call::Write, kInventoryFile, ENOSPC));
  test::WriteFileBytes(kInventoryFile, "");
  con.Type("eWIDGET{Esc}qy");
  EXPECT_THROW(InventoryManager(z), KeysExhausted);
  EXPECT_NE(con.Row(22).find("INVNTORY.DAT NOT SAVED"), std::string::npos);
  EXPECT_EQ(TrimRight(z.Inventory.Description(1)), "WIDGET");
  // Closing the message leads back to the menu, not on to the reconfigure program.
  con.Type("eWIDGET{Esc}qyy");
  EXPECT_THROW(InventoryManager(z), KeysExhausted);
  EXPECT_NE(con.Row(16).find("Enter The First 'LETTER'"), std::string::npos);
  EXPECT_EQ(con.Row(22).find("STANDBY"), std::string::npos);
  EXPECT_EQ(TrimRight(z.Inventory.Description(1)), "WIDGET");
  EXPECT_EQ(test::ReadFileBytes(kInventoryFile), "");
}

}  // namespace
}  // namespace karv
