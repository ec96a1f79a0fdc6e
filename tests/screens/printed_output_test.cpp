// The "TYPES OF PRINTED OUTPUT" screen: each letter, the values it stores and shows.
#include "reconfig/printed_output.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/fake/fake_machine.h"

namespace karv {
namespace {

// Drives the printed output menu with scripted letters and checks the settings it stores against
// the values it shows. The fixture loads the defaults first, so a test changes only the entries it
// is about. F1 or F10 at the letter prompt ends the menu normally; a script without them leaves it
// waiting, and the resulting exception lets a test look at a prompt or submenu while it is open.
// The large table builds its own machine for each case, while the screen tests use the one in the
// fixture.
class PrintedOutputTest : public ::testing::Test {
 protected:
  PrintedOutputTest() { PutDefaults(rc.Settings); }
  FakeMachine fm;
  Reconfig rc{fm.machine};
};

// Counts only tones equal to {100, 1}; other sounds do not affect the result.
int ShortBeeps(const FakeMachine& m) {
  int n = 0;
  for (const auto& t : m.speaker.tones) n += t == std::make_pair(100, 1);
  return n;
}

// Home has to come first, since Ctrl+End clears from the cursor onward and would leave whatever
// stands before it.
const std::string kClear = "{Home}{CtrlEnd}";

// One run of the menu: the keys, the settings before and after, and the value expected in the
// right-hand column. Entries are given by number, and those not listed in before keep their
// defaults.
struct LetterCase {
  std::string keys;                                 // F1 is pressed at the letter prompt afterwards
  std::vector<std::pair<int, std::string>> before;  // entries set first
  std::vector<std::pair<int, std::string>> after;   // entries expected afterwards
  int row;            // the menu row to look at when the menu is back (0: none)
  const char* shown;  // at column 69 of that row
  int beeps;
};

TEST_F(PrintedOutputTest, LettersStoreTheirValues) {
  const std::string g = std::string(1, char(196)), h = std::string(1, char(177));
  // Toggles turn an empty value into the first choice, but leave unknown ones such as "maybe" or
  // "PRN" alone. Numbers out of range beep and are asked again: for "ea", 0 and 46 give two beeps,
  // then 07 is stored as "7". The "lb" prompt refuses empty, 0 and 16, three beeps, and stores
  // "05" with its zero.
  const LetterCase cases[] = {
      {"c", {{59, ""}}, {{59, "YES"}}, 6, "YES", 0},
      {"cc", {{59, ""}}, {{59, "NO"}}, 6, "NO ", 0},
      {"d", {}, {{58, "YES"}}, 7, "YES", 0},
      {"d", {{58, "maybe"}}, {{58, "maybe"}}, 7, "maybe", 0},
      {"t", {{85, ""}}, {{85, "NO"}}, 12, "NO ", 0},
      {"tt", {}, {{85, "YES"}}, 12, "YES", 0},
      {"p", {{70, ""}}, {{70, "PRINTER LPT1"}}, 0, "", 0},
      {"pp", {}, {{70, "DISK FILES"}}, 0, "", 0},
      {"pppp", {{70, ""}}, {{70, "PRINTER LPT1"}}, 0, "", 0},
      {"p", {{70, "PRN"}}, {{70, "PRN"}}, 0, "", 0},
      {"f" + kClear + "59{Enter}66{Enter}",
       {{66, "NO"}, {67, "61"}},
       {{66, "YES"}, {67, "66"}},
       14,
       "YES",
       1},
      {"f{Enter}{Enter}6{Enter}60{Esc}",
       {{66, ""}, {67, "5"}},
       {{66, "YES"}, {67, "60"}},
       14,
       "YES",
       3},
      {"f", {{66, "YES"}, {67, "61"}}, {{66, "NO"}, {67, "61"}}, 14, "NO ", 0},
      {"f", {{66, "no"}}, {{66, "no"}}, 14, "no", 0},
      {"ea{Enter}", {{30, "12"}}, {{30, "1"}}, 8, "NO ", 0},
      {"ea12{Enter}", {}, {{30, "12"}}, 8, "YES", 0},
      {"ea0{Enter}46{Enter}07{Enter}", {}, {{30, "7"}}, 8, "YES", 2},
      {"eb", {{30, "12"}}, {{30, "1"}}, 8, "NO ", 0},
      {"e{Esc}", {{30, "12"}}, {{30, "12"}}, 8, "YES", 0},
      {"gcx", {}, {{14, "="}, {15, " "}, {16, " "}}, 9, "NO ", 0},
      {"gca", {}, {{14, g}, {15, h}, {16, h}}, 9, "YES", 0},
      {"gce", {}, {{14, "-"}, {15, "<"}, {16, ">"}}, 9, "NO ", 0},
      {"gcf", {}, {{14, "-"}, {15, "|"}, {16, "|"}}, 9, "NO ", 0},
      {"gq", {{14, g}}, {{14, g}, {15, " "}}, 9, "YES", 0},
      {"g{Esc}", {}, {{14, "="}}, 9, "NO ", 0},
      {"gc{F1}", {}, {{14, "="}}, 9, "NO ", 0},
      {"la", {{28, "NO "}, {29, "5"}}, {{28, "YES"}, {29, "0"}}, 11, "NO ", 0},
      {"lb5{Enter}", {}, {{28, "NO "}, {29, "5"}}, 11, "YES", 0},
      {"lb{Enter}0{Enter}16{Enter}05{Esc}", {}, {{28, "NO "}, {29, "05"}}, 11, "YES", 3},
      {"l{F10}", {}, {{28, "YES"}}, 11, "NO ", 0},
      {"b" + kClear + "{Enter}", {}, {{31, ""}}, 0, "", 0},
      {"b" + kClear + "  Thank You  {Up}", {}, {{31, "  Thank You"}}, 0, "", 0},
      {"m", {}, {{59, "NO"}}, 6, "NO", 1},
      {"{Esc}x", {}, {{59, "NO"}}, 6, "NO", 1},
  };
  for (const LetterCase& c : cases) {
    SCOPED_TRACE(c.keys);
    // A new machine per case keeps settings and beeps of one case out of the next.
    FakeMachine m;
    Reconfig r{m.machine};
    PutDefaults(r.Settings);
    // Applied after the defaults, which would otherwise overwrite them.
    for (const auto& [entry, value] : c.before) r.Settings[entry] = value;
    // The added F1 is meant for the letter prompt. Cases such as "gc{F1}" or "l{F10}" use their
    // own key to get back from a submenu, and this one then leaves the menu.
    m.console.Type(c.keys + "{F1}");
    try {
      PrintedOutputMenu(r);
    } catch (const KeysExhausted&) {
      // Too few keys means the menu never returned, so the checks below would say nothing. The
      // screen dump shows which prompt was waiting, and the remaining cases still run.
      ADD_FAILURE() << "still waiting:\n" << m.console.Dump();
      continue;
    }
    for (const auto& [entry, value] : c.after) EXPECT_EQ(r.Settings[entry], value) << entry;
    if (c.row) {
      // The expected value is padded to the full seven columns, so the end of a longer old value
      // left on the screen fails the check: "NO" has to be followed by five blanks.
      EXPECT_EQ(m.console.Text(c.row, 69, 7), (std::string(c.shown) + "       ").substr(0, 7));
    }
    EXPECT_EQ(ShortBeeps(m), c.beeps);
    EXPECT_EQ(r.LastKey, lastkey::F1);
    // The length 2 is needed because the string starts with a zero byte, which would otherwise end
    // it at once. Hex 3b is 59, the scan code of F1.
    EXPECT_EQ(r.Answer, std::string("\0\x3b", 2));
  }
}

TEST_F(PrintedOutputTest, MenuScreen) {
  rc.Settings[70] = "DISK FILES";
  fm.console.Type("{F10}");
  PrintedOutputMenu(rc);
  EXPECT_EQ(rc.LastKey, lastkey::F10);
  const FakeConsole& c = fm.console;
  // The title has 23 characters from column 8, so with 34 blanks the second heading starts at
  // column 65.
  EXPECT_EQ(c.Text(4, 8, 65), "TYPES OF PRINTED OUTPUT" + std::string(34, ' ') + "SETTINGS");
  EXPECT_EQ(c.Text(6, 8, 64), "COMMENT LINES -  CENTER The Top 5 Invoice 'COMMENT' Lines.   NO ");
  EXPECT_EQ(c.Attr(6, 8), attr::Yellow);
  EXPECT_EQ(c.Attr(6, 25), attr::Grey);
  EXPECT_EQ(c.Attr(6, 69), attr::White);
  EXPECT_EQ(c.Text(10, 8, 65), "BOTTOM LINE ---  Change Last Line On Invoice..............       ");
  EXPECT_EQ(c.Text(11, 69, 3), "NO ");  // letterhead "YES": no stationery
  // Dots from column 56 up to the destination, which ends at column 70.
  EXPECT_EQ(c.Text(13, 25, 47), "Printed Output Will Be Sent To:.....DISK FILES ");
  // The label's 31 characters end at column 55. DISK FILES takes ten columns, 61 to 70, which
  // leaves five dots from 56 to 60.
  EXPECT_EQ(c.Text(13, 56, 5), ".....");
  EXPECT_EQ(c.Attr(13, 60), attr::Grey);
  EXPECT_EQ(c.Attr(13, 61), attr::White);
  EXPECT_EQ(c.Text(16, 19, 42), "Enter The 1st 'LETTER' Of Your Selection: ");
  EXPECT_EQ(c.At(2, 4).ch, 201);
  EXPECT_EQ(c.At(18, 76).ch, 188);
  EXPECT_NE(c.Row(25).find("F1 = Previous Menu"), std::string::npos);
}

// Values longer than their place (a hand-edited ZMR.CNF) are cut there: they never run
// over the box's frame onto the next row, nor over the destination's description.
TEST_F(PrintedOutputTest, LongValuesStayInTheirPlace) {
  rc.Settings[59] = "CENTRED ALWAYS";
  rc.Settings[70] = "PRINTER LPT1 THEN DISK";
  fm.console.Type("{F1}");
  PrintedOutputMenu(rc);
  const FakeConsole& c = fm.console;
  // Seven characters fill columns 69 to 75, and column 76 must still hold the frame, character 186
  // in CP437.
  EXPECT_EQ(c.Text(6, 69, 8), "CENTRED" + std::string(1, char(186)));
  EXPECT_EQ(c.Text(7, 1, 8), std::string(3, ' ') + char(186) + "   D") << "nothing wrapped";
  // The destination has columns 56 to 70, room for 15 characters, so the longer value is cut after
  // "TH" and no dots are left.
  EXPECT_EQ(c.Text(13, 25, 46), "Printed Output Will Be Sent To:PRINTER LPT1 TH");
  EXPECT_EQ(rc.Settings[70], "PRINTER LPT1 THEN DISK") << "only the screen is cut";
}

TEST_F(PrintedOutputTest, ToggleChangesTheRowWithoutRedrawing) {
  fm.console.Type("c");
  EXPECT_THROW(PrintedOutputMenu(rc), KeysExhausted);
  EXPECT_EQ(fm.console.Text(6, 69, 3), "YES");
  // The menu was drawn once: the prompt row was blanked and asked again.
  EXPECT_EQ(fm.console.Cursor().row, 16);
  EXPECT_TRUE(fm.console.Cursor().visible);
}

TEST_F(PrintedOutputTest, PageLengthScreenIsDrawnOverTheMenu) {
  rc.Settings[66] = "NO";
  fm.console.Type("f");
  EXPECT_THROW(PrintedOutputMenu(rc), KeysExhausted);
  const FakeConsole& c = fm.console;
  // The script stops at the length prompt, so YES can only have been stored before a length was
  // accepted.
  EXPECT_EQ(rc.Settings[66], "YES") << "stored before the length is asked";
  EXPECT_EQ(c.Text(5, 13, 18), "SIMULATED FORMFEED");
  EXPECT_EQ(c.Attr(5, 13), attr::Blinking);
  EXPECT_EQ(c.Text(9, 8, 64), "NOTE: A Full 11\" Page = 66 Lines. But Some Printers Reduce That ");
  EXPECT_EQ(c.Text(15, 14, 51), "Select The Length Of Your Printed Page: (60 to 66):");
  EXPECT_EQ(c.Text(15, 66, 2), "66");
  EXPECT_EQ(c.Attr(15, 66), attr::Yellow);
  // Row 25 still carries the key line, although this screen replaces the menu above it.
  EXPECT_NE(c.Row(25).find("F10 = Exit Program"), std::string::npos) << "not cleared";
}

TEST_F(PrintedOutputTest, CharacterSetScreen) {
  fm.console.Type("gc");
  EXPECT_THROW(PrintedOutputMenu(rc), KeysExhausted);
  const FakeConsole& c = fm.console;
  EXPECT_EQ(c.Text(5, 18, 34), "PRINT BLANK LINES IN HEADING --- X");
  const std::string row13 =
      "A - " + std::string(28, char(177)) + std::string(10, ' ') + "D - " + std::string(28, ':');
  // Each half is a 4-character label and a 28-character sample, with 10 blanks between them: 32 +
  // 10 + 32 = 74.
  EXPECT_EQ(c.Text(13, CentreColumn(74), 74), row13);
  EXPECT_EQ(c.Attr(13, 40), attr::BlackOnGrey);
  // The right-hand sample starts at offset 4 + 28 + 10 + 4 = 46. It shows 14 of each character
  // because this set has different ones for left and right, as the "gce" case stores "<" and ">"
  // in entries 15 and 16.
  EXPECT_EQ(c.Text(17, CentreColumn(74) + 46, 28), std::string(14, '<') + std::string(14, '>'));
  EXPECT_EQ(c.Text(22, CentreColumn(74) + 4, 2), std::string(2, char(196)));
  EXPECT_EQ(c.Cursor().row, 6);
}

}  // namespace
}  // namespace karv
