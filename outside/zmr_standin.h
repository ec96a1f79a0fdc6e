// A small stand-in for the suite's main program ZMR.EXE, so that the suite can be
// walked through and tested end to end. It shows what it read from ZMR.CNF and
// MORETAX.DAT and starts the other programs of the suite; it never writes either file.
#pragma once
#include <array>
#include <string>
#include <string_view>

#include "platform/devices.h"

namespace karv::standin {

constexpr const char* kSettingsFile = "ZMR.CNF";
constexpr const char* kTaxCodeFile = "MORETAX.DAT";
constexpr const char* kHandOverFile = "RUNWHAT.DAT";
constexpr const char* kReconfigProgram = "CNFZMR20.EXE";
constexpr const char* kInventoryProgram = "ZMR_2.EXE";

constexpr int kEntries = 100;
constexpr int kTaxCodes = 96;
constexpr int kTaxRecordSize = 106;

// What ZMR.CNF says, entry n at index n (index 0 unused). Entries the file has no
// line for keep the suite's defaults, as every reader of the file does.
struct SuiteSettings {
  bool found = false;  // ZMR.CNF could be read
  std::array<std::string, kEntries + 1> entry{};
  const std::string& operator[](int n) const { return entry[n]; }
};

// The settings from the text of ZMR.CNF: line 1 is the title and skipped, line n + 1
// is entry n, blanks trimmed at both ends, CR LF or LF line ends.
SuiteSettings ParseSettings(std::string_view text);
// ZMR.CNF of the current directory; found stays false when it cannot be read.
SuiteSettings ReadSettings();

bool CustomerErasePending(const SuiteSettings& s);  // entry 68
bool InvoiceErasePending(const SuiteSettings& s);   // entry 69

// Tax codes of MORETAX.DAT's bytes in use: a name that is not all blanks or NULs, or
// any non-zero rate. Records are counted as the reconfigure program loads them: none
// below 106 bytes, otherwise the length / 106 rounded, a short last record padded
// with zeros, at most 96.
int TaxCodesInUse(std::string_view bytes);

// The hand-over note that starts ZMR_2 with a module, as the reconfigure program
// leaves it: the module, then entries 62 to 65, each line ended CR LF.
std::string HandOverText(std::string_view module, const SuiteSettings& s);

// The stand-in's screen until the user quits (0) or another program was started in
// its place (0; the real launcher does not come back then).
int RunStandIn(Machine& machine);

}  // namespace karv::standin
