// Files and folders the user may not read or write, for real: each case runs in a child
// process as a user who owns none of the test's files (nobody, when the tests run as
// root; the user itself otherwise, for whom mode 000 and a folder without write
// permission are just as closed). The programs run on the fake machine in the child.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

#include "invpack/zmr2.h"
#include "platform/fake/fake_machine.h"
#include "platform/text/text.h"
#include "reconfig/reconfig.h"
#include "tests/support/key_run.h"
#include "tests/support/temp_dir.h"

namespace karv {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::WriteFileBytes;

constexpr uid_t kNobody = 65534;

// Runs check in a child process as another user; what it returns (empty: all well)
// comes back, or why the child could not run it.
std::string AsAnotherUser(const std::function<std::string()>& check) {
  int fds[2];
  if (pipe(fds) != 0) return "no pipe";
  const pid_t pid = fork();
  if (pid < 0) return "no fork";
  if (pid == 0) {
    close(fds[0]);
    std::string said;
    if (geteuid() == 0 &&
        (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0)) {
      said = "cannot become nobody";
    } else {
      try {
        said = check();
      } catch (const std::exception& e) {
        said = std::string("exception: ") + e.what();
      }
    }
    if (!said.empty() && write(fds[1], said.data(), said.size()) < 0) _exit(2);
    _exit(0);
  }
  close(fds[1]);
  std::string said;
  char buffer[4096];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) said.append(buffer, size_t(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) said += " (the child did not end well)";
  return said;
}

// What a check found missing, one line each.
class Findings {
 public:
  void Expect(bool ok, const std::string& what, const FakeMachine& fm) {
    if (!ok) out_ << what << "\n" << fm.console.Dump() << "\n";
  }
  void Expect(bool ok, const std::string& what) {
    if (!ok) out_ << what << "\n";
  }
  std::string str() const { return out_.str(); }

 private:
  std::ostringstream out_;
};

bool OnScreen(const FakeMachine& fm, const std::string& text) {
  return fm.console.Dump().find(text) != std::string::npos;
}

// Runs until the keys run out; true when they did (the program still waits).
template <typename F>
bool RunsDry(F run) {
  return !test::Returns(run);
}

const std::string kCnf = "KARV++ 2.0\r\nTHE SETTINGS AS THEY WERE\r\n";

TEST(UnprivilegedFiles, AFolderTheUserCannotWriteIsNamedAtStartAndNothingTypedIsLost) {
  test::TempDir dir;
  WriteFileBytes("ZMR.CNF", kCnf);
  WriteFileBytes("ZMR.EXE", "program");
  WriteFileBytes(kInventoryFile, "");
  ASSERT_EQ(chmod(dir.path().c_str(), 0555), 0);
  const std::string found = AsAnotherUser([] {
    Findings f;
    if (access(".", W_OK) == 0) return std::string("the folder is writable: nothing to test");
    {
      FakeMachine fm;
      f.Expect(RunsDry([&] { RunReconfig(fm.machine); }), "the box waits for a key");
      f.Expect(OnScreen(fm, "THIS FOLDER CANNOT BE WRITTEN (ACCESS DENIED):"), "start box", fm);
    }
    {
      FakeMachine fm;
      fm.console.Type("x{F10}");
      f.Expect(RunsDry([&] { RunReconfig(fm.machine); }), "the launch waits for the box");
      f.Expect(OnScreen(fm, "ZMR.CNF CANNOT BE SAVED HERE (ACCESS DENIED) - NOT SAVED:"),
               "launch box", fm);
    }
    {
      FakeMachine fm;
      Zmr2 z(fm.machine);
      fm.console.Type("eWIDGET{Esc}qy");
      f.Expect(RunsDry([&] { InventoryManager(z); }), "the inventory stays");
      f.Expect(OnScreen(fm, "INVNTORY.DAT NOT SAVED - ACCESS DENIED: OLD FILE KEPT:"),
               "inventory save box", fm);
      f.Expect(TrimRight(z.Inventory.Description(1)) == "WIDGET", "the entry is kept");
    }
    return f.str();
  });
  chmod(dir.path().c_str(), 0700);
  EXPECT_EQ(found, "");
  EXPECT_EQ(ReadFileBytes("ZMR.CNF"), kCnf);
  EXPECT_EQ(ReadFileBytes(kInventoryFile), "");
}

TEST(UnprivilegedFiles, AnUnreadableSettingsFileIsNamedBeforeTheLaunchAndKept) {
  test::TempDir dir;
  WriteFileBytes("ZMR.CNF", kCnf);
  WriteFileBytes("ZMR.EXE", "program");
  ASSERT_EQ(chmod("ZMR.CNF", 0), 0);
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  const std::string found = AsAnotherUser([] {
    Findings f;
    if (access("ZMR.CNF", R_OK) == 0) return std::string("ZMR.CNF is readable: nothing to test");
    const std::string unread = "ZMR.CNF CANNOT BE READ (ACCESS DENIED)";
    // An edit (every setting back to its default), then F10.
    const std::string keys = "y17{Enter}yy{F10}";
    {
      FakeMachine fm;
      fm.console.Type(keys);
      f.Expect(RunsDry([&] { RunReconfig(fm.machine); }), "the box waits before the launch");
      f.Expect(OnScreen(fm, unread + " - NOT SAVED:"), "launch box", fm);
      f.Expect(fm.launcher.started.empty(), "nothing started before the box is closed");
    }
    {
      FakeMachine fm;
      fm.console.Type(keys + "y");
      RunReconfig(fm.machine);
      f.Expect(fm.launcher.started == std::vector<std::string>{"ZMR.EXE"}, "then the launch");
    }
    return f.str();
  });
  EXPECT_EQ(found, "");
  struct stat st {};
  ASSERT_EQ(stat("ZMR.CNF", &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0u);
  EXPECT_EQ(ReadFileBytes("ZMR.CNF"), kCnf);
  chmod(dir.path().c_str(), 0700);
}

TEST(UnprivilegedFiles, AnUnreadableInventoryRefusesTheSaveAndKeepsTheEntries) {
  test::TempDir dir;
  const std::string old(44, 'I');
  WriteFileBytes(kInventoryFile, old);
  ASSERT_EQ(chmod(kInventoryFile, 0), 0);
  ASSERT_EQ(chmod(dir.path().c_str(), 0777), 0);
  const std::string found = AsAnotherUser([] {
    Findings f;
    if (access(kInventoryFile, R_OK) == 0) return std::string("readable: nothing to test");
    {
      FakeMachine fm;
      Zmr2 z(fm.machine);
      fm.console.Type("yeWIDGET{Esc}qy");
      f.Expect(RunsDry([&] { InventoryManager(z); }), "the module stays");
      f.Expect(OnScreen(fm, "INVNTORY.DAT CANNOT BE READ (ACCESS DENIED) - NOT SAVED:"), "save box",
               fm);
    }
    // The box closed: back at the menu with the entry, not on to the next program.
    FakeMachine fm;
    Zmr2 z(fm.machine);
    fm.console.Type("yeWIDGET{Esc}qyy");
    f.Expect(RunsDry([&] { InventoryManager(z); }), "the module stays");
    f.Expect(fm.console.Row(16).find("Enter The First 'LETTER'") != std::string::npos, "the menu",
             fm);
    f.Expect(TrimRight(z.Inventory.Description(1)) == "WIDGET", "the entry is kept");
    return f.str();
  });
  EXPECT_EQ(found, "");
  chmod(kInventoryFile, 0600);
  EXPECT_EQ(ReadFileBytes(kInventoryFile), old);
  chmod(dir.path().c_str(), 0700);
}

}  // namespace
}  // namespace karv
