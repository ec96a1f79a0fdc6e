/*
 * Prints the secondary tax codes as two pages of text lines, after a prompt that can still be
 * left. PrintTaxTable handles the prompt and the printer setup, then PrintPages asks PrintPage for
 * one block of codes at a time and stops at the first block broken off by Esc. FinishPrintJob runs
 * in either case. TaxCodeLine builds a line from the record alone, so it needs no printer.
 */
#include "reconfig/tax_printout.h"

#include "reconfig/printer_setup.h"

namespace karv {

namespace {

// Has to divide kTaxCodes evenly: the 96 codes give pages starting at 1 and 49, and PrintPage
// reads a full block of records without checking for the end of the table.
constexpr int kCodesPerPage = 48;

const char* const kHeadingLines[] = {
    "Number  Tax Name      Cat1     Cat2     Cat3     Cat4     Cat5     Cat6     Cat7     "
    "Cat8     Cat9    Cat10    Cat11    Cat12",
    "======  ==========   =====    =====    =====    =====    =====    =====    =====    "
    "=====    =====    =====    =====    =====",
};

// Cuts as well as pads, so a long value cannot push the columns behind it out of line.
std::string Fitted(std::string s, size_t width) {
  s.resize(width, ' ');
  return s;
}

// False when Esc was typed before a code line: the printout then ends where it is.
bool PrintPage(Reconfig& rc, int firstCode) {
  PrintLine(rc, rc.Codes.CondensedOn);
  PrintLine(rc, "");
  PrintLine(rc, "");
  PrintLine(rc, std::string(49, ' ') + "SECONDARY SALES TAX SETTINGS");
  PrintLine(rc, std::string(42, ' ') + "Tax Code Numbers, Names & Percentage Rates");
  PrintLine(rc, "");
  for (const char* line : kHeadingLines) PrintLine(rc, line);
  for (int code = firstCode; code < firstCode + kCodesPerPage; ++code) {
    if (EscTyped(rc)) return false;
    PrintLine(rc, TaxCodeLine(rc.TaxCodes[static_cast<size_t>(code - 1)], code));
  }
  EjectPage(rc);
  return true;
}

void PrintPages(Reconfig& rc) {
  for (int first = 1; first <= kTaxCodes; first += kCodesPerPage)
    if (!PrintPage(rc, first)) return;
  PrintLine(rc, rc.Codes.NormalPitch);
  EjectPage(rc);
}

}  // namespace

// The widths add up to the full line: 8 for the number, 13 for the name and 12 times 9 for the
// rates make 129.
std::string TaxCodeLine(const TaxCodeRecord& rec, int code) {
  std::string line = Fitted(std::to_string(code) + (code < 10 ? "  --   " : " --   "), 8);
  std::string name(rec.name.begin(), rec.name.end());
  // NULs become blanks first, so a name made of NULs also counts as empty and gets the dashes.
  for (char& c : name)
    if (c == '\0') c = ' ';
  line += name.find_first_not_of(' ') == std::string::npos ? "----------   " : Fitted(name, 13);
  for (Fixed4 rate : rec.rates) line += Fitted(rate == 0 ? ".00  " : Fixed4ToText(rate), 9);
  return line;
}

void PrintTaxTable(Reconfig& rc) {
  NewScreen(rc);
  DrawBox(rc, 10, 5, 20, 75, attr::CyanFrame, attr::White);
  ShowText(rc, "[Esc=Exit]", 20, 10, attr::CyanFrame);
  ShowText(rc, "Get Printer Ready For Action...", 12, 0, attr::White);
  ShowText(rc, "PRESS 'ENTER' TO CONTINUE...", 14, 0, attr::White, 1);
  StatusBar(rc);
  GetChoice(rc, "\r");
  if (rc.LastKey == lastkey::F10) {
    rc.Answer = ExtendedKeyText(scan::F10);
    return;
  }
  if (rc.LastKey != lastkey::Accepted) {  // Esc, F1, and the other exit keys leave too
    rc.Answer = ExtendedKeyText(scan::F1);
    return;
  }
  rc.PrinterNumber = 1;
  if (!SetupPrinter(rc) || !WaitPrinterReady(rc)) return;
  WorkingBox(rc, 17);
  PrintPages(rc);
  FinishPrintJob(rc, rc.Printer, 12);
}

}  // namespace karv
