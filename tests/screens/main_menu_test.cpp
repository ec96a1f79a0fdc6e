// The main menu: its drawing, the selection prompt, dispatch and launching.
#include <gtest/gtest.h>

#include "platform/fake/fake_machine.h"
#include "reconfig/reconfig.h"
#include "tests/support/key_run.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tones.h"

namespace karv {
namespace {

using test::kShortTone;
using test::ReadFileBytes;
using test::Tones;
using test::WriteFileBytes;

// dir is declared first, so the folder is there before the machine and outlives it; con refers
// into fm and has to follow it.
class MainMenu : public ::testing::Test {
 protected:
  // Runs the program until it launches something or the scripted keys run out.
  bool Run(std::string_view keys) {
    // True means that RunReconfig returned, as it does after a launch; false means that it was
    // still waiting for a key when the script ended.
    return test::TypeAndRun(fm.console, keys, [&] { RunReconfig(fm.machine); });
  }
  void Present(const std::string& program) { WriteFileBytes(program, "stand-in"); }
  int Count(std::pair<int, int> tone) const {
    return int(std::count(fm.speaker.tones.begin(), fm.speaker.tones.end(), tone));
  }

  test::TempDir dir;
  FakeMachine fm;
  FakeConsole& con = fm.console;
};

TEST_F(MainMenu, DrawnCellForCell) {
  EXPECT_FALSE(Run(""));
  EXPECT_EQ(con.Text(2, 23, 34), " KARV++ 2.0 - RECONFIGURE PROGRAM ");
  EXPECT_EQ(con.Attr(2, 23), 112);
  EXPECT_EQ(con.At(1, 16).ch, 201);
  EXPECT_EQ(con.Attr(1, 16), 79);
  EXPECT_EQ(con.Attr(2, 18), 121);
  EXPECT_EQ(con.At(2, 3).ch, 201);
  EXPECT_EQ(con.At(23, 77).ch, 188);
  EXPECT_EQ(con.Text(4, 5, 71), std::string(71, char(196)));
  EXPECT_EQ(con.Attr(4, 5), 7);
  EXPECT_EQ(con.Text(5, 5, 71),
            "   RUN FILES             SETTINGS                    FUNCTIONS         ");
  // numberCol is the column where the number at the end of the label starts. "Karv ++.... 1" is 13
  // long from column 6, so it ends at column 18 with its one digit there.
  struct Label {
    int row, col;
    const char* text;
    int numberCol, numberLen;
  } labels[] = {{7, 6, "Karv ++.... 1", 18, 1},
                {12, 6, "Convert Old 6", 18, 1},
                {10, 22, "Program Numeric Settings 10", 47, 2},
                {13, 22, "Terms & Conditions...... 13", 47, 2},
                {7, 52, "Backup Data Files.. 14", 72, 2},
                {11, 52, "Time/Date Formats.. 18", 72, 2}};
  for (const auto& l : labels) {
    const int len = int(std::string_view(l.text).size());
    EXPECT_EQ(con.Text(l.row, l.col, len), l.text);
    EXPECT_EQ(con.Attr(l.row, l.col), 14) << l.text;
    EXPECT_EQ(con.Attr(l.row, l.numberCol), 15) << l.text;
    EXPECT_EQ(con.Attr(l.row, l.numberCol + l.numberLen - 1), 15) << l.text;
    // The cell before the number still has the label's attribute, so a highlight that starts a
    // column early fails here.
    EXPECT_EQ(con.Attr(l.row, l.numberCol - 1), 14) << l.text;
  }
  EXPECT_EQ(con.Text(17, 10, 59), "(Press 'F-10' Key To Save All Settings & Exit This Program)");
  EXPECT_EQ(con.Attr(17, 5), 112);
  EXPECT_EQ(con.Text(20, 21, 38), "Enter The 'NUMBER' Of Your Selection: ");
  EXPECT_EQ(con.At(19, 18).ch, 201);
  EXPECT_EQ(con.At(19, 63).ch, 187);
  EXPECT_EQ(con.Text(25, 1, 20), " F1 = Previous Menu ");
  // The prompt takes 38 columns from 21, up to 58, so the entry field and the cursor start at 59.
  EXPECT_EQ(con.Cursor().row, 20);
  EXPECT_EQ(con.Cursor().col, 59);
  EXPECT_EQ(con.Text(20, 59, 2), "--");
}

TEST_F(MainMenu, RefusedSelectionsBeepAndAskAgainWithoutRedrawing) {
  // 0 and 19 lie just outside the menu's numbers 1 to 18. Each entry gets a machine of its own, so
  // the single tone is its own too.
  for (const char* keys : {"0{Enter}", "19{Enter}", "{Enter}", "99{Enter}"}) {
    FakeMachine m;
    m.console.Type(keys);
    EXPECT_THROW(RunReconfig(m.machine), KeysExhausted);
    EXPECT_EQ(m.speaker.tones, (Tones{kShortTone})) << keys;
  }
}

TEST_F(MainMenu, ReservedAndLeadingZeroSelections) {
  // "3" beeps and redraws; "07" only redraws. A redraw clears the typed digits away.
  EXPECT_FALSE(Run("3{Enter}"));
  EXPECT_EQ(fm.speaker.tones, (Tones{kShortTone}));
  EXPECT_EQ(con.Text(20, 59, 2), "--");
  // The machine is shared by both runs, so the tone of "3" has to go before the silence of "07"
  // can be checked.
  fm.speaker.tones.clear();
  EXPECT_FALSE(Run("07{Enter}"));
  EXPECT_TRUE(fm.speaker.tones.empty());
  EXPECT_TRUE(fm.launcher.started.empty());
  // Back at the menu's prompt, not in the footer screen that "7" opens.
  EXPECT_EQ(con.Text(20, 21, 38), "Enter The 'NUMBER' Of Your Selection: ");
  EXPECT_EQ(con.Text(20, 59, 2), "--");
  EXPECT_EQ((std::pair{con.Cursor().row, con.Cursor().col}), (std::pair{20, 59}));
}

TEST_F(MainMenu, F10WithoutTheMainProgramReportsTheMissingFile) {
  EXPECT_FALSE(Run("{F10}"));
  EXPECT_NE(con.Row(15).find(" MISSING FILE - ZMR.EXE: "), std::string::npos);
  EXPECT_EQ(fm.speaker.tones, (Tones{kShortTone}));
  // The program is looked for before the save, so a launch that cannot happen leaves no settings
  // file behind.
  EXPECT_FALSE(std::filesystem::exists("ZMR.CNF"));
  // Answering the box goes back to the prompt; nothing was saved.
  EXPECT_FALSE(Run("{Enter}"));
  EXPECT_EQ(con.Row(15).find("MISSING FILE"), std::string::npos);
  EXPECT_TRUE(fm.launcher.started.empty());
}

TEST_F(MainMenu, F10SavesEverythingAndStartsTheMainProgram) {
  Present("ZMR.EXE");
  EXPECT_TRUE(Run("{F10}"));
  EXPECT_EQ(fm.launcher.started, std::vector<std::string>{"ZMR.EXE"});
  EXPECT_NE(con.Row(9).find(" SAVING ALL SETTINGS - LOADING \"ZMR.EXE\""), std::string::npos);
  // find counts from 0 and Attr from 1, so col + 1 is the first cell of the message, its leading
  // blank.
  const int col = int(con.Row(9).find(" SAVING"));
  EXPECT_EQ(con.Attr(9, col + 1), 143);
  EXPECT_EQ(ReadFileBytes("ZMR.CNF").substr(0, 12), "KARV++ 2.0\r\n");
  EXPECT_EQ(ReadFileBytes("MORETAX.DAT").size(), 10176u);
  EXPECT_FALSE(std::filesystem::exists("RUNWHAT.DAT"));
  EXPECT_FALSE(con.Cursor().visible);
}

TEST_F(MainMenu, ProgramSelectionsLaunchWithTheirHandOver) {
  struct Case {
    // One entry ends with Esc in place of Enter and must launch all the same.
    const char* keys;
    const char* program;
    const char* module;  // nullptr: no RUNWHAT.DAT
  } cases[] = {{"1{Enter}", "ZMR.EXE", nullptr},
               {"2{Enter}", "ZMR_2.EXE", "INVENTORY"},
               {"4{Enter}", "ZMR_2.EXE", "PACKLIST"},
               {"5{Enter}", "TOOLS.EXE", nullptr},
               {"6{Esc}", "CONVERT.EXE", nullptr}};
  for (const auto& c : cases) {
    // A folder for each case keeps the RUNWHAT.DAT of the selections 2 and 4 from being found by
    // the cases after them that expect none.
    test::TempDir d;
    FakeMachine m;
    WriteFileBytes(c.program, "x");
    m.console.Type(c.keys);
    ASSERT_NO_THROW(RunReconfig(m.machine)) << c.keys;
    EXPECT_EQ(m.launcher.started, std::vector<std::string>{c.program});
    const std::string shown = c.module ? c.module : c.program;
    EXPECT_NE(m.console.Row(9).find("LOADING \"" + shown + "\""), std::string::npos) << c.keys;
    if (c.module) {
      EXPECT_EQ(ReadFileBytes("RUNWHAT.DAT"),
                std::string(c.module) + "\r\nMM/DD/YY\r\n12\r\n$\r\n.\r\n");
    } else {
      EXPECT_FALSE(std::filesystem::exists("RUNWHAT.DAT")) << c.keys;
    }
  }
}

TEST_F(MainMenu, MissingOutsideProgramsKeepTheMenu) {
  for (const char* keys : {"5{Enter}", "6{Enter}", "2{Enter}"}) {
    FakeMachine m;
    m.console.Type(keys);
    EXPECT_THROW(RunReconfig(m.machine), KeysExhausted);
    EXPECT_NE(m.console.Row(15).find("MISSING FILE - "), std::string::npos) << keys;
    EXPECT_TRUE(m.launcher.started.empty());
  }
}

TEST_F(MainMenu, ResetThenLaunchWritesDefaults) {
  WriteFileBytes("ZMR.CNF", "KARV++ 2.0\r\nMy Category\r\n");
  Present("ZMR.EXE");
  EXPECT_TRUE(Run("17{Enter}y{Enter}{F10}"));
  // The header line with its CR LF takes 12 bytes, so the first category starts at offset 12;
  // "Sales Cat 1" and its line end are 13 bytes.
  EXPECT_EQ(ReadFileBytes("ZMR.CNF").substr(12, 13), "Sales Cat 1\r\n");
}

TEST_F(MainMenu, CompressRequestIsUsedUpWithoutTheMenu) {
  // The request counts in small letters, with blanks after it, and ended by CR LF, a lone CR or
  // the end-of-file byte 0x1A.
  for (const char* note : {"compress file  \r\n", "COMPRESS FILE\x1a", "COMPRESS FILE\r"}) {
    FakeMachine m;
    WriteFileBytes("DATA.FIL", "records");
    WriteFileBytes("RUNWHAT.DAT", note);
    m.console.Type("{Wait}{Enter}");  // typed once the report is shown
    RunReconfig(m.machine);
    EXPECT_FALSE(std::filesystem::exists("RUNWHAT.DAT")) << note;
    EXPECT_TRUE(std::filesystem::exists("DATA.BAK")) << note;
    // The rounds share one folder, so the backup is removed or the next round would find this
    // one's.
    std::filesystem::remove("DATA.BAK");
    EXPECT_EQ(m.console.Row(2).find("RECONFIGURE PROGRAM"), std::string::npos) << note;
    EXPECT_FALSE(std::filesystem::exists("ZMR.CNF"));
  }
}

TEST_F(MainMenu, OtherHandOverRequestsAreDeletedAndTheMenuShown) {
  // COMPRESS FILES has one letter too many: the whole request must match, not just its beginning.
  for (const char* content : {"INVENTORY\r\n", "", "COMPRESS FILES\r\n"}) {
    test::TempDir d;
    FakeMachine m;
    WriteFileBytes("RUNWHAT.DAT", content);
    EXPECT_THROW(RunReconfig(m.machine), KeysExhausted);
    EXPECT_FALSE(std::filesystem::exists("RUNWHAT.DAT"));
    EXPECT_NE(m.console.Row(2).find("RECONFIGURE PROGRAM"), std::string::npos) << content;
  }
}

TEST_F(MainMenu, AHandOverNoteThatCannotBeReadIsDeletedAndTheMenuShown) {
  // A link to itself cannot be opened, even by root.
  std::filesystem::create_symlink("RUNWHAT.DAT", "RUNWHAT.DAT");
  EXPECT_FALSE(Run(""));
  // symlink_status looks at the link itself. Following it would go round in a circle and fail,
  // which says nothing about whether the link is gone.
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status("RUNWHAT.DAT")));
  EXPECT_NE(con.Row(2).find("RECONFIGURE PROGRAM"), std::string::npos);
}

TEST_F(MainMenu, AFileThatCannotStartShowsWhyAndKeepsTheMenu) {
  Present("ZMR.EXE");
  // The file is there, so the check for a missing program passes and the settings are written
  // before the launcher refuses.
  fm.launcher.failWith = "EXEC FORMAT ERROR";
  EXPECT_FALSE(Run("{F10}"));
  EXPECT_NE(con.Row(15).find("CANNOT START ZMR.EXE - EXEC FORMAT ERROR:"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists("ZMR.CNF"));  // what was typed is saved all the same
}

}  // namespace
}  // namespace karv
