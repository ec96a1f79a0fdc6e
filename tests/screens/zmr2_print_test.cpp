// The inventory printout's bytes and the sort by description.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "common/text/text.h"
#include "invpack/numbers.h"
#include "invpack/routines.h"
#include "invpack/zmr2.h"
#include "platform/fake/fake_machine.h"
#include "tests/support/temp_dir.h"

namespace karv {
namespace {

// The page heading as laid out on paper, after the pitch code.
std::string Heading(const std::string& pitch) {
  return pitch + std::string(33 - 1 - pitch.size(), ' ') + "INVENTORY LIST\r\n" + "\r\n" +
         std::string(13, ' ') + "DESCRIPTIONS" + std::string(14, ' ') + "WHOLESALE" +
         std::string(5, ' ') + "MKUP" + std::string(7, ' ') + "RETAIL" + std::string(4, ' ') +
         "CAT\r\n" + std::string(77, '=') + "\r\n" + "\r\n";
}

InventoryEntry Item(int n) {
  InventoryEntry e;
  e.Description = "ITEM " + std::to_string(n);
  e.Description.resize(30, ' ');
  e.Wholesale = n * 100 + 5;
  e.MarkUp = 0.5f;
  e.Retail = n * 150;
  e.Category = static_cast<int16_t>(n % 11);
  return e;
}

// Entry lines of Item(n), written with printf's own formatting.
std::string ItemLine(int n) {
  std::string desc = "ITEM " + std::to_string(n);
  desc.resize(30, '-');
  char buf[128];
  std::snprintf(buf, sizeof buf, "%-4d: %s  $%9.2f     %4.2f%%  $%9.2f     %2d\r\n", n,
                desc.c_str(), (n * 100 + 5) / 100.0, 0.5, n * 1.5, n % 11);
  return buf;
}

class Zmr2Print : public ::testing::Test {
 protected:
  FakeMachine fm;
  Zmr2 z{fm.machine};
  FakeConsole& con = fm.console;
  const std::string& printed() const { return fm.printers.printed[1]; }

  void Codes(const char* kind) {
    z.Settings[86] = kind;
    SetupPrinter(z);
    fm.printers.printed[1].clear();
  }
};

TEST_F(Zmr2Print, OneHundredElevenEntriesMakeTwoPages) {
  Codes("LPT1: = DOT MATRIX");
  for (int n = 1; n <= 111; ++n) z.Inventory.Set(n, Item(n));
  InventoryEntry odd;  // an empty entry with a large price: printed as numbers
  odd.Wholesale = 1234567;
  z.Inventory.Set(2, odd);
  PrintInventory(z);

  std::string expected = Heading("\x12");
  for (int n = 1; n <= 55; ++n)
    expected +=
        n == 2 ? "2   : ------------------------------  $12,345.67     0.00%  $     0.00      0\r\n"
               : ItemLine(n);
  expected += "\x0c\r\n" + Heading("\x12");
  for (int n = 56; n <= 111; ++n) expected += ItemLine(n);
  expected += "\x0c\r\n";
  EXPECT_EQ(printed(), expected);
  EXPECT_EQ(ItemLine(111).size(), 77u + 2);
  EXPECT_EQ(fm.printers.jobsEnded[1], 1);
}

TEST_F(Zmr2Print, LaserCodesShiftTheHeadingAndEject) {
  Codes("LPT1: = LASER");
  z.Inventory.Set(1, Item(1));
  PrintInventory(z);
  EXPECT_EQ(printed(), Heading("\x1b(s10H") + ItemLine(1) + "\x1b&l0H\r\n");
}

TEST_F(Zmr2Print, EmptyListPrintsTheHeadingAlone) {
  Codes("");
  PrintInventory(z);
  EXPECT_EQ(printed(), Heading("\x12") + "\x0c\r\n");
}

TEST_F(Zmr2Print, EscStopsAfterTheCurrentLineOtherKeysAreDropped) {
  Codes("");
  for (int n = 1; n <= 5; ++n) z.Inventory.Set(n, Item(n));
  con.Type("ab");
  PrintInventory(z);
  EXPECT_EQ(printed(), Heading("\x12") + ItemLine(1) + ItemLine(2) + ItemLine(3) + ItemLine(4) +
                           ItemLine(5) + "\x0c\r\n");
  EXPECT_EQ(con.KeysLeft(), 0u);

  fm.printers.printed[1].clear();
  con.Type("{Esc}");
  PrintInventory(z);
  EXPECT_EQ(printed(), Heading("\x12") + ItemLine(1) + "\x0c\r\n");
}

TEST_F(Zmr2Print, AnyStoredBytesPrint) {
  Codes("");
  InventoryEntry e;
  e.Description = std::string("\0\r\nX", 4) + std::string(26, ' ');
  e.Wholesale = INT32_MIN;
  e.MarkUp = std::nanf("");
  e.Retail = INT32_MAX;
  e.Category = -32768;
  z.Inventory.Set(1, e);
  PrintInventory(z);
  const std::string line = printed().substr(Heading("\x12").size());
  EXPECT_EQ(line, "1   : " + std::string("\0\r\nX", 4) + std::string(26, '-') +
                      "  $%-21,474,836.48     %NAN%  $%21,474,836.47     %-32768\r\n\x0c\r\n");
}

TEST_F(Zmr2Print, SortPutsCapitalsFirstAndEmptyEntriesLast) {
  z.Inventory.SetDescription(1, "pear");
  z.Inventory.SetDescription(2, "Apple");
  InventoryEntry priced;  // empty, with a price
  priced.Wholesale = 777;
  z.Inventory.Set(3, priced);
  z.Inventory.SetDescription(4, "apple");
  z.Inventory.SetDescription(5, " zebra");
  z.Inventory.SetDescription(6, "9 volt");
  con.Type("y");
  SortInventory(z);
  EXPECT_EQ(TrimRight(z.Inventory.Description(1)), " zebra");
  EXPECT_EQ(TrimRight(z.Inventory.Description(2)), "9 volt");
  EXPECT_EQ(TrimRight(z.Inventory.Description(3)), "Apple");
  EXPECT_EQ(TrimRight(z.Inventory.Description(4)), "apple");
  EXPECT_EQ(TrimRight(z.Inventory.Description(5)), "pear");
  for (int n = 6; n <= kInventoryEntries; ++n)
    ASSERT_EQ(z.Inventory.Description(n), std::string(30, ' ')) << n;
  int priced_at = 0;
  for (int n = 1; n <= kInventoryEntries; ++n)
    if (z.Inventory.Get(n).Wholesale == 777) priced_at = n;
  EXPECT_GT(priced_at, 5);
  EXPECT_EQ(fm.speaker.tones, (std::vector<std::pair<int, int>>{{400, 1}, {600, 1}, {810, 1}}));
}

TEST_F(Zmr2Print, SortTellsWhenDone) {
  EXPECT_THROW(SortInventory(z), KeysExhausted);
  EXPECT_NE(con.Row(22).find(" FILE HAS BEEN SORTED: "), std::string::npos);
}

class Zmr2PrintMenu : public Zmr2Print {
 protected:
  test::TempDir dir;
};

TEST_F(Zmr2PrintMenu, MenuPrintsOnlyWhenTheQuestionIsNotEscaped) {
  Codes("");
  con.Type("p{Esc}q{Esc}");
  InventoryManager(z);
  EXPECT_EQ(printed(), "");

  con.Type("p{Enter}");
  EXPECT_THROW(InventoryManager(z), KeysExhausted);
  EXPECT_EQ(printed(), Heading("\x12") + "\x0c\r\n");
  EXPECT_EQ(fm.printers.jobsEnded[1], 1);
}

TEST_F(Zmr2PrintMenu, FailedPrintingIsReported) {
  Codes("");
  fm.printers.fail = true;
  con.Type("p{Enter}");
  EXPECT_THROW(InventoryManager(z), KeysExhausted);
  EXPECT_NE(con.Row(22).find("PRINTER LPT1: ERROR - THE LIST WAS NOT PRINTED:"), std::string::npos);
  EXPECT_EQ(fm.speaker.tones.back(), std::make_pair(55, 5));
}

}  // namespace
}  // namespace karv
