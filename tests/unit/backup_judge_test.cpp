// The rules that say whether a backup may replace DATA.FIL: where a stream ends in its
// file, and what a side file that belongs (or does not) makes of it.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "common/files/backup_files.h"
#include "common/files/lzw.h"
#include "tests/support/temp_dir.h"

namespace karv {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::WriteFileBytes;

std::string Records() {
  std::string s;
  for (int i = 0; i < 2000; ++i) s += "INVOICE " + std::to_string(i * 31 % 977) + " PAID\r\n";
  return s;
}

StreamEnd EndOf(const std::string& file) {
  std::string out;
  CodecCounts counts;
  const int st = ExpandBytes(file, out, &counts);
  return JudgeStreamEnd(st == status::Ok, counts, file.size());
}

TEST(StreamEnd, AtMost128BytesAfterTheEndCodeIsAWholeStream) {
  for (const std::string& data : {std::string(), std::string("x"), Records()}) {
    const std::string stream = CompressBytes(data);
    std::string out;
    CodecCounts counts;
    ASSERT_EQ(ExpandBytes(stream, out, &counts), 0);
    // The rest of the four end codes is all that follows the first one.
    ASSERT_LE(counts.stream, stream.size());
    const size_t rest = stream.size() - counts.stream;
    EXPECT_LE(rest, 6u) << data.size();
    EXPECT_EQ(EndOf(stream), StreamEnd::Whole);
    EXPECT_EQ(EndOf(stream + std::string(128 - rest, '\x1a')), StreamEnd::Whole) << data.size();
    EXPECT_EQ(EndOf(stream + std::string(129 - rest, '\x1a')), StreamEnd::LongTail) << data.size();
    // Another backup behind this one: the first ends far from the file's end.
    EXPECT_EQ(EndOf(stream + CompressBytes(Records())), StreamEnd::LongTail);
  }
  const std::string stream = CompressBytes(Records());
  EXPECT_EQ(EndOf(stream.substr(0, stream.size() - 8)), StreamEnd::Broken);
  EXPECT_EQ(EndOf(""), StreamEnd::Broken);
}

TEST(JudgeBackup, ASideFileBelongsByTheLengthItRecords) {
  const std::string data = Records(), stream = CompressBytes(data);
  const BackupSums made{SumsOf(stream), SumsOf(data)};
  BackupSums changed = made;  // one byte of the backup changed: same length, other CRC
  changed.backup.crc ^= 1;
  BackupSums otherData = made;
  otherData.data.crc ^= 1;
  BackupSums otherLength = made;
  otherLength.backup.length += 1;
  struct Case {
    const char* what;
    BackupSums found;
    StreamEnd end;
    std::optional<BackupSums> side;
    BackupVerdict verdict;
  } cases[] = {
      {"as made", made, StreamEnd::Whole, made, BackupVerdict::Sound},
      {"backup CRC differs", changed, StreamEnd::Whole, made, BackupVerdict::Damaged},
      {"expands to other data", otherData, StreamEnd::Whole, made, BackupVerdict::Damaged},
      {"belongs, stream broken", made, StreamEnd::Broken, made, BackupVerdict::Damaged},
      // With a side file that vouches for every byte, the tail is the backup's own.
      {"belongs, long tail", made, StreamEnd::LongTail, made, BackupVerdict::Sound},
      {"another backup's side file", otherLength, StreamEnd::Whole, made,
       BackupVerdict::OtherCheck},
      {"another's, stream broken", otherLength, StreamEnd::Broken, made, BackupVerdict::Broken},
      {"another's, long tail", otherLength, StreamEnd::LongTail, made, BackupVerdict::LongTail},
      {"none, whole", made, StreamEnd::Whole, std::nullopt, BackupVerdict::Sound},
      {"none, long tail", made, StreamEnd::LongTail, std::nullopt, BackupVerdict::LongTail},
      {"none, broken", made, StreamEnd::Broken, std::nullopt, BackupVerdict::Broken},
  };
  for (const Case& c : cases) EXPECT_EQ(JudgeBackup(c.found, c.end, c.side), c.verdict) << c.what;
}

TEST(PendingRestore, NothingIsReplacedUntilCommitAndNeverTheSourceItself) {
  test::TempDir dir;
  const std::string data = Records(), stream = CompressBytes(data);
  WriteFileBytes("DATA.BAK", stream + std::string(500, '\0'));
  WriteFileBytes("DATA.FIL", "today");
  {
    PendingRestore restore;
    ASSERT_EQ(restore.Expand("DATA.BAK", "DATA.FIL", {}, std::nullopt), 0);
    EXPECT_EQ(restore.check().verdict, BackupVerdict::LongTail);
    EXPECT_EQ(restore.check().found.data, SumsOf(data));
    EXPECT_EQ(ReadFileBytes("DATA.FIL"), "today");
  }  // dropped: the expansion waiting beside DATA.FIL goes
  EXPECT_EQ(ReadFileBytes("DATA.FIL"), "today");
  EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 2);
  EXPECT_EQ(ExpandChecked("DATA.BAK", "DATA.FIL", {}, std::nullopt), status::Failed);
  EXPECT_EQ(ReadFileBytes("DATA.FIL"), "today");

  fs::create_symlink("DATA.BAK", "LINK.BAK");
  fs::create_hard_link("DATA.BAK", "HARD.BAK");
  for (const char* dest : {"DATA.BAK", "LINK.BAK", "HARD.BAK"}) {
    PendingRestore restore;
    EXPECT_EQ(restore.Expand("DATA.BAK", dest, {}, std::nullopt), status::AccessDenied) << dest;
  }
  EXPECT_TRUE(ReadFileBytes("DATA.BAK") == stream + std::string(500, '\0'));

  PendingRestore restore;
  WriteFileBytes("DATA.BAK", stream);
  ASSERT_EQ(restore.Expand("DATA.BAK", "DATA.FIL", {}, std::nullopt), 0);
  EXPECT_EQ(restore.check().verdict, BackupVerdict::Sound);
  ASSERT_EQ(restore.Commit(), 0);
  EXPECT_TRUE(ReadFileBytes("DATA.FIL") == data);
}

}  // namespace
}  // namespace karv
