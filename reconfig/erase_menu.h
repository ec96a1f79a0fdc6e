// Orders to erase customer and/or invoice records. The orders travel to the main
// program in entries 68 and 69; this program never touches DATA.FIL itself.
#pragma once

#include "reconfig/reconfig.h"

namespace karv {

// Main-menu selection 15. Entering clears any order not yet saved.
void EraseMenu(Reconfig& rc);

}  // namespace karv
