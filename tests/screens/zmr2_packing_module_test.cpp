// The packing-list module on the fake machine: the file-name screen and its pop-up, the
// menu, its questions, the save and the sort.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "common/records/numbers.h"
#include "invpack/packing.h"
#include "platform/fake/fake_machine.h"
#include "platform/text/text.h"
#include "tests/support/key_run.h"
#include "tests/support/key_scripts.h"
#include "tests/support/packing_line.h"
#include "tests/support/temp_dir.h"

namespace karv {
namespace {

namespace fs = std::filesystem;
using test::PackLine;
using test::ReadFileBytes;
using test::TempDir;
using test::WriteFileBytes;

void WriteList(const fs::path& file, const std::vector<PackingLine>& lines) {
  PackingList list;
  for (size_t i = 0; i < lines.size(); ++i) list.Set(int(i) + 1, lines[i]);
  WriteFileBytes(file, std::string(reinterpret_cast<const char*>(list.Bytes()),
                                   lines.size() * kPackingRecordSize));
}

std::vector<PackingLine> ReadList(const fs::path& file) {
  const std::string bytes = ReadFileBytes(file);
  std::vector<PackingLine> lines;
  for (size_t at = 0; at + kPackingRecordSize <= bytes.size(); at += kPackingRecordSize)
    lines.push_back(DecodePackingLine(reinterpret_cast<const uint8_t*>(bytes.data() + at)));
  return lines;
}

// The keys that open a list by its typed name: the name, Enter, and a key that ends
// the one-second pause of the loading box.
std::string Open(const std::string& typed) {
  return typed + "{Enter}{F2}";
}

// A speaker that runs a step of the test at its nth tone.
class HookedSpeaker : public FakeSpeaker {
 public:
  void Tone(int hz, int ticks) override {
    FakeSpeaker::Tone(hz, ticks);
    if (hook) hook();
  }
  std::function<void()> hook;
};

// A clock that keeps what the screen showed at each wait.
class WatchingClock : public FakeClock {
 public:
  explicit WatchingClock(FakeConsole& con) : con_(con) {}
  void WaitTicks(int ticks) override {
    FakeClock::WaitTicks(ticks);
    seen += con_.Dump();
  }
  std::string seen;

 private:
  FakeConsole& con_;
};

class Zmr2PackingModule : public ::testing::Test {
 protected:
  TempDir dir;
  FakeMachine fm;
  HookedSpeaker speaker;
  WatchingClock clock{fm.console};
  Machine machine{fm.console, speaker, clock, fm.printers, fm.drives, fm.launcher};
  Zmr2 z{machine};
  FakeConsole& con = fm.console;

  // Runs the module: true when the keys end it, false when they run dry.
  bool Run(const std::string& keys) {
    return test::TypeAndRun(con, keys, [&] { PackingListModule(z); });
  }
  bool Shows(int row, const std::string& text) const {
    return con.Row(row).find(text) != std::string::npos;
  }
  size_t ShortBeeps() const {
    size_t n = 0;
    for (auto t : speaker.tones) n += t == std::make_pair(100, 1);
    return n;
  }
};

TEST_F(Zmr2PackingModule, FileNameScreen) {
  ASSERT_FALSE(Run(""));
  EXPECT_EQ(con.Text(5, 28, 25), "KARV PLUS - PACKING LIST ");
  EXPECT_EQ(con.Text(10, 12, 56), "Enter FILE NAME Of Packing List To Be Created Or Edited:");
  EXPECT_EQ(con.Text(12, 35, 8), "--------");
  EXPECT_EQ(con.Attr(12, 35), attr::White);
  EXPECT_EQ(con.Text(14, 15, 50), "(Press 'Enter' For Default Name Of 'PACKLIST.PKL')");
  EXPECT_EQ(con.Attr(14, 15), attr::Grey);
  EXPECT_EQ(con.Text(16, 14, 51), "Press F5 Key For Pop-Up Packing List File Directory");
  EXPECT_EQ(con.Attr(16, 14), attr::Yellow);
  EXPECT_EQ(speaker.tones, (std::vector<std::pair<int, int>>{{100, 1}}));
  EXPECT_TRUE(Run("{Esc}"));
  EXPECT_TRUE(Run("{F10}"));
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST_F(Zmr2PackingModule, NameRulesAndFindingTheListWhateverItsCase) {
  WriteList("march.pkl", {PackLine("ON DISK")});
  WriteList("\x8e\x99.PKL", {PackLine("FROM DOS")});  // carried over: code page 437 bytes
  WriteList("caf\xc3\xa9.pkl", {PackLine("UTF-8")});
  struct Case {
    const char* typed;
    const char* shown;  // on the screen, after the name rules
    const char* opened;
  };
  const Case cases[] = {
      {"april.93", "april.PKL", "april.PKL"},
      {"a b:c", "abc.PKL", "abc.PKL"},
      {"", "PACKLIST.PKL", "PACKLIST.PKL"},
      {"MARCH", "MARCH.PKL", "march.pkl"},
      {"March.93", "March.PKL", "march.pkl"},
      // Names above code 127 are typed for lists that are there.
      {"\x8e\x99", "\x8e\x99.PKL", "\x8e\x99.PKL"},
      {"CAF\x82", "CAF\x82.PKL", "caf\xc3\xa9.pkl"},
  };
  for (const Case& c : cases) {
    ASSERT_FALSE(Run(Open(c.typed))) << c.typed;
    EXPECT_TRUE(Shows(25, std::string("WorkList = ") + c.shown)) << c.typed;
    EXPECT_TRUE(fs::exists(c.opened)) << c.typed;
  }
  EXPECT_EQ(fs::file_size("april.PKL"), 0u);  // created at once, before anything is typed
  EXPECT_FALSE(fs::exists("MARCH.PKL"));
  EXPECT_EQ(ReadList("march.pkl").size(), 1u);
  // The list on disk is the one that was opened.
  ASSERT_TRUE(Run(Open("MARCH") + "e{Enter}{Esc}qy"));
  EXPECT_EQ(TrimRight(ReadList("march.pkl").at(0).Description), "ON DISK");
  ASSERT_TRUE(Run(Open("caf\x82") + "e{Enter}{Home}{CtrlEnd}TYPED{Esc}qy"));
  EXPECT_EQ(TrimRight(ReadList("caf\xc3\xa9.pkl").at(0).Description), "TYPED");
}

TEST_F(Zmr2PackingModule, NamesThatCannotBeFilesAreAskedAgain) {
  ASSERT_FALSE(Run("...{Enter}"));
  EXPECT_TRUE(Shows(18, "THE FILE NAME IS EMPTY - PLEASE TYPE ANOTHER NAME:"));
  ASSERT_FALSE(
      Run("\x81"
          "ber{Enter}"));
  EXPECT_TRUE(Shows(18, "FILE NAMES TAKE NO ACCENTED LETTERS OR GRAPHIC CHARACTERS:"));
  ASSERT_TRUE(Run("...{Enter}y{Esc}"));
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST_F(Zmr2PackingModule, AListThatCannotBeReadIsReportedAndNeverReplaced) {
  fs::create_directory("OLD.PKL");
  ASSERT_FALSE(Run(Open("old")));
  EXPECT_TRUE(Shows(19, "CANNOT OPEN OLD.PKL - ACCESS DENIED:"));
  ASSERT_FALSE(Run(Open("old") + "y"));
  EXPECT_TRUE(Shows(12, "--------"));  // the file-name screen again
  EXPECT_TRUE(fs::is_directory("OLD.PKL"));
}

class Zmr2PackingPicker : public Zmr2PackingModule {
 protected:
  void TwentyFiles() {
    for (int n = 1; n <= 20; ++n) {
      const std::string name = std::string(n < 10 ? "A0" : "A") + std::to_string(n) + ".PKL";
      WriteFileBytes(name, std::string(48 * n, ' '));
    }
  }
};

TEST_F(Zmr2PackingPicker, TwentyFilesScrollPastTheTwelfthRow) {
  TwentyFiles();
  ASSERT_FALSE(Run("{F5}"));
  EXPECT_EQ(con.Text(4, 53, 7), "[*.PKL]");
  EXPECT_EQ(con.Text(17, 19, 10), "[Esc=Exit]");
  EXPECT_EQ(con.Attr(4, 53), attr::RedFrame);
  EXPECT_EQ(con.Text(5, 20, 23), " A01     .PKL       48 ");
  EXPECT_EQ(con.Attr(5, 20), attr::BlackOnGrey);
  EXPECT_EQ(con.Text(16, 21, 21), "A12     .PKL      576");
  EXPECT_EQ(con.Attr(16, 21), attr::Yellow);
  speaker.tones.clear();
  ASSERT_FALSE(
      Run("{F5}"
          "{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}"));
  EXPECT_EQ(con.Text(5, 21, 12), "A02     .PKL");  // rows 2 to 13
  EXPECT_EQ(con.Text(16, 21, 12), "A13     .PKL");
  EXPECT_EQ(con.Attr(16, 21), attr::BlackOnGrey);
  EXPECT_EQ(con.Attr(15, 21), attr::Yellow);
  EXPECT_EQ(ShortBeeps(), 1u);  // the screen's own
  // Up at the top of the window scrolls back; Enter opens the row picked.
  ASSERT_FALSE(
      Run("{F5}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}{Down}"
          "{Up}{Up}{Up}{Up}{Up}{Up}{Up}{Up}{Up}{Up}{Up}{Enter}{F2}"));
  EXPECT_TRUE(Shows(25, "WorkList = A02.PKL"));
  EXPECT_EQ(fs::file_size("A02.PKL"), 96u);
}

TEST_F(Zmr2PackingPicker, AnyOtherKeyGivesTheDefaultName) {
  TwentyFiles();
  ASSERT_FALSE(Run("{F5}{Down}x{F2}"));
  EXPECT_TRUE(Shows(25, "WorkList = PACKLIST.PKL"));
  EXPECT_TRUE(fs::exists("PACKLIST.PKL"));
}

TEST_F(Zmr2PackingPicker, NoFilesFound) {
  ASSERT_FALSE(Run("{F5}"));
  const size_t at = clock.seen.find("NO FILES FOUND");
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(at - clock.seen.rfind('\n', at), 32u);  // column 32
  EXPECT_EQ(clock.waited, 55 + 18);                 // three seconds, then the loading box's one
  EXPECT_EQ(ShortBeeps(), 2u);
  EXPECT_TRUE(Shows(25, "WorkList = PACKLIST.PKL"));
}

TEST_F(Zmr2PackingPicker, EachRowOpensItsOwnFileAndIsSavedBackToIt) {
  const std::vector<std::string> files = {
      "march.pkl",       "March.Pkl",         "MARCH.PKL",   "\x8e\x99.PKL" /* from DOS */,
      "caf\xc3\xa9.pkl", "averylongname.pkl", "order(1).pkl"};
  for (const std::string& f : files) WriteList(f, {PackLine("WAS " + f)});
  fs::create_directory("OLD.PKL");
  // Sorted by name columns, byte by byte: capitals first, code page 437 last.
  const char* rows[] = {"MARCH   .PKL",    "March   .Pkl", "OLD     .PKL", "averylon.pkl",
                        "caf\x82    .pkl", "march   .pkl", "order(1).pkl", "\x8e\x99      .PKL"};
  ASSERT_FALSE(Run("{F5}"));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(con.Text(5 + i, 21, 12), rows[i]) << i;

  struct Case {
    int downs;
    const char* opens;
    const char* shown;  // the row's name after the name rules
  };
  const Case cases[] = {
      {0, "MARCH.PKL", "MARCH.PKL"},
      {1, "March.Pkl", "MARCH.PKL"},
      {3, "averylongname.pkl", "AVERYLON.PKL"},
      {4, "caf\xc3\xa9.pkl", "CAF\x82.PKL"},
      {5, "march.pkl", "MARCH.PKL"},
      {6, "order(1).pkl", "ORDER1.PKL"},
      {7, "\x8e\x99.PKL", "\x8e\x99.PKL"},
  };
  for (const Case& c : cases) {
    std::string pick = "{F5}";
    for (int i = 0; i < c.downs; ++i) pick += "{Down}";
    pick += "{Enter}";
    ASSERT_FALSE(Run(pick + "{F2}")) << c.opens;
    EXPECT_TRUE(Shows(25, std::string("WorkList = ") + c.shown)) << c.opens;
    ASSERT_TRUE(Run(pick + "{F2}e{Enter}{Home}{CtrlEnd}NOW " + std::to_string(c.downs) + "{Esc}qy"))
        << c.opens;
  }
  // Each file holds what was typed into it; nothing else was written or made.
  for (const std::string& f : files) {
    std::string want = "WAS " + f;
    for (const Case& c : cases)
      if (f == c.opens) want = "NOW " + std::to_string(c.downs);
    EXPECT_EQ(TrimRight(ReadList(f).at(0).Description), want) << f;
  }
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator("."))
    if (e.path().filename() != kHistoryFolder) names.push_back(e.path().filename());  // versions
  EXPECT_EQ(names.size(), files.size() + 1);

  // A directory is no list: Enter beeps and the pop-up stays.
  speaker.tones.clear();
  ASSERT_FALSE(Run("{F5}{Down}{Down}{Enter}"));
  EXPECT_EQ(ShortBeeps(), 1u + 1u);  // the screen's, then Enter on the directory
  EXPECT_EQ(con.Attr(7, 21), attr::BlackOnGrey);
}

class Zmr2PackingMenu : public Zmr2PackingModule {};

TEST_F(Zmr2PackingMenu, MenuScreen) {
  ASSERT_FALSE(Run(Open("list")));
  EXPECT_EQ(con.Text(3, 28, 25), "KARV PLUS - PACKING LISTS");
  EXPECT_EQ(con.Text(8, 18, 44), "CLEAR  - Erase ALL Entries In This List     ");
  EXPECT_EQ(con.Text(18, 18, 44), "SORT   - Sorted By Description Field Entries");
  EXPECT_EQ(con.Attr(18, 18), attr::Yellow);
  EXPECT_EQ(con.Text(20, 12, 56), "Enter The 1st 'LETTER' Of Your Selection: (C/D/E/L/P/S):");
  EXPECT_EQ(con.Row(25), " ESC = QUIT \xb3" + std::string(16, ' ') + "WorkList = list.PKL" +
                             std::string(19, ' ') + "\xb3 F10 = QUIT ");
  EXPECT_EQ(con.Attr(25, 40), attr::BlackOnGrey);
  // Other keys the key wait passes show the menu again; letters it refuses beep.
  ASSERT_FALSE(Run(Open("list") + "{F1}{Up}x"));
  EXPECT_EQ(ShortBeeps(), 3u);  // the file-name screen twice, and x
}

TEST_F(Zmr2PackingMenu, QuitSavesOnYesOnlyAndEndsWithStandby) {
  for (const test::YesNoAnswer& c : test::kYesNoAnswers) {
    fs::remove("Q.PKL");
    speaker.tones.clear();
    ASSERT_TRUE(Run(Open("Q") + "e{Enter}ITEM{Esc}q" + c.keys)) << c.keys;
    EXPECT_EQ(fs::file_size("Q.PKL"), c.yes ? 48u : 0u) << c.keys;
    // The file-name screen and the question beep; a refused answer beeps again.
    EXPECT_EQ(ShortBeeps(), 2 + c.extraBeeps) << c.keys;
  }
  EXPECT_TRUE(Shows(23, "STANDBY"));
  EXPECT_EQ(con.Text(23, 30, 20), "LOADING MAIN PROGRAM");
  EXPECT_FALSE(con.Cursor().visible);
  ASSERT_TRUE(Run(Open("Q") + "{Esc}n"));  // Esc at the menu is Q
  ASSERT_TRUE(Run(Open("Q") + "{F10}n"));
}

TEST_F(Zmr2PackingMenu, ClearAndDeleteDoNothingOnNoOrEsc) {
  WriteList("KEEP.PKL", {PackLine("ONE", 1, 100, 100)});
  for (const char* keys : {"cn", "c{Esc}", "c{Down}n", "dn", "d{Esc}", "d{F10}{Esc}"}) {
    ASSERT_TRUE(Run(Open("KEEP") + keys + "qy")) << keys;
    EXPECT_EQ(ReadList("KEEP.PKL").size(), 1u) << keys;
  }
  ASSERT_FALSE(Run(Open("KEEP") + "c"));
  EXPECT_TRUE(Shows(13, " ERASE ALL EXISTING ENTRIES IN THIS PACKING LIST? (Y/N): "));
  ASSERT_FALSE(Run(Open("KEEP") + "d"));
  EXPECT_TRUE(Shows(14, " DELETE THIS PACKING LIST FILE? (Y/N): "));
}

TEST_F(Zmr2PackingMenu, ClearThenSaveDeletesTheFile) {
  WriteList("GONE.PKL", {PackLine("ONE", 1, 100, 100)});
  speaker.tones.clear();
  ASSERT_TRUE(Run(Open("GONE") + "cyqy"));
  EXPECT_FALSE(fs::exists("GONE.PKL"));
  EXPECT_NE(std::find(speaker.tones.begin(), speaker.tones.end(), std::make_pair(810, 1)),
            speaker.tones.end());
}

TEST_F(Zmr2PackingMenu, DeleteAndLoadLeadBackToTheFileNameScreen) {
  WriteList("ONE.PKL", {PackLine("ONE")});
  WriteList("TWO.PKL", {PackLine("TWO")});
  ASSERT_FALSE(Run(Open("ONE") + "dy"));
  EXPECT_FALSE(fs::exists("ONE.PKL"));
  EXPECT_TRUE(Shows(10, "Enter FILE NAME Of Packing List"));
  // L with Y saves the list first; with N it drops the changes.
  ASSERT_FALSE(Run(Open("TWO") + "e{Enter}{Home}{CtrlEnd}CHANGED{Esc}ly"));
  EXPECT_EQ(TrimRight(ReadList("TWO.PKL").at(0).Description), "CHANGED");
  ASSERT_FALSE(Run(Open("TWO") + "e{Enter}AGAIN{Esc}l{Esc}"));
  EXPECT_EQ(TrimRight(ReadList("TWO.PKL").at(0).Description), "CHANGED");
  EXPECT_TRUE(Shows(10, "Enter FILE NAME Of Packing List"));
  // The next list starts empty; the customer name lasts.
  ASSERT_TRUE(Run(Open("TWO") + "pACME{Esc}lnTHREE{Enter}{F2}e{Esc}p{Esc}qy"));
  EXPECT_FALSE(fs::exists("THREE.PKL"));  // saved with no lines: deleted
}

TEST_F(Zmr2PackingMenu, AFailedSaveKeepsTheOldFileAndTheEdits) {
  // At the quit question's beep (the second tone) a directory takes the place of the
  // list; at the next quit question's (the fifth, after the error sound) it goes.
  speaker.hook = [this] {
    if (speaker.tones.size() == 2) {
      fs::remove("SAFE.PKL");
      fs::create_directory("SAFE.PKL");
    } else if (speaker.tones.size() == 5) {
      fs::remove("SAFE.PKL");
    }
  };
  const std::string keys = Open("SAFE") + "e{Enter}{Home}{CtrlEnd}NEW{Esc}qy";
  WriteList("SAFE.PKL", {PackLine("OLD")});
  ASSERT_FALSE(Run(keys));
  EXPECT_TRUE(Shows(22, "SAFE.PKL NOT SAVED - NOT A REGULAR FILE: OLD FILE KEPT:"));
  EXPECT_EQ(speaker.tones[2], std::make_pair(75, 4));
  EXPECT_TRUE(fs::is_directory("SAFE.PKL"));
  // Closing the message leads back to the menu, not on to the main program.
  fs::remove("SAFE.PKL");
  WriteList("SAFE.PKL", {PackLine("OLD")});
  speaker.tones.clear();
  ASSERT_FALSE(Run(keys + "y"));
  EXPECT_TRUE(Shows(20, "Enter The 1st 'LETTER'"));
  EXPECT_FALSE(Shows(23, "STANDBY"));
  // The list is kept: the next save writes it.
  fs::remove("SAFE.PKL");
  WriteList("SAFE.PKL", {PackLine("OLD")});
  speaker.tones.clear();
  ASSERT_TRUE(Run(keys + "yqy"));
  EXPECT_EQ(TrimRight(ReadList("SAFE.PKL").at(0).Description), "NEW");
}

TEST_F(Zmr2PackingMenu, SortPutsEmptyLinesLastWhateverTheBytes) {
  WriteList("S.PKL", {PackLine("pear"), PackLine("", 1, 5, 500), PackLine("\x7f"),
                      PackLine("Apple"), PackLine("", 0, 7, 700), PackLine("\x80xyz"),
                      PackLine(" lead"), PackLine("apple"), PackLine("1st"), PackLine("\xe0")});
  const std::vector<std::string> sorted = {" lead", "1st",     "Apple", "apple", "pear",
                                           "\x7f",  "\x80xyz", "\xe0",  "",      ""};
  ASSERT_FALSE(Run(Open("S") + "s"));
  EXPECT_TRUE(Shows(14, " CAUTION: If There Are Any 'Multiple Line Descriptions' For "));
  EXPECT_EQ(con.Text(17, 31, 18), " Continue? (Y/N): ");
  EXPECT_EQ(con.Attr(12, 5), 47);
  for (const char* answer : {"n", "{Esc}", "{Up}n"}) {
    ASSERT_TRUE(Run(Open("S") + "s" + answer + "qy")) << answer;
    EXPECT_EQ(TrimRight(ReadList("S.PKL").at(0).Description), "pear") << answer;
  }
  ASSERT_TRUE(Run(Open("S") + "syyqy"));
  const std::vector<PackingLine> lines = ReadList("S.PKL");
  ASSERT_EQ(lines.size(), sorted.size());
  for (size_t i = 0; i < sorted.size(); ++i) EXPECT_EQ(TrimRight(lines[i].Description), sorted[i]);
  // Empty lines keep their numbers and their order.
  EXPECT_EQ(lines[8].Total, 500);
  EXPECT_EQ(lines[9].Total, 700);
}

TEST_F(Zmr2PackingMenu, SettingsAndInventoryAreReadOnceWhenTheFirstListOpens) {
  std::string cnf = "KARV++ 2.0\r\n";
  for (int n = 1; n <= 100; ++n) {
    std::string v = "ENTRY " + std::to_string(n);
    if (n == 17) v = "3";
    if (n == 32) v = "  Heading, One  ";
    cnf += v + "\r\n";
  }
  WriteFileBytes(kSettingsFile, cnf);
  InventoryEntry e;
  e.Description = "   SPACED" + std::string(21, ' ');
  WriteFileBytes(kInventoryFile, [&] {
    InventoryTable t;
    t.Set(1, e);
    return InventoryImage(t);
  }());
  ASSERT_FALSE(Run(Open("A") + "e{Enter}{F5}"));
  EXPECT_TRUE(Shows(8, "SPACED------"));  // offered without its leading blanks
  EXPECT_EQ(z.Inventory.Description(1), "SPACED" + std::string(24, ' '));
  // Printed: three copies, the heading line as stored, blanks and comma included.
  // (Keys typed during the printout are read and dropped: it comes last.)
  ASSERT_FALSE(Run(Open("A") + "e{Enter}X{Esc}p{Enter}{Enter}{Enter}{Enter}"));
  const std::string out = fm.printers.Printed(1);
  EXPECT_EQ(std::count(out.begin(), out.end(), '\x0c'), 3);
  EXPECT_NE(
      out.find("\x12" + std::string(31, ' ') + "  Heading, One" + std::string(25, ' ') + "PAGE:"),
      std::string::npos);
}

}  // namespace
}  // namespace karv
