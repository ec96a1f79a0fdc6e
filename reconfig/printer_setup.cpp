#include "reconfig/printer_setup.h"

#include <string>

#include "reconfig/printed_output.h"

namespace karv {

namespace {

constexpr const char* kDotMatrixLine =
    "DOT MATRIX PRINTER - Epson RX/FX Or IBM Proprinter Or Compatible";
constexpr const char* kLaserLine =
    "LASER PRINTER      - Hewlett Packard Or HP 'PCL' Compatible     ";
constexpr const char* kKindPrompt = "Make Your Selection (D/L/N): ";
const std::string kKindKeys = "LDN\r";
// A kind from a hand-edited ZMR.CNF is shown cut, so that the keep hint stays inside
// the box (the fill's 71 columns); the longest kind the program stores has 18.
constexpr size_t kShownKind = 24;

bool LeavesSetup(int key) {
  return key == lastkey::Esc || key == lastkey::F1 || key == lastkey::F10;
}

// One port's block: the three kinds from firstRow, the prompt on promptRow and the keep
// hint below it, then the chosen kind stored and shown. False when the user left.
struct PortBlock {
  int entry;
  const char* port;  // "LPT1" or "LPT2"
  const char* title;
  int titleRow;
  const char* hintPad;  // the LPT2 hint is padded with two blanks each side
};

bool AskKind(Reconfig& rc, const PortBlock& b) {
  const int promptRow = b.titleRow + 5;
  const std::string port = b.port;
  auto shownKind = [&] { return rc.Settings[b.entry].substr(0, kShownKind); };
  ShowText(rc, b.title, b.titleRow, 0, attr::White);
  ShowCentredLines(rc, {kDotMatrixLine, kLaserLine}, b.titleRow + 1, attr::Yellow);
  ShowText(rc, "NONE - NO PRINTER  - No Printer Is Connected To " + port + ":           ",
           b.titleRow + 3, 0, attr::Yellow);
  ShowText(rc,
           std::string(b.hintPad) + "(To Keep Current Setting: '" + shownKind() +
               "' - Press ENTER)" + b.hintPad,
           promptRow + 1, 0, attr::Grey);
  ShowText(rc, kKindPrompt, promptRow, 0, attr::White, 1);
  GetChoice(rc, kKindKeys);
  if (b.entry == kFirstPrinterEntry)
    ShowText(rc, std::string(71, char(205)), 12, 0, attr::CyanFrame);
  if (LeavesSetup(rc.LastKey)) return false;
  if (rc.LastKey == lastkey::Accepted) {
    if (rc.Answer == "L") rc.Settings[b.entry] = PrinterKindText(b.entry, PrinterKind::Laser);
    if (rc.Answer == "D") rc.Settings[b.entry] = PrinterKindText(b.entry, PrinterKind::DotMatrix);
    if (rc.Answer == "N") rc.Settings[b.entry] = PrinterKindText(b.entry, PrinterKind::None);
  }
  for (int row : {promptRow, promptRow + 1})
    ShowText(rc, std::string(66, ' '), row, 0, attr::White);
  ShowText(rc, "Current Setting Is: " + shownKind(), promptRow + 1, 0, attr::White);
  return true;
}

const PortBlock kLpt1{kFirstPrinterEntry, "LPT1", "Enter The Kind Of Printer Connected To LPT1:", 4,
                      ""};
const PortBlock kLpt2{kSecondPrinterEntry, "LPT2", "Enter Type Of Printer Connected To LPT2:", 14,
                      "  "};

}  // namespace

void PrinterSetup(Reconfig& rc) {
  for (;;) {
    NewScreen(rc);
    DrawBox(rc, 2, 3, 24, 78, attr::CyanFrame, attr::White);
    ShowText(rc, "[ PRINTER SETUP ]", 2, 0, attr::CyanFrame);
    const int ports = GetEquipment(rc).printers;
    if (ports == 0) {
      BeepError(rc);
      ShowText(rc, " NO PARALLEL PRINTER PORT DETECTED IN THIS COMPUTER ", 10, 0,
               attr::BlinkingOnRed, 1);
      ReadKey(rc);
      return;
    }
    if (!AskKind(rc, kLpt1)) return;
    if (ports < 2) {
      ShowText(rc, "Is The Above Entry Okay? (Y/N): ", 17, 0, attr::White, 1);
    } else {
      if (!AskKind(rc, kLpt2)) return;
      ShowText(rc, " Are Above Entries Okay? (Y/N): ", 22, 0, attr::White, 1);
    }
    GetChoice(rc, kYesNoEnter);
    // N starts over with the entries as they now stand; anything else, Esc too, goes on.
    if (rc.LastKey == lastkey::Accepted && rc.Answer == "N") continue;
    PrintedOutputMenu(rc);
    return;
  }
}

bool WaitPrinterReady(Reconfig& rc) {
  rc.LastKey = lastkey::Accepted;
  while (rc.PrinterNumber != 0) {
    if (PrinterReady(rc, rc.PrinterNumber)) return true;
    BeepError(rc);
    AskYesNoBox(rc, "PRINTER LPT" + std::to_string(rc.PrinterNumber) + ": IS NOT READY:", 24);
    if (rc.LastKey == lastkey::Esc) rc.LastKey = lastkey::F1;
    if (rc.LastKey == lastkey::F1 || rc.LastKey == lastkey::F10) return false;
  }
  return true;
}

bool SetupPrinter(Reconfig& rc) {
  rc.PrinterNumber = 1;
  const std::string& kind = rc.Settings[kFirstPrinterEntry];
  if (kind == PrinterKindText(kFirstPrinterEntry, PrinterKind::Laser)) {
    if (!WaitPrinterReady(rc)) return false;
    HoldForNextJob(rc.Printer, kLaserInit);
    rc.Codes = kLaserCodes;
  } else if (kind == PrinterKindText(kFirstPrinterEntry, PrinterKind::DotMatrix)) {
    HoldForNextJob(rc.Printer, "");
    rc.Codes = kDotMatrixCodes;
  }
  return true;
}

void PrintLine(Reconfig& rc, std::string_view text) {
  SendToPrinter(rc, rc.Printer, std::string(text) + "\r\n");
}

void EjectPage(Reconfig& rc) {
  PrintLine(rc, rc.Codes.PageEject);
}

}  // namespace karv
