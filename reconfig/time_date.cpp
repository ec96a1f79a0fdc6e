// Selection 18: date format, clock format, then the system date and time.
#include "reconfig/time_date.h"

#include <optional>
#include <string>

#include "common/suite/date_formats.h"
#include "common/ui/masked.h"
#include "platform/text/text.h"

namespace karv {

namespace {

constexpr uint8_t kFrame = 47;  // bright white on green

std::string TimeText(const DateTime& t) {
  return TwoDigits(t.hour) + ":" + TwoDigits(t.minute) + ":" + TwoDigits(t.second);
}

// 4 characters are hours and minutes, 6 are hours, minutes and seconds; empty is now.
std::string NormalisedTime(const std::string& typed, Clock& clock) {
  // The clock is read at this moment, so an emptied field gives the time of pressing the key, not
  // the time first shown.
  if (typed.empty()) return TimeText(clock.Now());
  // Cut by position alone, without looking at the characters: "0930" becomes "09:30:00", but
  // "9:30" also has four characters and becomes "9::30:00", which ParseTime refuses later.
  if (typed.size() == 4) return typed.substr(0, 2) + ":" + typed.substr(2, 2) + ":00";
  if (typed.size() == 6)
    return typed.substr(0, 2) + ":" + typed.substr(2, 2) + ":" + typed.substr(4, 2);
  return typed;
}

// Both characters must be digits, so a blank or a sign, as in " 5" or "+5", gives no number rather
// than 5.
std::optional<int> TwoDigitNumber(std::string_view digits) {
  if (digits.size() != 2 || digits[0] < '0' || digits[0] > '9' || digits[1] < '0' ||
      digits[1] > '9')
    return {};
  return (digits[0] - '0') * 10 + (digits[1] - '0');
}

struct Hms {
  int hour, minute, second;
};
// Only "HH:MM:SS" within the day names a time; anything else ("9::30:00") is refused
// as the system refuses it.
std::optional<Hms> ParseTime(const std::string& t) {
  if (t.size() != 8 || t[2] != ':' || t[5] != ':') return {};
  auto h = TwoDigitNumber(t.substr(0, 2)), m = TwoDigitNumber(t.substr(3, 2)),
       s = TwoDigitNumber(t.substr(6, 2));
  if (!h || !m || !s || *h > 23 || *m > 59 || *s > 59) return {};
  return Hms{*h, *m, *s};
}

// Pre: date passed InputDate in this format. The century follows CheckDate's window.
bool SetSystemClock(Reconfig& rc, const std::string& date, const std::string& time,
                    std::string_view format) {
  const auto hms = ParseTime(time);
  // The length check makes the fixed positions below valid. The separators at positions 2 and 5
  // are not looked at here; that is left to the precondition.
  if (!hms || date.size() != 8) return false;
  const auto first = TwoDigitNumber(date.substr(0, 2)), second = TwoDigitNumber(date.substr(3, 2)),
             third = TwoDigitNumber(date.substr(6, 2));
  if (!first || !second || !third) return false;
  const int a = *first, b = *second, c = *third;
  // Month first is the starting assumption, and the two other formats reassign the parts. With
  // "DD/MM/YY", "25/12/94" gives a = 25, b = 12, c = 94, hence day 25, month 12, year 94.
  int day = b, month = a, year = c;
  if (format == "DD/MM/YY") {
    day = a;
    month = b;
  } else if (format == "YY/MM/DD") {
    year = a;
    month = b;
    day = c;
  }
  // Checked before the clock is touched, so a refused date changes neither date nor time.
  if (CheckDate(month, day, year) != 0) return false;
  Clock& clock = rc.machine.clock;
  // The time is tried only once the date has been accepted; false means that one of the two did
  // not go through.
  return clock.SetDate(year, month, day) && clock.SetTime(hms->hour, hms->minute, hms->second);
}

void DrawFrame(Reconfig& rc) {
  DrawBox(rc, 5, 16, 15, 64, kFrame, attr::White);
  // The CP437 tees 204 and 185 at the ends of the double line let the bar join the sides of the
  // box. With the 46 between them it is 48 wide.
  const std::string bar = char(204) + std::string(46, char(205)) + char(185);
  FastPrint(rc, bar, 9, 16, kFrame);
  FastPrint(rc, bar, 12, 16, kFrame);
  FastPrint(rc, "[Esc=Exit]", 15, 19, kFrame);
  ShowText(rc, "(Must Match Your System 'COUNTRY' Setting)", 6, 0, attr::Yellow);
  ShowText(rc, "1> MM/DD/YY   2> DD/MM/YY    3> YY/MM/DD", 7, 0, attr::White);
}

// The steps run in this order when nothing is refused. Up goes back from ClockFormat to
// DateFormat, from EditDate to ClockFormat and from Time to EditDate. Date prepares the default
// and the prompt, while EditDate just runs the field, so going back from Time does not read the
// clock for a new default.
enum class Step { DateFormat, ClockFormat, Date, EditDate, Time, SetClock, Leave };

// Asks one of the two format questions. Returns the digit chosen ('\r' replaced by
// enterMeans) or 0 with LastKey telling why the question ended.
char AskFormat(Reconfig& rc, int row, const char* prompt, const char* allowed, char enterMeans,
               bool upReturns) {
  for (;;) {
    ShowText(rc, prompt, row, 0, attr::White, 1);
    // Copied before GetChoice waits for the key, because the chosen digit is printed afterwards at
    // the place where the prompt left the cursor.
    const CursorState at = rc.console().Cursor();
    GetChoice(rc, allowed);
    if (rc.LastKey == lastkey::Accepted) {
      const char digit = rc.Answer[0] == '\r' ? enterMeans : rc.Answer[0];
      FastPrint(rc, std::string(1, digit), at.row, at.col, attr::Yellow);
      return digit;
    }
    // Keys that neither answer nor leave get a beep and the prompt again. For the date format that
    // includes Up, as there is no earlier question.
    if (LeavesScreen(rc.LastKey) || (upReturns && rc.LastKey == lastkey::Up)) return 0;
    BeepShort(rc);
  }
}

}  // namespace

// Both formats go into the settings as soon as they are answered, so leaving at a later step keeps
// them even though the clock is not set.
void TimeDateFormats(Reconfig& rc) {
  DrawFrame(rc);
  Clock& clock = rc.machine.clock;
  std::string defaultDate, date, time;
  Step step = Step::DateFormat;
  while (step != Step::Leave) {
    switch (step) {
      case Step::DateFormat: {
        const char d =
            AskFormat(rc, 8, "Enter A NUMBER For Your Date Format: ", "123\r", '1', false);
        if (d == 0) return;
        // AskFormat has already turned Enter into '1', so d is '1' to '3' and the index 0 to 2;
        // '2' picks kDateFormats[1].
        rc.Settings[kDateFormatEntry] = std::string(kDateFormats[size_t(d - '1')]);
        step = Step::ClockFormat;
        break;
      }
      case Step::ClockFormat: {
        ShowText(rc, "1> 12 Hour Clock   2> 24 Hour Clock", 10, 0, attr::White);
        const char d =
            AskFormat(rc, 11, "Enter A NUMBER For Your Clock Format: ", "12\r", '2', true);
        if (d == 0) {
          // A 0 stands for Up as well as for the leaving keys, and only LastKey tells them apart.
          if (rc.LastKey != lastkey::Up) return;
          step = Step::DateFormat;
          break;
        }
        rc.Settings[kClockFormatEntry] = d == '1' ? "12" : "24";
        step = Step::Date;
        break;
      }
      case Step::Date:
        // Entry 62 holds one of the formats: the step before has just set it.
        defaultDate = DateText(clock.Now(), rc.Settings[kDateFormatEntry]);
        ShowText(rc, "Enter Today's Date: " + rc.Settings[kDateFormatEntry], 13, 0, attr::White, 1);
        date = defaultDate;
        step = Step::EditDate;
        break;
      case Step::EditDate:
        InputDate(rc, date, 13, 46, attr::Yellow, rc.Settings[kDateFormatEntry]);
        // An invalid date goes back through Date, which takes a new default from the clock and
        // draws the prompt again.
        if (rc.LastKey == lastkey::DateInvalid) {
          step = Step::Date;
        } else if (rc.LastKey == lastkey::Esc) {
          return;
        } else if (rc.LastKey == lastkey::Up) {
          step = Step::ClockFormat;
        } else if (rc.LastKey == lastkey::DateValid) {
          ShowText(rc, "Enter Current Time: HH:MM:SS", 14, 0, attr::White);
          step = Step::Time;
        } else {
          date = defaultDate;  // F1, F10 and the rest only start the date again
        }
        break;
      case Step::Time: {
        // Filled from the clock on each pass, so after an entry that was too short the field
        // offers the current time again, not what was typed.
        time = TimeText(clock.Now());
        InputField(rc, time, 8, 14, 46, charclass::Digits | charclass::Punctuation, false,
                   attr::Yellow);
        if (LeavesScreen(rc.LastKey)) return;
        // The date typed before is dropped here, and its field starts again from the default.
        if (rc.LastKey == lastkey::Up) {
          date = defaultDate;
          step = Step::EditDate;
          break;
        }
        const std::string normal = NormalisedTime(time, clock);
        if (normal != time) {
          time = normal;
          FastPrint(rc, time, 14, 46, attr::Yellow);
        }
        // Length is all that is tested here: "930" gets a beep and a new try, while "25:00:00"
        // goes on to SetClock and is refused there by ParseTime.
        if (time.size() < 8)
          BeepShort(rc);
        else
          step = Step::SetClock;
        break;
      }
      case Step::SetClock:
        DrawBox(rc, 5, 16, 18, 65, kFrame, attr::White);
        ShowText(rc, "RESETTING THE SYSTEM DATE & TIME", 7, 0, attr::White);
        ShowText(rc, "NEW VALUES BEING SET", 9, 0, attr::White);
        ShowText(rc, "DATE: " + date, 11, 0, attr::Yellow);
        ShowText(rc, "TIME: " + time, 12, 0, attr::Yellow);
        // The format is the one the date was typed in, since changing it means passing through the
        // date field again.
        if (!SetSystemClock(rc, date, time, rc.Settings[kDateFormatEntry])) {
          BeepError(rc);
          // The message holds because entry 62 was set in the first step. The answer is not used:
          // the screen is left after yes and no alike.
          AskYesNoBox(rc, "UNABLE TO RESET SYSTEM DATE - But The Date Format Has Been Reset:", 14);
        }
        step = Step::Leave;
        break;
      case Step::Leave: break;
    }
  }
}

}  // namespace karv
