// Where a name of the business folder really is: which links are followed, which are
// refused, and what is used as it stands.
#include "platform/files/folder_entry.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "common/files/fileops.h"
#include "platform/status.h"
#include "platform/real/real_devices.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace karv {
namespace {

namespace fs = std::filesystem;
using test::WriteFileBytes;

struct Case {
  const char* what;
  std::vector<std::pair<const char*, const char*>> links;  // link (in shop/) -> target
  const char* name;                                        // as the program names it
  int status;
  const char* at;  // where it is, from the scratch root ("shop/inner/A"); "" when refused
};

// In a scratch root: shop/ (the business folder, the current directory) with inner/
// and inner/A, outside/ with B, and shoplink -> shop. "@" in a target stands for the
// root.
const Case kCases[] = {
    {"a plain file", {}, "inner/A", status::Ok, "shop/inner/A"},
    {"a file still to be made", {}, "NEW.DAT", status::Ok, "shop/NEW.DAT"},
    {"a relative link inside", {{"L", "inner/A"}}, "L", status::Ok, "shop/inner/A"},
    {"a chain inside", {{"L", "M"}, {"M", "inner/../inner/A"}}, "L", status::Ok, "shop/inner/A"},
    {"a link to nowhere inside: made there",
     {{"L", "inner/NEW"}},
     "L",
     status::Ok,
     "shop/inner/NEW"},
    {"a link to the folder itself, then a file",
     {{"D", "."}},
     "D/inner/A",
     status::Ok,
     "shop/inner/A"},
    {"the folder by its link outside",
     {{"L", "@/shoplink/inner/A"}},
     "L",
     status::Ok,
     "shop/inner/A"},
    {"a link out", {{"L", "../outside/B"}}, "L", status::LinkOutside, ""},
    {"a link out to nowhere", {{"L", "../outside/NEW"}}, "L", status::LinkOutside, ""},
    {"a folder link out", {{"D", "@/outside"}}, "D/B", status::LinkOutside, ""},
    // Lexically inside, but D/.. is the folder's parent.
    {"climbing out after a link to the folder",
     {{"D", "."}},
     "D/../outside/B",
     status::LinkOutside,
     ""},
};

class FolderEntries : public ::testing::Test {
 protected:
  FolderEntries() : env_({{"XDG_CONFIG_HOME", (dir_.path() / "config").string()}}) {
    root_ = fs::canonical(dir_.path());
    fs::create_directories(root_ / "config/karv");
    fs::create_directories(root_ / "shop/inner");
    fs::create_directories(root_ / "outside");
    WriteFileBytes(root_ / "shop/inner/A", "a");
    WriteFileBytes(root_ / "outside/B", "b");
    fs::create_directory_symlink(root_ / "shop", root_ / "shoplink");
    fs::current_path(root_ / "shop");
  }
  std::string WithRoot(std::string text) const {
    if (const size_t at = text.find('@'); at != std::string::npos)
      text.replace(at, 1, root_.string());
    return text;
  }

  test::TempDir dir_;
  test::ScopedEnv env_;
  fs::path root_;
};

TEST_F(FolderEntries, EachNameIsFoundOrRefused) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    for (const auto& [link, target] : c.links) fs::create_symlink(WithRoot(target), link);
    FolderEntry entry;
    EXPECT_EQ(LocateEntry(WithRoot(c.name), entry), c.status);
    if (c.status == status::Ok) {
      EXPECT_EQ(entry.path(), root_ / c.at);
      EXPECT_EQ(entry.name(), fs::path(c.at).filename());
      // The descriptor is the real folder itself.
      struct stat byFd {
      }, byName{};
      ASSERT_EQ(::fstat(entry.dirFd(), &byFd), 0);
      ASSERT_EQ(::stat((root_ / c.at).parent_path().c_str(), &byName), 0);
      EXPECT_EQ(byFd.st_ino, byName.st_ino);
    } else {
      EXPECT_EQ(entry.dirFd(), -1);
    }
    if (c.status == status::LinkOutside) {
      EXPECT_NE(LastLinkRefusal().find(" leads to " + root_.string()), std::string::npos)
          << LastLinkRefusal();
      EXPECT_EQ(errno, EACCES);
    }
    for (const auto& [link, target] : c.links) fs::remove(link);
  }
}

// The user's own list opens the folders it names, and only those: a list of folders,
// not a switch.
TEST_F(FolderEntries, TheUsersListOpensTheFoldersItNames) {
  fs::create_directories(root_ / "other");
  WriteFileBytes(root_ / "other/C", "c");
  fs::create_symlink(root_ / "outside/B", "L");
  fs::create_symlink(root_ / "other/C", "M");
  const fs::path conf = root_ / "config/karv/karv.conf";
  FolderEntry entry;
  EXPECT_EQ(LocateEntry("L", entry), status::LinkOutside);

  // Named through a link of its own, as a user may write it.
  fs::create_directory_symlink(root_ / "outside", root_ / "data");
  WriteFileBytes(conf, "link_folders = /nowhere:" + (root_ / "data").string() + "\n");
  ASSERT_EQ(LocateEntry("L", entry), status::Ok);
  EXPECT_EQ(entry.path(), root_ / "outside/B");
  EXPECT_EQ(LocateEntry("M", entry), status::LinkOutside);

  // Neither the folder's own file nor a variable can list a folder.
  WriteFileBytes("karv.conf", "link_folders = " + (root_ / "other").string() + "\n");
  setenv("KARV_LINK_FOLDERS", (root_ / "other").c_str(), 1);
  EXPECT_EQ(LocateEntry("M", entry), status::LinkOutside);
  unsetenv("KARV_LINK_FOLDERS");
}

// Every refused link is told once on the shell, however often it was met.
TEST_F(FolderEntries, EachRefusalIsKeptOnceForTheShell) {
  fs::create_symlink("../outside/B", "ZMR.CNF");
  const size_t before = LinkRefusals().size();
  FolderEntry entry;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(LocateEntry("ZMR.CNF", entry), status::LinkOutside);
  const std::vector<std::string> all = LinkRefusals();
  ASSERT_EQ(all.size(), before + 1);
  EXPECT_EQ(all.back(),
            "ZMR.CNF leads to " + (root_ / "outside/B").string() + ", outside the business folder");
}

// A drive folder is outside the business folder on purpose: named in the user's own
// settings through a link of the folder, a backup to it still goes there.
TEST_F(FolderEntries, ADriveFolderNamedThroughALinkStaysAsItIs) {
  fs::create_directory_symlink(root_ / "outside", "stick");
  setenv("KARV_DRIVE_A", "stick", 1);
  std::unique_ptr<Drives> drives = MakeDrives();
  unsetenv("KARV_DRIVE_A");
  const std::optional<fs::path> backup = DrivePath(*drives, "A:DATA.BAK");
  ASSERT_TRUE(backup);
  EXPECT_EQ(ReplaceFileBytes(*backup, "BACKUP"), 0);
  EXPECT_EQ(test::ReadFileBytes(root_ / "outside/DATA.BAK"), "BACKUP");
  // The same link named as a file of the folder is refused.
  EXPECT_EQ(ReplaceFileBytes("stick/DATA.BAK", "X"), status::LinkOutside);
  EXPECT_EQ(test::ReadFileBytes(root_ / "outside/DATA.BAK"), "BACKUP");
}

}  // namespace
}  // namespace karv
