// ZMR_2's start-up: the hand-over note, the module prompt, ZMR.CNF and the hand-back.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/suite/date_formats.h"
#include "invpack/zmr2.h"
#include "platform/fake/fake_machine.h"
#include "tests/support/temp_dir.h"

namespace karv {
namespace {

using test::TempDir;
using test::WriteFileBytes;

// A ZMR.CNF of 101 lines; entry n (line n + 1) as given, the others "ENTRY n".
std::string ConfigText(int entry = 0, const std::string& value = "") {
  std::string s = "KARV++ 2.0\r\n";
  // With the default entry 0 no line is replaced, since n starts at 1.
  for (int n = 1; n <= 100; ++n) s += (n == entry ? value : "ENTRY " + std::to_string(n)) + "\r\n";
  return s;
}

class Zmr2Shell : public ::testing::Test {
 protected:
  TempDir dir;
  FakeMachine fm;
  Zmr2 z{fm.machine};
  FakeConsole& con = fm.console;

  // Writes the note one value per line: the module name first, the date format second, the
  // currency sign fourth and the fraction symbol last. RunZmr2 deletes the note, so each run that
  // needs one must write it again.
  void HandOver(const std::string& module, const std::string& date = "MM/DD/YY") {
    WriteFileBytes(kHandOverFile, module + "\r\n" + date + "\r\n24\r\n$\r\n.\r\n");
  }
  // Quits the inventory manager without saving.
  static constexpr const char* kQuitNoSave = "qn";
};

TEST_F(Zmr2Shell, HandOverRunsTheInventoryManagerAndIsDeleted) {
  WriteFileBytes(kSettingsFile, ConfigText());
  // Written directly because HandOver() has a fixed currency sign and fraction symbol, and here
  // both must differ from the defaults to show that they are read.
  WriteFileBytes(kHandOverFile, "INVENTORY\r\nDD/MM/YY\r\n24\r\n\x9c\r\n,\r\n");
  fm.clock.now = DateTime{1994, 3, 5, 10, 0, 0, 0};
  con.Type(kQuitNoSave);
  EXPECT_EQ(RunZmr2(z), 0);
  // 5 March with the day first; the default format would give 03/05/94, so the two cannot be
  // confused.
  EXPECT_EQ(z.TodayText, "05/03/94");
  EXPECT_EQ(z.CurrencySymbol, "\x9c");
  EXPECT_EQ(z.FractionSymbol, ",");
  EXPECT_FALSE(std::filesystem::exists(kHandOverFile));
  EXPECT_NE(con.Row(22).find("LOADING RECONFIGURE MODULE"), std::string::npos);
  // The inventory manager hands back to this program, the packing list to ZMR.EXE, so the started
  // name also tells which module ran.
  EXPECT_EQ(fm.launcher.started, std::vector<std::string>{"CNFZMR20.EXE"});
}

TEST_F(Zmr2Shell, ModuleNamesEndedByOtherProgramsAreRecognised) {
  WriteFileBytes(kSettingsFile, ConfigText());
  // Three endings of a one-line note: the DOS end-of-file mark, a blank before the line end, and a
  // carriage return alone.
  for (const char* note : {"INVENTORY\x1a", "INVENTORY \r\n", "INVENTORY\r"}) {
    // A new machine for every note, because the list of started programs would otherwise grow from
    // one run to the next.
    FakeMachine m;
    Zmr2 zz{m.machine};
    WriteFileBytes(kHandOverFile, note);
    m.console.Type(kQuitNoSave);
    EXPECT_EQ(RunZmr2(zz), 0);
    EXPECT_EQ(m.launcher.started, std::vector<std::string>{"CNFZMR20.EXE"}) << note;
  }
  HandOver("PACKLIST  ");
  con.Type("{Esc}");
  EXPECT_EQ(RunZmr2(z), 0);
  EXPECT_EQ(fm.launcher.started, std::vector<std::string>{"ZMR.EXE"});
  EXPECT_NE(con.Row(5).find("KARV PLUS - PACKING LIST"), std::string::npos);
}

TEST_F(Zmr2Shell, TodayTextFollowsTheDateFormat) {
  // Year, month and day give three different pairs of digits, so any swap shows. The formats are
  // compared exactly, and an unknown one, lower case included, gives an empty text.
  const DateTime d{2007, 11, 4, 0, 0, 0, 0};
  EXPECT_EQ(DateText(d, "MM/DD/YY"), "11/04/07");
  EXPECT_EQ(DateText(d, "DD/MM/YY"), "04/11/07");
  EXPECT_EQ(DateText(d, "YY/MM/DD"), "07/11/04");
  EXPECT_EQ(DateText(d, "mm/dd/yy"), "");
  EXPECT_EQ(DateText(d, ""), "");
}

TEST_F(Zmr2Shell, PacklistInLowerCaseGoesToThePackingListModule) {
  WriteFileBytes(kSettingsFile, ConfigText());
  HandOver("packlist");
  con.Type("{Esc}");  // leaves the file-name screen, and the module with it
  EXPECT_EQ(RunZmr2(z), 0);
  EXPECT_NE(con.Row(5).find("KARV PLUS - PACKING LIST"), std::string::npos);
  EXPECT_EQ(fm.launcher.started, std::vector<std::string>{"ZMR.EXE"});
  EXPECT_EQ(con.KeysLeft(), 0u);
}

TEST_F(Zmr2Shell, WithoutHandOverTheModuleIsTyped) {
  WriteFileBytes(kSettingsFile, ConfigText());
  // The wrong x is taken back with Backspace, which shows that the prompt can be edited.
  con.Type("invx{Backspace}entory{Enter}");
  con.Type(kQuitNoSave);
  EXPECT_EQ(RunZmr2(z), 0);
  // The name stays as typed; the lower case matters neither here nor in a note.
  EXPECT_EQ(z.ModuleName, "inventory");
  EXPECT_EQ(fm.launcher.started, std::vector<std::string>{"CNFZMR20.EXE"});
}

TEST_F(Zmr2Shell, PromptShownAndEnterAloneStartsTheMainProgram) {
  con.Type("{Enter}");
  // There is no ZMR.CNF in this test, and the result is still 0: the missing file counts as an
  // error only when a module is to be run.
  EXPECT_EQ(RunZmr2(z), 0);
  EXPECT_EQ(con.Text(2, 1, 30), "Loading Main Program - ZMR.EXE");
  EXPECT_EQ(fm.launcher.started, std::vector<std::string>{"ZMR.EXE"});

  FakeMachine fm2;
  Zmr2 z2{fm2.machine};
  try {
    RunZmr2(z2);
    ADD_FAILURE() << "no prompt";
  } catch (const KeysExhausted&) {
    EXPECT_EQ(fm2.console.Text(1, 1, 24), "Please Press Enter Key: ");
  }
}

TEST_F(Zmr2Shell, UnknownModuleNameGoesToTheMainProgram) {
  // Close to a known name but not equal to it: the whole name has to match.
  HandOver("INVENTORIES");
  EXPECT_EQ(RunZmr2(z), 0);
  EXPECT_EQ(fm.launcher.started, std::vector<std::string>{"ZMR.EXE"});
  EXPECT_FALSE(std::filesystem::exists(kHandOverFile));
}

TEST_F(Zmr2Shell, SettingsAreTrimmedAndTheLaserIsPrepared) {
  WriteFileBytes(kSettingsFile, ConfigText(86, "   LPT1: = LASER   "));
  HandOver("PACKLIST");
  con.Type("{Esc}");
  RunZmr2(z);
  // The blanks must go before the printer is set up, since the laser is recognised only by the
  // exact text.
  EXPECT_EQ(z.Settings[86], "LPT1: = LASER");
  EXPECT_EQ(z.Settings[1], "ENTRY 1");
  EXPECT_EQ(z.Settings[100], "ENTRY 100");
  EXPECT_EQ(z.Codes.PageEject, "\x1b&l0H");
  // The initialisation waits for a printout; a run that prints nothing makes no job.
  EXPECT_EQ(z.Printer.held.substr(0, 6), "\x1b&l6D\x1b");
  EXPECT_TRUE(fm.printers.jobs.empty());
}

TEST_F(Zmr2Shell, SettingsFileReading) {
  // LF line ends, commas kept, lines after the 101st not read, short files keep blanks
  ReadSettingsText("TITLE\nA, B\n  x  \n", z.Settings);
  EXPECT_EQ(z.Settings[1], "A, B");
  EXPECT_EQ(z.Settings[2], "x");
  EXPECT_EQ(z.Settings[3], "");
  ReadSettingsText(ConfigText() + "EXTRA\r\n", z.Settings);
  EXPECT_EQ(z.Settings[100], "ENTRY 100");
}

TEST_F(Zmr2Shell, MissingSettingsEndsWithAMessageAndNoModule) {
  HandOver("INVENTORY");
  con.Type("y");
  // The result tells the endings apart: 2 for missing settings, 1 for a program that could not be
  // started, 0 for a normal hand-back.
  EXPECT_EQ(RunZmr2(z), 2);
  EXPECT_TRUE(fm.launcher.started.empty());
  EXPECT_TRUE(fm.printers.jobs.empty());
  EXPECT_NE(z.ExitMessage.find("ZMR.CNF"), std::string::npos);
  EXPECT_EQ(fm.speaker.tones.front(), std::make_pair(75, 4));
  EXPECT_FALSE(std::filesystem::exists(kInventoryFile));
}

TEST_F(Zmr2Shell, FailedStartIsReported) {
  fm.launcher.failWith = "No such file";
  // An empty module name leads straight to the main program, so the failing start is the only
  // thing tested.
  HandOver("");
  con.Type("n");
  EXPECT_EQ(RunZmr2(z), 1);
  EXPECT_NE(z.ExitMessage.find("ZMR.EXE"), std::string::npos);
  EXPECT_NE(z.ExitMessage.find("No such file"), std::string::npos);
}

TEST_F(Zmr2Shell, ShortHandOverKeepsTheDefaults) {
  WriteFileBytes(kSettingsFile, ConfigText());
  WriteFileBytes(kHandOverFile, "INVENTORY\r\n");
  con.Type(kQuitNoSave);
  RunZmr2(z);
  EXPECT_EQ(z.DateFormat, "MM/DD/YY");
  EXPECT_EQ(z.FractionSymbol, ".");
  // The clock is not set here, so this is the fake machine's own date in the default format.
  EXPECT_EQ(z.TodayText, "12/25/95");
}

}  // namespace
}  // namespace karv
