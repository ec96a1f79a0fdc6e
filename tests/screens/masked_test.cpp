// The template field editor and the date entry on the fake machine.
#include "common/ui/masked.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/fake/fake_machine.h"
#include "tests/support/tones.h"

namespace karv {
namespace {

using test::Tones;
// A refused key sounds these two tones in this order, so n refusals leave 2n entries in the
// speaker's list.
const Tones kRefusal = {{896, 2}, {752, 1}};
constexpr int kRow = 5, kCol = 10;

TEST(MaskedText, ReplaceAndStrip) {
  std::string s = "# #/##";
  ReplaceChars(s, "#x", "0y");
  EXPECT_EQ(s, "0 0/00");
  ReplaceChars(s, "", "z");  // nothing to replace
  EXPECT_EQ(s, "0 0/00");

  struct Case {
    std::string text, set, kept;
  } cases[] = {
      {"12/25/95", "/ -.,", "122595"},
      {"1 /  /  ", "/ -.,", "1"},
      {"25.12,95", "/ -.,", "251295"},
      {"abc", "", "abc"},
      {"", "/", ""},
      {"///", "/", ""},
  };
  for (auto c : cases) {
    std::string t = c.text;
    // The kept characters move to the front and n is their count: "12/25/95" gives 6 with "122595"
    // in front. What stands after the first n is not to be relied on.
    const int n = StripChars(t, c.set);
    EXPECT_EQ(t.substr(0, n), c.kept) << '"' << c.text << '"';
    EXPECT_EQ(t.size(), c.text.size()) << "the text keeps its length";
  }
}

// fm comes first because ui is built on its machine. Positions in the field count from 1, so in
// the date template the slashes are 3 and 6 and the digits 1, 2, 4, 5, 7 and 8.
class Masked : public ::testing::Test {
 protected:
  FakeMachine fm;
  UiContext ui{fm.machine};
  FakeConsole& con = fm.console;

  struct Result {
    std::string text, data;
    int length = 0, exit = 0;
  };

  // Edits text at (kRow, kCol) with the options every field of the program uses.
  Result Edit(std::string text, int length, int start, std::string_view script,
              std::string_view tmpl = kDateTemplate, int mask = charclass::Digits,
              bool mustFill = false) {
    SetEditOptions(ui, "-", true, true, true, false);
    SetEditStart(ui, start, false);
    // EditMasked has no position among its arguments and edits where the cursor stands, so the
    // cursor is set before each call.
    con.Cursor().row = kRow;
    con.Cursor().col = kCol;
    con.Type(script);
    // The dots mark data bytes the editor has not written.
    Result r{std::move(text), std::string(8, '.'), length, 0};
    r.exit =
        EditMasked(ui, r.text, r.length, tmpl, r.data, mask, mustFill, attr::White, attr::Yellow);
    return r;
  }
  // Edits until the script runs dry, to look at the field in mid-edit.
  void EditUntilDry(std::string text, int length, int start, std::string_view script) {
    EXPECT_THROW(Edit(std::move(text), length, start, script), KeysExhausted);
  }
  std::string Field() const { return con.Text(kRow, kCol, 8); }
  int CursorPos() const { return con.Cursor().col - kCol + 1; }
};

TEST_F(Masked, TypingSkipsTheSlashesAndReturnsTextAndData) {
  const Result d = Edit("        ", 0, 0, "1225{Enter}");
  EXPECT_EQ(d.exit, 13);
  EXPECT_EQ(d.text, "12/25/  ");
  EXPECT_EQ(d.data, "1225  ..");  // written over the first six characters only
  // Four digits were typed, but with this template the length comes back as all eight positions.
  EXPECT_EQ(d.length, 8);
  EXPECT_EQ(Field(), "12/25/  ");
  EXPECT_EQ(con.Attr(kRow, kCol + 2), attr::White);  // fixed positions
  EXPECT_EQ(con.Attr(kRow, kCol + 3), attr::Yellow);
}

TEST_F(Masked, DrawsFillAfterTheDataAndBlanksInsideIt) {
  EditUntilDry("12/25   ", 5, 6, "");
  EXPECT_EQ(Field(), "12/25/--");
  EXPECT_EQ(CursorPos(), 7);  // start 6 is a slash: the next editable position
  EXPECT_TRUE(con.Cursor().visible);
  EXPECT_EQ(con.Cursor().startLine, 3);  // overwrite: the lower half of the cell
  EXPECT_EQ(con.Cursor().endLine, 7);

  // On an empty field Right may pass the first position; typing there leaves a hole.
  EditUntilDry("        ", 0, 0, "{Right}5{Ins}");
  // The hole shows as FF, not as the fill character, because data follows it. The literal is split
  // because the 5 is a hex digit and would be read as part of the escape.
  EXPECT_EQ(Field(),
            "\xFF"
            "5/--/--");
  EXPECT_EQ(con.Cursor().startLine, 0);  // insert: the full cell
}

// The digits behave as one row that flows over the slashes. Backspace at position 4 takes the
// digit at 2, so 122595 becomes 12595 and is laid out again as 12/59/5, with the cursor on 2.
TEST_F(Masked, KeysOnTheDateField) {
  struct Case {
    const char* name;
    std::string text;
    int length, start;
    const char* script;
    std::string result;
    int cursorBeforeEnter;  // where the cursor stands just before Enter
  } cases[] = {
      {"backspace at the first position", "12/25/95", 8, 1, "{Backspace}", "12/25/95", 1},
      {"backspace joins", "12/25/95", 8, 4, "{Backspace}", "12/59/5 ", 2},
      {"del on an empty position", "12/25   ", 5, 7, "{Del}", "12/25/  ", 7},
      {"del on a filled position", "12/25/95", 8, 1, "{Del}", "22/59/5 ", 1},
      {"ctrl+g deletes too", "12/25/95", 8, 5, "{Ctrl+G}", "12/29/5 ", 5},
      {"right stops after the data", "12      ", 2, 1, "{Right}{Right}{Right}{Right}", "12/  /  ",
       4},
      {"left stops at the first position", "12/25/95", 8, 2, "{Left}{Left}{Ctrl+S}", "12/25/95", 1},
      {"end goes after the data", "12/25   ", 5, 1, "{End}", "12/25/  ", 7},
      {"end on a full field stays on the last", "12/25/95", 8, 1, "{End}", "12/25/95", 8},
      {"home", "12/25/95", 8, 9, "{Home}", "12/25/95", 1},
      {"ctrl+q s and ctrl+q d", "12/25   ", 5, 4, "{Ctrl+Q}s{Ctrl+Q}{Ctrl+D}", "12/25/  ", 7},
      {"ctrl+q uses up any other key", "12/25   ", 5, 1, "{Ctrl+Q}7{Ctrl+Q}{F10}", "12/25/  ", 1},
      {"ctrl+end clears to the data end", "12/25/95", 8, 4, "{CtrlEnd}", "12/  /  ", 4},
      {"ctrl+q y clears too", "12/25   ", 5, 2, "{Ctrl+Q}y", "1 /  /  ", 2},
      {"ctrl+end after the data does nothing", "12/25   ", 5, 7, "{CtrlEnd}", "12/25/  ", 7},
      {"insert shifts the data on", "12/25   ", 5, 4, "{Ins}0", "12/02/5 ", 5},
      {"ctrl+v is insert too", "12      ", 2, 1, "{Ctrl+V}9", "91/2 /  ", 2},
      {"overwrite", "12/25/95", 8, 4, "07", "12/07/95", 7},
      {"letters and blanks are refused", "12      ", 2, 3, "a ", "12/  /  ", 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The script runs twice from the same start: once until it is dry, for the cursor, and once
    // with Enter, for the text.
    EditUntilDry(c.text, c.length, c.start, c.script);
    EXPECT_EQ(CursorPos(), c.cursorBeforeEnter);
    const Result r = Edit(c.text, c.length, c.start, std::string(c.script) + "{Enter}");
    EXPECT_EQ(r.exit, 13);
    EXPECT_EQ(r.text, c.result);
  }
}

TEST_F(Masked, RefusalsSoundTheTwoTones) {
  // Insert with the last position filled.
  Result r = Edit("12/25/95", 8, 4, "{Ins}3{Enter}");
  EXPECT_EQ(r.text, "12/25/95");
  EXPECT_EQ(fm.speaker.tones, kRefusal);

  fm.speaker.tones.clear();
  r = Edit("12      ", 2, 1, "x{Tab}{Enter}");
  EXPECT_EQ(r.text, "12/  /  ");
  EXPECT_EQ(fm.speaker.tones, (Tones{{896, 2}, {752, 1}, {896, 2}, {752, 1}}));

  // A field that must be filled refuses Enter until it is complete.
  fm.speaker.tones.clear();
  // Enter and F1 are both refused while positions 7 and 8 are empty; after 95 the second Enter
  // ends the edit.
  r = Edit("12/25   ", 5, 7, "{Enter}{F1}95{Enter}", kDateTemplate, charclass::Digits, true);
  EXPECT_EQ(r.exit, 13);
  EXPECT_EQ(r.text, "12/25/95");
  EXPECT_EQ(fm.speaker.tones, (Tones{{896, 2}, {752, 1}, {896, 2}, {752, 1}}));
}

TEST_F(Masked, PasteFillsTheEditablePositionsAndLeavesTheFieldOpen) {
  const std::vector<std::pair<int, int>> refusal = {{896, 2}, {752, 1}};
  struct PasteCase {
    const char* paste;
    const char* text;  // after Enter
    bool refused;
  };
  const PasteCase cases[] = {
      {"122595", "12/25/95", false},
      {"12259599", "12/25/95", true},  // beyond the last position: dropped
      {"12a25", "12/25/  ", true},     // a letter in a digit field
      {"12/25", "12/25/  ", true},     // its own slashes are no digits
  };
  for (const PasteCase& c : cases) {
    fm.speaker.tones.clear();
    con.SendPaste(c.paste);
    con.Type("{Enter}");
    const Result r = Edit("        ", 0, 0, "");
    EXPECT_EQ(r.exit, 13) << c.paste;
    EXPECT_EQ(r.text, c.text) << c.paste;
    // A paste with refused characters sounds once, however many were dropped: 12259599 loses two
    // and leaves one pair of tones.
    EXPECT_EQ(fm.speaker.tones, c.refused ? refusal : decltype(refusal){}) << c.paste;
    EXPECT_EQ(con.KeysLeft(), 0u) << c.paste;
  }
}

TEST_F(Masked, ExitKeys) {
  struct Case {
    const char* script;
    int exit;
  } cases[] = {{"{Esc}", 27},     {"{F10}", -68},    {"{F1}", -59},
               {"{Up}", -72},     {"{Down}", -80},   {"{PgUp}", -73},
               {"{Ctrl+R}", -73}, {"{Ctrl+C}", -81}, {"{CtrlHome}", -119}};
  for (auto c : cases) {
    // Start 0 puts the cursor on the first position, so the 5 overwrites the 1 and shows that
    // typed text survives each way out. Esc comes back as its own code, the other keys as negative
    // ones.
    const Result r = Edit("12      ", 2, 0, std::string("5") + c.script);
    EXPECT_EQ(r.exit, c.exit) << c.script;
    EXPECT_EQ(r.text, "52/  /  ") << c.script;
  }
  // With function-key exit off those keys do nothing.
  SetEditOptions(ui, "-", false, true, true, false);
  SetEditStart(ui, 0, false);
  con.Type("{F10}{Ctrl+C}{Up}{Enter}");
  std::string text = "12      ", data = "        ";
  int length = 2;
  EXPECT_EQ(EditMasked(ui, text, length, kDateTemplate, data, 2, false, 15, 14), 13);
  EXPECT_TRUE(fm.speaker.tones.empty());
}

TEST_F(Masked, LeavingPutsTheCursorBackAndShowsTheResult) {
  // The cursor is hidden and of a size of its own, and Ins changes its shape during the edit, so
  // the comparison at the end fails if any part is not put back.
  con.Cursor() = CursorState{kRow, kCol, false, 6, 7};
  SetEditOptions(ui, "-", true, true, true, false);
  SetEditStart(ui, 0, false);
  con.Type("{Ins}1{Enter}");
  std::string text = "#####", data = "     ";
  int length = 0;
  EXPECT_EQ(EditMasked(ui, text, length, "##-##", data, 2, false, 15, 14), 13);
  EXPECT_EQ(text, "10-00");  // empty "#" positions come back as 0
  // Data gets the four editable positions without the dash; its fifth byte keeps the blank it had.
  EXPECT_EQ(data, "1000 ");
  EXPECT_EQ(con.Text(kRow, kCol, 5), "10-00");
  EXPECT_EQ(con.Cursor(), (CursorState{kRow, kCol, false, 6, 7}));
}

// An empty template makes every position editable. The words start at 1, 4 and 7: from 9, after
// the end, CtrlLeft goes to 7 and the X overwrites the e. Ctrl+A and Ctrl+F move as CtrlLeft and
// CtrlRight do, so the last case goes from 4 to 1, to 4, to 7.
TEST_F(Masked, FreeTemplateAndWordMoves) {
  struct Case {
    int start;
    const char* script;
    const char* text;
  } cases[] = {
      {9, "{CtrlLeft}X", "ab cd Xf"},            // to the start of the word
      {9, "{CtrlLeft}{CtrlLeft}X", "ab Xd ef"},  // over the blank to the previous word
      {1, "{CtrlRight}X", "ab Xd ef"},
      {7, "{CtrlRight}X", "ab cd Xf"},  // no blank before the end: stays
      {4, "{Ctrl+A}{Ctrl+F}{Ctrl+F}X", "ab cd Xf"},
  };
  for (auto c : cases) {
    const Result r =
        Edit("ab cd ef", 8, c.start, std::string(c.script) + "{Enter}", "", charclass::All);
    EXPECT_EQ(r.text, c.text) << c.script;
    EXPECT_EQ(r.length, 8) << c.script;
  }
  // With a free template length counts the filled positions.
  const Result r = Edit("abc   ", 0, 0, "xy{Enter}", "", charclass::All);
  // The length of 0 handed in says that none of abc is data, so no c is left behind xy.
  EXPECT_EQ(r.text, "xy    ");
  EXPECT_EQ(r.length, 2);
  EXPECT_EQ(r.data.substr(0, 6), "xy    ");
}

TEST_F(Masked, TemplateWithoutEditablePositionsReturnsAtOnce) {
  std::string text = "ab", data = "..";
  int length = 2;
  EXPECT_EQ(EditMasked(ui, text, length, "--", data, -1, false, 15, 14), 0);
  EXPECT_EQ(text, "ab");
  EXPECT_EQ(data, "..");
  EXPECT_EQ(con.KeysLeft(), 0u);
}

// InputDate tells its outcome in ui.LastKey: 0 for a valid date, 1 for one refused as invalid once
// the box is answered, 13 for Enter on an empty field, and a negative code for the keys that
// leave, Esc included.
class DateEntry : public Masked {
 protected:
  std::string Enter(std::string date, std::string_view script,
                    std::string_view format = "MM/DD/YY") {
    con.Type(script);
    InputDate(ui, date, kRow, kCol, attr::Yellow, format);
    return date;
  }
};

TEST_F(DateEntry, EmptyFieldTakesSixDigitsAndEndsByItself) {
  EXPECT_THROW(Enter("", ""), KeysExhausted);
  EXPECT_EQ(Field(), "--/--/--");
  EXPECT_EQ(CursorPos(), 1);
  EXPECT_EQ(con.Attr(kRow, kCol + 2), attr::Yellow);

  EXPECT_EQ(Enter("", "122595"), "12/25/95");
  EXPECT_EQ(ui.LastKey, 0);
  EXPECT_EQ(Field(), "12/25/95");
  EXPECT_TRUE(fm.speaker.tones.empty());
}

TEST_F(DateEntry, StoredEmptyDateIsOfferedEmpty) {
  EXPECT_THROW(Enter(std::string(kEmptyDate), ""), KeysExhausted);
  EXPECT_EQ(Field(), "--/--/--");
  // Enter on an empty field raises no question box and returns an empty string.
  EXPECT_EQ(Enter(std::string(kEmptyDate), "{Enter}"), "");
  EXPECT_EQ(ui.LastKey, 13);
}

TEST_F(DateEntry, IncompleteDateIsInvalid) {
  EXPECT_THROW(Enter("", "1225{Enter}"), KeysExhausted);  // the question box waits
  EXPECT_EQ(con.Text(7, 47, 15), " INVALID DATE: ");
  EXPECT_EQ(con.At(6, 45).ch, 201);
  EXPECT_EQ(con.At(6, 64).ch, 187);
  EXPECT_EQ(fm.speaker.tones, (Tones{{100, 1}}));

  con.Clear(attr::WhiteOnBlue);
  const ScreenCells before = con.Cells();
  // The blank year is cut off with its slash here, while the exit keys below return the date with
  // its blanks.
  EXPECT_EQ(Enter("", "1225{Enter}Y"), "12/25");
  EXPECT_EQ(ui.LastKey, 1);
  EXPECT_EQ(con.Text(7, 45, 20), std::string(20, ' '));  // the box is gone
  // Cells count from 0 in one row after the other: row 7, column 45 is 6 x 80 + 44 = 524.
  EXPECT_EQ(con.Attr(7, 45), before[6 * 80 + 44].attr);
}

// Months 13 and 99 pass without box or tone, so a caller must look at LastKey before it uses the
// date.
TEST_F(DateEntry, ExitKeysEndWithoutChecking) {
  struct Case {
    const char* script;
    int lastKey;
    const char* date;
  } cases[] = {{"13{Esc}", -27, "13/  /  "},
               {"1{F1}", -59, "1 /  /  "},
               {"99{F10}", -68, "99/  /  "},
               {"{Up}", -72, "  /  /  "}};
  for (auto c : cases) {
    EXPECT_EQ(Enter("", c.script), c.date) << c.script;
    EXPECT_EQ(ui.LastKey, c.lastKey) << c.script;
  }
  EXPECT_TRUE(fm.speaker.tones.empty());
  EXPECT_EQ(con.KeysLeft(), 0u);
}

// The format decides which pair is the month: 022900 is 29 February in MM/DD/YY but month 29 in
// DD/MM/YY. Year 00 counts as a leap year, 99 does not.
TEST_F(DateEntry, ReadInTheOrderOfTheDateFormat) {
  struct Case {
    const char* format;
    const char* typed;
    int lastKey;
  } cases[] = {
      {"MM/DD/YY", "022900", 0}, {"DD/MM/YY", "022900", 1}, {"DD/MM/YY", "251295", 0},
      {"YY/MM/DD", "951225", 0}, {"YY/MM/DD", "952512", 1}, {"MM/DD/YY", "022999", 1},
      {"MM/DD/YY", "043195", 1}, {"MM/DD/YY", "123149", 0}, {"MM/DD/YY", "251295", 1},
  };
  for (auto c : cases) {
    const std::string typed = c.typed;
    const std::string shown =
        typed.substr(0, 2) + "/" + typed.substr(2, 2) + "/" + typed.substr(4, 2);
    // The box of an invalid date takes the Y; a valid date leaves it unread.
    EXPECT_EQ(Enter("", typed + "Y", c.format), shown) << c.format << " " << c.typed;
    EXPECT_EQ(ui.LastKey, c.lastKey) << c.format << " " << c.typed;
    EXPECT_EQ(con.KeysLeft(), c.lastKey == 0 ? 1u : 0u) << c.format << " " << c.typed;
    // A Y left by a valid date would be the first key of the next entry.
    con.FlushKeyboard();
  }
}

TEST_F(DateEntry, EditingAStoredDate) {
  // The cursor starts after the date: one digit overwrites the last and ends the entry.
  EXPECT_EQ(Enter("12/25/95", "6"), "12/25/96");
  EXPECT_EQ(ui.LastKey, 0);
  // After 01 the cursor is still inside the date, so this entry needs Enter to end, and LastKey is
  // 0 all the same.
  EXPECT_EQ(Enter("12/25/95", "{Home}01{Enter}"), "01/25/95");
  EXPECT_EQ(ui.LastKey, 0);
}

}  // namespace
}  // namespace karv
