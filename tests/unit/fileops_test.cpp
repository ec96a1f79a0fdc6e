/*
 * Runs the file and drive functions against real directories and checks the number each call gives
 * back: 0 for success, 2 for a missing file, 3 for a missing directory, 5 for a refusal, 18 for a
 * search without a match, -1 for other failures. Tests that touch files start with a TempDir and
 * then use bare names, so they count on the working directory being an empty one of their own.
 * After a failure they also look at what is left on disk, since a right status with a damaged
 * target would still be wrong. The drive tests put FakeDrives in place of real letters.
 */
#include "common/files/fileops.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/fake/fake_machine.h"
#include "tests/support/temp_dir.h"

namespace karv {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::WriteFileBytes;

// Counts the entries of one directory that are not directories, without going into subdirectories.
// A temporary file left beside a target shows up here as one too many.
int FilesIn(const fs::path& dir) {
  int n = 0;
  for (auto& e : fs::directory_iterator(dir)) n += !e.is_directory();
  return n;
}

// ENOENT alone does not tell a missing file from a missing directory, so the path decides:
// DATA.FIL in a directory that exists gives 2, NODIR/DATA.FIL gives 3. A full disk and a used-up
// quota share -1.
TEST(Status, SystemErrorsBecomeStatusNumbers) {
  test::TempDir dir;
  struct Case {
    int err;
    const char* path;
    int status;
  } cases[] = {
      {ENOENT, "DATA.FIL", 2}, {ENOENT, "NODIR/DATA.FIL", 3},
      {ENOTDIR, "", 3},        {EMFILE, "", 4},
      {ENFILE, "", 4},         {EACCES, "", 5},
      {EPERM, "", 5},          {EISDIR, "", 5},
      {EROFS, "", 19},         {ENOMEDIUM, "", 21},
      {ENOSPC, "", -1},        {EDQUOT, "", -1},
      {EXDEV, "", 17},         {EIO, "", 31},
  };
  for (const Case& c : cases)
    EXPECT_EQ(status::FromErrno(c.err, c.path), c.status) << c.err << " " << c.path;
}

TEST(ReplaceFileBytes, WritesNewAndReplacesOldWithNothingLeftBeside) {
  test::TempDir dir;
  // The length 5 is needed because the text holds a zero byte: a string made from the bare literal
  // would stop after a, CR, LF.
  ASSERT_EQ(ReplaceFileBytes("ZMR.CNF", std::string("a\r\n\0b", 5)), 0);
  EXPECT_EQ(ReadFileBytes("ZMR.CNF"), std::string("a\r\n\0b", 5));
  ASSERT_EQ(ReplaceFileBytes("ZMR.CNF", "new"), 0);
  EXPECT_EQ(ReadFileBytes("ZMR.CNF"), "new");
  // Empty contents are a replacement like any other: the file must remain, with 0 bytes.
  ASSERT_EQ(ReplaceFileBytes("ZMR.CNF", ""), 0);
  EXPECT_EQ(fs::file_size("ZMR.CNF"), 0u);
  // Narrows the mode to owner read and write first, so that a replacement which came out with
  // default permissions would be noticed.
  fs::permissions("ZMR.CNF", fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_EQ(ReplaceFileBytes("ZMR.CNF", "kept private"), 0);
  EXPECT_EQ(fs::status("ZMR.CNF").permissions(), fs::perms::owner_read | fs::perms::owner_write);
  // Four replacements later the directory still holds one file, so no working file outlived its
  // call.
  EXPECT_EQ(FilesIn("."), 1);
}

TEST(ReplaceFileBytes, FailureLeavesTheOldFile) {
  test::TempDir dir;
  EXPECT_EQ(ReplaceFileBytes("NODIR/ZMR.CNF", "x"), 3);
  EXPECT_EQ(ReplaceFileBytes("", "x"), 3);
  // A directory in the target's place gives 5 and stays a directory. The count of 0 below shows
  // that none of the three failures left a file behind.
  fs::create_directory("MORETAX.DAT");
  EXPECT_EQ(ReplaceFileBytes("MORETAX.DAT", "x"), 5);
  EXPECT_TRUE(fs::is_directory("MORETAX.DAT"));
  EXPECT_EQ(FilesIn("."), 0);
}

TEST(FileOps, ExistsAndDelete) {
  test::TempDir dir;
  WriteFileBytes("RUNWHAT.DAT", "PACKLIST\r\n");
  fs::create_directory("SUB");
  EXPECT_TRUE(FileExists("RUNWHAT.DAT"));
  // A directory does not count as an existing file, although the name is taken.
  EXPECT_FALSE(FileExists("SUB"));
  EXPECT_FALSE(FileExists(""));
  EXPECT_FALSE(FileExists("MISSING.DAT"));

  EXPECT_EQ(DeleteFile("RUNWHAT.DAT"), 0);
  EXPECT_FALSE(fs::exists("RUNWHAT.DAT"));
  // The file is gone by now, so the same call gives 2. A missing directory and an empty name both
  // give 3, and a directory is refused with 5.
  EXPECT_EQ(DeleteFile("RUNWHAT.DAT"), 2);
  EXPECT_EQ(DeleteFile("NODIR/RUNWHAT.DAT"), 3);
  EXPECT_EQ(DeleteFile(""), 3);
  EXPECT_EQ(DeleteFile("SUB"), 5);
}

TEST(FileOps, CreateWriteClose) {
  test::TempDir dir;
  // The old 28 bytes are longer than the 11 written below, so a create that did not empty the file
  // would leave their tail behind.
  WriteFileBytes("RUNWHAT.DAT", "old contents that are longer");
  FileHandle h = kNoFile;
  ASSERT_EQ(CreateFile("RUNWHAT.DAT", file_attr::Normal, h), 0);
  size_t count = 0;
  EXPECT_EQ(WriteText(h, "INVENTORY\r\n", count), 0);
  EXPECT_EQ(count, 11u);
  CloseFile(h);
  // CloseFile resets the caller's handle, so a closed handle cannot be mistaken for an open one.
  EXPECT_EQ(h, kNoFile);
  EXPECT_EQ(ReadFileBytes("RUNWHAT.DAT"), "INVENTORY\r\n");

  // A failed create leaves the handle at kNoFile, and a write through that gives -1 instead of
  // reaching some file.
  EXPECT_EQ(CreateFile("NODIR/RUNWHAT.DAT", file_attr::Normal, h), 3);
  EXPECT_EQ(h, kNoFile);
  EXPECT_EQ(WriteText(h, "x", count), -1);
}

// On Linux /dev/full opens normally and refuses writes with ENOSPC. The count starts at 99 to
// prove that the failed write sets it to 0.
TEST(FileOps, WriteToAFullDiskIsAShortWrite) {
  FileHandle h = kNoFile;
  ASSERT_EQ(CreateFile("/dev/full", file_attr::Normal, h), 0);
  size_t count = 99;
  EXPECT_EQ(WriteText(h, "PACKLIST\r\n", count), -1);
  EXPECT_EQ(count, 0u);
  CloseFile(h);
}

TEST(FileOps, RenameReplacesTheTargetInOneStep) {
  test::TempDir dir;
  WriteFileBytes("DATA.TMP", "new data");
  WriteFileBytes("DATA.FIL", "old data");
  EXPECT_EQ(RenameFile("DATA.TMP", "DATA.FIL"), 0);
  EXPECT_EQ(ReadFileBytes("DATA.FIL"), "new data");
  EXPECT_FALSE(fs::exists("DATA.TMP"));
  // The first rename used up DATA.TMP, so the source is now missing: 2. With a missing target
  // directory the status is 3 and the source keeps its name and bytes.
  EXPECT_EQ(RenameFile("DATA.TMP", "DATA.FIL"), 2);
  EXPECT_EQ(RenameFile("DATA.FIL", "NODIR/DATA.FIL"), 3);
  EXPECT_EQ(ReadFileBytes("DATA.FIL"), "new data");
}

TEST(FileOps, CopyKeepsBytesAndTime) {
  test::TempDir dir;
  fs::create_directory("A");
  // Sizes on and around multiples of 4096, plus none and one byte, catch a copy loop that loses or
  // repeats something at a block's edge.
  for (size_t size : {0, 1, 4095, 4096, 4097, 3 * 4096, 50'000}) {
    std::string bytes;
    for (size_t i = 0; i < size; ++i) bytes += static_cast<char>(i * 7 + size);
    WriteFileBytes("DATA.TMP", bytes);
    // Fifty hours back, so a copy stamped with the present time cannot pass. The comparison is
    // exact, so the time must survive at the clock's full resolution.
    auto stamp = fs::file_time_type::clock::now() - std::chrono::hours(50);
    fs::last_write_time("DATA.TMP", stamp);
    ASSERT_EQ(CopyFile("DATA.TMP", "A/DATA.BAK"), 0) << size;
    EXPECT_TRUE(ReadFileBytes("A/DATA.BAK") == bytes) << size;
    EXPECT_EQ(fs::last_write_time("A/DATA.BAK"), stamp) << size;
  }
  EXPECT_EQ(FilesIn("A"), 1);
}

// Trouble with opening a named source keeps its own status (2, 3 or 5), while an empty name on
// either side or a target that cannot be written gives -1. The old backup must come through all of
// it.
TEST(FileOps, CopyFailures) {
  test::TempDir dir;
  fs::create_directory("A");
  WriteFileBytes("A/DATA.BAK", "old backup");
  EXPECT_EQ(CopyFile("DATA.TMP", "A/DATA.BAK"), 2);
  EXPECT_EQ(CopyFile("NODIR/DATA.TMP", "A/DATA.BAK"), 3);
  EXPECT_EQ(CopyFile("", "A/DATA.BAK"), -1);
  EXPECT_EQ(CopyFile("A", "B.BAK"), 5);  // a directory cannot be opened as a file
  WriteFileBytes("DATA.TMP", "new backup");
  EXPECT_EQ(CopyFile("DATA.TMP", ""), -1);
  // Failures after the source was opened: a target that cannot be written.
  EXPECT_EQ(CopyFile("DATA.TMP", "NODIR/DATA.BAK"), -1);
  EXPECT_EQ(CopyFile("DATA.TMP", "/proc/DATA.BAK"), -1);
  EXPECT_EQ(CopyFile("DATA.TMP", "A"), -1);
  EXPECT_EQ(ReadFileBytes("A/DATA.BAK"), "old backup");
  EXPECT_EQ(FilesIn("A"), 1);
  // DATA.TMP is the one file here, so the failed copy to B.BAK created nothing.
  EXPECT_EQ(FilesIn("."), 1);
}

// A root that does not exist gives 2, a root that is a plain file gives 1, and a letter without a
// root gives 3. Case and a trailing colon make no difference, and an empty string asks about the
// current drive, which is why its answer changes from 0 to 2 once B is current.
TEST(Drives, StatusOfEachKindOfLetter) {
  test::TempDir dir;
  fs::create_directory("floppy");
  WriteFileBytes("plainfile", "");
  FakeDrives drives;
  drives.roots['A'] = dir.path() / "floppy";
  drives.roots['B'] = dir.path() / "no-disk";
  drives.roots['E'] = dir.path() / "plainfile";
  struct Case {
    std::string drive;
    int status;
  } cases[] = {{"A", 0}, {"a:", 0}, {"B", 2}, {"C", 0}, {"", 0},
               {"D", 3}, {"F", 3},  {"E", 1}, {"Z", 3}};
  for (const Case& c : cases) EXPECT_EQ(DriveStatus(drives, c.drive), c.status) << c.drive;
  drives.current = 'B';
  EXPECT_EQ(DriveStatus(drives, ""), 2);
  EXPECT_EQ(CurrentDrive(drives), 'B');
}

// The drive's root takes the place of the letter and colon, and a name without a letter passes
// through as it is. Paths compare element by element, so "./DATA.FIL" and "DATA.FIL" are different
// results here. An unknown letter gives no path at all.
TEST(Drives, PathsOnDrives) {
  FakeDrives drives;
  drives.roots['A'] = "/mnt/floppy";
  drives.roots['C'] = ".";
  EXPECT_EQ(DrivePath(drives, "A:DATA.BAK"), fs::path("/mnt/floppy/DATA.BAK"));
  EXPECT_EQ(DrivePath(drives, "a:DATA.BAK"), fs::path("/mnt/floppy/DATA.BAK"));
  EXPECT_EQ(DrivePath(drives, "C:DATA.FIL"), fs::path("./DATA.FIL"));
  EXPECT_EQ(DrivePath(drives, "DATA.FIL"), fs::path("DATA.FIL"));
  EXPECT_EQ(DrivePath(drives, "D:DATA.BAK"), std::nullopt);
}

TEST(FindFirst, ExactNamesPatternsAndDirectories) {
  test::TempDir dir;
  WriteFileBytes("DATA.FIL", std::string(12345, 'r'));
  // ZEBRA is written before ALPHA, yet "*.pkl" must find ALPHA first: the order is by name, and
  // the pattern ignores case.
  WriteFileBytes("ZEBRA.PKL", "zz");
  WriteFileBytes("ALPHA.PKL", "a");
  fs::create_directory("BETA.PKL");
  FoundFile f;
  ASSERT_EQ(FindFirst("DATA.FIL", find_attr::Normal, f), 0);
  EXPECT_EQ(FoundSize(f), 12345u);
  ASSERT_EQ(FindFirst("*.pkl", find_attr::Normal, f), 0);
  EXPECT_EQ(f.name, "ALPHA.PKL");
  EXPECT_EQ(FoundSize(f), 1u);
  ASSERT_EQ(FindFirst("B*.PKL", find_attr::Directory, f), 0);
  EXPECT_TRUE(f.directory);
  // Directories are found only when asked for, by pattern or by exact name, so the BETA.PKL that
  // matched above now gives 18. A missing directory in the path is 3 instead.
  EXPECT_EQ(FindFirst("B*.PKL", find_attr::Normal, f), 18);
  EXPECT_EQ(FindFirst("BETA.PKL", find_attr::Normal, f), 18);
  EXPECT_EQ(FindFirst("DATA.BAK", find_attr::Normal, f), 18);
  EXPECT_EQ(FindFirst("NODIR/*.*", find_attr::Normal, f), 3);
  EXPECT_EQ(FindFirst("", find_attr::Normal, f), 3);
}

// "*.*" and "DATA.*" also match names without a dot, a star may run across the dot, and "?" stands
// for exactly one character. The pattern must use up the whole name, so LIST.PKLX does not match
// "*.PKL".
TEST(FindFirst, DosPatterns) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {{"*.*", "DATA.FIL", true},      {"*.*", "README", true},
               {"DATA.*", "DATA", true},       {"*.PKL", "list.pkl", true},
               {"*.PKL", "LIST.PKLX", false},  {"?ATA.FIL", "DATA.FIL", true},
               {"?ATA.FIL", "ATA.FIL", false}, {"D*L", "DATA.FIL", true},
               {"DATA.FIL", "DATA.FI", false}};
  for (const Case& c : cases)
    EXPECT_EQ(MatchesPattern(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

TEST(OnDiskName, ADosNameFindsItsFileWhateverTheCase) {
  test::TempDir dir;
  WriteFileBytes("zmr.cnf", "");
  WriteFileBytes("MoreTax.Dat", "");
  // This name and the next differ in case alone, so the test needs a file system that keeps them
  // as two files.
  WriteFileBytes("invntory.dat", "");
  WriteFileBytes("INVNTORY.DAT", "");  // the name exactly as DOS spells it wins
  fs::create_directory("drive");
  WriteFileBytes("drive/data.bak", "");
  fs::create_directory("data.fil");  // a directory is still the entry of that name
  struct Case {
    const char* dosName;
    const char* onDisk;
  } cases[] = {
      {"ZMR.CNF", "zmr.cnf"},           {"MORETAX.DAT", "MoreTax.Dat"},
      {"INVNTORY.DAT", "INVNTORY.DAT"}, {"drive/DATA.BAK", "drive/data.bak"},
      {"DATA.FIL", "data.fil"},         {"ZMR.CN", "ZMR.CN"},  // no file of that name: the DOS name
      {"RUNWHAT.DAT", "RUNWHAT.DAT"},   {"nodir/ZMR.CNF", "nodir/ZMR.CNF"},
  };
  for (const Case& c : cases) EXPECT_EQ(OnDiskName(c.dosName), fs::path(c.onDisk)) << c.dosName;
}

TEST(ListDirectory, SortedWithSizes) {
  test::TempDir dir;
  WriteFileBytes("DATA.BAK", "123");
  WriteFileBytes("AAA.TXT", "");
  fs::create_directory("SUB");
  // Starts at a value no call here returns, so the 0 below must have been set by ListDirectory.
  int st = -5;
  auto list = ListDirectory(".", st);
  EXPECT_EQ(st, 0);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].name, "AAA.TXT");
  EXPECT_EQ(list[1].name, "DATA.BAK");
  EXPECT_EQ(list[1].size, 3u);
  EXPECT_TRUE(list[2].directory);
  ListDirectory("NODIR", st);
  EXPECT_EQ(st, 3);
}

}  // namespace
}  // namespace karv
