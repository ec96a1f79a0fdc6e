// *.PKL files: the record layout, the list, open and save.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include "platform/status.h"
#include "common/records/packing_file.h"
#include "tests/support/packing_line.h"
#include "tests/support/temp_dir.h"

namespace karv {
namespace {

namespace fs = std::filesystem;
using test::PackLine;
using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

// A record is 4 + 36 + 4 + 4 = 48 bytes, with the quantity first. The total -375 is 0xFFFFFE89 in
// two's complement, stored from its low byte.
TEST(Zmr2PackingFile, RecordLayoutIsLittleEndianWithSingleQuantity) {
  uint8_t rec[kPackingRecordSize];
  EncodePackingLine(PackLine("BOLTS", 2.5f, 150, -375), rec);
  const std::string expected = std::string("\x00\x00\x20\x40", 4) +  // 2.5f
                               "BOLTS" + std::string(31, ' ') +
                               std::string("\x96\x00\x00\x00", 4) +  // 150
                               std::string("\x89\xFE\xFF\xFF", 4);   // -375
  EXPECT_EQ(std::string(reinterpret_cast<char*>(rec), sizeof rec), expected);
  const PackingLine back = DecodePackingLine(rec);
  EXPECT_EQ(back.Quantity, 2.5f);
  EXPECT_EQ(back.Description, PackLine("BOLTS").Description);
  EXPECT_EQ(back.Price, 150);
  EXPECT_EQ(back.Total, -375);
}

TEST(Zmr2PackingFile, SaveKeepsLinesUpToTheLastDescribedOrTotalled) {
  TempDir dir;
  struct Case {
    const char* what;
    // The fill functions are plain function pointers, so the lambdas in the table must capture
    // nothing.
    void (*fill)(PackingList&);
    long size;  // -1: no file
  };
  const Case cases[] = {
      {"description on 3, total on 10",
       [](PackingList& l) {
         l.Set(3, PackLine("THIRD"));
         l.Set(10, PackLine("", 0, 0, 500));
       },
       480},
      {"prices without quantity, no description",
       [](PackingList& l) {
         l.Set(2, PackLine("", 0, 999));
         l.Set(675, PackLine("", 3, 999));
       },
       -1},
      {"the last line", [](PackingList& l) { l.Set(675, PackLine("END")); }, 32400},
  };
  for (const Case& c : cases) {
    // Each case starts over a file of 20 records, so the save must really shorten, lengthen or
    // delete it.
    WriteFileBytes("A.PKL", std::string(960, 'x'));
    PackingList list;
    c.fill(list);
    ASSERT_EQ(SavePackingList(list, "A.PKL"), status::Ok) << c.what;
    if (c.size < 0) {
      EXPECT_FALSE(fs::exists("A.PKL")) << c.what;
    } else {
      const std::string bytes = ReadFileBytes("A.PKL");
      EXPECT_EQ(static_cast<long>(bytes.size()), c.size) << c.what;
      EXPECT_EQ(bytes, PackingImage(list)) << c.what;
    }
  }
  // Nothing to keep and no file: no error either.
  EXPECT_EQ(SavePackingList(PackingList(), "A.PKL"), status::Ok);
}

TEST(Zmr2PackingFile, FourLinesOverTwentyLeaveFourLines) {
  TempDir dir;
  PackingList twenty;
  for (int n = 1; n <= 20; ++n) twenty.Set(n, PackLine("LINE " + std::to_string(n), 1, 100, 100));
  ASSERT_EQ(SavePackingList(twenty, "B.PKL"), status::Ok);
  ASSERT_EQ(fs::file_size("B.PKL"), 960u);
  PackingList four;
  for (int n = 1; n <= 4; ++n) four.Set(n, PackLine("NEW " + std::to_string(n)));
  ASSERT_EQ(SavePackingList(four, "B.PKL"), status::Ok);
  EXPECT_EQ(fs::file_size("B.PKL"), 192u);
}

TEST(Zmr2PackingFile, OpenCreatesANewListAtOnceAndReadsAtMost675Lines) {
  TempDir dir;
  PackingList list;
  // The list is not empty before the open, which shows that opening a new file also clears what
  // was in memory.
  list.Set(1, PackLine("LEFT OVER"));
  ASSERT_EQ(OpenPackingFile("NEW.PKL", list), status::Ok);
  EXPECT_TRUE(fs::exists("NEW.PKL"));
  EXPECT_EQ(fs::file_size("NEW.PKL"), 0u);
  EXPECT_EQ(list.LastKept(), 0);

  // 32,401 bytes: the 32,401st is ignored.
  std::string image;
  uint8_t rec[kPackingRecordSize];
  for (int n = 1; n <= kPackingLines; ++n) {
    EncodePackingLine(PackLine("L" + std::to_string(n), 1, n, n), rec);
    image.append(reinterpret_cast<char*>(rec), sizeof rec);
  }
  // One byte more than the 675 x 48 = 32,400 that the list holds: it must neither fail the open
  // nor be written past the end.
  WriteFileBytes("FULL.PKL", image + "Z");
  ASSERT_EQ(OpenPackingFile("FULL.PKL", list), status::Ok);
  EXPECT_EQ(std::memcmp(list.Bytes(), image.data(), kPackingBytes), 0);
  EXPECT_EQ(list.LastKept(), 675);
}

TEST(Zmr2PackingFile, EveryTruncatedLengthLoadsWhatIsThere) {
  PackingList full;
  for (int n = 1; n <= 3; ++n) full.Set(n, PackLine("ITEM " + std::to_string(n), 2, 300, 600));
  const std::string image = PackingImage(full);
  const PackingList fresh;
  for (size_t len = 0; len <= image.size(); ++len) {
    // A new list for each length from 0 to 144, so that the bytes after the cut can be compared
    // with a list just made.
    PackingList list;
    ReadPackingImage(image.substr(0, len), list);
    ASSERT_EQ(std::memcmp(list.Bytes(), image.data(), len), 0) << len;
    ASSERT_EQ(std::memcmp(list.Bytes() + len, fresh.Bytes() + len, kPackingBytes - len), 0) << len;
  }
}

// An unreadable name must give an error: taken as an empty list, it could be overwritten by the
// next save.
TEST(Zmr2PackingFile, WhatCannotBeReadIsNeverTakenAsEmpty) {
  TempDir dir;
  PackingList list;
  fs::create_directory("DIR.PKL");
  EXPECT_EQ(OpenPackingFile("DIR.PKL", list), status::AccessDenied);
  // Opening a pipe for reading normally waits for a writer, and there is none here, so a blocking
  // open would hang the test.
  ASSERT_EQ(mkfifo("PIPE.PKL", 0600), 0);
  EXPECT_EQ(OpenPackingFile("PIPE.PKL", list), status::AccessDenied);  // and does not block
  // The link points into a folder that does not exist. Opening may not treat this as a new list:
  // the link stays and the folder is not made. Only failure is asked for, not a particular status.
  fs::create_symlink("NOWHERE/X.PKL", "LINK.PKL");
  EXPECT_NE(OpenPackingFile("LINK.PKL", list), status::Ok);
  EXPECT_TRUE(fs::is_symlink("LINK.PKL"));
  EXPECT_FALSE(fs::exists("NOWHERE"));
}

TEST(Zmr2PackingFile, SaveFollowsALinkKeepsTheModeAndNeverReplacesADirectory) {
  TempDir dir;
  fs::create_directory("lists");
  WriteFileBytes("lists/real.pkl", "old");
  // Mode 0640 is read and write for the owner and read for the group, the three bits checked after
  // the save.
  ASSERT_EQ(chmod("lists/real.pkl", 0640), 0);
  fs::create_symlink("lists/real.pkl", "LINKED.PKL");
  PackingList list;
  list.Set(1, PackLine("KEPT"));
  ASSERT_EQ(SavePackingList(list, "LINKED.PKL"), status::Ok);
  // Renaming a new file onto the link's name would replace the link and leave the real list old,
  // so the link and its target are both checked.
  EXPECT_TRUE(fs::is_symlink("LINKED.PKL"));
  EXPECT_EQ(ReadFileBytes("lists/real.pkl"), PackingImage(list));
  EXPECT_EQ(fs::status("lists/real.pkl").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  fs::create_directory("DIR.PKL");
  // The file inside shows that the directory's contents are left alone too, not just its name.
  WriteFileBytes("DIR.PKL/inside", "x");
  EXPECT_EQ(SavePackingList(list, "DIR.PKL"), status::AccessDenied);
  EXPECT_TRUE(fs::is_directory("DIR.PKL"));
  EXPECT_EQ(ReadFileBytes("DIR.PKL/inside"), "x");
}

TEST(Zmr2PackingFile, InsertAndDeleteMoveTheLinesBehind) {
  PackingList list;
  // Price and total both carry the line number, so single lines can be followed by price and the
  // whole list by its sum.
  for (int n = 1; n <= kPackingLines; ++n) list.Set(n, PackLine(std::to_string(n), 1, n, n));
  list.Insert(2);
  EXPECT_EQ(list.Get(1).Price, 1);
  EXPECT_EQ(list.Get(2).Price, 0);
  EXPECT_EQ(list.Get(3).Price, 2);
  EXPECT_EQ(list.Get(675).Price, 674);  // the old 675 is gone
  list.Delete(2);
  list.Delete(1);
  EXPECT_EQ(list.Get(1).Price, 2);
  EXPECT_EQ(list.Get(673).Price, 674);
  EXPECT_EQ(list.Get(675).Price, 0);
  EXPECT_EQ(list.LastDescribed(), 673);
  EXPECT_EQ(list.TotalSum(), 674 * 675 / 2 - 1);
}

}  // namespace
}  // namespace karv
