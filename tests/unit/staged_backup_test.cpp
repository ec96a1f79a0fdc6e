// A backup made in a temporary file first and copied onto a drive from there: the copy
// replaces the drive's backup only when it is the very backup that was made, the
// temporary goes unless it is kept, and kept it takes its name.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/files/backup_files.h"
#include "common/files/lzw.h"
#include "tests/support/temp_dir.h"

namespace karv {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::WriteFileBytes;

std::string Records(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "CUSTOMER " + std::to_string(i * 7919 % 100003) + "\r\n";
  return s;
}

std::vector<fs::path> HiddenFilesIn(const fs::path& dir) {
  std::vector<fs::path> hidden;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string()[0] == '.') hidden.push_back(e.path());
  return hidden;
}

class Staged : public ::testing::Test {
 protected:
  Staged() {
    fs::create_directory("A");
    WriteFileBytes("DATA.FIL", data);
    WriteFileBytes("A/DATA.BAK", "the old backup");
  }
  test::TempDir dir;
  const std::string data = Records(20000);
};

TEST_F(Staged, TheCopyOnTheDriveIsTheBackupMade) {
  {
    StagedBackup staged;
    ASSERT_EQ(staged.Compress("DATA.FIL", "DATA.NEW", {}), 0);
    EXPECT_EQ(staged.sums(), (BackupSums{SumsOf(CompressBytes(data)), SumsOf(data)}));
    EXPECT_EQ(HiddenFilesIn(".").size(), 1u) << "the temporary, while it is needed";
    ASSERT_EQ(staged.CopyTo("A/DATA.BAK", {}), 0);
    EXPECT_TRUE(ReadFileBytes("A/DATA.BAK") == CompressBytes(data));
  }
  EXPECT_EQ(HiddenFilesIn("."), std::vector<fs::path>{});
  EXPECT_EQ(HiddenFilesIn("A"), std::vector<fs::path>{});
  EXPECT_FALSE(fs::exists("DATA.NEW"));
}

// The temporary damaged on its disk between the compression and the copy (one byte,
// the length kept): the copy is refused and the drive keeps its old backup.
TEST_F(Staged, ATemporaryChangedOnItsDiskIsNeverCopied) {
  StagedBackup staged;
  ASSERT_EQ(staged.Compress("DATA.FIL", "DATA.NEW", {}), 0);
  const std::vector<fs::path> temp = HiddenFilesIn(".");
  ASSERT_EQ(temp.size(), 1u);
  {
    std::fstream f(temp[0], std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(static_cast<std::streamoff>(fs::file_size(temp[0]) / 2));
    f.put('\x5a');
  }
  EXPECT_EQ(staged.CopyTo("A/DATA.BAK", {}), kReadBackDiffers);
  EXPECT_EQ(ReadFileBytes("A/DATA.BAK"), "the old backup");
  EXPECT_EQ(HiddenFilesIn("A"), std::vector<fs::path>{});
}

TEST_F(Staged, KeptItTakesItsNameAndNothingElseStays) {
  StagedBackup staged;
  ASSERT_EQ(staged.Compress("DATA.FIL", "DATA.NEW", {}), 0);
  ASSERT_EQ(staged.Keep(), 0);
  EXPECT_TRUE(ReadFileBytes("DATA.NEW") == CompressBytes(data));
  EXPECT_EQ(HiddenFilesIn("."), std::vector<fs::path>{});
  EXPECT_NE(staged.CopyTo("A/DATA.BAK", {}), 0) << "nothing left to copy";
  EXPECT_EQ(ReadFileBytes("A/DATA.BAK"), "the old backup");
}

TEST_F(Staged, AMissingSourceIsNotThisFoldersFailure) {
  fs::remove("DATA.FIL");
  StagedBackup staged;
  EXPECT_EQ(staged.Compress("DATA.FIL", "DATA.NEW", {}), 2);
  EXPECT_FALSE(staged.localFailed());
  fs::create_directory("DATA.NEW");  // a name this folder cannot take
  WriteFileBytes("DATA.FIL", data);
  EXPECT_NE(staged.Compress("DATA.FIL", "DATA.NEW", {}), 0);
  EXPECT_TRUE(staged.localFailed());
}

// A disk that gives no figures (some FUSE file systems, /proc) leaves the answer to a
// write.
TEST(RoomFor, ADiskWithoutFiguresIsUnknown) {
  EXPECT_EQ(RoomFor("/proc", 1, {}), Room::Unknown);
}

}  // namespace
}  // namespace karv
