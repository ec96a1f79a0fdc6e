// A data file that is there but cannot be read (an I/O error, no right to read it, a
// FIFO or a directory under its name, a size no file of the suite has) is named on the
// screen, and nothing the program does afterwards writes over it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>

#include "common/files/lzw.h"
#include "invpack/zmr2.h"
#include "platform/fake/fake_machine.h"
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

bool OnScreen(const FakeMachine& fm, const std::string& text) {
  return fm.console.Dump().find(text) != std::string::npos;
}

// Every data file of the suite with bytes of its own, and the programs to start.
void LayOutFolder() {
  std::string cnf = "KARV++ 2.0\r\n";
  for (int n = 1; n <= 100; ++n) cnf += "entry " + std::to_string(n) + "\r\n";
  WriteFileBytes("ZMR.CNF", cnf);
  WriteFileBytes("MORETAX.DAT", std::string(10176, '\x01'));
  WriteFileBytes("INVNTORY.DAT", "WIDGET" + std::string(38, ' '));
  WriteFileBytes("LIST.PKL", std::string(4, '\0') + "BOLTS" + std::string(39, ' '));
  WriteFileBytes("DATA.FIL", "the data file as it was");
  // This unpacks to other bytes than DATA.FIL holds, so a restore that went ahead would show as a
  // changed DATA.FIL.
  WriteFileBytes("DATA.BAK", CompressBytes("records of the backup"));
  // The programs must be there, or a launch stops at the missing file before it reaches the save
  // that the tests rely on.
  for (const char* program : {"ZMR.EXE", "CNFZMR20.EXE", "ZMR_2.EXE"})
    WriteFileBytes(program, "program");
}

void Reconfigure(FakeMachine& fm) {
  RunReconfig(fm.machine);
}

void Zmr2Module(FakeMachine& fm, const char* module) {
  WriteFileBytes("RUNWHAT.DAT", std::string(module) + "\r\nMM/DD/YY\r\n12\r\n$\r\n.\r\n");
  Zmr2 z(fm.machine);
  RunZmr2(z);
}

// This goes straight to the backup menu, so the keys of its case start there and not at the main
// menu.
void LocalRestore(FakeMachine& fm) {
  Reconfig rc(fm.machine);
  BackupMenu(rc);
}

struct Case {
  const char* file;  // whose reads fail
  std::function<void(FakeMachine&)> run;
  const char* first;    // keys up to the message
  const char* message;  // on the screen then
  const char* rest;     // keys that then save, or quit with a save, or restore
};

// An empty first means that the message has to be up before the program asks for its first key.
// The packing list needs a file name and the restore two menu keys to get that far.
const Case kCases[] = {
    {"ZMR.CNF", Reconfigure, "",
     "ZMR.CNF CANNOT BE READ (GENERAL FAILURE) - NOT CHANGED:", "y{F10}"},
    {"MORETAX.DAT", Reconfigure, "",
     "MORETAX.DAT CANNOT BE READ (GENERAL FAILURE) - NOT CHANGED:", "y{F10}"},
    {"INVNTORY.DAT", [](FakeMachine& fm) { Zmr2Module(fm, "INVENTORY"); }, "",
     "INVNTORY.DAT CANNOT BE READ (GENERAL FAILURE) - NOT CHANGED:", "yqyy"},
    {"ZMR.CNF", [](FakeMachine& fm) { Zmr2Module(fm, "INVENTORY"); }, "",
     "ZMR.CNF CANNOT BE READ (GENERAL FAILURE) - NOT CHANGED:", "y"},
    {"LIST.PKL", [](FakeMachine& fm) { Zmr2Module(fm, "PACKLIST"); }, "LIST{Enter}",
     "CANNOT OPEN LIST.PKL", "LIST{Enter}y{Esc}"},
    {"DATA.BAK", LocalRestore, "AY", "ERROR: UNABLE TO COMPLETE BACKUP", "AYx"},
};

TEST(FileFaults, AReadFailureOnEachDataFileIsShownAndTheFileLeftAsItWas) {
  for (const Case& c : kCases) {
    test::TempDir dir;
    LayOutFolder();
    // Both files are read before the fault is set, but compared while it still stands, so
    // ReadFileBytes must not go through the failing call.
    const std::string before = ReadFileBytes(c.file), data = ReadFileBytes("DATA.FIL");
    test::ScopedFaults faults(test::FailOn(sys::Call::Read, c.file, EIO));
    {
      // The first machine stops at the message, when its keys run out. The second starts the
      // program afresh with the keys that would overwrite the file if the failure were forgotten.
      FakeMachine fm;
      fm.console.Type(c.first);
      EXPECT_THROW(c.run(fm), KeysExhausted) << c.file;
      EXPECT_TRUE(OnScreen(fm, c.message)) << c.file << "\n" << fm.console.Dump();
    }
    FakeMachine fm;
    test::TypeAndRun(fm.console, c.rest, [&] { c.run(fm); });
    EXPECT_TRUE(ReadFileBytes(c.file) == before) << c.file << "\n" << fm.console.Dump();
    EXPECT_EQ(ReadFileBytes("DATA.FIL"), data) << c.file;
  }
}

TEST(FileFaults, TheOtherSettingsFileIsStillSaved) {
  test::TempDir dir;
  LayOutFolder();
  test::ScopedFaults faults(test::FailOn(sys::Call::Read, "ZMR.CNF", EIO));
  FakeMachine fm;
  fm.console.Type("y{F10}y");
  RunReconfig(fm.machine);
  EXPECT_EQ(fm.launcher.started, std::vector<std::string>{"ZMR.EXE"});
  // The laid out file already has its full size, which would hide a missing save. Cut to 106
  // bytes, it can grow back to 96 x 106 = 10176 only if this launch writes it while ZMR.CNF is
  // still refused.
  WriteFileBytes("MORETAX.DAT", std::string(106, 'T'));  // one record: a save writes 96
  fm.console.Type("y{F10}y");
  RunReconfig(fm.machine);
  EXPECT_EQ(ReadFileBytes("MORETAX.DAT").size(), 10176u);
}

TEST(FileFaults, OddSettingsFilesAreNamedAndLeftAlone) {
  struct Case {
    const char* what;
    std::function<void()> make;
    const char* message;
  } cases[] = {
      {"FIFO", [] { ASSERT_EQ(::mkfifo("ZMR.CNF", 0600), 0); },
       "ZMR.CNF IS NOT A REGULAR FILE - NOT CHANGED:"},
      {"directory", [] { fs::create_directory("ZMR.CNF"); },
       "ZMR.CNF IS NOT A REGULAR FILE - NOT CHANGED:"},
      {"2 MB", [] { fs::resize_file("ZMR.CNF", 2 << 20); }, "ZMR.CNF IS TOO LARGE - NOT CHANGED:"},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    LayOutFolder();
    fs::remove("ZMR.CNF");
    WriteFileBytes("ZMR.CNF", "");
    // mkfifo and create_directory need the name to be free, while resize_file needs a file to
    // stretch, here from 0 to 2097152 bytes.
    if (std::string(c.what) != "2 MB") fs::remove("ZMR.CNF");
    c.make();
    struct stat before {};
    ASSERT_EQ(::lstat("ZMR.CNF", &before), 0);
    FakeMachine fm;
    fm.console.Type("");
    EXPECT_THROW(RunReconfig(fm.machine), KeysExhausted);
    EXPECT_TRUE(OnScreen(fm, c.message)) << c.what << "\n" << fm.console.Dump();
    // The launch names the file again before it goes on without it.
    fm.console.Type("y{F10}y");
    RunReconfig(fm.machine);
    EXPECT_EQ(fm.launcher.started, std::vector<std::string>{"ZMR.EXE"}) << c.what;
    struct stat after {};
    ASSERT_EQ(::lstat("ZMR.CNF", &after), 0);
    // The same inode shows that no new file was put under the name, the same size that nothing was
    // added or cut in place.
    EXPECT_EQ(after.st_ino, before.st_ino) << c.what;
    EXPECT_EQ(after.st_size, before.st_size) << c.what;
  }
}

// The note asks for a compression, which would replace DATA.BAK by DATA.FIL packed. As the read
// fails, the request has to count as none: the menu comes up, the note is deleted and the old
// backup keeps its bytes.
TEST(FileFaults, AHandOverNoteThatCannotBeReadHoldsNoRequest) {
  test::TempDir dir;
  LayOutFolder();
  WriteFileBytes("RUNWHAT.DAT", "COMPRESS FILE\r\n");
  test::ScopedFaults faults(test::FailOn(sys::Call::Read, "RUNWHAT.DAT", EIO));
  FakeMachine fm;
  EXPECT_THROW(RunReconfig(fm.machine), KeysExhausted);
  EXPECT_TRUE(OnScreen(fm, "Enter The 'NUMBER' Of Your Selection:"));
  EXPECT_FALSE(fs::exists("RUNWHAT.DAT"));
  EXPECT_TRUE(ReadFileBytes("DATA.BAK") == CompressBytes("records of the backup"));
}

}  // namespace
}  // namespace karv
