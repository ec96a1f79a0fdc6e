// Printer jobs that fail: what the print command said, how many bytes it really took,
// and a file printer's file after a job that did not fit on its disk.
#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "platform/real/real_devices.h"
#include "tests/support/scoped_env.h"
#include "tests/support/small_disk.h"
#include "tests/support/temp_dir.h"

namespace karv {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::ScopedEnv;
using test::SmallDisk;
using test::TempDir;
using test::WriteFileBytes;

// Ends the port's job, waiting as long as it takes (at most 20 s).
PrintJobState Finish(Printers& printers, int port) {
  PrintJobState state;
  for (int i = 0; i < 200; ++i)
    if (printers.FinishJob(port, 100, state)) return state;
  ADD_FAILURE() << "the job on port " << port << " did not finish";
  return printers.AbandonJob(port);
}

TEST(PrinterFailures, TheCommandsOwnLastLineIsTheReason) {
  struct Case {
    const char* command;
    std::string error;
  } cases[] = {
      {R"(command:sh -c "echo 'lp: The printer or class does not exist.' >&2; exit 1")",
       "lp: The printer or class does not exist. (sh exited with status 1)"},
      // The last line that says something, in plain characters.
      {R"(command:sh -c "printf 'first\nlp: server stopped\t(here)\n\n  \n' >&2; exit 2")",
       "lp: server stopped (here) (sh exited with status 2)"},
      // Far more than a pipe holds: the command is never held up by its own messages.
      {R"(command:sh -c "yes 'noise' | head -c 200004 >&2; echo 'lp: last words' >&2; exit 1")",
       "lp: last words (sh exited with status 1)"},
      {R"(command:sh -c "kill -9 \$\$")", "sh was ended by signal 9"},
      {"command:false", "false exited with status 1"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    ScopedEnv env({{"KARV_LPT1", c.command}});
    auto printers = MakePrinters();
    printers->Write(1, "a short job\r\n");
    const PrintJobState state = Finish(*printers, 1);
    EXPECT_FALSE(state.ok) << c.command;
    EXPECT_EQ(state.error, c.error) << c.command;
  }
}

TEST(PrinterFailures, ALongMessageIsCutToTheBox) {
  TempDir dir;
  ScopedEnv env(
      {{"KARV_LPT1", R"(command:sh -c "head -c 5000 /dev/zero | tr '\0' x >&2; exit 1")"}});
  auto printers = MakePrinters();
  printers->Write(1, "job");
  const PrintJobState state = Finish(*printers, 1);
  EXPECT_EQ(state.error, std::string(140, 'x') + " (sh exited with status 1)");
}

// A reader that takes 4000 bytes at a time, slowly, and is killed after five: what it
// received is the figure, whether the rest of the job was still to be written or
// already waiting in the pipe.
TEST(PrinterFailures, TheBytesSentAreThoseTheKilledReaderReceived) {
  const char* reader =
      "command:sh -c \"for i in 1 2 3 4 5; do dd bs=4000 count=1 iflag=fullblock status=none "
      ">> received; sleep 0.05; done; kill -9 \\$\\$\"";
  for (const size_t size : {size_t{30'000}, size_t{127'950}, size_t{1} << 20}) {
    TempDir dir;
    ScopedEnv env({{"KARV_LPT1", reader}});
    auto printers = MakePrinters();
    printers->Write(1, std::string(size, 'j'));
    const PrintJobState state = Finish(*printers, 1);
    EXPECT_FALSE(state.ok) << size;
    EXPECT_EQ(ReadFileBytes("received").size(), 20'000u) << size;
    EXPECT_EQ(state.sent, 20'000u) << size << ": " << state.error;
    EXPECT_EQ(state.total, size);
  }
}

TEST(PrinterFailures, AJobThatCompletesCountsEveryByte) {
  TempDir dir;
  ScopedEnv env({{"KARV_LPT1", "command:sh -c 'sleep 0.2; exec cat > got.bin'"}});
  auto printers = MakePrinters();
  const std::string job(300'000, 'k');
  printers->Write(1, job);
  const PrintJobState state = Finish(*printers, 1);
  EXPECT_TRUE(state.ok) << state.error;
  EXPECT_EQ(state.sent, job.size());
  EXPECT_EQ(ReadFileBytes("got.bin"), job);
}

// A command that ends while a program it started still holds the pipe unread: the job
// is over when the command is, and what it left unread does not count as sent.
TEST(PrinterFailures, ACommandThatEndsFinishesTheJobWhateverItLeftRunning) {
  TempDir dir;
  // The program left running keeps the job's pipe: sh gives a background job /dev/null
  // for its input unless it is handed the pipe through another descriptor.
  ScopedEnv env({{"KARV_LPT1", "command:sh -c 'exec 3<&0; sleep 5 <&3 3<&- & exit 0'"}});
  auto printers = MakePrinters();
  printers->Write(1, "never read");
  const auto start = std::chrono::steady_clock::now();
  const PrintJobState state = Finish(*printers, 1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3))
      << "it waited for the program left running";
  EXPECT_TRUE(state.ok) << state.error;
  EXPECT_EQ(state.sent, 0u);
}

unsigned long long FreeBytes(const fs::path& at) {
  struct statvfs vfs {};
  return ::statvfs(at.c_str(), &vfs) == 0 ? vfs.f_bavail * vfs.f_frsize : 0;
}

TEST(PrinterFailures, AFileJobThatDoesNotFitLeavesTheFileAsItWas) {
  TempDir dir;
  SmallDisk disk(dir.path() / "disk", "256k");
  if (!disk.mounted()) GTEST_SKIP() << "no right to mount a file system here";
  const std::string old = "THE JOBS PRINTED BEFORE\r\n\x0c";
  WriteFileBytes("disk/LPT1.PRN", old);
  ScopedEnv env({{"KARV_LPT1", "file:disk/LPT1.PRN"}});
  auto printers = MakePrinters();
  const unsigned long long room = FreeBytes("disk");
  ASSERT_GT(room, 0u);
  printers->Write(1, std::string(room + 100'000, 'p'));
  const PrintJobState state = Finish(*printers, 1);
  EXPECT_FALSE(state.ok);
  EXPECT_NE(state.error.find("disk full"), std::string::npos) << state.error;
  EXPECT_NE(state.error.find("the file is as it was before this job"), std::string::npos)
      << state.error;
  EXPECT_EQ(state.sent, 0u) << "nothing of the job is left in the file";
  EXPECT_EQ(ReadFileBytes("disk/LPT1.PRN"), old);
  EXPECT_EQ(FreeBytes("disk"), room) << "the disk has its room back";

  // The next job that fits is appended as usual.
  printers->Write(1, "NEXT");
  EXPECT_TRUE(Finish(*printers, 1).ok);
  EXPECT_EQ(ReadFileBytes("disk/LPT1.PRN"), old + "NEXT");
}

// What is not a regular file is never cut: a full /dev/full stays a device.
TEST(PrinterFailures, ADeviceIsNeverCut) {
  TempDir dir;
  ScopedEnv env({{"KARV_LPT1", "file:/dev/full"}});
  auto printers = MakePrinters();
  printers->Write(1, "job");
  const PrintJobState state = Finish(*printers, 1);
  EXPECT_FALSE(state.ok);
  EXPECT_EQ(state.error, "cannot write to /dev/full: disk full");
  EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

}  // namespace
}  // namespace karv
