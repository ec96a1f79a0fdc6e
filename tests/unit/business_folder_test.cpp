// A business folder made ready for the suite: the missing links added, everything
// already there kept as it was, and what karv says about it.
#include "tools/karv/business_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace karv {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;
using Names = std::vector<std::string>;

// An installed program folder and an empty business folder.
class BusinessFolder : public ::testing::Test {
 protected:
  BusinessFolder() : programs_(dir_.path() / "libexec"), shop_(dir_.path() / "shop") {
    fs::create_directories(programs_);
    fs::create_directories(shop_);
    for (const char* p : {"CNFZMR20.EXE", "ZMR_2.EXE", "zmr-standin"})
      WriteFileBytes(programs_ / p, std::string("installed ") + p);
  }
  FolderReport Prepare(bool standIn) { return PrepareFolder(shop_, programs_, standIn); }
  bool LinkedTo(const char* name, const char* installed) {
    return fs::is_symlink(shop_ / name) && fs::read_symlink(shop_ / name) == programs_ / installed;
  }

  TempDir dir_;
  fs::path programs_, shop_;
};

TEST_F(BusinessFolder, AFreshFolderGetsBothLinksAndIsReadyTheSecondTime) {
  FolderReport first = Prepare(false);
  EXPECT_EQ(first.linked, (Names{"CNFZMR20.EXE", "ZMR_2.EXE"}));
  EXPECT_TRUE(first.leftAlone.empty());
  EXPECT_TRUE(LinkedTo("CNFZMR20.EXE", "CNFZMR20.EXE"));
  EXPECT_TRUE(LinkedTo("ZMR_2.EXE", "ZMR_2.EXE"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(shop_ / "ZMR.EXE"))) << "no stand-in unless asked";

  FolderReport second = Prepare(false);
  EXPECT_TRUE(second.linked.empty());
  EXPECT_EQ(second.ready, (Names{"CNFZMR20.EXE", "ZMR_2.EXE"}));
  // Said: what was linked, and that F10 will find no ZMR.EXE.
  const auto lines = DescribeReport(first, shop_, false);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0],
            "linked CNFZMR20.EXE, ZMR_2.EXE in " + shop_.string() + " to the installed programs");
  EXPECT_NE(lines[1].find("no ZMR.EXE here"), std::string::npos);
  EXPECT_TRUE(DescribeReport(second, shop_, false).size() == 1u);
}

TEST_F(BusinessFolder, FilesAlreadyThereUnderTheNamesInAnyCaseAreLeftAlone) {
  // Carried over from DOS: the suite's own programs in lower case, a link that leads
  // nowhere, and the main program.
  WriteFileBytes(shop_ / "cnfzmr20.exe", "MZ dos reconfigure");
  fs::create_symlink(dir_.path() / "gone", shop_ / "ZMR_2.EXE");
  WriteFileBytes(shop_ / "Zmr.Exe", "MZ dos main program");
  const FolderReport report = Prepare(true);
  EXPECT_TRUE(report.linked.empty());
  EXPECT_EQ(report.leftAlone, (Names{"cnfzmr20.exe", "ZMR_2.EXE", "Zmr.Exe"}));
  EXPECT_EQ(ReadFileBytes(shop_ / "cnfzmr20.exe"), "MZ dos reconfigure");
  EXPECT_EQ(ReadFileBytes(shop_ / "Zmr.Exe"), "MZ dos main program");
  EXPECT_EQ(fs::read_symlink(shop_ / "ZMR_2.EXE"), dir_.path() / "gone");
  EXPECT_FALSE(fs::exists(fs::symlink_status(shop_ / "CNFZMR20.EXE")));
  const auto lines = DescribeReport(report, shop_, true);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].rfind("left alone: cnfzmr20.exe is a file of its own", 0), 0u) << lines[0];
  // The suite starts a file under its DOS spelling only.
  EXPECT_NE(lines[0].find("does not start it under that spelling"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("starts it under that name"), std::string::npos) << lines[1];
}

TEST_F(BusinessFolder, TheStandInIsLinkedAsZmrExeOnlyWhenAsked) {
  fs::create_hard_link(programs_ / "ZMR_2.EXE", shop_ / "ZMR_2.EXE");  // a hard link is ours too
  const FolderReport report = Prepare(true);
  EXPECT_EQ(report.linked, (Names{"CNFZMR20.EXE", "ZMR.EXE"}));
  EXPECT_EQ(report.ready, (Names{"ZMR_2.EXE"}));
  EXPECT_TRUE(LinkedTo("ZMR.EXE", "zmr-standin"));
  EXPECT_EQ(DescribeReport(report, shop_, true).size(), 1u);
}

TEST_F(BusinessFolder, LinksThatCannotBeMadeAreSaidByName) {
  // Not a folder at all: no link can go in (whoever runs the test, root too).
  WriteFileBytes(dir_.path() / "shop.txt", "");
  const FolderReport report = PrepareFolder(dir_.path() / "shop.txt", programs_, false);
  EXPECT_TRUE(report.linked.empty());
  ASSERT_EQ(report.failed.size(), 2u);
  EXPECT_EQ(report.failed[0].rfind("CNFZMR20.EXE: ", 0), 0u) << report.failed[0];
  const auto lines = DescribeReport(report, dir_.path() / "shop.txt", false);
  EXPECT_EQ(lines[0].rfind("could not link CNFZMR20.EXE: ", 0), 0u) << lines[0];
}

TEST(ChooseFolder, TheCommandLineThenTheSettingThenTheCurrentFolder) {
  EXPECT_EQ(ChooseFolder("shop", "/srv/other"), "shop");
  EXPECT_EQ(ChooseFolder("", "/srv/other"), "/srv/other");
  EXPECT_EQ(ChooseFolder("", ""), ".");
}

}  // namespace
}  // namespace karv
