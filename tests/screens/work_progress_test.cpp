// The figure long work shows while it goes on: the share done and the bytes on one row,
// drawn as the machine's clock moves on (not once a block), the read-back check with a
// figure of its own, and the row given back before the report.
#include "reconfig/work_progress.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "common/files/lzw.h"
#include "platform/fake/fake_machine.h"
#include "reconfig/backup.h"
#include "tests/support/temp_dir.h"

namespace karv {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::WriteFileBytes;

TEST(ProgressText, ShareAndBytes) {
  struct Case {
    Stage stage;
    uint64_t done, total;
    const char* text;
  } cases[] = {
      {Stage::Work, 0, 2'939'393, "0% DONE - 0 OF 2,939,393 BYTES"},
      {Stage::Work, 1'234'567, 2'939'393, "42% DONE - 1,234,567 OF 2,939,393 BYTES"},
      {Stage::Check, 999, 1000, "99% CHECKED - 999 OF 1,000 BYTES"},
      {Stage::Check, 1000, 1000, "100% CHECKED - 1,000 OF 1,000 BYTES"},
      // A file that grew under the work, or an empty one, shows no more than all of it.
      {Stage::Work, 5000, 3000, "100% DONE - 5,000 OF 5,000 BYTES"},
      {Stage::Work, 0, 0, "100% DONE - 0 OF 0 BYTES"},
      {Stage::Work, 1ull << 40, 1ull << 41,
       "50% DONE - 1,099,511,627,776 OF 2,199,023,255,552 BYTES"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ProgressText(c.stage, c.done, c.total), c.text) << c.done << " of " << c.total;
}

// Bytes that hardly compress, so that the backup takes as many blocks as DATA.FIL.
std::string Noise(size_t size) {
  std::mt19937 rng(20);
  std::string s(size, '\0');
  for (char& c : s) c = static_cast<char>(rng());
  return s;
}

// What one Present showed: the figure's row and the row above it.
struct Frame {
  std::string figure, above;
};

std::string Trimmed(std::string s) {
  const size_t a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// The share a figure shows, and whether it is a check's; -1 for a row with no figure.
int Percent(const std::string& figure) {
  const size_t pc = figure.find("% ");
  if (pc == std::string::npos || pc == 0 || pc > 3 || figure.find_first_not_of("0123456789") != pc)
    return -1;
  return std::stoi(figure.substr(0, pc));
}
bool IsCheck(const std::string& figure) {
  return figure.find("% CHECKED - ") != std::string::npos;
}

class WorkProgress : public ::testing::Test {
 protected:
  WorkProgress() {
    fs::create_directory("A");
    fm.drives.roots['A'] = dir.path() / "A";
    WriteFileBytes("DATA.FIL", data);
    WriteFileBytes("DATA.BAK", CompressBytes(data));
    WriteFileBytes("A/DATA.BAK", CompressBytes(data));
  }
  // Runs the screen with the keys, the clock moving on step hundredths at each reading,
  // and keeps what each Present showed on row.
  std::vector<Frame> Run(const std::function<void(Reconfig&)>& screen, const std::string& keys,
                         int row, int step) {
    std::vector<Frame> frames;
    fm.clock.step = step;
    fm.console.onPresent = [&frames, row](const FakeConsole& con) {
      frames.push_back({Trimmed(con.Row(row)), Trimmed(con.Row(row - 1))});
    };
    fm.console.Type(keys);
    try {
      screen(rc);
    } catch (const KeysExhausted&) {
    }
    fm.console.onPresent = nullptr;
    fm.clock.step = 0;
    return frames;
  }
  const std::string data = Noise(3'840'000);  // some 60 blocks
  test::TempDir dir;
  FakeMachine fm;
  Reconfig rc{fm.machine};
};

struct FlowCase {
  const char* name;
  std::function<void(Reconfig&)> screen;
  const char* keys;
  int row;
  bool checks;       // a read-back check with its own figure
  const char* work;  // the flow's own line above the figure while the work goes on
};

const FlowCase kFlows[] = {
    {"local restore", BackupMenu, "AY", 22, false, ""},
    {"insurance backup", BackupMenu, "BAY", 22, true,
     "STANDBY - COMPRESSING 'DATA.FIL' To Save Disk Space:"},
    {"insurance restore", BackupMenu, "CAYY", 22, true,
     "STANDBY - COPYING 'DATA.BAK' FROM DRIVE A:"},
    {"compress request", CompressMode, "", 21, true, ""},
};

TEST_F(WorkProgress, TheFigureMovesWhileTheWorkGoesOn) {
  for (const FlowCase& c : kFlows) {
    const std::vector<Frame> frames = Run(c.screen, c.keys, c.row, 5);
    std::vector<int> work, check;
    for (const Frame& f : frames) {
      const int p = Percent(f.figure);
      if (p < 0) continue;
      (IsCheck(f.figure) ? check : work).push_back(p);
      if (*c.work && work.size() == 1) EXPECT_EQ(f.above, c.work) << c.name;
    }
    ASSERT_GE(work.size(), 3u) << c.name;
    // It moves: from the start of the work to near its end, never back within a stage
    // except where the next stage starts again from 0.
    EXPECT_LT(work.front(), 20) << c.name;
    EXPECT_GT(*std::max_element(work.begin(), work.end()), 70) << c.name;
    EXPECT_GT(std::set<int>(work.begin(), work.end()).size(), 2u) << c.name;
    EXPECT_EQ(!check.empty(), c.checks) << c.name;
    // Once the work ends the row is as the screen had it: blank, or the report's.
    EXPECT_EQ(Percent(Trimmed(fm.console.Row(c.row))), -1) << c.name << "\n" << fm.console.Dump();
  }
}

TEST_F(WorkProgress, TheInsuranceBackupShowsDataFilsBytesThenItsCopyAndTheCheck) {
  const std::vector<Frame> frames = Run(BackupMenu, "BAY", 22, 5);
  // "... OF n BYTES" as the figure writes n.
  auto of = [](uint64_t n) {
    const std::string all = ProgressText(Stage::Work, n, n);
    return all.substr(all.find(" OF "));
  };
  const std::string ofData = of(data.size()), ofBackup = of(CompressBytes(data).size());
  ASSERT_EQ(ofData, " OF 3,840,000 BYTES");
  std::vector<std::string> order;  // the stages as they came, each once
  for (const Frame& f : frames) {
    if (Percent(f.figure) < 0) continue;
    const std::string stage = IsCheck(f.figure)              ? "check"
                              : f.figure.ends_with(ofData)   ? "compress"
                              : f.figure.ends_with(ofBackup) ? "copy"
                                                             : f.figure;
    if (order.empty() || order.back() != stage) order.push_back(stage);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"compress", "copy", "check"}));
  // The report is the flow's own, with row 22 blank on the blue ground again.
  EXPECT_NE(fm.console.Dump().find("COMPLETED SUCCESSFUL BACKUP OF DATA.FIL"), std::string::npos);
  EXPECT_EQ(fm.console.Row(22), std::string(80, ' '));
  EXPECT_EQ(fm.console.Attr(22, 40), attr::WhiteOnBlue);
  EXPECT_TRUE(ReadFileBytes("A/DATA.BAK") == CompressBytes(data));
}

// Flow C works over the drive's directory listing: a figure drawn over one of its lines
// gives the line back before the copy failure's box is drawn over that screen.
TEST_F(WorkProgress, AFailureIsDrawnOverTheScreenAsItWasUnderTheFigure) {
  for (int i = 0; i < 16; ++i) WriteFileBytes("A/FILE" + std::to_string(i) + ".DAT", "x");
  // A copy on the drive with one byte changed, beside the DATA.CHK that speaks for it.
  std::string stream = CompressBytes(data);
  WriteCheckFile("A/DATA.CHK", {SumsOf(stream), SumsOf(data)});
  stream[stream.size() / 2] ^= 0x20;
  WriteFileBytes("A/DATA.BAK", stream);
  Run(BackupMenu, "CAY", 22, 0);                  // at the question over the listing
  const std::string listed = fm.console.Row(22);  // "       18 file(s) ..."
  ASSERT_NE(Trimmed(listed.substr(0, 18)), "") << fm.console.Dump();
  const std::vector<Frame> frames = Run(BackupMenu, "CAYY", 22, 5);
  EXPECT_TRUE(std::any_of(frames.begin(), frames.end(),
                          [](const Frame& f) { return Percent(f.figure) >= 0; }));
  ASSERT_NE(fm.console.Dump().find(" DAMAGED BACKUP - NOTHING REPLACED: "), std::string::npos)
      << fm.console.Dump();
  // Outside the box (columns 19 to 61), row 22 is the listing's again.
  EXPECT_EQ(fm.console.Row(22).substr(0, 18), listed.substr(0, 18));
  EXPECT_EQ(fm.console.Row(22).substr(61), listed.substr(61));
  EXPECT_EQ(ReadFileBytes("DATA.FIL"), data);
}

// The figure is drawn by the clock, not once a block: a clock that stands still gives
// one drawing a stage, and one that moves on 5 hundredths a reading one every 5 blocks.
TEST_F(WorkProgress, DrawnByTheClockNotByTheBlock) {
  const size_t blocks = (data.size() + lzw::kIoBlock - 1) / lzw::kIoBlock;
  auto figures = [](const std::vector<Frame>& frames) {
    size_t n = 0;
    for (const Frame& f : frames) n += Percent(f.figure) >= 0 && !IsCheck(f.figure);
    return n;
  };
  EXPECT_EQ(figures(Run(CompressMode, "", 21, 0)), 1u);
  const size_t moving = figures(Run(CompressMode, "", 21, 5));
  EXPECT_GE(moving, blocks / 5 - 1);
  EXPECT_LE(moving, blocks / 5 + 2);
}

}  // namespace
}  // namespace karv
