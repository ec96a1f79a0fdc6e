// A launch whose save could not keep the version it replaced: the settings are saved
// all the same, and the reason is told once in a box before the next program starts.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "common/files/history.h"
#include "platform/fake/fake_machine.h"
#include "reconfig/reconfig.h"
#include "tests/support/faults.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace karv {
namespace {

using test::ReadFileBytes;
using test::WriteFileBytes;

const std::string kOldCnf = "KARV++ 2.0\r\nOld Cat 1\r\n";

TEST(HistoryNotice, AVersionNotKeptIsToldBeforeTheLaunchAndTheSaveStands) {
  for (const bool answered : {false, true}) {
    test::TempDir dir;
    test::ScopedEnv env({});
    WriteFileBytes("ZMR.CNF", kOldCnf);
    WriteFileBytes("ZMR.EXE", "program");
    FakeMachine fm;
    test::ScopedFaults faults(
        [](const sys::CallInfo& c) { return c.call == sys::Call::Link ? ENOSPC : 0; });
    // A key typed ahead while the save worked does not close the box; one typed at it does.
    fm.console.Type(answered ? "{F10}{Wait}{Enter}" : "{F10}y");
    if (answered) {
      RunReconfig(fm.machine);
      EXPECT_EQ(fm.launcher.started, std::vector<std::string>{"ZMR.EXE"});
      continue;
    }
    EXPECT_THROW(RunReconfig(fm.machine), KeysExhausted);
    EXPECT_NE(fm.console.Dump().find("VERSION OF ZMR.CNF NOT KEPT - DISK FULL:"), std::string::npos)
        << fm.console.Dump();
    EXPECT_NE(ReadFileBytes("ZMR.CNF"), kOldCnf) << "the save was made";
    EXPECT_TRUE(fm.launcher.started.empty()) << "nothing starts before the box is closed";
    EXPECT_TRUE(VersionsOf(".", "ZMR.CNF").empty());
  }
}

TEST(HistoryNotice, ALaunchKeepsTheSettingsItReplaces) {
  test::TempDir dir;
  test::ScopedEnv env({});
  WriteFileBytes("ZMR.CNF", kOldCnf);
  WriteFileBytes("ZMR.EXE", "program");
  FakeMachine fm;
  fm.console.Type("{F10}");
  RunReconfig(fm.machine);
  ASSERT_EQ(fm.launcher.started, std::vector<std::string>{"ZMR.EXE"});
  const std::vector<Version> kept = VersionsOf(".", "ZMR.CNF");
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(ReadFileBytes(kept[0].path), kOldCnf);
}

}  // namespace
}  // namespace karv
