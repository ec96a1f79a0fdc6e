// The real devices against the files, programs and settings of a scratch directory.
// Nothing here plays sound, sets the system clock or prints on paper.
#include "platform/real/real_devices.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/real/real_clock.h"
#include "platform/real/suite_program.h"
#include "tests/support/pdf_readback.h"
#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"

namespace karv {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::ScopedEnv;
using test::TempDir;
using test::WriteFileBytes;

// Writes the file first and then sets the mode with chmod, which the umask does not reduce, so
// 0755 holds whatever mode the file was created with.
void MakeExecutable(const fs::path& p, const std::string& content) {
  WriteFileBytes(p, content);
  chmod(p.c_str(), 0755);
}

// ---- printers ----------------------------------------------------------------

constexpr uint8_t kReady = 0x90, kBroken = 0x09, kTimeOut = 0x01;
// The length is given because the text holds a zero byte: taken as a C string it would end after 9
// bytes and lose the \0 and \xff, the two bytes most likely to go missing on the way to a printer.
const std::string kJob1("\x1b@HELLO\r\n\0\xff", 11);
const std::string kJob2 = "\x0c";

// Ends the port's job, waiting as long as it takes (at most 20 s); the state at its end.
PrintJobState Finish(Printers& printers, int port) {
  PrintJobState state;
  for (int i = 0; i < 200; ++i)
    if (printers.FinishJob(port, 100, state)) return state;
  // ADD_FAILURE marks the test as failed without leaving the function, so the caller still gets a
  // state to look at, taken from the abandoned job.
  ADD_FAILURE() << "the job on port " << port << " did not finish";
  return printers.AbandonJob(port);
}

// Gives true as well when the port has no open job, so a true result does not prove that bytes
// arrived; the tests compare the written files for that.
bool Ended(Printers& printers, int port) {
  return Finish(printers, port).ok;
}

TEST(RealPrinters, NothingSetMeansLpt1PrintsToLpt1PrnAlone) {
  TempDir dir;
  ScopedEnv env({});
  auto printers = MakePrinters();
  EXPECT_EQ(printers->PortCount(), 1);
  EXPECT_EQ(printers->Status(1), kReady);
  // Port 0 lies below the first port and 2 to 4 above the count of 1; they answer like a printer
  // that is not there.
  for (int port : {0, 2, 3, 4}) EXPECT_EQ(printers->Status(port), kTimeOut) << port;
  EXPECT_FALSE(fs::exists("LPT1.PRN")) << "asking for the status creates nothing";

  EXPECT_TRUE(printers->Write(1, kJob1));
  const PrintJobState state = Finish(*printers, 1);
  EXPECT_TRUE(state.ok);
  EXPECT_EQ(state.sent, kJob1.size());
  EXPECT_EQ(state.total, kJob1.size());
  EXPECT_FALSE(printers->Write(2, "x"));
  // The refused write still opened a job on port 2. With no job open, Ended would give true here.
  EXPECT_FALSE(Ended(*printers, 2));
  EXPECT_EQ(ReadFileBytes(dir.path() / "LPT1.PRN"), kJob1);
}

TEST(RealPrinters, FilePortsAppendEachJob) {
  TempDir dir;
  // "file:" and a plain path are the same; relative paths are fixed at start-up.
  ScopedEnv env({{"KARV_LPT2", "file:two.prn"}, {"KARV_LPT3", "three.prn"}});
  auto printers = MakePrinters();
  // The count goes up to the highest port that is set, and LPT1 is there although no setting names
  // it.
  EXPECT_EQ(printers->PortCount(), 3);
  // Written after MakePrinters and before the first job, so OLD at the head of the expected
  // contents shows that opening the port does not truncate the file.
  WriteFileBytes("two.prn", "OLD");
  fs::create_directory("elsewhere");
  // Leaves the folder in which the printers were made. A path resolved at write time would put the
  // files in "elsewhere", and the reads through dir.path() below would miss them.
  fs::current_path("elsewhere");

  for (int port : {2, 3}) {
    EXPECT_EQ(printers->Status(port), kReady) << port;
    // One job in two writes, 4 bytes and then the other 7; the pieces must join without a gap or
    // an extra byte.
    EXPECT_TRUE(printers->Write(port, kJob1.substr(0, 4)));
    EXPECT_TRUE(printers->Write(port, kJob1.substr(4)));
    EXPECT_TRUE(Ended(*printers, port));
    EXPECT_TRUE(printers->Write(port, kJob2));
    EXPECT_TRUE(Ended(*printers, port));
  }
  EXPECT_EQ(ReadFileBytes(dir.path() / "two.prn"), "OLD" + kJob1 + kJob2);
  EXPECT_EQ(ReadFileBytes(dir.path() / "three.prn"), kJob1 + kJob2);
  EXPECT_EQ(printers->Status(1), kReady) << "LPT1 keeps its default file";
}

TEST(RealPrinters, DestinationsThatCannotBeOpenedFailTheJobWithTheReason) {
  TempDir dir;
  fs::create_directory("adir");
  const std::string device = (dir.path() / "no-such-device").string();
  ScopedEnv env({{"KARV_LPT1", "file:missing/out.prn"},
                 {"KARV_LPT2", "adir"},
                 {"KARV_LPT3", "device:" + device}});
  auto printers = MakePrinters();
  // Indexed by port - 1. The paths are absolute although two of the settings are relative, because
  // they were resolved when the printers were made.
  const std::string reasons[] = {
      "cannot open " + (dir.path() / "missing/out.prn").string() + ": No such file or directory",
      "cannot open " + (dir.path() / "adir").string() + ": not a regular file",
      "cannot open " + device + ": No such file or directory",
  };
  for (int port : {1, 2, 3}) {
    EXPECT_EQ(printers->Status(port), kBroken) << port;
    EXPECT_FALSE(printers->Write(port, kJob1)) << port;
    // A further write to a failed job is refused too, yet its bytes count towards the total: 11 +
    // 1 = 12, with 0 sent.
    EXPECT_FALSE(printers->Write(port, kJob2)) << port;
    const PrintJobState state = Finish(*printers, port);
    EXPECT_FALSE(state.ok) << port;
    EXPECT_EQ(state.error, reasons[port - 1]);
    EXPECT_EQ(state.sent, 0u);
    EXPECT_EQ(state.total, kJob1.size() + kJob2.size());
    // Finish has closed the failed job, so ending the port once more gives ok and does not repeat
    // the old error.
    EXPECT_TRUE(Ended(*printers, port)) << port << ": no job open any more";
  }
  // A failed open must not make the missing folder, nor an ordinary file under the name of the
  // device.
  EXPECT_FALSE(fs::exists("missing"));
  EXPECT_FALSE(fs::exists(device));
}

// The text poppler reads back from a PDF, its pages and lines run together.
std::string PdfText(const fs::path& pdf) {
  std::string text;
  for (const auto& page : test::PdfTextPages(pdf))
    for (const auto& line : page) text += line;
  return text;
}

TEST(RealPrinters, PdfPortsDrawEachJobIntoAFolderOrOverAFile) {
  TempDir dir;
  fs::create_directory("jobs");
  ScopedEnv env({{"KARV_LPT1", "pdf:jobs"},
                 {"KARV_LPT2", "pdf-a4:LAST.PDF"},
                 {"KARV_LPT3", "pdf:missing/LAST.PDF"}});
  auto printers = MakePrinters();
  // Both ports get the same two jobs, so the results differ by destination alone: the existing
  // folder collects numbered files, while the file name holds just the last job. The second job
  // comes in two writes and must still make one text.
  for (int port : {1, 2}) {
    EXPECT_EQ(printers->Status(port), kReady) << port;
    EXPECT_TRUE(printers->Write(port, "FIRST\r\n\x0c"));
    EXPECT_TRUE(Ended(*printers, port));
    EXPECT_TRUE(printers->Write(port, "SECOND "));
    EXPECT_TRUE(printers->Write(port, "JOB\r\n"));
    EXPECT_TRUE(Ended(*printers, port));
  }
  EXPECT_EQ(PdfText("jobs/print-0001.pdf"), "FIRST");
  EXPECT_EQ(PdfText("jobs/print-0002.pdf"), "SECOND JOB");
  EXPECT_EQ(PdfText("LAST.PDF"), "SECOND JOB") << "each job replaces the file";
  // A4 is 210 by 297 mm: 210 / 25.4 * 72 = 595.276 points and 297 / 25.4 * 72 = 841.89. The raw
  // bytes are searched, so the check depends on this exact spacing and on the page entry not being
  // compressed.
  EXPECT_NE(ReadFileBytes("LAST.PDF").find("/MediaBox [ 0 0 595.276 841.89 ]"), std::string::npos)
      << "an A4 page";

  EXPECT_EQ(printers->Status(3), kBroken);
  // Unlike a file port that cannot be opened, a PDF port accepts the bytes even though its status
  // is broken; the failure shows when the job ends and the PDF has to be made.
  EXPECT_TRUE(printers->Write(3, "LOST\r\n"));
  const PrintJobState state = Finish(*printers, 3);
  EXPECT_FALSE(state.ok);
  EXPECT_EQ(state.error, "cannot make the PDF: " + (dir.path() / "missing/LAST.PDF").string() +
                             ": No such file or directory");
}

// A job abandoned while the renderer has it leaves nothing in the folder, and the next
// job is drawn as if it had never been.
TEST(RealPrinters, AnAbandonedPdfJobLeavesNothingBehind) {
  TempDir dir;
  fs::create_directory("jobs");
  ScopedEnv env({{"KARV_LPT1", "pdf:jobs"}});
  auto printers = MakePrinters();
  EXPECT_TRUE(printers->Write(1, std::string(200000, 'X') + "\r\n"));
  printers->AbandonJob(1);
  // Looked at directly after AbandonJob returns, so the renderer's work must be cleared away by
  // then and not some time later.
  EXPECT_TRUE(fs::is_empty("jobs")) << "the abandoned job left a file";
  EXPECT_TRUE(printers->Write(1, "NEXT\r\n"));
  EXPECT_TRUE(Ended(*printers, 1));
  // The abandoned job used up no number: the next one is still print-0001.
  EXPECT_EQ(PdfText("jobs/print-0001.pdf"), "NEXT");
  EXPECT_EQ(std::distance(fs::directory_iterator("jobs"), fs::directory_iterator()), 1);
}

TEST(RealPrinters, FifoWithoutReaderFailsInsteadOfWaiting) {
  TempDir dir;
  ASSERT_EQ(mkfifo("fifo", 0600), 0);
  ScopedEnv env({{"KARV_LPT1", "fifo"}});
  auto printers = MakePrinters();
  // Opening a FIFO for writing blocks until a reader comes, unless the open is non-blocking; then
  // it fails at once with ENXIO, whose text is checked below. A blocking open would hang the test
  // here.
  EXPECT_FALSE(printers->Write(1, kJob1));
  EXPECT_NE(Finish(*printers, 1).error.find("No such device or address"), std::string::npos);
}

TEST(RealPrinters, DeviceWithoutPrinterStatusCountsAsReady) {
  TempDir dir;
  ScopedEnv env({{"KARV_LPT1", "device:/dev/null"}});
  auto printers = MakePrinters();
  EXPECT_EQ(printers->Status(1), kReady);
  EXPECT_TRUE(printers->Write(1, kJob1));
  // Asked again while the job is open, since the status must stay ready both before the first
  // write and between writes.
  EXPECT_EQ(printers->Status(1), kReady);
  EXPECT_TRUE(Ended(*printers, 1));
}

TEST(RealPrinters, CommandReceivesTheJobOnItsStandardInput) {
  TempDir dir;
  // Words split as a shell splits them, but no shell sees the text: ';' and '$' are
  // plain bytes, and quotes make one word of "job 1;$x.bin".
  ScopedEnv env({{"KARV_LPT1", "command:dd  of='job 1;$x.bin'\tstatus=none"},
                 {"KARV_LPT2", R"(command:sh -c "cat > \"two words.bin\"")"}});
  auto printers = MakePrinters();
  EXPECT_EQ(printers->Status(1), kReady);
  for (int port : {1, 2}) {
    EXPECT_TRUE(printers->Write(port, kJob1));
    EXPECT_TRUE(printers->Write(port, kJob2));
    EXPECT_TRUE(Ended(*printers, port));
  }
  EXPECT_EQ(ReadFileBytes("job 1;$x.bin"), kJob1 + kJob2);
  // The backslashes keep the inner quotes through the first split, so sh receives cat > "two
  // words.bin" as one argument and then does its own splitting, which keeps the space in the file
  // name.
  EXPECT_EQ(ReadFileBytes("two words.bin"), kJob1 + kJob2);
}

TEST(RealPrinters, CommandFailuresAreReportedAndNeverKillTheProgram) {
  TempDir dir;
  ScopedEnv env({{"KARV_LPT1", "command:false"},
                 {"KARV_LPT2", "command:grep -q NEVER-IN-THE-JOB"},
                 {"KARV_LPT3", "command:karv-no-such-program --raw"}});
  auto printers = MakePrinters();
  const std::string big(1 << 20, 'x');  // more than a pipe holds: the write meets a closed pipe

  EXPECT_EQ(printers->Status(1), kReady);
  // The result is not checked because it depends on timing: "false" exits without reading, and the
  // write may or may not notice that before it returns. The end of the job must report the exit
  // status either way.
  printers->Write(1, big);
  EXPECT_EQ(Finish(*printers, 1).error, "false exited with status 1");

  EXPECT_TRUE(printers->Write(2, kJob1)) << "grep reads everything, then exits 1";
  const PrintJobState grep = Finish(*printers, 2);
  EXPECT_EQ(grep.error, "grep exited with status 1");
  // The command took all 11 bytes and the job still failed, so the number sent is no sign of
  // success; grep -q exits with 1 when nothing matches.
  EXPECT_EQ(grep.sent, kJob1.size());

  // A missing program is known before a job is sent, while a program that starts and then fails,
  // as on port 1, looks ready.
  EXPECT_EQ(printers->Status(3), kBroken);
  EXPECT_FALSE(printers->Write(3, kJob1));
  EXPECT_EQ(Finish(*printers, 3).error,
            "cannot start karv-no-such-program: No such file or directory");

  // The word "struct" is needed because a function has the same name. With a null new action, the
  // call below just reads the handler in force.
  struct sigaction now {};
  sigaction(SIGPIPE, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL) << "SIGPIPE handling is put back after the write";
}

TEST(RealPrinters, CommandLineThatCannotBeSplitIsReported) {
  TempDir dir;
  // The first command has a quote that stays open, the second holds nothing but blanks and so
  // gives no words at all. Both leave no program to start, but with different reasons.
  ScopedEnv env({{"KARV_LPT1", "command:lp -d 'office"}, {"KARV_LPT2", "command:  "}});
  auto printers = MakePrinters();
  EXPECT_EQ(printers->Status(1), kBroken);
  EXPECT_FALSE(printers->Write(1, kJob1));
  EXPECT_EQ(Finish(*printers, 1).error, "a ' quote in the command is not closed");
  EXPECT_FALSE(printers->Write(2, kJob1));
  EXPECT_EQ(Finish(*printers, 2).error, "no print command is given");
}

// A command that reads slowly gets the whole job while the program goes on; one that
// never reads or never ends is stopped when the job is abandoned.
TEST(RealPrinters, SlowCommandsNeverHoldTheProgram) {
  TempDir dir;
  ScopedEnv env({{"KARV_LPT1", "command:sh -c 'sleep 0.3; exec cat > slow.bin'"},
                 {"KARV_LPT2", "command:sleep 60"}});
  auto printers = MakePrinters();
  const std::string big(1 << 20, 'y');
  for (int port : {1, 2}) {
    EXPECT_TRUE(printers->Write(port, big)) << port;
    PrintJobState state;
    // A wait of 0 asks for the state without waiting. The whole 1 MiB has been accepted by Write,
    // but the command has not read yet and a pipe holds far less (64 KiB by default on Linux), so
    // the bytes sent stay below the total.
    EXPECT_FALSE(printers->FinishJob(port, 0, state)) << port << ": still busy";
    EXPECT_EQ(state.total, big.size());
    EXPECT_LT(state.sent, big.size());
  }
  EXPECT_TRUE(Ended(*printers, 1));
  EXPECT_EQ(ReadFileBytes("slow.bin"), big);

  const PrintJobState stopped = printers->AbandonJob(2);
  EXPECT_FALSE(stopped.ok);
  EXPECT_EQ(stopped.error, "printing was stopped");
  EXPECT_LT(stopped.sent, big.size());
  EXPECT_TRUE(Ended(*printers, 2)) << "no job open any more";
  // With WNOHANG, waitpid gives 0 while a child still runs, its process id if it has ended but was
  // not collected, and -1 when there are no children. So -1 shows that both commands, the finished
  // and the stopped one, were reaped.
  EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "no child left behind";
}

// ---- drives --------------------------------------------------------------------

TEST(RealDrives, LettersFromSettingsAndCIsTheCurrentDirectory) {
  TempDir dir;
  ScopedEnv env({{"KARV_DRIVE_A", "/karv/no/such/floppy"},
                 {"KARV_DRIVE_B", "floppy-b"},
                 {"KARV_DRIVE_C", "/tmp"}});
  auto drives = MakeDrives();
  fs::create_directory("sub");
  // Done after MakeDrives to tell the two kinds of drive apart: B stays at the folder where the
  // drives were made, while C follows the current directory and ignores the /tmp of its setting.
  fs::current_path("sub");

  EXPECT_EQ(drives->Current(), 'C');
  // The root is given although the folder does not exist, so a caller has to check for itself that
  // the drive can be used.
  EXPECT_EQ(drives->Root('A'), fs::path("/karv/no/such/floppy"));
  EXPECT_EQ(drives->Root('a'), fs::path("/karv/no/such/floppy"));
  EXPECT_EQ(drives->Root('B'), dir.path() / "floppy-b") << "fixed where the program started";
  EXPECT_EQ(drives->Root('C'), dir.path() / "sub");
  // '@' is the character just before 'A' and 'Z' the last letter, so both ends of the letter range
  // are tried.
  for (char unset : {'D', 'E', 'F', 'G', 'Z', '@'})
    EXPECT_EQ(drives->Root(unset), std::nullopt) << unset;
}

// ---- clock ---------------------------------------------------------------------

TEST(RealClock, RefuseSettingNeverSetsAndNowIsLocalTime) {
  // TZ is UTC so that local time equals UTC and timegm below can turn the fields back into seconds
  // without a zone offset.
  ScopedEnv env({{"KARV_CLOCK", "refuse"}, {"TZ", "UTC"}});
  auto clock = MakeClock();
  EXPECT_FALSE(clock->SetDate(2024, 1, 2));
  EXPECT_FALSE(clock->SetTime(12, 0, 0));

  // Bracketed by the clock the program reads: time() may run on a coarser clock that
  // lags it by a tick.
  const auto seconds = [] {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return ts.tv_sec;
  };
  const std::time_t before = seconds();
  const DateTime now = clock->Now();
  const std::time_t after = seconds();
  std::tm fields{};
  // std::tm counts years from 1900 and months from 0, so January 2024 becomes 124 and 0.
  fields.tm_year = now.year - 1900;
  fields.tm_mon = now.month - 1;
  fields.tm_mday = now.day;
  fields.tm_hour = now.hour;
  fields.tm_min = now.minute;
  fields.tm_sec = now.second;
  const std::time_t seen = timegm(&fields);
  EXPECT_GE(seen, before);
  EXPECT_LE(seen, after);
  EXPECT_GE(now.hundredths, 0);
  EXPECT_LT(now.hundredths, 100);
}

TEST(RealClock, WaitTicksWaitsAtLeastItsTicks) {
  ScopedEnv env({{"KARV_CLOCK", "refuse"}});
  auto clock = MakeClock();
  const auto start = std::chrono::steady_clock::now();
  // Just the lower limit is checked, because a busy machine may wake the program later than asked.
  // The steady clock keeps changes of the system time out of the measurement.
  clock->WaitTicks(2);
  const std::chrono::duration<double> waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited.count(), 2 * kTickSeconds);
}

// Shows the time in the zone set by TZ, so the expected texts below are local wall-clock times.
// The text takes 19 characters and a terminator, which fits the 32 bytes.
std::string Show(std::optional<std::time_t> t) {
  if (!t) return "refused";
  std::tm f{};
  localtime_r(&*t, &f);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &f);
  return text;
}

TEST(RealClock, NewDateKeepsTheTimeAndNewTimeKeepsTheDate) {
  ScopedEnv env({{"TZ", "Europe/Berlin"}});
  std::tm f{};
  // A tm_isdst of -1 lets mktime work out whether summer time applies. mktime also loads the zone
  // from TZ, which localtime_r in Show is not bound to do by itself.
  f.tm_year = 2024 - 1900, f.tm_mon = 2, f.tm_mday = 15, f.tm_hour = 10, f.tm_min = 20,
  f.tm_sec = 30, f.tm_isdst = -1;
  const std::time_t now = std::mktime(&f);  // 2024-03-15 10:20:30 local

  // Serves both loops: a, b and c are year, month and day in the first, and hour, minute and
  // second in the second, where "date" holds the expected result of WithTime.
  struct Case {
    int a, b, c;
    const char* date;  // WithDate(now, a, b, c)
  };
  // In the July case the zone offset goes from one hour to two, yet the wall time must stay
  // 10:20:30; adding whole days of 86400 seconds would give 11:20:30. 29 February passes in 2024
  // and is refused in 2023, and 1979 and 2100 lie just outside the accepted years.
  for (const Case& k : std::vector<Case>{{2025, 2, 28, "2025-02-28 10:20:30"},
                                         {2024, 2, 29, "2024-02-29 10:20:30"},
                                         {2024, 7, 1, "2024-07-01 10:20:30"},  // summer time
                                         {2023, 2, 29, "refused"},
                                         {2024, 4, 31, "refused"},
                                         {2024, 13, 1, "refused"},
                                         {2024, 0, 1, "refused"},
                                         {1979, 12, 31, "refused"},
                                         {2100, 1, 1, "refused"}}) {
    EXPECT_EQ(Show(real_clock::WithDate(now, k.a, k.b, k.c)), k.date)
        << k.a << "-" << k.b << "-" << k.c;
  }
  // mktime alone would carry 24:00:00 over into the next day and 9:60 into 10:00, so out-of-range
  // fields have to be refused and not normalised.
  for (const Case& k : std::vector<Case>{{0, 0, 0, "2024-03-15 00:00:00"},
                                         {23, 59, 59, "2024-03-15 23:59:59"},
                                         {24, 0, 0, "refused"},
                                         {9, 60, 0, "refused"},
                                         {9, 30, -1, "refused"}}) {
    EXPECT_EQ(Show(real_clock::WithTime(now, k.a, k.b, k.c)), k.date)
        << k.a << ":" << k.b << ":" << k.c;
  }
  // 02:30 does not exist on the day the clocks go forward.
  f = {};
  // Noon on 31 March 2024, when Berlin goes from 02:00 straight to 03:00. mktime would quietly
  // move 02:30 to another hour.
  f.tm_year = 2024 - 1900, f.tm_mon = 2, f.tm_mday = 31, f.tm_hour = 12, f.tm_isdst = -1;
  EXPECT_EQ(Show(real_clock::WithTime(std::mktime(&f), 2, 30, 0)), "refused");
}

// ---- launcher --------------------------------------------------------------------

struct Hooks {
  std::vector<std::string> calls;
  // The callbacks hold a pointer to this object, so it must stay in place and outlive the
  // launcher; the tests declare the Hooks first for that.
  std::unique_ptr<Launcher> Make() {
    return MakeLauncher([this] { calls.push_back("release"); },
                        [this] { calls.push_back("retake"); });
  }
};

// Only a file that carries the suite's note is one of its programs; reading never
// blocks and never trusts sizes from the file.
TEST(SuiteProgram, TheNoteTellsTheSuitesProgramsFromOthers) {
  TempDir dir;
  const std::string self = ReadFileBytes("/proc/self/exe");  // this binary has the launcher
  WriteFileBytes("COPY.EXE", self);
  // Keeps a genuine ELF header but cuts off most of what it points to, so the offsets in it lead
  // past the end of the file.
  WriteFileBytes("HEAD.EXE", self.substr(0, 200));
  WriteFileBytes("EMPTY.EXE", "");
  // The words stand in the script as ordinary text and not in a note, which must not be enough.
  WriteFileBytes("SCRIPT.EXE", "#!/bin/sh\necho KARV terminal hand-over 1\n");
  mkfifo("FIFO.EXE", 0644);
  fs::create_directory("DIR.EXE");
  EXPECT_TRUE(IsSuiteProgram("/proc/self/exe"));
  EXPECT_TRUE(IsSuiteProgram("COPY.EXE"));
  for (const char* other :
       {"/bin/sh", "HEAD.EXE", "EMPTY.EXE", "SCRIPT.EXE", "FIFO.EXE", "DIR.EXE", "MISSING.EXE"})
    EXPECT_FALSE(IsSuiteProgram(other)) << other;
}

TEST(RealLauncher, OnlyPlainNamesAreLookedUp) {
  TempDir dir;
  fs::create_directory("sub");
  // The file exists here and in the current directory and can be executed, so the names with a
  // path below are refused for their form and not because nothing is found.
  MakeExecutable("sub/ZMR.EXE", "#!/bin/sh\n");
  MakeExecutable("ZMR.EXE", "#!/bin/sh\n");
  fs::create_directory("DIR.EXE");
  Hooks hooks;
  auto launcher = hooks.Make();
  EXPECT_TRUE(launcher->Exists("ZMR.EXE"));
  // The last name has 9 bytes with a zero after "ZMR.EXE". Cut at the zero, it would match the
  // file that exists, so the whole string has to be checked.
  for (const std::string& name :
       std::vector<std::string>{"", ".", "..", "sub/ZMR.EXE", "./ZMR.EXE", "../ZMR.EXE",
                                (dir.path() / "ZMR.EXE").string(), "ZMR..EXE", "DIR.EXE",
                                "TOOLS.EXE", std::string("ZMR.EXE\0x", 9)}) {
    EXPECT_FALSE(launcher->Exists(name)) << name;
    EXPECT_NE(launcher->Start(name), "") << name;
  }
  EXPECT_TRUE(hooks.calls.empty()) << "nothing to start: the terminal stays taken";
}

// The suite's own programs may sit next to the running binary; others must be in
// the current directory.
TEST(RealLauncher, OwnProgramsAreAlsoFoundNextToTheBinary) {
  const fs::path here = fs::read_symlink("/proc/self/exe").parent_path();
  const std::vector<fs::path> made = {here / "ZMR_2.EXE", here / "ZMR.EXE"};
  for (const auto& p : made) {
    // Skips the test so that a file already beside the binary is neither overwritten here nor
    // removed at the end.
    if (fs::exists(p)) GTEST_SKIP() << p << " already exists";
  }
  for (const auto& p : made) WriteFileBytes(p, "#!/bin/sh\n");
  // Made after the two files, which have absolute paths: the current directory is now empty, and a
  // program can be found just beside the binary.
  TempDir dir;
  Hooks hooks;
  auto launcher = hooks.Make();
  const bool own = launcher->Exists("ZMR_2.EXE");
  const bool other = launcher->Exists("ZMR.EXE");
  // The answers were stored first, so the files beside the binary are gone before the results are
  // judged.
  for (const auto& p : made) fs::remove(p);
  EXPECT_TRUE(own);
  EXPECT_FALSE(other);
}

TEST(RealLauncher, FailedStartGivesTheReasonAndRetakesTheTerminal) {
  TempDir dir;
  WriteFileBytes("PLAIN.EXE", "not a program");  // no execute permission
  // It may be executed but has no format the system can run, so the start gets past the permission
  // check and fails in exec. The explicit length of 6 keeps the zero bytes.
  MakeExecutable("DOS.EXE", std::string("MZ\x90\0\3\0", 6));
  struct Case {
    const char* name;
    const char* reason;
  };
  for (const Case& c :
       {Case{"PLAIN.EXE", "PERMISSION DENIED"}, Case{"DOS.EXE", "EXEC FORMAT ERROR"}}) {
    Hooks hooks;
    auto launcher = hooks.Make();
    // Exists does not ask for execute permission: PLAIN.EXE is found, and the missing permission
    // comes out as the reason from Start.
    ASSERT_TRUE(launcher->Exists(c.name));
    EXPECT_EQ(launcher->Start(c.name), c.reason);
    // The terminal is released before the start is tried, because a successful exec does not
    // return; after a failure it has to be taken back, in this order.
    EXPECT_EQ(hooks.calls, (std::vector<std::string>{"release", "retake"})) << c.name;
  }
}

TEST(RealLauncher, StartReplacesTheProgramWithDirectoryAndEnvironmentButNoOpenFiles) {
  TempDir dir;
  MakeExecutable("ZMR.EXE",
                 "#!/bin/sh\n"
                 "held=no; [ -e /proc/$$/fd/9 ] && held=yes\n"
                 "echo \"$KARV_PROBE $(pwd) $held\" > started.txt\n");
  setenv("KARV_PROBE", "probe", 1);
  // Start replaces the calling process, so it runs in a child while the parent stays behind to
  // look at the files.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // dup2 leaves close-on-exec off for descriptor 9, so it would pass into the new program unless
    // the launcher deals with it. The script looks for it under /proc and writes "yes" or "no".
    dup2(open("open.txt", O_WRONLY | O_CREAT, 0644), 9);  // a descriptor left open
    auto launcher = MakeLauncher([] { WriteFileBytes("released.txt", "yes"); }, [] {});
    launcher->Start("ZMR.EXE");
    // _exit skips destructors and exit handlers, so the child does not remove the parent's scratch
    // directory. Status 99 sets a failed start apart from the script's own 0.
    _exit(99);  // only reached when the start failed
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  unsetenv("KARV_PROBE");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadFileBytes("released.txt"), "yes");
  EXPECT_EQ(ReadFileBytes("started.txt"), "probe " + fs::current_path().string() + " no\n");
}

// ---- speaker ---------------------------------------------------------------------

constexpr unsigned kRate = 44100;

// Reads a little-endian number: bytes 0x44 0xAC give 0xAC44 = 44100. The cast to uint8_t comes
// first because a plain char may be negative, and its sign bits would then fill the upper bytes.
uint32_t Le(const std::string& b, size_t at, int bytes) {
  uint32_t v = 0;
  for (int i = 0; i < bytes; ++i)
    v |= static_cast<uint32_t>(static_cast<uint8_t>(b[at + i])) << (8 * i);
  return v;
}

// Rounds the total and not each tick. If a tick were 2422.2 samples, three would make 7267, while
// three rounded ticks make 7266; the speaker's file has to match the rounded total.
size_t SamplesFor(int ticks) {
  return static_cast<size_t>(std::llround(ticks * kTickSeconds * kRate));
}

// Sign changes of the 16-bit samples in [from, to).
int SignChanges(const std::string& wav, size_t from, size_t to) {
  int changes = 0;
  // Starts one after "from" so that both samples compared lie inside the range; a change on the
  // border between two tones is not counted. Sample i sits at byte 44 + 2 * i, and zero counts as
  // positive.
  for (size_t i = from + 1; i < to; ++i) {
    const auto prev = static_cast<int16_t>(Le(wav, 44 + 2 * (i - 1), 2));
    const auto cur = static_cast<int16_t>(Le(wav, 44 + 2 * i, 2));
    if ((prev < 0) != (cur < 0)) ++changes;
  }
  return changes;
}

void ExpectWavHeader(const std::string& wav, size_t samples) {
  // A fatal check, as the reads below would run past the end of a shorter file. It leaves this
  // helper alone, and the calling test goes on.
  ASSERT_EQ(wav.size(), 44 + 2 * samples);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  // The RIFF size leaves out the first 8 bytes, the tag and the size itself.
  EXPECT_EQ(Le(wav, 4, 4), wav.size() - 8);
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(Le(wav, 16, 4), 16u);
  EXPECT_EQ(Le(wav, 20, 2), 1u);  // PCM
  EXPECT_EQ(Le(wav, 22, 2), 1u);  // mono
  EXPECT_EQ(Le(wav, 24, 4), kRate);
  // Bytes per second: 44100 samples of 2 bytes make 88200.
  EXPECT_EQ(Le(wav, 28, 4), 2 * kRate);
  EXPECT_EQ(Le(wav, 32, 2), 2u);
  EXPECT_EQ(Le(wav, 34, 2), 16u);
  EXPECT_EQ(wav.substr(36, 4), "data");
  EXPECT_EQ(Le(wav, 40, 4), 2 * samples);
}

TEST(RealSpeaker, WavHoldsEachToneAtItsPitchAndLength) {
  TempDir dir;
  ScopedEnv env({{"KARV_SOUND", "wav:beep.wav"}});
  int bells = 0;
  auto speaker = MakeSpeaker([&](int, int) { ++bells; });
  const int pitches[] = {400, 600, 810};  // the completion sound
  for (int i = 0; i < 3; ++i) {
    speaker->Tone(pitches[i], 1);
    ExpectWavHeader(ReadFileBytes("beep.wav"), SamplesFor(i + 1));  // valid after every tone
  }
  const std::string wav = ReadFileBytes("beep.wav");
  for (int i = 0; i < 3; ++i) {
    // A square wave of f Hz changes sign 2f times a second.
    const double expected = 2 * pitches[i] * kTickSeconds;
    // With a tick of about 55 ms, 400 Hz gives some 44 changes, 600 Hz 66 and 810 Hz 89, so a
    // tolerance of 2 allows for the cut at the ends without mixing up the pitches.
    EXPECT_NEAR(SignChanges(wav, SamplesFor(i), SamplesFor(i + 1)), expected, 2) << pitches[i];
  }
  EXPECT_EQ(bells, 0);
}

TEST(RealSpeaker, WavContinuesItsOwnFileAndLeavesOthersAlone) {
  TempDir dir;
  {
    ScopedEnv env({{"KARV_SOUND", "wav:beep.wav"}});
    // The speaker is a temporary, gone at the end of the statement, so the next line has to open a
    // file that already holds a tone, append to it and correct the sizes in its header.
    MakeSpeaker({})->Tone(100, 1);
    MakeSpeaker({})->Tone(75, 4);  // the next program adds to the same file
  }
  const std::string wav = ReadFileBytes("beep.wav");
  ExpectWavHeader(wav, SamplesFor(1) + SamplesFor(4));

  WriteFileBytes("notes.txt", "keep me");
  ScopedEnv env({{"KARV_SOUND", "wav:notes.txt"}});
  MakeSpeaker({})->Tone(100, 1);
  // The file is not a WAV file, so the tone is dropped and the contents stay byte for byte.
  EXPECT_EQ(ReadFileBytes("notes.txt"), "keep me");
}

TEST(RealSpeaker, ModesChooseBetweenBellAndSilence) {
  TempDir dir;
  struct Case {
    const char* sound;  // KARV_SOUND; nullptr: not set
    int bells;          // after Tone(100, 1), a rest Tone(0, 1) and Bell()
  };
  // An ALSA device that cannot be opened stands for a machine without sound.
  WriteFileBytes("nosound.conf", "pcm.!default { type hw card 99 }\n");
  // Two bells are the tone and Bell(), as the rest stays silent. "tones" and no setting fall back
  // to the bell because the device cannot be opened; with a WAV file the tone goes there and
  // Bell() alone rings.
  for (const Case& c : {Case{"off", 0}, Case{"bell", 2}, Case{"tones", 2}, Case{nullptr, 2},
                        Case{"wav:tones.wav", 1}}) {
    ScopedEnv env({{"ALSA_CONFIG_PATH", (dir.path() / "nosound.conf").string()}});
    if (c.sound) setenv("KARV_SOUND", c.sound, 1);
    std::vector<std::pair<int, int>> rung;  // (Hz, ms) of each bell
    auto speaker = MakeSpeaker([&](int hz, int ms) { rung.emplace_back(hz, ms); });
    speaker->Tone(100, 1);
    speaker->Tone(0, 1);
    speaker->Bell();
    EXPECT_EQ(int(rung.size()), c.bells) << (c.sound ? c.sound : "(not set)");
    // A bell standing in for a tone carries its pitch and length; the plain beep none.
    if (c.bells == 2) {
      EXPECT_EQ(rung, (std::vector<std::pair<int, int>>{{100, 55}, {0, 0}}));
    }
  }
  // Just the WAV mode may leave a file, so a stray one from another mode would show up in this
  // list.
  std::set<std::string> files;
  for (const auto& e : fs::directory_iterator(dir.path())) files.insert(e.path().filename());
  EXPECT_EQ(files, (std::set<std::string>{"nosound.conf", "tones.wav"}));
}

#if __has_include(<alsa/asoundlib.h>)
// The sound-system path, played into ALSA's null device.
TEST(RealSpeaker, TonesPlayThroughTheSoundSystemWithoutTheBell) {
  TempDir dir;
  // ALSA's null device accepts the samples and discards them, so the path runs without sound
  // hardware.
  WriteFileBytes("null.conf", "pcm.!default { type null }\n");
  ScopedEnv env(
      {{"KARV_SOUND", "tones"}, {"ALSA_CONFIG_PATH", (dir.path() / "null.conf").string()}});
  int bells = 0;
  auto speaker = MakeSpeaker([&](int, int) { ++bells; });
  const auto start = std::chrono::steady_clock::now();
  speaker->Tone(400, 1);
  speaker->Tone(600, 1);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(bells, 0);
  // Two tones last two ticks. The limit of 1.5 leaves room for playback that ends a little early,
  // yet fails if a call returns as soon as its samples are handed over.
  EXPECT_GE(took.count(), 1.5 * kTickSeconds) << "a tone returns once it has sounded";
}
#endif

}  // namespace
}  // namespace karv
