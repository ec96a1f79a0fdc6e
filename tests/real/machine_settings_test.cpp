// The machine settings files: which lines are taken, which are reported and why, the
// order of the variables and the two files, and what a folder's file may not set.
#include "platform/machine_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/real/real_devices.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace karv {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::ScopedEnv;
using test::TempDir;
using test::WriteFileBytes;

// Tests of how the machine settings are read, at two levels. The first tests hand text straight to
// ParseMachineSettings and look at the values taken and the problems reported, under full and
// under folder-only trust. The SettingsFiles fixture then writes real karv.conf files, one in the
// user's configuration folder and one in the business folder, and asks MachineSetting for the
// winning value and MachineSettingsReport for the complaints. The last test carries a setting
// through to a print job. The fixture must have made the business folder the current one before
// any lookup.
struct LineCase {
  const char* line;
  const char* key;    // the key it sets; nullptr: a reported line
  const char* value;  // the value taken, or a part of the reason reported
};

// The user's own file: everything is allowed that is well-formed.
const LineCase kLines[] = {
    {"lpt1 = file:/var/spool/office.prn", "LPT1", "file:/var/spool/office.prn"},
    {"LPT2=device:/dev/usb/lp0", "LPT2", "device:/dev/usb/lp0"},
    {"  lpt3 =  command:lp -d office -o raw  ", "LPT3", "command:lp -d office -o raw"},
    {"lpt1 = pdf:/home/me/invoices.pdf", "LPT1", "pdf:/home/me/invoices.pdf"},
    {"lpt2 = pdf-a4:/home/me/pdf/", "LPT2", "pdf-a4:/home/me/pdf/"},
    {"lpt1 = LPT1.PRN", "LPT1", "LPT1.PRN"},
    {"lpt1 = /srv/print/out#1.prn", "LPT1", "/srv/print/out#1.prn"},
    {"drive_a = /media/floppy", "DRIVE_A", "/media/floppy"},
    {"Drive_F = backups", "DRIVE_F", "backups"},
    {"sound = bell", "SOUND", "bell"},
    {"sound = wav:/tmp/tones.wav", "SOUND", "wav:/tmp/tones.wav"},
    {"esc_ms = 0", "ESC_MS", "0"},
    {"esc_ms = 5000", "ESC_MS", "5000"},
    {"clock = refuse", "CLOCK", "refuse"},
    {"folder = /home/me/shop", "FOLDER", "/home/me/shop"},
    {"trusted_folders = /home/me/shop:/srv/shop", "TRUSTED_FOLDERS", "/home/me/shop:/srv/shop"},
    {"link_folders = /mnt/data", "LINK_FOLDERS", "/mnt/data"},
    // Reported, with the reason.
    {"lpt4 = LPT4.PRN", nullptr, "unknown setting \"lpt4\""},
    {"lpt1 file:x", nullptr, "not \"key = value\""},
    {"lpt1 =", nullptr, "names no path"},
    {"lpt1 = command:   ", nullptr, "command: names nothing"},
    {"lpt1 = device:", nullptr, "device: names nothing"},
    {"lpt1 = pdf-a4:", nullptr, "names no path"},
    {"lpt1 = file:", nullptr, "names no path"},
    {"lpt1 = fiel:/tmp/x", nullptr, "unknown kind \"fiel:\""},
    {"drive_c = /tmp", nullptr, "drive C is always the business folder"},
    {"drive_g = /tmp", nullptr, "unknown setting \"drive_g\""},
    {"drive_b =", nullptr, "names no folder"},
    {"sound = loud", nullptr, "not \"loud\""},
    {"sound = wav:", nullptr, "names no path"},
    {"esc_ms = 5001", nullptr, "0 to 5000"},
    {"esc_ms = -1", nullptr, "0 to 5000"},
    {"esc_ms = 20ms", nullptr, "0 to 5000"},
    {"esc_ms = ", nullptr, "0 to 5000"},
    {"clock = off", nullptr, "refuse or system"},
    {"folder = shop", nullptr, "folder is an absolute path"},
    {"link_folders = /mnt/data:data", nullptr, "absolute path other than /, not \"data\""},
    {"link_folders = /", nullptr, "absolute path other than /"},
    {"trusted_folders = :", nullptr, "names no folder"},
    {"= bell", nullptr, "unknown setting \"\""},
};

// A row with a key must give that value and no problem; a row without one must give exactly one
// problem and no value, so a bad line can neither pass silently nor be half taken.
TEST(MachineSettings, EachLineIsTakenOrReportedWithItsReason) {
  for (const LineCase& c : kLines) {
    SCOPED_TRACE(c.line);
    const SettingsFile f = ParseMachineSettings(c.line, "karv.conf", SettingsTrust::Full, true);
    if (c.key) {
      // The message after << is evaluated only when the check fails, so problems[0] is never read
      // from an empty list.
      EXPECT_TRUE(f.problems.empty()) << f.problems[0].reason;
      // An ASSERT, because at() on the next line would throw for a missing key.
      ASSERT_EQ(f.values.count(c.key), 1u);
      EXPECT_EQ(f.values.at(c.key), c.value);
    } else {
      EXPECT_TRUE(f.values.empty());
      ASSERT_EQ(f.problems.size(), 1u);
      EXPECT_EQ(f.problems[0].line, 1);
      // For a reported line, value holds only a fragment of the reason, so it is searched for and
      // not compared whole.
      EXPECT_NE(f.problems[0].reason.find(c.value), std::string::npos) << f.problems[0].reason;
    }
  }
}

// The text mixes its line ends on purpose. Counting CR LF as two lines would move "sound = loud"
// from 4 to 5, and missing the lone CR after it would move "bogus" from 8 to 7.
TEST(MachineSettings, LineNumbersCountEveryLineEndAndSkipComments) {
  // LF, CR LF and CR each end a line; comments and blank lines count but say nothing.
  const std::string text =
      "# the office\n"
      "lpt1 = file:a.prn\r\n"
      "\n"
      "sound = loud\r"
      "   # indented comment\n"
      "lpt2 = file:b.prn\n"
      "lpt1 = file:c.prn\n"  // the later line wins
      "bogus";
  const SettingsFile f = ParseMachineSettings(text, "/x/karv.conf", SettingsTrust::Full, true);
  ASSERT_EQ(f.problems.size(), 2u);
  EXPECT_EQ(f.problems[0].line, 4);
  EXPECT_EQ(f.problems[1].line, 8);
  EXPECT_EQ(f.problems[1].file, "/x/karv.conf");
  EXPECT_EQ(f.values.at("LPT1"), "file:c.prn");
  EXPECT_EQ(f.values.at("LPT2"), "file:b.prn");
  // The refused value is not kept either: SOUND is absent, not set to "loud".
  EXPECT_EQ(f.values.count("SOUND"), 0u);
}

// Under FolderOnly a relative path that stays inside the folder is taken, while commands, devices,
// absolute paths and paths through ".." are refused. Some keys are refused whatever their value:
// "drive_b = floppy" is relative and still not taken.
TEST(MachineSettings, AFolderFileOthersCouldWriteMayNotRunProgramsOrReachOutside) {
  struct Case {
    const char* line;
    bool taken;
  };
  const Case cases[] = {
      {"lpt1 = command:lp -d office -o raw", false},
      {"lpt1 = device:/dev/usb/lp0", false},
      {"lpt1 = file:/home/me/.bashrc", false},
      {"lpt1 = ../elsewhere.prn", false},
      {"lpt1 = pdf:/tmp/out.pdf", false},
      {"lpt1 = pdf-a4:/tmp/out.pdf", false},
      {"lpt1 = pdf-a4:../out.pdf", false},
      {"drive_a = /media/floppy", false},
      {"drive_b = floppy", false},
      {"sound = wav:/home/me/x.wav", false},
      {"folder = /home/me/shop", false},
      {"trusted_folders = /home/me/shop", false},
      {"link_folders = /home/me", false},
      {"lpt1 = file:PRINTS/LPT1.PRN", true},
      {"lpt2 = LPT2.PRN", true},
      {"lpt3 = pdf:invoices.pdf", true},
      {"lpt3 = pdf-a4:prints", true},
      {"sound = off", true},
      {"sound = wav:tones.wav", true},
      {"esc_ms = 200", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const SettingsFile f =
        ParseMachineSettings(c.line, "karv.conf", SettingsTrust::FolderOnly, false);
    EXPECT_EQ(f.values.size(), c.taken ? 1u : 0u);
    EXPECT_EQ(f.problems.size(), c.taken ? 0u : 1u);
  }
  // The reason says what to do about it.
  const SettingsFile f =
      ParseMachineSettings("lpt1 = command:lp", "karv.conf", SettingsTrust::FolderOnly, false);
  ASSERT_EQ(f.problems.size(), 1u);
  EXPECT_NE(f.problems[0].reason.find("trusted_folders"), std::string::npos);
}

// A business folder and a configuration folder inside one scratch directory.
class SettingsFiles : public ::testing::Test {
 protected:
  // Members are built in the order they are declared, so dir_ must stay above env_ and folder_,
  // which both use its path. They are destroyed in reverse, so env_ goes before the directory its
  // variable points into.
  SettingsFiles()
      : env_({{"XDG_CONFIG_HOME", (dir_.path() / "config").string()}}),
        folder_(dir_.path() / "shop") {
    fs::create_directories(dir_.path() / "config" / "karv");
    fs::create_directories(folder_);
    fs::current_path(folder_);
  }
  void User(const std::string& text) {
    WriteFileBytes(dir_.path() / "config/karv/karv.conf", text);
  }
  void Folder(const std::string& text, fs::perms mode) {
    WriteFileBytes(folder_ / "karv.conf", text);
    // The mode is set after the write and replaces the old bits whole, so the umask of whoever
    // runs the test has no effect on it.
    fs::permissions(folder_ / "karv.conf", mode);
  }

  TempDir dir_;
  ScopedEnv env_;
  fs::path folder_;
};

// In octal these two are 0600 and 0660.
constexpr fs::perms kOwnerOnly = fs::perms::owner_read | fs::perms::owner_write;
constexpr fs::perms kGroupWritable = kOwnerOnly | fs::perms::group_read | fs::perms::group_write;

// Each key ends at a different place: lpt1 is in both files and the folder's wins, lpt2 is in the
// user's file alone, sound is in all three places and the variable wins, and lpt3 is nowhere and
// reads as an empty string.
TEST_F(SettingsFiles, VariablesWinOverTheFolderFileWhichWinsOverTheUsersFile) {
  User("lpt1 = file:user.prn\nlpt2 = file:user2.prn\nsound = bell\nesc_ms = 300\n");
  Folder("lpt1 = file:folder.prn\nsound = off\n", kOwnerOnly);
  setenv("KARV_SOUND", "tones", 1);
  setenv("KARV_ESC_MS", "", 1);  // empty counts as not set
  EXPECT_EQ(MachineSetting("lpt1"), "file:folder.prn");
  EXPECT_EQ(MachineSetting("lpt2"), "file:user2.prn");
  EXPECT_EQ(MachineSetting("sound"), "tones");
  EXPECT_EQ(MachineSetting("esc_ms"), "300");
  EXPECT_EQ(MachineSetting("lpt3"), "");
  EXPECT_TRUE(MachineSettingsReport().empty());
}

// Two ways to lose a line: the command is well-formed but not allowed here, and "soon" is no
// number for anybody. Both fall back to the user's value, and both are reported, in the order of
// their lines.
TEST_F(SettingsFiles, ABadOrRefusedLineLeavesTheKeyToTheNextPlace) {
  User("lpt1 = command:lp -d office\nesc_ms = 120\n");
  Folder("lpt1 = command:evil\nesc_ms = soon\n", kGroupWritable);
  EXPECT_EQ(MachineSetting("lpt1"), "command:lp -d office");
  EXPECT_EQ(MachineSetting("esc_ms"), "120");
  const auto report = MachineSettingsReport();
  ASSERT_EQ(report.size(), 2u);
  const std::string local = (folder_ / "karv.conf").string();
  // rfind with position 0 can match only at the very start, so this tests that the report begins
  // with the file's full path and line number.
  EXPECT_EQ(report[0].rfind(local + " line 1: refused: lpt1", 0), 0u) << report[0];
  EXPECT_EQ(report[1].rfind(local + " line 2: esc_ms is a number", 0), 0u) << report[1];
}

// A folder unzipped by the user: its file is the user's own and nobody else may write
// it, and it is still somebody else's settings until the user's own file trusts the
// folder.
TEST_F(SettingsFiles, OnlyAFolderTheUsersFileTrustsMayRunPrograms) {
  const fs::perms unzipped = kOwnerOnly | fs::perms::group_read | fs::perms::others_read;
  Folder("lpt1 = command:./run-me\ndrive_a = /home/me\nsound = off\n", unzipped);
  // Makes sure the file really is writable by its owner alone; otherwise the refusals below could
  // come from the mode and not from the missing trust.
  ASSERT_EQ(fs::status(folder_ / "karv.conf").permissions(), unzipped);
  EXPECT_EQ(MachineSetting("lpt1"), "");
  EXPECT_EQ(MachineSetting("drive_a"), "");
  EXPECT_EQ(MachineSetting("sound"), "off");
  const auto report = MachineSettingsReport();
  ASSERT_EQ(report.size(), 2u);
  const std::string local = (folder_ / "karv.conf").string();
  EXPECT_EQ(report[0].rfind(local + " line 1: refused: lpt1", 0), 0u) << report[0];
  EXPECT_EQ(report[1].rfind(local + " line 2: refused: drive_a", 0), 0u) << report[1];

  // Neither the folder's own file nor a variable can trust the folder.
  Folder("trusted_folders = " + folder_.string() + "\nlpt1 = command:./run-me\n", unzipped);
  setenv("KARV_TRUSTED_FOLDERS", folder_.c_str(), 1);
  EXPECT_EQ(MachineSetting("lpt1"), "");
  // Two reports for two lines: the folder's attempt to trust itself is refused just as its command
  // is.
  EXPECT_EQ(MachineSettingsReport().size(), 2u);
  // Removed so that the trust gained below can come from the user's file alone.
  unsetenv("KARV_TRUSTED_FOLDERS");

  // The user's own file names the folder, here by a link to it: trusted whole.
  fs::create_directory_symlink(folder_, dir_.path() / "shop-link");
  // The list is split at the colon, and an entry that does not match, such as /nowhere, does not
  // stop the next from counting. The link has another name than folder_, so comparing the path
  // texts alone would not be enough.
  User("trusted_folders = /nowhere:" + (dir_.path() / "shop-link").string() + "\n");
  Folder("lpt1 = command:./run-me\ndrive_a = /home/me\n", unzipped);
  EXPECT_EQ(MachineSetting("lpt1"), "command:./run-me");
  EXPECT_EQ(MachineSetting("drive_a"), "/home/me");
  EXPECT_TRUE(MachineSettingsReport().empty());
}

TEST_F(SettingsFiles, AFolderFileOfSomeoneElseMayNotRunPrograms) {
  Folder("lpt1 = command:lp -d office\nsound = off\n", kOwnerOnly);
  // Only root can give a file away; the test runs as root in CI.
  if (chown((folder_ / "karv.conf").c_str(), 65534, 65534) != 0)
    GTEST_SKIP() << "cannot give the file to another user";
  EXPECT_EQ(MachineSetting("lpt1"), "");
  // Only the offending line is dropped; a harmless setting in the same file still counts.
  EXPECT_EQ(MachineSetting("sound"), "off");
  ASSERT_EQ(MachineSettingsReport().size(), 1u);
}

TEST_F(SettingsFiles, AFileThatIsNoRegularFileIsReportedWithoutWaiting) {
  // Opening a FIFO for reading normally blocks until a writer comes, and none ever does here, so a
  // plain open would hang the test.
  ASSERT_EQ(mkfifo((folder_ / "karv.conf").c_str(), 0600), 0);
  User("sound = off\n");
  EXPECT_EQ(MachineSetting("sound"), "off");  // returns: the FIFO is not waited on
  const auto report = MachineSettingsReport();
  ASSERT_EQ(report.size(), 1u);
  EXPECT_NE(report[0].find("karv.conf: not a regular file"), std::string::npos) << report[0];
}

TEST_F(SettingsFiles, ThePrinterPortsFollowTheFile) {
  Folder("lpt2 = file:two.prn\n", kOwnerOnly);
  auto printers = MakePrinters();
  // Only LPT2 is configured, yet the count is 2: it is not the number of ports that have a
  // setting.
  EXPECT_EQ(printers->PortCount(), 2);
  EXPECT_TRUE(printers->Write(2, "JOB"));
  PrintJobState state;
  // The work is done in the condition. FinishJob is asked up to 50 times and the loop stops at the
  // first true, so a stuck job fails the test instead of hanging it.
  for (int tries = 0; tries < 50 && !printers->FinishJob(2, 100, state); ++tries) {
  }
  EXPECT_TRUE(state.ok) << state.error;
  // The setting named a bare "two.prn"; it is created in the business folder, the current one.
  EXPECT_EQ(ReadFileBytes(folder_ / "two.prn"), "JOB");
}

}  // namespace
}  // namespace karv
