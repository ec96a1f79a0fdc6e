// The printer kinds on the parallel ports, and the printer services of the two
// printouts: readiness, the control codes, lines and page ends on LPT1.
#pragma once
#include <string_view>

#include "reconfig/reconfig.h"

namespace karv {

// Main-menu selection 9: the kind of printer on LPT1 (and LPT2 when the machine has
// two ports or more), then the printed-output settings. Esc, F1 or F10 at a kind
// prompt returns at once with LastKey set.
void PrinterSetup(Reconfig& rc);

// Tests port PrinterNumber until it is ready or the user gives up at the "IS NOT
// READY" question (Esc counts as F1). False when the user gave up; LastKey is then F1
// or F10.
bool WaitPrinterReady(Reconfig& rc);

// Prepares Codes for the kind of printer in entry 86: a laser printer is waited for and
// its initialisation held for the next printout; a dot-matrix printer gets its codes;
// any other kind leaves the codes as they are. False when the wait was given up (the
// codes then keep their old contents).
bool SetupPrinter(Reconfig& rc);

// One line to LPT1, ended by CR LF; and the page end, PageEject then CR LF.
void PrintLine(Reconfig& rc, std::string_view text);
void EjectPage(Reconfig& rc);

}  // namespace karv
