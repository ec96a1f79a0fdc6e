// A new backup where there is no room for it: the insurance backup is made in this
// folder first, so that a drive that cannot take it beside the old one may have the
// old one replaced in place with the new one safe here meanwhile; a drive that cannot
// take it at all keeps its old backup, and the new one stays here. Full disks are made
// by the file layer's seam answering ENOSPC.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/files/backup_files.h"
#include "common/files/lzw.h"
#include "platform/fake/fake_machine.h"
#include "reconfig/backup.h"
#include "tests/support/faults.h"
#include "tests/support/temp_dir.h"

namespace karv {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::WriteFileBytes;

std::string Records(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "INVOICE " + std::to_string(i * 7919 % 100003) + "\r\n";
  return s;
}

const std::string kData = Records(5000);
const std::string kOld = CompressBytes("the old insurance copy");

std::vector<std::string> HiddenFilesIn(const fs::path& dir) {
  std::vector<std::string> hidden;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string()[0] == '.') hidden.push_back(e.path().string());
  return hidden;
}

// Writes of a file fail as on a full disk while full() says so.
sys::FaultHook FullFor(std::string name, std::function<bool()> full) {
  return [name = std::move(name), full = std::move(full)](const sys::CallInfo& c) {
    return c.call == sys::Call::Write && test::IsAbout(c, name) && full() ? ENOSPC : 0;
  };
}

class BackupRoom : public ::testing::Test {
 protected:
  BackupRoom() {
    fs::create_directory("A");
    fm.drives.roots['A'] = dir.path() / "A";
    WriteFileBytes("DATA.FIL", kData);
  }
  bool OnScreen(const std::string& text) const {
    return fm.console.Dump().find(text) != std::string::npos;
  }
  // The keys, with the disks as hook makes them; ends where the keys run out.
  void Run(const std::string& keys, sys::FaultHook hook) {
    test::ScopedFaults faults(std::move(hook));
    fm.console.Type(keys);
    try {
      BackupMenu(rc);
    } catch (const KeysExhausted&) {
    }
  }
  test::TempDir dir;
  FakeMachine fm;
  Reconfig rc{fm.machine};
};

const auto kAlways = [] { return true; };

// A drive that takes nothing (the case of a drive too small, with its old backup, is
// on a real small disk, whose own figures tell).
TEST_F(BackupRoom, ADriveTooSmallForTheNewBackupLeavesTheNewOneHere) {
  Run("BAY", FullFor("DATA.BAK", kAlways));
  EXPECT_TRUE(OnScreen("NOT ENOUGH ROOM ON DRIVE A: FOR THE NEW BACKUP")) << fm.console.Dump();
  EXPECT_TRUE(OnScreen("THE NEW BACKUP IS KEPT IN THIS FOLDER AS DATA.NEW:"));
  EXPECT_TRUE(OnScreen((dir.path() / "DATA.NEW").string()));
  EXPECT_TRUE(OnScreen(" COPY FAILURE - UNABLE TO COPY FILE: "));
  EXPECT_FALSE(OnScreen("In Place?"));
  EXPECT_FALSE(fs::exists("A/DATA.BAK"));
  EXPECT_TRUE(ReadFileBytes("DATA.NEW") == CompressBytes(kData));
  EXPECT_EQ(HiddenFilesIn("."), std::vector<std::string>{});
  EXPECT_EQ(HiddenFilesIn("A"), std::vector<std::string>{});
}

// A drive whose room is taken by the old backup: the question, and Y gives a good
// backup, read back from the drive, with the new one here until then.
TEST_F(BackupRoom, ADriveWhereTheNewBackupFitsOnlyInPlace) {
  const auto oldThere = [this] { return fs::exists(dir.path() / "A" / "DATA.BAK"); };
  struct Case {
    const char* keys;
    const char* shown;
    bool replaced;
  } cases[] = {
      {"BAY", "NOT ENOUGH ROOM ON DRIVE A: FOR A NEW BACKUP BESIDE THE OLD ONE", false},
      // A Y typed while the backup was made answers nothing: the question stays up.
      {"BAYY", "NOT ENOUGH ROOM ON DRIVE A: FOR A NEW BACKUP BESIDE THE OLD ONE", false},
      {"BAY{Wait}N", " COPY FAILURE - UNABLE TO COPY FILE: ", false},
      {"BAY{Wait}Y", "COMPLETED SUCCESSFUL BACKUP OF DATA.FIL", true},
      {"BAY{Wait}xY", "COMPLETED SUCCESSFUL BACKUP OF DATA.FIL", true},  // x is no answer
  };
  for (const Case& c : cases) {
    WriteFileBytes("A/DATA.BAK", kOld);
    fs::remove("A/DATA.CHK");
    Run(c.keys, FullFor("DATA.BAK", oldThere));
    EXPECT_TRUE(OnScreen(c.shown)) << c.keys << "\n" << fm.console.Dump();
    EXPECT_TRUE(ReadFileBytes("A/DATA.BAK") == (c.replaced ? CompressBytes(kData) : kOld))
        << c.keys;
    EXPECT_EQ(fs::exists("A/DATA.CHK"), c.replaced) << c.keys;
    EXPECT_FALSE(fs::exists("DATA.NEW")) << c.keys;
    EXPECT_EQ(HiddenFilesIn("."), std::vector<std::string>{}) << c.keys;
  }
  EXPECT_EQ(ReadCheckFile("A/DATA.CHK"), (BackupSums{SumsOf(CompressBytes(kData)), SumsOf(kData)}));
}

TEST_F(BackupRoom, AnInPlaceCopyThatFailsSaysTheDriveHoldsNoBackupAndWhereTheNewOneIs) {
  WriteFileBytes("A/DATA.BAK", kOld);
  WriteCheckFile("A/DATA.CHK", {SumsOf(kOld), SumsOf("the old insurance copy")});
  Run("BAY{Wait}Y", FullFor("DATA.BAK", kAlways));
  EXPECT_TRUE(OnScreen("DRIVE A: NOW HOLDS NO BACKUP - THE NEW ONE COULD NOT BE WRITTEN"))
      << fm.console.Dump();
  EXPECT_TRUE(OnScreen("THE NEW BACKUP IS KEPT IN THIS FOLDER AS DATA.NEW:"));
  EXPECT_TRUE(OnScreen((dir.path() / "DATA.NEW").string()));
  EXPECT_TRUE(OnScreen(" COPY FAILURE - UNABLE TO COPY FILE: "));
  EXPECT_FALSE(OnScreen("COMPLETED SUCCESSFUL BACKUP"));
  EXPECT_FALSE(fs::exists("A/DATA.BAK"));
  EXPECT_FALSE(fs::exists("A/DATA.CHK")) << "a side file of a backup that is gone";
  // The kept copy is the whole new backup: it expands to DATA.FIL.
  std::string expanded;
  ASSERT_EQ(ExpandBytes(ReadFileBytes("DATA.NEW"), expanded), 0);
  EXPECT_TRUE(expanded == kData);
  EXPECT_EQ(HiddenFilesIn("."), std::vector<std::string>{});
  EXPECT_EQ(HiddenFilesIn("A"), std::vector<std::string>{});
}

// No room in this folder: the backup goes straight onto the drive, and an old backup
// there is never given up, since nothing here could cover the gap.
TEST_F(BackupRoom, WithoutRoomHereTheBackupGoesStraightOntoTheDrive) {
  WriteFileBytes("A/DATA.BAK", kOld);
  Run("BAY", FullFor("DATA.NEW", kAlways));
  EXPECT_TRUE(OnScreen("COMPLETED SUCCESSFUL BACKUP OF DATA.FIL")) << fm.console.Dump();
  EXPECT_TRUE(ReadFileBytes("A/DATA.BAK") == CompressBytes(kData));
  EXPECT_FALSE(fs::exists("DATA.NEW"));

  WriteFileBytes("A/DATA.BAK", kOld);
  Run("BAY", [](const sys::CallInfo& c) {
    return c.call == sys::Call::Write &&
                   (test::IsAbout(c, "DATA.NEW") || test::IsAbout(c, "DATA.BAK"))
               ? ENOSPC
               : 0;
  });
  EXPECT_FALSE(OnScreen("In Place?"));
  EXPECT_TRUE(OnScreen("ITS OLD BACKUP IS KEPT AS IT WAS")) << fm.console.Dump();
  EXPECT_TRUE(OnScreen("AND THIS FOLDER HAS NO ROOM TO KEEP IT"));
  EXPECT_TRUE(OnScreen(" COPY FAILURE - UNABLE TO COPY FILE: "));
  EXPECT_TRUE(ReadFileBytes("A/DATA.BAK") == kOld);
  EXPECT_FALSE(fs::exists("DATA.NEW"));
  EXPECT_EQ(HiddenFilesIn("."), std::vector<std::string>{});
}

TEST_F(BackupRoom, CompressRequestSaysWhenTheInPlaceBackupFailedToo) {
  struct Case {
    const char* answer;
    bool oldKept;
  } cases[] = {{"{Wait}N", true}, {"{Wait}Y", false}};
  for (const Case& c : cases) {
    WriteFileBytes("DATA.BAK", kOld);
    test::ScopedFaults faults(FullFor("DATA.BAK", kAlways));
    std::string seen;  // every screen the user was shown
    fm.console.onPresent = [&seen](const FakeConsole& con) { seen += con.Dump(); };
    fm.console.Type(c.answer);
    EXPECT_THROW(CompressMode(rc), KeysExhausted);  // at the failure report
    EXPECT_NE(seen.find("Not Enough Disk Space For A New 'Backup' File"), std::string::npos);
    EXPECT_TRUE(OnScreen("Problem Creating 'Backup' File")) << c.answer;
    EXPECT_EQ(OnScreen("The Old 'Backup' Was Replaced - There Is Now No Backup"), !c.oldKept)
        << c.answer << "\n"
        << fm.console.Dump();
    EXPECT_EQ(fs::exists("DATA.BAK"), c.oldKept) << c.answer;
  }
}

}  // namespace
}  // namespace karv
