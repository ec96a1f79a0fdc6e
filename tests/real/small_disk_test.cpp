// A new backup on a disk that holds the old one but not both (a floppy, a nearly full
// USB disk): the safe order where it fits, and where it does not, the question whether
// the old backup may be replaced in place. The disks are small in-memory file systems,
// which need the right to mount; without it these tests are skipped.
#include "tests/support/small_disk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "common/files/backup_files.h"
#include "common/files/lzw.h"
#include "platform/fake/fake_machine.h"
#include "reconfig/backup.h"
#include "tests/support/temp_dir.h"

namespace karv {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::SmallDisk;
using test::WriteFileBytes;

std::string Noise(size_t size, unsigned seed) {
  std::mt19937 rng(seed);
  std::string s(size, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

bool OnScreen(const FakeMachine& fm, const std::string& text) {
  return fm.console.Dump().find(text) != std::string::npos;
}

TEST(SmallDisk, InsuranceBackupOverTheOldOneInPlaceWhenBothDoNotFit) {
  test::TempDir dir;
  SmallDisk floppy(dir.path() / "A", "1m");
  if (!floppy.mounted()) GTEST_SKIP() << "no right to mount a file system here";
  // Each backup takes well over half the disk.
  const std::string data = Noise(450'000, 1), old = CompressBytes(Noise(450'000, 2));
  ASSERT_GT(CompressBytes(data).size(), 520'000u);
  WriteFileBytes("DATA.FIL", data);
  WriteFileBytes("A/DATA.BAK", old);
  struct Case {
    const char* keys;
    const char* shown;
    bool replaced;
  } cases[] = {
      {"BAY", "NOT ENOUGH ROOM ON DRIVE A: FOR A NEW BACKUP BESIDE THE OLD ONE", false},
      {"BAY{Wait}N", " COPY FAILURE - UNABLE TO COPY FILE: ", false},
      {"BAY{Wait}Y", "COMPLETED SUCCESSFUL BACKUP OF DATA.FIL", true},
      // Keys that are no answer beep and leave the question up.
      {"BAY{Wait}{Down}{F1}xY", "COMPLETED SUCCESSFUL BACKUP OF DATA.FIL", true},
  };
  for (const Case& c : cases) {
    FakeMachine fm;
    fm.drives.roots['A'] = dir.path() / "A";
    Reconfig rc(fm.machine);
    fm.console.Type(c.keys);
    EXPECT_THROW(BackupMenu(rc), KeysExhausted);
    EXPECT_TRUE(OnScreen(fm, c.shown)) << c.keys << "\n" << fm.console.Dump();
    EXPECT_TRUE(ReadFileBytes("A/DATA.BAK") == (c.replaced ? CompressBytes(data) : old)) << c.keys;
    EXPECT_FALSE(fs::exists("DATA.NEW")) << c.keys;
  }
  EXPECT_EQ(ReadCheckFile("A/DATA.CHK"), (BackupSums{SumsOf(CompressBytes(data)), SumsOf(data)}));
}

// A disk that cannot hold the new backup even in the old one's place, as its own
// figures show once the write has failed: nothing is asked, the old backup stays, and
// the new one stays in the current folder as DATA.NEW.
TEST(SmallDisk, InsuranceBackupTooLargeForTheDriveKeepsBothBackups) {
  test::TempDir dir;
  SmallDisk floppy(dir.path() / "A", "512k");
  if (!floppy.mounted()) GTEST_SKIP() << "no right to mount a file system here";
  const std::string data = Noise(600'000, 7), old = CompressBytes(Noise(100'000, 8));
  WriteFileBytes("DATA.FIL", data);
  WriteFileBytes("A/DATA.BAK", old);
  FakeMachine fm;
  fm.drives.roots['A'] = dir.path() / "A";
  Reconfig rc(fm.machine);
  fm.console.Type("BAY");
  EXPECT_THROW(BackupMenu(rc), KeysExhausted);  // at the copy failure
  for (const char* text :
       {"NOT ENOUGH ROOM ON DRIVE A: FOR THE NEW BACKUP", "ITS OLD BACKUP IS KEPT AS IT WAS",
        "THE NEW BACKUP IS KEPT IN THIS FOLDER AS DATA.NEW:",
        " COPY FAILURE - UNABLE TO COPY FILE: "})
    EXPECT_TRUE(OnScreen(fm, text)) << text << "\n" << fm.console.Dump();
  EXPECT_FALSE(OnScreen(fm, "In Place?"));
  EXPECT_TRUE(ReadFileBytes("A/DATA.BAK") == old);
  EXPECT_TRUE(ReadFileBytes("DATA.NEW") == CompressBytes(data));
  for (const auto& e : fs::directory_iterator(dir.path() / "A"))
    EXPECT_NE(e.path().filename().string()[0], '.') << e.path();
}

// The disk's own figures, with the room of the files a new one replaces counted in.
TEST(SmallDisk, RoomForANewFileCountsWhatItReplaces) {
  test::TempDir dir;
  SmallDisk disk(dir.path() / "A", "1m");
  if (!disk.mounted()) GTEST_SKIP() << "no right to mount a file system here";
  WriteFileBytes("A/DATA.BAK", Noise(700'000, 9));
  const fs::path old = dir.path() / "A" / "DATA.BAK", folder = dir.path() / "A";
  EXPECT_EQ(RoomFor(folder, 200'000, {}), Room::Fits);
  EXPECT_EQ(RoomFor(folder, 600'000, {}), Room::TooSmall);
  EXPECT_EQ(RoomFor(folder, 600'000, {old, folder / "DATA.CHK"}), Room::Fits);
  EXPECT_EQ(RoomFor(folder, 2'000'000, {old}), Room::TooSmall);
}

TEST(SmallDisk, CompressRequestReplacesTheOldBackupInPlaceWhenAsked) {
  test::TempDir dir;
  SmallDisk disk(dir.path() / "suite", "1m");
  if (!disk.mounted()) GTEST_SKIP() << "no right to mount a file system here";
  fs::current_path(dir.path() / "suite");
  // DATA.FIL, the old DATA.BAK and a new one do not fit together; without the old one
  // they do.
  const std::string data = Noise(300'000, 3), old = CompressBytes(Noise(300'000, 4));
  WriteFileBytes("DATA.FIL", data);
  WriteFileBytes("DATA.BAK", old);
  FakeMachine fm;
  Reconfig rc(fm.machine);
  EXPECT_THROW(CompressMode(rc), KeysExhausted);
  EXPECT_TRUE(OnScreen(fm, "Not Enough Disk Space For A New 'Backup' File")) << fm.console.Dump();
  EXPECT_TRUE(ReadFileBytes("DATA.BAK") == old);
  fm.console.Type("{Wait}Y");
  EXPECT_THROW(CompressMode(rc), KeysExhausted);  // at the report
  EXPECT_TRUE(OnScreen(fm, "BackUp File 'DATA.BAK' Has Been Created")) << fm.console.Dump();
  EXPECT_TRUE(ReadFileBytes("DATA.BAK") == CompressBytes(data));
  fs::current_path(dir.path());
}

TEST(SmallDisk, TheSafeOrderWhereBothFit) {
  test::TempDir dir;
  SmallDisk floppy(dir.path() / "A", "2m");
  if (!floppy.mounted()) GTEST_SKIP() << "no right to mount a file system here";
  const std::string data = Noise(450'000, 5);
  WriteFileBytes("DATA.FIL", data);
  WriteFileBytes("A/DATA.BAK", CompressBytes(Noise(450'000, 6)));
  FakeMachine fm;
  fm.drives.roots['A'] = dir.path() / "A";
  Reconfig rc(fm.machine);
  fm.console.Type("BAY");
  EXPECT_THROW(BackupMenu(rc), KeysExhausted);
  EXPECT_FALSE(OnScreen(fm, "NOT ENOUGH ROOM"));
  EXPECT_TRUE(OnScreen(fm, "COMPLETED SUCCESSFUL BACKUP OF DATA.FIL"));
  EXPECT_TRUE(ReadFileBytes("A/DATA.BAK") == CompressBytes(data));
}

}  // namespace
}  // namespace karv
