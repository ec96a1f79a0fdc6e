// The DOS directory listing of a drive, with file times through the machine's clock.
#include "common/files/dir_listing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "platform/fake/fake_machine.h"
#include "tests/support/temp_dir.h"

namespace karv {
namespace {

TEST(DirListing, LinesAsTheDirectoryCommandWritesThem) {
  // The hours at the edges of the 12-hour clock: hour 0 is written 12 with an a, hour 12 stays 12
  // with a p.
  const DateTime morning{1995, 12, 22, 9, 30, 0, 0}, midnight{2003, 1, 5, 0, 7, 0, 0},
      noon{2024, 7, 1, 12, 0, 0, 0};
  // The file's own time is left empty; the date in the line comes from the second argument.
  FoundFile file{"DATA.BAK", 4096, {}, false};
  EXPECT_EQ(ListingLine(file, morning), "DATA     BAK          4096 12-22-95   9:30a");
  EXPECT_EQ(ListingLine(file, midnight), "DATA     BAK          4096 01-05-03  12:07a");
  EXPECT_EQ(ListingLine(file, noon), "DATA     BAK          4096 07-01-24  12:00p");
  struct Case {
    FoundFile file;
    // Only this much of the line is compared, since the date and time columns are checked above.
    const char* start;
  } cases[] = {
      {{"README", 7, {}, false}, "README                   7"},
      {{"SUB", 0, {}, true}, "SUB                  <DIR>"},
      // Names without an 8.3 form stand whole.
      {{"archive.tar.gz", 1, {}, false}, "archive.tar.gz "},
      {{"LONGNAME.TEXT", 2, {}, false}, "LONGNAME.TEXT "},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ListingLine(c.file, morning).substr(0, std::string_view(c.start).size()), c.start)
        << c.file.name;
}

TEST(DirListing, ADriveLeavesHiddenFilesOutAndCountsTheRest) {
  // It becomes the current directory, so the bare names below land in the folder that is listed.
  test::TempDir dir;
  test::WriteFileBytes("DATA.BAK", std::string(100, 'x'));
  test::WriteFileBytes("ZMR.CNF", "abc");
  test::WriteFileBytes(".hidden", "not counted");
  // 22 December 1995, 21:30 UTC: the fake clock's local time is UTC.
  const std::chrono::sys_seconds when = std::chrono::sys_days{std::chrono::year{1995} / 12 / 22} +
                                        std::chrono::hours{21} + std::chrono::minutes{30};
  // A fixed time makes the whole line predictable: 21:30 is listed as 9:30p.
  std::filesystem::last_write_time("DATA.BAK", std::chrono::file_clock::from_sys(when));
  FakeClock clock;
  const std::vector<std::string> lines = DirectoryListing('A', dir.path(), clock);
  // Three heading lines, two files, the totals and the free space; the test stops here if the
  // count differs, before indexing.
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], " Volume in drive A has no label");
  EXPECT_EQ(lines[1], " Directory of A:\\");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "DATA     BAK           100 12-22-95   9:30p");
  // Cut before the date, because this file keeps the time at which the test wrote it.
  EXPECT_EQ(lines[4].substr(0, 26), "ZMR      CNF             3");
  // 100 + 3 bytes; the 11 bytes of .hidden are in neither number.
  EXPECT_EQ(lines[5], "        2 file(s)            103 bytes");
  EXPECT_NE(lines[6].find(" bytes free"), std::string::npos);

  // A folder that does not exist still gives a listing, with the message as its fourth line.
  const std::vector<std::string> missing = DirectoryListing('B', dir.path() / "none", clock);
  ASSERT_EQ(missing.size(), 4u);
  EXPECT_EQ(missing[3], "File not found");
}

}  // namespace
}  // namespace karv
