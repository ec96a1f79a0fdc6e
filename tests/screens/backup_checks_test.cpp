// Backups that can be trusted: checksums beside every new backup (DATA.CHK); restores
// that refuse a backup its DATA.CHK shows damaged and ask before using one nothing
// vouches for, the insurance copy checked before it replaces anything, and the replaced
// DATA.FIL kept as DATA.OLD; modes kept, a drive letter set to the current folder
// refused, and a backup's stale temporaries on its drive removed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>

#include "common/files/backup_files.h"
#include "common/files/lzw.h"
#include "common/files/replacing_file.h"
#include "platform/fake/fake_machine.h"
#include "reconfig/backup.h"
#include "tests/support/faults.h"
#include "tests/support/key_run.h"
#include "tests/support/temp_dir.h"

namespace karv {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::WriteFileBytes;

const std::string kData = "customers and invoices\r\n";
const std::string kOther = "some other records\r\n";

BackupSums SumsFor(const std::string& data) {
  return {SumsOf(CompressBytes(data)), SumsOf(data)};
}

class BackupChecks : public ::testing::Test {
 protected:
  BackupChecks() {
    fs::create_directory("A");
    fm.drives.roots['A'] = dir.path() / "A";
    WriteFileBytes("DATA.FIL", kData);
    fs::permissions("DATA.FIL", fs::perms(0600));
  }
  bool OnScreen(const std::string& text) {
    return fm.console.Dump().find(text) != std::string::npos;
  }
  // BackupMenu with the keys; it ends when they run out or the menu is left.
  void Run(const std::string& keys) {
    test::TypeAndRun(fm.console, keys, [&] { BackupMenu(rc); });
  }
  void Compress() {
    fm.console.Type("{Wait}x");
    CompressMode(rc);
  }
  test::TempDir dir;
  FakeMachine fm;
  Reconfig rc{fm.machine};
};

TEST_F(BackupChecks, EveryNewBackupGetsItsSideFileAndTheDataFilesMode) {
  Compress();
  EXPECT_EQ(ReadCheckFile("DATA.CHK"), SumsFor(kData));
  EXPECT_EQ(fs::status("DATA.BAK").permissions(), fs::perms(0600));
  Run("BAY{Wait}x{Esc}");  // flow B: the copy goes with its side file
  EXPECT_TRUE(ReadFileBytes("A/DATA.BAK") == CompressBytes(kData));
  EXPECT_EQ(ReadCheckFile("A/DATA.CHK"), SumsFor(kData));
  EXPECT_EQ(fs::status("A/DATA.BAK").permissions(), fs::perms(0600));
}

// --- The faults a restore meets, made on a backup the program made ---------------------

// Records enough for a stream of some 30 KB, with strings the dictionary has to learn.
std::string Records() {
  std::string s;
  for (int i = 0; i < 4000; ++i)
    s += "CUSTOMER " + std::to_string(i * 7919 % 100003) + " INVOICE " + std::to_string(i) + "\r\n";
  return s;
}

const std::string kNew = Records();
const std::string kOld = "the records of today\r\n";

// A byte of the stream changed at each of these fractions of its length.
std::string WithBytesChanged(std::string bak, std::initializer_list<double> at) {
  for (double f : at) bak[static_cast<size_t>(f * static_cast<double>(bak.size()))] ^= 0x21;
  return bak;
}

std::string RandomBytes(size_t n) {
  std::string s(n, '\0');
  uint32_t x = 2463534242u;
  for (char& c : s) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    c = static_cast<char>(x);
  }
  return s;
}

enum class Outcome { Restored, Damaged, Asks };

struct Fault {
  const char* what;
  // From the backup the program made (DATA.BAK, DATA.CHK) to the one the restore meets;
  // an empty side file is none.
  std::function<void(std::string& bak, std::string& chk)> make;
  Outcome outcome;
  const char* why;  // the reason shown with the question
};

const Fault kFaults[] = {
    {"a byte changed in the middle, its DATA.CHK",
     [](std::string& b, std::string&) { b = WithBytesChanged(b, {0.5}); }, Outcome::Damaged, ""},
    {"bytes changed in several places, its DATA.CHK",
     [](std::string& b, std::string&) {
       b = WithBytesChanged(b, {0.1, 0.4, 0.9});
     },
     Outcome::Damaged, ""},
    {"the last byte changed, its DATA.CHK", [](std::string& b, std::string&) { b.back() ^= 0x01; },
     Outcome::Damaged, ""},
    {"cut short, its DATA.CHK", [](std::string& b, std::string&) { b.resize(b.size() / 2); },
     Outcome::Asks, "DATA.BAK IS CUT SHORT OR DAMAGED"},
    {"cut short, no DATA.CHK",
     [](std::string& b, std::string& c) {
       b.resize(b.size() - 20);
       c.clear();
     },
     Outcome::Asks, "DATA.BAK IS CUT SHORT OR DAMAGED"},
    {"45 KB of random bytes, no DATA.CHK",
     [](std::string& b, std::string& c) {
       b = RandomBytes(45000);
       c.clear();
     },
     Outcome::Asks, ""},
    {"the DATA.CHK of another backup",
     [](std::string&, std::string& c) {
       c = WriteCheckText({SumsOf(CompressBytes(kOld)), SumsOf(kOld)});
     },
     Outcome::Asks, "DATA.CHK IS FOR ANOTHER BACKUP"},
    {"129 bytes after the end code, no DATA.CHK",
     [](std::string& b, std::string& c) {
       b += std::string(129, '\x1a');
       c.clear();
     },
     Outcome::Asks, "DATA.BAK HAS DATA AFTER ITS END CODE"},
    {"as made, its DATA.CHK", [](std::string&, std::string&) {}, Outcome::Restored, ""},
    {"a DOS copy's ^Z and padding to 128 bytes, no DATA.CHK",
     [](std::string& b, std::string& c) {
       b += std::string(123, '\x1a');  // with the rest of the end codes, 128 in all
       c.clear();
     },
     Outcome::Restored, ""},
};

struct Flow {
  const char* name;
  const char* backupDir;  // where the backup under test lies
  const char* reach;      // keys that start the restore
  const char* shownDamaged;
  int damagedRow;
};
const Flow kFlows[] = {
    {"flow A", ".", "AY{Wait}", "ERROR: BACKUP DAMAGED - NOTHING REPLACED", 10},
    {"flow C", "A", "CAYY{Wait}", " DAMAGED BACKUP - NOTHING REPLACED: ", 23},
};

// One restore on a folder of its own: DATA.FIL holds kOld, the backup under test lies in
// the flow's folder, and, for flow C, the local DATA.BAK is another good backup.
struct Restoring {
  Restoring(const Flow& flow, const std::string& bak, const std::string& chk) {
    fs::create_directory("A");
    m.drives.roots['A'] = d.path() / "A";
    WriteFileBytes("DATA.FIL", kOld);
    if (std::string(flow.backupDir) == "A") WriteFileBytes("DATA.BAK", "the good local backup");
    WriteFileBytes(fs::path(flow.backupDir) / "DATA.BAK", bak);
    if (!chk.empty()) WriteFileBytes(fs::path(flow.backupDir) / "DATA.CHK", chk);
    localBefore = ReadFileBytes("DATA.BAK");
  }
  // The screen once the keys have run out (or the menu was left).
  std::string Run(const std::string& keys) {
    m.console.Type(keys);
    try {
      BackupMenu(r);
    } catch (const KeysExhausted&) {
    }
    return m.console.Dump();
  }
  test::TempDir d;
  FakeMachine m;
  Reconfig r{m.machine};
  std::string localBefore;
};

TEST_F(BackupChecks, ADamagedBackupIsNeverRestoredAsSound) {
  // The program's own backup of kNew and its side file.
  WriteFileBytes("DATA.FIL", kNew);
  Compress();
  const std::string madeBak = ReadFileBytes("DATA.BAK"), madeChk = ReadFileBytes("DATA.CHK");
  ASSERT_EQ(ReadCheckFile("DATA.CHK"), SumsFor(kNew));
  for (const Flow& flow : kFlows) {
    for (const Fault& f : kFaults) {
      std::string bak = madeBak, chk = madeChk;
      f.make(bak, chk);
      if (f.outcome == Outcome::Asks) {
        SCOPED_TRACE(std::string(flow.name) + ", " + f.what + ", the question");
        Restoring at(flow, bak, chk);
        const std::string screen = at.Run(flow.reach);
        EXPECT_NE(screen.find("Restore It Anyway? (Y/N): "), std::string::npos) << screen;
        EXPECT_NE(screen.find(f.why), std::string::npos) << screen;
      }
      for (const char* answer : {"N", "Y"}) {
        if (f.outcome != Outcome::Asks && *answer == 'Y') continue;
        SCOPED_TRACE(std::string(flow.name) + ", " + f.what + ", " + answer);
        Restoring at(flow, bak, chk);
        // What the flow ends with stays on the screen until a key.
        const std::string screen =
            at.Run(std::string(flow.reach) + (f.outcome == Outcome::Asks ? answer : ""));
        const bool restored = f.outcome == Outcome::Restored || *answer == 'Y';
        if (f.outcome == Outcome::Damaged) {
          const std::string shown = flow.shownDamaged;
          const int col = CentreColumn(static_cast<int>(shown.size()));
          EXPECT_EQ(at.m.console.Text(flow.damagedRow, col, static_cast<int>(shown.size())), shown)
              << screen;
          EXPECT_EQ(at.m.console.Attr(flow.damagedRow, col), attr::BlinkingOnRed);
        }
        if (restored) {
          std::string expanded;
          ExpandBytes(bak, expanded);
          EXPECT_TRUE(ReadFileBytes("DATA.FIL") == expanded);
          EXPECT_TRUE(ReadFileBytes("DATA.OLD") == kOld) << "the replaced DATA.FIL is kept";
          EXPECT_EQ(screen.find("ERROR:"), std::string::npos) << screen;
          EXPECT_EQ(screen.find("FAILURE"), std::string::npos) << screen;
          // Success without a word of doubt only for a backup that was checked.
          const bool taken = f.outcome == Outcome::Asks;
          EXPECT_EQ(
              screen.find(flow.backupDir[0] == '.' ? "Successful Backup" : "NO ERRORS DETECTED") !=
                  std::string::npos,
              !taken)
              << screen;
          EXPECT_EQ(screen.find("BUT NOT VERIFIED") != std::string::npos, taken) << screen;
          continue;
        }
        EXPECT_TRUE(ReadFileBytes("DATA.FIL") == kOld) << screen;
        EXPECT_TRUE(ReadFileBytes("DATA.BAK") == at.localBefore);
        EXPECT_FALSE(fs::exists("DATA.OLD"));
        EXPECT_FALSE(fs::exists("DATA.TMP"));
        if (f.outcome == Outcome::Asks)
          EXPECT_NE(screen.find(std::string(flow.backupDir) == "."
                                    ? "RESTORE CANCELLED - NOTHING REPLACED"
                                    : "BACKUP DATA FILES"),
                    std::string::npos)
              << screen;
      }
    }
  }
}

TEST_F(BackupChecks, TheQuestionBeforeAnUncertainBackupTakesOnlyY) {
  // A backup cut short, no DATA.CHK: the question waits for Y; the keys that leave say no.
  struct Case {
    const char* key;
    bool restored, answered;
  } cases[] = {
      {"Y", true, true},         {"y", true, true},     {"N", false, true},
      {"{Esc}", false, true},    {"{F1}", false, true}, {"{F10}", false, true},
      {"{Enter}", false, false}, {"x", false, false},   {"{Up}", false, false},
  };
  const std::string bak = CompressBytes(kNew);
  for (const Case& c : cases) {
    for (const Flow& flow : kFlows) {
      SCOPED_TRACE(std::string(flow.name) + ", " + c.key);
      Restoring at(flow, bak.substr(0, bak.size() - 30), "");
      at.m.console.Type(flow.reach);
      at.Run(c.key);
      const std::string screen = at.m.console.Dump();
      EXPECT_EQ(screen.find("Restore It Anyway? (Y/N): ") == std::string::npos, c.answered)
          << screen;
      if (!c.answered) {
        ASSERT_FALSE(at.m.speaker.tones.empty());
        EXPECT_EQ(at.m.speaker.tones.back(), std::make_pair(100, 1)) << "a short beep";
      }
      EXPECT_EQ(ReadFileBytes("DATA.FIL") != kOld, c.restored);
      EXPECT_TRUE(ReadFileBytes("DATA.BAK") == (c.restored && flow.backupDir[0] == '.'
                                                    ? bak.substr(0, bak.size() - 30)
                                                    : at.localBefore) ||
                  (c.restored && !fs::exists("DATA.BAK")));
    }
  }
}

TEST_F(BackupChecks, TheReplacedDataFileIsKeptAsDataOldUntilTheNextRestore) {
  const std::string first = CompressBytes("first records\r\n");
  const std::string second = CompressBytes("second records\r\n");
  struct Case {
    const char* what;
    bool noLinks;  // a disk without hard links: the old file is copied
    bool linked;   // DATA.FIL is a link into another folder
  } cases[] = {
      {"hard link", false, false},
      {"no links on the disk: a copy", true, false},
      {"DATA.FIL a link into data/", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TempDir d;
    FakeMachine m;
    Reconfig r(m.machine);
    fs::path real = "DATA.FIL";
    if (c.linked) {
      fs::create_directory("data");
      real = "data/REAL.FIL";
      fs::create_symlink(real, "DATA.FIL");
    }
    WriteFileBytes(real, kOld);
    fs::permissions(real, fs::perms(0640));
    std::optional<test::ScopedFaults> faults;
    if (c.noLinks) faults.emplace(test::FailOn(sys::Call::Link, "DATA.OLD", EPERM));
    const fs::path kept = real.parent_path() / "DATA.OLD";
    for (const std::string* bak : {&first, &second}) {
      const std::string before = ReadFileBytes(real);
      WriteFileBytes("DATA.BAK", *bak);
      m.console.Type("AY{Wait}x");
      BackupMenu(r);
      EXPECT_TRUE(m.console.Dump().find("Successful Backup") != std::string::npos);
      std::string expanded;
      ExpandBytes(*bak, expanded);
      EXPECT_EQ(ReadFileBytes("DATA.FIL"), expanded);
      EXPECT_EQ(ReadFileBytes(kept), before) << "one generation: the file this restore replaced";
      EXPECT_EQ(fs::status(kept).permissions(), fs::perms(0640));
    }
    EXPECT_EQ(fs::is_symlink("DATA.FIL"), c.linked);
    EXPECT_EQ(c.linked, !fs::exists("DATA.OLD")) << "beside the file DATA.FIL is";
    for (const auto& e :
         fs::directory_iterator(kept.parent_path().empty() ? "." : kept.parent_path()))
      EXPECT_FALSE(IsTemporaryName(e.path().filename().native())) << e.path();
  }
}

TEST_F(BackupChecks, ADiskWithNoRoomForTheOldDataFileIsSaidBeforeTheRestore) {
  const std::string bak = CompressBytes(kNew);
  for (const char* answer : {"N", "Y"}) {
    SCOPED_TRACE(answer);
    test::TempDir d;
    FakeMachine m;
    Reconfig r(m.machine);
    WriteFileBytes("DATA.FIL", kOld);
    WriteFileBytes("DATA.BAK", bak);
    // No hard links, and the copy finds the disk full.
    test::ScopedFaults faults([](const sys::CallInfo& c) {
      if (c.call == sys::Call::Link) return EPERM;
      return c.call == sys::Call::Write && test::IsAbout(c, "DATA.OLD") ? ENOSPC : 0;
    });
    m.console.Type("AY{Wait}");
    EXPECT_THROW(BackupMenu(r), KeysExhausted);
    const std::string asking = m.console.Dump();
    EXPECT_NE(asking.find("NO ROOM TO KEEP THE OLD DATA.FIL"), std::string::npos) << asking;
    EXPECT_NE(asking.find("Restore Without Keeping It? (Y/N): "), std::string::npos);
    EXPECT_EQ(ReadFileBytes("DATA.FIL"), kOld) << "asked before anything is replaced";
    m.console.Type("AY{Wait}" + std::string(answer) + "{Wait}x");
    BackupMenu(r);
    EXPECT_EQ(ReadFileBytes("DATA.FIL") == kNew, *answer == 'Y');
    EXPECT_FALSE(fs::exists("DATA.OLD"));
    EXPECT_TRUE(ReadFileBytes("DATA.BAK") == bak);
  }
}

TEST_F(BackupChecks, ARestoreFromTheInsuranceCopyTakesTheLocalBackupAndItsSideFileAway) {
  WriteFileBytes("A/DATA.BAK", CompressBytes(kOther));
  ASSERT_EQ(WriteCheckFile("A/DATA.CHK", SumsFor(kOther)), 0);
  Run("CAYY{Wait}x{Esc}");
  EXPECT_EQ(ReadFileBytes("DATA.FIL"), kOther);
  EXPECT_EQ(fs::status("DATA.FIL").permissions(), fs::perms(0600));
  EXPECT_FALSE(fs::exists("DATA.BAK"));
  EXPECT_FALSE(fs::exists("DATA.CHK"));
  EXPECT_EQ(ReadCheckFile("A/DATA.CHK"), SumsFor(kOther));  // the insurance copy stays
}

TEST_F(BackupChecks, ADriveSetToTheCurrentFolderIsTheCurrentDrive) {
  fm.drives.roots['D'] = ".";
  fm.drives.roots['E'] = dir.path();
  WriteFileBytes("DATA.BAK", CompressBytes(kData));
  for (const char* keys : {"BD", "CD", "BE", "CE"}) {
    fm.speaker.tones.clear();
    Run(keys);
    // The refusal's short beep; the question is asked again, nothing is touched.
    EXPECT_FALSE(fm.speaker.tones.empty()) << keys;
    EXPECT_FALSE(OnScreen("READY TO COPY")) << keys;
  }
  EXPECT_TRUE(ReadFileBytes("DATA.BAK") == CompressBytes(kData));
  EXPECT_EQ(ReadFileBytes("DATA.FIL"), kData);
}

TEST_F(BackupChecks, ABackupToADriveRemovesTheTemporariesOfKilledBackupsThere) {
  WriteFileBytes("A/.DATA.BAK.0123456789ab.tmp", "half a backup");
  WriteFileBytes("A/.DATA.BAK.ba9876543210.tmp", "a backup being written elsewhere");
  const int live = ::open("A/.DATA.BAK.ba9876543210.tmp", O_RDONLY);
  ASSERT_EQ(::flock(live, LOCK_EX), 0);
  Run("BAY{Wait}x{Esc}");
  EXPECT_FALSE(fs::exists("A/.DATA.BAK.0123456789ab.tmp"));
  EXPECT_TRUE(fs::exists("A/.DATA.BAK.ba9876543210.tmp"));
  ::close(live);
  EXPECT_TRUE(ReadFileBytes("A/DATA.BAK") == CompressBytes(kData));
}

TEST_F(BackupChecks, ABackupThatDoesNotReadBackReplacesNothing) {
  WriteFileBytes("DATA.BAK", "the last good backup");
  {
    // The read-back of the new file fails: no success, the old backup stays.
    test::ScopedFaults faults([](const sys::CallInfo& c) {
      return c.call == sys::Call::Read && test::IsAbout(c, "DATA.BAK") &&
                     test::FileNameOf(c) != "DATA.BAK"
                 ? EIO
                 : 0;
    });
    fm.console.Type("");
    EXPECT_THROW(CompressMode(rc), KeysExhausted);
  }
  EXPECT_TRUE(OnScreen("BACKUP FILE ERROR"));
  EXPECT_EQ(ReadFileBytes("DATA.BAK"), "the last good backup");
}

TEST_F(BackupChecks, AFifoUnderAnyBackupFilesNameIsNeverWaitedFor) {
  struct Case {
    const char* fifo;
    const char* keys;  // the flow that reads or writes it
    const char* shown;
  } cases[] = {
      {"DATA.FIL", "BAY", " COPY FAILURE - UNABLE TO COPY FILE: "},
      {"A/DATA.BAK", "BAY", " COPY FAILURE - UNABLE TO COPY FILE: "},
      {"A/DATA.BAK", "CAYY", " COPY FAILURE - UNABLE TO COPY FILE: "},
      {"DATA.BAK", "AY", "ERROR: UNABLE TO COMPLETE BACKUP"},
      {"DATA.FIL", "AY", "ERROR: UNABLE TO COMPLETE BACKUP"},
  };
  for (const Case& c : cases) {
    test::TempDir d;
    fs::create_directory("A");
    fm.drives.roots['A'] = d.path() / "A";
    WriteFileBytes("DATA.FIL", kData);
    WriteFileBytes("DATA.BAK", CompressBytes(kData));
    fs::remove(c.fifo);
    ASSERT_EQ(::mkfifo(c.fifo, 0600), 0);
    Run(c.keys);  // returns: nothing opened the FIFO in a way that waits
    EXPECT_TRUE(OnScreen(c.shown)) << c.fifo << " " << c.keys << "\n" << fm.console.Dump();
    EXPECT_EQ(fs::status(c.fifo).type(), fs::file_type::fifo) << c.fifo;
  }
}

}  // namespace
}  // namespace karv
