// Main-menu selection 18: the date and clock formats of the suite, and the computer's
// date and time.
#pragma once
#include "reconfig/reconfig.h"

namespace karv {

// Entries 62 (date format) and 63 (clock format) change as soon as they are chosen.
// LastKey -68 on return asks the main menu to save and start ZMR.EXE.
void TimeDateFormats(Reconfig& rc);

}  // namespace karv
