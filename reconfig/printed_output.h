// The "TYPES OF PRINTED OUTPUT" screen: how the main program lays out its printouts.
#pragma once

#include "reconfig/reconfig.h"

namespace karv {

// Returns when F1 or F10 is pressed at its letter prompt (LastKey -59 or -68, the key
// text in Answer). Every change goes straight into the settings table.
void PrintedOutputMenu(Reconfig& rc);

}  // namespace karv
