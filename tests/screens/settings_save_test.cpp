// Saving the settings at a launch: both files as one step, the saving line shown before
// the first byte is written, the file that failed named, the bytes behind MORETAX.DAT's
// record 96 kept with their holes, and a way out from the keyboard when nothing can be
// saved or started.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/fake/fake_machine.h"
#include "reconfig/reconfig.h"
#include "reconfig/store.h"
#include "tests/support/faults.h"
#include "tests/support/temp_dir.h"

namespace karv {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::WriteFileBytes;

const std::string kOldCnf = "KARV++ 2.0\r\nOld Cat 1\r\n";
const std::string kOldTax(106, 'T');

class SettingsSave : public ::testing::Test {
 protected:
  SettingsSave() {
    WriteFileBytes("ZMR.CNF", kOldCnf);
    WriteFileBytes("MORETAX.DAT", kOldTax);
    WriteFileBytes("ZMR.EXE", "program");
  }
  bool OnScreen(const std::string& text) {
    return fm.console.Dump().find(text) != std::string::npos;
  }
  bool Unchanged() {
    return ReadFileBytes("ZMR.CNF") == kOldCnf && ReadFileBytes("MORETAX.DAT") == kOldTax;
  }
  test::TempDir dir;
  FakeMachine fm;
};

TEST_F(SettingsSave, AFailureBeforeTheRenamesLeavesBothOldFilesAndNamesTheFile) {
  struct Case {
    const char* file;
    sys::Call call;
    int err;
    const char* reason;
  } cases[] = {
      {"MORETAX.DAT", sys::Call::Write, ENOSPC, "DISK FULL"},
      {"ZMR.CNF", sys::Call::Write, ENOSPC, "DISK FULL"},
      {"ZMR.CNF", sys::Call::Write, EFBIG, "FILE TOO LARGE FOR THIS DISK"},
      {"ZMR.CNF", sys::Call::Write, EACCES, "ACCESS DENIED"},
      {"MORETAX.DAT", sys::Call::Write, EROFS, "READ-ONLY FILE SYSTEM"},
      {"ZMR.CNF", sys::Call::Sync, EIO, "GENERAL FAILURE"},
      {"MORETAX.DAT", sys::Call::Chmod, EIO, "GENERAL FAILURE"},
  };
  for (const Case& c : cases) {
    FakeMachine m;
    test::ScopedFaults faults(test::FailOn(c.call, c.file, c.err));
    m.console.Type("{F10}");
    EXPECT_THROW(RunReconfig(m.machine), KeysExhausted);
    const std::string box =
        "ERROR SAVING SETTINGS - " + std::string(c.file) + " - " + c.reason + ":";
    EXPECT_NE(m.console.Dump().find(box), std::string::npos) << c.file << "\n" << m.console.Dump();
    EXPECT_TRUE(Unchanged()) << c.file;
    EXPECT_TRUE(m.launcher.started.empty());
  }
}

TEST_F(SettingsSave, TheSavingLineIsOnTheScreenBeforeTheFirstByte) {
  bool seen = false, checked = false;
  test::ScopedFaults watch([&](const sys::CallInfo& c) {
    if (c.call == sys::Call::Write && test::IsAbout(c, "MORETAX.DAT") && !checked) {
      checked = true;
      seen = fm.console.Presented().find(" SAVING ALL SETTINGS - LOADING \"ZMR.EXE\"") !=
             std::string::npos;
    }
    return 0;
  });
  fm.console.Type("{F10}");
  RunReconfig(fm.machine);
  EXPECT_TRUE(checked);
  EXPECT_TRUE(seen) << fm.console.Presented();
}

TEST_F(SettingsSave, TheBytesBehindRecord96StayWithTheirHoles) {
  // A 2 GB file that is mostly hole, with data in the middle of its tail and at its end.
  const off_t size = off_t{2} << 30;
  {
    const int fd = ::open("MORETAX.DAT", O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, "TAIL-MIDDLE", 11, off_t{1} << 30), 11);
    ASSERT_EQ(::pwrite(fd, "TAIL-END", 8, size - 8), 8);
    ::close(fd);
  }
  fm.console.Type("{F10}");
  RunReconfig(fm.machine);
  ASSERT_EQ(fm.launcher.started, std::vector<std::string>{"ZMR.EXE"});
  struct stat st {};
  ASSERT_EQ(::stat("MORETAX.DAT", &st), 0);
  EXPECT_EQ(st.st_size, size);
  EXPECT_LT(st.st_blocks * 512, 16 << 20) << "the holes were filled in";
  char middle[11], end[8];
  const int fd = ::open("MORETAX.DAT", O_RDONLY);
  ASSERT_EQ(::pread(fd, middle, 11, off_t{1} << 30), 11);
  ASSERT_EQ(::pread(fd, end, 8, size - 8), 8);
  ::close(fd);
  EXPECT_EQ(std::string(middle, 11), "TAIL-MIDDLE");
  EXPECT_EQ(std::string(end, 8), "TAIL-END");
}

// A folder carried over from DOS may hold zmr.cnf and moretax.dat: they are the
// settings, read, locked and saved under their own names.
TEST_F(SettingsSave, TheSettingsFilesAreFoundWhateverTheCaseOfTheirNames) {
  fs::rename("ZMR.CNF", "zmr.cnf");
  fs::rename("MORETAX.DAT", "moretax.dat");
  fm.console.Type("{F10}");
  EXPECT_EQ(RunReconfig(fm.machine), 0);
  EXPECT_EQ(fm.launcher.started, std::vector<std::string>{"ZMR.EXE"});
  EXPECT_FALSE(fs::exists("ZMR.CNF"));
  EXPECT_FALSE(fs::exists("MORETAX.DAT"));
  const std::string cnf = ReadFileBytes("zmr.cnf");
  EXPECT_EQ(cnf.substr(0, kOldCnf.size()), kOldCnf) << "its values were read and kept";
  const std::string tax = ReadFileBytes("moretax.dat");
  ASSERT_EQ(tax.size(), 10176u);
  EXPECT_EQ(tax.substr(0, 10), std::string(10, 'T')) << "code 1's name was read and kept";
  for (const auto& entry : fs::directory_iterator(".")) {
    if (entry.path().filename() == kHistoryFolder) continue;  // the versions saves replaced
    EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path() << " was left";
  }
}

TEST_F(SettingsSave, F10AgainLeavesWhenNothingCanBeStarted) {
  fs::remove("ZMR.EXE");
  std::string leaving;
  fm.console.Type("{F10}y{F10}");
  EXPECT_EQ(RunReconfig(fm.machine, &leaving), 0);
  EXPECT_TRUE(fm.launcher.started.empty());
  EXPECT_EQ(leaving,
            "Ended without starting a program: ZMR.EXE is missing. MORETAX.DAT saved. ZMR.CNF "
            "saved.");
  EXPECT_EQ(ReadFileBytes("MORETAX.DAT").size(), 10176u);
}

TEST_F(SettingsSave, F10AgainLeavesWhenNothingCanBeSavedAndSaysSo) {
  test::ScopedFaults faults(test::FailOn(sys::Call::Rename, "ZMR.CNF", EROFS));
  std::string leaving;
  // The box, F10 again (the save fails once more, its box), and out.
  fm.console.Type("{F10}y{F10}y");
  EXPECT_EQ(RunReconfig(fm.machine, &leaving), 1);
  EXPECT_TRUE(fm.launcher.started.empty());
  EXPECT_NE(leaving.find("ZMR.CNF not saved: read-only file system."), std::string::npos)
      << leaving;
  EXPECT_TRUE(OnScreen("(Press 'F-10' Again To Save What Can Be Saved & Exit This Program)"));
  EXPECT_EQ(ReadFileBytes("ZMR.CNF"), kOldCnf);
}

TEST_F(SettingsSave, AnyOtherSelectionTakesTheOfferBack) {
  fs::remove("ZMR.EXE");
  fm.console.Type("{F10}y3{Enter}{F10}");
  EXPECT_THROW(RunReconfig(fm.machine), KeysExhausted);
  EXPECT_TRUE(OnScreen("MISSING FILE - ZMR.EXE:"));  // the second F10 only tried again
  EXPECT_TRUE(Unchanged());
}

}  // namespace
}  // namespace karv
