// The screen primitives and the single-key prompts on the fake machine.
#include <gtest/gtest.h>

#include "common/ui/ui.h"
#include "platform/fake/fake_machine.h"

namespace karv {
namespace {

// These tests call the screen and prompt primitives on a fake machine and read back what they left
// there: cells, cursor, tones, elapsed ticks and unread keys. The context and the console
// reference share one machine, so a call through the context shows up in the console at once. Keys
// have to be queued before a prompt is called, because a prompt that runs out of them throws
// KeysExhausted instead of blocking. The test framework builds a new fixture for each test, so
// nothing carries over between tests, only between steps within one.
class Toolkit : public ::testing::Test {
 protected:
  FakeMachine fm;
  // The machine has to stay declared above this member and the console reference, since both bind
  // to it and members are initialised in declaration order.
  UiContext ui{fm.machine};
  FakeConsole& con = fm.console;
};

TEST_F(Toolkit, CentringRoundsHalvesToEven) {
  // The column is 40 less half the length, with halves going to the even neighbour: 13 gives 33.5
  // and so 34, while 15 gives 32.5 and so 32.
  struct Case {
    int length, column;
  } cases[] = {{13, 34}, {15, 32}, {0, 40}, {1, 40}, {3, 38}, {78, 1}, {14, 33}};
  for (auto c : cases) EXPECT_EQ(CentreColumn(c.length), c.column) << "length " << c.length;
  EXPECT_EQ(ShowText(ui, "Thirteen char", 5, 0, attr::White), 34);
  EXPECT_EQ(con.Text(5, 34, 13), "Thirteen char");
}

TEST_F(Toolkit, DrawBoxGeometry) {
  con.Clear(attr::WhiteOnBlue);
  // The bottom row is inclusive but the right column is exclusive: 51 puts the right border in
  // column 50.
  DrawBox(ui, 2, 29, 4, 51, attr::CyanFrame, attr::White);
  EXPECT_EQ(con.At(2, 29).ch, 201);
  EXPECT_EQ(con.At(2, 50).ch, 187);
  EXPECT_EQ(con.At(2, 51).attr, attr::WhiteOnBlue);  // one past the right border
  EXPECT_EQ(con.At(4, 29).ch, 200);
  EXPECT_EQ(con.At(4, 50).ch, 188);
  EXPECT_EQ(con.At(3, 29).ch, 186);
  EXPECT_EQ(con.At(3, 50).ch, 186);
  EXPECT_EQ(con.Attr(3, 30), attr::CyanFrame);
  EXPECT_EQ(con.Attr(3, 49), attr::CyanFrame);
  // The inner colour starts one column in from each border, so columns 30 and 49 keep the frame's
  // colour.
  for (int c = 31; c <= 48; ++c) EXPECT_EQ(con.Attr(3, c), attr::White) << "column " << c;
  for (int c = 30; c <= 49; ++c) EXPECT_EQ(con.At(2, c).ch, 205) << "column " << c;
}

TEST_F(Toolkit, FastPrintWritesNothingForEmptyTextAndWrapsLongText) {
  const ScreenCells before = con.Cells();
  FastPrint(ui, "", 3, 3, attr::Yellow);
  EXPECT_EQ(con.Cells(), before);
  // Columns 78 to 80 take three characters, and the other two continue at column 1 of the next
  // row.
  FastPrint(ui, "ABCDE", 3, 78, attr::Yellow);
  EXPECT_EQ(con.Text(3, 78, 3), "ABC");
  EXPECT_EQ(con.Text(4, 1, 2), "DE");
  EXPECT_EQ(con.Attr(4, 2), attr::Yellow);
}

TEST_F(Toolkit, ShowTextPromptLeavesCursorAfterTheText) {
  ShowText(ui, "Hello", 10, 5, attr::Yellow, 0);
  EXPECT_FALSE(con.Cursor().visible);
  // A marker in the cell just after the text (5 + 5 = 10) shows that the prompt form blanks that
  // cell as well as placing the cursor on it.
  con.At(10, 10) = Cell{'x', attr::WhiteOnBlue};
  ShowText(ui, "Hello", 10, 5, attr::Yellow, 1);
  EXPECT_TRUE(con.Cursor().visible);
  EXPECT_EQ(con.Cursor().row, 10);
  EXPECT_EQ(con.Cursor().col, 10);
  EXPECT_EQ(con.At(10, 10), (Cell{' ', attr::White}));
}

TEST_F(Toolkit, StatusBarText) {
  StatusBar(ui);
  std::string expected =
      " F1 = Previous Menu \xB3" + std::string(38, ' ') + "\xB3 F10 = Exit Program ";
  EXPECT_EQ(con.Row(25), expected);
  EXPECT_EQ(con.Attr(25, 1), attr::BlackOnGrey);
  EXPECT_EQ(con.Attr(25, 80), attr::BlackOnGrey);
}

TEST_F(Toolkit, SoundsAtTheirFrequencies) {
  BeepShort(ui);
  BeepError(ui);
  BeepDone(ui);
  using T = std::vector<std::pair<int, int>>;
  EXPECT_EQ(fm.speaker.tones, (T{{100, 1}, {75, 4}, {55, 5}, {400, 1}, {600, 1}, {810, 1}}));
  WaitTicks(ui, 0);
  EXPECT_EQ(fm.clock.waited, 0);
}

TEST_F(Toolkit, PrinterReadyFromStatusBits) {
  EXPECT_FALSE(PrinterReady(ui, 0));
  EXPECT_FALSE(PrinterReady(ui, 4));
  fm.printers.status[1] = 0x90;
  EXPECT_TRUE(PrinterReady(ui, 1));
  // Each value differs from the ready status 0x90 in a single bit: three add one and 0x80 drops
  // one.
  for (uint8_t bad : {uint8_t(0x91), uint8_t(0x98), uint8_t(0xB0), uint8_t(0x80)}) {
    fm.printers.status[1] = bad;
    EXPECT_FALSE(PrinterReady(ui, 1)) << "status " << int(bad);
  }
}

struct ChoiceCase {
  const char* allowed;
  const char* keys;
  // A string object is needed because some answers begin with a zero byte, which would end a C
  // string.
  std::string answer;
  int lastKey;
  int beeps;
};

TEST_F(Toolkit, GetChoiceAnswers) {
  // Letters match in either case and are answered in upper case. Enter counts only when the
  // allowed set holds \r, and then answers Y. F10, Esc and PgDn end the choice without a beep
  // though no set lists them.
  const ChoiceCase cases[] = {
      {"ABC", "b", "B", 0, 0},
      {"ABC", "xb", "B", 0, 1},
      {"YN\r", "{Enter}", "Y", 0, 0},
      {"YN", "{Enter}n", "N", 0, 1},
      {"YN", "{F10}", std::string{char(0), char(68)}, lastkey::F10, 0},
      {"YN", "{Esc}", "\x1b", lastkey::Esc, 0},
      {"YN", "{F2}{Home}y", "Y", 0, 2},
      {"ABC", "{PgDn}", std::string{char(0), char(81)}, lastkey::PgDn, 0},
      {"ABC", "{Down}a", "A", 0, 1},  // Down is no exit key of a choice
  };
  for (const auto& c : cases) {
    FakeMachine m;
    UiContext u{m.machine};
    m.console.Cursor() = CursorState{5, 10, true, 6, 7};
    m.console.Type(c.keys);
    GetChoice(u, c.allowed);
    EXPECT_EQ(u.Answer, c.answer) << c.allowed << " / " << c.keys;
    EXPECT_EQ(u.LastKey, c.lastKey) << c.keys;
    EXPECT_EQ(int(m.speaker.tones.size()), c.beeps) << c.keys;
    // A key that ends the choice through LastKey is not echoed, so the cell at the cursor must
    // still be blank.
    const bool printed = c.lastKey == 0;
    EXPECT_EQ(m.console.At(5, 10).ch, printed ? uint8_t(c.answer[0]) : uint8_t(' ')) << c.keys;
  }
}

// Where no text field is open a paste is dropped whole with one beep, and a character
// the code page lacks beeps: neither answers a question nor ends a wait.
TEST_F(Toolkit, PastesAndUnmappableCharactersAnswerNothing) {
  const std::vector<std::pair<int, int>> once = {{100, 1}};
  // The paste holds both a valid answer and Esc, so getting N from the typed key proves that no
  // part of it was read.
  con.SendPaste("YYYY\x1b");
  con.Type("n");
  GetChoice(ui, kYesNoEnter);
  EXPECT_EQ(ui.Answer, "N");
  EXPECT_EQ(fm.speaker.tones, once);

  fm.speaker.tones.clear();
  con.TypeUnmappable();
  con.Type("x");
  PressAnyKeyBox(ui, 10);
  EXPECT_EQ(con.KeysLeft(), 0u);
  EXPECT_EQ(fm.speaker.tones, once);

  // While the program polls the keyboard a paste is no key waiting.
  fm.speaker.tones.clear();
  con.SendPaste("abc");
  // The poll itself discards the paste and beeps, which is why the tone is checked after it.
  EXPECT_FALSE(con.KeyWaiting());
  EXPECT_EQ(fm.speaker.tones, once);
  con.SendPaste("abc");
  con.Type("q");
  con.FlushKeyboard();
  EXPECT_EQ(con.KeysLeft(), 0u);
}

TEST_F(Toolkit, AskYesNoBoxDrawsAtItsPlaceAndPutsTheScreenBack) {
  con.Clear(attr::WhiteOnBlue);
  con.Write(7, 40, "underneath the box", attr::Yellow);
  const ScreenCells before = con.Cells();
  // Look at the box while the answer is being waited for.
  con.Type("");
  // With no key queued the prompt throws while its box is still up, which leaves the box on the
  // screen to be examined.
  EXPECT_THROW(AskYesNoBox(ui, "INVALID DATE:", 7, 47), KeysExhausted);
  EXPECT_EQ(con.At(6, 45).ch, 201);
  EXPECT_EQ(con.At(6, 64).ch, 187);
  EXPECT_EQ(con.At(8, 45).ch, 200);
  EXPECT_EQ(con.At(8, 64).ch, 188);
  // A space is added on each side, so 13 characters fill columns 47 to 61 and the cursor waits at
  // 62.
  EXPECT_EQ(con.Text(7, 47, 15), " INVALID DATE: ");
  EXPECT_EQ(con.Cursor().col, 62);

  // The exception skipped the prompt's own restoring of the screen, so it is put back by hand
  // before the second run.
  con.Cells() = before;
  con.Type("n");
  EXPECT_EQ(AskYesNoBox(ui, "INVALID DATE:", 7, 47), 47);
  EXPECT_EQ(ui.Answer, "N");
  EXPECT_EQ(con.Cells(), before);
}

TEST_F(Toolkit, AskYesNoBoxCentresHalfToEven) {
  con.Type("{Enter}");
  EXPECT_EQ(AskYesNoBox(ui, std::string(13, 'Q'), 9), 32);  // 15 padded: 40 - 7.5
  EXPECT_EQ(ui.Answer, "Y");
  EXPECT_EQ(ui.LastKey, 0);
}

TEST_F(Toolkit, MessageAndWorkingBoxes) {
  MessageBar(ui, "DISK FULL");
  EXPECT_EQ(con.At(19, 16).ch, 201);
  EXPECT_EQ(con.At(19, 63).ch, 187);
  EXPECT_EQ(con.Attr(20, 18), attr::BlackOnGrey);
  EXPECT_EQ(con.Text(20, 34, 11), " DISK FULL ");
  EXPECT_TRUE(con.Cursor().visible);

  WorkingBox(ui, 12);
  EXPECT_EQ(con.Text(12, 34, 13), "W O R K I N G");
  EXPECT_EQ(con.Attr(12, 34), attr::Blinking);
  EXPECT_FALSE(con.Cursor().visible);

  con.Type("x");
  PressAnyKeyBox(ui, 15);
  EXPECT_EQ(con.Text(15, 25, 30), " Press Any Key To Continue....");
  EXPECT_EQ(con.KeysLeft(), 0u);
}

TEST_F(Toolkit, FlushKeyboardTakesTheTypeAheadOnly) {
  con.Type("ab{Wait}c{Wait}{Wait}d");
  FlushKeyboard(ui);
  // Only a and b were typed ahead; c and d remain, and the wait marks are not counted as keys.
  EXPECT_EQ(con.KeysLeft(), 2u);
  EXPECT_EQ(ReadKey(ui), CharKey('c'));
  FlushKeyboard(ui);  // d is typed only once the program waits
  EXPECT_EQ(ReadKey(ui), CharKey('d'));
}

}  // namespace
}  // namespace karv
