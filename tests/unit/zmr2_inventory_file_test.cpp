// INVNTORY.DAT: the record layout, load and save.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "common/records/inventory_file.h"
#include "tests/support/temp_dir.h"

namespace karv {
namespace {

using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

// The description must have at most 30 characters: the subtraction is unsigned, so a longer one
// would ask for a huge count of blanks and the string constructor would throw.
InventoryEntry Entry(const std::string& desc, int32_t w, float m, int32_t r, int16_t c) {
  InventoryEntry e;
  e.Description = desc + std::string(30 - desc.size(), ' ');
  e.Wholesale = w;
  e.MarkUp = m;
  e.Retail = r;
  e.Category = c;
  return e;
}

// A record is 30 + 4 + 4 + 4 + 2 = 44 bytes with no padding between the fields. The lengths passed
// with the byte strings keep their zero bytes, as in 1000 = 0x03E8, stored E8 03 00 00.
TEST(Zmr2InventoryFile, RecordLayoutIsLittleEndianWithSingleMarkUp) {
  uint8_t rec[kInventoryRecordSize];
  EncodeInventoryEntry(Entry("WIDGET", 1000, 0.5f, 1500, 3), rec);
  const std::string expected = "WIDGET" + std::string(24, ' ') +
                               std::string("\xE8\x03\x00\x00", 4) +  // 1000
                               std::string("\x00\x00\x00\x3F", 4) +  // 0.5f
                               std::string("\xDC\x05\x00\x00", 4) +  // 1500
                               std::string("\x03\x00", 2);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(rec), sizeof rec), expected);
  const InventoryEntry back = DecodeInventoryEntry(rec);
  EXPECT_EQ(back.Description, Entry("WIDGET", 0, 0, 0, 0).Description);
  EXPECT_EQ(back.Wholesale, 1000);
  EXPECT_EQ(back.MarkUp, 0.5f);
  EXPECT_EQ(back.Retail, 1500);
  EXPECT_EQ(back.Category, 3);

  // Negative values show that the sign survives in both the 32-bit fields and the 16-bit category
  // when they are put together again from bytes.
  EncodeInventoryEntry(Entry("", -2, -1.0f, -3, -1), rec);
  const InventoryEntry neg = DecodeInventoryEntry(rec);
  EXPECT_EQ(neg.Wholesale, -2);
  EXPECT_EQ(neg.MarkUp, -1.0f);
  EXPECT_EQ(neg.Retail, -3);
  EXPECT_EQ(neg.Category, -1);
}

TEST(Zmr2InventoryFile, SaveWritesUpToTheLastDescribedEntry) {
  TempDir dir;
  InventoryTable t;
  t.Set(7, Entry("SEVENTH", 100, 0, 100, 1));
  t.Set(9, Entry("", 555, 0.5f, 0, 0));  // numbers after the last description are not kept
  t.Set(3, Entry("", 250, 0, 0, 0));     // an empty entry before it is kept as it is
  ASSERT_EQ(SaveInventory(t), 0);
  const std::string bytes = ReadFileBytes(kInventoryFile);
  // Entry 7 is the last with a description, so 7 x 44 = 308 bytes are written and entry 9 is cut
  // off.
  ASSERT_EQ(bytes.size(), 308u);
  InventoryTable back;
  ASSERT_TRUE(LoadInventory(back));
  EXPECT_EQ(back.Get(3).Wholesale, 250);
  EXPECT_EQ(back.Description(7), Entry("SEVENTH", 0, 0, 0, 0).Description);
  EXPECT_EQ(back.Get(9).Wholesale, 0);
  // Entry 3 is among these: its price was kept, yet its description reads as 30 blanks like those
  // never set.
  for (int n = 1; n <= 6; ++n) EXPECT_EQ(back.Description(n), std::string(30, ' '));
  int files = 0;  // no temporary file is left beside it
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    files += !!entry.exists();
  EXPECT_EQ(files, 1);
}

TEST(Zmr2InventoryFile, AllBlankDeletesTheFile) {
  TempDir dir;
  // Two records' worth of old bytes, so that the save has a file to remove.
  WriteFileBytes(kInventoryFile, std::string(88, 'x'));
  InventoryTable t;
  t.Set(2, Entry("", 999, 1, 1998, 2));  // prices without a description
  EXPECT_EQ(SaveInventory(t), 0);
  EXPECT_FALSE(std::filesystem::exists(kInventoryFile));
  EXPECT_EQ(SaveInventory(t), 0);  // a missing file is no error
}

// A folder carried over from DOS may hold invntory.dat: it is the inventory, read and
// saved under its own name, never beside a new INVNTORY.DAT.
TEST(Zmr2InventoryFile, TheFileIsFoundWhateverTheCaseOfItsName) {
  TempDir dir;
  InventoryTable t;
  t.Set(1, Entry("FROM DOS", 100, 0, 100, 1));
  // InventoryImage gives the bytes a save would write, so the file can be placed under the
  // lower-case name without going through SaveInventory.
  WriteFileBytes("invntory.dat", InventoryImage(t));
  InventoryTable read;
  ASSERT_TRUE(LoadInventoryNormalised(read));  // as the packing lists' pop-up reads it
  EXPECT_EQ(read.Get(1).Wholesale, 100);
  read.Set(2, Entry("ADDED", 200, 0, 200, 2));
  ASSERT_EQ(SaveInventory(read), 0);
  // Two entries at 44 bytes make 88, so the second save went into the file that was read.
  EXPECT_EQ(ReadFileBytes("invntory.dat").size(), 88u);
  // This check needs a file system that tells upper from lower case; on another one the lower-case
  // file would answer to this name too.
  EXPECT_FALSE(std::filesystem::exists(kInventoryFile));
  // The search for the name must also serve the delete, or the old inventory would come back at
  // the next load.
  ASSERT_EQ(SaveInventory(InventoryTable()), 0);  // nothing described: that file goes
  EXPECT_FALSE(std::filesystem::exists("invntory.dat"));
}

TEST(Zmr2InventoryFile, LoadTakesAtMost735Records) {
  TempDir dir;
  std::string bytes;
  // One record more than the table holds. Each price equals its entry number, so a misplaced
  // record would show.
  for (int n = 1; n <= 736; ++n) {
    uint8_t rec[kInventoryRecordSize];
    EncodeInventoryEntry(Entry("ITEM " + std::to_string(n), n, 0, n, 0), rec);
    bytes.append(reinterpret_cast<char*>(rec), sizeof rec);
  }
  ASSERT_EQ(bytes.size(), 32384u);
  WriteFileBytes(kInventoryFile, bytes);
  InventoryTable t;
  ASSERT_TRUE(LoadInventory(t));
  EXPECT_EQ(t.Get(735).Wholesale, 735);
  EXPECT_EQ(t.LastDescribed(), 735);
  // The first 735 records fill 735 x 44 = 32340 bytes and must come back unchanged; record 736 is
  // dropped without making the load fail.
  EXPECT_EQ(InventoryImage(t), bytes.substr(0, 32340));
}

// The lengths run from 0 to 3 x 44 = 132, so the cut falls at each byte of a record, inside
// numbers too. A field cut in two keeps the bytes that were there and the fresh table's bytes for
// the rest.
TEST(Zmr2InventoryFile, EveryTruncatedLengthLoadsWhatIsThere) {
  std::string bytes;
  for (int n = 1; n <= 3; ++n) {
    uint8_t rec[kInventoryRecordSize];
    // The wholesale price has four different bytes, so a cut inside it cannot pass by chance. At n
    // = 3 it is 0x0306090C, which still fits in 32 bits.
    EncodeInventoryEntry(Entry("ABC", 0x01020304 * n, 2.0f, 77, 5), rec);
    bytes.append(reinterpret_cast<char*>(rec), sizeof rec);
  }
  const InventoryTable fresh;
  for (size_t len = 0; len <= bytes.size(); ++len) {
    // The table is made anew for each length; bytes left from an earlier pass would hide a fault
    // in the tail.
    InventoryTable t;
    ReadInventoryImage(std::string_view(bytes).substr(0, len), t);
    // the bytes read, then the newly-made state
    EXPECT_EQ(std::memcmp(t.Bytes(), bytes.data(), len), 0) << len;
    EXPECT_EQ(std::memcmp(t.Bytes() + len, fresh.Bytes() + len, kInventoryBytes - len), 0) << len;
  }
}

TEST(Zmr2InventoryFile, MissingFileLeavesTheTableEmpty) {
  TempDir dir;
  InventoryTable t;
  EXPECT_FALSE(LoadInventory(t));
  EXPECT_EQ(t.LastDescribed(), 0);
  std::filesystem::create_directory(kInventoryFile);  // a directory is no file
  EXPECT_FALSE(LoadInventory(t));
}

TEST(Zmr2InventoryFile, InsertAndDeleteMoveTheEntriesBehind) {
  InventoryTable t;
  // The table is filled to its last entry, with each price equal to its number, so the shift and
  // the loss at the end can both be read from the prices.
  for (int n = 1; n <= kInventoryEntries; ++n) t.Set(n, Entry("E" + std::to_string(n), n, 0, 0, 0));
  t.Insert(1);
  EXPECT_EQ(t.Get(1).Wholesale, 0);
  EXPECT_EQ(t.Description(1), std::string(30, ' '));
  EXPECT_EQ(t.Get(2).Wholesale, 1);
  EXPECT_EQ(t.Get(735).Wholesale, 734);  // the former 735 is gone
  // Deleting the blank entry moves 1 to 734 back to their places. The former 735 fell off at the
  // insert and does not return, so the last place is blank.
  t.Delete(1);
  EXPECT_EQ(t.Get(1).Wholesale, 1);
  EXPECT_EQ(t.Get(734).Wholesale, 734);
  EXPECT_EQ(t.Get(735).Wholesale, 0);
  EXPECT_EQ(t.LastDescribed(), 734);
}

TEST(Zmr2InventoryFile, NormalisedLoadStripsDescriptions) {
  TempDir dir;
  InventoryTable t;
  t.SetDescription(1, "   BOLTS");
  // The length 6 counts the leading NUL and the tab, which would otherwise end the text at once.
  t.SetDescription(2, std::string("\0\tNUTS", 6));
  // The descriptions are saved unstripped, so the same file can show both loads: the plain one
  // keeps the three blanks before BOLTS, and the normalised one strips and pads to 30 again.
  ASSERT_EQ(SaveInventory(t), 0);
  InventoryTable plain, normal;
  ASSERT_TRUE(LoadInventory(plain));
  ASSERT_TRUE(LoadInventoryNormalised(normal));
  EXPECT_EQ(plain.Description(1), "   BOLTS" + std::string(22, ' '));
  EXPECT_EQ(normal.Description(1), "BOLTS" + std::string(25, ' '));
  EXPECT_EQ(normal.Description(2), "NUTS" + std::string(26, ' '));
}

}  // namespace
}  // namespace karv
