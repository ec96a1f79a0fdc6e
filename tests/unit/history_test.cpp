// The versions that saves replace: every kind of suite file kept byte for byte (a hard
// link where the file system has them, a copy where it refuses them), the bounds, undo
// and the undo of an undo, a held file, and a version that cannot be kept.
#include "common/files/history.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "common/files/file_lock.h"
#include "common/files/replacing_file.h"
#include "common/records/inventory_file.h"
#include "common/records/packing_file.h"
#include "platform/fake/fake_machine.h"
#include "reconfig/reset_defaults.h"
#include "reconfig/store.h"
#include "tests/support/faults.h"
#include "tests/support/key_run.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "tools/karv/history_command.h"

namespace karv {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::WriteFileBytes;

// Each bound is set far above what a test here writes, so a version that is absent was not pruned.
// The pruning test starts from these limits too and narrows the ones its case is about.
HistoryLimits Unbounded() {
  HistoryLimits l;
  l.versionsPerFile = 1000;
  l.days = 100000;
  l.totalBytes = uint64_t{1} << 40;
  return l;
}

InventoryTable Inventory(const std::string& first) {
  InventoryTable t;
  t.SetDescription(1, first);
  return t;
}

PackingList List(const std::string& first) {
  PackingList l;
  PackingLine line;
  line.Description = first;
  l.Set(1, line);
  return l;
}

// Gives 0 when stat fails, so a kept file that is missing does not compare equal to the inode of
// an old file that was there.
ino_t Inode(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

// One kind of suite file: its name, a save of new contents through a history, and old
// contents the test writes first.
struct Kind {
  const char* name;
  std::function<int(VersionHistory&)> save;   // a save that replaces the old file
  std::function<int(VersionHistory&)> empty;  // a save that deletes it (or nothing)
};

const Kind kKinds[] = {
    {"ZMR.CNF",
     [](VersionHistory& h) {
       FakeMachine fm;
       Reconfig rc(fm.machine);
       PutDefaults(rc.Settings);
       rc.Settings[60] = "NEW TAX";
       // SaveSettings takes its history from the Reconfig and not from a parameter, so the
       // caller's history is moved in for the save and moved back afterwards. Without the way back
       // the caller would hold a moved-from history and lose what the save noted in it.
       rc.History = std::move(h);
       const int st = SaveSettings(rc).status;
       h = std::move(rc.History);
       return st;
     },
     nullptr},
    {"INVNTORY.DAT",
     [](VersionHistory& h) { return SaveInventory(Inventory("NEW"), kInventoryFile, &h); },
     [](VersionHistory& h) { return SaveInventory(InventoryTable(), kInventoryFile, &h); }},
    {"ORDER7.PKL", [](VersionHistory& h) { return SavePackingList(List("NEW"), "ORDER7.PKL", &h); },
     [](VersionHistory& h) { return SavePackingList(PackingList(), "ORDER7.PKL", &h); }},
};

std::string OldBytesOf(const std::string& name) {
  if (name == "INVNTORY.DAT") return InventoryImage(Inventory("OLD"));
  if (name == "ORDER7.PKL") return PackingImage(List("OLD"));
  return "OLD SETTINGS\r\n";
}

TEST(History, EverySaveKeepsTheOldBytesByAHardLink) {
  for (const Kind& k : kKinds) {
    for (bool deleting : {false, true}) {
      if (deleting && !k.empty) continue;
      test::TempDir dir;
      FakeClock clock;
      VersionHistory history(clock, Unbounded());
      WriteFileBytes(k.name, OldBytesOf(k.name));
      const ino_t old = Inode(k.name);
      ASSERT_EQ((deleting ? k.empty : k.save)(history), 0) << k.name;
      const std::vector<Version> kept = VersionsOf(".", k.name);
      ASSERT_EQ(kept.size(), 1u) << k.name << (deleting ? " deleted" : " replaced");
      EXPECT_EQ(ReadFileBytes(kept[0].path), OldBytesOf(k.name)) << k.name;
      // The stamp is the clock's date and time as YYYYMMDD-HHMMSS; the clock is not set here, so
      // this is the fake clock's starting time, 9:30:00 on 25 December 1995.
      EXPECT_EQ(kept[0].stamp, "19951225-093000");
      // A hard link shares the inode of the old file, so equality shows that no bytes were copied.
      // It also needs the save to put a new file in place: writing into the old one would change
      // the kept version along with it.
      EXPECT_EQ(Inode(kept[0].path), old) << k.name << ": kept by a link, not a copy";
      EXPECT_EQ(fs::exists(k.name), !deleting) << k.name;
    }
  }
}

TEST(History, ReplacingAndDeletingTheSettingsKeepThem) {
  // MORETAX.DAT goes with every settings save; a reset deletes ZMR.CNF.
  test::TempDir dir;
  FakeMachine fm;
  Reconfig rc(fm.machine);
  rc.History = VersionHistory(fm.clock, Unbounded());
  LoadSettings(rc);
  rc.Settings[60] = "COUNTY TAX";
  // Neither file exists yet, so this first save replaces nothing and keeps no version; it only
  // sets the bytes to compare with later.
  ASSERT_TRUE(SaveSettings(rc));
  const std::string settings = ReadFileBytes("ZMR.CNF"), taxes = ReadFileBytes("MORETAX.DAT");
  // Only a tax code changes, so the next save alters MORETAX.DAT and leaves ZMR.CNF with the same
  // bytes.
  rc.TaxCodes[0].name[0] = 'X';
  fm.clock.now.second = 1;
  ASSERT_TRUE(SaveSettings(rc));
  ASSERT_EQ(VersionsOf(".", "MORETAX.DAT").size(), 1u);
  EXPECT_EQ(ReadFileBytes(VersionsOf(".", "MORETAX.DAT")[0].path), taxes);
  EXPECT_TRUE(VersionsOf(".", "ZMR.CNF").empty()) << "an unchanged file keeps no version";
  fm.clock.now.second = 2;
  // The typed Y confirms the reset. The version it leaves must equal the settings of the first
  // save, as the second did not change them.
  test::TypeAndRun(fm.console, "Y", [&] { ResetToDefaults(rc); });
  EXPECT_FALSE(fs::exists("ZMR.CNF"));
  ASSERT_EQ(VersionsOf(".", "ZMR.CNF").size(), 1u);
  EXPECT_EQ(ReadFileBytes(VersionsOf(".", "ZMR.CNF")[0].path), settings);
}

TEST(History, AFileSystemWithoutLinksGetsACopy) {
  // Each of these errors from the link call stands for a place where links cannot be made, so the
  // history falls back to a copy. The next test uses ENOSPC, where it does not.
  for (int err : {EPERM, ENOSYS, EXDEV}) {
    test::TempDir dir;
    FakeClock clock;
    VersionHistory history(clock, Unbounded());
    WriteFileBytes("INVNTORY.DAT", OldBytesOf("INVNTORY.DAT"));
    const ino_t old = Inode("INVNTORY.DAT");
    test::ScopedFaults faults(
        [err](const sys::CallInfo& c) { return c.call == sys::Call::Link ? err : 0; });
    ASSERT_EQ(SaveInventory(Inventory("NEW"), kInventoryFile, &history), 0);
    const std::vector<Version> kept = VersionsOf(".", "INVNTORY.DAT");
    ASSERT_EQ(kept.size(), 1u) << err;
    EXPECT_EQ(ReadFileBytes(kept[0].path), OldBytesOf("INVNTORY.DAT"));
    EXPECT_NE(Inode(kept[0].path), old);
    EXPECT_TRUE(history.TakeProblem().empty());
  }
}

TEST(History, AVersionThatCannotBeKeptNeverFailsTheSaveAndIsToldOnce) {
  test::TempDir dir;
  FakeClock clock;
  VersionHistory history(clock, Unbounded());
  WriteFileBytes("INVNTORY.DAT", OldBytesOf("INVNTORY.DAT"));
  // Only the link call fails, so a copy could still have been written; the empty list of versions
  // below shows that a full disk does not lead to one.
  test::ScopedFaults faults(
      [](const sys::CallInfo& c) { return c.call == sys::Call::Link ? ENOSPC : 0; });
  ASSERT_EQ(SaveInventory(Inventory("NEW"), kInventoryFile, &history), 0);
  EXPECT_EQ(ReadFileBytes("INVNTORY.DAT"), InventoryImage(Inventory("NEW")));
  EXPECT_TRUE(VersionsOf(".", "INVNTORY.DAT").empty());
  EXPECT_EQ(history.TakeProblem(), "VERSION OF INVNTORY.DAT NOT KEPT - DISK FULL");
  EXPECT_EQ(history.TakeProblem(), "") << "told once";
}

TEST(History, TheBoundsPruneByCountAgeAndSize) {
  struct Case {
    const char* what;
    HistoryLimits limits;
    int saves;
    int daysApart;
    size_t left;
  };
  HistoryLimits count = Unbounded(), age = Unbounded(), size = Unbounded();
  count.versionsPerFile = 20;
  age.days = 90;
  age.keptRecent = 5;
  // This comes to 230 bytes: five versions take 220 and fit, a sixth would make 264.
  size.totalBytes = 5 * 44 + 10;  // five one-entry inventories
  // Versions are dated by the save that replaced them. With 30 saves 7 days apart, the newest has
  // age 0 and the 13th 84 days, while the 14th has 91 and goes. With 100 days between saves only
  // the newest is within 90 days, and the other four stay through keptRecent.
  const Case cases[] = {
      {"count", count, 25, 0, 20},
      {"age: 30 saves a week apart, 13 within 90 days", age, 30, 7, 13},
      {"age: the newest 5 stay however old", age, 8, 100, 5},
      {"size", size, 9, 0, 5},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    FakeClock clock;
    VersionHistory history(clock, c.limits);
    std::chrono::sys_days day{std::chrono::year{2020} / 1 / 1};
    // Runs once more than c.saves, as the first save finds no file to replace: 25 in the count
    // case means 26 saves and 25 versions made.
    for (int i = 0; i <= c.saves; ++i) {
      const std::chrono::year_month_day ymd{day};
      // The loop counter goes into the time of day as well, so saves on the same day still get
      // different stamps. It stays below 60, as no case has more than 30 saves.
      clock.now = {
          int(ymd.year()), int(unsigned(ymd.month())), int(unsigned(ymd.day())), 8, 0, i, 0};
      ASSERT_EQ(SaveInventory(Inventory("ENTRY " + std::to_string(i)), kInventoryFile, &history),
                0);
      day += std::chrono::days{c.daysApart};
    }
    const std::vector<Version> kept = VersionsOf(".", "INVNTORY.DAT");
    EXPECT_EQ(kept.size(), c.left) << c.what;
    // The newest versions are those that stay.
    ASSERT_FALSE(kept.empty()) << c.what;
    EXPECT_EQ(ReadFileBytes(kept[0].path),
              InventoryImage(Inventory("ENTRY " + std::to_string(c.saves - 1))))
        << c.what;
  }
}

TEST(History, UndoPutsAVersionBackAndCanItselfBeUndone) {
  for (const Kind& k : kKinds) {
    test::TempDir dir;
    FakeClock clock;
    VersionHistory history(clock, Unbounded());
    WriteFileBytes(k.name, OldBytesOf(k.name));
    ASSERT_EQ(k.save(history), 0);
    const std::string saved = ReadFileBytes(k.name);
    clock.now.minute = 31;
    const UndoResult undo = UndoFile(k.name, "", clock);
    EXPECT_EQ(undo.status, 0) << undo.report;
    EXPECT_EQ(ReadFileBytes(k.name), OldBytesOf(k.name)) << k.name;
    EXPECT_NE(undo.report.find("19951225-093100"), std::string::npos) << undo.report;
    // The undo kept what it replaced: undoing it brings the save back.
    clock.now.minute = 32;
    // The "1" counts from the newest version, so it means what the first undo replaced and not the
    // OLD bytes kept at 9:30.
    const UndoResult again = UndoFile(k.name, "1", clock);
    EXPECT_EQ(again.status, 0) << again.report;
    EXPECT_EQ(ReadFileBytes(k.name), saved) << k.name;
  }
}

TEST(History, UndoBringsBackADeletedFileAndIsRefusedWhileTheFileIsHeld) {
  test::TempDir dir;
  FakeClock clock;
  VersionHistory history(clock, Unbounded());
  WriteFileBytes("INVNTORY.DAT", OldBytesOf("INVNTORY.DAT"));
  ASSERT_EQ(SaveInventory(InventoryTable(), kInventoryFile, &history), 0);
  ASSERT_FALSE(fs::exists("INVNTORY.DAT"));
  {
    // The file is gone at this point, so the lock is taken on a name alone. The block ends it
    // before the undo that must succeed.
    FileLock held;
    ASSERT_EQ(held.Take("INVNTORY.DAT", "ZMR_2.EXE"), FileLock::Result::Taken);
    const UndoResult refused = UndoFile("INVNTORY.DAT", "", clock);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.report.find("in use by ZMR_2.EXE"), std::string::npos) << refused.report;
    EXPECT_FALSE(fs::exists("INVNTORY.DAT"));
  }
  EXPECT_EQ(UndoFile("invntory.dat", "", clock).status, 0);
  EXPECT_EQ(ReadFileBytes("INVNTORY.DAT"), OldBytesOf("INVNTORY.DAT"));
  EXPECT_EQ(UndoFile("ZMR.CNF", "", clock).status, 1) << "nothing kept of it";
}

TEST(History, AHistoryFolderLinkedOutOfTheBusinessFolderIsRefused) {
  test::TempDir dir;
  fs::create_directories("shop");
  fs::create_directories("elsewhere");
  fs::create_directory_symlink("../elsewhere", "shop/.karv-history");
  FakeClock clock;
  VersionHistory history(clock, Unbounded(), "shop");
  WriteFileBytes("shop/INVNTORY.DAT", OldBytesOf("INVNTORY.DAT"));
  ASSERT_EQ(SaveInventory(Inventory("NEW"), "shop/INVNTORY.DAT", &history), 0);
  EXPECT_TRUE(fs::is_empty("elsewhere"));
  EXPECT_EQ(history.TakeProblem(), "VERSION OF INVNTORY.DAT NOT KEPT - ACCESS DENIED");
}

// The bounds come from the user's own settings; a value that is not one keeps the default.
TEST(History, TheLimitsAreTheUsersSettings) {
  {
    test::ScopedEnv env({{"KARV_HISTORY_SIZE", "2M"}, {"KARV_HISTORY_VERSIONS", "3"}});
    const HistoryLimits l = HistoryLimitsFromSettings();
    EXPECT_TRUE(l.keep);
    EXPECT_EQ(l.totalBytes, uint64_t{2} << 20);
    EXPECT_EQ(l.versionsPerFile, 3);
  }
  {
    // X is no size suffix, so the whole value is ignored rather than read as 2.
    test::ScopedEnv env({{"KARV_HISTORY", "off"}, {"KARV_HISTORY_SIZE", "2X"}});
    const HistoryLimits l = HistoryLimitsFromSettings();
    EXPECT_FALSE(l.keep);
    EXPECT_EQ(l.totalBytes, HistoryLimits{}.totalBytes);
  }
}

TEST(History, WhatChangedIsSaidInAWord) {
  // Text is compared line by line, the data files by fixed records: 44 bytes an inventory entry,
  // 106 a tax code. In the inventory case 88 bytes are two entries and the newer 132 are three;
  // the second differs and the third is new, which makes two. The empty newer packing list counts
  // its one lost line as a difference.
  struct Case {
    const char* file;
    std::string older, newer, said;
  } cases[] = {
      {"ZMR.CNF", "A\r\nB\r\nC\r\n", "A\r\nX\r\nY\r\n", "2 lines differ"},
      {"zmr.cnf", "A\r\n", "A\r\n", "same"},
      {"INVNTORY.DAT", std::string(88, 'a'),
       std::string(44, 'a') + std::string(44, 'b') + std::string(44, 'c'), "2 entries differ"},
      {"MORETAX.DAT", std::string(212, 't'), std::string(106, 't') + std::string(106, 'u'),
       "1 code differs"},
      {"MARCH.PKL", std::string(48, 'p'), "", "1 line differs"},
  };
  for (const Case& c : cases) EXPECT_EQ(ChangeBetween(c.file, c.older, c.newer), c.said) << c.file;
}

}  // namespace
}  // namespace karv
