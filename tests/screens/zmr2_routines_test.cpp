// ZMR_2's field editor, key wait, question box and printer services on the fake machine.
#include <gtest/gtest.h>

#include "invpack/routines.h"
#include "platform/fake/fake_machine.h"

namespace karv {
namespace {

class Zmr2Routines : public ::testing::Test {
 protected:
  FakeMachine fm;
  Zmr2 z{fm.machine};
  FakeConsole& con = fm.console;

  // Edits text in a field at row 5, column 10 with the given keys.
  std::string Edit(std::string text, int length, int classes, const char* keys) {
    con.Type(keys);
    zmr2::EditField(z, text, length, 5, 10, classes, attr::Yellow);
    return text;
  }
  size_t Beeps() const { return fm.speaker.tones.size(); }
};

TEST_F(Zmr2Routines, EditFieldShowsTextAndDashesAndEditsAtTheEnd) {
  con.Type("{End}");
  std::string text = "ABC";
  con.Type("{Backspace}{Enter}");
  zmr2::EditField(z, text, 5, 5, 10, zmr2::fieldclass::All, attr::Yellow);
  EXPECT_EQ(text, "AB");
  EXPECT_EQ(z.LastKey, 13);
  EXPECT_EQ(con.Text(5, 10, 5), "AB---");
  EXPECT_EQ(con.Attr(5, 14), attr::Yellow);
  EXPECT_EQ(Beeps(), 0u);
}

TEST_F(Zmr2Routines, EditFieldClassesRefuseWithABeep) {
  EXPECT_EQ(Edit("", 6, zmr2::fieldclass::Digits, "1.a2{Enter}"), "12");
  EXPECT_EQ(Beeps(), 2u);
  EXPECT_EQ(Edit("", 8, zmr2::fieldclass::Numbers, "-1.5,$ x{Enter}"), "-1.5,$");
  EXPECT_EQ(Beeps(), 4u);  // the blank and the letter
  EXPECT_EQ(Edit("", 4, zmr2::fieldclass::All, "\x01\x19\x9c{Enter}"), "\x9c");  // Ctrl+A moves
  EXPECT_EQ(Beeps(), 5u);  // Ctrl+Y alone is refused
}

TEST_F(Zmr2Routines, EditFieldTakesAPasteUpToItsLengthWithOneBeep) {
  con.SendPaste("WIDGET, LARGE BLUE");
  EXPECT_EQ(Edit("", 6, zmr2::fieldclass::All, "{Enter}"), "WIDGET");
  EXPECT_EQ(Beeps(), 1u);
  con.SendPaste("12.50");
  EXPECT_EQ(Edit("", 8, zmr2::fieldclass::Numbers, "{Enter}"), "12.50");
  EXPECT_EQ(Beeps(), 1u);
}

TEST_F(Zmr2Routines, EditFieldKeepsTypedTrailingBlanksButDropsStoredOnes) {
  EXPECT_EQ(Edit("AB   ", 8, zmr2::fieldclass::All, "C {Enter}"), "ABC ");
}

TEST_F(Zmr2Routines, EditFieldEditingKeys) {
  struct Case {
    const char* start;
    const char* keys;
    const char* result;
    int length = 8;
  } cases[] = {
      {"HELLO", "{Home}J{Enter}", "JELLO"},              // overwrite
      {"HELLO", "{Home}{Ins}J{Ins}{Enter}", "JHELLO"},   // insert
      {"HELLO", "{Home}\x16J\x16{Enter}", "JHELLO"},     // Ctrl+V toggles too
      {"HELLO", "{Home}{Del}\x07{Enter}", "LLO"},        // Del and Ctrl+G
      {"HELLO", "{Left}{Left}{CtrlEnd}{Enter}", "HEL"},  // delete to the end
      {"HELLO", "\x13\x13\x11yX{Enter}", "HELX"},        // Ctrl+S, Ctrl+Q Y
      {"HELLO",
       "\x11sX\x11"
       "dY{Enter}",
       "XELLOY"},  // Ctrl+Q S, Ctrl+Q D
      {"AB CD EF", "{CtrlLeft}{CtrlLeft}X{Enter}", "AB XD EF"},
      {"AB CD EF", "{Home}{CtrlRight}X{Enter}", "AB XD EF"},
      {"AB CD EF", "{Home}\x06\x06X{Enter}", "AB CD XF"},  // Ctrl+F twice
      {"AB", "{Right}{Right}X{Enter}", "ABX"},             // Right stops at the end
      {"ABCD", "{Home}{Ins}X{Ins}{Enter}", "ABCD", 4},     // a full field takes no more
  };
  for (const auto& c : cases) {
    con.Toggles().insert = false;
    EXPECT_EQ(Edit(c.start, c.length, zmr2::fieldclass::All, c.keys), c.result)
        << c.start << " " << c.keys;
  }
}

TEST_F(Zmr2Routines, EditFieldRefusesPastTheEndAndBackspaceAtTheStart) {
  EXPECT_EQ(Edit("AB", 2, zmr2::fieldclass::All, "X{Home}{Backspace}{Enter}"), "AB");
  EXPECT_EQ(Beeps(), 2u);
}

TEST_F(Zmr2Routines, EditFieldExitCodes) {
  struct Case {
    const char* key;
    int code;
  } cases[] = {
      {"{Enter}", 13},   {"{Esc}", 27},     {"{Tab}", 9},      {"{ShiftTab}", -15},
      {"{Up}", -72},     {"{Down}", -80},   {"{PgUp}", -73},   {"{PgDn}", -81},
      {"{F1}", -59},     {"{F5}", -63},     {"{F10}", -68},    {"{Alt+I}", -23},
      {"{Alt+D}", -32},  {"{Ctrl+E}", -72}, {"{Ctrl+X}", -80}, {"{Ctrl+R}", -73},
      {"{Ctrl+C}", -81},
  };
  for (const auto& c : cases) {
    Edit("X", 3, zmr2::fieldclass::All, c.key);
    EXPECT_EQ(z.LastKey, c.code) << c.key;
  }
  EXPECT_EQ(con.Cursor().startLine, 6);  // the normal shape again
}

TEST_F(Zmr2Routines, WaitForKey) {
  con.Type("e");
  zmr2::WaitForKey(z, "EPQS");
  EXPECT_EQ(z.WorkText, "E");
  EXPECT_EQ(z.LastKey, 0);

  con.Type("x{Left}{Enter}q");  // refused: a key not listed, Left, Enter not listed
  zmr2::WaitForKey(z, "EPQS");
  EXPECT_EQ(z.WorkText, "Q");
  EXPECT_EQ(Beeps(), 3u);

  con.Type("{Up}");
  zmr2::WaitForKey(z, "EPQS");
  EXPECT_EQ(z.LastKey, -72);

  con.Type("{Esc}");
  zmr2::WaitForKey(z, "EPQS");
  EXPECT_EQ(z.LastKey, -27);
  EXPECT_EQ(z.WorkText, "\x1b");

  con.Type("{Enter}");
  zmr2::WaitForKey(z, "\r");
  EXPECT_EQ(z.WorkText, "\r");
}

TEST_F(Zmr2Routines, WaitForKeyEchoesAtTheCursorWithoutScrolling) {
  con.Write(1, 1, "TOP", attr::White);
  con.Cursor() = CursorState{25, 80, true, 6, 7};
  con.Type("p");
  zmr2::WaitForKey(z, "EPQS");
  EXPECT_EQ(con.At(25, 80).ch, 'P');
  EXPECT_EQ(con.Text(1, 1, 3), "TOP");
}

TEST_F(Zmr2Routines, AskYesNoDrawsARedBoxAndPutsTheScreenBack) {
  con.Clear(attr::WhiteOnBlue);
  const ScreenCells before = con.Cells();
  bool checked = false;
  // Enter gives "Y"; the box is visible while waiting.
  con.Type("{Enter}");
  zmr2::AskYesNo(z, "DELETE CURRENT LINE ENTRY? (Y/N):", 6);
  EXPECT_EQ(z.WorkText, "Y");
  EXPECT_EQ(z.LastKey, 0);
  EXPECT_EQ(con.Cells(), before);

  con.Type("{Esc}");
  zmr2::AskYesNo(z, "DELETE CURRENT LINE ENTRY? (Y/N):", 6);
  EXPECT_EQ(z.WorkText, "\x1b");
  EXPECT_EQ(z.LastKey, -27);

  // Left with no key: the box is read while the keyboard runs dry.
  try {
    zmr2::AskYesNo(z, "DELETE CURRENT LINE ENTRY? (Y/N):", 6);
  } catch (const KeysExhausted&) {
    // " DELETE ... " is 35 characters: column 22, end column 57, box 21 to 60
    EXPECT_EQ(con.Text(6, 22, 35), " DELETE CURRENT LINE ENTRY? (Y/N): ");
    EXPECT_EQ(con.At(5, 20).ch, 201);
    EXPECT_EQ(con.At(5, 59).ch, 187);
    EXPECT_EQ(con.Attr(5, 20), attr::RedFrame);
    EXPECT_EQ(con.Cursor().col, 57);
    checked = true;
  }
  EXPECT_TRUE(checked);
}

TEST_F(Zmr2Routines, DotMatrixCodesSendNothing) {
  z.Settings[86] = "lpt1: = laser";  // the test is exact
  zmr2::SetupPrinter(z);
  EXPECT_EQ(z.Codes.PageEject, "\x0c");
  EXPECT_EQ(z.Codes.NormalPitch, "\x12");
  EXPECT_TRUE(fm.printers.jobs.empty());
  zmr2::EjectPage(z);
  EXPECT_EQ(fm.printers.Printed(), "\x0c\r\n");
}

TEST_F(Zmr2Routines, LaserCodesInitialiseThePrinter) {
  z.Settings[86] = "LPT1: = LASER";
  zmr2::SetupPrinter(z);
  EXPECT_TRUE(fm.printers.jobs.empty()) << "held for the next printout";
  EXPECT_EQ(z.Codes.PageEject, "\x1b&l0H");
  EXPECT_EQ(z.Codes.NormalPitch, "\x1b(s10H");
  zmr2::EjectPage(z);
  ASSERT_EQ(fm.printers.jobs.size(), 1u);
  const std::string init =
      "\x1b&l6D\x1b&a66R\x1b&l0E\x1b&kS\x1b(s0P\x1b(10U\x1b"
      "9"
      "\x1b&a1R";
  EXPECT_EQ(init.size(), 37u);
  EXPECT_EQ(fm.printers.jobs[0].bytes, init + "\x1b&l0H\r\n");
}

TEST_F(Zmr2Routines, PrinterNotReadyAsksUntilReadyOrGivenUp) {
  z.Settings[86] = "LPT1: = LASER";
  fm.printers.status[1] = printer_status::OutOfPaper | printer_status::Selected;
  con.Type("{Esc}");  // Esc counts as F1: give up, no codes
  zmr2::SetupPrinter(z);
  EXPECT_EQ(z.LastKey, -59);
  EXPECT_EQ(z.Printer.held, "");
  EXPECT_EQ(z.Codes.PageEject, "");
  ASSERT_GE(fm.speaker.tones.size(), 2u);
  EXPECT_EQ(fm.speaker.tones[0], std::make_pair(75, 4));
  EXPECT_EQ(fm.speaker.tones[1], std::make_pair(55, 5));

  // F10 gives up too, but only F1 holds the codes back.
  con.Type("{F10}");
  zmr2::SetupPrinter(z);
  EXPECT_EQ(z.LastKey, -68);
  EXPECT_EQ(z.Codes.PageEject, "\x1b&l0H");
  EXPECT_EQ(z.Printer.held.substr(0, 5), "\x1b&l6D");

  fm.printers.status[1] = 0;  // not selected
  con.Type("Y");
  try {
    zmr2::WaitPrinterReady(z);  // asks again after Y
    ADD_FAILURE() << "returned while the printer was not ready";
  } catch (const KeysExhausted&) {
    EXPECT_NE(con.Row(24).find("PRINTER LPT1: IS NOT READY:"), std::string::npos);
  }
  fm.printers.status[1] = printer_status::Selected;
  zmr2::WaitPrinterReady(z);
  EXPECT_EQ(z.LastKey, 0);
}

}  // namespace
}  // namespace karv
