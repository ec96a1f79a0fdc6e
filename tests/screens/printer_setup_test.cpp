// The printer set-up screen, the readiness wait and the printer codes of the
// reconfigure program.
#include "reconfig/printer_setup.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/fake/fake_machine.h"

namespace karv {
namespace {

// Types scripted keys into a fake machine, runs the printer set-up on it, and then checks the
// console text, the stored printer entries and the last key. The fake console throws KeysExhausted
// when the program wants a key and none is left, so many tests type too few keys on purpose to
// stop at a question and look at the screen. Settings[86] holds the LPT1 entry and Settings[87]
// the LPT2 entry. The later tests skip the screen and call SetupPrinter and WaitPrinterReady,
// which turn the LPT1 entry into printer codes and test the port's status.
constexpr const char* kMenuTitle = "TYPES OF PRINTED OUTPUT";

class PrinterSetupTest : public ::testing::Test {
 protected:
  PrinterSetupTest() { PutDefaults(rc.Settings); }
  bool Shows(const std::string& text) const {
    return fm.console.Dump().find(text) != std::string::npos;
  }
  // The text centred on the row.
  std::string Centred(int row, const std::string& text) const {
    // Reads exactly as many cells as the text has characters, from the column that centres that
    // width, so comparing the result with the text checks the position as well as the words.
    return fm.console.Text(row, CentreColumn(int(text.size())), int(text.size()));
  }

  // Must stay above rc: members are built in order of declaration, and rc is built from
  // fm.machine.
  FakeMachine fm;
  Reconfig rc{fm.machine};
};

struct SetupCase {
  int ports;
  const char* keys;  // ends in F1 at the printed-output menu when the menu is reached
  const char* lpt1;
  const char* lpt2;
  // False when the user leaves at a question before the confirmation is accepted.
  bool reachesMenu;
  int lastKey;
};

TEST_F(PrinterSetupTest, KindsAreStoredAndTheConfirmationLeadsOn) {
  // A kind is stored as soon as it is chosen, not at the confirmation. With two ports, "l{F10}"
  // leaves at the LPT2 question and LPT1 is already LASER; "ddnl{Esc}" stores two dot matrix
  // printers, refuses them with n, sets LPT1 to LASER and leaves, so LPT2 keeps DOT MATRIX from
  // the first round. Three ports still ask for LPT1 and LPT2 only.
  const SetupCase cases[] = {
      {1, "ly{F1}", "LPT1: = LASER", "LPT2: = NONE", true, lastkey::F1},
      {1, "n{Enter}{F10}", "LPT1: = NONE", "LPT2: = NONE", true, lastkey::F10},
      {1, "{Enter}y{F1}", "LPT1: = DOT MATRIX", "LPT2: = NONE", true, lastkey::F1},
      {1, "l{Esc}{F1}", "LPT1: = LASER", "LPT2: = NONE", true, lastkey::F1},  // Esc goes on
      {1, "lnd{Enter}{F1}", "LPT1: = DOT MATRIX", "LPT2: = NONE", true, lastkey::F1},
      {1, "{Esc}", "LPT1: = DOT MATRIX", "LPT2: = NONE", false, lastkey::Esc},
      {1, "L{F10}{F10}", "LPT1: = LASER", "LPT2: = NONE", true, lastkey::F10},
      {1, "{F1}", "LPT1: = DOT MATRIX", "LPT2: = NONE", false, lastkey::F1},
      {2, "ldy{F1}", "LPT1: = LASER", "LPT2: = DOT MATRIX", true, lastkey::F1},
      {2, "{Enter}l{Enter}{F1}", "LPT1: = DOT MATRIX", "LPT2: = LASER", true, lastkey::F1},
      {3, "nN{Esc}{F1}", "LPT1: = NONE", "LPT2: = NONE", true, lastkey::F1},
      {2, "l{F10}", "LPT1: = LASER", "LPT2: = NONE", false, lastkey::F10},
      {2, "x{Up}{Esc}", "LPT1: = DOT MATRIX", "LPT2: = NONE", false, lastkey::Esc},
      {2, "ddnl{Esc}", "LPT1: = LASER", "LPT2: = DOT MATRIX", false, lastkey::Esc},
  };
  for (const SetupCase& c : cases) {
    SCOPED_TRACE(std::string(c.keys) + " with " + std::to_string(c.ports) + " ports");
    // A new machine for each case, because stored entries, typed keys and the screen would
    // otherwise carry over into the next one.
    FakeMachine m;
    Reconfig r{m.machine};
    PutDefaults(r.Settings);
    m.printers.ports = c.ports;
    m.console.Type(c.keys);
    try {
      PrinterSetup(r);
    } catch (const KeysExhausted&) {
      // Asking for more keys than the case types is a failure of that case alone; the loop goes on
      // with the others.
      ADD_FAILURE() << "still waiting:\n" << m.console.Dump();
      continue;
    }
    // Together with the catch above, this shows that the script was used up exactly, with no key
    // too many or too few.
    EXPECT_EQ(m.console.KeysLeft(), 0u);
    EXPECT_EQ(r.Settings[86], c.lpt1);
    EXPECT_EQ(r.Settings[87], c.lpt2);
    EXPECT_EQ(m.console.Dump().find(kMenuTitle) != std::string::npos, c.reachesMenu)
        << m.console.Dump();
    EXPECT_EQ(r.LastKey, c.lastKey);
  }
}

TEST_F(PrinterSetupTest, OnePortScreen) {
  // Starts from LASER so that the "d" makes a visible change; the run then stops at the
  // confirmation, which has no key left.
  rc.Settings[86] = "LPT1: = LASER";
  fm.console.Type("d");
  EXPECT_THROW(PrinterSetup(rc), KeysExhausted);
  const FakeConsole& c = fm.console;
  EXPECT_EQ(c.Text(2, 32, 17), "[ PRINTER SETUP ]");
  EXPECT_EQ(c.Attr(2, 32), attr::CyanFrame);
  // The three kinds are padded to the same 64 characters, so that centring each one by itself
  // still gives them a common left edge.
  const std::string lines[] = {
      "Enter The Kind Of Printer Connected To LPT1:",
      "DOT MATRIX PRINTER - Epson RX/FX Or IBM Proprinter Or Compatible",
      "LASER PRINTER      - Hewlett Packard Or HP 'PCL' Compatible     ",
      "NONE - NO PRINTER  - No Printer Is Connected To LPT1:           ",
  };
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Centred(4 + i, lines[i]), lines[i]);
  EXPECT_EQ(c.Attr(4, 20), attr::White);
  EXPECT_EQ(c.Attr(5, 20), attr::Yellow);
  // Character 205 is the double horizontal line of code page 437.
  EXPECT_EQ(Centred(12, std::string(71, char(205))), std::string(71, char(205)));
  EXPECT_EQ(c.Attr(12, 4), attr::CyanFrame);
  // The hint and the prompt gave way to the new setting.
  EXPECT_EQ(c.Row(9), c.Row(9).substr(0, 6) + std::string(66, ' ') + c.Row(9).substr(72));
  EXPECT_NE(c.Row(10).find("Current Setting Is: LPT1: = DOT MATRIX"), std::string::npos);
  EXPECT_EQ(Centred(17, "Is The Above Entry Okay? (Y/N): "), "Is The Above Entry Okay? (Y/N): ");
  EXPECT_EQ(c.Dump().find("LPT2"), std::string::npos) << "one port: no LPT2 block";
  EXPECT_TRUE(c.Cursor().visible);
  EXPECT_EQ(c.Cursor().row, 17);
}

TEST_F(PrinterSetupTest, TwoPortScreenAndTheKeepHint) {
  fm.printers.ports = 2;
  // Answers the LPT1 question only, so the screen is seen while it waits for the kind on LPT2.
  fm.console.Type("l");
  EXPECT_THROW(PrinterSetup(rc), KeysExhausted);
  const FakeConsole& c = fm.console;
  const std::string title = "Enter Type Of Printer Connected To LPT2:";
  const std::string none = "NONE - NO PRINTER  - No Printer Is Connected To LPT2:           ";
  const std::string hint = "  (To Keep Current Setting: 'LPT2: = NONE' - Press ENTER)  ";
  EXPECT_EQ(Centred(14, title), title);
  EXPECT_EQ(Centred(17, none), none);
  EXPECT_EQ(Centred(20, hint), hint);
  EXPECT_EQ(c.Attr(20, 20), attr::Grey);
  EXPECT_NE(c.Row(19).find("Make Your Selection (D/L/N): "), std::string::npos);
  EXPECT_EQ(c.Cursor().row, 19);

  // The second call begins again at LPT1, so "l" answers that question, "n" the one for LPT2, and
  // the run stops at the confirmation.
  fm.console.Type("ln");
  EXPECT_THROW(PrinterSetup(rc), KeysExhausted);
  const std::string confirm = " Are Above Entries Okay? (Y/N): ";
  EXPECT_EQ(Centred(22, confirm), confirm);
  EXPECT_NE(c.Row(20).find("Current Setting Is: LPT2: = NONE"), std::string::npos);
}

// A kind from a hand-edited ZMR.CNF, longer than any the program stores, is shown cut
// so that the hints stay inside the box; the entry itself is kept.
TEST_F(PrinterSetupTest, LongKindsAreShownCutInsideTheBox) {
  fm.printers.ports = 2;
  const std::string lpt1 = "LPT1: = DOT MATRIX (EPSON FX-80, TRACTOR FEED)";
  const std::string lpt2 = "LPT2: = LASER IN THE BACK OFFICE";
  rc.Settings[86] = lpt1;
  rc.Settings[87] = lpt2;
  const FakeConsole& c = fm.console;
  EXPECT_THROW(PrinterSetup(rc), KeysExhausted);
  // 24 characters are shown, the "LPT1: = " included: here "LPT1: = DOT MATRIX (EPSO".
  const std::string keep1 = "(To Keep Current Setting: '" + lpt1.substr(0, 24) + "' - Press ENTER)";
  EXPECT_EQ(Centred(10, keep1), keep1);

  // ENTER keeps the long LPT1 entry and leads on to the LPT2 question.
  fm.console.Type("{Enter}");
  EXPECT_THROW(PrinterSetup(rc), KeysExhausted);
  const std::string keep2 =
      "  (To Keep Current Setting: '" + lpt2.substr(0, 24) + "' - Press ENTER)  ";
  EXPECT_EQ(Centred(20, keep2), keep2);
  // The blank after the 24 characters shows that the rest of the entry was not drawn.
  EXPECT_NE(c.Row(10).find("Current Setting Is: " + lpt1.substr(0, 24) + " "), std::string::npos);
  for (int row : {10, 20}) {
    // Character 186 is the double vertical line of code page 437; a hint drawn too wide would
    // overwrite it at one side of the box.
    EXPECT_EQ(c.At(row, 3).ch, 186) << row;
    EXPECT_EQ(c.At(row, 77).ch, 186) << row;
  }
  EXPECT_EQ(rc.Settings[86], lpt1);
}

TEST_F(PrinterSetupTest, NoStartsOverWithTheNewEntries) {
  // "l" stores LASER and "n" refuses it; the question that follows already offers the refused
  // entry as the one to keep.
  fm.console.Type("ln");
  EXPECT_THROW(PrinterSetup(rc), KeysExhausted);
  EXPECT_TRUE(Shows("(To Keep Current Setting: 'LPT1: = LASER' - Press ENTER)"))
      << fm.console.Dump();
  EXPECT_FALSE(Shows("Is The Above Entry Okay?")) << "the whole screen is drawn again";
}

TEST_F(PrinterSetupTest, NoPortSaysSoAndChangesNothing) {
  fm.printers.ports = 0;
  fm.console.Type("l");
  PrinterSetup(rc);
  // The key typed ahead is used up but is not taken as a choice of kind.
  EXPECT_EQ(fm.console.KeysLeft(), 0u);
  EXPECT_EQ(rc.Settings[86], "LPT1: = DOT MATRIX");
  EXPECT_EQ(fm.console.Text(10, 14, 52), " NO PARALLEL PRINTER PORT DETECTED IN THIS COMPUTER ");
  EXPECT_EQ(fm.console.Attr(10, 14), attr::BlinkingOnRed);
  EXPECT_EQ(fm.speaker.tones, (std::vector<std::pair<int, int>>{{75, 4}, {55, 5}}));
  EXPECT_FALSE(Shows(kMenuTitle));
}

TEST_F(PrinterSetupTest, CodesForEachKind) {
  const struct {
    const char* kind;
    PrinterCodes codes;
    bool held;
  } cases[] = {
      {"LPT1: = DOT MATRIX", {"\x0c", "\x0f", "\x12"}, false},
      {"LPT1: = LASER", {"\x1b&l0H", "\x1b&k2S", "\x1b(s10H"}, true},
      {"LPT1: = NONE", {"old", "old", "old"}, false},
      {"", {"old", "old", "old"}, false},
      {"lpt1: = laser", {"old", "old", "old"}, false},  // the test is exact
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    FakeMachine m;
    Reconfig r{m.machine};
    r.Codes = {"old", "old", "old"};
    r.Settings[86] = c.kind;
    // Success does not mean that a kind was recognised: NONE and unknown entries return true as
    // well.
    EXPECT_TRUE(SetupPrinter(r));
    EXPECT_EQ(r.PrinterNumber, 1);
    EXPECT_EQ(r.Codes.PageEject, c.codes.PageEject);
    EXPECT_EQ(r.Codes.CondensedOn, c.codes.CondensedOn);
    EXPECT_EQ(r.Codes.NormalPitch, c.codes.NormalPitch);
    EXPECT_TRUE(m.printers.jobs.empty()) << "a set-up alone prints nothing";
    // Only the laser has an initialisation, and it waits in held until something is printed.
    EXPECT_EQ(r.Printer.held.empty(), !c.held);
  }
}

// The laser initialisation goes out at the head of the next printout, 37 bytes.
TEST_F(PrinterSetupTest, LaserInitialisationJoinsTheNextPrintout) {
  rc.Settings[86] = "LPT1: = LASER";
  SetupPrinter(rc);
  EjectPage(rc);
  FinishPrintJob(rc, rc.Printer, 12);
  // The braces build the string from single character values, so the 27s go in as ESC bytes.
  const std::string init = {27,  38, 108, 54, 68, 27,  38, 97, 54, 54,  82, 27, 38,
                            108, 48, 69,  27, 38, 107, 83, 27, 40, 115, 48, 80, 27,
                            40,  49, 48,  85, 27, 57,  27, 38, 97, 49,  82};
  ASSERT_EQ(init.size(), 37u);
  ASSERT_EQ(fm.printers.jobs.size(), 1u);
  EXPECT_EQ(fm.printers.jobs[0].bytes, init + "\x1b&l0H\r\n");
  EXPECT_TRUE(fm.printers.jobs[0].finished);
}

TEST_F(PrinterSetupTest, NotReadyAsksAgainUntilReadyOrGivenUp) {
  // Index 1 is LPT1. Being selected is not enough while the paper is out.
  fm.printers.status[1] = printer_status::Selected | printer_status::OutOfPaper;
  rc.PrinterNumber = 1;
  int answers = 0;
  const struct {
    const char* keys;
    int lastKey;
  } cancels[] = {{"y{Esc}", lastkey::F1}, {"{Enter}n{F1}", lastkey::F1}, {"{F10}", lastkey::F10}};
  for (const auto& c : cancels) {
    fm.console.Type(c.keys);
    EXPECT_FALSE(WaitPrinterReady(rc));
    EXPECT_EQ(rc.LastKey, c.lastKey);
    EXPECT_EQ(fm.console.KeysLeft(), 0u);
    ++answers;
  }
  // The three scripts meet 2 + 3 + 1 = 6 questions, and each is preceded by two tones.
  EXPECT_EQ(fm.speaker.tones.size(), 2u * 6);  // BeepError before every question

  fm.console.Type("y");
  try {
    WaitPrinterReady(rc);
    ADD_FAILURE() << "returned while the printer was not ready";
  } catch (const KeysExhausted&) {
    EXPECT_NE(fm.console.Row(24).find(" PRINTER LPT1: IS NOT READY: "), std::string::npos);
  }
  fm.printers.status[1] = printer_status::Selected;
  // A stale key, to show that a successful wait clears LastKey.
  rc.LastKey = lastkey::Esc;
  EXPECT_TRUE(WaitPrinterReady(rc));
  EXPECT_EQ(rc.LastKey, 0);
  // Printer number 0 skips the status test, so the wait succeeds even with a status that fails for
  // LPT1.
  rc.PrinterNumber = 0;
  fm.printers.status[1] = 0;
  EXPECT_TRUE(WaitPrinterReady(rc)) << "no port to test";
  EXPECT_EQ(answers, 3);
}

TEST_F(PrinterSetupTest, GivenUpLaserWaitKeepsTheOldCodes) {
  rc.Settings[86] = "LPT1: = LASER";
  fm.printers.status[1] = 0;
  fm.console.Type("{Esc}");
  // The wait comes before the codes and the initialisation are stored, so giving up leaves nothing
  // half set.
  EXPECT_FALSE(SetupPrinter(rc));
  EXPECT_EQ(rc.Codes.PageEject, "");
  EXPECT_EQ(rc.Printer.held, "");
}

}  // namespace
}  // namespace karv
