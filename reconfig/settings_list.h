// Main-menu selection 16: the two-page list of the current settings on LPT1.
#pragma once

#include "reconfig/reconfig.h"

namespace karv {

void PrintSettingsList(Reconfig& rc);

}  // namespace karv
