// A small stand-in for the suite's main program ZMR.EXE, so that the suite can be
// walked through and tested end to end. It shows what it read from ZMR.CNF and
// MORETAX.DAT and starts the other programs of the suite; it never writes either file.
#pragma once
#include <string>
#include <string_view>

#include "common/suite/names.h"
#include "common/suite/settings_table.h"
#include "platform/devices.h"

namespace karv::standin {

// What ZMR.CNF says. Entries the file has no line for keep the suite's defaults, as
// every reader of the file does.
struct SuiteSettings {
  bool found = false;  // ZMR.CNF could be read
  SettingsTable table;
  const std::string& operator[](int n) const { return table[n]; }
};

// The settings from the text of ZMR.CNF (over the defaults).
SuiteSettings ParseSettings(std::string_view text);
// ZMR.CNF of the current directory; found stays false when it cannot be read.
SuiteSettings ReadSettings();

bool CustomerErasePending(const SuiteSettings& s);  // entry 68
bool InvoiceErasePending(const SuiteSettings& s);   // entry 69

// Tax codes of MORETAX.DAT's bytes in use, as the reconfigure program loads them: a
// name that is not all blanks or NULs, or any non-zero rate.
int TaxCodesInUse(std::string_view bytes);

// The stand-in's screen until the user quits (0) or another program was started in
// its place (0; the real launcher does not come back then).
int RunStandIn(Machine& machine);

}  // namespace karv::standin
