// The inventory printout's bytes and the sort by description.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "common/records/numbers.h"
#include "invpack/routines.h"
#include "invpack/zmr2.h"
#include "platform/fake/fake_machine.h"
#include "platform/text/text.h"
#include "tests/support/temp_dir.h"

namespace karv {
namespace {

// The page heading as laid out on paper, after the pitch code.
std::string Heading(const std::string& pitch) {
  // The pitch code counts as columns of the indent, so the title starts at the 33rd byte whatever
  // its length: 31 blanks follow the one-byte code and 26 the six-byte laser code.
  return pitch + std::string(33 - 1 - pitch.size(), ' ') + "INVENTORY LIST\r\n" + "\r\n" +
         std::string(13, ' ') + "DESCRIPTIONS" + std::string(14, ' ') + "WHOLESALE" +
         std::string(5, ' ') + "MKUP" + std::string(7, ' ') + "RETAIL" + std::string(4, ' ') +
         "CAT\r\n" + std::string(77, '=') + "\r\n" + "\r\n";
}

// Makes a different entry for each n, with prices in hundredths: item 3 costs 3.05 wholesale and
// 4.50 retail. The category runs from 0 to 10, so both one-digit and two-digit values get printed.
InventoryEntry Item(int n) {
  InventoryEntry e;
  e.Description = "ITEM " + std::to_string(n);
  // Descriptions are held at 30 characters padded with blanks; the printout shows that padding as
  // dashes.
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
  // Using the C library here keeps the expectation independent of the number formatting under
  // test. The widths add up to 77 columns, as wide as the heading's rule.
  std::snprintf(buf, sizeof buf, "%-4d: %s  $%9.2f     %4.2f%%  $%9.2f     %2d\r\n", n,
                desc.c_str(), (n * 100 + 5) / 100.0, 0.5, n * 1.5, n % 11);
  return buf;
}

// Shared state of the inventory print tests; z and con are built from fm, which therefore has to
// be declared first.
class Zmr2Print : public ::testing::Test {
 protected:
  FakeMachine fm;
  Zmr2 z{fm.machine};
  FakeConsole& con = fm.console;
  std::string printed() const { return fm.printers.Printed(1); }

  void Codes(const char* kind) {
    // Settings[86] selects the printer and SetupPrinter turns it into the codes in z, so a test
    // calls this before PrintInventory. An empty text gives the dot-matrix codes.
    z.Settings[86] = kind;
    zmr2::SetupPrinter(z);
  }
};

TEST_F(Zmr2Print, OneHundredElevenEntriesMakeTwoPages) {
  Codes("LPT1: = DOT MATRIX");
  for (int n = 1; n <= 111; ++n) z.Inventory.Set(n, Item(n));
  InventoryEntry odd;  // an empty entry with a large price: printed as numbers
  odd.Wholesale = 1234567;
  // Replaces the entry the loop has just stored, so the odd line stands between ordinary ones.
  z.Inventory.Set(2, odd);
  PrintInventory(z);

  std::string expected = Heading("\x12");
  // The two pages are not equally long: the first ends after 55 entries and the second holds 56.
  for (int n = 1; n <= 55; ++n)
    expected +=
        n == 2 ? "2   : ------------------------------  $12,345.67     0.00%  $     0.00      0\r\n"
               : ItemLine(n);
  expected += "\x0c\r\n" + Heading("\x12");
  for (int n = 56; n <= 111; ++n) expected += ItemLine(n);
  expected += "\x0c\r\n";
  EXPECT_EQ(printed(), expected);
  // Guards the helper itself: an amount that outgrew its column would make the line longer than 77
  // characters and its line end.
  EXPECT_EQ(ItemLine(111).size(), 77u + 2);
  ASSERT_EQ(fm.printers.jobs.size(), 1u);
  EXPECT_TRUE(fm.printers.jobs[0].finished);
}

// The initialisation made by the set-up goes out with the first printout, in its job.
TEST_F(Zmr2Print, LaserCodesShiftTheHeadingAndEject) {
  Codes("LPT1: = LASER");
  EXPECT_TRUE(fm.printers.jobs.empty());
  z.Inventory.Set(1, Item(1));
  PrintInventory(z);
  // Printed twice to show that the initialisation held back by the set-up is used up by the first
  // job and missing from the second.
  PrintInventory(z);
  const std::string list = Heading("\x1b(s10H") + ItemLine(1) + "\x1b&l0H\r\n";
  ASSERT_EQ(fm.printers.jobs.size(), 2u);
  EXPECT_EQ(fm.printers.jobs[0].bytes, kLaserInit + list);
  EXPECT_EQ(fm.printers.jobs[1].bytes, list);
}

TEST_F(Zmr2Print, EmptyListPrintsTheHeadingAlone) {
  Codes("");
  PrintInventory(z);
  // Unlike the packing list, an empty inventory still gives a page: the heading and the eject.
  EXPECT_EQ(printed(), Heading("\x12") + "\x0c\r\n");
}

TEST_F(Zmr2Print, EscStopsAfterTheCurrentLineOtherKeysAreDropped) {
  Codes("");
  for (int n = 1; n <= 5; ++n) z.Inventory.Set(n, Item(n));
  // Both keys are waiting before printing starts. They are read and dropped while the five lines
  // go out, which the empty key queue confirms.
  con.Type("ab");
  PrintInventory(z);
  EXPECT_EQ(printed(), Heading("\x12") + ItemLine(1) + ItemLine(2) + ItemLine(3) + ItemLine(4) +
                           ItemLine(5) + "\x0c\r\n");
  EXPECT_EQ(con.KeysLeft(), 0u);

  con.Type("{Esc}");
  PrintInventory(z);
  // The jobs were not cleared in between, so the stopped list is the second one.
  ASSERT_EQ(fm.printers.jobs.size(), 2u);
  EXPECT_EQ(fm.printers.jobs[1].bytes, Heading("\x12") + ItemLine(1) + "\x0c\r\n");
}

TEST_F(Zmr2Print, AnyStoredBytesPrint) {
  Codes("");
  InventoryEntry e;
  // The length is given because the text starts with a zero byte, at which a plain literal would
  // end. These four bytes go to the printer unchanged, and only the trailing blanks turn into
  // dashes.
  e.Description = std::string("\0\r\nX", 4) + std::string(26, ' ');
  e.Wholesale = INT32_MIN;
  e.MarkUp = std::nanf("");
  e.Retail = INT32_MAX;
  e.Category = -32768;
  z.Inventory.Set(1, e);
  PrintInventory(z);
  const std::string line = printed().substr(Heading("\x12").size());
  // Numbers too wide for their column get a % in front and are printed whole, pushing the rest of
  // the line to the right: INT32_MIN hundredths are -21,474,836.48. The % after NAN is the
  // column's own percent sign.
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
  // Answers the wait that follows the message after sorting; with no key left the fake console
  // would throw KeysExhausted.
  con.Type("y");
  SortInventory(z);
  // The order is that of the byte values: blank 32, digit 57, capital A 65, small a 97, p 112.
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
  // The priced entry may land anywhere among the empty ones, but it has to come after the five
  // described entries and keep its price. A lost price leaves 0 here and fails as well.
  EXPECT_GT(priced_at, 5);
  EXPECT_EQ(fm.speaker.tones, (std::vector<std::pair<int, int>>{{400, 1}, {600, 1}, {810, 1}}));
}

// Described entries come first in ascending unsigned byte order whatever their first
// byte (code page 437 letters above 127 included), a description of code 127 alone
// stays, and every empty entry goes last: saved, the file ends with the last one.
TEST_F(Zmr2Print, SortPutsEveryDescribedEntryBeforeTheEmptyOnes) {
  test::TempDir dir;
  // Two literals are split after their escape because b and e are hex digits and would be taken
  // into it. The list mixes eight described entries with three empty ones.
  const std::string in[] = {"\xe0 alpha",
                            "",
                            "\x9a"
                            "ber",
                            "a",
                            "\x80",
                            " blank first",
                            "",
                            "\x7f",
                            "1",
                            "A",
                            ""};
  for (int n = 1; n <= 11; ++n) {
    z.Inventory.SetDescription(n, in[n - 1]);
    InventoryEntry e = z.Inventory.Get(n);
    e.Wholesale = n;  // the tag that travels with the description
    z.Inventory.Set(n, e);
  }
  for (int n = 12; n <= kInventoryEntries; ++n) z.Inventory.SetDescription(n, "");
  con.Type("y");
  SortInventory(z);
  // The second value is the place the entry had before sorting. Compared as signed characters, the
  // three codes from 128 up would come before the blank.
  const std::pair<std::string, int> expected[] = {
      {" blank first", 6},
      {"1", 9},
      {"A", 10},
      {"a", 4},
      {"\x7f", 8},
      {"\x80", 5},
      {"\x9a"
       "ber",
       3},
      {"\xe0 alpha", 1},
  };
  for (int n = 1; n <= 8; ++n) {
    EXPECT_EQ(TrimRight(z.Inventory.Description(n)), expected[n - 1].first) << n;
    EXPECT_EQ(z.Inventory.Get(n).Wholesale, expected[n - 1].second) << n;
  }
  for (int n = 9; n <= kInventoryEntries; ++n)
    ASSERT_EQ(z.Inventory.Description(n), std::string(30, ' ')) << n;
  ASSERT_EQ(SaveInventory(z.Inventory), 0);
  // The three empty entries carry prices from the loop above and still add nothing to the file:
  // eight records for eight descriptions.
  EXPECT_EQ(std::filesystem::file_size(kInventoryFile), 8u * kInventoryRecordSize);
}

TEST_F(Zmr2Print, SortTellsWhenDone) {
  // The sort is finished before a key is asked for, so running out of keys leaves its message on
  // the screen.
  EXPECT_THROW(SortInventory(z), KeysExhausted);
  EXPECT_NE(con.Row(22).find(" FILE HAS BEEN SORTED: "), std::string::npos);
}

// Runs the printing through InventoryManager, which reads the list from the inventory file. Where
// a test saves none, the list is empty.
class Zmr2PrintMenu : public Zmr2Print {
 protected:
  test::TempDir dir;
};

TEST_F(Zmr2PrintMenu, MenuPrintsOnlyWhenTheQuestionIsNotEscaped) {
  Codes("");
  // Esc at the question after p returns to the menu; q and the second Esc then leave it, so this
  // call ends without an exception.
  con.Type("p{Esc}q{Esc}");
  InventoryManager(z);
  EXPECT_EQ(printed(), "");

  con.Type("p{Enter}");
  // After printing the menu waits for the next key, so the exception is the expected way out of
  // the call.
  EXPECT_THROW(InventoryManager(z), KeysExhausted);
  EXPECT_EQ(printed(), Heading("\x12") + "\x0c\r\n");
  ASSERT_EQ(fm.printers.jobs.size(), 1u);
  EXPECT_TRUE(fm.printers.jobs[0].finished);
}

TEST_F(Zmr2PrintMenu, FailedPrintingIsReportedWithTheReason) {
  Codes("");
  fm.printers.failWith = "lp exited with status 1";
  con.Type("p{Enter}");
  EXPECT_THROW(InventoryManager(z), KeysExhausted);
  // The whole screen is searched, for the general message and for the reason handed on by the
  // printer.
  EXPECT_NE(con.Dump().find("PRINTER LPT1: ERROR - THE LIST WAS NOT PRINTED"), std::string::npos)
      << con.Dump();
  EXPECT_NE(con.Dump().find("lp exited with status 1"), std::string::npos);
  EXPECT_EQ(fm.speaker.tones.back(), std::make_pair(55, 5));
}

// Esc, Esc and "e" typed while a slow print command runs: the first Esc stops the list
// between lines, the others are dropped, and the menu waits for a fresh key.
TEST_F(Zmr2PrintMenu, KeysTypedWhilePrintingAnswerNothing) {
  Codes("");
  InventoryTable list;
  for (int n = 1; n <= 5; ++n) list.Set(n, Item(n));
  // The list goes into the file and not into z.Inventory, because InventoryManager loads it from
  // there.
  ASSERT_EQ(SaveInventory(list), 0);
  fm.printers.busyFinishes = 3;
  fm.printers.onWrite = [&](const FakePrintJob& job) {
    // The keys arrive while the job holds the first entry but not yet the second. The check for an
    // empty queue keeps a second set from being added to keys still unread.
    if (job.bytes.find("ITEM 1-") != std::string::npos && con.KeysLeft() == 0 &&
        job.bytes.find("ITEM 2-") == std::string::npos)
      con.Type("{Esc}{Esc}e");
  };
  con.Type("p{Enter}");
  EXPECT_THROW(InventoryManager(z), KeysExhausted);
  EXPECT_EQ(printed(), Heading("\x12") + ItemLine(1) + "\x0c\r\n");
  EXPECT_EQ(con.Dump().find("SAVE ENTRIES"), std::string::npos) << con.Dump();
  EXPECT_NE(con.Row(16).find("Enter The First 'LETTER' Of Your Selection"), std::string::npos);
}

// A print command that never ends: the program keeps watching, Esc asks, Y stops it,
// and the screen says how much was sent.
TEST_F(Zmr2PrintMenu, StuckPrintCommandIsStoppedAfterAsking) {
  Codes("");
  fm.printers.busyFinishes = -1;
  int polls = 0;
  // Called each time the program looks whether the print command has ended, also while the
  // question is open. The count therefore serves as a script: Esc at poll 1, a refusal at 3, Esc
  // again at 5 and the final y at 6.
  fm.printers.onBusy = [&] {
    ++polls;
    if (polls == 1) con.Type("{Esc}");
    if (polls == 3) {
      EXPECT_NE(con.Dump().find("STOP PRINTING? (Y/N):"), std::string::npos) << con.Dump();
      con.Type("x{Esc}");  // x beeps; Esc says no and the watch goes on
    }
    if (polls == 5) con.Type("{Esc}");
    if (polls == 6) con.Type("y");
  };
  con.Type("p{Enter}");
  EXPECT_THROW(InventoryManager(z), KeysExhausted);
  ASSERT_EQ(fm.printers.jobs.size(), 1u);
  // Stopping marks the job as abandoned; this command would never have finished by itself.
  EXPECT_TRUE(fm.printers.jobs[0].abandoned);
  // The command took all the bytes and just did not end, so both numbers are the same: 210 for the
  // heading and 3 for the eject make 213 OF 213.
  const size_t bytes = (Heading("\x12") + "\x0c\r\n").size();
  const std::string told = "PRINTER LPT1: PRINTING STOPPED - " + std::to_string(bytes) + " OF " +
                           std::to_string(bytes) + " BYTES WERE SENT";
  EXPECT_NE(con.Dump().find(told), std::string::npos) << con.Dump();
  // Makes sure the script got as far as the y.
  EXPECT_GE(polls, 6);
}

}  // namespace
}  // namespace karv
