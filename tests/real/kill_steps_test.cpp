// A save, a backup or a restore killed before any one of its file system calls, then a
// start-up: every file is whole, old or new, and no temporary file is left. The kill
// comes from the file layer's seam in a forked child, at call 1, 2, 3 ... until the
// operation runs to its end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/files/backup_files.h"
#include "common/files/lzw.h"
#include "common/files/replacing_file.h"
#include "common/records/inventory_file.h"
#include "platform/fake/fake_machine.h"
#include "platform/terminal/restore.h"
#include "reconfig/backup.h"
#include "reconfig/reconfig.h"
#include "tests/support/faults.h"
#include "tests/support/key_run.h"
#include "tests/support/temp_dir.h"

namespace karv {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::WriteFileBytes;

// A file's bytes, or nothing when it is not there.
using Content = std::optional<std::string>;
Content Read(const fs::path& p) {
  if (!fs::exists(p)) return std::nullopt;
  return ReadFileBytes(p);
}

struct Operation {
  const char* name;
  std::function<void()> layOut;    // the folder before the operation
  std::function<void()> run;       // the operation, as the program runs it
  std::vector<const char*> files;  // each must be old or new afterwards
};

void Keys(const std::string& keys, const std::function<void(Reconfig&)>& screen) {
  FakeMachine fm;
  fm.drives.roots['A'] = fs::current_path() / "A";
  Reconfig rc(fm.machine);
  test::TypeAndRun(fm.console, keys, [&] { screen(rc); });
}

void Startup() {
  FakeMachine fm;
  fm.drives.roots['A'] = fs::current_path() / "A";
  test::Returns(
      [&] { RunReconfig(fm.machine); });  // sweeps, draws the menu, loads, waits for a key
}

const std::string kData = "customers and invoices, version two\r\n";

void BackupFolder() {
  fs::create_directory("A");
  WriteFileBytes("DATA.FIL", kData);
  WriteFileBytes("DATA.BAK", CompressBytes("the old data"));
  WriteCheckFile("DATA.CHK", {SumsOf(CompressBytes("the old data")), SumsOf("the old data")});
  WriteFileBytes("A/DATA.BAK", CompressBytes("the old insurance copy"));
}

const Operation kOperations[] = {
    {"settings save",
     [] {
       WriteFileBytes("ZMR.CNF", "KARV++ 2.0\r\nOld Cat\r\n");
       WriteFileBytes("MORETAX.DAT", std::string(106, 'T'));
       WriteFileBytes("ZMR.EXE", "program");
     },
     [] {
       FakeMachine fm;
       fm.console.Type("{F10}");
       RunReconfig(fm.machine);
     },
     {"ZMR.CNF", "MORETAX.DAT"}},
    {"inventory save",
     [] { WriteFileBytes("INVNTORY.DAT", "OLD" + std::string(41, ' ')); },
     [] {
       InventoryTable t;
       t.SetDescription(2, "NEW WIDGET");
       SaveInventory(t);
     },
     {"INVNTORY.DAT"}},
    {"compress request",
     BackupFolder,
     [] { Keys("x", CompressMode); },
     {"DATA.BAK", "DATA.CHK", "DATA.FIL"}},
    {"insurance backup",
     BackupFolder,
     [] { Keys("BAYx{Esc}", BackupMenu); },
     {"A/DATA.BAK", "A/DATA.CHK", "DATA.FIL", "DATA.NEW"}},
    {"local restore",
     BackupFolder,
     [] { Keys("AYx", BackupMenu); },
     {"DATA.FIL", "DATA.BAK", "DATA.OLD"}},
    {"insurance restore",
     [] {
       BackupFolder();
       WriteFileBytes("A/DATA.BAK", CompressBytes(kData + "from A"));
     },
     [] { Keys("CAYYx{Esc}", BackupMenu); },
     {"DATA.FIL", "A/DATA.BAK", "DATA.OLD"}},
};

// Runs op in a child killed just before its k-th call through the file layer; false
// when op ended before it made k calls.
bool KilledAt(int k, const std::function<void()>& op) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Read-ahead threads call through the file layer too.
    std::atomic<int> calls = 0;
    sys::SetFaultHook([&calls, k](const sys::CallInfo&) {
      if (++calls == k) ::raise(SIGKILL);
      return 0;
    });
    op();
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

std::vector<std::string> HiddenFilesIn(const fs::path& dir) {
  std::vector<std::string> hidden;
  if (!fs::exists(dir)) return hidden;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string()[0] == '.' && e.path().filename() != kHistoryFolder)
      hidden.push_back(e.path().string());
  return hidden;
}

TEST(KillSteps, EveryStepOfEverySaveBackupAndRestore) {
  // Hundreds of runs, each flushing files to disk: in memory where the machine has a
  // file system there, so that the run takes seconds.
  if (fs::is_directory("/dev/shm")) ::setenv("TMPDIR", "/dev/shm", 1);
  for (const Operation& op : kOperations) {
    // The files as they are before, and as the operation leaves them when not killed.
    std::vector<Content> before, after;
    {
      test::TempDir dir;
      op.layOut();
      for (const char* f : op.files) before.push_back(Read(f));
      op.run();
      for (const char* f : op.files) after.push_back(Read(f));
    }
    int k = 1;
    for (;; ++k) {
      test::TempDir dir;
      op.layOut();
      const bool killed = KilledAt(k, op.run);
      Startup();
      const std::string where = std::string(op.name) + ", killed at call " + std::to_string(k);
      for (size_t i = 0; i < op.files.size(); ++i) {
        const Content now = Read(op.files[i]);
        EXPECT_TRUE(now == before[i] || now == after[i]) << where << ": " << op.files[i];
      }
      // MORETAX.DAT is renamed first: a new ZMR.CNF beside an old MORETAX.DAT would
      // mean the two were not saved as one step.
      if (std::string(op.name) == "settings save") {
        EXPECT_FALSE(Read("ZMR.CNF") == after[0] && Read("MORETAX.DAT") == before[1]) << where;
      }
      EXPECT_EQ(HiddenFilesIn("."), std::vector<std::string>{}) << where;
      // A temporary on a drive goes with the next backup to that drive.
      if (fs::exists("A") && !HiddenFilesIn("A").empty()) {
        Keys("BAYx{Esc}", BackupMenu);
        EXPECT_EQ(HiddenFilesIn("A"), std::vector<std::string>{}) << where;
      }
      if (!killed) break;
    }
    EXPECT_GT(k, 5) << op.name << ": too few steps to be the whole operation";
    RecordProperty(op.name, k);
    std::printf("%s: killed at each of %d calls\n", op.name, k - 1);
  }
}

// The end signals remove the temporary file being written, with the terminal's
// handlers in place as the programs run.
TEST(KillSteps, AnEndSignalRemovesThePendingTemporary) {
  // A save half written, and the second name a restore gives DATA.FIL before it starts.
  const std::function<bool()> pending[] = {
      [] {
        static ReplacingFile out;
        return out.Open("ZMR.CNF") == 0 && out.Write("half", 4) == 0;
      },
      [] {
        static KeptFile kept;
        return kept.Prepare("DATA.FIL", kReplacedDataFile) == 0;
      },
  };
  for (const auto& begin : pending) {
    test::TempDir dir;
    WriteFileBytes("ZMR.CNF", "the old settings");
    WriteFileBytes("DATA.FIL", "the records");
    const pid_t pid = ::fork();
    if (pid == 0) {
      term::RestorePlan plan;
      plan.ttyFd = -1;
      plan.outFd = ::open("/dev/null", O_WRONLY);
      plan.leave = plan.enter = "\x1b[0m";
      term::ArmRestore(plan);
      if (!begin() || HiddenFilesIn(".").empty()) ::_exit(1);
      ::raise(SIGTERM);
      ::_exit(2);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    EXPECT_EQ(HiddenFilesIn("."), std::vector<std::string>{});
    EXPECT_EQ(ReadFileBytes("ZMR.CNF"), "the old settings");
    EXPECT_EQ(ReadFileBytes("DATA.FIL"), "the records");
    EXPECT_FALSE(fs::exists("DATA.OLD"));
  }
}

}  // namespace
}  // namespace karv
