// Which screen each main-menu selection opens. Selections 1 to 6 launch programs and
// selection 17 resets; both are the main menu's own business.
#pragma once
#include <span>

#include "reconfig/reconfig.h"

namespace karv {

using MenuScreen = void (*)(Reconfig&);

struct MenuEntry {
  const char* choice;  // the exact text typed at the prompt
  MenuScreen screen;
};

// The selections whose screens are present. A selection in range that is not listed
// sounds BeepShort and redraws the menu.
std::span<const MenuEntry> MenuScreens();

// The "COMPRESS FILE" request left in RUNWHAT.DAT.
void RunCompressRequest(Reconfig& rc);

}  // namespace karv
