// The reconfigure program's questions whose answer replaces, deletes or erases data:
// only their answers end them. Y says yes (and Enter, where the question takes Enter as
// Y); N and Esc say no; F1 and F10 leave the backup screen's questions as Esc does; any
// other key beeps and the question stays.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/files/lzw.h"
#include "platform/fake/fake_machine.h"
#include "reconfig/backup.h"
#include "reconfig/erase_menu.h"
#include "reconfig/reset_defaults.h"
#include "reconfig/secondary_tax.h"
#include "tests/support/key_run.h"
#include "tests/support/temp_dir.h"

namespace karv {
namespace {

namespace fs = std::filesystem;
using test::ReadFileBytes;
using test::WriteFileBytes;

const std::string kRecords(5000, 'R');

struct Question {
  const char* name;
  const char* text;  // shown while it waits
  bool enterIsYes;
  const char* reach;     // keys up to the question
  const char* afterYes;  // keys that end the screen after a yes ({Wait}: after the work)
  const char* afterNo;   // after N (Esc leaves at once or does the same)
  std::function<void(Reconfig&)> screen;
  std::function<bool(Reconfig&)> done;  // the data was replaced, deleted or erased
  bool functionKeysLeave = false;       // F1 and F10 leave the screen, doing nothing
};

bool DataFileRestored() {
  return ReadFileBytes("DATA.FIL") == kRecords;
}

const Question kQuestions[] = {
    {"reset", "Resets EVERYTHING To The Original Default Settings. Continue? (Y/N):", true, "", "y",
     "", ResetToDefaults, [](Reconfig&) { return !fs::exists("ZMR.CNF"); }, true},
    {"erase", "DELETE CUSTOMER FILE - Are You Sure? (Y/N): ", false, "CC", "Q", "", EraseMenu,
     [](Reconfig& rc) { return rc.Settings[68] == "KILL CUSTOMERS"; }, true},
    {"local restore", "CONTINUE? (Y/N): ", true, "A", "{Wait}{Enter}", "", BackupMenu,
     [](Reconfig&) { return DataFileRestored(); }, true},
    {"insurance backup", "Ready To Make Backup Copy? (Y/N):", false, "BA", "{Wait}{Enter}{Esc}",
     "{Esc}", BackupMenu, [](Reconfig&) { return fs::exists("A/DATA.BAK"); }, true},
    {"insurance restore", "Ready To Copy A:DATA.BAK File? (Y/N): ", false, "CA",
     "y{Wait}{Enter}{Esc}", "{Esc}", BackupMenu, [](Reconfig&) { return DataFileRestored(); },
     true},
    {"restore directory", "IS 'DATA.BAK' IN THIS FILE DIRECTORY? (Y/N): ", true, "CAY",
     "{Wait}{Enter}{Esc}", "{Enter}{Esc}", BackupMenu, [](Reconfig&) { return DataFileRestored(); },
     true},
    {"clear tax column", "CONFIRM: ReSet All Values In Column '1' To Zero? (Y/N):", true, "E{F5}",
     "{Esc}", "{Esc}",
     [](Reconfig& rc) {
       rc.TaxCodes[0].rates[0] = 600;
       rc.LastKey = lastkey::F5;  // straight to the menu
       SecondaryTaxRoutine(rc);
     },
     [](Reconfig& rc) { return rc.TaxCodes[0].rates[0] == 0; }},
};

class DataQuestions : public ::testing::Test {
 protected:
  // Runs the question's screen afresh; true when it ended before the keys ran out.
  bool Run(const Question& q, const std::string& keys) {
    dir_.emplace();
    fs::create_directory("A");
    WriteFileBytes("ZMR.CNF", "KARV++ 2.0\r\n");
    WriteFileBytes("DATA.FIL", "old records");
    WriteFileBytes("DATA.BAK", CompressBytes(kRecords));
    WriteFileBytes("A/DATA.BAK", CompressBytes(kRecords));
    fm_.emplace();
    fm_->drives.roots['A'] = dir_->path() / "A";
    rc_.emplace(fm_->machine);
    PutDefaults(rc_->Settings);
    if (std::string(q.name) == "insurance backup") fs::remove("A/DATA.BAK");
    return test::TypeAndRun(fm_->console, std::string(q.reach) + keys, [&] { q.screen(*rc_); });
  }
  bool Shows(const std::string& text) const {
    return fm_->console.Dump().find(text) != std::string::npos;
  }

  std::optional<test::TempDir> dir_;
  std::optional<FakeMachine> fm_;
  std::optional<Reconfig> rc_;
};

TEST_F(DataQuestions, OnlyTheirAnswersEndThem) {
  for (const Question& q : kQuestions) {
    SCOPED_TRACE(q.name);
    ASSERT_FALSE(Run(q, ""));
    ASSERT_TRUE(Shows(q.text)) << fm_->console.Dump();
    ASSERT_FALSE(q.done(*rc_));

    for (const char* yes : {"y", "Y"}) {
      ASSERT_TRUE(Run(q, std::string(yes) + q.afterYes)) << yes << "\n" << fm_->console.Dump();
      EXPECT_TRUE(q.done(*rc_)) << yes;
    }
    for (const char* no : {"n", "N", "{Esc}"}) {
      ASSERT_TRUE(Run(q, std::string(no) + q.afterNo)) << no << "\n" << fm_->console.Dump();
      EXPECT_FALSE(q.done(*rc_)) << no;
    }
    if (q.enterIsYes) {
      ASSERT_TRUE(Run(q, std::string("{Enter}") + q.afterYes));
      EXPECT_TRUE(q.done(*rc_)) << "Enter";
    }
    std::vector<std::string> noAnswers = {"{Down}", "{PgDn}", "{F5}", "{Up}", "x", "{Tab}"};
    if (!q.enterIsYes) noAnswers.push_back("{Enter}");
    for (const char* key : {"{F1}", "{F10}"}) {
      if (!q.functionKeysLeave) {
        noAnswers.push_back(key);
        continue;
      }
      ASSERT_TRUE(Run(q, key)) << key << "\n" << fm_->console.Dump();
      EXPECT_FALSE(q.done(*rc_)) << key;
      EXPECT_EQ(rc_->Answer, ExtendedKeyText(std::string(key) == "{F1}" ? 59 : 68)) << key;
    }
    for (const std::string& key : noAnswers) {
      ASSERT_FALSE(Run(q, key)) << key;
      EXPECT_TRUE(Shows(q.text)) << key;
      EXPECT_FALSE(q.done(*rc_)) << key;
      ASSERT_FALSE(fm_->speaker.tones.empty());
      EXPECT_EQ(fm_->speaker.tones.back(), std::make_pair(100, 1)) << key;
    }
  }
}

// Reset and erase ask before anything changes: F1 and F10 leave them as everywhere else
// (back to the menu, or out of the screen before the program ends), with no change.
TEST_F(DataQuestions, F1AndF10LeaveTheQuestionsThatChangeNothingYet) {
  enum class Ends { Yes, No, Asks };  // a yes, a no that leaves, still asking after a beep
  struct Case {
    const char* question;
    const char* key;
    Ends ends;
    int lastKey;  // after a no that leaves
  } cases[] = {
      {"reset", "y", Ends::Yes, 0},
      {"reset", "{Enter}", Ends::Yes, 0},
      {"reset", "n", Ends::No, 0},
      {"reset", "{Esc}", Ends::No, lastkey::Esc},
      {"reset", "{F1}", Ends::No, lastkey::F1},
      {"reset", "{F10}", Ends::No, lastkey::F10},
      {"reset", "x", Ends::Asks, 0},
      {"reset", "{PgDn}", Ends::Asks, 0},
      {"erase", "Y", Ends::Yes, 0},
      {"erase", "{Enter}", Ends::Asks, 0},
      {"erase", "N", Ends::No, 0},
      {"erase", "{Esc}", Ends::No, lastkey::Esc},
      {"erase", "{F1}", Ends::No, lastkey::F1},
      {"erase", "{F10}", Ends::No, lastkey::F10},
      {"erase", "x", Ends::Asks, 0},
      {"erase", "{Up}", Ends::Asks, 0},
  };
  for (const Case& c : cases) {
    const Question& q =
        *std::find_if(std::begin(kQuestions), std::end(kQuestions),
                      [&](const Question& e) { return e.name == std::string(c.question); });
    SCOPED_TRACE(std::string(c.question) + " " + c.key);
    const std::string after = c.ends == Ends::Yes  ? q.afterYes
                              : c.ends == Ends::No ? q.afterNo
                                                   : "";
    const bool ended = Run(q, c.key + after);
    EXPECT_EQ(ended, c.ends != Ends::Asks) << fm_->console.Dump();
    EXPECT_EQ(q.done(*rc_), c.ends == Ends::Yes);
    if (c.ends == Ends::No) {
      EXPECT_EQ(rc_->LastKey, c.lastKey);
      EXPECT_EQ(ReadFileBytes("ZMR.CNF"), "KARV++ 2.0\r\n");
      EXPECT_EQ(rc_->Settings[68], "CUSTOMER FILE");
    }
    if (c.ends == Ends::Asks) {
      EXPECT_TRUE(Shows(q.text));
      ASSERT_FALSE(fm_->speaker.tones.empty());
      EXPECT_EQ(fm_->speaker.tones.back(), std::make_pair(100, 1));
    }
  }
}

}  // namespace
}  // namespace karv
