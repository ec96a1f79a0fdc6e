// Two copies of a program on one folder: the second is told which program holds the
// files it would write, and waits (or, after Esc, goes on without saving them), so that
// neither copy's save is lost to the other's.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <string>

#include "invpack/zmr2.h"
#include "platform/fake/fake_machine.h"
#include "reconfig/reconfig.h"
#include "reconfig/settings_files.h"
#include "reconfig/store.h"
#include "tests/support/temp_dir.h"

namespace karv {
namespace {

using test::ReadFileBytes;
using test::WriteFileBytes;

// A clock whose waits let the test act while the program waits.
struct WaitingClock : FakeClock {
  std::function<void()> onWait;
  void WaitTicks(int ticks) override {
    FakeClock::WaitTicks(ticks);
    if (onWait) onWait();
  }
};

struct SecondCopy {
  FakeMachine fm;
  WaitingClock clock;
  Machine machine{fm.console, fm.speaker, clock, fm.printers, fm.drives, fm.launcher};
  bool OnScreen(const std::string& text) const {
    return fm.console.Dump().find(text) != std::string::npos;
  }
};

std::string Host() {
  char name[256] = {};
  ::gethostname(name, sizeof name - 1);
  std::string upper = name;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper.substr(0, 30 - std::string("CNFZMR20.EXE ON ").size());
}

class TwoCopies : public ::testing::Test {
 protected:
  TwoCopies() {
    WriteFileBytes("ZMR.EXE", "program");
    WriteFileBytes("ZMR.CNF", "KARV++ 2.0\r\n");
    OpenSettingsFiles(first);  // the first copy holds both files
  }
  test::TempDir dir;
  FakeMachine firstMachine;
  Reconfig first{firstMachine.machine};
};

TEST_F(TwoCopies, TheSecondIsToldWhoHoldsTheFilesAndGoesOnWithoutSavingAfterEsc) {
  // Esc at each file's box, then F10 at the menu, and the keys after it.
  auto run = [&](SecondCopy& second, const std::string& afterF10) {
    int waits = 0;
    bool told = false;
    second.clock.onWait = [&, afterF10] {
      if (++waits == 1) {
        told = second.OnScreen("ZMR.CNF IS IN USE BY CNFZMR20.EXE ON " + Host()) &&
               second.OnScreen("Press 'Esc' To Go On Without Saving ZMR.CNF");
        second.fm.console.Type("{Esc}");
      } else if (waits == 2) {
        told = told && second.OnScreen("MORETAX.DAT IS IN USE BY CNFZMR20.EXE");
        second.fm.console.Type("{Esc}{F10}" + afterF10);
      }
    };
    const int status = RunReconfig(second.machine);
    EXPECT_TRUE(told) << second.fm.console.Dump();
    EXPECT_EQ(waits, 2);
    return status;
  };
  {
    // The launch says again that the changes to those files are not saved.
    SecondCopy second;
    EXPECT_THROW(run(second, ""), KeysExhausted);
    EXPECT_TRUE(second.OnScreen("ZMR.CNF IN USE BY CNFZMR20.EXE ON " + Host()))
        << second.fm.console.Dump();
    EXPECT_TRUE(second.OnScreen("- NOT SAVED:"));
    EXPECT_TRUE(second.fm.launcher.started.empty());
  }
  SecondCopy second;
  EXPECT_EQ(run(second, "yy"), 0);  // each box closed, and the launch goes on
  EXPECT_EQ(second.fm.launcher.started, std::vector<std::string>{"ZMR.EXE"});
  // The second copy wrote neither file; the first copy's save is the one that lands.
  EXPECT_EQ(ReadFileBytes("ZMR.CNF"), "KARV++ 2.0\r\n");
  EXPECT_FALSE(std::filesystem::exists("MORETAX.DAT"));
  first.Settings[1] = "SAVED BY THE FIRST";
  ASSERT_TRUE(SaveSettings(first));
  EXPECT_NE(ReadFileBytes("ZMR.CNF").find("SAVED BY THE FIRST"), std::string::npos);
}

TEST_F(TwoCopies, TheSecondWaitsUntilTheFirstHasSavedAndThenReadsItsSave) {
  SecondCopy second;
  int waits = 0;
  second.clock.onWait = [&] {
    if (++waits > 1) return;
    first.Settings[1] = "SAVED BY THE FIRST";
    ASSERT_TRUE(SaveSettings(first));
    ReleaseSettingsFiles(first);  // as its launch does
    second.fm.console.Type("{F10}");
  };
  EXPECT_EQ(RunReconfig(second.machine), 0);
  EXPECT_EQ(waits, 1);
  EXPECT_FALSE(second.OnScreen("NOT SAVED"));
  // The second saved what it loaded after the wait: the first copy's save is in it.
  const std::string cnf = ReadFileBytes("ZMR.CNF");
  EXPECT_NE(cnf.find("SAVED BY THE FIRST"), std::string::npos);
  EXPECT_EQ(std::count(cnf.begin(), cnf.end(), '\n'), 101);
}

TEST_F(TwoCopies, ZMR2ReadsTheSettingsThatTheReconfigureProgramHolds) {
  SecondCopy zmr2;
  zmr2.clock.onWait = [&] { ADD_FAILURE() << "ZMR_2 waited:\n" << zmr2.fm.console.Dump(); };
  WriteFileBytes("RUNWHAT.DAT", "INVENTORY\r\nMM/DD/YY\r\n12\r\n$\r\n.\r\n");
  Zmr2 z(zmr2.machine);
  EXPECT_THROW(RunZmr2(z), KeysExhausted);
  EXPECT_TRUE(zmr2.OnScreen("Enter The First 'LETTER'")) << zmr2.fm.console.Dump();
}

TEST_F(TwoCopies, ASecondInventoryManagerSavesNothingOverTheFirstsFile) {
  WriteFileBytes("INVNTORY.DAT", "WIDGET" + std::string(38, ' '));
  FileLock held;
  ASSERT_EQ(held.Take("INVNTORY.DAT", "ZMR_2.EXE"), FileLock::Result::Taken);
  SecondCopy second;
  // Esc at the wait; then quit, and yes to the save question.
  second.clock.onWait = [&] { second.fm.console.Type("{Esc}qy"); };
  WriteFileBytes("RUNWHAT.DAT", "INVENTORY\r\nMM/DD/YY\r\n12\r\n$\r\n.\r\n");
  Zmr2 z(second.machine);
  EXPECT_THROW(RunZmr2(z), KeysExhausted);
  EXPECT_TRUE(second.OnScreen("INVNTORY.DAT IN USE BY ZMR_2.EXE ON")) << second.fm.console.Dump();
  EXPECT_TRUE(second.OnScreen("- NOT SAVED:"));
  EXPECT_EQ(ReadFileBytes("INVNTORY.DAT"), "WIDGET" + std::string(38, ' '));
}

}  // namespace
}  // namespace karv
