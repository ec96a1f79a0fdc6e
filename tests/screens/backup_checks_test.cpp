// Backups that can be trusted: checksums beside every new backup (DATA.CHK), restores
// that check them, the insurance copy checked before it replaces anything, modes kept,
// a drive letter set to the current folder refused, and a backup's stale temporaries on
// its drive removed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "common/files/backup_files.h"
#include "common/files/lzw.h"
#include "platform/fake/fake_machine.h"
#include "reconfig/backup.h"
#include "tests/support/faults.h"
#include "tests/support/key_run.h"
#include "tests/support/temp_dir.h"

namespace karv {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::WriteFileBytes;

const std::string kData = "customers and invoices\r\n";
const std::string kOther = "some other records\r\n";

BackupSums SumsFor(const std::string& data) {
  return {SumsOf(CompressBytes(data)), SumsOf(data)};
}

class BackupChecks : public ::testing::Test {
 protected:
  BackupChecks() {
    fs::create_directory("A");
    fm.drives.roots['A'] = dir.path() / "A";
    WriteFileBytes("DATA.FIL", kData);
    fs::permissions("DATA.FIL", fs::perms(0600));
  }
  bool OnScreen(const std::string& text) {
    return fm.console.Dump().find(text) != std::string::npos;
  }
  // BackupMenu with the keys; it ends when they run out or the menu is left.
  void Run(const std::string& keys) {
    test::TypeAndRun(fm.console, keys, [&] { BackupMenu(rc); });
  }
  void Compress() {
    fm.console.Type("{Wait}x");
    CompressMode(rc);
  }
  test::TempDir dir;
  FakeMachine fm;
  Reconfig rc{fm.machine};
};

TEST_F(BackupChecks, EveryNewBackupGetsItsSideFileAndTheDataFilesMode) {
  Compress();
  EXPECT_EQ(ReadCheckFile("DATA.CHK"), SumsFor(kData));
  EXPECT_EQ(fs::status("DATA.BAK").permissions(), fs::perms(0600));
  Run("BAY{Wait}x{Esc}");  // flow B: the copy goes with its side file
  EXPECT_TRUE(ReadFileBytes("A/DATA.BAK") == CompressBytes(kData));
  EXPECT_EQ(ReadCheckFile("A/DATA.CHK"), SumsFor(kData));
  EXPECT_EQ(fs::status("A/DATA.BAK").permissions(), fs::perms(0600));
}

TEST_F(BackupChecks, LocalRestoreTrustsOnlyASideFileThatBelongsToTheBackup) {
  struct Case {
    const char* what;
    BackupSums side;
    bool restored;
  } cases[] = {
      // The side file names this DATA.BAK, but another DATA.FIL: the backup is damaged.
      {"belongs, other data", {SumsOf(CompressBytes(kOther)), SumsOf(kData)}, false},
      // A side file of some other backup says nothing about this one.
      {"another backup's", SumsFor(kData), true},
      {"this backup's", SumsFor(kOther), true},
  };
  for (const Case& c : cases) {
    WriteFileBytes("DATA.FIL", kData);
    fs::permissions("DATA.FIL", fs::perms(0600));
    WriteFileBytes("DATA.BAK", CompressBytes(kOther));
    ASSERT_EQ(WriteCheckFile("DATA.CHK", c.side), 0);
    Run("AY{Wait}x");
    EXPECT_TRUE(OnScreen(c.restored ? "Successful Backup" : "ERROR: UNABLE TO COMPLETE BACKUP"))
        << c.what;
    EXPECT_EQ(ReadFileBytes("DATA.FIL"), c.restored ? kOther : kData) << c.what;
    EXPECT_EQ(fs::status("DATA.FIL").permissions(), fs::perms(0600)) << c.what;
  }
}

TEST_F(BackupChecks, AnInsuranceCopyThatDisagreesWithItsSideFileReplacesNothing) {
  const std::string local = CompressBytes("the good local backup");
  WriteFileBytes("DATA.BAK", local);
  WriteFileBytes("A/DATA.BAK", CompressBytes(kOther));
  ASSERT_EQ(WriteCheckFile("A/DATA.CHK", {SumsOf(CompressBytes(kOther)), SumsOf(kData)}), 0);
  Run("CAYY");
  EXPECT_TRUE(OnScreen(" COPY FAILURE - UNABLE TO COPY FILE: "));
  EXPECT_TRUE(ReadFileBytes("DATA.BAK") == local);
  EXPECT_EQ(ReadFileBytes("DATA.FIL"), kData);
}

TEST_F(BackupChecks, ARestoreFromTheInsuranceCopyTakesTheLocalBackupAndItsSideFileAway) {
  WriteFileBytes("A/DATA.BAK", CompressBytes(kOther));
  ASSERT_EQ(WriteCheckFile("A/DATA.CHK", SumsFor(kOther)), 0);
  Run("CAYY{Wait}x{Esc}");
  EXPECT_EQ(ReadFileBytes("DATA.FIL"), kOther);
  EXPECT_EQ(fs::status("DATA.FIL").permissions(), fs::perms(0600));
  EXPECT_FALSE(fs::exists("DATA.BAK"));
  EXPECT_FALSE(fs::exists("DATA.CHK"));
  EXPECT_EQ(ReadCheckFile("A/DATA.CHK"), SumsFor(kOther));  // the insurance copy stays
}

TEST_F(BackupChecks, ADriveSetToTheCurrentFolderIsTheCurrentDrive) {
  fm.drives.roots['D'] = ".";
  fm.drives.roots['E'] = dir.path();
  WriteFileBytes("DATA.BAK", CompressBytes(kData));
  for (const char* keys : {"BD", "CD", "BE", "CE"}) {
    fm.speaker.tones.clear();
    Run(keys);
    // The refusal's short beep; the question is asked again, nothing is touched.
    EXPECT_FALSE(fm.speaker.tones.empty()) << keys;
    EXPECT_FALSE(OnScreen("READY TO COPY")) << keys;
  }
  EXPECT_TRUE(ReadFileBytes("DATA.BAK") == CompressBytes(kData));
  EXPECT_EQ(ReadFileBytes("DATA.FIL"), kData);
}

TEST_F(BackupChecks, ABackupToADriveRemovesTheTemporariesOfKilledBackupsThere) {
  WriteFileBytes("A/.DATA.BAK.0123456789ab.tmp", "half a backup");
  WriteFileBytes("A/.DATA.BAK.ba9876543210.tmp", "a backup being written elsewhere");
  const int live = ::open("A/.DATA.BAK.ba9876543210.tmp", O_RDONLY);
  ASSERT_EQ(::flock(live, LOCK_EX), 0);
  Run("BAY{Wait}x{Esc}");
  EXPECT_FALSE(fs::exists("A/.DATA.BAK.0123456789ab.tmp"));
  EXPECT_TRUE(fs::exists("A/.DATA.BAK.ba9876543210.tmp"));
  ::close(live);
  EXPECT_TRUE(ReadFileBytes("A/DATA.BAK") == CompressBytes(kData));
}

TEST_F(BackupChecks, ABackupThatDoesNotReadBackReplacesNothing) {
  WriteFileBytes("DATA.BAK", "the last good backup");
  {
    // The read-back of the new file fails: no success, the old backup stays.
    test::ScopedFaults faults([](const sys::CallInfo& c) {
      return c.call == sys::Call::Read && test::IsAbout(c, "DATA.BAK") &&
                     test::FileNameOf(c) != "DATA.BAK"
                 ? EIO
                 : 0;
    });
    fm.console.Type("");
    EXPECT_THROW(CompressMode(rc), KeysExhausted);
  }
  EXPECT_TRUE(OnScreen("BACKUP FILE ERROR"));
  EXPECT_EQ(ReadFileBytes("DATA.BAK"), "the last good backup");
}

TEST_F(BackupChecks, AFifoUnderAnyBackupFilesNameIsNeverWaitedFor) {
  struct Case {
    const char* fifo;
    const char* keys;  // the flow that reads or writes it
    const char* shown;
  } cases[] = {
      {"DATA.FIL", "BAY", " COPY FAILURE - UNABLE TO COPY FILE: "},
      {"A/DATA.BAK", "BAY", " COPY FAILURE - UNABLE TO COPY FILE: "},
      {"A/DATA.BAK", "CAYY", " COPY FAILURE - UNABLE TO COPY FILE: "},
      {"DATA.BAK", "AY", "ERROR: UNABLE TO COMPLETE BACKUP"},
      {"DATA.FIL", "AY", "ERROR: UNABLE TO COMPLETE BACKUP"},
  };
  for (const Case& c : cases) {
    test::TempDir d;
    fs::create_directory("A");
    fm.drives.roots['A'] = d.path() / "A";
    WriteFileBytes("DATA.FIL", kData);
    WriteFileBytes("DATA.BAK", CompressBytes(kData));
    fs::remove(c.fifo);
    ASSERT_EQ(::mkfifo(c.fifo, 0600), 0);
    Run(c.keys);  // returns: nothing opened the FIFO in a way that waits
    EXPECT_TRUE(OnScreen(c.shown)) << c.fifo << " " << c.keys << "\n" << fm.console.Dump();
    EXPECT_EQ(fs::status(c.fifo).type(), fs::file_type::fifo) << c.fifo;
  }
}

}  // namespace
}  // namespace karv
