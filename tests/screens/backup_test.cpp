/*
 * Drives the backup menu and the compress request on a fake machine and checks what they leave
 * behind: screen cells, tones, files and the last answer. Each test works in a temporary folder
 * that is also the current one, with its subfolder A standing in for the stick in drive A. Key
 * strings spell a whole path through the screens, so "CAYY" is flow C, drive A, yes to the ready
 * question, yes to the directory question. When the keys run out the console throws KeysExhausted,
 * which stops the code at its question with the screen intact for checking.
 */
#include "reconfig/backup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "common/files/lzw.h"
#include "platform/fake/fake_machine.h"
#include "tests/support/key_run.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tones.h"

namespace karv {
namespace {

using test::kBeepDone;
using test::kBeepError;
using test::kBeepShort;
namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::Tones;
using test::WriteFileBytes;

// Finds the part as one unbroken run of tones. Tones pile up over several runs of one test, so a
// plain comparison would fail as soon as an earlier run had beeped.
bool Contains(const Tones& tones, const Tones& part) {
  return std::search(tones.begin(), tones.end(), part.begin(), part.end()) != tones.end();
}

// Builds the same compressible text on every call, 64 bytes a record. The multiplier scatters the
// customer numbers: i = 1 gives 7919, and i = 13 gives 102947 % 100003 = 2944.
std::string Records(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    std::string r =
        "CUSTOMER " + std::to_string(i * 7919 % 100003) + " INVOICE " + std::to_string(i);
    // Pads and never cuts: the longest customer number has 6 digits, so even a 10-digit invoice
    // number makes only 34 characters.
    r.resize(64, ' ');
    s += r;
  }
  return s;
}

// Both sides of a drive share one folder: the flows reach it as drive A through the fake's roots,
// while the tests read and write it as "A/...". Every Run starts again at the menu, but files,
// screen and tones carry over within a test, so the order of the runs matters.
class BackupTest : public ::testing::Test {
 protected:
  BackupTest() {
    fs::create_directory("A");
    fm.drives.roots['A'] = dir.path() / "A";
  }
  // The text is centred on the row in the attribute.
  void ExpectCentred(int row, const std::string& text, uint8_t attr) {
    // The column comes from the full length, so leading and trailing blanks in the expected text
    // count towards its position.
    const int col = CentreColumn(static_cast<int>(text.size()));
    EXPECT_EQ(fm.console.Text(row, col, static_cast<int>(text.size())), text)
        << "row " << row << "\n"
        << fm.console.Dump();
    // Only the first cell's attribute is compared; a colour change further along the text would go
    // unnoticed.
    EXPECT_EQ(fm.console.Attr(row, col), attr) << "row " << row << ": " << text;
  }
  bool OnScreen(const std::string& text) {
    return fm.console.Dump().find(text) != std::string::npos;
  }
  // Runs BackupMenu afresh with the keys; true when it returned, false when it was
  // still asking (the keys ran out). The screen and the tones of earlier runs stay.
  bool Run(const std::string& keys) {
    return test::TypeAndRun(fm.console, keys, [&] { BackupMenu(rc); });
  }

  // Order matters: rc is built on fm.machine, so fm must come before it and outlive it, and
  // members are destroyed in reverse order.
  test::TempDir dir;
  FakeMachine fm;
  Reconfig rc{fm.machine};
  const std::string data = Records(3000);
};

TEST_F(BackupTest, MenuScreen) {
  // With no keys the menu is drawn and then stops at its question, which leaves the screen ready
  // to inspect.
  EXPECT_FALSE(Run(""));
  ExpectCentred(3, "BACKUP DATA FILES", attr::White);
  EXPECT_EQ(fm.console.At(2, 29).ch, 201);
  EXPECT_EQ(fm.console.Attr(2, 29), attr::CyanFrame);
  EXPECT_EQ(fm.console.Text(9, 7, 67),
            "A> - Convert & DeCompress 'Local' DATA.BAK File To Current DATA.FIL");
  EXPECT_EQ(fm.console.Attr(9, 7), attr::Yellow);
  EXPECT_EQ(fm.console.Text(13, 7, 67),
            "C> - Retrieve & DeCompress An 'INSURANCE BACKUP' From Another Drive");
  ExpectCentred(15, "Make Your Selection: (A/B/C): ", attr::White);
  EXPECT_EQ(fm.console.Text(25, 1, 20), " F1 = Previous Menu ");
  EXPECT_TRUE(fm.console.Cursor().visible);
  EXPECT_EQ(fm.console.Cursor().row, 15);
}

TEST_F(BackupTest, ExitKeysLeave) {
  struct Case {
    const char* keys;
    int lastKey;
    // Function keys answer with two characters, a zero byte and the key's code: F1 is 59 (';') and
    // F10 is 68 ('D'). The explicit length 2 is needed, since a plain literal would end at the
    // zero byte and give an empty string.
    std::string answer;
  } cases[] = {
      {"{Esc}", lastkey::Esc, "\x1b"},
      {"{F1}", lastkey::F1, std::string("\0;", 2)},
      {"{F10}", lastkey::F10, std::string("\0D", 2)},
      {"B{F10}", lastkey::F10, std::string("\0D", 2)},  // at the drive question
      {"C{Esc}", lastkey::Esc, "\x1b"},
      {"BA{Esc}", lastkey::Esc, "\x1b"},  // at the ready question
  };
  for (const Case& c : cases) {
    // A fresh machine for each case, so that LastKey and Answer cannot be left over from the case
    // before.
    FakeMachine m;
    Reconfig r{m.machine};
    m.drives.roots['A'] = dir.path() / "A";
    m.console.Type(c.keys);
    // Called directly: if the menu asked for another key, KeysExhausted would escape and fail the
    // test, so coming back here already proves that the exit key worked.
    BackupMenu(r);
    EXPECT_EQ(r.LastKey, c.lastKey) << c.keys;
    EXPECT_EQ(r.Answer, c.answer) << c.keys;
    EXPECT_EQ(m.console.KeysLeft(), 0u) << c.keys;
  }
}

TEST_F(BackupTest, LocalRestoreReplacesDataFile) {
  WriteFileBytes("DATA.BAK", CompressBytes(data));
  WriteFileBytes("DATA.FIL", "old records");
  EXPECT_FALSE(Run("A"));
  ExpectCentred(3, " DECOMPRESS AND RENAME BACKUP FILE TO DATA FILE ", attr::White);
  ExpectCentred(14, "replaces a 'DATA.FIL' work file with the default 'DATA.BAK' file. ",
                attr::Yellow);
  ExpectCentred(16, "CONTINUE? (Y/N): ", attr::White);

  // {Wait} holds the x back until the work is done; typed earlier, it would be dropped. The result
  // is true because flow A leaves BackupMenu after its report, whereas flows B and C go back to
  // the menu.
  EXPECT_TRUE(Run("A{Enter}{Wait}x"));  // Enter counts as Y; x is typed after the report
  ExpectCentred(9, "Copy & DeCompress DATA.BAK To DATA.FIL", attr::White);
  ExpectCentred(10, "Successful Backup", attr::Yellow);
  ExpectCentred(16, "Press 'ENTER' To Continue...", attr::Yellow);
  // Comparing inside EXPECT_TRUE keeps a failure from printing two texts of 192,000 bytes (3000
  // records of 64).
  EXPECT_TRUE(ReadFileBytes("DATA.FIL") == data);
  EXPECT_FALSE(fs::exists("DATA.TMP"));
  // Flow A keeps its source file; flow C removes the local copy once it is expanded.
  EXPECT_TRUE(fs::exists("DATA.BAK"));
}

// A folder carried over from DOS may hold data.fil and data.bak, and a stick written
// there data.bak: the flows work on them under their own names.
TEST_F(BackupTest, TheFilesAreFoundWhateverTheCaseOfTheirNames) {
  WriteFileBytes("data.bak", CompressBytes(data));
  WriteFileBytes("data.fil", "old records");
  EXPECT_TRUE(Run("AY{Wait}x"));
  EXPECT_TRUE(OnScreen("Successful Backup")) << fm.console.Dump();
  EXPECT_EQ(ReadFileBytes("data.fil"), data);
  // On a file system that tells case apart, an upper-case file here would mean the restore had
  // written beside data.fil instead of replacing it.
  EXPECT_FALSE(fs::exists("DATA.FIL"));

  EXPECT_FALSE(Run("BAY"));  // the insurance copy on the stick; its report waits
  EXPECT_TRUE(OnScreen("COMPLETED SUCCESSFUL BACKUP OF DATA.FIL")) << fm.console.Dump();
  std::string expanded;
  // Expanding gives 0 on success; the assertion stops the test before a partial result is
  // compared.
  ASSERT_EQ(ExpandBytes(ReadFileBytes("A/DATA.BAK"), expanded), 0);
  EXPECT_EQ(expanded, data);

  fs::rename("A/DATA.BAK", "A/data.bak");
  // Renaming throws when the source is missing, so this also shows that flow B wrote DATA.CHK
  // beside the backup.
  fs::rename("A/DATA.CHK", "A/data.chk");
  WriteFileBytes("data.fil", "lost since");
  EXPECT_FALSE(Run("CAYY"));
  EXPECT_TRUE(OnScreen("BACKUP COMPLETE -- NO ERRORS DETECTED")) << fm.console.Dump();
  EXPECT_EQ(ReadFileBytes("data.fil"), data);
  EXPECT_FALSE(fs::exists("DATA.FIL"));
  EXPECT_FALSE(fs::exists("data.bak")) << "the local copy goes after a restore";
}

TEST_F(BackupTest, LocalRestoreLeavesDataFileOnNoMissingOrDamaged) {
  WriteFileBytes("DATA.FIL", "old records");
  // N ends flow A and the menu with it, before any work heading is drawn.
  EXPECT_TRUE(Run("AN"));
  EXPECT_FALSE(OnScreen("Copy & DeCompress"));

  // Must run before DATA.BAK is written below, since the missing file is the case under test.
  EXPECT_TRUE(Run("AY{Wait}x"));
  ExpectCentred(9, " MISSING FILE - DATA.BAK ", attr::White);
  ExpectCentred(10, "UNABLE TO BACKUP DATA.FIL", attr::White);
  EXPECT_TRUE(Contains(fm.speaker.tones, kBeepError));

  // A cut stream with no DATA.CHK is used only on the user's word; N keeps DATA.FIL.
  const std::string stream = CompressBytes(data);
  WriteFileBytes("DATA.BAK", stream.substr(0, stream.size() - 20));
  // After the damaged stream is found, N answers the question about using it, and the last x
  // closes the report of the cancelled restore.
  EXPECT_TRUE(Run("{PgUp}Y{Wait}N{Wait}x"));  // a cursor key at the menu also starts flow A
  ExpectCentred(10, "RESTORE CANCELLED - NOTHING REPLACED", attr::Yellow);
  EXPECT_EQ(ReadFileBytes("DATA.FIL"), "old records");
  EXPECT_FALSE(fs::exists("DATA.TMP"));
}

TEST_F(BackupTest, InsuranceBackupToDriveA) {
  WriteFileBytes("DATA.FIL", data);
  EXPECT_FALSE(Run("BA"));
  ExpectCentred(3, "CREATE INSURANCE BACKUP FILE", attr::White);
  EXPECT_EQ(fm.console.Text(19, 7, 10), "[Esc=Quit]");
  EXPECT_EQ(fm.console.Attr(19, 7), attr::CyanFrame);
  ExpectCentred(15, "READY TO COPY & COMPRESS 'DATA.FIL' TO DRIVE A:", attr::Yellow);
  ExpectCentred(16, "Insert 'Insurance Backup' Disk Into Drive A:", attr::White);
  ExpectCentred(17, "Ready To Make Backup Copy? (Y/N):", attr::White);
  EXPECT_TRUE(Contains(fm.speaker.tones, kBeepShort));

  EXPECT_FALSE(Run("BAY{Wait}x"));  // x after the report; then the menu again
  ExpectCentred(3, "BACKUP DATA FILES", attr::White);
  // The file on the stick is the bare compressed stream, byte for byte, with nothing added; this
  // relies on equal input always compressing to equal output.
  EXPECT_TRUE(ReadFileBytes("A/DATA.BAK") == CompressBytes(data));
  EXPECT_FALSE(fs::exists("DATA.TMP"));
  EXPECT_TRUE(Contains(fm.speaker.tones, kBeepDone));
}

TEST_F(BackupTest, InsuranceBackupReportScreen) {
  WriteFileBytes("DATA.FIL", data);
  fm.console.Type("BAY");
  EXPECT_THROW(BackupMenu(rc), KeysExhausted);
  ExpectCentred(15, "COMPLETED SUCCESSFUL BACKUP OF DATA.FIL", attr::White);
  ExpectCentred(17, "Press Any Key To Continue...", attr::White);
  EXPECT_EQ(fm.console.Text(12, 5, 70), std::string(70, ' '));
  ExpectCentred(21, "COMPRESSION COMPLETE - MOVING & RENAMING 'TEMP' FILE TO 'A:DATA.BAK'",
                attr::White);
}

TEST_F(BackupTest, CurrentDriveIsRefused) {
  WriteFileBytes("DATA.FIL", data);
  // C is the current drive, so the letter is refused with a beep and the drive question stays
  // until Esc leaves.
  EXPECT_TRUE(Run("BC{Esc}"));
  EXPECT_EQ(fm.speaker.tones, kBeepShort);
  EXPECT_TRUE(Run("CC{Esc}"));  // flow C: its own short beep, then the refusal
  // The list still holds the beep of the first run: 1 from flow B, then 2 from flow C, makes 3.
  EXPECT_EQ(fm.speaker.tones, (Tones{{100, 1}, {100, 1}, {100, 1}}));
  EXPECT_FALSE(fs::exists("A/DATA.BAK"));
}

TEST_F(BackupTest, DriveCheckMessages) {
  WriteFileBytes("DATA.FIL", data);
  WriteFileBytes("plainfile", "");
  // Three kinds of bad drive: B has a root that does not exist, D has no root at all, and E has a
  // root that is a plain file and not a folder.
  fm.drives.roots['B'] = dir.path() / "no-disk";
  fm.drives.roots['E'] = dir.path() / "plainfile";
  struct Case {
    const char* keys;
    const char* message;
  } cases[] = {
      {"BBY", " ERROR: DRIVE B: - OPEN DOOR: "},
      {"BDY", " ERROR: DRIVE D: - NO SUCH DRIVE: "},
      {"BEY", " ERROR: DRIVE E: -- BAD DISK: "},
      {"CBY", " ERROR: DRIVE B: - OPEN DOOR: "},
  };
  for (const Case& c : cases) {
    // The bell count runs on through all cases, so each case measures from its own start.
    const int bells = fm.speaker.bells;
    EXPECT_FALSE(Run(c.keys));  // waiting for the key under the message
    ExpectCentred(23, c.message, attr::BlinkingOnRed);
    EXPECT_EQ(fm.console.At(22, 20).ch, 201);
    EXPECT_FALSE(fm.console.Cursor().visible);
    EXPECT_EQ(fm.speaker.bells, bells + 1) << c.keys;
    // No {Wait} is needed: the drive check fails before any work starts, so the x is not dropped
    // and closes the message.
    EXPECT_FALSE(Run(c.keys + std::string("x")));
    ExpectCentred(3, "BACKUP DATA FILES", attr::White);
  }
  EXPECT_FALSE(fs::exists("DATA.TMP"));
  // Checking a drive must not create its missing folder.
  EXPECT_FALSE(fs::exists("no-disk"));
}

TEST_F(BackupTest, InsuranceBackupFailuresShowTheCopyFailure) {
  // The target drive takes no files; then DATA.FIL is missing.
  fm.drives.roots['E'] = "/proc";
  WriteFileBytes("DATA.FIL", data);
  for (const std::string keys : {"BEY", "BAY"}) {
    // Drive A is good, so on the second pass only the missing source can cause the failure.
    if (keys == "BAY") fs::remove("DATA.FIL");
    EXPECT_FALSE(Run(keys));
    ExpectCentred(23, " COPY FAILURE - UNABLE TO COPY FILE: ", attr::BlinkingOnRed);
    EXPECT_FALSE(OnScreen("COMPLETED SUCCESSFUL BACKUP"));
    EXPECT_FALSE(fs::exists("DATA.TMP")) << keys;
    EXPECT_FALSE(Run(keys + "{Wait}x"));  // the key, then the menu
    ExpectCentred(3, "BACKUP DATA FILES", attr::White);
  }
  EXPECT_FALSE(fs::exists("A/DATA.BAK"));
}

TEST_F(BackupTest, NoAtTheReadyQuestionGoesBackToTheMenu) {
  WriteFileBytes("DATA.FIL", data);
  // A cursor key starts flow A at the menu, but at the ready question it answers nothing, and the
  // N after it still counts.
  for (const char* keys : {"BAN", "BA{PgUp}N", "CAN"}) {
    EXPECT_FALSE(Run(keys)) << keys;
    ExpectCentred(3, "BACKUP DATA FILES", attr::White);
  }
  EXPECT_FALSE(fs::exists("A/DATA.BAK"));
}

TEST_F(BackupTest, InsuranceRestoreFromDriveA) {
  WriteFileBytes("A/DATA.BAK", CompressBytes(data));
  // A second file of known name gives the listing another line and makes the total 2.
  WriteFileBytes("A/NOTES.TXT", "12345");
  WriteFileBytes("DATA.FIL", "old records");
  WriteFileBytes("DATA.BAK", "old local backup");
  EXPECT_FALSE(Run("CA"));
  ExpectCentred(3, "DECOMPRESS, COPY & USE INSURANCE BACKUP FILE", attr::White);
  EXPECT_EQ(fm.console.Text(20, 8, 10), "[Esc=Quit]");
  ExpectCentred(13, "READY TO COPY AND DECOMPRESS 'DATA.BAK' FROM DRIVE A:", attr::Yellow);
  ExpectCentred(15, "Insert DATA.BAK 'Insurance Backup' Disk Into Drive A:", attr::White);
  ExpectCentred(17, "Ready To Copy A:DATA.BAK File? (Y/N): ", attr::White);

  EXPECT_FALSE(Run("CAY"));  // now the directory of A and the question over it
  EXPECT_EQ(fm.console.Text(1, 1, 31), " Volume in drive A has no label");
  EXPECT_EQ(fm.console.Text(2, 1, 17), " Directory of A:\\");
  const size_t size = CompressBytes(data).size();
  const std::string line = fm.console.Row(4);
  // Directory columns: the name padded to 8, a blank, then the extension, 12 characters in all.
  EXPECT_EQ(line.substr(0, 12), "DATA     BAK") << line;
  // The blanks on both sides stop the size from matching inside a longer number.
  EXPECT_NE(line.find(" " + std::to_string(size) + " "), std::string::npos) << line;
  EXPECT_EQ(fm.console.Row(5).substr(0, 12), "NOTES    TXT");
  EXPECT_NE(fm.console.Row(6).find("2 file(s)"), std::string::npos);
  ExpectCentred(15, " IS 'DATA.BAK' IN THIS FILE DIRECTORY? (Y/N):  ", attr::White);

  EXPECT_FALSE(Run("CAYY"));
  ExpectCentred(17, "BACKUP COMPLETE -- NO ERRORS DETECTED", attr::White);
  ExpectCentred(21, "STANDBY - DECOMPRESSING AND RENAMING 'DATA.BAK' TO 'DATA.FIL'", attr::White);
  EXPECT_TRUE(ReadFileBytes("DATA.FIL") == data);
  EXPECT_FALSE(fs::exists("DATA.BAK"));  // expanded into DATA.FIL, then removed
  EXPECT_FALSE(fs::exists("DATA.TMP"));
  EXPECT_TRUE(ReadFileBytes("A/DATA.BAK") == CompressBytes(data));
  EXPECT_TRUE(Contains(fm.speaker.tones, kBeepDone));
  // Puts the old content back, so that the match below can only come from the second restore.
  WriteFileBytes("DATA.FIL", "old records");
  EXPECT_FALSE(Run("CAYY{Wait}x"));
  ExpectCentred(3, "BACKUP DATA FILES", attr::White);
  EXPECT_TRUE(ReadFileBytes("DATA.FIL") == data);
}

TEST_F(BackupTest, WrongDiskStartsTheRestoreAgain) {
  WriteFileBytes("DATA.FIL", "old records");
  // Drive A holds no DATA.BAK here, yet the directory and its question still appear; the user's N
  // is what asks for another disk.
  EXPECT_FALSE(Run("CAYN"));
  ExpectCentred(15, " INSTALL CORRECT DISK - Press 'ENTER' When Ready:  ", attr::White);
  // Enter starts flow C again from its first screen, where Esc then leaves the menu altogether.
  EXPECT_FALSE(Run("CAYN{Enter}"));
  ExpectCentred(3, "DECOMPRESS, COPY & USE INSURANCE BACKUP FILE", attr::White);
  EXPECT_TRUE(Run("CAYN{Enter}{Esc}"));
  EXPECT_EQ(ReadFileBytes("DATA.FIL"), "old records");
}

TEST_F(BackupTest, DamagedInsuranceBackupKeepsDataFileAndLocalBackup) {
  const std::string stream = CompressBytes(data);
  WriteFileBytes("A/DATA.BAK", stream.substr(0, stream.size() / 2));
  WriteFileBytes("DATA.FIL", "old records");
  const std::string local = CompressBytes("the last good local backup");
  WriteFileBytes("DATA.BAK", local);
  // The copy on drive A was checked before it could replace the good local backup: it
  // is used only on the user's word, and N leaves everything as it was.
  EXPECT_FALSE(Run("CAYY{Wait}"));
  EXPECT_TRUE(OnScreen("DATA.BAK IS CUT SHORT OR DAMAGED")) << fm.console.Dump();
  // Unlike flow A, a no here shows no report to close and goes straight back to the menu.
  EXPECT_FALSE(Run("CAYY{Wait}N"));
  ExpectCentred(3, "BACKUP DATA FILES", attr::White);
  EXPECT_EQ(ReadFileBytes("DATA.FIL"), "old records");
  EXPECT_FALSE(fs::exists("DATA.TMP"));
  EXPECT_EQ(ReadFileBytes("DATA.BAK"), local);
}

TEST_F(BackupTest, LongDirectoryPausesPerScreenful) {
  // Forty entries overflow the 25-row screen once, so a single key reaches the question. The dot
  // file is neither listed nor counted, which keeps the total at 40.
  for (int i = 0; i < 40; ++i) WriteFileBytes("A/FILE" + std::to_string(i) + ".DAT", "x");
  WriteFileBytes("A/.hidden", "x");
  EXPECT_FALSE(Run("CAY"));
  EXPECT_TRUE(OnScreen("Press any key to continue . . ."));
  EXPECT_FALSE(OnScreen("IS 'DATA.BAK'"));
  EXPECT_FALSE(Run("CAY "));
  EXPECT_TRUE(OnScreen("IS 'DATA.BAK'"));
  EXPECT_TRUE(OnScreen("40 file(s)"));
  EXPECT_FALSE(OnScreen("hidden"));
}

// Keys typed while a flow compresses, copies or expands are dropped before its report
// waits for a key: the report stays until a key is typed after it.
TEST_F(BackupTest, KeysTypedDuringTheWorkLeaveTheReportUp) {
  // The keys have no {Wait}. If the x were kept, it would close the report and Run would return
  // true, at once in flow A and through Esc in the others.
  const struct {
    const char* keys;
    const char* report;
  } cases[] = {
      {"AYx{Esc}", "Successful Backup"},
      {"BAYx{Esc}", "COMPLETED SUCCESSFUL BACKUP OF DATA.FIL"},
      {"BEYx{Esc}", "COPY FAILURE - UNABLE TO COPY FILE:"},
      {"CAYYx{Esc}", "BACKUP COMPLETE -- NO ERRORS DETECTED"},
  };
  for (const auto& c : cases) {
    // Written anew for each case, because the flows replace DATA.FIL and flow C removes DATA.BAK.
    WriteFileBytes("DATA.FIL", data);
    WriteFileBytes("DATA.BAK", CompressBytes(data));
    WriteFileBytes("A/DATA.BAK", CompressBytes(data));
    fm.drives.roots['E'] = "/proc";  // nothing can be copied there
    EXPECT_FALSE(Run(c.keys)) << c.keys;
    EXPECT_TRUE(OnScreen(c.report)) << c.keys << "\n" << fm.console.Dump();
  }
}

// CompressMode runs straight away with no menu and no drive question, so these tests need no drive
// A and type only the key that closes the report.
class CompressModeTest : public ::testing::Test {
 protected:
  test::TempDir dir;
  FakeMachine fm;
  Reconfig rc{fm.machine};
};

TEST_F(CompressModeTest, ReportsTheThreeSizes) {
  const std::string data = Records(2000);
  WriteFileBytes("DATA.FIL", data);
  WriteFileBytes("DATA.BAK", "an older backup");
  fm.console.Type("");
  EXPECT_THROW(CompressMode(rc), KeysExhausted);
  const std::string stream = CompressBytes(data);
  EXPECT_TRUE(ReadFileBytes("DATA.BAK") == stream);
  // Positive here, since 2000 repetitive records compress well; the unsigned subtraction relies on
  // the stream being the smaller of the two.
  const long long saved = static_cast<long long>(data.size() - stream.size());
  // The blank after the last equals sign is the place for the sign; a negative saving puts its
  // minus there.
  const std::string report = "DATA.FIL = " + std::to_string(data.size()) +
                             "     DATA.BAK = " + std::to_string(stream.size()) +
                             "     SAVINGS = " + std::to_string(saved) + " Bytes";
  auto& c = fm.console;
  EXPECT_EQ(c.Text(20, CentreColumn(39), 39), "BackUp File 'DATA.BAK' Has Been Created");
  EXPECT_EQ(c.Attr(20, 5), attr::BlackOnGrey);  // the 70-column bar
  EXPECT_EQ(c.Text(21, CentreColumn(int(report.size())), int(report.size())), report);
  EXPECT_EQ(rc.Answer, report);
  EXPECT_EQ(c.Text(16, CentreColumn(31), 31), "Press Any Key To Exit Program: ");
  EXPECT_EQ(c.Attr(16, CentreColumn(31)), attr::BlackOnGrey);
  EXPECT_EQ(fm.speaker.tones, kBeepDone);

  // A second run, now over a fresh DATA.BAK, ends with a key and shows the state left on exit: the
  // report rows blanked and the cursor below them ready for the shell.
  fm.console.Type("{Wait}x");
  CompressMode(rc);
  for (int row = 18; row <= 24; ++row) {
    EXPECT_EQ(c.Row(row), std::string(80, ' '));
    EXPECT_EQ(c.Attr(row, 40), attr::Grey);
  }
  EXPECT_EQ(c.Cursor().row, 19);
  EXPECT_EQ(c.Cursor().col, 1);
  EXPECT_TRUE(c.Cursor().visible);
}

TEST_F(CompressModeTest, EmptyDataFileSavesANegativeNumber) {
  WriteFileBytes("DATA.FIL", "");
  fm.console.Type("{Wait}x");
  CompressMode(rc);
  // An empty file still makes a 4-byte stream, so the saving is 0 - 4 = -4.
  EXPECT_EQ(fs::file_size("DATA.BAK"), 4u);
  EXPECT_EQ(rc.Answer, "DATA.FIL = 0     DATA.BAK = 4     SAVINGS =-4 Bytes");
  EXPECT_EQ(SignedNumber(0), " 0");
  EXPECT_EQ(SignedNumber(-17), "-17");
}

TEST_F(CompressModeTest, FailureKeepsTheOldBackup) {
  WriteFileBytes("DATA.BAK", "the last good backup");
  fm.console.Type("");
  // The failure comes from the missing source, and the existing backup must survive it unchanged.
  EXPECT_THROW(CompressMode(rc), KeysExhausted);  // no DATA.FIL
  auto& c = fm.console;
  EXPECT_EQ(c.Text(7, CentreColumn(17), 17), "BACKUP FILE ERROR");
  EXPECT_EQ(c.Text(9, CentreColumn(30), 30), "Problem Creating 'Backup' File");
  EXPECT_EQ(c.Attr(9, CentreColumn(30)), attr::Yellow);
  EXPECT_EQ(c.Text(11, CentreColumn(10), 10), "\"DATA.BAK\"");
  EXPECT_EQ(c.Text(13, CentreColumn(38), 38), "Probable Cause - Not Enough Disk Space");
  EXPECT_EQ(c.Text(16, CentreColumn(56), 56),
            "To Make 'Insurance Backups' To Disks In Another Drive.  ");
  EXPECT_EQ(c.Text(19, CentreColumn(30), 30), " Press Any Key To Continue....");
  EXPECT_EQ(fm.speaker.tones, kBeepError);
  EXPECT_EQ(ReadFileBytes("DATA.BAK"), "the last good backup");
  fm.console.Type("{Wait}x");
  CompressMode(rc);
  // The x was taken by the failure report, which shows that this report also waits for a key and
  // then returns.
  EXPECT_EQ(fm.console.KeysLeft(), 0u);
}

TEST_F(CompressModeTest, KeysTypedDuringTheWorkLeaveTheReportUp) {
  // Typed before the call, so it is already waiting when the work starts and must be dropped, on
  // the failing path here and on the successful one below.
  fm.console.Type("x");
  EXPECT_THROW(CompressMode(rc), KeysExhausted);  // no DATA.FIL
  EXPECT_EQ(fm.console.Text(7, CentreColumn(17), 17), "BACKUP FILE ERROR");
  WriteFileBytes("DATA.FIL", Records(100));
  fm.console.Type("x");
  EXPECT_THROW(CompressMode(rc), KeysExhausted);
  EXPECT_EQ(fm.console.Text(16, CentreColumn(31), 31), "Press Any Key To Exit Program: ");
}

}  // namespace
}  // namespace karv
