// Main-menu selection 17: every setting back to the suite's defaults.
#pragma once

#include "reconfig/reconfig.h"

namespace karv {

// Asks first; on Y deletes ZMR.CNF and loads the defaults.
void ResetToDefaults(Reconfig& rc);

}  // namespace karv
