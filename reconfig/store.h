// The settings and the tax-code table on disk: ZMR.CNF and MORETAX.DAT of the current
// directory, loaded into and saved from the program's tables.
#pragma once

#include "reconfig/reconfig.h"

namespace karv {

// Fills Settings and TaxCodes from ZMR.CNF and MORETAX.DAT (or their defaults).
void LoadSettings(Reconfig& rc);
// Writes MORETAX.DAT, then ZMR.CNF, each replacing the old file whole; false when a
// file could not be written (the old one is then still there).
bool SaveSettings(Reconfig& rc);
void LoadTaxCodes(Reconfig& rc);
bool SaveTaxCodes(Reconfig& rc);

}  // namespace karv
