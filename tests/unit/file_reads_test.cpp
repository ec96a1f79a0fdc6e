// Reading the suite's files: bounded by the format, never blocking on a FIFO, and a file
// that is there but cannot be read is never taken for a missing one.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "common/files/whole_file.h"
#include "tests/support/faults.h"
#include "tests/support/temp_dir.h"

namespace karv {
namespace {

namespace fs = std::filesystem;

// Each row is read with a limit of 10 bytes: SHORT.DAT fits, while the 100 bytes of LONG.DAT are
// either cut to the first ten or refused whole, depending on the OverLimit.
TEST(FileReads, OutcomeForEveryKindOfName) {
  test::TempDir dir;
  test::WriteFileBytes("SHORT.DAT", "abc");
  test::WriteFileBytes("LONG.DAT", std::string(100, 'x'));
  fs::create_directory("FOLDER.DAT");
  // The link exists but its target does not, and this must count as missing like a name in an
  // absent folder.
  fs::create_symlink("nowhere/X.DAT", "LINK.DAT");
  // Nothing writes to this FIFO, so a plain blocking open for reading would hang the test.
  ASSERT_EQ(::mkfifo("PIPE.DAT", 0600), 0);
  struct Case {
    const char* name;
    OverLimit over;
    ReadOutcome outcome;
    std::string bytes;
    std::string problem;
  } cases[] = {
      {"SHORT.DAT", OverLimit::ReadStart, ReadOutcome::Read, "abc", ""},
      {"LONG.DAT", OverLimit::ReadStart, ReadOutcome::Read, std::string(10, 'x'), ""},
      {"LONG.DAT", OverLimit::Refuse, ReadOutcome::TooLarge, "", "IS TOO LARGE"},
      {"MISSING.DAT", OverLimit::ReadStart, ReadOutcome::Missing, "", ""},
      {"LINK.DAT", OverLimit::ReadStart, ReadOutcome::Missing, "", ""},
      {"NODIR/X.DAT", OverLimit::ReadStart, ReadOutcome::Missing, "", ""},
      {"FOLDER.DAT", OverLimit::ReadStart, ReadOutcome::NotRegular, "", "IS NOT A REGULAR FILE"},
      {"PIPE.DAT", OverLimit::ReadStart, ReadOutcome::NotRegular, "", "IS NOT A REGULAR FILE"},
  };
  for (const Case& c : cases) {
    const FileRead r = ReadFileStart(c.name, 10, c.over);
    EXPECT_EQ(r.outcome, c.outcome) << c.name;
    EXPECT_EQ(r.bytes, c.bytes) << c.name;
    EXPECT_EQ(ReadProblem(r), c.problem) << c.name;
  }
  // A refused file still reports its full size, though no bytes come back.
  EXPECT_EQ(ReadFileStart("LONG.DAT", 10, OverLimit::Refuse).size, 100u);
}

// The file is present and readable, so the injected error alone decides the result. EIO gives
// status 31 from Read and from Stat alike.
TEST(FileReads, AFailedReadIsNoMissingFile) {
  test::TempDir dir;
  test::WriteFileBytes("ZMR.CNF", "KARV++ 2.0\r\n");
  struct Case {
    sys::Call call;
    int err;
    int status;
    const char* problem;
  } cases[] = {
      {sys::Call::Read, EIO, 31, "CANNOT BE READ (GENERAL FAILURE)"},
      {sys::Call::Open, EACCES, 5, "CANNOT BE READ (ACCESS DENIED)"},
      {sys::Call::Stat, EIO, 31, "CANNOT BE READ (GENERAL FAILURE)"},
  };
  for (const Case& c : cases) {
    // Lives for one pass of the loop, so the next case starts without this fault; it also covers
    // the ReadWholeFile call below.
    test::ScopedFaults faults(test::FailOn(c.call, "ZMR.CNF", c.err));
    const FileRead r = ReadFileStart("ZMR.CNF", kWholeFileLimit);
    EXPECT_EQ(r.outcome, ReadOutcome::Failed) << c.problem;
    EXPECT_EQ(r.status, c.status) << c.problem;
    EXPECT_FALSE(r.Usable()) << c.problem;
    EXPECT_EQ(ReadProblem(r), c.problem);
    EXPECT_EQ(ReadWholeFile("ZMR.CNF"), std::nullopt);
  }
}

TEST(FileReads, AHugeSparseFileIsReadOnlyAsFarAsTheLimit) {
  test::TempDir dir;
  const int fd = ::open("MORETAX.DAT", O_WRONLY | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  // Extends the file to 2 GiB without writing data. The off_t matters: 2 << 30 does not fit a
  // 32-bit int.
  ASSERT_EQ(::ftruncate(fd, off_t{2} << 30), 0);
  ::close(fd);
  // With no OverLimit given, a file over the limit is read from its start, not refused.
  const FileRead r = ReadFileStart("MORETAX.DAT", 10176);
  EXPECT_TRUE(r.Read());
  EXPECT_EQ(r.bytes.size(), 10176u);
  EXPECT_EQ(r.size, uint64_t{2} << 30);
}

}  // namespace
}  // namespace karv
