// The ZMR.EXE stand-in: what it reads and shows, and the programs it starts.
#include <gtest/gtest.h>

#include <map>

#include "common/suite/tax_codes.h"
#include "common/ui/ui.h"
#include "outside/zmr_standin.h"
#include "platform/fake/fake_machine.h"
#include "tests/support/key_run.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tones.h"

namespace karv::standin {
namespace {

using test::kShortTone;
using test::ReadFileBytes;
using test::WriteFileBytes;

// A ZMR.CNF of the title and the given entries (others empty), CR LF line ends.
std::string Cnf(const std::map<int, std::string>& entries, int count = SettingsTable::kEntries) {
  std::string text = "KARV++ 2.0\r\n";
  for (int n = 1; n <= count; ++n) {
    auto it = entries.find(n);
    text += (it == entries.end() ? "" : it->second) + "\r\n";
  }
  return text;
}

// A MORETAX.DAT of 96 records, all NUL, with a name or one rate set where asked.
struct TaxFile {
  std::string bytes = std::string(kTaxCodes * kTaxRecordSize, '\0');
  TaxFile& Name(int code, std::string_view name) {
    bytes.replace((code - 1) * kTaxRecordSize, name.size(), name);
    return *this;
  }
  TaxFile& Rate(int code, int category, uint8_t lowByte, uint8_t highByte = 0) {
    const size_t at = (code - 1) * kTaxRecordSize + 10 + 8 * (category - 1);
    bytes[at] = char(lowByte);
    bytes[at + 7] = char(highByte);
    return *this;
  }
};

class StandIn : public ::testing::Test {
 protected:
  // Runs until something was started, the user quit, or the keys ran out (false).
  bool Run(std::string_view keys) {
    return test::TypeAndRun(fm.console, keys, [&] { RunStandIn(fm.machine); });
  }
  std::string Value(int row) const { return con.Text(row, 26, 22); }

  test::TempDir dir;
  FakeMachine fm;
  FakeConsole& con = fm.console;
};

TEST_F(StandIn, ShowsWhatItRead) {
  WriteFileBytes(kSettingsFile, Cnf({{44, "  1 "},
                                     {62, "DD/MM/YY"},
                                     {63, "24"},
                                     {64, "\x9c"},
                                     {65, ","},
                                     {68, "KILL CUSTOMERS"},
                                     {69, "INVOICE FILE"}}));
  // In use: a name; a blank name with the rate of category 12 set; a negative rate
  // whose only set byte is the top one. Not in use: blanks, and NULs between blanks.
  TaxFile tax;
  tax.Name(1, "<Original>").Name(2, std::string(10, ' ')).Rate(2, 12, 1);
  tax.Rate(5, 1, 0, 0x80).Name(7, std::string(" \0 \0      ", 10));
  WriteFileBytes(kTaxCodeFile, tax.bytes);

  EXPECT_FALSE(Run(""));
  EXPECT_EQ(con.Text(2, 21, 38), " KARV++ 2.0 - MAIN PROGRAM (STAND-IN) ") << con.Dump();
  EXPECT_EQ(con.Attr(2, 21), 112);
  EXPECT_EQ(con.At(1, 16).ch, 201);
  EXPECT_EQ(con.Attr(1, 16), 79);
  EXPECT_EQ(con.At(2, 3).ch, 201);
  EXPECT_EQ(con.Attr(2, 3), 63);
  const char* expected[] = {"READ", "1",       "DD/MM/YY", "24",     "\x9c",
                            ",",    "PENDING", "NONE",     "3 OF 96"};
  for (int i = 0; i < 9; ++i) {
    const std::string want = expected[i];
    EXPECT_EQ(Value(7 + i), want + std::string(22 - want.size(), ' ')) << "row " << 7 + i;
    EXPECT_EQ(con.Attr(7 + i, 6), 14) << "row " << 7 + i;
    EXPECT_EQ(con.Attr(7 + i, 26), 15) << "row " << 7 + i;
  }
  EXPECT_EQ(con.Text(7, 51, 19), "Reconfigure...... R");
  EXPECT_EQ(con.Text(11, 51, 19), "Quit To DOS...... Q");
  EXPECT_EQ(con.Attr(11, 51), 14);
  EXPECT_EQ(con.Attr(11, 69), 15);
  EXPECT_EQ(con.Text(20, 22, 35), "Enter The 'LETTER' Of Your Choice: ");
  EXPECT_EQ(con.Text(25, 1, 20), " F1 = Previous Menu ");
  EXPECT_EQ(con.Cursor().row, 20);
  EXPECT_EQ(con.Cursor().col, 57);
  EXPECT_TRUE(con.Cursor().visible);
}

TEST_F(StandIn, MissingFilesShowTheSuiteDefaults) {
  EXPECT_FALSE(Run(""));
  const char* expected[] = {"NOT FOUND (DEFAULTS)", "2", "MM/DD/YY", "12", "$", ".", "NONE", "NONE",
                            "NO MORETAX.DAT"};
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(Value(7 + i).substr(0, std::string_view(expected[i]).size()), expected[i])
        << "row " << 7 + i << "\n"
        << con.Dump();
}

TEST_F(StandIn, ReadsSettingsAsTheSuiteDoes) {
  // A short file keeps the defaults of the entries it has no line for.
  SuiteSettings s = ParseSettings("KARV++ 2.0\r\n" + std::string(61, '\n') + "YY/MM/DD\n");
  EXPECT_EQ(s[62], "YY/MM/DD");
  EXPECT_EQ(s[63], "12");
  EXPECT_EQ(s[44], "");  // present as an empty line
  // Lines after the 101st are not entries; values keep inner blanks and lose outer ones.
  s = ParseSettings(Cnf({{69, "   KILL INVOICES   "}, {100, "last"}}) + "extra\r\n");
  EXPECT_TRUE(InvoiceErasePending(s));
  EXPECT_FALSE(CustomerErasePending(s));
  EXPECT_EQ(s[100], "last");
  // The request must match exactly, as ZMR.EXE compares it.
  EXPECT_FALSE(CustomerErasePending(ParseSettings(Cnf({{68, "kill customers"}}))));
}

TEST_F(StandIn, CountsTaxRecordsAsTheReconfigureProgramLoadsThem) {
  const std::string named = "ABC" + std::string(103, '\0');
  struct Case {
    std::string bytes;
    int inUse;
  } cases[] = {
      {"", 0},
      {named.substr(0, 105), 0},                   // too short for one record
      {named, 1},                                  // one whole record
      {named + "X" + std::string(52, '\0'), 2},    // 1.5 records round up
      {named + "X" + std::string(51, '\0'), 1},    // 1.49 round down
      {TaxFile().Name(96, "Z").bytes + named, 1},  // past record 96: not read
      {TaxFile().Rate(3, 7, 0x71, 0).bytes, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TaxCodesInUse(c.bytes), c.inUse) << "length " << c.bytes.size();
}

TEST_F(StandIn, StartsTheChosenProgramWithItsHandOverNote) {
  const std::string cnf = Cnf({{62, "YY/MM/DD"}, {63, "24"}, {64, "?"}, {65, ","}});
  const std::string tax = TaxFile().Name(1, "<Original>").bytes;
  struct Case {
    const char* keys;
    const char* started;
    const char* note;  // nullptr: no RUNWHAT.DAT
    const char* loading;
  } cases[] = {
      {"r", "CNFZMR20.EXE", nullptr, "CNFZMR20.EXE"},
      {"I", "ZMR_2.EXE", "INVENTORY\r\nYY/MM/DD\r\n24\r\n?\r\n,\r\n", "INVENTORY"},
      {"p", "ZMR_2.EXE", "PACKLIST\r\nYY/MM/DD\r\n24\r\n?\r\n,\r\n", "PACKLIST"},
      {"C", "CNFZMR20.EXE", "COMPRESS FILE\r\n", "COMPRESS FILE"},
  };
  for (const auto& c : cases) {
    test::TempDir caseDir;
    WriteFileBytes(kSettingsFile, cnf);
    WriteFileBytes(kTaxCodeFile, tax);
    FakeMachine m;
    m.launcher.present = {"CNFZMR20.EXE", "ZMR_2.EXE"};
    m.console.Type(c.keys);
    EXPECT_EQ(RunStandIn(m.machine), 0);
    EXPECT_EQ(m.launcher.started, std::vector<std::string>{c.started}) << c.keys;
    if (c.note)
      EXPECT_EQ(ReadFileBytes(kHandOverFile), c.note) << c.keys;
    else
      EXPECT_FALSE(std::filesystem::exists(kHandOverFile)) << c.keys;
    const std::string shown = std::string(" STANDBY - LOADING \"") + c.loading + "\"";
    EXPECT_NE(m.console.Row(9).find(shown), std::string::npos) << c.keys;
    EXPECT_EQ(m.console.Attr(9, CentreColumn(int(shown.size()))), 143) << c.keys;
    EXPECT_FALSE(m.console.Cursor().visible);
    // The settings files are only read, never written.
    EXPECT_EQ(ReadFileBytes(kSettingsFile), cnf);
    EXPECT_EQ(ReadFileBytes(kTaxCodeFile), tax);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("."), {}), c.note ? 3 : 2)
        << c.keys << ": a temporary file was left behind";
  }
}

TEST_F(StandIn, AMissingProgramIsReportedAndNothingIsLeftBehind) {
  fm.launcher.present = {"CNFZMR20.EXE"};
  EXPECT_FALSE(Run("P"));
  EXPECT_EQ(fm.speaker.tones, (std::vector<std::pair<int, int>>{kShortTone}));
  EXPECT_NE(con.Row(15).find(" MISSING FILE - ZMR_2.EXE: "), std::string::npos) << con.Dump();
  EXPECT_FALSE(std::filesystem::exists(kHandOverFile));
  // The box goes away and the prompt is asked again; then a present program starts.
  EXPECT_TRUE(Run("YR"));
  EXPECT_EQ(con.Row(15).find("MISSING"), std::string::npos);
  EXPECT_EQ(fm.launcher.started, std::vector<std::string>{"CNFZMR20.EXE"});
}

TEST_F(StandIn, AFailedStartTakesItsHandOverNoteBack) {
  fm.launcher.present = {"ZMR_2.EXE"};
  fm.launcher.failWith = "PERMISSION DENIED";
  EXPECT_FALSE(Run("I"));
  EXPECT_NE(con.Row(15).find("CANNOT START ZMR_2.EXE - PERMISSION DENIED:"), std::string::npos)
      << con.Dump();
  EXPECT_FALSE(std::filesystem::exists(kHandOverFile));
  EXPECT_TRUE(fm.launcher.started.empty());
}

TEST_F(StandIn, QuitKeysEndWithoutStartingAnything) {
  for (const char* keys : {"Q", "q", "{Esc}", "{F10}"}) {
    FakeMachine m;
    m.launcher.present = {"CNFZMR20.EXE", "ZMR_2.EXE"};
    m.console.Type(keys);
    EXPECT_EQ(RunStandIn(m.machine), 0) << keys;
    EXPECT_TRUE(m.launcher.started.empty()) << keys;
    EXPECT_EQ(m.console.KeysLeft(), 0u) << keys;
    EXPECT_FALSE(std::filesystem::exists(kHandOverFile)) << keys;
  }
  // F1, a key outside the set and Left each sound the short beep and ask again.
  FakeMachine m;
  m.console.Type("{F1}X{Left}Q");
  RunStandIn(m.machine);
  EXPECT_EQ(m.speaker.tones, (std::vector<std::pair<int, int>>(3, kShortTone)));
}

}  // namespace
}  // namespace karv::standin
