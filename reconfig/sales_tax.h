// How many sales taxes the suite charges, their names and the primary rates (entries
// 44, 60, 71 and 72 to 84), with the way into the secondary tax codes.
#pragma once
#include "reconfig/reconfig.h"

namespace karv {

// Main-menu selection 12. Every change goes into the settings table at once.
void SalesTaxSettings(Reconfig& rc);

}  // namespace karv
