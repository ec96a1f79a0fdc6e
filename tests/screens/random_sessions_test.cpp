// Long random key sessions through both programs on the fake machine: every session
// ends only by running out of keys, by starting another program or by being left on
// purpose with the report for the shell, and whatever the programs wrote is whole.
#include <gtest/gtest.h>

#include <random>

#include "invpack/zmr2.h"
#include "platform/fake/fake_machine.h"
#include "reconfig/reconfig.h"
#include "tests/support/temp_dir.h"

namespace karv {
namespace {

const char* const kKeyNames[] = {
    "Enter",  "Esc",    "Tab",    "ShiftTab", "Backspace", "F1",       "F2",      "F5",
    "F10",    "Up",     "Down",   "Left",     "Right",     "Home",     "End",     "PgUp",
    "PgDn",   "Ins",    "Del",    "CtrlLeft", "CtrlRight", "CtrlEnd",  "Ctrl+Q",  "Ctrl+T",
    "Ctrl+V", "Ctrl+C", "Ctrl+R", "Alt+I",    "Alt+D",     "CtrlPgUp", "CtrlPgDn"};

// Mostly digits and answer letters, so that the sessions get into the screens.
std::string RandomScript(std::mt19937& rng) {
  std::string script;
  const int keys = 50 + int(rng() % 400);
  for (int i = 0; i < keys; ++i) {
    // Some keys are typed only once the program waits, so that a question that empties
    // the keyboard first takes only the keys typed ahead of it, not the whole session.
    if (rng() % 3 == 0) script += "{Wait}";
    const unsigned kind = rng() % 10;
    if (kind < 4) {
      script += "0123456789"[rng() % 10];
    } else if (kind < 6) {
      script += "YNyncCqQiIaAbBeEpPsSfF"[rng() % 22];
    } else if (kind < 7) {
      const char c = char(32 + rng() % 95);
      script += c == '{' ? "{{" : std::string(1, c);
    } else {
      script += std::string("{") + kKeyNames[rng() % std::size(kKeyNames)] + "}";
    }
  }
  return script;
}

// ZMR.CNF is checked where the program under test is the one that writes it.
void ExpectWholeFiles(bool ownsSettings) {
  if (ownsSettings && std::filesystem::exists("ZMR.CNF")) {
    const std::string cnf = test::ReadFileBytes("ZMR.CNF");
    EXPECT_EQ(std::count(cnf.begin(), cnf.end(), '\n'), 101);
  }
  if (std::filesystem::exists("MORETAX.DAT")) {
    EXPECT_EQ(std::filesystem::file_size("MORETAX.DAT"), 10176u);
  }
  if (std::filesystem::exists("INVNTORY.DAT")) {
    EXPECT_EQ(std::filesystem::file_size("INVNTORY.DAT") % 44, 0u);
  }
  for (const auto& e : std::filesystem::directory_iterator(".")) {
    if (e.path().filename() == kHistoryFolder) continue;  // the versions saves replaced
    EXPECT_NE(e.path().filename().string()[0], '.') << "temporary file left: " << e.path();
    if (e.path().extension() == ".PKL" && e.is_regular_file()) {
      EXPECT_EQ(e.file_size() % 48, 0u) << e.path();
    }
  }
}

template <typename Run>
void RandomSessions(unsigned seed, int sessions, bool ownsSettings, Run run) {
  std::mt19937 rng(seed);
  for (int s = 0; s < sessions; ++s) {
    test::TempDir dir;
    test::WriteFileBytes("DATA.FIL", std::string(3000, 'x'));
    FakeMachine fm;
    std::filesystem::create_directory("A");
    fm.drives.roots['A'] = dir.path() / "A";
    const std::string script = RandomScript(rng);
    fm.console.Type(script);
    bool ranDry = false, left = false;
    try {
      left = run(fm, s);
    } catch (const KeysExhausted&) {
      ranDry = true;
    }
    EXPECT_TRUE(ranDry || left || !fm.launcher.started.empty())
        << "session " << s << ": " << script;
    ExpectWholeFiles(ownsSettings);
    if (::testing::Test::HasFailure()) {
      ADD_FAILURE() << "seed " << seed << " session " << s << " keys: " << script;
      return;
    }
  }
}

TEST(RandomSessions, ReconfigureProgram) {
  RandomSessions(1, 300, true, [](FakeMachine& fm, int session) {
    // Without the main program every launch fails and the session goes on to its end.
    if (session % 4 == 0) test::WriteFileBytes("ZMR.EXE", "stand-in");
    std::string leaving;
    RunReconfig(fm.machine, &leaving);
    return !leaving.empty();
  });
}

TEST(RandomSessions, InventoryProgram) {
  RandomSessions(2, 200, false, [](FakeMachine& fm, int) {
    test::WriteFileBytes("ZMR.CNF", "KARV++ 2.0\r\n");
    test::WriteFileBytes("RUNWHAT.DAT", "INVENTORY\r\nMM/DD/YY\r\n12\r\n$\r\n.\r\n");
    Zmr2 z(fm.machine);
    RunZmr2(z);
    return false;
  });
}

TEST(RandomSessions, PackingListProgram) {
  RandomSessions(3, 200, false, [](FakeMachine& fm, int) {
    test::WriteFileBytes("ZMR.CNF", "KARV++ 2.0\r\n");
    test::WriteFileBytes("RUNWHAT.DAT", "PACKLIST\r\nMM/DD/YY\r\n12\r\n$\r\n,\r\n");
    Zmr2 z(fm.machine);
    RunZmr2(z);
    return false;
  });
}

}  // namespace
}  // namespace karv
