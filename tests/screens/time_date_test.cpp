// Selection 18: the date and clock formats and the setting of the system clock.
#include "reconfig/time_date.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/fake/fake_machine.h"
#include "reconfig/reconfig.h"
#include "tests/support/key_run.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tones.h"

namespace karv {
namespace {

using test::kBeepError;
using test::kShortTone;
using test::Tones;
constexpr const char* kRefusedMessage =
    "UNABLE TO RESET SYSTEM DATE - But The Date Format Has Been Reset:";

// The clock parts are zero because the expected dates are compared as whole values with what the
// fake clock recorded.
DateTime Date(int y, int m, int d) {
  return {y, m, d, 0, 0, 0, 0};
}
DateTime Time(int h, int m, int s) {
  return {0, 0, 0, h, m, s, 0};
}

class TimeDate : public ::testing::Test {
 protected:
  TimeDate() {
    PutDefaults(rc.Settings);
    fm.clock.now = DateTime{1995, 12, 25, 10, 11, 12, 0};
  }
  // Runs the screen over the keys; false when they ran out before it ended.
  bool Run(std::string_view keys) {
    return test::TypeAndRun(fm.console, keys, [&] { TimeDateFormats(rc); });
  }
  int Count(std::pair<int, int> tone) const {
    return int(std::count(fm.speaker.tones.begin(), fm.speaker.tones.end(), tone));
  }
  bool Shows(int row, const std::string& text) const {
    return con.Row(row).find(text) != std::string::npos;
  }

  FakeMachine fm;
  Reconfig rc{fm.machine};
  // A reference to a part of fm, so it must come after fm.
  FakeConsole& con = fm.console;
};

TEST_F(TimeDate, ScreenLayout) {
  EXPECT_FALSE(Run(""));
  EXPECT_EQ(con.At(5, 16).ch, 201);
  EXPECT_EQ(con.At(5, 63).ch, 187);
  EXPECT_EQ(con.Attr(5, 16), 47);
  EXPECT_EQ(con.At(15, 16).ch, 200);
  for (int row : {9, 12}) {
    // Two junction characters around 46 line characters span columns 16 to 63, the width of the
    // box.
    EXPECT_EQ(con.Text(row, 16, 48), char(204) + std::string(46, char(205)) + char(185));
    EXPECT_EQ(con.Attr(row, 40), 47);
  }
  EXPECT_EQ(con.Text(15, 19, 10), "[Esc=Exit]");
  EXPECT_EQ(con.Attr(15, 19), 47);
  const std::string country = "(Must Match Your System 'COUNTRY' Setting)";
  const int countryCol = CentreColumn(int(country.size()));
  EXPECT_EQ(con.Text(6, countryCol, int(country.size())), country);
  EXPECT_EQ(con.Attr(6, countryCol), attr::Yellow);
  EXPECT_TRUE(Shows(7, "1> MM/DD/YY   2> DD/MM/YY    3> YY/MM/DD"));
  const std::string prompt = "Enter A NUMBER For Your Date Format: ";
  const int col = CentreColumn(int(prompt.size()));
  EXPECT_EQ(con.Text(8, col, int(prompt.size())), prompt);
  EXPECT_EQ(con.Cursor().row, 8);
  EXPECT_EQ(con.Cursor().col, col + int(prompt.size()));
  EXPECT_TRUE(con.Cursor().visible);
}

TEST_F(TimeDate, EnterAtEveryQuestionTakesTheDefaults) {
  // Both entries start away from the defaults, so that taking the default can be told from keeping
  // the present value.
  rc.Settings[62] = "YY/MM/DD";
  rc.Settings[63] = "12";
  EXPECT_FALSE(Run("{Enter}{Enter}"));
  EXPECT_EQ(rc.Settings[62], "MM/DD/YY");
  EXPECT_EQ(rc.Settings[63], "24");  // Enter at the clock question is the 24-hour clock
  // 37 and 38 are the lengths of the two centred prompts, so each sum is the column right behind
  // its prompt, where the chosen digit is shown.
  const int dateCol = CentreColumn(37) + 37, clockCol = CentreColumn(38) + 38;
  EXPECT_EQ(con.At(8, dateCol), (Cell{'1', attr::Yellow}));
  EXPECT_EQ(con.At(11, clockCol), (Cell{'2', attr::Yellow}));

  // Four Enters: date format, clock format, date and time. The last two accept what the clock
  // offered.
  ASSERT_TRUE(Run("{Enter}{Enter}{Enter}{Enter}"));
  EXPECT_EQ(fm.clock.setDates, (std::vector{Date(1995, 12, 25)}));
  EXPECT_EQ(fm.clock.setTimes, (std::vector{Time(10, 11, 12)}));
  EXPECT_TRUE(Shows(7, "RESETTING THE SYSTEM DATE & TIME"));
  EXPECT_TRUE(Shows(9, "NEW VALUES BEING SET"));
  EXPECT_TRUE(Shows(11, "DATE: 12/25/95"));
  EXPECT_TRUE(Shows(12, "TIME: 10:11:12"));
  EXPECT_EQ(con.At(18, 16).ch, 200);  // the resetting box reaches row 18
  EXPECT_EQ(con.At(18, 64).ch, 188);
  EXPECT_NE(rc.LastKey, lastkey::F10);
  EXPECT_TRUE(fm.speaker.tones.empty());
}

TEST_F(TimeDate, DateInTheChosenFormatSetsTheClock) {
  // The default date comes in the chosen order; six digits end the date by themselves.
  EXPECT_FALSE(Run("11{Enter}"));
  // The digit at each format question needs no Enter, so the Enter in this script accepts the date
  // and opens the time.
  EXPECT_EQ(con.Text(14, 26, 20), "Enter Current Time: ");
  EXPECT_EQ(con.Text(14, 46, 8), "10:11:12");
  EXPECT_EQ(con.Attr(14, 46), attr::Yellow);

  EXPECT_FALSE(Run("21"));
  EXPECT_EQ(con.Text(13, 26, 20), "Enter Today's Date: ");
  // The same day as before, now with the day first, because the offered date follows the format
  // just chosen.
  EXPECT_EQ(con.Text(13, 46, 8), "25/12/95");
  EXPECT_EQ(con.Attr(13, 46), attr::Yellow);
  EXPECT_EQ(rc.Settings[62], "DD/MM/YY");
  EXPECT_EQ(rc.Settings[63], "12");

  // The six digits close the date without Enter, so the next Home already acts in the time field.
  // There CtrlEnd empties the field, and 1315 is completed with seconds to 13:15:00.
  ASSERT_TRUE(Run("21{Home}010296{Home}{CtrlEnd}1315{Enter}"));
  EXPECT_EQ(fm.clock.setDates, (std::vector{Date(1996, 2, 1)}));
  EXPECT_EQ(fm.clock.setTimes, (std::vector{Time(13, 15, 0)}));
  EXPECT_TRUE(Shows(11, "DATE: 01/02/96"));

  // The fake clock keeps its list over several runs, so it is emptied to leave just the next date.
  fm.clock.setDates.clear();
  ASSERT_TRUE(Run("3{Enter}{Home}491231{Enter}"));
  EXPECT_EQ(rc.Settings[62], "YY/MM/DD");
  // A two-digit year can fall in either century: 49 becomes 2049, while 95 and 96 above stay in
  // the 1900s.
  EXPECT_EQ(fm.clock.setDates, (std::vector{Date(2049, 12, 31)}));
}

TEST_F(TimeDate, TimeNormalisation) {
  struct Case {
    const char* typed;
    const char* shown;
    std::vector<DateTime> set;
  } cases[] = {
      {"0930", "09:30:00", {Time(9, 30, 0)}},
      {"131545", "13:15:45", {Time(13, 15, 45)}},
      {"", "10:11:12", {Time(10, 11, 12)}},  // an emptied field is the current time
      {"23:59:59", "23:59:59", {Time(23, 59, 59)}},
      // Four characters become "9::30:00": the field takes it, the clock does not.
      {"9:30", "9::30:00", {}},
      {"25:00:00", "25:00:00", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    fm.clock.setTimes.clear();
    fm.clock.now = DateTime{1995, 12, 25, 10, 11, 12, 0};
    fm.speaker.tones.clear();
    const bool refused = c.set.empty();
    ASSERT_TRUE(
        Run(std::string("11{Enter}{Home}{CtrlEnd}") + c.typed + "{Enter}" + (refused ? "Y" : "")));
    EXPECT_EQ(fm.clock.setTimes, c.set);
    EXPECT_TRUE(Shows(12, std::string("TIME: ") + c.shown));
    EXPECT_EQ(fm.speaker.tones, refused ? kBeepError : Tones{});
    if (refused) {
      EXPECT_TRUE(fm.clock.setDates.empty()) << "nothing half set";
    }
    fm.clock.setDates.clear();
  }
}

TEST_F(TimeDate, IncompleteTimeIsAskedAgain) {
  ASSERT_TRUE(Run("11{Enter}{Home}{CtrlEnd}12345{Enter}{Home}{CtrlEnd}12{Enter}{Esc}"));
  EXPECT_EQ(Count(kShortTone), 2);
  EXPECT_TRUE(fm.clock.setTimes.empty());
  EXPECT_EQ(rc.LastKey, lastkey::Esc);
}

TEST_F(TimeDate, RefusedClockKeepsTheFormats) {
  fm.clock.refuse = true;
  EXPECT_FALSE(Run("32{Enter}{Enter}"));
  const std::string question = std::string(" ") + kRefusedMessage + " ";
  EXPECT_TRUE(Shows(14, question)) << con.Dump();
  EXPECT_EQ(fm.speaker.tones, kBeepError);
  EXPECT_EQ(rc.Settings[62], "YY/MM/DD");
  EXPECT_EQ(rc.Settings[63], "24");

  fm.speaker.tones.clear();
  ASSERT_TRUE(Run("32{Enter}{Enter}N"));
  EXPECT_EQ(fm.speaker.tones, kBeepError);
  EXPECT_FALSE(Shows(14, question));  // the box is taken away again
  EXPECT_EQ(rc.LastKey, 0);
  EXPECT_EQ(rc.Settings[62], "YY/MM/DD");
}

TEST_F(TimeDate, KeysThatLeaveOrGoBack) {
  struct Case {
    const char* name;
    const char* keys;
    int lastKey;
    const char* dateFormat;
    const char* clockFormat;
    int shortBeeps;
    size_t datesSet;
  } cases[] = {
      {"Esc at the date format", "{Esc}", lastkey::Esc, "MM/DD/YY", "12", 0, 0},
      {"F1 at the date format", "{F1}", lastkey::F1, "MM/DD/YY", "12", 0, 0},
      {"F10 at the date format", "{F10}", lastkey::F10, "MM/DD/YY", "12", 0, 0},
      {"Up and PgDn at the date format only beep", "{Up}{PgDn}x3{F1}", lastkey::F1, "YY/MM/DD",
       "12", 3, 0},
      {"F10 at the clock format", "2{F10}", lastkey::F10, "DD/MM/YY", "12", 0, 0},
      {"Up at the clock format asks the date format again", "2{Up}3{Left}2{Esc}", lastkey::Esc,
       "YY/MM/DD", "24", 1, 0},
      {"Esc in the date leaves", "12{Esc}", lastkey::Esc, "MM/DD/YY", "24", 0, 0},
      {"Up in the date goes back to the clock format", "12{Up}1{Esc}", lastkey::Esc, "MM/DD/YY",
       "12", 0, 0},
      // F10 and F1 in the date only start it again from the default date.
      {"F10 in the date restarts it", "11{Home}0{F10}{Enter}{Enter}", 13, "MM/DD/YY", "12", 0, 1},
      {"F1 in the date restarts it", "11{Home}0{F1}{Esc}", lastkey::Esc, "MM/DD/YY", "12", 0, 0},
      {"an emptied date restarts it", "11{Home}{CtrlEnd}{Enter}{Enter}{Enter}", 13, "MM/DD/YY",
       "12", 0, 1},
      {"an invalid date is asked again", "11{Home}139995Y{Enter}{Enter}", 13, "MM/DD/YY", "12", 1,
       1},
      {"F10 in the time leaves", "11{Enter}{F10}", lastkey::F10, "MM/DD/YY", "12", 0, 0},
      {"Up in the time goes back to the date", "11{Enter}{Up}{Esc}", lastkey::Esc, "MM/DD/YY", "12",
       0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeMachine machine;
    machine.clock.now = fm.clock.now;
    Reconfig r(machine.machine);
    PutDefaults(r.Settings);
    machine.console.Type(c.keys);
    ASSERT_NO_THROW(TimeDateFormats(r));
    EXPECT_EQ(machine.console.KeysLeft(), 0u);
    EXPECT_EQ(r.LastKey, c.lastKey);
    EXPECT_EQ(r.Settings[62], c.dateFormat);
    EXPECT_EQ(r.Settings[63], c.clockFormat);
    EXPECT_EQ(
        int(std::count(machine.speaker.tones.begin(), machine.speaker.tones.end(), kShortTone)),
        c.shortBeeps);
    EXPECT_EQ(machine.clock.setDates.size(), c.datesSet);
    for (const auto& d : machine.clock.setDates) EXPECT_EQ(d, Date(1995, 12, 25));
  }
}

// Through the main menu: F10 from this screen saves and starts the main program.
TEST(TimeDateMenu, F10AtTheClockQuestionSavesAndStartsZmr) {
  test::TempDir dir;
  test::WriteFileBytes("ZMR.EXE", "stand-in");
  FakeMachine fm;
  // One F10 is enough here: it passes through the main menu, unlike in screens where F10 leads
  // back to the menu and has to be pressed again.
  fm.console.Type("18{Enter}2{F10}");
  RunReconfig(fm.machine);
  EXPECT_EQ(fm.launcher.started, (std::vector<std::string>{"ZMR.EXE"}));
  const std::string cnf = test::ReadFileBytes("ZMR.CNF");
  std::vector<std::string> lines;
  // Cuts the file at each line end and steps over its two characters. end is assigned in the
  // condition, so it is set before the body uses it; text after the last line end is not
  // collected.
  for (size_t at = 0, end; (end = cnf.find("\r\n", at)) != std::string::npos; at = end + 2)
    lines.push_back(cnf.substr(at, end - at));
  ASSERT_GE(lines.size(), 64u);
  // Entry 0 is the first line of the file, so entry n stands on line n + 1.
  EXPECT_EQ(lines[62], "DD/MM/YY");  // line 63
  EXPECT_EQ(lines[63], "12");        // line 64
}

}  // namespace
}  // namespace karv
