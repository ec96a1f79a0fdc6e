// A business folder from someone else: the lines of its karv.conf that would run a
// program or reach outside it are named in a box over the first main menu, closed by
// any key; a folder the user's own settings file trusts shows nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/fake/fake_machine.h"
#include "reconfig/reconfig.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace karv {
namespace {

namespace fs = std::filesystem;
using test::WriteFileBytes;

class FolderTrust : public ::testing::Test {
 protected:
  FolderTrust()
      : env_({{"XDG_CONFIG_HOME", (dir_.path() / "config").string()}}),
        shop_(dir_.path() / "shop") {
    fs::create_directories(dir_.path() / "config/karv");
    fs::create_directories(shop_);
    fs::current_path(shop_);
    // As unzipped by the user: the user's own file, written by nobody else.
    WriteFileBytes("karv.conf", "lpt1 = command:./run-me\nsound = off\ndrive_a = /home\n");
    fs::permissions("karv.conf", fs::perms(0644));
  }
  bool Run(std::string_view keys) {
    fm_.console.Type(keys);
    try {
      RunReconfig(fm_.machine);
      return true;
    } catch (const KeysExhausted&) {
      return false;
    }
  }
  // The row on which the text stands, or 0.
  int RowOf(const std::string& text) {
    for (int row = 1; row <= 25; ++row)
      if (fm_.console.Text(row, 1, 80).find(text) != std::string::npos) return row;
    return 0;
  }

  test::TempDir dir_;
  test::ScopedEnv env_;
  fs::path shop_;
  FakeMachine fm_;
};

TEST_F(FolderTrust, RefusedLinesAreNamedOverTheFirstMenuUntilAKey) {
  EXPECT_FALSE(Run(""));  // waits at the box
  EXPECT_GT(RowOf("THIS FOLDER'S KARV.CONF MAY NOT RUN PROGRAMS OR REACH OUTSIDE IT:"), 0);
  EXPECT_GT(RowOf("LINE 1: LPT1 NOT USED"), 0);
  EXPECT_GT(RowOf("LINE 3: DRIVE_A NOT USED"), 0);
  EXPECT_EQ(RowOf("LINE 2:"), 0);  // sound = off stays inside the folder: taken
  EXPECT_GT(RowOf("Press Any Key To Continue...."), 0);

  EXPECT_FALSE(Run("{Wait}x"));  // any key typed at the box: the menu as it was drawn
  EXPECT_EQ(RowOf("NOT USED"), 0);
  EXPECT_EQ(fm_.console.Text(10, 22, 27), "Program Numeric Settings 10");
  EXPECT_EQ(fm_.console.Text(20, 21, 38), "Enter The 'NUMBER' Of Your Selection: ");
}

TEST_F(FolderTrust, AFolderTheUsersFileTrustsShowsNothing) {
  WriteFileBytes(dir_.path() / "config/karv/karv.conf",
                 "trusted_folders = " + shop_.string() + "\n");
  EXPECT_FALSE(Run(""));
  EXPECT_EQ(RowOf("NOT USED"), 0);
  EXPECT_EQ(fm_.console.Text(20, 21, 38), "Enter The 'NUMBER' Of Your Selection: ");
}

}  // namespace
}  // namespace karv
