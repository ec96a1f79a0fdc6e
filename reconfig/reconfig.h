// The reconfigure program's state: one object owns what every screen shares.
#pragma once

#include "common/files/file_lock.h"
#include "common/suite/settings_table.h"
#include "common/suite/tax_codes.h"
#include "common/ui/printing.h"
#include "common/ui/ui.h"

namespace karv {

struct Reconfig : UiContext {
  explicit Reconfig(Machine& m) : UiContext(m) {}
  SettingsTable Settings;
  TaxCodeTable TaxCodes{};  // zero-filled at start-up
  bool settingsLoaded = false;
  PrinterCodes Codes;      // empty until SetupPrinter finds a known printer kind
  int PrinterNumber = 0;   // the port WaitPrinterReady tests; 0: none
  PrinterChannel Printer;  // LPT1, where both printouts go
  // ZMR.CNF and MORETAX.DAT as this run may write them (locks held from the first load
  // to the launch).
  HeldFile SettingsFile, TaxCodeFile;
};

// The program: start-up, the main menu and its selections; returns the exit status
// when the program ends (after a launch, after a compress request, or left without a
// launch, when leaving gets the report for the shell).
int RunReconfig(Machine& machine, std::string* leaving = nullptr);

}  // namespace karv
