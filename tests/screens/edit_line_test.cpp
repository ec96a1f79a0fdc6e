// The single-line field editor on the fake machine: keys in; value, exit code, beeps,
// screen cells and cursor out.
#include <gtest/gtest.h>

#include <string>

#include "common/ui/ui.h"
#include "platform/fake/fake_machine.h"

namespace karv {
namespace {

// The InputField tests pass this position in the call. The tests that call EditLine directly pass
// none: the field starts wherever the cursor stands.
constexpr int kRow = 5, kCol = 10;

// gtest builds a new fixture for each test, so screen, queued keys, beeps and edit options start
// afresh. The table tests go further and make a machine for each row, leaving the fixture's own
// one unused.
class EditLineTest : public ::testing::Test {
 protected:
  // Must stay the first member: ui and con are initialised from it, and C++ initialises members in
  // the order they are declared.
  FakeMachine fm;
  UiContext ui{fm.machine};
  FakeConsole& con = fm.console;

  // InputField at (kRow, kCol) in yellow, run to its exit key.
  std::string Input(std::string value, int width, std::string_view keys,
                    int mask = charclass::All) {
    // Adds to whatever a test has queued already, so a test may prepare special keys first and
    // then pass an empty script. The queue as a whole must hold a key that ends the field, or the
    // fake console throws KeysExhausted.
    con.Type(keys);
    // The field edits the string it is given in place; value is this helper's own copy, which is
    // then returned.
    InputField(ui, value, width, kRow, kCol, mask, false, attr::Yellow);
    EXPECT_EQ(con.KeysLeft(), 0u) << "the field ended before the last key";
    return value;
  }

  // InputField whose keys run out mid-edit: the cursor as the editor last drew it.
  CursorState Pending(std::string value, int width, std::string_view keys) {
    con.Type(keys);
    // The throw leaves InputField in the middle of the edit, so its normal leaving steps (blanking
    // the fill, hiding the cursor again) do not show and the screen can be checked as it looks
    // during editing.
    EXPECT_THROW(InputField(ui, value, width, kRow, kCol, charclass::All, false, attr::Yellow),
                 KeysExhausted);
    return con.Cursor();
  }
};

// One row of the key table. Rows are positional, so a new member belongs at the end with a
// default, as mask has, or the existing rows would shift.
struct InputCase {
  const char* what;
  const char* value;
  // Text takes positions 1 to width, but the cursor may stand at width + 1. With "ab" in width 4
  // it starts at 3; three Rights take it to 4, then 5, where it stays, and a typed x is refused
  // with one bell.
  int width;
  // The mode on entry. It decides whether a typed character shifts the rest: at Home in "abc", x
  // gives "xabc" with insert on and "xbc" with it off.
  bool insert;
  const char* keys;
  // Trailing spaces are trimmed from the result, so "ab  " comes back as "ab", while spaces inside
  // stay, as in "ab  x".
  const char* expected;
  // 13 for Enter and negative for the other exits: an extended key gives its scan code negated, so
  // F10 (68) gives -68. Esc gives -27 here, although EditLine itself returns 27.
  int lastKey;
  // One bell for each refused character: "1a 2" under mask 2 loses the a and the space, which
  // makes 2.
  int bells;
  // Classes are bits that can be combined: 2 takes digits, and 6 takes digits and punctuation but
  // still no space.
  int mask = charclass::All;
};

// clang-format off
const InputCase kInputCases[] = {
    {"enter gives the value alone", "ab  ", 10, false, "{Enter}", "ab", 13, 0},
    {"esc keeps the edits", "ab", 10, false, "c{Esc}", "abc", -27, 0},
    {"F10", "ab", 10, false, "{F10}", "ab", -68, 0},
    {"F1", "ab", 10, false, "{F1}", "ab", -59, 0},
    {"Up", "ab", 10, false, "{Up}", "ab", -72, 0},
    {"Down", "ab", 10, false, "{Down}", "ab", -80, 0},
    {"PgUp", "ab", 10, false, "{PgUp}", "ab", -73, 0},
    {"PgDn", "ab", 10, false, "{PgDn}", "ab", -81, 0},
    {"Ctrl+R is PgUp", "ab", 10, false, "{Ctrl+R}", "ab", -73, 0},
    {"Ctrl+C is PgDn", "ab", 10, false, "{Ctrl+C}", "ab", -81, 0},
    {"Ctrl+Q R", "ab", 10, false, "{Ctrl+Q}R", "ab", -132, 0},
    {"Ctrl+Q r", "ab", 10, false, "{Ctrl+Q}r", "ab", -132, 0},
    {"Ctrl+Q Ctrl+R", "ab", 10, false, "{Ctrl+Q}{Ctrl+R}", "ab", -132, 0},
    {"Ctrl+Q C", "ab", 10, false, "{Ctrl+Q}c", "ab", -118, 0},
    {"Ctrl+Q Ctrl+C", "ab", 10, false, "{Ctrl+Q}{Ctrl+C}", "ab", -118, 0},
    {"Ctrl+PgUp", "ab", 10, false, "{CtrlPgUp}", "ab", -132, 0},
    {"Tab and other control keys do nothing", "ab", 10, false,
     "{Tab}{Ctrl+B}{Ctrl+Z}{Enter}", "ab", 13, 0},
    {"Ctrl+Q then an extended key only uses up the prefix", "ab", 10, true,
     "{Ctrl+Q}{F10}{Ctrl+Q}{Home}X{Enter}", "abX", 13, 0},
    {"Ctrl+Q then another letter: ignored, not typed", "ab", 10, true,
     "{Ctrl+Q}zX{Enter}", "abX", 13, 0},
    {"Ctrl+Q S and D: start and end", "ab", 10, true,
     "{Ctrl+Q}sX{Ctrl+Q}{Ctrl+D}Y{Enter}", "XabY", 13, 0},

    {"full field refuses in overwrite", "abc", 3, false, "{Home}x{Enter}", "abc", 13, 1},
    {"full field refuses in insert", "abc", 3, true, "{Home}x{End}y{Enter}", "abc", 13, 2},
    {"typing past the end pads with spaces", "ab", 10, false, "{Right}{Right}x{Enter}",
     "ab  x", 13, 0},
    {"typing at the last position", "ab", 4, false, "{Right}x{Enter}", "ab x", 13, 0},
    {"Right stops at W + 1 where typing is refused", "ab", 4, false,
     "{Right}{Right}{Right}x{Enter}", "ab", 13, 1},
    {"mask 2 refuses letters and space", "", 10, false, "1a 2{Enter}", "12", 13, 2, 2},
    {"mask 6 takes digits and punctuation", "", 10, false, "1.,:- 9x{Enter}", "1.,:-9", 13, 2, 6},
    {"high characters typed", "ab", 10, false, "\xF4\x9c{Enter}", "ab\xF4\x9c", 13, 0},

    {"insert before the cursor", "abc", 10, true, "{Home}x{Enter}", "xabc", 13, 0},
    {"overwrite replaces, then appends", "abc", 10, false, "{Home}{Right}xyz{Enter}", "axyz", 13, 0},
    {"Ctrl+V switches to insert", "abc", 10, false, "{Home}{Ctrl+V}x{Enter}", "xabc", 13, 0},
    {"Ins switches to overwrite", "abc", 10, true, "{Home}{Ins}x{Enter}", "xbc", 13, 0},
    {"Home, End, Left at the start", "abc", 10, true, "{Home}{Left}X{End}Y{Enter}", "XabcY", 13, 0},
    {"Ctrl+S and Ctrl+D move", "abc", 10, true, "{Ctrl+S}X{Home}{Ctrl+D}Y{Enter}", "aYbXc", 13, 0},

    {"Del", "abc", 10, false, "{Home}{Del}{Enter}", "bc", 13, 0},
    {"Ctrl+G", "abc", 10, false, "{Home}{Ctrl+G}{Enter}", "bc", 13, 0},
    {"Del after the text", "abc", 10, false, "{Del}{Enter}", "abc", 13, 0},
    {"Backspace at position 1", "abc", 10, false, "{Home}{Backspace}{Enter}", "abc", 13, 0},
    {"Backspace at the end and inside", "abcd", 10, false, "{Backspace}{Left}{Backspace}{Enter}",
     "ac", 13, 0},
    {"Ctrl+End cuts at the cursor", "abcdef", 10, false, "{Home}{Right}{Right}{CtrlEnd}{Enter}",
     "ab", 13, 0},
    {"Ctrl+Q Y", "abcdef", 10, false, "{Home}{Right}{Ctrl+Q}y{Enter}", "a", 13, 0},
    {"Ctrl+Q Ctrl+Y", "abcdef", 10, false, "{Home}{Ctrl+Q}{Ctrl+Y}{Enter}", "", 13, 0},
    {"Ctrl+End after the text", "abc", 10, false, "{CtrlEnd}{Enter}", "abc", 13, 0},
    {"Ctrl+T deletes a word, then the spaces", "ab   cd", 10, false,
     "{Home}{Ctrl+T}{Enter}", "   cd", 13, 0},
    {"Ctrl+T twice", "ab   cd", 10, false, "{Home}{Ctrl+T}{Ctrl+T}{Enter}", "cd", 13, 0},
    {"Ctrl+T from inside a word", "ab cd", 10, false, "{Home}{Right}{Ctrl+T}{Enter}", "a cd", 13, 0},
    {"Ctrl+T after the text", "ab", 10, false, "{Ctrl+T}{Enter}", "ab", 13, 0},

    // Word moves, shown by where an inserted X lands.
    {"Ctrl+Right to the next word", "ab cd", 10, true, "{Home}{CtrlRight}X{Enter}", "ab Xcd", 13, 0},
    {"Ctrl+Right stops on the last character", "ab cd", 10, true,
     "{Home}{CtrlRight}{CtrlRight}{CtrlRight}X{Enter}", "ab cXd", 13, 0},
    {"Ctrl+F", "ab cd", 10, true, "{Home}{Ctrl+F}X{Enter}", "ab Xcd", 13, 0},
    {"Ctrl+Left from the end", "ab cd", 10, true, "{CtrlLeft}X{Enter}", "ab Xcd", 13, 0},
    {"Ctrl+Left from a word start to the previous word", "ab   cd", 10, true,
     "{Left}{Left}{CtrlLeft}X{Enter}", "Xab   cd", 13, 0},
    {"Ctrl+A", "ab cd", 10, true, "{Left}{Left}{Ctrl+A}X{Enter}", "Xab cd", 13, 0},
    {"Ctrl+Left at position 1", "ab cd", 10, true, "{Home}{CtrlLeft}X{Enter}", "Xab cd", 13, 0},
    {"Ctrl+Left past the text end", "ab", 10, true, "{Right}{Right}{Right}{CtrlLeft}X{Enter}",
     "Xab", 13, 0},
};
// clang-format on

TEST_F(EditLineTest, InputFieldKeys) {
  // The expectations carry the row's text and do not stop the loop, so one run reports every row
  // that fails.
  for (const InputCase& c : kInputCases) {
    // The insert toggle, bell count and unread keys live in the machine; a shared one would let a
    // row change the outcome of the next.
    FakeMachine fresh;
    UiContext fui{fresh.machine};
    // Set before the field opens, because Ins and Ctrl+V among the keys flip the mode from this
    // starting value.
    fresh.console.Toggles().insert = c.insert;
    fresh.console.Type(c.keys);
    std::string value = c.value;
    InputField(fui, value, c.width, kRow, kCol, c.mask, false, attr::Yellow);
    EXPECT_EQ(value, c.expected) << c.what;
    EXPECT_EQ(fui.LastKey, c.lastKey) << c.what;
    // The speaker counts bells apart from tones. Refused typing rings the bell; a tone is what a
    // refused paste or an unmappable character gives, so none may appear here.
    EXPECT_EQ(fresh.speaker.bells, c.bells) << c.what;
    EXPECT_TRUE(fresh.speaker.tones.empty()) << c.what;
    // A key left over would mean that an earlier key ended the field, which the value alone might
    // not reveal.
    EXPECT_EQ(fresh.console.KeysLeft(), 0u) << c.what;
  }
}

// A paste goes into the field being edited only, as far as the field takes it; the
// field stays open, and what it could not take costs one beep.
TEST_F(EditLineTest, PasteIsTypedIntoTheFieldOnly) {
  struct PasteCase {
    const char* what;
    const char* value;
    int width;
    bool insert;
    int mask;
    const char* before;
    const char* paste;
    // Tells the fake console that characters were dropped before the paste reached the field. That
    // alone costs a beep: "x" fits a field of 10 and is taken, yet one bell is expected.
    bool lost;
    const char* expected;
    // Counted once for the whole paste, unlike typing: "1a2 b3" in a digits field loses a, the
    // space and b but rings once.
    int bells;
  };
  // clang-format off
  const PasteCase cases[] = {
      {"typed at the cursor", "ab", 10, true, charclass::All, "{Home}", "XY", false, "XYab", 0},
      {"overwrite mode replaces", "abcd", 10, false, charclass::All, "{Home}", "XY", false, "XYcd", 0},
      {"cut at the width with one beep", "ab", 6, true, charclass::All, "", "1234567890", false,
       "ab1234", 1},
      {"blanks from line breaks are text", "", 20, true, charclass::All, "", "one two", false,
       "one two", 0},
      {"refused characters are left out, one beep for all", "", 10, true, charclass::Digits, "",
       "1a2 b3", false, "123", 1},
      {"a paste that lost characters on the way beeps", "", 10, true, charclass::All, "", "x",
       true, "x", 1},
      {"a full field takes none of it", "abc", 3, true, charclass::All, "", "xyz", false, "abc", 1},
  };
  // clang-format on
  for (const PasteCase& c : cases) {
    FakeMachine fresh;
    UiContext fui{fresh.machine};
    fresh.console.Toggles().insert = c.insert;
    fresh.console.Type(c.before);
    // Queued between the two Type calls so that the cursor keys act first and Enter comes after
    // the paste.
    fresh.console.SendPaste(c.paste, c.lost);
    fresh.console.Type("{Enter}");  // the paste never ends the field itself
    std::string value = c.value;
    InputField(fui, value, c.width, kRow, kCol, c.mask, false, attr::Yellow);
    // For the cut case, "ab" in width 6 has room for four more, so "1234567890" leaves "ab1234"
    // and the other six characters share one bell.
    EXPECT_EQ(value, c.expected) << c.what;
    EXPECT_EQ(fui.LastKey, 13) << c.what;
    EXPECT_EQ(fresh.speaker.bells, c.bells) << c.what;
    EXPECT_EQ(fresh.console.KeysLeft(), 0u) << c.what;
  }
}

// The pasted "14" would pass both the width of 2 and the digits mask, so its absence shows that
// Pastes::Refused dropped it. The typed 7 is still taken, so the field stays usable afterwards.
TEST_F(EditLineTest, MenuSelectionFieldDropsAPasteWhole) {
  con.SendPaste("14");
  con.Type("7{Enter}");
  std::string value;
  InputField(ui, value, 2, kRow, kCol, charclass::Digits, false, attr::White, Pastes::Refused);
  EXPECT_EQ(value, "7");
  // Dropping the whole paste sounds one tone, where a paste that is partly taken rings the bell.
  EXPECT_EQ(fm.speaker.tones, (std::vector<std::pair<int, int>>{{100, 1}}));
  EXPECT_EQ(fm.speaker.bells, 0);
}

TEST_F(EditLineTest, PasteThatFillsAnAutoExitFieldLeavesItOpen) {
  // Start 0 puts the cursor after the text, and true turns on the exit that fires when the field
  // fills.
  SetEditStart(ui, 0, true);
  // EditLine takes the field's width from the size of the string, so three spaces make an empty
  // field of three.
  std::string text = "   ";
  int length = 0;
  // The same three letters typed would end the field with 13. Pasted they must not, or the
  // Backspace and Esc behind them would stay unread.
  con.SendPaste("abc");
  con.Type("{Backspace}{Esc}");
  EXPECT_EQ(EditLine(ui, text, length, charclass::All, false, attr::White), 27);
  // EditLine keeps the string at full width, so the deleted c leaves a space; InputField is the
  // one that trims.
  EXPECT_EQ(text, "ab ");
}

// The key without a code page form comes first in the queue and is dropped with a tone, leaving
// the field open for the "a" that follows.
TEST_F(EditLineTest, CharacterWithoutACodePageFormSoundsTheRefusal) {
  con.TypeUnmappable();
  con.Type("a{Enter}");
  // Adds no keys of its own: the two calls above have queued what this field reads.
  EXPECT_EQ(Input("", 5, ""), "a");
  EXPECT_EQ(fm.speaker.tones, (std::vector<std::pair<int, int>>{{100, 1}}));
}

TEST_F(EditLineTest, InputFieldDrawsTheFieldAndClearsItOnLeaving) {
  // A background unlike the field's colour makes it visible if the field paints beyond its ten
  // cells.
  con.Clear(attr::WhiteOnBlue);
  // Hidden, elsewhere and with an odd shape, so that a change of the cursor during the edit and
  // its return afterwards can both be told apart.
  con.Cursor() = CursorState{1, 1, false, 0, 0};
  const CursorState during = Pending("ab  ", 10, "");
  // The value's trailing spaces do not count as text: the fill starts right after "ab", not after
  // the fourth character.
  EXPECT_EQ(con.Text(kRow, kCol, 10), "ab--------");
  for (int i = 0; i < 10; ++i) EXPECT_EQ(con.Attr(kRow, kCol + i), attr::Yellow) << i;
  EXPECT_EQ(con.Attr(kRow, kCol + 10), attr::WhiteOnBlue);
  EXPECT_EQ(during, (CursorState{kRow, kCol + 2, true, 6, 7}));

  // Pending left the cursor in its editing state, so the hidden one must be set again before
  // testing what a normal exit restores.
  con.Cursor() = CursorState{1, 1, false, 0, 0};
  EXPECT_EQ(Input("ab  ", 10, "x{Enter}"), "abx");
  // Leaving turns the fill dashes into spaces but keeps the field's colour. The eleventh cell lies
  // outside the field.
  EXPECT_EQ(con.Text(kRow, kCol, 11), "abx        ");
  EXPECT_EQ(con.Attr(kRow, kCol + 9), attr::Yellow);
  EXPECT_EQ(con.Attr(kRow, kCol + 10), attr::WhiteOnBlue);
  // Back at the field's place, hidden and shaped as before.
  EXPECT_EQ(con.Cursor(), (CursorState{kRow, kCol, false, 0, 0}));
}

TEST_F(EditLineTest, CursorColumnAndShapeFollowTheMode) {
  struct Case {
    const char* keys;
    bool insertBefore;
    int col;        // cursor column while editing "ab" (width 4) at kCol
    int startLine;  // 5: insert, 6: overwrite
    // The mode is held by the console, not by the field, so a change made while editing outlasts
    // it.
    bool insertAfter;
  } cases[] = {
      {"", true, kCol + 2, 5, true},
      {"", false, kCol + 2, 6, false},
      {"{Ins}", true, kCol + 2, 6, false},
      {"{Ins}", false, kCol + 2, 5, true},
      {"{Ctrl+V}", false, kCol + 2, 5, true},
      {"{Ctrl+V}", true, kCol + 2, 6, false},
      {"{Ctrl+Q}{Ins}", false, kCol + 2, 5, true},
      {"{Home}", false, kCol, 6, false},
      {"{Right}{Right}{Right}", false, kCol + 4, 6, false},
      {"x{Left}{Left}{Left}{Left}", false, kCol, 6, false},
  };
  // The {Right} row ends at kCol + 4, one cell beyond a field of width 4. In the {Left} row the x
  // moves the cursor to position 4, three Lefts bring it to 1, and the fourth has no effect.
  for (const Case& c : cases) {
    FakeMachine fresh;
    UiContext fui{fresh.machine};
    fresh.console.Toggles().insert = c.insertBefore;
    fresh.console.Type(c.keys);
    std::string value = "ab";
    EXPECT_THROW(InputField(fui, value, 4, kRow, kCol, charclass::All, false, attr::White),
                 KeysExhausted);
    const CursorState& cur = fresh.console.Cursor();
    // The last line is 7 in both modes; insert starts one line higher and so shows the taller
    // cursor.
    EXPECT_EQ(cur, (CursorState{kRow, c.col, true, c.startLine, 7})) << c.keys;
    EXPECT_EQ(fresh.console.Toggles().insert, c.insertAfter) << c.keys;
  }
}

TEST_F(EditLineTest, EditLineUsesTheOptionsAsSet) {
  // Defaults: "_" fill, no function-key exit, no beeps.
  con.Cursor() = CursorState{3, 5, true, 6, 7};
  // The string's size is the field's width, here 6, and length says how much of it is text; the
  // two are passed separately.
  std::string text = "abc   ";
  int length = 3;
  // With function-key exit off, F10, Up and Ctrl+R are swallowed and the x is still typed. In
  // InputField the same keys end the field.
  con.Type("{F10}{Up}{Ctrl+R}x");
  EXPECT_THROW(EditLine(ui, text, length, charclass::All, false, attr::White), KeysExhausted);
  EXPECT_EQ(con.Text(3, 5, 6), "abcx__");

  // The call above was cut off by the throw and left the cursor inside the text. EditLine draws
  // where the cursor stands, so it has to be put back.
  con.Cursor() = CursorState{3, 5, true, 6, 7};
  text = "abc   ";
  length = 3;
  // xyz brings the text to its six positions; the "!" is then refused without a sound because the
  // beeps are off.
  con.Type("{F10}xyz!{Enter}");
  EXPECT_EQ(EditLine(ui, text, length, charclass::Letters, false, attr::White), 13);
  EXPECT_EQ(text, "abcxyz");
  // length is an in-out argument: 3 going in, 6 after the three letters.
  EXPECT_EQ(length, 6);
  EXPECT_EQ(fm.speaker.bells, 0);

  // An empty fill text keeps the fill character.
  SetEditOptions(ui, "*x", false, false, false, false);
  // The second flag turns on the beep for a refused character. The call before set the fill from
  // "*x", of which the first character is used.
  SetEditOptions(ui, "", false, true, false, false);
  EXPECT_EQ(ui.Options.fill, '*');
  text = "ab  ";
  length = 2;
  con.Type("1");
  EXPECT_THROW(EditLine(ui, text, length, charclass::Letters, false, attr::White), KeysExhausted);
  // The cursor was not set again for this field: the call that ended with Enter left it at the
  // field's start, so the drawing lands on the same cells.
  EXPECT_EQ(con.Text(3, 5, 4), "ab**");
  EXPECT_EQ(fm.speaker.bells, 1);  // beep on refused only
}

TEST_F(EditLineTest, StartPosition) {
  struct Case {
    // Counted from 1, up to one place after the text, here 5. Values outside that range (6, 0 and
    // -2) also start after the text.
    int start;
    const char* expected;
  } cases[] = {{1, "Xabcd"}, {3, "abXcd"}, {5, "abcdX"}, {6, "abcdX"}, {0, "abcdX"}, {-2, "abcdX"}};
  for (const Case& c : cases) {
    // With insert on, X pushes the rest aside, so its place in the result is the start position.
    con.Toggles().insert = true;
    SetEditStart(ui, c.start, false);
    // The spare fifth place gives X room; a full field would refuse it.
    std::string text = "abcd ";
    int length = 4;
    con.Type("X{Enter}");
    EditLine(ui, text, length, charclass::All, false, attr::White);
    EXPECT_EQ(text, c.expected) << "start " << c.start;
  }
}

TEST_F(EditLineTest, AutoExitWhenTheFieldFills) {
  SetEditStart(ui, 0, true);
  std::string text = "   ";
  int length = 0;
  con.Type("abcd");
  // The third letter fills the field, which returns 13 as if Enter had been pressed. The d is not
  // read and remains in the queue.
  EXPECT_EQ(EditLine(ui, text, length, charclass::All, false, attr::White), 13);
  EXPECT_EQ(text, "abc");
  EXPECT_EQ(con.KeysLeft(), 1u);

  // A field already full on entry waits for an exit key.
  con.FlushKeyboard();
  text = "xyz";
  length = 3;
  con.Type("{Left}{Esc}");
  // The exit is tied to a character filling the field, not to the field being full: Left is
  // handled and Esc ends the edit with 27.
  EXPECT_EQ(EditLine(ui, text, length, charclass::All, false, attr::White), 27);
  EXPECT_EQ(con.KeysLeft(), 0u);
}

TEST_F(EditLineTest, MustFillHoldsEnterAndEsc) {
  std::string text = "ab ";
  int length = 2;
  // Two of three places are filled, so the first Enter and Esc are ignored. The c fills the field
  // and the second Enter is accepted.
  con.Type("{Enter}{Esc}c{Enter}");
  EXPECT_EQ(EditLine(ui, text, length, charclass::All, true, attr::White), 13);
  EXPECT_EQ(text, "abc");
  EXPECT_EQ(con.KeysLeft(), 0u);
}

TEST_F(EditLineTest, CharacterCode244WithAScanCodeIsAnExtendedKey) {
  con.Toggles().insert = true;
  // The scan code decides: this is handled as Left although it carries character 244. The table
  // above types that same code, \xF4, as text.
  con.Press({244, scan::Left});
  con.Type("X");
  con.Press({244, scan::F10});
  std::string value = "ab";
  InputField(ui, value, 10, kRow, kCol, charclass::All, false, attr::White);
  // Left moved the cursor between a and b, where the inserted X lands. Had 244 been typed, it
  // would be in the value.
  EXPECT_EQ(value, "aXb");
  EXPECT_EQ(ui.LastKey, lastkey::F10);
}

TEST_F(EditLineTest, InputFieldValueWiderThanTheField) {
  // Just opening and leaving the field cuts the value to the width, without an edit or a beep.
  EXPECT_EQ(Input("abcdefgh", 4, "{Enter}"), "abcd");
  // Width 0 is allowed: the value comes back empty, the x is refused with a bell, and Enter still
  // ends the field.
  EXPECT_EQ(Input("abc", 0, "x{Enter}"), "");
  EXPECT_EQ(fm.speaker.bells, 1);
}

// CheckChars returns the position, counted from 1, of the first character that belongs to a class
// in the mask, or 0 when there is none. For "ab1" and Digits that is 3; an empty text gives 0.
TEST(CheckChars, ClassesAndPositions) {
  struct Case {
    const char* text;
    int mask;
    int position;
  } cases[] = {
      {"", charclass::All, 0},
      {"a", charclass::Letters, 1},
      {"Z", charclass::Digits, 0},
      {"7", charclass::Digits, 1},
      {" ", charclass::Space, 1},
      {" ", 6, 0},
      {"-", 6, 1},
      {".", 6, 1},
      {"~", charclass::Punctuation, 1},
      {"\t", charclass::Control, 1},
      {"\x7f", charclass::Control, 1},
      {"\x7f", charclass::Punctuation, 0},
      {"\x80", charclass::High, 1},
      {"\xff", charclass::Letters | charclass::Digits, 0},
      {"ab1", charclass::Digits, 3},
      {"ab ", charclass::Space | charclass::Letters, 1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CheckChars(c.text, c.mask), c.position) << '"' << c.text << "\" mask " << c.mask;
}

}  // namespace
}  // namespace karv
