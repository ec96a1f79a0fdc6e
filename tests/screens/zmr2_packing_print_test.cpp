// The packing list's printout bytes and its print dialogue.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "invpack/packing.h"
#include "invpack/routines.h"
#include "platform/fake/fake_machine.h"
#include "tests/support/key_run.h"
#include "tests/support/packing_line.h"

namespace karv {
namespace {

using test::PackLine;

// Counts matches that may overlap, because the search resumes one character after the last hit,
// not behind the whole match.
size_t Count(const std::string& in, const std::string& what) {
  size_t n = 0;
  for (size_t at = in.find(what); at != std::string::npos; at = in.find(what, at + 1)) ++n;
  return n;
}

// The 12 heading lines as laid out on paper for the headings of Headed(): counts of
// blanks written out, after the dot-matrix pitch code and the date.
// The page number with its leading blank, right-aligned in 8.
std::string PageNumber(size_t page) {
  // The number may have at most eight digits: the blanks are counted by an unsigned subtraction
  // that would wrap round for a longer one.
  const std::string n = std::to_string(page);
  return std::string(8 - n.size(), ' ') + n;
}

// The caller works out titleIndent, since it depends on the title's length: a 56-character title
// gets 11 blanks, leaving 12 after it within the 79 columns of the underscore rule.
std::string Heading(int page, const std::string& title, int titleIndent) {
  const std::string pageText = PageNumber(page);
  // The pitch code stands in a literal of its own because a hex escape takes in the hex digits
  // that follow it, and the date begins with digits.
  return "\x12"
         "12/25/95" +
         std::string(22, ' ') + "ACME SUPPLY CO." + std::string(25, ' ') + "PAGE:" + pageText +
         "\r\n" + std::string(33, ' ') + "  12 Main St.\r\n" +  // leading blanks kept
         std::string(39, ' ') + "\r\n" +                        // an empty heading line
         std::string(39, ' ') + "X\r\n" + std::string(39, ' ') + "X\r\n" + std::string(39, ' ') +
         "X\r\n" + "\r\n" + std::string(titleIndent, ' ') + title + "\r\n" + "\r\n" +
         "Ref#    Quant" + std::string(15, ' ') + "Description" + std::string(16, ' ') +
         "Price Each" + std::string(9, ' ') + "Total\r\n" + std::string(79, '_') + "\r\n" +
         "   |\r\n";
}

// Shared state of the packing tests. PrintPackingList takes its settings from z and the list from
// m, and what it prints is recorded in fm.
class Zmr2PackingPrint : public ::testing::Test {
 protected:
  // Must stay declared before z and con, which are built from it; members are initialised in the
  // order of their declaration.
  FakeMachine fm;
  Zmr2 z{fm.machine};
  FakeConsole& con = fm.console;
  PackingModule m;

  Zmr2PackingPrint() {
    // A fixed date keeps the expected bytes independent of the clock.
    z.TodayText = "12/25/95";
    // The trailing blanks are there to be dropped in print, and the third heading is empty on
    // purpose: it still takes up its line on the paper.
    m.HeadingLines = {"ACME SUPPLY CO.  ", "  12 Main St.  ", "", "X", "X", "X"};
  }
  std::string printed() const { return fm.printers.Printed(1); }
  // Lines 1 to n described, one item each.
  void Fill(int n) {
    // Sets lines without clearing the others, so a test that fills a shorter list after a longer
    // one has to reset m.List first.
    for (int k = 1; k <= n; ++k) m.List.Set(k, PackLine("ITEM " + std::to_string(k)));
  }
};

TEST_F(Zmr2PackingPrint, HeadingTitleAndItemLines) {
  m.List.Set(1, PackLine("BOLTS", 3, 150, 450));
  m.List.Set(2, PackLine("  in boxes of ten"));             // a second line of the same item
  m.List.Set(4, PackLine("NUTS", 12.5f, 123450, 1543125));  // 1,234.50 x 12.5
  m.List.Set(5, PackLine("", 0, 0, 100000000));             // a total alone does not print
  m.List.Set(100, PackLine("SPARE", -2.75f, -100, -275));
  m.CustomerName = "ACME  ";
  PrintPackingList(z, m, "1", 1);

  // Sum of the totals: 450 + 1,543,125 + 100,000,000 - 275 hundredths.
  const std::string title = "Customer: ACME - PACKING LIST #1  TOTAL = $ 1,015,433.00";
  std::string expected = Heading(1, title, 11);
  expected +=
      "1  |        3   BOLTS..............................."
      "  $      1.50   $      4.50\r\n";
  // Without quantity and price the line ends after the description, which is filled with dots to
  // 36 columns: 17 characters and 19 dots here.
  expected += "2  |" + std::string(12, ' ') + "  in boxes of ten...................\r\n";
  expected += "3  |  \r\n";
  expected +=
      "4  |     12.5   NUTS................................"
      "  $  1,234.50   $ 15,431.25\r\n";
  expected += "5  |  \r\n";
  // The line number is left-aligned in three columns before the bar, so one digit is followed by
  // two blanks and two digits by one.
  for (int k = 6; k <= 48; ++k) expected += std::to_string(k) + (k < 10 ? "  |  \r\n" : " |  \r\n");
  // A page ends with the eject code on a line of its own, and the next heading sends the pitch
  // code and the date again.
  expected += "\x0c\r\n" + Heading(2, title, 11);
  for (int k = 49; k <= 96; ++k) {
    if (k == 100) continue;
    expected += std::to_string(k) + " |  \r\n";
  }
  expected += "\x0c\r\n" + Heading(3, title, 11);
  for (int k = 97; k <= 144; ++k) {
    // The quantity has one decimal. -2.75 lies exactly halfway and is expected as -2.7, where
    // printf would give -2.8; the total keeps its two decimals.
    if (k == 100) {
      expected +=
          "100|     -2.7   SPARE..............................."
          "  $     -1.00   $     -2.75\r\n";
    } else {
      expected += std::to_string(k) + (k < 100 ? " |  \r\n" : "|  \r\n");
    }
  }
  expected += "\x0c\r\n";
  EXPECT_EQ(printed(), expected);
  // The three pages go out as one job.
  ASSERT_EQ(fm.printers.jobs.size(), 1u);
  EXPECT_TRUE(fm.printers.jobs[0].finished);
}

TEST_F(Zmr2PackingPrint, PagesFollowTheLastDescriptionAndCopiesStartAtPageOne) {
  struct Case {
    int lastDescribed, copies;
    size_t pagesPerCopy;
  };
  // 48 and 49 lie on either side of a page's end, 0 prints nothing even for two copies, and 675
  // lines need 15 pages because 14 hold 672. The 675 case must stay last, since the checks after
  // the loop read its output.
  const Case cases[] = {{48, 1, 1}, {49, 1, 2}, {10, 3, 1}, {0, 2, 0}, {675, 2, 15}};
  for (const Case& c : cases) {
    m.List = PackingList();
    Fill(c.lastDescribed);
    // Empties the record so that the counts below belong to this case alone.
    fm.printers.jobs.clear();
    PrintPackingList(z, m, "7", c.copies);
    const std::string out = printed();
    EXPECT_EQ(Count(out, "\x0c\r\n"), c.pagesPerCopy * c.copies) << c.lastDescribed;
    // Page numbers restart with each copy, so three copies of one page show page 1 three times.
    EXPECT_EQ(Count(out, "PAGE:       1\r\n"), c.pagesPerCopy ? size_t(c.copies) : 0);
    if (c.pagesPerCopy > 1) {
      EXPECT_EQ(Count(out, "PAGE:" + PageNumber(c.pagesPerCopy) + "\r\n"), size_t(c.copies));
      // Numbers that ran on through the copies would show up here, as page 16 in the second copy
      // of the 15-page list.
      EXPECT_EQ(Count(out, "PAGE:" + PageNumber(c.pagesPerCopy + 1)), 0u);
    }
    // Pages are filled to 48 lines, past the last description too.
    const size_t items = Count(out, "|  ");
    // The heading's own bar is followed directly by the line end and is not counted. Fifteen pages
    // would hold 720 lines, but the list stops at 675.
    EXPECT_EQ(items, size_t(std::min(675, int(c.pagesPerCopy) * 48)) * c.copies) << c.lastDescribed;
  }
  // The last page of a 675-line list holds lines 673 to 675.
  const std::string out = printed();
  // Searching from the end finds page 15 of the second copy, so the two checks below cannot match
  // lines of the first one.
  const size_t lastPage = out.rfind("PAGE:" + PageNumber(15));
  EXPECT_NE(out.find("673|  ", lastPage), std::string::npos);
  EXPECT_NE(out.find("\r\n675|" + std::string(12, ' ') + "ITEM 675.", lastPage), std::string::npos);
  // The dot that closes the last description is followed at once by the eject, so no filler lines
  // come after 675.
  EXPECT_EQ(out.substr(out.size() - 6), ".\r\n\x0c\r\n");
}

TEST_F(Zmr2PackingPrint, FractionSymbolAndLaserCodes) {
  // With a comma for the fraction the thousands are parted by a dot: 123450 hundredths become
  // 1.234,50.
  z.FractionSymbol = ",";
  z.CurrencySymbol = "\x9c";  // the pound sign
  // PrintPackingList is called without a separate printer set-up, so it has to take up this
  // setting itself.
  z.Settings[86] = "LPT1: = LASER";
  m.List.Set(1, PackLine("A", 1, 123450, 123450));
  PrintPackingList(z, m, "12", 1);
  const std::string out = printed();
  EXPECT_EQ(out.substr(0, 2), "\x1b&");  // the laser's set-up first
  EXPECT_NE(out.find("\x1b(s10H"
                     "12/25/95"),
            std::string::npos);
  // In the title one blank parts the symbol from the amount; in the columns below the amount is
  // right-aligned in ten places, which gives two blanks here.
  EXPECT_NE(out.find("PACKING LIST #12  TOTAL = \x9c 1.234,50\r\n"), std::string::npos);
  EXPECT_NE(out.find("  \x9c  1.234,50   \x9c  1.234,50\r\n"), std::string::npos);
  // The laser's own eject code takes the place of the form feed.
  EXPECT_EQ(out.substr(out.size() - 7), "\x1b&l0H\r\n");
}

TEST_F(Zmr2PackingPrint, EscEndsEveryCopyAfterTheCurrentLine) {
  Fill(100);
  con.Type("ab{Esc}");  // read after line 1; the letters are dropped
  PrintPackingList(z, m, "1", 3);
  const std::string out = printed();
  // A single heading shows that the second and third copies were not begun.
  EXPECT_EQ(Count(out, "PAGE:"), 1u);
  EXPECT_NE(out.find("1  |" + std::string(12, ' ') + "ITEM 1....."), std::string::npos);
  EXPECT_EQ(out.find("2  |"), std::string::npos);
  // The page broken off by Esc is still ejected.
  EXPECT_EQ(out.substr(out.size() - 3), "\x0c\r\n");
  EXPECT_EQ(con.KeysLeft(), 0u);
}

TEST_F(Zmr2PackingPrint, DamagedAndLargeValuesPrintInTheirColumns) {
  // A description of 36 characters fills its column, so no dots follow it.
  m.List.Set(1, PackLine(std::string(36, 'D'), std::nanf(""), INT32_MAX, INT32_MIN));
  m.List.Set(2, PackLine("", 1e30f, 5, 5));
  m.List.Set(3, PackLine("LAST"));
  m.List.Set(4, PackLine("BIG", 2, 99999999, 199999998));  // a total the price allows
  m.HeadingLines[0] = std::string(100, 'H');  // longer than the page: starts at position 1
  PrintPackingList(z, m, "1", 1);
  const std::string out = printed();
  // The long heading does not share the date's line: the date is followed by a line end and the
  // heading starts on the next line.
  EXPECT_NE(out.find("\x12"
                     "12/25/95\r\n" +
                     std::string(100, 'H')),
            std::string::npos);
  // The price is cut to its column; the total, last on the line, is printed whole.
  EXPECT_NE(
      out.find("1  |      NAN   " + std::string(36, 'D') + "  $%21,474,83   $%-21,474,836.48\r\n"),
      std::string::npos);
  // 999,999.99 just fits the ten places. 1,999,999.98 needs twelve, so it gets a % in front and is
  // printed whole.
  EXPECT_NE(
      out.find("4  |        2   BIG" + std::string(33, '.') + "  $999,999.99   $%1,999,999.98\r\n"),
      std::string::npos);
  // Quantity and price print without a description too, but its 36 columns are then left blank,
  // not dotted: 3 + 36 + 2 = 41 blanks up to the currency symbol.
  EXPECT_NE(out.find("2  |    1E+30" + std::string(41, ' ') + "$      0.05   $      0.05\r\n"),
            std::string::npos);
}

// Drives the dialogue with typed keys. Giving too few keys stops it at a chosen prompt with the
// screen intact, so a false result is what the screen checks want.
class Zmr2PackingDialogue : public Zmr2PackingPrint {
 protected:
  // Runs the dialogue; false when the keys ran out inside it.
  bool Dialogue(const std::string& keys) {
    return test::TypeAndRun(con, keys, [&] { PackingPrintDialogue(z, m); });
  }
};

TEST_F(Zmr2PackingDialogue, ScreenAndPrompts) {
  m.CustomerName = "OLD CUSTOMER";
  ASSERT_FALSE(Dialogue(""));
  EXPECT_EQ(con.Text(2, 30, 20), "PRINT A PACKING LIST");
  EXPECT_EQ(con.Text(10, 12, 55), "Necessary, With 50 Listed Items Per Page. The LAST Item");
  EXPECT_EQ(con.Attr(10, 12), attr::Yellow);
  EXPECT_EQ(con.Text(14, 30, 21), "(Press 'ESC' To Quit)");
  EXPECT_EQ(con.Text(17, 27, 26), "Enter CUSTOMER NAME Or ID#");
  // The name is offered for editing in a field of 30, dashes marking the 18 free places. Once
  // accepted it is shown without them, centred from column 34.
  EXPECT_EQ(con.Text(18, 25, 30), "OLD CUSTOMER------------------");
  ASSERT_FALSE(Dialogue("{Enter}"));
  EXPECT_EQ(con.Text(7, 18, 43), "Enter Title ID # Of This Packing List..: 1-");
  EXPECT_EQ(con.Text(18, 34, 12), "OLD CUSTOMER");
  ASSERT_FALSE(Dialogue("{Enter}{Enter}"));  // the dialogue starts again each time
  EXPECT_EQ(con.Text(7, 18, 43), "Enter The Number Of Copies To Be Printed: 1");
  ASSERT_FALSE(Dialogue("{Enter}{Enter}{Enter}"));
  EXPECT_EQ(con.Text(7, 18, 44), "Press 'ENTER' When Your Printer Is Ready... ");
  // Three Enters only lead to the printer prompt; printing needs a fourth.
  EXPECT_TRUE(printed().empty());
}

TEST_F(Zmr2PackingDialogue, CustomerAndCopiesAreKeptTheTitleStartsAtOne) {
  Fill(1);
  m.Copies = "2";  // as ZMR.CNF gave it
  // The keys answer customer, title, copies and printer prompt in turn. Backspace removes the
  // offered title 1 before the 5, and the bare Enter after it accepts the 2 copies.
  ASSERT_TRUE(Dialogue("ACME{Enter}{Backspace}5{Enter}{Enter}{Enter}"));
  EXPECT_EQ(Count(printed(), "PAGE:       1"), 2u);
  EXPECT_NE(printed().find("Customer: ACME - PACKING LIST #5  TOTAL"), std::string::npos);

  fm.printers.jobs.clear();
  // The title is 1 again; copies 0 is 1.
  ASSERT_TRUE(Dialogue("{Enter}{Enter}{Backspace}0{Enter}{Enter}"));
  EXPECT_EQ(Count(printed(), "PAGE:       1"), 1u);
  EXPECT_NE(printed().find("Customer: ACME - PACKING LIST #1  TOTAL"), std::string::npos);
  // The corrected number is stored, so the next dialogue offers 1 and not the 0 that was typed.
  EXPECT_EQ(m.Copies, "1");

  fm.printers.jobs.clear();
  ASSERT_TRUE(Dialogue("{Enter}{Backspace}00{Enter}{Enter}{Enter}"));  // title 00 is 1
  EXPECT_NE(printed().find(" PACKING LIST #1  TOTAL"), std::string::npos);
}

TEST_F(Zmr2PackingDialogue, EveryPromptLeavesWithoutPrinting) {
  Fill(1);
  // None to three Enters in front of the leaving key reach each of the four prompts in turn.
  for (const char* keys : {"{Esc}", "{F10}", "{Enter}{Esc}", "{Enter}{F1}", "{Enter}{Enter}{Esc}",
                           "{Enter}{Enter}{Enter}{Esc}", "{Enter}{Enter}{Enter}{F10}"}) {
    ASSERT_TRUE(Dialogue(keys)) << keys;
    EXPECT_TRUE(printed().empty()) << keys;
  }
}

TEST_F(Zmr2PackingDialogue, AFailedDestinationIsReported) {
  Fill(1);
  fm.printers.failWith = "lp exited with status 1";
  // False is expected: after the failure the dialogue waits for another key, which leaves the
  // message on the screen for the check.
  ASSERT_FALSE(Dialogue("{Enter}{Enter}{Enter}{Enter}"));
  EXPECT_NE(con.Row(22).find("THE LIST WAS NOT PRINTED"), std::string::npos);
  EXPECT_EQ(fm.speaker.tones.back(), std::make_pair(55, 5));
}

}  // namespace
}  // namespace karv
