// The reconfigure program's state: one object owns what every screen shares.
#pragma once
#include <string>

#include "common/ui/ui.h"
#include "reconfig/settings.h"
#include "reconfig/tax_codes.h"

namespace karv {

struct Reconfig : UiContext {
  explicit Reconfig(Machine& m) : UiContext(m) {}
  SettingsTable Settings;
  TaxCodeTable TaxCodes{};  // zero-filled at start-up
  bool settingsLoaded = false;
  std::string MenuChoice;
  std::string LaunchTarget;
};

// Fills Settings and TaxCodes from ZMR.CNF and MORETAX.DAT (or their defaults).
void LoadSettings(Reconfig& rc);
// Writes MORETAX.DAT, then ZMR.CNF, each replacing the old file whole; false when a
// file could not be written (the old one is then still there).
bool SaveSettings(Reconfig& rc);
// Main-menu selection 17.
void ResetToDefaults(Reconfig& rc);
void LoadTaxCodes(Reconfig& rc);
bool SaveTaxCodes(Reconfig& rc);

// The program: start-up, the main menu and its selections; returns the exit status
// when the program ends (after a launch, or after a compress request).
int RunReconfig(Machine& machine);

}  // namespace karv
