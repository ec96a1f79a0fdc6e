// The settings list and the tax table as printed bytes, and what the screen says when
// a printout cannot be made.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/fake/fake_machine.h"
#include "platform/real/real_devices.h"
#include "reconfig/printer_setup.h"
#include "reconfig/settings_list.h"
#include "reconfig/tax_printout.h"
#include "tests/support/temp_dir.h"

namespace karv {
namespace {

// Every line gets CR LF, the last one too, so a line holding only a control code is followed by CR
// LF in the expected bytes, and an empty string stands for a bare CR LF.
std::string Lines(const std::vector<std::string>& lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}

const std::string kDash =
    "     ----------------------------------------------------------------------";
const std::string kHead = "     NAME OF SETTING                         :     CURRENT SETTING";

// The list with the defaults, on a dot-matrix printer, on 25 December 1995.
std::vector<std::string> DefaultList() {
  // Other tests replace lines by index, so a line added or removed here shifts them: 0 is the
  // pitch, 2 the title, 8 the first sale category, 21 the customer ID, 52 the left filler, 54 and
  // 91 the page ends, 89 the date format.
  return {
      "\x12",
      "",
      "         LIST OF CURRENT PROGRAM SETTINGS FOR KARV PLUS(+) 12-25-1995",
      "",
      kDash,
      kHead,
      kDash,
      "",
      "     SALE CATEGORY #1 .......................: Sales Cat 1",
      "     SALE CATEGORY #2 .......................: Sales Cat 2",
      "     SALE CATEGORY #3 .......................: Sales Cat 3",
      "     SALE CATEGORY #4 .......................: Sales Cat 4",
      "     SALE CATEGORY #5 .......................: Sales Cat 5",
      "     SALE CATEGORY #6 .......................: Sales Cat 6",
      "     SALE CATEGORY #7 .......................: Sales Cat 7",
      "     SALE CATEGORY #8 .......................: Sales Cat 8",
      "     SALE CATEGORY #9 .......................: Misc.",
      "     SALE CATEGORY #10 ......................: Discounts",
      "     SALE CATEGORY #11 ......................: LABOR CHRGS",
      "     SALE CATEGORY #12 ......................: SHIPPING",
      "",
      "     STARTING CUSTOMER ID NUMBER ............: 3",
      "     STARTING INVOICE ID NUMBER .............: 10000",
      "     COPIES OF PRINTED INVOICES .............: 1",
      "",
      "     PRIMARY SALES TAX % ON SALE CATEGORY #1..: .06",
      "     PRIMARY SALES TAX % ON SALE CATEGORY #2..: .06",
      "     PRIMARY SALES TAX % ON SALE CATEGORY #3..: .06",
      "     PRIMARY SALES TAX % ON SALE CATEGORY #4..: .06",
      "     PRIMARY SALES TAX % ON SALE CATEGORY #5..: .06",
      "     PRIMARY SALES TAX % ON SALE CATEGORY #6..: .06",
      "     PRIMARY SALES TAX % ON SALE CATEGORY #7..: .06",
      "     PRIMARY SALES TAX % ON SALE CATEGORY #8..: .06",
      "     PRIMARY SALES TAX % ON SALE CATEGORY #9..: .06",
      "     PRIMARY SALES TAX % ON SALE CATEGORY #10.: .06",
      "     PRIMARY SALES TAX % ON SALE CATEGORY #11.: .06",
      "     PRIMARY SALES TAX % ON SALE CATEGORY #12.: 0",
      "     PRIMARY SALES TAX % ON SECONDARY TAX.....: 0",
      "",
      "     TERMS & CONDITIONS #1 ..................: PAID - CASH",
      "     TERMS & CONDITIONS #2 ..................: PAID - CHECK",
      "     TERMS & CONDITIONS #3 ..................: PAID - CREDIT CARD",
      "     TERMS & CONDITIONS #4 ..................: PREPAID ORDER",
      "     TERMS & CONDITIONS #5 ..................: COLLECT ON DELIVERY",
      "     TERMS & CONDITIONS #6 ..................: NET CASH - 10 DAYS",
      "     TERMS & CONDITIONS #7 ..................: NET CASH - 15 DAYS",
      "     TERMS & CONDITIONS #8 ..................: NET CASH - 30 DAYS",
      "     TERMS & CONDITIONS #9 ..................: DUE ON RECEIPT",
      "     TERMS & CONDITIONS #10 .................: SPECIAL PRE-ARRANGEMENT",
      "",
      "     PRINTED OUTPUT WILL BE SENT TO..........: PRINTER LPT1",
      "     HORIZONTAL LINE CHARACTER ..............: =",
      "     LEFT FILLER CHARACTER ..................: BLANK SPACE",
      "     RIGHT FILLER CHARACTER .................: BLANK SPACE",
      "\x0c",
      kDash,
      kHead,
      kDash,
      "",
      "     USE KARV PLUS(+) LETTERHEADS (Yes/No)...: YES",
      "     USE DOUBLE WIDE PRINT ON PAGE HEADINGS..: NO",
      "     STARTING LINE# - FOR PRINTED INVOICE ...: 0",
      "     AUTO-CENTER THE 5 INVOICE COMMENT LINES.: NO",
      "     PRINT CUSTOMER's TELEPHONE ON INVOICES..: YES",
      "     ADDRESS TAB POSITION - WINDOW ENVELOPES.: 1",
      "",
      "     FORMFEEDS (Use A Simulated FormFeed?)...: NO",
      "     LENGTH OF PRINTED PAGE IN LINESPACES....: 66",
      "",
      "                  *** LAST LINE TO BE PRINTED ON INVOICE ***",
      "Sales Rep.: ____________________            Customer Rep.: ____________________",
      "",
      "     HEADING LINE #1 ....: YOUR COMPANY'S NAME & ADDRESS GOES HERE",
      "     HEADING LINE #2 ....: To Insert Your Own Personal Data",
      "     HEADING LINE #3 ....: In These Six Lines Of Text,",
      "     HEADING LINE #4 ....: Use The 'RECONFIGURE' Selection",
      "     HEADING LINE #5 ....: On The Main Menu. Then, After The Next",
      "     HEADING LINE #6 ....: Menu Appears, Select 'Page Header Information'.",
      "",
      "     FOOTER LINE #1 .....: WE APPRECIATE YOUR BUSINESS",
      "     FOOTER LINE #2 .....: To Insert Your Own Personal Data",
      "     FOOTER LINE #3 .....: In These Six Lines Of Text,",
      "     FOOTER LINE #4 .....: Use The 'RECONFIGURE' Selection",
      "     FOOTER LINE #5 .....: On The Main Menu. Then, After The Next",
      "     FOOTER LINE #6 .....: Menu Appears, Select 'Page Footer Information'.",
      "",
      "     CURRENCY SYMBOL.....: $   ($, \x9c, \x9d, Etc.    ? = No Symbol)",
      "     FRACTION SYMBOL.....: .   (Dec/Comma = 1,111.11 or 1.111,11)",
      "",
      "     DATE FORMAT.........: MM/DD/YY   (YY/MM/DD, DD/MM/YY, MM/DD/YY)",
      "     12 OR 24 HOUR CLOCK.: 12   (eg:  1:16pm  OR  13:16)",
      "\x0c",
  };
}

// Runs a printout against the fake machine and compares the recorded job byte for byte. Tests
// change entries of rc.Settings after the defaults are in, then type the keys in advance, because
// a printout that asks for a key and finds none throws KeysExhausted.
class Printouts : public ::testing::Test {
 protected:
  Printouts() { PutDefaults(rc.Settings); }
  const std::vector<FakePrintJob>& jobs() const { return fm.printers.jobs; }
  // Searches the whole screen, so it proves that a text is shown but not where. Tests that care
  // about the place use Row or Text instead.
  bool Shows(const std::string& text) const {
    return fm.console.Dump().find(text) != std::string::npos;
  }

  // Must stay declared before rc: members are constructed in this order, and rc is built from
  // fm.machine.
  FakeMachine fm;
  Reconfig rc{fm.machine};
};

// ---- the settings list ---------------------------------------------------------------

TEST_F(Printouts, SettingsListWithTheDefaults) {
  const std::vector<std::string> lines = DefaultList();
  // Stops the test before the long comparison if the table has changed length, which would also
  // misplace the indices used by the laser test.
  ASSERT_EQ(lines.size(), 92u);
  fm.console.Type("{Enter}");
  PrintSettingsList(rc);
  ASSERT_EQ(jobs().size(), 1u);
  EXPECT_EQ(jobs()[0].bytes, Lines(lines));
  EXPECT_TRUE(jobs()[0].finished);
  // Only the first sound is checked here; later ones are left open.
  EXPECT_EQ(fm.speaker.tones.front(), std::make_pair(100, 1));
  EXPECT_NE(fm.console.Row(20).find(" PRINTING CURRENT PROGRAM SETTINGS "), std::string::npos);
  EXPECT_FALSE(fm.console.Cursor().visible);
}

// Esc at the "HIT 'ENTER'" box still prints. A "*" filler, the laser's codes, and the
// clock's date month first whatever the date format says.
TEST_F(Printouts, SettingsListWithALaserAndChangedEntries) {
  rc.Settings[86] = "LPT1: = LASER";
  rc.Settings[15] = "*";
  rc.Settings[62] = "DD/MM/YY";
  rc.Settings[12] = "  42";
  rc.Settings[1] = "Tools   ";
  fm.clock.now = DateTime{2026, 3, 7, 10, 0, 0, 0};
  // The x neither starts the printout nor leaves the box; Esc is the key that goes on. KeysLeft at
  // the end confirms that both were taken.
  fm.console.Type("x{Esc}");
  PrintSettingsList(rc);
  std::vector<std::string> lines = DefaultList();
  lines[0] = "\x1b(s10H";
  lines[2] = "         LIST OF CURRENT PROGRAM SETTINGS FOR KARV PLUS(+) 03-07-2026";
  lines[8] = "     SALE CATEGORY #1 .......................: Tools";
  lines[21] = "     STARTING CUSTOMER ID NUMBER ............: 42";
  lines[52] = "     LEFT FILLER CHARACTER ..................: *";
  // Both pages end with the laser's own code, so the form feed is replaced in the middle of the
  // list and at its end.
  lines[54] = lines[91] = "\x1b&l0H";
  lines[89] = "     DATE FORMAT.........: DD/MM/YY   (YY/MM/DD, DD/MM/YY, MM/DD/YY)";
  ASSERT_EQ(jobs().size(), 1u) << "the initialisation is part of the list's job";
  EXPECT_EQ(jobs()[0].bytes, kLaserInit + Lines(lines));
  EXPECT_EQ(fm.console.KeysLeft(), 0u);
}

// Enter passes the first box and F1 gives up the wait for a printer that is not ready. The message
// then waits for a key of its own, and as none is left the call ends in KeysExhausted, with the
// message still on the screen to be checked.
TEST_F(Printouts, SettingsListGivenUpAtTheReadinessWaitPrintsNothing) {
  rc.Settings[86] = "LPT1: = LASER";
  fm.printers.status[1] = 0;
  fm.console.Type("{Enter}{F1}");
  EXPECT_THROW(PrintSettingsList(rc), KeysExhausted);
  EXPECT_TRUE(jobs().empty());
  EXPECT_TRUE(Shows("PRINTER LPT1: THE LIST WAS NOT PRINTED")) << fm.console.Dump();
}

// Keys typed while the list prints are dropped: they never reach the menu's prompt.
TEST_F(Printouts, KeysTypedWhilePrintingAreDropped) {
  // The hook runs as the job is written, and the size limit keeps the typing to its first few
  // bytes, so that the rest of the list is printed with the keys already waiting.
  fm.printers.onWrite = [&](const FakePrintJob& job) {
    if (job.bytes.size() < 10) fm.console.Type("17{Enter}");
  };
  fm.console.Type("{Enter}");
  PrintSettingsList(rc);
  EXPECT_EQ(fm.console.KeysLeft(), 0u);
  EXPECT_EQ(fm.printers.Printed(), Lines(DefaultList()));
}

// ---- the tax table -------------------------------------------------------------------

TaxCodeRecord Record(const char (&name)[11], std::vector<Fixed4> rates) {
  // The name parameter is a reference to an array of 11, so only a literal of exactly ten
  // characters plus its terminator compiles, and NULs inside the name are kept. At most 12 rates
  // fit; those not given keep the value of a new record, printed as .00.
  TaxCodeRecord r;
  for (int i = 0; i < 10; ++i) r.name[static_cast<size_t>(i)] = name[i];
  for (size_t i = 0; i < rates.size(); ++i) r.rates[i] = rates[i];
  return r;
}

// The condensed pitch code has a line of its own at the top of both pages. With no code that line
// is still there as a bare CR LF, so the page keeps its length.
std::string PageTop(const std::string& condensed) {
  return Lines(
      {condensed, "", "",
       "                                                 SECONDARY SALES TAX SETTINGS",
       "                                          Tax Code Numbers, Names & Percentage Rates", "",
       "Number  Tax Name      Cat1     Cat2     Cat3     Cat4     Cat5     Cat6     Cat7    "
       " Cat8     Cat9    Cat10    Cat11    Cat12",
       "======  ==========   =====    =====    =====    =====    =====    =====    =====   "
       " =====    =====    =====    =====    ====="});
}

std::string EmptyLine(int code) {
  std::string rates;
  for (int i = 0; i < 12; ++i) rates += ".00      ";
  // The number and its dashes take 8 columns either way: one digit is followed by two blanks, two
  // digits by one. With 13 for the name and 12 rates of 9 columns, a line is 8 + 13 + 108 = 129
  // wide.
  return (code < 10 ? std::to_string(code) + "  --   " : std::to_string(code) + " --   ") +
         "----------   " + rates;
}

// Needs all 96 lines, split 48 to a page. After the second page's eject come the normal pitch and
// one more eject, each on its own line.
std::string TaxTable(const PrinterCodes& codes, std::vector<std::string> lines) {
  std::string out = PageTop(codes.CondensedOn);
  for (int i = 0; i < 48; ++i) out += lines[static_cast<size_t>(i)] + "\r\n";
  out += codes.PageEject + "\r\n" + PageTop(codes.CondensedOn);
  for (int i = 48; i < 96; ++i) out += lines[static_cast<size_t>(i)] + "\r\n";
  return out + codes.PageEject + "\r\n" + codes.NormalPitch + "\r\n" + codes.PageEject + "\r\n";
}

std::vector<std::string> EmptyLines() {
  std::vector<std::string> lines;
  // Codes count from 1 but the vector from 0, so code 10 is at lines[9], just as its record is at
  // rc.TaxCodes[9].
  for (int code = 1; code <= 96; ++code) lines.push_back(EmptyLine(code));
  return lines;
}

TEST_F(Printouts, EmptyTaxTableOnADotMatrixPrinter) {
  fm.console.Type("{Enter}");
  PrintTaxTable(rc);
  ASSERT_EQ(jobs().size(), 1u);
  EXPECT_EQ(jobs()[0].bytes, TaxTable(kDotMatrixCodes, EmptyLines()));
  EXPECT_EQ(EmptyLine(9).size(), 129u);
  EXPECT_TRUE(Shows("W O R K I N G"));
}

// Rates are whole numbers of ten-thousandths: 625 prints as .0625, 10000 as 1 and -500 as -.05.
// The three records cover NULs within a name, values that fill their column, and a blank name with
// a rate in the last category.
TEST_F(Printouts, TaxCodeLinesOfRatesAndNames) {
  rc.Settings[86] = "LPT1: = LASER";
  // The NULs print as blanks, so the name becomes "AB  CD" padded to ten columns and the rates
  // after it stay in line.
  rc.TaxCodes[8] = Record("AB\0\0CD\0\0\0\0", {625, 10000, -500});
  // 999999999 stands for 99999.9999, ten characters, and is cut to the nine of its column, not
  // rounded. The next rate, 123456789, also fills nine, so the two print with no blank between
  // them.
  rc.TaxCodes[9] = Record("County Tax", {0, 1, 999999999, 10000 * 123456789LL});
  // A name of ten blanks is printed as dashes, like that of an unused code, though the record does
  // hold a rate.
  rc.TaxCodes[95] = Record("          ", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 500});
  std::vector<std::string> lines = EmptyLines();
  std::string zeros;
  for (int i = 0; i < 9; ++i) zeros += ".00      ";
  lines[8] =
      "9  --   AB  CD       .0625    1        -.05     .00      .00      " + zeros.substr(18);
  lines[9] = "10 --   County Tax   .00      .0001    99999.999123456789" + zeros.substr(9);
  lines[95] = "96 --   ----------   " + zeros + ".00      .00      .05      ";
  // Checks the hand-written lines themselves, so that a slip in their padding shows up here and
  // not as a puzzling difference in the whole job.
  for (int code : {9, 10, 96}) EXPECT_EQ(lines[size_t(code - 1)].size(), 129u) << code;
  fm.console.Type("{Enter}");
  PrintTaxTable(rc);
  ASSERT_EQ(jobs().size(), 1u);
  EXPECT_EQ(jobs()[0].bytes, kLaserInit + TaxTable(kLaserCodes, lines));
}

TEST_F(Printouts, EscAfterTheThirdCodeLineEndsTheTaxTableThere) {
  // Types the keys once code 3 is in the job and code 4 is not. "3  --" with two blanks cannot
  // match code 13, which has one. The KeysLeft test keeps the keys from being typed again while
  // some are still waiting.
  fm.printers.onWrite = [&](const FakePrintJob& job) {
    if (job.bytes.size() >= 3 && job.bytes.find("3  --") != std::string::npos &&
        fm.console.KeysLeft() == 0 && job.bytes.find("4  --") == std::string::npos)
      fm.console.Type("a{Esc}");
  };
  fm.console.Type("{Enter}");
  PrintTaxTable(rc);
  ASSERT_EQ(jobs().size(), 1u);
  // The job stops right after the third line: no page eject and no return to normal pitch follow,
  // yet it is still closed as finished. The a typed before Esc is passed over.
  EXPECT_EQ(jobs()[0].bytes, PageTop("\x0f") + Lines({EmptyLine(1), EmptyLine(2), EmptyLine(3)}));
  EXPECT_TRUE(jobs()[0].finished);
}

// Leaving the prompt puts a function key's two-character text, a NUL and a scan code, into
// rc.Answer. Esc gives the same text as F1, and x is ignored. The explicit length of 2 is needed
// because the NUL would otherwise end the string.
TEST_F(Printouts, TaxPromptLeavesWithTheKeyText) {
  const struct {
    const char* keys;
    std::string answer;
  } cases[] = {{"{Esc}", std::string("\0\x3b", 2)},
               {"x{F1}", std::string("\0\x3b", 2)},
               {"{F10}", std::string("\0\x44", 2)}};
  for (const auto& c : cases) {
    fm.console.Type(c.keys);
    PrintTaxTable(rc);
    EXPECT_EQ(rc.Answer, c.answer) << c.keys;
  }
  EXPECT_TRUE(jobs().empty());
  EXPECT_EQ(fm.console.Text(20, 10, 10), "[Esc=Exit]");
  EXPECT_NE(fm.console.Row(14).find("PRESS 'ENTER' TO CONTINUE..."), std::string::npos);
}

// No known kind: no codes, but the readiness of LPT1 is still waited for, and a wait
// given up prints nothing.
TEST_F(Printouts, TaxTableWithoutAPrinterKind) {
  rc.Settings[86] = "LPT1: = NONE";
  fm.printers.status[1] = 0;
  fm.console.Type("{Enter}y{Esc}");
  // Unlike the settings list, giving up the wait returns to the caller without a message that
  // needs a key, so no KeysExhausted is expected.
  PrintTaxTable(rc);
  EXPECT_TRUE(jobs().empty());
  EXPECT_EQ(fm.console.KeysLeft(), 0u);

  // With this status the wait is passed and the same setup prints the whole table.
  fm.printers.status[1] = 0x90;
  fm.console.Type("{Enter}");
  PrintTaxTable(rc);
  ASSERT_EQ(jobs().size(), 1u);
  EXPECT_EQ(jobs()[0].bytes, TaxTable(PrinterCodes{}, EmptyLines()));
}

// ---- destinations that fail, through the real printer ports --------------------------

class FailingDestinations : public ::testing::Test {
 protected:
  // Prints through the real printer ports while screen, keys and sound stay fake. The single Enter
  // passes the printout's first question, so the error box finds no key and throws, which leaves
  // it on the screen. The reason must appear unbroken in the dump, so callers pass only a part
  // that fits on one line.
  void Run(const char* setting, void (*printout)(Reconfig&), const std::string& reason) {
    setenv("KARV_LPT1", setting, 1);
    auto printers = MakePrinters();
    // The setting is in the environment only while the ports are made, so it cannot reach later
    // tests.
    unsetenv("KARV_LPT1");
    Machine machine{fm.console, fm.speaker, fm.clock, *printers, fm.drives, fm.launcher};
    Reconfig rc{machine};
    PutDefaults(rc.Settings);
    fm.console.Type("{Enter}");
    EXPECT_THROW(printout(rc), KeysExhausted) << "the box waits for a key";
    const std::string screen = fm.console.Dump();
    EXPECT_NE(screen.find("PRINTER LPT1: ERROR - THE LIST WAS NOT PRINTED"), std::string::npos)
        << screen;
    EXPECT_NE(screen.find(reason), std::string::npos) << screen;
    EXPECT_EQ(fm.speaker.tones.back(), std::make_pair(55, 5));
  }

  test::TempDir dir;
  FakeMachine fm;
};

TEST_F(FailingDestinations, CommandThatExitsOne) {
  // The command reads all its input before it exits, so what is reported is its exit status and
  // not a pipe closed during writing.
  Run("command:sh -c 'cat >/dev/null; exit 1'", PrintTaxTable, "sh exited with status 1");
}

// A queue that refuses the job: what the print command said is in the box.
TEST_F(FailingDestinations, CommandThatSaysWhy) {
  // What the command wrote to its error output comes first, with the exit status after it in
  // brackets.
  Run("command:sh -c \"cat >/dev/null; echo 'lp: The printer or class does not exist.' >&2; "
      "exit 1\"",
      PrintTaxTable, "lp: The printer or class does not exist. (sh exited with status 1)");
}

TEST_F(FailingDestinations, FileInAMissingFolder) {
  // The tax table would ask whether the printer is ready; the settings list does not.
  // The reason is broken over two lines of the box; both parts are there.
  Run("file:no-such-folder/LPT1.PRN", PrintSettingsList, "no-such-folder/LPT1.PRN");
  // The box from Run is still on the fake screen, so the second part of the reason can be looked
  // for here.
  EXPECT_NE(fm.console.Dump().find("directory"), std::string::npos);
  // A failed printout must not create the missing folder on its way.
  EXPECT_FALSE(std::filesystem::exists("no-such-folder"));
}

}  // namespace
}  // namespace karv
