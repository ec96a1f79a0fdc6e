// Every save that fails says why, in the same words: the inventory, the packing lists
// and the settings (box and shell line), for the faults a disk gives; and a folder where
// nothing can be saved is named at start, before anything is typed.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "common/files/replacing_file.h"
#include "invpack/packing.h"
#include "invpack/zmr2.h"
#include "platform/fake/fake_machine.h"
#include "platform/text/text.h"
#include "reconfig/reconfig.h"
#include "tests/support/faults.h"
#include "tests/support/packing_line.h"
#include "tests/support/temp_dir.h"

namespace karv {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::WriteFileBytes;

struct Fault {
  int err;
  const char* reason;  // as a box shows it
  const char* shell;   // as the shell line says it
};
const Fault kFaults[] = {
    {EACCES, "ACCESS DENIED", "access denied"},
    {EROFS, "READ-ONLY FILE SYSTEM", "read-only file system"},
    {ENOSPC, "DISK FULL", "disk full"},
    {EFBIG, "FILE TOO LARGE FOR THIS DISK", "file too large for this disk"},
};

bool OnScreen(const FakeMachine& fm, const std::string& text) {
  return fm.console.Dump().find(text) != std::string::npos;
}

TEST(FailureReasons, TheInventorySaveSaysWhyAndKeepsTheEntries) {
  for (const Fault& f : kFaults) {
    SCOPED_TRACE(f.reason);
    test::TempDir dir;
    WriteFileBytes(kInventoryFile, "");
    test::ScopedFaults faults(test::FailOn(sys::Call::Write, kInventoryFile, f.err));
    FakeMachine fm;
    Zmr2 z(fm.machine);
    fm.console.Type("eWIDGET{Esc}qy");
    EXPECT_THROW(InventoryManager(z), KeysExhausted);
    EXPECT_NE(fm.console.Row(22).find("INVNTORY.DAT NOT SAVED - " + std::string(f.reason) +
                                      ": OLD FILE KEPT:"),
              std::string::npos)
        << fm.console.Dump();
    EXPECT_EQ(TrimRight(z.Inventory.Description(1)), "WIDGET");
    EXPECT_EQ(ReadFileBytes(kInventoryFile), "");
  }
}

TEST(FailureReasons, ThePackingListSaveSaysWhy) {
  for (const Fault& f : kFaults) {
    SCOPED_TRACE(f.reason);
    test::TempDir dir;
    WriteFileBytes("SAFE.PKL", "");
    test::ScopedFaults faults(test::FailOn(sys::Call::Write, "SAFE.PKL", f.err));
    FakeMachine fm;
    Zmr2 z(fm.machine);
    fm.console.Type("SAFE{Enter}{F2}e{Enter}NEW{Esc}qy");
    EXPECT_THROW(PackingListModule(z), KeysExhausted);
    EXPECT_TRUE(OnScreen(fm, "SAFE.PKL NOT SAVED - " + std::string(f.reason) + ": OLD FILE KEPT:"))
        << fm.console.Dump();
    EXPECT_EQ(ReadFileBytes("SAFE.PKL"), "");
  }
}

TEST(FailureReasons, TheSettingsSaveSaysWhyOnTheScreenAndTheShell) {
  for (const Fault& f : kFaults) {
    SCOPED_TRACE(f.reason);
    test::TempDir dir;
    WriteFileBytes("ZMR.CNF", "KARV++ 2.0\r\n");
    test::ScopedFaults faults(test::FailOn(sys::Call::Write, "ZMR.CNF", f.err));
    FakeMachine fm;  // no ZMR.EXE: the second F10 leaves without a launch
    std::string leaving;
    fm.console.Type("{F10}y{F10}");
    EXPECT_EQ(RunReconfig(fm.machine, &leaving), 1);
    EXPECT_NE(leaving.find("ZMR.EXE is missing"), std::string::npos) << leaving;
    EXPECT_NE(leaving.find("ZMR.CNF not saved: " + std::string(f.shell) + "."), std::string::npos)
        << leaving;
    EXPECT_EQ(ReadFileBytes("ZMR.CNF"), "KARV++ 2.0\r\n");
  }
}

// A fault on making any temporary file of ZMR.CNF: the folder takes no new file.
sys::FaultHook FolderRefuses(int err) {
  return [err](const sys::CallInfo& c) {
    const std::string name = test::FileNameOf(c);
    return c.call == sys::Call::Open && IsTemporaryName(name) && test::IsAbout(c, "ZMR.CNF") ? err
                                                                                             : 0;
  };
}

TEST(FailureReasons, AFolderThatTakesNoFileIsNamedAtStartAndAgainAtTheLaunch) {
  for (const Fault& f : {kFaults[0], kFaults[1]}) {
    SCOPED_TRACE(f.reason);
    test::TempDir dir;
    WriteFileBytes("ZMR.CNF", "KARV++ 2.0\r\n");
    WriteFileBytes("ZMR.EXE", "program");
    FakeMachine plain;  // the menu as it is drawn where saves work
    EXPECT_THROW(RunReconfig(plain.machine), KeysExhausted);

    test::ScopedFaults faults(FolderRefuses(f.err));
    FakeMachine fm;
    EXPECT_THROW(RunReconfig(fm.machine), KeysExhausted);
    EXPECT_TRUE(OnScreen(fm, "THIS FOLDER CANNOT BE WRITTEN (" + std::string(f.reason) + "):"))
        << fm.console.Dump();
    EXPECT_TRUE(OnScreen(fm, "SETTINGS CHANGED HERE WILL NOT BE SAVED"));
    EXPECT_FALSE(fm.console.Cursor().visible) << "the box waits, not the selection field";

    // Any key closes it; the menu is then exactly the one drawn elsewhere.
    FakeMachine next;
    next.console.Type("x");
    EXPECT_THROW(RunReconfig(next.machine), KeysExhausted);
    EXPECT_EQ(next.console.Dump(), plain.console.Dump());

    // F10: each file is named again before the program starts without saving them.
    FakeMachine launch;
    launch.console.Type("x{F10}");
    EXPECT_THROW(RunReconfig(launch.machine), KeysExhausted);
    EXPECT_TRUE(OnScreen(
        launch, "ZMR.CNF CANNOT BE SAVED HERE (" + std::string(f.reason) + ") - NOT SAVED:"))
        << launch.console.Dump();
    EXPECT_TRUE(launch.launcher.started.empty());
    FakeMachine done;
    done.console.Type("x{F10}yy");
    RunReconfig(done.machine);
    EXPECT_EQ(done.launcher.started, std::vector<std::string>{"ZMR.EXE"});
    EXPECT_EQ(ReadFileBytes("ZMR.CNF"), "KARV++ 2.0\r\n");
  }
}

// A settings file that could not be read is named again at the launch, in a box closed
// with Y, N or Enter, before the launch goes on without saving it.
TEST(FailureReasons, AnUnreadableSettingsFileIsNamedAgainBeforeTheLaunch) {
  test::TempDir dir;
  WriteFileBytes("ZMR.CNF", "KARV++ 2.0\r\n");
  WriteFileBytes("ZMR.EXE", "program");
  // The file alone: its temporary files may still be made.
  test::ScopedFaults faults([](const sys::CallInfo& c) {
    return c.call == sys::Call::Open && test::FileNameOf(c) == "ZMR.CNF" ? EACCES : 0;
  });
  for (const char* close : {"y", "n", "{Enter}"}) {
    FakeMachine fm;
    fm.console.Type("y{F10}");
    EXPECT_THROW(RunReconfig(fm.machine), KeysExhausted);
    EXPECT_TRUE(OnScreen(fm, "ZMR.CNF CANNOT BE READ (ACCESS DENIED) - NOT SAVED:"))
        << fm.console.Dump();
    EXPECT_TRUE(fm.launcher.started.empty()) << "the box comes before the launch";
    FakeMachine go;
    go.console.Type(std::string("y{F10}") + close);
    RunReconfig(go.machine);
    EXPECT_EQ(go.launcher.started, std::vector<std::string>{"ZMR.EXE"}) << close;
  }
  EXPECT_EQ(ReadFileBytes("ZMR.CNF"), "KARV++ 2.0\r\n");
}

// The compress request's report keeps its probable cause and adds the one the disk gave.
TEST(FailureReasons, TheCompressRequestNamesTheReportedCause) {
  for (const Fault& f : {kFaults[0], kFaults[1], kFaults[3]}) {
    SCOPED_TRACE(f.reason);
    test::TempDir dir;
    WriteFileBytes("DATA.FIL", std::string(20000, 'D'));
    WriteFileBytes("RUNWHAT.DAT", "COMPRESS FILE\r\n");
    test::ScopedFaults faults(test::FailOn(sys::Call::Write, "DATA.BAK", f.err));
    FakeMachine fm;
    EXPECT_THROW(RunReconfig(fm.machine), KeysExhausted);
    EXPECT_TRUE(OnScreen(fm, "Probable Cause - Not Enough Disk Space")) << fm.console.Dump();
    EXPECT_TRUE(OnScreen(fm, "Reported Cause - " + std::string(f.reason)));
    EXPECT_FALSE(fs::exists("DATA.BAK"));
  }
}

}  // namespace
}  // namespace karv
